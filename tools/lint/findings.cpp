/*
 * Collects the findings of a check run, limits how many are kept and prints them as text, JSON or
 * SARIF. add() keeps the first ones of each file, check and severity and counts the rest; sort()
 * turns those counts into summary findings and orders the list. Findings are added, merged and
 * disabled first, then sorted, then printed. errors() and warnings() include what was dropped and
 * leave the summaries out, so they give the same totals before and after sort().
 */
#include "findings.h"

#include <algorithm>
#include <map>

#include <nlohmann/json.hpp>

#include "driver/driver.h"

// LINT_PrintSarif writes this table out as its rules, and an entry's position is the ruleIndex of
// its findings. The ids are matched exactly, and the first match wins, so each must be unique.
const LintCheck LINT_CHECKS[] = {
    {"file", "a project, controller or screen file is missing or cannot be opened"},
    {"key", "a line whose key is not the key of its position"},
    {"number", "text the compiler does not read as the integer written"},
    {"range", "a number outside the range of its line"},
    {"colour", "a colour that is not three numbers red,green,blue 0..255"},
    {"word", "a value that is not exactly one of the words of its line"},
    {"condition", "an ENABLE= condition that does not parse as written"},
    {"controller", "a controller number the project does not have"},
    {"address", "a register or flag address outside the controller's areas"},
    {"register", "a register name not in rejestry.txt, or found inside another line"},
    {"register-list", "a line of rejestry.txt that is malformed, repeated or unreachable"},
    {"edge", "an object that runs past the edge of the 480 x 320 screen"},
    {"picture", "a picture that is missing or not a 24-bit BMP file the converter reads"},
    {"picture-size", "a picture whose size differs from its object's"},
    {"font", "a FONT= size the compiler rounds down"},
    {"length", "a text longer than its field, which the compiler cuts"},
    {"screen", "a screen number the project does not have"},
    {"target", "a condition on the target line of a mode that needs a target address"},
    {"list", "a list file that is missing or holds an entry the reader stops at"},
    {"list-size", "a list file with more entries than its reader takes"},
    {"type", "an unknown TYP="},
    {"block-start", "a block whose first line is not TYP="},
    {"blank-line", "a blank or comment line inside a block"},
    {"missing-line", "a block or file that ends before its last required line"},
    {"extra-line", "lines after the last parameter, which the compiler ignores"},
    {"syntax", "a syntax error of the screen reader"},
    {"outside", "text outside any block"},
    {"name", "an object name longer than 31 characters"},
    {"too-many", "blocks past the 48th of a screen, which the compiler skips"},
    {"no-blocks", "a screen file without any block"},
    {"areas", "controller register and flag areas that overlap or touch"},
    {"ip", "an IP= that is not four numbers 0..255"},
    {"bom", "a UTF-8 byte-order mark, read as part of line 1"},
    {"long-line", "a line over 1023 characters, where the compiler stops reading"},
    {"long-file", "a text file longer than the checker reads"},
    {"charset", "bytes outside printable ASCII, which the panel cannot draw"},
    {"unused", "a file of the project folder that no object uses"},
    {"memory", "an image larger than the panel's flash"},
    {"compiler", "a message of the compiler that no other finding explains"},
};
const int LINT_CHECK_COUNT = static_cast<int>(sizeof LINT_CHECKS / sizeof LINT_CHECKS[0]);

// Returns a pointer into LINT_CHECKS, from which the position can be computed, or nullptr for an
// unknown id.
const LintCheck* LINT_FindCheck(const std::string& id) {
  for (const LintCheck& c : LINT_CHECKS)
    if (id == c.id) return &c;
  return nullptr;
}

Finding& Findings::error(const std::string& file, int line, const std::string& check, const std::string& message) {
  return add({file, line, Severity::Error, check, message, {}});
}

Finding& Findings::warning(const std::string& file, int line, const std::string& check, const std::string& message) {
  return add({file, line, Severity::Warning, check, message, {}});
}

