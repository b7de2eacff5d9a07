// CCharCellWnd: the cell of one character in the font window; and
// CCharPreviewWnd: the preview of the active editor's character in the
// main frame's Char Info bar.
//
// A cell knows only its position in the font's record index: every paint
// reads the character number from the index entry at that position, so the
// font window renumbers its cells after characters are added or deleted
// and they show the right characters at once. A paint reads the character
// through the document's access record and draws it with
// Lumrik_DisplayOrgBeChar: the em square (header word 60) fitted into the
// part of the cell above the label band, the character number in red in
// that band. A position outside the index, or a character that cannot be
// read, paints an empty cell.
//
// A click selects the cell (light grey); a double click opens the character
// editor on the cell's position, or activates the editor already open on it.
#pragma once

#include "fontfiles/zkchardata.h"
#include "platform/gui/wnd.h"

class CFrameWnd;
class CGlimretView;

class CCharCellWnd : public CWnd {
 public:
  CCharCellWnd();
  ~CCharCellWnd() override;

  // Makes this cell the font window's selected cell (the previous one is
  // cleared); both are repainted.
  void Select();
  // The font window this cell lives in, or null.
  CGlimretView* GetFontView() const;

  CFrameWnd* m_pEditorFrame = nullptr;  // the editor opened from this cell
  int m_bSelected = 0;
  int m_nPosition = -1;  // in the font's record index

  // Paint passes since creation (for tests of repainting).
  int m_nPaints = 0;

 protected:
  afx_msg void OnLButtonDblClk(UINT flags, CPoint p);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnLButtonDown(UINT flags, CPoint p);
  DECLARE_MESSAGE_MAP()
};

class CCharPreviewWnd : public CWnd {
 public:
  CCharPreviewWnd();
  ~CCharPreviewWnd() override;
  // A preview made by the Char Info bar deletes itself with its window.
  BOOL m_bAutoDelete = FALSE;
  void PostNcDestroy() override;

 protected:
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
};

namespace glimret {
// Draws the cell's face for the character `ch` (null: empty) into `dc`:
// the line and label of number `number` (negative: no label) and the glyph
// at the em `em`, in a client area of `client` with the font window's cell
// width `cellWidth`. The paint handler's drawing, shared with tests.
void DrawCellFace(CDC* dc, const CRect& client, int cellWidth, int number, ZKCharData* ch, int em);
// The height of the number's line at the bottom of a cell of that width
// (under the rule that parts it from the glyph).
int CellLabelHeight(CDC* dc, int cellWidth);
}  // namespace glimret
