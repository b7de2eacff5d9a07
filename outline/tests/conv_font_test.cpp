// The font conversion's run: statuses and messages, units freed after every
// failure, same-format rescaling, overwrite off, characters too big to fit.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "conv_test_support.h"
#include "outline/bezk_convert.h"
#include "outline/conv_tolerances.h"

namespace {

namespace fs = std::filesystem;
using namespace conv_test;
using orl::outline::BezkConvertArgs;
using orl::outline::convert_bezk_font;

// Gathers the message texts of the conversion runs. Every run in the ConvFont tests hands
// `collect` to convert_bezk_font, and the tests then compare the count and the wording here. The
// list outlives a single test, so SetUp empties it, and a test that checks messages after a second
// run has to clear it in between, or the counts add up.
std::vector<std::string> g_messages;
void collect(int level, const char* text) {
  // Errors and the overwrite warning are both expected at level 0; only the text tells them apart.
  EXPECT_EQ(level, 0);
  g_messages.push_back(text);
}

// Gives each test its own folder, so a file exists there only if the test or one of its
// conversions made it. Tests write a small font with write_font, run `convert`, and read the
// result back with read_font.
class ConvFont : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process number and test name together keep test processes running at the same time out of
    // each other's folders.
    dir_ = fs::temp_directory_path() /
           ("conv_font_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    g_messages.clear();
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const char* name) { return (dir_ / name).string(); }
  // Runs one conversion and returns its status. Overwrite is on unless a test passes 0.
  std::int32_t convert(const std::string& in, const std::string& out, const char* fi,
                       const char* fo, int units, int overwrite = 1) {
    // Starts at a value no test expects, so a status the conversion left unset would differ from
    // the returned code below.
    std::int32_t status = -1;
    BezkConvertArgs a{in.c_str(), out.c_str(), fi, fo, units, overwrite, &status, collect};
    std::int32_t r = convert_bezk_font(a);
    EXPECT_EQ(r, status);
    return r;
  }
  fs::path dir_;
};

// A ZK square with fractional corners, as character `number`.
Character zk_square(int number, float x0, float size) {
  Character c;
  c.add(12, x0, 0.4f);
  c.add(13, x0 + size, 0.4f);
  c.add(13, x0 + size, size + 0.6f);
  c.add(13, x0, size + 0.6f);
  c.add(13, x0, 0.4f);
  c.header[orl::rws::kSlotNumber] = static_cast<float>(number);
  c.header[orl::rws::kSlotLsb] = x0;
  c.header[orl::rws::kSlotBlack] = size;
  c.header[orl::rws::kSlotRsb] = 100;
  c.header[orl::rws::kSlotAdvance] = x0 + size + 100;
  return c;
}

TEST_F(ConvFont, MissingInputGives1002AndNoOutputThenAGoodRunWorks) {
  EXPECT_EQ(convert(path("missing.zk"), path("out.be"), "zk", "be", 1000), 1002);
  EXPECT_FALSE(fs::exists(path("out.be")));
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_EQ(g_messages[0], "*** error while opening input font ***");
  // An output that cannot be created (its folder is missing): 1004, input
  // closed again.
  std::vector<Character> chars = {zk_square(7, 100, 500)};
  // The input has to exist this time, so that the run gets past opening it and fails at the
  // output.
  ASSERT_EQ(write_font(path("in.zk"), "zk", 15000, chars), 0);
  g_messages.clear();
  EXPECT_EQ(convert(path("in.zk"), path("no/such/dir/out.be"), "zk", "be", 1000), 1004);
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_EQ(g_messages[0], "*** error : unable to create output font ***");
  // Units 10 and 11 are free again: the same process converts fine.
  g_messages.clear();
  EXPECT_EQ(convert(path("in.zk"), path("out.be"), "zk", "be", 1000), 0);
  EXPECT_TRUE(g_messages.empty());
  std::vector<Character> out = read_font(path("out.be"));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].number(), 7);
  EXPECT_EQ(body_size(path("out.be")), 1000);
}