// The limit applies to each file, check and severity by itself, so a flood of one kind does not
// hide the others.
Finding& Findings::add(Finding f) {
  // Copies the fields, because f is moved from further down.
  const Key key{f.file, f.check, f.severity};
  int& kept = kept_[key];
  if (kept >= LINT_MAX_KEPT) {
    ++dropped_[key];
    ++(f.severity == Severity::Error ? dropped_errors_ : dropped_warnings_);
    // A dropped finding still needs a place the returned reference can point to; the next dropped
    // one overwrites it.
    spare_ = std::move(f);
    dropped_last_ = true;
    return spare_;
  }
  ++kept;
  dropped_last_ = false;
  list_.push_back(std::move(f));
  return list_.back();
}

// Takes over the counts and not the kept findings of the other collection. Map and totals have to
// grow together, since disable() subtracts the one from the other.
void Findings::count_dropped(const Findings& other) {
  for (const auto& [key, n] : other.dropped_) dropped_[key] += n;
  dropped_errors_ += other.dropped_errors_;
  dropped_warnings_ += other.dropped_warnings_;
}

// If 50 of 60 errors were kept, this is 50 + 10 before sort() and 51 - 1 + 10 after it, when the
// summary is in the list too.
int Findings::errors() const {
  return static_cast<int>(std::count_if(list_.begin(), list_.end(),
                                         [](const Finding& f) { return f.severity == Severity::Error; })) -
         summary_errors_ + dropped_errors_;
}

int Findings::warnings() const {
  return static_cast<int>(list_.size()) -
         static_cast<int>(std::count_if(list_.begin(), list_.end(),
                                        [](const Finding& f) { return f.severity == Severity::Error; })) -
         summary_warnings_ + dropped_warnings_;
}

// Belongs before sort(): afterwards dropped_ is empty, and the totals could no longer be reduced
// by the dropped findings of a check.
void Findings::disable(const std::set<std::string>& checks) {
  if (checks.empty()) return;
  std::erase_if(list_, [&](const Finding& f) { return checks.count(f.check) > 0; });
  // erase() returns the next element, so the iterator is advanced by hand in the other branch
  // alone. The count is subtracted first, while the element still exists.
  for (auto it = dropped_.begin(); it != dropped_.end();)
    if (checks.count(it->first.check)) {
      (it->first.severity == Severity::Error ? dropped_errors_ : dropped_warnings_) -= it->second;
      it = dropped_.erase(it);
    } else {
      ++it;
    }
}

namespace {

// File names in the order a reader looks for them: runs of digits compare
// by their value, the rest byte by byte.
bool NaturalLess(const std::string& a, const std::string& b) {
  // Puts "ekran2.txt" before "ekran10.txt", which a plain comparison would turn round.
  std::size_t i = 0, j = 0;
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  while (i < a.size() && j < b.size()) {
    if (digit(a[i]) && digit(b[j])) {
      std::size_t ei = i, ej = j;
      while (ei < a.size() && digit(a[ei])) ++ei;
      while (ej < b.size() && digit(b[ej])) ++ej;
      // Skips leading zeros but leaves the last digit, so "000" counts as "0".
      std::size_t si = i, sj = j;
      while (si + 1 < ei && a[si] == '0') ++si;
      while (sj + 1 < ej && b[sj] == '0') ++sj;
      // Without leading zeros the longer run is the larger number, and runs of equal length
      // compare as text. Nothing is converted to an integer, so a run of any length works.
      if (ei - si != ej - sj) return ei - si < ej - sj;
      const int c = a.compare(si, ei - si, b, sj, ej - sj);
      if (c != 0) return c < 0;
      if (ei - i != ej - j) return ei - i < ej - j;  // fewer leading zeros first
      i = ei;
      j = ej;
    } else {
      // Compared as unsigned, so bytes above 127 come after ASCII also where char is signed.
      if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
      ++i;
      ++j;
    }
  }
  // One name is used up here: the one with less left comes first. Equal names give false, as the
  // sort requires of its comparison.
  return a.size() - i < b.size() - j;
}

}  // namespace

void Findings::sort() {
  for (const auto& [key, n] : dropped_) {
    const std::string what = key.severity == Severity::Error ? "error" : "warning";
    list_.push_back({key.file, 0, key.severity, key.check,
                     std::to_string(n) + " more " + what + (n == 1 ? "" : "s") + " of the check '" + key.check +
                         "' in " + key.file + (n == 1 ? " is" : " are") + " not shown",
                     {"the first " + std::to_string(LINT_MAX_KEPT) + " are"}});
    // Counted so that errors() and warnings() can take the summaries out again.
    ++(key.severity == Severity::Error ? summary_errors_ : summary_warnings_);
  }
  // Keeps a second sort() from adding the summaries again; the dropped totals stay, as errors()
  // and warnings() need them.
  dropped_.clear();
  std::stable_sort(list_.begin(), list_.end(), [](const Finding& a, const Finding& b) {
    if (a.file != b.file) return NaturalLess(a.file, b.file);
    return a.line < b.line;
  });
}

