// Screen files ekran%d.txt: the block syntax of the screen reader, the TYP=
// line, and every parameter line of a block checked against the row of its
// type in the compiler's own type table.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/linereader.h"
#include "binding/adresmdb.h"
#include "binding/enable.h"
#include "image/blocknames.h"
#include "lists/listy.h"
#include "objects/akcja.h"
#include "objects/ekran.h"
#include "objects/listy_obj.h"
#include "objects/metryki.h"
#include "objects/obrazy.h"
#include "objects/paski.h"
#include "objects/program.h"
#include "objects/ramka.h"
#include "objects/scheme.h"
#include "objects/tekst.h"
#include "objects/typy.h"
#include "objects/var16.h"
#include "lint/project.h"
#include "source/bloki.h"
#include "source/options.h"
#include "source/projekt.h"
#include "source/sterownik.h"
#include "lint/values.h"

namespace {

bool blank(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }


std::string font_sizes() {
  std::string list;
  for (std::int16_t s = 0; s < 100; ++s) {
    std::int16_t v = s;
    if (GetFontSize(&v)) list += (list.empty() ? "" : ", ") + std::to_string(s);
  }
  return list;
}

// A display condition as the compiler stores it, when its line parsed
// without a finding.
struct Cond {
  int line;
  int ster;
  long adr;
  std::uint8_t kod;  // ENABLE_ROWNE, ...
  std::int16_t value;
};

// A text of the object as the compiler stores it, at its line.
struct Text {
  int line = 0;
  std::string text;
};

// The object being read: what later lines, the edges and the pictures need.
struct State {
  const TypObiektu* type = nullptr;
  long x = -1, y = -1, w = -1, h = -1;
  int ster = -1;
  int w_line = 0, h_line = 0;
  std::optional<long long> min, max;  // MIN= and MAX= of a number field
  int min_line = 0, max_line = 0;
  std::string akcja;                  // the AKCJA= word, when it is one
  std::optional<int> lists[2];        // entries of the text list's two lists
  std::string list_names[2];
  int list_lines = 0;
  int target_condition = 0;           // line of a condition on the target line
  std::optional<Cond> cond;           // the display condition the object ends with
  std::uint8_t rownaj = 0;            // ROWNAJ= code as stored
  int font = 0;                       // FONT= as the compiler stores it, 0 when not read
  std::optional<Text> text;           // the text row (TXT=, NAZWA=), cut as stored
  const FormatVar16* format = nullptr;  // FORMAT= of a number field
  int format_line = 0;
  struct ListLine {
    int line;
    std::string name;
    ListKind kind;
  };
  std::vector<ListLine> text_lists;   // text and alert list lines
  bool icons[2] = {false, false};     // the title bar's L_ICON= and P_ICON= name a screen
};

// An object that takes touches, with the box where it takes them.
struct Touch {
  std::string what;  // "KLAWISZ_SET 'Plus'"
  int head;          // its header line
  long x, y, w, h;
  std::optional<Cond> cond;
};

// An object of the screen where it draws or takes touches, for the checks
// against the firmware's own areas and of texts against each other.
struct Placed {
  enum Kind { Other, Text, Status, Frame };
  Touch at;             // what, header line, box, display condition
  Kind kind = Other;
  bool drawn = true;    // an action area is not drawn
  bool touched = false;
  // A text: what it shows, the line that gives it, its font, and the
  // column of the point its X= names.
  std::string desc;
  int line = 0, font = 0;
  long anchor_x = 0;
};

class Screen {
 public:
  Screen(LintRun& out, std::string file, int number) : out_(out), file_(std::move(file)), number_(number) {}
  void check();

 private:
  void block(const Lines& lines, std::size_t header, std::size_t end, bool closed);
  void value(const Param& p, Regula kind, int nr, const std::string& key, const std::string& v, State& s);
  void list(Regula kind, int nr, const Place& at, const std::string& v, State& s);
  std::optional<Cond> condition(int nr, const std::string& v);
  void edges(const TypObiektu& t, const std::string& name, const State& s);
  void layout(const TypObiektu& t, const std::string& name, int head, const State& s);
  std::optional<Touch> free_text(const std::string& what, const State& s, int line, const std::string& desc,
                                 std::size_t chars);
  void boxed_text(const std::string& what, const State& s, int font, bool caption);
  std::optional<Touch> list_texts(const std::string& what, const State& s);
  void overlaps(const Touch& b);
  void firmware_areas();
  void texts();

  struct Bar {
    std::string what;
    int head;
    bool icons[2];
  };

