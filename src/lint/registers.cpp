// rejestry.txt: look-ups with the compiler's rule (the first line that holds
// the name anywhere decides) and the checks of the list's own lines, in time
// linear in the list however many names it holds.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "base/linereader.h"
#include "binding/adresmdb.h"
#include "lint/project.h"
#include "lint/values.h"

namespace {

constexpr std::uint32_t kNone = ~std::uint32_t{0};

bool blank(std::string_view s) { return s.find_first_not_of(" \t") == std::string_view::npos; }

// The name part of a register list line: the text before its first ";".
std::string_view register_name(std::string_view line) { return line.substr(0, line.find(';')); }

// Every name of the list in one Aho-Corasick automaton, run once over the
// whole list: it gives each name the first line that holds it, the line
// where the compiler finds it. A name already given its line is not followed
// further, so the run costs the list's bytes plus its names, not their
// matches.
class Index {
 public:
  explicit Index(const Lines& lines) : lines_(lines), slots_(1024, 0), node_of_(lines.size(), 0) {
    add_node(0, 0);
    for (std::size_t i = 0; i < lines.size(); ++i) insert(static_cast<std::uint32_t>(i));
    link();
    run();
  }

  // The first line that holds `name` anywhere, or kNone.
  std::uint32_t first_holding(const std::string& name) {
    if (name.empty()) return kNone;
    const std::uint32_t v = find(name);
    if (v != kNone && exact_[v] != kNone) return first_[v];
    // Not a name of the list: a text search, once for each such name.
    const auto known = other_.find(name);
    if (known != other_.end()) return known->second;
    const std::string& text = lines_.text();
    const std::size_t at = text.find(name);
    const std::uint32_t l = at != std::string::npos ? static_cast<std::uint32_t>(lines_.line_at(at)) : kNone;
    other_.emplace(name, l);
    return l;
  }
  // The first line whose name is exactly `name`, or kNone.
  std::uint32_t exact(const std::string& name) const {
    const std::uint32_t v = find(name);
    return v == kNone ? kNone : exact_[v];
  }
  // Of the name of line i (not empty): the first line with a ";" whose name
  // it is, and the first line that holds it.
  std::uint32_t entry_of_line(std::size_t i) const { return entry_[node_of_[i]]; }
  std::uint32_t first_of_line(std::size_t i) const { return first_[node_of_[i]]; }

 private:
  // Node numbers fit in 26 bits: a list holds at most LINT_MAX_BYTES of
  // names, one node a byte at most. An edge is one 64-bit word: its parent,
  // its byte and its child.
  static constexpr int kBits = 26;
  static_assert(LINT_MAX_BYTES < (std::size_t{1} << kBits));
  static constexpr std::uint64_t kMask = (std::uint64_t{1} << kBits) - 1;
  static std::uint64_t key(std::uint32_t parent, unsigned char byte) { return std::uint64_t{parent} << 8 | byte; }
  static std::size_t hash(std::uint64_t k) { return static_cast<std::size_t>(k * 0x9E3779B97F4A7C15ull >> 20); }

