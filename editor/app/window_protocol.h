// The one calling protocol of Glimret's windows on a BE font (the document,
// the font window, its cells, the font administration, the metrics
// windows): Plindo's access record with Zeprin's BE file functions.
//
//   BrennoFileAccessParam rec;                 // kind, path, unit and flag set
//   std::uint16_t header[72];
//   HGLOBAL index = nullptr;
//   int count = 0;
//   glimret::OpenFont(rec, header, index, count);   // "read " afterwards
//   int number = glimret::IndexCharNumber(index, 0);
//   glimret::WriteChar(rec, number, ch);            // "write" around the call
//   glimret::DeleteChar(rec, header, index, number);
//   glimret::CloseFont(rec, index);
//
// The record index is outside data: entries are 6 bytes (three 16-bit
// words, the first the character number, unsigned), and a block shorter
// than word 58 says is read only as far as it goes. Statuses are Zeprin's
// (outside/plindo/font_access.h), 0 for success.
#pragma once

#include <cstdint>
#include <string>

#include "outside/plindo/plindo.h"

namespace glimret {

// Header words and bytes the windows use.
constexpr int kHeaderCount = 58;       // number of characters
constexpr int kHeaderCapHeight = 59;
constexpr int kHeaderBodySize = 60;    // the font's em
constexpr int kHeaderXHeight = 61;
constexpr int kHeaderDistance = 62;
constexpr int kHeaderTextDistance = 63;
constexpr int kHeaderStem = 64;
constexpr int kHeaderAngle = 65;       // tenths of a degree, signed
constexpr int kHeaderAverageWidth = 67;
constexpr int kFontNameByte = 18;      // font name text, bytes 18 to 95
constexpr int kFontNameField = 78;     // 77 text bytes and a NUL
constexpr int kIndexEntryBytes = 6;

// Step 1: AllocIOBuffer, Zeprin_OpenFont into `header`, Zeprin_GetRecIndex
// into `index` (a previous index is freed first), count := header word 58,
// mode "read ". The caller has set kind, path, unit and flag. Returns the
// open's status (nonzero: the font is not open; index stays null).
int OpenFont(BrennoFileAccessParam& rec, std::uint16_t* header, HGLOBAL& index, int& count);

// After an add: closes the font and runs the open again on the same record,
// so the header and the index are those of the file.
int ReopenFont(BrennoFileAccessParam& rec, std::uint16_t* header, HGLOBAL& index, int& count);

// Step 2: reads character `number` into `ch` (its blocks released first).
int ReadChar(BrennoFileAccessParam& rec, int number, ZKCharData& ch);

// Step 3: writes `ch` under `number` with "write" in the mode, the previous
// mode text restored afterwards.
int WriteChar(BrennoFileAccessParam& rec, int number, const ZKCharData& ch);

// Whether two characters hold the same outline and widths: their metric
// lines, points (kind, x, y) and contour tables, and, for characters
// without metric lines, their width words (with lines those follow from the
// lines and the points). Numbers, dates, selections and the editor block
// are not compared. Blocks shorter than the point count say the characters
// differ.
bool SameCharacterContent(const ZKCharData& a, const ZKCharData& b);

// Step 4: Zeprin_SaveCharKXY_New(flag ...); *exists set when flag 1 found the
// number in the font (nothing written then). The caller reopens.
int AddChar(BrennoFileAccessParam& rec, int flag, int number, const ZKCharData& ch, bool* exists = nullptr);

// Step 5: "del  " around Zeprin_DeleteChar, then the index reloaded and
// header word 58 one less, never below 0 (the window's own character count
// is the window's to change). A delete that the font refuses changes
// nothing: the index and word 58 stay as they were, and its status is
// returned.
int DeleteChar(BrennoFileAccessParam& rec, std::uint16_t* header, HGLOBAL& index, int number);

// Step 7: Plindo_UpdateFontHeader with the record's locked I/O buffer.
int UpdateHeader(BrennoFileAccessParam& rec, const std::uint16_t* header);

// Step 8: Zeprin_CloseFont when the font is open; frees the index.
int CloseFont(BrennoFileAccessParam& rec, HGLOBAL& index);

// Entries the index block really holds.
int IndexEntries(HGLOBAL index);
// Entries to walk: word 58's count, but never more than the block holds.
int IndexWalkCount(HGLOBAL index, int count);
// Character number of the entry at `position` (0-based), -1 outside the block.
int IndexCharNumber(HGLOBAL index, int position);

// The font name of the header (bytes 18 on, up to the NUL or the field's end).
std::string FontName(const std::uint16_t* header);
// Stores `name` at byte 18, cut to 77 bytes and always NUL-terminated, the
// rest of the 78-byte field zeroed; header words 48 on are never touched.
void SetFontName(std::uint16_t* header, const std::string& name);

}  // namespace glimret
