// The editor's guide-line, toggle and double-click commands on lmr10:
// seeding the horizontal guide lines with the font's key heights, the
// switches with their menu checks and enabling, Set Extrema's tolerance,
// the double click that selects and deselects a contour, Reorder Contour
// (the outlines kept, one undo step) and the Edit Coordinates toggle.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "editor/app/glimret_app.h"
#include "editor/app/window_protocol.h"
#include "editor/chareditor/editor_ids.h"
#include "editor/chareditor/guide_lines_dlg.h"
#include "editor/chareditor/tests/editor_driver.h"
#include "editor/chareditor/xy_edit_window.h"
#include "memory/haspin/haspin.h"
#include "outside/molvar/molvar_edit.h"
#include "platform/core/msgbox.h"
#include "platform/core/winmem.h"
#include "platform/gui/harness.h"

namespace {

using chared::test::EditorDriver;
using orl::gui::test::DialogDriver;

constexpr UINT kVH = 32837, kVert = 32839, kHorz = 32840, kEm = 126, kEm2 = 32790, kDigits = 32780, kEditCoords = 32852,
               kImprove = 32804, kExtrema = 32775, kToggle = 32853;

const std::string kShots = ORL_BINARY_DIR "/test-output";

struct UiState : CCmdUI {
  int check = -1;
  int enabled = -1;
  void SetCheck(int c) override { check = c; }
  void Enable(BOOL on) override { enabled = on ? 1 : 0; }
};

UiState Ask(ViewCharEditor* ed, UINT id) {
  UiState ui;
  ui.m_nID = id;
  ui.DoUpdate(ed, FALSE);
  return ui;
}

std::vector<std::int32_t> List(HGLOBAL h, std::int32_t n) {
  std::vector<std::int32_t> out;
  if (h == nullptr) return out;
  const auto* p = static_cast<const std::int32_t*>(GlobalLock(h));
  out.assign(p, p + n);
  GlobalUnlock(h);
  return out;
}

void SetList(HGLOBAL& h, std::int32_t& n, const std::vector<std::int32_t>& v) {
  FreeHandle(&h);
  n = 0;
  if (v.empty()) return;
  ASSERT_TRUE(GetMemory(&h, static_cast<int>(v.size() * 4)));
  auto* p = static_cast<std::int32_t*>(GlobalLock(h));
  std::copy(v.begin(), v.end(), p);
  GlobalUnlock(h);
  n = static_cast<std::int32_t>(v.size());
}

struct Pt {
  float x, y;
  std::int16_t kind;
  bool operator==(const Pt&) const = default;
};

// Each contour's points in order.
std::vector<std::vector<Pt>> Contours(ZKCharData& ch) {
  std::vector<std::vector<Pt>> out(static_cast<std::size_t>(ch.m_nContours));
  for (int i = 0; i < static_cast<int>(ch.PointCount()); ++i) {
    int c = -1;
    Pt p{};
    Molvar_FindContour(&ch, i, &c);
    Molvar_GetZKPoint(&ch, &p.x, &p.y, &p.kind, i);
    if (c >= 0 && c < ch.m_nContours) out[static_cast<std::size_t>(c)].push_back(p);
  }
  return out;
}

int FirstPointOf(ZKCharData& ch, int contour) { return Molvar_FindStartPoint(&ch, contour); }

class GuidesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    drv = std::make_unique<EditorDriver>();
    doc = drv->OpenFont(drv->CopyOf(chared::test::Lmr10(), "guides_" + std::to_string(++n) + ".be"));
    ASSERT_NE(doc, nullptr);
    GlimretSettings& s = glimret::Settings();
    SetList(s.m_hHorzGuideLines, s.m_nHorzGuideLines, {});
    SetList(s.m_hVertGuideLines, s.m_nVertGuideLines, {});
  }
  void TearDown() override {
    GlimretSettings& s = glimret::Settings();
    SetList(s.m_hHorzGuideLines, s.m_nHorzGuideLines, {});
    SetList(s.m_hVertGuideLines, s.m_nVertGuideLines, {});
    drv.reset();
  }
  std::unique_ptr<EditorDriver> drv;
  CGlimretDoc* doc = nullptr;
  static inline int n = 0;
};

