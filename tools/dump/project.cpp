#include "dump/project.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <system_error>

#include "base/common.h"
#include "base/platform.h"
#include "binding/enable.h"
#include "driver/driver.h"
#include "dump/fields.h"
#include "binding/adresmdb.h"
#include "image/blocknames.h"
#include "image/flashimage.h"
#include "image/outfile.h"
#include "lists/listy.h"
#include "objects/akcja.h"
#include "objects/ekran.h"
#include "objects/listy_obj.h"
#include "objects/obrazy.h"
#include "objects/onoff.h"
#include "objects/paski.h"
#include "objects/program.h"
#include "objects/typy.h"
#include "objects/var16.h"
#include "resources/picture.h"
#include "source/bloki.h"
#include "source/options.h"
#include "source/projekt.h"
#include "source/sterownik.h"

#ifndef _WIN32
#include <signal.h>
#endif
#ifdef __linux__
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace dump {

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<std::uint8_t>;
using Line = std::optional<std::string>;

// The folder the written project is compiled in, while this run has it, for
// RemoveCompileCopy, which a signal handler may call at any moment: the name
// is complete before `copy_held` is set.
char copy_folder[4096];
volatile std::sig_atomic_t copy_held = 0;

// Removes the folder and the files in it: the copied project, and the
// compile's outputs and temporary files, whose names only the folder tells.
// On Linux by calls a signal handler may make; the compile may still be
// making files in its own process meanwhile, so the folder is read again
// until it is gone. On Windows a stopped run's handler runs on a thread of
// its own.
void remove_folder(const char* folder) {
#ifdef __linux__
  for (int round = 0; round < 64; ++round) {
    const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    alignas(dirent64) char buf[4096];
    for (ssize_t n; (n = ::getdents64(fd, buf, sizeof buf)) > 0;)
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const dirent64*>(buf + at);
        at += e->d_reclen;
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) ::unlinkat(fd, e->d_name, 0);
      }
    ::close(fd);
    if (::rmdir(folder) == 0 || (errno != ENOTEMPTY && errno != EEXIST)) return;
  }
#else
  std::error_code ec;
  fs::remove_all(SYS_Sciezka(folder), ec);
#endif
}

// This run's own folder under the system's temporary folder, to compile the
// written project in. It is made before anything is written, so that a run
// without one writes nothing, and removed with all it holds when the run is
// done with it or stopped.
class CompileFolder {
 public:
  CompileFolder() {
    std::error_code ec;
    const fs::path temp = fs::temp_directory_path(ec);
    if (ec)
      throw ProjectError("no folder to compile the project in: the temporary folder cannot be used (" + ec.message() +
                         ")");
    for (unsigned n = 0; n < 64; ++n) {
      char name[64];
      if (!OUT_NazwaTymczasowa(name, sizeof name, "vxc-dump", n)) break;
      const std::string text = SYS_Tekst(temp / name);
      if (text.size() >= sizeof copy_folder)
        throw ProjectError("no folder to compile the project in: " + SYS_Tekst(temp) + ": " + std::strerror(ENAMETOOLONG));
      bool made;
      {
        // No stop between making the folder and taking it as this run's:
        // a stop removes it then, and never a folder of another's.
        const Unstoppable held{};
        made = fs::create_directory(temp / name, ec);
        if (made) {
          std::memcpy(copy_folder, text.c_str(), text.size() + 1);
          copy_held = 1;
        }
      }
      if (made) {
        path_ = temp / name;
        return;
      }
      // A name another run holds (a folder or anything else): the next one.
      if (ec && ec != std::errc::file_exists)
        throw ProjectError("no folder to compile the project in: " + SYS_Tekst(temp) + ": " + ec.message());
    }
    throw ProjectError("no folder to compile the project in: " + SYS_Tekst(temp) + ": every name tried is taken");
  }
  CompileFolder(const CompileFolder&) = delete;
  CompileFolder& operator=(const CompileFolder&) = delete;
  ~CompileFolder() {
    remove_folder(copy_folder);
    copy_held = 0;
  }
  const fs::path& path() const { return path_; }

 private:
  // Holds back the signals that stop a run while it lives.
  struct Unstoppable {
#ifndef _WIN32
    sigset_t was;
    Unstoppable() {
      sigset_t all;
      sigfillset(&all);
      sigprocmask(SIG_BLOCK, &all, &was);
    }
    ~Unstoppable() { sigprocmask(SIG_SETMASK, &was, nullptr); }
#else
    // Windows stops a run on a thread of its own; nothing to hold back.
    Unstoppable() {}
    ~Unstoppable() {}
#endif
  };
  fs::path path_;
};

constexpr std::uint16_t kAnyAddress = 0xFFFF;  // a condition address that sets only the controller
constexpr const char* kComparisons = ENABLE_ZNAKI;  // by comparison code

std::string fmt(const char* f, ...) VXC_PRINTF(1, 2);
std::string fmt(const char* f, ...) {
  char buf[1200];
  va_list ap;
  va_start(ap, f);
  std::vsnprintf(buf, sizeof buf, f, ap);
  va_end(ap);
  return buf;
}

std::string colour(const std::uint8_t* p) {
  _tColor c;
  std::memcpy(&c, p, sizeof c);
  return fmt("%u,%u,%u", c.r, c.g, c.b);
}

// The text of a field written by GetString: its characters up to the zero,
// if a line can carry them back. The bytes behind the zero are what the
// record held before and come back with the same sequence of texts.
std::optional<std::string> text_of(const std::uint8_t* p, std::size_t size, std::size_t max) {
  const std::size_t n = strnlen(reinterpret_cast<const char*>(p), size);
  if (n == size || n > max) return std::nullopt;
  std::string s(reinterpret_cast<const char*>(p), n);
  // A line ends at a line feed, loses a closing carriage return, and a
  // block ends at its end marker.
  if (s.find('\n') != std::string::npos || (!s.empty() && s.back() == '\r') || BLOKI_Koniec(s))
    return std::nullopt;
  return s;
}

// A text whose bytes behind the zero must be zero (list entries, which are
// cleared before they are filled, and the project record).
bool clean_tail(const std::uint8_t* p, std::size_t size) {
  const std::size_t n = strnlen(reinterpret_cast<const char*>(p), size);
  return std::all_of(p + n, p + size, [](std::uint8_t b) { return b == 0; });
}

// A name that serves as a file name in the folder and as a value in every
// line that names a picture or list (no separator or comparison sign).
bool usable_base(const std::string& s) {
  if (s.empty() || s.size() > 200 || s == "." || s == "..") return false;
  if (s.front() == ' ' || s.back() == ' ') return false;
  for (unsigned char c : s)
    if (!(std::isalnum(c) || c == '_' || c == '-' || c == '.' || c == '+' || c == ' ' || c >= 0x80)) return false;
  return true;
}

// File names the compiler reads as something else than a list.
bool reserved_list_name(const std::string& s) {
  const std::string f = s + ".txt";
  return f == PROJEKT_FILE || f == REJESTRY_FILE || BLOK_PlikNumerowany(f, BLOK_STER) ||
         BLOK_PlikNumerowany(f, BLOK_EKRAN);
}

// A block name for a screen file header: "<" name ">", at least two
// characters, none of them ending the header or the line.
bool usable_object_name(const std::string& s) {
  if (s.size() > 200) return false;
  for (unsigned char c : s)
    if (c < 0x20 || c == '>' || c == 0x7F) return false;
  std::string back;
  return BLOKI_Naglowek("<" + s + ">", &back) && back == s && !BLOKI_Koniec(s);
}

std::string strip(const std::string& name, const char* ext) {
  const std::size_t n = std::strlen(ext);
  if (name.size() > n && name.compare(name.size() - n, n, ext) == 0) return name.substr(0, name.size() - n);
  return "";
}

