// The metrics table (metrics_table.h).
#include "editor/app/metrics_table.h"

#include <algorithm>
#include <cstdlib>

#include <QImage>
#include <QPainter>

#include "editor/app/coord_edit.h"
#include "editor/app/glimret_doc.h"
#include "editor/app/window_protocol.h"
#include "platform/gui/colordlg.h"
#include "platform/gui/app.h"
#include "platform/gui/resources.h"

namespace glimret {
namespace {
// Builds the metrics table dialog and carries a cell edit from the list into the font.
// OnInitDialog reads the characters through m_pDoc into rows, so the document has to be set before
// the dialog opens, or the table stays empty. A finished edit reaches OnEndLabelEdit, which turns
// the text into a number and hands it through ApplyToSelected to ChangeMetrics; that reads the
// record, lets ChangeRowMetrics do the arithmetic, updates the row and writes the record back. The
// list reaches document and mode through its parent dialog, and DrawItem paints from colours and
// sizes noted by the message handlers.
void RegisterMetricsTableDialog() {
  // The dialog's constructor calls this each time, so the flag keeps a second dialog from adding
  // the template again.
  static bool done = false;
  if (done) return;
  done = true;
  using namespace orl::res;
  // The two radio buttons form one group that starts at the WS_GROUP button. Their order in it is
  // what DDX_Radio stores in m_nMode: 0 for the first, 1 for the second.
  AddDialog(DialogTemplate(kDlgMetricsTable, 0, 0, 260, 240, "Metrics Table",
                           WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 8, "Arial")
                .Add(AutoRadioButton("absolute", kIdcAbsolute, 10, 4, 50, 10, WS_GROUP))
                .Add(AutoRadioButton("Relative", kIdcRelative, 70, 4, 50, 10))
                .Add(ListView(kIdcMetricsList, 10, 18, 240, 214,
                              LVS_REPORT | LVS_EDITLABELS | LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS)));
  // The application's icon (128) when the program has not given one: a
  // blue "G" on white.
  if (FindIcon(128) == nullptr) {
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(0, 0, 160), 2));
    // The 2 pixel pen reaches 1 pixel to both sides of the path, so a rectangle from 1 to 31 keeps
    // the whole stroke inside the 32 pixel image.
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 5, 5);
    QFont f("DejaVu Sans");
    f.setPixelSize(24);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, "G");
    // Painting is ended before the image is handed on, so that no painter is still active on it.
    p.end();
    AddIcon(128, icon);
  }
}
long ClampSigned16(long v) { return std::clamp<long>(v, -32768, 32767); }
long ClampUnsigned16(long v) { return std::clamp<long>(v, 0, 65535); }
CString Number(long v) {
  CString s;
  s.Format("%ld", v);
  return s;
}
}  // namespace

