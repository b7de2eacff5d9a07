// The character editor's host with the editor's bars: the editor windows
// of chared::CharEditorHost and the main frame's palette, Char Info bar and
// Measurement window of glimret::WithEditorBars.
//
//   chared::InstallEditorHostWithBars();   // before the main frame is made
#pragma once

#include "editor/chareditor/char_editor_host.h"
#include "editor/chareditor/editor_bars.h"

namespace chared {

using EditorHostWithBars = glimret::WithEditorBars<CharEditorHost>;

EditorHostWithBars& TheEditorHostWithBars();
// Installs it as glimret::Host(), registers the bars' templates and sets
// the Batch menu's dialogs (batch_questions.h).
void InstallEditorHostWithBars();

}  // namespace chared
