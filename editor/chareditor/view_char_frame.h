// ViewCharFrame: the MDI child frame of one character editor. It creates the
// ViewCharEditor view on the document of the current font window, shows the
// title the view composes at each paint (whatever a WM_SETTEXT carries),
// registers itself in the application's list of editor frames, and asks to
// save a changed character when it closes.
//
//   ViewCharFrame* f = ViewCharFrame::Open(doc, cell, position, sensitivity);
//   f->SendMessage(WM_CLOSE);     // asks "Character 65 has been changed, ..."
//
// A save that the file layer refuses keeps the frame open with its changes
// (shown to the user), as a Cancel would.
#pragma once

#include <string>

#include "editor/chareditor/char_info_bar.h"
#include "platform/gui/frame.h"

class CGlimretDoc;
class CCharCellWnd;
class ViewCharEditor;

class ViewCharFrame : public CMDIChildWnd {
  ORL_DECLARE_DYNCREATE(ViewCharFrame)
 public:
  ViewCharFrame();
  ~ViewCharFrame() override;

  // The steps of opening an editor on `position` of `doc` from `cell`
  // (null for none): the frame made with style 0x50CF0000, its view
  // listed in the document, given the cell, position and sensitivity, the
  // character loaded and the view reset. Null when a window could not be
  // made.
  static ViewCharFrame* Open(CGlimretDoc* doc, CCharCellWnd* cell, int position, int sensitivity);

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Steps 1 and 2 of closing: the question for a changed character and the
  // save. FALSE when the user cancelled (or the save was refused), else
  // TRUE after the frame was closed. Used for each editor when the font's
  // frame closes; it leaves the application's editor list to its caller.
  BOOL SaveModified();

  ViewCharEditor* m_editorView = nullptr;
  std::string m_title;
  // The layer bar (template 143, id 155): it only floats and stays hidden,
  // since no command answers its menu item. Made when the template is
  // registered (the editor's bars are installed).
  CEditorDialogBar m_layerBar;

 protected:
  // The question and the save: IDCANCEL (stay open), 6 saved, 7 not saved,
  // 0 nothing to ask.
  int AskAndSave();
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnClose();
  afx_msg void OnSetFocus(CWnd* old);
  afx_msg void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()
};
