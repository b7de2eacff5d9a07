// Whole jobs on the outlines of real fonts (DejaVu Sans, Liberation Sans):
// every glyph hinted as the autohinting lays its lists out, written as a ZI
// typeface at 15000 units with a layout table of the source's codes and
// names, and DejaVu's accented letters named as composites of their parts.
// The fonts of the three hinting modes are judged by ots-sanitize, FreeType
// and fontTools against the source font.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_ADVANCES_H

#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "truetype/hinting/tests/real_glyphs.h"
#include "truetype/job/generate/tests/generator_fixture.h"
#include "truetype/job/generate/tests/source_judge.h"

namespace orl::truetype::testing {
namespace {

namespace fs = std::filesystem;

struct RealCase {
  const char* name;
  const char* path;
  unsigned limit;
};

class RealFontJob : public GeneratorTest, public ::testing::WithParamInterface<RealCase> {};

TEST_P(RealFontJob, ThreeModesAgainstTheSource) {
  const RealCase rc = GetParam();
  if (!fs::exists(rc.path)) GTEST_SKIP() << rc.path << " is not installed";
  RealFont font;
  ASSERT_TRUE(load_real_font(rc.path, font, rc.limit));
  SourceFace src(rc.path);
  ASSERT_NE(src.face, nullptr);

  // Characters 1000 + position; a code and a name for each.
  std::map<unsigned, std::uint32_t> number_of;  // source gid -> character
  std::vector<TypefaceChar> chars;
  for (std::size_t i = 0; i < font.glyphs.size(); ++i) {
    number_of[font.glyphs[i].index] = static_cast<std::uint32_t>(1000 + i);
    chars.push_back({static_cast<std::uint32_t>(1000 + i), &font.glyphs[i].zk});
  }
  TypefaceHeader h;
  h.unit_size = 15000;
  h.cap = font.lists.fogl.count > 0 ? font.lists.fogl.first[0] : 10000;
  h.descent = 3000;
  ASSERT_TRUE(write_typeface("face.zi", chars, &font.lists, h));
  vtm("face.vtm");

  std::string rows = "BrennoNum;UNINum;PSName;BrennoComp;BrennoComp;BrennoComp\n";
  Expectations e;
  e.source = rc.path;
  for (std::size_t i = 0; i < font.glyphs.size(); ++i) {
    const RealGlyph& g = font.glyphs[i];
    if (g.index == 0) continue;  // the source's .notdef: the font gets its own glyph 0
    const bool coded = g.unicode > 0 && g.unicode <= 0xFFFF && e.codes.insert(g.unicode).second;
    std::string comp;
    const auto parts = src.parts(g.index);
    bool usable = parts.size() >= 2 && parts.size() <= 3 && coded;
    for (const auto& p : parts)
      if (!number_of.count(p.gid) || !src.parts(p.gid).empty()) usable = false;
    if (usable) {
      for (const auto& p : parts) comp += std::to_string(number_of[p.gid]) + ";";
      e.composites.push_back({g.unicode, parts});
    }
    while (std::count(comp.begin(), comp.end(), ';') < 3) comp += ";";
    comp.pop_back();
    rows += std::to_string(1000 + i) + ";" + (coded ? std::to_string(g.unicode) : "") + ";" + g.name + ";" + comp +
            "\n";
    if (coded && FT_Get_Char_Index(src.face, static_cast<FT_ULong>(g.unicode)) == g.index)
      e.source_gid[g.unicode] = g.index;
  }
  layout(rows);
  const bool dejavu = std::string(rc.name) == "DejaVuSans";
  if (dejavu) {
    EXPECT_GE(e.composites.size(), 5u) << "DejaVu's accented letters are composites";
  }
  e.n2g_least = static_cast<int>(font.glyphs.size()) / 2 + 1;
  // Thin rings (the copyright sign) lose most to the conversion tolerance
  // of 70 units.
  e.least_iou = 0.96;

  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(std::string(rc.name) + " mode " + std::to_string(mode));
    fs::remove("face.ttf");
    const std::string out =
        run_job("arc 9999\ntyp face.zi\nsgr " + std::to_string(font.upem) + "\nfli " + std::to_string(mode) +
                "\nrun\nend\n");
    ASSERT_NE(out.find("successful completion."), std::string::npos) << out.substr(out.size() > 3000 ? out.size() - 3000 : 0);
    EXPECT_EQ(out.find("not converted"), std::string::npos);
    e.rasters = mode == 1;
    judge_font("face.ttf", e, rc.name);
    const FontFacts f = font_facts("face.ttf");
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.rows("upem").at(0).at(0), std::to_string(font.upem));
  }
}

INSTANTIATE_TEST_SUITE_P(Fonts, RealFontJob,
                         ::testing::Values(RealCase{"DejaVuSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 260},
                                           RealCase{"LiberationSans",
                                                    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                                                    260}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orl::truetype::testing
