/*
 * Runs the property page for the display colours and switches. Values travel in two steps:
 * FromSettings and ToSettings move them between the shared settings and the page's members, and
 * DoDataExchange moves them between the members and the controls. LoadDisplay fills the members
 * from either the current settings or the defaults. OnBackToDefault therefore changes only the
 * page, and the settings follow when OnApply calls ToSettings and saves the profile.
 */
#include "editor/app/color_config.h"

#include "editor/app/glimret_app.h"
#include "editor/app/settings_sheet.h"

ORL_IMPLEMENT_DYNCREATE(CColorConfig, CPropertyPage, 0xFFFF)

BEGIN_MESSAGE_MAP(CColorConfig, CPropertyPage)
  ON_BN_CLICKED(1063, OnBackToDefault)
END_MESSAGE_MAP()

namespace {

// Ties a control to the member it edits through a pointer to member, so one loop in DoDataExchange
// serves the whole table.
struct ColorSlot {
  int id;
  COLORREF CColorConfig::*member;
};

// The 21 colour buttons by control.
const ColorSlot kColorSlots[] = {
    {1004, &CColorConfig::m_colStart},        {1005, &CColorConfig::m_colAnchor},
    {1006, &CColorConfig::m_colControl},      {1007, &CColorConfig::m_colSmooth},
    {1010, &CColorConfig::m_colSelected},     {1012, &CColorConfig::m_colOutline},
    {1030, &CColorConfig::m_colFill},         {1009, &CColorConfig::m_colSCBackground},
    {1015, &CColorConfig::m_colBEBackground}, {1018, &CColorConfig::m_colPreviewBk},
    {1017, &CColorConfig::m_colPreview},      {1011, &CColorConfig::m_colGuideline},
    {1029, &CColorConfig::m_colCrossCursor},  {1036, &CColorConfig::m_colMeasureCursor},
    {1024, &CColorConfig::m_colBaseLine},     {1027, &CColorConfig::m_colGrid},
    {1034, &CColorConfig::m_colLSBRSBLine},   {1026, &CColorConfig::m_colSideBearing},
    {1025, &CColorConfig::m_colFrame},        {1023, &CColorConfig::m_colYMinMax},
    {1022, &CColorConfig::m_colXMinMax},
};
constexpr int kColorCount = sizeof kColorSlots / sizeof kColorSlots[0];

struct CheckSlot {
  int id;
  int CColorConfig::*member;
};
// m_bYMinMax has no row here and m_colOverlap none above: both pass from LoadDisplay to ToSettings
// without a control.
const CheckSlot kCheckSlots[] = {
    {1031, &CColorConfig::m_bFilledDisplay}, {1032, &CColorConfig::m_bShowMarks},
    {1037, &CColorConfig::m_bGuidelineOriginLSB}, {1028, &CColorConfig::m_bCrossCursor},
    {1016, &CColorConfig::m_bBaseLine},      {1021, &CColorConfig::m_bGrid},
    {1033, &CColorConfig::m_bLSBRSBLine},    {1020, &CColorConfig::m_bSideBearing},
    {1019, &CColorConfig::m_bFrame},         {1044, &CColorConfig::m_bSecondSquare},
    {1013, &CColorConfig::m_bBoundingBox},
};

}  // namespace

// buttons[i] belongs to kColorSlots[i], and the array takes its length from that table. The page
// owns it and frees it in the destructor.
struct CColorConfig::Buttons {
  CColorButton buttons[kColorCount];
};

CColorConfig::CColorConfig() : CPropertyPage(140), m_pButtons(new Buttons) {}
CColorConfig::~CColorConfig() { delete m_pButtons; }

