// Drusk: SC fonts, read only, in our record-file layout.
//
// An SC font is a record file (fontfiles/record_file.h) with format code
// "SC" and the 19-word metrics block, so its header is 79 words (158 bytes;
// word 58 the number of characters, word 60 the body size). A character
// record is stored as the record layer stores any (fontfiles/char_record.h):
// the 17 header words (3 number, 7 point count, 8 advance width, 9 left side
// bearing, 10 black width, 11 right side bearing, 12..15 extrema, 16 scale
// 1), the contour directory (per contour its first point's data position
// and its point count) and the point area of int16 x, y pairs: a polygon
// outline in whole font units.
//
// Calls (all with a BrennoFileAccessParam, unit acc->m_nUnit, path
// acc->m_szFilePath; the I/O buffer must be allocated):
//   Drusk_OpenFont(acc, header)      opens read-only; copies the 158 header
//                                    bytes to `header` (may be null)
//   Drusk_GetRecIndex(acc, header, &index)  a new handle of 3-word entries
//                                    (number unsigned, record, word); header
//                                    word 58 (when given) set to the count
//   Drusk_GetChar(acc, n, sc)        character n into sc (its blocks
//                                    replaced by full-size new ones)
//   Drusk_CloseFont(acc)             closes the unit
// Statuses: 0, or those of the record layer (2 missing, 3 damaged or not an
// SC font, 17 no room, 18 not found), 6 no open font, 7 no I/O buffer; also
// stored in acc->m_nStatus. A character that cannot be read leaves sc empty
// (no blocks, counts 0). Counts past the record or the blocks are refused
// (status 3), never followed.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "outside/drusk/scchardata.h"
#include "outside/plindo/plindo.h"

extern "C" {
DRUSK_API int Drusk_OpenFont(BrennoFileAccessParam* acc, void* header);
DRUSK_API int Drusk_GetRecIndex(BrennoFileAccessParam* acc, void* header, HGLOBAL* index);
DRUSK_API int Drusk_GetChar(BrennoFileAccessParam* acc, int number, SCCharData* sc);
DRUSK_API int Drusk_CloseFont(BrennoFileAccessParam* acc);
}

namespace drusk {

constexpr int kHeaderBytes = 158;

// One character for the writer: contours of whole-unit points.
struct Glyph {
  int number = 0;
  int lsb = 0, rsb = 0, advance = 0;
  std::vector<std::vector<std::pair<int, int>>> contours;
};

// Writes a new SC font (replacing `path` only when complete: the record
// layer saves through a temporary file) with the body size and glyphs, on
// record-file unit `unit`. Extrema and black width come from the points;
// coordinates outside the 16-bit range are refused (status 17). Returns the
// record layer's status.
DRUSK_API int WriteSCFont(const std::string& path, const std::string& name, int body, const std::vector<Glyph>& glyphs,
                          int unit);

// The SC font of a BE font: every character read through Zeprin (units
// `unit` and `unit` + 1), its cubic sections flattened into `steps` straight
// pieces each, rounded to whole units, side bearings and advance width kept.
// Returns 0 or the first failing status: an index that cannot be read, or
// the status of the first character that cannot be read (the others are
// still written; none read: no SC font is made). *count (may be null) gets
// the number of characters written.
DRUSK_API int SCFromBE(const std::string& bePath, const std::string& scPath, int steps, int unit, int* count);

}  // namespace drusk
