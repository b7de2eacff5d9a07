/*
 * Ties each class name the program looks up to the run-time class record it must find, then tests
 * each pair by creating an object. The list is a shared static that every call refills, so a
 * returned reference shows the latest refill.
 */
#include "editor/app/named_classes.h"

#include "editor/app/font_admin_frm.h"
#include "editor/app/glimret_view.h"
#include "editor/app/metrics_frame.h"
#include "editor/app/metrics_table.h"
#include "editor/app/metrics_wnd.h"
#include "editor/app/print_options.h"

namespace glimret {

const std::vector<NamedClass>& ClassesCreatedByName() {
  static std::vector<NamedClass> list;
  // Assigned on each call, not just at the first, so a name pointer changed since then is picked
  // up.
  list = {
      {CGlimretView::s_pszFontAdminClass, RUNTIME_CLASS(FontAdminFrm)},
      {CGlimretView::s_pszMetricsFrameClass, RUNTIME_CLASS(MetricsFrmWnd)},
      {CGlimretView::s_pszMetricsTableClass, RUNTIME_CLASS(CMetricsTableDlg)},
      {CGlimretView::s_pszPrintOptionsClass, RUNTIME_CLASS(CPrintOptionsDlg)},
      {MetricsFrmWnd::s_pszInputClass, RUNTIME_CLASS(MetricsInputWnd)},
      {MetricsFrmWnd::s_pszViewClass, RUNTIME_CLASS(MetricsWnd)},
      {MetricsFrmWnd::s_pszInfoClass, RUNTIME_CLASS(MetricsInfoWnd)},
  };
  return list;
}

bool CreateEveryNamedClass(std::FILE* out) {
  bool all = true;
  for (const NamedClass& c : ClassesCreatedByName()) {
    const CRuntimeClass* found = CRuntimeClass::FromName(c.name);
    CObject* obj = found != nullptr ? found->CreateObject() : nullptr;
    // A name that finds some other class also counts as missing; the loop still goes on, so each
    // class gets its line.
    const bool ok = obj != nullptr && obj->IsKindOf(c.cls);
    delete obj;
    if (out != nullptr) std::fprintf(out, "%s %s\n", c.name ? c.name : "(null)", ok ? "created" : "missing");
    all = all && ok;
  }
  return all;
}

}  // namespace glimret