  LintRun& out_;
  std::string file_;
  int number_;
  std::vector<Touch> touch_;  // the objects of the screen read so far that take touches
  int index_ = 0;             // of the block being read, from 1
  std::vector<Placed> placed_;  // the screen's objects, in block order
  std::optional<Bar> bar_;      // its title bar
  std::optional<Touch> alert_box_;
};

void Screen::check() {
  out_.used.insert(file_);
  const TextFile& f = LINT_Read(out_, file_);
  if (!f.exists) {
    out_.error(file_, 0, "file",
               "the screen file " + file_ + " " + LINT_Unread(f) + " (" + PROJEKT_FILE + " has EKRANY=" +
                   std::to_string(MyProjekt.ekrany) + ")");
    return;
  }
  LINT_TextFile(out_, file_, f);
  const auto& lines = f.lines;
  int blocks = 0;
  BlokiSkaner skaner;
  std::size_t header = 0;  // of the open block
  const auto finish = [&](std::size_t end, bool closed) {
    const int nr = static_cast<int>(header) + 1;
    // The compiler reads the line after a header as the type line whatever
    // it holds, so an empty block is an unknown type to it.
    if (end == header + 1 && closed)
      out_.error(file_, nr, "block-start", "block '" + skaner.nazwa() + "' is empty")
          .notes.push_back("its first line must be TYP=; the compiler compiles no further object of this screen");
    ++blocks;
    if (blocks > MAX_OBJ)
      out_.warning(file_, nr, "too-many", "a screen holds at most " + std::to_string(MAX_OBJ) +
                                              " objects; the compiler skips this block");
    index_ = blocks;
    block(lines, header, end, closed);
    out_.blocks[file_].push_back({nr, static_cast<int>(std::min(end + 1, lines.size()))});
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    const int nr = static_cast<int>(i) + 1;
    const unsigned r = skaner.linia(l);
    if (r & BLOKI_KOMENTARZ) continue;
    const bool outside = !(r & (BLOKI_W_BLOKU | BLOKI_KONIEC_BLOKU));
    if (outside) LINT_TextLine(out_, file_, nr, l);
    if (r & BLOKI_UKOSNIK)
      out_.error(file_, nr, "syntax", "a line starting with a single '/'")
          .notes.push_back("comment lines start with '//'");
    if (r & BLOKI_NAGLOWEK_W_BLOKU)
      out_.error(file_, nr, "syntax",
                 "block header inside block '" + skaner.nazwa() + "' (line " + std::to_string(header + 1) +
                     "), which has no '</>' before it");
    if (r & BLOKI_NAGLOWEK) header = i;
    if (r & BLOKI_KONIEC_BLOKU) finish(i, true);
    if (!outside || (r & (BLOKI_UKOSNIK | BLOKI_NAGLOWEK))) continue;
    if (r & BLOKI_ZLY_NAGLOWEK) {
      out_.error(file_, nr, "syntax", "block header " + LINT_Quote(l) + " has no '>'");
    } else if (r & BLOKI_KONIEC_POZA) {
      out_.error(file_, nr, "syntax", "'</>' outside a block");
    } else if (!blank(l)) {
      Finding& w = out_.warning(file_, nr, "outside", "line outside a block is ignored");
      if (l[0] == '<') w.notes.push_back("a block name has at least two characters");
    }
  }
  if (skaner.wewnatrz()) finish(lines.size(), false);
  if (blocks == 0) out_.error(file_, static_cast<int>(lines.size()), "no-blocks", "the screen has no object blocks");
  firmware_areas();
  texts();
}

void Screen::block(const Lines& lines, std::size_t header, std::size_t end, bool closed) {
  const std::string& head = lines[header];
  const int head_nr = static_cast<int>(header) + 1;
  const std::size_t gt = head.find('>');
  std::string name;
  BLOKI_Naglowek(head, &name);
  if (!blank(head.substr(gt + 1))) out_.warning(file_, head_nr, "syntax", "text after '>' is ignored");
  const std::string object = BLOK_Obiekt(number_, head_nr, name);
  if (object.size() > BLOK_NAZWA_MAX)
    out_.error(file_, head_nr, "name",
               "object name '" + object + "' has " + std::to_string(object.size()) +
                   " characters; the compiler takes at most " + std::to_string(BLOK_NAZWA_MAX))
        .notes.push_back("the name is E<screen>L<line>-> and the block name; shorten the block name");
  if (!closed) out_.error(file_, head_nr, "syntax", "block '" + name + "' has no '</>'");
  if (closed && lines[end].find_first_not_of(" \t") != lines[end].find(BLOKI_KONIEC))
    out_.warning(file_, static_cast<int>(end) + 1, "syntax",
                 "'</>' inside this line ends block '" + name + "'; the rest of the line is not read");

  // The type line.
  // None when the block is empty (reported above) or the file ends with its
  // header; `end` is at most the number of lines.
  const std::size_t typ_at = header + 1;
  if (typ_at == end) return;
  const int typ_nr = static_cast<int>(typ_at) + 1;
  const std::string& typ_line = lines[typ_at];
  LINT_TextLine(out_, file_, typ_nr, typ_line);
  if (blank(typ_line) || BLOKI_Komentarz(typ_line)) {
    out_.error(file_, typ_nr, "block-start",
               "the first line of block '" + name + "' must be TYP=, found " +
                   (blank(typ_line) ? std::string("a blank line") : "a comment"));
    return;
  }
  const auto typ_value = LINT_KeyLine(out_, file_, typ_nr, typ_line, {"TYP="}, 0,
                                      [](std::size_t) { return std::string("the first line of a block"); });
  if (!typ_value) return;
  const std::string type = typ_value->substr(0, 32);
  const TypObiektu* t = OBIEKT_Typ(type.c_str());
  if (!t) {
    Finding& f = out_.error(file_, typ_nr, "type", "unknown object type " + LINT_Quote(type));
    std::vector<std::string> names;
    for (const TypObiektu& r : TYPY_OBIEKTOW) names.push_back(r.nazwa);
    LINT_DidYouMean(f, type, names);
    f.notes.push_back("the compiler compiles no further object of this screen");
    return;
  }
  const ObiektDef& def = *t->def;
  const int required = SCHEME_Wymagane(def, t->kod);
  std::vector<std::string> keys;
  for (int j = 0; j < def.liczba; ++j)
    if (const char* k = SCHEME_Klucz(def, j, t->kod)) keys.push_back(k);
    else keys.emplace_back();
  const std::string tname = t->nazwa;
  const auto position = [&](std::size_t j) { return "parameter " + std::to_string(j + 1) + " of " + tname; };
  std::string order;
  for (const std::string& k : keys) order += (order.empty() ? "" : " ") + (k.empty() ? std::string("?") : k);

  State s;
  s.type = t;
  std::size_t count = 0;
  for (std::size_t i = typ_at + 1; i < end; ++i, ++count) {
    const std::string& l = lines[i];
    const int nr = static_cast<int>(i) + 1;
    if (count >= static_cast<std::size_t>(def.liczba)) {
      LINT_TextLine(out_, file_, nr, l);
      if (!blank(l))
        out_.warning(file_, nr, "extra-line",
                     "line ignored: " + tname + " has " + std::to_string(def.liczba) + " parameters (" + order + ")");
      continue;
    }
    const Param& p = def.params[count];
    const Regula kind = p.obsluga->regula;
    const std::string& key = keys[count];
    // A line where the optional condition may stand that holds none drops
    // a condition given on the target line before.
    const auto drops = [&](Finding& f) {
      if (kind != Regula::Warunek || !s.target_condition) return;
      f.severity = Severity::Error;
      f.notes.push_back("it drops the condition of line " + std::to_string(s.target_condition));
    };
    if (blank(l) || BLOKI_Komentarz(l)) {
      if (kind == Regula::Warunek) s.cond.reset();
      const std::string what = blank(l) ? "blank line" : "comment line";
      if (kind == Regula::Warunek && blank(l)) {
        drops(out_.warning(file_, nr, "blank-line",
                           what + " inside block '" + name + "' where the optional " + key + " may stand"));
      } else {
        out_.error(file_, nr, "blank-line",
                   what + " inside block '" + name + "' takes the place of " + position(count) + " (" +
                       (key.empty() ? std::string("?") : key) + ")")
            .notes.push_back("parameters are positional, one line each: " + order);
      }
      continue;
    }
    LINT_TextLine(out_, file_, nr, l);
    if (key.empty()) continue;  // a key set by the type code that its module does not tell
    if (kind == Regula::Warunek && l.find(key) == std::string::npos) {
      // The scheme lets the next object's address line, or a single
      // character, stand where an optional condition may.
      if (ENABLE_BezWarunku(l.c_str())) {
        s.cond.reset();
        drops(out_.warning(file_, nr, "extra-line", "line ignored where the optional " + key + " may stand"));
        continue;
      }
    }
    if (kind == Regula::Warunek && s.target_condition && l.find(key) != std::string::npos)
      out_.warning(file_, nr, "condition",
                   "ENABLE: this condition replaces the one on line " + std::to_string(s.target_condition));
    if (kind == Regula::Cel && l.compare(0, 7, "ENABLE=") == 0) {
      // The condition in place of the target: right for a screen change,
      // which needs no target; any other mode is left without one.
      const AkcjaTryb* m = AKCJA_Tryb(t->kod);
      if (m && m->cel != AkcjaCel::Ekran)
        out_.warning(file_, nr, "target",
                   "a condition stands in place of the target " + key + ": " + tname + " acts on " +
                       (m->cel == AkcjaCel::Flaga ? "flag" : "register") + " 0")
            .notes.push_back("write " + key + " here and the condition on the next line");
      s.cond = condition(nr, l.substr(7));
      s.target_condition = nr;
      continue;
    }
    const std::string lead = LINT_LeadingKey(l);
    const std::size_t before = out_.all().size();
    const auto v = LINT_KeyLine(out_, file_, nr, l, keys, count, position);
    if (kind == Regula::WartoscTrybu && !lead.empty() && lead != key && out_.all().size() > before) {
      // The value key of another mode of the same compiler.
      std::string owners;
      for (const TypObiektu& r : TYPY_OBIEKTOW)
        if (r.def == t->def && def.klucz_trybu && lead == def.klucz_trybu(r.kod))
          owners += (owners.empty() ? "" : ", ") + std::string(r.nazwa);
      if (!owners.empty()) out_.last().notes.push_back("'" + lead + "' is the value line of " + owners + "; " + tname +
                                                        " takes " + key);
    }
    if (!v) continue;
    value(p, kind, nr, key, *v, s);
  }
  if (count < static_cast<std::size_t>(required)) {
    std::string missing;
    for (std::size_t j = count; j < static_cast<std::size_t>(required); ++j) missing += " " + keys[j];
    out_.error(file_, static_cast<int>(std::min(end + 1, lines.size())), "missing-line",
               "block '" + name + "' (" + tname + ") ends after " + std::to_string(count) + " of its " +
                   std::to_string(required) + " required parameters; missing:" + missing);
  }
  edges(*t, name, s);
  layout(*t, name, head_nr, s);
}

void Screen::value(const Param& p, Regula kind, int nr, const std::string& key, const std::string& v, State& s) {
  const Place at{out_, file_, nr, LINT_KeyName(key)};
  const std::string tname = s.type->nazwa;
  switch (kind) {
    case Regula::Brak:
      break;
    case Regula::Tekst:
      s.text = Text{nr, v.substr(0, static_cast<std::size_t>(p.arg))};
      if (v.size() > static_cast<std::size_t>(p.arg))
        out_.warning(file_, nr, "length",
                     at.label() + " " + std::to_string(v.size()) + " characters; the compiler keeps the first " +
                         std::to_string(p.arg));
      break;
    case Regula::X:
      if (auto n = LINT_Int(at, v, p.obsluga->od, p.obsluga->do_)) s.x = static_cast<long>(*n);
      break;
    case Regula::Y:
      if (auto n = LINT_Int(at, v, p.obsluga->od, p.obsluga->do_)) s.y = static_cast<long>(*n);
      break;
    case Regula::W:
      if (auto n = LINT_Int(at, v, p.obsluga->od, p.obsluga->do_)) s.w = static_cast<long>(*n);
      s.w_line = nr;
      break;
    case Regula::SzerokoscDoKrawedzi:
      if (auto n = LINT_Int(at, v, p.obsluga->od, p.obsluga->do_)) {
        const long x = std::max(s.x, 0L);
        if (*n > p.obsluga->do_ - x)
          out_.error(file_, nr, "range",
                     at.label() + " " + std::to_string(*n) + " is out of range " + std::to_string(p.obsluga->od) +
                         ".." + std::to_string(p.obsluga->do_ - x) + ": the icon must end on the screen (X=" +
                         std::to_string(x) + ")");
        else
          s.w = static_cast<long>(*n);
      }
      s.w_line = nr;
      break;
    case Regula::H:
      if (auto n = LINT_Int(at, v, p.obsluga->od, p.obsluga->do_)) s.h = static_cast<long>(*n);
      s.h_line = nr;
      break;
    case Regula::Wyrownanie: {
      // The word parsers of the objects store code 0 for a word they do not
      // know and say so in a warning of their own.
      const int i = LINT_Word(at, v, LINT_Words(SLOWA_WYROWNANIE, 3), Severity::Warning);
      s.rownaj = i >= 0 ? SLOWA_WYROWNANIE[i].code : 0;
      break;
    }
    case Regula::Font:
      if (auto n = LINT_Int(at, v, -32768, 32767)) {
        std::int16_t size = static_cast<std::int16_t>(*n);
        if (!GetFontSize(&size))
          out_.warning(file_, nr, "font", at.label() + " " + std::to_string(*n) + " is not a font size (" + font_sizes() + ")")
              .notes.push_back("the compiler uses " + std::to_string(size));
        s.font = size;
      }
      break;
    case Regula::Kolor:
      LINT_Colour(at, v);
      break;
    case Regula::Sterownik:
      if (auto n = LINT_Int(at, v, -32768, 32767)) {
        if (!SCHEME_SterownikOk(static_cast<std::int16_t>(*n))) {
          out_.error(file_, nr, "controller", at.label() + " controller " + std::to_string(*n) + " does not exist")
              .notes.push_back(LINT_ControllersNote());
        } else {
          s.ster = static_cast<int>(*n);
        }
      }
      break;
    case Regula::Warunek:
      s.cond = condition(nr, v);
      break;
    case Regula::Liczba:
      LINT_Int(at, v, -32768, 32767);
      break;
    case Regula::Minimum:
    case Regula::Maksimum:
      if (auto n = LINT_Int(at, v, -32768, 32767)) (kind == Regula::Minimum ? s.min : s.max) = *n;
      (kind == Regula::Minimum ? s.min_line : s.max_line) = nr;
      break;
    case Regula::Akcja:
      if (LINT_Word(at, v, LINT_Words(SLOWA_AKCJA, 3), Severity::Warning) >= 0) s.akcja = v;
      break;
    case Regula::AkcjaEdycji:
      if (LINT_Word(at, v, LINT_Words(SLOWA_AKCJA, 3), Severity::Warning) >= 0) s.akcja = v;
      if (v == "cedit")
        out_.warning(file_, nr, "word", at.label() + " 'cedit' is not an action of " + tname + " (brak, edit)")
            .notes.push_back("a number field is edited plainly: the compiler uses edit");
      break;
    case Regula::Format: {
      std::vector<std::string> words;
      for (const FormatVar16& f : FORMAT_VAR16_TAB) words.push_back(f.word);
      const int i = LINT_Word(at, v, words, Severity::Warning, "fx1..fx9, fx01..fx09, fx1.1..fx9.1, fx01.1..fx09.1");
      if (i < 0) break;
      // The format parser fits the limits read before into what the format
      // shows.
      const FormatVar16& f = FORMAT_VAR16_TAB[i];
      s.format = &f;
      s.format_line = nr;
      const std::string shows = at.label() + " " + v + " shows " + std::to_string(f.smallest) + ".." +
                                std::to_string(f.largest) + "; ";
      if (s.min && *s.min < f.smallest)
        out_.warning(file_, nr, "range",
                     shows + "MIN=" + std::to_string(*s.min) + " (line " + std::to_string(s.min_line) + ") is below it")
            .notes.push_back("the compiler raises MIN to " + std::to_string(f.smallest));
      if (s.max && *s.max > f.largest)
        out_.warning(file_, nr, "range",
                     shows + "MAX=" + std::to_string(*s.max) + " (line " + std::to_string(s.max_line) + ") is above it")
            .notes.push_back("the compiler lowers MAX to " + std::to_string(f.largest));
      break;
    }
    case Regula::WartoscTrybu: {
      const AkcjaTryb* m = AKCJA_Tryb(s.type->kod);
      if (m && m->cel == AkcjaCel::Flaga) {
        LINT_Int(at, v, 0, 1, Severity::Warning, "a flag is set to 0 or 1: the compiler stores 1");
      } else if (auto n = LINT_Int(at, v, -32768, 32767); n && m && m->cel == AkcjaCel::Ekran) {
        if (*n < 0 || *n >= MyProjekt.ekrany)
          out_.error(file_, nr, "screen",
                     at.label() + " screen " + std::to_string(*n) + " does not exist (" + PROJEKT_FILE +
                         " has EKRANY=" + std::to_string(MyProjekt.ekrany) + ")");
      }
      break;
    }
    case Regula::Cel: {
      const AkcjaTryb* m = AKCJA_Tryb(s.type->kod);
      LINT_Address(at, v, s.ster, m && m->cel == AkcjaCel::Flaga ? Need::Flag : Need::Register, tname);
      break;
    }
    case Regula::Rejestr:
      LINT_Address(at, v, s.ster, Need::Register, tname);
      break;
    case Regula::Adres:
      LINT_Address(at, v, s.ster);
      break;
    case Regula::DrugiAdres:
      if (std::any_of(v.begin(), v.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); })) {
        out_.error(file_, nr, "number", at.label() + " " + LINT_Quote(v) + " is not a number")
            .notes.push_back(key + " takes an address as a number, or -1 for none; names from " + REJESTRY_FILE +
                             " are not looked up on this line");
      } else if (auto n = LINT_Int(at, v, -1, 32767); n && *n != -1) {
        LINT_Area(out_, file_, nr, at.label(), s.ster, static_cast<long>(*n));
      }
      break;
    case Regula::Mruganie:
      LINT_Int(at, v, 0, 1, Severity::Warning, "the compiler stores 0");
      break;
    case Regula::ListaBMP:
    case Regula::ListaTXT:
    case Regula::ListaICON:
    case Regula::ListaALERT:
    case Regula::ListaDYN:
      list(kind, nr, at, v, s);
      break;
    case Regula::ObrazBMP:
    case Regula::ObrazICON: {
      std::string base = v;
      if (base.size() > static_cast<std::size_t>(OBRAZ_NAZWA_MAX)) {
        out_.warning(file_, nr, "length",
                     at.label() + " " + std::to_string(base.size()) + " characters; the compiler keeps the first " +
                         std::to_string(OBRAZ_NAZWA_MAX));
        base.resize(OBRAZ_NAZWA_MAX);
      }
      LINT_CheckPicture(out_, file_, nr, at.label(), base, static_cast<int>(s.w), static_cast<int>(s.h));
      break;
    }
    case Regula::SkokEkranu:
      if (auto n = LINT_Int(at, v, -32768, 32767)) {
        s.icons[key == "P_ICON=" ? 1 : 0] = *n != -1;
        if (*n != -1 && (*n < 0 || *n >= MyProjekt.ekrany))
          out_.warning(file_, nr, "screen",
                       at.label() + " screen " + std::to_string(*n) + " does not exist (" + PROJEKT_FILE +
                           " has EKRANY=" + std::to_string(MyProjekt.ekrany) + ")")
              .notes.push_back("the compiler jumps to screen 0; -1 means no icon");
      }
      break;
  }
}

