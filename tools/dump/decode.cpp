#include "dump/decode.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "binding/com.h"
#include "dump/fields.h"
#include "image/blocknames.h"
#include "image/flashimage.h"
#include "objects/ekran.h"
#include "objects/obrazy.h"
#include "objects/typy.h"
#include "resources/picture.h"
#include "source/options.h"
#include "source/projekt.h"
#include "source/sterownik.h"

namespace dump {

namespace {

// What the compiler always writes at the head of an image.
constexpr std::uint32_t kProjekt = FLASH_START;    // the project record follows the parameter sector
constexpr std::uint16_t kStala = 700;              // the project record's fixed value
constexpr std::uint16_t kMaxRun = 29;              // addresses one poll command reads at most

bool has_pictures(const ListLayout& layout) {
  return std::any_of(layout.fields, layout.fields + layout.field_count,
                     [](const ListEntryField& f) { return f.kind == Kind::Picture; });
}

std::string screen_table_name(int screen) { return BLOK_PlikEkranu(screen); }
std::string poll_list_name(int screen) { return BLOK_Rozkazy(screen); }

// Whether an object of type `t` stores pictures: through a picture line or
// a list line whose entries are pictures.
bool stores_pictures(const TypObiektu& t) {
  if (!t.def) return false;
  for (int i = 0; i < t.def->liczba; ++i) {
    const Param& p = t.def->params[i];
    if (p.obsluga->regula == Regula::ObrazBMP || p.obsluga->regula == Regula::ObrazICON) return true;
    const ListKind* list = p.key ? FindListKind(t.nazwa, p.key) : nullptr;
    if (list && has_pictures(*list->layout)) return true;
  }
  return false;
}

// An object pointing at a picture, with the size it shows it at.
struct PictureUse {
  std::uint32_t record = 0;  // the address of the user's record
  int screen = -1;
  std::uint16_t width = 0, height = 0;
  std::uint32_t declared = 0;  // bytes that size gives
};

struct Decoder {
  const Image& img;
  const Names* names;
  Dump d;
  std::map<std::uint32_t, std::size_t> pictures;  // address -> index in d.blocks
  std::map<std::uint32_t, std::size_t> lists;     // address -> index in d.blocks
  std::map<std::uint32_t, std::size_t> tables;    // address -> index in d.lists
  std::map<std::uint32_t, std::vector<PictureUse>> picture_uses;  // address -> its users, in object order
  std::map<std::string, std::uint32_t> records;   // object -> its record's address
  std::set<std::uint32_t> picture_records;        // records of objects that store pictures

  // A picture of no pixels (from a BMP file of width or height 0) takes no
  // bytes and shares its address with what is stored next: another picture,
  // or the table or record of the object that stored it, which then stores
  // pictures.
  // Whether an entry of table number `table` points at a picture at `address`.
  bool table_points_at(std::size_t table, std::uint32_t address) const {
    for (const auto& entry : d.lists[table].entries)
      for (const Field& f : entry)
        if (f.kind == Kind::Picture && f.ref == address) return true;
    return false;
  }

  bool may_follow_empty_picture(const Block& x) const {
    if (x.kind == BlockKind::Record) return picture_records.count(x.address) > 0;
    if (x.kind == BlockKind::ListTable) {
      auto t = tables.find(x.address);
      return t != tables.end() && has_pictures(*d.lists[t->second].layout);
    }
    return false;
  }

  [[noreturn]] void bad(const std::string& what) const { throw BadInput(img.file + ": " + what); }

  Block& add(BlockKind kind, const std::string& name, std::uint32_t address, std::uint32_t size, int screen) {
    Block b;
    b.kind = kind;
    b.name = name;
    b.address = address;
    b.size = size;
    b.padded = Padded(size);
    b.screen = screen;
    d.blocks.push_back(b);
    return d.blocks.back();
  }

