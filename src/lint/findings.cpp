/*
 * Collects the checker's findings, limits how many are stored while counting the rest, and prints
 * them as text. error() and warning() go through add(), which either stores a finding in list_ or
 * parks it in spare_ and counts it in dropped_ by file, check and severity. The two dropped totals
 * match the sums of dropped_ until sort() turns those counts into summary findings and clears
 * them. Hence the order is add, disable(), sort(), print: disable() needs the counts per check
 * that sort() clears.
 */
#include "lint/findings.h"

#include <algorithm>
#include <map>

#include "driver/driver.h"

// The IDs must match, letter for letter, the check strings passed to error() and warning(). add()
// does not look them up here, so a finding with an ID absent from this table is still kept and
// printed.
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
    {"text-overflow", "a text that runs past the screen's edge or its object's box at its font size"},
    {"overlap", "two objects of a screen that take touches in one place"},
    {"title-bar", "an object under the title bar's band or icons"},
    {"status", "the communication status indicator drawn in one place with another object"},
    {"alert-box", "an object that takes touches inside the alert box's area"},
    {"text-overlap", "two texts or numbers drawn over each other"},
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
    {"name", "an object name, or a picture's block name, longer than 31 characters"},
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

// Compares the whole ID, case included. The pointer leads into the static table, so it stays valid
// and the caller does not free it.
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

// The reference returned is for immediate use: the next add may reallocate list_ or overwrite
// spare_. The key copies the strings of f, so f can be moved afterwards.
Finding& Findings::add(Finding f) {
  const Key key{f.file, f.check, f.severity};
  int& kept = kept_[key];
  if (kept >= LINT_MAX_KEPT) {
    ++dropped_[key];
    // Counted by severity here, before the move below empties f.
    ++(f.severity == Severity::Error ? dropped_errors_ : dropped_warnings_);
    spare_ = std::move(f);
    dropped_last_ = true;
    return spare_;
  }
  ++kept;
  dropped_last_ = false;
  list_.push_back(std::move(f));
  return list_.back();
}

// Takes only the counts; the kept findings of `other` must go through add(), which applies the
// limit again in this object. Call it before other.sort(), since that clears the map read here but
// leaves the totals.
void Findings::count_dropped(const Findings& other) {
  for (const auto& [key, n] : other.dropped_) dropped_[key] += n;
  dropped_errors_ += other.dropped_errors_;
  dropped_warnings_ += other.dropped_warnings_;
}

// After sort() the list also holds summary findings, which are no problems of their own and are
// subtracted. With 1003 errors of one check in one file, the list has 1000 plus 1 summary: 1001 -
// 1 + 3 = 1003. Before sort() it is 1000 - 0 + 3, the same.
int Findings::errors() const {
  return static_cast<int>(std::count_if(list_.begin(), list_.end(),
                                         [](const Finding& f) { return f.severity == Severity::Error; })) -
         summary_errors_ + dropped_errors_;
}

// There are two severities, so what is not an error is a warning; summaries and dropped ones are
// treated as in errors().
int Findings::warnings() const {
  return static_cast<int>(list_.size()) -
         static_cast<int>(std::count_if(list_.begin(), list_.end(),
                                        [](const Finding& f) { return f.severity == Severity::Error; })) -
         summary_warnings_ + dropped_warnings_;
}

void Findings::disable(const std::set<std::string>& checks) {
  if (checks.empty()) return;
  std::erase_if(list_, [&](const Finding& f) { return checks.count(f.check) > 0; });
  // The totals shrink along with the map entries, so that errors() and warnings() forget the
  // dropped findings too. erase() returns the next entry, so the iterator advances by itself only
  // when nothing is removed.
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
  std::size_t i = 0, j = 0;
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  while (i < a.size() && j < b.size()) {
    if (digit(a[i]) && digit(b[j])) {
      std::size_t ei = i, ej = j;
      while (ei < a.size() && digit(a[ei])) ++ei;
      while (ej < b.size() && digit(b[ej])) ++ej;
      // Skips leading zeros but leaves at least one digit, so "000" becomes "0".
      std::size_t si = i, sj = j;
      while (si + 1 < ei && a[si] == '0') ++si;
      while (sj + 1 < ej && b[sj] == '0') ++sj;
      // Without leading zeros the longer run is the larger number: "2" against "10" is length 1
      // against 2. Nothing is converted to an integer, so a run of any length cannot overflow.
      if (ei - si != ej - sj) return ei - si < ej - sj;
      const int c = a.compare(si, ei - si, b, sj, ej - sj);
      if (c != 0) return c < 0;
      // Equal values still need an order: "7" comes before "07", run length 1 against 2.
      if (ei - i != ej - j) return ei - i < ej - j;  // fewer leading zeros first
      i = ei;
      j = ej;
    } else {
      // Compared as unsigned, since plain char may be signed and would put bytes above 127 before
      // ASCII.
      if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
      ++i;
      ++j;
    }
  }
  // At least one name is used up here, so a name that begins the other comes first; identical
  // names give false, as a sort comparison must.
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
    ++(key.severity == Severity::Error ? summary_errors_ : summary_warnings_);
  }
  // A second sort() thus adds no second summary, while the dropped totals stay for errors() and
  // warnings().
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

const char* name(Severity s) { return s == Severity::Error ? "error" : "warning"; }

}  // namespace

// Prints in the order of the list, so sort() must have run for sorted output and the summaries.
// Each note repeats the position of its finding.
void LINT_PrintText(std::FILE* out, const Findings& all, const std::string& prefix) {
  for (const Finding& f : all.all()) {
    const std::string at = where(f, prefix);
    std::fprintf(out, "%s%s: %s [%s]\n", at.c_str(), name(f.severity), f.message.c_str(), f.check.c_str());
    for (const std::string& n : f.notes) std::fprintf(out, "%snote: %s\n", at.c_str(), n.c_str());
  }
}


