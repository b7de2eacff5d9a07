/*
 * Shows the points of a character in two ways: a window painted row by row over the view's working
 * character, and a modal table that edits its own copy. In the painted list, a mouse position is
 * turned into a row and then a point, the selection flags are changed through the Molvar calls,
 * and a repaint plus an invalidated view show the result; coordinates are edited in a child edit
 * that comes back through the CharEditorHost functions. The table writes typed values into its
 * copy at once, and a filling flag keeps its own field updates from being taken as edits. Both
 * read points through PointArrays, which holds the memory locks for its lifetime.
 */
#include "editor/chareditor/xy_edit_window.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "editor/app/coord_edit.h"
#include "editor/app/editor_host.h"
#include "editor/app/glimret_doc.h"
#include "editor/chareditor/char_editor_host.h"
#include "editor/chareditor/editor_ids.h"
#include "editor/chareditor/view_char_editor.h"
#include "memory/haspin/haspin.h"
#include "outside/molvar/molvar_edit.h"
#include "outside/vornic/vornic.h"
#include "platform/gui/app.h"
#include "platform/gui/cmdui.h"
#include "platform/gui/frame.h"
#include "platform/gui/resources.h"
#include "platform/gui/wincalls.h"

namespace chared {

namespace {

// The state images of dialog 133: an empty white box with a grey frame
// (point not selected) and the same box ticked (selected), each 16 x 16 on
// a red surround, the list's mask colour.
QImage PointStatePicture() {
  QImage img(32, 16, QImage::Format_RGB32);
  img.fill(QColor(255, 0, 0));
  QPainter p(&img);
  for (int i = 0; i < 2; ++i) {
    const int x0 = 16 * i;
    p.fillRect(x0 + 2, 2, 12, 12, QColor(255, 255, 255));
    p.setPen(QColor(128, 128, 128));
    // QPainter's one-pixel outline covers one pixel more than the width given, so 11 x 11 frames
    // exactly the 12 x 12 white box filled above.
    p.drawRect(x0 + 2, 2, 11, 11);
    if (i == 1) {
      p.setPen(QPen(QColor(0, 0, 0), 2));
      p.drawLine(x0 + 4, 8, x0 + 7, 11);
      p.drawLine(x0 + 7, 11, x0 + 12, 4);
    }
  }
  return img;
}

}  // namespace

// The static's initialiser runs once per process. Both dialog constructors call this in a comma
// expression ahead of the template id, so the template is registered before the CDialog base is
// built with it.
void RegisterPointListDialogs() {
  static const bool done = [] {
    using namespace orl::res;
    AddDialog(DialogTemplate(kDlgEditXYList, 0, 0, 188, 398, "EditXYList", WS_POPUP | WS_CAPTION | WS_SYSMENU, 8,
                             "MS Sans Serif")
                  .Add(DefPushButton("OK", IDOK, 130, 4, 50, 14, WS_DISABLED).Without(WS_VISIBLE))
                  .Add(LText("Static", kXYListTitle, 4, 6, 180, 10)));
    AddDialog(DialogTemplate(kDlgXYCoordinate, 150, 50, 210, 236, "XY Coordinate",
                             DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 8, "MS Sans Serif")
                  .Add(DefPushButton("OK", IDOK, 40, 214, 50, 14))
                  .Add(PushButton("Cancel", IDCANCEL, 120, 214, 50, 14))
                  .Add(EditText(kXYEditX, 48, 182, 40, 12, ES_AUTOHSCROLL | ES_NUMBER))
                  .Add(ListView(kXYList, 6, 6, 198, 168, LVS_REPORT | LVS_SHOWSELALWAYS))
                  .Add(EditText(kXYEditY, 92, 182, 40, 12, ES_AUTOHSCROLL))
                  .Add(EditText(kXYIndex, 6, 182, 36, 12, ES_READONLY))
                  .Add(LText("index", 1069, 6, 196, 30, 8))
                  .Add(LText("x", 1070, 48, 196, 20, 8))
                  .Add(LText("y", 1071, 92, 196, 20, 8))
                  .Add(LText("k", 1072, 138, 196, 20, 8))
                  .Add(ComboBox(kXYKind, 138, 182, 66, 80, CBS_DROPDOWN | CBS_SORT | WS_VSCROLL)));
    AddBitmap(kBmpPointStates, PointStatePicture(), 4);
    return true;
  }();
  (void)done;
}

const char* ListKindName(int kind) {
  switch (kind) {
    case 12:
      return "Start Point";
    case 13:
      return "Corner Point";
    case 14:
      return "Control Point";
    case 15:
      return "S-Anchor Point";
    default:
      return "";
  }
}

// Indexes by kind - 12, so 14 gives "Curve Point". The four names must stay distinct, because
// OnKindChange turns the chosen text back into a code by comparing with them.
const char* TableKindName(int kind) {
  static const char* const names[] = {"Start Point", "Corner Point", "Curve Point", "Tangent Point"};
  return kind >= 12 && kind <= 15 ? names[kind - 12] : "";
}

// The coordinate list's side of the editor host: the in-place edit reaches
// the list's editor through these.
bool CharEditorHost::IsCoordinateList(const CWnd* wnd) { return dynamic_cast<const XYEditWindow*>(wnd) != nullptr; }

// The cast gives null for a null pointer and for a window of another class, so callers can pass
// whatever window they hold and must check the result.
ZKCharData* CharEditorHost::CoordinateListCharacter(CWnd* list) {
  auto* w = dynamic_cast<XYEditWindow*>(list);
  return w != nullptr ? w->m_pChar : nullptr;
}

void CharEditorHost::PushCoordinateUndo(CWnd* list) {
  auto* w = dynamic_cast<XYEditWindow*>(list);
  if (w != nullptr && w->m_pView != nullptr) w->m_pView->PushUndo();
}

// The list is repainted before the return, while the view is only marked for a later paint. A list
// without a view is still refreshed.
void CharEditorHost::RefreshCoordinateList(CWnd* list) {
  auto* w = dynamic_cast<XYEditWindow*>(list);
  if (w == nullptr) return;
  w->Refresh();
  if (w->m_pView != nullptr && w->m_pView->GetSafeHwnd()) w->m_pView->Invalidate();
}

}  // namespace chared

