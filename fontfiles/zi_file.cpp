// ZI file head, directory, open, create, save, layout check, compaction and
// reorganisation.
#include "fontfiles/zi_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "platform/core/safe_write.h"
#include "fontfiles/zi_internal.h"

namespace zi_testing {
// Called by reorganise, when set, with the path of the finished "_REO" file just before the
// commit. At that moment the old file still has its name and its full content.
void (*before_commit)(const std::string& temp_path) = nullptr;
}

using namespace zi_detail;

namespace {

const char* const kTags[8] = {"FDBL", "FOHD", "SCAL", "FINF", "FORT", "FOGL", "ZKDR", "ZKDT"};

// The put and get routines return the pointer behind the value, so that calls can be chained. They
// work byte by byte, so neither the alignment of p nor the byte order of the machine matters.
uint8_t* put32le(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); p[2] = uint8_t(v >> 16); p[3] = uint8_t(v >> 24);
  return p + 4;
}
const uint8_t* get32le(const uint8_t* p, uint32_t& v) {
  // Each byte is widened to 32 bits before the shift; a plain int would be shifted into its sign
  // bit when p[3] is 128 or more.
  v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  return p + 4;
}
uint8_t* put16le(uint8_t* p, uint16_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); return p + 2; }
const uint8_t* get16le(const uint8_t* p, uint16_t& v) { v = uint16_t(p[0] | p[1] << 8); return p + 2; }
uint8_t* put32be(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24); p[1] = uint8_t(v >> 16); p[2] = uint8_t(v >> 8); p[3] = uint8_t(v);
  return p + 4;
}
const uint8_t* get32be(const uint8_t* p, uint32_t& v) {
  v = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
  return p + 4;
}
uint8_t* put16be(uint8_t* p, uint16_t v) { p[0] = uint8_t(v >> 8); p[1] = uint8_t(v); return p + 2; }
const uint8_t* get16be(const uint8_t* p, uint16_t& v) { v = uint16_t(p[0] << 8 | p[1]); return p + 2; }

// The sum is formed in 64 bits, since an offset and a length from a damaged directory could wrap
// round in 32 bits and pass a range check.
uint64_t end_of(const ZiRecord& r) { return uint64_t(r.offset) + r.length; }

bool path_exists(const char* p) { struct stat st; return ::stat(p, &st) == 0; }

// A failing fstat gives 0, which zi_open turns into a read error because every head size it
// compares is at least 16.
uint64_t physical_size(std::FILE* fp) {
  struct stat st;
  if (::fstat(fileno(fp), &st) != 0) return 0;
  return uint64_t(st.st_size);
}

void init_records(ZiFile& f) {
  f.rec[ZI_HEAD].head_pos = 8;
  // head_pos is the place of a record's offset field in the head: the tag stands 4 bytes before it
  // and the length 4 bytes after. FDBL gets 20, and ZKDT, the eighth, 20 + 12 * 7 = 104.
  for (int i = ZI_FDBL; i < ZI_RECORDS; ++i) f.rec[i].head_pos = 20 + 12 * uint32_t(i - 1);
}

// Opening the handle: checks, fopen, path copy, byte order.
int open_handle(ZiFile& f, int mode, const char* path) {
  if (path == nullptr || *path == '\0') return zi_status::no_file_name;
  if (mode == 2) {
    // Creating refuses an existing file, because "w+b" below would empty it.
    if (path_exists(path)) return zi_status::exists;
  } else {
    if (!path_exists(path)) return zi_status::not_found;
    if (::access(path, R_OK) != 0) return zi_status::no_read;
    if (mode == 1 && ::access(path, W_OK) != 0) return zi_status::no_write;
  }
  const char* how = mode == 2 ? "w+b" : mode == 4 ? "rb" : "r+b";
  f.fp = std::fopen(path, how);
  if (f.fp == nullptr) return zi_status::cannot_open;
  // Path and mode are set only once the file is open. zi_file_close relies on both when it decides
  // whether a created file is to be removed.
  f.path = path;
  f.whole = 0;
  f.mode = mode;
  if (mode == 2) {
    select_little_endian(f);
    return 0;
  }
  // These two bytes are compared singly, so they can be tested before a byte order is chosen.
  // zi_create stores 257 here, which is 1 and 1 in either order and selects little endian on the
  // next open.
  uint8_t v[2];
  if (int s = read_at(f.fp, 2, v, 2)) return s;
  if (v[0] == 1 && v[1] == 1) select_little_endian(f); else select_big_endian(f);
  return 0;
}

