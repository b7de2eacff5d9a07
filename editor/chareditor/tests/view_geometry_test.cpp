#include "editor/chareditor/view_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace chared;

struct Mapping {
  int zoom, xOrigin, yOrigin, scrollX, scrollY, xOffset, yOffset;
};

void apply(DisplayRoutine& d, const Mapping& m) {
  d.m_zoom = d.m_zoomScreen = m.zoom;
  d.m_xOrigin = m.xOrigin;
  d.m_yOrigin = m.yOrigin;
  d.m_deviceOffsetX = m.scrollX;
  d.m_deviceOffsetY = m.scrollY;
  d.m_xOffset = m.xOffset;
  d.m_yOffset = m.yOffset;
}

// The page of the first update: extent 1.2 x body 2048 rounded; upper zoom
// limit 2147483648 / extent.
constexpr int kExtent = 2457;
constexpr int kUpperZoom = static_cast<int>(2147483648.0 / kExtent);

// A click on the pixel where a font point is drawn gives that point back
// (zoom 1000 and above), and the point a click gives is drawn on the
// clicked pixel (zoom 1000 and below), at every zoom, origin and scroll.
TEST(ViewGeometry, DeviceToFontInvertsTheDrawing) {
  const Mapping maps[] = {
      {1, 0, 0, 0, 0, 0, 0},           {7, 300, -200, 5, 9, 0, 0},
      {250, 204, 1433, 120, -40, 0, 0}, {999, -17, 33, 0, 0, 3, -2},
      {1000, 204, 1433, 0, 0, 0, 0},    {1001, 204, 1433, 77, 1000, 0, 0},
      {1250, 5, 5, -300, 250, 0, 0},    {4096, 1000, 2000, 12345, -6789, 10, 10},
      {100000, 0, 0, 0, 0, 0, 0},       {kUpperZoom, 204, 1433, 3, 4, 0, 0},
  };
  DisplayRoutine d;
  for (const Mapping& m : maps) {
    apply(d, m);
    if (m.zoom >= 1000) {
      for (int n = -2500; n <= 2500; n += 7) {
        const int fy = -n / 2 + 13;
        const CPoint drawn(static_cast<int>(d.xPos(static_cast<float>(n))),
                           static_cast<int>(d.yPos(static_cast<float>(fy))));
        const CPoint back = DeviceToFont(d, drawn);
        ASSERT_EQ(back.x, n) << "zoom " << m.zoom;
        ASSERT_EQ(back.y, fy) << "zoom " << m.zoom;
      }
    }
    if (m.zoom <= 1000) {
      for (int l = -3000; l <= 3000; l += 11) {
        const CPoint f = DeviceToFont(d, CPoint(l, -l + 5));
        ASSERT_EQ(d.xPos(static_cast<float>(f.x)), l) << "zoom " << m.zoom;
        ASSERT_EQ(d.yPos(static_cast<float>(f.y)), -l + 5) << "zoom " << m.zoom;
      }
    }
  }
}

TEST(ViewGeometry, DeviceRectHasItsTopAboveItsBottom) {
  DisplayRoutine d;
  apply(d, {2000, 100, 900, 0, 0, 0, 0});
  // Device rectangle corners as logical points: y down on the view.
  const FontRect r = DeviceRectToFont(d, CPoint(100, 900), CPoint(300, 500));
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.bottom, 0);
  EXPECT_EQ(r.right, 100);
  EXPECT_EQ(r.top, 200);
}

SelectionBox box_of(float x0, float y0, float x1, float y1) { return {x0, y0, x1, y0, x1, y1, x0, y1}; }