// The key heights go into the horizontal list once each: cap height and
// x-height when they are not 0, the distance below the base line always.
TEST_F(GuidesTest, GuideLinesAreSeededWithTheKeyHeights) {
  ViewCharEditor* ed = drv->OpenEditor(doc, 'H');
  ASSERT_NE(ed, nullptr);
  struct Row {
    int cap, xh, dist;
    std::vector<std::int32_t> before, after;
  } rows[] = {
      {700, 500, 250, {}, {700, 500, -250}},
      {700, 500, 250, {700, 500, -250}, {700, 500, -250}},
      {0, 500, 250, {}, {500, -250}},
      {700, 500, 0, {}, {700, 500, 0}},
      {700, 500, 250, {-250, 12}, {-250, 12, 700, 500}},
      {0, 0, 0, {0}, {0}},
  };
  GlimretSettings& s = glimret::Settings();
  for (const Row& r : rows) {
    doc->m_fontHeader[glimret::kHeaderCapHeight] = static_cast<std::uint16_t>(r.cap);
    doc->m_fontHeader[glimret::kHeaderXHeight] = static_cast<std::uint16_t>(r.xh);
    doc->m_fontHeader[glimret::kHeaderDistance] = static_cast<std::uint16_t>(r.dist);
    SetList(s.m_hHorzGuideLines, s.m_nHorzGuideLines, r.before);
    std::vector<std::string> shown;
    orl::gui::test::ExpectModal([&](DialogDriver& d) {
      QWidget* combo = d.Control(CVHGuideLinesDlg::kHorzCombo);
      ASSERT_NE(combo, nullptr);
      shown.push_back(d.Window().GetWindowText());
      d.Click(IDCANCEL);
    });
    drv->Command(ed, kVH);
    EXPECT_EQ(shown.size(), 1u) << r.cap << " " << r.xh << " " << r.dist;
    EXPECT_EQ(List(s.m_hHorzGuideLines, s.m_nHorzGuideLines), r.after) << r.cap << " " << r.xh << " " << r.dist;
    EXPECT_EQ(GlobalSize(s.m_hHorzGuideLines), r.after.size() * 4);
  }
}

// Without memory for the new block the list stays as it was (the memory
// message shown) and the dialog still opens.
TEST_F(GuidesTest, SeedingWithoutMemoryKeepsTheList) {
  ViewCharEditor* ed = drv->OpenEditor(doc, 'H');
  ASSERT_NE(ed, nullptr);
  GlimretSettings& s = glimret::Settings();
  SetList(s.m_hHorzGuideLines, s.m_nHorzGuideLines, {12});
  const HGLOBAL old = s.m_hHorzGuideLines;
  orl::MessageBoxRecorder boxes({IDOK});
  int opened = 0;
  orl::gui::test::ExpectModal([&](DialogDriver& d) {
    ++opened;
    d.Click(IDCANCEL);
  });
  orl::winmem::fail_allocations(0, -1);
  drv->Command(ed, kVH);
  orl::winmem::fail_allocations(0, 0);
  EXPECT_EQ(opened, 1);
  EXPECT_FALSE(boxes.boxes().empty());
  EXPECT_EQ(s.m_hHorzGuideLines, old);
  EXPECT_EQ(List(s.m_hHorzGuideLines, s.m_nHorzGuideLines), (std::vector<std::int32_t>{12}));
}

// Vertical Guidelines is disabled until the guide-line dialog has made a
// vertical list; then it toggles the editor's own switch.
TEST_F(GuidesTest, VerticalGuideLinesNeedAList) {
  ViewCharEditor* ed = drv->OpenEditor(doc, 'H');
  ASSERT_NE(ed, nullptr);
  EXPECT_EQ(Ask(ed, kVert).enabled, 0);
  orl::gui::test::ExpectModal([&](DialogDriver& d) {
    d.Focus(CVHGuideLinesDlg::kVertCombo);
    d.SetText(CVHGuideLinesDlg::kVertCombo, "120");
    d.PressEnter();
    std::filesystem::create_directories(kShots);
    EXPECT_TRUE(d.SavePng(kShots + "/guides_dialog147_seeded.png"));
    d.Click(CVHGuideLinesDlg::kOkButton);
  });
  drv->Command(ed, kVH);
  GlimretSettings& s = glimret::Settings();
  EXPECT_EQ(List(s.m_hVertGuideLines, s.m_nVertGuideLines), (std::vector<std::int32_t>{120}));
  EXPECT_EQ(Ask(ed, kVert).enabled, 1);
  EXPECT_EQ(Ask(ed, kHorz).enabled, 1);  // the seeding made the horizontal one
}

