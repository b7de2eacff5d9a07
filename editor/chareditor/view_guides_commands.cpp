// The character editor's guide lines, display toggles, double click and
// point lists.
#include "editor/chareditor/view_char_editor.h"

void ViewCharEditor::RefreshPointList() {}
