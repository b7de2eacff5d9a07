// zbtt on a ZB typeface of a Type 1 font's cubic outlines (lmr10 of Latin
// Modern, read through FreeType): the control points of each cubic kept as
// they are, the glyphs judged by ots-sanitize, FreeType and fontTools
// against the source.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "truetype/job/generate/tests/generator_fixture.h"

namespace orl::truetype::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLmr10 = "/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb";
constexpr double kBodyScale = 15.0;  // 1000 units to 15000

struct ZbBuilder {
  std::vector<std::int16_t> code;
  std::vector<float> x, y;
  std::vector<std::int32_t> ends;
  void put(std::int16_t c, const FT_Vector* v) {
    code.push_back(c);
    x.push_back(static_cast<float>(v->x * kBodyScale));
    y.push_back(static_cast<float>(v->y * kBodyScale));
  }
  static int move_to(const FT_Vector* to, void* u) {
    auto* b = static_cast<ZbBuilder*>(u);
    if (!b->code.empty()) b->ends.push_back(static_cast<std::int32_t>(b->code.size()) - 1);
    b->put(12, to);
    return 0;
  }
  static int line_to(const FT_Vector* to, void* u) {
    static_cast<ZbBuilder*>(u)->put(13, to);
    return 0;
  }
  static int conic_to(const FT_Vector*, const FT_Vector* to, void* u) { return line_to(to, u); }
  static int cubic_to(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* u) {
    auto* b = static_cast<ZbBuilder*>(u);
    b->put(14, c1);
    b->put(14, c2);
    b->put(13, to);
    return 0;
  }
};

// A ZB character of contours given as codes and points (each contour from
// its code-12 start to its last point), its side bearing at the box of all
// its points.
void zb_from(const std::vector<std::int16_t>& code, const std::vector<float>& xs, const std::vector<float>& ys,
             const std::vector<std::int32_t>& last, float advance, ZiChar& c) {
  zi_char_init(c);
  zi_points_grow(c.points, static_cast<std::uint32_t>(code.size()));
  zi_contours_grow(c.contours, static_cast<std::uint32_t>(last.size()));
  float xmin = 1e9f, xmax = -1e9f, ymin = 1e9f, ymax = -1e9f;
  for (std::size_t i = 0; i < code.size(); ++i) {
    c.points.code[i] = code[i], c.points.x[i] = xs[i], c.points.y[i] = ys[i];
    xmin = std::min(xmin, xs[i]), xmax = std::max(xmax, xs[i]);
    ymin = std::min(ymin, ys[i]), ymax = std::max(ymax, ys[i]);
  }
  for (std::size_t k = 0; k < last.size(); ++k) c.contours.last[k] = last[k];
  c.contours.count = static_cast<std::int32_t>(last.size());
  c.points.count = c.point_count = static_cast<std::int32_t>(code.size());
  c.xmin = xmin, c.xmax = xmax, c.ymin = ymin, c.ymax = ymax;
  c.lsb = xmin;
  c.extent = xmax - xmin;
  c.advance = advance;
  c.scale = 1;
  c.hints = zi_hints_new();
}

// A ZB character of a glyph's outline: each contour from its code-12 start
// to the closing point back at the start.
bool zb_char(FT_Face face, unsigned gid, ZiChar& c) {
  if (FT_Load_Glyph(face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING)) return false;
  ZbBuilder b;
  FT_Outline_Funcs funcs{ZbBuilder::move_to, ZbBuilder::line_to, ZbBuilder::conic_to, ZbBuilder::cubic_to, 0, 0};
  if (FT_Outline_Decompose(&face->glyph->outline, &funcs, &b)) return false;
  if (b.code.empty()) return false;
  // FreeType leaves the closing line of a contour implicit.
  std::vector<std::int32_t> ends = b.ends;
  ends.push_back(static_cast<std::int32_t>(b.code.size()) - 1);
  std::vector<std::int16_t> code;
  std::vector<float> xs, ys;
  std::vector<std::int32_t> last;
  std::size_t start = 0;
  for (std::int32_t e : ends) {
    for (std::size_t i = start; i <= static_cast<std::size_t>(e); ++i)
      code.push_back(b.code[i]), xs.push_back(b.x[i]), ys.push_back(b.y[i]);
    if (b.x[static_cast<std::size_t>(e)] != b.x[start] || b.y[static_cast<std::size_t>(e)] != b.y[start])
      code.push_back(13), xs.push_back(b.x[start]), ys.push_back(b.y[start]);
    last.push_back(static_cast<std::int32_t>(code.size()) - 1);
    start = static_cast<std::size_t>(e) + 1;
  }
  zb_from(code, xs, ys, last, static_cast<float>(face->glyph->metrics.horiAdvance * kBodyScale), c);
  return true;
}

