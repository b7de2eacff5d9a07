// The character editor's parameter dialogs: the outline functions' (Italic
// 195, Rotation 301, Scale 120, Shift 514, SetExtrema 136, Hidden Lines 172,
// Contouring 186, Channelizing 131, Improve Function 137), the merge
// dialogs (Merge 165, Merge Composites 520) and the header and EPS option
// dialogs (Character Header 156, Font Header 194, ZKtoEPS 521).
//
// Each is constructed on the caller's stack with no parent (the main
// window owns it), preset through its members (as a rule the values used
// last, which the caller keeps), run with DoModal and read back after IDOK.
// The dialogs do no outline work themselves. Range checks are the data
// exchange's: a value out of range or no number keeps the dialog open with
// the standard message and the focus on the field.
//
// The templates, the four Hidden Lines pictures (bitmaps 173..176) and the
// dialogs' strings are registered by RegisterOutlineDialogs, which every
// constructor calls (once per process).
#pragma once

#include <array>
#include <string>

#include "fontfiles/zkchardata.h"
#include "outside/plindo/plindo.h"
#include "platform/gui/dialog.h"

namespace chared {

// Registers the templates, pictures and strings (later calls do nothing).
void RegisterOutlineDialogs();

// The outline functions' codes for the dialogs' choices: Hidden Lines radio
// 0 union, 1 intersection, 2 first minus second, 3 second minus first give
// the hidden-line modes 3, 0, 1, 2; the merge alignment 0..6 gives the
// merge modes 1..7 (mode 0, unmoved, has no button). -1 for a value out of
// range.
int HiddenLineMode(int operation);
int MergeModeOfAlignment(int alignment);

// Result of the Improve dialog's "Display only" button.
inline constexpr int kImproveDisplayOnly = 1092;

}  // namespace chared

// "Italic": the slant angle in degrees, -359..359.
class CItalicDlg : public CDialog {
 public:
  explicit CItalicDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  float m_fAngle = 0.0f;
};

// "Rotation": the rotation angle in degrees, -359..359.
class CRotationDlg : public CDialog {
 public:
  explicit CRotationDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  float m_fAngle = 0.0f;
};

// "Scale": factors in percent (0.0001..5000), the origin (0 centre of the
// character or selection box, 1 coordinate origin, 2 centre of the
// em-square) and whether the side bearings scale too.
class CScaleDlg : public CDialog {
 public:
  explicit CScaleDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  float m_fXFactor = 0.0f;
  float m_fYFactor = 0.0f;
  int m_nOrigin = 1;
  int m_bScaleSidebearings = 0;
};

// "Shift": X and Y in font units.
class CShiftDlg : public CDialog {
 public:
  explicit CShiftDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  float m_fX = 0.0f;
  float m_fY = 0.0f;
};

// "SetExtrema": the tolerance.
class CSetExtremaDlg : public CDialog {
 public:
  explicit CSetExtremaDlg(CWnd* parent = nullptr);
  void DoDataExchange(CDataExchange* dx) override;
  float m_fTolerance = 0.0f;
};

// "Hidden Lines": the operation 0 union, 1 intersection, 2 "1 - 2",
// 3 "2 - 1"; each button has its 48 x 48 picture beside it.
class CHiddenLinesDlg : public CDialog {
 public:
  explicit CHiddenLinesDlg(CWnd* parent = nullptr);
  void DoDataExchange(CDataExchange* dx) override;
  int m_nOperation = 0;

 protected:
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
};

// "Contouring": six (X, Y) offset pairs, the factors fx and fy and four
// switches, the members in the order of the resource's exchange.
class CContouringDlg : public CDialog {
 public:
  explicit CContouringDlg(CWnd* parent = nullptr);
  void DoDataExchange(CDataExchange* dx) override;
  std::array<float, 6> m_fX{0.2f, 0, 0, 0, 0, 0};
  int m_bCutCorners = 0;
  int m_bWithOriginal = 1;
  float m_fFx = 1.0f;
  float m_fFy = 1.0f;
  std::array<float, 6> m_fY{0.2f, 0, 0, 0, 0, 0};
  int m_bRemoveOverlaps = 1;
  int m_bKeepBaseLine = 1;
};

