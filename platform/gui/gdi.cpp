// Device contexts on QPainter: state, mapping, clipping, figures, blits (contract in gdi.h).
#include "platform/gui/gdi.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPagedPaintDevice>
#include <QPainterPath>
#include <optional>
#include <QPolygon>
#include <cmath>
#include <cstring>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "platform/gui/gdi_internal.h"
#include "platform/gui/gdi_shared.h"
#include "platform/gui/resources.h"

using orl::gui::DcState;
using orl::gui::DcTarget;
using orl::gui::GdiRef;
using orl::gui::BitmapData;
using orl::gui::DeviceOf;
using orl::gui::DeviceRect;
using orl::gui::EffectiveClip;
using orl::gui::KeepBriefly;
using orl::gui::QtRect;
using orl::gui::RefFor;
using orl::gui::RefOf;
using orl::gui::RegionKind;
using orl::gui::StockRef;
using orl::gui::ToDevice;
using orl::gui::WithPainter;

// ------------------------------------------------------------ the DC
ORL_IMPLEMENT_DYNAMIC(CDC, CObject)

static void ResetState(DcState& s) {
  // The fresh DcState goes in first because it wipes every field; the stock objects are selected
  // afterwards or they would be lost. The selected bitmap is wiped too, so a memory context has to
  // set its own after this call.
  s = DcState();
  s.pen = StockRef(BLACK_PEN);
  s.brush = StockRef(WHITE_BRUSH);
  s.font = StockRef(SYSTEM_FONT);
  s.palette = StockRef(DEFAULT_PALETTE);
}

// State and target both exist from construction on, and Unbind replaces the target instead of
// leaving it null, so the methods dereference both without checking. Until something is bound,
// TargetImage has no image to give.
CDC::CDC() : m_state(std::make_unique<DcState>()), m_target(std::make_unique<DcTarget>()) {
  ResetState(*m_state);
}

CDC::~CDC() { Unbind(); }

// The handle is the address of the CDC itself, so a null handle gives a null pointer, and a handle
// is good only as long as its object lives.
CDC* CDC::FromHandle(HDC h) { return reinterpret_cast<CDC*>(h); }

// Only the pointer is kept: the image stays the caller's and must outlive the binding.
void CDC::BindImage(QImage* img, bool) {
  m_target->kind = DcTarget::kImage;
  m_target->image = img;
  m_hDC = m_hAttribDC = reinterpret_cast<HDC>(this);
}

// The device stays the caller's and must live until Unbind, since the painter opened here keeps
// working on it.
void CDC::BindPaintDevice(QPaintDevice* dev) {
  m_target->kind = DcTarget::kDevice;
  m_target->device = dev;
  // One painter for the context's life: a printer's document ends with
  // its painter, so drawing calls cannot each open their own.
  m_target->painter = std::make_unique<QPainter>(dev);
  m_hDC = m_hAttribDC = reinterpret_cast<HDC>(this);
}

// Ends the open painter before its target is dropped, then swaps in an empty target, which clears
// kind, image, device, page flag and system clip in one step. Drawing state and the save stack are
// left alone; callers that want them reset do it themselves.
void CDC::Unbind() {
  if (m_target && m_target->painter && m_target->painter->isActive()) m_target->painter->end();
  m_target = std::make_unique<DcTarget>();
  m_hDC = m_hAttribDC = nullptr;
}

// The painter was already opened when the device was bound, so this only reports whether it is
// running: 1 if so, -1 for images, memory contexts and ended documents.
int CDC::StartDoc(LPCTSTR) { return m_target->kind == DcTarget::kDevice && m_target->painter->isActive() ? 1 : -1; }

int CDC::StartPage() {
  if (m_target->kind != DcTarget::kDevice || !m_target->painter->isActive()) return -1;
  // The page break is made here and not in EndPage, so no blank page follows the last one: three
  // StartPage and EndPage pairs call newPage twice.
  if (m_target->pageEnded) {
    // A device without pages has room for the first page only; a second StartPage after EndPage
    // fails on it.
    auto* printer = dynamic_cast<QPagedPaintDevice*>(m_target->device);
    if (!printer || !printer->newPage()) return -1;
    m_target->pageEnded = false;
  }
  return 1;
}

int CDC::EndPage() {
  if (m_target->kind != DcTarget::kDevice || !m_target->painter->isActive()) return -1;
  // Only marks the page as finished; the next StartPage acts on the mark.
  m_target->pageEnded = true;
  return 1;
}

int CDC::EndDoc() {
  if (m_target->kind != DcTarget::kDevice || !m_target->painter->isActive()) return -1;
  // Ending the painter closes the document. The painter is then inactive, so a later StartPage,
  // EndPage or EndDoc returns -1 until a device is attached again.
  return m_target->painter->end() ? 1 : -1;
}

// The argument is not used: the new context starts from default state, not from the other
// context's. A small bitmap is selected so that there is something to draw on, and the first
// SelectObject of a real bitmap hands it back as the previous one.
BOOL CDC::CreateCompatibleDC(CDC*) {
  Unbind();
  ResetState(*m_state);
  m_saved.clear();
  m_target->kind = DcTarget::kMemory;
  m_target->defaultBitmap = BitmapData(1, 1, 1);
  // Has to follow ResetState, which would clear the selection again.
  m_state->bitmap = m_target->defaultBitmap;
  m_hDC = m_hAttribDC = reinterpret_cast<HDC>(this);
  return TRUE;
}

BOOL CDC::DeleteDC() {
  // Unbind clears the handle, so a second call ends here with FALSE.
  if (!m_hDC) return FALSE;
  Unbind();
  ResetState(*m_state);
  m_saved.clear();
  return TRUE;
}

BOOL CDC::AttachDevice(QPaintDevice* device, bool printing) {
  if (!device) return FALSE;
  Unbind();
  // An image is also a paint device, so it must be tested for first. As an image target its pixels
  // can be read and set directly; any other device gets one long-lived painter and cannot be read
  // back.
  if (auto* img = dynamic_cast<QImage*>(device)) {
    BindImage(img, false);
  } else {
    BindPaintDevice(device);
  }
  // Set after binding, because Unbind has just replaced the target and the flag with it.
  m_target->printing = printing;
  return TRUE;
}

BOOL CDC::IsPrinting() const { return m_target->printing; }

// For a memory context the answer follows the selected bitmap, so selecting another one redirects
// all later drawing. A device target gives null, which is why GetPixel and a StretchBlt from such
// a context fail.
QImage* CDC::TargetImage() const {
  switch (m_target->kind) {
    case DcTarget::kImage: return m_target->image;
    case DcTarget::kMemory: return m_state->bitmap ? &m_state->bitmap->image : nullptr;
    default: return nullptr;
  }
}

// An image without pixels counts as no device, so callers need only one null test before asking
// for a size.
QPaintDevice* orl::gui::DeviceOf(const CDC& dc, const DcTarget& t) {
  if (t.kind == DcTarget::kDevice) return t.device;
  QImage* img = dc.TargetImage();
  return (img && !img->isNull()) ? img : nullptr;
}

// Works without a target too: the sizes are then 0 and the resolution 96, so the divisions below
// and SetMapMode still have a usable dpi.
int CDC::GetDeviceCaps(int index) const {
  QPaintDevice* dev = DeviceOf(*this, *m_target);
  int w = dev ? dev->width() : 0, h = dev ? dev->height() : 0;
  int dpiX = 96, dpiY = 96;
  // A printer's resolution, or an image's own (96 unless it was given one).
  if (dev) dpiX = dev->logicalDpiX(), dpiY = dev->logicalDpiY();
  switch (index) {
    case TECHNOLOGY: return m_target->printing ? DT_RASPRINTER : DT_RASDISPLAY;
    case HORZRES: case PHYSICALWIDTH: return w;
    case VERTRES: case PHYSICALHEIGHT: return h;
    // Millimetres from pixels at 25.4 mm to the inch, kept in integers by scaling both sides by
    // ten: 960 pixels at 96 dpi give 960 * 254 / 960 = 254 mm.
    case HORZSIZE: return MulDiv(w, 254, dpiX * 10);
    case VERTSIZE: return MulDiv(h, 254, dpiY * 10);
    case LOGPIXELSX: return dpiX;
    case LOGPIXELSY: return dpiY;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case ASPECTX: case ASPECTY: return 36;
    case RASTERCAPS: return RC_BITBLT | RC_STRETCHBLT;
    case SIZEPALETTE: return 0;
    // Zero offsets go with PHYSICALWIDTH and PHYSICALHEIGHT being equal to HORZRES and VERTRES:
    // the page is presented as having no unprintable margin.
    case PHYSICALOFFSETX: case PHYSICALOFFSETY: return 0;
    default: return 0;
  }
}

