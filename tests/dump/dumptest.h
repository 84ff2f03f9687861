// Helpers of the vxc-dump tests: compiling a project with the vxc binary,
// running vxc-dump on it, and writing BMP pictures.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "dump/decode.h"
#include "dump/image.h"
#include "gen/projectgen.h"
#include "testutil.h"

namespace vxctest {

using Json = nlohmann::ordered_json;

using DumpResult = RunResult;

// Runs vxc-dump in `dir` with `args`.
inline DumpResult run_dump(const fs::path& dir, const std::vector<std::string>& args) {
  std::string words;
  for (const std::string& a : args) words += " " + quote_arg(a);
  return run_program(dir, VXC_DUMP_BINARY, words);
}

// The JSON document of vxc-dump for `dir` (and `args`). A failed run fails
// the test and ends it with an exception, so no caller reads the members of
// a document that is not there.
inline Json dump_json(const fs::path& dir, std::vector<std::string> args = {}) {
  args.push_back("--json");
  const DumpResult r = run_dump(dir, args);
  if (r.status != 0) {
    ADD_FAILURE() << "vxc-dump --json exited with " << r.status << ": " << r.err;
    throw std::runtime_error("vxc-dump failed");
  }
  return Json::parse(r.out);
}

// Compiles the project in `dir`; a failed compile fails the test.
inline bool compile(const fs::path& dir) {
  const RunResult r = run_vxc(dir);
  EXPECT_EQ(r.status, 0) << r.out;
  return r.status == 0;
}

// A 24-bit BMP with a 40-byte header, pixels from `px(x, y)` as blue, green,
// red with y counted from the top.
using Pixel = std::function<std::uint32_t(int x, int y)>;
inline void write_bmp(const fs::path& file, int w, int h, const Pixel& px) {
  const int row = (w * 3 + 3) / 4 * 4;
  std::string b(54 + static_cast<std::size_t>(row) * h, '\0');
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i) & 0xFF);
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, static_cast<std::uint32_t>(b.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(w));
  put32(22, static_cast<std::uint32_t>(h));
  b[26] = 1;
  b[28] = 24;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t c = px(x, y);
      const std::size_t at = 54 + static_cast<std::size_t>(h - 1 - y) * row + x * 3;
      b[at] = static_cast<char>(c & 0xFF);
      b[at + 1] = static_cast<char>(c >> 8 & 0xFF);
      b[at + 2] = static_cast<char>(c >> 16 & 0xFF);
    }
  write_file(file, b);
}

// The pictures the fixture "pictures" names, as its own test makes them.
inline void make_pictures(const fs::path& dir) {
  write_bmp(dir / "duzy.bmp", 200, 120, [](int x, int y) { return static_cast<std::uint32_t>(x * 7 + y); });
  write_bmp(dir / "ikona.bmp", 16, 16, [](int x, int y) { return x == y ? 0u : 0xFFFFFFu; });
}

// The pictures of the list entries of "lists_e2e", as its end-to-end test
// makes them.
inline void make_list_pictures(const fs::path& dir) {
  write_bmp(dir / "off.bmp", 2, 2, [](int, int) { return 0x808080u; });
  write_bmp(dir / "on.bmp", 2, 2, [](int, int) { return 0x00FF00u; });
  write_bmp(dir / "ik.bmp", 8, 2, [](int x, int) { return x < 4 ? 0x000000u : 0xFFFFFFu; });
}

// The seeded generator's projects 1 to `count`, each written into
// root/<seed> and compiled. `each` gets the folder, the image and its
// decoding of every one the compiler takes (the generator may write one it
// refuses); the answer is the type names of all their objects.
using GeneratedProject = std::function<void(const fs::path& dir, const dump::Image& img, const dump::Dump& d)>;
inline std::set<std::string> each_generated(const fs::path& root, std::uint64_t count, const GeneratedProject& each) {
  std::set<std::string> types;
  for (std::uint64_t seed = 1; seed <= count; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const fs::path dir = root / std::to_string(seed);
    gen::Generate(seed, gen::Options{}, dir.string());
    const RunResult vxc = run_vxc(dir);
    if (vxc.status != 0 || vxc.out.find("ERROR=0") == std::string::npos) continue;
    const dump::Image img = dump::ReadFlashFile(dir / "kavon.bin");
    const dump::Dump d = dump::Decode(img, nullptr);
    for (const dump::Screen& s : d.screens)
      for (const dump::Object& o : s.objects) types.insert(o.type);
    each(dir, img, d);
  }
  return types;
}

}  // namespace vxctest