using namespace chared;

namespace {

// The points of a character as arrays (null when it has none or a block is
// missing); the locks last as long as the object.
struct PointArrays {
  // The count is cut to the shortest block: with 10 points and an x block of 32 bytes, 32 / 4
  // leaves n = 8. A missing x, y or kind block makes n 0, so an index below n proves that those
  // three pointers are set. A missing selection block does not shorten n; its points just read as
  // not selected.
  explicit PointArrays(ZKCharData* ch)
      : hx(ch ? ch->m_hX : nullptr, 1),
        hy(ch ? ch->m_hY : nullptr, 1),
        hk(ch ? ch->m_hKind : nullptr, 1),
        hs(ch ? ch->m_hSelect : nullptr, 1) {
    if (ch == nullptr) return;
    x = static_cast<float*>(hx.Lock());
    y = static_cast<float*>(hy.Lock());
    k = static_cast<std::int16_t*>(hk.Lock());
    s = static_cast<std::int32_t*>(hs.Lock());
    n = ch->PointCount();
    // Arrays shorter than the count are read only as far as they go.
    const auto fits = [&](HGLOBAL h, std::size_t each) { return h == nullptr ? 0u : unsigned(GlobalSize(h) / each); };
    if (x) n = std::min(n, fits(ch->m_hX, 4));
    if (y) n = std::min(n, fits(ch->m_hY, 4));
    if (k) n = std::min(n, fits(ch->m_hKind, 2));
    if (s) n = std::min(n, fits(ch->m_hSelect, 4));
    if (x == nullptr || y == nullptr || k == nullptr) n = 0;
  }
  bool Selected(unsigned i) const { return s != nullptr && i < n && s[i] != 0; }
  HandleClass hx, hy, hk, hs;
  float* x = nullptr;
  float* y = nullptr;
  std::int16_t* k = nullptr;
  std::int32_t* s = nullptr;  // 32-bit selection flags
  unsigned n = 0;
};

std::string Format(const char* f, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, f, v);
  return buf;
}

std::string FormatInt(const char* f, int v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, f, v);
  return buf;
}

// trunc of a float, held inside int.
int TruncInt(double v) {
  // NaN and the infinities give 0. Finite values are clamped before the cast, since converting a
  // double outside int's range is undefined: 3e9 gives 2147483647, and -3.7 gives -3.
  if (!std::isfinite(v)) return 0;
  return static_cast<int>(std::trunc(std::clamp(v, -2147483647.0, 2147483647.0)));
}

}  // namespace

// ---------------------------------------------------------------- XYEditWindow

ORL_IMPLEMENT_DYNCREATE(XYEditWindow, CWnd, 0xFFFF)

BEGIN_MESSAGE_MAP(XYEditWindow, CWnd)
ON_WM_PAINT()
ON_WM_VSCROLL()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

XYEditWindow::XYEditWindow() : m_editStyle(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL) {}

