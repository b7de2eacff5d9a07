// Zeprin: BE font files through a BrennoFileAccessParam (outside/plindo).
//
//   BrennoFileAccessParam r;              // kind 2, mode "read "
//   std::strcpy(r.m_szFilePath, path); r.m_nUnit = 99; r.m_nFlag = 1;
//   r.AllocIOBuffer();
//   std::uint16_t header[72];
//   Zeprin_OpenFont(&r, header);          // a missing or empty file: new BE font
//   Zeprin_GetCharKXY(&r, 65, &ch);       // "read ": character 65
//   Zeprin_SaveCharKXY(&r, 65, &ch);      // writes whatever the mode text says
//   Zeprin_CloseFont(&r);                 // saves what changed, closes
//
// Every call returns a status and stores it in r.m_nStatus (0 success; the
// codes of outside/plindo/font_access.h). Failures other than "no such
// character" (18) and "exists" (19) are also shown in a message box. The
// characters are ZKCharData records (fontfiles/zkchardata.h) with BE point
// codes 12 start, 13 anchor, 14 control, 15 smooth anchor, stored as they are;
// a font whose format code is of the ZK family (ZK, RO, SB) is read and
// written with its own codec, so the guide-line and body-size helpers may
// open any record-file font through Zeprin.
//
// Character numbers are 0..65534; the file stores numbers above 32767 as
// the number minus 65535, and every call here gives and takes the number
// itself (the index entries and header word 3 of a character unsigned).
#pragma once

#include <cstdint>

#include "fontfiles/zkchardata.h"
#include "outside/plindo/plindo.h"

#define ZEPRIN_API __attribute__((visibility("default")))

// Opens the font at acc->m_szFilePath on acc->m_nUnit and copies its 72
// header words to header (may be null). A path where no font is yet gives a
// new, empty font that exists on disk at once: BE (body size 1000), or ZK
// (15000) for a record of kind 0. A flag
// of 4 opens read-only and never creates.
ZEPRIN_API int Zeprin_OpenFont(BrennoFileAccessParam* acc, std::uint16_t* header);

// A new global-memory handle (the caller frees it) with one entry of three
// 16-bit words a character in record order: number (unsigned), record,
// word. header word 58 (header may be null) is set to the entry count.
ZEPRIN_API int Zeprin_GetRecIndex(BrennoFileAccessParam* acc, std::uint16_t* header, HGLOBAL* index);

// Mode "read " (or anything but "next "): reads character `number`. Mode
// "next ": reads the character after `number` (-1: the first). The
// record's blocks are released first; its header word 3 becomes the
// number read. When there is none (18), the record is left empty with the
// number it had, so a "next " loop ends on a number that repeats or is 0.
ZEPRIN_API int Zeprin_GetCharKXY(BrennoFileAccessParam* acc, std::int32_t number, ZKCharData* ch);

// Stores ch under `number`, replacing a character there, whatever the mode
// text says. The point count, extrema and black width are taken from the
// points; when the record's side-bearing lines are set (either nonzero) the
// side bearings and the advance width follow from them.
ZEPRIN_API int Zeprin_SaveCharKXY(BrennoFileAccessParam* acc, std::int32_t number, const ZKCharData* ch);

// flag 1: adds the character, or sets *out1 = 19 and writes nothing when
// the number exists; flag 0: as Zeprin_SaveCharKXY. *out1 is the status,
// *out2 the number of characters of the font afterwards (either may be
// null).
ZEPRIN_API int Zeprin_SaveCharKXY_New(std::int32_t flag, BrennoFileAccessParam* acc, std::int32_t number,
                                      const ZKCharData* ch, std::int32_t* out1, std::int32_t* out2);

// Removes character `number` (18 when it is not there). `scratch` is not
// needed and may be null. Header word 58 of the caller's header copy is the
// caller's to update.
ZEPRIN_API int Zeprin_DeleteChar(BrennoFileAccessParam* acc, std::int32_t number, ZKCharData* scratch);

// Writes what changed to the file now.
ZEPRIN_API int Zeprin_SaveFont(BrennoFileAccessParam* acc);

// Saves what changed (characters, or header words changed in the I/O
// buffer), closes the unit; the file is then complete and may be moved.
ZEPRIN_API int Zeprin_CloseFont(BrennoFileAccessParam* acc);

// Record-level BE character access (fontfiles/be_codec.h rwbbe), for the
// callers that address a record file by unit themselves.
extern "C" ZEPRIN_API void rwbbe_(const char* op, const int* unit, int* number, char* mode, const char* format,
                                  const float* p, std::int16_t* buffer, const int* capacity, float* header,
                                  std::int16_t* dir, const int* dir_cap, std::int16_t* area, const int* area_cap,
                                  std::int16_t* codes, float* x, float* y, const int* point_cap, int* status,
                                  int op_len, int mode_len, int format_len);
