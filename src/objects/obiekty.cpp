/*
 * Passes one reset on to the scheme, text, picture and bar modules.
 */
#include "objects/obiekty.h"

#include "objects/obrazy.h"
#include "objects/paski.h"
#include "objects/scheme.h"
#include "objects/tekst.h"

void OBIEKT_Reset() {
  SCHEME_Reset();
  TEKST_Reset();
  OBRAZY_Reset();
  PASKI_Reset();
}
