// CColorConfig (dialog 140 "Colors and Guidelines"): the colour page of the
// editor's Settings sheet. Its creator fills the members from the editor
// and the application and takes them back after OK; "Save" (OnApply) puts
// most of them into the application's current settings and writes the
// profile; "Back to Default" (1063) shows the application's defaults.
#pragma once

#include "platform/gui/propsheet.h"

class CColorButton;
struct DisplaySettings;
struct DisplayColours;

class CColorConfig : public CPropertyPage {
  ORL_DECLARE_DYNCREATE(CColorConfig)
 public:
  CColorConfig();
  ~CColorConfig() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnApply() override;
  BOOL OnSetActive() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  // Colours (COLORREF) by control.
  COLORREF m_colStart = 0, m_colAnchor = 0, m_colControl = 0, m_colSmooth = 0, m_colSelected = 0,
           m_colOutline = 0, m_colFill = 0, m_colSCBackground = 0, m_colBEBackground = 0, m_colPreviewBk = 0,
           m_colPreview = 0, m_colGuideline = 0, m_colCrossCursor = 0, m_colMeasureCursor = 0, m_colBaseLine = 0,
           m_colGrid = 0, m_colLSBRSBLine = 0, m_colSideBearing = 0, m_colFrame = 0, m_colYMinMax = 0,
           m_colXMinMax = 0;
  COLORREF m_colOverlap = 0;  // no control
  int m_bFilledDisplay = 0, m_bShowMarks = 0, m_bGuidelineOriginLSB = 0, m_bCrossCursor = 0, m_bBaseLine = 0,
      m_bGrid = 0, m_bLSBRSBLine = 0, m_bSideBearing = 0, m_bFrame = 0, m_bSecondSquare = 0, m_bBoundingBox = 0;
  int m_bYMinMax = 0;       // no control
  int m_nMeasureCursor = 0; // radio: 0 Cross, 1 Arrow
  float m_fGuidelineAngle = 0.0f;
  UINT m_nEmSize = 0;
  float m_fSecondPercent = 90.0f;

  // Fills the members from the application's current settings, and puts
  // them back (what the opening command does around the sheet).
  void FromSettings();
  void ToSettings(bool all) const;

 protected:
  afx_msg void OnBackToDefault();
  DECLARE_MESSAGE_MAP()

 private:
  void LoadDisplay(const DisplaySettings& d, const DisplayColours& c);
  struct Buttons;
  Buttons* m_pButtons;
};
