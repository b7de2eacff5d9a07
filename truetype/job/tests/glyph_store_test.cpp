// The glyph store and the name-to-GID file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fontfiles/cha_table.h"
#include "platform/core/safe_write.h"
#include "truetype/job/glyph_store.h"

namespace orl::truetype {
namespace {

namespace fs = std::filesystem;

// Uses malloc because the store releases its strings with std::free.
char* dup(const char* s) {
  char* p = static_cast<char*>(std::malloc(std::strlen(s) + 1));
  std::strcpy(p, s);
  return p;
}

// Binary mode keeps the line ends as written, so the comparison is exact.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class Store : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/glyph_store_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // Five records are made but fill() uses four, which leaves one untouched for the writer to
    // skip.
    ASSERT_EQ(new_glyph_store(store_, 5), 0);
  }
  void TearDown() override {
    free_glyph_store(store_);
    fs::remove_all(dir_);
  }
  // Records: "A" at 3, a component without a name at 12, one without a
  // glyph index, one with no name pointer at 4, and an unused record.
  void fill() {
    GlyphRecord* r = store_->records;
    r[0].ps_name = dup("A");
    r[0].glyph_index = 3;
    r[0].glyph_data = static_cast<std::uint8_t*>(std::malloc(10));
    // An empty name is not a null one, so this record still gets a line in the file.
    r[1].ps_name = dup("");
    r[1].glyph_index = 12;
    r[1].talk = dup("talk");
    r[2].ps_name = dup("dropped");
    r[2].glyph_index = -1;
    // The name pointer stays null from creation, which alone excludes this record despite its
    // valid index.
    r[3].glyph_index = 4;
    // Allocated with calloc because free_glyph_store frees it with std::free. It lies outside the
    // array, so ".notdef" must not show up in the file.
    store_->placeholder = static_cast<GlyphRecord*>(std::calloc(1, sizeof(GlyphRecord)));
    store_->placeholder->ps_name = dup(".notdef");
    store_->placeholder->glyph_index = 0;
    store_->record_counter = 4;
  }
  fs::path dir_;
  GlyphStore* store_ = nullptr;
};

TEST_F(Store, CreationValues) {
  EXPECT_EQ(store_->store_word, 1);
  EXPECT_EQ(store_->special_glyph, -1);
  EXPECT_EQ(store_->special_advance, 0);
  EXPECT_EQ(store_->record_count, 5);
  EXPECT_EQ(store_->record_counter, 0);
  EXPECT_EQ(store_->font_number, 1);
  EXPECT_EQ(store_->placeholder, nullptr);
  const GlyphRecord zero{};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(std::memcmp(&store_->records[k], &zero, sizeof zero), 0);
}

// The second call gets the pointer already cleared by the first and must accept null.
TEST_F(Store, CapacityZeroAndNullFreeCleanly) {
  GlyphStore* s = nullptr;
  ASSERT_EQ(new_glyph_store(s, 0), 0);
  EXPECT_EQ(s->record_count, 0);
  free_glyph_store(s);
  EXPECT_EQ(s, nullptr);
  free_glyph_store(s);
}

// Of the five records only indices 3 and 12 qualify. Reading the file back with the table reader
// shows that its header and end lines form a valid table.
TEST_F(Store, N2gFileLinesAndReadBack) {
  fill();
  const fs::path font = dir_ / "abc.ttf";
  ASSERT_EQ(write_n2g_file(store_, font.c_str()), 0);
  EXPECT_EQ(slurp(dir_ / "abc.n2g"),
            "C character mapping file ;;\nVersion 002.000;;\nStarttable;;\nGlyInd;PSName\n"
            "3; A\n12; \nEndtable;;\n");
  ChaTable t;
  ChaInit(&t);
  ASSERT_EQ(ChaRead((dir_ / "abc.n2g").c_str(), &t), 0);
  EXPECT_EQ(ChaGetNoOfEntries(t), 2);
  const int gid = ChaGetKeyId(t, "GlyInd");
  const int name = ChaGetKeyId(t, "PSName");
  ASSERT_GE(gid, 0);
  ASSERT_GE(name, 0);
  const char* a = "A";
  std::int32_t found[4];
  std::int16_t count = 0;
  // Searches by name and asks for the index: "A" must lead to glyph 3 and to nothing else.
  ChaLookup(t, name, gid, a, &count, found, 4);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(found[0], 3);
  ChaFree(&t);
}

// Covers dots in folder names and names with several dots, where only the last part goes:
// "abc.d.ttf" gives "abc.d.n2g".
TEST(N2gPath, ExtensionAfterTheLastSeparatorOnly) {
  struct Case {
    const char* output;
    const char* n2g;
  } cases[] = {
      {"dir/abc.ttf", "dir/abc.n2g"},
      {"abc", "abc.n2g"},
      {"a.b/font", "a.b/font.n2g"},
      {"a.b/font.ttc", "a.b/font.n2g"},
      {"/x/y.z/abc.d.ttf", "/x/y.z/abc.d.n2g"},
  };
  for (const Case& c : cases) EXPECT_EQ(n2g_path(c.output), c.n2g) << c.output;
}

TEST_F(Store, FailedWriteLeavesTheOldFile) {
  fill();
  const fs::path n2g = dir_ / "abc.n2g";
  { std::ofstream(n2g) << "old contents\n"; }
  // Makes the writer fail partway, so the commit is never reached and the old file must survive
  // with its contents unchanged. The setting is shared with later writes, so it is set back to -1
  // straight afterwards.
  safe_write_fail_after(10);
  EXPECT_EQ(write_n2g_file(store_, (dir_ / "abc.ttf").c_str()), 7003);
  safe_write_fail_after(-1);
  EXPECT_EQ(slurp(n2g), "old contents\n");
  // A folder that does not exist gives the same status as a broken write.
  EXPECT_EQ(write_n2g_file(store_, (dir_ / "missing" / "abc.ttf").c_str()), 7003) << "folder missing";
}

}  // namespace
}  // namespace orl::truetype
