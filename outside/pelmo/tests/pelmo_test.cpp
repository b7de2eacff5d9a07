// Pelmo: the placement of SC characters (body ratio, scales and rotation
// about the box centre, offsets, shift) and where the drawing lands under
// the shared mapping and in logical units; damaged records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "memory/haspin/haspin.h"
#include "outside/pelmo/pelmo.h"
#include "platform/gui/harness.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255), kRed = RGB(255, 0, 0);

// An SC character of one contour per list, header extrema from the points.
SCCharData MakeSC(const std::vector<std::vector<std::pair<int, int>>>& contours) {
  SCCharData sc;
  GetMemory(&sc.m_hPoints, SCCharData::kPointBlockBytes);
  GetMemory(&sc.m_hEnds, SCCharData::kEndBlockBytes);
  auto* p = static_cast<std::int16_t*>(GlobalLock(sc.m_hPoints));
  auto* e = static_cast<std::int16_t*>(GlobalLock(sc.m_hEnds));
  // The extrema start far outside the 16-bit range, so the first point replaces all four.
  int n = 0, x0 = 1 << 20, x1 = -(1 << 20), y0 = 1 << 20, y1 = -(1 << 20);
  for (std::size_t c = 0; c < contours.size(); ++c) {
    for (auto [x, y] : contours[c]) {
      p[2 * n] = std::int16_t(x), p[2 * n + 1] = std::int16_t(y), ++n;
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    // The end is the running number of points, not the contour's own: two triangles give 3 and 6.
    e[c] = std::int16_t(n);
  }
  GlobalUnlock(sc.m_hPoints);
  GlobalUnlock(sc.m_hEnds);
  sc.m_nPoints = n;
  sc.m_nContours = static_cast<int>(contours.size());
  // PlaceSC takes its counts from these header fields, not from m_nPoints and m_nContours, so the
  // damage cases below alter the fields.
  sc.SetField(SCCharData::kPointsByte, n);
  sc.SetField(SCCharData::kContoursByte, static_cast<int>(contours.size()));
  // The minimum goes in one higher, matching the - 1 in PlaceSC. A square from 0 to 100 stores 1
  // and 100 and gets its centre at 50.
  sc.SetField(SCCharData::kXMinByte, x0 + 1);
  sc.SetField(SCCharData::kXMaxByte, x1);
  sc.SetField(SCCharData::kYMinByte, y0 + 1);
  sc.SetField(SCCharData::kYMaxByte, y1);
  return sc;
}

// One placement, shared by the placement and the drawing test. The expected coordinates hold only
// for the 100 x 200 box of the first; the drawing test uses a larger character and asks PlaceSC
// for the corners.
struct Case {
  const char* what;
  pelmo::Placement p;
  // Expected place of SC point (0, 0) and (100, 0), document units.
  double x00, y00, x10, y10;
};

// The box of the square 0..100 x 0..200 has its centre at (50, 100).
const Case kCases[] = {
    {"as it is", {0, 0, 1, 1, 1000, 0, 1000, 0}, 0, 0, 100, 0},
    {"offsets", {10, 20, 1, 1, 1000, 0, 1000, 0}, 10, 20, 110, 20},
    {"shift", {0, 0, 1, 1, 1000, 0, 1000, -30}, -30, 0, 70, 0},
    {"body ratio 15", {0, 0, 1, 1, 1000, 0, 15000, 0}, 0, 0, 1500, 0},
    {"SC body 0 counts as 1000", {0, 0, 1, 1, 0, 0, 2000, 0}, 0, 0, 200, 0},
    {"scales about the centre", {0, 0, 2, 0.5f, 1000, 0, 1000, 0}, -50, 50, 150, 50},
    {"quarter turn about the centre", {0, 0, 1, 1, 1000, 90, 1000, 0}, 150, 50, 150, 150},
    // r = 2, centre (100, 200): (0, 0) -> (-100, -200) -> (-200, -200) -> turned (200, 200) -> (300, 400) + (12, -5).
    {"all together", {5, -5, 2, 1, 500, 180, 1000, 7}, 312, 395, -88, 395},
};

// Worked by hand for (0, 0), which lies (-50, -100) from the centre. Scales 2 and 0.5 make that
// (-100, -50), so the point lands at (-50, 50). A quarter turn instead makes it (100, -50), so the
// point lands at (150, 50).
TEST(PelmoPlacement, BodyRatioScalesRotationOffsetsAndShift) {
  SCCharData sc = MakeSC({{{0, 0}, {100, 0}, {100, 200}, {0, 200}}});
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const auto polys = pelmo::PlaceSC(&sc, c.p);
    ASSERT_EQ(polys.size(), 1u);
    ASSERT_EQ(polys[0].x.size(), 4u);
    // Near instead of equal, since the cosine of 90 degrees computed in doubles is not exactly 0.
    EXPECT_NEAR(polys[0].x[0], c.x00, 1e-6);
    EXPECT_NEAR(polys[0].y[0], c.y00, 1e-6);
    EXPECT_NEAR(polys[0].x[1], c.x10, 1e-6);
    EXPECT_NEAR(polys[0].y[1], c.y10, 1e-6);
  }
}

