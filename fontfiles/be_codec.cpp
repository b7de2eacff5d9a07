#include "fontfiles/be_codec.h"

#include "fontfiles/char_access.h"
#include "fontfiles/codec_common.h"

#include <algorithm>
#include <type_traits>

using namespace orl::rws;
using namespace orl::rws::codec;
namespace ftn = orl::ftn;
using ftn::at1;

namespace {

enum class Kind { Be, Bw, Cn };  // rws_code_be, rwbbe_code, rws_code_cn

bool encoding(const char* op, int len) { return ftn::padded_is_any(op, len, {"write", "new", "WRITE", "NEW"}); }

// Every conic segment A, T (13), ratio point (14), B becomes its cubic.
void conics_to_cubics(std::int16_t* codes, float* x, float* y, int n) {
  for (int k = 2; k + 2 <= n; ++k) {
    if (at1(codes, k) != 13) continue;
    const float f = 1.3333334f * at1(x, k + 1);
    const float tx = at1(x, k), ty = at1(y, k);
    at1(x, k) = at1(x, k - 1) + f * (tx - at1(x, k - 1));
    at1(y, k) = at1(y, k - 1) + f * (ty - at1(y, k - 1));
    at1(x, k + 1) = at1(x, k + 2) + f * (tx - at1(x, k + 2));
    at1(y, k + 1) = at1(y, k + 2) + f * (ty - at1(y, k + 2));
    at1(codes, k) = 14;
  }
}

// Number of contours the encoder's loop ends (a contour ends before the
// next start and at the last point; in CN never at a ratio point). The
// caller's directory gives the orientation and nesting words; when its
// contour count is another one, its entries do not belong to these contours
// and the directory is built anew from the points, so that the stored
// point counts always add up to the point area.
long contours_of_points(Kind kind, const std::int16_t* codes, const float* x, const float* y, int n,
                        std::int16_t* dir, int dir_cap) {
  long found = 0;
  for (int k = 1; k <= n; ++k)
    if ((k == n || at1(codes, k + 1) == 12) && !(kind == Kind::Cn && at1(codes, k) == 14)) ++found;
  if (found == directory_contours(dir)) return found;
  int st = 0;
  if (n > 0 && at1(codes, 1) == 12 && kind != Kind::Cn) {
    pack_contour_directory(codes, x, y, &n, dir, &dir_cap, &st);
    if (st == 0 && directory_contours(dir) == found) return found;
  }
  // Orientation and nesting unknown: the contours are entered as open ones.
  const long room = dir_cap >= 2 ? (dir_cap - 2) / 6 : 0;
  for (long c = 1; c <= std::min(found, room); ++c)
    for (int w = 0; w < 6; ++w) dir[6 * c - 4 + w] = 0;
  if (dir_cap >= 2) put_block_word(dir, 6 * std::min(found, room) + 2);
  return found;
}

void encode(Kind kind, float p, std::int16_t* area, int area_cap, float* header, std::int16_t* dir, int dir_cap,
            std::int16_t* codes, float* x, float* y, int point_cap, int* status) {
  Slots s;
  int wc = 0, n = 0;
  if (!encode_start(header, point_cap, &s, &wc, &n, status)) return;
  if (kind == Kind::Be) conics_to_cubics(codes, x, y, n);
  float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  if (kind == Kind::Cn) {
    auto counts = [&](int k) { return at1(codes, k) >= 0 && at1(codes, k) != 14; };
    if (n > 0 && counts(1)) {
      xmin = xmax = at1(x, 1);
      ymin = ymax = at1(y, 1);
    }
    for (int k = 2; k <= n; ++k) {
      if (!counts(k)) continue;
      xmin = std::fmin(xmin, at1(x, k));
      xmax = std::fmax(xmax, at1(x, k));
      ymin = std::fmin(ymin, at1(y, k));
      ymax = std::fmax(ymax, at1(y, k));
    }
  } else {
    coord_min_max(codes, x, &n, &xmin, &xmax);
    coord_min_max(codes, y, &n, &ymin, &ymax);
  }
  s.at(9) = kind == Kind::Cn ? 0.0f : -xmin;
  s.at(10) = static_cast<float>(ftn::nint(xmax - xmin));
  s.at(11) = static_cast<float>(ftn::nint(ymin));
  s.at(12) = static_cast<float>(ftn::nint(ymax));
  const int div = scale_divisor(s);
  scale_values(s, div, false);
  const long L = 2L * n + 2;
  const long nc = contours_of_points(kind, codes, x, y, n, dir, dir_cap);
  put_total_length(s, word_length(dir) + L + wc + s.m + 2);
  if (L > area_cap) {
    *status = kNoRoom;
    return;
  }
  put_block_word(area, L);
  const float fs = static_cast<float>(div);
  *status = kOk;
  int first = 1, c = 0;
  // One loop for CN, one for BW coded against divided minima and one for
  // the rest, so that no test of the family is left in the loop.
  auto points = [&](auto cn, auto divided) {
    constexpr bool kCn = decltype(cn)::value;
    for (int k = 1; k <= n; ++k) {
      const int code = at1(codes, k);
      int X, Y;
      if (kCn && code == 14) {
        X = ftn::nint(-p * at1(x, k));
        Y = ftn::nint(-p);
      } else {
        if constexpr (decltype(divided)::value) {
          // Coded against the stored, divided minima so that decoding gives
          // each point back within s / 2; a word of 0 would lose its sign.
          X = std::max(1, ftn::nint(at1(x, k) / fs + s.at(9) + 1.0f));
          Y = std::max(1, ftn::nint(at1(y, k) / fs - s.at(11) + 1.0f));
        } else {
          X = ftn::nint((at1(x, k) - xmin) / fs + 1.0f);
          Y = ftn::nint((at1(y, k) - ymin) / fs + 1.0f);
        }
        // The signs say the kind of point: a start has x negative, a tangent
        // point y (and, but after a control point, x) negative, a BW anchor
        // after a line both. Chosen without branches: the kinds follow one
        // another as the outline goes.
        const bool after_control = k > 1 && at1(codes, k - 1) == 14;
        const bool both = (code == 13) & (kind == Kind::Bw);
        const bool neg_x = (code == 12) | ((code == 15) & !kCn & !after_control) | both;
        const bool neg_y = (code == 15) | both;
        const int mx = -static_cast<int>(neg_x), my = -static_cast<int>(neg_y);  // all ones: negate
        X = (X ^ mx) - mx;
        Y = (Y ^ my) - my;
      }
      area[2 * k] = ftn::to_word(X);
      area[2 * k + 1] = ftn::to_word(Y);
      // A contour ends before the next start or at the last point.
      const bool ends = k == n || at1(codes, k + 1) == 12;
      if (ends && !(kCn && code == 14)) {
        ++c;
        int ncv = static_cast<int>(nc), pos = 2 * first + 1, count = k - first + 1, st = 0;
        set_contour_entry(&ncv, &c, &pos, &count, dir, &dir_cap, &st);
        if (st != 0) *status = st;
        first = k + 1;
      }
    }
  };
  if (kind == Kind::Cn)
    points(std::true_type{}, std::false_type{});
  else if (kind == Kind::Bw && div > 1)
    points(std::false_type{}, std::true_type{});
  else
    points(std::false_type{}, std::false_type{});
  if (s.at(4) > 32767.0f) s.at(4) = -static_cast<float>(nc);
}

void decode(Kind kind, const std::int16_t* area, int area_cap, float* header, const std::int16_t* dir, int dir_cap,
            std::int16_t* codes, float* x, float* y, int point_cap, int* status) {
  Slots s;
  if (!read_slots(header, &s)) {
    *status = kReadError;
    return;
  }
  long n = 0;
  if (int st = decoded_count(dir, dir_cap, area, area_cap, point_cap, &n)) {
    *status = st;
    return;
  }
  const long xo = ftn::trunc_i32(s.at(9));
  const DecodeBase b = decode_start(s);
  s.at(4) = static_cast<float>(n);
  // The kind of point by the signs of its words (x, then y: negative, zero,
  // positive), looked up rather than branched on: BE and BW, then CN.
  static constexpr std::int16_t kByBeSigns[9] = {13, 14, 12, 14, 14, 14, 15, 14, 14};
  static constexpr std::int16_t kByCnSigns[9] = {14, 13, 12, 13, 13, 13, 15, 13, 13};
  // One loop for each family, so that no test of the family is left in it.
  auto points = [&](auto cn, const std::int16_t* by_signs, long x_origin) {
    for (long k = 1; k <= n; ++k) {
      const std::int16_t X = area[2 * k], Y = area[2 * k + 1];
      const int signs = 3 * ((X > 0) - (X < 0) + 1) + (Y > 0) - (Y < 0) + 1;
      const std::int16_t code = by_signs[signs];
      at1(codes, k) = code;
      if constexpr (decltype(cn)::value) {
        if (code == 14) {
          at1(x, k) = static_cast<float>(X) / static_cast<float>(Y);
          continue;
        }
      }
      at1(x, k) = static_cast<float>((absw(X) - 1 - x_origin) * b.s);
      at1(y, k) = static_cast<float>((absw(Y) - 1 + b.ymin) * b.s);
    }
  };
  if (kind == Kind::Cn)
    points(std::true_type{}, kByCnSigns, 0);
  else
    points(std::false_type{}, kByBeSigns, kind == Kind::Bw ? xo : 0);
  s.at(13) = 1.0f;
  *status = kOk;
}

void run(Kind kind, const char* op, float p, std::int16_t* area, const int* area_cap, float* header,
         std::int16_t* dir, const int* dir_cap, std::int16_t* codes, float* x, float* y, const int* point_cap,
         int* status, int op_len) {
  *status = kOk;
  if (encoding(op, op_len))
    encode(kind, p, area, *area_cap, header, dir, *dir_cap, codes, x, y, *point_cap, status);
  else
    decode(kind, area, *area_cap, header, dir, *dir_cap, codes, x, y, *point_cap, status);
}

void access(bool be_front, const char* op, const int* unit, int* number, char* mode, const char* format,
            const float* p, std::int16_t* buffer, const int* capacity, float* header, std::int16_t* dir,
            const int* dir_cap, std::int16_t* area, const int* area_cap, std::int16_t* codes, float* x, float* y,
            const int* point_cap, int* status, int op_len, int mode_len, int format_len) {
  *status = kOk;
  Kind kind = Kind::Bw;
  if (be_front) kind = ftn::padded_is_any(format, format_len, {"CN", "cn"}) ? Kind::Cn : Kind::Be;
  const float prec = p ? *p : 1.0f;
  // Nothing is decoded before a read, a previous or a delete: the caller's
  // arrays are not yet a character then.
  if (!ftn::padded_is_any(op, op_len, {"READ", "NEXT", "read", "next", "PREV", "prev", "DEL", "del"})) {
    run(kind, op, prec, area, area_cap, header, dir, dir_cap, codes, x, y, point_cap, status, op_len);
    if (*status != kOk) return;
  }
  rws_char(op, unit, number, mode, buffer, capacity, header, dir, dir_cap, area, area_cap, status, op_len,
           mode_len);
  if (*status == kOk && !ftn::padded_is_any(op, op_len, {"write", "new", "WRITE", "NEW", "DEL", "del"}))
    run(kind, op, prec, area, area_cap, header, dir, dir_cap, codes, x, y, point_cap, status, op_len);
}

}  // namespace

