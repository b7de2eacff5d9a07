// Key arithmetic of the character editor (key_tools.h).
#include "editor/chareditor/key_tools.h"

namespace chared {

bool NudgeStep(unsigned key, int step, bool shift, bool tab, int* dx, int* dy) {
  int x = 0, y = 0;
  switch (key) {
    case 37: x = -1; break;
    case 38: y = 1; break;
    case 39: x = 1; break;
    case 40: y = -1; break;
    default: return false;
  }
  const long long s = static_cast<long long>(step) * (shift ? (tab ? 50 : 10) : 1);
  // A damaged ShiftStep setting cannot overflow the step.
  const int clamped = s > 1000000 ? 1000000 : s < -1000000 ? -1000000 : static_cast<int>(s);
  if (dx) *dx = x * clamped;
  if (dy) *dy = y * clamped;
  return true;
}

int PaletteToolAfterMoveScreen(int prevTool) {
  const int index = prevTool - 600;
  return index >= 0 && index <= 23 ? index : 0;
}

}  // namespace chared
