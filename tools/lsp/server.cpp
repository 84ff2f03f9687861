/*
 * Answers an editor's requests about panel projects and reports the linter's findings on them.
 * Handle vets a message and passes it to dispatch, whose result or exception it turns into a
 * reply. Notifications about documents change the stored texts through take and drop, then check
 * runs the linter over the document's folder and publishes what it found. Completion, hover,
 * definition and symbols read their text through text_of, so they see what the editor shows before
 * what is on the disk. A failed write is remembered and silences later sends, and the caller ends
 * the process on it.
 */
#include "server.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "base/infile.h"
#include "base/uri.h"
#include "binding/adresmdb.h"
#include "driver/driver.h"
#include "image/blocknames.h"
#include "lint/lint.h"
#include "objects/scheme.h"
#include "objects/typy.h"
#include "source/bloki.h"
#include "source/options.h"
#include "source/params.h"
#include "source/projekt.h"
#include "source/sterownik.h"
#include "inbox.h"

namespace fs = std::filesystem;

namespace lsp {

namespace {

// The first four codes are those of JSON-RPC, the last two belong to the Language Server Protocol.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kNotInitialized = -32002;
constexpr int kRequestFailed = -32803;

// Parameters of the right JSON type that the protocol does not allow.
struct BadParams : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A line or character of a position: the protocol's uinteger (0 to 2^31-1),
// whatever JSON number or other value the client sent in its place.
int position_field(const Json& position, const char* name) {
  // A missing field throws Json::exception here, which Handle answers as wrong parameters, just as
  // it does BadParams.
  const Json& v = position.at(name);
  const std::string what = std::string("position.") + name;
  if (!v.is_number_integer()) throw BadParams(what + " is not an integer");
  // Compared in the type the number is stored in, before any narrowing: 4294967296 cast straight
  // to int would become 0 and be answered for the first line.
  const bool in_range = v.is_number_unsigned() ? v.get<std::uint64_t>() <= INT_MAX
                                               : v.get<std::int64_t>() >= 0 && v.get<std::int64_t>() <= INT_MAX;
  if (!in_range) throw BadParams(what + " is out of range 0.." + std::to_string(INT_MAX));
  return static_cast<int>(v.get<std::int64_t>());
}

// The shift rounds down, so 1572864 bytes read as "1 MiB"; the exact count beside it keeps the
// message true.
std::string mib(std::size_t bytes) {
  return std::to_string(bytes >> 20) + " MiB (" + std::to_string(bytes) + " bytes)";
}

// The result has at least one line: an empty text gives one empty line, and "a\r\nb\n" gives "a",
// "b" and "", the line a cursor can stand on after the last line break.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string l = text.substr(at, end - at);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
    if (end == text.size()) break;
    at = end + 1;
  }
  return lines;
}

// The length of each line of `text`, as split_lines cuts it.
std::vector<int> line_widths(const std::string& text) {
  // Has to cut exactly as split_lines does, since findings looks widths up by line number; it
  // copies no line. "ab\r\nc" gives 2 and 1.
  std::vector<int> widths;
  std::size_t at = 0;
  for (;;) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::size_t n = end - at;
    if (n > 0 && text[end - 1] == '\r') --n;
    widths.push_back(static_cast<int>(std::min<std::size_t>(n, INT_MAX)));
    if (end == text.size()) break;
    at = end + 1;
  }
  return widths;
}

// A text shorter than `p` gives false: compare stops at the end of `s` and then finds the lengths
// unequal.
bool starts(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }

// The blocks of a screen file: header line, TYP= line (-1 when none), end
// line (the "</>" line, or the last line of an unclosed block).
struct Block {
  // Line numbers count from 0, as positions in the protocol do. `type` stays empty while `typ` is
  // -1.
  int header = 0, typ = -1, end = 0;
  std::string name, type;
};
// The scanner carries state from line to line, so the lines go in from the first, in order, and
// the name is asked for right after the line that was flagged as a header. A header met inside an
// open block starts a new one; the old block then ends on the line before.
std::vector<Block> blocks_of(const std::vector<std::string>& lines) {
  std::vector<Block> out;
  BlokiSkaner skaner;
  bool open = false;
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    const std::string& l = lines[static_cast<std::size_t>(i)];
    const unsigned r = skaner.linia(l);
    if (r & BLOKI_NAGLOWEK) {
      Block b;
      b.header = b.end = i;
      b.name = skaner.nazwa();
      out.push_back(b);
      open = true;
      continue;
    }
    if (!open) continue;
    Block& b = out.back();
    // Moved along with each line of the open block, so a block that is never closed still has a
    // valid last line.
    b.end = i;
    // The line after the header is the type line, whatever it holds.
    if (i == b.header + 1 && starts(l, "TYP=")) {
      b.typ = i;
      b.type = l.substr(4);
    }
    if (r & BLOKI_KONIEC_BLOKU) open = false;
  }
  return out;
}

