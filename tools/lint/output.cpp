/*
 * Turns a finished list of findings into a JSON document or a SARIF log. Each printer builds its
 * document whole in memory and writes it with one fprintf, without looking at the result; main
 * flushes and tests the stream afterwards. Findings keep the order of the list, and ordered_json
 * keeps keys in the order they are assigned, so moving a statement changes the output.
 */
#include "output.h"

#include <nlohmann/json.hpp>

#include "base/uri.h"
#include "driver/driver.h"

namespace {

// Both formats use these words; SARIF accepts them as values of "level".
const char* name(Severity s) { return s == Severity::Error ? "error" : "warning"; }

}  // namespace

void LINT_PrintJson(std::FILE* out, const Findings& all, const std::string& prefix, const std::string& folder) {
  nlohmann::ordered_json doc;
  doc["tool"] = "vxc-lint";
  doc["version"] = KOMPIL_WERSJA;
  doc["folder"] = folder;
  // Made an array from the start, because a default-built value is null and a project without
  // findings would print null instead of [].
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const Finding& f : all.all()) {
    nlohmann::ordered_json j;
    j["file"] = prefix + f.file;
    j["line"] = f.line;
    j["severity"] = name(f.severity);
    j["check"] = f.check;
    j["message"] = f.message;
    j["notes"] = f.notes;
    list.push_back(std::move(j));
  }
  doc["findings"] = std::move(list);
  doc["errors"] = all.errors();
  doc["warnings"] = all.warnings();
  // Texts from project files need not be UTF-8: bytes that are not are shown
  // as U+FFFD rather than making the document fail.
  const std::string text = doc.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  std::fprintf(out, "%s\n", text.c_str());
}

void LINT_PrintSarif(std::FILE* out, const Findings& all, const std::string& prefix) {
  using Json = nlohmann::ordered_json;
  // Filled in the order of LINT_CHECKS, since ruleIndex below is a position in that table and has
  // to match the position in this array.
  Json rules = Json::array();
  for (int i = 0; i < LINT_CHECK_COUNT; ++i)
    rules.push_back({{"id", LINT_CHECKS[i].id}, {"shortDescription", {{"text", LINT_CHECKS[i].summary}}}});
  Json results = Json::array();
  for (const Finding& f : all.all()) {
    std::string text = f.message;
    // A result has one message text here, so the notes are appended to it, each on its own line.
    for (const std::string& n : f.notes) text += "\nnote: " + n;
    Json location;
    std::string path = prefix + f.file;
#ifdef _WIN32
    // A URI parts its names by "/", whatever the system's separator.
    for (char& c : path)
      if (c == '\\') c = '/';
#endif
    location["physicalLocation"]["artifactLocation"]["uri"] = URI_Koduj(path);
    if (f.line > 0) location["physicalLocation"]["region"]["startLine"] = f.line;
    Json r;
    r["ruleId"] = f.check;
    const LintCheck* c = LINT_FindCheck(f.check);
    // The subtraction gives an index only if LINT_FindCheck returns a pointer into LINT_CHECKS. -1
    // is SARIF's value for a rule without an index.
    r["ruleIndex"] = c ? static_cast<int>(c - LINT_CHECKS) : -1;
    r["level"] = name(f.severity);
    r["message"]["text"] = text;
    r["locations"] = Json::array({location});
    results.push_back(std::move(r));
  }
  // The log is put together from the inside out: each part is moved into the next and must not be
  // used after that.
  Json driver;
  driver["name"] = "vxc-lint";
  driver["version"] = KOMPIL_WERSJA;
  driver["rules"] = std::move(rules);
  Json run;
  run["tool"]["driver"] = std::move(driver);
  run["results"] = std::move(results);
  Json log;
  log["$schema"] = "https://json.schemastore.org/sarif-2.1.0.json";
  log["version"] = "2.1.0";
  log["runs"] = Json::array({std::move(run)});
  const std::string doc = log.dump(2, ' ', false, Json::error_handler_t::replace);
  std::fprintf(out, "%s\n", doc.c_str());
}
