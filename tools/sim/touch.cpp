/*
 * Works out what a touch or an entered value does and returns it as a Decision, without changing a
 * screen or writing a register itself. Both entry points first go through target(), which turns
 * down bad indexes, undecoded records and hidden objects. DecideTouch then reads the object's
 * record from the image: action and button records give a screen change or a write, title bar
 * icons a screen change, while password objects and editable fields only give a prompt. The value
 * for such a prompt comes in through DecideEnter, which checks it and builds the write. Nothing is
 * kept between the two calls.
 */
#include "sim/touch.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "image/flashimage.h"
#include "objects/akcja.h"
#include "objects/listy_obj.h"
#include "objects/paski.h"
#include "objects/typy.h"
#include "objects/var16.h"
#include "preview/render.h"
#include "sim/assumptions.h"
#include "source/options.h"
#include "source/projekt.h"
#include "source/sterownik.h"

namespace sim {

namespace {

// Leaves screen at -1 and writes empty, so a refusal carries nothing to carry out but its message.
Decision refused(std::string why) {
  Decision out;
  out.message = std::move(why);
  return out;
}

Decision done(std::string what) {
  Decision out;
  out.ok = true;
  out.message = std::move(what);
  return out;
}

// An unknown code gives an empty name, which matches none of the type names compared below, so
// such an object ends in a refusal.
std::string_view type_name(const dump::Object& o) {
  const TypObiektu* t = OBIEKT_TypKodu(o.code);
  return t ? std::string_view(t->nazwa) : std::string_view();
}

// Relies on positions 1 and 2 of SLOWA_AKCJA: reordering that table would change which objects
// accept values.
bool editable(std::uint8_t akcja) { return akcja == SLOWA_AKCJA[1].code || akcja == SLOWA_AKCJA[2].code; }

// Limits are compared with the decoded number, not the raw word: 0xFFFF is -1 in two's complement
// but -32767 in sign and magnitude.
int signed_value(const dump::Dump& d, const preview::Values& values, int controller, int address) {
  return RegisterNumber(d, controller, values.at(controller, address));
}

std::string no_bits(const std::string& name, int controller, long number) {
  return name + ": " + std::to_string(number) + " has no 16 bits on controller " + std::to_string(controller) +
         " (sign and magnitude holds -32767 to 32767)";
}

// The object `object` of screen `screen`, shown and decoded, or why it
// takes nothing.
const dump::Object* target(const dump::Dump& d, int screen, int object, const preview::Values& values,
                           std::string& why) {
  // Tested before the cast below, where a negative index would become a huge unsigned one.
  if (screen < 0 || screen >= static_cast<int>(d.screens.size())) {
    why = "no screen " + std::to_string(screen);
    return nullptr;
  }
  const dump::Screen& s = d.screens[static_cast<std::size_t>(screen)];
  if (object < 0 || object >= static_cast<int>(s.objects.size())) {
    why = "screen " + std::to_string(screen) + " has no object " + std::to_string(object);
    return nullptr;
  }
  const dump::Object& o = s.objects[static_cast<std::size_t>(object)];
  if (!o.decoded) {
    why = o.name + ": a record of an unknown type takes nothing";
    return nullptr;
  }
  // The renderer's own test of the display condition, with these values.
  for (const preview::Area& a : preview::ScreenAreas(d, screen, &values))
    if (a.object == object && a.hidden) {
      why = o.name + ": hidden by its condition";
      return nullptr;
    }
  // Points into d, so it holds only as long as d and its object list stay unchanged.
  return &o;
}

// Shared by the two record types, which both have ster, adr and wartosc. What wartosc means
// depends on the mode: a screen number, the value to set, or the limit of a step. A mode word that
// matches none of the tests counts as a step down.
template <class Rec>
Decision action(const dump::Image& img, const dump::Dump& d, const dump::Object& o, const preview::Values& values) {
  const Rec r = img.record<Rec>(o.address, o.name);
  const AkcjaTryb* mode = AKCJA_Tryb(o.code);
  if (!mode) return refused(o.name + ": an unknown mode");
  const std::string_view word = mode->slowo;
  // The mask keeps the controller number within 0 to 255, even if the field is sign-extended when
  // widened.
  const int ster = r.ster & 0xFF;
  if (word == "EKRAN" || word == "NC_EKRAN") {
    if (r.wartosc < 0 || r.wartosc >= static_cast<int>(d.screens.size()))
      return refused(o.name + ": no screen " + std::to_string(r.wartosc));
    Decision out = done(o.name + ": screen " + std::to_string(r.wartosc));
    out.screen = r.wartosc;
    return out;
  }
  Decision out;
  out.ok = true;
  if (word == "SET" || word == "FLAG_SET") {
    const bool flag = word == "FLAG_SET";
    // This is the final value for a flag only, where any nonzero wartosc becomes 1. For a
    // register, RegisterBits replaces it: a wartosc of 5 sets a flag to 1 but a register to 5.
    std::uint16_t value = r.wartosc != 0 ? 1 : 0;
    if (!flag && !RegisterBits(d, ster, r.wartosc, value)) return refused(no_bits(o.name, ster, r.wartosc));
    out.writes.push_back(WriteRequest{ster, flag, r.adr, value});
    out.message = o.name + ": " + (flag ? "flag " : "register ") + std::to_string(ster) + "," +
                  std::to_string(r.adr) + " = " + std::to_string(flag ? value : r.wartosc);
    return out;
  }
  // INC and DEC: a step from the last value read, up to MAX= or down to MIN=.
  const bool up = word == "INC";
  // A register not read yet (a link that has not answered) has no value to
  // step from: nothing is written from a guess. The panel's own memory is
  // always there.
  if (ster != STER_PANEL && !values.given.count({ster, r.adr}))
    return refused(o.name + ": register " + std::to_string(ster) + "," + std::to_string(r.adr) +
                   " has not been read yet");
  const int now = signed_value(d, values, ster, r.adr);
  const int limit = r.wartosc;
  // Being at or past the limit counts as a successful touch with no write. A register at 120 with
  // a maximum of 100 is left at 120, not pulled back.
  if (up ? now >= limit : now <= limit) {
    out.message = o.name + ": register " + std::to_string(ster) + "," + std::to_string(r.adr) + " is " +
                  std::to_string(now) + ", at its " + (up ? "MAX=" : "MIN=") + std::to_string(limit);
    return out;
  }
  // The last step is cut short at the limit: with a step of 10 and a maximum of 100, 95 goes to
  // 100, not 105.
  const int next = up ? std::min(now + ZALOZENIA.krok, limit) : std::max(now - ZALOZENIA.krok, limit);
  std::uint16_t bits = 0;
  // Staying within the limit does not ensure that the number can be stored: a step down to -32768
  // has no bits in sign and magnitude.
  if (!RegisterBits(d, ster, next, bits)) return refused(no_bits(o.name, ster, next));
  out.writes.push_back(WriteRequest{ster, false, r.adr, bits});
  out.message = o.name + ": register " + std::to_string(ster) + "," + std::to_string(r.adr) + " = " +
                std::to_string(next);
  return out;
}

// The values of the entries a list table counts.
std::vector<int> entry_values(const dump::Dump& d, std::uint32_t table, std::uint16_t counted) {
  std::vector<int> out;
  // Only the first table at this address is used, and only its first `counted` entries. If no
  // table matches, the result is empty and DecideEnter then refuses every value.
  for (const dump::ListTable& t : d.lists) {
    if (t.address != table) continue;
    for (std::size_t i = 0; i < t.entries.size() && i < counted; ++i)
      for (const dump::Field& f : t.entries[i])
        if (f.key == "wartosc" && f.value.is_number_integer()) out.push_back(f.value.get<int>());
    break;
  }
  return out;
}

// min and max matter only when list is false, values only when it is true. A default Editable,
// with found false, stands for an object of another type.
struct Editable {
  bool found = false;  // an object that takes values
  bool on = false;     // its AKCJA= lets the operator edit it
  int ster = 0;
  std::uint16_t adr = 0;
  bool list = false;
  int min = 0, max = 0;     // a numeric field
  std::vector<int> values;  // a list
};

// The braced initialisers below follow the member order of Editable, so members cannot be
// reordered or inserted there without changing these lines too.
Editable editable_of(const dump::Image& img, const dump::Dump& d, const dump::Object& o) {
  Editable e;
  const std::string_view type = type_name(o);
  if (type == "VAR16") {
    const MyVar16Rec r = img.record<MyVar16Rec>(o.address, o.name);
    e = Editable{true, editable(r.akcja), r.ster, r.adr, false, r.min, r.max, {}};
  } else if (type == "LISTA_TXT") {
    const MyListTXTRec r = img.record<MyListTXTRec>(o.address, o.name);
    // A zero adres_edit means there is no separate table for editing, so the values come from the
    // table at adres.
    e = Editable{true, editable(r.akcja), r.ster, r.adr, true, 0, 0,
                 entry_values(d, r.adres_edit ? r.adres_edit : r.adres, r.liczba)};
  } else if (type == "LISTA_BMP" || type == "LISTA_IKON") {
    const MyListBMPRec r = img.record<MyListBMPRec>(o.address, o.name);
    e = Editable{true, editable(r.akcja), r.ster, r.adr, true, 0, 0, entry_values(d, r.adres, r.liczba)};
  }
  return e;
}

std::string join(const std::vector<int>& v) {
  std::string out;
  for (int n : v) out += (out.empty() ? "" : ", ") + std::to_string(n);
  return out;
}

}  // namespace

Decision DecideTouch(const dump::Image& img, const dump::Dump& d, int screen, int object, int part,
                     const preview::Values& values) {
  std::string why;
  const dump::Object* o = target(d, screen, object, values, why);
  if (!o) return refused(why);
  const TypObiektu* t = OBIEKT_TypKodu(o->code);
  // The definition's address picks the record layout; action() then finds the mode from the
  // object's code.
  if (t && t->def == &AKCJA_DEF) return action<MyAkcjaRec>(img, d, *o, values);
  if (t && t->def == &BUTTON_DEF) return action<MyButtonRec>(img, d, *o, values);
  const std::string_view type = type_name(*o);
  if (type == "NAGLOWEK") {
    const MyTitlebarRec r = img.record<MyTitlebarRec>(o->address, o->name);
    std::vector<int> icons;
    if (r.jest_l_icon) icons.push_back(r.l_icon);
    if (r.jest_p_icon) icons.push_back(r.p_icon);
    // A touch that names no icon has part -1 and is refused here. With one icon present, only part
    // 0 passes.
    if (part < 0 || part >= static_cast<int>(icons.size()))
      return refused(o->name + ": the title bar has no icon " + std::to_string(part));
    const int to = icons[static_cast<std::size_t>(part)];
    if (to >= static_cast<int>(d.screens.size())) return refused(o->name + ": no screen " + std::to_string(to));
    Decision out = done(o->name + ": screen " + std::to_string(to));
    out.screen = to;
    return out;
  }
  if (type == "PASS") return done(o->name + ": enter a password");
  const Editable e = editable_of(img, d, *o);
  if (e.found && e.on)
    return done(e.list ? o->name + ": enter one of " + join(e.values)
                       : o->name + ": enter a value from " + std::to_string(e.min) + " to " + std::to_string(e.max));
  return refused(o->name + ": takes no touch");
}

int RegisterNumber(const dump::Dump& d, int controller, std::uint16_t bits) {
  return STER_Liczba(preview::DataFormat(d, controller), bits);
}

bool RegisterBits(const dump::Dump& d, int controller, long number, std::uint16_t& bits) {
  // Handled before the data format applies, so the word is stored unchanged. In two's complement
  // the way back differs: 40000 is written as it is, but RegisterNumber reads those bits as
  // -25536.
  if (number > STER_NAJWIEKSZA && number <= 0xFFFF) {
    bits = static_cast<std::uint16_t>(number);
    return true;
  }
  return STER_Slowo(preview::DataFormat(d, controller), number, bits);
}

// Does not depend on an earlier DecideTouch: visibility, editability and range are all checked
// here against the current values.
Decision DecideEnter(const dump::Image& img, const dump::Dump& d, int screen, int object, int value,
                     const preview::Values& values) {
  std::string why;
  const dump::Object* o = target(d, screen, object, values, why);
  if (!o) return refused(why);
  if (type_name(*o) == "PASS") {
    const MyProjektRec p = img.record<MyProjektRec>(FLASH_START, "the project record");
    const std::uint16_t passwords[] = {p.pass1, p.pass2, p.pass3};
    // The first match wins, so if two passwords are equal the lower number is reported. A match
    // gives only a message, with no write and no screen change.
    for (int i = 0; i < 3; ++i)
      if (value == passwords[i]) return done(o->name + ": password " + std::to_string(i + 1));
    return refused(o->name + ": a wrong password");
  }
  const Editable e = editable_of(img, d, *o);
  if (!e.found || !e.on) return refused(o->name + ": takes no value");
  if (e.list) {
    // A list takes only values found in its counted entries; a number lying between two of them is
    // refused.
    if (std::find(e.values.begin(), e.values.end(), value) == e.values.end())
      return refused(o->name + ": " + std::to_string(value) + " is none of " + join(e.values));
  } else if (value < e.min || value > e.max) {
    return refused(o->name + ": " + std::to_string(value) + " is outside " + std::to_string(e.min) + " to " +
                   std::to_string(e.max));
  }
  std::uint16_t bits = 0;
  // Still needed after the range check, since a minimum of -32768 would let through a number that
  // sign and magnitude cannot hold.
  if (!RegisterBits(d, e.ster, value, bits)) return refused(no_bits(o->name, e.ster, value));
  Decision out = done(o->name + ": register " + std::to_string(e.ster) + "," + std::to_string(e.adr) + " = " +
                      std::to_string(value));
  out.writes.push_back(WriteRequest{e.ster, false, e.adr, bits});
  return out;
}

}  // namespace sim
