/*
 * Keeps one process-wide host, built on first use, and registers the bar templates before making
 * that host current.
 */
#include "editor/chareditor/editor_host_with_bars.h"

#include "editor/chareditor/batch_questions.h"

namespace chared {

EditorHostWithBars& TheEditorHostWithBars() {
  static EditorHostWithBars host;
  return host;
}

void InstallEditorHostWithBars() {
  glimret::RegisterEditorBarResources();
  glimret::SetEditorHost(&TheEditorHostWithBars());
  InstallBatchQuestions();
}

}  // namespace chared
