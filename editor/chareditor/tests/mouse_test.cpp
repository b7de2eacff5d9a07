// The mouse tool machine on lmr10 glyphs: the Arrow and Shift Smooth
// tools' rules with the points expected afterwards, the keys, and the
// feedback drawn and erased exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "editor/app/glimret_app.h"
#include "editor/chareditor/editor_ids.h"
#include "editor/chareditor/tests/editor_driver.h"
#include "memory/haspin/haspin.h"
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

// The font point the view sees for an event at (x, y).
CPoint Seen(ViewCharEditor* ed, float x, float y) { return ed->ClientToFont(ed->FontToClient(x, y)); }

// The first cubic section whose anchors are smooth or corners: its first point.
int CurveSection(const std::vector<P>& pts, int from = 0) {
  for (int i = from; i + 3 < static_cast<int>(pts.size()); ++i)
    if (pts[i].kind != 14 && pts[i + 1].kind == 14 && pts[i + 2].kind == 14 && pts[i + 3].kind != 14) return i;
  return -1;
}

double AngleBetween(const P& a, const P& m, const P& b) {
  // The turn at m from the direction a->m to m->b, degrees.
  const double a1 = std::atan2(m.y - a.y, m.x - a.x), a2 = std::atan2(b.y - m.y, b.x - m.x);
  double d = std::fabs(a1 - a2) * 180.0 / M_PI;
  if (d > 180) d = 360 - d;
  return d;
}

void Drag(EditorDriver& drv, ViewCharEditor* ed, float x0, float y0, float x1, float y1, int steps, UINT mods = 0) {
  drv.Press(ed, x0, y0, mods);
  for (int i = 1; i <= steps; ++i)
    drv.Move(ed, x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps, mods);
  drv.Release(ed, x1, y1, mods);
}

// Points 12/13 and 48/49 are corners of the glyph's cross bar, 11 a smooth
// anchor whose handle (10) is vertical.
TEST_F(Mouse, ArrowPressAndDragRules) {
  struct Row {
    const char* rule;
    std::vector<int> preselected;
    int pressed;
    UINT mods;
    float dx, dy;
    std::vector<int> moved;        // points that move with the cursor's travel
    std::vector<int> selectedAfter;
  };
  const Row rows[] = {
      {"a press on a selected point drags the whole selection", {12, 49}, 12, 0, 40, 25, {12, 49}, {12, 49}},
      {"a press on an unselected point selects and drags it alone", {49}, 13, 0, -30, 20, {13}, {13}},
      {"Shift on a corner drops the rest and drags it alone", {12, 49}, 48, MK_SHIFT, 30, 0, {48}, {48}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.rule);
    ViewCharEditor* ed = Open('o');
    ASSERT_NE(ed, nullptr);
    Molvar_DeSelectAllPoints(&ed->m_workChar);
    for (int i : r.preselected) Molvar_SelectPoint(&ed->m_workChar, i);
    const auto before = Points(ed);
    const P hit = before[r.pressed];
    const CPoint end = Seen(ed, hit.x + r.dx, hit.y + r.dy);
    // Shift matters at the press only (the drag keeps the free axis).
    const int depth = ed->UndoHistory().Index();
    drv->Press(ed, hit.x, hit.y, r.mods);
    for (int k = 1; k <= 5; ++k) drv->Move(ed, hit.x + r.dx * k / 5, hit.y + r.dy * k / 5);
    drv->Release(ed, hit.x + r.dx, hit.y + r.dy);
    const auto after = Points(ed);
    ASSERT_EQ(after.size(), before.size());
    const float mx = static_cast<float>(end.x) - hit.x, my = static_cast<float>(end.y) - hit.y;
    for (size_t i = 0; i < after.size(); ++i) {
      const bool moves = std::find(r.moved.begin(), r.moved.end(), static_cast<int>(i)) != r.moved.end();
      const bool sel = std::find(r.selectedAfter.begin(), r.selectedAfter.end(), static_cast<int>(i)) !=
                       r.selectedAfter.end();
      // A corner carries no handles here, so only the listed points move.
      EXPECT_FLOAT_EQ(after[i].x, before[i].x + (moves ? mx : 0)) << "point " << i;
      EXPECT_FLOAT_EQ(after[i].y, before[i].y + (moves ? my : 0)) << "point " << i;
      EXPECT_EQ(after[i].sel, sel) << "point " << i;
    }
    // One snapshot for the drag: one undo gives the character back.
    EXPECT_TRUE(ed->IsModified());
    // A fresh history: the drag took exactly one snapshot.
    if (&r == &rows[0]) EXPECT_EQ(ed->UndoHistory().Index(), depth + 1);
    drv->Command(ed, chared::kCmdUndo);
    const auto undone = Points(ed);
    for (size_t i = 0; i < undone.size(); ++i) EXPECT_FLOAT_EQ(undone[i].x, before[i].x);
    if (&r == &rows[0]) EXPECT_FALSE(ed->CanUndo());
    ed->SetModified(FALSE);
  }
}

