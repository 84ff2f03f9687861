// Fuzz target of vxc-preview's drawing: the input is a kavon.bin. Every
// screen of an image the decoder takes is drawn as vxc-preview draws it,
// without values and with the areas of its page, and no PNG file is
// written. An input may be refused (dump::BadInput); any other exception, a
// crash or a sanitizer finding is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "dump/decode.h"
#include "preview/render.h"
#include "preview/text.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The font must open: every input would be refused without it.
  try {
    preview::LoadFont();
  } catch (const dump::BadInput&) {
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  try {
    const dump::Image img = dump::FlashImage(input, "kavon.bin");
    const dump::Dump d = dump::Decode(img, nullptr);
    for (int i = 0; i < static_cast<int>(d.screens.size()); ++i) {
      preview::RenderScreen(img, d, i);
      preview::ScreenAreas(d, i);
    }
  } catch (const dump::BadInput&) {
  }
  return 0;
}
