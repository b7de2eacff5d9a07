// The generators' command loop and the job reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "cmdsys/command_loop.h"
#include "fontfiles/fortran_style.h"
#include "fontfiles/record_font.h"
#include "truetype/job/tests/tt_fixture.h"
#include "truetype/job/tt_params.h"

namespace orl::truetype {
namespace {

using namespace orl::cmdsys;
using testing::TtJobTest;

// Drives tt_command_loop with whole command files and checks the state each entry leaves behind.
class Loop : public TtJobTest {};

TEST_F(Loop, StatesOfTheCommandInput) {
  // end closes the command unit and returns before the run after it is read, so the state is -1
  // and unit 12 is no longer open.
  EXPECT_EQ(run("end\nrun\n"), -1) << "first command end";
  EXPECT_FALSE(unit_is_open(12));
  // The file gives out before run or end, so read_command hands back -1 and the loop turns that
  // into state -2, again closing the unit.
  EXPECT_EQ(run("sgr 1000\n"), -2) << "neither run nor end";
  EXPECT_FALSE(unit_is_open(12));
  EXPECT_EQ(run("sgr 1000\nrun\n"), 2);
  EXPECT_EQ(out_, "") << "no banner while commands come from a command file";
}

TEST_F(Loop, MissingCommandFileGivesMinusThreeAndGoesOn) {
  // Bypasses command_file(), because the path must name a file that does not exist. The loop then
  // stops with -3 before it sets defaults or reads a command, while its return value stays 0.
  cmdsys::testing::set_field(iofile.command, (dir_ / "absent.cmd").string(), true);
  int state = 1;
  EXPECT_EQ(tt_command_loop(state), 0);
  EXPECT_EQ(state, -3);
}

TEST_F(Loop, TerminalInputWritesTheBannerAtEachEntry) {
  // An empty command field: commands from the terminal, which has none.
  int state = 1;
  // State 1 is a first entry, and the banner goes out before the first command is asked for. That
  // is why it appears although the input ends at once with -2.
  tt_command_loop(state);
  EXPECT_EQ(state, -2);
  // A line holding one blank, dialogue records 3 and 4, a line holding one blank.
  auto head = [&] {
    std::vector<std::string> lines = cmdsys::testing::split_lines(out_);
    if (lines.size() > 4) lines.resize(4);
    // Only the two dialogue lines are trimmed on the right. The first and last lines keep their
    // single blank, so the comparison still proves that it was written.
    for (std::size_t k = 1; k + 1 < lines.size(); ++k) lines[k] = cmdsys::testing::rtrim(lines[k]);
    return lines;
  };
  const std::vector<std::string> banner = {" ", "          tormane version 4.0 dialog",
                                           "          -------------------------", " "};
  ASSERT_EQ(head(), banner);
  out_.clear();
  // State 2 skips the assignment of units and the defaults but not the banner, so the same four
  // lines are expected again.
  state = 2;
  tt_command_loop(state);
  EXPECT_EQ(head(), banner);
}

TEST_F(Loop, SecondJobKeepsEveryValue) {
  // Three entries use up this file: one to the first run, one to the second, one to end. Since
  // state 2 does not call init_tt_defaults, the second job sees sgr 2048 and the kli value, 3.5
  // stored as 350, without naming them again.
  command_file("sgr 2048\nkli 3.5\ndou 9\nfli 2\ncin MyKey\nrun\nxsm 1.5\nrun\nend\n");
  int state = 1;
  tt_command_loop(state);
  ASSERT_EQ(state, 2);
  EXPECT_EQ(cmdval.sgr[0], 2048);
  tt_command_loop(state);
  ASSERT_EQ(state, 2);
  EXPECT_EQ(cmdval.sgr[0], 2048);
  EXPECT_EQ(genjob.kerning_threshold, 350);
  EXPECT_EQ(genjob.dropout_threshold, 9);
  EXPECT_EQ(cmdpar.fli, 2);
  EXPECT_EQ(field(genjob.key_column, 5), "MyKey");
  EXPECT_EQ(stempar.n_xsm, 1);
  tt_command_loop(state);
  EXPECT_EQ(state, -1);
}

TEST_F(Loop, IniKeepsKerningAndRecordListsAndSetsGeneratorDefaults) {
  // Values are set before ini to tell the two kinds apart: kli and tab outlive it, while ver, sgr
  // and fhl go back to their defaults of 0, 0 and 3.
  ASSERT_EQ(run("kli 2\ntab 17\nver 1\nsgr 100\nfhl 1\nini\nrun\n"), 2);
  EXPECT_EQ(genjob.kerning_threshold, 200);
  EXPECT_EQ(genjob.n_tab, 1);
  EXPECT_EQ(cmdpar.ver, 0);
  EXPECT_EQ(cmdval.sgr[0], 0);
  EXPECT_EQ(stempar.fhl, 3);
  EXPECT_EQ(cmdpar.fli, -1);
  EXPECT_FLOAT_EQ(cmdpar.cto, 70.0f);
  EXPECT_EQ(field(cmdtext.language, 3), "eng");
}

TEST_F(Loop, ResetEmptiesOnlyTheSixStemLists) {
  ASSERT_EQ(run("xsm 1,2\nysm 3\nxss 4\nyss 5\ntxs 0.5\ntys 0.25\nslm 7\nkli 1\nrun\n"), 2);
  ASSERT_EQ(stempar.n_xsm, 2);
  // Taken before the reset, so that the check below proves the slm list unchanged whatever its
  // count is.
  const int n_slm = stempar.n_slm;
  reset_tt_params();
  for (int n : {stempar.n_xsm, stempar.n_ysm, stempar.n_xss, stempar.n_yss, stempar.n_txs, stempar.n_tys})
    EXPECT_EQ(n, 0);
  EXPECT_EQ(stempar.xsm[0], 0.0f);
  EXPECT_EQ(stempar.tys[0], 0.0f);
  EXPECT_EQ(stempar.n_slm, n_slm);
  EXPECT_EQ(genjob.kerning_threshold, 100);
}

TEST_F(Loop, InstallsIntoTheCommandSystemSeam) {
  TtGenerator g = tt_generator_entries();
  ASSERT_NE(g.command_loop, nullptr);
  ASSERT_NE(g.reset_params, nullptr);
  command_file("sgr 300\nrun\n");
  // The entry takes a record and passes on only its first word as the state. 77 in the second word
  // shows that nothing else is written.
  int record[2] = {1, 77};
  g.command_loop(record);
  EXPECT_EQ(record[0], 2);
  EXPECT_EQ(record[1], 77) << "the job slot is not read";
}

// ---- job reading ------------------------------------------------------------

class Job : public TtJobTest {
 protected:
  // Runs the commands as a first entry and then reads the job, returning its status. The run line
  // is added here, so the callers must leave it out.
  int read(const std::string& commands) {
    EXPECT_EQ(run(commands + "\nrun\n"), 2);
    // A value the reader does not give here, so a status it failed to set would show.
    status_ = -99;
    EXPECT_EQ(read_tt_job(files_, settings_, status_), 0);
    EXPECT_EQ(settings_.status, status_);
    return status_;
  }
  TtJobFiles files_;
  TtJobSettings settings_;
  int status_ = 0;
};

// read_job holds a single message number and each failing check overwrites the one before, so the
// order 28, 8, 54, 135 decides which is reported. An empty job fails the first three and reports
// 54.
TEST_F(Job, ChecksReportOnlyTheLastFailing) {
  struct Case {
    const char* commands;
    int message;
  } cases[] = {
      {"sgr 1000", 8},                                   // no arc, no typ: 28 then 8
      {"typ abc\nsgr 1000", 28},                         // no arc
      {"arc 9999\ntyp abc", 54},                         // no grid
      {"", 54},                                          // 28, 8, then 54
      {"arc 9999\ntyp abc\nsgr 1000\nver 2", 135},       // only the version
      {"ver 2", 135},                                    // all four fail
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commands);
    // Without this the tags of the case before would still be found, and the search for the other
    // messages would fail.
    out_.clear();
    EXPECT_EQ(read(c.commands), 1);
    char tag[8];
    std::snprintf(tag, sizeof tag, "!f%03d!", c.message);
    EXPECT_NE(out_.find(tag), std::string::npos) << out_;
    for (int other : {28, 8, 54, 135}) {
      if (other == c.message) continue;
      std::snprintf(tag, sizeof tag, "!f%03d!", other);
      EXPECT_EQ(out_.find(tag), std::string::npos) << out_;
    }
  }
}

TEST_F(Job, RefusedJobLeavesNoPathsOfTheJobBefore) {
  // An accepted job first, so that there are paths which could be left over. The refused one
  // empties the texts before its checks and still sets the pointers, hence empty strings and not
  // null.
  ASSERT_EQ(read("arc 9999\ntyp abc\nsgr 1000"), 0);
  EXPECT_STREQ(files_.output, "./abc.ttf");
  EXPECT_EQ(read("arc 9999\ntyp abc\nsgr 1000\nver 3"), 1);
  EXPECT_STREQ(files_.output, "");
  EXPECT_STREQ(files_.source, "");
}

TEST_F(Job, PathsAndDefaults) {
  // The layout file is the run's parameter file: it must exist to be assigned.
  cmdsys::testing::write_file(dir_ / "layout.cha", "C layout\n");
  cmdsys::testing::set_field(iofile.parameter, "layout.cha", false);  // blank-padded
  // Only the first typeface is named. The second and third take its archive and name, but not its
  // extension, which is why the three paths differ only after the dot.
  ASSERT_EQ(read("arc 9999\ntyp abc\nsgr 2048\nlng deu"), 0);
  EXPECT_STREQ(files_.source, "./abc.zi");
  EXPECT_STREQ(files_.second, "./abc.") << "blank extension of the second typeface";
  EXPECT_STREQ(files_.output, "./abc.ttf");
  EXPECT_STREQ(files_.layout, "layout.cha");
  EXPECT_STREQ(files_.key_column, "BrennoNum");
  EXPECT_STREQ(files_.code_column, "UNINum");
  EXPECT_EQ(std::string(files_.language, 3), "DEU");
  EXPECT_STREQ(files_.extra, "");
  EXPECT_FALSE(unit_is_open(14)) << "the layout file is closed for the job to open it by path";
  EXPECT_EQ(settings_.grid[0], 2048);
  EXPECT_EQ(settings_.grid[1], 2048);
  EXPECT_FLOAT_EQ(settings_.tolerance, 70.0f);
  EXPECT_EQ(settings_.os2_option, 0);
}

TEST_F(Job, SecondAndOutputTypefacesAndTheirExtensions) {
  // The empty second archive is filled from the first. The second file's extension is read as
  // three characters across two fields, so af followed by the m of the third gives afm, while the
  // output is ttf whatever extension was typed.
  ASSERT_EQ(read("arc 9999,,9999\ntyp src.zb,kern.af,out.m\nsgr 1000\ncin Key\ncut SJISNum"), 0);
  EXPECT_STREQ(files_.source, "./src.zb");
  EXPECT_STREQ(files_.second, "./kern.afm") << "three characters from extension 2 on";
  EXPECT_STREQ(files_.output, "./out.ttf");
  EXPECT_STREQ(files_.key_column, "Key");
  EXPECT_STREQ(files_.code_column, "SJISNum");
  int status = 0;
  // Reads the same job a second time without running commands again; only the second file's
  // extension differs between the two readers.
  read_tt_job_vtm(files_, settings_, status);
  EXPECT_STREQ(files_.second, "./kern.vtm");
}

TEST_F(Job, CollectionTitle) {
  // The last three characters of the title choose the collection. That changes the output
  // extension and sets os2_option to 1 although ver is 0.
  cmdsys::testing::set_field(iofile.title, "fonts.ttc", true);
  ASSERT_EQ(read("arc 9999\ntyp abc\nsgr 1000"), 0);
  EXPECT_STREQ(files_.output, "./abc.ttc");
  EXPECT_EQ(settings_.os2_option, 1);
}

TEST_F(Job, NameVariant) {
  // The variant comes from the character before the last one, after an underscore: in font_s1 that
  // is s, which gives 2. A variant other than 0 also fills the extra path from the second name.
  ASSERT_EQ(read("arc 9999\ntyp font_s1,other\nsgr 1000"), 0);
  EXPECT_EQ(settings_.name_variant, 2);
  EXPECT_STREQ(files_.extra, "./other.zi");
}

TEST_F(Job, NumericSettingsFromTheirCommands) {
  // Returns a copy, so a result held in s is not changed by a later read into settings_.
  auto settings = [&](const std::string& extra) {
    EXPECT_EQ(read("arc 9999\ntyp abc\nsgr 1000\n" + extra), 0);
    return settings_;
  };
  TtJobSettings s = settings("");
  EXPECT_EQ(s.dropout_threshold, 36);
  EXPECT_EQ(s.dropout_rule, 0);
  EXPECT_EQ(s.kerning_threshold, 0);
  EXPECT_EQ(s.spacing_record, 0);
  EXPECT_EQ(s.x_stem, 0);
  EXPECT_EQ(s.drop_height_list, 0);
  EXPECT_EQ(s.unhinted, 0);
  EXPECT_EQ(s.editable_source, 0);

  // Zero counts as not given and becomes 36, so a threshold of 0 has to be asked for with a
  // negative value.
  EXPECT_EQ(settings("dou 0").dropout_threshold, 36);
  EXPECT_EQ(settings("dou -4").dropout_threshold, 0);
  EXPECT_EQ(settings("dou 72").dropout_threshold, 72);
  EXPECT_EQ(settings("dfu 2").dropout_rule, 2);
  EXPECT_EQ(settings("dfu 5").dropout_rule, 0);
  // The command stores hundredths, 1235, and the job takes the whole part, 12, by integer
  // division.
  EXPECT_EQ(settings("kli 12.345").kerning_threshold, 12);
  EXPECT_EQ(genjob.kerning_threshold, 1235);
  // The stem settings are used only when their list holds exactly one value, so the lists are
  // emptied between cases to keep values from adding up.
  reset_tt_params();
  EXPECT_EQ(settings("xsm 1.5").x_stem, 150);
  reset_tt_params();
  EXPECT_EQ(settings("xsm 1.5,2").x_stem, 0) << "two values";
  reset_tt_params();
  EXPECT_EQ(settings("ysm 0.555").y_stem, 56);
  reset_tt_params();
  s = settings("txs 0.75\ntys 1\nxss 2\nyss 3");
  // Cut-ins and distances come out in 64ths: 0.75 gives 48 and a distance of 2 gives 128.
  EXPECT_EQ(s.x_cut_in, 48);
  EXPECT_EQ(s.y_cut_in, 64);
  EXPECT_EQ(s.x_min_distance, 128);
  EXPECT_EQ(s.y_min_distance, 192);
  reset_tt_params();
  EXPECT_EQ(settings("fhl 1").drop_height_list, 1);
  // Mode 2 switches the drop height list off even though fhl asks for it.
  EXPECT_EQ(settings("fhl 1\nfli 2").drop_height_list, 0);
  s = settings("fli 2");
  EXPECT_EQ(s.editable_source, 1);
  EXPECT_EQ(s.unhinted, 1);
  s = settings("fli 1");
  EXPECT_EQ(s.unhinted, 1);
  EXPECT_EQ(s.editable_source, 0);
  EXPECT_EQ(settings("fli 0").unhinted, 0);
  EXPECT_EQ(settings("fli 7").unhinted, 1);
  EXPECT_EQ(settings("ver 1").os2_option, 1);
  EXPECT_FLOAT_EQ(settings("cto 12.5").tolerance, 12.5f);
}

// A BE record font written through the record-font layer stands in for
// the spacing typeface.
void write_spacing_font(const std::string& path, std::initializer_list<int> numbers) {
  // Each number gets the same small closed outline, since the tests only need the records to exist
  // and be readable.
  rws::RecordFont f(11);
  ASSERT_EQ(f.create(path, "abc", "be"), 0);
  for (int n : numbers) {
    rws::Character c;
    c.add(rws::kStart, 0, 0);
    c.add(rws::kCorner, 100, 0);
    c.add(rws::kCorner, 100, 100);
    c.add(rws::kCorner, 0, 0);
    c.header[rws::kSlotNumber] = static_cast<float>(n);
    int number = n;
    ASSERT_EQ(f.be("WRITE", &number, c, true), 0) << n;
  }
  ASSERT_EQ(f.save(), 0);
  ASSERT_EQ(f.close(), 0);
}

TEST_F(Job, SpacingTypefaceGivesTheLastRecordEndingInEight) {
  // 28 and then 38 are read and the later one replaces the earlier. 48 cannot be read, so it is
  // reported and leaves 38 standing.
  write_spacing_font((dir_ / "abc.sp").string(), {17, 27, 28, 38});
  ASSERT_EQ(read("arc 9999\ntyp abc\nsgr 1000\ntab 17,27,28,38,48"), 0);
  EXPECT_EQ(settings_.spacing_record, 38) << "48 is not in the typeface";
  EXPECT_NE(out_.find("48"), std::string::npos) << "the missing record is reported: " << out_;
}

TEST_F(Job, MissingSpacingTypefaceStopsTheJob) {
  // No abc.sp is written here, so the open fails and its status becomes the status of the job.
  EXPECT_NE(read("arc 9999\ntyp abc\nsgr 1000\ntab 28"), 0);
  EXPECT_EQ(settings_.spacing_record, 0);
  EXPECT_FALSE(out_.empty()) << "rwserr's message";
}

TEST_F(Job, SpacingRecordDecoding) {
  // Directory: length 2 + 6 (block 0, word 8), entries at point words 3 and 6.
  const std::int16_t dir[] = {0, 8, 0, 3, 65, 0, 6, 66};
  const std::int16_t points[] = {0, 8, 10, 11, 12, 20, 21, 22};
  // One slot for each code from 0 to 65534, the range read_spacing_record may write.
  std::vector<std::int32_t> first(65535, 0), second(65535, 0);
  int status = -1;
  // Point words 3 and 6 are indexes 2 and 5. Each code takes the word there and the one two
  // further on: 10 and 12 for code 65, 20 and 22 for code 66.
  read_spacing_record(17, dir, 8, points, 8, first.data(), second.data(), status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(first[65], 10);
  EXPECT_EQ(second[65], 12);
  EXPECT_EQ(first[66], 20);
  EXPECT_EQ(second[66], 22);
  // Cleared so that a value written by the call before cannot be taken for one written by this
  // call.
  std::fill(first.begin(), first.end(), 0);
  read_spacing_record(18, dir, 8, points, 8, first.data(), second.data(), status);
  EXPECT_EQ(first[65], 0) << "only numbers ending in 7";
  // A damaged length never reads past the arrays.
  const std::int16_t bad_dir[] = {30000, 8, 0, 3, 65};
  // The length is cut to the five words given, which leaves one whole entry to look at.
  read_spacing_record(7, bad_dir, 5, points, 8, first.data(), second.data(), status);
}

TEST(Fields, UpperCaseAndLastNonblank) {
  char t[] = "ab c  ";
  upper_case_field(t, 6);
  EXPECT_STREQ(t, "AB C  ");
  // No terminating NUL, because the function must go by the length alone.
  char u[] = {'e', 'n', 'g'};
  upper_case_field(u, 3);
  EXPECT_EQ(std::string(u, 3), "ENG");
  struct Case {
    const char* text;
    int len;
    int last;
  } cases[] = {{"   ", 3, 0}, {"a  ", 3, 0}, {"", 0, 0}, {"ab ", 3, 1}, {"abc", 3, 2}, {"ttc\0  ", 6, 3}};
  // An all-blank or empty text gives 0, the same as a text with one character at index 0. Callers
  // that must tell them apart need a check of their own.
  for (const Case& c : cases) EXPECT_EQ(ftn::last_nonblank(c.text, c.len), c.last) << c.text;
  const char nul_copy[6] = {'a', 'b', '\0', ' ', ' ', ' '};
  EXPECT_EQ(ftn::last_nonblank(nul_copy, 6), 2) << "a NUL counts as non-blank";
}

}  // namespace
}  // namespace orl::truetype
