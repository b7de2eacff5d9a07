#include "editor/chareditor/editor_host_with_bars.h"

namespace chared {

EditorHostWithBars& TheEditorHostWithBars() {
  static EditorHostWithBars host;
  return host;
}

void InstallEditorHostWithBars() {
  glimret::RegisterEditorBarResources();
  glimret::SetEditorHost(&TheEditorHostWithBars());
}

}  // namespace chared
