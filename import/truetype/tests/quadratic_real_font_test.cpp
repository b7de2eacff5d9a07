// The BE cubics of every DejaVu Sans glyph lie on fontTools' quadratics:
// each section sampled at t = 1/4, 1/2, 3/4 is within 1e-3 units of the
// quadratic section with the same ends at the same t (of its line, for a
// control on the chord).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fontfiles/tests/test_support.h"
#include "import/sfnt/glyph_outline.h"
#include "import/sfnt/tt_tables.h"
#include "import/truetype/quadratic.h"

namespace {

struct Quad {
  double p0x, p0y, qx, qy, p2x, p2y;
};
// Sections by glyph and end points (in half units, where implied points lie).
using Key = std::tuple<int, long, long, long, long>;
Key key(int g, double ax, double ay, double bx, double by) {
  return {g, std::lround(ax * 2), std::lround(ay * 2), std::lround(bx * 2), std::lround(by * 2)};
}

TEST(QuadraticRealFont, DejaVuCubicsLieOnTheQuadratics) {
  const std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::string out;
  ASSERT_TRUE(orl::test::run_capture({"/usr/bin/python3", std::string(ORL_TEST_DIR) + "/tt_oracle.py", font}, &out));
  std::multimap<Key, Quad> quads;
  std::istringstream in(out);
  for (std::string tag; in >> tag;) {
    int g;
    Quad q;
    in >> g >> q.p0x >> q.p0y >> q.qx >> q.qy >> q.p2x >> q.p2y;
    quads.emplace(key(g, q.p0x, q.p0y, q.p2x, q.p2y), q);
  }
  ASSERT_GT(quads.size(), 50000u);
  SfntFile* f = nullptr;
  ASSERT_EQ(open_sfnt_file(&f, font.c_str()), 0);
  SfntTable *t, *glyf, *loca;
  ASSERT_TRUE(find_sfnt_table(f, sfnt_tag("head"), &t));
  HeadRecord* head = nullptr;
  parse_head_table(t->data, t->length, &head);
  find_sfnt_table(f, sfnt_tag("glyf"), &glyf);
  find_sfnt_table(f, sfnt_tag("loca"), &loca);
  const int cap = kGlyphPointCapacity;
  std::vector<std::int16_t> codes(cap), dir(15700);
  std::vector<float> x(cap), y(cap), header(600);
  long sections = 0, worst_glyph = -1;
  double worst = 0;
  for (int g = 0; g < f->cache->numGlyphs; ++g) {
    std::uint32_t s, e;
    read_loca_entry(f, static_cast<std::uint16_t>(g), f->cache->numGlyphs, head->indexToLocFormat, &s, &e);
    if (s == e) continue;
    int last;
    ASSERT_EQ(read_glyph_outline({glyf->data, glyf->length}, s, e, {loca->data, loca->length},
                                 head->indexToLocFormat, cap, &last, codes.data(), x.data(), y.data()),
              0);
    int n = last + 1, st = 0;
    for (int k = 0; k < n; ++k)
      if (codes[k] == 13) codes[k] = 15;
    ASSERT_EQ(convert_quadratic_outline(codes.data(), x.data(), y.data(), &n, cap, g, 0, header.data(), dir.data(),
                                        15700, "be", 2048, 2048, &st),
              0);
    const float xmin = header[9];  // the conversion moved the outline to start at x 0
    for (int k = 0; k + 3 < n; ++k) {
      if (codes[k + 1] != 14 || codes[k + 2] != 14) continue;
      double P[4][2];
      for (int m = 0; m < 4; ++m) P[m][0] = x[k + m] + xmin, P[m][1] = y[k + m];
      auto range = quads.equal_range(key(g, P[0][0], P[0][1], P[3][0], P[3][1]));
      double best = 1e9;
      for (auto it = range.first; it != range.second; ++it) {
        const Quad& q = it->second;
        // A control on the chord: the section is the straight line (its
        // cubic runs it at another pace), so the distance is to the line.
        const bool on_chord = (q.qx - q.p0x) * (q.p2y - q.p0y) - (q.qy - q.p0y) * (q.p2x - q.p0x) == 0;
        double dev = 0;
        for (double tt : {0.25, 0.5, 0.75}) {
          double u = 1 - tt;
          double cx = u * u * u * P[0][0] + 3 * u * u * tt * P[1][0] + 3 * u * tt * tt * P[2][0] + tt * tt * tt * P[3][0];
          double cy = u * u * u * P[0][1] + 3 * u * u * tt * P[1][1] + 3 * u * tt * tt * P[2][1] + tt * tt * tt * P[3][1];
          double qx = u * u * q.p0x + 2 * u * tt * q.qx + tt * tt * q.p2x;
          double qy = u * u * q.p0y + 2 * u * tt * q.qy + tt * tt * q.p2y;
          if (on_chord) {
            double dx = q.p2x - q.p0x, dy = q.p2y - q.p0y, len2 = dx * dx + dy * dy;
            double s = len2 > 0 ? std::clamp(((cx - q.p0x) * dx + (cy - q.p0y) * dy) / len2, 0.0, 1.0) : 0.0;
            qx = q.p0x + s * dx;
            qy = q.p0y + s * dy;
          }
          dev = std::max(dev, std::hypot(cx - qx, cy - qy));
        }
        best = std::min(best, dev);
      }
      if (best > worst) worst = best, worst_glyph = g;
      ++sections;
      k += 2;
    }
  }
  EXPECT_GT(sections, 50000);
  EXPECT_LT(worst, 1e-3) << "glyph " << worst_glyph;
  free_head_table(&head);
  free_sfnt_file(&f);
}

}  // namespace
