// vxc: compiles the panel project of the current folder, or of DIR.
#include <csignal>
#include <cstdio>

#include <signal.h>

#include "driver/cli.h"
#include "image/outfile.h"

namespace {

// A run stopped from outside (Ctrl-C, kill, a closed terminal) leaves none
// of its temporary files behind, then ends as the signal would have ended it.
void stopped(int sig) {
  OUT_UsunTymczasowe();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

}  // namespace

int main(int argc, char** argv) {
  // An output pipe whose reader has gone is a failed write, reported like
  // any other, not the end of the run with its outputs half made.
  std::signal(SIGPIPE, SIG_IGN);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    // A signal the run was started to ignore (a background job's Ctrl-C)
    // stays ignored.
    struct sigaction now {};
    if (::sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) continue;
    struct sigaction on_stop {};
    on_stop.sa_handler = stopped;
    sigemptyset(&on_stop.sa_mask);
    ::sigaction(sig, &on_stop, nullptr);
  }
  static char out[1 << 16];
  std::setvbuf(stdout, out, _IOFBF, sizeof out);
  return CLI_Main(argc, argv);
}
