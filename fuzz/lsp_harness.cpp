// vxc-lsp's message reader: the input is the byte stream an editor sends.
// Every frame read is handed to a server whose replies go nowhere; frames
// that name a file are left out, as they make the server read the file or
// check the folder a URI names.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "protocol.h"
#include "server.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::FILE* sink = std::fopen("/dev/null", "w");
  const std::string text(reinterpret_cast<const char*>(data), size);
  lsp::Server server(sink);
  std::size_t at = 0;
  for (;;) {
    const lsp::Frame f = lsp::ReadFrame(text, at);
    if (f.status == lsp::Read::End) break;
    if (f.status == lsp::Read::Bad) {
      server.Malformed(f.error);
      continue;
    }
    if (f.body.find("file:") != std::string::npos) continue;
    if (!server.Handle(f.body)) break;
  }
  return 0;
}
