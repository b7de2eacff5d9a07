// A TrueType font imported straight to ZK, at 15000 units an em and at the
// 1000 of the batch conversion, measured against the same font imported to
// BE at 15000: the ZK points, converted to BE as a user converts them (the
// font conversion ZK -> BE), keep every contour and lie within 2 units of
// the BE import's cubics (the font's quadratics as their exact cubics),
// sampled both ways at 1000 units an em. First a small font built with
// fontTools' FontBuilder holding the shapes whose labelling once strayed,
// then every allowed TrueType font whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "fontfiles/tests/test_support.h"
#include "import/impimp.h"
#include "import/tests/fb_fonts.h"
#include "import/truetype/ttf2bezk.h"
#include "outline/bezk_convert.h"
#include "outline/tests/conv_test_support.h"

namespace {

namespace fs = std::filesystem;
using conv_test::Character;

constexpr int kUnits = 15000;        // units per em of both imports and of the ZK -> BE conversion
constexpr double kMaxDeviation = 2.0;  // at 1000 units an em

struct Measured {
  int number = 0;
  double max = 0;  // both ways, at 1000 an em
  conv_test::Pt where{0, 0};
  bool contours_kept = true;
};

struct FontResult {
  int characters = 0, over = 0, lost = 0;
  Measured worst;
  std::vector<Measured> all;
};

// Every character of `converted` against the character of `source` of its
// number, both ways, at 1000 units an em.
FontResult compare(const std::vector<Character>& source, const std::vector<Character>& converted) {
  FontResult r;
  EXPECT_EQ(converted.size(), source.size()) << "every character converted";
  std::map<int, const Character*> by_number;
  for (const Character& c : converted) by_number[c.number()] = &c;
  std::vector<std::pair<const Character*, const Character*>> pairs;
  for (const Character& c : source) {
    auto it = by_number.find(c.number());
    EXPECT_NE(it, by_number.end()) << "character " << c.number() << " converted";
    if (it != by_number.end() && c.size() > 1) pairs.push_back({&c, it->second});
  }
  r.all.resize(pairs.size());
  const double scale = 1000.0 / kUnits;
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i; (i = next++) < pairs.size();) {
      const auto a = conv_test::drawn(conv_test::be_polylines(*pairs[i].first, scale, 16, 4));
      const auto b = conv_test::drawn(conv_test::be_polylines(*pairs[i].second, scale, 16, 4));
      conv_test::Deviation d;
      conv_test::one_way(a, b, d);
      conv_test::one_way(b, a, d);
      r.all[i] = {pairs[i].first->number(), d.max, d.worst, a.size() == b.size()};
    }
  };
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);
  for (auto& t : pool) t.join();
  for (const Measured& m : r.all) {
    ++r.characters;
    r.over += m.max > kMaxDeviation;
    r.lost += !m.contours_kept;
    if (m.max > r.worst.max) r.worst = m;
  }
  return r;
}

// Imports `ttf` to BE at kUnits (the quadratics as their exact cubics) and
// to ZK at each of `zk_units`, converts each ZK font to BE at kUnits, and
// measures every character of each conversion against the BE import both
// ways: one result for each ZK body size.
std::vector<FontResult> measure_zk_import(const std::string& ttf, const orl::test::ScratchDir& dir,
                                          const std::vector<int>& zk_units) {
  impimp_set_identity(0);
  const std::string be = dir.file("import.be");
  char be_format[3] = "be", zk_format[3] = "zk";
  EXPECT_EQ(ttf2bezk(ttf.c_str(), be.c_str(), "", "", "", kUnits, be_format, nullptr), 1);
  int st = 0;
  const std::vector<Character> source = conv_test::read_font(be, &st);
  EXPECT_EQ(st, 0);
  std::vector<FontResult> out;
  for (int units : zk_units) {
    const std::string zk = dir.file("import" + std::to_string(units) + ".zk"),
                      back = dir.file("back" + std::to_string(units) + ".be");
    EXPECT_EQ(ttf2bezk(ttf.c_str(), zk.c_str(), "", "", "", units, zk_format, nullptr), 1);
    std::int32_t status = -1;
    EXPECT_EQ(orl::outline::convert_bezk_font({zk.c_str(), back.c_str(), "zk", "be", kUnits, 1, &status, nullptr}),
              0);
    const std::vector<Character> converted = conv_test::read_font(back, &st);
    EXPECT_EQ(st, 0);
    out.push_back(compare(source, converted));
  }
  return out;
}

void expect_within(const FontResult& r, const std::string& what) {
  for (const Measured& m : r.all) {
    EXPECT_LE(m.max, kMaxDeviation) << what << ": character " << m.number << " near (" << m.where.x << ", "
                                    << m.where.y << ")";
    EXPECT_TRUE(m.contours_kept) << what << ": character " << m.number << " keeps every contour";
  }
  std::printf("[ zk import ] %s: %d characters, %d over %.0f units, %d with a contour lost; worst %.3f (character %d)\n",
              what.c_str(), r.characters, r.over, kMaxDeviation, r.lost, r.worst.max, r.worst.number);
}

// Shapes of DejaVu Sans whose ZK import strayed before its labelling was
// refit: a tilde of quadratic bends, a guillemet, and the two worst of the
// whole font (a wheelchair, 13.6 units off, and a lightning bolt, 9.0),
// drawn into a small TrueType font (fb_fonts.py).
TEST(ZkImportDistance, TildeGuillemetAndWorstShapesWithinTwoUnits) {
  orl::test::ScratchDir dir;
  const std::string font = orl::test::build_fb_font(dir, "tt_zk_strays", "strays.ttf");
  ASSERT_FALSE(font.empty());
  const std::vector<FontResult> r = measure_zk_import(font, dir, {kUnits, 1000});
  for (std::size_t k = 0; k < r.size(); ++k) {
    EXPECT_EQ(r[k].characters, 4);
    expect_within(r[k], k == 0 ? "strays.ttf, ZK at 15000" : "strays.ttf, ZK at 1000");
  }
}

std::vector<std::string> truetype_fonts() {
  std::vector<std::string> out;
  for (const std::string& f : conv_test::round_trip_fonts())
    if (fs::path(f).extension() == ".ttf") out.push_back(f);
  return out;
}

class ZkImportFont : public ::testing::TestWithParam<std::string> {};

TEST_P(ZkImportFont, EveryCharacterWithinTwoUnitsNoContourLost) {
  orl::test::ScratchDir dir;
  const std::vector<FontResult> r = measure_zk_import(GetParam(), dir, {kUnits, 1000});
  const std::string name = fs::path(GetParam()).filename().string();
  for (std::size_t k = 0; k < r.size(); ++k) {
    EXPECT_GT(r[k].characters, 100);
    expect_within(r[k], name + (k == 0 ? ", ZK at 15000" : ", ZK at 1000"));
  }
}

INSTANTIATE_TEST_SUITE_P(Fonts, ZkImportFont, ::testing::ValuesIn(truetype_fonts()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return conv_test::font_test_name(info.param);
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ZkImportFont);

}  // namespace
