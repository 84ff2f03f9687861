// Object block dispatcher: the TYP= line of a block chooses the object
// compiler; an accepted object is entered in the screen's object table and
// its record emitted under the object's name.
#pragma once

#include <cstdint>

// 1 when the block was dealt with, 0 when its type is unknown.
int ReadObiektFile(const char* name);
