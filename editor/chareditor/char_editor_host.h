// The character editor's side of the editor-host interface of editor/app:
// opening and activating editors on a font's record positions, listing
// them, destroying their frames and giving the active editor's character.
// It derives from the application's host, so the Select Character dialog
// and the main frame's bars keep what the application gives them.
//
//   chared::InstallCharEditorHost();   // once, before the application starts
#pragma once

#include "editor/app/dlg_select_char.h"

namespace chared {

class CharEditorHost : public glimret::AppEditorHost {
 public:
  CFrameWnd* OpenEditor(CGlimretDoc* doc, CCharCellWnd* cell, int position, int sensitivity) override;
  std::vector<glimret::EditorInfo> Editors(CGlimretDoc* doc) override;
  void SettlePendingPoints(CView* editor) override;
  void DestroyFrame(CFrameWnd* frame) override;
  bool IsEditorView(const CWnd* wnd) override;
  ZKCharData* ActiveCharacter(int* bodySize) override;
  // The editor's point list window (XYEditWindow, xy_edit_window.cpp).
  bool IsCoordinateList(const CWnd* wnd) override;
  ZKCharData* CoordinateListCharacter(CWnd* list) override;
  void PushCoordinateUndo(CWnd* list) override;
  void RefreshCoordinateList(CWnd* list) override;
};

// The process's editor host, installed as glimret::Host().
CharEditorHost& TheCharEditorHost();
void InstallCharEditorHost();

}  // namespace chared
