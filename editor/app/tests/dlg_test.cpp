// Glimret's dialogs run headless by script: File New (146), the character
// number (145), font management (154), the save prompt (161), Select
// Character (139), the archive dialogs (515, 173), Tip of the Day (103),
// the Settings sheet (160 with 140), the colour button, Editor Configs
// (130) and the font file selector. Each leaves a picture in the build
// folder (glimret_dlg_<id>.png).
#include <sys/stat.h>

#include <algorithm>
#include <utime.h>

#include "editor/app/dlg_archive.h"
#include "editor/app/dlg_select_char.h"
#include "editor/app/dlg_simple.h"
#include "editor/app/font_admin_view.h"
#include "editor/app/font_file_selector.h"
#include "editor/app/settings_sheet.h"
#include "editor/app/tests/app_fixture.h"
#include "editor/app/tips.h"
#include "outside/contourcheck/tests/ink_check.h"
#include "outside/contourcheck/tests/real_fonts.h"
#include "outside/zeprin/zeprin.h"
#include "platform/core/profile.h"
#include "platform/core/registry.h"
#include "platform/gui/colordlg.h"

namespace glimret::test {
namespace {

using orl::gui::FileDialogAnswer;
using orl::gui::test::DialogDriver;
using orl::gui::test::RunModal;
using orl::gui::test::ScriptedFileDialogs;

// The picture is named by the dialog's number alone, so two pictures of one dialog overwrite each
// other; the preview test below adds its own suffix for that reason.
std::string Png(int id) { return std::string(ORL_BINARY_DIR) + "/glimret_dlg_" + std::to_string(id) + ".png"; }

// Each test gets a started application of its own, because the dialogs read and write the
// settings, the active view and the documents held by `app`.
class DlgTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // A fatal failure in SetUp makes googletest skip the test body, so the tests can use `app`
    // without checking it.
    ASSERT_TRUE(Start());
  }
  // Reads straight from the application's profile file, so it sees what a dialog really wrote. The
  // default is "", so a missing key and an empty value look the same to the caller.
  std::string Profile(const char* section, const char* key) {
    char buf[256];
    GetPrivateProfileString(section, key, "", buf, sizeof buf, app->m_strProfilePath.c_str());
    return buf;
  }
  // A font with the given character numbers, in this record order.
  CGlimretDoc* OpenNumbers(const std::vector<int>& numbers) {
    // The font is written through Zeprin first and then opened by the application as a user would
    // open it. The inner block ends the writer's record before that, so the two never hold the
    // file together.
    const std::string path = dir + "/numbers.be";
    {
      BrennoFileAccessParam rec;
      std::snprintf(rec.m_szFilePath, sizeof rec.m_szFilePath, "%s", path.c_str());
      rec.m_nUnit = 62;
      rec.m_nFlag = 1;
      rec.AllocIOBuffer();
      std::uint16_t header[72] = {};
      Zeprin_OpenFont(&rec, header);
      for (std::size_t i = 0; i < numbers.size(); ++i) {
        ZKCharData ch;
        // The square depends on the record's index and not on its character number, which keeps
        // the shapes of neighbouring records different.
        MakeSquare(ch, static_cast<int>(i));
        Zeprin_SaveCharKXY(&rec, numbers[i], &ch);
      }
      Zeprin_CloseFont(&rec);
    }
    // The cast gives null when the open was refused, so callers assert on the result before they
    // use it.
    return dynamic_cast<CGlimretDoc*>(app->OpenDocumentFile(path.c_str()));
  }
};

TEST_F(DlgTest, FileNewChoiceStartsAtNewCharacter) {
  // A `select` of -1 means the script leaves the list alone: item 1, preselected, must then come
  // back as the result. 0 and 1 are chosen by the script and come back as they are.
  const struct {
    int select;
    int result;
  } cases[] = {{-1, 1}, {0, 0}, {1, 1}};
  for (const auto& c : cases) {
    CFileNewConfigDlg dlg;
    // Before the dialog has run the selection is -1, so a result of 0 or 1 can only come from the
    // list.
    EXPECT_EQ(dlg.m_nSelection, -1);
    const int r = RunModal(dlg, [&](DialogDriver& d) {
      auto* list = static_cast<CListBox*>(d.Window().GetDlgItem(1000));
      // An ASSERT inside the script leaves the script only, not the test; the checks after
      // RunModal still run.
      ASSERT_EQ(list->GetCount(), 2);
      std::string first, second;
      list->GetText(0, first);
      list->GetText(1, second);
      EXPECT_EQ(first, "New BE Font");
      EXPECT_EQ(second, "New BE Character");
      EXPECT_EQ(list->GetCurSel(), 1);
      if (c.select == -1) d.SavePng(Png(kDlgFileNew));
      if (c.select >= 0) d.Select(1000, c.select);
      d.Click(IDOK);
    });
    EXPECT_EQ(r, IDOK);
    EXPECT_EQ(dlg.m_nSelection, c.result);
  }
}

