// Dialogs 129, 162 and 166 run headless: what they offer, what they store,
// and that the background font's unit 18 is free after every path.
#include "editor/chareditor/background_dialogs.h"
#include "editor/chareditor/background_sheet.h"

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <filesystem>

#include "memory/haspin/haspin_data.h"
#include "outside/contourcheck/tests/ink_check.h"
#include "outside/contourcheck/tests/real_fonts.h"
#include "outside/drusk/drusk.h"
#include "platform/core/msgbox.h"
#include "platform/gui/harness.h"

namespace {

using namespace chared;
namespace T = orl::gui::test;

// An open file occupies its unit's slot in fp_rwsrwb, so a null slot shows that the dialog closed
// its font.
bool UnitFree() { return fp_rwsrwb[kBackgroundUnit] == nullptr; }

// The pictures are for people to look at; no test here compares them.
void Shot(T::DialogDriver& d, const std::string& name) {
  std::filesystem::create_directories(ORL_BINARY_DIR "/test-output");
  d.SavePng(ORL_BINARY_DIR "/test-output/" + name + ".png");
}

class BackgroundDialogs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    T::InitApplication();
    RegisterBackgroundDialogs();
  }
  static std::string BeFont() { return contourcheck::test::be_font("lmr10"); }
  // Converts the BE font once and keeps the path for later tests. The path is stored only on
  // success, so after a failure the result is empty, the caller's ASSERT_FALSE stops the test and
  // the next call tries again.
  static std::string ScFont() {
    static std::string sc;
    if (sc.empty()) {
      const std::string path = contourcheck::test::ScratchFonts::get().file("lmr10-dlg.sc");
      int count = 0;
      if (drusk::SCFromBE(BeFont(), path, 8, 63, &count) == 0 && count > 0) sc = path;
    }
    return sc;
  }
};

TEST_F(BackgroundDialogs, PositionOffersThePlacedModeLessTenAndStoresTheChoice) {
  // Modes from 10 up are offered as the mode less ten: 12 ticks 1045, the button of mode 2, and 14
  // ticks 1130, that of mode 4.
  struct Case { int mode; int offeredId; } cases[] = {{0, 1041}, {1, 1042}, {2, 1045}, {3, 1129}, {4, 1130},
                                                     {10, 1041}, {12, 1045}, {14, 1130}};
  for (const Case& c : cases) {
    CZKBackgroundChar holder;
    holder.m_nAlignMode = c.mode;
    bool checked = false;
    // The script has to be queued before RunBackgroundPosition, which does not return until the
    // dialog closes. Results are carried out through captured variables.
    T::ExpectModal([&](T::DialogDriver& d) {
      checked = d.Checked(c.offeredId);
      if (c.mode == 12) Shot(d, "dlg166_background_position");
      d.Click(1130);
      d.Click(IDOK);
    });
    EXPECT_EQ(RunBackgroundPosition(&holder, nullptr), IDOK);
    EXPECT_TRUE(checked) << "mode " << c.mode;
    // The ten is not added back: whatever mode the holder started with, button 1130 stores plain
    // 4.
    EXPECT_EQ(holder.m_nAlignMode, 4);
  }
  CZKBackgroundChar holder;
  // Starting at 13 tells three outcomes apart after Cancel: 0 would mean the click was stored, 3
  // that the ten was dropped, and 13 that the holder was left alone.
  holder.m_nAlignMode = 13;
  T::ExpectModal([](T::DialogDriver& d) {
    d.Click(1041);
    d.Click(IDCANCEL);
  });
  EXPECT_EQ(RunBackgroundPosition(&holder, nullptr), IDCANCEL);
  EXPECT_EQ(holder.m_nAlignMode, 13);
}

