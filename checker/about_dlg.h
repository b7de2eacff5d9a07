// CAboutDlg: the About box of Orlisk (dialog resource 100). Its texts are
// its own: caption "TVX Orlisk", control 1009 "TVX Orlisk 1.08.002",
// control 1011 the maker's notice.
#pragma once

#include "platform/gui/dialog.h"

namespace orlisk {
inline constexpr const char* kToolName = "TVX Orlisk";
inline constexpr const char* kToolVersion = "1.08.002";
inline constexpr const char* kNotice = "Contour checker for BE and ZK fonts";
}  // namespace orlisk

class CAboutDlg : public CDialog {
 public:
  explicit CAboutDlg(UINT id = 100, CWnd* parent = nullptr) : CDialog(id, parent) {}
  BOOL OnInitDialog() override;
};
