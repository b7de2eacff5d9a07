/*
 * Converts outlines between float coordinates with point codes and packed 16-bit word pairs whose
 * signs hold the codes, for three related formats. One encode and one decode serve all three, with
 * the differences chosen by Family; run_codec picks the direction from the operation keyword.
 * rws_char_zk wraps the record access rws_char: it encodes before a write and decodes after a
 * read, so header, directory and point area are the shared state between codec and record. Both
 * directions work in the caller's arrays, and an error in status stops the sequence.
 */
#include "fontfiles/zk_codec.h"

#include "fontfiles/char_access.h"
#include "fontfiles/codec_common.h"

using namespace orl::rws;
using namespace orl::rws::codec;
namespace ftn = orl::ftn;
using ftn::at1;

namespace {

// Zk clamps coordinates below the minimum, Ro stores marker points with a negative code, and Sb
// has no contour directory.
enum class Family { Zk, Ro, Sb };

// Changes header, x and possibly the count in place, and x is already shifted when a later step
// fails, so the arrays cannot simply be encoded again from the same source values.
void encode(Family fam, std::int16_t* area, int area_cap, float* header, std::int16_t* dir, int dir_cap,
            std::int16_t* codes, float* x, float* y, int point_cap, int* status) {
  Slots s;
  int wc = 0, n = 0;
  if (!encode_start(header, point_cap, &s, &wc, &n, status)) return;
  // x relative to the x minimum, which is stored as 0.
  const float xo = s.at(9);
  // Runs before the divisor is chosen, because the shifted values are the ones that must fit into
  // a word.
  for (int k = 1; k <= n; ++k) {
    float v = at1(x, k) - xo;
    if (fam == Family::Zk && v < 0.0f) v = 0.0f;
    at1(x, k) = v;
  }
  s.at(10) -= xo;
  s.at(9) = 0.0f;
  const int div = scale_divisor(s);
  scale_values(s, div, true);
  if (fam == Family::Sb) {
    // A directory of two words, its own length and no contours.
    dir[0] = 0;
    dir[1] = 2;
  } else {
    // n is passed by address and may come back changed; the header count and the area length below
    // are taken from the returned value.
    pack_contour_directory(codes, x, y, &n, dir, &dir_cap, status);
    if (*status != 0) return;
    s.at(4) = static_cast<float>(n);
  }
  // Two length words and two words per point: 10 points need 22. Checked before the first write to
  // area.
  const long L = 2L * n + 2;
  if (L > area_cap) {
    *status = kNoRoom;
    return;
  }
  put_block_word(area, L);
  put_total_length(s, word_length(dir) + L + wc + s.m + 2);
  const float fs = static_cast<float>(div);
  // Read after scale_values, so it is in divided units like y / fs. With y 150, a minimum of 100
  // and divisor 2, Y = 75 + 1 - 50 = 26.
  const float ymin = s.at(11);
  for (int k = 1; k <= n; ++k) {
    const int code = at1(codes, k);
    int X, Y;
    // An ordinary point at x 0 is stored as X = 1, which leaves X = 0 free as the marker's sign.
    // The marker's y is neither divided nor shifted.
    if (fam == Family::Ro && code < 0) {
      X = 0;
      Y = ftn::nint(at1(y, k));
    } else {
      X = ftn::nint(at1(x, k) / fs + 1.0f);
      Y = ftn::nint(at1(y, k) / fs + 1.0f - ymin);
      if (fam == Family::Zk && Y < 1) Y = 1;
      // Codes other than 12, 13 and 15 leave both words positive and come back as 14.
      if (code == 12) X = -X;
      if (code == 15) Y = -Y;
      if (code == 13) {
        X = -X;
        Y = -Y;
      }
    }
    // k starts at 1, so the first point lands in words 2 and 3, behind the length pair.
    area[2 * k] = ftn::to_word(X);
    area[2 * k + 1] = ftn::to_word(Y);
  }
  // A count too large for a 16-bit word is replaced by the negated number of contours: 40000
  // points in 12 contours give -12. Sb has no directory to recover the count from and keeps it as
  // it is.
  if (fam != Family::Sb && s.at(4) > 32767.0f) s.at(4) = -static_cast<float>(directory_contours(dir));
  *status = kOk;
}

void decode(Family fam, const std::int16_t* area, int area_cap, float* header, const std::int16_t* dir, int dir_cap,
            std::int16_t* codes, float* x, float* y, int point_cap, int* status) {
  Slots s;
  if (!read_slots(header, &s)) {
    *status = kReadError;
    return;
  }
  long n = 0;
  // Without a directory the header's count is the only source, so it must be held against the
  // stored length: 10 points need a length of at least 22 words.
  if (fam == Family::Sb) {
    n = ftn::trunc_i32(s.at(4));
    long plen = word_length(area);
    if (n < 0 || plen < 2 || plen > area_cap || 2 * n + 2 > plen) {
      *status = n > point_cap ? kNoRoom : kReadError;
      return;
    }
    if (n > point_cap) {
      *status = kNoRoom;
      return;
    }
  } else if (int st = decoded_count(dir, dir_cap, area, area_cap, point_cap, &n)) {
    *status = st;
    return;
  }
  const DecodeBase b = decode_start(s);
  // Puts the real point count back where encode may have left a negative number of contours.
  if (fam != Family::Sb) s.at(4) = static_cast<float>(n);
  for (long k = 1; k <= n; ++k) {
    const std::int16_t X = area[2 * k], Y = area[2 * k + 1];
    std::int16_t code = 14;
    // The marker's original negative code is not stored, so each one comes back as -1, with its y
    // taken over unscaled.
    if (fam != Family::Zk && X == 0) {
      at1(codes, k) = -1;
      at1(x, k) = 0.0f;
      at1(y, k) = static_cast<float>(Y);
      continue;
    }
    if (X < 0 && Y < 0)
      code = 13;
    else if (X < 0)
      code = 12;
    else if (Y < 0)
      code = 15;
    at1(codes, k) = code;
    // X = -26 with a scale of 2 gives x = 50 and, if Y is positive, code 12. No x minimum is
    // added, since encode stored it as 0.
    at1(x, k) = static_cast<float>((absw(X) - 1) * b.s);
    at1(y, k) = static_cast<float>((absw(Y) - 1 + b.ymin) * b.s);
  }
  s.at(13) = 1.0f;
  *status = kOk;
}

// Any keyword not listed decodes, including mixed case such as "Write". APP encodes for Zk alone.
void run_codec(Family fam, const char* op, std::int16_t* area, const int* area_cap, float* header,
               std::int16_t* dir, const int* dir_cap, std::int16_t* codes, float* x, float* y, const int* point_cap,
               int* status, int op_len) {
  *status = kOk;
  bool enc = fam == Family::Zk ? ftn::padded_is_any(op, op_len, {"WRITE", "NEW", "APP", "write", "new", "app"})
                               : ftn::padded_is_any(op, op_len, {"WRITE", "NEW", "write", "new"});
  if (enc)
    encode(fam, area, *area_cap, header, dir, *dir_cap, codes, x, y, *point_cap, status);
  else
    decode(fam, area, *area_cap, header, dir, *dir_cap, codes, x, y, *point_cap, status);
}

}  // namespace

