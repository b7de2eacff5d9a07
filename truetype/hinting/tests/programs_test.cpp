// Push emitters, the plain control value table, pre-program and font
// program, byte for byte.
#include <gtest/gtest.h>

#include <numeric>
#include <random>

#include "import/sfnt/sfnt_file.h"
#include "truetype/hinting/plain_programs.h"
#include "truetype/hinting/tests/hint_fixture.h"
#include "truetype/hinting/tt_asm.h"

namespace orl::truetype {
namespace {

using testing::decode_pushes;
using testing::hex;

std::vector<std::uint8_t> pushed(std::vector<std::int32_t> v) {
  // Large enough for the longest list used here: a value costs at most three bytes, when a word
  // stands alone in its run, and 599 values then take 1797.
  std::vector<std::uint8_t> buf(2048);
  int len = 0;
  EXPECT_EQ(emit_push(v.data(), static_cast<int>(v.size()), buf.data(), 2048, len), 0);
  buf.resize(static_cast<std::size_t>(len));
  return buf;
}

TEST(EmitPush, RunsByKindAndLength) {
  std::vector<std::int32_t> nine(9), eight(8);
  std::iota(nine.begin(), nine.end(), 1);
  std::iota(eight.begin(), eight.end(), 1);
  // In the expected bytes 40 is NPUSHB followed by a count, B0 to B7 push one to eight bytes, and
  // B8 pushes one word. For {300, 5} the 5 goes first as B0 05, then 300 as B8 01 2C, which leaves
  // 300 on top.
  struct Case { const char* rule; std::vector<std::int32_t> values; const char* bytes; } cases[] = {
      {"nine bytes take NPUSHB, last value first", nine, "40 09 09 08 07 06 05 04 03 02 01"},
      {"eight bytes fit PUSHB[7]", eight, "B7 08 07 06 05 04 03 02 01"},
      {"a word and a byte are two runs, the last value pushed first", {300, 5}, "B0 05 B8 01 2C"},
      {"negative values are words", {-1, 2}, "B0 02 B8 FF FF"},
      {"255 is a byte, 256 a word", {255, 256}, "B8 01 00 B0 FF"},
      {"nothing for no values", {}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(hex(pushed(c.values)), c.bytes) << c.rule;
}

TEST(EmitPush, FirstValueEndsOnTopForAnyMix) {
  // A fixed seed, so a failing round can be repeated.
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    std::vector<std::int32_t> v(static_cast<std::size_t>(rng() % 600));
    // About a third of the values are drawn from -35000..34999, which reaches beyond 16 bits on
    // both sides. The rest are bytes, so runs of both kinds alternate at random.
    for (auto& x : v) x = static_cast<std::int32_t>(rng() % 3 == 0 ? int(rng() % 70000) - 35000 : int(rng() % 256));
    const auto d = decode_pushes(pushed(v));
    ASSERT_TRUE(d.ok);
    std::vector<std::int32_t> want(v.begin(), v.end());
    // The pushes carry 16 bits, so values outside that range wrap: 34000 comes back as -31536.
    for (auto& x : want) x = static_cast<std::int16_t>(x);
    EXPECT_EQ(d.values, want) << "round " << round;
  }
  // 256 bytes: one NPUSHB of 255 and a PUSHB[0] for the first value.
  std::vector<std::int32_t> many(256, 7);
  const auto b = pushed(many);
  // The count byte of NPUSHB ends at 255. The first run takes 2 + 255 bytes, so the remaining
  // value starts at index 257 with its own PUSHB[0].
  ASSERT_EQ(b.size(), 2u + 255u + 2u);
  EXPECT_EQ(b[0], 0x40);
  EXPECT_EQ(b[1], 255);
  EXPECT_EQ(b[257], 0xB0);
}

TEST(EmitPush, LimitsNeverWrittenPast) {
  // Status 3010 means the bytes do not fit, and 3000 that the number of values in a run reaches
  // the limit. In the fourth case the 5 takes two bytes and 300 needs three more, five in all
  // against a limit of 4, so the length stays at 2.
  struct Case { const char* rule; std::vector<std::int32_t> values; int start, limit, status, length_after; } cases[] = {
      {"a full buffer", {1}, 10, 10, 3010, 10},
      {"the run's values would reach the limit", {1, 2, 3}, 0, 3, 3000, 0},
      {"a word run's bytes do not fit", {300}, 0, 2, 3010, 0},
      {"the second run does not fit; the first stays", {300, 5}, 0, 4, 3010, 2},
      {"exactly fitting", {1, 2}, 0, 3, 0, 3},
  };
  for (const auto& c : cases) {
    // The buffer is larger than the limits under test and filled with a marker, so a write past
    // the limit shows up in the loop below.
    std::vector<std::uint8_t> buf(64, 0xEE);
    int len = c.start;
    EXPECT_EQ(emit_push(c.values.data(), static_cast<int>(c.values.size()), buf.data(), c.limit, len), c.status)
        << c.rule;
    EXPECT_EQ(len, c.length_after) << c.rule;
    for (std::size_t i = static_cast<std::size_t>(c.limit); i < buf.size(); ++i) ASSERT_EQ(buf[i], 0xEE) << c.rule;
  }
  std::vector<std::uint8_t> buf(8, 0);
  const std::uint8_t b[3] = {1, 2, 3};
  int len = 6;
  // Bytes are written completely or not at all: 6 + 3 exceeds 8 and leaves the length alone, while
  // 6 + 2 ends exactly at the limit.
  EXPECT_EQ(emit_bytes(b, 3, buf.data(), 8, len), 3010);
  EXPECT_EQ(len, 6);
  EXPECT_EQ(emit_bytes(b, 2, buf.data(), 8, len), 0);
  EXPECT_EQ(len, 8);
}

TEST(PlainPrep, DropoutAndCutIn) {
  // The cut-in is pushed first and the dropout word last, because SCANCTRL (85) pops first, then
  // SCANTYPE (8D), then SCVTCI (1D). The dropout word is 0x100 plus the threshold, so 36 gives 01
  // 24 and 400, limited to 255, gives 01 FF. Without dropout control just the cut-in is pushed.
  struct Case { const char* rule; int threshold, rule_value, y_ci, x_ci; const char* bytes; int pushed; } cases[] = {
      {"dropout up to 36 ppem, rule 0", 36, 0, 48, 48, "B1 30 00 B8 01 24 18 85 8D 1D", 3},
      {"no dropout control", 0, 0, 48, 48, "B0 30 18 1D", 1},
      {"threshold limited to 255", 400, 1, 48, 48, "B1 30 01 B8 01 FF 18 85 8D 1D", 3},
      {"a rule outside 0..2 becomes 0", 10, 5, 48, 48, "B1 30 00 B8 01 0A 18 85 8D 1D", 3},
      {"the larger cut-in wins, never below 48", 0, 0, 20, 70, "B0 46 18 1D", 1},
      {"a cut-in above 255 is pushed as a word", 0, 0, 300, 0, "B8 01 2C 18 1D", 1},
  };
  for (const auto& c : cases) {
    // The cut-ins for y and x are passed separately, but the program sets one value, the largest
    // of both and 48: 20 and 70 give 70, or 46 in hex.
    auto cv = testing::plain_cv({}, {{100, 0}}, 0, c.y_ci, 0, c.x_ci);
    int pushed = 0;
    EXPECT_EQ(hex(plain_prep_bytes(cv, c.threshold, c.rule_value, pushed)), c.bytes) << c.rule;
    EXPECT_EQ(pushed, c.pushed) << c.rule;
  }
}

std::string fpgm_common() {
  // The first line pushes the function numbers 14 down to 0, so 0 is on top and the definitions
  // (2C to 2D) take their numbers in rising order. The text ends after function 13 with a blank,
  // ready for function 14 to be appended.
  return "40 0F 0E 0D 0C 0B 0A 09 08 07 06 05 04 03 02 01 00 "
         "2C 17 2F 3C 2D 2C 2F 3C 2D 2C 11 12 39 2D 2C 11 12 17 39 2D "
         "2C 10 17 FD 3C 2D 2C 10 17 F4 3C 2D 2C 10 17 DD 3C 2D 2C 10 17 D4 3C 2D "
         "2C 10 FD 2D 2C 10 F4 2D 2C 10 DD 2D 2C 10 D4 2D 2C C4 2D 2C C0 2D ";
}

TEST(PlainFpgm, FunctionsAndTwilightHeights) {
  // Function 14 pushes the zone to return to, a point and CVT number for each height, and zone 0.
  // It then switches to the twilight zone (16), places the points with 3F from the highest number
  // down, and switches back to zone 1. Without heights its body is the single byte 00.
  struct Case { int h; std::size_t length; const char* function14; } cases[] = {
      {0, 86, "2C 00 2D"},
      {3, 100, "2C 00 B7 01 00 00 01 01 02 02 00 16 3F 3F 3F 16 2D"},
      {4, 104, "2C 00 40 0A 01 00 00 01 01 02 02 03 03 00 16 3F 3F 3F 3F 16 2D"},
  };
  for (const auto& c : cases) {
    const auto b = plain_fpgm_bytes(c.h);
    EXPECT_EQ(b.size(), c.length) << "h = " << c.h;
    EXPECT_EQ(hex(b), fpgm_common() + c.function14) << "h = " << c.h;
  }
  // h heights need 2h + 2 pushed bytes. Up to h = 3 these are at most 8 and fit the short push;
  // from 4 on the count byte of NPUSHB adds one, so h = 4 gives 91 + 12 + 1 = 104.
  for (int h = 1; h <= 126; ++h)
    EXPECT_EQ(plain_fpgm_bytes(h).size(), static_cast<std::size_t>(91 + 3 * h + (h > 3 ? 1 : 0))) << h;
  // 126 heights push 254 bytes, and 127 would need 256, more than the one-byte count can hold.
  EXPECT_EQ(plain_fpgm_bytes(200), plain_fpgm_bytes(126)) << "byte pushes reach 126 heights";
}

// Owns a font container for the length of a test, so it is released even when an ASSERT leaves the
// test early.
struct Container {
  SfntFile* f = nullptr;
  Container() { EXPECT_EQ(new_sfnt_file(&f, "x.ttf"), 0); }
  ~Container() { free_sfnt_file(&f); }
  // The parameter takes exactly four characters and the terminator, so a tag such as "cvt " must
  // be written with its blank or it does not compile. The returned table belongs to the container,
  // and null means it is not there.
  SfntTable* table(const char (&tag)[5]) {
    SfntTable* t = nullptr;
    return find_sfnt_table(f, sfnt_tag(tag), &t) ? t : nullptr;
  }
};

TEST(PlainTables, CvtPrepFpgmAndStoreValues) {
  // Heights cap, x, base, descender; two stems and the trailing four values.
  auto cv = testing::plain_cv({{1466, 0}, {1062, 1}, {0, 2}, {-430, 3}}, {{190, 0}, {-2, 1}}, 190, 48, 180, 60);
  Container c;
  GlyphStore* store = nullptr;
  ASSERT_EQ(new_glyph_store(store, 1), 0);
  ASSERT_EQ(make_plain_cvt(cv, c.f), 0);
  ASSERT_EQ(make_plain_prep(cv, 36, 1, store, c.f), 0);
  ASSERT_EQ(make_plain_fpgm(cv, store, c.f), 0);
  SfntTable* cvt = c.table("cvt ");
  ASSERT_NE(cvt, nullptr);
  // Four heights and two stems at two bytes each.
  ASSERT_EQ(cvt->length, 12u) << "heights and stems, not the four trailing values";
  EXPECT_EQ(hex({cvt->data, cvt->data + 12}), "05 BA 04 26 00 00 FE 52 00 BE FF FE");
  SfntTable* prep = c.table("prep");
  ASSERT_NE(prep, nullptr);
  // The cut-in is 60 (3C), the larger of the 48 and 60 given to plain_cv above.
  EXPECT_EQ(hex({prep->data, prep->data + prep->length}), "B1 3C 01 B8 01 24 18 85 8D 1D");
  // The program is 10 bytes long, so this reads the first byte after its stated length.
  EXPECT_EQ(prep->data[10], 0) << "padding";
  SfntTable* fpgm = c.table("fpgm");
  ASSERT_NE(fpgm, nullptr);
  EXPECT_EQ(fpgm->length, 91u + 12u + 1u);
  EXPECT_EQ(store->prep_stack_depth, 3);
  // The second zone is the twilight zone, needed as soon as there are heights to place. With none
  // the next test expects 1 zone and 0 points.
  EXPECT_EQ(store->max_zones, 2);
  EXPECT_EQ(store->max_twilight_points, 4);
  EXPECT_EQ(store->max_storage, 0);
  EXPECT_EQ(store->max_function_defs, 15);
  EXPECT_EQ(store->max_instruction_defs, 0);
  // A second table of the same tag fails and leaves the store as it was.
  store->max_zones = 9;
  EXPECT_EQ(make_plain_fpgm(cv, store, c.f), kTtDuplicate);
  EXPECT_EQ(store->max_zones, 9);
  free_glyph_store(store);
}

TEST(PlainTables, EmptyListsAndNoHeights) {
  ControlValueLists empty;
  Container c;
  GlyphStore* store = nullptr;
  ASSERT_EQ(new_glyph_store(store, 1), 0);
  EXPECT_EQ(make_plain_cvt(empty, c.f), 0);
  EXPECT_EQ(c.table("cvt "), nullptr) << "no table when both lists are empty";
  ASSERT_EQ(make_plain_fpgm(empty, store, c.f), 0);
  EXPECT_EQ(c.table("fpgm")->length, 86u);
  EXPECT_EQ(store->max_zones, 1);
  EXPECT_EQ(store->max_twilight_points, 0);
  // Without trailing entries the cut-in is 48.
  ASSERT_EQ(make_plain_prep(empty, 0, 0, store, c.f), 0);
  EXPECT_EQ(hex({c.table("prep")->data, c.table("prep")->data + 4}), "B0 30 18 1D");
  EXPECT_EQ(store->prep_stack_depth, 1);
  free_glyph_store(store);
}

TEST(PlainTables, OverlongHeightListIsCappedWithMessage) {
  // More than the 126 heights the font program can place.
  std::vector<testing::Pair> h(130, {100, -1});
  auto cv = testing::plain_cv(h, {});
  Container c;
  GlyphStore* store = nullptr;
  ASSERT_EQ(new_glyph_store(store, 1), 0);
  ::testing::internal::CaptureStdout();
  ASSERT_EQ(make_plain_fpgm(cv, store, c.f), 0);
  const std::string out = ::testing::internal::GetCapturedStdout();
  // The message names the 130 heights that were given, while the store and the table length below
  // follow the capped 126: 91 + 378 + 1 = 470 bytes.
  EXPECT_NE(out.find("130 heights"), std::string::npos) << out;
  EXPECT_EQ(store->max_twilight_points, 126);
  EXPECT_EQ(c.table("fpgm")->length, 91u + 3u * 126u + 1u);
  free_glyph_store(store);
}

}  // namespace
}  // namespace orl::truetype
