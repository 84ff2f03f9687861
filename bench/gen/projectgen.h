// Writes panel projects that vxc compiles without errors, from a seed: the
// benchmark's large project, and small varied projects for the tests.
//
// A varied project mixes on purpose what independently written projects
// do: every object type, optional lines present or left out (so records
// keep the previous object's values, also across the two passes), list
// files shared between objects and between list kinds, empty list files,
// list files named like pictures and with blanks in their names, pictures
// of odd sizes shown as bitmaps and icons, register names from
// rejestry.txt, 0 to 8 controllers and CR LF line ends.
//
// The same seed and options always give the same files.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace gen {

enum class Shape {
  Varied,     // a small project of every kind of object, chosen by the seed
  Benchmark,  // the large benchmark project (bench/run.sh)
};

struct Options {
  Shape shape = Shape::Varied;

  // Varied: at most this many screens (at least 1 unless the seed picks a
  // project without screens), and 1 to this many objects on a screen (at
  // most 48).
  int max_screens = 4;
  int max_objects = 16;

  // Benchmark: the project scaled by 0 < scale <= 1; a register list of
  // `names` lines (0: the default); `blocks` > 0 gives instead a project of
  // text objects only with that many blocks in all.
  double scale = 1.0;
  int names = 0;
  int blocks = 0;
};

// The seeds of the benchmark projects: the full and scaled one, and the
// --blocks one.
inline constexpr std::uint64_t kBenchmarkSeed = 0x9E3779B97F4A7C15ull;
inline constexpr std::uint64_t kBlocksSeed = 12345;

// Writes the project into `folder`, which is created when missing; files of
// the same names are replaced, other files are left alone. Returns a
// one-line summary of what was written. Throws std::runtime_error when a
// file cannot be written or the options are out of range.
std::string Generate(std::uint64_t seed, const Options& options, const std::string& folder);

}  // namespace gen
