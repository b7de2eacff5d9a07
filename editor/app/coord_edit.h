// In-place number edits over a cell of a list-like window.
//
// CCoordEdit sits over the x or y cell of one point row of the character
// editor's coordinate list; losing the focus to that list commits: the
// selected points of the edited character move by the typed value minus the
// row's old coordinate, truncated toward zero (an undo snapshot first, when
// anything moves). CListCellEdit sits over a sub-item of a report list and
// hands the typed text to the list's parent as LVN_ENDLABELEDIT (a null text
// when cancelled).
//
// Both take digits, '-' and Backspace only (other characters are dropped),
// widen with their text up to the right edge of their parent's client area,
// commit on Enter (the focus goes to the parent), abandon on Escape, end
// themselves when they lose the focus, and delete their own object when
// their window is destroyed. The creator makes them on the heap, creates
// the window over the cell, and forgets them. The layer dispatches
// ON_NOTIFY entries on the sender id, which is the edit's: a cell edit given
// its list's id reaches the owner's entry for that list. Creation:
//
//   auto* e = new CCoordEdit("   100", row, TRUE);
//   e->Create(WS_CHILD | WS_VISIBLE | WS_BORDER, cell, list, 3000);
//
// The coordinate list, its editor's working character, undo and repaint
// are reached through glimret::Host() (editor_host.h).
#pragma once

#include "platform/core/cstring.h"
#include "platform/gui/controls.h"
#include "platform/gui/gdi.h"

namespace glimret {
// The text as a whole number (optional sign, digits, nothing else, within
// int); false for "", "-" and anything else.
bool ParseWholeNumber(const char* text, int* value);
}  // namespace glimret

class CCoordEdit : public CEdit {
 public:
  CCoordEdit(const CString& text, int row, int editsX);
  BOOL PreTranslateMessage(MSG* msg) override;

  CString m_strInitial;
  int m_nRow;
  int m_bEditsX;
  int m_bCancelled = 0;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
  afx_msg void OnKillFocus(CWnd* next);
  afx_msg void OnNcDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  CFont m_font;  // 8-point Arial, kept for the edit's life
};

class CListCellEdit : public CEdit {
 public:
  CListCellEdit(int item, int subItem, const CString& text);
  BOOL PreTranslateMessage(MSG* msg) override;

  int m_nItem;
  int m_nSubItem;
  CString m_strInitial;
  int m_bCancelled = 0;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
  afx_msg void OnKillFocus(CWnd* next);
  afx_msg void OnNcDestroy();
  DECLARE_MESSAGE_MAP()
};
