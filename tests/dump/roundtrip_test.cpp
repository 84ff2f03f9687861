// Round trip: every fixture project that compiles is compiled by vxc and read
// back by vxc-dump. Every value that a project file sets must come back
// decoded under its key with the value the file gives; where the compiler
// changes a value (with its warning), the table below gives the stored value
// and why. Every entry line of the list files the list objects name must
// come back as an entry of their table, up to the most entries a list of its
// kind holds. The memory report must account for every byte of the image.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "dumptest.h"
#include "imagefile.h"

namespace {

using vxctest::Json;
namespace fs = std::filesystem;

// A value the compiler stores otherwise than the file writes it.
struct Adjusted {
  const char* where;  // "projekt.txt", "ster<n>.txt" or an object name
  const char* key;
  const char* stored;
};

struct Case {
  const char* label;
  const char* source;  // under tests/fixtures, or "demo" for examples/demo
  std::vector<Adjusted> adjusted;
  void (*make)(const fs::path& dir) = nullptr;  // pictures the fixture's own test makes
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.label; }

using vxctest::make_list_pictures;
using vxctest::make_pictures;

const Case kCases[] = {
    {"controls", "controls",
     {
         {"E0L21->Temp", "MIN", "-999"},    // fitted to FORMAT=fx3.1, which shows -999 at the least
         {"E0L21->Temp", "AKCJA", "edit"},  // a numeric field knows no "cedit"
         {"E1L46->Flag", "SET", "1"},       // a flag is set to 0 or 1
     }},
    {"screens2", "screens2", {}},
    {"controllers3", "controllers3",
     {
         {"ster1.txt", "SL_ADR", "44"},       // the low 8 bits of 300
         {"ster1.txt", "SL_DSIZE", "4095"},   // at most 4095 registers
         {"ster1.txt", "SL_FSIZE", "100"},    // 1023 at most, then cut to end where the registers start (200)
         {"ster1.txt", "TOUT", "10000"},      // at most 10000
         {"ster2.txt", "SL_ADR", "255"},      // the low 8 bits of -1
     }},
    {"empty", "empty", {}},
    {"pictures", "pictures", {}, make_pictures},
    // Its icon list file has 16 lines, one past the most an icon list holds.
    {"lists_e2e", "lists_e2e", {}, make_list_pictures},
    {"demo", "demo", {}},
};

// The most entries a list table holds, by the list's kind; a text list of
// an object whose action is edit holds 7.
std::size_t most_entries(const std::string& kind, bool edit) {
  if (kind == "text") return edit ? 7 : 63;
  if (kind == "alert") return 63;
  return 15;
}

std::vector<std::string> lines_of(const fs::path& file) {
  std::vector<std::string> out;
  std::istringstream in(vxctest::read_file(file));
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(l);
  }
  return out;
}

// KEY=value of a parameter line, the key without its "=".
std::pair<std::string, std::string> split(const std::string& line) {
  const auto eq = line.find('=');
  if (eq == std::string::npos) return {line, ""};
  return {line.substr(0, eq), line.substr(eq + 1)};
}

bool digits(const std::string& s) { return s.find_first_not_of("0123456789") == std::string::npos; }

