#include "fontfiles/record_file.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "fontfiles/font_header.h"
#include "fontfiles/fortran_style.h"
#include "fontfiles/rws_status.h"
#include "platform/core/safe_write.h"
#include "memory/haspin/haspin_data.h"

static_assert(std::endian::native == std::endian::little, "record files are read as little-endian words");

namespace orl::rws {

namespace {

// The records of a unit's file held in memory once the record layer writes
// into the file of a unit it opened itself (record mode): every read and
// write of the unit's records goes to the image, and the file on disk is
// brought up to it only by a save or the close. The records written reach
// the file in the order they were first written, as the direct writes
// did; after a move of records (a new index record) the whole file is
// rewritten through a temporary file instead, as the move itself was. Until
// then nothing of the file on disk changes, so a run that ends before its
// save leaves the file as it was opened.
struct FileImage {
  std::vector<unsigned char> bytes;  // the file as it stands, in file byte order
  std::vector<long> order;           // records changed since the file was last brought up to date
  std::vector<char> changed;         // by record - 1
  bool rewrite = false;              // records moved: the whole file is written anew
  void mark(long record) {
    if (static_cast<std::size_t>(record) > changed.size()) changed.resize(static_cast<std::size_t>(record), 0);
    if (!changed[static_cast<std::size_t>(record - 1)]) {
      order.push_back(record);
      changed[static_cast<std::size_t>(record - 1)] = 1;
    }
  }
  bool dirty() const { return rewrite || !order.empty(); }
  void clean() {
    order.clear();
    changed.clear();
    rewrite = false;
  }
};

// What the record layer knows about the file of a unit it opened itself.
// The knowledge counts only while the unit's slot holds the same stream.
struct UnitInfo {
  std::FILE* fp = nullptr;
  std::string path;    // the file the stream is open on
  std::string target;  // the file a save makes (differs from path while a create is pending)
  bool read_only = false;
  std::unique_ptr<FileImage> image;  // null: records are read and written in the file
  bool direct = false;               // records go to the file for good (a write far past its end)
};
UnitInfo g_units[kMaxUnit + 1];
bool g_write_back = true;

std::FILE** g_files = nullptr;  // null: Haspin's process-wide table
bool g_stamp_dates = true;

std::FILE** unit_files() { return g_files != nullptr ? g_files : fp_rwsrwb; }

constexpr const char* kPendingSuffix = "_NEW";

UnitInfo* known_unit(int unit) {
  if (unit < 1 || unit > kMaxUnit) return nullptr;
  UnitInfo& u = g_units[unit];
  if (u.fp == nullptr || u.fp != unit_files()[unit]) return nullptr;
  return &u;
}

bool pending(const UnitInfo& u) { return u.path != u.target; }

// The unit whose stream f is, when the layer holds its records in memory.
FileImage* image_of(std::FILE* f) {
  if (f == nullptr) return nullptr;
  for (int unit = 1; unit <= kMaxUnit; ++unit) {
    UnitInfo& u = g_units[unit];
    if (u.fp == f) return u.image && u.fp == unit_files()[unit] ? u.image.get() : nullptr;
  }
  return nullptr;
}

// The known, writable unit of stream f, its records taken into memory on
// the first call. Null when the stream is not such a unit or the file
// cannot be read whole (the records are then written in the file).
UnitInfo* imaged_unit(std::FILE* f) {
  if (f == nullptr || !g_write_back) return nullptr;
  for (int unit = 1; unit <= kMaxUnit; ++unit) {
    UnitInfo& u = g_units[unit];
    if (u.fp != f) continue;
    if (u.fp != unit_files()[unit] || u.read_only || u.direct) return nullptr;
    if (u.image) return &u;
    if (std::fflush(f) != 0) return nullptr;
    struct stat st {};
    if (::fstat(::fileno(f), &st) != 0 || st.st_size < 0) return nullptr;
    try {
      auto image = std::make_unique<FileImage>();
      image->bytes.resize(static_cast<std::size_t>(st.st_size));
      if (st.st_size > 0 && (std::fseek(f, 0, SEEK_SET) != 0 ||
                             std::fread(image->bytes.data(), 1, image->bytes.size(), f) != image->bytes.size()))
        return nullptr;
      u.image = std::move(image);
    } catch (const std::bad_alloc&) {
      return nullptr;  // not enough memory for the file: records go to the file
    }
    return &u;
  }
  return nullptr;
}

// Brings the unit's file up to its image: the records changed, in the order
// they were first changed, or the whole file through a temporary file
// after a move. The image stays, clean. Status 0 or 4.
int flush_image(int unit, UnitInfo& u) {
  FileImage* im = u.image.get();
  if (im == nullptr || !im->dirty()) return kOk;
  if (im->rewrite) {
    SafeFileWriter w(u.path);
    if (!w.open() || !w.write(im->bytes.data(), im->bytes.size()) || !w.commit()) return kWriteError;
    std::fclose(u.fp);
    std::FILE* nf = std::fopen(u.path.c_str(), "r+b");
    u.fp = nf;
    unit_files()[unit] = nf;
    if (nf == nullptr) {
      g_units[unit] = UnitInfo{};
      return kWriteError;
    }
    im->clean();
    return kOk;
  }
  auto put = [&](std::size_t off, std::size_t n) {
    return std::fseek(u.fp, static_cast<long>(off), SEEK_SET) == 0 && std::fwrite(im->bytes.data() + off, 1, n, u.fp) == n;
  };
  if (pending(u)) {
    // A created file is not yet in its place, so the order of its records
    // on disk matters to nobody: the changed records go by position, each
    // run of neighbours in one write.
    std::vector<long> rs = im->order;
    std::sort(rs.begin(), rs.end());
    for (std::size_t i = 0; i < rs.size();) {
      std::size_t j = i + 1;
      while (j < rs.size() && rs[j] <= rs[j - 1] + 1) ++j;
      const std::size_t off = static_cast<std::size_t>(rs[i] - 1) * kRecordBytes;
      const std::size_t end = std::min(static_cast<std::size_t>(rs[j - 1]) * kRecordBytes, im->bytes.size());
      if (off < end && !put(off, end - off)) return kWriteError;
      i = j;
    }
  } else {
    for (long r : im->order) {
      const std::size_t off = static_cast<std::size_t>(r - 1) * kRecordBytes;
      if (off >= im->bytes.size()) continue;
      if (!put(off, std::min<std::size_t>(kRecordBytes, im->bytes.size() - off))) return kWriteError;
    }
  }
  if (std::fflush(u.fp) != 0) return kWriteError;
  im->clean();
  return kOk;
}

void close_unit(int unit) {
  UnitInfo* u = known_unit(unit);
  // A unit closed without a save keeps what it wrote, as it always has.
  if (u != nullptr && !pending(*u)) flush_image(unit, *u);
  if (unit_files()[unit] != nullptr) std::fclose(unit_files()[unit]);
  if (u != nullptr && pending(*u)) ::unlink(u->path.c_str());
  unit_files()[unit] = nullptr;
  g_units[unit] = UnitInfo{};
}

void attach(int unit, std::FILE* fp, std::string path, std::string target, bool read_only) {
  unit_files()[unit] = fp;
  g_units[unit] = UnitInfo{fp, std::move(path), std::move(target), read_only};
}

// The path argument: the first len characters, cut at a zero byte, without
// trailing blanks. False when it is empty or longer than kMaxPathLength.
bool take_path(const char* p, int len, std::string* out) {
  if (p == nullptr || len <= 0) return false;
  std::string_view s(p, static_cast<std::size_t>(len));
  if (auto z = s.find('\0'); z != std::string_view::npos) s = s.substr(0, z);
  s = ftn::trimmed(s.data(), static_cast<int>(s.size()));
  if (s.empty() || s.size() > static_cast<std::size_t>(kMaxPathLength)) return false;
  *out = std::string(s);
  return true;
}

void swap_words(std::int16_t* w, long n) {
  for (long i = 0; i < n; ++i) w[i] = static_cast<std::int16_t>(__builtin_bswap16(static_cast<std::uint16_t>(w[i])));
}

// Converts the first `count` words of record `record` between file order and
// machine order: all words swap, and the text words 3..49 of record 1 keep
// their file order.
void convert(std::int16_t* w, long count, long record, bool swapped) {
  if (!swapped) return;
  swap_words(w, count);
  if (record == 1 && count > 49) swap_words(w + 3, 47);
}

bool seek_record(std::FILE* f, long record) {
  return record >= 1 && std::fseek(f, (record - 1) * static_cast<long>(kRecordBytes), SEEK_SET) == 0;
}

int read_words(std::FILE* f, long record, long count, std::int16_t* buf, bool swapped) {
  if (f == nullptr || count < 0 || count > kRecordWords) return kNoAccess;
  if (FileImage* im = image_of(f)) {
    // As a read of the file: the words must all lie within it.
    if (record < 1) return kNoAccess;
    const std::size_t off = static_cast<std::size_t>(record - 1) * kRecordBytes;
    if (off + static_cast<std::size_t>(count) * 2 > im->bytes.size()) return kNoAccess;
    std::memcpy(buf, im->bytes.data() + off, static_cast<std::size_t>(count) * 2);
  } else {
    if (!seek_record(f, record)) return kNoAccess;
    if (std::fread(buf, 2, static_cast<std::size_t>(count), f) != static_cast<std::size_t>(count)) return kNoAccess;
  }
  convert(buf, count, record, swapped);
  return kOk;
}

// Records past the end of a held file beyond which the unit writes in the
// file instead.
constexpr std::size_t kFarRecords = 64;

// Writes record `record`; into the unit's records in memory when they are
// held, or, with `hold`, from now on held.
int write_block(std::FILE* f, long record, const std::int16_t* buf, bool swapped, bool hold = false) {
  if (f == nullptr || record < 1) return kNoAccess;
  std::int16_t tmp[kRecordWords];
  std::memcpy(tmp, buf, sizeof tmp);
  convert(tmp, kRecordWords, record, swapped);
  FileImage* held = hold ? (imaged_unit(f) ? image_of(f) : nullptr) : image_of(f);
  const std::size_t off = static_cast<std::size_t>(record - 1) * kRecordBytes;
  if (held != nullptr && off > held->bytes.size() + kFarRecords * kRecordBytes) {
    // A record far past the end (a damaged end position) would make a file
    // of mostly zeros in memory: what is held goes to the file, and this
    // unit writes in the file from now on.
    for (int unit = 1; unit <= kMaxUnit; ++unit) {
      UnitInfo& u = g_units[unit];
      if (u.fp != f || u.image.get() != held) continue;
      if (flush_image(unit, u) != kOk) return kNoAccess;
      g_units[unit].image.reset();
      g_units[unit].direct = true;
      f = g_units[unit].fp;
      break;
    }
    held = nullptr;
  }
  if (held != nullptr) {
    // As a write into the file: a record past the end leaves zeros between.
    FileImage& im = *held;
    const std::size_t old_size = im.bytes.size();
    try {
      if (old_size < off + kRecordBytes) im.bytes.resize(off + kRecordBytes, 0);
      im.mark(record);
    } catch (const std::bad_alloc&) {
      if (im.bytes.size() > old_size) im.bytes.resize(old_size);
      return kNoAccess;  // as a failed write; the records held stay as they were
    }
    std::memcpy(im.bytes.data() + off, tmp, sizeof tmp);
    return kOk;
  }
  if (!seek_record(f, record)) return kNoAccess;
  if (std::fwrite(tmp, 2, kRecordWords, f) != static_cast<std::size_t>(kRecordWords)) return kNoAccess;
  return kOk;
}

// The block of one record taken from the buffer: words 1..covered from the
// buffer, the rest zero.
void record_from_buffer(const std::int16_t* buffer, long record, long covered, std::int16_t* out) {
  std::memcpy(out, buffer + (record - 1) * kRecordWords, static_cast<std::size_t>(covered) * 2);
  std::fill(out + covered, out + kRecordWords, std::int16_t{0});
}

long header_words_to_hold(const std::int16_t* buffer) { return header_length(buffer); }

// Save of a whole-file buffer through a temporary file that replaces the
// target only when complete. The unit's stream is reopened on the new file.
int save_whole_safely(int unit, UnitInfo& u, const std::int16_t* buffer, long er, long ew, bool swapped) {
  if (u.read_only) return kWriteError;
  // A created file is removed once the saved one stands in its place, so
  // what its image holds is not written to it first (a failed save leaves
  // the image as it was, still to be written).
  if (!pending(u))
    if (int st = flush_image(unit, u)) return st;
  SafeFileWriter w(u.target);
  if (!w.open()) return kWriteError;
  if (!swapped) {
    // In the machine's byte order the records before the last are the
    // buffer's words as they stand: one write of them, then the last record
    // with its words behind the end cleared.
    std::int16_t last[kRecordWords];
    record_from_buffer(buffer, er, ew, last);
    if (!w.write(buffer, static_cast<std::size_t>(er - 1) * kRecordBytes) || !w.write(last, sizeof last))
      return kWriteError;
  } else {
    // Swapped, the records go out in runs of kChunk, a write each.
    constexpr long kChunk = 64;
    std::vector<std::int16_t> chunk(static_cast<std::size_t>(std::min(er, kChunk)) * kRecordWords);
    for (long r0 = 1; r0 <= er; r0 += kChunk) {
      const long r1 = std::min(er, r0 + kChunk - 1);
      for (long r = r0; r <= r1; ++r) {
        std::int16_t* rec = chunk.data() + static_cast<std::size_t>(r - r0) * kRecordWords;
        record_from_buffer(buffer, r, r == er ? ew : kRecordWords, rec);
        convert(rec, kRecordWords, r, swapped);
      }
      if (!w.write(chunk.data(), static_cast<std::size_t>(r1 - r0 + 1) * kRecordWords * sizeof(std::int16_t)))
        return kWriteError;
    }
  }
  if (!w.commit()) return kWriteError;
  std::string old_path = u.path;
  bool was_pending = pending(u);
  std::fclose(u.fp);
  if (was_pending) ::unlink(old_path.c_str());
  std::FILE* f = std::fopen(u.target.c_str(), "r+b");
  if (f == nullptr) {
    unit_files()[unit] = nullptr;
    g_units[unit] = UnitInfo{};
    return kWriteError;
  }
  attach(unit, f, u.target, u.target, false);
  return kOk;
}

// The in-place save the record layer has always done: records beyond the old
// end first, then the rest from the start; in record mode the last header
// record keeps the character data behind the header.
int save_in_place(int unit, std::int16_t* buffer, long last, long last_covered, bool whole, bool swapped,
                  bool* new_file) {
  std::FILE* f = unit_files()[unit];
  std::int16_t old[kRecordWords];
  long first = 1;
  *new_file = read_words(f, 1, kRecordWords, old, swapped) != kOk;
  if (!*new_file) {
    HeaderLayout l;
    if (header_layout(old, &l)) first = old[l.end] + 1;
    if (last < first || first < 1) first = 1;
  }
  auto write_one = [&](long r) -> int {
    std::int16_t rec[kRecordWords];
    long covered = r == last ? last_covered : kRecordWords;
    if (covered < kRecordWords && !whole) {
      if (read_words(f, r, kRecordWords, rec, swapped) != kOk) return kReadError;
      std::memcpy(rec, buffer + (r - 1) * kRecordWords, static_cast<std::size_t>(covered) * 2);
    } else {
      record_from_buffer(buffer, r, covered, rec);
    }
    return write_block(f, r, rec, swapped) == kOk ? kOk : kWriteError;
  };
  for (long r = first; r <= last; ++r)
    if (int st = write_one(r)) return st;
  for (long r = 1; r < first; ++r)
    if (int st = write_one(r)) return st;
  if (std::fflush(f) != 0) return kWriteError;
  return kOk;
}

void do_open(int op, int unit, const std::string& path, std::int16_t* buffer, long capacity, char* mode,
             int* status) {
  if (::access(path.c_str(), F_OK) != 0) {
    *status = kMissing;
    return;
  }
  if (::access(path.c_str(), R_OK) != 0 || (op == 1 && ::access(path.c_str(), W_OK) != 0)) {
    *status = kNoAccess;
    return;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
    *status = kMissing;
    return;
  }
  // A unit reused without a close brings its file up to date first: the
  // file opened here may be that one.
  if (UnitInfo* u = known_unit(unit); u != nullptr && !pending(*u)) flush_image(unit, *u);
  std::FILE* f = std::fopen(path.c_str(), op == 1 ? "r+b" : "rb");
  if (f == nullptr) {
    *status = kMissing;
    return;
  }
  if (unit_files()[unit] != nullptr) close_unit(unit);  // a unit reused without a close
  attach(unit, f, path, path, op == 4);
  forget_index(buffer);  // the buffer is about to hold another header
  // Every failure after this point frees the unit again.
  auto fail = [&](int s) {
    close_unit(unit);
    *status = s;
  };
  if (read_words(f, 1, kRecordWords, buffer, false) != kOk) return fail(kReadError);
  bool swapped = false;
  if (buffer[1] == 14080) {
    convert(buffer, kRecordWords, 1, true);
    swapped = true;
  }
  HeaderLayout l;
  if (!header_layout(buffer, &l)) return fail(kReadError);
  long er = buffer[l.end], ew = buffer[l.end + 1];
  if (er < 1 || ew < 1 || ew > kRecordWords) return fail(kReadError);
  long file_words = static_cast<long>(st.st_size / 2);
  char asked = *mode;
  long hold;
  if (capacity > er * kRecordWords && asked != 'b' && asked != 'B') {
    *mode = swapped ? 'S' : 's';
    hold = ftn::absolute_index(er, ew);
  } else {
    *mode = swapped ? 'B' : 'b';
    hold = header_words_to_hold(buffer);
    if (capacity < hold) return fail(kNoRoom);
  }
  if (hold > file_words) return fail(kReadError);
  long last = (hold + kRecordWords - 1) / kRecordWords;
  if (last >= 2 && image_of(f) == nullptr) {
    // Records 2 to last lie one after the other in the file: one read.
    const std::size_t words = static_cast<std::size_t>(hold - kRecordWords);
    if (!seek_record(f, 2) || std::fread(buffer + kRecordWords, 2, words, f) != words) return fail(kReadError);
    if (swapped) swap_words(buffer + kRecordWords, static_cast<long>(words));
  } else {
    for (long r = 2; r <= last; ++r) {
      long n = r == last ? hold - (r - 1) * kRecordWords : kRecordWords;
      if (read_words(f, r, n, buffer + (r - 1) * kRecordWords, swapped) != kOk) return fail(kReadError);
    }
  }
  *status = kOk;
}

void do_save(int unit, std::int16_t* buffer, long capacity, char mode, int* status) {
  std::FILE* f = unit_files()[unit];
  if (f == nullptr) {
    *status = kWriteError;
    return;
  }
  HeaderLayout l;
  if (!header_layout(buffer, &l)) {
    *status = kWriteError;
    return;
  }
  int d = 0, m = 0, y = 0;
  if (g_stamp_dates) rws_today(&d, &m, &y);
  buffer[53] = ftn::to_word(d);
  buffer[54] = ftn::to_word(m);
  buffer[55] = ftn::to_word(y);
  bool swapped = is_swapped_mode(mode);
  bool whole = is_whole_mode(mode);
  long er = buffer[l.end], ew = buffer[l.end + 1];
  long words = whole ? ftn::absolute_index(er, ew) : l.h;
  if (er < 1 || ew < 1 || ew > kRecordWords || words > capacity) {
    *status = kWriteError;
    return;
  }
  long last = (words + kRecordWords - 1) / kRecordWords;
  long covered = words - (last - 1) * kRecordWords;
  UnitInfo* u = known_unit(unit);
  if (u != nullptr && u->read_only) {
    *status = kWriteError;
    return;
  }
  if (u != nullptr && whole) {
    bool new_file = unit_file_words(unit) < kRecordWords;
    *status = save_whole_safely(unit, *u, buffer, last, covered, swapped);
    if (*status != kOk && new_file && unit_files()[unit] != nullptr) close_unit(unit);
    return;
  }
  bool new_file = false;
  *status = save_in_place(unit, buffer, last, covered, whole, swapped, &new_file);
  // The records held in memory reach the file: the characters first, then
  // the header, in the order they were written.
  if (*status == kOk && u != nullptr && flush_image(unit, *u) != kOk) *status = kWriteError;
  f = unit_files()[unit];
  if (*status == kOk && u != nullptr && pending(*u)) {
    // A created file replaces the old one once its first save is complete.
    // Its bytes and size on disk first (as the safe writer does), so that
    // a crash never leaves a short file in the old one's place.
    if (::fdatasync(::fileno(f)) != 0 || std::rename(u->path.c_str(), u->target.c_str()) != 0) {
      *status = kWriteError;
    } else {
      u->path = u->target;
    }
  }
  if (*status == kWriteError && new_file) close_unit(unit);
}

}  // namespace

void set_write_back(bool on) { g_write_back = on; }

void use_unit_table(std::FILE** files, bool stamp_change_date) {
  g_files = files;
  g_stamp_dates = stamp_change_date;
}

std::FILE** unit_table() { return unit_files(); }

long unit_file_words(int unit) {
  if (unit < 1 || unit > kMaxUnit || unit_files()[unit] == nullptr) return -1;
  if (FileImage* im = image_of(unit_files()[unit])) return static_cast<long>(im->bytes.size() / 2);
  std::fflush(unit_files()[unit]);
  struct stat st {};
  if (::fstat(::fileno(unit_files()[unit]), &st) != 0) return -1;
  return static_cast<long>(st.st_size / 2);
}

int read_file_words(int unit, long first, long count, std::int16_t* dest, char mode) {
  std::FILE* f = (unit >= 1 && unit <= kMaxUnit) ? unit_files()[unit] : nullptr;
  if (f == nullptr || first < 1 || count < 0) return kReadError;
  bool swapped = is_swapped_mode(mode);
  std::int16_t rec[kRecordWords];
  long done = 0;
  while (done < count) {
    auto p = ftn::position_of(first + done);
    long take = std::min<long>(count - done, kRecordWords - p.word + 1);
    if (read_words(f, p.record, kRecordWords, rec, swapped) != kOk) return kReadError;
    std::memcpy(dest + done, rec + p.word - 1, static_cast<std::size_t>(take) * 2);
    done += take;
  }
  return kOk;
}

int shift_file_records(int unit, long first, long last, char mode) {
  std::FILE* f = (unit >= 1 && unit <= kMaxUnit) ? unit_files()[unit] : nullptr;
  if (f == nullptr || first < 1 || last < first) return kReadError;
  bool swapped = is_swapped_mode(mode);
  const auto p0 = ftn::position_of(first);
  const long r0 = p0.record, rl = ftn::position_of(last).record;
  // The new file, record by record: records before r0 unchanged; record r0
  // keeps its words before `first`; every record from r0 on moves one up
  // with the words before `first` cleared in its copy.
  auto new_record = [&](long r, std::int16_t* out) -> int {
    if (r < r0) return read_words(f, r, kRecordWords, out, swapped) == kOk ? kOk : kReadError;
    if (r == r0) {
      if (read_words(f, r, kRecordWords, out, swapped) != kOk) return kReadError;
      std::fill(out + p0.word - 1, out + kRecordWords, std::int16_t{0});
      return kOk;
    }
    if (read_words(f, r - 1, kRecordWords, out, swapped) != kOk) return kReadError;
    if (r - 1 == r0) std::fill(out, out + p0.word - 1, std::int16_t{0});
    return kOk;
  };
  std::int16_t rec[kRecordWords];
  UnitInfo* u = known_unit(unit);
  if (u != nullptr && !u->read_only && imaged_unit(f) == u) {
    // In memory: the file is written anew, through a temporary file, when
    // it is brought up to date.
    std::vector<unsigned char> moved;
    try {
      moved.resize(static_cast<std::size_t>(rl + 1) * kRecordBytes);
    } catch (const std::bad_alloc&) {
      return kWriteError;
    }
    for (long r = 1; r <= rl + 1; ++r) {
      if (int st = new_record(r, rec)) return st;
      convert(rec, kRecordWords, r, swapped);
      std::memcpy(moved.data() + static_cast<std::size_t>(r - 1) * kRecordBytes, rec, sizeof rec);
    }
    u->image->bytes = std::move(moved);
    u->image->clean();
    u->image->rewrite = true;
    return kOk;
  }
  if (u != nullptr && !u->read_only) {
    SafeFileWriter w(u->path);
    if (!w.open()) return kWriteError;
    for (long r = 1; r <= rl + 1; ++r) {
      if (int st = new_record(r, rec)) return st;
      convert(rec, kRecordWords, r, swapped);
      if (!w.write(rec, sizeof rec)) return kWriteError;
    }
    if (!w.commit()) return kWriteError;
    std::fclose(u->fp);
    std::FILE* nf = std::fopen(u->path.c_str(), "r+b");
    if (nf == nullptr) {
      unit_files()[unit] = nullptr;
      g_units[unit] = UnitInfo{};
      return kWriteError;
    }
    attach(unit, nf, u->path, u->target, false);
    return kOk;
  }
  // A stream this layer did not open: move in place, from the last record down.
  for (long r = rl + 1; r >= r0; --r) {
    if (int st = new_record(r, rec)) return st;
    if (write_block(f, r, rec, swapped) != kOk) return kWriteError;
  }
  return std::fflush(f) == 0 ? kOk : kWriteError;
}

}  // namespace orl::rws

