// The names the image's blocks are stored under, and so the names "adresy.h"
// gives them: every tool that makes or reads these names takes them from
// here.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "image/registry.h"

inline constexpr const char* BLOK_SEKTOR = "SektorParametrow";  // the parameter sector
inline constexpr const char* BLOK_PROJEKT = "projekt";          // the project record
inline constexpr const char* BLOK_TAB_STER = "TabSter";         // the controller table
inline constexpr const char* BLOK_TAB_EKRANOW = "TabEkranow";   // the screen table

// The longest name the registry keeps whole.
inline constexpr int BLOK_NAZWA_MAX = OPT_NAME_FIELD - 1;

inline constexpr const char* BLOK_STER = "ster";    // controller files "ster<n>.txt"
inline constexpr const char* BLOK_EKRAN = "ekran";  // screen files "ekran<n>.txt"

// The file of controller n, "ster<n>.txt".
inline std::string BLOK_PlikSterownika(int n) {
  char name[32];
  std::snprintf(name, sizeof name, "%s%d.txt", BLOK_STER, n);
  return name;
}
// The file of screen n, "ekran<n>.txt"; the screen's object table is stored
// under the same name.
inline std::string BLOK_PlikEkranu(int n) {
  char name[32];
  std::snprintf(name, sizeof name, "%s%d.txt", BLOK_EKRAN, n);
  return name;
}
// True when `name` has the form of the files above, `stem` and digits
// before ".txt", whatever the number: a file a project may use or leave.
inline bool BLOK_PlikNumerowany(std::string_view name, std::string_view stem) {
  if (name.size() <= stem.size() + 4 || name.substr(0, stem.size()) != stem ||
      name.substr(name.size() - 4) != ".txt")
    return false;
  for (char c : name.substr(stem.size(), name.size() - stem.size() - 4))
    if (c < '0' || c > '9') return false;
  return true;
}

// The poll list of screen n, "COM_E<nn>".
inline std::string BLOK_Rozkazy(int screen) {
  char name[24];
  std::snprintf(name, sizeof name, "COM_E%02d", screen);
  return name;
}

// An object: "E<screen>L<line of its header>-><block name>".
inline std::string BLOK_Obiekt(int screen, int line, const std::string& block) {
  std::string name(block.size() + 32, '\0');
  const int n = std::snprintf(name.data(), name.size(), "E%dL%d->%s", screen, line, block.c_str());
  name.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return name;
}