class RoundTrip : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vxcdump.XXXXXX";
    dir_ = mkdtemp(tmpl);
    const Case& c = GetParam();
    const fs::path src = std::string(c.source) == "demo" ? fs::path(VXC_EXAMPLES) / "demo" : fs::path(VXC_FIXTURES) / c.source;
    fs::copy(src, dir_, fs::copy_options::recursive);
    if (c.make) c.make(dir_);
    for (const std::string& l : lines_of(dir_ / "rejestry.txt")) {
      const auto semi = l.find(';');
      if (semi != std::string::npos) registers_[l.substr(0, semi)] = std::to_string(std::stoi(l.substr(semi + 1)));
    }
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A register given by name in the files is stored by its number.
  std::string address(const std::string& text) const {
    auto it = registers_.find(text);
    return digits(text) || it == registers_.end() ? text : it->second;
  }
  // "ster,address op value" as the dump writes a condition: the address by
  // number, ";" as "=".
  std::string condition(const std::string& text) const {
    const auto comma = text.find(',');
    if (comma == std::string::npos) return text;
    const std::string rest = text.substr(comma + 1);
    std::size_t op = std::string::npos;
    for (char c : std::string("=!<>;"))
      if ((op = rest.find(c)) != std::string::npos) break;
    if (op == std::string::npos) return text;
    const char sign = rest[op] == ';' ? '=' : rest[op];
    return text.substr(0, comma + 1) + address(rest.substr(0, op)) + sign + std::to_string(std::stoi(rest.substr(op + 1)));
  }

  // The field as its file line would give it.
  static std::string as_written(const Json& f) {
    const std::string kind = f["kind"];
    if (kind == "text") return f["value"];
    if (kind == "picture" || kind == "list") {
      if (f["value"].is_null() || f["value"]["block"].is_null()) return "?";
      const std::string block = f["value"]["block"];
      return block.substr(0, block.size() - 4);  // without ".bmp", ".ico" or ".txt"
    }
    return f["text"];
  }

  // The fields of a list entry as its line gives them: "key", text pairs in
  // the order of the entry's fields.
  std::vector<std::pair<std::string, std::string>> entry_as_written(const std::string& kind,
                                                                    const std::string& line) const {
    std::vector<std::string> parts;  // the last field runs to the end of the line
    const std::size_t fields = kind == "bitmap" || kind == "text" ? 2 : kind == "icon" ? 3 : 4;
    std::size_t at = 0;
    for (std::size_t i = 0; i + 1 < fields; ++i) {
      const std::size_t semi = line.find(';', at);
      if (semi == std::string::npos) break;
      parts.push_back(line.substr(at, semi - at));
      at = semi + 1;
    }
    parts.push_back(line.substr(at));
    if (parts.size() != fields) return {{"?", line}};
    const auto number = [](const std::string& t) { return std::to_string(std::stoi(t)); };
    if (kind == "bitmap") return {{"wartosc", number(parts[0])}, {"adres", parts[1]}};
    if (kind == "text") return {{"wartosc", number(parts[0])}, {"txt", parts[1]}};
    if (kind == "icon") return {{"wartosc", number(parts[0])}, {"kolor", parts[1]}, {"adres", parts[2]}};
    // An alert entry holds controller, address and value without a sign; a
    // dynamic entry's address ends at its sign.
    if (kind == "alert") return {{"warunek", condition(parts[0] + "," + parts[1] + "=" + parts[2])}, {"txt", parts[3]}};
    return {{"warunek", condition(parts[0] + "," + parts[1])}, {"blink", number(parts[2])}, {"adres", parts[3]}};
  }

  // The table of the list field `f` of object `o` holds the lines of its
  // list file, up to the most entries of its kind.
  void check_list(const Json& d, const Json& o, const Json& f) {
    const std::string name = o["name"];
    const Json& v = f["value"];
    ASSERT_FALSE(v["block"].is_null()) << name << ": " << f["key"];
    const Json* table = nullptr;
    for (const Json& t : d["lists"])
      if (t["address"] == v["address"]) table = &t;
    ASSERT_NE(table, nullptr) << name;
    const std::string kind = (*table)["kind"];
    const Json* action = by_key(o["fields"], "AKCJA");
    const bool edit = action && (*action)["text"] == "edit";
    const auto lines = lines_of(dir_ / v["block"].get<std::string>());
    const std::size_t count = std::min(lines.size(), most_entries(kind, edit));
    EXPECT_EQ(v["entries"], count) << name << ": " << f["key"];
    ASSERT_EQ((*table)["entries"].size(), count) << name << ": " << v["block"];
    std::size_t longest = 0;
    for (std::size_t k = 0; k < count; ++k) {
      const Json& entry = (*table)["entries"][k];
      const std::string where = v["block"].get<std::string>() + " line " + std::to_string(k + 1);
      for (const auto& [key, value] : entry_as_written(kind, lines[k])) {
        const Json* field = by_key(entry, key);
        ASSERT_NE(field, nullptr) << where << ": " << key;
        ++checked_;
        EXPECT_EQ(as_written(*field), value) << where << ": " << key;
        if (key == "txt") longest = std::max(longest, value.size());
      }
    }
    if (kind == "alert") EXPECT_EQ(v["longest"], longest) << name;
    else EXPECT_TRUE(v["longest"].is_null()) << name;
  }

  std::string expected(const std::string& where, const std::string& key, const std::string& value,
                       const std::string& kind) const {
    for (const Adjusted& a : GetParam().adjusted)
      if (where == a.where && key == a.key) return a.stored;
    if (kind == "condition") return condition(value);
    if (kind == "register") return address(value);
    return value;
  }

  void check(const std::string& where, const Json& field, const std::string& line) {
    const auto [key, value] = split(line);
    ++checked_;
    EXPECT_EQ(field["key"], key) << where << ": " << line;
    EXPECT_EQ(as_written(field), expected(where, key, value, field["kind"])) << where << ": " << line;
  }

  static const Json* by_key(const Json& fields, const std::string& key) {
    for (const Json& f : fields)
      if (f["key"] == key) return &f;
    return nullptr;
  }

  fs::path dir_;
  std::map<std::string, std::string> registers_;
  int checked_ = 0;
};

