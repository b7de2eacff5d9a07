// The character editor's backgrounds: drawing and commands, and the EPS
// import and export of the working character.
//
// The backgrounds are drawn behind the working character through the view's
// display object, so they follow its zoom, origins and clip rectangle. A ZK
// or BE background is brought to the document's body size and placed against
// the working character on its first paint (its points change); an SC
// background is placed anew at every paint and its data never changes.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "editor/app/char_cell_wnd.h"
#include "editor/app/font_file_selector.h"
#include "editor/app/glimret_app.h"
#include "editor/app/glimret_doc.h"
#include "editor/app/main_frame.h"
#include "editor/app/window_protocol.h"
#include "editor/chareditor/background_dialogs.h"
#include "editor/chareditor/eps_commands.h"
#include "editor/chareditor/outline_dialogs.h"
#include "editor/chareditor/view_char_editor.h"
#include "platform/gui/cmdui.h"
#include "platform/gui/filedlg.h"

namespace {

constexpr int kBackgroundPenPixels = 3;
constexpr const char* kEpsFilter = "EPS Files (*.eps)|*.EPS|All Files (*.*)|*.*||";

// A setting's file name (cut only beyond the field, which holds any path).
template <std::size_t N>
void StoreName(char (&to)[N], const std::string& from) {
  const std::size_t n = std::min(from.size(), sizeof to - 1);
  std::memcpy(to, from.data(), n);
  to[n] = '\0';
}

// The dialogs' templates, registered on the first use.
void RegisterDialogs() {
  static const bool once = (chared::RegisterBackgroundDialogs(), chared::RegisterOutlineDialogs(), true);
  (void)once;
}

}  // namespace

void ViewCharEditor::PaintBackgrounds(CDC* dc) {
  const int body = BodySize();
  const DisplayColours& c = m_settings.colours;
  // Scale and place the ZK and BE backgrounds once; the SC shift of this paint.
  const double d = m_backgrounds.PrepareForPaint(m_workChar, body);
  chared::CSCBackgroundChar& sc = m_backgrounds.m_scBackground;
  if (sc.m_bShown && sc.Defined())
    m_display->DisplaySCCharacter(dc, &sc.m_char, c.BackgroundSC, sc.m_fXOffset, sc.m_fYOffset, sc.m_fXScale,
                                  sc.m_fYScale, static_cast<float>(sc.Body()), sc.m_fAngle, static_cast<float>(body),
                                  static_cast<float>(-d));
  // Shown as outlines, the ZK and BE backgrounds are drawn three pixels wide:
  // their yellow is faint on white at one pixel. A filled one keeps its edge.
  CSize weight(m_displayMode == DisplayOutline ? kBackgroundPenPixels : 0, 0);
  dc->DPtoLP(&weight);  // the pen's width is in the context's logical units
  chared::CZKBackgroundChar& zk = m_backgrounds.m_zkBackground;
  if (zk.m_bShown && zk.Defined()) {
    CPen pen(PS_SOLID, std::abs(weight.cx), c.BackgroundZK);
    CPen* old = dc->SelectObject(&pen);
    m_display->DisplayZKCharacter(dc, &zk.m_char, m_displayMode, c.BackgroundZK);
    dc->SelectObject(old);
    // The corner marks of a ZK background take the background colour.
    if (zk.m_bMarksShown)
      m_display->ShowZKCharMarks(dc, &zk.m_char, c.StartColor, c.BackgroundZK, c.CurveColor, c.TangentColor, 10,
                                 1.0f);
  }
  chared::CBEBackgroundChar& be = m_backgrounds.m_beBackground;
  if (be.m_bShown && be.Defined()) {
    // A BE background has no colour of its own: it takes the ZK one.
    CPen pen(PS_SOLID, std::abs(weight.cx), c.BackgroundZK);
    CPen* old = dc->SelectObject(&pen);
    m_display->DisplayBECharacter(dc, &be.m_char, static_cast<DisplayMode>(m_displayMode), c.BackgroundZK);
    dc->SelectObject(old);
    if (be.m_bMarksShown)
      m_display->ShowBeCharMarks(dc, &be.m_char, c.StartColor, c.CornerColor, c.CurveColor, c.TangentColor, 10, 1.0f);
  }
}

void ViewCharEditor::ReloadBackgrounds() { m_backgrounds.ReloadBackgrounds(CharNumber(), BodySize()); }

