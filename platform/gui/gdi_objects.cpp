// GDI objects on Qt: handles, pens, brushes, fonts, bitmaps, regions, palettes, DIBs (contract in gdi.h).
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
using orl::gui::GdiRef;
using orl::gui::BitmapData;
using orl::gui::KeepBriefly;
using orl::gui::QtRect;
using orl::gui::RefFor;
using orl::gui::RegionKind;
using orl::gui::StockRef;

// Works on a 64-bit product, so a * b cannot overflow before the division, and rounds halves away
// from zero by dividing magnitudes and restoring the sign afterwards. MulDiv(5, 1, 2) is (5 + 1) /
// 2 = 3 and MulDiv(-5, 1, 2) is -3. A zero divisor returns -1, which a caller cannot tell from a
// true result of -1.
int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  long long n = static_cast<long long>(a) * b;
  bool neg = (n < 0) != (c < 0);
  long long an = n < 0 ? -n : n, ac = c < 0 ? -static_cast<long long>(c) : c;
  long long q = (an + ac / 2) / ac;
  return static_cast<int>(neg ? -q : q);
}

// Swaps reversed edges, so that width and height come out non-negative; a rectangle already in
// order is left as it is.
void CRect::NormalizeRect() {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
}

// Each edge is computed from the same edge of a and b, so either argument may be this rectangle
// itself.
BOOL CRect::IntersectRect(const RECT* a, const RECT* b) {
  left = std::max(a->left, b->left), top = std::max(a->top, b->top);
  right = std::min(a->right, b->right), bottom = std::min(a->bottom, b->bottom);
  // Rectangles that merely touch count as disjoint: 0..10 and 10..20 give left = right = 10. The
  // leftover edges are then zeroed, so callers do not see a reversed rectangle.
  if (IsRectEmpty()) {
    SetRectEmpty();
    return FALSE;
  }
  return TRUE;
}

// An empty rectangle adds nothing to the union, wherever it lies: (0,0,0,0) joined with
// (50,50,60,60) is (50,50,60,60), not a box stretched to the origin. FALSE means that both were
// empty.
BOOL CRect::UnionRect(const RECT* a, const RECT* b) {
  // Copies are taken first, because a or b may point at this rectangle, which the branches below
  // overwrite.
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

// Maps each live handle to the reference that keeps its data alive. A handle is the address of its
// data, so the key and the value point at the same object. Being a local static, the map is built
// on first use, also when that happens during static initialisation.
std::unordered_map<OrlGdiData*, GdiRef>& Registry() {
  static std::unordered_map<OrlGdiData*, GdiRef> r;
  return r;
}

// Released handles whose temporary wrappers may still be in a caller's hands
// (the result of SelectObject); the oldest are dropped.
}  // namespace
void orl::gui::KeepBriefly(GdiRef ref) {
  static std::deque<GdiRef> recent;
  // Stock data stays in the registry for good and needs no further holder.
  if (!ref || ref->stock) return;
  // The 257th entry pushes out the oldest one. Its data, and the temporary wrapper inside it, go
  // away then unless a device context or another holder still has a reference.
  recent.push_back(std::move(ref));
  while (recent.size() > 256) recent.pop_front();
}
namespace {

// The data has to be created through a shared_ptr, because RefFor calls shared_from_this on it.
// The result is not a handle until NewHandle registers it.
GdiRef MakeData(DWORD type) {
  auto d = std::make_shared<OrlGdiData>();
  d->type = type;
  return d;
}

}  // namespace

