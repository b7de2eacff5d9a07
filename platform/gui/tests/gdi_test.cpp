// Drawing on memory bitmaps: raster operations, fills, mapping modes,
// Bézier curves, bit transfers, text, clipping and object selection.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <vector>

#include "platform/gui/harness.h"

namespace {

// Draws on a memory bitmap and compares single pixels or pixel counts with what the drawing rules
// predict. SetUp selects a 120 x 100 bitmap into dc and paints it white; tests draw through dc and
// read back through Set, Count or Img, which all look at the same pixels. TearDown puts the
// previous bitmap back, and because bmp is declared before dc, the context is destroyed first. A
// separate test without this fixture prints to a PDF file and checks the page handling.
class GdiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    orl::gui::test::InitApplication();
    ASSERT_TRUE(bmp.CreateCompatibleBitmap(nullptr, 120, 100));
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    old = dc.SelectObject(&bmp);
    // A failed assertion in SetUp keeps the test body from running on a context without a bitmap.
    ASSERT_NE(old, nullptr);
    CRect all(0, 0, 120, 100);
    // A new compatible bitmap is black, and the tests look for black marks, so it is painted white
    // first.
    dc.FillSolidRect(&all, RGB(255, 255, 255));
  }
  void TearDown() override { dc.SelectObject(old); }
  // A reference to the bitmap's own image, so pixels set through it are seen by the context too.
  QImage& Img() { return *bmp.Image(); }
  bool Set(int x, int y, COLORREF c = RGB(0, 0, 0)) { return dc.GetPixel(x, y) == c; }
  // COLORREF and QRgb order their channels differently, so the colour is rebuilt with qRgb, and
  // the mask drops the alpha byte before comparing.
  int Count(COLORREF c) {
    int n = 0;
    for (int y = 0; y < Img().height(); ++y)
      for (int x = 0; x < Img().width(); ++x)
        if ((Img().pixel(x, y) & 0xFFFFFF) == (qRgb(GetRValue(c), GetGValue(c), GetBValue(c)) & 0xFFFFFF)) ++n;
    return n;
  }
  CBitmap bmp;
  CDC dc;
  CBitmap* old = nullptr;
};

// Every figure kind drawn with a raster operation that undoes itself.
void DrawEverything(CDC& dc) {
  dc.MoveTo(5, 5);
  dc.LineTo(60, 40);
  dc.LineTo(100, 5);
  // A polyline stays open unless its first point is repeated at the end, as here; Polygon below
  // closes its star by itself.
  POINT poly[] = {{10, 60}, {50, 90}, {90, 60}, {10, 60}};
  dc.Polyline(poly, 4);
  dc.Rectangle(20, 20, 70, 50);
  dc.Ellipse(30, 10, 110, 80);
  POINT star[] = {{60, 10}, {80, 90}, {15, 40}, {105, 40}, {40, 90}};
  dc.Polygon(star, 5);
  POINT bez[] = {{5, 95}, {40, 0}, {80, 110}, {115, 20}};
  dc.PolyBezier(bez, 4);
}

TEST_F(GdiTest, XorTwiceRestoresTheBitmapBitForBit) {
  // A background with every colour channel in use.
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 120; ++x) Img().setPixel(x, y, qRgb(x * 2, y * 2, (x ^ y) & 0xFF));
  // A deep copy, so later drawing cannot change the reference picture.
  const QImage before = Img().copy();
  // Each of the three operations is its own inverse. With R2_XORPEN a red value of 0x40 under the
  // pen's 0x12 becomes 0x52 and then 0x40 again. Pixels hit several times by overlapping figures
  // work out too, because the second pass doubles the number of hits to an even one.
  for (int rop : {R2_XORPEN, R2_NOTXORPEN, R2_NOT}) {
    CPen pen(PS_SOLID, 0, RGB(0x12, 0x34, 0x56));
    CBrush brush(RGB(0xA5, 0x5A, 0x0F));
    CPen* op = dc.SelectObject(&pen);
    CBrush* ob = dc.SelectObject(&brush);
    int oldRop = dc.SetROP2(rop);
    DrawEverything(dc);
    EXPECT_NE(Img(), before) << "rop " << rop << " drew nothing";
    DrawEverything(dc);
    EXPECT_EQ(Img(), before) << "rop " << rop;
    // SetROP2 returns the mode it replaces, so this line restores the old mode and checks that the
    // tested one was in force.
    EXPECT_EQ(dc.SetROP2(oldRop), rop);
    // Put back before pen and brush go out of scope at the end of the pass.
    dc.SelectObject(op);
    dc.SelectObject(ob);
  }
}

