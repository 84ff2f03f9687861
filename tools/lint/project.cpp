/*
 * Reads the project's text files and checks their key lines, register names and addresses by the
 * rules the compiler reads them with. LINT_Read keeps each file in a cache, so the checks share
 * one copy of its lines. LINT_Register notes in LINT_Used that the register list was needed, and
 * LINT_CheckRegisterList does nothing without that note, so it has to run after the lookups. The
 * area checks read MyProjekt and MySterownikTab, which must be filled before. LINT_ResetProject
 * empties the shared state before another project is checked.
 */
#include "project.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "base/linereader.h"
#include "binding/adresmdb.h"
#include "source/options.h"
#include "source/projekt.h"
#include "source/sterownik.h"
#include "values.h"

std::set<std::string> LINT_Used;
std::map<std::string, std::vector<std::pair<int, int>>> LINT_Blocks;
std::vector<ListRef> LINT_ListRefs;

namespace {

// A map keeps its elements in place when others are added, so the references LINT_Read hands out
// stay valid until LINT_ResetProject clears it.
std::map<std::string, TextFile> files;

// An empty string counts as blank too.
bool blank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// The name part of a register list line: the text before its first ";".
std::string register_name(const std::string& line) { return line.substr(0, line.find(';')); }

}  // namespace

const TextFile& LINT_Read(const std::string& name) {
  auto it = files.find(name);
  if (it != files.end()) return it->second;
  // The entry is made before the file is opened, so a missing file is remembered as well and is
  // not tried again.
  TextFile& f = files[name];
  std::ifstream in(name, std::ios::binary);
  if (!in) return f;
  f.exists = true;
  std::ostringstream ss;
  ss << in.rdbuf();
  const std::string bytes = ss.str();
  // The mark is only noted here; its three bytes stay at the start of the first line, and
  // LINT_TextLine and LINT_KeyLine step over them.
  f.bom = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
  // The line reader's rules: a line feed ends a line and drops a carriage
  // return before it; the last line counts without a line feed; a NUL ends
  // the text of its line; a line of more than LINE_MAX characters stops it.
  std::size_t at = 0;
  // "A\r\nB" gives the lines "A" and "B". "A\n" gives only "A", since at then equals the size and
  // no empty last line is added.
  while (at < bytes.size()) {
    std::size_t lf = bytes.find('\n', at);
    std::size_t end = lf == std::string::npos ? bytes.size() : lf;
    std::size_t len = end - at;
    // A carriage return at the very end of the file, with no line feed after it, stays in the
    // line.
    if (lf != std::string::npos && len > 0 && bytes[end - 1] == '\r') --len;
    if (len > static_cast<std::size_t>(LINE_MAX)) {
      // Counted from 1, so that 0 can mean no such line. Neither this line nor those after it are
      // stored.
      f.too_long = static_cast<int>(f.lines.size()) + 1;
      break;
    }
    // strlen finds the first NUL, and min keeps the result inside this line when the NUL lies
    // further on.
    f.lines.push_back(std::string(bytes.c_str() + at, std::min(len, std::strlen(bytes.c_str() + at))));
    if (lf == std::string::npos) break;
    at = lf + 1;
  }
  return f;
}

// Leaves the byte-order mark out of the character check, because LINT_TextFile reports it once for
// the whole file.
void LINT_TextLine(Findings& out, const std::string& file, int line, const std::string& text) {
  LINT_Charset(out, file, line, line == 1 && text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? text.substr(3) : text);
}

void LINT_TextFile(Findings& out, const std::string& file, const TextFile& f) {
  if (f.bom)
    out.error(file, 1, "bom", "UTF-8 byte-order mark at the start of the file")
        .notes.push_back("the compiler reads its three bytes as part of line 1; save the file without a BOM");
  if (f.too_long)
    out.error(file, f.too_long, "long-line",
              "line longer than " + std::to_string(LINE_MAX) + " characters; the compiler stops reading " + file +
                  " here");
}

