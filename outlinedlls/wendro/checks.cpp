/*
 * Looks over the outline of one character, tells the progress callback what it finds and, when
 * asked to correct, edits the points where they lie in the work buffers. The stages run in a fixed
 * order: the extent against the em-square, the curves, the straight lines, then narrow, double and
 * sharp points. They share one Work object, so a later stage sees the points as the earlier ones
 * left them. Points are removed by marking them and then packing the arrays, which shifts the
 * positions behind them but keeps the point numbers printed in the messages.
 */
#include "outlinedlls/wendro/checks.h"

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "fontfiles/char_record.h"
#include "fontfiles/geometry.h"
#include "outlinedlls/common/segment_distance.h"

namespace orl::outlinedlls::wendro {

namespace {

// Equals 180 / 3.14, so a printed turn is slightly larger than in true degrees: a quarter turn
// prints as about 90.05. kAngleDegrees equals 180 / 3.1415; exchanging the two would change both
// texts and limits.
constexpr double kTurnDegrees = 57.324840764331206;   // the factor of the section texts
constexpr double kAngleDegrees = 57.297469361769856;  // the factor of the angle tests
// Neither control() nor anchor() holds for this code, so a marked point can't take part in a
// section while it waits for drop_marked().
constexpr std::int16_t kGone = 0;                     // code of a point marked for removal

struct Range {
  int first, last;  // 0-based, inclusive
};

// One character in the source buffers, 0-based; num[i] is the number point
// i had in the character as read.
class Work {
 public:
  // The arrays stay in the character's buffers and just num is owned here, so a coordinate written
  // through x or y changes the character at once.
  Work(PassCharacter& c, bool correct) : c_(c), correct_(correct) {
    BeWorkBuffers& b = *c.buffers;
    k = b.kinds;
    x = b.x;
    y = b.y;
    num.resize(static_cast<std::size_t>(c.count));
    for (int i = 0; i < c.count; ++i) num[static_cast<std::size_t>(i)] = i + 1;
  }

  int n() const { return c_.count; }
  int nr() const { return c_.number; }
  bool correct() const { return correct_; }
  ProgressFn cb() const { return c_.progress; }
  const float* header() const { return c_.buffers->char_header; }
  const std::int16_t* font_header() const { return c_.source_header; }

  bool control(int i) const { return k[i] == 14; }
  bool anchor(int i) const { return k[i] != 14 && k[i] != kGone; }
  int number(int i) const { return num[static_cast<std::size_t>(i)]; }

  // A cubic section P0 (anchor) P1 P2 (control points) P3 (anchor, not a
  // contour start) at i.
  bool section(int i) const {
    // The bound is tested first, which keeps the reads inside the count. A start code at i + 3
    // would belong to the next contour, so it can't end this section.
    return i + 3 < n() && anchor(i) && control(i + 1) && control(i + 2) && anchor(i + 3) && k[i + 3] != 12;
  }

  std::vector<Range> contours() const {
    std::vector<Range> out;
    // A range is first given the end of the character as its last point and is cut back when
    // another start turns up.
    for (int i = 0; i < n(); ++i) {
      if (k[i] != 12) continue;
      if (!out.empty()) out.back().last = i - 1;
      out.push_back({i, n() - 1});
    }
    return out;
  }

  // Drops the points marked for removal and packs the directory again.
  void drop_marked() {
    // w never runs ahead of i, so packing in place overwrites no point still to be read. With
    // positions 1 and 2 marked, position 3 moves to 1 and keeps its number 4.
    int w = 0;
    for (int i = 0; i < n(); ++i) {
      if (k[i] == kGone) continue;
      k[w] = k[i];
      x[w] = x[i];
      y[w] = y[i];
      num[static_cast<std::size_t>(w)] = num[static_cast<std::size_t>(i)];
      ++w;
    }
    c_.count = w;
    num.resize(static_cast<std::size_t>(w));
    BeWorkBuffers& b = *c_.buffers;
    // The directory is rebuilt from the new count because contour starts behind a removed point
    // have moved.
    int count = w, cap = b.directory_capacity, st = 0;
    pack_contour_directory(k, x, y, &count, b.directory, &cap, &st);
  }