TEST_F(DlgTest, CharacterNumberTakesOneTo65000) {
  // The pairs 0 and 1, 65000 and 65001 stand on either side of the two limits; -3 and x add a
  // negative number and text that is no number.
  const struct {
    const char* text;
    bool accepted;
  } cases[] = {{"1", true}, {"65000", true}, {"0", false}, {"65001", false}, {"-3", false}, {"x", false}};
  for (const auto& c : cases) {
    CCharNumberDlg dlg;
    orl::MessageBoxRecorder boxes;
    const int r = RunModal(dlg, [&](DialogDriver& d) {
      EXPECT_EQ(d.Window().GetWindowText(), "confirm");
      d.SetText(1123, c.text);
      if (std::string(c.text) == "65000") d.SavePng(Png(kDlgCharNumber));
      d.Click(IDOK);
      // A refused number leaves the modal dialog open, so the script has to cancel it itself, or
      // RunModal would have no end. This is also why the expected result is IDCANCEL for the
      // refused texts.
      if (!c.accepted) {
        EXPECT_TRUE(d.Window().IsWindowVisible()) << c.text;  // the dialog stays
        d.Click(IDCANCEL);
      }
    });
    EXPECT_EQ(r, c.accepted ? IDOK : IDCANCEL) << c.text;
    // A message must appear exactly when the number is refused: silence on a bad number fails here
    // just as a message on a good one does.
    EXPECT_EQ(boxes.boxes().empty(), c.accepted) << c.text;
    if (c.accepted) EXPECT_EQ(dlg.m_nNumber, std::atoi(c.text));
  }
}

TEST_F(DlgTest, SaveAsModeAsksBeforeAnExistingNumber) {
  CGlimretDoc* doc = OpenNumbers({3, 8, 9});
  ASSERT_NE(doc, nullptr);
  // The dialog is handed no document. It finds the font whose numbers it checks through the
  // application's active font view, which must therefore be set before the dialog runs.
  app->m_pActiveFontView = ViewOf(doc);
  // The font holds 3, 8 and 9. Number 8 exists, so the question comes: Yes ends with IDOK and the
  // overwrite mark, No ends the dialog with IDCANCEL, and the count stays 3 both times. Number 4
  // is new, so nothing is asked and the count in the header goes from 3 to 4.
  const struct {
    int number;
    int answer;
    int result;
    int overwrite;
    int count;
  } cases[] = {{8, IDYES, IDOK, 1, 3}, {8, IDNO, IDCANCEL, 0, 3}, {4, IDYES, IDOK, 0, 4}};
  for (const auto& c : cases) {
    // An accepted new number raises the count in the document's header itself, so each case sets
    // it back to 3 and does not depend on the cases before it.
    doc->m_fontHeader[kHeaderCount] = 3;
    CCharNumberDlg dlg;
    dlg.m_bSaveAsMode = 1;
    dlg.m_strCaption = "Character Save as Confirm";
    orl::MessageBoxRecorder boxes({c.answer});
    const int r = RunModal(dlg, [&](DialogDriver& d) {
      EXPECT_EQ(d.Window().GetWindowText(), "Character Save as Confirm");
      d.SetText(1123, std::to_string(c.number));
      d.Click(IDOK);
    });
    EXPECT_EQ(r, c.result) << c.number;
    EXPECT_EQ(dlg.m_bOverwrite, c.overwrite) << c.number;
    EXPECT_EQ(doc->m_fontHeader[kHeaderCount], c.count) << c.number;
    // For number 4 the scripted answer stays unused; a box there would mean that the dialog asks
    // about a number the font lacks.
    EXPECT_EQ(boxes.boxes().size(), c.number == 8 ? 1u : 0u);
  }
}

TEST_F(DlgTest, FontManagementAndMessageDialogsEndWithTheirButtons) {
  // The dialog ends with the id of the button pressed, so the caller can tell five answers apart.
  // The last row uses 0 as a mark for the Escape key, which must give the same 2 as Cancel.
  const struct {
    int button;
    int result;
  } fm[] = {{IDOK, 1}, {1059, 1059}, {IDNO, 7}, {8, 8}, {IDCANCEL, 2}, {0, 2}};
  for (const auto& c : fm) {
    CFontManagementDlg dlg;
    dlg.m_strMessage = "Character 65 exists in the target font. Overwrite it?";
    const int r = RunModal(dlg, [&](DialogDriver& d) {
      EXPECT_EQ(d.Text(1073), dlg.m_strMessage);
      if (c.button == IDOK) d.SavePng(Png(kDlgFontManagement));
      if (c.button == 0) d.PressEscape();
      else d.Click(c.button);
    });
    EXPECT_EQ(r, c.result) << c.button;
  }
  // Yes carries the caption "Save" but still ends with IDYES (6), and callers compare with that
  // value.
  const struct {
    int button;
    int result;
  } msg[] = {{IDYES, 6}, {IDNO, 7}, {IDCANCEL, IDCANCEL}};
  for (const auto& c : msg) {
    CMessageDlg dlg;
    dlg.m_strMessage = "Character 65 has been changed. Save it?";
    const int r = RunModal(dlg, [&](DialogDriver& d) {
      EXPECT_EQ(d.Text(1073), dlg.m_strMessage);
      EXPECT_EQ(d.Text(IDYES), "Save");
      if (c.button == IDYES) d.SavePng(Png(kDlgMessage));
      d.Click(c.button);
    });
    EXPECT_EQ(r, c.result) << c.button;
  }
}