TEST_F(GdiTest, FocusRectIsADottedFrameThatASecondCallRemoves) {
  // Right and bottom are exclusive, so the frame runs over x 10 to 19 and y 10 to 15. The dots
  // listed below lie at even distances from the start of their own edge: (10, 15) is one although
  // its coordinates add up to an odd number.
  CRect r(10, 10, 20, 16);
  dc.DrawFocusRect(&r);
  const struct {
    int x, y;
    bool dot;
  } px[] = {
      {10, 10, true}, {11, 10, false}, {12, 10, true},   // top edge, every other pixel
      {10, 15, true}, {11, 15, false},                    // bottom edge (right - 1, bottom - 1 inclusive)
      {10, 12, true}, {10, 11, false}, {19, 12, true},   // left and right edges
      {15, 13, false}, {20, 10, false}, {10, 16, false},  // inside and outside stay
  };
  for (const auto& p : px) EXPECT_EQ(Set(p.x, p.y), p.dot) << p.x << "," << p.y;
  dc.DrawFocusRect(&r);
  EXPECT_EQ(Count(RGB(0, 0, 0)), 0);
}

TEST_F(GdiTest, GetDIBitsGivesRowsThatSetDIBitsToDevicePutsBack) {
  // A 5 x 3 bitmap of distinct colours.
  CBitmap src;
  ASSERT_TRUE(src.CreateCompatibleBitmap(nullptr, 5, 3));
  // Red and blue vary with the column and green with the row, so a swapped channel, row or column
  // shows up as a wrong value.
  auto colour = [](int x, int y) { return qRgb(40 * x, 60 * y, 200 - 30 * x); };
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) src.Image()->setPixel(x, y, colour(x, y));
  // The colour table must follow the header directly, with room for the 256 entries that an 8 bit
  // format can have.
  struct Dib {
    BITMAPINFOHEADER h;
    RGBQUAD colours[256];
  } dib;
  // Without a buffer the call only describes the bitmap in the header, and its size is then used
  // for the real transfer.
  ASSERT_EQ(GetDIBits(dc.GetSafeHdc(), src, 0, 3, nullptr, reinterpret_cast<BITMAPINFO*>(&dib), DIB_RGB_COLORS), 3);
  EXPECT_EQ(dib.h.biWidth, 5);
  EXPECT_EQ(dib.h.biHeight, 3);
  dib.h.biBitCount = 24;
  std::vector<unsigned char> bits(16 * 3);  // rows of 15 bytes padded to 16
  ASSERT_EQ(GetDIBits(dc.GetSafeHdc(), src, 0, 3, bits.data(), reinterpret_cast<BITMAPINFO*>(&dib), DIB_RGB_COLORS), 3);
  // Bottom-up, blue first: row 0 is the image's last row.
  EXPECT_EQ(bits[0], qBlue(colour(0, 2)));
  EXPECT_EQ(bits[2], qRed(colour(0, 2)));
  // Byte 45 is in the third stored row, which is image row 0: 2 x 16 for the rows, 4 x 3 for the
  // pixels before x = 4, and 1 for green after blue.
  EXPECT_EQ(bits[16 * 2 + 3 * 4 + 1], qGreen(colour(4, 0)));
  EXPECT_EQ(bits[15], 0);  // padding
  // Back onto the context at (50, 40): the same pixels, the same way up.
  ASSERT_EQ(SetDIBitsToDevice(dc.GetSafeHdc(), 50, 40, 5, 3, 0, 0, 0, 3, bits.data(),
                              reinterpret_cast<BITMAPINFO*>(&dib), DIB_RGB_COLORS), 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(Img().pixel(50 + x, 40 + y), colour(x, y)) << x << "," << y;
  // Part of the rows: scan lines 1..2 (the upper two rows) from startScan 1.
  EXPECT_EQ(GetDIBits(dc.GetSafeHdc(), src, 1, 5, bits.data(), reinterpret_cast<BITMAPINFO*>(&dib), DIB_RGB_COLORS), 2);
  EXPECT_EQ(bits[0], qBlue(colour(0, 1)));
  ASSERT_EQ(SetDIBitsToDevice(dc.GetSafeHdc(), 70, 40, 5, 2, 0, 1, 1, 2, bits.data(),
                              reinterpret_cast<BITMAPINFO*>(&dib), DIB_RGB_COLORS), 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(Img().pixel(70 + x, 40 + y), colour(x, y)) << x << "," << y;

  // An indexed bitmap gives its own colour table and indexes.
  QImage indexed(4, 2, QImage::Format_Indexed8);
  indexed.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 255, 0)});
  indexed.fill(2);
  indexed.setPixel(1, 0, 1);
  // Going through a PNG file gives a bitmap that was loaded with its indexes and colour table
  // instead of one created for the screen.
  const std::string png = ::testing::TempDir() + "gdi_indexed.png";
  ASSERT_TRUE(indexed.save(QString::fromStdString(png), "PNG"));
  CBitmap pal;
  pal.Attach(LoadImage(nullptr, png.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  ASSERT_NE(pal.m_hObject, nullptr);
  Dib d8;
  // A negative height asks for the rows from the top down, so the odd pixel at (1, 0) is the
  // second byte. Rows of 4 bytes need no padding.
  d8.h.biWidth = 4, d8.h.biHeight = -2, d8.h.biBitCount = 8;  // top-down
  std::vector<unsigned char> px(4 * 2);
  ASSERT_EQ(GetDIBits(dc.GetSafeHdc(), pal, 0, 2, px.data(), reinterpret_cast<BITMAPINFO*>(&d8), DIB_RGB_COLORS), 2);
  EXPECT_EQ(px, (std::vector<unsigned char>{2, 1, 2, 2, 2, 2, 2, 2}));
  EXPECT_EQ(d8.colours[1].rgbBlue, 255);
  EXPECT_EQ(d8.colours[0].rgbRed, 255);
}

TEST_F(GdiTest, LinesLeaveOutTheirEndPointSoVerticesXorOnce) {
  dc.SetROP2(R2_XORPEN);
  CPen white(PS_SOLID, 1, RGB(255, 255, 255));  // XOR with white turns white pixels black
  dc.SelectObject(&white);
  dc.MoveTo(10, 10);
  // This line stops at x = 49 and the next one starts by drawing (50, 10). If both drew the
  // corner, the second XOR would turn it white again.
  dc.LineTo(50, 10);
  dc.LineTo(50, 50);
  EXPECT_TRUE(Set(10, 10));
  EXPECT_TRUE(Set(49, 10));
  EXPECT_TRUE(Set(50, 10));   // the shared vertex: drawn once, by the second line
  EXPECT_TRUE(Set(50, 49));
  EXPECT_FALSE(Set(50, 50));  // the end point is left out
  // The current position still moves to the end point that was not drawn.
  EXPECT_EQ(dc.GetCurrentPosition(), CPoint(50, 50));
}

TEST_F(GdiTest, RectanglesCoverLeftToRightMinusOne) {
  struct Case {
    const char* what;
    bool nullPen;
    int lastFilledX;  // inclusive
  };
  // With a pen the outline takes the last column and row, so 10 to 20 covers 10 to 19. The null
  // pen draws no outline and the fill ends one pixel earlier, at 18.
  for (Case c : {Case{"with a pen", false, 19}, Case{"with the null pen", true, 18}}) {
    CRect all(0, 0, 120, 100);
    dc.FillSolidRect(&all, RGB(255, 255, 255));
    CBrush black(RGB(0, 0, 0));
    dc.SelectObject(&black);
    if (c.nullPen) dc.SelectStockObject(NULL_PEN);
    else dc.SelectStockObject(BLACK_PEN);
    dc.Rectangle(10, 10, 20, 20);
    EXPECT_TRUE(Set(10, 10)) << c.what;
    EXPECT_TRUE(Set(c.lastFilledX, c.lastFilledX)) << c.what;
    EXPECT_FALSE(Set(c.lastFilledX + 1, 15)) << c.what;
    EXPECT_FALSE(Set(15, c.lastFilledX + 1)) << c.what;
    // Takes the black brush out of the context before it is destroyed at the end of the pass.
    dc.SelectStockObject(WHITE_BRUSH);
  }
  CRect all(0, 0, 120, 100);
  dc.FillSolidRect(&all, RGB(255, 255, 255));
  CBrush red(RGB(255, 0, 0));
  CRect r(30, 30, 40, 35);
  dc.FillRect(&r, &red);
  EXPECT_EQ(Count(RGB(255, 0, 0)), 50);  // 10 × 5: right and bottom edges outside
}

TEST_F(GdiTest, AlternateAndWindingFillsOfAPentagramDiffer) {
  // Each edge skips a neighbouring tip, so the edges cross and enclose a pentagon in the middle,
  // the area where the two fill modes differ.
  POINT star[] = {{60, 5}, {90, 95}, {10, 35}, {110, 35}, {30, 95}};
  CBrush black(RGB(0, 0, 0));
  dc.SelectObject(&black);
  // Without an outline the two pixel counts compare the filled areas alone.
  dc.SelectStockObject(NULL_PEN);
  EXPECT_EQ(dc.GetPolyFillMode(), ALTERNATE);
  dc.Polygon(star, 5);
  EXPECT_FALSE(Set(60, 50));  // the centre is covered twice: empty with ALTERNATE
  EXPECT_TRUE(Set(60, 15));   // a point of the star
  int alternate = Count(RGB(0, 0, 0));
  CRect all(0, 0, 120, 100);
  dc.FillSolidRect(&all, RGB(255, 255, 255));
  dc.SetPolyFillMode(WINDING);
  dc.Polygon(star, 5);
  EXPECT_TRUE(Set(60, 50));   // filled with WINDING
  EXPECT_TRUE(Set(60, 15));
  EXPECT_GT(Count(RGB(0, 0, 0)), alternate);
}

TEST_F(GdiTest, IsotropicMappingKeepsOneScaleAndBezierLandsWhereLPtoDPSays) {
  dc.SetMapMode(MM_ISOTROPIC);
  dc.SetWindowExt(1000, 1000);
  // The window extent is set first because this call fits the viewport to it. The scales would be
  // 0.2 across and 0.1 down; the smaller one wins, so the x extent becomes 100 while the y extent
  // keeps its minus sign.
  dc.SetViewportExt(200, -100);  // the x extent shrinks to keep the scale
  EXPECT_EQ(dc.GetViewportExt(), CSize(100, -100));
  dc.SetViewportOrg(10, 95);
  POINT bez[] = {{0, 0}, {0, 800}, {800, 800}, {800, 0}};
  CPen pen(PS_SOLID, 0, RGB(0, 0, 0));
  dc.SelectObject(&pen);
  ASSERT_TRUE(dc.PolyBezier(bez, 4));
  POINT dev[4];
  // LPtoDP converts in place, so a copy is mapped and the logical points remain for the round trip
  // at the end.
  std::copy(bez, bez + 4, dev);
  dc.LPtoDP(dev, 4);
  EXPECT_EQ(dev[0].x, 10);
  EXPECT_EQ(dev[0].y, 95);
  EXPECT_EQ(dev[3].x, 90);
  // The curve starts at the mapped start point and passes B(0.5) of the
  // mapped control points.
  EXPECT_EQ(Img().pixel(dev[0].x, dev[0].y) & 0xFFFFFF, 0u);
  // At the middle of a cubic curve the control points weigh 1, 3, 3 and 1 eighths. The mapped
  // points (10, 95), (10, 15), (90, 15) and (90, 95) give x = 400 / 8 = 50 and y = 280 / 8 = 35.
  double mx = (dev[0].x + 3.0 * dev[1].x + 3.0 * dev[2].x + dev[3].x) / 8;
  double my = (dev[0].y + 3.0 * dev[1].y + 3.0 * dev[2].y + dev[3].y) / 8;
  // Any black pixel in the 3 x 3 block around that point counts, which leaves room for rounding in
  // the curve.
  bool near = false;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if ((Img().pixel(static_cast<int>(mx) + dx, static_cast<int>(my) + dy) & 0xFFFFFF) == 0) near = true;
  EXPECT_TRUE(near);
  // DPtoLP undoes LPtoDP on these points.
  dc.DPtoLP(dev, 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(dev[i].x, bez[i].x);
    EXPECT_EQ(dev[i].y, bez[i].y);
  }
}

TEST_F(GdiTest, MappingModes) {
  struct Case {
    int mode;
    POINT logical;
    POINT device;
  };
  // 96 pixels an inch; the metric modes have y upwards.
  std::vector<Case> cases = {
      {MM_TEXT, {12, 34}, {12, 34}},
      {MM_LOMETRIC, {254, -254}, {96, 96}},     // 25.4 mm
      {MM_HIMETRIC, {2540, 0}, {96, 0}},
      {MM_LOENGLISH, {100, -50}, {96, 48}},     // 1 inch, half an inch
      {MM_HIENGLISH, {500, 0}, {48, 0}},
      {MM_TWIPS, {1440, -720}, {96, 48}},
  };
  // The device values follow from the unit of each mode. In MM_LOENGLISH a unit is 0.01 inch, so
  // 100 gives 96 pixels and -50 gives 48 pixels downwards; in MM_TWIPS 1440 units make the inch.
  for (const Case& c : cases) {
    dc.SetMapMode(c.mode);
    POINT p = c.logical;
    dc.LPtoDP(&p);
    EXPECT_EQ(p.x, c.device.x) << c.mode;
    EXPECT_EQ(p.y, c.device.y) << c.mode;
  }
  // Window and viewport origins and extents in the anisotropic mode.
  dc.SetMapMode(MM_ANISOTROPIC);
  // The point (110, 120) lies 10 and 20 units from the window origin. The scales are 30 / 10 = 3
  // and -40 / 20 = -2, which gives 5 + 30 = 35 and 6 - 40 = -34.
  dc.SetWindowOrg(100, 100);
  dc.SetWindowExt(10, 20);
  dc.SetViewportOrg(5, 6);
  dc.SetViewportExt(30, -40);
  POINT p{110, 120};
  dc.LPtoDP(&p);
  EXPECT_EQ(p.x, 5 + 30);
  EXPECT_EQ(p.y, 6 - 40);
  SIZE s{10, 20};
  // A size has no position, so the origins play no part, and it comes out positive although the y
  // scale is negative.
  dc.LPtoDP(&s);
  EXPECT_EQ(s.cx, 30);
  EXPECT_EQ(s.cy, 40);
  // Extents only change in the two scalable modes.
  dc.SetMapMode(MM_TEXT);
  dc.SetWindowExt(5, 5);
  EXPECT_EQ(dc.GetWindowExt(), CSize(1, 1));
}

TEST_F(GdiTest, BitBltAndStretchBlt) {
  CBitmap src;
  ASSERT_TRUE(src.CreateCompatibleBitmap(nullptr, 4, 2));
  CDC sdc;
  sdc.CreateCompatibleDC(&dc);
  CBitmap* sold = sdc.SelectObject(&src);
  sdc.SetPixel(0, 0, RGB(255, 0, 0));
  sdc.SetPixel(3, 1, RGB(0, 0, 255));
  BITMAP bm;
  src.GetBitmap(&bm);
  EXPECT_EQ(bm.bmWidth, 4);
  EXPECT_EQ(bm.bmHeight, 2);
  ASSERT_TRUE(dc.BitBlt(10, 10, 4, 2, &sdc, 0, 0, SRCCOPY));
  EXPECT_TRUE(Set(10, 10, RGB(255, 0, 0)));
  EXPECT_TRUE(Set(13, 11, RGB(0, 0, 255)));
  EXPECT_TRUE(Set(11, 10, RGB(0, 0, 0)));  // the compatible bitmap starts black
  EXPECT_TRUE(Set(14, 10, RGB(255, 255, 255)));
  const QImage before = Img().copy();
  // SRCINVERT is an XOR of source and destination, so the second transfer cancels the first.
  dc.BitBlt(0, 0, 4, 2, &sdc, 0, 0, SRCINVERT);
  dc.BitBlt(0, 0, 4, 2, &sdc, 0, 0, SRCINVERT);
  EXPECT_EQ(Img(), before);
  // Doubling maps source pixel (0, 0) to x and y 20 to 21 and (3, 1) to x 26 to 27, y 22 to 23.
  // Column 22 already belongs to the black pixel beside the red one.
  ASSERT_TRUE(dc.StretchBlt(20, 20, 8, 4, &sdc, 0, 0, 4, 2, SRCCOPY));
  EXPECT_TRUE(Set(21, 21, RGB(255, 0, 0)));  // each source pixel is 2 × 2
  EXPECT_TRUE(Set(27, 23, RGB(0, 0, 255)));
  EXPECT_TRUE(Set(22, 21, RGB(0, 0, 0)));
  EXPECT_FALSE(dc.BitBlt(0, 0, 4, 2, &sdc, 0, 0, 0x12345678));  // an unknown operation
  // Frees src from its context before both are destroyed.
  sdc.SelectObject(sold);
  ASSERT_TRUE(orl::gui::test::SavePng(bmp, ORL_BINARY_DIR "/gdi_bitblt.png"));
}

TEST_F(GdiTest, TextDrawsInsideItsExtent) {
  CFont font;
  // The size is in tenths of a point, so 100 is a 10 point font.
  ASSERT_TRUE(font.CreatePointFont(100, "MS Sans Serif"));
  dc.SelectObject(&font);
  dc.SetTextColor(RGB(0, 0, 0));
  // Keeps the text background unpainted, so that only the glyphs can darken pixels.
  dc.SetBkMode(TRANSPARENT);
  CSize ext = dc.GetTextExtent("Hamburg");
  EXPECT_GT(ext.cx, 30);
  EXPECT_GT(ext.cy, 8);
  dc.TextOut(5, 5, "Hamburg");
  int inside = 0, outside = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 120; ++x) {
      // The threshold passes over light edge pixels from smoothing and counts only clearly dark
      // ones.
      bool dark = qGray(Img().pixel(x, y)) < 128;
      bool in = x >= 5 && x < 5 + ext.cx && y >= 5 && y < 5 + ext.cy;
      (in ? inside : outside) += dark;
    }
  EXPECT_GT(inside, 20);
  EXPECT_EQ(outside, 0);
  TEXTMETRIC tm;
  ASSERT_TRUE(dc.GetTextMetrics(&tm));
  EXPECT_EQ(tm.tmHeight, ext.cy);
}