// "Channelizing": an italic angle and a tolerance. Serves a command that
// has no binding.
class CChannelizingDlg : public CDialog {
 public:
  explicit CChannelizingDlg(CWnd* parent = nullptr);
  void DoDataExchange(CDataExchange* dx) override;
  float m_fItalicAngle = 0.0f;
  float m_fTolerance = 100.0f;
};

// "Improve Function": six tolerances (curves, double point, extrema,
// inflection, loops, peaks; the caller passes them as font units) and
// twenty check switches in the order of kImproveSwitchIds, which is the
// order of the document's Improve parameters. OK gives IDOK, "Display
// only" kImproveDisplayOnly (the values taken as for OK), Cancel IDCANCEL.
class CImproveDlg : public CDialog {
 public:
  static constexpr std::array<int, 6> kToleranceIds{1005, 1006, 1004, 1008, 1010, 1009};
  static constexpr std::array<int, 20> kImproveSwitchIds{1003, 1014, 1007, 1013, 1011, 1015, 1016,
                                                         1017, 1019, 1020, 1021, 1022, 1023, 1024,
                                                         1025, 1026, 1027, 1028, 1012, 1018};
  explicit CImproveDlg(CWnd* parent = nullptr);
  void DoDataExchange(CDataExchange* dx) override;
  std::array<float, 6> m_fTolerance{};
  std::array<int, 20> m_nSwitch{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

 protected:
  afx_msg void OnDisplayOnly();
  DECLARE_MESSAGE_MAP()
};

// "Merge": the alignment 0..5 of the font administration's merge.
class CMergeDlg : public CDialog {
 public:
  explicit CMergeDlg(CWnd* parent = nullptr);
  void DoDataExchange(CDataExchange* dx) override;
  int m_nAlignment = 0;
};

// "Merge Composites": alignment 0..6 ("Numeric :" takes X and Y as the
// offset), the accent's number, the base and composite numbers or a
// composites text file. OK refuses an empty file name when "Input from
// file" is ticked (string 121), otherwise empty number fields (string 144)
// and an accent number 0 (string 120).
class CMergeCompositesDlg : public CDialog {
 public:
  explicit CMergeCompositesDlg(CWnd* parent = nullptr);
  void DoDataExchange(CDataExchange* dx) override;
  float m_fX = 0.0f;
  float m_fY = 0.0f;
  int m_bKeepWidth = 0;
  int m_nAlignment = 0;
  float m_fYOffset = 0.0f;
  UINT m_nAccent = 701;
  std::string m_strFileName;
  std::string m_strBaseChars;
  std::string m_strComposites;
  int m_bInputFromFile = 0;

 protected:
  void OnOK() override;
  afx_msg void OnBrowse();
  DECLARE_MESSAGE_MAP()
};

// "Merge Character": a character picked from the current font or from
// another BE font (list 1039 of its numbers in index order, preview 1037),
// with alignment 0..6, offsets and Keep CharacterWidth. The caller sets
// the current document's path, file access and header before DoModal; the
// picked character is m_mergeChar after IDOK. A font browsed with "..."
// is opened on the dialog's own file access (unit 15, read-only) and
// closed, with the index freed, when the window goes; the document's font
// is never closed here.
class CMergeCharDlg : public CDialog {
 public:
  explicit CMergeCharDlg(CWnd* parent = nullptr);
  ~CMergeCharDlg() override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  // The current document, set by the caller.
  std::string m_strDocPath;
  BrennoFileAccessParam* m_pDocAccess = nullptr;
  std::array<std::uint16_t, 72> m_docHeader{};