// Returns the text after the expected key keys[index], or nullopt if the line does not hold that
// key at all. A key found further inside the line is reported but its value is still returned,
// because the compiler reads it the same way and the caller can go on checking it.
std::optional<std::string> LINT_KeyLine(Findings& out, const std::string& file, int line, const std::string& raw,
                                        const std::vector<std::string>& keys, std::size_t index,
                                        const std::function<std::string(std::size_t)>& position) {
  const std::string text = line == 1 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0 ? raw.substr(3) : raw;
  const std::string& key = keys[index];
  // The difference of the sizes is 3 when a byte-order mark was cut off and 0 otherwise. With the
  // mark, raw "A=5" and key "A=" give 3 + 2 = 5, the place of the "5".
  if (text.compare(0, key.size(), key) == 0) return raw.substr(raw.size() - text.size() + key.size());
  const std::size_t at = raw.find(key);
  const std::string lead = LINT_LeadingKey(text);
  // Gives the place of another key of the list; keys.size() means there is none.
  auto other = [&](const std::string& k) -> std::size_t {
    for (std::size_t j = 0; j < keys.size(); ++j)
      if (j != index && keys[j] == k) return j;
    return keys.size();
  };
  if (at != std::string::npos) {
    const std::string value = raw.substr(at + key.size());
    const std::string before = raw.substr(0, at);
    if (blank(before)) {
      out.warning(file, line, "key", "blanks before " + key);
      return value;
    }
    Finding& f = out.error(file, line, "key",
                           (lead.empty() ? LINT_Quote(before) + " before " + key
                                         : "key '" + lead + "' is not '" + key + "'") +
                               " (" + position(index) + ")");
    f.notes.push_back("the compiler finds '" + key + "' inside the line and reads " + key + value);
    // If the line starts with a key that belongs elsewhere, the note names that place, which helps
    // when two lines were swapped.
    const std::size_t j = lead.empty() ? keys.size() : other(lead);
    if (j < keys.size()) f.notes.push_back("'" + lead + "' is " + position(j));
    return value;
  }
  Finding& f = out.error(file, line, "key",
                         "expected '" + key + "' (" + position(index) + "), found " +
                             (text.empty() ? std::string("an empty line")
                                           : lead.empty() ? LINT_Quote(text) : "'" + lead + "'"));
  const std::string bare = text.substr(0, text.find_first_of(" \t="));
  // For the key "A=" a line "A 5" has the bare word "A", which lacks only the "=".
  if (lead.empty() && !bare.empty() && bare + "=" == key) f.notes.push_back("the key is '" + key + "', with its '='");
  if (!lead.empty()) {
    const std::size_t j = other(lead);
    if (j < keys.size()) {
      f.notes.push_back("'" + lead + "' is " + position(j) + "; every line has its fixed place");
    } else if (LINT_SameLoosely(lead, key) || !LINT_Nearest(lead, {key}).empty()) {
      // The expected key is compared alone first; the whole list is searched only when that one is
      // not close.
      f.notes.push_back("did you mean '" + key + "'?");
    } else {
      const std::string near = LINT_Nearest(lead, keys);
      if (!near.empty()) f.notes.push_back("did you mean '" + near + "' (" + position(other(near)) + ")?");
    }
  }
  return std::nullopt;
}

