// Drawing: device contexts and GDI objects on QPainter.
//
// A CDC draws into a target: a window's client surface (CPaintDC, CClientDC),
// a bitmap selected into a memory context (CreateCompatibleDC + SelectObject),
// or any QPaintDevice attached with AttachDevice (a printer). Drawing follows
// GDI, not Qt:
//   - Coordinates are logical; each point is mapped to device pixels with
//     LPtoDP (rounded half away from zero) before it is drawn, so a figure
//     lands exactly where LPtoDP says. Mapping modes MM_TEXT, MM_LOMETRIC,
//     MM_HIMETRIC, MM_LOENGLISH, MM_HIENGLISH, MM_TWIPS (96 pixels an inch,
//     y upwards), MM_ISOTROPIC (the viewport extent is shrunk so both axes
//     keep one scale) and MM_ANISOTROPIC, with window and viewport origins
//     and extents.
//   - Antialiasing is off. Pens of width 0 or 1 are one-pixel cosmetic pens
//     with flat caps, so LineTo and Polyline leave out the end point and two
//     lines meeting at a vertex touch it once: drawing twice with R2_XORPEN
//     or R2_NOTXORPEN restores the image bit for bit.
//   - Rectangle and Ellipse cover left..right-1 and top..bottom-1; with the
//     null pen the filled rectangle is one pixel smaller on the right and
//     bottom, as in GDI. Fills exclude the right and bottom edges.
//   - Raster operations (SetROP2, BitBlt rops) are exact on image targets.
//   - Text is drawn upright at the mapped point with the selected font,
//     text colour, background mode and colour, and text alignment.
// Objects: CPen, CBrush, CFont, CBitmap, CRgn, CPalette wrap reference-counted
// handles. SelectObject keeps the object's handle alive while it is selected
// and returns the previously selected object (a temporary wrapper for stock
// objects and handles without an owner, valid until the next idle time of the
// program or until the layer is shut down).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/cobject.h"
#include "platform/gui/wintypes.h"

class QImage;
class QPaintDevice;
class CWnd;

// Pen styles.
constexpr int PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4,
              PS_NULL = 5, PS_INSIDEFRAME = 6;
// Brush styles and hatches.
constexpr int BS_SOLID = 0, BS_NULL = 1, BS_HOLLOW = 1, BS_HATCHED = 2;
constexpr int HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2, HS_BDIAGONAL = 3,
              HS_CROSS = 4, HS_DIAGCROSS = 5;
// Stock objects.
constexpr int WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, DKGRAY_BRUSH = 3,
              BLACK_BRUSH = 4, NULL_BRUSH = 5, HOLLOW_BRUSH = 5, WHITE_PEN = 6, BLACK_PEN = 7,
              NULL_PEN = 8, OEM_FIXED_FONT = 10, ANSI_FIXED_FONT = 11, ANSI_VAR_FONT = 12,
              SYSTEM_FONT = 13, DEVICE_DEFAULT_FONT = 14, DEFAULT_PALETTE = 15,
              SYSTEM_FIXED_FONT = 16, DEFAULT_GUI_FONT = 17;
// Binary raster operations (SetROP2).
constexpr int R2_BLACK = 1, R2_NOTMERGEPEN = 2, R2_MASKNOTPEN = 3, R2_NOTCOPYPEN = 4,
              R2_MASKPENNOT = 5, R2_NOT = 6, R2_XORPEN = 7, R2_NOTMASKPEN = 8, R2_MASKPEN = 9,
              R2_NOTXORPEN = 10, R2_NOP = 11, R2_MERGENOTPEN = 12, R2_COPYPEN = 13,
              R2_MERGEPENNOT = 14, R2_MERGEPEN = 15, R2_WHITE = 16;
// Ternary raster operations (BitBlt, StretchBlt, PatBlt).
constexpr DWORD SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6,
                SRCINVERT = 0x00660046, SRCERASE = 0x00440328, NOTSRCCOPY = 0x00330008,
                NOTSRCERASE = 0x001100A6, MERGECOPY = 0x00C000CA, MERGEPAINT = 0x00BB0226,
                PATCOPY = 0x00F00021, PATPAINT = 0x00FB0A09, PATINVERT = 0x005A0049,
                DSTINVERT = 0x00550009, BLACKNESS = 0x00000042, WHITENESS = 0x00FF0062;
