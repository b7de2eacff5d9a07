// The Printing Options dialog (122): the print options of the application's
// profile section PrintOptions and, for the font window, the proof text.
//
// The font window's Printing Option command (32849) fills it through
// glimret::PrintOptionsExchange and takes the values back after OK. The
// character editor sets m_bCompact: the window is then cut 10 pixels below
// "Print 2. Square", hiding "Vertical Setting" and "Print Font Options".
//
// "Text Options ..." runs the proof text dialog (152) on a buffer of 32000
// entries; OK with "Set Text" and no entries yet shows "No text for proof"
// and opens the text dialog instead of closing.
#pragma once

#include <vector>

#include "editor/app/print_proof.h"
#include "platform/core/cstring.h"
#include "platform/core/lists.h"
#include "platform/gui/dialog.h"

namespace glimret {
inline constexpr UINT kDlgPrintOptions = 122;
}

class CPrintOptionsDlg : public CDialog, public glimret::PrintOptionsExchange {
  ORL_DECLARE_DYNCREATE(CPrintOptionsDlg)
 public:
  explicit CPrintOptionsDlg(CWnd* parent = nullptr);
  ~CPrintOptionsDlg() override;
  void DoDataExchange(CDataExchange* dx) override;
  void PutPrintOptions(const glimret::PrintOptionValues& values) override;
  void TakePrintOptions(glimret::PrintOptionValues& values) override;

  int m_bCompact = 0;
  int m_bLineMode = 0;
  CString m_strProofText;
  int m_nTextMode = 0;
  int* m_pNumbers = nullptr;  // the creator's buffer (kProofBufferEntries)
  int m_nTextSource = 0;
  CString* m_pTextFile = nullptr;
  CStringArray* m_pProofFonts = nullptr;
  int m_nCount = 0;
  int m_nTextDialogRuns = 0;
  int m_bPrintBoundingBox = 0;
  float m_fCharSize = 10.0f;
  int m_bPrintEMSquare = 0;
  int m_bFilled = 0;
  int m_bPrintLSBRSB = 0;
  int m_bPrintMarks = 0;
  float m_fCharSpacing = 0.0f;
  float m_fLineSpacing = 0.0f;
  int m_bVertical = 0;
  int m_bSecondSquare = 0;
  float m_fSecondPercent = 0.0f;
  int m_bHex = 0;
  float m_fTextHeight = 5.0f;
  int m_nPrintRange = 0;
  int m_bDisplayNumbers = 0;

  // The text file and font list the text dialog gave in this dialog's runs
  // (owned until a creator takes them).
  CString* m_pOwnTextFile = nullptr;
  CStringArray* m_pOwnFonts = nullptr;

 protected:
  void OnOK() override;
  static constexpr UINT kMsgCompact = WM_APP + 122;
  afx_msg void OnShowWindow(BOOL show, UINT status);
  afx_msg LRESULT OnCompact(WPARAM, LPARAM);
  afx_msg void OnTextOptions();
  DECLARE_MESSAGE_MAP()

 private:
  std::vector<int> m_buffer;  // the numbers buffer when the creator gives none
};
