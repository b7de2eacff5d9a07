// The BE to ZK to BE round trip: small BE records named for the rule they
// pin (contours of loops, near-straight curves), then every character of
// real fonts (read by fontTools) written as a BE font through the
// record-file layer, converted BE to ZK and back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <map>

#include "conv_test_support.h"
#include "outline/bezk_convert.h"

namespace {

namespace fs = std::filesystem;
using namespace conv_test;


void collect(int, const char* text) { std::fprintf(stderr, "  conversion: %s\n", text); }

// BE characters given as (code, x, y) triples, a contour starting at every
// code 12.
struct BeCase {
  const char* rule;
  std::vector<std::array<float, 3>> points;
};

Character be_of(const BeCase& c, int number) {
  Glyph g;
  g.name = c.rule;
  g.width = 600;
  for (const auto& p : c.points) {
    g.codes.push_back(static_cast<std::int16_t>(p[0]));
    g.x.push_back(p[1]);
    g.y.push_back(p[2]);
  }
  return be_character(g, number);
}

// Contours of a BE character as (first, last) index ranges.
std::vector<std::pair<int, int>> be_contours(const Character& c) {
  std::vector<std::pair<int, int>> out;
  for (int k = 0; k < c.size(); ++k) {
    if (c.codes[k] == 12 || out.empty()) out.push_back({k, k});
    out.back().second = k;
  }
  return out;
}

// BE (1000 units) to ZK (15000) and back, through the record files.
class RoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("conv_rt_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::vector<Character> run(std::vector<Character> chars, int units = 1000) {
    const std::string be1 = (dir_ / "a.be").string(), zk = (dir_ / "a.zk").string(),
                      be2 = (dir_ / "b.be").string();
    EXPECT_EQ(write_font(be1, "be", units, chars), 0);
    EXPECT_EQ(round_trip(be1, zk, be2, units, collect), 0);
    int st;
    stored_ = read_font(be1, &st);
    EXPECT_EQ(st, 0);
    zk_ = read_font(zk, &st);
    EXPECT_EQ(st, 0);
    std::vector<Character> out = read_font(be2, &st);
    EXPECT_EQ(st, 0);
    return out;
  }
  fs::path dir_;
  std::vector<Character> stored_, zk_;
};

const BeCase kSquare{"square", {{12, 100, 0}, {13, 100, 400}, {13, 300, 400}, {13, 300, 0}, {13, 100, 0}}};
const std::vector<std::array<float, 3>> kLoop = {{12, 350, 98}, {14, 349, 103}, {14, 354, 98}, {15, 350, 98}};
const std::vector<std::array<float, 3>> kDot = {{12, 350, 98}, {14, 350, 98}, {14, 350, 98}, {15, 350, 98},
                                                {14, 350, 98}, {14, 350, 98}, {15, 350, 98}};

BeCase with(const BeCase& a, const std::vector<std::array<float, 3>>& b, bool b_first, const char* rule) {
  BeCase c{rule, {}};
  if (b_first) c.points = b;
  c.points.insert(c.points.end(), a.points.begin(), a.points.end());
  if (!b_first) c.points.insert(c.points.end(), b.begin(), b.end());
  return c;
}