// Background modes, fill modes, stretch modes.
constexpr int TRANSPARENT = 1, OPAQUE = 2;
constexpr int ALTERNATE = 1, WINDING = 2;
constexpr int BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4;
// Mapping modes.
constexpr int MM_TEXT = 1, MM_LOMETRIC = 2, MM_HIMETRIC = 3, MM_LOENGLISH = 4, MM_HIENGLISH = 5,
              MM_TWIPS = 6, MM_ISOTROPIC = 7, MM_ANISOTROPIC = 8;
// Text alignment.
constexpr UINT TA_NOUPDATECP = 0, TA_UPDATECP = 1, TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6,
               TA_TOP = 0, TA_BOTTOM = 8, TA_BASELINE = 24;
// DrawText formats.
constexpr UINT DT_TOP = 0x0, DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4,
               DT_BOTTOM = 0x8, DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20,
               DT_EXPANDTABS = 0x40, DT_NOCLIP = 0x100, DT_CALCRECT = 0x400,
               DT_NOPREFIX = 0x800, DT_END_ELLIPSIS = 0x8000, DT_PATH_ELLIPSIS = 0x4000;
// ExtTextOut options.
constexpr UINT ETO_OPAQUE = 0x2, ETO_CLIPPED = 0x4;
// Regions.
constexpr int RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5;
constexpr int ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3;
// Device capabilities.
constexpr int DRIVERVERSION = 0, TECHNOLOGY = 2, HORZSIZE = 4, VERTSIZE = 6, HORZRES = 8,
              VERTRES = 10, BITSPIXEL = 12, PLANES = 14, NUMCOLORS = 24, ASPECTX = 40,
              ASPECTY = 42, LOGPIXELSX = 88, LOGPIXELSY = 90, SIZEPALETTE = 104,
              RASTERCAPS = 38, PHYSICALWIDTH = 110, PHYSICALHEIGHT = 111,
              PHYSICALOFFSETX = 112, PHYSICALOFFSETY = 113;
constexpr int DT_RASDISPLAY = 1, DT_RASPRINTER = 2;
constexpr int RC_BITBLT = 1, RC_PALETTE = 0x100, RC_STRETCHBLT = 0x800;
// Font weights, character sets, pitch and family.
constexpr int FW_DONTCARE = 0, FW_THIN = 100, FW_LIGHT = 300, FW_NORMAL = 400, FW_MEDIUM = 500,
              FW_SEMIBOLD = 600, FW_BOLD = 700, FW_HEAVY = 900;
constexpr BYTE ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, SYMBOL_CHARSET = 2;
constexpr BYTE OUT_DEFAULT_PRECIS = 0, CLIP_DEFAULT_PRECIS = 0, DEFAULT_QUALITY = 0,
               DEFAULT_PITCH = 0, FIXED_PITCH = 1, VARIABLE_PITCH = 2, FF_DONTCARE = 0,
               FF_ROMAN = 0x10, FF_SWISS = 0x20, FF_MODERN = 0x30;
constexpr int LF_FACESIZE = 32;
// Object types (GetObjectType) and CLR_INVALID.
constexpr DWORD OBJ_PEN = 1, OBJ_BRUSH = 2, OBJ_DC = 3, OBJ_PAL = 5, OBJ_FONT = 6,
                OBJ_BITMAP = 7, OBJ_REGION = 8, OBJ_MEMDC = 10;
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

