// The small window classes (small_windows.h).
#include "editor/app/small_windows.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "editor/app/coord_edit.h"
#include "editor/app/dib_image.h"
#include "platform/gui/app.h"
#include "platform/gui/colordlg.h"

// ------------------------------------------------------------ palettes

namespace glimret {
BOOL PaletteFromColorTable(CPalette& palette, const RGBQUAD* colors, int count) {
  if (colors == nullptr || count <= 0 || count > 256) return FALSE;
  // LOGPALETTE already holds one PALETTEENTRY, so adding count more leaves one spare entry and the
  // loop below stays inside the block. The bytes start at zero.
  std::vector<std::uint8_t> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * static_cast<std::size_t>(count));
  auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = static_cast<WORD>(count);
  for (int i = 0; i < count; ++i) {
    lp->palPalEntry[i].peRed = colors[i].rgbRed;
    lp->palPalEntry[i].peGreen = colors[i].rgbGreen;
    lp->palPalEntry[i].peBlue = colors[i].rgbBlue;
    lp->palPalEntry[i].peFlags = 0;
  }
  // An old palette must go before CreatePalette attaches a new handle to the same object. The
  // argument check comes first, so a refused call leaves the old palette in place.
  palette.DeleteObject();
  return palette.CreatePalette(lp);
}
}  // namespace glimret

BOOL CDIBPalette::Create(const CDibImage* dib) {
  // Above 8 bits the pixels hold colours rather than indices, so there is no table to build from.
  if (dib == nullptr || dib->m_pInfo == nullptr || dib->BitCount() > 8) return FALSE;
  const int n = dib->ColorCount();
  return glimret::PaletteFromColorTable(*this, dib->m_pInfo->bmiColors, n);
}

// ------------------------------------------------------------ popup

BEGIN_MESSAGE_MAP(CInfoPopupWnd, CWnd)
  ON_WM_PAINT()
  ON_WM_TIMER()
END_MESSAGE_MAP()

CInfoPopupWnd::CInfoPopupWnd(const CString& text, UINT bitmapId, UINT durationMs)
    : m_strText(text), m_nBitmapId(bitmapId), m_nDuration(durationMs) {}

// Runs from the delete in PostNcDestroy, when the popup's own window is already gone. The owner
// window therefore goes last and has no owned popup left to take down with it.
CInfoPopupWnd::~CInfoPopupWnd() {
  if (m_wndOwner.GetSafeHwnd()) m_wndOwner.DestroyWindow();
}

