// The editor's tools other than Arrow and Shift Smooth, played through real
// editors: shapes, the pen, the point and contour tools, Rotate, Scale and
// the background trackers, Zoom and Measurement, and the exactness of the
// XOR feedback of a rubber shape and of the measuring line.
#include <gtest/gtest.h>

#include <QTimer>
#include <cmath>
#include <filesystem>
#include <functional>
#include <tuple>
#include <vector>

#include "editor/app/glimret_app.h"
#include "editor/app/main_frame.h"
#include "editor/chareditor/background_holders.h"
#include "editor/chareditor/editor_ids.h"
#include "editor/chareditor/shape_tools.h"
#include "editor/chareditor/tests/editor_driver.h"
#include "editor/chareditor/view_tools.h"
#include "outside/jastro/jastro_edit.h"
#include "outside/molvar/molvar_edit.h"
#include "platform/core/msgbox.h"
#include "platform/gui/harness.h"

namespace chared {
int PaletteTool();
void SetPaletteTool(int index);
}  // namespace chared

namespace {

using chared::test::EditorDriver;

struct Pt {
  float x, y;
  int kind;
};

std::vector<Pt> Points(ViewCharEditor* ed) {
  std::vector<Pt> out;
  for (int i = 0; i < static_cast<int>(ed->m_workChar.PointCount()); ++i) {
    float x = 0, y = 0;
    std::int16_t k = 0;
    Molvar_GetZKPoint(&ed->m_workChar, &x, &y, &k, i);
    out.push_back({x, y, k});
  }
  return out;
}

// The points of the last contour (from the last start point on).
std::vector<Pt> LastContour(ViewCharEditor* ed) {
  const std::vector<Pt> all = Points(ed);
  int first = static_cast<int>(all.size());
  while (first > 0 && all[first - 1].kind != 12) --first;
  if (first > 0) --first;
  return std::vector<Pt>(all.begin() + first, all.end());
}

void ExpectPoints(const std::vector<Pt>& got, const std::vector<Pt>& want, float tol, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, tol) << what << " point " << i;
    EXPECT_NEAR(got[i].y, want[i].y, tol) << what << " point " << i;
    EXPECT_EQ(got[i].kind, want[i].kind) << what << " point " << i;
  }
}

// Appends a closed contour of corners through the given corners.
void AddPolygon(ViewCharEditor* ed, const std::vector<std::pair<float, float>>& corners) {
  std::vector<std::int16_t> k;
  std::vector<float> x, y;
  for (const auto& c : corners) k.push_back(k.empty() ? 12 : 13), x.push_back(c.first), y.push_back(c.second);
  k.push_back(13), x.push_back(corners[0].first), y.push_back(corners[0].second);
  ASSERT_NE(Molvar_AddContour(&ed->m_workChar, k.data(), x.data(), y.data(), static_cast<int>(k.size())), 0);
}

// Pixels that differ between two images, with their bounding box.
struct Diff {
  int count = 0;
  QRect box;
};
Diff Compare(const QImage& a, const QImage& b) {
  Diff d;
  for (int y = 0; y < std::min(a.height(), b.height()); ++y)
    for (int x = 0; x < std::min(a.width(), b.width()); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) {
        ++d.count;
        d.box = d.box.united(QRect(x, y, 1, 1));
      }
  return d;
}

class ToolHandlers : public ::testing::Test {
 protected:
  void SetUp() override {
    drv = std::make_unique<EditorDriver>();
    font = drv->CopyOf(chared::test::Lmr10(), "tools_" + std::to_string(++n) + ".be");
    doc = drv->OpenFont(font);
    ASSERT_NE(doc, nullptr);
    ed = drv->OpenEditor(doc, 'o');
    ASSERT_NE(ed, nullptr);
    glimret::Settings().m_currentDisplay.iSensitiveOfSelection = 5;
    glimret::Settings().m_currentDisplay.fZoomFactor = 2.0f;
  }
  void TearDown() override {
    chared::SetPaletteTool(0);
    drv.reset();
  }
  void Use(int tool, bool prepare = true) {
    chared::SetPaletteTool(tool - 600);
    if (prepare) ed->PrepareTool(tool);
    drv->Grab(ed);
  }
  // A font point as a click lands on it (through the pixel under it).
  CPoint Snap(float x, float y) { return ed->ClientToFont(ed->FontToClient(x, y)); }
  CPoint Centre() {
    CRect c;
    ed->GetClientRect(&c);
    return CPoint(c.Width() / 2, c.Height() / 2);
  }
  // A press whose moves and release run inside the tool's own tracking loop.
  void ModalDrag(CPoint press, std::vector<CPoint> moves, CPoint release) {
    QTimer::singleShot(0, [this, moves, release] {
      for (const CPoint& m : moves) drv->MoveAt(ed, m);
      drv->ReleaseAt(ed, release);
    });
    drv->PressAt(ed, press);
    orl::gui::test::Pump();
  }


 public:
  std::unique_ptr<EditorDriver> drv;
  std::string font;
  CGlimretDoc* doc = nullptr;
  ViewCharEditor* ed = nullptr;
  static inline int n = 0;
};

// ---------------------------------------------------------------- shapes

