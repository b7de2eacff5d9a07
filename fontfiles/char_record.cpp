#include "fontfiles/char_record.h"

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "fontfiles/fortran_style.h"
#include "fontfiles/geometry.h"
#include "fontfiles/rws_status.h"

namespace ftn = orl::ftn;
using ftn::at1;

namespace {

void put_block_word(std::int16_t* w, long n) {
  auto bw = ftn::to_block_word(n);
  w[0] = ftn::to_word(bw.block);
  w[1] = ftn::to_word(bw.word);
}

}  // namespace

namespace orl::rws {

void finish_contour_directory(const std::int16_t* codes, const float* x, const float* y, int first_start,
                              const std::vector<ContourSpan>& spans, std::int16_t* dir) {
  const long nc = static_cast<long>(spans.size());
  put_block_word(dir, 6 * nc + 2);
  int before = first_start - 1, ncontours = static_cast<int>(nc);
  contour_nesting(x, y, &before, dir, &ncontours);
  for (long c = 1; c <= nc; ++c) {
    const ContourSpan& sp = spans[static_cast<std::size_t>(c - 1)];
    std::int16_t* w = dir + 6 * c - 4;
    put_block_word(w, 2L * sp.s + 1);
    float o = 0.0f;
    int st = 0;
    contour_orientation(codes, x, y, &sp.s, &sp.e, &o, &st);
    w[2] = st == 0 ? static_cast<std::int16_t>(o > 0 ? 1 : -1) : 0;
    w[4] = 0;
    w[5] = ftn::to_word(sp.e - sp.s + 1);
  }
}

}  // namespace orl::rws

extern "C" {

void coord_min_max(const std::int16_t* codes, const float* values, const int* pn, float* vmin, float* vmax) {
  const int n = *pn;
  // Kept in locals: the results may alias the values as far as the compiler
  // knows, which would make it store them on every point.
  float lo = 0.0f, hi = 0.0f;
  if (n > 0 && codes[0] >= 0) lo = hi = values[0];
  int k = 1;  // 0-based index of the next point to take
  // The result is the first point (in order, the start value first) that
  // reaches the extreme: a later point replaces it only when strictly beyond
  // it, so a NaN never counts and a NaN start value stays. Four lanes find
  // their extremes independently; the lanes are then taken in order, which
  // gives the same value. Only two zeros of either sign compare equal while
  // differing, so a zero result takes the sign of the first zero in order.
#if defined(__SSE2__)
  if (n >= 9 && lo == lo) {
    const float start = lo;
    const __m128 plus_inf = _mm_set1_ps(HUGE_VALF), minus_inf = _mm_set1_ps(-HUGE_VALF);
    __m128 vlo = _mm_set1_ps(start), vhi = vlo;
    const __m128i minus_zero = _mm_set1_epi32(static_cast<int>(0x80000000u));
    __m128i any_minus_zero = _mm_setzero_si128();
    for (; k + 4 <= n; k += 4) {
      const __m128i c16 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(codes + k));
      // All ones where the point's code is negative (the point does not count).
      const __m128 skip = _mm_castsi128_ps(_mm_srai_epi32(_mm_unpacklo_epi16(c16, c16), 31));
      const __m128 v = _mm_loadu_ps(values + k);
      const __m128 keep = _mm_andnot_ps(skip, v);
      any_minus_zero = _mm_or_si128(any_minus_zero, _mm_cmpeq_epi32(_mm_castps_si128(keep), minus_zero));
      // min/max(v, acc) return acc unless v is strictly beyond it (or a NaN
      // start value, excluded above), as the point-by-point loop does.
      vlo = _mm_min_ps(_mm_or_ps(keep, _mm_and_ps(skip, plus_inf)), vlo);
      vhi = _mm_max_ps(_mm_or_ps(keep, _mm_and_ps(skip, minus_inf)), vhi);
    }
    alignas(16) float l[4], h[4];
    _mm_store_ps(l, vlo);
    _mm_store_ps(h, vhi);
    for (int j = 0; j < 4; ++j) {
      if (l[j] < lo) lo = l[j];
      if (h[j] > hi) hi = h[j];
    }
    // Without a -0 among the points taken, a zero extreme is the start
    // value or a +0; else the first zero in order tells.
    const bool minus_zero_seen = _mm_movemask_epi8(any_minus_zero) != 0;
    auto first_zero = [&] {
      if (start == 0.0f) return start;
      if (!minus_zero_seen) return 0.0f;
      for (int j = 1; j < k; ++j)
        if (codes[j] >= 0 && values[j] == 0.0f) return values[j];
      return 0.0f;  // not reached: a zero extreme came from some point
    };
    if (lo == 0.0f) lo = first_zero();
    if (hi == 0.0f) hi = first_zero();
  }
#endif
  for (; k < n; ++k) {
    if (codes[k] < 0) continue;
    const float v = values[k];
    if (v > hi) hi = v;
    if (v < lo) lo = v;
  }
  *vmin = lo;
  *vmax = hi;
}