TEST_F(Mouse, ShiftClickTogglesAndShiftDragKeepsTheAxis) {
  ViewCharEditor* ed = Open('o');
  ASSERT_NE(ed, nullptr);
  Molvar_DeSelectAllPoints(&ed->m_workChar);
  const auto before = Points(ed);
  const P p = before[12];
  // Shift+click toggles, twice back.
  drv->Press(ed, p.x, p.y, MK_SHIFT);
  drv->Release(ed, p.x, p.y, MK_SHIFT);
  EXPECT_TRUE(Points(ed)[12].sel);
  drv->Press(ed, p.x, p.y, MK_SHIFT);
  drv->Release(ed, p.x, p.y, MK_SHIFT);
  EXPECT_FALSE(Points(ed)[12].sel);
  EXPECT_FALSE(ed->CanUndo());
  // Shift during the drag: the axis the mouse moved less along stays.
  struct Row {
    float dx, dy;
    bool xFree;
  } rows[] = {{30, 10, true}, {5, 40, false}, {-25, -24, true}};
  for (const Row& r : rows) {
    const P q = Points(ed)[12];
    const CPoint end = Seen(ed, q.x + r.dx, q.y + r.dy);
    drv->Press(ed, q.x, q.y);
    drv->Move(ed, q.x + r.dx / 2, q.y + r.dy / 2, MK_SHIFT);
    drv->Move(ed, q.x + r.dx, q.y + r.dy, MK_SHIFT);
    drv->Release(ed, q.x + r.dx, q.y + r.dy, MK_SHIFT);
    const P a = Points(ed)[12];
    if (r.xFree) {
      EXPECT_FLOAT_EQ(a.x, static_cast<float>(end.x));
      EXPECT_FLOAT_EQ(a.y, q.y);
    } else {
      EXPECT_FLOAT_EQ(a.x, q.x);
      EXPECT_FLOAT_EQ(a.y, static_cast<float>(end.y));
    }
  }
}

TEST_F(Mouse, ShiftDragSlidesASmoothAnchorAlongItsTangent) {
  ViewCharEditor* ed = Open('o');
  ASSERT_NE(ed, nullptr);
  Molvar_DeSelectAllPoints(&ed->m_workChar);
  Molvar_SelectPoint(&ed->m_workChar, 49);
  const auto before = Points(ed);
  const P s = before[11], h = before[10];
  ASSERT_EQ(s.kind, 15);
  // Press with Shift (the point joins the selection), then drag across the
  // tangent: the point moves along it, the rest of the selection is dropped.
  drv->Press(ed, s.x, s.y, MK_SHIFT);
  drv->Move(ed, s.x + 20, s.y + 15, MK_SHIFT);
  drv->Move(ed, s.x + 40, s.y + 30, MK_SHIFT);
  drv->Release(ed, s.x + 40, s.y + 30, MK_SHIFT);
  const auto after = Points(ed);
  EXPECT_TRUE(after[11].sel);
  EXPECT_FALSE(after[49].sel);
  EXPECT_FLOAT_EQ(after[49].x, before[49].x);
  // Still on the vertical through its press position and its handle, and moved up.
  EXPECT_NEAR(after[11].x, s.x, 1.0);
  EXPECT_GT(after[11].y, s.y + 20);
  EXPECT_NEAR((after[11].x - h.x) * (s.y - h.y) - (after[11].y - h.y) * (s.x - h.x), 0.0, 40.0);
}