// Allocates the record buffers (all but ZKDT): ZKDR with 1200 spare bytes,
// FOHD cleared, SCAL with 15000 at offsets 4 and 6.
int alloc_record_buffers(ZiFile& f) {
  for (int i = ZI_FDBL; i < ZI_ZKDT; ++i) {
    ZiRecord& r = f.rec[i];
    uint64_t n = r.length;
    if (i == ZI_ZKDR) n += kZkdrSpare;
    r.data.clear();
    // An empty record keeps an empty buffer, so code that uses a buffer must look at its size or
    // the record length first.
    if (n == 0) continue;
    if (!alloc(r.data, n)) return zi_status::alloc_failure;
  }
  ZiRecord& scal = f.rec[ZI_SCAL];
  if (scal.data.size() >= 8) {
    // In zi_open these values are overwritten when SCAL is read from the file; they last only for
    // a file being created.
    f.st16(scal.data.data() + 4, 15000);
    f.st16(scal.data.data() + 6, 15000);
  }
  return 0;
}

// Record with the largest offset (at least 27) below x; ties to the later
// one in directory order. -1 when none.
int record_before(const ZiFile& f, uint32_t x) {
  // Giving ties to the later record matters when empty records share an offset with a filled one.
  // With the first offsets of zi_create, FINF, FORT and FOGL all stand at 268; the search below
  // 284 must return FOGL, the one with 16 bytes.
  int best = -1;
  for (int i = ZI_FDBL; i < ZI_RECORDS; ++i) {
    uint32_t o = f.rec[i].offset;
    if (o < 27 || o >= x) continue;
    if (best < 0 || o >= f.rec[best].offset) best = i;
  }
  return best;
}

// Record with the smallest offset above x and below the file length; ties
// to the earlier one. -1 when none.
int record_after(const ZiFile& f, uint32_t x) {
  // layout_check uses this to see whether another record starts behind ZKDT, which has to be last
  // so that it can grow at the end of the file.
  int best = -1;
  for (int i = ZI_FDBL; i < ZI_RECORDS; ++i) {
    uint32_t o = f.rec[i].offset;
    if (o < 27 || o <= x || o >= f.file_length) continue;
    if (best < 0 || o < f.rec[best].offset) best = i;
  }
  return best;
}

// Rewrites the file into "<path>_REO" and renames that over the file
// (orl::SafeFileWriter). The old file is never removed before the new one
// is complete: a failure at any step leaves it untouched, the object stays
// on it and the "_REO" file is removed.
int reorganise(ZiFile& f) {
  orl::SafeFileWriter w(f.path, "_REO");
  if (!w.open()) return zi_status::cannot_open;
  std::FILE* old = f.fp;
  uint32_t old_offsets[ZI_RECORDS], old_lengths[ZI_RECORDS];
  for (int i = 0; i < ZI_RECORDS; ++i) { old_offsets[i] = f.rec[i].offset; old_lengths[i] = f.rec[i].length; }
  const uint32_t old_file_length = f.file_length;
  const uint32_t zkdt_from = f.rec[ZI_ZKDT].offset;
  // Puts back the handle, the offsets, the lengths and the head image together, so that the object
  // describes the old file again after a failed step.
  auto restore = [&](int s) {
    f.fp = old;
    for (int i = 0; i < ZI_RECORDS; ++i) { f.rec[i].offset = old_offsets[i]; f.rec[i].length = old_lengths[i]; }
    f.file_length = old_file_length;
    store_head(f);
    return s;
  };

  // write_records_packed and write_head write through f.fp, so it points at the new file until the
  // copy is done. It must be set back before the writer abandons its file.
  f.fp = w.file();
  int s = write_records_packed(f);
  ZiRecord& zkdt = f.rec[ZI_ZKDT];
  if (s == 0) {
    zkdt.offset = f.rec[ZI_ZKDR].offset + f.rec[ZI_ZKDR].length;
    f.file_length = zkdt.offset + zkdt.length;
    s = write_head(f);
  }
  // The character data is copied as one block. Entry offsets count from the start of ZKDT, so the
  // directory already written stays right although ZKDT has moved.
  if (s == 0 && zkdt.length > 0) s = copy_bytes(old, zkdt_from, w.file(), zkdt.offset, zkdt.length);
  if (s == 0) s = write_head(f);
  f.fp = old;
  if (s != 0) {
    w.abandon();
    return restore(s);
  }
  if (zi_testing::before_commit) zi_testing::before_commit(w.temp_path());
  if (!w.commit()) return restore(zi_status::rename_error);
  // The new file has the name now; the object goes on with it.
  std::FILE* nf = std::fopen(f.path.c_str(), "r+b");
  if (nf == nullptr) return restore(zi_status::cannot_open);
  // The old handle is closed only when the new one is open, so f.fp is never left on a closed
  // file.
  std::fclose(old);
  f.fp = nf;
  return 0;
}