extern "C" {

// op need not end in a zero byte: op_len gives its length and trailing padding is ignored in the
// comparison.
void rws_code_zk(const char* op, std::int16_t* area, const int* area_cap, float* header, std::int16_t* dir,
                 const int* dir_cap, std::int16_t* codes, float* x, float* y, const int* point_cap, int* status,
                 int op_len) {
  run_codec(Family::Zk, op, area, area_cap, header, dir, dir_cap, codes, x, y, point_cap, status, op_len);
}
void rws_code_ro(const char* op, std::int16_t* area, const int* area_cap, float* header, std::int16_t* dir,
                 const int* dir_cap, std::int16_t* codes, float* x, float* y, const int* point_cap, int* status,
                 int op_len) {
  run_codec(Family::Ro, op, area, area_cap, header, dir, dir_cap, codes, x, y, point_cap, status, op_len);
}
void rws_code_sb(const char* op, std::int16_t* area, const int* area_cap, float* header, std::int16_t* dir,
                 const int* dir_cap, std::int16_t* codes, float* x, float* y, const int* point_cap, int* status,
                 int op_len) {
  run_codec(Family::Sb, op, area, area_cap, header, dir, dir_cap, codes, x, y, point_cap, status, op_len);
}

void rws_char_zk(const char* op, const int* unit, int* number, char* mode, const char* format,
                 std::int16_t* buffer, const int* capacity, float* header, std::int16_t* dir, const int* dir_cap,
                 std::int16_t* area, const int* area_cap, std::int16_t* codes, float* x, float* y,
                 const int* point_cap, int* status, int op_len, int mode_len, int format_len) {
  *status = kOk;
  using Codec = void (*)(const char*, std::int16_t*, const int*, float*, std::int16_t*, const int*, std::int16_t*,
                         float*, float*, const int*, int*, int);
  // Stays null for any other format, and the call is then a plain rws_char.
  Codec codec = nullptr;
  if (ftn::padded_is_any(format, format_len, {"ZK", "zk"}))
    codec = rws_code_zk;
  else if (ftn::padded_is_any(format, format_len, {"RO", "ro"}))
    codec = rws_code_ro;
  else if (ftn::padded_is_any(format, format_len, {"SB", "sb"}))
    codec = rws_code_sb;
  // Encoding has to come first because rws_char writes what is in header, dir and area; if it
  // fails, the record access is not reached.
  if (codec && !ftn::padded_is_any(op, op_len, {"READ", "NEXT", "DEL", "read", "next", "del", "PREV", "prev"})) {
    codec(op, area, area_cap, header, dir, dir_cap, codes, x, y, point_cap, status, op_len);
    if (*status != kOk) return;
  }
  rws_char(op, unit, number, mode, buffer, capacity, header, dir, dir_cap, area, area_cap, status, op_len,
           mode_len);
  // Runs only after a successful access, when the arrays hold the record just read. DEL is in both
  // lists and so never meets a codec.
  if (codec && *status == kOk &&
      !ftn::padded_is_any(op, op_len, {"WRITE", "NEW", "DEL", "write", "new", "del", "app", "APP"}))
    codec(op, area, area_cap, header, dir, dir_cap, codes, x, y, point_cap, status, op_len);
}

}  // extern "C"