// The preview of DejaVu glyphs typed by number: it changes with the
// number, and the whole glyph shows (the red ink's box has the glyph's
// proportions and stays off the preview's frame).
TEST_F(DlgTest, SelectCharacterPreviewsTheWholeTypedGlyph) {
  std::string why;
  // `why` receives the reason when the font cannot be had, and the assertion below prints it.
  const std::string font = contourcheck::test::be_font("DejaVuSans", &why);
  ASSERT_FALSE(font.empty()) << why;
  auto* doc = dynamic_cast<CGlimretDoc*>(app->OpenDocumentFile(font.c_str()));
  ASSERT_NE(doc, nullptr);
  CSelectCharDlg dlg;
  // The window and its controls must exist before FillCharList can put anything into the list, so
  // the order is create hidden, fill, then show.
  ASSERT_TRUE(dlg.CreateHidden());
  dlg.FillCharList(&doc->m_hRecordIndex, doc->m_fontHeader, &doc->m_fileParam, ViewOf(doc));
  dlg.ShowWindow(SW_SHOW);
  DialogDriver d(dlg);
  // The dump gives the outlines of the same font apart from the dialog; the drawn ink is measured
  // against it further down.
  const std::vector<contourcheck::test::Glyph> glyphs =
      contourcheck::test::load_dump(contourcheck::test::font_dump("DejaVuSans"));
  const QRect frame = d.Geometry(1037);
  std::vector<QRgb> last;
  // The four glyphs strain different sides of the preview: a ring above a capital, a descender, a
  // tall narrow brace and a very wide sign.
  for (const char* name : {"Aring", "j", "braceleft", "uni2031"}) {
    const auto g = std::find_if(glyphs.begin(), glyphs.end(), [&](const auto& x) { return x.name == name; });
    ASSERT_NE(g, glyphs.end()) << name;
    d.SetText(1030, std::to_string(g->number()));
    // Typing only asks for a new preview. The messages must be pumped so that it is painted, or
    // the grab could still show the glyph before.
    orl::gui::test::Pump(20);
    const QImage img = d.Grab();
    if (std::string(name) == "j") d.SavePng(Png(kDlgSelectChar) + ".preview.png");
    std::vector<QRgb> shown;
    // The box starts inside out, so the first red pixel sets all four sides. If no red is found
    // `right` stays -1, which the assertion below takes as an empty preview.
    int left = 9999, right = -1, top = 9999, bottom = -1;
    // The scan leaves out the control's outermost pixels, where its frame is drawn. QRect's
    // bottom() is the last row inside the rectangle, so a control with rows 0 to 99 is read from
    // row 1 to row 98.
    for (int y = frame.top() + 1; y < frame.bottom(); ++y)
      for (int x = frame.left() + 1; x < frame.right(); ++x) {
        const QRgb p = img.pixel(x, y);
        shown.push_back(p);
        // White paper fails on its green part and dark pixels on their red part. A softened edge
        // counts while it is still mostly red: (255, 90, 90) is taken, (255, 128, 128) is not.
        if (qRed(p) > 200 && qGreen(p) < 100) {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
      }
    // For the first glyph `last` is empty and the test passes by itself; the comparison says
    // something from "j" on.
    EXPECT_NE(shown, last) << name << ": the preview follows the typed number";
    last = shown;
    ASSERT_GE(right, 0) << name;
    // The first column scanned is frame.left() + 1. Ink in that very column could belong to a
    // glyph cut off by the frame, so at least one clear column is asked for here, and likewise on
    // the other three sides.
    EXPECT_GT(left, frame.left() + 1) << name;
    EXPECT_LT(right, frame.right() - 1) << name;
    EXPECT_GT(top, frame.top() + 1) << name;
    EXPECT_LT(bottom, frame.bottom() - 1) << name;
    // The clear margins alone would also accept a glyph that is squeezed or cut short within them,
    // so the ink's box is compared with the glyph's own outline too.
    EXPECT_TRUE(contourcheck::test::InkShowsTheWholeGlyph(*g, left, top, right, bottom));
  }
  // A number the font lacks: an empty preview.
  d.SetText(1030, "60000");
  orl::gui::test::Pump(20);
  const QImage img = d.Grab();
  int red = 0;
  // Same area and same colour test as for the glyphs; each comparison adds 0 or 1. The wide
  // uni2031 was drawn last, so any ink left over from it would be counted.
  for (int y = frame.top() + 1; y < frame.bottom(); ++y)
    for (int x = frame.left() + 1; x < frame.right(); ++x) red += qRed(img.pixel(x, y)) > 200 && qGreen(img.pixel(x, y)) < 100;
  EXPECT_EQ(red, 0) << "the preview still shows the character chosen before";
}

TEST_F(DlgTest, SelectCharacterSearchesByPrefixAndOpensTheCell) {
  // The numbers are out of order on purpose: the list keeps the record order, so 120 is at index
  // 1, 7 at index 3 and 1250 at index 4. A sorted list would fail the cases below.
  CGlimretDoc* doc = OpenNumbers({5, 120, 121, 7, 1250});
  ASSERT_NE(doc, nullptr);
  CGlimretView* view = ViewOf(doc);
  // The host takes the place of the real character editors and counts the openings, so OK can be
  // checked without an editor window.
  FakeEditorHost host;
  CSelectCharDlg dlg;
  ASSERT_TRUE(dlg.CreateHidden());
  EXPECT_FALSE(dlg.IsWindowVisible());
  dlg.FillCharList(&doc->m_hRecordIndex, doc->m_fontHeader, &doc->m_fileParam, view);
  dlg.ShowWindow(SW_SHOW);
  DialogDriver d(dlg);
  auto* list = static_cast<CListBox*>(dlg.GetDlgItem(1000));
  ASSERT_EQ(list->GetCount(), 5);
  // Filling the list also selects the first record, and the number field, m_nNumber and the
  // preview follow that selection without any click.
  EXPECT_EQ(list->GetCurSel(), 0);
  EXPECT_EQ(d.Text(1030), "5");
  EXPECT_EQ(dlg.m_nNumber, 5);
  EXPECT_NE(dlg.m_previewChar.m_hX, nullptr);
  orl::gui::test::Pump(20);
  d.SavePng(Png(kDlgSelectChar));
  // The first entry that begins with the typed digits is selected. "12" finds 120 before 121, and
  // m_nNumber becomes 120, the number of the entry and not the 12 typed. "99" fits nothing, so the
  // selection is -1 and the typed 99 itself is kept.
  const struct {
    const char* typed;
    int selected;
    int number;
  } cases[] = {{"12", 1, 120}, {"125", 4, 1250}, {"7", 3, 7}, {"99", -1, 99}};
  for (const auto& c : cases) {
    d.SetText(1030, c.typed);
    EXPECT_EQ(list->GetCurSel(), c.selected) << c.typed;
    EXPECT_EQ(dlg.m_nNumber, c.number) << c.typed;
    EXPECT_EQ(d.Text(1030), c.typed) << "the field keeps what was typed";
  }
  // No selection: OK says so and the dialog stays.
  {
    orl::MessageBoxRecorder boxes;
    // This relies on "99" being the last case above, which left the list without a selection.
    d.Click(IDOK);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "The Character has not been found in this font.");
    EXPECT_TRUE(dlg.IsWindowVisible());
  }
  // Out of range: the range message; the number keeps its last valid
  // value (typed key by key, 65001 passes 6500 on the way).
  const struct {
    const char* bad;
    int kept;
  } bads[] = {{"0", 7}, {"65001", 6500}};
  for (const auto& b : bads) {
    // The valid 7 gives both rows the same starting value; it is typed before the recorder exists,
    // so the recorder sees the messages of the bad text only.
    d.SetText(1030, "7");
    orl::MessageBoxRecorder boxes;
    d.SetText(1030, b.bad);
    EXPECT_FALSE(boxes.boxes().empty()) << b.bad;
    EXPECT_EQ(dlg.m_nNumber, b.kept) << b.bad;
  }
  d.SetText(1030, "121");
  d.Click(IDOK);
  // OK opens the selected character once and hides the dialog. The window itself lives on, and the
  // refills below use it again.
  EXPECT_EQ(host.opened, 1);
  EXPECT_FALSE(dlg.IsWindowVisible());
  // An empty font: nothing listed, OK off; a later fill turns it on again.
  std::uint16_t empty[72] = {};
  // Only the header is blank here; the record index is still the full one. The count in the header
  // therefore decides whether there is anything to list.
  dlg.FillCharList(&doc->m_hRecordIndex, empty, &doc->m_fileParam, view);
  EXPECT_EQ(list->GetCount(), 0);
  EXPECT_FALSE(dlg.GetDlgItem(IDOK)->IsWindowEnabled());
  dlg.FillCharList(&doc->m_hRecordIndex, doc->m_fontHeader, &doc->m_fileParam, view);
  EXPECT_TRUE(dlg.GetDlgItem(IDOK)->IsWindowEnabled());
  // The dialog was created without a modal loop, so nothing else ends its window before the dialog
  // object goes out of scope.
  dlg.DestroyWindow();
}

