// The SFNT container (see sfnt_file.h).
#include "import/sfnt/sfnt_file.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include "fontfiles/byte_cursor.h"
#include "platform/core/safe_write.h"

namespace {

// 1904 to 1970 is 66 years with 17 leap days, 24107 days of 86400 seconds. Adding it turns a time
// since 1970 into the font's time since 1904.
constexpr std::uint32_t kSecondsFrom1904To1970 = 2082844800u;
// The 32-bit sum that a finished font must give over all its words; write_sfnt_file chooses
// head.checkSumAdjustment to reach it.
constexpr std::uint32_t kChecksumMagic = 0xB1B0AFBAu;

// Rounds up to a multiple of 4: 5 gives 8, 8 stays 8.
std::uint32_t rounded4(std::uint32_t n) { return (n + 3u) & ~3u; }

// Stores byte by byte, high byte first, so neither the host's byte order nor the alignment of p
// matters: 0x1234 becomes 12 34.
void put_u16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 8);
  p[1] = static_cast<std::uint8_t>(v);
}
void put_u32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}
// The bytes are widened to unsigned before the shift; promoted to int, a first byte of 0x80 or
// more would be shifted into the sign bit.
std::uint32_t get_u32(const std::uint8_t* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
std::uint16_t get_u16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

// Leaves directory and cache null; the caller must create both. A null path becomes "", since a
// std::string cannot be built from a null pointer.
SfntFile* make_container(const char* path) {
  SfntFile* f = new (std::nothrow) SfntFile;
  if (!f) return nullptr;
  f->path = path ? path : "";
  return f;
}

}  // namespace

// A size of 0 still asks for one byte, so a table of length 0 gets a real buffer and null can only
// mean failure.
std::uint8_t* tt_malloc(std::size_t size) {
  return static_cast<std::uint8_t*>(std::calloc(size ? size : 1, 1));
}
void tt_free(void* p) { std::free(p); }

// The last word may take in padding, which therefore has to be zero for a repeatable sum. Six
// bytes 00 00 00 01 00 02 are read as 0x00000001 + 0x00020000 = 0x00020001.
std::uint32_t sfnt_checksum(const std::uint8_t* data, std::uint32_t length) {
  std::uint32_t sum = 0;
  const std::uint32_t n = rounded4(length);
  for (std::uint32_t i = 0; i < n; i += 4) sum += get_u32(data + i);
  return sum;
}

int sfnt_read_block(std::FILE* file, void* buffer, std::size_t count) {
  return file && std::fread(buffer, 1, count, file) == count ? 0 : 1;
}
int sfnt_write_block(std::FILE* file, const void* buffer, std::size_t count) {
  return file && std::fwrite(buffer, 1, count, file) == count ? 0 : 1;
}