namespace orl::gui {

// The handle is looked up by its address and not dereferenced, so a deleted one yields null unless
// that address has been registered again since.
GdiRef RefOf(HGDIOBJ h) {
  if (!h) return nullptr;
  auto& r = Registry();
  auto it = r.find(h);
  return it == r.end() ? nullptr : it->second;
}

// The registry's reference is what keeps the handle alive until DeleteObject. The raw pointer is
// taken first, since data is empty after the move.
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
GdiRef orl::gui::RefFor(const CGdiObject* o) {
  // A null wrapper and one without a handle both give null, so callers test just the result.
  if (!o || !o->m_hObject) return nullptr;
  // The registry comes first. The path below serves a temporary wrapper whose handle was deleted
  // while a device context or KeepBriefly still holds the data.
  if (auto r = RefOf(o->m_hObject)) return r;
  // Requiring the data to name this very object as its temporary keeps an ordinary wrapper with a
  // deleted handle from being taken for a live one.
  if (o->IsKindOf(RUNTIME_CLASS(CGdiObject)) && o->m_hObject->temporary.get() == o)
    return o->m_hObject->shared_from_this();
  return nullptr;
}

// Returns the owning wrapper if there is one, so FromHandle gives back the application's own
// object. Otherwise one temporary wrapper is made on the first call and reused, which keeps the
// pointer stable for as long as the data lives.
CGdiObject* OrlGdiData::Wrapper() {
  if (owner) return owner;
  if (!temporary) {
    CGdiObject* w = nullptr;
    // The wrapper's class must match the data type, because the typed FromHandle functions
    // downcast the result without a check.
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
    // Marks the wrapper as not owning the handle: its destructor and DeleteObject then leave the
    // handle alone. The data owns the wrapper, not the other way round.
    w->m_temporary = true;
    temporary.reset(w);
  }
  return temporary.get();
}

// Builds the whole stock table on the first call and afterwards just indexes it. The table holds
// its own references besides those in the registry.
GdiRef orl::gui::StockRef(int index) {
  static std::vector<GdiRef> stock;
  static std::once_flag once;
  std::call_once(once, [] {
    // The slots are indexed by the stock constants. Those without an assignment below stay null
    // and are returned as null, like an index outside the table.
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
      // Copies at most LF_FACESIZE - 1 characters, leaving the last byte of the array for the
      // terminator.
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
    // A negative height asks for an em size of 11 pixels, whereas the positive heights above are
    // cell heights; QtFontFor makes the distinction.
    stock[DEFAULT_GUI_FONT] = font("MS Shell Dlg", -11, FW_NORMAL, VARIABLE_PITCH);
    for (auto& s : stock) {
      if (s) {
        // Set for the whole table in one place: DeleteObject and KeepBriefly skip stock data, and
        // Attach does not record an owner for it.
        s->stock = true;
        NewHandle(s);
      }
    }
  });
  if (index < 0 || index >= static_cast<int>(stock.size())) return nullptr;
  return stock[index];
}

// The raw pointer outlives the temporary reference because the stock table keeps the data.
HGDIOBJ GetStockObject(int index) { return StockRef(index).get(); }

// Ends the handle but not necessarily its data: a device context that has the object selected
// holds its own reference and can go on drawing with it. An unknown or already deleted handle
// returns FALSE.
BOOL DeleteObject(HGDIOBJ h) {
  auto& r = Registry();
  auto it = r.find(h);
  if (it == r.end()) return FALSE;
  // Deleting a stock object reports success and changes nothing, so shared code may delete
  // whatever it was given.
  if (it->second->stock) return TRUE;
  // The data may live on in a device context, and Wrapper must not hand out an owner that has
  // given up the handle or is being destroyed.
  it->second->owner = nullptr;
  // This has to come before the erase, which could otherwise drop the last reference and with it a
  // temporary wrapper that a caller still uses.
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
  // A temporary wrapper is destroyed by the data it points to, so it has nothing to release. Any
  // other wrapper deletes the handle it still holds; call Detach first to keep the handle.
  if (!m_temporary) DeleteObject();
}

// Fails when this wrapper already holds a handle, so an old one is not lost silently; detach or
// delete it first.
BOOL CGdiObject::Attach(HGDIOBJ h) {
  auto ref = RefOf(h);
  if (!ref || m_hObject) return FALSE;
  m_hObject = h;
  // A stock object can sit in several wrappers at once, so none of them is recorded as its owner.
  if (!ref->stock) ref->owner = this;
  return TRUE;
}

// Passes the handle to the caller, who must delete it from now on. The owner entry is cleared only
// if it names this wrapper, so that FromHandle stops returning it.
HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ h = m_hObject;
  if (auto ref = RefOf(h); ref && ref->owner == this) ref->owner = nullptr;
  m_hObject = nullptr;
  return h;
}