void CColorConfig::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  for (int i = 0; i < kColorCount; ++i) {
    CColorButton& b = m_pButtons->buttons[i];
    DDX_Control(dx, kColorSlots[i].id, b);
    // DDX_Control only ties the button to its control, so the colour is copied by hand in the
    // direction of the exchange.
    if (dx->m_bSaveAndValidate) this->*kColorSlots[i].member = b.m_color;
    else b.m_color = this->*kColorSlots[i].member;
  }
  for (const CheckSlot& c : kCheckSlots) DDX_Check(dx, c.id, this->*c.member);
  DDX_Text(dx, 1035, m_nEmSize);
  DDX_Text(dx, 1045, m_fSecondPercent);
  // Has to follow the DDX_Text of the same field directly, since a failed check returns the focus
  // to the control exchanged last.
  DDV_MinMaxFloat(dx, m_fSecondPercent, 10.0f, 150.0f);
  DDX_Text(dx, 1104, m_fGuidelineAngle);
  DDX_Radio(dx, 1090, m_nMeasureCursor);
  // Assigning m_color repaints nothing, so the buttons are invalidated after loading; those
  // without a window are skipped.
  if (!dx->m_bSaveAndValidate)
    for (auto& b : m_pButtons->buttons)
      if (b.GetSafeHwnd()) b.Invalidate();
}

BOOL CColorConfig::OnCommand(WPARAM wParam, LPARAM lParam) {
  // A click on a colour button ends here; other commands, the default button's included, reach the
  // message map through the base.
  if (glimret::RouteColorButtonClick(this, wParam, lParam)) return TRUE;
  return CPropertyPage::OnCommand(wParam, lParam);
}

BOOL CColorConfig::OnSetActive() {
  // Marks the page as changed whenever it is shown, so Apply is available without an edit.
  SetModified(TRUE);
  return CPropertyPage::OnSetActive();
}

// The page's colours and switches from one set of display settings and
// colours (the current ones or the defaults).
void CColorConfig::LoadDisplay(const DisplaySettings& d, const DisplayColours& c) {
  m_colStart = c.StartColor;
  m_colAnchor = c.CornerColor;
  m_colControl = c.CurveColor;
  m_colSmooth = c.TangentColor;
  m_colSelected = c.PointSelCol;
  m_colOutline = c.OutlineColor;
  // The fill colour sits in DisplaySettings beside its switch, not in DisplayColours. ToSettings
  // has to write a value back to the field it was read from here.
  m_colFill = d.FillDisplay;
  m_colSCBackground = c.BackgroundSC;
  m_colBEBackground = c.BackgroundZK;
  m_colPreviewBk = c.PreviewCharBKColor;
  m_colPreview = c.colPreviewCharTxt;
  m_colGuideline = c.FitToGuideLine;
  m_colCrossCursor = d.CrossCursor;
  m_colMeasureCursor = d.MeasureCursorColor;
  m_colBaseLine = d.BaseLine;
  m_colGrid = d.Grids;
  m_colLSBRSBLine = d.LSBRSBGuideLine;
  m_colSideBearing = d.SideBearing;
  m_colFrame = d.Frame15000;
  m_colYMinMax = d.YMinMax;
  m_colXMinMax = d.XMinMax;
  m_colOverlap = c.OverlapColor;
  m_bFilledDisplay = d.IsFillDisplaySet;
  m_bShowMarks = d.IsMarksSet;
  m_bGuidelineOriginLSB = d.IsShiftVGuideLineSet;
  m_bCrossCursor = d.IsCrossCursorSet;
  m_bBaseLine = d.IsBaseLineSet;
  m_bGrid = d.IsGridsSet;
  m_bLSBRSBLine = d.IsLSBRSBGuideLineSet;
  m_bSideBearing = d.IsSideBearingSet;
  m_bFrame = d.IsFrame15000Set;
  m_bBoundingBox = d.IsXMinMaxSet;
  m_bYMinMax = d.IsYMinMaxSet;
  // The radio index runs against the flag: a nonzero MeasureCursor selects button 0 and zero
  // selects button 1. ToSettings turns it back.
  m_nMeasureCursor = d.MeasureCursor ? 0 : 1;
}

