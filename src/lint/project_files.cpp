// projekt.txt and the controller files ster%d.txt: twelve and ten positional
// lines whose keys come from the readers' own tables.
#include <algorithm>
#include <cstdint>
#include <cstdio>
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

std::vector<std::string> keys_of(const char* const* keys, int n) { return std::vector<std::string>(keys, keys + n); }

std::string key_name(const std::string& key) { return key.substr(0, key.size() - 1); }

std::vector<std::string> words_of(const OpcjaSlowo* words, int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back(words[i].word);
  return out;
}

bool blank(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }

// A text of at most `max` characters; the compiler cuts a longer one with a
// warning of its own.
void text(const Place& at, const std::string& value, std::size_t max) {
  if (value.size() > max)
    at.out.warning(at.file, at.line, "length",
                   at.label() + " " + std::to_string(value.size()) + " characters; the compiler keeps the first " +
                       std::to_string(max));
}

// A count with an upper limit: above it the compiler clamps with a warning,
// below 0 it stores 0 without one.
void count(const Place& at, const std::string& value, int max) {
  const auto v = LINT_Int(at, value, -32768, 65535);
  if (!v) return;
  if (*v < 0)
    at.out.error(at.file, at.line, "range", at.label() + " " + std::to_string(*v) + " is out of range 0.." +
                                                std::to_string(max))
        .notes.push_back("the compiler stores 0");
  else if (*v > max)
    at.out.warning(at.file, at.line, "range", at.label() + " " + std::to_string(*v) + " is out of range 0.." +
                                                  std::to_string(max))
        .notes.push_back("the compiler uses " + std::to_string(max));
}

void check_projekt(LintRun& out) {
  const std::string file = PROJEKT_FILE;
  out.used.insert(file);
  const TextFile& f = LINT_Read(out, file);
  if (!f.exists) {
    out.error(file, 0, "file", "the project file " + file + " " + LINT_Unread(f));
    return;
  }
  LINT_TextFile(out, file, f);
  const auto keys = keys_of(PROJEKT_KLUCZE, PROJEKT_LINIE);
  const auto position = [&](std::size_t j) { return "line " + std::to_string(j + 1) + " of " + file; };
  for (std::size_t i = 0; i < f.lines.size(); ++i) {
    const int nr = static_cast<int>(i) + 1;
    LINT_TextLine(out, file, nr, f.lines[i]);
    if (i >= keys.size()) {
      if (!blank(f.lines[i]))
        out.warning(file, nr, "extra-line",
                    "line ignored: " + file + " has " + std::to_string(PROJEKT_LINIE) + " lines");
      continue;
    }
    const auto value = LINT_KeyLine(out, file, nr, f.lines[i], keys, i, position);
    if (!value) continue;
    const Place at{out, file, nr, key_name(keys[i])};
    const std::string& key = keys[i];
    if (key == "ID=") {
      LINT_Int(at, *value, -32768, 32767);
    } else if (key == "NAZWA=" || key == "WERSJA=") {
      text(at, *value, sizeof MyProjekt.nazwa - 1);
    } else if (key == "PASS1=" || key == "PASS2=" || key == "PASS3=") {
      LINT_Int(at, *value, 0, PROJEKT_MAX_PASS, Severity::Warning, "the compiler stores 0");
    } else if (key == "KOLOR_TLO=" || key == "KOLOR_SYS=") {
      LINT_Colour(at, *value);
    } else if (key == "EKRANY=") {
      count(at, *value, PROJEKT_MAX_EKRANOW);
    } else if (key == "STER=") {
      count(at, *value, PROJEKT_MAX_STEROWNIKOW);
    } else if (key == "COM_DATA=") {
      LINT_Word(at, *value, words_of(SLOWA_MODBUS, 3));
    } else if (key == "COM_V=") {
      const auto v = LINT_Int(at, *value, 0, 65535);
      bool known = false;
      std::string list;
      for (std::uint16_t s : PROJEKT_PREDKOSCI) {
        known = known || (v && *v == s);
        list += (list.empty() ? "" : ", ") + std::to_string(s);
      }
      if (v && !known) out.error(file, nr, "word", "COM_V: " + std::to_string(*v) + " is not one of " + list);
    }
  }
  if (f.lines.size() < keys.size())
    out.error(file, f.lines.empty() ? 0 : static_cast<int>(f.lines.size()), "missing-line",
              file + " ends after " + std::to_string(f.lines.size()) + " of its " + std::to_string(PROJEKT_LINIE) +
                  " lines; '" + keys[f.lines.size()] + "' is missing");
}