std::set<std::pair<int, int>> raster(FT_Face face, unsigned gid) {
  std::set<std::pair<int, int>> px;
  FT_Set_Pixel_Sizes(face, 0, 64);
  if (FT_Load_Glyph(face, gid, FT_LOAD_NO_HINTING | FT_LOAD_RENDER)) return px;
  const FT_Bitmap& bm = face->glyph->bitmap;
  for (unsigned r = 0; r < bm.rows; ++r)
    for (unsigned col = 0; col < bm.width; ++col)
      if (bm.buffer[r * static_cast<unsigned>(std::abs(bm.pitch)) + col] >= 128)
        px.insert({face->glyph->bitmap_left + static_cast<int>(col), face->glyph->bitmap_top - static_cast<int>(r)});
  return px;
}

class ZbJob : public GeneratorTest {};

TEST_F(ZbJob, Lmr10CubicsThroughZbtt) {
  if (!fs::exists(kLmr10)) GTEST_SKIP() << "lmodern is not installed";
  FT_Library lib = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face src = nullptr;
  ASSERT_EQ(FT_New_Face(lib, kLmr10, 0, &src), 0);
  std::vector<std::pair<std::uint32_t, ZiChar>> chars;
  std::map<int, unsigned> gid_of_code;
  std::string rows = "BrennoNum;UNINum;PSName\n";
  FT_UInt gid = 0;
  for (FT_ULong code = FT_Get_First_Char(src, &gid); gid != 0; code = FT_Get_Next_Char(src, code, &gid)) {
    if (code > 0xFFFF || code == 32 || gid_of_code.count(static_cast<int>(code)) || chars.size() >= 150) continue;
    ZiChar c;
    if (!zb_char(src, gid, c)) continue;
    const auto number = static_cast<std::uint32_t>(1000 + chars.size());
    chars.emplace_back(number, std::move(c));
    gid_of_code[static_cast<int>(code)] = gid;
    char name[64] = {};
    FT_Get_Glyph_Name(src, gid, name, sizeof name);
    rows += std::to_string(number) + ";" + std::to_string(code) + ";" + name + "\n";
  }
  ASSERT_GT(chars.size(), 100u);
  std::vector<TypefaceChar> list;
  for (const auto& c : chars) list.push_back({c.first, &c.second});
  TypefaceHeader h;
  h.unit_size = 15000;
  h.cap = 683 * 15;
  h.descent = 194 * 15;
  ZiPairsBlock lists;
  ASSERT_TRUE(write_typeface("face.zb", list, &lists, h));
  vtm("face.vtm");
  layout(rows);
  for (int mode : {0, 1}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    fs::remove("face.ttf");
    const std::string out =
        run_job("arc 9999\ntyp face.zb\nsgr 1000\nfli " + std::to_string(mode) + "\nrun\nend\n", true);
    ASSERT_NE(out.find("successful completion."), std::string::npos) << out.substr(out.size() > 2000 ? out.size() - 2000 : 0);
    EXPECT_EQ(out.find("not converted"), std::string::npos);
    EXPECT_EQ(ots_verdict("face.ttf"), "");
    EXPECT_EQ(freetype_verdict("face.ttf"), "");
    const FontFacts f = font_facts("face.ttf");
    ASSERT_TRUE(f.ok);
    std::map<int, int> cmap, adv;
    for (const auto& r : f.rows("cmap")) cmap[std::stoi(r[0])] = std::stoi(r[1]);
    for (const auto& r : f.rows("adv")) adv[std::stoi(r[0])] = std::stoi(r[1]);
    FT_Face ours = nullptr;
    ASSERT_EQ(FT_New_Face(lib, "face.ttf", 0, &ours), 0);
    int missing = 0, off = 0, count = 0, poor = 0;
    double sum = 0, worst = 1;
    int worst_code = 0;
    for (const auto& [code, sg] : gid_of_code) {
      if (!cmap.count(code)) {
        ++missing;
        continue;
      }
      FT_Load_Glyph(src, sg, FT_LOAD_NO_SCALE);
      if (std::abs(adv[cmap[code]] - static_cast<int>(src->glyph->metrics.horiAdvance)) > 1) ++off;
      const auto a = raster(src, sg), b = raster(ours, static_cast<unsigned>(cmap[code]));
      std::size_t both = 0;
      for (const auto& p : a) both += b.count(p);
      const double v = a.empty() && b.empty() ? 1 : static_cast<double>(both) / static_cast<double>(a.size() + b.size() - both);
      sum += v, ++count;
      if (v < 0.9) std::printf("  U+%04X: IoU %.3f\n", code, v), ++poor;
      if (v < worst) worst = v, worst_code = code;
    }
    FT_Done_Face(ours);
    EXPECT_EQ(missing, 0) << "every source code is mapped";
    EXPECT_EQ(off, 0) << "advances within one unit";
    std::printf("lmr10 through zbtt: 64 ppem IoU mean %.4f, least %.4f (U+%04X) over %d glyphs\n", sum / count, worst,
                worst_code, count);
    EXPECT_GE(sum / count, 0.97);
    // The rounded stroke ends of the currency and the multiplication sign
    // have control points left of every anchor: they keep their place too.
    EXPECT_EQ(poor, 0) << "least U+" << std::hex << worst_code;
    EXPECT_GE(worst, 0.9);
  }
  for (auto& c : chars) zi_char_free(c.second);
  FT_Done_Face(src);
  FT_Done_FreeType(lib);
}

