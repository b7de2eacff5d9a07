/*
 * Adds check boxes, grid lines and owner-drawn rows to a list control in which row i stands for
 * point i of the character in m_pChar. A click left of the icon toggles the check mark and goes no
 * further; other clicks reach the base class. Row colours come from two sources: the list's own
 * selection, and the character's selection flags while m_bFocus is off. The size and focus
 * handlers therefore keep the width and focus state that DrawItem reads.
 */
#include "editor/chareditor/point_list_ctrl.h"

#include <cstring>
#include <string>
#include <vector>

#include "memory/haspin/haspin.h"
#include "platform/gui/gdi.h"
#include "platform/gui/wincalls.h"

ORL_IMPLEMENT_DYNAMIC(CPointListCtrl, CListCtrl)

BEGIN_MESSAGE_MAP(CPointListCtrl, CListCtrl)
  ON_WM_LBUTTONDOWN()
  ON_WM_PAINT()
  ON_WM_SIZE()
  ON_WM_KILLFOCUS()
  ON_WM_SETFOCUS()
END_MESSAGE_MAP()

namespace {
constexpr COLORREF kStartPointLine = 0xFF0000;  // COLORREF of pure blue

// Publishes the selection flags of a character in Haspin's pbSelect while
// a row is drawn, and takes them back (with the address that was there).
class SelectionFlags {
 public:
  // The old address is kept first, so the destructor can put it back on every way out of DrawItem.
  // Without a character, a flag block or a successful lock, pbSelect is left as it was.
  explicit SelectionFlags(ZKCharData* ch) : old_(pbSelect) {
    if (ch != nullptr && ch->m_hSelect != nullptr) {
      handle_ = ch->m_hSelect;
      flags_ = static_cast<std::int32_t*>(GlobalLock(handle_));
      if (flags_ != nullptr) {
        // Only as many flags as the block holds count, whatever the header says.
        count_ = static_cast<int>(std::min<std::size_t>(GlobalSize(handle_) / sizeof(std::int32_t), ch->PointCount()));
        pbSelect = flags_;
      }
    }
  }
  ~SelectionFlags() {
    if (flags_ != nullptr) GlobalUnlock(handle_);
    pbSelect = old_;
  }
  // A copy would unlock the block a second time and restore pbSelect twice.
  SelectionFlags(const SelectionFlags&) = delete;
  SelectionFlags& operator=(const SelectionFlags&) = delete;
  // Rows beyond the counted flags read as not selected, so a list longer than the block does not
  // read past its end.
  bool Selected(int point) const { return flags_ != nullptr && point >= 0 && point < count_ && flags_[point] != 0; }

 private:
  std::int32_t* old_;
  HGLOBAL handle_ = nullptr;
  std::int32_t* flags_ = nullptr;
  int count_ = 0;
};
}  // namespace

CPointListCtrl::CPointListCtrl() = default;

// The state image index sits in bits 12 to 15: state 0x2000 shifted by 12 gives 2, checked. Index
// 1, or 0 for no image, counts as unchecked.
BOOL CPointListCtrl::IsChecked(int item) const {
  return (GetItemState(item, LVIS_STATEIMAGEMASK) >> 12) == 2;
}

void CPointListCtrl::ToggleCheck(int item) {
  SetItemState(item, INDEXTOSTATEIMAGEMASK(IsChecked(item) ? 1 : 2), LVIS_STATEIMAGEMASK);
}

// Owner-drawn rows are tested by position, left of the icon rectangle; other styles rely on the
// state icon bit of the hit test.
void CPointListCtrl::OnLButtonDown(UINT flags, CPoint p) {
  UINT hit = 0;
  m_nClickedItem = HitTest(p, &hit);
  m_bStateImageClick = FALSE;
  if (hit == LVHT_ONITEM && (GetStyle() & LVS_OWNERDRAWFIXED) != 0) {
    CRect icon;
    if (GetItemRect(m_nClickedItem, &icon, LVIR_ICON) && p.x < icon.left) m_bStateImageClick = TRUE;
  } else if ((hit & LVHT_ONITEMSTATEICON) != 0 && m_nClickedItem >= 0) {
    m_bStateImageClick = TRUE;
  }
  if (m_bStateImageClick) {
    ToggleCheck(m_nClickedItem);
    return;  // the row's selection stays as it is
  }
  CListCtrl::OnLButtonDown(flags, p);
}