  std::int16_t* k;
  float *x, *y;
  std::vector<int> num;

 private:
  PassCharacter& c_;
  bool correct_;
};

// The distance may carry a sign for the side of the chord, hence the absolute value.
bool near_chord(const Work& w, int p, int a, int b, float tol) {
  float d = 0;
  int outside = 0;
  segment_distance(&w.x[p], &w.y[p], &w.x[a], &w.y[a], &w.x[b], &w.y[b], &d, &outside);
  return std::fabs(d) <= tol;
}

// Tests a square, not a circle: with tol 1, points 1 apart in both x and y still count as near.
bool within(const Work& w, int a, int b, float tol) {
  return std::fabs(w.x[a] - w.x[b]) <= tol && std::fabs(w.y[a] - w.y[b]) <= tol;
}

void em_square(Work& w) {
  const float* h = w.header();
  const float E = w.font_header()[60], D = w.font_header()[62];
  const float left = h[12] + h[9], right = left + h[13], bottom = h[14], top = h[15];
  const int n = w.nr();
  // The limits come from the font header and the extent from the character header, not from the
  // points. With E 1000 and D 250 the vertical room is -250 to 750, so a top of 900 is reported.
  if (!(left >= 0 && right <= E && bottom >= -D && top <= E - D)) {
    report(w.cb(), "Characters digs are outside of the em-square: %d", n);
    if (left < 0) report(w.cb(), "Character exceeds left border of the em-square: %d", n);
    if (right > E) report(w.cb(), "Character exceeds right border of the em-square: %d", n);
    if (bottom < -D) report(w.cb(), "Character exceeds lower border of the em-square: %d", n);
    if (top > E - D) report(w.cb(), "Character exceeds upper border of the em-square: %d", n);
  }
  // Tested apart from the borders: a right edge of 980 lies inside an em of 1000, but a bearing of
  // 50 takes it to 1030.
  if (right + h[11] > E) report(w.cb(), "Characters RSB exceeds right border of the the em-square: %d", n);
}

// Deletes the two control points of the section at i when both lie within
// tol of its chord; reports the outcome under `what`.
bool flatten(Work& w, int i, float tol, const char* what) {
  // Both control points must be near the chord, since deleting them turns the curve into that
  // chord. On success the old end anchor sits at i + 1, so the caller must not go on using i + 3.
  if (near_chord(w, i + 1, i, i + 3, tol) && near_chord(w, i + 2, i, i + 3, tol)) {
    report(w.cb(), "    %s removed by deleting both control points, digs %d and %d", what, w.number(i + 1),
           w.number(i + 2));
    w.k[i + 1] = w.k[i + 2] = kGone;
    w.drop_marked();
    return true;
  }
  report(w.cb(), "    %s could NOT be removed automatically", what);
  return false;
}

void extreme_point(Work& w, int i, float T) {
  float &x0 = w.x[i], &y0 = w.y[i], &x1 = w.x[i + 1], &y1 = w.y[i + 1];
  float &x2 = w.x[i + 2], &y2 = w.y[i + 2], &x3 = w.x[i + 3], &y3 = w.y[i + 3];
  const float a = std::fabs(x1 - x0), b = std::fabs(y1 - y0), c = std::fabs(x3 - x2), d = std::fabs(y3 - y2);
  bool changed = false;
  // A leg is snapped to an axis just when it is short in one direction and long in the other. With
  // T 3, a leg of (-2, 55) gets x1 = x0, while (-20, 55) is left alone. An offset of exactly 0
  // needs no move.
  if (0 < a && a <= T && T < b) {
    x1 = x0;
    changed = true;
  } else if (a > T && T >= b && b > 0) {
    y1 = y0;
    changed = true;
  }
  if (changed) report(w.cb(), "    anchor point adjusted, dig %d", w.number(i + 1));
  bool end = false;
  // The same rule for the leg into the end anchor, measured from that anchor: (55, -2) with T 3
  // sets y2 = y3.
  if (0 < c && c <= T && T < d) {
    x2 = x3;
    end = true;
  } else if (c > T && T >= d && d > 0) {
    y2 = y3;
    end = true;
  }
  if (end) report(w.cb(), "    anchor point adjusted, dig %d", w.number(i + 2));
  if (!changed && !end) report(w.cb(), "    could NOT be corrected automatically");
}

void sections(Work& w, const Tolerances& tol) {
  for (int i = 0; i < w.n();) {
    if (!w.section(i)) {
      ++i;
      continue;
    }
    const int at = i + 1;  // 1-based for the geometry routines
    const int dx = static_cast<int>(w.x[i + 3] - w.x[i]), dy = static_cast<int>(w.y[i + 3] - w.y[i]);
    float dphi = 0, t = 0;
    int found = 0;
    bezier_turning(w.x, w.y, &at, &dphi);
    bezier_inflections(w.x, w.y, &at, &found, &t);
    const double deg = dphi * kTurnDegrees;
    const float turn = std::fabs(dphi);
    // The order of the cases matters: an inflected curve can have a total turn near zero, and
    // would otherwise be taken for a straight section.
    if (found) {
      report(w.cb(), "char %d inflection after dig %d, dphi %f [deg] dx %d dy %d", w.nr(), w.number(i), deg, dx, dy);
      if (w.correct() && flatten(w, i, tol.inflection, "inflection")) {
        ++i;  // the section's end now follows its start
        continue;
      }
    } else if (turn < 0.001f) {
      report(w.cb(), "char %d straight section after dig %d, dphi %f [deg]", w.nr(), w.number(i), deg);
      if (w.correct() && flatten(w, i, tol.straight, "straight section")) {
        ++i;
        continue;
      }
    } else if (turn > 1.5708f && turn < 3.141592f) {
      const float x0 = w.x[i], y0 = w.y[i], x1 = w.x[i + 1], y1 = w.y[i + 1];
      const float x2 = w.x[i + 2], y2 = w.y[i + 2], x3 = w.x[i + 3], y3 = w.y[i + 3];
      // A quarter turn may compute to slightly over 1.5708, so up to 91 degrees passes if the legs
      // lie exactly on opposite axes. A first leg of (-2, 55) fails this even though the turn is
      // only about 92 degrees.
      const bool quarter = turn * kAngleDegrees < 91.0 &&
                           ((std::fabs(x1 - x0) == 0 && std::fabs(y3 - y2) == 0) ||
                            (std::fabs(y1 - y0) == 0 && std::fabs(x3 - x2) == 0));
      if (!quarter) {
        report(w.cb(), "char %d extrem point violation at dig %d, dphi %f [deg]", w.nr(), w.number(i), deg);
        if (w.correct()) extreme_point(w, i, tol.extreme);
      }
    } else if (turn > 3.141592f) {
      report(w.cb(), "char %d loop found at dig %d, dphi %f [deg]", w.nr(), w.number(i), deg);
    }
    // The end anchor is also the possible start of the next section, so the step is three and not
    // four.
    i += 3;
  }
}

bool contour_last(const Work& w, int j) { return j + 1 >= w.n() || w.k[j + 1] == 12; }

void aligned_straights(Work& w) {
  int s = 0;
  for (int i = 0; i + 2 < w.n();) {
    if (w.k[i] == 12) s = i;
    const int j = i + 1;
    int l = i + 2;
    if (w.k[j] == 12) {
      ++i;
      continue;
    }
    // The closing point repeats the start, so the line that leaves it leads to the contour's
    // second point.
    if (w.k[l] == 12) l = s + 1;
    if (w.control(i) || w.control(j) || w.control(l)) {
      ++i;
      continue;
    }
    float len1, ux1, uy1, len2, ux2, uy2;
    unit_direction(&w.x[i], &w.y[i], &w.x[j], &w.y[j], &len1, &ux1, &uy1);
    unit_direction(&w.x[j], &w.y[j], &w.x[l], &w.y[l], &len2, &ux2, &uy2);
    // The cross product of the two directions must be exactly zero. That also holds for a line
    // that doubles straight back on itself.
    if (ux1 * uy2 - uy1 * ux2 != 0.0f) {
      ++i;
      continue;
    }
    report(w.cb(), "char %d aligned straights lines at dig  %d", w.nr(), w.number(i));
    // The closing point of a contour stays: without it the contour would be open.
    if (w.correct() && !contour_last(w, j)) {
      report(w.cb(), "    aligned straight lines  removed by deleting  dig %d ", w.number(j));
      w.k[j] = kGone;
      w.drop_marked();
      continue;  // the same start against the next point
    }
    ++i;
  }
}

// Runs `pass` on every contour; the points it marks go after each contour.
template <typename Pass>
void per_contour(Work& w, Pass pass) {
  for (std::size_t c = 0;; ++c) {
    // Ranges are taken afresh because a removal shifts everything behind it. Counting by c stays
    // valid because the passes never mark a contour's start.
    const std::vector<Range> cs = w.contours();
    if (c >= cs.size()) return;
    bool marked = false;
    pass(cs[c], &marked);
    if (marked) w.drop_marked();
  }
}

// The next point of the contour after i that is not marked, or -1.
int next_live(const Work& w, const Range& r, int i) {
  for (int j = i + 1; j <= r.last; ++j)
    if (w.k[j] != kGone) return j;
  return -1;
}

void points(Work& w, const Tolerances& tol) {
  const float T = tol.narrow;
  for (int i = 1; i < w.n(); ++i) {
    // A control point can't start a contour, so the point before it is in the same contour and one
    // scan over the whole character will do.
    if (!w.control(i) || !w.anchor(i - 1) || !within(w, i, i - 1, T)) continue;
    report(w.cb(), "char %d very narrow control point after dig %d", w.nr(), w.number(i - 1));
    if (w.correct()) {
      w.x[i] = w.x[i - 1];
      w.y[i] = w.y[i - 1];
      report(w.cb(), "    corrected by shifting the control point onto the anchor point");
    }
  }
  per_contour(w, [&](const Range& r, bool*) {
    for (int i = r.first; i < r.last; ++i) {
      if (!w.control(i) || !w.anchor(i + 1) || !within(w, i, i + 1, T)) continue;
      report(w.cb(), "char %d very narrow control point before dig %d", w.nr(), w.number(i + 1));
      if (w.correct()) {
        w.x[i] = w.x[i + 1];
        w.y[i] = w.y[i + 1];
        report(w.cb(), "    corrected by shifting the control point onto the anchor point");
      }
    }
  });
  auto in_contour_section = [&](const Range& r, int i) { return i + 3 <= r.last && w.section(i); };
  per_contour(w, [&](const Range& r, bool* marked) {
    for (int i = r.first; i <= r.last; ++i) {
      if (!in_contour_section(r, i)) continue;
      bool same = true;
      for (int q = 1; q <= 3; ++q) same = same && w.x[i + q] == w.x[i] && w.y[i + q] == w.y[i];
      if (!same) continue;
      report(w.cb(), "char %d four identical points after dig %d making up one bezier section", w.nr(), w.number(i));
      if (w.correct()) {
        w.k[i + 1] = w.k[i + 2] = w.k[i + 3] = kGone;
        *marked = true;
        report(w.cb(), "    corrected by deleting the bezier section");
      }
      // Together with the loop's own step this moves on to the section's end anchor.
      i += 2;
    }
  });
  per_contour(w, [&](const Range& r, bool* marked) {
    for (int i = r.first; i <= r.last; ++i) {
      if (!in_contour_section(r, i) || !within(w, i, i + 3, T)) continue;
      report(w.cb(), "char %d two narrow anchor points from one bezier section after dig %d ", w.nr(), w.number(i));
      if (!w.correct()) {
        i += 2;
        continue;
      }
      // Normally the control points and the end anchor go. If that anchor closes the contour, the
      // start anchor goes in its place, and if the section is the whole contour nothing can go
      // without losing its start or its closing point.
      if (i + 3 != r.last) {
        w.k[i + 1] = w.k[i + 2] = w.k[i + 3] = kGone;
      } else if (i != r.first) {
        w.k[i] = w.k[i + 1] = w.k[i + 2] = kGone;
      } else {
        i += 2;
        continue;
      }
      *marked = true;
      report(w.cb(), "    corrected by deleting the bezier section");
      i += 2;
    }
  });
  per_contour(w, [&](const Range& r, bool* marked) {
    for (int i = r.first; i <= r.last; ++i) {
      // After the second of a pair goes, the first is held against the next point.
      while (w.k[i] != kGone && !w.control(i)) {
        const int j = next_live(w, r, i);
        if (j < 0 || w.control(j) || !within(w, i, j, T)) break;
        report(w.cb(), "char %d double points after dig %d ", w.nr(), w.number(i));
        // Without a correction the pair would stay as it is, so the loop has to end here or it
        // would report it forever.
        if (!w.correct()) break;
        // The closing point keeps the contour closed: the other of the pair goes.
        if (j != r.last) {
          w.k[j] = kGone;
        } else if (i != r.first) {
          w.k[i] = kGone;
        } else {
          break;
        }
        *marked = true;
        report(w.cb(), "    corrected by deleting one anchor point");
      }
    }
  });
  per_contour(w, [&](const Range& r, bool*) {
    for (int i = r.first; i < r.last; ++i) {
      // The closing point lies on the start, so the point that really comes before the start is
      // the one before the closing point.
      const int before = i == r.first ? r.last - 1 : i - 1;
      if (!w.anchor(i) || before < r.first || !w.control(before) || !w.control(i + 1)) continue;
      // At the contour's start the incoming direction is that into the closing point.
      const int at = (i == r.first ? r.last : i) + 1, from = i + 1;
      float a = 0;
      corner_angle(w.k, w.x, w.y, &at, &from, &a);
      const double deg = a * kAngleDegrees;
      if (deg >= 1.0 && deg < 15.0)
        report(w.cb(), "char %d bad tangent continuity at dig %d angle is %f [degrees]- by intention ?", w.nr(),
               w.number(i), deg);
    }
  });
  per_contour(w, [&](const Range& r, bool*) {
    for (int i = r.first + 1; i <= r.last - 2; ++i) {
      if (!w.anchor(i)) continue;
      const int at = i + 1;
      float a = 0;
      corner_angle(w.k, w.x, w.y, &at, &at, &a);
      const double deg = a * kAngleDegrees;
      // The text gives the angle left open at the corner: with a peak of 10, a turn of 172.5 is
      // reported as 7.5.
      if (deg > 180.0 - tol.peak)
        report(w.cb(), "char %d peak at dig %d angle is %f [degrees]- by intention ?", w.nr(), w.number(i),
               180.0 - deg);
    }
  });
  per_contour(w, [&](const Range& r, bool*) {
    if (r.last - r.first + 1 >= 4) return;
    // Counted from the numbers as read: a contour of digs 6 to 8 that has lost dig 7 still reports
    // 3 digs.
    const int a = w.number(r.first), b = w.number(r.last);
    report(w.cb(), "char %d strange contour with only %d digs found, dig %d thru dig %d", w.nr(), b - a + 1, a, b);
  });
}

}  // namespace

void check_character(PassCharacter& c, const Tolerances& tol, bool correct) {
  report(c.progress, "Processing Character %d", c.number);
  Work w(c, correct);
  // This must come before any removal only in the order of the messages; it reads headers alone.
  // Curves go before lines so that a flattened section is already a straight line for the aligned
  // test.
  em_square(w);
  sections(w, tol);
  aligned_straights(w);
  points(w, tol);
}

}  // namespace orl::outlinedlls::wendro
