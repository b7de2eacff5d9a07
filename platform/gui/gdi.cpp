// GDI objects and device contexts on QPainter (contract in gdi.h).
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
#include "platform/gui/resources.h"

using orl::gui::DcState;
using orl::gui::DcTarget;
using orl::gui::GdiRef;

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  long long n = static_cast<long long>(a) * b;
  bool neg = (n < 0) != (c < 0);
  long long an = n < 0 ? -n : n, ac = c < 0 ? -static_cast<long long>(c) : c;
  long long q = (an + ac / 2) / ac;
  return static_cast<int>(neg ? -q : q);
}

void CRect::NormalizeRect() {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
}

BOOL CRect::IntersectRect(const RECT* a, const RECT* b) {
  left = std::max(a->left, b->left), top = std::max(a->top, b->top);
  right = std::min(a->right, b->right), bottom = std::min(a->bottom, b->bottom);
  if (IsRectEmpty()) {
    SetRectEmpty();
    return FALSE;
  }
  return TRUE;
}

BOOL CRect::UnionRect(const RECT* a, const RECT* b) {
  CRect ra(*a), rb(*b);
  if (ra.IsRectEmpty()) {
    *this = rb;
  } else if (rb.IsRectEmpty()) {
    *this = ra;
  } else {
    left = std::min(a->left, b->left), top = std::min(a->top, b->top);
    right = std::max(a->right, b->right), bottom = std::max(a->bottom, b->bottom);
  }
  return !IsRectEmpty();
}

// ------------------------------------------------------------ handle registry
namespace {

std::unordered_map<OrlGdiData*, GdiRef>& Registry() {
  static std::unordered_map<OrlGdiData*, GdiRef> r;
  return r;
}

// Released handles whose temporary wrappers may still be in a caller's hands
// (the result of SelectObject); the oldest are dropped.
void KeepBriefly(GdiRef ref) {
  static std::deque<GdiRef> recent;
  if (!ref || ref->stock) return;
  recent.push_back(std::move(ref));
  while (recent.size() > 256) recent.pop_front();
}

GdiRef MakeData(DWORD type) {
  auto d = std::make_shared<OrlGdiData>();
  d->type = type;
  return d;
}

}  // namespace

namespace orl::gui {

GdiRef RefOf(HGDIOBJ h) {
  if (!h) return nullptr;
  auto& r = Registry();
  auto it = r.find(h);
  return it == r.end() ? nullptr : it->second;
}

HGDIOBJ NewHandle(GdiRef data) {
  OrlGdiData* raw = data.get();
  Registry()[raw] = std::move(data);
  return raw;
}

}  // namespace orl::gui

using orl::gui::NewHandle;
using orl::gui::RefOf;

// The handle data of a wrapper: a live handle, or the data a temporary
// wrapper belongs to (kept alive by that data's last holder).
static GdiRef RefFor(const CGdiObject* o) {
  if (!o || !o->m_hObject) return nullptr;
  if (auto r = RefOf(o->m_hObject)) return r;
  if (o->IsKindOf(RUNTIME_CLASS(CGdiObject)) && o->m_hObject->temporary.get() == o)
    return o->m_hObject->shared_from_this();
  return nullptr;
}

CGdiObject* OrlGdiData::Wrapper() {
  if (owner) return owner;
  if (!temporary) {
    CGdiObject* w = nullptr;
    switch (type) {
      case OBJ_PEN: w = new CPen; break;
      case OBJ_BRUSH: w = new CBrush; break;
      case OBJ_FONT: w = new CFont; break;
      case OBJ_BITMAP: w = new CBitmap; break;
      case OBJ_REGION: w = new CRgn; break;
      case OBJ_PAL: w = new CPalette; break;
      default: w = new CGdiObject; break;
    }
    w->m_hObject = this;
    w->m_temporary = true;
    temporary.reset(w);
  }
  return temporary.get();
}

static GdiRef StockRef(int index) {
  static std::vector<GdiRef> stock;
  static std::once_flag once;
  std::call_once(once, [] {
    stock.resize(18);
    auto brush = [](COLORREF c, UINT style = BS_SOLID) {
      auto d = MakeData(OBJ_BRUSH);
      d->brush.lbStyle = style;
      d->brush.lbColor = c;
      return d;
    };
    auto pen = [](COLORREF c, UINT style = PS_SOLID) {
      auto d = MakeData(OBJ_PEN);
      d->pen.lopnStyle = style;
      d->pen.lopnColor = c;
      return d;
    };
    auto font = [](const char* face, int height, int weight, BYTE pitch) {
      auto d = MakeData(OBJ_FONT);
      std::strncpy(d->font.lfFaceName, face, LF_FACESIZE - 1);
      d->font.lfHeight = height;
      d->font.lfWeight = weight;
      d->font.lfPitchAndFamily = pitch;
      return d;
    };
    stock[WHITE_BRUSH] = brush(RGB(255, 255, 255));
    stock[LTGRAY_BRUSH] = brush(RGB(192, 192, 192));
    stock[GRAY_BRUSH] = brush(RGB(128, 128, 128));
    stock[DKGRAY_BRUSH] = brush(RGB(64, 64, 64));
    stock[BLACK_BRUSH] = brush(RGB(0, 0, 0));
    stock[NULL_BRUSH] = brush(0, BS_NULL);
    stock[WHITE_PEN] = pen(RGB(255, 255, 255));
    stock[BLACK_PEN] = pen(RGB(0, 0, 0));
    stock[NULL_PEN] = pen(0, PS_NULL);
    stock[OEM_FIXED_FONT] = font("Courier New", 12, FW_NORMAL, FIXED_PITCH);
    stock[ANSI_FIXED_FONT] = font("Courier New", 13, FW_NORMAL, FIXED_PITCH);
    stock[ANSI_VAR_FONT] = font("MS Sans Serif", 13, FW_NORMAL, VARIABLE_PITCH);
    stock[SYSTEM_FONT] = font("System", 16, FW_BOLD, VARIABLE_PITCH);
    stock[DEVICE_DEFAULT_FONT] = font("System", 16, FW_BOLD, VARIABLE_PITCH);
    stock[DEFAULT_PALETTE] = MakeData(OBJ_PAL);
    stock[SYSTEM_FIXED_FONT] = font("Courier New", 16, FW_NORMAL, FIXED_PITCH);
    stock[DEFAULT_GUI_FONT] = font("MS Shell Dlg", -11, FW_NORMAL, VARIABLE_PITCH);
    for (auto& s : stock) {
      if (s) {
        s->stock = true;
        NewHandle(s);
      }
    }
  });
  if (index < 0 || index >= static_cast<int>(stock.size())) return nullptr;
  return stock[index];
}

HGDIOBJ GetStockObject(int index) { return StockRef(index).get(); }

BOOL DeleteObject(HGDIOBJ h) {
  auto& r = Registry();
  auto it = r.find(h);
  if (it == r.end()) return FALSE;
  if (it->second->stock) return TRUE;
  it->second->owner = nullptr;
  KeepBriefly(it->second);
  r.erase(it);
  return TRUE;
}

// ------------------------------------------------------------ wrappers
ORL_IMPLEMENT_DYNAMIC(CGdiObject, CObject)
ORL_IMPLEMENT_DYNAMIC(CPen, CGdiObject)
ORL_IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
ORL_IMPLEMENT_DYNAMIC(CFont, CGdiObject)
ORL_IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
ORL_IMPLEMENT_DYNAMIC(CRgn, CGdiObject)
ORL_IMPLEMENT_DYNAMIC(CPalette, CGdiObject)

CGdiObject::~CGdiObject() {
  if (!m_temporary) DeleteObject();
}

BOOL CGdiObject::Attach(HGDIOBJ h) {
  auto ref = RefOf(h);
  if (!ref || m_hObject) return FALSE;
  m_hObject = h;
  if (!ref->stock) ref->owner = this;
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ h = m_hObject;
  if (auto ref = RefOf(h); ref && ref->owner == this) ref->owner = nullptr;
  m_hObject = nullptr;
  return h;
}

BOOL CGdiObject::DeleteObject() {
  if (!m_hObject || m_temporary) return FALSE;
  HGDIOBJ h = m_hObject;
  m_hObject = nullptr;
  return ::DeleteObject(h);
}

