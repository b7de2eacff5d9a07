// MeasureToolWnd: the modeless "Measurment " window of the measuring tool
// (dialog 134). The main frame creates it hidden; nothing shows it or
// writes its fields (the read-out the user sees is the measurement bar).
//
//   auto* w = new MeasureToolWnd;     // the editor host's factory
//   w->Create(134, mainFrame);        // hidden
//
// While it has the focus, the main frame's accelerators work: each message
// is tried against the frame's accelerator table before it is dispatched.
#pragma once

#include <array>
#include <string>

#include "platform/gui/cmdui.h"
#include "platform/gui/dialog.h"

class MeasureToolWnd : public CDialog {
 public:
  // The fourteen text fields, in member order: current point X, Y, kind;
  // last point X, Y, kind; X and Y difference; distance; angle; point
  // number of the current and the last point; contour number of the
  // current and the last point.
  static constexpr std::array<int, 14> kFields = {1007, 1008, 1001, 1000, 1006, 1002, 1009,
                                                  1010, 1011, 1012, 1058, 1061, 1059, 1060};

  MeasureToolWnd();
  void DoDataExchange(CDataExchange* dx) override;
  BOOL PreTranslateMessage(MSG* msg) override;

  std::array<std::string, 14> m_fields;  // the first eight "0", the rest empty

 protected:
  afx_msg void OnUpdateTools(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()
};
