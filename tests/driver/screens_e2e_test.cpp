// End to end: two controllers, a register list and two screens of texts with
// conditions, compiled by the vxc binary. Every expected byte below is worked
// out from the record layouts, not taken from the compiler's output.
#include <string>
#include <vector>

#include "imagefile.h"
#include "testutil.h"

namespace {

using vxctest::Bytes;

class ScreensEndToEnd : public vxctest::TempDirTest {};

using vxctest::put16;
using vxctest::put32;
using vxctest::put_text;
using vxctest::pad16;

Bytes text_record(unsigned x, unsigned y, unsigned rownaj, unsigned font, Bytes bgr, const std::string& txt,
                  unsigned ster, unsigned adr, unsigned value, unsigned cmp, unsigned cster) {
  Bytes b = {1, 0, 0, 0};
  put16(b, x);
  put16(b, y);
  b.push_back(rownaj);
  b.push_back(font);
  b.insert(b.end(), bgr.begin(), bgr.end());
  put_text(b, txt, 34);
  b.push_back(ster);
  put16(b, adr);
  put16(b, value);
  b.push_back(cmp);
  b.push_back(cster);
  return b;
}

TEST_F(ScreensEndToEnd, CompilesTextsWithConditions) {
  vxctest::copy_fixture("screens2", dir_);
  const vxctest::RunResult r = vxctest::run_vxc(dir_);
  ASSERT_EQ(r.status, 0) << r.out;

  EXPECT_EQ(vxctest::read_file("adresy.h"),
            "Konwerter Array C to HEX file  -  wersja 1.11 22081023 \n\nFile: projekt.hex\n\n-------------------\n"
            "#define EXT_SektorParametrow 0x00000000\n"
            "#define EXT_projekt 0x00001000\n"
            "#define EXT_TabSter 0x00001070\n"
            "#define EXT_TabEkranow 0x000010B0\n"
            "#define EXT_ekran0.txt 0x000010D0\n"
            "#define EXT_E0L2->Tytul 0x000010E0\n"
            "#define EXT_E0L12->Stan 0x00001120\n"
            "#define EXT_COM_E00 0x00001160\n"
            "#define EXT_ekran1.txt 0x00001180\n"
            "#define EXT_E1L1->Alarm 0x00001190\n"
            "#define EXT_COM_E01 0x000011D0\n");

  Bytes image;  // from flash address 0x1000
  // projekt
  put16(image, 1);
  put_text(image, "Ekrany", 17);
  put_text(image, "2", 17);
  for (unsigned v : {700u, 64u, 48u, 56u, 8u, 4095u, 1023u}) put16(image, v);
  image.insert(image.end(), {0, 0, 0, 255, 255, 255});
  put16(image, 2);
  put16(image, 0);
  put32(image, 0x10B0);
  put16(image, 2);
  put16(image, 0);
  put32(image, 0x1070);
  put16(image, 0);
  put16(image, 3);  // 9600
  put16(image, 0);  // 8n1
  put16(image, 1);
  put16(image, 2);
  put16(image, 3);
  image.resize(image.size() + 28, 0);
  ASSERT_EQ(image.size(), 112u);
  // TabSter at 0x1070
  image.insert(image.end(), {1, 0});
  for (unsigned v : {0u, 100u, 200u, 50u, 10u, 500u}) put16(image, v);
  image.resize(image.size() + 14, 0);  // mag, ip, reserved
  image.insert(image.end(), {2, 1});
  for (unsigned v : {1000u, 20u, 2000u, 16u, 1000u, 1000u}) put16(image, v);
  image.resize(image.size() + 14, 0);
  pad16(image);
  // TabEkranow at 0x10B0
  for (unsigned v : {2u, 0u}) put16(image, v);
  put32(image, 0x10D0);
  for (unsigned v : {3u, 0u}) put16(image, v);
  put32(image, 0x1160);
  for (unsigned v : {1u, 0u}) put16(image, v);
  put32(image, 0x1180);
  for (unsigned v : {3u, 0u}) put16(image, v);
  put32(image, 0x11D0);
  // ekran0.txt at 0x10D0
  image.insert(image.end(), {1, 0, 0, 0});
  put32(image, 0x10E0);
  image.insert(image.end(), {1, 0, 0, 0});
  put32(image, 0x1120);
  // E0L2->Tytul at 0x10E0. Its text field still holds, behind "Start", the
  // tail of the last text of the layout pass ("Alarm!" over "Pompa pracuje"),
  // and its unused condition fields the values of that object.
  Bytes tytul = text_record(240, 10, 2, 24, {0, 255, 255}, "Start", 0, 0xFFFF, 0, 1, 1);
  const std::string tail = "racuje";
  std::copy(tail.begin(), tail.end(), tytul.begin() + 13 + 7);
  image.insert(image.end(), tytul.begin(), tytul.end());
  pad16(image);
  // E0L12->Stan at 0x1120: condition on POMPA (register 40 of controller 0)
  Bytes stan = text_record(10, 100, 0, 16, {0, 255, 0}, "Pompa pracuje", 0, 40, 1, 0, 0);
  image.insert(image.end(), stan.begin(), stan.end());
  pad16(image);
  // COM_E00 at 0x1160: status register 10 and register 40 of controller 0
  // (29 apart, two commands), status register 1000 of controller 1.
  image.insert(image.end(), {3, 0, 10, 0, 1, 0, 3, 0, 40, 0, 1, 0, 3, 1, 0xE8, 3, 1, 0});
  pad16(image);
  // ekran1.txt at 0x1180
  image.insert(image.end(), {1, 0, 0, 0});
  put32(image, 0x1190);
  pad16(image);
  // E1L1->Alarm at 0x1190: condition "!" 0 on flag ALARM (2005 of controller 1)
  Bytes alarm = text_record(0, 0, 1, 12, {0, 0, 255}, "Alarm!", 1, 2005, 0, 1, 1);
  std::copy(tail.begin(), tail.end(), alarm.begin() + 13 + 7);
  image.insert(image.end(), alarm.begin(), alarm.end());
  pad16(image);
  // COM_E01 at 0x11D0
  image.insert(image.end(), {3, 0, 10, 0, 1, 0, 3, 1, 0xE8, 3, 1, 0, 1, 1, 0xD5, 7, 1, 0});
  pad16(image);
  ASSERT_EQ(image.size(), 0x11F0u - 0x1000u);
  image.resize(512, 0xFF);  // two whole pages, the rest erased
  EXPECT_EQ(vxctest::read_bytes("kavon.bin"), image);

  const std::string stars(34, '*'), dashes(34, '-'), dashes19(19, '-');
  const std::string expected =
      stars + "\nRovorurevi VX  v7.00 28022025\n" + stars + "\n" +
      // layout pass: only the lines printed in both passes
      "\n...1/2\n Getdres=40\n...2/2\n" + "\n Getdres=2005\n...1/1\n" +
      // emission pass
      "\n\nVodoDeVIV file  v7.00 28022025\nFile: projekt.hex,   adresy.h\n" + dashes +
      "\nOpen PROJEKT projekt.txt\n\n" + dashes + "\n" + dashes + "\nOpen STEROWNIK ster0.txt\n\n" + dashes +
      "\nOpen STEROWNIK ster1.txt\n\n" + "\n" + stars + "\n\nEKRAN ekran0.txt\n\n" + dashes19 +
      "\nOBIEKT E0L2->Tytul...OK\n...1/2\n" + dashes19 + "\nOBIEKT E0L12->Stan Getdres=40\n...OK\n...2/2\n" +
      "\nAddRozdaz...3\n\nekran...OK" + "\n" + stars + "\n\nEKRAN ekran1.txt\n\n" + dashes19 +
      "\nOBIEKT E1L1->Alarm Getdres=2005\n...OK\n...1/1\n" + "\nAddRozdaz...3\n\nekran...OK" +
      // verdict and reports
      "\n" + stars + "\n\nRovorurevi VX  v7.00 28022025\n \n" +
      ":)  Kompliacja zakonczona powodzeniem\n\nWARNING=0\nERROR=0\n" + dashes + "\n\n" + stars + "\n" +
      "Raport\n\n  Pamiec =08192000 bajtow\n  Projekt=00004592 bajtow  0.056%\n"
      "  Wolnych=08187408 bajtow  99.944%\n" +
      stars + "\nKonwersja HexToBin...OK  \n\n" + stars + "\n\nWcisnij ENTER." +
      // the table dump, the same addresses as adresy.h
      "Ekran_00 tablica=0x000010D0\n     Obiekt_000, adres=0x000010E0\n     Obiekt_001, adres=0x00001120\n" +
      dashes + "\nEkran_01 tablica=0x00001180\n     Obiekt_000, adres=0x00001190\n" + dashes + "\n" + stars +
      "\n\nWcisnij ENTER aby zakonczyc.";
  EXPECT_EQ(r.out, expected);
}

}  // namespace