BOOL CGdiObject::CreateStockObject(int index) {
  HGDIOBJ h = GetStockObject(index);
  if (!h) return FALSE;
  return Attach(h);
}

static int GetObjectOf(const GdiRef& ref, int count, void* buffer);
int GetObject(HGDIOBJ h, int count, void* buffer) { return GetObjectOf(RefOf(h), count, buffer); }
static int GetObjectOf(const GdiRef& ref, int count, void* buffer) {
  if (!ref) return 0;
  auto put = [&](const void* src, int size) {
    if (!buffer) return size;
    int n = std::min(size, count);
    std::memcpy(buffer, src, n);
    return n;
  };
  switch (ref->type) {
    case OBJ_PEN: return put(&ref->pen, sizeof(LOGPEN));
    case OBJ_BRUSH: return put(&ref->brush, sizeof(LOGBRUSH));
    case OBJ_FONT: return put(&ref->font, sizeof(LOGFONT));
    case OBJ_BITMAP: {
      BITMAP bm;
      bm.bmWidth = ref->image.width();
      bm.bmHeight = ref->image.height();
      bm.bmBitsPixel = static_cast<WORD>(ref->bitsPerPixel);
      bm.bmWidthBytes = ((bm.bmWidth * bm.bmBitsPixel + 15) / 16) * 2;
      return put(&bm, sizeof(BITMAP));
    }
    case OBJ_PAL: {
      WORD n = static_cast<WORD>(ref->palette.size());
      return put(&n, sizeof(WORD));
    }
    default: return 0;
  }
}

int CGdiObject::GetObject(int count, void* buffer) const {
  return GetObjectOf(RefFor(this), count, buffer);
}

UINT CGdiObject::GetObjectType() const {
  auto ref = RefOf(m_hObject);
  return ref ? ref->type : 0;
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ h) {
  auto ref = RefOf(h);
  return ref ? ref->Wrapper() : nullptr;
}

template <class T>
static T* TypedFromHandle(HGDIOBJ h) {
  return static_cast<T*>(CGdiObject::FromHandle(h));
}
CPen* CPen::FromHandle(HPEN h) { return TypedFromHandle<CPen>(h); }
CBrush* CBrush::FromHandle(HBRUSH h) { return TypedFromHandle<CBrush>(h); }
CFont* CFont::FromHandle(HFONT h) { return TypedFromHandle<CFont>(h); }
CBitmap* CBitmap::FromHandle(HBITMAP h) { return TypedFromHandle<CBitmap>(h); }
CRgn* CRgn::FromHandle(HRGN h) { return TypedFromHandle<CRgn>(h); }
CPalette* CPalette::FromHandle(HPALETTE h) { return TypedFromHandle<CPalette>(h); }

static BOOL Own(CGdiObject* obj, GdiRef data) {
  obj->DeleteObject();
  data->owner = obj;
  obj->m_hObject = NewHandle(std::move(data));
  return TRUE;
}

HPEN CreatePen(int style, int width, COLORREF color) {
  auto d = MakeData(OBJ_PEN);
  d->pen.lopnStyle = static_cast<UINT>(style);
  d->pen.lopnWidth.x = width;
  d->pen.lopnColor = color;
  return NewHandle(d);
}
BOOL CPen::CreatePen(int style, int width, COLORREF color) {
  auto d = MakeData(OBJ_PEN);
  d->pen.lopnStyle = static_cast<UINT>(style);
  d->pen.lopnWidth.x = width;
  d->pen.lopnColor = color;
  return Own(this, d);
}
BOOL CPen::CreatePenIndirect(const LOGPEN* lp) {
  auto d = MakeData(OBJ_PEN);
  d->pen = *lp;
  return Own(this, d);
}

static GdiRef BrushData(UINT style, COLORREF c, std::uintptr_t hatch) {
  auto d = MakeData(OBJ_BRUSH);
  d->brush.lbStyle = style;
  d->brush.lbColor = c;
  d->brush.lbHatch = hatch;
  return d;
}
HBRUSH CreateSolidBrush(COLORREF color) { return NewHandle(BrushData(BS_SOLID, color, 0)); }
HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  return NewHandle(BrushData(BS_HATCHED, color, static_cast<std::uintptr_t>(hatch)));
}
BOOL CBrush::CreateSolidBrush(COLORREF color) { return Own(this, BrushData(BS_SOLID, color, 0)); }
BOOL CBrush::CreateHatchBrush(int hatch, COLORREF color) {
  return Own(this, BrushData(BS_HATCHED, color, static_cast<std::uintptr_t>(hatch)));
}
BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* lb) {
  return Own(this, BrushData(lb->lbStyle, lb->lbColor, lb->lbHatch));
}

HFONT CreateFontIndirect(const LOGFONT* lf) {
  auto d = MakeData(OBJ_FONT);
  d->font = *lf;
  return NewHandle(d);
}
BOOL CFont::CreateFontIndirect(const LOGFONT* lf) {
  auto d = MakeData(OBJ_FONT);
  d->font = *lf;
  return Own(this, d);
}
BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight,
                       BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet,
                       BYTE outPrecision, BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily,
                       LPCTSTR face) {
  LOGFONT lf;
  lf.lfHeight = height, lf.lfWidth = width, lf.lfEscapement = escapement;
  lf.lfOrientation = orientation, lf.lfWeight = weight, lf.lfItalic = italic;
  lf.lfUnderline = underline, lf.lfStrikeOut = strikeOut, lf.lfCharSet = charSet;
  lf.lfOutPrecision = outPrecision, lf.lfClipPrecision = clipPrecision;
  lf.lfQuality = quality, lf.lfPitchAndFamily = pitchAndFamily;
  if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}
BOOL CFont::CreatePointFont(int pointSize, LPCTSTR face, CDC* dc) {
  int dpi = dc ? dc->GetDeviceCaps(LOGPIXELSY) : 96;
  LOGFONT lf;
  lf.lfHeight = -MulDiv(pointSize, dpi, 720);
  lf.lfWeight = FW_NORMAL;
  if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

static GdiRef BitmapData(int w, int h, int bpp) {
  auto d = MakeData(OBJ_BITMAP);
  d->image = QImage(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
  d->image.fill(0xFF000000u);
  if (w <= 0 || h <= 0) d->image = QImage(0, 0, QImage::Format_RGB32);
  d->bitsPerPixel = bpp;
  return d;
}

BOOL CBitmap::LoadBitmap(UINT id) {
  const orl::res::BitmapResource* r = orl::res::FindBitmap(id);
  if (!r || r->image.isNull()) return FALSE;
  auto d = MakeData(OBJ_BITMAP);
  d->image = r->image.convertToFormat(QImage::Format_RGB32);
  d->bitsPerPixel = r->bitsPerPixel;
  return Own(this, d);
}
BOOL CBitmap::LoadBitmap(LPCTSTR name) {
  if (IS_INTRESOURCE(name)) return LoadBitmap(static_cast<UINT>(reinterpret_cast<std::uintptr_t>(name)));
  return FALSE;
}
HBITMAP LoadBitmap(HINSTANCE, LPCTSTR name) {
  if (!IS_INTRESOURCE(name)) return nullptr;
  const orl::res::BitmapResource* r =
      orl::res::FindBitmap(static_cast<UINT>(reinterpret_cast<std::uintptr_t>(name)));
  if (!r || r->image.isNull()) return nullptr;
  auto d = MakeData(OBJ_BITMAP);
  d->image = r->image.convertToFormat(QImage::Format_RGB32);
  d->bitsPerPixel = r->bitsPerPixel;
  // An indexed resource keeps its colour table (GetDIBColorTable).
  for (QRgb c : r->image.colorTable())
    d->palette.push_back({static_cast<BYTE>(qRed(c)), static_cast<BYTE>(qGreen(c)), static_cast<BYTE>(qBlue(c)), 0});
  return NewHandle(d);
}
BOOL CBitmap::CreateCompatibleBitmap(CDC*, int width, int height) {
  if (width < 0 || height < 0 || static_cast<long long>(width) * height > (1LL << 28)) return FALSE;
  return Own(this, BitmapData(width, height, 32));
}
BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bpp, const void* bits) {
  if (width < 0 || height < 0 || planes != 1 || static_cast<long long>(width) * height > (1LL << 28))
    return FALSE;
  if (bpp != 1 && bpp != 8 && bpp != 24 && bpp != 32) return FALSE;
  auto d = BitmapData(width, height, static_cast<int>(bpp));
  if (bits) {
    const auto* p = static_cast<const BYTE*>(bits);
    int stride = ((width * static_cast<int>(bpp) + 15) / 16) * 2;
    for (int y = 0; y < height; ++y) {
      const BYTE* row = p + static_cast<std::ptrdiff_t>(y) * stride;
      auto* out = reinterpret_cast<QRgb*>(d->image.scanLine(y));
      for (int x = 0; x < width; ++x) {
        switch (bpp) {
          case 1: out[x] = (row[x / 8] & (0x80 >> (x % 8))) ? 0xFFFFFFFFu : 0xFF000000u; break;
          case 8: out[x] = qRgb(row[x], row[x], row[x]); break;
          case 24: out[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]); break;
          default: out[x] = qRgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]); break;
        }
      }
    }
  }
  return Own(this, d);
}
CSize CBitmap::GetBitmapDimension() const {
  auto ref = RefOf(m_hObject);
  return ref ? CSize(ref->image.width(), ref->image.height()) : CSize();
}
QImage* CBitmap::Image() const {
  auto ref = RefOf(m_hObject);
  return ref ? &ref->image : nullptr;
}

