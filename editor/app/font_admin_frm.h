// FontAdminFrm: the font administration window, an MDI child on a font's
// document that shows 256 cells of a code page of a character layout (CHA)
// table, each with a number label and, when the font holds the character,
// a 28 x 28 grey thumbnail. Cells are selected with the mouse and the keys;
// the selection is the operand of Delete, Copy, Cut, Paste and Merge.
//
// Geometry (client pixels): the top 45 pixels hold the controls; cell i
// with c columns and first visible row f lies at x = 30 (i mod c), y = 45
// (i div c - f) + 45, 30 x 45 pixels: a 30-pixel box over a 16-pixel label
// (the two overlap by one pixel). The client area snaps to whole cells
// (WM_SIZE), at least 90 x 90.
//
// The font window makes the window by runtime class name (CGlimretView's
// Font Administration command) and hands it the document and itself
// (glimret::DocumentWindow); until then it paints nothing.
//
// Whether the font holds a character is looked up in a set built from the
// record index whenever the index changes (every open or reopen), so
// painting costs the same for any size of font.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "editor/app/glimret_view.h"
#include "fontfiles/cha_table.h"
#include "platform/gui/controls.h"
#include "platform/gui/frame.h"
#include "platform/gui/gdi.h"

class CGlimretDoc;
class CGlimretView;
class CCharCellWnd;

namespace glimret {

// Control and command ids of the window.
constexpr UINT kIdChaFileButton = 9888, kIdCodePageCombo = 7888, kIdNumberDisplayCombo = 7889,
               kIdPageHighCombo = 7890, kIdPageLowCombo = 7891;
constexpr UINT kCmdSelectAll = 32771, kCmdMerge = 32799, kCmdAdminDelete = 32838;

// The questions the Edit commands ask, replaceable for tests and for the
// character editor's own Merge dialog.
struct AdminQuestions {
  // The confirmation dialog 154 with `text`: 1 Yes, 1059 Always, 7 No,
  // 8 Never, 2 Cancel. Default: CFontManagementDlg.
  std::function<int(CWnd* parent, const std::string& text)> confirm;
  // The Merge dialog 165: IDOK with *mode 1..6 (radio index + 1), or
  // IDCANCEL. Default: IDOK with mode 1 (LSB / LSB).
  std::function<int(CWnd* parent, int* mode)> merge;
};
AdminQuestions& Questions();

namespace admin {
// Closes and opens the document's font again on its record; the font
// window's cells rebuilt from the new index when `rebuildCells`.
int ReopenDocumentFont(CGlimretDoc* doc, CGlimretView* view, bool rebuildCells);
// The font window's cell that shows character `number`, or null.
CCharCellWnd* CellOfNumber(CGlimretDoc* doc, CGlimretView* view, int number);
}  // namespace admin

}  // namespace glimret

class FontAdminFrm : public CMDIChildWnd, public glimret::DocumentWindow {
  ORL_DECLARE_DYNCREATE(FontAdminFrm)
 public:
  FontAdminFrm();
  ~FontAdminFrm() override;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void SetDocumentWindow(CGlimretDoc* doc, CGlimretView* view) override;

  // The cell rectangle (the box and its label) in client pixels.
  CRect GetCellRect(int i) const;
  // (row, column) of cell i, or (-2, -2) outside 0..255.
  void GetCellRowColumn(int i, int* row, int* column) const;
  // The cell at a client point (the first whose rectangle holds it and
  // whose top is below 20), or -1.
  int HitCell(CPoint p) const;

  // Whether the open font holds character `number`.
  BOOL FontHasCharacter(int number);
  // Marks a cell for the next partial paint and invalidates it.
  void MarkCellDirty(int i);
  BOOL AnySelected() const;
  // The cell map for a layout file and an encoding key.
  void BuildCellMap(const std::string& layoutPath, const std::string& key);
  // Closes and opens the font again on the same record; the font window's
  // cells are rebuilt from the new index when `rebuildCells`.
  int ReopenFont(bool rebuildCells = true);