TEST_F(BackgroundDialogs, ShowBackgroundKeepsOneOfBEAndZKAndRefusesWhenNoneIsDefined) {
  {
    orl::MessageBoxRecorder boxes;
    CShowBackgroundDlg dlg;
    // It ends before its modal loop runs, so no script is queued for it.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text,
              "Background character has not  been defined. Define the background char first.");
  }
  CSCBackgroundChar sc;
  CZKBackgroundChar zk;
  CBEBackgroundChar be;
  zk.m_nAlignMode = 12;
  CShowBackgroundDlg dlg;
  dlg.m_pSC = &sc, dlg.m_pZK = &zk, dlg.m_pBE = &be;
  dlg.m_bZKDefined = dlg.m_bBEDefined = 1;
  // Both are set as shown on purpose, although the dialog allows only one. It has to open with BE
  // ticked and ZK cleared.
  dlg.m_bBEShown = dlg.m_bZKShown = 1;
  bool scEnabled = true, zkStartsCleared = false, zkThenBE = false, beThenZK = false;
  int offered = -1;
  const int r = T::RunModal(dlg, [&](T::DialogDriver& d) {
    scEnabled = d.Enabled(1109);
    zkStartsCleared = d.Checked(1110) && !d.Checked(1108);
    Shot(d, "dlg162_show_background");
    d.Click(1108);  // ZK on: BE off
    zkThenBE = d.Checked(1108) && !d.Checked(1110);
    d.Click(1110);  // BE on: ZK off
    beThenZK = d.Checked(1110) && !d.Checked(1108);
    // Queued ahead of the click on 1115, which opens the position dialog from inside this one. The
    // holder's mode 12 should be offered as 2, and button 1129 then stores 3 in the ZK holder even
    // though ZK is switched off at that moment.
    T::ExpectModal([&](T::DialogDriver& p) {
      offered = p.Checked(1045) ? 2 : -1;
      p.Click(1129);
      p.Click(IDOK);
    });
    d.Click(1115);
    d.Click(1112);
    d.Click(IDOK);
  });
  EXPECT_EQ(r, IDOK);
  EXPECT_FALSE(scEnabled);
  EXPECT_TRUE(zkStartsCleared);
  EXPECT_TRUE(zkThenBE);
  EXPECT_TRUE(beThenZK);
  EXPECT_EQ(offered, 2);
  EXPECT_EQ(zk.m_nAlignMode, 3);
  EXPECT_EQ(dlg.m_bBEShown, 1);
  EXPECT_EQ(dlg.m_bZKShown, 0);
  EXPECT_EQ(dlg.m_bBEMarks, 1);
}

// Owns everything a CBackgroundDlg points to. Wire hands out addresses only, so a Records object
// must outlive its dialog; the tests declare it first for that reason.
struct Records {
  CSCBackgroundChar sc;
  CZKBackgroundChar zk;
  CBEBackgroundChar be;
  SCCharData scChar;
  ZKCharData ch;
  std::uint16_t header[kFontHeaderWords] = {};
  std::uint8_t scHeader[kSCHeaderBytes] = {};
  BackgroundDialogSettings settings;
  void Wire(CBackgroundDlg& d) {
    d.m_pSCHolder = &sc, d.m_pZKHolder = &zk, d.m_pBEHolder = &be;
    d.m_pSCChar = &scChar, d.m_pChar = &ch, d.m_pFontHeader = header, d.m_pSCHeader = scHeader;
    d.m_pSettings = &settings;
  }
};

