// List files "<name>.txt": one entry a line, read by the list reader of the
// object that names the file. Every entry is checked the way its reader
// takes it apart (lists/wpisy.h): separators, numbers, texts, colours,
// pictures, and the controllers, addresses and values of the conditional
// entries.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <tuple>

#include "base/platform.h"
#include "binding/adresmdb.h"
#include "lists/listy.h"
#include "lists/wpisy.h"
#include "lint/project.h"
#include "source/bloki.h"
#include "source/params.h"
#include "source/projekt.h"
#include "source/sterownik.h"
#include "lint/values.h"

namespace {

struct Form {
  std::string name;   // "bitmap list"
  std::string entry;  // the fields of an entry line
};
Form form(ListKind k) {
  const std::string entry = WPIS_Wzor(k);
  switch (k) {
    case ListKind::BMP: return {"bitmap list", entry};
    case ListKind::TXT: return {"text list", entry};
    case ListKind::ICON: return {"icon list", entry};
    case ListKind::ALERT: return {"alert list", entry};
    case ListKind::DYN: return {"dynamic bitmap list", entry + " (= or !, <, >)"};
  }
  return {"list", ""};
}

// How the reading of one entry ends for the compiler.
enum class Entry { Ok, Stop, Reject };

// "a bitmap list", "an icon list".
std::string with_article(ListKind k) {
  const std::string name = form(k).name;
  return (std::strchr("aeiou", name[0]) ? "an " : "a ") + name;
}

bool blank(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }

std::string str(std::string_view v) { return std::string(v); }

// One reading of a list file, for one object's reader.
class ListFile {
 public:
  ListFile(LintRun& out, std::string file, ListKind kind, int most, int w, int h)
      : out_(out), file_(std::move(file)), kind_(kind), most_(most), w_(w), h_(h) {}

  // The entries of the table, or nothing when the compiler stores none.
  // With `head_only`, the lines past the reader's limit were checked by an
  // earlier reading of the same kind and limit: their findings and whether
  // they keep the table (`tail_ok`) are the same, whatever the pictures' size.
  std::optional<int> check(const TextFile& f, bool head_only, bool& tail_ok);

 private:
  Entry entry(int nr, const std::string& line);
  Entry bitmap(int nr, const std::string& line);
  Entry text(int nr, const std::string& line);
  Entry icon(int nr, const std::string& line);
  Entry alert(int nr, const std::string& line);
  Entry dynamic(int nr, const std::string& line);

  // The ";" that ends field `missing` of the kind's entry is not there.
  Entry separator(int nr, const std::string& line, int missing);
  Entry rejected();
  void value(int nr, const std::string& text);
  std::optional<long long> number(int nr, const std::string& part, const std::string& text, long long lo,
                                  long long hi, Severity range = Severity::Error, const std::string& note = "");
  std::optional<long> address(int nr, const std::string& text, Entry& e);
  void conditional(int nr, const std::string& controller, std::optional<long> address, const std::string& value,
                   Entry& e);
  void picture(int nr, const std::string& base) { LINT_CheckPicture(out_, file_, nr, "", base, w_, h_); }