// Compaction inside the file (at least 5 characters and 10000 bytes),
// else a reorganisation.
int compact_in_file(ZiFile& f) {
  // n becomes the end of the packed records FDBL to ZKDR. No character may begin before it when
  // those records are written in step 4, or its data would be overwritten. zi_save calls this
  // routine directly, whatever the size of the file.
  uint64_t n = kHeadSize;
  for (int i = ZI_FDBL; i <= ZI_ZKDR; ++i) n += f.rec[i].length;
  ZiRecord& zkdt = f.rec[ZI_ZKDT];
  // Step 2: character records in the way move to the end of ZKDT. Each
  // move lengthens ZKDT by a positive record length, so this ends.
  for (uint32_t guard = 0; guard <= entries(f); ++guard) {
    uint32_t i;
    if (!lowest_entry(f, i)) break;
    // When the lowest record begins at or behind n, so do all the others, and nothing more has to
    // move.
    if (uint64_t(zkdt.offset) + entry_offset(f, i) >= n) break;
    uint32_t len;
    if (int s = move_lowest_to_end(f, len)) return s;
    (void)len;
  }
  {
    uint32_t i;
    // A record still in the way after one round more than there are entries means that the
    // directory is damaged; the packed records are then not written.
    if (lowest_entry(f, i) && uint64_t(zkdt.offset) + entry_offset(f, i) < n) return zi_status::bad_lengths;
  }
  // Step 3: ZKDT starts at its lowest record.
  f.file_length = zkdt.offset + zkdt.length;
  // Without entries the whole of ZKDT is dead space, and the shift leaves it empty at its old end.
  uint32_t shift = zkdt.length;
  uint32_t low;
  if (lowest_entry(f, low)) shift = std::min(entry_offset(f, low), zkdt.length);
  if (shift > 0) {
    // Only the numbers change; no data moves. With ZKDT at 500 and the lowest entry at 100, ZKDT
    // goes to 600 and the entry to 0, which is still byte 600 of the file. Offset plus length
    // stays the same, so file_length remains right.
    zkdt.offset += shift;
    zkdt.length -= shift;
    for (uint32_t i = 0; i < entries(f); ++i) set_entry_offset(f, i, entry_offset(f, i) - shift);
  }
  // Step 4.
  if (int s = write_records_packed(f)) return s;
  return write_head(f);
}

// A file too small for compaction in place is rewritten through "_REO" instead. Both ways pack the
// records and write the head, so layout_check can return the result directly.
int compact(ZiFile& f) {
  if (f.char_count < 5 || f.file_length < 10000) return reorganise(f);
  return compact_in_file(f);
}

// Run when a file is opened for update. ZKDR must come right before ZKDT with nothing behind ZKDT,
// otherwise the file is rewritten. Then FDBL, FOHD and SCAL must end before FINF, FORT and FOGL
// begin, and those before ZKDR; a breach leads to compact. If all is in order only the head is
// written.
int layout_check(ZiFile& f) {
  ZiRecord* r = f.rec;
  const uint32_t zkdt_off = r[ZI_ZKDT].offset;
  int before = record_before(f, zkdt_off);
  if (before < 0 || r[before].offset != r[ZI_ZKDR].offset || record_after(f, zkdt_off) >= 0)
    return reorganise(f);
  int taken = r[ZI_FOHD].offset >= r[ZI_FDBL].offset ? ZI_FOHD : ZI_FDBL;
  if (r[ZI_SCAL].offset > r[taken].offset) {
    taken = ZI_SCAL;
  } else if (r[ZI_SCAL].length == 0) {
    // An empty SCAL gets the offset of the last of its group, so that it takes up no space of its
    // own.
    r[ZI_SCAL].offset = r[taken].offset;
  }
  const uint64_t a = end_of(r[taken]);
  int t2 = r[ZI_FINF].offset > r[ZI_FORT].offset ? ZI_FINF
         : r[ZI_FOGL].offset > r[ZI_FORT].offset ? ZI_FOGL : ZI_FORT;
  // Here a is the end of the front group and d the end of the middle one. If the middle record
  // chosen has no place yet, the middle group is taken as empty and ends where the front group
  // does.
  const uint64_t d = r[t2].offset == 0 ? a : end_of(r[t2]);
  if (r[ZI_ZKDR].offset < d) return compact(f);
  for (int i : {ZI_FINF, ZI_FORT, ZI_FOGL})
    if (r[i].offset == 0) r[i].offset = uint32_t(d);
  for (int i : {ZI_FINF, ZI_FORT, ZI_FOGL})
    if (r[i].offset < a) return compact(f);
  int x = ZI_ZKDR;
  // Walks from ZKDR towards the front and checks that each record ends before the next begins.
  // With the first offsets of zi_create: FOGL 268 + 16 = 284, SCAL 252 + 16 = 268, FOHD 120 + 132
  // = 252, FDBL 112 + 8 = 120. Offsets fall strictly at each step, so the walk ends.
  for (int guard = 0; guard < ZI_RECORDS; ++guard) {
    int p = record_before(f, r[x].offset);
    if (p < 0) break;
    if (end_of(r[p]) > r[x].offset) return compact(f);
    x = p;
  }
  return write_head(f);
}