TEST_F(ConvFont, SameFormatOnlyRescalesAndRounds) {
  std::vector<Character> chars = {zk_square(3, 100.3f, 500), zk_square(9, 200, 1000)};
  ASSERT_EQ(write_font(path("in.zk"), "zk", 15000, chars), 0);
  // ZK to ZK, target 0: the input's body size, coordinates only rounded (a
  // ZK record keeps x from the character's x minimum).
  ASSERT_EQ(convert(path("in.zk"), path("same.zk"), "zk", "zk", 0), 0);
  EXPECT_EQ(body_size(path("same.zk")), 15000);
  // The expected values come from the input file read back, not from `chars`, so whatever writing
  // and reading do to a value applies to both sides.
  std::vector<Character> a = read_font(path("in.zk"));
  std::vector<Character> b = read_font(path("same.zk"));
  ASSERT_EQ(b.size(), 2u);
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].number(), b[i].number());
    ASSERT_EQ(a[i].size(), b[i].size());
    // Point 0 lies on the left edge and so has the smallest x. It is rounded before it is
    // subtracted, as the points are: 100.3 and 600.3 give 100 and 600, hence 0 and 500.
    const float xmin = std::round(a[i].x[0]);
    for (int k = 0; k < a[i].size(); ++k) {
      EXPECT_EQ(b[i].codes[k], a[i].codes[k]);
      EXPECT_EQ(b[i].x[k], std::round(a[i].x[k]) - xmin);
      EXPECT_EQ(b[i].y[k], std::round(a[i].y[k]));
    }
  }
  // BE to BE at twice the body size: every value doubled and rounded.
  std::vector<Character> be = {zk_square(4, 10, 300)};
  ASSERT_EQ(write_font(path("in.be"), "be", 1000, be), 0);
  ASSERT_EQ(convert(path("in.be"), path("big.be"), "be", "be", 2000), 0);
  EXPECT_EQ(body_size(path("big.be")), 2000);
  std::vector<Character> in = read_font(path("in.be"));
  std::vector<Character> big = read_font(path("big.be"));
  ASSERT_EQ(big.size(), 1u);
  for (int k = 0; k < big[0].size(); ++k) {
    EXPECT_EQ(big[0].x[k], std::round(2 * in[0].x[k])) << k;
    EXPECT_EQ(big[0].y[k], std::round(2 * in[0].y[k])) << k;
  }
  // The advance is 10 + 300 + 100 = 410 and becomes 820, with no rounding involved.
  EXPECT_EQ(big[0].header[orl::rws::kSlotAdvance], 2 * in[0].header[orl::rws::kSlotAdvance]);
}

TEST_F(ConvFont, ListedCharactersOnlyAreConvertedAsAWholeRunConvertsThem) {
  std::vector<Character> chars = {zk_square(3, 100.3f, 500), zk_square(9, 200, 1000), zk_square(12, 50, 700),
                                  zk_square(40, 10, 300)};
  // Both passes write to the same two output names, so the second pass meets fonts of the other
  // format there; this works because overwrite is on.
  for (const char* format : {"be", "zk"}) {
    SCOPED_TRACE(format);
    const std::string in = path(format[0] == 'b' ? "in.be" : "in.zk");
    ASSERT_EQ(write_font(in, format, 1000, chars), 0);
    ASSERT_EQ(convert(in, path("all"), format, format, 15000), 0);
    // 7 is not in the font: passed over without a message.
    const std::int32_t listed[] = {3, 7, 12};
    std::int32_t status = -1;
    // Needs a name of its own: the arguments keep only the pointer from c_str(), which must stay
    // valid until the conversion below has run.
    const std::string out = path("some");
    // Built by hand because the fixture's `convert` has no way to pass a character list.
    BezkConvertArgs a{in.c_str(), out.c_str(), format, format, 15000, 1, &status, collect};
    a.characters = listed;
    a.character_count = 3;
    g_messages.clear();
    EXPECT_EQ(convert_bezk_font(a), 0);
    EXPECT_TRUE(g_messages.empty());
    const std::vector<Character> all = read_font(path("all")), some = read_font(out);
    ASSERT_EQ(some.size(), 2u);
    // Pairs of places in the partial and the whole font. The whole font holds 3, 9, 12 and 40, so
    // character 3 is at 0 in both, and character 12 is at 1 in the partial font but at 2 in the
    // whole one.
    for (const auto& [k, j] : {std::pair{0, 0}, {1, 2}}) {
      EXPECT_EQ(some[k].number(), all[j].number());
      EXPECT_EQ(some[k].codes, all[j].codes);
      EXPECT_EQ(some[k].x, all[j].x);
      EXPECT_EQ(some[k].y, all[j].y);
      EXPECT_EQ(some[k].header, all[j].header);
    }
    EXPECT_EQ(body_size(out), 15000);
  }
}

