/*
 * Looks characters up in the index kept in the header of the caller's buffer and copies their
 * records out or appends new ones. In whole mode the records lie in that buffer behind the header;
 * in record mode they are fetched from and written to the unit's file, and the buffer behind the
 * header is only work space. rws_char runs the lookup, and a read passes record_parts before
 * anything reaches the caller. A write makes index room, builds the record behind the end position
 * and updates the index last. A write may also switch the caller's mode to record mode, after a
 * save.
 */
#include "fontfiles/char_access.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "fontfiles/char_record.h"
#include "fontfiles/font_header.h"
#include "fontfiles/fortran_style.h"
#include "fontfiles/record_file.h"
#include "fontfiles/rws_status.h"
#include "memory/haspin/haspin_data.h"

namespace orl::rws {

namespace {

// The text must be all upper or all lower case: "READ" and "read" match, "Read" does not. Only the
// first `compared` characters count, so blanks or further letters behind them are ignored.
bool keyword_is(const char* op, int len, const char* upper, int compared) {
  if (op == nullptr || len < compared) return false;
  bool up = true, low = true;
  for (int i = 0; i < compared; ++i) {
    char u = upper[i];
    char l = static_cast<char>(u >= 'A' && u <= 'Z' ? u - 'A' + 'a' : u);
    up = up && op[i] == u;
    low = low && op[i] == l;
  }
  return up || low;
}

// Index operations of the character access. Deletes leave the entry order
// to the lookup table (no entry behind a deleted one moves); rws_file and
// every other reader of the entries settle it.
int index(int op, int* number, int* record, int* word, std::int16_t* hd, int shift = 0) {
  return run_index(op, number, record, word, hd, shift, true);
}

// Where the parts of a stored record lie, checked against its total length.
struct RecordParts {
  // L is the length of the whole record, t that of its header part, D and P those of the directory
  // and the points. D and P each include their own two length words, hence their minimum of 2.
  long L, m, f, t, D, P;
};

// Reads the part lengths of a record of `avail` words at w. False when they
// are inconsistent or run past the record.
bool record_parts(const std::int16_t* w, long avail, RecordParts* out) {
  // Each length is checked before it serves as an offset for the next one, so the order of the
  // tests matters. Example: L = 19, m = 12 and w[14] = 1 give t = 15; D = 2 is read at w[15], P =
  // 2 at w[17], and 15 + 2 + 2 matches L.
  if (avail < 3) return false;
  RecordParts p{};
  p.L = ftn::from_block_word(w[0], w[1]);
  if (p.L < 3 || p.L > avail) return false;
  p.m = w[2];
  if (p.m < 1 || p.m + 2 >= p.L) return false;
  p.f = w[p.m + 2];
  if (p.f < 1) return false;
  p.t = p.m + p.f + 2;
  if (p.t > kCharHeaderSlots || p.t + 1 >= p.L) return false;
  p.D = ftn::from_block_word(w[p.t], w[p.t + 1]);
  if (p.D < 2 || p.t + p.D + 1 >= p.L) return false;
  p.P = ftn::from_block_word(w[p.t + p.D], w[p.t + p.D + 1]);
  if (p.P < 2 || p.L != p.t + p.D + p.P) return false;
  *out = p;
  return true;
}

// Compares a stored record with the caller's arrays (0 same, 1 different).
int compare_record(const std::int16_t* rec, long avail, bool dated, const float* header, const std::int16_t* dir,
                   long dir_cap, const std::int16_t* points, long point_cap) {
  RecordParts p;
  // An inconsistent stored record counts as different, so a WRITE replaces it instead of keeping
  // it.
  if (!record_parts(rec, avail, &p)) return 1;
  for (long i = 0; i < p.t; ++i) {
    if (dated && (i == 4 || i == 6)) continue;
    double v = header[i];
    // The caller's number runs up to 65534 but is stored as a signed word, so it is folded the
    // same way as when writing: 40000 becomes -25535.
    if (i == 3 && v > 32767) v -= 65535;
    if (rec[i] != ftn::to_word_trunc(v)) return 1;
  }
  // The caller's arrays are read only as far as their own lengths and
  // capacities allow.
  if (ftn::from_block_word(dir[0], dir[1]) != p.D || p.D > dir_cap) return 1;
  if (ftn::from_block_word(points[0], points[1]) != p.P || p.P > point_cap) return 1;
  if (std::memcmp(rec + p.t, dir, static_cast<std::size_t>(p.D) * 2) != 0) return 1;
  if (std::memcmp(rec + p.t + p.D, points, static_cast<std::size_t>(p.P) * 2) != 0) return 1;
  return 0;
}

// Result of the comparison before a "WRITE": 0 identical, 1 different, 18
// not in the index. In record mode the stored copy is read from its place in
// the file, never taken from whatever lies behind the header.
int prepare_write(int unit, int number, char mode, const std::int16_t* buffer, long capacity, const float* header,
                  const std::int16_t* dir, long dir_cap, const std::int16_t* points, long point_cap) {
  // The lookup works on a copy, so the caller's number stays as it is whatever the index operation
  // returns in it.
  int num = number, rec = 0, wrd = 0;
  HeaderLayout l;
  if (!header_layout(buffer, &l)) return 1;
  if (index(1, &num, &rec, &wrd, const_cast<std::int16_t*>(buffer)) != kOk) return kNotFound;
  bool dated = is_dated_format(header_format(buffer));
  if (wrd < 1 || wrd > 2048 || rec < 1) return 1;
  // Positions count from 1 over the whole file, which is why the buffer is addressed with start -
  // 1. Record 2, word 1 is position 2049 and lies at buffer[2048].
  long start = ftn::absolute_index(rec, wrd);
  if (is_whole_mode(mode)) {
    long end = ftn::absolute_index(buffer[l.end], buffer[l.end + 1]);
    long avail = std::min(end, capacity) - start + 1;
    // A start at or before the header's last word would take header words for a record; the first
    // valid start is l.h + 1.
    if (start <= l.h || avail < 3) return 1;
    return compare_record(buffer + start - 1, avail, dated, header, dir, dir_cap, points, point_cap);
  }
  if (unit < 1) return 1;
  long file_words = unit_file_words(unit);
  long avail = file_words - start + 1;
  if (avail < 3) return 1;
  std::int16_t lw[2];
  if (read_file_words(unit, start, 2, lw, mode) != kOk) return 1;
  long L = ftn::from_block_word(lw[0], lw[1]);
  // A length that differs from the caller's already settles the comparison, so the record itself
  // is then neither allocated nor read.
  if (L < 3 || L > avail || L != ftn::from_block_word(header[0], header[1])) return 1;
  std::vector<std::int16_t> stored(static_cast<std::size_t>(L));
  if (read_file_words(unit, start, L, stored.data(), mode) != kOk) return 1;
  return compare_record(stored.data(), L, dated, header, dir, dir_cap, points, point_cap);
}

// Keeps the byte order of the old mode: a swapped mode becomes 'B', any other 'b'. Call it only
// after save_unit succeeded, because from then on records are taken from the file.
void set_mode_record(char* mode) { *mode = is_swapped_mode(*mode) ? 'B' : 'b'; }

int save_unit(int unit, std::int16_t* buffer, int capacity, char* mode) {
  int op = 3, st = 0;
  rws_file(&op, &unit, nullptr, buffer, &capacity, mode, &st, 0, 1);
  return st;
}

}  // namespace

// Letters behind the compared ones do not matter, so "DELETE" is Del and "APPEND" is App. A text
// that is too short or in mixed case ends as Other, which reads or adds.
CharOp char_op(const char* op, int len) {
  if (keyword_is(op, len, "READ", 4)) return CharOp::Read;
  if (keyword_is(op, len, "NEXT", 4)) return CharOp::Next;
  if (keyword_is(op, len, "PREV", 4)) return CharOp::Prev;
  if (keyword_is(op, len, "WRITE", 5)) return CharOp::Write;
  if (keyword_is(op, len, "OVER", 4)) return CharOp::Over;
  if (keyword_is(op, len, "NEW", 3)) return CharOp::New;
  if (keyword_is(op, len, "APP", 3)) return CharOp::App;
  if (keyword_is(op, len, "DEL", 3)) return CharOp::Del;
  return CharOp::Other;
}

}  // namespace orl::rws

