// ZI tagged font files: a 16-byte head, a directory of eight tagged records
// (FDBL, FOHD, SCAL, FINF, FORT, FOGL, ZKDR, ZKDT) and the records.
//
// Every multi-byte number of a file goes through the byte-order accessors
// of its ZiFile: a file whose bytes 2 and 3 are both 1 is little-endian, any
// other pair big-endian; created files are little-endian.
//
// Every routine returns a ZiStatus (0 success, see below) and never throws.
// A ZiFile owns its path, its record buffers, the read and write parts of
// the current character, its ZiChar, the pair lists and the info table.
//
// Data safety: a file is removed on close only when this object created it
// and it got no character; a reorganisation writes "<path>_REO" completely
// and renames it over the file, so the old file stays until the new one is
// whole.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "fontfiles/zi_char.h"

namespace zi_status {
enum : int {
  ok = 0,
  not_found = 2,          // "file not found"
  read_error = 3,         // "error during read"
  write_error = 4,        // "error during write"
  cannot_open = 5,        // "cannot be opened"
  exists = 6,             // "file already exists"
  no_write = 7,           // "no write permission"
  no_read = 8,            // "no read permission"
  remove_error = 9,       // "error during remove"
  rename_error = 10,      // "error during rename"
  out_of_memory = 16,     // "out of memory"
  alloc_failure = 17,     // "allocation failure"
  char_not_found = 18,    // "character not found"
  not_superseded = 19,    // "existing data not superseded"
  cannot_sort = 20,       // "sections cannot be sorted"
  no_file_name = 21,      // "no file name specified"
  read_only = 22,         // "file opened in READONLY mode"
  seek_error = 23,        // "error during seek"
  bad_directory = 24,     // "error in file address block"
  array_too_small = 30,   // "FORTRAN array too small"
  no_characters = 50,     // "font has no characters"
  bad_code_width = 60,    // "length of character name not allowed"
  bad_lengths = 61,       // "different character lengths"
  code_overflow = 62,     // "overflow character name number"
};
}

// One record: where it lies, how long it is, and its buffer (capacity =
// data.size()). head_pos is the position of its offset field in the head
// (20 ... 104; 8 for the head itself).
struct ZiRecord {
  uint32_t offset = 0;
  uint32_t length = 0;
  std::vector<uint8_t> data;
  uint32_t head_pos = 0;
  uint32_t capacity() const { return static_cast<uint32_t>(data.size()); }
};

// The FOHD numbers held while a file is open.
struct ZiFohdValues {
  int32_t unit_size = 15000;
  int32_t ascent = 10000;
  int32_t second_height = 7000;
  int32_t descent = 3750;  // positive depth below the baseline
  int16_t value_a = 0;
  int16_t value_b = 0;
  int32_t ext_xmin = 0, ext_xmax = 0, ext_ymin = 0, ext_ymax = 0;
};

// One font information item; item k-1 of the table holds keyword number k.
struct FontInfoItem {
  uint16_t keyword = 0;
  int16_t kind = 0;           // 0 number, 1 text, 2 list, 3 none of these
  uint32_t number = 0;
  std::vector<uint8_t> bytes;  // text or list bytes, not terminated
  int16_t line_count = 0;
  uint16_t data_length = 0;    // 0: no value; 4 for a number
};

struct FontInfoTable {
  std::vector<FontInfoItem> items;
  uint16_t count() const { return static_cast<uint16_t>(items.size()); }
};

// A list of value pairs (i16, i16); capacity is the size of both arrays.
struct ZiValuePairs {
  int16_t capacity = 0;
  int16_t count = 0;
  std::vector<int16_t> first;
  std::vector<int16_t> second;
};

struct ZiPairsBlock {
  ZiValuePairs fort;  // list 1
  ZiValuePairs fogl;  // list 2: the font's global heights first
};

// Where the first directory entry of each code stands: built on the first
// look-up, extended by appended entries, dropped when entries are removed
// or the directory is read anew. A hit is checked against the entry.
// It also keeps the entry whose record lies highest in ZKDT (every other
// entry's offset lower), so that rewriting the character written last needs
// no search for the record behind it; any other change of an offset
// forgets it.
struct ZiCodeIndex {
  std::unordered_map<uint32_t, uint32_t> first;  // code -> entry index
  uint32_t covered = 0;                           // entries 0..covered-1 are in `first`
  bool valid = false;
  bool tail_valid = false;
  uint32_t tail_index = 0, tail_offset = 0;
  void drop() { first.clear(); covered = 0; valid = false; tail_valid = false; }
};

// Record indexes inside ZiFile::rec.
enum ZiRec : int { ZI_HEAD = 0, ZI_FDBL, ZI_FOHD, ZI_SCAL, ZI_FINF, ZI_FORT, ZI_FOGL, ZI_ZKDR, ZI_ZKDT, ZI_RECORDS };

