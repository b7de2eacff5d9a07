// Generated hinted glyphs of real fonts: every glyph of DejaVu Sans,
// Liberation Sans and Latin Modern Roman (lmr10) is hinted (by the simple
// stem finder of real_glyphs.h, or by zi1 from a ZK font of it), prepared and encoded in the plain mode, written into a font with the
// plain font programs, then
//  - hinted through FreeType's bytecode interpreter (versions 35 and 40) at
//    every size 8-72 ppem with FT_LOAD_PEDANTIC, without an error;
//  - compared with its unhinted outline (the hints move points);
//  - read back with fontTools (every table, glyph and program) and sampled:
//    it lies within 1.5 x the conversion tolerance (scaled) + 1 unit of its
//    source outline.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H

#include <cmath>
#include <cstring>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "fontfiles/tests/test_support.h"
#include "truetype/hinting/tests/font_writer.h"
#include "truetype/hinting/tests/zi1_glyphs.h"

namespace orl::truetype {
namespace {

using testing::kCto;
using testing::kUpem;

std::string scratch(const std::string& name) {
  const std::string dir = std::string(ORL_BINARY_DIR) + "/tthint_scratch";
  std::filesystem::create_directories(dir);
  return dir + "/" + name;
}

struct Font {
  const char* name;
  const char* path;
  int body;
  bool zi1;  // hinted by zi1 (else by the simple stem finder)
};
void PrintTo(const Font& f, std::ostream* os) { *os << f.name << (f.zi1 ? " zi1" : ""); }

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kLiberation = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
constexpr const char* kLmr10 = "/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb";

class GeneratedFont : public ::testing::TestWithParam<Font> {};

TEST_P(GeneratedFont, HintsRunUnderFreetypeAndOutlinesStayClose) {
  const Font& f = GetParam();
  testing::GeneratedFont g;
  std::string why;
  if (f.zi1)
    ASSERT_TRUE(testing::load_zi1_font(f.name, f.path, f.body, g.font, why)) << why;
  else
    ASSERT_TRUE(testing::load_real_font(f.path, g.font)) << f.path;
  testing::generate_glyphs(g, true);
  ASSERT_GT(g.records.size(), 100u);
  EXPECT_TRUE(g.failures.empty()) << g.failures.size() << " glyphs not converted, the first " << g.failures[0];
  const std::string tag = std::string(f.name) + (f.zi1 ? "-zi1" : "");
  const std::string out = scratch(tag + ".ttf");
  std::vector<int> by_gid;
  ASSERT_EQ(testing::write_generated_font(g, out, true, by_gid), 0);
  const std::size_t records = g.records.size();
  auto source_of = [&](FT_UInt gid) -> const testing::RealGlyph* {
    if (gid >= by_gid.size() || by_gid[gid] < 0) return nullptr;
    return &g.font.glyphs[g.source[static_cast<std::size_t>(by_gid[gid])]];
  };

  struct Library {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    ~Library() {
      if (face) FT_Done_Face(face);
      if (lib) FT_Done_FreeType(lib);
    }
  } ft;
  ASSERT_EQ(FT_Init_FreeType(&ft.lib), 0);
  FT_Library lib = ft.lib;
  ASSERT_EQ(FT_New_Face(lib, out.c_str(), 0, &ft.face), 0);
  FT_Face face = ft.face;
  ASSERT_EQ(static_cast<std::size_t>(face->num_glyphs), by_gid.size());
  ASSERT_GE(by_gid.size(), records + 1) << "every record has a glyph, after the placeholder";
  for (FT_UInt version : {35u, 40u}) {
    ASSERT_EQ(FT_Property_Set(lib, "truetype", "interpreter-version", &version), 0);
    int errors = 0;
    for (int ppem = 8; ppem <= 72; ++ppem) {
      ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem)), 0);
      for (FT_UInt gid = 1; gid < static_cast<FT_UInt>(face->num_glyphs); ++gid) {
        const FT_Error e = FT_Load_Glyph(face, gid, FT_LOAD_PEDANTIC | FT_LOAD_NO_AUTOHINT);
        if (e && errors++ < 10)
          ADD_FAILURE() << f.name << " v" << version << " " << ppem << " ppem glyph " << gid << " "
                        << (source_of(gid) ? source_of(gid)->name : "") << ": FreeType error " << e;
      }
    }
    EXPECT_EQ(errors, 0) << "interpreter " << version;
  }
  // Hinted outlines differ from the unhinted ones at 12 ppem (under
  // interpreter 35, which carries out the x hints too: zi1 hints some
  // glyphs, such as I, l and v, in x only).
  const FT_UInt v35 = 35;
  ASSERT_EQ(FT_Property_Set(lib, "truetype", "interpreter-version", &v35), 0);
  ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 12), 0);
  int differ = 0, with_program = 0;
  for (FT_UInt gid = 1; gid < static_cast<FT_UInt>(face->num_glyphs); ++gid) {
    if (by_gid[gid] < 0 || g.records[static_cast<std::size_t>(by_gid[gid])].instruction_size == 0) continue;
    ++with_program;
    ASSERT_EQ(FT_Load_Glyph(face, gid, FT_LOAD_NO_HINTING), 0);
    std::vector<FT_Vector> plain(face->glyph->outline.points, face->glyph->outline.points + face->glyph->outline.n_points);
    ASSERT_EQ(FT_Load_Glyph(face, gid, FT_LOAD_NO_AUTOHINT), 0);
    const FT_Outline& o = face->glyph->outline;
    bool moved = false;
    for (int i = 0; i < o.n_points && !moved; ++i) moved = o.points[i].x != plain[static_cast<std::size_t>(i)].x || o.points[i].y != plain[static_cast<std::size_t>(i)].y;
    differ += moved;
  }
  EXPECT_GT(with_program, static_cast<int>(records * 9 / 10));
  EXPECT_GT(differ, with_program * 9 / 10) << f.name;

  // fontTools reads the font and samples every outline.
  const std::string samples = scratch(tag + ".samples");
  std::string said;
  ASSERT_TRUE(orl::test::run_capture({"/usr/bin/python3", std::string(ORL_TEST_DIR) + "/check_font.py", out, samples}, &said))
      << said;
  EXPECT_EQ(said, "ok " + std::to_string(by_gid.size()) + "\n");
  std::ifstream in(samples);
  std::string word;
  const double scale = kUpem / testing::kBody;
  const double limit = 1.5 * kCto * scale + 1.0;
  // Distance to the nearest segment of the scaled source outline.
  auto distance = [&](const testing::RealGlyph& src, double x, double y) {
    double best = 1e30;
    for (const auto& poly : src.polylines)
      for (std::size_t i = 1; i < poly.size(); ++i) {
        const double ax = poly[i - 1].x * scale, ay = poly[i - 1].y * scale;
        const double bx = poly[i].x * scale, by = poly[i].y * scale;
        const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
        double t = l2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / l2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        best = std::min(best, std::hypot(x - ax - t * dx, y - ay - t * dy));
      }
    return best;
  };
  // The generator cannot come closer to the source than its input: glyphs
  // whose ZI character (the ZK conversion and zi1's outline steps) already
  // leaves the source by more than the limit are named and left out; they
  // must stay rare.
  std::set<std::string> off_source;
  for (const testing::RealGlyph& src : g.font.glyphs) {
    const ZiPoints& p = src.zk.points;
    if (p.count == 0) continue;
    const float left = *std::min_element(p.x.begin(), p.x.begin() + p.count);
    for (int k = 0; k < p.count; ++k)
      if (distance(src, (p.x[k] - left + src.zk.lsb) * scale, p.y[k] * scale) > limit) {
        off_source.insert(src.name);
        break;
      }
  }
  if (!off_source.empty()) {
    std::printf("%s: ZI characters off their source:", tag.c_str());
    for (const auto& n : off_source) std::printf(" %s", n.c_str());
    std::printf("\n");
  }
  EXPECT_LE(off_source.size(), g.font.glyphs.size() / 500 + 1);
  double worst = 0, sum = 0;
  std::string worst_glyph, worst_at;
  long count = 0;
  int gid = -1;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    ls >> word;
    if (word == "glyph") { ls >> gid; continue; }
    const testing::RealGlyph* src = gid >= 0 ? source_of(static_cast<FT_UInt>(gid)) : nullptr;
    if (word != "p" || !src) continue;
    double x, y;
    ls >> x >> y;
    const double best = distance(*src, x, y);
    if (off_source.count(src->name)) continue;
    if (best > worst) {
      worst_glyph = src->name;
      worst_at = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    }
    worst = std::max(worst, best);
    sum += best;
    ++count;
  }
  ASSERT_GT(count, 1000);
  std::printf("%s%s: %zu glyphs, deviation from the source max %.2f (%s at %s) mean %.3f units (limit %.2f)\n", f.name, f.zi1 ? " (zi1)" : "",
              records, worst, worst_glyph.c_str(), worst_at.c_str(), sum / count, limit);
  EXPECT_LE(worst, limit);
}

INSTANTIATE_TEST_SUITE_P(RealFonts, GeneratedFont,
                         ::testing::Values(Font{"DejaVuSans", kDejaVu, 2048, false}, Font{"LiberationSans", kLiberation, 2048, false},
                                           Font{"lmr10", kLmr10, 1000, false}, Font{"DejaVuSans", kDejaVu, 2048, true},
                                           Font{"LiberationSans", kLiberation, 2048, true}, Font{"lmr10", kLmr10, 1000, true}),
                         [](const auto& info) { return std::string(info.param.name) + (info.param.zi1 ? "Zi1" : ""); });

}  // namespace
}  // namespace orl::truetype