extern "C" {

void rws_code_be(const char* op, std::int16_t* area, const int* area_cap, float* header, std::int16_t* dir,
                 const int* dir_cap, std::int16_t* codes, float* x, float* y, const int* point_cap, int* status,
                 int op_len) {
  run(Kind::Be, op, 1.0f, area, area_cap, header, dir, dir_cap, codes, x, y, point_cap, status, op_len);
}
void rwbbe_code(const char* op, std::int16_t* area, const int* area_cap, float* header, std::int16_t* dir,
                const int* dir_cap, std::int16_t* codes, float* x, float* y, const int* point_cap, int* status,
                int op_len) {
  run(Kind::Bw, op, 1.0f, area, area_cap, header, dir, dir_cap, codes, x, y, point_cap, status, op_len);
}
void rws_code_cn(const char* op, const float* p, std::int16_t* area, const int* area_cap, float* header,
                 std::int16_t* dir, const int* dir_cap, std::int16_t* codes, float* x, float* y,
                 const int* point_cap, int* status, int op_len) {
  run(Kind::Cn, op, *p, area, area_cap, header, dir, dir_cap, codes, x, y, point_cap, status, op_len);
}

void rws_char_be(const char* op, const int* unit, int* number, char* mode, const char* format, const float* p,
                 std::int16_t* buffer, const int* capacity, float* header, std::int16_t* dir, const int* dir_cap,
                 std::int16_t* area, const int* area_cap, std::int16_t* codes, float* x, float* y,
                 const int* point_cap, int* status, int op_len, int mode_len, int format_len) {
  access(true, op, unit, number, mode, format, p, buffer, capacity, header, dir, dir_cap, area, area_cap, codes, x,
         y, point_cap, status, op_len, mode_len, format_len);
}

void rwbbe(const char* op, const int* unit, int* number, char* mode, const char* format, const float* p,
           std::int16_t* buffer, const int* capacity, float* header, std::int16_t* dir, const int* dir_cap,
           std::int16_t* area, const int* area_cap, std::int16_t* codes, float* x, float* y, const int* point_cap,
           int* status, int op_len, int mode_len, int format_len) {
  access(false, op, unit, number, mode, format, p, buffer, capacity, header, dir, dir_cap, area, area_cap, codes, x,
         y, point_cap, status, op_len, mode_len, format_len);
}

}  // extern "C"
