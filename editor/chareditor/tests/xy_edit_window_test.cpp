// The point lists on lmr10: the list window's clicks, double clicks and
// in-place coordinate edit (five selected points moved by one edit, one
// undo step), its red contour lines and scrolling, and the XY Coordinate
// table (a range picked with Shift, moved by one typed x, truncated toward
// zero, reaching the editor only on OK).
#include "editor/chareditor/xy_edit_window.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QTreeWidget>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "editor/app/coord_edit.h"
#include "editor/app/glimret_app.h"
#include "editor/chareditor/editor_ids.h"
#include "editor/chareditor/tests/editor_driver.h"
#include "outside/molvar/molvar_edit.h"
#include "platform/core/msgbox.h"
#include "platform/core/winmem.h"
#include "platform/gui/harness.h"
#include "platform/gui/wincalls.h"

namespace {

using chared::test::EditorDriver;
using orl::gui::test::DialogDriver;

constexpr UINT kEditCoords = 32852, kXYCoordinate = 32782;
const std::string kShots = ORL_BINARY_DIR "/test-output";

std::set<int> Selected(ZKCharData& ch) {
  std::set<int> out;
  for (int i = 0; i < static_cast<int>(ch.PointCount()); ++i)
    if (Molvar_IsPointSelected(&ch, i)) out.insert(i);
  return out;
}

void Select(ZKCharData& ch, const std::set<int>& points) {
  Molvar_DeSelectAllPoints(&ch);
  for (int p : points) Molvar_SelectPoint(&ch, p);
}

struct XY {
  float x, y;
  std::int16_t kind;
};
XY Point(ZKCharData& ch, int i) {
  XY p{};
  Molvar_GetZKPoint(&ch, &p.x, &p.y, &p.kind, i);
  return p;
}

class XYListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    drv = std::make_unique<EditorDriver>();
    doc = drv->OpenFont(drv->CopyOf(chared::test::Lmr10(), "xylist_" + std::to_string(++n) + ".be"));
    ASSERT_NE(doc, nullptr);
    ed = drv->OpenEditor(doc, 'A');
    ASSERT_NE(ed, nullptr);
    ASSERT_GE(ed->m_workChar.m_nContours, 3);
    ASSERT_GT(ed->m_workChar.PointCount(), 20u);
  }
  void TearDown() override { drv.reset(); }
  XYEditWindow* OpenList() {
    drv->Command(ed, kEditCoords);
    if (!ed->m_xyListDlg || ed->m_xyListDlg->m_pXYWnd == nullptr) return nullptr;
    orl::gui::test::Pump(10);
    return ed->m_xyListDlg->m_pXYWnd;
  }
  // Client points of a row's number column and its x and y cells.
  QPoint NumberOf(XYEditWindow* w, int row) {
    const XYEditWindow::Layout l = w->MeasureLayout();
    return QPoint(8, row * l.Pitch() + l.h2 / 2);
  }
  QPoint XOf(XYEditWindow* w, int row) {
    const CRect c = w->MeasureLayout().XCell(row);
    return QPoint((c.left + c.right) / 2, (c.top + c.bottom) / 2);
  }
  QPoint YOf(XYEditWindow* w, int row) {
    const CRect c = w->MeasureLayout().YCell(row);
    return QPoint((c.left + c.right) / 2, (c.top + c.bottom) / 2);
  }
  std::unique_ptr<EditorDriver> drv;
  CGlimretDoc* doc = nullptr;
  ViewCharEditor* ed = nullptr;
  static inline int n = 0;
};

