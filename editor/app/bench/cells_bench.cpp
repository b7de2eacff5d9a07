// Time per cell of the font window's initial update (one cell window per
// character) and per cell painted when the font window repaints (read
// through Zeprin, drawn through Lumrik), for fonts of 500 to 5000 squares:
// both should stay flat per cell as the font grows.
#include <benchmark/benchmark.h>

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
    main->MoveWindow(0, 0, 1000, 760);
    main->ShowWindow(SW_SHOW);
  }
  ~Scene() {
    tpl->CloseAllDocuments(TRUE);
    main->DestroyWindow();
  }
  CGlimretView* Open(const std::string& path) {
    CDocument* doc = tpl->OpenDocumentFile(path.c_str());
    POSITION pos = doc->GetFirstViewPosition();
    return dynamic_cast<CGlimretView*>(doc->GetNextView(pos));
  }
  std::unique_ptr<TestApp> app;
  CMultiDocTemplate* tpl = nullptr;
  CMainFrame* main = nullptr;
};

Scene& TheScene() {
  static Scene s;
  return s;
}

// Opening a font window: the document, the frame and the initial update
// that makes one cell window per character. Closing it, and the event loop
// that runs between two openings in the program, are not timed.
void BM_InitialUpdate(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string path = SyntheticFont(n);
  Scene& s = TheScene();
  for (auto _ : state) {
    CGlimretView* view = s.Open(path);
    benchmark::DoNotOptimize(view->CellCount());
    state.PauseTiming();
    view->GetDocument()->OnCloseDocument();
    orl::gui::test::Pump(0);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

constexpr int kInSight = 200;

void BM_RepaintCells(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string path = SyntheticFont(n);
  Scene& s = TheScene();
  CGlimretView* view = s.Open(path);
  for (auto _ : state) {
    // A repaint paints the cells in sight (a window holds fewer than 200 of
    // them): each is read through Zeprin and drawn through Lumrik, in a font
    // window that holds all n cells.
    int k = 0;
    for (POSITION pos = view->m_cellList.GetHeadPosition(); pos && k < kInSight; ++k) {
      auto* cell = static_cast<CCharCellWnd*>(view->m_cellList.GetNext(pos));
      cell->Invalidate(FALSE);
      cell->UpdateWindow();
    }
    orl::gui::test::Pump(0);
  }
  state.SetItemsProcessed(state.iterations() * kInSight);
  view->GetDocument()->OnCloseDocument();
}

// One page down and back up in the font window, painted by the event loop:
// every cell window follows the scroll position.
void BM_ScrollPage(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string path = SyntheticFont(n);
  Scene& s = TheScene();
  CGlimretView* view = s.Open(path);
  for (auto _ : state) {
    view->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0));
    orl::gui::test::Pump(0);
    view->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEUP, 0));
    orl::gui::test::Pump(0);
  }
  state.SetItemsProcessed(state.iterations() * 2 * n);
  view->GetDocument()->OnCloseDocument();
}

BENCHMARK(BM_InitialUpdate)->Arg(500)->Arg(1000)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintCells)->Arg(500)->Arg(1000)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollPage)->Arg(500)->Arg(1000)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
