// The character editor's tools other than Arrow and Shift Smooth, run from
// the mouse tool machine.
#include "editor/chareditor/editor_ids.h"
#include "editor/chareditor/view_char_editor.h"

void ViewCharEditor::ToolPress(int, CDC*, UINT, CPoint, CPoint) {}

void ViewCharEditor::ToolMove(int, CDC*, UINT, CPoint, CPoint) {}

void ViewCharEditor::ToolRelease(int, CDC*, UINT, CPoint, CPoint) {}

void ViewCharEditor::PrepareTool(int) {}

void ViewCharEditor::ResetMeasureTool() {}
