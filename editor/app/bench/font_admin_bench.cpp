// Time per cell of the font administration window's paint (items are
// cells): a full paint draws all 256 cells (label, box, and for a held character the thumbnail
// read through Zeprin and rendered by Molvar), for fonts of 500 to 5000
// squares whose layout maps the cells to characters spread over the whole
// font. The time per cell should stay flat as the font grows.
#include <benchmark/benchmark.h>

#include <fstream>

#include "editor/app/font_admin_frm.h"
#include "editor/app/tests/view_fixture.h"

namespace {

using namespace glimret;
using namespace glimret::test;

struct Scene {
  Scene() {
    orl::gui::test::InitApplication();
    RegisterMainFrameResources();
    app = std::make_unique<TestApp>();
    app->AddDocTemplate(tpl = new CMultiDocTemplate(kMenuMain, RUNTIME_CLASS(TestFontDoc),
                                                    RUNTIME_CLASS(CMDIChildWnd), RUNTIME_CLASS(CGlimretView)));
    main = new CMainFrame;
    main->LoadFrame(kMenuMain);
    app->m_pMainWnd = main;
    main->MoveWindow(0, 0, 1200, 1000);
    main->ShowWindow(SW_SHOW);
  }
  std::unique_ptr<TestApp> app;
  CMultiDocTemplate* tpl = nullptr;
  CMainFrame* main = nullptr;
};

// Made once and kept to the end: the windows must not outlive the Qt
// application, which static destruction would tear down first.
Scene& TheScene() {
  static Scene* s = new Scene;
  return *s;
}

void BM_AdminPaintPerCell(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  orl::MessageBoxRecorder boxes;
  // The layout: cell i (ANNumLat1 = i) shows character 1 + i * n / 256.
  const std::string dir = ScratchDir() + "/bench_" + std::to_string(n);
  fs::create_directories(dir);
  {
    std::ofstream out(dir + "/glimret.cha");
    out << "Version 002.000\nStarttable\nBrennoNum;ANNumLat1\n";
    for (int i = 1; i < 256; ++i) out << 1 + i * (n - 1) / 255 << ";" << i << "\n";
    out << "Endtable\n";
  }
  FontAdminFrm::s_strProgramDir = dir;
  Scene& s = TheScene();
  auto* doc = dynamic_cast<CGlimretDoc*>(s.tpl->OpenDocumentFile(SyntheticFont(n).c_str()));
  POSITION pos = doc->GetFirstViewPosition();
  auto* view = dynamic_cast<CGlimretView*>(doc->GetNextView(pos));
  view->SendMessage(WM_COMMAND, kCmdFontAdmin);
  auto* w = dynamic_cast<FontAdminFrm*>(view->m_pFontAdminFrame);
  w->m_pCodePageCombo->SetCurSel(w->m_pCodePageCombo->FindStringExact(-1, "PC-West"));
  w->SendMessage(WM_COMMAND, MAKEWPARAM(kIdCodePageCombo, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(w->m_pCodePageCombo->GetSafeHwnd()));
  w->MoveWindow(0, 0, 520, 820);
  orl::gui::test::Pump(0);
  // A full paint of the window: the header labels and all 256 cells.
  for (auto _ : state) {
    w->Invalidate(TRUE);
    w->UpdateWindow();
  }
  state.SetItemsProcessed(state.iterations() * 256);
  doc->OnCloseDocument();
  orl::gui::test::Pump(0);
}
BENCHMARK(BM_AdminPaintPerCell)->Arg(500)->Arg(1000)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
