// What every fuzz target over project files shares: the input becomes one
// or more files of a small fixed project in a private folder.
//
// Each target is built (fuzz/CMakeLists.txt) with
//   VXC_FUZZ_PROJECT  the fixed project, copied into the private folder once;
//   VXC_FUZZ_FILES    the names the input is written to, separated by ",".
// With several names, the input is cut at every line "%%" and part i becomes
// file i; a file without its part keeps the fixed project's content (or is
// left out when the project has none).
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace fixed_project {

namespace fs = std::filesystem;

inline constexpr std::string_view kSeparator = "\n%%\n";

struct Plik {
  std::string name;
  std::optional<std::string> base;  // the fixed project's own content
};

inline std::vector<Plik> pliki;
inline fs::path folder;

inline std::optional<std::string> read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void write_file(const std::string& name, std::string_view text) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

inline void remove_folder() {
  std::error_code ec;
  fs::current_path(fs::temp_directory_path(ec), ec);
  fs::remove_all(folder, ec);
}

// Reads the fixed project's files, copies the project into a private folder
// (in memory where there is a tmpfs for it: every input writes outputs) and
// makes that folder the current one; `tool` names the target in messages.
inline void Przygotuj(const char* tool) {
  const fs::path project = VXC_FUZZ_PROJECT;
  const std::string names = VXC_FUZZ_FILES;
  for (std::size_t start = 0; start <= names.size();) {
    std::size_t end = names.find(',', start);
    if (end == std::string::npos) end = names.size();
    if (end > start) {
      const std::string name = names.substr(start, end - start);
      pliki.push_back({name, read_file(project / name)});
    }
    start = end + 1;
  }
  std::error_code ec;
  const fs::path tmp = fs::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0
                           ? fs::path("/dev/shm")
                           : fs::temp_directory_path(ec);
  std::string tmpl = (tmp / (std::string(tool) + "fuzz.XXXXXX")).string();
  if (!mkdtemp(tmpl.data())) {
    std::fprintf(stderr, "%s fuzz: ", tool);
    std::perror("mkdtemp");
    std::exit(1);
  }
  folder = tmpl;
  fs::copy(project, folder, fs::copy_options::recursive);
  fs::current_path(folder);
  std::atexit(remove_folder);
}

// Writes the input over the project's files, as the header says.
inline void Rozloz(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> parts;
  if (pliki.size() == 1) {
    parts.push_back(input);
  } else {
    for (std::size_t start = 0;;) {
      const std::size_t end = input.find(kSeparator, start);
      parts.push_back(input.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
      if (end == std::string_view::npos) break;
      start = end + kSeparator.size();
    }
  }
  for (std::size_t i = 0; i < pliki.size(); ++i) {
    if (i < parts.size())
      write_file(pliki[i].name, parts[i]);
    else if (pliki[i].base)
      write_file(pliki[i].name, *pliki[i].base);
    else
      std::remove(pliki[i].name.c_str());
  }
}

}  // namespace fixed_project
