// TFXDataTip: the borderless tip beside the cursor that shows coordinates
// or point information while the mouse rests over the editor.
//
//   TFXDataTip m_tip;                     // a member of the editor view
//   m_tip.Create(this);                   // from the view's WM_CREATE
//   m_tip.SetText(point, "C=  1 P=   3 x= 120.0,y= 455.0");
//   m_tip.Enable(TRUE);                   // a tip starts disabled
//   m_tip.Hide();                         // at button-up
//
// SetText takes a point in the parent's client coordinates; a new point
// starts a 200 ms timer, and when the cursor still stands exactly on that
// point then, the tip shows 10 pixels right of and 5 below it, padded by 4
// pixels left and right and 2 above and below the text. A SetText at the
// point already stored changes nothing (neither text nor timer); one
// outside the parent's client area, or while disabled, is ignored. At
// most one tip of the program is visible: showing one hides the other.
// A mouse move over the tip outside the 4 × 4 pixels around its point,
// or a button press routed through it, hides it.
#pragma once

#include <string>

#include "platform/gui/gdi.h"
#include "platform/gui/wnd.h"

class TFXDataTip : public CWnd {
 public:
  static constexpr UINT kTimerId = 1010;
  static constexpr unsigned short kDelay = 200;  // milliseconds
  static const CSize kDefaultOffset;             // (10, 5)

  TFXDataTip();
  ~TFXDataTip() override;

  // The tip window (class "TFXDataTip", a tool window over `parent`);
  // whether it was made.
  BOOL Create(CWnd* parent);
  void SetText(CPoint point, const std::string& text);
  void Enable(BOOL on) { m_bEnabled = on; }
  void Show();
  void Hide();
  BOOL DestroyWindow() override;
  BOOL PreTranslateMessage(MSG* msg) override;

  const std::string& Text() const { return m_text; }
  CPoint StoredPoint() const { return m_point; }
  UINT TimerId() const { return m_nTimer; }
  // The tip shown now, or null.
  static TFXDataTip* CurrentTip();
  static int InstanceCount();

 protected:
  afx_msg void OnPaint();
  afx_msg void OnMouseMove(UINT flags, CPoint p);
  afx_msg void OnTimer(UINT id);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  CWnd* m_pParent = nullptr;
  std::string m_text;
  CSize m_offset;
  CRect m_hover;
  CPoint m_point{0, 0};
  BOOL m_bCreated = FALSE;
  BOOL m_bEnabled = FALSE;
  UINT m_nTimer = 0;
};