TEST_F(Mouse, RubberBandSelectsAndAddsWithShiftOrCtrl) {
  ViewCharEditor* ed = Open('o');
  ASSERT_NE(ed, nullptr);
  auto selected = [&] {
    std::vector<int> v;
    const auto pts = Points(ed);
    for (size_t i = 0; i < pts.size(); ++i)
      if (pts[i].sel) v.push_back(static_cast<int>(i));
    return v;
  };
  // A click on empty space selects nothing and drops the selection.
  Molvar_SelectPoint(&ed->m_workChar, 3);
  drv->Press(ed, 380, 500);
  drv->Release(ed, 380, 500);
  EXPECT_TRUE(selected().empty());
  // The band around the cross bar's right corners (12, 49).
  Drag(*drv, ed, 500, 320, 560, 390, 4);
  EXPECT_EQ(selected(), (std::vector<int>{12, 49}));
  EXPECT_FALSE(ed->CanUndo());
  // Without modifiers a new band replaces it; with Shift or Ctrl it adds.
  Drag(*drv, ed, 200, 320, 250, 390, 4);
  EXPECT_EQ(selected(), (std::vector<int>{13, 48}));
  Drag(*drv, ed, 500, 320, 560, 390, 4, MK_SHIFT);
  EXPECT_EQ(selected(), (std::vector<int>{12, 13, 48, 49}));
  Molvar_DeSelectAllPoints(&ed->m_workChar);
  Molvar_SelectPoint(&ed->m_workChar, 0);
  std::vector<int> expected = selected();  // the start with its closing copy
  expected.insert(expected.begin() + 1, {12, 49});
  // Ctrl on empty space first looks for a curve section (none here).
  orl::MessageBoxRecorder boxes({IDOK});
  Drag(*drv, ed, 500, 320, 560, 390, 4, MK_CONTROL);
  EXPECT_EQ(selected(), expected);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "Please select bezier curve section");
}

TEST_F(Mouse, AltAsksAndCtrlAltInserts) {
  ViewCharEditor* ed = Open('o');
  ASSERT_NE(ed, nullptr);
  const auto before = Points(ed);
  const int s = CurveSection(before);
  ASSERT_GE(s, 0);
  // A point on the curve at t = 0.5.
  const float cx = (before[s].x + 3 * before[s + 1].x + 3 * before[s + 2].x + before[s + 3].x) / 8;
  const float cy = (before[s].y + 3 * before[s + 1].y + 3 * before[s + 2].y + before[s + 3].y) / 8;
  {
    // No: nothing changes; also on empty space the question comes.
    orl::MessageBoxRecorder boxes({IDNO, IDNO});
    drv->HoldKey(ed, VK_MENU);
    drv->Press(ed, cx, cy);
    drv->Release(ed, cx, cy);
    drv->Press(ed, 380, 500);
    drv->Release(ed, 380, 500);
    drv->ReleaseKey(ed, VK_MENU);
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[0].text, "Change Curve <-> Line ?");
    EXPECT_EQ(Points(ed).size(), before.size());
    EXPECT_FALSE(ed->CanUndo());
  }
  {
    // Yes: the section under the cursor becomes a line.
    orl::MessageBoxRecorder boxes({IDYES});
    drv->HoldKey(ed, VK_MENU);
    drv->Press(ed, cx, cy);
    drv->Release(ed, cx, cy);
    drv->ReleaseKey(ed, VK_MENU);
    EXPECT_EQ(boxes.boxes().size(), 1u);
    const auto after = Points(ed);
    EXPECT_EQ(after.size() + 2, before.size());
    EXPECT_TRUE(ed->CanUndo());
    drv->Command(ed, chared::kCmdUndo);
    EXPECT_EQ(Points(ed).size(), before.size());
  }
  {
    // Ctrl+Alt inserts an anchor on the section without a question.
    orl::MessageBoxRecorder boxes;
    drv->HoldKey(ed, VK_MENU);
    drv->HoldKey(ed, VK_CONTROL);
    drv->Press(ed, cx, cy, MK_CONTROL);
    drv->Release(ed, cx, cy, MK_CONTROL);
    drv->ReleaseKey(ed, VK_CONTROL);
    drv->ReleaseKey(ed, VK_MENU);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(Points(ed).size(), before.size() + 3);
  }
}

