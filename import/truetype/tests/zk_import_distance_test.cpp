// A small TrueType font imported straight to ZK, at 15000 units an em and
// at the 1000 of the batch conversion, measured against the same font
// imported to BE at 15000 (zk_import_measure.h): built with fontTools'
// FontBuilder, it holds the shapes whose labelling once strayed. Every test
// font of each format is measured the same way by the whole-font
// tests (import/tests/whole/zk_import_font_test.cpp).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fontfiles/tests/test_support.h"
#include "import/impimp.h"
#include "import/tests/fb_fonts.h"
#include "import/tests/zk_import_measure.h"
#include "import/truetype/ttf2bezk.h"

namespace {

using zk_import::FontResult;

std::vector<FontResult> measure_zk_import(const std::string& ttf, const orl::test::ScratchDir& dir,
                                          const std::vector<int>& zk_units) {
  impimp_set_identity(0);
  return zk_import::measure(
      [&](const std::string& out, const char* format, int units) {
        char f[3] = {format[0], format[1], 0};
        return ttf2bezk(ttf.c_str(), out.c_str(), "", "", "", units, f, nullptr) == 1;
      },
      dir, zk_units);
}

// Shapes of DejaVu Sans whose ZK import strayed before its labelling was
// refit: a tilde of quadratic bends, a guillemet, and the two worst of the
// whole font (a wheelchair, 13.6 units off, and a lightning bolt, 9.0),
// drawn into a small TrueType font (fb_fonts.py).
TEST(ZkImportDistance, TildeGuillemetAndWorstShapesWithinTwoUnits) {
  orl::test::ScratchDir dir;
  const std::string font = orl::test::build_fb_font(dir, "tt_zk_strays", "strays.ttf");
  ASSERT_FALSE(font.empty());
  const std::vector<FontResult> r = measure_zk_import(font, dir, {zk_import::kUnits, 1000});
  for (std::size_t k = 0; k < r.size(); ++k) {
    EXPECT_EQ(r[k].characters, 4);
    zk_import::expect_within(r[k], k == 0 ? "strays.ttf, ZK at 15000" : "strays.ttf, ZK at 1000");
  }
}

}  // namespace