namespace {

std::string where(const Finding& f, const std::string& prefix) {
  std::string at = prefix;
  at += f.file;
  if (f.line > 0) {
    at += ':';
    at += std::to_string(f.line);
  }
  at += ": ";
  return at;
}

// These words also serve as the severity in the JSON and the level in the SARIF output, where both
// are valid values.
const char* name(Severity s) { return s == Severity::Error ? "error" : "warning"; }

}  // namespace

void LINT_PrintText(std::FILE* out, const Findings& all, const std::string& prefix) {
  for (const Finding& f : all.all()) {
    const std::string at = where(f, prefix);
    std::fprintf(out, "%s%s: %s [%s]\n", at.c_str(), name(f.severity), f.message.c_str(), f.check.c_str());
    // A note repeats the position, so the line makes sense by itself.
    for (const std::string& n : f.notes) std::fprintf(out, "%snote: %s\n", at.c_str(), n.c_str());
  }
}

void LINT_PrintJson(std::FILE* out, const Findings& all, const std::string& prefix, const std::string& folder) {
  // The ordered type writes the keys in the order they are set here.
  nlohmann::ordered_json doc;
  doc["tool"] = "vxc-lint";
  doc["version"] = KOMPIL_WERSJA;
  doc["folder"] = folder;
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
  // Includes dropped findings, so the two totals can exceed the length of the list.
  doc["errors"] = all.errors();
  doc["warnings"] = all.warnings();
  // Texts from project files need not be UTF-8: bytes that are not are shown
  // as U+FFFD rather than making the document fail.
  const std::string text = doc.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  std::fprintf(out, "%s\n", text.c_str());
}

namespace {

// A file name as a relative URI reference: every byte outside the
// unreserved characters and "/" percent-encoded.
std::string UriOf(const std::string& path) {
  // "ekran 1.txt" becomes "ekran%201.txt": the space is 0x20, whose halves 2 and 0 pick the
  // digits.
  static const char* const hex = "0123456789ABCDEF";
  std::string uri;
  for (const char ch : path) {
    // A negative char would give a negative index into hex.
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~' || c == '/') {
      uri += ch;
    } else {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
  }
  return uri;
}

}  // namespace

void LINT_PrintSarif(std::FILE* out, const Findings& all, const std::string& prefix) {
  using Json = nlohmann::ordered_json;
  // All checks are listed, found or not, in table order, which ruleIndex relies on.
  Json rules = Json::array();
  for (const LintCheck& c : LINT_CHECKS)
    rules.push_back({{"id", c.id}, {"shortDescription", {{"text", c.summary}}}});
  Json results = Json::array();
  for (const Finding& f : all.all()) {
    std::string text = f.message;
    // The notes are folded into the message, one per line.
    for (const std::string& n : f.notes) text += "\nnote: " + n;
    Json location;
    location["physicalLocation"]["artifactLocation"]["uri"] = UriOf(prefix + f.file);
    // SARIF lines start at 1, so a finding on the whole file gets no region.
    if (f.line > 0) location["physicalLocation"]["region"]["startLine"] = f.line;
    Json r;
    r["ruleId"] = f.check;
    const LintCheck* c = LINT_FindCheck(f.check);
    // The distance from the table's start is the index; -1 is SARIF's value for no rule.
    r["ruleIndex"] = c ? static_cast<int>(c - LINT_CHECKS) : -1;
    r["level"] = name(f.severity);
    r["message"]["text"] = text;
    // Spelled out as an array because SARIF expects a list even for one location.
    r["locations"] = Json::array({location});
    results.push_back(std::move(r));
  }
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
  // Replaces bytes that are not UTF-8, as in the JSON output, where dump() would otherwise throw.
  const std::string doc = log.dump(2, ' ', false, Json::error_handler_t::replace);
  std::fprintf(out, "%s\n", doc.c_str());
}