  void project();
  void controllers(const MyProjektRec& p);
  void screens(const MyProjektRec& p);
  void object(Screen& s, int k, const MyObiektRekord& entry, std::uint32_t entry_at);
  void reference(const Reference& r, const std::string& user, int screen);
  void list_reference(const Reference& r, const std::string& user, int screen, const std::string& type);
  void list_entries(std::size_t table, std::size_t upto, const std::string& user, std::uint16_t width,
                    std::uint16_t height);
  void whole_lists();
  void commands(Screen& s, const MyEkranRec& e, const MyProjektRec& p);
  void layout();
  void name_blocks();
  void finish_fields();
};

void Decoder::project() {
  if (!img.holds(kProjekt, sizeof(MyProjektRec)))
    bad(std::to_string(img.stored()) + " bytes: too short for the project record at " + Hex32(kProjekt) +
        ", so no flash image of this format");
  const MyProjektRec p = img.record<MyProjektRec>(kProjekt, "the project record");
  const std::uint16_t fixed[] = {p.stala, p.limit_ekranow, p.limit_obiektow, p.limit_rozkazow,
                                 p.limit_sterownikow, p.limit_rejestrow, p.limit_flag};
  const std::uint16_t expected[] = {kStala, PROJEKT_MAX_EKRANOW, PROJEKT_MAX_OBIEKTOW, PROJEKT_MAX_ROZKAZOW,
                                    PROJEKT_MAX_STEROWNIKOW, STER_MAX_DSIZE, STER_MAX_FSIZE};
  if (!std::equal(std::begin(fixed), std::end(fixed), std::begin(expected))) {
    std::string got, want;
    for (std::size_t i = 0; i < std::size(fixed); ++i) {
      got += (i ? "," : "") + std::to_string(fixed[i]);
      want += (i ? "," : "") + std::to_string(expected[i]);
    }
    bad("no flash image of this format: the project record at " + Hex32(kProjekt) + " holds the fixed values " +
        got + " at offsets 36 to 48, where vxc writes " + want);
  }
  if (p.ekrany > PROJEKT_MAX_EKRANOW)
    bad("the project record at " + Hex32(kProjekt) + " gives " + std::to_string(p.ekrany) + " screens, more than " +
        std::to_string(PROJEKT_MAX_EKRANOW));
  if (p.sterowniki > PROJEKT_MAX_STEROWNIKOW)
    bad("the project record at " + Hex32(kProjekt) + " gives " + std::to_string(p.sterowniki) +
        " controllers, more than " + std::to_string(PROJEKT_MAX_STEROWNIKOW));
  const std::uint32_t ster_at = kProjekt + Padded(sizeof(MyProjektRec));
  const std::uint32_t ekrany_at = ster_at + Padded(p.sterowniki * sizeof(MySterownikRec));
  if (p.adres_tab_ster != ster_at)
    bad("the project record at " + Hex32(kProjekt) + " gives the controller table at " + Hex32(p.adres_tab_ster) +
        ", but the table follows the record at " + Hex32(ster_at));
  if (p.adres_tab_ekranow != ekrany_at)
    bad("the project record at " + Hex32(kProjekt) + " gives the screen table at " +
        Hex32(p.adres_tab_ekranow) + ", but with " + std::to_string(p.sterowniki) +
        " controllers it follows the controller table at " + Hex32(ekrany_at));

  const auto* rec = reinterpret_cast<const std::uint8_t*>(&p);
  auto& f = d.project;
  f.push_back(NumberField("ID", rec, offsetof(MyProjektRec, id), sizeof p.id, true));
  f.push_back(TextField("NAZWA", rec, offsetof(MyProjektRec, nazwa), sizeof p.nazwa));
  f.push_back(TextField("WERSJA", rec, offsetof(MyProjektRec, wersja), sizeof p.wersja));
  f.push_back(NumberField("PASS1", rec, offsetof(MyProjektRec, pass1), sizeof p.pass1, false));
  f.push_back(NumberField("PASS2", rec, offsetof(MyProjektRec, pass2), sizeof p.pass2, false));
  f.push_back(NumberField("PASS3", rec, offsetof(MyProjektRec, pass3), sizeof p.pass3, false));
  f.push_back(ColourField("KOLOR_TLO", rec, offsetof(MyProjektRec, kolor_tlo)));
  f.push_back(ColourField("KOLOR_SYS", rec, offsetof(MyProjektRec, kolor_sys)));
  f.push_back(NumberField("EKRANY", rec, offsetof(MyProjektRec, ekrany), sizeof p.ekrany, false));
  f.push_back(NumberField("STER", rec, offsetof(MyProjektRec, sterowniki), sizeof p.sterowniki, false));
  f.push_back(WordField("COM_DATA", rec, offsetof(MyProjektRec, com_data), sizeof p.com_data,
                        OPT_Slowo(Slownik::Modbus, p.com_data)));
  const std::uint16_t speed = PROJEKT_Predkosc(p.com_v);
  const std::string speed_text = std::to_string(speed);
  f.push_back(WordField("COM_V", rec, offsetof(MyProjektRec, com_v), sizeof p.com_v,
                        speed ? speed_text.c_str() : nullptr));
  f.back().value["word"] = speed ? Json(speed) : Json();
  f.push_back(AddressField("adres_tab_ekranow", rec, offsetof(MyProjektRec, adres_tab_ekranow)));
  f.push_back(AddressField("adres_tab_ster", rec, offsetof(MyProjektRec, adres_tab_ster)));
  f.push_back(NumberField("stala", rec, offsetof(MyProjektRec, stala), 2, false));
  f.push_back(NumberField("limit_ekranow", rec, offsetof(MyProjektRec, limit_ekranow), 2, false));
  f.push_back(NumberField("limit_obiektow", rec, offsetof(MyProjektRec, limit_obiektow), 2, false));
  f.push_back(NumberField("limit_rozkazow", rec, offsetof(MyProjektRec, limit_rozkazow), 2, false));
  f.push_back(NumberField("limit_sterownikow", rec, offsetof(MyProjektRec, limit_sterownikow), 2, false));
  f.push_back(NumberField("limit_rejestrow", rec, offsetof(MyProjektRec, limit_rejestrow), 2, false));
  f.push_back(NumberField("limit_flag", rec, offsetof(MyProjektRec, limit_flag), 2, false));

  add(BlockKind::ParameterSector, BLOK_SEKTOR, 0, FLASH_START, -1);
  add(BlockKind::Project, BLOK_PROJEKT, kProjekt, sizeof(MyProjektRec), -1);
  d.controller_table = ster_at;
  add(BlockKind::ControllerTable, BLOK_TAB_STER, ster_at, p.sterowniki * sizeof(MySterownikRec), -1);
  d.screen_table = ekrany_at;
  add(BlockKind::ScreenTable, BLOK_TAB_EKRANOW, ekrany_at, p.ekrany * sizeof(MyEkranRec), -1);
  controllers(p);
  screens(p);
}

void Decoder::controllers(const MyProjektRec& p) {
  for (int i = 0; i < p.sterowniki; ++i) {
    const std::uint32_t at = d.controller_table + i * sizeof(MySterownikRec);
    const std::string what = "controller " + std::to_string(i) + " of the controller table";
    const MySterownikRec s = img.record<MySterownikRec>(at, what);
    if (s.sl_dsize > STER_MAX_DSIZE || s.sl_fsize > STER_MAX_FSIZE)
      bad(what + " at " + Hex32(at) + " has " + std::to_string(s.sl_dsize) + " registers and " +
          std::to_string(s.sl_fsize) + " flags, more than " + std::to_string(STER_MAX_DSIZE) + " and " +
          std::to_string(STER_MAX_FSIZE));
    Controller c;
    c.index = i;
    c.dadr = s.sl_dadr;
    c.dsize = s.sl_dsize;
    c.fadr = s.sl_fadr;
    c.fsize = s.sl_fsize;
    c.dformat = s.sl_dformat;
    const auto* rec = reinterpret_cast<const std::uint8_t*>(&s);
    auto& f = c.fields;
    f.push_back(NumberField("SL_ADR", rec, offsetof(MySterownikRec, sl_adr), 1, false));
    f.push_back(WordField("SL_DFORMAT", rec, offsetof(MySterownikRec, sl_dformat), 1,
                          OPT_Slowo(Slownik::FormatDanych, s.sl_dformat)));
    f.push_back(NumberField("SL_DADR", rec, offsetof(MySterownikRec, sl_dadr), 2, false));
    f.push_back(NumberField("SL_DSIZE", rec, offsetof(MySterownikRec, sl_dsize), 2, false));
    f.push_back(NumberField("SL_FADR", rec, offsetof(MySterownikRec, sl_fadr), 2, false));
    f.push_back(NumberField("SL_FSIZE", rec, offsetof(MySterownikRec, sl_fsize), 2, false));
    f.push_back(RegisterField("ADR_STATUS", rec, offsetof(MySterownikRec, adr_status), 2));
    f.push_back(WordField("MAG", rec, offsetof(MySterownikRec, mag), 1, OPT_Slowo(Slownik::Magistrala, s.mag)));
    f.push_back(NumberField("TOUT", rec, offsetof(MySterownikRec, tout), 2, true));
    Field ip;
    ip.key = "IP";
    ip.offset = offsetof(MySterownikRec, ip);
    ip.size = sizeof s.ip;
    ip.kind = Kind::Ip;
    ip.text = std::to_string(s.ip[0]) + "." + std::to_string(s.ip[1]) + "." + std::to_string(s.ip[2]) + "." +
              std::to_string(s.ip[3]);
    ip.value = ip.text;
    f.push_back(ip);
    d.controllers.push_back(c);
  }
}

void Decoder::screens(const MyProjektRec& p) {
  for (int i = 0; i < p.ekrany; ++i) {
    const std::uint32_t at = d.screen_table + i * sizeof(MyEkranRec);
    const std::string what = "screen " + std::to_string(i) + " of the screen table";
    const MyEkranRec e = img.record<MyEkranRec>(at, what);
    if (e.liczba_obiektow > MAX_OBJ)
      bad(what + " at " + Hex32(at) + " gives " + std::to_string(e.liczba_obiektow) + " objects, more than " +
          std::to_string(MAX_OBJ));
    if (e.liczba_rozkazow > COM_MAX_ROZKAZOW)
      bad(what + " at " + Hex32(at) + " gives " + std::to_string(e.liczba_rozkazow) + " poll commands, more than " +
          std::to_string(COM_MAX_ROZKAZOW));
    Screen s;
    s.index = i;
    s.object_table = e.adres_obiektow;
    s.table_name = screen_table_name(i);
    s.poll_list = e.adres_rozkazow;
    s.poll_name = poll_list_name(i);
    img.at(e.adres_obiektow, e.liczba_obiektow * sizeof(MyObiektRekord), "the object table of screen " + std::to_string(i));
    add(BlockKind::ObjectTable, s.table_name, e.adres_obiektow, e.liczba_obiektow * sizeof(MyObiektRekord), i);
    for (int k = 0; k < e.liczba_obiektow; ++k) {
      const std::uint32_t entry_at = e.adres_obiektow + k * sizeof(MyObiektRekord);
      object(s, k, img.record<MyObiektRekord>(entry_at, "an object table entry"), entry_at);
    }
    commands(s, e, p);
    d.screens.push_back(s);
  }
}

void Decoder::object(Screen& s, int k, const MyObiektRekord& entry, std::uint32_t entry_at) {
  const std::string where = "object " + std::to_string(k) + " of screen " + std::to_string(s.index) +
                            " (object table entry at " + Hex32(entry_at) + ")";
  Object o;
  o.index = k;
  o.code = entry.typ;
  o.address = entry.adres;
  const TypObiektu* type = OBIEKT_TypKodu(entry.typ);
  o.type = type ? type->nazwa : "?";
  const std::uint8_t* head = img.at(entry.adres, 4, "the record of " + where);
  if (head[0] != entry.typ || head[1] != 0 || Le16(head + 2) != 0) {
    char got[48];
    std::snprintf(got, sizeof got, "%02X %02X %02X %02X", head[0], head[1], head[2], head[3]);
    bad("the record of " + where + " at " + Hex32(entry.adres) + " begins with " + got + ", not with type code " +
        std::to_string(entry.typ) + " followed by three zero bytes");
  }
  o.name = "<screen " + std::to_string(s.index) + " object " + std::to_string(k) + ">";
  records[o.name] = o.address;
  if (type && stores_pictures(*type)) picture_records.insert(o.address);
  Block* rec_block = nullptr;
  if (type && type->def) {
    o.size = type->def->rozmiar;
    const std::uint8_t* rec = img.at(entry.adres, o.size, "the " + o.type + " record of " + where);
    o.decoded = true;
    std::vector<Reference> refs;
    o.fields = ObjectFields(*type, rec, refs);
    for (const Reference& r : refs)
      if (r.kind == BlockKind::ListTable) list_reference(r, o.name, s.index, o.type);
      else reference(r, o.name, s.index);
    rec_block = &add(BlockKind::Record, o.name, o.address, o.size, s.index);
  } else {
    // A code no type has: its size comes from the block after it.
    rec_block = &add(BlockKind::Record, o.name, o.address, 0, s.index);
    rec_block->sized = false;
  }
  rec_block->users.push_back(o.name);  // tells the record's block which object it is
  s.objects.push_back(o);
}

void Decoder::reference(const Reference& r, const std::string& user, int screen) {
  std::uint64_t bytes = 0;
  if (r.kind == BlockKind::Bitmap) bytes = OBRAZ_BajtyBitmapy(r.width, r.height);
  if (r.kind == BlockKind::Icon) bytes = OBRAZ_BajtyIkony(r.width, r.height);
  // No block holds more than the image: a larger size is cut to it, which
  // the layout then cuts to the room the block has.
  const auto declared = static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, img.stored()));
  auto use = [&] {
    auto& uses = picture_uses[r.address];
    const std::uint32_t record = records.count(user) ? records[user] : 0;
    uses.push_back({record, screen, r.width, r.height, declared});
  };
  auto it = pictures.find(r.address);
  if (it != pictures.end()) {
    Block& b = d.blocks[it->second];
    if (b.kind != r.kind)
      bad("the " + std::string(BlockKindName(r.kind)) + " of " + user + " lies at " + Hex32(r.address) +
          ", where another object's " + BlockKindName(b.kind) + " lies");
    if (std::find(b.users.begin(), b.users.end(), user) == b.users.end()) b.users.push_back(user);
    use();
    return;
  }
  // A list table of no entries shares its address with the next block, a
  // picture of no pixels with the table stored after it, which points at
  // it.
  auto list = lists.find(r.address);
  if (list != lists.end() && d.blocks[list->second].size > 0 && !table_points_at(tables[r.address], r.address))
    bad("the " + std::string(BlockKindName(r.kind)) + " of " + user + " lies at " + Hex32(r.address) +
        ", where a list table lies");
  if (r.address < kProjekt) bad(user + " points at " + Hex32(r.address) + ", inside the parameter sector");
  img.at(r.address, 1, "the " + std::string(BlockKindName(r.kind)) + " of " + user);
  const std::string name = "<" + std::string(BlockKindName(r.kind)) + " at " + Hex32(r.address) + ">";
  Block& b = add(r.kind, name, r.address, 0, screen);
  b.width = r.width;
  b.height = r.height;
  b.users.push_back(user);
  b.sized = false;
  b.declared = declared;
  pictures[r.address] = d.blocks.size() - 1;
  use();
}