TEST_F(BackgroundDialogs, BackgroundOffersTheStoredFileAndFillsTheRecords) {
  const std::string be = BeFont();
  ASSERT_FALSE(be.empty());
  // SC with no stored name: empty field, empty list, nothing open.
  {
    Records rec;
    CBackgroundDlg dlg;
    rec.Wire(dlg);
    dlg.m_nFormat = kFormatSC;
    // The starting values "x" and -1 differ from the expected empty text and 0, so the checks fail
    // if the script never runs.
    std::string name = "x";
    int items = -1;
    T::RunModal(dlg, [&](T::DialogDriver& d) {
      name = d.Text(1001);
      items = static_cast<CListBox*>(d.Window().GetDlgItem(1003))->GetCount();
      d.Click(IDOK);
    });
    EXPECT_EQ(name, "");
    EXPECT_EQ(items, 0);
    EXPECT_TRUE(UnitFree());
  }
  // BE with no stored name: the current font window's font; a selection is
  // stored at once, even when the dialog is cancelled.
  Records rec;
  // beFile stays empty here, so the path in the name field can only have come from
  // currentFontPath.
  rec.settings.currentFontPath = be;
  CBackgroundDlg dlg;
  rec.Wire(dlg);
  dlg.m_nFormat = kFormatBE;
  bool openWhileRunning = false;
  std::string name;
  int items = 0;
  const int r = T::RunModal(dlg, [&](T::DialogDriver& d) {
    name = d.Text(1001);
    items = static_cast<CListBox*>(d.Window().GetDlgItem(1003))->GetCount();
    // Has to be read while the dialog runs, since the unit must be free again once it has closed.
    openWhileRunning = !UnitFree();
    d.Select(1003, 5);
    T::Pump(50);
    Shot(d, "dlg129_background");
    d.Click(IDCANCEL);
  });
  EXPECT_EQ(r, IDCANCEL);
  EXPECT_EQ(name, be);
  EXPECT_GT(items, 5);
  EXPECT_TRUE(openWhileRunning);
  EXPECT_TRUE(UnitFree());
  // These values were written when row 5 was selected, and Cancel does not take them back. The
  // character record is filled as well, and header word 58 holds the number of list entries.
  EXPECT_EQ(rec.settings.beFile, be);
  EXPECT_NE(rec.settings.beNumber, 0);
  EXPECT_EQ(rec.ch.m_header[ZKCharData::kCharNumber], rec.settings.beNumber);
  EXPECT_GT(rec.ch.PointCount(), 0u);
  EXPECT_EQ(rec.header[58], items);
}

