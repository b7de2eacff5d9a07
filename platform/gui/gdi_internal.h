// Inside the layer: what GDI handles and device contexts hold. Not for
// application code.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QPainter>
#include <QRegion>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/gdi.h"

struct OrlGdiData : std::enable_shared_from_this<OrlGdiData> {
  DWORD type = 0;  // OBJ_PEN, OBJ_BRUSH, OBJ_FONT, OBJ_BITMAP, OBJ_REGION, OBJ_PAL
  LOGPEN pen;
  LOGBRUSH brush;
  LOGFONT font;
  QImage image;          // bitmaps: RGB32
  int bitsPerPixel = 32; // what GetBitmap reports
  QRegion region;        // regions, device coordinates
  std::vector<PALETTEENTRY> palette;
  bool stock = false;
  CGdiObject* owner = nullptr;             // the wrapper that owns this handle
  std::unique_ptr<CGdiObject> temporary;   // wrapper for FromHandle without owner
  CGdiObject* Wrapper();
};

struct OrlIconData {
  QImage image;
  bool cursor = false;
  QPoint hotspot;          // cursors made from images
  int standardCursor = 0;
};

namespace orl::gui {

using GdiRef = std::shared_ptr<OrlGdiData>;

// The reference that keeps a live handle; null for an unknown or deleted one.
GdiRef RefOf(HGDIOBJ h);
HGDIOBJ NewHandle(GdiRef data);

struct DcState {
  GdiRef pen, brush, font, bitmap, palette;
  int rop2 = R2_COPYPEN, bkMode = OPAQUE, polyFill = ALTERNATE, stretchMode = BLACKONWHITE;
  COLORREF bkColor = RGB(255, 255, 255), textColor = RGB(0, 0, 0);
  UINT textAlign = 0;
  int mapMode = MM_TEXT;
  POINT wOrg, vOrg;
  SIZE wExt{1, 1}, vExt{1, 1};
  POINT cur;
  bool hasClip = false;
  QRegion clip;  // device coordinates
};

struct DcTarget {
  enum Kind { kNone, kImage, kMemory, kDevice } kind = kNone;
  QImage* image = nullptr;          // kImage
  QPaintDevice* device = nullptr;   // kDevice
  bool printing = false;
  bool hasSystemClip = false;       // the invalid area of a WM_PAINT
  QRegion systemClip;
  GdiRef defaultBitmap;             // a memory context's first bitmap
  QImage scratch;                   // where a context without a surface draws
  std::unique_ptr<QPainter> painter;  // kDevice: open while the context is
  bool pageEnded = false;           // kDevice: EndPage came, StartPage opens a page
  // Limits every drawing of dc to the region (device coordinates), as the
  // invalid area limits a WM_PAINT context.
  static void LimitToRegion(CDC& dc, const QRegion& region);
};

// Qt font for a LOGFONT whose height is already in device pixels.
QFont QtFontFor(const LOGFONT& lf, int devicePixelHeight);
// Colour conversions.
inline QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline COLORREF FromQColor(const QColor& q) { return RGB(q.red(), q.green(), q.blue()); }
inline COLORREF FromQRgb(QRgb v) { return RGB(qRed(v), qGreen(v), qBlue(v)); }

// The font a DC would draw text with, sized for its mapping.
QFont DcFont(const CDC& dc);
// The state of a DC, for the layer (control colours).
const DcState& StateOf(const CDC& dc);

// A control or menu text without its mnemonic prefixes: "&x" marks x, "&&"
// is a '&'.
std::string WithoutPrefixes(const std::string& s);

}  // namespace orl::gui
