// Writes a large, valid panel project for the benchmark.
//
//   genproject DIR [--scale S] [--names N] [--blocks B]
//
// The default project has 64 screens of about 40 objects each, every object
// type that vxc compiles mixed on every screen, about 140 distinct 24-bit BMP
// files (up to 480 x 320) so that the image comes close to 8,000,000 bytes,
// and a register list of several thousand names that most objects name in
// their ENABLE= condition. --scale S (0 < S <= 1) scales screens, pictures and
// the register list together, so S=0.5 is the half-size project.
// --names N gives the register list N lines: the names the objects use stay
// the same and lie spread over the whole list, the other lines are fillers.
// --blocks B writes a project of text objects only with B blocks in all
// (object records, object tables, poll lists and the four fixed blocks), for
// the cost of block-name lookups.
//
// Everything is deterministic: the same arguments give the same bytes.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kScreens = 64;
constexpr int kControllers = 2;
constexpr int kDataSize = 4000;   // registers 0..3999 of every controller
constexpr int kFlagStart = 5000;  // flags 5000..5999
constexpr int kFlagSize = 1000;
constexpr long kPictureBytes = 7'650'000;  // full-size project, bitmap blocks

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

std::string dir;
int screen_count = kScreens;

void write_file(const std::string& name, const std::string& text) {
  const std::string path = dir + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "genproject: cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

void put_le(std::string& s, std::uint32_t v, int n) {
  for (int i = 0; i < n; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
}

// A 24-bit BMP with a 40-byte information header. `icon` pictures are black
// shapes on white, so that their masks hold both bit values.
void write_bmp(const std::string& base, int w, int h, std::uint32_t seed, bool icon) {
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
  write_file(base + ".bmp", s);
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
// List files (for the list types, once they are compiled), each shared by
// several objects.
std::vector<std::string> lists;

void add(std::string& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void add(std::string& out, const char* fmt, ...) {
  char line[1100];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(line, sizeof line, fmt, ap);
  va_end(ap);
  out += line;
}

std::string used_name(int k) {
  char s[32];
  std::snprintf(s, sizeof s, "E%02d_TEMP_%05d", k / 100 % 100, k);
  return s;
}

// The ENABLE= line of an object, with its line feed: nine objects in ten
// name a register of the list (each its own, neighbours on one screen, so
// that the screen's poll list stays short), the others a flag by number.
// Without a register list every object names its register by number.
bool with_list = true;
int used_names = 0;
std::string enable_line(const Ctx& c) {
  if (!with_list) return "ENABLE=0," + std::to_string(c.index % kDataSize) + "=1\n";
  if (c.index % 10 == 9)
    return "ENABLE=" + std::to_string(c.screen % kControllers) + "," + std::to_string(kFlagStart + c.screen) + "!0\n";
  const int k = used_names++;
  return "ENABLE=" + std::to_string(k % kControllers) + "," + used_name(k) + "=1\n";
}

const char* kAlign[] = {"do lewej", "do prawej", "centralnie"};
const int kFonts[] = {8, 12, 16, 20, 24, 36, 45};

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

// ---------------------------------------------------------------------------
// THE OBJECT TEMPLATES. One row per object type: how many objects of the type
// each screen of the full project gets, and the function that writes one
// block (the lines after its "<Name>" header, without the closing "</>").
// A type whose compiler is not in vxc yet has a null writer and is skipped;
// when its compiler lands, write its function here from the type's section
// in docs/project-files.md and give the row a writer. Keep the sum of the
// counts at 40 or below: each screen holds at most 48 objects and the whole
// project at most 3072 blocks (object records, pictures, icons, poll lists,
// list tables).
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
    {"IKONA", 6, ikona},
    {"TXT", 28, txt},
    // Not compiled by vxc yet: add a writer and take the counts from TXT.
    {"RAMKA", 0, nullptr},
    {"SEPARATOR", 0, nullptr},
    {"VAR16", 0, nullptr},
    {"ONOFF_IKONA", 0, nullptr},
    {"AKCJA_SET", 0, nullptr},
    {"AKCJA_INC", 0, nullptr},
    {"AKCJA_DEC", 0, nullptr},
    {"AKCJA_EKRAN", 0, nullptr},
    {"AKCJA_FLAG_SET", 0, nullptr},
    {"AKCJA_NC_EKRAN", 0, nullptr},
    {"KLAWISZ_SET", 0, nullptr},
    {"KLAWISZ_INC", 0, nullptr},
    {"KLAWISZ_DEC", 0, nullptr},
    {"KLAWISZ_EKRAN", 0, nullptr},
    {"KLAWISZ_FLAG_SET", 0, nullptr},
    {"KLAWISZ_NC_EKRAN", 0, nullptr},
    {"PROGRAM", 0, nullptr},
    {"PROGRAM3", 0, nullptr},
    {"LISTA_TXT", 0, nullptr},  // the list and alert types read list files:
    {"LISTA_BMP", 0, nullptr},  // `lists` holds them; see write_lists()
    {"LISTA_IKON", 0, nullptr},
    {"DYNLISTA_BMP", 0, nullptr},
    {"LISTA_ALERT", 0, nullptr},
    {"BOX_ALERT", 0, nullptr},
};

// The types that show an entry of a list file.
bool uses_lists() {
  for (const Template& t : kTemplates)
    if (t.write && t.per_screen > 0)
      for (const char* lista : {"LISTA_TXT", "LISTA_BMP", "LISTA_IKON", "DYNLISTA_BMP", "LISTA_ALERT", "BOX_ALERT"})
        if (std::strcmp(t.typ, lista) == 0) return true;
  return false;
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

void write_lists() {
  // List files belong here once list objects are compiled (their format is
  // given in docs/project-files.md, "List files"); shared by several objects
  // through the vector `lists`.
}

int generate(double scale, int names) {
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
  if (uses_lists()) write_lists();

  Rng rng{0x9E3779B97F4A7C15ull};
  for (int e = 0; e < screens; ++e) {
    std::string out = "// Ekran testowy " + std::to_string(e) + "\n";
    int index = 0;
    for (const Template& t : kTemplates) {
      if (!t.write) continue;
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
  std::printf("%d screens, %zu bitmaps (%ld bytes), %zu icons, %d register names used\n", screens, pics.size(), bytes,
              icons.size(), used);
  return 0;
}

// Text objects only: `blocks` blocks in all, 47 objects a screen at most.
int generate_blocks(int blocks) {
  const int screens = std::max(1, (blocks + 47) / 48);
  // The parameter sector, the project, two tables; an object table and a
  // poll list a screen.
  const int objects = blocks - 4 - 2 * screens;
  with_list = false;
  write_project(screens);
  Rng rng{12345};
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
  std::printf("%d screens, %d text objects, %d blocks\n", screens, objects, blocks);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: genproject DIR [--scale S] [--names N] [--blocks B]\n");
    return 2;
  }
  dir = argv[1];
  double scale = 1.0;
  int names = 0, blocks = 0;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--scale")) scale = std::atof(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--names")) names = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--blocks")) blocks = std::atoi(argv[i + 1]);
    else {
      std::fprintf(stderr, "genproject: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  if (scale <= 0 || scale > 1) {
    std::fprintf(stderr, "genproject: --scale must lie in (0, 1]\n");
    return 2;
  }
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return blocks > 0 ? generate_blocks(blocks) : generate(scale, names);
}