static int RegionKind(const QRegion& r) {
  if (r.isEmpty()) return NULLREGION;
  return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
static GdiRef RegionData(const QRegion& r) {
  auto d = MakeData(OBJ_REGION);
  d->region = r;
  return d;
}
static QRect QtRect(int l, int t, int r, int b) {
  // Far beyond any device: clamped, so that the size fits an int.
  auto near = [](int v) { return std::clamp(v, -(1 << 29), 1 << 29); };
  l = near(l), t = near(t), r = near(r), b = near(b);
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  return QRect(l, t, r - l, b - t);
}
HRGN CreateRectRgn(int l, int t, int r, int b) { return NewHandle(RegionData(QRegion(QtRect(l, t, r, b)))); }
BOOL CRgn::CreateRectRgn(int l, int t, int r, int b) { return Own(this, RegionData(QRegion(QtRect(l, t, r, b)))); }
BOOL CRgn::CreateEllipticRgn(int l, int t, int r, int b) {
  return Own(this, RegionData(QRegion(QtRect(l, t, r, b), QRegion::Ellipse)));
}
BOOL CRgn::CreatePolygonRgn(const POINT* points, int count, int fillMode) {
  QPolygon poly;
  for (int i = 0; i < count; ++i) poly << QPoint(points[i].x, points[i].y);
  return Own(this, RegionData(QRegion(poly, fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill)));
}
int CRgn::CombineRgn(CRgn* a, CRgn* b, int mode) {
  auto ra = a ? RefOf(a->m_hObject) : nullptr;
  auto rb = b ? RefOf(b->m_hObject) : nullptr;
  auto self = RefOf(m_hObject);
  if (!self || !ra || (mode != RGN_COPY && !rb)) return ERROR;
  QRegion out;
  switch (mode) {
    case RGN_AND: out = ra->region.intersected(rb->region); break;
    case RGN_OR: out = ra->region.united(rb->region); break;
    case RGN_XOR: out = ra->region.xored(rb->region); break;
    case RGN_DIFF: out = ra->region.subtracted(rb->region); break;
    case RGN_COPY: out = ra->region; break;
    default: return ERROR;
  }
  self->region = out;
  return RegionKind(out);
}
int CRgn::OffsetRgn(int dx, int dy) {
  auto self = RefOf(m_hObject);
  if (!self) return ERROR;
  self->region.translate(dx, dy);
  return RegionKind(self->region);
}
BOOL CRgn::PtInRegion(int x, int y) const {
  auto self = RefOf(m_hObject);
  return self && self->region.contains(QPoint(x, y));
}
int CRgn::GetRgnBox(LPRECT r) const {
  auto self = RefOf(m_hObject);
  if (!self) return ERROR;
  QRect b = self->region.boundingRect();
  *r = CRect(b.left(), b.top(), b.left() + b.width(), b.top() + b.height());
  return RegionKind(self->region);
}
BOOL CRgn::SetRectRgn(int l, int t, int r, int b) {
  auto self = RefOf(m_hObject);
  if (!self) return FALSE;
  self->region = QRegion(QtRect(l, t, r, b));
  return TRUE;
}
BOOL CRgn::EqualRgn(CRgn* other) const {
  auto a = RefOf(m_hObject);
  auto b = other ? RefOf(other->m_hObject) : nullptr;
  return a && b && a->region == b->region;
}

BOOL CPalette::CreatePalette(const LOGPALETTE* lp) {
  auto d = MakeData(OBJ_PAL);
  d->palette.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
  return Own(this, d);
}
BOOL CPalette::CreateHalftonePalette(CDC*) {
  auto d = MakeData(OBJ_PAL);
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        d->palette.push_back({static_cast<BYTE>(r * 51), static_cast<BYTE>(g * 51), static_cast<BYTE>(b * 51), 0});
  return Own(this, d);
}
UINT CPalette::GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* entries) const {
  auto d = RefOf(m_hObject);
  if (!d) return 0;
  UINT n = 0;
  for (; n < count && start + n < d->palette.size(); ++n) entries[n] = d->palette[start + n];
  return n;
}
UINT CPalette::SetPaletteEntries(UINT start, UINT count, const PALETTEENTRY* entries) {
  auto d = RefOf(m_hObject);
  if (!d) return 0;
  UINT n = 0;
  for (; n < count && start + n < d->palette.size(); ++n) d->palette[start + n] = entries[n];
  return n;
}
int CPalette::GetEntryCount() const {
  auto d = RefOf(m_hObject);
  return d ? static_cast<int>(d->palette.size()) : 0;
}

COLORREF GetSysColor(int index) {
  switch (index) {
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT: case COLOR_BTNTEXT: case COLOR_WINDOWFRAME: return RGB(0, 0, 0);
    case COLOR_BTNFACE: return RGB(192, 192, 192);
    case COLOR_BTNSHADOW: case COLOR_GRAYTEXT: return RGB(128, 128, 128);
    case COLOR_HIGHLIGHT: return RGB(0, 0, 128);
    case COLOR_HIGHLIGHTTEXT: case COLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
    case COLOR_INFOTEXT: return RGB(0, 0, 0);
    case COLOR_INFOBK: return RGB(255, 255, 225);
    default: return RGB(192, 192, 192);
  }
}

HBRUSH GetSysColorBrush(int index) {
  static std::unordered_map<int, HBRUSH> brushes;
  auto it = brushes.find(index);
  if (it != brushes.end()) return it->second;
  auto d = BrushData(BS_SOLID, GetSysColor(index), 0);
  d->stock = true;
  HBRUSH h = NewHandle(d);
  brushes[index] = h;
  return h;
}

// ------------------------------------------------------------ fonts
namespace orl::gui {

QFont QtFontFor(const LOGFONT& lf, int devicePixelHeight) {
  QFont f(QString::fromStdString(MapFaceName(lf.lfFaceName)));
  int weight = lf.lfWeight == 0 ? FW_NORMAL : std::clamp(static_cast<int>(lf.lfWeight), 1, 1000);
  f.setWeight(static_cast<QFont::Weight>(weight));
  f.setItalic(lf.lfItalic != 0);
  f.setUnderline(lf.lfUnderline != 0);
  f.setStrikeOut(lf.lfStrikeOut != 0);
  f.setStyleStrategy(QFont::PreferDefault);
  if ((lf.lfPitchAndFamily & 0x3) == FIXED_PITCH) f.setStyleHint(QFont::Monospace);
  int h = devicePixelHeight;
  if (h == 0) h = 16;  // the default cell height
  if (h < 0) {
    f.setPixelSize(std::max(1, -h));
  } else {
    // A cell height: find the em size whose ascent + descent is h.
    QFont probe = f;
    probe.setPixelSize(100);
    QFontMetricsF fm(probe);
    double cell = fm.ascent() + fm.descent();
    int em = cell > 0 ? static_cast<int>(std::lround(h * 100.0 / cell)) : h;
    f.setPixelSize(std::max(1, em));
  }
  return f;
}

const DcState& StateOf(const CDC& dc);

}  // namespace orl::gui

