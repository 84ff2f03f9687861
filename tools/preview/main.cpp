// vxc-preview: draws every screen of a compiled panel image as the panel
// shows it, one PNG file a screen, and the page index.html that shows them
// with each object's fields. Exit status, as the other tools: 0 done;
// 1 a failure (an image that cannot be read or is no sound image of this
// format, a picture that cannot be written), with a message on standard
// error naming the file; 2 a wrong command line; 3 an internal error.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "base/platform.h"
#include "driver/driver.h"
#include "image/blocknames.h"
#include "dump/decode.h"
#include "dump/image.h"
#include "dump/names.h"
#include "dump/report.h"
#include "dump/tool.h"
#include "image/flashimage.h"
#include "image/hexwriter.h"
#include "image/outfile.h"
#include "preview/html.h"
#include "preview/pngfile.h"
#include "preview/render.h"
#include "preview/values.h"

namespace {

namespace fs = std::filesystem;

constexpr int kOk = dump::TOOL_OK, kFailed = dump::TOOL_FAILED, kUsage = dump::TOOL_USAGE;

constexpr const char* kUsageText =
    "usage: vxc-preview [DIR] [--out DIR] [--screen N] [--values FILE]\n"
    "       vxc-preview --help | --version\n"
    "Reads kavon.bin and adresy.h in DIR (default: the current folder) and draws\n"
    "every screen of the image as the panel shows it, as ekran<N>.png, and\n"
    "index.html, a page that shows them with each object's fields.\n"
    "  --out DIR     write the pictures into DIR (default: DIR/preview), made if needed\n"
    "  --screen N    draw screen N only (from 0)\n"
    "  --values FILE the registers' and flags' values, lines controller;address;value\n"
    "                (default: every value 0, every list at its first entry)\n"
    "  --            end of options: the next argument is DIR even if it starts with '-'\n"
    "Exit status: 0 done, 1 an image or values file that cannot be read or is no\n"
    "sound one, or a picture that cannot be written, 2 wrong command line.\n";

struct Options {
  std::optional<fs::path> dir;
  std::optional<fs::path> out;
  std::optional<int> screen;
  std::optional<fs::path> values;
};

int usage(const std::string& problem) {
  std::fprintf(stderr, "vxc-preview: %s\n%s", problem.c_str(), kUsageText);
  return kUsage;
}

bool put_stdout(const std::string& text) {
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) return true;
  const int err = errno ? errno : EIO;
  std::fprintf(stderr, "vxc-preview: standard output: cannot be written (%s)\n", std::strerror(err));
  return false;
}

// A screen number: decimal digits only, at most 4 of them.
std::optional<int> screen_number(const std::string& text) {
  if (text.empty() || text.size() > 4) return std::nullopt;
  int n = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    n = n * 10 + (ch - '0');
  }
  return n;
}

int run(const Options& o) {
  const fs::path base = o.dir && !o.dir->empty() ? *o.dir : fs::path(".");
  // A kavon.bin left by an earlier compile is read all the same, under the
  // warning vxc-dump gives.
  const dump::FolderImage image = dump::ReadFolderImage("vxc-preview", base);
  const dump::Image& img = image.img;
  const dump::Dump& d = image.d;
  const std::optional<preview::Values> values =
      o.values ? std::optional<preview::Values>(preview::ReadValues(*o.values, &d)) : std::nullopt;
  const int screens = static_cast<int>(d.screens.size());
  if (o.screen && *o.screen >= screens) {
    std::fprintf(stderr, "vxc-preview: %s: has no screen %d (screens 0 to %d)\n", img.file.c_str(), *o.screen,
                 screens - 1);
    return kFailed;
  }

  const fs::path out = o.out ? *o.out : base / "preview";
  std::error_code ec;
  fs::create_directories(out, ec);
  if (ec || !fs::is_directory(out, ec)) {
    std::fprintf(stderr, "vxc-preview: %s: cannot be made as a folder (%s)\n", out.c_str(),
                 ec ? ec.message().c_str() : "a file of that name is there");
    return kFailed;
  }
  // Every file is made by name in this folder, opened once (see OutFile).
  OutFolder folder;
  if (!folder.open(SYS_Tekst(out))) {
    std::fprintf(stderr, "vxc-preview: %s: cannot be opened (%s)\n", out.c_str(), std::strerror(errno));
    return kFailed;
  }
  std::vector<int> drawn;
  for (int i = 0; i < screens; ++i)
    if (!o.screen || *o.screen == i) drawn.push_back(i);
  const preview::Values* given = values ? &*values : nullptr;
  // The page shows the pictures of this run; it reads the decoded image
  // only, so it is made on a second thread while the pictures are drawn and
  // written, and written itself once they all are.
  std::future<std::string> page_text = std::async(std::launch::async, [&] { return preview::Page(d, drawn, given); });
  for (int i : drawn) {
    const fs::path file = out / preview::PictureName(i);
    const std::string why = preview::WritePng(preview::RenderScreen(img, d, i, given), folder, preview::PictureName(i));
    if (!why.empty()) {
      std::fprintf(stderr, "vxc-preview: %s: cannot be written (%s)\n", file.c_str(), why.c_str());
      page_text.wait();
      return kFailed;
    }
  }
  const fs::path page = out / preview::PAGE_FILE;
  const std::string why = preview::WritePageText(page_text.get(), folder, preview::PAGE_FILE);
  if (!why.empty()) {
    std::fprintf(stderr, "vxc-preview: %s: cannot be written (%s)\n", page.c_str(), why.c_str());
    return kFailed;
  }
  return kOk;
}

}  // namespace

int main(int argc, char** argv) {
  // A run stopped by Ctrl-C, kill or a closed terminal leaves no
  // half-written picture or page of its own.
  SYS_PrzyZatrzymaniu(OUT_UsunTymczasowe);
  Options o;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (!options) {
      if (o.dir) return usage("one folder only");
      o.dir = a;
    } else if (a == "--") {
      options = false;
    } else if (a == "--help" || a == "-h") {
      return put_stdout(kUsageText) ? kOk : kFailed;
    } else if (a == "--version") {
      return put_stdout(std::string("vxc-preview ") + KOMPIL_WERSJA + "\n") ? kOk : kFailed;
    } else if (a == "--out") {
      if (i + 1 >= argc) return usage("--out needs a folder");
      o.out = argv[++i];
    } else if (a == "--screen") {
      if (i + 1 >= argc) return usage("--screen needs a number");
      o.screen = screen_number(argv[++i]);
      if (!o.screen) return usage(std::string("--screen needs a number, not '") + argv[i] + "'");
    } else if (a == "--values") {
      if (i + 1 >= argc) return usage("--values needs a file");
      o.values = argv[++i];
    } else if (a.size() > 1 && a[0] == '-') {
      return usage("unknown option " + a);
    } else if (o.dir) {
      return usage("one folder only");
    } else {
      o.dir = a;
    }
  }
  return dump::RunTool("vxc-preview", o.dir, [&] { return run(o); });
}
