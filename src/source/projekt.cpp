/*
 * Reads the project file by position: line n is handled by row n of PROJEKT_OPIS, and OPIS_Linia
 * stores its value in the global MyProjekt. KOMPIL_NrLiniPliku is both line counter and row index,
 * and OPIS_Otworz, which the controller reader uses too, sets it to 0. The reader does not clear
 * the record first; PROJEKT_Reset does that.
 */
#include "source/projekt.h"

#include <cstring>
#include <iterator>

#include "base/report.h"
#include "base/linereader.h"
#include "source/options.h"
#include "source/sterownik.h"

MyProjektRec MyProjekt;

// Expands to two initialisers, offset and width, so a row follows its member when the record
// layout changes: `nazwa` gives 2 and 17.
#define PROJEKT_POLE(member) static_cast<std::uint16_t>(offsetof(MyProjektRec, member)), \
                             static_cast<std::uint8_t>(sizeof(MyProjektRec::member))
constexpr const char* kPass = "%s - niepoprawna wartosc parametru - PASS=0...9999\n";

// Row order is the line order of the file, not the field order of the record: COM_DATA= comes
// before COM_V=, though com_v lies first. Text rows allow one character less than the field,
// leaving room for the terminator.
const LiniaOpisu PROJEKT_OPIS[PROJEKT_LINIE] = {
    {"ID=", RegulaOpisu::Liczba, PROJEKT_POLE(id), -32768, 32767},
    {"NAZWA=", RegulaOpisu::Tekst, PROJEKT_POLE(nazwa), 0, 16},
    {"WERSJA=", RegulaOpisu::Tekst, PROJEKT_POLE(wersja), 0, 16},
    {"PASS1=", RegulaOpisu::Haslo, PROJEKT_POLE(pass1), 0, PROJEKT_MAX_PASS, nullptr, 0, nullptr, nullptr, kPass},
    {"PASS2=", RegulaOpisu::Haslo, PROJEKT_POLE(pass2), 0, PROJEKT_MAX_PASS, nullptr, 0, nullptr, nullptr, kPass},
    {"PASS3=", RegulaOpisu::Haslo, PROJEKT_POLE(pass3), 0, PROJEKT_MAX_PASS, nullptr, 0, nullptr, nullptr, kPass},
    {"KOLOR_TLO=", RegulaOpisu::Kolor, PROJEKT_POLE(kolor_tlo)},
    {"KOLOR_SYS=", RegulaOpisu::Kolor, PROJEKT_POLE(kolor_sys)},
    {"EKRANY=", RegulaOpisu::Licznik, PROJEKT_POLE(ekrany), 0, PROJEKT_MAX_EKRANOW, nullptr, 0, nullptr, nullptr,
     "%s - przekroczona liczba ekranow - EKRANY<%d\n"},
    {"STER=", RegulaOpisu::Licznik, PROJEKT_POLE(sterowniki), 0, PROJEKT_MAX_STEROWNIKOW, nullptr, 0, nullptr, nullptr,
     "%s - przekroczona liczba sterownikow - STER<%d\n"},
    {"COM_DATA=", RegulaOpisu::Slowo, PROJEKT_POLE(com_data), 0, 0, SLOWA_MODBUS, 3, nullptr, GetFormatDanychModbus},
    {"COM_V=", RegulaOpisu::Predkosc, PROJEKT_POLE(com_v), 0, 65535, nullptr, 0, nullptr, nullptr,
     "%s - nieprawidlowa predkosc COM COM_V=1200, 2400, 4800, 9600, 19200, 38400 \n"},
};

std::uint16_t PROJEKT_Predkosc(std::uint16_t code) {
  // Code 3 gives 9600; 6 and above give 0.
  return code < std::size(PROJEKT_PREDKOSCI) ? PROJEKT_PREDKOSCI[code] : 0;
}

bool OPIS_Otworz(LineReader& file, const char* name, Opis kind) {
  KOMPIL_NrLiniPliku = 0;
  const bool projekt = kind == Opis::Projekt;
  if (KOMPIL_DisplayInfoObiekt) CON_Printf("%s\nOpen %s %s\n\n", LINE_DASHES, projekt ? "PROJEKT" : "STEROWNIK", name);
  if (!file.open(name)) {
    if (projekt)
      RAPORT_ErrorProjekt("nie udalo sie otworzyc pliku %s\n", name);
    else
      RAPORT_ErrorSter("nie udalo sie otworzyc pliku %s\n", name);
    if (KOMPIL_DisplayInfoObiekt) CON_Line(LINE_DASHES);
    return false;
  }
  KOMPIL_SetObiektName(name);  // also for the message about an empty file
  return true;
}

int ReadProjektFile(const char* name) {
  LineReader file;
  if (!OPIS_Otworz(file, name, Opis::Projekt)) return 0;
  std::int16_t number = 0;  // the number variable of the reader, shared by its lines
  char line[LINE_BUF];
  while (file.read(line)) {
    KOMPIL_ErrorLine = KOMPIL_NrLiniPliku;
    KOMPIL_SetObiektName(name);
    // Lines after the last row are counted but not parsed; the test also keeps the index inside
    // the table. A rejected line ends the read with the earlier fields already stored.
    if (KOMPIL_NrLiniPliku < PROJEKT_LINIE &&
        !OPIS_Linia(PROJEKT_OPIS[KOMPIL_NrLiniPliku], line, reinterpret_cast<std::uint8_t*>(&MyProjekt), number,
                    Opis::Projekt))
      return 0;
    ++KOMPIL_NrLiniPliku;
  }
  if (KOMPIL_NrLiniPliku >= PROJEKT_LINIE) {
    // These values come from the program, not the file, and are written only once every row has
    // had its line.
    MyProjekt.stala = 700;
    MyProjekt.limit_ekranow = PROJEKT_MAX_EKRANOW;
    MyProjekt.limit_obiektow = PROJEKT_MAX_OBIEKTOW;
    MyProjekt.limit_rozkazow = PROJEKT_MAX_ROZKAZOW;
    MyProjekt.limit_sterownikow = PROJEKT_MAX_STEROWNIKOW;
    MyProjekt.limit_rejestrow = STER_MAX_DSIZE;
    MyProjekt.limit_flag = STER_MAX_FSIZE;
    return 1;
  }
  // An empty file ends here too, without one pass of the loop, so the name in the message is the
  // one OPIS_Otworz set.
  RAPORT_ErrorProjekt("%s - brak parametrow w pliku %s\n", KOMPIL_ObiektName, name);
  return 0;
}

// Zero is also a valid setting: speed code 0 is 1200 and data format 0 is "8n1".
void PROJEKT_Reset() { std::memset(&MyProjekt, 0, sizeof MyProjekt); }
