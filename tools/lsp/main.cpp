// vxc-lsp: the language server of panel projects, over standard input and
// output (Language Server Protocol 3.17). Editors start it; see
// docs/editors.md.
#include <cstdio>
#include <cstring>

#include "base/platform.h"
#include "driver/driver.h"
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
  lsp::Server server(stdout);
  for (;;) {
    const lsp::Frame f = lsp::ReadFrame(stdin);
    if (f.status == lsp::Read::End) break;
    if (f.status == lsp::Read::Bad) {
      server.Malformed(f.error);
      continue;
    }
    if (!server.Handle(f.body)) return server.ExitCode();
    if (!server.Writing()) return 1;
  }
  // The input ended without an exit notification.
  return 1;
}
