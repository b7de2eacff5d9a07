// Bad sources, group files and headers: each run gives its report and
// status, leaves no unit open, and the next run in the same process makes
// the same target as the first run of the process did.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "cmdsys/hinting/tests/hint_run.h"
#include "fontfiles/record_file.h"

namespace orl::cmdsys {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// Turns each character of a target into one string of its point and contour counts, its points and
// its hint entries, keyed by character code, so that two targets can be compared with a plain ==.
// A file that does not open gives an empty map.
std::map<std::uint32_t, std::string> snapshot(const std::string& path) {
  std::map<std::uint32_t, std::string> out;
  ZiReader z(path);
  if (!z.ok()) return out;
  for (std::uint32_t code : z.codes()) {
    auto c = z.read(code);
    // A code that is listed but cannot be read keeps its place in the map, so it still counts in
    // the size and differs from the same character read properly.
    if (!c) {
      out[code] = "unreadable";
      continue;
    }
    std::ostringstream s;
    s << c->contours.count << " " << c->points.count << ":";
    for (int i = 0; i < c->points.count; ++i) s << c->points.code[i] << "," << c->points.x[i] << "," << c->points.y[i] << ";";
    for (int k = 0; k < kZiHintKinds; ++k) {
      const ZiHintList& l = (*c->hints)[k];
      s << "|" << l.count << ":";
      // The product is halved to get the number of values to print: two entries of size 8 give 8
      // values.
      for (int i = 0; i < l.count * l.entry_size / 2; ++i) s << l.entries[i] << ",";
    }
    out[code] = s.str();
    zi_char_free(*c);
  }
  return out;
}

class BadInput : public CmdsysTest {
 protected:
  void SetUp() override {
    CmdsysTest::SetUp();
    std::string why;
    zk_ = made_font("lmr10", 100000, true, why);
    ASSERT_FALSE(zk_.empty()) << why;
    write_group_files(dir_);
    fs::copy_file(zk_, dir_ / "wrxfont.zk");
    write_file(dir_ / "good.bef", hint_command_file("wrxfont.zk", true, true));
    terminal_capture(&out_);
  }
  RunResult run(const std::string& command) {
    // The protocol of the run before goes first, so that protocol_ afterwards holds only what this
    // run wrote.
    fs::remove(dir_ / "ZI Processing");
    out_.clear();
    RunResult r = run_program(false, (dir_ / command).string());
    protocol_ = read_file(dir_ / "ZI Processing");
    return r;
  }
  // Nothing of the run left open.
  void expect_closed() {
    // The units are checked through two interfaces; for the record units a negative word count is
    // taken to mean that no file is attached.
    for (int unit : {4, 12, 14, 29}) EXPECT_FALSE(unit_is_open(unit)) << "unit " << unit;
    for (int unit : {8, 10}) EXPECT_LT(orl::rws::unit_file_words(unit), 0) << "record unit " << unit;
  }
  // A good run after the bad one makes what the first good run made.
  void expect_good_run() {
    // Without this, a run that makes nothing would be compared by the target left from an earlier
    // run and pass.
    fs::remove(dir_ / "wrxfont.zi");
    const RunResult r = run("good.bef");
    EXPECT_EQ(r.result, 0);
    EXPECT_TRUE(protocol_.empty()) << protocol_;
    expect_closed();
    const auto got = snapshot((dir_ / "wrxfont.zi").string());
    ASSERT_EQ(got.size(), reference_.size());
    // The maps are compared inside EXPECT_TRUE so that a failure prints the short message and not
    // both maps in full.
    EXPECT_TRUE(got == reference_) << "the target differs from the first run's";
  }
  // A copy of the ZK font with some header words changed.
  void font_with_header(const std::string& name, std::initializer_list<std::pair<int, int>> words) {
    // Works on a copy, since zk_ is the source of every altered font. An ASSERT that fails here
    // ends only this helper; the calling test goes on to its run.
    fs::copy_file(zk_, dir_ / name, fs::copy_options::overwrite_existing);
    orl::rws::RecordFont f(46, 1000000);
    ASSERT_EQ(f.open((dir_ / name).string()), 0);
    for (auto [w, v] : words) f.header()[w] = static_cast<std::int16_t>(v);
    ASSERT_EQ(f.save(), 0);
    ASSERT_EQ(f.close(), 0);
  }
  std::string zk_, protocol_;
  std::map<std::uint32_t, std::string> reference_;
};

// The good run has to come first: it fills reference_, and the damaged source is made from the
// wrxfont.zi it leaves. Later cases find that file again because expect_good_run makes it anew
// after each bad run.
TEST_F(BadInput, EveryFailureIsReportedAndTheNextRunIsClean) {
  {
    const RunResult r = run("good.bef");
    ASSERT_EQ(r.result, 0);
    reference_ = snapshot((dir_ / "wrxfont.zi").string());
    // The lower bound keeps an empty or nearly empty reference from matching equally empty targets
    // later.
    ASSERT_GT(reference_.size(), 300u) << protocol_ << out_.substr(0, 3000);
    expect_closed();
  }
  struct Case {
    const char* what;
    // Called just before the run of its case, so it can use files that earlier runs left in the
    // directory.
    std::function<void()> make;
    std::string command;
    int result;
    std::string report;  // on the terminal
  };
  const std::string job_end = "sgr 4\npgr 2048,2048\npto  10.0\npsh 1.0\nfli 11\nfst 1\npbm   5.0\nrun\nend\n";
  std::vector<Case> cases = {
      {"missing source", [] {}, "arc 9999,9999,9999\ntyp missing.zk,groups.da,out.zi\nppa 24\nchs 3\n" + job_end, 0,
       "missing"},
      {"damaged ZI source",
       [&] {
         // The hinted target with its character data overwritten in the
         // middle and its end cut off.
         std::string zi = read_file(dir_ / "wrxfont.zi");
         // Every third byte of at most 4000 from the middle is replaced by a value made from its
         // position. In a file of 100000 bytes this touches 50000 to 53999, and the cut below then
         // leaves 80000.
         for (size_t k = zi.size() / 2; k < zi.size() / 2 + 4000 && k < zi.size(); k += 3) zi[k] = char(0xA5 ^ k);
         zi.resize(zi.size() - zi.size() / 5);
         write_file(dir_ / "damaged.zi", zi);
       },
       "arc 9999,9999,9999\ntyp damaged.zi,groups.da,out.zi\nppa 24\nchs 3\n" + job_end, 0, ""},
      {"a kept fuzz seed of the ZI file layer as source (an entry outside the character data)",
       [&] {
         fs::copy_file(std::string(ORL_SOURCE_DIR) + "/fontfiles/fuzz/zi_open_corpus/entry_outside_zkdt.zi",
                       dir_ / "seed.zi", fs::copy_options::overwrite_existing);
       },
       "arc 9999,9999,9999\ntyp seed.zi,groups.da,out.zi\nppa 24\nchs 3\n" + job_end, 0, ""},
      {"a kept fuzz seed as source, hinted in place",
       [&] {
         // The target name in the command is left empty, so the run works on its source; the copy
         // keeps the seed in the source tree unchanged.
         fs::copy_file(std::string(ORL_SOURCE_DIR) + "/fontfiles/fuzz/zi_open_corpus/odd_layout.zi",
                       dir_ / "seed2.zi", fs::copy_options::overwrite_existing);
       },
       "arc 9999,9999,9999\ntyp seed2.zi,groups.da,\nppa 24\nchs 3\n" + job_end, 0, ""},
      {"group file without end",
       [&] { write_file(dir_ / "noend.da", "typ ,measure.bf,\nrun\ntyp ,all.bf,\nrun\n"); },
       "arc 9999,9999,9999\ntyp wrxfont.zk,noend.da,wrxfont.zi\nppa 24\nchs 2\n" + job_end, -10,
       "File with names of character groups not found or locked"},
      {"no body size", [&] { font_with_header("nobody.zk", {{60, 0}}); },
       "arc 9999,9999,9999\ntyp nobody.zk,groups.da,out.zi\nppa 24\nchs 3\n" + job_end, 0,
       "No bodysize in ZK fontheader!!"},
      {"missing key-character file",
       [&] {
         // The three height words are cleared and the third group names nokey.bf, which this case
         // does not write, so the run has to report the key characters.
         font_with_header("noheights.zk", {{59, 0}, {61, 0}, {62, 0}});
         write_file(dir_ / "nokey.da", "typ ,measure.bf,\nrun\ntyp ,all.bf,\nrun\ntyp ,nokey.bf,\nrun\nend\n");
       },
       "arc 9999,9999,9999\ntyp noheights.zk,nokey.da,out.zi\nppa 24\nchs 2\n" + job_end, 0,
       "File with names of key characters not found or locked"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    write_file(dir_ / "bad.bef", c.command);
    const RunResult r = run("bad.bef");
    EXPECT_EQ(r.result, c.result);
    // An empty report means that only the status, the closed units and the following good run are
    // checked.
    if (!c.report.empty()) EXPECT_NE(out_.find(c.report), std::string::npos) << out_.substr(0, 2000);
    expect_closed();
    expect_good_run();
  }
}

TEST_F(BadInput, ANullCallbackAndACommandFileOfOnlyEnd) {
  write_file(dir_ / "end.bef", "end\n");
  RunResult r = run("end.bef");
  EXPECT_EQ(r.result, 0);
  EXPECT_TRUE(r.callbacks.empty());
  EXPECT_FALSE(fs::exists(dir_ / "wrxfont.zi"));
  EXPECT_TRUE(protocol_.empty());
  // The second run calls run_program directly to pass its third argument, so the cleaning that
  // run() does is done here by hand.
  fs::remove(dir_ / "ZI Processing");
  r = run_program(false, (dir_ / "good.bef").string(), false);
  EXPECT_EQ(r.result, 0);
  EXPECT_TRUE(r.callbacks.empty());
  EXPECT_GT(snapshot((dir_ / "wrxfont.zi").string()).size(), 300u);
}

TEST_F(BadInput, AWideSmoothingWindowRunsClean) {
  std::string cmd = hint_command_file("wrxfont.zk", true, true);
  // The search goes on from the replaced place and still ends, because "sgr 200" does not contain
  // "sgr 4".
  for (size_t at = cmd.find("sgr 4"); at != std::string::npos; at = cmd.find("sgr 4", at)) cmd.replace(at, 5, "sgr 200");
  write_file(dir_ / "wide.bef", cmd);
  const RunResult r = run("wide.bef");
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(read_file(dir_ / "all.pa").substr(0, 6), "l\ntvx\n");
}

}  // namespace
}  // namespace orl::cmdsys
