// Key arithmetic of the character editor: the arrow keys' nudge step and
// the tool that releasing Space (or M) returns to.
#pragma once

namespace chared {

// For Left (37), Up (38), Right (39) and Down (40): the move of the
// selected points in font units (y up), `step` (ShiftStep) times 10 with
// Shift held, times 50 with Shift and Tab; Tab alone does not multiply.
// False for other keys.
bool NudgeStep(unsigned key, int step, bool shift, bool tab, int* dx, int* dy);

// The palette index that releasing the temporary Move screen key selects:
// the remembered tool (600 .. 623) less 600, the Arrow (0) for anything
// that is not a tool.
int PaletteToolAfterMoveScreen(int prevTool);

}  // namespace chared
