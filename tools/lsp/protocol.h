// The base protocol of the Language Server Protocol: messages framed by a
// "Content-Length:" header, read from a byte stream and written to one.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace lsp {

inline constexpr std::size_t kMaxHeaderLine = 1024;        // one header line
inline constexpr std::size_t kMaxBody = std::size_t{64} << 20;  // one message

enum class Read {
  Ok,    // `body` holds a message
  End,   // the input ended between messages
  Bad,   // a malformed frame: `error` says why; the reader skipped to after it
};

struct Frame {
  Read status = Read::End;
  std::string body;
  std::string error;
};

// Reads the next frame. A header without a usable Content-Length, a header
// line longer than kMaxHeaderLine or a body longer than kMaxBody is Bad (a
// body too long is skipped unread); an input that ends inside a frame is End.
Frame ReadFrame(std::FILE* in);
// The same over a text held in memory, from `at`, which moves past the frame.
Frame ReadFrame(const std::string& text, std::size_t& at);

// Writes `body` with its header; false when the write failed.
bool WriteFrame(std::FILE* out, const std::string& body);

}  // namespace lsp
