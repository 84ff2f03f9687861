#include "findings.h"

#include <algorithm>
#include <map>

#include <nlohmann/json.hpp>

#include "driver/driver.h"

Finding& Findings::error(const std::string& file, int line, const std::string& check, const std::string& message) {
  return add({file, line, Severity::Error, check, message, {}});
}

Finding& Findings::warning(const std::string& file, int line, const std::string& check, const std::string& message) {
  return add({file, line, Severity::Warning, check, message, {}});
}

Finding& Findings::add(Finding f) {
  const Key key{f.file, f.check, f.severity};
  int& kept = kept_[key];
  if (kept >= LINT_MAX_KEPT) {
    ++dropped_[key];
    ++(f.severity == Severity::Error ? dropped_errors_ : dropped_warnings_);
    spare_ = std::move(f);
    dropped_last_ = true;
    return spare_;
  }
  ++kept;
  dropped_last_ = false;
  list_.push_back(std::move(f));
  return list_.back();
}

void Findings::count_dropped(const Findings& other) {
  for (const auto& [key, n] : other.dropped_) dropped_[key] += n;
  dropped_errors_ += other.dropped_errors_;
  dropped_warnings_ += other.dropped_warnings_;
}

int Findings::errors() const {
  return static_cast<int>(std::count_if(list_.begin(), list_.end(),
                                         [](const Finding& f) { return f.severity == Severity::Error; })) -
         summary_errors_ + dropped_errors_;
}

int Findings::warnings() const {
  return static_cast<int>(list_.size()) -
         static_cast<int>(std::count_if(list_.begin(), list_.end(),
                                        [](const Finding& f) { return f.severity == Severity::Error; })) -
         summary_warnings_ + dropped_warnings_;
}

void Findings::sort() {
  for (const auto& [key, n] : dropped_) {
    const std::string what = key.severity == Severity::Error ? "error" : "warning";
    list_.push_back({key.file, 0, key.severity, key.check,
                     std::to_string(n) + " more " + what + (n == 1 ? "" : "s") + " of the check '" + key.check +
                         "' in " + key.file + (n == 1 ? " is" : " are") + " not shown",
                     {"the first " + std::to_string(LINT_MAX_KEPT) + " are"}});
    ++(key.severity == Severity::Error ? summary_errors_ : summary_warnings_);
  }
  dropped_.clear();
  std::map<std::string, int> order;
  for (const Finding& f : list_) order.emplace(f.file, static_cast<int>(order.size()));
  std::stable_sort(list_.begin(), list_.end(), [&](const Finding& a, const Finding& b) {
    const int fa = order[a.file], fb = order[b.file];
    return fa != fb ? fa < fb : a.line < b.line;
  });
}

namespace {

std::string where(const Finding& f, const std::string& prefix) {
  std::string at = prefix;
  at += f.file;
  if (f.line > 0) {
    at += ':';
    at += std::to_string(f.line);
  }
  at += ": ";
  return at;
}

const char* name(Severity s) { return s == Severity::Error ? "error" : "warning"; }

}  // namespace

void LINT_PrintText(std::FILE* out, const Findings& all, const std::string& prefix) {
  for (const Finding& f : all.all()) {
    const std::string at = where(f, prefix);
    std::fprintf(out, "%s%s: %s\n", at.c_str(), name(f.severity), f.message.c_str());
    for (const std::string& n : f.notes) std::fprintf(out, "%snote: %s\n", at.c_str(), n.c_str());
  }
}

void LINT_PrintJson(std::FILE* out, const Findings& all, const std::string& prefix, const std::string& folder) {
  nlohmann::ordered_json doc;
  doc["tool"] = "vxc-lint";
  doc["version"] = KOMPIL_WERSJA;
  doc["folder"] = folder;
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const Finding& f : all.all()) {
    nlohmann::ordered_json j;
    j["file"] = prefix + f.file;
    j["line"] = f.line;
    j["severity"] = name(f.severity);
    j["check"] = f.check;
    j["message"] = f.message;
    j["notes"] = f.notes;
    list.push_back(std::move(j));
  }
  doc["findings"] = std::move(list);
  doc["errors"] = all.errors();
  doc["warnings"] = all.warnings();
  // Texts from project files need not be UTF-8: bytes that are not are shown
  // as U+FFFD rather than making the document fail.
  const std::string text = doc.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  std::fprintf(out, "%s\n", text.c_str());
}
