// Turns a decoded image back into a project folder that vxc compiles to the
// same bytes: "projekt.txt", the controller files, one screen file per
// screen with one block per object, the list files and the pictures as
// 24-bit BMP files. Register names are gone from an image, so addresses are
// written as numbers; block names come from "adresy.h" where it was read,
// else they are made up.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "dump/model.h"

namespace dump {

// A folder that cannot take the project, or a file in it that cannot be
// written. The message names the path and the reason.
struct ProjectError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct ProjectReport {
  std::vector<std::string> files;  // written, relative to the folder, in writing order
  // Values no project line gives back (the compile of the folder then
  // differs there), each "<file>: <what and why>". The screen file of the
  // object holds the same text as a comment line at its top.
  std::vector<std::string> notes;
};

// Writes the project of `d` (decoded from `img`) into `out`, which must not
// exist or be an empty folder: a user's files are never overwritten. The
// project written is compiled in a folder of the run's own under the
// system's temporary folder, which is made first: without it nothing is
// written (ProjectError).
ProjectReport WriteProject(const Image& img, const Dump& d, const std::filesystem::path& out);

// Removes the folder WriteProject compiles in, with everything in it, when
// there is one: for a run stopped by a signal, whose handler may call it
// (safe in a signal handler on Linux, also while the compile runs).
void RemoveCompileCopy();

}  // namespace dump