struct LOGPEN {
  UINT lopnStyle = PS_SOLID;
  POINT lopnWidth;
  COLORREF lopnColor = 0;
};
struct LOGBRUSH {
  UINT lbStyle = BS_SOLID;
  COLORREF lbColor = 0;
  std::uintptr_t lbHatch = 0;
};
struct LOGFONT {
  LONG lfHeight = 0, lfWidth = 0, lfEscapement = 0, lfOrientation = 0, lfWeight = 0;
  BYTE lfItalic = 0, lfUnderline = 0, lfStrikeOut = 0, lfCharSet = 0, lfOutPrecision = 0,
       lfClipPrecision = 0, lfQuality = 0, lfPitchAndFamily = 0;
  char lfFaceName[LF_FACESIZE] = {};
};
using LPLOGFONT = LOGFONT*;
struct TEXTMETRIC {
  LONG tmHeight = 0, tmAscent = 0, tmDescent = 0, tmInternalLeading = 0, tmExternalLeading = 0,
       tmAveCharWidth = 0, tmMaxCharWidth = 0, tmWeight = 0, tmOverhang = 0;
  BYTE tmItalic = 0, tmUnderlined = 0, tmStruckOut = 0, tmPitchAndFamily = 0, tmCharSet = 0;
};
struct BITMAP {
  LONG bmType = 0, bmWidth = 0, bmHeight = 0, bmWidthBytes = 0;
  WORD bmPlanes = 1, bmBitsPixel = 0;
  void* bmBits = nullptr;
};
// Device-independent bitmaps (the layout of BMP files; fields as stored).
#pragma pack(push, 2)
struct BITMAPFILEHEADER {
  WORD bfType = 0x4D42;  // "BM"
  DWORD bfSize = 0;
  WORD bfReserved1 = 0, bfReserved2 = 0;
  DWORD bfOffBits = 0;
};
#pragma pack(pop)
struct BITMAPINFOHEADER {
  DWORD biSize = 40;
  LONG biWidth = 0;
  LONG biHeight = 0;       // > 0: rows stored bottom-up; < 0: top-down
  WORD biPlanes = 1;
  WORD biBitCount = 0;     // 1, 4, 8 (colour table), 24 or 32
  DWORD biCompression = 0; // BI_RGB only
  DWORD biSizeImage = 0;
  LONG biXPelsPerMeter = 0, biYPelsPerMeter = 0;
  DWORD biClrUsed = 0;     // 0: 2^biBitCount entries for 8 bits or fewer
  DWORD biClrImportant = 0;
};
struct RGBQUAD {
  BYTE rgbBlue = 0, rgbGreen = 0, rgbRed = 0, rgbReserved = 0;
};
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];    // followed by the rest of the colour table
};
constexpr DWORD BI_RGB = 0;
constexpr UINT DIB_RGB_COLORS = 0, DIB_PAL_COLORS = 1;
constexpr UINT IMAGE_BITMAP = 0, LR_LOADFROMFILE = 0x10, LR_CREATEDIBSECTION = 0x2000;

struct PALETTEENTRY {
  BYTE peRed = 0, peGreen = 0, peBlue = 0, peFlags = 0;
};
struct LOGPALETTE {
  WORD palVersion = 0x300;
  WORD palNumEntries = 0;
  PALETTEENTRY palPalEntry[1];
};

// ------------------------------------------------------------ GDI objects
class CGdiObject : public CObject {
  ORL_DECLARE_DYNAMIC(CGdiObject)
 public:
  CGdiObject() = default;
  ~CGdiObject() override;
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;

  HGDIOBJ m_hObject = nullptr;
  HGDIOBJ GetSafeHandle() const { return m_hObject; }
  operator HGDIOBJ() const { return m_hObject; }

  // Takes over one reference of h (a handle made by the Create functions).
  BOOL Attach(HGDIOBJ h);
  // Gives up the handle without releasing it; the caller owns the reference.
  HGDIOBJ Detach();
  // Releases the handle; objects still selected into a DC stay valid there.
  BOOL DeleteObject();
  BOOL CreateStockObject(int index);
  // Size of the LOGPEN / LOGBRUSH / LOGFONT / BITMAP written to buffer.
  int GetObject(int count, void* buffer) const;
  UINT GetObjectType() const;
  // A wrapper for h: its owning object, or a temporary one.
  static CGdiObject* FromHandle(HGDIOBJ h);

 protected:
  friend struct ::OrlGdiData;
  bool m_temporary = false;  // a wrapper made by FromHandle: owns no reference
};

class CPen : public CGdiObject {
  ORL_DECLARE_DYNAMIC(CPen)
 public:
  CPen() = default;
  CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
  BOOL CreatePen(int style, int width, COLORREF color);
  BOOL CreatePenIndirect(const LOGPEN* lp);
  int GetLogPen(LOGPEN* lp) const { return GetObject(sizeof(LOGPEN), lp); }
  operator HPEN() const { return m_hObject; }
  static CPen* FromHandle(HPEN h);
};