void ViewCharEditor::OnSelectBackground() {
  GlimretSettings& app = glimret::Settings();
  chared::BackgroundDialogSettings s;
  s.zkFile = app.ZKBackgroundFileName;
  s.scFile = app.SCBackgroundFileName;
  s.beFile = app.BEBackgroundFileName;
  s.zkNumber = app.ZKBackgroundCharNum;
  s.scNumber = app.SCBackgroundCharNum;
  s.beNumber = app.BEBackgroundCharNum;
  if (CGlimretDoc* doc = GetDocument()) s.currentFontPath = doc->m_strFilePath.GetString();
  int format = app.CurrentFormat;
  RegisterDialogs();
  const int r = chared::RunSelectBackground(m_backgrounds, BodySize(), s, &format, this);
  // The dialog stores the numbers it showed, OK or not; the names and the
  // format only follow an OK.
  app.ZKBackgroundCharNum = s.zkNumber;
  app.SCBackgroundCharNum = s.scNumber;
  app.BEBackgroundCharNum = s.beNumber;
  if (r != IDOK) return;
  StoreName(app.ZKBackgroundFileName, s.zkFile);
  StoreName(app.SCBackgroundFileName, s.scFile);
  StoreName(app.BEBackgroundFileName, s.beFile);
  app.CurrentFormat = format;
  Invalidate();
}

void ViewCharEditor::OnBackgroundOnOff() {
  RegisterDialogs();
  if (chared::RunBackgroundOnOff(m_backgrounds, this) == IDOK) Invalidate();
}

void ViewCharEditor::OnToggleBackgrounds() {
  m_backgrounds.ToggleBackgrounds();
  Invalidate();
}

void ViewCharEditor::OnCopyIntoBackground() {
  CGlimretDoc* doc = GetDocument();
  if (doc == nullptr) return;
  m_backgrounds.CopyIntoBackground(m_workChar, doc->m_fontHeader, doc->m_strFilePath.GetString());
  Invalidate();
}

void ViewCharEditor::OnReplaceByBackground() {
  // No snapshot, no edit.
  if (!m_backgrounds.CanReplaceOrPaste() || !PushUndo()) return;
  m_backgrounds.ReplaceByBackground(m_workChar, nullptr);
  RefreshPointList();
  Invalidate();
}

void ViewCharEditor::OnPasteFromBackground() {
  if (!m_backgrounds.CanReplaceOrPaste() || !PushUndo()) return;
  m_backgrounds.PasteFromBackground(m_workChar, nullptr);
  RefreshPointList();
  Invalidate();
}

void ViewCharEditor::OnUpdateCopyIntoBackground(CCmdUI* ui) { ui->Enable(chared::BackgroundSet::CanCopyInto(m_workChar)); }
void ViewCharEditor::OnUpdateReplaceByBackground(CCmdUI* ui) { ui->Enable(m_backgrounds.CanReplaceOrPaste()); }
void ViewCharEditor::OnUpdatePasteFromBackground(CCmdUI* ui) { ui->Enable(m_backgrounds.CanReplaceOrPaste()); }

void ViewCharEditor::OnEpsImport() {
  CFileDialog dlg(TRUE, "*.EPS", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kEpsFilter, this);
  if (dlg.DoModal() != IDOK) return;
  const std::string path = dlg.GetPathName();
  if (path.empty()) return;
  CWaitCursor wait;
  // The converted contours go into a copy first, so a snapshot that cannot
  // be had leaves the character as it was.
  ZKCharData merged = m_workChar;
  const chared::EpsImportResult r = chared::ImportEpsFile(path, merged, BodySize(), nullptr, m_epsImportLibrary);
  if (r != chared::EpsImportResult::kImported && r != chared::EpsImportResult::kImportedCut) return;
  if (!PushUndo()) return;
  m_workChar = merged;
  RefreshPointList();
  Invalidate();
}

void ViewCharEditor::OnEpsExport() {
  RegisterDialogs();
  CEpsExportDlg dlg(this);
  dlg.m_bSingleCharLayout = 1;
  if (dlg.DoModal() != IDOK) return;
  const EpsExportOptions options =
      chared::MakeEpsExportOptions(dlg.m_fWidth, dlg.m_fHeight, dlg.m_nResolution, dlg.m_nSignetSize,
                                   dlg.m_bWithTiff != 0, dlg.m_nCompression == 1, dlg.m_bTransparent != 0);
  CFontFileSelector sel("*.eps", FALSE, "*.EPS", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kEpsFilter,
                        nullptr, "", "");
  std::string path;
  if (!sel.GetPathName(path) || path.empty()) return;
  CWaitCursor wait;
  chared::EpsExportSource src;
  src.work = &m_workChar;
  src.documentBody = BodySize();
  if (CGlimretDoc* doc = GetDocument()) {
    src.depth = doc->m_fontHeader[glimret::kHeaderDistance];
    // The tolerance record in the order of the Improve Points command.
    src.tolerances = BECheckTolerances{doc->ImproveParam(1), doc->ImproveParam(0), doc->ImproveParam(2),
                                       doc->ImproveParam(3), doc->ImproveParam(4), doc->ImproveParam(5)};
  }
  if (CGlimretApp* app = GlimretApp()) {
    src.rasterTab = app->m_strRasterPath.GetString();
    src.rasterColorTab = app->m_strRasterColorPath.GetString();
  }
  chared::ExportEpsFile(src, options, path, m_epsExportLibrary);
}
