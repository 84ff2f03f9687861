/*
 * Checks single values taken from project lines and turns what is wrong into findings. LINT_Int
 * does the numeric work: it compares the number as written with what the compiler's own PARAM_
 * parsers store, and LINT_Colour runs it once for each component. LINT_Word checks fixed words and
 * leaves suggestions to LINT_DidYouMean, which tries a match without case and blanks before it
 * measures edit distance. The functions keep no state between calls; findings go to the LintRun
 * handed in, directly or inside a Place.
 */
#include "lint/values.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "lint/project.h"
#include "source/params.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Blanks go wherever they stand, not only at the ends: "Left Top" and "lefttop" both give
// "lefttop".
std::string squeeze(const std::string& s) {
  std::string out;
  for (char c : s)
    if (!is_blank(c)) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string range_text(long long lo, long long hi) { return std::to_string(lo) + ".." + std::to_string(hi); }

}  // namespace

std::string LINT_Quote(const std::string& text) {
  std::string out = "'";
  // Read as unsigned so that a byte such as 0xC4 prints as \xC4; a negative char would be widened
  // to FFFFFFC4 by %02X and overrun the four characters expected here.
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out + "'";
}

// The checks run from rejected text through missing digits and trailing text to the range, and the
// first that fails ends the reading without a value. Trailing blanks only draw a warning and the
// reading goes on. A value out of range gives nothing even when its finding is just a warning.
std::optional<long long> LINT_Int(const Place& at, const std::string& value, long long lo, long long hi,
                                  Severity range, const std::string& range_note, std::int16_t* stored_to) {
  const std::string k = at.label();
  const bool accepted = PARAM_LiczbaCalkowita(value.c_str());
  // Set before the later checks, so the caller learns the compiler's value even when this function
  // returns nothing because of trailing text or the range.
  if (accepted && stored_to) *stored_to = PARAM_Atoi16(value.c_str());
  if (!accepted) {
    at.out.error(at.file, at.line, "number", k + " " + LINT_Quote(value) + " is not an integer");
    return std::nullopt;
  }
  const LiczbaTekstu n = PARAM_Liczba(value.c_str());
  const std::size_t sign = n.znak, i = n.koniec;
  const bool negative = n.ujemna, huge = n.ogromna;
  const long long exact = n.dokladna;
  const std::int16_t stored = n.zapisana;
  // An end equal to the start of the digits means that no digit was read.
  if (i == n.cyfry) {
    at.out.error(at.file, at.line, "number", k + " no number" + (value.empty() ? "" : " in " + LINT_Quote(value)))
        .notes.push_back("the compiler stores 0");
    return std::nullopt;
  }
  const std::string rest = value.substr(i);
  const bool blanks_only = std::all_of(rest.begin(), rest.end(), is_blank);
  const std::string written = value.substr(sign, i - sign);
  if (!rest.empty() && !blanks_only) {
    at.out.error(at.file, at.line, "number",
                 k + " " + LINT_Quote(rest) + " after the number " + written + " is ignored")
        .notes.push_back("the compiler stores " + std::to_string(stored));
    return std::nullopt;
  }
  if (!rest.empty())
    at.out.warning(at.file, at.line, "number", k + " blank after the number " + written);
  // A field of 16 bits holds the value as written when its low 16 bits, read
  // signed or unsigned, give it back.
  const bool kept = !huge && (exact == stored || exact == static_cast<std::uint16_t>(stored));
  // With 0..255, 40000 survives as unsigned 16 bits, so the caller's severity applies; 70000
  // leaves 4464 in its low 16 bits and is an error whatever the caller asked. A huge number counts
  // as out of range without regard to `exact`.
  if (exact < lo || exact > hi || huge) {
    Finding& f = kept ? (range == Severity::Error ? at.out.error(at.file, at.line, "range", "")
                                                  : at.out.warning(at.file, at.line, "range", ""))
                      : at.out.error(at.file, at.line, "range", "");
    f.message = k + " " + (huge ? std::string(negative ? "-" : "") + "a number of 13 digits or more" : written) +
                " is out of range " + range_text(lo, hi);
    if (!kept)
      f.notes.push_back("the compiler keeps the low 16 bits of the number and stores " + std::to_string(stored));
    else if (!range_note.empty())
      f.notes.push_back(range_note);
    return std::nullopt;
  }
  return exact;
}

bool LINT_Colour(const Place& at, const std::string& value) {
  static const char* const kNames[] = {"red", "green", "blue"};
  std::size_t start[3];
  if (!PARAM_Czesci(value, ',', start, 3)) {
    at.out.error(at.file, at.line, "colour", at.label() + " " + LINT_Quote(value) + " is not a colour red,green,blue")
        .notes.push_back("write three numbers 0..255 separated by commas, e.g. 255,128,0");
    return false;
  }
  // Each component's text up to its ","; the blue one up to a further ",".
  const std::size_t extra = value.find(',', start[2]);
  // Each start lies just past a comma, hence the "- 1". For "255,128,0" the starts are 0, 4 and 8,
  // and the parts are substr(0, 3), substr(4, 3) and the rest from 8.
  const std::string parts[3] = {value.substr(0, start[1] - 1), value.substr(start[1], start[2] - 1 - start[1]),
                                value.substr(start[2], extra == std::string::npos ? extra : extra - start[2])};
  bool ok = true;
  if (extra != std::string::npos) {
    at.out.error(at.file, at.line, "colour",
                 at.label() + " " + LINT_Quote(value.substr(extra)) + " after the blue component is ignored");
    ok = false;
  }
  for (int c = 0; c < 3; ++c) {
    // The component's findings are gathered apart, so that they can be renamed and given colour
    // notes before they reach the real run.
    LintRun scratch = at.out.scratch();
    Place one{scratch, at.file, at.line, at.key, kNames[c]};
    const auto v = LINT_Int(one, parts[c], 0, 255);
    // The compiler stores a component above 255 (after keeping its low 16
    // bits) as 0, without a message.
    const auto low = static_cast<std::uint16_t>(PARAM_Atoi16(parts[c].c_str()));
    for (Finding f : scratch.all()) {
      f.check = "colour";
      // The search relies on the wording "out of range" in LINT_Int's message; change both
      // together, or the note about 16 bits will stay in place of the one about the component.
      if (v || f.message.find("out of range") != std::string::npos)
        f.notes = {"the compiler stores " + std::string(kNames[c]) + " " + std::to_string(PARAM_Skladowa(low))};
      if (f.severity == Severity::Error) ok = false;
      at.out.add(f);
    }
    if (!v) ok = false;
  }
  return ok;
}

// The result is -1 for a mismatch even when the severity is a warning. `words_text` replaces only
// the list shown in the message; suggestions still come from `words`.
int LINT_Word(const Place& at, const std::string& value, const std::vector<std::string>& words, Severity severity,
              const std::string& words_text) {
  for (std::size_t i = 0; i < words.size(); ++i)
    if (value == words[i]) return static_cast<int>(i);
  std::string list = words_text;
  if (list.empty())
    for (const std::string& w : words) list += (list.empty() ? "" : ", ") + w;
  Finding& f = severity == Severity::Error
                   ? at.out.error(at.file, at.line, "word", "")
                   : at.out.warning(at.file, at.line, "word", "");
  f.message = at.label() + " " + LINT_Quote(value) + " is not one of " + list;
  LINT_DidYouMean(f, value, words, "values are compared exactly, letter case and blanks included");
  return -1;
}

int LINT_Distance(std::string_view a, std::string_view b, int cap) {
  const auto fold = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
  // One row of the edit table is enough: `diag` keeps the value above and to the left, which the
  // loop has already overwritten. Bytes are compared, so a two-byte UTF-8 letter typed for a plain
  // one costs 2.
  std::vector<int> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    int diag = row[0];
    row[0] = static_cast<int>(i);
    int least = row[0];
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const int up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (fold(a[i - 1]) == fold(b[j - 1]) ? 0 : 1)});
      diag = up;
      least = std::min(least, row[j]);
    }
    // The least value of a row never falls in later rows, so the final distance must exceed the
    // cap too.
    if (least > cap) return cap + 1;
  }
  return std::min(row[b.size()], cap + 1);
}

int LINT_NearLimit(std::size_t word, std::size_t name) {
  // Lengths 4 and 5 allow 1 difference, 6 allows 2, 9 and above allow 3; lengths below 3 are
  // raised from 0 to 1.
  return std::min<int>(LINT_FAR, std::max<int>(1, static_cast<int>(std::max(word, name)) / 3));
}

std::string LINT_Nearest(const std::string& word, const std::vector<std::string>& candidates) {
  std::string best;
  int best_d = LINT_FAR + 1;
  for (const std::string& c : candidates) {
    // The cap shrinks to one below the best so far, so a later candidate must be strictly nearer
    // and the first of equals stays.
    const int d = LINT_Distance(word, c, best_d - 1);
    if (d < best_d) best_d = d, best = c;
  }
  return best_d <= LINT_NearLimit(word.size(), best.size()) ? best : std::string();
}