TEST_F(ConvFont, OverwriteOffKeepsTheExistingCharacterWithAWarning) {
  std::vector<Character> old = {zk_square(5, 0, 100)};
  ASSERT_EQ(write_font(path("out.be"), "be", 1000, old), 0);
  std::vector<Character> chars = {zk_square(5, 100, 500), zk_square(6, 100, 500)};
  ASSERT_EQ(write_font(path("in.zk"), "zk", 15000, chars), 0);
  // A refused character does not fail the run: the status stays 0, and character 6 is still added
  // to the existing font.
  EXPECT_EQ(convert(path("in.zk"), path("out.be"), "zk", "be", 1000, 0), 0);
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_EQ(g_messages[0], "*** warning : refused to override existing character 5 ***");
  std::vector<Character> out = read_font(path("out.be"));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].number(), 5);
  // The width tells the two apart: the old square is 100 units wide, while the new one would be
  // 500 * 1000 / 15000, about 33.
  EXPECT_FLOAT_EQ(out[0].x[1] - out[0].x[0], 100.0f) << "the old character stays";
  EXPECT_EQ(out[1].number(), 6);
  // With overwrite on, a new font replaces the old one.
  g_messages.clear();
  EXPECT_EQ(convert(path("in.zk"), path("out.be"), "zk", "be", 1000, 1), 0);
  EXPECT_TRUE(g_messages.empty());
  out = read_font(path("out.be"));
  ASSERT_EQ(out.size(), 2u);
  // The tolerance of half a unit leaves room for rounding 33.33 to a whole unit.
  EXPECT_NEAR(out[0].x[1] - out[0].x[0], 500.0f / 15.0f, 0.5f);
}

TEST_F(ConvFont, TooManyFittedPointsGive1007AndTheRunGoesOn) {
  // 1200 small wavy contours: each span of their waves is fitted with its
  // own conic (three entries), more than 30000 entries in all.
  Character wave;
  for (int c = 0; c < 1200; ++c) {
    // Lays the contours out in 30 rows of 40. Each is 160 wide and 160 high, from y0 - 100 to y0 +
    // 60, so steps of 200 and 300 keep them apart. The rightmost x is 39 * 200 + 160 = 7960,
    // within the 8000 set as black width and advance.
    const float x0 = 200.0f * static_cast<float>(c % 40), y0 = 300.0f * static_cast<float>(c / 40);
    wave.add(12, x0, y0);
    // Quarter periods of a sine: the offsets from y0 run 60, 0, -60, 0, 60, 0, -60. With the
    // corner at either end that makes 8 spans, or 24 entries at three each; the start and the
    // three other corners bring a contour to 28, and 1200 contours to 33600.
    for (int k = 1; k <= 7; ++k)
      wave.add(14, x0 + 20.0f * k, y0 + 60.0f * std::sin(static_cast<float>(k) * 1.5707963f));
    wave.add(13, x0 + 160.0f, y0);
    wave.add(13, x0 + 160.0f, y0 - 100.0f);
    wave.add(13, x0, y0 - 100.0f);
    wave.add(13, x0, y0);
  }
  wave.header[orl::rws::kSlotNumber] = 1;
  wave.header[orl::rws::kSlotAdvance] = 8000;
  wave.header[orl::rws::kSlotBlack] = 8000;
  // The wave comes first, so the square is converted only if the run continues after the failure.
  std::vector<Character> chars = {wave, zk_square(2, 100, 500)};
  ASSERT_EQ(write_font(path("in.zk"), "zk", 15000, chars), 0);
  EXPECT_EQ(convert(path("in.zk"), path("out.be"), "zk", "be", 1000), 1007);
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_EQ(g_messages[0], "*** error : not enough memory for character 1 ***");
  std::vector<Character> out = read_font(path("out.be"));
  ASSERT_EQ(out.size(), 1u) << "the wave is missing, the square converted";
  EXPECT_EQ(out[0].number(), 2);
}

TEST_F(ConvFont, OnePointCharacterBecomesEmptyAndBodyZeroCountsAs15000) {
  Character dot;
  dot.add(12, 50, 50);
  dot.header[orl::rws::kSlotNumber] = 8;
  std::vector<Character> chars = {dot, zk_square(9, 100, 500)};
  // Body size 0 in the font and target 0 in the call below leave the conversion no size to go by,
  // so 15000 has to come from its own default.
  ASSERT_EQ(write_font(path("in.zk"), "zk", 0, chars), 0);
  ASSERT_EQ(convert(path("in.zk"), path("out.be"), "zk", "be", 0), 0);
  EXPECT_EQ(body_size(path("out.be")), 15000);
  std::vector<Character> out = read_font(path("out.be"));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].number(), 8);
  // The character keeps its record and number; only its outline is dropped.
  EXPECT_EQ(out[0].size(), 0);
  EXPECT_EQ(out[1].number(), 9);
  // At 15000 units nothing is scaled: the square keeps its size.
  EXPECT_NEAR(out[1].x[1] - out[1].x[0], 500.0f, 0.01f);
}

}  // namespace

