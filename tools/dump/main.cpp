// vxc-dump: shows what a compiled panel image holds, screen by screen, with
// memory and poll reports, as text or JSON, and exports it for standard
// tools. Exit status: 0 done, 1 usage or an output file that cannot be
// written, 2 an input that is not a sound image of this format (the message
// says what and where), 3 an internal error.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "dump/decode.h"
#include "dump/export.h"
#include "dump/json.h"
#include "dump/project.h"
#include "dump/report.h"
#include "image/flashimage.h"
#include "image/hexwriter.h"

namespace {

namespace fs = std::filesystem;

constexpr int kOk = 0, kUsage = 1, kBadInput = 2, kInternal = 3;

constexpr const char* kUsageText =
    "usage: vxc-dump [DIR] [--hex FILE] [--listing] [--memory] [--polls] [--json]\n"
    "                [--ihex FILE] [--c-header FILE] [--project OUT]\n"
    "Reads kavon.bin and adresy.h in DIR (default: the current folder), or the\n"
    "Intel HEX image FILE (projekt.hex) with --hex, and shows what the image holds.\n"
    "  --listing        every table, object record and poll list (the default)\n"
    "  --memory         bytes per screen, shared and largest blocks, flash used and free\n"
    "  --polls          per screen the registers and flags read and the commands used\n"
    "  --json           all of it as one JSON document (alone on standard output)\n"
    "  --ihex FILE      write the image as standard Intel HEX (extended linear addresses)\n"
    "  --c-header FILE  write adresy.h as a header a C compiler accepts\n"
    "  --project OUT    write the project back into the new or empty folder OUT\n";

struct Options {
  std::optional<fs::path> dir;
  std::optional<fs::path> hex;
  bool listing = false, memory = false, polls = false, json = false;
  std::optional<fs::path> ihex, c_header, project;
};

int usage(const std::string& problem) {
  std::cerr << "vxc-dump: " << problem << "\n" << kUsageText;
  return kUsage;
}

template <class Write>
bool write_file(const fs::path& file, Write write) {
  std::ofstream out(file, std::ios::binary);
  if (out) write(out);
  out.close();
  if (!out) {
    std::cerr << "vxc-dump: " << file.string() << ": cannot be written\n";
    return false;
  }
  return true;
}

int run(const Options& o) {
  const fs::path dir = o.dir ? *o.dir : o.hex ? o.hex->parent_path() : fs::path(".");
  const fs::path base = dir.empty() ? fs::path(".") : dir;
  const dump::Image img = o.hex ? dump::ReadHexFile(*o.hex) : dump::ReadFlashFile(base / FLASH_FILE);
  std::optional<dump::Names> names;
  const fs::path adresy = base / ADRESY_FILE;
  if (fs::exists(adresy)) names = dump::ReadNames(adresy);
  else if (o.c_header) throw dump::BadInput(adresy.string() + ": cannot be read, and --c-header is made from it");
  const dump::Dump d = dump::Decode(img, names ? &*names : nullptr);

  if (o.json) {
    std::cout << dump::ToJson(d).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
  } else {
    const bool listing = o.listing || !(o.memory || o.polls || o.ihex || o.c_header || o.project);
    bool first = true;
    auto section = [&]() {
      if (!first) std::cout << "\n";
      first = false;
    };
    if (listing) section(), dump::PrintListing(std::cout, d);
    if (o.memory) section(), dump::PrintMemory(std::cout, d);
    if (o.polls) section(), dump::PrintPolls(std::cout, d);
  }
  if (o.ihex && !write_file(*o.ihex, [&](std::ostream& out) { dump::WriteIntelHex(out, img, d.size); }))
    return kUsage;
  if (o.c_header && !write_file(*o.c_header, [&](std::ostream& out) { dump::WriteCHeader(out, *names); }))
    return kUsage;
  if (o.project) {
    try {
      for (const std::string& n : dump::WriteProject(img, d, *o.project).notes)
        std::cerr << "vxc-dump: " << (*o.project / n).string() << "\n";
    } catch (const dump::ProjectError& e) {
      std::cerr << "vxc-dump: " << e.what() << "\n";
      return kUsage;
    }
  }
  std::cout.flush();
  return std::cout ? kOk : kUsage;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](std::optional<fs::path>& target) {
      if (i + 1 >= argc) return false;
      target = argv[++i];
      return true;
    };
    if (a == "--help" || a == "-h") {
      std::cout << kUsageText;
      return kOk;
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
    } else if (a.rfind("-", 0) == 0) {
      return usage("unknown option " + a);
    } else if (o.dir) {
      return usage("one folder only");
    } else {
      o.dir = a;
    }
  }
  if (o.json && (o.listing || o.memory || o.polls)) return usage("--json holds the listing and both reports: give it alone");
  try {
    return run(o);
  } catch (const dump::BadInput& e) {
    std::cout.flush();
    std::cerr << "vxc-dump: " << e.what() << "\n";
    return kBadInput;
  } catch (const std::exception& e) {
    std::cerr << "vxc-dump: internal error: " << e.what() << "\n";
    return kInternal;
  }
}