// Copies the whole state, so mapping, clip, current position, colours and selected objects come
// back together. The target is not part of it. The result is the level for RestoreDC, counted from
// 1.
int CDC::SaveDC() {
  m_saved.push_back(std::make_unique<DcState>(*m_state));
  return static_cast<int>(m_saved.size());
}

BOOL CDC::RestoreDC(int saved) {
  int n = static_cast<int>(m_saved.size());
  // A negative number counts back from the newest level: with three saved, -1 means level 3 and -2
  // level 2. Zero, and numbers beyond either end, fail without changing anything.
  int level = saved < 0 ? n + saved + 1 : saved;
  if (level < 1 || level > n) return FALSE;
  *m_state = *m_saved[level - 1];
  // Drops the restored level and all newer ones, so each level can be restored once. The state has
  // to be copied out first, since this destroys the saved copy.
  m_saved.resize(level - 1);
  return TRUE;
}

// Objects ------------------------------------------------------------
template <class T>
static T* Previous(const GdiRef& ref) {
  if (!ref) return nullptr;
  // By now the context has let go of the old object, and the caller gets only a raw pointer;
  // handing the reference to KeepBriefly first keeps the object from going away with the last
  // reference held here.
  KeepBriefly(ref);
  return static_cast<T*>(ref->Wrapper());
}

// The overloads for pen, brush, font and bitmap share one pattern: check the type, keep the old
// reference, store the new one, return the old wrapper. A null or mismatched object changes
// nothing and returns null, so a failed call leaves the former selection in use.
CPen* CDC::SelectObject(CPen* pen) {
  auto ref = RefFor(pen);
  if (!ref || ref->type != OBJ_PEN) return nullptr;
  auto prev = m_state->pen;
  m_state->pen = ref;
  return Previous<CPen>(prev);
}
CBrush* CDC::SelectObject(CBrush* brush) {
  auto ref = RefFor(brush);
  if (!ref || ref->type != OBJ_BRUSH) return nullptr;
  auto prev = m_state->brush;
  m_state->brush = ref;
  return Previous<CBrush>(prev);
}
CFont* CDC::SelectObject(CFont* font) {
  auto ref = RefFor(font);
  if (!ref || ref->type != OBJ_FONT) return nullptr;
  auto prev = m_state->font;
  m_state->font = ref;
  return Previous<CFont>(prev);
}
CBitmap* CDC::SelectObject(CBitmap* bitmap) {
  auto ref = RefFor(bitmap);
  // Bitmaps go into memory contexts only, because only there does TargetImage draw through the
  // selected bitmap; elsewhere the selection would have no effect.
  if (!ref || ref->type != OBJ_BITMAP || m_target->kind != DcTarget::kMemory) return nullptr;
  auto prev = m_state->bitmap;
  m_state->bitmap = ref;
  return Previous<CBitmap>(prev);
}
int CDC::SelectObject(CRgn* region) { return SelectClipRgn(region); }

// Finds the typed overload from the object's own type, so the same checks apply as for the class
// pointers. For a region the result is the kind of the new clip, an integer cast to a handle, and
// must not be used as an object.
HGDIOBJ CDC::SelectObject(HGDIOBJ h) {
  auto ref = RefOf(h);
  if (!ref) return nullptr;
  CGdiObject* w = ref->Wrapper();
  switch (ref->type) {
    case OBJ_PEN: { CPen* p = SelectObject(static_cast<CPen*>(w)); return p ? p->m_hObject : nullptr; }
    case OBJ_BRUSH: { CBrush* p = SelectObject(static_cast<CBrush*>(w)); return p ? p->m_hObject : nullptr; }
    case OBJ_FONT: { CFont* p = SelectObject(static_cast<CFont*>(w)); return p ? p->m_hObject : nullptr; }
    case OBJ_BITMAP: { CBitmap* p = SelectObject(static_cast<CBitmap*>(w)); return p ? p->m_hObject : nullptr; }
    case OBJ_REGION: return reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(SelectClipRgn(static_cast<CRgn*>(w))));
    default: return nullptr;
  }
}

CGdiObject* CDC::SelectStockObject(int index) {
  auto ref = StockRef(index);
  if (!ref) return nullptr;
  // The address of the shared object serves as its handle, which lets stock objects take the same
  // route as any other.
  HGDIOBJ prev = SelectObject(ref.get());
  return CGdiObject::FromHandle(prev);
}

CPen* CDC::GetCurrentPen() const { return m_state->pen ? static_cast<CPen*>(m_state->pen->Wrapper()) : nullptr; }
CBrush* CDC::GetCurrentBrush() const { return m_state->brush ? static_cast<CBrush*>(m_state->brush->Wrapper()) : nullptr; }
CFont* CDC::GetCurrentFont() const { return m_state->font ? static_cast<CFont*>(m_state->font->Wrapper()) : nullptr; }
CBitmap* CDC::GetCurrentBitmap() const { return m_state->bitmap ? static_cast<CBitmap*>(m_state->bitmap->Wrapper()) : nullptr; }

CPalette* CDC::SelectPalette(CPalette* palette, BOOL) {
  auto ref = RefFor(palette);
  if (!ref) return nullptr;
  auto prev = m_state->palette;
  m_state->palette = ref;
  return Previous<CPalette>(prev);
}
// Does no mapping of colours to a device; it reports the number of entries in the selected
// palette, or 0 without one.
UINT CDC::RealizePalette() { return m_state->palette ? static_cast<UINT>(m_state->palette->palette.size()) : 0; }

// Attributes ------------------------------------------------------------
int CDC::SetROP2(int rop) { int o = m_state->rop2; if (rop >= 1 && rop <= 16) m_state->rop2 = rop; return o; }
int CDC::GetROP2() const { return m_state->rop2; }
int CDC::SetBkMode(int mode) { int o = m_state->bkMode; m_state->bkMode = mode; return o; }
int CDC::GetBkMode() const { return m_state->bkMode; }
COLORREF CDC::SetBkColor(COLORREF c) { COLORREF o = m_state->bkColor; m_state->bkColor = c; return o; }
COLORREF CDC::GetBkColor() const { return m_state->bkColor; }
COLORREF CDC::SetTextColor(COLORREF c) { COLORREF o = m_state->textColor; m_state->textColor = c; return o; }
COLORREF CDC::GetTextColor() const { return m_state->textColor; }
UINT CDC::SetTextAlign(UINT f) { UINT o = m_state->textAlign; m_state->textAlign = f; return o; }
UINT CDC::GetTextAlign() const { return m_state->textAlign; }
// An unknown mode is ignored, yet the current one is still returned, so the result does not tell
// whether the change was accepted.
int CDC::SetPolyFillMode(int mode) { int o = m_state->polyFill; if (mode == ALTERNATE || mode == WINDING) m_state->polyFill = mode; return o; }
int CDC::GetPolyFillMode() const { return m_state->polyFill; }
int CDC::SetStretchBltMode(int mode) { int o = m_state->stretchMode; m_state->stretchMode = mode; return o; }
int CDC::GetStretchBltMode() const { return m_state->stretchMode; }

// Mapping ------------------------------------------------------------
static int Sign(int v) { return v < 0 ? -1 : 1; }

