// Code points of glyph names: the uniXXXX and uXXXX forms, and every name
// of the glyph list, found in the table made at build time.
#include <gtest/gtest.h>

#include "import/glyph_names.h"

namespace {

TEST(GlyphNames, EveryNameOfACodePointGivesIt) {
  const struct {
    const char* name;
    int code;
  } cases[] = {
      {"uni00B2", 0xB2},          {"u1F600", 0x1F600},  {"twosuperior", 0xB2}, {"nbspace", 0xA0},
      {"nonbreakingspace", 0xA0}, {"sfthyphen", 0xAD},  {"softhyphen", 0xAD},  {"mu", 0xB5},
      {"mu1", 0xB5},              {"increment", 0x2206}, {"Ohm", 0x2126},       {"Omega", 0x2126},
      // The first and the last names of the table, through its search.
      {"A", 0x41},                {"zukatakana", 0x30BA},
      // A ligature's sequence, and names of no code point.
      {"dalethatafpatah", -1},    {"", -1},             {"uni00b2", -1},       {"nosuchglyphname", -1},
      {"a_glyph", -1},            {"uniD800", -1},      {"Z.alt", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(glyph_name_unicode(c.name), c.code) << c.name;
  EXPECT_EQ(glyph_list_code_point("uni00B2"), -1);  // a form, not a name of the list
}

}  // namespace