TtStatus open_sfnt_memory(SfntFile** out, std::span<const std::uint8_t> bytes, const char* path) {
  *out = nullptr;
  SfntFile* f = make_container(path);
  if (!f) return kTtNoMemory;
  // Works at any stage after the container exists: free_sfnt_file accepts a null directory, a null
  // cache and tables whose data is still null. *out is set only at the end, so it stays null here.
  auto fail = [&](TtStatus st) {
    free_sfnt_file(&f);
    return st;
  };
  f->directory = new (std::nothrow) SfntDirectory;
  if (!f->directory) return fail(kTtNoMemory);
  SfntDirectory& d = *f->directory;
  orl::ByteCursor c(bytes);
  d.version = c.u32be();
  d.numTables = c.u16be();
  d.searchRange = c.u16be();
  d.entrySelector = c.u16be();
  d.rangeShift = c.u16be();
  if (!c.ok()) return fail(kTtReadError);
  // The records must all lie in the file before the array is made.
  if (!c.has(16u * d.numTables)) return fail(kTtReadError);
  try {
    d.tables.resize(d.numTables);
  } catch (const std::bad_alloc&) {
    return fail(kTtNoMemory);
  }
  for (SfntTable& t : d.tables) {
    t.tag = c.u32be();
    t.checkSum = c.u32be();
    t.offset = c.u32be();
    t.length = c.u32be();
  }
  // Tables may overlap in a damaged file; the copies together stay within
  // a few times the file's size.
  // The table itself must lie in the file; only the padding of the last
  // table may be missing (it reads as zero).
  std::uint64_t total = 0;
  for (const SfntTable& t : d.tables) {
    // The offset is tested first so that the subtraction cannot go below zero; adding offset and
    // length in 32 bits could wrap and let a bad record through.
    if (t.offset > bytes.size() || t.length > bytes.size() - t.offset) return fail(kTtReadError);
    total += rounded4(t.length);
  }
  if (total > 4ull * bytes.size() + 65536) return fail(kTtReadError);
  for (SfntTable& t : d.tables) {
    t.data = tt_malloc(rounded4(t.length));
    if (!t.data) return fail(kTtReadError);
    std::size_t avail = bytes.size() - t.offset;
    // A table of 6 bytes at offset 96 of a 102-byte file wants 8 bytes but has 6, so 6 are copied.
    // The check above ensures that n is never less than t.length.
    std::size_t n = rounded4(t.length) <= avail ? rounded4(t.length) : avail;
    if (n) std::memcpy(t.data, bytes.data() + t.offset, n);
    // Bytes past the length are padding: keep them zero whatever the file holds there.
    std::memset(t.data + t.length, 0, rounded4(t.length) - t.length);
  }
  f->cache = new (std::nothrow) SfntCache;
  if (!f->cache) return fail(kTtNoMemory);
  // A missing table is noted without stopping, and a later one overwrites the status: without head
  // and maxp the result is kTtNoMaxp. A table that is present but too short gives a cached 0 and
  // no error.
  TtStatus st = 0;
  SfntTable* t = nullptr;
  if (find_sfnt_table(f, sfnt_tag("head"), &t))
    f->cache->modified = t->length >= 36 ? get_u32(t->data + 32) : 0;
  else
    st = kTtNoHead;
  if (find_sfnt_table(f, sfnt_tag("hhea"), &t))
    f->cache->numberOfHMetrics = t->length >= 36 ? get_u16(t->data + 34) : 0;
  else
    st = kTtNoHhea;
  if (find_sfnt_table(f, sfnt_tag("maxp"), &t))
    f->cache->numGlyphs = t->length >= 6 ? get_u16(t->data + 4) : 0;
  else
    st = kTtNoMaxp;
  *out = f;
  return st;
}

namespace {

// The whole file's bytes: 0, 7003 (cannot open), 7004 or 7002.
TtStatus read_whole_file(const char* path, std::vector<std::uint8_t>& bytes) {
  std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
  if (!file) return kTtCannotOpen;
  TtStatus st = 0;
  if (std::fseek(file, 0, SEEK_END) != 0) st = kTtReadError;
  // A failed seek gives -1, so the next test skips the rewind. Every path after the open reaches
  // the single fclose below.
  long size = st ? -1 : std::ftell(file);
  if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) st = kTtReadError;
  if (!st) {
    try {
      bytes.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
      st = kTtNoMemory;
    }
  }
  if (!st && sfnt_read_block(file, bytes.data(), bytes.size()) != 0) st = kTtReadError;
  std::fclose(file);
  return st;
}

// Spells a tag from its highest byte down, 0x68656164 as "head". Bytes outside printable ASCII
// become '?', so a damaged directory cannot put control characters into a message.
std::string tag_text(std::uint32_t tag) {
  std::string t;
  for (int k = 24; k >= 0; k -= 8) {
    const char ch = static_cast<char>((tag >> k) & 0xFF);
    t += ch >= 0x20 && ch < 0x7F ? ch : '?';
  }
  return t;
}

}  // namespace

TtStatus open_sfnt_file(SfntFile** out, const char* path) {
  *out = nullptr;
  std::vector<std::uint8_t> bytes;
  if (TtStatus st = read_whole_file(path, bytes)) return st;
  return open_sfnt_memory(out, bytes, path);
}