TEST_F(Mouse, CtrlDragsTheHandlesOfACurveSection) {
  ViewCharEditor* ed = Open('o');
  ASSERT_NE(ed, nullptr);
  const auto before = Points(ed);
  const int s = CurveSection(before);
  ASSERT_GE(s, 0);
  const P a = before[s], c1 = before[s + 1], c2 = before[s + 2], b = before[s + 3];
  const float cx = (a.x + 3 * c1.x + 3 * c2.x + b.x) / 8, cy = (a.y + 3 * c1.y + 3 * c2.y + b.y) / 8;
  // Messages for a press far from every section and on a straight one.
  {
    orl::MessageBoxRecorder boxes({IDOK, IDOK, IDOK});
    drv->Press(ed, 380, 500, MK_CONTROL);
    drv->Release(ed, 380, 500, MK_CONTROL);
    const P l0 = before[12], l1 = before[13];
    drv->Press(ed, (l0.x + l1.x) / 2, l0.y, MK_CONTROL);
    drv->Release(ed, (l0.x + l1.x) / 2, l0.y, MK_CONTROL);
    // On the cross bar's line but 40 units beyond its end: no section there.
    drv->Press(ed, l0.x + 40, l0.y, MK_CONTROL);
    drv->Release(ed, l0.x + 40, l0.y, MK_CONTROL);
    ASSERT_EQ(boxes.boxes().size(), 3u);
    EXPECT_EQ(boxes.boxes()[0].text, "Please select bezier curve section");
    EXPECT_EQ(boxes.boxes()[1].text, "Please click on curved bezier section");
    EXPECT_EQ(boxes.boxes()[2].text, "Please select bezier curve section");
    EXPECT_FALSE(ed->CanUndo());
  }
  Drag(*drv, ed, cx, cy, cx + 25, cy - 20, 6, MK_CONTROL);
  const auto after = Points(ed);
  // The anchors stay; each control stays on its handle line.
  EXPECT_FLOAT_EQ(after[s].x, a.x);
  EXPECT_FLOAT_EQ(after[s].y, a.y);
  EXPECT_FLOAT_EQ(after[s + 3].x, b.x);
  EXPECT_FLOAT_EQ(after[s + 3].y, b.y);
  auto offLine = [](const P& p, const P& l0, const P& l1) {
    const double len = std::hypot(l1.x - l0.x, l1.y - l0.y);
    return std::fabs((p.x - l0.x) * (l1.y - l0.y) - (p.y - l0.y) * (l1.x - l0.x)) / len;
  };
  EXPECT_LT(offLine(after[s + 1], a, c1), 1.5);
  EXPECT_LT(offLine(after[s + 2], c2, b), 1.5);
  EXPECT_TRUE(after[s + 1].x != c1.x || after[s + 1].y != c1.y);
  drv->Command(ed, chared::kCmdUndo);
  EXPECT_FALSE(ed->CanUndo());
}

TEST_F(Mouse, ShiftSmoothKeepsSmoothAnchorsCollinear) {
  ViewCharEditor* ed = Open('o');
  ASSERT_NE(ed, nullptr);
  chared::SetPaletteTool(chared::kToolShiftSmooth - 600);
  const auto before = Points(ed);
  // Control 10 is the incoming handle of the smooth anchor 11, 12 follows it
  // as a corner; find a smooth anchor with controls on both sides instead.
  int m = -1;
  for (int i = 1; i + 1 < static_cast<int>(before.size()); ++i)
    if (before[i].kind == 15 && before[i - 1].kind == 14 && before[i + 1].kind == 14) {
      m = i;
      break;
    }
  ASSERT_GE(m, 0);
  Molvar_DeSelectAllPoints(&ed->m_workChar);
  const P h = before[m - 1];
  Drag(*drv, ed, h.x, h.y, h.x + 30, h.y - 25, 8);
  const auto after = Points(ed);
  EXPECT_TRUE(after[m - 1].x != h.x || after[m - 1].y != h.y);
  EXPECT_FLOAT_EQ(after[m].x, before[m].x);
  EXPECT_LT(AngleBetween(after[m - 1], after[m], after[m + 1]), 0.01);
}

TEST_F(Mouse, SlowDragsLandOnTheCursor) {
  ViewCharEditor* ed = Open('o');
  ASSERT_NE(ed, nullptr);
  Molvar_DeSelectAllPoints(&ed->m_workChar);
  const P p = Points(ed)[49];
  drv->Press(ed, p.x, p.y);
  for (int k = 1; k <= 120; ++k) {
    const float x = p.x + 0.7f * k, y = p.y - 0.45f * k;
    drv->Move(ed, x, y);
    const CPoint seen = Seen(ed, x, y);
    const P now = Points(ed)[49];
    ASSERT_FLOAT_EQ(now.x, static_cast<float>(seen.x)) << k;
    ASSERT_FLOAT_EQ(now.y, static_cast<float>(seen.y)) << k;
  }
  drv->Release(ed, p.x + 84, p.y - 54);
  drv->Command(ed, chared::kCmdUndo);
  EXPECT_FLOAT_EQ(Points(ed)[49].x, p.x);
  EXPECT_FALSE(ed->CanUndo());
}

