// Command, tool and string numbers of the character editor.
#pragma once

#include "platform/gui/wintypes.h"

namespace chared {

// Commands.
constexpr UINT kCmdResetView = 32773;     // "Reset\tCtrl+R"
constexpr UINT kCmdSave = 57603;          // "&Save\tCtrl+S"
constexpr UINT kCmdUndo = 57643;          // "&Undo\tCtrl+Z"
constexpr UINT kCmdRedo = 57644;          // "Redo\tCtrl+Y"
constexpr UINT kCmdUndoCharEditing = 32826;
constexpr UINT kCmdZoomIn = 32787;        // zoom step around the mouse cursor
constexpr UINT kCmdZoomOut = 32788;

// Tools (EditorToolId): the palette's button index plus 600.
constexpr int kToolArrow = 600;
constexpr int kToolMoveScreen = 601;
constexpr int kToolZoom = 602;
constexpr int kToolDeletePoint = 603;
constexpr int kToolInsertPoint = 604;
constexpr int kToolChangeLabel = 605;
constexpr int kToolMeasurement = 606;
constexpr int kToolShiftSmooth = 607;
constexpr int kToolShiftOutline = 608;
constexpr int kToolAdjustBaseline = 609;
constexpr int kToolPen = 610;
constexpr int kToolIDisconnection = 611;
constexpr int kToolReorderContour = 612;
constexpr int kToolRotate = 613;
constexpr int kToolScale = 614;
constexpr int kToolCircle = 615;
constexpr int kToolRectangle = 616;
constexpr int kToolTriEdge = 617;
constexpr int kToolPolyline = 618;
constexpr int kToolStar = 619;
constexpr int kToolEllipsis = 620;
constexpr int kToolScaleShiftSC = 621;
constexpr int kToolScaleShiftBE = 622;
constexpr int kToolChangeSense = 623;
constexpr int kToolFitToGuide = 627;

// Strings.
constexpr UINT kStrCharChanged = 32774;   // "Character %d has been changed, do you want to save it?"
constexpr UINT kStrReload = 139;          // "Do you want to reload the original data?"

// The tool palette's current button, shared by every editor: the main
// frame's CPaletteBar when there is one, else a process-wide value (0 =
// Arrow).
int PaletteTool();
void SetPaletteTool(int index);

}  // namespace chared