bool XYEditWindow::MakeFont(CDC* dc, CFont& font) {
  // 8 points in the context's mapping.
  const CSize we = dc->GetWindowExt(), ve = dc->GetViewportExt();
  // Window units per device unit, so that the text keeps its size under a scaled mapping. With
  // equal extents the scale is 1 and 8 points at 96 dpi give MulDiv(8, 96, 72) = 11, passed as -11
  // because a negative height asks for the character height without the internal leading.
  const double scale = ve.cx != 0 ? static_cast<double>(we.cx) / ve.cx : 1.0;
  const int points = TruncInt(8.0 * scale);
  const int height = -MulDiv(points, dc->GetDeviceCaps(LOGPIXELSY), 72);
  return font.CreateFont(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                         DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Arial") != FALSE;
}

// Measures the same strings in the same font as Paint does; the two must change together, or
// clicks would fall on other cells than those drawn. Without a window all widths and heights are 0
// and Pitch() is still 3.
XYEditWindow::Layout XYEditWindow::MeasureLayout() {
  Layout l;
  if (!GetSafeHwnd()) return l;
  CClientDC dc(this);
  CFont font;
  CFont* old = MakeFont(&dc, font) ? dc.SelectObject(&font) : nullptr;
  l.w1 = dc.GetTextExtent("(NNNNN)").cx;
  const CSize s2 = dc.GetTextExtent("NNNNNN ");
  l.w2 = s2.cx;
  l.h2 = s2.cy;
  l.h3 = dc.GetTextExtent("Tangent Points").cy;
  // The local font is destroyed before the context, being declared after it, so it has to be
  // selected out first.
  if (old) dc.SelectObject(old);
  return l;
}

// With a pitch of 17, y = 0 to 17 is row 0 and y = 18 is row 1; with the scroll position at 5, y =
// 18 then means point 5 + 2 - 1 = 6. The row is written even when the result is -1, so callers
// test the result first.
int XYEditWindow::PointAt(CPoint p, int* row) {
  const Layout l = MeasureLayout();
  const int pitch = std::max(1, l.Pitch());
  // Rows count from 1 for the first visible point; the top pixel line
  // belongs to the first.
  const int k = std::max(1, static_cast<int>(std::ceil(static_cast<double>(p.y) / pitch)));
  if (row) *row = k - 1;
  if (m_pChar == nullptr || p.y < 0) return -1;
  // Added in 64 bits, so that a large scroll position plus the row cannot overflow before the
  // range check.
  const long long point = static_cast<long long>(GetScrollPos(GetSafeHwnd(), SB_VERT)) + k - 1;
  if (point < 0 || point >= static_cast<long long>(m_pChar->PointCount())) return -1;
  return static_cast<int>(point);
}

void XYEditWindow::SetPointRange() {
  if (!GetSafeHwnd()) return;
  const int n = m_pChar != nullptr ? static_cast<int>(std::min(m_pChar->PointCount(), 0x7FFFFFFFu)) : 0;
  // The range ends at the count, not at the last index: at the end position no row is left to
  // paint and PointAt finds no point.
  SetScrollRange(GetSafeHwnd(), SB_VERT, 0, n, TRUE);
}

void XYEditWindow::Paint(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  // The whole client area is filled first, so rows of an earlier, longer state do not remain when
  // Refresh paints without a background erase.
  dc->FillSolidRect(&client, dc->GetBkColor());
  CFont font;
  CFont* oldFont = MakeFont(dc, font) ? dc->SelectObject(&font) : nullptr;
  Layout l;
  l.w1 = dc->GetTextExtent("(NNNNN)").cx;
  const CSize s2 = dc->GetTextExtent("NNNNNN ");
  l.w2 = s2.cx;
  l.h2 = s2.cy;
  l.h3 = dc->GetTextExtent("Tangent Points").cy;
  const int pitch = l.Pitch();
  PointArrays a(m_pChar);
  const int first = std::max(0, GetScrollPos(GetSafeHwnd(), SB_VERT));
  CPen red(PS_SOLID, 1, RGB(255, 0, 0));
  int r = 0;
  for (unsigned i = static_cast<unsigned>(first); i < a.n; ++i, ++r) {
    const int top = r * pitch;
    if (top > client.bottom) break;  // the rows below are not seen
    // The number shown counts from 1, while the indices used in the code count from 0.
    dc->TextOut(5, top, FormatInt("(%5d)", static_cast<int>(i) + 1));
    dc->TextOut(l.w1 + 5, top, Format("%6.0f", a.x[i]));
    dc->TextOut(l.w1 + l.w2 + 5, top, Format("%6.0f", a.y[i]));
    if (a.Selected(i)) {
      const CRect xc = l.XCell(r), yc = l.YCell(r);
      RectangleLine(dc, xc.left, xc.top, xc.left + l.w2 - 1, xc.top + l.h2);
      RectangleLine(dc, yc.left, yc.top, yc.left + l.w2 - 1, yc.top + l.h2);
    }
    if (a.k[i] == 12) {
      CPen* old = dc->SelectObject(&red);
      // The line lies in the three-pixel gap that Pitch() adds below the text. With h3 = 14 the
      // second row starts at y = 17, the text above it ends at 13, and the line is drawn at 15.
      dc->MoveTo(0, top - 2);
      dc->LineTo(client.right, top - 2);
      dc->SelectObject(old);
    }
    dc->TextOut(l.w1 + 2 * l.w2 + 5, top, std::string("  ") + ListKindName(a.k[i]));
  }
  if (oldFont) dc->SelectObject(oldFont);
}

void XYEditWindow::UpdateHolder() {
  if (m_pView == nullptr) return;
  auto* holder = dynamic_cast<CEditXYListDlg*>(GetParent());
  if (holder == nullptr || !holder->GetSafeHwnd()) return;
  holder->SetWindowText(FormatInt("Edit XY List %d", m_pView->CharNumber()));
  if (CGlimretDoc* doc = m_pView->GetDocument()) holder->m_strTitle = doc->GetTitle();
  // Carries m_strTitle into the static text through DoDataExchange, so it must follow the
  // assignment. Without a document the former title stays.
  holder->UpdateData(FALSE);
}

void XYEditWindow::Refresh() {
  if (!GetSafeHwnd()) return;
  {
    // Paints directly instead of invalidating, so the list is up to date when Refresh returns. The
    // inner block releases the context before the holder is touched.
    CClientDC dc(this);
    Paint(&dc);
  }
  UpdateHolder();
}

void XYEditWindow::OnPaint() {
  {
    // A paint context is needed here: its BeginPaint validates the update region, without which
    // WM_PAINT would keep coming.
    CPaintDC dc(this);
    Paint(&dc);
  }
  UpdateHolder();
}

// The position is the index of the first visible point. A page is a fixed 30 rows whatever the
// window's height: with 40 points, a page down from 20 stops at 40 and a page up from 20 stops at
// 0. Codes not listed, such as the end of a scroll, return without a repaint.
void XYEditWindow::OnVScroll(UINT code, UINT pos, CWnd*) {
  const int n = m_pChar != nullptr ? static_cast<int>(std::min(m_pChar->PointCount(), 0x7FFFFFFFu)) : 0;
  int p = GetScrollPos(GetSafeHwnd(), SB_VERT);
  switch (code) {
    case SB_LINEUP:
      p = std::max(0, p - 1);
      break;
    case SB_LINEDOWN:
      p = std::min(n, p + 1);
      break;
    case SB_PAGEUP:
      p = std::max(0, p - 30);
      break;
    case SB_PAGEDOWN:
      p = std::min(n, p + 30);
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      p = static_cast<int>(pos);
      break;
    default:
      return;
  }
  SetScrollPos(GetSafeHwnd(), SB_VERT, p, TRUE);
  Refresh();
}

void XYEditWindow::OnLButtonDown(UINT flags, CPoint p) {
  // An open in-place edit applies its value when it loses the focus here.
  SetFocus();
  CWnd::OnLButtonDown(flags, p);
  int row = 0;
  const int point = PointAt(p, &row);
  if (point < 0 || m_pChar == nullptr) return;
  const Layout l = MeasureLayout();
  const CRect xc = l.XCell(row), yc = l.YCell(row);
  const bool inX = xc.PtInRect(p) != FALSE, inY = yc.PtInRect(p) != FALSE;
  // Shift toggles the one point. A plain click on a coordinate of a point already selected keeps
  // the whole selection, so that the edit opened below can act on the group; any other plain click
  // leaves just this point selected. A character with a single point keeps its selection flag as
  // it is.
  if (m_pChar->PointCount() > 1) {
    if (flags & MK_SHIFT) {
      Molvar_ToggolSelectPoint(m_pChar, point);
    } else if (!Molvar_IsPointSelected(m_pChar, point) || (!inX && !inY)) {
      Molvar_DeSelectAllPoints(m_pChar);
      Molvar_SelectPoint(m_pChar, point);
    }
  }
  if (m_pView != nullptr && m_pView->GetSafeHwnd()) m_pView->Invalidate();
  // Must come before the edit is created: the list is made without WS_CLIPCHILDREN, so painting
  // the rows afterwards would draw over the child.
  Refresh();
  if (!inX && !inY) return;
  float x = 0, y = 0;
  std::int16_t kind = 0;
  if (Molvar_GetZKPoint(m_pChar, &x, &y, &kind, point) == 0) return;
  auto* edit = new CCoordEdit(CString(Format("%6.0f", inX ? x : y).c_str()), point, inX ? TRUE : FALSE);
  if (!edit->Create(m_editStyle, inX ? xc : yc, this, kCoordEditId)) {
    // A failed Create leaves the object with this function, which has to delete it; m_pEdit is set
    // only once the window exists.
    delete edit;
    return;
  }
  m_pEdit = edit;
  edit->ShowWindow(SW_SHOW);
}

void XYEditWindow::OnLButtonDblClk(UINT flags, CPoint p) {
  SetFocus();
  CWnd::OnLButtonDblClk(flags, p);
  int row = 0;
  const int point = PointAt(p, &row);
  if (point < 0 || m_pChar == nullptr) return;
  const Layout l = MeasureLayout();
  const bool inCell = l.XCell(row).PtInRect(p) || l.YCell(row).PtInRect(p);
  // The first click of the pair has already gone through OnLButtonDown. Without Shift all points
  // are deselected first, so the toggle starts from a contour with nothing selected; with Shift
  // the selection of the other contours stays. A double click on a coordinate cell changes no
  // selection.
  if (m_pChar->PointCount() > 1 && !inCell) {
    int contour = -1;
    if (Molvar_FindContour(m_pChar, point, &contour) != 0 && contour >= 0) {
      if ((flags & MK_SHIFT) == 0) Molvar_DeSelectAllPoints(m_pChar);
      Molvar_ToggolSelectPointsOfContour(m_pChar, contour);
    }
  }
  if (m_pView != nullptr && m_pView->GetSafeHwnd()) m_pView->Invalidate();
  Refresh();
}

// ---------------------------------------------------------------- dialog 119

BEGIN_MESSAGE_MAP(CEditXYListDlg, CDialog)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_CLOSE()
ON_WM_SHOWWINDOW()
ON_COMMAND(chared::kCmdXYListClose, OnCloseList)
ON_COMMAND(chared::kCmdXYListUndo, OnUndo)
END_MESSAGE_MAP()

CEditXYListDlg::CEditXYListDlg(ViewCharEditor* parent)
    : CDialog((RegisterPointListDialogs(), kDlgEditXYList), parent), m_pParentView(parent) {}

CEditXYListDlg::~CEditXYListDlg() {
  // The window goes while this is still a complete CEditXYListDlg. That also destroys the child
  // list's window, but not its C++ object, which this dialog owns and deletes next.
  if (GetSafeHwnd()) DestroyWindow();
  delete m_pXYWnd;
}

void CEditXYListDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, kXYListTitle, m_strTitle);
}