TEST_F(GdiTest, ClippingAndSavedStates) {
  CRgn clip;
  clip.CreateRectRgn(0, 0, 30, 100);
  // Saved before the clip region, brush and pen are selected, so one RestoreDC undoes all three.
  int saved = dc.SaveDC();
  dc.SelectClipRgn(&clip);
  CBrush black(RGB(0, 0, 0));
  dc.SelectObject(&black);
  dc.SelectStockObject(NULL_PEN);
  // Reaches past x = 30 on purpose: the region's right edge is exclusive, so column 29 is painted
  // and column 30 is not.
  dc.Rectangle(10, 10, 60, 20);
  EXPECT_TRUE(Set(29, 15));
  EXPECT_FALSE(Set(30, 15));
  CRect box;
  EXPECT_EQ(dc.GetClipBox(&box), SIMPLEREGION);
  EXPECT_EQ(box, CRect(0, 0, 30, 100));
  EXPECT_TRUE(dc.RestoreDC(saved));
  dc.Rectangle(10, 30, 60, 40);  // no clip and the white brush again
  EXPECT_FALSE(Set(40, 35));
  EXPECT_FALSE(dc.RestoreDC(-1));  // nothing saved any more
}

TEST_F(GdiTest, SelectedObjectsOutliveTheirWrapper) {
  {
    CPen red(PS_SOLID, 0, RGB(255, 0, 0));
    dc.SelectObject(&red);
  }  // deleted while selected: the DC keeps drawing with it safely
  dc.MoveTo(0, 50);
  dc.LineTo(50, 50);
  EXPECT_TRUE(Set(10, 50, RGB(255, 0, 0)));
  CPen blue(PS_SOLID, 0, RGB(0, 0, 255));
  // The returned pointer stands for the red pen, whose own wrapper is already gone; it must still
  // be usable to read the colour and to select the pen again.
  CPen* previous = dc.SelectObject(&blue);
  ASSERT_NE(previous, nullptr);
  LOGPEN lp;
  previous->GetLogPen(&lp);
  EXPECT_EQ(lp.lopnColor, RGB(255, 0, 0));
  // For a wrapper that is still alive, SelectObject gives back that very object.
  EXPECT_EQ(dc.SelectObject(previous), &blue);
}

}  // namespace

