// The in-place number edits: CCoordEdit over a cell of a stand-in
// coordinate list (the editor host a fake that knows it), CListCellEdit
// over a report list's sub-item with the list's parent recording the
// end-of-edit notification. Keys are typed into the edit's widget; the
// edits' pictures go to the build's test-output folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "editor/app/coord_edit.h"
#include "editor/app/editor_host.h"
#include "fontfiles/zkchardata.h"
#include "memory/haspin/haspin.h"
#include "outside/contourcheck/chardata.h"
#include "platform/gui/harness.h"

namespace glimret::test {
namespace {

constexpr UINT kList = 1084, kEditId = 3000;

std::string ShotPath(const std::string& name) {
  const std::string dir = std::filesystem::exists(ORL_BINARY_DIR "/test-output") ? ORL_BINARY_DIR "/test-output" : ".";
  return dir + "/" + name;
}

// Five points; x of row 0 is 100.7; rows 0 and 2 are selected.
void MakeCharacter(ZKCharData& ch) {
  contourcheck::PointArrays a;
  const float pts[5][2] = {{100.7f, 10.2f}, {500, 0}, {500, 400}, {100, 400}, {100.7f, 10.2f}};
  for (int i = 0; i < 5; ++i) {
    a.kinds.push_back(i == 0 ? contourcheck::kStart : contourcheck::kCorner);
    a.x.push_back(pts[i][0]);
    a.y.push_back(pts[i][1]);
  }
  ASSERT_TRUE(contourcheck::store_points(ch, contourcheck::Format::BE, a));
  if (!ch.m_hSelect) ASSERT_EQ(GetMemory(&ch.m_hSelect, 5 * 4), 1);
  HandleClass h(ch.m_hSelect, 1);
  auto* sel = static_cast<std::int32_t*>(h.Lock());
  for (int i = 0; i < 5; ++i) sel[i] = (i == 0 || i == 2) ? 1 : 0;
}

std::vector<float> Coords(ZKCharData& ch, bool x) {
  HandleClass h(x ? ch.m_hX : ch.m_hY, 1);
  const auto* p = static_cast<const float*>(h.Lock());
  return std::vector<float>(p, p + ch.PointCount());
}

// The host: the list below is the coordinate list of an editor on `ch`.
class CoordHost : public EditorHost {
 public:
  CoordHost() { SetEditorHost(this); }
  ~CoordHost() override { SetEditorHost(nullptr); }
  bool IsCoordinateList(const CWnd* w) override { return w != nullptr && w == list; }
  ZKCharData* CoordinateListCharacter(CWnd* w) override { return w == list ? &ch : nullptr; }
  void PushCoordinateUndo(CWnd*) override {
    ++undos;
    snapshot = Coords(ch, true);
  }
  void RefreshCoordinateList(CWnd*) override { ++refreshes; }
  CWnd* list = nullptr;
  ZKCharData ch;
  int undos = 0, refreshes = 0;
  std::vector<float> snapshot;
};

// The list's parent: records LVN_ENDLABELEDIT texts ("null" when none).
class ListOwner : public CWnd {
 public:
  std::vector<std::string> ended;
  std::vector<int> items, subItems, senders;

 protected:
  afx_msg void OnEndEdit(NMHDR* hdr, LRESULT* result) {
    auto* di = reinterpret_cast<NMLVDISPINFO*>(hdr);
    ended.push_back(di->item.pszText ? std::string(di->item.pszText) : "null");
    items.push_back(di->item.iItem);
    subItems.push_back(di->item.iSubItem);
    senders.push_back(static_cast<int>(di->hdr.idFrom));
    *result = TRUE;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ListOwner, CWnd)
  ON_NOTIFY(LVN_ENDLABELEDIT, kList, OnEndEdit)
END_MESSAGE_MAP()

template <class Base>
class Tracked : public Base {
 public:
  template <class... A>
  Tracked(bool* gone, A&&... a) : Base(std::forward<A>(a)...), gone_(gone) {
    *gone_ = false;
  }
  ~Tracked() override { *gone_ = true; }

