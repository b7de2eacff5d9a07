// CTipOfTheDayDlg (dialog 103): one tip at a time from "tips.txt" in the
// current folder, and where it stopped, in the profile's section "Tip":
//   StartUp    1 when tips are not to be shown at start-up (the inverse of
//              the check box "&Show Tips on StartUp"); 0 by default
//   FilePos    byte offset of the next tip
//   TimeStamp  the file's modification time as last seen (ctime text);
//              a new time starts again at the first tip
// A tip is the next line whose first character is not a blank, a tab, a
// line end or ';' (lines read 1000 bytes at a time). At the end the file
// wraps to its start; a file without any tip line gives string 108 after
// one wrap instead of searching for ever.
#pragma once

#include <cstdio>
#include <string>

#include "platform/gui/dialog.h"

namespace glimret {

enum class TipRead { kTip, kTrouble };
// Reads the next tip of `file` into `tip` (its line end kept).
TipRead ReadNextTip(std::FILE* file, std::string& tip);
// The ctime text of a file's modification time, trailing white space
// removed ("" when the file cannot be read).
std::string FileTimeText(const std::string& path);

}  // namespace glimret

class CTipOfTheDayDlg : public CDialog {
 public:
  explicit CTipOfTheDayDlg(CWnd* parent = nullptr);
  ~CTipOfTheDayDlg() override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  int m_bStartup = 1;
  CString m_strTip;
  std::FILE* m_pFile = nullptr;

  // The tip file's name, relative to the current folder.
  static const char* const kTipsFile;

 protected:
  void OnOK() override;
  void GetNextTipString();
  afx_msg void OnNextTip();
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
};
