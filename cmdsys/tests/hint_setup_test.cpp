// Hinting job set-up: checks, group files, key characters, header
// completion, the ZI typefaces of a job and the status report texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "cmdsys/command_loop.h"
#include "cmdsys/handlers.h"
#include "cmdsys/hint_setup.h"
#include "cmdsys/typeface.h"
#include "cmdsys_fixture.h"
#include "fontfiles/record_font.h"
#include "stems/char_analysis.h"
#include "stems/stem_trace.h"

namespace orl::cmdsys {
namespace {

using testing::CmdsysTest;
using testing::write_file;

// Fills a fixed-width field the way the job blocks hold it: blanks first, then the value, cut at n
// columns and without a closing NUL. "zk" in a ten-column field leaves eight blanks, and an empty
// value gives an all-blank field, which the checks take as not specified.
void put(char* f, int n, const std::string& v) {
  std::memset(f, ' ', static_cast<std::size_t>(n));
  std::memcpy(f, v.data(), std::min<std::size_t>(v.size(), static_cast<std::size_t>(n)));
}

// Here k counts from 0: 0 is the source, 1 the group or key-character file, 2 the target. The
// close functions count the same typefaces from 1, so slot 2 here is typeface 3 there.
void set_typeface(int k, const std::string& arc, const std::string& name, const std::string& ext) {
  put(tfsel.job.archive[k], 4, arc);
  put(tfsel.job.name[k], 10, name);
  put(tfsel.job.ext[k], 2, ext);
}

class HintSetup : public CmdsysTest {
 protected:
  void SetUp() override {
    CmdsysTest::SetUp();
    testing::set_field(iofile.title, "hint", false);
    // The job record is local and gone when SetUp returns. The tests build on what init_hint_job
    // leaves in the shared blocks, such as the group limit of 40 and the installed group-kind
    // lookup.
    stems::HintJob job;
    init_hint_job(job);
  }
  void TearDown() override {
    // Target before source: when both are one file, closing typeface 3 also drops the source, and
    // the second call then finds nothing to close. The 0 means no save, so a test that ends early
    // writes nothing here.
    close_zi_typeface(3, 0);
    close_zi_typeface(1, 0);
    CmdsysTest::TearDown();
  }
  // The pipeline's group files of a hinting run.
  void pipeline_group_files(bool with_keychar = true) {
    // Groups are numbered from 1 in the order of their typ lines: measure is 1, white 2, all 3.
    // The last entry, keychar, is included in the table's count of 4 but serves as the
    // key-character file.
    write_file(dir_ / "groups.da",
               "typ ,measure.bf,\nrun\ntyp ,white.bf,\nrun\ntyp ,all.bf,\nrun\ntyp ,keychar.bf,\nrun\nend\n");
    write_file(dir_ / "measure.bf", "chi\nchg 101,126\nchg 304,326\nchg 1701,1794\nend\n");
    write_file(dir_ / "white.bf", "chi\nchs 313\nend\n");
    write_file(dir_ / "all.bf", "chi\ncha\nend\n");
    if (with_keychar) write_file(dir_ / "keychar.bf", "chi\nchs 101\nend\n");
    // The limits here are stored times 100: 1.200 becomes 120 and 150.000 becomes 15000. The
    // closing end line is what the group reader reports as status -1.
    write_file(dir_ / "prep.bf",
               "tvx\nxsm 1.200,30.000\nysm 1.200,30.000\nxcm 1.200,30.000\nycm 1.200,30.000\nslm 1.200,30.000\n"
               "xbm 150.000,200.000\nybm 150.000,200.000\nend\n");
    set_typeface(0, "9999", "wrxfont", "zk");
    set_typeface(1, "9999", "groups", "da");
    set_typeface(2, "9999", "wrxfont", "zi");
  }
  // Only the first main_count entries count; numbers left over from a longer earlier selection
  // stay in the array behind them.
  void select(std::vector<int> numbers) {
    charsel.main_count = static_cast<int>(numbers.size());
    for (size_t k = 0; k < numbers.size(); ++k) charsel.main[k] = numbers[k];
  }
  // Returns all ten columns, so expected names in the tests must carry their trailing blanks.
  std::string name(int k) { return std::string(tfsel.job.name[k], 10); }
};

TEST_F(HintSetup, JobChecksReportEveryMessageBeforeRefusing) {
  // Each setup changes one or two things in a job that would otherwise pass. The messages must
  // appear in the listed order, and target_ext is compared only for jobs that are accepted.
  struct Case {
    const char* what;
    std::function<void()> setup;
    bool zb;
    std::vector<std::string> messages;
    bool refused;
    std::string target_ext;
  } cases[] = {
      {"ZK source, ppa 13", [] {}, false, {}, false, "st"},
      {"ZK source, ppa 12", [] { cmdpar.ppa = 12; }, false, {}, false, "zk"},
      {"ZI source, ppa 12", [] { cmdpar.ppa = 12; put(tfsel.job.ext[0], 2, "ZI"); }, false, {}, false, "zi"},
      {"no function, no name", [] { cmdpar.ppa = 0; put(tfsel.job.name[0], 10, ""); }, false,
       {"!f030!", "!f008!"}, true, ""},
      {"function 22, bad extension", [] { cmdpar.ppa = 22; put(tfsel.job.ext[0], 2, "xx"); }, false,
       {"!f034!", "!f005!"}, true, ""},
      {"cts and uac", [] { cmdval.uac = 1; charsel.second_count = 1; charsel.second[0] = 2; }, false, {"!f034!"},
       true, ""},
      {"no archive, no groups", [] { put(tfsel.job.archive[0], 4, ""); charsel.main_count = 0; }, false,
       {"!f028!", "Character groups not specified"}, true, ""},
      {"41 groups, no group file", [] { charsel.main_count = 41; put(tfsel.job.name[1], 10, ""); }, false,
       {"Too many character groups specified", "File with names of character groups not not specified"}, true,
       ""},
      {"ZB: function 14", [] { cmdpar.ppa = 14; put(tfsel.job.ext[0], 2, "be"); }, true, {"!f034!"}, true, ""},
      {"ZB: ZK source", [] {}, true, {"!f005!"}, true, ""},
      {"ZB: ppa 24", [] { cmdpar.ppa = 24; put(tfsel.job.ext[0], 2, "BE"); }, true, {}, false, "zb"},
  };
  for (const auto& c : cases) {
    // The blocks are global, so each pass puts back a valid job before the setup runs; otherwise
    // the uac switch or the 41 groups of one case would leak into the next.
    out_.clear();
    set_typeface(0, "9999", "font", "zk");
    set_typeface(1, "9999", "groups", "da");
    // The target starts blank, so an accepted job must get its target name from the source and its
    // extension from the function: function 13 turns zk into st, function 12 keeps zk.
    set_typeface(2, "    ", "", "");
    cmdpar.ppa = 13;
    cmdval.uac = 0;
    charsel.second_count = charsel.third_count = 0;
    select({1});
    c.setup();
    stems::HintJob job;
    std::int16_t res[2] = {};
    // Starting at -1 shows that the check really sets refused, to 0 as well as to 1.
    int ssc = -1, zi = -1, refused = -1;
    stempar.grid[0] = 2048;
    // A y resolution of 0 stands for not given; the result below must then be 2048 for both
    // directions.
    stempar.grid[1] = 0;
    if (c.zb)
      check_zb_job(job, res, ssc, zi, refused);
    else
      check_zi_job(job, res, ssc, zi, refused);
    EXPECT_EQ(refused, c.refused ? 1 : 0) << c.what;
    // The search for each message starts where the previous one was found, so a message printed
    // too early fails even though its text is in the output.
    size_t at = 0;
    for (const auto& m : c.messages) {
      const size_t found = out_.find(m, at);
      EXPECT_NE(found, std::string::npos) << c.what << ": " << m << " in order, in\n" << out_;
      if (found != std::string::npos) at = found;
    }
    if (c.messages.empty()) EXPECT_EQ(out_, "") << c.what;
    if (!c.refused) {
      EXPECT_EQ(std::string(tfsel.job.ext[2], 2), c.target_ext) << c.what;
      EXPECT_EQ(name(2), "font      ") << c.what;
      EXPECT_EQ(res[0], 2048);
      EXPECT_EQ(res[1], 2048) << "y resolution defaults to x";
      // Archive 9999 gives the path prefix "./", the name loses its padding, and the extension
      // keeps its case: the ZI case expects ./font.ZI although its target extension is zi.
      EXPECT_STREQ(static_cast<char*>(job.caller_11), ("./font." + std::string(tfsel.job.ext[0], 2)).c_str());
    }
  }
}

// Follows one selected group from the group file through to the end of the groups. read_group_file
// has to come first, since it fills the table that next_character_group steps through and leaves
// typeface 2 naming the key-character file.
TEST_F(HintSetup, PipelineGroupFileAndItsGroups) {
  pipeline_group_files();
  select({3});
  cmdpar.ppa = 13;
  int st = 99;
  ASSERT_EQ(read_group_file(st), 0) << out_;
  EXPECT_EQ(group_table.count, 4);
  EXPECT_EQ(group_table.n, 1);
  // Selected groups start at index 1; index[0] holds the position of the current group, 0 before
  // the first one.
  EXPECT_EQ(group_table.index[1], 3);
  EXPECT_EQ(name(1), "keychar   ") << "the key-character file last";
  EXPECT_EQ(name(0), "wrxfont   ") << "typefaces 1 and 3 are restored";
  EXPECT_EQ(name(2), "wrxfont   ");
  std::int32_t code = 0;
  read_key_character(code);
  EXPECT_EQ(code, 101);
  // The group: its stem data path, its characters, then prep.bf.
  int gst = 0, mode = 0;
  std::string path;
  ASSERT_EQ(next_character_group(gst, mode, path), 0);
  EXPECT_EQ(path, "./all.pa");
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(gst, -1) << "prep.bf ends with end";
  EXPECT_EQ(cmdpar.selection_mode, 0) << "all.bf selects every character";
  EXPECT_FLOAT_EQ(stempar.xbm[0], 15000.0f);
  EXPECT_EQ(group_table.index[0], 1);
  // Only one group was selected, so the second call runs past n and answers with mode 1 instead of
  // a group.
  ASSERT_EQ(next_character_group(gst, mode, path), 0);
  EXPECT_EQ(mode, 1) << "no further group";
  EXPECT_EQ(out_, "");
}

TEST_F(HintSetup, KeyCharacterMissingIs109) {
  // groups.da still names keychar.bf, so reading the group file succeeds; the absence only shows
  // when the key character is read, and that falls back to 109 instead of failing.
  pipeline_group_files(false);
  select({1});
  int st = 0;
  ASSERT_EQ(read_group_file(st), 0);
  std::int32_t code = 0;
  read_key_character(code);
  EXPECT_EQ(code, 109);
}

TEST_F(HintSetup, GroupFileFailures) {
  // Each failure has its own result: 1 for too many groups in the file, 2 for more selections than
  // groups, 3 for a group number beyond the last, -10 for a file that can't be used. A group file
  // without its end line also gives -10.
  struct Case {
    std::string groups;
    std::vector<int> selection;
    int result;
    std::string text;
  } cases[] = {
      {"", {1}, 1, "Too many groups in group file specified"},  // 41 groups, filled below
      {"typ ,a.bf,\nrun\ntyp ,b.bf,\nrun\n", {1}, -10, "File with names of character groups not found or locked"},
      {"typ ,a.bf,\nrun\ntyp ,b.bf,\nrun\nend\n", {3}, 3, "Number of group is higher than total number of groups"},
      {"typ ,a.bf,\nrun\nend\n", {1, 1}, 2, "More groups going to be processed than are named in the group file"},
      {"typ ,a.bf,\nrun\ntyp ,gone.bf,\nrun\nend\n", {2}, -10,
       "File with characters for one group not found or locked!!"},
  };
  // 41 entries are one more than the table's limit of 40.
  std::string many;
  for (int k = 0; k < 41; ++k) many += "typ ,a.bf,\nrun\n";
  cases[0].groups = many + "end\n";
  write_file(dir_ / "a.bf", "chi\nchs 65\nend\n");
  write_file(dir_ / "b.bf", "chi\nchs 66\nend\n");
  for (const auto& c : cases) {
    out_.clear();
    write_file(dir_ / "g.da", c.groups);
    set_typeface(0, "9999", "src", "zk");
    set_typeface(1, "9999", "g", "da");
    set_typeface(2, "9999", "dst", "zi");
    select(c.selection);
    int st = 0;
    EXPECT_EQ(read_group_file(st), c.result) << c.text;
    EXPECT_NE(out_.find(c.text), std::string::npos) << out_;
    // A failed read must clean up as well: the source typeface, which reading group files
    // overwrites for a while, is back in place and unit 29 is closed.
    EXPECT_EQ(name(0), "src       ");
    EXPECT_FALSE(unit_is_open(29));
  }
}

TEST_F(HintSetup, StemDataOfTheComingGroup) {
  pipeline_group_files();
  select({1, 2});
  int st = 0;
  ASSERT_EQ(read_group_file(st), 0);
  // Mode 2 only asks whether the coming group has its stem data file. The answer comes back in the
  // same variable, 1 for missing and 0 for found, so it must be set again before each call.
  int gst = 0, mode = 2;
  std::string path;
  next_character_group(gst, mode, path);
  EXPECT_EQ(path, "./measure.pa");
  EXPECT_EQ(mode, 1) << "no stem data file";
  EXPECT_NE(out_.find("File with stem data not found or locked."), std::string::npos);
  EXPECT_EQ(group_table.index[0], 0) << "the current group does not advance";
  write_file(dir_ / "measure.pa", "xsm 2.0\nend\n");
  mode = 2;
  next_character_group(gst, mode, path);
  EXPECT_EQ(mode, 0);
  // Functions 21, 22 and 24 read the group's stem data after its characters.
  cmdpar.ppa = 24;
  out_.clear();
  mode = 0;
  next_character_group(gst, mode, path);
  EXPECT_EQ(gst, -1);
  mode = 0;
  next_character_group(gst, mode, path);
  EXPECT_EQ(gst, -10) << "white.pa is missing: the group is skipped";
  EXPECT_NE(out_.find("This group will not be processed!!"), std::string::npos);
}

TEST_F(HintSetup, StemRangesFromTheStandardStemWidth) {
  pipeline_group_files();
  // Without prep.bf the ranges can only come from the stem width in header element 64, used here
  // with fst set to 1.
  std::filesystem::remove(dir_ / "prep.bf");
  select({1});
  int st = 0;
  ASSERT_EQ(read_group_file(st), 0);
  cmdpar.ppa = 13;
  cmdval.fst = 1;
  hint_typefaces.source_header[64] = 1000;
  int gst = 0, mode = 0;
  std::string path;
  next_character_group(gst, mode, path);
  EXPECT_EQ(gst, -1);
  // For a width of 1000 the limits are 1.9 * 1000 + 1 = 1901 and 0.1 * 1000 + 1 = 101; the upper
  // limit is stored first.
  EXPECT_FLOAT_EQ(stempar.slm[0], 1901.0f);
  EXPECT_FLOAT_EQ(stempar.slm[1], 101.0f);
  // Without a stem width the missing file ends the groups.
  group_table.index[0] = 0;
  hint_typefaces.source_header[64] = 0;
  mode = 0;
  next_character_group(gst, mode, path);
  EXPECT_EQ(mode, 1);
  EXPECT_NE(out_.find("File with stem width ranges not found or locked"), std::string::npos);
}

// With the stem width ranges of prep.bf read, the header's stem thickness
// w widens each range to 0.1 w + 1 .. 1.9 w + 1 but never narrows it: an
// underscore of 26 units at 1000 (390 at 15000) keeps the 69-unit stems.
TEST_F(HintSetup, TheStemThicknessWidensTheGroupsStemRanges) {
  // The hi and lo fields are elements 0 and 1 of a table. A width of 0 leaves the order of
  // prep.bf, low first; a widened range is stored high first, which is why the first row looks
  // reversed.
  struct Case {
    std::int16_t w;
    float straight_hi, straight_lo, bodoni_hi, bodoni_lo;
  } cases[] = {
      {0, 120.0f, 3000.0f, 15000.0f, 20000.0f},  // as prep.bf gives them
      {390, 3000.0f, 40.0f, 20000.0f, 40.0f},
      {5000, 9501.0f, 120.0f, 20000.0f, 501.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    // Files, selection and table are set up anew for each width, because the previous pass has
    // changed the ranges in stempar and moved on to its group.
    pipeline_group_files();
    select({1});
    int st = 0;
    ASSERT_EQ(read_group_file(st), 0);
    cmdpar.ppa = 13;
    cmdval.fst = 1;
    hint_typefaces.source_header[64] = c.w;
    int gst = 0, mode = 0;
    std::string path;
    next_character_group(gst, mode, path);
    ASSERT_EQ(mode, 0) << out_;
    for (const float* t : {stempar.ysm, stempar.xsm, stempar.ycm, stempar.xcm}) {
      EXPECT_FLOAT_EQ(t[0], c.straight_hi);
      EXPECT_FLOAT_EQ(t[1], c.straight_lo);
    }
    for (const float* t : {stempar.ybm, stempar.xbm}) {
      EXPECT_FLOAT_EQ(t[0], c.bodoni_hi);
      EXPECT_FLOAT_EQ(t[1], c.bodoni_lo);
    }
  }
}

// A ZI font of three characters: H (cap height 690), x (450), p (-210).
class ZiJob : public HintSetup {
 protected:
  // Builds the font through the library's own calls: fn 2 starts a new file, 3 writes it to the
  // path and 6 ends its use. Each character is a rectangle from x 100 to 600, so its height is
  // known exactly.
  void make_font(const std::string& file, bool with_x_height) {
    ZiFile* f = nullptr;
    int32_t fn = 2, max = 300000, st = 0;
    RWSZI(fn, f, file.c_str(), max, st);
    ASSERT_EQ(st, 0);
    struct Ch {
      uint32_t code;
      float ymin, ymax;
    } chars[3] = {{72, 0, 690}, {120, 0, 450}, {112, -210, 450}};
    for (const auto& c : chars) {
      // Elements 12 to 15 hold the character's box and must agree with the outline below; the
      // expected x-height of 450 is the ymax of character 120.
      float header[17] = {0, 0, 3, float(c.code), 0, 12, 1, 5, 700, 100, 500, 100, 100, 600, c.ymin, c.ymax, 1};
      int16_t dir[14] = {};
      // The outline starts and ends with code 12 on the same point, with 13 for the corners
      // between, hence five points for four corners.
      int16_t codes[5] = {12, 13, 13, 13, 12};
      float x[5] = {100, 600, 600, 100, 100};
      float y[5] = {c.ymin, c.ymin, c.ymax, c.ymax, c.ymin};
      uint32_t code = c.code;
      rwbzi("chk ", 4, nullptr, code, header, dir, 14, codes, x, y, 5, st);
      rwbzi("write", 5, f, code, header, dir, 14, codes, x, y, 5, st);
      ASSERT_EQ(st, 0);
    }
    f->fohd.ascent = 690;
    // A second height of 0 is what makes complete_zi_header turn to the key characters.
    f->fohd.second_height = with_x_height ? 450 : 0;
    f->fohd.descent = 210;
    f->fohd.unit_size = 1000;
    fn = 3;
    RWSZI(fn, f, file.c_str(), max, st);
    ASSERT_EQ(st, 0);
    fn = 6;
    RWSZI(fn, f, file.c_str(), max, st);
  }
};

TEST_F(ZiJob, XHeightFromTheKeyCharacterAndOneSaveOfItsOwnTarget) {
  make_font((dir_ / "font.zi").string(), false);
  // The order of the keys matters: capital, x-height character, descender. The second one supplies
  // the missing x-height.
  write_file(dir_ / "keys.bf", "chi\nchs 72,120,112\nend\n");
  set_typeface(0, "9999", "font", "zi");
  set_typeface(1, "9999", "keys", "bf");
  set_typeface(2, "9999", "font", "zi");
  ZiFile* src = nullptr;
  int same = 0, st = 0;
  ASSERT_EQ(open_zi_source(src, same, st), 0) << out_;
  EXPECT_EQ(same, 1);
  EXPECT_EQ(hint_typefaces.source_header[61], 0);
  // Result 1 means the x-height was missing and the key characters were consulted; 0, as in the
  // next test, means the header was already complete.
  ASSERT_EQ(complete_zi_header(st), 1);
  EXPECT_NE(out_.find("No x-height in ZI fontheader!!"), std::string::npos);
  EXPECT_NE(out_.find("X-height in ZI fontheader is filled with Ymax of specified key character"), std::string::npos);
  EXPECT_EQ(hint_typefaces.source_header[61], 450);
  EXPECT_EQ(hint_typefaces.source_header[59], 690) << "the other heights stay";
  EXPECT_EQ(hint_typefaces.source_header[62], 210);
  EXPECT_FLOAT_EQ(stempar.body_size, 1000.0f);
  // The header keeps the descent as a positive 210, while the alignment value in pba is the signed
  // position -210.
  EXPECT_FLOAT_EQ(stempar.pba[0], -210.0f);
  EXPECT_FLOAT_EQ(stempar.pba[2], 450.0f);
  EXPECT_FLOAT_EQ(stempar.pba[3], 690.0f);
  ASSERT_EQ(open_zi_rewrite_target(st), 0);
  hint_typefaces.target_header[61] = 450;
  close_zi_typeface(3, 1);
  // Source and target are one open file here, so closing typeface 3 with save must clear the
  // source pointer too; a pointer left behind would be closed a second time.
  EXPECT_EQ(hint_typefaces.zi_source, nullptr);
  close_zi_typeface(1, 0);  // nothing left to close
  // Saved once, with the completed header.
  ZiFile* f = nullptr;
  // Reads the font back from disk, so the x-height is checked in the saved file and not in memory.
  int32_t fn = 4, max = 300000;
  RWSZI(fn, f, (dir_ / "font.zi").c_str(), max, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(f->fohd.second_height, 450);
  fn = 6;
  RWSZI(fn, f, "", max, st);
}

TEST_F(ZiJob, HeaderWithoutBodySizeAndUnsignedBodySize) {
  hint_typefaces.source_header[60] = 0;
  int st = 0;
  EXPECT_EQ(complete_zi_header(st), 2);
  EXPECT_NE(out_.find("No bodysize in ZI fontheader!!"), std::string::npos);
  // The header elements are 16-bit signed, so 40000 is held as 40000 - 65536 = -25536. Both
  // complete_zi_header and copy_header_to_zi must read it as unsigned to get 40000 again.
  hint_typefaces.source_header[60] = static_cast<int16_t>(40000);
  hint_typefaces.source_header[59] = 28000;
  // A filled x-height means no key-character file is needed, and the result is 0.
  hint_typefaces.source_header[61] = 19000;
  hint_typefaces.source_header[62] = 9000;
  EXPECT_EQ(complete_zi_header(st), 0);
  EXPECT_FLOAT_EQ(stempar.body_size, 40000.0f);
  ZiFile* f = nullptr;
  int32_t fn = 2, max = 300000;
  RWSZI(fn, f, (dir_ / "new.zi").c_str(), max, st);
  ASSERT_EQ(st, 0);
  copy_header_to_zi(hint_typefaces.source_header, f);
  EXPECT_EQ(f->fohd.unit_size, 40000);
  EXPECT_EQ(f->fohd.descent, 9000);
  fn = 7;
  RWSZI(fn, f, "", max, st);
}

// The font has no x-height, so each call of complete_zi_header depends on the key file: no file
// gives -10, two keys instead of three give 3.
TEST_F(ZiJob, KeyCharacterFailures) {
  make_font((dir_ / "font.zi").string(), false);
  set_typeface(0, "9999", "font", "zi");
  set_typeface(2, "9999", "out", "zi");
  ZiFile* src = nullptr;
  int same = 0, st = 0;
  ASSERT_EQ(open_zi_source(src, same, st), 0);
  EXPECT_EQ(same, 0);
  set_typeface(1, "9999", "nokeys", "bf");
  EXPECT_EQ(complete_zi_header(st), -10);
  EXPECT_NE(out_.find("File with names of key characters not found or locked"), std::string::npos);
  write_file(dir_ / "two.bf", "chi\nchs 72,120\nend\n");
  set_typeface(1, "9999", "two", "bf");
  EXPECT_EQ(complete_zi_header(st), 3);
  // The unknown character stands in the x-height place. The result is 1, the same as when the
  // height was filled in, so only the messages tell the two apart.
  write_file(dir_ / "bad.bf", "chi\nchs 72,999,112\nend\n");
  set_typeface(1, "9999", "bad", "bf");
  out_.clear();
  EXPECT_EQ(complete_zi_header(st), 1);
  EXPECT_NE(out_.find("Specified key character not found!!"), std::string::npos);
  EXPECT_NE(out_.find("No serif treatment at x-height!!"), std::string::npos);
  // A new target gets the source header.
  ASSERT_EQ(open_zi_rewrite_target(st), 0) << out_;
  ASSERT_NE(hint_typefaces.zi_target, nullptr);
  EXPECT_EQ(hint_typefaces.zi_target->fohd.ascent, 690);
}

TEST_F(ZiJob, FailedSaveStillCloses) {
  std::filesystem::create_directory(dir_ / "sub");
  make_font((dir_ / "font.zi").string(), true);
  set_typeface(0, "9999", "font", "zi");
  set_typeface(2, "9999", "sub/out", "zi");
  ZiFile* src = nullptr;
  int same = 0, st = 0;
  ASSERT_EQ(open_zi_source(src, same, st), 0);
  ASSERT_EQ(open_zi_rewrite_target(st), 0) << out_;
  // The folder has to exist while the target is opened and is removed only then, so that it is the
  // save that fails.
  std::filesystem::remove_all(dir_ / "sub");
  out_.clear();
  close_zi_typeface(3, 1);
  // The target pointer is cleared even though nothing could be saved, so the close in TearDown
  // finds no target left.
  EXPECT_EQ(hint_typefaces.zi_target, nullptr);
  EXPECT_NE(out_.find("out"), std::string::npos) << "the failed save is reported";
  close_zi_typeface(1, 0);
  EXPECT_EQ(hint_typefaces.zi_source, nullptr);
}

TEST(StatusTexts, ComposedReports) {
  // Reports with a character number take the first value, those with a contour or Dig number also
  // the second; the others ignore both.
  const std::int32_t values[2] = {72, 3};
  struct Case {
    int code;
    std::string given, report;
  } cases[] = {
      {1002, "./fonts/abc.zi", "abc       zi"},
      {1004, "abc", "Not enough memory during processing abc"},
      {1007, "abc", ""},
      {1008, "", "Data in two font headers are different"},
      {2014, "", "bad curve extremes in character: 72 contour:3"},
      {2016, "as given", "as given"},
      {2017, "font.zi", "character  72 in font.zi not superseded"},
      {2018, "font.zi", "character  72 not converted  to font.zi"},
      {2020, "", "curve extreme inserted in character: 72 behind Dig:3"},
      {2025, "", "total width overflow in character: 72"},
      {4711, "abc", ""},
      {1004, std::string(100, 'n'), "Not enough memory during processing " + std::string(44, 'n')},
  };
  for (const auto& c : cases) {
    std::string text = c.given;
    // The text goes both ways: it brings in a file name or wording and returns the report, blank
    // for a code without a text. The result is 80 columns, so after the 36 of "Not enough memory
    // during processing " only 44 of 100 characters remain.
    compose_status_text(values, text, c.code);
    ASSERT_EQ(text.size(), 80u) << c.code;
    EXPECT_EQ(testing::rtrim(text), c.report) << c.code;
  }
}

TEST(StatusTexts, NameFieldsTailsAndCodes) {
  // The name fills ten columns and the extension follows in columns 11 and 12. A twelve-character
  // name takes up those columns itself, so its extension does not appear.
  struct Name {
    std::string path, field;
  } names[] = {{"abc.zi", "abc       zi"},
               {".\\abc.zi", "abc       zi"},
               {"./a/b/c/wrxfont.zi", "wrxfont   zi"},
               {"/x/longername12.zi", "longername12"},
               {"/x/noext", "noext"}};
  for (const auto& n : names) {
    std::string f;
    typeface_name_field(f, n.path);
    EXPECT_EQ(f.size(), 80u);
    EXPECT_EQ(testing::rtrim(f), n.field) << n.path;
  }
  EXPECT_EQ(path_tail(".\\name.zi"), "name.zi");
  EXPECT_EQ(path_tail("./a/name.zi"), "name.zi");
  // A path without a separator has no tail: the result is empty, not the whole name.
  EXPECT_EQ(path_tail("name.zi"), "");
  const std::pair<int, int> codes[] = {{1, 1002}, {21, 1002}, {3, 1003}, {24, 1003}, {4, 1005}, {23, 1005},
                                       {15, 1015}, {16, 1006}, {17, 1004}, {19, 2017}, {25, 1008}, {26, 1010},
                                       {30, 1012}, {62, 1012}, {50, 1013}, {61, 1009}, {0, 0}, {18, 0}};
  for (auto [s, want] : codes) {
    // The start value of -1 shows that a status without a message is really set to 0.
    int code = -1;
    zi_status_code(s, code);
    EXPECT_EQ(code, want) << s;
  }
}

TEST_F(HintSetup, JobRecordAndGroupKind) {
  stems::HintJob job;
  init_hint_job(job);
  EXPECT_EQ(group_table.limit, 40);
  EXPECT_EQ(job.typeface_header, hint_typefaces.source_header);
  ASSERT_NE(job.point_codes, nullptr);
  ASSERT_NE(job.char_header, nullptr);
  EXPECT_EQ(job.ppa, &cmdpar.ppa) << "the record refers to the blocks";
  // The kind of the current group: cts list 1, chr list 2, both 3; the
  // switch from uac. The stem library asks through the installed lookup.
  group_table.n = 2;
  group_table.index[1] = 5;
  group_table.index[2] = 7;
  charsel.second_count = 2, charsel.second[0] = 5, charsel.second[1] = 7;
  charsel.third_count = 1, charsel.third[0] = 7;
  cmdval.uac = 1;
  struct Case {
    int position;
    int16_t kind;
  } cases[] = {{1, 1}, {2, 3}, {0, 0}};
  for (const auto& c : cases) {
    group_table.index[0] = c.position;
    int16_t kind = -1, sw = -1;
    stems::stem_lookup_group_kind(kind, sw);
    EXPECT_EQ(kind, c.kind) << c.position;
    EXPECT_EQ(sw, 1);
  }
  // The numbers 5 and 7 are still in the array; the count alone decides whether the list applies.
  charsel.second_count = 0;  // an emptied list selects nothing
  group_table.index[0] = 1;
  int16_t kind = -1, sw = -1;
  stems::stem_lookup_group_kind(kind, sw);
  EXPECT_EQ(kind, 0);
  // Removed last, because the checks above need the lookup in place.
  stems::stem_install_group_kind_lookup(nullptr);
  stems::stem_lookup_group_kind(kind, sw);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(sw, 0) << "without a lookup both are 0";
}

TEST_F(HintSetup, TraceFile) {
  stems::StemTrace t;
  ASSERT_EQ(open_trace_file(t), 0);
  ASSERT_NE(t.file, nullptr);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "testC.dat"));
  EXPECT_EQ(stems::close_trace_file(t), 0);
  EXPECT_EQ(t.file, nullptr);
}

}  // namespace
}  // namespace orl::cmdsys

