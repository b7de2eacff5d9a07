// The editor's bars and small windows: the point distance, the palette's
// columns and current tool, the Char Info values and their updates, the
// CharInfo toggle, the Background bar, the Measurement window, the data tip
// and the point list control.
#include <QImage>
#include <QTest>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "editor/app/char_cell_wnd.h"
#include "editor/chareditor/char_info_bar.h"
#include "editor/chareditor/data_tip.h"
#include "editor/chareditor/measure_tool_wnd.h"
#include "editor/chareditor/palette_bar.h"
#include "editor/chareditor/point_list_ctrl.h"
#include "editor/chareditor/tests/bars_fixture.h"
#include "memory/haspin/haspin.h"
#include "platform/core/winmem.h"
#include "platform/gui/cmdui.h"
#include "platform/gui/colordlg.h"
#include "platform/gui/gdi.h"

namespace chared::test {

BEGIN_MESSAGE_MAP(TestApp, CWinApp)
  ON_COMMAND_RANGE(120, 700, OnEditorCommand)
  ON_COMMAND_RANGE(32768, 32900, OnEditorCommand)
  ON_COMMAND_RANGE(57634, 57644, OnEditorCommand)
END_MESSAGE_MAP()

namespace {

TEST(PointDistance, IsTheEuclideanDistance) {
  struct Case {
    float x1, y1, x2, y2, d;
  } const cases[] = {
      {0, 0, 3, 4, 5},            // the 3-4-5 triangle
      {3, 4, 0, 0, 5},            // symmetric
      {-100, 250, -100, 250, 0},  // one point
      {-3, -4, 0, 0, 5},          // negative coordinates
      {0, 0, 15000, 0, 15000},    // along an axis, a ZK body
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(point_distance(c.x1, c.y1, c.x2, c.y2), c.d);
}

// A character with the given header words and side-bearing lines.
void SetHeader(ZKCharData& ch, int points, int tw, int cw, int xmin, int xmax, int ymin, int ymax, int dirBlock,
               int dirWord, int left, int right) {
  ch.m_header[ZKCharData::kPointCount] = static_cast<std::uint16_t>(points);
  ch.m_header[ZKCharData::kAdvanceWidth] = static_cast<std::uint16_t>(tw);
  ch.m_header[ZKCharData::kBlackWidth] = static_cast<std::uint16_t>(cw);
  ch.m_header[ZKCharData::kXMin] = static_cast<std::uint16_t>(xmin);
  ch.m_header[ZKCharData::kXMax] = static_cast<std::uint16_t>(xmax);
  ch.m_header[ZKCharData::kYMin] = static_cast<std::uint16_t>(ymin);
  ch.m_header[ZKCharData::kYMax] = static_cast<std::uint16_t>(ymax);
  ch.m_header[ZKCharData::kDirectoryBlock] = static_cast<std::uint16_t>(dirBlock);
  ch.m_header[ZKCharData::kDirectoryWord] = static_cast<std::uint16_t>(dirWord);
  ch.m_leftLine = left;
  ch.m_rightLine = right;
}

TEST(CharInfo, ValuesFollowTheTable) {
  struct Case {
    const char* rule;
    int points, tw, cw, xmin, xmax, ymin, ymax, dirBlock, dirWord, left, right;
    std::array<int, 10> want;  // L CW R TW C P XMin XMax YMin YMax
  } const cases[] = {
      {"plain glyph: 2 contours (2 + 12 words)", 40, 600, 500, 50, 550, 0, 700, 0, 14, 0, 600,
       {50, 500, 50, 600, 2, 40, 50, 550, 0, 700}},
      {"descender: extrema read signed", 12, 300, 200, -20, 180, -210, -10, 0, 8, 0, 260,
       {-20, 200, 80, 300, 1, 12, -20, 180, -210, -10}},
      {"directory across a block: 2048 + 4 words", 9, 0, 0, 0, 0, 0, 0, 1, 4, 0, 0,
       {0, 0, 0, 0, 341, 9, 0, 0, 0, 0}},
      {"empty character: (0 - 2) / 6 rounds toward zero", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"damaged directory word: negative count, no crash", 5, 10, 10, 0, 10, 0, 10, 0, 0xFFF0, 5, 15,
       {-5, 10, 5, 10, -3, 5, 0, 10, 0, 10}},
      {"point count above 32767 stays unsigned", 40000, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0,
       {0, 0, 0, 0, 0, 40000, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    ZKCharData ch;
    SetHeader(ch, c.points, c.tw, c.cw, c.xmin, c.xmax, c.ymin, c.ymax, c.dirBlock, c.dirWord, c.left, c.right);
    EXPECT_EQ(glimret::CharInfoValues(ch), c.want) << c.rule;
  }
}

std::vector<std::string> InfoTexts(CDialogBar* bar) {
  std::vector<std::string> out;
  for (int id : glimret::kCharInfoControls) {
    std::string t;
    bar->GetDlgItemText(id, t);
    out.push_back(t);
  }
  return out;
}

TEST_F(BarsTest, MainFrameGetsTheEditorsBarsAndWindows) {
  auto* palette = dynamic_cast<CPaletteBar*>(main->m_pPaletteBar);
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(palette->ButtonCount(), 24);
  EXPECT_EQ(palette->GetCurrentTool(), 0);  // tool 600 at the start
  auto* info = dynamic_cast<CCharInfoBar*>(main->m_pCharInfoBar);
  ASSERT_NE(info, nullptr);
  // The preview (id 0, bordered) lies exactly over static 1001.
  ASSERT_NE(info->Preview(), nullptr);
  CRect pr, sr;
  info->Preview()->GetWindowRect(&pr);
  info->GetDlgItem(1001)->GetWindowRect(&sr);
  EXPECT_EQ(pr, sr);
  EXPECT_EQ(info->Preview()->GetDlgCtrlID(), 0);
  EXPECT_TRUE(info->Preview()->GetStyle() & WS_BORDER);
  EXPECT_TRUE(info->CreatePreview());  // a second call keeps the first
  EXPECT_EQ(info->Preview()->GetDlgCtrlID(), 0);
  // Template 118's labels, each value "0" until the first update.
  EXPECT_EQ(InfoTexts(info), std::vector<std::string>(10, "0"));
  auto* measure = dynamic_cast<MeasureToolWnd*>(main->m_pMeasureToolWnd);
  ASSERT_NE(measure, nullptr);
  EXPECT_FALSE(measure->IsWindowVisible());
  EXPECT_EQ(measure->GetWindowText(), "Measurment ");
}

TEST_F(BarsTest, PaletteWrapsAfterEveryNthButton) {
  auto* palette = dynamic_cast<CPaletteBar*>(main->m_pPaletteBar);
  ASSERT_NE(palette, nullptr);
  struct Case {
    int n;
    std::vector<int> wrapped;  // 0-based buttons with the wrap style
    int rows;
  } const cases[] = {
      {2, {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23}, 12},  // twelve rows of two
      {5, {4, 9, 14, 19}, 5},                                // the old wraps go
      {24, {23}, 1},                                         // one row
      {1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}, 24},
      {0, {}, 1},                                            // no columns: no wrap
      {2, {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23}, 12},  // back to the frame's choice
  };
  for (const Case& c : cases) {
    palette->SetColumns(c.n);
    std::vector<int> wrapped;
    std::vector<int> tops;
    for (int i = 0; i < 24; ++i) {
      if (palette->GetButtonStyle(i) & TBBS_WRAPPED) wrapped.push_back(i);
      CRect r;
      palette->GetItemRect(i, &r);
      if (tops.empty() || r.top != tops.back()) tops.push_back(r.top);
    }
    EXPECT_EQ(wrapped, c.wrapped) << c.n;
    EXPECT_EQ(static_cast<int>(tops.size()), c.rows) << c.n;
  }
  palette->SetCurrentTool(623 - 600);
  EXPECT_EQ(palette->GetCurrentTool(), 23);
}

TEST_F(BarsTest, CharInfoClearsKeepsOrShowsTheActiveCharacter) {
  auto* info = dynamic_cast<CCharInfoBar*>(main->m_pCharInfoBar);
  ASSERT_NE(info, nullptr);
  ZKCharData ch;
  SetHeader(ch, 40, 600, 500, 50, 550, -15, 700, 0, 14, 0, 600);
  // No editor frame open: every value empty.
  info->UpdateCharInfo();
  EXPECT_EQ(InfoTexts(info), std::vector<std::string>(10, ""));
  // Frames open but no editor active yet: nothing changes.
  CFrameWnd editorFrame;
  app->m_editorFrames.AddTail(&editorFrame);
  for (int id : glimret::kCharInfoControls) info->SetDlgItemText(id, "kept");
  host.active = &ch;
  info->UpdateCharInfo();
  EXPECT_EQ(InfoTexts(info), std::vector<std::string>(10, "kept"));
  // An active editor: its character's values.
  StandInView view;
  app->m_pActiveEditorView = &view;
  glimret::Host().UpdateCharInfo(info);
  EXPECT_EQ(InfoTexts(info),
            (std::vector<std::string>{"50", "500", "50", "600", "2", "40", "50", "550", "-15", "700"}));
  // The last frame closed: empty again.
  app->m_editorFrames.RemoveAll();
  info->UpdateCharInfo();
  EXPECT_EQ(InfoTexts(info), std::vector<std::string>(10, ""));
  app->m_pActiveEditorView = nullptr;
}

class CheckRecorder : public CCmdUI {
 public:
  int check = -1;
  void SetCheck(int c) override { check = c; }
};

TEST_F(BarsTest, CharInfoCommandTogglesTheBarAndItsCheck) {
  CDialogBar* bar = main->m_pCharInfoBar;
  ASSERT_NE(bar, nullptr);
  ASSERT_FALSE(bar->GetStyle() & WS_VISIBLE);  // the frame hides it at the start
  CheckRecorder ui;
  glimret::UpdateCharInfoCheck(&ui);
  EXPECT_EQ(ui.check, 0);
  glimret::ToggleCharInfoBar();
  EXPECT_TRUE(bar->GetStyle() & WS_VISIBLE);
  EXPECT_EQ(InfoTexts(bar), std::vector<std::string>(10, ""));  // updated: no editor open
  glimret::UpdateCharInfoCheck(&ui);
  EXPECT_EQ(ui.check, 1);
  glimret::ToggleCharInfoBar();
  EXPECT_FALSE(bar->GetStyle() & WS_VISIBLE);
  glimret::UpdateCharInfoCheck(&ui);
  EXPECT_EQ(ui.check, 0);
}

TEST_F(BarsTest, BackgroundBarHasItsSortedListAndIgnoresLayers) {
  CEditorDialogBar bar;
  ASSERT_TRUE(bar.Create(main, glimret::kDlgEditorBar, CBRS_ALIGN_LEFT, 155));
  auto* list = dynamic_cast<CListBox*>(bar.GetDlgItem(1084));
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->GetStyle() & LBS_SORT);
  CObList layers;
  ZKCharData layer;
  layers.AddTail(&layer);
  EXPECT_EQ(bar.UpdateLayerList(&layers), 0);
  EXPECT_EQ(list->GetCount(), 0);
  EXPECT_EQ(bar.AddLayer("a", "b", "c"), 0);
  bar.DestroyWindow();
}

TEST_F(BarsTest, MeasurementWindowShowsItsFieldsAndPassesShortcutsToTheFrame) {
  auto* measure = dynamic_cast<MeasureToolWnd*>(main->m_pMeasureToolWnd);
  ASSERT_NE(measure, nullptr);
  for (std::size_t i = 0; i < MeasureToolWnd::kFields.size(); ++i) {
    std::string t;
    measure->GetDlgItemText(MeasureToolWnd::kFields[i], t);
    EXPECT_EQ(t, i < 8 ? "0" : "") << MeasureToolWnd::kFields[i];
  }
  measure->m_fields[8] = "141";
  measure->UpdateData(FALSE);
  std::string t;
  measure->GetDlgItemText(1011, t);
  EXPECT_EQ(t, "141");
  // A key of the frame's accelerator table is taken before the window's
  // own handling; other keys are not.
  ASSERT_TRUE(main->LoadAccelTable(MAKEINTRESOURCE(glimret::kAccelMain)));
  MSG del{};
  del.hwnd = measure->GetSafeHwnd();
  del.message = WM_KEYDOWN;
  del.wParam = VK_DELETE;
  EXPECT_TRUE(measure->PreTranslateMessage(&del));
  MSG other = del;
  other.wParam = 'Q';
  EXPECT_FALSE(measure->PreTranslateMessage(&other));
}

// The editor's menu: its tools, display switches and CharInfo under the
// texts of the command tables, found by command.
std::string MenuText(CMenu& menu, UINT id) {
  for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
    if (CMenu* sub = menu.GetSubMenu(i)) {
      std::string text = MenuText(*sub, id);
      if (!text.empty()) return text;
    } else if (menu.GetMenuItemID(i) == id) {
      std::string text;
      menu.GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
      return text;
    }
  }
  return {};
}

TEST_F(BarsTest, EditorMenuCarriesTheEditorsCommands) {
  CMenu& m = main->m_menuEditor;
  ASSERT_GT(m.GetMenuItemCount(), 0);
  struct Item {
    UINT id;
    const char* text;
  } const items[] = {
      {600, "Arrow\t<alt> + A"},        {606, "Measurement\tAlt+S"},      {612, "Reorder Contour"},
      {621, "Scale/Shift SC Backgroud"}, {623, "Change Sense of Rotation"}, {59399, "CharInfo"},
      {32773, "Reset\tCtrl+R"},          {32837, "V/H Guide Lines\tCtrl+Shift+L"},
      {57643, "&Undo\tCtrl+Z"},          {32826, "Undo Char Editing"},      {32818, "Left <-> Right"},
      {32813, "EPS file"},               {32856, "Select Background\tCtrl+Shift+B"},
      {ID_FILE_SAVE, "&Save\tCtrl+S"},
  };
  for (const Item& it : items) EXPECT_EQ(MenuText(m, it.id), it.text) << it.id;
  for (UINT id = 600; id <= 623; ++id) EXPECT_FALSE(MenuText(m, id).empty()) << id;
  EXPECT_TRUE(MenuText(m, 627).empty());  // Fit point to guide line: palette only
  // The main menu stays the font window's.
  EXPECT_TRUE(MenuText(main->m_menuMain, 600).empty());
}

// Keys of the accelerator table reach the command route as their commands
// (tried through the Measurement window, which passes the frame's keys on).
TEST_F(BarsTest, EditorShortcutsAreInTheAcceleratorTable) {
  ASSERT_TRUE(main->LoadAccelTable(MAKEINTRESOURCE(glimret::kAccelMain)));
  CDialog* measure = main->m_pMeasureToolWnd;
  ASSERT_NE(measure, nullptr);
  measure->ShowWindow(SW_SHOW);
  measure->GetWidget()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(measure->GetWidget()));
  struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    UINT cmd;
  } const keys[] = {
      {Qt::Key_A, Qt::AltModifier, 600},
      {Qt::Key_W, Qt::NoModifier, 601},
      {Qt::Key_E, Qt::NoModifier, 602},
      {Qt::Key_1, Qt::ShiftModifier, 603},
      {Qt::Key_S, Qt::NoModifier, 606},
      {Qt::Key_Q, Qt::AltModifier, 610},
      {Qt::Key_W, Qt::AltModifier, 614},
      {Qt::Key_A, Qt::ControlModifier, 32771},
      {Qt::Key_I, Qt::NoModifier, 32804},
      {Qt::Key_I, Qt::ControlModifier, 32779},
      {Qt::Key_Z, Qt::ControlModifier, 57643},
      {Qt::Key_Y, Qt::ControlModifier, 57644},
      {Qt::Key_Insert, Qt::ControlModifier, 57634},
      {Qt::Key_Insert, Qt::ShiftModifier, 57637},
      {Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier, 57637},
      {Qt::Key_Right, Qt::ControlModifier, 32776},
      {Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier, 32837},
      {Qt::Key_C, Qt::ControlModifier | Qt::AltModifier, 32794},
  };
  for (const Key& k : keys) {
    app->commands.clear();
    QTest::keyClick(measure->GetWidget(), k.key, k.mods);
    orl::gui::test::Pump(5);
    EXPECT_EQ(app->commands, std::vector<UINT>{k.cmd}) << k.cmd;
  }
  measure->ShowWindow(SW_HIDE);
}