TEST(ArchiveNameTest, TypedNamesAreCleanedAsTheArchiveWants) {
  // The caret is where the first change happened, or -1 when the name stayed as typed. In
  // "Roman,Bold*.BE" the comma at position 5 goes first, so the caret is 5; in "Light.pfb" the
  // ending is replaced from its dot, also at 5. With "*.pfb" as second pattern that same name is
  // accepted unchanged.
  const struct {
    const char* typed;
    const char* p2;
    const char* name;
    int caret;
  } cases[] = {
      {"Roman,Bold*.BE", "", "RomanBold.be", 5},
      {"Light.pfb", "", "Light.be", 5},
      {".x", "", "*.be", 0},
      {"", "", "*.be", 0},
      {"R", "", "R.be", 1},
      {"Light.pfb", "*.pfb", "Light.pfb", -1},
      {"a\\b.be", "", "ab.be", 1},
      {"Sans.be", "", "Sans.be", -1},
  };
  for (const auto& c : cases) {
    std::string name = c.typed;
    // -2 is none of the expected results, so a caret that the function forgot to set would show.
    int caret = -2;
    const bool changed = CleanArchiveName(name, "*.be", c.p2, "", caret);
    EXPECT_EQ(name, c.name) << c.typed;
    EXPECT_EQ(caret, c.caret) << c.typed;
    // The return value must agree with the text: true exactly when the name differs from what was
    // typed.
    EXPECT_EQ(changed, name != c.typed) << c.typed;
  }
}

