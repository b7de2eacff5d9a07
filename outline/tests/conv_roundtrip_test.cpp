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
      // a cubic whose control points cross, with a cusp in its middle where
      // the tangent turns back: the labelling once put every curve point it
      // could on the cusp, none on the arms, and the arms bowed 10.9 units
      {"cusp",
       {{12, 500, 100}, {13, 200, 100}, {14, 500, 400}, {14, 200, 400}, {15, 500, 100}, {13, 500, 100}}},
      // the same cusp closing a contour of five points, and starting one:
      // the anchors all lie on one line and the control polygon crosses
      // itself to an area of 0, yet the curve encloses one; the contour
      // once went as a flat line drawn there and back, the character empty
      {"cusp closing five points",
       {{12, 500, 100}, {13, 200, 100}, {14, 500, 400}, {14, 200, 400}, {13, 500, 100}}},
      {"cusp starting five points",
       {{12, 200, 100}, {14, 500, 400}, {14, 200, 400}, {15, 500, 100}, {13, 200, 100}}},
      // a teardrop: one cubic from its tip back to its tip, its control
      // points far from it, closed by a line of no length; the cubic ends
      // where it starts yet encloses an area, and the character once came
      // out empty
      {"teardrop", {{12, 300, 0}, {14, 500, 300}, {14, 100, 300}, {15, 300, 0}, {13, 300, 0}}},
      // the same teardrop standing on a square, drawn as one contour from
      // the tip on the square's top side: the square once came back alone
      {"teardrop on a square",
       {{12, 300, 400}, {14, 100, 700}, {14, 500, 700}, {15, 300, 400}, {13, 500, 400}, {13, 500, 0},
        {13, 100, 0}, {13, 100, 400}, {13, 300, 400}}},
  };
  std::vector<Character> chars;
  for (const BeCase& r : rows) chars.push_back(be_of(r, static_cast<int>(chars.size()) + 1));
  std::vector<Character> out = run(chars);
  ASSERT_EQ(out.size(), chars.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    SCOPED_TRACE(rows[i].rule);
    // every contour labelled and fitted back: a distance to an empty
    // outline would pass
    EXPECT_EQ(be_contours(zk_[i]).size(), be_contours(stored_[i]).size());
    EXPECT_EQ(be_contours(out[i]).size(), be_contours(stored_[i]).size());
    auto pa = be_polylines(stored_[i], 1.0, 16, 4), pb = be_polylines(out[i], 1.0, 16, 4);
    EXPECT_EQ(drawn(pb).size(), drawn(pa).size()) << "every area drawn";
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
// BE: the fit is judged through the points rounded as the glyph stores them
// (before, the rounding added up to a third of a unit to the tolerance's
// 1.67: lmbx10 "OE" reached 2.012). From ZK: the curve through the ZK points
// keeps within 1.77 units of the source (lmtt10, "c"); the quadratics keep
// to 3/5 of the tolerance, and the largest is 1.944 (lmtcso10, "oslash").
constexpr double kTrueTypeFromBe = 2.0;
constexpr double kTrueTypeFromZk = 2.0;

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

// Characters of Latin Modern fonts whose ZK labelling the TrueType
// conversion once took more than 2 units off: their BE outline (1000 units
// per em, as the Type 1 font has it) and their ZK points (15000 units per
// body, placed at the side bearing), converted with the pipeline's
// tolerance and rounded to whole units.
struct ZkCase {
  const char* glyph;
  std::vector<std::array<float, 3>> be, zk;
};

const ZkCase kZkCases[] = {
    // A cusp at the contour's start, whose labelling leaves curve points on
    // the start and one unit from it: the chord of rounding between them
    // turned the tangents down and the curve sagged 1.8 units (lmssqbx8).
    {"acute.ts1",
      {
       {12, 572, 721}, {14, 570, 732}, {14, 559, 735}, {15, 549, 735}, {13, 473, 735}, {14, 466, 735},
       {14, 459, 736}, {15, 451, 736}, {14, 445, 736}, {14, 439, 735}, {15, 434, 734}, {14, 441, 735},
       {14, 281, 670}, {15, 286, 645}, {14, 289, 634}, {14, 297, 631}, {15, 310, 631}, {13, 338, 631},
       {14, 352, 631}, {14, 363, 634}, {15, 375, 638}, {13, 556, 704}, {14, 565, 707}, {14, 575, 710},
       {15, 572, 721},
      },
      {
       {12, 6510, 11010}, {14, 6513, 11010}, {14, 6513, 11010}, {14, 6513, 11010}, {14, 6513, 11009}, {14, 6268, 10893},
       {14, 5382, 10474}, {14, 4900, 10217}, {14, 4510, 9966}, {14, 4348, 9818}, {14, 4292, 9720}, {14, 4290, 9675},
       {14, 4342, 9568}, {14, 4414, 9508}, {14, 4486, 9481}, {14, 4542, 9471}, {15, 4650, 9465}, {15, 5070, 9465},
       {14, 5220, 9473}, {14, 5359, 9495}, {14, 5459, 9519}, {14, 5521, 9537}, {15, 5625, 9570}, {15, 8340, 10560},
       {14, 8511, 10631}, {14, 8551, 10664}, {14, 8584, 10724}, {14, 8580, 10815}, {14, 8564, 10868}, {14, 8539, 10912},
       {14, 8453, 10982}, {14, 8372, 11010}, {14, 8313, 11021}, {15, 8235, 11025}, {15, 7095, 11025}, {14, 7019, 11027},
       {14, 6941, 11032}, {14, 6853, 11038}, {14, 6822, 11039}, {14, 6765, 11040}, {14, 6706, 11038}, {14, 6632, 11031},
       {14, 6584, 11024}, {14, 6538, 11015}, {13, 6510, 11010},
      }},
    // Long runs of curve points whose quadratics, held to the tolerance at
    // the samples only, strayed 2.4 units between them (lmvtlo10).
    {"dagger",
      {
       {12, 455, 434}, {14, 457, 444}, {14, 455, 460}, {15, 431, 460}, {14, 410, 460}, {14, 379, 451},
       {15, 357, 446}, {14, 353, 444}, {14, 329, 440}, {15, 297, 437}, {14, 304, 468}, {14, 308, 498},
       {15, 329, 562}, {14, 341, 600}, {14, 355, 645}, {15, 360, 675}, {14, 361, 681}, {14, 365, 708},
       {15, 340, 708}, {14, 314, 708}, {14, 310, 682}, {15, 309, 675}, {14, 303, 639}, {14, 302, 580},
       {15, 303, 556}, {14, 302, 508}, {14, 297, 478}, {15, 291, 437}, {14, 269, 439}, {14, 251, 440},
       {15, 232, 445}, {14, 214, 451}, {14, 187, 460}, {15, 166, 460}, {14, 139, 460}, {14, 133, 439},
       {15, 133, 435}, {14, 131, 425}, {14, 133, 409}, {15, 157, 409}, {14, 178, 409}, {14, 209, 417},
       {15, 231, 423}, {14, 235, 424}, {14, 258, 429}, {15, 290, 432}, {14, 281, 395}, {14, 279, 377},
       {15, 269, 351}, {14, 242, 277}, {14, 241, 269}, {15, 232, 215}, {14, 206, 60}, {14, 189, -113},
       {15, 181, -218}, {14, 181, -221}, {14, 184, -223}, {15, 184, -223}, {14, 188, -223}, {14, 188, -219},
       {15, 191, -212}, {14, 191, -212}, {14, 267, 117}, {15, 283, 215}, {14, 292, 270}, {14, 293, 277},
       {15, 290, 349}, {14, 289, 374}, {14, 293, 393}, {15, 296, 432}, {14, 319, 430}, {14, 336, 428},
       {15, 356, 423}, {14, 374, 417}, {14, 401, 409}, {15, 422, 409}, {14, 449, 409}, {14, 455, 430},
       {15, 455, 434},
      },
      {
       {12, 6825, 6510}, {14, 6832, 6567}, {14, 6829, 6655}, {14, 6810, 6723}, {14, 6716, 6838}, {14, 6581, 6890},
       {14, 6465, 6900}, {14, 6317, 6892}, {14, 6042, 6849}, {14, 5927, 6826}, {14, 5584, 6745}, {14, 5466, 6716},
       {13, 5355, 6690}, {14, 5320, 6678}, {14, 5263, 6664}, {14, 5062, 6628}, {14, 4861, 6600}, {14, 4622, 6572},
       {13, 4455, 6555}, {14, 4488, 6708}, {14, 4520, 6863}, {14, 4626, 7349}, {14, 4716, 7704}, {14, 4935, 8430},
       {14, 5141, 9098}, {14, 5207, 9323}, {14, 5344, 9850}, {14, 5400, 10125}, {14, 5408, 10343}, {14, 5378, 10458},
       {14, 5283, 10573}, {14, 5100, 10620}, {14, 4894, 10574}, {14, 4750, 10448}, {14, 4687, 10332}, {14, 4659, 10247},
       {14, 4635, 10125}, {14, 4592, 9791}, {14, 4567, 9481}, {14, 4550, 9165}, {14, 4541, 8800}, {14, 4541, 8491},
       {14, 4545, 8340}, {14, 4537, 8092}, {14, 4515, 7735}, {14, 4483, 7408}, {14, 4464, 7250}, {14, 4396, 6770},
       {13, 4365, 6555}, {14, 4295, 6561}, {14, 4227, 6567}, {14, 3832, 6607}, {14, 3707, 6626}, {14, 3480, 6675},
       {14, 3163, 6776}, {14, 3002, 6821}, {14, 2675, 6887}, {14, 2490, 6900}, {14, 2206, 6832}, {14, 2116, 6763},
       {14, 2045, 6670}, {14, 1999, 6557}, {13, 1995, 6525}, {14, 1987, 6468}, {14, 1990, 6380}, {14, 2009, 6312},
       {14, 2104, 6197}, {14, 2192, 6156}, {14, 2355, 6135}, {14, 2529, 6145}, {14, 2665, 6162}, {14, 2904, 6206},
       {14, 3072, 6244}, {14, 3341, 6312}, {14, 3465, 6345}, {14, 3498, 6353}, {14, 3598, 6374}, {14, 3750, 6401},
       {14, 3947, 6432}, {14, 4183, 6463}, {13, 4350, 6480}, {14, 4320, 6355}, {14, 4293, 6240}, {14, 4247, 6031},
       {14, 4161, 5661}, {14, 4117, 5504}, {14, 4035, 5265}, {14, 3735, 4403}, {14, 3656, 4133}, {14, 3597, 3884},
       {14, 3569, 3743}, {14, 3480, 3225}, {14, 3213, 1451}, {14, 2996, -304}, {14, 2830, -1918}, {14, 2766, -2634},
       {14, 2715, -3270}, {14, 2719, -3295}, {14, 2726, -3309}, {14, 2737, -3324}, {14, 2747, -3335}, {14, 2758, -3344},
       {13, 2760, -3345}, {14, 2779, -3342}, {14, 2807, -3321}, {14, 2815, -3308}, {14, 2837, -3253}, {14, 2853, -3210},
       {13, 2865, -3180}, {14, 2910, -2981}, {14, 3133, -2007}, {14, 3465, -529}, {14, 4117, 2528}, {14, 4245, 3225},
       {14, 4344, 3889}, {14, 4365, 4134}, {14, 4372, 4373}, {14, 4363, 4885}, {13, 4350, 5235}, {14, 4347, 5367},
       {14, 4356, 5583}, {14, 4362, 5670}, {14, 4390, 5953}, {14, 4427, 6331}, {13, 4440, 6480}, {14, 4560, 6469},
       {14, 4739, 6451}, {14, 4907, 6429}, {14, 5070, 6403}, {14, 5233, 6370}, {14, 5340, 6345}, {14, 5442, 6312},
       {14, 5671, 6244}, {14, 5818, 6206}, {14, 6145, 6147}, {14, 6330, 6135}, {14, 6613, 6203}, {14, 6703, 6272},
       {14, 6775, 6365}, {14, 6820, 6478}, {13, 6825, 6510},
      }},
};

TEST(ZkTrueType, SharpTurnsAndLongRunsWithinTwoUnitsOfTheDesign) {
  for (const ZkCase& c : kZkCases) {
    SCOPED_TRACE(c.glyph);
    Character be, zk;
    for (const auto& p : c.be) be.add(static_cast<std::int16_t>(p[0]), p[1], p[2]);
    for (const auto& p : c.zk) zk.add(static_cast<std::int16_t>(p[0]), p[1], p[2]);
    float xmin = be.x[0];
    for (float v : be.x) xmin = std::fmin(xmin, v);
    be.header[orl::rws::kSlotLsb] = xmin;  // the outline where it lies
    const TrueTypeOutline o = truetype_outline(zk, false, 1000.0f / 15000.0f, kTrueTypeTolerance);
    ASSERT_EQ(o.status, 0);
    const auto source = drawn(be_polylines(be, 1.0, 16, 4)), tt = drawn(tt_polylines(o, 1.0, 16));
    ASSERT_EQ(tt.size(), source.size());
    Deviation d;
    one_way(source, tt, d);
    one_way(tt, source, d);
    EXPECT_LE(d.max, 2.0) << "near (" << d.worst.x << ", " << d.worst.y << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(Fonts, FontRoundTrip, ::testing::ValuesIn(round_trip_fonts()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return font_test_name(info.param);
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FontRoundTrip);

}  // namespace
