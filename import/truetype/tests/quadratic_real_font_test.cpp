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
#include "fontfiles/char_record.h"
#include "fontfiles/geometry.h"
#include "import/truetype/contour_directory.h"
#include "import/truetype/quadratic.h"
#include "import/truetype/tests/tt_test_font.h"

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
  TtTestFont tf(font);
  ASSERT_TRUE(tf.f);
  const int cap = kGlyphPointCapacity;
  std::vector<std::int16_t> codes(cap), dir(15700);
  std::vector<float> x(cap), y(cap), header(600);
  long sections = 0, worst_glyph = -1;
  double worst = 0;
  for (int g = 0; g < tf.glyphs(); ++g) {
    if (tf.empty(g)) continue;
    int n = tf.be_points(g, g, 2048, codes.data(), x.data(), y.data(), header.data(), dir.data());
    ASSERT_GT(n, 0) << "glyph " << g;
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
}

}  // namespace

namespace {

// Without the improvement passes the conversion keeps every contour's
// sense of rotation: the sign of its area equals fontTools' AreaPen sign.
TEST(QuadraticRealFont, ContoursKeepTheSignOfTheirArea) {
  const std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::string out;
  ASSERT_TRUE(orl::test::run_capture({"/usr/bin/python3", std::string(ORL_TEST_DIR) + "/tt_oracle.py", "areas", font},
                                     &out));
  std::vector<std::vector<int>> signs;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    std::istringstream l(line.substr(2));
    int g;
    l >> g;
    std::vector<int> v;
    for (int s; l >> s;) v.push_back(s);
    signs.push_back(v);
  }
  TtTestFont tf(font);
  ASSERT_EQ(static_cast<int>(signs.size()), tf.glyphs());
  const int cap = kGlyphPointCapacity;
  std::vector<std::int16_t> codes(cap), dir(15700);
  std::vector<float> x(cap), y(cap), header(600);
  int compared = 0;
  for (int g = 0; g < tf.glyphs(); ++g) {
    if (tf.empty(g)) continue;
    int n = tf.be_points(g, g, 2048, codes.data(), x.data(), y.data(), header.data(), dir.data()), st = 0, dcap = 15700;
    ASSERT_GT(n, 0);
    be_contour_directory(codes.data(), x.data(), y.data(), &n, dir.data(), &dcap, &st);
    std::vector<int> ours;
    for (auto c : orl::rws::contours(dir.data())) {
      // The area of the cubic contour, each section sampled 32 times.
      double a = 0, px = x[c.first - 1], py = y[c.first - 1];
      for (int k = c.first; k < c.last;) {
        int step = codes[k] == 14 ? 3 : 1;  // codes[k] is point k + 1
        for (int s2 = 1; s2 <= (step == 3 ? 32 : 1); ++s2) {
          float t = step == 3 ? s2 / 32.0f : 1.0f, qx = x[k], qy = y[k];
          int i = k;  // 1-based index of the section's start anchor
          if (step == 3) bezier_point(x.data(), y.data(), &i, &t, &qx, &qy);
          a += px * qy - qx * py;
          px = qx;
          py = qy;
        }
        k += step;
      }
      ours.push_back(std::fabs(a / 2) < 0.5 ? 0 : (a > 0 ? 1 : -1));
    }
    if (ours.size() != signs[g].size()) continue;  // contours joined by the directory
    for (std::size_t c = 0; c < ours.size(); ++c) {
      if (signs[g][c] != 0) {
        EXPECT_EQ(ours[c], signs[g][c]) << "glyph " << g << " contour " << c;
      }
    }
    ++compared;
  }
  EXPECT_GT(compared, 6000);
}

}  // namespace
