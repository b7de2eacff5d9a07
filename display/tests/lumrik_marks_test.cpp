// Lumrik: point marks, selection squares, cell drawing, guides, frames and
// grids, and the twins of the exports in the display-routine base.
#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <string>
#include <vector>

#include "display/lumrik.h"
#include "display/tests/char_builder.h"
#include "memory/haspin/haspin.h"
#include "memory/haspin/haspin_data.h"
#include "outside/jastro/jastro_edit.h"
#include "platform/gui/harness.h"

namespace {

using namespace lumrik_test;

constexpr COLORREF kBack = RGB(128, 128, 128);
constexpr COLORREF kStartC = RGB(0, 0, 255), kCornerC = RGB(0, 160, 0), kCurveC = RGB(200, 0, 200),
                   kTangentC = RGB(0, 200, 200);

// A memory bitmap with its context.
struct Canvas {
  explicit Canvas(int w = 120, int h = 120) : w(w), h(h) {
    orl::gui::test::InitApplication();
    bmp.CreateCompatibleBitmap(nullptr, w, h);
    dc.CreateCompatibleDC(nullptr);
    old = dc.SelectObject(&bmp);
    Clear();
  }
  ~Canvas() { dc.SelectObject(old); }
  void Clear() {
    CRect all(0, 0, w, h);
    dc.FillSolidRect(&all, kBack);
  }
  QImage Image() { return bmp.Image()->copy(); }
  // Logical y up: device y = h - y.
  void FlipY(int origin = -1) {
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(1, 1);
    dc.SetViewportExt(1, -1);
    dc.SetViewportOrg(0, origin < 0 ? h : origin);
  }
  int w, h;
  CBitmap bmp;
  CDC dc;
  CBitmap* old = nullptr;
};

// Pixels that differ between two images.
int Diff(const QImage& a, const QImage& b) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

// Draws `figure` on the context with a width-w pen and (optionally) a solid
// brush and a raster operation, as the Parts' figures are defined.
void With(CDC& dc, int penWidth, COLORREF pen, const COLORREF* brush, int rop, const std::function<void()>& figure) {
  const int saved = dc.SaveDC();
  CPen p;
  p.CreatePen(PS_SOLID, penWidth, pen);
  dc.SelectObject(&p);
  CBrush b;
  if (brush) {
    b.CreateSolidBrush(*brush);
    dc.SelectObject(&b);
  }
  if (rop) dc.SetROP2(rop);
  figure();
  dc.RestoreDC(saved);
}

// A contour with one point of each kind: a start, a corner, a cubic section
// (two controls) into a tangent point, and back to the start.
Contour EveryKind() {
  Contour c;
  c.pts = {{12, 20, 20}, {13, 60, 20}, {14, 80, 40}, {14, 80, 70}, {15, 60, 90}, {13, 20, 90}, {13, 20, 20}};
  return c;
}

TEST(LumrikMarks, ExportedMarksLieOnTheirBoxes) {
  // W = V: s = 2.5 + 0.5 = 3, t = 3.5; boxes by truncation toward zero.
  auto ch = MakeChar({EveryKind()});
  Canvas got, want;
  Lumrik_ShowBeCharMarks(&got.dc, ch.get(), kStartC, kCornerC, kCurveC, kTangentC, 10, 1.0f);
  EXPECT_EQ(colStartColor, kStartC);
  EXPECT_EQ(colCornerColor, kCornerC);
  EXPECT_EQ(colCurveColor, kCurveC);
  EXPECT_EQ(colTangentColor, kTangentC);
  CDC& d = want.dc;
  // Start at (20, 20): direction (1, 0) scaled to 3s = 9: (dx, dy) = (9, 0).
  With(d, 0, kStartC, &kStartC, 0, [&] {
    d.MoveTo(20, 20);
    d.LineTo(20 + 0 + 9, 20 - 18 + 0);
    d.LineTo(20 + 0 + 18, 20 - 18 + 0);
  });
  With(d, 0, kCornerC, &kCornerC, 0, [&] { d.Rectangle(57, 17, 63, 23); });
  // Controls: the first to the previous anchor, the second to the next.
  With(d, 0, kCurveC, &kCurveC, 0, [&] { d.Ellipse(77, 37, 83, 43); });
  With(d, 0, RGB(255, 0, 0), nullptr, 0, [&] {
    d.MoveTo(80, 40);
    d.LineTo(60, 20);
  });
  With(d, 0, kCurveC, &kCurveC, 0, [&] { d.Ellipse(77, 67, 83, 73); });
  With(d, 0, RGB(255, 0, 0), nullptr, 0, [&] {
    d.MoveTo(80, 70);
    d.LineTo(60, 90);
  });
  With(d, 0, kTangentC, nullptr, 0, [&] { d.Ellipse(56, 86, 63, 93); });  // t = 3.5: 56.5 .. 63.5 truncated
  With(d, 0, kCornerC, &kCornerC, 0, [&] { d.Rectangle(17, 87, 23, 93); });
  With(d, 0, kCornerC, &kCornerC, 0, [&] { d.Rectangle(17, 17, 23, 23); });
  EXPECT_EQ(Diff(got.Image(), want.Image()), 0);
  EXPECT_EQ(got.dc.GetROP2(), R2_COPYPEN);
}

TEST(LumrikMarks, PrintingSizesFromMillimetres) {
  // A printing context of 10 device pixels a millimetre, W = V, size 1.0:
  // the member's marks use s = 10, the export's s = 5.
  orl::gui::test::InitApplication();
  auto ch = MakeChar({Contour{{{12, 40, 40}, {13, 40, 40}}}});
  QImage page(100, 100, QImage::Format_RGB32), expected(100, 100, QImage::Format_RGB32);
  for (QImage* img : {&page, &expected}) {
    img->setDotsPerMeterX(10000);
    img->setDotsPerMeterY(10000);
  }
  struct Case {
    bool member;
    int s;
  };
  for (const Case c : {Case{true, 10}, Case{false, 5}}) {
    page.fill(Qt::white);
    expected.fill(Qt::white);
    CDC dc, ref;
    ASSERT_TRUE(dc.AttachDevice(&page, true));
    ASSERT_TRUE(ref.AttachDevice(&expected, false));
    ASSERT_TRUE(dc.IsPrinting());
    ASSERT_EQ(dc.GetDeviceCaps(HORZRES) / dc.GetDeviceCaps(HORZSIZE), 10);
    Lumrik lum;
    lum.m_zoomScreen = 1000;
    lum.m_yOrigin = 80;  // font (40, 40) at device (40, 40)
    if (c.member) lum.DrawMarksOnDevice(&dc, ch.get(), kStartC, kCornerC, kCurveC, kTangentC, 0, 1, 1.0f);
    else Lumrik_ShowBeCharMarks(&dc, ch.get(), kStartC, kCornerC, kCurveC, kTangentC, 10, 1.0f);
    dc.DeleteDC();
    // The corner's square, half side s; nothing of it beyond.
    const int lo = 40 - c.s, hi = 40 + c.s;
    EXPECT_EQ(QColor(page.pixel(lo, 40)), QColor(0, 160, 0)) << c.s;
    EXPECT_EQ(QColor(page.pixel(40, hi - 1)), QColor(0, 160, 0)) << c.s;
    EXPECT_EQ(QColor(page.pixel(lo - 1, 40)), QColor(Qt::white)) << c.s;
    EXPECT_EQ(QColor(page.pixel(40, hi + 1)), QColor(Qt::white)) << c.s;
  }
}

TEST(LumrikMarks, MemberMarksAndTheirEdgeCases) {
  auto ch = MakeChar({EveryKind()});
  Canvas a, b;
  Lumrik lum;
  lum.m_zoomScreen = 1000;
  lum.m_yOrigin = 120;
  // last 0, or first above last: nothing, even for the one-point range at 0.
  lum.DrawMarksOnDevice(&a.dc, ch.get(), kStartC, kCornerC, kCurveC, kTangentC, 0, 0, 1.0f);
  lum.DrawMarksOnDevice(&a.dc, ch.get(), kStartC, kCornerC, kCurveC, kTangentC, 5, 2, 1.0f);
  EXPECT_EQ(Diff(a.Image(), b.Image()), 0);
  // The whole contour through the character's marks equals the range 0..6.
  lum.ShowBeCharMarks(&a.dc, ch.get(), kStartC, kCornerC, kCurveC, kTangentC, 10, 1.0f);
  lum.DrawMarksOnDevice(&b.dc, ch.get(), kStartC, kCornerC, kCurveC, kTangentC, 0, 6, 1.0f);
  EXPECT_EQ(Diff(a.Image(), b.Image()), 0);
  EXPECT_GT(Diff(a.Image(), Canvas().Image()), 40);
  // The corner at (60, 20) is drawn by DrawBEMarks in the corner colours.
  EXPECT_EQ(a.dc.GetPixel(60, 100), kCornerC);
  EXPECT_EQ(pk[4], 15);  // Haspin's kinds point at the character's
}

TEST(LumrikMarks, PartlySelectedContourMarksOnlyItsSections) {
  // A corner between two cubic sections is the only selected point: the
  // seven points of those sections are marked, nothing else.
  Contour c = Pattern("ACCACCACCA");
  c.pts[6].sel = 1;
  auto ch = MakeChar({c});
  Canvas a, b;
  Lumrik lum;
  lum.m_zoomScreen = 1000;
  lum.m_yOrigin = 110;
  lum.ShowBeContourMarks(&a.dc, ch.get(), 0, kStartC, kCornerC, kCurveC, kTangentC, 10, 1.0f, 0);
  lum.DrawMarksOnDevice(&b.dc, ch.get(), kStartC, kCornerC, kCurveC, kTangentC, 3, 9, 1.0f);
  EXPECT_EQ(Diff(a.Image(), b.Image()), 0);
  Canvas whole;
  lum.ShowBeContourMarks(&whole.dc, ch.get(), 0, kStartC, kCornerC, kCurveC, kTangentC, 10, 1.0f, 1);
  EXPECT_GT(Diff(whole.Image(), a.Image()), 0);
}

TEST(LumrikMarks, StartMarkFollowsThePointAfterACoincidentNext) {
  Contour c;
  c.pts = {{12, 30, 30}, {13, 30, 30}, {13, 30, 80}, {13, 30, 30}};
  Contour d;
  d.pts = {{12, 30, 30}, {13, 30, 80}, {13, 30, 30}};
  auto a = MakeChar({c}), b = MakeChar({d});
  Canvas ca, cb;
  Lumrik_ShowBeContourMarks(&ca.dc, a.get(), 0, kStartC, kBack, kBack, kBack, 10, 1.0f);
  Lumrik_ShowBeContourMarks(&cb.dc, b.get(), 0, kStartC, kBack, kBack, kBack, 10, 1.0f);
  EXPECT_EQ(Diff(ca.Image(), cb.Image()), 0);
  EXPECT_GT(Diff(ca.Image(), Canvas().Image()), 0);
}

TEST(LumrikMarks, SingleMarksAndNotXorDrawingsRestoreTheBitmap) {
  auto ch = MakeChar({EveryKind()});
  Contour sel = EveryKind();
  for (Pt& p : sel.pts) p.sel = 1;
  auto chosen = MakeChar({sel});
  Canvas c;
  Lumrik lum;
  lum.m_zoomScreen = 1000;
  lum.m_yOrigin = 120;
  // A pattern under the marks, so that NOT-XOR shows.
  for (int y = 0; y < 120; y += 3) {
    CRect r(0, y, 120, y + 1);
    c.dc.FillSolidRect(&r, RGB(y * 2, 255 - y, 40));
  }
  const QImage before = c.Image();
  std::vector<std::function<void()>> draws = {
      [&] { lum.DrawCurSelPoint(&c.dc, 50, 50); },
      [&] { lum.DrawCurrentDigPoint(&c.dc, 51, 48); },
      [&] { lum.DrawBECorner(&c.dc, 30, 70); },
      [&] { lum.DrawBETangent(&c.dc, 70, 30); },
      [&] { Lumrik_ImproverMarks(&c.dc, 40, 40, 0, 1, 6, RGB(255, 0, 0)); },
      [&] { Lumrik_ImproverMarks(&c.dc, 44, 44, 1, 0, 6, RGB(0, 0, 255)); },
      [&] { lum.ImproverMarks(&c.dc, 60, 60, 0, 1, 5.0f, RGB(255, 0, 0)); },
      [&] { Lumrik_DrawSelectedChar(&c.dc, chosen.get(), RGB(0, 0, 0)); },
      [&] { Lumrik_DrawPointsSelected(&c.dc, chosen.get(), RGB(255, 255, 0)); },
      [&] { Lumrik_DrawSelectedPoint(&c.dc, ch.get(), 3, RGB(10, 20, 30)); },
      [&] { Lumrik_DrawSelectedPoints(&c.dc, ch.get(), 1, 4, RGB(0, 90, 0)); },
      [&] { lum.DrawSelectedChar(&c.dc, chosen.get(), RGB(0, 0, 0)); },
      [&] { lum.DrawSelectedPoint(&c.dc, ch.get(), 2, RGB(0, 0, 0)); },
      [&] { Lumrik_DisplayCharacterROP(&c.dc, ch.get(), DisplayOutline, RGB(9, 9, 9)); },
  };
  for (std::size_t i = 0; i < draws.size(); ++i) {
    draws[i]();
    EXPECT_GT(Diff(c.Image(), before), 0) << i;
    draws[i]();
    EXPECT_EQ(Diff(c.Image(), before), 0) << i;
    EXPECT_EQ(c.dc.GetROP2(), R2_COPYPEN) << i;
  }
  // Shape 2 changes nothing.
  Lumrik_ImproverMarks(&c.dc, 40, 40, 2, 1, 6, RGB(255, 0, 0));
  lum.ImproverMarks(&c.dc, 40, 40, 2, 1, 6.0f, RGB(255, 0, 0));
  EXPECT_EQ(Diff(c.Image(), before), 0);
  // The digitizer start mark is drawn with the context's raster operation:
  // red, with its diagonals through the centre.
  lum.DrawBEStartDigitizerMark(&c.dc, 60, 60);
  EXPECT_EQ(c.dc.GetPixel(62, 58), RGB(255, 0, 0));
  EXPECT_EQ(c.dc.GetPixel(58, 62), RGB(255, 0, 0));
}

TEST(LumrikMarks, SelectionSquaresOfTheExports) {
  Contour s = EveryKind();
  s.pts[1].sel = 1;
  s.pts[6].sel = 1;  // the closing copy: never marked by the contour
  auto ch = MakeChar({s});
  struct Case {
    const char* name;
    std::function<void(CDC&)> draw, expected;
  };
  const COLORREF k = RGB(0, 0, 0);
  const std::vector<Case> cases = {
      {"contour", [&](CDC& d) { Lumrik_DrawSelectedContour(&d, ch.get(), 0, k); },
       [&](CDC& d) { Lumrik_DrawSelectedPoint(&d, ch.get(), 1, k); }},
      {"points selected", [&](CDC& d) { Lumrik_DrawPointsSelected(&d, ch.get(), k); },
       [&](CDC& d) {
         Lumrik_DrawSelectedPoint(&d, ch.get(), 1, k);
         Lumrik_DrawSelectedPoint(&d, ch.get(), 6, k);
       }},
      {"forward range", [&](CDC& d) { Lumrik_DrawSelectedPoints(&d, ch.get(), 2, 4, k); },
       [&](CDC& d) {
         for (int i = 2; i <= 4; ++i) Lumrik_DrawSelectedPoint(&d, ch.get(), i, k);
       }},
      // from = to: S..from, from..E, then S once more.
      {"from = to", [&](CDC& d) { Lumrik_DrawSelectedPoints(&d, ch.get(), 3, 3, k); },
       [&](CDC& d) {
         for (int i : {0, 1, 2, 3, 3, 4, 5, 6, 0}) Lumrik_DrawSelectedPoint(&d, ch.get(), i, k);
       }},
      {"backward range", [&](CDC& d) { Lumrik_DrawSelectedPoints(&d, ch.get(), 4, 2, k); },
       [&](CDC& d) {
         for (int i : {0, 1, 2, 4, 5, 6, 0}) Lumrik_DrawSelectedPoint(&d, ch.get(), i, k);
       }},
  };
  for (const Case& c : cases) {
    Canvas a, b;
    c.draw(a.dc);
    c.expected(b.dc);
    EXPECT_EQ(Diff(a.Image(), b.Image()), 0) << c.name;
  }
  // One mark: the square (X - 4, Y - 4) to (X + 4, Y + 4) and the
  // inverting ring (X - 6, Y - 6) to (X + 6, Y + 6) at W = V.
  Canvas one, ref;
  Lumrik_DrawSelectedPoint(&one.dc, ch.get(), 1, k);
  const COLORREF kk = k;
  With(ref.dc, 1, k, &kk, R2_NOTXORPEN, [&] { ref.dc.Rectangle(56, 16, 64, 24); });
  With(ref.dc, 1, RGB(0, 0, 0), nullptr, R2_NOTXORPEN, [&] {
    ref.dc.SelectStockObject(NULL_BRUSH);
    ref.dc.Rectangle(54, 14, 66, 26);
  });
  EXPECT_EQ(Diff(one.Image(), ref.Image()), 0);
  // On white, a light grey selection colour shows: the ring is black.
  {
    Canvas grey;
    CRect all(0, 0, grey.w, grey.h);
    grey.dc.FillSolidRect(&all, RGB(255, 255, 255));
    Lumrik_DrawSelectedPoint(&grey.dc, ch.get(), 1, RGB(0xC0, 0xC0, 0xC0));
    int dark = 0, marked = 0;
    for (int y = 10; y < 30; ++y)
      for (int x = 50; x < 70; ++x) {
        const COLORREF c = grey.dc.GetPixel(x, y);
        marked += c != RGB(255, 255, 255);
        dark += GetRValue(c) < 64 && GetGValue(c) < 64 && GetBValue(c) < 64;
      }
    EXPECT_GE(marked, 100);  // 8 x 8 filled and a 12 x 12 ring (36 before, no ring)
    EXPECT_GE(dark, 40);
  }
  // Overlap points: the same squares on two float blocks.
  std::vector<float> xs = {60, 20}, ys = {20, 90};
  HGLOBAL hx = Block(xs), hy = Block(ys);
  Canvas ov, ovRef;
  Lumrik_DisplayOverlapPoints(&ov.dc, nullptr, hx, hy, 5, k);  // a count beyond the blocks reads 2
  With(ovRef.dc, 1, k, &kk, 0, [&] {
    ovRef.dc.Rectangle(57, 17, 63, 23);
    ovRef.dc.Rectangle(17, 87, 23, 93);
  });
  EXPECT_EQ(Diff(ov.Image(), ovRef.Image()), 0);
  FreeHandle(&hx);
  FreeHandle(&hy);
}

TEST(LumrikCell, ShiftAndReplacedControlPoints) {
  // Box 1000, XMin 100, XMax 600: every point moves by 250.
  Contour sq;
  sq.pts = {{12, 0, 10}, {13, 40, 10}, {13, 40, 50}, {13, 0, 50}, {13, 0, 10}};
  auto ch = MakeChar({sq});
  ch->m_header[ZKCharData::kXMin] = 100;
  ch->m_header[ZKCharData::kXMax] = 600;
  for (bool member : {false, true}) {
    Canvas c(400, 80);
    c.dc.SetWindowOrg(200, 0);
    Lumrik lum;
    if (member) lum.DisplayOrgBeChar(&c.dc, ch.get(), DisplayFill, RGB(0, 0, 0), 1000);
    else Lumrik_DisplayOrgBeChar(&c.dc, ch.get(), DisplayFill, RGB(0, 0, 0), 1000);
    EXPECT_EQ(c.dc.GetPixel(255, 30), RGB(0, 0, 0)) << member;
    EXPECT_EQ(c.dc.GetPixel(248, 30), kBack) << member;
    EXPECT_EQ(c.dc.GetPixel(292, 30), kBack) << member;
    EXPECT_EQ(pfx != nullptr, true);
  }
  // The export draws the points at t 1/3 and 2/3 in place of the controls.
  Contour cu;
  cu.pts = {{12, 10, 10}, {14, 10, 100}, {14, 100, 100}, {13, 100, 10}};
  auto curve = MakeChar({cu});
  float x[4] = {10, 10, 100, 100}, y[4] = {10, 100, 100, 10};
  int start = 1;
  float t1 = 0.33333334f, t2 = 0.6666667f, ax, ay, bx, by;
  bezfun_(x, y, &start, &t1, &ax, &ay);
  bezfun_(x, y, &start, &t2, &bx, &by);
  Canvas got, want;
  Lumrik_DisplayOrgBeChar(&got.dc, curve.get(), DisplayOutline, RGB(0, 0, 0), 0);
  // Shift: 0 / 2 - trunc((XMax - XMin) / 2) with both 0.
  POINT pts[4] = {{10, 10}, {int(ax), int(ay)}, {int(bx), int(by)}, {100, 10}};
  With(want.dc, 0, RGB(0, 0, 0), nullptr, 0, [&] { want.dc.Polyline(pts, 4); });
  EXPECT_EQ(Diff(got.Image(), want.Image()), 0);
  // Only contours holding a selected point; the others collapse to the origin.
  Contour s2 = sq;
  s2.pts[2].sel = 1;
  Contour far = sq;
  for (Pt& p : far.pts) p.x += 60;
  auto two = MakeChar({far, s2});
  Canvas only;
  Lumrik_DisplayOrgBeCharSelectContourOnly(&only.dc, two.get(), DisplayFill, RGB(0, 0, 0));
  EXPECT_EQ(only.dc.GetPixel(20, 30), RGB(0, 0, 0));
  EXPECT_EQ(only.dc.GetPixel(80, 30), kBack);
}

TEST(LumrikGuides, GridsFramesAndGuideLines) {
  struct GridCase {
    CRect r;
    int step;
    int pixels, firstX;
  };
  for (const GridCase& g : {GridCase{CRect(0, 100, 100, 0), 10, 121, 0}, GridCase{CRect(-25, 100, 100, 0), 10, 143, -20},
                            GridCase{CRect(0, 100, 100, 0), 0, 0, 0}, GridCase{CRect(0, 100, 100, 0), -5, 0, 0}}) {
    Canvas c(200, 200);
    c.dc.SetWindowOrg(-50, -50);
    Lumrik_DisplayGrids(&c.dc, nullptr, RGB(255, 0, 0), g.r, g.step);
    int n = 0, minX = 1000;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x)
        if (c.dc.GetPixel(x - 50, y - 50) == RGB(255, 0, 0)) ++n, minX = std::min(minX, x - 50);
    EXPECT_EQ(n, g.pixels) << g.step << " " << g.r.left;
    if (g.pixels) EXPECT_EQ(minX, g.firstX);
  }
  // A guide position of 300 relative to an x origin of 50 lies at x 250.
  std::vector<std::int32_t> pos = {300};
  HGLOBAL h = Block(pos);
  Contour one;
  one.pts = {{12, 0, 0}};
  auto ch = MakeChar({one});
  ch->m_header[ZKCharData::kLeftSideBearing] = 50;
  Canvas v(100, 100);
  v.dc.SetWindowOrg(200, 0);
  Lumrik_VertGuideLines(&v.dc, h, 1, RGB(0, 0, 255), CRect(0, 0, 0, 100), 1, ch.get());
  EXPECT_EQ(v.dc.GetPixel(250, 50), RGB(0, 0, 255));
  EXPECT_EQ(v.dc.GetPixel(251, 50), kBack);
  FreeHandle(&h);
  // The frame from the left line at 100, depth 3000: x 100 .. 15100, y -3000 .. 12000.
  ch->m_leftLine = 100;
  Canvas f(200, 200);
  f.dc.SetMapMode(MM_ANISOTROPIC);
  f.dc.SetWindowExt(100, 100);
  f.dc.SetViewportExt(1, -1);
  f.dc.SetViewportOrg(20, 150);  // logical (0, 0) at device (20, 150); 100 units a pixel
  Lumrik_DisplayFrame15000(&f.dc, ch.get(), RGB(0, 0, 0), 3000);
  EXPECT_EQ(f.dc.GetPixel(100, 5000), RGB(0, 0, 0));     // left side at device x 21
  EXPECT_EQ(f.dc.GetPixel(15100, 5000), RGB(0, 0, 0));   // right side at device x 171
  EXPECT_EQ(f.dc.GetPixel(8000, -3000), RGB(0, 0, 0));   // bottom at device y 180
  EXPECT_EQ(f.dc.GetPixel(8000, 12000), RGB(0, 0, 0));   // top at device y 30
  EXPECT_EQ(f.dc.GetPixel(8000, 5000), kBack);
  // Side-bearing squares of 25 and 50 units at W = V.
  ch->m_leftLine = 60;
  ch->m_rightLine = 120;
  Canvas sb(200, 100);
  sb.FlipY();
  Lumrik_DisplayLSBRSB(&sb.dc, ch.get(), RGB(0, 0, 0));
  for (auto [x, y] : std::vector<std::pair<int, int>>{{35, 10}, {10, 30}, {145, 10}, {170, 30}, {50, 25}, {60, 50}})
    EXPECT_EQ(sb.dc.GetPixel(x, y), RGB(0, 0, 0)) << x << " " << y;
  EXPECT_EQ(sb.dc.GetPixel(34, 10), kBack);
  EXPECT_EQ(sb.dc.GetPixel(9, 30), kBack);
  EXPECT_EQ(sb.dc.GetPixel(40, 60), kBack);
}