// The pointer goes into `blocks`, so the caller must keep that vector alive and unchanged while
// using it. A line between two blocks gives nullptr.
const Block* block_at(const std::vector<Block>& blocks, int line) {
  for (const Block& b : blocks)
    if (b.header <= line && line <= b.end) return &b;
  return nullptr;
}

enum class FileKind { Projekt, Sterownik, Ekran, Rejestry, Other };
// Expects a bare file name, not a path. Completion also relies on Other to tell list files from
// the project's own files.
FileKind kind_of(const std::string& name) {
  if (name == PROJEKT_FILE) return FileKind::Projekt;
  if (name == REJESTRY_FILE) return FileKind::Rejestry;
  if (BLOK_PlikNumerowany(name, BLOK_EKRAN)) return FileKind::Ekran;
  if (BLOK_PlikNumerowany(name, BLOK_STER)) return FileKind::Sterownik;
  return FileKind::Other;
}

// There is no default case: a rule without a line here gets the empty text, and item then leaves
// the detail out.
const char* describe(Regula r) {
  switch (r) {
    case Regula::Brak: return "a value the compiler reads its own way";
    case Regula::Tekst: return "a text";
    case Regula::X: return "the X coordinate of the object's top left corner, in pixels";
    case Regula::Y: return "the Y coordinate of the object's top left corner, in pixels";
    case Regula::W: return "the width in pixels";
    case Regula::H: return "the height in pixels";
    case Regula::Wyrownanie: return "the alignment: do lewej, centralnie, do prawej";
    case Regula::Font: return "the font size: 8, 12, 16, 20, 24, 36 or 45 (others are rounded down)";
    case Regula::Kolor: return "a colour red,green,blue, each 0..255";
    case Regula::Sterownik: return "a controller of the project, or 8 for the panel's own area";
    case Regula::Warunek: return "a display condition: controller,address then = ! < > and the value";
    case Regula::Liczba: return "a 16-bit number";
    case Regula::Adres: return "a register or flag of the object's controller, a number or a name from rejestry.txt";
    case Regula::ObrazBMP: return "a picture: the base name of a 24-bit BMP file";
    case Regula::ObrazICON: return "an icon: the base name of a 24-bit BMP file, converted to a mask";
    case Regula::SkokEkranu: return "the screen the icon jumps to, -1 for no icon";
    case Regula::Cel: return "the target address by the mode (a condition in its place for screen changes)";
    case Regula::WartoscTrybu: return "the value by the mode: SET=, MAX=, MIN= or EKRAN=";
    case Regula::Rejestr: return "a register (not a flag) of the controller";
    case Regula::Akcja: return "the action: brak, edit, cedit";
    case Regula::AkcjaEdycji: return "the action: brak or edit";
    case Regula::Format: return "the display format fx1..fx9, fx01..fx09, with .1 for one decimal";
    case Regula::Minimum: return "the smallest value, fitted to the display format";
    case Regula::Maksimum: return "the largest value, fitted to the display format";
    case Regula::SzerokoscDoKrawedzi: return "the width in pixels; the icon must end on the screen";
    case Regula::DrugiAdres: return "a second register or flag as a number, -1 for none";
    case Regula::Mruganie: return "blinking: 0 or 1";
    case Regula::ListaBMP: return "a list file of bitmaps (value;picture per line)";
    case Regula::ListaTXT: return "a list file of texts (value;text per line)";
    case Regula::ListaICON: return "a list file of icons (value;colour;picture per line)";
    case Regula::ListaALERT: return "a list file of alerts (controller;address;value;text per line)";
    case Regula::ListaDYN: return "a list file of dynamic bitmaps (controller;address sign value;blink;picture)";
  }
  return "";
}

// The rules for which hover prints the row's bounds, od and do_.
bool has_range(Regula r) {
  return r == Regula::X || r == Regula::Y || r == Regula::W || r == Regula::H || r == Regula::SzerokoscDoKrawedzi;
}

// `kind` is a CompletionItemKind of the protocol: 6 variable, 7 class, 10 property, 12 value, 15
// snippet, 17 file.
Json item(const std::string& label, int kind, const std::string& detail = "") {
  Json j = {{"label", label}, {"kind", kind}};
  if (!detail.empty()) j["detail"] = detail;
  return j;
}

