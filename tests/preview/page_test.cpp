// vxc-preview's page index.html: what it names and holds, read as text
// (tests/preview/browser_test.py opens it in a real browser).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dump/dumptest.h"
#include "preview/html.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

vxctest::RunResult run_preview(const fs::path& dir, const std::vector<std::string>& args) {
  std::string words;
  for (const std::string& a : args) words += " " + vxctest::quote_arg(a);
  return vxctest::run_program(dir, VXC_PREVIEW_BINARY, words);
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The data the page's script reads: the JSON after "const VXC = ".
Json page_data(const std::string& page) {
  const std::string start = "const VXC = ";
  const std::size_t from = page.find(start);
  EXPECT_NE(from, std::string::npos);
  if (from == std::string::npos) return Json();
  const std::size_t to = page.find(";\n", from);
  return Json::parse(page.substr(from + start.size(), to - from - start.size()));
}

class Page : public vxctest::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    vxctest::copy_fixture("preview_page", dir_);
    ASSERT_TRUE(vxctest::compile(dir_));
  }
};

TEST_F(Page, ShowsEveryScreenAndObjectWithTheFieldsOfTheDump) {
  const vxctest::RunResult r = run_preview(dir_, {});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string page = vxctest::read_file(dir_ / "preview" / "index.html");
  const Json dump = vxctest::dump_json(dir_);
  ASSERT_EQ(dump["screens"].size(), 2u);

  const Json data = page_data(page);
  for (const Json& s : dump["screens"]) {
    const std::string i = std::to_string(s["index"].get<int>());
    EXPECT_EQ(count(page, "<section class=\"screen\" id=\"ekran" + i + "\""), 1u) << i;
    EXPECT_EQ(count(page, "<img src=\"ekran" + i + ".png\" width=\"480\" height=\"320\""), 1u) << i;
    // Every object: an entry in the list under the picture, and in the
    // script's data the very object of `vxc-dump --json`.
    for (std::size_t k = 0; k < s["objects"].size(); ++k)
      EXPECT_GE(count(page, "data-screen=\"" + i + "\" data-object=\"" + std::to_string(k) + "\""), 1u) << i << "/" << k;
    EXPECT_EQ(data["screens"][i]["objects"], s["objects"]) << i;
    EXPECT_EQ(data["screens"][i]["areas"].size(), s["objects"].size()) << i;
  }

  // The boxes of the frame and the keys from their X, Y, W and H; the
  // title bar's right icon leads to screen 1.
  for (const char* box : {"left:20px;top:150px;width:40px;height:30px", "left:400px;top:260px;width:72px;height:48px",
                          "left:10px;top:10px;width:72px;height:40px"})
    EXPECT_EQ(count(page, std::string(" style=\"") + box + "\""), 1u) << box;
  EXPECT_EQ(count(page, "<a class=\"obj target\" data-screen=\"0\" data-object=\"0\" data-target=\"1\" href=\"#ekran1\""), 1u);

  // Self-contained: nothing is fetched.
  for (const char* outside : {"http:", "https:", "src=\"//", "<link", "@import", "<script src"})
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
}

TEST_F(Page, OneScreenAlone) {
  // Only the picture drawn is on the page; an object leading to a screen
  // that is not there keeps its target but no link.
  const vxctest::RunResult r = run_preview(dir_, {"--screen", "0"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string page = vxctest::read_file(dir_ / "preview" / "index.html");
  EXPECT_EQ(count(page, "<section class=\"screen\""), 1u);
  EXPECT_EQ(count(page, "id=\"ekran0\""), 1u);
  EXPECT_EQ(page.find("ekran1.png"), std::string::npos);
  EXPECT_EQ(page.find("href=\"#ekran1\""), std::string::npos);
  EXPECT_NE(page.find("data-target=\"1\""), std::string::npos);
  EXPECT_EQ(page_data(page)["screens"].size(), 1u);
}

TEST_F(Page, TextsOfTheProjectAreEscaped) {
  ASSERT_EQ(run_preview(dir_, {}).status, 0);
  const std::string page = vxctest::read_file(dir_ / "preview" / "index.html");
  // The text's "</script>" cannot end the page's script, nor "<!--" open a
  // comment: the one </script> is the page's own.
  EXPECT_EQ(count(page, "</script>"), 1u);
  EXPECT_EQ(page.find("<!--"), std::string::npos);
  EXPECT_NE(page.find(R"("value":"\u003c/script\u003e\u003c!--\"'\u0026\u003cb\u003e")"), std::string::npos);
  // ... and reads back as it was.
  bool found = false;
  const Json data = page_data(page);
  for (const Json& f : data["screens"]["0"]["objects"][3]["fields"])
    if (f["key"] == "TXT") found = f["value"] == "</script><!--\"'&<b>";
  EXPECT_TRUE(found);
}

TEST(PageText, NamesAndTextsAreEscapedForHtml) {
  // A made-up image with one object whose name holds every character HTML
  // gives a meaning to, a byte that is no UTF-8 and a control character.
  dump::Dump d;
  d.image_file = "dir<&>/kavon.bin";
  dump::Screen s;
  dump::Object o;
  o.type = "RAMKA";
  o.name = "a\"b<c>&'d\xFF\x01";
  o.decoded = true;
  dump::Field f;
  f.key = "NAZWA";
  f.kind = dump::Kind::Text;
  f.text = "\"</script>\"";
  f.value = "</script>";
  o.fields.push_back(f);
  s.objects.push_back(o);
  d.screens.push_back(s);

  const std::string page = preview::Page(d, {0});
  EXPECT_NE(page.find("<title>vxc-preview: dir&lt;&amp;&gt;/kavon.bin</title>"), std::string::npos);
  EXPECT_NE(page.find("a&quot;b&lt;c&gt;&amp;&#39;d\xEF\xBF\xBD\xEF\xBF\xBD"), std::string::npos) << page;
  EXPECT_EQ(page.find("a\"b"), std::string::npos);
  EXPECT_EQ(count(page, "</script>"), 1u);
  const Json data = page_data(page);
  EXPECT_EQ(data["screens"]["0"]["objects"][0]["name"], "a\"b<c>&'d\xEF\xBF\xBD\x01");
  EXPECT_EQ(data["screens"]["0"]["objects"][0]["fields"][0]["value"], "</script>");
}

TEST_F(Page, FailedWriteLeavesNoPage) {
  // index.html is a folder with a file in it: the page cannot take its
  // name. The run fails; the folder and the pictures stay, nothing else.
  fs::create_directories(dir_ / "out" / "index.html");
  vxctest::write_file(dir_ / "out" / "index.html" / "keep", "x");
  const vxctest::RunResult r = run_preview(dir_, {"--out", "out"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("index.html: cannot be written"), std::string::npos) << r.err;
  EXPECT_EQ(vxctest::read_file(dir_ / "out" / "index.html" / "keep"), "x");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_ / "out")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"ekran0.png", "ekran1.png", "index.html"}));
}

}  // namespace
