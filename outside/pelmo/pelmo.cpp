/*
 * Turns the outline record of an SC character into placed polygons and fills them on a device
 * context. PlaceSC reads the record's point and end blocks, scales, turns and moves the points,
 * and returns them as doubles; both drawing entries call it first and pass the result to
 * DrawPolygons with their own mapping. The class maps through xPos and yPos and clips to m_clip,
 * while the exported function truncates the placed coordinates directly. Cutting to the visible
 * area and the fill itself are left to plindo::PolyPolygonInView.
 */
#include "outside/pelmo/pelmo.h"

#include <algorithm>
#include <cmath>

#include "memory/haspin/haspin.h"

namespace {

float Or(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// A brush of the colour and no pen (the fill alone: a background character
// keeps its true weight), non-zero winding; the context's own back on exit.
class Tools {
 public:
  Tools(CDC* dc, COLORREF color) : dc_(dc), saved_(dc->SaveDC()) {
    brush_.CreateSolidBrush(color);
    dc->SelectStockObject(NULL_PEN);
    dc->SelectObject(&brush_);
    dc->SetPolyFillMode(WINDING);
  }
  // The body runs before the members are destroyed, so the brush is out of the context by the time
  // brush_ goes.
  ~Tools() { dc_->RestoreDC(saved_); }
  Tools(const Tools&) = delete;
  Tools& operator=(const Tools&) = delete;

 private:
  CDC* dc_;
  int saved_;
  CBrush brush_;
};

long Logical(double v) {
  if (!std::isfinite(v)) return 0;
  // Clamped before the cast, because converting a double beyond the range of long is undefined.
  // 109.9 gives 109, -0.7 gives 0.
  return static_cast<long>(std::clamp(std::trunc(v), -double(plindo::kLogicalLimit), double(plindo::kLogicalLimit)));
}

}  // namespace

namespace pelmo {

std::vector<Polygon> PlaceSC(const SCCharData* sc, const Placement& p) {
  std::vector<Polygon> out;
  if (sc == nullptr || sc->m_hPoints == nullptr) return out;
  HandleClass ph(sc->m_hPoints, 1), eh(sc->m_hEnds, 1);
  const auto* pts = static_cast<const std::int16_t*>(ph.Lock());
  const auto* ends = static_cast<const std::int16_t*>(eh.Lock());
  if (pts == nullptr || ends == nullptr) return out;
  // A point is two 16-bit values, hence 4 bytes. The header count is trusted only up to the
  // block's size, and a negative one becomes 0.
  const long points = std::clamp<long>(sc->Field(SCCharData::kPointsByte), 0,
                                       static_cast<long>(GlobalSize(sc->m_hPoints) / 4));
  const long contours = std::clamp<long>(sc->Field(SCCharData::kContoursByte), 0,
                                         static_cast<long>(GlobalSize(sc->m_hEnds) / 2));
  float scBody = Or(p.scBody, 1000);
  if (scBody <= 0) scBody = 1000;
  float docBody = Or(p.docBody, scBody);
  if (docBody <= 0) docBody = scBody;
  const double r = double(docBody) / scBody;
  // The minimum fields are stored one above the true minimum, hence the - 1. A box of 0..100 is
  // stored as 1 and 100, which gives a centre of 50 before the body ratio.
  const double cx = (sc->Field(SCCharData::kXMinByte) - 1 + sc->Field(SCCharData::kXMaxByte)) / 2.0 * r;
  const double cy = (sc->Field(SCCharData::kYMinByte) - 1 + sc->Field(SCCharData::kYMaxByte)) / 2.0 * r;
  const double sx = Or(p.xScale, 1), sy = Or(p.yScale, 1);
  const double a = double(Or(p.angle, 0)) * M_PI / 180.0, ca = std::cos(a), sa = std::sin(a);
  const double dx = double(Or(p.xOffset, 0)) + Or(p.shift, 0), dy = Or(p.yOffset, 0);
  long first = 0;
  for (long c = 0; c < contours; ++c) {
    const long end = ends[c];
    // Ends are cumulative and exclusive: ends 3 and 6 mean points 0..2 and 3..5. An end that does
    // not grow, an empty contour included, stops the reading as well.
    if (end <= first || end > points) break;  // the rest does not fit
    Polygon poly;
    for (long i = first; i < end; ++i) {
      const double ux = pts[2 * i] * r - cx, uy = pts[2 * i + 1] * r - cy;
      const double vx = sx * ux, vy = sy * uy;
      poly.x.push_back(cx + ca * vx - sa * vy + dx);
      poly.y.push_back(cy + sa * vx + ca * vy + dy);
    }
    out.push_back(std::move(poly));
    first = end;
  }
  return out;
}

}  // namespace pelmo

Pelmo::Pelmo() = default;
Pelmo::~Pelmo() = default;

// The contours filled as one figure, mapped by `map` to logical units.
template <typename Map>
static void DrawPolygons(CDC* dc, const std::vector<pelmo::Polygon>& polys, Map map) {
  std::vector<double> x, y;
  std::vector<int> counts;
  for (const pelmo::Polygon& c : polys) {
    for (std::size_t i = 0; i < c.x.size(); ++i) {
      double lx = 0, ly = 0;
      map(c.x[i], c.y[i], lx, ly);
      x.push_back(lx), y.push_back(ly);
    }
    counts.push_back(static_cast<int>(c.x.size()));
  }
  plindo::PolyPolygonInView(dc, x.data(), y.data(), counts.data(), static_cast<int>(counts.size()));
}

void Pelmo::DisplaySCCharacter(CDC* dc, SCCharData* sc, COLORREF color, float xOffset, float yOffset, float xScale,
                               float yScale, float scBody, float angle, float docBody, float shift) {
  if (dc == nullptr || sc == nullptr) return;
  const auto polys = pelmo::PlaceSC(sc, {xOffset, yOffset, xScale, yScale, scBody, angle, docBody, shift});
  Tools tools(dc, color);
  // A second save level inside that of Tools, so the clip is undone before the brush and fill
  // mode.
  const int saved = dc->SaveDC();
  dc->IntersectClipRect(m_clip.left, m_clip.top, m_clip.right, m_clip.bottom);
  DrawPolygons(dc, polys, [this](double x, double y, double& lx, double& ly) {
    // A double too large for float must not be cast; 1e30 still fits, and xPos and yPos clamp the
    // mapped result.
    const auto cl = [](double v) { return static_cast<float>(std::clamp(v, -1e30, 1e30)); };
    lx = static_cast<double>(xPos(cl(x)));
    ly = static_cast<double>(yPos(cl(y)));
  });
  dc->RestoreDC(saved);
}

extern "C" {

void Pelmo_DisplayCharacter(CDC* dc, SCCharData* sc, COLORREF color, float xOffset, float yOffset, float xScale,
                            float yScale, float scBody, float angle, float docBody) {
  if (dc == nullptr || sc == nullptr) return;
  const auto polys = pelmo::PlaceSC(sc, {xOffset, yOffset, xScale, yScale, scBody, angle, docBody, 0});
  Tools tools(dc, color);
  DrawPolygons(dc, polys, [](double x, double y, double& lx, double& ly) {
    lx = static_cast<double>(Logical(x));
    ly = static_cast<double>(Logical(y));
  });
}

}  // extern "C"