// Each switch flips on its command and back, with its menu check; the
// editor's switches stay its own, the second em square is the
// application's.
TEST_F(GuidesTest, SwitchesToggleWithTheirChecks) {
  ViewCharEditor* other = drv->OpenEditor(doc, 'I');
  ViewCharEditor* ed = drv->OpenEditor(doc, 'H');
  ASSERT_NE(ed, nullptr);
  ASSERT_NE(other, nullptr);
  GlimretSettings& s = glimret::Settings();
  SetList(s.m_hVertGuideLines, s.m_nVertGuideLines, {100});
  SetList(s.m_hHorzGuideLines, s.m_nHorzGuideLines, {700});
  struct Row {
    UINT id;
    std::function<int(ViewCharEditor*)> value;
    bool checks;  // the update handler shows the state
    bool shared;  // every editor sees the change
  } rows[] = {
      {kVert, [](ViewCharEditor* e) { return int(e->m_settings.display.ShowVertGuideLines != 0); }, true, false},
      {kHorz, [](ViewCharEditor* e) { return int(e->m_settings.display.ShowHorzGuideLines != 0); }, true, false},
      {kEm, [](ViewCharEditor* e) { return int(e->m_settings.display.IsFrame15000Set != 0); }, false, false},
      {kEm2, [](ViewCharEditor*) { return int(glimret::Settings().SecondRectangle != 0); }, true, true},
      {kDigits, [](ViewCharEditor* e) { return int(e->m_showDigitNumbers != 0); }, true, false},
      {kToggle, [](ViewCharEditor* e) { return int(e->m_flag32853 != 0); }, true, false},
  };
  for (const Row& r : rows) {
    const int start = r.value(ed), otherStart = r.value(other);
    for (int round = 1; round <= 2; ++round) {
      const int paints = ed->m_nPaints;
      drv->Command(ed, r.id);
      orl::gui::test::PumpUntil([&] { return ed->m_nPaints > paints; }, 500);
      const int want = round == 1 ? 1 - start : start;
      EXPECT_EQ(r.value(ed), want) << r.id;
      EXPECT_EQ(r.value(other), r.shared ? want : otherStart) << r.id;
      EXPECT_GT(ed->m_nPaints, paints) << r.id;  // repainted
      if (r.checks) EXPECT_EQ(Ask(ed, r.id).check, want) << r.id;
    }
  }
  // Improve Points is checked while its marks are there.
  EXPECT_EQ(Ask(ed, kImprove).check, 0);
  ed->m_improveMarks = std::make_unique<ImproveMarkList>();
  EXPECT_EQ(Ask(ed, kImprove).check, 1);
}

// Set Extrema offers the font's body percent (10.0 for a 1000 font) and
// stores what is typed, with an undo step and the points left alone.
TEST_F(GuidesTest, SetExtremaShowsAndStoresTheTolerance) {
  ViewCharEditor* ed = drv->OpenEditor(doc, 'H');
  ASSERT_NE(ed, nullptr);
  ASSERT_EQ(doc->m_fontHeader[glimret::kHeaderBodySize], 1000);
  const ZKCharData before = ed->m_workChar;
  const int steps = ed->UndoHistory().Count();
  std::string shown;
  orl::gui::test::ExpectModal([&](DialogDriver& d) {
    shown = d.Text(1000);
    d.SetText(1000, "7.5");
    d.Click(IDOK);
  });
  drv->Command(ed, kExtrema);
  EXPECT_FLOAT_EQ(std::strtof(shown.c_str(), nullptr), 10.0f) << shown;
  EXPECT_FLOAT_EQ(doc->m_fBodyPercent, 7.5f);
  EXPECT_EQ(ed->UndoHistory().Count(), steps + 1);
  EXPECT_EQ(Contours(ed->m_workChar), Contours(const_cast<ZKCharData&>(before)));
  // Cancel changes nothing.
  orl::gui::test::ExpectModal([](DialogDriver& d) {
    d.SetText(1000, "3");
    d.Click(IDCANCEL);
  });
  drv->Command(ed, kExtrema);
  EXPECT_FLOAT_EQ(doc->m_fBodyPercent, 7.5f);
  EXPECT_EQ(ed->UndoHistory().Count(), steps + 1);
}

