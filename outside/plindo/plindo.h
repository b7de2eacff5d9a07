// Plindo: the suite's common classes. This header holds the file-access
// record through which the font-file libraries (Zeprin for BE fonts,
// Krastel for ZK and ZI fonts) are addressed, and the font and contour
// header helpers.
//
// Calling order on one record: construct; set the kind, path, unit and flag;
// AllocIOBuffer(); X_OpenFont(&record, header); reads and writes through the
// X_ calls; X_CloseFont(&record); destroy. One record addresses one font at
// a time; two fonts open at the same time need different unit numbers.
#pragma once

#include <climits>
#include <cstdint>

#include "fontfiles/zkchardata.h"
#include "platform/core/winmem.h"

#define PLINDO_API __attribute__((visibility("default")))

namespace plindo {
struct OpenFontState;
}

// File kinds of the record.
enum BrennoFileKind : std::int32_t { kFileKindZK = 0, kFileKindZI = 1, kFileKindBE = 2, kFileKindSC = 3 };

// The access record. The public fields are those the callers set or read,
// in this order; the record keeps its own state behind them.
class PLINDO_API BrennoFileAccessParam {
 public:
  BrennoFileAccessParam();   // kind 2, empty path, mode "read ", unit 0, flag 0
  ~BrennoFileAccessParam();  // closes a font still open (saving what was written), frees the I/O buffer
  BrennoFileAccessParam(const BrennoFileAccessParam&) = delete;
  BrennoFileAccessParam& operator=(const BrennoFileAccessParam&) = delete;

  // Gives the record its I/O buffer (kIOBufferWords 16-bit words, zeroed),
  // which the open fills with the font's header and, for fonts that fit, the
  // whole file. A record that still holds a buffer keeps it. Returns 1, or
  // 0 when no memory could be had (the handle stays 0).
  int AllocIOBuffer();

  std::int32_t m_nFileKind;   // 0 ZK, 1 ZI, 2 BE (or other), 3 SC
  char m_szFilePath[PATH_MAX];  // the font file, zero-terminated (any path the system takes)
  char m_szMode[5];           // "read ", "next ", "write", "del  ": not terminated
  std::int32_t m_nUnit;       // record-file unit 1..99, unique among open fonts
  char m_cAccess;             // record-file access letter, set by the open
  std::int32_t m_nFlag;       // set to 1 (or 4 for background reads) before the open
  HGLOBAL m_hIOBuffer;        // the I/O buffer; 0 until AllocIOBuffer
  std::int32_t m_nStatus;     // status of the last operation, 0 success

  plindo::OpenFontState* m_pOpen;  // the library's state of the open font; null when none

  static constexpr int kIOBufferWords = 1 << 20;  // 2 MiB: most fonts are held whole
};

// Words of the font header that the open calls deliver: the fixed part of
// the record file's header (see fontfiles/font_header.h).
constexpr int kFontHeaderWords = 72;

// Brings the header record of the open font whose locked I/O buffer is
// `buffer` up to the caller's 72-word `header`: the name and text area
// (words 2 to 48), the creation date (50 to 52) and the metric words (59 to
// 67, or to 71 for a 19-word metrics block) are taken over; the words that
// describe the file itself (lengths, format code, change date, character
// count, index and end position) stay as the font has them, so that a stale
// or zeroed header can never damage the index. The change reaches the file
// when the font is saved or closed. Returns 0, or 3 when the buffer does not
// hold a valid header (nothing is changed), 1 for a null argument.
PLINDO_API int Plindo_UpdateFontHeader(const std::uint16_t* header, void* buffer);

// Copies the character's contour headers to `dest`, which holds contour
// count * 12 + 4 bytes: the directory length (2 + 6n, block/word form, as
// header words 17 and 18) and six 16-bit words a contour (ContourEntry).
// Returns the bytes written, or -1 for a null argument or an unreadable
// contour table (nothing is written then).
PLINDO_API int Plindo_CopyContourHeader(const ZKCharData* ch, void* dest);

// Copies the character's header to `dest`, a block of 400 bytes: the 19
// header words of the stored record (ZKCharData::m_header, words 0 to 18),
// then the left and the right side-bearing line (int32 each), then zeros to
// the end of the block. Returns 400, or -1 for a null argument.
PLINDO_API int Plindo_CopyCharHeader(const ZKCharData* ch, void* dest);
constexpr int kCharHeaderBlockBytes = 400;