// ------------------------------------------------------------- data tip

class TipTest : public BarsTest {
 protected:
  void SetUp() override {
    BarsTest::SetUp();
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "editor", WS_POPUP | WS_VISIBLE, 100, 80, 400, 300, nullptr, nullptr));
    ASSERT_TRUE(tip.Create(&parent));
    orl::gui::test::Pump(10);
  }
  void TearDown() override {
    tip.DestroyWindow();
    parent.DestroyWindow();
    BarsTest::TearDown();
  }
  // The screen position of a client point of the parent.
  CPoint Screen(CPoint p) {
    parent.ClientToScreen(&p);
    return p;
  }
  CWnd parent;
  TFXDataTip tip;
};

TEST_F(TipTest, ShowsAfterTheMouseRestsAtTheOffsetAndPadding) {
  const CPoint at(30, 40), screen = Screen(at);
  SetCursorPos(screen.x, screen.y);
  tip.SetText(at, "x");
  EXPECT_EQ(tip.Text(), "");  // a tip starts disabled: the first text is ignored
  tip.Enable(TRUE);
  const std::string text = "C=  1 P=   3 x= 120.0,y= 455.0";
  const auto start = std::chrono::steady_clock::now();
  tip.SetText(at, text);
  EXPECT_EQ(tip.Text(), text);
  EXPECT_EQ(tip.StoredPoint(), screen);
  EXPECT_FALSE(tip.IsWindowVisible());
  ASSERT_TRUE(orl::gui::test::PumpUntil([&] { return tip.IsWindowVisible() != FALSE; }, 3000));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count(), 190);
  EXPECT_EQ(TFXDataTip::CurrentTip(), &tip);
  // The text's box at the point, 4 and 2 pixels of padding, moved by (10, 5).
  CClientDC dc(&tip);
  CFont font;
  LOGFONT lf{};
  GetObject(GetStockObject(ANSI_VAR_FONT), sizeof lf, &lf);
  font.CreateFontIndirect(&lf);
  CFont* old = dc.SelectObject(&font);
  const CSize size = dc.GetTextExtent(text);
  dc.SelectObject(old);
  CRect r;
  tip.GetWindowRect(&r);
  EXPECT_EQ(r, CRect(screen.x - 4 + 10, screen.y - 2 + 5, screen.x + size.cx + 4 + 10, screen.y + size.cy + 2 + 5));
  // Drawn in the tip colours.
  const QImage img = orl::gui::test::GrabWindow(tip);
  EXPECT_EQ(img.pixelColor(img.width() - 3, img.height() / 2), QColor(255, 255, 225));
  int ink = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) ink += img.pixelColor(x, y).lightness() < 100;
  EXPECT_GT(ink, 10);
  tip.Hide();
  EXPECT_FALSE(tip.IsWindowVisible());
  EXPECT_EQ(TFXDataTip::CurrentTip(), nullptr);
}

