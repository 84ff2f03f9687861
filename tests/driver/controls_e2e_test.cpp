// End to end: every control and decoration type on two screens, with display
// conditions, register names from the register list and two controllers,
// compiled by the vxc binary. Every expected byte below is worked out from
// the record layouts by hand, not taken from the compiler's output.
#include <string>
#include <vector>

#include "imagefile.h"
#include "testutil.h"

namespace {

using vxctest::Bytes;

class ControlsEndToEnd : public vxctest::TempDirTest {};

// Little-endian helpers for writing expected records.
struct Rec {
  Bytes b;
  Rec& u8(unsigned v) {
    b.push_back(static_cast<unsigned char>(v));
    return *this;
  }
  Rec& u16(unsigned v) { return u8(v & 0xFF).u8(v >> 8 & 0xFF); }
  Rec& u32(unsigned v) { return u16(v & 0xFFFF).u16(v >> 16); }
  Rec& rgb(unsigned r, unsigned g, unsigned bl) { return u8(bl).u8(g).u8(r); }  // stored blue, green, red
  Rec& text(const std::string& s, std::size_t field) {
    for (std::size_t i = 0; i < field; ++i) u8(i < s.size() ? static_cast<unsigned char>(s[i]) : 0);
    return *this;
  }
  Rec& head(unsigned typ) { return u8(typ).u8(0).u16(0); }
  Rec& cond(unsigned adr, unsigned value, unsigned cmp, unsigned ster) { return u16(adr).u16(value).u8(cmp).u8(ster); }
};

Bytes commands(std::initializer_list<std::vector<unsigned>> list) {
  Rec r;
  for (const auto& c : list) r.u8(c[0]).u8(c[1]).u16(c[2]).u16(c[3]);
  return r.b;
}

TEST_F(ControlsEndToEnd, EveryControlTypeByteForByte) {
  vxctest::copy_fixture("controls", dir_);
  const vxctest::RunResult r = vxctest::run_vxc(dir_);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("ERROR=0\n"), std::string::npos);
  // The format fits MIN to -999, "cedit" becomes "edit", a flag value 5
  // becomes 1; the flag warning is recorded but not counted.
  EXPECT_NE(r.out.find("E0L21->Temp (L=29) - niepoprawna wartosc MIN wzgledem formatu wyswietlania, MIN>=-999\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("E0L21->Temp  - niepoprawny format akcji, AKCJA=edit lub brak\n"), std::string::npos);
  EXPECT_NE(r.out.find("E1L46->Flag - niepoprawna wartosc flagi SET=0, 1\n"), std::string::npos);
  EXPECT_NE(r.out.find("WARNING=3\n"), std::string::npos);

  vxctest::Image img;
  img.load("projekt.hex");

  // Screen 0.
  const std::vector<std::pair<std::string, unsigned>> screen0 = {
      {"E0L2->Ramka", 4}, {"E0L15->Linia", 6}, {"E0L21->Temp", 50},
      {"E0L37->Pompa", 80}, {"E0L53->Program", 8}, {"E0L71->Program3", 9}};
  Rec table0;
  for (const auto& [name, typ] : screen0) table0.u8(typ).u8(0).u16(0).u32(img.at(name));
  EXPECT_EQ(img.block("ekran0.txt", table0.b.size()), table0.b);

  Rec ramka;
  ramka.head(4).u16(10).u16(20).u8(2).u8(0).u16(200).u16(100).u8(1).u8(16).rgb(0, 0, 255).text("Kociol", 18).u8(0);
  ramka.cond(205, 1, 0, 0);  // flag PALNIK of controller 0 equal to 1
  EXPECT_EQ(img.block("E0L2->Ramka", 44), ramka.b);

  Rec linia;  // the second colour line first; no STER= line: 0
  linia.head(6).u16(130).rgb(0, 0, 255).rgb(255, 0, 0).u8(0).u8(0).cond(0xFFFF, 0, 0, 0);
  EXPECT_EQ(img.block("E0L15->Linia", 20), linia.b);

  Rec temp;
  temp.head(50).text("Temperatura", 18).u16(0x10000 - 999).u16(2000).u8(19).u8(0).u16(40);
  temp.u16(20).u16(40).u8(1).u8(100).u8(20).rgb(255, 255, 0).cond(2005, 0, 1, 1);
  EXPECT_EQ(img.block("E0L21->Temp", 46), temp.b);

  // The icon: 8 x 2, top row black at both ends, bottom row black.
  EXPECT_EQ(img.block("pompa.ico", 16), (Bytes{0x81, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(img.at("E0L37->Pompa"), img.at("pompa.ico") + 16) << "the picture precedes its object";
  Rec pompa;
  pompa.head(80).u8(0).u8(0).u16(205).u16(400).u16(40).u8(0).u8(0).u16(8).u16(2).u16(0).u32(img.at("pompa.ico"));
  pompa.rgb(128, 128, 128).rgb(0, 255, 0).rgb(255, 0, 0).u8(0).u16(41).u16(1).cond(0xFFFF, 0, 0, 0);
  EXPECT_EQ(img.block("E0L37->Pompa", 44), pompa.b);

  // PROGRAM reads eight addresses; its last four fields keep what the
  // previous program bar left there, the PROGRAM3 of the layout pass.
  Rec program;
  program.head(8).u16(0).u16(200).u8(0).u8(1);
  for (unsigned a = 1001; a <= 1008; ++a) program.u16(a);
  program.u16(1018).u16(1019).u16(1008).u16(1009);
  program.rgb(255, 0, 0).rgb(0, 0, 255).rgb(255, 255, 255).u8(0);
  EXPECT_EQ(img.block("E0L53->Program", 44), program.b);

  Rec program3;
  program3.head(9).u16(0).u16(260).u8(2).u8(1);
  for (unsigned a = 1010; a <= 1019; ++a) program3.u16(a);
  program3.u16(1008).u16(1009).rgb(0, 255, 0).rgb(0, 0, 0).rgb(255, 255, 0).u8(0);
  EXPECT_EQ(img.block("E0L71->Program3", 44), program3.b);

  // Controller 0: status 10, registers 40 and 41, flag 205; controller 1:
  // status 1000 and the bars' registers 1001 to 1019 in one run, flag 2005.
  EXPECT_EQ(img.block("COM_E00", 30),
            commands({{3, 0, 10, 1}, {3, 0, 40, 2}, {1, 0, 205, 1}, {3, 1, 1000, 20}, {1, 1, 2005, 1}}));

  // Screen 1.
  const std::vector<std::pair<std::string, unsigned>> screen1 = {
      {"E1L2->Set", 100},   {"E1L14->Inc", 101},   {"E1L25->Dec", 102},   {"E1L36->Ekr", 103},
      {"E1L46->Flag", 105}, {"E1L57->Nc", 106},    {"E1L68->KSet", 110},  {"E1L82->KInc", 111},
      {"E1L96->KDec", 112}, {"E1L110->KEkr", 113}, {"E1L123->KFlag", 115}, {"E1L138->KNc", 116}};
  Rec table1;
  for (const auto& [name, typ] : screen1) table1.u8(typ).u8(0).u16(0).u32(img.at(name));
  EXPECT_EQ(img.block("ekran1.txt", table1.b.size()), table1.b);

  // Actions: head, x, y, rownaj, -, w, h, ster, -, adr, wartosc, condition.
  // A field the object does not set keeps the previous action's value.
  auto akcja = [](unsigned typ, unsigned x, unsigned y, unsigned rownaj, unsigned w, unsigned h, unsigned ster,
                  unsigned adr, unsigned value) {
    Rec a;
    a.head(typ).u16(x).u16(y).u8(rownaj).u8(0).u16(w).u16(h).u8(ster).u8(0).u16(adr).u16(value);
    return a;
  };
  EXPECT_EQ(img.block("E1L2->Set", 26), akcja(100, 0, 0, 0, 100, 50, 0, 41, 25).cond(40, 50, 3, 0).b);
  EXPECT_EQ(img.block("E1L14->Inc", 26), akcja(101, 100, 0, 0, 100, 50, 0, 41, 90).cond(0xFFFF, 50, 3, 0).b);
  EXPECT_EQ(img.block("E1L25->Dec", 26), akcja(102, 200, 0, 0, 100, 50, 0, 41, 10).cond(0xFFFF, 50, 3, 0).b);
  EXPECT_EQ(img.block("E1L36->Ekr", 26), akcja(103, 300, 0, 2, 100, 50, 0, 41, 1).cond(0xFFFF, 50, 3, 0).b);
  EXPECT_EQ(img.block("E1L46->Flag", 26), akcja(105, 0, 60, 0, 100, 50, 1, 2005, 1).cond(0xFFFF, 50, 3, 0).b);
  // The line after STER= of a screen mode is the condition: the panel's
  // own flag 7000, never polled.
  EXPECT_EQ(img.block("E1L57->Nc", 26), akcja(106, 100, 60, 1, 10, 10, 8, 2005, 0).cond(7000, 1, 0, 8).b);

  // Keys: head, x, y, rownaj, -, w, h, ster (16 bits), adr, wartosc,
  // colours, caption, condition.
  auto klawisz = [](unsigned typ, unsigned x, unsigned rownaj, unsigned ster, unsigned adr, unsigned value,
                    std::vector<unsigned> colours, const std::string& caption) {
    Rec k;
    k.head(typ).u16(x).u16(120).u8(rownaj).u8(0).u16(80).u16(40).u16(ster).u16(adr).u16(value);
    k.rgb(colours[0], colours[1], colours[2]).rgb(colours[3], colours[4], colours[5]).text(caption, 18);
    return k;
  };
  const std::vector<unsigned> blue_green = {0, 0, 255, 0, 255, 0};
  // The first key of the emission pass keeps the condition values of the
  // last key of the layout pass (KNc: KROK = 3 on controller 1).
  EXPECT_EQ(img.block("E1L68->KSet", 50),
            klawisz(110, 0, 2, 1, 1010, 1, blue_green, "Start").cond(0xFFFF, 3, 0, 1).b);
  EXPECT_EQ(img.block("E1L82->KInc", 50),
            klawisz(111, 80, 2, 1, 1011, 100, blue_green, "Plus").cond(0xFFFF, 3, 0, 1).b);
  EXPECT_EQ(img.block("E1L96->KDec", 50),
            klawisz(112, 160, 2, 1, 1011, 0, blue_green, "Minus").cond(0xFFFF, 3, 0, 1).b);
  EXPECT_EQ(img.block("E1L110->KEkr", 50),
            klawisz(113, 240, 2, 0, 1011, 1, {255, 255, 255, 0, 0, 0}, "Menu").cond(0xFFFF, 3, 0, 1).b);
  EXPECT_EQ(img.block("E1L123->KFlag", 50),
            klawisz(115, 320, 2, 0, 205, 0, {255, 0, 0, 0, 255, 0}, "Reset").cond(40, 5, 2, 0).b);
  EXPECT_EQ(img.block("E1L138->KNc", 50),
            klawisz(116, 400, 0, 1, 205, 0, blue_green, "Wstecz").cond(1010, 3, 0, 1).b);

  // Controller 0: status 10, registers 40 and 41, flag 205; controller 1:
  // status 1000 and registers 1010, 1011 nine apart, flag 2005.
  EXPECT_EQ(img.block("COM_E01", 36), commands({{3, 0, 10, 1},
                                                {3, 0, 40, 2},
                                                {1, 0, 205, 1},
                                                {3, 1, 1000, 1},
                                                {3, 1, 1010, 2},
                                                {1, 1, 2005, 1}}));

  // The raw flash image holds the same bytes from 0x1000 on.
  const Bytes bin = vxctest::read_bytes("kavon.bin");
  ASSERT_GE(bin.size() + 0x1000, img.size());
  EXPECT_TRUE(std::equal(img.bytes_.begin() + 0x1000, img.bytes_.end(), bin.begin()));
}

}  // namespace
