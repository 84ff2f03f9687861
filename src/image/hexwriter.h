// HEX image writer: places every named block at the next free image address,
// writes it as Intel HEX data records and lists its address in "adresy.h".
#pragma once

#include <cstdint>

extern std::uint32_t PREKOMPIL_GlobalLicz;  // image bytes emitted in the pass
extern std::uint16_t PREKOMPIL_AdresExt;    // completed 64 KiB pages
extern std::uint32_t PREKOMPIL_Adres;       // offset inside the current page
extern std::int32_t PREKOMPIL_ind;          // bytes in the open data record
// Image or address files of this run that could not be written completely;
// the compile fails when it is not 0. Not reset between the passes.
extern int PREKOMPIL_BladZapisu;

inline constexpr const char* HexTab = "0123456789ABCDEF";
inline constexpr const char* ADRESY_FILE = "adresy.h";
inline constexpr const char* HEX_FILE = "projekt.hex";  // the image of the emission pass
inline constexpr const char* PRE_FILE = "projekt.pre";  // the image of the layout pass

// Starts a pass (0 layout, 1 emission): creates the image file and
// "adresy.h", resets the counters, the registry and the poll marks and sets
// the display flags. Ends the program with status 1 when a file cannot be
// created. Without a file name (nullptr) nothing is created and the pass
// writes nothing: blocks get their addresses and go nowhere.
void PREKOMPIL_KonwertOpen(const char* hexName, char pass);
// Emits `size` bytes under `name`, or only repeats the address of a name
// emitted before in this pass.
void PREKOMPIL_Konwert(const void* data, unsigned long size, const char* name);
// True while the pass writes its files; false in a pass opened without a
// file name, whose blocks need their sizes only.
bool PREKOMPIL_Zapis();
// Address of an emitted block, else the address the next block will get.
std::uint32_t PREKOMPIL_GetAdres(const char* name);
// Writes the end record and puts both files in place. A file whose writing
// failed is reported ("ERROR - blad zapisu pliku %s: %s"), removed and
// counted in PREKOMPIL_BladZapisu.
void PREKOMPIL_KonwertClose();

// Intel HEX checksum of the first n bytes of the record byte buffer.
std::uint8_t CRC_Get(char n);

void PREKOMPIL_Reset();
