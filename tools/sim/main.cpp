// vxc-sim: runs a compiled panel image on the PC and shows it in a browser,
// live against the controllers (Modbus TCP or RTU) or simulated ones.
// Exit status, as the other tools: 0 ended by Ctrl-C or SIGTERM; 1 a
// failure (an image that cannot be read or is no sound image of this
// format, options that do not fit it, an address that cannot be bound),
// with a message on standard error; 2 a wrong command line; 3 an internal
// error.
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "driver/driver.h"
#include "dump/decode.h"
#include "dump/image.h"
#include "dump/names.h"
#include "dump/report.h"
#include "dump/tool.h"
#include "image/blocknames.h"
#include "image/flashimage.h"
#include "image/hexwriter.h"
#include "sim/panel.h"
#include "sim/server.h"

namespace {

namespace fs = std::filesystem;

constexpr int kOk = dump::TOOL_OK, kFailed = dump::TOOL_FAILED, kUsage = dump::TOOL_USAGE;

constexpr const char* kUsageText =
    "usage: vxc-sim [DIR] [--port N] [--listen ADDR] [--simulate] [--allow-writes]\n"
    "               [--ster N=HOST:PORT]... [--serial DEVICE]\n"
    "       vxc-sim --help | --version\n"
    "Reads kavon.bin and adresy.h in DIR (default: the current folder), runs the\n"
    "panel's screens against its controllers and serves a page that shows them\n"
    "at http://127.0.0.1:PORT/ until Ctrl-C.\n"
    "  --port N          the page's port (default 8080; 0: any free port)\n"
    "  --listen ADDR     listen on ADDR instead of 127.0.0.1 (anyone who reaches it\n"
    "                    can see the panel and touch it: a warning is printed)\n"
    "  --simulate        no devices: each controller's memory is simulated here\n"
    "  --allow-writes    let touches and entered values write to the real devices\n"
    "                    (default: the page only shows what would have been written)\n"
    "  --ster N=HOST:PORT reach LAN controller N at HOST:PORT (default: its IP=, port 502)\n"
    "  --serial DEVICE   the serial port of the RS-485 controllers (e.g. /dev/ttyUSB0)\n"
    "  --                end of options: the next argument is DIR even if it starts with '-'\n"
    "Exit status: 0 ended by Ctrl-C or SIGTERM, 1 an image that cannot be read or\n"
    "is no sound one, options that do not fit it or a port that cannot be bound,\n"
    "2 wrong command line.\n";

struct Args {
  std::optional<fs::path> dir;
  int port = 8080;
  std::string listen = "127.0.0.1";
  bool listen_given = false;
  sim::Options panel;
};

int usage(const std::string& problem) {
  std::fprintf(stderr, "vxc-sim: %s\n%s", problem.c_str(), kUsageText);
  return kUsage;
}

bool put_stdout(const std::string& text) {
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) return true;
  const int err = errno ? errno : EIO;
  std::fprintf(stderr, "vxc-sim: standard output: cannot be written (%s)\n", std::strerror(err));
  return false;
}

// A decimal number from `lo` to `hi`, digits only.
std::optional<int> number(const std::string& text, int lo, int hi) {
  if (text.empty() || text.size() > 6) return std::nullopt;
  int n = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    n = n * 10 + (ch - '0');
  }
  if (n < lo || n > hi) return std::nullopt;
  return n;
}

// N=HOST:PORT, HOST a name or address ([...] around an IPv6 address).
bool ster(const std::string& text, sim::Options& o) {
  const std::size_t eq = text.find('='), colon = text.rfind(':');
  if (eq == std::string::npos || colon == std::string::npos || colon < eq + 2) return false;
  const auto n = number(text.substr(0, eq), 0, 7);
  const auto port = number(text.substr(colon + 1), 1, 65535);
  std::string host = text.substr(eq + 1, colon - eq - 1);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (!n || !port || host.empty() || host.find_first_of(" \t[]/") != std::string::npos) return false;
  if (o.ster.count(*n)) return false;
  o.ster[*n] = sim::Endpoint{host, *port};
  return true;
}

