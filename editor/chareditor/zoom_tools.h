// The Zoom tool's arithmetic: the zoom a click or a rectangle asks for and
// the point the view centres on afterwards. Zooms are thousandths; the
// view's SetZoom clamps what is asked to the display's limits, and the view
// centres only when the zoom changed.
#pragma once

#include "platform/gui/wintypes.h"

namespace chared {

// A release whose box is narrower than 8 pixel sizes is a click.
bool IsZoomClick(int boxWidth, float pixelSize);
// A click: trunc(zoom / factor) with Shift, else trunc(factor * zoom)
// (float arithmetic, toward zero); a factor that is not positive and
// finite leaves the zoom.
int ClickZoom(int zoom, float factor, bool shift);
// A rectangle of logical size `band` fills the logical client area `client`
// in its tighter direction: MulDiv(zoom, client.cy, band.cy) when the band
// scaled to the client width would be taller than the client, else
// MulDiv(zoom, client.cx, band.cx). Sizes are taken as magnitudes; a band
// without width leaves the zoom as it is.
int RectangleZoom(int zoom, CSize band, CSize client);
// A logical point at zoom `from` as it lies at zoom `to` (MulDiv per
// coordinate, rounded); the click scales its release point to zoom 1000
// and back to the new zoom with it.
CPoint ScaleToZoom(CPoint p, int from, int to);

}  // namespace chared