class ArchiveTest : public DlgTest {
 protected:
  void SetUp() override {
    // The store is removed before the application starts, so archives registered by an earlier run
    // cannot turn up in these tests. Removing a file that does not exist is no error for
    // fs::remove.
    fs::remove(orl::RegistryStorePath());
    DlgTest::SetUp();
    // The working folder belongs to the whole process; it is remembered here so that TearDown can
    // put it back for the tests that follow.
    cwd_ = fs::current_path();
  }
  void TearDown() override {
    fs::current_path(cwd_);
    DlgTest::TearDown();
    fs::remove(orl::RegistryStorePath());
  }
  // Archive AR<n> on a folder holding the given files.
  std::string Archive(int n, const std::vector<std::string>& files) {
    const std::string folder = dir + "/archive" + std::to_string(n);
    fs::create_directories(folder);
    // One letter is enough as content: the dialogs list by file name and do not need a readable
    // font.
    for (const auto& f : files) WriteBytes(folder + "/" + f, "x");
    char name[16];
    std::snprintf(name, sizeof name, "AR%04d", n);
    // Archives are registry values named AR and four digits, so 7 becomes AR0007. The folder is
    // stored without a closing slash; GetArchivePath adds it.
    EXPECT_TRUE(CRegistryAccess().WriteStringValue(CFontArchiveList::kKeyPath, name, folder.c_str()));
    return folder;
  }
  fs::path cwd_;
};

TEST_F(ArchiveTest, WithoutArchivesBothDialogsSaySoAndCannotEnd) {
  {
    COpenArchiveDlg dlg;
    dlg.m_strPattern1 = "*.be";
    orl::MessageBoxRecorder boxes;
    const int r = RunModal(dlg, [&](DialogDriver& d) {
      // With OK off and nothing to choose, Cancel is the only way out of the dialog, here and in
      // the save dialog below.
      EXPECT_FALSE(d.Enabled(IDOK));
      d.Click(IDCANCEL);
    });
    EXPECT_EQ(r, IDCANCEL);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, Text(kStrNoArchive));
  }
  CFontArchiveList list;
  CString name, path;
  // The list itself reports the lack of archives by returning false and leaves the name empty.
  EXPECT_FALSE(list.GetFirstArchive(name));
  EXPECT_TRUE(name.IsEmpty());
  EXPECT_FALSE(list.GetArchivePath("AR0001", path));
  CSaveArchiveDlg save;
  save.m_strPattern1 = "*.be";
  orl::MessageBoxRecorder boxes;
  RunModal(save, [&](DialogDriver& d) {
    EXPECT_FALSE(d.Enabled(IDOK));
    d.Click(IDCANCEL);
  });
  EXPECT_EQ(boxes.boxes().size(), 1u);
}

TEST_F(ArchiveTest, OpenListsTheMatchingFontsOfTheArchive) {
  const std::string folder = Archive(7, {"Roman.be", "bold.BE", "notes.txt", "Italic.be"});
  // A second archive is there so that the dialog has to choose: it must start with AR0007, the
  // first, and Other.be must not appear.
  Archive(12, {"Other.be"});
  CFontArchiveList list;
  CString path;
  EXPECT_TRUE(list.GetArchivePath("AR0007", path));
  EXPECT_EQ(std::string(path.GetString()), folder + "/");
  EXPECT_FALSE(list.GetArchivePath("ar0007", path)) << "names compare case-sensitively";
  COpenArchiveDlg dlg;
  dlg.m_strPattern1 = "*.be";
  const int r = RunModal(dlg, [&](DialogDriver& d) {
    auto* files = static_cast<CListBox*>(d.Window().GetDlgItem(1002));
    // Three of the four files fit: the pattern ignores case, so bold.BE counts, and notes.txt is
    // left out. The order ignores case as well, giving bold, Italic, Roman, where plain byte order
    // would put Italic first. Index 2 is therefore Roman.be.
    ASSERT_EQ(files->GetCount(), 3);
    std::string first;
    files->GetText(0, first);
    EXPECT_EQ(first, "bold.BE");
    EXPECT_TRUE(d.Enabled(IDOK));
    d.SavePng(Png(kDlgOpenArchive));
    d.Select(1002, 2);
    d.Click(IDOK);
  });
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(dlg.m_strResultPath, folder + "/Roman.be");
}

