/*
 * Measures the stems and serifs of one character, compares them with required values and sends
 * each finding as a line of text to the caller's callback. The points are scaled to an em of
 * 15000, put in nesting order, described by a packed contour directory, oriented and handed to the
 * recognition; the report divides the results by the same scale again. The order of these steps
 * matters: the directory is made from the reordered points, and its orientation and nesting values
 * are matched to contours by their place in that order. A character without contours, or one the
 * recognition refuses, ends without a line.
 */
#include "stems/width_check.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <string>

#include "fontfiles/be_to_zk.h"
#include "fontfiles/char_record.h"
#include "fontfiles/geometry.h"
#include "stems/stem_core.h"

namespace orl::stems {
namespace {

constexpr int kMatrixCapacity = 10000;  // nesting matrix entries: up to 100 contours are ordered
constexpr int kMaxContours = 1000;      // contours the recognition takes
// The two stem and serif capacities size the result arrays and are also passed to the recognition
// as their limits, so both uses have to change together.
constexpr int kStemCapacity = 500;
constexpr int kSerifCapacity = 1000;

// A character in working arrays (1-based through p[i - 1]).
struct Points {
  std::vector<int16_t> codes;
  std::vector<float> x, y;
  int count = 0;
};

// Formats a line and passes it on with level 0. Without a callback the line is dropped here, so
// the rest of the code need not ask whether there is one.
class Reporter {
 public:
  explicit Reporter(MsgProcedure cb) : cb_(cb) {}
  template <class... A>
  void line(const char* fmt, A... a) {
    if (!cb_) return;
    // Longer text is cut to 255 characters. The buffer lives only during the call, so a callback
    // that keeps the text has to copy it.
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, a...);
    cb_(0, buf);
  }

