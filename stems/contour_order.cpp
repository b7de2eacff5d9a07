/*
 * Orders contours by nesting so that inner contours follow the contour holding them, samples
 * Bezier outlines into coded points, and decodes packed deltas. Reordering goes level by level:
 * each step gathers the points in work vectors, writes them back, repacks the directory and reads
 * it again, since moving contours changes their point ranges. Directory point numbers start at 1
 * while the arrays start at 0, hence the many k - 1 indices.
 */
#include "stems/contour_order.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "fontfiles/char_record.h"
#include "fontfiles/geometry.h"

namespace orl::stems {
namespace {

constexpr int kMaxPoints = 10000;
constexpr float kAngleLimit = 0.1745329f;  // 10 degrees

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
int nearest(double v) { return static_cast<int>(v >= 0 ? std::floor(v + 0.5) : -std::floor(-v + 0.5)); }

struct Entry {
  int first, last, nesting;
};

std::vector<Entry> directory_entries(const int16_t* dir) {
  // The first two words hold the directory length in words as high * 2048 + low, and each contour
  // takes six more. A length of 14 therefore means two contours.
  const int n = (dir[0] * 2048 + dir[1] - 2) / 6;
  std::vector<Entry> e;
  for (int c = 1; c <= n; ++c) {
    int o = 0, nest = 0, first = 0, last = 0, st = 0;
    get_contour_entry(dir, &c, &o, &nest, &first, &last, &st);
    if (st != 0) break;
    e.push_back({first, last, nest});
  }
  return e;
}

// One reordering step for level L; returns the number of contours of the
// first part.
int reorder_collect(int level, const std::vector<Entry>& e, int16_t* codes, float* x, float* y,
                    std::vector<int16_t>& wc, std::vector<float>& wx, std::vector<float>& wy) {
  const int n = static_cast<int>(e.size());
  std::vector<char> copied(n, 0);
  wc.clear(), wx.clear(), wy.clear();
  auto copy = [&](int c) {
    copied[c] = 1;
    for (int k = e[c].first; k <= e[c].last; ++k) {
      wc.push_back(codes[k - 1]);
      wx.push_back(x[k - 1]);
      wy.push_back(y[k - 1]);
    }
  };
  int first_part = 0;
  for (int c = 0; c < n; ++c) {
    // Level -1 just brings the contours of nesting 0 to the front. Later levels keep the order
    // already reached and insert the next level behind its holders. With A and B outer, a inside B
    // and b inside A, the order A a B b becomes A B a b at level -1 and A b B a at level 0.
    const bool taken = level < 0 ? e[c].nesting == 0 : e[c].nesting <= level;
    if (!taken || copied[c]) continue;
    copy(c);
    ++first_part;
    if (e[c].nesting != level) continue;
    for (int d = 0; d < n; ++d) {
      if (copied[d] || e[d].nesting != level + 1) continue;
      int32_t inside = 0;
      contour_inside_contour(e[c].first, e[c].last, e[d].first, e[d].last, codes, x, y, inside);
      if (inside) {
        copy(d);
        ++first_part;
      }
    }
  }
  // Contours of the next level that no contour of this level holds.
  for (int d = 0; d < n && level >= 0; ++d)
    if (!copied[d] && e[d].nesting == level + 1) {
      copy(d);
      ++first_part;
    }
  // Deeper contours keep their relative order at the back and are not counted in the first part,
  // which tells the caller whether work remains.
  for (int c = 0; c < n; ++c)
    if (!copied[c]) copy(c);
  return first_part;
}

}  // namespace

void contour_inside_contour(const int32_t& fa, const int32_t& la, const int32_t& fb, const int32_t& lb,
                            const int16_t* codes, const float* x, const float* y, int32_t& flag) {
  (void)codes;
  flag = 0;
  if (fa == fb || la == lb) return;
  // Up to five points of the second contour are tested, spread evenly and leaving out its last
  // point. For points 11 to 21, d is 10 and the points tested are 11, 13, 15, 17 and 19. With d =
  // 0 the loop does not run and the flag stays 0.
  const int d = lb - fb, m = std::min(d, 5);
  int hits = 0;
  for (int k = 1; k <= m; ++k) {
    const int t = fb + nearest(static_cast<double>(k - 1) * d / m);
    int result = 1;
    point_in_contour(x, y, &fa, &la, &x[t - 1], &y[t - 1], &result);
    if (result != 1) ++hits;
  }
  // A majority decides, so a stray result does not: with m = 5 at least three hits are needed.
  if (hits > m / 2) flag = 1;
}

void reorder_contours(int16_t* dir, int16_t* codes, float* x, float* y, int32_t& status) {
  status = 0;
  std::vector<Entry> e = directory_entries(dir);
  const int n = static_cast<int>(e.size());
  if (n == 0) return;
  // Takes the end of the last entry as the point total, which requires the directory to list
  // contours in point order.
  const int points = e.back().last;
  if (points > kMaxPoints) {
    status = 1;
    return;
  }
  const int words = dir[0] * 2048 + dir[1];
  std::vector<int16_t> wc, wx_codes;
  std::vector<float> wx, wy;
  std::vector<int16_t> packed(kMaxPoints, 0);
  auto step = [&](int level) {
    const int first_part = reorder_collect(level, e, codes, x, y, wc, wx, wy);
    // Returning n makes the main loop stop, as if all contours were placed, and leaves the arrays
    // untouched by this step.
    if (static_cast<int>(wc.size()) != points) return n;  // never lose a point
    std::copy(wc.begin(), wc.end(), codes);
    std::copy(wx.begin(), wx.end(), x);
    std::copy(wy.begin(), wy.end(), y);
    int st = 0, cap = kMaxPoints, np = points;
    pack_contour_directory(codes, x, y, &np, packed.data(), &cap, &st);
    const int packed_words = packed[0] * 2048 + packed[1];
    if (st == 0 && packed_words <= words) std::copy(packed.begin(), packed.begin() + packed_words, dir);
    e = directory_entries(dir);
    return first_part;
  };
  int level = -1;
  step(level);
  for (;;) {
    ++level;
    const int first_part = step(level);
    if (first_part >= static_cast<int>(e.size())) break;
    bool deeper = false;
    // Another step is worthwhile just when a remaining contour lies two levels down, since the
    // next step places level + 2 behind its holders. For nestings 0, 1, 2, level 0 places two
    // contours and level 1 the third.
    for (size_t c = first_part; c < e.size(); ++c) deeper = deeper || e[c].nesting == level + 2;
    if (!deeper) break;
  }
}

void sample_be_to_zk(const int16_t* dir, const float& scale, int16_t* bc, float* bx, float* by, int16_t* codes,
                     float* x, float* y, const int32_t& capacity, int32_t& count, int32_t& status) {
  status = 0;
  count = 0;
  const int cap = capacity;
  auto add = [&](int code, float u, float v) {
    int st = 0;
    add_scaled_point(&cap, &scale, &code, &u, &v, &count, codes, x, y, &st);
    status = st;
    return st == 0;
  };
  auto angle = [&](int i, int j) { return orl::geom::corner(bc, bx, by, i, j); };
  for (int c = 1;; ++c) {
    int o = 0, nest = 0, first = 0, last = 0, st = 0;
    get_contour_entry(dir, &c, &o, &nest, &first, &last, &st);
    // A non-zero status here is the normal end of the contours, so the caller's status stays 0.
    if (st != 0) return;
    auto code = [&](int k) { return bc[k - 1]; };
    int i = first;
    bool at_last = false;
    while (i <= last - 1 && !at_last) {
      // A segment is a curve when the point after its start has code 14; it then uses points i to
      // i + 3.
      if (i + 3 <= last && code(i + 1) == 14) {
        float end_angle = 0;
        do {
          straighten_bezier(&i, &bx[i - 1], &by[i - 1], &bx[i], &by[i], &bx[i + 1], &by[i + 1], &bx[i + 2],
                            &by[i + 2]);
          int k = 12;
          // The start of a curve gets 12 at the contour start, 13 at a bend above the limit, 14
          // when it continues smoothly from a curve and 15 when it continues smoothly from a line.
          if (i != first) k = angle(i, i) > kAngleLimit ? 13 : (code(i - 1) == 14 ? 14 : 15);
          if (!add(k, bx[i - 1], by[i - 1])) return;
          end_angle = i + 3 < last ? angle(i + 3, i + 3) : angle(last, first);
          // Each curve adds its start and two inner points. Its end is left to the next curve, to
          // the code after this loop or to the closing point, so it is not written twice.
          for (float t : {1.0f / 3.0f, 2.0f / 3.0f}) {
            float px, py;
            bezier_point(bx, by, &i, &t, &px, &py);
            if (!add(14, px, py)) return;
          }
          i += 3;
          if (i >= last) at_last = true;
        } while (!at_last && i + 3 <= last && code(i + 1) == 14);
        // A line follows the curve run, so the shared end point is written here and then stepped
        // over.
        if (!at_last && !add(end_angle > kAngleLimit ? 13 : 15, bx[i - 1], by[i - 1])) return;
        if (!at_last) ++i;
      } else {
        if (!add(i == first ? 12 : 13, bx[i - 1], by[i - 1])) return;
        ++i;
      }
    }
    int k = 13;
    const bool c1 = last - first >= 2 && code(first + 1) == 14, c2 = last - first >= 2 && code(last - 1) == 14;
    // The closing point is judged by both the first and the last segment: 14 if both are curves,
    // 15 if one is, and 13 at a sharp bend or between two lines.
    if ((c1 || c2) && !(angle(last, first) > kAngleLimit)) k = c1 && c2 ? 14 : 15;
    if (!add(k, bx[last - 1], by[last - 1])) return;
  }
}

void get_packed_delta(const uint8_t* bytes, const uint8_t& zero_mask, const uint8_t& word_mask,
                      const uint8_t& negate_mask, const int32_t& flag_pos, int32_t& pos, int32_t& value) {
  // pos is the index of the last byte consumed, so reading starts at pos + 1. The zero mask is
  // tested first and consumes nothing. Words are low byte first and signed, so 0x10 0xFF gives
  // -240, or 240 with the negate bit. Single bytes run from 0 to 255 and take their sign from that
  // bit alone.
  const uint8_t flag = bytes[flag_pos];
  if (flag & zero_mask) {
    value = 0;
    return;
  }
  if (flag & word_mask) {
    value = static_cast<int16_t>(static_cast<uint16_t>(bytes[pos + 1] | (bytes[pos + 2] << 8)));
    pos += 2;
  } else {
    value = bytes[pos + 1];
    pos += 1;
  }
  if (flag & negate_mask) value = -value;
}

int compare_ulongs(const void* a, const void* b) {
  return *static_cast<const uint32_t*>(a) > *static_cast<const uint32_t*>(b) ? 1 : -1;
}

void sort_ulongs(uint32_t* values, const int32_t& count) {
  if (count > 1) std::sort(values, values + count);
}

}  // namespace orl::stems
