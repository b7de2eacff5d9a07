// The editor's bars and windows of the main frame, and their templates.
//
//   glimret::RegisterEditorBarResources();   // after the program's table
//   class MyHost : public glimret::EditorBarsHost { ... };   // the editor's host
//   glimret::SetEditorHost(&host);           // before the main frame is made
//
// RegisterEditorBarResources registers the templates of the Char Info bar
// (118), the Measurement window (134), the Guide Lines dialog (135), the
// Background bar (143) and the V/H guide lines dialog (147), replacing
// the main frame's stand-ins. WithEditorBars<Host> makes the main frame's
// palette a CPaletteBar, its Char Info bar a CCharInfoBar (with its
// preview and updates) and its Measurement window a MeasureToolWnd, on top
// of any host; EditorBarsHost is the application's host with them, and
// chared::InstallEditorHostWithBars (editor_host_with_bars.h) the
// character editor's.
#pragma once

#include "editor/app/dlg_select_char.h"
#include "editor/app/editor_host.h"

namespace glimret {

inline constexpr UINT kDlgEditorBar = 143;

void RegisterEditorBarResources();

// The factories behind WithEditorBars.
CDialogBar* NewEditorCharInfoBar();                // a CCharInfoBar
bool CreateEditorCharInfoPreview(CDialogBar* bar); // false: not a CCharInfoBar
void UpdateEditorCharInfo(CDialogBar* bar);        // a CCharInfoBar's update
CToolBar* NewEditorPaletteBar();                   // a CPaletteBar
CDialog* NewEditorMeasureToolWnd();                // a MeasureToolWnd

// Gives any editor host the editor's bars and windows of the main frame:
//   class MyHost : public glimret::WithEditorBars<chared::CharEditorHost> {};
template <class Base>
class WithEditorBars : public Base {
 public:
  CDialogBar* NewCharInfoBar() override { return NewEditorCharInfoBar(); }
  void CreatePreview(CDialogBar* bar) override {
    if (!CreateEditorCharInfoPreview(bar)) Base::CreatePreview(bar);
  }
  void UpdateCharInfo(CDialogBar* bar) override { UpdateEditorCharInfo(bar); }
  CToolBar* NewPaletteBar() override { return NewEditorPaletteBar(); }
  CDialog* NewMeasureToolWnd() override { return NewEditorMeasureToolWnd(); }
};

// The application's host with the editor's bars.
using EditorBarsHost = WithEditorBars<AppEditorHost>;

}  // namespace glimret