class CBrush : public CGdiObject {
  ORL_DECLARE_DYNAMIC(CBrush)
 public:
  CBrush() = default;
  explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
  CBrush(int hatch, COLORREF color) { CreateHatchBrush(hatch, color); }
  BOOL CreateSolidBrush(COLORREF color);
  BOOL CreateHatchBrush(int hatch, COLORREF color);
  BOOL CreateBrushIndirect(const LOGBRUSH* lb);
  int GetLogBrush(LOGBRUSH* lb) const { return GetObject(sizeof(LOGBRUSH), lb); }
  operator HBRUSH() const { return m_hObject; }
  static CBrush* FromHandle(HBRUSH h);
};

class CDC;

// Fonts. The face names of the original platform are mapped to installed
// faces (see orl::gui::MapFaceName); a height below 0 is the character
// height, above 0 the cell height, both in logical units of the DC that
// draws with the font.
class CFont : public CGdiObject {
  ORL_DECLARE_DYNAMIC(CFont)
 public:
  BOOL CreateFontIndirect(const LOGFONT* lf);
  BOOL CreateFont(int height, int width, int escapement, int orientation, int weight,
                  BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                  BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, LPCTSTR face);
  // pointSize in tenths of a point, for the DC's vertical resolution
  // (96 dots an inch when dc is null).
  BOOL CreatePointFont(int pointSize, LPCTSTR face, CDC* dc = nullptr);
  int GetLogFont(LOGFONT* lf) const { return GetObject(sizeof(LOGFONT), lf); }
  operator HFONT() const { return m_hObject; }
  static CFont* FromHandle(HFONT h);
};

class CBitmap : public CGdiObject {
  ORL_DECLARE_DYNAMIC(CBitmap)
 public:
  // A bitmap of the program's resources (orl::res::AddBitmap); an indexed
  // image keeps its colour table (GetDIBColorTable).
  BOOL LoadBitmap(UINT id);
  BOOL LoadBitmap(LPCTSTR name);
  // Width × height pixels, black.
  BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
  // bits: rows of bitsPerPixel 1, 8 (grey), 24 or 32 (BGR[A]) pixels, each row
  // padded to 16 bits as in device-dependent bitmaps; null leaves it black.
  BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
  int GetBitmap(BITMAP* bm) const { return GetObject(sizeof(BITMAP), bm); }
  CSize GetBitmapDimension() const;
  operator HBITMAP() const { return m_hObject; }
  static CBitmap* FromHandle(HBITMAP h);
  // The pixels (RGB32), for tests and for the layer; null without a handle.
  QImage* Image() const;
};

// Regions in device coordinates.
class CRgn : public CGdiObject {
  ORL_DECLARE_DYNAMIC(CRgn)
 public:
  BOOL CreateRectRgn(int l, int t, int r, int b);
  BOOL CreateRectRgnIndirect(LPCRECT r) { return CreateRectRgn(r->left, r->top, r->right, r->bottom); }
  BOOL CreateEllipticRgn(int l, int t, int r, int b);
  BOOL CreatePolygonRgn(const POINT* points, int count, int fillMode);
  int CombineRgn(CRgn* a, CRgn* b, int mode);
  int OffsetRgn(int dx, int dy);
  BOOL PtInRegion(int x, int y) const;
  int GetRgnBox(LPRECT r) const;
  BOOL SetRectRgn(int l, int t, int r, int b);
  BOOL EqualRgn(CRgn* other) const;
  operator HRGN() const { return m_hObject; }
  static CRgn* FromHandle(HRGN h);
};

// Logical palettes: kept for the callers that build and select them; the
// true-colour targets ignore them when drawing.
class CPalette : public CGdiObject {
  ORL_DECLARE_DYNAMIC(CPalette)
 public:
  BOOL CreatePalette(const LOGPALETTE* lp);
  BOOL CreateHalftonePalette(CDC* dc);
  UINT GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* entries) const;
  UINT SetPaletteEntries(UINT start, UINT count, const PALETTEENTRY* entries);
  int GetEntryCount() const;
  operator HPALETTE() const { return m_hObject; }
  static CPalette* FromHandle(HPALETTE h);
};