#include <QFile>
#include <QPrinter>

namespace {

TEST(PrinterDc, PagesGoToTheDeviceWithItsResolution) {
  orl::gui::test::InitApplication();
  const QString path = QStringLiteral(ORL_BINARY_DIR "/printer_dc.pdf");
  // Removes an earlier result, so the checks at the end read only what this run printed.
  QFile::remove(path);
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(path);
  CDC dc;
  ASSERT_TRUE(dc.AttachDevice(&printer, true));
  EXPECT_TRUE(dc.IsPrinting());
  EXPECT_EQ(dc.GetDeviceCaps(TECHNOLOGY), DT_RASPRINTER);
  int dpi = dc.GetDeviceCaps(LOGPIXELSX);
  EXPECT_EQ(dpi, printer.logicalDpiX());
  EXPECT_GT(dc.GetDeviceCaps(HORZSIZE), 150);  // a page is wider than 15 cm
  EXPECT_EQ(dc.StartDoc("test"), 1);
  EXPECT_EQ(dc.StartPage(), 1);
  dc.SetMapMode(MM_LOMETRIC);
  POINT p{254, -254};  // one inch right and down
  // 254 units of a tenth of a millimetre are one inch, so the result has to equal the resolution
  // whatever the printer offers.
  dc.LPtoDP(&p);
  EXPECT_EQ(p.x, dpi);
  dc.Rectangle(100, -100, 1000, -600);
  dc.TextOut(100, -700, "page one");
  EXPECT_EQ(dc.EndPage(), 1);
  EXPECT_EQ(dc.StartPage(), 1);
  dc.TextOut(100, -100, "page two");
  EXPECT_EQ(dc.EndPage(), 1);
  EXPECT_EQ(dc.EndDoc(), 1);
  // The file is read only after EndDoc, when the document is complete.
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QByteArray pdf = f.readAll();
  EXPECT_TRUE(pdf.startsWith("%PDF"));
  // The character after "Page" is part of each pattern so that the page tree's "/Type /Pages" is
  // not counted as a page.
  EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), 2);
}

}  // namespace

