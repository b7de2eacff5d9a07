// COrliskApp: the application object of Orlisk. InitInstance creates the
// contour checker dialog, shows the splash window when the command line
// allows it, runs the dialog modally and returns FALSE, so the program ends
// when the dialog closes. The message filter runs the dialog's pending batch
// (files dropped or given before the splash was dismissed) and lets the
// splash window take the first key or mouse press.
#pragma once

#include <memory>

#include "platform/gui/app.h"

class COrliskDlg;

class COrliskApp : public CWinApp {
 public:
  COrliskApp();
  ~COrliskApp() override;

  BOOL InitInstance() override;
  // Deletes the main dialog while the window system still runs, so that
  // its destructor (which removes the tool's temporary files) never runs
  // during the program's static clean-up.
  int ExitInstance() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  CDocument* OpenDocumentFile(LPCTSTR fileName) override;

  int m_bStart = 0;                  // 1 from just before the dialog runs until the splash takes a press
  COrliskDlg* m_pMainDlg = nullptr;  // owned

 protected:
  DECLARE_MESSAGE_MAP()
};
