// Readers of the TrueType tables head, hhea, maxp, post, OS/2, hmtx, name
// and kern: the table's big-endian bytes (as find_sfnt_table gives them)
// become a freshly allocated host-order record.
//
//   SfntTable* t;
//   HeadRecord* head = nullptr;
//   if (find_sfnt_table(f, sfnt_tag("head"), &t)) st = parse_head_table(t->data, t->length, &head);
//   ... head->unitsPerEm ...
//   free_head_table(&head);      // also after a failure; null accepted
//
// Every reader takes the table's length and reads nothing beyond it: a
// table shorter than the layout it reads (a 6-byte maxp of a CFF font, a
// 68-byte OS/2) gives 7006 with the record zero-filled. The caller frees
// the record with the matching free routine even after a failure.
#pragma once

#include <cstdint>
#include <string>

#include "import/sfnt/sfnt_file.h"

struct HeadRecord {
  std::uint32_t version, fontRevision, checkSumAdjustment, magicNumber;
  std::uint16_t flags, unitsPerEm;
  std::uint32_t created;   // low half of the 64-bit date (bytes 24..27)
  std::uint32_t modified;  // low half (bytes 32..35)
  std::int16_t xMin, yMin, xMax, yMax;
  std::uint16_t macStyle, lowestRecPPEM;
  std::int16_t fontDirectionHint, indexToLocFormat, glyphDataFormat;
};

struct HheaRecord {
  std::uint32_t version;
  std::int16_t ascender, descender, lineGap;
  std::uint16_t advanceWidthMax;
  std::int16_t minLeftSideBearing, minRightSideBearing, xMaxExtent;
  std::int16_t caretSlopeRise, caretSlopeRun, caretOffset;
  std::int16_t reserved[4];
  std::int16_t metricDataFormat;
  std::uint16_t numberOfHMetrics;
};

struct MaxpRecord {
  std::uint32_t version;
  std::uint16_t numGlyphs, maxPoints, maxContours, maxCompositePoints, maxCompositeContours, maxZones,
      maxTwilightPoints, maxStorage, maxFunctionDefs, maxInstructionDefs, maxStackElements, maxSizeOfInstructions,
      maxComponentElements, maxComponentDepth;
};

struct PostRecord {
  std::uint32_t version;      // 16.16
  std::int32_t italicAngle;   // 16.16 degrees
  std::int16_t underlinePosition, underlineThickness;
  std::uint32_t isFixedPitch, minMemType42, maxMemType42, minMemType1, maxMemType1;
};

struct Os2Record {
  std::uint16_t version;
  std::int16_t xAvgCharWidth;
  std::uint16_t usWeightClass, usWidthClass, fsType;
  std::int16_t ySubscriptXSize, ySubscriptYSize, ySubscriptXOffset, ySubscriptYOffset;
  std::int16_t ySuperscriptXSize, ySuperscriptYSize, ySuperscriptXOffset, ySuperscriptYOffset;
  std::int16_t yStrikeoutSize, yStrikeoutPosition, sFamilyClass;
  std::uint8_t panose[10];
  std::uint32_t ulUnicodeRange1, ulUnicodeRange2, ulUnicodeRange3, ulUnicodeRange4;
  std::uint8_t achVendID[4];
  std::uint16_t fsSelection, usFirstCharIndex, usLastCharIndex;
  std::int16_t sTypoAscender, sTypoDescender, sTypoLineGap;
  std::uint16_t usWinAscent, usWinDescent;
  // From bytes 78..85 for version 1 only; both 1 for every other version.
  std::uint32_t ulCodePageRange1, ulCodePageRange2;
  // From bytes 86..89 for version 2 and later; 0 otherwise.
  std::int16_t sxHeight, sCapHeight;
};

struct HmtxEntry {
  std::uint16_t advanceWidth;
  std::int16_t lsb;
};

struct NameRecord {
  std::int16_t platformID, encodingID;
  std::uint16_t languageID, nameID;
  char* string;  // owned, NUL-terminated single bytes
};
struct NameTable {
  std::uint16_t format;  // always 0 when read
  std::uint16_t count;   // records completed
  NameRecord* records;
};

