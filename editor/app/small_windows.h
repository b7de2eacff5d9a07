// Small window classes of the editor: a palette from a DIB's colour table,
// a self-closing bitmap popup, an owner-drawn colour combo box and a report
// list whose cells are edited in place.
//
//   CDIBPalette pal;  pal.Create(&dib);              // one entry a table colour
//
//   auto* popup = new CInfoPopupWnd("Saved", 148, 2000);
//   popup->Create();                                 // closes itself: time, key, click
//
//   CColorComboBox colours;                          // CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_SORT
//   colours.Create(style, rect, parent, id);  colours.AddColor(RGB(255, 0, 0));
//
//   CEditableListCtrl list;                          // LVS_REPORT | LVS_OWNERDRAWFIXED [| LVS_EDITLABELS]
//   list.Create(style, rect, parent, id);
//   list.EditSubLabel(row, column);                  // the cell edit over the sub-item
//
// The cell edit of CEditableListCtrl comes from a factory (SetCellEditFactory):
// by default the list cell edit of the in-place edits (CListCellEdit); the
// list creates the window over the cell (id 8888) and never deletes it (the
// edit deletes itself when its window goes). An empty factory opens no edit.
#pragma once

#include <functional>

#include "platform/core/cstring.h"
#include "platform/gui/controls.h"
#include "platform/gui/gdi.h"
#include "platform/gui/wnd.h"

class CDibImage;

// A palette of the bitmap's colour table: its used-colour count, or 2 to
// its bit count when that is 0; FALSE (no palette) above 8 bits a pixel.
class CDIBPalette : public CPalette {
 public:
  BOOL Create(const CDibImage* dib);
};

namespace glimret {
// A LOGPALETTE (version 0x300) of `count` entries from RGBQUADs (blue
// first in the table), flags 0; FALSE for no colours.
BOOL PaletteFromColorTable(CPalette& palette, const RGBQUAD* colors, int count);
}  // namespace glimret

// A borderless topmost popup showing a bitmap resource with a line of
// 38-point bold text; closes after the duration, or at the first key or
// mouse press (which it takes), and deletes itself. Create it on the heap.
class CInfoPopupWnd : public CWnd {
 public:
  CInfoPopupWnd(const CString& text, UINT bitmapId, UINT durationMs);
  ~CInfoPopupWnd() override;
  // Loads the bitmap and its palette (FALSE when the bitmap is missing),
  // makes the invisible topmost owner and the popup over it, centres,
  // shows and starts timer 1.
  BOOL Create();
  BOOL PreTranslateMessage(MSG* msg) override;

  CString m_strText;
  UINT m_nBitmapId;
  UINT m_nDuration;
  UINT m_nTimer = 0;
  CBitmap m_bitmap;
  CPalette m_palette;
  CWnd m_wndOwner;

 protected:
  afx_msg void OnPaint();
  afx_msg void OnTimer(UINT id);
  void PostNcDestroy() override;
  void Close();
  DECLARE_MESSAGE_MAP()
};

// An owner-drawn combo box without strings whose items are colours
// (COLORREF item data), 20 pixels high, sorted by red + green + blue.
class CColorComboBox : public CComboBox {
 public:
  int AddColor(COLORREF color);
  void MeasureItem(LPMEASUREITEMSTRUCT mis) override;
  void DrawItem(LPDRAWITEMSTRUCT dis) override;
  // -1, 0, 1: the smaller sum first; equal sums by the COLORREF value.
  int CompareItem(LPCOMPAREITEMSTRUCT cis) override;
};

namespace glimret {
using CellEditFactory = std::function<CEdit*(int item, int subItem, const CString& text)>;
// Installs the factory of cell edits; returns the previous one.
CellEditFactory SetCellEditFactory(CellEditFactory factory);
}  // namespace glimret

// A report list drawn with whole rows selected, whose sub-items are edited
// in place.
class CEditableListCtrl : public CListCtrl {
 public:
  // The row and column under `point` (client coordinates): rows from the
  // top index through one past the last whole row, columns by their
  // accumulated widths (both edges count); -1 and -1 when none. Other
  // views: the plain hit test, column 0.
  int HitTestEx(CPoint point, int* column) const;
  // The cell edit over (row, column), or null: the row scrolled into view,
  // a column wider than 4 pixels scrolled sideways into the client area,
  // the column's alignment, id 8888, from its edge + 4 for its width - 3.
  CEdit* EditSubLabel(int row, int column);
  void DrawItem(LPDRAWITEMSTRUCT dis) override;

  // The message handlers (public for windows that forward to them).
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnHScroll(UINT code, UINT pos, CWnd* bar);
  afx_msg void OnVScroll(UINT code, UINT pos, CWnd* bar);
  afx_msg void OnEndLabelEdit(NMHDR* hdr, LRESULT* result);

 protected:
  DECLARE_MESSAGE_MAP()
};
