// End to end: one list object of every kind on two screens, compiled by the
// vxc binary. The alert list file is shared by the alert list of screen 0 and
// the alert box of screen 1, the text list names one file for both of its
// lists, the icon list is one line past its limit, and the alert and dynamic
// entries are polled. Every expected byte is worked out from the record and
// table layouts, not taken from the compiler's output.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "lists/bmpfile.h"
#include "imagefile.h"
#include "testutil.h"

namespace {

using vxctest::Bytes;

class ListsEndToEnd : public vxctest::TempDirTest {};

using vxctest::put16;
using vxctest::put32;
using vxctest::put_text;
using vxctest::pad16;
void add(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

constexpr std::uint32_t kOff = 0x808080, kOn = 0x00FF00;

TEST_F(ListsEndToEnd, EveryListKind) {
  vxctest::copy_fixture("lists_e2e", dir_);
  vxctest::write_bmp("off", 2, 2, kOff);
  vxctest::write_bmp("on", 2, 2, kOn);
  vxctest::write_bmp("ik", 8, 2, [](int x, int) { return x < 4 ? 0x000000u : 0xFFFFFFu; });
  const vxctest::RunResult r = vxctest::run_vxc(dir_);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find(":)  Kompliacja zakonczona powodzeniem\n\nWARNING=1\nERROR=0\n" + std::string(34, '-') +
                       "\nWARNING(ekran=0, linia=24): E0L15->Ikony (L=16) - przekroczona liczba obiektow na "
                       "liscie MAX=15\n"),
            std::string::npos)
      << r.out;

  // Blocks in image order; a name read again repeats its first address.
  const std::vector<std::pair<std::string, unsigned>> blocks = {
      {"SektorParametrow", 0x0000}, {"projekt", 0x1000},    {"TabSter", 0x1070},      {"TabEkranow", 0x1090},
      {"ekran0.txt", 0x10B0},       {"off.bmp", 0x10E0},    {"on.bmp", 0x10F0},       {"stany.txt", 0x1100},
      {"E0L2->Stan", 0x1110},       {"ik.ico", 0x1140},     {"ikony.txt", 0x1150},    {"E0L15->Ikony", 0x1210},
      {"teksty.txt", 0x1240},       {"teksty.txt", 0x1240}, {"E0L28->Tryb", 0x1290},  {"on.bmp", 0x10F0},
      {"off.bmp", 0x10E0},          {"lampy.txt", 0x12D0},  {"E0L43->Lampa", 0x12F0}, {"alarmy.txt", 0x1310},
      {"E0L53->Alarmy", 0x1360},    {"COM_E00", 0x1380},    {"ekran1.txt", 0x13A0},   {"alarmy.txt", 0x1310},
      {"E1L2->Box", 0x13B0},        {"COM_E01", 0x13C0}};
  std::string adresy = "Konwerter Array C to HEX file  -  wersja 1.11 22081023 \n\nFile: projekt.hex\n\n-------------------\n";
  for (const auto& [name, address] : blocks) {
    char line[80];
    std::snprintf(line, sizeof line, "#define EXT_%s 0x%08X\n", name.c_str(), address);
    adresy += line;
    if (name == "ik.ico")  // converted for each of the 15 entries
      for (int i = 1; i < 15; ++i) adresy += line;
  }
  EXPECT_EQ(vxctest::read_file("adresy.h"), adresy);

  Bytes image;  // from flash address 0x1000
  // projekt: 2 screens, 1 controller
  put16(image, 1);
  put_text(image, "Listy", 17);
  put_text(image, "1", 17);
  for (unsigned v : {700u, 64u, 48u, 56u, 8u, 4095u, 1023u}) put16(image, v);
  add(image, {0, 0, 0, 255, 255, 255});
  for (unsigned v : {2u, 0u}) put16(image, v);
  put32(image, 0x1090);
  for (unsigned v : {1u, 0u}) put16(image, v);
  put32(image, 0x1070);
  for (unsigned v : {0u, 3u, 0u, 1u, 2u, 3u}) put16(image, v);  // -, 9600, 8n1, passwords
  image.resize(image.size() + 28, 0);
  // TabSter at 0x1070
  add(image, {1, 0});
  for (unsigned v : {0u, 100u, 200u, 50u, 10u, 500u}) put16(image, v);
  image.resize(image.size() + 14, 0);
  pad16(image);
  // TabEkranow at 0x1090: objects, their table, poll commands, their list
  for (unsigned v : {5u, 0u}) put16(image, v);
  put32(image, 0x10B0);
  for (unsigned v : {4u, 0u}) put16(image, v);
  put32(image, 0x1380);
  for (unsigned v : {1u, 0u}) put16(image, v);
  put32(image, 0x13A0);
  for (unsigned v : {3u, 0u}) put16(image, v);
  put32(image, 0x13C0);
  // ekran0.txt at 0x10B0
  for (auto [type, address] : std::vector<std::pair<unsigned, unsigned>>{
           {52, 0x1110}, {53, 0x1210}, {51, 0x1290}, {56, 0x12F0}, {54, 0x1360}}) {
    add(image, {static_cast<unsigned char>(type), 0, 0, 0});
    put32(image, address);
  }
  pad16(image);
  // off.bmp at 0x10E0, on.bmp at 0x10F0: 2 x 2 pixels, blue green red
  add(image, vxctest::solid_block(2, 2, kOff));
  pad16(image);
  add(image, vxctest::solid_block(2, 2, kOn));
  pad16(image);
  // stany.txt at 0x1100: value, 0, picture
  add(image, {0, 0, 0, 0, 0xE0, 0x10, 0, 0, 1, 0, 0, 0, 0xF0, 0x10, 0, 0});
  // E0L2->Stan at 0x1110
  add(image, {52, 0, 0, 0, 2, 0, 0, 0, 0x00, 0x11, 0, 0,  // head, liczba, -, adres
              0,  0, 12, 0,                                 // ster, -, adr
              0,  0, 0,  0,                                 // x, y
              0,  0, 0,  0,                                 // akcja, rownaj, blink, -
              2,  0, 2,  0,                                 // w, h
              0xFF, 0xFF, 0, 0, 0, 0, 0, 0});               // no condition, -
  pad16(image);
  // ik.ico at 0x1140: the left four pixels of both rows are not white
  add(image, {0xF0, 0xF0});
  pad16(image);
  // ikony.txt at 0x1150: 15 of the 16 lines, drawn in 0,0,255 (blue, green, red order: 255, 0, 0)
  for (unsigned k = 0; k < 15; ++k) {
    put16(image, k);
    put16(image, 0);
    put32(image, 0x1140);
    add(image, {255, 0, 0, 0});
  }
  pad16(image);
  // E0L15->Ikony at 0x1210
  add(image, {53, 0, 0, 0, 15, 0, 0, 0, 0x50, 0x11, 0, 0,  //
              0,  0, 14, 0,                                  //
              40, 0, 0,  0,                                  // x 40, y 0
              0,  2, 1,  0,                                  // brak, centralnie, blink 1
              8,  0, 2,  0,                                  //
              0xFF, 0xFF, 0, 0, 0, 0, 0, 0});
  pad16(image);
  // teksty.txt at 0x1240, for both lists of the text list
  const char* texts[] = {"Stop", "Praca", "Serwis"};
  for (unsigned k = 0; k < 3; ++k) {
    put16(image, k);
    put_text(image, texts[k], 22);
  }
  pad16(image);
  // E0L28->Tryb at 0x1290: edit list of 3 entries, register POMPA (16), shown while flag 201 = 1
  add(image, {51, 0, 0, 0});
  put_text(image, "Tryb", 18);
  add(image, {3, 0, 0x40, 0x12, 0, 0, 0x40, 0x12, 0, 0,  // liczba, adres, adres_edit
              0, 0, 16, 0, 10, 0, 40, 0,                 // ster, -, adr, x, y
              'd', 2, 16, 255, 255, 255,                 // edit, centralnie, font, kolor
              201, 0, 1, 0, 0, 0});                      // condition
  pad16(image);
  // lampy.txt at 0x12D0: register 50 = 1 blinking "on"; flag ALARM (210) ! 0 "off"
  add(image, {0, 0, 50, 0, 1, 0, 0, 1, 0xF0, 0x10, 0, 0,  //
              0, 0, 210, 0, 0, 0, 1, 0, 0xE0, 0x10, 0, 0});
  pad16(image);
  // E0L43->Lampa at 0x12F0
  add(image, {56, 0, 0, 0, 2, 0, 0, 0, 0xD0, 0x12, 0, 0,  //
              100, 0, 100, 0, 0, 0, 2, 0, 2, 0,           // x, y, rownaj, -, w, h
              0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0});        // ster, no condition, -
  // alarmy.txt at 0x1310: register 58 = 1, flag 220 = 1
  add(image, {0, 0, 58, 0, 1, 0});
  put_text(image, "Przegrzanie", 32);
  add(image, {0, 0, 220, 0, 1, 0});
  put_text(image, "Awaria pompy", 32);
  pad16(image);
  // E0L53->Alarmy at 0x1360: 2 alerts, the longest text 12 characters
  add(image, {54, 0, 0, 0, 2, 0, 12, 0, 0x10, 0x13, 0, 0,  //
              0, 0, 0x2C, 0x01, 0, 12, 0, 0, 255, 1, 0, 0});
  pad16(image);
  // COM_E00 at 0x1380: registers 10 (status), 12, 14, 16 in one command,
  // 50 and 58 in one; flags 201 and 210 in one, 220 alone
  add(image, {3, 0, 10, 0, 7, 0, 3, 0, 50, 0, 9, 0, 1, 0, 201, 0, 10, 0, 1, 0, 220, 0, 1, 0});
  pad16(image);
  // ekran1.txt at 0x13A0
  add(image, {55, 0, 0, 0, 0xB0, 0x13, 0, 0});
  pad16(image);
  // E1L2->Box at 0x13B0: the table of screen 0
  add(image, {55, 0, 0, 0, 2, 0, 12, 0, 0x10, 0x13, 0, 0, 255, 0, 0, 0});
  // COM_E01 at 0x13C0: the alert box polls what its list names, on its own screen
  add(image, {3, 0, 10, 0, 1, 0, 3, 0, 58, 0, 1, 0, 1, 0, 220, 0, 1, 0});
  pad16(image);
  ASSERT_EQ(image.size(), 0x13E0u - 0x1000u);
  image.resize(1024, 0xFF);  // whole pages, the rest erased
  EXPECT_EQ(vxctest::read_bytes("kavon.bin"), image);
}

}  // namespace
