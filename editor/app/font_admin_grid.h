// CFontAdminGridWnd: a self-standing popup that shows the 256 codes of one
// code page of a layout (CHA) file as cells: a 15-pixel label strip (the
// code as HEX, Brenno, ANSI or QUICKDRAW) over a 30-pixel glyph area where
// Lumrik draws the BE character the layout gives to the code, when the font
// holds it. Cells are selected with the mouse and the arrow keys; Copy,
// Cut, Paste and Delete work on the characters behind them, Paste copying
// characters from one open font into another (clipboard format
// "ZKFontAdmin", the data of admin_clipboard.h; no clipboard font).
//
// The program creates no such window (its font administration is
// FontAdminFrm); a creator passes the font window and a title and calls
// SetDocument before the window paints.
#pragma once

#include <string>

#include "editor/app/font_admin_frm.h"

class CFontAdminGridWnd : public CWnd {
 public:
  // Registers the clipboard format, creates the window and its controls,
  // reads the layout file.
  CFontAdminGridWnd(CGlimretView* fontView, const char* title);
  // The object alone, without a window.
  CFontAdminGridWnd();
  ~CFontAdminGridWnd() override;

  void SetDocument(CGlimretDoc* doc);
  BOOL PreTranslateMessage(MSG* msg) override;

  CRect GetCellRect(int i) const;
  // Character numbers for a code-page column.
  void LoadNumbers(const std::string& column);
  void DrawCell(CDC* dc, int i);
  bool HasCharacter(int number) const;

  std::string m_strLayoutPath;
  std::string m_strColumn = "ANNumLat1";
  int m_nKeyColumn = -1, m_nKeyRow = -1;
  int m_bSelected[256] = {};
  int m_nCellNumber[256] = {};
  int m_bDirty[256] = {};
  int m_nColumns = 16, m_nVisibleRows = 16, m_nGridRows = 16;
  int m_nScrollRow = 0;
  CGlimretDoc* m_pDocument = nullptr;
  CGlimretView* m_pFontView = nullptr;
  CButton* m_pChaFileButton = nullptr;
  CComboBox* m_pCodePageCombo = nullptr;
  CComboBox* m_pNumberDisplayCombo = nullptr;
  CComboBox* m_pPageHighCombo = nullptr;
  CComboBox* m_pPageLowCombo = nullptr;
  UINT m_nClipboardFormat = 0;

  std::string NumberDisplay() const;
  int Page() const;

  afx_msg void OnCopy();
  afx_msg void OnCut();
  afx_msg void OnPaste();
  afx_msg void OnDelete();
  afx_msg void OnSelectAll();

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnVScroll(UINT code, UINT pos, CWnd* bar);
  afx_msg void OnLButtonDown(UINT flags, CPoint p);
  afx_msg void OnMouseMove(UINT flags, CPoint p);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint p);
  afx_msg void OnMButtonDown(UINT flags, CPoint p);
  afx_msg void OnKeyDown(UINT ch, UINT repeat, UINT flags);
  afx_msg void OnKeyUp(UINT ch, UINT repeat, UINT flags);
  afx_msg void OnClose();
  afx_msg void OnHide();
  afx_msg void OnDestroy();
  afx_msg void OnChaFile();
  afx_msg void OnColumnChange();
  afx_msg void OnDisplayChange();
  DECLARE_MESSAGE_MAP()

 private:
  void ReadLayout();
  void MarkDirty(int i);
  int HitCell(CPoint p) const;
  void OpenEditor(int number);
  void DeleteControls();
  bool m_bInSize = false;
};
