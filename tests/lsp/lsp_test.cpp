// vxc-lsp driven over standard input and output, as an editor drives it:
// a recorded session on a fixture project (a typo appearing in the unsaved
// text and fixed again, completion, hover, definition, symbols), malformed
// messages and positions, documents at and over the size limits, an input
// that ends while a project is checked, and the frame reader on its own.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <climits>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/infile.h"
#include "base/linereader.h"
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
  // Runs the server on `input` in the test's folder, stopped after
  // `seconds` (status 124).
  Session run(const std::string& input, int seconds = 60) {
    vxctest::write_file(dir_ / "in.lsp", input);
    const vxctest::RunResult r =
        vxctest::run_program(dir_, "timeout", std::to_string(seconds) + " " + vxctest::quote_arg(VXC_LSP_BINARY), "<in.lsp");
    Session s = read(r.out);
    s.status = r.status;
    return s;
  }
  // A Server of this process answers `messages`: for texts too long to go
  // through JSON text and back quickly.
  Session direct(const std::vector<Json>& messages) {
    std::FILE* out = std::tmpfile();
    if (!out) {
      ADD_FAILURE() << "no temporary file";
      return {};
    }
    int status = 1;
    {
      lsp::Server server(out);
      for (const Json& m : messages)
        if (!server.Handle(m)) {
          status = server.ExitCode();
          break;
        }
    }
    std::string text;
    std::rewind(out);
    char buf[65536];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, out)) > 0;) text.append(buf, n);
    std::fclose(out);
    Session s = read(text);
    s.status = status;
    return s;
  }
  static Session read(const std::string& text) {
    Session s;
    std::size_t at = 0;
    for (;;) {
      const lsp::Frame f = lsp::ReadFrame(text, at);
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

// A screen file of `bytes` bytes exactly: blocks with a wrong colour each
// (a finding per block), then a comment line to make up the length.
std::string faulty_screen(std::size_t bytes) {
  const std::string block =
      "<Napis>\nTYP=TXT\nTXT=Palnik pracuje\nX=10\nY=20\nROWNAJ=do lewej\nFONT=16\nKOLOR=0,256,0\nSTER=0\n"
      "ENABLE=0,PALNIK=1\n</>\n";
  std::string text;
  text.reserve(bytes);
  while (text.size() + block.size() + 100 < bytes) text += block;
  text += "//";
  text.append(bytes - text.size(), 'x');
  return text;
}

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

// A clean file opened gets its empty list at once: "checked, clean" is
// told from "not running".
TEST_F(LspTest, ACleanFileOpenedIsPublishedClean) {
  vxctest::copy_fixture("lint_base", dir_ / "p");
  const std::string text = vxctest::read_file(dir_ / "p" / "ekran0.txt");
  const Session s = run(
      frame(request(1, "initialize", {{"capabilities", Json::object()}})) + frame(notification("initialized")) +
      frame(notification("textDocument/didOpen",
                         {{"textDocument", {{"uri", uri("ekran0.txt")}, {"languageId", "vxc"}, {"version", 1}, {"text", text}}}})) +
      frame(request(2, "shutdown")) + frame(notification("exit")));
  EXPECT_EQ(s.status, 0);
  const auto d = s.diagnostics(uri("ekran0.txt"));
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0], Json::array());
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

// A line or character that is no integer of the protocol's range is an
// error of the request, never a number made up from it; the edges of the
// range are answered.
TEST_F(LspTest, PositionsMustBeIntegersInRange) {
  vxctest::copy_fixture("lint_base", dir_ / "p");
  struct Case {
    const char* label;
    Json line, character;
    int code;  // 0: answered
  };
  const std::vector<Case> cases = {
      {"huge float", 1e20, 0, -32602},
      {"fraction", 4.5, 0, -32602},
      {"negative line", -1, 0, -32602},
      {"negative character", 4, -1, -32602},
      {"past the range", 4, static_cast<long long>(INT_MAX) + 1, -32602},
      {"string", "4", 0, -32602},
      {"null", nullptr, 0, -32602},
      {"range's start", 4, 0, 0},
      {"range's end", INT_MAX, INT_MAX, 0},
  };
  std::string input = frame(request(1, "initialize"));
  int id = 100;
  for (const Case& c : cases) {
    const Json params = {{"textDocument", {{"uri", uri("ekran0.txt")}}}, {"position", {{"line", c.line}, {"character", c.character}}}};
    for (const char* method : {"textDocument/hover", "textDocument/completion", "textDocument/definition"})
      input += frame(request(id++, method, params));
  }
  input += frame(request(2, "shutdown")) + frame(notification("exit"));
  const Session s = run(input);
  EXPECT_EQ(s.status, 0);
  id = 100;
  for (const Case& c : cases) {
    for (int k = 0; k < 3; ++k, ++id) {
      SCOPED_TRACE(std::string(c.label) + " " + std::to_string(k));
      const Json* r = s.reply(id);
      ASSERT_NE(r, nullptr);
      if (c.code)
        EXPECT_EQ(r->value(Json::json_pointer("/error/code"), 0), c.code) << *r;
      else
        EXPECT_TRUE(r->contains("result")) << *r;
    }
  }
  // X=10 at line 4 of the screen.
  EXPECT_NE((*s.reply(121))["result"]["contents"]["value"].get<std::string>().find("0..480"), std::string::npos);
}

// A screen document of many findings and many lines: each finding's range
// ends at the end of its own line, and the findings are placed in one pass
// over the document (split once per finding, this took minutes; a fraction
// of a second here, a few seconds under the sanitizers).
TEST_F(LspTest, LongDocumentWithManyFindingsIsCheckedInOnePass) {
  vxctest::copy_fixture("lint_base", dir_ / "p");
  // Six checks fail in every block: range, word, font, colour, controller,
  // register. The short comment lines after them make 1 MiB of many lines.
  const std::string block =
      "<Napis>\nTYP=TXT\nTXT=Palnik pracuje\nX=999\nY=20\nROWNAJ=srodek\nFONT=13\nKOLOR=0,256,0\nSTER=5\n"
      "ENABLE=0,NIEMA=1\n</>\n";
  std::string text;
  for (int i = 0; i < 1100; ++i) text += block;
  while (text.size() < (std::size_t{1} << 20)) text += "//\n";
  const Session s = run(frame(request(1, "initialize")) +
                            frame(notification("textDocument/didOpen", {{"textDocument", {{"uri", uri("ekran0.txt")}, {"text", text}}}})) +
                            frame(request(2, "shutdown")) + frame(notification("exit")),
                        20);
  EXPECT_EQ(s.status, 0) << "124: it took more than 20 s";
  const auto d = s.diagnostics(uri("ekran0.txt"));
  ASSERT_EQ(d.size(), 1u);
  EXPECT_GE(d[0].size(), 6000u);
  std::vector<std::string_view> lines;
  for (std::size_t at = 0, lf; at < text.size(); at = lf + 1) {
    lf = text.find('\n', at);
    if (lf == std::string::npos) lf = text.size();
    lines.push_back(std::string_view(text).substr(at, lf - at));
  }
  int colours = 0;
  for (const Json& f : d[0]) {
    const int line = f["range"]["start"]["line"];
    ASSERT_LT(line, static_cast<int>(lines.size()));
    const std::string_view l = lines[static_cast<std::size_t>(line)];
    EXPECT_EQ(f["range"]["end"]["character"], l.size()) << line;
    if (f["code"] == "colour" && l == "KOLOR=0,256,0") ++colours;
  }
  EXPECT_GE(colours, 1000);
}

// A document one byte over its limit, or one that takes the open documents
// one byte over theirs, is refused with a diagnostic naming the limit; the
// server answers on, and takes the document once there is room for it.
TEST_F(LspTest, DocumentsOverTheLimitsAreRefused) {
  fs::create_directories(dir_ / "p");
  // Each document is a screen of one block, which documentSymbol shows
  // when its text was taken.
  const auto open = [&](const std::string& file, std::size_t bytes) {
    std::string text = "<Napis>\nTYP=TXT\n</>\n";
    text += std::string(bytes - text.size(), 'x');
    return notification("textDocument/didOpen", {{"textDocument", {{"uri", uri(file)}, {"text", std::move(text)}}}});
  };
  const auto symbols = [&](int id, const std::string& file) {
    return request(id, "textDocument/documentSymbol", {{"textDocument", {{"uri", uri(file)}}}});
  };
  const std::size_t quarter = lsp::kMaxOpen / 4;
  static_assert(lsp::kMaxOpen % 4 == 0 && lsp::kMaxOpen / 4 == lsp::kMaxDocument);
  const Session s = direct({request(1, "initialize"), open("ekran1.txt", lsp::kMaxDocument + 1), symbols(2, "ekran1.txt"),
                            open("ekran2.txt", quarter), open("a.txt", quarter), open("b.txt", quarter), open("c.txt", quarter),
                            symbols(3, "ekran2.txt"), open("ekran3.txt", 100), symbols(4, "ekran3.txt"),
                            notification("textDocument/didClose", {{"textDocument", {{"uri", uri("c.txt")}}}}),
                            open("ekran3.txt", 100), symbols(5, "ekran3.txt"), request(6, "shutdown"), notification("exit")});
  EXPECT_EQ(s.status, 0);
  const auto one = s.diagnostics(uri("ekran1.txt"));
  ASSERT_FALSE(one.empty());
  ASSERT_EQ(one[0].size(), 1u);
  EXPECT_EQ(one[0][0]["code"], "document-size");
  EXPECT_EQ(one[0][0]["message"], "the document has " + std::to_string(lsp::kMaxDocument + 1) +
                                      " bytes; vxc-lsp takes documents of at most 4 MiB (4194304 bytes): neither it nor "
                                      "its project is checked until it is shorter");
  EXPECT_EQ((*s.reply(2))["result"], Json::array());
  ASSERT_EQ((*s.reply(3))["result"].size(), 1u);  // a document and the open documents at their limits
  EXPECT_EQ((*s.reply(4))["result"], Json::array());
  // Refused when opened and while the closing of c.txt is checked; taken
  // when sent again.
  const auto three = s.diagnostics(uri("ekran3.txt"));
  ASSERT_EQ(three.size(), 3u);
  ASSERT_EQ(three[0].size(), 1u);
  EXPECT_EQ(three[1], three[0]);
  EXPECT_EQ(three[0][0]["message"], "with this document the open documents would hold " + std::to_string(lsp::kMaxOpen + 100) +
                                        " bytes; vxc-lsp takes at most 16 MiB (16777216 bytes) of open documents together: "
                                        "close some to have this one and its project checked");
  EXPECT_EQ(three[2], Json::array());
  EXPECT_EQ((*s.reply(5))["result"].size(), 1u);
}

// The end of the input while a project is checked ends the server at once,
// with status 1 (no exit notification came) and nothing more written.
TEST_F(LspTest, EndOfInputEndsACheckUnderway) {
  vxctest::copy_fixture("lint_base", dir_ / "p");
  // Three more screens on the disk make the check long beside the test's
  // own steps.
  const std::string big = faulty_screen(lsp::kMaxDocument);
  std::string projekt = vxctest::read_file(dir_ / "p" / "projekt.txt");
  projekt.replace(projekt.find("EKRANY=1"), 8, "EKRANY=4");
  vxctest::write_file(dir_ / "p" / "projekt.txt", projekt);
  for (const char* f : {"ekran1.txt", "ekran2.txt", "ekran3.txt"}) vxctest::write_file(dir_ / "p" / f, big);

  int in[2], out[2];
  ASSERT_EQ(::pipe(in), 0);
  ASSERT_EQ(::pipe(out), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::close(in[0]), ::close(in[1]), ::close(out[0]), ::close(out[1]);
    ::execl(VXC_LSP_BINARY, VXC_LSP_BINARY, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  void (*was)(int) = ::signal(SIGPIPE, SIG_IGN);
  const auto put = [&](const std::string& bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
      const ssize_t n = ::write(in[1], bytes.data() + at, bytes.size() - at);
      if (n <= 0) return false;
      at += static_cast<std::size_t>(n);
    }
    return true;
  };
  // Messages as they come, each awaited for at most 60 s; none after the
  // server ended.
  std::string got;
  std::size_t at = 0;
  const auto next = [&]() -> Json {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      std::size_t from = at;
      const lsp::Frame f = lsp::ReadFrame(got, from);
      if (f.status == lsp::Read::Ok) {
        at = from;
        return Json::parse(f.body);
      }
      pollfd p{out[0], POLLIN, 0};
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return "timeout";
      char buf[65536];
      const ssize_t n = ::read(out[0], buf, sizeof buf);
      if (n <= 0) return nullptr;  // the server has ended
      got.append(buf, static_cast<std::size_t>(n));
    }
  };
  EXPECT_TRUE(put(frame(request(1, "initialize"))));
  EXPECT_EQ(next()["id"], 1);
  EXPECT_TRUE(put(frame(notification("textDocument/didOpen",
                                     {{"textDocument", {{"uri", uri("ekran0.txt")}, {"text", big}}}}))));
  const Json log = next();
  EXPECT_EQ(log.value(Json::json_pointer("/params/message"), std::string()), "checking " + (dir_ / "p").string()) << log;
  ::close(in[1]);
  EXPECT_EQ(next(), nullptr);
  ::close(out[0]);
  ::signal(SIGPIPE, was);
  int status = -1;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

// The open documents stand for files through streams over their texts; the
// compiler's line reader reads those as fast as the text can be copied (an
// unbuffered memory stream costs a call per byte: seconds for this text).
TEST(LspDocuments, AreReadByTheLineReaderAtMemorySpeed) {
  std::string line(99, 'x');
  line += '\n';
  std::string text;
  text.reserve(std::size_t{64} << 20);
  while (text.size() + line.size() <= (std::size_t{64} << 20)) text += line;
  const std::map<std::string, std::string> overlay = {{"ekran0.txt", text}};
  IN_Nakladka(&overlay);
  const std::clock_t start = std::clock();
  std::size_t lines = 0;
  {
    LineReader r;
    if (r.open("ekran0.txt")) {
      char buf[LINE_BUF];
      while (r.read(buf)) ++lines;
    }
  }
  const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  IN_Nakladka(nullptr);
  EXPECT_EQ(lines, text.size() / line.size());
  EXPECT_LT(seconds, 0.5);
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
