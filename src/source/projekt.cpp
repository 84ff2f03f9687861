#include "source/projekt.h"

#include <cstring>
#include <iterator>

#include "base/report.h"
#include "base/linereader.h"
#include "source/options.h"
#include "source/sterownik.h"

MyProjektRec MyProjekt;

const char* const PROJEKT_KLUCZE[PROJEKT_LINIE] = {
    "ID=",        "NAZWA=",    "WERSJA=", "PASS1=", "PASS2=",    "PASS3=",
    "KOLOR_TLO=", "KOLOR_SYS=", "EKRANY=", "STER=",  "COM_DATA=", "COM_V=",
};

namespace {

constexpr std::uint16_t kSpeedDefault = 3;  // 9600

std::uint16_t password(std::int16_t value) {
  if (static_cast<std::uint16_t>(value) <= PROJEKT_MAX_PASS) return static_cast<std::uint16_t>(value);
  ++KOMPIL_Warning;
  RAPORT_WarningProjekt("%s - niepoprawna wartosc parametru - PASS=0...9999\n", KOMPIL_ObiektName);
  return 0;
}

// A count with its upper limit; the record keeps the low 8 bits, and a
// negative count is stored as 0 so the tables stay within their limits.
std::uint16_t count(std::int16_t value, int limit, const char* message) {
  if (value > limit) {
    value = static_cast<std::int16_t>(limit);
    ++KOMPIL_Warning;
    RAPORT_WarningProjekt(message, KOMPIL_ObiektName, limit);
  }
  if (value < 0) value = 0;
  return static_cast<std::uint16_t>(value & 0xFF);
}

}  // namespace

std::uint16_t PROJEKT_Predkosc(std::uint16_t code) {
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
    const char* key = KOMPIL_NrLiniPliku < PROJEKT_LINIE ? PROJEKT_KLUCZE[KOMPIL_NrLiniPliku] : nullptr;
    switch (KOMPIL_NrLiniPliku) {
      case 0:  // ID=
        GetVar16(line, key, &number);
        MyProjekt.id = number;
        break;
      case 1:  // NAZWA=
        GetString(line, key, MyProjekt.nazwa, 16);
        break;
      case 2:  // WERSJA=
        GetString(line, key, MyProjekt.wersja, 16);
        break;
      case 3:  // PASS1=
        GetVar16(line, key, &number);
        MyProjekt.pass1 = password(number);
        break;
      case 4:  // PASS2=
        GetVar16(line, key, &number);
        MyProjekt.pass2 = password(number);
        break;
      case 5:  // PASS3=
        GetVar16(line, key, &number);
        MyProjekt.pass3 = password(number);
        break;
      case 6: {  // KOLOR_TLO=
        _tColor c = MyProjekt.kolor_tlo;
        GetColor(line, key, &c);
        MyProjekt.kolor_tlo = c;
        break;
      }
      case 7: {  // KOLOR_SYS=
        _tColor c = MyProjekt.kolor_sys;
        GetColor(line, key, &c);
        MyProjekt.kolor_sys = c;
        break;
      }
      case 8:  // EKRANY=
        GetVar16(line, key, &number);
        MyProjekt.ekrany = count(number, PROJEKT_MAX_EKRANOW, "%s - przekroczona liczba ekranow - EKRANY<%d\n");
        break;
      case 9:  // STER=
        GetVar16(line, key, &number);
        MyProjekt.sterowniki =
            count(number, PROJEKT_MAX_STEROWNIKOW, "%s - przekroczona liczba sterownikow - STER<%d\n");
        break;
      case 10: {  // COM_DATA=
        std::uint16_t code = MyProjekt.com_data;
        GetFormatDanychModbus(line, key, &code);
        MyProjekt.com_data = code;
        break;
      }
      case 11: {  // COM_V=
        GetVar16(line, key, &number);
        std::uint16_t code = kSpeedDefault;
        bool known = false;
        for (std::uint16_t i = 0; i < sizeof PROJEKT_PREDKOSCI / sizeof PROJEKT_PREDKOSCI[0]; ++i)
          if (static_cast<std::uint16_t>(number) == PROJEKT_PREDKOSCI[i]) {
            code = i;
            known = true;
          }
        MyProjekt.com_v = code;
        if (!known && KOMPIL_DispError) {
          RAPORT_ErrorProjekt(
              "%s - nieprawidlowa predkosc COM COM_V=1200, 2400, 4800, 9600, 19200, 38400 \n",
              KOMPIL_ObiektName);
          return 0;
        }
        break;
      }
      default:
        break;
    }
    ++KOMPIL_NrLiniPliku;
  }
  if (KOMPIL_NrLiniPliku >= PROJEKT_LINIE) {
    MyProjekt.stala = 700;
    MyProjekt.limit_ekranow = PROJEKT_MAX_EKRANOW;
    MyProjekt.limit_obiektow = PROJEKT_MAX_OBIEKTOW;
    MyProjekt.limit_rozkazow = PROJEKT_MAX_ROZKAZOW;
    MyProjekt.limit_sterownikow = PROJEKT_MAX_STEROWNIKOW;
    MyProjekt.limit_rejestrow = STER_MAX_DSIZE;
    MyProjekt.limit_flag = STER_MAX_FSIZE;
    return 1;
  }
  RAPORT_ErrorProjekt("%s - brak parametrow w pliku %s\n", KOMPIL_ObiektName, name);
  return 0;
}

void PROJEKT_Reset() { std::memset(&MyProjekt, 0, sizeof MyProjekt); }