 private:
  MsgProcedure cb_;
};

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int nearest(double v) { return static_cast<int>(v >= 0 ? std::floor(v + 0.5) : -std::floor(-v + 0.5)); }

// Returns the 1-based numbers of the points with code 12. A contour runs from its start to the
// point before the next one.
std::vector<int> contour_starts(const Points& p) {
  std::vector<int> b;
  for (int k = 1; k <= p.count; ++k)
    if (p.codes[k - 1] == 12) b.push_back(k);
  return b;
}

// Rewrites the points so that the contours follow `order`.
void reorder_contour_points(Points& p, const std::vector<int>& b, const std::vector<int>& order) {
  Points t;
  t.codes.reserve(p.count);
  t.x.reserve(p.count);
  t.y.reserve(p.count);
  const int n = static_cast<int>(b.size());
  for (int c : order) {
    // The numbers in order are 1-based, so contour c starts at b[c - 1]; b[c] is the start of the
    // next one, and the last contour ends at p.count.
    const int first = b[c - 1], last = c < n ? b[c] - 1 : p.count;
    for (int k = first; k <= last; ++k) {
      t.codes.push_back(p.codes[k - 1]);
      t.x.push_back(p.x[k - 1]);
      t.y.push_back(p.y[k - 1]);
    }
  }
  // The sizes differ when a contour is missing from order or when points stand before the first
  // start. The points then stay as they were.
  if (static_cast<int>(t.codes.size()) != p.count) return;  // an incomplete order is not used
  p.codes.swap(t.codes);
  p.x.swap(t.x);
  p.y.swap(t.y);
}

// The stem vectors run in parallel by index, and so do the four serif vectors, with an index of
// their own. All values are in the scaled units of the recognition. Kind 1 is a horizontal stem,
// kind 2 a vertical one.
struct Recognised {
  std::vector<int32_t> kind;
  // Per stem the coordinates the recognition delivers: x and y of the first
  // point of its first edge (A) and of its second edge (C). With serifs
  // requested the recognition rotates contour starts and moves points, so
  // its point indexes do not address the arrays handed to it.
  std::vector<float> ax, ay, cx, cy;
  std::vector<float> serif_x, serif_y, serif_length, serif_width;
};

// Orients the contours and runs the recognition. Status 0, 100 for more
// contours than the recognition takes, else the recognition's status.
int stem_check_recognise(Points& p, int total, const std::vector<int>& orientation,
                         const std::vector<int32_t>& nesting, const float* guides, const StemCheckParams& params,
                         int32_t serif_flags, Recognised& out) {
  int16_t mode = serif_flags != 0 ? -1 : 1;
  std::vector<int> first, last;
  // Point 1 opens a contour whatever its code. With starts at 1 and 6 and a total of 10 the ranges
  // are 1 to 5 and 6 to 10.
  for (int k = 1; k <= total; ++k)
    if (k == 1 || p.codes[k - 1] == 12) {
      if (!first.empty()) last.push_back(k - 1);
      first.push_back(k);
    }
  if (!first.empty()) last.push_back(total);
  const int nc = static_cast<int>(first.size());
  if (nc > kMaxContours) return 100;
  for (int c = 0; c < nc; ++c) {
    // Contours the directory gives as -1 stay as they are and all others are reversed, so the
    // recognition gets them in one common orientation.
    if (c < static_cast<int>(orientation.size()) && orientation[c] == -1) continue;
    reverse_contour(&first[c], &last[c], p.codes.data(), p.x.data(), p.y.data());
  }
  // A contour without a nesting value keeps 0.
  std::vector<int32_t> nest(nc, 0), reserved(nc, 0);
  for (int c = 0; c < nc && c < static_cast<int>(nesting.size()); ++c) nest[c] = nesting[c];
  int16_t stem_count = 0, status = 0;
  int32_t serif_count = 0;
  std::vector<float> coords(8 * kStemCapacity), values(kStemCapacity);
  std::vector<int32_t> kinds(kStemCapacity), pts(4 * kStemCapacity);
  // The serif arrays are given their full capacity for the call and cut to the number found
  // afterwards, so report() can go by their size.
  out.serif_x.assign(kSerifCapacity, 0);
  out.serif_y.assign(kSerifCapacity, 0);
  out.serif_length.assign(kSerifCapacity, 0);
  out.serif_width.assign(kSerifCapacity, 0);
  const int16_t stem_cap = kStemCapacity;
  const int32_t serif_cap = kSerifCapacity;
  const int32_t n = total;
  stem_recognition(mode, n, nest.data(), reserved.data(), p.codes.data(), p.x.data(), p.y.data(), guides, &params,
                   serif_flags, stem_count, coords.data(), values.data(), kinds.data(), pts.data(), stem_cap,
                   serif_cap, serif_count, out.serif_x.data(), out.serif_y.data(), out.serif_length.data(),
                   out.serif_width.data(), status);
  if (status != 0) return status;
  for (int k = 0; k < stem_count; ++k) {
    // Entries with a value of 0 are left out, so indexes in out do not have to agree with those of
    // the recognition.
    if (values[k] == 0.0f) continue;
    out.kind.push_back(kinds[k]);
    const float* c = coords.data() + 8 * k;  // x A, x B, y A, y B, x C, x D, y C, y D
    out.ax.push_back(c[0]);
    out.ay.push_back(c[2]);
    out.cx.push_back(c[4]);
    out.cy.push_back(c[6]);
  }
  out.serif_x.resize(serif_count);
  out.serif_y.resize(serif_count);
  out.serif_length.resize(serif_count);
  out.serif_width.resize(serif_count);
  return 0;
}

// Compares entry n with those before it. Equality is exact, so only a stem with the very same
// position and width counts as a repeat.
bool stem_check_is_new(const std::vector<float>& positions, const std::vector<float>& widths, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (positions[i] == positions[n] && widths[i] == widths[n]) return false;
  return true;
}

void report(const Recognised& r, float s, const float* guides, const StemCheckParams& params, int32_t serif_flags,
            Reporter& rep) {
  std::vector<float> positions, widths;
  std::vector<int> kinds;
  for (size_t k = 0; k < r.kind.size(); ++k) {
    const int kind = r.kind[k];
    // Direction 0 wants horizontal stems and 1 vertical ones; any other direction lets no stem
    // through.
    if (!((kind == 1 && params.stem_direction == 0) || (kind == 2 && params.stem_direction == 1))) continue;
    // A horizontal stem is measured between the y values of its edges, a vertical one between the
    // x values. With a scale of 15, edges at 2040 and 3375 give position 136 and width 89.
    const float a = kind == 1 ? r.ay[k] : r.ax[k], c = kind == 1 ? r.cy[k] : r.cx[k];
    positions.push_back(a / s);
    widths.push_back(std::fabs(c - a) / s);
    kinds.push_back(kind);
    // The candidate is appended first, so that it can be compared with the earlier ones, and taken
    // off again if it is a repeat.
    if (!stem_check_is_new(positions, widths, positions.size() - 1)) {
      positions.pop_back();
      widths.pop_back();
      kinds.pop_back();
    }
  }
  for (size_t k = 0; k < positions.size(); ++k) {
    // The tolerance is half a unit of the second decimal, the last one printed. Serif sizes
    // further down have no tolerance and must be equal.
    const bool matching = std::fabs(widths[k] - params.stem_width) < 0.005;
    if (kinds[k] == 1) {
      if (matching)
        rep.line("matching horizontal stem at y = %.2f", positions[k]);
      else
        rep.line("horizontal stem of width = %.2f at y = %.2f", widths[k], positions[k]);
    } else {
      if (matching)
        rep.line("matching vertical stem at x = %.2f", positions[k]);
      else
        rep.line("vertical stem of width = %.2f at x = %.2f", widths[k], positions[k]);
    }
  }
  if (serif_flags == 0) return;
  static const char* const kPlaces[4] = {"at baseline", "at cap height", "at x-height", "at descender"};
  // At most four guides are used because there are four place names; without a guide array every
  // serif is reported by its height.
  const int guide_count = !guides ? 0 : params.guide_count < 4 ? params.guide_count : 4;
  for (size_t k = 0; k < r.serif_x.size(); ++k) {
    const float x = r.serif_x[k] / s, y = r.serif_y[k] / s;
    const float length = r.serif_length[k] / s, width = r.serif_width[k] / s;
    std::string place;
    // The search ends at the first equal guide, so with cap height and x-height equal the name is
    // cap height. The guides here are the caller's unscaled ones, to suit the y already divided by
    // s.
    for (int g = 0; g < guide_count && place.empty(); ++g)
      if (guides[g] == y) place = kPlaces[g];
    if (place.empty()) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "at y = %.2f", y);
      place = buf;
    }
    const bool width_ok = width == params.serif_width, length_ok = length == params.serif_length;
    // Flag 1 is the width check and 2 the length check; the default case is 3, where both have to
    // agree for a match.
    switch (serif_flags) {
      case 1:
        if (width_ok)
          rep.line("matching serif %s, x = %.2f", place.c_str(), x);
        else
          rep.line("serif of width = %.2f %s, x = %.2f", width, place.c_str(), x);
        break;
      case 2:
        if (length_ok)
          rep.line("matching serif %s, x = %.2f", place.c_str(), x);
        else
          rep.line("serif of length = %.2f %s, x = %.2f", length, place.c_str(), x);
        break;
      default:
        if (width_ok && length_ok)
          rep.line("matching serif %s, x = %.2f", place.c_str(), x);
        else
          rep.line("serif of width = %.2f and length = %.2f %s, x = %.2f", width, length, place.c_str(), x);
        break;
    }
  }
}

