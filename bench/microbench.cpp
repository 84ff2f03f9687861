// Micro-benchmarks of the hot paths of a large compile: HEX record
// formatting, the HEX-to-binary conversion, bitmap and icon conversion, and
// block-name and register-name lookup. Each works in a folder of its own
// under the system's temporary folder; the console goes to /dev/null.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/report.h"
#include "binding/adresmdb.h"
#include "driver/driver.h"
#include "image/flashimage.h"
#include "image/hexwriter.h"
#include "image/registry.h"
#include "resources/picture.h"

namespace {

namespace fs = std::filesystem;

// A fresh working folder with every module reset, the console silenced.
class Folder {
 public:
  Folder() {
    old_ = fs::current_path();
    char name[48];
    std::snprintf(name, sizeof name, "vxc_microbench_%d", counter_++);
    dir_ = fs::temp_directory_path() / name;
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    KOMPIL_ResetAll();
    null_ = std::fopen("/dev/null", "wb");
    CON_Sink = null_;
  }
  ~Folder() {
    KOMPIL_ResetAll();
    CON_Sink = stdout;
    std::fclose(null_);
    fs::current_path(old_);
    fs::remove_all(dir_);
  }

 private:
  static inline int counter_ = 0;
  fs::path old_, dir_;
  std::FILE* null_ = nullptr;
};

void write_text(const char* name, const std::string& text) {
  std::FILE* f = std::fopen(name, "wb");
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

// A 24-bit BMP of w x h pixels; white with black stripes.
void write_bmp(const char* base, int w, int h) {
  const int rowlen = (w * 3 + 3) / 4 * 4;
  std::string s(54, '\0');
  auto le = [&](int at, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) s[static_cast<std::size_t>(at + i)] = static_cast<char>(v >> (8 * i));
  };
  s[0] = 'B', s[1] = 'M';
  le(2, static_cast<std::uint32_t>(54 + rowlen * h), 4);
  le(10, 54, 4), le(14, 40, 4), le(18, static_cast<std::uint32_t>(w), 4), le(22, static_cast<std::uint32_t>(h), 4);
  le(26, 1, 2), le(28, 24, 2);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) s.append(3, (x / 8 + y / 8) % 2 ? '\0' : '\xFF');
    s.append(static_cast<std::size_t>(rowlen - w * 3), '\0');
  }
  write_text((std::string(base) + ".bmp").c_str(), s);
}

const char* block_name(long k) {
  static char name[32];
  std::snprintf(name, sizeof name, "blok%ld", k);
  return name;
}

// Formatting: one pass that emits `range` bytes as 460800-byte blocks into
// a HEX image on /dev/null.
void BM_HexRecords(benchmark::State& state) {
  Folder folder;
  const std::vector<unsigned char> block(460800, 0x5A);
  const long total = state.range(0);
  for (auto _ : state) {
    PREKOMPIL_KonwertOpen("/dev/null", 0);
    for (long done = 0, k = 0; done < total; done += static_cast<long>(block.size()), ++k)
      PREKOMPIL_Konwert(block.data(), block.size(), block_name(k));
    PREKOMPIL_KonwertClose();
  }
  state.SetBytesProcessed(state.iterations() * total);
}
BENCHMARK(BM_HexRecords)->Arg(8'000'000)->Unit(benchmark::kMillisecond);

// Conversion of an 8 MB "projekt.hex" into "kavon.bin".
void BM_HexToBin(benchmark::State& state) {
  Folder folder;
  const std::vector<unsigned char> block(460800, 0xA5);
  PREKOMPIL_KonwertOpen(HEX_FILE, 0);
  for (int k = 0; k < 17; ++k) PREKOMPIL_Konwert(block.data(), block.size(), block_name(k));
  PREKOMPIL_KonwertClose();
  for (auto _ : state) HexToMyBIN();
  state.SetBytesProcessed(state.iterations() * 17 * 460800);
}
BENCHMARK(BM_HexToBin)->Unit(benchmark::kMillisecond);

// Reading and converting one 480 x 320 picture. The registry is full, so
// the block is converted every time but never emitted: the figure is the
// conversion alone, without its HEX records.
template <int (*Convert)(const char*, int, int)>
void BM_Picture(benchmark::State& state) {
  Folder folder;
  write_bmp("obraz", 480, 320);
  PREKOMPIL_KonwertOpen("/dev/null", 0);
  for (long k = 0; k < OPT_MAX_OBIEKTOW; ++k) OPT_AddObiekt(block_name(k));
  for (auto _ : state) Convert("obraz", 480, 320);
  PREKOMPIL_KonwertClose();
  state.SetBytesProcessed(state.iterations() * 480 * 320 * 3);
}
BENCHMARK(BM_Picture<GetFileBMP>)->Name("BM_BmpConversion")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Picture<GetFileICON>)->Name("BM_IconConversion")->Unit(benchmark::kMicrosecond);

// The same picture shown again in the pass: its block is in the image, the
// file is only checked.
void BM_PictureShownAgain(benchmark::State& state) {
  Folder folder;
  write_bmp("obraz", 480, 320);
  PREKOMPIL_KonwertOpen("/dev/null", 0);
  GetFileBMP("obraz", 480, 320);
  for (auto _ : state) GetFileBMP("obraz", 480, 320);
  PREKOMPIL_KonwertClose();
}
BENCHMARK(BM_PictureShownAgain)->Unit(benchmark::kMicrosecond);

// A full table of block names: every name added, then each looked up as
// the writer and the object tables do.
void BM_BlockNames(benchmark::State& state) {
  Folder folder;
  std::vector<std::string> names;
  char name[32];
  for (int i = 0; i < state.range(0); ++i) {
    std::snprintf(name, sizeof name, "E%dL%d->Tekst", i % 64, i);
    names.emplace_back(name);
  }
  for (auto _ : state) {
    OPT_Reset();
    for (const std::string& n : names) {
      PREKOMPIL_GetAdres(n.c_str());
      OPT_AddObiekt(n.c_str());
    }
    for (const std::string& n : names) benchmark::DoNotOptimize(OPT_FindObiekt(n.c_str()));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BlockNames)->Arg(1536)->Arg(3072)->Unit(benchmark::kMicrosecond);

// A register list of `range` lines; 3000 names spread over it, each looked
// up once. The list is read, and its filter built, in every iteration.
void BM_RegisterNames(benchmark::State& state) {
  Folder folder;
  const int lines = static_cast<int>(state.range(0));
  const int used = 3000;
  std::string text;
  std::vector<std::string> names;
  for (int i = 0, next = 0; i < lines; ++i) {
    char line[80];
    if (next < used && static_cast<long long>(i) * used >= static_cast<long long>(next) * lines) {
      std::snprintf(line, sizeof line, "E%02d_TEMP_%05d", next / 100, next);
      names.emplace_back(line);
      std::snprintf(line, sizeof line, "%s;%d;czujnik\n", names.back().c_str(), next % 4000);
      ++next;
    } else {
      std::snprintf(line, sizeof line, "REJ_%07d;%d;rejestr pomocniczy\n", i, i % 4000);
    }
    text += line;
  }
  write_text(REJESTRY_FILE, text);
  KOMPIL_DispError = KOMPIL_DispWarning = 1;
  std::uint16_t address = 0;
  for (auto _ : state) {
    ADRMDB_Reset();
    for (const std::string& n : names) benchmark::DoNotOptimize(GetAdresFromListAdresMDB(n.c_str(), &address));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<long>(text.size()));
}
BENCHMARK(BM_RegisterNames)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
