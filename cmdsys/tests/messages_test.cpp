// Message placeholders, the writers and the protocol file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "cmdsys/messages.h"
#include "cmdsys_fixture.h"

namespace orl::cmdsys {
namespace {

using testing::CmdsysTest;
using testing::rtrim;
using testing::set_field;
using testing::split_lines;

std::string filled(int message, std::vector<int> ints, std::vector<float> reals, std::string text) {
  init_command_tables();
  std::string r(message_record(message));
  fill_placeholders(r.data(), ints, reals, text);
  return rtrim(r);
}

std::string filled_text(std::string record, std::vector<int> ints, std::vector<float> reals, std::string text) {
  record.resize(80, ' ');
  fill_placeholders(record.data(), ints, reals, text);
  return record;
}

TEST(Placeholders, WorkedExamplesColumnForColumn) {
  EXPECT_EQ(filled(50, {100}, {}, ""), "?f050? more than  100 x-stem borders");
  EXPECT_EQ(filled(25, {}, {}, "ROMAN     ab"), "!f025! typeface  ROMAN     .ab   not found");
  EXPECT_EQ(filled(238, {2000, 1000, 50}, {}, "ROMAN     ab65    "),
            "typeface ROMAN     .ab  character 65     width  2000 units 1000  lsb   50");
  EXPECT_EQ(filled(223, {}, {-25.0f, 980.0f, 1005.0f}, ""), "xmin,width,xmax          -25.    980.   1005.");
}

TEST(Placeholders, TextFieldsAndBrokenPlaceholders) {
  // The free-text record shows the first 78 characters of its text.
  std::string long_text(100, 'x');
  for (int i = 0; i < 100; ++i) long_text[i] = static_cast<char>('a' + i % 26);
  std::string r = filled(363, {}, {}, long_text);
  EXPECT_EQ(r, long_text.substr(0, 78));
  // A ten-count field of 20 columns shows 18 characters and two blanks; the
  // next text placeholder continues at the 19th character.
  std::string t = filled_text("<@10a2@@@@@@@@@@@@@@@|@a2@>", {}, {}, "ABCDEFGHIJKLMNOPQRSTUV");
  EXPECT_EQ(t.substr(0, 27), "<ABCDEFGHIJKLMNOPQR  |ST  >");
  // An unclosed or over-long numeric placeholder stays as it is.
  EXPECT_EQ(rtrim(filled_text("value @i4", {7}, {}, "")), "value @i4");
  EXPECT_EQ(rtrim(filled_text("value @i123456789@", {7}, {}, "")), "value @i123456789@");
  // A lone "@" stays, and missing values count as 0 and blanks.
  EXPECT_EQ(rtrim(filled_text("a @ b @i4@ @3a2@@|", {}, {}, "")), "a @ b    0       |");
  // Integers and reals are taken in order, each kind from its first element.
  EXPECT_EQ(rtrim(filled_text("@i4@ @f6.0@ @i4@ @f6.0@", {1, 2}, {3.0f, 4.0f}, "")), "   1     3.    2     4.");
}

// Field text for one edit descriptor, the way a record placeholder fills it.
std::string field_for(const std::string& descriptor, bool integer, int iv, float rv) {
  int width = std::stoi(descriptor.substr(1));
  std::string ph = "@" + descriptor + "@";
  while (static_cast<int>(ph.size()) < width) ph += "@";
  std::string rec = filled_text(ph, {iv}, {rv}, "");
  (void)integer;
  return rec.substr(0, static_cast<std::size_t>(width));
}

// gfortran prints a leading zero ("0.50") where libf2c leaves it out
// (".50"), and a sign on a value that rounds to zero ("-0.00") where
// libf2c prints none; halves round to even in both.
std::string without_leading_zero(std::string g) {
  std::size_t p = g.find_first_of("0123456789");
  if (p != std::string::npos && g[p] == '0' && p + 1 < g.size() && g[p + 1] == '.')
    g = " " + g.substr(0, p) + g.substr(p + 1);
  return g;
}
std::string without_negative_zero(std::string g) {
  if (g.find('-') != std::string::npos && g.find_first_of("123456789*") == std::string::npos) g[g.find('-')] = ' ';
  return g;
}

TEST(Placeholders, NumericFieldsMatchGfortran) {
#ifndef ORL_NUMERIC_ORACLE
  GTEST_SKIP() << "gfortran not found at configure time";
#else
  // The values of tests/oracle/numeric_fields.f90, in its order.
  const std::vector<int> ivals = {0,     5,     -5,     123,    -123,       9999,       -999, -1000,
                                  10000, 99999, -99999, 123456, -12345, 2147483647, -2147483647};
  const std::vector<float> rvals = {0.0f,     0.5f,    -0.5f,     1.5f,     2.5f,     -2.5f,   0.125f,  0.004f,
                                    -0.004f,  980.0f,  -25.0f,    1005.0f,  12345.67f, -1234.5f, 99999.99f, 1.0e7f,
                                    -1.0e6f,  0.015f,  2.675f,    123.455f, -0.3f,    0.75f};
  std::ifstream in(ORL_NUMERIC_ORACLE);
  ASSERT_TRUE(in) << ORL_NUMERIC_ORACLE;
  std::string line;
  int checked = 0;
  std::map<std::string, int> differences;
  while (std::getline(in, line)) {
    std::size_t open = line.find('['), close = line.rfind(']');
    ASSERT_NE(open, std::string::npos);
    std::string fmt = line.substr(1, line.find(')') - 1);
    int index = std::stoi(line.substr(line.find(')') + 1, open));
    std::string expected = line.substr(open + 1, close - open - 1);
    bool integer = fmt[0] == 'i';
    std::string ours = integer ? field_for(fmt, true, ivals.at(index - 1), 0)
                               : field_for(fmt, false, 0, rvals.at(index - 1));
    SCOPED_TRACE(line);
    if (ours == expected) {
      ++checked;
      continue;
    }
    std::string z = without_leading_zero(expected), s = without_negative_zero(expected),
                zs = without_negative_zero(without_leading_zero(expected));
    if (ours == z) {
      ++differences["leading zero"];
    } else if (ours == s) {
      ++differences["negative zero"];
    } else if (ours == zs) {
      ++differences["leading zero"];
      ++differences["negative zero"];
    } else {
      ADD_FAILURE() << "ours [" << ours << "]";
    }
    ++checked;
  }
  EXPECT_EQ(checked, 3 * 15 + 6 * 22);
  EXPECT_GT(differences["leading zero"], 0);
  EXPECT_GT(differences["negative zero"], 0);
#endif
}

class Protocol : public CmdsysTest {};

TEST_F(Protocol, NamedAfterTheTitle) {
  struct Case {
    const char* title;
    bool nul;
    const char* file;
  } cases[] = {
      {"ZI Processing", true, "ZI Processing"},
      {"work/dir/My Run", false, "My Run.pro"},
      {"work/dir/TT Processing", true, "TT Processing"},
      {"", false, "tormane.pro"},
  };
  for (const auto& c : cases) {
    set_field(iofile.title, c.title, c.nul);
    EXPECT_EQ(protocol_file_name(), c.file) << c.title;
    protocol_reset();
    write_message({}, {}, "", 45, 3);
    protocol_close();
    EXPECT_TRUE(std::filesystem::exists(dir_ / c.file)) << c.title;
  }
}

TEST_F(Protocol, RunWritingNothingLeavesNoFile) {
  set_field(iofile.title, "quiet", false);
  write_message({}, {}, "", 3, 1);  // terminal only
  protocol_close();
  EXPECT_FALSE(std::filesystem::exists(dir_ / "quiet.pro"));
  EXPECT_NE(out_.find("tormane version 4.0 dialog"), std::string::npos);
}

TEST_F(Protocol, OutputModeOneSilencesOnlyTheTerminal) {
  set_field(iofile.title, "modes", false);
  cmdpar.output_mode = 1;
  write_message({}, {}, "", 45, 2);
  write_message({}, {}, "", 45, 3);
  write_message({}, {}, "", 3, 1);
  EXPECT_EQ(out_, "");
  protocol_close();
  std::string text = protocol_text();
  std::size_t first = text.find("---   end   ---");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(text.find("---   end   ---", first + 1), std::string::npos);
  EXPECT_EQ(text.find("tormane version"), std::string::npos);
}

TEST_F(Protocol, PagesHeadersAndFormFeeds) {
  set_field(iofile.title, "paging", false);
  for (int i = 1; i <= 55; ++i) {
    int v[1] = {i};
    write_message(v, {}, "", 28, 3);
  }  // "@i5@@ @i4@  @f7.0@@ @f7.0@@"
  protocol_close();
  std::vector<std::string> lines = split_lines(protocol_text());
  // First record two blanks, then a header of an empty line, the title
  // line and an empty line, then 54 lines.
  ASSERT_GE(lines.size(), 1u + 3 + 54 + 1 + 3 + 1);
  EXPECT_EQ(lines[0], "  ");
  EXPECT_EQ(lines[1], "");
  const std::string& head = lines[2];
  ASSERT_GE(head.size(), 78u);
  EXPECT_EQ(head.substr(1, 6), "paging");
  EXPECT_EQ(head.substr(49, 10), "01.01.2026");
  EXPECT_EQ(head.substr(64, 5), "10:07");
  EXPECT_EQ(head.substr(71, 7), "page  1");
  // The month of the header against strftime on the same clock.
  std::time_t t = 1767225600 + 3600 * 10 + 60 * 7;
  std::tm tm{};
  localtime_r(&t, &tm);
  char month[4];
  std::strftime(month, sizeof month, "%m", &tm);
  EXPECT_EQ(head.substr(52, 2), month);
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(rtrim(lines[4]), "     1    0       0.      0.");
  EXPECT_EQ(rtrim(lines[57]), "    54    0       0.      0.");
  // The 55th line follows a form-feed record and a header of page 2.
  EXPECT_EQ(lines[58], std::string(" \f"));
  EXPECT_EQ(lines[59], "");
  EXPECT_EQ(lines[60].substr(71, 7), "page  2");
  EXPECT_EQ(rtrim(lines[62]), "    55    0       0.      0.");
  EXPECT_FALSE(unit_is_open(4)) << "protocol_close closes the unit";
}

TEST_F(Protocol, ShorterPageLengthEndsThePageAtOnce) {
  set_field(iofile.title, "short", false);
  for (int i = 0; i < 30; ++i) write_message({}, {}, "", 45, 3);
  protst.page_length = 20;  // what `pag 20` sets
  write_message({}, {}, "", 45, 3);
  EXPECT_EQ(protst.page, 2);
  protocol_close();
  EXPECT_NE(protocol_text().find(" \f\n"), std::string::npos);
}

TEST_F(Protocol, EchoAndSwitchedOff) {
  set_field(iofile.title, "echo", false);
  std::string line(120, ' ');
  line.replace(0, 7, "xsm 1,2");
  protocol_echo(protocol_header, line);
  protocol_close();
  std::vector<std::string> lines = split_lines(protocol_text());
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[4], " " + line);
  // A protocol switched off writes nothing.
  std::filesystem::remove(dir_ / "echo.pro");
  protocol_reset();
  protst.state = -1;
  write_message({}, {}, "", 45, 2);
  protocol_echo(protocol_header, line);
  protocol_close();
  EXPECT_FALSE(std::filesystem::exists(dir_ / "echo.pro"));
}

TEST_F(Protocol, ProtocolThatCannotBeOpenedStaysOff) {
  set_field(iofile.title, "missing-dir/", false);
  std::filesystem::create_directory(dir_ / ".pro");  // the name the title gives is a folder
  write_message({}, {}, "", 45, 2);
  EXPECT_EQ(protst.state, -1);
  EXPECT_NE(out_.find("---   end   ---"), std::string::npos) << "the terminal goes on";
}

TEST_F(Protocol, ErrorMessageQuestions) {
  set_field(iofile.title, "answers", false);
  int answer = -5;
  // q = -2: terminal and protocol, answer untouched.
  error_message({}, {}, {}, 1, -2, protocol_header, answer);
  EXPECT_EQ(answer, -5);
  // Commands from the terminal: no question, answer 1.
  cmdpar.command_file = 0;
  error_message({}, {}, {}, 1, 1, protocol_header, answer);
  EXPECT_EQ(answer, 1);
  // From a command file: the operator answers.
  cmdpar.command_file = 1;
  terminal_script({"2x", "", "1", "9"});
  error_message({}, {}, {}, 2, 1, protocol_header, answer);
  EXPECT_EQ(answer, 2);
  error_message({}, {}, {}, 2, 1, protocol_header, answer);
  EXPECT_EQ(answer, 0) << "an empty answer line ends";
  error_message({}, {}, {}, 2, 2, protocol_header, answer);
  EXPECT_EQ(answer, 1);
  error_message({}, {}, {}, 2, 2, protocol_header, answer);
  EXPECT_EQ(answer, 0);
  EXPECT_NE(out_.find("1=continue, <cr>=end"), std::string::npos);
  // q = -1: no question.
  error_message({}, {}, {}, 3, -1, protocol_header, answer);
  EXPECT_EQ(answer, 1);
  // Nobody at the terminal: end, and the message reaches the protocol.
  error_message({}, {}, "a-file", 155, 1, protocol_header, answer);
  EXPECT_EQ(answer, 0);
  // Free text through 999.
  error_message({}, {}, "free words", 999, -2, protocol_header, answer);
  protocol_close();
  std::string text = protocol_text();
  EXPECT_NE(text.find("!f001! illegal command"), std::string::npos);
  EXPECT_EQ(text.find("!f002!"), std::string::npos) << "questions asked stay off the protocol";
  EXPECT_NE(text.find("!f155! file a-file"), std::string::npos);
  EXPECT_NE(text.find(" free words"), std::string::npos);
}

}  // namespace
}  // namespace orl::cmdsys
