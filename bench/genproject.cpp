// Writes a valid panel project: the benchmark's large one, or with --seed a
// small varied one (bench/gen/projectgen.h).
//
//   genproject DIR [--scale S] [--names N] [--blocks B]
//   genproject DIR --seed N
//
// DIR is emptied first. The same arguments give the same bytes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "gen/projectgen.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: genproject DIR [--scale S] [--names N] [--blocks B] | DIR --seed N\n");
    return 2;
  }
  const std::string dir = argv[1];
  gen::Options options;
  options.shape = gen::Shape::Benchmark;
  std::uint64_t seed = gen::kBenchmarkSeed;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--scale")) options.scale = std::atof(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--names")) options.names = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--blocks")) options.blocks = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--seed")) {
      options.shape = gen::Shape::Varied;
      seed = std::strtoull(argv[i + 1], nullptr, 10);
    } else {
      std::fprintf(stderr, "genproject: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  if (options.scale <= 0 || options.scale > 1) {
    std::fprintf(stderr, "genproject: --scale must lie in (0, 1]\n");
    return 2;
  }
  if (options.shape == gen::Shape::Benchmark && options.blocks > 0) seed = gen::kBlocksSeed;
  try {
    std::filesystem::remove_all(dir);
    std::printf("%s\n", gen::Generate(seed, options, dir).c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "genproject: %s\n", e.what());
    return 1;
  }
  return 0;
}
