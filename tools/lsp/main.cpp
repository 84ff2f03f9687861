// vxc-lsp: the language server of panel projects, over standard input and
// output (Language Server Protocol 3.17). Editors start it; see
// docs/editors.md.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/platform.h"
#include "driver/driver.h"
#include "inbox.h"
#include "protocol.h"
#include "server.h"

int main(int argc, char** argv) {
  // A client that has gone is a failed write, not the end of the server;
  // the messages are bytes, "\r\n" in their headers as the protocol has it.
  SYS_PrzyZatrzymaniu(nullptr);
  SYS_Strumienie(true);
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--version")) {
      std::printf("vxc-lsp %s\n", KOMPIL_WERSJA);
      return 0;
    }
    if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
      std::printf("Usage: vxc-lsp [--stdio]\n\nA language server for panel projects over standard input and output;\n"
                  "an editor starts it. See docs/editors.md.\n");
      return 0;
    }
    if (std::strcmp(argv[i], "--stdio") != 0) {
      std::fprintf(stderr, "vxc-lsp: unknown option '%s'\nUsage: vxc-lsp [--stdio]\n", argv[i]);
      return 2;
    }
  }
  lsp::Gate gate;
  lsp::Server server(stdout);
  server.SetGate(&gate);
  lsp::Inbox inbox(stdin, gate);
  // The process ends through finish: the thread reading the input may still
  // be waiting for it, and nothing is left to close (every message was
  // flushed when it was sent).
  const auto finish = [](int status) {
    std::fflush(stdout);
    std::_Exit(status);
  };
  for (;;) {
    lsp::Inbox::Message m = inbox.Next();
    // The input ended without an exit notification.
    if (m.status == lsp::Read::End) finish(1);
    if (m.status == lsp::Read::Bad) {
      server.Malformed(m.error);
      continue;
    }
    if (!server.Handle(m.json)) finish(server.ExitCode());
    if (!server.Writing()) finish(1);
  }
}
