// The generators' command groups: checks and storage as the command files
// of the suite's tools expect them.
#include <gtest/gtest.h>

#include <string>

#include "cmdsys/cmdtab.h"
#include "cmdsys/cmdtab_data.h"
#include "truetype/job/tests/tt_fixture.h"
#include "truetype/job/tt_params.h"

namespace orl::truetype {
namespace {

using namespace orl::cmdsys;
using testing::TtJobTest;

// Each test feeds command lines through the loop and then looks at the shared blocks and at the
// messages in out_. The output adds up over several calls unless a test clears it.
class Params : public TtJobTest {
 protected:
  // Runs the commands (ended by "run") and expects the loop to reach it.
  void commands(const std::string& text, int expected_state = 2) {
    // A failed assertion here leaves only this helper, so the checks after it in the test still
    // run.
    ASSERT_EQ(run(text + "\nrun\n"), expected_state) << out_;
  }
  bool said(const std::string& tag) const { return out_.find(tag) != std::string::npos; }
};

TEST(ParamTables, EveryCommandOfTheGeneratorGroupsHasItsRow) {
  // These are the groups that tt_command_loop passes to exec_tt_group through its default case;
  // the others have a case of their own there.
  const int own[] = {1, 5, 9, 10, 12, 14, 15, 16, 17, 21, 24, 25, 26, 27, 28, 29, 30, 31};
  for (int n = 1; n <= kCommandCount; ++n) {
    const int g = command_group(n);
    const bool generator_group = std::find(std::begin(own), std::end(own), g) != std::end(own);
    const char kind = tt_command_kind(n);
    if (!generator_group) {
      EXPECT_EQ(kind, 0) << n;
      continue;
    }
    // Commands count from 1 and the table from 0. The fourth character of an entry is the kind
    // expected of the generators' table.
    EXPECT_EQ(kind, data::kCommandEntries[n - 1][3]) << "command " << n << " " << data::kCommandEntries[n - 1];
  }
}

TEST_F(Params, FhlOutOfRangeIsReportedAndKept) {
  // The message does not end the input, so run is still reached with the value 7 stored.
  commands("fhl 7");
  EXPECT_EQ(stempar.fhl, 7);
  EXPECT_EQ(genjob.fhl_given, 1);
  EXPECT_TRUE(said("!f166! illegal operation mode, command: fhl")) << out_;
  EXPECT_TRUE(said("fhl")) << out_;
}

TEST_F(Params, RecordLists) {
  // The 0 ends the list, so 37 is dropped and two records stay. The next tab appends 47 as the
  // third, and tai empties both lists.
  ASSERT_EQ(run("tab 17,27,0,37\nrun\ntab 47\ntat 5,6\nrun\ntai\nrun\n"), 2);
  EXPECT_EQ(genjob.n_tab, 2);
  EXPECT_EQ(genjob.tab[0], 17);
  EXPECT_EQ(genjob.tab[1], 27);
  // State 2 makes the following calls go on in the same command file after the run just read.
  int state = 2;
  tt_command_loop(state);
  EXPECT_EQ(genjob.n_tab, 3);
  EXPECT_EQ(genjob.tab[2], 47);
  EXPECT_EQ(genjob.n_tat, 2);
  tt_command_loop(state);
  EXPECT_EQ(genjob.n_tab, 0);
  EXPECT_EQ(genjob.n_tat, 0);
}

TEST_F(Params, TabKeepsTwentyOfTwentyOne) {
  // 15 and 6 values make 21. The second command appends, and its last value, 21, finds no room.
  commands("tab 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15\ntab 16,17,18,19,20,21");
  ASSERT_EQ(genjob.n_tab, 20);
  EXPECT_EQ(genjob.tab[19], 20);
}

TEST_F(Params, KerningThresholdRounded) {
  // 12.345 is 1234.5 hundredths and goes up to 1235; -0.005 is -0.5 and goes to -1.
  commands("kli 12.345");
  EXPECT_EQ(genjob.kerning_threshold, 1235);
  commands("kli -0.005");
  EXPECT_EQ(genjob.kerning_threshold, -1) << "halves away from zero";
}

TEST_F(Params, RnrSetsTheSharedWords) {
  commands("l\np\nrnr 5");
  EXPECT_EQ(cmdpar.rnr, 5);
  EXPECT_EQ(cmdpar.echo, 0);
  EXPECT_EQ(cmdpar.protocol, -8);
  EXPECT_EQ(cmdpar.iex, -8);
  EXPECT_EQ(cmdpar.selection_mode, -1);
  // With four values given, echo, protocol and iex take the last three of them. The 300 is not
  // kept: rnr ends as 1.
  commands("rnr 300,1,1,-7");
  EXPECT_EQ(cmdpar.rnr, 1);
  EXPECT_EQ(cmdpar.echo, 1);
  EXPECT_EQ(cmdpar.protocol, 1);
  EXPECT_EQ(cmdpar.iex, -7);
}

TEST_F(Params, OutputModeIsChosenOnce) {
  // Message 31 asks; a command file without an operator ends the input.
  EXPECT_EQ(run("zp\nzt\nrun\n"), -2);
  EXPECT_EQ(cmdpar.gen_format, 1);
  EXPECT_TRUE(said("!f031! change of function illegal")) << out_;
  commands("ini\nps");
  EXPECT_EQ(cmdpar.gen_format, 3);
}

TEST_F(Params, NameListOfSixCharacterNames) {
  // defghij has seven characters, one too many. The name before it has already been stored, which
  // is why the count is 1 in spite of the message.
  EXPECT_EQ(run("ch3 abc,defghij\nrun\n"), -2) << "message 4 ends the command input";
  EXPECT_TRUE(said("!f004! illegal character name")) << out_;
  ASSERT_EQ(genjob.n_ch3, 1);
  EXPECT_EQ(genjob.ch3_mode, 1);
  EXPECT_EQ(cmdpar.selection_mode, 1);
  // "   abc": blank, blank; blank, 'a'; 'b', 'c'; then the end word.
  EXPECT_EQ(genjob.ch3[0][0], 0x2020);
  // Names stand right-justified in six characters, two to a word with the first in the low byte.
  EXPECT_EQ(genjob.ch3[0][1], 'a' * 256 + ' ');
  EXPECT_EQ(genjob.ch3[0][2], 'c' * 256 + 'b');
  EXPECT_EQ(genjob.ch3[0][3], 0xFFFF);
  // A second ch3 in list mode appends; "x,y," gives two more names.
  commands("ch3 abc\nch3 x,y,");
  EXPECT_EQ(genjob.n_ch3, 3);
}

TEST_F(Params, NameListOverflowEndsTheInput) {
  genjob.ch3_mode = 1;
  cmdpar.selection_mode = 1;
  // One free place: a takes it and b overflows, so the count stops at the capacity.
  genjob.n_ch3 = kSelectionCapacity - 1;
  command_file("ch3 a,b\nrun\n");
  int state = 2;  // keep the values set above
  cmdpar.command_file = 1;
  // An entry with state 2 does not assign units, so the test has to open unit 12 and name it as
  // the command unit itself. The flag set above also keeps the banner out.
  ASSERT_EQ(unit_open(12, (dir_ / "job.cmd").string(), OpenMode::kOld), 0);
  iounit.command = 12;
  tt_command_loop(state);
  EXPECT_EQ(state, -2);
  EXPECT_EQ(genjob.n_ch3, kSelectionCapacity);
  EXPECT_TRUE(said("?f007? character name list overflow")) << out_;
}

TEST_F(Params, OverlapListHoldsFortyNine) {
  std::string twenty = "olp";
  // Builds olp 1,2 and so on up to 20, with a blank before the first value and commas between the
  // others.
  for (int k = 1; k <= 20; ++k) twenty += (k == 1 ? " " : ",") + std::to_string(k);
  // Sixty values are offered for 49 places. Two commands fill 40, so the last one kept is the 9 of
  // the third, stored as 900.
  commands("iol\n" + twenty + "\n" + twenty + "\n" + twenty);
  EXPECT_EQ(gengrp.g25b[0], 49);
  EXPECT_FLOAT_EQ(gengrp.g25[0], 100.0f);
  EXPECT_FLOAT_EQ(gengrp.g25[48], 900.0f) << "the 49th is the ninth of the third command";
  EXPECT_TRUE(said("!f168! hl : overlap list overflow")) << out_;
  commands("iol");
  EXPECT_EQ(gengrp.g25b[0], 0);
}

TEST_F(Params, TextsOfGroup27) {
  // The fields are padded with blanks, so each check reads one character past the text to show the
  // padding.
  commands("lng fra\ncit (c) Someone\ncin MyKey\ncut SJISNum");
  EXPECT_EQ(field(cmdtext.language, 3), "fra");
  EXPECT_EQ(field(cmdtext.dat, 12), "(c) Someone ");
  EXPECT_EQ(field(genjob.key_column, 6), "MyKey ");
  EXPECT_EQ(field(genjob.second_column, 8), "SJISNum ");
}

// Stored-but-unread values: checks and messages that keep command files of
// the other tools running.
TEST_F(Params, UnreadValuesAreCheckedAndStored) {
  // Everything runs in one entry that must end in state 2, so none of the messages raised on the
  // way may end the input. The values are checked by their place in each group's block.
  commands(
      "spi 12,50\nmar 4\nmsb 3\ntex 1,2,3,1\npos 2.5,-1\nsbc 15,9\ncen 1,2\nzur 4\n"
      "gpz -1.5\ngac 1\ngbo 1,2,3\ngto -1\nvpm 4\nvds 7,8\npgt 0\nplp 2\nadx 5\n"
      "ang 60,1,2,3\nrdt 2\napo -3\nksl 1\ncah 1\nsto 2,3\nsyf 1\nedg 3\nint -2,0\n"
      "fak -1,0,3,4,5\nsha 0,0\nnoc 0\naco 5\ngco\nncl 4\nabk 1\nlsp 1.239\nxyv 1,2\nxyv 3,4\nct4 -1");
  EXPECT_EQ(gengrp.g5[1], 1);
  // 12 would be 1200 in hundredths, which is above the limit.
  EXPECT_EQ(gengrp.g5[2], 1000) << "spi capped at 1000";
  EXPECT_EQ(gengrp.g5[3], 30) << "second spi value above 40";
  EXPECT_EQ(gengrp.g5[0], 0) << "mar 4";
  EXPECT_EQ(gengrp.g5[4], 3);
  EXPECT_EQ(gengrp.g5[6], 1);
  // Real values are kept in hundredths, 2.5 as 250.
  EXPECT_EQ(gengrp.g5[7], 250);
  EXPECT_EQ(cmdpar.gen_group9, 2);
  EXPECT_EQ(gengrp.g9[0], 15);
  EXPECT_EQ(gengrp.g9[23], 9);
  EXPECT_EQ(gengrp.g9[20], 1);
  EXPECT_EQ(cmdpar.iex, 4);
  EXPECT_FLOAT_EQ(genjob.g10[0], 150.0f);
  EXPECT_FLOAT_EQ(genjob.g10[6], 1.0f);
  EXPECT_FLOAT_EQ(genjob.g10[7], 300.0f);
  EXPECT_FLOAT_EQ(genjob.g10[10], 100.0f);
  EXPECT_FLOAT_EQ(genjob.g10[15], 0.0f) << "gto needs a positive value";
  EXPECT_EQ(gengrp.g12, 0);
  EXPECT_EQ(genjob.g12[20], 7);
  EXPECT_FLOAT_EQ(gengrp.g14, 30.0f);
  EXPECT_EQ(gengrp.g15, 0);
  EXPECT_EQ(genjob.g15[1], 5);
  EXPECT_EQ(genjob.g15[3], -1);
  EXPECT_FLOAT_EQ(gengrp.g16[5], 45.0f);
  EXPECT_FLOAT_EQ(gengrp.g16[10], 2.0f);
  EXPECT_EQ(gengrp.g17[0], 0);
  EXPECT_EQ(gengrp.g17[2], 0);
  EXPECT_FLOAT_EQ(gengrp.g21[0], 100.0f);
  EXPECT_FLOAT_EQ(gengrp.g21[11], -200.0f);
  EXPECT_FLOAT_EQ(gengrp.g21[13], 300.0f);
  EXPECT_FLOAT_EQ(gengrp.g21[17], 1.0f);
  EXPECT_EQ(gengrp.g24a[0], 0);
  EXPECT_FLOAT_EQ(gengrp.g24[16], -1.0f);
  EXPECT_FLOAT_EQ(gengrp.g24[18], 2.0f);
  EXPECT_FLOAT_EQ(gengrp.g24[0], 1.0f);
  EXPECT_FLOAT_EQ(gengrp.g24[1], 1.0f);
  EXPECT_EQ(gengrp.g24b[1], 0);
  EXPECT_EQ(gengrp.g25b[2], 1);
  EXPECT_TRUE(said("!f166! illegal operation mode, command: noc")) << out_;
  EXPECT_TRUE(said("!f166! illegal operation mode, command: aco")) << out_;
  EXPECT_FLOAT_EQ(gengrp.g26[0], 1.0f);
  EXPECT_FLOAT_EQ(gengrp.g26[12], 4.0f);
  EXPECT_FLOAT_EQ(gengrp.g28[1], 1.0f);
  // Cut and not rounded: 1.239 is 123.9 hundredths and is stored as 123, unlike kli.
  EXPECT_FLOAT_EQ(genjob.g29[1], 123.0f);
  EXPECT_FLOAT_EQ(gengrp.g30[2], 1.0f);
  EXPECT_FLOAT_EQ(gengrp.g30[3], 3.0f);
  EXPECT_FLOAT_EQ(gengrp.g30[7], 4.0f);
  EXPECT_EQ(gengrp.g31, 0);
}

TEST_F(Params, MessagesWithoutAQuestionLetTheInputGoOn) {
  std::string cons;
  // Twelve contours, one more than the list takes.
  for (int k = 0; k < 12; ++k) cons += "con 1,2\n";
  commands(cons + "ewl 0\nolm 3");
  EXPECT_TRUE(said("?f069? more than 11 contours")) << out_;
  EXPECT_TRUE(said("!f135! illegal parameter value")) << out_;
  EXPECT_TRUE(said("!f166! illegal operation mode, command: olm")) << out_;
  // ico empties the list, so the next contour is number 0. The sign of -3 goes into the first word
  // as -1 and its size into the second as 300.
  commands("ico\ncon -3,4");
  EXPECT_FLOAT_EQ(genjob.contours[0][0], -1.0f);
  EXPECT_FLOAT_EQ(genjob.contours[0][1], 300.0f);
}

TEST_F(Params, QuestionsEndTheInputWithoutAnOperator) {
  struct Case {
    const char* line;
    const char* tag;
  } cases[] = {
      {"slo 6,1,90,0,0,0,0", "!f044!"},
      {"sbd 0", "!f041!"},
      {"sbo 7", "!f042!"},
  };
  // Each of these messages asks for an answer. A command file has no operator to give one, so the
  // loop ends with -2 before run.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    out_.clear();
    EXPECT_EQ(run(std::string(c.line) + "\nrun\n"), -2);
    EXPECT_TRUE(said(c.tag)) << out_;
  }
  // An accepted slo for comparison: -4 is stored as 400, without its sign, and the 10 degrees as
  // radians, about 0.1745.
  commands("slo 6,1,10,20,-30,-4,1");
  EXPECT_EQ(gengrp.g5[9], 6);
  EXPECT_FLOAT_EQ(genjob.g5[4], 1.0f);
  EXPECT_FLOAT_EQ(genjob.g5[6], 400.0f);
  EXPECT_NEAR(genjob.g5[7], 10 * 3.14159f / 180, 1e-6);
}

TEST_F(Params, TestModeTracesGroup26) {
  // tes comes first so that ncl already runs with the trace on.
  commands("tes\nncl 3");
  EXPECT_TRUE(said(" zudia: igo =    228")) << out_;
  EXPECT_TRUE(said(" zudia: nklas1 =       3")) << out_;
}

}  // namespace
}  // namespace orl::truetype
