// Mirror X and Mirror Y on every glyph of lmr10 and DejaVu Sans as the BE
// record fonts give them: a reflection keeps every point's kind (a smooth
// anchor stays smooth), and two reflections give the points back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "outside/contourcheck/chardata.h"
#include "outside/contourcheck/tests/real_fonts.h"
#include "outside/molvar/molvar_edit.h"

namespace {

using contourcheck::PointArrays;

// Kinds by position along each contour, whatever its direction: the
// multiset of kinds of each contour.
std::vector<std::vector<int>> KindsPerContour(const PointArrays& a) {
  std::vector<std::vector<int>> out;
  for (std::size_t i = 0; i < a.kinds.size(); ++i) {
    if (a.kinds[i] == 12 || out.empty()) out.emplace_back();
    out.back().push_back(a.kinds[i]);
  }
  for (auto& c : out) std::sort(c.begin(), c.end());
  return out;
}

TEST(MirrorCommands, KeepEveryPointKind) {
  for (const char* font : {"lmr10", "DejaVuSans"}) {
    SCOPED_TRACE(font);
    std::string why;
    const std::vector<contourcheck::test::Glyph> glyphs = contourcheck::test::font_glyphs(font, false, nullptr, &why);
    ASSERT_FALSE(glyphs.empty()) << why;
    const std::string path = contourcheck::test::be_font(font, &why);
    contourcheck::test::FontReader reader(path, false);
    int smooth = 0, glyphsRun = 0;
    for (const auto& g : glyphs) {
      if (g.points.kinds.empty()) continue;
      for (int (*mirror)(ZKCharData*) : {&Molvar_MirrorX, &Molvar_MirrorY}) {
        ZKCharData ch;
        ASSERT_EQ(reader.read(g.number(), ch), 0);
        PointArrays before, once, twice;
        ASSERT_TRUE(contourcheck::load_points(ch, before));
        ASSERT_NE(mirror(&ch), 0) << g.name;
        ASSERT_TRUE(contourcheck::load_points(ch, once));
        EXPECT_EQ(KindsPerContour(once), KindsPerContour(before)) << g.name << " mirrored once";
        ASSERT_NE(mirror(&ch), 0) << g.name;
        ASSERT_TRUE(contourcheck::load_points(ch, twice));
        ASSERT_EQ(twice.kinds.size(), before.kinds.size()) << g.name;
        bool same = twice.kinds == before.kinds;
        for (std::size_t i = 0; same && i < before.x.size(); ++i)
          same = std::fabs(twice.x[i] - before.x[i]) < 0.01f && std::fabs(twice.y[i] - before.y[i]) < 0.01f;
        EXPECT_TRUE(same) << g.name << " mirrored twice";
        smooth += static_cast<int>(std::count(before.kinds.begin(), before.kinds.end(), 15));
      }
      ++glyphsRun;
    }
    EXPECT_GT(glyphsRun, 50);
    EXPECT_GT(smooth, 100) << "the fonts have smooth anchors to keep";
  }
}

}  // namespace