// MM_ISOTROPIC: shrink one viewport extent so that one logical unit has the
// same device length on both axes (the device pixels are square).
static void AdjustIsotropic(DcState& s) {
  // Window extents of zero are left alone, as they serve as divisors below.
  if (s.mapMode != MM_ISOTROPIC || s.wExt.cx == 0 || s.wExt.cy == 0) return;
  // Compares the two scales vExt / wExt by cross-multiplying, which avoids rounding; the products
  // are taken in 64 bits because two int extents can exceed 32.
  long long ax = std::llabs(static_cast<long long>(s.vExt.cx) * s.wExt.cy);
  long long ay = std::llabs(static_cast<long long>(s.vExt.cy) * s.wExt.cx);
  if (ax > ay) {
    // The axis with the larger scale is cut down to the smaller one. With window 100 x 100 and
    // viewport 300 x 200, ax is 30000 and ay 20000, so the viewport becomes 200 x 200. The sign is
    // kept, so a flipped axis stays flipped.
    s.vExt.cx = Sign(s.vExt.cx) * std::abs(MulDiv(s.vExt.cy, s.wExt.cx, s.wExt.cy));
  } else if (ay > ax) {
    s.vExt.cy = Sign(s.vExt.cy) * std::abs(MulDiv(s.vExt.cx, s.wExt.cy, s.wExt.cx));
  }
}

int CDC::SetMapMode(int mode) {
  int old = m_state->mapMode;
  // A mode out of range returns 0 and leaves mode and extents as they were.
  if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  int dpiX = GetDeviceCaps(LOGPIXELSX), dpiY = GetDeviceCaps(LOGPIXELSY);
  auto metric = [&](int unitsPerInch) {
    m_state->wExt = {unitsPerInch, unitsPerInch};
    // The negative y extent makes y grow upwards in the metric modes. In MM_LOMETRIC at 96 dpi the
    // logical point (254, 254) lies at device (96, -96) while both origins are zero, so drawing on
    // the page needs negative y values or a moved origin.
    m_state->vExt = {dpiX, -dpiY};
  };
  // Stored before the switch because AdjustIsotropic looks at the mode and does nothing in any
  // other.
  m_state->mapMode = mode;
  switch (mode) {
    case MM_TEXT: m_state->wExt = {1, 1}, m_state->vExt = {1, 1}; break;
    case MM_LOMETRIC: metric(254); break;
    case MM_HIMETRIC: metric(2540); break;
    case MM_LOENGLISH: metric(100); break;
    case MM_HIENGLISH: metric(1000); break;
    case MM_TWIPS: metric(1440); break;
    // Starts from the extents left by the mode before; MM_ANISOTROPIC keeps those as they are.
    case MM_ISOTROPIC: AdjustIsotropic(*m_state); break;
    default: break;
  }
  return old;
}
int CDC::GetMapMode() const { return m_state->mapMode; }

// The window origin is in logical units and is subtracted before scaling; the viewport origin is
// in device pixels and is added after it. The setters for both return the old value, so that a
// caller can put it back.
CPoint CDC::SetWindowOrg(int x, int y) { CPoint o(m_state->wOrg); m_state->wOrg = {x, y}; return o; }
CPoint CDC::GetWindowOrg() const { return CPoint(m_state->wOrg); }
CPoint CDC::OffsetWindowOrg(int dx, int dy) { CPoint o(m_state->wOrg); m_state->wOrg.x += dx, m_state->wOrg.y += dy; return o; }
CPoint CDC::SetViewportOrg(int x, int y) { CPoint o(m_state->vOrg); m_state->vOrg = {x, y}; return o; }
CPoint CDC::GetViewportOrg() const { return CPoint(m_state->vOrg); }
CPoint CDC::OffsetViewportOrg(int dx, int dy) { CPoint o(m_state->vOrg); m_state->vOrg.x += dx, m_state->vOrg.y += dy; return o; }

CSize CDC::SetWindowExt(int cx, int cy) {
  CSize o(m_state->wExt);
  // In the fixed modes the extents belong to the mode: the call changes nothing and returns the
  // current ones.
  if (m_state->mapMode != MM_ISOTROPIC && m_state->mapMode != MM_ANISOTROPIC) return o;
  // Zero is refused because ToDevice divides by the window extent. SetViewportExt refuses it for
  // ToLogical, which divides by the viewport extent.
  if (cx == 0 || cy == 0) return CSize();
  m_state->wExt = {cx, cy};
  // In MM_ISOTROPIC this overwrites the stored viewport extent, and the larger value is not
  // remembered. The window extent should therefore be set before the viewport extent, or the
  // viewport is fitted to the wrong window.
  AdjustIsotropic(*m_state);
  return o;
}
CSize CDC::GetWindowExt() const { return CSize(m_state->wExt); }
CSize CDC::SetViewportExt(int cx, int cy) {
  CSize o(m_state->vExt);
  if (m_state->mapMode != MM_ISOTROPIC && m_state->mapMode != MM_ANISOTROPIC) return o;
  if (cx == 0 || cy == 0) return CSize();
  m_state->vExt = {cx, cy};
  AdjustIsotropic(*m_state);
  return o;
}
CSize CDC::GetViewportExt() const { return CSize(m_state->vExt); }
CSize CDC::ScaleViewportExt(int xn, int xd, int yn, int yd) {
  CSize o(m_state->vExt);
  if (xd == 0 || yd == 0) return o;
  // The setter applies its own mode and zero checks, and the comma returns the old extent whatever
  // it decided. Scaling 200 by 3/2 stores 300 and returns 200; a result that rounds to 0 is not
  // stored.
  return SetViewportExt(MulDiv(o.cx, xn, xd), MulDiv(o.cy, yn, yd)), o;
}
CSize CDC::ScaleWindowExt(int xn, int xd, int yn, int yd) {
  CSize o(m_state->wExt);
  if (xd == 0 || yd == 0) return o;
  return SetWindowExt(MulDiv(o.cx, xn, xd), MulDiv(o.cy, yn, yd)), o;
}

POINT orl::gui::ToDevice(const DcState& s, POINT p) {
  POINT d;
  // Shift to the window origin, scale, shift to the viewport origin. With wOrg 10, wExt 100, vExt
  // 50 and vOrg 5, x = 30 becomes 20 * 50 / 100 + 5 = 15. MulDiv rounds to the nearest and does
  // not overflow between the two steps.
  d.x = MulDiv(p.x - s.wOrg.x, s.vExt.cx, s.wExt.cx) + s.vOrg.x;
  d.y = MulDiv(p.y - s.wOrg.y, s.vExt.cy, s.wExt.cy) + s.vOrg.y;
  return d;
}
// The inverse of ToDevice, but only up to rounding: with wExt 1000 and vExt 96 the logical 1 maps
// to device 0, which comes back as 0.
static POINT ToLogical(const DcState& s, POINT p) {
  POINT l;
  l.x = MulDiv(p.x - s.vOrg.x, s.wExt.cx, s.vExt.cx) + s.wOrg.x;
  l.y = MulDiv(p.y - s.vOrg.y, s.wExt.cy, s.vExt.cy) + s.wOrg.y;
  return l;
}
void CDC::LPtoDP(LPPOINT pts, int n) const { for (int i = 0; i < n; ++i) pts[i] = ToDevice(*m_state, pts[i]); }
// Treats the RECT as its two corner points, which relies on left, top, right, bottom lying in that
// order. The corners are not sorted, so with a flipped axis top can end up below bottom.
void CDC::LPtoDP(LPRECT r) const { LPtoDP(reinterpret_cast<LPPOINT>(r), 2); }
// A size has no position, so the origins are left out, and the result is never negative even where
// an axis is flipped.
void CDC::LPtoDP(SIZE* sz) const {
  sz->cx = std::abs(MulDiv(sz->cx, m_state->vExt.cx, m_state->wExt.cx));
  sz->cy = std::abs(MulDiv(sz->cy, m_state->vExt.cy, m_state->wExt.cy));
}
void CDC::DPtoLP(LPPOINT pts, int n) const { for (int i = 0; i < n; ++i) pts[i] = ToLogical(*m_state, pts[i]); }
void CDC::DPtoLP(LPRECT r) const { DPtoLP(reinterpret_cast<LPPOINT>(r), 2); }
void CDC::DPtoLP(SIZE* sz) const {
  sz->cx = std::abs(MulDiv(sz->cx, m_state->wExt.cx, m_state->vExt.cx));
  sz->cy = std::abs(MulDiv(sz->cy, m_state->wExt.cy, m_state->vExt.cy));
}

