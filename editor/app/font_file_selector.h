// CFontFileSelector: asks at once for a font file and keeps the answer:
// through the program's file dialog, or (with archives switched on) the
// archive dialogs (515 to open, 173 to save, with its question before
// replacing a file).
//
//   CFontFileSelector sel("*.be", TRUE, "be", nullptr, OFN_FILEMUSTEXIST, "BE Files|*.be||", this);
//   std::string path;
//   if (sel.GetPathName(path)) ...
#pragma once

#include <string>

#include "platform/gui/wnd.h"

class CFontFileSelector {
 public:
  CFontFileSelector(const char* pattern1, BOOL open, const char* defExt, const char* fileName, DWORD flags,
                    const char* filter, CWnd* parent, const char* pattern2 = nullptr, const char* pattern3 = nullptr);
  // The chosen path ("" when none) and whether one was chosen.
  BOOL GetPathName(std::string& path) const;

  int m_bChosen = 0;
  std::string m_strPath;
};