// Works on the record in memory alone; ChangeMetrics does the reading and writing around it. The
// values are held as long, so sums may pass the 16-bit range before they are clamped and stored.
void ChangeRowMetrics(ZKCharData& ch, int column, int mode, long value) {
  long L = ch.SignedWord(ZKCharData::kLeftSideBearing);
  long R = ch.SignedWord(ZKCharData::kRightSideBearing);
  const long W = ch.m_header[ZKCharData::kBlackWidth];
  long T = ch.m_header[ZKCharData::kAdvanceWidth];
  switch (column) {
    case 1:
      // With W = 400, L = 50, R = 30 and a value of 60, absolute mode gives L = 60 and T = 490;
      // relative mode gives L = 110 and T = 540.
      L = ClampSigned16(mode == 0 ? value : L + value);
      T = W + L + R;
      break;
    case 2:
      R = ClampSigned16(mode == 0 ? value : R + value);
      T = W + L + R;
      break;
    case 3: {
      // Absolute 505 on a total of 500 gives d = 5: the left side takes 5 / 2 = 2 and the right
      // side the remaining 3. For d = -5 the shares are -2 and -3. Taking the right share as d - d
      // / 2 makes the two add up to d for odd values too.
      const long d = mode == 0 ? value - T : value;
      const long newL = ClampSigned16(L + d / 2), newR = ClampSigned16(R + (d - d / 2));
      // A side that hit its field's limit took less than its share: the
      // total is then what the sides and the width give.
      T = (newL == L + d / 2 && newR == R + (d - d / 2)) ? (mode == 0 ? value : T + value) : W + newL + newR;
      L = newL, R = newR;
      break;
    }
    // Another column leaves L, R and T as they were read; the code below still derives the two
    // lines from them again.
    default:
      break;
  }
  // The lines are derived from the clamped side bearings, so they agree with what the header
  // fields store. With XMin = 30 and L = 50 the left line stands at -20.
  const long xMin = ch.SignedWord(ZKCharData::kXMin), xMax = ch.SignedWord(ZKCharData::kXMax);
  ch.m_leftLine = static_cast<std::int32_t>(xMin - L);
  ch.m_rightLine = static_cast<std::int32_t>(xMax + R);
  // The cast through int16_t keeps the sign in the unsigned header word: -5 is stored as 65531,
  // and SignedWord gives -5 again.
  ch.m_header[ZKCharData::kLeftSideBearing] = static_cast<std::uint16_t>(static_cast<std::int16_t>(L));
  ch.m_header[ZKCharData::kRightSideBearing] = static_cast<std::uint16_t>(static_cast<std::int16_t>(R));
  ch.m_header[ZKCharData::kAdvanceWidth] = static_cast<std::uint16_t>(ClampUnsigned16(T));
}

}  // namespace glimret

// ------------------------------------------------------------ CListViewEx
ORL_IMPLEMENT_DYNCREATE(CListViewEx, CListCtrl, 0xFFFF)

BEGIN_MESSAGE_MAP(CListViewEx, CListCtrl)
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_NOTIFY_REFLECT(LVN_ENDLABELEDIT, OnEndLabelEdit)
  ON_MESSAGE(LVM_SETIMAGELIST, OnSetImageList)
  ON_MESSAGE(LVM_SETTEXTCOLOR, OnSetTextColor)
  ON_MESSAGE(LVM_SETTEXTBKCOLOR, OnSetTextBkColor)
  ON_MESSAGE(LVM_SETBKCOLOR, OnSetBkColor)
END_MESSAGE_MAP()

LRESULT CListViewEx::OnSetImageList(WPARAM which, LPARAM list) {
  // The list pointer is taken as a CImageList object, not as a raw image list handle. The width of
  // a state image is noted because DrawItem takes it off the room for the first column's text;
  // removing the list sets it back to 0.
  if (static_cast<int>(which) == LVSIL_STATE) {
    auto* images = reinterpret_cast<CImageList*>(list);
    m_cxStateImageOffset = images != nullptr ? images->ImageSize().cx : 0;
  }
  return CListCtrl::DefWindowProc(LVM_SETIMAGELIST, which, list);
}
// DrawItem paints the rows itself, so it needs its own copy of the colour that the control is
// given.
LRESULT CListViewEx::OnSetTextColor(WPARAM w, LPARAM color) {
  m_clrText = static_cast<COLORREF>(color);
  return CListCtrl::DefWindowProc(LVM_SETTEXTCOLOR, w, color);
}
// Noted for the same reason as the text colour: DrawItem fills the background of unselected rows
// with it.
LRESULT CListViewEx::OnSetTextBkColor(WPARAM w, LPARAM color) {
  m_clrTextBk = static_cast<COLORREF>(color);
  return CListCtrl::DefWindowProc(LVM_SETTEXTBKCOLOR, w, color);
}
LRESULT CListViewEx::OnSetBkColor(WPARAM w, LPARAM color) {
  m_clrBkgnd = static_cast<COLORREF>(color);
  return CListCtrl::DefWindowProc(LVM_SETBKCOLOR, w, color);
}

// The system's window colours hold until a colour message replaces them.
CListViewEx::CListViewEx()
    : m_clrText(GetSysColor(COLOR_WINDOWTEXT)),
      m_clrTextBk(GetSysColor(COLOR_WINDOW)),
      m_clrBkgnd(GetSysColor(COLOR_WINDOW)) {}