TEST_F(ToolHandlers, ShapesAddTheirClosedContour) {
  struct Row {
    int tool;
    CSize drag;
    // Checks the new last contour for the press pixel p.
    std::function<void(ToolHandlers&, CPoint p, const std::vector<Pt>&)> check;
  };
  auto circleIn = [](ToolHandlers& t, CPoint p, CPoint corner, const std::vector<Pt>& c) {
    CRect box(p.x, p.y, corner.x, corner.y);
    box.NormalizeRect();
    const CPoint lb = t.ed->ClientToFont(CPoint(box.left, box.bottom));
    const CPoint rt = t.ed->ClientToFont(CPoint(box.right, box.top));
    const float r = std::fabs(static_cast<float>(rt.y - lb.y)) * 0.5f;
    const float cx = (rt.x - lb.x) * 0.5f + lb.x, cy = (rt.y - lb.y) * 0.5f + lb.y;
    std::int16_t k[13];
    float x[13], y[13];
    int count = 0;
    chared::CreateCircleContour(&cx, &cy, &r, k, x, y, &count);
    std::vector<Pt> want;
    for (int i = 0; i < count; ++i) want.push_back({x[i], y[i], k[i]});
    ExpectPoints(c, want, 0.01f, "circle");
  };
  const std::vector<Row> rows = {
      // The squared box: the larger of |dx| and |dy| on the cursor's side.
      {chared::kToolCircle, CSize(100, 30),
       [&](ToolHandlers& t, CPoint p, const std::vector<Pt>& c) { circleIn(t, p, p + CSize(100, 100), c); }},
      {chared::kToolCircle, CSize(-20, 80),
       [&](ToolHandlers& t, CPoint p, const std::vector<Pt>& c) { circleIn(t, p, p + CSize(-80, 80), c); }},
      // A square drag: half-axes equal up to the rounding of the font
      // points. Equal (or the vertical one longer): table B for x, the
      // start on the right; the horizontal one longer: the start on top.
      {chared::kToolEllipsis, CSize(60, 60),
       [](ToolHandlers& t, CPoint p, const std::vector<Pt>& c) {
         ASSERT_EQ(c.size(), 25u);
         const CPoint lb = t.ed->ClientToFont(CPoint(p.x, p.y + 60));
         const CPoint rt = t.ed->ClientToFont(CPoint(p.x + 60, p.y));
         if (rt.x - lb.x <= rt.y - lb.y) {
           EXPECT_NEAR(c[0].x, static_cast<float>(rt.x), 0.01f);
           EXPECT_NEAR(c[0].y, (rt.y + lb.y) * 0.5f, 0.01f);
         } else {
           EXPECT_NEAR(c[0].x, (rt.x + lb.x) * 0.5f, 0.01f);
           EXPECT_NEAR(c[0].y, static_cast<float>(rt.y), 0.01f);
         }
         EXPECT_EQ(c[0].kind, 12);
         EXPECT_EQ(c[24].x, c[0].x);
         EXPECT_EQ(c[24].y, c[0].y);
       }},
      // Four corners and (+50, +50): the diamond on the press.
      {chared::kToolPolyline, CSize(50, 50),
       [](ToolHandlers& t, CPoint p, const std::vector<Pt>& c) {
         ASSERT_EQ(c.size(), 5u);
         const CPoint f = t.ed->ClientToFont(p), q = t.ed->ClientToFont(p + CSize(50, 50));
         const float dx = static_cast<float>(q.x - f.x), dy = static_cast<float>(q.y - f.y);
         const std::vector<Pt> want = {{float(f.x), f.y + dy, 12},
                                       {f.x + dx, float(f.y), 13},
                                       {float(f.x), f.y - dy, 13},
                                       {f.x - dx, float(f.y), 13},
                                       {float(f.x), f.y + dy, 13}};
         ExpectPoints(c, want, 0.01f, "diamond");
       }},
      // Five corners: 11 points, the last on the first, outer and inner
      // points alternating.
      {chared::kToolStar, CSize(30, 70),
       [](ToolHandlers&, CPoint, const std::vector<Pt>& c) {
         ASSERT_EQ(c.size(), 11u);
         EXPECT_EQ(c[0].kind, 12);
         EXPECT_EQ(c[10].x, c[0].x);
         EXPECT_EQ(c[10].y, c[0].y);
         for (int i = 1; i < 11; ++i) EXPECT_EQ(c[i].kind, 13);
       }},
      {chared::kToolRectangle, CSize(40, -30),
       [](ToolHandlers& t, CPoint p, const std::vector<Pt>& c) {
         const CPoint lb = t.ed->ClientToFont(CPoint(p.x, p.y)), rt = t.ed->ClientToFont(CPoint(p.x + 40, p.y - 30));
         const std::vector<Pt> want = {{float(lb.x), float(rt.y), 12}, {float(rt.x), float(rt.y), 13},
                                       {float(rt.x), float(lb.y), 13}, {float(lb.x), float(lb.y), 13},
                                       {float(lb.x), float(rt.y), 13}};
         ExpectPoints(c, want, 0.01f, "rectangle");
       }},
      // The apex at the press, the base from the cursor to its mirror image.
      {chared::kToolTriEdge, CSize(30, 50),
       [](ToolHandlers& t, CPoint p, const std::vector<Pt>& c) {
         const CPoint a = t.ed->ClientToFont(p), b = t.ed->ClientToFont(p + CSize(30, 50)),
                      m = t.ed->ClientToFont(CPoint(p.x - 30, p.y + 50));
         ExpectPoints(c, {{float(a.x), float(a.y), 12}, {float(b.x), float(b.y), 13}, {float(m.x), float(m.y), 13},
                          {float(a.x), float(a.y), 13}},
                      0.01f, "tri-edge");
       }},
  };
  const CPoint p = Centre() + CSize(-30, -40);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.tool);
    Use(row.tool);
    const unsigned before = ed->m_workChar.PointCount();
    drv->PressAt(ed, p);
    drv->MoveAt(ed, p + CSize(row.drag.cx / 2, row.drag.cy / 3));
    drv->MoveAt(ed, p + row.drag);
    drv->ReleaseAt(ed, p + row.drag);
    const std::vector<Pt> c = LastContour(ed);
    EXPECT_EQ(ed->m_workChar.PointCount(), before + c.size());
    row.check(*this, p, c);
    // A press and release without a move adds nothing.
    const unsigned now = ed->m_workChar.PointCount();
    drv->PressAt(ed, p);
    drv->ReleaseAt(ed, p);
    EXPECT_EQ(ed->m_workChar.PointCount(), now);
  }
}

// The rubber shape is drawn once over the picture and erased exactly.
TEST_F(ToolHandlers, RubberShapeIsExactXorFeedback) {
  Use(chared::kToolRectangle);
  const QImage base = drv->Grab(ed);
  const CPoint p = Centre();
  drv->PressAt(ed, p);
  drv->MoveAt(ed, p + CSize(60, 40));
  const QImage once = drv->Shown(ed);
  const Diff d = Compare(once, base);
  EXPECT_GT(d.count, 100);
  EXPECT_TRUE(QRect(p.x - 2, p.y - 2, 65, 45).contains(d.box)) << d.box.x() << "," << d.box.y();
  drv->MoveAt(ed, p + CSize(90, 10));
  drv->MoveAt(ed, p + CSize(60, 40));
  EXPECT_EQ(Compare(drv->Shown(ed), once).count, 0);
  // Back to the press and released there: nothing is added, the rubber
  // shape has gone and the repaint's image is back.
  drv->MoveAt(ed, p);
  drv->ReleaseAt(ed, p);
  EXPECT_EQ(Compare(drv->Shown(ed), base).count, 0);
  EXPECT_EQ(Compare(drv->Grab(ed), base).count, 0);
}