TEST_F(TipTest, IgnoredTextsAndAMovedMouseShowNothing) {
  tip.Enable(TRUE);
  const CPoint at(50, 60), screen = Screen(at);
  SetCursorPos(screen.x, screen.y);
  tip.SetText(at, "first");
  const UINT timer = tip.TimerId();
  EXPECT_NE(timer, 0u);
  // The same point again: neither the text nor the timer changes.
  tip.SetText(at, "second");
  EXPECT_EQ(tip.Text(), "first");
  // Outside the parent's client area (right and below of it, and negative).
  for (CPoint out : {CPoint(400, 10), CPoint(10, 300), CPoint(-1, 5)}) {
    tip.SetText(out, "outside");
    EXPECT_EQ(tip.Text(), "first");
    EXPECT_EQ(tip.StoredPoint(), screen);
  }
  // The mouse moved away before the delay ran out: no tip.
  SetCursorPos(screen.x + 7, screen.y);
  orl::gui::test::Pump(400);
  EXPECT_FALSE(tip.IsWindowVisible());
  EXPECT_EQ(tip.TimerId(), 0u);
}

TEST_F(TipTest, OnlyOneTipShowsAndButtonPressesHideIt) {
  TFXDataTip second;
  ASSERT_TRUE(second.Create(&parent));
  tip.Enable(TRUE);
  second.Enable(TRUE);
  tip.SetText(CPoint(10, 10), "one");
  second.SetText(CPoint(20, 20), "two");
  tip.Show();
  EXPECT_TRUE(tip.IsWindowVisible());
  second.Show();
  EXPECT_FALSE(tip.IsWindowVisible());
  EXPECT_TRUE(second.IsWindowVisible());
  EXPECT_EQ(TFXDataTip::CurrentTip(), &second);
  MSG press{};
  press.hwnd = second.GetSafeHwnd();
  press.message = WM_LBUTTONDOWN;
  second.PreTranslateMessage(&press);
  EXPECT_FALSE(second.IsWindowVisible());
  EXPECT_EQ(TFXDataTip::CurrentTip(), nullptr);
  // A mouse move over the tip lies outside the 4 x 4 pixels around its
  // point (the tip stands off by (10, 5)): it hides the tip.
  second.Show();
  ASSERT_TRUE(second.IsWindowVisible());
  second.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
  EXPECT_FALSE(second.IsWindowVisible());
  // A tip destroyed while shown is no longer the current one.
  tip.Show();
  tip.DestroyWindow();
  EXPECT_EQ(TFXDataTip::CurrentTip(), nullptr);
  tip.Show();  // no window: nothing happens
  tip.Hide();
  second.DestroyWindow();
}

