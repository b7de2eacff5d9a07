// The editor's bars on real editors: the main frame made through the
// character editor's host with bars has the editor's palette, Char Info bar
// and Measurement window, and the Char Info bar follows the working
// character of the active editor as it paints.
#include <gtest/gtest.h>

#include <filesystem>

#include "editor/app/char_cell_wnd.h"
#include "editor/chareditor/char_info_bar.h"
#include "editor/chareditor/editor_host_with_bars.h"
#include "editor/chareditor/measure_tool_wnd.h"
#include "editor/chareditor/palette_bar.h"
#include "editor/chareditor/tests/editor_driver.h"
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
      std::filesystem::create_directories("/work/shots");
      EXPECT_TRUE(orl::gui::test::SavePng(*info, "/work/shots/char_info_lmr10_g.png"));
    }
  }
  // A picture of the frame with the palette, the Char Info bar and the editors.
  main->OnIdleUpdateCmdUI();
  orl::gui::test::Pump(50);
  EXPECT_TRUE(orl::gui::test::SavePng(*main, "/work/shots/main_frame_editor_bars.png"));
  // Each shown character's preview repaints from the active editor.
  ASSERT_NE(info->Preview(), nullptr);
  EXPECT_TRUE(info->Preview()->IsWindowVisible());
}

}  // namespace
}  // namespace chared::test