namespace orl::cmdsys {
namespace {

// A ZK record font of three characters whose header lacks the x-height.
class RwsJob : public HintSetup {
 protected:
  void make_font(const std::string& path) {
    rws::RecordFont f(11);
    ASSERT_EQ(f.create(path, "font", "zk"), 0);
    // The record header uses the same element numbers as source_header: 59 for the capital height,
    // 60 body size, 61 x-height, 62 descent. Element 61 stays 0 so that the key characters are
    // needed.
    f.header()[59] = 690;
    f.header()[60] = 15000;
    f.header()[61] = 0;
    f.header()[62] = 210;
    const struct {
      int code;
      float ymin, ymax;
    } chars[3] = {{72, 0, 690}, {120, 0, 450}, {112, -210, 450}};
    for (const auto& c : chars) {
      // A new character for each pass, since add appends points and would otherwise carry on the
      // previous outline.
      rws::Character ch;
      ch.header[rws::kSlotNumber] = static_cast<float>(c.code);
      ch.header[12] = 100, ch.header[13] = 600, ch.header[14] = c.ymin, ch.header[15] = c.ymax;  // the box
      const float pts[5][2] = {{100, c.ymin}, {600, c.ymin}, {600, c.ymax}, {100, c.ymax}, {100, c.ymin}};
      for (int k = 0; k < 5; ++k) ch.add(k == 0 || k == 4 ? 12 : 13, pts[k][0], pts[k][1]);
      int n = c.code;
      ASSERT_EQ(f.zk("WRITE", &n, ch), 0);
    }
    ASSERT_EQ(f.save(), 0);
    ASSERT_EQ(f.close(), 0);
  }
};

TEST_F(RwsJob, RecordFileSourceAndNewTarget) {
  make_font((dir_ / "font.zk").string());
  write_file(dir_ / "keys.bf", "chi\nchs 72,120,112\nend\n");
  set_typeface(0, "9999", "font", "zk");
  set_typeface(1, "9999", "keys", "bf");
  set_typeface(2, "9999", "out", "zk");
  int st = 0;
  ASSERT_EQ(open_rws_source(st), 0) << out_;
  ASSERT_EQ(complete_rws_header(st), 1) << out_;
  EXPECT_NE(out_.find("No x-height in ZK fontheader!!"), std::string::npos);
  EXPECT_NE(out_.find("X-height in ZS fontheader is filled with Ymax of specified key character"), std::string::npos);
  EXPECT_EQ(hint_typefaces.source_header[61], 450);
  ASSERT_EQ(open_rws_rewrite_target(st), 0) << out_;
  // The target's file name is stored as characters within the 16-bit header, from element 3 on;
  // the length of 6 is given because the test doesn't count on a closing NUL.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(hint_typefaces.target_header + 3), 6), "out.zk");
  // The target is saved and closed first, then the source is closed without saving, which also
  // clears the way for the next open.
  close_rws_typeface(3, 1);
  close_rws_typeface(1, 0);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "out.zk"));
  // A missing source is reported and returned.
  set_typeface(0, "9999", "none", "zk");
  out_.clear();
  EXPECT_NE(open_rws_source(st), 0);
  EXPECT_NE(out_, "");
}

}  // namespace
}  // namespace orl::cmdsys
