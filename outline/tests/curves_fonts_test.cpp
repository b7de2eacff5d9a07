// Real glyphs through the curve conversion: DejaVu Sans (TrueType) and
// Latin Modern (Type 1) outlines, read with fontTools and labelled as ZK
// outlines, are converted to quadratic and to cubic outlines; the results
// are built into fonts with fontTools' FontBuilder, must pass ots-sanitize,
// load glyph by glyph in FreeType, and stay within the conversion tolerance
// of the source outline.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "outline/curves_t1.h"
#include "outline/curves_tt.h"
#include "outline/tests/curves_support.h"

namespace {

using namespace orl::outline;
using namespace orl::outline::testing;

const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kLmr10 = "/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb";

std::vector<std::string> test_glyph_names() {
  std::vector<std::string> names;
  for (char c = 'A'; c <= 'Z'; ++c) names.emplace_back(1, c);
  for (char c = 'a'; c <= 'z'; ++c) names.emplace_back(1, c);
  for (const char* n : {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine",
                        "ampersand", "at", "percent", "dollar", "question", "section", "germandbls",
                        "Aacute", "Ccedilla", "Oslash", "ae", "period", "comma", "parenleft",
                        "braceleft", "copyright"})
    names.emplace_back(n);
  return names;
}

// Rounding the output to whole units of the built font adds up to half a unit
// in x and y, here a fraction of a source unit.
double rounding_slack(float scale) { return 0.71 / scale; }

enum class Target { truetype, type1 };

struct FontCase;
extern const FontCase kFontCases[4];

struct Figures {
  int glyphs = 0;
  int original_points = 0;
  int source_points = 0;
  int output_points = 0;
  int loaded_points = 0;
  double worst = 0.0;
  std::string worst_glyph;
  double worst_point = 0.0;  // largest distance of an input point
};

// Converts every glyph, builds the font, checks it with OTS and FreeType and
// measures the deviation from the source outline in source units.
Figures convert_and_check(const std::string& source_font, const std::vector<SourceGlyph>& glyphs,
                          Target target, float scale, int upem, float tol, double spacing,
                          const std::string& dir) {
  Figures fig;
  std::vector<ConvertedGlyph> converted;
  std::vector<ZkOutline> inputs;
  for (const SourceGlyph& g : glyphs) {
    ZkOutline z = label_zk(g, spacing);
    inputs.push_back(z);
    const int32_t n = static_cast<int32_t>(z.codes.size());
    const int32_t nc = static_cast<int32_t>(z.ends.size());
    std::vector<float> w1(n + 1), w2(n + 1), w3(n + 1), w4(n + 1), w5(n + 1), w6(n + 1);
    const int32_t cap = 10 * std::max(n, 1);
    std::vector<int16_t> oc(cap);
    std::vector<float> ox(cap), oy(cap);
    std::vector<int32_t> os(cap);
    int32_t count = 0;
    const int32_t mode = 2;
    int32_t status =
        target == Target::truetype
            ? convert_curves_tt(z.codes.data(), z.x.data(), z.y.data(), n, nc, z.ends.data(), w1.data(),
                                w2.data(), w3.data(), w4.data(), w5.data(), w6.data(), scale, tol, oc.data(),
                                ox.data(), oy.data(), os.data(), count, cap, mode)
            : convert_curves_t1(z.codes.data(), z.x.data(), z.y.data(), n, nc, z.ends.data(), w1.data(),
                                w2.data(), w3.data(), w4.data(), w5.data(), w6.data(), scale, tol, oc.data(),
                                ox.data(), oy.data(), os.data(), count, cap, mode);
    EXPECT_EQ(status, 0) << g.name;
    ConvertedGlyph cg;
    cg.name = g.name;
    cg.advance = static_cast<int>(g.advance * scale + 0.5f);
    cg.codes.assign(oc.begin(), oc.begin() + count);
    cg.x.assign(ox.begin(), ox.begin() + count);
    cg.y.assign(oy.begin(), oy.begin() + count);
    // Source indices point at real input points or mark generated ones.
    for (int32_t i = 0; i < count; ++i) {
      EXPECT_GE(os[i], -1);
      EXPECT_LT(os[i], n);
      if (os[i] >= 0 && oc[i] != 14) {
        EXPECT_FLOAT_EQ(ox[i], z.x[os[i]] * scale) << g.name;
        EXPECT_FLOAT_EQ(oy[i], z.y[os[i]] * scale) << g.name;
      }
    }
    converted.push_back(cg);
    fig.glyphs++;
    fig.source_points += n;
    fig.output_points += count;
  }
  std::string font = dir + (target == Target::truetype ? "/converted.ttf" : "/converted.otf");
  EXPECT_TRUE(build_font(target == Target::truetype ? "tt" : "cff", upem, converted, font, dir));
  EXPECT_TRUE(ots_accepts(font, dir)) << "see " << dir << "/ots.log";
  LoadedFont* original = open_face(source_font);
  EXPECT_NE(original, nullptr);
  LoadedFont* face = open_face(font);
  EXPECT_NE(face, nullptr);
  if (!face || !original) return fig;
  for (size_t gi = 0; gi < glyphs.size(); ++gi) {
    const SourceGlyph& g = glyphs[gi];
    std::vector<std::vector<Pt>> loaded;
    int original_points = 0;
    std::vector<std::vector<Pt>> original_outline;
    if (load_glyph_polyline(original, g.name, 1, original_outline, original_points))
      fig.original_points += original_points;
    int pts = 0;
    if (!load_glyph_polyline(face, g.name, 24, loaded, pts)) {
      ADD_FAILURE() << "FreeType cannot load " << g.name;
      continue;
    }
    fig.loaded_points += pts;
    for (auto& poly : loaded)
      for (Pt& p : poly) {
        p.x /= scale;
        p.y /= scale;
      }
    Pt where;
    double dev = max_deviation(flatten(g, 24), loaded, &where);
    if (dev > fig.worst) {
      fig.worst = dev;
      fig.worst_glyph = g.name;
    }
    // Every input point, anchor or curve point, lies on the converted outline
    // within the tolerance.
    const ZkOutline& z = inputs[gi];
    for (size_t i = 0; i < z.codes.size(); ++i) {
      double d = distance_to(Pt{z.x[i], z.y[i]}, loaded);
      if (d > fig.worst_point) fig.worst_point = d;
      EXPECT_LE(d, tol + rounding_slack(scale))
          << g.name << " point " << i << " (" << z.x[i] << ", " << z.y[i] << ")";
    }
  }
  close_face(original);
  close_face(face);
  return fig;
}

void report(const char* what, const Figures& f, float tol) {
  std::printf("%s: %d glyphs, %d points in the font, %d ZK points -> %d converted points (%d loaded "
              "by FreeType); input points off the result by at most %.3f units, outline deviation "
              "%.3f units (%s), tolerance %.2f\n",
              what, f.glyphs, f.original_points, f.source_points, f.output_points, f.loaded_points,
              f.worst_point, f.worst, f.worst_glyph.c_str(), tol);
}

// Labelling real outlines as ZK points (one curve point about every 1 % of the
// em) approximates the font's curves; the curve through the points may leave
// the font's outline by a little more than the fitting tolerance, hence the
// allowance of half the tolerance for the outline deviation. The input points
// themselves are held to the tolerance.
struct FontCase {
  const char* id;
  const char* what;
  const char* font;
  Target target;
  float scale;  // output units per source unit
  int upem;     // of the built font
  float tol;    // source units
  double spacing;
};

const FontCase kFontCases[4] = {
    // DejaVu Sans, 2048 units an em, quadratic output at 8192 units.
    {"DejaVuTrueType", "DejaVu Sans -> TrueType", kDejaVu, Target::truetype, 4.0f, 8192, 1.0f, 20.0},
    {"DejaVuCubic", "DejaVu Sans -> cubic (CFF)", kDejaVu, Target::type1, 4.0f, 8192, 1.0f, 20.0},
    // Latin Modern Roman 10, 1000 units an em, output at 8000 units.
    {"Lmr10TrueType", "lmr10 -> TrueType", kLmr10, Target::truetype, 8.0f, 8000, 0.5f, 10.0},
    {"Lmr10Cubic", "lmr10 -> cubic (CFF)", kLmr10, Target::type1, 8.0f, 8000, 0.5f, 10.0},
};

class CurvesFonts : public ::testing::TestWithParam<FontCase> {};

TEST_P(CurvesFonts, ConvertedGlyphsPassOtsLoadInFreeTypeAndStayWithinTolerance) {
  const FontCase& fc = GetParam();
  std::string dir = scratch_dir(std::string("fonts_") + fc.id);
  auto glyphs = read_font_glyphs(fc.font, test_glyph_names(), dir);
  ASSERT_GT(glyphs.size(), 70u) << "see " << dir << "/dump.log";
  Figures f = convert_and_check(fc.font, glyphs, fc.target, fc.scale, fc.upem, fc.tol, fc.spacing, dir);
  report(fc.what, f, fc.tol);
  EXPECT_LE(f.worst, 1.5 * fc.tol + rounding_slack(fc.scale)) << "in " << f.worst_glyph;
}

INSTANTIATE_TEST_SUITE_P(Real, CurvesFonts, ::testing::ValuesIn(kFontCases),
                         [](const ::testing::TestParamInfo<FontCase>& i) { return std::string(i.param.id); });

}  // namespace
