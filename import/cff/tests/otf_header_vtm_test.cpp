// The VTM lines taken from the SFNT tables of an OpenType font.
#include "import/cff/otf_header_vtm.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

const char* kFont = "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf";

TEST(OtfHeaderVtm, ScaledSlotsAndFixedSlot) {
  // Body size 0 counts 15000: f = 15 on a font of 1000 units.
  VtmHeaderLines* b = otf_header_vtm_lines(kFont, 0);
  ASSERT_NE(b, nullptr);
  EXPECT_STREQ(b->slot(6), "Descender -3255");  // sTypoDescender -217
  EXPECT_STREQ(b->slot(17), "PitchAndFamily Dontcare");
  EXPECT_STREQ(b->slot(1), "Version 0.3030");
  EXPECT_STREQ(b->slot(9), "MacFileName CantaReg");
  EXPECT_STREQ(b->slot(3), "FullName Cantarell Regular");
  EXPECT_STREQ(b->slot(10), "FondName CantarellRegular");
  EXPECT_STREQ(b->slot(28), "Slant 0");
  EXPECT_STREQ(b->slot(36), "VendID ABAT");
  free_vtm_header_lines(b);
  b = otf_header_vtm_lines(kFont, 1000);
  ASSERT_NE(b, nullptr);
  EXPECT_STREQ(b->slot(6), "Descender -217");
  free_vtm_header_lines(b);
}

TEST(OtfHeaderVtm, UnreadableFonts) {
  const std::string shortf = std::string(::testing::TempDir()) + "short.otf";
  std::ofstream(shortf) << "OTTO";
  EXPECT_EQ(otf_header_vtm_lines(shortf.c_str(), 1000), nullptr);
  EXPECT_EQ(otf_header_vtm_lines("/nonexistent.otf", 1000), nullptr);
}

TEST(OtfHeaderVtm, NameEntryLastRecordWins) {
  char a[] = "First", b[] = "Se\xE9" "cond", c[] = "Mac", d[] = "";
  NameRecord records[] = {{3, 1, 1033, 1, a}, {3, 1, 1033, 1, b}, {1, 0, 0, 1, c}, {3, 1, 1033, 2, d}};
  NameTable t{0, 4, records};
  char out[64] = "junk";
  get_name_entry(&t, 1, out, sizeof out);
  EXPECT_STREQ(out, "Se cond");  // the later record, its high byte a blank
  get_name_entry(&t, 2, out, sizeof out);
  EXPECT_STREQ(out, "");  // an empty subfamily: slots 3, 4, 10 and 31 stay empty
  get_name_entry(&t, 9, out, sizeof out);
  EXPECT_STREQ(out, "");  // cleared when there is none
  get_name_entry(nullptr, 1, out, sizeof out);
  EXPECT_STREQ(out, "");
}

}  // namespace
