/*
 * Turns the raw bytes of an object record or a list entry into Fields, each with its key, place,
 * kind, JSON value and printable text. ObjectFields walks the compiler's parameter rows of a type
 * and picks a reader per row: a hook, a list kind, the row's handler rule, or at last the plain
 * size. ListEntryFields does the same for one table entry through a ListLayout. Both append a
 * Reference for each picture address that is not 0, and ObjectFields also for list tables, so that
 * the caller can follow them. Both mark the bytes they explain, and what is left over and not 0
 * comes out as raw fields. The readers get a bare pointer, so the caller must pass a buffer that
 * holds the whole record or entry.
 */
#include "dump/fields.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "binding/enable.h"
#include "lists/listy.h"
#include "objects/akcja.h"
#include "objects/listy_obj.h"
#include "objects/obrazy.h"
#include "objects/onoff.h"
#include "objects/paski.h"
#include "objects/ramka.h"
#include "objects/var16.h"
#include "source/options.h"

namespace dump {

namespace {

// Parameter keys carry the "=" of the source line: "W=" gives "W", a key without it stays as it
// is, and null gives "?".
std::string key_of(const char* key) {
  std::string k = key ? key : "?";
  if (!k.empty() && k.back() == '=') k.pop_back();
  return k;
}

// Fills only what all kinds share; the caller sets value, text and, for pictures and lists, ref.
// Offset and size are narrowed to 16 bits, so they must lie within a record below 64 KiB.
Field base(const std::string& key, std::size_t offset, std::size_t size, Kind kind) {
  Field f;
  f.key = key;
  f.offset = static_cast<std::uint16_t>(offset);
  f.size = static_cast<std::uint16_t>(size);
  f.kind = kind;
  return f;
}

const char* comparison(std::uint8_t code) {
  // The signs of ENABLE_ZNAKI as texts, each at its code.
  static constexpr char kTeksty[][2] = {
      {ENABLE_ZNAKI[0], 0}, {ENABLE_ZNAKI[1], 0}, {ENABLE_ZNAKI[2], 0}, {ENABLE_ZNAKI[3], 0}};
  // The -1 takes off the literal's closing zero. A sign added to ENABLE_ZNAKI without a row above
  // then fails to compile instead of being shown as unknown.
  static_assert(std::size(kTeksty) == sizeof ENABLE_ZNAKI - 1);
  // A code past the table gives null, not an error; the condition readers then print "?" and the
  // number, so code 9 shows as "?9".
  return code < std::size(kTeksty) ? kTeksty[code] : nullptr;
}

// Address 0 means no picture: the value is a JSON null, the text "none", and ref stays 0, which
// the callers test before they add a Reference.
Field picture_field(const std::string& key, const std::uint8_t* rec, std::size_t offset, BlockKind kind) {
  Field f = base(key, offset, 4, Kind::Picture);
  f.ref = Le32(rec + offset);
  // The block's name is filled in once the layout is known.
  f.value = f.ref ? Json{{"address", f.ref}, {"kind", BlockKindId(kind)}, {"block", nullptr}} : Json();
  f.text = f.ref ? Hex32(f.ref) : "none";
  return f;
}

// ---- Hooks: fields whose parameter row alone does not say how to show them.

// The display format of a numeric field, by its word.
Field format_var16(const std::string& key, const std::uint8_t* rec, const Param& p) {
  // The code is one byte, looked up in the compiler's own format table. A code that is not there
  // leaves word null, and WordField then shows the number.
  const std::uint8_t code = rec[p.offset];
  const char* word = nullptr;
  for (const FormatVar16& f : FORMAT_VAR16_TAB)
    if (f.code == code) word = f.word;
  return WordField(key, rec, p.offset, p.size, word);
}

// The action of a numeric field or a list object, by its word.
Field akcja_word(const std::string& key, const std::uint8_t* rec, const Param& p) {
  return WordField(key, rec, p.offset, p.size, OPT_Slowo(Slownik::Akcja, rec[p.offset]));
}

// A title bar icon: the presence byte and the screen it jumps to; -1 as in
// the file when there is no icon.
Field icon_jump(const std::string& key, const std::uint8_t* rec, const Param& p) {
  // The bytes 01 05 give screen 5, while 00 05 give -1: without the presence byte the screen byte
  // is not looked at.
  Field f = base(key, p.offset, p.size, Kind::Jump);
  const int screen = rec[p.offset] ? rec[p.offset + 1] : -1;
  f.value = screen;
  f.text = std::to_string(screen);
  return f;
}

// The second address of the on/off icon: 0xFFFF is written as -1.
Field second_address(const std::string& key, const std::uint8_t* rec, const Param& p) {
  Field f = RegisterField(key, rec, p.offset, p.size);
  // Tests the stored 16 bits, as RegisterField reads them unsigned and would show 65535. The
  // address keeps its Register kind, only its value and text change.
  if (Le16(rec + p.offset) == BRAK_WARUNKU) {
    f.value = -1;
    f.text = "-1";
  }
  return f;
}

// A row matches by the identity of its type definition and by the full key with its "=", while
// show gets the key already stripped. ObjectFields tries hooks before every other rule, so an
// entry here overrides what the handler or the size of the row would choose.
struct Hook {
  const ObiektDef* def;
  const char* key;
  Field (*show)(const std::string& key, const std::uint8_t* rec, const Param& p);
};
const Hook kHooks[] = {
    {&VAR16_DEF, "FORMAT=", format_var16},
    {&VAR16_DEF, "AKCJA=", akcja_word},
    {&LISTBMP_DEF, "AKCJA=", akcja_word},
    {&LISTICON_DEF, "AKCJA=", akcja_word},
    {&LISTTXT_DEF, "AKCJA=", akcja_word},
    {&TITLEBAR_DEF, "L_ICON=", icon_jump},
    {&TITLEBAR_DEF, "P_ICON=", icon_jump},
    {&ONOFF_DEF, "IF_ADR=", second_address},
};

// Bytes that a handler sets beside its own field.
struct Extra {
  const ObiektDef* def;
  const char* name;
  std::uint16_t offset;
  std::uint16_t size;
};
// ObjectFields appends these after the parameter rows, as unsigned numbers. Without a row here
// such a byte, when not 0, would show up as a raw "+offset" field.
const Extra kExtras[] = {
    {&FRAME_DEF, "jest_nazwa", static_cast<std::uint16_t>(offsetof(MyFrameRec, jest_nazwa)), 1},
};

// ---- List kinds: the entry layouts of the list module's five readers and
// one row per list line of the list object types.

template <class Entry, class Field>
constexpr std::uint16_t entry_size(Field Entry::*) {
  // Field is the template parameter here, the member's type deduced from the pointer to member,
  // and hides dump::Field inside this function.
  return sizeof(Field);
}
// Expands to two initialisers, offset and size, so the rows below follow the list module's structs
// when a member moves or changes width.
#define ENTRY(Entry, member) static_cast<std::uint16_t>(offsetof(Entry, member)), entry_size(&Entry::member)

// The columns are name, offset, size, kind, the block kind a picture address leads to, and whether
// a number is signed. BlockKind::Unknown stands in rows that are not pictures.
const ListEntryField kBmpEntry[] = {
    {"wartosc", ENTRY(WpisListyBMP, wartosc), Kind::Number, BlockKind::Unknown, true},
    {"adres", ENTRY(WpisListyBMP, adres), Kind::Picture, BlockKind::Bitmap, false},
};
const ListEntryField kTxtEntry[] = {
    {"wartosc", ENTRY(WpisListyTXT, wartosc), Kind::Number, BlockKind::Unknown, true},
    {"txt", ENTRY(WpisListyTXT, txt), Kind::Text, BlockKind::Unknown, false},
};
const ListEntryField kIconEntry[] = {
    {"wartosc", ENTRY(WpisListyICON, wartosc), Kind::Number, BlockKind::Unknown, true},
    {"kolor", ENTRY(WpisListyICON, kolor), Kind::Colour, BlockKind::Unknown, false},
    {"adres", ENTRY(WpisListyICON, adres), Kind::Picture, BlockKind::Icon, false},
};
// The condition spans the entry's controller, address and value (and
// comparison); its pieces are given by the layout's EntryCondition.
const ListEntryField kAlertEntry[] = {
    {"warunek", 0, static_cast<std::uint16_t>(offsetof(WpisListyALERT, txt)), Kind::Condition, BlockKind::Unknown,
     false},
    {"txt", ENTRY(WpisListyALERT, txt), Kind::Text, BlockKind::Unknown, false},
};
// The condition runs from byte 0 up to blink, so it takes in the comparison code as well; blink
// and adres must stay behind it in the struct for this size to hold.
const ListEntryField kDynEntry[] = {
    {"warunek", 0, static_cast<std::uint16_t>(offsetof(WpisDynListyBMP, blink)), Kind::Condition,
     BlockKind::Unknown, false},
    {"blink", ENTRY(WpisDynListyBMP, blink), Kind::Number, BlockKind::Unknown, false},
    {"adres", ENTRY(WpisDynListyBMP, adres), Kind::Picture, BlockKind::Bitmap, false},
};
#undef ENTRY

// The offsets are those of controller, address, value and comparison code. The -1 says that an
// alert entry stores no comparison, and EntryConditionField then takes ENABLE_ROWNE.
const EntryCondition kAlertTest = {offsetof(WpisListyALERT, ster), offsetof(WpisListyALERT, adr),
                                   offsetof(WpisListyALERT, wartosc), -1};
const EntryCondition kDynTest = {offsetof(WpisDynListyBMP, ster), offsetof(WpisDynListyBMP, adr),
                                 offsetof(WpisDynListyBMP, wartosc), offsetof(WpisDynListyBMP, warunek)};

// The most entries of each reader: the text and alert lists are read with
// the largest maximum their callers pass.
const ListLayout kBmpList = {"bitmap list", "bitmap", sizeof(WpisListyBMP), LISTA_OBRAZY_MAX,
                             kBmpEntry, std::size(kBmpEntry), nullptr};
const ListLayout kTxtList = {"text list", "text", sizeof(WpisListyTXT), LISTA_MAX - 1,
                             kTxtEntry, std::size(kTxtEntry), nullptr};
const ListLayout kIconList = {"icon list", "icon", sizeof(WpisListyICON), LISTA_OBRAZY_MAX,
                              kIconEntry, std::size(kIconEntry), nullptr};
const ListLayout kAlertList = {"alert list", "alert", sizeof(WpisListyALERT), LISTA_MAX - 1,
                               kAlertEntry, std::size(kAlertEntry), &kAlertTest};
const ListLayout kDynList = {"dynamic bitmap list", "dynamic", sizeof(WpisDynListyBMP), LISTA_DYN_MAX - 1,
                             kDynEntry, std::size(kDynEntry), &kDynTest};

// A record whose list fields are laid out as the list header.
constexpr ListKind header_kind(const char* type, const ListLayout& layout, std::uint16_t at) {
  // The field covers the whole header, and the three places inside it are shifted by `at` to count
  // from the start of the record. The place of the longest text is a plain int because -1 is kept
  // for lists that have none.
  return {type, "LISTA=", at, sizeof(LCDKIT_INFO_LIST),
          static_cast<std::uint16_t>(at + offsetof(LCDKIT_INFO_LIST, liczba)),
          static_cast<int>(at + offsetof(LCDKIT_INFO_LIST, max_dlugosc)),
          static_cast<std::uint16_t>(at + offsetof(LCDKIT_INFO_LIST, adres)), &layout};
}
constexpr std::size_t kAdres = sizeof(std::uint32_t);
// A record with the count and the address of its list and no longest text;
// the line's field runs from `at` to the end of the address.
constexpr ListKind count_kind(const char* type, const char* key, const ListLayout& layout, std::size_t count_at,
                              std::size_t address_at, std::size_t at) {
  // With the count at 8 and the address at 12, and `at` 8, the field is 12 + 4 - 8 = 8 bytes long.
  // `at` must not lie behind the address, or the size wraps around in 16 bits.
  return {type, key, static_cast<std::uint16_t>(at), static_cast<std::uint16_t>(address_at + kAdres - at),
          static_cast<std::uint16_t>(count_at), -1, static_cast<std::uint16_t>(address_at), &layout};
}

// Looked up by type name and full key, so the pair must be unique: the first match wins. For
// LISTA_EDIT the field starts at its own address and is 4 bytes long, while its count is read from
// the place that LISTA also uses.
const ListKind kListKinds[] = {
    count_kind("LISTA_BMP", "LISTA=", kBmpList, offsetof(MyListBMPRec, liczba), offsetof(MyListBMPRec, adres),
               offsetof(MyListBMPRec, liczba)),
    count_kind("LISTA_IKON", "LISTA=", kIconList, offsetof(MyListICONRec, liczba), offsetof(MyListICONRec, adres),
               offsetof(MyListICONRec, liczba)),
    // Both text lists are shown side by side and share the one count.
    count_kind("LISTA_TXT", "LISTA=", kTxtList, offsetof(MyListTXTRec, liczba), offsetof(MyListTXTRec, adres),
               offsetof(MyListTXTRec, liczba)),
    count_kind("LISTA_TXT", "LISTA_EDIT=", kTxtList, offsetof(MyListTXTRec, liczba),
               offsetof(MyListTXTRec, adres_edit), offsetof(MyListTXTRec, adres_edit)),
    count_kind("DYNLISTA_BMP", "LISTA=", kDynList, offsetof(MyDynListBMPRec, liczba),
               offsetof(MyDynListBMPRec, adres), offsetof(MyDynListBMPRec, liczba)),
    header_kind("LISTA_ALERT", kAlertList, offsetof(MyListALERTRec, lista)),
    header_kind("BOX_ALERT", kAlertList, offsetof(MyBoxALERTRec, lista)),
};

// The key of a parameter row: the row's own, or for the value line of the
// action and key families the key of the object's mode.
std::string row_key(const Param& p, std::uint8_t code) {
  // A row with a key of its own never looks at the mode. For the others `code` is the type code of
  // the object, and a code without a mode ends as "?".
  if (p.key) return key_of(p.key);
  const AkcjaTryb* mode = AKCJA_Tryb(code);
  return key_of(mode ? mode->klucz : nullptr);
}

// The value of a 2-byte number row named `key` ("W=", "H="), 0 without one.
std::uint16_t row_value(const ObiektDef& def, const std::uint8_t* rec, const char* key) {
  for (int i = 0; i < def.liczba; ++i) {
    const Param& p = def.params[i];
    // The 2-byte test keeps a row of the same key but another width from being misread as a size.
    if (p.key && std::strcmp(p.key, key) == 0 && p.size == 2) return Le16(rec + p.offset);
  }
  return 0;
}

// The runs of bytes of `rec` that are not `covered` and not all 0, as raw
// fields named "+offset".
void raw_runs(const std::vector<bool>& covered, const std::uint8_t* rec, std::vector<Field>& fields) {
  // Works on whole gaps: if bytes 2 to 4 are uncovered and hold 00 05 00, the result is one field
  // "+2" with the text "00 05 00". Zeros beside a byte that is not 0 are kept, so the offset in
  // the key is that of the gap, not of the first such byte.
  for (std::size_t i = 0; i < covered.size();) {
    if (covered[i]) {
      ++i;
      continue;
    }
    std::size_t end = i;
    bool zero = true;
    for (; end < covered.size() && !covered[end]; ++end)
      if (rec[end] != 0) zero = false;
    if (!zero) {
      char key[24];
      std::snprintf(key, sizeof key, "+%zu", i);
      fields.push_back(RawField(key, rec, i, end - i));
    }
    // The byte at i was uncovered, so end is at least i + 1 and the loop always moves on.
    i = end;
  }
}

// Finds "ADR" anywhere in the key, so a 2-byte row named that way is shown as an unsigned register
// address and not as a signed number, even when its handler has no address rule.
bool names_address(const std::string& key) { return key.find("ADR") != std::string::npos; }

}  // namespace

// Puts the value together byte by byte, so neither the byte order of the host nor the alignment of
// p matters: 34 12 reads as 0x1234.
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t Le32(const std::uint8_t* p) {
  // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more shifted by
  // 24 would run into the sign bit.
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Number: return "number";
    case Kind::Text: return "text";
    case Kind::Colour: return "colour";
    case Kind::Condition: return "condition";
    case Kind::Word: return "word";
    case Kind::Picture: return "picture";
    case Kind::Address: return "address";
    case Kind::Register: return "register";
    case Kind::Jump: return "jump";
    case Kind::Ip: return "ip";
    case Kind::List: return "list";
    case Kind::Raw: return "raw";
  }
  // Reached only by a value outside the enumeration. With no default case above, a compiler can
  // warn when a new Kind is left without a name.
  return "?";
}