// A list line: the list file read by its reader, with the object's size for
// the pictures and the most entries its reader takes (a text list edited by
// the operator holds fewer).
void Screen::list(Regula kind, int nr, const Place& at, const std::string& v, State& s) {
  ListKind k = ListKind::BMP;
  int most = LISTA_OBRAZY_MAX;
  switch (kind) {
    case Regula::ListaICON:
      k = ListKind::ICON;
      break;
    case Regula::ListaTXT:
      k = ListKind::TXT;
      most = (s.akcja == "edit" ? LISTA_TXT_EDIT_MAX : LISTA_MAX) - 1;
      break;
    case Regula::ListaALERT:
      k = ListKind::ALERT;
      most = LISTA_MAX - 1;
      break;
    case Regula::ListaDYN:
      k = ListKind::DYN;
      most = LISTA_DYN_MAX - 1;
      break;
    default:
      break;
  }
  if (k == ListKind::TXT || k == ListKind::ALERT) s.text_lists.push_back({nr, v, k});
  const auto n = LINT_CheckList(out_, file_, nr, at.label(), v, k, most, static_cast<int>(std::max(s.w, 0L)),
                                static_cast<int>(std::max(s.h, 0L)));
  if (kind != Regula::ListaTXT || s.list_lines >= 2) return;
  s.lists[s.list_lines] = n;
  s.list_names[s.list_lines] = v;
  if (++s.list_lines < 2 || !s.lists[0] || !s.lists[1] || *s.lists[0] == *s.lists[1]) return;
  // The two lists are shown side by side.
  out_.warning(file_, nr, "list-size",
               at.label() + " '" + v + ".txt' has " + std::to_string(*s.lists[1]) + " entries, '" + s.list_names[0] +
                   ".txt' " + std::to_string(*s.lists[0]))
      .notes.push_back("the compiler gives both lists " + std::to_string(std::min(*s.lists[0], *s.lists[1])) +
                       " entries");
}

