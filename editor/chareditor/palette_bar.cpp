#include "editor/chareditor/palette_bar.h"

#include <cmath>

ORL_IMPLEMENT_DYNAMIC(CPaletteBar, CToolBar)

float point_distance(float x1, float y1, float x2, float y2) {
  const float dy = y1 - y2, dx = x1 - x2;
  return std::sqrt(dy * dy + dx * dx);
}

CPaletteBar::CPaletteBar() = default;

// The bar's buttons: a button has its widget, a gap its separator style;
// past the end there is neither.
int CPaletteBar::ButtonCount() const {
  int n = 0;
  while (GetButtonWidget(n) != nullptr || (GetButtonStyle(n) & TBBS_SEPARATOR) != 0) ++n;
  return n;
}

void CPaletteBar::SetColumns(int n) {
  const int count = ButtonCount();
  for (int i = 0; i < count; ++i) {
    const UINT style = GetButtonStyle(i);
    const bool wrap = n > 0 && (i + 1) % n == 0;
    const UINT wanted = wrap ? (style | TBBS_WRAPPED) : (style & ~TBBS_WRAPPED);
    if (wanted != style) SetButtonStyle(i, wanted);
  }
  if (GetSafeHwnd()) Invalidate();
  if (CFrameWnd* frame = GetDockingFrame()) frame->RecalcLayout();
}