// Clicking the x cell of one of five selected points and typing a value 20
// above its x moves all five 20 to the right, in one undo step; the y cell
// moves them up the same way.
TEST_F(XYListTest, CoordinateEditMovesTheWholeSelection) {
  XYEditWindow* w = OpenList();
  ASSERT_NE(w, nullptr);
  ZKCharData& ch = ed->m_workChar;
  const std::set<int> five = {1, 2, 3, 4, 5};
  struct Row {
    bool x;
    int delta;
  } rows[] = {{true, 20}, {false, -35}};
  for (const Row& r : rows) {
    Select(ch, five);
    std::vector<XY> before;
    for (int i = 0; i < static_cast<int>(ch.PointCount()); ++i) before.push_back(Point(ch, i));
    const int steps = ed->UndoHistory().Count();
    QTest::mouseClick(w->GetWidget(), Qt::LeftButton, Qt::NoModifier, r.x ? XOf(w, 3) : YOf(w, 3));
    orl::gui::test::Pump(10);
    EXPECT_EQ(Selected(ch), five);  // a cell of a selected point keeps the selection
    ASSERT_NE(w->m_pEdit, nullptr);
    QWidget* edit = w->m_pEdit->GetWidget();
    ASSERT_NE(edit, nullptr);
    const float old = r.x ? before[3].x : before[3].y;
    const int typed = static_cast<int>(std::trunc(old)) + r.delta;
    QTest::keyClicks(edit, QString::number(typed));
    QTest::keyClick(edit, Qt::Key_Return);
    orl::gui::test::Pump(10);
    const float shift = std::trunc(static_cast<float>(typed) - old);
    for (int i = 0; i < static_cast<int>(ch.PointCount()); ++i) {
      const XY p = Point(ch, i);
      const bool moved = five.count(i) != 0;
      EXPECT_FLOAT_EQ(p.x, before[i].x + (moved && r.x ? shift : 0.0f)) << i;
      EXPECT_FLOAT_EQ(p.y, before[i].y + (moved && !r.x ? shift : 0.0f)) << i;
    }
    EXPECT_EQ(ed->UndoHistory().Count(), steps + 1);
    drv->Command(ed, chared::kCmdUndo);
    for (int i = 0; i < static_cast<int>(ch.PointCount()); ++i) EXPECT_FLOAT_EQ(Point(ch, i).x, before[i].x) << i;
  }
  // Escape leaves everything as it was.
  const XY p3 = Point(ch, 3);
  const int steps = ed->UndoHistory().Count();
  QTest::mouseClick(w->GetWidget(), Qt::LeftButton, Qt::NoModifier, XOf(w, 3));
  ASSERT_NE(w->m_pEdit, nullptr);
  QWidget* edit = w->m_pEdit->GetWidget();
  QTest::keyClicks(edit, "999");
  QTest::keyClick(edit, Qt::Key_Escape);
  orl::gui::test::Pump(10);
  EXPECT_FLOAT_EQ(Point(ch, 3).x, p3.x);
  EXPECT_EQ(ed->UndoHistory().Count(), steps);
}

