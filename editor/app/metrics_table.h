// The metrics table (dialog 150 "Metrics Table"): every character of the
// open BE font as a row of number, LSB, RSB and total width in a
// CListViewEx, where a cell edit of LSB, RSB or TotalWidth changes every
// selected row at once and writes each changed character into the font.
//
// Rules of a cell edit with value v (the typed number; in "Relative" mode
// v minus the edited cell's old value), for each selected row with
// L = LSB, R = RSB, W = width, T = total:
//   column      absolute                         relative
//   1 LSB       L = v, T = W + L + R             L += v, T = W + L + R
//   2 RSB       R = v, T = W + L + R             R += v, T = W + L + R
//   3 Total     d = v - T: L += d/2, R += d-d/2, L += v/2, R += v - v/2,
//               T = v                            T += v
// (halves truncated toward zero, the odd unit to the right side); the side
// bearing lines follow: left = XMin - L, right = XMax + R. LSB and RSB are
// kept within their signed 16-bit fields, the total within 0..65535. A
// typed text equal to the cell's writes nothing.
#pragma once

#include "editor/app/glimret_view.h"
#include "fontfiles/zkchardata.h"
#include "platform/core/cstring.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"

class CGlimretDoc;
class CImageList;

namespace glimret {
inline constexpr UINT kDlgMetricsTable = 150;
inline constexpr int kIdcMetricsList = 1084, kIdcAbsolute = 1100, kIdcRelative = 1102, kIdcCellEdit = 8888;

// One row's change by the rules above; `mode` 0 absolute, 1 relative.
void ChangeRowMetrics(ZKCharData& ch, int column, int mode, long value);
}  // namespace glimret

class CListViewEx : public CListCtrl {
  ORL_DECLARE_DYNCREATE(CListViewEx)
 public:
  CListViewEx();
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void DrawItem(LPDRAWITEMSTRUCT dis) override;

  void SetFullRowSel(bool on);
  BOOL GetFullRowSel() const { return m_bFullRowSel; }
  void RepaintSelectedItems();
  // Row and column under a client point (-1 when none); a point on a column
  // boundary belongs to the left column.
  int HitTestEx(CPoint p, int* column);
  // Opens the cell edit (child id 8888) over a sub-item; null when the row
  // cannot be shown or the column is missing or too narrow.
  CEdit* EditSubLabel(int row, int column);
  void ApplyToSelected(int value, int column);
  void ChangeMetrics(int value, int row, int column);
  static CString MakeShortString(CDC* dc, const CString& text, int width, int offset);

  int m_bFullRowSel = 0;
  int m_nMarkedItem = -1;
  int m_bClientWidthSel = 1;
  int m_cxClient = 0;
  int m_cxStateImageOffset = 0;
  COLORREF m_clrText;
  COLORREF m_clrTextBk;
  COLORREF m_clrBkgnd;

 protected:
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT flags, CPoint p);
  afx_msg void OnLButtonUp(UINT flags, CPoint p);
  afx_msg void OnEndLabelEdit(NMHDR* nm, LRESULT* result);
  // The list messages record their value, then run the default processing.
  afx_msg LRESULT OnSetImageList(WPARAM which, LPARAM list);
  afx_msg LRESULT OnSetTextColor(WPARAM, LPARAM color);
  afx_msg LRESULT OnSetTextBkColor(WPARAM, LPARAM color);
  afx_msg LRESULT OnSetBkColor(WPARAM, LPARAM color);
  // Rule 1 of the editing: select and focus, or open the cell edit.
  void ClickCell(CPoint p);
  DECLARE_MESSAGE_MAP()
};

class CMetricsTableDlg : public CDialog, public glimret::DocumentWindow {
  ORL_DECLARE_DYNCREATE(CMetricsTableDlg)
 public:
  explicit CMetricsTableDlg(CWnd* parent = nullptr);
  ~CMetricsTableDlg() override;
  void SetDocumentWindow(CGlimretDoc* doc, CGlimretView*) override { m_pDoc = doc; }
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  CListViewEx m_list;
  int m_nMode = 0;
  CGlimretDoc* m_pDoc = nullptr;
  HGLOBAL m_hNumberList = nullptr;
  HICON m_hIcon = nullptr;
  CImageList* m_pLargeImages = nullptr;
  CImageList* m_pSmallImages = nullptr;

 protected:
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnMode();
  // Minimised: the icon drawn and given as the drag icon.
  afx_msg void OnPaint();
  afx_msg HCURSOR OnQueryDragIcon();
  DECLARE_MESSAGE_MAP()
};