CRect CEditXYListDlg::ListRect() {
  CRect r;
  GetClientRect(&r);
  r.top = 38;
  // A client area less than 38 pixels high gives an empty rectangle instead of one with a negative
  // height.
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

BOOL CEditXYListDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The window takes its template's size after WM_CREATE: placed again.
  Place();
  if (m_pXYWnd == nullptr) m_pXYWnd = new XYEditWindow;
  // The CS_DBLCLKS class is what makes Windows send WM_LBUTTONDBLCLK; without it a double click
  // would arrive as two plain presses and never select a contour.
  if (!m_pXYWnd->GetSafeHwnd())
    m_pXYWnd->Create(AfxRegisterWndClass(CS_DBLCLKS), "",
                     WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_CLIPSIBLINGS, ListRect(), this, 0);
  return TRUE;
}

void CEditXYListDlg::OnOK() {}  // Enter does not close the list

BOOL CEditXYListDlg::PreTranslateMessage(MSG* msg) {
  // The editor's shortcuts work while the list has the focus.
  auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
  if (frame != nullptr && frame->m_hAccelTable != nullptr &&
      TranslateAccelerator(frame->GetSafeHwnd(), frame->m_hAccelTable, msg))
    return TRUE;
  return CDialog::PreTranslateMessage(msg);
}

