// The editor's bars and windows of the main frame, and their templates.
//
//   glimret::RegisterEditorBarResources();   // after the program's table
//   class MyHost : public glimret::EditorBarsHost { ... };   // the editor's host
//   glimret::SetEditorHost(&host);           // before the main frame is made
//
// RegisterEditorBarResources registers the templates of the Char Info bar
// (118), the Measurement window (134), the Guide Lines dialog (135), the
// Background bar (143) and the V/H guide lines dialog (147), replacing
// the main frame's stand-ins. EditorBarsHost makes the main frame's
// palette a CPaletteBar, its Char Info bar a CCharInfoBar (with its
// preview and updates) and its Measurement window a MeasureToolWnd; the
// editor's own host derives from it and adds the editor windows.
#pragma once

#include "editor/app/dlg_select_char.h"
#include "editor/app/editor_host.h"

namespace glimret {

inline constexpr UINT kDlgEditorBar = 143;

void RegisterEditorBarResources();

class EditorBarsHost : public AppEditorHost {
 public:
  CDialogBar* NewCharInfoBar() override;
  void CreatePreview(CDialogBar* bar) override;
  void UpdateCharInfo(CDialogBar* bar) override;
  CToolBar* NewPaletteBar() override;
  CDialog* NewMeasureToolWnd() override;
};

}  // namespace glimret
