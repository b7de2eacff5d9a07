// The editor's Settings sheet (caption string 115, its Apply button named
// "Save"): the page "Parameters" (dialog 160) and the colour page
// CColorConfig (color_config.h); the owner-drawn colour button; and the
// older "Editor Configs" dialog 130, which nothing opens.
//
// Parameters: "Save" (and OK) puts grid size, disconnector overlap, cursor
// sensitivity, step shift, polygon order and star corners into the
// application's current display settings and writes the whole profile;
// "Back to Default" restores the application's defaults and shows them.
// Coordinate popup, preview and zoom factor (1.0 .. 10.0) go back through
// the sheet's creator after OK.
#pragma once

#include "editor/app/color_config.h"
#include "platform/gui/controls.h"
#include "platform/gui/propsheet.h"

// An owner-drawn button showing one colour; a click opens the colour
// dialog at it, and OK there takes the new colour. Owners route the
// button's BN_CLICKED to OnClicked (glimret::RouteColorButtonClick).
class CColorButton : public CButton {
 public:
  COLORREF m_color = 0;
  void DrawItem(LPDRAWITEMSTRUCT dis) override;
  // The colour dialog; TRUE when a colour was chosen.
  BOOL OnClicked();
};

namespace glimret {
// In an owner's OnCommand: a BN_CLICKED of one of its CColorButton
// controls runs the button's dialog; TRUE when it was one.
BOOL RouteColorButtonClick(CWnd* owner, WPARAM wParam, LPARAM lParam);
void RegisterSettingsDialogs();
}  // namespace glimret

class Parameters : public CPropertyPage {
  ORL_DECLARE_DYNCREATE(Parameters)
 public:
  Parameters();
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnApply() override;
  BOOL OnSetActive() override;

  UINT m_nDisconnectorOverlap = 100;
  UINT m_nGridSize = 0;
  UINT m_nPolygonOrder = 0;
  UINT m_nCursorSensitivity = 10;
  UINT m_nStepShift = 0;
  UINT m_nStarCorners = 0;
  int m_bCoordinatePopup = 1;
  int m_bPreview = 0;
  float m_fZoomFactor = 2.0f;

 protected:
  afx_msg void OnBackToDefault();
  DECLARE_MESSAGE_MAP()
};

class CConfigPropertieSheet : public CPropertySheet {
  ORL_DECLARE_DYNAMIC(CConfigPropertieSheet)
 public:
  CConfigPropertieSheet(UINT captionId, CWnd* parent = nullptr, UINT firstPage = 0);
  CConfigPropertieSheet(const char* caption, CWnd* parent = nullptr, UINT firstPage = 0);
  ~CConfigPropertieSheet() override;
  BOOL OnInitDialog() override;

  CColorConfig m_colorPage;
  Parameters m_paramPage;

 private:
  void AddPages();
};

// Dialog 130 "Editor Configs" (created nowhere in the program).
class CEditorConfigsDlg : public CDialog {
 public:
  explicit CEditorConfigsDlg(CWnd* parent = nullptr);
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  CColorButton m_preTxt, m_preBk, m_zkBackground, m_outline, m_tangent, m_start, m_overlap, m_selected,
      m_scBackground, m_fitGuide, m_curve, m_corner;
  UINT m_nDisconnectorOverlap = 500;
  UINT m_nStarCorners = 0;
  UINT m_nPolygonOrder = 0;
  UINT m_nGridStep = 0;
  UINT m_nCursorShift = 0;
  float m_fSensitivity = 0.0f;
};