using namespace orl::rws;
namespace ftn = orl::ftn;

extern "C" void rws_prepare_write(const int* number, const char* mode, const std::int16_t* buffer,
                                  const float* header, const std::int16_t* dir, const std::int16_t* points,
                                  int* result, int mode_len) {
  char m = mode_len > 0 ? *mode : 's';
  if (!is_whole_mode(m)) {
    // Without the unit the stored copy cannot be read: report a difference,
    // so that the write goes ahead.
    int num = *number, rec = 0, wrd = 0;
    *result = index(1, &num, &rec, &wrd, const_cast<std::int16_t*>(buffer)) == kOk ? 1 : kNotFound;
    return;
  }
  // This interface has no capacities, so the limits are set out of reach. The buffer is then
  // bounded by its stored end position alone, and dir and points must really hold the lengths that
  // their first two words state.
  long big = 1L << 30;
  *result = prepare_write(0, *number, m, buffer, big, header, dir, big, points, big);
}

extern "C" void rws_char(const char* op, const int* unit, int* number, char* mode, std::int16_t* buffer,
                         const int* capacity, float* header, std::int16_t* dir, const int* dir_cap,
                         std::int16_t* points, const int* point_cap, int* status, int op_len, int mode_len) {
  *status = kOk;
  const CharOp kind = char_op(op, op_len);
  const int u = *unit;
  const long cap = *capacity;
  if (u < 1 || u > kMaxUnit || cap < kRecordWords) {
    *status = u < 1 || u > kMaxUnit ? kBadUnit : kNoRoom;
    return;
  }
  // Without a mode from the caller, a later switch to record mode lands in this local variable and
  // is not handed back.
  char dummy = 's';
  if (mode == nullptr || mode_len < 1) mode = &dummy;
  HeaderLayout l;
  if (!header_layout(buffer, &l)) {
    *status = kReadError;
    return;
  }
  if (kind == CharOp::Del) {
    int rec = 0, wrd = 0;
    *status = index(6, number, &rec, &wrd, buffer);
    return;
  }
  // Only 0 (identical) ends the call here, with status kOk. Both 1 and 18 go on, and the lookup
  // below decides between replacing and adding.
  if (kind == CharOp::Write &&
      prepare_write(u, *number, *mode, buffer, cap, header, dir, *dir_cap, points, *point_cap) == 0)
    return;

  int iop = 1;
  if (kind == CharOp::Next || kind == CharOp::Prev) {
    iop = kind == CharOp::Next ? 2 : 10;
    // -1 is also the stored form of 65534, so it cannot mean "before the first". -33000 lies below
    // every 16-bit value; it is turned back into -1 when the search fails.
    if (*number == -1) *number = -33000;
  }
  if (kind == CharOp::App) {
    int rec = 0, wrd = 0;
    if (int st = index(11, number, &rec, &wrd, buffer)) {
      *status = st;
      return;
    }
    // The record and its index entry take their number from the header, so the free number has to
    // be put there too.
    header[kSlotNumber] = static_cast<float>(*number);
  }
  int rec = 0, wrd = 0;
  int found = index(iop, number, &rec, &wrd, buffer);
  bool reading;
  if (found != kOk) {
    if (kind == CharOp::Read || kind == CharOp::Next || kind == CharOp::Prev) {
      if (*number == -33000) *number = -1;
      *status = found;
      return;
    }
    reading = false;
  } else {
    if (kind == CharOp::New) {
      *status = kExists;
      return;
    }
    // WRITE and OVER replace a character that exists, while Other reads it. When the lookup
    // failed, all the keywords that get this far add the character.
    reading = kind == CharOp::Read || kind == CharOp::Next || kind == CharOp::Prev || kind == CharOp::Other;
  }
  long h = header_length(buffer);

  if (reading) {
    if (rec < 1 || wrd < 1 || wrd > 2048) {
      *status = kReadError;
      return;
    }
    long start = ftn::absolute_index(rec, wrd);
    const std::int16_t* w;
    long avail;
    if (is_whole_mode(*mode)) {
      header_layout(buffer, &l);
      long end = ftn::absolute_index(buffer[l.end], buffer[l.end + 1]);
      avail = std::min(end, cap) - start + 1;
      if (start <= h || avail < 3) {
        *status = kReadError;
        return;
      }
      w = buffer + start - 1;
    } else {
      long file_words = unit_file_words(u);
      std::int16_t lw[2];
      if (file_words - start + 1 < 3 || read_file_words(u, start, 2, lw, *mode) != kOk) {
        *status = kReadError;
        return;
      }
      long L = ftn::from_block_word(lw[0], lw[1]);
      // The length comes from the file, so it is held against the words left there before it sets
      // the size of the next read.
      if (L < 3 || L > file_words - start + 1) {
        *status = kReadError;
        return;
      }
      if (cap < h + L) {
        *status = kNoRoom;
        return;
      }
      // In record mode the record is placed right behind the header and overwrites whatever the
      // buffer held there.
      if (read_file_words(u, start, L, buffer + h, *mode) != kOk) {
        *status = kReadError;
        return;
      }
      w = buffer + h;
      avail = L;
    }
    RecordParts p;
    if (!record_parts(w, avail, &p)) {
      *status = kReadError;
      return;
    }
    for (long i = 0; i < p.t; ++i) header[i] = static_cast<float>(w[i]);
    // Undoes the signed storage of the number: -1 becomes 65534 and -25535 becomes 40000.
    if (header[kSlotNumber] < 0) header[kSlotNumber] += 65535.0f;
    // The parts are copied in order, so on kNoRoom the header is already filled, and the directory
    // too when only the points do not fit.
    if (*dir_cap < p.D) {
      *status = kNoRoom;
      return;
    }
    std::memcpy(dir, w + p.t, static_cast<std::size_t>(p.D) * 2);
    if (*point_cap < p.P) {
      *status = kNoRoom;
      return;
    }
    std::memcpy(points, w + p.t + p.D, static_cast<std::size_t>(p.P) * 2);
    return;
  }

  // ---- writing: a new character first needs room for its index entry ----
  // The number it is stored under; a number outside 0..65534 (or its stored
  // form) would land on another character's entry.
  if (!(header[kSlotNumber] >= -32767.0f && header[kSlotNumber] <= 65534.0f)) {
    *status = kNoRoom;
    // A NaN number ends here as well, since the negated test above fails for it.
    return;
  }
  if (found != kOk) {
    // A new index entry lengthens the header by three words, and the header must stay below 65536
    // words.
    if (h + 3 >= 65536 || cap < h + 3) {
      *status = kNoRoom;
      return;
    }
    int num = 0, lr = 0, lw = 0;
    if (index(5, &num, &lr, &lw, buffer) == kOk) {
      // b is the number of words in front of the first record. With h = 100, a record starting at
      // word 102 gives b = 101, less than the 103 needed, so the records must move; one starting
      // at word 104 can stay.
      long b = ftn::absolute_index(lr, lw) - 1;
      if (b < h + 3) {
        header_layout(buffer, &l);
        long end = ftn::absolute_index(buffer[l.end], buffer[l.end + 1]);
        long shift = 2048;
        // Near the header limit the step shrinks: h = 65000 leaves a shift of 536 words.
        if (is_whole_mode(*mode)) shift = std::min<long>(2048, 65536 - h);
        if (is_whole_mode(*mode) && cap >= end + shift && b >= 0) {
          if (b < h) settle_index(buffer);
          // Source and target overlap when more than `shift` words move, so memcpy would not do.
          std::memmove(buffer + b + shift, buffer + b, static_cast<std::size_t>(std::max<long>(0, end - b)) * 2);
          std::fill(buffer + h, buffer + h + shift, std::int16_t{0});
          if (b < h) forget_index(buffer);  // a damaged start inside the header moved entries too
        } else {
          if (is_whole_mode(*mode)) {
            // The file must hold the current records before they are moved there; after the switch
            // the copies in the buffer no longer count.
            if (int st = save_unit(u, buffer, *capacity, mode)) {
              *status = st;
              return;
            }
            set_mode_record(mode);
          }
          shift = 2048;
          if (b + 1 < 1 || end < b + 1) {
            *status = kReadError;
            return;
          }
          if (int st = shift_file_records(u, b + 1, end, *mode)) {
            *status = st;
            return;
          }
          std::fill(buffer + h, buffer + cap, std::int16_t{0});
        }
        int q = static_cast<int>(shift), n2 = 0, r2 = 0, w2 = 0;
        // The index positions have to move by the same q words as the records, or the entries
        // would point at the old places.
        index(8, &n2, &r2, &w2, buffer, q);
      }
    }
  }

  // ---- assembling the record ----
  long m = ftn::trunc_i32(header[kSlotM]);
  // The range test on m comes before its use as an array index; the -1 makes the next check refuse
  // the record.
  long f = (m >= 0 && m + 2 < kCharHeaderSlots) ? ftn::trunc_i32(header[m + 2]) : -1;
  long t = m + f + 2;
  if (m < 1 || f < 1 || t > kCharHeaderSlots) {
    *status = kNoRoom;
    return;
  }
  long D = ftn::from_block_word(dir[0], dir[1]);
  long P = ftn::from_block_word(points[0], points[1]);
  long L = ftn::from_block_word(ftn::trunc_i32(header[0]), ftn::trunc_i32(header[1]));
  if (D < 2 || D > *dir_cap || P < 2 || P > *point_cap) {
    *status = kNoRoom;
    return;
  }
  // The same rule that record_parts applies when reading, so a record that could not be read back
  // is not stored.
  if (L != t + D + P) {
    *status = kReadError;
    return;
  }
  int er = 0, ew = 0, n0 = 0;
  index(7, &n0, &er, &ew, buffer);
  // The record starts right behind the end position (word 1 of the next
  // record when the end position is the last word of its record) and its
  // last word becomes the new end position.
  long start = ftn::absolute_index(er, ew) + 1;
  // start is the place in the file, buf_start the place in the buffer. They are equal in whole
  // mode and part in record mode, where the record is built behind the header.
  long buf_start = start;
  bool whole = is_whole_mode(*mode);
  if (whole && buf_start - 1 + L > cap) {
    int st = 0;
    rws_sort_index(buffer, &st);
    // Packing can move the end position, so it is fetched again before the room is tested a second
    // time.
    index(7, &n0, &er, &ew, buffer);
    start = buf_start = ftn::absolute_index(er, ew) + 1;
    if (buf_start - 1 + L > cap) {
      if (int s2 = save_unit(u, buffer, *capacity, mode)) {
        *status = s2;
        return;
      }
      set_mode_record(mode);
      whole = false;
    }
  }
  if (!whole) buf_start = h + 1;
  if (cap < buf_start - 1 + L) {
    *status = kNoRoom;
    return;
  }
  if (header[kSlotNumber] > 32767) header[kSlotNumber] -= 65535.0f;
  std::int16_t* w = buffer + buf_start - 1;
  for (long i = 0; i < t; ++i) w[i] = ftn::to_word_trunc(header[i]);
  std::memcpy(w + t, dir, static_cast<std::size_t>(D) * 2);
  std::memcpy(w + t + D, points, static_cast<std::size_t>(P) * 2);
  if (!whole) {
    // Write the records the new record touches; the first keeps the words
    // before the record's start.
    auto p0 = ftn::position_of(start);
    // Example: 19 words from position 2040 fill words 2040 to 2048 of record 1 (9 words) and words
    // 1 to 10 of record 2.
    auto pe = ftn::position_of(start + L - 1);
    long done = 0;
    for (long r = p0.record; r <= pe.record; ++r) {
      // The unit's stream, taken anew for each record: bringing the file up
      // to the records held in memory may reopen it.
      std::FILE* fp = unit_table()[u];
      std::int16_t blk[kRecordWords];
      long from = r == p0.record ? p0.word : 1;
      if (from > 1) {
        int rr = static_cast<int>(r), st = 0;
        rws_read_block(fp, &rr, blk, mode, &st, 1);
        if (st != kOk) {
          *status = kReadError;
          return;
        }
      }
      // Words behind the new record are written as zeros. No record is lost by that, as the new
      // one starts behind the former end position.
      std::fill(blk + from - 1, blk + kRecordWords, std::int16_t{0});
      long take = std::min<long>(L - done, kRecordWords - from + 1);
      std::memcpy(blk + from - 1, w + done, static_cast<std::size_t>(take) * 2);
      done += take;
      int rr = static_cast<int>(r), st = 0;
      rws_write_block(fp, &rr, blk, mode, &st, 1);
      if (st != kOk) {
        *status = kWriteError;
        return;
      }
    }
  }
  *number = ftn::trunc_i32(header[kSlotNumber]);
  auto pe = ftn::position_of(start + L - 1);
  int r = pe.record, wd = pe.word;
  // End position and index entry are set only after the record is written: a write error above
  // returns before either is touched. An existing character is stored at a new place too, so its
  // entry must then lead to the new record.
  index(4, &n0, &r, &wd, buffer);
  auto ps = ftn::position_of(start);
  r = ps.record;
  wd = ps.word;
  if (int st = index(3, number, &r, &wd, buffer)) {
    *status = st;
    return;
  }
  if (*number < 0) *number += 65535;
}
