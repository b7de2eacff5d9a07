// The character editor's backgrounds: drawing and commands.
#include "editor/chareditor/view_char_editor.h"

void ViewCharEditor::PaintBackgrounds(CDC*) {
  // The SC, ZK and BE background holders draw here once they are loaded;
  // an editor without backgrounds draws none.
}