// A cubic bulging left of its anchors: its control points set the ZB
// character's box and side bearing (0), its anchors stand 3000 units right
// of it. The TrueType glyph keeps every anchor where the source has it
// (scaled to 1000 units: x 200 and 600), so the glyph does not move left by
// the distance between the control points and the anchors.
TEST_F(ZbJob, ControlPointsLeftOfTheAnchorsKeepTheOutlineInPlace) {
  ZiChar c;
  zb_from({12, 14, 14, 13, 13, 13, 13}, {3000, 0, 0, 3000, 9000, 9000, 3000}, {0, 4500, 10500, 15000, 15000, 0, 0},
          {6}, 10500, c);
  ZiPairsBlock lists;
  TypefaceHeader h;
  h.unit_size = 15000;
  h.cap = 15000;
  h.descent = 3000;
  ASSERT_TRUE(write_typeface("face.zb", {{1000, &c}}, &lists, h));
  vtm("face.vtm");
  layout("BrennoNum;UNINum;PSName\n1000;65;A\n");
  const std::string out = run_job("arc 9999\ntyp face.zb\nsgr 1000\nfli 1\nrun\nend\n", true);
  ASSERT_NE(out.find("successful completion."), std::string::npos) << out;
  EXPECT_EQ(ots_verdict("face.ttf"), "");
  FT_Library lib = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Face(lib, "face.ttf", 0, &face), 0);
  ASSERT_EQ(FT_Load_Glyph(face, FT_Get_Char_Index(face, 65), FT_LOAD_NO_SCALE), 0);
  const FT_Outline& o = face->glyph->outline;
  std::set<std::pair<long, long>> on;
  long least = 1 << 20;
  for (int i = 0; i < o.n_points; ++i) {
    least = std::min(least, o.points[i].x);
    if (FT_CURVE_TAG(o.tags[i]) == FT_CURVE_TAG_ON) on.insert({o.points[i].x, o.points[i].y});
  }
  for (const auto& p : std::vector<std::pair<long, long>>{{200, 0}, {200, 1000}, {600, 1000}, {600, 0}})
    EXPECT_TRUE(on.count(p)) << "anchor " << p.first << "," << p.second;
  // The quadratics' control points lie left of the anchors, where the cubic
  // bulges (its leftmost point at x 50).
  EXPECT_LT(least, 200);
  EXPECT_GE(least, 0);
  EXPECT_EQ(face->glyph->metrics.horiAdvance, 700);
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  zi_char_free(c);
}

}  // namespace
}  // namespace orl::truetype::testing
