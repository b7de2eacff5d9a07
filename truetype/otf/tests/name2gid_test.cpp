// The name-to-GID table of the features-only compilation.
#include "truetype/otf/name2gid.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "otf_test_support.h"
#include "truetype/job/glyph_store.h"

namespace orl::truetype {
namespace {

using testing::Scratch;
using testing::write_file;

// Checks how lines of a name table are parsed, loaded and looked up in both directions. The table
// is shared by the whole process, so tests that load it first declare this guard, whose destructor
// empties it even when a failed ASSERT leaves the test early. Most of them write a small file to a
// scratch folder, load it and then query it. A failed lookup answers with 0xFFFF or
// "name2gid_noname" instead of an error.
struct TableGuard {
  ~TableGuard() { name2gid_free(); }
};

TEST(Name2Gid, LinesMatchANumberASemicolonAndAName) {
  struct Case {
    const char* line;
    bool matches;
    int gid;
    const char* name;
  } cases[] = {
      {"5; a\n", true, 5, "a"},
      {"5;a\n", true, 5, "a"},                             // the blank after ';' is optional
      {"  12;\tuni0041 trailing\n", true, 12, "uni0041"},  // the name ends at white space
      {"5 ; a\n", false, 0, ""},                           // a blank before ';' breaks the match
      {"GlyInd;PSName\n", false, 0, ""},                   // the header line
      {"Starttable;;\n", false, 0, ""},
      {"7;\n", false, 0, ""},  // no name
      {"-3; a\n", true, -3, "a"},
      {"99999999999999999999; a\n", true, INT32_MAX, "a"},  // kept out of range
  };
  // The outputs are compared only after a match, so the test sets no rule for what a rejected line
  // leaves in them.
  for (const Case& c : cases) {
    std::int32_t gid = 0;
    std::string name;
    EXPECT_EQ(name2gid_parse_line(c.line, &gid, &name), c.matches) << c.line;
    if (c.matches) {
      EXPECT_EQ(gid, c.gid) << c.line;
      EXPECT_EQ(name, c.name) << c.line;
    }
  }
}

TEST(Name2Gid, LoadsTheFileTheGeneratorWritesAndLooksUpBothWays) {
  TableGuard guard;
  Scratch s;
  // The generator's own writer: names with glyph indices, in record order.
  GlyphStore* store = nullptr;
  ASSERT_EQ(new_glyph_store(store, 4), 0);
  const char* names[] = {"space", "A", "fi", "V"};
  // Deliberately not in ascending order, so the lookups cannot depend on a sorted file.
  const int gids[] = {3, 1, 7, 2};
  for (int i = 0; i < 4; ++i) {
    GlyphRecord& r = store->records[store->record_counter++];
    r.ps_name = static_cast<char*>(std::malloc(std::strlen(names[i]) + 1));
    std::strcpy(r.ps_name, names[i]);
    r.glyph_index = gids[i];
  }
  // The writer is given the font's path and puts its output beside it with the extension .n2g,
  // which is the name loaded below.
  ASSERT_EQ(write_n2g_file(store, s.file("font.ttf").c_str()), 0);
  free_glyph_store(store);

  std::string log;
  ASSERT_EQ(name2gid_load(s.file("font.n2g").c_str(), &log), 0);
  EXPECT_EQ(log, "");
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(name2gid_gid(names[i]), gids[i]) << names[i];
    EXPECT_STREQ(name2gid_name(static_cast<std::uint16_t>(gids[i])), names[i]);
  }
  EXPECT_EQ(name2gid_gid("B"), 0xFFFF);
  EXPECT_STREQ(name2gid_name(4), "name2gid_noname");
  // Lookups must keep working on an emptied table and give the not-found answers. The guard then
  // frees a second time.
  name2gid_free();
  EXPECT_EQ(name2gid_gid("A"), 0xFFFF);
  EXPECT_STREQ(name2gid_name(1), "name2gid_noname");
}

TEST(Name2Gid, HeaderAndTrailerOnlyGiveAnEmptyTable) {
  TableGuard guard;
  Scratch s;
  write_file(s.file("e.n2g"),
             "C character mapping file ;;\nVersion 002.000;;\nStarttable;;\nGlyInd;PSName\nEndtable;;\n");
  // None of the five lines begins with a number, so none matches; a file without a single record
  // still loads with result 0.
  ASSERT_EQ(name2gid_load(s.file("e.n2g").c_str()), 0);
  EXPECT_TRUE(name2gid_table().entries.empty());
  EXPECT_EQ(name2gid_gid("GlyInd"), 0xFFFF);
  EXPECT_STREQ(name2gid_name(0), "name2gid_noname");
  EXPECT_EQ(name2gid_load(s.file("missing.n2g").c_str()), 1);
  EXPECT_EQ(name2gid_load(nullptr), 1);
}

TEST(Name2Gid, DuplicatesAreNotedAndKept) {
  TableGuard guard;
  Scratch s;
  write_file(s.file("d.n2g"), "3; a\n7; a\n4; b\n4; c\n9; z\n");
  // Both kinds of clash are only notes: loading succeeds and the five records stay.
  std::string log;
  ASSERT_EQ(name2gid_load(s.file("d.n2g").c_str(), &log), 0);
  EXPECT_EQ(log,
            "[NOTE] GIDs 3 and 7 share the same name \"a\"\n"
            "[NOTE] Glyphs \"b\" and \"c\" share the same GID 4\n");
  // Either number is accepted, because the test leaves open which of two equal names a lookup
  // finds.
  const std::uint16_t a = name2gid_gid("a");
  EXPECT_TRUE(a == 3 || a == 7);
  EXPECT_EQ(name2gid_table().entries.size(), 5u);
}

TEST(Name2Gid, GidsOutsideSixteenBitsAreRejectedNotCut) {
  TableGuard guard;
  Scratch s;
  write_file(s.file("big.n2g"), "1; a\n70000; big\n-1; neg\n65535; last\n");
  std::string log;
  ASSERT_EQ(name2gid_load(s.file("big.n2g").c_str(), &log), 0);
  EXPECT_EQ(log,
            "[ERROR] GID 70000 of glyph \"big\" out of range (line 2 skipped)\n"
            "[ERROR] GID -1 of glyph \"neg\" out of range (line 3 skipped)\n");
  EXPECT_EQ(name2gid_gid("big"), 0xFFFF);
  // 70000 - 65536 = 4464, the number under which the glyph would appear if the value were simply
  // cut to 16 bits.
  EXPECT_STREQ(name2gid_name(4464), "name2gid_noname");  // 70000's low 16 bits
  EXPECT_EQ(name2gid_gid("last"), 65535);
}

TEST(Name2Gid, LongAndBinaryLinesAreSafe) {
  TableGuard guard;
  Scratch s;
  // A 300-character name is read in pieces: the first piece gives a name
  // cut at 252 characters, the rest of the line does not match.
  std::string text = "2; " + std::string(300, 'n') + "\n";
  // The length 7 keeps the zero byte inside the string; the name is expected to end there, as "x".
  text += std::string("4; x\0y\n", 7);
  text += "\xff\xfe\x01; \x80\n5; ok";  // last line without a line end
  write_file(s.file("odd.n2g"), text);
  ASSERT_EQ(name2gid_load(s.file("odd.n2g").c_str()), 0);
  // "2; " takes three characters, and 3 + 252 = 255 fill the first piece.
  EXPECT_EQ(name2gid_gid(std::string(252, 'n').c_str()), 2);
  EXPECT_EQ(name2gid_gid("x"), 4);
  EXPECT_EQ(name2gid_gid("ok"), 5);
}

}  // namespace
}  // namespace orl::truetype
