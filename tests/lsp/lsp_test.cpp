// vxc-lsp driven over standard input and output, as an editor drives it:
// a recorded session on a fixture project (a typo appearing in the unsaved
// text and fixed again, completion, hover, definition, symbols), malformed
// messages, and the frame reader on its own.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "protocol.h"
#include "server.h"
#include "testutil.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

std::string frame(const Json& j) {
  const std::string body = j.dump();
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

Json request(int id, const std::string& method, Json params = Json::object()) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}};
}
Json notification(const std::string& method, Json params = Json::object()) {
  return {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}

struct Session {
  int status = -1;
  std::vector<Json> out;  // every message the server sent, in order
  // The reply to request `id`.
  const Json* reply(int id) const {
    for (const Json& m : out)
      if (m.contains("id") && m["id"] == id) return &m;
    return nullptr;
  }
  std::vector<Json> diagnostics(const std::string& uri) const {
    std::vector<Json> d;
    for (const Json& m : out)
      if (m.value("method", "") == "textDocument/publishDiagnostics" && m["params"]["uri"] == uri)
        d.push_back(m["params"]["diagnostics"]);
    return d;
  }
};

class LspTest : public vxctest::TempDirTest {
 protected:
  // Runs the server on `input` in the test's folder.
  Session run(const std::string& input) {
    vxctest::write_file(dir_ / "in.lsp", input);
    const vxctest::RunResult r = vxctest::run_program(dir_, VXC_LSP_BINARY, "", "<in.lsp");
    Session s;
    s.status = r.status;
    std::size_t at = 0;
    for (;;) {
      const lsp::Frame f = lsp::ReadFrame(r.out, at);
      if (f.status != lsp::Read::Ok) {
        EXPECT_EQ(f.status, lsp::Read::End) << f.error;
        break;
      }
      s.out.push_back(Json::parse(f.body));
    }
    return s;
  }
  std::string uri(const std::string& file) { return lsp::UriOfPath((dir_ / "p" / file).string()); }
  Json at(const std::string& file, int line, int character) {
    return {{"textDocument", {{"uri", uri(file)}}}, {"position", {{"line", line}, {"character", character}}}};
  }
};

std::vector<std::string> labels(const Json& items) {
  std::vector<std::string> l;
  for (const Json& i : items) l.push_back(i["label"]);
  return l;
}
bool has(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

TEST_F(LspTest, SessionOnAProject) {
  vxctest::copy_fixture("lint_base", dir_ / "p");
  const std::string text = vxctest::read_file(dir_ / "p" / "ekran0.txt");
  std::string typo = text;
  typo.replace(typo.find("KOLOR=0,255,0"), 13, "KOLOR=0,256,0");
  const std::string input =
      frame(request(1, "initialize", {{"capabilities", Json::object()}})) + frame(notification("initialized")) +
      frame(notification("textDocument/didOpen",
                         {{"textDocument", {{"uri", uri("ekran0.txt")}, {"languageId", "vxc"}, {"version", 1}, {"text", typo}}}})) +
      frame(notification("textDocument/didChange",
                         {{"textDocument", {{"uri", uri("ekran0.txt")}, {"version", 2}}}, {"contentChanges", {{{"text", text}}}}})) +
      frame(request(2, "textDocument/completion", at("ekran0.txt", 2, 4))) +   // TYP=|
      frame(request(3, "textDocument/completion", at("ekran0.txt", 4, 0))) +   // the key of line 5 of <Napis>
      frame(request(4, "textDocument/completion", at("ekran0.txt", 6, 7))) +   // ROWNAJ=|
      frame(request(5, "textDocument/completion", at("ekran0.txt", 0, 0))) +   // outside a block: snippets
      frame(request(6, "textDocument/hover", at("ekran0.txt", 4, 0))) +        // X=10
      frame(request(7, "textDocument/definition", at("ekran0.txt", 10, 12))) +  // ENABLE=0,PALNIK=1
      frame(request(8, "textDocument/definition", at("ekran0.txt", 19, 5))) +   // BMP=pasek
      frame(request(9, "textDocument/documentSymbol", {{"textDocument", {{"uri", uri("ekran0.txt")}}}})) +
      frame(request(10, "textDocument/completion", at("ster0.txt", 7, 4))) +   // MAG=|
      frame(request(11, "shutdown")) + frame(notification("exit"));
  const Session s = run(input);
  EXPECT_EQ(s.status, 0);
  ASSERT_NE(s.reply(1), nullptr);
  EXPECT_EQ((*s.reply(1))["result"]["capabilities"]["hoverProvider"], true);

  // The typo in the unsaved text is found at its line, then cleared.
  const auto d = s.diagnostics(uri("ekran0.txt"));
  ASSERT_EQ(d.size(), 2u);
  ASSERT_EQ(d[0].size(), 1u);
  EXPECT_EQ(d[0][0]["code"], "colour");
  EXPECT_EQ(d[0][0]["severity"], 1);
  EXPECT_EQ(d[0][0]["range"]["start"]["line"], 8);
  EXPECT_EQ(d[0][0]["message"], "KOLOR: green 256 is out of range 0..255\nnote: the compiler stores green 0");
  EXPECT_EQ(d[1], Json::array());
  // The file on disk was never written.
  EXPECT_EQ(vxctest::read_file(dir_ / "p" / "ekran0.txt"), text);

  const auto types = labels((*s.reply(2))["result"]);
  EXPECT_EQ(types.size(), 30u);
  EXPECT_TRUE(has(types, "TXT") && has(types, "KLAWISZ_NC_EKRAN"));
  EXPECT_EQ(labels((*s.reply(3))["result"]), std::vector<std::string>{"X="});
  EXPECT_EQ(labels((*s.reply(4))["result"]), (std::vector<std::string>{"do lewej", "do prawej", "centralnie"}));
  const Json& snippets = (*s.reply(5))["result"];
  ASSERT_EQ(snippets.size(), 30u);
  EXPECT_EQ(snippets[0]["insertTextFormat"], 2);
  EXPECT_EQ(snippets[0]["insertText"].get<std::string>().rfind("<${1:Name}>\nTYP=TXT\nTXT=", 0), 0u);
  EXPECT_NE((*s.reply(6))["result"]["contents"]["value"].get<std::string>().find("0..480"), std::string::npos);
  EXPECT_EQ((*s.reply(7))["result"]["uri"], uri("rejestry.txt"));
  EXPECT_EQ((*s.reply(7))["result"]["range"]["start"]["line"], 0);
  EXPECT_EQ((*s.reply(8))["result"]["uri"], uri("pasek.bmp"));
  const Json& symbols = (*s.reply(9))["result"];
  ASSERT_EQ(symbols.size(), 2u);
  EXPECT_EQ(symbols[0]["name"], "Napis");
  EXPECT_EQ(symbols[0]["detail"], "TXT");
  EXPECT_EQ(symbols[1]["name"], "Pasek");
  EXPECT_EQ(symbols[1]["range"]["start"]["line"], 12);
  EXPECT_EQ(labels((*s.reply(10))["result"]), (std::vector<std::string>{"com", "lan"}));
  EXPECT_EQ((*s.reply(11))["result"], nullptr);
}

// Malformed input gets the protocol's error replies and never a crash or a
// hang; the session goes on after each.
TEST_F(LspTest, MalformedMessagesGetErrors) {
  const std::string input = frame(request(1, "textDocument/hover")) +              // before initialize
                            frame(request(2, "initialize")) + "Content-Length: 7\r\n\r\n{\"a\":[" +  // no JSON
                            "Content-Type: x\r\n\r\n" +                             // no length
                            "Content-Length: 999999999999\r\n\r\n";               // too long: skipped, the input ends
  const Session s = run(input);
  EXPECT_EQ(s.status, 1);  // the input ended without exit
  ASSERT_NE(s.reply(1), nullptr);
  EXPECT_EQ((*s.reply(1))["error"]["code"], -32002);
  std::vector<int> codes;
  for (const Json& m : s.out)
    if (m.contains("error") && m["id"].is_null()) codes.push_back(m["error"]["code"]);
  EXPECT_EQ(codes, (std::vector<int>{-32700, -32700}));

  const Session t = run(frame(request(1, "initialize")) + frame(request(2, "vxc/unknown")) +
                        frame(notification("vxc/unknownNotification")) +
                        frame(request(3, "textDocument/hover", {{"textDocument", 5}})) +
                        frame({{"jsonrpc", "2.0"}, {"id", Json::array()}, {"method", "shutdown"}}) +
                        frame(notification("exit")));
  EXPECT_EQ(t.status, 1);  // exit without shutdown
  EXPECT_EQ((*t.reply(2))["error"]["code"], -32601);
  EXPECT_EQ((*t.reply(3))["error"]["code"], -32602);
  int invalid = 0;
  for (const Json& m : t.out)
    if (m.contains("error") && m["error"]["code"] == -32600) ++invalid;
  EXPECT_EQ(invalid, 1);
  EXPECT_EQ(t.out.size(), 4u);  // no reply to the notification
}

// The frame reader: headers in any case, CR LF or LF, blank lines between
// frames, other headers ignored; the limits on both sides.
TEST(LspFrames, AreReadAsTheProtocolFramesThem) {
  struct Case {
    const char* label;
    std::string text;
    std::vector<lsp::Read> reads;
  };
  const std::string max_header = "X-A: " + std::string(lsp::kMaxHeaderLine - 5, 'a');
  const std::vector<Case> cases = {
      {"two frames", "Content-Length: 2\r\n\r\n{}content-length:2\n\n[]", {lsp::Read::Ok, lsp::Read::Ok, lsp::Read::End}},
      {"another header", "Content-Type: utf-8\r\nContent-Length: 2\r\n\r\n{}", {lsp::Read::Ok, lsp::Read::End}},
      {"no length", "Content-Type: x\r\n\r\n{}", {lsp::Read::Bad, lsp::Read::Ok /* "{}" has no header: End */}},
      {"cut body", "Content-Length: 5\r\n\r\n{}", {lsp::Read::End}},
      {"header at its limit", max_header + "\r\nContent-Length: 2\r\n\r\n{}", {lsp::Read::Ok}},
      {"header past its limit", max_header + "a\r\nContent-Length: 2\r\n\r\n{}", {lsp::Read::Bad}},
      {"body past its limit", "Content-Length: " + std::to_string(lsp::kMaxBody + 1) + "\r\n\r\n", {lsp::Read::End}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::size_t at = 0;
    for (std::size_t i = 0; i < c.reads.size(); ++i) {
      const lsp::Frame f = lsp::ReadFrame(c.text, at);
      if (c.reads[i] == lsp::Read::Ok && i > 0 && c.reads[i - 1] == lsp::Read::Bad) {
        // After a bad frame the rest is no frame.
        EXPECT_NE(f.status, lsp::Read::Ok);
        continue;
      }
      EXPECT_EQ(f.status, c.reads[i]) << i << " " << f.error;
    }
  }
  // The body at its limit is read.
  const std::string big(lsp::kMaxBody, ' ');
  std::size_t at = 0;
  const std::string text = "Content-Length: " + std::to_string(big.size()) + "\r\n\r\n" + big;
  EXPECT_EQ(lsp::ReadFrame(text, at).status, lsp::Read::Ok);
}

TEST(LspUris, FilePathsComeBackAsTheyWent) {
  for (const std::string p : {"/a/b.txt", "/tmp/p q/ekran0.txt", "/x/Kocioł 2/lista 5.txt"}) {
    EXPECT_EQ(lsp::PathOfUri(lsp::UriOfPath(p)), p);
  }
  EXPECT_EQ(lsp::UriOfPath("/a b"), "file:///a%20b");
  EXPECT_EQ(lsp::PathOfUri("untitled:1"), "");
  EXPECT_EQ(lsp::PathOfUri("file://host/a"), "");
}

}  // namespace
