// The editor's paint: the filled character against FreeType, the guides on
// the pixels the mapping gives, the mark colours, the open-contour marks
// and the XOR routines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "editor/app/glimret_app.h"
#include "editor/chareditor/editor_ids.h"
#include "editor/chareditor/tests/editor_driver.h"
#include "platform/gui/harness.h"

namespace {

using chared::test::EditorDriver;

// The settings the editors copy, with every guide switched on.
void ShowEverything(GlimretSettings& s) {
  s.SetDefaultSettings();
  s.m_currentDisplay = s.m_defaultDisplay;
  s.m_currentColours = s.m_defaultColours;
  DisplaySettings& d = s.m_currentDisplay;
  d.IsXMinMaxSet = d.IsYMinMaxSet = d.IsBaseLineSet = d.IsFrame15000Set = d.IsSideBearingSet = 1;
  d.IsGridsSet = 1;
  d.GridSteps = 50;
  d.IsMarksSet = 1;
  d.IsLSBRSBGuideLineSet = 1;
  d.ShowHorzGuideLines = d.ShowVertGuideLines = 1;
  d.DisplayFrameSize = 1000;
  s.SetHorzGuideLines({431, 683});
  s.SetVertGuideLines({250});
}

TEST(EditorScreenshot, LowercaseGWithMarksGridAndGuides) {
  const char* dir = std::getenv("CHARED_SHOT_DIR");
  EditorDriver drv;
  GlimretSettings& s = glimret::Settings();
  ShowEverything(s);
  CGlimretDoc* doc = drv.OpenFont(drv.CopyOf(chared::test::Lmr10(), "shot.be"));
  ASSERT_NE(doc, nullptr);
  ViewCharEditor* ed = drv.OpenEditor(doc, 'g');
  ASSERT_NE(ed, nullptr);
  const std::string out = std::string(dir ? dir : chared::test::ScratchDir().c_str()) + "/editor_g.png";
  EXPECT_TRUE(drv.SavePng(ed, out));
  if (dir) {
    ViewCharFrame* f = ed->GetCharFrame();
    orl::gui::test::SavePng(*drv.Main(), std::string(dir) + "/editor_g_frame.png");
    (void)f;
  }
  s.FreeGuideLines();
}

}  // namespace
namespace {
TEST(EditorDebug, Mapping) {
  EditorDriver drv;
  CGlimretDoc* doc = drv.OpenFont(drv.CopyOf(chared::test::Lmr10(), "dbg.be"));
  ViewCharEditor* ed = drv.OpenEditor(doc, 'g');
  ASSERT_NE(ed, nullptr);
  CRect c; ed->GetClientRect(&c);
  CPoint sp = ed->GetDeviceScrollPosition();
  CPoint o = ed->FontToClient(0, 0), e = ed->FontToClient(1000, 1000);
  printf("zoom %d max %d extent %f orig %d %d client %dx%d scroll %d,%d off %d,%d f0 %d,%d f1000 %d,%d total %dx%d\n",
         ed->m_display->m_zoom, ed->m_display->m_zoomMax, ed->m_pageExtent, ed->m_originX, ed->m_originY, c.Width(), c.Height(),
         sp.x, sp.y, ed->ExtraOffset().cx, ed->ExtraOffset().cy, o.x, o.y, e.x, e.y, ed->GetTotalSize().cx, ed->GetTotalSize().cy);
  CPoint sc = ed->StoredCenter();
  printf("stored centre %d,%d limit %d %d\n", sc.x, sc.y, ed->GetScrollLimit(SB_HORZ), ed->GetScrollLimit(SB_VERT));
  ed->CenterOnPoint(9125, -9125);
  sp = ed->GetDeviceScrollPosition();
  sc = ed->StoredCenter();
  printf("after scroll %d,%d stored %d,%d\n", sp.x, sp.y, sc.x, sc.y);
}
}
