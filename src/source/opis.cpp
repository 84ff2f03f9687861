/*
 * Carries out one line of a description table: the row's rule picks the reader and the limits, and
 * the value goes into the record at byte offset `pole`. Records are handled as raw bytes, so wider
 * fields and whole structures are copied in and out with memcpy. `number` belongs to the caller
 * and passes from line to line, which is why several rules write the corrected value back to it.
 * Only the speed and status rules can return 0.
 */
#include "source/opis.h"

#include <cstring>

#include "base/report.h"
#include "source/params.h"
#include "source/projekt.h"
#include "source/sterownik.h"

namespace {

unsigned load(const std::uint8_t* rekord, const LiniaOpisu& l) {
  if (l.rozmiar == 1) return rekord[l.pole];
  std::uint16_t v;
  std::memcpy(&v, rekord + l.pole, sizeof v);
  return v;
}

// Areas that overlap or touch: the lower one is cut to end where the higher
// one starts.
void cut_overlap(MySterownikRec& s) {
  // Worked in unsigned int, so a start plus a size can't wrap at 16 bits. With dadr 100, dsize 50
  // and fadr 120, the end 150 passes 120 and dsize becomes 20. Equal starts take the else branch
  // and leave fsize 0.
  const unsigned dadr = s.sl_dadr, dsize = s.sl_dsize, fadr = s.sl_fadr, fsize = s.sl_fsize;
  if (dadr < fadr) {
    if (dadr + dsize < fadr) return;
    s.sl_dsize = static_cast<std::uint16_t>(fadr - dadr);
  } else {
    if (fadr + fsize < dadr) return;
    s.sl_fsize = static_cast<std::uint16_t>(dadr - fadr);
  }
  RAPORT_WarningSter("%s - nachodzace se obszary danych \n", KOMPIL_ObiektName);
}

}  // namespace

// Keeps only the low 8 or 16 bits, so 300 in a one-byte field is stored as 44; limits have to be
// applied before the call.
void OPIS_Zapisz(std::uint8_t* rekord, const LiniaOpisu& l, unsigned value) {
  if (l.rozmiar == 1) {
    rekord[l.pole] = static_cast<std::uint8_t>(value);
  } else {
    const auto v = static_cast<std::uint16_t>(value);
    std::memcpy(rekord + l.pole, &v, sizeof v);
  }
}

