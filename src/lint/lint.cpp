#include "lint/lint.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <set>
#include <tuple>
#include <unordered_map>

#include "base/platform.h"
#include "binding/adresmdb.h"
#include "driver/driver.h"
#include "image/blocknames.h"
#include "lint/project.h"
#include "lint/shadow.h"
#include "source/projekt.h"
#include "source/sterownik.h"

namespace {

// Files of the folder that no reference reached.
void unused(LintRun& out) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(".", ec))
    if (e.is_regular_file(ec)) names.push_back(SYS_Tekst(e.path().filename()));
  std::sort(names.begin(), names.end());
  // A name is used when the project opened it by any name the file system
  // takes for it (on Windows, "Logo.BMP" for "logo.bmp").
  std::set<std::string> used;
  for (const std::string& n : out.used) used.insert(SYS_KluczNazwy(n));
  for (const std::string& n : names) {
    const std::string key = SYS_KluczNazwy(n);
    const bool txt = key.size() > 4 && key.compare(key.size() - 4, 4, ".txt") == 0;
    const bool bmp = key.size() > 4 && key.compare(key.size() - 4, 4, ".bmp") == 0;
    if ((!txt && !bmp) || used.count(key)) continue;
    if (key == SYS_KluczNazwy(REJESTRY_FILE)) continue;  // a register list may well hold more than one project uses
    if (BLOK_PlikNumerowany(key, BLOK_EKRAN)) {
      out.warning(n, 0, "unused", "screen file " + n + " is not used: " + PROJEKT_FILE + " has EKRANY=" +
                                      std::to_string(MyProjekt.ekrany));
    } else if (BLOK_PlikNumerowany(key, BLOK_STER)) {
      out.warning(n, 0, "unused", "controller file " + n + " is not used: " + PROJEKT_FILE + " has STER=" +
                                      std::to_string(MyProjekt.sterowniki));
    } else if (bmp) {
      out.warning(n, 0, "unused", "picture " + n + " is not used by any object");
    } else {
      out.warning(n, 0, "unused", "file " + n + " is not used by the project (no object names it as a list)");
    }
  }
}

// Text files that only the compiler's run read (list files): the checks that
// need no knowledge of their format.
void other_text(LintRun& out, const std::set<std::string>& opened) {
  for (const std::string& n : opened) {
    if (out.used.count(n)) continue;
    out.used.insert(n);
    const TextFile& f = LINT_Read(out, n);
    if (!f.exists) continue;
    LINT_TextFile(out, n, f);
    for (std::size_t i = 0; i < f.lines.size(); ++i) LINT_TextLine(out, n, static_cast<int>(i) + 1, f.lines[i]);
  }
}

// A message of the compiler that no finding of the checks explains is
// reported as the compiler gives it, so that the checker never knows less
// than the compiler: a finding explains a message when it lies in the same
// file, in the same block or line, and is at least as grave.
}  // namespace

void LINT_Merge(LintRun& out, const ShadowRun& run) {
  // The findings of the checks by file: the lines of all of them and of the
  // errors, sorted, so that a message asks only its own file.
  struct Found {
    std::vector<int> all, errors;
  };
  std::unordered_map<std::string, Found> own;
  for (const Finding& g : out.all()) {
    Found& l = own[g.file];
    l.all.push_back(g.line);
    if (g.severity == Severity::Error) l.errors.push_back(g.line);
  }
  for (auto& [file, l] : own) {
    std::sort(l.all.begin(), l.all.end());
    std::sort(l.errors.begin(), l.errors.end());
  }
  // A finding on line 0 is about the whole file and explains every line.
  auto any_in = [](const std::vector<int>& lines, int from, int to) {
    if (!lines.empty() && lines.front() == 0) return true;
    const auto it = std::lower_bound(lines.begin(), lines.end(), from);
    return it != lines.end() && *it <= to;
  };
  std::unordered_map<std::string, std::vector<const ListRef*>> refs;
  for (const ListRef& r : out.list_refs) refs[r.file].push_back(&r);
  std::set<std::tuple<std::string, int, std::string>> given;
  for (const CompilerMessage& m : run.messages) {
    const TextFile& f = LINT_Read(out, m.file);
    const int last = std::max<int>(1, static_cast<int>(f.lines.size()));
    const int line = f.exists ? std::clamp(m.line, 1, last) : 0;
    int from = line, to = line;
    const auto blocks = out.blocks.find(m.file);
    if (blocks != out.blocks.end()) {
      // Blocks follow one another: the last that starts at or before the line.
      const auto& b = blocks->second;
      auto it = std::upper_bound(b.begin(), b.end(), line, [](int l, const std::pair<int, int>& x) { return l < x.first; });
      if (it != b.begin() && line <= std::prev(it)->second) from = std::prev(it)->first, to = std::prev(it)->second;
    }
    auto explains = [&](const std::string& file, int lo, int hi) {
      const auto it = own.find(file);
      return it != own.end() && any_in(m.error ? it->second.errors : it->second.all, lo, hi);
    };
    bool explained = explains(m.file, from, to);
    // The list readers report at the object's line what the checks find
    // at the lines of its list files.
    if (!explained && refs.count(m.file))
      for (const ListRef* r : refs[m.file])
        if (from <= r->line && r->line <= to && explains(r->list, 0, 1 << 30)) {
          explained = true;
          break;
        }
    if (explained) continue;
    const std::string text = "the compiler reports: " + m.text;
    if (!given.emplace(m.file, line, text).second) continue;
    if (m.error)
      out.error(m.file, line, "compiler", text);
    else
      out.warning(m.file, line, "compiler", text);
  }
}

Findings LINT_Run(const std::set<std::string>& disabled) {
  const ShadowRun run = LINT_Shadow();
  LintRun out;
  LINT_CheckProject(out);
  LINT_CheckScreens(out);
  LINT_CheckRegisterList(out);
  other_text(out, run.text_files);
  for (const std::string& p : run.pictures) out.used.insert(p);
  if (run.image_bytes > KOMPIL_PAMIEC - 1)
    out.error(PROJEKT_FILE, 0, "memory",
              "the image takes " + std::to_string(run.image_bytes) + " bytes; the panel holds " +
                  std::to_string(KOMPIL_PAMIEC));
  unused(out);
  LINT_Merge(out, run);
  out.disable(disabled);
  out.sort();
  return static_cast<Findings&&>(out);
}