  std::uint32_t add_node(std::uint32_t parent, unsigned char byte) {
    const auto v = static_cast<std::uint32_t>(exact_.size());
    depth_.push_back(v == 0 ? 0 : static_cast<std::uint16_t>(depth_[parent] + 1));
    exact_.push_back(kNone);
    entry_.push_back(kNone);
    if (v == 0) return v;
    if (parent == 0) root_[byte] = v;
    // Three quarters full at most.
    if ((static_cast<std::size_t>(v) + 1) * 4 > slots_.size() * 3) {
      std::vector<std::uint64_t> old(slots_.size() * 2, 0);
      old.swap(slots_);
      for (std::uint64_t e : old)
        if (e != 0) put(e);
    }
    put(key(parent, byte) << kBits | v);
    return v;
  }
  void put(std::uint64_t edge) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t h = hash(edge >> kBits) & mask;
    while (slots_[h] != 0) h = (h + 1) & mask;
    slots_[h] = edge;
  }
  std::uint32_t child(std::uint32_t parent, unsigned char byte) const {
    if (parent == 0) return root_[byte] ? root_[byte] : kNone;
    const std::uint64_t k = key(parent, byte);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t h = hash(k) & mask; slots_[h] != 0; h = (h + 1) & mask)
      if (slots_[h] >> kBits == k) return static_cast<std::uint32_t>(slots_[h] & kMask);
    return kNone;
  }
  std::uint32_t find(std::string_view name) const {
    std::uint32_t v = 0;
    for (char c : name) {
      v = child(v, static_cast<unsigned char>(c));
      if (v == kNone) return kNone;
    }
    return v == 0 ? kNone : v;
  }

  void insert(std::uint32_t line) {
    const std::string_view l = lines_.view(line);
    const std::string_view name = register_name(l);
    if (name.empty()) return;
    std::uint32_t v = 0;
    for (char c : name) {
      const auto b = static_cast<unsigned char>(c);
      const std::uint32_t next = child(v, b);
      v = next != kNone ? next : add_node(v, b);
    }
    node_of_[line] = v;
    if (exact_[v] == kNone) exact_[v] = line;
    if (entry_[v] == kNone && name.size() < l.size()) entry_[v] = line;
  }

  // Failure and output links, shallow nodes first.
  void link() {
    const std::size_t n = exact_.size();
    std::vector<std::uint32_t> order(n);
    std::vector<std::uint32_t>& parent = parent_;
    parent.assign(n, 0);
    std::vector<unsigned char> byte(n, 0);
    for (std::uint64_t e : slots_)
      if (e != 0) {
        const auto v = static_cast<std::uint32_t>(e & kMask);
        parent[v] = static_cast<std::uint32_t>(e >> (kBits + 8));
        byte[v] = static_cast<unsigned char>(e >> kBits);
      }
    {
      std::vector<std::uint32_t> count(LINE_BUF + 2, 0);
      for (std::uint16_t d : depth_) ++count[d + 1u];
      for (std::size_t d = 1; d < count.size(); ++d) count[d] += count[d - 1];
      for (std::uint32_t v = 0; v < n; ++v) order[count[depth_[v]]++] = v;
    }
    depth_ = {};
    fail_.assign(n, 0);
    out_.assign(n, 0);
    reports_.assign((n + 63) / 64, 0);
    for (std::uint32_t v : order) {
      if (exact_[v] != kNone) reports_[v / 64] |= std::uint64_t{1} << (v % 64);
      if (v == 0 || parent[v] == 0) continue;
      std::uint32_t x = fail_[parent[v]];
      for (;;) {
        const std::uint32_t c = child(x, byte[v]);
        if (c != kNone) {
          fail_[v] = c;
          break;
        }
        if (x == 0) break;
        x = fail_[x];
      }
      const std::uint32_t f = fail_[v];
      out_[v] = exact_[f] != kNone ? f : out_[f];
      if (out_[v] != 0) reports_[v / 64] |= std::uint64_t{1} << (v % 64);
    }
  }

  void record(std::uint32_t v, std::uint32_t line) {
    for (std::uint32_t x = exact_[v] != kNone ? v : out_[v]; x != 0 && first_[x] == kNone; x = out_[x])
      first_[x] = line;
  }
  bool reports(std::uint32_t v) const { return reports_[v / 64] >> (v % 64) & 1; }

  void run() {
    first_.assign(exact_.size(), kNone);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      const auto line = static_cast<std::uint32_t>(i);
      const std::string_view l = lines_.view(i);
      std::uint32_t v = 0;
      std::size_t k = 0;
      // A line begins with its name, a path of the automaton from the root:
      // the states of its bytes are that path's nodes, found through the
      // parents without looking up an edge.
      if (node_of_[i] != 0) {
        v = node_of_[i];
        for (std::uint32_t x = v; x != 0; x = parent_[x])
          if (reports(x)) record(x, line);
        k = register_name(l).size();
      }
      for (; k < l.size(); ++k) {
        const auto b = static_cast<unsigned char>(l[k]);
        for (;;) {
          const std::uint32_t next = child(v, b);
          if (next != kNone) {
            v = next;
            break;
          }
          if (v == 0) break;
          v = fail_[v];
        }
        if (reports(v)) record(v, line);
      }
    }
  }

  const Lines& lines_;
  std::uint32_t root_[256] = {};      // children of the root, by byte
  std::vector<std::uint64_t> slots_;  // the other edges
  std::vector<std::uint16_t> depth_;  // while the automaton is built
  std::vector<std::uint32_t> parent_;
  std::vector<std::uint32_t> exact_;  // first line whose name is this node's text
  std::vector<std::uint32_t> entry_;  // the same among lines with a ";"
  std::vector<std::uint32_t> fail_, out_;
  std::vector<std::uint64_t> reports_;  // nodes that end a name or have one in out_
  std::vector<std::uint32_t> first_;    // first line that holds this node's text
  std::vector<std::uint32_t> node_of_;  // the node of each line's name
  std::unordered_map<std::string, std::uint32_t> other_;
};

}  // namespace

