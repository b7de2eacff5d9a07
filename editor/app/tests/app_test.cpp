// The application: unit pool, raster tables, path rules, start-up, the
// open probe, File New (font and character), File Open, the hand-over of a
// second start.
#include <sys/stat.h>

#include <QLocalSocket>
#include <atomic>
#include <thread>

#include "checker/splash_wnd.h"
#include "editor/app/dlg_simple.h"
#include "editor/app/tests/app_fixture.h"
#include "memory/haspin/haspin_data.h"
#include "outside/zeprin/zeprin.h"
#include "platform/core/profile.h"
#include "platform/core/registry.h"

namespace glimret::test {
namespace {

using orl::gui::FileDialogAnswer;
using orl::gui::test::DialogDriver;
using orl::gui::test::ExpectModal;
using orl::gui::test::ScriptedFileDialogs;

// GetFreeUnit only looks: a unit stays free until TakeUnit marks it, so each caller must pair the
// two. The search starts at the top, which is why three rounds give 99, 98, 97 and why a released
// 99 is preferred to a free 98.
TEST(UnitPoolTest, HandsOutTheHighestFreeUnitAndReusesReleasedOnes) {
  FileUnitPool pool;
  std::vector<int> got;
  for (int i = 0; i < 3; ++i) {
    got.push_back(pool.GetFreeUnit());
    pool.TakeUnit(got.back());
  }
  EXPECT_EQ(got, (std::vector<int>{99, 98, 97}));
  pool.ReleaseUnit(98);
  EXPECT_EQ(pool.GetFreeUnit(), 98);  // 99 is still taken
  pool.ReleaseUnit(99);
  EXPECT_EQ(pool.GetFreeUnit(), 99);
  // 97 is still taken here and is simply taken again; afterwards the pool is full and -1 is the
  // answer for "none free".
  for (int u = 0; u < FileUnitPool::kUnits; ++u) pool.TakeUnit(u);
  EXPECT_EQ(pool.GetFreeUnit(), -1);
  pool.TakeUnit(-1);  // out of range: nothing happens
  pool.ReleaseUnit(100);
  EXPECT_EQ(pool.GetFreeUnit(), -1);
}

// Low byte first, whatever the host's byte order. The masks also make negative counts usable: -3
// becomes FD FF, which a signed 16-bit reader sees as -3 again.
std::string le16(int v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
// The low half goes first, so 0x123456 is written as 56 34 12 00.
std::string le32(std::uint32_t v) { return le16(static_cast<int>(v & 0xFFFF)) + le16(static_cast<int>(v >> 16)); }

// Builds a raster table image: a 16-bit count n, then records of six words, then extra records of
// seven words. A whole table takes 2 + 256 * 12 + n * 14 bytes, so n = 1 gives 3088. Word 3 of a
// record holds its index r and the others r * 10 + w, so a value read from the wrong place shows
// up.
std::string RasterBytes(int n, int records = 256, int extras = -1) {
  std::string s = le16(n);
  for (int r = 0; r < records; ++r)
    for (int w = 0; w < 6; ++w) s += le16(w == 3 ? r : r * 10 + w);
  // Without an explicit number there are as many extra records as n claims. Passing one lets the
  // count and the contents disagree: n = 5 with 4 records gives 3130 bytes where 3144 are needed.
  if (extras < 0) extras = n;
  for (int r = 0; r < extras; ++r)
    for (int w = 0; w < 7; ++w) s += le16(1000 + r * 7 + w);
  return s;
}

// The count in a file is believed only if the bytes behind it are there. Surplus bytes are
// accepted, while too few bytes or a negative count refuse the table as a whole.
TEST(RasterTableTest, TablesAreCheckedAgainstTheFileLength) {
  const struct {
    const char* what;
    std::string bytes;
    bool ok;
    int extras;
  } cases[] = {
      {"no extra records", RasterBytes(0), true, 0},
      {"two extra records", RasterBytes(2), true, 2},
      {"more bytes than needed", RasterBytes(1) + "junk", true, 1},
      {"n beyond the file", RasterBytes(5, 256, 4), false, 0},
      {"negative n", RasterBytes(-3, 256, 0), false, 0},
      {"short grey records", RasterBytes(0, 200), false, 0},
      {"no bytes", "", false, 0},
      {"one byte", "\x01", false, 0},
  };
  for (const auto& c : cases) {
    // Starts with null pointers so that the check after a refusal can tell that nothing was left
    // behind in the table.
    RasterTable t{0, nullptr, nullptr};
    const bool ok =
        ParseRasterTable(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(), t) != 0;
    EXPECT_EQ(ok, c.ok) << c.what;
    if (ok) {
      ASSERT_NE(t.entries, nullptr);
      EXPECT_EQ(t.extraCount, c.extras) << c.what;
      // With a count of 0 the pointer to the extra records stays null, so readers must go by
      // extraCount before they follow it.
      EXPECT_EQ(t.extra != nullptr, c.extras > 0) << c.what;
      EXPECT_EQ(t.entries[200].words[3], 200);
      // Record 7, word 5 was written as 7 * 10 + 5 = 75; the extra record 1, word 6 below as 1000
      // + 7 + 6 = 1013.
      EXPECT_EQ(t.entries[7].words[5], 75);
      if (c.extras > 1) EXPECT_EQ(t.extra[1].words[6], 1013);
    } else {
      EXPECT_EQ(t.entries, nullptr) << c.what;
    }
    // Also runs after a refused parse, so freeing has to accept a table whose pointers are null.
    FreeRasterTable(t);
  }
  // A colour table is a 32-bit count followed by that many 32-bit values. The huge count is there
  // for the length arithmetic: 0x7FFFFFFF * 4 does not fit in 32 bits, and a wrapped product could
  // not be compared with the file length. A count of 0 is a valid table.
  const struct {
    const char* what;
    std::string bytes;
    bool ok;
  } colours[] = {
      {"three colours", le32(3) + le32(0x0000FF) + le32(0x00FF00) + le32(0xFF0000), true},
      {"no colour", le32(0), true},
      {"count beyond the file", le32(4) + le32(1) + le32(2), false},
      {"negative count", le32(0xFFFFFFFFu), false},
      {"huge count", le32(0x7FFFFFFF) + le32(1), false},
      {"short count", "\x01\x00", false},
  };
  for (const auto& c : colours) {
    RasterColorTable t{0, nullptr};
    const bool ok =
        ParseRasterColorTable(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(), t) != 0;
    EXPECT_EQ(ok, c.ok) << c.what;
    if (ok && t.count == 3) EXPECT_EQ(t.colors[2], 0xFF0000u);
    FreeRasterColorTable(t);
  }
}

// Three separate rules. A new font's path keeps a .be ending in either case, has another extension
// replaced and gets .be where there is none; only a dot in the last path component counts, so
// /f.d/Roman becomes /f.d/Roman.be. Backslashes turn into slashes.
TEST(PathRuleTest, NewFontExtensionsFileOpenEndingsAndKinds) {
  const struct {
    const char* chosen;
    const char* path;
  } news[] = {{"/f/Roman", "/f/Roman.be"},         {"/f/Roman.txt", "/f/Roman.be"},
              {"/f/Roman.BE", "/f/Roman.BE"},      {"/f/Roman.be", "/f/Roman.be"},
              {"/f.d/Roman", "/f.d/Roman.be"},     {"C:\\fonts\\a.Be", "C:/fonts/a.Be"},
              {"/f/a.b.pfb", "/f/a.b.be"}};
  for (const auto& c : news) EXPECT_EQ(NewFontPath(c.chosen), c.path) << c.chosen;
  // The test looks at the last two letters without the dot, so "abe" passes, and names shorter
  // than two letters fail.
  const struct {
    const char* path;
    bool be;
  } opens[] = {{"a.be", true}, {"a.Be", true}, {"a.bE", true}, {"a.BE", true}, {"abe", true},
               {"a.bez", false}, {"a.zk", false}, {"e", false}, {"", false}};
  for (const auto& c : opens) EXPECT_EQ(HasBeEnding(c.path), c.be) << c.path;
  // Kinds also go by the last two letters in either case: zi gives 1, zk gives 0 (even in
  // "a.xzk"), and the other names here, including the one-letter "k", give 2.
  const struct {
    const char* path;
    int kind;
  } kinds[] = {{"a.zi", 1}, {"a.ZI", 1}, {"a.Zk", 0}, {"a.be", 2}, {"a.xzk", 0}, {"a.sc", 2}, {"k", 2}};
  for (const auto& c : kinds) EXPECT_EQ(FileKindOfPath(c.path), c.kind) << c.path;
}

TEST_F(AppTest, StartsMaximisedWithNoFontAndTheStartSettings) {
  // SetUp wrote both tables; they have to go before Start, because InitInstance is where this test
  // expects the loss to be noticed.
  fs::remove(dir + "/Raster.Tab");
  fs::remove(dir + "/RasterColor.Tab");
  orl::MessageBoxRecorder boxes;
  ASSERT_TRUE(Start());
  ASSERT_NE(Main(), nullptr);
  EXPECT_TRUE(Main()->IsZoomed());
  EXPECT_TRUE(Docs().empty());
  // No profile and no tables: the start values, 256 black colours and the
  // message about the raster table.
  EXPECT_EQ(app->m_currentDisplay.DisplayFrameSize, 15000);
  EXPECT_EQ(app->m_currentDisplay.IsFrame15000Set, 1);
  EXPECT_EQ(app->m_defaultDisplay.iDisconnectorOverlap, 100);
  ASSERT_EQ(pColTable, &app->m_rasterColors);
  EXPECT_EQ(app->m_rasterColors.count, 256);
  EXPECT_EQ(app->m_rasterColors.colors[255], 0u);
  ASSERT_EQ(pRasterFile, &app->m_raster);
  EXPECT_EQ(app->m_raster.entries, nullptr);
  // The record count is 256 even though entries is null, so the count alone does not tell whether
  // a table was loaded.
  EXPECT_EQ(app->m_nRasterRecords, 256);
  // Two tables are absent but only one box appears: the colours fall back to black silently.
  ASSERT_EQ(boxes.boxes().size(), 1u) << Boxes(boxes);
  EXPECT_EQ(boxes.boxes()[0].text, "File with raster-definitions not found:\r\n" + dir + "/Raster.Tab");
  EXPECT_FALSE(app->m_strStartDirectory.IsEmpty());
  // The closing slash lets a file name be appended directly.
  EXPECT_EQ(app->m_strStartDirectory.GetString()[app->m_strStartDirectory.GetLength() - 1], '/');
  // Exit writes the profile.
  Stop();
  // Stop has destroyed the application and its m_strProfilePath, so the path is built from dir
  // again.
  char buf[32];
  GetPrivateProfileString("GuideLines", "DisplayFrameSize", "", buf, sizeof buf, (dir + "/glimret.ini").c_str());
  EXPECT_STREQ(buf, "15000");
}

// Calls the loader without Start, so TearDown skips ExitInstance. Reading through pColTable and
// pRasterFile shows that the globals lead to the application's own tables, and the second load
// shows that a reload replaces the earlier contents.
TEST_F(AppTest, TablesBesideTheProgramAreReadAndPublished) {
  WriteBytes(dir + "/Raster.Tab", RasterBytes(1));
  WriteBytes(dir + "/RasterColor.Tab", le32(2) + le32(0x123456) + le32(0xABCDEF));
  orl::MessageBoxRecorder boxes;
  app->LoadRasterTables();
  EXPECT_TRUE(boxes.boxes().empty()) << Boxes(boxes);
  EXPECT_EQ(app->m_rasterColors.count, 2);
  EXPECT_EQ(pColTable->colors[1], 0xABCDEFu);
  EXPECT_EQ(pRasterFile->entries[9].words[3], 9);
  EXPECT_EQ(pRasterFile->extraCount, 1);
  // A colour table that claims more than it holds counts as missing.
  WriteBytes(dir + "/RasterColor.Tab", le32(1000) + le32(1));
  app->LoadRasterTables();
  EXPECT_EQ(app->m_rasterColors.count, 256);
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(AppTest, CommandLineFontOpensItsWindowAndItsBodySizeHolds) {
  const std::string font = CopyFont(Lmr10Font(), "lmr10_cmdline.be");
  // The same font kept for looking at the program by hand.
  fs::copy_file(font, std::string(ORL_BINARY_DIR) + "/glimret_lmr10.be", fs::copy_options::overwrite_existing);
  // A profile from an earlier run with another frame size.
  WriteBytes(dir + "/glimret.ini", "[GuideLines]\nDisplayFrameSize=15000\n");
  orl::MessageBoxRecorder boxes;
  ASSERT_TRUE(Start({font}));
  ASSERT_EQ(Docs().size(), 1u);
  CGlimretDoc* doc = Docs()[0];
  EXPECT_EQ(std::string(doc->GetPathName().GetString()), font);
  // The first font opened gets the highest unit of an empty pool.
  EXPECT_EQ(doc->GetUnit(), 99);
  EXPECT_GT(doc->m_nCharacters, 50);
  CGlimretView* view = ViewOf(doc);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->CellCount(), doc->m_nCharacters);
  EXPECT_STREQ(view->GetParentFrame()->GetRuntimeClass()->m_lpszClassName, "CChildFrame");
  // The font's body size of 1000 wins over the 15000 that the profile supplied, so the font must
  // be opened after the profile is read.
  EXPECT_EQ(app->m_currentDisplay.DisplayFrameSize, 1000);
  EXPECT_EQ(app->m_nDocumentsOpened, 1);
  orl::gui::test::SavePng(*Main(), std::string(ORL_BINARY_DIR) + "/glimret_app_lmr10.png");
}

// Both a switch and an absolute path begin with a slash, so the command line cannot be split on
// that character alone.
TEST_F(AppTest, AbsolutePathsAreFilesAndWindowsSwitchesStaySwitches) {
  const std::string font = CopyFont(SyntheticFont(3), "three.be");
  orl::MessageBoxRecorder boxes;
  // "/p" prints and ends: the start-up reports FALSE.
  EXPECT_FALSE(Start({"/p", font}));
  Stop();
  // Start needs a new application after Stop. Calling SetUp by hand makes one in another scratch
  // folder, since FreshDir numbers its folders.
  SetUp();
  ASSERT_TRUE(Start({font}));
  EXPECT_EQ(Docs().size(), 1u);
}

TEST_F(AppTest, MissingCommandLineFileEndsTheStartWithTheMessage) {
  const std::string profile = "[GuideLines]\nGridSteps=77\n";
  WriteBytes(dir + "/glimret.ini", profile);
  orl::MessageBoxRecorder boxes;
  EXPECT_FALSE(Start({dir + "/gone.be"}));
  ASSERT_GE(boxes.boxes().size(), 1u);
  EXPECT_NE(boxes.boxes()[0].text.find("Cannot find this file"), std::string::npos) << Boxes(boxes);
  EXPECT_NE(boxes.boxes()[0].text.find(dir + "/gone.be"), std::string::npos);
  EXPECT_TRUE(Docs().empty());
  // Start marks the application as started even when InitInstance reports FALSE, so this Stop does
  // run ExitInstance. The byte comparison below then proves that ExitInstance wrote no profile.
  Stop();
  // The early end keeps the user's settings untouched.
  EXPECT_EQ(ReadBytes(dir + "/glimret.ini"), profile);
}

TEST_F(AppTest, OpenProbeRefusesMissingFilesAndOpensReadOnlyOnes) {
  ASSERT_TRUE(Start());
  orl::MessageBoxRecorder boxes;
  EXPECT_EQ(app->OpenDocumentFile((dir + "/none.be").c_str()), nullptr);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  const std::string ro = CopyFont(SyntheticFont(2), "readonly.be");
  ::chmod(ro.c_str(), 0444);
  // Opening by path accepts a read-only font, whereas the File Open command refuses one, as the
  // next test shows.
  CDocument* doc = app->OpenDocumentFile(ro.c_str());
  EXPECT_NE(doc, nullptr);
  // The same path again activates the open font.
  EXPECT_EQ(app->OpenDocumentFile(ro.c_str()), doc);
  EXPECT_EQ(Docs().size(), 1u);
  ::chmod(ro.c_str(), 0644);
}

TEST_F(AppTest, FileOpenChecksTheNameAndTheReadOnlyAttribute) {
  ASSERT_TRUE(Start());
  const std::string good = CopyFont(SyntheticFont(2), "open_me.Be");
  const std::string bez = CopyFont(SyntheticFont(2), "open_me.bez");
  const std::string ro = CopyFont(SyntheticFont(2), "open_ro.be");
  ::chmod(ro.c_str(), 0444);
  orl::MessageBoxRecorder boxes;
  // One answer is used up by each OnFileOpen below, in this order: wrong ending, read-only file,
  // good font, cancel. The recorder keeps collecting, so the box counts are running totals.
  ScriptedFileDialogs files({FileDialogAnswer{true, {bez}}, FileDialogAnswer{true, {ro}}, FileDialogAnswer{true, {good}},
                             FileDialogAnswer{false, {}}});
  app->OnFileOpen();
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_NE(boxes.boxes()[0].text.find("not the name of a BE font"), std::string::npos);
  app->OnFileOpen();
  ASSERT_EQ(boxes.boxes().size(), 2u);
  EXPECT_EQ(boxes.boxes()[1].text, Text(kStrReadOnly));
  EXPECT_TRUE(Docs().empty());
  app->OnFileOpen();
  EXPECT_EQ(Docs().size(), 1u);
  app->OnFileOpen();  // cancelled
  EXPECT_EQ(Docs().size(), 1u);
  ASSERT_EQ(files.Asked().size(), 4u);
  EXPECT_EQ(files.Asked()[0].title, "Open");
  EXPECT_EQ(files.Asked()[0].flags, 0x1004u);
  ::chmod(ro.c_str(), 0644);
}

TEST_F(AppTest, FileNewWritesAFontWithOneEmptyCharacterAndOpensIt) {
  ASSERT_TRUE(Start());
  // Differs from the start value of 15000, so the sizes checked below can only have come from this
  // setting.
  app->m_currentDisplay.DisplayFrameSize = 2048;
  const std::string chosen = dir + "/NewFont.txt";
  ScriptedFileDialogs files({FileDialogAnswer{true, {chosen}}});
  // The handlers must be in place before OnFileNew, which does not return until its dialogs are
  // closed. They serve the dialogs in the order given: first the choice of what to create, then
  // the character number.
  ExpectModal([](DialogDriver& d) {
    d.Select(1000, 0);
    d.Click(IDOK);
  });
  ExpectModal([](DialogDriver& d) {
    EXPECT_EQ(d.Window().GetWindowText(), "Character New Confirm");
    d.SetText(1123, "65");
    d.Click(IDOK);
  });
  orl::MessageBoxRecorder boxes;
  app->OnFileNew();
  const std::string path = dir + "/NewFont.be";
  ASSERT_TRUE(fs::exists(path)) << Boxes(boxes);
  // The chosen name ended in .txt; the font went to the .be path, and nothing may appear under the
  // name as typed.
  EXPECT_FALSE(fs::exists(chosen));
  ASSERT_EQ(files.Asked().size(), 1u);
  EXPECT_EQ(files.Asked()[0].flags, 0x10006u);
  // The record-file layer: one character, the body size, format BE.
  int count = 0, body = 0;
  std::string format;
  const auto chars = StoredChars(path, &count, &body, &format);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(body, 2048);
  EXPECT_TRUE(format == "BE" || format == "be") << "[" << format << "]";
  ASSERT_EQ(chars.size(), 1u);
  EXPECT_EQ(chars[0].first, 65);
  EXPECT_TRUE(chars[0].second.codes.empty());
  // Zeprin: TW and RSB are the frame size.
  ASSERT_EQ(Docs().size(), 1u);
  CGlimretDoc* doc = Docs()[0];
  ZKCharData ch;
  ASSERT_EQ(Zeprin_GetCharKXY(&doc->m_fileParam, 65, &ch), 0);
  EXPECT_EQ(ch.m_header[ZKCharData::kAdvanceWidth], 2048);
  EXPECT_EQ(ch.m_header[ZKCharData::kRightSideBearing], 2048);
  EXPECT_EQ(ch.m_header[ZKCharData::kLeftSideBearing], 0);
  EXPECT_EQ(ch.PointCount(), 0u);
  EXPECT_EQ(doc->BodySize(), 2048);
  EXPECT_EQ(ViewOf(doc)->CellCount(), 1);
}

TEST_F(AppTest, FileNewOverAnExistingFileReplacesItWhole) {
  ASSERT_TRUE(Start());
  app->m_currentDisplay.DisplayFrameSize = 1000;
  const std::string path = CopyFont(SyntheticFont(5), "replace_me.be");
  // Goes straight to the writer, without dialogs. Of the five old characters none may survive
  // beside number 7, and no _REO file may stay next to the font.
  ASSERT_TRUE(app->WriteNewFont(path, 7));
  const auto chars = StoredChars(path);
  ASSERT_EQ(chars.size(), 1u);
  EXPECT_EQ(chars[0].first, 7);
  EXPECT_FALSE(fs::exists(path + "_REO"));
}

TEST_F(AppTest, FileNewCancelledOrNumberRefusedWritesNothing) {
  ASSERT_TRUE(Start());
  const std::string chosen = dir + "/never.be";
  {
    // The scope ends the scripted file answers before the second half, where a new character needs
    // no file. In this half a path has been chosen, yet cancelling the number dialog must leave
    // the disk untouched.
    ScriptedFileDialogs files({FileDialogAnswer{true, {chosen}}});
    ExpectModal([](DialogDriver& d) {
      d.Select(1000, 0);
      d.Click(IDOK);
    });
    ExpectModal([](DialogDriver& d) { d.Click(IDCANCEL); });
    app->OnFileNew();
  }
  EXPECT_FALSE(fs::exists(chosen));
  // New BE Character without a font window: the number dialog refuses.
  ExpectModal([](DialogDriver& d) { d.Click(IDOK); });  // "New BE Character" is preselected
  ExpectModal([](DialogDriver& d) {
    d.SetText(1123, "70");
    d.Click(IDOK);
  });
  orl::MessageBoxRecorder boxes;
  app->OnFileNew();
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "You should first create new font file,\nor open one exist font file!");
  EXPECT_TRUE(Docs().empty());
}

TEST_F(AppTest, NewCharacterIsWrittenIndexedAndGetsItsCell) {
  ASSERT_TRUE(Start());
  const std::string font = CopyFont(SyntheticFont(4, 10), "newchar.be");
  auto* doc = dynamic_cast<CGlimretDoc*>(app->OpenDocumentFile(font.c_str()));
  ASSERT_NE(doc, nullptr);
  CGlimretView* view = ViewOf(doc);
  // The new character goes to the active font view; with no font window the command is refused, as
  // in the test above.
  app->m_pActiveFontView = view;
  FakeEditorHost host;
  ExpectModal([](DialogDriver& d) { d.Click(IDOK); });
  ExpectModal([](DialogDriver& d) {
    d.SetText(1123, "5");
    d.Click(IDOK);
  });
  app->OnFileNew();
  EXPECT_EQ(doc->m_nCharacters, 5);
  EXPECT_EQ(view->CellCount(), 5);
  const int pos = doc->FindCharPosition(5);
  // Position and count are compared first, because CharNumberAt is only meaningful for a position
  // inside the index.
  ASSERT_LT(pos, doc->m_nCharacters);
  EXPECT_EQ(doc->CharNumberAt(pos), 5);
  EXPECT_EQ(host.opened, 1);
  ZKCharData ch;
  ASSERT_EQ(Zeprin_GetCharKXY(&doc->m_fileParam, 5, &ch), 0);
  EXPECT_EQ(ch.m_header[ZKCharData::kAdvanceWidth], doc->BodySize());
  EXPECT_EQ(ch.m_header[ZKCharData::kRightSideBearing], doc->BodySize());
  // An existing number asks first; No writes nothing.
  ExpectModal([](DialogDriver& d) { d.Click(IDOK); });
  ExpectModal([](DialogDriver& d) {
    d.SetText(1123, "11");
    d.Click(IDOK);
  });
  // Number 11 is already in the font, so the overwrite question comes up and is answered with No.
  // Both the character count and the number of opened editors must stay as they were.
  orl::MessageBoxRecorder boxes({IDNO});
  app->OnFileNew();
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "Character exist already (Overwrite?)");
  EXPECT_EQ(doc->m_nCharacters, 5);
  EXPECT_EQ(host.opened, 1);
}

TEST_F(AppTest, UnitsRunOutAndTheOpenIsRefusedWithoutHoldingOne) {
  ASSERT_TRUE(Start());
  FileUnitPool& pool = *app->GetFileUnitPool();
  // Takes the units by hand, with no document behind them, so the open finds none left.
  for (int u = 0; u < FileUnitPool::kUnits; ++u) pool.TakeUnit(u);
  const std::string font = CopyFont(SyntheticFont(2), "nounit.be");
  orl::MessageBoxRecorder boxes;
  EXPECT_EQ(app->OpenDocumentFile(font.c_str()), nullptr);
  ASSERT_FALSE(boxes.boxes().empty());
  EXPECT_EQ(boxes.boxes().back().text, Text(kStrNoUnit));
  EXPECT_TRUE(Docs().empty());
  // Now 42 is the only free unit. Looking it up does not reserve it, so the document can still get
  // it, and closing the document must return it.
  pool.ReleaseUnit(42);
  EXPECT_EQ(pool.GetFreeUnit(), 42);
  auto* doc = dynamic_cast<CGlimretDoc*>(app->OpenDocumentFile(font.c_str()));
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetUnit(), 42);
  app->m_pDocTemplate->CloseAllDocuments(TRUE);
  EXPECT_EQ(pool.GetFreeUnit(), 42);
  for (int u = 0; u < FileUnitPool::kUnits; ++u) pool.ReleaseUnit(u);
}

