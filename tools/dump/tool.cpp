/*
 * Holds the frame the image-reading tools share: loading a project folder's image with its names
 * and staleness warning, and turning a run's exceptions into exit statuses.
 */
#include "dump/tool.h"

#include <cstdio>
#include <exception>
#include <string>
#include <system_error>
#include <utility>

#include "base/platform.h"
#include "dump/decode.h"
#include "dump/names.h"
#include "dump/report.h"
#include "image/flashimage.h"
#include "image/hexwriter.h"
#include "source/projekt.h"

namespace dump {

FolderImage ReadFolderImage(const char* tool, const std::filesystem::path& base) {
  FolderImage f{ReadFlashFile(base / FLASH_FILE), {}};
  // Empty when there is no names file; Decode then gets a null pointer.
  const std::optional<Names> names = ReadNamesIfThere(base / ADRESY_FILE);
  f.d = Decode(f.img, names ? &*names : nullptr);
  // Must come before StaleLine, which reads the two fields set here.
  MarkStale(f.d, base);
  const std::string warning = StaleLine(f.d);
  if (!warning.empty()) std::fprintf(stderr, "%s: %s", tool, warning.c_str());
  return f;
}

void MarkStale(Dump& d, const std::filesystem::path& base) {
  d.stale = Staleness(base);
  // Names of another compile beside the image: a compile failed after it.
  if (!d.names_set_aside.empty()) d.stale = std::string(ADRESY_FILE) + " belongs to another compile";
  std::error_code ec;
  // With the error code exists() does not throw, and a path that cannot be examined counts as no
  // project.
  d.no_project = !std::filesystem::exists(base / PROJEKT_FILE, ec);
}

int RunTool(const char* tool, const std::optional<std::filesystem::path>& dir, const std::function<int()>& run) {
  if (dir) {
    std::error_code ec;
    // Outside the try block, hence the form that reports errors without throwing.
    if (!std::filesystem::is_directory(*dir, ec)) {
      std::fprintf(stderr, "%s: '%s' is not a folder\n", tool, SYS_Tekst(*dir).c_str());
      return TOOL_USAGE;
    }
  }
  // BadInput is caught first, so it keeps its own status even if it derives from std::exception.
  try {
    return run();
  } catch (const BadInput& e) {
    std::fprintf(stderr, "%s: %s\n", tool, e.what());
    return TOOL_FAILED;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: internal error: %s\n", tool, e.what());
    return TOOL_INTERNAL;
  }
}

}  // namespace dump