namespace {

TEST_F(GdiTest, StretchDibitsDrawsBottomUpIndexedRowsWithSrcAnd) {
  // A 3 × 2 DIB of 8 bits: bottom row first, rows padded to 4 bytes.
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD colors[2];
  } info;
  info.h.biWidth = 3;
  info.h.biHeight = 2;
  info.h.biBitCount = 8;
  // Limits the colour table to the two entries that the structure holds.
  info.h.biClrUsed = 2;
  // The members of RGBQUAD run blue, green, red, so 255 in third place is red.
  info.colors[0] = RGBQUAD{0, 0, 255, 0};      // red
  info.colors[1] = RGBQUAD{255, 255, 255, 0};  // white
  const BYTE bits[8] = {0, 1, 1, 0, /* top row: */ 1, 1, 0, 0};
  CRect all(0, 0, 120, 100);
  // On a green ground the AND tells the two colours apart: white leaves green, red leaves black.
  dc.FillSolidRect(&all, RGB(0, 255, 0));
  int rows = StretchDIBits(dc.GetSafeHdc(), 10, 10, 6, 4, 0, 0, 3, 2, bits,
                           reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCAND);
  // The result counts the source rows read, not the four rows painted.
  EXPECT_EQ(rows, 2);
  // Top row: white, white, red; bottom row: red, white, white; each 2 × 2.
  EXPECT_TRUE(Set(10, 10, RGB(0, 255, 0)));  // white AND green = green
  EXPECT_TRUE(Set(14, 10, RGB(0, 0, 0)));    // red AND green = black
  EXPECT_TRUE(Set(10, 12, RGB(0, 0, 0)));
  EXPECT_TRUE(Set(15, 13, RGB(0, 255, 0)));
  // A layout that is not read draws nothing.
  info.h.biBitCount = 16;
  EXPECT_EQ(StretchDIBits(dc.GetSafeHdc(), 0, 0, 3, 2, 0, 0, 3, 2, bits,
                          reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY), 0);
}