// What the register checks keep in a run: the index of rejestry.txt and
// the hints found for names in no line.
struct LintRegisterState {
  const TextFile* indexed = nullptr;
  std::unique_ptr<Index> index_of_list;
  std::unordered_map<std::string, std::string> hints;
};

namespace {

LintRegisterState& state(LintRun& run) {
  if (!run.registers) run.registers = std::make_shared<LintRegisterState>();
  return *run.registers;
}

Index& index(LintRun& run, const TextFile& list) {
  LintRegisterState& s = state(run);
  auto& indexed = s.indexed;
  auto& index_of_list = s.index_of_list;
  if (indexed != &list || !index_of_list) {
    index_of_list = std::make_unique<Index>(list.lines);
    indexed = &list;
  }
  return *index_of_list;
}

// A name that is in no line: the same "did you mean" as for any word
// (LINT_DidYouMean), found without comparing it with every name in full:
// only a name of about its length can be near enough.

unsigned char fold(char c) { return static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c))); }

bool same_squeezed(std::string_view a, const std::string& squeezed) {
  std::size_t k = 0;
  for (char c : a) {
    if (c == ' ' || c == '\t') continue;
    if (k == squeezed.size() || fold(c) != static_cast<unsigned char>(squeezed[k])) return false;
    ++k;
  }
  return k == squeezed.size();
}

const std::string& hint(LintRun& run, const Lines& lines, const std::string& name) {
  auto& hints = state(run).hints;
  const auto known = hints.find(name);
  if (known != hints.end()) return known->second;
  std::string note;
  std::string squeezed;
  for (char c : name) {
    if (c != ' ' && c != '\t') squeezed += static_cast<char>(fold(c));
  }
  for (std::size_t i = 0; i < lines.size() && note.empty(); ++i) {
    const std::string_view n = register_name(lines.view(i));
    if (n != name && same_squeezed(n, squeezed))
      note = "did you mean '" + std::string(n) + "'? names are compared exactly, letter case and blanks included";
  }
  if (note.empty()) {
    // A name more than LINT_FAR letters off is never offered, and one
    // whose length differs by more is that far off.
    int best_d = LINT_FAR + 1;
    std::string_view best;
    for (std::size_t i = 0; i < lines.size() && best_d > 0; ++i) {
      const std::string_view n = register_name(lines.view(i));
      const std::size_t a = n.size(), b = name.size();
      if ((a > b ? a - b : b - a) > static_cast<std::size_t>(LINT_FAR)) continue;
      const int d = LINT_Distance(name, n, best_d - 1);
      if (d < best_d) best_d = d, best = n;
    }
    if (best_d <= LINT_NearLimit(name.size(), best.size())) note = "did you mean '" + std::string(best) + "'?";
  }
  return hints.emplace(name, note).first->second;
}

}  // namespace