// Device rectangle of a logical one, normalised (right and bottom outside).
QRect orl::gui::DeviceRect(const DcState& s, int l, int t, int r, int b) {
  // Both corners are mapped, not one corner and a size, so that logical rectangles sharing an edge
  // still share it after rounding, with no gap or overlap.
  POINT a = ToDevice(s, {l, t}), c = ToDevice(s, {r, b});
  return QtRect(a.x, a.y, c.x, c.y);
}

// Clipping ------------------------------------------------------------
int CDC::SelectClipRgn(CRgn* region) { return SelectClipRgn(region, RGN_COPY); }

// The region is taken as device coordinates and is not mapped, unlike the one given to FillRgn. A
// null region with RGN_COPY removes the clip; with any other mode it is an error.
int CDC::SelectClipRgn(CRgn* region, int mode) {
  auto ref = region ? RefOf(region->m_hObject) : nullptr;
  if (!ref) {
    if (mode != RGN_COPY) return ERROR;
    m_state->hasClip = false;
    m_state->clip = QRegion();
    return SIMPLEREGION;
  }
  // Combining needs a region to start from, so a missing clip is stood in for by a rectangle far
  // larger than any drawing surface. Its edges lie 2^28 either side of zero, well within int.
  QRegion current = m_state->hasClip ? m_state->clip : QRegion(QRect(-(1 << 28), -(1 << 28), 1 << 29, 1 << 29));
  switch (mode) {
    case RGN_COPY: m_state->clip = ref->region; break;
    case RGN_AND: m_state->clip = current.intersected(ref->region); break;
    case RGN_OR: m_state->clip = current.united(ref->region); break;
    case RGN_XOR: m_state->clip = current.xored(ref->region); break;
    case RGN_DIFF: m_state->clip = current.subtracted(ref->region); break;
    default: return ERROR;
  }
  // Reached only for a known mode; an unknown one has returned with the old clip intact.
  m_state->hasClip = true;
  return RegionKind(m_state->clip);
}

static QRegion Unlimited() { return QRegion(QRect(-(1 << 28), -(1 << 28), 1 << 29, 1 << 29)); }

// The rectangle is mapped now and the clip kept in device pixels, so later changes to the mapping
// do not move it. This call can only narrow the clip; widening it again takes RestoreDC or
// SelectClipRgn.
int CDC::IntersectClipRect(int l, int t, int r, int b) {
  QRegion current = m_state->hasClip ? m_state->clip : Unlimited();
  m_state->clip = current.intersected(DeviceRect(*m_state, l, t, r, b));
  m_state->hasClip = true;
  return RegionKind(m_state->clip);
}
int CDC::ExcludeClipRect(int l, int t, int r, int b) {
  QRegion current = m_state->hasClip ? m_state->clip : Unlimited();
  m_state->clip = current.subtracted(DeviceRect(*m_state, l, t, r, b));
  m_state->hasClip = true;
  return RegionKind(m_state->clip);
}

// Kept in the target and not in the drawing state, so neither RestoreDC nor SelectClipRgn(nullptr)
// can lift this limit. Unbind drops it along with the target.
void orl::gui::DcTarget::LimitToRegion(CDC& dc, const QRegion& region) {
  if (!dc.m_target) return;
  dc.m_target->hasSystemClip = true;
  dc.m_target->systemClip = region;
}

QRegion orl::gui::EffectiveClip(const CDC& dc, const DcState& s, const DcTarget& t, bool* limited) {
  QRegion r;
  *limited = false;
  // The flag is needed beside the region because an empty region is ambiguous: with limited set it
  // means nothing may be drawn, without it that there is no clip at all.
  if (s.hasClip) r = s.clip, *limited = true;
  if (t.hasSystemClip) r = *limited ? r.intersected(t.systemClip) : t.systemClip, *limited = true;
  return r;
}

int CDC::GetClipBox(LPRECT rect) const {
  bool limited;
  QRegion r = EffectiveClip(*this, *m_state, *m_target, &limited);
  QRect b;
  if (limited) {
    b = r.boundingRect();
  } else if (QPaintDevice* dev = DeviceOf(*this, *m_target)) {
    b = QRect(0, 0, dev->width(), dev->height());
  }
  // QRect::right() is the last column inside, while a RECT's right lies outside, so the edges are
  // built from left plus width and top plus height.
  CRect out(b.left(), b.top(), b.left() + b.width(), b.top() + b.height());
  DPtoLP(&out);
  // Where y grows upwards the conversion puts top and bottom the wrong way round, so they are
  // sorted again.
  out.NormalizeRect();
  *rect = out;
  if (limited) return RegionKind(r);
  // Without a clip the box is the whole surface; without a surface either, it is empty and
  // NULLREGION is returned.
  return b.isEmpty() ? NULLREGION : SIMPLEREGION;
}

// A point must pass the clip and also lie on the surface, so the answer is FALSE for a context
// with no device.
BOOL CDC::PtVisible(int x, int y) const {
  POINT d = ToDevice(*m_state, {x, y});
  bool limited;
  QRegion r = EffectiveClip(*this, *m_state, *m_target, &limited);
  if (limited && !r.contains(QPoint(d.x, d.y))) return FALSE;
  QPaintDevice* dev = DeviceOf(*this, *m_target);
  return dev && d.x >= 0 && d.y >= 0 && d.x < dev->width() && d.y < dev->height();
}

// Painting helpers ------------------------------------------------------------
namespace {

// The colour a figure is drawn with under the black and white ROPs.
QColor RopColor(int rop, COLORREF c) {
  // These two modes ignore the colour of pen and brush, so it is replaced here; under any other
  // mode the object's own colour is kept.
  if (rop == R2_BLACK) return Qt::black;
  if (rop == R2_WHITE) return Qt::white;
  return orl::gui::ToQColor(c);
}

}  // namespace


static int DevicePenWidth(const DcState& s) {
  // Returns 0 for a pen that is one pixel wide at any scale, which logical widths 0 and 1 both ask
  // for. Wider pens follow the x scale but never vanish: width 3 at scale 2 gives 6, width 4 at
  // scale 1/10 rounds to 0 and is raised to 1.
  int w = s.pen ? s.pen->pen.lopnWidth.x : 0;
  if (w <= 1) return 0;
  return std::max(1, std::abs(MulDiv(w, s.vExt.cx, s.wExt.cx)));
}

static bool PenIsNull(const DcState& s) { return !s.pen || s.pen->pen.lopnStyle == PS_NULL; }
static bool BrushIsNull(const DcState& s) { return !s.brush || s.brush->brush.lbStyle == BS_NULL; }

static QPen QtPen(const DcState& s) {
  if (PenIsNull(s)) return QPen(Qt::NoPen);
  QPen pen(RopColor(s.rop2, s.pen->pen.lopnColor));
  int w = DevicePenWidth(s);
  if (w <= 1) {
    pen.setWidth(1);
    // A cosmetic pen keeps its width under any painter transform.
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
  } else {
    pen.setWidth(w);
    // Wide lines get round ends and joins, as GDI draws them.
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
  }
  switch (s.pen->pen.lopnStyle) {
    case PS_DASH: pen.setStyle(Qt::DashLine); break;
    case PS_DOT: pen.setStyle(Qt::DotLine); break;
    case PS_DASHDOT: pen.setStyle(Qt::DashDotLine); break;
    case PS_DASHDOTDOT: pen.setStyle(Qt::DashDotDotLine); break;
    // Takes in PS_SOLID and PS_INSIDEFRAME; the null style has returned above.
    default: pen.setStyle(Qt::SolidLine); break;
  }
  return pen;
}

