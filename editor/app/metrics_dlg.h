// The Metrics dialog (176), the parameters of a batch change of side
// bearings and widths, and the point-size combo of the metrics window's
// input form.
//
// CMetricsDlg: the creator sets the layout file, runs DoModal and reads the
// members after OK. "Char file" (1122) picks a layout file; "Browse" (1002)
// asks for the import file by the operation: 6 AFM, 7 text, 8 another BE
// font, and nothing for the others.
//
// CPointSizeCombo: Enter in the combo looks its text up among the items,
// appends it when absent, selects it and hands it to the parent's
// OnCloseUpPointSize (glimret::PointSizeReceiver).
#pragma once

#include "platform/core/cstring.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"

namespace glimret {
inline constexpr UINT kDlgMetrics = 176;

// Operation values of radio group 1104.
enum MetricsOperation : int {
  kOpSetAbsolute = 0,
  kOpSetRelative = 1,
  kOpScale = 2,
  kOpSymmetrical = 3,
  kOpProportional = 4,
  kOpShift = 5,
  kOpImportAfm = 6,
  kOpImportTxt = 7,
  kOpImportFont = 8,
  kOpExport = 9,
};

// The parent form of a point-size combo.
class PointSizeReceiver {
 public:
  virtual ~PointSizeReceiver();
  virtual void OnCloseUpPointSize() = 0;
};
}  // namespace glimret

class CMetricsDlg : public CDialog {
 public:
  explicit CMetricsDlg(CWnd* parent = nullptr);
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;

  CString m_strImportExt;
  int m_nOperation = 0;
  int m_bLsb = 1;
  int m_bRsb = 1;
  CString m_strLayoutFile;
  CString m_strImportFile;
  float m_fLsb = 0.0f;
  float m_fRsb = 0.0f;
  float m_fShiftLsb = 0.0f;
  float m_fShiftRsb = 0.0f;
  float m_fWidth = 0.0f;

 protected:
  // Hides both side-bearing value edits, then shows 1126 for a count of 1
  // or both for more.
  void ShowValueFields(int count);
  afx_msg void OnCharFile();
  afx_msg void OnBrowse();
  DECLARE_MESSAGE_MAP()
};

class CPointSizeCombo : public CComboBox {
 public:
  BOOL PreTranslateMessage(MSG* msg) override;
};