int CEditXYListDlg::OnCreate(LPCREATESTRUCT cs) {
  if (CDialog::OnCreate(cs) == -1) return -1;
  Place();
  return 0;
}

void CEditXYListDlg::Place() {
  CWnd* main = AfxGetMainWnd();
  if (main == nullptr || !main->GetSafeHwnd() || main == this) return;
  CRect client;
  main->GetClientRect(&client);
  int status = 0;
  if (CWnd* bar = main->GetDlgItem(AFX_IDW_STATUS_BAR)) {
    CRect sr;
    bar->GetClientRect(&sr);
    status = sr.Height();
  }
  // In the main window's client coordinates: a client 1000 pixels wide with a status bar 20 high
  // gives left 700, right 1000 and top 20. It is converted to screen coordinates below, because
  // the dialog is a popup.
  CRect r(client.right - 300, status, client.right,
          client.bottom - GetSystemMetrics(SM_CYSIZE) - GetSystemMetrics(SM_CYHSCROLL));
  if (r.bottom < r.top + 100) r.bottom = r.top + 100;  // a main window too small still shows some rows
  main->ClientToScreen(&r);
  MoveWindow(&r, FALSE);
}

void CEditXYListDlg::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  // Sizes can arrive before OnInitDialog has made the list, for example from the Place call in
  // OnCreate.
  if (m_pXYWnd != nullptr && m_pXYWnd->GetSafeHwnd()) {
    const CRect r = ListRect();
    m_pXYWnd->MoveWindow(&r);
  }
}