TEST_F(RoundTrip, ContoursOfLoopsNeverJoinTheirNeighbour) {
  // expected contours after the round trip: the square, plus the loop when
  // it has an extent
  struct Row {
    BeCase be;
    std::size_t contours;
  };
  const Row rows[] = {
      // a loop of one cubic back to its start (area 10) after the square:
      // kept as a tiny closed contour of its own
      {with(kSquare, kLoop, false, "square, loop"), 2},
      // the same loop first: the square that follows is kept whole
      {with(kSquare, kLoop, true, "loop, square"), 2},
      // two loops whose points all lie on their start: left out
      {with(kSquare, kDot, false, "square, dot"), 1},
      {with(kSquare, kDot, true, "dot, square"), 1},
      // a single point draws nothing and is left out like a flat contour,
      // before or after the square
      {with(kSquare, {{12, 50, 700}}, false, "square, point"), 1},
      {with(kSquare, {{12, 50, 700}}, true, "point, square"), 1},
  };
  std::vector<Character> chars;
  for (const Row& r : rows) chars.push_back(be_of(r.be, static_cast<int>(chars.size()) + 1));
  std::vector<Character> out = run(chars);
  ASSERT_EQ(out.size(), chars.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    const Row& r = rows[i];
    SCOPED_TRACE(r.be.rule);
    auto placed = be_polylines(out[i], 1.0, 16, 4);  // at the source's place
    EXPECT_EQ(placed.size(), r.contours);
    for (const auto& poly : placed) {
      // every contour closed on itself, none reaching into another
      EXPECT_EQ(poly.front().x, poly.back().x);
      EXPECT_EQ(poly.front().y, poly.back().y);
      double xmin = 1e9, xmax = -1e9;
      for (const Pt& p : poly) {
        xmin = std::fmin(xmin, p.x);
        xmax = std::fmax(xmax, p.x);
      }
      if (poly.size() > 1 && xmax - xmin > 100) {
        EXPECT_NEAR(xmin, 100, 1) << "the square keeps its place";
        EXPECT_NEAR(xmax, 300, 1);
      } else {
        EXPECT_TRUE(xmin > 340 && xmax < 360) << "the loop keeps its place: " << xmin << " " << xmax;
      }
    }
    Deviation d;
    auto pa = be_polylines(stored_[i], 1.0, 16, 4), pb = be_polylines(out[i], 1.0, 16, 4);
    one_way(pb, pa, d);
    EXPECT_LE(d.max, 2.0) << "nothing drawn where the source has no outline";
  }
}

TEST_F(RoundTrip, CurvesComeBackWithinTwoUnits) {
  const BeCase rows[] = {
      // a near-straight cubic with an inflection, leaving a corner: one ZK
      // point at the inflection would let the refit bow by 7 units
      {"inflection from a corner",
       {{12, 275, 750}, {13, 283, 220}, {14, 194, 77}, {14, 111, -68}, {15, 25, -213},
        {14, 23, -218}, {14, 20, -223}, {15, 20, -228}, {13, 275, 750}}},
      // the lower bar of an italic Xi: its leftmost curve refits as one
      // cubic whose control point reaches past the outline; the side
      // bearing counts it, so the outline keeps its place
      {"control point left of the outline",
       {{12, 634, 138}, {13, 637, 150}, {14, 637, 161}, {14, 625, 161}, {15, 622, 161},
        {14, 617, 161}, {14, 612, 161}, {15, 609, 156}, {14, 607, 153}, {14, 603, 141},
        {15, 599, 130}, {14, 592, 104}, {14, 581, 76}, {15, 575, 70}, {14, 568, 64},
        {14, 515, 64}, {15, 504, 64}, {13, 187, 64}, {14, 147, 64}, {14, 145, 64},
        {15, 122, 68}, {14, 122, 82}, {14, 122, 93}, {15, 129, 130}, {14, 130, 136},
        {14, 132, 147}, {15, 132, 150}, {14, 132, 161}, {14, 120, 161}, {15, 117, 161},
        {14, 104, 161}, {14, 102, 157}, {15, 99, 140}, {13, 77, 26}, {14, 75, 18},
        {14, 75, 16}, {15, 75, 13}, {14, 75, 0}, {14, 83, 0}, {15, 100, 0},
        {13, 569, 0}, {14, 590, 0}, {14, 593, 0}, {15, 598, 18}, {13, 634, 138}}},
  };
  std::vector<Character> chars;
  for (const BeCase& r : rows) chars.push_back(be_of(r, static_cast<int>(chars.size()) + 1));
  std::vector<Character> out = run(chars);
  ASSERT_EQ(out.size(), chars.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    SCOPED_TRACE(rows[i].rule);
    EXPECT_EQ(be_contours(out[i]).size(), be_contours(stored_[i]).size());
    auto pa = be_polylines(stored_[i], 1.0, 16, 4), pb = be_polylines(out[i], 1.0, 16, 4);
    Deviation d;
    one_way(pa, pb, d);
    one_way(pb, pa, d);
    EXPECT_LE(d.max, 2.0) << "worst at " << d.worst.x << " " << d.worst.y;
  }
}