// Reads the directory of the file's head into the records; 24 when it is
// unusable (required records missing or too short, or records reaching
// past the end of the file).
int parse_directory(ZiFile& f, const std::vector<uint8_t>& head, uint64_t head_size, uint64_t file_size) {
  // Entries may stand in any order and tags not in kTags are skipped. When a tag is repeated, the
  // last entry counts.
  for (uint64_t p = 16; p + 12 <= head_size; p += 12) {
    const uint8_t* e = head.data() + p;
    for (int t = 0; t < 8; ++t) {
      if (std::memcmp(e, kTags[t], 4) != 0) continue;
      f.rec[t + 1].offset = f.ld32(e + 4);
      f.rec[t + 1].length = f.ld32(e + 8);
    }
  }
  const ZiRecord* r = f.rec;
  for (int i : {ZI_FDBL, ZI_FOHD, ZI_ZKDR, ZI_ZKDT})
    if (r[i].offset < head_size) return zi_status::bad_directory;
  // zi_open reads four 16-bit words from FDBL without a further check, hence at least 8 bytes.
  if (r[ZI_FDBL].length < 8 || r[ZI_FOHD].length < kFohdMin) return zi_status::bad_directory;
  for (int i = ZI_FDBL; i < ZI_RECORDS; ++i)
    if (r[i].length > 0 && end_of(r[i]) > file_size) return zi_status::bad_directory;
  return 0;
}

}  // namespace

