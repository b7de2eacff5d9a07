// CChildFrame: the MDI child frame of a font window (one per open font).
//
// Its size: the width of the cell column (130 pixels) with the vertical
// scroll bar and the window edge, the height of the main frame's client
// area less the caption buttons, the horizontal scroll bar and the status
// bar. Closing it first closes the character editors of its font, each with
// its own save prompt; a cancelled prompt keeps everything open.
#pragma once

#include "platform/gui/frame.h"

class CChildFrame : public CMDIChildWnd {
  ORL_DECLARE_DYNCREATE(CChildFrame)
 public:
  CChildFrame();
  ~CChildFrame() override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

  // The close of the font window (WM_CLOSE); public so that the document's
  // File Close can run it. TRUE when the frame was destroyed.
  BOOL CloseFontWindow();

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnClose();
  DECLARE_MESSAGE_MAP()
};
