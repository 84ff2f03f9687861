/*
 * Formats diagnostics, keeps them in two fixed tables and writes console text, with a quiet filter
 * in front of the sink. A printf-style RAPORT function whose flag is set fills RAPORT_Buf; the
 * message then passes through add, which tells the observer and has record prefix it from the
 * KOMPIL_ context globals. Those globals must therefore be set before a report is made. Recorded
 * messages are printed later, when RAPORT_GetError or RAPORT_GetWarning sends its table through
 * CON_Puts.
 */
#include "base/report.h"

#include <cstdarg>
#include <cstring>
#include <string>
#include <algorithm>

char RAPORT_ERROR_TAB[RAPORT_MAX][RAPORT_SLOT];
char RAPORT_WARNING_TAB[RAPORT_MAX][RAPORT_SLOT];
int RAPORT_LicznikError;
int RAPORT_LicznikWarning;
char RAPORT_Buf[RAPORT_SLOT];

std::uint8_t KOMPIL_DispError;
std::uint8_t KOMPIL_DispWarning;
std::uint8_t KOMPIL_DisplayInfoObiekt;

std::int32_t KOMPIL_NrEkranu;
std::int32_t KOMPIL_IdEkranu;
std::int32_t KOMPIL_NrLiniPlikuEkranu;
std::int32_t KOMPIL_NrSterownika;
std::int32_t KOMPIL_IdSterownika;
std::int32_t KOMPIL_NrLiniPliku;
std::int32_t KOMPIL_NrLiniPlikuObiektu;
std::int32_t KOMPIL_IdObiektu;
std::int32_t KOMPIL_ErrorLine;
char KOMPIL_ObiektName[32];
// Recording a message does not raise these two; the code here only sets them to zero.
std::int32_t KOMPIL_Error;
std::int32_t KOMPIL_Warning;

std::FILE* CON_Sink = stdout;
void (*RAPORT_Obserwator)(bool error, RaportPlik plik, const char* msg) = nullptr;

namespace {

enum class Table { Errors, Warnings };

// Stores prefix + message in the next free slot, cut to 255 characters.
void record(Table table, const char* prefix_fmt, int a, int b, bool with_a, const char* msg) {
  char (*tab)[RAPORT_SLOT] = table == Table::Errors ? RAPORT_ERROR_TAB : RAPORT_WARNING_TAB;
  int& count = table == Table::Errors ? RAPORT_LicznikError : RAPORT_LicznikWarning;
  // A full table drops the message and its counter stays at 32, so the counter is no total of what
  // was reported.
  if (count >= RAPORT_MAX) return;
  // Holds the prefix and a full 255-character message. The cut comes after joining, so the prefix
  // takes its length from the message: "ERROR(ekran=3, linia=12): " has 26 characters and leaves
  // 229.
  char text[2 * RAPORT_SLOT + 64];
  if (with_a)
    std::snprintf(text, sizeof text, prefix_fmt, a, b, msg);
  else
    std::snprintf(text, sizeof text, prefix_fmt, b, msg);
  std::size_t n = std::strlen(text);
  if (n > RAPORT_SLOT - 1) n = RAPORT_SLOT - 1;
  std::memcpy(tab[count], text, n);
  tab[count][n] = '\0';
  ++count;
}

enum class Form { Ekran, Ster, Projekt };

void add(Table table, Form form, const char* msg) {
  const bool err = table == Table::Errors;
  // The observer gets the bare message and must read the context globals itself. For a composed
  // report msg is RAPORT_Buf, so an observer that composes another one changes the text recorded
  // below.
  if (RAPORT_Obserwator)
    RAPORT_Obserwator(err, form == Form::Ekran ? RaportPlik::Ekran : form == Form::Ster ? RaportPlik::Sterownik
                                                                                        : RaportPlik::Projekt,
                      msg);
  switch (form) {
    case Form::Ekran:
      record(table, err ? "ERROR(ekran=%d, linia=%d): %s" : "WARNING(ekran=%d, linia=%d): %s",
             KOMPIL_NrEkranu, KOMPIL_NrLiniPlikuEkranu, true, msg);
      break;
    // One is added to KOMPIL_NrLiniPliku, so 0 prints as linia=1; the screen form prints its line
    // number unchanged.
    case Form::Ster:
      record(table, err ? "ERROR(sterownik=%d, linia=%d): %s" : "WARNING(sterownik=%d, linia=%d): %s",
             KOMPIL_NrSterownika, KOMPIL_NrLiniPliku + 1, true, msg);
      break;
    case Form::Projekt:
      record(table, err ? "ERROR(Projekt, linia=%d): %s" : "WARNING(Projekt, linia=%d): %s", 0,
             KOMPIL_NrLiniPliku + 1, false, msg);
      break;
  }
}

// No argument may point into RAPORT_Buf, which is overwritten while the arguments are read.
void compose(const char* fmt, std::va_list ap) {
  std::vsnprintf(RAPORT_Buf, sizeof RAPORT_Buf, fmt, ap);
}

// Adds no line end, so each message has to bring its own.
void print_table(const char (*tab)[RAPORT_SLOT], int count) {
  for (int i = 0; i < count; ++i) CON_Puts(tab[i]);
}

}  // namespace

void RAPORT_AddError(const char* msg) { add(Table::Errors, Form::Ekran, msg); }
void RAPORT_AddWarning(const char* msg) { add(Table::Warnings, Form::Ekran, msg); }
void RAPORT_AddErrorSter(const char* msg) { add(Table::Errors, Form::Ster, msg); }
void RAPORT_AddWarningSter(const char* msg) { add(Table::Warnings, Form::Ster, msg); }
void RAPORT_AddErrorProjekt(const char* msg) { add(Table::Errors, Form::Projekt, msg); }
void RAPORT_AddWarningProjekt(const char* msg) { add(Table::Warnings, Form::Projekt, msg); }