// ------------------------------------------------------------- point list

class PointListTest : public BarsTest {
 protected:
  void SetUp() override {
    BarsTest::SetUp();
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "points", WS_POPUP | WS_VISIBLE, 0, 0, 420, 300, nullptr, nullptr));
    parent.GetWidget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(parent.GetWidget()));
    ASSERT_TRUE(states.Create(12, 12, ILC_COLOR24, 2, 2));
    CBitmap strip;
    ASSERT_TRUE(strip.CreateCompatibleBitmap(nullptr, 36, 12));
    strip.Image()->fill(Qt::white);
    ASSERT_EQ(states.Add(&strip, CLR_NONE), 0);
  }
  void TearDown() override {
    parent.DestroyWindow();
    BarsTest::TearDown();
  }
  void Make(DWORD style, int rows) {
    ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT | style, CRect(0, 0, 400, 240), &parent, 1084));
    list.SetImageList(&states, LVSIL_STATE);
    ASSERT_EQ(list.InsertColumn(0, "No.", LVCFMT_LEFT, 60), 0);
    ASSERT_EQ(list.InsertColumn(1, "X", LVCFMT_RIGHT, 80), 1);
    ASSERT_EQ(list.InsertColumn(2, "Kind", LVCFMT_LEFT, 120), 2);
    for (int i = 0; i < rows; ++i) {
      const std::string n = std::to_string(i + 1);
      ASSERT_EQ(list.InsertItem(i, n.c_str()), i);
      list.SetItemText(i, 1, std::to_string(100 * i).c_str());
      list.SetItemText(i, 2, i % 3 == 0 ? "Start Point" : "Corner");
      list.SetItemState(i, INDEXTOSTATEIMAGEMASK(1), LVIS_STATEIMAGEMASK);
    }
    orl::gui::test::Pump(10);
  }
  void Click(CPoint p) {
    QWidget* port = list.GetWidget()->findChild<QWidget*>("qt_scrollarea_viewport");
    ASSERT_NE(port, nullptr);
    const QPoint local = port->mapFrom(list.GetWidget(), QPoint(p.x, p.y));
    QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, local);
    orl::gui::test::Pump(10);
  }
  CWnd parent;
  CImageList states;
  CPointListCtrl list;
};