// ---------------------------------------------------------------- pen

TEST_F(ToolHandlers, PenScriptBuildsTheExpectedContour) {
  Use(chared::kToolPen);
  const unsigned before = ed->m_workChar.PointCount();
  const CPoint a = Snap(100, 100), b = Snap(500, 100), c = Snap(500, 500), d = Snap(100, 500);
  const CPoint handle = Snap(0, 500), closing = Snap(60, 300);
  // A drag from the start pulls out its handle, and a click away from the
  // handle turns it into a corner, the start keeping its label.
  drv->Press(ed, 100, 100);
  drv->Move(ed, 100, 200);
  drv->Move(ed, 100, 300);
  drv->Release(ed, 100, 300);
  const CPoint h = Snap(100, 300);
  ExpectPoints(LastContour(ed), {{float(a.x), float(a.y), 12}, {float(h.x), float(h.y), 14}}, 0.01f, "handle");
  drv->Press(ed, 500, 100), drv->Release(ed, 500, 100);
  drv->Press(ed, 500, 500), drv->Release(ed, 500, 500);
  // A drag from a new corner makes it a smooth anchor whose handle slides
  // on the continuation of the segment into it.
  drv->Press(ed, 100, 500);
  drv->Move(ed, 60, 500);
  drv->Move(ed, 0, 500);
  drv->Release(ed, 0, 500);
  // Over the start, a drag closes the contour with a curve.
  drv->Move(ed, 100, 100);
  EXPECT_TRUE(ed->Tools().m_penOverStart);
  drv->Press(ed, 100, 100);
  drv->Move(ed, 80, 200);
  drv->Move(ed, 60, 300);
  drv->Release(ed, 60, 300);
  const std::vector<Pt> want = {{float(a.x), float(a.y), 12},        {float(b.x), float(b.y), 13},
                                {float(c.x), float(c.y), 13},        {float(d.x), float(d.y), 15},
                                {float(handle.x), float(handle.y), 14}, {float(closing.x), float(closing.y), 14},
                                {float(a.x), float(a.y), 15}};
  ExpectPoints(LastContour(ed), want, 0.01f, "pen contour");
  EXPECT_EQ(ed->m_workChar.PointCount(), before + want.size());
  // The contour is closed: the next press begins a new one.
  drv->Press(ed, 300, 300), drv->Release(ed, 300, 300);
  const CPoint s = Snap(300, 300);
  ExpectPoints(LastContour(ed), {{float(s.x), float(s.y), 12}}, 0.01f, "new start");
}

// Four contours of four corner clicks each, closed by a click on the
// start: every click is a point, each contour four corners and its
// closing point.
TEST_F(ToolHandlers, PenKeepsEveryClick) {
  Use(chared::kToolPen);
  const unsigned before = ed->m_workChar.PointCount();
  const int contoursBefore = ed->m_workChar.m_nContours;
  for (int k = 0; k < 4; ++k) {
    const int x0 = 50 + 150 * k, y0 = 50, x1 = x0 + 100, y1 = 400;
    const int corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (const auto& c : corners) {
      drv->Move(ed, float(c[0]), float(c[1]));
      drv->Press(ed, float(c[0]), float(c[1])), drv->Release(ed, float(c[0]), float(c[1]));
    }
    drv->Move(ed, float(x0 + 1), float(y0 + 1));
    drv->Press(ed, float(x0 + 1), float(y0 + 1)), drv->Release(ed, float(x0 + 1), float(y0 + 1));
    const std::vector<Pt> got = LastContour(ed);
    ASSERT_EQ(got.size(), 5u) << "contour " << k;
    const CPoint a = Snap(x0, y0);
    EXPECT_EQ(got[0].kind, 12);
    for (int i = 1; i < 5; ++i) EXPECT_EQ(got[i].kind, 13) << "contour " << k << ", point " << i;
    EXPECT_EQ(got[4].x, float(a.x));
    EXPECT_EQ(got[4].y, float(a.y));
    for (int i = 0; i < 4; ++i) {
      const CPoint c = Snap(corners[i][0], corners[i][1]);
      EXPECT_NEAR(got[i].x, float(c.x), 0.01f) << "contour " << k << ", point " << i;
      EXPECT_NEAR(got[i].y, float(c.y), 0.01f) << "contour " << k << ", point " << i;
    }
  }
  EXPECT_EQ(ed->m_workChar.m_nContours, contoursBefore + 4);
  EXPECT_EQ(ed->m_workChar.PointCount(), before + 20);
}

TEST_F(ToolHandlers, PenClicksWithShiftStayOnTheAxes) {
  Use(chared::kToolPen);
  drv->Press(ed, 100, 100);
  drv->Move(ed, 200, 100);
  drv->Release(ed, 200, 100);
  drv->Press(ed, 420, 150, MK_SHIFT), drv->Release(ed, 420, 150, MK_SHIFT);
  drv->Press(ed, 380, 520, MK_SHIFT), drv->Release(ed, 380, 520, MK_SHIFT);
  const std::vector<Pt> c = LastContour(ed);
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0].kind, 12);
  EXPECT_EQ(c[1].y, c[0].y);  // the handle made a corner horizontal through the start
  EXPECT_EQ(c[2].x, c[1].x);  // vertical through the corner
  EXPECT_EQ(c[1].kind, 13);
  EXPECT_EQ(c[2].kind, 13);
}

// ---------------------------------------------------------------- point tools

class PointToolHandlers : public ToolHandlers {
 protected:
  void SetUp() override {
    ToolHandlers::SetUp();
    // A square of corners beside the glyph.
    AddPolygon(ed, {{600, 100}, {800, 100}, {800, 300}, {600, 300}});
    first = static_cast<int>(ed->m_workChar.PointCount()) - 5;
  }
  Pt At(int i) { return Points(ed)[static_cast<std::size_t>(i)]; }
  int first = 0;
};

