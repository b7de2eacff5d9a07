// The hint routines on every glyph of lmr10 and DejaVu Sans (outlines and
// stem hints dumped with fontTools).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "cmdsys/type1_hints/tests/hint_support.h"

namespace orl::type1 {
namespace {

using test::DumpGlyph;

// Heights are in the font's own units and are compared exactly with point coordinates, so they
// must equal the dumped values.
struct FontCase {
  const char* file;
  int xheight, capheight;  // FOGL lines 0 and 1
};

const std::vector<DumpGlyph>& glyphs(const char* file) {
  static std::map<std::string, std::vector<DumpGlyph>> cache;
  // References into a std::map survive later insertions, so the returned vector stays valid when
  // the other font is loaded.
  auto& g = cache[file];
  if (g.empty()) g = test::read_dump(std::string(T1_FONT_DIR) + "/" + file);
  return g;
}

// Zone marks on every on-curve point at the baseline, x-height or cap height.
std::vector<std::uint16_t> mark_zones(ZiChar& c, const FontCase& f) {
  const int n = c.points.count;
  std::vector<std::uint16_t> zone(n, 0);
  for (int i = 0; i < n; ++i) {
    if (c.points.code[i] == 14) continue;
    float y = c.points.y[i];
    int line = y == 0 ? 2 : y == f.xheight ? 0 : y == f.capheight ? 1 : -1;
    if (line < 0) continue;
    test::add_hint(c, RELCURVFOGL, {static_cast<std::int16_t>(i), static_cast<std::int16_t>(line)});
    // Kept beside the hint as the expected value, indexed by point, for comparison with the
    // decoded reference.
    zone[i] = zone_code_of_line(line);
  }
  return zone;
}

class RealFont : public ::testing::TestWithParam<FontCase> {};

TEST_P(RealFont, EveryGlyphComesBackFromTheStream) {
  const FontCase f = GetParam();
  const auto& gs = glyphs(f.file);
  // A dump that cannot be opened reads as an empty list, and the loop below would then pass
  // without testing anything.
  ASSERT_GT(gs.size(), 100u);
  int checked = 0, wide = 0;
  for (const DumpGlyph& g : gs) {
    auto c = test::make_char(g);
    std::vector<std::uint16_t> zone = mark_zones(*c, f);
    const int n = g.size();
    HintArrays a;
    StemRefList h, v;
    get_hint_arrays(*c, a, 1, h, v);
    std::vector<std::uint8_t> s(100000);
    std::vector<std::int16_t> xo(n), yo(n);
    ASSERT_EQ(intbs2extbs(a.x.data(), a.y.data(), a.flags.data(), a.refs.data(), n, s.data(), s.size(), -4,
                          n > 251 ? 2 : 0, xo.data(), yo.data()),
              0)
        << g.name;
    std::vector<HintPoint> rec(n);
    UnpackState st;
    unpack_outline_points(s.data(), rec.data(), st, n, 4, static_cast<std::uint16_t>(orl::stems::peek_short(s.data())));
    // Decoded x counts from the smallest rounded x, control points included, so each coordinate is
    // rounded before the minimum is subtracted.
    int xmin = 32765;
    for (int i = 0; i < n; ++i) xmin = std::min<int>(xmin, orl::stems::round_to_int(g.x[i]));
    int start = 0;
    for (int i = 0; i < n; ++i) {
      const bool last = i + 1 == n || g.codes[i + 1] == 12;
      if (g.codes[i] == 12) start = i;
      // The last point of a contour decodes as the end record, and a curve's end point (15)
      // elsewhere as 13: 12 13 14 14 15 gives 12 13 14 14 -1.
      const int code = last ? -1 : g.codes[i] == 12 ? 12 : g.codes[i] == 14 ? 14 : 13;
      ASSERT_EQ(rec[i].code, code) << g.name << " point " << i;
      ASSERT_EQ(rec[i].x, orl::stems::round_to_int(g.x[i]) - xmin) << g.name << " point " << i;
      ASSERT_EQ(rec[i].y, orl::stems::round_to_int(g.y[i])) << g.name << " point " << i;
      std::uint16_t z = zone[i];
      if (g.codes[i] == 12) {
        // Stops one past the contour, so e - 1 is its closing point.
        int e = i + 1;
        while (e < n && g.codes[e] != 12) ++e;
        if (zone[e - 1] != 0) z = zone[e - 1];  // the closing point's mark is the start's
      }
      if (last) z = 0;
      // Up to 251 points a reference takes one byte, so 0xFFFE comes back as 254; larger glyphs
      // keep all 16 bits.
      if (z != 0 && n <= 251) z &= 0xFF;
      ASSERT_EQ(rec[i].ref, z) << g.name << " point " << i;
    }
    (void)start;
    wide += n > 251;
    ++checked;
  }
  EXPECT_EQ(checked, static_cast<int>(gs.size()));
  if (std::string(f.file) == "DejaVuSans.txt") EXPECT_GT(wide, 0);  // glyphs with two-byte references
}

INSTANTIATE_TEST_SUITE_P(Fonts, RealFont,
                         ::testing::Values(FontCase{"lmr10.txt", 431, 683}, FontCase{"DejaVuSans.txt", 1120, 1493}),
                         [](const ::testing::TestParamInfo<FontCase>& i) {
                           // Test names may hold only letters, digits and underscores, so the
                           // extension is cut: lmr10.txt becomes lmr10.
                           std::string n = i.param.file;
                           return n.substr(0, n.find('.'));
                         });

}  // namespace
}  // namespace orl::type1