// The order matters: the bitmap gives the window size and the palette, the owner must exist before
// the popup that names it, and the timer needs the popup's window.
BOOL CInfoPopupWnd::Create() {
  // LR_CREATEDIBSECTION keeps the bitmap's own colour table instead of converting to the screen
  // format; GetDIBColorTable below depends on that.
  HGDIOBJ h = LoadImage(nullptr, MAKEINTRESOURCE(m_nBitmapId), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
  if (h == nullptr || !m_bitmap.Attach(h)) return FALSE;
  BITMAP bm{};
  m_bitmap.GetBitmap(&bm);
  // Colours of the table: 2 to the bit count (a DIB section's used count is
  // not kept apart from it here).
  const int bits = bm.bmBitsPixel * std::max<int>(1, bm.bmPlanes);
  // One entry for each possible index: a 4-bit bitmap gives 1 << 4 = 16 colours, an 8-bit one 256.
  if (bits <= 8) {
    const int n = 1 << bits;
    std::vector<RGBQUAD> table(static_cast<std::size_t>(n));
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    // GetDIBColorTable reads the table of whichever DIB section is selected into the DC, so the
    // bitmap goes in first and comes out again before the DC ends.
    CBitmap* old = memory.SelectObject(&m_bitmap);
    GetDIBColorTable(memory.GetSafeHdc(), 0, static_cast<UINT>(n), table.data());
    memory.SelectObject(old);
    glimret::PaletteFromColorTable(m_palette, table.data(), n);
  } else {
    CClientDC screen(nullptr);
    // A bitmap deeper than 8 bits has no table, so a general halftone palette stands in on palette
    // displays.
    m_palette.CreateHalftonePalette(&screen);
  }
  LPCTSTR cls = AfxRegisterWndClass(CS_CLASSDC);
  if (!m_wndOwner.CreateEx(WS_EX_TOPMOST, cls, "", WS_POPUP, 0, 0, bm.bmWidth, bm.bmHeight, nullptr, nullptr))
    return FALSE;
  const BOOL made = CreateEx(WS_EX_TOPMOST, cls, "", WS_POPUP, 0, 0, bm.bmWidth, bm.bmHeight,
                             m_wndOwner.GetSafeHwnd(), nullptr);
  if (!made) return FALSE;
  CenterWindow();
  ShowWindow(SW_SHOW);
  // Paints at once, so the picture is on screen before the duration starts to count.
  UpdateWindow();
  m_nTimer = SetTimer(1, m_nDuration);
  return made;
}

void CInfoPopupWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  CDC memory;
  if (!memory.CreateCompatibleDC(&dc)) return;
  CPalette* oldPalette = nullptr;
  // Palettes matter just on devices that report RC_PALETTE; elsewhere oldPalette stays null and
  // the restore at the end is skipped.
  if ((dc.GetDeviceCaps(RASTERCAPS) & RC_PALETTE) && m_palette.GetSafeHandle()) {
    oldPalette = dc.SelectPalette(&m_palette, FALSE);
    dc.RealizePalette();
  }
  CBitmap* old = memory.SelectObject(&m_bitmap);
  dc.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
  memory.SelectObject(old);
  CFont font;
  // A negative height asks for character height rather than cell height. 38 points at 96 dots an
  // inch is 38 * 96 / 72 = 50.67, which MulDiv rounds to 51.
  font.CreateFont(-MulDiv(38, dc.GetDeviceCaps(LOGPIXELSY), 72), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE,
                  ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                  "Arial");
  CFont* oldFont = dc.SelectObject(&font);
  dc.SetBkMode(TRANSPARENT);
  // The text starts a quarter across and three quarters down: in a 400 x 300 client area at (100,
  // 225).
  dc.TextOut(client.Width() / 4, client.Height() / 4 * 3, m_strText.GetString());
  // The font is a local object and must be out of the DC before its destructor deletes it.
  dc.SelectObject(oldFont);
  if (oldPalette) dc.SelectPalette(oldPalette, FALSE);
}

void CInfoPopupWnd::OnTimer(UINT id) {
  if (id == m_nTimer && m_nTimer != 0) {
    // Close ends in the deletion of this object, so the handler returns at once and touches no
    // member afterwards.
    Close();
    return;
  }
  CWnd::Default();
}

// Sees messages before they are dispatched. Returning TRUE swallows the key or click that closed
// the popup, and nothing may use this object after Close.
BOOL CInfoPopupWnd::PreTranslateMessage(MSG* msg) {
  if (msg == nullptr) return FALSE;
  switch (msg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      Close();
      return TRUE;
    default:
      return CWnd::PreTranslateMessage(msg);
  }
}

void CInfoPopupWnd::Close() {
  if (m_nTimer) KillTimer(m_nTimer);
  m_nTimer = 0;
  DestroyWindow();  // PostNcDestroy deletes this object, then the owner goes
}

void CInfoPopupWnd::PostNcDestroy() { delete this; }

// ------------------------------------------------------------ colour combo box

int CColorComboBox::AddColor(COLORREF color) { return AddString(reinterpret_cast<LPCTSTR>(static_cast<std::uintptr_t>(color))); }

void CColorComboBox::MeasureItem(LPMEASUREITEMSTRUCT mis) {
  if (mis) mis->itemHeight = 20;
}