std::optional<Cond> Screen::condition(int nr, const std::string& v) {
  const std::string label = "ENABLE:";
  const WarunekTekstu parts = ENABLE_Rozbierz(v);
  const std::size_t comma = parts.przecinek;
  if (comma == WarunekTekstu::BRAK) {
    out_.error(file_, nr, "condition", label + " no ',' after the controller number")
        .notes.push_back("a condition is ENABLE=controller,register=value");
    return std::nullopt;
  }
  int controller = -1;
  {
    const Place at{out_, file_, nr, "ENABLE", "controller"};
    if (auto n = LINT_Int(at, v.substr(0, comma), -32768, 32767)) {
      if (SCHEME_SterownikOk(static_cast<std::int16_t>(*n)))
        controller = static_cast<int>(*n);
      else
        out_.error(file_, nr, "controller", label + " controller " + std::to_string(*n) + " does not exist")
            .notes.push_back(LINT_ControllersNote());
    }
  }
  const std::string rest = v.substr(comma + 1);
  std::vector<std::size_t> signs;
  for (std::size_t i = 0; i < rest.size(); ++i)
    if (rest[i] && std::strchr(ENABLE_ZNAKI, rest[i])) signs.push_back(i);
  if (parts.znak == WarunekTekstu::BRAK) {
    out_.error(file_, nr, "condition", label + " no comparison sign (=, !, <, >) after the register");
    return std::nullopt;
  }
  const std::size_t sign = parts.znak - (comma + 1);
  if (signs.empty()) {
    out_.warning(file_, nr, "condition", label + " ';' is read as '='").notes.push_back("write '='");
  } else if (signs.size() > 1) {
    const std::string two = rest.substr(signs[0], 2);
    Finding& f = out_.error(file_, nr, "condition", "");
    if (signs[1] == signs[0] + 1) {
      f.message = label + " '" + two + "' is not a comparison sign";
      if (two == "==")
        f.notes.push_back("the compiler reads '=' and then the value '" + rest.substr(signs[1]) +
                          "' as 0, so the condition compares with 0; write a single '='");
      else if (two == "!=")
        f.notes.push_back("the compiler takes the '=' and looks up the register '" + rest.substr(0, signs[1]) +
                          "'; write '!' alone: " + rest.substr(0, signs[0]) + "!" + rest.substr(signs[1] + 1));
      else if (two == ">=" || two == "=>")
        f.notes.push_back("there is no '>='; write '>' with the value less one");
      else if (two == "<=" || two == "=<")
        f.notes.push_back("there is no '<='; write '<' with the value plus one");
      else
        f.notes.push_back("use one of =, !, <, >");
    } else {
      f.message = label + " more than one comparison sign in " + LINT_Quote(rest);
    }
    return std::nullopt;
  }
  const std::string reg = rest.substr(0, sign), val = rest.substr(sign + 1);
  if (val.empty()) {
    out_.error(file_, nr, "condition", label + " no value after '" + rest.substr(sign, 1) + "'")
        .notes.push_back("the compiler compares with 0");
  }
  std::optional<long long> value;
  if (!val.empty()) value = LINT_Int(Place{out_, file_, nr, "ENABLE", "value"}, val, -32768, 32767);
  long a = -1;
  if (reg.empty()) {
    out_.error(file_, nr, "condition", label + " no register before '" + rest.substr(sign, 1) + "'")
        .notes.push_back("the compiler uses address 0");
  } else if (ADRMDB_Liczba(reg.c_str())) {
    if (auto n = LINT_Int(Place{out_, file_, nr, "ENABLE", "address"}, reg, 0, 65535)) a = static_cast<long>(*n);
  } else {
    const Lookup r = LINT_Register(out_, file_, nr, label, reg);
    if (r.found) a = r.address;
  }
  // The compiler takes the address as a signed 16-bit number: 0xFFFF is
  // its "no condition", which keeps only the controller number, and 32768
  // and above are negative, below every area.
  if (a == BRAK_WARUNKU) {
    out_.warning(file_, nr, "condition", label + " address 65535 sets no condition: the object is always shown")
        .notes.push_back("the compiler keeps only the controller number of this line");
    return std::nullopt;
  }
  if (a >= 0x8000) {
    out_.error(file_, nr, "address",
               label + " address " + std::to_string(a) + " is read as " + std::to_string(a - 0x10000) +
                   ", outside every register and flag area");
    return std::nullopt;
  }
  if (a < 0 || controller < 0 || !LINT_Area(out_, file_, nr, label, controller, a)) return std::nullopt;
  if (!value || *value < -32768 || *value > 32767) return std::nullopt;
  return Cond{nr, controller, a, parts.kod, static_cast<std::int16_t>(*value)};
}

