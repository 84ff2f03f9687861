// Picture files: what the converters need (24 bits a pixel, the 40-byte
// header, pixels from byte 54, bottom row first) and the object's size.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "base/infile.h"
#include "base/platform.h"
#include "image/blocknames.h"
#include "lint/project.h"
#include "resources/picture.h"
#include "lint/values.h"

namespace {

constexpr std::size_t kHeader = BMP_NAGLOWEK;

// The command names the same file as input and output, so it converts the picture in place. "-type
// TrueColor" answers the 24-bit test and the "BMP3:" prefix the 40-byte header test, which is why
// one note serves the format errors below.
std::string fix(const std::string& file) {
  return "ImageMagick makes it fit: convert " + file + " -type TrueColor BMP3:" + file;
}

}  // namespace

// The tests run from the file to its header to its size, and each failed format test returns at
// once, so a picture gets one format error per call. A name that is too long and a size that
// differs from the object's are reported without stopping. An empty label is allowed, and a w or h
// of 0 or less skips the size comparison.
void LINT_CheckPicture(LintRun& out, const std::string& file, int line, const std::string& label,
                       const std::string& base, int w, int h) {
  const std::string name = base + ".bmp";
  // Marked before any test can return, so a picture that is missing or faulty still counts as
  // named by the project.
  out.used.insert(name);
  // The converted picture is stored as the block "<base>.bmp" or
  // "<base>.ico": a name the registry must keep whole.
  if (name.size() > static_cast<std::size_t>(BLOK_NAZWA_MAX))
    out.error(file, line, "name",
              (label.empty() ? "" : label + " ") + "picture '" + base + "' is stored as the block '" + name +
                  "' of " + std::to_string(name.size()) + " characters; the compiler takes at most " +
                  std::to_string(BLOK_NAZWA_MAX))
        .notes.push_back("a picture's name has at most " + std::to_string(BLOK_NAZWA_MAX - 4) +
                         " characters; shorten the file's name");
  // Only the header is read, once in a run; the file's size tells whether
  // it holds the rows the converter reads.
  auto [at, fresh] = out.pictures.try_emplace(name);
  // A later call for the same name gets the stored head and does not open the file again, even
  // when the first open failed. The tests below still run each time, because w, h and the place of
  // the finding differ between objects.
  PictureHead& head = at->second;
  if (fresh) {
    std::FILE* in = IN_Otworz(name.c_str(), &head.why);
    // Copied straight after the open, before fread, fstat or fclose can change errno. It is used
    // only when the open failed.
    head.err = errno;
    if (in) {
      head.opened = true;
      head.got = std::fread(head.bytes, 1, kHeader, in);
      struct stat st;
      head.size = ::fstat(fileno(in), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : head.got;
      std::fclose(in);
    }
  }
  if (!head.opened) {
    Finding& f = out.error(file, line, "picture",
                           (label.empty() ? "" : label + " ") + "picture '" + name + "' " + LINT_Unread(head.why, head.err));
    // Similar names help only when the file is missing; for a file that exists but cannot be
    // opened the reason is enough.
    if (head.why != InBlad::NieMa) return;
    std::vector<std::string> bmps;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty loop instead of an
    // exception, and then there are no names to suggest.
    for (const auto& e : std::filesystem::directory_iterator(".", ec)) {
      const std::string n = SYS_Tekst(e.path().filename());
      std::string ext = n.size() > 4 ? n.substr(n.size() - 4) : "";
      // Only the copy of the extension is lowered: "PANEL.BMP" becomes a candidate for "panel.bmp"
      // and is suggested with the case it has on disk.
      for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (ext == ".bmp") bmps.push_back(n);
    }
    LINT_DidYouMean(f, name, bmps, SYS_WIELKOSC_LITER ? "file names are case-sensitive" : "");
    return;
  }
  const unsigned char* b = head.bytes;
  const std::size_t got = head.got;
  const std::uint64_t size = head.size;
  const std::string what = (label.empty() ? "picture" : label) + " '" + name + "'";
  // Must come before the bytes are looked at: a 20-byte file fills only the first 20 of them.
  if (got < kHeader) {
    out.error(file, line, "picture", what + " is too short for a BMP file").notes.push_back(fix(name));
    return;
  }
  if (b[0] != 'B' || b[1] != 'M') {
    out.error(file, line, "picture", what + " is not a BMP file").notes.push_back(fix(name));
    return;
  }
  const BmpNaglowek n = BMP_Naglowek(head.bytes);
  const std::uint32_t header = n.naglowek, offset = n.dane, compression = n.kompresja;
  // Width and height are taken as signed, since a BMP marks rows stored from the top by a negative
  // height: 0xFFFFFF10 becomes -240 and is caught by the test of fh below.
  const auto fw = static_cast<std::int32_t>(n.szerokosc), fh = static_cast<std::int32_t>(n.wysokosc);
  const int depth = static_cast<int>(n.glebia);
  // The converter tests the depth first, then the header, as here.
  if (depth != 24) {
    out.error(file, line, "picture", what + " has " + std::to_string(depth) + " bits per pixel; the panel needs 24")
        .notes.push_back(fix(name));
    return;
  }
  if (header != 40) {
    Finding& f = out.error(file, line, "picture",
                           what + " has a " + std::to_string(header) +
                               "-byte header; the compiler reads only BMP files with the 40-byte header (BMP3)");
    f.notes.push_back("ImageMagick writes a " + std::string(header == 124 ? "124" : "longer") +
                      "-byte header unless the output is named with BMP3:");
    f.notes.push_back(fix(name));
    return;
  }
  if (compression != 0) {
    out.error(file, line, "picture", what + " is compressed; the compiler reads uncompressed pixels only")
        .notes.push_back(fix(name));
    return;
  }
  if (offset != kHeader) {
    out.error(file, line, "picture",
              what + " has its pixels at byte " + std::to_string(offset) + "; the compiler reads them from byte 54")
        .notes.push_back(fix(name));
    return;
  }
  if (fh < 0) {
    out.error(file, line, "picture", what + " is stored top row first; the compiler shows it upside down")
        .notes.push_back(fix(name));
    return;
  }
  // For an object of 100x50 and a picture of 120x40 the note names the left 100 pixels of the
  // bottom 40 rows. This is a warning and does not return, so the file's length is still tested.
  if (w > 0 && h > 0 && (fw != w || fh != h)) {
    out.warning(file, line, "picture-size",
                what + " is " + std::to_string(fw) + "x" + std::to_string(fh) + " pixels, the object " +
                    std::to_string(w) + "x" + std::to_string(h))
        .notes.push_back("the compiler converts the left " + std::to_string(std::min(w, fw)) + " pixels of the bottom " +
                         std::to_string(std::min(h, fh)) + " rows");
  }
  // Only the rows the object uses must be in the file, so one cut off above them passes. A
  // negative fh has returned by now, and the 64-bit types keep the product from wrapping. With 40
  // rows of 300 bytes the file needs 54 + 12000 = 12054 bytes.
  const std::uint64_t rows = static_cast<std::uint64_t>(h > 0 ? std::min(h, fh) : fh);
  const std::uint64_t rowlen = BMP_Wiersz(static_cast<std::uint64_t>(fw));
  if (kHeader + rows * rowlen > size)
    out.error(file, line, "picture", what + " ends before its last row of pixels").notes.push_back(fix(name));
}
