// Command reading: the parameter scanner, keyword fields and read_command
// over command files and the terminal.
#include <gtest/gtest.h>

#include <cmath>

#include "cmdsys/reader.h"
#include "cmdsys_fixture.h"

namespace orl::cmdsys {
namespace {

using testing::CmdsysTest;
using testing::rtrim;
using testing::set_field;

// Holds what one scan leaves behind. The names and extensions are blank-padded character fields
// with no terminating zero, so a test must read them through tf_name and tf_ext.
struct Scanned {
  // 0 means accepted. 1 to 5 report a bad integer, real, character name, typeface or archive, and
  // 6 means too many parameters.
  int status = 0;
  int ints[20];
  float reals[20];
  // Longer than the other arrays because one parameter can fill two entries: 66;* stores the first
  // and the last part of a range.
  int names[80];
  char tf[3][10];
  char ext[3][2];
  int arcs[3];
  std::string tf_name(int i) const { return std::string(tf[i], 10); }
  std::string tf_ext(int i) const { return std::string(ext[i], 2); }
};

// Runs scan_parameters on a made-up command line. Columns count from 1, so "cmd" and its blank
// take 1 to 4 and the parameters start at column 5. The arrays are filled beforehand so that the
// checks can tell what the scanner left alone.
Scanned scan(const std::string& params, const std::string& descriptor) {
  Scanned s;
  std::fill(std::begin(s.ints), std::end(s.ints), 0);
  std::fill(std::begin(s.reals), std::end(s.reals), 0.0f);
  // -1 is a value that none of the accepted names here produces, so an entry skipped by an empty
  // parameter stays recognisable. The archives need the same because 0 is a valid archive number.
  std::fill(std::begin(s.names), std::end(s.names), -1);
  std::memset(s.tf, ' ', sizeof s.tf);
  std::memset(s.ext, ' ', sizeof s.ext);
  std::fill(std::begin(s.arcs), std::end(s.arcs), -1);
  std::string line = "cmd " + params;
  line.resize(120, ' ');
  // The length is the last nonblank column. With empty parameters it is 3, which lies before the
  // start column 5, and the scan must still end with status 0.
  int len = static_cast<int>(rtrim(line).size());
  scan_parameters(line.data(), 5, len, descriptor, s.ints, s.reals, s.names, &s.tf[0][0], &s.ext[0][0], s.arcs,
                  s.status);
  return s;
}

// One letter stands for the kind expected at that parameter position, and z marks the end of the
// list. With "tttz" a fourth typeface meets the z and gives status 6.
const std::string kI = "iiiiiiiiiiiiiiiiiiiiz", kR = "rrrrrrrrrrrrrrrrrrrrz", kC = "ccccccccccccccccccccz",
                  kT = "tttz", kA = "aaaz";

TEST(ScanParameters, Integers) {
  struct Case {
    const char* params;
    int status;
    std::vector<int> values;
    int count;
    const char* rule;
  } cases[] = {
      {"1 2,3", 0, {1, 2, 3}, 3, "blanks and commas separate"},
      {"1,,3", 0, {1, 0, 3}, 3, "two commas give an empty parameter of 0"},
      {"+5 1-2", 0, {5, -12}, 2, "+ is ignored, - makes negative wherever it stands"},
      {"1 a", 1, {1}, 1, "a letter is a bad integer"},
      {"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21", 6, {1, 2, 3}, 20, "21 integers: too many"},
      {"", 0, {}, 0, "empty parameters"},
  };
  for (const auto& c : cases) {
    Scanned s = scan(c.params, kI);
    EXPECT_EQ(s.status, c.status) << c.rule;
    // scancnt is shared state that the next scan changes, so it has to be checked before scan is
    // called again. For "1 a" it is 1: the rejected parameter is not counted.
    EXPECT_EQ(scancnt.ints, c.count) << c.rule;
    for (std::size_t i = 0; i < c.values.size(); ++i) EXPECT_EQ(s.ints[i], c.values[i]) << c.rule;
  }
  // The table compares just the first three of the 21 integers. This shows that the twentieth is
  // still stored although the status is 6.
  EXPECT_EQ(scan("1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21", kI).ints[19], 20);
}

TEST(ScanParameters, Reals) {
  struct Case {
    const char* params;
    int status;
    std::vector<float> values;
    const char* rule;
  } cases[] = {
      {"80, 95.5 120", 0, {80.0f, 95.5f, 120.0f}, "three reals by blanks and commas"},
      {"-1.25 +2.", 0, {-1.25f, 2.0f}, "sign and trailing point"},
      {"1.123456789", 0, {1.1234567f, 9.0f}, "an eighth decimal is dropped; the ninth starts a new real"},
      {"1.12345678", 0, {1.1234567f}, "eight decimals: the eighth is dropped"},
      {"1.2.3", 2, {}, "a second point is bad"},
      {"1.5-", 2, {}, "a sign after the point is bad"},
      {"x", 2, {}, "a letter is bad"},
      {",,4", 0, {0.0f, 0.0f, 4.0f}, "empty reals are 0"},
  };
  for (const auto& c : cases) {
    Scanned s = scan(c.params, kR);
    EXPECT_EQ(s.status, c.status) << c.rule;
    // The loop follows the expected values, so a case with an empty list checks its status alone.
    // In "1.123456789" the decimals 1 to 7 are kept, the 8 is dropped and the 9 becomes a second
    // real, which makes the count 2.
    for (std::size_t i = 0; i < c.values.size(); ++i) EXPECT_FLOAT_EQ(s.reals[i], c.values[i]) << c.rule;
    if (c.status == 0) {
      EXPECT_EQ(scancnt.reals, static_cast<int>(c.values.size())) << c.rule;
    }
  }
}

// A name with a part is packed as number * 65536 + part, so 65;2 becomes 4259842. The limits
// follow from this: 32767;65535 gives 2147483647, the largest 32-bit signed integer, and a part of
// 65536 would spill into the number.
TEST(ScanParameters, CharacterNames) {
  struct Case {
    const char* params;
    int status;
    std::vector<int> values;
    const char* rule;
  } cases[] = {
      {"x41 65;2 66;* 70", 0, {0x41, 65 * 65536 + 2, 66 * 65536 + 1, 66 * 65536 + 65535, 70},
       "hexadecimal, part number, all parts (two values), plain"},
      {"X1f", 0, {31}, "capital X and hex letters"},
      {"65;", 0, {65 * 65536 + 1}, "an empty part counts as 1"},
      {"32768;1", 3, {}, "number above 32767 with a part"},
      {"1;65536", 3, {}, "part above 65535"},
      {"*;1", 3, {}, "* before the ;"},
      {"x", 3, {}, "x without a digit"},
      {"xg", 3, {}, "not a hex digit"},
      {"x41;1", 3, {}, "a hexadecimal name takes no part"},
      {"a", 3, {}, "a letter"},
      {"99999999999", 3, {}, "overflow"},
      {"1,,2", 0, {1, -1, 2}, "an empty name leaves its entry"},
  };
  for (const auto& c : cases) {
    Scanned s = scan(c.params, kC);
    EXPECT_EQ(s.status, c.status) << c.rule;
    for (std::size_t i = 0; i < c.values.size(); ++i) EXPECT_EQ(s.names[i], c.values[i]) << c.rule;
  }
}

TEST(ScanParameters, Typefaces) {
  struct Case {
    const char* params;
    int status;
    const char* names[3];
    const char* exts[3];
    const char* rule;
  } cases[] = {
      {"wrxfont.zk,groups.da,wrxfont.zi", 0, {"wrxfont   ", "groups    ", "wrxfont   "}, {"zk", "da", "zi"},
       "three typefaces with extensions"},
      {",measure.bf,", 0, {"          ", "measure   ", "          "}, {"  ", "bf", "  "},
       "a leading comma leaves the first typeface"},
      {"my face.a", 0, {"my face   "}, {"a "}, "blanks inside a name; one-letter extension"},
      {"abc.*", 0, {"abc       "}, {"* "}, "the * extension"},
      {".zi", 0, {"          "}, {"zi"}, "a name beginning with . reads only the extension"},
      {"ROMAN", 0, {"ROMAN     "}, {"  "}, "no extension"},
      {"abcdefghijk", 4, {}, {}, "an eleventh character"},
      {"abcdefghij.zk", 0, {"abcdefghij"}, {"zk"}, "ten characters"},
      {"ab-c", 4, {}, {}, "a delimiter inside the name"},
      {"ab.z-", 4, {}, {}, "a delimiter in the extension"},
      {"ab.*x", 4, {}, {}, "the * extension must end the parameter"},
      {"ab.zkx", 4, {}, {}, "only a comma or the end may follow the extension"},
      {"a,b,c,d", 6, {"a         ", "b         ", "c         "}, {}, "a fourth typeface"},
  };
  for (const auto& c : cases) {
    Scanned s = scan(c.params, kT);
    EXPECT_EQ(s.status, c.status) << c.rule;
    // Array entries left out of a case are null pointers and end the loop, so "my face.a" checks
    // the first typeface alone. The case of four typefaces shows that the first three are stored
    // despite status 6.
    for (int i = 0; i < 3 && c.names[i] != nullptr; ++i) EXPECT_EQ(s.tf_name(i), c.names[i]) << c.rule;
    for (int i = 0; i < 3 && c.exts[i] != nullptr; ++i) EXPECT_EQ(s.tf_ext(i), c.exts[i]) << c.rule;
  }
}

TEST(ScanParameters, Archives) {
  Scanned s = scan("9999,12,0", kA);
  EXPECT_EQ(s.status, 0);
  EXPECT_EQ(s.arcs[0], 9999);
  EXPECT_EQ(s.arcs[1], 12);
  EXPECT_EQ(s.arcs[2], 0);
  EXPECT_EQ(scan("12345", kA).status, 5) << "a fifth digit";
  EXPECT_EQ(scan("12a", kA).status, 5) << "a letter";
  // The -1 comes from scan's own filling, so the scanner did not write to the skipped entry.
  EXPECT_EQ(scan(",7", kA).arcs[0], -1) << "an empty archive leaves its entry";
  EXPECT_EQ(scan("1 2 3 4", kA).status, 6) << "a fourth archive";
}

TEST(ScanParameters, DelimiterTest) {
  // The blank and * are not delimiters, which is why "my face" is accepted as a name and * as an
  // extension, while "ab-c" is refused.
  for (char c : std::string(" 09AZaz_*")) EXPECT_FALSE(is_delimiter(c)) << c;
  // The length 9 is given because the text contains a zero character. Without it the string would
  // end there and @ would go untested.
  for (char c : std::string(".,;-+/\t\0@", 9)) EXPECT_TRUE(is_delimiter(c)) << int(c);
}

TEST(ReadIntField, KeywordLines) {
  std::string line = "BlueFuzz 500 -20,7";
  line.resize(80, ' ');
  int col = 1;
  EXPECT_EQ(read_int_field(line.data(), col), 500);
  // The column is both input and output. 500 stands in columns 10 to 12 and a blank in 13, so the
  // next call starts at 14, on the minus sign.
  EXPECT_EQ(col, 14);
  EXPECT_EQ(read_int_field(line.data(), col), -20);
  EXPECT_EQ(read_int_field(line.data(), col), 7);
  // 16384 is the answer when no further number is found, so callers cannot tell it from a field
  // that really holds 16384.
  EXPECT_EQ(read_int_field(line.data(), col), 16384);
  std::string none(80, ' ');
  none.replace(0, 8, "BlueFuzz");
  col = 1;
  EXPECT_EQ(read_int_field(none.data(), col), 16384);
  // A number running to column 80 has no blank or comma behind it.
  std::string full(80, '1');
  col = 1;
  EXPECT_EQ(read_int_field(full.data(), col), 16384);
}

// Reads commands one at a time into the same p, so values from earlier commands can still be there
// when a later one is checked. The tests rely on this to see what a command resets.
class ReadCommand : public CmdsysTest {
 protected:
  CommandParams p{};
  // Returns the command's number, or -1 once the input has ended.
  int next() {
    int n = 0;
    read_command(n, p);
    return n;
  }
};

// The pipeline's command and group files, read command by command, give
// the values they name whatever their line ends.
TEST_F(ReadCommand, PipelineFilesWithAnyLineEnds) {
  const std::string hint =
      "arc 9999,9999,9999\ntyp wrxfont.zk,groups.da,wrxfont.zi\nchs 3\nppa 13\nsgr 4\npgr 2048,2048\n"
      "pto  10.0\npsh 1.0\nfli 11\nfst 1\npbm   5.0\nfhl 0\nrun\nchi\n";
  // "none" is a label and not an ending: the lines keep \n and just the last one loses its break.
  for (const char* ending : {"\n", "\r\n", "none"}) {
    std::string data = hint;
    if (std::string(ending) == "\r\n") {
      data.clear();
      for (char c : hint) data += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    if (std::string(ending) == "none") data.pop_back();
    use_command_file("hint.bef", data);
    SCOPED_TRACE(ending);
    EXPECT_EQ(next(), 16);
    EXPECT_EQ(p.archives[0], 9999);
    EXPECT_EQ(p.archives[2], 9999);
    EXPECT_EQ(next(), 15);
    EXPECT_EQ(std::string(p.tf_names[0], 10), "wrxfont   ");
    EXPECT_EQ(std::string(p.tf_exts[0], 2), "zk");
    EXPECT_EQ(std::string(p.tf_names[1], 10), "groups    ");
    EXPECT_EQ(std::string(p.tf_exts[1], 2), "da");
    EXPECT_EQ(std::string(p.tf_exts[2], 2), "zi");
    EXPECT_EQ(next(), 11);
    EXPECT_EQ(p.names[0], 3);
    // The entry after the last name given is -1, so a reader of the list can tell where it stops.
    EXPECT_EQ(p.names[1], -1);
    EXPECT_EQ(next(), 120);
    EXPECT_EQ(p.ints[0], 13);
    EXPECT_EQ(next(), 190);
    EXPECT_EQ(next(), 101);
    EXPECT_EQ(p.ints[0], 2048);
    EXPECT_EQ(p.ints[1], 2048);
    EXPECT_EQ(next(), 119);
    // The two blanks after pto act as one separator. Two commas would have produced an empty first
    // real of 0.
    EXPECT_FLOAT_EQ(p.reals[0], 10.0f);
    EXPECT_EQ(next(), 106);
    EXPECT_EQ(next(), 91);
    EXPECT_EQ(p.ints[0], 11);
    EXPECT_EQ(next(), 224);
    EXPECT_EQ(next(), 104);
    EXPECT_FLOAT_EQ(p.reals[0], 5.0f);
    EXPECT_EQ(next(), 246);
    EXPECT_EQ(next(), 7);
    EXPECT_EQ(next(), 9) << "the last line, with or without its line break";
    EXPECT_EQ(next(), -1);
    // Nothing may be printed: a warning or a rejected line would show up here.
    EXPECT_EQ(out_, "");
    unit_close(12);
  }
  // groups.da and prep.bf
  use_command_file("groups.da", "typ ,measure.bf,\nrun\ntyp ,white.bf,\nrun\nend");
  EXPECT_EQ(next(), 15);
  EXPECT_EQ(std::string(p.tf_names[1], 10), "measure   ");
  // p still held wrxfont from the file before. The blank field shows that the old name does not
  // survive a typ whose first parameter is empty.
  EXPECT_EQ(std::string(p.tf_names[0], 10), "          ");
  EXPECT_EQ(next(), 7);
  EXPECT_EQ(next(), 15);
  EXPECT_EQ(next(), 7);
  EXPECT_EQ(next(), 8);
  EXPECT_EQ(next(), -1);
  use_command_file("prep.bf", "tvx\r\nxsm 1.200,30.000\r\nxbm 150.000,200.000\r\nend\r\n");
  EXPECT_EQ(next(), 270);
  EXPECT_EQ(next(), 108);
  EXPECT_FLOAT_EQ(p.reals[0], 1.2f);
  EXPECT_FLOAT_EQ(p.reals[1], 30.0f);
  EXPECT_EQ(next(), 278);
  EXPECT_FLOAT_EQ(p.reals[1], 200.0f);
  EXPECT_EQ(next(), 8);
}

TEST_F(ReadCommand, ResetsOnlyTheKindsArraysAndTakesTexts) {
  use_command_file("c.txt", "xsm 1 2 3\nxsm\ndat  a text  with blanks\nl\n");
  // Planted so that the check after the two xsm commands, which take reals, can show that the
  // integers were left alone.
  p.ints[0] = 77;
  EXPECT_EQ(next(), 108);
  EXPECT_FLOAT_EQ(p.reals[2], 3.0f);
  EXPECT_EQ(next(), 108);
  for (float r : p.reals) EXPECT_EQ(r, 0.0f) << "a command without parameters leaves them at 0";
  EXPECT_EQ(p.ints[0], 77) << "the integers belong to another kind";
  EXPECT_EQ(next(), 50);
  // One blank after dat is the separator and the text starts in column 5. The second blank
  // therefore belongs to the text, and blanks inside it are kept.
  EXPECT_EQ(rtrim(std::string(p.text, 80)), " a text  with blanks");
  EXPECT_EQ(next(), 1);
}

TEST_F(ReadCommand, EchoAndTooManyParameters) {
  cmdpar.echo = 1;
  use_command_file("c.txt", "iex 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21\n");
  // Too many parameters is a warning and not a rejection: the command number comes back and the
  // first 20 values are usable.
  EXPECT_EQ(next(), 3);
  EXPECT_EQ(p.ints[19], 20);
  EXPECT_NE(out_.find(" iex 1 2 3"), std::string::npos);
  EXPECT_NE(out_.find("?f083? too many parameters"), std::string::npos);
  EXPECT_NE(protocol_text().find("?f083? too many parameters"), std::string::npos)
      << "the warning goes to the protocol without a question";
}

// Without an operator a rejected line ends the command input at once, and
// the message reaches the protocol.
TEST_F(ReadCommand, RejectedLinesWithoutTerminalEndTheInput) {
  // The scanner's statuses 1 to 5 appear as messages f002 to f006. f001 covers an unknown command
  // and also "run now", since run takes no parameters.
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"run now", "!f001! illegal command"}, {"qqq", "!f001! illegal command"},
      {"iex x", "!f002! illegal integer parameter"}, {"xsm 1..", "!f003! illegal real parameter"},
      {"chs a", "!f004! illegal character name"},    {"typ abcdefghijk", "!f005! illegal typeface name"},
      {"arc 12345", "!f006! illegal archive name"},
  };
  for (const auto& c : cases) {
    // Output and protocol are emptied for each case, because several cases share a message and an
    // old one would satisfy the search.
    protocol_reset();
    unit_close(4);
    out_.clear();
    // The valid l behind the bad line would return 1 if reading went on, so -1 proves that the
    // input ended.
    use_command_file("bad.txt", std::string(c.line) + "\nl\n");
    EXPECT_EQ(next(), -1) << c.line;
    EXPECT_NE(out_.find(c.message), std::string::npos) << c.line;
    EXPECT_NE(protocol_text().find(c.message), std::string::npos) << c.line;
    unit_close(12);
  }
}

TEST_F(ReadCommand, ScriptedOperatorAnswers) {
  // 1: continue with the next line of the file.
  use_command_file("a.txt", "bad\nl\n");
  terminal_script({"1"});
  EXPECT_EQ(next(), 1);
  // 2: one corrected line from the terminal, then the file again.
  use_command_file("b.txt", "bad\nend\n");
  // The entries are used up in order: 2 chooses the correction, the blank line brings the prompt
  // again, and p is the corrected command. The following call returns 8, the end from the file.
  terminal_script({"2", "", "p"});
  EXPECT_EQ(next(), 2) << "a blank terminal line repeats the prompt";
  EXPECT_EQ(next(), 8);
  // An empty answer ends the input.
  use_command_file("c.txt", "bad\nl\n");
  terminal_script({""});
  EXPECT_EQ(next(), -1);
  EXPECT_NE(out_.find("1=continue, 2=corrections from terminal, <cr>=end"), std::string::npos);
}

TEST_F(ReadCommand, TerminalWithoutInputEndsAtOnce) {
  // With 0 the commands come from the terminal instead of a file.
  cmdpar.command_file = 0;
  EXPECT_EQ(next(), -1);
  // Reaching the end is not final: once lines are available, the next call reads them. RUN in
  // capitals gives the same number 7 as run.
  terminal_script({"l", "RUN"});
  EXPECT_EQ(next(), 1) << "a one-letter command from the terminal";
  EXPECT_EQ(next(), 7);
  EXPECT_EQ(next(), -1);
}

}  // namespace
}  // namespace orl::cmdsys
