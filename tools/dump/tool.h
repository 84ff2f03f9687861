// What the companion tools that read a compiled image share around their
// own work: the exit statuses, reading a project folder's image, and the
// check of the folder argument with the statuses of a run's failures.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "dump/image.h"
#include "dump/model.h"

namespace dump {

// Exit statuses, the same for every program of the project.
inline constexpr int TOOL_OK = 0;        // done
inline constexpr int TOOL_FAILED = 1;    // an input that cannot be read or is no sound one, an output not written
inline constexpr int TOOL_USAGE = 2;     // a wrong command line
inline constexpr int TOOL_INTERNAL = 3;  // an internal error

// The image of the project folder `base`: kavon.bin decoded with adresy.h
// when there is one. An image that may be stale is read all the same,
// under the warning vxc-dump gives, on standard error after "TOOL: ".
// Throws BadInput as Decode does.
struct FolderImage {
  Image img;
  Dump d;
};
FolderImage ReadFolderImage(const char* tool, const std::filesystem::path& base);

// Fills d.stale and d.no_project for an image read from kavon.bin in `base`:
// an adresy.h set aside as another compile's marks it stale too.
void MarkStale(Dump& d, const std::filesystem::path& base);

// The end of a tool's main: `dir`, when given, must be a folder, else
// "TOOL: 'DIR' is not a folder" and TOOL_USAGE; then `run`, whose BadInput
// is one line "TOOL: what" and TOOL_FAILED, any other exception "TOOL:
// internal error: what" and TOOL_INTERNAL.
int RunTool(const char* tool, const std::optional<std::filesystem::path>& dir, const std::function<int()>& run);

}  // namespace dump