Warunek condition_at(const std::uint8_t* p) {
  Warunek w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

bool same(const Warunek& a, const Warunek& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// One picture file and the blocks made of it: a bitmap and an icon of the
// same name are both converted from "<name>.bmp".
struct PictureFile {
  std::string base;
  const Block* bitmap = nullptr;
  const Block* icon = nullptr;
};

// A register or flag marked for polling: controller, address.
using Mark = std::pair<int, int>;

// An object block as written: its header lines, its parameter lines, and
// the row of a target line that may carry a condition of its own.
struct ObjectText {
  std::string head;
  std::vector<std::string> lines;
  int host = -1;
  Warunek condition{};  // the object's condition, which the ENABLE= line after the host row gives
};

struct Writer {
  Writer(const Image& i, const Dump& dump, const fs::path& folder) : img(i), d(dump), out(folder) {}
  const Image& img;
  const Dump& d;
  fs::path out;
  OutFolder folder;  // `out`, opened once
  ProjectReport rep;
  MyProjektRec projekt{};
  MySterownikRec ster[STER_TAB] = {};
  std::map<std::uint32_t, std::string> bitmaps, icons, lists;  // address -> name without extension
  // An empty list takes no bytes, so the block after it starts at the same
  // address: the empty list files by that address.
  std::map<std::uint32_t, std::string> empty_lists;
  std::map<std::uint32_t, std::vector<std::string>> list_names;  // the usable names at an address, in order
  std::set<std::string> taken;                                    // names of pictures and lists
  std::map<std::string, int> numbers;                             // the last made-up number of each stem

  // A made-up name: the stem and the next number no block is named by.
  std::string fresh(const char* stem) {
    std::string s;
    do s = fmt("%s%d", stem, ++numbers[stem]);
    while (taken.count(s));
    taken.insert(s);
    return s;
  }
  const std::string& empty_list_name(std::uint32_t at) {
    auto it = empty_lists.find(at);
    if (it == empty_lists.end()) it = empty_lists.emplace(at, fresh("pusta")).first;
    return it->second;
  }
  std::map<std::string, PictureFile> pictures;                 // by file base name
  std::map<int, std::vector<std::string>> screen_notes;        // comment lines by screen
  std::vector<std::string> global_notes;                       // for the project file
  std::map<const ObiektDef*, Bytes> prev;                      // each compiler's record before the next object
  std::map<int, std::set<Mark>> marks;                         // what the written lines poll, by screen

  void note(int screen, const std::string& text) {
    const std::string file = screen >= 0 ? BLOK_PlikEkranu(screen) : std::string(PROJEKT_FILE);
    rep.notes.push_back(file + ": " + text);
    if (screen >= 0) screen_notes[screen].push_back(text);
    else global_notes.push_back(text);
  }

  void prepare_folder();
  void write(const std::string& name, const std::string& bytes);
  void name_blocks();
  void project_file();
  void controller_files();
  void size_pictures();
  void cross_pictures();
  std::set<std::uint32_t> made_up;  // pictures whose names are made up
  std::deque<Block> extra;  // pictures a list object stored reading its file as another kind's
  void picture_files();
  // Pictures of no bytes that "adresy.h" names and no record points at (the
  // block after them shares their address): a list file's text may name
  // them, and a file of no pixels converts to them again.
  std::set<std::string> empty_pictures;
  void list_files();
  ObjectText object_block(const Screen& s, const Object& o);
  std::vector<Mark> entry_marks(int screen, std::uint32_t table, const ListLayout& layout);
  // Register names in the texts of a text table that a conditional list
  // object reads as its entries, by screen: controller and name. The
  // register list gives each the address it was read as.
  std::map<int, std::vector<std::pair<int, std::string>>> entry_names;
  std::map<std::string, int> register_names;  // name -> address, for "rejestry.txt"
  void register_file();
  std::vector<Command> plan(const std::set<Mark>& marked) const;
  void restore_polls(const Screen& s, std::vector<ObjectText>& objects);
  bool empty_list(const TypObiektu& type, const std::uint8_t* rec, const ListKind& list);
  std::optional<bool> sure_empty(const TypObiektu& type, const std::uint8_t* rec, const ListKind& list);
  // Addresses some record names an empty list at beyond doubt.
  std::optional<std::set<std::uint32_t>> known_empty;
  void screen_files();
  std::string project_text;  // projekt.txt as written
  // Compiles a copy of the folder written when no note was made: an image
  // that differs from the one read is named in a comment line of
  // projekt.txt, so that no project differs without a word (what cannot be told apart from the image alone,
  // say a picture of no bytes, is caught here).
  void check_compile();
  const CompileFolder* compile_in = nullptr;

  bool ster_ok(int c) const { return (c >= 0 && c < projekt.sterowniki) || c == STER_PANEL; }
  bool in_area(int c, int a) const {
    return c >= 0 && c < STER_TAB && (STER_Rejestr(ster[c], a) || STER_Flaga(ster[c], a));
  }
  std::optional<std::string> condition_line(const Warunek& w, const Warunek& before) const;
  // An address of `controller` that a condition line may name on screen `s`
  // without changing its poll list: the first address of one of its
  // commands (always a marked one), or a register of the panel's own area.
  std::optional<int> free_condition_address(const Screen& s, int controller) const {
    if (controller == STER_PANEL) return ster[STER_PANEL].sl_dadr;
    for (const Command& k : s.commands)
      if (k.controller == controller && k.start < 0x8000 && in_area(controller, k.start)) return k.start;
    return std::nullopt;
  }
  // Types whose records keep a condition's value, comparison or controller
  // that no record of the image sets with an address: some line must set
  // them once, or the compile of the written files starts them at zero.
  std::set<const ObiektDef*> ungrounded, grounded_done;
  // True when a line naming `address` of `controller` leaves the poll list
  // of screen `s` as it is: the panel's own area is never polled, and a
  // command that reads the address already reads it along with marked ones.
  bool polled(const Screen& s, int controller, int address) const {
    if (controller >= STER_PANEL) return true;
    if (controller < 0) return false;
    const MySterownikRec& c = ster[controller];
    const std::uint8_t function = STER_Rejestr(c, address) ? READ_REGISTERS : READ_FLAGS;
    return std::any_of(s.commands.begin(), s.commands.end(), [&](const Command& k) {
      return k.controller == controller && k.function == function && address >= k.start &&
             address < k.start + k.count;
    });
  }
};

void Writer::prepare_folder() {
  std::error_code ec;
  const fs::file_status st = fs::status(out, ec);
  if (fs::exists(st) && !fs::is_directory(st)) throw ProjectError(SYS_Tekst(out) + ": exists and is no folder");
  if (!fs::exists(st) && (!fs::create_directories(out, ec) || ec))
    throw ProjectError(SYS_Tekst(out) + ": cannot be created: " + ec.message());
  // Opened once: the emptiness seen here and every file written are of this
  // one folder, whatever is renamed or linked in its place meanwhile, and a
  // link planted inside it later is replaced, never followed.
  if (!folder.open(SYS_Tekst(out)))
    throw ProjectError(SYS_Tekst(out) + ": cannot be opened: " + std::strerror(errno));
  const int empty = SYS_PustyW(folder.sys());
  if (empty < 0) throw ProjectError(SYS_Tekst(out) + ": cannot be read: " + std::strerror(errno));
  if (!empty)
    throw ProjectError(SYS_Tekst(out) + ": the folder is not empty; the project is written only into a new or empty folder");
}

void Writer::write(const std::string& name, const std::string& bytes) {
  const std::string path = SYS_Tekst(out / name);
  OutFile f;
  if (!f.create_in(folder, name.c_str(), OutName::Chosen))
    throw ProjectError(path + ": cannot be written: " + std::strerror(f.error()));
  f.write(bytes.data(), bytes.size());
  if (!f.commit()) throw ProjectError(path + ": cannot be written: " + std::strerror(f.error() ? f.error() : EIO));
  rep.files.push_back(name);
}

// Pictures and lists keep the names "adresy.h" gives them where these serve
// as file names; the others are numbered.
void Writer::name_blocks() {
  for (const Block& b : d.blocks) {
    if (!b.named) continue;
    const char* ext = b.kind == BlockKind::Bitmap ? ".bmp" : b.kind == BlockKind::Icon ? ".ico"
                      : b.kind == BlockKind::ListTable ? ".txt" : nullptr;
    if (!ext) continue;
    const std::string base = strip(b.name, ext);
    if (!usable_base(base)) continue;
    if (b.kind != BlockKind::ListTable && base.size() > static_cast<std::size_t>(OBRAZ_NAZWA_MAX)) continue;
    if (b.kind == BlockKind::ListTable && reserved_list_name(base)) continue;
    if (b.kind == BlockKind::ListTable) {
      list_names[b.address].insert(list_names[b.address].begin(), base);
    } else {
      (b.kind == BlockKind::Bitmap ? bitmaps : icons)[b.address] = base;
    }
    taken.insert(base);
  }
  for (const Block& b : d.blocks)
    if (b.kind == BlockKind::Unknown && b.named && !b.padded)
      for (const char* ext : {".bmp", ".ico"}) {
        const std::string base = strip(b.name, ext);
        if (!base.empty() && usable_base(base) && base.size() <= static_cast<std::size_t>(OBRAZ_NAZWA_MAX)) {
          empty_pictures.insert(base);
          taken.insert(base);
        }
      }
  // The names of empty lists are blocks of 0 bytes, listed before the
  // table that starts at the same address; "adresy.h" gives them in the
  // order they were stored, and the first one went to that table.
  for (const Block& b : d.blocks)
    if (b.kind == BlockKind::Unknown && b.named && !b.padded) {
      const std::string base = strip(b.name, ".txt");
      if (usable_base(base) && !reserved_list_name(base)) {
        list_names[b.address].push_back(base);
        taken.insert(base);
      }
    }
  for (const ListTable& t : d.lists) {
    auto it = list_names.find(t.address);
    if (it == list_names.end()) continue;
    // The table with entries was stored last at its address.
    lists[t.address] = t.entries.empty() ? it->second.front() : it->second.back();
  }
  for (const Block& b : d.blocks) {
    if (b.kind == BlockKind::Bitmap && !bitmaps.count(b.address)) bitmaps[b.address] = fresh("obraz"), made_up.insert(b.address);
    if (b.kind == BlockKind::Icon && !icons.count(b.address)) icons[b.address] = fresh("ikona"), made_up.insert(b.address);
    if (b.kind == BlockKind::ListTable && !lists.count(b.address)) lists[b.address] = fresh("lista");
    if (b.kind == BlockKind::ListTable)
      for (const std::string& name : list_names[b.address])
        if (name != lists[b.address]) empty_lists[b.address] = name;
  }
}

// A picture list object whose file was read as texts first points at that
// text table; reading the file it still loaded the pictures its lines name,
// at its own size, and a picture not stored before was stored just ahead of
// its record. The texts are those names: such a picture gets the name and
// the size it was stored at.
void Writer::cross_pictures() {
  std::set<std::uint32_t> claimed;
  for (const Screen& s : d.screens)
    for (const Object& o : s.objects) {
      const TypObiektu* type = OBIEKT_TypKodu(o.code);
      if (!type || !type->def || !o.decoded) continue;
      const ObiektDef& def = *type->def;
      const std::uint8_t* rec = img.at(o.address, def.rozmiar, "the record of " + o.name);
      int w = 0, h = 0;
      for (int i = 0; i < def.liczba; ++i) {
        const char* key = def.params[i].key;
        if (key && std::strcmp(key, "W=") == 0) w = Le16(rec + def.params[i].offset);
        if (key && std::strcmp(key, "H=") == 0) h = Le16(rec + def.params[i].offset);
      }
      // The blocks stored since the block before the record that is no picture.
      std::uint32_t lo = 0;
      for (const Block& b : d.blocks)
        if (b.kind != BlockKind::Bitmap && b.kind != BlockKind::Icon && b.kind != BlockKind::Unknown &&
            b.address < o.address)
          lo = std::max(lo, b.address + b.padded);
      for (int i = 0; i < def.liczba; ++i) {
        const char* key = def.params[i].key;
        const ListKind* list = key ? FindListKind(type->nazwa, key) : nullptr;
        if (!list) continue;
        const std::string id = list->layout->id;
        if (id != "bitmap" && id != "icon" && id != "dynamic") continue;
        const bool icon = id == "icon";
        const std::uint32_t at = Le32(rec + list->address_at);
        const ListTable* table = nullptr;
        for (const ListTable& t : d.lists)
          if (t.address == at && std::strcmp(t.layout->id, "text") == 0) table = &t;
        if (!table) continue;
        auto& names = icon ? icons : bitmaps;
        std::vector<const Block*> gap;
        // A picture of no bytes lies at the address of the record after it.
        for (const Block& b : d.blocks)
          if (b.address >= lo && (b.padded ? b.address < o.address : b.address == o.address) &&
              !claimed.count(b.address) &&
              (b.kind == (icon ? BlockKind::Icon : BlockKind::Bitmap) || (b.padded && b.kind == BlockKind::Unknown)))
            gap.push_back(&b);
        std::size_t next = 0;
        for (std::size_t k = 0; k < table->entries.size() && k < list->layout->most; ++k) {
          WpisListyTXT e;
          std::memcpy(&e, img.at(at + static_cast<std::uint32_t>(k * sizeof e), sizeof e, "the list table " + table->name),
                      sizeof e);
          const auto text = text_of(reinterpret_cast<const std::uint8_t*>(e.txt), sizeof e.txt, sizeof e.txt);
          if (!text) continue;
          const std::string name = id == "bitmap" ? *text : text->substr(text->rfind(';') + 1);
          if (!usable_base(name)) continue;
          std::optional<std::uint32_t> where;
          for (const auto& [a, n] : names)
            if (n == name) where = a;
          if (!where && !taken.count(name)) {
            // A new picture is the next block ahead of the record. One
            // stored earlier under a made-up name cannot be told from the
            // others of its kind: any of them stored earlier may take the
            // name, as the file is then read only for its name.
            if (next < gap.size()) {
              where = gap[next]->address;
            } else {
              for (std::uint32_t a : made_up)
                if (a < lo && names.count(a) && !where) where = a;
              if (where) made_up.erase(*where);
            }
            if (where) {
              names[*where] = name;
              taken.insert(name);
            }
          }
          if (!where) continue;
          for (std::size_t g = next; g < gap.size(); ++g)
            if (gap[g]->address == *where) {
              Block b = *gap[g];
              b.kind = icon ? BlockKind::Icon : BlockKind::Bitmap;
              b.width = static_cast<std::uint16_t>(w);
              b.height = static_cast<std::uint16_t>(h);
              extra.push_back(b);
              claimed.insert(b.address);
              next = g + 1;
            }
        }
      }
    }
  for (const Block& b : d.blocks)
    if (b.kind == BlockKind::Unknown && b.padded && !claimed.count(b.address))
      note(b.screen, fmt("%u bytes at %s that no record points at are not written back", b.padded,
                         Hex32(b.address).c_str()));
}

void Writer::project_file() {
  const MyProjektRec& p = projekt;
  std::string t;
  std::vector<std::string> bad;
  auto text = [&](const char* key, const char* field, std::size_t size) {
    const auto* f = reinterpret_cast<const std::uint8_t*>(field);
    const auto s = text_of(f, size, 16);
    if (!s || !clean_tail(f, size)) bad.push_back(fmt("%s holds bytes no line gives", key));
    t += std::string(key) + "=" + (s ? *s : "") + "\n";
  };
  auto pass = [&](const char* key, std::uint16_t v) {
    if (v > PROJEKT_MAX_PASS) bad.push_back(fmt("%s is %u, above %d", key, v, PROJEKT_MAX_PASS));
    t += fmt("%s=%u\n", key, v);
  };
  t += fmt("ID=%d\n", p.id);
  text("NAZWA", p.nazwa, sizeof p.nazwa);
  text("WERSJA", p.wersja, sizeof p.wersja);
  pass("PASS1", p.pass1);
  pass("PASS2", p.pass2);
  pass("PASS3", p.pass3);
  t += "KOLOR_TLO=" + colour(reinterpret_cast<const std::uint8_t*>(&p.kolor_tlo)) + "\n";
  t += "KOLOR_SYS=" + colour(reinterpret_cast<const std::uint8_t*>(&p.kolor_sys)) + "\n";
  t += fmt("EKRANY=%u\n", p.ekrany);
  t += fmt("STER=%u\n", p.sterowniki);
  const char* data = OPT_Slowo(Slownik::Modbus, p.com_data);
  if (!data) bad.push_back(fmt("COM_DATA code %u has no word", p.com_data));
  t += fmt("COM_DATA=%s\n", data ? data : "8n1");
  const std::uint16_t speed = PROJEKT_Predkosc(p.com_v);
  if (!speed) bad.push_back(fmt("COM_V code %u has no speed", p.com_v));
  t += fmt("COM_V=%u\n", speed ? speed : 9600);
  if (p.rezerwa1 || p.rezerwa2 || p.rezerwa3 ||
      std::any_of(std::begin(p.rezerwa4), std::end(p.rezerwa4), [](std::uint8_t b) { return b != 0; }))
    bad.push_back("reserved bytes of the project record are not 0");
  for (const std::string& b : bad) note(-1, "the project record: " + b);
  // The reader takes its twelve lines; the lines after them are not read.
  for (const std::string& n : global_notes) t += "// " + n + "\n";
  write(PROJEKT_FILE, t);
  project_text = t;
}

void Writer::check_compile() {
  // A project that already names what it does not give back differs there.
  if (!rep.notes.empty()) return;
  std::error_code ec;
  const fs::path& copy = compile_in->path();
  for (const std::string& f : rep.files) {
    fs::copy_file(out / f, copy / f, fs::copy_options::overwrite_existing, ec);
    if (ec) throw ProjectError(SYS_Tekst(copy / f) + ": cannot be written: " + ec.message());
  }
  // The compile runs apart from this run: the compiler's modules keep
  // their state in globals, and its console goes nowhere.
  const int status = SYS_Osobno(copy, [] {
    KOMPIL_Wsadowo = true;
    KOMPIL_ResetAll();
    return KOMPIL_Main();
  });
  std::string why;
  if (status != 0) {
    why = "does not compile";
  } else {
    std::string again;
    try {
      again = ReadInput(copy / "kavon.bin", static_cast<std::uint32_t>(img.bytes.size()) + 4096, "image");
    } catch (const std::exception&) {
      why = "compiles to an image that cannot be read back";
    }
    if (why.empty()) {
      // The image read has the parameter sector in front; a HEX image ends
      // at its last byte, kavon.bin at its last page.
      const std::size_t n = img.bytes.size() > FLASH_START ? img.bytes.size() - FLASH_START : 0;
      std::size_t differ = 0, first = 0;
      for (std::size_t i = 0; i < std::max(n, again.size()); ++i) {
        const int a = i < n ? img.bytes[FLASH_START + i] : -1;
        const int b = i < again.size() ? static_cast<std::uint8_t>(again[i]) : -1;
        const bool pad = (a < 0 && (b == 0xFF || b == 0)) || (b < 0 && (a == 0xFF || a == 0));
        if (a != b && !pad && differ++ == 0) first = i;
      }
      if (differ)
        why = fmt("compiles to an image that differs in %zu bytes, the first at %s", differ,
                  Hex32(static_cast<std::uint32_t>(FLASH_START + first)).c_str());
    }
  }
  if (why.empty()) return;
  const std::string text = "the project written " + why +
                           ": the image holds what these files do not give back (a picture or list of no bytes, "
                           "or a name the image does not keep)";
  note(-1, text);
  write(PROJEKT_FILE, project_text + "// " + text + "\n");
  rep.files.pop_back();
}

void Writer::controller_files() {
  for (int i = 0; i < projekt.sterowniki; ++i) {
    const MySterownikRec& s = ster[i];
    const std::string name = BLOK_PlikSterownika(i);
    std::vector<std::string> bad;
    const char* format = OPT_Slowo(Slownik::FormatDanych, s.sl_dformat);
    const char* bus = OPT_Slowo(Slownik::Magistrala, s.mag);
    if (!format) bad.push_back(fmt("SL_DFORMAT code %u has no word", s.sl_dformat));
    if (!bus) bad.push_back(fmt("MAG code %u has no word", s.mag));
    if (std::any_of(std::begin(s.rezerwa), std::end(s.rezerwa), [](std::uint8_t b) { return b != 0; }))
      bad.push_back("reserved bytes are not 0");
    std::string t;
    t += fmt("SL_ADR=%u\n", s.sl_adr);
    t += fmt("SL_DFORMAT=%s\n", format ? format : "u2");
    t += fmt("SL_DADR=%u\n", s.sl_dadr);
    t += fmt("SL_DSIZE=%u\n", s.sl_dsize);
    t += fmt("SL_FADR=%u\n", s.sl_fadr);
    t += fmt("SL_FSIZE=%u\n", s.sl_fsize);
    t += fmt("ADR_STATUS=%u\n", s.adr_status);
    t += fmt("MAG=%s\n", bus ? bus : "com");
    t += fmt("TOUT=%d\n", s.tout);
    // Written for the serial bus too: the record keeps it either way.
    t += fmt("IP=%u.%u.%u.%u\n", s.ip[0], s.ip[1], s.ip[2], s.ip[3]);
    for (const std::string& b : bad) {
      rep.notes.push_back(name + ": " + b);
      t += "// " + b + "\n";
    }
    write(name, t);
  }
}

// The picture files. A block was converted when its first object read the
// file, at the smaller of that object's size and the file's; a bitmap and
// an icon of one name come from one file. The file gets a size that gives
// every block of it its stored bytes: the objects' own size where that
// fits, else the largest that does.
void Writer::size_pictures() {
  std::vector<const Block*> all;
  // A block of no bytes shares its address with the block after it.
  std::set<std::pair<std::uint32_t, bool>> stored_ahead;
  for (const Block& b : extra) all.push_back(&b), stored_ahead.insert({b.address, b.padded > 0});
  for (const Block& b : d.blocks)
    if (!stored_ahead.count({b.address, b.padded > 0})) all.push_back(&b);
  for (const Block* p : all) {
    const Block& b = *p;
    if (b.kind != BlockKind::Bitmap && b.kind != BlockKind::Icon) continue;
    const bool icon = b.kind == BlockKind::Icon;
    const std::string& base = (icon ? icons : bitmaps)[b.address];
    PictureFile& f = pictures[base];
    f.base = base;
    (icon ? f.icon : f.bitmap) = &b;
  }
}

namespace {

// The bytes a block converted at w x h holds, by the converters' own rule.
std::uint64_t block_bytes(bool icon, std::uint64_t w, std::uint64_t h) {
  return icon ? OBRAZ_BajtyIkony(w, h) : OBRAZ_BajtyBitmapy(w, h);
}

// True when a block converted at w x h holds the bytes of `b`: bytes past
// the converted ones are the block's padding and 0, and so are the bits of
// an icon row past its width.
bool converts_to(const Image& img, const Block& b, std::uint32_t w, std::uint32_t h) {
  const bool icon = b.kind == BlockKind::Icon;
  const std::uint64_t used = block_bytes(icon, w, h);
  if (used > b.padded || Padded(static_cast<std::uint32_t>(used)) != b.padded) return false;
  const std::uint8_t* data = img.at(b.address, b.padded, "the picture " + b.name);
  if (!std::all_of(data + used, data + b.padded, [](std::uint8_t v) { return v == 0; })) return false;
  if (icon && w % 8)
    for (std::uint64_t r = 0; r < h; ++r)
      if (data[(r + 1) * OBRAZ_WierszIkony(w) - 1] & (0xFF >> (w % 8))) return false;
  return true;
}

// The file widths (up to most_w) at which `b`, converted from a file of
// height h, may hold its stored bytes, as a run first..last (empty when
// first > last); converts_to decides each. The converted bytes grow with
// the width and must pad to the block's, so the widths that give them are
// one run, found by halving; a file at least as wide as the block's object
// converts at the object's width.
std::pair<std::uint64_t, std::uint64_t> file_widths(const Block& b, std::uint64_t h, std::uint64_t most_w) {
  const bool icon = b.kind == BlockKind::Icon;
  const std::uint64_t bw = b.width, bh = std::min<std::uint64_t>(b.height, h);
  const std::uint64_t most = b.padded, least = most < BLOCK_ALIGN ? 0 : most - (BLOCK_ALIGN - 1);
  // The least width up to bw + 1 from which `past` holds.
  auto first = [&](auto past) {
    std::uint64_t lo = 0, hi = bw + 1;
    while (lo < hi) {
      const std::uint64_t mid = lo + (hi - lo) / 2;
      if (mid > bw || past(block_bytes(icon, mid, bh))) hi = mid;
      else lo = mid + 1;
    }
    return lo;
  };
  const std::uint64_t from = first([&](std::uint64_t bytes) { return bytes >= least; });
  const std::uint64_t beyond = first([&](std::uint64_t bytes) { return bytes > most; });
  if (beyond == 0 || from > beyond - 1) return {1, 0};
  return {from, beyond - 1 < bw ? beyond - 1 : most_w};
}

}  // namespace

// A 24-bit BMP file of w x h pixels: the 40-byte header, then the rows
// (bottom row first, each padded to 4 bytes) as `pixels` holds them.
std::string BmpFile(std::uint32_t w, std::uint32_t h, const std::string& pixels) {
  std::string bmp(54, '\0');
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<char>(v >> (8 * i) & 0xFF);
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put32(2, static_cast<std::uint32_t>(54 + pixels.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, w);
  put32(22, h);
  bmp[26] = 1;   // planes
  bmp[28] = 24;  // bits per pixel
  put32(34, static_cast<std::uint32_t>(pixels.size()));
  put32(38, 2835);  // 72 dots per inch
  put32(42, 2835);
  return bmp + pixels;
}

void Writer::picture_files() {
  for (auto& entry : pictures) {
    // Named, not a structured binding: the lambdas below take it, which
    // not every compiler of C++20 allows for a binding.
    const std::string& base = entry.first;
    auto& f = entry.second;
    const Block* blocks[] = {f.bitmap, f.icon};
    std::uint32_t most_w = 1, most_h = 1;
    for (const Block* b : blocks)
      if (b) most_w = std::max<std::uint32_t>(most_w, b->width), most_h = std::max<std::uint32_t>(most_h, b->height);
    const int screen = (f.bitmap ? f.bitmap : f.icon)->screen;
    const char* kinds = f.bitmap && f.icon ? "bitmap and icon" : f.bitmap ? "bitmap" : "icon";
    // The converters refuse an object larger than the screen: a picture
    // shown larger comes from no compile, and no file is made for it (nor
    // a file of that size searched for).
    if (most_w > static_cast<std::uint32_t>(BMP_MAX_W) || most_h > static_cast<std::uint32_t>(BMP_MAX_H)) {
      note(screen, fmt("no picture file %s.bmp converts to the stored %s: shown at %u x %u, larger than %d x %d",
                       base.c_str(), kinds, most_w, most_h, BMP_MAX_W, BMP_MAX_H));
      continue;
    }

    // The pixels of a file of fw x fh, from the bottom row up; false when
    // the icon is no mask of the bitmap's pixels at this size.
    std::string px;
    auto paint = [&](std::uint32_t fw, std::uint32_t fh) {
      const std::uint64_t row = BMP_Wiersz(fw);
      px.assign(row * fh, '\0');
      const std::uint32_t bw = f.bitmap ? std::min<std::uint32_t>(f.bitmap->width, fw) : 0;
      const std::uint32_t bh = f.bitmap ? std::min<std::uint32_t>(f.bitmap->height, fh) : 0;
      const std::uint32_t iw = f.icon ? std::min<std::uint32_t>(f.icon->width, fw) : 0;
      const std::uint32_t ih = f.icon ? std::min<std::uint32_t>(f.icon->height, fh) : 0;
      const std::uint8_t* bits = f.bitmap ? img.at(f.bitmap->address, f.bitmap->padded, f.bitmap->name) : nullptr;
      const std::uint8_t* mask = f.icon ? img.at(f.icon->address, f.icon->padded, f.icon->name) : nullptr;
      for (std::uint32_t k = 0; k < fh; ++k)
        for (std::uint32_t x = 0; x < fw; ++x) {
          auto* p = reinterpret_cast<std::uint8_t*>(&px[k * row + x * OBRAZ_BAJTY_PIKSELA]);
          std::memset(p, 0xFF, OBRAZ_BAJTY_PIKSELA);
          if (k < bh && x < bw)
            std::memcpy(p, bits + OBRAZ_BajtyBitmapy(bw, bh - 1 - k) + x * OBRAZ_BAJTY_PIKSELA, OBRAZ_BAJTY_PIKSELA);
          if (k < ih && x < iw) {
            const bool dark = mask[OBRAZ_BajtyIkony(iw, ih - 1 - k) + x / 8] & (0x80 >> (x % 8));
            if (k < bh && x < bw) {
              if (((p[0] & p[1] & p[2]) != 0xFF) != dark) return false;
            } else if (dark) {
              std::memset(p, 0x00, OBRAZ_BAJTY_PIKSELA);
            }
          }
        }
      return true;
    };
    auto converts = [&](std::uint32_t fw, std::uint32_t fh) {
      for (const Block* b : blocks)
        if (b && !converts_to(img, *b, std::min<std::uint32_t>(b->width, fw), std::min<std::uint32_t>(b->height, fh)))
          return false;
      return true;
    };
    std::uint32_t fw = most_w, fh = most_h;
    bool found = converts(fw, fh) && paint(fw, fh);
    if (!found) {
      // A file smaller than its objects: several sizes give the same bytes
      // (a bitmap's rows follow each other without a gap). The fewest pixels
      // that hold every stored byte, shaped most like the objects, are the
      // likeliest file.
      struct Size {
        std::uint32_t w, h;
        std::uint64_t pixels;
        double shape;
      };
      std::vector<Size> sizes;
      const double want = static_cast<double>(most_w) / most_h;
      // A file of no rows or no columns gives a block of no bytes. Of each
      // height only the widths that give every block its byte count are
      // tried, in the order of a walk over every size.
      for (std::uint32_t h = 0; h <= most_h; ++h) {
        std::uint64_t first = 0, last = most_w;
        for (const Block* b : blocks)
          if (b) {
            const auto [from, to] = file_widths(*b, h, most_w);
            first = std::max(first, from);
            last = std::min(last, to);
          }
        for (std::uint64_t w = first; w <= last; ++w)
          if (converts(static_cast<std::uint32_t>(w), h)) {
            const double ratio = h ? static_cast<double>(w) / h : 0.0;
            sizes.push_back({static_cast<std::uint32_t>(w), h, w * h, ratio > want ? ratio / want : want / ratio});
          }
      }
      std::stable_sort(sizes.begin(), sizes.end(), [](const Size& a, const Size& b) {
        return a.pixels != b.pixels ? a.pixels < b.pixels : a.shape < b.shape;
      });
      for (const Size& z : sizes)
        if ((found = paint(z.w, z.h))) {
          fw = z.w;
          fh = z.h;
          break;
        }
    }
    if (!found) {
      note(screen, "no picture file " + base + ".bmp converts to the stored " + kinds);
      continue;
    }
    write(base + ".bmp", BmpFile(fw, fh, px));
  }
  for (const std::string& base : empty_pictures)
    if (!pictures.count(base)) write(base + ".bmp", BmpFile(0, 0, ""));
}

void Writer::list_files() {
  std::set<std::string> empties;
  // The longest text an alert object's header counts, by table: the file's
  // texts cut to the alert length, also where a text list stored the table
  // with its shorter texts.
  std::map<std::uint32_t, int> longest;
  for (const Screen& s : d.screens)
    for (const Object& o : s.objects) {
      const TypObiektu* type = OBIEKT_TypKodu(o.code);
      if (!type || !type->def || !o.decoded) continue;
      const std::uint8_t* rec = img.at(o.address, type->def->rozmiar, "the record of " + o.name);
      for (int i = 0; i < type->def->liczba; ++i) {
        const char* key = type->def->params[i].key;
        const ListKind* list = key ? FindListKind(type->nazwa, key) : nullptr;
        const std::uint32_t at = list ? Le32(rec + list->address_at) : 0;
        if (list && lists.count(at) && empty_list(*type, rec, *list)) empties.insert(empty_list_name(at));
        else if (list && list->longest_at >= 0) {
          int& l = longest[at];
          l = std::max<int>(l, static_cast<std::int16_t>(Le16(rec + list->longest_at)));
        }
      }
    }
  for (const std::string& name : empties) write(name + ".txt", "");
  for (const ListTable& t : d.lists) {
    const std::string base = lists[t.address];
    const ListLayout& l = *t.layout;
    const std::string id = l.id;
    const std::size_t n = t.entries.size();
    std::string text;
    std::vector<std::string> lines;
    bool bad = false;
    auto picture = [&](const std::map<std::uint32_t, std::string>& names, std::uint32_t a) {
      auto it = names.find(a);
      if (it == names.end()) {
        bad = true;
        return std::string();
      }
      return it->second;
    };
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint8_t* e = img.at(t.address + static_cast<std::uint32_t>(i * l.entry_size), l.entry_size,
                                     "the list table " + base);
      std::string line;
      if (id == "bitmap") {
        WpisListyBMP w;
        std::memcpy(&w, e, sizeof w);
        bad |= w.pusty != 0;
        line = fmt("%d;", w.wartosc) + picture(bitmaps, w.adres);
      } else if (id == "text") {
        WpisListyTXT w;
        std::memcpy(&w, e, sizeof w);
        const auto s = text_of(e + offsetof(WpisListyTXT, txt), sizeof w.txt, LISTA_TXT_CIECIE);
        bad |= !s || !clean_tail(e + offsetof(WpisListyTXT, txt), sizeof w.txt);
        line = fmt("%d;", w.wartosc) + (s ? *s : "");
      } else if (id == "icon") {
        WpisListyICON w;
        std::memcpy(&w, e, sizeof w);
        bad |= w.pusty != 0 || w.pusty2 != 0;
        line = fmt("%d;", w.wartosc) + colour(e + offsetof(WpisListyICON, kolor)) + ";" + picture(icons, w.adres);
      } else if (id == "alert") {
        WpisListyALERT w;
        std::memcpy(&w, e, sizeof w);
        const auto s = text_of(e + offsetof(WpisListyALERT, txt), sizeof w.txt, LISTA_ALERT_CIECIE);
        bad |= !s || !clean_tail(e + offsetof(WpisListyALERT, txt), sizeof w.txt) || !ster_ok(w.ster) ||
               w.ster == STER_PANEL;
        line = fmt("%u;%u;%u;", w.ster, w.adr, w.wartosc) + (s ? *s : "");
      } else if (id == "dynamic") {
        WpisDynListyBMP w;
        std::memcpy(&w, e, sizeof w);
        bad |= w.warunek > 3 || !ster_ok(w.ster) || w.ster == STER_PANEL;
        line = fmt("%u;%u%c%u;%u;", w.ster, w.adr, kComparisons[w.warunek & 3], w.wartosc, w.blink);
        if (w.adres) line += picture(bitmaps, w.adres);
      } else {
        bad = true;
      }
      lines.push_back(line);
    }
    // An object that counts more entries than the table holds read a longer
    // file than the object that stored the table: the text lists of an
    // editing object hold 7 entries at most, bitmap, icon and dynamic lists
    // 15. The entries past the table are read for the count only, and every
    // reader that read them read the last entry too.
    std::size_t counted = t.counted;
    for (const ListUse& u : t.users) counted = std::max<std::size_t>(counted, u.entries);
    if (counted > n && n > 0)
      while (lines.size() < counted) lines.push_back(lines.back());
    // A text list keeps fewer characters than an alert list reads: a text
    // it cut went on in the file. The characters past the cut are not in
    // the image; filling one cut text up gives the alert object's header
    // its longest length back.
    if (id == "text" && longest.count(t.address)) {
      // The length of a line's text as the alert list reads it: the rest
      // after its third ";", cut to the alert length.
      auto alert_length = [](const std::string& line) -> std::size_t {
        std::size_t start = 0;
        for (int i = 0; i < 3; ++i) {
          const std::size_t at = line.find(';', start);
          if (at == std::string::npos) return 0;
          start = at + 1;
        }
        return std::min<std::size_t>(line.size() - start, LISTA_ALERT_CIECIE);
      };
      std::size_t most = 0, cut = lines.size();
      for (std::size_t i = 0; i < lines.size(); ++i) {
        most = std::max(most, alert_length(lines[i]));
        const std::size_t text = lines[i].size() - lines[i].find(';') - 1;
        if (text == LISTA_TXT_CIECIE && cut == lines.size() && std::count(lines[i].begin(), lines[i].end(), ';') >= 3)
          cut = i;
      }
      const auto want = static_cast<std::size_t>(std::max(longest[t.address], 0));
      if (want > most) {
        if (cut < lines.size() && want <= LISTA_ALERT_CIECIE) lines[cut].append(want - alert_length(lines[cut]), '.');
        else bad = true;
      }
    }
    if (bad) note(t.screen, "the list table " + base + ".txt holds entries no list line gives back");
    for (const std::string& s : lines) text += s + "\n";
    write(base + ".txt", text);
  }
}

// True when the list line `list` of the record names an empty list file.
// A header counts the entries its object read; the text list object keeps
// the smaller count of its two lists, so with a count of 0 its empty list is
// the one whose table holds nothing, else the one an empty list file was
// named for at its address.
bool Writer::empty_list(const TypObiektu& type, const std::uint8_t* rec, const ListKind& list) {
  if (const auto sure = sure_empty(type, rec, list)) return *sure;
  const std::uint32_t a = Le32(rec + offsetof(MyListTXTRec, adres)), b = Le32(rec + offsetof(MyListTXTRec, adres_edit));
  const bool first = list.address_at == offsetof(MyListTXTRec, adres);
  const std::uint32_t at = first ? a : b, other = first ? b : a;
  // Both addresses hold tables: the empty list lies where "adresy.h" named
  // one, or where another object named an empty list for certain.
  if (list_names[at].size() > 1 || list_names[other].size() > 1)
    return list_names[at].size() > 1 && (list_names[other].size() < 2 || first);
  if (!known_empty) {
    known_empty.emplace();
    for (const Screen& s : d.screens)
      for (const Object& o : s.objects) {
        const TypObiektu* t = OBIEKT_TypKodu(o.code);
        if (!t || !t->def || !o.decoded) continue;
        const std::uint8_t* r = img.at(o.address, t->def->rozmiar, "the record of " + o.name);
        for (int i = 0; i < t->def->liczba; ++i) {
          const char* key = t->def->params[i].key;
          const ListKind* l = key ? FindListKind(t->nazwa, key) : nullptr;
          if (l && sure_empty(*t, r, *l).value_or(false)) known_empty->insert(Le32(r + l->address_at));
        }
      }
  }
  if (known_empty->count(at) != known_empty->count(other)) return known_empty->count(at) > 0;
  return first;
}

// Whether the list line `list` of the record names an empty list file, when
// the record alone tells; nullopt when both lines of a text list object
// point at tables and one of them must have been empty.
std::optional<bool> Writer::sure_empty(const TypObiektu& type, const std::uint8_t* rec, const ListKind& list) {
  if (Le16(rec + list.count_at) != 0) return false;
  if (&type.def[0] != &LISTTXT_DEF) return true;
  const std::uint32_t at = Le32(rec + list.address_at);
  auto holds = [&](std::uint32_t a) {
    return std::any_of(d.lists.begin(), d.lists.end(), [&](const ListTable& t) { return t.address == a && !t.entries.empty(); });
  };
  const std::uint32_t a = Le32(rec + offsetof(MyListTXTRec, adres)), b = Le32(rec + offsetof(MyListTXTRec, adres_edit));
  const bool first = list.address_at == offsetof(MyListTXTRec, adres);
  const std::uint32_t other = first ? b : a;
  // Both lines at one address with a table there: the empty list came
  // first, or the table would lie before the address the empty list got.
  if (a == b) return !holds(at) || first;
  if (!holds(at)) return true;
  if (!holds(other)) return false;
  return std::nullopt;
}

// The ENABLE= line giving the condition `w` to a record whose condition
// group holds `before`; nullopt when no line gives it. Without an address a
// line sets only the controller byte, and the value and comparison stay.
std::optional<std::string> Writer::condition_line(const Warunek& w, const Warunek& before) const {
  if (!ster_ok(w.enable_ster)) return std::nullopt;
  if (w.enable_adr != BRAK_WARUNKU) {
    if (w.enable_warunek > 3) return std::nullopt;
    return fmt("ENABLE=%u,%u%c%d", w.enable_ster, w.enable_adr, kComparisons[w.enable_warunek], w.enable_wartosc);
  }
  if (w.enable_wartosc != before.enable_wartosc || w.enable_warunek != before.enable_warunek) return std::nullopt;
  return fmt("ENABLE=%u,%u=0", w.enable_ster, kAnyAddress);
}

ObjectText Writer::object_block(const Screen& s, const Object& o) {
  const TypObiektu& type = *OBIEKT_TypKodu(o.code);
  const ObiektDef& def = *type.def;
  const std::uint8_t* cur = img.at(o.address, def.rozmiar, "the record of " + o.name);
  Bytes& before = prev[&def];
  const std::uint8_t* pv = before.data();
  const AkcjaTryb* mode = AKCJA_Tryb(o.code);
  const bool action = mode && (&def == &AKCJA_DEF || &def == &BUTTON_DEF);

  // The object's controller: the STER= line's value (0 when the type has none).
  int controller = 0;
  for (int i = 0; i < def.liczba; ++i)
    if (def.params[i].key && std::strcmp(def.params[i].key, "STER=") == 0) controller = cur[def.params[i].offset];

  struct Row {
    Line line;              // the line that gives the field its value
    bool omitted = false;   // leaving the line out gives the same bytes
    bool condition = false;
    // The line does more than fill its field: it marks an address for
    // polling or stores a picture or list.
    bool effect = false;
    std::string key;
    std::vector<Mark> marks;  // the addresses its line marks for polling
    std::string why;          // when no line gives the field: the cause
  };
  std::vector<Row> rows(def.liczba);
  Warunek state{};  // the condition group before the row being written
  if (def.warunek >= 0) {
    state = condition_at(pv + def.warunek);
    state.enable_adr = BRAK_WARUNKU;  // every object starts without a condition
    // One object of an ungrounded type, the first screen change (whose
    // target line is free for a condition), sets what the others keep, as
    // from the zero record of the compiler's first pass; the pass that
    // writes the image then starts from what it set.
    if (ungrounded.count(&def) && action && mode->cel == AkcjaCel::Ekran && grounded_done.insert(&def).second)
      state = Warunek{BRAK_WARUNKU, 0, 0, 0};
  }
  const Warunek start = state;
  struct {
    int row = -1;
    Warunek condition{};
  } host;

  for (int i = 0; i < def.liczba; ++i) {
    const Param& p = def.params[i];
    const char* k = SCHEME_Klucz(def, i, o.code);
    Row& r = rows[i];
    r.key = k ? k : "?";
    const std::string key = r.key;
    const std::uint8_t* f = cur + p.offset;
    const bool unchanged = std::memcmp(f, pv + p.offset, p.size) == 0;
    const std::uint16_t v16 = p.size >= 2 ? Le16(f) : f[0];
    r.omitted = unchanged;
    const ListKind* list = p.key ? FindListKind(type.nazwa, p.key) : nullptr;

    if (def.warunek >= 0 && p.offset == def.warunek && p.size == sizeof(Warunek)) {
      const Warunek w = condition_at(f);
      r.condition = true;
      r.effect = w.enable_adr != BRAK_WARUNKU && !polled(s, w.enable_ster, w.enable_adr);
      r.omitted = same(w, state);
      if (w.enable_adr == BRAK_WARUNKU && w.enable_wartosc == state.enable_wartosc &&
          w.enable_warunek == state.enable_warunek && w.enable_ster == state.enable_ster)
        r.line = "";  // no condition
      else
        r.line = condition_line(w, state);
      if (!r.line && w.enable_adr == BRAK_WARUNKU && w.enable_warunek <= 3)
        r.why = fmt(": it holds no address but the value %d and the comparison '%c', where the object before leaves "
                    "%d and '%c'; only a condition on the target line of an action or key, cleared by an empty line "
                    "after it, sets these alone, and %s",
                    w.enable_wartosc, kComparisons[w.enable_warunek], state.enable_wartosc,
                    state.enable_warunek <= 3 ? kComparisons[state.enable_warunek] : '?',
                    action ? "this object's target line cannot carry one" : "this object has no target line");
      if (w.enable_adr != BRAK_WARUNKU) r.marks.push_back({w.enable_ster, w.enable_adr});
    } else if (action && p.key && std::strcmp(p.key, "ADR=") == 0) {
      // The target line: the address, or a condition in its place, which
      // gives a screen change no address and the other modes the address 0.
      const bool screen = mode->cel == AkcjaCel::Ekran;
      const bool flag = mode->cel == AkcjaCel::Flaga;
      const MySterownikRec& c = ster[controller < STER_TAB ? controller : 0];
      const Warunek w = condition_at(cur + p.arg);
      // An address the poll list does not read was not named here.
      const bool address = controller < STER_TAB && (flag ? STER_Flaga(c, v16) : STER_Rejestr(c, v16));
      const bool named = address && polled(s, controller, v16);
      const bool keeps = v16 == (screen ? Le16(pv + p.offset) : 0);
      Line in_place = keeps ? condition_line(w, state) : std::nullopt;
      Warunek after_target = w;
      // No address, but a value and comparison other than those before:
      // only a condition here, cleared by an empty line after it, leaves
      // them. Its address is one the screen polls anyway.
      const bool only_here = w.enable_adr == BRAK_WARUNKU &&
                             (w.enable_wartosc != state.enable_wartosc || w.enable_warunek != state.enable_warunek);
      if (keeps && !in_place && only_here && w.enable_warunek <= 3 && ster_ok(w.enable_ster))
        if (const auto a = free_condition_address(s, w.enable_ster)) {
          in_place = fmt("ENABLE=%u,%d%c%d", w.enable_ster, *a, kComparisons[w.enable_warunek], w.enable_wartosc);
          after_target.enable_adr = static_cast<std::uint16_t>(*a);
        }
      if ((named && !(only_here && in_place)) || (address && !in_place)) {
        r.line = fmt("ADR=%u", v16);
        r.effect = !named;
        r.marks.push_back({controller, v16});
      } else if (in_place) {
        r.line = in_place;
        r.condition = true;  // written only where the record needs it
        state = after_target;
        if (after_target.enable_adr != BRAK_WARUNKU) r.marks.push_back({w.enable_ster, after_target.enable_adr});
      }
      r.omitted = unchanged && same(w, start);
      // A condition in the target line's place that the ENABLE= line
      // replaces leaves only its poll behind: this object can carry one.
      if (in_place || (screen && r.omitted)) host = {static_cast<int>(i), w};
    } else if (p.obsluga->tekst) {
      const auto t = text_of(f, p.size, static_cast<std::size_t>(p.arg));
      if (t) r.line = key + *t;
    } else if (p.obsluga->regula == Regula::Kolor) {
      r.line = key + colour(f);
    } else if (p.obsluga->regula == Regula::ObrazBMP || p.obsluga->regula == Regula::ObrazICON) {
      const auto& names = p.obsluga->regula == Regula::ObrazBMP ? bitmaps : icons;
      // A picture stored after the record was named by a later object: this
      // one only carries its address over.
      r.effect = Le32(f) > o.address;
      auto it = names.find(Le32(f));
      if (it != names.end()) r.line = key + it->second;
    } else if (list) {
      const std::uint32_t at = Le32(cur + list->address_at);
      r.effect = at > o.address;
      auto it = lists.find(at);
      const bool empty = empty_list(type, cur, *list);
      if (it != lists.end()) r.line = key + (empty ? empty_list_name(at) : it->second);
      if (!empty) r.marks = entry_marks(s.index, at, *list->layout);
      // Without its line the object's header stays empty.
      r.omitted = std::all_of(cur + list->at, cur + list->at + list->size, [](std::uint8_t b) { return b == 0; });
    } else if (p.obsluga->regula == Regula::Wyrownanie) {
      if (const char* w = OPT_Slowo(Slownik::Wyrownanie, f[0])) r.line = key + w;
    } else if (p.obsluga->regula == Regula::Font) {
      std::int16_t size = f[0];
      if (GetFontSize(&size)) r.line = fmt("%s%u", key.c_str(), f[0]);
    } else if (&def == &VAR16_DEF && key == "FORMAT=") {
      for (const FormatVar16& t : FORMAT_VAR16_TAB)
        if (t.code == f[0]) r.line = key + t.word;
    } else if (key == "AKCJA=") {
      if (const char* w = OPT_Slowo(Slownik::Akcja, f[0])) r.line = key + w;
    } else if (&def == &TITLEBAR_DEF && (key == "L_ICON=" || key == "P_ICON=")) {
      if (f[0] == 0 && f[1] == 0) r.line = key + "-1";
      else if (f[0] == 1 && f[1] < projekt.ekrany) r.line = fmt("%s%u", key.c_str(), f[1]);
    } else if (&def == &ONOFF_DEF && key == "IF_ADR=") {
      r.effect = v16 != BRAK_WARUNKU && !polled(s, controller, v16);
      if (v16 == BRAK_WARUNKU) r.line = key + "-1";
      else if (in_area(controller, v16)) r.line = fmt("%s%u", key.c_str(), v16), r.marks.push_back({controller, v16});
    } else if (key == "STER=") {
      if (ster_ok(f[0]) && (p.size == 1 || f[1] == 0)) r.line = fmt("%s%u", key.c_str(), f[0]);
    } else if (key.find("ADR") != std::string::npos && p.size == 2) {
      // Program bar lines name registers; the others a register or a flag.
      const bool registers_only = &def == &PROGRAMBAR_DEF;
      r.effect = !polled(s, controller, v16);
      const bool ok = controller < STER_TAB &&
                      (registers_only ? STER_Rejestr(ster[controller], v16) : in_area(controller, v16));
      if (ok) r.line = fmt("%s%u", key.c_str(), v16), r.marks.push_back({controller, v16});
    } else if (!p.key && mode) {
      // The value line of an action or key.
      const std::int16_t v = static_cast<std::int16_t>(v16);
      if (mode->cel == AkcjaCel::Ekran ? (v >= 0 && v < projekt.ekrany)
                                       : mode->cel != AkcjaCel::Flaga || v == 0 || v == 1)
        r.line = fmt("%s%d", key.c_str(), v);
    } else if (p.size == 1) {
      r.line = fmt("%s%u", key.c_str(), f[0]);
    } else if (p.size == 2) {
      r.line = fmt("%s%d", key.c_str(), static_cast<std::int16_t>(v16));
    }
  }

  // The lines that give the record: a line for each field up to n, and
  // fields past n whose bytes stay as the record held them. A field the
  // object carries over from the one before is written out too, unless its
  // line would also poll an address or store a block, which leaving it out
  // does not: such lines, and an ENABLE= line of no condition, stay out.
  const int required = SCHEME_Wymagane(def, o.code);
  int n = -1;
  for (int m = required; m <= def.liczba && n < 0; ++m) {
    bool ok = true;
    for (int i = 0; i < m && ok; ++i) ok = rows[i].line.has_value();
    for (int i = m; i < def.liczba && ok; ++i) ok = rows[i].omitted;
    if (ok) n = m;
  }
  if (n >= 0)
    while (n < def.liczba && rows[n].line && !rows[n].effect && !rows[n].condition) ++n;
  std::vector<std::string> bad;
  if (n < 0) {
    for (int i = 0; i < def.liczba; ++i)
      if (!rows[i].line && (i < required || !rows[i].omitted)) bad.push_back(rows[i].key + " field as stored" + rows[i].why);
    n = 0;
    while (n < def.liczba && rows[n].line) ++n;
  }
  const std::string name = o.name.substr(o.name.find("->") == std::string::npos ? 0 : o.name.find("->") + 2);
  std::string block_name = name;
  if (!usable_object_name(block_name)) block_name = fmt("%s_%d", type.nazwa, o.index);
  for (const std::string& k : bad)
    note(s.index, fmt("object %d (%s, %s): no line gives its %s", o.index, block_name.c_str(),
                      type.nazwa, k.c_str()));

  ObjectText t;
  t.head = "<" + block_name + ">\nTYP=" + type.nazwa + "\n";
  for (int i = 0; i < n; ++i) {
    t.lines.push_back(*rows[i].line);
    for (const Mark& m : rows[i].marks) marks[s.index].insert(m);
  }
  if (host.row >= 0 && host.row + 1 < def.liczba) {
    t.host = host.row;
    t.condition = host.condition;
  }
  before.assign(cur, cur + def.rozmiar);
  return t;
}

// The registers and flags a conditional list table's entries mark when
// a list object of its kind reads its file. A text table read by such an
// object holds each line past its first ";": the line's controller is the
// entry's value, its address (a number or a register name) leads the text.
std::vector<Mark> Writer::entry_marks(int screen, std::uint32_t table, const ListLayout& layout) {
  std::vector<Mark> out;
  if (!layout.condition) return out;
  for (const ListTable& t : d.lists) {
    if (t.address != table) continue;
    if (t.layout == &layout) {
      for (std::size_t i = 0; i < t.entries.size(); ++i) {
        const std::uint8_t* e = img.at(t.address + static_cast<std::uint32_t>(i * layout.entry_size),
                                       layout.entry_size, "the list table " + t.name);
        out.push_back({Le16(e + layout.condition->ster_at), Le16(e + layout.condition->adr_at)});
      }
    } else if (std::strcmp(t.layout->id, "text") == 0) {
      for (std::size_t i = 0; i < t.entries.size() && i < layout.most; ++i) {
        WpisListyTXT w;
        std::memcpy(&w, img.at(t.address + static_cast<std::uint32_t>(i * sizeof w), sizeof w, "the list table " + t.name),
                    sizeof w);
        const auto text = text_of(reinterpret_cast<const std::uint8_t*>(w.txt), sizeof w.txt, sizeof w.txt);
        if (!text) continue;
        const std::string a = text->substr(0, text->find_first_of(std::strcmp(layout.id, "alert") == 0 ? ";" : "=!<>;"));
        if (a.empty()) continue;
        if (a.find_first_not_of("0123456789") == std::string::npos) {
          if (a.size() < 6) out.push_back({w.wartosc, std::stoi(a)});
        } else {
          entry_names[screen].push_back({w.wartosc, a});
        }
      }
    }
  }
  return out;
}

// The poll list the compiler plans from the marks of a screen: per
// controller, runs of marked registers, then of flags, with gaps of up to
// 8 unmarked addresses read along and at most 28 addresses a run.
std::vector<Command> Writer::plan(const std::set<Mark>& marked) const {
  constexpr int kSpan = 28, kGap = 8;
  std::vector<Command> out;
  for (int c = 0; c < std::min<int>(projekt.sterowniki, STER_PANEL); ++c) {
    const MySterownikRec& k = ster[c];
    const struct {
      std::uint8_t function;
      unsigned start, size;
    } areas[] = {{READ_REGISTERS, k.sl_dadr, k.sl_dsize}, {READ_FLAGS, k.sl_fadr, k.sl_fsize}};
    for (const auto& a : areas) {
      std::vector<bool> z(a.size, false);
      for (const Mark& m : marked)
        if (m.first == c && static_cast<unsigned>(m.second) >= a.start && static_cast<unsigned>(m.second) < a.start + a.size)
          z[m.second - a.start] = true;
      for (unsigned p = a.start; p < a.start + a.size;) {
        if (!z[p - a.start]) {
          ++p;
          continue;
        }
        int n = 0, g = 0;
        for (unsigned i = p - a.start; i < a.size; ++i) {
          if (z[i]) {
            n += g + 1;
            if (n > kSpan) break;
            g = 0;
          } else if (++g > kGap || n + g > kSpan) {
            break;
          }
        }
        if (out.size() < static_cast<std::size_t>(PROJEKT_MAX_ROZKAZOW))
          out.push_back({a.function, static_cast<std::uint8_t>(c), static_cast<std::uint16_t>(p),
                         static_cast<std::uint16_t>(n)});
        p += static_cast<unsigned>(n);
      }
    }
  }
  return out;
}

// A condition written in a target line and replaced by the ENABLE= line
// below it leaves nothing in the record but its address in the poll list.
// Addresses the poll list reads and no written line marks are given back
// that way, each by one action or key whose target line is free for it.
void Writer::restore_polls(const Screen& s, std::vector<ObjectText>& objects) {
  auto same_plan = [&](const std::vector<Command>& a) {
    return a.size() == s.commands.size() &&
           std::equal(a.begin(), a.end(), s.commands.begin(), [](const Command& x, const Command& y) {
             return x.function == y.function && x.controller == y.controller && x.start == y.start &&
                    x.count == y.count;
           });
  };
  std::set<Mark> marked = marks[s.index];
  // Every poll list reads the status register of each controller.
  for (int c = 0; c < std::min<int>(projekt.sterowniki, STER_PANEL); ++c) marked.insert({c, ster[c].adr_status});
  // A register name read from a text table stands for an address the poll
  // list reads and nothing else marks; without one left, for the status
  // register, which is read anyway.
  for (const auto& [c, name] : entry_names[s.index]) {
    auto it = register_names.find(name);
    if (it == register_names.end()) {
      int a = c >= 0 && c < STER_TAB ? ster[c].adr_status : 0;
      bool found = false;
      for (const Command& k : s.commands)
        for (int x = k.start; x < k.start + k.count && !found; ++x)
          if (k.controller == c && !marked.count({c, x})) a = x, found = true;
      it = register_names.emplace(name, a).first;
    }
    marked.insert({c, it->second});
  }
  std::vector<Mark> added;
  for (int round = 0; round < 64 && !same_plan(plan(marked)); ++round) {
    std::vector<Mark> more;
    // First the ends of every command, which are marked addresses.
    for (const Command& k : s.commands)
      for (int a : {int{k.start}, k.start + k.count - 1})
        if (!marked.count({k.controller, a})) more.push_back({k.controller, a});
    // Then a mark in the middle of each gap too long to be read along.
    if (more.empty())
      for (const Command& k : s.commands) {
        int last = k.start;
        for (int a = k.start + 1; a < k.start + k.count; ++a)
          if (marked.count({k.controller, a})) {
            if (a - last > 9) more.push_back({k.controller, (last + a) / 2});
            last = a;
          }
      }
    if (more.empty()) break;
    for (const Mark& m : more)
      if (marked.insert(m).second) added.push_back(m);
  }
  if (added.empty()) return;
  if (!same_plan(plan(marked))) {
    note(s.index, "the poll list reads addresses no object names");
    return;
  }
  std::size_t next = 0;
  for (ObjectText& o : objects) {
    if (next == added.size()) break;
    if (o.host < 0) continue;
    const Warunek& w = o.condition;
    const Mark m = added[next];
    std::string after;
    std::uint8_t op = 0;
    std::int16_t value = 0;
    if (w.enable_adr != BRAK_WARUNKU) {
      const auto l = condition_line(w, w);
      if (!l) continue;
      after = *l;
    } else {
      // No condition, but the value, comparison and controller the host
      // line sets stay: the line after it, left empty, clears only the
      // address. A condition line of address 0xFFFF would set the
      // controller but keep the host's address, so the host must poll
      // the controller the record keeps.
      if (w.enable_warunek > 3 || w.enable_ster != m.first) continue;
      op = w.enable_warunek;
      value = w.enable_wartosc;
    }
    o.lines.resize(static_cast<std::size_t>(o.host) + 2);
    o.lines[o.host] = fmt("ENABLE=%d,%d%c%d", m.first, m.second, kComparisons[op], value);
    o.lines[o.host + 1] = after;
    ++next;
  }
  if (next < added.size()) note(s.index, "the poll list reads addresses no object names");
}

void Writer::screen_files() {
  // Each compiler's record carries the last object it read into the next
  // one, and from the layout pass into the emission pass: before the first
  // object of a type it holds the last one of the image.
  for (const Screen& s : d.screens)
    for (const Object& o : s.objects)
      if (const TypObiektu* t = OBIEKT_TypKodu(o.code); t && t->def && o.decoded) {
        const std::uint8_t* rec = img.at(o.address, t->def->rozmiar, "the record of " + o.name);
        prev[t->def].assign(rec, rec + t->def->rozmiar);
      }
  for (const TypObiektu& t : TYPY_OBIEKTOW)
    if (!prev.count(t.def)) prev[t.def].assign(t.def->rozmiar, 0);
  // A type none of whose records holds a condition with an address keeps
  // one value, comparison and controller throughout; unless they are the
  // zero record's, the first object must set them.
  {
    std::map<const ObiektDef*, bool> addressed;
    for (const Screen& s : d.screens)
      for (const Object& o : s.objects)
        if (const TypObiektu* t = OBIEKT_TypKodu(o.code); t && t->def && o.decoded && t->def->warunek >= 0) {
          const Warunek w = condition_at(img.at(o.address, t->def->rozmiar, "the record of " + o.name) + t->def->warunek);
          bool& a = addressed[t->def];
          a = a || w.enable_adr != BRAK_WARUNKU;
        }
    for (const auto& [def, a] : addressed) {
      const Warunek w = condition_at(prev[def].data() + def->warunek);
      if (!a && (w.enable_wartosc != 0 || w.enable_warunek != 0 || w.enable_ster != 0)) ungrounded.insert(def);
    }
  }

  std::map<int, std::string> bodies;
  for (const Screen& s : d.screens) {
    std::vector<ObjectText> objects;
    for (const Object& o : s.objects) {
      const TypObiektu* t = OBIEKT_TypKodu(o.code);
      if (!t || !t->def || !o.decoded) {
        note(s.index, fmt("object %d has the type code %u, which no TYP= gives; it is left out", o.index, o.code));
        continue;
      }
      objects.push_back(object_block(s, o));
    }
    restore_polls(s, objects);
    std::string body;
    for (const ObjectText& o : objects) {
      body += o.head;
      for (const std::string& l : o.lines) body += l + "\n";
      body += "</>\n";
    }
    bodies[s.index] = body;
  }
  for (const Screen& s : d.screens) {
    std::string t;
    for (const std::string& n : screen_notes[s.index]) t += "// " + n + "\n";
    write(BLOK_PlikEkranu(s.index), t + bodies[s.index]);
  }
  register_file();
}

// The register list of the names that list texts read as addresses.
void Writer::register_file() {
  if (register_names.empty()) return;
  std::string t;
  for (const auto& [name, address] : register_names) t += fmt("%s;%d\n", name.c_str(), address);
  write("rejestry.txt", t);
}

}  // namespace

void RemoveCompileCopy() {
  if (!copy_held) return;
  const int err = errno;
  remove_folder(copy_folder);
  errno = err;
}

ProjectReport WriteProject(const Image& img, const Dump& d, const fs::path& out) {
  const CompileFolder compile_in;
  Writer w(img, d, out);
  w.compile_in = &compile_in;
  w.projekt = img.record<MyProjektRec>(FLASH_START, "the project record");
  for (int i = 0; i < w.projekt.sterowniki && i < STER_PANEL; ++i)
    w.ster[i] = img.record<MySterownikRec>(d.controller_table + i * sizeof(MySterownikRec), "the controller table");
  w.ster[STER_PANEL].sl_dadr = 0;
  w.ster[STER_PANEL].sl_dsize = STER_MAX_DSIZE;
  w.ster[STER_PANEL].sl_fadr = STER_PANEL_FADR;
  w.ster[STER_PANEL].sl_fsize = STER_MAX_FSIZE;
  w.prepare_folder();
  w.name_blocks();
  w.cross_pictures();
  w.size_pictures();
  // The screen files come first so that the project file gets the notes
  // of the image as a whole.
  w.picture_files();
  w.list_files();
  w.screen_files();
  w.controller_files();
  w.project_file();
  w.check_compile();
  return w.rep;
}

}  // namespace dump