// The row of `key` in the object type `type`, or nullptr.
const Param* row_of(const TypObiektu* t, const std::string& key, int* index = nullptr) {
  // Accepts a null type, so callers can pass on the result of a failed lookup. `key` includes its
  // "=", rows without a key are passed over, and `index` is written only on a match.
  if (!t || !t->def) return nullptr;
  for (int i = 0; i < t->def->liczba; ++i) {
    const char* k = SCHEME_Klucz(*t->def, i, t->kod);
    if (k && key == k) {
      if (index) *index = i;
      return &t->def->params[i];
    }
  }
  return nullptr;
}

// Any kind but Projekt is looked up in the controller's table, so callers test the kind first. As
// in row_of, the key carries its "=".
const LiniaOpisu* opis_row(FileKind kind, const std::string& key) {
  const LiniaOpisu* rows = kind == FileKind::Projekt ? PROJEKT_OPIS : STER_OPIS;
  const int n = kind == FileKind::Projekt ? PROJEKT_LINIE : STER_LINIE;
  for (int i = 0; i < n; ++i)
    if (key == rows[i].klucz) return &rows[i];
  return nullptr;
}

// The word under the cursor's value: from after the "=" to the end.
std::string value_after(const std::string& line) {
  const std::size_t eq = line.find('=');
  return eq == std::string::npos ? std::string() : line.substr(eq + 1);
}

}  // namespace

std::string PathOfUri(const std::string& uri) {
  if (!starts(uri, "file://")) return "";
  const std::string rest = uri.substr(7);
  if (!starts(rest, "/")) return "";  // a host part is not a local file
  return URI_Dekoduj(rest);
}

std::string UriOfPath(const std::string& path) { return "file://" + URI_Koduj(path); }

// Tests the shape before each access, so JSON of any form gives false instead of an exception.
bool IsExit(const Json& msg) {
  if (!msg.is_object()) return false;
  const auto m = msg.find("method");
  return m != msg.end() && m->is_string() && m->get_ref<const std::string&>() == "exit";
}

void Server::send(const Json& message) {
  // After a failed write the stream may hold half a frame, and anything sent behind it would be
  // read as part of that frame. The flag is not set again here; main asks for it after each
  // handled message and ends with status 1.
  if (!writing_) return;
  // Texts from project files may hold bytes that are not UTF-8. With `replace` they become
  // replacement characters; by default dump would throw. The length in the header is taken from
  // the finished text, in bytes.
  const std::string body = message.dump(-1, ' ', false, Json::error_handler_t::replace);
  if (std::fprintf(out_, "Content-Length: %zu\r\n\r\n", body.size()) < 0 ||
      std::fwrite(body.data(), 1, body.size(), out_) != body.size() || std::fflush(out_) != 0)
    writing_ = false;
}

