// Diagnostics report: recording of errors and warnings, the console sink,
// the per-pass display flags and the context counters of every message.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/common.h"

inline constexpr int RAPORT_MAX = 32;        // messages kept per table
inline constexpr int RAPORT_SLOT = 256;      // bytes per slot, 255 characters and a zero

extern char RAPORT_ERROR_TAB[RAPORT_MAX][RAPORT_SLOT];
extern char RAPORT_WARNING_TAB[RAPORT_MAX][RAPORT_SLOT];
extern int RAPORT_LicznikError;
extern int RAPORT_LicznikWarning;
extern char RAPORT_Buf[RAPORT_SLOT];

// Display flags, set per pass by PREKOMPIL_KonwertOpen.
extern std::uint8_t KOMPIL_DispError;
extern std::uint8_t KOMPIL_DispWarning;
extern std::uint8_t KOMPIL_DisplayInfoObiekt;

// Context of the messages.
extern std::int32_t KOMPIL_NrEkranu;
extern std::int32_t KOMPIL_IdEkranu;
extern std::int32_t KOMPIL_NrLiniPlikuEkranu;
extern std::int32_t KOMPIL_NrSterownika;
extern std::int32_t KOMPIL_IdSterownika;
extern std::int32_t KOMPIL_NrLiniPliku;
extern std::int32_t KOMPIL_NrLiniPlikuObiektu;
extern std::int32_t KOMPIL_IdObiektu;
extern std::int32_t KOMPIL_ErrorLine;
extern char KOMPIL_ObiektName[32];
extern std::int32_t KOMPIL_Error;
extern std::int32_t KOMPIL_Warning;

// The six recording operations: each puts its context prefix before the
// composed message and stores it, at most 32 per table, 255 characters each.
void RAPORT_AddError(const char* msg);
void RAPORT_AddWarning(const char* msg);
void RAPORT_AddErrorSter(const char* msg);
void RAPORT_AddWarningSter(const char* msg);
void RAPORT_AddErrorProjekt(const char* msg);
void RAPORT_AddWarningProjekt(const char* msg);

// Sees every message handed to the six operations, with its file kind,
// before the table takes it (also past the 32 kept); nullptr by default. The
// project checker uses it to place each message at its file and line.
enum class RaportPlik : std::uint8_t { Ekran, Sterownik, Projekt };
extern void (*RAPORT_Obserwator)(bool error, RaportPlik plik, const char* msg);

// Print the recorded messages to the console, in the order of recording.
void RAPORT_GetError();
void RAPORT_GetWarning();

// The reporting pattern in one place: compose the message into RAPORT_Buf
// (cut to 255 characters) and record it, only while the pass's flag is set.
// The screen forms (ekran/linia prefix) serve every object and parser message.
void RAPORT_Error(const char* fmt, ...) VXC_PRINTF(1, 2);
void RAPORT_Warning(const char* fmt, ...) VXC_PRINTF(1, 2);
void RAPORT_ErrorSter(const char* fmt, ...) VXC_PRINTF(1, 2);
void RAPORT_WarningSter(const char* fmt, ...) VXC_PRINTF(1, 2);
void RAPORT_ErrorProjekt(const char* fmt, ...) VXC_PRINTF(1, 2);
void RAPORT_WarningProjekt(const char* fmt, ...) VXC_PRINTF(1, 2);
// Composes and records without looking at the flags, for the few callers that
// record under another flag than the usual one (the caller tests it).
void RAPORT_ErrorAlways(const char* fmt, ...) VXC_PRINTF(1, 2);
void RAPORT_WarningAlways(const char* fmt, ...) VXC_PRINTF(1, 2);

// Sets KOMPIL_ObiektName, cut to its 31 characters.
void KOMPIL_SetObiektName(const char* name);

// Console: every progress line and report goes through here, so tests can
// take the output over. CON_Sink defaults to stdout.
extern std::FILE* CON_Sink;
void CON_Printf(const char* fmt, ...) VXC_PRINTF(1, 2);
void CON_Puts(const char* text);  // no newline added
void CON_Line(const char* text);  // text and a newline
void CON_Flush();

// Quiet console (vxc --quiet). While it is on, only whole lines that carry an
// "ERROR" or a "WARNING" reach the sink, and whatever the driver lets through
// (the result, the messages and the memory report); progress lines are
// dropped. Turning it off writes out a pending line that qualifies. Off by
// default: then every text goes to the sink at once, as always.
void CON_Cicho(bool on);
void CON_Przepusc(bool on);

// Empties the tables and sets every counter, flag and name to its start value.
void RAPORT_Reset();
