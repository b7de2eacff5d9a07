// The SFNT container: the one in-memory form of a TrueType or OpenType font
// file. The import opens a file and looks tables up by tag; the TrueType
// generation creates an empty container, adds the tables it builds and
// writes the font.
//
//   SfntFile* f = nullptr;
//   TtStatus st = open_sfnt_file(&f, "DejaVuSans.ttf");   // 0, or 7010/7011/7014 with f
//   SfntTable* head;
//   if (find_sfnt_table(f, sfnt_tag("head"), &head)) use(head->data, head->length);
//   write_sfnt_file(f, "copy.ttf");
//   free_sfnt_file(&f);
//
// Table data stay big-endian, exactly as in the file. Every table buffer
// holds the length rounded up to a multiple of 4 (the padding is zero when
// the container allocated it) and comes from tt_malloc; a buffer handed to
// add_sfnt_table must hold round_up4(length) bytes and passes to the
// container on success.
//
// The directory is kept as the file has it: a file whose directory is not
// in ascending tag order is not re-sorted, and a lookup stops at the first
// record with a greater tag. add_sfnt_table keeps a sorted directory sorted.
//
// Four values are kept in step with the tables: head.modified (low 32
// bits, seconds since 1904), hhea.numberOfHMetrics, maxp.numGlyphs (the
// cache: written into the tables by write_sfnt_file) and
// head.checkSumAdjustment (recomputed at every write).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

// Statuses of all TrueType code (0 success).
using TtStatus = std::uint16_t;
constexpr TtStatus kTtMissingTable = 7000;  // a table a builder depends on is missing
constexpr TtStatus kTtDuplicate = 7001;     // a table with this tag is already there
constexpr TtStatus kTtNoMemory = 7002;
constexpr TtStatus kTtCannotOpen = 7003;    // a file cannot be opened
constexpr TtStatus kTtReadError = 7004;     // file too short or a table beyond its end
constexpr TtStatus kTtWriteError = 7005;    // nothing to write, cannot create, write failed
constexpr TtStatus kTtBadValue = 7006;      // a required table or value missing or out of range
constexpr TtStatus kTtNoCmap = 7008;
constexpr TtStatus kTtNoHead = 7010;        // open: no 'head'
constexpr TtStatus kTtNoHhea = 7011;        // open: no 'hhea'
constexpr TtStatus kTtNoMaxp = 7014;        // open: no 'maxp'
constexpr TtStatus kTtBadName = 7015;       // a 'name' table not of format 0, or none

// A tag as the directory compares it: the four bytes read big-endian.
constexpr std::uint32_t sfnt_tag(const char (&t)[5]) {
  return (std::uint32_t(std::uint8_t(t[0])) << 24) | (std::uint32_t(std::uint8_t(t[1])) << 16) |
         (std::uint32_t(std::uint8_t(t[2])) << 8) | std::uint32_t(std::uint8_t(t[3]));
}

struct SfntTable {
  std::uint8_t* data = nullptr;  // owned, round_up4(length) bytes
  std::uint32_t tag = 0;
  std::uint32_t checkSum = 0;    // as read; the computed sum once written
  std::uint32_t offset = 0;      // as read; not used when writing
  std::uint32_t length = 0;      // unrounded
};

struct SfntDirectory {
  std::uint32_t version = 0x00010000;
  std::uint16_t numTables = 0;
  std::uint16_t searchRange = 0, entrySelector = 0, rangeShift = 0;
  std::vector<SfntTable> tables;  // numTables records
};

struct SfntCache {
  std::uint32_t modified = 0;          // low half of head.modified
  std::uint16_t numberOfHMetrics = 0;  // hhea byte 34
  std::uint16_t numGlyphs = 0;         // maxp byte 4
};

struct SfntFile {
  std::string path;
  std::FILE* file = nullptr;  // open only inside open/write
  SfntDirectory* directory = nullptr;
  SfntCache* cache = nullptr;
};

// Opens a font file and reads every table. The offset table, the table
// records and every table are checked against the file's size before
// anything is allocated (7004); a last table that lacks only its padding
// opens with zero padding. 7003 when the file cannot be opened. On 0 and
// on 7010, 7011, 7014 (head, hhea, maxp missing; the last of these wins)
// *out holds the container for the caller to free; otherwise *out is null.
TtStatus open_sfnt_file(SfntFile** out, const char* path);
// The same from bytes in memory (path recorded as given, may be null).
TtStatus open_sfnt_memory(SfntFile** out, std::span<const std::uint8_t> bytes, const char* path = nullptr);

// What of a font file lies beyond its end, in words for a message: the
// offset table, the directory, or the first table that runs past the end
// ("table 'name' (bytes 8000 to 9120) runs past the end of the file of 8600
// bytes"); "" when all of it is there (or the file cannot be read).
std::string sfnt_damage(std::span<const std::uint8_t> bytes);
std::string sfnt_file_damage(const char* path);

// An empty container for output: version 0x00010000, no tables; the
// cached modified time is `unix_now()` (seconds since 1970; time() when
// null) + 2082844800. 0 or 7002 (then *out is null).
TtStatus new_sfnt_file(SfntFile** out, const char* path, std::int64_t (*unix_now)() = nullptr);

// Inserts a table at its sorted place (the offset is not copied). 0: the
// container owns `rec.data`; 7001 (tag present) and 7002: the caller keeps
// it and the directory is unchanged.
TtStatus add_sfnt_table(SfntFile* f, const SfntTable& rec);

// Scans the directory from the first record: 1 with *rec on the first
// record whose tag equals `tag`; 0 at the first greater tag or past the
// end, with *position (when given) the index at which it would go.
int find_sfnt_table(const SfntFile* f, std::uint32_t tag, SfntTable** rec, int* position = nullptr);

// Writes the container to `path` through a temporary file that replaces
// the target only when every byte is written. Checked before any file is
// touched: 7005 no container or no table; 7006 hhea (< 36 bytes), maxp
// (< 6) or head (< 36) missing, or the cached numberOfHMetrics 0 or above
// numGlyphs. Then the cache goes into hhea and maxp, head gets the cached
// modified time (high half 0) and the new checkSumAdjustment, the records
// their checksums, and the tables are written in directory order on 4-byte
// boundaries. 7005 when the file cannot be written (an existing file stays
// as it was). The container survives and can be written again.
TtStatus write_sfnt_file(SfntFile* f, const char* path);

// Frees every table, the directory, the cache and the container; sets *f
// to null. A null pointer is accepted.
void free_sfnt_file(SfntFile** f);

// Sum modulo 2^32 of the big-endian 32-bit words over round_up4(length)
// bytes (the buffer must hold them).
std::uint32_t sfnt_checksum(const std::uint8_t* data, std::uint32_t length);

// 0 when count bytes were read / written, 1 otherwise.
int sfnt_read_block(std::FILE* file, void* buffer, std::size_t count);
int sfnt_write_block(std::FILE* file, const void* buffer, std::size_t count);

// Table buffers of the TrueType code: zero-filled, null on failure.
std::uint8_t* tt_malloc(std::size_t size);
void tt_free(void* p);
