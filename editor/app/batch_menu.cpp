// The Batch menu of the font administration window (batch_menu.h).
#include "editor/app/batch_menu.h"

#include <cmath>

#include "editor/app/font_admin_frm.h"
#include "editor/app/glimret_doc.h"

namespace glimret {

// Carries out one Batch menu command on a font window: the command id picks a dialog, the dialog
// fills a parameter struct or value, and on IDOK the matching Run function works through the
// selected characters. The font travels as a local MetricsFont copied from the document's fields,
// so a command that changes its index or count must hand them back. The dialogs sit in one static
// object shared by the whole program.
BatchDialogs& BatchQuestions() {
  static BatchDialogs d;
  return d;
}

// A number shown in two selected cells is listed twice. An empty result makes the character loop
// take every character of the font.
std::vector<int> SelectedNumbers(const FontAdminFrm* w) {
  std::vector<int> out;
  for (int i = 0; i < 256; ++i)
    if (w->m_bSelected[i] && w->m_nCellNumber[i] != 0) out.push_back(w->m_nCellNumber[i]);
  return out;
}

namespace {

MetricsFont FontOf(CGlimretDoc* doc) {
  return MetricsFont{&doc->m_fileParam, doc->m_fontHeader, doc->m_hRecordIndex, doc->m_nCharacters};
}

// The test for a set dialog comes first, since calling an empty std::function throws. NaN and
// infinity count as a cancelled dialog.
bool Ok(const std::function<int(float*)>& ask, float* value) {
  return ask && ask(value) == IDOK && std::isfinite(*value);
}

}  // namespace

void RunBatchMenu(FontAdminFrm* w, UINT id) {
  if (w == nullptr || w->m_pDocument == nullptr) return;
  CGlimretDoc* doc = w->m_pDocument;
  // Taken before a dialog opens, so selecting other cells while it is up does not alter this run.
  const std::vector<int> selected = SelectedNumbers(w);
  BatchDialogs& q = BatchQuestions();
  BatchRemembered& m = BatchMemory();
  MetricsFont font = FontOf(doc);
  switch (id) {
    case kCmdBatchScale: {
      ScaleParams p;
      // Percentages and origin come back from the last run, while the sidebearing switch starts
      // off each time.
      p.x = m.scaleX, p.y = m.scaleY, p.origin = m.scaleOrigin, p.scaleSidebearings = false;
      if (!q.scale || q.scale(&p) != IDOK) return;
      RunScale(font, selected, p);
      break;
    }
    case kCmdBatchContouring: {
      float values[18];
      for (int k = 0; k < 18; ++k) values[k] = doc->ContouringParam(k);
      ContouringParams p = ContouringFromDocument(values);
      if (!q.contouring || q.contouring(&p) != IDOK) return;
      RunContouring(font, selected, p);
      break;
    }
    case kCmdBatchHiddenLine: {
      int choice = kHiddenUnion;
      if (!q.hiddenLine || q.hiddenLine(&choice) != IDOK) return;
      RunHiddenLine(font, selected, choice, doc);
      break;
    }
    case kCmdBatchItalic: {
      float angle = static_cast<float>(m.italicAngle);
      if (!Ok(q.italic, &angle)) return;
      RunItalic(font, selected, angle);
      break;
    }
    case kCmdBatchRotate: {
      float angle = static_cast<float>(m.rotationAngle);
      if (!Ok(q.rotate, &angle)) return;
      RunRotate(font, selected, angle);
      break;
    }
    case kCmdBatchMirrorX:
    case kCmdBatchMirrorY:
      // Mirrors have no dialog and start at once; the X command passes true, left <-> right.
      RunMirror(font, selected, id == kCmdBatchMirrorX);
      w->Invalidate(TRUE);
      break;
    case kCmdBatchMergeComposites: {
      MergeParams p;
      if (!q.merge || q.merge(w, &p) != IDOK) return;
      OverwriteQuestion ask = [w](int number) {
        auto& admin = Questions();
        char text[80];
        std::snprintf(text, sizeof text, "Do you really want to overwrite the character %d ?", number);
        const int a = admin.confirm ? admin.confirm(w, text) : IDCANCEL;
        switch (a) {
          case 1: return kOverwriteYes;
          case 1059: return kOverwriteAlways;
          case 7: return kOverwriteNo;
          case 8: return kOverwriteNever;
          // An unset confirm arrives here too, as IDCANCEL.
          default: return kOverwriteCancel;
        }
      };
      RunMergeComposites(font, p, ask);
      // The reopen gave the font a new index: the document takes it over.
      doc->m_hRecordIndex = font.index;
      // Copied back even when the merge was cancelled, as its result is not looked at.
      doc->m_nCharacters = font.count;
      w->ReopenFont(true);
      w->Invalidate(TRUE);
      break;
    }
    case kCmdBatchEpsOutput: {
      EpsParams p;
      if (!q.eps || q.eps(&p) != IDOK) return;
      RunEpsOutput(font, doc->GetPathName().GetString(), p);
      break;
    }
    case kCmdBatchMetrics: {
      MetricsOptions o;
      if (!q.metrics || q.metrics(w, &o) != IDOK) return;
      // Works on the document itself, so there is no index or count to copy back from `font`.
      RunMetricsCommand(doc, selected, o, w);
      w->ReopenFont(true);
      w->Invalidate(TRUE);
      break;
    }
    default:
      break;
  }
}

}  // namespace glimret

void FontAdminFrm::OnBatch(UINT id) { glimret::RunBatchMenu(this, id); }