TEST_F(ArchiveTest, SaveCleansTheNameAndAsksBeforeReplacing) {
  const std::string folder = Archive(3, {"Sans.be"});
  CSaveArchiveDlg dlg;
  dlg.m_strPattern1 = "*.be";
  // The answers are used up in the order of the boxes: OK for the message that no file is
  // selected, No to the first question about replacing, Yes to the second.
  orl::MessageBoxRecorder boxes({IDOK, IDNO, IDYES});
  const int r = RunModal(dlg, [&](DialogDriver& d) {
    EXPECT_EQ(d.Text(1113), "Sans.be");  // the first file is selected
    // Names arrive whole, as pasted.
    CWnd* edit = d.Window().GetDlgItem(1113);
    edit->SetWindowText("*.be");
    EXPECT_FALSE(d.Enabled(IDOK));
    // Save is off; the command itself still refuses with string 151.
    d.Window().SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(d.Window().IsWindowVisible());
    edit->SetWindowText("Roman,Bold*.BE");
    EXPECT_EQ(d.Text(1113), "RomanBold.be");
    int from = -1, to = -1;
    // Cleaning rewrites the text of the field, which would lose the caret. It is put back where
    // the comma was taken out, at position 5, with nothing selected.
    static_cast<CEdit*>(edit)->GetSel(from, to);
    EXPECT_EQ(from, 5);
    EXPECT_EQ(to, 5);
    EXPECT_TRUE(d.Enabled(IDOK));
    d.SavePng(Png(kDlgSaveArchive));
    // This name is already in the archive, so OK must ask before it accepts.
    edit->SetWindowText("Sans.be");
    d.Click(IDOK);  // exists: No stays
    EXPECT_TRUE(d.Window().IsWindowVisible());
    d.Click(IDOK);  // Yes ends
  });
  EXPECT_EQ(r, IDOK);
  ASSERT_GE(boxes.boxes().size(), 3u) << Boxes(boxes);
  EXPECT_EQ(boxes.boxes()[0].text, Text(kStrNoFileSelected));
  EXPECT_EQ(boxes.boxes()[1].text, Text(kStrReplaceFont));
  EXPECT_EQ(dlg.m_strOutputPath, folder + "/Sans.be");
}

// Tips in a folder of their own (the dialog reads "tips.txt" there).
class TipTest : public DlgTest {
 protected:
  void SetUp() override {
    DlgTest::SetUp();
    cwd_ = fs::current_path();
    // The program is already running when the folder changes, so only what it opens from now on,
    // such as the tips, is looked up in the test's own folder.
    fs::current_path(dir);
  }
  void TearDown() override {
    // The old folder comes back first, so that the base fixture does not clean up from inside the
    // test's folder.
    fs::current_path(cwd_);
    DlgTest::TearDown();
  }
  // Runs the dialog: `next` clicks on "&Next Tip", then OK; the tips shown.
  std::vector<std::string> Run(int next, bool tick = false, bool png = false) {
    std::vector<std::string> shown;
    CTipOfTheDayDlg dlg;
    RunModal(dlg, [&](DialogDriver& d) {
      // The dialog shows a tip as soon as it opens, so the result holds `next` + 1 texts.
      shown.push_back(d.Text(1004));
      for (int i = 0; i < next; ++i) {
        d.Click(1002);
        shown.push_back(d.Text(1004));
      }
      if (png) d.SavePng(Png(kDlgTip));
      // The click turns the box over and does not set it: a second run with `tick` undoes what the
      // first one did.
      if (tick) d.Click(1001);
      d.Click(IDOK);
    });
    return shown;
  }
  fs::path cwd_;
};

TEST_F(TipTest, TipsSkipCommentsWrapAndGoOnWhereTheyStopped) {
  // Lines that begin with a semicolon, a blank, a tab or a line end are no tips, which leaves
  // "First tip" and "Second tip".
  WriteBytes("tips.txt", "; tips\n indented line\nFirst tip\n\n\tTabbed\nSecond tip\n; the end\n");
  // Two clicks go First, Second and round to First again. The place is kept when the dialog ends,
  // so the next run goes on with Second. Tips come with their line end.
  EXPECT_EQ(Run(2, false, true), (std::vector<std::string>{"First tip\n", "Second tip\n", "First tip\n"}));
  EXPECT_EQ(Run(0), (std::vector<std::string>{"Second tip\n"}));
  // A new time stamp starts at the first tip again.
  struct utimbuf t {100000, 100000};
  ASSERT_EQ(::utime("tips.txt", &t), 0);
  EXPECT_EQ(Run(0), (std::vector<std::string>{"First tip\n"}));
  // The file's time is stored in its text form beside the position; a changed file is recognised
  // by comparing the two.
  EXPECT_EQ(Profile("Tip", "TimeStamp"), FileTimeText("tips.txt"));
}

TEST_F(TipTest, StartUpIsTheInverseOfTheCheckBox) {
  WriteBytes("tips.txt", "Only tip\n");
  {
    CTipOfTheDayDlg dlg;
    EXPECT_EQ(dlg.m_bStartup, 1);  // no profile: shown at start-up
  }
  // The stored value is the reverse of the box: a cleared box is written as "1" and a ticked one
  // as "0". A profile without the key therefore counts as ticked, and the tips show on a first
  // start.
  Run(0, true);  // clears the box
  EXPECT_EQ(Profile("Tip", "StartUp"), "1");
  {
    CTipOfTheDayDlg dlg;
    EXPECT_EQ(dlg.m_bStartup, 0);
  }
  Run(0, true);  // ticks it again
  EXPECT_EQ(Profile("Tip", "StartUp"), "0");
}

