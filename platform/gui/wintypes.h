// Basic types, handles, geometry classes and constants of the window layer.
//
// The names and values are the ones the application code of the suite was
// written against (window messages, styles, message-box flags, GDI
// constants); the layer maps them onto Qt 6. Handles are opaque pointers:
//   HWND   a window (one QWidget); CWnd::FromHandle gives its CWnd
//   HDC    a device context (one CDC); CDC::FromHandle gives it back
//   HGDIOBJ, HPEN, HBRUSH, HFONT, HBITMAP, HRGN, HPALETTE  GDI objects,
//          reference counted; CGdiObject wrappers own one reference
//   HICON, HCURSOR  images from the program's resources (never freed)
//   HDROP  a list of dropped files, freed by DragFinish
// Strings are UTF-8 `const char*` / std::string.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/msgbox.h"
#include "platform/core/windef.h"
#include "platform/core/winmem.h"

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

// Only declared here, so a handle can be passed and compared but not looked into. Being a type of
// its own, it keeps an HWND from being passed as an HDC.
struct HWND__;
using HWND = HWND__*;
struct HDC__;
using HDC = HDC__*;
// The GDI handles below are all the same pointer type: the compiler accepts an HPEN where an
// HBRUSH is meant, and functions cannot be overloaded on the kind of object.
struct OrlGdiData;
using HGDIOBJ = OrlGdiData*;
using HPEN = OrlGdiData*;
using HBRUSH = OrlGdiData*;
using HFONT = OrlGdiData*;
using HBITMAP = OrlGdiData*;
using HRGN = OrlGdiData*;
using HPALETTE = OrlGdiData*;
// Icons and cursors share one type too, so an HCURSOR can be passed as an HICON without a cast.
struct OrlIconData;
using HICON = OrlIconData*;
using HCURSOR = OrlIconData*;
struct OrlDropData;
using HDROP = OrlDropData*;
struct OrlMenuData;
using HMENU = OrlMenuData*;
using HINSTANCE = void*;