TEST_P(RoundTrip, EveryValueOfTheFilesComesBackDecoded) {
  ASSERT_TRUE(vxctest::compile(dir_));
  const Json d = vxctest::dump_json(dir_);
  ASSERT_TRUE(d.contains("project"));

  for (const std::string& line : lines_of(dir_ / "projekt.txt")) {
    const Json* f = by_key(d["project"]["fields"], split(line).first);
    ASSERT_NE(f, nullptr) << line;
    check("projekt.txt", *f, line);
  }
  const auto& controllers = d["controllers"]["entries"];
  for (std::size_t n = 0; n < controllers.size(); ++n) {
    const std::string file = "ster" + std::to_string(n) + ".txt";
    for (const std::string& line : lines_of(dir_ / file)) {
      const Json* f = by_key(controllers[n]["fields"], split(line).first);
      ASSERT_NE(f, nullptr) << file << ": " << line;
      check(file, *f, line);
    }
  }

  // Objects: the lines after TYP= are the record's parameter rows in order;
  // an action's or key's target line may hold its condition instead.
  for (const Json& screen : d["screens"]) {
    const int n = screen["index"];
    const auto lines = lines_of(dir_ / ("ekran" + std::to_string(n) + ".txt"));
    std::map<std::string, const Json*> by_name;
    for (const Json& o : screen["objects"]) by_name[o["name"]] = &o;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].size() < 3 || lines[i][0] != '<' || lines[i][1] == '/') continue;
      const std::string name = "E" + std::to_string(n) + "L" + std::to_string(i + 1) + "->" +
                               lines[i].substr(1, lines[i].find('>') - 1);
      ASSERT_TRUE(by_name.count(name)) << name;
      const Json& o = *by_name[name];
      EXPECT_EQ(o["type"], split(lines[i + 1]).second) << name;
      EXPECT_TRUE(o["decoded"].get<bool>()) << name;
      const Json& fields = o["fields"];
      for (std::size_t k = 0; i + 2 + k < lines.size() && lines[i + 2 + k].find("</>") == std::string::npos; ++k) {
        const std::string& line = lines[i + 2 + k];
        const std::string key = split(line).first;
        ASSERT_LT(k, fields.size()) << name << ": " << line;
        const Json* f = &fields[k];
        if (key == "ENABLE" && (*f)["key"] != "ENABLE") f = by_key(fields, "ENABLE");
        ASSERT_NE(f, nullptr) << name << ": " << line;
        check(name, *f, line);
        if ((*f)["kind"] == "list") check_list(d, o, *f);
      }
    }
  }
  EXPECT_GT(checked_, 0);
  EXPECT_EQ(d["screens"].size(), static_cast<std::size_t>(std::stoi(split(lines_of(dir_ / "projekt.txt")[8]).second)));

  // The memory report accounts for every byte of the image that vxc wrote.
  vxctest::Image img;
  img.load((dir_ / "projekt.hex").string(), (dir_ / "adresy.h").string());
  const Json& m = d["memory"];
  EXPECT_EQ(d["image"]["size"], img.size());
  EXPECT_EQ(m["used"], img.size());
  EXPECT_EQ(m["used"].get<unsigned>() + m["free"].get<unsigned>(), 8192000u);
  unsigned sum = m["head"]["total"]["image"], head = 0;
  for (const Json& b : m["head"]["blocks"]) head += b["image"].get<unsigned>();
  EXPECT_EQ(head, sum);
  for (const Json& s : m["screens"]) {
    unsigned parts = 0;
    for (const char* p : {"object_table", "records", "pictures", "lists", "poll_list", "unknown"})
      parts += s[p]["image"].get<unsigned>();
    EXPECT_EQ(parts, s["total"]["image"]) << "screen " << s["screen"];
    EXPECT_EQ(s["unknown"]["image"], 0) << "every block of screen " << s["screen"] << " is decoded";
    sum += s["total"]["image"].get<unsigned>();
  }
  EXPECT_EQ(sum, img.size());

  // Every block of adresy.h is a block of the dump, at its address.
  std::map<std::string, unsigned> blocks;
  for (const Json& b : d["blocks"])
    if (!b["name"].is_null()) blocks[b["name"]] = b["address"];
  for (const auto& [name, address] : img.defines) {
    ASSERT_TRUE(blocks.count(name)) << name;
    EXPECT_EQ(blocks[name], address) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RoundTrip, ::testing::ValuesIn(kCases),
                         [](const auto& i) { return std::string(i.param.label); });

}  // namespace