TEST_F(Mouse, KeysNudgeAndSpaceHoldsMoveScreen) {
  ViewCharEditor* ed = Open('o');
  ASSERT_NE(ed, nullptr);
  ed->m_settings.display.ShiftStep = 3;
  // No selection: nothing moves, no snapshot.
  Molvar_DeSelectAllPoints(&ed->m_workChar);
  drv->Key(ed, VK_RIGHT);
  EXPECT_FALSE(ed->CanUndo());
  Molvar_SelectPoint(&ed->m_workChar, 12);
  struct Row {
    std::vector<UINT> held;
    UINT key;
    float dx, dy;
  } rows[] = {
      {{}, VK_RIGHT, 3, 0},          {{}, VK_UP, 0, 3},
      {{VK_SHIFT}, VK_RIGHT, 30, 0}, {{VK_SHIFT, VK_TAB}, VK_LEFT, -150, 0},
      {{VK_TAB}, VK_DOWN, 0, -3},
  };
  for (const Row& r : rows) {
    const P before = Points(ed)[12];
    for (UINT k : r.held) drv->HoldKey(ed, k);
    drv->Key(ed, r.key);
    for (auto it = r.held.rbegin(); it != r.held.rend(); ++it) drv->ReleaseKey(ed, *it);
    const P after = Points(ed)[12];
    EXPECT_FLOAT_EQ(after.x - before.x, r.dx) << r.key;
    EXPECT_FLOAT_EQ(after.y - before.y, r.dy) << r.key;
  }
  // Space holds Move screen and gives the tool back.
  chared::SetPaletteTool(chared::kToolShiftSmooth - 600);
  drv->HoldKey(ed, VK_SPACE);
  EXPECT_EQ(ed->GetCurrentTool(), chared::kToolMoveScreen);
  drv->ReleaseKey(ed, VK_SPACE);
  EXPECT_EQ(ed->GetCurrentTool(), chared::kToolShiftSmooth);
  // A remembered value that is no tool gives the Arrow.
  drv->HoldKey(ed, VK_SPACE);
  ed->m_prevTool = 650;
  drv->ReleaseKey(ed, VK_SPACE);
  EXPECT_EQ(ed->GetCurrentTool(), chared::kToolArrow);
  // Delete removes the selected points.
  const size_t count = Points(ed).size();
  drv->Key(ed, VK_DELETE);
  EXPECT_LT(Points(ed).size(), count);
}



std::vector<int> Selected(ViewCharEditor* ed) {
  std::vector<int> v;
  const auto pts = Points(ed);
  for (size_t i = 0; i < pts.size(); ++i)
    if (pts[i].sel) v.push_back(static_cast<int>(i));
  return v;
}

std::vector<int> Span(int from, int to) {
  std::vector<int> v;
  for (int i = from; i <= to; ++i) v.push_back(i);
  return v;
}

TEST_F(Mouse, CurveKeyPicksSectionsAndRanges) {
  ViewCharEditor* ed = Open('o');
  ASSERT_NE(ed, nullptr);
  const auto pts = Points(ed);
  const int s = CurveSection(pts, 1);  // away from the contour's start
  ASSERT_GE(s, 1);
  const P a = pts[s], c1 = pts[s + 1], c2 = pts[s + 2], b = pts[s + 3];
  const float cx = (a.x + 3 * c1.x + 3 * c2.x + b.x) / 8, cy = (a.y + 3 * c1.y + 3 * c2.y + b.y) / 8;
  auto click = [&](float x, float y, UINT mods) {
    drv->Press(ed, x, y, mods);
    drv->Release(ed, x, y, mods);
  };
  drv->HoldKey(ed, 'X');
  // A curve section is selected whole, alone; picking it again keeps it.
  Molvar_DeSelectAllPoints(&ed->m_workChar);
  Molvar_SelectPoint(&ed->m_workChar, 49);
  click(cx, cy, 0);
  EXPECT_EQ(Selected(ed), Span(s, s + 3));
  EXPECT_EQ(ed->m_curPoint, s + 3);
  click(cx, cy, 0);
  EXPECT_EQ(Selected(ed), Span(s, s + 3));
  // With Shift the rest of the selection stays, and a selected curve is
  // deselected.
  Molvar_SelectPoint(&ed->m_workChar, 49);
  click(cx, cy, MK_SHIFT);
  EXPECT_EQ(Selected(ed), (std::vector<int>{49}));
  click(cx, cy, MK_SHIFT);
  std::vector<int> want = Span(s, s + 3);
  want.push_back(49);
  EXPECT_EQ(Selected(ed), want);
  // A straight section selects its two ends.
  Molvar_DeSelectAllPoints(&ed->m_workChar);
  click((pts[12].x + pts[13].x) / 2, pts[12].y, 0);
  EXPECT_EQ(Selected(ed), (std::vector<int>{12, 13}));
  // Far from every section nothing happens.
  Molvar_DeSelectAllPoints(&ed->m_workChar);
  click(380, 500, MK_SHIFT);
  EXPECT_TRUE(Selected(ed).empty());
  drv->ReleaseKey(ed, 'X');
  // Shift with the curve key on a point: the range from the last clicked one.
  Molvar_DeSelectAllPoints(&ed->m_workChar);
  click(pts[13].x, pts[13].y, 0);
  drv->HoldKey(ed, 'X');
  click(pts[48].x, pts[48].y, MK_SHIFT);
  EXPECT_EQ(Selected(ed), Span(13, 48));
  drv->ReleaseKey(ed, 'X');
  // Backwards it runs round the contour's end.
  Molvar_DeSelectAllPoints(&ed->m_workChar);
  click(pts[48].x, pts[48].y, 0);
  drv->HoldKey(ed, 'X');
  click(pts[13].x, pts[13].y, MK_SHIFT);
  drv->ReleaseKey(ed, 'X');
  std::vector<int> round = Span(0, 13);
  for (int i : Span(48, static_cast<int>(pts.size()) - 1)) round.push_back(i);
  EXPECT_EQ(Selected(ed), round);
  EXPECT_FALSE(ed->CanUndo());
}