void CPointListCtrl::OnPaint() {
  // The control paints itself first; the grid is then drawn over it through a client DC.
  Default();
  if ((GetStyle() & LVS_TYPEMASK) != LVS_REPORT) return;
  CHeaderCtrl* header = GetHeaderCtrl();
  if (header == nullptr) return;
  CClientDC dc(this);
  CRect client, head;
  GetClientRect(&client);
  header->GetClientRect(&head);
  const int columns = header->GetItemCount();
  // Column edges move with the horizontal scroll: scrolled by 20, widths 50 and 60 put lines at 29
  // and 89.
  int x = -::GetScrollPos(GetSafeHwnd(), SB_HORZ);
  for (int c = 0; c < columns; ++c) {
    x += GetColumnWidth(c);
    if (x >= client.right) break;
    dc.MoveTo(x - 1, head.bottom);
    dc.LineTo(x - 1, client.bottom);
  }
  CRect first;
  // Row 0 only supplies the row height, so an empty list gets no horizontal lines.
  if (GetItemCount() > 0 && GetItemRect(0, &first, LVIR_BOUNDS)) {
    const int h = first.bottom - first.top;
    const int perPage = GetCountPerPage();
    for (int i = 1; i <= perPage; ++i) {
      dc.MoveTo(0, head.bottom + i * h);
      dc.LineTo(client.Width(), head.bottom + i * h);
    }
  }
}

void CPointListCtrl::DrawItem(LPDRAWITEMSTRUCT dis) {
  SelectionFlags selection(m_pChar);
  CDC* dc = CDC::FromHandle(dis->hDC);
  if (dc == nullptr) return;
  const int item = static_cast<int>(dis->itemID);
  const bool focus = CWnd::GetFocus() == this;
  const COLORREF keptText = dc->GetTextColor(), keptBack = dc->GetBkColor();

  char buffer[200] = {};
  LVITEM lvi;
  lvi.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_STATE;
  lvi.iItem = item;
  lvi.iSubItem = 0;
  lvi.pszText = buffer;
  lvi.cchTextMax = sizeof buffer;
  lvi.stateMask = 0xFFFF;
  GetItem(&lvi);
  const bool highlighted =
      ((focus || (GetStyle() & LVS_SHOWSELALWAYS) != 0) && (lvi.state & LVIS_SELECTED) != 0) ||
      (lvi.state & LVIS_DROPHILITED) != 0;

  // The width of the last WM_SIZE; a control that has had none yet (made
  // at its final size) counts its client width.
  int width = m_nWidth;
  if (width <= 0) {
    CRect client;
    GetClientRect(&client);
    width = client.Width();
  }
  CRect row, label;
  GetItemRect(item, &row, LVIR_BOUNDS);
  GetItemRect(item, &label, LVIR_LABEL);
  row.left = dis->rcItem.left;
  if (width > row.right) row.right = width;

  // With m_bFocus set, only the list's own highlighting colours a row; without it, points selected
  // in the character are coloured too.
  const bool colours = highlighted || (selection.Selected(item) && !m_bFocus);
  if (colours) {
    dc->SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
    dc->SetBkColor(GetSysColor(COLOR_HIGHLIGHT));
    dc->FillRect(&row, CBrush::FromHandle(GetSysColorBrush(COLOR_HIGHLIGHT)));
  } else {
    CBrush back(GetBkColor());
    dc->FillRect(&row, &back);
  }
  dc->TextOut(label.left + 2, label.top, std::string(buffer, strnlen(buffer, sizeof buffer)));

  // The sub-item columns, right-aligned to the row's end.
  std::vector<std::pair<int, std::string>> columns;  // width, text
  for (int c = 1;; ++c) {
    LVCOLUMN col;
    col.mask = LVCF_FMT | LVCF_WIDTH;
    if (!GetColumn(c, &col)) break;
    columns.emplace_back(col.cx, GetItemText(item, c));
  }
  // Starts far enough left for the filled columns to end at the row's right edge: with right edge
  // 300 and two filled columns of 60, the texts begin at 182 and 242, including the 2 pixel inset.
  int x = dis->rcItem.right;
  for (const auto& [width, text] : columns)
    if (!text.empty()) x -= width;
  bool startPoint = false;
  for (const auto& [columnWidth, text] : columns) {
    const int start = x;
    x += columnWidth;
    if (text.empty()) continue;
    // Matches the cell text exactly, so changing that wording where the list is filled would lose
    // the line.
    startPoint = startPoint || text == "Start Point";
    dc->TextOut(start + 2, row.top, text);
  }
  // The start line goes over the texts, so that their opaque background
  // does not cut it.
  if (startPoint) {
    CPen pen(PS_SOLID, 2, kStartPointLine);
    CPen* old = dc->SelectObject(&pen);
    dc->MoveTo(0, row.top);
    dc->LineTo(width, row.top);
    // The pen must leave the DC before its destructor deletes it.
    dc->SelectObject(old);
  }
  if (colours) {
    dc->SetTextColor(keptText);
    dc->SetBkColor(keptBack);
  }
}

void CPointListCtrl::OnSize(UINT type, int cx, int cy) {
  m_nWidth = cx;
  CListCtrl::OnSize(type, cx, cy);
}

void CPointListCtrl::OnSetFocus(CWnd* old) {
  CListCtrl::OnSetFocus(old);
  m_bFocus = TRUE;
  // Every row's colours may depend on m_bFocus, so the whole list is redrawn.
  Invalidate();
}

void CPointListCtrl::OnKillFocus(CWnd* next) {
  CListCtrl::OnKillFocus(next);
  m_bFocus = FALSE;
  Invalidate();
}
