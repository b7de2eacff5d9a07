// The Zoom tool's arithmetic (zoom_tools.h).
#include "editor/chareditor/zoom_tools.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace chared {

bool IsZoomClick(int boxWidth, float pixelSize) { return static_cast<float>(boxWidth) < 8 * pixelSize; }

int ClickZoom(int zoom, float factor, bool shift) {
  // A factor that is no factor (from a damaged setting) leaves the zoom.
  if (!(factor > 0) || !std::isfinite(factor)) return zoom;
  const float z = static_cast<float>(zoom);
  const float asked = shift ? z / factor : factor * z;
  // 2147483520 is the largest float below 2^31. From there up, including the infinity a tiny
  // factor can give, the result is pinned, because casting a float outside int's range is
  // undefined.
  if (!(asked < 2147483520.0f)) return std::numeric_limits<int>::max();
  if (!(asked > -2147483520.0f)) return std::numeric_limits<int>::min();
  return static_cast<int>(asked);
}

int RectangleZoom(int zoom, CSize band, CSize client) {
  const int bw = std::abs(band.cx), bh = std::abs(band.cy);
  const int kw = std::abs(client.cx), kh = std::abs(client.cy);
  if (bw == 0) return zoom;
  // A 100 by 100 band in an 800 by 600 client would be 800 tall at full width, so the height
  // decides and zoom 1000 becomes 6000.
  if (bh != 0 && MulDiv(bh, kw, bw) > kh) return MulDiv(zoom, kh, bh);
  return MulDiv(zoom, kw, bw);
}

CPoint ScaleToZoom(CPoint p, int from, int to) {
  // A zoom of 0 gives no ratio to scale by, so the point comes back unchanged.
  if (from == 0) return p;
  return CPoint(MulDiv(p.x, to, from), MulDiv(p.y, to, from));
}

}  // namespace chared