  std::array<std::uint16_t, 72> m_header{};  // the font the list shows (58 count, 60 body)
  HGLOBAL m_hIndex = nullptr;                 // its index: 3 words a character, number first
  BrennoFileAccessParam m_ownAccess;
  ZKCharData m_mergeChar;
  float m_fX = 0.0f;
  float m_fY = 0.0f;
  std::string m_strFileName;
  int m_nNumber = 0;
  int m_nAlignment = 0;
  float m_fYOffset = 0.0f;
  int m_bKeepWidth = 0;

  // Whether the dialog's own font is open (tests).
  bool OwnFontOpen() const { return m_ownOpen; }

 protected:
  afx_msg void OnBrowse();
  afx_msg void OnSelChange();
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  BrennoFileAccessParam* Access();
  bool UsesDocument() const { return m_strFileName == m_strDocPath; }
  void LoadIndex();
  void FillList();
  void ReadSelected();
  void DrawPreview(CDC& dc);
  void Release();
  bool m_ownOpen = false;
};

// "Character Header": LSB, RSB and total width of the edited character,
// kept at total = LSB + width + RSB. Leaving the LSB or RSB field sets the
// total; leaving the total field spreads the change over both side
// bearings (the odd unit to the LSB); OK with a total typed and not yet
// left spreads it with the odd unit to the RSB. The caller presets the
// three numbers and the shown width and extrema (decimal text) and reads
// the three results after IDOK.
class CCharHeaderDlg : public CDialog {
 public:
  explicit CCharHeaderDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  int m_bClosing = 0;
  int m_nResultTotal = 0;
  int m_nResultRSB = 0;
  int m_nResultLSB = 0;
  short m_nRSB = 0;
  short m_nTotalWidth = 0;
  short m_nLSB = 0;
  std::string m_strWidth;
  std::string m_strXMax, m_strXMin, m_strYMax, m_strYMin;

 protected:
  void OnOK() override;
  afx_msg void OnKillFocusSideBearing();
  afx_msg void OnKillFocusTotal();
  DECLARE_MESSAGE_MAP()

 private:
  int Field(int id) const;
  void Show(int id, int value);
};

// "Font Header": the font name and eight values, mapped to and from the
// header words by the callers.
class CFontHeaderDlg : public CDialog {
 public:
  explicit CFontHeaderDlg(CWnd* parent = nullptr);
  void DoDataExchange(CDataExchange* dx) override;
  int m_nAngle = 0;          // word 65, 1/10 degree
  int m_nBodySize = 0;       // word 60
  int m_nCapHeight = 0;      // word 59
  int m_nDistance = 0;       // word 62
  std::string m_strFontName;
  int m_nXHeight = 0;        // word 61
  int m_nAvCharWidth = 0;    // word 67
  int m_nTextDist = 0;       // word 63
  int m_nStemThickness = 0;  // word 64
};

// "ZKtoEPS": the EPS export's options. With the single-character layout
// set (the editor's export) the window ends at the top of the "Character
// Selection" group: the group and all below it are cut off.
class CEpsExportDlg : public CDialog {
 public:
  explicit CEpsExportDlg(CWnd* parent = nullptr);
  void DoDataExchange(CDataExchange* dx) override;
  int m_bSingleCharLayout = 0;
  int m_nSignetSize = 0;
  int m_nCompression = 0;
  float m_fHeight = 200.0f;
  float m_fWidth = 300.0f;
  int m_bWithTiff = 0;
  UINT m_nResolution = 300;
  UINT m_nGroupFrom = 101;
  int m_bAllowOverwrite = 0;
  UINT m_nSingleNumber = 101;
  int m_nSelection = 0;
  int m_bOneFile = 0;
  UINT m_nGroupTo = 101;
  int m_bTransparent = 0;

 protected:
  afx_msg void OnShowWindow(BOOL show, UINT status);
  DECLARE_MESSAGE_MAP()
};