// A list table is stored, with the pictures of its entries, for the screen
// of the first object that names it, with at least the entries that
// object's header counts (whole_lists may find more).
void Decoder::list_reference(const Reference& r, const std::string& user, int screen, const std::string& type) {
  const ListLayout& layout = *r.list->layout;
  const std::string key = r.list->key;
  const std::string line = key.substr(0, key.size() - 1);
  if (r.entries > layout.most)
    bad("the " + line + " header of " + user + " gives " + std::to_string(r.entries) + " entries, more than the " +
        std::to_string(layout.most) + " a " + layout.name + " holds");
  ListUse use;
  use.object = user;
  use.key = line;
  use.entries = r.entries;
  use.layout = &layout;
  auto it = lists.find(r.address);
  if (it != lists.end()) {
    Block& b = d.blocks[it->second];
    if (std::find(b.users.begin(), b.users.end(), user) == b.users.end()) b.users.push_back(user);
    const std::size_t ti = tables[r.address];
    ListTable& t = d.lists[ti];
    t.users.push_back(use);
    // The table was stored while the first object was read: a later one
    // that counts more entries, or reads it as another kind (a list file
    // named by objects of two kinds), reads past what was stored for it.
    if (t.layout == &layout && r.entries > t.counted) t.counted = r.entries;
    return;
  }
  // Only a picture of no pixels that the table's own entries point at lies
  // there too.
  if (pictures.count(r.address) && r.entries > 0) {
    const std::uint8_t* bytes = img.at(r.address, r.entries * std::uint32_t{layout.entry_size}, "the list table of " + user);
    bool own = false;
    for (std::size_t i = 0; i < r.entries; ++i)
      for (std::size_t k = 0; k < layout.field_count; ++k)
        own |= layout.fields[k].kind == Kind::Picture &&
               Le32(bytes + i * layout.entry_size + layout.fields[k].offset) == r.address;
    if (!own) bad("the list table of " + user + " lies at " + Hex32(r.address) + ", where a picture lies");
  }
  if (r.address < kProjekt) bad(user + " points at " + Hex32(r.address) + ", inside the parameter sector");
  img.at(r.address, r.entries * std::uint32_t{layout.entry_size}, "the list table of " + user);
  std::string name = "<list table at ";
  name += Hex32(r.address);
  name += '>';
  Block& b = add(BlockKind::ListTable, name, r.address,
                 r.entries * std::uint32_t{layout.entry_size}, screen);
  b.users.push_back(user);
  lists[r.address] = d.blocks.size() - 1;
  ListTable t;
  t.address = r.address;
  t.kind = type;
  t.layout = &layout;
  t.screen = screen;
  t.counted = r.entries;
  t.width = r.width;
  t.height = r.height;
  t.users.push_back(use);
  d.lists.push_back(t);
  tables[r.address] = d.lists.size() - 1;
  list_entries(d.lists.size() - 1, r.entries, user, r.width, r.height);
}

