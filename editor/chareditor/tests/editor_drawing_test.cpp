// The editor's paint: the filled character against FreeType's raster, each
// guide on the pixels the mapping gives, the improver's mark colours, the
// marks of an open last contour, the XOR routines drawn twice, damaged
// characters, and the screenshot of an editor on lmr10's "g".
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>

#include "editor/app/glimret_app.h"
#include "editor/chareditor/editor_ids.h"
#include "editor/chareditor/tests/editor_driver.h"
#include "memory/haspin/haspin.h"
#include "outside/contourcheck/chardata.h"
#include "outside/contourcheck/tests/freetype_oracle.h"
#include "outside/molvar/molvar_edit.h"
#include "platform/core/msgbox.h"
#include "platform/gui/harness.h"

namespace {

using chared::test::EditorDriver;

constexpr COLORREF kWhite = RGB(255, 255, 255);

QRgb Qt(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

// Every switch off, filled display in black, no marks: the paint draws
// only the character.
void PlainSettings(EditorDisplaySettings& s) {
  s.display = DisplaySettings{};
  s.colours = DisplayColours{};
  s.display.IsFillDisplaySet = 1;
  s.display.FillDisplay = RGB(0, 0, 0);
  s.display.DisplayFrameSize = 1000;
}

// The view's mapping as exact numbers: pixel = font * scale + offset.
struct PixelMap {
  double scale, x0, y0;  // px = fx * scale + x0, py = -fy * scale + y0
};

PixelMap MapOf(ViewCharEditor* ed) {
  CClientDC dc(ed);
  const double k = dc.GetDeviceCaps(LOGPIXELSX) / 254.0;
  const double z = ed->m_display->m_zoom / 1000.0;
  const CPoint scroll = ed->GetDeviceScrollPosition();
  PixelMap m;
  m.scale = z * k;
  m.x0 = (ed->m_originX * z - ed->m_display->m_deviceOffsetX) * k - scroll.x;
  m.y0 = ((ed->m_pageExtent - ed->m_originY) * z - ed->m_display->m_deviceOffsetY) * k - scroll.y;
  return m;
}

contourcheck::PointArrays PointsOf(const ZKCharData& ch) {
  contourcheck::PointArrays a;
  const int n = static_cast<int>(ch.PointCount());
  HandleClass hk(ch.m_hKind, 1), hx(ch.m_hX, 1), hy(ch.m_hY, 1);
  auto* k = static_cast<std::int16_t*>(hk.Lock());
  auto* x = static_cast<float*>(hx.Lock());
  auto* y = static_cast<float*>(hy.Lock());
  for (int i = 0; i < n && k && x && y; ++i) {
    a.kinds.push_back(k[i]);
    a.x.push_back(x[i]);
    a.y.push_back(y[i]);
  }
  return a;
}

// FreeType's raster of the outline at the view's mapping: true where the
// outline covers any part of a pixel (the editor fills with a pen on the
// outline, so every pixel the outline touches takes ink). A device point of the window is the
// centre of its pixel, FreeType's pixel (i, j) the square from i to i + 1:
// half a pixel apart.
std::vector<bool> FreeTypeRaster(const contourcheck::PointArrays& a, const PixelMap& m, int w, int h) {
  contourcheck::test::FreeTypeOracle ft;
  // FreeType's y runs up from the bitmap's bottom row.
  contourcheck::test::FtOutline o(a, 64.0 * m.scale, 64.0 * (m.x0 + 0.5), 64.0 * (h - m.y0 - 0.5));
  std::vector<unsigned char> buf(static_cast<size_t>(w) * h);
  FT_Bitmap bm{};
  bm.rows = h;
  bm.width = w;
  bm.pitch = w;
  bm.buffer = buf.data();
  bm.num_grays = 256;
  bm.pixel_mode = FT_PIXEL_MODE_GRAY;
  FT_Outline_Get_Bitmap(ft.library(), &o.outline, &bm);
  std::vector<bool> in(buf.size());
  for (size_t i = 0; i < buf.size(); ++i) in[i] = buf[i] > 0;
  return in;
}

class EditorDrawing : public ::testing::Test {
 protected:
  void SetUp() override { drv = std::make_unique<EditorDriver>(); }
  void TearDown() override { drv.reset(); }
  ViewCharEditor* Open(const std::string& font, int number) {
    doc = drv->OpenFont(drv->CopyOf(font, "draw_" + std::to_string(++files) + ".be"));
    if (doc == nullptr) return nullptr;
    ViewCharEditor* ed = drv->OpenEditor(doc, number);
    if (ed != nullptr) {
      PlainSettings(ed->m_settings);
      ed->m_displayMode = 0;
    }
    return ed;
  }
  std::unique_ptr<EditorDriver> drv;
  CGlimretDoc* doc = nullptr;
  int files = 0;
};

// The filled paint of real glyphs covers the pixels FreeType fills at the
// same scale (IoU of the two pixel sets at least 0.97), at the opening zoom
// (1.2 em across the window) and at twice that.
TEST_F(EditorDrawing, FilledPaintMatchesFreeType) {
  struct Case {
    const char* font;
    std::vector<int> numbers;  // glyph index + 1: a, g, ampersand, Q, B
  } cases[] = {{"lmr10", {296, 491, 324, 213, 34}}, {"DejaVuSans", {69, 75, 10, 53, 38}}};
  for (const Case& c : cases) {
    const std::string font = std::string(c.font) == "lmr10" ? chared::test::Lmr10() : chared::test::DejaVuSans();
    ASSERT_FALSE(font.empty());
    for (int number : c.numbers) {
      ViewCharEditor* ed = Open(font, number);
      ASSERT_NE(ed, nullptr) << c.font << " " << number;
      const int opening = ed->m_display->m_zoom;
      for (int zoom : {opening, opening * 2}) {
        ed->SetZoom(zoom);
        const int z = ed->m_display->m_zoom;
        const CPoint page(MulDiv(ed->BodySize() / 2 + ed->m_originX, z, 1000),
                          MulDiv(static_cast<int>(ed->m_pageExtent) - ed->m_originY - ed->BodySize() / 3, z, 1000));
        ed->CenterOnPagePoint(page);
        const QImage img = drv->Grab(ed);
        const int w = img.width(), h = img.height();
        const std::vector<bool> ref = FreeTypeRaster(PointsOf(ed->m_workChar), MapOf(ed), w, h);
        long both = 0, either = 0;
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            const bool ours = img.pixel(x, y) == qRgb(0, 0, 0);
            const bool theirs = ref[static_cast<size_t>(y) * w + x];
            both += ours && theirs;
            either += ours || theirs;
          }
        ASSERT_GT(either, 500) << c.font << " " << number;
        EXPECT_GE(static_cast<double>(both) / either, 0.97) << c.font << " glyph " << number << " zoom " << z;
      }
      ed->GetCharFrame()->DestroyWindow();
    }
  }
}

// Each guide alone lies on the pixels the mapping gives for it.
TEST_F(EditorDrawing, GuidesLieOnTheMappedPixels) {
  ViewCharEditor* ed = Open(chared::test::Lmr10(), 296);  // "a"
  ASSERT_NE(ed, nullptr);
  GlimretSettings& app = glimret::Settings();
  app.SetHorzGuideLines({431});
  app.SetVertGuideLines({-150});
  const int depth = doc->m_fontHeader[62];
  const int left = ed->m_workChar.m_leftLine, right = ed->m_workChar.m_rightLine;
  const COLORREF colour = RGB(255, 0, 0);
  struct Probe {
    const char* name;
    std::function<void(DisplaySettings&, DisplayColours&)> set;
    // Points in font units whose pixels the guide covers, and points it leaves alone.
    std::vector<std::pair<float, float>> on, off;
  } probes[] = {
      {"base line", [&](DisplaySettings& d, DisplayColours&) { d.IsBaseLineSet = 1, d.BaseLine = colour; },
       {{-200, 0}, {700, 0}, {1200, 0}}, {{-200, 40}, {700, -40}}},
      {"em frame", [&](DisplaySettings& d, DisplayColours&) { d.IsFrame15000Set = 1, d.Frame15000 = colour; },
       {{float(left), 500}, {float(left + 1000), 300}, {float(left + 500), float(1000 - depth)},
        {float(left + 500), float(-depth)}},
       {{float(left + 500), 500}, {float(left - 40), 500}}},
      {"grid", [&](DisplaySettings& d, DisplayColours&) { d.IsGridsSet = 1, d.Grids = colour, d.GridSteps = 100; },
       {{-200, 800}, {-200, -100}, {1100, 900}}, {{-150, 750}, {-170, 800}}},
      {"horizontal guide",
       [&](DisplaySettings& d, DisplayColours& c) { d.ShowHorzGuideLines = 1, c.FitToGuideLine = colour; },
       {{-200, 431}, {1200, 431}}, {{-200, 470}}},
      {"vertical guide",
       [&](DisplaySettings& d, DisplayColours& c) { d.ShowVertGuideLines = 1, c.FitToGuideLine = colour; },
       {{-150, 900}, {-150, -90}}, {{-110, 900}}},
      {"side-bearing lines",
       [&](DisplaySettings& d, DisplayColours&) { d.IsLSBRSBGuideLineSet = 1, d.LSBRSBGuideLine = colour; },
       {{float(left), 900}, {float(right), -90}}, {{float(left + 30), 900}}},
      {"x extremes", [&](DisplaySettings& d, DisplayColours&) { d.IsXMinMaxSet = 1, d.XMinMax = colour; },
       {{float(ed->m_workChar.SignedWord(12)), 900}, {float(ed->m_workChar.SignedWord(13)), -90}}, {}},
      {"y extremes", [&](DisplaySettings& d, DisplayColours&) { d.IsYMinMaxSet = 1, d.YMinMax = colour; },
       {{-200, float(ed->m_workChar.SignedWord(14))}, {1200, float(ed->m_workChar.SignedWord(15))}}, {}},
  };
  const float pixel = 1.0f / static_cast<float>(MapOf(ed).scale);
  for (const Probe& p : probes) {
    PlainSettings(ed->m_settings);
    ed->m_displayMode = 1;
    ed->m_settings.display.FillDisplay = RGB(0, 0, 0);
    p.set(ed->m_settings.display, ed->m_settings.colours);
    const QImage img = drv->Grab(ed);
    for (auto [x, y] : p.on) {
      const CPoint q = ed->FontToClient(x, y);
      ASSERT_TRUE(img.rect().contains(q.x, q.y)) << p.name;
      EXPECT_EQ(img.pixel(q.x, q.y), Qt(colour)) << p.name << " at " << x << "," << y;
    }
    for (auto [x, y] : p.off) {
      const CPoint q = ed->FontToClient(x, y);
      EXPECT_EQ(img.pixel(q.x, q.y), Qt(kWhite)) << p.name << " off " << x << "," << y;
    }
    (void)pixel;
  }
  // The side-bearing squares: 25 and 50 pixels outside each line on the
  // base line.
  PlainSettings(ed->m_settings);
  ed->m_displayMode = 1;
  ed->m_settings.display.IsSideBearingSet = 1;
  ed->m_settings.display.SideBearing = colour;
  const QImage img = drv->Grab(ed);
  const CPoint l = ed->FontToClient(static_cast<float>(left), 0), r = ed->FontToClient(static_cast<float>(right), 0);
  for (int d : {25, 50}) {
    EXPECT_EQ(img.pixel(l.x - d / 2, l.y - d), Qt(colour)) << d;
    EXPECT_EQ(img.pixel(r.x + d / 2, r.y - d), Qt(colour)) << d;
  }
  EXPECT_EQ(img.pixel(l.x - 12, l.y - 12), Qt(kWhite));
  app.FreeGuideLines();
}

// The improver's marks take the table's colours; codes outside 0..33 draw
// nothing.
TEST_F(EditorDrawing, ImproveMarksTakeTheTableColours) {
  ViewCharEditor* ed = Open(chared::test::Lmr10(), 296);
  ASSERT_NE(ed, nullptr);
  ed->m_displayMode = 1;
  ed->m_improveMarks = std::make_unique<ImproveMarkList>();
  ASSERT_TRUE(ed->m_improveMarks->Allocated());
  const std::vector<int> codes = {0, 1, 5, 16, 22, 23, 30, 33, 34, -1, 99};
  {
    HandleClass hx(ed->m_improveMarks->m_hX, 1), hy(ed->m_improveMarks->m_hY, 1), hc(ed->m_improveMarks->m_hCode, 1);
    auto* x = static_cast<float*>(hx.Lock());
    auto* y = static_cast<float*>(hy.Lock());
    auto* c = static_cast<std::int32_t*>(hc.Lock());
    for (size_t i = 0; i < codes.size(); ++i) {
      x[i] = -200.0f + 70.0f * static_cast<float>(i);
      y[i] = -60.0f;
      c[i] = codes[i];
    }
    ed->m_improveMarks->m_nCount = static_cast<int>(codes.size());
  }
  const QImage img = drv->Grab(ed);
  const int half = 6;
  for (size_t i = 0; i < codes.size(); ++i) {
    const CPoint q = ed->FontToClient(-200.0f + 70.0f * static_cast<float>(i), -60.0f);
    ASSERT_TRUE(img.rect().contains(q.x, q.y));
    int filled = 0;
    COLORREF colour = 0;
    const bool drawn = ImproveMarkStyle(codes[i], &filled, &colour);
    int marked = 0, other = 0;
    for (int y = q.y - half - 2; y <= q.y + half + 2; ++y)
      for (int x = q.x - half - 2; x <= q.x + half + 2; ++x) {
        const QRgb p = img.pixel(x, y);
        if (p == Qt(kWhite)) continue;
        (drawn && p == Qt(colour) ? marked : other)++;
      }
    if (drawn) EXPECT_GT(marked, 10) << "code " << codes[i];
    EXPECT_EQ(other, 0) << "code " << codes[i];
  }
  int f = 0;
  COLORREF c = 0;
  ASSERT_TRUE(ImproveMarkStyle(22, &f, &c));
  EXPECT_EQ(f, 1);
  EXPECT_EQ(c, 0x0000FFu);
  ASSERT_TRUE(ImproveMarkStyle(24, &f, &c));
  EXPECT_EQ(f, 0);
  EXPECT_EQ(c, 0x640080u);
}

// A last contour left open shows the marks of its points even with the
// marks switched off; a closed one shows none.
TEST_F(EditorDrawing, OpenLastContourShowsItsMarks) {
  ViewCharEditor* ed = Open(chared::test::Lmr10(), 296);
  ASSERT_NE(ed, nullptr);
  ed->m_displayMode = 1;
  auto countRed = [&](const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) == qRgb(255, 0, 0);
    return n;
  };
  contourcheck::PointArrays open;
  open.kinds = {12, 13, 13, 12, 13, 15, 14, 14, 13};
  open.x = {0, 400, 400, 100, 300, 300, 250, 150, 100};
  open.y = {0, 0, 400, 100, 100, 200, 300, 300, 200};
  ZKCharData ch;
  ASSERT_TRUE(contourcheck::store_points(ch, contourcheck::Format::BE, open));
  SwapCharData(ed->m_workChar, ch);
  QImage img = drv->Grab(ed);
  EXPECT_GT(countRed(img), 30);
  // The start of the open contour carries the start mark (a red ring).
  const CPoint s = ed->FontToClient(100, 100);
  int ring = 0;
  for (int y = s.y - 5; y <= s.y + 5; ++y)
    for (int x = s.x - 5; x <= s.x + 5; ++x) ring += img.pixel(x, y) == qRgb(255, 0, 0);
  EXPECT_GT(ring, 8);
  // Closed: the last point back on its start.
  open.kinds.push_back(13);
  open.x.push_back(100);
  open.y.push_back(100);
  ZKCharData closed;
  ASSERT_TRUE(contourcheck::store_points(closed, contourcheck::Format::BE, open));
  SwapCharData(ed->m_workChar, closed);
  img = drv->Grab(ed);
  EXPECT_EQ(countRed(img), 0);
  // One point alone with the marks on: the start mark.
  contourcheck::PointArrays one;
  one.kinds = {12};
  one.x = {200};
  one.y = {200};
  ZKCharData single;
  ASSERT_TRUE(contourcheck::store_points(single, contourcheck::Format::BE, one));
  SwapCharData(ed->m_workChar, single);
  ed->m_settings.display.IsMarksSet = 1;
  img = drv->Grab(ed);
  EXPECT_GT(countRed(img), 8);
}