// A double click with the Arrow tool on a contour with one selected point
// selects the whole contour and leaves the others; again deselects it.
TEST_F(GuidesTest, DoubleClickSelectsAndDeselectsAContour) {
  ViewCharEditor* ed = drv->OpenEditor(doc, 'B');
  ASSERT_NE(ed, nullptr);
  chared::SetPaletteTool(chared::kToolArrow - 600);
  ZKCharData& ch = ed->m_workChar;
  ASSERT_GE(ch.m_nContours, 3);
  const int c = 1;
  const int first = FirstPointOf(ch, c);
  ASSERT_GE(first, 0);
  float x = 0, y = 0;
  std::int16_t k = 0;
  ASSERT_TRUE(Molvar_GetZKPoint(&ch, &x, &y, &k, first + 1));
  Molvar_DeSelectAllPoints(&ch);
  Molvar_SelectPoint(&ch, first + 1);
  ed->m_ignoreNextUp = FALSE;
  drv->DoubleClick(ed, x, y);
  EXPECT_TRUE(ed->m_ignoreNextUp);
  EXPECT_TRUE(Molvar_IsContourSelected(&ch, c));
  for (int other = 0; other < ch.m_nContours; ++other)
    if (other != c) EXPECT_FALSE(Molvar_HasSelectedPointInContour(&ch, other)) << other;
  drv->DoubleClick(ed, x, y);
  EXPECT_FALSE(Molvar_HasSelectedPoint(&ch));
  // A contour with nothing selected is selected whole.
  drv->DoubleClick(ed, x, y);
  EXPECT_TRUE(Molvar_IsContourSelected(&ch, c));
  // No other tool reacts; an empty character is no fault.
  Molvar_DeSelectAllPoints(&ch);
  chared::SetPaletteTool(chared::kToolZoom - 600);
  ed->m_ignoreNextUp = FALSE;
  drv->DoubleClick(ed, x, y);
  EXPECT_FALSE(ed->m_ignoreNextUp);
  EXPECT_FALSE(Molvar_HasSelectedPoint(&ch));
  chared::SetPaletteTool(chared::kToolArrow - 600);
  ZKCharData saved = ch;
  ch = ZKCharData();
  drv->DoubleClick(ed, x, y);
  EXPECT_EQ(ch.PointCount(), 0u);
  ch = saved;
}

// Reorder Contour on the first of three contours: the same three outlines
// with the former first now last and selected, undone in one step.
TEST_F(GuidesTest, ReorderContourMovesTheContourLast) {
  ViewCharEditor* ed = drv->OpenEditor(doc, 'B');
  ASSERT_NE(ed, nullptr);
  ZKCharData& ch = ed->m_workChar;
  ASSERT_EQ(ch.m_nContours, 3);
  const auto before = Contours(ch);
  const int steps = ed->UndoHistory().Count();
  chared::SetPaletteTool(chared::kToolReorderContour - 600);
  float x = 0, y = 0;
  std::int16_t k = 0;
  ASSERT_TRUE(Molvar_GetZKPoint(&ch, &x, &y, &k, 2));
  drv->DoubleClick(ed, x, y);
  chared::SetPaletteTool(chared::kToolArrow - 600);
  EXPECT_TRUE(ed->m_ignoreNextUp);
  const auto after = Contours(ch);
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[0], before[1]);
  EXPECT_EQ(after[1], before[2]);
  EXPECT_EQ(after[2], before[0]);
  EXPECT_EQ(ch.PointCount(), before[0].size() + before[1].size() + before[2].size());
  EXPECT_TRUE(Molvar_IsContourSelected(&ch, 2));
  EXPECT_FALSE(Molvar_HasSelectedPointInContour(&ch, 0));
  EXPECT_FALSE(Molvar_HasSelectedPointInContour(&ch, 1));
  EXPECT_EQ(ed->UndoHistory().Count(), steps + 1);
  EXPECT_TRUE(ed->IsModified());
  std::filesystem::create_directories(kShots);
  EXPECT_TRUE(drv->SavePng(ed, kShots + "/guides_reorder_B.png"));
  drv->Command(ed, chared::kCmdUndo);
  EXPECT_EQ(Contours(ch), before);
}

