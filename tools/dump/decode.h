// Reads an image back through the record definitions of the compiler: the
// project record at 0x1000, the tables it points at, every screen's objects
// and poll list, the pictures the records point at. Every address is checked
// against the image, and the blocks found must tile it from 0 to its end.
#pragma once

#include "dump/model.h"
#include "dump/names.h"

namespace dump {

// Throws BadInput, naming what is wrong and where, for an image that is not
// of this format, is truncated or corrupt, or whose "adresy.h" (when given)
// belongs to another compile.
Dump Decode(const Image& img, const Names* names);

}  // namespace dump
