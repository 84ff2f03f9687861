// What the checker found: one finding per problem, at a file and line, with
// optional notes, printed the way compilers print (file:line: error: text)
// or as one JSON document.
#pragma once

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

enum class Severity { Warning, Error };

struct Finding {
  std::string file;   // relative to the project folder
  int line = 0;       // counted from 1; 0 for the file as a whole
  Severity severity = Severity::Error;
  std::string check;  // short name of the check, for JSON and the docs
  std::string message;
  std::vector<std::string> notes;
};

// Of one check in one file at most this many findings of each severity are
// kept; the rest are counted, and one finding at the file says how many
// there were. A file of millions of faulty lines costs bounded memory and
// output, and the counts and exit status stay those of every finding.
inline constexpr int LINT_MAX_KEPT = 1000;

// Every check the checker makes, by the ID its findings carry (the word in
// brackets after a text finding, "check" in JSON, the rule in SARIF), with
// the one line that describes it.
struct LintCheck {
  const char* id;
  const char* summary;
};
extern const LintCheck LINT_CHECKS[];
extern const int LINT_CHECK_COUNT;
// The check of that ID; nullptr when there is none.
const LintCheck* LINT_FindCheck(const std::string& id);

class Findings {
 public:
  Finding& error(const std::string& file, int line, const std::string& check, const std::string& message);
  Finding& warning(const std::string& file, int line, const std::string& check, const std::string& message);
  // The finding as kept (or, past LINT_MAX_KEPT, a spare that is dropped
  // with the next add), for notes its caller adds.
  Finding& add(Finding f);

  // Counts here the findings `other` did not keep, when its kept ones are
  // added here one by one.
  void count_dropped(const Findings& other);

  const std::vector<Finding>& all() const { return list_; }
  // The finding added last, for a note that only its caller can give.
  Finding& last() { return dropped_last_ ? spare_ : list_.back(); }
  int errors() const;
  int warnings() const;
  // Drops every finding of the checks named, kept or counted: they count
  // neither for the exit status nor in the counts.
  void disable(const std::set<std::string>& checks);
  // Orders the findings by file name (a number in a name by its value, so
  // ekran2.txt comes before ekran10.txt) and line; findings of one line keep
  // the order in which they were found. Adds first the finding that counts
  // those not kept.
  void sort();

 private:
  struct Key {
    std::string file, check;
    Severity severity;
    bool operator<(const Key& o) const {
      return file != o.file ? file < o.file : check != o.check ? check < o.check : severity < o.severity;
    }
  };
  std::vector<Finding> list_;
  std::map<Key, int> kept_, dropped_;
  int dropped_errors_ = 0, dropped_warnings_ = 0;
  int summary_errors_ = 0, summary_warnings_ = 0;  // findings that count the dropped ones
  Finding spare_;
  bool dropped_last_ = false;
};

// "file:line: error: message [check]" and "file:line: note: ..." lines; `prefix` goes
// before every file name (the project folder as given on the command line).
void LINT_PrintText(std::FILE* out, const Findings& f, const std::string& prefix);