// Gives the view a fixed mapping: at a working zoom of 100, 1000 font units become 100 logical
// units, and y grows upward from the origin. Both zooms are set alike, so the result does not
// depend on which one is in use.
class Drawer : public Pelmo {
 public:
  Drawer() {
    m_zoom = m_zoomScreen = 100;
    m_xOrigin = 200;
    m_yOrigin = 250;
  }
};

// The fill reaches the corners the mapping gives (class) or their truncated
// logical positions (export); the outside stays clear.
TEST(PelmoDrawing, CornersLandWhereTheMappingPutsThem) {
  orl::gui::test::InitApplication();
  // Ten times the size of the character in the placement test, so that it still covers about 100 x
  // 200 logical units at the Drawer's zoom.
  SCCharData sc = MakeSC({{{0, 0}, {1000, 0}, {1000, 2000}, {0, 2000}}});
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const auto polys = pelmo::PlaceSC(&sc, c.p);
    CBitmap bmp;
    bmp.CreateCompatibleBitmap(nullptr, 500, 500);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(&bmp);
    CRect all(0, 0, 500, 500);
    dc.FillSolidRect(&all, kWhite);
    Drawer d;
    const pelmo::Placement& p = c.p;
    d.DisplaySCCharacter(&dc, &sc, kRed, p.xOffset, p.yOffset, p.xScale, p.yScale, p.scBody, p.angle, p.docBody,
                         p.shift);
    double mx = 0, my = 0;
    // The mean of the four corners is the centre of the figure, also when it is scaled or turned.
    for (std::size_t i = 0; i < 4; ++i) mx += polys[0].x[i] / 4, my += polys[0].y[i] / 4;
    // Just inside every corner (a twentieth of the way to the centre).
    for (std::size_t i = 0; i < 4; ++i) {
      const double cx = polys[0].x[i] + (mx - polys[0].x[i]) / 20, cy = polys[0].y[i] + (my - polys[0].y[i]) / 20;
      const long x = d.xPos(float(cx)), y = d.yPos(float(cy));
      // At body ratio 15 the outline is 15000 x 30000 font units and runs far past the 500 x 500
      // bitmap, so corners without a pixel are passed over.
      if (x < 0 || y < 0 || x >= 500 || y >= 500) continue;
      EXPECT_EQ(dc.GetPixel(int(x), int(y)) & 0xFFFFFF, kRed) << i;
    }
    const long cx = d.xPos(float(mx)), cy = d.yPos(float(my));
    if (cx >= 0 && cy >= 0 && cx < 500 && cy < 500) EXPECT_EQ(dc.GetPixel(int(cx), int(cy)) & 0xFFFFFF, kRed);
    // Beyond the first corner, away from the centre: outside.
    const double ox = 2 * polys[0].x[0] - mx, oy = 2 * polys[0].y[0] - my;
    // The centre mirrored at the first corner: corner (0, 0) with centre (500, 1000) gives (-500,
    // -1000), well clear of the fill.
    const long px = d.xPos(float(ox)), py = d.yPos(float(oy));
    if (px >= 0 && py >= 0 && px < 500 && py < 500) EXPECT_EQ(dc.GetPixel(int(px), int(py)) & 0xFFFFFF, kWhite);
    dc.SelectObject(old);
  }
  // The export in logical units (here device pixels, viewport moved).
  CBitmap bmp;
  bmp.CreateCompatibleBitmap(nullptr, 300, 300);
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap* old = dc.SelectObject(&bmp);
  CRect all(0, 0, 300, 300);
  dc.FillSolidRect(&all, kWhite);
  SCCharData small = MakeSC({{{0, 0}, {100, 0}, {100, 200}, {0, 200}}});
  // GetPixel takes logical coordinates, as the drawing does, so the expected positions below do
  // not contain the viewport's (50, 20).
  dc.SetViewportOrg(50, 20);
  // Offsets (10, 20) put the box at 10..110 by 20..220. A fill without a pen leaves out the right
  // and bottom edges, so the last red pixels are 109 and 219.
  Pelmo_DisplayCharacter(&dc, &small, kRed, 10, 20, 1, 1, 1000, 0, 1000);
  for (auto [x, y] : {std::pair{10, 20}, {109, 20}, {109, 219}, {10, 219}, {60, 20}, {10, 120}})
    EXPECT_EQ(dc.GetPixel(x, y) & 0xFFFFFF, kRed) << x << "," << y;
  EXPECT_EQ(dc.GetPixel(60, 120) & 0xFFFFFF, kRed);
  EXPECT_EQ(dc.GetPixel(5, 120) & 0xFFFFFF, kWhite);
  EXPECT_EQ(dc.GetPixel(60, 225) & 0xFFFFFF, kWhite);
  dc.SelectObject(old);
}

