/*
 * Loads the project's text files into a cache kept in the LintRun and supplies the checks of
 * lines, keys and addresses that other checks share. LINT_Read splits a file once and leaves marks
 * for what it met, which LINT_TextFile later turns into findings. LINT_KeyLine returns a line's
 * value even after some errors, so checking can go on. LINT_Address resolves a number or a name
 * and passes it to LINT_Area, which compares it with MySterownikTab; that table and MyProjekt must
 * be filled before.
 */
#include "lint/project.h"

#include <algorithm>
#include <cstring>
#include <cerrno>

#include "base/linereader.h"
#include "binding/adresmdb.h"
#include "source/options.h"
#include "source/projekt.h"
#include "source/sterownik.h"
#include "lint/values.h"

namespace {

// An empty string counts as blank too.
bool blank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t'; });
}

}  // namespace

// Gives the index from 0 of the line that holds the offset: the last start not beyond it. With
// starts 0, 5 and 9, offset 5 gives 1 and offset 4, the line feed of the first line, gives 0. The
// starts must ascend and begin with 0, as LINT_Read builds them.
std::size_t Lines::line_at(std::size_t offset) const {
  return static_cast<std::size_t>(std::upper_bound(start_.begin(), start_.end(), offset) - start_.begin()) - 1;
}

// err matters only for the default case, where it goes to IN_Opis with the reason.
std::string LINT_Unread(InBlad why, int err) {
  switch (why) {
    case InBlad::NieMa:
      return "is missing";
    case InBlad::NieZwykly:
      return "cannot be opened: it is not a regular file (a folder, FIFO or device)";
    default:
      return std::string("cannot be opened: ") + IN_Opis(why, err);
  }
}

std::string LINT_Unread(const TextFile& f) { return LINT_Unread(f.why, f.err); }

// The entry is made before the file is read, so a failed read is remembered as well and the file
// is tried once in a run. Callers must look at exists before they use the lines.
const TextFile& LINT_Read(LintRun& run, const std::string& name) {
  auto it = run.files.find(name);
  if (it != run.files.end()) return it->second;
  TextFile& f = run.files[name];
  std::string bytes;
  bool cut = false;
  if (!IN_Wczytaj(name.c_str(), LINT_MAX_BYTES, bytes, &cut, &f.why)) {
    // Taken at once, before another call can change errno.
    f.err = errno;
    return f;
  }
  f.exists = true;
  f.why = InBlad::Brak;
  f.bom = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
  // The line reader's rules: a line feed ends a line and drops a carriage
  // return before it; the last line counts without a line feed; a NUL ends
  // the text of its line; a line of more than LINE_DLUGOSC characters stops it.
  // Each line's text moves to the front of the buffer, ended by a line feed.
  std::vector<std::uint32_t> start;
  // at reads and put writes in the same buffer. put never passes at, since a line takes no more
  // room than it had. "ab\r\ncd\n" becomes "ab\ncd\n" with starts 0 and 3 and the end 6.
  std::size_t at = 0, put = 0;
  while (at < bytes.size()) {
    const std::size_t lf = bytes.find('\n', at);
    const std::size_t end = lf == std::string::npos ? bytes.size() : lf;
    std::size_t len = end - at;
    // A carriage return at the end of a last line without a line feed stays in the text.
    if (lf != std::string::npos && len > 0 && bytes[end - 1] == '\r') --len;
    // start.size() lines are kept so far, so the mark is the number, from 1, of the first line
    // left out.
    if (start.size() == LINT_MAX_LINES) {
      f.cut = static_cast<int>(start.size()) + 1;
      break;
    }
    // Measured before the cut at a NUL, so a line that is too long stops the reading even if its
    // text would end early.
    if (len > static_cast<std::size_t>(LINE_DLUGOSC)) {
      f.too_long = static_cast<int>(start.size()) + 1;
      break;
    }
    // A file longer than the checker reads: its last line read is not whole.
    if (lf == std::string::npos && cut) {
      f.cut = static_cast<int>(start.size()) + 1;
      break;
    }
    if (const void* nul = std::memchr(bytes.data() + at, '\0', len))
      len = static_cast<std::size_t>(static_cast<const char*>(nul) - (bytes.data() + at));
    start.push_back(static_cast<std::uint32_t>(put));
    if (put != at) std::memmove(bytes.data() + put, bytes.data() + at, len);
    put += len;
    if (lf == std::string::npos) {
      // The buffer may have no room left for the closing line feed: "ab" has put at 2, its full
      // size. It is therefore trimmed and the line feed appended.
      bytes.resize(put);
      bytes.push_back('\n');
      ++put;
      break;
    }
    bytes[put++] = '\n';
    at = lf + 1;
  }
  // Every line kept was whole, and the file went on.
  if (cut && !f.too_long && !f.cut) f.cut = static_cast<int>(start.size()) + 1;
  bytes.resize(put);
  // One start more than there are lines: line i runs from start[i] up to the line feed at start[i
  // + 1] - 1, and this holds for the last line too.
  start.push_back(static_cast<std::uint32_t>(put));
  f.lines.assign(std::move(bytes), std::move(start));
  return f;
}

void LINT_TextLine(LintRun& out, const std::string& file, int line, const std::string& text) {
  LINT_Charset(out, file, line, line == 1 && text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? text.substr(3) : text);
}

