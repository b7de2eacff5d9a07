// The front ends against a stand-in compiler (a script found through the
// tool directory setting): the exact argument vector, the log and its
// replay, and what a failing compiler leaves behind.
#include <gtest/gtest.h>

#include <climits>
#include <sys/stat.h>

#include <cstdlib>

#include "otf_test_support.h"
#include "truetype/otf/hot_front.h"

namespace orl::truetype {
namespace {

using testing::lines_of;
using testing::read_file;
using testing::received;
using testing::record_message;
using testing::Scratch;
using testing::write_file;

// Records its arguments one per line, writes three lines (and STUB_LONG)
// to stderr and one to stdout, writes "OTTO" (STUB_WRITE=1) or nothing
// (STUB_WRITE=empty) to the path after -o, copies the file after -gf to
// alias_copy (STUB_COPY), and exits with STUB_EXIT.
constexpr const char* kStub = R"(#!/bin/sh
for a in "$@"; do printf '%s\n' "$a"; done > "$STUB_DIR/args"
out=""; prev=""
for a in "$@"; do [ "$prev" = "-o" ] && out="$a"; prev="$a"; done
echo "makeotfexe [WARNING] first" >&2
echo "makeotfexe [ERROR] <Font> second" >&2
[ -n "$STUB_LONG" ] && printf 'makeotfexe %s\n' "$STUB_LONG" >&2
echo "no prefix here" >&2
[ "$STUB_WRITE" = 1 ] && printf 'OTTO' > "$out"
if [ -n "$STUB_COPY" ]; then
  prev=""; for a in "$@"; do [ "$prev" = "-gf" ] && cat "$a" > "$STUB_DIR/alias_copy"; prev="$a"; done
fi
[ "$STUB_WRITE" = empty ] && : > "$out"
exit "${STUB_EXIT:-0}"
)";

// Runs make_otf_font against a shell script in place of the real compiler and checks the result
// code, the log, the replayed messages and the files left behind. Settings reach the script
// through environment variables, which the child process inherits; its arguments come back in the
// file "args". Messages come back through record_message, which appends to one list shared by the
// whole process, so the list has to be cleared between runs that are compared separately.
class StubCompiler : public ::testing::Test {
 protected:
  // The final 1 in setenv overwrites a value left by an earlier test. Together with the two
  // unsetenv calls this restores the default of a compiler that writes a font and exits with 0,
  // whatever the last test chose.
  void SetUp() override {
    ::mkdir(s.file("tools").c_str(), 0755);
    // The stream creates an ordinary file without execute permission, so the chmod after it is
    // needed before the script can be started.
    write_file(s.file("tools/makeotfexe"), kStub);
    ::chmod(s.file("tools/makeotfexe").c_str(), 0755);
    ::setenv("ORL_AFDKO_DIR", s.file("tools").c_str(), 1);
    ::setenv("STUB_DIR", s.file("").c_str(), 1);
    ::setenv("STUB_WRITE", "1", 1);
    ::setenv("STUB_EXIT", "0", 1);
    ::unsetenv("STUB_LONG");
    ::unsetenv("STUB_COPY");
    // The /FontName here equals the bracketed section name in fdb.txt. That match is what makes
    // the default run pass -mf; a database without the section gives a warning instead.
    write_file(s.file("font.pfb"), "%!PS-AdobeFont-1.0: Sample-Bold\n/FontName /Sample-Bold def\n");
    write_file(s.file("fdb.txt"), "[Sample-Bold]\nf=Sample\n");
    write_file(s.file("features.txt"), "");
    received().clear();
  }
  // The STUB_ variables may stay, since SetUp sets or clears each of them. The tool directory must
  // go, because it names a folder that disappears with the fixture.
  void TearDown() override {
    ::unsetenv("ORL_AFDKO_DIR");
    received().clear();
  }
  // With the defaults the vector holds -b, -i and -S; the tests that pass zeros for both numbers
  // expect -nS and neither -b nor -i. The three CMap names and the alias file are passed as null,
  // so a CID font cannot get through this helper.
  int run_otf(const char* run_name = nullptr, std::uint16_t convert_flags = 0x20, std::uint16_t style = 3,
              const std::string& fdb = "fdb.txt", const std::string& font = "font.pfb") {
    // Named strings keep the c_str() pointers valid until the call returns. The font and the
    // output are given as bare names and are looked up in dir.
    const std::string dir = s.dir(), feat = s.file("features.txt"), db = s.file(fdb), log = s.file("hotlog.txt");
    return make_otf_font(run_name, dir.c_str(), feat.c_str(), nullptr, nullptr, nullptr, db.c_str(), nullptr,
                         font.c_str(), "font.otf", log.c_str(), convert_flags, style, record_message);
  }
  // Yields an empty vector if the script never ran, because read_file returns an empty string for
  // a missing file.
  std::vector<std::string> args() const { return lines_of(read_file(s.file("args"))); }
  // Checks that each message came with level 0 and reduces the list to its texts. It does not
  // empty the list, so a second run without a clear would be appended to the first.
  std::vector<std::string> replay() const {
    std::vector<std::string> out;
    for (const auto& r : received()) {
      EXPECT_EQ(r.level, 0);
      out.push_back(r.text);
    }
    return out;
  }
  // The test framework builds a new fixture for each test, so each one starts in an empty folder,
  // which is removed after TearDown.
  Scratch s;
};

// The script writes to the name ending in _HOT, yet the font must turn up as font.otf with the
// _HOT file gone. A half-written output therefore never carries the final name.
TEST_F(StubCompiler, FullConversionPassesTheArgumentVectorAndKeepsTheLineOrder) {
  ASSERT_EQ(run_otf(), 0);
  const std::vector<std::string> expected_args{"-f",  s.file("font.pfb"),
                                               "-o",  s.file("font.otf_HOT"),
                                               "-ff", s.file("features.txt"),
                                               "-mf", s.file("fdb.txt"),
                                               "-b",  "-i",
                                               "-S",  "-r",
                                               "-nga"};
  EXPECT_EQ(args(), expected_args);
  // The compiler's own name at the start of a line is replaced by the run name, HOT by default,
  // while a line without that prefix passes unchanged.
  const std::vector<std::string> log{".\n", "HOT [WARNING] first\n", "HOT [ERROR] <Font> second\n", "no prefix here\n",
                                     "- Deziv OpenType (HOT) has been finished\n"};
  // The begin and end lines exist only in the replay: one line, the five log lines and one more
  // make seven messages, while the log file compared below holds just the five.
  std::vector<std::string> expected_replay{"+ begin of HOT messages\n"};
  expected_replay.insert(expected_replay.end(), log.begin(), log.end());
  expected_replay.push_back("- end of HOT messages\n");
  EXPECT_EQ(replay(), expected_replay);
  std::string log_text;
  for (const auto& l : log) log_text += l;
  EXPECT_EQ(read_file(s.file("hotlog.txt")), log_text);
  EXPECT_EQ(read_file(s.file("font.otf")), "OTTO");
  EXPECT_FALSE(std::filesystem::exists(s.file("font.otf_HOT")));
}

TEST_F(StubCompiler, OptionsFollowTheFlagsTheDatabaseAndTheRunName) {
  write_file(s.file("other.txt"), "[Other-Font]\nf=Other\n");
  // The database has no [Sample-Bold] section, so -mf is missing from the expected vector and the
  // run still succeeds.
  ASSERT_EQ(run_otf("RUN", 0, 0, "other.txt"), 0);
  const std::vector<std::string> expected_args{
      "-f", s.file("font.pfb"), "-o", s.file("font.otf_HOT"), "-ff", s.file("features.txt"), "-nS", "-r", "-nga"};
  EXPECT_EQ(args(), expected_args);
  const auto r = replay();
  // Seven messages as in a plain run, plus the database warning at index 2, which moves the
  // compiler's first line to index 3.
  ASSERT_EQ(r.size(), 8u);
  EXPECT_EQ(r[0], "+ begin of RUN messages\n");
  EXPECT_EQ(r[2], "RUN [WARNING] not in database [Sample-Bold]\n");
  EXPECT_EQ(r[3], "RUN [WARNING] first\n");
  EXPECT_EQ(r[6], "- Deziv OpenType (RUN) has been finished\n");
  EXPECT_EQ(r[7], "- end of RUN messages\n");
}

// Both conditions must hold for success: exit status 0 and a non-empty output. The case {"1", "1"}
// writes a complete file and still counts as failed, and {"0", "empty"} fails despite its good
// status.
TEST_F(StubCompiler, AFailedOrEmptyRunGivesOneAndLeavesTheTargetAlone) {
  struct Case {
    const char* exit_code;
    const char* write;
  } cases[] = {{"1", "1"}, {"1", "0"}, {"0", "empty"}, {"0", "0"}};
  for (const Case& c : cases) {
    // Put back before each case, so that a target damaged by one case cannot pass unnoticed or
    // spoil the next.
    write_file(s.file("font.otf"), "old font");
    ::setenv("STUB_EXIT", c.exit_code, 1);
    ::setenv("STUB_WRITE", c.write, 1);
    received().clear();
    EXPECT_EQ(run_otf(), 1) << c.exit_code << " " << c.write;
    EXPECT_EQ(read_file(s.file("font.otf")), "old font");
    EXPECT_FALSE(std::filesystem::exists(s.file("font.otf_HOT")));
    const auto r = replay();
    ASSERT_GE(r.size(), 3u);
    // Counted from the end: the closing line and the end line follow the fatal one. The size check
    // above keeps the unsigned subtraction from wrapping.
    EXPECT_EQ(r[r.size() - 3], "HOT [FATAL] no OpenType font written [" + s.file("font.otf") + "]\n");
  }
}

TEST_F(StubCompiler, LongLinesAreReplayedIn255CharacterPieces) {
  // "HOT " and 296 characters: a 300-character line.
  ::setenv("STUB_LONG", std::string(296, 'x').c_str(), 1);
  ASSERT_EQ(run_otf(), 0);
  const auto r = replay();
  // Compares whole strings, so an unsplit line would not be found. "HOT " and 251 letters make 255
  // characters without a line end; the remaining 296 - 251 = 45 letters follow with the line end.
  const auto at = std::find(r.begin(), r.end(), "HOT " + std::string(251, 'x'));
  ASSERT_NE(at, r.end());
  EXPECT_EQ(at->size(), 255u);
  EXPECT_EQ(*(at + 1), std::string(45, 'x') + "\n");
  EXPECT_EQ(*(at + 2), "no prefix here\n");
}

// The replay needs both a log and a callback. The first run has only the log and still writes it;
// the second has only the callback and delivers nothing, not even the begin and end lines.
TEST_F(StubCompiler, WithoutCallbackOrLogNothingIsReplayed) {
  const std::string dir = s.dir(), log = s.file("hotlog.txt");
  ASSERT_EQ(make_otf_font(nullptr, dir.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "font.pfb",
                          "font.otf", log.c_str(), 0, 0, nullptr),
            0);
  EXPECT_TRUE(read_file(log).ends_with("no prefix here\n- Deziv OpenType (HOT) has been finished\n"));
  // Without this the check below would find the first run's log and could not show that the second
  // run wrote none.
  std::filesystem::remove(log);
  ASSERT_EQ(make_otf_font(nullptr, dir.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "font.pfb",
                          "font.otf", nullptr, 0, 0, record_message),
            0);
  EXPECT_TRUE(received().empty());
  EXPECT_FALSE(std::filesystem::exists(log));
  // No feature file and no database: neither option is passed.
  const std::vector<std::string> expected_args{"-f",  s.file("font.pfb"), "-o", s.file("font.otf_HOT"), "-nS", "-r",
                                               "-nga"};
  EXPECT_EQ(args(), expected_args);
}

TEST_F(StubCompiler, BadInputEndsTheRunBeforeTheCompilerStarts) {
  // The length 8 is given because the text starts with a zero byte; built from the pointer alone,
  // the string would be empty.
  write_file(s.file("font.ttf"), std::string("\0\1\0\0rest", 8));
  // A PFB segment header: marker 0x80, type 1, then the length in little-endian order, here 65535,
  // with only four bytes behind it.
  write_file(s.file("cut.pfb"), std::string("\x80\x01\xff\xff\0\0%!PS", 10));
  write_file(s.file("cid.ps"), "%!PS-Adobe-3.0 Resource-CIDFont\n/CIDFontName /Sample-CID def\n/CIDFontType 0 def\n");
  struct Case {
    std::string font;
    std::string fatal;
  } cases[] = {
      {"font.ttf", "HOT [FATAL] unknown file type [" + s.file("font.ttf") + "]\n"},
      {"cut.pfb", "HOT [FATAL] invalid segment [" + s.file("cut.pfb") + "]\n"},
      {"missing.pfb", "HOT [FATAL] file error <No such file or directory> [" + s.file("missing.pfb") + "]\n"},
      {"cid.ps", "HOT [FATAL] Unicode CMap not specified [" + s.file("cid.ps") + "]\n"},
  };
  for (const Case& c : cases) {
    received().clear();
    // Removed per case, so that the file's absence afterwards proves the script was not started by
    // this very run.
    std::filesystem::remove(s.file("args"));
    EXPECT_EQ(run_otf(nullptr, 0, 0, "fdb.txt", c.font), 1) << c.font;
    EXPECT_FALSE(std::filesystem::exists(s.file("args"))) << c.font;
    const auto r = replay();
    // The begin line, the dot, one fatal line, the closing line and the end line: the first error
    // ends the run, and no second one is reported.
    ASSERT_EQ(r.size(), 5u) << c.font;
    EXPECT_EQ(r[1], ".\n");
    EXPECT_EQ(r[2], c.fatal);
    EXPECT_EQ(r[3], "- Deziv OpenType (HOT) has been finished\n");
  }
  // A missing database is a file error too.
  received().clear();
  // The fatal line stands at index 1, where the other cases have the dot, so the database is
  // opened before the dot is logged.
  EXPECT_EQ(run_otf(nullptr, 0, 0, "none.txt"), 1);
  EXPECT_EQ(replay()[1], "HOT [FATAL] file error <No such file or directory> [" + s.file("none.txt") + "]\n");
}

TEST_F(StubCompiler, NamesLongerThanAPathEndTheRunWithOne) {
  const std::string log = s.file("hotlog.txt");
  // Folders and names of any length a path may have reach the compiler;
  // longer ones are refused by name.
  const std::string deep = s.dir() + std::string(150, 'd') + "/" + std::string(150, 'e') + "/";
  // PATH_MAX counts the terminating zero, so PATH_MAX - 1 characters are the most a path can have.
  // This folder exceeds that by itself, before a file name is added.
  const std::string endless_dir = s.dir() + std::string(PATH_MAX, 'd');
  // Longer than the 255 bytes that file systems commonly allow for one name but shorter than
  // PATH_MAX, so opening the file fails with a system error instead of the length message.
  const std::string name300(300, 'n');
  const std::string endless(PATH_MAX, 'n');
  struct Case {
    std::string dir, font;
    int result;
  } cases[] = {{endless_dir, "font.pfb", 1}, {s.dir(), endless, 1}, {deep, "font.pfb", 1}, {s.dir(), name300, 1}};
  for (const Case& c : cases) {
    received().clear();
    std::filesystem::remove(s.file("args"));
    EXPECT_EQ(make_otf_font(nullptr, c.dir.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            c.font.c_str(), "font.otf", log.c_str(), 0, 0, record_message),
              c.result);
    const auto r = replay();
    // Picks the string that broke the limit. For the last two cases it is the font name, which is
    // below PATH_MAX and so leads to the second branch.
    const std::string& longest = c.dir.size() >= PATH_MAX ? c.dir : c.font;
    if (longest.size() >= PATH_MAX) {
      // The log names the path whole, then the closing line.
      EXPECT_EQ(read_file(log), "HOT [FATAL] file name too long (" + std::to_string(longest.size()) +
                                    " characters, at most " + std::to_string(PATH_MAX - 1) + ") [" + longest +
                                    "]\n- Deziv OpenType (HOT) has been finished\n");
    } else {
      // The font check ran (and failed on the missing file).
      EXPECT_EQ(r[2].rfind("HOT [FATAL] file error", 0), 0u) << r[2];
    }
    EXPECT_EQ(r[r.size() - 2], "- Deziv OpenType (HOT) has been finished\n");
    EXPECT_FALSE(std::filesystem::exists(s.file("args")));
  }
  // The features-only front end applies the same limit. The log is compared as a whole, which also
  // shows that a run replaces the previous log instead of adding to it.
  EXPECT_EQ(make_tt_features(nullptr, endless_dir.c_str(), nullptr, nullptr, "x.n2g", log.c_str(), nullptr), 1);
  EXPECT_EQ(read_file(log), "HOT [FATAL] file name too long (" + std::to_string(endless_dir.size()) +
                                " characters, at most " + std::to_string(PATH_MAX - 1) + ") [" + endless_dir +
                                "]\n- Deziv OpenType (HOT) has been finished\n");
}

TEST_F(StubCompiler, AMissingCompilerIsFatal) {
  ::setenv("ORL_AFDKO_DIR", s.file("nowhere").c_str(), 1);
  ASSERT_EQ(run_otf(), 1);
  const auto r = replay();
  ASSERT_EQ(r.size(), 5u);
  // Only the start is compared, because the rest of the line names the place searched and the
  // reason.
  EXPECT_TRUE(r[2].starts_with("HOT [FATAL] cannot run <")) << r[2];
}

TEST_F(StubCompiler, AliasRecordsAndCidMapsReachTheCompiler) {
  // The alias file's sound records, in file order, from a private copy.
  write_file(s.file("alias.txt"), "uni0041 A\n1bad x\nVee V\n");
  write_file(s.file("cid.ps"), "%!PS-Adobe-3.0 Resource-CIDFont\n/CIDFontName /Sample-CID def\n/CIDFontType 0 def\n");
  write_file(s.file("fdb.txt"), "[Sample-CID]\nf=Sample\n");
  ::setenv("STUB_COPY", "1", 1);
  const std::string dir = s.dir(), log = s.file("hotlog.txt"), alias = s.file("alias.txt"), fdb = s.file("fdb.txt");
  // The null output name makes the font's own name the file name: /CIDFontName Sample-CID gives
  // Sample-CID.otf.
  ASSERT_EQ(make_otf_font("CID", dir.c_str(), nullptr, "UniCMap", "VertCMap", "MacCMap", fdb.c_str(), alias.c_str(),
                          "cid.ps", nullptr, log.c_str(), 0, 0, record_message),
            0);
  const auto a = args();
  // Thirteen leading arguments at 0 to 12, the path of the private alias copy at 13, which cannot
  // be predicted, and three closing switches.
  ASSERT_EQ(a.size(), 17u);
  // Without an OpenType file name the font name names the output.
  const std::vector<std::string> head{
      "-f",  s.file("cid.ps"),  "-o",  s.file("Sample-CID.otf_HOT"), "-mf", fdb,
      "-ch", s.file("UniCMap"), "-cv", s.file("VertCMap"),           "-cm", s.file("MacCMap"),
      "-gf"};
  EXPECT_EQ(std::vector<std::string>(a.begin(), a.begin() + 13), head);
  EXPECT_EQ(std::vector<std::string>(a.begin() + 14, a.end()), (std::vector<std::string>{"-ga", "-nS", "-r"}));
  EXPECT_EQ(read_file(s.file("alias_copy")), "uni0041\tA\nVee\tV\n");
  EXPECT_FALSE(std::filesystem::exists(a[13]));  // the private copy is gone
  EXPECT_EQ(read_file(s.file("Sample-CID.otf")), "OTTO");
  EXPECT_TRUE(read_file(log).find("CID [WARNING] syntax error [" + alias + ":2] (record skipped)\n") !=
              std::string::npos);
  // A CID font without its Macintosh CMap stops before the compiler.
  std::filesystem::remove(s.file("args"));
  // The vertical CMap is missing here too, but the message names the Macintosh one.
  EXPECT_EQ(make_otf_font("CID", dir.c_str(), nullptr, "UniCMap", nullptr, nullptr, nullptr, nullptr, "cid.ps", nullptr,
                          log.c_str(), 0, 0, nullptr),
            1);
  EXPECT_FALSE(std::filesystem::exists(s.file("args")));
  EXPECT_NE(read_file(log).find("CID [FATAL] Macintosh CMap not specified [" + s.file("cid.ps") + "]\n"),
            std::string::npos);
}

TEST_F(StubCompiler, ALogThatCannotBeWrittenIsSaidInTheReplay) {
  const std::string dir = s.dir(), log = s.file("no/such/dir/hotlog.txt");
  // A lost log does not fail the conversion: the result stays 0, and the warning takes the place
  // just before the end line.
  ASSERT_EQ(make_otf_font(nullptr, dir.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "font.pfb",
                          "font.otf", log.c_str(), 0, 0, record_message),
            0);
  const auto r = replay();
  ASSERT_GE(r.size(), 3u);
  EXPECT_EQ(r[r.size() - 2], "HOT [WARNING] could not write the log file [" + log + "]\n");
}

// A buffer of 5 holds four characters and the terminating zero. "abcde" is therefore cut to "abcd"
// with result 1, and a null source gives an empty string with result 0.
TEST(HotCopyName, CopiesWhatFitsAndSaysWhenItDidNot) {
  char buf[5];
  EXPECT_EQ(hot_copy_name(buf, sizeof buf, nullptr), 0);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(hot_copy_name(buf, sizeof buf, "abcd"), 0);
  EXPECT_STREQ(buf, "abcd");
  EXPECT_EQ(hot_copy_name(buf, sizeof buf, "abcde"), 1);
  EXPECT_STREQ(buf, "abcd");
}

}  // namespace
}  // namespace orl::truetype
