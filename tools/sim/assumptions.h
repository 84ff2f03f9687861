// What the panel does that the image does not say, as vxc-sim runs it: the
// behaviour of touches, entries and polling the simulator has to take for
// granted, in this one table (the drawing's measures are in
// objects/metryki.h). Each row is an assumption about a choice the firmware
// makes; docs/sim.md explains them.
#pragma once

#include <chrono>
#include <cstdint>

namespace sim {

struct Zalozenia {
  // The firmware decides; the simulator assumes an INC or DEC key (AKCJA_INC,
  // KLAWISZ_INC, AKCJA_DEC, KLAWISZ_DEC) adds or takes this much from the
  // register's last value read, stopping at its MAX= (INC) or MIN= (DEC): a
  // register already at or past that limit is not written.
  int krok;

  // The firmware decides; the simulator assumes EKRAN and NC_EKRAN change to
  // their EKRAN= screen alike (what tells them apart on the panel is not in
  // the image).
  bool nc_ekran_jak_ekran;

  // The firmware decides; the simulator assumes an editable numeric field
  // (AKCJA=edit, AKCJA=cedit) takes a whole number from its MIN= to its MAX=
  // (both included) and an editable list (AKCJA=edit or cedit) the value of
  // one of the entries its table counts (a text list: of its LISTA_EDIT=
  // table), and writes it into its register.
  bool edycja_w_granicach;

  // The firmware decides; the simulator assumes the password object (PASS)
  // takes an entered number and says which of PASS1= to PASS3= it matches
  // (the first one, from 1), and that it changes nothing else.
  bool haslo_tylko_sprawdzane;

  // The firmware decides (the period is not in the image); the simulator
  // starts a poll cycle of the shown screen every `cykl` unless told
  // otherwise (Options::cycle).
  std::chrono::milliseconds cykl;

  // TOUT= is the response time-out in milliseconds; the simulator assumes a
  // controller whose TOUT= is 0 or negative waits `tout_domyslny` ms.
  int tout_domyslny;

  // The firmware decides; the simulator assumes the registers of every
  // controller hold signed 16-bit numbers in two's complement for the limits
  // of INC, DEC and the editable fields, whatever its SL_DFORMAT= says.
  bool rejestry_u2;
};

inline constexpr Zalozenia ZALOZENIA{
    .krok = 1,
    .nc_ekran_jak_ekran = true,
    .edycja_w_granicach = true,
    .haslo_tylko_sprawdzane = true,
    .cykl = std::chrono::milliseconds{100},
    .tout_domyslny = 1000,
    .rejestry_u2 = true,
};

}  // namespace sim