// Decodes the entries of table number `table` up to `upto`; their pictures
// are converted to the size of the list object `user`.
void Decoder::list_entries(std::size_t table, std::size_t upto, const std::string& user, std::uint16_t width,
                           std::uint16_t height) {
  const ListLayout& layout = *d.lists[table].layout;
  const std::uint32_t address = d.lists[table].address;
  const int screen = d.lists[table].screen;
  const std::uint8_t* bytes = img.at(address, static_cast<std::uint32_t>(upto * layout.entry_size),
                                     "the list table of " + user);
  std::vector<Reference> refs;
  for (std::size_t i = d.lists[table].entries.size(); i < upto; ++i)
    d.lists[table].entries.push_back(ListEntryFields(layout, bytes + i * layout.entry_size, width, height, refs));
  for (const Reference& p : refs) reference(p, user, screen);
}

// A table may hold more entries than the header of the object that stored
// it counts: the two lists of a text list object take the smaller count of
// the two. The table then fills the room up to the next block with whole
// entries, which are decoded too.
void Decoder::whole_lists() {
  for (std::size_t ti = 0; ti < d.lists.size(); ++ti) {
    const ListTable& t = d.lists[ti];
    Block& b = d.blocks[lists[t.address]];
    // The room up to the next block. Another block at the table's own
    // address leaves it none: the table is empty and shares the address.
    std::uint32_t next = img.stored();
    for (const Block& x : d.blocks)
      if (&x != &b && x.address >= b.address && x.address < next) next = x.address;
    const std::uint32_t room = next - b.address;
    const std::uint32_t size = t.layout->entry_size;
    if (room <= b.padded) continue;
    // Whole entries whose padding fills the room, most first; an entry of
    // zeros at the end of a small entry layout may be the padding.
    std::vector<std::uint32_t> fits;
    for (std::uint32_t k = std::min<std::uint32_t>(room / size, t.layout->most); k * size > b.size; --k)
      if (Padded(k * size) == room) fits.push_back(k);
    if (fits.empty()) continue;
    std::uint32_t k = fits.front();
    if (fits.size() > 1) {
      const std::uint8_t* last = img.at(b.address + (k - 1) * size, size, "the list table " + b.name);
      if (std::all_of(last, last + size, [](std::uint8_t v) { return v == 0; })) k = fits[1];
    }
    b.size = k * size;
    b.padded = room;
    if (k > t.entries.size()) list_entries(ti, k, t.users.front().object, t.width, t.height);
  }
}

