// The guide-line dialogs 135 and 147, and pictures of the Char Info bar
// (118), the Measurement window (134) and both dialogs for a person to see.
#include <QTest>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "editor/app/glimret_app.h"
#include "editor/chareditor/char_info_bar.h"
#include "editor/chareditor/guide_lines_dlg.h"
#include "editor/chareditor/measure_tool_wnd.h"
#include "editor/chareditor/tests/bars_fixture.h"
#include "memory/haspin/haspin.h"
#include "platform/core/msgbox.h"
#include "platform/core/winmem.h"
#include "platform/gui/colordlg.h"
#include "platform/gui/wincalls.h"

namespace chared::test {
namespace {

using orl::gui::test::DialogDriver;
using orl::gui::test::RunModal;

// The folder is made first because a fresh run may not have it yet. A picture that can't be saved
// fails the test but lets it run on.
void SavePicture(DialogDriver& d, const std::string& name) {
  std::filesystem::create_directories(ShotsDir());
  EXPECT_TRUE(d.SavePng(ShotsDir() + "/" + name));
}

// Settings whose nine switches and eight colours all differ from a fresh
// DisplaySettings and from each other.
DisplaySettings Marked(int salt) {
  DisplaySettings d;
  int k = 0;
  for (const glimret::GuideLineRow& row : glimret::kGuideLineRows) {
    // Switches alternate down the table and the salt flips the pattern: salt 0 gives 0, 1, 0 and
    // salt 1 gives 1, 0, 1. Marked(0) and Marked(1) therefore disagree in every switch.
    d.*row.on = (k + salt) % 2;
    // A row may have no colour, so the member pointer is tested before use. Row 2 with salt 1 gets
    // RGB(21, 22, 198), and the row number enters all three parts, so no two rows share a colour.
    if (row.colour) d.*row.colour = RGB(10 * k + salt, 20 + k, 200 - k);
    ++k;
  }
  return d;
}

bool SameRows(const DisplaySettings& a, const DisplaySettings& b) {
  // The comparison covers only the members the row table names; a difference in another field of
  // DisplaySettings, such as the grid step, goes unnoticed here.
  for (const glimret::GuideLineRow& row : glimret::kGuideLineRows) {
    if (a.*row.on != b.*row.on) return false;
    if (row.colour && a.*row.colour != b.*row.colour) return false;
  }
  return true;
}

TEST_F(BarsTest, GuideLinesShowsTheEditorsChoiceAndGivesItBackOnOk) {
  const DisplaySettings editor = Marked(1);
  std::vector<COLORREF> asked;
  // The answerer replies in place of the colour dialog and notes the colour it was opened with.
  // The call hands back the earlier answerer, which is kept so that it can be put back at the end.
  const auto previous = orl::gui::SetColorDialogAnswerer([&](const orl::gui::ColorDialogRequest& req) {
    asked.push_back(req.initial);
    return std::optional<COLORREF>(RGB(1, 2, 3));
  });
  CGuideLinesDlg dlg(main);
  dlg.LoadFrom(editor);
  const int r = RunModal(dlg, [&](DialogDriver& d) {
    EXPECT_EQ(d.Window().GetWindowText(), "Guide Lines");
    for (std::size_t i = 0; i < glimret::kGuideLineRows.size(); ++i)
      EXPECT_EQ(d.Checked(glimret::kGuideLineRows[i].checkId), editor.*glimret::kGuideLineRows[i].on != 0) << i;
    // The colour buttons paint their colours.
    const QImage img = d.Grab();
    const QRect base = d.Geometry(1021);
    const QColor c = img.pixelColor(base.center());
    // No two colours in Marked are alike, so a button painting another row's colour would fail
    // here. The picture was grabbed before the clicks and still shows what LoadFrom set.
    EXPECT_EQ(RGB(c.red(), c.green(), c.blue()), editor.BaseLine);
    SavePicture(d, "dialog135_guide_lines.png");
    d.Click(1016);  // Cross Cursor
    d.Click(1024);  // the Grids colour: the colour dialog picks another
    d.Click(IDOK);
  });
  ASSERT_EQ(r, IDOK);
  // Comparing the whole list also proves that the colour dialog was asked for just once.
  EXPECT_EQ(asked, (std::vector<COLORREF>{editor.Grids}));  // the dialog opened on the button's colour
  DisplaySettings out = editor;
  dlg.StoreTo(out);
  EXPECT_EQ(out.IsCrossCursorSet, editor.IsCrossCursorSet ? 0 : 1);
  EXPECT_EQ(out.Grids, RGB(1, 2, 3));
  // The two edited values are put back so that SameRows can check that no other row was changed
  // along with them.
  out.IsCrossCursorSet = editor.IsCrossCursorSet;
  out.Grids = editor.Grids;
  EXPECT_TRUE(SameRows(out, editor));
  orl::gui::SetColorDialogAnswerer(previous);
}

TEST_F(BarsTest, GuideLinesSaveItStoresAllNineAndDefaultIsNotUndoneByCancel) {
  GlimretSettings& s = glimret::Settings();
  s.SetDefaultSettings();
  s.m_currentDisplay = Marked(0);
  const DisplaySettings editor = Marked(1);
  // "Save It": every switch (the cross cursor's too) and colour becomes current.
  {
    CGuideLinesDlg dlg(main);
    dlg.LoadFrom(editor);
    RunModal(dlg, [&](DialogDriver& d) {
      d.Click(1016);
      d.Click(1025);
      EXPECT_TRUE(d.Window().IsWindowVisible());  // stays open
      // The dialog is left by Cancel on purpose: what "Save It" stored has to outlast it, which
      // the comparison after the dialog checks.
      d.Click(IDCANCEL);
    });
    // The expected settings are the loaded ones with the cross cursor flipped, because the click
    // on 1016 came before the save.
    DisplaySettings want = editor;
    want.IsCrossCursorSet = editor.IsCrossCursorSet ? 0 : 1;
    EXPECT_TRUE(SameRows(s.m_currentDisplay, want));
  }
  // "Default" then Cancel: the application's settings stay reset, the
  // dialog shows the defaults.
  {
    // This overwrites what the first half stored, so the check of "Default" starts from known
    // values.
    s.m_currentDisplay = Marked(0);
    CGuideLinesDlg dlg(main);
    dlg.LoadFrom(editor);
    RunModal(dlg, [&](DialogDriver& d) {
      d.Click(1063);
      for (const glimret::GuideLineRow& row : glimret::kGuideLineRows)
        EXPECT_EQ(d.Checked(row.checkId), s.m_defaultDisplay.*row.on != 0) << row.label;
      d.Click(IDCANCEL);
    });
    EXPECT_TRUE(SameRows(s.m_currentDisplay, s.m_defaultDisplay));
  }
}

// ------------------------------------------------------------- dialog 147

std::vector<std::string> Entries(DialogDriver& d, int id) {
  // The cast gives null both for a missing control and for one that isn't a combo box. The caller
  // then gets an empty list, the same as for a combo without entries.
  auto* combo = dynamic_cast<CComboBox*>(d.Window().GetDlgItem(id));
  std::vector<std::string> out;
  if (combo == nullptr) return out;
  // Entries are read in the combo's own order, so comparing the result checks their order as well
  // as their texts.
  for (int i = 0; i < combo->GetCount(); ++i) {
    std::string t;
    combo->GetLBText(i, t);
    out.push_back(t);
  }
  return out;
}

// A guide-line list: a block of int32 positions and its count.
struct List {
  // The struct owns the block. Tests give the dialog the addresses of both fields, so the dialog
  // can swap the block and count, and the destructor frees whichever block is there at the end.
  // Don't copy a List, as both copies would free the same block.
  HGLOBAL handle = nullptr;
  std::int32_t count = 0;
  explicit List(const std::vector<std::int32_t>& v) {
    // An empty list is a null handle with count 0, the same form the tests expect from the dialog
    // after OK.
    if (v.empty()) return;
    // A position takes four bytes, so three positions ask for a block of 12.
    EXPECT_TRUE(GetMemory(&handle, static_cast<int>(v.size() * 4)));
    auto* p = static_cast<std::int32_t*>(GlobalLock(handle));
    std::copy(v.begin(), v.end(), p);
    GlobalUnlock(handle);
    count = static_cast<std::int32_t>(v.size());
  }
  ~List() { FreeHandle(&handle); }
  std::vector<std::int32_t> Values() const {
    if (handle == nullptr) return {};
    const auto* p = static_cast<const std::int32_t*>(GlobalLock(handle));
    // The count is taken at its word here, so call Values only when it matches the block; the test
    // with the damaged count reads the combos instead.
    std::vector<std::int32_t> v(p, p + count);
    GlobalUnlock(handle);
    return v;
  }
};

TEST_F(BarsTest, GuideLineListsEditAsTheRulesSay) {
  using Ints = std::vector<std::int32_t>;
  using Texts = std::vector<std::string>;
  struct Case {
    const char* rule;
    Ints vert, horz;
    std::function<void(DialogDriver&)> script;
    Texts vertShown, horzShown;  // the combos' entries before "OK"
    Ints vertStored, horzStored;
  };
  // Control 1060 is the vertical list and 1053 the horizontal one. In the first case the order is
  // that of text: "-" sorts before digits and "1" before "7", so 700, 1000, -250 becomes -250,
  // 1000, 700.
  const Case cases[] = {
      {"entries shown at the start sort as text and are stored in that order",
       {700, 1000, -250}, {}, [](DialogDriver&) {}, {"-250", "1000", "700"}, {}, {-250, 1000, 700}, {}},
      {"a typed letter beeps and goes; Enter appends the rest once",
       {}, {300},
       [](DialogDriver& d) {
         // The log may already hold beeps from earlier steps, so the test looks for growth and not
         // for a fixed number.
         const std::size_t beeps = orl::gui::BeepLog().size();
         d.Focus(1053);
         d.Type(1053, "12a");
         EXPECT_EQ(d.Text(1053), "12");
         EXPECT_GT(orl::gui::BeepLog().size(), beeps);
         d.PressEnter();
         EXPECT_EQ(d.Text(1053), "");
         EXPECT_TRUE(d.Window().IsWindowVisible());  // Enter never closes
         d.PressEnter();                             // an empty field adds nothing
         d.Type(1053, "12");
         d.PressEnter();                             // already there: not again
       },
       {}, {"300", "12"}, {}, {300, 12}},
      {"Enter appends after the sorted entries, to the focused list only",
       {50}, {500, 100},
       [](DialogDriver& d) {
         d.Focus(1053);
         // By text "-300" would sort first, yet it is expected after 100 and 500: sorting happens
         // when the list is filled, not when an entry is added.
         d.Type(1053, "-300");
         d.PressEnter();
         d.Focus(1060);
         d.Type(1060, "7");
         d.PressEnter();
       },
       {"50", "7"}, {"100", "500", "-300"}, {50, 7}, {100, 500, -300}},
      {"selecting an entry and erasing its text removes it",
       {}, {250, 400},
       [](DialogDriver& d) {
         d.Focus(1053);
         d.SelectString(1053, "250");
         // No Enter follows; erasing the selected entry's text is enough to take 250 out of the
         // list.
         d.SetText(1053, "");
       },
       {}, {"400"}, {}, {400}},
      {"an entry without digits (a lone sign) is shown but stores no position",
       {}, {},
       [](DialogDriver& d) {
         // The combo ends with one entry while the stored list is empty, so the block and count
         // must follow the positions found, not the number of entries.
         d.Focus(1060);
         d.Type(1060, "-");
         d.PressEnter();
       },
       {"-"}, {}, {}, {}},
      {"an emptied list leaves no block and a count of 0",
       {10}, {20},
       [](DialogDriver& d) {
         // This list starts with a real block, so OK has to set the handle back to null and not
         // merely leave it so.
         d.Focus(1060);
         d.SelectString(1060, "10");
         d.SetText(1060, "");
       },
       {}, {"20"}, {}, {20}},
  };
  for (const Case& c : cases) {
    // Both lists are declared before the dialog because it holds pointers into them and they must
    // outlive it.
    List vert(c.vert), horz(c.horz);
    CVHGuideLinesDlg dlg(main);
    dlg.m_phVert = &vert.handle, dlg.m_pnVert = &vert.count;
    dlg.m_phHorz = &horz.handle, dlg.m_pnHorz = &horz.count;
    const int r = RunModal(dlg, [&](DialogDriver& d) {
      // Focus moves only in the active window.
      d.Window().GetWidget()->activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(d.Window().GetWidget()));
      c.script(d);
      EXPECT_EQ(Entries(d, 1060), c.vertShown) << c.rule;
      EXPECT_EQ(Entries(d, 1053), c.horzShown) << c.rule;
      // The combos are read before this click because OK closes the dialog.
      d.Click(1062);
    });
    EXPECT_EQ(r, IDOK) << c.rule;
    EXPECT_EQ(vert.Values(), c.vertStored) << c.rule;
    EXPECT_EQ(horz.Values(), c.horzStored) << c.rule;
    // Values returns nothing for a null handle whatever the count says, so the count needs a check
    // of its own.
    EXPECT_EQ(vert.count, static_cast<std::int32_t>(c.vertStored.size())) << c.rule;
    EXPECT_EQ(horz.count, static_cast<std::int32_t>(c.horzStored.size())) << c.rule;
    // An empty list keeps no block.
    EXPECT_EQ(vert.handle == nullptr, c.vertStored.empty()) << c.rule;
    EXPECT_EQ(horz.handle == nullptr, c.horzStored.empty()) << c.rule;
  }
}

TEST_F(BarsTest, GuideLineListsStayWhenTheNewBlocksCannotBeHad) {
  List vert({1, 2}), horz({3});
  // The old handles are kept to show that a failed OK leaves the very same blocks in place, not
  // copies with equal contents.
  const HGLOBAL oldVert = vert.handle, oldHorz = horz.handle;
  orl::MessageBoxRecorder boxes({IDOK});
  CVHGuideLinesDlg dlg(main);
  dlg.m_phVert = &vert.handle, dlg.m_pnVert = &vert.count;
  dlg.m_phHorz = &horz.handle, dlg.m_pnHorz = &horz.count;
  const int r = RunModal(dlg, [&](DialogDriver& d) {
    // Allocation fails only around the click on OK; it is restored before the dialog is used
    // further.
    orl::winmem::fail_allocations(0, -1);
    d.Click(1062);
    orl::winmem::fail_allocations(0, 0);
    EXPECT_TRUE(d.Window().IsWindowVisible());  // still open
    d.Click(IDCANCEL);
  });
  // The result is that of the later Cancel, so the failed OK did not end the dialog.
  EXPECT_EQ(r, IDCANCEL);
  EXPECT_FALSE(boxes.boxes().empty());  // the memory message
  EXPECT_EQ(vert.handle, oldVert);
  EXPECT_EQ(horz.handle, oldHorz);
  EXPECT_EQ(vert.Values(), (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(horz.Values(), (std::vector<std::int32_t>{3}));
}

TEST_F(BarsTest, GuideLineListsReadADamagedCountOnlyAsFarAsItsBlock) {
  List vert({5, 6});
  // The block has 8 bytes for two positions, while this count would need 4,000,000. The combo must
  // stop after 5 and 6.
  vert.count = 1000000;  // claims far more than the block holds
  List horz({});
  horz.count = 7;        // a count without a block
  CVHGuideLinesDlg dlg(main);
  dlg.m_phVert = &vert.handle, dlg.m_pnVert = &vert.count;
  dlg.m_phHorz = &horz.handle, dlg.m_pnHorz = &horz.count;
  RunModal(dlg, [&](DialogDriver& d) {
    EXPECT_EQ(Entries(d, 1060), (std::vector<std::string>{"5", "6"}));
    EXPECT_TRUE(Entries(d, 1053).empty());
    SavePicture(d, "dialog147_vh_guide_lines.png");
    // Cancel leaves the damaged counts alone; the destructor frees by handle and doesn't use them.
    d.Click(IDCANCEL);
  });
}

// ------------------------------------------------------------- pictures

TEST_F(BarsTest, PicturesOfTheCharInfoBarAndTheMeasurementWindow) {
  auto* info = dynamic_cast<CCharInfoBar*>(main->m_pCharInfoBar);
  ASSERT_NE(info, nullptr);
  main->ShowControlBar(info, TRUE, FALSE);
  ZKCharData ch;
  ch.m_header[ZKCharData::kPointCount] = 57;
  ch.m_header[ZKCharData::kAdvanceWidth] = 500;
  // The sample values agree with each other: 460 - 40 gives the black width of 420, and the right
  // line stands at the advance width of 500.
  ch.m_header[ZKCharData::kBlackWidth] = 420;
  ch.m_header[ZKCharData::kXMin] = 40;
  ch.m_header[ZKCharData::kXMax] = 460;
  // Header words are unsigned, so -205 is kept as its 16-bit pattern, 65331.
  ch.m_header[ZKCharData::kYMin] = static_cast<std::uint16_t>(-205);
  ch.m_header[ZKCharData::kYMax] = 453;
  ch.m_header[ZKCharData::kDirectoryWord] = 20;
  ch.m_rightLine = 500;
  CFrameWnd frame;
  // The frame, the view and the character are put in place before UpdateCharInfo, so that the bar
  // has an open editor to describe.
  app->m_editorFrames.AddTail(&frame);
  StandInView view;
  app->m_pActiveEditorView = &view;
  host.active = &ch;
  info->UpdateCharInfo();
  // Pending events run first so that the bar is painted with the new values when the picture is
  // taken.
  orl::gui::test::Pump(20);
  std::filesystem::create_directories(ShotsDir());
  EXPECT_TRUE(orl::gui::test::SavePng(*info, ShotsDir() + "/dialog118_char_info.png"));
  // The application holds addresses of locals of this test, so the frame list and the active view
  // are cleared before those objects go away.
  app->m_editorFrames.RemoveAll();
  app->m_pActiveEditorView = nullptr;
  // The Measurement window, shown only for its picture.
  CDialog* measure = main->m_pMeasureToolWnd;
  ASSERT_NE(measure, nullptr);
  measure->ShowWindow(SW_SHOW);
  orl::gui::test::Pump(20);
  EXPECT_TRUE(orl::gui::test::SavePng(*measure, ShotsDir() + "/dialog134_measurement.png"));
  // The window belongs to the main frame and outlives this step, so it is hidden again after its
  // picture.
  measure->ShowWindow(SW_HIDE);
}

}  // namespace
}  // namespace chared::test
