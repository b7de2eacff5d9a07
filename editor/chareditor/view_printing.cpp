// The character editor's printing: one page of the working character
// (view_printing.h describes the page).
#include "editor/chareditor/view_printing.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

#include "display/lumrik.h"
#include "editor/app/glimret_app.h"
#include "editor/app/print_proof.h"
#include "editor/app/glimret_doc.h"
#include "editor/app/print_options.h"
#include "editor/app/window_protocol.h"
#include "editor/chareditor/background_holders.h"
#include "editor/chareditor/view_char_editor.h"
#include "outside/molvar/molvar_edit.h"
#include "outside/pelmo/pelmo.h"
#include "outside/vornic/vornic.h"
#include "platform/gui/app.h"
#include "platform/gui/gdi.h"
#include "platform/gui/print.h"
#include "platform/gui/time.h"

namespace chared {

void DrawFrameLines(CDC* dc, int left, int top, int right, int bottom) {
  if (dc == nullptr) return;
  dc->MoveTo(left, bottom);
  dc->LineTo(left, top);
  dc->LineTo(right, top);
  dc->LineTo(right, bottom);
  dc->LineTo(left, bottom);
}

}  // namespace chared

namespace {

std::string Format(const char* form, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* form, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, form);
  std::vsnprintf(buf, sizeof buf, form, ap);
  va_end(ap);
  return buf;
}

// The printer's measures, as floats where the page computes with them.
using Page = glimret::PrintPageMeasures;
Page Measures(CDC* dc) { return glimret::MeasurePrintPage(dc); }

int Trunc(double v) { return static_cast<int>(std::trunc(v)); }

// The outer frame of the page in device pixels.
CRect OuterFrame(const Page& m) {
  return CRect(Trunc(20 * m.px), Trunc(10 * m.py), Trunc(m.hr - 10 * m.px), Trunc(m.vr - 10 * m.py));
}

// Paper height and width in millimetres for the footer: the application's
// printer defaults, else the device's own size.
void PaperSize(const Page& m, double* height, double* width) {
  *height = m.vs, *width = m.hs;
  PRINTDLG pd;
  CWinApp* app = AfxGetApp();
  if (app == nullptr || !app->GetPrinterDeviceDefaults(&pd) || pd.hDevMode == nullptr) return;
  if (auto* dm = static_cast<DEVMODE*>(GlobalLock(pd.hDevMode))) {
    if (dm->dmPaperLength > 0 && dm->dmPaperWidth > 0) *height = dm->dmPaperLength / 10.0, *width = dm->dmPaperWidth / 10.0;
    GlobalUnlock(pd.hDevMode);
  }
}

}  // namespace

// ---------------------------------------------------------------- the steps

BOOL ViewCharEditor::OnPreparePrinting(CPrintInfo* info) { return DoPreparePrinting(info); }

void ViewCharEditor::OnBeginPrinting(CDC*, CPrintInfo*) { m_display->SaveParams(); }

void ViewCharEditor::OnEndPrinting(CDC*, CPrintInfo*) { m_display->RestoreParams(); }

ViewCharEditor::PrintedBackgrounds ViewCharEditor::PrintBackgrounds() {
  return {&m_scBackground, &m_zkBackground, &m_beBackground};
}

