// Whole runs of Sarvilier on small fonts: scaling, the union of overlapping
// contours, the header slots, failing characters and files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "fontfiles/tests/test_support.h"
#include "outlinedlls/sarvil/tests/sarvil_support.h"

namespace {

using namespace sarvil::test;
using outlinedlls::test::read_chars;
using outlinedlls::test::write_font;
using orl::test::ScratchDir;

// A font of body 1000 is worked at 15000 units: x = 333 becomes 4995 and
// comes back as 333; bodies 0 and below are worked unscaled.
TEST(SarvilRun, ScaleAndBack) {
  for (int body : {1000, 2048, 0, -5}) {
    ScratchDir dir;
    Points p;
    add_rect(p, 333, 0, 667, 700);
    ASSERT_EQ(write_font(dir.file("s.be"), {{65, p}}, body), 0);
    RunResult r = run_sarvil(dir.file("s.be"), dir.file("t.be"));
    EXPECT_EQ(r.status, 0);
    auto out = read_chars(dir.file("t.be"));
    ASSERT_EQ(out.size(), 1u) << body;
    const Points& q = out[0].points;
    ASSERT_EQ(q.size(), 5) << body;
    // The outline starts at x 0 after the run; the left side bearing keeps
    // the left line.
    float xs = 1e9, xm = -1e9, ym = -1e9;
    for (int i = 0; i < q.size(); ++i) xs = std::min(xs, q.x[i]), xm = std::max(xm, q.x[i]), ym = std::max(ym, q.y[i]);
    EXPECT_EQ(xs, 0) << body;
    EXPECT_EQ(xm, 334) << body;
    EXPECT_EQ(ym, 700) << body;
    EXPECT_EQ(out[0].header[9], 333) << body;
    EXPECT_EQ(r.texts.front(), "Converting Character 65");
  }
}

// Two overlapping squares become one contour along the union's outline:
// its start coded 12, every other point 13; the slots add up.
TEST(SarvilRun, TwoSquaresOneContourAndSlots) {
  ScratchDir dir;
  Points p;
  add_rect(p, 0, 0, 100, 100);
  add_rect(p, 50, 50, 150, 150);
  Points c;
  add_circle(c, 300, 300, 200);
  add_circle(c, 450, 300, 200);
  ASSERT_EQ(write_font(dir.file("s.be"), {{1, p}, {2, c}}), 0);
  RunResult r = run_sarvil(dir.file("s.be"), dir.file("t.be"));
  EXPECT_EQ(r.status, 0);
  auto out = read_chars(dir.file("t.be"));
  ASSERT_EQ(out.size(), 2u);
  const Points& q = out[0].points;
  ASSERT_EQ(q.size(), 9);
  EXPECT_EQ(q.kinds[0], 12);
  for (int i = 1; i < q.size(); ++i) EXPECT_EQ(q.kinds[i], 13);
  EXPECT_EQ(contours(out[1].points), 1);
  for (const auto& ch : out) {
    const auto& h = ch.header;
    EXPECT_EQ(h[8], 0 + h[9] + h[10] + h[11]) << ch.number;
    EXPECT_EQ(h[12], 0);
    float x0 = 1e9, x1 = -1e9;
    for (float x : ch.points.x) x0 = std::min(x0, x), x1 = std::max(x1, x);
    EXPECT_EQ(h[13], x1 - x0);
    EXPECT_EQ(x0, 0);
  }
  // The advance is the source's: largest x + 50.
  EXPECT_EQ(out[0].header[8], 200);
}

// A character of more than 10000 points cannot be ordered: reported, and
// written as it was read, so the target has every character.
TEST(SarvilRun, UnsortableCharacterKeptUnchanged) {
  ScratchDir dir;
  Points big, small;
  for (int c = 0; c < 11; ++c) {
    std::vector<std::pair<float, float>> ring;
    for (int k = 0; k < 1000; ++k)
      ring.push_back({1000.0f * c + 400 * std::cos(-k * 0.00628f), 400 * std::sin(-k * 0.00628f)});
    add_polygon(big, ring);
  }
  add_rect(small, 0, 0, 10, 10);
  ASSERT_EQ(write_font(dir.file("s.be"), {{7, big}, {8, small}}), 0);
  RunResult r = run_sarvil(dir.file("s.be"), dir.file("t.be"));
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(std::find(r.texts.begin(), r.texts.end(), "Error in sorting contours: 1"), r.texts.end());
  auto out = read_chars(dir.file("t.be"));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].points, read_chars(dir.file("s.be"))[0].points);
  EXPECT_EQ(out[1].points.size(), 5);
}