namespace {

TEST_F(ConvFont, OutputPathOfAFolderGives1004AndFreesTheUnits) {
  // The output path names a folder: no font can be made there. The run
  // reports it, leaves the folder alone and frees its units: the next run
  // converts.
  std::vector<Character> chars = {zk_square(7, 100, 500)};
  ASSERT_EQ(write_font(path("in.zk"), "zk", 15000, chars), 0);
  fs::create_directories(path("taken"));
  EXPECT_EQ(convert(path("in.zk"), path("taken"), "zk", "be", 1000), 1004);
  EXPECT_TRUE(fs::is_directory(path("taken"))) << "nothing replaced the folder";
  g_messages.clear();
  // Succeeds only if the failed run released its units, since both runs share one process.
  EXPECT_EQ(convert(path("in.zk"), path("out.be"), "zk", "be", 1000), 0);
  EXPECT_EQ(read_font(path("out.be")).size(), 1u);
}

}  // namespace

namespace {

TEST_F(ConvFont, OverwriteOffRefusesAnExistingFontOfTheOtherFormat) {
  std::vector<Character> zk = {zk_square(5, 0, 100)};
  // A ZK font under a name ending in .be: the format asked for in the call is what clashes with
  // the contents, not the file name.
  ASSERT_EQ(write_font(path("out.be"), "zk", 15000, zk), 0);
  std::vector<Character> chars = {zk_square(6, 100, 500)};
  ASSERT_EQ(write_font(path("in.zk"), "zk", 15000, chars), 0);
  // Status 1003 stands for an existing font that cannot be opened as the requested format, as
  // against 1004 for one that cannot be created. An existing font of the same format would be
  // added to instead.
  EXPECT_EQ(convert(path("in.zk"), path("out.be"), "zk", "be", 1000, 0), 1003);
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_EQ(g_messages[0], "*** error: unable to open output font ***");
  EXPECT_EQ(read_font(path("out.be")).size(), 1u) << "the existing font is untouched";
}

TEST(ConvHeader, CopyFontHeaderScalesTheMetrics) {
  std::vector<std::int16_t> in(100, 0), out(100, 0);
  in[1] = out[1] = 55;
  // Every word gets a different value, so a copy shifted by one place would show.
  for (int k = 10; k <= 48; ++k) in[k] = static_cast<std::int16_t>(0x2020 + k);
  in[59] = 700;   // cap height
  in[60] = 1000;  // body size
  in[61] = 450;
  in[62] = 0;     // no descender: a quarter of the body size
  in[63] = -7;
  in[64] = 11;
  in[67] = 13;
  float target = 15000;
  orl::outline::copy_font_header(target, in.data(), out.data());
  for (int k = 10; k <= 48; ++k) EXPECT_EQ(out[k], in[k]) << "text word " << k;
  // The scale is 15000 / 1000 = 15, so 700 gives 10500, 450 gives 6750 and -7 gives -105. The
  // missing descender is first taken as 1000 / 4 = 250 and then scaled to 3750.
  EXPECT_EQ(out[59], 10500);
  EXPECT_EQ(out[60], 15000);
  EXPECT_EQ(out[61], 6750);
  EXPECT_EQ(out[62], 3750);
  EXPECT_EQ(out[63], -105);
  EXPECT_EQ(out[64], 11) << "copied unchanged";
  EXPECT_EQ(out[67], 13);
  // Target 0 becomes the input body size; a body of 0 counts as 15000.
  in[60] = 0;
  // Has to be a variable, because the function writes the body size it settled on back into it.
  float zero = 0;
  orl::outline::copy_font_header(zero, in.data(), out.data());
  EXPECT_EQ(zero, 15000.0f);
  EXPECT_EQ(out[60], 15000);
  // Both sizes are now 15000, so the scale is 1 and the 10500 left by the first call is replaced
  // by the plain 700.
  EXPECT_EQ(out[59], 700);
}

TEST(ConvHeader, InitConvtolSetsTheTwelveValuesInOrder) {
  // Spoils one entry first, so the check shows that init_convtol really writes it rather than
  // finding it already set.
  orl::outline::convtol.value[8] = 7;
  orl::outline::init_convtol();
  const float expected[12] = {1, 0, 0, 2000, 0.1f, 2, 2, 5, 0.1f, 1e-5f, 50, 0.1f};
  for (int k = 0; k < 12; ++k) EXPECT_FLOAT_EQ(orl::outline::convtol.value[k], expected[k]);
  EXPECT_FLOAT_EQ(orl::outline::convtol.distance_tolerance(), 0.1f);
  // Of the twelve values only entry 9 is 1e-5, so this also pins which entry the accessor reads.
  EXPECT_FLOAT_EQ(orl::outline::convtol.slope_tolerance(), 1e-5f);
}

}  // namespace