// At a one-to-one mapping (y up on both sides) each member draws what its
// export draws.
TEST(LumrikTwins, MembersMatchTheirExports) {
  Contour s = EveryKind();
  s.pts[1].sel = 1;
  s.pts[4].sel = 1;
  auto ch = MakeChar({s});
  ch->m_header[ZKCharData::kXMin] = 20;
  ch->m_header[ZKCharData::kXMax] = 80;
  ch->m_header[ZKCharData::kYMin] = 20;
  ch->m_header[ZKCharData::kYMax] = 90;
  ch->m_header[ZKCharData::kLeftSideBearing] = 15;
  std::vector<std::int32_t> pos = {33, 77};
  HGLOBAL h = Block(pos);
  const CRect page(5, 110, 115, 5);
  Contour sq;
  sq.pts = {{12, 20, 20}, {13, 70, 20}, {13, 70, 60}, {13, 20, 60}, {13, 20, 20}};
  auto corners = MakeChar({sq});
  struct Case {
    const char* name;
    std::function<void(Lumrik&, CDC&)> member, exported;
  };
  const COLORREF k = RGB(200, 30, 30);
  const std::vector<Case> cases = {
      {"XMinMax", [&](Lumrik& l, CDC& d) { l.DisplayXMinMax(&d, ch.get(), k, page); },
       [&](Lumrik&, CDC& d) { Lumrik_DisplayXMinMax(&d, ch.get(), k, page); }},
      {"YMinMax", [&](Lumrik& l, CDC& d) { l.DisplayYMinMax(&d, ch.get(), k, page); },
       [&](Lumrik&, CDC& d) { Lumrik_DisplayYMinMax(&d, ch.get(), k, page); }},
      {"BaseLine", [&](Lumrik& l, CDC& d) { l.DisplayBaseLine(&d, k, CRect(5, 110, 115, -5)); },
       [&](Lumrik&, CDC& d) { Lumrik_DisplayBaseLine(&d, k, CRect(5, 110, 115, -5)); }},
      {"Grids", [&](Lumrik& l, CDC& d) { l.DisplayGrids(&d, ch.get(), k, page, 7); },
       [&](Lumrik&, CDC& d) { Lumrik_DisplayGrids(&d, ch.get(), k, page, 7); }},
      {"VertGuideLines", [&](Lumrik& l, CDC& d) { l.VertGuideLines(&d, h, 2, k, page, 1, ch.get()); },
       [&](Lumrik&, CDC& d) { Lumrik_VertGuideLines(&d, h, 2, k, page, 1, ch.get()); }},
      {"HorzGuideLines", [&](Lumrik& l, CDC& d) { l.HorzGuideLines(&d, h, 2, k, page); },
       [&](Lumrik&, CDC& d) { Lumrik_HorzGuideLines(&d, h, 2, k, page); }},
      {"DrawSelectedChar", [&](Lumrik& l, CDC& d) { l.DrawSelectedChar(&d, ch.get(), k); },
       [&](Lumrik&, CDC& d) { Lumrik_DrawSelectedChar(&d, ch.get(), k); }},
      {"DrawSelectedContour", [&](Lumrik& l, CDC& d) { l.DrawSelectedContour(&d, ch.get(), 0, k); },
       [&](Lumrik&, CDC& d) { Lumrik_DrawSelectedContour(&d, ch.get(), 0, k); }},
      {"DrawSelectedPoint", [&](Lumrik& l, CDC& d) { l.DrawSelectedPoint(&d, ch.get(), 5, k); },
       [&](Lumrik&, CDC& d) { Lumrik_DrawSelectedPoint(&d, ch.get(), 5, k); }},
      {"ImproverMarks", [&](Lumrik& l, CDC& d) { l.ImproverMarks(&d, 50, 50, 1, 1, 6.0f, k); },
       [&](Lumrik&, CDC& d) { Lumrik_ImproverMarks(&d, 50, 50, 1, 1, 6, k); }},
      // Corners only, so that every drawn point is a whole unit; the
      // export draws its outline with the context's pen.
      {"DisplayCharacter", [&](Lumrik& l, CDC& d) { l.DisplayBECharacter(&d, corners.get(), DisplayFill, k); },
       [&](Lumrik&, CDC& d) {
         With(d, 0, k, nullptr, 0, [&] { Lumrik_DisplayCharacter(&d, corners.get(), DisplayFill, k); });
       }},
      {"DisplayCharacterROP", [&](Lumrik& l, CDC& d) { l.DisplayCharacterROP(&d, corners.get(), DisplayOutline, k); },
       [&](Lumrik&, CDC& d) { Lumrik_DisplayCharacterROP(&d, corners.get(), DisplayOutline, k); }},
      {"DisplayContour", [&](Lumrik& l, CDC& d) { l.DisplayBEContour(&d, corners.get(), 0, DisplayFill, k, k); },
       [&](Lumrik&, CDC& d) { Lumrik_DisplayContour(&d, corners.get(), 0, DisplayFill, k, k); }},
  };
  for (const Case& c : cases) {
    Canvas a, b;
    Lumrik lum;
    lum.m_zoomScreen = 1000;
    lum.m_yOrigin = 110;
    c.member(lum, a.dc);
    b.FlipY(110);
    c.exported(lum, b.dc);
    EXPECT_EQ(Diff(a.Image(), b.Image()), 0) << c.name;
    EXPECT_GT(Diff(a.Image(), Canvas().Image()), 0) << c.name;
  }
  FreeHandle(&h);
}

