// Visibility conditions: the ENABLE= line of an object, "controller,address"
// followed by one comparison character and the value.
#pragma once

#include <cstdint>

// Comparison codes kept in the object records.
inline constexpr std::uint8_t ENABLE_ROWNE = 0;     // "=" (or ";")
inline constexpr std::uint8_t ENABLE_ROZNE = 1;     // "!"
inline constexpr std::uint8_t ENABLE_MNIEJSZE = 2;  // "<"
inline constexpr std::uint8_t ENABLE_WIEKSZE = 3;   // ">"
inline constexpr std::uint8_t ENABLE_ZLY_STER = 255;  // controller result that rejects the object

// 1 when a condition was read; 0 when the line holds none or a wrong one
// (then the object carries no condition, and is given up when the controller
// came back as 255). The address is not checked against the controller's
// areas here. The line is cut in place.
int GetEnable2(char* line, const char* key, std::int16_t* controller, std::int16_t* address, std::int16_t* value,
               std::uint8_t* comparison);