TEST_F(PointToolHandlers, DeleteTakesTheNearestPointAndTheSelection) {
  AddPolygon(ed, {{1000, 100}, {1100, 100}, {1200, 200}, {1200, 300}, {1100, 400}, {1000, 300}});
  first = static_cast<int>(ed->m_workChar.PointCount()) - 7;
  Use(chared::kToolDeletePoint);
  // Far from every point, the nearest still goes.
  const unsigned n0 = ed->m_workChar.PointCount();
  drv->Press(ed, 1300, 200), drv->Release(ed, 1300, 200);
  EXPECT_EQ(ed->m_workChar.PointCount(), n0 - 1);
  // With another point selected, both go.
  Molvar_SelectPoint(&ed->m_workChar, first + 1);
  drv->Press(ed, 1000, 300), drv->Release(ed, 1000, 300);
  EXPECT_EQ(ed->m_workChar.PointCount(), n0 - 3);
  EXPECT_FALSE(Molvar_HasSelectedPoint(&ed->m_workChar));
}

TEST_F(PointToolHandlers, InsertAddsAnAnchorOnTheSection) {
  Use(chared::kToolInsertPoint);
  const unsigned n0 = ed->m_workChar.PointCount();
  drv->Press(ed, 700, 100), drv->Release(ed, 700, 100);
  EXPECT_EQ(ed->m_workChar.PointCount(), n0 + 1);
}

TEST_F(PointToolHandlers, ChangeLabelAsksByTheModifiers) {
  Use(chared::kToolChangeLabel);
  struct Row {
    UINT mods;
    const char* question;
  };
  const Row rows[] = {{MK_CONTROL | MK_SHIFT, "Change Anchor Point <-> Smooth Anchor ?"},
                      {MK_CONTROL, "Change Anchor Point <-> Smooth Anchor ?"},
                      {MK_SHIFT, "Change Startpoint to this point ?"},
                      {0, "Change Curve <-> Line ?"}};
  for (const Row& r : rows) {
    orl::MessageBoxRecorder boxes({IDNO});
    const std::vector<Pt> before = Points(ed);
    drv->Press(ed, 800, 100, r.mods), drv->Release(ed, 800, 100, r.mods);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, r.question);
    ExpectPoints(Points(ed), before, 0, "answered No");
  }
  // Shift on a start point: Yes only deselects.
  Molvar_SelectPoint(&ed->m_workChar, first + 2);
  orl::MessageBoxRecorder yes({IDYES});
  const std::vector<Pt> before = Points(ed);
  drv->Press(ed, 600, 100, MK_SHIFT), drv->Release(ed, 600, 100, MK_SHIFT);
  ExpectPoints(Points(ed), before, 0, "start point");
  EXPECT_FALSE(Molvar_HasSelectedPoint(&ed->m_workChar));
  // Shift on a corner: it becomes the start.
  orl::MessageBoxRecorder yes2({IDYES});
  drv->Press(ed, 800, 300, MK_SHIFT), drv->Release(ed, 800, 300, MK_SHIFT);
  const std::vector<Pt> c = LastContour(ed);
  ASSERT_FALSE(c.empty());
  EXPECT_EQ(c[0].x, 800);
  EXPECT_EQ(c[0].y, 300);
}

TEST_F(PointToolHandlers, AdjustBaselineLevelsTheTwoPicks) {
  Use(chared::kToolAdjustBaseline);
  drv->Press(ed, 640, 40), drv->Release(ed, 640, 40);  // on no point: nothing
  EXPECT_EQ(ed->Tools().m_pickFirst, -1);
  drv->Press(ed, 600, 100), drv->Release(ed, 600, 100);
  EXPECT_EQ(ed->Tools().m_pickFirst, first);
  drv->Press(ed, 800, 300), drv->Release(ed, 800, 300);
  EXPECT_EQ(ed->Tools().m_pickFirst, -1);
  EXPECT_NEAR(At(first).y, At(first + 2).y, 0.5f);
}

TEST_F(PointToolHandlers, DisconnectionKeepsItsPickAcrossADrag) {
  Use(chared::kToolIDisconnection);
  const unsigned n0 = ed->m_workChar.PointCount();
  drv->Press(ed, 600, 100), drv->Release(ed, 600, 100);
  EXPECT_EQ(ed->Tools().m_pickFirst, first);
  drv->Press(ed, 550, 200);
  drv->Move(ed, 700, 200);
  drv->Move(ed, 850, 200);
  drv->Release(ed, 850, 200);
  EXPECT_EQ(ed->m_workChar.PointCount(), n0);
  EXPECT_EQ(ed->Tools().m_pickFirst, first);
  // The release with nothing picked cuts along the drawn line.
  ed->PrepareTool(chared::kToolIDisconnection);
  const int contours = ed->m_workChar.m_nContours;
  drv->Press(ed, 700, 40);
  drv->Move(ed, 700, 200);
  drv->Move(ed, 700, 360);
  drv->Release(ed, 700, 360);
  EXPECT_GT(ed->m_workChar.m_nContours, contours);
}

TEST_F(PointToolHandlers, FitMovesOntoTheChosenGuideLine) {
  Use(chared::kToolFitToGuide);
  // Shift before a vertical guide point is chosen changes nothing.
  std::vector<Pt> before = Points(ed);
  drv->Press(ed, 600, 100, MK_SHIFT), drv->Release(ed, 600, 100, MK_SHIFT);
  ExpectPoints(Points(ed), before, 0, "no guide point");
  // The start point fitted to the vertical through another point takes the
  // closing point with it.
  float x = 650, y = 300;
  std::int16_t k = 13;
  Molvar_SetZKPoint(&ed->m_workChar, &x, &y, &k, first + 3);
  drv->Press(ed, 650, 300), drv->Release(ed, 650, 300);
  EXPECT_EQ(ed->m_fitPointV, first + 3);
  drv->Press(ed, 600, 100, MK_SHIFT), drv->Release(ed, 600, 100, MK_SHIFT);
  EXPECT_EQ(At(first).x, 650);
  EXPECT_EQ(At(first + 4).x, 650);
  EXPECT_EQ(At(first).y, 100);
}

TEST_F(PointToolHandlers, ChangeSenseReversesTheContour) {
  Use(chared::kToolChangeSense);
  const Pt second = At(first + 1);
  drv->Press(ed, 600, 100), drv->Release(ed, 600, 100);
  EXPECT_FALSE(At(first + 1).x == second.x && At(first + 1).y == second.y);
  EXPECT_EQ(At(first).x, 600);
  EXPECT_EQ(At(first).y, 100);
}