void LINT_TextFile(LintRun& out, const std::string& file, const TextFile& f) {
  if (f.bom)
    // Harmless where keys and names are found anywhere in a line; where
    // line 1 is read from its first byte (a block header, a list entry) the
    // checks of that line report what the three bytes change.
    out.warning(file, 1, "bom", "UTF-8 byte-order mark at the start of the file")
        .notes.push_back("the compiler reads its three bytes as part of line 1; save the file without a BOM");
  // Line numbers begin at 1, so 0 means that it did not happen. LINT_Read sets at most one of
  // too_long and cut.
  if (f.too_long)
    out.error(file, f.too_long, "long-line",
              "line longer than " + std::to_string(LINE_DLUGOSC) + " characters; the compiler stops reading " + file +
                  " here");
  if (f.cut)
    out.warning(file, f.cut, "long-file",
                "the checker reads at most " + std::to_string(LINT_MAX_BYTES >> 20) + " MB and " +
                    std::to_string(LINT_MAX_LINES) + " lines of a file; " + file + " is not checked from here on");
}

// Tries the key at the start of the line, then anywhere in it, and returns the text after it in
// both cases. Only a line without the key gives nothing. index must be a valid place in keys, and
// position puts a place into words for the messages.
std::optional<std::string> LINT_KeyLine(LintRun& out, const std::string& file, int line, const std::string& raw,
                                        const std::vector<std::string>& keys, std::size_t index,
                                        const std::function<std::string(std::size_t)>& position) {
  const std::string text = line == 1 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0 ? raw.substr(3) : raw;
  const std::string& key = keys[index];
  // The size difference is 3 when a byte-order mark was stepped over and 0 otherwise. With the
  // mark and a key of 5 characters the value begins at byte 8 of raw.
  if (text.compare(0, key.size(), key) == 0) return raw.substr(raw.size() - text.size() + key.size());
  const std::size_t at = raw.find(key);
  const std::string lead = LINT_LeadingKey(text);
  // keys.size() stands for "no other key"; the expected key itself is passed over.
  auto other = [&](const std::string& k) -> std::size_t {
    for (std::size_t j = 0; j < keys.size(); ++j)
      if (j != index && keys[j] == k) return j;
    return keys.size();
  };
  if (at != std::string::npos) {
    const std::string value = raw.substr(at + key.size());
    const std::string before = raw.substr(0, at);
    // Blanks alone do not change the value read, so they earn a warning; other text before the key
    // is an error.
    if (blank(before)) {
      out.warning(file, line, "key", "blanks before " + key);
      return value;
    }
    Finding& f = out.error(file, line, "key",
                           (lead.empty() ? LINT_Quote(before) + " before " + key
                                         : "key '" + lead + "' is not '" + key + "'") +
                               " (" + position(index) + ")");
    f.notes.push_back("the compiler finds '" + key + "' inside the line and reads " + key + value);
    const std::size_t j = lead.empty() ? keys.size() : other(lead);
    if (j < keys.size()) f.notes.push_back("'" + lead + "' is " + position(j));
    return value;
  }
  Finding& f = out.error(file, line, "key",
                         "expected '" + key + "' (" + position(index) + "), found " +
                             (text.empty() ? std::string("an empty line")
                                           : lead.empty() ? LINT_Quote(text) : "'" + lead + "'"));
  // Catches a key written without its '=': for "NAME 5" and the key "NAME=", bare is "NAME".
  const std::string bare = text.substr(0, text.find_first_of(" \t="));
  if (lead.empty() && !bare.empty() && bare + "=" == key) f.notes.push_back("the key is '" + key + "', with its '='");
  if (!lead.empty()) {
    // One hint at most: first that the word is the key of another place, then that it resembles
    // the expected key, and last the nearest of all the keys.
    const std::size_t j = other(lead);
    if (j < keys.size()) {
      f.notes.push_back("'" + lead + "' is " + position(j) + "; every line has its fixed place");
    } else if (LINT_SameLoosely(lead, key) || !LINT_Nearest(lead, {key}).empty()) {
      f.notes.push_back("did you mean '" + key + "'?");
    } else {
      const std::string near = LINT_Nearest(lead, keys);
      if (!near.empty()) f.notes.push_back("did you mean '" + near + "' (" + position(other(near)) + ")?");
    }
  }
  return std::nullopt;
}

// Three controllers read as "0..2". None needs its own wording, as the range would come out as
// "0..-1".
std::string LINT_ControllersNote(bool panel) {
  const int n = MyProjekt.sterowniki;
  const std::string own = panel ? std::to_string(STER_PANEL) + " is the panel's own area"
                                : "list entries cannot name the panel's own area " + std::to_string(STER_PANEL);
  return n == 0 ? "the project has no controllers; " + own
                : "the project's controllers are 0.." + std::to_string(n - 1) + "; " + own;
}

// Returns false only after adding an error. who appears in the text only when the address exists
// but is of the other kind.
bool LINT_Area(LintRun& out, const std::string& file, int line, const std::string& label, int c, long a, Need need,
               const std::string& who) {
  // A controller number outside the table is not judged here: it passes without a finding, and the
  // table is not read beyond its ends.
  if (c < 0 || c >= STER_TAB) return true;
  const MySterownikRec& s = MySterownikTab[c];
  const bool reg = STER_Rejestr(s, static_cast<int>(a)), flag = STER_Flaga(s, static_cast<int>(a));
  if (need == Need::Either ? reg || flag : need == Need::Register ? reg : flag) return true;
  auto span = [](int start, int size) {
    // The end is inclusive: start 100 and size 50 give "100..149". Size 0 would give an end before
    // the start, hence "empty".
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
  if (c < MyProjekt.sterowniki && s.sl_dsize == 0 && s.sl_fsize == 0)
    f.notes.push_back("the compiler could not read the controller's file");
  return false;
}

// An address that LINT_Area reports is still returned, so a result does not prove that it fits the
// controller. A negative controller skips that test, and a name that is not found gives nothing.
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