void RAPORT_GetError() { print_table(RAPORT_ERROR_TAB, RAPORT_LicznikError); }
void RAPORT_GetWarning() { print_table(RAPORT_WARNING_TAB, RAPORT_LicznikWarning); }

// The flag is tested first, so a report switched off leaves RAPORT_Buf and the tables as they
// were.
#define RAPORT_DEFINE(fn, flag, sink)      \
  void fn(const char* fmt, ...) {          \
    if (!(flag)) return;                   \
    std::va_list ap;                       \
    va_start(ap, fmt);                     \
    compose(fmt, ap);                      \
    va_end(ap);                            \
    sink(RAPORT_Buf);                      \
  }

RAPORT_DEFINE(RAPORT_Error, KOMPIL_DispError, RAPORT_AddError)
RAPORT_DEFINE(RAPORT_Warning, KOMPIL_DispWarning, RAPORT_AddWarning)
RAPORT_DEFINE(RAPORT_ErrorSter, KOMPIL_DispError, RAPORT_AddErrorSter)
RAPORT_DEFINE(RAPORT_WarningSter, KOMPIL_DispWarning, RAPORT_AddWarningSter)
RAPORT_DEFINE(RAPORT_ErrorProjekt, KOMPIL_DispError, RAPORT_AddErrorProjekt)
RAPORT_DEFINE(RAPORT_WarningProjekt, KOMPIL_DispWarning, RAPORT_AddWarningProjekt)
RAPORT_DEFINE(RAPORT_ErrorAlways, true, RAPORT_AddError)
RAPORT_DEFINE(RAPORT_WarningAlways, true, RAPORT_AddWarning)

#undef RAPORT_DEFINE

void KOMPIL_SetObiektName(const char* name) {
  std::strncpy(KOMPIL_ObiektName, name, sizeof KOMPIL_ObiektName - 1);
  // strncpy writes no closing zero when the name has 31 characters or more.
  KOMPIL_ObiektName[sizeof KOMPIL_ObiektName - 1] = '\0';
}

namespace {

// Quiet mode: the line being written, held until its end decides.
struct Cisza {
  bool on = false;
  // Looked at when a line ends, not when its text arrives, so it must still be set at the newline.
  bool przepusc = false;
  std::string line;
} cisza;

bool wazna(const std::string& line) {
  return cisza.przepusc || line.find("ERROR") != std::string::npos || line.find("WARNING") != std::string::npos;
}

// Gathers text across calls, so a line written in pieces is judged whole: "Ekran 1\nERR" drops the
// first line and holds "ERR" until a newline comes.
void cichy_zapis(const char* text, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    cisza.line += text[i];
    if (text[i] != '\n') continue;
    if (wazna(cisza.line)) std::fwrite(cisza.line.data(), 1, cisza.line.size(), CON_Sink);
    cisza.line.clear();
  }
}

}  // namespace

void CON_Printf(const char* fmt, ...) {
  std::va_list ap;
  va_start(ap, fmt);
  if (!cisza.on) {
    std::vfprintf(CON_Sink, fmt, ap);
  } else {
    char text[2048];
    const int n = std::vsnprintf(text, sizeof text, fmt, ap);
    // vsnprintf returns the uncut length, so 3000 characters are taken as the 2047 that fit; a
    // negative result writes nothing.
    if (n > 0) cichy_zapis(text, std::min(static_cast<std::size_t>(n), sizeof text - 1));
  }
  va_end(ap);
}

void CON_Puts(const char* text) {
  if (cisza.on)
    cichy_zapis(text, std::strlen(text));
  else
    std::fputs(text, CON_Sink);
}

void CON_Line(const char* text) {
  CON_Puts(text);
  CON_Puts("\n");
}

// A line held in quiet mode stays held.
void CON_Flush() { std::fflush(CON_Sink); }

// Both directions start from a fresh state, so CON_Przepusc has to be called after this, and
// switching on twice drops a pending line.
void CON_Cicho(bool on) {
  if (!on && cisza.on && !cisza.line.empty() && wazna(cisza.line)) {
    std::fwrite(cisza.line.data(), 1, cisza.line.size(), CON_Sink);
    std::fputc('\n', CON_Sink);
  }
  cisza = Cisza{};
  cisza.on = on;
}

void CON_Przepusc(bool on) { cisza.przepusc = on; }

// The sink, the observer and the quiet mode are kept. With the display flags at 0, only the Always
// forms and direct RAPORT_Add calls record until a pass sets them.
void RAPORT_Reset() {
  std::memset(RAPORT_ERROR_TAB, 0, sizeof RAPORT_ERROR_TAB);
  std::memset(RAPORT_WARNING_TAB, 0, sizeof RAPORT_WARNING_TAB);
  RAPORT_LicznikError = 0;
  RAPORT_LicznikWarning = 0;
  std::memset(RAPORT_Buf, 0, sizeof RAPORT_Buf);
  KOMPIL_DispError = KOMPIL_DispWarning = KOMPIL_DisplayInfoObiekt = 0;
  KOMPIL_NrEkranu = KOMPIL_IdEkranu = KOMPIL_NrLiniPlikuEkranu = 0;
  KOMPIL_NrSterownika = KOMPIL_IdSterownika = KOMPIL_NrLiniPliku = 0;
  KOMPIL_NrLiniPlikuObiektu = KOMPIL_IdObiektu = KOMPIL_ErrorLine = 0;
  std::memset(KOMPIL_ObiektName, 0, sizeof KOMPIL_ObiektName);
  KOMPIL_Error = KOMPIL_Warning = 0;
}