void ViewCharEditor::PrintPageHeader(CDC* dc, CPrintInfo*) {
  const Page m = Measures(dc);
  if (!m.valid) return;
  CGlimretDoc* doc = GetDocument();
  auto logical = [dc](CRect r) {
    dc->DPtoLP(&r);
    return r;
  };
  auto logicalPoint = [dc](int x, int y) {
    CPoint p(x, y);
    dc->DPtoLP(&p);
    return p;
  };
  // 1.-2. The frames.
  const CRect outerDev = OuterFrame(m);
  const CRect innerDev(outerDev.left, Trunc(20 * m.py), outerDev.right, Trunc(m.vr - 20 * m.py));
  const CRect outer = logical(outerDev), inner = logical(innerDev);
  chared::DrawFrameLines(dc, outer.left, outer.top, outer.right, outer.bottom);
  chared::DrawFrameLines(dc, inner.left, inner.top, inner.right, inner.bottom);
  // 3. The tick at the middle of the inner frame's height.
  const int middle = (innerDev.top + innerDev.bottom) / 2;
  const CPoint t0 = logicalPoint(0, middle), t1 = logicalPoint(Trunc(10 * m.px), middle);
  dc->MoveTo(t0.x, t0.y);
  dc->LineTo(t1.x, t1.y);
  // 4. The clip marks.
  Vornic_DrawClipMarks(m.px, dc, 10.0f, static_cast<float>(m.vs / 2) - 40.0f, 2.5f, 10.0f);
  Vornic_DrawClipMarks(m.px, dc, 10.0f, static_cast<float>(m.vs / 2) + 40.0f, 2.5f, 10.0f);
  // 5. 8-point Arial in logical units.
  const CSize we = dc->GetWindowExt(), ve = dc->GetViewportExt();
  LOGFONT lf;
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "Arial");
  lf.lfHeight = Trunc(dc->GetDeviceCaps(LOGPIXELSY) * (static_cast<double>(we.cx) / (ve.cx != 0 ? ve.cx : 1)) * -8 / 72);
  CFont font;
  font.CreateFontIndirect(&lf);
  CFont* oldFont = dc->SelectObject(&font);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const UINT one = DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
  // 6. The header band: the font's path.
  CRect header(inner.left, outer.top, inner.right, inner.top);
  dc->DrawText(doc ? doc->m_fileParam.m_szFilePath : "", &header, one | DT_CENTER);
  // 7. The footer band.
  CRect footer(inner.left, inner.bottom, inner.right, outer.bottom);
  CRect left = footer, right = footer;
  left.left += 20;
  right.right -= 20;
  dc->DrawText(CTime::GetCurrentTime().Format("%A, %B %d, %Y ,%H:%M:%S"), &left, one | DT_LEFT);
  dc->DrawText(Format("Char Code: %d", static_cast<int>(static_cast<std::uint16_t>(CharNumber()))), &footer,
               one | DT_CENTER);
  double paperH = 0, paperW = 0;
  PaperSize(m, &paperH, &paperW);
  dc->DrawText(Format("Paper Size: %5.1fmm (H) x %5.1fmm (W)", paperH, paperW), &right, one | DT_RIGHT);
  // 8. The metrics table, two rows of three cells inside the inner frame's
  // bottom.
  const GlimretSettings& s = glimret::Settings();
  const int lsb = m_workChar.SignedWord(ZKCharData::kLeftSideBearing);
  const int rsb = m_workChar.SignedWord(ZKCharData::kRightSideBearing);
  const int width = m_workChar.m_header[ZKCharData::kBlackWidth];
  const std::string texts[2][3] = {
      {Format("em Value: %d", BodySize()), Format("Total Width: %d ", width + rsb + lsb),
       Format("Char Width: %d ", width)},
      {Format("Char Size: %4.2f mm", static_cast<double>(s.CharSize)), Format("LSB: %d ", lsb),
       Format("RSB: %d ", rsb)}};
  const int B = innerDev.bottom, L = innerDev.left, third = innerDev.Width() / 3;
  const int columns[4] = {L, L + third, L + 2 * third, innerDev.right};
  const int rows[3] = {Trunc(B - 10 * m.py), Trunc(B - 5 * m.py), B};
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 3; ++col) {
      CRect cell = logical(CRect(columns[col], rows[row], columns[col + 1], rows[row + 1]));
      dc->Rectangle(&cell);
      dc->DrawText(texts[row][col], &cell, one | DT_CENTER);
    }
  dc->SetBkMode(oldMode);
  dc->SelectObject(oldFont);
}