// Plain handle functions.
HPEN CreatePen(int style, int width, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
HFONT CreateFontIndirect(const LOGFONT* lf);
HRGN CreateRectRgn(int l, int t, int r, int b);
HGDIOBJ GetStockObject(int index);
BOOL DeleteObject(HGDIOBJ h);
int GetObject(HGDIOBJ h, int count, void* buffer);
HBITMAP LoadBitmap(HINSTANCE inst, LPCTSTR name);
COLORREF GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);
constexpr int COLOR_WINDOW = 5, COLOR_WINDOWTEXT = 8, COLOR_WINDOWFRAME = 6, COLOR_BTNFACE = 15,
              COLOR_BTNSHADOW = 16, COLOR_GRAYTEXT = 17, COLOR_BTNTEXT = 18,
              COLOR_HIGHLIGHT = 13, COLOR_HIGHLIGHTTEXT = 14, COLOR_BTNHIGHLIGHT = 20,
              COLOR_3DFACE = 15, COLOR_3DSHADOW = 16, COLOR_3DHILIGHT = 20,
              COLOR_INFOTEXT = 23, COLOR_INFOBK = 24;  // tool tips: black on light yellow

namespace orl::gui {
struct DcState;
struct DcTarget;
const DcState& StateOf(const CDC& dc);
}  // namespace orl::gui

// ------------------------------------------------------------ device context
class CDC : public CObject {
  ORL_DECLARE_DYNAMIC(CDC)
 public:
  CDC();
  ~CDC() override;
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  HDC m_hDC = nullptr;          // this object's handle while it has a target
  HDC m_hAttribDC = nullptr;
  HDC GetSafeHdc() const { return m_hDC; }
  operator HDC() const { return m_hDC; }
  static CDC* FromHandle(HDC h);

  // Targets.
  // A memory context: draws into the bitmap selected into it, first a 1 × 1
  // black one. `like` may be null.
  BOOL CreateCompatibleDC(CDC* like);
  BOOL DeleteDC();
  // Draws on any paint device (a QImage, a printer); the device must outlive
  // the context. printing marks a printer context (IsPrinting).
  BOOL AttachDevice(QPaintDevice* device, bool printing = false);
  BOOL IsPrinting() const;
  // Pages of a printer context (a QPrinter or other paged device attached
  // with AttachDevice): the first page is open at once; StartPage after
  // EndPage starts the next; EndDoc finishes the document. -1 on failure.
  int StartDoc(LPCTSTR docName);
  int StartPage();
  int EndPage();
  int EndDoc();
  int GetDeviceCaps(int index) const;

  // Saved states: SaveDC returns a level, RestoreDC(-1) the last.
  int SaveDC();
  BOOL RestoreDC(int saved);

  // Objects.
  CPen* SelectObject(CPen* pen);
  CBrush* SelectObject(CBrush* brush);
  CFont* SelectObject(CFont* font);
  CBitmap* SelectObject(CBitmap* bitmap);
  int SelectObject(CRgn* region);  // as SelectClipRgn
  HGDIOBJ SelectObject(HGDIOBJ h);
  CGdiObject* SelectStockObject(int index);
  CPen* GetCurrentPen() const;
  CBrush* GetCurrentBrush() const;
  CFont* GetCurrentFont() const;
  CBitmap* GetCurrentBitmap() const;
  CPalette* SelectPalette(CPalette* palette, BOOL forceBackground);
  UINT RealizePalette();

  // Attributes.
  int SetROP2(int rop);
  int GetROP2() const;
  int SetBkMode(int mode);
  int GetBkMode() const;
  COLORREF SetBkColor(COLORREF c);
  COLORREF GetBkColor() const;
  COLORREF SetTextColor(COLORREF c);
  COLORREF GetTextColor() const;
  UINT SetTextAlign(UINT flags);
  UINT GetTextAlign() const;
  int SetPolyFillMode(int mode);
  int GetPolyFillMode() const;
  int SetStretchBltMode(int mode);
  int GetStretchBltMode() const;

