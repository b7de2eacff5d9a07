// Helpers shared by the ZI file routines (zi_file.cpp, zi_records.cpp,
// zi_chars.cpp); not part of the interface.
#pragma once

#include <cstdint>
#include <vector>

#include "fontfiles/zi_file.h"

namespace zi_detail {

// Positions in the 112-byte head.
constexpr uint32_t kHeadSize = 112;
constexpr uint32_t kHeadFileLength = 8;
constexpr uint32_t kHeadDirLength = 12;
constexpr uint32_t kFohdCount = 128;
constexpr uint32_t kFohdMin = 132;
constexpr uint32_t kZkdrSpare = 1200;

// Resizes a buffer to n bytes (new bytes zero); false when memory runs out.
bool alloc(std::vector<uint8_t>& v, uint64_t n);
// Frees a record's buffer; length and capacity become 0.
void release(ZiRecord& r);

void select_little_endian(ZiFile& f);
void select_big_endian(ZiFile& f);

// Positioned transfers: 23 when positioning fails, 3 / 4 when the transfer
// fails or stops short.
int read_at(std::FILE* fp, uint64_t off, void* buf, uint64_t n);
int write_at(std::FILE* fp, uint64_t off, const void* buf, uint64_t n);
// Copies n bytes between (or inside) files through a buffer halved until it
// can be allocated, not below 4096 bytes (17). Overlapping moves towards
// the end of one file are not supported; callers move records past the end.
int copy_bytes(std::FILE* src, uint64_t from, std::FILE* dst, uint64_t to, uint64_t n);

// Stores every record's offset and length and the file length into the
// in-memory head.
void store_head(ZiFile& f);
int write_head(ZiFile& f);
// Writes the in-memory head without storing the records into it: used
// where only some fields changed (released FINF/FORT/FOGL buffers keep
// their lengths in the file's head until the next save).
int write_head_as_is(ZiFile& f);
// Writes FDBL ... ZKDR one after the other from offset 112 (records and
// head entries updated in memory; the head itself is not written).
int write_records_packed(ZiFile& f);
// Valid ZKDR entries: the character count, bounded by what the record holds.
uint32_t entries(const ZiFile& f);
// The directory is scanned entry by entry for every character written or
// walked to: these read the fields in place, without the accessors' calls.
inline uint32_t load32_in_order(const ZiFile& f, const uint8_t* p) {
  return f.big_order ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3])
                     : uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline const uint8_t* entry_at_index(const ZiFile& f, uint32_t i) {
  return f.rec[ZI_ZKDR].data.data() + uint64_t(i) * f.entry_size();
}
inline uint32_t entry_code(const ZiFile& f, uint32_t i) {
  const uint8_t* p = entry_at_index(f, i);
  if (f.code_width() != 2) return load32_in_order(f, p);
  return f.big_order ? uint32_t(p[0] << 8 | p[1]) : uint32_t(p[0] | p[1] << 8);
}
inline uint32_t entry_offset(const ZiFile& f, uint32_t i) { return load32_in_order(f, entry_at_index(f, i) + f.code_width()); }
inline uint32_t entry_length(const ZiFile& f, uint32_t i) {
  return load32_in_order(f, entry_at_index(f, i) + f.code_width() + 4);
}
void set_entry_offset(ZiFile& f, uint32_t i, uint32_t off);
// Index of the entry with the lowest offset; false when there is none.
bool lowest_entry(const ZiFile& f, uint32_t& index);
// File mode: moves the character record with the lowest offset to the end
// of ZKDT (in the file) and writes its new offset into the file's ZKDR.
int move_lowest_to_end(ZiFile& f, uint32_t& moved_length);
// Ends memory mode: saves, frees the ZKDT buffer; 16 when not in it.
int leave_memory_mode(ZiFile& f);

// Font records (zi_records.cpp).
void stamp_date(ZiFile& f, uint32_t offset);
void load_fohd(ZiFile& f);
void store_fohd(ZiFile& f);
int build_finf(ZiFile& f);
int build_pair_records(ZiFile& f);
int read_pair_records(ZiFile& f);
void widen_extents(ZiFile& f, const uint8_t* header);

}  // namespace zi_detail
