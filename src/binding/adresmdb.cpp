// Placeholder until register resolution lands.
#include "binding/adresmdb.h"

int GetAdresMDB(char*, const char*, std::int16_t*, std::uint16_t) { return 0; }
int GetAdresFromListAdresMDB(const char*, std::uint16_t*) { return 0; }
void ADRMDB_Reset() {}