// A null result is sent as "result": null, which is how hover and definition say that they found
// nothing.
void Server::reply(const Json& id, Json result) {
  send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

void Server::fail(const Json& id, int code, const std::string& message) {
  send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
}

// The id is null because no request could be read from the frame that the error could name.
void Server::Malformed(const std::string& why) { fail(nullptr, kParseError, why); }

bool Server::Handle(const std::string& body) {
  Json msg;
  try {
    msg = Json::parse(body);
  } catch (const std::exception& e) {
    fail(nullptr, kParseError, std::string("the message is no JSON: ") + e.what());
    return true;
  }
  return Handle(msg);
}

// False is returned for "exit" alone and tells the caller to end the process; on all other paths,
// errors included, the server goes on. An error that concerns a notification is not sent, since a
// notification has no id to answer to.
bool Server::Handle(const Json& msg) {
  if (!msg.is_object() || !msg.contains("method") || !msg["method"].is_string()) {
    // A response from the client, or nothing we can answer.
    if (msg.is_object() && (msg.contains("result") || msg.contains("error"))) return true;
    fail(msg.is_object() && msg.contains("id") ? msg["id"] : Json(nullptr), kInvalidRequest, "not a request");
    return true;
  }
  const std::string method = msg["method"];
  const bool request = msg.contains("id");
  const Json id = request ? msg["id"] : Json(nullptr);
  // An id such as 1.5, null or an object is refused, and the error carries a null id in place of
  // the unusable one.
  if (request && !id.is_string() && !id.is_number_integer()) {
    fail(nullptr, kInvalidRequest, "the id is neither a number nor a string");
    return true;
  }
  const Json params = msg.contains("params") ? msg["params"] : Json::object();
  // Tested before the two state checks below, so that a client can end the server before
  // initialize and after shutdown.
  if (method == "exit") return false;
  if (!initialized_ && method != "initialize") {
    if (request) fail(id, kNotInitialized, "the server is not initialized");
    return true;
  }
  // Just requests are refused after shutdown; notifications still go on to dispatch.
  if (shutdown_ && request) {
    fail(id, kInvalidRequest, "the server is shut down");
    return true;
  }
  // Kept apart from the result because null is a valid answer: `answered` alone says whether the
  // method is known.
  bool answered = false;
  Json result;
  try {
    result = dispatch(method, params, answered);
  } catch (const Json::exception& e) {
    if (request) fail(id, kInvalidParams, std::string("wrong parameters: ") + e.what());
    return true;
  } catch (const BadParams& e) {
    if (request) fail(id, kInvalidParams, std::string("wrong parameters: ") + e.what());
    return true;
  } catch (const std::exception& e) {
    if (request) fail(id, kRequestFailed, e.what());
    return true;
  }
  // A notification ends here, also one of an unknown method, which is thus ignored without an
  // error.
  if (!request) return true;
  if (!answered) {
    fail(id, kMethodNotFound, "no such method: " + method);
    return true;
  }
  reply(id, std::move(result));
  return true;
}

Json Server::dispatch(const std::string& method, const Json& params, bool& answered) {
  // Assumed known until the end of the function, where a method that matched nothing sets it back
  // to false.
  answered = true;
  if (method == "initialize") {
    initialized_ = true;
    // "change": 1 asks the client for the whole text with each change. The didChange branch below
    // depends on it: it takes a change's text as the full document.
    return {{"capabilities",
             {{"textDocumentSync", {{"openClose", true}, {"change", 1}, {"save", true}}},
              {"completionProvider", {{"triggerCharacters", {"=", "<"}}}},
              {"hoverProvider", true},
              {"definitionProvider", true},
              {"documentSymbolProvider", true}}},
            {"serverInfo", {{"name", "vxc-lsp"}, {"version", KOMPIL_WERSJA}}}};
  }
  if (method == "shutdown") {
    shutdown_ = true;
    return nullptr;
  }
  // A function rather than a value, because reading the URI throws when it is missing, and
  // initialize and shutdown carry none.
  const auto doc = [&] { return PathOfUri(params.at("textDocument").at("uri").get<std::string>()); };
  if (method == "textDocument/didOpen" || method == "textDocument/didChange" || method == "textDocument/didSave" ||
      method == "textDocument/didClose") {
    const std::string path = doc();
    if (path.empty()) return nullptr;
    if (method == "textDocument/didOpen") {
      take(path, params.at("textDocument").at("text").get<std::string>());
    } else if (method == "textDocument/didChange") {
      const Json& changes = params.at("contentChanges");
      // Each change replaces the whole text, so the last one decides and those before it can be
      // skipped.
      if (!changes.empty()) take(path, changes.back().at("text").get<std::string>());
    } else if (method == "textDocument/didClose") {
      drop(path);
    }
    // Runs after take or drop, so the linter sees the new state: a closed document is read from
    // the disk again. A save changes no stored text here but still brings a fresh check.
    check(fs::path(path).parent_path().string());
    return nullptr;
  }
  const auto position = [&](int& line, int& character) {
    line = position_field(params.at("position"), "line");
    character = position_field(params.at("position"), "character");
  };
  int line = 0, character = 0;
  if (method == "textDocument/completion") {
    position(line, character);
    return completion(doc(), line, character);
  }
  if (method == "textDocument/hover") {
    position(line, character);
    return hover(doc(), line, character);
  }
  if (method == "textDocument/definition") {
    position(line, character);
    return definition(doc(), line, character);
  }
  if (method == "textDocument/documentSymbol") return symbols(doc());
  answered = false;
  return nullptr;
}

// Looks for a refusal first, then for the open document, then on the disk. An unreadable file
// gives the empty text, which callers then see as a single empty line.
std::string Server::text_of(const std::string& path) const {
  // A refused document has no text here: its file on the disk is not what
  // the editor shows.
  if (refused_.count(path)) return "";
  const auto it = docs_.find(path);
  if (it != docs_.end()) return it->second;
  // A file on the disk longer than any document is not looked into either.
  std::string text;
  bool cut = false;
  // A text cut at the limit is thrown away whole, as half a file would give wrong blocks and line
  // widths.
  if (!IN_Wczytaj(path.c_str(), kMaxDocument, text, &cut) || cut) text.clear();
  return text;
}

// Keeps open_bytes_ equal to the summed sizes of docs_. A refused document was never counted, so
// its entry is just erased.
void Server::drop(const std::string& path) {
  const auto it = docs_.find(path);
  if (it != docs_.end()) {
    open_bytes_ -= it->second.size();
    docs_.erase(it);
  }
  refused_.erase(path);
}

void Server::take(const std::string& path, std::string text) {
  // The old version goes first, so its bytes do not count against the new one: a document growing
  // from 5 to 6 MiB adds 6 to the others, not 11. It also keeps a path from being in docs_ and
  // refused_ at once.
  drop(path);
  const std::size_t n = text.size();
  if (n > kMaxDocument) {
    refused_[path] = "the document has " + std::to_string(n) + " bytes; vxc-lsp takes documents of at most " +
                     mib(kMaxDocument) + ": neither it nor its project is checked until it is shorter";
  } else if (open_bytes_ + n > kMaxOpen) {
    refused_[path] = "with this document the open documents would hold " + std::to_string(open_bytes_ + n) +
                     " bytes; vxc-lsp takes at most " + mib(kMaxOpen) +
                     " of open documents together: close some to have this one and its project checked";
  } else {
    open_bytes_ += n;
    docs_[path] = std::move(text);
  }
}

// An editor shows the diagnostics of a file until a new list for it arrives. So files that had
// findings last time and have none now must be sent an empty list, and published_ remembers per
// folder which files those are.
void Server::check(const std::string& folder) {
  std::map<std::string, Json> by_file;
  // A project with a refused document waits: checked without it, or with
  // its file on the disk, it would report on a text the editor does not show.
  for (const auto& [path, why] : refused_)
    if (fs::path(path).parent_path() == fs::path(folder))
      by_file[path].push_back({{"range", {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 0}, {"character", 0}}}}},
                               {"severity", 1},
                               {"code", "document-size"},
                               {"source", "vxc-lsp"},
                               {"message", why}});
  if (by_file.empty()) {
    const auto start = std::chrono::steady_clock::now();
    send({{"jsonrpc", "2.0"}, {"method", "window/logMessage"}, {"params", {{"type", 4}, {"message", "checking " + folder}}}});
    // Without a finished check nothing is published, and published_ stays as it was: the editor
    // keeps the findings of the last one.
    if (!findings(folder, by_file)) return;
    std::size_t n = 0;
    for (const auto& [path, list] : by_file) n += list.size();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    send({{"jsonrpc", "2.0"},
          {"method", "window/logMessage"},
          {"params", {{"type", 4}, {"message", "checked " + folder + ": " + std::to_string(n) + " findings in " + std::to_string(ms) + " ms"}}}});
  }
  // If a.txt and b.txt had findings before and now a.txt alone has, b.txt gets an empty list here
  // and falls out of the set below. After a refusal, the earlier findings of the folder's other
  // files are cleared the same way.
  std::set<std::string>& given = published_[folder];
  for (const std::string& path : given)
    if (!by_file.count(path)) by_file[path] = Json::array();
  // An open document of the folder without findings gets its empty list:
  // the editor can tell "checked, clean" from "not checked".
  for (const auto& [path, text] : docs_)
    if (fs::path(path).parent_path() == fs::path(folder) && !by_file.count(path)) by_file[path] = Json::array();
  given.clear();
  for (auto& [path, list] : by_file) {
    if (!list.empty()) given.insert(path);
    send({{"jsonrpc", "2.0"},
          {"method", "textDocument/publishDiagnostics"},
          {"params", {{"uri", UriOfPath(path)}, {"diagnostics", list}}}});
  }
}

