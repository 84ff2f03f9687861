// vxc-dump: shows what a compiled panel image holds, screen by screen, with
// memory and poll reports, as text or JSON, and exports it for standard
// tools. Exit status, as vxc and vxc-lint: 0 done; 1 a failure (an input that
// cannot be read or is no sound image of this format, an output that cannot
// be written), with one message on standard error; 2 a wrong command line;
// 3 an internal error.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "base/platform.h"
#include "dump/decode.h"
#include "dump/export.h"
#include "dump/json.h"
#include "dump/project.h"
#include "dump/report.h"
#include "dump/tool.h"
#include "driver/driver.h"
#include "image/flashimage.h"
#include "image/hexwriter.h"
#include "image/outfile.h"

namespace {

namespace fs = std::filesystem;

constexpr int kOk = dump::TOOL_OK, kFailed = dump::TOOL_FAILED, kUsage = dump::TOOL_USAGE;

constexpr const char* kUsageText =
    "usage: vxc-dump [DIR] [--hex FILE] [--listing] [--memory] [--polls] [--json]\n"
    "                [--ihex FILE] [--c-header FILE] [--project OUT]\n"
    "       vxc-dump --help | --version\n"
    "Reads kavon.bin and adresy.h in DIR (default: the current folder), or the\n"
    "Intel HEX image FILE (projekt.hex) with --hex, and shows what the image holds.\n"
    "  --listing        every table, object record and poll list (the default)\n"
    "  --memory         bytes per screen, shared and largest blocks, flash used and free\n"
    "  --polls          per screen the registers and flags read and the commands used\n"
    "  --json           all of it as one JSON document (alone on standard output)\n"
    "  --ihex FILE      write the image as standard Intel HEX (extended linear addresses)\n"
    "  --c-header FILE  write adresy.h as a header a C compiler accepts\n"
    "  --project OUT    write the project back into the new or empty folder OUT\n"
    "  --               end of options: the next argument is DIR even if it starts with '-'\n"
    "Exit status: 0 done, 1 an input that cannot be read or is no sound image, or an\n"
    "output that cannot be written, 2 wrong command line.\n";

struct Options {
  std::optional<fs::path> dir;
  std::optional<fs::path> hex;
  bool listing = false, memory = false, polls = false, json = false;
  std::optional<fs::path> ihex, c_header, project;
};

int usage(const std::string& problem) {
  std::fprintf(stderr, "vxc-dump: %s\n%s", problem.c_str(), kUsageText);
  return kUsage;
}

// Text for standard output, written and flushed at once: a failed write (a
// full disk) is a failure with a message like any other.
bool put_stdout(const std::string& text) {
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) return true;
  const int err = errno ? errno : EIO;
  std::fprintf(stderr, "vxc-dump: standard output: cannot be written (%s)\n", std::strerror(err));
  return false;
}

template <class Write>
bool write_file(const fs::path& file, Write write) {
  const std::string why = dump::WriteOutput(file, write);
  if (why.empty()) return true;
  std::fprintf(stderr, "vxc-dump: %s: cannot be written (%s)\n", SYS_Tekst(file).c_str(), why.c_str());
  return false;
}