// A copy allocates full blocks and copies them; a record without a
// character copies as one without.
TEST(SCCharDataCopy, CopiesFullBlocksAndKeepsEmptyRecordsEmpty) {
  SCCharData sc = MakeSC({{{0, 0}, {100, 0}, {100, 200}}});
  // A value the points do not set, so that the copy is seen to carry the header over and the empty
  // assignment at the end to clear it.
  sc.SetField(SCCharData::kNumberByte, 65);
  SCCharData copy;
  copy = sc;
  EXPECT_NE(copy.m_hPoints, sc.m_hPoints);
  EXPECT_EQ(GlobalSize(copy.m_hPoints), std::size_t(SCCharData::kPointBlockBytes));
  EXPECT_EQ(GlobalSize(copy.m_hEnds), std::size_t(SCCharData::kEndBlockBytes));
  EXPECT_EQ(copy.Field(SCCharData::kNumberByte), 65);
  EXPECT_EQ(std::memcmp(copy.m_header, sc.m_header, sizeof sc.m_header), 0);
  const auto a = pelmo::PlaceSC(&sc, {}), b = pelmo::PlaceSC(&copy, {});
  ASSERT_EQ(a.size(), b.size());
  // Exact equality is right here: equal blocks and headers go through the same arithmetic.
  EXPECT_EQ(a[0].x, b[0].x);
  SCCharData empty;
  // Assigned over a filled record on purpose: the old blocks and header must not survive.
  copy = empty;
  EXPECT_EQ(copy.m_hPoints, nullptr);
  EXPECT_EQ(copy.m_hEnds, nullptr);
  EXPECT_EQ(copy.Field(SCCharData::kNumberByte), 0);
}

// Counts past the blocks, contour ends out of order or past the points,
// missing blocks, non-finite placement values.
TEST(PelmoPlacement, DamagedRecordsGiveWhatFits) {
  orl::gui::test::InitApplication();
  struct Damage {
    const char* what;
    void (*apply)(SCCharData&);
    std::size_t contours;
  };
  // The undamaged record has two triangles with ends 3 and 6; the last column is the number of
  // contours PlaceSC still returns.
  const Damage damages[] = {
      {"point count past the block", [](SCCharData& s) { s.SetField(SCCharData::kPointsByte, 32767); }, 2},
      {"contour count past the block", [](SCCharData& s) { s.SetField(SCCharData::kContoursByte, 32767); }, 2},
      {"second end past the points",
       [](SCCharData& s) {
         auto* e = static_cast<std::int16_t*>(GlobalLock(s.m_hEnds));
         // 9000 exceeds the six points, so PlaceSC stops after the first contour.
         e[1] = 9000;
         GlobalUnlock(s.m_hEnds);
       },
       1},
      {"ends out of order",
       [](SCCharData& s) {
         auto* e = static_cast<std::int16_t*>(GlobalLock(s.m_hEnds));
         // An end of 2 lies before the 3 where the second contour starts, which stops the loop in
         // the same way.
         e[1] = 2;
         GlobalUnlock(s.m_hEnds);
       },
       1},
      {"negative counts", [](SCCharData& s) { s.SetField(SCCharData::kPointsByte, -5); }, 0},
      {"no end block", [](SCCharData& s) { FreeHandle(&s.m_hEnds); }, 0},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    // Built anew for each case, so that one damage does not carry over into the next.
    SCCharData sc = MakeSC({{{0, 0}, {100, 0}, {100, 200}}, {{10, 10}, {20, 10}, {20, 20}}});
    d.apply(sc);
    EXPECT_EQ(pelmo::PlaceSC(&sc, {}).size(), d.contours);
    CBitmap bmp;
    bmp.CreateCompatibleBitmap(nullptr, 50, 50);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(&bmp);
    Drawer dr;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Nothing is expected of the picture; the calls only have to return. NaN takes the fallbacks
    // in PlaceSC, and the huge offsets below reach the clamp in Logical.
    dr.DisplaySCCharacter(&dc, &sc, kRed, nan, nan, nan, nan, nan, nan, nan, nan);
    Pelmo_DisplayCharacter(&dc, &sc, kRed, 1e30f, -1e30f, 1e30f, 1, 0, 0, 0);
    dc.SelectObject(old);
  }
  // Neither a context nor a record: the export has to return before it touches either.
  Pelmo_DisplayCharacter(nullptr, nullptr, 0, 0, 0, 1, 1, 1000, 0, 1000);
  EXPECT_TRUE(pelmo::PlaceSC(nullptr, {}).empty());
}

}  // namespace