 private:
  bool* gone_;
};

class InPlaceEditTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { orl::gui::test::InitApplication(); }
  void SetUp() override {
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "in-place edits", WS_POPUP | WS_VISIBLE, 0, 0, 320, 200, nullptr, nullptr));
    ASSERT_TRUE(list.Create(WS_VISIBLE | WS_BORDER | LVS_REPORT, CRect(10, 10, 290, 180), &owner, kList));
    list.InsertColumn(0, "Nr", LVCFMT_LEFT, 40);
    list.InsertColumn(1, "x", LVCFMT_RIGHT, 70);
    list.InsertColumn(2, "y", LVCFMT_RIGHT, 70);
    MakeCharacter(host.ch);
    const std::vector<float> x = Coords(host.ch, true), y = Coords(host.ch, false);
    for (int i = 0; i < 5; ++i) {
      list.InsertItem(i, std::to_string(i).c_str());
      char t[32];
      std::snprintf(t, sizeof t, "%6.0f", x[static_cast<std::size_t>(i)]);
      list.SetItemText(i, 1, t);
      std::snprintf(t, sizeof t, "%6.0f", y[static_cast<std::size_t>(i)]);
      list.SetItemText(i, 2, t);
    }
    host.list = &list;
    owner.GetWidget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(owner.GetWidget()));
    orl::gui::test::Pump();
  }
  void TearDown() override { owner.DestroyWindow(); }
  CRect Cell(int row, int sub) {
    CRect r;
    EXPECT_TRUE(list.GetSubItemRect(row, sub, LVIR_BOUNDS, r));
    return r;
  }
  // A coordinate edit over row `row`'s x (or y) cell, as the list makes it.
  CCoordEdit* OpenCoord(int row, bool x) {
    char t[32];
    const std::vector<float> v = Coords(host.ch, x);
    std::snprintf(t, sizeof t, "%6.0f", v[static_cast<std::size_t>(row)]);
    auto* e = new Tracked<CCoordEdit>(&gone, CString(t), row, x ? 1 : 0);
    EXPECT_TRUE(e->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, Cell(row, x ? 1 : 2), &list, kEditId));
    orl::gui::test::Pump();
    return e;
  }
  CListCellEdit* OpenCell(int row, int sub) {
    // The edit takes the list's id, so the owner's entry for the list's
    // notifications takes the edit's too.
    auto* e = new Tracked<CListCellEdit>(&gone, row, sub, CString(list.GetItemText(row, sub)));
    EXPECT_TRUE(e->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, Cell(row, sub), &list, kList));
    orl::gui::test::Pump();
    return e;
  }
  static QLineEdit* Line(CWnd* e) { return qobject_cast<QLineEdit*>(e->GetWidget()); }
  void Keys(CWnd* e, const char* text) {
    QTest::keyClicks(Line(e), text);
    orl::gui::test::Pump();
  }
  void Key(CWnd* e, Qt::Key k) {
    QTest::keyClick(Line(e), k);
    orl::gui::test::PumpUntil([&] { return gone; }, 2000);
  }

  CoordHost host;
  ListOwner owner;
  CListCtrl list;
  bool gone = true;
};

TEST(WholeNumber, OnlyWholeNumbersRead) {
  struct Case {
    const char* text;
    std::optional<int> value;
  } cases[] = {{"123", 123}, {"-7", -7}, {"0", 0}, {"", std::nullopt}, {"-", std::nullopt},
               {"1-2", std::nullopt}, {" 5", std::nullopt}, {"99999999999", std::nullopt},
               {"2147483647", 2147483647}, {"--1", std::nullopt}};
  for (const Case& c : cases) {
    int v = 12345;
    const bool ok = ParseWholeNumber(c.text, &v);
    EXPECT_EQ(ok, c.value.has_value()) << '"' << c.text << '"';
    if (c.value) EXPECT_EQ(v, *c.value) << c.text;
  }
}

TEST_F(InPlaceEditTest, CoordEditStartsWithTheCellTextSelectedInArial) {
  CCoordEdit* e = OpenCoord(0, true);
  QLineEdit* le = Line(e);
  ASSERT_NE(le, nullptr);
  EXPECT_EQ(le->text().toStdString(), "   101");
  EXPECT_EQ(le->selectedText(), le->text());
  EXPECT_EQ(CWnd::GetFocus(), e);
  LOGFONT lf{};
  ASSERT_NE(e->GetFont(), nullptr);
  e->GetFont()->GetLogFont(&lf);
  EXPECT_STREQ(lf.lfFaceName, "Arial");
  {
    CClientDC dc(e);
    EXPECT_EQ(lf.lfHeight, -MulDiv(8, dc.GetDeviceCaps(LOGPIXELSY), 72));
  }
  // Letters never reach it.
  Keys(e, "12a3");
  EXPECT_EQ(le->text().toStdString(), "123");
  Key(e, Qt::Key_Escape);
  EXPECT_TRUE(gone);
}