TEST_F(PointListTest, CheckBoxClicksToggleWithoutSelecting) {
  Make(0, 5);
  list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  CRect state, label;
  ASSERT_TRUE(list.GetItemRect(2, &state, LVIR_ICON));
  ASSERT_TRUE(list.GetItemRect(2, &label, LVIR_LABEL));
  CRect bounds;
  ASSERT_TRUE(list.GetItemRect(2, &bounds, LVIR_BOUNDS));
  const CPoint onBox(bounds.left + 4, (bounds.top + bounds.bottom) / 2);
  UINT flags = 0;
  ASSERT_EQ(list.HitTest(onBox, &flags), 2);
  ASSERT_TRUE(flags & LVHT_ONITEMSTATEICON);
  EXPECT_FALSE(list.IsChecked(2));
  Click(onBox);
  EXPECT_TRUE(list.IsChecked(2));
  EXPECT_TRUE(list.m_bStateImageClick);
  EXPECT_EQ(list.m_nClickedItem, 2);
  EXPECT_TRUE(list.GetItemState(0, LVIS_SELECTED));  // the selection stays on row 0
  EXPECT_FALSE(list.GetItemState(2, LVIS_SELECTED));
  Click(onBox);
  EXPECT_FALSE(list.IsChecked(2));
  EXPECT_EQ(list.GetItemState(2, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(1));
  // A click on the row's text selects it as usual and leaves its box.
  Click(CPoint(label.left + 5, (label.top + label.bottom) / 2));
  EXPECT_FALSE(list.m_bStateImageClick);
  EXPECT_TRUE(list.GetItemState(2, LVIS_SELECTED));
  EXPECT_FALSE(list.IsChecked(2));
  // ToggleCheck from no state image ticks the box.
  list.SetItemState(4, 0, LVIS_STATEIMAGEMASK);
  list.ToggleCheck(4);
  EXPECT_TRUE(list.IsChecked(4));
}

TEST_F(PointListTest, GridLinesFollowColumnsAndRows) {
  Make(0, 4);
  list.Invalidate();
  const QImage img = orl::gui::test::GrabWindow(list);
  CRect head, first, client;
  list.GetHeaderCtrl()->GetClientRect(&head);
  ASSERT_TRUE(list.GetItemRect(0, &first, LVIR_BOUNDS));
  list.GetClientRect(&client);
  const QColor ink(0, 0, 0);  // the default pen
  // Vertical lines one pixel left of each column's right edge, below the header.
  for (int x : {59, 139, 259})
    for (int y = head.bottom + 2; y < client.bottom - 2; y += 9) EXPECT_EQ(img.pixelColor(x, y), ink) << x << "," << y;
  // Horizontal lines after every row of a page.
  const int h = first.Height();
  for (int i = 1; i <= list.GetCountPerPage(); ++i) EXPECT_EQ(img.pixelColor(300, head.bottom + i * h), ink) << i;
}

TEST_F(PointListTest, OwnerDrawnRowsShowSelectedPointsAndStartLines) {
  std::int32_t* const before = pbSelect;
  // A character of 6 points whose points 1 and 4 are selected.
  ZKCharData ch;
  ch.m_header[ZKCharData::kPointCount] = 6;
  ASSERT_TRUE(GlobalAllocHandle(&ch.m_hSelect, 6 * 4));
  auto* flags = static_cast<std::int32_t*>(GlobalLock(ch.m_hSelect));
  flags[1] = flags[4] = 1;
  GlobalUnlock(ch.m_hSelect);
  Make(LVS_OWNERDRAWFIXED, 6);
  list.m_pChar = &ch;
  parent.SetFocus();  // the list has no focus
  orl::gui::test::Pump(10);
  list.Invalidate();
  const QImage img = orl::gui::test::GrabWindow(list);
  const QColor highlight(0, 0, 128), blue(0, 0, 255);
  for (int row = 0; row < 6; ++row) {
    CRect r;
    ASSERT_TRUE(list.GetItemRect(row, &r, LVIR_BOUNDS));
    const QColor mid = img.pixelColor(r.left + 45, r.top + r.Height() / 2 + 1);
    if (row == 1 || row == 4) EXPECT_EQ(mid, highlight) << row;
    else EXPECT_NE(mid, highlight) << row;
    // "Start Point" rows (0, 3) carry the 2-pixel blue line along their top.
    for (int x : {r.left + 10, r.left + 150, r.left + 255}) {
      const QColor top = img.pixelColor(x, r.top);
      if (row % 3 == 0) EXPECT_EQ(top, blue) << row << " at " << x;
      else EXPECT_NE(top, blue) << row << " at " << x;
    }
  }
  // With the focus the character's selection no longer shows; the list's
  // own selection does.
  list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
  list.SetFocus();
  orl::gui::test::Pump(10);
  EXPECT_TRUE(list.m_bFocus);
  const QImage focused = orl::gui::test::GrabWindow(list);
  CRect r1, r2;
  list.GetItemRect(1, &r1, LVIR_BOUNDS);
  list.GetItemRect(2, &r2, LVIR_BOUNDS);
  EXPECT_NE(focused.pixelColor(r1.left + 45, r1.top + r1.Height() / 2 + 1), highlight);
  EXPECT_EQ(focused.pixelColor(r2.left + 45, r2.top + r2.Height() / 2 + 1), highlight);
  // A header that claims more points than the flag block holds: drawn, no read past it.
  ch.m_header[ZKCharData::kPointCount] = 60000;
  list.InsertItem(6, "7");
  list.Invalidate();
  orl::gui::test::GrabWindow(list);
  // Haspin's selection pointer is given back after every row.
  EXPECT_EQ(pbSelect, before);
}

}  // namespace
}  // namespace chared::test