int run(const Options& o) {
  const fs::path dir = o.dir ? *o.dir : o.hex ? o.hex->parent_path() : fs::path(".");
  const fs::path base = dir.empty() ? fs::path(".") : dir;
  const dump::Image img = o.hex ? dump::ReadHexFile(*o.hex) : dump::ReadFlashFile(base / FLASH_FILE);
  const fs::path adresy = base / ADRESY_FILE;
  const std::optional<dump::Names> names = dump::ReadNamesIfThere(adresy);
  if (!names && o.c_header)
    throw dump::BadInput(SYS_Tekst(adresy) + ": cannot be read (no such file), and --c-header is made from it");
  dump::Dump d = dump::Decode(img, names ? &*names : nullptr);
  if (!o.hex) dump::MarkStale(d, base);

  std::ostringstream text;
  if (o.json) {
    text << dump::ToJson(d).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
  } else {
    const bool listing = o.listing || !(o.memory || o.polls || o.ihex || o.c_header || o.project);
    bool first = true;
    auto section = [&]() {
      text << (first ? dump::StaleLine(d) : "\n");
      first = false;
    };
    if (listing) section(), dump::PrintListing(text, d);
    if (o.memory) section(), dump::PrintMemory(text, d);
    if (o.polls) section(), dump::PrintPolls(text, d);
    // Only exports: the warning is not lost.
    if (first && !dump::StaleLine(d).empty()) std::fprintf(stderr, "vxc-dump: %s", dump::StaleLine(d).c_str());
  }
  if (!put_stdout(text.str())) return kFailed;
  if (o.ihex && !write_file(*o.ihex, [&](std::ostream& out) { dump::WriteIntelHex(out, img, d.size); }))
    return kFailed;
  if (o.c_header && !write_file(*o.c_header, [&](std::ostream& out) { dump::WriteCHeader(out, *names); }))
    return kFailed;
  if (o.project) {
    try {
      for (const std::string& n : dump::WriteProject(img, d, *o.project).notes)
        std::fprintf(stderr, "vxc-dump: %s\n", SYS_Tekst(*o.project / n).c_str());
    } catch (const dump::ProjectError& e) {
      std::fprintf(stderr, "vxc-dump: %s\n", e.what());
      return kFailed;
    }
  }
  return kOk;
}

}  // namespace

namespace {

// A run stopped by Ctrl-C, kill or a closed terminal leaves no temporary
// file of its own behind, nor the copy --project compiles.
void stopped() {
  OUT_UsunTymczasowe();
  dump::RemoveCompileCopy();
}

}  // namespace

int main(int argc, char** argv_system) {
  SYS_Strumienie();
  SYS_PrzyZatrzymaniu(stopped);
  const std::vector<std::string> args = SYS_Argumenty(argc, argv_system);
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  argc = static_cast<int>(argv.size());
  Options o;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // An empty name names no file or folder: a wrong command line too.
    auto value = [&](std::optional<fs::path>& target) {
      if (i + 1 >= argc || argv[i + 1][0] == '\0') return false;
      target = SYS_Sciezka(argv[++i]);
      return true;
    };
    if (!options) {
      if (o.dir) return usage("one folder only");
      o.dir = SYS_Sciezka(a);
    } else if (a == "--") {
      options = false;
    } else if (a == "--help" || a == "-h") {
      return put_stdout(kUsageText) ? kOk : kFailed;
    } else if (a == "--version") {
      return put_stdout(std::string("vxc-dump ") + KOMPIL_WERSJA + "\n") ? kOk : kFailed;
    } else if (a == "--listing") {
      o.listing = true;
    } else if (a == "--memory") {
      o.memory = true;
    } else if (a == "--polls") {
      o.polls = true;
    } else if (a == "--json") {
      o.json = true;
    } else if (a == "--hex") {
      if (!value(o.hex)) return usage("--hex needs a file");
    } else if (a == "--ihex") {
      if (!value(o.ihex)) return usage("--ihex needs a file");
    } else if (a == "--c-header") {
      if (!value(o.c_header)) return usage("--c-header needs a file");
    } else if (a == "--project") {
      if (!value(o.project)) return usage("--project needs a folder");
    } else if (a.size() > 1 && a[0] == '-') {
      return usage("unknown option " + a);
    } else if (o.dir) {
      return usage("one folder only");
    } else {
      o.dir = SYS_Sciezka(a);
    }
  }
  if (o.json && (o.listing || o.memory || o.polls)) return usage("--json holds the listing and both reports: give it alone");
  return dump::RunTool("vxc-dump", o.dir, [&] { return run(o); });
}