// Clicks and double clicks on the rows: which points end up selected.
TEST_F(XYListTest, ClicksSelectPointsAndContours) {
  XYEditWindow* w = OpenList();
  ASSERT_NE(w, nullptr);
  ZKCharData& ch = ed->m_workChar;
  const int start2 = Molvar_FindStartPoint(&ch, 1), end2 = Molvar_FindEndPoint(&ch, 1);
  ASSERT_GT(start2, 5);
  std::set<int> contour2;
  for (int i = start2; i <= end2; ++i) contour2.insert(i);
  std::set<int> withOne = contour2;
  withOne.insert(1);
  enum Where { kNumber, kX, kY };
  struct Row {
    const char* what;
    bool dbl;
    Qt::KeyboardModifiers mods;
    Where where;
    int row;
    std::set<int> before, after;
    bool edit;
  } rows[] = {
      {"click", false, Qt::NoModifier, kNumber, 4, {1, 2}, {4}, false},
      {"click selected cell", false, Qt::NoModifier, kX, 2, {1, 2}, {1, 2}, true},
      {"click selected y cell", false, Qt::NoModifier, kY, 1, {1, 2}, {1, 2}, true},
      {"click selected number", false, Qt::NoModifier, kNumber, 2, {1, 2}, {2}, false},
      {"click other cell", false, Qt::NoModifier, kX, 4, {1, 2}, {4}, true},
      {"shift click", false, Qt::ShiftModifier, kNumber, 4, {1, 2}, {1, 2, 4}, false},
      {"shift click selected", false, Qt::ShiftModifier, kNumber, 2, {1, 2}, {1}, false},
      {"top pixel line", false, Qt::NoModifier, kNumber, -1, {3}, {0}, false},
      {"double click", true, Qt::NoModifier, kNumber, start2 + 1, {1}, contour2, false},
      {"shift double click", true, Qt::ShiftModifier, kNumber, start2 + 1, {1}, withOne, false},
      {"shift double click again", true, Qt::ShiftModifier, kNumber, start2 + 1, withOne, {1}, false},
  };
  for (const Row& r : rows) {
    Select(ch, r.before);
    w->m_pEdit = nullptr;
    QPoint at = r.row < 0            ? QPoint(8, 0)
                : r.where == kNumber ? NumberOf(w, r.row)
                : r.where == kX      ? XOf(w, r.row)
                                     : YOf(w, r.row);
    if (r.dbl) {
      QTest::mouseDClick(w->GetWidget(), Qt::LeftButton, r.mods, at);
    } else {
      QTest::mouseClick(w->GetWidget(), Qt::LeftButton, r.mods, at);
    }
    orl::gui::test::Pump(10);
    const std::set<int> got = Selected(ch);
    // A closed contour's start and its closing copy go together.
    Select(ch, r.after);
    EXPECT_EQ(got, Selected(ch)) << r.what;
    EXPECT_EQ(w->m_pEdit != nullptr, r.edit) << r.what;
    w->SetFocus();  // an open edit ends
    orl::gui::test::Pump(5);
  }
  // Below the last point nothing happens.
  SetScrollPos(w->GetSafeHwnd(), SB_VERT, static_cast<int>(ch.PointCount()) - 2, TRUE);
  Select(ch, {1});
  w->m_pEdit = nullptr;
  QTest::mouseClick(w->GetWidget(), Qt::LeftButton, Qt::NoModifier, XOf(w, 4));
  orl::gui::test::Pump(5);
  EXPECT_EQ(Selected(ch), (std::set<int>{1}));
  EXPECT_EQ(w->m_pEdit, nullptr);
  // With the scroll position the rows name later points.
  QTest::mouseClick(w->GetWidget(), Qt::LeftButton, Qt::NoModifier, NumberOf(w, 1));
  orl::gui::test::Pump(5);
  const std::set<int> got = Selected(ch);
  Select(ch, {static_cast<int>(ch.PointCount()) - 1});
  EXPECT_EQ(got, Selected(ch));
}

// A character of one point: clicks never change its selection, a
// coordinate cell still opens the edit.
TEST_F(XYListTest, OnePointCharacterKeepsItsSelection) {
  ZKCharData& ch = ed->m_workChar;
  std::int16_t kind = 12;
  float x = 10, y = 20;
  ch = ZKCharData();
  ASSERT_TRUE(Molvar_AddContour(&ch, &kind, &x, &y, 1));
  ASSERT_EQ(ch.PointCount(), 1u);
  XYEditWindow* w = OpenList();
  ASSERT_NE(w, nullptr);
  for (bool selected : {false, true}) {
    Select(ch, selected ? std::set<int>{0} : std::set<int>{});
    QTest::mouseClick(w->GetWidget(), Qt::LeftButton, Qt::NoModifier, NumberOf(w, 0));
    QTest::mouseDClick(w->GetWidget(), Qt::LeftButton, Qt::NoModifier, NumberOf(w, 0));
    QTest::mouseClick(w->GetWidget(), Qt::LeftButton, Qt::ShiftModifier, NumberOf(w, 0));
    orl::gui::test::Pump(5);
    EXPECT_EQ(Molvar_IsPointSelected(&ch, 0) != 0, selected);
  }
  w->m_pEdit = nullptr;
  QTest::mouseClick(w->GetWidget(), Qt::LeftButton, Qt::NoModifier, XOf(w, 0));
  orl::gui::test::Pump(5);
  EXPECT_NE(w->m_pEdit, nullptr);
}

