// The pieces of the features-only compilation: the stand-in font's glyph
// names and font program, and the layout-only sfnt file.
#include "truetype/otf/features_only.h"

#include <gtest/gtest.h>

#include "import/sfnt/sfnt_file.h"
#include "otf_test_support.h"
#include "platform/core/child_process.h"
#include "truetype/otf/name2gid.h"

namespace orl::truetype {
namespace {

using testing::Scratch;
using testing::write_file;

struct TableGuard {
  ~TableGuard() { name2gid_free(); }
};

TEST(FeaturesOnly, DirectoryFieldsFollowTheTableCount) {
  struct Case {
    std::uint16_t n, range, selector, shift;
  } cases[] = {
      {0, 16, 0, 0xFFF0},  // 16*0 - 16 as 16 bits
      {1, 16, 0, 0},      {2, 32, 1, 0}, {3, 32, 1, 16}, {4, 64, 2, 0}, {9, 128, 3, 16},
  };
  for (const Case& c : cases) {
    SfntSearchFields f = hot_features_directory(c.n);
    EXPECT_EQ(f.search_range, c.range) << c.n;
    EXPECT_EQ(f.entry_selector, c.selector) << c.n;
    EXPECT_EQ(f.range_shift, c.shift) << c.n;
  }
}

TEST(FeaturesOnly, RawSfntHoldsExactlyTheTablesWithTheirChecksums) {
  const std::uint8_t gsub[] = {0, 1, 0, 0, 0, 10, 0, 12, 0, 14};  // 10 bytes: padded to 12
  const std::uint8_t gpos[] = {1, 2, 3, 4};
  const std::string bytes = hot_raw_sfnt({{sfnt_tag("GSUB"), gsub}, {sfnt_tag("GPOS"), gpos}});
  const auto u8 = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  const auto u16 = [&](std::size_t i) { return static_cast<std::uint16_t>(u8(i) << 8 | u8(i + 1)); };
  const auto u32 = [&](std::size_t i) { return std::uint32_t(u16(i)) << 16 | u16(i + 2); };
  ASSERT_EQ(bytes.size(), 12u + 32u + 4u + 12u);
  EXPECT_EQ(bytes.substr(0, 4), "OTTO");
  EXPECT_EQ(u16(4), 2);
  EXPECT_EQ(u16(6), 32);
  EXPECT_EQ(u16(8), 1);
  EXPECT_EQ(u16(10), 0);
  EXPECT_EQ(bytes.substr(12, 4), "GPOS");  // entries sorted by tag
  EXPECT_EQ(u32(16), 0x01020304u);
  EXPECT_EQ(u32(20), 44u);
  EXPECT_EQ(u32(24), 4u);
  EXPECT_EQ(bytes.substr(28, 4), "GSUB");
  EXPECT_EQ(u32(32), 0x00010000u + 0x000A000Cu + 0x000E0000u);
  EXPECT_EQ(u32(36), 48u);
  EXPECT_EQ(u32(40), 10u);
  // The container reads it back table for table.
  SfntFile* f = nullptr;
  open_sfnt_memory(&f, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  ASSERT_NE(f, nullptr);
  SfntTable* t = nullptr;
  ASSERT_EQ(find_sfnt_table(f, sfnt_tag("GSUB"), &t), 1);
  EXPECT_EQ(std::vector<std::uint8_t>(t->data, t->data + t->length), std::vector<std::uint8_t>(gsub, gsub + 10));
  free_sfnt_file(&f);
  // No table at all: the header alone.
  EXPECT_EQ(hot_raw_sfnt({}), std::string("OTTO\0\0\0\x10\0\0\xff\xf0", 12));
}

TEST(FeaturesOnly, StandinNamesKeepEveryGidAndMakeUpTheMissingOnes) {
  TableGuard guard;
  Scratch s;
  // GID 0 is always .notdef; 2 is a gap; 4 is given twice (the first line
  // wins); "A" again at 6 and ".notdef" at 7 are later duplicates; "(x)"
  // cannot be a glyph name; "n2g_gid2" is a real name elsewhere.
  write_file(s.file("t.n2g"),
             "0; zero\n1; A\n3; n2g_gid2\n4; f\n4; g\n5; (x)\n6; A\n7; .notdef\n8; " + std::string(64, 'l') + "\n");
  ASSERT_EQ(name2gid_load(s.file("t.n2g").c_str()), 0);
  const std::vector<std::string> expected{".notdef",  "A",        "n2g_gid2_", "n2g_gid2", "f",
                                          "n2g_gid5", "n2g_gid6", "n2g_gid7",  "n2g_gid8"};
  EXPECT_EQ(hot_standin_glyph_names(), expected);
  name2gid_free();
  EXPECT_EQ(hot_standin_glyph_names(), std::vector<std::string>{".notdef"});
}

TEST(FeaturesOnly, GlyphNamesTheCompilerTakes) {
  for (const char* ok : {"A", "a.sc", "uni0041", "_x", ".notdef", "f_i", "a-b", "x+y"})
    EXPECT_TRUE(hot_usable_glyph_name(ok)) << ok;
  for (const char* bad : {"", "1a", "-a", "a b", "a/b", "(x)", "a%", "a{", "\x80"})
    EXPECT_FALSE(hot_usable_glyph_name(bad)) << bad;
  EXPECT_TRUE(hot_usable_glyph_name(std::string(63, 'z')));
  EXPECT_FALSE(hot_usable_glyph_name(std::string(64, 'z')));
}

TEST(FeaturesOnly, StandinFontIsAType1FontThatTxReads) {
  Scratch s;
  const std::vector<std::string> names{".notdef", "A", "n2g_gid2", "f_i"};
  write_file(s.file("s.pfa"), hot_standin_pfa(names, "OrlFeatures"));
  ChildRun r = run_child({afdko_tool("tx"), "-dump", "-1", s.file("s.pfa")});
  ASSERT_TRUE(r.ok()) << r.err;
  EXPECT_NE(r.out.find("sup.nGlyphs         4"), std::string::npos) << r.out;
  for (std::size_t i = 0; i < names.size(); ++i)
    EXPECT_NE(r.out.find("glyph[" + std::to_string(i) + "] {" + names[i] + ","), std::string::npos) << names[i];
  // Every glyph is an empty 500-unit glyph.
  ChildRun m = run_child({afdko_tool("tx"), "-mtx", s.file("s.pfa")});
  ASSERT_TRUE(m.ok()) << m.err;
  EXPECT_NE(m.out.find("{f_i,-,500,{0,0,0,0}}"), std::string::npos) << m.out;
}

}  // namespace
}  // namespace orl::truetype
