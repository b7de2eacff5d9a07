// The point lists of the character editor.
//
//   XYEditWindow      one row per point of the editor's working character:
//                     number, x, y and kind; a click selects, a double click
//                     selects a contour, a click on a coordinate opens an
//                     in-place edit (CCoordEdit) whose value moves every
//                     selected point by the same difference (one undo step).
//   CEditXYListDlg    dialog 119 "EditXYList", the modeless holder of the
//                     list beside the editor; "Edit Coordinates" shows and
//                     hides it. Its caption is "Edit XY List <number>", its
//                     static text 1040 the font document's title.
//   CXYCoordinateDlg  dialog 133 "XY Coordinate", a modal table of every
//                     point with editable x, y and kind on its own copy of
//                     the character; the caller copies the character back
//                     (with one undo step) after OK.
//
//   auto* dlg = new CEditXYListDlg(view);     // hidden until shown
//   dlg->Create(chared::kDlgEditXYList, AfxGetMainWnd());
//   dlg->m_pXYWnd->m_pView = view;  dlg->m_pXYWnd->m_pChar = &view->m_workChar;
//   dlg->ShowWindow(SW_SHOWNORMAL);  dlg->m_pXYWnd->SetPointRange();
//   dlg->m_pXYWnd->Refresh();
//
// Rows are pitched by the height of "Tangent Points" + 3 pixels in an
// 8-point Arial; the x column starts after the width of "(NNNNN)" + 5, the
// y column a width of "NNNNNN " further. The first point of every contour
// (kind 12) has a red line two pixels above its row.
#pragma once

#include <string>

#include "editor/chareditor/point_list_ctrl.h"
#include "fontfiles/zkchardata.h"
#include "platform/gui/colordlg.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"

class ViewCharEditor;
class CCoordEdit;

namespace chared {
inline constexpr UINT kDlgEditXYList = 119, kDlgXYCoordinate = 133, kBmpPointStates = 130;
inline constexpr UINT kCmdXYListClose = 1038, kCmdXYListUndo = 1039;
inline constexpr int kXYListTitle = 1040;
// Dialog 133's controls.
inline constexpr int kXYList = 1000, kXYEditX = 1002, kXYEditY = 1003, kXYIndex = 1005, kXYKind = 1052;
// The id of the in-place coordinate edit.
inline constexpr UINT kCoordEditId = 20000;
// Registers templates 119 and 133 and bitmap 130 (later calls do nothing).
void RegisterPointListDialogs();
// The kind name of the point list window ("Start Point", "Corner Point",
// "Control Point", "S-Anchor Point" for 12..15) and of the XY Coordinate
// dialog ("Start Point", "Corner Point", "Curve Point", "Tangent Point");
// "" for any other code.
const char* ListKindName(int kind);
const char* TableKindName(int kind);
}  // namespace chared

class XYEditWindow : public CWnd {
  ORL_DECLARE_DYNCREATE(XYEditWindow)
 public:
  XYEditWindow();

  // Repaints the list from the character and updates the holder dialog's
  // caption and title.
  void Refresh();
  // The vertical scroll range 0 .. point count, redrawn.
  void SetPointRange();

  // The row layout in client pixels, measured in the list's font.
  struct Layout {
    int w1 = 0, w2 = 0, h2 = 0, h3 = 0;
    int Pitch() const { return h3 + 3; }
    CRect XCell(int row) const { return CRect(w1 + 5, row * Pitch(), w1 + 5 + w2, row * Pitch() + h2); }
    CRect YCell(int row) const { return CRect(w1 + w2 + 5, row * Pitch(), w1 + 2 * w2 + 5, row * Pitch() + h2); }
  };
  Layout MeasureLayout();
  // The point under a client position (-1 below the last point) and the
  // visible row it lies in (0 = the first).
  int PointAt(CPoint p, int* row);

  CCoordEdit* m_pEdit = nullptr;
  DWORD m_editStyle;
  ViewCharEditor* m_pView = nullptr;
  ZKCharData* m_pChar = nullptr;

 protected:
  void Paint(CDC* dc);
  void UpdateHolder();
  bool MakeFont(CDC* dc, CFont& font);
  afx_msg void OnPaint();
  afx_msg void OnVScroll(UINT code, UINT pos, CWnd* bar);
  afx_msg void OnLButtonDown(UINT flags, CPoint p);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint p);
  DECLARE_MESSAGE_MAP()
};

class CEditXYListDlg : public CDialog {
 public:
  explicit CEditXYListDlg(ViewCharEditor* parent);
  ~CEditXYListDlg() override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  BOOL PreTranslateMessage(MSG* msg) override;

  ViewCharEditor* m_pParentView;
  XYEditWindow* m_pXYWnd = nullptr;
  std::string m_strTitle;

 protected:
  // The list's rectangle: the client area below y = 38.
  CRect ListRect();
  // At the right edge of the main window's client area, 300 pixels wide,
  // from the status bar's height down to a caption button and a scroll
  // bar above the bottom.
  void Place();
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnClose();
  afx_msg void OnShowWindow(BOOL show, UINT status);
  afx_msg void OnCloseList();
  afx_msg void OnUndo();
  DECLARE_MESSAGE_MAP()
};

class CXYCoordinateDlg : public CDialog {
 public:
  explicit CXYCoordinateDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  int m_nExtraHeight = 0;
  int m_nAvailableHeight = 0;
  ZKCharData m_char;
  CImageList m_stateImages;
  CComboBox m_kindCombo;
  CPointListCtrl m_pointList;
  int m_nX = 0;
  int m_nY = 0;
  int m_nIndex = 0;
  int m_nAnchor = 0;

 protected:
  // Placed once at the main window's left edge, as high as the height
  // available allows (never lower than the template).
  void Place();
  // Shows x, y and index of the row without taking them as edits.
  void ShowRow(int row);
  // An edit of x (axis 0) or y (axis 1).
  void CoordinateChanged(int axis);
  afx_msg void OnClickList(NMHDR* nm, LRESULT* result);
  afx_msg void OnChangeX();
  afx_msg void OnChangeY();
  afx_msg void OnKindChange();
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnShowWindow(BOOL show, UINT status);
  DECLARE_MESSAGE_MAP()

 private:
  bool m_bFilling = false;  // the dialog writes the fields itself
  bool m_bMoved = false;    // the controls took the extra height
  bool m_bPlaced = false;
};
