// VTM metrics files: the line syntax, the value forms, the first block
// only, the merging writer and the entries on an open ZI file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fontfiles/tests/test_support.h"
#include "fontfiles/vtm_file.h"
#include "fontfiles/zi_file.h"

namespace {

// Drives the VTM reader and writer through small files in a scratch folder and compares both the
// resulting item table and the exact bytes written. Items are addressed by keyword number, counted
// from 1, so keyword k sits at index k - 1 of the table. The reader adds to the table it is given,
// which is why several tests read repeatedly into one table to see what the replace flag changes.
// Other tests fill a table by hand, write it over an existing file and check what survives, or go
// through an open ZI file whose info table feeds the same reader and writer.
std::string text_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

void put_text(const std::string& path, const std::string& s) { std::ofstream(path, std::ios::binary) << s; }

// The checked at() throws when the table is too short for k, so a missing item fails the test
// instead of reading outside the vector.
const FontInfoItem& item(const FontInfoTable& t, int k) { return t.items.at(size_t(k - 1)); }
std::string bytes(const FontInfoTable& t, int k) {
  const FontInfoItem& it = item(t, k);
  // Only data_length bytes count. This suits text items: a number item can have length 4 with its
  // value in number and no bytes at all.
  return std::string(it.bytes.begin(), it.bytes.begin() + it.data_length);
}

class VtmTest : public ::testing::Test {
 protected:
  // Covers the fixture's table only, not the tables that tests declare themselves.
  void TearDown() override { zi_info_free(table); }
  // Must stay ahead of path, which is initialised from it.
  orl::test::ScratchDir scratch;
  std::string path = scratch.file("font.vtm");
  FontInfoTable table;
};

}  // namespace

TEST_F(VtmTest, ReadsTheFirstBlockByTheLineRules) {
  // The literal is split after the two \xA0 bytes because the F of FontName is a hex digit and
  // would be taken into the escape. The file also mixes CRLF and LF line ends, and neither may
  // show up in the values.
  put_text(path,
           "foreign header\r\n"
           "XHeight 999\r\n"  // before the block: not read
           "StartFontMetrics 2.0\r\n"
           "XHeight 480\r\n"
           "CapHeight abc\r\n"
           "Ascender\r\n"
           "Comment one\r\n"
           "Comment two  \r\n"
           "FamilyClass 8 2\r\n"
           "\xA0\xA0" "FontName  Caf\xC3\xA9\xA0\r\n"
           "Weight Bold\tItalic\r\n"
           "JPNFontName A\tB\r\n"
           "Unknown keyword here\r\n"
           "Notice " + std::string(400, 'x') + "\r\n"
           "StartCharMetrics 3\r\n"
           "Descender -200\r\n"
           "EndFontMetrics\r\n"
           "StartFontMetrics\n"
           "UniqueID 5\n"
           "EndFontMetrics\n");
  ASSERT_EQ(vtm_read(path.c_str(), 0, table), 0);
  EXPECT_EQ(item(table, 31).number, 480u) << "XHeight";
  // Length 4 marks a number that is present. Together with the value 0 it tells an unreadable
  // number from an absent item, whose length is 0.
  EXPECT_EQ(item(table, 30).data_length, 4) << "CapHeight abc reads as 0";
  EXPECT_EQ(item(table, 30).number, 0u);
  EXPECT_EQ(item(table, 16).data_length, 0) << "a keyword without a value is ignored";
  // Comment lines are collected in one item, each closed by a newline, and the blanks after "two"
  // are gone.
  EXPECT_EQ(bytes(table, 17), "one\ntwo\n");
  // Two numbers share one item: the first in the upper 16 bits, the second in the lower, so 8 2 is
  // 524290.
  EXPECT_EQ(item(table, 257).number, 8u * 65536 + 2);
  EXPECT_EQ(bytes(table, 20), "Caf\xC3\xA9\xA0") << "bytes above 127 are not white space";
  EXPECT_EQ(bytes(table, 27), "Bold Italic") << "control characters become blanks";
  EXPECT_EQ(bytes(table, 276), "A\tB") << "JPN texts keep their bytes";
  EXPECT_EQ(bytes(table, 23).size(), 400u) << "a long line is read whole";
  EXPECT_EQ(item(table, 29).data_length, 0) << "StartCharMetrics ends the block";
  // The size test comes first because items[32] may not exist; item() would throw in that case.
  EXPECT_TRUE(table.items.size() < 33 || item(table, 33).data_length == 0) << "only the first block is read";
}