// Takes the ROP as an argument so that calls with an explicit brush can pass R2_COPYPEN and keep
// the brush's own colour, while figures pass the context's mode.
static QBrush QtBrushOf(const LOGBRUSH& b, int rop) {
  if (b.lbStyle == BS_NULL) return QBrush(Qt::NoBrush);
  QColor c = RopColor(rop, b.lbColor);
  if (b.lbStyle == BS_HATCHED) {
    switch (b.lbHatch) {
      case HS_HORIZONTAL: return QBrush(c, Qt::HorPattern);
      case HS_VERTICAL: return QBrush(c, Qt::VerPattern);
      case HS_FDIAGONAL: return QBrush(c, Qt::FDiagPattern);
      case HS_BDIAGONAL: return QBrush(c, Qt::BDiagPattern);
      case HS_CROSS: return QBrush(c, Qt::CrossPattern);
      default: return QBrush(c, Qt::DiagCrossPattern);
    }
  }
  return QBrush(c);
}

static QBrush QtBrush(const DcState& s) {
  if (BrushIsNull(s)) return QBrush(Qt::NoBrush);
  return QtBrushOf(s.brush->brush, s.rop2);
}

// Hatched brushes on an opaque background fill the gaps with the background.
static void FillBackgroundForHatch(QPainter& p, const DcState& s, const QPainterPath& area) {
  // Must run before the hatch is painted: Qt's pattern brushes leave the gaps between the lines
  // untouched, and this fill would cover the lines if it came later.
  if (!BrushIsNull(s) && s.brush->brush.lbStyle == BS_HATCHED && s.bkMode == OPAQUE) {
    p.fillPath(area, QBrush(RopColor(s.rop2, s.bkColor)));
  }
}

// Points are mapped here, not by a painter transform, so vertices round exactly as those of the
// other calls do, and pen widths are not scaled a second time.
static QPolygon DevicePolygon(const DcState& s, const POINT* pts, int n) {
  QPolygon poly;
  poly.reserve(n);
  for (int i = 0; i < n; ++i) {
    POINT d = ToDevice(s, pts[i]);
    poly << QPoint(d.x, d.y);
  }
  return poly;
}

// One-pixel lines are rasterised here rather than by Qt, whose rasteriser
// leaves out the first pixel of lines that run up or left: as in GDI a line
// covers its start point and leaves out its end point, whatever its
// direction, so joined lines touch each vertex once.
static bool IsThinSolid(const DcState& s) {
  return !PenIsNull(s) && DevicePenWidth(s) <= 1 &&
         (s.pen->pen.lopnStyle == PS_SOLID || s.pen->pen.lopnStyle == PS_INSIDEFRAME);
}

// Bresenham's algorithm in integers. From (0,0) to (3,1), dx is 3, dy -1 and err starts at 2; the
// pixels are (0,0), (1,0), (2,1), and the loop stops on reaching (3,1) without adding it. Equal
// points add nothing.
static void AppendLinePixels(QPoint a, QPoint b, std::vector<QPoint>& out) {
  int dx = std::abs(b.x() - a.x()), dy = -std::abs(b.y() - a.y());
  int sx = a.x() < b.x() ? 1 : -1, sy = a.y() < b.y() ? 1 : -1;
  int err = dx + dy, x = a.x(), y = a.y();
  while (x != b.x() || y != b.y()) {
    out.emplace_back(x, y);
    // Taken once per pixel because both tests must see the same error value, although the first
    // may already change err.
    int e2 = 2 * err;
    if (e2 >= dy) err += dy, x += sx;
    if (e2 <= dx) err += dx, y += sy;
  }
}

static void AppendPolylinePixels(const QPolygon& poly, bool closed, std::vector<QPoint>& out) {
  for (int i = 0; i + 1 < poly.size(); ++i) AppendLinePixels(poly[i], poly[i + 1], out);
  // The closing segment starts at the last point, which supplies the pixel that an open polyline
  // leaves out.
  if (closed && poly.size() > 1) AppendLinePixels(poly.back(), poly.front(), out);
}

static void DrawPixels(QPainter& p, const DcState& s, const std::vector<QPoint>& pts) {
  if (pts.empty()) return;
  QPen pen = QtPen(s);
  // A point is a line of no length, and the flat cap of the thin pen would give it no extent; the
  // square cap makes it a full pixel.
  pen.setCapStyle(Qt::SquareCap);
  p.setPen(pen);
  p.drawPoints(pts.data(), static_cast<int>(pts.size()));
}

// Strokes polylines with the DC's pen.
static void StrokePolylines(QPainter& p, const DcState& s, const std::vector<QPolygon>& lines, bool closed) {
  // Returning here lets FillAndFrame call this without looking at the pen first.
  if (PenIsNull(s)) return;
  // A thin line is its exact pixels, also on a printer; a print preview,
  // which shows the page scaled down, gets the line itself (one pixel wide
  // at any scale), or the pixels would vanish between the screen's.
  const bool preview = p.device() != nullptr && p.device()->devType() == QInternal::Printer &&
                       p.paintEngine() != nullptr && p.paintEngine()->type() != QPaintEngine::Pdf;
  if (IsThinSolid(s) && !preview) {
    std::vector<QPoint> pts;
    for (const QPolygon& l : lines) AppendPolylinePixels(l, closed, pts);
    DrawPixels(p, s, pts);
    return;
  }
  p.setPen(QtPen(s));
  // drawPolygon also fills with the painter's current brush, so it is cleared to leave only the
  // outline.
  p.setBrush(Qt::NoBrush);
  for (const QPolygon& l : lines) closed ? p.drawPolygon(l) : p.drawPolyline(l);
}

// Lines and figures ------------------------------------------------------------
CPoint CDC::MoveTo(int x, int y) {
  CPoint o(m_state->cur);
  m_state->cur = {x, y};
  return o;
}
CPoint CDC::GetCurrentPosition() const { return CPoint(m_state->cur); }

BOOL CDC::LineTo(int x, int y) {
  POINT a = ToDevice(*m_state, m_state->cur), b = ToDevice(*m_state, {x, y});
  // The position moves after the start has been read from it and before any early return, so a
  // null pen or a line of no length still moves it.
  m_state->cur = {x, y};
  if (PenIsNull(*m_state)) return TRUE;
  // With the end point left out, a line that maps to a single pixel has nothing to draw, and that
  // counts as success.
  if (a.x == b.x && a.y == b.y) return TRUE;
  QPolygon line;
  line << QPoint(a.x, a.y) << QPoint(b.x, b.y);
  return WithPainter(*this, *m_state, *m_target, true, [&](QPainter& p) { StrokePolylines(p, *m_state, {line}, false); });
}

BOOL CDC::Polyline(const POINT* pts, int n) {
  if (!pts || n < 2) return FALSE;
  if (PenIsNull(*m_state)) return TRUE;
  QPolygon poly = DevicePolygon(*m_state, pts, n);
  return WithPainter(*this, *m_state, *m_target, true, [&](QPainter& p) { StrokePolylines(p, *m_state, {poly}, false); });
}

BOOL CDC::PolyPolyline(const POINT* pts, const DWORD* counts, int polylines) {
  if (!pts || !counts || polylines <= 0) return FALSE;
  if (PenIsNull(*m_state)) return TRUE;
  std::vector<QPolygon> lines;
  const POINT* at = pts;
  for (int i = 0; i < polylines; ++i) {
    if (counts[i] >= 2) lines.push_back(DevicePolygon(*m_state, at, static_cast<int>(counts[i])));
    // Advances over pieces that were skipped for having fewer than two points as well, or all
    // later ones would read the wrong points.
    at += counts[i];
  }
  return WithPainter(*this, *m_state, *m_target, true, [&](QPainter& p) { StrokePolylines(p, *m_state, lines, false); });
}