Lookup LINT_Register(LintRun& out, const std::string& file, int line, const std::string& label,
                     const std::string& name) {
  out.used.insert(REJESTRY_FILE);
  const TextFile& list = LINT_Read(out, REJESTRY_FILE);
  Lookup r;
  if (!list.exists) {
    out.error(file, line, "register", label + " register '" + name + "' cannot be looked up: " + REJESTRY_FILE +
                                          " " + LINT_Unread(list));
    return r;
  }
  Index& ix = index(out, list);
  const std::uint32_t first = ix.first_holding(name);
  if (first == kNone) {
    Finding& f = out.error(file, line, "register", label + " '" + name + "' is not in " + REJESTRY_FILE);
    const std::string& note = hint(out, list.lines, name);
    if (!note.empty()) f.notes.push_back(note);
    return r;
  }
  const std::string entry = list.lines[first];
  const std::string where = "line " + std::to_string(first + 1) + " of " + REJESTRY_FILE + " (" + LINT_Quote(entry) + ")";
  const AdresWpisu a = ADRMDB_Wpis(entry);
  if (a.rodzaj == AdresWpisu::BezSep) {
    out.error(file, line, "register", label + " '" + name + "': " + where + " has no ';' before the address");
    return r;
  }
  if (a.rodzaj == AdresWpisu::BezCyfr) {
    out.error(file, line, "register", label + " '" + name + "': " + where + " has no address after ';'");
    return r;
  }
  const std::size_t end = a.koniec;
  r.found = true;
  r.address = end == a.cyfry ? 0 : std::stol(entry.substr(a.cyfry, std::min<std::size_t>(end - a.cyfry, 9)));
  if (a.rodzaj == AdresWpisu::AdresUwaga)
    out.warning(file, line, "register",
                label + " '" + name + "': " + where + " has " + LINT_Quote(entry.substr(end)) + " after the address")
        .notes.push_back("the compiler takes " + std::to_string(r.address) + "; a comment follows a second ';'");
  if (register_name(entry) != name) {
    Finding& f = out.error(file, line, "register",
                           label + " '" + name + "' is not a name in " + REJESTRY_FILE + "; the compiler takes " +
                               where + " because it holds '" + name + "'");
    const std::uint32_t exact = ix.exact(name);
    if (exact != kNone)
      f.notes.push_back("'" + name + "' itself is on line " + std::to_string(exact + 1) +
                        ", which the compiler never reaches; move it above line " + std::to_string(first + 1) +
                        " or rename one of them");
  }
  return r;
}

void LINT_CheckRegisterList(LintRun& out) {
  if (!out.used.count(REJESTRY_FILE)) return;
  const TextFile& list = LINT_Read(out, REJESTRY_FILE);
  if (!list.exists) return;
  const std::string file = REJESTRY_FILE;
  LINT_TextFile(out, file, list);
  Index& ix = index(out, list);
  for (std::size_t i = 0; i < list.lines.size(); ++i) {
    const std::string_view l = list.lines.view(i);
    const int nr = static_cast<int>(i) + 1;
    LINT_TextLine(out, file, nr, std::string(l));
    if (blank(l)) continue;
    const AdresWpisu a = ADRMDB_Wpis(l);
    if (a.rodzaj == AdresWpisu::BezSep) {
      out.warning(file, nr, "register-list", "no ';' between name and address");
      continue;
    }
    const std::string_view name = register_name(l);
    if (name.empty()) out.warning(file, nr, "register-list", "no name before ';'");
    const std::size_t end = a.koniec;
    if (end == a.cyfry)
      out.warning(file, nr, "register-list", "no address after ';'");
    else if (a.rodzaj == AdresWpisu::AdresUwaga)
      out.warning(file, nr, "register-list", LINT_Quote(std::string(l.substr(end))) + " after the address")
          .notes.push_back("a comment follows a second ';': NAME;address;comment");
    if (name.empty()) continue;
    std::string quoted = "'";
    quoted.append(name);
    quoted += '\'';
    const std::uint32_t seen = ix.entry_of_line(i);
    if (seen != i) {
      out.warning(file, nr, "register-list",
                  quoted + " is also on line " + std::to_string(seen + 1) + "; the compiler uses that one");
      continue;
    }
    const std::uint32_t j = ix.first_of_line(i);
    if (j < i)
      out.warning(file, nr, "register-list",
                  "the compiler never finds " + quoted + " here: line " + std::to_string(j + 1) + " (" +
                      LINT_Quote(list.lines[j]) + ") holds the name too and comes first")
          .notes.push_back("a name is looked up as any text of a line; move this line up or rename");
  }
}