// These are the words for people; BlockKindId gives the underscored form that goes into the JSON
// values, and a new kind needs a row in both.
const char* BlockKindName(BlockKind kind) {
  switch (kind) {
    case BlockKind::ParameterSector: return "parameter sector";
    case BlockKind::Project: return "project record";
    case BlockKind::ControllerTable: return "controller table";
    case BlockKind::ScreenTable: return "screen table";
    case BlockKind::ObjectTable: return "object table";
    case BlockKind::Record: return "object record";
    case BlockKind::Bitmap: return "bitmap";
    case BlockKind::Icon: return "icon";
    case BlockKind::ListTable: return "list table";
    case BlockKind::PollList: return "poll list";
    case BlockKind::Unknown: return "unknown";
  }
  return "?";
}

const char* BlockKindId(BlockKind kind) {
  switch (kind) {
    case BlockKind::ParameterSector: return "parameter_sector";
    case BlockKind::Project: return "project";
    case BlockKind::ControllerTable: return "controller_table";
    case BlockKind::ScreenTable: return "screen_table";
    case BlockKind::ObjectTable: return "object_table";
    case BlockKind::Record: return "record";
    case BlockKind::Bitmap: return "bitmap";
    case BlockKind::Icon: return "icon";
    case BlockKind::ListTable: return "list_table";
    case BlockKind::PollList: return "poll_list";
    case BlockKind::Unknown: return "unknown";
  }
  return "?";
}

