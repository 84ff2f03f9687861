// vxc-lsp: a language server for panel projects over the checker's engine.
// One Server answers the messages of one editor session: it keeps the open
// documents (their unsaved text stands for the files when the project is
// checked), publishes the findings of the project of a document whenever it
// is opened or changed, and answers completion, hover, definition and
// document symbol requests from the compiler's own tables.
#pragma once

#include <cstdio>
#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

namespace lsp {

using Json = nlohmann::json;

// An open document holds at most kMaxDocument bytes, and the open documents
// together at most kMaxOpen: a longer text is refused with a diagnostic that
// names the limit, and its project is not checked until the text is back
// within bounds. A check costs time and memory in proportion to the texts.
inline constexpr std::size_t kMaxDocument = std::size_t{4} << 20;
inline constexpr std::size_t kMaxOpen = std::size_t{16} << 20;

class Gate;

// Whether `msg` asks the server to end (the exit notification).
bool IsExit(const Json& msg);

class Server {
 public:
  explicit Server(std::FILE* out) : out_(out) {}

  // Handles the body of one message; false once the session has ended
  // (the exit notification).
  bool Handle(const std::string& body);
  // The same for a body already parsed.
  bool Handle(const Json& msg);
  // From now on every check of a project passes `gate` (which outlives the
  // server): none starts once the gate is shut.
  void SetGate(Gate* gate) { gate_ = gate; }
  // Answers a frame that could not be read (a parse error, id null).
  void Malformed(const std::string& why);
  // The exit status: 0 when shutdown came before exit, else 1.
  int ExitCode() const { return shutdown_ ? 0 : 1; }
  // False once a write to the editor failed.
  bool Writing() const { return writing_; }

 private:
  void send(const Json& message);
  void reply(const Json& id, Json result);
  void fail(const Json& id, int code, const std::string& message);
  Json dispatch(const std::string& method, const Json& params, bool& answered);

  // The project folder of a document, and its file name there.
  void check(const std::string& folder);
  // The findings of the project in `folder`, by file; false when it could
  // not be checked.
  bool findings(const std::string& folder, std::map<std::string, Json>& by_file);
  std::string text_of(const std::string& path) const;
  // Takes `text` as the document `path`, or refuses it when it is too long.
  void take(const std::string& path, std::string text);
  void drop(const std::string& path);

  Json completion(const std::string& path, int line, int character);
  Json hover(const std::string& path, int line, int character);
  Json definition(const std::string& path, int line, int character);
  Json symbols(const std::string& path);

  std::FILE* out_;
  std::map<std::string, std::string> docs_;                   // open documents, by absolute path
  std::size_t open_bytes_ = 0;                                 // their texts together
  std::map<std::string, std::string> refused_;                // documents too long, with the reason
  Gate* gate_ = nullptr;
  std::map<std::string, std::set<std::string>> published_;    // folder -> files given findings
  bool initialized_ = false;
  bool shutdown_ = false;
  bool writing_ = true;
};

// "file:///a/b%20c.txt" -> "/a/b c.txt"; empty when the URI is no file URI.
std::string PathOfUri(const std::string& uri);
std::string UriOfPath(const std::string& path);

}  // namespace lsp
