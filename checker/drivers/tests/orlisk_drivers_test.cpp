// The BE and ZK check drivers end to end: fonts with known faults written
// through the font-file libraries, checked and corrected, read back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "checker/drivers/check_drivers.h"
#include "checker/drivers/tests/orlisk_fixture.h"
#include "outside/contourcheck/chardata.h"
#include "outside/contourcheck/tests/fixture.h"
#include "outside/krastel/krastel.h"
#include "outside/zeprin/zeprin.h"
#include "platform/core/msgbox.h"

namespace orlisk {
namespace {

using namespace orlisk::test;

// The listing of one run: the drivers' lines at level 1, the checks' at 0.
std::vector<std::string>* g_lines = nullptr;
// A plain function that cannot capture the fixture, which is why it finds the current listing
// through g_lines. The null test makes calls outside a running test harmless.
void callback(int level, const char* text) {
  if (g_lines) g_lines->push_back(std::to_string(level) + ":" + text);
}

// Gives each test a fresh scratch folder with three small fonts, a layout table and default option
// sets. Driver lines arrive through env.write and check findings through env.callback, and both
// end in the one vector as "level:text", so tests can tell them apart by prefix and see them in
// order.
class Drivers : public ::testing::Test {
 protected:
  // Runs before each test, so fonts or targets changed by one test never reach the next.
  void SetUp() override {
    g_lines = &lines;
    env.write = [this](const char* text, int level) { lines.push_back(std::to_string(level) + ":" + text); };
    env.callback = callback;
    layout = dir.file("layout.cha");
    // Character 73, which two.be contains, is left out of the table on purpose of the listing
    // test: it must then appear without a name.
    std::ofstream(layout) << "Version 002.000\nStarttable\nBrennoNum;PSName\n65;A\n66;B\n67;C\n72;H\nEndtable\n";
    // The open squares and the stray point are the faults to be found; kClosedSquare and
    // kBigSquare are the outlines expected to pass unchanged.
    write_font(dir.file("one.be"), Format::BE, {{65, kOpenSquare}, {66, kClosedSquare}, {67, kSquareAndStray}});
    write_font(dir.file("two.be"), Format::BE, {{72, kOpenSquare}, {73, kBigSquare}});
    write_font(dir.file("three.zk"), Format::ZK, {{65, kOpenSquare}, {66, kClosedSquare}});
    // Corrected fonts are copied into this folder, and a target in a folder that does not exist
    // makes the run fail.
    fs::create_directory(dir.file("out"));
  }
  // Clears the pointer while the vector still exists, since the fixture's members are destroyed
  // only after TearDown.
  void TearDown() override { g_lines = nullptr; }

  // Source and target share a file name but not a folder, so a correction never overwrites its
  // source. All jobs use the same temporary path, which is why tests check that it is gone after a
  // run.
  FontCheckJob job(const std::string& name, int correct) {
    FontCheckJob j;
    j.source_path = dir.file(name);
    j.temp_path = dir.file("work.tmp");
    j.target_path = dir.file("out/" + name);
    j.layout_path = layout;
    j.correct = correct;
    return j;
  }
  // The file extension alone decides the format here, and with it which of the two option sets has
  // an effect.
  int run(const std::string& name, int correct) {
    Format f = name.ends_with(".zk") ? Format::ZK : Format::BE;
    return ProcessFontFile(f == Format::ZK ? CheckFormat::ZK : CheckFormat::BE, job(name, correct), be, zk, env);
  }
  // rfind with position 0 can match only at the start, so this is a prefix test that does not
  // search the rest of the line. The bool result adds 0 or 1.
  int count_prefix(const std::string& prefix) const {
    int n = 0;
    for (const auto& l : lines) n += l.rfind(prefix, 0) == 0;
    return n;
  }
  // Compares the whole line including its level, so "1:" must be part of the argument.
  bool has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }

