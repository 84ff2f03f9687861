// Fuzz targets of vxc-dump's readers: the input is taken as one of the files
// the tool reads, and goes through everything the tool does with it: the
// reader, the decoder, the listing, both reports, the JSON document and the
// C header (the HEX export only copies bytes the reader has checked, and is
// left out: it would take most of each run). An input may be refused (dump::BadInput); any other exception,
// a crash or a sanitizer finding is a fault.
//
// Built once per reader (fuzz/CMakeLists.txt) with VXC_DUMP_READER:
//   1  "kavon.bin"   decoded without adresy.h;
//   2  an Intel HEX image, decoded without adresy.h;
//   3  "adresy.h", decoded with the compiled image of a fixed project
//      (VXC_DUMP_IMAGE, a kavon.bin).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>

#include "dump/decode.h"
#include "dump/export.h"
#include "dump/json.h"
#include "dump/report.h"

namespace {

// Counts the bytes written and keeps none: the text is made but not stored.
class NullBuf : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

std::optional<dump::Image> fixed_image;

void show(const dump::Image& img, const dump::Names* names) {
  const dump::Dump d = dump::Decode(img, names);
  NullBuf buf;
  std::ostream out(&buf);
  dump::PrintListing(out, d);
  dump::PrintMemory(out, d);
  dump::PrintPolls(out, d);
  out << dump::ToJson(d).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  if (names) dump::WriteCHeader(out, *names);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
#if VXC_DUMP_READER == 3
  std::ifstream in(VXC_DUMP_IMAGE, std::ios::binary);
  std::ostringstream data;
  data << in.rdbuf();
  try {
    fixed_image = dump::FlashImage(data.str(), "kavon.bin");
  } catch (const dump::BadInput&) {
  }
  if (!fixed_image) std::abort();  // the fixed image must be readable
#endif
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  try {
#if VXC_DUMP_READER == 1
    show(dump::FlashImage(input, "kavon.bin"), nullptr);
#elif VXC_DUMP_READER == 2
    show(dump::HexImage(input, "projekt.hex"), nullptr);
#else
    const dump::Names names = dump::ParseNames(input, "adresy.h");
    show(*fixed_image, &names);
#endif
  } catch (const dump::BadInput&) {
  }
  return 0;
}