// ---------------------------------------------------------------------------
namespace zi_detail {

// Fills v with n zero bytes and reports failure as false instead of throwing. A length beyond what
// a vector can hold counts as failure too.
bool alloc(std::vector<uint8_t>& v, uint64_t n) {
  try {
    v.assign(size_t(n), 0);
    return true;
  } catch (const std::bad_alloc&) {
    v.clear();
    v.shrink_to_fit();
    return false;
  } catch (const std::length_error&) {
    return false;
  }
}

void release(ZiRecord& r) {
  // Swapping with an empty vector gives the memory back; clear() would keep it. The record's
  // offset is left alone.
  std::vector<uint8_t>().swap(r.data);
  r.length = 0;
}

// The four pointers and big_order must change together: big_endian() looks at get32 alone, while
// st32 and its like work through the selected order.
void select_little_endian(ZiFile& f) {
  f.put32 = put32le; f.get32 = get32le; f.put16 = put16le; f.get16 = get16le;
  f.big_order = false;
}
void select_big_endian(ZiFile& f) {
  f.put32 = put32be; f.get32 = get32be; f.put16 = put16be; f.get16 = get16be;
  f.big_order = true;
}

int read_at(std::FILE* fp, uint64_t off, void* buf, uint64_t n) {
  // Each access seeks first, so callers need not care where the handle stands. The C library also
  // demands a seek or flush between writing and reading on one update stream.
  if (fp == nullptr || std::fseek(fp, long(off), SEEK_SET) != 0) return zi_status::seek_error;
  if (n > 0 && std::fread(buf, 1, size_t(n), fp) != n) return zi_status::read_error;
  return 0;
}

int write_at(std::FILE* fp, uint64_t off, const void* buf, uint64_t n) {
  if (fp == nullptr || std::fseek(fp, long(off), SEEK_SET) != 0) return zi_status::seek_error;
  // The stream is buffered, so a full disk may show only at the flush; callers that must know
  // check fflush as well.
  if (n > 0 && std::fwrite(buf, 1, size_t(n), fp) != n) return zi_status::write_error;
  return 0;
}

int copy_bytes(std::FILE* src, uint64_t from, std::FILE* dst, uint64_t to, uint64_t n) {
  if (n == 0) return 0;
  std::vector<uint8_t> buf;
  uint64_t size = n;
  // When memory is short the buffer is halved, but not below 4096 bytes. For 10000 bytes it tries
  // 10000, then 5000, and gives up because 2500 is too small.
  while (!alloc(buf, size)) {
    size /= 2;
    if (size < 4096) return zi_status::alloc_failure;
  }
  for (uint64_t done = 0; done < n;) {
    uint64_t k = std::min<uint64_t>(size, n - done);
    if (int s = read_at(src, from + done, buf.data(), k)) return s;
    if (int s = write_at(dst, to + done, buf.data(), k)) return s;
    done += k;
  }
  return 0;
}

// Brings the head image in memory up to date from the records; nothing is written to the file. The
// image must have been allocated.
void store_head(ZiFile& f) {
  uint8_t* h = f.rec[ZI_HEAD].data.data();
  f.st32(h + kHeadFileLength, f.file_length);
  for (int i = ZI_FDBL; i < ZI_RECORDS; ++i) {
    f.st32(h + f.rec[i].head_pos, f.rec[i].offset);
    f.st32(h + f.rec[i].head_pos + 4, f.rec[i].length);
  }
}

int write_head(ZiFile& f) {
  store_head(f);
  return write_head_as_is(f);
}

// Writes the image without refreshing it. After an open or a save FORT and FOGL have length 0 in
// memory while the image still holds their stored lengths; write_head would put the zeros into the
// file.
int write_head_as_is(ZiFile& f) { return write_at(f.fp, 0, f.rec[ZI_HEAD].data.data(), kHeadSize); }

// Places FDBL to ZKDR one behind the other after the head and updates their offsets. ZKDT is not
// touched, so the caller must first make sure that no needed character data lies in that range.
int write_records_packed(ZiFile& f) {
  uint32_t pos = kHeadSize;
  for (int i = ZI_FDBL; i <= ZI_ZKDR; ++i) {
    ZiRecord& r = f.rec[i];
    r.offset = pos;
    if (r.length > 0) {
      if (r.length > r.data.size()) return zi_status::bad_lengths;
      if (int s = write_at(f.fp, pos, r.data.data(), r.length)) return s;
    }
    pos += r.length;
  }
  return 0;
}

uint32_t entries(const ZiFile& f) {
  const ZiRecord& z = f.rec[ZI_ZKDR];
  // Counts only entries that lie fully inside both the record and its buffer, whatever char_count
  // says. With 12-byte entries, a directory of 30 bytes gives at most 2, which keeps loops over
  // the entries inside the buffer.
  uint64_t fit = std::min<uint64_t>(z.length, z.data.size()) / f.entry_size();
  return uint32_t(std::min<uint64_t>(f.char_count, fit));
}

void set_entry_offset(ZiFile& f, uint32_t i, uint32_t off) {
  // The cached highest entry may no longer be the highest after this change. Only the buffer is
  // altered; a caller in file mode writes the entry itself.
  f.code_index.tail_valid = false;
  f.st32(f.rec[ZI_ZKDR].data.data() + uint64_t(i) * f.entry_size() + f.code_width(), off);
}

// Leaves index unset when it returns false. Of entries with the same offset the first one is
// taken.
bool lowest_entry(const ZiFile& f, uint32_t& index) {
  uint32_t n = entries(f);
  bool found = false;
  for (uint32_t i = 0; i < n; ++i) {
    if (!found || entry_offset(f, i) < entry_offset(f, index)) { index = i; found = true; }
  }
  return found;
}

int move_lowest_to_end(ZiFile& f, uint32_t& moved) {
  moved = 0;
  uint32_t i;
  if (!lowest_entry(f, i)) return zi_status::char_not_found;
  ZiRecord& zkdt = f.rec[ZI_ZKDT];
  const uint32_t off = entry_offset(f, i), len = entry_length(f, i);
  // A record of no length or reaching past ZKDT cannot be moved: the
  // directory is damaged.
  if (len == 0 || uint64_t(off) + len > zkdt.length) return zi_status::bad_lengths;
  if (uint64_t(zkdt.offset) + zkdt.length + len > 0xFFFFFFFFu) return zi_status::write_error;
  const uint32_t to = zkdt.length;
  // The data is copied before the entry is changed, so the stored entry points at a complete
  // record at every step. Source and target cannot overlap, as the record ends at or before the
  // old end of ZKDT.
  if (int s = copy_bytes(f.fp, uint64_t(zkdt.offset) + off, f.fp, uint64_t(zkdt.offset) + to, len)) return s;
  set_entry_offset(f, i, to);
  zkdt.length += len;
  const uint8_t* e = f.rec[ZI_ZKDR].data.data() + uint64_t(i) * f.entry_size() + f.code_width();
  if (int s = write_at(f.fp, uint64_t(f.rec[ZI_ZKDR].offset) + uint64_t(i) * f.entry_size() + f.code_width(), e, 4))
    return s;
  // The old place stays in ZKDT as dead space. The new ZKDT length is only in memory here; the
  // caller writes the head.
  moved = len;
  return 0;
}

// Saves everything and goes on in file mode. The save may shift every character offset, so a
// placement worked out before this call must be worked out again. If the save fails, the object
// stays in memory mode.
int leave_memory_mode(ZiFile& f) {
  if (!f.whole) return zi_status::out_of_memory;
  if (int s = zi_save(f)) return s;
  f.whole = 0;
  // The read parts pointed into the ZKDT buffer that is freed next.
  for (int i = 0; i < 4; ++i) { f.rd_part[i] = nullptr; f.rd_size[i] = 0; }
  std::vector<uint8_t>().swap(f.rec[ZI_ZKDT].data);
  return 0;
}

}  // namespace zi_detail

// ---------------------------------------------------------------------------
bool ZiFile::big_endian() const { return get32 == get32be; }

ZiFile* zi_file_new() {
  ZiFile* f = new (std::nothrow) ZiFile;
  if (f == nullptr) return nullptr;
  try {
    init_records(*f);
    zi_char_init(f->chr);
    f->pairs = zi_pairs_new();
    if (!f->pairs || zi_pairs_grow(f->pairs->fogl, 4) != 0) {
      delete f;
      return nullptr;
    }
    select_little_endian(*f);
  } catch (const std::bad_alloc&) {
    delete f;
    return nullptr;
  }
  return f;
}