int OPIS_Linia(const LiniaOpisu& l, char* line, std::uint8_t* rekord, std::int16_t& number, Opis kind) {
  const char* key = l.klucz;
  switch (l.regula) {
    case RegulaOpisu::Liczba:
    case RegulaOpisu::Adres:
      // No range check: a negative number is stored as its bit pattern, -1 as 65535 in a two-byte
      // field.
      GetVar16(line, key, &number);
      OPIS_Zapisz(rekord, l, static_cast<std::uint16_t>(number));
      break;
    case RegulaOpisu::Tekst:
      GetString(line, key, reinterpret_cast<char*>(rekord + l.pole), static_cast<std::int16_t>(l.do_));
      break;
    case RegulaOpisu::Haslo: {
      GetVar16(line, key, &number);
      // Compared unsigned, so -1 counts as 65535. A value over the limit becomes 0 rather than the
      // limit: with `do_` 9999, 12000 is stored as 0.
      std::uint16_t value = static_cast<std::uint16_t>(number);
      if (value > static_cast<unsigned>(l.do_)) {
        ++KOMPIL_Warning;
        RAPORT_WarningProjekt(l.komunikat, KOMPIL_ObiektName);
        value = 0;
      }
      // The cut value is the line's number: a later line without its own
      // takes 0, never the number that was refused.
      number = static_cast<std::int16_t>(value);
      OPIS_Zapisz(rekord, l, value);
      break;
    }
    case RegulaOpisu::Kolor: {
      // Starts from the bytes in the record, so whatever GetColor leaves alone keeps its earlier
      // value.
      _tColor c;
      std::memcpy(&c, rekord + l.pole, sizeof c);
      GetColor(line, key, &c);
      std::memcpy(rekord + l.pole, &c, sizeof c);
      break;
    }
    case RegulaOpisu::Licznik: {
      // The record keeps the low 8 bits; a negative count is stored as 0 so
      // the tables stay within their limits.
      GetVar16(line, key, &number);
      // With `do_` 20, a count of 25 becomes 20 with a warning, while -3 becomes 0 without one.
      std::int16_t value = number;
      if (value > l.do_) {
        value = static_cast<std::int16_t>(l.do_);
        ++KOMPIL_Warning;
        RAPORT_WarningProjekt(l.komunikat, KOMPIL_ObiektName, l.do_);
      }
      if (value < 0) value = 0;
      number = value;  // as for a password: the count stored, not the one refused
      OPIS_Zapisz(rekord, l, static_cast<std::uint16_t>(value & 0xFF));
      break;
    }
    case RegulaOpisu::Slowo: {
      // A row of this rule must set `slowo8` or `slowo16`, as the second is called without a test.
      // Both start from the stored code, so a reader that doesn't change it keeps the field.
      if (l.slowo8) {
        std::uint8_t code = rekord[l.pole];
        l.slowo8(line, key, &code);
        rekord[l.pole] = code;
      } else {
        std::uint16_t code = static_cast<std::uint16_t>(load(rekord, l));
        l.slowo16(line, key, &code);
        OPIS_Zapisz(rekord, l, code);
      }
      break;
    }
    case RegulaOpisu::Predkosc: {
      GetVar16(line, key, &number);
      std::uint16_t code = 3;  // 9600
      bool known = false;
      // The record gets the index in PROJEKT_PREDKOSCI, not the speed. The unsigned cast matters
      // above 32767: 38400 is held in `number` as -27136 and would otherwise match no entry.
      for (std::uint16_t i = 0; i < sizeof PROJEKT_PREDKOSCI / sizeof PROJEKT_PREDKOSCI[0]; ++i)
        if (static_cast<std::uint16_t>(number) == PROJEKT_PREDKOSCI[i]) {
          code = i;
          known = true;
        }
      OPIS_Zapisz(rekord, l, code);
      // The fallback code is already stored here; an unknown speed fails the line only while
      // KOMPIL_DispError is set.
      if (!known && KOMPIL_DispError) {
        RAPORT_ErrorProjekt(l.komunikat, KOMPIL_ObiektName);
        return 0;
      }
      break;
    }
    case RegulaOpisu::Rozmiar:
      // A size above its limit (read unsigned, so a negative one too) is cut
      // to it; the number variable keeps the cut size.
      GetVar16(line, key, &number);
      if (static_cast<std::uint16_t>(number) > static_cast<unsigned>(l.do_)) {
        number = static_cast<std::int16_t>(l.do_);
        RAPORT_WarningSter(l.komunikat, KOMPIL_ObiektName, l.do_);
      }
      OPIS_Zapisz(rekord, l, static_cast<std::uint16_t>(number));
      break;
    case RegulaOpisu::Status: {
      GetVar16(line, key, &number);
      MySterownikRec s;
      std::memcpy(&s, rekord, sizeof s);
      // Needs the data area's start and size in the record already, so their lines must come
      // first. Start 100 and size 50 accept 100 to 149; size 0 accepts nothing. A refused number
      // leaves the record unchanged.
      const int start = s.sl_dadr, end = start + s.sl_dsize;
      if (number < start || number >= end) {
        RAPORT_ErrorSter(l.komunikat, KOMPIL_ObiektName, number, start, end);
        return 0;
      }
      OPIS_Zapisz(rekord, l, static_cast<std::uint16_t>(number));
      break;
    }
    case RegulaOpisu::Czas:
      GetVar16(line, key, &number);
      // Cut without a message, unlike a size.
      if (number > l.do_) number = static_cast<std::int16_t>(l.do_);
      OPIS_Zapisz(rekord, l, static_cast<std::uint16_t>(number));
      break;
    case RegulaOpisu::IP: {
      std::uint8_t ip[4];
      std::memcpy(ip, rekord + l.pole, sizeof ip);
      GetAdresIP(line, key, ip);
      std::memcpy(rekord + l.pole, ip, sizeof ip);
      break;
    }
  }
  // Runs after the switch so that it sees the value just stored, and only for a controller, whose
  // record has the MySterownikRec layout. Both areas must be in the record by then.
  if (l.po == PoLinii::CiecieObszarow && kind == Opis::Sterownik) {
    MySterownikRec s;
    std::memcpy(&s, rekord, sizeof s);
    cut_overlap(s);
    std::memcpy(rekord, &s, sizeof s);
  }
  return 1;
}