struct KernSubtable {
  std::uint16_t version;     // its own version in the Windows form, 0 otherwise
  std::uint32_t length;      // subtable bytes, header included
  std::uint16_t format;
  std::uint16_t coverage;    // as stored
  std::uint16_t tupleIndex;  // 0 in the Windows form
  std::uint16_t* body;       // owned, host-order words, or null
  std::uint32_t bodyWords;   // words in body
};
struct KernTable {
  std::uint16_t version;  // 0 Windows form, 1 the 16.16 form
  std::uint16_t minor;
  std::uint32_t nTables;
  KernSubtable* subtables;
};

// Fixed layouts: head 54 bytes, hhea 36, maxp 32, post 32, OS/2 78 (86 for
// version 1). 0, 7002, or 7006 for a shorter table.
TtStatus parse_head_table(const std::uint8_t* data, std::uint32_t length, HeadRecord** out);
TtStatus parse_hhea_table(const std::uint8_t* data, std::uint32_t length, HheaRecord** out);
TtStatus parse_maxp_table(const std::uint8_t* data, std::uint32_t length, MaxpRecord** out);
TtStatus parse_post_table(const std::uint8_t* data, std::uint32_t length, PostRecord** out);
TtStatus parse_os2_table(const std::uint8_t* data, std::uint32_t length, Os2Record** out);
void free_head_table(HeadRecord** p);
void free_hhea_table(HheaRecord** p);
void free_maxp_table(MaxpRecord** p);
void free_post_table(PostRecord** p);
void free_os2_table(Os2Record** p);

// numGlyphs entries: the long metrics, then the last advance width with
// the leftSideBearing array. 7006 (no array) when numberOfHMetrics is 0 or
// above numGlyphs, or the table is shorter than the counts ask.
TtStatus parse_hmtx_table(const std::uint8_t* data, std::uint32_t length, std::uint16_t numGlyphs,
                          std::uint16_t numberOfHMetrics, HmtxEntry** out);
void free_hmtx_table(HmtxEntry** p);

// Format 0 only (7015 for another format or no data, the table empty).
// Platform 3 strings are UTF-16BE turned into cp1252 bytes
// (unicode_to_cp1252), others copied as they are. A record whose string
// lies outside the table is left out; record headers beyond the table end
// the list with 7006.
TtStatus parse_name_table(const std::uint8_t* data, std::uint32_t length, NameTable** out);
void free_name_table(NameTable** p);

// Version 0 (u16 nTables) and version 1 (16.16, u32 nTables) kern tables.
// Format 0 bodies: nPairs, searchRange, entrySelector, rangeShift, then
// nPairs (left, right, value) triples. Version 1 format 1: the state table
// packed as words and bytes (see the reader). A subtable length, nPairs or
// state offset that does not fit the table gives 7006; the subtables read
// so far are kept.
TtStatus parse_kern_table(const std::uint8_t* data, std::uint32_t length, KernTable** out);
void free_kern_table(KernTable** p);

// The string of the first 'name' record with this nameID (any platform),
// bytes of 128 or more replaced by blanks, into out (out_size bytes, always
// terminated). 0; 11 when the font has no 'name' (out empty); a reader
// status otherwise. No record: 0 with out empty.
int get_name_string(const SfntFile* f, std::uint16_t nameID, char* out, std::size_t out_size);

// The name records the imports read: platform 3, encoding 1, language 1033.
bool is_windows_english_name(const NameRecord& r, int name_id);
// A name text as one line: every byte of 0x80 or above and every control
// character as a blank, each line break (CR, LF, CR LF or a run of them)
// as one blank, line breaks at the end dropped.
std::string blanked_name_text(const char* s);
// The blanked text of the last Windows English record with this name ID
// into `dst` (dst_size bytes, terminated); unchanged when there is none or
// when `t` or `dst` is null or dst_size 0.
void copy_name_entry(const NameTable* t, int name_id, char* dst, std::size_t dst_size);

// A 16.16 value: the arithmetic high half plus the low half / 65536.
double fixed_to_double(std::uint32_t v);
// Rounds *count up to a multiple of 4 in place and returns it.
std::uint32_t round_up4(std::uint32_t* count);