int zi_open(ZiFile& f, int mode, const char* path, uint32_t size) try {
  // Until the real count is read, this value keeps a failed open from looking like a file without
  // characters.
  f.char_count = 0xFFFFFFFFu;
  f.code_index.drop();
  if (int s = open_handle(f, mode, path)) return s;
  const uint64_t file_size = physical_size(f.fp);
  uint8_t w[4];
  if (int s = read_at(f.fp, kHeadDirLength, w, 4)) return s;
  const uint64_t head_size = uint64_t(f.ld32(w)) + 16;
  // The head size comes from the file: never allocate more than it holds.
  if (head_size > file_size) return zi_status::read_error;
  std::vector<uint8_t> head;
  if (!alloc(head, head_size)) return zi_status::alloc_failure;
  if (int s = read_at(f.fp, 0, head.data(), head_size)) return s;
  if (int s = parse_directory(f, head, head_size, file_size)) return s;

  ZiRecord& h = f.rec[ZI_HEAD];
  if (!alloc(h.data, kHeadSize)) return zi_status::alloc_failure;
  std::memcpy(h.data.data(), head.data(), 12);
  // The head in memory always has the eight entries of kTags in fixed order, 8 * 12 = 96 bytes,
  // whatever order or extra entries the file had. This is what makes head_pos valid.
  f.st32(h.data.data() + kHeadDirLength, 96);
  for (int i = ZI_FDBL; i < ZI_RECORDS; ++i) std::memcpy(h.data.data() + f.rec[i].head_pos - 4, kTags[i - 1], 4);
  h.offset = 0;
  h.length = kHeadSize;
  f.file_length = f.ld32(head.data() + kHeadFileLength);
  store_head(f);

  if (int s = alloc_record_buffers(f)) return s;
  for (int i = ZI_FDBL; i < ZI_ZKDT; ++i) {
    ZiRecord& r = f.rec[i];
    if (r.length > 0)
      if (int s = read_at(f.fp, r.offset, r.data.data(), r.length)) return s;
  }
  const uint8_t* fd = f.rec[ZI_FDBL].data.data();
  for (int i = 0; i < 4; ++i) f.fdbl[i] = f.ld16(fd + 2 * i);
  if (f.code_width() != 2 && f.code_width() != 4) return zi_status::bad_code_width;
  // A character header must hold the code, the lengths and the metrics.
  if (f.header_length() < f.code_width() + 24) return zi_status::bad_directory;
  const uint32_t count = f.ld32(f.rec[ZI_FOHD].data.data() + kFohdCount);
  // The product is formed in 64 bits, so a huge count cannot wrap round and seem to fit into ZKDR.
  if (uint64_t(count) * f.entry_size() > f.rec[ZI_ZKDR].length) return zi_status::bad_directory;
  f.char_count = count;
  load_fohd(f);

  if (mode == 1) {
    stamp_date(f, 86);
    // This may rewrite the file, so it has to run while the record buffers and lengths are still
    // complete, before FORT and FOGL are released below.
    if (layout_check(f) != 0) return zi_status::cannot_sort;
    std::fflush(f.fp);
  }
  if (f.rec[ZI_FINF].length > 4) {
    if (int s = zi_info_grow(f.info, 285)) return s;
    if (int s = zi_info_read(f, f.info)) return s;
  }
  if (int s = read_pair_records(f)) return s;
  release(f.rec[ZI_FORT]);
  release(f.rec[ZI_FOGL]);
  // The offsets of the released records stay; their lengths are now 0.

  ZiRecord& zkdt = f.rec[ZI_ZKDT];
  // Memory mode needs a size that holds the whole of ZKDT. If the size is too small or the memory
  // is lacking, the open still succeeds and the object works in file mode.
  if (size != 0 && size >= zkdt.length) {
    if (alloc(zkdt.data, size)) {
      if (zkdt.length > 0) {
        if (int s = read_at(f.fp, zkdt.offset, zkdt.data.data(), zkdt.length)) {
          std::vector<uint8_t>().swap(zkdt.data);
          return s;
        }
      }
      f.whole = 1;
    }
  }
  return 0;
} catch (const std::bad_alloc&) {
  return zi_status::alloc_failure;
}