TEST_F(Mouse, CtrlOnAPointTogglesItsAnchorLabel) {
  ViewCharEditor* ed = Open('o');
  ASSERT_NE(ed, nullptr);
  orl::MessageBoxRecorder boxes;
  const P p = Points(ed)[11];
  ASSERT_EQ(p.kind, 15);
  drv->Press(ed, p.x, p.y, MK_CONTROL);
  drv->Release(ed, p.x, p.y, MK_CONTROL);
  EXPECT_EQ(Points(ed)[11].kind, 13);
  EXPECT_TRUE(boxes.boxes().empty());
  drv->Command(ed, chared::kCmdUndo);
  EXPECT_EQ(Points(ed)[11].kind, 15);
  EXPECT_FALSE(ed->CanUndo());
}

TEST_F(Mouse, ZoomKeysAndShiftSmoothNudges) {
  ViewCharEditor* ed = Open('o');
  ASSERT_NE(ed, nullptr);
  glimret::Settings().m_currentDisplay.fZoomFactor = 2;
  const int zoom = ed->m_display->m_zoom;
  drv->Key(ed, 'U');
  EXPECT_EQ(ed->m_display->m_zoom, zoom * 2);
  drv->Key(ed, 'D');
  EXPECT_EQ(ed->m_display->m_zoom, zoom);
  // Shift Smooth: the handle moves and its smooth anchor stays in line.
  chared::SetPaletteTool(chared::kToolShiftSmooth - 600);
  const auto before = Points(ed);
  int m = -1;
  for (int i = 1; i + 1 < static_cast<int>(before.size()) && m < 0; ++i)
    if (before[i].kind == 15 && before[i - 1].kind == 14 && before[i + 1].kind == 14) m = i;
  ASSERT_GE(m, 0);
  Molvar_DeSelectAllPoints(&ed->m_workChar);
  Molvar_SelectPoint(&ed->m_workChar, m - 1);
  ed->m_settings.display.ShiftStep = 4;
  drv->HoldKey(ed, VK_SHIFT);
  drv->Key(ed, VK_UP);
  drv->ReleaseKey(ed, VK_SHIFT);
  const auto after = Points(ed);
  EXPECT_FLOAT_EQ(after[m - 1].y, before[m - 1].y + 40);
  EXPECT_LT(AngleBetween(after[m - 1], after[m], after[m + 1]), 0.01);
}

QImage Screen(ViewCharEditor* ed) {
  // What the window shows now, without painting it again.
  orl::gui::test::Pump();
  CRect client;
  ed->GetClientRect(&client);
  return orl::gui::test::GrabWindow(*ed).copy(0, 0, client.Width(), client.Height()).convertToFormat(
      QImage::Format_RGB32);
}

