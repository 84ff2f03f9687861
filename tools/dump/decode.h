// Reads an image back through the record definitions of the compiler: the
// project record at 0x1000, the tables it points at, every screen's objects
// and poll list, the pictures the records point at. Every address is checked
// against the image, and the blocks found must tile it from 0 to its end.
#pragma once

#include "dump/model.h"
#include "dump/names.h"

namespace dump {

// "adresy.h" names blocks the image does not hold: it is of another compile.
struct NamesOfAnotherImage : BadInput {
  using BadInput::BadInput;
};

// Throws BadInput, naming what is wrong and where, for an image that is not
// of this format, is truncated or corrupt. An "adresy.h" (when given) of
// another compile is set aside: the image is decoded without names and
// Dump::names_set_aside says which blocks the file does not fit.
Dump Decode(const Image& img, const Names* names);

}  // namespace dump