// A grid whose step is finer than the screen shows every n-th line of it,
// never a blank picture and never a solid fill.
TEST(LumrikGuides, DenseGridsDrawEveryNthPoint) {
  for (int unitsPerPixel : {3, 1000, 100000}) {
    Canvas c(64, 64);
    c.dc.SetMapMode(MM_ANISOTROPIC);
    c.dc.SetWindowExt(unitsPerPixel, unitsPerPixel);
    c.dc.SetViewportExt(1, 1);
    const CRect page(-2000000000, 2000000000, 2000000000, -2000000000);
    Lumrik_DisplayGrids(&c.dc, nullptr, RGB(255, 0, 0), page, 1);
    c.dc.SetMapMode(MM_TEXT);
    int red = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) red += c.dc.GetPixel(x, y) == RGB(255, 0, 0);
    EXPECT_GT(red, 64) << unitsPerPixel;
    EXPECT_LT(red, 64 * 64 / 2) << unitsPerPixel;
  }
  // The font-unit twin, as the editor draws its grid: 1000 units a pixel.
  Canvas c(64, 64);
  Lumrik lum;
  lum.m_zoomScreen = 1;
  lum.DisplayGrids(&c.dc, nullptr, RGB(0, 255, 0), CRect(-2000000000, 2000000000, 2000000000, -2000000000), 1);
  int green = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) green += c.dc.GetPixel(x, y) == RGB(0, 255, 0);
  EXPECT_GT(green, 64);
  EXPECT_LT(green, 64 * 64 / 2);
}

TEST(LumrikGuides, FineGridsAndFarGuidesCostNothing) {
  // A page of two billion units with a step of 1 at 1:1: only what the
  // bitmap shows is visited; a step finer than the screen draws nothing.
  Canvas c(64, 64);
  const CRect huge(-2000000000, 2000000000, 2000000000, -2000000000);
  Lumrik_DisplayGrids(&c.dc, nullptr, RGB(255, 0, 0), huge, 1);
  EXPECT_EQ(c.dc.GetPixel(10, 10), RGB(255, 0, 0));
  Lumrik lum;
  lum.m_zoomScreen = 1;  // a thousandth: 1000 units a pixel
  lum.DisplayGrids(&c.dc, nullptr, RGB(0, 255, 0), huge, 1);
  lum.DisplayLRSBLine(&c.dc, 45.0f, nullptr, 0, 0, nullptr);
  Lumrik_DisplayXMinMax(&c.dc, nullptr, 0, huge);
  SUCCEED();
}

}  // namespace