// Growing an emptied box by one box gives that box, by two their union;
// boxes lying wholly at negative coordinates (descenders) keep their true
// maxima.
TEST(ViewGeometry, SelectionBoxGrowsFromEmpty) {
  struct Case {
    std::vector<std::array<float, 4>> boxes;
    std::array<float, 4> want;
  };
  const Case cases[] = {
      {{{10, 20, 110, 220}}, {10, 20, 110, 220}},
      {{{10, 20, 110, 220}, {-50, 100, 60, 400}}, {-50, 20, 110, 400}},
      {{{40, -210, 300, -20}}, {40, -210, 300, -20}},             // descender only
      {{{-400, -300, -100, -5}}, {-400, -300, -100, -5}},         // wholly negative
      {{{-400, -300, -100, -5}, {-90, -250, -60, -200}}, {-400, -300, -60, -5}},
      {{{0, 0, 0, 0}}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SelectionBox b = box_of(1, 2, 3, 4);
    ResetSelectionBox(b);
    EXPECT_FALSE(SelectionBoxSet(b));
    for (const auto& g : c.boxes) GrowSelectionBox(b, g[0], g[1], g[2], g[3]);
    EXPECT_TRUE(SelectionBoxSet(b));
    EXPECT_EQ(b, box_of(c.want[0], c.want[1], c.want[2], c.want[3])) << c.want[0] << " " << c.want[1];
  }
}

TEST(ViewGeometry, HitsOnTheBoxAndTheRotationCentre) {
  DisplayRoutine d;
  const SelectionBox b = box_of(100, -200, 300, -50);  // below the base line
  for (int zoom : {250, 1000, 4000}) {
    apply(d, {zoom, 204, 1433, 0, 0, 0, 0});
    EXPECT_TRUE(HitSelectionBox(d, b, 200, -100)) << zoom;
    EXPECT_TRUE(HitSelectionBox(d, b, 110, -190)) << zoom;
    EXPECT_FALSE(HitSelectionBox(d, b, 200, 0)) << zoom;
    EXPECT_FALSE(HitSelectionBox(d, b, 50, -100)) << zoom;
    EXPECT_FALSE(HitSelectionBox(d, b, 400, -100)) << zoom;
    EXPECT_FALSE(HitSelectionBox(d, b, 200, -260)) << zoom;
  }
  // With a pick distance a press just outside an edge or a corner hits;
  // one farther away does not.
  apply(d, {1000, 204, 1433, 0, 0, 0, 0});
  EXPECT_TRUE(HitSelectionBox(d, b, 95, -100, 8.0f));
  EXPECT_TRUE(HitSelectionBox(d, b, 200, -44, 8.0f));
  EXPECT_TRUE(HitSelectionBox(d, b, 305, -205, 8.0f));
  EXPECT_FALSE(HitSelectionBox(d, b, 95, -100));
  EXPECT_FALSE(HitSelectionBox(d, b, 80, -100, 8.0f));
  EXPECT_FALSE(HitSelectionBox(d, b, 310, -212, 8.0f));
  SelectionBox empty;
  ResetSelectionBox(empty);
  EXPECT_FALSE(HitSelectionBox(d, empty, 0, 0));
  EXPECT_FALSE(HitSelectionBox(d, empty, 0, 0, 8.0f));

  struct Case {
    int x, y;
    bool hit;
  };
  // Centre (50, -30), ten pixels = 8 font units.
  const Case cases[] = {{50, -30, true}, {58, -22, true}, {42, -38, true}, {58, -38, true},
                        {59, -30, false}, {50, -21, false}, {41, -30, false}, {50, -39, false}};
  for (const Case& c : cases) EXPECT_EQ(HitRotationCentre(50, -30, 8, c.x, c.y), c.hit) << c.x << "," << c.y;
}

// A character of the given points (x, y pairs).
std::unique_ptr<ZKCharData> char_of(const std::vector<float>& xy) {
  auto ch = std::make_unique<ZKCharData>();
  const std::size_t n = xy.size() / 2;
  ch->m_header[ZKCharData::kPointCount] = static_cast<std::uint16_t>(n);
  if (n == 0) return ch;
  ch->m_hX = GlobalAlloc(GHND, n * 4);
  ch->m_hY = GlobalAlloc(GHND, n * 4);
  auto* x = static_cast<float*>(GlobalLock(ch->m_hX));
  auto* y = static_cast<float*>(GlobalLock(ch->m_hY));
  for (std::size_t i = 0; i < n; ++i) x[i] = xy[2 * i], y[i] = xy[2 * i + 1];
  GlobalUnlock(ch->m_hX);
  GlobalUnlock(ch->m_hY);
  return ch;
}

TEST(ViewGeometry, KeepCharacterInPage) {
  struct Case {
    const char* what;
    std::vector<float> points;
    PageFrame page;
    PageFrame want;
    bool fitted;
  };
  const Case cases[] = {
      {"no points", {}, {1000, 0, 0}, {1000, 0, 0}, false},
      {"inside", {100, 100, 400, 700}, {1000, 0, 0}, {1000, 0, 0}, false},
      // Sticks out on the left, narrower than the page: centred in x.
      {"left", {-300, 100, 100, 500}, {1000, 0, 0}, {1000, 600, 0}, false},
      // Wider than the page: the page grows to 1.5 times its larger side.
      {"wide", {-300, 0, 1700, 500}, {1000, 0, 0}, {3000, 800, 1250}, true},
      // Wholly below the page bottom: centred in y on its true extent.
      {"descender", {100, -400, 300, -100}, {1000, 0, 0}, {1000, 0, 750}, false},
      // Out at the right and the top.
      {"right top", {800, 900, 1100, 1200}, {1000, 0, 0}, {1000, -450, -550}, false},
  };
  for (const Case& c : cases) {
    auto ch = char_of(c.points);
    PageFrame p = c.page;
    EXPECT_EQ(KeepCharacterInPage(p, *ch), c.fitted) << c.what;
    EXPECT_EQ(p.extent, c.want.extent) << c.what;
    EXPECT_EQ(p.x, c.want.x) << c.what;
    EXPECT_EQ(p.y, c.want.y) << c.what;
  }
  // A count larger than its blocks reads only as far as the blocks go.
  auto damaged = char_of({-300, 100, 100, 500});
  damaged->m_header[ZKCharData::kPointCount] = 60000;
  PageFrame p{1000, 0, 0};
  EXPECT_FALSE(KeepCharacterInPage(p, *damaged));
  EXPECT_EQ(p.x, 600);
}

TEST(ViewGeometry, MeasureReadout) {
  struct Case {
    MeasurePoint a, b;
    const char* want;
  };
  const Case cases[] = {
      {{5, 7, 0}, {-1, -1, 0}, "x:      5  y:      7"},
      {{5, 7, 13}, {-1, -1, 0}, "Anchor  x:      5  y:      7"},
      {{100, 100, 0},
       {0, 0, 0},
       "x:      0 y:      0  | x:   100 y:    100  | distance:  141.42  horizontal:  100.00  vertical:  100.00  "
       "Angle: 45.00"},
      {{100, 100, 14},
       {0, 0, 0},
       "x:     0 y:     0  |  Control x:   100 y:   100  | distance:  141.42  horizontal:  100.00  vertical:  "
       "100.00  Angle:   45.00"},
      {{0, -50, 0},
       {0, 0, 12},
       "Start x:     0 y:     0  |  x:     0 y:   -50  |  distance:   50.00  horizontal:    0.00  vertical:  "
       "-50.00  Angle:  -90.00"},
      {{-10, 0, 15},
       {0, 0, 13},
       "Anchor x:     0 y:     0  |  S-Anchor x:   -10 y:     0  |  distance:   10.00  horizontal:  -10.00  "
       "vertical:    0.00  Angle:  180.00"},
  };
  for (const Case& c : cases) EXPECT_EQ(MeasureReadout(c.a, c.b), c.want);
}

TEST(ViewGeometry, MeasureDragTexts) {
  struct Case {
    float ax, ay, ex, ey;
    const char* bar;
    const char* tip;
  };
  // The angle runs from the end towards the first point: 0 with the end to
  // the left on the same height, 180 with it to the right.
  const Case cases[] = {
      {0, 0, 100, 100,
       "x:     0  |  y:     0  |  x:   100 |  y:   100  |  distance:  141.42 | horizontal:  100.00  |  vertical:  "
       "100.00  |  Angle: -135.00",
       "   141"},
      {50, 20, -30, 20,
       "x:    50  |  y:    20  |  x:   -30 |  y:    20  |  distance:   80.00 | horizontal:  -80.00  |  vertical:    "
       "0.00  |  Angle:    0.00",
       "    80"},
      {50, 20, 80.4f, 20,
       "x:    50  |  y:    20  |  x:    80 |  y:    20  |  distance:   30.40 | horizontal:   30.40  |  vertical:    "
       "0.00  |  Angle:  180.00",
       "    30"},
      {0, 0, 0, -250,
       "x:     0  |  y:     0  |  x:     0 |  y:  -250  |  distance:  250.00 | horizontal:    0.00  |  vertical: "
       "-250.00  |  Angle:   90.00",
       "   250"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MeasureDragText(c.ax, c.ay, c.ex, c.ey), c.bar);
    EXPECT_EQ(MeasureTipText(c.ax, c.ay, c.ex, c.ey), c.tip);
  }
  // Shift keeps the axis nearer to the drag's direction.
  struct Lock {
    float ex, ey, wantX, wantY;
  } locks[] = {{40, 10, 40, 0}, {10, 40, 0, 40}, {-30, 30, 0, 30}, {-31, 30, -31, 0}};
  for (const Lock& l : locks) {
    float ex = l.ex, ey = l.ey;
    LockMeasureAxis(0, 0, ex, ey);
    EXPECT_EQ(ex, l.wantX);
    EXPECT_EQ(ey, l.wantY);
  }
}

}  // namespace