// Béziers are flattened in device space into a polyline, as GDI does, so
// they start on their first point and leave out their last like LineTo.
static bool DrawBezier(CDC& dc, const DcState& s, const DcTarget& t, const POINT* pts, int n) {
  QPolygon d = DevicePolygon(s, pts, n);
  QPolygon line;
  line << d[0];
  // Consecutive curves share an end point, so the index steps by three: seven points give i = 1
  // and i = 4, using points 0 to 3 and 3 to 6.
  for (int i = 1; i + 2 < n; i += 3) {
    QPointF p0 = d[i - 1], p1 = d[i], p2 = d[i + 1], p3 = d[i + 2];
    double len = QLineF(p0, p1).length() + QLineF(p1, p2).length() + QLineF(p2, p3).length();
    // The length around the control points is never less than that of the curve, so one step for
    // every two pixels of it is fine enough: 100 pixels give 50 steps. The limits keep tiny curves
    // curved and huge ones affordable.
    int steps = std::clamp(static_cast<int>(len / 2), 4, 2048);
    for (int k = 1; k <= steps; ++k) {
      double u = static_cast<double>(k) / steps, v = 1 - u;
      QPointF q = v * v * v * p0 + 3 * v * v * u * p1 + 3 * v * u * u * p2 + u * u * u * p3;
      QPoint r(static_cast<int>(std::lround(q.x())), static_cast<int>(std::lround(q.y())));
      // Neighbouring steps often round to the same pixel; dropping repeats keeps empty segments
      // out of the polyline.
      if (r != line.back()) line << r;
    }
  }
  // The whole curve fell on one pixel, which, as with LineTo, draws nothing and succeeds.
  if (line.size() < 2) return true;
  return WithPainter(dc, s, t, true, [&](QPainter& p) { StrokePolylines(p, s, {line}, false); });
}

BOOL CDC::PolyBezier(const POINT* pts, int n) {
  // One start point plus three for each curve: 4, 7, 10 and so on. PolyBezierTo takes multiples of
  // three because the current position is the start.
  if (!pts || n < 4 || (n - 1) % 3 != 0) return FALSE;
  if (PenIsNull(*m_state)) return TRUE;
  return DrawBezier(*this, *m_state, *m_target, pts, n);
}

BOOL CDC::PolyBezierTo(const POINT* pts, int n) {
  if (!pts || n < 3 || n % 3 != 0) return FALSE;
  std::vector<POINT> all;
  all.push_back(m_state->cur);
  all.insert(all.end(), pts, pts + n);
  // Moved only after the old position was copied in as the first point, and before the pen test,
  // so that a null pen moves it too.
  m_state->cur = pts[n - 1];
  if (PenIsNull(*m_state)) return TRUE;
  return DrawBezier(*this, *m_state, *m_target, all.data(), static_cast<int>(all.size()));
}

static bool FillAndFrame(CDC& dc, const DcState& s, const DcTarget& t, const QPainterPath& path,
                         const std::vector<QPolygon>& outlines) {
  // Fill and outline share one painter session, with the outline last so that the fill does not
  // cover it.
  return WithPainter(dc, s, t, true, [&](QPainter& p) {
    if (!BrushIsNull(s)) {
      FillBackgroundForHatch(p, s, path);
      p.fillPath(path, QtBrush(s));
    }
    StrokePolylines(p, s, outlines, true);
  });
}

BOOL CDC::Polygon(const POINT* pts, int n) {
  if (!pts || n < 2) return FALSE;
  QPolygon poly = DevicePolygon(*m_state, pts, n);
  QPainterPath path;
  path.addPolygon(poly);
  // Closes the figure even if the caller did not repeat the first point; the outline is closed
  // separately in StrokePolylines.
  path.closeSubpath();
  // Matters where edges cross: the centre of a five-pointed star drawn in one stroke is filled
  // under WINDING and left empty under ALTERNATE.
  path.setFillRule(m_state->polyFill == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
  return FillAndFrame(*this, *m_state, *m_target, path, {poly});
}

BOOL CDC::PolyPolygon(const POINT* pts, const int* counts, int polygons) {
  if (!pts || !counts || polygons <= 0) return FALSE;
  // All polygons go into one path so that the fill rule sees them together: under ALTERNATE a
  // polygon inside another cuts a hole, which separate fills could not do.
  QPainterPath path;
  path.setFillRule(m_state->polyFill == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
  std::vector<QPolygon> outlines;
  const POINT* at = pts;
  for (int i = 0; i < polygons; ++i) {
    // Nothing has been drawn yet, so a bad count rejects the whole call and leaves no partial
    // figure.
    if (counts[i] < 0) return FALSE;
    if (counts[i] >= 2) {
      QPolygon poly = DevicePolygon(*m_state, at, counts[i]);
      path.addPolygon(poly);
      path.closeSubpath();
      outlines.push_back(poly);
    }
    at += counts[i];
  }
  return FillAndFrame(*this, *m_state, *m_target, path, outlines);
}

BOOL CDC::Rectangle(int l, int t, int r, int b) {
  QRect d = DeviceRect(*m_state, l, t, r, b);
  bool pen = !PenIsNull(*m_state);
  return WithPainter(*this, *m_state, *m_target, true, [&](QPainter& p) {
    if (!BrushIsNull(*m_state)) {
      // With a pen the brush fills inside the frame; without one the fill
      // stops a pixel short of the right and bottom edges.
      QRect inner = pen ? d.adjusted(1, 1, -1, -1) : d.adjusted(0, 0, -1, -1);
      // A framed rectangle of 10 x 5 pixels has an inner area of 8 x 3; one of 2 x 2 has none, and
      // only its frame is drawn.
      if (inner.isValid()) {
        QPainterPath area;
        area.addRect(inner);
        FillBackgroundForHatch(p, *m_state, area);
        p.fillRect(inner, QtBrush(*m_state));
      }
    }
    if (pen && d.width() > 0 && d.height() > 0) {
      p.setPen(QtPen(*m_state));
      p.setBrush(Qt::NoBrush);
      // Qt's outline covers one pixel more than the size it is given, so one is taken off: for 10
      // columns it gets 9 and touches exactly the 10 inside the rectangle.
      p.drawRect(d.left(), d.top(), d.width() - 1, d.height() - 1);
    }
  });
}

BOOL CDC::Ellipse(int l, int t, int r, int b) {
  QRect d = DeviceRect(*m_state, l, t, r, b);
  if (d.width() < 1 || d.height() < 1) return TRUE;
  return WithPainter(*this, *m_state, *m_target, true, [&](QPainter& p) {
    p.setPen(QtPen(*m_state));
    p.setBrush(QtBrush(*m_state));
    // Reduced by one for the same reason as in Rectangle, so the outline stays inside the right
    // and bottom edges.
    p.drawEllipse(QRect(d.left(), d.top(), d.width() - 1, d.height() - 1));
  });
}

BOOL CDC::RoundRect(int l, int t, int r, int b, int ew, int eh) {
  QRect d = DeviceRect(*m_state, l, t, r, b);
  SIZE e{ew, eh};
  LPtoDP(&e);
  return WithPainter(*this, *m_state, *m_target, true, [&](QPainter& p) {
    p.setPen(QtPen(*m_state));
    p.setBrush(QtBrush(*m_state));
    // GDI gives the full width and height of the corner ellipse, Qt wants radii, hence the halves:
    // a device width of 10 becomes a radius of 5.
    p.drawRoundedRect(QRect(d.left(), d.top(), d.width() - 1, d.height() - 1), e.cx / 2.0, e.cy / 2.0);
  });
}

// Paints the full rectangle with the given brush. The context's own brush, pen and ROP2 mode play
// no part, and a null rectangle or brush draws nothing.
void CDC::FillRect(LPCRECT r, CBrush* brush) {
  auto ref = RefFor(brush);
  if (!r || !ref) return;
  QRect d = DeviceRect(*m_state, r->left, r->top, r->right, r->bottom);
  WithPainter(*this, *m_state, *m_target, false, [&](QPainter& p) { p.fillRect(d, QtBrushOf(ref->brush, R2_COPYPEN)); });
}

void CDC::FrameRect(LPCRECT r, CBrush* brush) {
  auto ref = RefFor(brush);
  if (!r || !ref) return;
  QRect d = DeviceRect(*m_state, r->left, r->top, r->right, r->bottom);
  if (d.isEmpty()) return;
  QBrush b = QtBrushOf(ref->brush, R2_COPYPEN);
  WithPainter(*this, *m_state, *m_target, false, [&](QPainter& p) {
    p.fillRect(QRect(d.left(), d.top(), d.width(), 1), b);
    // QRect::bottom() is the last row inside, so the frame lies within the rectangle. It is one
    // device pixel thick whatever the mapping.
    p.fillRect(QRect(d.left(), d.bottom(), d.width(), 1), b);
    // The side strips leave out the rows already painted; at a height of two or less there is
    // nothing between them.
    if (d.height() > 2) {
      p.fillRect(QRect(d.left(), d.top() + 1, 1, d.height() - 2), b);
      p.fillRect(QRect(d.right(), d.top() + 1, 1, d.height() - 2), b);
    }
  });
}

void CDC::InvertRect(LPCRECT r) {
  if (!r) return;
  QRect d = DeviceRect(*m_state, r->left, r->top, r->right, r->bottom);
  WithPainter(*this, *m_state, *m_target, false, [&](QPainter& p) {
    // This mode flips what is there and ignores the colour of the fill, so inverting the same
    // rectangle twice restores it.
    p.setCompositionMode(QPainter::RasterOp_NotDestination);
    p.fillRect(d, Qt::black);
  });
}

void CDC::DrawFocusRect(LPCRECT r) {
  if (!r) return;
  QRect d = DeviceRect(*m_state, r->left, r->top, r->right, r->bottom);
  if (d.isEmpty()) return;
  // Every other pixel of the border inverted: drawn twice, it is gone.
  QPainterPath dots;
  dots.setFillRule(Qt::WindingFill);
  auto dot = [&](int x, int y) { dots.addRect(x, y, 1, 1); };
  // A border of 5 x 5 pixels gets dots at columns 0, 2 and 4 of the top and bottom rows, and at
  // row 2 on both sides. The side loop starts two rows down because the top row is already done.
  for (int x = d.left(); x <= d.right(); x += 2) {
    dot(x, d.top());
    // In a rectangle one pixel high the top and bottom rows are the same, and in one a pixel wide
    // the sides are; these tests keep each dot from being added twice.
    if (d.bottom() != d.top()) dot(x, d.bottom());
  }
  for (int y = d.top() + 2; y < d.bottom(); y += 2) {
    dot(d.left(), y);
    if (d.right() != d.left()) dot(d.right(), y);
  }
  WithPainter(*this, *m_state, *m_target, false, [&](QPainter& p) {
    p.setCompositionMode(QPainter::RasterOp_NotDestination);
    p.fillPath(dots, Qt::black);
  });
}

void CDC::FillSolidRect(LPCRECT r, COLORREF color) {
  if (!r) return;
  QRect d = DeviceRect(*m_state, r->left, r->top, r->right, r->bottom);
  // The background colour stays changed after the call, so later opaque drawing uses this colour
  // unless the caller sets its own again.
  m_state->bkColor = color;
  WithPainter(*this, *m_state, *m_target, false, [&](QPainter& p) { p.fillRect(d, orl::gui::ToQColor(color)); });
}
void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
  CRect r(x, y, x + cx, y + cy);
  FillSolidRect(&r, color);
}

void CDC::Draw3dRect(LPCRECT r, COLORREF tl, COLORREF br) {
  int x = r->left, y = r->top, cx = r->right - r->left, cy = r->bottom - r->top;
  FillSolidRect(x, y, cx - 1, 1, tl);
  FillSolidRect(x, y, 1, cy - 1, tl);
  // Negative sizes reach inwards from the far edge: with x = 0 and cx = 10 this spans 10 to 9,
  // which DeviceRect sorts into column 9. The first two strips stop one unit short, so the top
  // right and bottom left corners take the second colour.
  FillSolidRect(x + cx, y, -1, cy, br);
  FillSolidRect(x, y + cy, cx, -1, br);
}

// Maps a logical region one rectangle at a time, passing the outer edges so that neighbouring
// pieces still meet after scaling. A flipped axis is handled by DeviceRect.
static QRegion LogicalRegionToDevice(const DcState& s, const QRegion& r) {
  QRegion out;
  for (const QRect& q : r) out += DeviceRect(s, q.left(), q.top(), q.left() + q.width(), q.top() + q.height());
  return out;
}

BOOL CDC::FillRgn(CRgn* region, CBrush* brush) {
  auto rr = region ? RefOf(region->m_hObject) : nullptr;
  auto br = brush ? RefOf(brush->m_hObject) : nullptr;
  if (!rr || !br) return FALSE;
  QRegion d = LogicalRegionToDevice(*m_state, rr->region);
  return WithPainter(*this, *m_state, *m_target, false, [&](QPainter& p) {
    QBrush b = QtBrushOf(br->brush, R2_COPYPEN);
    for (const QRect& q : d) p.fillRect(q, b);
  });
}
// Without a selected brush FillRgn receives null and returns FALSE.
BOOL CDC::PaintRgn(CRgn* region) { return FillRgn(region, GetCurrentBrush()); }
BOOL CDC::InvertRgn(CRgn* region) {
  auto rr = region ? RefOf(region->m_hObject) : nullptr;
  if (!rr) return FALSE;
  QRegion d = LogicalRegionToDevice(*m_state, rr->region);
  return WithPainter(*this, *m_state, *m_target, false, [&](QPainter& p) {
    p.setCompositionMode(QPainter::RasterOp_NotDestination);
    for (const QRect& q : d) p.fillRect(q, Qt::black);
  });
}
BOOL CDC::FrameRgn(CRgn* region, CBrush* brush, int w, int h) {
  auto rr = region ? RefOf(region->m_hObject) : nullptr;
  auto br = brush ? RefOf(brush->m_hObject) : nullptr;
  // The widths are also the loop steps below, so values under 1 must be refused or the loops would
  // not end.
  if (!rr || !br || w < 1 || h < 1) return FALSE;
  QRegion d = LogicalRegionToDevice(*m_state, rr->region);
  // The frame is the region minus the region shrunk by w, h.
  QRegion inner = d;
  // Visits offsets -w, 0, w and -h, 0, h, and keeps a pixel only if all nine shifted copies of the
  // region cover it. A 10 x 10 square with w = h = 1 leaves 8 x 8, so the frame is one pixel wide.
  // The widths count device pixels and are not mapped.
  for (int dx = -w; dx <= w; dx += w)
    for (int dy = -h; dy <= h; dy += h) inner = inner.intersected(d.translated(dx, dy));
  QRegion frame = d.subtracted(inner);
  return WithPainter(*this, *m_state, *m_target, false, [&](QPainter& p) {
    QBrush b = QtBrushOf(br->brush, R2_COPYPEN);
    for (const QRect& q : frame) p.fillRect(q, b);
  });
}

COLORREF CDC::SetPixel(int x, int y, COLORREF color) {
  POINT d = ToDevice(*m_state, {x, y});
  bool limited;
  QRegion clip = EffectiveClip(*this, *m_state, *m_target, &limited);
  // Tested by hand because writing straight into an image bypasses the painter and its clipping.
  if (limited && !clip.contains(QPoint(d.x, d.y))) return CLR_INVALID;
  if (QImage* img = TargetImage()) {
    if (d.x < 0 || d.y < 0 || d.x >= img->width() || d.y >= img->height()) return CLR_INVALID;
    img->setPixel(d.x, d.y, qRgb(GetRValue(color), GetGValue(color), GetBValue(color)));
    return color;
  }
  // A target without accessible pixels gets the point as a fill of one by one pixel.
  bool ok = WithPainter(*this, *m_state, *m_target, false, [&](QPainter& p) {
    p.fillRect(QRect(d.x, d.y, 1, 1), orl::gui::ToQColor(color));
  });
  return ok ? color : CLR_INVALID;
}

COLORREF CDC::GetPixel(int x, int y) const {
  POINT d = ToDevice(*m_state, {x, y});
  QImage* img = TargetImage();
  // Needs an image to read from, so a printer or other device target gives CLR_INVALID, as does a
  // point off the image.
  if (!img || d.x < 0 || d.y < 0 || d.x >= img->width() || d.y >= img->height()) return CLR_INVALID;
  return orl::gui::FromQRgb(img->pixel(d.x, d.y));
}

BOOL CDC::DrawIcon(int x, int y, HICON icon) {
  if (!icon || icon->image.isNull()) return FALSE;
  // Only the position is mapped; the icon keeps its own pixel size at any scale.
  POINT d = ToDevice(*m_state, {x, y});
  return WithPainter(*this, *m_state, *m_target, false, [&](QPainter& p) { p.drawImage(QPoint(d.x, d.y), icon->image); });
}

// Bit transfers ------------------------------------------------------------
namespace {

enum class BltKind { kSource, kPattern, kDestOnly, kNone };

// Describes a raster operation as what it needs (source image, brush or destination alone) and the
// painter mode that produces it.
struct BltOp {
  BltKind kind;
  QPainter::CompositionMode mode;
  int fill;  // for kDestOnly: 0 black, 1 white, 2 invert
};

// Returns false for an operation not listed and leaves op unset, so callers must not read it in
// that case.
bool LookupBlt(DWORD rop, BltOp* op) {
  switch (rop) {
    case SRCCOPY: *op = {BltKind::kSource, QPainter::CompositionMode_Source, 0}; return true;
    case SRCPAINT: *op = {BltKind::kSource, QPainter::RasterOp_SourceOrDestination, 0}; return true;
    case SRCAND: *op = {BltKind::kSource, QPainter::RasterOp_SourceAndDestination, 0}; return true;
    case SRCINVERT: *op = {BltKind::kSource, QPainter::RasterOp_SourceXorDestination, 0}; return true;
    case SRCERASE: *op = {BltKind::kSource, QPainter::RasterOp_SourceAndNotDestination, 0}; return true;
    case NOTSRCCOPY: *op = {BltKind::kSource, QPainter::RasterOp_NotSource, 0}; return true;
    case NOTSRCERASE: *op = {BltKind::kSource, QPainter::RasterOp_NotSourceAndNotDestination, 0}; return true;
    case MERGEPAINT: *op = {BltKind::kSource, QPainter::RasterOp_NotSourceOrDestination, 0}; return true;
    case PATCOPY: *op = {BltKind::kPattern, QPainter::CompositionMode_Source, 0}; return true;
    // To the painter the brush is the source, so combining a pattern with the destination uses the
    // same modes as an image does.
    case PATINVERT: *op = {BltKind::kPattern, QPainter::RasterOp_SourceXorDestination, 0}; return true;
    case DSTINVERT: *op = {BltKind::kDestOnly, QPainter::RasterOp_NotDestination, 2}; return true;
    case BLACKNESS: *op = {BltKind::kDestOnly, QPainter::CompositionMode_Source, 0}; return true;
    case WHITENESS: *op = {BltKind::kDestOnly, QPainter::CompositionMode_Source, 1}; return true;
    default: return false;
  }
}

}  // namespace

BOOL CDC::PatBlt(int x, int y, int w, int h, DWORD rop) {
  BltOp op;
  // Operations that need a source image cannot be done here and are refused.
  if (!LookupBlt(rop, &op) || op.kind == BltKind::kSource) return FALSE;
  QRect d = DeviceRect(*m_state, x, y, x + w, y + h);
  return WithPainter(*this, *m_state, *m_target, false, [&](QPainter& p) {
    p.setCompositionMode(op.mode);
    if (op.kind == BltKind::kPattern) {
      p.fillRect(d, QtBrushOf(m_state->brush ? m_state->brush->brush : LOGBRUSH{}, R2_COPYPEN));
    } else {
      // Inversion also ends up with black here, which does no harm: its mode ignores the colour.
      p.fillRect(d, op.fill == 1 ? Qt::white : Qt::black);
    }
  });
}

BOOL CDC::BitBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, DWORD rop) {
  BltOp op;
  if (!LookupBlt(rop, &op)) return FALSE;
  if (op.kind != BltKind::kSource) return PatBlt(x, y, w, h, rop);
  // The sizes are equal in logical units only. If the two contexts have different mappings, their
  // device sizes differ and the image is still scaled.
  return StretchBlt(x, y, w, h, src, xs, ys, w, h, rop);
}