// Whatever view type the caller asked for is masked out and replaced by the report view, because
// rows with sub-item cells exist in that view alone. The owner-draw bit routes the drawing to
// DrawItem.
BOOL CListViewEx::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style = (cs.style & ~LVS_TYPEMASK) | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED;
  m_bFullRowSel = 1;
  return CListCtrl::PreCreateWindow(cs);
}

// The owner-draw style and m_bFullRowSel change together, as OnPaint goes by the flag while the
// control goes by the style. When the style already fits, no repaint is asked for.
void CListViewEx::SetFullRowSel(bool on) {
  m_bFullRowSel = on ? 1 : 0;
  const DWORD style = GetStyle();
  const DWORD want = on ? (style | LVS_OWNERDRAWFIXED) : (style & ~LVS_OWNERDRAWFIXED);
  if (want != style) {
    ModifyStyle(on ? 0 : LVS_OWNERDRAWFIXED, on ? LVS_OWNERDRAWFIXED : 0);
    Invalidate();
  }
}

void CListViewEx::OnPaint() {
  // With full-row selection to the client's width, the strip right of the
  // rows' bounds belongs to the selected rows: it is painted again with
  // them (without erasing), or an old highlight would stay there.
  if (m_bFullRowSel && m_bClientWidthSel && (GetStyle() & LVS_TYPEMASK) == LVS_REPORT && GetItemCount() > 0) {
    // The right edge of row 0 serves for the whole list, since the rows share the same columns.
    CRect bounds, client;
    GetItemRect(0, &bounds, LVIR_BOUNDS);
    GetClientRect(&client);
    if (bounds.right < m_cxClient) {
      const CRect strip(bounds.right, client.top, m_cxClient, client.bottom);
      InvalidateRect(&strip, FALSE);
    }
  }
  // Runs after the strip was invalidated, so that the same paint pass covers the strip as well.
  Default();
}

void CListViewEx::RepaintSelectedItems() {
  for (int i = GetNextItem(-1, LVNI_SELECTED); i >= 0; i = GetNextItem(i, LVNI_SELECTED)) Update(i);
}

// The client width is kept for OnPaint and DrawItem, which stretch the highlight up to it.
void CListViewEx::OnSize(UINT type, int cx, int cy) {
  CListCtrl::OnSize(type, cx, cy);
  m_cxClient = cx;
}

int CListViewEx::HitTestEx(CPoint p, int* column) {
  if (column) *column = 0;
  CHeaderCtrl* header = GetHeaderCtrl();
  const int columns = header ? header->GetItemCount() : 0;
  const int top = GetTopIndex();
  // One row more than a full page is searched, because the last row may be visible in part.
  const int bottom = std::min(GetItemCount(), top + GetCountPerPage() + 1);
  for (int row = top; row < bottom; ++row) {
    CRect r;
    if (!GetItemRect(row, &r, LVIR_BOUNDS)) continue;
    if (p.y < r.top || p.y >= r.bottom) continue;
    // The row's left bound already includes horizontal scrolling, so adding up the column widths
    // from here gives client positions. For columns of 50 and 60 starting at -20, x = 40 lies past
    // the first column's end at 30 and falls in column 1.
    int left = r.left;
    for (int c = 0; c < columns; ++c) {
      const int w = GetColumnWidth(c);
      if (p.x >= left && p.x <= left + w) {
        if (column) *column = c;
        return row;
      }
      left += w;
    }
    // The point is in this row but right of the last column, so no later row can match either.
    return -1;
  }
  return -1;
}

