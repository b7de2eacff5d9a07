// Small outlines for the stem tests: contours of (code, x, y) points, each
// closed by a repeat of its first point that carries the kind of that point.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "stems/point_routines.h"
#include "stems/run_tangents.h"
#include "stems/stem_records.h"
#include "stems/work_records.h"

namespace orl::stems::test {

struct Pt {
  int code;  // 12 start, 13 corner, 14 curve, 15 tangent: the kind of the point
  double x, y;
};

inline uint32_t kind_bit(int code) {
  switch (code) {
    case 12: return pf::kStart;
    case 13: return pf::kCorner;
    case 14: return pf::kCurve;
    default: return pf::kTangent;
  }
}

// Owns a StemOutline built from closed contours. The first point of a contour
// is written as a contour start (0x80); its own kind goes to the closing point.
// orientation +1 or -1 per contour (flags 8 or 4); holes by `hole`.
class Outline {
 public:
  struct Contour {
    std::vector<Pt> pts;
    int orientation = 1;
    bool hole = false;
  };
  explicit Outline(std::vector<Contour> contours) {
    int n = 0;
    for (auto& c : contours) n += static_cast<int>(c.pts.size()) + 1;
    EXPECT_EQ(alloc_stem_outline_arrays(o, n), 0);
    o.point_count = n;
    o.points.count = n;
    o.points.capacity = n;
    o.points.second_count = n;
    o.contours.contour_count = static_cast<int32_t>(contours.size());
    o.contours.group_count = 1;
    int k = 0;
    for (size_t c = 0; c < contours.size(); ++c) {
      const auto& pts = contours[c].pts;
      int first = k;
      for (size_t i = 0; i < pts.size(); ++i, ++k) {
        o.points.x[k] = pts[i].x;
        o.points.y[k] = pts[i].y;
        o.points.flags[k] = i == 0 ? pf::kStart : kind_bit(pts[i].code);
      }
      o.points.x[k] = pts[0].x;
      o.points.y[k] = pts[0].y;
      o.points.flags[k] = kind_bit(pts[0].code);
      (void)first;
      o.contours.contour_last[c] = k++;
      int16_t f = contours[c].hole ? cf::kHole : cf::kFilled;
      f |= contours[c].orientation > 0 ? cf::kPositive : cf::kNegative;
      o.contours.contour_flags[c] = f;
    }
    o.contours.group_last[0] = o.contours.contour_count - 1;
  }
  ~Outline() { release_stem_outline(o); }
  Outline(const Outline&) = delete;
  Outline& operator=(const Outline&) = delete;

  uint32_t flags(int k) const { return o.points.flags[k]; }
  StemOutline o;
};

// Owns a PointWork of n entries.
struct Work {
  explicit Work(int n) { EXPECT_EQ(alloc_point_work(pw, n), 0); }
  ~Work() { free_point_work(pw); }
  PointWork pw;
};

// The chords of every segment of the outline into the PointWork.
inline void fill_chords(const StemOutline& o, PointWork& pw) {
  for (int32_t c = 0; c < o.contours.contour_count; ++c) {
    int32_t first, last;
    contour_point_range(o.contours.contour_last, c, first, last);
    run_chords(o.points, first, last, first, last, pw.chord_x, pw.chord_y, pw.chord_len);
  }
}

// A zone table owned by the test.
struct Zones {
  Zones(std::vector<std::pair<double, int16_t>> z) {
    t.capacity = t.count = static_cast<int32_t>(z.size());
    zones.resize(z.size());
    flags.resize(z.size());
    for (size_t i = 0; i < z.size(); ++i) {
      zones[i] = {z[i].first, z[i].first};
      flags[i] = z[i].second;
    }
    t.zones = zones.data();
    t.flags = flags.data();
  }
  std::vector<StemZone> zones;
  std::vector<int16_t> flags;
  StemZoneTable t;
};

}  // namespace orl::stems::test