TEST_F(AppTest, SecondStartHandsItsFileToTheRunningProgram) {
  ASSERT_TRUE(Start());
  const std::string font = CopyFont(SyntheticFont(3), "handed.be");
  std::atomic<int> result{-1};
  // The hand-over waits for an answer from this same process, so it runs in its own thread while
  // the main thread pumps events to serve it.
  std::thread second([&] { result = HandToRunningInstance(font) ? 1 : 0; });
  // Waits for both conditions, since the sender may have its answer before the document is open.
  orl::gui::test::PumpUntil([&] { return result.load() >= 0 && !Docs().empty(); }, 8000);
  second.join();
  EXPECT_EQ(result.load(), 1);
  ASSERT_EQ(Docs().size(), 1u);
  EXPECT_EQ(std::string(Docs()[0]->GetPathName().GetString()), font);
  // A path that is no file is taken and dropped.
  result = -1;
  std::thread third([&] { result = HandToRunningInstance(dir + "/nothing.be") ? 1 : 0; });
  orl::gui::test::PumpUntil([&] { return result.load() >= 0; }, 8000);
  third.join();
  // Gives a wrongly accepted path time to open a document before the count is checked.
  orl::gui::test::Pump(50);
  EXPECT_EQ(Docs().size(), 1u);
  Stop();
  // With no program running nobody takes it.
  EXPECT_FALSE(HandToRunningInstance(font));
}

