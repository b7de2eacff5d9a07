// Krastel: ZK font files through a BrennoFileAccessParam (outside/plindo),
// with the calls and statuses of Zeprin (outside/zeprin/zeprin.h): open,
// index, read by number or "next ", save, close.
//
// ZK points carry the codes 12 contour start, 13 corner, 14 curve and 15
// tangent. The ZK record keeps x relative to the character's x minimum, so a
// character reads back with its x minimum at 0 and its left side bearing as
// written. A path where no font is yet gives a new, empty ZK font (body size
// 15000). A record of kind 1 opens a ZI tagged font, read only: the header
// has its body size (word 60), heights (59, 61, 62) and character count
// (58); the index lists its characters; writes give status 1.
#pragma once

#include <cstdint>

#include "fontfiles/zkchardata.h"
#include "outside/plindo/plindo.h"

#define KRASTEL_API __attribute__((visibility("default")))

KRASTEL_API int Krastel_OpenFont(BrennoFileAccessParam* acc, std::uint16_t* header);
KRASTEL_API int Krastel_GetRecIndex(BrennoFileAccessParam* acc, std::uint16_t* header, HGLOBAL* index);
KRASTEL_API int Krastel_GetCharKXY(BrennoFileAccessParam* acc, std::int32_t number, ZKCharData* ch);
KRASTEL_API int Krastel_SaveCharKXY(BrennoFileAccessParam* acc, std::int32_t number, const ZKCharData* ch);
KRASTEL_API int Krastel_CloseFont(BrennoFileAccessParam* acc);

// ---- page layout of a printed font ------------------------------------------

// One placed character: its number, x from the left page edge and y from
// the lower page edge in 1/10000 mm, and the font: 1..n a proof font, any
// other value the document's own font.
struct PrintPlacement {
  std::int32_t number, x, y, font;
};
struct PrintLine {
  std::int32_t count;
  std::int32_t reserved;
  PrintPlacement* placements;  // malloc'd; the caller frees it
};
struct PrintPage {
  std::int32_t count;
  std::int32_t reserved;
  PrintLine* lines;  // malloc'd; the caller frees it
};
struct PrintPageTable {
  std::int32_t pageCount;
  std::int32_t reserved;
  PrintPage* pages;  // malloc'd; the caller frees it
  float scale;       // the caller sets 0
  std::int32_t one;  // the caller sets 1
  std::int32_t lines, characters;  // totals
};

// Lays the characters out on pages. layout (1/10 mm): [0] number of
// characters in `numbers`, [1], [2] unused (230, 300), [3] right limit,
// [4] upper limit (from the lower page edge), [5] direction (1 lines from
// left to right, 2 columns from top to bottom), [6] line spacing, [7]
// character spacing. *sizeMm is the character size. Characters start 20 mm
// from the left and run to the right limit, lines from the upper limit down
// to 20 mm above the lower edge, then a new page. Without proof fonts
// (nProof 0) every character is placed once in the document's font; with
// them the whole list is placed for the document and then for each proof
// font, each block starting a new line, or (lineMode nonzero) each line
// repeated in every font. Returns 0, 1 for bad arguments (table left empty)
// or 17 when memory runs out (table freed and empty).
KRASTEL_API int Krastel_PrintPos_mfm(BrennoFileAccessParam* doc, BrennoFileAccessParam** proof, std::int32_t nProof,
                                     std::int32_t lineMode, const std::int32_t* numbers, const float* sizeMm,
                                     const std::int32_t* layout, PrintPageTable* table);