void Decoder::commands(Screen& s, const MyEkranRec& e, const MyProjektRec& p) {
  const std::string what = "the poll list of screen " + std::to_string(s.index);
  img.at(e.adres_rozkazow, e.liczba_rozkazow * sizeof(COM_Rozkaz), what);
  for (int c = 0; c < e.liczba_rozkazow; ++c) {
    const std::uint32_t at = e.adres_rozkazow + c * sizeof(COM_Rozkaz);
    const COM_Rozkaz r = img.record<COM_Rozkaz>(at, what);
    const std::string where = "poll command " + std::to_string(c) + " of screen " + std::to_string(s.index) +
                              " at " + Hex32(at);
    if (r.funkcja != READ_REGISTERS && r.funkcja != READ_FLAGS)
      bad(where + " has the function code " + std::to_string(r.funkcja) + ", not 3 or 1");
    if (r.ster >= p.sterowniki)
      bad(where + " reads controller " + std::to_string(r.ster) + ", but the project has " +
          std::to_string(p.sterowniki));
    const Controller& k = d.controllers[r.ster];
    const int first = r.funkcja == READ_REGISTERS ? k.dadr : k.fadr;
    const int size = r.funkcja == READ_REGISTERS ? k.dsize : k.fsize;
    if (r.ilosc < 1 || r.ilosc > kMaxRun || r.adr < first || r.adr + r.ilosc > first + size)
      bad(where + " reads " + std::to_string(r.ilosc) + (r.funkcja == READ_REGISTERS ? " registers" : " flags") +
          " from " + std::to_string(r.adr) + ", outside the controller's area " + std::to_string(first) + " to " +
          std::to_string(first + size - 1) + " or more than " + std::to_string(kMaxRun));
    s.commands.push_back({r.funkcja, r.ster, r.adr, r.ilosc});
  }
  add(BlockKind::PollList, s.poll_name, e.adres_rozkazow, e.liczba_rozkazow * sizeof(COM_Rozkaz), s.index);
}