// Returns false when no check was completed; `by_file` is untouched then.
bool Server::findings(const std::string& folder, std::map<std::string, Json>& by_file) {
  // The open documents of the folder stand for its files.
  std::map<std::string, std::string> overlay;
  // Keyed by the bare file name, since the linter runs with the folder as its working directory.
  // Documents in subfolders are left out.
  for (const auto& [path, text] : docs_)
    if (fs::path(path).parent_path() == fs::path(folder)) overlay[fs::path(path).filename().string()] = text;
  // No check starts once the input has ended; one underway then ends with
  // the process.
  if (gate_ && !gate_->Enter()) return false;
  std::error_code ec;
  const fs::path before = fs::current_path(ec);
  // The working directory belongs to the whole process, so it is put back after the run, whether
  // or not the linter threw.
  fs::current_path(folder, ec);
  if (ec) {
    if (gate_) gate_->Leave();
    return false;
  }
  // The overlay is a local map handed over by address, so it must be taken back before this
  // function returns.
  IN_Nakladka(&overlay);
  Findings found;
  bool ran = true;
  try {
    found = LINT_Run();
  } catch (const std::exception&) {
    ran = false;
  }
  IN_Nakladka(nullptr);
  fs::current_path(before, ec);
  if (gate_) gate_->Leave();
  if (!ran) return false;
  // Each file's lines are measured once: a file of many findings is split
  // once, not once for every finding.
  std::map<std::string, std::vector<int>> widths;
  for (const Finding& f : found.all()) {
    const int line = f.line > 0 ? f.line - 1 : 0;
    std::string message = f.message;
    for (const std::string& n : f.notes) message += "\nnote: " + n;
    // Joined with the folder again, so that the path matches the keys of docs_ and text_of
    // measures the text the editor shows.
    const std::string path = (fs::path(folder) / f.file).string();
    auto w = widths.find(path);
    if (w == widths.end()) w = widths.emplace(path, line_widths(text_of(path))).first;
    // A line past the end of the text gets width 0, which marks a point instead of reading outside
    // the vector.
    const int end = line < static_cast<int>(w->second.size()) ? w->second[static_cast<std::size_t>(line)] : 0;
    by_file[path].push_back({{"range", {{"start", {{"line", line}, {"character", 0}}}, {"end", {{"line", line}, {"character", end}}}}},
                             {"severity", f.severity == Severity::Error ? 1 : 2},
                             {"code", f.check},
                             {"source", "vxc-lint"},
                             {"message", message}});
  }
  return true;
}

