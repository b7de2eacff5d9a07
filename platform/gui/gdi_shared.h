// Inside the GDI files (gdi.cpp, gdi_objects.cpp, gdi_text.cpp): the helpers
// they share. Not for the rest of the layer.
#pragma once

#include <QPaintDevice>
#include <QPainter>
#include <QRect>
#include <QRegion>
#include <optional>

#include "platform/gui/gdi_internal.h"

namespace orl::gui {

// Handles (gdi_objects.cpp).
// The handle data of a wrapper: a live handle, or the data a temporary
// wrapper belongs to (kept alive by that data's last holder).
GdiRef RefFor(const CGdiObject* o);
// A stock object's data; null for an index out of range.
GdiRef StockRef(int index);
// Keeps a released handle alive for a while (its temporary wrapper may still
// be in a caller's hands).
void KeepBriefly(GdiRef ref);
// A new bitmap's data, black, of w x h pixels (empty when either is 0 or less).
GdiRef BitmapData(int w, int h, int bpp);
// NULLREGION, SIMPLEREGION or COMPLEXREGION.
int RegionKind(const QRegion& r);
// A normalised rectangle of two corners, clamped far beyond any device.
QRect QtRect(int l, int t, int r, int b);

// Device contexts (gdi.cpp).
// What a context draws on; null when it has no surface.
QPaintDevice* DeviceOf(const CDC& dc, const DcTarget& t);
// A logical point in device coordinates.
POINT ToDevice(const DcState& s, POINT p);
// Device rectangle of a logical one, normalised (right and bottom outside).
QRect DeviceRect(const DcState& s, int l, int t, int r, int b);
// The clip of a context (its own and a WM_PAINT's), device coordinates;
// *limited false when nothing limits the drawing.
QRegion EffectiveClip(const CDC& dc, const DcState& s, const DcTarget& t, bool* limited);

// The composition of a binary raster operation.
inline QPainter::CompositionMode CompositionFor(int rop) {
  switch (rop) {
    case R2_XORPEN: return QPainter::RasterOp_SourceXorDestination;
    case R2_NOTXORPEN: return QPainter::RasterOp_NotSourceXorDestination;
    case R2_NOT: return QPainter::RasterOp_NotDestination;
    case R2_MASKPEN: return QPainter::RasterOp_SourceAndDestination;
    case R2_MERGEPEN: return QPainter::RasterOp_SourceOrDestination;
    case R2_NOTCOPYPEN: return QPainter::RasterOp_NotSource;
    case R2_MASKNOTPEN: return QPainter::RasterOp_NotSourceAndDestination;
    case R2_MASKPENNOT: return QPainter::RasterOp_SourceAndNotDestination;
    case R2_MERGENOTPEN: return QPainter::RasterOp_NotSourceOrDestination;
    case R2_MERGEPENNOT: return QPainter::RasterOp_SourceOrNotDestination;
    case R2_NOTMASKPEN: return QPainter::RasterOp_NotSourceOrNotDestination;
    case R2_NOTMERGEPEN: return QPainter::RasterOp_NotSourceAndNotDestination;
    default: return QPainter::CompositionMode_SourceOver;
  }
}

// Runs fn with a painter on the target, clipped and in device coordinates;
// false when there is nothing to draw on or the ROP draws nothing.
template <class Fn>
bool WithPainter(const CDC& dc, const DcState& s, const DcTarget& t, bool applyRop, Fn fn) {
  QPaintDevice* dev = DeviceOf(dc, t);
  if (!dev) return false;
  if (applyRop && s.rop2 == R2_NOP) return true;
  std::optional<QPainter> own;
  QPainter* pp = t.painter.get();
  if (pp) {
    if (!pp->isActive()) return false;
    pp->save();
    pp->setClipping(false);
    pp->setCompositionMode(QPainter::CompositionMode_SourceOver);
  } else {
    own.emplace(dev);
    pp = &*own;
    if (!pp->isActive()) return false;
  }
  QPainter& p = *pp;
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  bool limited;
  QRegion clip = EffectiveClip(dc, s, t, &limited);
  if (limited) p.setClipRegion(clip);
  if (applyRop) p.setCompositionMode(CompositionFor(s.rop2));
  fn(p);
  if (t.painter) p.restore();
  return true;
}

}  // namespace orl::gui