void ViewCharEditor::OnPrint(CDC* dc, CPrintInfo* info) {
  // One page whatever the range: the loop stops before a second one.
  if (info != nullptr) info->m_bContinuePrinting = FALSE;
  const Page m = Measures(dc);
  CGlimretDoc* doc = GetDocument();
  if (!m.valid || doc == nullptr) {
    CBigScrollView::OnPrint(dc, info);
    return;
  }
  const int oldRop = dc->SetROP2(R2_COPYPEN);
  const GlimretSettings& s = glimret::Settings();
  const float charSize = s.CharSize;
  // 1. Frames, bands and the metrics table in the mapping OnPrepareDC left.
  PrintPageHeader(dc, info);
  // A character size of the profile that is no size (0, negative, not a
  // number, beyond a metre) prints the frame and the table only.
  if (!(charSize > 0.0f && charSize <= 1000.0f)) {
    dc->SetROP2(oldRop);
    CBigScrollView::OnPrint(dc, info);
    return;
  }
  // 2. One logical unit a device pixel, y up (the viewport extent is the
  // printer's own, as its metric mapping has it).
  dc->SetWindowExt(m.hr, m.vr);
  dc->SetViewportExt(m.hr, -m.vr);
  // 3.-5. The em box centred in the outer frame, 10 mm right, the base line
  // three quarters down it.
  const CRect R = OuterFrame(m);
  m_display->m_xOrigin = Trunc(10 * m.px);
  m_display->m_yOrigin = 0;
  const double em = static_cast<double>(charSize) * m.px;
  const int x0 = Trunc(30 * m.px + Trunc((R.Width() - em) / 2));
  const int y0 = Trunc(10 * m.py + Trunc((R.Height() - charSize * m.py) / 2 + charSize * m.py * 3 / 4));
  dc->SetViewportOrg(x0, y0);
  // 6. The working character scaled onto paper in a scratch copy; its
  // side-bearing lines and bearings go with the points.
  const int body = BodySize();
  const float k = static_cast<float>(em / body);
  const int lsb = m_workChar.SignedWord(ZKCharData::kLeftSideBearing);
  const int rsb = m_workChar.SignedWord(ZKCharData::kRightSideBearing);
  ZKCharData copy(m_workChar);
  const std::int32_t leftLine = copy.m_leftLine, rightLine = copy.m_rightLine;
  if (copy.PointCount() != 0) Molvar_ScaleChar(&copy, k, k, 0, 0);
  copy.m_leftLine = static_cast<std::int32_t>(std::lround(leftLine * k));
  copy.m_rightLine = static_cast<std::int32_t>(std::lround(rightLine * k));
  copy.m_header[ZKCharData::kLeftSideBearing] = static_cast<std::uint16_t>(std::lround(lsb * k));
  copy.m_header[ZKCharData::kRightSideBearing] = static_cast<std::uint16_t>(std::lround(rsb * k));
  copy.m_header[ZKCharData::kAdvanceWidth] =
      static_cast<std::uint16_t>(std::lround(static_cast<std::uint16_t>(m_workChar.m_header[ZKCharData::kAdvanceWidth]) * k));
  // 7. The base line runs from side-bearing line to side-bearing line.
  const int xFrom = Trunc(copy.SignedWord(ZKCharData::kXMin) - lsb * k);
  const int xTo = Trunc(copy.SignedWord(ZKCharData::kXMax) + rsb * k);
  const DisplaySettings& ds = m_settings.display;
  const DisplayColours& c = m_settings.colours;
  // 8.-9. The SC and ZK backgrounds at the character's scale: logical units
  // are font units while they are drawn. The BE background is not printed.
  const PrintedBackgrounds bg = PrintBackgrounds();
  chared::CSCBackgroundChar* sc = bg.sc;
  chared::CZKBackgroundChar* zk = bg.zk;
  const bool printSC = sc && sc->m_bShown && sc->Defined();
  const bool printZK = zk && zk->m_bShown && zk->Defined();
  if (printSC || printZK) {
    constexpr int kFine = 16;  // finer extents keep the em exact to 1/16 pixel
    dc->SetWindowExt(kFine * body, kFine * body);
    dc->SetViewportExt(std::max(1, Trunc(kFine * em)), -std::max(1, Trunc(kFine * em)));
    if (printSC) {
      // Placed as on the screen: the holder's offsets with its placement.
      const double shift = chared::SCPlacementShift(*sc, m_workChar, body);
      Pelmo_DisplayCharacter(dc, &sc->m_char, c.BackgroundSC, static_cast<float>(sc->m_fXOffset + shift),
                             sc->m_fYOffset, sc->m_fXScale, sc->m_fYScale, static_cast<float>(sc->Body()),
                             sc->m_fAngle, static_cast<float>(body));
    }
    if (printZK) {
      CPen pen(PS_SOLID, 0, c.BackgroundZK);
      CPen* old = dc->SelectObject(&pen);
      Vornic_DisplayCharacter(dc, &zk->m_char, m_displayMode, c.BackgroundZK);
      dc->SelectObject(old);
    }
    dc->SetWindowExt(m.hr, m.vr);
    dc->SetViewportExt(m.hr, -m.vr);
  }
  // 10. The character.
  {
    CPen pen(PS_SOLID, 0, c.OutlineColor);
    CPen* old = dc->SelectObject(&pen);
    Lumrik_DisplayCharacter(dc, &copy, s.PrintFillMode ? 0 : 1, ds.FillDisplay);
    dc->SelectObject(old);
  }
  // 11.-18. Side bearings, marks, squares, box and base line.
  const float u = charSize / 150.0f;
  if (s.PrintLSBRSB && !s.PrintEMSquare) Vornic_DisplayLSBRSB(dc, &copy, ds.SideBearing, u);
  if (s.PrintMarks) Lumrik_ShowBeCharMarks(dc, &copy, c.StartColor, c.CornerColor, c.CurveColor, c.TangentColor, 10, u);
  const int capHeight = doc->m_fontHeader[glimret::kHeaderCapHeight];
  const int squareHeight = capHeight != 0 ? capHeight : body;
  const int distance = doc->m_fontHeader[glimret::kHeaderDistance];
  const int sx = Trunc(distance * k), sy = Trunc(squareHeight * k);
  if (s.PrintEMSquare) Vornic_emSquare(dc, &copy, ds.Frame15000, sx, sy, 1.0f, static_cast<float>(body * k));
  if (s.SecondRectangle && s.SecondRectPercent != 0.0f && std::isfinite(s.SecondRectPercent))
    Vornic_emSquare(dc, &copy, ds.Frame15000, sx, sy, s.SecondRectPercent / 100.0f, static_cast<float>(body * k));
  if (s.PrintBoundingBox) Vornic_DisplayBoundingBox(dc, &copy, ds.Frame15000);
  if (s.PrintLSBRSB) Vornic_DisplayBaseLine(dc, ds.BaseLine, xFrom, 0, xTo, 0);
  dc->SetROP2(oldRop);
  // 19. The framework's step: OnDraw, which draws nothing on a printer.
  CBigScrollView::OnPrint(dc, info);
}