// What a commit of the x cell of row 0 (x = 100.7) does: the typed text,
// how it ends, and the x of the points afterwards (rows 0 and 2 selected).
TEST_F(InPlaceEditTest, CoordCommitMovesTheSelectionByTheTruncatedDifference) {
  struct Case {
    const char* typed;
    Qt::Key end;
    float dx;  // expected shift of the selected points
    int undos;
    int refreshes;
  } cases[] = {
      {"100", Qt::Key_Return, 0.0f, 0, 1},   // 100 - 100.7 truncates to 0
      {"99", Qt::Key_Return, -1.0f, 1, 1},   // -1.7 truncates to -1: 99.7
      {"105", Qt::Key_Escape, 0.0f, 0, 0},   // cancelled
      {"", Qt::Key_Return, 0.0f, 0, 0},      // empty: nothing
      {"-", Qt::Key_Return, 0.0f, 0, 0},     // not a number
  };
  for (const Case& c : cases) {
    MakeCharacter(host.ch);
    host.undos = host.refreshes = 0;
    const std::vector<float> x0 = Coords(host.ch, true), y0 = Coords(host.ch, false);
    CCoordEdit* e = OpenCoord(0, true);
    Line(e)->clear();
    Keys(e, c.typed);
    Key(e, c.end);
    ASSERT_TRUE(gone) << c.typed;
    EXPECT_EQ(CWnd::GetFocus(), &list) << "Enter and Escape give the focus to the list";
    const std::vector<float> x1 = Coords(host.ch, true), y1 = Coords(host.ch, false);
    for (int i = 0; i < 5; ++i) {
      // Rows 0 and 2 are selected; the closing point 4 goes with its start.
      const bool selected = i == 0 || i == 2 || i == 4;
      EXPECT_FLOAT_EQ(x1[i], x0[i] + (selected ? c.dx : 0.0f)) << c.typed << " row " << i;
      EXPECT_FLOAT_EQ(y1[i], y0[i]) << c.typed;
    }
    EXPECT_EQ(host.undos, c.undos) << c.typed;
    EXPECT_EQ(host.refreshes, c.refreshes) << c.typed;
    if (c.undos) EXPECT_EQ(host.snapshot, x0) << "the snapshot holds the state before the move";
  }
  EXPECT_FLOAT_EQ(Coords(host.ch, true)[0], 100.7f);
}

TEST_F(InPlaceEditTest, CoordEditOfYAndFocusElsewhere) {
  // y of row 0 is 10.2: typing 13 moves the selection up by 2 (2.8 truncated).
  CCoordEdit* e = OpenCoord(0, false);
  Line(e)->clear();
  Keys(e, "13");
  Key(e, Qt::Key_Return);
  EXPECT_FLOAT_EQ(Coords(host.ch, false)[0], 12.2f);
  EXPECT_FLOAT_EQ(Coords(host.ch, false)[2], 402.0f);
  EXPECT_FLOAT_EQ(Coords(host.ch, false)[1], 0.0f);
  EXPECT_FLOAT_EQ(Coords(host.ch, true)[0], 100.7f);
  // The focus going to a window that is not the coordinate list discards
  // the typed value.
  MakeCharacter(host.ch);
  host.undos = 0;
  e = OpenCoord(0, true);
  Line(e)->clear();
  Keys(e, "50");
  owner.SetFocus();
  orl::gui::test::PumpUntil([&] { return gone; }, 2000);
  EXPECT_TRUE(gone);
  EXPECT_FLOAT_EQ(Coords(host.ch, true)[0], 100.7f);
  EXPECT_EQ(host.undos, 0);
  // A row beyond the character's points moves nothing.
  e = OpenCoord(4, true);
  e->m_nRow = 77;
  Line(e)->clear();
  Keys(e, "5");
  Key(e, Qt::Key_Return);
  EXPECT_TRUE(gone);
  EXPECT_FLOAT_EQ(Coords(host.ch, true)[0], 100.7f);
}

TEST_F(InPlaceEditTest, CommitKeysGoToTheEditFirst) {
  // Return, Delete and Escape are the edit's own: dialog navigation and the
  // frame's accelerators never see them; other keys go the usual way.
  CCoordEdit* coord = OpenCoord(0, true);
  struct Case {
    UINT message;
    WPARAM key;
    BOOL taken;
  } cases[] = {{WM_KEYDOWN, VK_DELETE, TRUE}, {WM_KEYDOWN, 'A', FALSE}, {WM_KEYDOWN, VK_TAB, FALSE},
               {WM_KEYUP, VK_RETURN, FALSE},  {WM_CHAR, '5', FALSE}};
  for (const Case& c : cases) {
    MSG m{};
    m.hwnd = coord->m_hWnd;
    m.message = c.message;
    m.wParam = c.key;
    EXPECT_EQ(coord->PreTranslateMessage(&m), c.taken) << c.message << " " << c.key;
  }
  EXPECT_FALSE(gone);
  MSG enter{};
  enter.hwnd = coord->m_hWnd;
  enter.message = WM_KEYDOWN;
  enter.wParam = VK_ESCAPE;
  EXPECT_TRUE(coord->PreTranslateMessage(&enter));
  orl::gui::test::PumpUntil([&] { return gone; }, 2000);
  EXPECT_TRUE(gone) << "Escape reached the edit and ended it";
}

