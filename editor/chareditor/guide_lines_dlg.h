// The guide-line dialogs of the character editor.
//
//   CGuideLinesDlg dlg(view);               // dialog 135 "Guide Lines"
//   dlg.LoadFrom(editorSettings.display);   // the editor's own copy
//   if (dlg.DoModal() == IDOK) dlg.StoreTo(editorSettings.display);
//
//   CVHGuideLinesDlg vh(view);              // dialog 147
//   vh.m_phHorz = &s.m_hHorzGuideLines;  vh.m_pnHorz = &s.m_nHorzGuideLines;
//   vh.m_phVert = &s.m_hVertGuideLines;  vh.m_pnVert = &s.m_nVertGuideLines;
//   vh.DoModal();                           // "OK" (1062) stores both lists
//
// CGuideLinesDlg pairs nine switches with eight colour buttons, each the
// DisplaySettings word of the same name (kGuideLineRows). "Save It" (1025)
// makes the shown choice the application's current display settings;
// "Default" (1063) resets the application's settings to the defaults and
// shows them. Neither closes the dialog, and Cancel undoes neither.
//
// CVHGuideLinesDlg edits the x positions of the vertical (combo 1060) and
// the y positions of the horizontal guide lines (combo 1053), int32 each
// in a global-memory block of 4 bytes a line. Typing keeps digits and "-"
// only (a beep for anything else); Enter appends the focused combo's text
// unless the combo holds it already; selecting an entry and erasing its
// text removes it. "OK" stores each combo in its order (the entries shown
// at the start sorted as text, the added ones after them); an empty combo
// leaves a null handle and a count of 0. When the new blocks cannot be had
// (the memory message is shown), the lists stay as they were and the
// dialog stays open.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "editor/app/profile.h"
#include "editor/app/settings_sheet.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"

namespace glimret {
inline constexpr UINT kDlgGuideLines = 135, kDlgVHGuideLines = 147;

// One row of dialog 135: a check box and its DisplaySettings switch, and
// the colour button with its DisplaySettings colour (0: the row has none).
struct GuideLineRow {
  const char* label;
  int checkId;
  std::int32_t DisplaySettings::*on;
  int colourId;
  COLORREF DisplaySettings::*colour;
};
inline constexpr int kGuideLineRowCount = 9;
extern const std::array<GuideLineRow, kGuideLineRowCount> kGuideLineRows;
}  // namespace glimret

class CGuideLinesDlg : public CDialog {
 public:
  explicit CGuideLinesDlg(CWnd* parent = nullptr);
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  // The nine switches and eight colours from and into a set of settings
  // (the rows' words only).
  void LoadFrom(const DisplaySettings& d);
  void StoreTo(DisplaySettings& d) const;

  int m_switches[glimret::kGuideLineRowCount] = {};  // in row order
  CColorButton m_buttons[glimret::kGuideLineRowCount];  // the last row has none

 protected:
  afx_msg void OnSaveIt();
  afx_msg void OnDefault();
  DECLARE_MESSAGE_MAP()
};

class CVHGuideLinesDlg : public CDialog {
 public:
  static constexpr int kVertCombo = 1060, kHorzCombo = 1053, kOkButton = 1062;

  explicit CVHGuideLinesDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  // Enter: appends the focused combo's text; never closes the dialog.
  void OnOK() override;

  HGLOBAL* m_phHorz = nullptr;       // the horizontal list (y positions)
  std::int32_t* m_pnHorz = nullptr;
  HGLOBAL* m_phVert = nullptr;       // the vertical list (x positions)
  std::int32_t* m_pnVert = nullptr;
  int m_nHorzSel = 0, m_nVertSel = 0;
  int m_bHorzFresh = 1, m_bVertFresh = 1;
  CComboBox m_vertCombo, m_horzCombo;
  std::string m_strVert, m_strHorz;
  int m_nFocused = 0;                // 1060 or 1053: the combo focused last

 protected:
  afx_msg void OnOkButton();
  afx_msg void OnVertFocus();
  afx_msg void OnHorzFocus();
  afx_msg void OnVertSelChange();
  afx_msg void OnHorzSelChange();
  afx_msg void OnVertEditChange();
  afx_msg void OnHorzEditChange();
  DECLARE_MESSAGE_MAP()

 private:
  void EditChanged(CComboBox& combo, std::string& text, int& fresh, int selected);
};