  LintRun& out_;
  std::string file_;
  ListKind kind_;
  int most_, w_, h_;
  bool ended_ = false;  // the compiler stopped reading or rejected the object
};

std::optional<int> ListFile::check(const TextFile& f, bool head_only, bool& tail_ok) {
  const int lines = static_cast<int>(f.lines.size());
  const bool conditional = kind_ == ListKind::ALERT || kind_ == ListKind::DYN;
  bool table = true;
  for (int k = 0; k < std::min(lines, most_); ++k)
    if (entry(k + 1, f.lines[static_cast<std::size_t>(k)]) != Entry::Ok) table = false;
  if (!head_only) {
    tail_ok = true;
    // The reader stops after the line past its limit of a conditional list.
    for (int k = most_; k < lines && !conditional; ++k) {
      const std::string_view l = f.lines.view(static_cast<std::size_t>(k));
      if (!WPIS_Podziel(kind_, l).ma(0) && separator(k + 1, str(l), 0) != Entry::Ok)
        tail_ok = false;
    }
  }
  table = table && tail_ok;
  if (lines > most_) {
    const std::string edited = kind_ == ListKind::TXT && most_ == LISTA_TXT_EDIT_MAX - 1
                                   ? " edited by the operator (AKCJA=edit)"
                                   : "";
    out_.warning(file_, most_ + 1, "list-size",
                 (conditional ? "more than " + std::to_string(most_)
                              : std::to_string(lines)) +
                     " entries; " + with_article(kind_) + edited + " holds at most " + std::to_string(most_))
        .notes.push_back("the compiler keeps the first " + std::to_string(most_) +
                         (conditional ? " and reads no line after this one" : ""));
  }
  if (!table) return std::nullopt;
  return std::min(lines, most_);
}

Entry ListFile::entry(int nr, const std::string& line) {
  switch (kind_) {
    case ListKind::BMP: return bitmap(nr, line);
    case ListKind::TXT: return text(nr, line);
    case ListKind::ICON: return icon(nr, line);
    case ListKind::ALERT: return alert(nr, line);
    case ListKind::DYN: return dynamic(nr, line);
  }
  return Entry::Ok;
}

Entry ListFile::separator(int nr, const std::string& line, int missing) {
  const bool comment = BLOKI_Komentarz(line);
  Finding& f = out_.error(file_, nr, "list",
                          blank(line)  ? "blank line: every line of a list file is an entry"
                          : comment    ? "comment line: a list file has no comments, every line is an entry"
                                       : "no ';' after the " + std::string(WPIS_Format(kind_).pola[missing].nazwa));
  f.notes.push_back("an entry of " + with_article(kind_) + " is " + form(kind_).entry);
  if (!ended_)
    f.notes.push_back("the compiler stops reading " + file_ + " here and stores no table: the list is empty");
  ended_ = true;
  return Entry::Stop;
}

Entry ListFile::rejected() {
  if (!ended_) out_.last().notes.push_back("the compiler rejects the object that names " + file_);
  ended_ = true;
  return Entry::Reject;
}

// A number field: the reader takes what the number parser gives, without the
// check of a parameter line.
std::optional<long long> ListFile::number(int nr, const std::string& part, const std::string& text, long long lo,
                                          long long hi, Severity range, const std::string& note) {
  LintRun scratch = out_.scratch();
  const auto v = LINT_Int(Place{scratch, file_, nr, part}, text, lo, hi, range, note);
  for (Finding f : scratch.all()) {
    const std::string tail = "is not an integer";
    if (f.message.size() >= tail.size() && f.message.compare(f.message.size() - tail.size(), tail.size(), tail) == 0)
      f.notes.push_back("the compiler reads " + std::to_string(PARAM_Atoi16(text.c_str())));
    out_.add(f);
  }
  return v;
}

// The value of a plain list's entry: a signed 16-bit number, compared with
// the object's register.
void ListFile::value(int nr, const std::string& text) { number(nr, "value", text, INT16_MIN, INT16_MAX); }

Entry ListFile::bitmap(int nr, const std::string& line) {
  const PodzialWpisu p = WPIS_Podziel(kind_, line);
  if (!p.caly()) return separator(nr, line, p.brak);
  value(nr, str(p.pola[0]));
  picture(nr, str(p.pola[1]));
  return Entry::Ok;
}

Entry ListFile::text(int nr, const std::string& line) {
  const PodzialWpisu p = WPIS_Podziel(kind_, line);
  if (!p.caly()) return separator(nr, line, p.brak);
  value(nr, str(p.pola[0]));
  const std::size_t n = p.pola[1].size();
  if (n > static_cast<std::size_t>(LISTA_TXT_DLUGOSC))
    out_.warning(file_, nr, "length",
                 "text: " + std::to_string(n) + " characters, more than " + std::to_string(LISTA_TXT_DLUGOSC))
        .notes.push_back("the compiler keeps the first " + std::to_string(LISTA_TXT_CIECIE));
  return Entry::Ok;
}

Entry ListFile::icon(int nr, const std::string& line) {
  const PodzialWpisu p = WPIS_Podziel(kind_, line);
  if (!p.caly()) return separator(nr, line, p.brak);
  value(nr, str(p.pola[0]));
  std::string c = str(p.pola[1]);
  if (c.size() > static_cast<std::size_t>(LISTA_KOLOR_MAX)) {
    out_.warning(file_, nr, "length", "colour: " + std::to_string(c.size()) + " characters; the compiler reads the first " +
                                          std::to_string(LISTA_KOLOR_MAX));
    c.resize(LISTA_KOLOR_MAX);
  }
  LINT_Colour(Place{out_, file_, nr, "colour"}, c);
  picture(nr, str(p.pola[2]));
  return Entry::Ok;
}

std::optional<long> ListFile::address(int nr, const std::string& text, Entry& e) {
  if (ADRMDB_Liczba(text.c_str())) {
    if (auto n = number(nr, "address", text, 0, 65535)) return static_cast<long>(*n);
    return std::nullopt;
  }
  const Lookup r = LINT_Register(out_, file_, nr, "address:", text);
  if (r.found) return r.address;
  e = rejected();
  return std::nullopt;
}

// The checks of a conditional entry, in the reader's order: the controller,
// the address in its areas, a flag's value.
void ListFile::conditional(int nr, const std::string& controller, std::optional<long> a, const std::string& value,
                           Entry& e) {
  int c = -1;
  if (auto n = number(nr, "controller", controller, -32768, 65535)) {
    if (static_cast<std::uint16_t>(*n) >= MyProjekt.sterowniki) {
      out_.error(file_, nr, "controller", "controller: " + std::to_string(*n) + " does not exist")
          .notes.push_back(LINT_ControllersNote(false));
      if (e == Entry::Ok) e = rejected();
    } else {
      c = static_cast<int>(*n);
    }
  }
  if (c >= 0 && a && !LINT_Area(out_, file_, nr, "", c, *a) && e == Entry::Ok) e = rejected();
  const auto v = number(nr, "value", value, -32768, 65535);
  if (v && c >= 0 && a && !STER_Rejestr(MySterownikTab[c], static_cast<int>(*a)) &&
      STER_Flaga(MySterownikTab[c], static_cast<int>(*a)) && static_cast<std::uint16_t>(*v) > 1)
    out_.warning(file_, nr, "range", "value: " + std::to_string(*v) + " is out of range 0..1: address " +
                                         std::to_string(*a) + " is a flag")
        .notes.push_back("the compiler stores 1");
}

// The address is checked before the value's ";" is looked for, as the
// compiler does.
Entry ListFile::alert(int nr, const std::string& line) {
  const PodzialWpisu p = WPIS_Podziel(kind_, line);
  if (!p.ma(1)) return separator(nr, line, p.brak);
  Entry e = Entry::Ok;
  const auto a = address(nr, str(p.pola[1]), e);
  if (!p.caly()) return separator(nr, line, p.brak);
  const std::size_t n = p.pola[3].size();
  if (n > static_cast<std::size_t>(LISTA_ALERT_DLUGOSC))
    out_.warning(file_, nr, "length",
                 "text: " + std::to_string(n) + " characters, more than " + std::to_string(LISTA_ALERT_DLUGOSC))
        .notes.push_back(n > static_cast<std::size_t>(LISTA_ALERT_CIECIE)
                             ? "the compiler keeps the first " + std::to_string(LISTA_ALERT_CIECIE)
                             : "the compiler keeps it whole, with a warning that names " +
                                   std::to_string(LISTA_ALERT_CIECIE));
  conditional(nr, str(p.pola[0]), a, str(p.pola[2]), e);
  return e;
}

// The sign that ends the address is the first kind of sign found anywhere
// after the controller: a sign in a later field, or a second sign, is read
// as the compiler reads it and told apart here.
Entry ListFile::dynamic(int nr, const std::string& line) {
  const PodzialWpisu p = WPIS_Podziel(kind_, line);
  if (!p.ma(0)) return separator(nr, line, p.brak);
  if (!p.ma(1)) {
    Finding& f = out_.error(file_, nr, "list", "no comparison sign (=, !, <, >) after the address");
    f.notes.push_back("an entry of " + with_article(kind_) + " is " + form(kind_).entry);
    if (!ended_)
      f.notes.push_back("the compiler stops reading " + file_ + " here and stores no table: the list is empty");
    ended_ = true;
    return Entry::Stop;
  }
  // The line after the controller's ";", the address and its sign.
  const std::string_view rest = std::string_view(line).substr(static_cast<std::size_t>(p.pola[1].data() - line.data()));
  const std::string text = str(p.pola[1]);
  const std::string sign(1, WPIS_ZNAKI[p.warunek]);
  std::optional<long> a;
  Entry e = Entry::Ok;
  if (text.find(';') != std::string::npos) {
    out_.error(file_, nr, "list", "no comparison sign between the address and the value")
        .notes.push_back("the compiler takes the '" + sign + "' of " + LINT_Quote(str(rest.substr(text.rfind(';') + 1))) +
                         " and looks up the address " + LINT_Quote(text) + " in " + REJESTRY_FILE);
    return rejected();  // the rest of the line is not an entry's
  }
  if (const std::size_t more = text.find_first_of(WPIS_ZNAKI); more != std::string::npos) {
    Finding& f = out_.error(file_, nr, "list", "");
    if (more + 1 == text.size())
      f.message = "'" + text.substr(more) + sign + "' is not a comparison sign";
    else
      f.message = "more than one comparison sign in " + LINT_Quote(str(rest.substr(0, rest.find(';'))));
    f.notes.push_back("the compiler takes the '" + sign + "' and looks up the address " + LINT_Quote(text) + " in " +
                      REJESTRY_FILE + "; use one of =, !, <, >");
    e = rejected();
  } else {
    a = address(nr, text, e);
  }
  if (!p.caly()) return separator(nr, line, p.brak);
  if (p.pola[4].empty())
    out_.error(file_, nr, "picture", "no picture after the blink").notes.push_back("the entry shows no picture");
  else
    picture(nr, str(p.pola[4]));
  conditional(nr, str(p.pola[0]), a, str(p.pola[2]), e);
  number(nr, "blink", str(p.pola[3]), 0, 1, Severity::Warning, "the compiler stores 0");
  return e;
}

// What one reading of a list file was, so that a file named again is not
// checked again.
struct Reading {
  ListKind kind;
  int most, w, h;
  std::string where;  // file:line of the object that named it first
  std::optional<int> count;
  bool tail_ok;
};
}  // namespace