void CColorConfig::FromSettings() {
  GlimretSettings& s = glimret::Settings();
  const DisplaySettings& d = s.m_currentDisplay;
  LoadDisplay(d, s.m_currentColours);
  m_bSecondSquare = s.SecondRectangle;
  m_fGuidelineAngle = d.GuideLineAngle;
  // The member is unsigned, so a negative size would show up as a huge number; it becomes 0
  // instead.
  m_nEmSize = d.DisplayFrameSize > 0 ? static_cast<UINT>(d.DisplayFrameSize) : 0;
  m_fSecondPercent = s.SecondRectPercent;
}

void CColorConfig::ToSettings(bool all) const {
  GlimretSettings& s = glimret::Settings();
  DisplaySettings& d = s.m_currentDisplay;
  DisplayColours& c = s.m_currentColours;
  c.StartColor = m_colStart;
  c.CornerColor = m_colAnchor;
  c.CurveColor = m_colControl;
  c.TangentColor = m_colSmooth;
  c.PointSelCol = m_colSelected;
  c.OutlineColor = m_colOutline;
  d.FillDisplay = m_colFill;
  c.BackgroundSC = m_colSCBackground;
  c.BackgroundZK = m_colBEBackground;
  c.PreviewCharBKColor = m_colPreviewBk;
  c.colPreviewCharTxt = m_colPreview;
  c.FitToGuideLine = m_colGuideline;
  d.CrossCursor = m_colCrossCursor;
  d.MeasureCursorColor = m_colMeasureCursor;
  d.BaseLine = m_colBaseLine;
  d.Grids = m_colGrid;
  d.SideBearing = m_colSideBearing;
  d.Frame15000 = m_colFrame;
  d.YMinMax = m_colYMinMax;
  d.XMinMax = m_colXMinMax;
  c.OverlapColor = m_colOverlap;
  d.IsFillDisplaySet = m_bFilledDisplay;
  d.IsMarksSet = m_bShowMarks;
  d.IsShiftVGuideLineSet = m_bGuidelineOriginLSB;
  d.IsCrossCursorSet = m_bCrossCursor;
  d.IsBaseLineSet = m_bBaseLine;
  d.IsGridsSet = m_bGrid;
  d.IsSideBearingSet = m_bSideBearing;
  d.IsFrame15000Set = m_bFrame;
  d.IsXMinMaxSet = m_bBoundingBox;
  d.IsYMinMaxSet = m_bYMinMax;
  d.MeasureCursor = m_nMeasureCursor == 0 ? 1 : 0;
  d.GuideLineAngle = m_fGuidelineAngle;
  // The cap keeps the value positive in the signed field: 3000000000 is stored as 2147483647.
  d.DisplayFrameSize = static_cast<std::int32_t>(std::min<UINT>(m_nEmSize, 0x7FFFFFFF));
  // When all is false, the four settings below keep their previous values.
  if (all) {
    // What "Save" leaves to the creator after OK.
    d.IsLSBRSBGuideLineSet = m_bLSBRSBLine;
    d.LSBRSBGuideLine = m_colLSBRSBLine;
    s.SecondRectangle = m_bSecondSquare;
    s.SecondRectPercent = m_fSecondPercent;
  }
}

BOOL CColorConfig::OnApply() {
  ToSettings(false);
  // ToSettings has to come first, so that the profile receives the new values. Without an app
  // object they stay in memory only.
  if (CGlimretApp* app = GlimretApp()) app->SaveProfileSettings(app->ProfileFilePath());
  return CPropertyPage::OnApply();
}

void CColorConfig::OnBackToDefault() {
  // Takes over what has been typed: LoadDisplay sets neither the guideline angle nor the second
  // square's switch and percentage, and UpdateData(FALSE) below would otherwise put their old
  // values back into the controls.
  UpdateData(TRUE);
  const GlimretSettings& s = glimret::Settings();
  const DisplaySettings& d = s.m_defaultDisplay;
  LoadDisplay(d, s.m_defaultColours);
  m_nEmSize = static_cast<UINT>(d.DisplayFrameSize);
  UpdateData(FALSE);
  Invalidate();
}