// Chooses its proposals by the kind of file and by whether an "=" stands left of the cursor:
// before it keys are offered, after it values. Where nothing fits, the answer is an empty array,
// not null.
Json Server::completion(const std::string& path, int line, int character) {
  Json items = Json::array();
  const auto lines = split_lines(text_of(path));
  if (line < 0 || line >= static_cast<int>(lines.size())) return items;
  const std::string& l = lines[static_cast<std::size_t>(line)];
  // What stands right of the cursor is ignored, and a cursor past the end of the line counts as at
  // its end.
  const std::string cur = l.substr(0, std::min<std::size_t>(static_cast<std::size_t>(std::max(character, 0)), l.size()));
  const fs::path folder = fs::path(path).parent_path();
  const FileKind kind = kind_of(fs::path(path).filename().string());
  auto files = [&](const char* ext, int item_kind) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
      const std::string n = e.path().filename().string();
      // The project's own files are no list files, so they are left out of the .txt proposals.
      // Names go in without their extension, the form in which definition expects them; the set
      // sorts them and removes duplicates.
      if (e.path().extension() == ext && (std::string(ext) != ".txt" || kind_of(n) == FileKind::Other))
        names.insert(e.path().stem().string());
    }
    for (const std::string& n : names) items.push_back(item(n, item_kind));
  };
  auto words = [&](const OpcjaSlowo* w, int n) {
    for (int i = 0; i < n; ++i) items.push_back(item(w[i].word, 12));
  };
  auto registers = [&] {
    for (const std::string& r : split_lines(text_of((folder / REJESTRY_FILE).string()))) {
      const std::size_t semi = r.find(';');
      // A line "PUMP;120" of the register file gives the label "PUMP" with the detail "120"; lines
      // without a ";" or with nothing before it are passed over.
      if (semi != std::string::npos && semi > 0) items.push_back(item(r.substr(0, semi), 6, r.substr(semi + 1)));
    }
  };
  const std::size_t eq = cur.find('=');
  if (kind == FileKind::Projekt || kind == FileKind::Sterownik) {
    if (eq == std::string::npos) {
      const LiniaOpisu* rows = kind == FileKind::Projekt ? PROJEKT_OPIS : STER_OPIS;
      const int n = kind == FileKind::Projekt ? PROJEKT_LINIE : STER_LINIE;
      if (line < n) items.push_back(item(rows[line].klucz, 10, "line " + std::to_string(line + 1)));
    } else if (const LiniaOpisu* r = opis_row(kind, cur.substr(0, eq + 1)); r && r->regula == RegulaOpisu::Slowo) {
      words(r->slowa, r->liczba_slow);
    }
    return items;
  }
  if (kind != FileKind::Ekran) return items;
  const auto blocks = blocks_of(lines);
  const Block* b = block_at(blocks, line);
  if (eq == std::string::npos) {
    if (!b || starts(cur, "<") || line == b->header) {
      // A whole block of each type, its required lines as placeholders.
      for (const TypObiektu& t : TYPY_OBIEKTOW) {
        std::string snippet = "<${1:Name}>\nTYP=" + std::string(t.nazwa) + "\n";
        const int required = SCHEME_Wymagane(*t.def, t.kod);
        for (int i = 0; i < required && i < t.def->liczba; ++i) {
          // Placeholder 1 is the block's name, so the rows count from 2: required keys "X=" and
          // "Y=" give "X=${2}" and "Y=${3}". The format 2 set below makes the client expand them.
          const char* k = SCHEME_Klucz(*t.def, i, t.kod);
          snippet += std::string(k ? k : "") + "${" + std::to_string(i + 2) + "}\n";
        }
        snippet += "</>\n";
        Json it = item(t.nazwa, 15, "a block of type " + std::string(t.nazwa));
        it["insertText"] = snippet;
        it["insertTextFormat"] = 2;
        items.push_back(it);
      }
      return items;
    }
    if (b->typ < 0) {
      items.push_back(item("TYP=", 10, "the first line of a block"));
      return items;
    }
    const TypObiektu* t = OBIEKT_Typ(b->type.c_str());
    const int index = line - b->typ - 1;
    if (t && t->def && index >= 0 && index < t->def->liczba) {
      const char* k = SCHEME_Klucz(*t->def, index, t->kod);
      if (k) items.push_back(item(k, 10, describe(t->def->params[index].obsluga->regula)));
    }
    return items;
  }
  const std::string key = cur.substr(0, eq + 1);
  // Comes before the row lookup, because a type is still being chosen here and the block may have
  // no known one.
  if (key == "TYP=") {
    for (const TypObiektu& t : TYPY_OBIEKTOW) items.push_back(item(t.nazwa, 7));
    return items;
  }
  const Param* p = b ? row_of(OBIEKT_Typ(b->type.c_str()), key) : nullptr;
  if (!p) return items;
  switch (p->obsluga->regula) {
    case Regula::Wyrownanie: words(SLOWA_WYROWNANIE, 3); break;
    case Regula::Akcja: words(SLOWA_AKCJA, 3); break;
    // The same table as for Akcja, but one word fewer.
    case Regula::AkcjaEdycji: words(SLOWA_AKCJA, 2); break;
    case Regula::Format:
      for (const FormatVar16& f : FORMAT_VAR16_TAB) items.push_back(item(f.word, 12));
      break;
    case Regula::Adres:
    case Regula::Rejestr:
    case Regula::Cel:
    case Regula::Warunek:
      registers();
      break;
    case Regula::ObrazBMP:
    case Regula::ObrazICON:
      files(".bmp", 17);
      break;
    case Regula::ListaBMP:
    case Regula::ListaTXT:
    case Regula::ListaICON:
    case Regula::ListaALERT:
    case Regula::ListaDYN:
      files(".txt", 17);
      break;
    default:
      break;
  }
  return items;
}