// ------------------------------------------------------------ the DC
ORL_IMPLEMENT_DYNAMIC(CDC, CObject)

static void ResetState(DcState& s) {
  s = DcState();
  s.pen = StockRef(BLACK_PEN);
  s.brush = StockRef(WHITE_BRUSH);
  s.font = StockRef(SYSTEM_FONT);
  s.palette = StockRef(DEFAULT_PALETTE);
}

CDC::CDC() : m_state(std::make_unique<DcState>()), m_target(std::make_unique<DcTarget>()) {
  ResetState(*m_state);
}

CDC::~CDC() { Unbind(); }

CDC* CDC::FromHandle(HDC h) { return reinterpret_cast<CDC*>(h); }

void CDC::BindImage(QImage* img, bool) {
  m_target->kind = DcTarget::kImage;
  m_target->image = img;
  m_hDC = m_hAttribDC = reinterpret_cast<HDC>(this);
}

void CDC::BindPaintDevice(QPaintDevice* dev) {
  m_target->kind = DcTarget::kDevice;
  m_target->device = dev;
  // One painter for the context's life: a printer's document ends with
  // its painter, so drawing calls cannot each open their own.
  m_target->painter = std::make_unique<QPainter>(dev);
  m_hDC = m_hAttribDC = reinterpret_cast<HDC>(this);
}

void CDC::Unbind() {
  if (m_target && m_target->painter && m_target->painter->isActive()) m_target->painter->end();
  m_target = std::make_unique<DcTarget>();
  m_hDC = m_hAttribDC = nullptr;
}

int CDC::StartDoc(LPCTSTR) { return m_target->kind == DcTarget::kDevice && m_target->painter->isActive() ? 1 : -1; }

int CDC::StartPage() {
  if (m_target->kind != DcTarget::kDevice || !m_target->painter->isActive()) return -1;
  if (m_target->pageEnded) {
    auto* printer = dynamic_cast<QPagedPaintDevice*>(m_target->device);
    if (!printer || !printer->newPage()) return -1;
    m_target->pageEnded = false;
  }
  return 1;
}

int CDC::EndPage() {
  if (m_target->kind != DcTarget::kDevice || !m_target->painter->isActive()) return -1;
  m_target->pageEnded = true;
  return 1;
}

int CDC::EndDoc() {
  if (m_target->kind != DcTarget::kDevice || !m_target->painter->isActive()) return -1;
  return m_target->painter->end() ? 1 : -1;
}

BOOL CDC::CreateCompatibleDC(CDC*) {
  Unbind();
  ResetState(*m_state);
  m_saved.clear();
  m_target->kind = DcTarget::kMemory;
  m_target->defaultBitmap = BitmapData(1, 1, 1);
  m_state->bitmap = m_target->defaultBitmap;
  m_hDC = m_hAttribDC = reinterpret_cast<HDC>(this);
  return TRUE;
}

BOOL CDC::DeleteDC() {
  if (!m_hDC) return FALSE;
  Unbind();
  ResetState(*m_state);
  m_saved.clear();
  return TRUE;
}

BOOL CDC::AttachDevice(QPaintDevice* device, bool printing) {
  if (!device) return FALSE;
  Unbind();
  if (auto* img = dynamic_cast<QImage*>(device)) {
    BindImage(img, false);
  } else {
    BindPaintDevice(device);
  }
  m_target->printing = printing;
  return TRUE;
}

BOOL CDC::IsPrinting() const { return m_target->printing; }

QImage* CDC::TargetImage() const {
  switch (m_target->kind) {
    case DcTarget::kImage: return m_target->image;
    case DcTarget::kMemory: return m_state->bitmap ? &m_state->bitmap->image : nullptr;
    default: return nullptr;
  }
}

static QPaintDevice* DeviceOf(const CDC& dc, const DcTarget& t) {
  if (t.kind == DcTarget::kDevice) return t.device;
  QImage* img = dc.TargetImage();
  return (img && !img->isNull()) ? img : nullptr;
}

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
    case PHYSICALOFFSETX: case PHYSICALOFFSETY: return 0;
    default: return 0;
  }
}

int CDC::SaveDC() {
  m_saved.push_back(std::make_unique<DcState>(*m_state));
  return static_cast<int>(m_saved.size());
}

BOOL CDC::RestoreDC(int saved) {
  int n = static_cast<int>(m_saved.size());
  int level = saved < 0 ? n + saved + 1 : saved;
  if (level < 1 || level > n) return FALSE;
  *m_state = *m_saved[level - 1];
  m_saved.resize(level - 1);
  return TRUE;
}

// Objects ------------------------------------------------------------
template <class T>
static T* Previous(const GdiRef& ref) {
  if (!ref) return nullptr;
  KeepBriefly(ref);
  return static_cast<T*>(ref->Wrapper());
}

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
  if (!ref || ref->type != OBJ_BITMAP || m_target->kind != DcTarget::kMemory) return nullptr;
  auto prev = m_state->bitmap;
  m_state->bitmap = ref;
  return Previous<CBitmap>(prev);
}
int CDC::SelectObject(CRgn* region) { return SelectClipRgn(region); }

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
int CDC::SetPolyFillMode(int mode) { int o = m_state->polyFill; if (mode == ALTERNATE || mode == WINDING) m_state->polyFill = mode; return o; }
int CDC::GetPolyFillMode() const { return m_state->polyFill; }
int CDC::SetStretchBltMode(int mode) { int o = m_state->stretchMode; m_state->stretchMode = mode; return o; }
int CDC::GetStretchBltMode() const { return m_state->stretchMode; }

// Mapping ------------------------------------------------------------
static int Sign(int v) { return v < 0 ? -1 : 1; }

// MM_ISOTROPIC: shrink one viewport extent so that one logical unit has the
// same device length on both axes (the device pixels are square).
static void AdjustIsotropic(DcState& s) {
  if (s.mapMode != MM_ISOTROPIC || s.wExt.cx == 0 || s.wExt.cy == 0) return;
  long long ax = std::llabs(static_cast<long long>(s.vExt.cx) * s.wExt.cy);
  long long ay = std::llabs(static_cast<long long>(s.vExt.cy) * s.wExt.cx);
  if (ax > ay) {
    s.vExt.cx = Sign(s.vExt.cx) * std::abs(MulDiv(s.vExt.cy, s.wExt.cx, s.wExt.cy));
  } else if (ay > ax) {
    s.vExt.cy = Sign(s.vExt.cy) * std::abs(MulDiv(s.vExt.cx, s.wExt.cy, s.wExt.cx));
  }
}

int CDC::SetMapMode(int mode) {
  int old = m_state->mapMode;
  if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  int dpiX = GetDeviceCaps(LOGPIXELSX), dpiY = GetDeviceCaps(LOGPIXELSY);
  auto metric = [&](int unitsPerInch) {
    m_state->wExt = {unitsPerInch, unitsPerInch};
    m_state->vExt = {dpiX, -dpiY};
  };
  m_state->mapMode = mode;
  switch (mode) {
    case MM_TEXT: m_state->wExt = {1, 1}, m_state->vExt = {1, 1}; break;
    case MM_LOMETRIC: metric(254); break;
    case MM_HIMETRIC: metric(2540); break;
    case MM_LOENGLISH: metric(100); break;
    case MM_HIENGLISH: metric(1000); break;
    case MM_TWIPS: metric(1440); break;
    case MM_ISOTROPIC: AdjustIsotropic(*m_state); break;
    default: break;
  }
  return old;
}
int CDC::GetMapMode() const { return m_state->mapMode; }

CPoint CDC::SetWindowOrg(int x, int y) { CPoint o(m_state->wOrg); m_state->wOrg = {x, y}; return o; }
CPoint CDC::GetWindowOrg() const { return CPoint(m_state->wOrg); }
CPoint CDC::OffsetWindowOrg(int dx, int dy) { CPoint o(m_state->wOrg); m_state->wOrg.x += dx, m_state->wOrg.y += dy; return o; }
CPoint CDC::SetViewportOrg(int x, int y) { CPoint o(m_state->vOrg); m_state->vOrg = {x, y}; return o; }
CPoint CDC::GetViewportOrg() const { return CPoint(m_state->vOrg); }
CPoint CDC::OffsetViewportOrg(int dx, int dy) { CPoint o(m_state->vOrg); m_state->vOrg.x += dx, m_state->vOrg.y += dy; return o; }