// The compiler stores X, Y, W and H as written, whatever part of the box
// lies past the screen: what the panel shows of it the firmware decides.
void Screen::edges(const TypObiektu& t, const std::string& name, const State& s) {
  const std::string what = std::string(t.nazwa) + " '" + name + "'";
  const auto past = [&](int line, const char* edge, const char* axis, long from, long size, int screen,
                        const char* keys) {
    out_.warning(file_, line, "edge",
                 what + " runs past the " + edge + " edge of the screen: it spans " + axis + "=" +
                     std::to_string(from) + ".." + std::to_string(from + size - 1) + ", the screen 0.." +
                     std::to_string(screen - 1))
        .notes.push_back(std::string("the image holds ") + keys + " as written; the firmware decides what it shows "
                         "past the edge");
  };
  // X and Y are the object's top left corner; ROWNAJ= places what the
  // object shows inside its own W x H.
  if (s.x >= 0 && s.w > 0 && s.w_line && s.x + s.w > EKRAN_W) past(s.w_line, "right", "x", s.x, s.w, EKRAN_W, "X= and W=");
  if (s.y >= 0 && s.h > 0 && s.h_line && s.y + s.h > EKRAN_H)
    past(s.h_line, "bottom", "y", s.y, s.h, EKRAN_H, "Y= and H=");
}


std::string span(const char* axis, long from, long size) {
  return std::string(axis) + "=" + std::to_string(from) + ".." + std::to_string(from + size - 1);
}

std::string alignment(std::uint8_t rownaj) {
  for (const OpcjaSlowo& w : SLOWA_WYROWNANIE)
    if (w.code == rownaj) return w.word;
  return SLOWA_WYROWNANIE[0].word;
}

// "the checker takes 14 pixels a character at FONT=24 ...; the firmware
// decides": the assumptions of src/objects/metryki.h behind a finding.
std::string assumed_width(int font) {
  return "the checker takes " + std::to_string(METRYKI_SzerokoscZnaku(font)) + " pixels a character at FONT=" +
         std::to_string(font);
}

