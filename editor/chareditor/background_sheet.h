// The older property sheet for choosing a background character, "Set
// background Character" (string 118), with the pages "SC background" (116,
// CSCBackground) and "BE background" (117, CZKBackground). Nothing in the
// editor opens it; it is kept for callers that fill an SC or BE record
// directly. Each page opens its font on activation (SC: Drusk, unit 18;
// BE/ZK/ZI: Zeprin, unit 15), lists the character numbers, selects the
// initial number (else the first), reads and previews that character, and
// closes the font when its window goes.
#pragma once

#include <cstdint>
#include <string>

#include "editor/chareditor/background_holders.h"
#include "outside/plindo/plindo.h"
#include "platform/gui/propsheet.h"

namespace chared {

enum : UINT { kDlgSCBackgroundPage = 116, kDlgBEBackgroundPage = 117, kStrBackgroundSheet = 118 };

void RegisterBackgroundSheet();

// What differs between the two pages.
struct BackgroundPageIds {
  int fileEdit, browse, numberEdit, list;
};

class CBackgroundPage : public CPropertyPage {
 public:
  CBackgroundPage(UINT templateId, BackgroundPageIds ids, bool sc);
  ~CBackgroundPage() override;
  BOOL OnSetActive() override;
  void DoDataExchange(CDataExchange* dx) override;

  std::string m_strFileName;
  int m_nNumber = 0;  // the initial number, then the selected one
  bool FontOpen() const { return m_acc.m_hIOBuffer != 0; }

 protected:
  afx_msg void OnBrowse();
  afx_msg void OnSelect();
  afx_msg void OnNumberTyped();  // the list and the preview follow a typed number
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  DECLARE_MESSAGE_MAP()

  void Open();
  void Close();
  void Read(int number);
  virtual void DrawCharacter(CDC* dc, int em) = 0;

  BackgroundPageIds m_ids;
  bool m_bSC;
  bool m_bShowingNumber = false;  // the number edit is being set from the list
  BrennoFileAccessParam m_acc;
  HGLOBAL m_hIndex = 0;
  std::uint16_t m_ownHeader[kFontHeaderWords] = {};
  std::uint8_t m_ownSCHeader[kSCHeaderBytes] = {};
};

class CSCBackground : public CBackgroundPage {
 public:
  CSCBackground();
  std::uint8_t* m_pSCHeader = nullptr;  // the caller's 158 bytes
  SCCharData* m_pSCChar = nullptr;

 protected:
  void DrawCharacter(CDC* dc, int em) override;
};

class CZKBackground : public CBackgroundPage {
 public:
  CZKBackground();
  ZKCharData* m_pChar = nullptr;

 protected:
  void DrawCharacter(CDC* dc, int em) override;
};

class CBackgroundSheet : public CPropertySheet {
 public:
  explicit CBackgroundSheet(CWnd* parent = nullptr);
  ~CBackgroundSheet() override;  // takes the member pages off before they go
  CSCBackground m_scPage;
  CZKBackground m_bePage;
};

}  // namespace chared