// Orders the blocks by address, sizes the pictures and unknown records from
// the block after them, and checks that they tile the image: an overlap is
// corrupt, a gap holds bytes no decoded record points at.
void Decoder::layout() {
  auto& b = d.blocks;
  // A picture is stored, at the size its object shows it, by the first
  // object that names it, before that object's record. An object read
  // before it may point at it already: one whose picture line was left
  // out keeps the pointer of the previous object of its type, the first
  // of its type the pointer of the last one of the layout pass, which may
  // lie further on in the image. So the picture takes its size from the
  // first user whose record follows it.
  for (Block& x : b) {
    if (x.kind != BlockKind::Bitmap && x.kind != BlockKind::Icon) continue;
    const auto& uses = picture_uses[x.address];
    if (uses.empty()) continue;
    const PictureUse* first = &uses.front();
    for (const PictureUse& u : uses)
      if (u.record > x.address) {
        first = &u;
        break;
      }
    x.width = first->width;
    x.height = first->height;
    x.declared = first->declared;
    x.screen = first->screen;
  }
  std::stable_sort(b.begin(), b.end(), [](const Block& x, const Block& y) {
    if (x.address != y.address) return x.address < y.address;
    return (x.sized && x.padded == 0) > (y.sized && y.padded == 0);  // blocks of 0 bytes first
  });
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (b[i].sized) continue;
    std::uint32_t next = img.stored();
    for (std::size_t j = i + 1; j < b.size(); ++j)
      if (b[j].address > b[i].address) {
        next = b[j].address;
        break;
      }
    // A picture of no pixels shares its address with the block stored
    // after it.
    for (const Block& x : b)
      if (&x != &b[i] && x.address == b[i].address && x.sized && x.padded > 0 && may_follow_empty_picture(x))
        next = b[i].address;
    // A block that no decoded record points at ends it too; "adresy.h"
    // knows where.
    if (names)
      for (const NameLine& l : names->lines)
        if (l.address > b[i].address && l.address < next) next = l.address;
    const std::uint32_t room = next > b[i].address ? next - b[i].address : 0;
    if (b[i].declared) {
      b[i].padded = std::min(Padded(b[i].declared), room);
      b[i].size = std::min(b[i].declared, b[i].padded);
      if (b[i].padded < Padded(b[i].declared))
        b[i].note = "smaller than " + std::to_string(b[i].width) + " x " + std::to_string(b[i].height) +
                    ": stored from a smaller BMP file, or first at another object's size";
    } else {
      b[i].size = b[i].padded = room;
    }
    b[i].sized = true;
  }
  std::stable_sort(b.begin(), b.end(), [](const Block& x, const Block& y) {
    if (x.address != y.address) return x.address < y.address;
    return (x.padded == 0) > (y.padded == 0);  // blocks of 0 bytes first
  });
  std::vector<Block> tiled;
  std::uint32_t cursor = 0;
  for (const Block& x : b) {
    if (x.address < cursor) {
      const Block& prev = tiled.back();
      bad("the " + std::string(BlockKindName(x.kind)) + " at " + Hex32(x.address) + " overlaps the " +
          BlockKindName(prev.kind) + " at " + Hex32(prev.address) + ", which runs to " +
          Hex32(prev.address + prev.padded) + ": the image is corrupt");
    }
    if (x.address > cursor) {
      Block gap;
      gap.kind = BlockKind::Unknown;
      gap.address = cursor;
      gap.size = gap.padded = x.address - cursor;
      gap.name = "<unknown at " + Hex32(cursor) + ">";
      tiled.push_back(gap);
    }
    tiled.push_back(x);
    cursor = x.address + x.padded;
  }
  b = tiled;
  d.size = cursor;
  // Unknown blocks belong to the screen whose object table comes before them.
  for (Block& x : b)
    if (x.kind == BlockKind::Unknown)
      for (const Screen& s : d.screens)
        if (s.object_table <= x.address) x.screen = s.index;

  const Block& last = b.back();
  if (img.from == Image::From::Hex && img.stored() != d.size)
    bad(std::to_string(img.stored() - d.size) + " bytes follow the image's last block (the " +
        BlockKindName(last.kind) + " at " + Hex32(last.address) + " ending at " + Hex32(d.size) + ")");
  if (img.from == Image::From::FlashFile && img.stored() - d.size >= FLASH_PAGE)
    bad(std::to_string(img.stored() - d.size) + " bytes follow the image's last block (the " +
        BlockKindName(last.kind) + " at " + Hex32(last.address) + " ending at " + Hex32(d.size) +
        "), more than the padding of the last 256-byte page");
}