TEST_F(TipTest, NoTipLineGivesTheTroubleMessageAfterOneWrap) {
  WriteBytes("tips.txt", "; only\n; comments\n\n");
  orl::MessageBoxRecorder boxes;
  std::FILE* f = std::fopen("tips.txt", "r");
  std::string tip;
  // Without a usable line the search reaches the end, starts over and reaches the end again; it
  // must then give up with kTrouble and not go round for ever.
  EXPECT_EQ(ReadNextTip(f, tip), TipRead::kTrouble);
  std::fclose(f);
  // Opening reads once and the click reads once more, hence two empty texts and two boxes. The
  // direct call above reports its trouble by the return value only.
  const auto shown = Run(1);
  EXPECT_EQ(shown, (std::vector<std::string>{"", ""}));
  EXPECT_EQ(boxes.boxes().size(), 2u);
  for (const auto& b : boxes.boxes()) EXPECT_EQ(b.text, "Trouble reading the tips file");
  // An empty file too.
  WriteBytes("tips.txt", "");
  f = std::fopen("tips.txt", "r");
  EXPECT_EQ(ReadNextTip(f, tip), TipRead::kTrouble);
  std::fclose(f);
}

TEST_F(TipTest, MissingTipsFileSaysSoAndWritesNoPosition) {
  CTipOfTheDayDlg dlg;
  RunModal(dlg, [&](DialogDriver& d) {
    EXPECT_EQ(d.Text(1004), "Tips file does not exist in the prescribed directory");
    EXPECT_FALSE(d.Enabled(1002));
    d.Click(IDOK);
  });
  // A stored position would be meaningless for a file that was never read, so the key must stay
  // absent.
  EXPECT_EQ(Profile("Tip", "FilePos"), "");
}

TEST_F(DlgTest, SettingsSheetSavesTheDefaultsAndChecksTheZoomFactor) {
  CConfigPropertieSheet sheet(kStrSettings);
  // Both values differ from the defaults, so "Back to Default" has something visible to change.
  sheet.m_paramPage.m_nGridSize = 7;
  sheet.m_paramPage.m_nStepShift = 3;
  orl::MessageBoxRecorder boxes;
  const int r = RunModal(sheet, [&](DialogDriver& d) {
    EXPECT_EQ(d.Window().GetWindowText(), "Settings");
    EXPECT_EQ(d.Text(ID_APPLY_NOW), "Save");
    EXPECT_TRUE(d.Enabled(ID_APPLY_NOW));
    EXPECT_EQ(sheet.GetActivePage(), &sheet.m_paramPage);
    // The fields belong to the page's window and the buttons at the bottom to the sheet's, so each
    // needs its own driver.
    DialogDriver page(sheet.m_paramPage);
    EXPECT_EQ(page.Text(1028), "7");
    d.SavePng(Png(kDlgParameters));
    page.Click(1041);  // Back to Default
    EXPECT_EQ(page.Text(1028), "300");
    EXPECT_EQ(page.Text(1016), "10");
    EXPECT_EQ(page.Text(1002), "100");
    // Save writes the profile while the sheet stays open; the fields are changed further after it.
    d.Click(ID_APPLY_NOW);  // Save
    for (const char* bad : {"0.5", "11"}) {
      page.SetText(1017, bad);
      // One recorder serves the whole run, so each bad factor is judged by the boxes it adds and
      // not by the total.
      const std::size_t before = boxes.boxes().size();
      d.Click(IDOK);
      EXPECT_EQ(boxes.boxes().size(), before + 1) << bad;
      EXPECT_TRUE(d.Window().IsWindowVisible()) << bad;
    }
    page.SetText(1017, "2.5");
    d.Click(IDOK);
  });
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(Profile("GuideLines", "GridSteps"), "300");
  // 15 is the default and not the 3 set above, so the values that reached the profile are those
  // restored on the page.
  EXPECT_EQ(Profile("GuideLines", "ShiftStep"), "15");
  EXPECT_EQ(Profile("Settings", "PolygonConer"), "4");
  EXPECT_EQ(Profile("Settings", "StarCorners"), "5");
  EXPECT_EQ(Profile("GuideLines", "iDisconnectorOverlap"), "100");
  // This value is written with six decimals although the page shows it as plain 10.
  EXPECT_EQ(Profile("GuideLines", "iSensitiveOfSelection"), "10.000000");
  EXPECT_FLOAT_EQ(sheet.m_paramPage.m_fZoomFactor, 2.5f);
  // "Back to Default" also restored the print values.
  EXPECT_FLOAT_EQ(app->LineSpacing, 15.0f);
}

