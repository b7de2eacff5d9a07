// Damaged fonts: every reader on fonts cut at each table boundary or with
// flipped bytes gives statuses, never a read outside a table (the tests run
// under AddressSanitizer); and the fuzz seeds read as they were built.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "fontfiles/tests/test_support.h"
#include "import/sfnt/fuzz/sfnt_exercise.h"

namespace {

const std::string kSeeds = std::string(ORL_TEST_DIR) + "/../fuzz/corpus/";
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::vector<std::uint8_t> bytes_of(const std::string& path) {
  auto b = orl::test::read_bytes(path);
  return {b.begin(), b.end()};
}

// Opens the bytes and, when a container results, runs every reader.
void exercise(const std::vector<std::uint8_t>& b) {
  SfntFile* f = nullptr;
  TtStatus st = open_sfnt_memory(&f, b);
  EXPECT_TRUE(st == 0 || st == kTtReadError || st == kTtNoHead || st == kTtNoHhea || st == kTtNoMaxp) << st;
  if (f) sfnt_fuzz::exercise_font(f, 400);
  free_sfnt_file(&f);
}

TEST(DamagedFonts, CutAtEveryTableBoundary) {
  for (const std::string& path : {kDejaVu, kSeeds + "formats_2_6_kern1_mort.ttf"}) {
    auto whole = bytes_of(path);
    SfntFile* f = nullptr;
    ASSERT_EQ(open_sfnt_memory(&f, whole), 0) << path;
    std::vector<std::size_t> cuts{0, 5, 12, 20};
    for (auto& t : f->directory->tables) {
      cuts.push_back(t.offset);
      cuts.push_back(t.offset + t.length / 2);
      cuts.push_back(t.offset + t.length - 1);
    }
    free_sfnt_file(&f);
    testing::internal::CaptureStdout();
    for (std::size_t cut : cuts) {
      if (cut >= whole.size()) continue;
      exercise({whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)});
    }
    testing::internal::GetCapturedStdout();
  }
}

TEST(DamagedFonts, FlippedBytesInsideTables) {
  std::mt19937 rng(25);
  for (const std::string& path : {kSeeds + "formats_0_4_12_kern0.ttf", kSeeds + "formats_2_6_kern1_mort.ttf"}) {
    auto whole = bytes_of(path);
    testing::internal::CaptureStdout();
    for (int round = 0; round < 400; ++round) {
      auto b = whole;
      for (int k = 0; k < 1 + round % 8; ++k) b[rng() % b.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
      exercise(b);
    }
    testing::internal::GetCapturedStdout();
  }
  // A few rounds on a real font's tables (beyond its directory).
  auto whole = bytes_of(kDejaVu);
  testing::internal::CaptureStdout();
  for (int round = 0; round < 6; ++round) {
    auto b = whole;
    for (int k = 0; k < 200; ++k) b[400 + rng() % (b.size() - 400)] ^= 0xFF;
    exercise(b);
  }
  testing::internal::GetCapturedStdout();
}

TEST(DamagedFonts, SeedFontsReadAsBuilt) {
  SfntFile* f = nullptr;
  auto b = bytes_of(kSeeds + "formats_2_6_kern1_mort.ttf");
  ASSERT_EQ(open_sfnt_memory(&f, b), 0);
  SfntTable* t = nullptr;
  ASSERT_TRUE(find_sfnt_table(f, sfnt_tag("cmap"), &t));
  CmapTable* cmap = nullptr;
  ASSERT_EQ(parse_cmap_table(t->data, t->length, &cmap), 0);
  EXPECT_EQ(cmap2_glyph_index(cmap, 0x8140), 2);  // "b"
  EXPECT_EQ(cmap2_char_code(cmap, 3), 0x8141);    // "ab"
  EXPECT_EQ(cmap2_glyph_index(cmap, 0x41), 1);
  EXPECT_EQ(cmap4_glyph_index(cmap, 0x44), 4);
  free_cmap_table(&cmap);
  ASSERT_TRUE(find_sfnt_table(f, sfnt_tag("kern"), &t));
  KernTable* kern = nullptr;
  ASSERT_EQ(parse_kern_table(t->data, t->length, &kern), 0);
  EXPECT_EQ(kern->version, 1);
  ASSERT_EQ(kern->nTables, 1u);
  EXPECT_EQ(kern->subtables[0].body[0], 3);
  free_kern_table(&kern);
  ASSERT_TRUE(find_sfnt_table(f, sfnt_tag("mort"), &t));
  MortTable* mort = nullptr;
  testing::internal::CaptureStdout();
  ASSERT_EQ(parse_mort_table(t->data, t->length, &mort), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "numStates: 4\nTableLength: 8\n");
  free_mort_table(&mort);
  // The twice-nested, scaled composite: 0.5 x ("ab" + "b" moved up 600) + (10, 10).
  SfntTable *glyf = nullptr, *loca = nullptr;
  ASSERT_TRUE(find_sfnt_table(f, sfnt_tag("glyf"), &glyf));
  ASSERT_TRUE(find_sfnt_table(f, sfnt_tag("loca"), &loca));
  HeadRecord* head = nullptr;
  ASSERT_TRUE(find_sfnt_table(f, sfnt_tag("head"), &t));
  ASSERT_EQ(parse_head_table(t->data, t->length, &head), 0);
  std::uint32_t s, e;
  read_loca_entry(f, 5, 6, head->indexToLocFormat, &s, &e);
  std::vector<std::int16_t> codes(100);
  std::vector<float> x(100), y(100);
  int last;
  ASSERT_EQ(read_glyph_outline({glyf->data, glyf->length}, s, e, {loca->data, loca->length}, head->indexToLocFormat,
                               100, &last, codes.data(), x.data(), y.data()),
            0);
  ASSERT_EQ(last, 3 * 6 - 1);  // three contours of five points, each closed by a sixth
  EXPECT_FLOAT_EQ(x[0], 10);
  EXPECT_FLOAT_EQ(y[0], 10);
  EXPECT_FLOAT_EQ(x[6], 0.5f * 550 + 10);  // "b" of "ab" starts at (50, 0) + (500, 0)
  EXPECT_FLOAT_EQ(y[6], 10);
  EXPECT_FLOAT_EQ(x[12], 0.5f * 50 + 10);  // "b" of "abb" starts at (50, 0) + (0, 600)
  EXPECT_FLOAT_EQ(y[12], 0.5f * 600 + 10);
  free_head_table(&head);
  free_sfnt_file(&f);
}

}  // namespace