// The first point of every contour has a red line two pixels above its
// row; no other row has one.
TEST_F(XYListTest, ContoursStartUnderARedLine) {
  XYEditWindow* w = OpenList();
  ASSERT_NE(w, nullptr);
  ZKCharData& ch = ed->m_workChar;
  const int pitch = w->MeasureLayout().Pitch();
  ASSERT_GT(pitch, 3);
  const auto redAt = [](const QImage& img, int y) {
    int red = 0;
    for (int x = 0; x < img.width(); ++x) red += img.pixelColor(x, y) == QColor(255, 0, 0);
    return red > img.width() / 2;
  };
  for (int c = 1; c < ch.m_nContours; ++c) {
    const int start = Molvar_FindStartPoint(&ch, c);
    ASSERT_GT(start, 1);
    // The start is the second visible row.
    SetScrollPos(w->GetSafeHwnd(), SB_VERT, start - 1, TRUE);
    w->Refresh();
    const QImage img = orl::gui::test::GrabWindow(*w);
    ASSERT_GT(img.height(), 3 * pitch);
    EXPECT_TRUE(redAt(img, pitch - 2)) << c;
    EXPECT_FALSE(redAt(img, 2 * pitch - 2)) << c;
    EXPECT_FALSE(redAt(img, 3 * pitch - 2)) << c;
  }
}

// The x and y cells of exactly the selected points are framed.
TEST_F(XYListTest, SelectedPointsHaveFramedCells) {
  XYEditWindow* w = OpenList();
  ASSERT_NE(w, nullptr);
  const std::set<int> chosen = {2, 5, 6};
  Select(ed->m_workChar, chosen);
  w->Refresh();
  const QImage img = orl::gui::test::GrabWindow(*w);
  const XYEditWindow::Layout l = w->MeasureLayout();
  const auto dark = [&](int x, int y) { return qGray(img.pixel(x, y)) < 100; };
  for (int row = 0; row < 10; ++row) {
    const CRect xc = l.XCell(row), yc = l.YCell(row);
    const int mid = xc.top + l.h2 / 2;
    const bool want = chosen.count(row) != 0;
    EXPECT_EQ(dark(xc.left, mid), want) << row;
    EXPECT_EQ(dark(yc.left, mid), want) << row;
    EXPECT_EQ(dark(xc.left + l.w2 - 1, mid), want) << row;
  }
}

// Scrolling keeps the position between the first point and the count.
TEST_F(XYListTest, ScrollingStaysWithinThePoints) {
  XYEditWindow* w = OpenList();
  ASSERT_NE(w, nullptr);
  const int n = static_cast<int>(ed->m_workChar.PointCount());
  struct Row {
    UINT code, pos;
    int from, want;
  } rows[] = {
      {SB_LINEDOWN, 0, 0, 1},      {SB_LINEUP, 0, 0, 0},
      {SB_LINEUP, 0, 5, 4},        {SB_PAGEDOWN, 0, 0, std::min(30, n)},
      {SB_PAGEDOWN, 0, n - 5, n},  {SB_PAGEUP, 0, 10, 0},
      {SB_LINEDOWN, 0, n, n},      {SB_THUMBTRACK, 7, 0, 7},
      {SB_THUMBPOSITION, 9, 0, 9}, {SB_ENDSCROLL, 0, 3, 3},
  };
  for (const Row& r : rows) {
    SetScrollPos(w->GetSafeHwnd(), SB_VERT, r.from, TRUE);
    w->SendMessage(WM_VSCROLL, MAKEWPARAM(r.code, r.pos), 0);
    EXPECT_EQ(GetScrollPos(w->GetSafeHwnd(), SB_VERT), r.want) << r.code << " from " << r.from;
  }
}