std::string Quote(const std::string& text) {
  std::string out = "\"";
  // The loop variable is unsigned so that bytes from 0x80 up are not negative and taken for
  // control characters; they pass through unchanged. A tab becomes \x09, a quote or backslash gets
  // a backslash before it.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\x%02X", c);
      out += esc;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Reads 1, 2 or 4 bytes; with another size the value stays 0. The bytes FE FF give -2 when signed
// and 65534 when not.
Field NumberField(const std::string& key, const std::uint8_t* rec, std::size_t offset, std::size_t size,
                  bool is_signed) {
  Field f = base(key, offset, size, Kind::Number);
  long v = 0;
  if (size == 1) v = is_signed ? static_cast<std::int8_t>(rec[offset]) : rec[offset];
  else if (size == 2) v = is_signed ? static_cast<std::int16_t>(Le16(rec + offset)) : Le16(rec + offset);
  else if (size == 4) v = is_signed ? static_cast<std::int32_t>(Le32(rec + offset)) : static_cast<long>(Le32(rec + offset));
  f.value = v;
  f.text = std::to_string(v);
  return f;
}

Field TextField(const std::string& key, const std::uint8_t* rec, std::size_t offset, std::size_t size) {
  Field f = base(key, offset, size, Kind::Text);
  const char* p = reinterpret_cast<const char*>(rec + offset);
  // strnlen stops at the end of the field, because a text that fills it has no zero byte and a
  // plain string read would run on into the next member.
  const std::string text(p, strnlen(p, size));
  f.value = text;
  f.text = Quote(text);
  // Only the printable text gets this remark; the JSON value stays the bare text.
  if (text.size() == size) f.text += " (no terminating zero)";
  return f;
}

Field ColourField(const std::string& key, const std::uint8_t* rec, std::size_t offset) {
  Field f = base(key, offset, sizeof(_tColor), Kind::Colour);
  _tColor c;
  // Copied rather than cast, as the record is plain bytes at an offset that need not suit the
  // struct's alignment. The members are then used by name, whatever their order in _tColor.
  std::memcpy(&c, rec + offset, sizeof c);
  f.value = {{"r", c.r}, {"g", c.g}, {"b", c.b}};
  f.text = std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
  return f;
}

Field ConditionField(const std::string& key, const std::uint8_t* rec, std::size_t offset) {
  Field f = base(key, offset, sizeof(Warunek), Kind::Condition);
  Warunek w;
  std::memcpy(&w, rec + offset, sizeof w);
  // The address alone decides: with BRAK_WARUNKU there, the controller, sign and value are not
  // shown, even if they are not 0.
  if (w.enable_adr == BRAK_WARUNKU) {
    f.value = nullptr;
    f.text = "none";
    return f;
  }
  const char* op = comparison(w.enable_warunek);
  const std::string op_text = op ? op : "?" + std::to_string(w.enable_warunek);
  f.value = {{"ster", w.enable_ster}, {"adr", w.enable_adr}, {"op", op_text}, {"value", w.enable_wartosc}};
  // Controller 1, address 40 and value 7 come out as "1,40", then the sign, then "7".
  f.text = std::to_string(w.enable_ster) + "," + std::to_string(w.enable_adr) + op_text + std::to_string(w.enable_wartosc);
  return f;
}

Field WordField(const std::string& key, const std::uint8_t* rec, std::size_t offset, std::size_t size,
                const char* word) {
  Field f = base(key, offset, size, Kind::Word);
  // Any size other than 2 reads a single byte. The value keeps the code beside the word, so an
  // unknown code is not lost: 9 without a word gives the text "code 9?" and a null word.
  const unsigned code = size == 2 ? Le16(rec + offset) : rec[offset];
  f.value = {{"code", code}, {"word", word ? Json(word) : Json()}};
  f.text = word ? word : "code " + std::to_string(code) + "?";
  return f;
}

// Shows a 4-byte address without setting ref or adding a Reference, unlike a picture or list
// field, so nothing is followed from it.
Field AddressField(const std::string& key, const std::uint8_t* rec, std::size_t offset) {
  Field f = base(key, offset, 4, Kind::Address);
  const std::uint32_t a = Le32(rec + offset);
  f.value = a;
  f.text = Hex32(a);
  return f;
}

// Unsigned in both widths: the bytes 40 9C show as 40000, where a signed NumberField would give
// -25536.
Field RegisterField(const std::string& key, const std::uint8_t* rec, std::size_t offset, std::size_t size) {
  Field f = base(key, offset, size, Kind::Register);
  const unsigned a = size == 1 ? rec[offset] : Le16(rec + offset);
  f.value = a;
  f.text = std::to_string(a);
  return f;
}

Field RawField(const std::string& key, const std::uint8_t* rec, std::size_t offset, std::size_t size) {
  Field f = base(key, offset, size, Kind::Raw);
  std::string hex;
  for (std::size_t i = 0; i < size; ++i) {
    // Room for the space, two hex digits and the closing zero; the first byte goes without the
    // space.
    char b[4];
    std::snprintf(b, sizeof b, "%s%02X", i ? " " : "", rec[offset + i]);
    hex += b;
  }
  f.value = hex;
  f.text = hex;
  return f;
}

// The key is compared with its "=", so pass the row's own key and not the stripped one. The result
// points into the static table, which lets a Reference keep it; null means that the row is no
// list.
const ListKind* FindListKind(const char* type, const char* key) {
  for (const ListKind& k : kListKinds)
    if (std::strcmp(k.type, type) == 0 && std::strcmp(k.key, key) == 0) return &k;
  return nullptr;
}

// Fields come in the order of the parameter rows, then the extra bytes, then the raw gaps.
// References are appended to refs, and what the caller already holds there stays.
std::vector<Field> ObjectFields(const TypObiektu& type, const std::uint8_t* rec, std::vector<Reference>& refs) {
  const ObiektDef& def = *type.def;
  std::vector<bool> covered(def.rozmiar, false);
  auto cover = [&](std::size_t offset, std::size_t size) {
    // Stops at the end of the record, so a place that reaches past it cannot write outside the
    // map.
    for (std::size_t i = offset; i < offset + size && i < covered.size(); ++i) covered[i] = true;
  };
  cover(0, 4);  // type code, zero byte, reserved word: checked by the decoder
  // Read before the loop, because a picture or list row may stand ahead of the W= and H= rows and
  // its Reference needs both. A type without such a row passes 0.
  const std::uint16_t w = row_value(def, rec, "W=");
  const std::uint16_t h = row_value(def, rec, "H=");

  std::vector<Field> fields;
  for (int i = 0; i < def.liczba; ++i) {
    const Param& p = def.params[i];
    if (p.offset + p.size > def.rozmiar) continue;  // the type table test keeps rows inside their records
    const std::string key = row_key(p, type.kod);
    cover(p.offset, p.size);
    const Hook* hook = nullptr;
    for (const Hook& k : kHooks)
      if (k.def == &def && p.key && std::strcmp(k.key, p.key) == 0) hook = &k;
    const ListKind* list = p.key ? FindListKind(type.nazwa, p.key) : nullptr;
    if (hook) {
      fields.push_back(hook->show(key, rec, p));
    } else if (list) {
      // The count, longest text and address are marked one by one, since they need not lie inside
      // the row: the count of LISTA_EDIT stands apart from its address.
      cover(list->count_at, sizeof(std::uint16_t));
      if (list->longest_at >= 0) cover(static_cast<std::size_t>(list->longest_at), sizeof(std::int16_t));
      cover(list->address_at, kAdres);
      fields.push_back(ListField(key, *list, rec, w, h, refs));
    } else if (def.warunek >= 0 && p.offset == static_cast<std::uint16_t>(def.warunek) &&
               p.size == sizeof(Warunek)) {
      // A negative def.warunek means that the type has no condition. The size is tested too, as a
      // row at the same place but of another width is not a whole Warunek.
      fields.push_back(ConditionField(key, rec, p.offset));
    } else if (p.obsluga->tekst) {
      // Text has to be tested before the colour rule, which also goes by size alone: a text as
      // long as _tColor would otherwise be shown as a colour.
      fields.push_back(TextField(key, rec, p.offset, p.size));
    } else if (p.obsluga->regula == Regula::Kolor || p.size == sizeof(_tColor)) {
      fields.push_back(ColourField(key, rec, p.offset));
    } else if (p.obsluga->regula == Regula::ObrazBMP || p.obsluga->regula == Regula::ObrazICON) {
      const BlockKind kind = p.obsluga->regula == Regula::ObrazBMP ? BlockKind::Bitmap : BlockKind::Icon;
      Field f = picture_field(key, rec, p.offset, kind);
      if (f.ref) {
        // The object's own W and H travel with the address, as the picture row itself holds no
        // size.
        Reference r;
        r.address = f.ref;
        r.kind = kind;
        r.width = w;
        r.height = h;
        refs.push_back(r);
      }
      fields.push_back(f);
    } else if (p.obsluga->regula == Regula::Wyrownanie) {
      fields.push_back(WordField(key, rec, p.offset, p.size, OPT_Slowo(Slownik::Wyrownanie, rec[p.offset])));
    } else if ((p.obsluga->regula == Regula::Adres || names_address(key)) && p.size <= 2) {
      fields.push_back(RegisterField(key, rec, p.offset, p.size));
    } else if (p.size == 4) {
      // What is left with 4 bytes is taken for an address. Pictures are 4 bytes as well, so their
      // rules must stay ahead of this one, or they would lose their Reference.
      fields.push_back(AddressField(key, rec, p.offset));
    } else if (p.size == 1 || p.size == 2) {
      // One-byte fields are codes and counts; two-byte numbers are read
      // through the signed number variable of the scheme.
      fields.push_back(NumberField(key, rec, p.offset, p.size, p.size == 2));
    } else {
      fields.push_back(RawField(key, rec, p.offset, p.size));
    }
  }
  for (const Extra& e : kExtras)
    if (e.def == &def && e.offset + e.size <= def.rozmiar) {
      // Marked before raw_runs below, so that the byte is not listed a second time.
      cover(e.offset, e.size);
      fields.push_back(NumberField(e.name, rec, e.offset, e.size, false));
    }
  // Runs of bytes no row explains, where they are not 0.
  raw_runs(covered, rec, fields);
  return fields;
}

// Needs the list row of FindListKind, as the Reference keeps a pointer to it: `list` must outlive
// refs, which the static table does.
Field ListField(const std::string& key, const ListKind& list, const std::uint8_t* rec, std::uint16_t width,
                std::uint16_t height, std::vector<Reference>& refs) {
  Field f = base(key, list.at, list.size, Kind::List);
  const std::uint16_t count = Le16(rec + list.count_at);
  f.ref = Le32(rec + list.address_at);
  // Signed 16 bits, or a JSON null for the lists whose row has -1 here; the null is what leaves
  // "longest" out of the text below.
  const Json longest = list.longest_at >= 0 ? Json(static_cast<std::int16_t>(Le16(rec + list.longest_at))) : Json();
  f.value = {{"entries", count}, {"longest", longest}, {"address", f.ref}, {"block", nullptr}};
  // The table's name is added once the layout is known.
  if (!f.ref) {
    // Without an address no Reference is made, but a count that is not 0 is still told: 3 gives "3
    // entries, no table".
    f.text = count ? std::to_string(count) + " entries, no table" : "none";
    return f;
  }
  f.text = std::to_string(count);
  f.text += count == 1 ? " entry" : " entries";
  if (!longest.is_null()) {
    f.text += ", longest ";
    f.text += std::to_string(longest.get<int>());
    f.text += ',';
  }
  f.text += " at ";
  f.text += Hex32(f.ref);
  Reference r;
  r.address = f.ref;
  r.kind = BlockKind::ListTable;
  r.width = width;
  r.height = height;
  r.list = &list;
  r.entries = count;
  refs.push_back(r);
  return f;
}

// Takes one entry, so a table of n entries needs n calls with the pointer moved by
// layout.entry_size. Width and height are handed on to the pictures' References, since an entry
// has no size fields of its own.
std::vector<Field> ListEntryFields(const ListLayout& layout, const std::uint8_t* entry, std::uint16_t width,
                                   std::uint16_t height, std::vector<Reference>& refs) {
  std::vector<Field> fields;
  std::vector<bool> covered(layout.entry_size, false);
  for (std::size_t i = 0; i < layout.field_count; ++i) {
    const ListEntryField& e = layout.fields[i];
    // Skipped before its bytes are marked or read; the marking loop below has no bounds test of
    // its own and relies on this.
    if (e.offset + e.size > layout.entry_size) continue;
    for (std::size_t k = e.offset; k < std::size_t{e.offset} + e.size; ++k) covered[k] = true;
    switch (e.kind) {
      case Kind::Text: fields.push_back(TextField(e.name, entry, e.offset, e.size)); break;
      case Kind::Colour: fields.push_back(ColourField(e.name, entry, e.offset)); break;
      case Kind::Condition:
        // The layout must say where the pieces of the condition lie; without that the same bytes
        // are shown raw.
        if (layout.condition) {
          fields.push_back(EntryConditionField(e.name, *layout.condition, entry, e.offset, e.size));
          break;
        }
        fields.push_back(RawField(e.name, entry, e.offset, e.size));
        break;
      case Kind::Picture: {
        Field f = picture_field(e.name, entry, e.offset, e.picture);
        if (f.ref) {
          Reference r;
          r.address = f.ref;
          r.kind = e.picture;
          r.width = width;
          r.height = height;
          refs.push_back(r);
        }
        fields.push_back(f);
        break;
      }
      case Kind::Number: fields.push_back(NumberField(e.name, entry, e.offset, e.size, e.is_signed)); break;
      default: fields.push_back(RawField(e.name, entry, e.offset, e.size)); break;
    }
  }
  // Bytes of an entry that no field fills are 0.
  raw_runs(covered, entry, fields);
  return fields;
}

// Differs from ConditionField in that the pieces come from the offsets in `c`, not from a Warunek,
// and no address stands for "none": 0xFFFF is shown as 65535. The offset and size only place the
// field; the reads go by `c`, counted from the start of the entry.
Field EntryConditionField(const std::string& key, const EntryCondition& c, const std::uint8_t* entry,
                          std::size_t offset, std::size_t size) {
  Field f = base(key, offset, size, Kind::Condition);
  const unsigned ster = Le16(entry + c.ster_at);
  const unsigned adr = Le16(entry + c.adr_at);
  const unsigned value = Le16(entry + c.value_at);  // compared and shown as unsigned 16 bits
  // A list without a stored comparison tests for equality, so its text has the same form as one
  // that stores the code.
  const std::uint8_t code = c.op_at >= 0 ? entry[c.op_at] : ENABLE_ROWNE;
  const char* op = comparison(code);
  std::string op_text = "?";
  if (op) op_text = op;
  else op_text += std::to_string(code);
  f.value = {{"ster", ster}, {"adr", adr}, {"op", op_text}, {"value", value}};
  f.text = std::to_string(ster);
  f.text += ',';
  f.text += std::to_string(adr);
  f.text += op_text;
  f.text += std::to_string(value);
  return f;
}

}  // namespace dump
