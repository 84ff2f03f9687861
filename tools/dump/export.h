// Exports for standard tools: the image as standard Intel HEX, and the block
// addresses of "adresy.h" as a header that a C compiler accepts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "dump/image.h"
#include "dump/names.h"

namespace dump {

// The first `size` bytes of the image as Intel HEX: data records of 16
// bytes, a type 04 extended linear address record at the start of every
// 64 KiB page, the end record.
void WriteIntelHex(std::ostream& out, const Image& img, std::uint32_t size);

// The C macro of a block name: "EXT_" and the name with "->" and every
// character a C identifier cannot hold turned into "_".
std::string MacroName(const std::string& block);

// One "#define" per block name of "adresy.h", each name made a macro (a
// second name that comes out the same gets "_2", "_3", ...), the name as the
// compiler wrote it in a comment after it.
void WriteCHeader(std::ostream& out, const Names& names);

// Writes `file` as vxc writes its outputs: under a temporary name beside it,
// every write checked, renamed into place when complete, so that a failed
// write (a full disk) keeps the older file and leaves no part of the new one.
// "" when done, else the system's reason.
std::string WriteOutput(const std::filesystem::path& file, const std::function<void(std::ostream&)>& fill);

}  // namespace dump