// Dialog 133: row 3, then Shift on row 7 selects points 3..7 in the
// dialog's copy and in the editor; a typed x moves all five by the same
// difference (each result truncated toward zero); the kind combo changes
// one point; the coordinates reach the editor on OK, in one undo step.
TEST_F(XYListTest, XYCoordinateTableMovesARange) {
  ZKCharData& ch = ed->m_workChar;
  // Two points with fractions, to see the truncation.
  {
    XY p = Point(ch, 5);
    p.x = 100.7f;
    Molvar_SetZKPoint(&ch, &p.x, &p.y, &p.kind, 5);
    p = Point(ch, 6);
    p.x = -20.5f;
    Molvar_SetZKPoint(&ch, &p.x, &p.y, &p.kind, 6);
  }
  Select(ch, {});
  std::vector<XY> before;
  for (int i = 0; i < static_cast<int>(ch.PointCount()); ++i) before.push_back(Point(ch, i));
  const int steps = ed->UndoHistory().Count();
  const int x3 = static_cast<int>(std::trunc(before[3].x));
  std::set<int> inDialog, inEditor;
  std::vector<std::string> column;
  std::string caption, kindShown;
  orl::gui::test::ExpectModal([&](DialogDriver& d) {
    caption = d.Window().GetWindowText();
    auto* dlg = dynamic_cast<CXYCoordinateDlg*>(&d.Window());
    ASSERT_NE(dlg, nullptr);
    auto* tree = qobject_cast<QTreeWidget*>(d.Control(chared::kXYList));
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->topLevelItemCount(), static_cast<int>(before.size()));
    EXPECT_EQ(tree->topLevelItem(3)->text(0).toStdString(), "Point (3)");
    const auto rowAt = [&](int row) { return tree->visualItemRect(tree->topLevelItem(row)).center(); };
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, rowAt(3));
    EXPECT_EQ(d.Text(chared::kXYIndex), "3");
    EXPECT_EQ(d.Text(chared::kXYEditX), std::to_string(x3));
    kindShown = d.Text(chared::kXYKind);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ShiftModifier, rowAt(7));
    inDialog = Selected(dlg->m_char);
    inEditor = Selected(ch);
    // x of the index row (7) typed 15 above itself.
    const int x7 = static_cast<int>(std::trunc(Point(dlg->m_char, 7).x));
    d.SetText(chared::kXYEditX, std::to_string(x7 + 15));
    for (int i = 3; i <= 7; ++i) column.push_back(tree->topLevelItem(i)->text(1).toStdString());
    // One row again, and its kind changed.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, rowAt(2));
    d.SelectString(chared::kXYKind, "Corner Point");
    std::filesystem::create_directories(kShots);
    EXPECT_TRUE(d.SavePng(kShots + "/dialog133_xy_coordinate.png"));
    d.Click(IDOK);
  });
  drv->Command(ed, kXYCoordinate);
  EXPECT_EQ(caption, "XY Coordinate");
  EXPECT_EQ(kindShown, chared::TableKindName(before[3].kind));
  EXPECT_EQ(inDialog, (std::set<int>{3, 4, 5, 6, 7}));
  EXPECT_EQ(inEditor, (std::set<int>{3, 4, 5, 6, 7}));
  ASSERT_EQ(column.size(), 5u);
  for (int i = 3; i <= 7; ++i) {
    const float want = std::trunc(before[i].x + 15.0f);
    EXPECT_FLOAT_EQ(Point(ch, i).x, want) << i;
    EXPECT_EQ(column[i - 3], std::to_string(static_cast<int>(want))) << i;
  }
  EXPECT_FLOAT_EQ(Point(ch, 5).x, 115.0f);
  EXPECT_FLOAT_EQ(Point(ch, 6).x, -5.0f);
  for (int i : {0, 1, 8, 9}) EXPECT_FLOAT_EQ(Point(ch, i).x, before[i].x) << i;
  EXPECT_EQ(Point(ch, 2).kind, 13);
  EXPECT_EQ(ed->UndoHistory().Count(), steps + 1);
  drv->Command(ed, chared::kCmdUndo);
  for (int i = 0; i < 10; ++i) {
    EXPECT_FLOAT_EQ(Point(ch, i).x, before[i].x) << i;
    EXPECT_EQ(Point(ch, i).kind, before[i].kind) << i;
  }
}

