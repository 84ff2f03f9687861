/*
 * Turns a canvas into PNG bytes in memory, stores those bytes as a file, and reads such a file
 * back into a canvas. WritePng goes through EncodePng and hands the finished bytes to an OutFile,
 * while ReadPng fills a pixel buffer of its own and then copies it into the canvas. The libpng
 * calls sit in encode and decode, which turn its error jumps into a plain false. The reason
 * travels in a PngState owned by the caller, and an empty string means success.
 */
#include "preview/pngfile.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>
#include <vector>

namespace preview {

namespace {

namespace fs = std::filesystem;

// libpng's errors end in a longjmp back to the setjmp of the call below;
// the message is kept for the caller.
struct PngState {
  char message[256] = {};
};

// libpng requires that an error handler does not return, hence the jump. A message longer than 255
// characters is cut, still terminated.
void on_error(png_structp png, png_const_charp message) {
  auto* s = static_cast<PngState*>(png_get_error_ptr(png));
  std::snprintf(s->message, sizeof s->message, "%s", message);
  png_longjmp(png, 1);
}
void on_warning(png_structp, png_const_charp) {}

// The encoded bytes of EncodePng, appended as libpng hands them over.
struct MemoryOut {
  std::string* bytes;
};

// Runs inside libpng's C frames, which no exception may cross, so a failed append becomes a libpng
// error and encode returns false.
void on_write(png_structp png, png_bytep data, png_size_t size) {
  auto* m = static_cast<MemoryOut*>(png_get_io_ptr(png));
  bool grown = true;
  try {
    m->bytes->append(reinterpret_cast<const char*>(data), size);
  } catch (const std::bad_alloc&) {
    grown = false;
  }
  // The longjmp leaves this frame only once the exception is over.
  if (!grown) png_error(png, "out of memory");
}
// Given although there is nothing to flush: with a null flush function libpng would use its
// default, which treats the io pointer as a FILE*.
void on_flush(png_structp) {}

// Only plain data lives in the frames a longjmp crosses. `out` is the file
// written, or nullptr when `memory` takes the bytes.
bool encode(std::FILE* out, MemoryOut* memory, png_bytepp rows, PngState* state) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, state, on_error, on_warning);
  if (!png) {
    std::snprintf(state->message, sizeof state->message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    std::snprintf(state->message, sizeof state->message, "out of memory");
    return false;
  }
  // A libpng error in the calls below returns here a second time, with a nonzero value. `png` and
  // `info` are set before this point and not changed until the final destroy, so both are still
  // valid to free.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  if (out) png_init_io(png, out);
  else png_set_write_fn(png, memory, on_write, on_flush);
  png_set_IHDR(png, info, Canvas::W, Canvas::H, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // A screen is mostly flat colour: the fastest deflate level and the
  // "sub" filter keep it small, and cost a fraction of the default search.
  png_set_compression_level(png, 1);
  // "Sub" stores each byte minus the same channel of the pixel to its left: a run of (10, 20, 30)
  // becomes zeros after its first pixel.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool decode(std::FILE* in, png_bytepp rows, PngState* state) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, state, on_error, on_warning);
  if (!png) {
    std::snprintf(state->message, sizeof state->message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    std::snprintf(state->message, sizeof state->message, "out of memory");
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, in);
  png_read_info(png, info);
  // Must come before png_read_image: the caller's rows hold W * 3 bytes each, and a wider, deeper
  // or RGBA picture would write past them.
  if (png_get_image_width(png, info) != static_cast<png_uint_32>(Canvas::W) ||
      png_get_image_height(png, info) != static_cast<png_uint_32>(Canvas::H) ||
      png_get_color_type(png, info) != PNG_COLOR_TYPE_RGB || png_get_bit_depth(png, info) != 8 ||
      png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::snprintf(state->message, sizeof state->message, "not an 8-bit RGB picture of the screen's size");
    return false;
  }
  png_read_image(png, rows);
  // Reads on to the end of the file's chunks, so a file cut off after its pixels still fails.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// An `err` of 0 is reported as an I/O error, since strerror(0) would describe a success.
std::string errno_text(int err) { return std::strerror(err ? err : EIO); }

}  // namespace

std::string WritePng(const Canvas& canvas, const OutFolder& folder, const std::string& name) {
  std::string bytes;
  // Encoding is finished before the file is created, so a failure here leaves the folder
  // untouched.
  const std::string why = EncodePng(canvas, bytes);
  if (!why.empty()) return why;
  OutFile out;
  if (out.create_in(folder, name.c_str(), OutName::Chosen)) {
    out.write(bytes.data(), bytes.size());
    if (out.commit()) return "";
  }
  return errno_text(out.error());
}

std::string EncodePng(const Canvas& canvas, std::string& bytes) {
  bytes.clear();
  std::vector<png_bytep> rows(Canvas::H);
  auto* px = const_cast<std::uint8_t*>(canvas.rgb().data());
  // Rows are packed at three bytes a pixel without padding, so row 2 starts at byte 6 * W. The
  // pointers lead into the canvas itself, and libpng only reads through them.
  for (int y = 0; y < Canvas::H; ++y) rows[y] = px + static_cast<std::size_t>(y) * Canvas::W * 3;
  PngState state;
  MemoryOut memory{&bytes};
  if (encode(nullptr, &memory, rows.data(), &state)) return "";
  // Drops what on_write had appended before the error.
  bytes.clear();
  return state.message;
}

std::string ReadPng(const fs::path& file, Canvas& canvas) {
  std::FILE* in = std::fopen(file.c_str(), "rb");
  if (!in) return errno_text(errno);
  std::vector<std::uint8_t> px(static_cast<std::size_t>(Canvas::W) * Canvas::H * 3);
  std::vector<png_bytep> rows(Canvas::H);
  for (int y = 0; y < Canvas::H; ++y) rows[y] = px.data() + static_cast<std::size_t>(y) * Canvas::W * 3;
  PngState state;
  const bool ok = decode(in, rows.data(), &state);
  std::fclose(in);
  if (!ok) return state.message;
  // Reached only after a complete decode, so a failed read leaves `canvas` as it was.
  for (int y = 0; y < Canvas::H; ++y)
    for (int x = 0; x < Canvas::W; ++x) {
      const std::uint8_t* p = rows[y] + x * 3;
      canvas.put(x, y, Rgb{p[0], p[1], p[2]});
    }
  return "";
}

}  // namespace preview
