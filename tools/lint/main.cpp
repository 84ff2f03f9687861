// vxc-lint [--format=text|json|sarif] [--disable=ID,...] [--werror] [DIR]: checks a panel project
// without writing anything.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/platform.h"
#include "driver/driver.h"
#include "lint/lint.h"
#include "output.h"

namespace {

const char* const kUsage =
    "Usage: vxc-lint [--format=text|json|sarif] [--disable=ID,...] [--werror] [DIR]\n"
    "       vxc-lint --help | --version\n"
    "\n"
    "Checks the panel project in DIR (default: the current folder) without\n"
    "writing anything, and reports each finding on standard error as\n"
    "  file:line: error|warning: message [ID]\n"
    "followed by 'note:' lines where a hint helps. ID names the check.\n"
    "\n"
    "  --format=json   print the findings as one JSON document on standard output\n"
    "  --format=sarif  print them as a SARIF 2.1.0 log on standard output\n"
    "  --disable=ID,...  leave out the findings of these checks (also for the\n"
    "                 exit status); may be given more than once\n"
    "  --werror        warnings count as errors for the exit status\n"
    "  --help          print this text and exit\n"
    "  --version       print the version and exit\n"
    "\n"
    "Exit status: 0 no error, 1 errors found, 2 wrong command line.\n";

// Hands back the status instead of exiting, so the option loop can leave main with it in one
// statement. The text goes to standard error, which leaves standard output empty for a program
// that expects a document there.
int usage_error(const std::string& what) {
  std::fprintf(stderr, "vxc-lint: %s\n%s", what.c_str(), kUsage);
  return 2;
}

}  // namespace

// Runs in three stages: read the options, enter the folder, then check and print. The first two
// fail with status 2, the last with 1. Arguments are taken from left to right and the first one
// that settles the outcome ends the run, so --help wins over a wrong option after it but not over
// one before it.
int main(int argc, char** argv_system) {
  SYS_Strumienie();
  const std::vector<std::string> argv = SYS_Argumenty(argc, argv_system);
  argc = static_cast<int>(argv.size());
  enum class Format { Text, Json, Sarif } format = Format::Text;
  bool werror = false, options = true, have_dir = false;
  std::set<std::string> disabled;
  std::string dir;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // After "--" every argument falls through to the folder branches, so "-- -x" names a folder
    // called "-x".
    if (options && a == "--") {
      options = false;
    } else if (options && (a == "--help" || a == "-h")) {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (options && a == "--version") {
      std::printf("vxc-lint %s\n", KOMPIL_WERSJA);
      return 0;
    } else if (options && a == "--werror") {
      werror = true;
    } else if (options && a == "--format=text") {
      // Each --format overwrites the one before, so the last one given counts.
      format = Format::Text;
    } else if (options && a == "--format=json") {
      format = Format::Json;
    } else if (options && a == "--format=sarif") {
      format = Format::Sarif;
    } else if (options && a.rfind("--disable=", 0) == 0) {
      // 10 is the length of "--disable=".
      const std::string list = a.substr(10);
      std::size_t from = 0;
      // For "a,b" the first round takes "a" and sets from to 2; the second finds no comma, takes
      // the rest and stops. The body runs at least once, and an empty part is looked up like any
      // other ID.
      while (true) {
        const std::size_t comma = list.find(',', from);
        const std::string id = list.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        if (!LINT_FindCheck(id)) return usage_error("unknown check '" + id + "' in " + a);
        disabled.insert(id);
        if (comma == std::string::npos) break;
        from = comma + 1;
      }
    } else if (options && a.size() > 1 && a[0] == '-') {
      // A lone "-" has size 1, so it does not come here but is taken as a folder name.
      return usage_error("unknown option '" + a + "'");
    } else if (have_dir) {
      return usage_error("more than one folder given");
    } else {
      dir = a;
      have_dir = true;
    }
  }
  std::string prefix;
  if (have_dir) {
    std::error_code ec;
    const std::filesystem::path folder = SYS_Sciezka(dir);
    // The error_code form does not throw, which matters because this call stands outside the try
    // block below.
    if (!std::filesystem::is_directory(folder, ec)) {
      std::fprintf(stderr, "vxc-lint: '%s' is not a folder\n", dir.c_str());
      return 2;
    }
    // LINT_Read opens files by the bare names it is given, so the process itself moves into the
    // folder; prefix then goes before the names in the report.
    std::filesystem::current_path(folder, ec);
    if (ec) {
      std::fprintf(stderr, "vxc-lint: cannot enter the folder '%s': %s\n", dir.c_str(), ec.message().c_str());
      return 2;
    }
    prefix = SYS_Przedrostek(dir);
  }
  // Whatever befalls the run (memory, the system), it ends with a message
  // and the status of a failure, never in an abort.
  try {
    const Findings found = LINT_Run(disabled);
    const bool json = format != Format::Text;
    std::FILE* out = json ? stdout : stderr;
    if (format == Format::Json)
      LINT_PrintJson(out, found, prefix, have_dir ? dir : ".");
    else if (format == Format::Sarif)
      LINT_PrintSarif(out, found, prefix);
    else
      LINT_PrintText(out, found, prefix);
    // A report that could not be written in full is no report.
    if (std::fflush(out) != 0 || std::ferror(out)) {
      // Copied first, because the fprintf that follows may change errno.
      const int err = errno;
      std::fprintf(stderr, "vxc-lint: cannot write the %s: %s\n",
                   format == Format::Json ? "JSON document" : format == Format::Sarif ? "SARIF log" : "findings",
                   std::strerror(err));
      return 1;
    }
    // With no errors and three warnings the status is 0, or 1 under --werror.
    return found.errors() > 0 || (werror && found.warnings() > 0) ? 1 : 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vxc-lint: the check stopped: %s\n", e.what());
    return 1;
  }
}