TEST_F(PointToolHandlers, ShiftOutlineRefusesLinesAndEmptySpace) {
  Use(chared::kToolShiftOutline);
  struct Row {
    float x, y;
    const char* message;
  };
  const Row rows[] = {{700, 100, "Please click on curved bezier section"},
                      {1000, 700, "Please select bezier curve section"}};
  for (const Row& r : rows) {
    orl::MessageBoxRecorder boxes;
    const std::vector<Pt> before = Points(ed);
    drv->Press(ed, r.x, r.y);
    drv->Move(ed, r.x + 30, r.y + 30);
    drv->Release(ed, r.x + 30, r.y + 30);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, r.message);
    ExpectPoints(Points(ed), before, 0, r.message);
  }
}

// ---------------------------------------------------------------- rotate and scale

TEST_F(ToolHandlers, RotateSweepTurnsContoursAndBoxTogether) {
  Use(chared::kToolRotate);
  ASSERT_TRUE(chared::SelectionBoxSet(ed->m_selBox));
  const std::vector<Pt> before = Points(ed);
  const SelectionBox box = ed->m_selBox;
  const float cx = ed->m_rotCentre[0], cy = ed->m_rotCentre[1];
  EXPECT_EQ(ed->Tools().m_rotContours.size(), static_cast<std::size_t>(ed->m_workChar.m_nContours));
  // A quarter circle of the cursor about the centre, counter-clockwise.
  const CPoint c = ed->FontToClient(cx, cy);
  const int r = 60;
  std::vector<CPoint> path;
  for (int i = 0; i <= 9; ++i) {
    const double a = i * 3.14159265358979 / 18;
    path.push_back(c + CSize(static_cast<int>(std::lround(r * std::cos(a))),
                             -static_cast<int>(std::lround(r * std::sin(a)))));
  }
  drv->PressAt(ed, path.front());
  ASSERT_TRUE(ed->Tools().m_rotateDrag);
  for (std::size_t i = 1; i < path.size(); ++i) drv->MoveAt(ed, path[i]);
  drv->ReleaseAt(ed, path.back());
  const CPoint f0 = ed->ClientToFont(path.front()), f1 = ed->ClientToFont(path.back());
  const double swept = std::atan2(f1.y - cy, f1.x - cx) - std::atan2(f0.y - cy, f0.x - cx);
  EXPECT_NEAR(swept * 180 / 3.14159265358979, 90.0, 1.0);
  const double sn = std::sin(swept), cs = std::cos(swept);
  const float ax = std::trunc(cx), ay = std::trunc(cy);
  const std::vector<Pt> after = Points(ed);
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    EXPECT_NEAR(after[i].x, ax + (before[i].x - ax) * cs - (before[i].y - ay) * sn, 0.5) << i;
    EXPECT_NEAR(after[i].y, ay + (before[i].x - ax) * sn + (before[i].y - ay) * cs, 0.5) << i;
  }
  for (int i = 0; i < 4; ++i) {
    const float x = box[2 * i], y = box[2 * i + 1];
    EXPECT_NEAR(ed->m_selBox[2 * i], cx + (x - cx) * cs - (y - cy) * sn, 0.5) << i;
    EXPECT_NEAR(ed->m_selBox[2 * i + 1], cy + (x - cx) * sn + (y - cy) * cs, 0.5) << i;
  }
  EXPECT_TRUE(ed->CanUndo());
  EXPECT_EQ(ed->UndoHistory().Count(), 1);
}

TEST_F(ToolHandlers, RotatePressTenPixelsFromTheCentreGrabsIt) {
  Use(chared::kToolRotate);
  for (CSize off : {CSize(10, 0), CSize(0, 10), CSize(-10, 0)}) {
    const float cx = ed->m_rotCentre[0], cy = ed->m_rotCentre[1];
    const CPoint c = ed->FontToClient(cx, cy);
    const CPoint press = c + off;
    drv->PressAt(ed, press);
    EXPECT_TRUE(ed->Tools().m_dragCentre) << off.cx << "," << off.cy;
    drv->MoveAt(ed, press + CSize(30, -20));
    drv->ReleaseAt(ed, press + CSize(30, -20));
    const CPoint a = ed->ClientToFont(press), b = ed->ClientToFont(press + CSize(30, -20));
    EXPECT_NEAR(ed->m_rotCentre[0], cx + (b.x - a.x), 0.01f);
    EXPECT_NEAR(ed->m_rotCentre[1], cy + (b.y - a.y), 0.01f);
  }
  EXPECT_FALSE(ed->CanUndo());
}

TEST_F(ToolHandlers, RotateTogglesContoursAndListsBeyondAHundred) {
  // A press on a point of a taken contour gives it back.
  AddPolygon(ed, {{600, 100}, {800, 100}, {800, 300}});
  Use(chared::kToolRotate);
  const std::size_t all = ed->Tools().m_rotContours.size();
  ASSERT_GE(all, 2u);
  const std::vector<Pt> p = Points(ed);
  drv->Press(ed, p[0].x, p[0].y), drv->Release(ed, p[0].x, p[0].y);
  EXPECT_EQ(ed->Tools().m_rotContours.size(), all - 1);
  // 120 more contours are all taken.
  for (int i = 0; i < 120; ++i)
    AddPolygon(ed, {{float(600 + i), 100}, {float(602 + i), 100}, {float(602 + i), 102}});
  Molvar_DeSelectAllPoints(&ed->m_workChar);
  ed->PrepareTool(chared::kToolRotate);
  EXPECT_EQ(ed->Tools().m_rotContours.size(), all + 120);
}