// The preview shows the whole chosen glyph: the red ink stays off the
// frame and has the proportions of the glyph's box from the font.
TEST_F(BackgroundDialogs, BackgroundPreviewShowsTheWholeGlyph) {
  const std::string be = BeFont();
  ASSERT_FALSE(be.empty());
  const std::vector<contourcheck::test::Glyph> glyphs =
      contourcheck::test::load_dump(contourcheck::test::font_dump("lmr10"));
  Records rec;
  rec.settings.currentFontPath = be;
  CBackgroundDlg dlg;
  rec.Wire(dlg);
  dlg.m_nFormat = kFormatBE;
  T::RunModal(dlg, [&](T::DialogDriver& d) {
    auto* list = static_cast<CListBox*>(d.Window().GetDlgItem(1003));
    // Trims one pixel from each side to leave out the drawn frame. The strict comparisons below
    // then ask for at least one pixel without ink along every inner edge.
    const QRect frame = d.Geometry(1037).adjusted(1, 1, -1, -1);
    for (const char* name : {"j", "braceleft", "Aring", "Q"}) {
      const auto g = std::find_if(glyphs.begin(), glyphs.end(), [&](const auto& x) { return x.name == name; });
      ASSERT_NE(g, glyphs.end()) << name;
      // The list shows character numbers and not names, so the row is found through the glyph's
      // number. Starting at -1 searches from the first row.
      const int row = list->FindStringExact(-1, std::to_string(g->number()).c_str());
      ASSERT_GE(row, 0) << name;
      d.Select(1003, row);
      T::Pump(20);
      const QImage img = d.Grab();
      // The limits start inside out, so the first red pixel sets all four. If right is still -1
      // afterwards, no ink was drawn, and the assertion below reports it.
      int left = 9999, right = -1, top = 9999, bottom = -1;
      for (int y = frame.top(); y <= frame.bottom(); ++y)
        for (int x = frame.left(); x <= frame.right(); ++x) {
          const QRgb p = img.pixel(x, y);
          // White paper fails the green limit and black lines fail the red one, which leaves the
          // glyph's ink.
          if (qRed(p) > 200 && qGreen(p) < 100)
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
      ASSERT_GE(right, 0) << name;
      EXPECT_GT(left, frame.left()) << name;
      EXPECT_LT(right, frame.right()) << name;
      EXPECT_GT(top, frame.top()) << name;
      EXPECT_LT(bottom, frame.bottom()) << name;
      EXPECT_TRUE(contourcheck::test::InkShowsTheWholeGlyph(*g, left, top, right, bottom));
      if (std::string(name) == "j") Shot(d, "dlg129_background_j");
    }
    d.Click(IDCANCEL);
  });
}

TEST_F(BackgroundDialogs, FormatChangeAndFileChoiceCloseTheOldFont) {
  const std::string be = BeFont(), sc = ScFont();
  ASSERT_FALSE(be.empty());
  ASSERT_FALSE(sc.empty());
  // Selecting an entry is not enough, because the dialog acts when the drop-down closes. The
  // helper therefore sends CBN_CLOSEUP itself, with the control number in the low word and the
  // notification in the high word.
  auto closeUp = [](T::DialogDriver& d, int format) {
    d.Select(1000, format);
    d.Window().SendMessage(WM_COMMAND, MAKEWPARAM(1000, CBN_CLOSEUP), 0);
  };
  // OK to the question closes the BE font and Cancel keeps it open. Either way the list is emptied
  // and m_nFormat stays at BE.
  struct Case { int answer; bool openAfter; } cases[] = {{IDOK, false}, {IDCANCEL, true}};
  for (const Case& c : cases) {
    Records rec;
    rec.settings.beFile = be;
    CBackgroundDlg dlg;
    rec.Wire(dlg);
    dlg.m_nFormat = kFormatBE;
    orl::MessageBoxRecorder boxes({c.answer});
    // Starts as the opposite of the expected value, so a script that does not run cannot pass.
    bool open = !c.openAfter;
    int items = -1;
    T::RunModal(dlg, [&](T::DialogDriver& d) {
      closeUp(d, kFormatSC);
      open = !UnitFree();
      items = static_cast<CListBox*>(d.Window().GetDlgItem(1003))->GetCount();
      d.Click(IDOK);
    });
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Different Background Format?");
    EXPECT_EQ(open, c.openAfter) << c.answer;
    EXPECT_EQ(items, 0);
    EXPECT_EQ(dlg.m_nFormat, kFormatBE);  // the next file choice takes the list's format
    EXPECT_TRUE(UnitFree());
  }
  // Choosing an SC file with the list at SC closes the BE font and opens the SC one.
  Records rec;
  rec.settings.beFile = be;
  CBackgroundDlg dlg;
  rec.Wire(dlg);
  dlg.m_nFormat = kFormatBE;
  T::ScriptedFileDialogs files({orl::gui::FileDialogAnswer{true, {sc}, 1}});
  // Cancel keeps the BE font open after the format change, so it is the file choice that has to
  // close it before the SC font opens.
  orl::MessageBoxRecorder boxes({IDCANCEL});
  T::RunModal(dlg, [&](T::DialogDriver& d) {
    closeUp(d, kFormatSC);
    d.Click(1002);
    d.Select(1003, 5);
    T::Pump(50);
    Shot(d, "dlg129_background_sc");
    d.Click(IDOK);
  });
  ASSERT_EQ(files.Asked().size(), 1u);
  EXPECT_EQ(dlg.m_nFormat, kFormatSC);
  EXPECT_EQ(dlg.m_strFileName, sc);
  EXPECT_NE(rec.scChar.m_hPoints, nullptr);
  EXPECT_TRUE(UnitFree());
}

}  // namespace

