/*
 * Does the arithmetic behind the editor view's mouse picks, selection box, page placement and
 * measurement texts. The functions keep no state: the caller owns the box and the page and passes
 * them in by reference. A box is first reset to inverted limits, then grown by each rectangle, and
 * the hit test refuses one that was never grown. KeepCharacterInPage measures the points itself
 * and hands over to FitPageToBox only when the character is at least as large as the page.
 */
#include "editor/chareditor/view_geometry.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include <algorithm>

namespace chared {

CPoint DeviceToFont(const DisplayRoutine& d, CPoint logical) { return CPoint(d.PosX(logical.x), d.PosY(logical.y)); }

FontRect DeviceRectToFont(const DisplayRoutine& d, CPoint leftBottom, CPoint rightTop) {
  const CPoint a = DeviceToFont(d, leftBottom);
  const CPoint c = DeviceToFont(d, rightTop);
  return FontRect{a.x, c.y, c.x, a.y};
}

bool HitSelectionBox(const DisplayRoutine& d, const SelectionBox& box, int x, int y, float reach) {
  if (!SelectionBoxSet(box)) return false;
  if (reach > 0.0f) {
    // Distance to each edge in font units.
    const double qx = x, qy = y;
    // Edge i runs from corner i to the next one, and the modulo closes the outline: for i = 3 the
    // end is read from slots 0 and 1, the first corner.
    for (int i = 0; i < 4; ++i) {
      const double ax = box[2 * i], ay = box[2 * i + 1];
      const double bx = box[(2 * i + 2) % 8], by = box[(2 * i + 3) % 8];
      const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
      // t is the place along the edge nearest to the point, 0 at its start and 1 at its end. An
      // edge of zero length takes t = 0 and so measures to its corner. For the edge (0, 0)-(100,
      // 0) and the point (103, 4), t is 1.03, clamped to 1, and the distance is 5, a hit for a
      // reach of 5.
      double t = len2 > 0 ? ((qx - ax) * dx + (qy - ay) * dy) / len2 : 0.0;
      t = std::clamp(t, 0.0, 1.0);
      if (std::hypot(qx - (ax + t * dx), qy - (ay + t * dy)) <= reach) return true;
    }
  }
  double px[4], py[4];
  for (int i = 0; i < 4; ++i) {
    px[i] = static_cast<double>(d.xPos(box[2 * i]));
    py[i] = static_cast<double>(d.yPos(box[2 * i + 1]));
  }
  // The pixel's centre, as a region test sees the pixel.
  const double qx = static_cast<double>(d.xPos(static_cast<float>(x))) + 0.5;
  const double qy = static_cast<double>(d.yPos(static_cast<float>(y))) + 0.5;
  int winding = 0;
  for (int i = 0; i < 4; ++i) {
    const double x1 = px[i], y1 = py[i], x2 = px[(i + 1) % 4], y2 = py[(i + 1) % 4];
    // The sign tells on which side of the directed edge the point lies. In the square (0,0),
    // (10,0), (10,10), (0,10) the point (5.5, 5.5) gives 45 on the second edge, which counts +1,
    // while no other edge counts. Corners in the opposite turning sense give -1, hence the final
    // test against zero.
    const double side = (x2 - x1) * (qy - y1) - (qx - x1) * (y2 - y1);
    // One end of the y range is included and the other is not, so a corner level with the point is
    // not counted for both edges that meet there.
    if (y1 <= qy) {
      if (y2 > qy && side > 0) ++winding;
    } else if (y2 <= qy && side < 0) {
      --winding;
    }
  }
  return winding != 0;
}

bool HitRotationCentre(float cx, float cy, float reach, int x, int y) {
  return cx - reach <= static_cast<float>(x) && static_cast<float>(x) <= cx + reach &&
         cy - reach <= static_cast<float>(y) && static_cast<float>(y) <= cy + reach;
}

void ResetSelectionBox(SelectionBox& box) {
  box[0] = box[6] = kBoxMinStart;  // x-min of corners 1 and 4
  box[1] = box[3] = kBoxMinStart;  // y-min of corners 1 and 2
  box[2] = box[4] = kBoxMaxStart;  // x-max of corners 2 and 3
  box[5] = box[7] = kBoxMaxStart;  // y-max of corners 3 and 4
}

// Expects x0 <= x1 and y0 <= y1: the low values only reach the min slots and the high values only
// the max slots, and nothing here swaps them.
void GrowSelectionBox(SelectionBox& box, float x0, float y0, float x1, float y1) {
  auto low = [](float& slot, float v) {
    if (slot > v) slot = v;
  };
  auto high = [](float& slot, float v) {
    if (!(slot >= v)) slot = v;
  };
  low(box[0], x0);
  low(box[6], x0);
  low(box[1], y0);
  low(box[3], y0);
  high(box[2], x1);
  high(box[4], x1);
  high(box[5], y1);
  high(box[7], y1);
}

void FitPageToBox(PageFrame& page, float x0, float y0, float x1, float y1) {
  const float dx = x1 - x0, dy = y1 - y0;
  const float m = dx > dy ? dx : dy;
  // For an extent of 1000 and a box from (-100, 0) to (1400, 600), the larger side is 1500 and the
  // extent becomes 2250. Then x = 375 + 100 = 475, so the page covers -475 to 1775 and leaves 375
  // on either side. A box exactly as large as the page is centred without enlarging it.
  if (page.extent < m) page.extent = 1.5f * m;
  page.x = static_cast<int>(std::trunc((page.extent - dx) / 2 - x0));
  page.y = static_cast<int>(std::trunc((page.extent - dy) / 2 - y0));
}

bool KeepCharacterInPage(PageFrame& page, const ZKCharData& ch) {
  const long long n = ch.PointCount();
  if (n == 0 || ch.m_hX == nullptr || ch.m_hY == nullptr) return false;
  // A damaged count reads only as far as the blocks go.
  const long long have = static_cast<long long>(std::min(GlobalSize(ch.m_hX), GlobalSize(ch.m_hY)) / 4);
  const long long count = n < have ? n : have;
  const auto* xs = static_cast<const float*>(GlobalLock(ch.m_hX));
  const auto* ys = static_cast<const float*>(GlobalLock(ch.m_hY));
  float x0 = kBoxMinStart, y0 = kBoxMinStart, x1 = kBoxMaxStart, y1 = kBoxMaxStart;
  for (long long i = 0; i < count; ++i) {
    // A point with an infinite or NaN coordinate is left out whole, since it would spoil the
    // limits for all the others.
    if (!std::isfinite(xs[i]) || !std::isfinite(ys[i])) continue;
    x0 = std::min(x0, xs[i]);
    x1 = std::max(x1, xs[i]);
    y0 = std::min(y0, ys[i]);
    y1 = std::max(y1, ys[i]);
  }
  GlobalUnlock(ch.m_hX);
  GlobalUnlock(ch.m_hY);
  if (x0 > x1) return false;  // no finite point
  const float w = x1 - x0, h = y1 - y0;
  bool fitted = false;
  auto centre_x = [&] {
    if (std::fabs(w) >= page.extent) {
      FitPageToBox(page, x0, y0, x1, y1);
      fitted = true;
    } else {
      page.x = static_cast<int>(std::trunc((page.extent - w) / 2 - x0));
    }
  };
  auto centre_y = [&] {
    if (std::fabs(h) >= page.extent) {
      FitPageToBox(page, x0, y0, x1, y1);
      fitted = true;
    } else {
      page.y = static_cast<int>(std::trunc((page.extent - h) / 2 - y0));
    }
  };
  // Each test reads the page as the earlier ones left it. With extent 1000 and x = 100 the page
  // covers -100 to 900; a character from -200 to 300 sticks out on the left, so x becomes 250 +
  // 200 = 450. The page now covers -450 to 550 and the right-hand test finds nothing to do.
  if (x0 < static_cast<float>(-page.x)) centre_x();
  if (y0 < static_cast<float>(-page.y)) centre_y();
  if (x1 > page.extent - static_cast<float>(page.x)) centre_x();
  if (y1 > page.extent - static_cast<float>(page.y)) centre_y();
  return fitted;
}

const char* MeasureKindLabel(int kind) {
  switch (kind) {
    case 12: return "Start";
    case 13: return "Anchor";
    case 14: return "Control";
    case 15: return "S-Anchor";
    default: return "";
  }
}

std::string MeasureReadout(const MeasurePoint& a, const MeasurePoint& b) {
  char buf[512];
  const char* la = MeasureKindLabel(a.kind);
  const char* lb = MeasureKindLabel(b.kind);
  const bool ha = *la != '\0', hb = *lb != '\0';
  if (b.x == -1.0f && b.y == -1.0f) {
    if (!ha)
      std::snprintf(buf, sizeof buf, "x: %6.0f  y: %6.0f", a.x, a.y);
    else
      std::snprintf(buf, sizeof buf, "%s  x: %6.0f  y: %6.0f", la, a.x, a.y);
    return buf;
  }
  // Offsets run from the previous point b to the current point a. For b (100, -100) and a (400,
  // 300) they are 300 and 400, with distance 500.00 and angle 53.13 degrees.
  const double hx = static_cast<double>(a.x) - b.x, vy = static_cast<double>(a.y) - b.y;
  const double dist = static_cast<float>(std::sqrt(hx * hx + vy * vy));
  const double horiz = static_cast<float>(hx), vert = static_cast<float>(vy);
  const double angle = static_cast<float>(std::atan2(vy, hx) * 57.2957795);
  // All four layouts print the previous point before the current one, the reverse of the parameter
  // order, so the arguments must be changed together with the formats.
  if (!hb && !ha)
    std::snprintf(buf, sizeof buf,
                  "x: %6.0f y: %6.0f  | x:%6.0f y: %6.0f  | distance:%8.2f  horizontal:%8.2f  vertical:%8.2f  "
                  "Angle:%6.2f",
                  b.x, b.y, a.x, a.y, dist, horiz, vert, angle);
  else if (!hb)
    std::snprintf(buf, sizeof buf,
                  "x:%6.0f y:%6.0f  |  %s x:%6.0f y:%6.0f  | distance:%8.2f  horizontal:%8.2f  vertical:%8.2f  "
                  "Angle:%8.2f",
                  b.x, b.y, la, a.x, a.y, dist, horiz, vert, angle);
  else if (!ha)
    std::snprintf(buf, sizeof buf,
                  "%s x:%6.0f y:%6.0f  |  x:%6.0f y:%6.0f  |  distance:%8.2f  horizontal:%8.2f  vertical:%8.2f  "
                  "Angle:%8.2f",
                  lb, b.x, b.y, a.x, a.y, dist, horiz, vert, angle);
  else
    std::snprintf(buf, sizeof buf,
                  "%s x:%6.0f y:%6.0f  |  %s x:%6.0f y:%6.0f  |  distance:%8.2f  horizontal:%8.2f  vertical:%8.2f  "
                  "Angle:%8.2f",
                  lb, b.x, b.y, la, a.x, a.y, dist, horiz, vert, angle);
  return buf;
}

std::string MeasureDragText(float ax, float ay, float ex, float ey) {
  const double h = static_cast<double>(ex) - ax, v = static_cast<double>(ey) - ay;
  const double dist = static_cast<float>(std::sqrt(h * h + v * v));
  // The angle looks back from the end to the start, unlike the offsets: a drag from (0, 0) to
  // (100, 0) shows horizontal 100.00 but angle 180.00.
  const double angle = static_cast<float>(
      std::atan2(static_cast<double>(ay) - ey, static_cast<double>(ax) - ex) * 57.2957795);
  char buf[320];
  std::snprintf(buf, sizeof buf,
                "x:%6.0f  |  y:%6.0f  |  x:%6.0f |  y:%6.0f  |  distance:%8.2f | horizontal:%8.2f  |  vertical:%8.2f  "
                "|  Angle:%8.2f",
                static_cast<double>(ax), static_cast<double>(ay), static_cast<double>(ex), static_cast<double>(ey),
                dist, static_cast<double>(static_cast<float>(h)), static_cast<double>(static_cast<float>(v)), angle);
  return buf;
}

std::string MeasureTipText(float ax, float ay, float ex, float ey) {
  const double h = static_cast<double>(ex) - ax, v = static_cast<double>(ey) - ay;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%6.0f", static_cast<double>(static_cast<float>(std::sqrt(h * h + v * v))));
  return buf;
}

void LockMeasureAxis(float ax, float ay, float& ex, float& ey) {
  // A drag from (0, 0) to (30, 80) has the larger offset in y, so ex goes back to 0 and the line
  // becomes vertical.
  if (std::fabs(ex - ax) <= std::fabs(ey - ay))
    ex = ax;
  else
    ey = ay;
}

}  // namespace chared
