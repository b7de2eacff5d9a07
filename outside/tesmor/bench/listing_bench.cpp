// Appending and showing result-listing lines in a shown dialog, as a batch
// of a large font writes them: the listing as it is (the list box follows
// at a bounded rate), and the same lines handed to a list box one by one
// with a repaint each. Run it headless (QT_QPA_PLATFORM=offscreen, the default here) and
// on a display (an X server or Xvfb with QT_QPA_PLATFORM=xcb).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "outside/tesmor/dialog_items.h"
#include "platform/gui/app.h"
#include "platform/gui/dialog.h"
#include "platform/gui/resources.h"

namespace {

constexpr UINT kBenchDlg = 9390;
constexpr int kListId = 1008;

// The lines of a checked font: a character line and now and then a finding.
std::vector<std::string> batch_lines(int n) {
  std::vector<std::string> out;
  for (int i = 1; out.size() < static_cast<std::size_t>(n); ++i) {
    out.push_back("Processing Character " + std::to_string(i) + " (uni" + std::to_string(1000 + i) + ")");
    if (i % 3 == 0)
      out.push_back("  Character " + std::to_string(i) +
                    ", contour 2, point 14 (512, 1493): peak: the angle at the point is 12 degrees; corrected: "
                    "point moved to (514, 1490)");
  }
  out.resize(static_cast<std::size_t>(n));
  return out;
}

struct ListingDialog {
  CDialog dlg;
  std::unique_ptr<CLogList> log;
  ListingDialog() {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    orl::gui::EnsureApplication();
    using namespace orl::res;
    if (!FindDialog(kBenchDlg))
      AddDialog(DialogTemplate(kBenchDlg, 0, 0, 450, 120, "Listing", DS_MODALFRAME | WS_POPUP | WS_CAPTION, 8, "Tahoma")
                    .Add(ListBox(kListId, 7, 7, 436, 100, LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_HSCROLL)));
    dlg.Create(kBenchDlg);
    dlg.ShowWindow(SW_SHOW);
    orl::gui::ProcessEvents(50);
    log = std::make_unique<CLogList>(&dlg, kListId, -1, -1, -1);
  }
  ~ListingDialog() {
    log.reset();
    dlg.DestroyWindow();
    orl::gui::ProcessEvents();
  }
};

// The listing as a batch writes it, shown at the end.
void BM_ListingAppendAndShow(benchmark::State& state) {
  ListingDialog d;
  const std::vector<std::string> lines = batch_lines(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    d.log->Begin();
    for (const std::string& l : lines) d.log->Write(l.c_str(), l[0] == ' ' ? 0 : 1);
    d.log->End();
    d.dlg.UpdateWindow();
    orl::gui::ProcessEvents();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// For comparison: the list box given every line as it comes, scrolled to
// it and repainted at once (the listing's former way).
void BM_ListBoxLineByLine(benchmark::State& state) {
  ListingDialog d;
  auto* lb = static_cast<CListBox*>(d.dlg.GetDlgItem(kListId));
  const std::vector<std::string> lines = batch_lines(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    lb->ResetContent();
    for (const std::string& l : lines) {
      const int i = lb->AddString(l.c_str());
      lb->SetTopIndex(i);
      lb->SetCurSel(i);
      lb->UpdateWindow();
    }
    orl::gui::ProcessEvents();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_ListingAppendAndShow)->Arg(7000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListBoxLineByLine)->Arg(7000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
