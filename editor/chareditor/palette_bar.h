// The editor's tool palette and the point distance of the mouse tools.
//
//   auto* palette = new CPaletteBar;           // the main frame's "Func" bar
//   palette->Create(frame, style, 59397);
//   palette->LoadBitmap(148);                  // the 24 tool images
//   palette->SetButtons(tools, 24);
//   palette->SetColumns(2);                    // twelve rows of two
//   palette->SetCurrentTool(605 - 600);        // tool 605 is current
//
// One palette serves every editor: the tool commands 600 ... 623 set and
// read the current tool here (index = command id - 600). The bar keeps
// the tool bar's border of 2 pixels on every side.
#pragma once

#include "platform/gui/bars.h"

// The Euclidean distance of (x1, y1) and (x2, y2), font units.
float point_distance(float x1, float y1, float x2, float y2);

class CPaletteBar : public CToolBar {
  ORL_DECLARE_DYNAMIC(CPaletteBar)
 public:
  static constexpr UINT kFirstTool = 600;

  CPaletteBar();
  // Ends a row after every n-th button (0-based button i wraps when i + 1 is
  // a multiple of n; every other button loses its wrap), repaints the bar
  // and lets the frame lay its bars out again. n <= 0 wraps no button.
  void SetColumns(int n);
  // The current tool as a 0-based index (tool command id - 600).
  void SetCurrentTool(int index) { m_nCurrentTool = index; }
  int GetCurrentTool() const { return m_nCurrentTool; }
  int ButtonCount() const;

 private:
  int m_nCurrentTool = 0;
};