namespace {

TEST_F(BackgroundDialogs, SheetPagesOpenListAndPreviewTheirFonts) {
  const std::string be = BeFont(), sc = ScFont();
  ASSERT_FALSE(be.empty());
  ASSERT_FALSE(sc.empty());
  RegisterBackgroundSheet();
  // The records are declared before the sheet because its pages keep pointers to them.
  SCCharData scChar;
  ZKCharData ch;
  std::uint8_t scHeader[kSCHeaderBytes] = {};
  CBackgroundSheet sheet;
  sheet.m_scPage.m_pSCHeader = scHeader, sheet.m_scPage.m_pSCChar = &scChar;
  sheet.m_scPage.m_strFileName = sc, sheet.m_scPage.m_nNumber = 6;
  sheet.m_bePage.m_pChar = &ch;
  sheet.m_bePage.m_strFileName = be, sheet.m_bePage.m_nNumber = 9999;  // not there: the first entry
  std::string scNumber, beNumber;
  bool scOpen = false, beOpen = false;
  const int r = T::RunModal(sheet, [&](T::DialogDriver& d) {
    EXPECT_EQ(d.Window().GetWindowText(), "Set background Character");
    // Each page is a window of its own with its own control numbers, so it gets a driver apart
    // from the sheet's.
    T::DialogDriver page(sheet.m_scPage);
    scNumber = page.Text(1034);
    scOpen = sheet.m_scPage.FontOpen() && !UnitFree();
    T::Pump(50);
    Shot(d, "dlg116_sc_background");
    // The BE page is activated before its number field, font state and picture are read.
    sheet.SetActivePage(1);
    T::DialogDriver bePage(sheet.m_bePage);
    beNumber = bePage.Text(1030);
    beOpen = sheet.m_bePage.FontOpen();
    T::Pump(50);
    Shot(d, "dlg117_be_background");
    d.Click(IDOK);
  });
  EXPECT_EQ(r, IDOK);
  EXPECT_TRUE(scOpen);
  EXPECT_TRUE(beOpen);
  EXPECT_EQ(scNumber, "6");
  EXPECT_EQ(scChar.Field(SCCharData::kNumberByte), 6);
  // Number 9999 is not in the font, so the page must have replaced it with the first entry, and
  // the character record must agree with the number shown.
  EXPECT_NE(beNumber, "9999");
  EXPECT_EQ(std::to_string(ch.m_header[ZKCharData::kCharNumber]), beNumber);
  EXPECT_TRUE(UnitFree());
  EXPECT_EQ(fp_rwsrwb[15], nullptr);

  // A typed number moves the list and the preview with it; a number the font
  // lacks leaves the preview empty.
  CBackgroundSheet typed;
  ZKCharData typedChar;
  typed.m_bePage.m_pChar = &typedChar;
  typed.m_bePage.m_strFileName = be;
  T::RunModal(typed, [&](T::DialogDriver& d) {
    typed.SetActivePage(1);
    T::DialogDriver page(typed.m_bePage);
    auto* list = static_cast<CListBox*>(typed.m_bePage.GetDlgItem(1039));
    ASSERT_GT(list->GetCount(), 3);
    std::string third;
    list->GetText(3, third);
    const QRect frame = page.Geometry(1037).adjusted(1, 1, -1, -1);
    auto red = [&] {
      // Lets pending paint messages run first; otherwise the grab could still show the previous
      // glyph.
      T::Pump(20);
      const QImage img = page.Grab();
      int n = 0;
      for (int y = frame.top(); y <= frame.bottom(); ++y)
        for (int x = frame.left(); x <= frame.right(); ++x)
          n += qRed(img.pixel(x, y)) > 200 && qGreen(img.pixel(x, y)) < 100;
      return n;
    };
    // The ink count of the glyph shown at the start. After row 3's number is typed, the count must
    // be above 0 and different, which shows that another glyph was drawn.
    const int first = red();
    page.SetText(1030, third);
    EXPECT_EQ(list->GetCurSel(), 3);
    EXPECT_EQ(std::to_string(typedChar.m_header[ZKCharData::kCharNumber]), third);
    const int shown = red();
    EXPECT_GT(shown, 0);
    EXPECT_NE(shown, first);
    // The font has no such number: the list loses its selection (-1) and the preview must hold no
    // red pixel at all.
    page.SetText(1030, "64999");
    EXPECT_EQ(list->GetCurSel(), -1);
    EXPECT_EQ(red(), 0);
    d.Click(IDCANCEL);
  });

  // A file without the SC ending is refused by the SC page.
  CBackgroundSheet wrong;
  wrong.m_scPage.m_pSCChar = &scChar;
  wrong.m_scPage.m_strFileName = be;
  orl::MessageBoxRecorder boxes;
  T::RunModal(wrong, [&](T::DialogDriver& d) { d.Click(IDCANCEL); });
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "Invalidate Format file");
  EXPECT_TRUE(UnitFree());
}

}  // namespace