// Deviation allowed, in units at 1000 per em. Over DejaVu Sans, Liberation
// Sans and Serif, Cantarell and all 92 Latin Modern fonts the largest is
// 1.86 (lmssqbo8, "eight"); the others keep within 1.18.
constexpr double kMaxDeviation = 2.0;
// The conversion tolerance of the TrueType exports (units at 15000 per
// body), as the conversion pipeline writes it into its jobs by default.
constexpr float kTrueTypeTolerance = 25.0f;
// Deviation allowed to the TrueType outlines, in units at 1000 per em. From
// BE: 2 units and the rounding to whole units of the output (the largest is
// 2.012, lmbx10, "OE"). From ZK the labelling's own allowance adds to the
// conversion tolerance (1.67 units): the curve through the ZK points as the
// quadratic conversion reads it keeps within about 1.2 units of the source;
// the largest is 2.74 (lmvtlo10, "dagger"), DejaVu Sans 2.45.
constexpr double kTrueTypeFromBe = 2.1;
constexpr double kTrueTypeFromZk = 3.0;

// Every character of a font written as a BE font at the font's own units,
// converted BE to ZK (15000 units) and back: the outlines stay within
// kMaxDeviation of the originals, sampled both ways, every contour comes
// back (closed, one for one) and every character number and width is kept.
// The BE characters and the ZK characters are converted to TrueType
// outlines too and measured against the originals the same way. `dir` is
// the scratch folder; the TrueType outlines are held to `from_be` and
// `from_zk`; the worst glyphs are printed.
void check_font(const std::string& font, const fs::path& dir, std::size_t least_glyphs, double from_be,
                double from_zk) {
  fs::create_directories(dir);
  int units = 1000;
  std::vector<Glyph> glyphs = load_outlines(font, (dir / "outlines.txt").string(), {}, &units);
  ASSERT_GE(glyphs.size(), least_glyphs) << "fontTools read the font";

  std::vector<Character> original;
  for (std::size_t i = 0; i < glyphs.size(); ++i)
    original.push_back(be_character(glyphs[i], static_cast<int>(i) + 1));
  const std::string be1 = (dir / "font.be").string();
  const std::string zk = (dir / "font.zk").string();
  const std::string be2 = (dir / "back.be").string();
  ASSERT_EQ(write_font(be1, "be", units, original), 0);
  ASSERT_EQ(round_trip(be1, zk, be2, units, collect), 0);
  EXPECT_EQ(body_size(zk), 15000);
  EXPECT_EQ(body_size(be2), units);

  int st;
  std::vector<Character> stored = read_font(be1, &st);
  ASSERT_EQ(st, 0);
  std::vector<Character> zk_chars = read_font(zk, &st);
  ASSERT_EQ(st, 0);
  std::vector<Character> round = read_font(be2, &st);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(round.size(), stored.size()) << "every character converted";
  long be_points = 0, zk_points = 0, rt_points = 0;
  for (auto& c : zk_chars) zk_points += c.size();

  const double scale = 1000.0 / units;
  Deviation all;
  double worst = 0;
  std::string worst_name;
  // The TrueType conversions of the BE characters (at 15000 units, as the
  // generator's typeface holds them) and of the ZK characters, rounded to
  // whole units of a font at the source's units per em.
  const float to_zk = 15000.0f / static_cast<float>(units), tt_scale = static_cast<float>(units) / 15000.0f;
  struct Worst {
    double max = 0;
    std::string name;
  } worst_tt[2];
  ASSERT_EQ(zk_chars.size(), stored.size());
  for (std::size_t i = 0; i < stored.size(); ++i) {
    const Character& a = stored[i];
    const Character& b = round[i];
    be_points += a.size();
    rt_points += b.size();
    EXPECT_EQ(a.number(), b.number());
    EXPECT_EQ(a.header[orl::rws::kSlotAdvance], b.header[orl::rws::kSlotAdvance])
        << glyphs[i].name << ": width kept";
    auto pa = drawn(be_polylines(a, scale, 16, 4));
    auto pb = drawn(be_polylines(b, scale, 16, 4));
    EXPECT_EQ(pa.size(), pb.size()) << glyphs[i].name << ": every contour kept";
    for (const auto& poly : pb) {
      EXPECT_NEAR(poly.front().x, poly.back().x, 1e-9) << glyphs[i].name << ": contour closed";
      EXPECT_NEAR(poly.front().y, poly.back().y, 1e-9) << glyphs[i].name << ": contour closed";
    }
    Deviation d;
    one_way(pa, pb, d);
    one_way(pb, pa, d);
    EXPECT_LE(d.max, kMaxDeviation) << glyphs[i].name << " near (" << d.worst.x << ", " << d.worst.y << ")";
    // The source where it lies, against the TrueType outlines.
    Character unmoved = a, zb = a;
    for (int k = 0; k < zb.size(); ++k) {
      zb.x[k] *= to_zk;
      zb.y[k] *= to_zk;
    }
    float xmin = 0;
    for (int k = 0; k < a.size(); ++k) xmin = k == 0 ? a.x[k] : std::fmin(xmin, a.x[k]);
    unmoved.header[orl::rws::kSlotLsb] = xmin;
    const auto source = drawn(be_polylines(unmoved, scale, 16, 4));
    // ZK characters keep x from their x minimum, placed at the side
    // bearing as the generator places them.
    Character zk = zk_chars[i];
    for (float& v : zk.x) v += zk.header[orl::rws::kSlotLsb];
    const Character* tt_from[2] = {&zb, &zk};
    for (int way = 0; way < 2; ++way) {
      const char* what = way == 0 ? "BE -> TrueType" : "ZK -> TrueType";
      const TrueTypeOutline o = truetype_outline(*tt_from[way], way == 0, tt_scale, kTrueTypeTolerance);
      EXPECT_EQ(o.status, 0) << glyphs[i].name << ": " << what;
      const auto tt = drawn(tt_polylines(o, scale, 16));
      EXPECT_EQ(tt.size(), source.size()) << glyphs[i].name << ": every contour kept, " << what;
      Deviation t;
      one_way(source, tt, t);
      one_way(tt, source, t);
      EXPECT_LE(t.max, way == 0 ? from_be : from_zk) << glyphs[i].name << ", " << what << ", near (" << t.worst.x << ", "
                                      << t.worst.y << ")";
      if (t.max > worst_tt[way].max) worst_tt[way] = {t.max, glyphs[i].name};
    }
    if (d.max > worst) {
      worst = d.max;
      worst_name = glyphs[i].name;
    }
    all.sum += d.sum;
    all.samples += d.samples;
  }
  std::printf(
      "[ round trip ] %s: %zu characters; points: BE %ld, ZK %ld, BE after %ld; deviation "
      "max %.3f (%s), mean %.4f units at 1000/em over %ld samples\n",
      fs::path(font).filename().c_str(), stored.size(), be_points, zk_points, rt_points, worst,
      worst_name.c_str(), all.samples ? all.sum / all.samples : 0.0, all.samples);
  std::printf("[ round trip ] %s: TrueType deviation max %.3f (%s) from BE, %.3f (%s) from ZK\n",
              fs::path(font).filename().c_str(), worst_tt[0].max, worst_tt[0].name.c_str(), worst_tt[1].max,
              worst_tt[1].name.c_str());
}