// Every XOR routine drawn twice leaves the image as it was, bit for bit.
TEST_F(EditorDrawing, XorRoutinesDrawnTwiceLeaveNoTrace) {
  ViewCharEditor* ed = Open(chared::test::DejaVuSans(), 75);  // "g"
  ASSERT_NE(ed, nullptr);
  ed->m_settings.display.IsMarksSet = 1;
  ed->m_settings.display.IsGridsSet = 1;
  ed->m_settings.display.Grids = RGB(0, 0, 255);
  ed->m_settings.display.GridSteps = 100;
  ed->m_settings.colours = glimret::Settings().m_defaultColours;
  Molvar_SelectAllPoints(&ed->m_workChar);
  CRect client;
  ed->GetClientRect(&client);
  CBitmap bmp;
  ASSERT_TRUE(bmp.CreateCompatibleBitmap(nullptr, client.Width(), client.Height()));
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CBitmap* old = dc.SelectObject(&bmp);
  dc.FillSolidRect(&client, RGB(250, 250, 240));
  ed->OnDraw(&dc);
  ed->OnPrepareDC(&dc);
  const QImage before = bmp.Image()->copy();
  const float cx = 500, cy = 400;
  chared::ResetSelectionBox(ed->m_selBox);
  chared::GrowSelectionBox(ed->m_selBox, 100, -400, 900, 1400);
  ed->m_rotCentre[0] = cx;
  ed->m_rotCentre[1] = cy;
  float bx[4] = {100, 300, 600, 900}, by[4] = {0, 900, -300, 500};
  struct Routine {
    const char* name;
    std::function<void()> draw;
  } routines[] = {
      {"cross cursor", [&] { ed->DrawCrossCursor(&dc, 200, 150, RGB(0, 128, 255)); }},
      {"drag rectangle",
       [&] {
         // The band is kept in font units (top above bottom).
         ed->DrawDragRect(&dc, CRect(200, 900, 800, -100));
       }},
      {"rotated box", [&] { ed->DrawRotatedBox(&dc); }},
      {"rotation centre", [&] { ed->DrawRotationCentre(&dc); }},
      {"corner mark", [&] { ed->m_display->DrawBECorner(&dc, cx, cy); }},
      {"tangent mark", [&] { ed->m_display->DrawBETangent(&dc, cx + 50, cy); }},
      {"current point", [&] { ed->m_display->DrawCurSelPoint(&dc, cx, cy + 60); }},
      {"bezier rubber band", [&] { ed->m_display->DrawBezierCurve(&dc, bx, by, 4); }},
      {"selected points", [&] { ed->m_display->DrawSelectedChar(&dc, &ed->m_workChar, RGB(255, 0, 255)); }},
      {"improver mark", [&] { ed->m_display->ImproverMarks(&dc, cx, cy, 1, 0, 30.0f, 0x0080FF); }},
  };
  for (const Routine& r : routines) {
    r.draw();
    EXPECT_NE(*bmp.Image(), before) << r.name << " drew nothing";
    r.draw();
    EXPECT_EQ(*bmp.Image(), before) << r.name;
  }
  dc.SelectObject(old);
}

