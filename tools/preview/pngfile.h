// The canvas as a PNG file (8-bit RGB, no interlace), through libpng.
#pragma once

#include <filesystem>
#include <string>

#include "image/outfile.h"
#include "preview/canvas.h"

namespace preview {

// Writes `canvas` as the file `name` of `folder` through an OutFile: under
// a temporary name that is renamed over `name` once every write and the
// close succeeded, so a failed or stopped run never leaves a half-written
// picture, and a link at `name` is replaced, never followed. Returns "" on
// success, else why it failed.
std::string WritePng(const Canvas& canvas, const OutFolder& folder, const std::string& name);

// `canvas` encoded as WritePng writes it, into `bytes` (a server sends it
// without a file). Returns "" on success, else why it failed (and `bytes`
// is empty).
std::string EncodePng(const Canvas& canvas, std::string& bytes);

// Reads a PNG file of the screen's size back into a canvas (the tests check
// the pixels written). Returns "" on success, else why it failed.
std::string ReadPng(const std::filesystem::path& file, Canvas& canvas);

}  // namespace preview