// The row is scrolled into view first, because the rectangle read below must be its final place. A
// null return leaves no edit window behind.
CEdit* CListViewEx::EditSubLabel(int row, int column) {
  if (!EnsureVisible(row, TRUE)) return nullptr;
  CHeaderCtrl* header = GetHeaderCtrl();
  if (header == nullptr || column < 0 || column >= header->GetItemCount()) return nullptr;
  // The edit starts 4 pixels inside the cell, which leaves no room in a column this narrow.
  if (GetColumnWidth(column) <= 4) return nullptr;
  CRect r;
  if (!GetItemRect(row, &r, LVIR_BOUNDS)) return nullptr;
  int edge = r.left;
  for (int c = 0; c < column; ++c) edge += GetColumnWidth(c);
  CRect client;
  GetClientRect(&client);
  // When the column's left edge is outside the client area, the list is scrolled sideways by that
  // distance and the edge is then counted as 0.
  if (edge < 0 || edge > client.right) {
    Scroll(CSize(edge, 0));
    edge -= edge;
  }
  LVCOLUMN col{};
  col.mask = LVCF_FMT;
  GetColumn(column, &col);
  // The edit takes over the column's alignment, so the number stays on the same side while it is
  // typed.
  DWORD align = ES_LEFT;
  if ((col.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT) align = ES_RIGHT;
  if ((col.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER) align = ES_CENTER;
  r.left = edge + 4;
  // With an edge at 100 and a width of 60 the edit runs from 104 to 161, or to the client's right
  // border if that comes first.
  r.right = std::min<int>(r.left + GetColumnWidth(column) - 3, client.right);
  auto* edit = new CListCellEdit(row, column, CString(GetItemText(row, column).c_str()));
  if (!edit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | align, r, this, glimret::kIdcCellEdit)) {
    // Without a window nothing else holds the object, so it is freed here.
    delete edit;
    return nullptr;
  }
  return edit;
}

// The cell edit opens when the row already has the focus, the column is not the first and the list
// allows label editing. Column 0 is kept out because ChangeMetrics reads the character number from
// its text.
void CListViewEx::ClickCell(CPoint p) {
  int column = 0;
  const int row = HitTestEx(p, &column);
  if (row < 0) return;
  if ((GetItemState(row, LVIS_FOCUSED) & LVIS_FOCUSED) == 0 || column == 0) {
    SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    RepaintSelectedItems();
  } else if (GetStyle() & LVS_EDITLABELS) {
    EditSubLabel(row, column);
  }
}

void CListViewEx::OnLButtonDown(UINT flags, CPoint p) {
  CListCtrl::OnLButtonDown(flags, p);
  // Comes after the base handler, so ClickCell judges the focus as that handler left it.
  ClickCell(p);
}

void CListViewEx::OnLButtonUp(UINT flags, CPoint p) {
  UINT hit = 0;
  const int item = HitTest(p, &hit);
  // LVHT_ONITEM is a mask of several bits that includes the state icon's bit. A hit on the state
  // icon alone therefore differs from the full mask.
  bool onState = (hit & LVHT_ONITEMSTATEICON) != 0 && (hit & LVHT_ONITEM) != LVHT_ONITEM;
  // For owner-drawn rows a point left of the item's icon also counts as the state image, which
  // DrawItem puts at the row's left bound.
  if (item >= 0 && GetImageList(LVSIL_STATE) != nullptr && (GetStyle() & LVS_OWNERDRAWFIXED)) {
    CRect icon;
    if (GetItemRect(item, &icon, LVIR_ICON) && p.x < icon.left) onState = true;
  }
  if (item >= 0 && onState) {
    // At most one row is marked: the previous one goes back to state image 1 before another is
    // marked. State images count from 1, so 1 and 2 here are images 0 and 1 in DrawItem. A click
    // on the marked row itself just clears it.
    if (m_nMarkedItem >= 0) SetItemState(m_nMarkedItem, INDEXTOSTATEIMAGEMASK(1), LVIS_STATEIMAGEMASK);
    if (m_nMarkedItem == item) {
      m_nMarkedItem = -1;
    } else {
      m_nMarkedItem = item;
      SetItemState(item, INDEXTOSTATEIMAGEMASK(2) | INDEXTOOVERLAYMASK(1), LVIS_STATEIMAGEMASK | LVIS_OVERLAYMASK);
    }
    return;
  }
  CListCtrl::OnLButtonUp(flags, p);
}

void CListViewEx::OnEndLabelEdit(NMHDR* nm, LRESULT* result) {
  *result = 0;
  auto* di = reinterpret_cast<NMLVDISPINFO*>(nm);
  // A null text means that the edit was cancelled.
  if (di->item.pszText == nullptr) return;
  const std::string old = GetItemText(di->item.iItem, di->item.iSubItem);
  if (old == di->item.pszText) return;
  long value = std::atol(di->item.pszText);
  auto* dlg = dynamic_cast<CMetricsTableDlg*>(GetParent());
  // Brings m_nMode up to date with the radio buttons, because it is used here and again in
  // ChangeMetrics.
  if (dlg != nullptr) dlg->UpdateData(TRUE);
  // In relative mode the difference is what gets applied: changing 50 to 60 in one cell adds 10 to
  // every selected row, whatever their own values are.
  if (dlg != nullptr && dlg->m_nMode == 1) value -= std::atol(old.c_str());
  ApplyToSelected(static_cast<int>(value), di->item.iSubItem);
}

void CListViewEx::ApplyToSelected(int value, int column) {
  CWaitCursor wait;
  // The edited row has no special part here; it changes because it is selected, like the others.
  for (int row = 0; row < GetItemCount(); ++row)
    if (GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) ChangeMetrics(value, row, column);
}

void CListViewEx::ChangeMetrics(int value, int row, int column) {
  auto* dlg = dynamic_cast<CMetricsTableDlg*>(GetParent());
  if (dlg == nullptr || dlg->m_pDoc == nullptr) return;
  // The character is found by the number in column 0, not by the row index, as the table may show
  // a list of chosen characters.
  const int number = static_cast<int>(std::atol(GetItemText(row, 0).c_str()));
  ZKCharData ch;
  // A record that cannot be read leaves both the row and the font as they were.
  if (glimret::ReadChar(dlg->m_pDoc->m_fileParam, number, ch) != 0) return;
  glimret::ChangeRowMetrics(ch, column, dlg->m_nMode, value);
  using glimret::Number;
  if (column >= 1 && column <= 3) {
    // The cells are filled from the record and not from the typed value, so a clamped result shows
    // what was stored. The total is rewritten for all three columns, because a side bearing
    // changes it too.
    if (column == 1 || column == 3) SetItemText(row, 1, Number(ch.SignedWord(ZKCharData::kLeftSideBearing)).GetString());
    if (column == 2 || column == 3) SetItemText(row, 2, Number(ch.SignedWord(ZKCharData::kRightSideBearing)).GetString());
    SetItemText(row, 3, Number(ch.m_header[ZKCharData::kAdvanceWidth]).GetString());
  }
  glimret::WriteChar(dlg->m_pDoc->m_fileParam, number, ch);
}

// Cuts characters from the end until the rest, the dots and the offset fit the width. If not even
// the dots fit, they are returned alone; an empty text or one that fits comes back unchanged.
CString CListViewEx::MakeShortString(CDC* dc, const CString& text, int width, int offset) {
  static const std::string dots = "...";
  std::string s = text.str();
  if (s.empty() || dc->GetTextExtent(s).cx + offset <= width) return text;
  const int dotsWidth = dc->GetTextExtent(dots).cx;
  while (!s.empty() && dc->GetTextExtent(s).cx + dotsWidth + offset > width) s.pop_back();
  return CString((s + dots).c_str());
}

void CListViewEx::DrawItem(LPDRAWITEMSTRUCT dis) {
  CDC* dc = CDC::FromHandle(dis->hDC);
  const int row = static_cast<int>(dis->itemID);
  const UINT state = GetItemState(row, 0xFFFF);
  const bool selected = (state & (LVIS_SELECTED | LVIS_DROPHILITED)) != 0;
  // The highlight begins at the label, which leaves the state image and the icon left of it on the
  // list's own background.
  CRect bounds = dis->rcItem, label;
  GetItemRect(row, &label, LVIR_LABEL);
  CRect area(label.left, bounds.top, bounds.right, bounds.bottom);
  if (m_bClientWidthSel && area.right < m_cxClient) area.right = m_cxClient;
  CFont* oldFont = GetFont() ? dc->SelectObject(GetFont()) : nullptr;
  const COLORREF oldText = dc->SetTextColor(selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : m_clrText);
  const COLORREF oldBk = dc->SetBkColor(selected ? GetSysColor(COLOR_HIGHLIGHT) : m_clrTextBk);
  dc->FillSolidRect(&area, selected ? GetSysColor(COLOR_HIGHLIGHT) : m_clrTextBk);
  if (CImageList* states = GetImageList(LVSIL_STATE)) {
    // The state bits hold a number counted from 1, with 0 for no image, hence the subtraction and
    // the test.
    const int image = static_cast<int>((state & LVIS_STATEIMAGEMASK) >> 12) - 1;
    if (image >= 0) states->Draw(dc, image, CPoint(bounds.left, bounds.top), ILD_TRANSPARENT);
  }
  if (CImageList* small = GetImageList(LVSIL_SMALL); small && small->GetImageCount() > 0) {
    CRect icon;
    GetItemRect(row, &icon, LVIR_ICON);
    const UINT style = ILD_TRANSPARENT | (state & LVIS_OVERLAYMASK);
    if (selected || (state & LVIS_CUT))
      small->DrawEx(dc, 0, CPoint(icon.left, icon.top), GetSysColor(COLOR_HIGHLIGHT), style | ILD_BLEND50);
    else
      small->Draw(dc, 0, CPoint(icon.left, icon.top), style);
  }
  const UINT flags = DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP | DT_VCENTER;
  CRect cell = label;
  cell.left += 2;
  cell.right -= 2;
  const CString first = MakeShortString(dc, CString(GetItemText(row, 0).c_str()), label.Width() - 4,
                                        m_cxStateImageOffset);
  dc->DrawText(first.GetString(), &cell, flags | DT_LEFT);
  CHeaderCtrl* header = GetHeaderCtrl();
  int left = label.right;
  for (int c = 1; header && c < header->GetItemCount(); ++c) {
    const int w = GetColumnWidth(c);
    const std::string text = GetItemText(row, c);
    if (!text.empty()) {
      // The text keeps 6 pixels free on both sides, which is the 12 taken off the width here and
      // the inset of the rectangle below.
      const CString shown = MakeShortString(dc, CString(text.c_str()), w - 12, 0);
      LVCOLUMN col{};
      col.mask = LVCF_FMT;
      GetColumn(c, &col);
      UINT align = DT_LEFT;
      // A shortened text stays left-aligned so that its beginning is seen; the column's alignment
      // applies to text that fits.
      if (shown == CString(text.c_str())) {
        if ((col.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT) align = DT_RIGHT;
        if ((col.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER) align = DT_CENTER;
      }
      CRect r(left + 6, bounds.top, left + w - 6, bounds.bottom);
      dc->DrawText(shown.GetString(), &r, flags | align);
    }
    left += w;
  }
  // Drawn last, since filling or text after it would cover the frame.
  if (state & LVIS_FOCUSED) dc->DrawFocusRect(&area);
  dc->SetTextColor(oldText);
  dc->SetBkColor(oldBk);
  if (oldFont) dc->SelectObject(oldFont);
}

// ------------------------------------------------------------ the dialog
ORL_IMPLEMENT_DYNCREATE(CMetricsTableDlg, CDialog, 0xFFFF)

BEGIN_MESSAGE_MAP(CMetricsTableDlg, CDialog)
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_QUERYDRAGICON()
  ON_BN_CLICKED(glimret::kIdcAbsolute, OnMode)
  ON_BN_CLICKED(glimret::kIdcRelative, OnMode)
END_MESSAGE_MAP()

CMetricsTableDlg::CMetricsTableDlg(CWnd* parent) : CDialog(glimret::kDlgMetricsTable, parent) {
  // Has to come before the icon is looked up, because it adds icon 128 when there is none.
  glimret::RegisterMetricsTableDialog();
  m_hIcon = AfxGetApp() != nullptr ? AfxGetApp()->LoadIcon(128) : orl::res::FindIcon(128);
  m_pLargeImages = new CImageList;
  m_pSmallImages = new CImageList;
}

// The dialog owns the number list memory and both image lists, so a caller that hands over
// m_hNumberList must not free it as well.
CMetricsTableDlg::~CMetricsTableDlg() {
  if (m_hNumberList != nullptr) {
    GlobalUnlock(m_hNumberList);
    GlobalFree(m_hNumberList);
  }
  delete m_pLargeImages;
  delete m_pSmallImages;
}

void CMetricsTableDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, glimret::kIdcMetricsList, m_list);
  DDX_Radio(dx, glimret::kIdcAbsolute, m_nMode);
}

BOOL CMetricsTableDlg::OnInitDialog() {
  // The base call runs the data exchange that binds m_list to its control; the list calls below
  // depend on it.
  CDialog::OnInitDialog();
  CWaitCursor wait;
  m_pLargeImages->Create(32, 32, ILC_MASK, 2, 3);
  m_pSmallImages->Create(16, 16, ILC_MASK, 2, 3);
  m_pLargeImages->Add(m_hIcon);
  m_pSmallImages->Add(m_hIcon);
  m_list.SetImageList(m_pLargeImages, LVSIL_NORMAL);
  m_list.SetImageList(m_pSmallImages, LVSIL_SMALL);
  CRect r;
  m_list.GetClientRect(&r);
  // Four equal columns, with the width of a scroll bar kept free: a client width of 416 and a bar
  // of 16 give 100 for each.
  const int w = (r.Width() - GetSystemMetrics(SM_CXHSCROLL)) / 4;
  const char* heads[4] = {"Brenno No.", "LSB", "RSB", "TotalWidth"};
  for (int c = 0; c < 4; ++c) m_list.InsertColumn(c, heads[c], LVCFMT_RIGHT, w, c);
  if (m_pDoc == nullptr) return TRUE;
  std::vector<int> numbers;
  // A given number list restricts the table to its characters, stored as 32-bit integers. The
  // numbers are copied out, so the memory can be unlocked before the records are read.
  if (m_hNumberList != nullptr) {
    const auto* p = static_cast<const std::int32_t*>(GlobalLock(m_hNumberList));
    const std::size_t n = GlobalSize(m_hNumberList) / sizeof(std::int32_t);
    if (p != nullptr) numbers.assign(p, p + n);
    GlobalUnlock(m_hNumberList);
  } else {
    for (int i = 0; i < m_pDoc->m_nCharacters; ++i) numbers.push_back(m_pDoc->CharNumberAt(i));
  }
  int row = 0;
  for (int n : numbers) {
    ZKCharData ch;  // a character that cannot be read shows the empty record
    glimret::ReadChar(m_pDoc->m_fileParam, n, ch);
    const int at = m_list.InsertItem(row++, glimret::Number(n).GetString(), 0);
    m_list.SetItemText(at, 1, glimret::Number(ch.SignedWord(ZKCharData::kLeftSideBearing)).GetString());
    m_list.SetItemText(at, 2, glimret::Number(ch.SignedWord(ZKCharData::kRightSideBearing)).GetString());
    m_list.SetItemText(at, 3, glimret::Number(ch.m_header[ZKCharData::kAdvanceWidth]).GetString());
  }
  return TRUE;
}

void CMetricsTableDlg::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  // A size message can arrive before the list is bound, hence the test. The list keeps 15 pixels
  // free at the left, right and bottom and 30 at the top for the radio buttons.
  if (m_list.m_hWnd != nullptr) m_list.SetWindowPos(&wndTop, 15, 30, cx - 30, cy - 45, SWP_SHOWWINDOW);
}

void CMetricsTableDlg::OnMode() { UpdateData(TRUE); }

void CMetricsTableDlg::OnPaint() {
  if (!IsIconic()) {
    CDialog::OnPaint();
    return;
  }
  PaintMinimised(m_hIcon);
}

HCURSOR CMetricsTableDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }
