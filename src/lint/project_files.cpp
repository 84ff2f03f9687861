// projekt.txt and the controller files ster%d.txt: twelve and ten positional
// lines, checked by the rows the readers themselves read them by.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lint/project.h"
#include "image/blocknames.h"
#include "source/options.h"
#include "source/params.h"
#include "source/projekt.h"
#include "source/sterownik.h"
#include "lint/values.h"

namespace {


// An empty line counts as blank too, so empty lines after the last row of a file draw no
// "extra-line" warning.
bool blank(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }

// A text of at most `max` characters; the compiler cuts a longer one with a
// warning of its own.
void text(const Place& at, const std::string& value, std::size_t max) {
  if (value.size() > max)
    at.out.warning(at.file, at.line, "length",
                   at.label() + " " + std::to_string(value.size()) + " characters; the compiler keeps the first " +
                       std::to_string(max));
}

// A count with an upper limit, read as a signed 16-bit number: above the
// limit the compiler clamps with a warning, below 0 (32768 to 65535 too) it
// stores 0 without one.
void count(const Place& at, const std::string& value, int max) {
  // Two views of one number are kept: v as it is written and read as the signed 16-bit value. For
  // 40000 they are 40000 and -25536, and the notes below depend on which of them is out of range.
  std::int16_t read = 0;
  const auto v = LINT_Int(at, value, -32768, 65535, Severity::Error, "", &read);
  if (!v) return;
  // The sign is tested before the limit because 40000 is above max as well, but as a negative
  // reading it ends as 0 and not as max.
  if (read < 0)
    at.out.error(at.file, at.line, "range", at.label() + " " + std::to_string(*v) + " is out of range 0.." +
                                                std::to_string(max))
        .notes.push_back(*v == read ? "the compiler stores 0"
                                    : "the compiler reads it as " + std::to_string(read) + " and stores 0");
  else if (*v > max)
    at.out.warning(at.file, at.line, "range", at.label() + " " + std::to_string(*v) + " is out of range 0.." +
                                                  std::to_string(max))
        .notes.push_back("the compiler uses " + std::to_string(max));
}


// The text of an inclusive range: start 100 and size 10 give "100..109". Size 0 needs its own
// word, since the formula would give "100..99".
std::string area(long start, long size) {
  return size == 0 ? std::string("empty") : std::to_string(start) + ".." + std::to_string(start + size - 1);
}

// The value of one line by the rule of its row; `number` is the reader's
// number variable and `shadow` its record.
void check_value(LintRun& out, const std::string& file, int nr, const LiniaOpisu& l, const std::string& value,
                 std::int16_t& number, std::uint8_t* shadow) {
  const Place at{out, file, nr, LINT_KeyName(l.klucz)};
  switch (l.regula) {
    case RegulaOpisu::Liczba: {
      // Only a row stored in one byte gets this note. A value of 300, for example, is kept as 300
      // - 256 = 44.
      const std::string note =
          l.rozmiar == 1 ? "the compiler keeps the low 8 bits: " +
                               std::to_string(static_cast<std::uint8_t>(PARAM_Atoi16(value.c_str())))
                         : "";
      LINT_Int(at, value, l.od, l.do_, Severity::Error, note, &number);
      // The shadow takes whatever number holds, even after a finding, because later rows are
      // judged by the record and not by the text of the file.
      OPIS_Zapisz(shadow, l, static_cast<std::uint16_t>(number));
      break;
    }
    // Tekst, Haslo, Kolor and Licznik rows leave the shadow alone: the checks that read it back
    // need only the two areas and mag.
    case RegulaOpisu::Tekst:
      text(at, value, static_cast<std::size_t>(l.do_));
      break;
    case RegulaOpisu::Haslo:
      LINT_Int(at, value, l.od, l.do_, Severity::Warning, "the compiler stores 0");
      break;
    case RegulaOpisu::Kolor:
      LINT_Colour(at, value);
      break;
    case RegulaOpisu::Licznik:
      count(at, value, l.do_);
      break;
    case RegulaOpisu::Slowo: {
      // The serial format's parser rejects a word it does not know; the
      // others store code 0 with a warning of their own.
      const int i = LINT_Word(at, value, LINT_Words(l.slowa, l.liczba_slow),
                              l.slowo16 == &GetFormatDanychModbus ? Severity::Error : Severity::Warning);
      // The record holds the code from the word table, which need not equal the index i.
      if (i >= 0) OPIS_Zapisz(shadow, l, l.slowa[i].code);
      break;
    }
    case RegulaOpisu::Predkosc: {
      const auto v = LINT_Int(at, value, l.od, l.do_);
      bool known = false;
      std::string list;
      for (std::uint16_t s : PROJEKT_PREDKOSCI) {
        known = known || (v && *v == s);
        list += (list.empty() ? "" : ", ") + std::to_string(s);
      }
      // A line for which LINT_Int gives no value is not compared with the list, so it gets no
      // message from here.
      if (v && !known) out.error(file, nr, "word", at.label() + " " + std::to_string(*v) + " is not one of " + list);
      break;
    }
    case RegulaOpisu::Adres:
      LINT_Int(at, value, l.od, l.do_, Severity::Error, "", &number);
      // The cast takes the sign away again: an address 40000, held in number as -25536, is passed
      // on as 40000.
      OPIS_Zapisz(shadow, l, static_cast<std::uint16_t>(number));
      break;
    case RegulaOpisu::Rozmiar: {
      LINT_Int(at, value, l.od, l.do_, Severity::Warning, "the compiler uses " + std::to_string(l.do_), &number);
      // The cast to unsigned comes before the limit, so a negative size becomes a large one and
      // ends at the upper limit: -1 turns into 65535 and then into l.do_, not into 0.
      OPIS_Zapisz(shadow, l, std::min<unsigned>(static_cast<std::uint16_t>(number), static_cast<unsigned>(l.do_)));
      // Only the row marked CiecieObszarow compares the areas. Both starts and both sizes must be
      // in the shadow by then, so that row has to come after the others that fill them.
      if (l.po != PoLinii::CiecieObszarow) break;
      // The compiler cuts the lower area to end where the higher one starts,
      // and warns also when they only touch.
      MySterownikRec s;
      std::memcpy(&s, shadow, sizeof s);
      // With equal starts the flag area counts as the lower one, and the cut below then leaves it
      // with size 0.
      const bool data_low = s.sl_dadr < s.sl_fadr;
      // low_end is one past the last address. Registers from 100 with size 50 give 150: flags from
      // 150 only touch, while flags from 140 overlap and the registers are cut to 40.
      const long low_end = data_low ? s.sl_dadr + s.sl_dsize : s.sl_fadr + s.sl_fsize;
      const long high = data_low ? s.sl_fadr : s.sl_dadr;
      if (low_end >= high) {
        // The message is put together before the cut, so it shows the sizes as they were read; the
        // note added later gives the size that remains.
        Finding& w = out.warning(file, nr, "areas",
                                 "the register area " + area(s.sl_dadr, s.sl_dsize) + " and the flag area " +
                                     area(s.sl_fadr, s.sl_fsize) + (low_end > high ? " overlap" : " touch"));
        if (low_end > high) {
          if (data_low)
            s.sl_dsize = static_cast<std::uint16_t>(s.sl_fadr - s.sl_dadr);
          else
            s.sl_fsize = static_cast<std::uint16_t>(s.sl_dadr - s.sl_fadr);
          w.notes.push_back(std::string("the compiler cuts the ") + (data_low ? "register" : "flag") + " area to " +
                            std::to_string(data_low ? s.sl_dsize : s.sl_fsize) +
                            (data_low ? " registers" : " flags"));
        }
        // The cut size goes back into the record, so that a Status row after this one is checked
        // against the registers that are left.
        std::memcpy(shadow, &s, sizeof s);
      }
      break;
    }
    case RegulaOpisu::Status: {
      LINT_Int(at, value, -32768, 65535, Severity::Error, "", &number);
      MySterownikRec s;
      std::memcpy(&s, shadow, sizeof s);
      // The upper end is exclusive: registers from 100 with size 50 accept 100 to 149, and an
      // empty area accepts no address.
      if (number < s.sl_dadr || number >= s.sl_dadr + s.sl_dsize)
        out.error(file, nr, "address",
                  at.label() + " " + std::to_string(number) + " is not a register of this controller (" +
                      area(s.sl_dadr, s.sl_dsize) + ")")
            .notes.push_back("the compiler stops reading " + file + " here");
      break;
    }
    case RegulaOpisu::Czas:
      // LINT_Int gets the whole signed 16-bit range and the row's own limits are tested here,
      // because only a value above the upper limit gets the note about what is stored.
      if (LINT_Int(at, value, -32768, 32767, Severity::Error, "", &number)) {
        if (number < l.od || number > l.do_) {
          Finding& e = out.error(file, nr, "range", at.label() + " " + std::to_string(number) +
                                                        " is out of range " + std::to_string(l.od) + ".." +
                                                        std::to_string(l.do_));
          if (number > l.do_) e.notes.push_back("the compiler stores " + std::to_string(l.do_) + ", without a message");
        }
      }
      break;
    case RegulaOpisu::IP: {
      std::size_t start[4];
      if (!PARAM_Czesci(value, '.', start, 4)) {
        out.error(file, nr, "ip", at.label() + " " + LINT_Quote(value) + " is not an address a.b.c.d");
        break;
      }
      // Each number's text up to its "."; the fourth up to a further ".".
      const std::size_t extra = value.find('.', start[3]);
      std::string parts[4];
      for (int p = 0; p < 4; ++p) {
        // start[p + 1] - 1 is the place of the "." after part p. In "1.2.3.4.5" the fourth part
        // starts at 6 and extra is 7, which leaves "4".
        const std::size_t end = p < 3 ? start[p + 1] - 1 : extra;
        // npos is handed on unchanged, so that a fourth number with nothing after it runs to the
        // end of the text.
        parts[p] = value.substr(start[p], end == std::string::npos ? end : end - start[p]);
      }
      if (extra != std::string::npos)
        out.error(file, nr, "ip", at.label() + " the text after the fourth number is ignored");
      static const char* const kPart[] = {"first", "second", "third", "fourth"};
      for (int p = 0; p < 4; ++p) {
        // The findings on each number go to a fresh scratch run first, where they can be changed
        // before out gets them; a run shared by the four parts would pass earlier findings on
        // again.
        LintRun scratch = out.scratch();
        const Place one{scratch, file, nr, at.key, std::string(kPart[p]) + " number"};
        LINT_Int(one, parts[p], 0, 255);
        // Each finding is copied, changed and then added. The test below goes by the words "out of
        // range" in the message, so it must follow if LINT_Int words that message differently.
        for (Finding g : scratch.all()) {
          g.check = "ip";
          // The compiler stores a number above 255 as 0, with its own warning.
          if (g.message.find("out of range") != std::string::npos) {
            g.severity = Severity::Warning;
            g.notes = {"the compiler stores 0"};
          }
          out.add(g);
        }
      }
      break;
    }
  }
}

// A file of positional lines, each checked by its row; `shadow` is the
// record its reader fills. Gives the number of lines read.
std::size_t check_lines(LintRun& out, const std::string& file, const TextFile& f, const LiniaOpisu* rows,
                        int count, std::uint8_t* shadow) {
  LINT_TextFile(out, file, f);
  std::vector<std::string> keys;
  for (int i = 0; i < count; ++i) keys.push_back(rows[i].klucz);
  const auto position = [&](std::size_t j) { return "line " + std::to_string(j + 1) + " of " + file; };
  // Every number line goes through one variable.
  std::int16_t number = 0;
  for (std::size_t i = 0; i < f.lines.size(); ++i) {
    const int nr = static_cast<int>(i) + 1;
    LINT_TextLine(out, file, nr, f.lines[i]);
    // A line past the last row has no rule to check it by, and leaving here also keeps rows[i] in
    // bounds. Its characters have been checked above all the same.
    if (i >= keys.size()) {
      if (!blank(f.lines[i]))
        out.warning(file, nr, "extra-line", "line ignored: " + file + " has " + std::to_string(count) + " lines");
      continue;
    }
    // When no key is found the row is skipped, and both number and the shadow keep what earlier
    // lines put there.
    if (const auto value = LINT_KeyLine(out, file, nr, f.lines[i], keys, i, position))
      check_value(out, file, nr, rows[i], *value, number, shadow);
  }
  // Extra lines are counted too, so callers may only test whether the count is too small.
  return f.lines.size();
}

void check_projekt(LintRun& out) {
  const std::string file = PROJEKT_FILE;
  out.used.insert(file);
  const TextFile& f = LINT_Read(out, file);
  if (!f.exists) {
    out.error(file, 0, "file", "the project file " + file + " " + LINT_Unread(f));
    return;
  }
  MyProjektRec shadow{};
  const std::size_t n = check_lines(out, file, f, PROJEKT_OPIS, PROJEKT_LINIE, reinterpret_cast<std::uint8_t*>(&shadow));
  if (n < static_cast<std::size_t>(PROJEKT_LINIE))
    out.error(file, n == 0 ? 0 : static_cast<int>(n), "missing-line",
              file + " ends after " + std::to_string(n) + " of its " + std::to_string(PROJEKT_LINIE) + " lines; '" +
                  PROJEKT_OPIS[n].klucz + "' is missing");
}

// The caller passes the same record for every controller, so a field that no row of this file
// stores still has the value from the file before.
void check_sterownik(LintRun& out, int n, MySterownikRec& s) {
  const std::string file = BLOK_PlikSterownika(n);
  out.used.insert(file);
  const TextFile& f = LINT_Read(out, file);
  if (!f.exists) {
    out.error(file, 0, "file",
              "the controller file " + file + " " + LINT_Unread(f) + " (" + PROJEKT_FILE + " has STER=" +
                  std::to_string(MyProjekt.sterowniki) + ")");
    return;
  }
  const std::size_t lines = check_lines(out, file, f, STER_OPIS, STER_LINIE, reinterpret_cast<std::uint8_t*>(&s));
  // mag can be read only after check_lines has filled the record. It decides how many lines are
  // required: without lan the file may end after STER_LINIE_COM lines, though later ones are still
  // checked when present.
  const bool lan = s.mag == 1;
  const std::size_t needed = lan ? STER_LINIE : STER_LINIE_COM;
  if (lines < needed)
    out.error(file, lines == 0 ? 0 : static_cast<int>(lines), "missing-line",
              file + " ends after " + std::to_string(lines) + " of its " + std::to_string(needed) + " lines; '" +
                  STER_OPIS[lines].klucz + "' is missing" + (lan ? " (MAG=lan needs IP=)" : ""));
}

}  // namespace

void LINT_CheckProject(LintRun& out) {
  // The controller reader's record, never cleared from file to file.
  MySterownikRec previous{};
  check_projekt(out);
  // The number of controllers comes from MyProjekt, not from the text check_projekt has just gone
  // through. The files must be taken in ascending order, because previous carries values from one
  // to the next.
  for (int i = 0; i < MyProjekt.sterowniki && i < PROJEKT_MAX_STEROWNIKOW; ++i) check_sterownik(out, i, previous);
}
