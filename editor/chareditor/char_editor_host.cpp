/*
 * Answers the application's questions about open character editors by recognising ViewCharEditor
 * behind general view and window pointers, through one host object that InstallCharEditorHost
 * registers.
 */
#include "editor/chareditor/char_editor_host.h"

#include "editor/app/glimret_doc.h"
#include "editor/chareditor/view_char_editor.h"
#include "editor/chareditor/view_char_frame.h"

namespace chared {

CFrameWnd* CharEditorHost::OpenEditor(CGlimretDoc* doc, CCharCellWnd* cell, int position, int sensitivity) {
  return ViewCharFrame::Open(doc, cell, position, sensitivity);
}

std::vector<glimret::EditorInfo> CharEditorHost::Editors(CGlimretDoc* doc) {
  std::vector<glimret::EditorInfo> out;
  if (doc == nullptr) return out;
  for (POSITION p = doc->m_editorViews.GetHeadPosition(); p;) {
    // GetNext advances p before the type test, so skipping an entry cannot stall the loop.
    auto* v = dynamic_cast<ViewCharEditor*>(static_cast<CObject*>(doc->m_editorViews.GetNext(p)));
    if (v == nullptr) continue;
    // The character is passed as a pointer into the view, so an entry must not be used after its
    // view is destroyed.
    out.push_back({v, v->GetParentFrame(), v->m_recordPos, v->CharNumber(), v->IsModified(), &v->m_workChar,
                   v->m_cellWnd});
  }
  return out;
}

// The pen tool inserts its points straight into the working character, so
// an editor never holds pending points.
void CharEditorHost::SettlePendingPoints(CView*) {}

void CharEditorHost::DestroyFrame(CFrameWnd* frame) {
  if (frame != nullptr && frame->GetSafeHwnd() != nullptr) frame->DestroyWindow();
}

bool CharEditorHost::IsEditorView(const CWnd* wnd) { return dynamic_cast<const ViewCharEditor*>(wnd) != nullptr; }

ZKCharData* CharEditorHost::ActiveCharacter(int* bodySize) {
  auto* v = dynamic_cast<ViewCharEditor*>(glimret::Windows().m_pActiveEditorView);
  if (v == nullptr) return nullptr;
  // Without a document the size falls back to 1000; without an active editor *bodySize is left
  // untouched.
  if (bodySize != nullptr) *bodySize = v->GetDocument() ? v->GetDocument()->BodySize() : 1000;
  return &v->m_workChar;
}

CharEditorHost& TheCharEditorHost() {
  // Built on the first call and kept until the process ends, so the registered pointer stays
  // valid.
  static CharEditorHost host;
  return host;
}

void InstallCharEditorHost() { glimret::SetEditorHost(&TheCharEditorHost()); }

}  // namespace chared
