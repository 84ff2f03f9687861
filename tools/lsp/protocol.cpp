/*
 * Turns a byte stream into framed messages and back. One parser, read_frame, does the reading for
 * both ReadFrame overloads, which differ just in where their bytes come from. A header error does
 * not stop it: it notes the reason, reads on to the blank line and drops a body whose length it
 * knows, so that the next call starts at a frame again. WriteFrame goes the other way and flushes,
 * so a message leaves at once.
 */
#include "protocol.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace lsp {

namespace {

// Reads headers and body through `get` (a byte, or -1 at the end) and
// `skip` (drops n bytes; false at the end).
Frame read_frame(const std::function<int()>& get, const std::function<bool(std::string&, std::size_t)>& take) {
  Frame f;
  long long length = -1;
  bool any = false;
  bool bad = false;
  std::string why;
  for (;;) {
    std::string line;
    int c;
    while ((c = get()) != -1 && c != '\n') {
      any = true;
      // Keeps one byte more than the limit and drops the rest: enough to recognise a line as too
      // long without storing it.
      if (line.size() < kMaxHeaderLine + 1) line += static_cast<char>(c);
    }
    if (c == -1) {
      f.status = Read::End;
      return f;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) {
      if (!any) continue;  // blank lines between frames
      break;
    }
    if (line.size() > kMaxHeaderLine) {
      bad = true;
      why = "a header line longer than " + std::to_string(kMaxHeaderLine) + " characters";
      continue;
    }
    const std::size_t colon = line.find(':');
    std::string name = line.substr(0, colon);
    for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (colon == std::string::npos) {
      bad = true;
      why = "a header line without ':'";
    } else if (name == "content-length") {
      const std::string v = line.substr(colon + 1);
      std::size_t i = v.find_first_not_of(' ');
      if (i == std::string::npos || !std::isdigit(static_cast<unsigned char>(v[i]))) {
        bad = true;
        why = "Content-Length is not a number";
        continue;
      }
      long long n = 0;
      for (; i < v.size() && std::isdigit(static_cast<unsigned char>(v[i])); ++i) {
        n = n * 10 + (v[i] - '0');
        // Capping at one over the limit keeps n from overflowing however many digits follow, and
        // still leaves it too large to accept.
        if (n > static_cast<long long>(kMaxBody) + 1) n = static_cast<long long>(kMaxBody) + 1;
      }
      length = n;
    }
  }
  if (length < 0 && !bad) {
    bad = true;
    why = "no Content-Length header";
  }
  if (length > static_cast<long long>(kMaxBody)) {
    // Too long to take: skipped unread, as far as the length says.
    std::string drop;
    f.status = Read::Bad;
    f.error = "a message longer than " + std::to_string(kMaxBody) + " bytes";
    long long left = length;
    while (left > 0) {
      const std::size_t n = static_cast<std::size_t>(std::min<long long>(left, 1 << 16));
      drop.clear();
      if (!take(drop, n)) return {Read::End, "", ""};
      left -= static_cast<long long>(n);
    }
    return f;
  }
  if (bad) {
    f.status = Read::Bad;
    f.error = why;
    // The body of a bad frame is dropped when its length is known: after "Foo", "Content-Length:
    // 5" and the blank line, "hello" is taken here and not read as the next header.
    if (length > 0) {
      std::string drop;
      if (!take(drop, static_cast<std::size_t>(length))) return {Read::End, "", ""};
    }
    return f;
  }
  if (!take(f.body, static_cast<std::size_t>(length))) return {Read::End, "", ""};
  f.status = Read::Ok;
  return f;
}

}  // namespace

Frame ReadFrame(std::FILE* in) {
  return read_frame([in] { return std::fgetc(in); },
              [in](std::string& out, std::size_t n) {
                out.resize(n);
                return std::fread(out.data(), 1, n, in) == n;
              });
}

Frame ReadFrame(const std::string& text, std::size_t& at) {
  // The cast keeps a byte 0xFF at 255; as a signed char it could pass for the -1 that means the
  // end.
  return read_frame([&] { return at < text.size() ? static_cast<unsigned char>(text[at++]) : -1; },
              [&](std::string& out, std::size_t n) {
                if (text.size() - at < n) {
                  at = text.size();
                  return false;
                }
                out.assign(text, at, n);
                at += n;
                return true;
              });
}

bool WriteFrame(std::FILE* out, const std::string& body) {
  if (std::fprintf(out, "Content-Length: %zu\r\n\r\n", body.size()) < 0) return false;
  if (std::fwrite(body.data(), 1, body.size(), out) != body.size()) return false;
  return std::fflush(out) == 0;
}

}  // namespace lsp