// Goes through the same stages as open_sfnt_memory, but reads only the header and records and
// allocates no tables. Lengths are taken unrounded, so missing padding is not reported.
std::string sfnt_damage(std::span<const std::uint8_t> bytes) {
  orl::ByteCursor c(bytes);
  c.u32be();
  const std::uint16_t n = c.u16be();
  c.skip(6);
  if (!c.ok()) return "the file of " + std::to_string(bytes.size()) + " bytes ends inside its offset table";
  if (!c.has(16u * n))
    return "the file of " + std::to_string(bytes.size()) + " bytes ends inside its directory of " + std::to_string(n) +
           " tables";
  for (std::uint16_t i = 0; i < n; ++i) {
    const std::uint32_t tag = c.u32be();
    c.u32be();
    // Held in 64 bits so that the end cannot wrap: 0xFFFFFFF0 + 0x20 stays 0x100000010 and is seen
    // to lie past the end.
    const std::uint64_t offset = c.u32be(), length = c.u32be();
    if (offset + length > bytes.size())
      return "table '" + tag_text(tag) + "' (bytes " + std::to_string(offset) + " to " +
             std::to_string(offset + length) + ") runs past the end of the file of " + std::to_string(bytes.size()) +
             " bytes";
  }
  return "";
}

std::string sfnt_file_damage(const char* path) {
  std::vector<std::uint8_t> bytes;
  if (read_whole_file(path, bytes)) return "";
  return sfnt_damage(bytes);
}

TtStatus new_sfnt_file(SfntFile** out, const char* path, std::int64_t (*unix_now)()) {
  *out = nullptr;
  SfntFile* f = make_container(path);
  if (!f) return kTtNoMemory;
  f->directory = new (std::nothrow) SfntDirectory;
  f->cache = new (std::nothrow) SfntCache;
  if (!f->directory || !f->cache) {
    free_sfnt_file(&f);
    return kTtNoMemory;
  }
  std::int64_t now = unix_now ? unix_now() : static_cast<std::int64_t>(std::time(nullptr));
  f->cache->modified = static_cast<std::uint32_t>(now + kSecondsFrom1904To1970);
  *out = f;
  return 0;
}

// With cmap, head and maxp present, a search for hhea stops at maxp and gives position 2, where
// add_sfnt_table inserts. *rec points into the directory's vector, so a later add_sfnt_table may
// leave it dangling.
int find_sfnt_table(const SfntFile* f, std::uint32_t tag, SfntTable** rec, int* position) {
  if (rec) *rec = nullptr;
  int i = 0;
  if (f && f->directory) {
    auto& tables = f->directory->tables;
    for (; i < static_cast<int>(tables.size()); ++i) {
      if (tables[i].tag == tag) {
        if (rec) *rec = &tables[i];
        if (position) *position = i;
        return 1;
      }
      if (tables[i].tag > tag) break;
    }
  }
  if (position) *position = i;
  return 0;
}

TtStatus add_sfnt_table(SfntFile* f, const SfntTable& rec) {
  if (!f || !f->directory) return kTtNoMemory;
  int pos = 0;
  if (find_sfnt_table(f, rec.tag, nullptr, &pos)) return kTtDuplicate;
  // numTables is a 16-bit field, so the directory may not grow beyond 65535 records.
  if (f->directory->tables.size() >= 0xFFFF) return kTtBadValue;
  SfntTable t;
  t.data = rec.data;
  t.tag = rec.tag;
  t.checkSum = rec.checkSum;
  t.length = rec.length;
  try {
    // Only the pointer to the data is stored, not a copy of the bytes. Ownership therefore passes
    // at this insertion, and every earlier return leaves the buffer with the caller.
    f->directory->tables.insert(f->directory->tables.begin() + pos, t);
  } catch (const std::bad_alloc&) {
    return kTtNoMemory;
  }
  f->directory->numTables = static_cast<std::uint16_t>(f->directory->tables.size());
  return 0;
}

