// The Zoom tool's arithmetic: click steps with and without Shift, the
// rectangle filling the client in its tighter direction, the click limit
// and the centre carried between zooms.
#include "editor/chareditor/zoom_tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace chared;

TEST(ZoomTools, ClickSteps) {
  struct Row {
    int zoom;
    float factor;
    bool shift;
    int want;
  } rows[] = {
      {1000, 1.5f, false, 1500}, {1000, 1.5f, true, 666},  // truncated toward zero
      {999, 1.1f, false, 1098},  {25, 2.0f, true, 12},
      {1000, 0.0f, true, 1000},  {1000, -2.0f, false, 1000},  // no factor: unchanged
      {1000, std::numeric_limits<float>::quiet_NaN(), false, 1000},
      {2000000000, 4.0f, false, std::numeric_limits<int>::max()},  // the view clamps it
  };
  for (const Row& r : rows) EXPECT_EQ(ClickZoom(r.zoom, r.factor, r.shift), r.want) << r.zoom << " " << r.factor;
}

TEST(ZoomTools, RectangleFillsTheTighterDirection) {
  struct Row {
    CSize band, client;
    int want;
  } rows[] = {
      {{200, 100}, {400, 400}, 2000},   // twice as wide as high: the width fills
      {{100, 200}, {400, 400}, 2000},   // twice as high as wide: the height fills
      {{-200, 100}, {400, -400}, 2000},  // sizes as magnitudes
      {{300, 0}, {400, 400}, 1333},     // flat: by the width
      {{800, 100}, {400, 300}, 500},    // larger than the client zooms out
      {{0, 50}, {400, 400}, 1000},      // no width: unchanged
  };
  for (const Row& r : rows) EXPECT_EQ(RectangleZoom(1000, r.band, r.client), r.want);
}

TEST(ZoomTools, ClickLimitAndCentre) {
  EXPECT_TRUE(IsZoomClick(7, 1.0f));
  EXPECT_FALSE(IsZoomClick(8, 1.0f));
  EXPECT_TRUE(IsZoomClick(20, 2.54f));
  EXPECT_FALSE(IsZoomClick(21, 2.54f));
  // The release point scaled to zoom 1000 and on to the new zoom.
  EXPECT_EQ(ScaleToZoom(CPoint(300, -450), 1500, 1000), CPoint(200, -300));
  EXPECT_EQ(ScaleToZoom(ScaleToZoom(CPoint(333, 7), 1000, 1000), 1000, 1500), CPoint(500, 11));  // rounded
  EXPECT_EQ(ScaleToZoom(CPoint(5, 6), 0, 1000), CPoint(5, 6));
}

}  // namespace
