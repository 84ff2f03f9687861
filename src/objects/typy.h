// The type table: the only place an object type is registered. A row names
// the TYP= value, the type code stored in the object tables and records (the
// mode of the action, key and program bar compilers) and the compiler: its
// record, size, parameter table and required lines.
#pragma once

#include <cstdint>
#include <span>

#include "objects/scheme.h"

struct TypObiektu {
  const char* nazwa;     // TYP= value
  std::uint8_t kod;      // object type code
  const ObiektDef* def;
};
// The rows; how many types there are is the table's size.
extern const std::span<const TypObiektu> TYPY_OBIEKTOW;

// The row of a TYP= value or of a type code, or nullptr.
const TypObiektu* OBIEKT_Typ(const char* nazwa);
const TypObiektu* OBIEKT_TypKodu(std::uint8_t kod);

// Compiles the object `name` of the type of row `t`; 1 when accepted.
int OBIEKT_Kompiluj(const char* name, const TypObiektu& t);

// Clears the record of every type.
void OBIEKT_Reset();
