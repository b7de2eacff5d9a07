// Character layout tables: the reader's rules, the accessors, the lookups
// and the text dump.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <string>

#include "fontfiles/cha_table.h"
#include "fontfiles/tests/test_support.h"

namespace {

// Each test gets an empty table from ChaInit and hands it back through ChaFree. The test for
// required lines also frees the table itself, several times over, so ChaFree has to work on a
// table that is already empty.
class ChaTest : public ::testing::Test {
 protected:
  void SetUp() override { ChaInit(&t); }
  void TearDown() override { ChaFree(&t); }
  // Binary mode keeps the CRLF pairs as they are on Windows too. The temporary stream closes at
  // the end of its statement, so the text is in the file before ChaRead opens it. A table from an
  // earlier read is not freed here; a test that reads twice calls ChaFree first.
  int16_t read_text(const std::string& text) {
    path = scratch.file("layout.cha");
    std::ofstream(path, std::ios::binary) << text;
    return ChaRead(path.c_str(), &t);
  }
  orl::test::ScratchDir scratch;
  std::string path;
  ChaTable t;
};

// CRLF lines, a comment that looks like a column name, blanks around fields,
// a separator after the last field, an upper-case PSNAME column.
const char* const kTable =
    "Version 002.000\r\n"
    "comment: any line starting with c\r\n"
    "Starttable\r\n"
    "CharClass;StatClass;this line is a comment\r\n"
    " BrennoNum ; PSName ; PSNum ; YMin ; PSNAME ;\r\n"
    "100;A;x1F;-20;one\r\n"
    "101;B;0x41;;two\r\n"
    "100;C;-5;30\r\n"
    "  -5 ; ; 12 ; 7 ; three ; extra\r\n"
    "no separator here\r\n"
    "Endtable\r\n"
    "102;D;1;1;ignored after the table\r\n";

}  // namespace

TEST_F(ChaTest, ReadsColumnsAndValuesByTheirRules) {
  ASSERT_EQ(read_text(kTable), 0);
  // Five names, although the line ends in a separator: the empty piece after it makes no column.
  // The four entries are the rows up to Endtable that contain a separator.
  EXPECT_EQ(ChaGetNoOfKeys(t), 5);
  EXPECT_EQ(ChaGetNoOfEntries(t), 4);
  EXPECT_EQ(ChaGetKeyId(t, "BrennoNum"), 1);
  EXPECT_EQ(ChaGetKeyId(t, "INDEX"), 0);
  EXPECT_EQ(ChaGetKeyId(t, "PSNAME"), -1) << "an unknown name is kept as UNKNOWN";
  EXPECT_EQ(ChaGetKeyId(t, "UNKNOWN"), 67);
  // The type decides the cast of the value array below: 0 is char*, 1 is int16_t, 2 is int32_t.
  EXPECT_EQ(ChaGetKeyType(t, 3), 1);
  EXPECT_EQ(ChaGetKeyType(t, 4), 0);
  EXPECT_EQ(ChaGetKeyType(t, 26), 2);
  auto* ps = static_cast<int16_t*>(ChaGetValueById(t, 3));
  EXPECT_EQ(ps[0], 31) << "x1F is hexadecimal";
  EXPECT_EQ(ps[1], 0) << "0x41 reads as 0";
  EXPECT_EQ(ps[2], -5);
  auto* ymin = static_cast<int32_t*>(ChaGetValueById(t, 26));
  EXPECT_EQ(ymin[1], INT32_MIN) << "an empty YMin is missing";
  EXPECT_EQ(ymin[2], 30);
  auto* names = static_cast<char**>(ChaGetValueById(t, 4));
  EXPECT_STREQ(names[0], "A");
  EXPECT_STREQ(names[3], "");
  auto* bn = static_cast<int32_t*>(ChaGetValueById(t, 1));
  // The array keeps -5 as read; only the counts and lookups treat a negative number as missing.
  EXPECT_EQ(bn[3], -5);
  EXPECT_EQ(static_cast<char**>(ChaGetValueById(t, 67))[2], std::string("")) << "a column without a field";
  // INDEX is a known key, but its values are the row numbers, so there is no array to return.
  EXPECT_EQ(ChaGetValueById(t, 0), nullptr);
  EXPECT_EQ(ChaGetValueById(t, 11), nullptr);
  EXPECT_STREQ(t.pchName, path.c_str());
  EXPECT_EQ(t.file, nullptr);
}

TEST_F(ChaTest, CountsAndMaxima) {
  ASSERT_EQ(read_text(kTable), 0);
  struct Row { const char* rule; int id; int32_t count, max; };
  // PSNum shows where the line runs: of 31, 0, -5 and 12 three are counted, so 0 is a value and -5
  // is not. YMin has its own marker, INT32_MIN, and so can count -20.
  const Row rows[] = {
      {"INDEX counts every row, its maximum is the last index", 0, 4, 3},
      {"a negative BrennoNum is missing", 1, 3, 101},
      {"16-bit numbers", 3, 3, 31},
      {"an empty YMin is missing, -20 is present", 26, 3, 30},
      {"texts: empty ones are missing; no maximum", 4, 3, -1},
      {"a key the table lacks", 11, 0, -1},
      {"identifier -1", -1, 0, -1},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(ChaCountValues(t, r.id), r.count) << r.rule;
    EXPECT_EQ(ChaGetMaxValue(t, r.id), r.max) << r.rule;
  }
  EXPECT_EQ(ChaCountKey(t, 0), 1);
  EXPECT_EQ(ChaCountKey(t, 1), 1);
  EXPECT_EQ(ChaCountKey(t, 5), 0);
}