void CEditXYListDlg::OnClose() { OnCloseList(); }

void CEditXYListDlg::OnShowWindow(BOOL show, UINT status) { CDialog::OnShowWindow(show, status); }

void CEditXYListDlg::OnCloseList() {
  // While the view counts the list as open, closing goes through the view's own command so that
  // its flag and the window stay in step. Otherwise the window is only hidden, never destroyed
  // here.
  if (m_pParentView != nullptr && m_pParentView->m_xyListOpen) {
    m_pParentView->OnEditCoordinates();
    return;
  }
  ShowWindow(SW_HIDE);
}

void CEditXYListDlg::OnUndo() {
  if (m_pParentView != nullptr) m_pParentView->SendMessage(WM_COMMAND, chared::kCmdUndo, 0);
}

// ---------------------------------------------------------------- dialog 133

BEGIN_MESSAGE_MAP(CXYCoordinateDlg, CDialog)
ON_NOTIFY(NM_CLICK, chared::kXYList, OnClickList)
ON_EN_CHANGE(chared::kXYEditX, OnChangeX)
ON_EN_CHANGE(chared::kXYEditY, OnChangeY)
ON_CBN_SELCHANGE(chared::kXYKind, OnKindChange)
ON_WM_CREATE()
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CXYCoordinateDlg::CXYCoordinateDlg(CWnd* parent) : CDialog((RegisterPointListDialogs(), kDlgXYCoordinate), parent) {}

void CXYCoordinateDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kXYKind, m_kindCombo);
  DDX_Control(dx, kXYList, m_pointList);
  DDX_Text(dx, kXYEditX, m_nX);
  DDX_Text(dx, kXYEditY, m_nY);
  DDX_Text(dx, kXYIndex, m_nIndex);
}

int CXYCoordinateDlg::OnCreate(LPCREATESTRUCT cs) {
  if (CDialog::OnCreate(cs) == -1) return -1;
  Place();
  return 0;
}

void CXYCoordinateDlg::Place() {
  // Works once only, since m_nAvailableHeight is reduced in place and a second pass would take the
  // margin off again. The caller has to set m_nAvailableHeight before the window is created.
  if (m_bPlaced) return;
  CRect own;
  GetWindowRect(&own);
  if (own.Height() <= 0) return;  // not sized yet: dialog initialisation places it
  m_bPlaced = true;
  CWnd* main = AfxGetMainWnd();
  const int m = 3 * GetSystemMetrics(SM_CYMENUSIZE);
  m_nAvailableHeight -= m;
  // With a menu size of 20, m is 60: an available height of 700 becomes 640, and a dialog 400 high
  // gets 240 extra, so it spans y = 36 to 676 in the main window's client area.
  m_nExtraHeight = m_nAvailableHeight - own.Height();
  // A main window lower than the dialog leaves it as its template made it.
  if (m_nExtraHeight < 0) m_nExtraHeight = 0;
  CRect r(0, 3 * m / 5, own.Width(), 3 * m / 5 + own.Height() + m_nExtraHeight);
  if (main != nullptr && main->GetSafeHwnd()) main->ClientToScreen(&r);
  MoveWindow(&r, FALSE);
}

void CXYCoordinateDlg::OnShowWindow(BOOL show, UINT status) {
  CDialog::OnShowWindow(show, status);
  // Runs once, at the first showing, when the controls exist. A second run would add the extra
  // height again.
  if (!show || m_bMoved || m_nExtraHeight <= 0) return;
  m_bMoved = true;
  const auto place = [&](int id, bool grow) {
    CWnd* w = GetDlgItem(id);
    if (w == nullptr) return;
    CRect r;
    w->GetWindowRect(&r);
    // GetWindowRect gives screen coordinates, but MoveWindow places a child in its parent's client
    // coordinates.
    ScreenToClient(&r);
    if (grow) {
      r.bottom += m_nExtraHeight;
    } else {
      r.OffsetRect(0, m_nExtraHeight);
    }
    w->MoveWindow(&r);
  };
  place(kXYList, true);
  for (int id : {kXYIndex, kXYEditX, kXYEditY, kXYKind, int(IDOK), int(IDCANCEL), 1069, 1070, 1071, 1072})
    place(id, false);
}