TEST_F(ToolHandlers, ScaleTrackerDoublesTheSelection) {
  Molvar_SelectAllPoints(&ed->m_workChar);
  Use(chared::kToolScale);
  const CRect r = ed->m_trackerRect;
  ASSERT_FALSE(r.IsRectEmpty());
  float x0, x1, y0, y1;
  Molvar_FindSelectionXYMinMax(&ed->m_workChar, &x0, &x1, &y0, &y1);
  // A click inside without a drag changes nothing and takes no snapshot.
  ModalDrag(r.CenterPoint(), {}, r.CenterPoint());
  EXPECT_FALSE(ed->CanUndo());
  // The bottom-right handle dragged by the rectangle's size.
  const CPoint h(r.right - 2, r.bottom - 2);
  const CSize by(r.Width(), r.Height());
  ModalDrag(h, {h + CSize(by.cx / 2, by.cy / 2), h + by}, h + by);
  EXPECT_FALSE(ed->m_buttonDown);
  float n0, n1, m0, m1;
  Molvar_FindSelectionXYMinMax(&ed->m_workChar, &n0, &n1, &m0, &m1);
  EXPECT_NEAR((n1 - n0) / (x1 - x0), 2.0, 0.03);
  EXPECT_NEAR((m1 - m0) / (y1 - y0), 2.0, 0.03);
  EXPECT_NEAR(n0, x0, 4);  // the top-left stays
  EXPECT_NEAR(m1, y1, 4);
  EXPECT_EQ(ed->UndoHistory().Count(), 1);
}

TEST_F(ToolHandlers, BackgroundTrackersReturnEveryEditorToArrow) {
  chared::BackgroundSet set;
  ASSERT_TRUE(chared::ReadOutlineBackground(font, chared::kFormatBE, 'x', &set.m_beBackground.m_char, nullptr));
  set.m_beBackground.m_bShown = 1;
  ViewCharEditor* other = drv->OpenEditor(doc, 'x');
  ASSERT_NE(other, nullptr);
  ed->Tools().m_backgrounds = &set;
  Use(chared::kToolScaleShiftBE);
  ASSERT_FALSE(ed->m_trackerRect.IsRectEmpty());
  const CRect r = ed->m_trackerRect;
  // A drag moves the background character and keeps that placement.
  float x0, x1, y0, y1;
  Molvar_FindSelectionXYMinMax(&set.m_beBackground.m_char, &x0, &x1, &y0, &y1);
  ModalDrag(r.CenterPoint(), {r.CenterPoint() + CSize(20, 0)}, r.CenterPoint() + CSize(40, 0));
  float n0, n1, m0, m1;
  Molvar_FindSelectionXYMinMax(&set.m_beBackground.m_char, &n0, &n1, &m0, &m1);
  const CPoint a = ed->ClientToFont(r.CenterPoint()), b = ed->ClientToFont(r.CenterPoint() + CSize(40, 0));
  EXPECT_NEAR(n0 - x0, static_cast<float>(b.x - a.x), 3);
  EXPECT_GE(set.m_beBackground.m_nAlignMode, 10);
  EXPECT_FALSE(ed->CanUndo());
  EXPECT_EQ(ed->GetCurrentTool(), chared::kToolScaleShiftBE);
  // A click that leaves the box as it is: every editor back to Arrow.
  const CRect moved = ed->m_trackerRect;
  ModalDrag(moved.CenterPoint(), {}, moved.CenterPoint());
  EXPECT_EQ(ed->GetCurrentTool(), chared::kToolArrow);
  EXPECT_EQ(other->GetCurrentTool(), chared::kToolArrow);
  EXPECT_TRUE(ed->m_trackerRect.IsRectEmpty());
  EXPECT_FALSE(Molvar_HasSelectedPoint(&set.m_beBackground.m_char));
  ed->Tools().m_backgrounds = nullptr;
}

TEST_F(ToolHandlers, BackgroundTrackersAskForTheirBackground) {
  struct Row {
    int tool;
    const char* message;
  };
  for (const Row& r : {Row{chared::kToolScaleShiftSC, "Please Set the SC Background first"},
                       Row{chared::kToolScaleShiftBE, "Please Set the BE Background first"}}) {
    orl::MessageBoxRecorder boxes;
    Use(r.tool);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, r.message);
  }
}

// ---------------------------------------------------------------- zoom and pan

TEST_F(ToolHandlers, ZoomClicksAndRectangle) {
  Use(chared::kToolZoom);
  const CPoint p = Centre();
  const int z = ed->m_display->m_zoom;
  drv->PressAt(ed, p), drv->ReleaseAt(ed, p);
  EXPECT_EQ(ed->m_display->m_zoom, 2 * z);
  drv->PressAt(ed, p, MK_SHIFT), drv->ReleaseAt(ed, p, MK_SHIFT);
  EXPECT_EQ(ed->m_display->m_zoom, z);
  // At the upper limit a click changes neither zoom nor scroll position.
  ed->SetZoom(2147483647);
  const int top = ed->m_display->m_zoom;
  const CPoint scroll = ed->GetScrollPosition();
  drv->PressAt(ed, p), drv->ReleaseAt(ed, p);
  EXPECT_EQ(ed->m_display->m_zoom, top);
  EXPECT_EQ(ed->GetScrollPosition(), scroll);
  // A band twice as wide as high fills the client width (the client area
  // is wider than half its height).
  ed->SetZoom(z);
  drv->Grab(ed);
  const CRect k = ed->GetLogClientRect();
  const CPoint a = p - CSize(60, 30), b = p + CSize(60, 30);
  drv->PressAt(ed, a);
  drv->MoveAt(ed, p);
  drv->MoveAt(ed, b);
  drv->ReleaseAt(ed, b);
  const CPoint la = ed->ClientToLogical(a), lb = ed->ClientToLogical(b);
  (void)la, (void)lb;
  CRect client;
  ed->GetClientRect(&client);
  if (client.Height() * 2 >= client.Width()) {
    EXPECT_NEAR(static_cast<double>(ed->m_display->m_zoom) / z, static_cast<double>(client.Width()) / 120.0, 0.05);
  }
  EXPECT_NE(ed->m_display->m_zoom, z);
  (void)k;
  EXPECT_TRUE(ed->m_dragRect.IsRectNull());
}

TEST_F(ToolHandlers, MoveScreenPansWithTheDrag) {
  Use(chared::kToolMoveScreen);
  ed->SetZoom(ed->m_display->m_zoom * 4);
  drv->Grab(ed);
  const CPoint before = ed->FontToClient(250, 200);
  const CPoint p = Centre();
  // The view starts scrolled to the left of the page's middle and at its
  // top: right and up are free.
  ModalDrag(p, {p + CSize(20, -10), p + CSize(40, -30)}, p + CSize(40, -30));
  const CPoint after = ed->FontToClient(250, 200);
  EXPECT_NEAR(after.x - before.x, 40, 2);
  EXPECT_NEAR(after.y - before.y, -30, 2);
  EXPECT_FALSE(ed->m_buttonDown);
}

