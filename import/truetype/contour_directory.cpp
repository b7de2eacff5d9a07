// The contour directory of imported BE points (see contour_directory.h).
#include "import/truetype/contour_directory.h"

#include <cmath>
#include <vector>

#include "fontfiles/char_record.h"
#include "fontfiles/fortran_style.h"
#include "fontfiles/geometry.h"
#include "fontfiles/rws_status.h"

namespace ftn = orl::ftn;

namespace {

// An extreme of a contour's box as the nesting reads it: tenths of a unit,
// hundredths' scale when tenths would not fit a word.
std::int16_t box_word(float v) {
  int t = ftn::nint(v / 10.0f);
  // The scale is not recorded in the word: 400000 gives 40000 in tenths, which does not fit, so
  // 4000 is stored, the same word as for 40000.
  if (t > 32767 || t < -32767) t = ftn::nint(v / 100.0f);
  return ftn::to_word(t);
}

// Closes the gap by moving every later point down one place in all three arrays, and lowers the
// caller's n through the reference.
void delete_point(std::int16_t* codes, float* x, float* y, int& n, int k /* 1-based */) {
  for (int i = k; i < n; ++i) {
    codes[i - 1] = codes[i];
    x[i - 1] = x[i];
    y[i - 1] = y[i];
  }
  --n;
}

// The length word and, for each contour, its data position and point count:
// all that a walk over the contours (orl::rws::contours) reads. The
// orientation, nesting and spare words are 0.
void write_spans(const std::vector<orl::rws::ContourSpan>& spans, std::int16_t* dir) {
  auto put_block_word = [](std::int16_t* w, long n) {
    const auto bw = ftn::to_block_word(n);
    w[0] = ftn::to_word(bw.block);
    w[1] = ftn::to_word(bw.word);
  };
  put_block_word(dir, 6 * static_cast<long>(spans.size()) + 2);
  long c = 0;
  for (const auto& sp : spans) {
    // The first contour's six words start at dir[2], just after the two-word length, the second's
    // at dir[8].
    std::int16_t* w = dir + 6 * ++c - 4;
    // Two words for each point and 1-based: point 1 is at position 3, point 5 at 11.
    put_block_word(w, 2L * sp.s + 1);
    w[2] = w[3] = w[4] = 0;
    w[5] = ftn::to_word(sp.e - sp.s + 1);
  }
}

// Joins touching contours in place, then either writes the bare spans or measures each contour's
// box for the nesting, as `measured` says. Both ways share the joining, so points, count and
// status agree.
void build_be_directory(std::int16_t* codes, float* x, float* y, int* count, std::int16_t* dir, const int* capacity,
                        int* status, bool measured) {
  *status = 0;
  int n = *count;
  // Two words go to the length and six to each contour: a capacity of 15700 holds 2616.
  const long max_contours = *capacity >= 2 ? (*capacity - 2) / 6 : 0;
  auto empty = [&] {
    if (*capacity >= 2) {
      dir[0] = 0;
      dir[1] = 2;
    }
  };
  int s0 = 0;
  for (int k = 1; k <= n && !s0; ++k)
    if (codes[k - 1] == orl::rws::kStart) s0 = k;
  if (!s0) return empty();
  using Span = orl::rws::ContourSpan;
  std::vector<Span> spans;
  for (int s = s0; s <= n;) {
    int e = s + 1;
    while (e <= n) {
      if (codes[e - 1] == orl::rws::kStart) {
        // The comparison is exact. After the deletion e stays put, because the next point has slid
        // into its place and may itself be a start to join.
        if (x[e - 1] == x[e - 2] && y[e - 1] == y[e - 2]) {
          delete_point(codes, x, y, n, e);  // a start on the point before joins the contours
          continue;
        }
        break;
      }
      ++e;
    }
    spans.push_back({s, e - 1});
    s = e;
  }
  *count = n;
  // The joins are already made and the count stored by now, so the points are changed even when
  // this status is returned.
  if (static_cast<long>(spans.size()) > max_contours) {
    *status = orl::rws::kNoRoom;
    return;
  }
  if (!measured) return write_spans(spans, dir);
  long nc = 0;
  for (const Span& sp : spans) {
    ++nc;
    std::int16_t* w = dir + 6 * nc - 4;
    int cnt = sp.e - sp.s + 1;
    float x0 = x[sp.s - 1], x1 = x0, y0 = y[sp.s - 1], y1 = y0;
    // The box leaves out the start point unless it is the contour's only one.
    if (cnt > 1) {
      x0 = x1 = x[sp.s];
      y0 = y1 = y[sp.s];
    }
    for (int k = sp.s + 2; k <= sp.e; ++k) {
      x0 = std::fmin(x0, x[k - 1]);
      x1 = std::fmax(x1, x[k - 1]);
      y0 = std::fmin(y0, y[k - 1]);
      y1 = std::fmax(y1, y[k - 1]);
    }
    bool closed = x[sp.e - 1] == x[sp.s - 1] && y[sp.e - 1] == y[sp.s - 1];
    // These six words are working values, in another order than the finished directory's, for
    // finish_contour_directory to work from.
    w[0] = ftn::to_word(cnt);
    w[1] = box_word(x0);
    w[2] = box_word(x1);
    w[3] = closed ? -1 : -2;
    w[4] = box_word(y0);
    w[5] = box_word(y1);
  }
  orl::rws::finish_contour_directory(codes, x, y, s0, spans, dir);
}

}  // namespace

void be_contour_directory(std::int16_t* codes, float* x, float* y, int* count, std::int16_t* dir,
                          const int* capacity, int* status) {
  build_be_directory(codes, x, y, count, dir, capacity, status, true);
}

void be_contour_spans(std::int16_t* codes, float* x, float* y, int* count, std::int16_t* dir, const int* capacity,
                      int* status) {
  build_be_directory(codes, x, y, count, dir, capacity, status, false);
}

void start_contour_spans(const std::int16_t* codes, int count, std::int16_t* dir, int capacity, int* status) {
  *status = 0;
  const long max_contours = (capacity - 2) / 6;
  if (capacity < 2) {
    *status = orl::rws::kNoRoom;
    return;
  }
  auto empty = [&] {
    dir[0] = 0;
    dir[1] = 2;
  };
  if (count <= 0) return empty();
  std::vector<orl::rws::ContourSpan> spans;
  if (count == 1) {
    spans.push_back({1, 1});  // a lone point is one contour, whatever its code
  } else {
    int s = 1;
    while (s <= count && codes[s - 1] != orl::rws::kStart) ++s;
    // Two or more points without a start give the empty directory, with status 0.
    if (s > count) return empty();
    while (s <= count) {
      int e = s + 1;
      while (e <= count && codes[e - 1] != orl::rws::kStart) ++e;
      spans.push_back({s, e - 1});
      s = e;
    }
  }
  if (static_cast<long>(spans.size()) > max_contours) {
    *status = orl::rws::kNoRoom;
    return;
  }
  write_spans(spans, dir);
}