// What the list checks keep in a run.
struct LintListState {
  std::map<std::string, std::vector<Reading>> readings;
  // Every finding given about the lines of list files, so that a second
  // reading of a file does not give one again.
  std::set<std::tuple<std::string, int, std::string>> given;
};

std::optional<int> LINT_CheckList(LintRun& out, const std::string& file, int line, const std::string& label,
                                  const std::string& name, ListKind kind, int most, int w, int h) {
  const std::string list = name + ".txt";
  out.list_refs.push_back({file, line, list});
  const std::string here = file + ":" + std::to_string(line);
  if (!out.lists) out.lists = std::make_shared<LintListState>();
  auto& done = out.lists->readings[list];
  auto& given = out.lists->given;
  for (const Reading& r : done)
    if (r.kind == kind && r.most == most && r.w == w && r.h == h) return r.count;
  if (!done.empty() && done.front().kind != kind)
    out.warning(file, line, "list",
                label + " '" + list + "' is read as " + with_article(kind) + " here and as " + with_article(done.front().kind) + " at " + done.front().where)
        .notes.push_back("the image holds its table once, in the form read first");
  const TextFile& f = LINT_Read(out, list);
  if (!f.exists) {
    if (done.empty()) {
      Finding& e = out.error(file, line, "list", label + " list file '" + list + "' " + LINT_Unread(f));
      if (f.why == InBlad::NieMa) {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& d : std::filesystem::directory_iterator(".", ec)) {
          const std::string n = SYS_Tekst(d.path().filename());
          if (n.size() > 4 && n.compare(n.size() - 4, 4, ".txt") == 0) names.push_back(n);
        }
        std::sort(names.begin(), names.end());
        LINT_DidYouMean(e, list, names);
      }
      e.notes.push_back("the object shows an empty list");
    }
    done.push_back({kind, most, w, h, here, std::nullopt, true});
    return std::nullopt;
  }
  // Findings of an earlier reading of the same lines are not given again.
  LintRun scratch = out.scratch();
  if (!out.used.count(list)) {
    out.used.insert(list);
    LINT_TextFile(scratch, list, f);
    for (std::size_t i = 0; i < f.lines.size(); ++i) LINT_TextLine(scratch, list, static_cast<int>(i) + 1, f.lines[i]);
  }
  const Reading* same = nullptr;
  for (const Reading& r : done)
    if (r.kind == kind && r.most == most) same = &r;
  bool tail_ok = same ? same->tail_ok : true;
  const auto count = ListFile(scratch, list, kind, most, w, h).check(f, same != nullptr, tail_ok);
  for (const Finding& g : scratch.all())
    if (given.emplace(g.file, g.line, g.message).second) out.add(g);
  out.count_dropped(scratch);
  done.push_back({kind, most, w, h, here, count, tail_ok});
  return count;
}