void CColorComboBox::DrawItem(LPDRAWITEMSTRUCT dis) {
  if (dis == nullptr) return;
  CDC* dc = CDC::FromHandle(dis->hDC);
  if (dc == nullptr) return;
  const COLORREF color = static_cast<COLORREF>(dis->itemData);
  CRect r(dis->rcItem);
  // The whole cell is filled just for a full redraw; a change of selection alone repaints the
  // frame.
  if (dis->itemAction & ODA_DRAWENTIRE) {
    CBrush brush(color);
    dc->FillRect(&r, &brush);
  }
  const bool selected = (dis->itemState & ODS_SELECTED) != 0;
  if (selected && (dis->itemAction & (ODA_SELECT | ODA_DRAWENTIRE))) {
    // The inverse makes the frame stand out from the fill: red (255, 0, 0) gets a cyan frame (0,
    // 255, 255).
    const COLORREF inverse = RGB(255 - GetRValue(color), 255 - GetGValue(color), 255 - GetBValue(color));
    CBrush frame(inverse);
    dc->FrameRect(&r, &frame);
  }
  // Losing the selection draws the frame again in the item's own colour, which blends it into the
  // fill without a full redraw.
  if (!selected && (dis->itemAction & ODA_SELECT)) {
    CBrush frame(color);
    dc->FrameRect(&r, &frame);
  }
}

// Red and green both sum to 255, so the tie goes to the COLORREF values: 0x0000FF is below
// 0x00FF00 and red comes first. The tie-break means two different colours do not compare as equal.
int CColorComboBox::CompareItem(LPCOMPAREITEMSTRUCT cis) {
  if (cis == nullptr) return 0;
  const COLORREF a = static_cast<COLORREF>(cis->itemData1), b = static_cast<COLORREF>(cis->itemData2);
  if (a == b) return 0;
  const int sa = GetRValue(a) + GetGValue(a) + GetBValue(a), sb = GetRValue(b) + GetGValue(b) + GetBValue(b);
  if (sa != sb) return sa < sb ? -1 : 1;
  return a < b ? -1 : 1;
}

// ------------------------------------------------------------ editable list

namespace glimret {
namespace {
// The program's in-place cell edit unless a caller installs another.
CellEditFactory& Factory() {
  static CellEditFactory f = [](int item, int subItem, const CString& text) -> CEdit* {
    return new CListCellEdit(item, subItem, text);
  };
  return f;
}
}  // namespace
CellEditFactory SetCellEditFactory(CellEditFactory factory) {
  // The old factory is moved out before the new one is moved in, so a caller can put it back later
  // by passing the returned value in again.
  CellEditFactory old = std::move(Factory());
  Factory() = std::move(factory);
  return old;
}
}  // namespace glimret

BEGIN_MESSAGE_MAP(CEditableListCtrl, CListCtrl)
  ON_WM_LBUTTONDOWN()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_NOTIFY_REFLECT(LVN_ENDLABELEDIT, OnEndLabelEdit)
END_MESSAGE_MAP()

namespace {
// Without a header control the count is 0, so loops over the columns do nothing and EditSubLabel
// refuses every column.
int ColumnCount(const CListCtrl& list) {
  CHeaderCtrl* h = const_cast<CListCtrl&>(list).GetHeaderCtrl();
  return h ? h->GetItemCount() : 0;
}
int ColumnFormat(const CListCtrl& list, int column) {
  LVCOLUMN c;
  c.mask = LVCF_FMT;
  return list.GetColumn(column, &c) ? (c.fmt & LVCFMT_JUSTIFYMASK) : LVCFMT_LEFT;
}
}  // namespace