CSize CDC::SetWindowExt(int cx, int cy) {
  CSize o(m_state->wExt);
  if (m_state->mapMode != MM_ISOTROPIC && m_state->mapMode != MM_ANISOTROPIC) return o;
  if (cx == 0 || cy == 0) return CSize();
  m_state->wExt = {cx, cy};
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
  return SetViewportExt(MulDiv(o.cx, xn, xd), MulDiv(o.cy, yn, yd)), o;
}
CSize CDC::ScaleWindowExt(int xn, int xd, int yn, int yd) {
  CSize o(m_state->wExt);
  if (xd == 0 || yd == 0) return o;
  return SetWindowExt(MulDiv(o.cx, xn, xd), MulDiv(o.cy, yn, yd)), o;
}

static POINT ToDevice(const DcState& s, POINT p) {
  POINT d;
  d.x = MulDiv(p.x - s.wOrg.x, s.vExt.cx, s.wExt.cx) + s.vOrg.x;
  d.y = MulDiv(p.y - s.wOrg.y, s.vExt.cy, s.wExt.cy) + s.vOrg.y;
  return d;
}
static POINT ToLogical(const DcState& s, POINT p) {
  POINT l;
  l.x = MulDiv(p.x - s.vOrg.x, s.wExt.cx, s.vExt.cx) + s.wOrg.x;
  l.y = MulDiv(p.y - s.vOrg.y, s.wExt.cy, s.vExt.cy) + s.wOrg.y;
  return l;
}
void CDC::LPtoDP(LPPOINT pts, int n) const { for (int i = 0; i < n; ++i) pts[i] = ToDevice(*m_state, pts[i]); }
void CDC::LPtoDP(LPRECT r) const { LPtoDP(reinterpret_cast<LPPOINT>(r), 2); }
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
static QRect DeviceRect(const DcState& s, int l, int t, int r, int b) {
  POINT a = ToDevice(s, {l, t}), c = ToDevice(s, {r, b});
  return QtRect(a.x, a.y, c.x, c.y);
}

// Clipping ------------------------------------------------------------
int CDC::SelectClipRgn(CRgn* region) { return SelectClipRgn(region, RGN_COPY); }

int CDC::SelectClipRgn(CRgn* region, int mode) {
  auto ref = region ? RefOf(region->m_hObject) : nullptr;
  if (!ref) {
    if (mode != RGN_COPY) return ERROR;
    m_state->hasClip = false;
    m_state->clip = QRegion();
    return SIMPLEREGION;
  }
  QRegion current = m_state->hasClip ? m_state->clip : QRegion(QRect(-(1 << 28), -(1 << 28), 1 << 29, 1 << 29));
  switch (mode) {
    case RGN_COPY: m_state->clip = ref->region; break;
    case RGN_AND: m_state->clip = current.intersected(ref->region); break;
    case RGN_OR: m_state->clip = current.united(ref->region); break;
    case RGN_XOR: m_state->clip = current.xored(ref->region); break;
    case RGN_DIFF: m_state->clip = current.subtracted(ref->region); break;
    default: return ERROR;
  }
  m_state->hasClip = true;
  return RegionKind(m_state->clip);
}

static QRegion Unlimited() { return QRegion(QRect(-(1 << 28), -(1 << 28), 1 << 29, 1 << 29)); }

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

void orl::gui::DcTarget::LimitToRegion(CDC& dc, const QRegion& region) {
  if (!dc.m_target) return;
  dc.m_target->hasSystemClip = true;
  dc.m_target->systemClip = region;
}

static QRegion EffectiveClip(const CDC& dc, const DcState& s, const DcTarget& t, bool* limited) {
  QRegion r;
  *limited = false;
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
  CRect out(b.left(), b.top(), b.left() + b.width(), b.top() + b.height());
  DPtoLP(&out);
  out.NormalizeRect();
  *rect = out;
  if (limited) return RegionKind(r);
  return b.isEmpty() ? NULLREGION : SIMPLEREGION;
}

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

QPainter::CompositionMode CompositionFor(int rop) {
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

// The colour a figure is drawn with under the black and white ROPs.
QColor RopColor(int rop, COLORREF c) {
  if (rop == R2_BLACK) return Qt::black;
  if (rop == R2_WHITE) return Qt::white;
  return orl::gui::ToQColor(c);
}

}  // namespace

// Runs fn with a painter on the target, clipped and in device coordinates;
// false when there is nothing to draw on or the ROP draws nothing.
template <class Fn>
static bool WithPainter(const CDC& dc, const DcState& s, const DcTarget& t, bool applyRop, Fn fn) {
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

static int DevicePenWidth(const DcState& s) {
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
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
  } else {
    pen.setWidth(w);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
  }
  switch (s.pen->pen.lopnStyle) {
    case PS_DASH: pen.setStyle(Qt::DashLine); break;
    case PS_DOT: pen.setStyle(Qt::DotLine); break;
    case PS_DASHDOT: pen.setStyle(Qt::DashDotLine); break;
    case PS_DASHDOTDOT: pen.setStyle(Qt::DashDotDotLine); break;
    default: pen.setStyle(Qt::SolidLine); break;
  }
  return pen;
}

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
  if (!BrushIsNull(s) && s.brush->brush.lbStyle == BS_HATCHED && s.bkMode == OPAQUE) {
    p.fillPath(area, QBrush(RopColor(s.rop2, s.bkColor)));
  }
}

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

static void AppendLinePixels(QPoint a, QPoint b, std::vector<QPoint>& out) {
  int dx = std::abs(b.x() - a.x()), dy = -std::abs(b.y() - a.y());
  int sx = a.x() < b.x() ? 1 : -1, sy = a.y() < b.y() ? 1 : -1;
  int err = dx + dy, x = a.x(), y = a.y();
  while (x != b.x() || y != b.y()) {
    out.emplace_back(x, y);
    int e2 = 2 * err;
    if (e2 >= dy) err += dy, x += sx;
    if (e2 <= dx) err += dx, y += sy;
  }
}

static void AppendPolylinePixels(const QPolygon& poly, bool closed, std::vector<QPoint>& out) {
  for (int i = 0; i + 1 < poly.size(); ++i) AppendLinePixels(poly[i], poly[i + 1], out);
  if (closed && poly.size() > 1) AppendLinePixels(poly.back(), poly.front(), out);
}

static void DrawPixels(QPainter& p, const DcState& s, const std::vector<QPoint>& pts) {
  if (pts.empty()) return;
  QPen pen = QtPen(s);
  pen.setCapStyle(Qt::SquareCap);
  p.setPen(pen);
  p.drawPoints(pts.data(), static_cast<int>(pts.size()));
}

// Strokes polylines with the DC's pen.
static void StrokePolylines(QPainter& p, const DcState& s, const std::vector<QPolygon>& lines, bool closed) {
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
  m_state->cur = {x, y};
  if (PenIsNull(*m_state)) return TRUE;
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
  for (int i = 1; i + 2 < n; i += 3) {
    QPointF p0 = d[i - 1], p1 = d[i], p2 = d[i + 1], p3 = d[i + 2];
    double len = QLineF(p0, p1).length() + QLineF(p1, p2).length() + QLineF(p2, p3).length();
    int steps = std::clamp(static_cast<int>(len / 2), 4, 2048);
    for (int k = 1; k <= steps; ++k) {
      double u = static_cast<double>(k) / steps, v = 1 - u;
      QPointF q = v * v * v * p0 + 3 * v * v * u * p1 + 3 * v * u * u * p2 + u * u * u * p3;
      QPoint r(static_cast<int>(std::lround(q.x())), static_cast<int>(std::lround(q.y())));
      if (r != line.back()) line << r;
    }
  }
  if (line.size() < 2) return true;
  return WithPainter(dc, s, t, true, [&](QPainter& p) { StrokePolylines(p, s, {line}, false); });
}

