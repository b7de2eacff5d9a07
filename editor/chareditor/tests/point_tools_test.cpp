// The point and contour tools on lmr10 glyphs: Delete Point takes the
// nearest point at any distance with the selection, Change Label's
// questions and changes, Fit point to guide line (also of a start with its
// closing point), Adjust Baseline, I Disconnection's picks, each change
// after one undo snapshot.
#include "editor/chareditor/point_tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "outside/contourcheck/tests/real_fonts.h"
#include "outside/molvar/molvar_edit.h"

namespace {

using chared::PointTools;

struct P {
  float x, y;
  std::int16_t kind;
};
std::vector<P> Points(ZKCharData& ch) {
  std::vector<P> out(ch.PointCount());
  for (size_t i = 0; i < out.size(); ++i)
    Molvar_GetZKPoint(&ch, &out[i].x, &out[i].y, &out[i].kind, static_cast<int>(i));
  return out;
}

class PointToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    const std::string path = contourcheck::test::be_font("lmr10", &why);
    ASSERT_FALSE(path.empty()) << why;
    contourcheck::test::FontReader reader(path, false);
    const auto dump = contourcheck::test::load_dump(contourcheck::test::font_dump("lmr10"));
    for (const auto& g : dump)
      if (g.index == 60 && !g.points.kinds.empty() && reader.read(g.number(), ch) == 0) break;
    ASSERT_GT(ch.PointCount(), 8u);
    tools.pushUndo = [this] { return ++undos, true; };
  }
  int FirstOfKind(std::int16_t kind, int from = 1) {
    std::vector<P> p = Points(ch);
    for (int i = from; i < static_cast<int>(p.size()); ++i)
      if (p[static_cast<size_t>(i)].kind == kind) return i;
    return -1;
  }
  ZKCharData ch;
  PointTools tools;
  int undos = 0;
};

TEST_F(PointToolsTest, DeletePointTakesTheNearestWithTheSelection) {
  const std::vector<P> before = Points(ch);
  // Far below and left of everything: the nearest point still goes.
  const float fx = -5000, fy = -5000;
  size_t nearest = 0;
  for (size_t i = 0; i < before.size(); ++i)
    if (std::hypot(before[i].x - fx, before[i].y - fy) < std::hypot(before[nearest].x - fx, before[nearest].y - fy))
      nearest = i;
  const int other = FirstOfKind(13, static_cast<int>(nearest) + 2);
  ASSERT_GE(other, 0);
  Molvar_SelectPoint(&ch, other);
  ASSERT_TRUE(tools.DeletePoint(&ch, fx, fy, false));
  EXPECT_EQ(undos, 1);
  const std::vector<P> after = Points(ch);
  EXPECT_LT(after.size(), before.size() - 1);  // both went
  auto present = [&](const P& q) {
    for (const P& a : after)
      if (a.x == q.x && a.y == q.y) return true;
    return false;
  };
  EXPECT_FALSE(present(before[static_cast<size_t>(other)]));
  EXPECT_FALSE(Molvar_HasSelectedPoint(&ch));
  ZKCharData empty;
  EXPECT_FALSE(tools.DeletePoint(&empty, 0, 0, false));
}

TEST_F(PointToolsTest, ChangeLabelQuestionsAndChanges) {
  struct Q {
    bool ctrl, shift;
    const char* text;
  } questions[] = {
      {true, true, "Change Anchor Point <-> Smooth Anchor ?"},  // Ctrl wins
      {true, false, "Change Anchor Point <-> Smooth Anchor ?"},
      {false, true, "Change Startpoint to this point ?"},
      {false, false, "Change Curve <-> Line ?"},
  };
  for (const Q& q : questions) EXPECT_EQ(PointTools::ChangeLabelQuestion(q.ctrl, q.shift), q.text);

  // Shift on a start or a control point only deselects.
  const std::vector<P> before = Points(ch);
  for (int point : {0, FirstOfKind(14)}) {
    ASSERT_GE(point, 0);
    Molvar_SelectPoint(&ch, 3);
    EXPECT_FALSE(tools.ChangeLabel(&ch, point, false, true, 0, 0));
    EXPECT_FALSE(Molvar_HasSelectedPoint(&ch));
    const std::vector<P> now = Points(ch);
    ASSERT_EQ(now.size(), before.size());
    for (size_t i = 0; i < now.size(); ++i) EXPECT_TRUE(now[i].x == before[i].x && now[i].kind == before[i].kind);
  }
  // Shift on an anchor makes it the start of its contour.
  int anchor = -1;
  const int end0 = Molvar_FindEndPoint(&ch, 0);
  for (int i = 1; i < end0; ++i)
    if (before[static_cast<size_t>(i)].kind == 13 || before[static_cast<size_t>(i)].kind == 15) anchor = i;
  ASSERT_GT(anchor, 0);
  ASSERT_TRUE(tools.ChangeLabel(&ch, anchor, false, true, 0, 0));
  P start{};
  Molvar_GetZKPoint(&ch, &start.x, &start.y, &start.kind, 0);
  EXPECT_EQ(start.x, before[static_cast<size_t>(anchor)].x);
  EXPECT_EQ(start.y, before[static_cast<size_t>(anchor)].y);
  EXPECT_EQ(start.kind, 12);
  // Ctrl exchanges corner and smooth anchor.
  const int corner = FirstOfKind(13);
  ASSERT_GT(corner, 0);
  ASSERT_TRUE(tools.ChangeLabel(&ch, corner, true, true, 0, 0));
  EXPECT_EQ(Points(ch)[static_cast<size_t>(corner)].kind, 15);
}