// A text with no box of its own, `chars` characters at the object's FONT=
// from X, Y by its ROWNAJ=: reported where it runs past an edge of the
// screen. Gives its box.
std::optional<Touch> Screen::free_text(const std::string& what, const State& s, int line, const std::string& desc,
                                       std::size_t chars) {
  if (s.x < 0 || s.y < 0 || s.font <= 0 || chars == 0) return std::nullopt;
  const long w = METRYKI_SzerokoscTekstu(s.font, chars);
  const long h = METRYKI_WysokoscTekstu(s.font);
  const long left = METRYKI_LewaKrawedzTekstu(static_cast<int>(s.x), s.rownaj, static_cast<int>(w));
  const std::string at = what + ": " + desc + " at FONT=" + std::to_string(s.font) + " runs past the ";
  const std::string anchor = assumed_width(s.font) + " and X=" + std::to_string(s.x) + " as the text's " +
                             (s.rownaj == WYROWNANIE_DO_PRAWEJ   ? "right edge"
                              : s.rownaj == WYROWNANIE_CENTRALNIE ? "middle"
                                                                  : "left edge") +
                             " (ROWNAJ=" + alignment(s.rownaj) + "); the firmware decides";
  if (left < 0)
    out_.warning(file_, line, "text-overflow",
                 at + "left edge of the screen: it spans " + span("x", left, w) + ", the screen 0.." +
                     std::to_string(EKRAN_W - 1))
        .notes.push_back(anchor);
  if (left + w > EKRAN_W)
    out_.warning(file_, line, "text-overflow",
                 at + "right edge of the screen: it spans " + span("x", left, w) + ", the screen 0.." +
                     std::to_string(EKRAN_W - 1))
        .notes.push_back(anchor);
  if (s.y + h > EKRAN_H)
    out_.warning(file_, line, "text-overflow",
                 at + "bottom edge of the screen: it spans " + span("y", s.y, h) + ", the screen 0.." +
                     std::to_string(EKRAN_H - 1))
        .notes.push_back("the checker takes a text at FONT=" + std::to_string(s.font) + " as " + std::to_string(h) +
                         " pixels high from Y=" + std::to_string(s.y) + "; the firmware decides");
  return Touch{desc, line, left, s.y, w, h, s.cond};
}

// The text an object draws inside its own W x H box (a key's caption, a
// frame's name): reported when it is wider, or (a caption) higher, than
// the box.
void Screen::boxed_text(const std::string& what, const State& s, int font, bool caption) {
  if (!s.text || s.text->text.empty() || font <= 0) return;
  const std::string desc = (caption ? "caption '" : "name '") + s.text->text + "'";
  const std::string how =
      caption ? "the checker takes a key's caption at FONT=" + std::to_string(font) + " and " +
                    std::to_string(METRYKI_SzerokoscZnaku(font)) + " pixels a character; the firmware decides"
              : assumed_width(font) + "; the firmware decides";
  const long w = METRYKI_SzerokoscTekstu(font, s.text->text.size());
  if (s.w > 0 && w > s.w)
    out_.warning(file_, s.text->line, "text-overflow",
                 what + ": " + desc + " at FONT=" + std::to_string(font) + " is " + std::to_string(w) +
                     " pixels wide, wider than its W=" + std::to_string(s.w) + " (line " + std::to_string(s.w_line) +
                     ")")
        .notes.push_back(how);
  const long h = METRYKI_WysokoscTekstu(font);
  if (caption && s.h > 0 && h > s.h)
    out_.warning(file_, s.text->line, "text-overflow",
                 what + ": " + desc + " at FONT=" + std::to_string(font) + " is " + std::to_string(h) +
                     " pixels high, higher than its H=" + std::to_string(s.h) + " (line " + std::to_string(s.h_line) +
                     ")")
        .notes.push_back(how);
}

// The entries of the object's text and alert lists, each list at its own
// line: its widest entry as the compiler stores it (cut) against the
// screen's edges. Gives the box of the widest entry of all.
std::optional<Touch> Screen::list_texts(const std::string& what, const State& s) {
  std::optional<Touch> widest;
  for (std::size_t i = 0; i < s.text_lists.size(); ++i) {
    const State::ListLine& l = s.text_lists[i];
    // A text list that names one file on both its lines shows it once.
    if (i > 0 && l.name == s.text_lists[0].name) continue;
    const std::string list = l.name + ".txt";
    const TextFile& f = LINT_Read(out_, list);
    if (!f.exists) continue;
    const bool alert = l.kind == ListKind::ALERT;
    const std::size_t cut = static_cast<std::size_t>(alert ? LISTA_ALERT_CIECIE : LISTA_TXT_CIECIE);
    const int most = (alert || s.akcja != "edit" ? LISTA_MAX : LISTA_TXT_EDIT_MAX) - 1;
    const int field = WPIS_Format(l.kind).liczba - 1;  // the text ends the line
    std::size_t chars = 0;
    int at = 0, over = 0;
    std::vector<std::size_t> sizes;
    for (std::size_t k = 0; k < f.lines.size() && k < static_cast<std::size_t>(most); ++k) {
      const PodzialWpisu p = WPIS_Podziel(l.kind, f.lines.view(k));
      if (!p.caly()) break;  // the reader stops here
      const std::size_t n = std::min(p.pola[field].size(), cut);
      sizes.push_back(n);
      if (n > chars) {
        chars = n;
        at = static_cast<int>(k) + 1;
      }
    }
    if (chars == 0) continue;
    const std::string text = std::string(f.lines.view(static_cast<std::size_t>(at - 1)));
    const PodzialWpisu p = WPIS_Podziel(l.kind, text);
    const std::string entry = std::string(p.pola[field].substr(0, cut));
    const std::size_t before = out_.all().size();
    const auto box = free_text(what, s, l.line, "entry '" + entry + "' (" + list + ":" + std::to_string(at) + ")", chars);
    if (out_.all().size() > before && s.x >= 0) {
      // How many of the entries run past the edges the widest one does.
      for (std::size_t n : sizes) {
        const long w = METRYKI_SzerokoscTekstu(s.font, n);
        const long left = METRYKI_LewaKrawedzTekstu(static_cast<int>(s.x), s.rownaj, static_cast<int>(w));
        if (n > 0 && (left < 0 || left + w > EKRAN_W)) ++over;
      }
      if (over > 1)
        out_.last().notes.push_back(std::to_string(over) + " of the " + std::to_string(sizes.size()) + " entries of " +
                                    list + " run past the edge");
    }
    if (box && (!widest || box->w > widest->w)) widest = box;
  }
  return widest;
}

// Two objects of the screen that take touches in one place: the firmware
// decides which of them acts. Display conditions on one register that
// cannot hold at the same time (=1 and =2, =1 and !1, <5 and >4) keep them
// apart; the register's value is compared as signed and as unsigned 16
// bits alike, since the checker does not know which.
bool holds(const Cond& c, std::uint16_t raw, bool is_signed) {
  const long v = is_signed ? static_cast<long>(static_cast<std::int16_t>(raw)) : static_cast<long>(raw);
  const long w = is_signed ? static_cast<long>(c.value) : static_cast<long>(static_cast<std::uint16_t>(c.value));
  switch (c.kod) {
    case ENABLE_ROWNE: return v == w;
    case ENABLE_ROZNE: return v != w;
    case ENABLE_MNIEJSZE: return v < w;
    case ENABLE_WIEKSZE: return v > w;
    default: return true;
  }
}

