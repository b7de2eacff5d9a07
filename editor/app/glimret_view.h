// CGlimretView: the font window, one per open BE font. Every character of
// the font is a small child window (CCharCellWnd) in a grid in the order of
// the font's record index:
//
//   cell i at x = (i mod C)·(W − 1), y = trunc((1.5·W − 1)·(i div C)),
//   W × trunc(1.5·W) pixels, neighbours overlapping by one pixel,
//   in the view's coordinates at scroll position 0 (the cells sit on block
//   windows of 32 rows that move with the scroll position),
//
// W the cell width (30, or 20 once rows·45 in 4 columns would reach 32768
// at the initial update) and C the columns: as many as the window's width
// holds beside its vertical scroll bar, laid out again when the width
// changes. The scroll bar shows and moves the rows in view. The view deletes characters
// (Delete or Backspace on the selected cell, after a Yes), edits the font
// header, and opens the windows that work on the same document: character
// editors (from the cells), the font administration, the metrics window and
// the metrics table. Those three are made from their runtime classes by
// name ("FontAdminFrm", "MetricsFrmWnd", "CMetricsTableDlg"), so the font
// window builds before them; a class that also derives from
// glimret::DocumentWindow is handed the document and this view.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "editor/app/editor_host.h"
#include "platform/core/lists.h"
#include "platform/gui/docview.h"

class CGlimretDoc;
class CCharCellWnd;
class CFrameWnd;

namespace glimret {
// Implemented by the frames and dialogs the font window opens by runtime
// class name: they get the document and the font window before they show.
class DocumentWindow {
 public:
  virtual ~DocumentWindow();
  virtual void SetDocumentWindow(CGlimretDoc* doc, CGlimretView* view) = 0;
};

// Command ids of the font window.
constexpr UINT kCmdSelectCharacter = 32834, kCmdDeleteCharacter = 32838, kCmdFontHeader = 194,
               kCmdPrintOptions = 32849, kCmdProof = 32851, kCmdFontAdmin = 32785, kCmdMetricsEditor = 32791,
               kCmdCloseAllWindows = 32792, kCmdMetricsTable = 32797;
}  // namespace glimret

class CGlimretView : public CScrollView {
  ORL_DECLARE_DYNCREATE(CGlimretView)
 public:
  CGlimretView();
  ~CGlimretView() override;

  CGlimretDoc* GetDocument() const;

  void OnInitialUpdate() override;
  void OnDraw(CDC* dc) override;  // nothing: the cells are child windows
  void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr) override;

  // A new cell for record position `position`, inserted in position order;
  // the document counts one more character; the cells renumbered.
  CCharCellWnd* InsertCharCell(int position);
  // Removes the cell of `position` (closing an editor open on it); the
  // document counts one less; the cells renumbered; no cell is selected.
  void RemoveCharCell(int position);
  // Closes every character editor of the document, asking to save changed
  // characters; the document's m_bCloseAllowed is 0 when the user cancelled.
  void CloseCharEditors();
  // The Delete key's work on the selected cell.
  void DeleteSelectedCharacter();

  // The rectangle of cell i in the view's client coordinates (scroll 0).
  CRect CellRect(int i) const;
  int CellCount() const { return static_cast<int>(m_cellList.GetCount()); }
  CCharCellWnd* CellAt(int i) const;
  // The columns a window `width` pixels wide (with any bar's room) holds
  // beside its vertical bar (at least one).
  int ColumnsForWidth(int width) const;

  // The runtime class names of the windows opened by name.
  static const char* s_pszFontAdminClass;     // "FontAdminFrm"
  static const char* s_pszMetricsFrameClass;  // "MetricsFrmWnd"
  static const char* s_pszMetricsTableClass;  // "CMetricsTableDlg"

  CFrameWnd* m_pMetricsFrame = nullptr;
  CFrameWnd* m_pFontAdminFrame = nullptr;
  int m_nCellWidth = 30;
  int m_nCellHeight = 45;
  int m_nColumns = 4;
  void* m_pPageTable = nullptr;  // the page table of a running print job
  CCharCellWnd* m_pSelectedCell = nullptr;
  CObList m_cellList;            // CCharCellWnd, in position order
  int m_nProofFonts = 0;
  void** m_pProofParams = nullptr;
  std::uint16_t** m_pProofHeaders = nullptr;

  // Printing and proof fonts (print_proof.cpp).
  BOOL OnPreparePrinting(CPrintInfo* info) override;
  void OnBeginPrinting(CDC* dc, CPrintInfo* info) override;
  void OnPrint(CDC* dc, CPrintInfo* info) override;
  void OnEndPrinting(CDC* dc, CPrintInfo* info) override;
  void OpenProofFonts();
  void CloseProofFonts();
  // The print mapping of OnPrepareDC.
  void PreparePrintDC(CDC* dc, CPrintInfo* info);
  // Frees a print job's page table and closes its proof fonts.
  void ReleasePrintJob();
  std::vector<char> m_proofOwned;  // per proof font: 1 opened by the view, 0 borrowed
  static const char* s_pszPrintOptionsClass;  // "CPrintOptionsDlg"
  afx_msg void OnPrintingOption();
  afx_msg void OnProof();
  afx_msg void OnUpdateProof(CCmdUI* ui);

 protected:
  // Creates the window of a cell for position i at its place.
  CCharCellWnd* MakeCell(int position);
  void UpdateScrollSizes(int count);
  // Renumbers the cells 0, 1, ... in list order and moves each to its place.
  void RenumberCells();
  // Sends WM_CLOSE to a frame the view opened, if it is still there.
  static void CloseFrame(CFrameWnd*& frame);
  // Creates a frame of a class known by name on the document.
  CFrameWnd* OpenDocumentFrame(const char* className, const char* windowName);

  afx_msg void OnFileSave();
  afx_msg void OnSelectCharacter();
  afx_msg void OnKeyDown(UINT ch, UINT repeat, UINT flags);
  afx_msg void OnDeleteCharacter();
  afx_msg void OnSetFocus(CWnd* old);
  afx_msg void OnChangeFontHeader();
  afx_msg void OnFontAdministration();
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnMetricsEditor();
  afx_msg void OnCloseAllWindows();
  afx_msg void OnMetricsTable();
  afx_msg void OnDestroy();
  afx_msg void OnHScroll(UINT code, UINT pos, CWnd* bar);
  afx_msg void OnVScroll(UINT code, UINT pos, CWnd* bar);
  afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint p);
  afx_msg void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  // The Delete key's steps; false when it stopped before the question.
  bool RunDelete();
  // The cells are child windows: they follow the scroll position.
  void PlaceCellsForScroll();
  // The blocks that hold the cells: block b holds the cells from
  // b·CellsPerBlock() on, at the grid place of its first cell.
  int CellsPerBlock() const;
  CPoint BlockOrigin(int block) const;
  CWnd* Block(int block);  // made when first needed
  void PlaceBlocks();      // at the scroll position
  void DestroyBlocks();
  std::vector<std::unique_ptr<CWnd>> m_blocks;
  // Frees every cell (destroying its window).
  void DeleteCells();
  CPoint m_ptCellsPlaced{0, 0};
  // Lays the cells out again in the columns the window's width holds.
  void Reflow();
  bool m_bReflowing = false;
};