BOOL CDC::StretchBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs, DWORD rop) {
  BltOp op;
  if (!LookupBlt(rop, &op)) return FALSE;
  // Checked before src is looked at, so pattern and fill operations work with a null source.
  if (op.kind != BltKind::kSource) return PatBlt(x, y, w, h, rop);
  if (!src) return FALSE;
  QImage* simg = src->TargetImage();
  if (!simg || simg->isNull()) return FALSE;
  POINT d0 = ToDevice(*m_state, {x, y}), d1 = ToDevice(*m_state, {x + w, y + h});
  // The source corners go through the source context's own mapping, the destination corners
  // through this one's.
  POINT s0 = ToDevice(*src->m_state, {xs, ys}), s1 = ToDevice(*src->m_state, {xs + ws, ys + hs});
  // The signs are kept, since they tell which way each axis runs.
  int dw = d1.x - d0.x, dh = d1.y - d0.y, sw = s1.x - s0.x, sh = s1.y - s0.y;
  if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return TRUE;
  QRect srect = QtRect(s0.x, s0.y, s1.x, s1.y);
  // Pixels outside the source read as black, as from a bitmap's edge.
  QImage part(srect.size(), QImage::Format_RGB32);
  part.fill(0xFF000000u);
  {
    QPainter pp(&part);
    // Copies pixels instead of blending them over the black fill. Taking a copy also lets source
    // and destination be the same image: everything is read before anything is written.
    pp.setCompositionMode(QPainter::CompositionMode_Source);
    pp.drawImage(QPoint(0, 0), *simg, srect);
  }
  // Mirrored only if exactly one side runs backwards: w = -10 with ws = 10 flips the image under
  // equal mappings, while two negative widths cancel out.
  bool mirrorX = (dw < 0) != (sw < 0), mirrorY = (dh < 0) != (sh < 0);
  if (mirrorX || mirrorY) part = part.mirrored(mirrorX, mirrorY);
  QRect drect = QtRect(d0.x, d0.y, d1.x, d1.y);
  // Skipped at equal size, so a plain copy keeps its pixels exactly; otherwise the nearest source
  // pixel is taken and no new colours arise.
  if (part.size() != drect.size()) part = part.scaled(drect.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
  return WithPainter(*this, *m_state, *m_target, false, [&](QPainter& p) {
    p.setCompositionMode(op.mode);
    p.drawImage(drect.topLeft(), part);
  });
}

// Plain DC functions ------------------------------------------------------------
BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int xs, int ys, DWORD rop) {
  CDC* d = CDC::FromHandle(dst);
  // A null destination fails here. A null source is passed on, because operations that use no
  // source accept it.
  return d ? d->BitBlt(x, y, w, h, CDC::FromHandle(src), xs, ys, rop) : FALSE;
}
BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
  CDC* d = CDC::FromHandle(dc);
  return d ? d->DrawIcon(x, y, icon) : FALSE;
}
HGDIOBJ SelectObject(HDC dc, HGDIOBJ h) {
  CDC* d = CDC::FromHandle(dc);
  return d ? d->SelectObject(h) : nullptr;
}
BOOL LPtoDP(HDC dc, LPPOINT pts, int n) {
  CDC* d = CDC::FromHandle(dc);
  // The method returns nothing, so the result only tells whether there was a context; the points
  // are converted in place.
  if (!d) return FALSE;
  d->LPtoDP(pts, n);
  return TRUE;
}
BOOL DPtoLP(HDC dc, LPPOINT pts, int n) {
  CDC* d = CDC::FromHandle(dc);
  if (!d) return FALSE;
  d->DPtoLP(pts, n);
  return TRUE;
}
int GetDeviceCaps(HDC dc, int index) {
  CDC* d = CDC::FromHandle(dc);
  // A null handle yields 0, the same value as an index that is not supported.
  return d ? d->GetDeviceCaps(index) : 0;
}