int zi_create(ZiFile& f, const char* path, uint32_t size) try {
  f.code_index.drop();
  if (int s = open_handle(f, 2, path)) return s;
  // Offset and length of the records in tag order, each beginning where the one before ends: 112 +
  // 8 = 120, 120 + 132 = 252, up to 284 + 12 = 296, the file length set below.
  const uint32_t layout[8][2] = {{112, 8}, {120, 132}, {252, 16}, {268, 0}, {268, 0}, {268, 16}, {284, 12}, {296, 0}};
  for (int i = ZI_FDBL; i < ZI_RECORDS; ++i) {
    f.rec[i].offset = layout[i - 1][0];
    f.rec[i].length = layout[i - 1][1];
  }
  f.file_length = 296;
  ZiRecord& h = f.rec[ZI_HEAD];
  if (!alloc(h.data, kHeadSize)) return zi_status::alloc_failure;
  h.length = kHeadSize;
  uint8_t* hp = h.data.data();
  hp[0] = 'Z'; hp[1] = 'I';
  f.st16(hp + 2, 257);
  f.st32(hp + 4, 0);
  f.st32(hp + kHeadDirLength, 96);
  for (int i = ZI_FDBL; i < ZI_RECORDS; ++i) std::memcpy(hp + f.rec[i].head_pos - 4, kTags[i - 1], 4);
  store_head(f);
  if (int s = alloc_record_buffers(f)) return s;
  if (size != 0 && alloc(f.rec[ZI_ZKDT].data, size)) f.whole = 1;

  std::memset(f.rec[ZI_FOHD].data.data(), ' ', 80);
  stamp_date(f, 80);
  zi_default_pairs(f);
  const uint16_t fdbl[4] = {259, 4, 2, 28};
  for (int i = 0; i < 4; ++i) {
    f.fdbl[i] = fdbl[i];
    f.st16(f.rec[ZI_FDBL].data.data() + 2 * i, fdbl[i]);
  }
  std::memset(f.rec[ZI_ZKDR].data.data(), 0, 12);
  // The count must be 0 before the save, which walks the entries. The 12 zero bytes of ZKDR go
  // into the file but do not count as a character.
  f.char_count = 0;
  if (int s = write_head(f)) return s;
  if (int s = zi_save(f)) return s;
  // The first character written takes the first directory place.
  f.rec[ZI_ZKDR].length = 0;
  return 0;
} catch (const std::bad_alloc&) {
  return zi_status::alloc_failure;
}

int zi_save(ZiFile& f) try {
  if (f.mode == 4) return zi_status::read_only;
  if (f.fp == nullptr) return zi_status::write_error;
  stamp_date(f, 86);
  store_fohd(f);
  // FINF, FORT and FOGL are built anew from the data in memory, and this must come before the
  // packing, which needs their lengths and buffers.
  if (int s = build_finf(f)) return s;
  if (int s = build_pair_records(f)) return s;
  int status = 0;
  ZiRecord& zkdt = f.rec[ZI_ZKDT];
  if (f.whole) {
    uint32_t low;
    if (lowest_entry(f, low)) {
      // A damaged entry past the end of ZKDT never moves more than ZKDT holds.
      const uint32_t shift = std::min(entry_offset(f, low), zkdt.length);
      if (shift > 0) {
        // Drops the dead space in front of the lowest record; gaps between records remain. With
        // ZKDT 100 bytes long and the lowest entry at 40, 60 bytes move to the front and each
        // offset falls by 40.
        std::memmove(zkdt.data.data(), zkdt.data.data() + shift, zkdt.length - shift);
        zkdt.length -= shift;
        for (uint32_t i = 0; i < entries(f); ++i) set_entry_offset(f, i, entry_offset(f, i) - shift);
      }
    }
    status = write_records_packed(f);
    if (status == 0) {
      zkdt.offset = f.rec[ZI_ZKDR].offset + f.rec[ZI_ZKDR].length;
      f.file_length = zkdt.offset + zkdt.length;
      status = write_at(f.fp, zkdt.offset, zkdt.data.data(), zkdt.length);
    }
    if (status == 0) status = write_head(f);
  } else {
    status = compact_in_file(f);
  }
  // The flush must come before the truncation, or bytes still buffered could be written behind the
  // new end later. An earlier error is kept as the status.
  if (std::fflush(f.fp) != 0 && status == 0) status = zi_status::write_error;
  // Nothing lies behind the end of ZKDT.
  if (status == 0 && ::ftruncate(fileno(f.fp), off_t(f.file_length)) != 0) status = zi_status::write_error;
  release(f.rec[ZI_FINF]);
  release(f.rec[ZI_FORT]);
  release(f.rec[ZI_FOGL]);
  return status;
} catch (const std::bad_alloc&) {
  return zi_status::alloc_failure;
}

