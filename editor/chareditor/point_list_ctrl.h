// CPointListCtrl: the report list of a character's points in the XY
// Coordinate dialog, with check boxes, grid lines and (with the owner-draw
// style) rows that show the points selected in the character.
//
//   CPointListCtrl m_list;                 // a member of the dialog
//   DDX_Control(dx, 1084, m_list);         // or SubclassDlgItem
//   m_list.SetImageList(&states, LVSIL_STATE);   // box empty (1), ticked (2)
//   m_list.m_pChar = &editor->m_workChar;
//   if (m_list.IsChecked(row)) ...
//
// A button-down on a row's check box toggles it and leaves the selection
// alone; anywhere else the list handles the click (and selects) as usual.
// In report view the list draws vertical lines at the column edges and
// horizontal lines between the rows of a page over its own painting.
// DrawItem (LVS_OWNERDRAWFIXED only) fills a row in the highlight colours
// when it is selected (with the focus or LVS_SHOWSELALWAYS), drop-lit, or
// when its point is selected in the character while the list has no
// focus; a row whose kind column reads "Start Point" gets a blue line two
// pixels wide along its top.
#pragma once

#include "fontfiles/zkchardata.h"
#include "platform/gui/controls.h"

class CPointListCtrl : public CListCtrl {
  ORL_DECLARE_DYNAMIC(CPointListCtrl)
 public:
  CPointListCtrl();

  // State image 2 (ticked) or not.
  BOOL IsChecked(int item) const;
  // Ticked becomes empty (state image 1), anything else ticked.
  void ToggleCheck(int item);
  void DrawItem(LPDRAWITEMSTRUCT dis) override;

  BOOL m_bFocus = FALSE;             // the list has the keyboard focus
  ZKCharData* m_pChar = nullptr;     // the character whose points the rows show
  BOOL m_bStateImageClick = FALSE;   // the last button-down was on a check box
  int m_nClickedItem = -1;           // the row under the last button-down
  int m_nWidth = 0;                  // client width from the last WM_SIZE

 protected:
  afx_msg void OnLButtonDown(UINT flags, CPoint p);
  afx_msg void OnPaint();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnKillFocus(CWnd* next);
  afx_msg void OnSetFocus(CWnd* old);
  DECLARE_MESSAGE_MAP()
};
