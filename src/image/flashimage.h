// Flash image converter: "projekt.hex" back into the raw bytes that are
// programmed into the panel's serial flash from address 0x1000 on.
#pragma once

#include <cstdint>

inline constexpr const char* FLASH_FILE = "kavon.bin";
inline constexpr std::uint32_t FLASH_START = 0x1000;  // the parameter sector stays untouched
inline constexpr int FLASH_SECTOR = 4096;
inline constexpr int FLASH_PAGE = 256;
inline constexpr std::uint32_t FLASH_SIZE = 8u << 20;  // the W25Q64: 8 MiB

extern char MYKOMP_HexBuf[64];
extern unsigned char MYKOMP_BinBuf[64];

// 1 after a complete conversion; 0 when a file cannot be opened, reading
// "projekt.hex" fails or finds no end record, or "kavon.bin" cannot be
// written completely. After a 0 there is no "kavon.bin".
int HexToMyBIN();
// Byte value of the two upper-case hex digits at p.
unsigned char MYKOMP_StrHexToBin(const char* p);
// Appends one page to "kavon.bin"; pages come in ascending address order.
int W25Q64_PageProgram(unsigned address, const unsigned char* data, unsigned short length);

void FLASH_Reset();
