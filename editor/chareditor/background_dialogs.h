// The background selection dialogs of the character editor:
//   129 "Background"          CBackgroundDlg: format, font file, the
//                             font's character numbers and a preview
//   162 "Show background"     CShowBackgroundDlg: which backgrounds and
//                             marks are shown, and each one's position
//   166 "Background Position" CBackgroundPositionDlg: one alignment mode
// RegisterBackgroundDialogs() adds their templates (once, before use).
//
// Dialog 129 keeps the chosen font open on unit 18 while it runs and
// closes it whenever it drops it: at the end of the dialog, when another
// file is chosen, and on OK to "Different Background Format?" (after Cancel
// there the font stays open until the next file choice or the end).
#pragma once

#include <cstdint>
#include <string>

#include "editor/chareditor/background_holders.h"
#include "outside/plindo/plindo.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"

namespace chared {

enum : UINT { kDlgBackground = 129, kDlgShowBackground = 162, kDlgBackgroundPosition = 166 };

void RegisterBackgroundDialogs();

// The application's stored background settings that dialog 129 reads and
// writes: file names and character numbers per kind, and the path of the
// font in the current font window (offered for an empty BE name).
struct BackgroundDialogSettings {
  std::string zkFile, scFile, beFile;
  int zkNumber = 0, scNumber = 0, beNumber = 0;
  std::string currentFontPath;
};

class CBackgroundPositionDlg : public CDialog {
 public:
  explicit CBackgroundPositionDlg(CWnd* parent = nullptr);
  void DoDataExchange(CDataExchange* dx) override;
  int m_nAlignment = 0;
};

// Dialog 166 on a holder's mode (offered less 10 when placed); OK stores
// the choice. Returns the dialog's result.
int RunBackgroundPosition(CBackgroundChar* holder, CWnd* parent);

class CShowBackgroundDlg : public CDialog {
 public:
  explicit CShowBackgroundDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  CSCBackgroundChar* m_pSC = nullptr;
  CZKBackgroundChar* m_pZK = nullptr;
  CBEBackgroundChar* m_pBE = nullptr;
  int m_bSCDefined = 0, m_bZKDefined = 0, m_bBEDefined = 0;
  int m_bBEShown = 0, m_bZKShown = 0, m_bSCShown = 0, m_bBEMarks = 0, m_bZKMarks = 0;

 protected:
  afx_msg void OnBEClicked();
  afx_msg void OnZKClicked();
  afx_msg void OnPositionZK();
  afx_msg void OnPositionSC();
  afx_msg void OnPositionBE();
  DECLARE_MESSAGE_MAP()
};

class CBackgroundDlg : public CDialog {
 public:
  explicit CBackgroundDlg(CWnd* parent = nullptr);
  ~CBackgroundDlg() override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  int DoModal() override;  // closes the font at the end, whatever the result

  CSCBackgroundChar* m_pSCHolder = nullptr;
  CZKBackgroundChar* m_pZKHolder = nullptr;
  CBEBackgroundChar* m_pBEHolder = nullptr;
  SCCharData* m_pSCChar = nullptr;
  ZKCharData* m_pChar = nullptr;
  std::uint16_t* m_pFontHeader = nullptr;  // 72 words
  std::uint8_t* m_pSCHeader = nullptr;     // 158 bytes
  BackgroundDialogSettings* m_pSettings = nullptr;
  int m_nFormat = kFormatBE;
  std::string m_strFileName;

  bool FontOpen() const { return m_acc.m_hIOBuffer != 0 && !m_bDropped; }

 protected:
  afx_msg void OnBrowse();
  afx_msg void OnCharSelected();
  afx_msg void OnFormatCloseUp();
  afx_msg void OnPosition();
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

  void OpenFont();
  void CloseFont();
  void ReadSelected();
  void DrawPreview(CDC* dc);
  int SelectedFormat();

  HGLOBAL m_hIndex = 0;
  BrennoFileAccessParam m_acc;
  bool m_bDropped = false;  // dropped after Cancel of the format question; still open
};

// The editor's "Background on/off": dialog 162 on the set's holders; OK
// stores the shown and marks flags and the kind. Returns the result.
int RunBackgroundOnOff(BackgroundSet& set, CWnd* parent);

// The editor's "Select Background": dialog 129 on scratch records, in the
// stored format; on OK the chosen background goes into its holder and a
// layer (the settings' file name and *currentFormat follow), then
// "Background on/off" runs. Returns dialog 129's result.
int RunSelectBackground(BackgroundSet& set, int documentBody, BackgroundDialogSettings& settings, int* currentFormat,
                        CWnd* parent);

}  // namespace chared