bool never_together(const std::optional<Cond>& a, const std::optional<Cond>& b) {
  if (!a || !b || a->ster != b->ster || a->adr != b->adr) return false;
  // The values where both hold, if any, begin at the smallest value or
  // where one of the two begins to hold: at its value or just after it.
  for (const bool is_signed : {true, false}) {
    std::vector<std::uint16_t> from{static_cast<std::uint16_t>(is_signed ? 0x8000 : 0)};
    for (const Cond* c : {&*a, &*b}) {
      from.push_back(static_cast<std::uint16_t>(c->value));
      from.push_back(static_cast<std::uint16_t>(static_cast<std::uint16_t>(c->value) + 1));
    }
    for (const std::uint16_t v : from)
      if (holds(*a, v, is_signed) && holds(*b, v, is_signed)) return false;
  }
  return true;
}

// The notes of two objects in one place whose display conditions may hold
// at once.
void condition_notes(Finding& f, const Touch& a, const Touch& b) {
  if (a.cond && b.cond)
    f.notes.push_back("their display conditions (lines " + std::to_string(a.cond->line) + " and " +
                      std::to_string(b.cond->line) + ") can hold at the same time");
  else if (a.cond || b.cond)
    f.notes.push_back("only " + (a.cond ? a.what : b.what) + " has a display condition (line " +
                      std::to_string((a.cond ? a.cond : b.cond)->line) + "); they overlap while it holds");
}

// The pixels two boxes share, as a box of width or height 0 when none.
Touch shared(const Touch& a, long x, long y, long w, long h) {
  const long x0 = std::max(a.x, x), x1 = std::min(a.x + a.w, x + w);
  const long y0 = std::max(a.y, y), y1 = std::min(a.y + a.h, y + h);
  return Touch{"", 0, x0, y0, std::max(0L, x1 - x0), std::max(0L, y1 - y0), std::nullopt};
}

std::string spans(const Touch& b) { return span("x", b.x, b.w) + ", " + span("y", b.y, b.h); }

void Screen::overlaps(const Touch& b) {
  for (const Touch& a : touch_) {
    const Touch both = shared(a, b.x, b.y, b.w, b.h);
    if (both.w == 0 || both.h == 0 || never_together(a.cond, b.cond)) continue;
    Finding& f = out_.warning(file_, b.head, "overlap",
                              b.what + " overlaps " + a.what + " (line " + std::to_string(a.head) +
                                  "): both take touches at " + spans(both));
    f.notes.push_back("the firmware decides which of the two acts on a touch there");
    condition_notes(f, a, b);
  }
  touch_.push_back(b);
}

// The title bar, the status indicator and the alert box are drawn where the
// firmware puts them, not where a line of the project says: what a project
// places there is hidden by them, or hides them.
void Screen::firmware_areas() {
  if (bar_) {
    const MetrykiProstokat band = METRYKI_PasekTytulu();
    const std::string how = "the checker takes the title bar as a band " + std::to_string(band.h) +
                            " pixels high across the top of the screen, with a " + std::to_string(band.h) + " x " +
                            std::to_string(band.h) + " square at each end for an icon; the firmware decides";
    for (const Placed& p : placed_) {
      bool under_icon = false;
      for (const bool right : {false, true}) {
        const MetrykiProstokat icon = METRYKI_IkonaPaska(right);
        const Touch both = shared(p.at, icon.x, icon.y, icon.w, icon.h);
        if (!bar_->icons[right ? 1 : 0] || both.w == 0 || both.h == 0) continue;
        under_icon = true;
        Finding& f = out_.warning(file_, p.at.head, "title-bar",
                                  p.at.what + " lies under the title bar's " + (right ? "right" : "left") + " icon (" +
                                      bar_->what + ", line " + std::to_string(bar_->head) + "): they share " +
                                      spans(both));
        if (p.touched) f.notes.push_back("a touch there jumps to the icon's screen or acts, as the firmware decides");
        f.notes.push_back(how);
      }
      const Touch both = shared(p.at, band.x, band.y, band.w, band.h);
      if (under_icon || !p.drawn || both.w == 0 || both.h == 0) continue;
      out_.warning(file_, p.at.head, "title-bar",
                   p.at.what + " lies under the title bar (" + bar_->what + ", line " + std::to_string(bar_->head) +
                       "): they share " + spans(both))
          .notes.push_back(how);
    }
  }
  for (std::size_t i = 0; i < placed_.size(); ++i) {
    const Placed& st = placed_[i];
    if (st.kind != Placed::Status) continue;
    for (std::size_t j = 0; j < placed_.size(); ++j) {
      const Placed& o = placed_[j];
      // Two indicators in one place are told once, at the later one.
      if (j == i || !o.drawn || (o.kind == Placed::Status && j > i)) continue;
      const Touch both = shared(st.at, o.at.x, o.at.y, o.at.w, o.at.h);
      if (both.w == 0 || both.h == 0 || never_together(st.at.cond, o.at.cond)) continue;
      Finding& f = out_.warning(file_, st.at.head, "status",
                                st.at.what + " and " + o.at.what + " (line " + std::to_string(o.at.head) +
                                    ") are drawn in one place: they share " + spans(both));
      condition_notes(f, st.at, o.at);
      f.notes.push_back("the checker takes the status indicator as a " + std::to_string(METRYKI.status_size) + " x " +
                        std::to_string(METRYKI.status_size) + " square from X, Y; the firmware decides");
    }
  }
  if (alert_box_) {
    const MetrykiProstokat box = METRYKI_OknoAlarmow();
    for (const Placed& p : placed_) {
      const Touch both = shared(p.at, box.x, box.y, box.w, box.h);
      if (!p.touched || both.w == 0 || both.h == 0) continue;
      out_.warning(file_, p.at.head, "alert-box",
                   p.at.what + " takes touches inside the alert box (" + alert_box_->what + ", line " +
                       std::to_string(alert_box_->head) + "): they share " + spans(both))
          .notes.push_back("the checker takes the alert box to open at " + span("x", box.x, box.w) + ", " +
                           span("y", box.y, box.h) + " over the screen while an alert holds; the firmware decides");
    }
  }
}