  Scratch dir;
  std::string layout;
  std::vector<std::string> lines;
  CheckEnvironment env;
  // Left at their defaults, both sets check open contours, single start points and aligned lines;
  // tests switch on more as they need it.
  BEOptionSet be;
  ZKOptionSet zk;
  orl::MessageBoxRecorder boxes;
};

// Runs all three fonts into one listing, so the counts below are totals over BE and ZK together.
TEST_F(Drivers, CheckListsEveryCharacterAndItsFaultsAndWritesNothing) {
  for (const char* f : {"one.be", "two.be", "three.zk"}) EXPECT_EQ(run(f, 0), 0) << f;
  // Em lines: BE fonts 1000, the ZK font 15000; each character named.
  EXPECT_EQ(count_prefix("1:* em-square is 1000, metrics data refer to this value"), 2);
  EXPECT_TRUE(has("1:* em-square is 15000, metrics data refer to this value"));
  for (const char* l : {"1:Processing Character 65 (A)", "1:Processing Character 66 (B)",
                        "1:Processing Character 67 (C)", "1:Processing Character 72 (H)",
                        "1:Processing Character 73"})
    EXPECT_TRUE(has(l)) << l;
  // Findings: three open contours and one single start point, at level 0.
  int open = 0, single = 0;
  // Each condition demands level 0, so a driver line that happened to contain the same words would
  // not be counted.
  for (const auto& l : lines) {
    open += l.rfind("0:", 0) == 0 && l.find("open contour") != std::string::npos;
    single += l.rfind("0:", 0) == 0 && l.find("single") != std::string::npos;
  }
  // The open contours are the three uses of kOpenSquare: character 65 in one.be, 72 in two.be and
  // 65 in three.zk.
  EXPECT_EQ(open, 3);
  // Comes from character 67 of one.be, the square with a stray point.
  EXPECT_EQ(single, 1);
  EXPECT_EQ(count_prefix("1:*** error"), 0);
  // With correct at 0 neither a target nor a temporary file may be left behind.
  EXPECT_FALSE(fs::exists(dir.file("out/one.be")));
  EXPECT_FALSE(fs::exists(dir.file("work.tmp")));
  // The sources are untouched.
  EXPECT_TRUE(same(read_font(dir.file("one.be"), Format::BE)[65], kOpenSquare));
}

// Covers both formats and both kinds of fault, then feeds the results back through the check as a
// second proof.
TEST_F(Drivers, CheckAndCorrectWritesFontsWithTheFaultsGoneAndTheRestUnchanged) {
  // Puts a file in the way first, so the test also shows that an existing target is overwritten
  // and not refused.
  std::ofstream(dir.file("out/one.be")) << "an older file that the corrected font replaces";
  for (const char* f : {"one.be", "two.be", "three.zk"}) EXPECT_EQ(run(f, 1), 0) << f;
  EXPECT_FALSE(fs::exists(dir.file("work.tmp")));

  std::string name;
  Font one = read_font(dir.file("out/one.be"), Format::BE, &name);
  // The name read back from the corrected font is that of the final file, not of work.tmp.
  EXPECT_EQ(name, "one.be");
  // A fatal assertion, so that the outlines are compared only if the number of characters is
  // right.
  ASSERT_EQ(one.size(), 3u);
  EXPECT_TRUE(same(one[65], kClosedSquare)) << contourcheck::test::dump(one[65]);
  EXPECT_TRUE(same(one[66], kClosedSquare));
  // The stray point is removed and the square around which it stood is kept as it was.
  EXPECT_TRUE(same(one[67], kClosedSquare)) << contourcheck::test::dump(one[67]);
  Font two = read_font(dir.file("out/two.be"), Format::BE);
  EXPECT_TRUE(same(two[72], kClosedSquare));
  EXPECT_TRUE(same(two[73], kBigSquare));
  Font three = read_font(dir.file("out/three.zk"), Format::ZK);
  ASSERT_EQ(three.size(), 2u);
  EXPECT_TRUE(same(three[65], kClosedSquare)) << contourcheck::test::dump(three[65]);
  EXPECT_TRUE(same(three[66], kClosedSquare));

  // Checking the corrected fonts finds nothing more.
  lines.clear();
  for (const char* f : {"out/one.be", "out/two.be", "out/three.zk"}) {
    // job() would put the target under out/out, which does not exist; that does not matter because
    // a run that only checks writes no target.
    FontCheckJob j = job(f, 0);
    j.source_path = dir.file(f);
    ProcessFontFile(std::string(f).ends_with(".zk") ? CheckFormat::ZK : CheckFormat::BE, j, be, zk, env);
  }
  // Findings are the level 0 lines, so none at all may remain; the drivers' own level 1 lines are
  // still expected.
  EXPECT_EQ(count_prefix("0:"), 0);
}

// The characters the checks changed are counted per font: only when
// correcting, and none for a font whose check failed or was clean.
TEST_F(Drivers, CorrectedCharactersAreCountedPerFont) {
  // Both outlines are free of faults, so correcting this font must count no character.
  write_font(dir.file("clean.be"), Format::BE, {{65, kClosedSquare}, {66, kBigSquare}});
  // 6000 bytes that do not form a font: the file exists but cannot be opened as one.
  std::ofstream(dir.file("broken.be")) << std::string(6000, 'x');
  // In one.be characters 65 and 67 are changed while 66 is already closed, hence 2; two.be and
  // three.zk each hold one open square, hence 1. The same fonts with correct at 0 must give 0.
  struct Case {
    const char* font;
    int correct;
    int corrected;
  } cases[] = {{"one.be", 1, 2},   {"one.be", 0, 0},    {"two.be", 1, 1},   {"three.zk", 1, 1},
               {"clean.be", 1, 0}, {"broken.be", 1, 0}, {"three.zk", 0, 0}};
  for (const Case& c : cases) {
    // Starts at a value no count can have, so an expected 0 proves that the driver wrote it, even
    // for the font that fails.
    std::int32_t corrected = -7;
    FontCheckJob j = job(c.font, c.correct);
    j.corrected = &corrected;
    const Format f = std::string(c.font).ends_with(".zk") ? Format::ZK : Format::BE;
    // The status is not looked at, since broken.be is meant to fail and only the count is under
    // test.
    ProcessFontFile(f == Format::ZK ? CheckFormat::ZK : CheckFormat::BE, j, be, zk, env);
    EXPECT_EQ(corrected, c.corrected) << c.font << (c.correct ? " corrected" : " checked");
  }
}

// Uses one file with unusable content and one that does not exist; they give different statuses
// but the same form of error line.
TEST_F(Drivers, AFailedFontIsListedAndKeepsItsTargetWhileTheBatchGoesOn) {
  std::ofstream(dir.file("broken.be")) << std::string(6000, 'x');
  std::ofstream(dir.file("out/broken.be")) << "old target";
  struct Case {
    const char* source;
    int expected;  // font-file status of the failure
  } cases[] = {{"broken.be", 3}, {"missing.be", 2}};
  for (const Case& c : cases) {
    lines.clear();
    EXPECT_EQ(run(c.source, 1), c.expected) << c.source;
    // The full path is part of the prefix and the count must be exactly 1, so the error is listed
    // once and names the right font.
    EXPECT_EQ(count_prefix("1:*** error: font file \"" + dir.file(c.source) + "\" cannot be opened"), 1)
        << c.source;
    EXPECT_FALSE(fs::exists(dir.file("work.tmp")));
  }
  // A failed run must not empty or replace the target left by an earlier one.
  EXPECT_EQ(bytes_of(dir.file("out/broken.be")), "old target");
  EXPECT_FALSE(fs::exists(dir.file("missing.be")));  // a missing source is not created
  EXPECT_FALSE(fs::exists(dir.file("out/missing.be")));
  // The next font of the batch is done as usual.
  lines.clear();
  // Uses the same env and option sets as the failures before it, which shows that a failed font
  // leaves nothing behind that disturbs the next.
  EXPECT_EQ(run("two.be", 1), 0);
  EXPECT_TRUE(same(read_font(dir.file("out/two.be"), Format::BE)[72], kClosedSquare));
}

TEST_F(Drivers, TemporaryAndTargetFailuresGiveErrorsAndNoCopy) {
  // The corrected font cannot reach its target: 999, temporary file gone.
  FontCheckJob j = job("one.be", 1);
  // The source is good and the work can be done; only the last step, the copy into a missing
  // folder, fails.
  j.target_path = dir.file("no/such/folder/one.be");
  EXPECT_EQ(ProcessFontFile(CheckFormat::BE, j, be, zk, env), kCopyFailed);
  EXPECT_TRUE(has("1:*** error: the corrected font cannot be copied to \"" + j.target_path + "\" ***"));
  EXPECT_FALSE(fs::exists(j.temp_path));

  // The temporary font cannot be made: an error, and the target stays.
  lines.clear();
  std::ofstream(dir.file("out/one.be")) << "old target";
  j = job("one.be", 1);
  j.temp_path = dir.file("no/such/folder/work.tmp");
  // Only a nonzero status is asked for, as the exact value is not what matters here.
  EXPECT_NE(ProcessFontFile(CheckFormat::BE, j, be, zk, env), 0);
  EXPECT_EQ(count_prefix("1:*** error: temporary font for"), 1);
  // The driver gives up before the first character, so no check work is listed for a font that
  // could not be written.
  EXPECT_EQ(count_prefix("1:Processing Character"), 0);
  EXPECT_EQ(bytes_of(dir.file("out/one.be")), "old target");
}

// The same font and switch are run twice, first checking and then correcting, so the difference
// comes from the correct flag alone.
TEST_F(Drivers, ExtremePointInsertionIsListedOnlyWhenCorrecting) {
  write_font(dir.file("arch.be"), Format::BE, {{65, kArch}});
  // Off by default, so without this line no insertion would take place in either run.
  be.CheckExtremInsert = 1;
  EXPECT_EQ(run("arch.be", 0), 0);
  EXPECT_EQ(count_prefix("1:corrected by adding"), 0);
  EXPECT_GE(count_prefix("0:"), 1);  // the missing extreme is reported
  lines.clear();
  EXPECT_EQ(run("arch.be", 1), 0);
  EXPECT_TRUE(has("1:corrected by adding 3 points"));
  // Reads the outline back to confirm that the announced points really reached the written font.
  EXPECT_EQ(read_font(dir.file("out/arch.be"), Format::BE)[65].kinds.size(), 8u);
}

// Three ways to have no names: no path given, a table without the PSName column, and a file that
// is missing. None of them may fail the run; characters are then listed by number only.
TEST_F(Drivers, CharactersAreNamedOnlyThroughAUsableLayoutTable) {
  std::ofstream(dir.file("nopsname.cha")) << "Version 002.000\nStarttable\nBrennoNum;ANNum\n65;65\nEndtable\n";
  for (std::string layout_path : {std::string(), dir.file("nopsname.cha"), dir.file("missing.cha")}) {
    lines.clear();
    FontCheckJob j = job("one.be", 0);
    j.layout_path = layout_path;
    EXPECT_EQ(ProcessFontFile(CheckFormat::BE, j, be, zk, env), 0);
    EXPECT_TRUE(has("1:Processing Character 65")) << layout_path;
    // The opening bracket would begin a name, so this rules out even an empty pair of brackets.
    EXPECT_EQ(count_prefix("1:Processing Character 65 ("), 0) << layout_path;
  }
}

// The first run, with the stem and serif switches at their default 0, is the control for the runs
// that follow.
TEST_F(Drivers, StemWidthCheckAndGuideNoteOnlyWhenAStemCheckIsOn) {
  EXPECT_EQ(run("one.be", 0), 0);
  EXPECT_EQ(count_prefix("1:*** note: using font header guidelines"), 0);
  be.CheckStemWidth = 1;
  lines.clear();
  EXPECT_EQ(run("one.be", 0), 0);
  // Exactly one note although the font has three characters, so it is given per font and not per
  // character.
  EXPECT_EQ(count_prefix("1:*** note: using font header guidelines"), 1);
  // The width check reports the square's stem at level 0; a stem of the
  // expected width is reported as matching.
  EXPECT_TRUE(has("0:horizontal stem of width = 100.00 at y = 0.00"));
  // StemWidth was 0 in the run before, which reported the measured 100.00; now the expected width
  // equals it and the wording changes to a match.
  be.StemWidth = 100;
  lines.clear();
  EXPECT_EQ(run("one.be", 0), 0);
  EXPECT_TRUE(has("0:matching horizontal stem at y = 0.00"));
}

// Calls ReadGuideLines directly on an open font, without a driver run, so it needs its own scratch
// folder in place of the fixture.
TEST(GuideLines, HeaderValuesGiveWayToTheGuideCharacters) {
  Scratch dir;
  orl::MessageBoxRecorder boxes;
  // 'H' 108 tops at 700, 'p' 316 reaches -200; no 'x' 324.
  write_font(dir.file("g.be"), Format::BE,
             {{108, kBigSquare}, {316, arrays({{12, 0, -200}, {13, 0, 400}, {13, 500, 400}, {13, 0, -200}})}});
  BrennoFileAccessParam r;
  // The path goes into a fixed-size array, so the copy is bounded by its size and always
  // terminated.
  std::snprintf(r.m_szFilePath, sizeof r.m_szFilePath, "%s", dir.file("g.be").c_str());
  r.m_nUnit = 42;
  r.m_nFlag = 1;
  r.AllocIOBuffer();
  std::uint16_t header[kFontHeaderWords] = {};
  ASSERT_EQ(Zeprin_OpenFont(&r, header), 0);
  // Set after Zeprin_OpenFont, which is given the header array, so that opening cannot replace
  // them. They differ from what the characters yield, 650 against a top of 700 for 'H' and 250
  // against a descent to -200 for 'p', so each result shows which source was used.
  header[59] = 650;
  header[61] = 450;
  header[62] = 250;
  // Filled with -1, which is none of the expected results, so an entry that was never written
  // would be noticed.
  float g[4] = {-1, -1, -1, -1};
  EXPECT_EQ(ReadGuideLines(&r, header, g, 4, 4), 0);
  EXPECT_FLOAT_EQ(g[0], 0);
  EXPECT_FLOAT_EQ(g[1], 700);   // from 'H'
  EXPECT_FLOAT_EQ(g[2], 450);   // header: no 'x'
  EXPECT_FLOAT_EQ(g[3], -200);  // from 'p'
  Zeprin_CloseFont(&r);
}

// A batch check of a 5000-character BE font, timed; every character is an
// open square beside an arch, with the default checks.
TEST(DriverTiming, FiveThousandCharacterBEFont) {
  Scratch dir;
  orl::MessageBoxRecorder boxes;
  // Starts from the arch and appends the open square, so each character has two contours and one
  // of them has a fault to correct.
  PointArrays glyph = kArch;
  for (std::size_t i = 0; i < kOpenSquare.kinds.size(); ++i) {
    glyph.kinds.push_back(kOpenSquare.kinds[i]);
    // Only x is shifted, which sets the square to the side of the arch at its original height.
    glyph.x.push_back(kOpenSquare.x[i] + 200);
    glyph.y.push_back(kOpenSquare.y[i]);
  }
  Font big;
  for (unsigned n = 1; n <= 5000; ++n) big[n] = glyph;
  write_font(dir.file("big.be"), Format::BE, big);
  std::vector<std::string> lines;
  CheckEnvironment env;
  // Drops the level and collects driver lines only; the callback that would receive the findings
  // is not set here.
  env.write = [&](const char* text, int) { lines.push_back(text); };
  // No layout path is given, so the characters are listed by number.
  FontCheckJob j;
  j.source_path = dir.file("big.be");
  j.temp_path = dir.file("work.tmp");
  j.target_path = dir.file("big_out.be");
  BEOptionSet be;
  ZKOptionSet zk;
  // steady_clock never runs backwards, so a change of the system time cannot spoil the
  // measurement.
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(ProcessFontFile(CheckFormat::BE, j, be, zk, env), 0);
  double check_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  // 1 em line plus 5000 character lines. The open square in each character adds none, because
  // findings do not come through env.write.
  EXPECT_EQ(lines.size(), 5001u);  // em line and one line a character
  j.correct = 1;
  t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(ProcessFontFile(CheckFormat::BE, j, be, zk, env), 0);
  double correct_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  // Confirms that the timed correction really wrote the whole font, so its time stands for
  // complete work.
  EXPECT_EQ(read_font(j.target_path, Format::BE).size(), 5000u);
  // Every BE check switched on, checking only.
  for (std::int32_t BEOptionSet::*m :
       {&BEOptionSet::CheckInflectionPoints, &BEOptionSet::CheckShortBezier, &BEOptionSet::CheckStraightSections,
        &BEOptionSet::CheckExtremAdjust, &BEOptionSet::CheckDoublePoints, &BEOptionSet::CheckContourSequence,
        &BEOptionSet::CheckSenseOfRotation, &BEOptionSet::CheckOverlappingContours,
        &BEOptionSet::CheckSelfOverlContours, &BEOptionSet::CheckDoubleCntAnc, &BEOptionSet::CheckTangentContinuity,
        &BEOptionSet::CheckPeaks, &BEOptionSet::CheckEmptyContours, &BEOptionSet::CheckZigZags,
        &BEOptionSet::CheckExtremInsert, &BEOptionSet::CheckDoubleContours, &BEOptionSet::CheckStemWidth,
        &BEOptionSet::CheckSerifWidth, &BEOptionSet::CheckSerifLength})
    be.*m = 1;
  // Back to checking only, so this time compares with the first run. CheckOpenContours,
  // CheckSingleStart and CheckAlignedLines were already on by default; CheckSnails stays 0.
  j.correct = 0;
  t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(ProcessFontFile(CheckFormat::BE, j, be, zk, env), 0);
  double all_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::cout << "5000-character BE font: Check " << check_s << " s, Check and Correct " << correct_s
            << " s, Check with every check on " << all_s << " s\n";
  // The times are printed and stored as test properties but compared with no limit, so a slow
  // machine does not fail the test.
  RecordProperty("check_seconds", std::to_string(check_s));
  RecordProperty("correct_seconds", std::to_string(correct_s));
  RecordProperty("all_checks_seconds", std::to_string(all_s));
}

}  // namespace
}  // namespace orlisk
