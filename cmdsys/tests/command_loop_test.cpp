// The command loop, its handlers and the run set-up.
#include <gtest/gtest.h>

#include "cmdsys/command_loop.h"
#include "cmdsys/handlers.h"
#include "cmdsys/reader.h"
#include "cmdsys_fixture.h"
#include "fontfiles/font_header.h"

namespace orl::cmdsys {
namespace {

using testing::CmdsysTest;
using testing::rtrim;
using testing::set_field;
using testing::write_file;

// Takes exactly n characters from a fixed-width field that has no terminator, so padding blanks
// are part of the result and the expected strings must include them, as in "wrxfont   " for a name
// of 10.
std::string field(const char* p, int n) { return std::string(p, static_cast<std::size_t>(n)); }

// Fixture for driving command_loop through real files in the test directory. The title set here
// gives the protocol its name, loop.pro, which one test removes by that name.
class Loop : public CmdsysTest {
 protected:
  void SetUp() override {
    CmdsysTest::SetUp();
    set_field(iofile.title, "loop", false);
  }
  // Writes the text and enters its path as the command file, but opens nothing; the file is opened
  // by a later command_loop call. Calling it again points the next run at another file.
  void command_file(const std::string& name, const std::string& text) {
    write_file(dir_ / name, text);
    set_field(iofile.command, (dir_ / name).string(), true);
  }
  // Copies the first main_count entries. In mode 4 these are pairs of first and last character, so
  // two ranges come out as four numbers.
  std::vector<int> main_list() { return {charsel.main, charsel.main + charsel.main_count}; }
  // Runs the given commands through a command file, one job.
  void run_commands(const std::string& text) {
    // A run line is added but no end, so one call of the loop stops at state 2 with the job ready.
    // Entering with state 0 makes each call begin a new run on the rewritten file.
    command_file("cmds.txt", text + "\nrun\n");
    int state = 0;
    command_loop(state);
    ASSERT_EQ(state, 2);
  }
  int state_ = 0;
};

// Two jobs in one file, each closed by run. The chi after the first run is read as the beginning
// of the second job, and end gives the third call its result.
const char* kHint =
    "arc 9999,9999,9999\ntyp wrxfont.zk,groups.da,wrxfont.zi\nchs 3\nppa 13\nsgr 4\npgr 2048,2048\n"
    "pto  10.0\npsh 1.0\nfli 11\nfst 1\npbm   5.0\nfhl 0\nrun\nchi\n"
    "arc 9999,9999,9999\ntyp wrxfont.zk,groups.da,wrxfont.zi\nppa 25\nchs 3\nsgr 4\npgr 2048,2048\n"
    "pto  10.0\npsh 1.0\nfli 11\nfst 1\npbm   5.0\nrun\nend\n";

// The pipeline's command file of a ZI hinting run, job by job.
TEST_F(Loop, PipelineCommandFileJobByJob) {
  command_file("wrxfont.bef", kHint);
  int state = 0;
  command_loop(state);
  ASSERT_EQ(state, 2);
  EXPECT_EQ(cmdpar.ppa, 13);
  EXPECT_EQ(stempar.grid[0], 2048);
  EXPECT_EQ(stempar.grid[1], 2048);
  // pto is stored as written, while psh and pbm are stored times 100: 1.0 becomes 100 and 5.0
  // becomes 500.
  EXPECT_FLOAT_EQ(stempar.pto, 10.0f);
  EXPECT_FLOAT_EQ(stempar.psh, 100.0f);
  EXPECT_EQ(cmdpar.fli, 11);
  EXPECT_EQ(cmdval.fst, 1);
  EXPECT_FLOAT_EQ(stempar.pbm, 500.0f);
  EXPECT_EQ(stempar.fhl, 0);
  EXPECT_EQ(cmdval.sgr[0], 4);
  EXPECT_EQ(main_list(), std::vector<int>{3});
  EXPECT_EQ(cmdpar.selection_mode, 1);
  EXPECT_EQ(field(tfsel.job.name[0], 10), "wrxfont   ");
  EXPECT_EQ(field(tfsel.job.ext[0], 2), "zk");
  EXPECT_EQ(field(tfsel.job.name[1], 10), "groups    ");
  EXPECT_EQ(field(tfsel.job.ext[1], 2), "da");
  EXPECT_EQ(field(tfsel.job.ext[2], 2), "zi");
  for (int k = 0; k < 3; ++k) EXPECT_EQ(field(tfsel.job.archive[k], 4), "9999");
  // The same state variable goes back in, so reading continues behind the first run line and stops
  // at the second one.
  command_loop(state);
  ASSERT_EQ(state, 2);
  EXPECT_EQ(cmdpar.ppa, 25);
  // Both jobs say chs 3 and chs appends to an existing list, so without the chi between them the
  // list would be 3, 3.
  EXPECT_EQ(main_list(), std::vector<int>{3}) << "chi began the second job";
  // The third call meets the end line: state -1, and unit 12 is closed.
  command_loop(state);
  EXPECT_EQ(state, -1);
  EXPECT_FALSE(unit_is_open(12));
  EXPECT_EQ(out_, "") << "a command file run writes nothing on the terminal";
}

// The group files read as included files of the from-2 typeface.
TEST_F(Loop, IncludedGroupFiles) {
  write_file(dir_ / "measure.bf", "chi\nchg 101,126\nchg 304,326\nchg 1701,1794\nend\n");
  write_file(dir_ / "prep.bf",
             "tvx\nxsm 1.200,30.000\nysm 1.200,30.000\nxcm 1.200,30.000\nycm 1.200,30.000\nslm 1.200,30.000\n"
             "xbm 150.000,200.000\nybm 150.000,200.000\nend\n");
  init_defaults();
  int arcs[3] = {9999, 9999, 9999};
  int n = 16;
  exec_arc(n, arcs);
  char names[30], exts[6];
  // The three typefaces lie side by side, names in steps of 10 characters and extensions in steps
  // of 2. Offset 10 and the third and fourth extension characters therefore fill the second
  // typeface, and the other two stay blank.
  std::memset(names, ' ', 30);
  std::memcpy(names + 10, "measure", 7);
  std::memcpy(exts, "  bf  ", 6);
  exec_typ(n, names, exts);
  int status = 0;
  include_command_file(status, 1, 0);
  EXPECT_EQ(status, -1);
  // The chg pairs are kept as typed, in mode 4, the mode for ranges.
  EXPECT_EQ(main_list(), (std::vector<int>{101, 126, 304, 326, 1701, 1794}));
  EXPECT_EQ(cmdpar.selection_mode, 4);
  // The three trailing blanks matter: all 7 characters of "measure" must be overwritten, or the
  // name would become "prepure".
  std::memcpy(names + 10, "prep   ", 7);
  exec_typ(n, names, exts);
  // The status is already -1 from the first file, so the stem values checked below are what shows
  // that this file was read to its end.
  include_command_file(status, 1, 0);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(stempar.n_xsm, 2);
  // Stem values are stored times 100: 1.200 becomes 120 and 30.000 becomes 3000.
  EXPECT_FLOAT_EQ(stempar.xsm[0], 120.0f);
  EXPECT_FLOAT_EQ(stempar.xsm[1], 3000.0f);
  EXPECT_EQ(stempar.n_slm, 2);
  EXPECT_FLOAT_EQ(stempar.ybm[0], 15000.0f);
  EXPECT_FLOAT_EQ(stempar.ybm[1], 20000.0f);
  EXPECT_FALSE(unit_is_open(29));
  // A missing included file: message 155, status -10, unit closed.
  std::memcpy(names + 10, "missing", 7);
  exec_typ(n, names, exts);
  include_command_file(status, 1, 0);
  EXPECT_EQ(status, -10);
  EXPECT_FALSE(unit_is_open(29));
  EXPECT_NE(out_.find("!f155! file ./missing.bf"), std::string::npos);
}

TEST_F(Loop, IncludedFileIgnoresIniAndUndoesEcho) {
  // The file has a run in the middle and no end line, so it takes two calls to read and finishes
  // by running out of lines.
  write_file(dir_ / "inc.da", "ini\nl\npsh 2\nrun\nxsm 5\n");
  // The second typeface is set directly in the job record here, without exec_arc and exec_typ, so
  // the fields must be padded to their full widths by hand.
  std::memcpy(tfsel.job.archive[1], "9999", 4);
  std::memcpy(tfsel.job.name[1], "inc       ", 10);
  std::memcpy(tfsel.job.ext[1], "da", 2);
  stempar.pbm = 42.0f;
  // 7 is none of the results checked for an include, so finding it again afterwards shows that run
  // did not touch the status.
  int status = 7;
  include_command_file(status, 1, 0);
  EXPECT_EQ(status, 7) << "run leaves the status as it was";
  EXPECT_EQ(cmdpar.echo, 0);
  EXPECT_FLOAT_EQ(stempar.pbm, 42.0f) << "ini is ignored";
  EXPECT_FLOAT_EQ(stempar.psh, 200.0f);
  EXPECT_TRUE(unit_is_open(29)) << "after run the file is read on by the next call";
  // Reading resumes at xsm 5, the line after run. The file then ends without an end line, which
  // gives -2 where an end line gives -1.
  include_command_file(status, 0, 1);
  EXPECT_EQ(status, -2);
  EXPECT_FLOAT_EQ(stempar.xsm[0], 500.0f);
  EXPECT_FALSE(unit_is_open(29));
  // Commands come from unit 12 again once the included file on unit 29 is finished.
  EXPECT_EQ(iounit.command, 12);
}

TEST_F(Loop, JobsCarryTypefacesAndArchives) {
  // Each job names only what changes: the second gives a new archive and the third a new typeface,
  // and what they leave out is carried over from the job before.
  command_file("jobs.txt",
               "arc 1,2,3\ntyp a.zi,b.zi,c.zi\nrun\narc 7\nrun\ntyp x.zi\nrun");  // no end, no final break
  int state = 0;
  command_loop(state);
  EXPECT_EQ(state, 2);
  command_loop(state);
  EXPECT_EQ(state, 2);
  // Archive numbers are stored as four digits with leading zeros, so 7 becomes 0007.
  EXPECT_EQ(field(tfsel.job.archive[0], 4), "0007");
  EXPECT_EQ(field(tfsel.job.archive[1], 4), "    ") << "arc replaces all three";
  EXPECT_EQ(field(tfsel.job.name[1], 10), "b         ") << "names of the first job";
  command_loop(state);
  EXPECT_EQ(state, 2);
  EXPECT_EQ(field(tfsel.job.name[0], 10), "x         ");
  EXPECT_EQ(field(tfsel.job.archive[0], 4), "0007");
  // The last run had no line break behind it and was still carried out. A further call finds no
  // more input and returns -2, with the job record left as it was.
  command_loop(state);
  EXPECT_EQ(state, -2) << "the end of the file after the last run";
  EXPECT_EQ(field(tfsel.job.name[0], 10), "x         ");
  EXPECT_FALSE(unit_is_open(12));
}

// A command file that cannot be used ends the run with state -3 and
// message 155; the same process then runs a good file.
TEST_F(Loop, MissingOrEmptyCommandFile) {
  for (const char* kind : {"missing", "empty"}) {
    SCOPED_TRACE(kind);
    // Each pass begins with a fresh protocol, and loop.pro is removed at the end of the pass, so
    // the messages found for the empty file cannot come from the missing one.
    protocol_reset();
    if (std::string(kind) == "empty") {
      command_file("empty.txt", "");
    } else {
      set_field(iofile.command, (dir_ / "nowhere.txt").string(), true);
    }
    int state = 0;
    command_loop(state);
    EXPECT_EQ(state, -3);
    protocol_close();
    EXPECT_NE(protocol_text().find("!f155! file "), std::string::npos);
    // The record holds 20 columns of the name: the path follows whole.
    const std::string whole = std::string(kind) == "empty" ? (dir_ / "empty.txt").string() : (dir_ / "nowhere.txt").string();
    EXPECT_NE(protocol_text().find("file not opened: " + whole + "\n"), std::string::npos) << protocol_text();
    for (int u : {4, 12, 14, 29}) EXPECT_FALSE(unit_is_open(u)) << u;
    std::filesystem::remove(dir_ / "loop.pro");
  }
  command_file("good.txt", "ppa 7\nrun\nend\n");
  // Entering with the -3 left by a failed run begins a new run, just as 0 does.
  int state = -3;
  command_loop(state);
  EXPECT_EQ(state, 2);
  EXPECT_EQ(cmdpar.ppa, 7);
  command_loop(state);
  EXPECT_EQ(state, -1);
  for (int u : {12, 14, 29}) EXPECT_FALSE(unit_is_open(u)) << u;
  // A parameter file that cannot be opened is refused the same way.
  command_file("good2.txt", "run\n");
  // The command file itself is good here, so the run fails on the parameter file alone, and unit
  // 12 must still be closed afterwards.
  set_field(iofile.parameter, (dir_ / "nopar.cha").string(), true);
  state = 0;
  command_loop(state);
  EXPECT_EQ(state, -3);
  EXPECT_FALSE(unit_is_open(12));
}

TEST_F(Loop, ParameterFileSelection) {
  write_file(dir_ / "layout.cha", "65\n66\n");
  write_file(dir_ / "values.zup", "x\n");
  // A .cha file sets selection mode 3, whereas after a .zup file the mode is still -1. Both leave
  // parameter_state at 1.
  struct Case {
    const char* file;
    int mode;
  } cases[] = {{"layout.cha", 3}, {"values.zup", -1}};
  for (const auto& c : cases) {
    command_file("c.txt", "run\n");
    set_field(iofile.parameter, (dir_ / c.file).string(), true);
    // Set back before every case, since the 3 from the .cha file would otherwise still be there
    // when the .zup file is checked.
    cmdpar.selection_mode = -1;
    int state = 0;
    command_loop(state);
    EXPECT_EQ(state, 2);
    EXPECT_EQ(cmdpar.parameter_state, 1);
    EXPECT_EQ(cmdpar.selection_mode, c.mode) << c.file;
    // After state 2 the run is still in progress and its files stay open, so units 12 and 14 are
    // closed by hand before the next case.
    unit_close(12);
    unit_close(14);
  }
}

TEST_F(Loop, TerminalRunsWithoutOperator) {
  // Standard input is a pipe that never delivers: nothing may wait on it.
  int fds[2];
  // The write end stays open in this process, so a read from the pipe would block instead of
  // reporting the end of input. A loop that waits for the terminal would therefore hang the test.
  ASSERT_EQ(pipe(fds), 0);
  int saved_stdin = dup(0);
  ASSERT_EQ(dup2(fds[0], 0), 0);
  // Puts the real standard input back when the test is left by any path, including a failed
  // assertion. The saved descriptor must be copied back to 0 before it is closed.
  struct Restore {
    int saved, a, b;
    ~Restore() {
      dup2(saved, 0);
      close(saved);
      close(a);
      close(b);
    }
  } restore{saved_stdin, fds[0], fds[1]};
  // A blank command path: the terminal, which has no input: the input ends.
  int state = 0;
  command_loop(state);
  EXPECT_EQ(state, -2);
  EXPECT_NE(out_.find("tormane version 4.0 dialog"), std::string::npos);
  // `man` switches to the terminal, where the input ends at the next read.
  command_file("man.txt", "man\nppa 3\nrun\n");
  state = 0;
  command_loop(state);
  EXPECT_EQ(state, -2);
  EXPECT_EQ(cmdpar.ppa, 0);
  // A rejected line in a command file ends the input at once.
  command_file("bad.txt", "run now\nppa 4\nrun\n");
  state = 0;
  command_loop(state);
  EXPECT_EQ(state, -2);
  EXPECT_EQ(cmdpar.ppa, 0);
}

TEST_F(Loop, StateKeptAcrossRunsOfOneProcess) {
  run_commands("ptw 1 2 3 4");
  EXPECT_EQ(cmdval.ptw_given, 1);
  out_.clear();
  // ptw and txs are given in separate runs, each started with state 0, to show what outlives a
  // run.
  run_commands("txs 5");
  EXPECT_NE(out_.find("Command ptw + additional txs,tys,txc,tyc not allowed."), std::string::npos)
      << "the ptw-given flag is never cleared";
  // txs 5 is refused and not stored: it would have given 500. The one entry is still the first ptw
  // value, 1 times 100.
  EXPECT_EQ(stempar.n_txs, 1);
  EXPECT_FLOAT_EQ(stempar.txs[0], 100.0f);
  run_commands("xsm 1 2 3");
  run_commands("ini");
  EXPECT_EQ(stempar.n_xsm, 3) << "ini keeps the stem counts";
  EXPECT_EQ(stempar.xsm[0], 0.0f);
}

TEST_F(Loop, UnhandledGroupGivesMessage89) {
  terminal_script({"1"});
  // The helper also asserts state 2, so the job goes on to its run line after message 89.
  run_commands("mar 1");
  EXPECT_NE(out_.find("!f089! illegal command or parameters"), std::string::npos);
}

// Uses no fixture, so the units are set up here by hand.
TEST(CharSelected, ListAndRanges) {
  init_units();
  // main_count counts numbers, not ranges: four entries make the two ranges 65 to 90 and 97 to
  // 122.
  charsel.main_count = 4;
  int ranges[4] = {65, 90, 97, 122};
  std::copy(ranges, ranges + 4, charsel.main);
  cmdpar.selection_mode = 4;
  struct Case {
    int number, result, moved;
  } cases[] = {{64, 1, 64}, {65, 0, 65}, {80, 0, 80}, {91, 1, 96}, {97, 0, 97}, {122, 0, 122}, {123, 2, 123}, {1, 1, 64}};
  for (const auto& c : cases) {
    int n = c.number, r = -1;
    char_selected(n, r);
    EXPECT_EQ(r, c.result) << c.number;
    EXPECT_EQ(n, c.moved) << c.number;
  }
  cmdpar.selection_mode = 2;  // all but the list
  // 90 is in the list and is now rejected, while 91 is not in it and is accepted.
  int n = 90, r = -1;
  char_selected(n, r);
  EXPECT_EQ(r, 1);
  n = 91;
  char_selected(n, r);
  EXPECT_EQ(r, 0);
  cmdpar.selection_mode = 0;
  char_selected(n, r);
  EXPECT_EQ(r, 0);
}

TEST(BuildTypefaceHeader, NameDatesAndLengths) {
  std::vector<std::int16_t> src(200, 0), dst(200, -1);
  // The header counts words from 1, so word w sits at index w - 1. Word 2 holds b = 60, which puts
  // c at word 62, index 61. With c = 5 the block behind it covers words 63 to 67.
  src[1] = 60;  // b
  // Every word gets its own number as its value, so a word copied from the source can be told from
  // one that was set anew.
  for (int w = 3; w <= 61; ++w) src[w - 1] = static_cast<std::int16_t>(w);
  src[61] = 5;  // c (word b + 2)
  for (int w = 63; w <= 67; ++w) src[w - 1] = static_cast<std::int16_t>(1000 + w);
  int status = -1;
  build_typeface_header(src.data(), "ROMAN     ", "ab", dst.data(), 10, 2, 200, status);
  ASSERT_EQ(status, 0);
  // The blanks after the name are dropped before the extension is joined on with a dot, and the
  // result is padded to 14 characters, 7 words starting at word 4.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(dst.data() + 3), 14), "ROMAN.ab      ");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(dst.data() + 49), 2), "ab");
  int d, m, y;
  rws_today(&d, &m, &y);
  EXPECT_EQ(dst[50], d);
  EXPECT_EQ(dst[51], m);
  EXPECT_EQ(dst[55], y);
  // The source had 59 here, so the word is cleared and not copied.
  EXPECT_EQ(dst[58], 0);
  EXPECT_EQ(dst[62], 1063);
  EXPECT_EQ(dst[66], 1067) << "word b+c+2 copied from the source";
  // Three words are added behind the copied part, which ends at word b + c + 2 = 67. Word 1 then
  // holds the new total, 70.
  EXPECT_EQ(dst[67], 3);
  EXPECT_EQ(dst[68], 1);
  EXPECT_EQ(dst[69], 1024);
  EXPECT_EQ(dst[0], 70);
  // Lengths from a damaged header do not run past the buffers.
  src[1] = 5000;
  std::vector<std::int16_t> before = dst;
  build_typeface_header(src.data(), "ROMAN     ", "ab", dst.data(), 10, 2, 200, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(dst, before);
}

// Calls the handlers directly, without a command loop. They take the command number by reference
// and set it to -1 to end the input, which is why the helpers return it.
class Handlers : public CmdsysTest {
 protected:
  int names_[80];
  int ints_[20] = {};
  float reals_[20] = {};
  // Unused places are filled with -1, which marks the end of the names, so a shorter list never
  // picks up names from an earlier call.
  int select(int number, std::vector<int> names) {
    std::fill(std::begin(names_), std::end(names_), -1);
    std::copy(names.begin(), names.end(), names_);
    exec_char_selection(number, names_);
    return number;
  }
  // Unused places are 0, which stands for a value not given. ints_ is not cleared, so a test can
  // set it before calling.
  int stem(int number, std::vector<float> reals) {
    std::fill(std::begin(reals_), std::end(reals_), 0.0f);
    std::copy(reals.begin(), reals.end(), reals_);
    exec_stem_params(number, ints_, reals_);
    return number;
  }
  int dialog(int number, int i1) {
    ints_[0] = i1;
    exec_dialog_commands(number, ints_);
    return number;
  }
  std::vector<int> main_list() { return {charsel.main, charsel.main + charsel.main_count}; }
};

TEST_F(Handlers, CharacterSelection) {
  select(11, {1, 2, 3});
  select(11, {4, 5});
  EXPECT_EQ(main_list(), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(cmdpar.selection_mode, 1);
  select(12, {7});
  EXPECT_EQ(main_list(), std::vector<int>{7}) << "che after chs starts afresh";
  EXPECT_EQ(cmdpar.selection_mode, 2);
  select(23, {65, 90, 97, 122});
  // Excluding characters from ranges cuts the ranges: 70 splits 65 to 90 into 65 to 69 and 71 to
  // 90, and 97 moves the start of the second range to 98.
  select(12, {70, 97});
  EXPECT_EQ(main_list(), (std::vector<int>{65, 69, 71, 90, 98, 122}));
  select(9, {});
  select(23, {100, 120});
  // A range given backwards is turned round, and it is sorted in before the 100 to 120 entered
  // earlier.
  select(23, {20, 10});
  EXPECT_EQ(main_list(), (std::vector<int>{10, 20, 100, 120}));
  // 10 and 11 are taken off the front and 20 off the back, so 10 to 20 shrinks to 12 to 19.
  select(12, {10, 11, 20});
  EXPECT_EQ(main_list(), (std::vector<int>{12, 19, 100, 120}));
  // A target start beyond 65534 with the range span: message 4, "end" ends.
  cmdpar.command_file = 1;
  EXPECT_EQ(select(23, {65500}), -1);
  EXPECT_NE(out_.find("!f004! illegal character name"), std::string::npos);
  // One name alone adds no range; it goes into the second list.
  select(23, {200});
  EXPECT_EQ(charsel.second_count, 1);
  EXPECT_EQ(charsel.second[0], 200);
  // `chs` without names leaves nothing selected.
  select(11, {});
  EXPECT_EQ(cmdpar.selection_mode, -1);
  // `sea` is `cha`; every selection command clears the rnr word.
  cmdpar.rnr = 9;
  select(13, {});
  EXPECT_EQ(cmdpar.selection_mode, 0);
  EXPECT_EQ(cmdpar.rnr, 0);
}

TEST_F(Handlers, SelectionOverflowEndsTheInput) {
  // 1600 is 40 commands of 40 names, so the last accepted command fills the list exactly. The same
  // 40 names are sent every time, and repeats take up space like new ones.
  iounit.selection_capacity = 1600;
  std::vector<int> forty(40);
  for (int k = 0; k < 40; ++k) forty[k] = k;
  for (int k = 0; k < 40; ++k) ASSERT_EQ(select(11, forty), 11);
  EXPECT_EQ(charsel.main_count, 1600);
  EXPECT_EQ(select(11, {1}), -1) << "a full list gives warning 7 at once";
  EXPECT_NE(out_.find("?f007? character name list overflow"), std::string::npos);
  EXPECT_EQ(charsel.main_count, 1600);
}

TEST_F(Handlers, DialogueCommands) {
  // -1 marks an archive that is not given and becomes four blanks. A number with more than four
  // digits, such as 12345, shows as four asterisks.
  int arcs[3] = {5, 123, -1};
  int n = 16;
  exec_arc(n, arcs);
  EXPECT_EQ(field(tfsel.job.archive[0], 4), "0005");
  EXPECT_EQ(field(tfsel.job.archive[1], 4), "0123");
  EXPECT_EQ(field(tfsel.job.archive[2], 4), "    ");
  arcs[0] = 12345;
  exec_arc(n, arcs);
  EXPECT_EQ(field(tfsel.job.archive[0], 4), "****");
  // 10 is not taken as the page length and 60 is in force, while 30 is accepted.
  dialog(30, 10);
  EXPECT_EQ(protst.page_length, 60);
  dialog(30, 30);
  EXPECT_EQ(protst.page_length, 30);
  // prp 1, then prp 2 before anything was written: nothing opens until a message.
  dialog(19, 1);
  EXPECT_EQ(protst.state, -1);
  write_message({}, {}, {}, 45, 3);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "loop.pro"));
  dialog(19, 2);
  EXPECT_EQ(protst.state, 0);
  EXPECT_FALSE(std::filesystem::exists(dir_ / protocol_file_name()));
  write_message({}, {}, {}, 45, 3);
  EXPECT_TRUE(std::filesystem::exists(dir_ / protocol_file_name()));
  dialog(18, 1);
  EXPECT_EQ(cmdpar.output_mode, 1);
  // 5 is not taken, and the mode stays at 1.
  dialog(18, 5);
  EXPECT_EQ(cmdpar.output_mode, 1);
  // man and rcf in the wrong place.
  cmdpar.output_mode = 2;
  cmdpar.command_file = 0;
  dialog(4, 0);
  EXPECT_NE(out_.find("!f022!"), std::string::npos);
  dialog(17, 0);
  EXPECT_NE(out_.find("!f085! no command file specified"), std::string::npos);
  cmdpar.parameter_state = 2;
  dialog(28, 0);
  EXPECT_NE(out_.find("!f086!"), std::string::npos);
  // pus keeps the from-1 typefaces, at most 20.
  std::memcpy(tfsel.job.name[0], "ROMAN     ", 10);
  dialog(300, -1);
  for (int k = 0; k < 25; ++k) dialog(300, 0);
  EXPECT_EQ(cmdval.push_count, 20);
  EXPECT_EQ(field(cmdval.push[19].name, 10), "ROMAN     ");
}

TEST_F(Handlers, TypefaceFunctions) {
  // The first parameter picks the variant of a command: 20 with 0 gives function 1 and with 1
  // gives function 8, under the same headline. A null headline means that nothing may be printed.
  struct Case {
    int number, i1, function;
    const char* headline;
  } cases[] = {
      {20, 0, 1, "** delete **"}, {20, 1, 8, "** delete **"}, {64, 1, 0, nullptr}, {64, 0, 9, "** reorg **"},
      {68, 3, 315, "* fill typeface header *"}, {242, 1, 14, "**  list tape  **"}, {93, 0, 26, "Fiskel-K"},
  };
  for (const auto& c : cases) {
    // Cleared for each case, because the two delete cases share a headline and the reorg case
    // expects no output.
    out_.clear();
    int n = c.number;
    ints_[0] = c.i1;
    exec_typeface_functions(n, ints_, reals_, nullptr);
    EXPECT_EQ(cmdpar.function, c.function) << c.number;
    if (c.headline != nullptr) {
      EXPECT_NE(out_.find(c.headline), std::string::npos) << c.number;
    } else {
      EXPECT_EQ(out_, "") << "reo 1 writes no headline";
    }
  }
  char text[80];
  std::memset(text, ' ', 80);
  std::memcpy(text, "2026 release", 12);
  int n = 50;
  exec_typeface_functions(n, ints_, reals_, text);
  EXPECT_EQ(cmdpar.function, 35);
  EXPECT_EQ(rtrim(field(cmdtext.dat, 80)), "2026 release");
  ints_[0] = 2;
  n = 24;
  exec_typeface_functions(n, ints_, reals_, nullptr);
  EXPECT_EQ(cmdpar.ssc, 1);
  EXPECT_EQ(cmdpar.ssc2, 1);
}

TEST_F(Handlers, StemLists) {
  // For this list a zero ends the input, so the 120 behind it is not taken and two stems remain.
  stem(108, {80.0f, 95.5f, 0.0f, 120.0f});
  EXPECT_EQ(stempar.n_xsm, 2);
  EXPECT_FLOAT_EQ(stempar.xsm[0], 8000.0f);
  EXPECT_FLOAT_EQ(stempar.xsm[1], 9550.0f);
  stem(270, {});
  EXPECT_EQ(stempar.n_xsm, 0);
  // 60 values in four commands of 15, then 41 more: full at 100.
  std::vector<float> fifteen(15, 10.0f), twenty(20, 20.0f);
  for (int k = 0; k < 4; ++k) ASSERT_EQ(stem(108, fifteen), 108);
  EXPECT_EQ(stem(108, twenty), 108);
  EXPECT_EQ(stem(108, twenty), 108) << "exactly full";
  EXPECT_EQ(stem(108, {1.0f}), -1) << "the 41st value overflows";
  EXPECT_EQ(stempar.n_xsm, 100);
  // Free texts show their first 78 characters.
  EXPECT_NE(out_.find(std::string("Too many straight x-stems specified. Entries from xsm,.. are summed up like chs")
                          .substr(0, 78)),
            std::string::npos);
  EXPECT_NE(out_.find("Use command tvx which works like chi for character input:"), std::string::npos);
  EXPECT_NE(out_.find("All previous entries for xsm,xss,ysm,yss,...ycm,ycs,slm,sls will be deleted"),
            std::string::npos);
  // pts with one value fills all 100 entries.
  stem(107, {7.0f});
  EXPECT_FLOAT_EQ(stempar.pts[99], 700.0f);
  EXPECT_FLOAT_EQ(stempar.pts_value, 700.0f);
  // tsl given twice keeps only the second command's values.
  stem(284, {1.0f, 2.0f, 3.0f});
  // Here a zero is skipped and does not end the list: 4, 0, 5 is stored as 400 and 500. The third
  // place is 0 again, not the 300 of the first command.
  stem(284, {4.0f, 0.0f, 5.0f});
  EXPECT_EQ(stempar.n_tsl, 2);
  EXPECT_FLOAT_EQ(stempar.tsl[0], 400.0f);
  EXPECT_FLOAT_EQ(stempar.tsl[1], 500.0f);
  EXPECT_FLOAT_EQ(stempar.tsl[2], 0.0f);
  // The values are not stored in the order typed: the third goes to place 0 and the first to place
  // 3, both times 100.
  stem(103, {1.0f, 2.0f, 3.0f});
  EXPECT_FLOAT_EQ(stempar.pba[0], 300.0f);
  EXPECT_FLOAT_EQ(stempar.pba[3], 100.0f);
  // pgr and bos refuse bad values with a question; "end" ends the input.
  terminal_script({""});
  cmdpar.command_file = 1;
  ints_[0] = 0;
  EXPECT_EQ(stem(101, {}), -1);
  EXPECT_NE(out_.find("!f047! illegal grid specification"), std::string::npos);
}

TEST_F(Handlers, SingleValues) {
  int n = 73;
  ints_[0] = 3;
  exec_group_11(n, ints_, reals_);
  n = 74;
  reals_[0] = 2.5f;
  exec_group_11(n, ints_, reals_);
  EXPECT_FLOAT_EQ(cmdval.usc_sbl.sbl, 250.0f);
  n = 63;
  reals_[0] = 45.0f;
  exec_group_7(n, ints_, reals_);
  EXPECT_FLOAT_EQ(cmdpar.ian, 1.0f);
  // The value is stored squared: 30 gives 900. Zero is replaced by 40, which gives 1600.
  n = 158;
  reals_[0] = 0.0f;
  exec_group_7(n, ints_, reals_);
  EXPECT_FLOAT_EQ(cmdval.ttp, 1600.0f);
  reals_[0] = 30.0f;
  exec_group_7(n, ints_, reals_);
  EXPECT_FLOAT_EQ(cmdval.ttp, 900.0f);
  // 5 is not accepted and is stored as -1, while 12 is kept.
  n = 224;
  ints_[0] = 5;
  exec_group_22(n, ints_, reals_, nullptr);
  EXPECT_EQ(cmdval.fst, -1);
  ints_[0] = 12;
  exec_group_22(n, ints_, reals_, nullptr);
  EXPECT_EQ(cmdval.fst, 12);
  n = 91;
  ints_[0] = 11;
  ints_[1] = 1;
  exec_group_11(n, ints_, reals_);
  EXPECT_EQ(cmdpar.fli, 11);
  EXPECT_EQ(cmdval.fli_switch, 1);
  EXPECT_EQ(cmdval.fli_second, 100);
  // One command sets both pto and uto, and neither is scaled by 100.
  n = 144;
  reals_[0] = 3.0f;
  exec_group_18(n, ints_, reals_);
  EXPECT_FLOAT_EQ(stempar.pto, 3.0f);
  EXPECT_FLOAT_EQ(cmdval.uto, 3.0f);
  // reals_ still holds values from the calls above and must be cleared. The count runs to the last
  // value that is not zero, gaps included: places 0 and 4 give 5.
  n = 60;
  std::fill(std::begin(reals_), std::end(reals_), 0.0f);
  reals_[0] = 1.0f;
  reals_[4] = 2.0f;
  exec_group_7(n, ints_, reals_);
  EXPECT_EQ(cmdpar.nba, 5);
  n = 231;
  ints_[0] = 99;
  exec_group_23(n, ints_, reals_);
  EXPECT_EQ(cmdval.asl, 99);
}

// A stand-in generator that records the calls.
std::vector<std::string>* g_calls = nullptr;
int g_final_state = 2;

TEST_F(Loop, CallTt1RunsTheGeneratorInOrder) {
  std::vector<std::string> calls;
  g_calls = &calls;
  TtGenerator g;
  g.reset_params = [] { g_calls->push_back("reset"); };
  // The loop receives 1 in the first word of the record and returns its state in the same word.
  g.command_loop = [](int* record) {
    g_calls->push_back("loop " + std::to_string(record[0]));
    record[0] = g_final_state;
  };
  g.tt1 = [](MsgProcedure, void*) {
    g_calls->push_back("tt1");
    return 0;
  };
  g.zbtt = [](MsgProcedure, void*) {
    g_calls->push_back("zbtt");
    return 0;
  };
  install_tt_generator(g);
  call_tt1(nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"reset", "loop 1", "tt1"}));
  calls.clear();
  g_final_state = -2;
  call_zbtt(nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"reset", "loop 1"})) << "no conversion after a negative state";
  // Once the generator is removed the call is answered with a message, on the terminal and in the
  // protocol.
  remove_tt_generator();
  call_tt1(nullptr);
  EXPECT_NE(out_.find("TrueType generation is not available in this program"), std::string::npos);
  EXPECT_NE(protocol_text().find("TrueType generation is not available in this program"), std::string::npos);
  // calls is local to this test, so the global pointer must not outlive it.
  g_calls = nullptr;
}

}  // namespace
}  // namespace orl::cmdsys