BOOL CDC::PolyBezier(const POINT* pts, int n) {
  if (!pts || n < 4 || (n - 1) % 3 != 0) return FALSE;
  if (PenIsNull(*m_state)) return TRUE;
  return DrawBezier(*this, *m_state, *m_target, pts, n);
}

BOOL CDC::PolyBezierTo(const POINT* pts, int n) {
  if (!pts || n < 3 || n % 3 != 0) return FALSE;
  std::vector<POINT> all;
  all.push_back(m_state->cur);
  all.insert(all.end(), pts, pts + n);
  m_state->cur = pts[n - 1];
  if (PenIsNull(*m_state)) return TRUE;
  return DrawBezier(*this, *m_state, *m_target, all.data(), static_cast<int>(all.size()));
}

static bool FillAndFrame(CDC& dc, const DcState& s, const DcTarget& t, const QPainterPath& path,
                         const std::vector<QPolygon>& outlines) {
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
  path.closeSubpath();
  path.setFillRule(m_state->polyFill == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
  return FillAndFrame(*this, *m_state, *m_target, path, {poly});
}

BOOL CDC::PolyPolygon(const POINT* pts, const int* counts, int polygons) {
  if (!pts || !counts || polygons <= 0) return FALSE;
  QPainterPath path;
  path.setFillRule(m_state->polyFill == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
  std::vector<QPolygon> outlines;
  const POINT* at = pts;
  for (int i = 0; i < polygons; ++i) {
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
    p.drawRoundedRect(QRect(d.left(), d.top(), d.width() - 1, d.height() - 1), e.cx / 2.0, e.cy / 2.0);
  });
}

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
    p.fillRect(QRect(d.left(), d.bottom(), d.width(), 1), b);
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
  for (int x = d.left(); x <= d.right(); x += 2) {
    dot(x, d.top());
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
  FillSolidRect(x + cx, y, -1, cy, br);
  FillSolidRect(x, y + cy, cx, -1, br);
}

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
  if (!rr || !br || w < 1 || h < 1) return FALSE;
  QRegion d = LogicalRegionToDevice(*m_state, rr->region);
  // The frame is the region minus the region shrunk by w, h.
  QRegion inner = d;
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
  if (limited && !clip.contains(QPoint(d.x, d.y))) return CLR_INVALID;
  if (QImage* img = TargetImage()) {
    if (d.x < 0 || d.y < 0 || d.x >= img->width() || d.y >= img->height()) return CLR_INVALID;
    img->setPixel(d.x, d.y, qRgb(GetRValue(color), GetGValue(color), GetBValue(color)));
    return color;
  }
  bool ok = WithPainter(*this, *m_state, *m_target, false, [&](QPainter& p) {
    p.fillRect(QRect(d.x, d.y, 1, 1), orl::gui::ToQColor(color));
  });
  return ok ? color : CLR_INVALID;
}

COLORREF CDC::GetPixel(int x, int y) const {
  POINT d = ToDevice(*m_state, {x, y});
  QImage* img = TargetImage();
  if (!img || d.x < 0 || d.y < 0 || d.x >= img->width() || d.y >= img->height()) return CLR_INVALID;
  return orl::gui::FromQRgb(img->pixel(d.x, d.y));
}

BOOL CDC::DrawIcon(int x, int y, HICON icon) {
  if (!icon || icon->image.isNull()) return FALSE;
  POINT d = ToDevice(*m_state, {x, y});
  return WithPainter(*this, *m_state, *m_target, false, [&](QPainter& p) { p.drawImage(QPoint(d.x, d.y), icon->image); });
}

// Bit transfers ------------------------------------------------------------
namespace {

enum class BltKind { kSource, kPattern, kDestOnly, kNone };

struct BltOp {
  BltKind kind;
  QPainter::CompositionMode mode;
  int fill;  // for kDestOnly: 0 black, 1 white, 2 invert
};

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
  if (!LookupBlt(rop, &op) || op.kind == BltKind::kSource) return FALSE;
  QRect d = DeviceRect(*m_state, x, y, x + w, y + h);
  return WithPainter(*this, *m_state, *m_target, false, [&](QPainter& p) {
    p.setCompositionMode(op.mode);
    if (op.kind == BltKind::kPattern) {
      p.fillRect(d, QtBrushOf(m_state->brush ? m_state->brush->brush : LOGBRUSH{}, R2_COPYPEN));
    } else {
      p.fillRect(d, op.fill == 1 ? Qt::white : Qt::black);
    }
  });
}

BOOL CDC::BitBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, DWORD rop) {
  BltOp op;
  if (!LookupBlt(rop, &op)) return FALSE;
  if (op.kind != BltKind::kSource) return PatBlt(x, y, w, h, rop);
  return StretchBlt(x, y, w, h, src, xs, ys, w, h, rop);
}

BOOL CDC::StretchBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs, DWORD rop) {
  BltOp op;
  if (!LookupBlt(rop, &op)) return FALSE;
  if (op.kind != BltKind::kSource) return PatBlt(x, y, w, h, rop);
  if (!src) return FALSE;
  QImage* simg = src->TargetImage();
  if (!simg || simg->isNull()) return FALSE;
  POINT d0 = ToDevice(*m_state, {x, y}), d1 = ToDevice(*m_state, {x + w, y + h});
  POINT s0 = ToDevice(*src->m_state, {xs, ys}), s1 = ToDevice(*src->m_state, {xs + ws, ys + hs});
  int dw = d1.x - d0.x, dh = d1.y - d0.y, sw = s1.x - s0.x, sh = s1.y - s0.y;
  if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return TRUE;
  QRect srect = QtRect(s0.x, s0.y, s1.x, s1.y);
  // Pixels outside the source read as black, as from a bitmap's edge.
  QImage part(srect.size(), QImage::Format_RGB32);
  part.fill(0xFF000000u);
  {
    QPainter pp(&part);
    pp.setCompositionMode(QPainter::CompositionMode_Source);
    pp.drawImage(QPoint(0, 0), *simg, srect);
  }
  bool mirrorX = (dw < 0) != (sw < 0), mirrorY = (dh < 0) != (sh < 0);
  if (mirrorX || mirrorY) part = part.mirrored(mirrorX, mirrorY);
  QRect drect = QtRect(d0.x, d0.y, d1.x, d1.y);
  if (part.size() != drect.size()) part = part.scaled(drect.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
  return WithPainter(*this, *m_state, *m_target, false, [&](QPainter& p) {
    p.setCompositionMode(op.mode);
    p.drawImage(drect.topLeft(), part);
  });
}

// Text ------------------------------------------------------------
namespace orl::gui {

QFont DcFont(const CDC& dc) {
  const DcState& s = StateOf(dc);
  LOGFONT lf = s.font ? s.font->font : LOGFONT{};
  int h = lf.lfHeight;
  if (h != 0) {
    int dh = std::abs(MulDiv(h, s.vExt.cy, s.wExt.cy));
    h = h < 0 ? -std::max(1, dh) : std::max(1, dh);
  }
  return QtFontFor(lf, h);
}

}  // namespace orl::gui

const orl::gui::DcState& orl::gui::StateOf(const CDC& dc) { return *dc.m_state; }

static std::string StripPrefix(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&') {
      if (i + 1 < s.size() && s[i + 1] == '&') out += '&', ++i;
      continue;
    }
    out += s[i];
  }
  return out;
}

BOOL CDC::TextOut(int x, int y, LPCTSTR text, int count) {
  if (!text) return FALSE;
  return TextOut(x, y, std::string(text, count < 0 ? std::strlen(text) : static_cast<size_t>(count)));
}