  // Mapping.
  int SetMapMode(int mode);
  int GetMapMode() const;
  CPoint SetWindowOrg(int x, int y);
  CPoint SetWindowOrg(POINT p) { return SetWindowOrg(p.x, p.y); }
  CPoint GetWindowOrg() const;
  CPoint OffsetWindowOrg(int dx, int dy);
  CSize SetWindowExt(int cx, int cy);
  CSize SetWindowExt(SIZE s) { return SetWindowExt(s.cx, s.cy); }
  CSize GetWindowExt() const;
  CPoint SetViewportOrg(int x, int y);
  CPoint SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
  CPoint GetViewportOrg() const;
  CPoint OffsetViewportOrg(int dx, int dy);
  CSize SetViewportExt(int cx, int cy);
  CSize SetViewportExt(SIZE s) { return SetViewportExt(s.cx, s.cy); }
  CSize GetViewportExt() const;
  CSize ScaleViewportExt(int xNum, int xDenom, int yNum, int yDenom);
  CSize ScaleWindowExt(int xNum, int xDenom, int yNum, int yDenom);
  void LPtoDP(LPPOINT points, int count = 1) const;
  void LPtoDP(LPRECT rect) const;
  void LPtoDP(SIZE* size) const;
  void DPtoLP(LPPOINT points, int count = 1) const;
  void DPtoLP(LPRECT rect) const;
  void DPtoLP(SIZE* size) const;

  // Clipping (regions in device coordinates, rectangles in logical ones).
  int SelectClipRgn(CRgn* region);
  int SelectClipRgn(CRgn* region, int mode);
  int IntersectClipRect(int l, int t, int r, int b);
  int IntersectClipRect(LPCRECT r) { return IntersectClipRect(r->left, r->top, r->right, r->bottom); }
  int ExcludeClipRect(int l, int t, int r, int b);
  int ExcludeClipRect(LPCRECT r) { return ExcludeClipRect(r->left, r->top, r->right, r->bottom); }
  int GetClipBox(LPRECT r) const;
  BOOL PtVisible(int x, int y) const;

  // Lines and figures.
  CPoint MoveTo(int x, int y);
  CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
  BOOL LineTo(int x, int y);
  BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
  CPoint GetCurrentPosition() const;
  BOOL Polyline(const POINT* points, int count);
  BOOL PolyPolyline(const POINT* points, const DWORD* counts, int polylines);
  BOOL PolyBezier(const POINT* points, int count);
  BOOL PolyBezierTo(const POINT* points, int count);
  BOOL Polygon(const POINT* points, int count);
  BOOL PolyPolygon(const POINT* points, const int* counts, int polygons);
  BOOL Rectangle(int l, int t, int r, int b);
  BOOL Rectangle(LPCRECT r) { return Rectangle(r->left, r->top, r->right, r->bottom); }
  BOOL Ellipse(int l, int t, int r, int b);
  BOOL Ellipse(LPCRECT r) { return Ellipse(r->left, r->top, r->right, r->bottom); }
  BOOL RoundRect(int l, int t, int r, int b, int ew, int eh);
  void FillRect(LPCRECT r, CBrush* brush);
  void FrameRect(LPCRECT r, CBrush* brush);
  void InvertRect(LPCRECT r);
  // The dotted focus frame, drawn by inverting; a second call removes it.
  void DrawFocusRect(LPCRECT r);
  void FillSolidRect(LPCRECT r, COLORREF color);
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
  void Draw3dRect(LPCRECT r, COLORREF topLeft, COLORREF bottomRight);
  BOOL FillRgn(CRgn* region, CBrush* brush);
  BOOL PaintRgn(CRgn* region);
  BOOL InvertRgn(CRgn* region);
  BOOL FrameRgn(CRgn* region, CBrush* brush, int w, int h);
  COLORREF SetPixel(int x, int y, COLORREF color);
  COLORREF SetPixel(POINT p, COLORREF color) { return SetPixel(p.x, p.y, color); }
  BOOL SetPixelV(int x, int y, COLORREF color) { SetPixel(x, y, color); return TRUE; }
  COLORREF GetPixel(int x, int y) const;
  COLORREF GetPixel(POINT p) const { return GetPixel(p.x, p.y); }
  BOOL DrawIcon(int x, int y, HICON icon);
  BOOL DrawIcon(POINT p, HICON icon) { return DrawIcon(p.x, p.y, icon); }

  // Bit transfers; source coordinates are logical units of src.
  BOOL BitBlt(int x, int y, int w, int h, CDC* src, int xSrc, int ySrc, DWORD rop);
  BOOL StretchBlt(int x, int y, int w, int h, CDC* src, int xSrc, int ySrc, int wSrc, int hSrc,
                  DWORD rop);
  BOOL PatBlt(int x, int y, int w, int h, DWORD rop);