TEST_F(AppTest, AboutShowsTheSplashUntilTheFirstPress) {
  ASSERT_TRUE(Start());
  // Start has already hidden the start-up picture, so the one found next was put up by this
  // command.
  app->OnAppAbout();
  ASSERT_NE(CSplashWnd::Shown(), nullptr);
  MSG msg{};
  msg.message = WM_KEYDOWN;
  // TRUE means the key press was used up by closing the picture and goes no further.
  EXPECT_TRUE(app->PreTranslateMessage(&msg));
  orl::gui::test::Pump();
  EXPECT_EQ(CSplashWnd::Shown(), nullptr);
}

TEST_F(AppTest, CharacterListPathComesFromTheRegistry) {
  // The store does not belong to one application object, so it is removed before and after; a
  // leftover value would hide the default TTBAS.CHA.
  fs::remove(orl::RegistryStorePath());
  EXPECT_EQ(std::string(app->GetCharListPath().GetString()), "TTBAS.CHA");
  app->SetCharListPath("/fonts/list.cha");
  // Emptying the member forces the next call to read the registry, and that call also fills the
  // member again.
  app->m_strCharListPath.Empty();
  EXPECT_EQ(std::string(app->GetCharListPath().GetString()), "/fonts/list.cha");
  EXPECT_EQ(std::string(app->m_strCharListPath.GetString()), "/fonts/list.cha");
  fs::remove(orl::RegistryStorePath());
}

TEST_F(AppTest, TipsAtStartUpFollowTheirSwitch) {
  ASSERT_TRUE(Start());
  // The current folder belongs to the whole process, so it is put back at the end for the tests
  // that follow.
  const fs::path cwd = fs::current_path();
  fs::current_path(dir);
  WriteBytes("tips.txt", "A tip\n");
  int shown = 0;
  ExpectModal([&](DialogDriver& d) {
    ++shown;
    d.Click(1001);  // clear "Show Tips on StartUp"
    d.Click(IDOK);
  });
  app->ShowTipAtStartup();
  EXPECT_EQ(shown, 1);
  // No handler is waiting here, so the unchanged counter goes with a call that must return without
  // opening a dialog.
  app->ShowTipAtStartup();  // switched off now: nothing shows
  EXPECT_EQ(shown, 1);
  ExpectModal([&](DialogDriver& d) {
    ++shown;
    d.Click(IDOK);
  });
  app->ShowTipOfTheDay();  // the command shows it anyway
  EXPECT_EQ(shown, 2);
  fs::current_path(cwd);
}

}  // namespace
}  // namespace glimret::test