// Gives every block its name from "adresy.h", which must name exactly the
// blocks of this image.
void Decoder::name_blocks() {
  if (!names) return;
  // Bytes no decoded record points at may hold several blocks: their names
  // split them. So do pictures that a list reader stored for a list file
  // kept in the form of another list kind, whose entries are not read as
  // pictures.
  for (std::size_t i = 0; i < d.blocks.size(); ++i) {
    Block& b = d.blocks[i];
    if (b.kind != BlockKind::Unknown) continue;
    std::uint32_t cut = b.address + b.padded;
    for (const NameLine& l : names->lines)
      if (!l.repeat && l.address > b.address && l.address < cut) cut = l.address;
    if (cut == b.address + b.padded) continue;
    Block rest = b;
    rest.address = cut;
    rest.size = rest.padded = b.address + b.padded - cut;
    rest.name = "<unknown at " + Hex32(cut) + ">";
    b.size = b.padded = cut - b.address;
    d.blocks.insert(d.blocks.begin() + static_cast<std::ptrdiff_t>(i) + 1, rest);
  }
  std::map<const NameLine*, bool> used;
  std::vector<std::string> unmatched;  // blocks the names do not fit
  auto matches = [](const Block& b, const std::string& n) {
    auto ends = [&](const char* s) { return n.size() > std::strlen(s) && n.compare(n.size() - std::strlen(s), std::string::npos, s) == 0; };
    switch (b.kind) {
      case BlockKind::Record: {
        const std::string prefix = "E" + std::to_string(b.screen) + "L";
        const std::size_t arrow = n.find("->");
        return n.rfind(prefix, 0) == 0 && arrow != std::string::npos && arrow > prefix.size() &&
               n.find_first_not_of("0123456789", prefix.size()) == arrow;
      }
      case BlockKind::Bitmap: return ends(".bmp");
      case BlockKind::Icon: return ends(".ico");
      case BlockKind::ListTable: return ends(".txt");
      case BlockKind::Unknown: return true;
      default: return n == b.name;
    }
  };
  for (Block& b : d.blocks) {
    const NameLine* found = nullptr;
    for (const NameLine* l : names->at(b.address))
      if (!used[l] && matches(b, l->name)) {
        found = l;
        break;
      }
    if (!found) {
      if (b.kind == BlockKind::Unknown) continue;
      unmatched.push_back(std::string("no ") + BlockKindName(b.kind) + " at " + Hex32(b.address) +
                          (b.kind == BlockKind::Record ? "" : " (" + b.name + ")"));
      continue;
    }
    used[found] = true;
    if (b.kind == BlockKind::Unknown && (found->name.ends_with(".bmp") || found->name.ends_with(".ico")))
      b.note = "a picture of a list file that is stored in the form of another list kind";
    if (b.kind == BlockKind::Record)
      for (Screen& s : d.screens)
        for (Object& o : s.objects)
          if (o.address == b.address && o.name == b.users.front()) o.name = found->name;
    if (b.kind == BlockKind::Record) b.users.front() = found->name;
    b.name = found->name;
    b.named = true;
  }
  // Every other name must be a block of 0 bytes at a block boundary.
  std::vector<Block> extra;
  for (const NameLine& l : names->lines) {
    if (l.repeat || used[&l]) continue;
    const bool boundary = l.address == d.size || std::any_of(d.blocks.begin(), d.blocks.end(),
                                                            [&](const Block& b) { return b.address == l.address; });
    if (!boundary) {
      unmatched.push_back("line " + std::to_string(l.line) + " names " + l.name + " at " + Hex32(l.address) +
                          ", where no block of the image starts");
      continue;
    }
    Block b;
    b.kind = BlockKind::Unknown;
    b.name = l.name;
    b.named = true;
    b.address = l.address;
    extra.push_back(b);
  }
  if (!unmatched.empty()) {
    std::string what = unmatched.front();
    for (std::size_t i = 1; i < unmatched.size() && i < 3; ++i) what += "; " + unmatched[i];
    if (unmatched.size() > 3) what += "; and " + std::to_string(unmatched.size() - 3) + " more";
    throw NamesOfAnotherImage(names->file + " does not belong to this image: it names " + what);
  }
  for (const Block& b : extra) {
    auto at = std::find_if(d.blocks.begin(), d.blocks.end(), [&](const Block& x) { return x.address >= b.address; });
    d.blocks.insert(at, b);
  }
}