// What the controller reader keeps from file to file: its record is never
// cleared, and every number line goes through one variable.
struct Sterownik {
  std::uint16_t dadr = 0, dsize = 0, fadr = 0, fsize = 0;
  bool lan = false;
};
void check_sterownik(LintRun& out, int n, Sterownik& previous) {
  const std::string file = BLOK_PlikSterownika(n);
  out.used.insert(file);
  const TextFile& f = LINT_Read(out, file);
  if (!f.exists) {
    out.error(file, 0, "file",
              "the controller file " + file + " " + LINT_Unread(f) + " (" + PROJEKT_FILE + " has STER=" +
                  std::to_string(MyProjekt.sterowniki) + ")");
    return;
  }
  LINT_TextFile(out, file, f);
  const auto keys = keys_of(STER_KLUCZE, STER_LINIE);
  const auto position = [&](std::size_t j) { return "line " + std::to_string(j + 1) + " of " + file; };
  Sterownik& s = previous;
  std::int16_t number = 0;
  const auto area = [](long start, long size) {
    return size == 0 ? std::string("empty") : std::to_string(start) + ".." + std::to_string(start + size - 1);
  };
  for (std::size_t i = 0; i < f.lines.size(); ++i) {
    const int nr = static_cast<int>(i) + 1;
    LINT_TextLine(out, file, nr, f.lines[i]);
    if (i >= keys.size()) {
      if (!blank(f.lines[i]))
        out.warning(file, nr, "extra-line", "line ignored: " + file + " has " + std::to_string(STER_LINIE) + " lines");
      continue;
    }
    const auto value = LINT_KeyLine(out, file, nr, f.lines[i], keys, i, position);
    if (!value) continue;
    const Place at{out, file, nr, key_name(keys[i])};
    const std::string& key = keys[i];
    if (key == "SL_ADR=") {
      LINT_Int(at, *value, 0, 255, Severity::Error,
               "the compiler keeps the low 8 bits: " +
                   std::to_string(static_cast<std::uint8_t>(PARAM_Atoi16(value->c_str()))),
               &number);
    } else if (key == "SL_DFORMAT=") {
      LINT_Word(at, *value, words_of(SLOWA_FORMAT_DANYCH, 2));
    } else if (key == "SL_DADR=") {
      LINT_Int(at, *value, 0, 65535, Severity::Error, "", &number);
      s.dadr = static_cast<std::uint16_t>(number);
    } else if (key == "SL_DSIZE=") {
      LINT_Int(at, *value, 0, STER_MAX_DSIZE, Severity::Warning, "the compiler uses " + std::to_string(STER_MAX_DSIZE),
               &number);
      s.dsize = std::min<std::uint16_t>(static_cast<std::uint16_t>(number), STER_MAX_DSIZE);
    } else if (key == "SL_FADR=") {
      LINT_Int(at, *value, 0, 65535, Severity::Error, "", &number);
      s.fadr = static_cast<std::uint16_t>(number);
    } else if (key == "SL_FSIZE=") {
      LINT_Int(at, *value, 0, STER_MAX_FSIZE, Severity::Warning, "the compiler uses " + std::to_string(STER_MAX_FSIZE),
               &number);
      s.fsize = std::min<std::uint16_t>(static_cast<std::uint16_t>(number), STER_MAX_FSIZE);
      // The compiler cuts the lower area to end where the higher one starts,
      // and warns also when they only touch.
      const bool data_low = s.dadr < s.fadr;
      const long low_end = data_low ? s.dadr + s.dsize : s.fadr + s.fsize, high = data_low ? s.fadr : s.dadr;
      if (low_end >= high) {
        Finding& w = out.warning(file, nr, "areas",
                                 "the register area " + area(s.dadr, s.dsize) + " and the flag area " +
                                     area(s.fadr, s.fsize) + (low_end > high ? " overlap" : " touch"));
        if (low_end > high) {
          if (data_low)
            s.dsize = static_cast<std::uint16_t>(s.fadr - s.dadr);
          else
            s.fsize = static_cast<std::uint16_t>(s.dadr - s.fadr);
          w.notes.push_back(std::string("the compiler cuts the ") + (data_low ? "register" : "flag") + " area to " +
                            std::to_string(data_low ? s.dsize : s.fsize) + (data_low ? " registers" : " flags"));
        }
      }
    } else if (key == "ADR_STATUS=") {
      LINT_Int(at, *value, -32768, 65535, Severity::Error, "", &number);
      if (number < s.dadr || number >= s.dadr + s.dsize)
        out.error(file, nr, "address",
                  "ADR_STATUS: " + std::to_string(number) + " is not a register of this controller (" +
                      area(s.dadr, s.dsize) + ")")
            .notes.push_back("the compiler stops reading " + file + " here");
    } else if (key == "MAG=") {
      s.lan = LINT_Word(at, *value, words_of(SLOWA_MAGISTRALA, 2)) == 1;
    } else if (key == "TOUT=") {
      if (LINT_Int(at, *value, -32768, 32767, Severity::Error, "", &number)) {
        if (number < 0 || number > STER_MAX_TOUT) {
          Finding& e = out.error(file, nr, "range", "TOUT: " + std::to_string(number) + " is out of range 0.." +
                                                        std::to_string(STER_MAX_TOUT));
          if (number > STER_MAX_TOUT)
            e.notes.push_back("the compiler stores " + std::to_string(STER_MAX_TOUT) + ", without a message");
        }
      }
    } else if (key == "IP=") {
      std::vector<std::string> parts;
      std::size_t start = 0;
      for (;;) {
        const std::size_t dot = value->find('.', start);
        parts.push_back(value->substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
      }
      if (parts.size() < 4) {
        out.error(file, nr, "ip", "IP: " + LINT_Quote(*value) + " is not an address a.b.c.d");
        continue;
      }
      if (parts.size() > 4) out.error(file, nr, "ip", "IP: the text after the fourth number is ignored");
      static const char* const kPart[] = {"first", "second", "third", "fourth"};
      for (int p = 0; p < 4; ++p) {
        LintRun scratch = out.scratch();
        const Place one{scratch, file, nr, "IP", std::string(kPart[p]) + " number"};
        LINT_Int(one, parts[p], 0, 255);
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
    }
  }
  const std::size_t needed = s.lan ? STER_LINIE : STER_LINIE_COM;
  if (f.lines.size() < needed)
    out.error(file, f.lines.empty() ? 0 : static_cast<int>(f.lines.size()), "missing-line",
              file + " ends after " + std::to_string(f.lines.size()) + " of its " + std::to_string(needed) +
                  " lines; '" + keys[f.lines.size()] + "' is missing" + (s.lan ? " (MAG=lan needs IP=)" : ""));
}

}  // namespace

void LINT_CheckProject(LintRun& out) {
  Sterownik previous;
  check_projekt(out);
  for (int i = 0; i < MyProjekt.sterowniki && i < PROJEKT_MAX_STEROWNIKOW; ++i) check_sterownik(out, i, previous);
}