void check_character(int32_t be, int32_t n, const int16_t* codes, const float* x, const float* y,
                     const int16_t* dir, float em, const float* guides, const StemCheckParams& params,
                     Reporter& rep) {
  // An em of 1000 gives a scale of 15. An em of 0 or less leaves the coordinates unscaled.
  const float s = em > 0 ? 15000.0f / em : 1.0f;
  Points p;
  // The conversion gets room for ten points per input point. The arrays have at least one element
  // even when n is 0 or negative.
  const int cap = 10 * (n > 0 ? n : 0);
  p.codes.assign(cap > 0 ? cap : 1, 0);
  p.x.assign(p.codes.size(), 0.0f);
  p.y.assign(p.codes.size(), 0.0f);
  if (be) {
    // The BE arrays are changed by the labelling: it works on copies.
    std::vector<int16_t> bc(codes, codes + (n > 0 ? n : 0));
    std::vector<float> bx(x, x + (n > 0 ? n : 0)), by(y, y + (n > 0 ? n : 0));
    int count = 0, status = 0;
    // Without direction data or points count stays 0, no contour start is found below and the
    // check ends without a line.
    if (dir && n > 0)
      be_points_to_zk(dir, &s, bc.data(), bx.data(), by.data(), p.codes.data(), p.x.data(), p.y.data(), &cap,
                      &count, &status);
    p.count = count;
  } else {
    for (int k = 0; k < n; ++k) {
      p.codes[k] = codes[k];
      p.x[k] = x[k] * s;
      p.y[k] = y[k] * s;
    }
    p.count = n > 0 ? n : 0;
  }
  const int guide_count = params.guide_count > 0 && guides ? params.guide_count : 0;
  // At least four values are present, filled up with 0 when the caller gives fewer guides or none.
  std::vector<float> scaled(guide_count > 4 ? guide_count : 4, 0.0f);
  for (int g = 0; g < guide_count; ++g) scaled[g] = guides[g] * s;

  std::vector<int> b = contour_starts(p);
  if (b.empty()) return;
  if (static_cast<int>(b.size()) > kMaxContours) {
    rep.line("too many contours to check stem width");
    return;
  }
  std::vector<int> order;
  // The returned status is not needed, since order holds each contour number once in every case.
  order_contours_by_nesting(b, p.count, p.x.data(), p.y.data(), order);
  reorder_contour_points(p, b, order);

  // The directory is sized from the contour count.
  const int words = 6 * (static_cast<int>(b.size()) + 2) + 2;
  // The size is 6 words per contour, with 2 contours and 2 words to spare: 20 words for one
  // contour, 6014 for 1000.
  std::vector<int16_t> packed(words, 0);
  int status = 0;
  pack_contour_directory(p.codes.data(), p.x.data(), p.y.data(), &p.count, packed.data(), &words, &status);
  if (status != 0) {
    rep.line("too many contours to check stem width");
    return;
  }
  // Takes the contour count back from the length in the first two words, which is split at 2048: 2
  // and 1906 give 6002, less 2 and divided by 6 makes 1000 contours.
  const int nc = (packed[0] * 2048 + packed[1] - 2) / 6;
  std::vector<int> orientation(nc > 0 ? nc : 0);
  std::vector<int32_t> nesting(orientation.size());
  int total = 0;
  for (int c = 1; c <= nc; ++c) {
    int o = 0, nest = 0, first = 0, last = 0, st = 0;
    get_contour_entry(packed.data(), &c, &o, &nest, &first, &last, &st);
    orientation[c - 1] = o;
    nesting[c - 1] = nest;
    // After the loop this is the end of the last contour, the number of points the recognition
    // gets.
    total = last;
  }
  if (total < 1 || total > p.count) return;
  // A check value of 0 or more turns a check on. Width gives 1, length 2, both 3 and neither 0.
  const int32_t serif_flags = (params.serif_width_check >= 0 ? 1 : 0) | (params.serif_length_check >= 0 ? 2 : 0);
  Recognised r;
  // Any status but 0 ends the check without a line, including 100 for too many contours.
  if (stem_check_recognise(p, total, orientation, nesting, scaled.data(), params, serif_flags, r) != 0) return;
  report(r, s, guides, params, serif_flags, rep);
}

}  // namespace

