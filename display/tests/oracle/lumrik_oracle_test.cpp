// Lumrik against FreeType: every glyph of DejaVu Sans and of lmr10, written
// as a BE record font by the real-font test code and read back through
// Zeprin, drawn filled with Lumrik_DisplayCharacter in MM_ISOTROPIC at 256
// pixels an em. FreeType renders the font file's glyph (unhinted, same size
// and origin). Every pixel FreeType covers fully must be set and every pixel
// it leaves empty clear; in outline mode every drawn pixel lies in the band
// of partly covered pixels or touches it. Also writes a sheet of glyphs in
// the three modes with marks, guides and grid (lumrik_sheet.png).
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "display/lumrik.h"
#include "memory/haspin/haspin.h"
#include "outside/contourcheck/tests/freetype_oracle.h"
#include "outside/contourcheck/tests/real_fonts.h"
#include "platform/gui/harness.h"

namespace {

using contourcheck::test::FontReader;
using contourcheck::test::Glyph;

constexpr int kPixelsPerEm = 256;
constexpr int kMargin = 4;

struct FontCase {
  const char* name;  // the dump's name
  const char* path;  // the font file FreeType reads
};

const FontCase kFonts[] = {
    {"DejaVuSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
    {"lmr10", "/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb"},
};

// Where a glyph is drawn: bitmap size and the device position of font (0, 0).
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

// FreeType's coverage (0..255) of the glyph at the frame, rows from the top.
bool Coverage(FT_Library lib, FT_Face face, const Glyph& g, const Frame& f, std::vector<unsigned char>& cov) {
  FT_UInt index = FT_Get_Name_Index(face, g.name.c_str());
  if (index == 0 && g.name != ".notdef") index = static_cast<FT_UInt>(g.index);
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return false;
  if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
  FT_Outline& o = face->glyph->outline;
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

// Lumrik's drawing of the character at the frame, black on white.
QImage Draw(ZKCharData& ch, const Frame& f, int em, int mode) {
  CBitmap bmp;
  bmp.CreateCompatibleBitmap(nullptr, f.w, f.h);
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap* old = dc.SelectObject(&bmp);
  CRect all(0, 0, f.w, f.h);
  dc.FillSolidRect(&all, RGB(255, 255, 255));
  dc.SetMapMode(MM_ISOTROPIC);
  dc.SetWindowExt(em, em);
  dc.SetViewportExt(kPixelsPerEm, -kPixelsPerEm);
  dc.SetViewportOrg(f.ox, f.oy);
  // The export draws with the context's pen: none for the fill, so that
  // only the interior is compared; the one-pixel pen for the outline.
  const int saved = dc.SaveDC();
  if (mode == DisplayFill) dc.SelectStockObject(NULL_PEN);
  Lumrik_DisplayCharacter(&dc, &ch, mode, RGB(0, 0, 0));
  dc.RestoreDC(saved);
  dc.SelectObject(old);
  return bmp.Image()->copy();
}

bool Black(const QImage& img, int x, int y) { return (img.pixel(x, y) & 0xFFFFFF) == 0; }

// Outline pixels far from every contour's own edge. Contours that overlap
// (an accent over its letter) draw their inner edges, which the glyph's
// fill covers: each contour is rendered on its own (from the points of the
// record font) and a drawn pixel must touch the edge of one of them.
int OutlineFaultsByContour(FT_Library lib, const Glyph& g, const Frame& f, int em, const QImage& line) {
  std::vector<bool> near(static_cast<std::size_t>(f.w) * f.h, false);
  const auto& a = g.points;
  const double scale = 64.0 * kPixelsPerEm / em;
  for (std::size_t b = 0; b < a.kinds.size();) {
    std::size_t e = b + 1;
    while (e < a.kinds.size() && a.kinds[e] != 12) ++e;
    contourcheck::PointArrays one;
    one.kinds.assign(a.kinds.begin() + long(b), a.kinds.begin() + long(e));
    one.x.assign(a.x.begin() + long(b), a.x.begin() + long(e));
    one.y.assign(a.y.begin() + long(b), a.y.begin() + long(e));
    b = e;
    contourcheck::test::FtOutline ft(one, scale, f.ox * 64.0, (f.h - f.oy) * 64.0);
    std::vector<unsigned char> cov(static_cast<std::size_t>(f.w) * f.h, 0);
    FT_Bitmap bm{};
    bm.rows = static_cast<unsigned>(f.h);
    bm.width = static_cast<unsigned>(f.w);
    bm.pitch = f.w;
    bm.buffer = cov.data();
    bm.num_grays = 256;
    bm.pixel_mode = FT_PIXEL_MODE_GRAY;
    if (ft.outline.n_points == 0 || FT_Outline_Get_Bitmap(lib, &ft.outline, &bm) != 0) continue;
    for (int y = 0; y < f.h; ++y)
      for (int x = 0; x < f.w; ++x) {
        int lo = 255, hi = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int u = x + dx, v = y + dy;
            const int c = (u < 0 || v < 0 || u >= f.w || v >= f.h) ? 0 : cov[static_cast<std::size_t>(v) * f.w + u];
            lo = std::min(lo, c), hi = std::max(hi, c);
          }
        if (lo < 255 && hi > 0) near[static_cast<std::size_t>(y) * f.w + x] = true;
      }
  }
  int faults = 0;
  for (int y = 0; y < f.h; ++y)
    for (int x = 0; x < f.w; ++x) faults += Black(line, x, y) && !near[static_cast<std::size_t>(y) * f.w + x];
  return faults;
}

class LumrikOracle : public ::testing::TestWithParam<FontCase> {};

TEST_P(LumrikOracle, FilledAndOutlinedGlyphsMatchFreeType) {
  orl::gui::test::InitApplication();
  const FontCase fc = GetParam();
  std::string why;
  const std::string be = contourcheck::test::be_font(fc.name, &why);
  ASSERT_FALSE(be.empty()) << why;
  const int em = contourcheck::test::body_size(fc.name);
  FontReader reader(be, false);
  ASSERT_TRUE(reader.is_open());
  FT_Library lib = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Face(lib, fc.path, 0, &face), 0) << fc.path;
  ASSERT_EQ(FT_Set_Pixel_Sizes(face, kPixelsPerEm, kPixelsPerEm), 0);

  const std::vector<Glyph> glyphs = contourcheck::test::load_dump(contourcheck::test::font_dump(fc.name));
  int drawn = 0, fillFaults = 0, outlineFaults = 0;
  long long nearEdge = 0, compared = 0;

  std::vector<std::string> bad;
  std::vector<unsigned char> cov;
  for (const Glyph& g : glyphs) {
    if (g.points.kinds.size() < 3) continue;
    ZKCharData ch;
    ASSERT_EQ(reader.read(g.number(), ch), 0) << g.name;
    const Frame f = FrameOf(g, em);
    if (!Coverage(lib, face, g, f, cov)) continue;
    const QImage fill = Draw(ch, f, em, DisplayFill);
    const QImage line = Draw(ch, f, em, DisplayOutline);
    ++drawn;
    int fills = 0, lines = 0;
    // 8-neighbourhood of a pixel: does it hold a partly covered pixel, and
    // does it reach both sides of the edge (also for an edge on a pixel
    // boundary, where no pixel is partly covered)?
    auto near = [&](int x, int y, bool& partial, bool& edge) {
      int lo = 255, hi = 0;
      partial = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int u = x + dx, v = y + dy;
          const unsigned char c = (u < 0 || v < 0 || u >= f.w || v >= f.h) ? 0 : cov[static_cast<std::size_t>(v) * f.w + u];
          lo = std::min<int>(lo, c), hi = std::max<int>(hi, c);
          partial = partial || (c > 0 && c < 255);
        }
      edge = lo < 255 && hi > 0;
    };
    for (int y = 0; y < f.h; ++y)
      for (int x = 0; x < f.w; ++x) {
        const unsigned char c = cov[static_cast<std::size_t>(y) * f.w + x];
        bool partial = false, edge = false;
        if ((c == 255 && !Black(fill, x, y)) || (c == 0 && Black(fill, x, y))) {
          near(x, y, partial, edge);
          // Vertices land on whole device pixels (as on the original
          // platform), which may move an edge over the centre of a pixel
          // next to the partly covered band; nothing farther may differ.
          if (partial) ++nearEdge;
          else ++fills;
        }
        if (Black(line, x, y)) {
          near(x, y, partial, edge);
          if (!edge) ++lines;
        }
        compared += c == 0 || c == 255;
      }
    if (lines > 0) lines = OutlineFaultsByContour(lib, g, f, em, line);
    fillFaults += fills;
    outlineFaults += lines;
    if ((fills || lines) && bad.size() < 10)
      bad.push_back(g.name + " (" + std::to_string(fills) + " fill, " + std::to_string(lines) + " outline)");
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  EXPECT_GT(drawn, fc.name[0] == 'D' ? 4000 : 500);
  std::string list;
  for (const std::string& b : bad) list += " " + b;
  EXPECT_EQ(fillFaults, 0) << list;
  // Pixels next to the band that differ: a few in a hundred thousand.
  EXPECT_LT(nearEdge * 20000, compared) << nearEdge << " of " << compared;
  std::printf("%s: %d glyphs, %lld of %lld fully covered or empty pixels differ next to the edge band\n", fc.name,
              drawn, nearEdge, compared);
  EXPECT_EQ(outlineFaults, 0) << list;
}

INSTANTIATE_TEST_SUITE_P(RealFonts, LumrikOracle, ::testing::ValuesIn(kFonts),
                         [](const auto& info) { return std::string(info.param.name); });

// A sheet of DejaVu glyphs: filled, outlined and in layers, each with its
// marks, extremes, base line, side-bearing squares and grid, for a person
// to look at (written to the build folder).
TEST(LumrikSheet, DejaVuGlyphsInTheThreeModes) {
  orl::gui::test::InitApplication();
  std::string why;
  const std::string be = contourcheck::test::be_font("DejaVuSans", &why);
  ASSERT_FALSE(be.empty()) << why;
  FontReader reader(be, false);
  ASSERT_TRUE(reader.is_open());
  const std::vector<Glyph> glyphs = contourcheck::test::load_dump(contourcheck::test::font_dump("DejaVuSans"));
  std::vector<const Glyph*> chosen;
  for (const char* name : {"a", "g", "B", "S", "eight", "ampersand"})
    for (const Glyph& g : glyphs)
      if (g.name == name) chosen.push_back(&g);
  ASSERT_EQ(chosen.size(), 6u);
  const int cell = 200, em = 2048;
  CBitmap sheet;
  sheet.CreateCompatibleBitmap(nullptr, cell * 3, cell * static_cast<int>(chosen.size()));
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap* old = dc.SelectObject(&sheet);
  CRect all(0, 0, cell * 3, cell * static_cast<int>(chosen.size()));
  dc.FillSolidRect(&all, RGB(255, 255, 255));
  for (std::size_t row = 0; row < chosen.size(); ++row) {
    ZKCharData ch;
    ASSERT_EQ(reader.read(chosen[row]->number(), ch), 0);
    for (int mode = 0; mode < 3; ++mode) {
      const int saved = dc.SaveDC();
      dc.IntersectClipRect(mode * cell, int(row) * cell, (mode + 1) * cell, int(row + 1) * cell);
      dc.SetMapMode(MM_ISOTROPIC);
      dc.SetWindowExt(em, em);
      dc.SetViewportExt(140, -140);
      dc.SetViewportOrg(mode * cell + 30, int(row) * cell + 150);
      const CRect page(-400, 2200, 2400, -600);
      Lumrik_DisplayGrids(&dc, &ch, RGB(170, 170, 255), page, 128);
      Lumrik_DisplayBaseLine(&dc, RGB(0, 128, 0), page);
      Lumrik_DisplayXMinMax(&dc, &ch, RGB(255, 160, 0), page);
      Lumrik_DisplayYMinMax(&dc, &ch, RGB(255, 160, 0), page);
      Lumrik_DisplayLSBRSB(&dc, &ch, RGB(0, 128, 128));
      if (mode == DisplayLayers) {
        // The member draws layers in font units: at this scale through its
        // own transformation.
        dc.RestoreDC(saved);
        const int again = dc.SaveDC();
        dc.IntersectClipRect(mode * cell, int(row) * cell, (mode + 1) * cell, int(row + 1) * cell);
        Lumrik lum;
        lum.m_zoomScreen = 1000 * 140 / em;
        lum.m_xOrigin = mode * cell + 30;
        lum.m_yOrigin = int(row) * cell + 150;
        lum.DisplayBECharacter(&dc, &ch, DisplayLayers, RGB(0, 0, 0));
        lum.ShowBeCharMarks(&dc, &ch, RGB(0, 0, 255), RGB(0, 160, 0), RGB(200, 0, 200), RGB(0, 160, 160), 10, 1.0f);
        dc.RestoreDC(again);
        continue;
      }
      Lumrik_DisplayCharacter(&dc, &ch, mode, mode == DisplayFill ? RGB(60, 60, 60) : RGB(0, 0, 0));
      Lumrik_ShowBeCharMarks(&dc, &ch, RGB(0, 0, 255), RGB(0, 160, 0), RGB(200, 0, 200), RGB(0, 160, 160), 10, 1.0f);
      dc.RestoreDC(saved);
    }
  }
  dc.SelectObject(old);
  const std::string out = std::string(ORL_BINARY_DIR) + "/display/lumrik_sheet.png";
  ASSERT_TRUE(orl::gui::test::SavePng(sheet, out));
  // Every cell holds a drawing.
  const QImage img = sheet.Image()->copy();
  for (std::size_t row = 0; row < chosen.size(); ++row)
    for (int mode = 0; mode < 3; ++mode) {
      int ink = 0;
      for (int y = int(row) * cell; y < int(row + 1) * cell; ++y)
        for (int x = mode * cell; x < (mode + 1) * cell; ++x) ink += qGray(img.pixel(x, y)) < 100;
      EXPECT_GT(ink, 100) << chosen[row]->name << " " << mode;
    }
}

}  // namespace