// For 0x00050003 the low word is 3 and the high word is 5.
constexpr WORD LOWORD(std::uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
// The mask also drops anything above bit 31, which a 64-bit parameter may carry.
constexpr WORD HIWORD(std::uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
// Both halves are masked first, so a negative lo does not spill into hi: (-10, 5) packs to
// 0x0005FFF6. The step through DWORD leaves the upper half of a 64-bit result zero, so (-1, -1)
// gives 0xFFFFFFFF and not -1.
constexpr LPARAM MAKELPARAM(int lo, int hi) {
  return static_cast<LPARAM>(static_cast<DWORD>((static_cast<DWORD>(hi & 0xFFFF) << 16) | (lo & 0xFFFF)));
}
// The same packing, low word first, in the unsigned type.
constexpr WPARAM MAKEWPARAM(int lo, int hi) { return static_cast<WPARAM>(MAKELPARAM(lo, hi)); }
// The cast to short brings the sign back: a low word of 0xFFF6 is -10. Coordinates left of or
// above a window are negative, as happens while the mouse is captured, and a bare LOWORD would
// turn them into 65526.
constexpr int GET_X_LPARAM(LPARAM l) { return static_cast<short>(LOWORD(static_cast<std::uintptr_t>(l))); }
constexpr int GET_Y_LPARAM(LPARAM l) { return static_cast<short>(HIWORD(static_cast<std::uintptr_t>(l))); }

// Red is in the lowest byte, the reverse of the usual 0xRRGGBB notation: RGB(255, 128, 0) is
// 0x000080FF. Each component is cut to 8 bits and not limited, so 256 becomes 0.
constexpr COLORREF RGB(int r, int g, int b) {
  return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
// These three undo RGB; the byte above blue is ignored.
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

// a × b ÷ c in 64 bits, rounded half away from zero; -1 when c is 0.
int MulDiv(int a, int b, int c);

// ---------------------------------------------------------------- geometry
struct POINT {
  // Starts at 0, 0 even when declared without an initialiser, which the structures holding a POINT
  // rely on.
  LONG x = 0, y = 0;
};
struct SIZE {
  LONG cx = 0, cy = 0;
};
// Plain data with no ordering rule: right may be less than left, for instance while a rectangle is
// dragged past its opposite edge.
struct RECT {
  LONG left = 0, top = 0, right = 0, bottom = 0;
};
using LPPOINT = POINT*;
using LPRECT = RECT*;
using LPCRECT = const RECT*;

// Adds no data to SIZE, so copying one into a plain SIZE loses nothing.
class CSize : public SIZE {
 public:
  CSize() = default;
  CSize(int x, int y) { cx = x, cy = y; }
  // Implicit on purpose of use: a plain SIZE can be given wherever a CSize is expected, the
  // operators below included.
  CSize(SIZE s) : SIZE(s) {}
  bool operator==(const CSize& o) const { return cx == o.cx && cy == o.cy; }
  bool operator!=(const CSize& o) const { return !(*this == o); }
  // Components are signed and not limited, so a sum or difference may be negative and can serve as
  // an offset.
  CSize operator+(CSize o) const { return CSize(cx + o.cx, cy + o.cy); }
  CSize operator-(CSize o) const { return CSize(cx - o.cx, cy - o.cy); }
};

// Like CSize, only operations on top of the plain structure. A CPoint is a position and a CSize a
// distance, and the operators keep the two apart.
class CPoint : public POINT {
 public:
  CPoint() = default;
  CPoint(int ix, int iy) { x = ix, y = iy; }
  CPoint(POINT p) : POINT(p) {}
  // From a packed lParam: low word x, high word y (signed).
  explicit CPoint(LPARAM packed) { x = GET_X_LPARAM(packed), y = GET_Y_LPARAM(packed); }
  void Offset(int dx, int dy) { x += dx, y += dy; }
  bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
  bool operator!=(const CPoint& o) const { return !(*this == o); }
  CPoint operator+(CSize s) const { return CPoint(x + s.cx, y + s.cy); }
  // A position less a distance is a position; the overload below, a position less a position, is
  // the distance between them: (10, 20) - (4, 5) gives a CSize of 6, 15.
  CPoint operator-(CSize s) const { return CPoint(x - s.cx, y - s.cy); }
  CSize operator-(CPoint p) const { return CSize(x - p.x, y - p.y); }
  // Changes this point and returns it, so the result can be used in a larger expression.
  CPoint& operator+=(CSize s) { x += s.cx, y += s.cy; return *this; }
  CPoint& operator-=(CSize s) { x -= s.cx, y -= s.cy; return *this; }
};

// A rectangle whose right and bottom edges lie outside it, as in GDI.
class CRect : public RECT {
 public:
  CRect() = default;
  CRect(int l, int t, int r, int b) { left = l, top = t, right = r, bottom = b; }
  // Implicit, so a plain RECT such as DRAWITEMSTRUCT::rcItem turns into a CRect where one is
  // needed; the result is a copy, and changes to it do not reach the original.
  CRect(const RECT& r) : RECT(r) {}
  // The far edges are the first coordinates outside: top left (10, 20) with size 30 x 40 gives 10,
  // 20, 40, 60.
  CRect(POINT topLeft, SIZE size) {
    left = topLeft.x, top = topLeft.y, right = left + size.cx, bottom = top + size.cy;
  }
  // Right is exclusive, so no + 1 is needed. The result is negative when the edges are swapped.
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CSize Size() const { return CSize(Width(), Height()); }
  CPoint TopLeft() const { return CPoint(left, top); }
  CPoint BottomRight() const { return CPoint(right, bottom); }
  // Integer division rounds towards zero: edges 1 and 4 give 2, edges -3 and 0 give -1.
  CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
  // True for swapped edges as well as for no area, so a rectangle that may be inverted has to be
  // normalised before this test says anything about its size.
  bool IsRectEmpty() const { return right <= left || bottom <= top; }
  // Stricter than IsRectEmpty: 5, 5, 5, 5 is empty but not null.
  bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  // The left and top edges belong to the rectangle, the right and bottom ones do not: 0, 0, 10, 10
  // contains (9, 9) but not (10, 10), so rectangles side by side never share a point. With swapped
  // edges no point is inside.
  bool PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  void SetRect(int l, int t, int r, int b) { left = l, top = t, right = r, bottom = b; }
  void SetRectEmpty() { left = top = right = bottom = 0; }
  // Opposite edges move by the same amount, so width and height stay as they were.
  void OffsetRect(int dx, int dy) { left += dx, right += dx, top += dy, bottom += dy; }
  void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
  // Each side moves, so the width grows by twice dx: 10, 10, 20, 20 inflated by (2, 3) becomes 8,
  // 7, 22, 23.
  void InflateRect(int dx, int dy) { left -= dx, right += dx, top -= dy, bottom += dy; }
  // Nothing stops the edges from crossing: a width of 10 deflated by 6 becomes -2, which
  // IsRectEmpty reports as empty.
  void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
  void NormalizeRect();
  BOOL IntersectRect(const RECT* a, const RECT* b);
  BOOL UnionRect(const RECT* a, const RECT* b);
  // Compares the edges, not the area covered, so two empty rectangles at different places are
  // unequal.
  bool operator==(const CRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  bool operator!=(const CRect& o) const { return !(*this == o); }
  // Lets a CRect be passed directly to calls that take a rectangle pointer. The pointer is to this
  // object, so what the call writes lands here, and it must not be kept beyond the object's life.
  operator LPRECT() { return this; }
  // The conversion a const CRect gets, which keeps callees from writing to it.
  operator LPCRECT() const { return this; }
};

// ---------------------------------------------------------------- messages
struct MSG {
  // The window the message is for; null when it belongs to none.
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DWORD time = 0;
  POINT pt;
};
using LPMSG = MSG*;

// Common head of the WM_NOTIFY structures: a handler reads code here before it treats the pointer
// as a larger structure. The field is signed because the NM_ and LVN_ codes are negative.
struct NMHDR {
  HWND hwndFrom = nullptr;
  std::uintptr_t idFrom = 0;
  int code = 0;  // a notification code: NM_CLICK, NM_DBLCLK, LVN_...
};
using LPNMHDR = NMHDR*;

// Owner-drawn controls (WM_DRAWITEM).
struct DRAWITEMSTRUCT {
  // One of the ODT_ values, compared with ==, whereas itemAction and itemState below are sets of
  // bits tested with &.
  UINT CtlType = 0;      // ODT_BUTTON ...
  UINT CtlID = 0;
  UINT itemID = 0;
  UINT itemAction = 0;   // ODA_DRAWENTIRE, ODA_SELECT, ODA_FOCUS
  UINT itemState = 0;    // ODS_SELECTED, ODS_DISABLED, ODS_FOCUS, ...
  HWND hwndItem = nullptr;
  HDC hDC = nullptr;     // valid during the call only
  RECT rcItem;
  // As wide as a pointer, so an item can carry the address of its own data.
  std::uintptr_t itemData = 0;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;
// Plain numbers, not bits: ODT_COMBOBOX is 3, which is also ODT_MENU | ODT_LISTBOX.
constexpr UINT ODT_MENU = 1, ODT_LISTBOX = 2, ODT_COMBOBOX = 3, ODT_BUTTON = 4, ODT_LISTVIEW = 102;
// Bits saying why the drawing is asked for; the ODS_ bits say how the item should look.
constexpr UINT ODA_DRAWENTIRE = 1, ODA_SELECT = 2, ODA_FOCUS = 4;
// Bits that combine: an item both selected and focused has 0x11.
constexpr UINT ODS_SELECTED = 0x1, ODS_GRAYED = 0x2, ODS_DISABLED = 0x4, ODS_CHECKED = 0x8,
               ODS_FOCUS = 0x10, ODS_DEFAULT = 0x20, ODS_COMBOBOXEDIT = 0x1000;
// WM_MEASUREITEM: the control sets itemHeight (and itemWidth).
struct MEASUREITEMSTRUCT {
  UINT CtlType = 0;
  UINT CtlID = 0;
  UINT itemID = 0;
  UINT itemWidth = 0;
  UINT itemHeight = 0;
  std::uintptr_t itemData = 0;
};
using LPMEASUREITEMSTRUCT = MEASUREITEMSTRUCT*;
// WM_COMPAREITEM: -1, 0 or 1 as item 1 sorts before, with or after item 2.
struct COMPAREITEMSTRUCT {
  UINT CtlType = 0;
  UINT CtlID = 0;
  HWND hwndItem = nullptr;
  UINT itemID1 = 0;
  std::uintptr_t itemData1 = 0;
  UINT itemID2 = 0;
  std::uintptr_t itemData2 = 0;
  DWORD dwLocaleId = 0;
};
using LPCOMPAREITEMSTRUCT = COMPAREITEMSTRUCT*;

struct CREATESTRUCT {
  void* lpCreateParams = nullptr;
  HINSTANCE hInstance = nullptr;
  HMENU hMenu = nullptr;
  HWND hwndParent = nullptr;
  // Height comes before width and y before x, so an initialiser list by position has to follow
  // that order.
  int cy = 0, cx = 0, y = 0, x = 0;
  // Signed, while the WS_ constants are unsigned and WS_POPUP is the top bit; test styles with &
  // rather than by comparing values.
  LONG style = 0;
  LPCTSTR lpszName = nullptr;
  LPCTSTR lpszClass = nullptr;
  DWORD dwExStyle = 0;
};
using LPCREATESTRUCT = CREATESTRUCT*;

// Window messages (the values of the platform the application code targets).
constexpr UINT WM_NULL = 0x0000, WM_CREATE = 0x0001, WM_DESTROY = 0x0002, WM_MOVE = 0x0003,
               WM_SIZE = 0x0005, WM_ACTIVATE = 0x0006, WM_SETFOCUS = 0x0007, WM_KILLFOCUS = 0x0008,
               WM_ENABLE = 0x000A, WM_SETREDRAW = 0x000B, WM_SETTEXT = 0x000C, WM_GETTEXT = 0x000D,
               WM_GETTEXTLENGTH = 0x000E, WM_PAINT = 0x000F, WM_CLOSE = 0x0010,
               WM_ERASEBKGND = 0x0014, WM_SHOWWINDOW = 0x0018, WM_CTLCOLOR = 0x0019,
               WM_SETCURSOR = 0x0020, WM_MOUSEACTIVATE = 0x0021, WM_DRAWITEM = 0x002B,
               WM_MEASUREITEM = 0x002C, WM_SETFONT = 0x0030, WM_GETFONT = 0x0031,
               WM_QUERYDRAGICON = 0x0037, WM_COMPAREITEM = 0x0039, WM_NOTIFY = 0x004E,
               WM_CONTEXTMENU = 0x007B, WM_GETICON = 0x007F, WM_SETICON = 0x0080,
               WM_NCDESTROY = 0x0082, WM_NCLBUTTONDOWN = 0x00A1, WM_NCRBUTTONDOWN = 0x00A4,
               WM_NCMBUTTONDOWN = 0x00A7, WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101, WM_CHAR = 0x0102,
               WM_SYSKEYDOWN = 0x0104, WM_SYSKEYUP = 0x0105, WM_SYSCHAR = 0x0106, WM_INITDIALOG = 0x0110,
               WM_COMMAND = 0x0111, WM_SYSCOMMAND = 0x0112, WM_TIMER = 0x0113, WM_HSCROLL = 0x0114,
               WM_VSCROLL = 0x0115, WM_INITMENUPOPUP = 0x0117, WM_CTLCOLORMSGBOX = 0x0132,
               WM_CTLCOLOREDIT = 0x0133, WM_CTLCOLORLISTBOX = 0x0134, WM_CTLCOLORBTN = 0x0135,
               WM_CTLCOLORDLG = 0x0136, WM_CTLCOLORSCROLLBAR = 0x0137, WM_CTLCOLORSTATIC = 0x0138,
               WM_MOUSEMOVE = 0x0200, WM_LBUTTONDOWN = 0x0201, WM_LBUTTONUP = 0x0202,
               WM_LBUTTONDBLCLK = 0x0203, WM_RBUTTONDOWN = 0x0204, WM_RBUTTONUP = 0x0205,
               WM_RBUTTONDBLCLK = 0x0206, WM_MBUTTONDOWN = 0x0207, WM_MBUTTONUP = 0x0208,
               WM_MBUTTONDBLCLK = 0x0209, WM_MOUSEWHEEL = 0x020A, WM_DROPFILES = 0x0233,
               WM_ICONERASEBKGND = 0x0027, WM_CANCELMODE = 0x001F, WM_VKEYTOITEM = 0x002E,
               WM_CHARTOITEM = 0x002F, WM_USER = 0x0400, WM_APP = 0x8000;

// Notifications handed back to the sending control (OnChildNotify) come
// to its own table as these.
constexpr UINT WM_REFLECT_BASE = 0xBC00, OCM_NOTIFY = WM_REFLECT_BASE + WM_NOTIFY,
               OCM_DRAWITEM = WM_REFLECT_BASE + WM_DRAWITEM;

// Key and mouse-button states in wParam of mouse messages.
constexpr UINT MK_LBUTTON = 0x0001, MK_RBUTTON = 0x0002, MK_SHIFT = 0x0004, MK_CONTROL = 0x0008,
               MK_MBUTTON = 0x0010;

// Virtual keys used by the suite.
constexpr UINT VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11,
               VK_MENU = 0x12, VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22,
               VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27,
               VK_DOWN = 0x28, VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_F1 = 0x70;

// WM_SYSCOMMAND ids (compare with id & 0xFFF0).
constexpr UINT SC_SIZE = 0xF000, SC_MOVE = 0xF010, SC_MINIMIZE = 0xF020, SC_MAXIMIZE = 0xF030,
               SC_CLOSE = 0xF060, SC_RESTORE = 0xF120;

// WM_SIZE kinds.
constexpr UINT SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2;

// WM_CTLCOLOR kinds (nCtlColor of OnCtlColor).
constexpr UINT CTLCOLOR_MSGBOX = 0, CTLCOLOR_EDIT = 1, CTLCOLOR_LISTBOX = 2, CTLCOLOR_BTN = 3,
               CTLCOLOR_DLG = 4, CTLCOLOR_SCROLLBAR = 5, CTLCOLOR_STATIC = 6;

// Dialog results and standard command ids (IDOK ... IDNO: platform/core/msgbox.h).
constexpr int IDCLOSE = 8, IDHELP = 9;
// Shared by the controls nobody needs to look up, so it cannot serve to find a particular one.
constexpr int IDC_STATIC = -1;
// Below 65536, as a command id has to be to fit the low word of WM_COMMAND's wParam.
constexpr UINT ID_HELP = 57670;

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000, WS_POPUP = 0x80000000, WS_CHILD = 0x40000000,
                WS_MINIMIZE = 0x20000000, WS_VISIBLE = 0x10000000, WS_DISABLED = 0x08000000,
                WS_CLIPSIBLINGS = 0x04000000, WS_CLIPCHILDREN = 0x02000000,
                WS_MAXIMIZE = 0x01000000, WS_CAPTION = 0x00C00000, WS_BORDER = 0x00800000,
                WS_DLGFRAME = 0x00400000, WS_VSCROLL = 0x00200000, WS_HSCROLL = 0x00100000,
                WS_SYSMENU = 0x00080000, WS_THICKFRAME = 0x00040000, WS_GROUP = 0x00020000,
                WS_TABSTOP = 0x00010000, WS_MINIMIZEBOX = 0x00020000, WS_MAXIMIZEBOX = 0x00010000,
                WS_OVERLAPPEDWINDOW = 0x00CF0000;
// A separate set from the WS_ styles, kept in dwExStyle. The same bits mean other things there:
// 0x00040000 is WS_EX_APPWINDOW here and WS_THICKFRAME above, so the two sets must not be mixed in
// one value.
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001, WS_EX_TOPMOST = 0x00000008,
                WS_EX_ACCEPTFILES = 0x00000010, WS_EX_TRANSPARENT = 0x00000020,
                WS_EX_TOOLWINDOW = 0x00000080, WS_EX_CLIENTEDGE = 0x00000200,
                WS_EX_STATICEDGE = 0x00020000, WS_EX_APPWINDOW = 0x00040000;

// Dialog template styles.
constexpr DWORD DS_ABSALIGN = 0x01, DS_SYSMODAL = 0x02, DS_SETFONT = 0x40, DS_MODALFRAME = 0x80,
                DS_3DLOOK = 0x0004, DS_CENTER = 0x0800, DS_CONTROL = 0x0400;

// Button styles and states.
constexpr DWORD BS_PUSHBUTTON = 0x0, BS_DEFPUSHBUTTON = 0x1, BS_CHECKBOX = 0x2,
                BS_AUTOCHECKBOX = 0x3, BS_RADIOBUTTON = 0x4, BS_3STATE = 0x5, BS_AUTO3STATE = 0x6,
                BS_GROUPBOX = 0x7, BS_AUTORADIOBUTTON = 0x9, BS_OWNERDRAW = 0xB, BS_TYPEMASK = 0xF,
                BS_LEFTTEXT = 0x20, BS_ICON = 0x40, BS_BITMAP = 0x80, BS_MULTILINE = 0x2000;
// Three exclusive states, so BST_INDETERMINATE counts as true in a plain test for non-zero;
// compare with BST_CHECKED instead.
constexpr int BST_UNCHECKED = 0, BST_CHECKED = 1, BST_INDETERMINATE = 2;

// Edit styles.
constexpr DWORD ES_LEFT = 0x0, ES_CENTER = 0x1, ES_RIGHT = 0x2, ES_MULTILINE = 0x4,
                ES_UPPERCASE = 0x8, ES_LOWERCASE = 0x10, ES_PASSWORD = 0x20,
                ES_AUTOVSCROLL = 0x40, ES_AUTOHSCROLL = 0x80, ES_NOHIDESEL = 0x100,
                ES_READONLY = 0x800, ES_WANTRETURN = 0x1000, ES_NUMBER = 0x2000;

// Static styles.
constexpr DWORD SS_LEFT = 0x0, SS_CENTER = 0x1, SS_RIGHT = 0x2, SS_ICON = 0x3, SS_BLACKRECT = 0x4,
                SS_GRAYRECT = 0x5, SS_WHITERECT = 0x6, SS_BLACKFRAME = 0x7, SS_GRAYFRAME = 0x8,
                SS_WHITEFRAME = 0x9, SS_SIMPLE = 0xB, SS_LEFTNOWORDWRAP = 0xC, SS_BITMAP = 0xE,
                SS_ETCHEDHORZ = 0x10, SS_ETCHEDVERT = 0x11, SS_ETCHEDFRAME = 0x12,
                SS_TYPEMASK = 0x1F, SS_NOPREFIX = 0x80, SS_NOTIFY = 0x100, SS_CENTERIMAGE = 0x200,
                SS_SUNKEN = 0x1000;

// List box styles.
constexpr DWORD LBS_NOTIFY = 0x1, LBS_SORT = 0x2, LBS_NOREDRAW = 0x4, LBS_MULTIPLESEL = 0x8,
                LBS_OWNERDRAWFIXED = 0x10, LBS_HASSTRINGS = 0x40, LBS_USETABSTOPS = 0x80,
                LBS_NOINTEGRALHEIGHT = 0x100, LBS_WANTKEYBOARDINPUT = 0x400, LBS_EXTENDEDSEL = 0x800,
                LBS_DISABLENOSCROLL = 0x1000, LBS_STANDARD = 0xA00003;

// Combo box styles.
constexpr DWORD CBS_SIMPLE = 0x1, CBS_DROPDOWN = 0x2, CBS_DROPDOWNLIST = 0x3,
                CBS_OWNERDRAWFIXED = 0x10, CBS_OWNERDRAWVARIABLE = 0x20, CBS_AUTOHSCROLL = 0x40, CBS_SORT = 0x100,
                CBS_HASSTRINGS = 0x200, CBS_NOINTEGRALHEIGHT = 0x400;

// List view styles.
constexpr DWORD LVS_ICON = 0x0, LVS_REPORT = 0x1, LVS_SMALLICON = 0x2, LVS_LIST = 0x3,
                LVS_TYPEMASK = 0x3, LVS_SINGLESEL = 0x4, LVS_SHOWSELALWAYS = 0x8,
                LVS_SORTASCENDING = 0x10, LVS_SORTDESCENDING = 0x20, LVS_EDITLABELS = 0x200,
                LVS_OWNERDRAWFIXED = 0x400, LVS_NOCOLUMNHEADER = 0x4000,
                LVS_NOSORTHEADER = 0x8000;
// Extended styles, again numbered on their own: 0x1 is LVS_REPORT in the ordinary set, and 0x20 is
// LVS_SORTDESCENDING.
constexpr DWORD LVS_EX_GRIDLINES = 0x1, LVS_EX_FULLROWSELECT = 0x20;

// Notification codes: buttons, edits, list boxes, combo boxes (WM_COMMAND)
// and the common notifications of list views (WM_NOTIFY).
constexpr UINT BN_CLICKED = 0, BN_DOUBLECLICKED = 5;
// These arrive in the high word of WM_COMMAND's wParam, with the control's id in the low word.
constexpr UINT EN_SETFOCUS = 0x100, EN_KILLFOCUS = 0x200, EN_CHANGE = 0x300, EN_UPDATE = 0x400,
               EN_MAXTEXT = 0x501;
// The codes are unique only within one kind of control: 4 is LBN_SETFOCUS here but CBN_KILLFOCUS
// for a combo box. A handler has to know the control before it reads the code.
constexpr UINT LBN_SELCHANGE = 1, LBN_DBLCLK = 2, LBN_SELCANCEL = 3, LBN_SETFOCUS = 4,
               LBN_KILLFOCUS = 5;
constexpr UINT CBN_SELCHANGE = 1, CBN_DBLCLK = 2, CBN_SETFOCUS = 3, CBN_KILLFOCUS = 4,
               CBN_EDITCHANGE = 5, CBN_EDITUPDATE = 6, CBN_DROPDOWN = 7, CBN_CLOSEUP = 8,
               CBN_SELENDOK = 9, CBN_SELENDCANCEL = 10;
// STN_CLICKED equals BN_CLICKED, both 0, so a click on a static and one on a button differ only by
// control id.
constexpr UINT STN_CLICKED = 0, STN_DBLCLK = 1;
// Negative numbers for NMHDR::code; they lie apart from the LVN_ range, so one switch can handle
// both.
constexpr int NM_CLICK = -2, NM_DBLCLK = -3, NM_RETURN = -4, NM_RCLICK = -5, NM_RDBLCLK = -6,
              NM_SETFOCUS = -7, NM_KILLFOCUS = -8;
// LVN_ITEMCHANGING comes before a change and can refuse it; LVN_ITEMCHANGED reports one already
// made.
constexpr int LVN_ITEMCHANGING = -100, LVN_ITEMCHANGED = -101, LVN_INSERTITEM = -102,
              LVN_DELETEITEM = -103, LVN_DELETEALLITEMS = -104, LVN_BEGINLABELEDIT = -105,
              LVN_ENDLABELEDIT = -106, LVN_COLUMNCLICK = -108, LVN_KEYDOWN = -155;

// List box and combo box messages (SendMessage to the control does what
// the member of the same name does).
constexpr UINT LB_ADDSTRING = 0x180, LB_INSERTSTRING = 0x181, LB_DELETESTRING = 0x182,
               LB_RESETCONTENT = 0x184, LB_SETSEL = 0x185, LB_SETCURSEL = 0x186, LB_GETSEL = 0x187,
               LB_GETCURSEL = 0x188, LB_GETTEXT = 0x189, LB_GETTEXTLEN = 0x18A, LB_GETCOUNT = 0x18B,
               LB_SELECTSTRING = 0x18C, LB_GETTOPINDEX = 0x18E, LB_FINDSTRING = 0x18F,
               LB_GETSELCOUNT = 0x190, LB_GETSELITEMS = 0x191, LB_SETTOPINDEX = 0x197,
               LB_GETITEMDATA = 0x199, LB_SETITEMDATA = 0x19A, LB_SETCARETINDEX = 0x19E,
               LB_GETCARETINDEX = 0x19F, LB_FINDSTRINGEXACT = 0x1A2;
// Numbered apart from the list box messages even where the names agree: adding a string is 0x143
// here and 0x180 there, so the message must match the kind of control.
constexpr UINT CB_LIMITTEXT = 0x141, CB_SETEDITSEL = 0x142, CB_ADDSTRING = 0x143,
               CB_DELETESTRING = 0x144, CB_GETCOUNT = 0x146, CB_GETCURSEL = 0x147,
               CB_GETLBTEXT = 0x148, CB_GETLBTEXTLEN = 0x149, CB_INSERTSTRING = 0x14A,
               CB_RESETCONTENT = 0x14B, CB_FINDSTRING = 0x14C, CB_SELECTSTRING = 0x14D,
               CB_SETCURSEL = 0x14E, CB_SHOWDROPDOWN = 0x14F, CB_GETITEMDATA = 0x150,
               CB_SETITEMDATA = 0x151, CB_SETITEMHEIGHT = 0x153, CB_GETITEMHEIGHT = 0x154,
               CB_GETDROPPEDSTATE = 0x157, CB_FINDSTRINGEXACT = 0x158;

// List and combo results.
constexpr int LB_ERR = -1, LB_ERRSPACE = -2, CB_ERR = -1, CB_ERRSPACE = -2;

// ShowWindow commands.
constexpr int SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_NORMAL = 1, SW_SHOWMINIMIZED = 2,
              SW_SHOWMAXIMIZED = 3, SW_MAXIMIZE = 3, SW_SHOWNOACTIVATE = 4, SW_SHOW = 5,
              SW_MINIMIZE = 6, SW_SHOWNA = 8, SW_RESTORE = 9;

// SetWindowPos.
constexpr UINT SWP_NOSIZE = 0x1, SWP_NOMOVE = 0x2, SWP_NOZORDER = 0x4, SWP_NOREDRAW = 0x8,
               SWP_NOACTIVATE = 0x10, SWP_SHOWWINDOW = 0x40, SWP_HIDEWINDOW = 0x80;
// The same value as no window at all, so a null insert-after argument means the top of the order.
inline HWND const HWND_TOP = nullptr;
// This and the two below are marker values in a handle's type, not windows: compare them, never
// follow them. They are inline const because a reinterpret_cast is not allowed in a constexpr.
inline HWND const HWND_BOTTOM = reinterpret_cast<HWND>(1);
inline HWND const HWND_TOPMOST = reinterpret_cast<HWND>(-1);
inline HWND const HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);

// Scroll bars and scroll codes (the low word of WM_HSCROLL / WM_VSCROLL).
constexpr int SB_HORZ = 0, SB_VERT = 1, SB_CTL = 2, SB_BOTH = 3;
// The up and left names share their values, as do down and right, so one switch serves both
// directions; which bar moved is told by the message, WM_HSCROLL or WM_VSCROLL.
constexpr UINT SB_LINEUP = 0, SB_LINELEFT = 0, SB_LINEDOWN = 1, SB_LINERIGHT = 1, SB_PAGEUP = 2,
               SB_PAGELEFT = 2, SB_PAGEDOWN = 3, SB_PAGERIGHT = 3, SB_THUMBPOSITION = 4,
               SB_THUMBTRACK = 5, SB_TOP = 6, SB_LEFT = 6, SB_BOTTOM = 7, SB_RIGHT = 7,
               SB_ENDSCROLL = 8;

// RedrawWindow flags.
constexpr UINT RDW_INVALIDATE = 0x1, RDW_ERASE = 0x4, RDW_UPDATENOW = 0x100,
               RDW_ALLCHILDREN = 0x80;

// Menus.
constexpr UINT MF_STRING = 0x0, MF_BYCOMMAND = 0x0, MF_ENABLED = 0x0, MF_UNCHECKED = 0x0,
               MF_GRAYED = 0x1, MF_DISABLED = 0x2, MF_CHECKED = 0x8, MF_POPUP = 0x10,
               MF_BYPOSITION = 0x400, MF_SEPARATOR = 0x800;

// GetSystemMetrics. Scroll-bar sizes are those of the bars the layer's
// controls show; the screen sizes are the primary screen's (FULLSCREEN: its
// area without panels); window decoration sizes are the usual values of the
// original platform, since a Linux window manager draws the real frames.
constexpr int SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_CXVSCROLL = 2, SM_CYHSCROLL = 3,
              SM_CYCAPTION = 4, SM_CXBORDER = 5, SM_CYBORDER = 6, SM_CXDLGFRAME = 7,
              SM_CYDLGFRAME = 8, SM_CYVTHUMB = 9, SM_CXHTHUMB = 10, SM_CXICON = 11,
              SM_CYICON = 12, SM_CXCURSOR = 13, SM_CYCURSOR = 14, SM_CYMENU = 15,
              SM_CXFULLSCREEN = 16, SM_CYFULLSCREEN = 17, SM_CYVSCROLL = 20, SM_CXHSCROLL = 21,
              SM_CXMIN = 28, SM_CYMIN = 29, SM_CXSIZE = 30, SM_CYSIZE = 31, SM_CXFRAME = 32,
              SM_CYFRAME = 33, SM_CXDOUBLECLK = 36, SM_CYDOUBLECLK = 37, SM_CXEDGE = 45,
              SM_CYEDGE = 46, SM_CXSMICON = 49, SM_CYSMICON = 50, SM_CYSMCAPTION = 51,
              SM_CXSMSIZE = 52, SM_CYSMSIZE = 53, SM_CXMENUSIZE = 54, SM_CYMENUSIZE = 55,
              SM_CXDRAG = 68, SM_CYDRAG = 69;
// Takes one of the SM_ numbers above; those are indexes, not the sizes themselves.
int GetSystemMetrics(int index);

// Standard cursors for LoadStandardCursor / LoadCursor(nullptr, ...).
inline LPCTSTR const IDC_ARROW = reinterpret_cast<LPCTSTR>(32512);
// Like the other IDC_ cursors, a number held in a pointer's type. No text is behind it, so it must
// not be read as a string; IS_INTRESOURCE tells the two apart.
inline LPCTSTR const IDC_IBEAM = reinterpret_cast<LPCTSTR>(32513);
inline LPCTSTR const IDC_WAIT = reinterpret_cast<LPCTSTR>(32514);
inline LPCTSTR const IDC_CROSS = reinterpret_cast<LPCTSTR>(32515);
inline LPCTSTR const IDC_UPARROW = reinterpret_cast<LPCTSTR>(32516);
// The diagonal from top left to bottom right, for those two corners of a rectangle.
inline LPCTSTR const IDC_SIZENWSE = reinterpret_cast<LPCTSTR>(32642);
// The other diagonal, for the top right and bottom left corners. When a drag inverts a rectangle
// along one axis, the two diagonals change places.
inline LPCTSTR const IDC_SIZENESW = reinterpret_cast<LPCTSTR>(32643);
// For the left and right edges, which move horizontally.
inline LPCTSTR const IDC_SIZEWE = reinterpret_cast<LPCTSTR>(32644);
// For the top and bottom edges, which move vertically.
inline LPCTSTR const IDC_SIZENS = reinterpret_cast<LPCTSTR>(32645);
// For moving something as a whole, in any direction.
inline LPCTSTR const IDC_SIZEALL = reinterpret_cast<LPCTSTR>(32646);
inline LPCTSTR const IDC_NO = reinterpret_cast<LPCTSTR>(32648);
inline LPCTSTR const IDC_HAND = reinterpret_cast<LPCTSTR>(32649);
inline LPCTSTR const IDC_APPSTARTING = reinterpret_cast<LPCTSTR>(32650);
inline LPCTSTR const IDC_HELP = reinterpret_cast<LPCTSTR>(32651);

// WM_SETCURSOR / WM_NCHITTEST hit-test codes.
constexpr int HTERROR = -2, HTTRANSPARENT = -1, HTNOWHERE = 0, HTCLIENT = 1, HTCAPTION = 2,
              HTSYSMENU = 3, HTHSCROLL = 6, HTVSCROLL = 7, HTBORDER = 18;

// Resource ids passed where names are expected.
inline LPCTSTR MAKEINTRESOURCE(UINT id) { return reinterpret_cast<LPCTSTR>(static_cast<std::uintptr_t>(id)); }
// True when nothing is set above the low 16 bits: 32512 >> 16 is 0, while the address of a real
// string is larger. A null pointer passes as id 0, and an id of 65536 or more would be taken for a
// string.
inline bool IS_INTRESOURCE(LPCTSTR p) { return (reinterpret_cast<std::uintptr_t>(p) >> 16) == 0; }