BOOL CDC::TextOut(int x, int y, const std::string& text) {
  return ExtTextOut(x, y, 0, nullptr, text, nullptr);
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, LPCRECT rect, const std::string& text, const int*) {
  DcState& s = *m_state;
  bool update = (s.textAlign & TA_UPDATECP) != 0;
  POINT anchor = update ? s.cur : POINT{x, y};
  POINT d = ToDevice(s, anchor);
  QFont font = orl::gui::DcFont(*this);
  QFontMetrics fm(font);
  QString qs = QString::fromStdString(text);
  int width = fm.horizontalAdvance(qs);
  int left = d.x;
  switch (s.textAlign & TA_CENTER) {
    case TA_RIGHT: left = d.x - width; break;
    case TA_CENTER: left = d.x - width / 2; break;
    default: break;
  }
  int baseline;
  switch (s.textAlign & TA_BASELINE) {
    case TA_BASELINE: baseline = d.y; break;
    case TA_BOTTOM: baseline = d.y - fm.descent(); break;
    default: baseline = d.y + fm.ascent(); break;
  }
  QRect cell(left, baseline - fm.ascent(), width, fm.ascent() + fm.descent());
  QRect optRect;
  if (rect) optRect = DeviceRect(s, rect->left, rect->top, rect->right, rect->bottom);
  bool ok = WithPainter(*this, s, *m_target, false, [&](QPainter& p) {
    if ((options & ETO_CLIPPED) && rect) p.setClipRect(optRect, Qt::IntersectClip);
    if ((options & ETO_OPAQUE) && rect) p.fillRect(optRect, orl::gui::ToQColor(s.bkColor));
    if (s.bkMode == OPAQUE) p.fillRect(cell, orl::gui::ToQColor(s.bkColor));
    p.setFont(font);
    p.setPen(orl::gui::ToQColor(s.textColor));
    p.drawText(QPoint(left, baseline), qs);
  });
  if (update) {
    SIZE adv{width, 0};
    DPtoLP(&adv);
    int sign = ((s.textAlign & TA_CENTER) == TA_RIGHT) ? -1 : 1;
    if ((s.vExt.cx < 0) != (s.wExt.cx < 0)) sign = -sign;
    s.cur.x += sign * adv.cx;
  }
  return ok;
}

int CDC::DrawText(const std::string& text, LPRECT rect, UINT format) {
  if (!rect) return 0;
  DcState& s = *m_state;
  QRect d = DeviceRect(s, rect->left, rect->top, rect->right, rect->bottom);
  QFont font = orl::gui::DcFont(*this);
  QFontMetrics fm(font);
  QString qs = QString::fromStdString((format & DT_NOPREFIX) ? text : StripPrefix(text));
  int flags = 0;
  flags |= (format & DT_CENTER) ? Qt::AlignHCenter : (format & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
  if (format & DT_SINGLELINE) {
    flags |= (format & DT_VCENTER) ? Qt::AlignVCenter : (format & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
    flags |= Qt::TextSingleLine;
  } else {
    flags |= Qt::AlignTop;
    if (format & DT_WORDBREAK) flags |= Qt::TextWordWrap;
  }
  if (format & DT_EXPANDTABS) flags |= Qt::TextExpandTabs;
  if (format & DT_NOCLIP) flags |= Qt::TextDontClip;  // a text wider than its rectangle runs past it
  if (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS)) {
    qs = fm.elidedText(qs, (format & DT_PATH_ELLIPSIS) ? Qt::ElideMiddle : Qt::ElideRight, d.width());
  }
  QRect bound = fm.boundingRect(d.isEmpty() && (format & DT_CALCRECT) ? QRect(d.left(), d.top(), 1 << 20, 1 << 20) : d,
                                flags, qs);
  if (format & DT_CALCRECT) {
    CRect out(d.left(), d.top(), d.left() + bound.width(), d.top() + bound.height());
    DPtoLP(&out);
    rect->right = out.right;
    rect->bottom = out.bottom;
    SIZE hs{0, bound.height()};
    DPtoLP(&hs);
    return hs.cy;
  }
  WithPainter(*this, s, *m_target, false, [&](QPainter& p) {
    if (!(format & DT_NOCLIP)) p.setClipRect(d, Qt::IntersectClip);
    if (s.bkMode == OPAQUE) p.fillRect(bound.intersected(d), orl::gui::ToQColor(s.bkColor));
    p.setFont(font);
    p.setPen(orl::gui::ToQColor(s.textColor));
    p.drawText(d, flags, qs);
  });
  SIZE hs{0, bound.height()};
  DPtoLP(&hs);
  return hs.cy;
}

CSize CDC::GetTextExtent(const std::string& text) const {
  QFontMetrics fm(orl::gui::DcFont(*this));
  SIZE sz{fm.horizontalAdvance(QString::fromStdString(text)), fm.height()};
  DPtoLP(&sz);
  return CSize(sz);
}
CSize CDC::GetTextExtent(LPCTSTR text, int count) const {
  if (!text) return CSize();
  return GetTextExtent(std::string(text, count < 0 ? std::strlen(text) : static_cast<size_t>(count)));
}

BOOL CDC::GetTextMetrics(TEXTMETRIC* tm) const {
  if (!tm) return FALSE;
  QFont f = orl::gui::DcFont(*this);
  QFontMetrics fm(f);
  auto lg = [&](int v) {
    SIZE sz{0, v};
    DPtoLP(&sz);
    return static_cast<LONG>(sz.cy);
  };
  auto lgx = [&](int v) {
    SIZE sz{v, 0};
    DPtoLP(&sz);
    return static_cast<LONG>(sz.cx);
  };
  *tm = TEXTMETRIC();
  tm->tmAscent = lg(fm.ascent());
  tm->tmDescent = lg(fm.descent());
  tm->tmHeight = tm->tmAscent + tm->tmDescent;
  tm->tmInternalLeading = std::max<LONG>(0, tm->tmHeight - lg(f.pixelSize()));
  tm->tmExternalLeading = lg(std::max(0, fm.leading()));
  int w52 = fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  tm->tmAveCharWidth = lgx((w52 / 26 + 1) / 2);
  tm->tmMaxCharWidth = lgx(fm.maxWidth());
  tm->tmWeight = f.weight();
  tm->tmItalic = f.italic();
  tm->tmUnderlined = f.underline();
  tm->tmStruckOut = f.strikeOut();
  return TRUE;
}

int CDC::GetTextFace(int count, LPTSTR face) const {
  std::string name = m_state->font ? m_state->font->font.lfFaceName : "";
  if (face && count > 0) {
    std::strncpy(face, name.c_str(), static_cast<size_t>(count - 1));
    face[count - 1] = 0;
  }
  return static_cast<int>(name.size());
}

// Plain DC functions ------------------------------------------------------------
BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int xs, int ys, DWORD rop) {
  CDC* d = CDC::FromHandle(dst);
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
  return d ? d->GetDeviceCaps(index) : 0;
}

// Device-independent bitmaps ------------------------------------------------------------
namespace {

// The pixels of a DIB as a top-down RGB32 image; null for a layout we do
// not read or sizes that do not make sense.
QImage ImageOfDib(const void* bits, const BITMAPINFO* info) {
  if (!bits || !info) return QImage();
  const BITMAPINFOHEADER& h = info->bmiHeader;
  int w = h.biWidth, rows = std::abs(h.biHeight), bpp = h.biBitCount;
  if (h.biCompression != BI_RGB || w <= 0 || rows <= 0 || static_cast<long long>(w) * rows > (1LL << 28)) return QImage();
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return QImage();
  int colors = bpp <= 8 ? static_cast<int>(h.biClrUsed ? h.biClrUsed : (1u << bpp)) : 0;
  if (colors > 256) return QImage();
  const RGBQUAD* table = info->bmiColors;
  size_t stride = ((static_cast<size_t>(w) * static_cast<size_t>(bpp) + 31) / 32) * 4;
  QImage img(w, rows, QImage::Format_RGB32);
  const auto* p = static_cast<const BYTE*>(bits);
  for (int y = 0; y < rows; ++y) {
    const BYTE* row = p + stride * static_cast<size_t>(h.biHeight > 0 ? rows - 1 - y : y);
    auto* out = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) {
      int index = -1;
      switch (bpp) {
        case 1: index = (row[x / 8] >> (7 - x % 8)) & 1; break;
        case 4: index = (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF; break;
        case 8: index = row[x]; break;
        case 24: out[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]); break;
        default: out[x] = qRgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]); break;
      }
      if (index >= 0) {
        const RGBQUAD q = index < colors ? table[index] : RGBQUAD{};
        out[x] = qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue);
      }
    }
  }
  return img;
}

}  // namespace