  // Text.
  BOOL TextOut(int x, int y, const std::string& text);
  BOOL TextOut(int x, int y, LPCTSTR text, int count);
  BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, const std::string& text,
                  const int* widths = nullptr);
  int DrawText(const std::string& text, LPRECT rect, UINT format);
  CSize GetTextExtent(const std::string& text) const;
  CSize GetTextExtent(LPCTSTR text, int count) const;
  CSize GetOutputTextExtent(const std::string& text) const { return GetTextExtent(text); }
  BOOL GetTextMetrics(TEXTMETRIC* tm) const;
  int GetTextFace(int count, LPTSTR face) const;

  // For the layer: the image this context draws into (null when it draws on
  // another kind of device).
  QImage* TargetImage() const;

 protected:
  friend class CWnd;
  friend struct orl::gui::DcTarget;
  friend const orl::gui::DcState& orl::gui::StateOf(const CDC& dc);
  // Draw into img, whose pixel (0,0) is device point `origin`; clip limits
  // the drawing (device coordinates; empty = no limit beyond the image).
  void BindImage(QImage* img, bool ownedByWindow);
  void BindPaintDevice(QPaintDevice* dev);
  void Unbind();
  std::unique_ptr<orl::gui::DcState> m_state;
  std::vector<std::unique_ptr<orl::gui::DcState>> m_saved;
  std::unique_ptr<orl::gui::DcTarget> m_target;
};

// The context of one WM_PAINT: draws on the window's surface, clipped to its
// invalid area, and validates it when destroyed.
struct PAINTSTRUCT {
  HDC hdc = nullptr;
  BOOL fErase = FALSE;
  RECT rcPaint;
};

class CPaintDC : public CDC {
  ORL_DECLARE_DYNAMIC(CPaintDC)
 public:
  explicit CPaintDC(CWnd* wnd);
  ~CPaintDC() override;
  PAINTSTRUCT m_ps;

 protected:
  CWnd* m_wnd;
};

// A context on a window's client surface outside WM_PAINT; what it draws
// is shown at the next repaint of the window (at once for UpdateWindow).
class CClientDC : public CDC {
  ORL_DECLARE_DYNAMIC(CClientDC)
 public:
  explicit CClientDC(CWnd* wnd);
  ~CClientDC() override;

 protected:
  CWnd* m_wnd;
};

class CWindowDC : public CClientDC {
 public:
  explicit CWindowDC(CWnd* wnd) : CClientDC(wnd) {}
};

// Plain DC functions on handles.
BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int xs, int ys, DWORD rop);
// Draws rows of DIB pixels (bottom-up unless biHeight < 0; each row padded
// to 4 bytes) scaled from the source rectangle (in DIB coordinates, ySrc
// counted from the bottom row for bottom-up DIBs, as on the original
// platform) to the destination with a raster operation. Only BI_RGB and
// DIB_RGB_COLORS; returns the number of rows drawn, 0 on failure.
int StretchDIBits(HDC dc, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc,
                  int hSrc, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
// The bitmap's pixels as DIB rows (bitmap not selected into a context
// needed): with bits null only the header (size, depth) is filled; else
// `lines` scan lines from `start` in info's biBitCount (1, 4, 8 with the
// bitmap's colour table written to bmiColors, 24 or 32), bottom-up when
// biHeight > 0; info's biWidth must be the bitmap's. The lines copied.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage);
// Copies DIB rows to the context unscaled (SRCCOPY): the bits hold `lines`
// scan lines from startScan; (xSrc, ySrc) is the source's lower-left corner
// for bottom-up DIBs. The lines drawn.
int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc, UINT startScan,
                      UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
// A bitmap read from an image file (LR_LOADFROMFILE, name a path); null
// when it cannot be read. An indexed file keeps its colour table.
HGDIOBJ LoadImage(HINSTANCE inst, LPCTSTR name, UINT type, int cx, int cy, UINT flags);
// The colour table of the bitmap selected into a memory context.
UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colors);
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
UINT RealizePalette(HDC dc);
HPALETTE CreateHalftonePalette(HDC dc);
BOOL GetWindowExtEx(HDC dc, SIZE* size);
BOOL GetViewportExtEx(HDC dc, SIZE* size);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ h);
BOOL LPtoDP(HDC dc, LPPOINT points, int count);
BOOL DPtoLP(HDC dc, LPPOINT points, int count);
int GetDeviceCaps(HDC dc, int index);