BOOL CGdiObject::DeleteObject() {
  // Returns FALSE for a wrapper without a handle and for a temporary one, which does not own its
  // handle.
  if (!m_hObject || m_temporary) return FALSE;
  HGDIOBJ h = m_hObject;
  // Cleared before the global call, so the wrapper is empty whatever that call returns, and a
  // second DeleteObject does nothing.
  m_hObject = nullptr;
  return ::DeleteObject(h);
}

// Goes through Attach, so it fails if the wrapper already holds a handle. Deleting the wrapper
// later leaves the stock object in place.
BOOL CGdiObject::CreateStockObject(int index) {
  HGDIOBJ h = GetStockObject(index);
  if (!h) return FALSE;
  return Attach(h);
}

static int GetObjectOf(const GdiRef& ref, int count, void* buffer);
int GetObject(HGDIOBJ h, int count, void* buffer) { return GetObjectOf(RefOf(h), count, buffer); }
// Shared by the free function, which looks the handle up in the registry, and the method, which
// also resolves a temporary wrapper through RefFor. Returns the number of bytes copied, or 0 for
// an unknown handle or a type without a description.
static int GetObjectOf(const GdiRef& ref, int count, void* buffer) {
  if (!ref) return 0;
  auto put = [&](const void* src, int size) {
    // A null buffer asks for the full size, whatever count says. With a buffer, the copy is cut to
    // count bytes.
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
      // Rows are described as padded to 16 bits: 5 pixels at 24 bits are 120 bits, (120 + 15) / 16
      // = 8 words, so 16 bytes. This follows the reported depth, not the 32-bit image held inside.
      bm.bmWidthBytes = ((bm.bmWidth * bm.bmBitsPixel + 15) / 16) * 2;
      return put(&bm, sizeof(BITMAP));
    }
    case OBJ_PAL: {
      // A palette reports just its number of entries, as a WORD; GetPaletteEntries reads the
      // colours.
      WORD n = static_cast<WORD>(ref->palette.size());
      return put(&n, sizeof(WORD));
    }
    default: return 0;
  }
}

int CGdiObject::GetObject(int count, void* buffer) const {
  // RefFor rather than RefOf, so the temporary wrapper of a deleted but still selected object can
  // be queried too.
  return GetObjectOf(RefFor(this), count, buffer);
}

UINT CGdiObject::GetObjectType() const {
  auto ref = RefOf(m_hObject);
  return ref ? ref->type : 0;
}

// The result belongs to the handle's data or to the application; the caller must not delete it. A
// temporary wrapper lasts as long as its data does.
CGdiObject* CGdiObject::FromHandle(HGDIOBJ h) {
  auto ref = RefOf(h);
  return ref ? ref->Wrapper() : nullptr;
}

// The downcast is unchecked: the handle must be of the type that belongs to T. A null result
// passes through unchanged.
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

// The common end of the wrappers' Create and Load methods. The handle held before is released
// first, then the new data gets its owner and is registered, so a wrapper can be filled again
// without an explicit DeleteObject.
static BOOL Own(CGdiObject* obj, GdiRef data) {
  obj->DeleteObject();
  data->owner = obj;
  obj->m_hObject = NewHandle(std::move(data));
  return TRUE;
}

// The handle has no owning wrapper, so the caller must delete it or attach it to one.
// CPen::CreatePen builds the same data but ties it to the wrapper.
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

