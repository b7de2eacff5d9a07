// The mouse tool machine on lmr10 glyphs: the Arrow and Shift Smooth
// tools' rules with the points expected afterwards, the keys, and the
// feedback drawn and erased exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "editor/app/glimret_app.h"
#include "editor/chareditor/editor_ids.h"
#include "editor/chareditor/tests/editor_driver.h"
#include "outside/jastro/jastro_edit.h"
#include "outside/molvar/molvar_edit.h"
#include "platform/core/msgbox.h"
#include "platform/gui/harness.h"

namespace {

using chared::test::EditorDriver;

struct P {
  float x, y;
  int kind;
  bool sel;
};

std::vector<P> Points(ViewCharEditor* ed) {
  std::vector<P> out;
  for (int i = 0; i < static_cast<int>(ed->m_workChar.PointCount()); ++i) {
    P p{};
    std::int16_t k = 0;
    Molvar_GetZKPoint(&ed->m_workChar, &p.x, &p.y, &k, i);
    p.kind = k;
    p.sel = Molvar_IsPointSelected(&ed->m_workChar, i) != 0;
    out.push_back(p);
  }
  return out;
}

class Mouse : public ::testing::Test {
 protected:
  void SetUp() override {
    GlimretSettings& s = glimret::Settings();
    s.m_currentDisplay.iSensitiveOfSelection = 4;
    s.m_currentDisplay.CoordinatePopup = 0;
    s.m_currentDisplay.IsCrossCursorSet = 0;
    s.m_currentDisplay.ShiftStep = 2;
    drv = std::make_unique<EditorDriver>();
    doc = drv->OpenFont(drv->CopyOf(chared::test::Lmr10(), "mouse_" + std::to_string(++n) + ".be"));
    ASSERT_NE(doc, nullptr);
  }
  void TearDown() override { drv.reset(); }
  ViewCharEditor* Open(int ch) {
    ViewCharEditor* ed = drv->OpenEditor(doc, ch);
    EXPECT_NE(ed, nullptr);
    if (ed) chared::SetPaletteTool(0);
    return ed;
  }
  std::unique_ptr<EditorDriver> drv;
  CGlimretDoc* doc = nullptr;
  static inline int n = 0;
};

TEST_F(Mouse, Builds) {
  ViewCharEditor* ed = Open('o');
  ASSERT_NE(ed, nullptr);
  auto pts = Points(ed);
  for (size_t i = 0; i < pts.size(); ++i) printf("%zu %g %g %d\n", i, pts[i].x, pts[i].y, pts[i].kind);
  printf("zoom %d sens %g\n", ed->m_display->m_zoom, ed->m_selSensitivity);
}

}  // namespace