using namespace orl::rws;

extern "C" void rws_file(const int* op, const int* unit, const char* path, std::int16_t* buffer,
                         const int* capacity, char* mode, int* status, int path_len, int mode_len) {
  *status = kOk;
  const int u = *unit;
  if (u < 1 || u > kMaxUnit) {
    *status = kBadUnit;
    return;
  }
  if (*capacity < kRecordWords) {
    *status = kNoRoom;
    return;
  }
  char dummy = ' ';
  if (mode == nullptr || mode_len < 1) mode = &dummy;
  // Deletes made through rws_char may have left the index entries out of
  // their stored order; a save writes them in order, and a buffer about to
  // be reopened, recreated or given up is brought back to it first.
  if (buffer != nullptr) settle_index(buffer);
  std::string p;
  switch (*op) {
    case 1:
    case 4:
      if (!take_path(path, path_len, &p)) {
        *status = kMissing;
        return;
      }
      do_open(*op, u, p, buffer, *capacity, mode, status);
      return;
    case 2: {
      if (!take_path(path, path_len, &p)) {
        *status = kBadUnit;
        return;
      }
      if (unit_files()[u] != nullptr) close_unit(u);
      struct stat st {};
      bool exists = ::stat(p.c_str(), &st) == 0;
      if (exists && S_ISDIR(st.st_mode)) {
        *status = kBadUnit;
        return;
      }
      // An existing file stays as it is until the first save succeeds.
      std::string where = exists ? p + kPendingSuffix : p;
      std::FILE* f = std::fopen(where.c_str(), "w+b");
      if (f == nullptr) {
        *status = kBadUnit;
        return;
      }
      *mode = 's';
      attach(u, f, where, p, false);
      forget_index(buffer);
      return;
    }
    case 3:
      do_save(u, buffer, *capacity, *mode, status);
      return;
    case 5:
      if (unit_files()[u] != nullptr) close_unit(u);
      return;
    default:
      if (take_path(path, path_len, &p) && ::access(p.c_str(), F_OK) == 0 && ::access(p.c_str(), R_OK) != 0)
        *status = kNoAccess;
      else
        *status = kMissing;
      return;
  }
}

