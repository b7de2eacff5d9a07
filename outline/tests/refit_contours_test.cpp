// The refit check labels and fits contour by contour and remembers each
// contour's labelling and fit; its refit and labelling must be the ones of
// taking every character whole: the same refit pieces, ZK points and BE
// points left behind to the bit and the same number of extra rounds, on
// every glyph of real fonts (taken in font order, so that remembered
// contours are met again) and on characters where a contour could depend
// on another or a capacity is reached.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "conv_test_support.h"
#include "fontfiles/char_record.h"
#include "outline/refit_labelling.h"

namespace {

namespace fs = std::filesystem;
using namespace conv_test;

struct Labelled {
  int status = 0, rounds = 0;
  std::vector<std::int16_t> codes;
  std::vector<std::uint32_t> x, y;       // the bits of the coordinates
  std::vector<std::uint32_t> pieces;     // the bits of the last refit's pieces
  std::vector<std::int16_t> be_codes;    // the BE points as the labelling left them
  std::vector<std::uint32_t> be_x, be_y;
  bool operator==(const Labelled&) const = default;
};

// `counts`: the points of each contour, for a directory that does not
// follow the start codes (empty: the directory packed from them).
Labelled label(orl::outline::RefitLabelling& lab, Character c, float factor, int capacity = 30000,
               const std::vector<int>& counts = {}) {
  std::vector<std::int16_t> dir(10000), zc(static_cast<std::size_t>(capacity));
  std::vector<float> zx(static_cast<std::size_t>(capacity)), zy(static_cast<std::size_t>(capacity));
  int n = c.size(), dcap = static_cast<int>(dir.size()), st = 0;
  pack_contour_directory(c.codes.data(), c.x.data(), c.y.data(), &n, dir.data(), &dcap, &st);
  if (!counts.empty()) {
    const int len = 2 + 6 * static_cast<int>(counts.size());
    dir[0] = static_cast<std::int16_t>(len / 2048);
    dir[1] = static_cast<std::int16_t>(len % 2048);
    for (std::size_t k = 0; k < counts.size(); ++k) dir[6 * (k + 1) + 1] = static_cast<std::int16_t>(counts[k]);
  }
  Labelled out;
  int count = 0;
  out.status = lab.label(dir.data(), c.codes.data(), c.x.data(), c.y.data(), factor, zc.data(), zx.data(), zy.data(),
                         capacity, count);
  out.rounds = lab.extra_rounds();
  for (float v : lab.refit_pieces()) {
    std::uint32_t b;
    std::memcpy(&b, &v, 4);
    out.pieces.push_back(b);
  }
  out.be_codes = c.codes;
  for (int k = 0; k < c.size(); ++k) {
    std::uint32_t bx, by;
    std::memcpy(&bx, &c.x[static_cast<std::size_t>(k)], 4);
    std::memcpy(&by, &c.y[static_cast<std::size_t>(k)], 4);
    out.be_x.push_back(bx);
    out.be_y.push_back(by);
  }
  for (int k = 0; k < count; ++k) {
    out.codes.push_back(zc[static_cast<std::size_t>(k)]);
    std::uint32_t bx, by;
    std::memcpy(&bx, &zx[static_cast<std::size_t>(k)], 4);
    std::memcpy(&by, &zy[static_cast<std::size_t>(k)], 4);
    out.x.push_back(bx);
    out.y.push_back(by);
  }
  return out;
}

// Every glyph of a font through both refits, in font order.
void expect_font_alike(const std::string& font, float target_units) {
  if (!fs::exists(font)) GTEST_SKIP() << font << " is not installed";
  fs::path dir = fs::temp_directory_path() / ("refit_contours_" + std::to_string(getpid()) + "_" + font_test_name(font));
  fs::create_directories(dir);
  int units = 1000;
  std::vector<Glyph> glyphs = load_outlines(font, (dir / "outlines.txt").string(), {}, &units);
  fs::remove_all(dir);
  ASSERT_GT(glyphs.size(), 100u) << "fontTools read the font";
  const float norm = 15000.0f / static_cast<float>(units);
  orl::outline::RefitLabelling by_contours, whole;
  whole.fit_by_contours(false);
  int relabelled = 0;
  for (const Glyph& g : glyphs) {
    Character c = be_character(g, 1);
    for (int k = 0; k < c.size(); ++k) {
      c.x[static_cast<std::size_t>(k)] *= norm;
      c.y[static_cast<std::size_t>(k)] *= norm;
    }
    const Labelled a = label(by_contours, c, target_units / 15000.0f);
    const Labelled b = label(whole, c, target_units / 15000.0f);
    ASSERT_EQ(a, b) << g.name;
    relabelled += a.rounds > 0;
  }
  EXPECT_GT(relabelled, 0) << "no glyph needed a second round: the refit was not put to the test";
}

TEST(RefitContours, EveryGlyphOfLatinModernAsWhole) {
  expect_font_alike("/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb", 1000.0f);
}

TEST(RefitContours, EveryGlyphOfDejaVuSansAsWhole) {
  expect_font_alike("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 2048.0f);
}

// A small glottal stop in whole units at 2048 an em (its quadratics as
// cubics), labelled for a ZK font at 2048: after each of the first four
// rounds the refit still finds samples of its curves off by more than the
// tolerance (1.02 units at 1000 an em after the fourth), and it settles
// after a fifth. Refined until it settles, the refit lies within the
// tolerance of the outline both ways, well within 2 units at 1000 an em.
TEST(RefitContours, RefinedUntilEveryCurveIsWithinTheTolerance) {
  const float pts[][3] = {
      {12, 303, 422}, {13, 403, 422}, {14, 497, 422}, {14, 570, 446}, {15, 621, 495}, {14, 672, 543},
      {14, 698, 612}, {15, 698, 702}, {14, 698, 796}, {14, 673, 865}, {15, 622, 908}, {14, 565, 956},
      {14, 492, 980}, {15, 403, 980}, {14, 354, 980}, {14, 301, 973}, {15, 244, 959}, {14, 187, 945},
      {14, 132, 924}, {15, 80, 895}, {13, 80, 1077}, {14, 181, 1124}, {14, 289, 1147}, {15, 403, 1147},
      {14, 570, 1147}, {14, 696, 1110}, {15, 779, 1037}, {14, 867, 960}, {14, 911, 848}, {15, 911, 702},
      {14, 911, 560}, {14, 876, 451}, {15, 805, 375}, {14, 734, 298}, {14, 634, 260}, {15, 505, 260},
      {13, 505, 0}, {13, 303, 0}, {13, 303, 422}};
  const float to_body = 15000.0f / 2048.0f;
  Character c;
  for (const auto& p : pts)
    c.add(static_cast<std::int16_t>(p[0]), p[1] * to_body, p[2] * to_body);
  orl::outline::RefitLabelling lab;
  const Labelled l = label(lab, c, 2048.0f / 15000.0f);
  ASSERT_EQ(l.status, 0);
  EXPECT_GT(l.rounds, 4) << "the refit needed more than four rounds";
  EXPECT_LT(l.rounds, orl::outline::kRefitRounds) << "and settled before its bound";
  const std::vector<float> v = lab.refit_pieces();
  ASSERT_FALSE(v.empty());
  const double scale = 1000.0 / 15000.0;
  std::vector<std::vector<Pt>> refit;
  for (std::size_t k = 0; k + 3 < v.size(); k += 4)
    refit.push_back({{v[k] * scale, v[k + 1] * scale}, {v[k + 2] * scale, v[k + 3] * scale}});
  Character source = c;
  float xmin = c.x[0];
  for (float x : c.x) xmin = std::fmin(xmin, x);
  source.header[orl::rws::kSlotLsb] = xmin;  // the outline where it lies
  const auto outline = be_polylines(source, scale, 16, 4);
  Deviation d;
  one_way(outline, refit, d);
  one_way(refit, outline, d);
  std::printf("[ refit ] %d extra rounds, %.3f units at 1000 an em\n", l.rounds, d.max);
  EXPECT_LE(d.max, orl::outline::kRefitTolerance * scale) << "near " << d.worst.x << " " << d.worst.y;
  EXPECT_LE(d.max, 2.0);
}

// A ring of four cubic quarters around (cx, cy).
void add_ring(Character& c, float cx, float cy, float r) {
  const float k = 0.5523f * r;
  c.add(12, cx + r, cy);
  c.add(14, cx + r, cy + k);
  c.add(14, cx + k, cy + r);
  c.add(15, cx, cy + r);
  c.add(14, cx - k, cy + r);
  c.add(14, cx - r, cy + k);
  c.add(15, cx - r, cy);
  c.add(14, cx - r, cy - k);
  c.add(14, cx - k, cy - r);
  c.add(15, cx, cy - r);
  c.add(14, cx + k, cy - r);
  c.add(14, cx + r, cy - k);
  c.add(15, cx + r, cy);
}

TEST(RefitContours, CharactersWhereContoursMeetAsWhole) {
  struct Case {
    const char* rule;
    Character c;
    int capacity = 30000;
    std::vector<int> counts = {};
  };
  std::vector<Case> cases;
  {
    Case k{"a contour of one point just before the next contour's start (the merge may join them)", {}};
    k.c.add(12, 3000.4f, 3000.0f);
    add_ring(k.c, 2000, 3000, 1000);
    cases.push_back(k);
  }
  {
    Case k{"a tiny contour that merges into a single point", {}};
    k.c.add(12, 500, 500);
    k.c.add(13, 500.5f, 500);
    k.c.add(13, 500.5f, 500.5f);
    k.c.add(13, 500, 500);
    add_ring(k.c, 4000, 4000, 2500);
    cases.push_back(k);
  }
  {
    Case k{"the same ring twice, the second holding the x minimum", {}};
    add_ring(k.c, 5000, 5000, 2000);
    add_ring(k.c, 1500, 5000, 1200);
    add_ring(k.c, 5000, 5000, 2000);
    cases.push_back(k);
  }
  {
    Case k{"a contour of two points between rings (the labelling looks past a short contour)", {}};
    add_ring(k.c, 2000, 3000, 1000);
    k.c.add(12, 4000, 4000);
    k.c.add(13, 4000, 4000);
    add_ring(k.c, 2000, 3000, 1000);
    cases.push_back(k);
  }
  {
    Case k{"a ring that starts with a corner code, then the same ring with a start", {}};
    add_ring(k.c, 6000, 3000, 1500);
    k.c.codes[k.c.codes.size() - 13] = 13;
    add_ring(k.c, 6000, 3000, 1500);
    cases.push_back(k);
  }
  {
    Case k{"a ring that ends on a control point, before another ring", {}};
    add_ring(k.c, 6000, 3000, 1500);
    k.c.codes.back() = 14;
    add_ring(k.c, 2000, 3000, 900);
    cases.push_back(k);
  }
  {
    Case k{"rings whose first segment has no chord (the start moves along), twice", {}};
    for (int pass = 0; pass < 2; ++pass) {
      k.c.add(12, 3000, 3000);
      k.c.add(14, 3600, 3900);
      k.c.add(14, 2400, 3900);
      k.c.add(15, 3000, 3000);
      k.c.add(14, 3000, 2000);
      k.c.add(14, 5000, 2000);
      k.c.add(15, 5000, 3000);
      k.c.add(13, 3000, 3000);
    }
    cases.push_back(k);
  }
  {
    // The second contour's first segment is dropped and its start code is
    // not a start: the label of the segment after it follows the last label
    // given, which the contour before gave.
    Case k{"a contour that does not begin with a start code, after a ring, its first segment without a chord", {}};
    add_ring(k.c, 8000, 3000, 1500);
    k.c.add(13, 3000, 3000);
    k.c.add(14, 3000, 4000);
    k.c.add(14, 2000, 3000);
    k.c.add(15, 3000, 3000);
    k.c.add(14, 4000, 3000);
    k.c.add(14, 5000, 4000);
    k.c.add(15, 5000, 5000);
    k.c.add(13, 3000, 5000);
    k.c.add(13, 3000, 3000);
    k.counts = {13, 9};
    cases.push_back(k);
  }
  for (int capacity = 40; capacity <= 400; capacity += 3) {
    Case k{"six rings, the point arrays filling up as the refit prepares them", {}, capacity};
    for (int i = 0; i < 6; ++i)
      add_ring(k.c, 2000.0f + 2600.0f * static_cast<float>(i % 3), 2000.0f + 2600.0f * static_cast<float>(i / 3),
               600.0f + 200.0f * static_cast<float>(i));
    cases.push_back(k);
  }
  for (const Case& k : cases) {
    orl::outline::RefitLabelling by_contours(k.capacity), whole(k.capacity);
    whole.fit_by_contours(false);
    // Twice, so that the second time the contours are remembered.
    for (int pass = 0; pass < 2; ++pass)
      EXPECT_EQ(label(by_contours, k.c, 1.0f / 15.0f, k.capacity, k.counts),
                label(whole, k.c, 1.0f / 15.0f, k.capacity, k.counts))
          << k.rule << ", pass " << pass;
  }
}

}  // namespace