TEST_F(VtmTest, ReplaceFlagCommentsAndNameLines) {
  put_text(path, "StartFontMetrics\nXHeight 480\nComment first\nTTName 1 \"A\";\nEndFontMetrics\n");
  ASSERT_EQ(vtm_read(path.c_str(), 0, table), 0);
  put_text(path, "StartFontMetrics\nXHeight 500\nComment again\nComment more\nTTName 2 \"B\";\nEndFontMetrics\n");
  ASSERT_EQ(vtm_read(path.c_str(), 0, table), 0);
  EXPECT_EQ(item(table, 31).number, 480u) << "flag 0 keeps a held value";
  EXPECT_EQ(bytes(table, 17), "first\n") << "flag 0 keeps an earlier Comment";
  // Unlike XHeight and Comment, name lines do accumulate under flag 0.
  EXPECT_EQ(bytes(table, 285), "1 \"A\";\n2 \"B\";\n") << "TTName lines are appended";
  EXPECT_EQ(item(table, 285).line_count, 2);
  // Reading the same file twice repeats its name lines: the format appends them.
  ASSERT_EQ(vtm_read(path.c_str(), 0, table), 0);
  EXPECT_EQ(item(table, 285).line_count, 3);
  ASSERT_EQ(vtm_read(path.c_str(), 1, table), 0);
  EXPECT_EQ(item(table, 31).number, 500u);
  EXPECT_EQ(bytes(table, 17), "again\nmore\n") << "flag 1: the first Comment of a read replaces";
  // Flag 1 drops all three held name lines before the file's single one is stored.
  EXPECT_EQ(bytes(table, 285), "2 \"B\";\n");

  // An empty name and a file that does not exist are told apart by their status.
  EXPECT_EQ(vtm_read("", 0, table), zi_status::no_file_name);
  EXPECT_EQ(vtm_read(scratch.file("none.vtm").c_str(), 0, table), zi_status::not_found);
}

TEST_F(VtmTest, WriterMergesWithTheOldFile) {
  put_text(path,
           "foreign header\n"
           "ab\n"
           "StartFontMetrics\n"
           "XHeight 1\n"
           "MyOwnKey kept value\n"
           "abc\n"
           "EndFontMetrics\n"
           "foreign trailer\n");
  // The lambda below indexes items directly, so the table must first reach the highest keyword
  // used, 285.
  ASSERT_EQ(zi_info_grow(table, 285), 0);
  // Fills an item by hand. Kind 0 is a number with the fixed length 4; for other kinds the length
  // is that of the text, embedded zero bytes included.
  auto set = [&](int k, uint32_t number, std::string text) {
    FontInfoItem& it = table.items[size_t(k - 1)];
    it.keyword = uint16_t(k);
    it.kind = int16_t(zi_info_kind(uint32_t(k)));
    it.number = number;
    it.bytes.assign(text.begin(), text.end());
    it.data_length = uint16_t(it.kind == 0 ? 4 : text.size());
  };
  set(31, 480, "");
  set(257, 8 * 65536 + 2, "");
  set(29, uint32_t(-250), "");
  set(17, 0, "one\ntwo\n");
  set(20, 0, std::string("Name\0\0\0", 7));  // zero padding from a FINF record
  set(285, 0, "1 \"A\";\n2 \"B\";\n");
  const std::string before = text_of(path);
  // With flag 0 an existing file is refused, and the next check shows that its bytes stay
  // untouched.
  EXPECT_EQ(vtm_write(table, 0, path.c_str()), zi_status::exists);
  EXPECT_EQ(text_of(path), before);
  ASSERT_EQ(vtm_write(table, 1, path.c_str()), 0);
  // Items come out by keyword number, not in the order they were set. The held XHeight 480
  // replaces the file's 1, the unknown MyOwnKey line moves behind the items, and "abc" inside the
  // block is dropped while "ab" outside it stays. The stored uint32_t(-250) is written as a signed
  // number, and the zero padding after "Name" is cut.
  EXPECT_EQ(text_of(path),
            "foreign header\n"
            "ab\n"
            "StartFontMetrics\n"
            "Comment one\n"
            "Comment two\n"
            "FontName Name\n"
            "Descender -250\n"
            "XHeight 480\n"
            "FamilyClass 8 2\n"
            "TTName 1 \"A\";\n"
            "TTName 2 \"B\";\n"
            "MyOwnKey kept value\n"
            "EndFontMetrics\n"
            "foreign trailer\n");
  // No file with this suffix may be left beside the output after a successful write.
  EXPECT_FALSE(std::filesystem::exists(path + "_REO"));
  // A file without a metrics block keeps its lines and gets the block at its end.
  put_text(path, "just text\n");
  FontInfoTable small;
  // Creates index 30, the slot of keyword 31, which the next line assigns.
  zi_info_grow(small, 31);
  small.items[30] = {31, 0, 7, {}, 0, 4};
  ASSERT_EQ(vtm_write(small, 1, path.c_str()), 0);
  EXPECT_EQ(text_of(path), "just text\nStartFontMetrics\nXHeight 7\nEndFontMetrics\n");
  EXPECT_EQ(vtm_write(small, 1, ""), zi_status::no_file_name);
  // Round trip: what was written reads back the same.
  FontInfoTable back;
  ASSERT_EQ(vtm_read(path.c_str(), 0, back), 0);
  EXPECT_EQ(back.items[30].number, 7u);
}