BOOL CXYCoordinateDlg::OnInitDialog() {
  // Set before the base call, whose UpdateData(FALSE) writes the edit fields and so raises change
  // notifications that would otherwise count as typing.
  m_bFilling = true;
  CDialog::OnInitDialog();
  Place();
  m_pointList.m_pChar = &m_char;
  CBitmap states;
  if (m_stateImages.Create(16, 16, ILC_COLOR4 | ILC_MASK, 2, 1) && states.LoadBitmap(kBmpPointStates))
    m_stateImages.Add(&states, RGB(255, 0, 0));
  m_pointList.SetImageList(&m_stateImages, LVSIL_STATE);
  m_pointList.InsertColumn(0, "Points", LVCFMT_RIGHT, 100);
  m_pointList.InsertColumn(1, "X", LVCFMT_RIGHT, 50);
  m_pointList.InsertColumn(2, "Y", LVCFMT_RIGHT, 50);
  m_pointList.InsertColumn(3, "K", LVCFMT_LEFT, 120);
  PointArrays a(&m_char);
  // Rows are inserted in point order, so a row number is a point index everywhere in this dialog.
  // Labels count from 0 here, unlike the painted list. Each row starts with state image 1, the
  // empty box, and a selected point is then toggled to the ticked one.
  for (unsigned i = 0; i < a.n; ++i) {
    const int row = m_pointList.InsertItem(static_cast<int>(i), FormatInt("Point (%d)", static_cast<int>(i)).c_str());
    m_pointList.SetItemState(row, INDEXTOSTATEIMAGEMASK(1), LVIS_STATEIMAGEMASK);
    m_pointList.SetItemText(row, 1, Format("%6.0f", a.x[i]).c_str());
    m_pointList.SetItemText(row, 2, Format("%6.0f", a.y[i]).c_str());
    m_pointList.SetItemText(row, 3, TableKindName(a.k[i]));
    if (a.Selected(i)) m_pointList.ToggleCheck(row);
  }
  for (int k = 12; k <= 15; ++k) m_kindCombo.InsertString(-1, TableKindName(k));
  m_bFilling = false;
  return TRUE;
}

void CXYCoordinateDlg::ShowRow(int row) {
  PointArrays a(&m_char);
  if (row < 0 || static_cast<unsigned>(row) >= a.n) return;
  m_nX = TruncInt(a.x[row]);
  m_nY = TruncInt(a.y[row]);
  m_nIndex = row;
  // UpdateData raises the change notifications of x and y while it runs; the flag makes
  // CoordinateChanged ignore them.
  m_bFilling = true;
  UpdateData(FALSE);
  m_bFilling = false;
}

void CXYCoordinateDlg::OnClickList(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  const int row = m_pointList.m_nClickedItem;
  const int n = static_cast<int>(m_char.PointCount());
  if (row < 0 || row >= n) return;
  ShowRow(row);
  // The editor's working character follows the dialog's selection.
  auto* editor = dynamic_cast<ViewCharEditor*>(glimret::Windows().m_pActiveEditorView);
  ZKCharData* work = editor != nullptr ? &editor->m_workChar : nullptr;
  // Replaces the selection by the points lo to hi, both included, in the dialog's copy and in the
  // active editor's character. Each is limited by its own count, as the two may differ in length.
  const auto select = [&](int lo, int hi) {
    for (ZKCharData* ch : {&m_char, work}) {
      if (ch == nullptr) continue;
      Molvar_DeSelectAllPoints(ch);
      const int count = static_cast<int>(ch->PointCount());
      for (int i = std::max(0, lo); i <= hi && i < count; ++i) Molvar_SelectPoint(ch, i);
    }
  };
  // A click that leaves one row selected sets the anchor; with more rows the range runs from the
  // anchor to the clicked row. Clicking 3 and then Shift-clicking 7 selects 3 to 7, and
  // Shift-clicking 1 after that selects 1 to 3, the anchor still being 3.
  if (m_pointList.GetSelectedCount() <= 1) {
    m_nAnchor = row;
    select(row, row);
  } else {
    select(std::min(m_nAnchor, row), std::max(m_nAnchor, row));
  }
  PointArrays a(&m_char);
  m_bFilling = true;
  const int kind = m_kindCombo.FindStringExact(-1, TableKindName(a.k[row]));
  m_kindCombo.SetCurSel(kind);
  m_bFilling = false;
  if (editor != nullptr && editor->GetSafeHwnd()) editor->Invalidate();
}