namespace {

// Select Background on a BE font, OK, then the on/off dialog: the holder
// gets the character, the scale and the layer; the kind becomes BE.
TEST_F(BackgroundDialogs, SelectBackgroundFillsTheHolderAndOffersOnOff) {
  const std::string be = BeFont();
  ASSERT_FALSE(be.empty());
  BackgroundSet set;
  // Mode 11 should come back as 1 after the on/off dialog, again the mode less ten.
  set.m_beBackground.m_nAlignMode = 11;
  BackgroundDialogSettings settings;
  settings.beFile = be;
  int format = kFormatBE;
  bool onOffShown = false, beChecked = false;
  // Two scripts are queued because OK in the first dialog leads straight to the on/off dialog.
  // They are used in the order they were queued.
  T::ExpectModal([&](T::DialogDriver& d) {
    d.Select(1003, 5);
    d.Click(IDOK);
  });
  T::ExpectModal([&](T::DialogDriver& d) {
    onOffShown = true;
    beChecked = d.Checked(1110);
    d.Click(IDOK);
  });
  EXPECT_EQ(RunSelectBackground(set, 15000, settings, &format, nullptr), IDOK);
  EXPECT_TRUE(onOffShown);
  EXPECT_TRUE(beChecked);
  EXPECT_EQ(set.m_bgKind, kKindBE);
  EXPECT_EQ(set.m_beBackground.m_bShown, 1);
  EXPECT_EQ(set.m_beBackground.m_nAlignMode, 1);
  // The 15000 passed in arrives as a scale of 15.0, a factor of 1000.
  EXPECT_FLOAT_EQ(set.m_beBackground.m_fXScale, 15.0f);
  EXPECT_EQ(set.m_beBackground.Number(), settings.beNumber);
  EXPECT_GT(set.m_beBackground.m_char.PointCount(), 0u);
  EXPECT_EQ(set.m_beBackground.m_strFontFile, be);
  EXPECT_EQ(set.m_bgLayers.size(), 1u);
  EXPECT_EQ(format, kFormatBE);
  EXPECT_TRUE(UnitFree());

  // Cancel changes nothing but the stored selection.
  T::ExpectModal([&](T::DialogDriver& d) {
    d.Select(1003, 7);
    d.Click(IDCANCEL);
  });
  // Read before the call so that the holder can be compared afterwards. Row 7 changes
  // settings.beNumber at once, while the holder keeps the character of row 5 and no second layer
  // is added.
  const int kept = set.m_beBackground.Number();
  EXPECT_EQ(RunSelectBackground(set, 15000, settings, &format, nullptr), IDCANCEL);
  EXPECT_EQ(set.m_beBackground.Number(), kept);
  EXPECT_NE(settings.beNumber, kept);
  EXPECT_EQ(set.m_bgLayers.size(), 1u);
  EXPECT_TRUE(UnitFree());
}

}  // namespace
