#include "gen/projectgen.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace gen {

namespace {

struct Rng {
  std::uint64_t s;
  std::uint32_t next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return static_cast<std::uint32_t>(s);
  }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
};

void write_text(const std::string& dir, const std::string& name, const std::string& text) {
  const std::string path = dir + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  const bool written = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (!f || std::fclose(f) != 0 || !written) throw std::runtime_error("cannot write " + path);
}

void add(std::string& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void add(std::string& out, const char* fmt, ...) {
  char line[1100];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(line, sizeof line, fmt, ap);
  va_end(ap);
  out += line;
}

void put_le(std::string& s, std::uint32_t v, int n) {
  for (int i = 0; i < n; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
}

// A 24-bit BMP with a 40-byte information header. `icon` pictures are black
// shapes on white, so that their masks hold both bit values.
std::string bmp_bytes(int w, int h, std::uint32_t seed, bool icon) {
  const int rowlen = (w * 3 + 3) / 4 * 4;
  std::string s;
  s.reserve(54 + static_cast<std::size_t>(rowlen) * h);
  s += "BM";
  put_le(s, 54 + rowlen * h, 4);
  put_le(s, 0, 4);
  put_le(s, 54, 4);
  put_le(s, 40, 4);
  put_le(s, w, 4);
  put_le(s, h, 4);
  put_le(s, 1, 2);
  put_le(s, 24, 2);
  put_le(s, 0, 4);
  put_le(s, rowlen * h, 4);
  put_le(s, 2835, 4);
  put_le(s, 2835, 4);
  put_le(s, 0, 4);
  put_le(s, 0, 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (icon) {
        const bool ink = ((x / 4 + y / 4 + seed) & 1) != 0 || x == y;
        const char c = ink ? 0 : static_cast<char>(0xFF);
        s.append(3, c);
      } else {
        s.push_back(static_cast<char>(x * 3 + seed));
        s.push_back(static_cast<char>(y * 5 + seed * 7));
        s.push_back(static_cast<char>((x ^ y) + seed * 13));
      }
    }
    s.append(static_cast<std::size_t>(rowlen - w * 3), '\0');
  }
  return s;
}

// ---------------------------------------------------------------------------
// The benchmark project: 64 screens of 40 objects each, every one of the 30
// object types on every screen, about 140 distinct 24-bit BMP files (up to
// 480 x 320) so that the image comes close to 8,000,000 bytes, list files of
// every kind each named by several objects, and a register list of several
// thousand names: about 3,000 of them are named by the ADR= lines, the
// program bars' addresses, ENABLE= conditions and the entries of the alert
// and dynamic lists. `scale` scales screens, pictures, list files and the
// register list together, so 0.5 is the half-size project. `names` gives the
// register list that many lines: the names the objects use stay the same and
// lie spread over the whole list, the other lines are fillers. `blocks`
// writes a project of text objects only with that many blocks in all (object
// records, object tables, poll lists and the four fixed blocks), for the cost
// of block-name lookups.
namespace bench {

constexpr int kScreens = 64;
constexpr int kControllers = 2;
constexpr int kDataSize = 4000;   // registers 0..3999 of every controller
constexpr int kFlagStart = 5000;  // flags 5000..5999
constexpr int kFlagSize = 1000;
constexpr long kPictureBytes = 7'800'000;  // full-size project, bitmap blocks

std::string dir;
int screen_count = kScreens;

void write_file(const std::string& name, const std::string& text) { write_text(dir, name, text); }

// A 24-bit BMP with a 40-byte information header. `icon` pictures are black
// shapes on white, so that their masks hold both bit values.
void write_bmp(const std::string& base, int w, int h, std::uint32_t seed, bool icon) {
  write_file(base + ".bmp", bmp_bytes(w, h, seed, icon));
}

void write_project(int screens) {
  char text[512];
  std::snprintf(text, sizeof text,
                "ID=42\nNAZWA=Benchmark\nWERSJA=1.0\nPASS1=1111\nPASS2=2222\nPASS3=3333\n"
                "KOLOR_TLO=0,0,0\nKOLOR_SYS=255,255,255\nEKRANY=%d\nSTER=%d\nCOM_DATA=8n1\nCOM_V=19200\n",
                screens, kControllers);
  write_file("projekt.txt", text);
  for (int c = 0; c < kControllers; ++c) {
    std::snprintf(text, sizeof text,
                  "SL_ADR=%d\nSL_DFORMAT=u2\nSL_DADR=0\nSL_DSIZE=%d\nSL_FADR=%d\nSL_FSIZE=%d\n"
                  "ADR_STATUS=0\nMAG=com\nTOUT=500\n",
                  c + 1, kDataSize, kFlagStart, kFlagSize);
    write_file("ster" + std::to_string(c) + ".txt", text);
  }
}

// ---------------------------------------------------------------------------
// What one object template gets to write its block with.
struct Ctx {
  int screen;
  int index;  // object number on the screen
  Rng* rng;
};

using Writer = void (*)(Ctx&, std::string&);

struct Picture {
  std::string base;
  int w, h;
};

// The project's pictures, handed out in turn so that every one is shown.
std::vector<Picture> pictures, icons;
std::size_t next_picture = 0, next_icon = 0;
const Picture& picture() { return pictures[next_picture++ % pictures.size()]; }
const Picture& icon() { return icons[next_icon++ % icons.size()]; }

// A list file and the size at which its pictures are shown; each is named
// by several objects, in turn.
struct ListFile {
  std::string name;
  int w = 0, h = 0;
};
enum ListKind { kListTxt, kListBmp, kListIcon, kListDyn, kListAlert, kListKinds };
std::vector<ListFile> lists[kListKinds];
std::size_t next_list[kListKinds] = {};
const ListFile& list_of(ListKind k) { return lists[k][next_list[k]++ % lists[k].size()]; }


// ---------------------------------------------------------------------------
// Register names. Name k stands for register k (modulo the data area), so
// the names one screen takes one after another are neighbours and its poll
// list stays short. ADR= lines (and the addresses of the program bars) take
// a name of their own; of the ENABLE= lines some take a name of their own,
// some repeat one the screen uses already, some name a flag by number.
// Without a register list (the --blocks project) every address is a number.
bool with_list = true;
int used_names = 0;
std::vector<int> screen_names;  // the names the screen being written uses

std::string used_name(int k) {
  char s[32];
  std::snprintf(s, sizeof s, "E%02d_TEMP_%05d", k / 100 % 100, k);
  return s;
}

// A register for an ADR= line: a name of its own.
std::string reg(int index) {
  if (!with_list) return std::to_string(index % kDataSize);
  const int k = used_names++;
  screen_names.push_back(k);
  return used_name(k);
}

int enable_count = 0;  // ENABLE= lines written on the screen
std::string enable_line(const Ctx& c) {
  if (!with_list) return "ENABLE=0," + std::to_string(c.index % kDataSize) + "=1\n";
  const int n = enable_count++;
  if (n % 9 == 8)
    return "ENABLE=" + std::to_string(c.screen % kControllers) + "," + std::to_string(kFlagStart + c.screen) + "!0\n";
  int k;
  if (n % 2 == 1 && !screen_names.empty()) {
    k = screen_names[static_cast<std::size_t>(c.rng->below(static_cast<int>(screen_names.size())))];
  } else {
    k = used_names++;
    screen_names.push_back(k);
  }
  return "ENABLE=" + std::to_string(k % kControllers) + "," + used_name(k) + "=1\n";
}

std::string flag(int index) { return std::to_string(kFlagStart + index % kFlagSize); }

const char* kAlign[] = {"do lewej", "do prawej", "centralnie"};
const int kFonts[] = {8, 12, 16, 20, 24, 36, 45};
const char* align(Ctx& c) { return kAlign[c.rng->below(3)]; }
int font(Ctx& c) { return kFonts[c.rng->below(7)]; }
int ster(Ctx& c) { return c.rng->below(kControllers); }
std::string colour(Ctx& c) {
  return std::to_string(c.rng->below(256)) + "," + std::to_string(c.rng->below(256)) + "," +
         std::to_string(c.rng->below(256));
}

// ---------------------------------------------------------------------------
// One writer per object type, from its section in docs/project-files.md.

void txt(Ctx& c, std::string& o) {
  add(o, "TYP=TXT\nTXT=Tekst %d na ekranie %d\nX=%d\nY=%d\nROWNAJ=%s\nFONT=%d\nKOLOR=%d,%d,%d\nSTER=%d\n",
      c.index, c.screen, c.rng->below(480), c.rng->below(320), kAlign[c.rng->below(3)],
      kFonts[c.rng->below(7)], c.rng->below(256), c.rng->below(256), c.rng->below(256), c.rng->below(2));
  o += enable_line(c);
}

void bmp(Ctx& c, std::string& o) {
  const Picture& p = picture();
  add(o, "TYP=BMP\nX=%d\nY=%d\nW=%d\nH=%d\nROWNAJ=%s\nBMP=%s\nSTER=%d\n", 480 - p.w, 320 - p.h, p.w, p.h,
      kAlign[c.rng->below(3)], p.base.c_str(), c.rng->below(2));
  o += enable_line(c);
}

void ikona(Ctx& c, std::string& o) {
  const Picture& p = icon();
  add(o, "TYP=IKONA\nX=%d\nY=%d\nW=%d\nH=%d\nROWNAJ=%s\nKOLOR=%d,%d,%d\nIKONA=%s\nSTER=%d\n",
      c.rng->below(400), c.rng->below(250), p.w, p.h, kAlign[c.rng->below(3)], c.rng->below(256),
      c.rng->below(256), c.rng->below(256), p.base.c_str(), c.rng->below(2));
  o += enable_line(c);
}

void naglowek(Ctx& c, std::string& o) {
  add(o, "TYP=NAGLOWEK\nTXT=Ekran %d\nKOLOR=255,255,255\nL_ICON=%d\nP_ICON=%d\n", c.screen,
      c.screen > 0 ? c.screen - 1 : -1, c.screen + 1 < screen_count ? c.screen + 1 : -1);
}

void pass(Ctx& c, std::string& o) {
  (void)c;
  o += "TYP=PASS\nX=440\nY=280\nW=32\nH=16\nROWNAJ=do prawej\nBMP_ON=haslo_on\nBMP_OFF=haslo_off\n";
}

void status_com(Ctx& c, std::string& o) { add(o, "TYP=STATUS_COM\nX=440\nY=4\nSTER=%d\n", c.screen % kControllers); }

void ramka(Ctx& c, std::string& o) {
  add(o, "TYP=RAMKA\nNAZWA=Ramka %d\nX=%d\nY=%d\nW=%d\nH=%d\nROWNAJ=%s\nFONT=%d\nKOLOR=%s\nSTER=%d\n", c.index,
      c.rng->below(240), c.rng->below(160), 10 + c.rng->below(230), 10 + c.rng->below(150), align(c), font(c),
      colour(c).c_str(), ster(c));
  o += enable_line(c);
}

void separator(Ctx& c, std::string& o) {
  add(o, "TYP=SEPARATOR\nY=%d\nKOLOR=%s\nKOLOR=%s\nSTER=%d\n", c.rng->below(321), colour(c).c_str(),
      colour(c).c_str(), ster(c));
  o += enable_line(c);
}

void var16(Ctx& c, std::string& o) {
  static const char* kFormats[] = {"fx3", "fx4", "fx03.1", "fx5", "fx2.1"};
  add(o,
      "TYP=VAR16\nNAZWA=Zmienna %d\nX=%d\nY=%d\nROWNAJ=%s\nMIN=0\nMAX=99\nFORMAT=%s\nFONT=%d\nKOLOR=%s\n"
      "AKCJA=%s\nSTER=%d\nADR=%s\n",
      c.index, c.rng->below(480), c.rng->below(320), align(c), kFormats[c.rng->below(5)], font(c), colour(c).c_str(),
      c.rng->below(2) ? "edit" : "brak", ster(c), reg(c.index).c_str());
  o += enable_line(c);
}

void onoff(Ctx& c, std::string& o) {
  const Picture& p = icon();
  const int k = c.rng->below(2);
  add(o,
      "TYP=ONOFF_IKONA\nX=%d\nY=%d\nW=%d\nH=%d\nROWNAJ=%s\nKOLOR_OFF=128,128,128\nKOLOR_ON1=%s\nKOLOR_ON2=%s\n"
      "IKONA=%s\nON=1\nSTER=%d\nADR=%s\nIF_ADR=%s\n",
      c.rng->below(480 - p.w + 1), c.rng->below(320 - p.h + 1), p.w, p.h, align(c), colour(c).c_str(),
      colour(c).c_str(), p.base.c_str(), ster(c), reg(c.index).c_str(), k ? "-1" : flag(c.index).c_str());
  o += enable_line(c);
}

// The touch actions and the keys share their value and target lines; `key`
// adds the three lines of a key.
void action(Ctx& c, std::string& o, const char* typ, bool key) {
  add(o, "TYP=%s\n", typ);
  if (key) add(o, "NAZWA=Klawisz %d\n", c.index);
  add(o, "X=%d\nY=%d\nW=%d\nH=%d\nROWNAJ=%s\n", c.rng->below(400), c.rng->below(260), 10 + c.rng->below(80),
      10 + c.rng->below(50), align(c));
  if (key) add(o, "KOLOR=%s\nKOLOR_ON=%s\n", colour(c).c_str(), colour(c).c_str());
  const std::string mode = std::strchr(typ, '_') + 1;
  if (mode == "EKRAN" || mode == "NC_EKRAN") {
    add(o, "EKRAN=%d\nSTER=%d\n", c.rng->below(screen_count), ster(c));
  } else if (mode == "FLAG_SET") {
    add(o, "SET=%d\nSTER=%d\nADR=%s\n", c.rng->below(2), ster(c), flag(c.index + c.screen).c_str());
  } else {
    const char* value = mode == "SET" ? "SET" : mode == "INC" ? "MAX" : "MIN";
    add(o, "%s=%d\nSTER=%d\nADR=%s\n", value, c.rng->below(1000), ster(c), reg(c.index).c_str());
  }
  o += enable_line(c);
}
void akcja_set(Ctx& c, std::string& o) { action(c, o, "AKCJA_SET", false); }
void akcja_inc(Ctx& c, std::string& o) { action(c, o, "AKCJA_INC", false); }
void akcja_dec(Ctx& c, std::string& o) { action(c, o, "AKCJA_DEC", false); }
void akcja_ekran(Ctx& c, std::string& o) { action(c, o, "AKCJA_EKRAN", false); }
void akcja_flag_set(Ctx& c, std::string& o) { action(c, o, "AKCJA_FLAG_SET", false); }
void akcja_nc_ekran(Ctx& c, std::string& o) { action(c, o, "AKCJA_NC_EKRAN", false); }
void klawisz_set(Ctx& c, std::string& o) { action(c, o, "KLAWISZ_SET", true); }
void klawisz_inc(Ctx& c, std::string& o) { action(c, o, "KLAWISZ_INC", true); }
void klawisz_dec(Ctx& c, std::string& o) { action(c, o, "KLAWISZ_DEC", true); }
void klawisz_ekran(Ctx& c, std::string& o) { action(c, o, "KLAWISZ_EKRAN", true); }
void klawisz_flag_set(Ctx& c, std::string& o) { action(c, o, "KLAWISZ_FLAG_SET", true); }
void klawisz_nc_ekran(Ctx& c, std::string& o) { action(c, o, "KLAWISZ_NC_EKRAN", true); }

void program_bar(Ctx& c, std::string& o, const char* typ, int pairs) {
  add(o, "TYP=%s\nX=%d\nY=%d\nROWNAJ=%s\nKOLOR_HI=%s\nKOLOR_LO=%s\nKOLOR_TXT=%s\nSTER=%d\n", typ, c.rng->below(480),
      c.rng->below(320), align(c), colour(c).c_str(), colour(c).c_str(), colour(c).c_str(), ster(c));
  static const char* kPairs[] = {"11", "12", "21", "22", "31", "32"};
  for (int i = 0; i < pairs; ++i) {
    add(o, "ADR_G%s=%s\n", kPairs[i], reg(c.index).c_str());
    add(o, "ADR_M%s=%s\n", kPairs[i], reg(c.index).c_str());
  }
}
void program(Ctx& c, std::string& o) { program_bar(c, o, "PROGRAM", 4); }
void program3(Ctx& c, std::string& o) { program_bar(c, o, "PROGRAM3", 6); }

void lista_txt(Ctx& c, std::string& o) {
  const ListFile& l = list_of(kListTxt);
  add(o,
      "TYP=LISTA_TXT\nNAZWA=Lista %d\nX=%d\nY=%d\nROWNAJ=%s\nFONT=%d\nKOLOR=%s\nAKCJA=%s\nLISTA=%s\n"
      "LISTA_EDIT=%s\nSTER=%d\nADR=%s\n",
      c.index, c.rng->below(480), c.rng->below(320), align(c), font(c), colour(c).c_str(),
      c.rng->below(2) ? "edit" : "brak", l.name.c_str(), l.name.c_str(), ster(c), reg(c.index).c_str());
  o += enable_line(c);
}

void picture_list(Ctx& c, std::string& o, const char* typ, ListKind kind) {
  const ListFile& l = list_of(kind);
  add(o, "TYP=%s\nX=%d\nY=%d\nW=%d\nH=%d\nROWNAJ=%s\nBLINK=%d\nAKCJA=%s\nLISTA=%s\nSTER=%d\nADR=%s\n", typ,
      c.rng->below(480 - l.w + 1), c.rng->below(320 - l.h + 1), l.w, l.h, align(c), c.rng->below(2),
      c.rng->below(2) ? "edit" : "brak", l.name.c_str(), ster(c), reg(c.index).c_str());
  o += enable_line(c);
}
void lista_bmp(Ctx& c, std::string& o) { picture_list(c, o, "LISTA_BMP", kListBmp); }
void lista_ikon(Ctx& c, std::string& o) { picture_list(c, o, "LISTA_IKON", kListIcon); }

void dynlista_bmp(Ctx& c, std::string& o) {
  const ListFile& l = list_of(kListDyn);
  add(o, "TYP=DYNLISTA_BMP\nX=%d\nY=%d\nW=%d\nH=%d\nROWNAJ=%s\nLISTA=%s\nSTER=%d\n", c.rng->below(480 - l.w + 1),
      c.rng->below(320 - l.h + 1), l.w, l.h, align(c), l.name.c_str(), ster(c));
  o += enable_line(c);
}

void lista_alert(Ctx& c, std::string& o) {
  add(o, "TYP=LISTA_ALERT\nX=%d\nY=%d\nROWNAJ=%s\nFONT=%d\nKOLOR=%s\nBLINK=%d\nLISTA=%s\n", c.rng->below(480),
      c.rng->below(320), align(c), font(c), colour(c).c_str(), c.rng->below(2), list_of(kListAlert).name.c_str());
}

void box_alert(Ctx& c, std::string& o) {
  add(o, "TYP=BOX_ALERT\nKOLOR=%s\nLISTA=%s\n", colour(c).c_str(), list_of(kListAlert).name.c_str());
}

// ---------------------------------------------------------------------------
// THE OBJECT TEMPLATES. One row per object type: how many objects of the type
// each screen of the full project gets, and the function that writes one
// block (the lines after its "<Name>" header, without the closing "</>").
// Keep the sum of the counts at 40 or below: each screen holds at most 48
// objects and the whole project at most 3072 blocks (object records,
// pictures, icons, poll lists, list tables).
struct Template {
  const char* typ;
  int per_screen;
  Writer write;
};

const Template kTemplates[] = {
    {"NAGLOWEK", 1, naglowek},
    {"STATUS_COM", 1, status_com},
    {"PASS", 1, pass},
    {"BMP", 3, bmp},
    {"IKONA", 2, ikona},
    {"TXT", 6, txt},
    {"RAMKA", 1, ramka},
    {"SEPARATOR", 1, separator},
    {"VAR16", 3, var16},
    {"ONOFF_IKONA", 1, onoff},
    {"AKCJA_SET", 1, akcja_set},
    {"AKCJA_INC", 1, akcja_inc},
    {"AKCJA_DEC", 1, akcja_dec},
    {"AKCJA_EKRAN", 1, akcja_ekran},
    {"AKCJA_FLAG_SET", 1, akcja_flag_set},
    {"AKCJA_NC_EKRAN", 1, akcja_nc_ekran},
    {"KLAWISZ_SET", 1, klawisz_set},
    {"KLAWISZ_INC", 1, klawisz_inc},
    {"KLAWISZ_DEC", 1, klawisz_dec},
    {"KLAWISZ_EKRAN", 1, klawisz_ekran},
    {"KLAWISZ_FLAG_SET", 1, klawisz_flag_set},
    {"KLAWISZ_NC_EKRAN", 1, klawisz_nc_ekran},
    {"PROGRAM", 1, program},
    {"PROGRAM3", 1, program3},
    {"LISTA_TXT", 1, lista_txt},
    {"LISTA_BMP", 1, lista_bmp},
    {"LISTA_IKON", 1, lista_ikon},
    {"DYNLISTA_BMP", 1, dynlista_bmp},
    {"LISTA_ALERT", 1, lista_alert},
    {"BOX_ALERT", 1, box_alert},
};

int index_count() {
  int n = 0;
  for (const Template& t : kTemplates) n += t.per_screen;
  return n;
}

// The register list: `used` names that the objects name, spread evenly over
// `lines` lines; the rest are filler names in the same form of line.
void write_register_list(int lines, int used) {
  std::string s;
  s.reserve(static_cast<std::size_t>(lines) * 36);
  int next = 0;
  char line[96];
  for (int i = 0; i < lines; ++i) {
    // Line i holds used name k when it is the first line at or after k's slot.
    if (next < used && static_cast<long long>(i) * used >= static_cast<long long>(next) * lines) {
      std::snprintf(line, sizeof line, "%s;%d;czujnik temperatury\n", used_name(next).c_str(), next % kDataSize);
      ++next;
    } else {
      std::snprintf(line, sizeof line, "REJ_%07d;%d;rejestr pomocniczy\n", i, i % kDataSize);
    }
    s += line;
  }
  write_file("rejestry.txt", s);
}

// `count` list files of every kind (formats in docs/project-files.md, "List
// files"); the list objects name them in turn, so each is shared by about
// (screens / count) objects. Their pictures are those of the bitmap and
// icon objects, shown at the same sizes, so they add no picture blocks.
void write_lists(int count) {
  // Bitmap and dynamic lists: pictures of the smallest size there is.
  std::vector<const Picture*> small;
  for (const Picture& p : pictures)
    if (p.w == pictures.back().w && p.h == pictures.back().h) small.push_back(&p);
  auto small_picture = [&](int k) { return small[static_cast<std::size_t>(k) % small.size()]->base; };
  const int w = pictures.back().w, h = pictures.back().h;
  std::string text;
  char line[128];
  for (int i = 0; i < count; ++i) {
    ListFile l{"teksty" + std::to_string(i)};
    text.clear();
    for (int e = 0; e < 5; ++e) {
      std::snprintf(line, sizeof line, "%d;Tryb %d/%d\n", e, i, e);
      text += line;
    }
    write_file(l.name + ".txt", text);
    lists[kListTxt].push_back(l);

    l = {"stany" + std::to_string(i), w, h};
    text.clear();
    for (int e = 0; e < 4; ++e) text += std::to_string(e) + ";" + small_picture(i + e) + "\n";
    write_file(l.name + ".txt", text);
    lists[kListBmp].push_back(l);

    const Picture& ic = icons[static_cast<std::size_t>(i) % icons.size()];
    l = {"ikony" + std::to_string(i), ic.w, ic.h};
    text = "0;128,128,128;" + ic.base + "\n1;0,200,0;" + ic.base + "\n2;255,0,0;" + ic.base + "\n";
    write_file(l.name + ".txt", text);
    lists[kListIcon].push_back(l);

    // Conditions on a named register and on a flag of each controller.
    l = {"lampy" + std::to_string(i), w, h};
    text.clear();
    for (int e = 0; e < 4; ++e) {
      const int c = e % kControllers;
      if (e < 2 && with_list)
        std::snprintf(line, sizeof line, "%d;%s=%d;%d;%s\n", c, used_name(used_names++).c_str(), e + 1, e % 2,
                      small_picture(i * 3 + e).c_str());
      else
        std::snprintf(line, sizeof line, "%d;%d=1;%d;%s\n", c, kFlagStart + (i * 7 + e) % kFlagSize, e % 2,
                      small_picture(i * 3 + e).c_str());
      text += line;
    }
    write_file(l.name + ".txt", text);
    lists[kListDyn].push_back(l);

    l = {"alarmy" + std::to_string(i)};
    text.clear();
    for (int e = 0; e < 6; ++e) {
      const int c = e % kControllers;
      if (e < 2 && with_list)
        std::snprintf(line, sizeof line, "%d;%s;%d;Alarm %d czujnika %d\n", c, used_name(used_names++).c_str(), e + 1,
                      i, e);
      else
        std::snprintf(line, sizeof line, "%d;%d;1;Awaria %d/%d\n", c, kFlagStart + (i * 11 + e) % kFlagSize, i, e);
      text += line;
    }
    write_file(l.name + ".txt", text);
    lists[kListAlert].push_back(l);
  }
}

// Back to the state of a fresh run.
void reset(const std::string& folder) {
  dir = folder;
  screen_count = kScreens;
  pictures.clear();
  icons.clear();
  next_picture = next_icon = 0;
  for (int k = 0; k < kListKinds; ++k) {
    lists[k].clear();
    next_list[k] = 0;
  }
  with_list = true;
  used_names = 0;
  screen_names.clear();
  enable_count = 0;
}

std::string generate(std::uint64_t seed, double scale, int names) {
  const int screens = std::max(1, static_cast<int>(std::lround(kScreens * scale)));
  screen_count = screens;
  write_project(screens);

  // Pictures: a few full-screen ones, then smaller and smaller, until the
  // bitmap bytes reach the budget. Every one is shown, some by two objects.
  static const int kSizes[][2] = {{480, 320}, {240, 160}, {200, 120}, {160, 100}, {120, 80}, {96, 64}, {64, 48}};
  static const int kShare[] = {4, 16, 20, 20, 30, 30, 1000};  // pictures of each size, full project
  std::vector<Picture>& pics = pictures;
  long bytes = 0;
  const long budget = static_cast<long>(kPictureBytes * scale);
  for (int s = 0; s < 7 && bytes < budget; ++s) {
    const int count = std::max(1, static_cast<int>(std::lround(kShare[s] * scale)));
    for (int i = 0; i < count && bytes < budget; ++i) {
      Picture p{"obraz" + std::to_string(pics.size()), kSizes[s][0], kSizes[s][1]};
      bytes += static_cast<long>(p.w) * p.h * 3;
      write_bmp(p.base, p.w, p.h, static_cast<std::uint32_t>(pics.size()), false);
      pics.push_back(p);
    }
  }
  const int icon_count = std::max(2, static_cast<int>(std::lround(48 * scale)));
  for (int i = 0; i < icon_count; ++i) {
    Picture p{"ikona" + std::to_string(i), 16 + 8 * (i % 7), 16 + 8 * (i % 5)};
    write_bmp(p.base, p.w, p.h, static_cast<std::uint32_t>(i), true);
    icons.push_back(p);
  }
  write_bmp("haslo_on", 32, 16, 1, false);
  write_bmp("haslo_off", 32, 16, 2, false);
  // About eight objects of a list type name each list file.
  write_lists(std::max(1, static_cast<int>(std::lround(8 * scale))));

  Rng rng{seed};
  for (int e = 0; e < screens; ++e) {
    std::string out = "// Ekran testowy " + std::to_string(e) + "\n";
    int index = 0;
    screen_names.clear();
    enable_count = 0;
    for (const Template& t : kTemplates) {
      for (int n = 0; n < t.per_screen; ++n, ++index) {
        Ctx c{};
        c.screen = e;
        c.index = index;
        c.rng = &rng;
        out += "<O" + std::to_string(index) + "_" + t.typ + ">\n";
        t.write(c, out);
        out += "</>\n";
      }
    }
    write_file("ekran" + std::to_string(e) + ".txt", out);
  }
  const int used = used_names;
  write_register_list(names > 0 ? names : std::max(used, static_cast<int>(8000 * scale)), used);
  char summary[200];
  std::snprintf(summary, sizeof summary,
                "%d screens of %d objects, %zu bitmaps (%ld bytes), %zu icons, %zu list files, %d register names used",
                screens, index_count(), pics.size(), bytes, icons.size(), lists[0].size() * kListKinds, used);
  return summary;
}

// Text objects only: `blocks` blocks in all, 47 objects a screen at most.
std::string generate_blocks(std::uint64_t seed, int blocks) {
  const int screens = std::max(1, (blocks + 47) / 48);
  // The parameter sector, the project, two tables; an object table and a
  // poll list a screen.
  const int objects = blocks - 4 - 2 * screens;
  with_list = false;
  write_project(screens);
  Rng rng{seed};
  for (int e = 0; e < screens; ++e) {
    const int first = objects * e / screens, last = objects * (e + 1) / screens;
    std::string out;
    for (int k = first; k < last; ++k) {
      Ctx c{};
      c.screen = e, c.index = k, c.rng = &rng;
      out += "<Tekst" + std::to_string(k) + ">\n";
      txt(c, out);
      out += "</>\n";
    }
    write_file("ekran" + std::to_string(e) + ".txt", out);
  }
  char summary[100];
  std::snprintf(summary, sizeof summary, "%d screens, %d text objects, %d blocks", screens, objects, blocks);
  return summary;
}

}  // namespace bench

// ---------------------------------------------------------------------------
// Varied projects: small, every type, and the unusual-but-legal forms.
namespace varied {

constexpr int kPanel = 8;  // the panel's own registers and flags
const char* const kAlign[] = {"do lewej", "do prawej", "centralnie"};
const int kFonts[] = {8, 12, 16, 20, 24, 36, 45};
const char* const kFormats[] = {"fx1", "fx3", "fx5", "fx2.1", "fx4.1", "fx01", "fx04", "fx03.1", "fx09.1"};
const char kSigns[] = {'=', '!', '<', '>'};

// A controller's register and flag areas, and the window of each that the
// objects use: narrow, so that a screen's poll list stays short.
struct Area {
  int dadr = 0, dsize = 0, fadr = 0, fsize = 0;
  int reg0 = 0, regs = 0, flag0 = 0, flags = 0;
};

struct Picture {
  std::string name;
  int w, h;
};

enum Kind { kTxt, kBmp, kIcon, kAlert, kDyn, kEmpty };
struct ListFile {
  std::string name;
  Kind kind;
};

class Project {
 public:
  Project(std::uint64_t seed, const Options& o, const std::string& folder) : opt_(o), dir_(folder) {
    // The benchmark's xorshift wants a seed that is not 0: mix it first.
    std::uint64_t z = seed + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    rng_.s = (z ^ (z >> 31)) | 1;
  }

  std::string write() {
    crlf_ = pick(3);  // 0: LF, 1: CR LF, 2: one or the other by file
    controllers_ = pick(9);
    screens_ = chance(3) ? 0 : 1 + pick(std::max(1, opt_.max_screens));
    names_ = chance(70);
    write_controllers();
    write_project();
    make_pictures();
    make_lists();
    int objects = 0;
    for (int e = 0; e < screens_; ++e) objects += write_screen(e);
    write_register_list();
    char summary[160];
    std::snprintf(summary, sizeof summary,
                  "%d screens, %d objects, %d controllers, %zu pictures, %zu list files, %zu register names%s",
                  screens_, objects, controllers_, pictures_.size(), lists_.size(), used_.size(),
                  crlf_ == 1 ? ", CR LF" : crlf_ == 2 ? ", LF and CR LF" : "");
    return summary;
  }

 private:
  Rng rng_{1};
  Options opt_;
  std::string dir_;
  int crlf_ = 0, controllers_ = 0, screens_ = 0;
  bool names_ = false;
  Area area_[kPanel + 1];
  std::vector<Picture> pictures_;
  std::vector<ListFile> lists_;
  std::map<int, std::string> used_;  // register names used: address -> name

  int pick(int n) { return n > 0 ? rng_.below(n) : 0; }
  int range(int lo, int hi) { return lo + pick(hi - lo + 1); }
  bool chance(int percent) { return pick(100) < percent; }
  template <class T, std::size_t N>
  const T& one(const T (&v)[N]) {
    return v[pick(static_cast<int>(N))];
  }

  void file(const std::string& name, std::string text) {
    if (crlf_ == 1 || (crlf_ == 2 && chance(50))) {
      std::string out;
      for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
      }
      text = out;
    }
    // The last line may end without its line end.
    if (!text.empty() && text.back() == '\n' && chance(10)) {
      text.pop_back();
      if (!text.empty() && text.back() == '\r') text.pop_back();
    }
    write_text(dir_, name, text);
  }

  // ---- Project and controllers.

  void write_project() {
    std::string s;
    add(s, "ID=%d\nNAZWA=Projekt %d\nWERSJA=%d.%d\nPASS1=%d\nPASS2=%d\nPASS3=%d\n", range(-100, 30000), pick(1000),
        pick(10), pick(100), pick(10000), pick(10000), pick(10000));
    add(s, "KOLOR_TLO=%s\nKOLOR_SYS=%s\nEKRANY=%d\nSTER=%d\nCOM_DATA=%s\nCOM_V=%d\n", colour().c_str(),
        colour().c_str(), screens_, controllers_, one({"8n1", "8e1", "8o1"}), one({1200, 9600, 19200, 38400}));
    file("projekt.txt", s);
  }

  void write_controllers() {
    for (int c = 0; c < controllers_; ++c) {
      Area& a = area_[c];
      const bool flags_first = chance(25);
      a.dsize = range(1, 60) * (chance(20) ? 60 : 1);
      a.fsize = range(1, 40);
      if (flags_first) {
        a.fadr = pick(300);
        a.dadr = a.fadr + a.fsize + range(1, 200);
      } else {
        a.dadr = pick(3) * 1000 + pick(500);
        a.fadr = a.dadr + a.dsize + range(1, 500);
        // Areas that touch or overlap: the register area is cut to end
        // where the flags begin, with a warning.
        if (a.dsize > 1 && chance(15)) a.fadr = a.dadr + a.dsize - pick(std::min(a.dsize - 1, 20));
      }
      const int written = a.dsize;
      if (a.dadr < a.fadr && a.dadr + a.dsize >= a.fadr) a.dsize = a.fadr - a.dadr;
      window(a);
      const bool lan = chance(40);
      std::string s;
      add(s, "SL_ADR=%d\nSL_DFORMAT=%s\nSL_DADR=%d\nSL_DSIZE=%d\nSL_FADR=%d\nSL_FSIZE=%d\nADR_STATUS=%d\nMAG=%s\n"
             "TOUT=%d\n",
          range(1, 247), chance(50) ? "u2" : "zm", a.dadr, written, a.fadr, a.fsize, a.reg0 + pick(a.regs),
          lan ? "lan" : "com", range(50, 10000));
      if (lan) add(s, "IP=192.168.%d.%d\n", pick(256), range(1, 254));
      file("ster" + std::to_string(c) + ".txt", s);
    }
    Area& panel = area_[kPanel];
    panel.dadr = 0;
    panel.dsize = 4095;
    panel.fadr = 7000;
    panel.fsize = 1023;
    window(panel);
  }

  void window(Area& a) {
    a.regs = std::min(a.dsize, 25);
    a.reg0 = a.dadr + pick(a.dsize - a.regs + 1);
    a.flags = std::min(a.fsize, 15);
    a.flag0 = a.fadr + pick(a.fsize - a.flags + 1);
  }

  // ---- Addresses.

  int controller() { return controllers_ > 0 && chance(85) ? pick(controllers_) : kPanel; }
  int reg(int c) { return area_[c].reg0 + pick(area_[c].regs); }
  int flag(int c) { return area_[c].flag0 + pick(area_[c].flags); }
  int any(int c) { return chance(70) ? reg(c) : flag(c); }
  bool is_flag(int c, int a) const { return a >= area_[c].fadr && a < area_[c].fadr + area_[c].fsize; }

  // An address as a number or, with a register list, often as its name.
  std::string address(int a) {
    if (!names_ || !chance(40)) return std::to_string(a);
    char name[16];
    std::snprintf(name, sizeof name, "RG%05d", a);
    used_[a] = name;
    return name;
  }

  void write_register_list() {
    if (!names_) {
      if (chance(30)) file("rejestry.txt", "NIEUZYWANY;5;nic\n");
      return;
    }
    std::vector<std::string> lines;
    for (const auto& [a, name] : used_) lines.push_back(name + ";" + std::to_string(a) + (chance(50) ? ";rejestr\n" : "\n"));
    for (int i = pick(6); i > 0; --i) lines.push_back("POMOCNICZY_" + std::to_string(i) + ";" + std::to_string(pick(100)) + "\n");
    for (std::size_t i = lines.size(); i > 1; --i) std::swap(lines[i - 1], lines[static_cast<std::size_t>(pick(static_cast<int>(i)))]);
    std::string s;
    for (const std::string& l : lines) s += l;
    file("rejestry.txt", s);
  }

  // ---- Values.

  std::string colour() { return std::to_string(pick(256)) + "," + std::to_string(pick(256)) + "," + std::to_string(pick(256)); }
  int font() { return chance(5) ? 14 : one(kFonts); }  // 14 is replaced, with a warning
  const char* align() { return one(kAlign); }
  std::string text(int most) {
    static const char* const kWords[] = {"Pompa", "Kociol", "Temp", "Alarm", "Stan", "Zawor", "CO", "CWU", "Moc"};
    std::string t;
    const int words = chance(5) ? 0 : range(1, 4);
    for (int i = 0; i < words; ++i) t += std::string(i ? " " : "") + one(kWords);
    if (chance(5)) t += " bardzo dlugi opis ponad miare";  // cut, with a warning
    if (static_cast<int>(t.size()) > most + 8) t.resize(static_cast<std::size_t>(most + 8));
    return t;
  }
  std::string condition() {
    const int c = controller();
    const int a = any(c);
    return "ENABLE=" + std::to_string(c) + "," + address(a) + one(kSigns) + std::to_string(range(-5, 100)) + "\n";
  }
  // The last, optional lines of a block: its condition, sometimes a line the
  // compiler ignores after it.
  void tail(std::string& o, bool has_condition = true) {
    if (has_condition && chance(50)) {
      o += condition();
      if (chance(10)) o += "UWAGA=linia po ostatniej\n";
    }
  }

  // ---- Pictures: odd sizes, some as icons (black on white).

  void make_pictures() {
    const int n = range(2, 6);
    for (int i = 0; i < n; ++i) {
      Picture p{(chance(50) ? "p" : "obraz_") + std::to_string(i), range(1, 40), range(1, 30)};
      if (chance(15)) p.w = p.h = 1;
      if (chance(4)) (chance(50) ? p.w : p.h) = 0;  // a BMP file without pixels: a block of 0 bytes
      write_text(dir_, p.name + ".bmp", bmp_bytes(p.w, p.h, static_cast<std::uint32_t>(i), chance(50)));
      pictures_.push_back(p);
    }
  }
  const Picture& picture() { return pictures_[static_cast<std::size_t>(pick(static_cast<int>(pictures_.size())))]; }
  // The size an object shows a picture at: mostly the picture's own.
  std::pair<int, int> size_of(const Picture& p) {
    if (chance(85) && p.w > 0 && p.h > 0) return {p.w, p.h};
    return {range(1, 48), range(1, 40)};
  }

  // ---- List files: every kind, empty ones, names shared with pictures
  // and names with a blank.

  void make_lists() {
    const Kind kinds[] = {kTxt, kBmp, kIcon, kAlert, kDyn, kEmpty};
    int k = 0;
    for (Kind kind : kinds) {
      for (int i = range(1, 2); i > 0; --i, ++k) {
        std::string name;
        const int style = pick(10);
        if (style == 0) name = pictures_[static_cast<std::size_t>(k) % pictures_.size()].name;
        else if (style == 1) name = "lista " + std::to_string(k);
        else name = "lst" + std::to_string(k);
        bool taken = false;
        for (const ListFile& l : lists_) taken |= l.name == name;
        if (taken) name = "lst" + std::to_string(k);
        lists_.push_back({name, kind});
        file(name + ".txt", list_text(kind));
      }
    }
  }

  std::string list_text(Kind kind) {
    std::string s;
    if (kind == kEmpty) return s;
    int n = 0;
    switch (kind) {
      case kTxt: n = pick(11); break;
      case kBmp:
      case kIcon:
      case kDyn: n = chance(10) ? 16 : pick(8); break;  // 16: one more than a list holds, with a warning
      case kAlert: n = pick(9); break;
      default: break;
    }
    if ((kind == kAlert || kind == kDyn) && controllers_ == 0) n = 0;  // entries name a real controller
    for (int e = 0; e < n; ++e) {
      switch (kind) {
        case kTxt: add(s, "%d;%s\n", range(-3, 50), text(20).c_str()); break;
        case kBmp: add(s, "%d;%s\n", e, picture().name.c_str()); break;
        case kIcon: add(s, "%d;%s;%s\n", e, colour().c_str(), picture().name.c_str()); break;
        case kAlert: {
          const int c = pick(controllers_);
          const int a = any(c);
          add(s, "%d;%s;%d;%s\n", c, address(a).c_str(), is_flag(c, a) ? pick(2) : pick(100), text(29).c_str());
          break;
        }
        case kDyn: {
          const int c = pick(controllers_);
          const int a = any(c);
          add(s, "%d;%s%c%d;%d;%s\n", c, address(a).c_str(), one(kSigns), is_flag(c, a) ? pick(chance(10) ? 4 : 2) : pick(100),
              chance(5) ? 2 : pick(2), picture().name.c_str());
          break;
        }
        default: break;
      }
    }
    return s;
  }

  // A list file that a list object of kind `kind` may name: one of its own
  // kind or an empty one; a text list reads every kind's lines as texts.
  const ListFile& list_for(Kind kind) {
    std::vector<const ListFile*> fit;
    for (const ListFile& l : lists_)
      if (l.kind == kind || l.kind == kEmpty || kind == kTxt) fit.push_back(&l);
    return *fit[static_cast<std::size_t>(pick(static_cast<int>(fit.size())))];
  }

  // ---- Screens.

  using Writer = void (Project::*)(std::string&, int screen);
  struct Type {
    const char* typ;
    Writer write;
    int weight;
  };

  int write_screen(int e) {
    static const Type kTypes[] = {
        {"TXT", &Project::txt, 2},           {"BMP", &Project::bmp, 2},
        {"IKONA", &Project::ikona, 2},       {"RAMKA", &Project::ramka, 1},
        {"NAGLOWEK", &Project::naglowek, 1}, {"SEPARATOR", &Project::separator, 1},
        {"STATUS_COM", &Project::status, 1}, {"PROGRAM", &Project::program, 1},
        {"PROGRAM3", &Project::program, 1},  {"PASS", &Project::pass, 2},
        {"VAR16", &Project::var16, 2},       {"LISTA_TXT", &Project::lista_txt, 3},
        {"LISTA_BMP", &Project::lista_bmp, 3}, {"LISTA_IKON", &Project::lista_ikon, 3},
        {"LISTA_ALERT", &Project::lista_alert, 2}, {"BOX_ALERT", &Project::box_alert, 2},
        {"DYNLISTA_BMP", &Project::dynlista, 3}, {"ONOFF_IKONA", &Project::onoff, 2},
        {"AKCJA_SET", &Project::action, 1},  {"AKCJA_INC", &Project::action, 1},
        {"AKCJA_DEC", &Project::action, 1},  {"AKCJA_EKRAN", &Project::action, 1},
        {"AKCJA_FLAG_SET", &Project::action, 1}, {"AKCJA_NC_EKRAN", &Project::action, 1},
        {"KLAWISZ_SET", &Project::action, 1}, {"KLAWISZ_INC", &Project::action, 1},
        {"KLAWISZ_DEC", &Project::action, 1}, {"KLAWISZ_EKRAN", &Project::action, 1},
        {"KLAWISZ_FLAG_SET", &Project::action, 1}, {"KLAWISZ_NC_EKRAN", &Project::action, 1},
    };
    int total = 0;
    for (const Type& t : kTypes) total += t.weight;
    // A screen file without blocks is an error: one object at least.
    const int objects = 1 + pick(std::min(opt_.max_objects, 48));
    std::string out;
    if (chance(50)) out += "// ekran " + std::to_string(e) + "\n";
    for (int k = 0; k < objects; ++k) {
      int r = pick(total);
      const Type* t = kTypes;
      while (r >= t->weight) r -= (t++)->weight;
      if (chance(20)) out += chance(50) ? "\n" : "// obiekt " + std::to_string(k) + "\n";
      typ_ = t->typ;
      out += "<" + std::string(chance(50) ? "Ob" : "X_") + std::to_string(k) + ">\nTYP=" + t->typ + "\n";
      (this->*(t->write))(out, e);
      out += "</>\n";
    }
    file("ekran" + std::to_string(e) + ".txt", out);
    return objects;
  }

  const char* typ_ = "";

  void txt(std::string& o, int) {
    add(o, "TXT=%s\nX=%d\nY=%d\nROWNAJ=%s\nFONT=%d\nKOLOR=%s\nSTER=%d\n", text(32).c_str(), pick(481), pick(321),
        align(), font(), colour().c_str(), controller());
    tail(o);
  }

  void bmp(std::string& o, int) {
    const auto [w, h] = size_of(picture());
    add(o, "X=%d\nY=%d\nW=%d\nH=%d\nROWNAJ=%s\nBMP=%s\nSTER=%d\n", pick(481 - w), pick(321 - h), w, h, align(),
        picture().name.c_str(), controller());
    tail(o);
  }

  void ikona(std::string& o, int) {
    const Picture& p = picture();
    const auto [w, h] = size_of(p);
    add(o, "X=%d\nY=%d\nW=%d\nH=%d\nROWNAJ=%s\nKOLOR=%s\nIKONA=%s\nSTER=%d\n", pick(481 - w), pick(321 - h), w, h,
        align(), colour().c_str(), p.name.c_str(), controller());
    tail(o);
  }

  void ramka(std::string& o, int) {
    add(o, "NAZWA=%s\nX=%d\nY=%d\nW=%d\nH=%d\nROWNAJ=%s\nFONT=%d\nKOLOR=%s\nSTER=%d\n", text(16).c_str(), pick(400),
        pick(250), range(10, 80), range(10, 70), align(), font(), colour().c_str(), controller());
    tail(o);
  }

  void separator(std::string& o, int) {
    add(o, "Y=%d\nKOLOR=%s\nKOLOR=%s\nSTER=%d\n", pick(321), colour().c_str(), colour().c_str(), controller());
    tail(o);
  }

  void naglowek(std::string& o, int) {
    add(o, "TXT=%s\nKOLOR=%s\nL_ICON=%d\nP_ICON=%d\n", text(16).c_str(), colour().c_str(),
        chance(40) ? -1 : pick(screens_), chance(40) ? -1 : pick(screens_));
  }

  void status(std::string& o, int) { add(o, "X=%d\nY=%d\nSTER=%d\n", pick(481), pick(321), controller()); }

  // PROGRAM needs four pairs of registers and may have six; PROGRAM3 needs
  // six. Pairs left out keep the previous program bar's.
  void program(std::string& o, int) {
    const int c = controller();
    add(o, "X=%d\nY=%d\nROWNAJ=%s\nKOLOR_HI=%s\nKOLOR_LO=%s\nKOLOR_TXT=%s\nSTER=%d\n", pick(481), pick(321), align(),
        colour().c_str(), colour().c_str(), colour().c_str(), c);
    static const char* const kPairs[] = {"11", "12", "21", "22", "31", "32"};
    const int lines = std::strcmp(typ_, "PROGRAM3") == 0 ? 12 : range(8, 12);
    for (int i = 0; i < lines; ++i)
      add(o, "ADR_%c%s=%s\n", i % 2 ? 'M' : 'G', kPairs[i / 2], address(reg(c)).c_str());
  }

  // BMP_OFF= may be left out: the record keeps the previous one's picture,
  // in the first password of the emission pass the layout pass's last.
  void pass(std::string& o, int) {
    const auto [w, h] = size_of(picture());
    add(o, "X=%d\nY=%d\nW=%d\nH=%d\nROWNAJ=%s\nBMP_ON=%s\n", pick(481 - w), pick(321 - h), w, h, align(),
        picture().name.c_str());
    if (chance(60)) add(o, "BMP_OFF=%s\n", picture().name.c_str());
  }

  void var16(std::string& o, int) {
    const int c = controller();
    add(o, "NAZWA=%s\nX=%d\nY=%d\nROWNAJ=%s\nMIN=%d\nMAX=%d\nFORMAT=%s\nFONT=%d\nKOLOR=%s\nAKCJA=%s\nSTER=%d\nADR=%s\n",
        text(16).c_str(), pick(481), pick(321), align(), range(-20, 10), range(10, 2000), one(kFormats), font(),
        colour().c_str(), chance(50) ? "edit" : "brak", c, address(any(c)).c_str());
    tail(o);
  }

  void onoff(std::string& o, int) {
    const Picture& p = picture();
    const auto [w, h] = size_of(p);
    const int c = controller();
    const int x = pick(481 - w);
    add(o,
        "X=%d\nY=%d\nW=%d\nH=%d\nROWNAJ=%s\nKOLOR_OFF=%s\nKOLOR_ON1=%s\nKOLOR_ON2=%s\nIKONA=%s\nON=%d\nSTER=%d\n"
        "ADR=%s\nIF_ADR=%d\n",
        x, pick(321 - h), w, h, align(), colour().c_str(), colour().c_str(), colour().c_str(), p.name.c_str(),
        range(-1, 5), c, address(any(c)).c_str(), chance(50) ? -1 : any(c));
    tail(o);
  }

  // Touch actions and keys: the value line's key by mode; the target line a
  // register, a flag, or in the screen modes nothing, a condition or a
  // register.
  void action(std::string& o, int) {
    const std::string typ = typ_;
    const bool key = typ.rfind("KLAWISZ", 0) == 0;
    const std::string mode = typ.substr(typ.find('_') + 1);
    if (key) add(o, "NAZWA=%s\n", text(16).c_str());
    add(o, "X=%d\nY=%d\nW=%d\nH=%d\nROWNAJ=%s\n", pick(400), pick(260), range(10, 80), range(10, 60), align());
    if (key) add(o, "KOLOR=%s\nKOLOR_ON=%s\n", colour().c_str(), colour().c_str());
    const int c = controller();
    const bool screen_mode = mode == "EKRAN" || mode == "NC_EKRAN";
    if (screen_mode) {
      add(o, "EKRAN=%d\nSTER=%d\n", pick(screens_), c);
      const int target = pick(3);
      if (target == 1) o += condition();
      if (target == 2) add(o, "ADR=%s\n", address(reg(c)).c_str());
      if (target != 0) tail(o);
      return;
    }
    if (mode == "FLAG_SET") add(o, "SET=%d\nSTER=%d\n", chance(10) ? 5 : pick(2), c);
    else add(o, "%s=%d\nSTER=%d\n", mode == "SET" ? "SET" : mode == "INC" ? "MAX" : "MIN", range(-100, 1000), c);
    if (chance(5)) o += condition();  // a condition in the target's place: the address is 0
    else add(o, "ADR=%s\n", address(mode == "FLAG_SET" ? flag(c) : reg(c)).c_str());
    tail(o);
  }

  // ---- List objects.

  void lista_txt(std::string& o, int) {
    const int c = controller();
    add(o, "NAZWA=%s\nX=%d\nY=%d\nROWNAJ=%s\nFONT=%d\nKOLOR=%s\nAKCJA=%s\nLISTA=%s\nLISTA_EDIT=%s\nSTER=%d\nADR=%s\n",
        text(16).c_str(), pick(481), pick(321), align(), font(), colour().c_str(), chance(50) ? "edit" : "brak",
        list_for(kTxt).name.c_str(), list_for(kTxt).name.c_str(), c, address(any(c)).c_str());
    tail(o);
  }

  void picture_list(std::string& o, Kind kind) {
    const auto [w, h] = size_of(picture());
    const int c = controller();
    add(o, "X=%d\nY=%d\nW=%d\nH=%d\nROWNAJ=%s\nBLINK=%d\nAKCJA=%s\nLISTA=%s\nSTER=%d\nADR=%s\n", pick(481 - w),
        pick(321 - h), w, h, align(), chance(5) ? 2 : pick(2), chance(50) ? "edit" : "brak",
        list_for(kind).name.c_str(), c, address(any(c)).c_str());
    tail(o);
  }
  void lista_bmp(std::string& o, int) { picture_list(o, kBmp); }
  void lista_ikon(std::string& o, int) { picture_list(o, kIcon); }

  void dynlista(std::string& o, int) {
    const auto [w, h] = size_of(picture());
    add(o, "X=%d\nY=%d\nW=%d\nH=%d\nROWNAJ=%s\nLISTA=%s\nSTER=%d\n", pick(481 - w), pick(321 - h), w, h, align(),
        list_for(kDyn).name.c_str(), controller());
    tail(o);
  }

  // The alert objects' LISTA= line may be left out: an empty list.
  void lista_alert(std::string& o, int) {
    add(o, "X=%d\nY=%d\nROWNAJ=%s\nFONT=%d\nKOLOR=%s\nBLINK=%d\n", pick(481), pick(321), align(), font(),
        colour().c_str(), chance(5) ? 3 : pick(2));
    if (chance(80)) add(o, "LISTA=%s\n", list_for(kAlert).name.c_str());
  }

  void box_alert(std::string& o, int) {
    add(o, "KOLOR=%s\n", colour().c_str());
    if (chance(80)) add(o, "LISTA=%s\n", list_for(kAlert).name.c_str());
  }
};

}  // namespace varied

}  // namespace

std::string Generate(std::uint64_t seed, const Options& options, const std::string& folder) {
  std::filesystem::create_directories(folder);
  if (options.shape == Shape::Varied) {
    if (options.max_screens < 1 || options.max_screens > 64 || options.max_objects < 1)
      throw std::runtime_error("max_screens must lie in 1..64 and max_objects be 1 or more");
    return varied::Project(seed, options, folder).write();
  }
  if (options.scale <= 0 || options.scale > 1) throw std::runtime_error("scale must lie in (0, 1]");
  bench::reset(folder);
  return options.blocks > 0 ? bench::generate_blocks(seed, options.blocks)
                            : bench::generate(seed, options.scale, options.names);
}

}  // namespace gen