class FontRoundTrip : public ::testing::TestWithParam<std::string> {};

TEST_P(FontRoundTrip, WithinTwoUnitsNoContourLost) {
  const std::string font = GetParam();
  const fs::path dir = fs::temp_directory_path() /
                       ("conv_roundtrip_" + std::to_string(getpid()) + "_" + fs::path(font).stem().string());
  check_font(font, dir, 100, kTrueTypeFromBe, kTrueTypeFromZk);
  fs::remove_all(dir);
}

// Shapes drawn with fontTools' pen into a small CFF font (shape_fonts.py):
// the bowl of a serif "a" (a cubic with parallel end tangents that the
// TrueType conversion once drew as its chord), a capital with a thin
// breve, a guillemet, a cubic hook (whose quadratics, fitted to 16 samples,
// once cut its bend).
TEST(ShapeRoundTrip, BowlBreveGuillemetAndHookWithinTwoUnits) {
  const fs::path dir = fs::temp_directory_path() / ("conv_shapes_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string font = (dir / "shapes.otf").string();
  ASSERT_TRUE(run_program({"/usr/bin/python3", std::string(ORL_TEST_DIR) + "/shape_fonts.py", font}));
  check_font(font, dir, 4, kMaxDeviation, kMaxDeviation);
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Fonts, FontRoundTrip, ::testing::ValuesIn(round_trip_fonts()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return font_test_name(info.param);
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FontRoundTrip);

}  // namespace