extern "C" void rws_read_block(std::FILE* file, const int* record, std::int16_t* buffer, const char* mode,
                               int* status, int mode_len) {
  *status = read_words(file, *record, kRecordWords, buffer, mode_len > 0 && is_swapped_mode(*mode));
}

extern "C" void rws_read_words(std::FILE* file, const int* record, const int* count, std::int16_t* buffer,
                               const char* mode, int* status, int mode_len) {
  int k = *count;
  if (k < 0 || k > kRecordWords || (*record == 1 && k < 50)) {
    *status = kNoAccess;
    return;
  }
  *status = read_words(file, *record, k, buffer, mode_len > 0 && is_swapped_mode(*mode));
}

extern "C" void rws_write_block(std::FILE* file, const int* record, std::int16_t* buffer, const char* mode,
                                int* status, int mode_len) {
  // The character records of a unit the layer opened are held in memory
  // until the save.
  *status = write_block(file, *record, buffer, mode_len > 0 && is_swapped_mode(*mode), /*hold=*/true);
}

extern "C" void rws_swap_words(const int* n, std::int16_t* words) {
  if (*n > 0) swap_words(words, *n);
}

extern "C" void copy_words(const std::int16_t* source, const int* n, std::int16_t* target) {
  if (*n == 0) return;
  long k = *n > 0 ? *n : -static_cast<long>(*n);
  std::memmove(target, source, static_cast<std::size_t>(k) * 2);
}