TEST_F(Mouse, DragFeedbackIsDrawnOnceAndErasesExactly) {
  ViewCharEditor* ed = Open('o');
  ASSERT_NE(ed, nullptr);
  for (int marks : {0, 1}) {
    SCOPED_TRACE(marks);
    ed->m_settings.display.IsMarksSet = marks;
    Molvar_DeSelectAllPoints(&ed->m_workChar);
    Molvar_SelectPoint(&ed->m_workChar, 49);
    const QImage painted = drv->Grab(ed);
    const ZKCharData atPress = ed->m_workChar;
    const P p = Points(ed)[49];
    drv->Press(ed, p.x, p.y);
    drv->Move(ed, p.x + 20, p.y + 12);
    drv->Move(ed, p.x + 35, p.y + 30);
    const QImage dragged = Screen(ed);
    EXPECT_NE(dragged, painted);
    // The feedback of the press position and of the dragged one, each drawn
    // once more, take the window back to the paint before the drag.
    {
      CClientDC dc(ed);
      ed->OnPrepareDC(&dc);
      ed->DrawDraggedContours(&dc, 0);
      ZKCharData now = ed->m_workChar;
      ed->m_workChar = atPress;
      ed->DrawDraggedContours(&dc, 0);
      ed->m_workChar = now;
    }
    EXPECT_EQ(Screen(ed), painted);
    drv->Release(ed, p.x + 35, p.y + 30);
    drv->Command(ed, chared::kCmdUndo);
  }
}

TEST_F(Mouse, RubberBandFeedbackMatchesTheRepaintAndErasesExactly) {
  ViewCharEditor* ed = Open('o');
  ASSERT_NE(ed, nullptr);
  Molvar_DeSelectAllPoints(&ed->m_workChar);
  const QImage painted = drv->Grab(ed);
  drv->Press(ed, 380, 500);
  drv->Move(ed, 420, 450);
  drv->Move(ed, 470, 420);
  const QImage banded = Screen(ed);
  EXPECT_NE(banded, painted);
  // A full repaint draws the band where the feedback shows it.
  EXPECT_EQ(drv->Grab(ed), banded);
  {
    CClientDC dc(ed);
    ed->OnPrepareDC(&dc);
    ed->DrawDragRect(&dc, ed->m_dragRect);
  }
  const QImage erased = Screen(ed);
  drv->Release(ed, 470, 420);
  // Erased, the band leaves the picture the release repaints.
  EXPECT_EQ(erased, drv->Grab(ed));
}


// The character's blocks agree with its header and contour table: the
// contours' counts add up to the point count, each contour starts with a
// start point, kinds are known, coordinates finite and the blocks large
// enough. Empty text when it is well formed.
std::string Malformed(ZKCharData& ch) {
  const int n = static_cast<int>(ch.PointCount());
  if (ch.m_nContours < 0) return "negative contour count";
  if (n == 0) return ch.m_nContours == 0 ? "" : "contours without points";
  if (GlobalSize(ch.m_hKind) < static_cast<size_t>(n) * 2 || GlobalSize(ch.m_hX) < static_cast<size_t>(n) * 4 ||
      GlobalSize(ch.m_hY) < static_cast<size_t>(n) * 4 ||
      GlobalSize(ch.m_hContours) < static_cast<size_t>(ch.m_nContours) * sizeof(ContourEntry))
    return "blocks shorter than the counts";
  const int directory = 2 + 6 * ch.m_nContours;
  if (ch.m_header[ZKCharData::kDirectoryBlock] * 2048 + ch.m_header[ZKCharData::kDirectoryWord] != directory)
    return "directory length " + std::to_string(ch.m_header[ZKCharData::kDirectoryWord]) + " for " +
           std::to_string(ch.m_nContours) + " contours";
  HandleClass hc(ch.m_hContours, 1), hk(ch.m_hKind, 1), hx(ch.m_hX, 1), hy(ch.m_hY, 1);
  const auto* c = static_cast<const ContourEntry*>(hc.Lock());
  const auto* k = static_cast<const std::int16_t*>(hk.Lock());
  const auto* x = static_cast<const float*>(hx.Lock());
  const auto* y = static_cast<const float*>(hy.Lock());
  if (!c || !k || !x || !y) return "blocks do not lock";
  int first = 0;
  for (int j = 0; j < ch.m_nContours; ++j) {
    if (c[j].points == 0) return "empty contour";
    if (first >= n || k[first] != 12) return "contour " + std::to_string(j) + " does not start with 12";
    first += c[j].points;
  }
  if (first != n) return "contour counts " + std::to_string(first) + " for " + std::to_string(n) + " points";
  for (int j = 0; j < n; ++j) {
    if (k[j] < 12 || k[j] > 15) return "kind " + std::to_string(k[j]);
    if (!std::isfinite(x[j]) || !std::isfinite(y[j])) return "coordinate not finite";
  }
  return "";
}

struct Loaded {
  std::vector<P> points;
  std::vector<std::uint16_t> header;
};

