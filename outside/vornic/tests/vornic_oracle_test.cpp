// Vornic against FreeType: the glyphs of lmr10 and DejaVu Sans, written as
// a BE record font by the real-font test code and converted to a ZK font
// (convert_bezk_font), read back through Krastel and drawn filled through
// the class's mapping at 256 pixels an em. FreeType renders the font
// file's own glyph (unhinted, same size and origin). The pixel IoU of our
// fill against FreeType's half-covered pixels is taken per glyph. Also
// writes a sheet of glyphs with their marks (vornic_sheet.png).
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "outside/contourcheck/tests/real_fonts.h"
#include "outside/vornic/vornic.h"
#include "platform/gui/harness.h"

namespace {

using contourcheck::test::FontReader;
using contourcheck::test::Glyph;

constexpr int kPixelsPerEm = 256;
constexpr int kMargin = 4;

struct FontCase {
  const char* name;
  const char* path;
  int step;  // every step-th glyph (DejaVu Sans has thousands)
};

const FontCase kFonts[] = {
    {"lmr10", "/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb", 1},
    {"DejaVuSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 3},
};

struct Frame {
  int w = 0, h = 0, ox = 0, oy = 0;
};

Frame FrameOf(const Glyph& g, int em) {
  const auto& a = g.points;
  float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
  for (std::size_t i = 0; i < a.kinds.size(); ++i) {
    x0 = std::min(x0, a.x[i]), x1 = std::max(x1, a.x[i]);
    y0 = std::min(y0, a.y[i]), y1 = std::max(y1, a.y[i]);
  }
  const double s = double(kPixelsPerEm) / em;
  Frame f;
  f.ox = kMargin - static_cast<int>(std::floor(x0 * s));
  f.oy = kMargin + static_cast<int>(std::ceil(y1 * s));
  f.w = static_cast<int>(std::ceil((x1 - x0) * s)) + 2 * kMargin + 1;
  f.h = static_cast<int>(std::ceil((y1 - y0) * s)) + 2 * kMargin + 1;
  return f;
}

// Also gives the exact left edge of the glyph's outline in pixels from its origin.
bool Coverage(FT_Library lib, FT_Face face, const Glyph& g, const Frame& f, std::vector<unsigned char>& cov,
              double& left) {
  FT_UInt index = FT_Get_Name_Index(face, g.name.c_str());
  if (index == 0 && g.name != ".notdef") index = static_cast<FT_UInt>(g.index);
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return false;
  if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
  FT_Outline& o = face->glyph->outline;
  FT_BBox box;
  if (FT_Outline_Get_BBox(&o, &box) != 0) return false;
  left = box.xMin / 64.0;
  FT_Outline_Translate(&o, static_cast<FT_Pos>(f.ox) * 64, static_cast<FT_Pos>(f.h - f.oy) * 64);
  cov.assign(static_cast<std::size_t>(f.w) * f.h, 0);
  FT_Bitmap bm{};
  bm.rows = static_cast<unsigned>(f.h);
  bm.width = static_cast<unsigned>(f.w);
  bm.pitch = f.w;
  bm.buffer = cov.data();
  bm.num_grays = 256;
  bm.pixel_mode = FT_PIXEL_MODE_GRAY;
  return FT_Outline_Get_Bitmap(lib, &o, &bm) == 0;
}

class Drawer : public Vornic {
 public:
  Drawer(int em, const Frame& f) {
    // 256 pixels an em: zoom in thousandths of a logical unit per font unit.
    m_zoom = m_zoomScreen = kPixelsPerEm * 1000 / em;
    m_xOrigin = f.ox;
    m_yOrigin = f.oy;
  }
};

// xOffset: font units added to every x.
QImage Draw(ZKCharData& ch, const Frame& f, int em, int xOffset, bool marks) {
  CBitmap bmp;
  bmp.CreateCompatibleBitmap(nullptr, f.w, f.h);
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap* old = dc.SelectObject(&bmp);
  CRect all(0, 0, f.w, f.h);
  dc.FillSolidRect(&all, RGB(255, 255, 255));
  Drawer d(em, f);
  d.m_xOffset = xOffset;
  const int saved = dc.SaveDC();
  if (!marks) dc.SelectStockObject(NULL_PEN);
  d.DisplayZKCharacter(&dc, &ch, marks ? 1 : 0, RGB(0, 0, 0));
  if (marks) d.ShowZKCharMarks(&dc, &ch, RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 160, 0), RGB(200, 0, 200), 10, 1.0f);
  dc.RestoreDC(saved);
  dc.SelectObject(old);
  return bmp.Image()->copy();
}

class VornicOracle : public ::testing::TestWithParam<FontCase> {};

TEST_P(VornicOracle, FilledZKGlyphsMatchFreeType) {
  orl::gui::test::InitApplication();
  const FontCase fc = GetParam();
  std::string why;
  const std::string zk = contourcheck::test::zk_font(fc.name, &why);
  ASSERT_FALSE(zk.empty()) << why;
  const int em = contourcheck::test::body_size(fc.name);
  FontReader reader(zk, true);
  ASSERT_TRUE(reader.is_open());
  FT_Library lib = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Face(lib, fc.path, 0, &face), 0) << fc.path;
  ASSERT_EQ(FT_Set_Pixel_Sizes(face, kPixelsPerEm, kPixelsPerEm), 0);