// ---------------------------------------------------------------- measurement

TEST_F(PointToolHandlers, MeasurementTextsCharacterForCharacter) {
  Use(chared::kToolMeasurement);
  ViewCharEditor::ToolState& t = ed->Tools();
  struct Row {
    float ex, ey;
    UINT mods;
    const char* bar;
  };
  // From the corner (600, 100): to the corner (800, 300), to a point of the
  // right edge, and with Shift locked to the horizontal.
  const Row rows[] = {
      {800, 300, 0,
       "x:   600  |  y:   100  |  x:   800 |  y:   300  |  distance:  282.84 | horizontal:  200.00  |  vertical:  "
       "200.00  |  Angle: -135.00"},
      {800, 160, MK_SHIFT,
       "x:   600  |  y:   100  |  x:   800 |  y:   100  |  distance:  200.00 | horizontal:  200.00  |  vertical:    "
       "0.00  |  Angle:  180.00"},
  };
  for (const Row& r : rows) {
    drv->Press(ed, 600, 100);
    EXPECT_EQ(t.m_measureCurrent.x, 600);
    EXPECT_EQ(t.m_measureCurrent.kind, 12);
    drv->Move(ed, 700, 200, r.mods);
    drv->Move(ed, r.ex, r.ey, r.mods);
    EXPECT_EQ(t.m_measureText, r.bar);
    drv->Release(ed, r.ex, r.ey, r.mods);
    EXPECT_EQ(t.m_measureEnd[0], -1.0f);
  }
  // A press off the outline and off every point records kind -1.
  drv->Press(ed, 1000, 600), drv->Release(ed, 1000, 600);
  EXPECT_EQ(t.m_measureCurrent.kind, -1);
  EXPECT_EQ(t.m_measurePrevious.x, 600);
  ed->ResetMeasureTool();
  EXPECT_EQ(t.m_measureCurrent.x, -1.0f);
  EXPECT_EQ(t.m_measurePrevious.x, -1.0f);
  EXPECT_EQ(t.m_measureText, "Measurment");
}

TEST_F(PointToolHandlers, MeasuringLineIsExactXorFeedback) {
  Use(chared::kToolMeasurement);
  const QImage base = drv->Grab(ed);
  drv->Press(ed, 600, 100);
  drv->Move(ed, 1000, 700);
  const QImage once = drv->Shown(ed);
  const Diff d = Compare(once, base);
  EXPECT_GT(d.count, 20);
  const CPoint a = ed->FontToClient(600, 100), b = ed->FontToClient(1000, 700);
  EXPECT_TRUE(QRect(QPoint(std::min(a.x, b.x) - 2, std::min(a.y, b.y) - 2),
                    QPoint(std::max(a.x, b.x) + 2, std::max(a.y, b.y) + 2))
                  .contains(d.box));
  drv->Move(ed, 900, 400);
  drv->Move(ed, 1000, 700);
  EXPECT_EQ(Compare(drv->Shown(ed), once).count, 0);
  drv->Release(ed, 1000, 700);
  EXPECT_EQ(Compare(drv->Shown(ed), base).count, 0);
}

}  // namespace

namespace {

// Pictures of the tools at work, for a person to look at (run under Xvfb
// with the xcb platform, or offscreen): a pen contour in progress, the
// rotation box with its centre, and a measurement with its bar.
TEST_F(PointToolHandlers, ScreenshotsOfTheToolsAtWork) {
  const std::string dir = TOOL_SHOT_DIR;
  std::filesystem::create_directories(dir);
  Use(chared::kToolPen);
  drv->Press(ed, 100, 600);
  drv->Move(ed, 100, 700), drv->Move(ed, 100, 800);
  drv->Release(ed, 100, 800);
  drv->Press(ed, 450, 600), drv->Release(ed, 450, 600);
  drv->Press(ed, 450, 900);
  drv->Move(ed, 500, 900), drv->Move(ed, 550, 900);
  drv->Release(ed, 550, 900);
  EXPECT_TRUE(drv->SavePng(ed, dir + "/tool_pen_in_progress.png"));
  Use(chared::kToolRotate);
  EXPECT_TRUE(chared::SelectionBoxSet(ed->m_selBox));
  EXPECT_TRUE(drv->SavePng(ed, dir + "/tool_rotation_box.png"));
  chared::SetPaletteTool(0);
  Molvar_DeSelectAllPoints(&ed->m_workChar);
  chared::ResetSelectionBox(ed->m_selBox);
  Use(chared::kToolMeasurement);
  CMainFrame* main = drv->Main();
  main->ShowControlBar(&main->m_wndMeasureBar, TRUE, FALSE);
  main->RecalcLayout();
  drv->Press(ed, 600, 100);
  drv->Move(ed, 700, 200);
  drv->Move(ed, 800, 300);
  std::string bar;
  main->m_wndMeasureBar.GetWindowText(bar);
  EXPECT_EQ(bar, ed->Tools().m_measureText);
  // The bar's distance field shows the distance of the corners.
  std::string distance;
  if (CWnd* f = main->m_wndMeasureBar.GetDlgItem(1012)) f->GetWindowText(distance);
  EXPECT_EQ(distance, "282.84");
  EXPECT_TRUE(drv->Shown(ed).save(QString::fromStdString(dir + "/tool_measure_line.png"), "PNG"));
  EXPECT_TRUE(orl::gui::test::SavePng(*main, dir + "/tool_measure_bar.png"));
  drv->Release(ed, 800, 300);
}

}  // namespace

