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

namespace orl::truetype::testing {
namespace {

namespace fs = std::filesystem;

struct SourceFace {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  explicit SourceFace(const std::string& path) {
    if (FT_Init_FreeType(&lib) == 0 && FT_New_Face(lib, path.c_str(), 0, &face) != 0) face = nullptr;
  }
  ~SourceFace() {
    if (face) FT_Done_Face(face);
    if (lib) FT_Done_FreeType(lib);
  }
  int advance(unsigned gid) const {
    FT_Fixed a = 0;
    FT_Get_Advance(face, gid, FT_LOAD_NO_SCALE, &a);
    return static_cast<int>(a);
  }
  struct Part {
    unsigned gid;
    int dx, dy;
  };
  // The parts of a composite of plain offsets only (none when it has none).
  std::vector<Part> parts(unsigned gid) const {
    std::vector<Part> out;
    if (FT_Load_Glyph(face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_RECURSE)) return out;
    if (face->glyph->format != FT_GLYPH_FORMAT_COMPOSITE) return out;
    for (FT_UInt k = 0; k < face->glyph->num_subglyphs; ++k) {
      FT_Int index = 0, a1 = 0, a2 = 0;
      FT_UInt flags = 0;
      FT_Matrix m;
      FT_Get_SubGlyph_Info(face->glyph, k, &index, &flags, &a1, &a2, &m);
      if (!(flags & FT_SUBGLYPH_FLAG_ARGS_ARE_XY_VALUES) || (flags & (FT_SUBGLYPH_FLAG_SCALE |
          FT_SUBGLYPH_FLAG_XY_SCALE | FT_SUBGLYPH_FLAG_2X2)))
        return {};
      out.push_back({static_cast<unsigned>(index), a1, a2});
    }
    return out;
  }
};

// Coverage of a glyph at 64 ppem without hinting, as a set of pixels.
std::set<std::pair<int, int>> raster(FT_Face face, unsigned gid) {
  std::set<std::pair<int, int>> px;
  FT_Set_Pixel_Sizes(face, 0, 64);
  if (FT_Load_Glyph(face, gid, FT_LOAD_NO_HINTING | FT_LOAD_RENDER)) return px;
  const FT_Bitmap& b = face->glyph->bitmap;
  for (unsigned r = 0; r < b.rows; ++r)
    for (unsigned c = 0; c < b.width; ++c)
      if (b.buffer[r * static_cast<unsigned>(std::abs(b.pitch)) + c] >= 128)
        px.insert({face->glyph->bitmap_left + static_cast<int>(c), face->glyph->bitmap_top - static_cast<int>(r)});
  return px;
}

double iou(const std::set<std::pair<int, int>>& a, const std::set<std::pair<int, int>>& b) {
  if (a.empty() && b.empty()) return 1;
  std::size_t both = 0;
  for (const auto& p : a) both += b.count(p);
  return static_cast<double>(both) / static_cast<double>(a.size() + b.size() - both);
}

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
  std::set<int> codes;
  struct Composite {
    int unicode;
    std::vector<SourceFace::Part> parts;
  };
  std::vector<Composite> composites;
  for (std::size_t i = 0; i < font.glyphs.size(); ++i) {
    const RealGlyph& g = font.glyphs[i];
    if (g.index == 0) continue;  // the source's .notdef: the font gets its own glyph 0
    const bool coded = g.unicode > 0 && g.unicode <= 0xFFFF && codes.insert(g.unicode).second;
    std::string comp;
    const auto parts = src.parts(g.index);
    bool usable = parts.size() >= 2 && parts.size() <= 3 && coded;
    for (const auto& p : parts)
      if (!number_of.count(p.gid) || !src.parts(p.gid).empty()) usable = false;
    if (usable) {
      for (const auto& p : parts) comp += std::to_string(number_of[p.gid]) + ";";
      composites.push_back({g.unicode, parts});
    }
    while (std::count(comp.begin(), comp.end(), ';') < 3) comp += ";";
    comp.pop_back();
    rows += std::to_string(1000 + i) + ";" + (coded ? std::to_string(g.unicode) : "") + ";" + g.name + ";" + comp +
            "\n";
  }
  layout(rows);
  const bool dejavu = std::string(rc.name) == "DejaVuSans";
  if (dejavu) EXPECT_GE(composites.size(), 5u) << "DejaVu's accented letters are composites";

  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(std::string(rc.name) + " mode " + std::to_string(mode));
    fs::remove("face.ttf");
    const std::string out =
        run_job("arc 9999\ntyp face.zi\nsgr " + std::to_string(font.upem) + "\nfli " + std::to_string(mode) +
                "\nrun\nend\n");
    ASSERT_NE(out.find("successful completion."), std::string::npos) << out.substr(out.size() > 3000 ? out.size() - 3000 : 0);
    EXPECT_EQ(out.find("not converted"), std::string::npos);
    EXPECT_EQ(ots_verdict("face.ttf"), "");
    EXPECT_EQ(freetype_verdict("face.ttf"), "");
    const FontFacts f = font_facts("face.ttf");
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.rows("upem").at(0).at(0), std::to_string(font.upem));
    std::map<int, int> cmap;
    for (const auto& r : f.rows("cmap")) cmap[std::stoi(r[0])] = std::stoi(r[1]);
    std::set<int> got;
    for (const auto& [code, gid] : cmap) got.insert(code);
    std::set<int> want = codes;
    // The builders add the space and the no-break space when the layout
    // lacks them.
    for (int added : {32, 160})
      if (!want.count(added)) got.erase(added);
    std::string diff;
    for (int c : got)
      if (!want.count(c)) diff += " +" + std::to_string(c);
    for (int c : want)
      if (!got.count(c)) diff += " -" + std::to_string(c);
    EXPECT_EQ(diff, "") << "the source's BMP codes";
    std::map<int, int> adv;
    for (const auto& r : f.rows("adv")) adv[std::stoi(r[0])] = std::stoi(r[1]);
    int off = 0;
    for (const RealGlyph& g : font.glyphs) {
      if (g.unicode <= 0 || !cmap.count(g.unicode)) continue;
      const unsigned sg = FT_Get_Char_Index(src.face, static_cast<FT_ULong>(g.unicode));
      if (sg != g.index) continue;
      if (std::abs(adv[cmap[g.unicode]] - src.advance(sg)) > 1) ++off;
    }
    EXPECT_EQ(off, 0) << "advances off the source's by more than one unit";
    // The name-to-GID file against fontTools' glyph order.
    std::ifstream n2g("face.n2g");
    int listed = 0, wrong = 0;
    for (std::string l; std::getline(n2g, l);) {
      const auto semi = l.find("; ");
      if (semi == std::string::npos || !std::isdigit(static_cast<unsigned char>(l[0])) || l.size() == semi + 2) continue;
      ++listed;
      if (f.value("order", l.substr(0, semi)) != l.substr(semi + 2))
        ++wrong, ADD_FAILURE() << l << " vs " << f.value("order", l.substr(0, semi));
    }
    EXPECT_GT(listed, static_cast<int>(font.glyphs.size()) / 2);
    EXPECT_EQ(wrong, 0);
    // Composites keep the source's offsets.
    int compared = 0, mismatched = 0;
    for (const Composite& c : composites) {
      if (!cmap.count(c.unicode)) continue;
      const int gid = cmap[c.unicode];
      std::vector<std::pair<int, int>> ours, theirs;
      for (const auto& r : f.rows("comp"))
        if (std::stoi(r[0]) == gid) ours.push_back({std::stoi(r[2]), std::stoi(r[3])});
      for (const auto& p : c.parts) theirs.push_back({p.dx, p.dy});
      std::sort(ours.begin(), ours.end());
      std::sort(theirs.begin(), theirs.end());
      ++compared;
      bool same = ours.size() == theirs.size();
      for (std::size_t k = 0; same && k < ours.size(); ++k)
        same = std::abs(ours[k].first - theirs[k].first) <= 1 && std::abs(ours[k].second - theirs[k].second) <= 1;
      if (!same) {
        ++mismatched;
        ADD_FAILURE() << "U+" << std::hex << c.unicode << std::dec << ": " << ours.size() << " components";
      }
    }
    if (dejavu) EXPECT_GE(compared, 5);
    EXPECT_EQ(mismatched, 0);
    if (mode == 1) {
      SourceFace ours("face.ttf");
      ASSERT_NE(ours.face, nullptr);
      double worst = 1, sum = 0;
      int count = 0;
      unsigned worst_code = 0;
      for (const RealGlyph& g : font.glyphs) {
        if (g.unicode <= 0 || g.unicode > 0xFFFF || !cmap.count(g.unicode)) continue;
        if (FT_Get_Char_Index(src.face, static_cast<FT_ULong>(g.unicode)) != g.index) continue;
        const double v = iou(raster(src.face, g.index), raster(ours.face, static_cast<unsigned>(cmap[g.unicode])));
        sum += v, ++count;
        if (v < worst) worst = v, worst_code = static_cast<unsigned>(g.unicode);
      }
      ASSERT_GT(count, 100);
      std::printf("%s: 64 ppem IoU mean %.4f, least %.4f (U+%04X) over %d glyphs\n", rc.name, sum / count, worst,
                  worst_code, count);
      EXPECT_GE(sum / count, 0.97);
      // Thin rings (the copyright sign) lose most to the conversion
      // tolerance of 70 units.
      EXPECT_GE(worst, 0.96) << "U+" << std::hex << worst_code;
    }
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
