// Strict reading of values: what the user most likely meant, set against
// what the compiler's lenient parsers store, so that every difference can be
// named.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lint/findings.h"
#include "source/options.h"

class LintRun;  // lint/project.h

// Where a finding goes and how its key is named in messages ("KOLOR").
struct Place {
  LintRun& out;
  std::string file;
  int line;
  std::string key;  // the key without its "="
  std::string part = "";  // the part of the value ("green"), if any

  // "KOLOR:" or "KOLOR: green", how messages begin.
  std::string label() const { return part.empty() ? key + ":" : key + ": " + part; }
};

// An integer value line. `lo`..`hi` is the range the line accepts; a value
// outside it gets `range` (an error where the compiler rejects or silently
// changes it, a warning where it clamps it with a warning of its own). Any
// value the compiler would store other than as written is an error. Gives
// the value as the user wrote it, or nothing when there is no usable number.
// `stored`, when given, receives what the compiler's number variable holds
// after the line (left as it was when the compiler rejects the text).
std::optional<long long> LINT_Int(const Place& at, const std::string& value, long long lo, long long hi,
                                  Severity range = Severity::Error, const std::string& range_note = "",
                                  std::int16_t* stored = nullptr);

// Three components red,green,blue, each 0..255.
bool LINT_Colour(const Place& at, const std::string& value);

// The most letters a "did you mean" name may differ by.
inline constexpr int LINT_FAR = 3;

// One word of a fixed set, exactly. Gives the index of the word matched or
// -1; a near miss (case, blanks) gets "did you mean".
int LINT_Word(const Place& at, const std::string& value, const std::vector<std::string>& words,
              Severity severity = Severity::Error, const std::string& words_text = "");

// Levenshtein distance of the two in lower case, for "did you mean"; once
// it exceeds `cap` the count stops and gives cap + 1.
int LINT_Distance(std::string_view a, std::string_view b, int cap = 1 << 20);
// How far a name may be from a word to be offered for it: at most a third of
// the longer of the two, at least one letter and never more than LINT_FAR.
int LINT_NearLimit(std::size_t word, std::size_t name);
// The candidate nearest to `word` (case-insensitive), if near enough to be a
// plausible typing mistake; empty otherwise.
std::string LINT_Nearest(const std::string& word, const std::vector<std::string>& candidates);
// True when the two differ only in letter case and blanks.
bool LINT_SameLoosely(const std::string& a, const std::string& b);
// Adds the note "did you mean '<name>'?" to a finding about `word`, which is
// none of `names`: the first name that differs from it only in letter case
// or blanks (with `why` after the question), or else the nearest name; no
// note when no name is near.
void LINT_DidYouMean(Finding& f, const std::string& word, const std::vector<std::string>& names,
                     const std::string& why = "");

// The words of a word table, in its order.
std::vector<std::string> LINT_Words(const OpcjaSlowo* words, int n);
// A key without its "=" ("KOLOR" of "KOLOR="), as messages name it.
std::string LINT_KeyName(const std::string& key);

// The key a line starts with ("POSX=" of "POSX=240"), or empty.
std::string LINT_LeadingKey(const std::string& line);

// Bytes outside the panel's character set (printable ASCII) in one line.
void LINT_Charset(LintRun& out, const std::string& file, int line, const std::string& text);

// A quoted value for messages, with unprintable bytes escaped.
std::string LINT_Quote(const std::string& text);