namespace {

// The pen's edge cases, each a short script from no open contour, with the
// last contour expected afterwards (font points as the clicks land).
TEST_F(ToolHandlers, PenEdgeCases) {
  struct Step {
    char what;  // 'c' click, 'd' drag (press at a, moves to b, release at b), 'h' hover
    float ax, ay, bx, by;
  };
  struct Row {
    const char* name;
    std::vector<Step> steps;
    // The expected contour from the positions (a of a click, b of a drag).
    std::vector<std::tuple<float, float, int>> want;
  };
  const std::vector<Row> rows = {
      {"a drag shorter than the tolerance adds no handle", {{'d', 200, 200, 202, 201}}, {{200, 200, 12}}},
      {"a click away from a handle makes the handle a corner and its smooth anchor too",
       {{'d', 100, 100, 100, 300}, {'c', 400, 100}, {'d', 400, 400, 400, 600}, {'c', 100, 500}},
       {{100, 100, 12}, {400, 100, 13}, {400, 400, 13}, {100, 500, 13}}},
      {"the highlighted start closes the contour with a corner",
       {{'d', 100, 100, 100, 300}, {'c', 400, 100}, {'c', 400, 400}, {'h', 100, 100}, {'c', 100, 100}},
       {{100, 100, 12}, {400, 100, 13}, {400, 400, 13}, {100, 100, 13}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The character as the font holds it (its contours closed).
    {
      orl::MessageBoxRecorder yes({IDYES});
      ed->OnUndoCharEditing();
    }
    Use(chared::kToolPen);
    for (const Step& s : row.steps) {
      if (s.what == 'c') drv->Press(ed, s.ax, s.ay), drv->Release(ed, s.ax, s.ay);
      if (s.what == 'h') drv->Move(ed, s.ax, s.ay);
      if (s.what == 'd') {
        drv->Press(ed, s.ax, s.ay);
        drv->Move(ed, (s.ax + s.bx) / 2, (s.ay + s.by) / 2);
        drv->Move(ed, s.bx, s.by);
        drv->Release(ed, s.bx, s.by);
      }
    }
    std::vector<Pt> want;
    for (const auto& [x, y, k] : row.want) {
      const CPoint p = Snap(x, y);
      want.push_back({float(p.x), float(p.y), k});
    }
    ExpectPoints(LastContour(ed), want, 0.01f, row.name);
  }
}

// Hovering over the open contour's start or over its last corner puts a
// grey disc of six pixels on that point, and only there; leaving it takes
// the disc away again.
TEST_F(ToolHandlers, PenHighlightsTheStartAndTheLastCornerUnderTheCursor) {
  Use(chared::kToolPen);
  drv->Press(ed, 100, 100);
  drv->Move(ed, 100, 200);
  drv->Move(ed, 100, 300);
  drv->Release(ed, 100, 300);
  drv->Press(ed, 400, 100), drv->Release(ed, 400, 100);
  drv->Press(ed, 400, 400), drv->Release(ed, 400, 400);
  drv->Move(ed, 250, 250);
  const QImage plain = drv->Grab(ed);
  struct Row {
    const char* what;
    float x, y;
  };
  for (const Row& r : {Row{"the start", 100, 100}, Row{"the last corner", 400, 400}}) {
    SCOPED_TRACE(r.what);
    drv->Move(ed, r.x + 2, r.y - 2);  // within the pick distance
    const Diff d = Compare(plain, drv->Grab(ed));
    ASSERT_GT(d.count, 0);
    const CPoint at = ed->FontToClient(r.x, r.y);
    EXPECT_NEAR(d.box.center().x(), at.x, 1);
    EXPECT_NEAR(d.box.center().y(), at.y, 1);
    EXPECT_LE(d.box.width(), 14);
    EXPECT_LE(d.box.height(), 14);
    drv->Move(ed, 250, 250);
    EXPECT_EQ(Compare(plain, drv->Grab(ed)).count, 0);
  }
  // A corner before the last one is not highlighted.
  drv->Move(ed, 400, 100);
  EXPECT_EQ(Compare(plain, drv->Grab(ed)).count, 0);
}

// Shift Outline drags a curve section through the cursor with one snapshot.
TEST_F(ToolHandlers, ShiftOutlineReshapesACurve) {
  Use(chared::kToolEllipsis);
  const CPoint p = Centre() + CSize(120, 60);
  drv->PressAt(ed, p), drv->MoveAt(ed, p + CSize(80, 80)), drv->ReleaseAt(ed, p + CSize(80, 80));
  const std::vector<Pt> before = LastContour(ed);
  ASSERT_EQ(before.size(), 25u);
  Use(chared::kToolShiftOutline);
  const int undo0 = ed->UndoHistory().Count();
  // On the curve between the anchors 0 and 3 (the ellipse's right side).
  float cx = 0, cy = 0;
  {
    const int start = static_cast<int>(ed->m_workChar.PointCount()) - 25 + 1;
    std::vector<float> xs, ys;
    for (const Pt& q : Points(ed)) xs.push_back(q.x), ys.push_back(q.y);
    const float t = 0.5f;
    bezfun_(xs.data(), ys.data(), &start, &t, &cx, &cy);
  }
  orl::MessageBoxRecorder boxes;
  drv->Press(ed, cx, cy);
  drv->Move(ed, cx + 20, cy + 10);
  drv->Move(ed, cx + 40, cy + 20);
  drv->Release(ed, cx + 40, cy + 20);
  EXPECT_TRUE(boxes.boxes().empty());
  const std::vector<Pt> after = LastContour(ed);
  ASSERT_EQ(after.size(), 25u);
  EXPECT_TRUE(after[1].x != before[1].x || after[1].y != before[1].y);
  EXPECT_EQ(after[0].x, before[0].x);  // the anchors stay
  EXPECT_EQ(after[3].x, before[3].x);
  EXPECT_EQ(ed->UndoHistory().Count(), undo0 + 1);
}

// The digitizer buffer stays empty in this design: nothing is asked.
TEST_F(ToolHandlers, SaveDigitizedPointsAsksOnlyForPoints) {
  orl::MessageBoxRecorder boxes;
  EXPECT_EQ(ed->SaveDigitizedPoints(), 0);
  Use(chared::kToolPen);
  EXPECT_EQ(ed->SaveDigitizedPoints(), 0);
  EXPECT_TRUE(boxes.boxes().empty());
  // Points in the buffer: Yes closes them into a new contour.
  ed->Tools().m_digitizer = {{100, 100, 12}, {300, 100, 13}, {300, 300, 13}};
  boxes.push_answer(IDYES);
  const unsigned n = ed->m_workChar.PointCount();
  EXPECT_EQ(ed->SaveDigitizedPoints(), IDYES);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "Do you want to save the digitized points ?\nThe open contour will be closed.");
  ExpectPoints(LastContour(ed), {{100, 100, 12}, {300, 100, 13}, {300, 300, 13}, {100, 100, 13}}, 0, "saved");
  EXPECT_EQ(ed->m_workChar.PointCount(), n + 4);
  EXPECT_TRUE(ed->Tools().m_digitizer.empty());
}

}  // namespace