// Gives the free functions and the CBrush methods the same data; they differ in whether it goes to
// NewHandle without an owner or to Own.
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
// The size is in tenths of a point, and 720 of them make an inch: 120 at 96 dpi is 120 * 96 / 720
// = 16 pixels. Without a device context 96 dpi is assumed.
BOOL CFont::CreatePointFont(int pointSize, LPCTSTR face, CDC* dc) {
  int dpi = dc ? dc->GetDeviceCaps(LOGPIXELSY) : 96;
  LOGFONT lf;
  // Negative, because a point size names the em height and not the cell height.
  lf.lfHeight = -MulDiv(pointSize, dpi, 720);
  lf.lfWeight = FW_NORMAL;
  if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

// The pixels are RGB32 whatever bpp says; bpp is merely the depth that queries report. The data is
// returned unregistered, so the caller picks the owner.
GdiRef orl::gui::BitmapData(int w, int h, int bpp) {
  auto d = MakeData(OBJ_BITMAP);
  d->image = QImage(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
  // A new QImage has undefined contents, so it is set to opaque black.
  d->image.fill(0xFF000000u);
  // A size without area ends up as a null image that reports 0 x 0; the one-pixel minimum above
  // just gives the fill something to work on.
  if (w <= 0 || h <= 0) d->image = QImage(0, 0, QImage::Format_RGB32);
  d->bitsPerPixel = bpp;
  return d;
}

BOOL CBitmap::LoadBitmap(UINT id) {
  const orl::res::BitmapResource* r = orl::res::FindBitmap(id);
  if (!r || r->image.isNull()) return FALSE;
  auto d = MakeData(OBJ_BITMAP);
  // Converted because the rest of the layer reads bitmap pixels as RGB32. The resource's own depth
  // is kept separately for queries.
  d->image = r->image.convertToFormat(QImage::Format_RGB32);
  d->bitsPerPixel = r->bitsPerPixel;
  return Own(this, d);
}
BOOL CBitmap::LoadBitmap(LPCTSTR name) {
  // A resource id can travel inside the name pointer. A real string is not looked up and fails.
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
  // The product is formed in 64 bits, so the test itself cannot overflow. The limit of 2^28 pixels
  // comes to 1 GiB at four bytes each.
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
    // Source rows are padded to 16 bits, unlike the 32 bits of a DIB: 9 pixels at 1 bit give (9 +
    // 15) / 16 = 1 word, so 2 bytes.
    int stride = ((width * static_cast<int>(bpp) + 15) / 16) * 2;
    for (int y = 0; y < height; ++y) {
      const BYTE* row = p + static_cast<std::ptrdiff_t>(y) * stride;
      auto* out = reinterpret_cast<QRgb*>(d->image.scanLine(y));
      for (int x = 0; x < width; ++x) {
        switch (bpp) {
          // The leftmost pixel is the highest bit of its byte; a set bit becomes white and a clear
          // one black.
          case 1: out[x] = (row[x / 8] & (0x80 >> (x % 8))) ? 0xFFFFFFFFu : 0xFF000000u; break;
          // There is no colour table here, so an 8-bit value is taken as a grey level.
          case 8: out[x] = qRgb(row[x], row[x], row[x]); break;
          // The source stores blue, green, red, hence the reversed offsets. The 32-bit case below
          // ignores its fourth byte.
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
// Points into the handle's data and does not keep it alive: the pointer must not be used after the
// handle is gone.
QImage* CBitmap::Image() const {
  auto ref = RefOf(m_hObject);
  return ref ? &ref->image : nullptr;
}

// Judges by the number of rectangles: none is NULLREGION, one is SIMPLEREGION, and more give
// COMPLEXREGION.
int orl::gui::RegionKind(const QRegion& r) {
  if (r.isEmpty()) return NULLREGION;
  return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
static GdiRef RegionData(const QRegion& r) {
  auto d = MakeData(OBJ_REGION);
  d->region = r;
  return d;
}
QRect orl::gui::QtRect(int l, int t, int r, int b) {
  // Far beyond any device: clamped, so that the size fits an int.
  auto near = [](int v) { return std::clamp(v, -(1 << 29), 1 << 29); };
  l = near(l), t = near(t), r = near(r), b = near(b);
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  // Right and bottom are exclusive: 10 to 20 becomes a width of 10 and covers 10..19. With both
  // edges within 2^29 of zero, the width is at most 2^30.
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
// This region must already have a handle, as the result replaces its contents and no new handle is
// made.
int CRgn::CombineRgn(CRgn* a, CRgn* b, int mode) {
  auto ra = a ? RefOf(a->m_hObject) : nullptr;
  auto rb = b ? RefOf(b->m_hObject) : nullptr;
  auto self = RefOf(m_hObject);
  // RGN_COPY reads just a, so b may be null for that mode alone.
  if (!self || !ra || (mode != RGN_COPY && !rb)) return ERROR;
  // The result is built apart and stored at the end, so a or b may be this region, and an unknown
  // mode leaves it unchanged.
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
  // QRect's own right() and bottom() name the last pixel inside, so the exclusive edges are
  // computed from the size: a box over 10..19 reports 10 and 20.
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
  // The entries are copied, so the caller may free its LOGPALETTE afterwards.
  d->palette.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
  return Own(this, d);
}
// Builds a colour cube of 6 x 6 x 6 = 216 entries in steps of 51, from 0 to 255. The index is r *
// 36 + g * 6 + b, so pure red (5, 0, 0) is entry 180.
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
  // Stops at the end of the palette and returns what was copied: start 210 and count 10 on 216
  // entries give 6.
  for (; n < count && start + n < d->palette.size(); ++n) entries[n] = d->palette[start + n];
  return n;
}
UINT CPalette::SetPaletteEntries(UINT start, UINT count, const PALETTEENTRY* entries) {
  auto d = RefOf(m_hObject);
  if (!d) return 0;
  UINT n = 0;
  // Overwrites existing entries and does not grow the palette; the result tells how many fitted.
  for (; n < count && start + n < d->palette.size(); ++n) d->palette[start + n] = entries[n];
  return n;
}
int CPalette::GetEntryCount() const {
  auto d = RefOf(m_hObject);
  return d ? static_cast<int>(d->palette.size()) : 0;
}

// A fixed colour scheme that does not follow the desktop's settings. An index without a case gets
// the same grey as a button face.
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

// Makes one brush per index and returns it again on later calls, so repeated use does not add
// handles.
HBRUSH GetSysColorBrush(int index) {
  static std::unordered_map<int, HBRUSH> brushes;
  auto it = brushes.find(index);
  if (it != brushes.end()) return it->second;
  auto d = BrushData(BS_SOLID, GetSysColor(index), 0);
  // The brush is shared between callers; as a stock object it survives a DeleteObject by one of
  // them.
  d->stock = true;
  HBRUSH h = NewHandle(d);
  brushes[index] = h;
  return h;
}

// ------------------------------------------------------------ fonts
namespace orl::gui {

QFont QtFontFor(const LOGFONT& lf, int devicePixelHeight) {
  QFont f(QString::fromStdString(MapFaceName(lf.lfFaceName)));
  // Zero means no preference and becomes normal weight. Other values pass to Qt unscaled, limited
  // to 1..1000.
  int weight = lf.lfWeight == 0 ? FW_NORMAL : std::clamp(static_cast<int>(lf.lfWeight), 1, 1000);
  f.setWeight(static_cast<QFont::Weight>(weight));
  f.setItalic(lf.lfItalic != 0);
  f.setUnderline(lf.lfUnderline != 0);
  f.setStrikeOut(lf.lfStrikeOut != 0);
  f.setStyleStrategy(QFont::PreferDefault);
  // The low two bits of the field hold the pitch. The hint steers Qt to a monospaced substitute
  // when the named face is missing.
  if ((lf.lfPitchAndFamily & 0x3) == FIXED_PITCH) f.setStyleHint(QFont::Monospace);
  int h = devicePixelHeight;
  if (h == 0) h = 16;  // the default cell height
  // A negative height is the em size, which is what setPixelSize takes. It is kept at 1 or more,
  // since Qt does not accept a pixel size of 0.
  if (h < 0) {
    f.setPixelSize(std::max(1, -h));
  } else {
    // A cell height: find the em size whose ascent + descent is h.
    QFont probe = f;
    // Measured at 100 pixels, then scaled: if ascent + descent is 120 there, a cell of 24 gives an
    // em of 24 * 100 / 120 = 20. The large probe keeps rounding errors small.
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

// Device-independent bitmaps ------------------------------------------------------------
namespace {

// The pixels of a DIB as a top-down RGB32 image; null for a layout we do
// not read or sizes that do not make sense.
QImage ImageOfDib(const void* bits, const BITMAPINFO* info) {
  if (!bits || !info) return QImage();
  const BITMAPINFOHEADER& h = info->bmiHeader;
  int w = h.biWidth, rows = std::abs(h.biHeight), bpp = h.biBitCount;
  // The sign of biHeight gives the row order, so its magnitude is the row count. The pixel limit
  // is the one used for creating bitmaps.
  if (h.biCompression != BI_RGB || w <= 0 || rows <= 0 || static_cast<long long>(w) * rows > (1LL << 28)) return QImage();
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return QImage();
  // A biClrUsed of 0 stands for a full table: 2, 16 or 256 entries for 1, 4 or 8 bits. Deeper
  // formats carry their colours in the pixels.
  int colors = bpp <= 8 ? static_cast<int>(h.biClrUsed ? h.biClrUsed : (1u << bpp)) : 0;
  if (colors > 256) return QImage();
  const RGBQUAD* table = info->bmiColors;
  // DIB rows are padded to 32 bits: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32 = 3, so 12
  // bytes.
  size_t stride = ((static_cast<size_t>(w) * static_cast<size_t>(bpp) + 31) / 32) * 4;
  QImage img(w, rows, QImage::Format_RGB32);
  const auto* p = static_cast<const BYTE*>(bits);
  for (int y = 0; y < rows; ++y) {
    // A positive height means that the bottom row is stored first, so output row 0 reads the last
    // stored row.
    const BYTE* row = p + stride * static_cast<size_t>(h.biHeight > 0 ? rows - 1 - y : y);
    auto* out = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) {
      // Stays -1 for 24 and 32 bits, whose cases write the pixel directly; a value of 0 or more is
      // resolved through the colour table below.
      int index = -1;
      switch (bpp) {
        case 1: index = (row[x / 8] >> (7 - x % 8)) & 1; break;
        // Two pixels share a byte, the left one in the high four bits.
        case 4: index = (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF; break;
        case 8: index = row[x]; break;
        case 24: out[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]); break;
        default: out[x] = qRgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]); break;
      }
      if (index >= 0) {
        // An index past a shortened colour table gives black and does not read beyond the table.
        const RGBQUAD q = index < colors ? table[index] : RGBQUAD{};
        out[x] = qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue);
      }
    }
  }
  return img;
}

}  // namespace

// Turns the DIB into a bitmap, selects it into a memory context and leaves scaling, mapping and
// the raster operation to StretchBlt. Returns the number of source lines asked for, or 0 on
// failure.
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
  // For a bottom-up DIB of 100 rows, ys = 10 and hs = 20 give top = 70, since the memory bitmap is
  // stored top-down.
  BOOL ok = d->StretchBlt(xd, yd, wd, hd, &mem, xs, top, ws, hs, rop);
  // Takes bmp out of the context before the two go out of scope.
  mem.SelectObject(old);
  return ok ? std::abs(hs) : 0;
}

// Works in two steps for a caller that does not know the size: a call with null bits fills in the
// header, a second one with a buffer fetches the rows in the depth the header asks for.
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
  // The width must match the bitmap, as rows are not scaled or cropped. The depth may differ from
  // the bitmap's own, and the pixels are then converted.
  if (h.biWidth != w || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)) return 0;
  const bool bottomUp = h.biHeight > 0;
  // The colour table: the bitmap's own, else a grey ramp.
  std::vector<QRgb> table;
  if (bpp <= 8) {
    // The full table of 2, 16 or 256 entries is written to bmiColors, so the caller's BITMAPINFO
    // must have room for that many.
    const std::size_t n = std::size_t{1} << bpp;
    for (std::size_t i = 0; i < n; ++i) {
      if (i < ref->palette.size()) {
        const PALETTEENTRY& e = ref->palette[i];
        table.push_back(qRgb(e.peRed, e.peGreen, e.peBlue));
      } else if (ref->palette.empty()) {
        // Spreads the greys evenly from black to white: with 16 entries, entry 5 is 5 * 255 / 15 =
        // 85.
        const int g = static_cast<int>(i * 255 / (n - 1));
        table.push_back(qRgb(g, g, g));
      } else {
        // A palette shorter than the table is filled up with black, which keeps its own entries at
        // their indices.
        table.push_back(qRgb(0, 0, 0));
      }
      info->bmiColors[i] = RGBQUAD{static_cast<BYTE>(qBlue(table.back())), static_cast<BYTE>(qGreen(table.back())),
                                   static_cast<BYTE>(qRed(table.back())), 0};
    }
  }
  // Finds the table entry with the smallest squared RGB distance; among equals the lowest index
  // wins, and an exact match ends the search.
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
    // Scan lines count from the bottom in a bottom-up request, so scan 0 is then the last row of
    // the image.
    const int y = bottomUp ? rows - 1 - scan : scan;
    unsigned char* row = out + static_cast<std::size_t>(k) * stride;
    // The 1-bit and 4-bit cases OR their pixels into the row, so it must start at zero. This also
    // clears the padding and the fourth byte of 32-bit pixels.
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
  // A private copy of the header and colour table, because the height has to change and the
  // caller's info is const. There is room for at least one RGBQUAD, the size of a BITMAPINFO with
  // a single table entry.
  std::vector<unsigned char> block(sizeof(BITMAPINFOHEADER) + sizeof(RGBQUAD) * std::max<std::size_t>(colours, 1));
  std::memcpy(block.data(), info, sizeof(BITMAPINFOHEADER) + sizeof(RGBQUAD) * colours);
  auto* part = reinterpret_cast<BITMAPINFO*>(block.data());
  const bool bottomUp = info->bmiHeader.biHeight > 0;
  // The band becomes a DIB of its own with the original row order, which the sign carries.
  part->bmiHeader.biHeight = bottomUp ? static_cast<LONG>(lines) : -static_cast<LONG>(lines);
  // Source rows are counted within the band, so startScan is subtracted: ySrc 20 with a band
  // starting at 20 reads from its row 0. Source and destination sizes are equal, so nothing is
  // scaled.
  const int n = StretchDIBits(dc, xDest, yDest, static_cast<int>(w), static_cast<int>(h), xSrc,
                              ySrc - static_cast<int>(startScan), static_cast<int>(w), static_cast<int>(h), bits,
                              part, usage, SRCCOPY);
  return n ? static_cast<int>(lines) : 0;
}

// Loads bitmaps from the resources or, with LR_LOADFROMFILE, from a path through QImage. The
// requested size is ignored, and the image keeps its own.
HGDIOBJ LoadImage(HINSTANCE, LPCTSTR name, UINT type, int, int, UINT flags) {
  if (type != IMAGE_BITMAP) return nullptr;
  if (!(flags & LR_LOADFROMFILE)) {
    return IS_INTRESOURCE(name) ? LoadBitmap(nullptr, name) : nullptr;
  }
  if (!name || IS_INTRESOURCE(name)) return nullptr;
  QImage file(QString::fromStdString(name));
  if (file.isNull()) return nullptr;
  auto d = MakeData(OBJ_BITMAP);
  // Depths of 24 and more are reported as 24; indexed images keep theirs, along with the colour
  // table copied below.
  d->bitsPerPixel = file.depth() >= 24 ? 24 : file.depth();
  for (QRgb c : file.colorTable())
    d->palette.push_back({static_cast<BYTE>(qRed(c)), static_cast<BYTE>(qGreen(c)), static_cast<BYTE>(qBlue(c)), 0});
  // The RGB32 image carries no colour table, which is why the entries were saved in the palette.
  d->image = file.convertToFormat(QImage::Format_RGB32);
  return NewHandle(d);
}

UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colors) {
  CDC* d = CDC::FromHandle(dc);
  CBitmap* b = d ? d->GetCurrentBitmap() : nullptr;
  // RefFor also finds the data of a selected bitmap whose handle is no longer registered.
  auto ref = RefFor(b);
  if (!ref || !colors) return 0;
  UINT n = 0;
  // Copies what lies within the table; a bitmap without a palette gives 0 entries.
  for (; n < count && start + n < ref->palette.size(); ++n) {
    const PALETTEENTRY& e = ref->palette[start + n];
    colors[n] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
  }
  return n;
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL force) {
  CDC* d = CDC::FromHandle(dc);
  CPalette* w = static_cast<CPalette*>(CGdiObject::FromHandle(palette));
  // Null comes back for an unknown context or palette, and nothing is selected then.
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
  // Detach hands the handle to the caller; otherwise p's destructor would delete it on return.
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
