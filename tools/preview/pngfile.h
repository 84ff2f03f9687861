// The canvas as a PNG file (8-bit RGB, no interlace), through libpng.
#pragma once

#include <filesystem>
#include <string>

#include "preview/canvas.h"

namespace preview {

// Writes `canvas` to `file`: first to a new temporary file in the same
// folder, which is renamed to `file` only when every write and the close
// succeeded, so that a failed write never leaves a half-written file under
// the real name (nor removes one that was there). Returns "" on success,
// else why it failed.
std::string WritePng(const Canvas& canvas, const std::filesystem::path& file);

// `canvas` encoded as WritePng writes it, into `bytes` (a server sends it
// without a file). Returns "" on success, else why it failed (and `bytes`
// is empty).
std::string EncodePng(const Canvas& canvas, std::string& bytes);

// Reads a PNG file of the screen's size back into a canvas (the tests check
// the pixels written). Returns "" on success, else why it failed.
std::string ReadPng(const std::filesystem::path& file, Canvas& canvas);

}  // namespace preview
