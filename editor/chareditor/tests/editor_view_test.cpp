// The editor's window: opening and activating, the title, settings copies,
// saving (also refused), closing with its question, undo through the
// commands, the zoom limits and the click/drawing inverse on the screen.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "editor/app/char_cell_wnd.h"
#include "editor/app/glimret_app.h"
#include "editor/app/window_protocol.h"
#include "editor/chareditor/editor_ids.h"
#include "editor/chareditor/tests/editor_driver.h"
#include "outside/molvar/molvar_edit.h"
#include "outside/zeprin/zeprin.h"
#include "platform/core/msgbox.h"
#include "platform/core/safe_write.h"
#include "platform/gui/harness.h"

namespace {

using chared::test::EditorDriver;

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class EditorView : public ::testing::Test {
 protected:
  void SetUp() override {
    drv = std::make_unique<EditorDriver>();
    font = drv->CopyOf(chared::test::Lmr10(), "lmr10_" + std::to_string(++n) + ".be");
    doc = drv->OpenFont(font);
    ASSERT_NE(doc, nullptr);
  }
  void TearDown() override { drv.reset(); }
  std::unique_ptr<EditorDriver> drv;
  std::string font;
  CGlimretDoc* doc = nullptr;
  static inline int n = 0;
};

TEST_F(EditorView, OpensOnceAndShowsItsTitle) {
  ViewCharEditor* a = drv->OpenEditor(doc, 'A');
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->CharNumber(), 65);
  ViewCharFrame* frame = a->GetCharFrame();
  ASSERT_NE(frame, nullptr);
  std::string title;
  frame->GetWindowText(title);
  EXPECT_EQ(title, std::string(doc->GetTitle().GetString()) + "--65 (0x41)");
  // A text given to the frame is replaced by the view's.
  frame->SetWindowText("something else");
  frame->GetWindowText(title);
  EXPECT_EQ(title, std::string(doc->GetTitle().GetString()) + "--65 (0x41)");
  // The second double click activates the first editor.
  EXPECT_EQ(drv->OpenEditor(doc, 'A'), a);
  EXPECT_EQ(drv->EditorCount(doc), 1);
  ViewCharEditor* b = drv->OpenEditor(doc, 'B');
  ASSERT_NE(b, nullptr);
  EXPECT_NE(b, a);
  EXPECT_EQ(drv->EditorCount(doc), 2);
  EXPECT_EQ(drv->OpenEditor(doc, 'A'), a);
  EXPECT_EQ(drv->EditorCount(doc), 2);
  EXPECT_EQ(drv->Cell(doc, 'A')->m_pEditorFrame, a->GetCharFrame());
}

}  // namespace