// Cancel: the coordinates stay, the selection made in the table stays;
// the points selected when it opened are ticked.
TEST_F(XYListTest, XYCoordinateCancelKeepsTheCoordinates) {
  ZKCharData& ch = ed->m_workChar;
  Select(ch, {1, 4});
  const XY p4 = Point(ch, 4);
  std::vector<bool> ticked;
  const int steps = ed->UndoHistory().Count();
  orl::gui::test::ExpectModal([&](DialogDriver& d) {
    auto* tree = qobject_cast<QTreeWidget*>(d.Control(chared::kXYList));
    ASSERT_NE(tree, nullptr);
    auto* dlg = dynamic_cast<CXYCoordinateDlg*>(&d.Window());
    ASSERT_NE(dlg, nullptr);
    for (int i = 0; i < 6; ++i) ticked.push_back(dlg->m_pointList.IsChecked(i) != FALSE);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                      tree->visualItemRect(tree->topLevelItem(4)).center());
    d.SetText(chared::kXYEditX, "-");  // not yet a number: nothing moves
    d.SetText(chared::kXYEditY, "-77");
    d.Click(IDCANCEL);
  });
  drv->Command(ed, kXYCoordinate);
  // The points selected at the start were ticked.
  EXPECT_EQ(ticked, (std::vector<bool>{false, true, false, false, true, false}));
  EXPECT_FLOAT_EQ(Point(ch, 4).x, p4.x);
  EXPECT_FLOAT_EQ(Point(ch, 4).y, p4.y);
  EXPECT_EQ(Selected(ch), (std::set<int>{4}));
  EXPECT_EQ(ed->UndoHistory().Count(), steps);
}

// OK whose undo snapshot cannot be had leaves the working character.
TEST_F(XYListTest, XYCoordinateOkWithoutSnapshotChangesNothing) {
  ZKCharData& ch = ed->m_workChar;
  const XY p0 = Point(ch, 0);
  const int steps = ed->UndoHistory().Count();
  orl::gui::test::ExpectModal([&](DialogDriver& d) {
    d.SetText(chared::kXYEditX, "777");  // index 0, one row
    orl::winmem::fail_allocations(0, -1);
    d.Click(IDOK);
  });
  drv->Command(ed, kXYCoordinate);
  orl::winmem::fail_allocations(0, 0);
  EXPECT_FLOAT_EQ(Point(ch, 0).x, p0.x);
  EXPECT_EQ(ed->UndoHistory().Count(), steps);
  // With memory the same edit arrives.
  orl::gui::test::ExpectModal([&](DialogDriver& d) {
    d.SetText(chared::kXYEditX, "777");
    d.Click(IDOK);
  });
  drv->Command(ed, kXYCoordinate);
  EXPECT_FLOAT_EQ(Point(ch, 0).x, 777.0f);
  // The contour's closing copy of its start moved with it.
  const int end = Molvar_FindEndPoint(&ch, 0);
  ASSERT_GT(end, 0);
  EXPECT_FLOAT_EQ(Point(ch, end).x, 777.0f);
  EXPECT_EQ(ed->UndoHistory().Count(), steps + 1);
}

// The kind combo changes the kind of the index point, but never makes a
// start out of another point or another kind out of a start.
TEST_F(XYListTest, KindChangesKeepTheContourStarts) {
  ZKCharData& ch = ed->m_workChar;
  const int start2 = Molvar_FindStartPoint(&ch, 1);
  ASSERT_GT(start2, 2);
  struct Row {
    int row;
    const char* name;
    std::int16_t want;  // 0: as before
  } rows[] = {{2, "Corner Point", 13},    {2, "Tangent Point", 15}, {2, "Start Point", 0},
              {start2, "Curve Point", 0}, {0, "Corner Point", 0},   {start2, "Start Point", 12}};
  for (const Row& r : rows) {
    const std::int16_t was = Point(ch, r.row).kind;
    std::string shown;
    orl::gui::test::ExpectModal([&](DialogDriver& d) {
      auto* tree = qobject_cast<QTreeWidget*>(d.Control(chared::kXYList));
      ASSERT_NE(tree, nullptr);
      tree->scrollToItem(tree->topLevelItem(r.row));
      QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                        tree->visualItemRect(tree->topLevelItem(r.row)).center());
      d.SelectString(chared::kXYKind, r.name);
      shown = d.Text(chared::kXYKind);
      d.Click(IDOK);
    });
    drv->Command(ed, kXYCoordinate);
    const std::int16_t want = r.want ? r.want : was;
    EXPECT_EQ(Point(ch, r.row).kind, want) << r.row << " " << r.name;
    EXPECT_EQ(shown, chared::TableKindName(want)) << r.row << " " << r.name;
  }
}

}  // namespace
