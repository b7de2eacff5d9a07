// The Batch menu's parameter dialogs (batch_questions.h).
#include "editor/chareditor/batch_questions.h"

#include <algorithm>
#include <cmath>

#include "editor/app/batch_menu.h"
#include "editor/app/font_admin_frm.h"
#include "editor/app/metrics_dlg.h"
#include "editor/chareditor/outline_dialogs.h"

namespace chared {

namespace {

using glimret::ContouringParams;
using glimret::EpsParams;
using glimret::MergeParams;
using glimret::MetricsOptions;
using glimret::ScaleParams;

// A count kept as int by the command and as UINT by the dialog's field.
UINT Unsigned(int v) { return static_cast<UINT>(std::max(v, 0)); }
// Rounds to the nearest whole number, halves upwards: 299.5 gives 300 and 0.4 gives 0. Negative
// values, infinities and NaN become 0 before lround sees them. The L suffix gives std::min two
// arguments of type long.
UINT Unsigned(float v) {
  return std::isfinite(v) && v > 0 ? static_cast<UINT>(std::min(std::lround(v), 0x7fffffffL)) : 0;
}
// Caps at the largest int, so a field value of 0x80000000 comes back as 2147483647 and not as a
// negative number.
int Signed(UINT v) { return static_cast<int>(std::min<UINT>(v, 0x7fffffffU)); }

// The dialog works on its own copy of the values, so after a cancel *p is exactly as it was. The
// flag is 0 or 1 in the dialog and is turned back into a bool by the test against zero. The other
// functions here follow the same pattern.
int AskScale(ScaleParams* p) {
  CScaleDlg dlg;
  dlg.m_fXFactor = p->x;
  dlg.m_fYFactor = p->y;
  dlg.m_nOrigin = p->origin;
  dlg.m_bScaleSidebearings = p->scaleSidebearings ? 1 : 0;
  const int r = static_cast<int>(dlg.DoModal());
  if (r == IDOK) {
    p->x = dlg.m_fXFactor;
    p->y = dlg.m_fYFactor;
    p->origin = dlg.m_nOrigin;
    p->scaleSidebearings = dlg.m_bScaleSidebearings != 0;
  }
  return r;
}

int AskContouring(ContouringParams* p) {
  CContouringDlg dlg;
  // Both loops rely on six x and six y values in the parameters as well as in the dialog; a change
  // of that count has to be made in both places.
  for (std::size_t i = 0; i < 6; ++i) dlg.m_fX[i] = p->x[i], dlg.m_fY[i] = p->y[i];
  dlg.m_fFx = p->fx;
  dlg.m_fFy = p->fy;
  dlg.m_bCutCorners = p->cutCorners ? 1 : 0;
  dlg.m_bWithOriginal = p->withOriginal ? 1 : 0;
  dlg.m_bRemoveOverlaps = p->removeOverlaps ? 1 : 0;
  dlg.m_bKeepBaseLine = p->keepBaseLine ? 1 : 0;
  const int r = static_cast<int>(dlg.DoModal());
  if (r == IDOK) {
    for (std::size_t i = 0; i < 6; ++i) p->x[i] = dlg.m_fX[i], p->y[i] = dlg.m_fY[i];
    p->fx = dlg.m_fFx;
    p->fy = dlg.m_fFy;
    p->cutCorners = dlg.m_bCutCorners != 0;
    p->withOriginal = dlg.m_bWithOriginal != 0;
    p->removeOverlaps = dlg.m_bRemoveOverlaps != 0;
    p->keepBaseLine = dlg.m_bKeepBaseLine != 0;
  }
  return r;
}

// The choice passes through in both directions without a range check, unlike the mode in
// AskAdminMerge.
int AskHiddenLine(int* choice) {
  CHiddenLinesDlg dlg;
  dlg.m_nOperation = *choice;
  const int r = static_cast<int>(dlg.DoModal());
  if (r == IDOK) *choice = dlg.m_nOperation;
  return r;
}

// One body serves every dialog that can be built without arguments and has m_fAngle and DoModal.
// InstallBatchQuestions instantiates it for italic and rotation.
template <class Dlg>
int AskAngle(float* angle) {
  Dlg dlg;
  dlg.m_fAngle = *angle;
  const int r = static_cast<int>(dlg.DoModal());
  if (r == IDOK) *angle = dlg.m_fAngle;
  return r;
}

int AskMerge(CWnd* parent, MergeParams* p) {
  CMergeCompositesDlg dlg(parent);
  dlg.m_fX = p->x;
  dlg.m_fY = p->y;
  dlg.m_fYOffset = p->yOffset;
  dlg.m_bKeepWidth = p->keepWidth ? 1 : 0;
  dlg.m_nAlignment = p->adjustment;
  // A negative accent is shown as 0, and OK then stores that 0 even if the user leaves the field
  // alone.
  dlg.m_nAccent = Unsigned(p->accent);
  dlg.m_bInputFromFile = p->fromFile ? 1 : 0;
  dlg.m_strFileName = p->filePath;
  dlg.m_strBaseChars = p->bases;
  dlg.m_strComposites = p->composites;
  const int r = static_cast<int>(dlg.DoModal());
  if (r == IDOK) {
    p->x = dlg.m_fX;
    p->y = dlg.m_fY;
    p->yOffset = dlg.m_fYOffset;
    p->keepWidth = dlg.m_bKeepWidth != 0;
    p->adjustment = dlg.m_nAlignment;
    p->accent = Signed(dlg.m_nAccent);
    p->fromFile = dlg.m_bInputFromFile != 0;
    p->filePath = dlg.m_strFileName;
    p->bases = dlg.m_strBaseChars;
    p->composites = dlg.m_strComposites;
  }
  return r;
}

// The font administration's export: the full layout with the character
// selection group.
int AskEps(EpsParams* p) {
  CEpsExportDlg dlg;
  dlg.m_bSingleCharLayout = 0;
  dlg.m_nSignetSize = p->sizeChoice;
  dlg.m_nCompression = p->compression;
  dlg.m_fHeight = p->height;
  dlg.m_fWidth = p->width;
  dlg.m_bWithTiff = p->tiff;
  // The parameter is a float but the field holds whole numbers, so 300.6 is shown as 301 and OK
  // writes 301.0 back. Cancelling keeps the fraction.
  dlg.m_nResolution = Unsigned(p->resolution);
  dlg.m_nGroupFrom = Unsigned(p->from);
  dlg.m_bAllowOverwrite = p->allowOverwrite;
  dlg.m_nSingleNumber = Unsigned(p->single);
  dlg.m_nSelection = p->selection;
  dlg.m_bOneFile = p->oneFile;
  dlg.m_nGroupTo = Unsigned(p->to);
  dlg.m_bTransparent = p->transparent;
  const int r = static_cast<int>(dlg.DoModal());
  if (r == IDOK) {
    p->sizeChoice = dlg.m_nSignetSize;
    p->compression = dlg.m_nCompression;
    p->height = dlg.m_fHeight;
    p->width = dlg.m_fWidth;
    p->tiff = dlg.m_bWithTiff;
    p->resolution = static_cast<float>(dlg.m_nResolution);
    p->from = Signed(dlg.m_nGroupFrom);
    p->allowOverwrite = dlg.m_bAllowOverwrite;
    p->single = Signed(dlg.m_nSingleNumber);
    p->selection = dlg.m_nSelection;
    p->oneFile = dlg.m_bOneFile;
    p->to = Signed(dlg.m_nGroupTo);
    p->transparent = dlg.m_bTransparent;
  }
  return r;
}

int AskMetrics(CWnd* parent, MetricsOptions* o) {
  CMetricsDlg dlg(parent);
  dlg.m_nOperation = o->mode;
  dlg.m_bLsb = o->lsb ? 1 : 0;
  dlg.m_bRsb = o->rsb ? 1 : 0;
  dlg.m_fLsb = o->lsbValue;
  dlg.m_fRsb = o->rsbValue;
  dlg.m_fWidth = o->width;
  // shiftX is paired with the Lsb field and shiftY with the Rsb field. The copy back after OK must
  // use the same pairing, or the two shifts would change places.
  dlg.m_fShiftLsb = o->shiftX;
  dlg.m_fShiftRsb = o->shiftY;
  dlg.m_strLayoutFile = o->layoutPath;
  dlg.m_strImportFile = o->importPath;
  const int r = static_cast<int>(dlg.DoModal());
  if (r == IDOK) {
    o->mode = dlg.m_nOperation;
    o->lsb = dlg.m_bLsb != 0;
    o->rsb = dlg.m_bRsb != 0;
    o->lsbValue = dlg.m_fLsb;
    o->rsbValue = dlg.m_fRsb;
    o->width = dlg.m_fWidth;
    o->shiftX = dlg.m_fShiftLsb;
    o->shiftY = dlg.m_fShiftRsb;
    o->layoutPath = dlg.m_strLayoutFile.str();
    o->importPath = dlg.m_strImportFile.str();
  }
  return r;
}

// The administration's Merge (dialog 165): mode = radio index + 1, 1..6.
int AskAdminMerge(CWnd* parent, int* mode) {
  CMergeDlg dlg(parent);
  // Mode 4 selects radio 3 and comes back as 4. Modes outside the range are pulled in: 0 selects
  // radio 0 and 9 selects radio 5, so OK stores 1 or 6. The second clamp likewise turns an index
  // of -1 into mode 1.
  dlg.m_nAlignment = std::clamp(*mode - 1, 0, 5);
  const int r = static_cast<int>(dlg.DoModal());
  if (r == IDOK) *mode = std::clamp(dlg.m_nAlignment, 0, 5) + 1;
  return r;
}

}  // namespace

// Assigns through references, so the entries take effect in the shared tables and replace whatever
// was there. The two merges are different questions: composites go into the batch table, the
// administration's merge into the table behind Questions().
void InstallBatchQuestions() {
  glimret::BatchDialogs& q = glimret::BatchQuestions();
  q.scale = AskScale;
  q.contouring = AskContouring;
  q.hiddenLine = AskHiddenLine;
  q.italic = AskAngle<CItalicDlg>;
  q.rotate = AskAngle<CRotationDlg>;
  q.merge = AskMerge;
  q.eps = AskEps;
  q.metrics = AskMetrics;
  glimret::Questions().merge = AskAdminMerge;
}

}  // namespace chared