// ---------------------------------------------------------------- Printing Option

void ViewCharEditor::OnPrintingOption() {
  GlimretSettings& s = glimret::Settings();
  CPrintOptionsDlg dlg(nullptr);
  dlg.m_bCompact = 1;
  dlg.m_bFilled = s.PrintFillMode;
  dlg.m_bPrintMarks = s.PrintMarks;
  dlg.m_bPrintBoundingBox = s.PrintBoundingBox;
  dlg.m_bPrintEMSquare = s.PrintEMSquare;
  dlg.m_bPrintLSBRSB = s.PrintLSBRSB;
  dlg.m_fCharSize = s.CharSize;
  dlg.m_bSecondSquare = s.SecondRectangle;
  dlg.m_fSecondPercent = s.SecondRectPercent;
  dlg.m_bDisplayNumbers = s.PrintCharNumber;
  if (dlg.DoModal() != IDOK) return;
  s.PrintFillMode = dlg.m_bFilled;
  s.PrintMarks = dlg.m_bPrintMarks;
  s.PrintBoundingBox = dlg.m_bPrintBoundingBox;
  s.PrintEMSquare = dlg.m_bPrintEMSquare;
  s.PrintLSBRSB = dlg.m_bPrintLSBRSB;
  s.CharSize = dlg.m_fCharSize;
  s.SecondRectangle = dlg.m_bSecondSquare;
  s.SecondRectPercent = dlg.m_fSecondPercent;
  s.PrintCharNumber = dlg.m_bDisplayNumbers;
}
