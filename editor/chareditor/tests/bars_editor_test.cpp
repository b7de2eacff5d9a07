// The editor's bars on real editors: the main frame made through the
// character editor's host with bars has the editor's palette, Char Info bar
// and Measurement window, and the Char Info bar follows the working
// character of the active editor as it paints.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "editor/app/char_cell_wnd.h"
#include "editor/app/glimret_app.h"
#include "editor/chareditor/char_info_bar.h"
#include "editor/chareditor/editor_ids.h"
#include "editor/chareditor/editor_host_with_bars.h"
#include "editor/chareditor/measure_tool_wnd.h"
#include "editor/chareditor/palette_bar.h"
#include "editor/chareditor/tests/editor_driver.h"
#include "outside/molvar/molvar_edit.h"
#include "platform/gui/harness.h"

namespace chared::test {
namespace {

// The driver's main frame, made through the character editor's host with
// the bars (as the program makes its own).
class EditorBarsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    drv = std::make_unique<EditorDriver>();
    main = drv->Main();
    ASSERT_NE(main, nullptr);
  }
  void TearDown() override { drv.reset(); }
  std::unique_ptr<EditorDriver> drv;
  CMainFrame* main = nullptr;
};

std::string Text(CWnd* bar, int id) {
  std::string t;
  bar->GetDlgItemText(id, t);
  return t;
}

TEST_F(EditorBarsTest, CharInfoFollowsTheActiveEditorsCharacter) {
  ASSERT_NE(dynamic_cast<CPaletteBar*>(main->m_pPaletteBar), nullptr);
  ASSERT_NE(dynamic_cast<MeasureToolWnd*>(main->m_pMeasureToolWnd), nullptr);
  auto* info = dynamic_cast<CCharInfoBar*>(main->m_pCharInfoBar);
  ASSERT_NE(info, nullptr);
  const std::string lmr = Lmr10();
  ASSERT_FALSE(lmr.empty());
  CGlimretDoc* doc = drv->OpenFont(drv->CopyOf(lmr, "bars_lmr10.be"));
  ASSERT_NE(doc, nullptr);
  main->ShowControlBar(info, TRUE, FALSE);
  for (int number : {'g', 'A'}) {
    ViewCharEditor* ed = drv->OpenEditor(doc, number);
    ASSERT_NE(ed, nullptr);
    drv->Grab(ed);  // a paint updates the bar
    orl::gui::test::Pump(20);
    const std::array<int, 10> want = glimret::CharInfoValues(ed->m_workChar);
    ASSERT_GT(ed->m_workChar.PointCount(), 0u);
    for (std::size_t i = 0; i < want.size(); ++i)
      EXPECT_EQ(Text(info, glimret::kCharInfoControls[i]), std::to_string(want[i])) << char(number) << " " << i;
    if (number == 'g') {
      std::filesystem::create_directories(ORL_BINARY_DIR "/test-output");
      EXPECT_TRUE(orl::gui::test::SavePng(*info, ORL_BINARY_DIR "/test-output/char_info_lmr10_g.png"));
    }
  }
  // A picture of the frame with the palette, the Char Info bar and the editors.
  main->OnIdleUpdateCmdUI();
  orl::gui::test::Pump(50);
  EXPECT_TRUE(orl::gui::test::SavePng(*main, ORL_BINARY_DIR "/test-output/main_frame_editor_bars.png"));
  // Each shown character's preview repaints from the active editor.
  ASSERT_NE(info->Preview(), nullptr);
  EXPECT_TRUE(info->Preview()->IsWindowVisible());
}

class CheckRecorder : public CCmdUI {
 public:
  int check = -1;
  void SetCheck(int c) override { check = c; }
};

// CharInfo sent to the editor toggles the main frame's bar and fills it with
// the editor's character; its check follows the bar, asked through the
// editor and through the main frame's routing (as the menu asks it).
TEST_F(EditorBarsTest, CharInfoCommandOfTheEditorTogglesAndFillsTheBar) {
  auto* info = dynamic_cast<CCharInfoBar*>(main->m_pCharInfoBar);
  ASSERT_NE(info, nullptr);
  const std::string lmr = Lmr10();
  ASSERT_FALSE(lmr.empty());
  CGlimretDoc* doc = drv->OpenFont(drv->CopyOf(lmr, "charinfo_lmr10.be"));
  ASSERT_NE(doc, nullptr);
  ViewCharEditor* ed = drv->OpenEditor(doc, 'g');
  ASSERT_NE(ed, nullptr);
  ASSERT_FALSE(info->GetStyle() & WS_VISIBLE);
  const std::array<int, 10> want = glimret::CharInfoValues(ed->m_workChar);
  for (int round = 0; round < 2; ++round) {
    drv->Command(ed, glimret::kCmdCharInfo);
    ASSERT_TRUE(info->GetStyle() & WS_VISIBLE) << round;
    for (std::size_t i = 0; i < want.size(); ++i)
      EXPECT_EQ(Text(info, glimret::kCharInfoControls[i]), std::to_string(want[i])) << i;
    for (CCmdTarget* target : {static_cast<CCmdTarget*>(ed), static_cast<CCmdTarget*>(main)}) {
      CheckRecorder ui;
      ui.m_nID = glimret::kCmdCharInfo;
      ui.DoUpdate(target, FALSE);
      EXPECT_EQ(ui.check, 1);
    }
    drv->Command(ed, glimret::kCmdCharInfo);
    EXPECT_FALSE(info->GetStyle() & WS_VISIBLE) << round;
    CheckRecorder ui;
    ui.m_nID = glimret::kCmdCharInfo;
    ui.DoUpdate(ed, FALSE);
    EXPECT_EQ(ui.check, 0);
  }
}