int run(const Args& a) {
  const fs::path base = a.dir && !a.dir->empty() ? *a.dir : fs::path(".");
  // A kavon.bin left by an earlier compile is read all the same, under the
  // warning vxc-dump gives.
  const dump::FolderImage image = dump::ReadFolderImage("vxc-sim", base);
  const dump::Image& img = image.img;
  const dump::Dump& d = image.d;
  if (d.screens.empty()) {
    std::fprintf(stderr, "vxc-sim: %s: has no screens\n", img.file.c_str());
    return kFailed;
  }

  // Ctrl-C and SIGTERM are taken by a thread of their own (every thread
  // started from here on has them blocked), which stops the server.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  // A page closed while it is being sent is a failed write, not the end.
  signal(SIGPIPE, SIG_IGN);

  sim::Panel panel(img, d, a.panel);
  sim::Server server(panel, img, d);
  const int port = server.Bind(a.listen, a.port);
  if (port < 0) {
    std::fprintf(stderr, "vxc-sim: %s port %d: cannot be listened on (%s)\n", a.listen.c_str(), a.port,
                 a.port != 0 && a.port < 1024 ? "a port below 1024 needs privileges, or it is in use"
                                               : "it is in use, or the address is not this machine's");
    return kFailed;
  }
  if (!sim::IsLoopback(a.listen))
    std::fprintf(stderr,
                 "vxc-sim: warning: listening on %s, not on loopback: anyone who can reach this address can see the "
                 "panel%s\n",
                 a.listen.c_str(),
                 a.panel.allow_writes ? " and, as writes are allowed, write to the controllers" : " and touch it");
  panel.Start();
  const std::string shown = a.listen.find(':') != std::string::npos ? "[" + a.listen + "]" : a.listen;
  if (!put_stdout("vxc-sim: serving " + img.file + " at http://" + shown + ":" + std::to_string(port) + "/" +
                  (a.panel.simulate ? " (simulated controllers)" : "") + "; Ctrl-C ends it\n")) {
    panel.Stop();
    return kFailed;
  }

  std::atomic<bool> served{false};
  std::thread waiter([&] {
    int sig = 0;
    while (!served) {
      timespec step{0, 100 * 1000 * 1000};
      siginfo_t info;
      sig = sigtimedwait(&stop_signals, &info, &step);
      if (sig == SIGINT || sig == SIGTERM) break;
    }
    // The panel stops with the server: its pollers break off what they
    // are waiting for, and a touch waiting for its writes is answered, so
    // that the server's last requests end at once.
    server.Stop();
    panel.Stop();
    // Stop until the server has ended: a stop that came before it was
    // running is repeated.
    while (!served) {
      server.Stop();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  const bool ok = server.Run();
  served = true;
  waiter.join();
  panel.Stop();
  if (!ok) {
    std::fprintf(stderr, "vxc-sim: the server could not serve on %s port %d\n", a.listen.c_str(), port);
    return kFailed;
  }
  return kOk;
}

}  // namespace

int main(int argc, char** argv) {
  Args a;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string s = argv[i];
    const bool has_value = i + 1 < argc;
    if (!options) {
      if (a.dir) return usage("one folder only");
      a.dir = s;
    } else if (s == "--") {
      options = false;
    } else if (s == "--help" || s == "-h") {
      return put_stdout(kUsageText) ? kOk : kFailed;
    } else if (s == "--version") {
      return put_stdout(std::string("vxc-sim ") + KOMPIL_WERSJA + "\n") ? kOk : kFailed;
    } else if (s == "--port") {
      if (!has_value) return usage("--port needs a number");
      const auto p = number(argv[++i], 0, 65535);
      if (!p) return usage(std::string("--port needs a number from 0 to 65535, not '") + argv[i] + "'");
      a.port = *p;
    } else if (s == "--listen") {
      if (!has_value || !*argv[i + 1]) return usage("--listen needs an address");
      a.listen = argv[++i];
      if (a.listen == "localhost") a.listen = "127.0.0.1";
      a.listen_given = true;
    } else if (s == "--simulate") {
      a.panel.simulate = true;
    } else if (s == "--allow-writes") {
      a.panel.allow_writes = true;
    } else if (s == "--ster") {
      if (!has_value) return usage("--ster needs N=HOST:PORT");
      if (!ster(argv[++i], a.panel))
        return usage(std::string("--ster needs N=HOST:PORT (N 0 to 7, each once; PORT 1 to 65535), not '") +
                     argv[i] + "'");
    } else if (s == "--serial") {
      if (!has_value || !*argv[i + 1]) return usage("--serial needs a device");
      a.panel.serial = argv[++i];
    } else if (s.size() > 1 && s[0] == '-') {
      return usage("unknown option " + s);
    } else if (a.dir) {
      return usage("one folder only");
    } else {
      a.dir = s;
    }
  }
  return dump::RunTool("vxc-sim", a.dir, [&] { return run(a); });
}