int StretchDIBits(HDC dc, int xd, int yd, int wd, int hd, int xs, int ys, int ws, int hs, const void* bits,
                  const BITMAPINFO* info, UINT usage, DWORD rop) {
  CDC* d = CDC::FromHandle(dc);
  if (!d || usage != DIB_RGB_COLORS) return 0;
  QImage img = ImageOfDib(bits, info);
  if (img.isNull()) return 0;
  CBitmap bmp;
  auto data = MakeData(OBJ_BITMAP);
  data->image = img;
  data->bitsPerPixel = info->bmiHeader.biBitCount;
  Own(&bmp, data);
  CDC mem;
  mem.CreateCompatibleDC(d);
  CBitmap* old = mem.SelectObject(&bmp);
  // Bottom-up DIBs count ySrc from their last (bottom) row.
  int top = info->bmiHeader.biHeight > 0 ? img.height() - ys - hs : ys;
  BOOL ok = d->StretchBlt(xd, yd, wd, hd, &mem, xs, top, ws, hs, rop);
  mem.SelectObject(old);
  return ok ? std::abs(hs) : 0;
}

int GetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage) {
  auto ref = RefOf(bitmap);
  if (!ref || ref->type != OBJ_BITMAP || !info || usage != DIB_RGB_COLORS) return 0;
  const QImage& img = ref->image;
  BITMAPINFOHEADER& h = info->bmiHeader;
  const int w = img.width(), rows = img.height();
  if (!bits) {
    // Only the header: the bitmap's size and depth.
    h.biSize = 40, h.biWidth = w, h.biHeight = rows, h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(ref->bitsPerPixel), h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(((w * h.biBitCount + 31) / 32) * 4 * rows);
    return rows;
  }
  const int bpp = h.biBitCount;
  if (h.biWidth != w || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)) return 0;
  const bool bottomUp = h.biHeight > 0;
  // The colour table: the bitmap's own, else a grey ramp.
  std::vector<QRgb> table;
  if (bpp <= 8) {
    const std::size_t n = std::size_t{1} << bpp;
    for (std::size_t i = 0; i < n; ++i) {
      if (i < ref->palette.size()) {
        const PALETTEENTRY& e = ref->palette[i];
        table.push_back(qRgb(e.peRed, e.peGreen, e.peBlue));
      } else if (ref->palette.empty()) {
        const int g = static_cast<int>(i * 255 / (n - 1));
        table.push_back(qRgb(g, g, g));
      } else {
        table.push_back(qRgb(0, 0, 0));
      }
      info->bmiColors[i] = RGBQUAD{static_cast<BYTE>(qBlue(table.back())), static_cast<BYTE>(qGreen(table.back())),
                                   static_cast<BYTE>(qRed(table.back())), 0};
    }
  }
  auto indexOf = [&](QRgb c) {
    int best = 0;
    long bestD = -1;
    for (std::size_t i = 0; i < table.size(); ++i) {
      long dr = qRed(c) - qRed(table[i]), dg = qGreen(c) - qGreen(table[i]), db = qBlue(c) - qBlue(table[i]);
      long d = dr * dr + dg * dg + db * db;
      if (bestD < 0 || d < bestD) best = static_cast<int>(i), bestD = d;
      if (d == 0) break;
    }
    return best;
  };
  const int stride = ((w * bpp + 31) / 32) * 4;
  const UINT count = start >= static_cast<UINT>(rows) ? 0 : std::min<UINT>(lines, static_cast<UINT>(rows) - start);
  auto* out = static_cast<unsigned char*>(bits);
  for (UINT k = 0; k < count; ++k) {
    const int scan = static_cast<int>(start + k);
    const int y = bottomUp ? rows - 1 - scan : scan;
    unsigned char* row = out + static_cast<std::size_t>(k) * stride;
    std::memset(row, 0, static_cast<std::size_t>(stride));
    for (int x = 0; x < w; ++x) {
      const QRgb c = img.pixel(x, y);
      switch (bpp) {
        case 24: row[x * 3] = static_cast<unsigned char>(qBlue(c)); row[x * 3 + 1] = static_cast<unsigned char>(qGreen(c));
                 row[x * 3 + 2] = static_cast<unsigned char>(qRed(c)); break;
        case 32: row[x * 4] = static_cast<unsigned char>(qBlue(c)); row[x * 4 + 1] = static_cast<unsigned char>(qGreen(c));
                 row[x * 4 + 2] = static_cast<unsigned char>(qRed(c)); break;
        case 8: row[x] = static_cast<unsigned char>(indexOf(c)); break;
        case 4: row[x / 2] |= static_cast<unsigned char>(indexOf(c) << (x % 2 ? 0 : 4)); break;
        default: row[x / 8] |= static_cast<unsigned char>(indexOf(c) << (7 - x % 8)); break;
      }
    }
  }
  return static_cast<int>(count);
}

int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc, UINT startScan,
                      UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
  if (!info || !bits || lines == 0) return 0;
  // The bits hold `lines` scan lines from startScan: a DIB of that height.
  const int bpp = info->bmiHeader.biBitCount;
  const std::size_t colours = bpp <= 8 ? (info->bmiHeader.biClrUsed ? info->bmiHeader.biClrUsed : (1u << bpp)) : 0;
  std::vector<unsigned char> block(sizeof(BITMAPINFOHEADER) + sizeof(RGBQUAD) * std::max<std::size_t>(colours, 1));
  std::memcpy(block.data(), info, sizeof(BITMAPINFOHEADER) + sizeof(RGBQUAD) * colours);
  auto* part = reinterpret_cast<BITMAPINFO*>(block.data());
  const bool bottomUp = info->bmiHeader.biHeight > 0;
  part->bmiHeader.biHeight = bottomUp ? static_cast<LONG>(lines) : -static_cast<LONG>(lines);
  const int n = StretchDIBits(dc, xDest, yDest, static_cast<int>(w), static_cast<int>(h), xSrc,
                              ySrc - static_cast<int>(startScan), static_cast<int>(w), static_cast<int>(h), bits,
                              part, usage, SRCCOPY);
  return n ? static_cast<int>(lines) : 0;
}

HGDIOBJ LoadImage(HINSTANCE, LPCTSTR name, UINT type, int, int, UINT flags) {
  if (type != IMAGE_BITMAP) return nullptr;
  if (!(flags & LR_LOADFROMFILE)) {
    return IS_INTRESOURCE(name) ? LoadBitmap(nullptr, name) : nullptr;
  }
  if (!name || IS_INTRESOURCE(name)) return nullptr;
  QImage file(QString::fromStdString(name));
  if (file.isNull()) return nullptr;
  auto d = MakeData(OBJ_BITMAP);
  d->bitsPerPixel = file.depth() >= 24 ? 24 : file.depth();
  for (QRgb c : file.colorTable())
    d->palette.push_back({static_cast<BYTE>(qRed(c)), static_cast<BYTE>(qGreen(c)), static_cast<BYTE>(qBlue(c)), 0});
  d->image = file.convertToFormat(QImage::Format_RGB32);
  return NewHandle(d);
}

UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colors) {
  CDC* d = CDC::FromHandle(dc);
  CBitmap* b = d ? d->GetCurrentBitmap() : nullptr;
  auto ref = RefFor(b);
  if (!ref || !colors) return 0;
  UINT n = 0;
  for (; n < count && start + n < ref->palette.size(); ++n) {
    const PALETTEENTRY& e = ref->palette[start + n];
    colors[n] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
  }
  return n;
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL force) {
  CDC* d = CDC::FromHandle(dc);
  CPalette* w = static_cast<CPalette*>(CGdiObject::FromHandle(palette));
  CPalette* old = d && w ? d->SelectPalette(w, force) : nullptr;
  return old ? static_cast<HPALETTE>(old->m_hObject) : nullptr;
}

UINT RealizePalette(HDC dc) {
  CDC* d = CDC::FromHandle(dc);
  return d ? d->RealizePalette() : 0;
}

HPALETTE CreateHalftonePalette(HDC) {
  CPalette p;
  p.CreateHalftonePalette(nullptr);
  return static_cast<HPALETTE>(p.Detach());
}

BOOL GetWindowExtEx(HDC dc, SIZE* size) {
  CDC* d = CDC::FromHandle(dc);
  if (!d || !size) return FALSE;
  *size = d->GetWindowExt();
  return TRUE;
}

BOOL GetViewportExtEx(HDC dc, SIZE* size) {
  CDC* d = CDC::FromHandle(dc);
  if (!d || !size) return FALSE;
  *size = d->GetViewportExt();
  return TRUE;
}
