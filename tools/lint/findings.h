// What the checker found: one finding per problem, at a file and line, with
// optional notes, printed the way compilers print (file:line: error: text)
// or as one JSON document.
#pragma once

#include <cstdio>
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

class Findings {
 public:
  Finding& error(const std::string& file, int line, const std::string& check, const std::string& message);
  Finding& warning(const std::string& file, int line, const std::string& check, const std::string& message);
  Finding& add(Finding f);

  const std::vector<Finding>& all() const { return list_; }
  // The finding added last, for a note that only its caller can give.
  Finding& last() { return list_.back(); }
  int errors() const;
  int warnings() const;
  // Orders the findings by file (in the order files were first named) and
  // line; findings of one line keep the order in which they were found.
  void sort();

 private:
  std::vector<Finding> list_;
};

// "file:line: error: message" and "file:line: note: ..." lines; `prefix` goes
// before every file name (the project folder as given on the command line).
void LINT_PrintText(std::FILE* out, const Findings& f, const std::string& prefix);
// One JSON document with every finding and the counts.
void LINT_PrintJson(std::FILE* out, const Findings& f, const std::string& prefix, const std::string& folder);