// The point-information tip: a mouse move over a point of the character
// shows its contour, number and position 200 ms later, 10 pixels right of
// and 5 below the cursor (the tip's padding of 4 and 2 pixels around the
// text); the release of the button hides it. With "Coordinate Popup" off,
// Shift held or the Pen tool, a move shows nothing.
TEST_F(EditorBarsTest, PointTipFollowsTheMouseOverTheCharacter) {
  const std::string lmr = Lmr10();
  ASSERT_FALSE(lmr.empty());
  CGlimretDoc* doc = drv->OpenFont(drv->CopyOf(lmr, "tip_lmr10.be"));
  ASSERT_NE(doc, nullptr);
  ViewCharEditor* ed = drv->OpenEditor(doc, 'g');
  ASSERT_NE(ed, nullptr);
  ASSERT_NE(ed->m_dataTip.GetSafeHwnd(), nullptr);  // made with the view
  GlimretSettings& settings = glimret::Settings();
  const std::int32_t popup = settings.m_currentDisplay.CoordinatePopup;
  settings.m_currentDisplay.CoordinatePopup = 1;
  // A point standing clear of the others by 40 units, away from a contour's end.
  const int n = static_cast<int>(ed->m_workChar.PointCount());
  auto at = [&](int i) {
    float x = 0, y = 0;
    std::int16_t kind = 0;
    EXPECT_NE(Molvar_GetZKPoint(&ed->m_workChar, &x, &y, &kind, i), 0);
    return std::pair<float, float>(x, y);
  };
  int pick = -1, pickContour = 0;
  for (int i = 0; i < n && pick < 0; ++i) {
    const auto [x, y] = at(i);
    bool clear = true;
    for (int j = 0; j < n && clear; ++j) {
      const auto [u, v] = at(j);
      if (j != i && std::hypot(u - x, v - y) < 40.0f) clear = false;
    }
    int c = 0, p = 0;
    if (clear && Molvar_FindZKPoint(&ed->m_workChar, x, y, &c, &p) && p == i + 1) pick = i, pickContour = c;
  }
  ASSERT_GE(pick, 0);
  const auto [px, py] = at(pick);
  char want[96];
  std::snprintf(want, sizeof want, "C=%3d P=%4d x=%6.1f,y=%6.1f", pickContour, pick + 1, px, py);

  // Off, Shift held and the Pen tool: nothing is set.
  settings.m_currentDisplay.CoordinatePopup = 0;
  drv->Move(ed, px, py);
  drv->Move(ed, px, py);
  EXPECT_EQ(ed->m_dataTip.Text(), "");
  settings.m_currentDisplay.CoordinatePopup = 1;
  drv->HoldKey(ed, VK_SHIFT);
  drv->Move(ed, px, py, MK_SHIFT);
  drv->Move(ed, px, py, MK_SHIFT);
  drv->ReleaseKey(ed, VK_SHIFT);
  EXPECT_EQ(ed->m_dataTip.Text(), "");
  const int tool = chared::PaletteTool();
  chared::SetPaletteTool(chared::kToolPen - 600);
  drv->Move(ed, px, py);
  drv->Move(ed, px, py);
  EXPECT_EQ(ed->m_dataTip.Text(), "");
  chared::SetPaletteTool(tool);

  // A tip starts disabled: the first move switches it on, the next sets it.
  drv->Move(ed, px, py);
  EXPECT_EQ(ed->m_dataTip.Text(), "");
  const auto start = std::chrono::steady_clock::now();
  drv->Move(ed, px, py);
  EXPECT_EQ(ed->m_dataTip.Text(), want);
  const CPoint client = ed->FontToClient(px, py);
  CPoint screen = client;
  ed->ClientToScreen(&screen);
  EXPECT_EQ(ed->m_dataTip.StoredPoint(), screen);
  EXPECT_FALSE(ed->m_dataTip.IsWindowVisible());
  ASSERT_TRUE(orl::gui::test::PumpUntil([&] { return ed->m_dataTip.IsWindowVisible() != FALSE; }, 3000));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count(), 190);
  CRect r;
  ed->m_dataTip.GetWindowRect(&r);
  EXPECT_EQ(r.TopLeft(), CPoint(screen.x - 4 + 10, screen.y - 2 + 5));
  EXPECT_EQ(TFXDataTip::CurrentTip(), &ed->m_dataTip);
  drv->Press(ed, px, py);
  drv->Release(ed, px, py);
  EXPECT_FALSE(ed->m_dataTip.IsWindowVisible());
  EXPECT_EQ(TFXDataTip::CurrentTip(), nullptr);
  settings.m_currentDisplay.CoordinatePopup = popup;
}

}  // namespace
}  // namespace chared::test