void get_contour_entry(const std::int16_t* dir, const int* pc, int* orientation, int* nesting, int* first,
                       int* last, int* status) {
  const long c = *pc;
  const long n = orl::rws::directory_contours(dir);
  *status = 0;
  if (c < 1 || c > n) {
    *status = 1;
    return;
  }
  long before = 0;
  for (long k = 1; k < c; ++k) before += static_cast<std::uint16_t>(dir[6 * k + 1]);
  *first = static_cast<int>(before + 1);
  *last = static_cast<int>(before + static_cast<std::uint16_t>(dir[6 * c + 1]));
  *orientation = dir[6 * c - 2];
  *nesting = dir[6 * c - 1];
}

void pack_contour_directory(const std::int16_t* codes, const float* x, const float* y, const int* pn,
                            std::int16_t* dir, const int* capacity, int* status) {
  const int n = *pn;
  const long max_contours = (*capacity - 2) / 6;
  *status = 0;
  auto empty = [&] {
    dir[0] = 0;
    dir[1] = 2;
  };
  if (*capacity < 2) {
    *status = orl::rws::kNoRoom;
    return;
  }
  if (n <= 0) return empty();
  if (n == 1) {
    if (max_contours < 1) {
      *status = orl::rws::kNoRoom;
      return;
    }
    const std::int16_t one[8] = {0, 8, 0, 3, 0, 0, 0, 1};
    std::copy(one, one + 8, dir);
    return;
  }
  int s0 = 0;
  for (int k = 1; k <= n && !s0; ++k)
    if (at1(codes, k) == 12) s0 = k;
  if (!s0) return empty();
  // First pass: the points and the box of each contour.
  using Span = orl::rws::ContourSpan;
  std::vector<Span> spans;
  for (int s = s0; s <= n;) {
    int e = s + 1;
    while (e <= n && at1(codes, e) != 12) ++e;
    --e;
    spans.push_back({s, e});
    s = e + 1;
  }
  struct Box {
    float x0, x1, y0, y1;
  };
  std::vector<Box> boxes(spans.size());
  for (std::size_t c = 0; c < spans.size(); ++c) {
    const Span& sp = spans[c];
    int cnt = sp.e - sp.s + 1;
    Box& bx = boxes[c];
    coord_min_max(codes + sp.s - 1, x + sp.s - 1, &cnt, &bx.x0, &bx.x1);
    coord_min_max(codes + sp.s - 1, y + sp.s - 1, &cnt, &bx.y0, &bx.y1);
  }
  // The character's box. When the contours start at point 1 it is theirs
  // taken in order (each one's extreme is its first point to reach it, so
  // the first contour to reach the whole extreme gives the same value as a
  // walk over all points); a NaN start of a contour hides its other points
  // from its box, so then the points are walked.
  float xmin, xmax, ymin, ymax;
  bool from_boxes = s0 == 1;
  for (const Box& bx : boxes)
    if (bx.x0 != bx.x0 || bx.y0 != bx.y0) from_boxes = false;
  if (from_boxes) {
    xmin = boxes[0].x0, xmax = boxes[0].x1, ymin = boxes[0].y0, ymax = boxes[0].y1;
    for (const Box& bx : boxes) {
      if (bx.x0 < xmin) xmin = bx.x0;
      if (bx.x1 > xmax) xmax = bx.x1;
      if (bx.y0 < ymin) ymin = bx.y0;
      if (bx.y1 > ymax) ymax = bx.y1;
    }
  } else {
    coord_min_max(codes, x, pn, &xmin, &xmax);
    coord_min_max(codes, y, pn, &ymin, &ymax);
  }
  float big = std::max({xmax, std::fabs(xmin), ymax, std::fabs(ymin)});
  float b = big / 30000.0f;
  if (!(b > 1.0f)) b = 1.0f;
  long nc = 0;
  for (const Span& sp : spans) {
    ++nc;
    if (nc > max_contours) {
      *status = orl::rws::kNoRoom;
      return;
    }
    const Box& bx = boxes[static_cast<std::size_t>(nc - 1)];
    std::int16_t* w = dir + 6 * nc - 4;
    w[0] = ftn::to_word(sp.e - sp.s + 1);
    w[1] = ftn::to_word(ftn::nint(bx.x0 / b));
    w[2] = ftn::to_word(ftn::nint(bx.x1 / b));
    bool closed = at1(x, sp.e) == at1(x, sp.s) && at1(y, sp.e) == at1(y, sp.s);
    w[3] = closed ? -1 : -2;
    w[4] = ftn::to_word(ftn::nint(bx.y0 / b));
    w[5] = ftn::to_word(ftn::nint(bx.y1 / b));
  }
  orl::rws::finish_contour_directory(codes, x, y, s0, spans, dir);
}

void set_contour_entry(const int* nc, const int* c, const int* position, const int* count, std::int16_t* dir,
                       const int* capacity, int* status) {
  const long room = (*capacity - 2) / 6;
  if (*nc > room || *capacity < 2) {
    *status = orl::rws::kNoRoom;
    return;
  }
  *status = 0;
  if (*nc == 0) {
    dir[0] = 0;
    dir[1] = 2;
    return;
  }
  if (*c < 1 || *c > room) {
    *status = orl::rws::kNoRoom;
    return;
  }
  std::int16_t* w = dir + 6 * *c - 4;
  put_block_word(w, *position);
  w[4] = 0;
  w[5] = ftn::to_word(*count);
}

}  // extern "C"