// The area the contours of p enclose (non-zero winding taken as their
// signed sum), each cubic followed by 64 chords.
float filled_area(const Points& p) {
  double sum = 0;
  for (int i = 0; i < p.size(); ++i) {
    const bool ends = i + 1 == p.size() || p.kinds[i + 1] == 12;
    if (ends) continue;
    auto chord = [&](float ax, float ay, float bx, float by) {
      sum += static_cast<double>(ax) * by - static_cast<double>(bx) * ay;
    };
    if (p.kinds[i + 1] == 14 && i + 3 < p.size()) {
      float px = p.x[i], py = p.y[i];
      for (int k = 1; k <= 64; ++k) {
        const float t = k / 64.0f, s = 1 - t;
        const float a = s * s * s, b = 3 * s * s * t, c = 3 * s * t * t, d = t * t * t;
        const float qx = a * p.x[i] + b * p.x[i + 1] + c * p.x[i + 2] + d * p.x[i + 3];
        const float qy = a * p.y[i] + b * p.y[i + 1] + c * p.y[i + 2] + d * p.y[i + 3];
        chord(px, py, qx, qy);
        px = qx, py = qy;
      }
      i += 2;
    } else {
      chord(p.x[i], p.y[i], p.x[i + 1], p.y[i + 1]);
    }
  }
  return static_cast<float>(std::fabs(sum) / 2);
}

// A contour of five points whose points enclose no area (its control
// polygon crosses itself) while its curve does: it is not taken for a flat
// one and left out, alone as a character's only contour or beside a square.
// A flat one (every point on one line) still is.
TEST(SarvilRun, FewPointsWithoutAreaKeptWhenTheCurveEnclosesArea) {
  ScratchDir dir;
  Points cusp;
  cusp.add(12, 0, 0), cusp.add(14, 600, 600), cusp.add(14, 600, 0), cusp.add(15, 0, 600), cusp.add(13, 0, 0);
  Points beside = cusp;
  add_rect(beside, 800, 0, 1000, 600);
  Points flat;
  add_rect(flat, 0, 0, 300, 300);
  flat.add(12, 500, 0), flat.add(13, 700, 0), flat.add(13, 500, 0);
  ASSERT_EQ(write_font(dir.file("s.be"), {{1, cusp}, {2, beside}, {3, flat}}), 0);
  RunResult r = run_sarvil(dir.file("s.be"), dir.file("t.be"));
  EXPECT_EQ(r.status, 0);
  auto out = read_chars(dir.file("t.be"));
  ASSERT_EQ(out.size(), 3u);
  const float curve = filled_area(cusp);
  ASSERT_GT(curve, 50000);
  EXPECT_EQ(contours(out[0].points), 1);
  EXPECT_NEAR(filled_area(out[0].points), curve, 0.02 * curve);
  EXPECT_EQ(contours(out[1].points), 2);
  EXPECT_NEAR(filled_area(out[1].points), curve + 200 * 600, 0.02 * curve);
  EXPECT_EQ(contours(out[2].points), 1);
  EXPECT_EQ(out[2].points.size(), 5);
}

// A source that names no file: 101, and nothing is created.
TEST(SarvilRun, MissingSource) {
  ScratchDir dir;
  RunResult r = run_sarvil(dir.file("none.be"), dir.file("t.be"));
  EXPECT_EQ(r.status, 101);
  EXPECT_FALSE(std::filesystem::exists(dir.file("none.be")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("t.be")));
}

// An empty source font gives an empty target with the header name given.
TEST(SarvilRun, EmptyFont) {
  ScratchDir dir;
  ASSERT_EQ(write_font(dir.file("s.be"), {}), 0);
  RunResult r = run_sarvil(dir.file("s.be"), dir.file("t.be"));
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(std::filesystem::exists(dir.file("t.be")));
  EXPECT_TRUE(read_chars(dir.file("t.be")).empty());
}

}  // namespace