  // The three steps of painting one cell (also for tests).
  void DrawCell(CDC* dc, int i);
  // The thumbnail of character `number`: 28 x 28 palette indices, rows from
  // the top, and the 16 palette colours. False (a white box) when the
  // character cannot be read or its converted outline passes 30000 points.
  bool RenderThumbnail(int number, std::uint8_t grey[28 * 28], std::uint8_t red[16], std::uint8_t green[16],
                       std::uint8_t blue[16]);

  // Edit commands.
  void OnDelete();
  void OnCopy();
  void OnCut();
  void OnPaste();
  void OnMerge();
  // The storing half of Copy: the clipboard data written to `ar` and the
  // clipboard font written; false when clipboard.be could not be replaced
  // (nothing may then be placed on the clipboard).
  bool SerializeCharacters(std::vector<std::uint8_t>& out);

  // Members in the order of the window's record.
  int m_nCurrentCell = -1;
  int m_nAnchorCell = -1;
  CButton* m_pChaFileButton = nullptr;
  CComboBox* m_pCodePageCombo = nullptr;
  CComboBox* m_pNumberDisplayCombo = nullptr;
  CComboBox* m_pPageHighCombo = nullptr;
  CComboBox* m_pPageLowCombo = nullptr;
  std::string m_strLayoutPath;
  std::string m_strEncodingKey = "ANNumLat1";
  int m_nKeyColumn = -1, m_nKeyRow = -1;
  int m_bSelected[256] = {};
  int m_nCellNumber[256] = {};
  int m_bDirty[256] = {};
  int m_nColumns = 16, m_nVisibleRows = 16, m_nTotalRows = 16, m_nFirstRow = 0;
  CGlimretDoc* m_pDocument = nullptr;
  CGlimretView* m_pFontView = nullptr;
  UINT m_nClipboardFormat = 0;

  // The program's folder, where glimret.cha is looked for (tests set it).
  static std::string s_strProgramDir;

  // Text of the Number Display box and the page of the digit boxes.
  std::string NumberDisplay() const;
  int Page() const;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnVScroll(UINT code, UINT pos, CWnd* bar);
  afx_msg void OnLButtonDown(UINT flags, CPoint p);
  afx_msg void OnMouseMove(UINT flags, CPoint p);
  afx_msg void OnKeyDown(UINT ch, UINT repeat, UINT flags);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint p);
  afx_msg void OnSetFocus(CWnd* old);
  afx_msg void OnKillFocus(CWnd* next);
  afx_msg void OnClose();
  afx_msg void OnFileClose();
  afx_msg void OnDestroy();
  afx_msg void OnChaFile();
  afx_msg void OnCodePageChange();
  afx_msg void OnNumberDisplayChange();
  afx_msg void OnPageChange();
  afx_msg void OnSelectAll();
  afx_msg void OnUpdateCopy(CCmdUI* ui);
  afx_msg void OnUpdatePaste(CCmdUI* ui);
  // The Batch menu's commands (batch_menu.h).
  afx_msg void OnBatch(UINT id);
  DECLARE_MESSAGE_MAP()

 private:
  // Fills the code page box from a table; the entries noted.
  void FillCodePages(const ChaTable& table, bool* brenno, bool* mac, bool* pc);
  void ApplyGrid(int w, int h, bool scrollBar);
  void InvalidateAll(BOOL erase);
  // The font window's cell that shows character `number`, or null.
  CCharCellWnd* CellOfNumber(int number) const;
  void RefreshCharInfo();
  // The font window forgets this window (when the font window still lives).
  void ForgetMe();
  std::shared_ptr<bool> m_viewAlive;
  void EnsureIndexSet();
  // Runs a confirmation question; the result as the dialog gives it.
  int Ask(const std::string& text);
  bool OpenClipboardData(std::vector<std::uint8_t>* bytes);

  std::unordered_set<int> m_held;
  const void* m_heldIndex = nullptr;
  int m_heldCount = -1;
  bool m_inSize = false;
};