// Texts drawn over each other, and a text that starts inside a frame and
// runs past its line. Its frame is the smallest whose inside holds the
// point the text's X= and Y= name.
void Screen::texts() {
  const int line = METRYKI.frame_line;
  for (std::size_t j = 0; j < placed_.size(); ++j) {
    const Placed& b = placed_[j];
    if (b.kind != Placed::Text) continue;
    for (std::size_t i = 0; i < j; ++i) {
      const Placed& a = placed_[i];
      if (a.kind != Placed::Text) continue;
      const Touch both = shared(a.at, b.at.x, b.at.y, b.at.w, b.at.h);
      if (both.w == 0 || both.h == 0 || never_together(a.at.cond, b.at.cond)) continue;
      Finding& f = out_.warning(file_, b.at.head, "text-overlap",
                                b.at.what + " and " + a.at.what + " (line " + std::to_string(a.at.head) +
                                    ") draw their texts over each other: they share " + spans(both));
      condition_notes(f, a.at, b.at);
      f.notes.push_back("the checker takes " + std::to_string(METRYKI_SzerokoscZnaku(a.font)) +
                        " pixels a character at FONT=" + std::to_string(a.font) + " and " +
                        std::to_string(METRYKI_SzerokoscZnaku(b.font)) + " at FONT=" + std::to_string(b.font) +
                        ", each as high as its size; the firmware decides");
    }
    const Placed* own = nullptr;
    long inside_x = 0, inside_y = 0, inside_w = 0, inside_h = 0;
    for (const Placed& fr : placed_) {
      if (fr.kind != Placed::Frame || never_together(fr.at.cond, b.at.cond)) continue;
      const long x = fr.at.x + line, y = fr.at.y + line, w = fr.at.w - 2 * line, h = fr.at.h - 2 * line;
      if (b.anchor_x < x || b.anchor_x >= x + w || b.at.y < y || b.at.y >= y + h) continue;
      if (own && w * h >= inside_w * inside_h) continue;
      own = &fr;
      inside_x = x, inside_y = y, inside_w = w, inside_h = h;
    }
    if (!own) continue;
    const Touch in = shared(b.at, inside_x, inside_y, inside_w, inside_h);
    if (in.w == b.at.w && in.h == b.at.h) continue;
    out_.warning(file_, b.line, "text-overflow",
                 b.at.what + ": " + b.desc + " at FONT=" + std::to_string(b.font) + " runs past its frame " +
                     own->at.what + " (line " + std::to_string(own->at.head) + "): it spans " + spans(b.at) +
                     ", inside the frame's line " + span("x", inside_x, inside_w) + ", " +
                     span("y", inside_y, inside_h))
        .notes.push_back(assumed_width(b.font) + " and the frame's line " + std::to_string(line) +
                         " pixel wide inside its W x H; the firmware decides");
  }
}

// What the object draws as text against the screen's edges and its own box,
// and where it takes touches: keys and action areas, and the fields and
// lists the operator edits (AKCJA=edit or cedit).
void Screen::layout(const TypObiektu& t, const std::string& name, int head, const State& s) {
  // The compiler skips the blocks past the last it stores: they are never
  // shown, and a file of many blocks costs no more than 48 to each.
  if (index_ > MAX_OBJ) return;
  const std::string what = std::string(t.nazwa) + " '" + name + "'";
  const bool key = t.def == &BUTTON_DEF;
  std::optional<Touch> text;
  if (t.def == &TEKST_DEF && s.text)
    text = free_text(what, s, s.text->line, "text '" + s.text->text + "'", s.text->text.size());
  else if (t.def == &VAR16_DEF && s.format)
    text = free_text(what, s, s.format_line,
                     "the number of FORMAT=" + std::string(s.format->word) + " (" +
                         std::to_string(METRYKI_ZnakiLiczby(*s.format)) + " characters)",
                     static_cast<std::size_t>(METRYKI_ZnakiLiczby(*s.format)));
  else if (!s.text_lists.empty())
    text = list_texts(what, s);
  else if (key)
    boxed_text(what, s, METRYKI_FONT_KLAWISZA, true);
  else if (t.def == &FRAME_DEF)
    boxed_text(what, s, s.font, false);

  const bool touched = AKCJA_Tryb(t.kod) != nullptr || s.akcja == "edit" || s.akcja == "cedit";
  const bool boxed = s.x >= 0 && s.y >= 0 && s.w > 0 && s.h > 0;
  if (touched) {
    if (boxed)
      overlaps(Touch{what, head, s.x, s.y, s.w, s.h, s.cond});
    else if (text)
      overlaps(Touch{what, head, text->x, text->y, text->w, text->h, s.cond});
  }

  // Where the object stands on the screen, as the preview draws it.
  if (t.def == &TITLEBAR_DEF) {
    bar_ = Bar{what, head, {s.icons[0], s.icons[1]}};
    return;
  }
  if (t.def == &BOXALERT_DEF) {
    alert_box_ = Touch{what, head, 0, 0, 0, 0, std::nullopt};
    return;
  }
  Placed p;
  p.at = Touch{what, head, 0, 0, 0, 0, s.cond};
  p.drawn = t.def != &AKCJA_DEF;
  p.touched = touched;
  if (text) {
    p.kind = Placed::Text;
    p.at.x = text->x, p.at.y = text->y, p.at.w = text->w, p.at.h = text->h;
    p.desc = text->what;
    p.line = text->head;
    p.font = s.font;
    p.anchor_x = s.rownaj == WYROWNANIE_DO_PRAWEJ ? s.x - 1 : s.x;
  } else if (boxed) {
    p.kind = t.def == &FRAME_DEF ? Placed::Frame : Placed::Other;
    p.at.x = s.x, p.at.y = s.y, p.at.w = s.w, p.at.h = s.h;
  } else if (t.def == &SYGNALBAR_DEF && s.x >= 0 && s.y >= 0) {
    const MetrykiProstokat r = METRYKI_Status(static_cast<int>(s.x), static_cast<int>(s.y));
    p.kind = Placed::Status;
    p.at.x = r.x, p.at.y = r.y, p.at.w = r.w, p.at.h = r.h;
  } else if (t.def == &SEPARATOR_DEF && s.y >= 0) {
    p.at.y = s.y, p.at.w = EKRAN_W, p.at.h = METRYKI.separator_rows;
  } else if (t.def == &PROGRAMBAR_DEF && s.x >= 0 && s.y >= 0) {
    p.at.w = METRYKI.program_w, p.at.h = METRYKI.program_h + METRYKI.program_tick_h;
    p.at.x = METRYKI_LewaKrawedzTekstu(static_cast<int>(s.x), s.rownaj, static_cast<int>(p.at.w));
    p.at.y = s.y;
  } else {
    return;
  }
  placed_.push_back(std::move(p));
}
}  // namespace

std::vector<std::string> LINT_RowsWithoutCheck() {
  std::vector<std::string> rows;
  for (const TypObiektu& t : TYPY_OBIEKTOW) {
    if (!t.def) continue;
    for (int j = 0; j < t.def->liczba; ++j)
      if (t.def->params[j].obsluga->regula == Regula::Brak)
        rows.push_back(std::string(t.nazwa) + " " + (t.def->params[j].key ? t.def->params[j].key : "(value line)"));
  }
  return rows;
}

void LINT_CheckScreens(LintRun& out) {
  for (int i = 0; i < MyProjekt.ekrany && i < PROJEKT_MAX_EKRANOW; ++i) {
    Screen(out, BLOK_PlikEkranu(i), i).check();
  }
}