TEST_F(GdiTest, LoadImageKeepsTheColourTableOfAnIndexedFile) {
  QImage indexed(4, 4, QImage::Format_Indexed8);
  indexed.setColorTable({qRgb(0, 0, 0), qRgb(10, 20, 30), qRgb(255, 255, 255)});
  indexed.fill(1);
  std::string path = ORL_BINARY_DIR "/indexed_test.bmp";
  ASSERT_TRUE(indexed.save(QString::fromStdString(path), "BMP"));
  HGDIOBJ h = LoadImage(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
  ASSERT_NE(h, nullptr);
  // This bitmap and the old pointer below hide the fixture's members of the same names, so the
  // fixture's own bitmap stays selected in dc.
  CBitmap bmp;
  bmp.Attach(h);
  CDC mem;
  mem.CreateCompatibleDC(&dc);
  CBitmap* old = mem.SelectObject(&bmp);
  RGBQUAD table[4];
  // Four entries are asked for and at least three expected, because the file may store a longer
  // table than the three colours set above.
  EXPECT_GE(GetDIBColorTable(mem.GetSafeHdc(), 0, 4, table), 3u);
  EXPECT_EQ(table[1].rgbRed, 10);
  EXPECT_EQ(table[1].rgbBlue, 30);
  EXPECT_EQ(mem.GetPixel(2, 2), RGB(10, 20, 30));
  // Takes the loaded bitmap out of the context before both are destroyed.
  mem.SelectObject(old);
  EXPECT_EQ(LoadImage(nullptr, "/no/such/file.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
}

}  // namespace