// Edit Coordinates shows the point list beside the editor and hides it;
// the list's caption names the character, its title the font; closing the
// window is the same toggle.
TEST_F(GuidesTest, EditCoordinatesShowsAndHidesThePointList) {
  ViewCharEditor* ed = drv->OpenEditor(doc, 'A');
  ASSERT_NE(ed, nullptr);
  EXPECT_EQ(Ask(ed, kEditCoords).check, 0);
  drv->Command(ed, kEditCoords);
  ASSERT_TRUE(ed->m_xyListOpen);
  CEditXYListDlg* dlg = ed->m_xyListDlg.get();
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(dlg->IsWindowVisible());
  EXPECT_EQ(Ask(ed, kEditCoords).check, 1);
  ASSERT_NE(dlg->m_pXYWnd, nullptr);
  EXPECT_EQ(dlg->m_pXYWnd->m_pChar, &ed->m_workChar);
  EXPECT_EQ(dlg->GetWindowText(), "Edit XY List 65");
  EXPECT_EQ(dlg->GetDlgItem(chared::kXYListTitle)->GetWindowText(), std::string(doc->GetTitle().GetString()));
  // Selected points have their cells framed.
  for (int i : {2, 3, 4}) Molvar_SelectPoint(&ed->m_workChar, i);
  ed->RefreshPointList();
  orl::gui::test::Pump(20);
  std::filesystem::create_directories(kShots);
  EXPECT_TRUE(orl::gui::test::SavePng(*dlg, kShots + "/dialog119_edit_xy_list.png"));
  Molvar_DeSelectAllPoints(&ed->m_workChar);
  drv->Command(ed, kEditCoords);
  EXPECT_FALSE(ed->m_xyListOpen);
  EXPECT_FALSE(dlg->IsWindowVisible());
  drv->Command(ed, kEditCoords);
  ASSERT_TRUE(dlg->IsWindowVisible());
  dlg->SendMessage(WM_CLOSE, 0, 0);
  orl::gui::test::Pump(10);
  EXPECT_FALSE(ed->m_xyListOpen);
  EXPECT_FALSE(dlg->IsWindowVisible());
  // Enter in the list does not close it.
  drv->Command(ed, kEditCoords);
  dlg->SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(dlg->IsWindowVisible());
  // It stands 300 pixels wide at the right edge of the main window's
  // client area, below the status bar's height.
  CRect client, placed;
  drv->Main()->GetClientRect(&client);
  drv->Main()->ClientToScreen(&client);
  dlg->GetWindowRect(&placed);
  // (the window frame may add a few pixels)
  EXPECT_NEAR(placed.right, client.right, 8);
  EXPECT_NEAR(placed.Width(), 300, 8);
  EXPECT_GT(placed.Height(), 300);
  // Its command 1039 is the editor's Undo.
  const float x0 = [&] {
    float x = 0, y = 0;
    std::int16_t k = 0;
    Molvar_GetZKPoint(&ed->m_workChar, &x, &y, &k, 0);
    return x;
  }();
  ASSERT_TRUE(ed->PushUndo());
  Molvar_ShiftChar(&ed->m_workChar, 40, 0);
  dlg->SendMessage(WM_COMMAND, 1039, 0);
  float x = 0, y = 0;
  std::int16_t k = 0;
  Molvar_GetZKPoint(&ed->m_workChar, &x, &y, &k, 0);
  EXPECT_FLOAT_EQ(x, x0);
  // The editor's shortcuts work while the list has the focus: Ctrl+E hides it.
  if (drv->Main()->m_hAccelTable == nullptr)
    ASSERT_TRUE(drv->Main()->LoadAccelTable(MAKEINTRESOURCE(glimret::kAccelMain)));
  dlg->m_pXYWnd->SetFocus();
  QTest::keyClick(dlg->m_pXYWnd->GetWidget(), Qt::Key_E, Qt::ControlModifier);
  orl::gui::test::Pump(10);
  EXPECT_FALSE(ed->m_xyListOpen);
  EXPECT_FALSE(dlg->IsWindowVisible());
}

}  // namespace