// Orders contours so that islands and what lies in them come before the contour around them.
// Returns 0 when the order is the given one, 1 when there are too many contours to compare, 2 when
// some could not be placed by nesting and were appended, and 4 when the order changed.
int order_contours_by_nesting(const std::vector<int>& b, int total, const float* x, const float* y,
                              std::vector<int>& order) {
  const int n = static_cast<int>(b.size());
  order.clear();
  auto arrival = [&] {
    order.clear();
    for (int c = 1; c <= n; ++c) order.push_back(c);
  };
  // The product is formed as long so that it does not overflow int on platforms with a wider long.
  // 100 contours are still compared; 101 keep the given order.
  if (static_cast<long>(n) * n > kMatrixCapacity) {
    arrival();
    return 1;
  }
  std::vector<int> count(n + 1, 0);
  // M(i, j) is 1 when contour i lies inside contour j, and count[i] is the number of contours
  // around i, so 0 means outermost.
  std::vector<int16_t> inside((n + 1) * (n + 1), 0);
  auto M = [&](int i, int j) -> int16_t& { return inside[i * (n + 1) + j]; };
  auto first_of = [&](int c) { return b[c - 1]; };
  auto last_of = [&](int c) { return c < n ? b[c] - 1 : total; };
  for (int i = 1; i <= n; ++i) {
    const int first = first_of(i), k = last_of(i) - first;
    // Up to five points spread over the contour decide, and more than half must lie inside. With k
    // = 19 the offsets are 0, 4, 8, 11 and 15, and three hits are enough. A contour of one point
    // has no samples and is never inside another.
    const int samples = k < 5 ? k : 5, half = samples / 2;
    for (int j = 1; j <= n; ++j) {
      if (j == i) continue;
      int hits = 0, fj = first_of(j), lj = last_of(j);
      for (int m = 1; m <= samples; ++m) {
        const int t = first + nearest(static_cast<double>(m - 1) * k / samples);
        int result = 1;
        point_in_contour(x, y, &fj, &lj, &x[t - 1], &y[t - 1], &result);
        if (result != 1) ++hits;
      }
      if (hits > half) {
        M(i, j) = 1;
        ++count[i];
      }
    }
  }
  // A placed contour gets a negative count that still holds its depth: 0 becomes -2 and 3 becomes
  // -5. Clearing its row keeps it from being found inside another contour again.
  auto place = [&](int c) {
    order.push_back(c);
    count[c] = -count[c] - 2;
    for (int j = 1; j <= n; ++j) M(c, j) = 0;
  };
  auto place_inside = [&](int g) {
    for (int j = 1; j <= n; ++j)
      if (M(j, g) && count[j] >= 0) place(j);
  };
  // For each outermost contour the deepest contour of even depth inside it is placed first, with
  // everything in it, until none is left; then come the contour itself and the rest inside it.
  // With 2 inside 1 and 3 inside 2 the depths are 0, 1 and 2, and the order becomes 3, 1, 2.
  for (int g = 1; g <= n && static_cast<int>(order.size()) < n; ++g) {
    if (count[g] != 0) continue;
    for (;;) {
      int best = 0;
      for (int j = 1; j <= n; ++j)
        if (M(j, g) && count[j] >= 0 && count[j] % 2 == 0 && (best == 0 || count[j] > count[best])) best = j;
      if (best == 0) break;
      place(best);
      place_inside(best);
    }
    place(g);
    place_inside(g);
  }
  int status = 0;
  for (int c = 1; c <= n; ++c) {
    // Still unplaced are contours not reached from any outermost one, for example two that each
    // count as inside the other.
    if (count[c] >= 0) {
      if (static_cast<int>(order.size()) >= n) {
        status = 3;
        break;
      }
      order.push_back(c);
      status = 2;
    }
  }
  if (status == 0 && static_cast<int>(order.size()) != n) status = 3;
  if (status == 0)
    for (int c = 1; c <= n; ++c)
      if (order[c - 1] != c) status = 4;
  for (int c = 1; c <= n; ++c)
    if (count[c] < 0) count[c] = -(count[c] + 2);
  if (static_cast<int>(order.size()) != n) arrival();
  return status;
}

// Entry point of the check. With be set the points are first converted with the directions in dir;
// otherwise they are taken as ZK points. The caller's arrays are not changed, as the work is done
// on copies. The result is 0 in all cases that return, so findings and problems reach the caller
// only through the callback.
int32_t check_stem_serif_widths(int32_t be, int32_t n, const int16_t* codes, const float* x, const float* y,
                                int32_t dir_bytes, const int16_t* dir, float em, const float* guides,
                                StemCheckParams params) {
  (void)dir_bytes;
  Reporter rep(params.message);
  try {
    check_character(be, n, codes, x, y, dir, em, guides, params, rep);
  } catch (const std::bad_alloc&) {
    // Running out of memory becomes a message instead of an exception; lines sent before that
    // point have already reached the caller.
    rep.line("not enough memory to check stem width");
  }
  return 0;
}

}  // namespace orl::stems
