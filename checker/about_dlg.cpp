/*
 * Fills the caption and two text controls when the dialog opens, skipping a control that does not
 * exist.
 */
#include "checker/about_dlg.h"

#include <string>

BOOL CAboutDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(orlisk::kToolName);
  if (CWnd* name = GetDlgItem(1009)) name->SetWindowText(std::string(orlisk::kToolName) + " " + orlisk::kToolVersion);
  if (CWnd* notice = GetDlgItem(1011)) notice->SetWindowText(orlisk::kNotice);
  return TRUE;
}