Loaded Snapshot(ViewCharEditor* ed) {
  Loaded l{Points(ed), {}};
  for (auto& p : l.points) p.sel = false;
  l.header.assign(ed->m_workChar.m_header, ed->m_workChar.m_header + ZKCharData::kHeaderWords);
  return l;
}

bool Same(const Loaded& a, const Loaded& b) {
  if (a.points.size() != b.points.size() || a.header != b.header) return false;
  for (size_t i = 0; i < a.points.size(); ++i)
    if (a.points[i].x != b.points[i].x || a.points[i].y != b.points[i].y || a.points[i].kind != b.points[i].kind)
      return false;
  return true;
}

// Random presses, moves, releases and keys with random modifiers and held
// keys over lmr10 glyphs: the character stays well formed after every
// event, and undoing every change gives the loaded character back.
TEST_F(Mouse, MonkeyKeepsTheCharacterWellFormed) {
  std::mt19937 rng(4711);
  orl::MessageBoxRecorder boxes;
  const int glyphs[] = {'o', 'a', 'g', 'A'};
  const UINT keys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_DELETE, 'U', 'D'};
  // The tools of this machine and two that take no modal tracking (the
  // trackers' tools have their own monkey test).
  const int tools[] = {600, 607, 600, 607, 602, 612};
  int events = 0;
  for (int glyph : glyphs) {
    ViewCharEditor* ed = Open(glyph);
    ASSERT_NE(ed, nullptr);
    ed->m_settings.display.IsMarksSet = glyph == 'a';
    ed->m_settings.display.IsCrossCursorSet = glyph == 'g';
    ASSERT_EQ(Malformed(ed->m_workChar), "");
    const Loaded loaded = Snapshot(ed);
    for (int round = 0; round < 2; ++round) {
      for (int e = 0; e < 400; ++e, ++events) {
        for (int i = 0; i < 100; ++i) boxes.push_answer(rng() % 2 ? IDYES : IDNO);
        const auto pts = Points(ed);
        float x = static_cast<float>(rng() % 900) - 100, y = static_cast<float>(rng() % 900) - 200;
        if (!pts.empty() && rng() % 3 == 0) {
          const P& q = pts[rng() % pts.size()];
          x = q.x;
          y = q.y;
        }
        const UINT mods = (rng() % 3 == 0 ? MK_SHIFT : 0) | (rng() % 5 == 0 ? MK_CONTROL : 0);
        switch (rng() % 12) {
          case 0: case 1: drv->Press(ed, x, y, mods); break;
          case 2: case 3: case 4: case 5: drv->Move(ed, x, y, mods); break;
          case 6: case 7: drv->Release(ed, x, y, mods); break;
          case 8: {
            const UINT k = keys[rng() % std::size(keys)];
            if (rng() % 2) drv->HoldKey(ed, VK_SHIFT);
            if (rng() % 3 == 0) drv->HoldKey(ed, VK_TAB);
            drv->Key(ed, k);
            drv->ReleaseKey(ed, VK_TAB);
            drv->ReleaseKey(ed, VK_SHIFT);
            break;
          }
          case 9: {
            const UINT held = rng() % 2 ? UINT('X') : UINT(VK_MENU);
            drv->HoldKey(ed, held);
            drv->Press(ed, x, y, mods);
            drv->Move(ed, x + 7, y - 5, mods);
            drv->Release(ed, x + 7, y - 5, mods);
            drv->ReleaseKey(ed, held);
            break;
          }
          case 10: drv->Command(ed, static_cast<UINT>(tools[rng() % std::size(tools)])); break;
          default:
            // Space held and let go: Move screen and back to the tool before.
            drv->HoldKey(ed, VK_SPACE);
            drv->ReleaseKey(ed, VK_SPACE);
            break;
        }
        ASSERT_EQ(Malformed(ed->m_workChar), "") << "glyph " << glyph << " event " << e;
      }
      drv->ReleaseKey(ed, VK_SPACE);
      drv->Release(ed, 0, 0);
      chared::SetPaletteTool(0);
      // Back to the loaded character when the history kept every change.
      if (ed->UndoHistory().Count() < CharUndoHistory::kMaxEntries) {
        for (int guard = 0; ed->CanUndo() && guard < 100; ++guard) drv->Command(ed, chared::kCmdUndo);
        EXPECT_TRUE(Same(Snapshot(ed), loaded)) << "glyph " << glyph;
      }
    }
  }
  EXPECT_GT(events, 3000);
}

}  // namespace
