#include "image/registry.h"

#include <cstring>

#include "image/hexwriter.h"

OPT_Wpis OPT_TablicaAdresowObiektow[OPT_MAX_OBIEKTOW];
std::int16_t OPT_LicznikObitow;
std::uint32_t OPT_ObiektAdres;

namespace {

// Every block is looked up before it is emitted and most are addressed
// once more, so a scan of the table would cost (names)^2 string compares
// per pass. The index is a hash table of entry numbers beside the table:
// open addressing, linear probing, twice as many slots as entries. It only
// caches what the table holds; the table stays the one record of names.
constexpr int kSlots = 8192;
static_assert(kSlots >= 2 * OPT_MAX_OBIEKTOW && (kSlots & (kSlots - 1)) == 0);

// A slot holds an entry number plus 1; 0 is an empty slot.
std::uint16_t slots[kSlots];
int indexed = 0;  // entries 0 .. indexed-1 of the table are in the index
std::uint32_t pokolenie = 1;  // never 0, the value of knowledge of no generation

void nowe_pokolenie() {
  if (++pokolenie == 0) pokolenie = 1;
}

// A name compares like the field it is stored in: by its first 32
// characters, so only these are hashed.
std::uint32_t hash(const char* name) {
  std::uint32_t h = 2166136261u;  // FNV-1a
  for (int i = 0; i < OPT_NAME_FIELD && name[i]; ++i) h = (h ^ static_cast<unsigned char>(name[i])) * 16777619u;
  return h;
}

bool same(const OPT_Wpis& e, const char* name) { return std::strncmp(e.nazwa, name, OPT_NAME_FIELD) == 0; }

// The slot that holds the name's entry, or the empty slot where it belongs.
int slot_of(const char* name) {
  std::uint32_t i = hash(name) & (kSlots - 1);
  while (slots[i] && !same(OPT_TablicaAdresowObiektow[slots[i] - 1], name)) i = (i + 1) & (kSlots - 1);
  return static_cast<int>(i);
}

// Brings the index in step with the table, should entries have been added
// or the count been cut without this module. The first entry of a name is
// the one a scan of the table would find, so a later equal one is skipped.
void sync() {
  if (OPT_LicznikObitow == indexed) return;
  if (OPT_LicznikObitow < indexed) {
    std::memset(slots, 0, sizeof slots);
    indexed = 0;
    nowe_pokolenie();
  }
  for (; indexed < OPT_LicznikObitow; ++indexed) {
    const int s = slot_of(OPT_TablicaAdresowObiektow[indexed].nazwa);
    if (!slots[s]) slots[s] = static_cast<std::uint16_t>(indexed + 1);
  }
}

}  // namespace

int OPT_FindObiekt(const char* name) {
  sync();
  const int e = slots[slot_of(name)];
  OPT_ObiektAdres = e ? OPT_TablicaAdresowObiektow[e - 1].adres : 0;
  return e != 0;
}

int OPT_AddObiekt(const char* name) {
  sync();
  const int s = slot_of(name);
  if (slots[s]) {
    OPT_ObiektAdres = OPT_TablicaAdresowObiektow[slots[s] - 1].adres;
    return 0;
  }
  OPT_ObiektAdres = 0;  // as after a lookup that found nothing
  if (OPT_LicznikObitow >= OPT_MAX_OBIEKTOW) return 0;
  OPT_Wpis& e = OPT_TablicaAdresowObiektow[OPT_LicznikObitow];
  std::memset(e.nazwa, 0, sizeof e.nazwa);
  std::strncpy(e.nazwa, name, sizeof e.nazwa);
  e.adres = PREKOMPIL_GlobalLicz;
  indexed = ++OPT_LicznikObitow;
  slots[s] = static_cast<std::uint16_t>(indexed);
  return 1;
}

int OPT_Numer(const char* name) {
  sync();
  return slots[slot_of(name)] - 1;
}

std::uint32_t OPT_Pokolenie() {
  sync();
  return pokolenie;
}

void OPT_Reset() {
  nowe_pokolenie();
  OPT_LicznikObitow = 0;
  OPT_ObiektAdres = 0;
  std::memset(slots, 0, sizeof slots);
  indexed = 0;
}
