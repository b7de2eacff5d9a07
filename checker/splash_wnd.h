// CSplashWnd: the program's start-up picture, shown over the main dialog
// until the first key or mouse-button press anywhere in the program (that
// press is consumed and reaches no window). The editor uses the same
// component with its own bitmap.
//
//   CSplashWnd::EnableSplashScreen(cmdInfo.m_bShowSplash);
//   CSplashWnd::ShowSplashScreen(dialog);              // in OnInitDialog
//   if (CSplashWnd::PreTranslateAppMessage(msg)) ...   // in the message filter
//
// A missing bitmap or a failed window creation shows nothing. The window
// deletes itself (PostNcDestroy) once it is destroyed.
#pragma once

#include "platform/gui/gdi.h"
#include "platform/gui/wnd.h"

class CSplashWnd : public CWnd {
 public:
  static void EnableSplashScreen(BOOL enable);
  static void ShowSplashScreen(CWnd* parent);
  static BOOL PreTranslateAppMessage(MSG* msg);
  // The shown instance, or null.
  static CSplashWnd* Shown() { return c_pSplashWnd; }
  // The bitmap resource of the picture (132 in Orlisk).
  static UINT c_nBitmapId;

  void HideSplashScreen();
  BOOL Create(CWnd* parent);
  ~CSplashWnd() override;

 protected:
  CSplashWnd() = default;
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnPaint();
  afx_msg void OnTimer(UINT id);
  void PostNcDestroy() override;
  DECLARE_MESSAGE_MAP()

  CBitmap m_bitmap;

  static BOOL c_bShowSplashWnd;
  static CSplashWnd* c_pSplashWnd;
};
