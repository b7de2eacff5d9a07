// The check option dialogs: CBEOptionsDlg (dialog resource 138) and
// CZKOptionsDlg (156). Each edits copies of the contour checker's option
// members of its format; OK (after a data exchange that succeeded) leaves
// the edited values in the dialog's members, Cancel discards them. The
// serif directions have no control and are carried through unchanged.
//
// EditCheckOptions opens the dialog of a format over an option set: the em
// text shows the em size ("%d" when above 0, "various" for 0, "unknown"
// when negative); on OK every member goes back into the set and the result
// is IDOK, on Cancel the set is untouched.
#pragma once

#include "checker/drivers/check_options.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"

namespace orlisk {
enum OptionDialogId : UINT { IDD_BE_OPTIONS = 138, IDD_ZK_OPTIONS = 156 };
}

// What both option dialogs share: the stem and serif members, the em text,
// the control colours and the bold "em:" font.
class COptionsDlgBase : public CDialog {
 public:
  COptionsDlgBase(UINT id, CWnd* parent);

  std::int32_t m_bCheckStemWidth = 0;
  std::int32_t m_bCheckSerifLength = 0;
  float m_fStemWidth = 0;
  float m_fSerifLength = 0;
  std::int32_t m_bCheckSerifWidth = 0;
  float m_fSerifWidth = 0;
  std::int32_t m_nStemDirection = -1;  // radio group 1055: 0 horizontal, 1 vertical, -1 none
  CString m_strEm;
  std::int32_t m_nSerifWidthDirection = 1;   // no control
  std::int32_t m_nSerifLengthDirection = 0;  // no control

 protected:
  BOOL OnInitDialog() override;
  void ExchangeStemsAndSerifs(CDataExchange* dx);
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
  DECLARE_MESSAGE_MAP()

 private:
  CFont m_boldFont;  // lives as long as the dialog, which paints with it
};

class CBEOptionsDlg : public COptionsDlgBase {
 public:
  explicit CBEOptionsDlg(CWnd* parent = nullptr);

  float m_fCurveTol = 0, m_fDoubleTol = 0, m_fExtremTol = 0, m_fInflectTol = 0, m_fLoopTol = 0, m_fPeakTol = 0;
  std::int32_t m_bCheckInflectionPoints = 0, m_bCheckShortBezier = 0, m_bCheckStraightSections = 0,
               m_bCheckAlignedLines = 1, m_bCheckExtremAdjust = 0, m_bCheckDoublePoints = 0,
               m_bCheckSingleStart = 1, m_bCheckOpenContours = 1, m_bCheckContourSequence = 0,
               m_bCheckSenseOfRotation = 0, m_bCheckOverlappingContours = 0, m_bCheckSelfOverlContours = 0,
               m_bCheckDoubleCntAnc = 0, m_bCheckTangentContinuity = 0, m_bCheckPeaks = 0,
               m_bCheckEmptyContours = 0, m_bCheckZigZags = 0, m_bCheckSnails = 0, m_bCheckExtremInsert = 0,
               m_bCheckDoubleContours = 0;

  void Take(const orlisk::BEOptionSet& o);
  void Give(orlisk::BEOptionSet& o) const;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
};

class CZKOptionsDlg : public COptionsDlgBase {
 public:
  explicit CZKOptionsDlg(CWnd* parent = nullptr);

  float m_fChanneltol = 0, m_fDoubleTol = 0, m_fExtremTol = 0, m_fTinyTol = 0, m_fPeakTol = 0;
  std::int32_t m_bCheckStartPoint = 0, m_bCheckFlatCurves = 0, m_bCheckCurvePoints = 0, m_bCheckAlignedLines = 1,
               m_bCheckExtremPoints = 0, m_bCheckNarrowDiffLabel = 0, m_bCheckSingleStart = 1,
               m_bCheckOpenContours = 1, m_bCheckContourSequence = 0, m_bCheckSenseOfRotation = 0,
               m_bCheckOverlappingContours = 0, m_bCheckSelfOverlContours = 0, m_bCheckNarrowSameLabel = 0,
               m_bCheckSingleTangent = 0, m_bCheckPeaks = 0, m_bCheckEmptyContours = 0, m_bCheckZigZags = 0,
               m_bCheckSnails = 0, m_bCheckTinyContours = 0, m_bCheckDoubleContours = 0;

  void Take(const orlisk::ZKOptionSet& o);
  void Give(orlisk::ZKOptionSet& o) const;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
};

namespace orlisk {
// The em text of the option dialogs for an em size.
CString EmText(int em);
int EditCheckOptions(BEOptionSet& options, int em);
int EditCheckOptions(ZKOptionSet& options, int em);
// Registers dialog templates 138 and 156 (RegisterOrliskResources does it).
void RegisterOptionDialogs();
}  // namespace orlisk
