#include "dump/export.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <streambuf>

#include "base/platform.h"
#include "image/outfile.h"

namespace dump {

namespace {

constexpr std::uint32_t kRecordBytes = 16;
constexpr std::uint32_t kPage = 0x10000;  // reach of a record's 16-bit address

void record(std::ostream& out, std::uint8_t type, std::uint16_t address, const std::uint8_t* data, std::uint32_t n) {
  char text[16];
  unsigned sum = n + (address >> 8) + (address & 0xFF) + type;
  std::snprintf(text, sizeof text, ":%02X%04X%02X", static_cast<unsigned>(n), address, type);
  out << text;
  for (std::uint32_t i = 0; i < n; ++i) {
    std::snprintf(text, sizeof text, "%02X", data[i]);
    out << text;
    sum += data[i];
  }
  std::snprintf(text, sizeof text, "%02X\n", (0x100 - sum % 0x100) % 0x100);
  out << text;
}

// A name inside a C comment: "*", "/", "\", "?" and every character outside
// printable ASCII as \xNN, so the comment can neither end early nor hide a
// trigraph or a line splice.
std::string comment_text(const std::string& name) {
  std::string out;
  for (unsigned char c : name) {
    if (c < 0x20 || c > 0x7E || c == '*' || c == '/' || c == '\\' || c == '?') {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\x%02X", c);
      out += esc;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// A stream into an OutFile, which keeps the first failure of its writes.
class OutFileBuf : public std::streambuf {
 public:
  explicit OutFileBuf(OutFile& f) : f_(f) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    f_.write(&ch, 1);
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    f_.write(s, static_cast<std::size_t>(n));
    return n;
  }

 private:
  OutFile& f_;
};

}  // namespace

std::string WriteOutput(const std::filesystem::path& file, const std::function<void(std::ostream&)>& fill) {
  // The file is made by name in its folder, opened once: a link at the name
  // is replaced, never followed (a pipe or device there, as /dev/stdout, is
  // written in place).
  const std::filesystem::path parent = file.parent_path();
  const std::string name = SYS_Tekst(file.filename());
  if (name.empty() || name == "." || name == "..") return std::strerror(EISDIR);
  OutFolder folder;
  if (!folder.open(parent.empty() ? std::string(".") : SYS_Tekst(parent))) return std::strerror(errno);
  auto out = std::make_unique<OutFile>();  // its buffer is large
  if (out->create_in(folder, name.c_str(), OutName::Given)) {
    OutFileBuf buf(*out);
    std::ostream stream(&buf);
    fill(stream);
    if (out->commit()) return "";
  }
  return std::strerror(out->error());
}

void WriteIntelHex(std::ostream& out, const Image& img, std::uint32_t size) {
  const std::uint8_t* bytes = img.at(0, size, "the image");
  for (std::uint32_t at = 0; at < size;) {
    if (at % kPage == 0) {
      const std::uint8_t page[2] = {static_cast<std::uint8_t>(at >> 24), static_cast<std::uint8_t>(at >> 16)};
      record(out, 0x04, 0, page, 2);
    }
    const std::uint32_t n = std::min(kRecordBytes, size - at);
    record(out, 0x00, static_cast<std::uint16_t>(at % kPage), bytes + at, n);
    at += n;
  }
  record(out, 0x01, 0, nullptr, 0);
}

std::string MacroName(const std::string& block) {
  std::string out = "EXT_";
  for (std::size_t i = 0; i < block.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(block[i]);
    if (c == '-' && i + 1 < block.size() && block[i + 1] == '>') {
      out += '_';
      ++i;
    } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') {
      out += static_cast<char>(c);
    } else {
      out += '_';
    }
  }
  return out;
}

void WriteCHeader(std::ostream& out, const Names& names) {
  out << "/* Flash addresses of the blocks of a vxc image, from adresy.h.\n"
         "   Written by vxc-dump: each block name is made a C macro name; the name\n"
         "   as vxc wrote it follows in a comment. */\n"
         "#ifndef VXC_ADRESY_H\n"
         "#define VXC_ADRESY_H\n\n";
  std::set<std::string> taken;
  for (const NameLine& l : names.lines) {
    if (l.repeat) continue;
    const std::string base = MacroName(l.name);
    std::string macro = base;
    for (int n = 2; !taken.insert(macro).second; ++n) macro = base + "_" + std::to_string(n);
    out << "#define " << macro << " " << Hex32(l.address) << " /* " << comment_text(l.name) << " */\n";
  }
  out << "\n#endif /* VXC_ADRESY_H */\n";
}

}  // namespace dump