TEST_F(InPlaceEditTest, EditsGoWithTheirListWindow) {
  // The list's window closing while an edit is open takes the edit with it
  // (its object deleted once); nothing moves.
  OpenCoord(0, true);
  Keys(CWnd::GetFocus(), "7");
  list.DestroyWindow();
  orl::gui::test::Pump();
  EXPECT_TRUE(gone);
  EXPECT_FLOAT_EQ(Coords(host.ch, true)[0], 100.7f);
}

TEST_F(InPlaceEditTest, CellEditGoesWithItsList) {
  OpenCell(1, 1);
  Keys(CWnd::GetFocus(), "9");
  list.DestroyWindow();
  orl::gui::test::Pump();
  EXPECT_TRUE(gone);
  EXPECT_LE(owner.ended.size(), 1u);
}

TEST_F(InPlaceEditTest, EditsWidenUpToTheParentsEdge) {
  CRect client;
  list.GetClientRect(&client);
  CCoordEdit* e = OpenCoord(1, false);  // the y column, the last one
  CRect r0;
  e->GetWindowRect(&r0);
  list.ScreenToClient(&r0);
  Line(e)->clear();
  Keys(e, "12");
  CRect r1;
  e->GetWindowRect(&r1);
  list.ScreenToClient(&r1);
  EXPECT_EQ(r1, r0) << "a short number fits";
  Keys(e, "345678901234");
  CRect r2;
  e->GetWindowRect(&r2);
  list.ScreenToClient(&r2);
  EXPECT_EQ(r2.left, r0.left);
  EXPECT_GT(r2.right, r0.right);
  EXPECT_LE(r2.right, client.right);
  Keys(e, "5678901234567890123456789");
  CRect r3;
  e->GetWindowRect(&r3);
  list.ScreenToClient(&r3);
  EXPECT_EQ(r3.right, client.right) << "stops at the list's client edge";
  EXPECT_TRUE(orl::gui::test::SavePng(owner, ShotPath("glimret_coord_edit.png")));
  Key(e, Qt::Key_Escape);
}

TEST_F(InPlaceEditTest, CellEditTellsTheListsOwner) {
  CListCellEdit* e = OpenCell(2, 1);
  EXPECT_EQ(Line(e)->text(), QString::fromStdString(list.GetItemText(2, 1)));
  EXPECT_EQ(Line(e)->selectedText(), Line(e)->text());
  EXPECT_EQ(e->GetFont(), list.GetFont());
  Line(e)->clear();
  Keys(e, "-12a3");
  EXPECT_EQ(Line(e)->text().toStdString(), "-123");
  EXPECT_TRUE(orl::gui::test::SavePng(owner, ShotPath("glimret_cell_edit.png")));
  Key(e, Qt::Key_Return);
  ASSERT_TRUE(gone);
  ASSERT_EQ(owner.ended, std::vector<std::string>{"-123"});
  EXPECT_EQ(owner.items[0], 2);
  EXPECT_EQ(owner.subItems[0], 1);
  EXPECT_EQ(owner.senders[0], static_cast<int>(kList));
  // Escape: the notification carries a null text; the cell is the owner's
  // to keep.
  const std::string cell = list.GetItemText(3, 2);
  e = OpenCell(3, 2);
  Keys(e, "77");
  Key(e, Qt::Key_Escape);
  ASSERT_TRUE(gone);
  ASSERT_EQ(owner.ended.size(), 2u);
  EXPECT_EQ(owner.ended[1], "null");
  EXPECT_EQ(list.GetItemText(3, 2), cell);
  // A click elsewhere (the focus leaves) commits too.
  e = OpenCell(0, 1);
  Line(e)->clear();
  Keys(e, "8");
  owner.SetFocus();
  orl::gui::test::PumpUntil([&] { return gone; }, 2000);
  ASSERT_EQ(owner.ended.size(), 3u);
  EXPECT_EQ(owner.ended[2], "8");
}

}  // namespace
}  // namespace glimret::test