TEST_F(ChaTest, Lookups) {
  ASSERT_EQ(read_text(kTable), 0);
  int16_t count = -1;
  const char* names[4] = {};
  const int32_t hundred = 100;
  // The arguments are the key searched, the key whose values are returned, the value sought, the
  // count found, the result array and its room. The value sought and the array must have the types
  // of their keys.
  EXPECT_EQ(ChaLookup(t, 1, 4, &hundred, &count, names, 4), 0);
  ASSERT_EQ(count, 2) << "both rows of 100, in row order";
  EXPECT_STREQ(names[0], "A");
  EXPECT_STREQ(names[1], "C");
  // Status 1 with a count of 1 tells a result cut short from a complete one, which gives 0.
  EXPECT_EQ(ChaLookup(t, 1, 4, &hundred, &count, names, 1), 1) << "stopped at the limit";
  EXPECT_EQ(count, 1);
  int32_t rows[4];
  EXPECT_EQ(ChaLookup(t, 4, 0, "B", &count, rows, 4), 0);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(rows[0], 1);
  EXPECT_EQ(ChaLookup(t, 4, 0, "", &count, rows, 4), 0);
  EXPECT_EQ(count, 0) << "a missing text matches nothing";
  const int16_t ps = 31;
  int32_t bn[2];
  EXPECT_EQ(ChaLookup(t, 3, 1, &ps, &count, bn, 2), 0);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(bn[0], 100);
  // Row 3 holds BrennoNum -5, so the row is found but yields nothing, and the status is still 0.
  const int32_t row3 = 3;
  EXPECT_EQ(ChaLookup(t, 0, 1, &row3, &count, bn, 2), 0);
  EXPECT_EQ(count, 0) << "a missing value is not stored";
  const int32_t row1 = 1;
  EXPECT_EQ(ChaLookup(t, 0, 4, &row1, &count, names, 2), 0);
  EXPECT_EQ(count, 1);
  EXPECT_STREQ(names[0], "B");
  // The count was 1 from the lookup before; a refused key sets it back to 0.
  EXPECT_EQ(ChaLookup(t, -1, 4, &row1, &count, names, 2), 1);
  EXPECT_EQ(count, 0);
}

TEST_F(ChaTest, RequiredLinesAndLongLines) {
  struct Case { const char* rule; std::string text; int16_t status; int32_t rows; };
  // The line is cut after 255 characters: "1;" with 253 letters, then 47 letters with ";2". Both
  // pieces contain a separator, so both count as rows.
  const std::string long_row = "1;" + std::string(300, 'n') + ";2\n";
  const Case cases[] = {
      {"no Endtable", "Version 002.000\nStarttable\nBrennoNum;PSName\n1;a\n", 3, 0},
      {"no Version", "Starttable\nBrennoNum;PSName\n1;a\nEndtable\n", 3, 0},
      {"no Starttable", "Version 002.000\nBrennoNum;PSName\n1;a\nEndtable\n", 3, 0},
      {"no column-name line", "Version 002.000\nStarttable\nEndtable\n", 3, 0},
      {"Version after the table", "Starttable\nBrennoNum;\n1;\nEndtable\nVersion 002.000\n", 0, 1},
      {"a line over 255 characters is read as two rows",
       "Version 002.000\nStarttable\nBrennoNum;PSName\n" + long_row + "Endtable\n", 0, 2},
      {"bytes above 127 in a text", "Version 002.000\nStarttable\nBrennoNum;PSName\n1;\xC3\xA9\xA0\nEndtable\n", 0, 1},
  };
  for (const Case& c : cases) {
    ChaFree(&t);
    EXPECT_EQ(read_text(c.text), c.status) << c.rule;
    if (c.status != 0) {
      // After a failed read, ChaFree must bring the table back to its empty state.
      ChaFree(&t);
      EXPECT_EQ(t.sNoOfKeys, 0);
      EXPECT_EQ(t.pChaColomn, nullptr);
      continue;
    }
    EXPECT_EQ(ChaGetNoOfEntries(t), c.rows) << c.rule;
  }
  ChaFree(&t);
  // A file that cannot be opened gives 1, apart from the 3 for a file without its required lines.
  EXPECT_EQ(ChaRead(scratch.file("missing.cha").c_str(), &t), 1);
}

TEST_F(ChaTest, DumpText) {
  // The empty name and the -1 show that the dump prints missing values as stored; the empty text
  // leaves two blanks between its separators.
  ASSERT_EQ(read_text("Version 002.000\nStarttable\nBrennoNum;PSName;PSNum\n65;A;1\n66;;-1\nEndtable\n"), 0);
  const std::string out = scratch.file("dump.txt");
  ASSERT_EQ(ChaDump(out.c_str(), "Latin", t), 0);
  std::ifstream in(out);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "********  Latin  ********\n\n"
                  "pchName: " + path + "\n"
                  "sNoOfKeys: 3\n"
                  "lNoOfEntries: 2\n"
                  "pChaColomn: \n"
                  "1 ; 4 ; 3\n"
                  "BrennoNum ; PSName ; PSNum\n"
                  "65 ; A ; 1\n"
                  "66 ;  ; -1\n");
  EXPECT_EQ(ChaDump(scratch.file("no/such/dir.txt").c_str(), nullptr, t), 1);
}