// Users of pictures and lists by their final names; picture and list fields
// by their blocks' names.
void Decoder::finish_fields() {
  std::map<std::string, std::string> renamed;
  for (const Screen& s : d.screens)
    for (const Object& o : s.objects) renamed["<screen " + std::to_string(s.index) + " object " + std::to_string(o.index) + ">"] = o.name;
  for (Block& b : d.blocks)
    for (std::string& u : b.users)
      if (renamed.count(u)) u = renamed[u];
  auto name_field = [&](Field& f) {
    if ((f.kind != Kind::Picture && f.kind != Kind::List) || !f.ref) return;
    const BlockKind want = f.kind == Kind::List ? BlockKind::ListTable
                           : f.value.value("kind", "") == BlockKindId(BlockKind::Icon) ? BlockKind::Icon
                                                                                         : BlockKind::Bitmap;
    const Block* b = d.block_at(f.ref, want);
    if (!b) return;
    f.value["block"] = b->named ? Json(b->name) : Json();
    if (f.kind == Kind::Picture) f.text = Hex32(f.ref) + " " + b->name;
    else f.text += " " + b->name;
  };
  for (Screen& s : d.screens)
    for (Object& o : s.objects) {
      for (Field& f : o.fields) {
        name_field(f);
        // An object's own pictures come before its record: one after it is
        // a pointer its line left to the previous object of the type.
        if (f.kind == Kind::Picture && f.ref > o.address) f.text += "  (kept from an earlier object)";
      }
      if (!o.decoded) {
        const Block* b = d.block_at(o.address, BlockKind::Record);
        if (b && b->size) {
          o.size = b->size;
          o.fields.push_back(RawField("bytes", img.at(o.address, b->size, "a record"), 0, b->size));
        }
      }
    }
  for (ListTable& t : d.lists) {
    const Block* b = d.block_at(t.address, BlockKind::ListTable);
    if (b) t.name = b->name;
    for (ListUse& u : t.users)
      if (renamed.count(u.object)) u.object = renamed[u.object];
    for (auto& entry : t.entries)
      for (Field& f : entry) name_field(f);
  }
}

}  // namespace

const Block* Dump::block_at(std::uint32_t address, BlockKind kind) const {
  for (const Block& b : blocks)
    if (b.address == address && b.kind == kind) return &b;
  return nullptr;
}

std::size_t ListTable::objects() const {
  std::size_t n = 0;
  for (std::size_t i = 0; i < users.size(); ++i)
    if (std::none_of(users.begin(), users.begin() + static_cast<std::ptrdiff_t>(i),
                     [&](const ListUse& u) { return u.object == users[i].object; }))
      ++n;
  return n;
}

namespace {

Dump decode(const Image& img, const Names* names) {
  Decoder dec{img, names, {}, {}, {}, {}, {}, {}, {}};
  dec.d.image_file = img.file;
  dec.d.from = img.from;
  dec.d.names_file = names ? names->file : "";
  dec.project();
  dec.whole_lists();
  dec.layout();
  dec.name_blocks();
  dec.finish_fields();
  return std::move(dec.d);
}

}  // namespace

Dump Decode(const Image& img, const Names* names) {
  if (names) {
    // Names of another compile (a failed one leaves its adresy.h beside the
    // kavon.bin of the last good one) are set aside: the image is decoded
    // all the same, without them.
    try {
      return decode(img, names);
    } catch (const NamesOfAnotherImage& e) {
      Dump d = decode(img, nullptr);
      d.names_set_aside = e.what();
      return d;
    }
  }
  return decode(img, nullptr);
}

}  // namespace dump