TEST_F(PointToolsTest, FitPointToGuideLine) {
  const std::vector<P> before = Points(ch);
  // Shift before any vertical guide point changes nothing.
  EXPECT_FALSE(tools.FitPoint(&ch, 3, false, true));
  EXPECT_EQ(undos, 0);
  const int guide = 2, moved = 5;
  EXPECT_FALSE(tools.FitPoint(&ch, guide, false, false));  // chooses the vertical line
  EXPECT_EQ(tools.m_fitPointV, guide);
  ASSERT_TRUE(tools.FitPoint(&ch, moved, false, true));
  std::vector<P> now = Points(ch);
  EXPECT_EQ(now[moved].x, before[guide].x);
  EXPECT_EQ(now[moved].y, before[moved].y);
  // Ctrl: the horizontal line, y only. A start point takes its closing
  // point along.
  EXPECT_FALSE(tools.FitPoint(&ch, guide, true, false));
  ASSERT_TRUE(tools.FitPoint(&ch, 0, true, true));
  now = Points(ch);
  const int end = Molvar_FindEndPoint(&ch, 0);
  EXPECT_EQ(now[0].y, before[guide].y);
  EXPECT_EQ(now[static_cast<size_t>(end)].y, before[guide].y);
  EXPECT_EQ(now[static_cast<size_t>(end)].x, now[0].x);
  EXPECT_EQ(undos, 2);
}

TEST_F(PointToolsTest, AdjustBaselineAndDisconnectionPicks) {
  // Two picks: the outline turns so that they lie level at y = 0.
  const int a = 0, b = FirstOfKind(13, 2);
  ASSERT_GT(b, 0);
  EXPECT_FALSE(tools.AdjustBaselinePick(&ch, a));
  EXPECT_EQ(tools.m_pickFirst, a);
  EXPECT_TRUE(tools.AdjustBaselinePick(&ch, b));
  std::vector<P> now = Points(ch);
  EXPECT_NEAR(now[a].y, 0, 0.01);
  EXPECT_NEAR(now[static_cast<size_t>(b)].y, 0, 0.01);
  EXPECT_EQ(tools.m_pickFirst, -1);
  EXPECT_EQ(undos, 1);

  // One pick, then a drag: nothing at the release, the pick stays.
  const unsigned n = ch.PointCount();
  EXPECT_FALSE(tools.DisconnectPick(&ch, 4, 10));
  EXPECT_FALSE(tools.DisconnectRelease(&ch, -2000, 100, 2000, 100, true, 10));
  EXPECT_EQ(tools.m_pickFirst, 4);
  EXPECT_EQ(ch.PointCount(), n);
  EXPECT_EQ(undos, 1);
  // Without picks a release that did not move does nothing either.
  tools.m_pickFirst = -1;
  EXPECT_FALSE(tools.DisconnectRelease(&ch, -2000, 100, 2000, 100, false, 10));
  EXPECT_EQ(undos, 1);

  // Change Sense keeps the points, in reverse order after the start.
  const int end = Molvar_FindEndPoint(&ch, 0);
  const std::vector<P> before = Points(ch);
  ASSERT_TRUE(tools.ChangeSense(&ch, 0));
  now = Points(ch);
  ASSERT_EQ(now.size(), before.size());
  EXPECT_EQ(now[0].x, before[0].x);
  EXPECT_EQ(now[1].x, before[static_cast<size_t>(end - 1)].x);
  EXPECT_FALSE(tools.ChangeSense(&ch, 1000));
}

}  // namespace
