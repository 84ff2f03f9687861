#include "objects/obiekty.h"

void OBIEKT_Reset() {}