// Identical strings give false, since there would be nothing to correct.
bool LINT_SameLoosely(const std::string& a, const std::string& b) { return a != b && squeeze(a) == squeeze(b); }

void LINT_DidYouMean(Finding& f, const std::string& word, const std::vector<std::string>& names,
                     const std::string& why) {
  // This pass comes first because blanks count as edits below: "P O S X" is 3 away from "POSX"
  // while the limit for 7 letters is 2, so the nearest-name search would miss it.
  for (const std::string& n : names)
    if (LINT_SameLoosely(word, n)) {
      f.notes.push_back("did you mean '" + n + "'?" + (why.empty() ? "" : " " + why));
      return;
    }
  const std::string near = LINT_Nearest(word, names);
  if (!near.empty()) f.notes.push_back("did you mean '" + near + "'?");
}

std::string LINT_LeadingKey(const std::string& line) {
  std::size_t i = 0;
  while (i < line.size() && (std::isalnum(static_cast<unsigned char>(line[i])) || line[i] == '_')) ++i;
  // The "=" must follow the name directly: "POSX =240" and "=240" both give an empty string.
  return i > 0 && i < line.size() && line[i] == '=' ? line.substr(0, i + 1) : std::string();
}

namespace {

// Polish letters as UTF-8, and what to write instead.
struct Letter {
  const char* utf8;
  const char* ascii;
};
constexpr Letter kPolish[] = {
    {"\xC4\x85", "a"}, {"\xC4\x87", "c"}, {"\xC4\x99", "e"}, {"\xC5\x82", "l"}, {"\xC5\x84", "n"},
    {"\xC3\xB3", "o"}, {"\xC5\x9B", "s"}, {"\xC5\xBA", "z"}, {"\xC5\xBC", "z"}, {"\xC4\x84", "A"},
    {"\xC4\x86", "C"}, {"\xC4\x98", "E"}, {"\xC5\x81", "L"}, {"\xC5\x83", "N"}, {"\xC3\x93", "O"},
    {"\xC5\x9A", "S"}, {"\xC5\xB9", "Z"}, {"\xC5\xBB", "Z"},
};

// Length of a valid UTF-8 sequence of two or more bytes at s[i], or 0.
std::size_t utf8_length(const std::string& s, std::size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  const std::size_t n = c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
  // Tested before the following bytes are read, so a sequence cut short by the end of the text
  // gives 0.
  if (n == 0 || i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  return n;
}

}  // namespace

// Gives at most one finding a line, describing the first offending character and counting the
// rest. The text must come without its line ending, as CR and LF would be counted too.
void LINT_Charset(LintRun& out, const std::string& file, int line, const std::string& text) {
  std::size_t first = std::string::npos, first_len = 1;
  int count = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F) {
      ++i;
      continue;
    }
    const std::size_t n = utf8_length(text, i);
    if (first == std::string::npos) first = i, first_len = n ? n : 1;
    ++count;
    // An invalid byte counts as one character and moves on by one, so the loop always advances.
    i += n ? n : 1;
  }
  if (first == std::string::npos) return;
  const auto c = static_cast<unsigned char>(text[first]);
  char code[16];
  std::string what;
  if (first_len > 1) {
    what = "UTF-8 character '" + text.substr(first, first_len) + "'";
  } else if (c == '\t') {
    what = "tab character";
  } else {
    std::snprintf(code, sizeof code, "0x%02X", c);
    what = std::string("byte ") + code;
  }
  Finding& f = out.warning(file, line, "charset",
                           what + " is not in the panel's character set, printable ASCII" +
                               (count > 1 ? " (" + std::to_string(count) + " such characters on this line)" : ""));
  if (first_len > 1) {
    f.notes.push_back("the panel shows each of its " + std::to_string(first_len) + " bytes as a character of its own");
    for (const Letter& l : kPolish)
      if (text.compare(first, first_len, l.utf8) == 0) f.notes.push_back(std::string("write '") + l.ascii + "'");
  }
}

// Positions match the table's, so an index from LINT_Word over this result also indexes `words`.
// `n` must not exceed the table's length.
std::vector<std::string> LINT_Words(const OpcjaSlowo* words, int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back(words[i].word);
  return out;
}

// Drops the last character whatever it is, so the key must still carry its "=".
std::string LINT_KeyName(const std::string& key) { return key.substr(0, key.size() - 1); }
