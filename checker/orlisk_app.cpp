/*
 * Start-up registers the resources before building the dialog that uses them, and the whole
 * session then runs inside one modal loop. m_bStart links the two stages: while it is 1 the
 * message filter holds back pending work, and the press taken by the splash clears it.
 */
#include "checker/orlisk_app.h"

#include <cstdlib>
#include <ctime>

#include "checker/orlisk_dlg.h"
#include "checker/orlisk_resources.h"
#include "checker/samples/sample_folder.h"
#include "checker/splash_wnd.h"
#include "platform/core/msgbox.h"
#include "platform/gui/window_list.h"

BEGIN_MESSAGE_MAP(COrliskApp, CWinApp)
ON_COMMAND(57670, OnHelp)  // ID_HELP
END_MESSAGE_MAP()

COrliskApp::COrliskApp() : CWinApp(nullptr) {}

COrliskApp::~COrliskApp() { delete m_pMainDlg; }

BOOL COrliskApp::InitInstance() {
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  Enable3dControls();
  SetDialogBkColor(RGB(221, 221, 221), RGB(0, 0, 0));
  orl::SetAppName(orlisk::kOrliskProgramName);
  orlisk::RegisterOrliskResources();
  m_pMainDlg = new COrliskDlg(nullptr);
  m_pMainWnd = m_pMainDlg;
  CCommandLineInfo info;
  ParseCommandLine(info);
  CSplashWnd::EnableSplashScreen(info.m_bShowSplash);
  m_bStart = 1;
  // The desktop tests read the program's windows from outside.
  orl::gui::InstallWindowListSignal("ORLISK_WINDOW_LIST");
  m_pMainDlg->DoModal();
  return FALSE;
}

int COrliskApp::ExitInstance() {
  // m_pMainWnd is cleared first so that it never refers to a deleted window. Nulling m_pMainDlg
  // afterwards makes the destructor's own delete a no-op.
  m_pMainWnd = nullptr;
  delete m_pMainDlg;
  m_pMainDlg = nullptr;
  return CWinApp::ExitInstance();
}

BOOL COrliskApp::PreTranslateMessage(MSG* msg) {
  // The dismissing press is consumed below, so pending files start with a later message.
  if (m_bStart == 0 && m_pMainDlg && m_pMainDlg->m_nPending > 0) m_pMainDlg->RunPending();
  if (CSplashWnd::PreTranslateAppMessage(msg)) {
    m_bStart = 0;
    return TRUE;
  }
  return CWinApp::PreTranslateMessage(msg);
}

CDocument* COrliskApp::OpenDocumentFile(LPCTSTR) { return nullptr; }
