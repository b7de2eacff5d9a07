// File formats, conversion and export kinds, layout standards, the target
// check and the target and companion paths of each kind.
#include <gtest/gtest.h>

#include <cstring>

#include "pipeline/basetool/tests/wrxbase_test_tool.h"
#include "memory/haspin/haspin.h"
#include "outside/krastel/krastel.h"
#include "outside/zeprin/zeprin.h"
#include "pipeline/font_info.h"
#include "platform/core/msgbox.h"
#include "platform/gui/harness.h"

namespace {

using orl::gui::test::DialogDriver;

const char* const kTrueType = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kCff = "/usr/share/texmf/fonts/opentype/public/lm/lmroman10-regular.otf";

void copy_file(const std::string& from, const std::string& to) { write_file(to, read_file(from)); }

class BaseToolPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    orl::gui::test::InitApplication();
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    dir = fresh_dir(test);
    tool.SetSettingsFileName(("WRXBase-" + test + ".prf").c_str());
    ::unlink(tool.m_strSettingsFile);  // every run starts without settings
  }
  AppInit init;  // the Qt application first: the tool's resources need it
  TestTool tool;
  std::string dir;
};

TEST_F(BaseToolPaths, FormatsByExtensionAndContent) {
  // The test needs both system fonts; without them it stops here instead of failing later on
  // formats that were never really tested.
  ASSERT_TRUE(exists(kTrueType) && exists(kCff));
  struct Case {
    const char* rule;
    const char* name;
    const char* copy_of;  // null: a small file
    int format;
  } cases[] = {
      {"extensions compare without regard to case", "A.BE", nullptr, 1},
      {"ZK by extension", "f.zk", nullptr, 2},
      {"ZI by extension", "f.zi", nullptr, 3},
      {".t1 is Type 1 in its own form", "f.t1", nullptr, 4},
      {"PFB by extension", "f.PFB", nullptr, 5},
      {"a TrueType file with glyf outlines", "dv.ttf", kTrueType, 7},
      {"an .otf file with a 'CFF ' table", "lm.otf", kCff, 9},
      {"a .ttf file holding a 'CFF ' table is CFF too", "lm.ttf", kCff, 9},
      {"an .otf file that cannot be read as SFNT counts as TrueType outlines", "bad.otf", nullptr, 7},
      {"any other extension", "f.txt", nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    const std::string path = dir + c.name;
    if (c.copy_of) {
      copy_file(c.copy_of, path);
    } else {
      // Two bytes are no font of any kind, so the formats expected for these files come from the
      // extension alone.
      write_file(path, "xy");
    }
    EXPECT_EQ(tool.GetInputFormat(path.c_str()), c.format);
  }
  // The same extension gives 1 for a file that exists, so existence is checked as well as the
  // name.
  EXPECT_EQ(tool.GetInputFormat((dir + "missing.be").c_str()), 0) << "a missing file is format 0";
}

TEST_F(BaseToolPaths, ConversionAndExportKinds) {
  // The rows of conv and exp below follow the order of these names.
  const char* names[] = {"f.be", "f.zk", "f.pfb", "dv.ttf", "lm.otf", "f.zi", "f.t1", "missing.be"};
  write_file(dir + "f.be", "x");
  write_file(dir + "f.zk", "x");
  write_file(dir + "f.pfb", "x");
  write_file(dir + "f.zi", "x");
  write_file(dir + "f.t1", "x");
  copy_file(kTrueType, dir + "dv.ttf");
  copy_file(kCff, dir + "lm.otf");
  // Per source: the BE and ZK conversion kinds, then the export kinds of
  // indexes 0..3 and of an index out of range.
  const int conv[][2] = {{0, 7}, {1, 8}, {2, 9}, {4, 11}, {6, 13}, {14, 14}, {14, 14}, {14, 14}};
  // For index x a BE source gives 2 * x and a ZK source 2 * x + 1, so index 2 gives 4 and 5. The
  // value 8 stands for no export.
  const int exp[][5] = {{0, 2, 4, 6, 8}, {1, 3, 5, 7, 8}, {8, 8, 8, 8, 8}, {8, 8, 8, 8, 8},
                        {8, 8, 8, 8, 8}, {8, 8, 8, 8, 8}, {8, 8, 8, 8, 8}, {8, 8, 8, 8, 8}};
  orl::gui::test::RunModal(tool, [&](DialogDriver& d) {
    for (std::size_t i = 0; i < std::size(names); ++i) {
      SCOPED_TRACE(names[i]);
      // The kinds are worked out from m_strSourceA and the output filter, so no batch has to run.
      tool.m_strSourceA = (dir + names[i]).c_str();
      for (int e = 0; e < 2; ++e) {
        // Filter entries count from 1: entry 1 is BE and entry 2 is ZK.
        tool.m_pOutputFilter->SetFltIndex(e + 1);
        EXPECT_EQ(tool.GetConversionKind(), conv[i][e]);
      }
      tool.m_pOutputFilter->SetFltIndex(3);
      EXPECT_EQ(tool.GetConversionKind(), 14) << "the combined output entry";
      // The last column asks for index 7, which lies outside 0..3 and must give 8.
      for (int x = 0; x < 5; ++x) EXPECT_EQ(tool.GetExportKind(x == 4 ? 7 : x), exp[i][x]);
    }
    d.Click(kIdQuit);
  });
}

TEST_F(BaseToolPaths, StandardLayoutAndCodePage) {
  struct Case {
    // exportFlag says which numbering kind belongs to: the export kinds up to 8, or the conversion
    // kinds up to 14.
    int useStandard, exportFlag, kind;
    const char* path;
    const char* key;
  } cases[] = {
      {1, 1, 4, "/lay/brennootf.cha", "ANNum"},      // BE exported as OpenType CFF
      {1, 1, 0, "/lay/glimret.cha", "ANNumLat1"},    // BE exported as TrueType
      {1, 1, 8, "/lay/glimret.cha", "ANNumLat1"},
      {1, 0, 13, "/lay/brennootf.cha", "ANNum"},     // conversions 0..13
      {1, 0, 14, "/lay/glimret.cha", "ANNumLat1"},
      {0, 1, 4, "/lay/own.cha", "Mine"},             // standard off: unchanged
  };
  for (const Case& c : cases) {
    // Both strings are passed in and overwritten, so they start with the caller's own values; the
    // last case must leave them as they are.
    CString path = "/lay/own.cha", key = "Mine";
    CWRXBaseDlg::GetStandardLayout(path, key, c.useStandard, c.exportFlag, c.kind);
    EXPECT_EQ(path, c.path) << c.kind;
    EXPECT_EQ(key, c.key) << c.kind;
  }
  FontInfoRecord record(15000, (dir + "no-layout.cha").c_str());
  EXPECT_EQ(CWRXBaseDlg::GetCodePageKind(record, "QDNumLat1"), 0);
  EXPECT_EQ(CWRXBaseDlg::GetCodePageKind(record, "ANNumLat1"), 1);
  EXPECT_EQ(CWRXBaseDlg::GetCodePageKind(record, "BrennoNum"), 2);
  // The same key gave 0 above while the record had no fixed kind.
  record.CodePageKind = 1;
  EXPECT_EQ(CWRXBaseDlg::GetCodePageKind(record, "QDNumLat1"), 1) << "a fixed kind wins";
}

TEST_F(BaseToolPaths, TargetAndCompanionPaths) {
  const std::string out = dir + "out/";
  // The folder is made from the path without its closing separator, while out keeps it for
  // appending names.
  orl::EnsureDirectory(out.substr(0, out.size() - 1));
  write_file(out + "x.be", "x");
  orl::gui::test::RunModal(tool, [&](DialogDriver& d) {
    // No such file exists and none is needed: only the base name Serif and the folder /fonts go
    // into the paths.
    tool.m_strSourceA = "/fonts/Serif.pfb";
    // A directory target: the directory (with its separator), no name; the
    // output filter picks the extension.
    tool.m_pOutputSel->SetDirectory(out.c_str());
    EXPECT_EQ(tool.CheckTargetPath(), 0);
    EXPECT_EQ(tool.m_strTargetDir, out.c_str());
    EXPECT_TRUE(tool.m_strTargetName.IsEmpty());
    tool.m_pOutputFilter->SetFltIndex(1);
    tool.MakeOutputPaths();
    EXPECT_EQ(tool.m_strTargetPath, (out + "Serif.be").c_str());
    tool.m_pOutputFilter->SetFltIndex(2);
    tool.MakeOutputPaths();
    EXPECT_EQ(tool.m_strTargetPath, (out + "Serif.zk").c_str());
    EXPECT_EQ(tool.m_strVtmPath, (out + "Serif.vtm").c_str());
    EXPECT_EQ(tool.m_strTfmPath, (out + "Serif.tfm").c_str());
    EXPECT_EQ(tool.m_strParPath, (out + "Serif.par").c_str());
    // A file target: its directory and its name with extension.
    tool.m_strTargetDir = out.c_str();
    // The filter still stands at entry 2, ZK, yet the target below ends in .be: a given target
    // name keeps its own extension. The companions take their base name from it, x and not Serif.
    tool.m_strTargetName = "x.be";
    tool.MakeOutputPaths();
    EXPECT_EQ(tool.m_strTargetPath, (out + "x.be").c_str());
    EXPECT_EQ(tool.m_strVtmPath, (out + "x.vtm").c_str());
    // Export: the export directory and the format's extension; the
    // companions beside the source; the TFM path stays.
    tool.m_strTfmPath = "kept.tfm";
    // The fifth index has no format and gives a path without an extension.
    const char* exts[] = {".ttf", ".pfb", ".otf", ".ttf", ""};
    for (int i = 0; i < 5; ++i) {
      tool.MakeExportPaths("/exp", i);
      // The separator missing from "/exp" is added.
      EXPECT_EQ(tool.m_strTargetDir, "/exp/");
      EXPECT_EQ(tool.m_strTargetPath, std::string("/exp/Serif") + exts[i]);
    }
    EXPECT_EQ(tool.m_strVtmPath, "/fonts/Serif.vtm");
    EXPECT_EQ(tool.m_strParPath, "/fonts/Serif.par");
    EXPECT_EQ(tool.m_strTfmPath, "kept.tfm");
    tool.MakeExportPaths(nullptr, 0);
    // This is the path from the last pass of the loop, index 4, which had no extension.
    EXPECT_EQ(tool.m_strTargetPath, "/exp/Serif") << "no export directory: the target stays";
    // No usable target: 1, except when only checking.
    orl::EnsureDirectory(dir + "gone");
    tool.m_pOutputSel->SetDirectory((dir + "gone/").c_str());
    ::rmdir((dir + "gone").c_str());
    EXPECT_EQ(tool.CheckTargetPath(), 1);
    tool.m_bCheckOnly = 1;
    EXPECT_EQ(tool.CheckTargetPath(), 1) << "a target that names nothing usable";
    d.Click(kIdQuit);
  });
}

TEST_F(BaseToolPaths, BodySizesOfFonts) {
  // ASSERT_EQ returns from the function it stands in, so this lambda has to return void, and a
  // failure ends only the lambda and not the test.
  auto make_font = [&](const std::string& path, bool zk) {
    BrennoFileAccessParam acc;
    std::strcpy(acc.m_szFilePath, path.c_str());
    acc.m_nUnit = 90;
    acc.m_nFlag = 1;
    acc.m_nFileKind = zk ? kFileKindZK : kFileKindBE;
    acc.AllocIOBuffer();
    std::uint16_t header[72];
    // Opening a path where no font is yet creates an empty one on disk, and closing completes the
    // file. No character has to be saved for the body size to be there.
    ASSERT_EQ(zk ? Krastel_OpenFont(&acc, header) : Zeprin_OpenFont(&acc, header), 0);
    zk ? Krastel_CloseFont(&acc) : Zeprin_CloseFont(&acc);
  };
  make_font(dir + "a.be", false);
  make_font(dir + "b.be", false);
  make_font(dir + "c.zk", true);
  write_file(dir + "empty.be", "");
  orl::MessageBoxRecorder boxes;
  orl::gui::test::RunModal(tool, [&](DialogDriver& d) {
    EXPECT_EQ(tool.GetFontBodySize((dir + "a.be").c_str()), 1000);
    EXPECT_EQ(tool.GetFontBodySize((dir + "c.zk").c_str()), 15000);
    EXPECT_EQ(tool.GetFontBodySize((dir + "none.be").c_str()), -1);
    EXPECT_EQ(tool.GetFontBodySize((dir + "empty.be").c_str()), -1) << "not a font: unreadable";
    // Opening an empty file for writing would turn it into a new BE font, so the unchanged
    // contents show that asking for the size creates nothing.
    EXPECT_EQ(read_file(dir + "empty.be"), "") << "and it is left as it was";
    CPathColMemory sel(&tool, kSelMultiFile, dir.c_str(), nullptr);
    // The two special results differ: -1 when there is no size to report, 0 when there are sizes
    // but they do not agree.
    EXPECT_EQ(tool.GetCommonBodySize(&sel), -1) << "nothing selected";
    sel.OnButtonAddFile((dir + "a.be").c_str());
    sel.OnButtonAddFile((dir + "b.be").c_str());
    EXPECT_EQ(tool.GetCommonBodySize(&sel), 1000);
    sel.OnButtonAddFile((dir + "c.zk").c_str());
    EXPECT_EQ(tool.GetCommonBodySize(&sel), 0) << "body sizes differ";
    EXPECT_EQ(tool.GetCommonBodySize(nullptr), -1);
    d.Click(kIdQuit);
  });
}

// A one-contour BE character: a rectangle from (0, bottom) to (100, top).
void make_rectangle(ZKCharData& ch, int number, float bottom, float top) {
  // A start point and four anchors: the fifth point repeats the first one to close the rectangle.
  const std::int16_t codes[] = {12, 13, 13, 13, 13};
  const float xs[] = {0, 100, 100, 0, 0};
  const float ys[] = {bottom, bottom, top, top, bottom};
  // The same record is filled several times by the guide-line test, so the blocks of the previous
  // character are released before new ones are allocated.
  ch.ReleaseAll();
  // Five 16-bit codes here, five 4-byte coordinates for x and for y, and one contour entry of 12
  // bytes.
  ASSERT_EQ(GetMemory(&ch.m_hKind, 5 * 2), 1);
  ASSERT_EQ(GetMemory(&ch.m_hX, 5 * 4), 1);
  ASSERT_EQ(GetMemory(&ch.m_hY, 5 * 4), 1);
  ASSERT_EQ(GetMemory(&ch.m_hContours, 12), 1);
  {
    HandleClass k(ch.m_hKind, 1), x(ch.m_hX, 1), y(ch.m_hY, 1), c(ch.m_hContours, 1);
    std::memcpy(k.Lock(), codes, sizeof codes);
    std::memcpy(x.Lock(), xs, sizeof xs);
    std::memcpy(y.Lock(), ys, sizeof ys);
    // The last value, 5, is the number of points and has to agree with the arrays above and
    // kPointCount below.
    const ContourEntry entry{0, 0, 1, 0, 0, 5};
    std::memcpy(c.Lock(), &entry, 12);
  }
  ch.m_nContours = 1;
  // Clears what an earlier character left in the header before the few words needed are set.
  std::fill(std::begin(ch.m_header), std::end(ch.m_header), std::uint16_t{0});
  ch.m_header[ZKCharData::kFirstPartLength] = 3;
  ch.m_header[ZKCharData::kCharNumber] = static_cast<std::uint16_t>(number);
  ch.m_header[ZKCharData::kSecondPartLength] = 12;
  ch.m_header[ZKCharData::kPointCount] = 5;
  ch.m_header[ZKCharData::kScale] = 1;
}

TEST_F(BaseToolPaths, GuideLinesFromTheGuideCharacters) {
  const std::string path = dir + "guides.be";
  BrennoFileAccessParam acc;
  std::strcpy(acc.m_szFilePath, path.c_str());
  acc.m_nUnit = 91;
  acc.m_nFlag = 1;
  acc.AllocIOBuffer();
  std::uint16_t header[72] = {};
  ASSERT_EQ(Zeprin_OpenFont(&acc, header), 0);
  ZKCharData ch;
  make_rectangle(ch, 108, 0, 720);   // 'H': cap height 720
  ASSERT_EQ(Zeprin_SaveCharKXY(&acc, 108, &ch), 0);
  make_rectangle(ch, 324, 0, 480);   // 'x': x-height 480
  ASSERT_EQ(Zeprin_SaveCharKXY(&acc, 324, &ch), 0);
  // These words differ from the heights of the saved characters, 700 against 720 and 500 against
  // 480, so the results tell which source was used. Only the caller's copy of the header is
  // changed.
  header[59] = 700;
  header[61] = 500;
  header[62] = 210;
  // The start value -1 is none of the expected guides, so a value that was not written would be
  // noticed.
  float guides[4] = {-1, -1, -1, -1};
  int count = 0;
  // Without 'p' (316) the descender stays minus header word 62; result 0.
  EXPECT_EQ(tool.GetGuideLines(&acc, header, guides, count, 4), 0);
  // The count is 4 even with result 0: the missing character costs the result, not the guide.
  EXPECT_EQ(count, 4);
  EXPECT_EQ(guides[0], 0.0f);
  EXPECT_EQ(guides[1], 720.0f);
  EXPECT_EQ(guides[2], 480.0f);
  EXPECT_EQ(guides[3], -210.0f);
  // The bottom at -230 differs from the -210 taken from header word 62, so the next call shows
  // that the character wins.
  make_rectangle(ch, 316, -230, 480);  // 'p': its bottom is the descender
  ASSERT_EQ(Zeprin_SaveCharKXY(&acc, 316, &ch), 0);
  EXPECT_EQ(tool.GetGuideLines(&acc, header, guides, count, 4), 1);
  EXPECT_EQ(guides[3], -230.0f);
  float two[2] = {-1, -1};
  EXPECT_EQ(tool.GetGuideLines(&acc, header, two, count, 2), 1);
  EXPECT_EQ(count, 2) << "no more values than the caller has room for";
  EXPECT_EQ(two[1], 720.0f);
  Zeprin_CloseFont(&acc);
}

TEST_F(BaseToolPaths, DeleteTargetFontsWithCompanions) {
  const std::string out = dir + "out/";
  orl::EnsureDirectory(out.substr(0, out.size() - 1));
  // a.be has two companions and b.pfb has one. keep.be lies beside them but is never selected, so
  // it must survive.
  for (const char* f : {"a.be", "a.vtm", "a.par", "b.pfb", "b.afm", "keep.be"}) write_file(out + f, "x");
  orl::MessageBoxRecorder boxes({IDCANCEL, IDOK});
  orl::gui::test::RunModal(tool, [&](DialogDriver& d) {
    CPathSelDCFL* target = static_cast<CPathSelDCFL*>(tool.m_pOutputSel.get());
    // The cast gives access to the file list of the target selection, which the test fills and
    // counts itself.
    target->SetDirectory(out.c_str());
    target->OnButtonAddFile((out + "a.be").c_str());
    target->OnButtonAddFile((out + "b.pfb").c_str());
    ASSERT_EQ(target->LoopCount(), 2);
    EXPECT_FALSE(d.Enabled(kIdDelete)) << "nothing was selected when the dialog opened";
    tool.EnableControls();  // as a tool does after a selection
    EXPECT_TRUE(d.Enabled(kIdDelete));
    d.Click(kIdDelete);  // the one question for several files: Cancel
    EXPECT_TRUE(exists(out + "a.be"));
    d.Click(kIdDelete);  // OK
    EXPECT_EQ(target->LoopCount(), 0) << "the deleted entries leave the selection";
    EXPECT_FALSE(d.Enabled(kIdDelete));
    d.Click(kIdQuit);
  });
  // One question for each click, not for each file: two clicks with two files selected make two
  // boxes.
  ASSERT_EQ(boxes.boxes().size(), 2u);
  EXPECT_EQ(boxes.boxes()[0].type, MB_OKCANCEL | MB_ICONQUESTION);
  for (const char* f : {"a.be", "a.vtm", "a.par", "b.pfb", "b.afm"}) EXPECT_FALSE(exists(out + f)) << f;
  EXPECT_TRUE(exists(out + "keep.be"));
  const auto listing = tool.Listing();
  // Each font is followed by its own companions before the next font's turn comes.
  const std::vector<std::string> want = {"+ file \"" + out + "a.be\" has been successfully deleted",
                                         "+ file \"" + out + "a.vtm\" has been successfully deleted",
                                         "+ file \"" + out + "a.par\" has been successfully deleted",
                                         "+ file \"" + out + "b.pfb\" has been successfully deleted",
                                         "+ file \"" + out + "b.afm\" has been successfully deleted"};
  EXPECT_EQ(listing, want) << "a missing companion gives no line";
}

}  // namespace