void CXYCoordinateDlg::CoordinateChanged(int axis) {
  // The handle test covers notifications that arrive before DDX_Control has attached the list.
  if (m_bFilling || !m_pointList.GetSafeHwnd()) return;
  // Only a whole number moves anything ("", "-" and the like wait for more).
  int typed = 0;
  const std::string text = GetDlgItem(axis == 0 ? kXYEditX : kXYEditY)->GetWindowText();
  if (!glimret::ParseWholeNumber(text.c_str(), &typed)) return;
  (axis == 0 ? m_nX : m_nY) = typed;
  std::vector<float> before;
  {
    // The values are copied and the locks released at the end of this block, before the points are
    // written. The copy also serves below to find the rows that changed.
    PointArrays a(&m_char);
    const float* v = axis == 0 ? a.x : a.y;
    if (v != nullptr) before.assign(v, v + a.n);
  }
  const int n = static_cast<int>(before.size());
  if (m_nIndex < 0 || m_nIndex >= n) return;
  // The new values, each from the value before this edit.
  std::vector<std::pair<int, int>> writes;
  if (m_pointList.GetSelectedCount() <= 1) {
    writes.emplace_back(m_nIndex, typed);
  } else {
    // The whole range moves by the difference of the indexed point. Each keystroke is an edit of
    // its own, and the steps add up: with points at 100 and 250, typing 2, 26, 260 over the second
    // gives -148 and 2, then -124 and 26, then 110 and 260.
    const int d = TruncInt(static_cast<double>(typed) - before[m_nIndex]);
    const int lo = std::max(0, std::min(m_nIndex, m_nAnchor)), hi = std::min(n - 1, std::max(m_nIndex, m_nAnchor));
    for (int i = lo; i <= hi; ++i) writes.emplace_back(i, TruncInt(static_cast<double>(before[i]) + d));
  }
  // Written point by point, so that a closed contour's start and its
  // closing copy stay one point.
  for (const auto& [i, value] : writes) {
    float x = 0, y = 0;
    std::int16_t kind = 0;
    // Read again for each point so that the other coordinate and the kind are written back
    // unchanged; a point that cannot be read is skipped.
    if (Molvar_GetZKPoint(&m_char, &x, &y, &kind, i) == 0) continue;
    (axis == 0 ? x : y) = static_cast<float>(value);
    Molvar_SetZKPoint(&m_char, &x, &y, &kind, i);
  }
  const int column = axis == 0 ? 1 : 2;
  PointArrays a(&m_char);
  const float* v = axis == 0 ? a.x : a.y;
  for (const auto& [i, value] : writes) m_pointList.SetItemText(i, column, FormatInt("%d", value).c_str());
  // Catches points that moved without being in the list of writes, such as the other end of a
  // closed contour, and brings their rows up to date.
  for (int i = 0; i < n && i < static_cast<int>(a.n); ++i)
    if (v[i] != before[i] && std::none_of(writes.begin(), writes.end(), [i](const auto& w) { return w.first == i; }))
      m_pointList.SetItemText(i, column, FormatInt("%d", TruncInt(v[i])).c_str());
}

void CXYCoordinateDlg::OnChangeX() { CoordinateChanged(0); }
void CXYCoordinateDlg::OnChangeY() { CoordinateChanged(1); }

void CXYCoordinateDlg::OnKindChange() {
  if (m_bFilling) return;
  const int sel = m_kindCombo.GetCurSel();
  if (sel < 0) return;
  std::string name;
  m_kindCombo.GetLBText(sel, name);
  int code = 0;
  // Matched by text, not by position, so the order of the combo box's items does not matter. A
  // text that fits no name leaves code 0 and changes nothing.
  for (int k = 12; k <= 15; ++k)
    if (name == TableKindName(k)) code = k;
  PointArrays a(&m_char);
  if (code == 0 || m_nIndex < 0 || static_cast<unsigned>(m_nIndex) >= a.n) return;
  // Code 12 marks where a contour starts: a start keeps it and no other
  // point takes it, or the contour table and the kinds would disagree.
  if ((a.k[m_nIndex] == 12) != (code == 12)) {
    MessageBeep(MB_ICONEXCLAMATION);
    m_bFilling = true;
    m_kindCombo.SetCurSel(m_kindCombo.FindStringExact(-1, TableKindName(a.k[m_nIndex])));
    m_bFilling = false;
    return;
  }
  m_pointList.SetItemText(m_nIndex, 3, name.c_str());
  // Written straight into the locked kind block of the dialog's copy, for the indexed point alone
  // even when several rows are selected.
  a.k[m_nIndex] = static_cast<std::int16_t>(code);
}