// Closes without saving: in memory mode, characters stored since the last save are lost.
void zi_file_close(ZiFile& f) {
  if (f.fp != nullptr) {
    std::fclose(f.fp);
    f.fp = nullptr;
    // Only a file this object created and that never got a character goes;
    // a failed open of a user's file never removes it.
    if (f.mode == 2 && f.char_count == 0 && !f.got_characters && !f.path.empty()) std::remove(f.path.c_str());
  }
  for (ZiRecord& r : f.rec) { std::vector<uint8_t>().swap(r.data); r.length = 0; r.offset = 0; }
  f.code_index.drop();
  for (int i = 0; i < 4; ++i) {
    std::vector<uint8_t>().swap(f.rd_buf[i]);
    std::vector<uint8_t>().swap(f.wr_buf[i]);
    f.rd_part[i] = nullptr;
    f.rd_size[i] = f.wr_len[i] = 0;
  }
  zi_char_free(f.chr);
  // The character only borrows the pair lists, so its pointer is cleared before the lists are
  // freed.
  f.chr.pairs = nullptr;
  if (f.pairs) zi_pairs_free(*f.pairs);
  f.pairs.reset();
  zi_info_free(f.info);
  f.path.clear();
  f.whole = 0;
  f.got_characters = false;
}

void zi_file(int32_t& function, ZiFile*& handle, const char* path, int32_t& size, int32_t& status) {
  const uint32_t sz = size > 0 ? uint32_t(size) : 0;
  switch (function) {
    case 1: case 4: case 2: {
      ZiFile* f = zi_file_new();
      handle = f;
      if (f == nullptr) { status = zi_status::alloc_failure; return; }
      // The function code 1 or 4 is passed on as the open mode. When opening or creating fails,
      // the object is closed and deleted, and the caller gets a null handle with the status.
      status = function == 2 ? zi_create(*f, path, sz) : zi_open(*f, function, path, sz);
      if (status != 0) {
        zi_file_close(*f);
        delete f;
        handle = nullptr;
      }
      return;
    }
    case 3:
      // Without a handle the status keeps the value the caller had in it, as it does for an
      // unknown function code.
      if (handle == nullptr) return;
      status = handle->char_count == 0 ? zi_status::no_characters : zi_save(*handle);
      return;
    case 6: case 7:
      if (handle != nullptr) {
        const bool remove = function == 7 && handle->mode != 4;
        // The path is copied because zi_file_close clears it before the file can be removed.
        const std::string p = handle->path;
        zi_file_close(*handle);
        if (remove && !p.empty()) std::remove(p.c_str());
        delete handle;
        handle = nullptr;
      }
      status = 0;
      return;
    default:
      return;
  }
}

void zi_status_text(const int32_t& status, char* text, int32_t len) {
  static const struct { int code; const char* text; } kTexts[] = {
      {0, "is OK"}, {1, "file is locked"}, {2, "file not found"}, {3, "error during read"},
      {4, "error during write"}, {5, "cannot be opened"}, {6, "file already exists"},
      {7, "no write permission"}, {8, "no read permission"}, {9, "error during remove"},
      {10, "error during rename"}, {15, "wrong byte order"}, {16, "out of memory"},
      {17, "allocation failure"}, {18, "character not found"}, {19, "existing data not superseded"},
      {20, "sections cannot be sorted"}, {21, "no file name specified"},
      {22, "file opened in READONLY mode"}, {23, "error during seek"}, {24, "error in file address block"},
      {25, "incompatible version"}, {26, "wrong name of format"}, {27, "checksum is incorrect"},
      {30, "FORTRAN array too small"}, {50, "font has no characters"},
      {60, "length of character name not allowed"}, {61, "different character lengths"},
      {62, "overflow character name number"}, {101, "contour not closed"}};
  if (text == nullptr || len <= 0) return;
  std::string t;
  for (const auto& e : kTexts)
    if (e.code == status) t = e.text;
  if (t.empty()) t = "unknown error " + std::to_string(status);
  // The text is cut to len or filled up with blanks, and no terminating zero is written. Status 2
  // with len 20 gives the 14 characters of "file not found" and 6 blanks.
  const size_t n = std::min<size_t>(t.size(), size_t(len));
  std::memcpy(text, t.data(), n);
  std::memset(text + n, ' ', size_t(len) - n);
}

// The caller's header must have at least 66 words, as word 65 is read. Words 10 to 48 are copied
// to the start of FOHD byte for byte, without a change of byte order.
void zi_take_font_header(const int16_t* header, ZiFile* f) {
  if (header == nullptr || f == nullptr) return;
  ZiRecord& fohd = f->rec[ZI_FOHD];
  if (fohd.data.size() >= 78) std::memcpy(fohd.data.data(), header + 10, 78);
  f->fohd.ascent = header[59];
  f->fohd.unit_size = header[60] > 0 ? header[60] : 15000;
  f->fohd.second_height = header[61];
  // Either sign is accepted for the descent: -200 and 200 both give 200.
  f->fohd.descent = header[62] < 0 ? -int32_t(header[62]) : header[62];
  f->fohd.value_a = header[65];
  f->fohd.value_b = header[65];
  ZiRecord& scal = f->rec[ZI_SCAL];
  if (scal.length >= 10 && scal.data.size() >= 10) f->st16(scal.data.data() + 8, uint16_t(header[64]));
  zi_default_pairs(*f);
}