Json Server::hover(const std::string& path, int line, int character) {
  const auto lines = split_lines(text_of(path));
  // Null tells the client to show nothing; it is also the answer for lines without "=" and for
  // keys the tables do not know.
  if (line < 0 || line >= static_cast<int>(lines.size())) return nullptr;
  const std::string& l = lines[static_cast<std::size_t>(line)];
  const std::size_t eq = l.find('=');
  if (eq == std::string::npos) return nullptr;
  const std::string key = l.substr(0, eq + 1), value = l.substr(eq + 1);
  const fs::path folder = fs::path(path).parent_path();
  const FileKind kind = kind_of(fs::path(path).filename().string());
  std::string text;
  if (kind == FileKind::Ekran) {
    const auto blocks = blocks_of(lines);
    const Block* b = block_at(blocks, line);
    const Param* p = b ? row_of(OBIEKT_Typ(b->type.c_str()), key) : nullptr;
    if (!p) return nullptr;
    const Obsluga& o = *p->obsluga;
    text = "**" + key + "** " + describe(o.regula);
    if (has_range(o.regula)) text += "; " + std::to_string(o.od) + ".." + std::to_string(o.do_);
    if (o.regula == Regula::Tekst) text += "; at most " + std::to_string(p->arg) + " characters";
    // The reading of the value is added when the cursor stands behind the "="; on the key, the
    // description alone is shown.
    if (static_cast<std::size_t>(character) > eq && !value.empty()) {
      // A register name: where rejestry.txt puts it, by the compiler's rule
      // (the first line that holds the name anywhere).
      const bool name = std::any_of(value.begin(), value.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
      const bool numeric = o.regula == Regula::X || o.regula == Regula::Y || o.regula == Regula::W ||
                           o.regula == Regula::H || o.regula == Regula::Liczba || o.regula == Regula::Minimum ||
                           o.regula == Regula::Maksimum;
      if (numeric) {
        text += "\n\nthe compiler reads " + std::to_string(PARAM_Atoi16(value.c_str()));
      } else if (name && (o.regula == Regula::Adres || o.regula == Regula::Rejestr || o.regula == Regula::Cel)) {
        const auto regs = split_lines(text_of((folder / REJESTRY_FILE).string()));
        for (std::size_t i = 0; i < regs.size(); ++i)
          if (regs[i].find(value) != std::string::npos) {
            // As the first line holding the name anywhere counts, "PUMP" finds "BIGPUMP;7" if that
            // stands above "PUMP;120", and the address shown is 7. A line without ";" shows "?".
            const std::size_t semi = regs[i].find(';');
            text += "\n\n" + value + ": address " +
                    (semi == std::string::npos ? std::string("?") : std::to_string(PARAM_Atoi16(regs[i].substr(semi + 1).c_str()))) +
                    ", " + REJESTRY_FILE + " line " + std::to_string(i + 1);
            break;
          }
      }
    }
  } else if (kind == FileKind::Projekt || kind == FileKind::Sterownik) {
    const LiniaOpisu* r = opis_row(kind, key);
    if (!r) return nullptr;
    text = "**" + key + "**";
    if (r->regula == RegulaOpisu::Slowo) {
      text += " one of:";
      for (int i = 0; i < r->liczba_slow; ++i) text += std::string(" ") + r->slowa[i].word;
    } else if (r->do_ > r->od) {
      text += " " + std::to_string(r->od) + ".." + std::to_string(r->do_);
    }
  } else {
    return nullptr;
  }
  return {{"contents", {{"kind", "markdown"}, {"value", text}}}};
}

// Works on the whole line, wherever the cursor is. Keys that name a file are tried first; whatever
// is left is looked up as a register name.
Json Server::definition(const std::string& path, int line, int character) {
  (void)character;
  const auto lines = split_lines(text_of(path));
  if (line < 0 || line >= static_cast<int>(lines.size())) return nullptr;
  const std::string& l = lines[static_cast<std::size_t>(line)];
  const std::size_t eq = l.find('=');
  if (eq == std::string::npos) return nullptr;
  const std::string key = l.substr(0, eq + 1);
  std::string value = value_after(l);
  const fs::path folder = fs::path(path).parent_path();
  auto at = [&](const fs::path& file, int to) -> Json {
    std::error_code ec;
    // A target that does not exist gives null, so the editor is not sent to a missing file.
    if (!fs::exists(file, ec)) return nullptr;
    return {{"uri", UriOfPath(file.string())},
            {"range", {{"start", {{"line", to}, {"character", 0}}}, {"end", {{"line", to}, {"character", 0}}}}}};
  };
  if (key == "EKRAN=") return at(folder / BLOK_PlikEkranu(PARAM_Atoi16(value.c_str())), 0);
  if (key == "STER=" && kind_of(fs::path(path).filename().string()) == FileKind::Ekran)
    return at(folder / BLOK_PlikSterownika(PARAM_Atoi16(value.c_str())), 0);
  if (starts(key, "LISTA")) return at(folder / (value + ".txt"), 0);
  if (key == "BMP=" || key == "IKONA=" || key == "IKONA_ON=" || key == "IKONA_OFF=") return at(folder / (value + ".bmp"), 0);
  // A register name, in a condition after the controller's comma too.
  if (key == "ENABLE=") {
    // From "1,PUMP=5" the comma leaves "PUMP=5" and the sign leaves "PUMP". Without a sign,
    // find_first_of gives npos and the rest is kept whole.
    const std::size_t comma = value.find(',');
    value = comma == std::string::npos ? value : value.substr(comma + 1);
    const std::size_t sign = value.find_first_of("=!<>;");
    value = value.substr(0, sign);
  }
  if (value.empty() || !std::any_of(value.begin(), value.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }))
    return nullptr;
  const auto regs = split_lines(text_of((folder / REJESTRY_FILE).string()));
  // The same first match as in hover, so the jump lands on the line that hover names.
  for (std::size_t i = 0; i < regs.size(); ++i)
    if (regs[i].find(value) != std::string::npos) return at(folder / REJESTRY_FILE, static_cast<int>(i));
  return nullptr;
}

Json Server::symbols(const std::string& path) {
  Json out = Json::array();
  if (kind_of(fs::path(path).filename().string()) != FileKind::Ekran) return out;
  const auto lines = split_lines(text_of(path));
  for (const Block& b : blocks_of(lines)) {
    // A block's end is an index into these same lines, so it needs no check here.
    const int end_char = static_cast<int>(lines[static_cast<std::size_t>(b.end)].size());
    const Json range = {{"start", {{"line", b.header}, {"character", 0}}}, {"end", {{"line", b.end}, {"character", end_char}}}};
    const Json head = {{"start", {{"line", b.header}, {"character", 0}}},
                       {"end", {{"line", b.header}, {"character", static_cast<int>(lines[static_cast<std::size_t>(b.header)].size())}}}};
    // The protocol wants a name that is not empty, and a selection range inside the full one; the
    // header line, where each block begins, meets that.
    out.push_back({{"name", b.name.empty() ? std::string("(no name)") : b.name},
                   {"detail", b.type},
                   {"kind", 23},
                   {"range", range},
                   {"selectionRange", head}});
  }
  return out;
}

}  // namespace lsp