int CEditableListCtrl::HitTestEx(CPoint point, int* column) const {
  if (column) *column = 0;
  if ((GetStyle() & LVS_TYPEMASK) != LVS_REPORT) return HitTest(point, nullptr);
  if (column) *column = -1;
  const int top = GetTopIndex();
  // top + GetCountPerPage() is one past the last whole row, which takes in a partly visible row at
  // the bottom; the clamp keeps it within the list.
  const int last = std::min(top + GetCountPerPage(), GetItemCount() - 1);
  const int columns = ColumnCount(*this);
  for (int row = std::max(top, 0); row <= last; ++row) {
    CRect r;
    if (!GetItemRect(row, &r, LVIR_BOUNDS)) continue;
    if (!r.PtInRect(point)) continue;
    // The bounds move with horizontal scrolling, so left can be negative and the column edges
    // still match client coordinates.
    int left = r.left;
    for (int c = 0; c < columns; ++c) {
      const int w = GetColumnWidth(c);
      // With both edges counted, a point on a shared border belongs to the left column: widths 100
      // and 50 from 0 put x = 100 in column 0.
      if (point.x >= left && point.x <= left + w) {
        if (column) *column = c;
        return row;
      }
      left += w;
    }
  }
  return -1;
}

CEdit* CEditableListCtrl::EditSubLabel(int row, int column) {
  // Must come before GetItemRect, because scrolling the row into view changes its rectangle.
  if (!EnsureVisible(row, TRUE)) return nullptr;
  if (column < 0 || column >= ColumnCount(*this) || GetColumnWidth(column) < 5) return nullptr;
  CRect r;
  if (!GetItemRect(row, &r, LVIR_BOUNDS)) return nullptr;
  int edge = r.left;
  for (int c = 0; c < column; ++c) edge += GetColumnWidth(c);
  CRect client;
  GetClientRect(&client);
  // A column starting outside the client area is scrolled by its own offset: an edge of 450 in a
  // client 300 wide scrolls by 450. The cell is then placed from 0.
  if (edge < 0 || edge > client.right) {
    Scroll(CSize(edge, 0));
    edge = 0;
  }
  DWORD align = ES_LEFT;
  const int fmt = ColumnFormat(*this, column);
  if (fmt == LVCFMT_RIGHT) align = ES_RIGHT;
  else if (fmt == LVCFMT_CENTER) align = ES_CENTER;
  CRect cell(edge + 4, r.top, 0, r.bottom);
  // A column at 100 with width 80 gives a cell from 104 to 181, cut at the client's right edge if
  // that comes sooner.
  cell.right = std::min<LONG>(cell.left + GetColumnWidth(column) - 3, client.right);
  glimret::CellEditFactory& make = glimret::Factory();
  // Both an empty factory and one that returns null end here with no edit.
  CEdit* edit = make ? make(row, column, CString(GetItemText(row, column).c_str())) : nullptr;
  if (edit == nullptr) return nullptr;
  edit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | align, cell, this, 8888);
  return edit;
}

void CEditableListCtrl::OnLButtonDown(UINT flags, CPoint point) {
  // The list's own handling runs first, so the focus test below sees the state it leaves.
  Default();
  (void)flags;
  int column = -1;
  const int row = HitTestEx(point, &column);
  if (row < 0) return;
  const bool focused = (GetItemState(row, LVIS_FOCUSED) & LVIS_FOCUSED) != 0;
  // A click on a row without focus, or in column 0, selects the row. A click in a later column of
  // the focused row opens the edit, provided the list has LVS_EDITLABELS.
  if (!focused || column <= 0) {
    SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  } else if (GetStyle() & LVS_EDITLABELS) {
    EditSubLabel(row, column);
  }
}

void CEditableListCtrl::OnHScroll(UINT, UINT, CWnd*) {
  if (GetFocus() != this) SetFocus();  // ends an open cell edit
  Default();
}

void CEditableListCtrl::OnVScroll(UINT, UINT, CWnd*) {
  // As in OnHScroll, taking the focus ends an open edit, which would otherwise stay put while its
  // cell scrolls away.
  if (GetFocus() != this) SetFocus();
  Default();
}

void CEditableListCtrl::OnEndLabelEdit(NMHDR* hdr, LRESULT* result) {
  auto* info = reinterpret_cast<NMLVDISPINFO*>(hdr);
  // A null text means the edit was cancelled, and the cell keeps its old text.
  if (info && info->item.pszText) SetItemText(info->item.iItem, info->item.iSubItem, info->item.pszText);
  // Zero tells the control not to store the label itself; SetItemText has already done so.
  if (result) *result = 0;
}

