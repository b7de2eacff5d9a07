// Characters whose contours neither cross nor touch keep their contours:
// made-up characters that must and must not, and every glyph of the
// allowed text fonts, where each kept character is its source (the points
// as written, each contour turned as its nesting asks) and the whole
// step's output is measured against the source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "fontfiles/char_record.h"
#include "outlinedlls/sarvil/character.h"
#include "outlinedlls/sarvil/tests/sarvil_support.h"
#include "outside/contourcheck/tests/real_fonts.h"
#include "outside/outlinegeom/geom.h"

namespace {

using sarvil::test::add_circle;
using sarvil::test::add_polygon;
using sarvil::test::add_rect;
using sarvil::test::Points;

// One character through convert_character, as a run gives it.
struct CharRun {
  std::vector<std::int16_t> kinds = std::vector<std::int16_t>(30000), dir = std::vector<std::int16_t>(6002);
  std::vector<float> x = std::vector<float>(30000), y = std::vector<float>(30000), hdr = std::vector<float>(40);
  orl::sarvil::RunArrays arrays;
  std::int16_t font_header[72] = {};
  Points out;

  orl::sarvil::CharacterFigures run(const Points& g, int body, bool keep_plain) {
    int n = g.size(), cap = 6002, st = 0;
    std::copy(g.kinds.begin(), g.kinds.end(), kinds.begin());
    std::copy(g.x.begin(), g.x.end(), x.begin());
    std::copy(g.y.begin(), g.y.end(), y.begin());
    std::fill(hdr.begin(), hdr.end(), 0.0f);
    pack_contour_directory(kinds.data(), x.data(), y.data(), &n, dir.data(), &cap, &st);
    BeWorkBuffers b;
    b.kinds = kinds.data(), b.x = x.data(), b.y = y.data(), b.directory = dir.data();
    b.directory_capacity = 6002, b.char_header = hdr.data(), b.char_header_capacity = 40, b.point_capacity = 30000;
    font_header[60] = static_cast<std::int16_t>(body);
    orl::outlinedlls::PassCharacter c{1, n, &b, font_header, nullptr};
    const auto fig = orl::sarvil::convert_character(c, arrays, keep_plain);
    out = Points();
    for (int i = 0; i < c.count; ++i) out.add(kinds[i], x[i], y[i]);
    return fig;
  }
};

// The contours of BE points: first and one past last point.
std::vector<std::pair<int, int>> contour_ranges(const Points& p) {
  std::vector<std::pair<int, int>> r;
  for (int i = 0; i < p.size(); ++i) {
    if (p.kinds[i] == 12) r.push_back({i, i + 1});
    else if (!r.empty()) r.back().second = i + 1;
  }
  return r;
}

// Signed area (counter-clockwise positive) of a contour of BE points,
// cubics exact.
double contour_area(const Points& p, int b, int e) {
  double a = 0;
  auto c = [](double ax, double ay, double bx, double by) { return ax * by - bx * ay; };
  for (int i = b; i + 1 < e;) {
    if (p.kinds[i + 1] == 14 && i + 3 < e) {
      const double x0 = p.x[i], y0 = p.y[i], x1 = p.x[i + 1], y1 = p.y[i + 1], x2 = p.x[i + 2], y2 = p.y[i + 2],
                   x3 = p.x[i + 3], y3 = p.y[i + 3];
      a += (6 * c(x0, y0, x1, y1) + 3 * c(x0, y0, x2, y2) + c(x0, y0, x3, y3) + 3 * c(x1, y1, x2, y2) +
            3 * c(x1, y1, x3, y3) + 6 * c(x2, y2, x3, y3)) /
           20;
      i += 3;
    } else {
      a += c(p.x[i], p.y[i], p.x[i + 1], p.y[i + 1]) / 2;
      i += 1;
    }
  }
  return a;
}

// The outline's points along its curves, `steps` a cubic.
std::vector<std::vector<outlinegeom::Pt>> flatten(const Points& p, int steps) {
  std::vector<std::vector<outlinegeom::Pt>> rings;
  for (auto [b, e] : contour_ranges(p)) {
    auto& r = rings.emplace_back();
    r.push_back({p.x[b], p.y[b]});
    for (int i = b; i + 1 < e;) {
      if (p.kinds[i + 1] == 14 && i + 3 < e) {
        const outlinegeom::Cubic q{{p.x[i], p.y[i]}, {p.x[i + 1], p.y[i + 1]}, {p.x[i + 2], p.y[i + 2]},
                                   {p.x[i + 3], p.y[i + 3]}};
        for (int s = 1; s <= steps; ++s) r.push_back(q.at(double(s) / steps));
        i += 3;
      } else {
        r.push_back({p.x[i + 1], p.y[i + 1]});
        i += 1;
      }
    }
  }
  return rings;
}

// Largest distance of a point of a's outline from b's outline and back
// (flattenings of 16 steps a cubic), through a grid of b's edges.
double one_way(const std::vector<std::vector<outlinegeom::Pt>>& a, const std::vector<std::vector<outlinegeom::Pt>>& b) {
  constexpr double kCell = 32;
  std::map<std::pair<long, long>, std::vector<std::pair<outlinegeom::Pt, outlinegeom::Pt>>> grid;
  for (const auto& r : b)
    for (size_t k = 1; k < r.size(); ++k) {
      const long x0 = std::lround(std::floor(std::min(r[k - 1].x, r[k].x) / kCell)),
                 x1 = std::lround(std::floor(std::max(r[k - 1].x, r[k].x) / kCell));
      const long y0 = std::lround(std::floor(std::min(r[k - 1].y, r[k].y) / kCell)),
                 y1 = std::lround(std::floor(std::max(r[k - 1].y, r[k].y) / kCell));
      for (long gx = x0; gx <= x1; ++gx)
        for (long gy = y0; gy <= y1; ++gy) grid[{gx, gy}].push_back({r[k - 1], r[k]});
    }
  double worst = 0;
  for (const auto& r : a)
    for (const auto& p : r) {
      const long gx = std::lround(std::floor(p.x / kCell)), gy = std::lround(std::floor(p.y / kCell));
      double d = INFINITY;
      for (int ring = 0; ring < 64 && d > (ring - 1) * kCell; ++ring)
        for (long ix = gx - ring; ix <= gx + ring; ++ix)
          for (long iy = gy - ring; iy <= gy + ring; ++iy) {
            if (std::max(std::labs(ix - gx), std::labs(iy - gy)) != ring) continue;
            auto it = grid.find({ix, iy});
            if (it == grid.end()) continue;
            for (const auto& [s, e] : it->second) {
              double t;
              d = std::min(d, outlinegeom::nearest_on_segment(s, e, p, &t));
            }
          }
      worst = std::max(worst, d);
    }
  return worst;
}
double distance(const Points& a, const Points& b) {
  const auto fa = flatten(a, 16), fb = flatten(b, 16);
  return std::max(one_way(fa, fb), one_way(fb, fa));
}

// The source as the pass writes it: scaled to the 15000-unit em and
// rounded, scaled back and rounded, moved so that x minimum is 0.
Points as_written(const Points& g, int body) {
  const float s = 15000.0f / static_cast<float>(body);
  Points w;
  for (int i = 0; i < g.size(); ++i)
    w.add(g.kinds[i], orl::sarvil::round_half(orl::sarvil::round_half(g.x[i] * s) / s),
          orl::sarvil::round_half(orl::sarvil::round_half(g.y[i] * s) / s));
  if (w.size() > 0) {
    const float xmin = *std::min_element(w.x.begin(), w.x.end());
    for (auto& v : w.x) v -= xmin;
  }
  return w;
}

// Whether `out` is `src` contour for contour (the order of the ordering
// step may differ, each contour from its own start), forwards or
// backwards, anchors coded 13 and controls 14; the turned contours
// counted in *turned.
bool is_source(const Points& out, const Points& src, int* turned) {
  auto ro = contour_ranges(out), rs = contour_ranges(src);
  if (ro.size() != rs.size()) return false;
  std::vector<bool> used(rs.size());
  for (auto [b, e] : ro) {
    bool matched = false;
    for (size_t k = 0; k < rs.size() && !matched; ++k) {
      auto [sb, se] = rs[k];
      if (used[k] || se - sb != e - b) continue;
      for (int dirn = 0; dirn < 2 && !matched; ++dirn) {
        bool same = true;
        for (int j = 0; j < e - b && same; ++j) {
          const int i = dirn == 0 || j == 0 || j == e - b - 1 ? sb + j : se - 1 - j;
          const std::int16_t want = j == 0 ? 12 : src.kinds[i] == 14 ? 14 : 13;
          same = out.kinds[b + j] == want && out.x[b + j] == src.x[i] && out.y[b + j] == src.y[i];
        }
        if (same) matched = true, used[k] = true, *turned += dirn;
      }
    }
    if (!matched) return false;
  }
  return true;
}

// The contours' start points of `p` after the ordering step, as written.
std::vector<std::pair<float, float>> sorted_starts(const Points& p, int body) {
  std::vector<std::int16_t> kinds(p.kinds.begin(), p.kinds.end()), dir(6002);
  std::vector<float> x(p.x.begin(), p.x.end()), y(p.y.begin(), p.y.end());
  int st = 0;
  orl::sarvil::pack_and_sort_contours(kinds.data(), x.data(), y.data(), p.size(), dir.data(), 6002, st);
  Points sorted;
  for (int i = 0; i < p.size(); ++i) sorted.add(kinds[i], x[i], y[i]);
  const Points w = as_written(sorted, body);
  std::vector<std::pair<float, float>> out;
  for (int i = 0; i < w.size(); ++i)
    if (w.kinds[i] == 12) out.push_back({w.x[i], w.y[i]});
  return out;
}

std::vector<std::pair<float, float>> starts(const Points& p) {
  std::vector<std::pair<float, float>> out;
  for (int i = 0; i < p.size(); ++i)
    if (p.kinds[i] == 12) out.push_back({p.x[i], p.y[i]});
  return out;
}

// ---- made-up characters ----

struct Case {
  const char* what;
  Points points;
  bool plain;
};

Points shape(void (*f)(Points&)) {
  Points p;
  f(p);
  return p;
}

TEST(PlainCharacter, OnlyCharactersWithoutCrossingOrTouchingKeepTheirContours) {
  const std::vector<Case> cases = {
      {"a circle with a hole", shape([](Points& p) {
         add_circle(p, 500, 500, 400);
         add_polygon(p, {{400, 400}, {600, 400}, {600, 600}, {400, 600}});
       }), true},
      // Both clockwise: the inner circle is inside the filled outer one.
      {"a circle in a circle of the same sense",
       shape([](Points& p) { add_circle(p, 500, 500, 400), add_circle(p, 500, 500, 200); }), false},
      {"two squares apart", shape([](Points& p) { add_rect(p, 0, 0, 100, 100), add_rect(p, 200, 0, 300, 100); }),
       true},
      {"two squares overlapping", shape([](Points& p) { add_rect(p, 0, 0, 100, 100), add_rect(p, 50, 50, 150, 150); }),
       false},
      {"two squares sharing a corner",
       shape([](Points& p) { add_rect(p, 0, 0, 100, 100), add_rect(p, 100, 100, 200, 200); }), false},
      {"two squares sharing an edge",
       shape([](Points& p) { add_rect(p, 0, 0, 100, 100), add_rect(p, 100, 0, 200, 100); }), false},
      // The rectangle's corner (120, 600) lies inside the circle; the chord
      // of the arc from (100, 500) to (500, 900) passes below it.
      {"a line through a curve between its points", shape([](Points& p) {
         add_circle(p, 500, 500, 400);
         add_polygon(p, {{120, 600}, {120, 1200}, {200, 1200}, {200, 600}});
       }), false},
      // A quarter arc from (500, 900) to (900, 500) whose middle point is
      // (782.875, 782.875): the line x + y = 1565 cuts into it by half a
      // unit there, far from its anchors (x + y = 1400) and its chord; the
      // line x + y = 1567 passes it 0.9 units off.
      {"a line cutting a curve by half a unit between its points", shape([](Points& p) {
         p.add(12, 500, 900), p.add(14, 721, 900), p.add(14, 900, 721), p.add(15, 900, 500);
         p.add(13, 500, 500), p.add(13, 500, 900);
         add_polygon(p, {{600, 965}, {1200, 1200}, {965, 600}});
       }), false},
      {"a line passing a curve under a unit off", shape([](Points& p) {
         p.add(12, 500, 900), p.add(14, 721, 900), p.add(14, 900, 721), p.add(15, 900, 500);
         p.add(13, 500, 500), p.add(13, 500, 900);
         add_polygon(p, {{600, 967}, {1200, 1200}, {967, 600}});
       }), true},
      {"a circle touching a square",
       shape([](Points& p) { add_circle(p, 500, 500, 400), add_rect(p, 900, 0, 1000, 1000); }), false},
      {"a contour inside one of the same sense",
       shape([](Points& p) { add_rect(p, 0, 0, 1000, 1000), add_rect(p, 200, 200, 800, 800); }), false},
      {"a needle", shape([](Points& p) { add_rect(p, 0, 0, 1000, 1000), add_rect(p, 1200, 0, 1201, 1000); }), false},
      {"a contour without area", shape([](Points& p) {
         add_rect(p, 0, 0, 1000, 1000);
         add_polygon(p, {{1200, 0}, {1300, 0}, {1400, 0}});
       }), false},
      {"a double point",
       shape([](Points& p) { add_polygon(p, {{0, 0}, {0, 1000}, {0, 1000}, {1000, 1000}, {1000, 0}}); }), false},
      {"a contour crossing itself",
       shape([](Points& p) { add_polygon(p, {{0, 0}, {1000, 1000}, {1000, 0}, {0, 1000}}); }), false},
      {"a loop of one cubic", shape([](Points& p) {
         p.add(12, 0, 0), p.add(14, 1500, 1000), p.add(14, -500, 1000), p.add(15, 1000, 0);
         p.add(13, 1000, -500), p.add(13, 0, -500), p.add(13, 0, 0);
       }), false},
  };
  CharRun r;
  for (const Case& c : cases) {
    const auto fig = r.run(c.points, 1000, true);
    EXPECT_EQ(fig.status, 0) << c.what;
    EXPECT_EQ(fig.plain, c.plain) << c.what;
  }
}

TEST(PlainCharacter, ContoursTurnedAsTheirNestingAsks) {
  // Outer counter-clockwise and hole clockwise (both the wrong way), and an
  // island inside the hole the right way.
  Points p;
  add_polygon(p, {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
  add_rect(p, 200, 200, 800, 800);
  add_polygon(p, {{400, 400}, {400, 600}, {600, 600}, {600, 400}});
  CharRun r;
  const auto fig = r.run(p, 1000, true);
  ASSERT_TRUE(fig.plain);
  int turned = 0;
  EXPECT_TRUE(is_source(r.out, as_written(p, 1000), &turned));
  EXPECT_EQ(turned, 2);
  const auto ranges = contour_ranges(r.out);
  ASSERT_EQ(ranges.size(), 3u);
  // The same senses as the whole step gives.
  Points whole;
  {
    CharRun w;
    w.run(p, 1000, false);
    whole = w.out;
  }
  double plain_area = 0, whole_area = 0;
  for (auto [b, e] : ranges) plain_area += contour_area(r.out, b, e);
  for (auto [b, e] : contour_ranges(whole)) whole_area += contour_area(whole, b, e);
  EXPECT_LT(plain_area, 0);
  EXPECT_DOUBLE_EQ(plain_area, whole_area);
}

// ---- every glyph of the allowed fonts ----

struct Font {
  const char* name;
  std::string dump;
  int body;
};

class PlainFonts : public ::testing::TestWithParam<int> {};

const std::vector<Font>& fonts() {
  static const std::vector<Font> f = {
      {"lmr10", std::string(CHECK_FONT_DIR) + "/lmr10.txt", 1000},
      {"lmbx10", std::string(CHECK_FONT_DIR) + "/lmbx10.txt", 1000},
      {"lmri10", std::string(CHECK_FONT_DIR) + "/lmri10.txt", 1000},
      {"DejaVuSans", std::string(CHECK_FONT_DIR) + "/DejaVuSans.txt", 2048},
      {"LiberationSans", std::string(SARVIL_FONT_DIR) + "/LiberationSans.txt", 2048},
      {"LiberationSerif", std::string(SARVIL_FONT_DIR) + "/LiberationSerif.txt", 2048},
      {"Cantarell", std::string(SARVIL_FONT_DIR) + "/Cantarell.txt", 1000},
  };
  return f;
}

// Each character that keeps its contours is its source as written, in the
// ordering step's order, its filled area (signed, so the senses too) the
// whole step's; the figures:
// how many such characters the whole step changes and how far its output
// lies from the source.
TEST_P(PlainFonts, KeptCharactersAreTheirSource) {
  const Font& f = fonts()[GetParam()];
  const auto glyphs = contourcheck::test::load_dump(f.dump);
  ASSERT_FALSE(glyphs.empty()) << f.dump;
  CharRun r, w;
  int with_outline = 0, plain = 0, changed = 0, order_only = 0, turned = 0;
  double worst = 0, sum = 0;
  std::string worst_name;
  for (const auto& g : glyphs) {
    if (g.points.kinds.empty()) continue;
    ++with_outline;
    Points src;
    for (size_t i = 0; i < g.points.kinds.size(); ++i) src.add(g.points.kinds[i], g.points.x[i], g.points.y[i]);
    const auto fig = r.run(src, f.body, true);
    ASSERT_EQ(fig.status, 0) << g.name;
    if (!fig.plain) continue;
    ++plain;
    const Points written = as_written(src, f.body);
    EXPECT_TRUE(is_source(r.out, written, &turned)) << f.name << " " << g.name;
    EXPECT_EQ(starts(r.out), sorted_starts(src, f.body)) << f.name << " " << g.name << ": not the ordering's order";
    w.run(src, f.body, false);
    if (w.out.kinds == r.out.kinds && w.out.x == r.out.x && w.out.y == r.out.y) continue;
    ++changed;
    int ignored = 0;
    order_only += is_source(w.out, written, &ignored);
    double pa = 0, wa = 0;
    for (auto [b, e] : contour_ranges(r.out)) pa += contour_area(r.out, b, e);
    for (auto [b, e] : contour_ranges(w.out)) wa += contour_area(w.out, b, e);
    // The same filled outline, up to the whole step's refit.
    EXPECT_NEAR(pa, wa, 0.01 * std::fabs(pa) + 50) << f.name << " " << g.name;
    const double d = distance(w.out, written);
    sum += d;
    if (d > worst) worst = d, worst_name = g.name;
  }
  std::printf("%s: %d glyphs with an outline, %d keep their contours (%d contours turned), %d of them changed "
              "against the whole step (%d only in the order of the contours), whose output lay from the source at "
              "most %.2f units (%s), %.3f on average\n",
              f.name, with_outline, plain, turned, changed, order_only, worst, worst_name.c_str(),
              changed ? sum / changed : 0.0);
  EXPECT_GT(plain, with_outline / 2) << "most glyphs of a text font have no crossing";
}

INSTANTIATE_TEST_SUITE_P(AllowedFonts, PlainFonts, ::testing::Range(0, 7), [](const auto& info) {
  return std::string(fonts()[info.param].name);
});

}  // namespace