TEST_F(VtmTest, EntriesOnAnOpenZiFile) {
  const std::string zi = scratch.file("font.zi");
  ZiFile* f = nullptr;
  int32_t fn = 2, size = 0, st = -1;
  // Function 2 starts from a null f and a path with no file yet; from here on f is used until
  // function 7 at the end.
  zi_file(fn, f, zi.c_str(), size, st);
  ASSERT_EQ(st, 0);
  // Item 0 is accepted without effect: the file written below shows no line for it.
  EXPECT_EQ(vtm_set_item(*f, 0, 1, nullptr, 0), 0);
  ASSERT_EQ(vtm_set_item(*f, 31, 480, nullptr, 0), 0);
  // The last argument is the replace flag. Without it the held 480 stands and the call reports
  // not_superseded.
  EXPECT_EQ(vtm_set_item(*f, 31, 500, nullptr, 0), zi_status::not_superseded);
  ASSERT_EQ(vtm_set_item(*f, 31, 500, nullptr, 1), 0);
  // Length 0 with a text means the length is found from the text itself; the name is later written
  // in full.
  ASSERT_EQ(vtm_set_item(*f, 20, 0, "LMRoman10-Regular", 0), 0);
  // Function 3 writes the VTM file under the ZI file's own name with another ending: font.zi gives
  // font.vtm, which is path.
  ASSERT_EQ(vtm_file(3, 0, *f), 0);
  EXPECT_EQ(vtm_file(3, 0, *f), zi_status::exists);
  // An unknown function number returns 0 and leaves the file as it was.
  EXPECT_EQ(vtm_file(9, 0, *f), 0);
  EXPECT_EQ(text_of(path), "StartFontMetrics\nFontName LMRoman10-Regular\nXHeight 500\nEndFontMetrics\n");
  // Empties the table so that the 500 checked below can only come from reading the file with
  // function 4.
  zi_info_free(f->info);
  ASSERT_EQ(vtm_file(4, 0, *f), 0);
  EXPECT_EQ(f->info.items[30].number, 500u);
  fn = 7;
  zi_file(fn, f, zi.c_str(), size, st);
}

// The OS/2 selection bits: a number item that reads and writes back; a
// file written before the keyword existed reads as before, without it.
TEST_F(VtmTest, FsSelectionReadsAndWritesBack) {
  put_text(path, "StartFontMetrics\nFsType 8\nFsSelection 192\nEndFontMetrics\n");
  ASSERT_EQ(vtm_read(path.c_str(), 0, table), 0);
  // The second argument is the keyword's length, 11 characters for FsSelection.
  EXPECT_EQ(vtm_keyword_item("FsSelection", 11), 286);
  EXPECT_EQ(zi_info_kind(286), 0);
  EXPECT_EQ(item(table, 286).number, 192u);
  ASSERT_EQ(vtm_write(table, 1, path.c_str()), 0);
  EXPECT_EQ(text_of(path), "StartFontMetrics\nFsType 8\nFsSelection 192\nEndFontMetrics\n");
  FontInfoTable old;
  put_text(path, "StartFontMetrics\nFsType 8\nEndFontMetrics\n");
  ASSERT_EQ(vtm_read(path.c_str(), 0, old), 0);
  // The table grows only as far as the keywords read need, so code that looks up item 286 has to
  // check the size first.
  EXPECT_LT(old.items.size(), 286u) << "no selection item: the bits stay off";
}

// A block without its end line runs to the end of the file, for the reader
// and the writer alike; a file without a block gives no items.
TEST_F(VtmTest, BlockWithoutEndLine) {
  put_text(path, "StartFontMetrics\nXHeight 5\nOwnKey stays\n");
  ASSERT_EQ(vtm_read(path.c_str(), 0, table), 0);
  EXPECT_EQ(item(table, 31).number, 5u);
  // Changes the number in place; keyword, kind and length stay as the reader set them.
  table.items[30].number = 6;
  ASSERT_EQ(vtm_write(table, 1, path.c_str()), 0);
  // The writer supplies the missing end line, and the unknown OwnKey line is kept inside the
  // block.
  EXPECT_EQ(text_of(path), "StartFontMetrics\nXHeight 6\nOwnKey stays\nEndFontMetrics\n");
  FontInfoTable none;
  put_text(path, "XHeight 5\nEndFontMetrics\n");
  ASSERT_EQ(vtm_read(path.c_str(), 0, none), 0);
  // A lone end line opens no block, so the XHeight before it is not read although the status is 0.
  EXPECT_TRUE(none.items.empty());
}