Lookup LINT_Register(Findings& out, const std::string& file, int line, const std::string& label,
                     const std::string& name) {
  LINT_Used.insert(REJESTRY_FILE);
  const TextFile& list = LINT_Read(REJESTRY_FILE);
  Lookup r;
  if (!list.exists) {
    out.error(file, line, "register", label + " register '" + name + "' cannot be looked up: " + REJESTRY_FILE +
                                          " is missing");
    return r;
  }
  // Both start one past the last line, which stands for not found.
  std::size_t first = list.lines.size(), exact = list.lines.size();
  std::vector<std::string> names;
  for (std::size_t i = 0; i < list.lines.size(); ++i) {
    names.push_back(register_name(list.lines[i]));
    // An empty name is kept out because find would match it in every line.
    if (first == list.lines.size() && !name.empty() && list.lines[i].find(name) != std::string::npos) first = i;
    if (exact == list.lines.size() && names.back() == name) exact = i;
  }
  if (first == list.lines.size()) {
    Finding& f = out.error(file, line, "register", label + " '" + name + "' is not in " + REJESTRY_FILE);
    LINT_DidYouMean(f, name, names, "names are compared exactly, letter case and blanks included");
    return r;
  }
  const std::string& entry = list.lines[first];
  const std::string where = "line " + std::to_string(first + 1) + " of " + REJESTRY_FILE + " (" + LINT_Quote(entry) + ")";
  const std::size_t sep = entry.find(';');
  if (sep == std::string::npos) {
    out.error(file, line, "register", label + " '" + name + "': " + where + " has no ';' before the address");
    return r;
  }
  std::size_t end = sep + 1;
  while (end < entry.size() && entry[end] >= '0' && entry[end] <= '9') ++end;
  // "NAME;x" is refused here, while "NAME;" with nothing after it passes and gets address 0 below.
  if (end == sep + 1 && end < entry.size()) {
    out.error(file, line, "register", label + " '" + name + "': " + where + " has no address after ';'");
    return r;
  }
  r.found = true;
  // At most nine digits are converted, so the value stays below 1000000000 and fits even a 32-bit
  // long.
  r.address = end == sep + 1 ? 0 : std::stol(entry.substr(sep + 1, std::min<std::size_t>(end - sep - 1, 9)));
  if (end < entry.size() && entry[end] != ';')
    out.warning(file, line, "register",
                label + " '" + name + "': " + where + " has " + LINT_Quote(entry.substr(end)) + " after the address")
        .notes.push_back("the compiler takes " + std::to_string(r.address) + "; a comment follows a second ';'");
  if (names[first] != name) {
    Finding& f = out.error(file, line, "register",
                           label + " '" + name + "' is not a name in " + REJESTRY_FILE + "; the compiler takes " +
                               where + " because it holds '" + name + "'");
    if (exact < list.lines.size())
      f.notes.push_back("'" + name + "' itself is on line " + std::to_string(exact + 1) +
                        ", which the compiler never reaches; move it above line " + std::to_string(first + 1) +
                        " or rename one of them");
  }
  return r;
}

std::string LINT_ControllersNote(bool panel) {
  const int n = MyProjekt.sterowniki;
  const std::string own = panel ? std::to_string(STER_PANEL) + " is the panel's own area"
                                : "list entries cannot name the panel's own area " + std::to_string(STER_PANEL);
  // With three controllers this reads "0..2".
  return n == 0 ? "the project has no controllers; " + own
                : "the project's controllers are 0.." + std::to_string(n - 1) + "; " + own;
}

// Returns false only after reporting an error. A controller number outside the table returns true,
// as there are no areas to compare with.
bool LINT_Area(Findings& out, const std::string& file, int line, const std::string& label, int c, long a, Need need,
               const std::string& who) {
  if (c < 0 || c >= STER_TAB) return true;
  const MySterownikRec& s = MySterownikTab[c];
  const bool reg = STER_Rejestr(s, static_cast<int>(a)), flag = STER_Flaga(s, static_cast<int>(a));
  if (need == Need::Either ? reg || flag : need == Need::Register ? reg : flag) return true;
  // The last address is start + size - 1, so a start of 100 and a size of 50 give "100..149"; a
  // size of 0 has no last address and is shown as "empty".
  auto span = [](int start, int size) {
    return size == 0 ? std::string("empty") : std::to_string(start) + ".." + std::to_string(start + size - 1);
  };
  const std::string regs = span(s.sl_dadr, s.sl_dsize), flags = span(s.sl_fadr, s.sl_fsize);
  const std::string where = (label.empty() ? "" : label + " ") + "address " + std::to_string(a);
  const std::string of = " of controller " + std::to_string(c);
  std::string text;
  if (need == Need::Either)
    text = where + " is neither a register (" + regs + ") nor a flag (" + flags + ")" + of;
  else if (need == Need::Register)
    text = flag ? where + " is a flag" + of + "; " + who + " needs a register (" + regs + ")"
                : where + " is not a register" + of + " (" + regs + ")";
  else
    text = reg ? where + " is a register" + of + "; " + who + " needs a flag (" + flags + ")"
               : where + " is not a flag" + of + " (" + flags + ")";
  Finding& f = out.error(file, line, "address", text);
  // Only numbers below MyProjekt.sterowniki belong to a controller with a file of its own, so the
  // note is kept to those.
  if (c < MyProjekt.sterowniki && s.sl_dsize == 0 && s.sl_fsize == 0)
    f.notes.push_back("the compiler could not read the controller's file");
  return false;
}