// Characters from a damaged font paint as far as their blocks go: a point
// count beyond the blocks, a contour table whose counts disagree with it,
// non-finite points; nothing is written and no question is asked on close.
TEST_F(EditorDrawing, DamagedCharactersPaintSafely) {
  ViewCharEditor* ed = Open(chared::test::Lmr10(), 296);
  ASSERT_NE(ed, nullptr);
  const std::string path = doc->m_strFilePath.GetString();
  std::ifstream in(path, std::ios::binary);
  const std::string before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ed->m_settings.display.IsMarksSet = 1;
  ed->m_settings.display.IsXMinMaxSet = ed->m_settings.display.IsYMinMaxSet = 1;
  ed->m_settings.display.IsSideBearingSet = ed->m_settings.display.IsFrame15000Set = 1;
  for (int variant = 0; variant < 4; ++variant) {
    contourcheck::PointArrays a;
    a.kinds = {12, 13, 14, 14, 13, 13};
    a.x = {0, 500, 600, 600, 500, 0};
    a.y = {0, 0, 100, 300, 400, 0};
    if (variant == 2) a.x[2] = std::nanf("");
    if (variant == 3) a.y[3] = INFINITY;
    ZKCharData ch;
    ASSERT_TRUE(contourcheck::store_points(ch, contourcheck::Format::BE, a));
    if (variant == 0) ch.m_header[ZKCharData::kPointCount] = 60000;  // far more than the blocks
    if (variant == 1) {
      HandleClass h(ch.m_hContours, 1);
      auto* t = static_cast<std::uint16_t*>(h.Lock());
      t[4] = 30000;  // the contour claims points it lacks
      ch.m_nContours = 5000;
    }
    SwapCharData(ed->m_workChar, ch);
    const QImage img = drv->Grab(ed);
    EXPECT_FALSE(img.isNull()) << variant;
  }
  EXPECT_FALSE(ed->IsModified());
  ed->GetCharFrame()->SendMessage(WM_CLOSE);
  orl::gui::test::Pump();
  EXPECT_EQ(drv->EditorCount(doc), 0);
  // A record position the index lacks opens an empty character.
  ViewCharFrame* f = ViewCharFrame::Open(doc, nullptr, 1 << 20, 3);
  ASSERT_NE(f, nullptr);
  ASSERT_NE(f->m_editorView, nullptr);
  EXPECT_EQ(f->m_editorView->m_workChar.PointCount(), 0u);
  EXPECT_FALSE(f->m_editorView->LoadCharacter(-5));
  EXPECT_FALSE(drv->Grab(f->m_editorView).isNull());
  f->SendMessage(WM_CLOSE);
  orl::gui::test::Pump();
  EXPECT_EQ(drv->EditorCount(doc), 0);
  std::ifstream again(path, std::ios::binary);
  const std::string after((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
  EXPECT_EQ(after, before);
}

// The display object carries one mapping for its three drawers: a square
// drawn as a ZK character through Vornic and as a BE character through
// Lumrik fills the same pixels at the view's zoom, scroll and origins.
TEST_F(EditorDrawing, OneMappingServesTheThreeDrawers) {
  ViewCharEditor* ed = Open(chared::test::Lmr10(), 296);
  ASSERT_NE(ed, nullptr);
  CCharDisplay* d = ed->m_display;
  DisplayRoutine* viaLumrik = static_cast<Lumrik*>(d);
  DisplayRoutine* viaPelmo = static_cast<Pelmo*>(d);
  DisplayRoutine* viaVornic = static_cast<Vornic*>(d);
  EXPECT_EQ(viaLumrik, viaPelmo);
  EXPECT_EQ(viaLumrik, viaVornic);
  contourcheck::PointArrays sq;
  sq.kinds = {12, 13, 13, 13, 13};
  sq.x = {100, 600, 600, 100, 100};
  sq.y = {-50, -50, 450, 450, -50};
  ZKCharData be, zk;
  ASSERT_TRUE(contourcheck::store_points(be, contourcheck::Format::BE, sq));
  ASSERT_TRUE(contourcheck::store_points(zk, contourcheck::Format::ZK, sq));
  CRect client;
  ed->GetClientRect(&client);
  auto draw = [&](const std::function<void(CDC*)>& f) {
    CBitmap bmp;
    bmp.CreateCompatibleBitmap(nullptr, client.Width(), client.Height());
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(&bmp);
    dc.FillSolidRect(&client, kWhite);
    ed->OnPrepareDC(&dc);
    f(&dc);
    dc.SelectObject(old);
    return bmp.Image()->copy();
  };
  const QImage viaBE = draw([&](CDC* dc) { d->DisplayBECharacter(dc, &be, DisplayFill, RGB(0, 0, 0)); });
  const QImage viaZK = draw([&](CDC* dc) { d->DisplayZKCharacter(dc, &zk, 0, RGB(0, 0, 0)); });
  long ink = 0, differ = 0;
  for (int y = 0; y < viaBE.height(); ++y)
    for (int x = 0; x < viaBE.width(); ++x) {
      ink += viaBE.pixel(x, y) != Qt(kWhite);
      differ += viaBE.pixel(x, y) != viaZK.pixel(x, y);
    }
  EXPECT_GT(ink, 1000);
  // The square's edges may differ by the outline pen only.
  EXPECT_LT(differ, ink / 20);
  const CPoint inside = ed->FontToClient(350, 200);
  EXPECT_EQ(viaZK.pixel(inside.x, inside.y), qRgb(0, 0, 0));
  const CPoint outside = ed->FontToClient(650, 200);
  EXPECT_EQ(viaZK.pixel(outside.x, outside.y), Qt(kWhite));
}

// The title shows the number without sign, in decimal and hexadecimal.
TEST_F(EditorDrawing, TitleShowsTheNumberWithoutSign) {
  ViewCharEditor* ed = Open(chared::test::Lmr10(), 65);
  ASSERT_NE(ed, nullptr);
  const std::string docTitle = doc->GetTitle().GetString();
  EXPECT_EQ(ed->ComposeTitle(), docTitle + "--65 (0x41)");
  ed->m_workChar.m_header[ZKCharData::kCharNumber] = 40000;
  EXPECT_EQ(ed->ComposeTitle(), docTitle + "--40000 (0x9C40)");
  drv->Grab(ed);
  std::string shown;
  ed->GetCharFrame()->GetWindowText(shown);
  EXPECT_EQ(shown, docTitle + "--40000 (0x9C40)");
  ed->m_workChar.m_header[ZKCharData::kCharNumber] = 65;
}

// The editor on lmr10's "g" with marks, grid and guides, as a picture
// (CHARED_SHOT_DIR names the folder; the scratch folder otherwise).
TEST_F(EditorDrawing, ScreenshotOfLowercaseG) {
  GlimretSettings& s = glimret::Settings();
  s.SetDefaultSettings();
  const DisplaySettings savedDisplay = s.m_currentDisplay;
  s.m_currentDisplay = s.m_defaultDisplay;
  s.m_currentColours = s.m_defaultColours;
  DisplaySettings& d = s.m_currentDisplay;
  d.IsBaseLineSet = d.IsFrame15000Set = d.IsSideBearingSet = d.IsGridsSet = d.IsMarksSet = 1;
  d.IsYMinMaxSet = 1;
  d.GridSteps = 50;
  d.IsLSBRSBGuideLineSet = 1;
  d.ShowHorzGuideLines = d.ShowVertGuideLines = 1;
  d.DisplayFrameSize = 1000;
  s.SetHorzGuideLines({431, 683});
  s.SetVertGuideLines({60});
  doc = drv->OpenFont(drv->CopyOf(chared::test::Lmr10(), "shot.be"));
  ASSERT_NE(doc, nullptr);
  ViewCharEditor* ed = drv->OpenEditor(doc, 491);  // "g"
  ASSERT_NE(ed, nullptr);
  // The whole letter in view: its box in the middle, a little smaller.
  ed->SetZoom(ed->m_display->m_zoom * 4 / 5);
  const int z = ed->m_display->m_zoom;
  const int cx = (ed->m_workChar.SignedWord(ZKCharData::kXMin) + ed->m_workChar.SignedWord(ZKCharData::kXMax)) / 2;
  const int cy = (ed->m_workChar.SignedWord(ZKCharData::kYMin) + 1000) / 2;
  ed->CenterOnPagePoint(CPoint(MulDiv(cx + ed->m_originX, z, 1000),
                               MulDiv(static_cast<int>(ed->m_pageExtent) - ed->m_originY - cy, z, 1000)));
  const char* dir = std::getenv("CHARED_SHOT_DIR");
  const std::string folder = dir ? dir : chared::test::ScratchDir();
  EXPECT_TRUE(drv->SavePng(ed, folder + "/editor_g.png"));
  if (dir) orl::gui::test::SavePng(*drv->Main(), folder + "/editor_g_frame.png");
  s.FreeGuideLines();
  s.m_currentDisplay = savedDisplay;
}

}  // namespace