TtStatus write_sfnt_file(SfntFile* f, const char* path) {
  if (!f || !f->directory || !f->cache || f->directory->tables.empty() || !path) return kTtWriteError;
  SfntDirectory& d = *f->directory;
  SfntTable *hhea = nullptr, *maxp = nullptr, *head = nullptr;
  if (!find_sfnt_table(f, sfnt_tag("hhea"), &hhea) || hhea->length < 36) return kTtBadValue;
  if (!find_sfnt_table(f, sfnt_tag("maxp"), &maxp) || maxp->length < 6) return kTtBadValue;
  if (!find_sfnt_table(f, sfnt_tag("head"), &head) || head->length < 36) return kTtBadValue;
  if (f->cache->numberOfHMetrics == 0 || f->cache->numberOfHMetrics > f->cache->numGlyphs) return kTtBadValue;
  // Changes the tables in memory, so these values stay even when the file cannot be written later.
  put_u16(hhea->data + 34, f->cache->numberOfHMetrics);
  put_u16(maxp->data + 4, f->cache->numGlyphs);

  const std::uint32_t n = static_cast<std::uint32_t>(d.tables.size());
  // p ends as the first power of two above n, and k as its exponent. For 10 tables p is 16 and k
  // is 4, giving searchRange 128, entrySelector 3 and rangeShift 160 - 128 = 32. The directory is
  // not empty here, so k is at least 1.
  std::uint32_t p = 1, k = 0;
  while (p <= n) {
    p *= 2;
    ++k;
  }
  d.numTables = static_cast<std::uint16_t>(n);
  d.searchRange = static_cast<std::uint16_t>(8 * p);
  d.entrySelector = static_cast<std::uint16_t>(k - 1);
  d.rangeShift = static_cast<std::uint16_t>(16 * n - d.searchRange);

  std::vector<std::uint8_t> header;
  try {
    header.assign(12 + 16 * n, 0);
  } catch (const std::bad_alloc&) {
    return kTtNoMemory;
  }
  put_u32(header.data(), d.version);
  put_u16(header.data() + 4, d.numTables);
  put_u16(header.data() + 6, d.searchRange);
  put_u16(header.data() + 8, d.entrySelector);
  put_u16(header.data() + 10, d.rangeShift);

  // The adjustment must be zero and the modified time in place before the loop takes the
  // checksums, because head's own sum covers both.
  put_u32(head->data + 8, 0);
  put_u32(head->data + 28, 0);
  put_u32(head->data + 32, f->cache->modified);

  // Data start right after the header, itself a multiple of 4 long: 172 for 10 tables. A first
  // table of 54 bytes puts the second at 172 + 56 = 228.
  std::uint64_t offset = header.size();
  std::uint32_t table_sum = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    SfntTable& t = d.tables[i];
    t.checkSum = sfnt_checksum(t.data, t.length);
    table_sum += t.checkSum;
    std::uint8_t* r = header.data() + 12 + 16 * i;
    put_u32(r, t.tag);
    put_u32(r + 4, t.checkSum);
    put_u32(r + 8, static_cast<std::uint32_t>(offset));
    put_u32(r + 12, t.length);
    offset += rounded4(t.length);
  }
  if (offset > 0xFFFFFFFFull) return kTtBadValue;  // offsets are 32-bit
  std::uint32_t header_sum = sfnt_checksum(header.data(), static_cast<std::uint32_t>(header.size()));
  // Filled in last, as it depends on every other word. Added to the header and table sums, it
  // brings the whole file to kChecksumMagic; head's record keeps the sum taken with a zero here.
  put_u32(head->data + 8, kChecksumMagic - (header_sum + table_sum));

  orl::SafeFileWriter w(path);
  if (!w.open()) return kTtWriteError;
  f->file = w.file();
  bool ok = w.write(header.data(), header.size());
  // Writes the padding too, so that each table lands at the offset its record gives.
  for (std::uint32_t i = 0; ok && i < n; ++i) ok = w.write(d.tables[i].data, rounded4(d.tables[i].length));
  // The handle is only lent to f while writing; left set, free_sfnt_file would close it again.
  f->file = nullptr;
  if (!ok || !w.commit()) return kTtWriteError;
  return 0;
}

void free_sfnt_file(SfntFile** pf) {
  if (!pf || !*pf) return;
  SfntFile* f = *pf;
  if (f->directory) {
    // SfntTable has no destructor, so the buffers must be released before the directory that holds
    // their pointers.
    for (SfntTable& t : f->directory->tables) tt_free(t.data);
    delete f->directory;
  }
  delete f->cache;
  if (f->file) std::fclose(f->file);
  delete f;
  *pf = nullptr;
}
