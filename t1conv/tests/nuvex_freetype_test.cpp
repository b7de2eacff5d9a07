// The converted characters against FreeType's unscaled outlines of the same
// Latin Modern glyphs (FreeType leaves out the closing points) and its
// advance widths.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TYPE1_TABLES_H

#include <cstdlib>
#include <fstream>
#include <map>

#include "t1conv/tests/nuvex_support.h"

namespace {

using namespace orl::nvtest;

struct FtPoint {
  int x, y;
  bool on;
};

// Our points as FreeType keeps them: contours split at the starts, the
// closing corner at a contour's end dropped.
std::vector<std::vector<FtPoint>> as_freetype(const std::vector<Pt>& pts) {
  std::vector<std::vector<FtPoint>> out;
  for (const Pt& p : pts) {
    if (p.code == 12 || out.empty()) out.emplace_back();
    out.back().push_back({p.x, p.y, p.code != 14});
  }
  for (auto& c : out)
    if (c.size() > 1 && c.back().on && c.back().x == c.front().x && c.back().y == c.front().y) c.pop_back();
  return out;
}

// Every Latin Modern font, one test each.
class NuvexFreeTypeFonts : public ::testing::TestWithParam<std::string> {};

TEST_P(NuvexFreeTypeFonts, UnscaledOutlinesAgree) {
  FT_Library lib = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  for (const std::string& name : {GetParam()}) {
    SCOPED_TRACE(name);
    orl::test::ScratchDir dir;
    const std::string pfb = std::string(kLmDir) + name + ".pfb";
    Drawing d;
    ASSERT_TRUE(draw(pfb, 1000, dir.file("d.txt"), dir.file("l.cha"), "", d));
    ASSERT_EQ(run_nuvex(dir.file("o.be"), pfb, "", dir.file("l.cha"), 1000), 0);
    orl::rws::RecordFont f(46);
    ASSERT_EQ(f.open(dir.file("o.be"), true), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(lib, pfb.c_str(), 0, &face), 0);
    int compared = 0;
    for (const auto& [number, g] : d.glyphs) {
      if (as_stored(g.points).size() != g.points.size()) continue;  // joined contours: see the drawing test
      SCOPED_TRACE(g.name);
      std::string gname = g.name;
      const FT_UInt gid = FT_Get_Name_Index(face, gname.data());
      ASSERT_NE(gid, 0u);
      ASSERT_EQ(FT_Load_Glyph(face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0);
      const FT_Outline& o = face->glyph->outline;
      std::vector<std::vector<FtPoint>> ft;
      int first = 0;
      for (int c = 0; c < o.n_contours; ++c) {
        std::vector<FtPoint> contour;
        for (int k = first; k <= o.contours[c]; ++k)
          contour.push_back({static_cast<int>(o.points[k].x), static_cast<int>(o.points[k].y),
                             (o.tags[k] & 1) != 0});
        first = o.contours[c] + 1;
        ft.push_back(contour);
      }
      ReadBack r = read_char(f, number);
      ASSERT_EQ(r.status, 0);
      const auto ours = as_freetype(r.points);
      ASSERT_EQ(ours.size(), ft.size());
      for (std::size_t c = 0; c < ft.size(); ++c) {
        ASSERT_EQ(ours[c].size(), ft[c].size()) << "contour " << c;
        for (std::size_t k = 0; k < ft[c].size(); ++k) {
          EXPECT_EQ(ours[c][k].x, ft[c][k].x) << "contour " << c << " point " << k;
          EXPECT_EQ(ours[c][k].y, ft[c][k].y) << "contour " << c << " point " << k;
          EXPECT_EQ(ours[c][k].on, ft[c][k].on);
        }
      }
      FT_Fixed adv = 0;
      ASSERT_EQ(FT_Get_Advance(face, gid, FT_LOAD_NO_SCALE, &adv), 0);
      // FreeType keeps the hsbw width, the record the AFM width rounded: a
      // width set by div may differ by the rounding.
      EXPECT_LE(std::abs(r.c.header[orl::rws::kSlotAdvance] - static_cast<float>(adv)), 1.0f);
      ++compared;
    }
    EXPECT_GT(compared, static_cast<int>(d.glyphs.size()) * 9 / 10);
    FT_Done_Face(face);
  }
  FT_Done_FreeType(lib);
}

INSTANTIATE_TEST_SUITE_P(Fonts, NuvexFreeTypeFonts, ::testing::ValuesIn(latin_modern_fonts()),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

// The metrics file holds what FreeType reads from the font dictionary: an
// upright, an italic and a fixed-pitch font.
TEST(NuvexFreeType, MetricsFileHoldsWhatFreeTypeReads) {
  FT_Library lib = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  for (const char* name : {"lmr10", "lmri10", "lmtt10"}) {
    SCOPED_TRACE(name);
    orl::test::ScratchDir dir;
    const std::string pfb = std::string(kLmDir) + name + ".pfb";
    ASSERT_EQ(run_nuvex(dir.file("o.be"), pfb, dir.file("o.txt"), "", 1000), 0);
    std::map<std::string, std::string> got;
    std::ifstream in(dir.file("o.txt"));
    for (std::string l; std::getline(in, l);) {
      const auto sp = l.find(' ');
      if (sp != std::string::npos) got[l.substr(0, sp)] = l.substr(sp + 1);
    }
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(lib, pfb.c_str(), 0, &face), 0);
    PS_FontInfoRec info;
    ASSERT_EQ(FT_Get_PS_Font_Info(face, &info), 0);
    EXPECT_EQ(got["FontName"], FT_Get_Postscript_Name(face));
    EXPECT_EQ(got["FullName"], info.full_name);
    EXPECT_EQ(got["FamilyName"], info.family_name);
    EXPECT_EQ(got["Weight"], info.weight);
    EXPECT_EQ(got["Notice"], info.notice);
    EXPECT_EQ(got["Version"], info.version);
    EXPECT_EQ(got["IsFixedPitch"], info.is_fixed_pitch ? "true" : "false");
    // FreeType keeps the whole degrees of the angle.
    EXPECT_EQ(static_cast<long>(std::strtod(got["Slant"].c_str(), nullptr)), info.italic_angle);
    EXPECT_EQ(std::atoi(got["UnderlinePosition"].c_str()), info.underline_position);
    EXPECT_EQ(std::atoi(got["UnderlineThickness"].c_str()), info.underline_thickness);
    FT_Done_Face(face);
  }
  FT_Done_FreeType(lib);
}

}  // namespace
