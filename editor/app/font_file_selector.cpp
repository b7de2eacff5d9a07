/*
 * Runs one modal dialog inside the constructor, picked by the archive setting and `open`, and
 * stores its path for GetPathName.
 */
#include "editor/app/font_file_selector.h"

#include "editor/app/dlg_archive.h"
#include "editor/app/dlg_simple.h"
#include "editor/app/glimret_app.h"

CFontFileSelector::CFontFileSelector(const char* pattern1, BOOL open, const char* defExt, const char* fileName,
                                     DWORD flags, const char* filter, CWnd* parent, const char* pattern2,
                                     const char* pattern3) {
  CGlimretApp* app = GlimretApp();
  // With no CGlimretApp the choice falls to the plain file dialog.
  const bool archives = app != nullptr && app->UsesArchives();
  if (!archives) {
    // The patterns go unused here; the archive dialogs in turn ignore defExt, fileName, flags and
    // filter.
    GetTormaneChar dlg(open, defExt, fileName, flags, filter, parent);
    if (dlg.DoModal() == IDOK) m_strPath = dlg.GetPathName();
  } else if (open) {
    COpenArchiveDlg dlg(parent);
    dlg.m_strPattern1 = pattern1 ? pattern1 : "";
    dlg.m_strPattern2 = pattern2 ? pattern2 : "";
    dlg.m_strPattern3 = pattern3 ? pattern3 : "";
    if (dlg.DoModal() == IDOK) m_strPath = dlg.m_strResultPath;
  } else {
    CSaveArchiveDlg dlg(parent);
    dlg.m_strPattern1 = pattern1 ? pattern1 : "";
    dlg.m_bAskReplace = 1;
    if (dlg.DoModal() == IDOK) m_strPath = dlg.m_strOutputPath;
  }
  // OK with an empty path counts as nothing chosen, just like a cancel.
  m_bChosen = m_strPath.empty() ? 0 : 1;
}

BOOL CFontFileSelector::GetPathName(std::string& path) const {
  // Overwrites the caller's string even when nothing was chosen.
  path = m_strPath;
  return m_bChosen;
}