struct ZiFile {
  int32_t whole = 0;  // 1 while all of ZKDT is held in memory
  // In memory mode, a character that does not fit the ZKDT buffer grows it
  // (leaving memory mode only when memory runs out) instead of moving the
  // file to character-by-character writes. Off unless the caller sets it.
  bool grow_in_memory = false;
  int32_t mode = 0;   // 1 update, 2 created, 4 read-only
  std::string path;
  std::FILE* fp = nullptr;
  uint32_t reserved = 0;
  uint32_t file_length = 0;
  uint32_t char_count = 0;  // 0xFFFFFFFF until read from FOHD
  ZiRecord rec[ZI_RECORDS];

  // Read slots of the current character: in memory mode they point into
  // the ZKDT buffer (valid until the next change), else into rd_buf.
  const uint8_t* rd_part[4] = {};
  uint32_t rd_size[4] = {};
  std::vector<uint8_t> rd_buf[4];
  // Write slots, filled by zi_char_encode.
  std::vector<uint8_t> wr_buf[4];
  uint32_t wr_len[4] = {};

  // FDBL: format value, code width (2 or 4), format value, header length.
  uint16_t fdbl[4] = {};
  uint16_t code_width() const { return fdbl[1]; }
  uint16_t header_length() const { return fdbl[3]; }
  uint32_t entry_size() const { return fdbl[1] + 8u; }

  uint8_t* (*put32)(uint8_t*, uint32_t) = nullptr;
  const uint8_t* (*get32)(const uint8_t*, uint32_t&) = nullptr;
  uint8_t* (*put16)(uint8_t*, uint16_t) = nullptr;
  const uint8_t* (*get16)(const uint8_t*, uint16_t&) = nullptr;
  bool big_order = false;  // the byte order the accessors above were chosen for

  ZiChar chr;
  std::unique_ptr<ZiPairsBlock> pairs;
  FontInfoTable info;
  ZiFohdValues fohd;
  bool got_characters = false;  // a character was written through this object
  mutable ZiCodeIndex code_index;

  // Accessor shorthands on a buffer position.
  uint32_t ld32(const uint8_t* p) const { uint32_t v; get32(p, v); return v; }
  uint16_t ld16(const uint8_t* p) const { uint16_t v; get16(p, v); return v; }
  void st32(uint8_t* p, uint32_t v) const { put32(p, v); }
  void st16(uint8_t* p, uint16_t v) const { put16(p, v); }
  bool big_endian() const;
};

// The single entry of the command system: function 1 open for update,
// 4 open read-only, 2 create, 3 save (50 when no character), 6 close,
// 7 close and delete (a read-only file is kept). `size` bytes may hold
// ZKDT in memory (0: character by character). A failed open or create
// frees the object and nulls the handle; other codes leave `status`.
void zi_file(int32_t& function, ZiFile*& handle, const char* path, int32_t& size, int32_t& status);

ZiFile* zi_file_new();
int zi_open(ZiFile& f, int mode, const char* path, uint32_t size);
int zi_create(ZiFile& f, const char* path, uint32_t size);
int zi_save(ZiFile& f);
// Closes the handle, removes a file this object created when it holds no
// character, and frees all contents (not the object).
void zi_file_close(ZiFile& f);

// Text of a status, blank-padded into text[0..len).
void zi_status_text(const int32_t& status, char* text, int32_t len);
// Takes the text, heights and italic fields of a record-file header
// (16-bit words) into the file's FOHD and SCAL, then the default pairs.
void zi_take_font_header(const int16_t* header, ZiFile* f);

// --- Font records -----------------------------------------------------
int zi_info_kind(uint32_t keyword);
int zi_info_grow(FontInfoTable& t, uint32_t n);
int zi_info_read(const ZiFile& f, FontInfoTable& t);
void zi_info_free(FontInfoTable& t);
std::unique_ptr<ZiPairsBlock> zi_pairs_new();
void zi_pairs_init(ZiPairsBlock& b);
int zi_pairs_grow(ZiValuePairs& l, uint32_t n);
int zi_pairs_add(int16_t first, int16_t second, ZiValuePairs& l, int32_t& index);
void zi_pairs_free(ZiPairsBlock& b);
void zi_default_pairs(ZiFile& f);

// --- Character directory and data -------------------------------------
struct ZiCharEntry {
  uint32_t index = 0;   // 0-based position in ZKDR
  uint32_t offset = 0;  // from the start of ZKDT
  uint32_t length = 0;
};
int zi_find_char(const ZiFile& f, uint32_t code, ZiCharEntry& e);
int zi_next_char(const ZiFile& f, uint32_t& code, ZiCharEntry& e);
int zi_prev_char(const ZiFile& f, uint32_t& code, ZiCharEntry& e);
int zi_read_char_data(ZiFile& f, const ZiCharEntry& e);
// Writes the record in the write slots: 3 replace, 4 new only (19 when
// present), 5 append under the next free code (returned in `code`).
int zi_write_char(ZiFile& f, int function, uint32_t& code);
int zi_delete_char(ZiFile& f, uint32_t code);

// Test seam: called with the "_REO" path just before a reorganised file
// is renamed over the old one (a test removes it to make the rename fail).
namespace zi_testing {
extern void (*before_commit)(const std::string& temp_path);
}