// Takes a number from 0 to 65535 or a register name. The result is empty when neither gives an
// address; an address in the wrong area is reported but still returned. A negative controller
// skips the area check.
std::optional<long> LINT_Address(const Place& at, const std::string& text, int controller, Need need,
                                 const std::string& who) {
  std::optional<long> a;
  if (ADRMDB_Liczba(text.c_str())) {
    if (auto n = LINT_Int(at, text, 0, 65535)) a = static_cast<long>(*n);
  } else {
    const Lookup r = LINT_Register(at.out, at.file, at.line, at.label(), text);
    if (r.found) a = r.address;
  }
  if (a && controller >= 0) LINT_Area(at.out, at.file, at.line, at.label(), controller, *a, need, who);
  return a;
}

// Checks the list line by line, and only if some lookup needed it, so a project without register
// names gets no findings about it.
void LINT_CheckRegisterList(Findings& out) {
  if (!LINT_Used.count(REJESTRY_FILE)) return;
  const TextFile& list = LINT_Read(REJESTRY_FILE);
  if (!list.exists) return;
  const std::string file = REJESTRY_FILE;
  LINT_TextFile(out, file, list);
  std::map<std::string, int> seen;
  for (std::size_t i = 0; i < list.lines.size(); ++i) {
    const std::string& l = list.lines[i];
    const int nr = static_cast<int>(i) + 1;
    LINT_TextLine(out, file, nr, l);
    if (blank(l)) continue;
    const std::size_t sep = l.find(';');
    if (sep == std::string::npos) {
      out.warning(file, nr, "register-list", "no ';' between name and address");
      continue;
    }
    const std::string name = register_name(l);
    if (name.empty()) out.warning(file, nr, "register-list", "no name before ';'");
    std::size_t end = sep + 1;
    while (end < l.size() && l[end] >= '0' && l[end] <= '9') ++end;
    if (end == sep + 1)
      out.warning(file, nr, "register-list", "no address after ';'");
    else if (end < l.size() && l[end] != ';')
      out.warning(file, nr, "register-list", LINT_Quote(l.substr(end)) + " after the address")
          .notes.push_back("a comment follows a second ';': NAME;address;comment");
    // The address of a nameless line has been checked by now; the tests below compare names and
    // would match an empty one everywhere.
    if (name.empty()) continue;
    // seen keeps the first line of a name, so a third copy also points to the first. The search
    // below is skipped, since it would report the same clash again.
    if (seen.count(name)) {
      out.warning(file, nr, "register-list",
                  "'" + name + "' is also on line " + std::to_string(seen[name]) + "; the compiler uses that one");
      continue;
    }
    seen[name] = nr;
    for (std::size_t j = 0; j < i; ++j)
      if (list.lines[j].find(name) != std::string::npos) {
        out.warning(file, nr, "register-list",
                    "the compiler never finds '" + name + "' here: line " + std::to_string(j + 1) + " (" +
                        LINT_Quote(list.lines[j]) + ") holds the name too and comes first")
            .notes.push_back("a name is looked up as any text of a line; move this line up or rename");
        break;
      }
  }
}

// References obtained from LINT_Read are invalid after this call.
void LINT_ResetProject() {
  files.clear();
  LINT_Used.clear();
  LINT_Blocks.clear();
  LINT_ResetLists();
}