TEST_F(DlgTest, ColourButtonsKeepTheirColourOnCancelAndTakeAChosenOne) {
  // No value stands for a cancelled colour dialog. The first click on the button is cancelled and
  // the second one takes RGB(1, 2, 3).
  std::vector<std::optional<COLORREF>> answers = {std::nullopt, RGB(1, 2, 3)};
  std::size_t asked = 0;
  // The answerer is shared by the whole process and refers to local variables here, so the
  // previous one must be put back before this test returns.
  auto previous = orl::gui::SetColorDialogAnswerer([&](const orl::gui::ColorDialogRequest& rq) {
    EXPECT_EQ(rq.flags, CC_RGBINIT | CC_FULLOPEN | CC_PREVENTFULLOPEN);
    return asked < answers.size() ? answers[asked++] : std::nullopt;
  });
  CConfigPropertieSheet sheet(kStrSettings);
  // Loads the colours now in use into the page, so `start` can be compared with the application's
  // own value.
  sheet.m_colorPage.FromSettings();
  const COLORREF start = sheet.m_colorPage.m_colStart;
  EXPECT_EQ(start, app->m_currentColours.StartColor);
  RunModal(sheet, [&](DialogDriver& d) {
    // The colour page is the second one, index 1, and must be the active page before its buttons
    // are clicked.
    sheet.SetActivePage(1);
    DialogDriver page(sheet.m_colorPage);
    page.Click(1004);  // cancelled
    page.Click(1004);  // RGB(1, 2, 3)
    orl::gui::test::Pump(20);
    d.SavePng(Png(kDlgColorConfig));
    page.Click(1063);  // Back to Default shows the defaults
    page.Click(1091);  // Arrow
    d.Click(IDCANCEL);
  });
  orl::gui::SetColorDialogAnswerer(previous);
  EXPECT_EQ(asked, 2u);
  // Cancel took nothing back; the members hold what the page showed.
  EXPECT_EQ(sheet.m_colorPage.m_colStart, app->m_defaultColours.StartColor);
  // Cancel leaves the application's colours alone, although the page's member has moved on to the
  // default.
  EXPECT_EQ(app->m_currentColours.StartColor, start);
  CColorButton b;
  b.m_color = RGB(9, 9, 9);
  answers = {std::nullopt};
  asked = 0;
  previous = orl::gui::SetColorDialogAnswerer([&](const orl::gui::ColorDialogRequest&) { return std::nullopt; });
  // A false result tells the caller that nothing was chosen, and the button keeps the colour it
  // had.
  EXPECT_FALSE(b.OnClicked());
  EXPECT_EQ(b.m_color, RGB(9, 9, 9));
  orl::gui::SetColorDialogAnswerer(previous);
}

TEST_F(DlgTest, EditorConfigsChecksItsRanges) {
  // Each row tries one limit of one field: 1014 starts at 4, 1013 refuses 21, 1028 refuses 0 but
  // takes 15000, and 1002 refuses 5001.
  const struct {
    int id;
    const char* text;
    bool ok;
  } cases[] = {{1014, "3", false}, {1014, "4", true}, {1013, "21", false}, {1028, "0", false},
               {1028, "15000", true}, {1002, "5001", false}};
  for (const auto& c : cases) {
    CEditorConfigsDlg dlg;
    // These members get valid values, so that a refusal is due to the field under test and not to
    // one of them.
    dlg.m_nStarCorners = 5;
    dlg.m_nPolygonOrder = 4;
    dlg.m_nGridStep = 300;
    orl::MessageBoxRecorder boxes;
    const int r = RunModal(dlg, [&](DialogDriver& d) {
      if (c.id == 1014 && c.ok) d.SavePng(Png(kDlgEditorConfigs));
      d.SetText(c.id, c.text);
      d.Click(IDOK);
      if (!c.ok) d.Click(IDCANCEL);
    });
    EXPECT_EQ(r, c.ok ? IDOK : IDCANCEL) << c.id << " " << c.text;
    EXPECT_EQ(boxes.boxes().empty(), c.ok) << c.id << " " << c.text;
  }
}

TEST_F(DlgTest, FontFileSelectorGivesThePathOrNothing) {
  // The scripted answers are used in turn: the first selector gets a path, the second one is
  // cancelled.
  ScriptedFileDialogs files({FileDialogAnswer{true, {dir + "/a.be"}}, FileDialogAnswer{false, {}}});
  CFontFileSelector chosen("*.be", TRUE, "be", nullptr, OFN_FILEMUSTEXIST, "BE Files|*.be||", nullptr);
  std::string path;
  EXPECT_TRUE(chosen.GetPathName(path));
  EXPECT_EQ(path, dir + "/a.be");
  CFontFileSelector cancelled("*.be", FALSE, "be", nullptr, 0, "BE Files|*.be||", nullptr);
  // The old text shows that a cancelled dialog empties the caller's string and does not merely
  // leave it alone.
  path = "old";
  EXPECT_FALSE(cancelled.GetPathName(path));
  EXPECT_EQ(path, "");
  ASSERT_EQ(files.Asked().size(), 2u);
  // The second argument of the selector decides the kind of dialog: TRUE asks for a file to open,
  // FALSE for one to save.
  EXPECT_EQ(files.Asked()[0].kind, orl::gui::FileDialogRequest::kOpen);
  EXPECT_EQ(files.Asked()[1].kind, orl::gui::FileDialogRequest::kSave);
  // The administration view is registered for dynamic creation.
  const CRuntimeClass* rc = CRuntimeClass::FromName("FontAdminView");
  ASSERT_NE(rc, nullptr);
  // CreateObject hands over a new object, which the unique_ptr deletes at the end of the test.
  std::unique_ptr<CObject> view(rc->CreateObject());
  EXPECT_NE(dynamic_cast<FontAdminView*>(view.get()), nullptr);
}

}  // namespace
}  // namespace glimret::test
