// Every image vxc writes decodes: projects from the seeded generator
// (bench/gen) are compiled, and vxc-dump must read each one back with
// exactly the source's objects, in order, with their types, and blocks that
// add up to the size of the image the compiler reports.
//
// VXC_SOAK_SEEDS=N runs seeds 1..N instead of the default (`make soak`).
// A failing seed is written again with `genproject DIR --seed N`.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dumptest.h"
#include "gen/projectgen.h"

#ifndef VXC_PROPERTY_SEEDS
#define VXC_PROPERTY_SEEDS 300
#endif

namespace vxctest {
namespace {

constexpr int kShards = 4;  // ctest runs them side by side

int seed_count() {
  const char* soak = std::getenv("VXC_SOAK_SEEDS");
  if (soak && std::atoi(soak) > 0) return std::atoi(soak);
  return VXC_PROPERTY_SEEDS;
}

struct SourceObject {
  std::string name;  // E<screen>L<line>-><block>
  std::string type;
};

// The blocks of a screen file as the screen reader finds them: a header
// "<Name>" in the first column (not "</>"), its TYP= on the next line.
std::vector<SourceObject> source_objects(const fs::path& file, int screen) {
  std::istringstream in(read_file(file));
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  std::vector<SourceObject> out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    const std::size_t close = l.find('>');
    if (l.size() < 4 || l[0] != '<' || l[1] == '/' || close == std::string::npos) continue;
    const std::string typ = i + 1 < lines.size() ? lines[i + 1] : "";
    out.push_back({"E" + std::to_string(screen) + "L" + std::to_string(i + 1) + "->" + l.substr(1, close - 1),
                   typ.rfind("TYP=", 0) == 0 ? typ.substr(4) : "?"});
  }
  return out;
}

// The image size of the compiler's memory report, "  Projekt=%08d bajtow".
long compiled_size(const std::string& console) {
  std::smatch m;
  static const std::regex kUsed("Projekt=([0-9]+) bajtow");
  return std::regex_search(console, m, kUsed) ? std::stol(m[1]) : -1;
}

// What is wrong with seed `seed`'s project and its image; empty when
// nothing is.
std::string check_seed(const fs::path& root, std::uint64_t seed) {
  const fs::path dir = root / std::to_string(seed);
  gen::Generate(seed, gen::Options{}, dir.string());
  const RunResult vxc = run_vxc(dir);
  if (vxc.status != 0 || vxc.out.find("ERROR=0") == std::string::npos) {
    const std::size_t errors = vxc.out.find("ERROR");
    return "vxc did not compile it:\n" + vxc.out.substr(errors == std::string::npos ? 0 : errors);
  }
  // Both readers of the image: the flash file and the HEX image.
  std::vector<std::string> args = {"--json"};
  if (seed % 2) args = {"--hex", "projekt.hex", "--json"};
  const DumpResult dump = run_dump(dir, args);
  if (dump.status != 0) return "vxc-dump refused it (status " + std::to_string(dump.status) + "): " + dump.err;
  const Json doc = Json::parse(dump.out);

  std::string wrong;
  int screens = 0;
  while (fs::exists(dir / ("ekran" + std::to_string(screens) + ".txt"))) ++screens;
  if (doc["screens"].size() != static_cast<std::size_t>(screens))
    wrong += std::to_string(doc["screens"].size()) + " screens decoded of " + std::to_string(screens) + "\n";
  for (int s = 0; s < screens && s < static_cast<int>(doc["screens"].size()); ++s) {
    const std::vector<SourceObject> want = source_objects(dir / ("ekran" + std::to_string(s) + ".txt"), s);
    const Json& got = doc["screens"][static_cast<std::size_t>(s)]["objects"];
    if (got.size() != want.size())
      wrong += "screen " + std::to_string(s) + ": " + std::to_string(got.size()) + " objects decoded of " +
               std::to_string(want.size()) + "\n";
    for (std::size_t k = 0; k < want.size() && k < got.size(); ++k) {
      const std::string name = got[k]["name"].is_string() ? got[k]["name"].get<std::string>() : "null";
      const std::string type = got[k]["type"].is_string() ? got[k]["type"].get<std::string>() : "null";
      if (name != want[k].name || type != want[k].type)
        wrong += "screen " + std::to_string(s) + " object " + std::to_string(k) + ": " + name + " " + type +
                 ", in the source " + want[k].name + " " + want[k].type + "\n";
    }
  }

  const long size = doc["image"]["size"].get<long>();
  if (size != compiled_size(vxc.out))
    wrong += "image of " + std::to_string(size) + " bytes, vxc reports " + std::to_string(compiled_size(vxc.out)) + "\n";
  const Json& memory = doc["memory"];
  long sum = memory["head"]["total"]["image"].get<long>();
  for (const Json& s : memory["screens"]) sum += s["total"]["image"].get<long>();
  long tiled = 0;
  for (const Json& b : doc["blocks"]) tiled += b["padded"].get<long>();
  if (memory["used"].get<long>() != size || sum != size || tiled != size)
    wrong += "memory report: used " + memory["used"].dump() + ", head and screens " + std::to_string(sum) +
             ", blocks " + std::to_string(tiled) + ", image " + std::to_string(size) + "\n";
  return wrong;
}

class GeneratedProjects : public ::testing::TestWithParam<int> {};

TEST_P(GeneratedProjects, CompileAndDecodeWithTheSourceObjects) {
  char tmpl[] = "/tmp/vxcprop.XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path root = tmpl;
  int failed = 0;
  for (int seed = 1 + GetParam(); seed <= seed_count() && failed < 5; seed += kShards) {
    const std::string wrong = check_seed(root, static_cast<std::uint64_t>(seed));
    if (!wrong.empty()) ++failed;
    EXPECT_EQ(wrong, "") << "seed " << seed << " (genproject DIR --seed " << seed << " writes it)";
    std::error_code ec;
    fs::remove_all(root / std::to_string(seed), ec);
  }
  std::error_code ec;
  fs::remove_all(root, ec);
}

INSTANTIATE_TEST_SUITE_P(Shards, GeneratedProjects, ::testing::Range(0, kShards),
                         [](const ::testing::TestParamInfo<int>& i) { return "shard" + std::to_string(i.param); });

// The generator is deterministic and its projects vary: the same seed
// writes the same bytes, and a few seeds cover every object type, CR LF
// files, empty list files and several numbers of controllers.
TEST(ProjectGenerator, SameSeedSameFilesAndEveryTypeAcrossSeeds) {
  char tmpl[] = "/tmp/vxcprop.XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path root = tmpl;
  gen::Generate(7, gen::Options{}, (root / "a").string());
  gen::Generate(7, gen::Options{}, (root / "b").string());
  for (const auto& e : fs::directory_iterator(root / "a"))
    EXPECT_EQ(read_file(e.path()), read_file(root / "b" / e.path().filename())) << e.path().filename();

  std::set<std::string> types;
  std::set<std::string> controllers;
  bool crlf = false, empty_list = false;
  for (int seed = 1; seed <= 40; ++seed) {
    const fs::path dir = root / ("s" + std::to_string(seed));
    gen::Generate(static_cast<std::uint64_t>(seed), gen::Options{}, dir.string());
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string name = e.path().filename().string();
      const std::string text = read_file(e.path());
      crlf |= text.find("\r\n") != std::string::npos;
      if (name.rfind("ekran", 0) == 0)
        for (const SourceObject& o : source_objects(e.path(), 0)) types.insert(o.type);
      else if (name.rfind("ster", 0) != 0 && name != "projekt.txt" && name != "rejestry.txt" &&
               e.path().extension() == ".txt")
        empty_list |= text.empty();
    }
    const std::string project = read_file(dir / "projekt.txt");
    const std::size_t at = project.find("STER=");
    controllers.insert(project.substr(at + 5, project.find_first_of("\r\n", at) - at - 5));
  }
  EXPECT_EQ(types.size(), 30u);
  EXPECT_TRUE(crlf);
  EXPECT_TRUE(empty_list);
  EXPECT_TRUE(controllers.count("0") && controllers.count("8")) << controllers.size() << " controller counts";
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace
}  // namespace vxctest
