// Basic assumptions shared by every module of the compiler.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

// Image records are written to the flash image straight from memory, so the
// host must store numbers the way the panel reads them.
static_assert(std::endian::native == std::endian::little,
              "vxc writes its records from memory and needs a little-endian host");

// MinGW's own printf (C99, as glibc's) serves the Windows programs, so the
// formats are checked as GNU formats there too.
#ifdef _WIN32
#define VXC_PRINTF(fmt, args) __attribute__((format(gnu_printf, fmt, args)))
#else
#define VXC_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#endif

// Separator lines printed on the console.
inline constexpr const char* LINE_STARS = "**********************************";   // 34
inline constexpr const char* LINE_DASHES = "----------------------------------";  // 34
inline constexpr const char* LINE_DASHES19 = "-------------------";               // 19