void CEditableListCtrl::DrawItem(LPDRAWITEMSTRUCT dis) {
  if (dis == nullptr) return;
  CDC* dc = CDC::FromHandle(dis->hDC);
  if (dc == nullptr) return;
  const int row = static_cast<int>(dis->itemID);
  // The level saved here is restored by number at the end; the inner SaveDC around the first
  // column is undone separately with RestoreDC(-1).
  const int saved = dc->SaveDC();
  LVITEM item;
  item.mask = LVIF_IMAGE | LVIF_STATE;
  item.iItem = row;
  item.iSubItem = 0;
  // State bits are returned just where this mask asks for them; it covers focus, selection, drop
  // highlight, overlay and state image.
  item.stateMask = 0xFFFF;
  GetItem(&item);
  const bool hasFocus = GetFocus() == this;
  const bool highlight = (item.state & LVIS_DROPHILITED) ||
                         ((item.state & LVIS_SELECTED) && (hasFocus || (GetStyle() & LVS_SHOWSELALWAYS)));
  CRect bounds, label, icon;
  GetItemRect(row, &bounds, LVIR_BOUNDS);
  GetItemRect(row, &label, LVIR_LABEL);
  GetItemRect(row, &icon, LVIR_ICON);
  if (highlight) {
    dc->SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
    dc->SetBkColor(GetSysColor(COLOR_HIGHLIGHT));
    dc->FillSolidRect(&bounds, GetSysColor(COLOR_HIGHLIGHT));
  } else {
    dc->FillSolidRect(&bounds, GetSysColor(COLOR_WINDOW));
  }
  dc->SetBkMode(TRANSPARENT);
  const int space = std::max<int>(1, dc->GetTextExtent(" ").cx);
  const int firstWidth = GetColumnWidth(0);
  // The first column, clipped to it: state image, small image, label.
  dc->SaveDC();
  dc->IntersectClipRect(bounds.left, bounds.top, bounds.left + firstWidth, bounds.bottom);
  // The state image is a one-based number in bits 12 to 15, with 0 for none: 0x2000 gives 2, which
  // draws image 1 of the list.
  const UINT stateImage = (item.state & LVIS_STATEIMAGEMASK) >> 12;
  if (stateImage > 0)
    if (CImageList* states = GetImageList(LVSIL_STATE))
      states->Draw(dc, static_cast<int>(stateImage) - 1, CPoint(bounds.left, bounds.top), ILD_TRANSPARENT);
  if (CImageList* small = GetImageList(LVSIL_SMALL))
    small->Draw(dc, item.iImage, CPoint(icon.left, icon.top),
                (highlight ? ILD_BLEND50 : ILD_TRANSPARENT) | (item.state & LVIS_OVERLAYMASK));
  CRect text = label;
  text.left += space;
  text.right -= 2 * space;
  dc->DrawText(GetItemText(row, 0), &text, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  dc->RestoreDC(-1);
  // Further columns.
  int left = bounds.left + firstWidth;
  const int columns = ColumnCount(*this);
  for (int c = 1; c < columns; ++c) {
    const int w = GetColumnWidth(c);
    const std::string t = GetItemText(row, c);
    if (!t.empty()) {
      // Two space widths are kept free on each side: with a space of 4, a column 80 wide leaves 64
      // for text.
      CRect cell(left + 2 * space, bounds.top, left + w - 2 * space, bounds.bottom);
      const int fmt = ColumnFormat(*this, c);
      const UINT justify = fmt == LVCFMT_RIGHT ? DT_RIGHT : fmt == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
      dc->DrawText(t, &cell, justify | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    left += w;
  }
  // Drawn last, because the fills and texts before it would cover the focus rectangle.
  if ((item.state & LVIS_FOCUSED) && hasFocus) dc->DrawFocusRect(&bounds);
  dc->RestoreDC(saved);
}
