/*
 * Checks the layout file checker and the code translation built on the same files. Small layout
 * files are written to the scratch directory and passed to CheckLayoutFile, whose messages reach
 * the tests through a callback that gathers them in one shared list; the list has to be empty
 * before a call whose messages are compared. The return value tells the outcome: 0 for nothing
 * found, 1 for a file that cannot be loaded, 1002 for a missing column and 1003 for duplicate or
 * empty values. The remaining tests fill a 256-byte table from two columns and run strings through
 * such a table.
 */
#include "pipeline/layout_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pipeline/tests/pipeline_test_util.h"

namespace {

// Global because the callback is a plain function that gets only a level and a text, with no
// pointer to pass a test's own list.
std::vector<std::string> g_lines;
// Copies the text into a string of its own, so the list does not depend on the checker's buffer
// after the call. Level 0 is expected for errors and warnings alike.
int collect(int level, char* text) {
  EXPECT_EQ(level, 0);
  g_lines.emplace_back(text);
  return 0;
}

const std::string kHeader = "*** warning: missing or multiple used character codes found in layout file \"";

TEST(CheckLayoutFile, DuplicateTextValueWarnsOncePerValue) {
  // Rows 0 and 2 share "A": one warning with count 2, none for row 2 again.
  const std::string path = write_layout("dup.cha", "BrennoNum;PSName", "1;A\n2;B\n3;A\n");
  g_lines.clear();
  // Mode 12 is 4 + 8: look for duplicates and for empty values in one pass.
  EXPECT_EQ(CheckLayoutFile(path.c_str(), "PSName", collect, 12), 1003);
  ASSERT_EQ(g_lines.size(), 2u);
  EXPECT_EQ(g_lines[0], kHeader + path + "\" ***");
  EXPECT_EQ(g_lines[1], "*** warning: value \"A\" is used 2 times for key \"PSName\" ***");
}

TEST(CheckLayoutFile, ValueKindsAndEmptyRows) {
  struct Case {
    const char* rule;
    const char* columns;
    const char* rows;
    const char* key;
    // Bits that can be combined: 1 loads the file, 2 checks that the column is there, 4 looks for
    // duplicates, 8 for empty values.
    int mode;
    int result;
    std::vector<std::string> lines;  // after the header warning
  } cases[] = {
      {"a row without a value gives its row number INDEX + 1", "BrennoNum;PSName", "1;A\n2;\n3;C\n", "PSName", 12,
       1003, {"*** warning: empty value found for key \"PSName\" in row 2 ***"}},
      {"bit 8 alone does not look for duplicates", "BrennoNum;PSName", "1;A\n2;A\n", "PSName", 8, 0, {}},
      {"bit 4 alone does not report empty rows", "BrennoNum;PSName", "1;A\n2;\n", "PSName", 4, 0, {}},
      {"a 16-bit key prints its value with four hex digits", "ANNum;PSName", "65;A\n65;B\n", "ANNum", 4, 1003,
       {"*** warning: value \"65 (0x0041)\" is used 2 times for key \"ANNum\" ***"}},
      {"a 32-bit key prints eight hex digits", "BrennoNum;PSName", "300;A\n300;B\n", "BrennoNum", 4, 1003,
       {"*** warning: value \"300 (0x0000012c)\" is used 2 times for key \"BrennoNum\" ***"}},
      {"unique, complete columns pass", "BrennoNum;PSName", "1;A\n2;B\n", "PSName", 12, 0, {}},
      {"mode 2 checks the columns only", "BrennoNum;PSName", "1;A\n2;A\n", "PSName", 2, 0, {}},
  };
  // Numbers the files, so that each case has its own path, which is also part of the expected
  // header line.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    const std::string path = write_layout("kinds" + std::to_string(n++) + ".cha", c.columns, c.rows);
    g_lines.clear();
    EXPECT_EQ(CheckLayoutFile(path.c_str(), c.key, collect, c.mode), c.result);
    std::vector<std::string> want;
    // The header warning comes once, ahead of the findings, and not at all when there are none.
    if (!c.lines.empty()) want.push_back(kHeader + path + "\" ***");
    want.insert(want.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(g_lines, want);
  }
}

TEST(CheckLayoutFile, LoadAndColumnFailures) {
  const std::string good = write_layout("cols.cha", "BrennoNum;PSName", "1;A\n");
  const std::string missing = pipeline_scratch("no-such.cha");
  g_lines.clear();
  // The path names no file, so a result of 0 shows that mode 0 does not even try to load it. Mode
  // 1 on the same path fails with 1.
  EXPECT_EQ(CheckLayoutFile(missing.c_str(), "PSName", collect, 0), 0) << "mode 0 touches nothing";
  EXPECT_TRUE(g_lines.empty());
  EXPECT_EQ(CheckLayoutFile(missing.c_str(), "PSName", collect, 1), 1);
  ASSERT_EQ(g_lines.size(), 1u);
  EXPECT_EQ(g_lines[0], "*** error: character layout file \"" + missing + "\" missing or invalid ***");
  g_lines.clear();
  EXPECT_EQ(CheckLayoutFile(good.c_str(), "QDNum", collect, 12), 1002);
  ASSERT_EQ(g_lines.size(), 1u);
  EXPECT_EQ(g_lines[0], "*** error: encoding key \"QDNum\" not in layout file \"" + good + "\" ***");
  g_lines.clear();
  EXPECT_EQ(CheckLayoutFile(good.c_str(), "QDNum", collect, 1), 0) << "mode 1 only loads";
  EXPECT_EQ(CheckLayoutFile(good.c_str(), "PSName", nullptr, 12), 0) << "no callback";
}

TEST(BuildCodeTranslation, MapsLowBytesAndKeepsIdentityElsewhere) {
  // from 65 -> 66; from 300 is outside 0..255 and ignored; to 300 stores 44;
  // code 70 is in two rows: the lookup stops at the first.
  const std::string path =
      write_layout("tr.cha", "ANNumLat1;QDNumLat1", "65;66\n300;1\n67;300\n70;1\n70;2\n");
  unsigned char table[256];
  ASSERT_EQ(BuildCodeTranslation(path.c_str(), "ANNumLat1", "QDNumLat1", table), 0);
  EXPECT_EQ(table[65], 66);
  EXPECT_EQ(table[67], 44);
  EXPECT_EQ(table[44], 44);
  EXPECT_EQ(table[1], 1);
  EXPECT_EQ(table[70], 1);
  // Uses the table filled above, where 65 still gives 66. The reset to identity must therefore
  // happen even though the call fails.
  EXPECT_EQ(BuildCodeTranslation(path.c_str(), "ANNumLat1", "PSNum", table), -1);
  EXPECT_EQ(table[65], 65) << "a missing column leaves the identity";
  EXPECT_EQ(BuildCodeTranslation(pipeline_scratch("none.cha").c_str(), "ANNumLat1", "QDNumLat1", table), 1);
  EXPECT_EQ(table[67], 67);
}

TEST(TranslateString, CutsToTheDestination) {
  unsigned char table[256];
  for (int c = 0; c < 256; ++c) table[c] = static_cast<unsigned char>(c);
  table['a'] = 'A';
  table[0xE9] = 0x8E;
  char dst[4] = {'x', 'x', 'x', 'x'};
  // The size counts the terminator: 4 bytes hold three characters and the zero.
  EXPECT_STREQ(TranslateString(dst, "abcdefghij", table, 4), "Abc");
  char wide[8];
  // The literals are split because "a" is a hex digit and would otherwise be read as part of the
  // \xE9 escape.
  EXPECT_STREQ(TranslateString(wide, "\xE9" "a", table, 8), "\x8E" "A");
  // With no room even for a terminator, the call still returns the destination pointer.
  EXPECT_EQ(TranslateString(wide, "a", table, 0), wide);
}

}  // namespace
