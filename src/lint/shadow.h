// The compiler's own run over the project, in this process and writing
// nothing: every message it records, placed at the file and line it was
// reading, and the files it opened.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

struct CompilerMessage {
  bool error;
  std::string file;
  int line;  // counted from 1
  std::string text;
};

struct ShadowRun {
  std::vector<CompilerMessage> messages;
  std::set<std::string> text_files;  // opened or tried by the line reader
  std::set<std::string> pictures;    // BMP files the converters were given
  std::uint32_t image_bytes = 0;     // size of the image the run laid out
};

// Runs the emission pass's reading of the project in the current folder with
// the image writer closed, so that no file is written. Leaves the project
// record and the controller table as the compiler fills them.
ShadowRun LINT_Shadow();