  const std::vector<Glyph> glyphs = contourcheck::test::load_dump(contourcheck::test::font_dump(fc.name));
  int drawn = 0;
  double sum = 0, worst = 1;
  std::string worstName;
  long long allBoth = 0, allEither = 0;
  std::vector<QImage> sheet;
  std::vector<unsigned char> cov;
  for (std::size_t gi = 0; gi < glyphs.size(); gi += static_cast<std::size_t>(fc.step)) {
    const Glyph& g = glyphs[gi];
    if (g.points.kinds.size() < 3) continue;
    ZKCharData ch;
    if (reader.read(g.number(), ch) != 0 || ch.PointCount() == 0) continue;
    const Frame f = FrameOf(g, em);
    double left = 0;
    if (!Coverage(lib, face, g, f, cov, left)) continue;
    // The ZK font counts x from each character's x minimum (the test font's
    // side bearings do not keep the origin): the outline's left edge goes
    // where FreeType's is.
    const vornic::Drawing zk = vornic::FlattenZK(&ch);
    float zx = 1e30f;
    for (const auto& c : zk.contours)
      for (float v : c.x) zx = std::min(zx, v);
    if (zk.contours.empty()) continue;
    const int shift = static_cast<int>(std::lround(left * em / kPixelsPerEm - zx));
    const QImage img = Draw(ch, f, em, shift, false);
    long long both = 0, either = 0;
    for (int y = 0; y < f.h; ++y)
      for (int x = 0; x < f.w; ++x) {
        const bool ft = cov[static_cast<std::size_t>(y) * f.w + x] >= 128;
        const bool our = (img.pixel(x, y) & 0xFFFFFF) == 0;
        both += ft && our;
        either += ft || our;
      }
    if (either < 50) continue;  // a glyph of a few pixels says nothing
    const double iou = double(both) / double(either);
    ++drawn;
    sum += iou;
    allBoth += both, allEither += either;
    if (iou < worst) worst = iou, worstName = g.name;
    if (sheet.size() < 24 && (g.name.size() == 1 || g.name == "ampersand" || g.name == "at"))
      sheet.push_back(Draw(ch, f, em, shift, true));
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  ASSERT_GT(drawn, 50);
  const double mean = sum / drawn, total = double(allBoth) / double(allEither);
  std::printf("%s: %d glyphs, mean IoU %.4f, pooled IoU %.4f, worst %.4f (%s)\n", fc.name, drawn, mean, total, worst,
              worstName.c_str());
  EXPECT_GE(total, 0.97);
  EXPECT_GE(mean, 0.97);
  EXPECT_GE(worst, 0.80) << worstName;

  // The sheet, to be looked at.
  int w = 0, h = 0;
  for (const QImage& i : sheet) w += i.width(), h = std::max(h, i.height());
  if (w > 0) {
    QImage out(w, h, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    int x = 0;
    for (const QImage& i : sheet) p.drawImage(x, 0, i), x += i.width();
    p.end();
    out.save(QString::fromStdString(std::string("vornic_sheet_") + fc.name + ".png"));
  }
}

INSTANTIATE_TEST_SUITE_P(RealFonts, VornicOracle, ::testing::ValuesIn(kFonts),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
