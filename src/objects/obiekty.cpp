#include "objects/obiekty.h"

#include "objects/scheme.h"
#include "objects/tekst.h"

void OBIEKT_Reset() {
  SCHEME_Reset();
  TEKST_Reset();
}
