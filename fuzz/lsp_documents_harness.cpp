// vxc-lsp's handling of documents: the input is a list of an editor's
// actions on the documents of a small fixed project, which the harness
// copies once into a private folder (fixed_project.h). Every document is a
// file: URI into that copy, so the server reads and checks nothing else,
// and it writes no file: the copy stays as it was for every input.
//
// The actions are cut at lines "%%"; each starts with a line
//   open NAME | change NAME | save NAME | close NAME | symbols NAME
//   hover NAME LINE CHARACTER | completion NAME ... | definition NAME ...
// and for open and change the rest of the part is the document's text.
// NAME keeps its letters, digits and ".-_" ("." and ".." become "x");
// LINE and CHARACTER are taken as the JSON they spell (1e20, -1, "a",
// null), a word that is no JSON as a string, a missing one left out.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "fixed_project.h"
#include "server.h"

namespace {

using lsp::Json;

// Each action that changes a document checks the whole project: a bound on
// them keeps every input well under the fuzzer's time limit.
constexpr int kMaxActions = 12;

std::string name_of(std::string_view word) {
  std::string name;
  for (char c : word)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_')
      name += c;
  if (name.empty() || name == "." || name == "..") name = "x";
  return name;
}

Json number_of(std::istringstream& words, bool& given) {
  std::string w;
  given = static_cast<bool>(words >> w);
  if (!given) return nullptr;
  Json j = Json::parse(w, nullptr, false);
  return j.is_discarded() ? Json(w) : j;
}

Json message(int& id, const std::string& method, Json params, bool request) {
  Json m = {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
  if (request) m["id"] = id++;
  return m;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fixed_project::Przygotuj("lsp");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::FILE* sink = std::fopen("/dev/null", "w");
  if (!sink) std::abort();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  lsp::Server server(sink);
  int id = 1;
  server.Handle(message(id, "initialize", {{"capabilities", Json::object()}}, true));
  server.Handle(message(id, "initialized", Json::object(), false));
  int actions = 0;
  for (std::size_t start = 0; start <= input.size() && actions < kMaxActions; ++actions) {
    std::size_t end = input.find(fixed_project::kSeparator, start);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view part = input.substr(start, end - start);
    start = end + fixed_project::kSeparator.size();

    const std::size_t lf = part.find('\n');
    std::istringstream words{std::string(part.substr(0, lf))};
    const std::string_view text = lf == std::string_view::npos ? std::string_view() : part.substr(lf + 1);
    std::string verb, word;
    words >> verb >> word;
    const std::string uri = lsp::UriOfPath((fixed_project::folder / name_of(word)).string());
    Json doc = {{"uri", uri}};
    if (verb == "open") {
      doc["languageId"] = "vxc";
      doc["version"] = 1;
      doc["text"] = std::string(text);
      server.Handle(message(id, "textDocument/didOpen", {{"textDocument", doc}}, false));
    } else if (verb == "change") {
      server.Handle(message(id, "textDocument/didChange",
                            {{"textDocument", doc}, {"contentChanges", {{{"text", std::string(text)}}}}}, false));
    } else if (verb == "save" || verb == "close") {
      server.Handle(message(id, verb == "save" ? "textDocument/didSave" : "textDocument/didClose", {{"textDocument", doc}}, false));
    } else if (verb == "symbols") {
      server.Handle(message(id, "textDocument/documentSymbol", {{"textDocument", doc}}, true));
    } else if (verb == "hover" || verb == "completion" || verb == "definition") {
      Json position = Json::object();
      bool given = false;
      Json line = number_of(words, given);
      if (given) position["line"] = std::move(line);
      Json character = number_of(words, given);
      if (given) position["character"] = std::move(character);
      server.Handle(message(id, "textDocument/" + verb, {{"textDocument", doc}, {"position", position}}, true));
    }
  }
  server.Handle(message(id, "shutdown", nullptr, true));
  server.Handle(message(id, "exit", nullptr, false));
  return 0;
}
