// Round trip of real outlines: Latin Modern Type 1 glyphs (read by
// fontTools) written as a BE font through the record-file layer, converted
// BE to ZK and back to BE. The round-tripped outlines must stay within 2
// units (at 1000 per em) of the originals, sampled both ways, with every
// character number and width kept.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "conv_test_support.h"
#include "outline/bezk_convert.h"

namespace {

namespace fs = std::filesystem;
using namespace conv_test;

std::string lmodern_font() {
  for (const char* p : {"/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb",
                        "/usr/share/fonts/X11/Type1/lmr10.pfb"})
    if (fs::exists(p)) return p;
  return {};
}

void collect(int, const char* text) { std::fprintf(stderr, "  conversion: %s\n", text); }

TEST(ConvRoundTrip, LatinModernWithinTwoUnits) {
  const std::string font = lmodern_font();
  if (font.empty()) GTEST_SKIP() << "lmodern is not installed";
  fs::path dir = fs::temp_directory_path() / ("conv_roundtrip_" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::vector<Glyph> glyphs = load_type1(font, (dir / "lmr10.txt").string());
  ASSERT_GT(glyphs.size(), 800u) << "fontTools read the font";

  std::vector<Character> original;
  long be_points = 0;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    original.push_back(be_character(glyphs[i], static_cast<int>(i) + 1));
    be_points += original.back().size();
  }
  const std::string be1 = (dir / "lmr10.be").string();
  const std::string zk = (dir / "lmr10.zk").string();
  const std::string be2 = (dir / "lmr10rt.be").string();
  ASSERT_EQ(write_font(be1, "be", 1000, original), 0);

  std::int32_t status = -1;
  orl::outline::BezkConvertArgs to_zk{be1.c_str(), zk.c_str(), "be", "zk", 15000, 1, &status,
                                      collect};
  ASSERT_EQ(orl::outline::convert_bezk_font(to_zk), 0);
  EXPECT_EQ(status, 0);
  orl::outline::BezkConvertArgs to_be{zk.c_str(), be2.c_str(), "zk", "be", 1000, 1, &status,
                                      collect};
  ASSERT_EQ(orl::outline::convert_bezk_font(to_be), 0);
  EXPECT_EQ(body_size(zk), 15000);
  EXPECT_EQ(body_size(be2), 1000);

  int st;
  std::vector<Character> stored = read_font(be1, &st);
  ASSERT_EQ(st, 0);
  std::vector<Character> zk_chars = read_font(zk, &st);
  ASSERT_EQ(st, 0);
  std::vector<Character> round = read_font(be2, &st);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(round.size(), stored.size()) << "every character converted";
  long zk_points = 0, rt_points = 0;
  for (auto& c : zk_chars) zk_points += c.size();

  Deviation all;
  double worst = 0;
  std::string worst_name;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    const Character& a = stored[i];
    const Character& b = round[i];
    rt_points += b.size();
    EXPECT_EQ(a.number(), b.number());
    EXPECT_EQ(a.header[orl::rws::kSlotAdvance], b.header[orl::rws::kSlotAdvance])
        << glyphs[i].name << ": width kept";
    auto pa = be_polylines(a, 1.0, 16, 4);
    auto pb = be_polylines(b, 1.0, 16, 4);
    Deviation d;
    one_way(pa, pb, d);
    one_way(pb, pa, d);
    EXPECT_LE(d.max, 2.0) << glyphs[i].name;
    if (d.max > worst) {
      worst = d.max;
      worst_name = glyphs[i].name;
    }
    all.max = std::fmax(all.max, d.max);
    all.sum += d.sum;
    all.samples += d.samples;
  }
  std::printf(
      "[ round trip ] %zu characters; points: BE %ld, ZK %ld, BE after %ld; deviation "
      "max %.3f (%s), mean %.4f units at 1000/em over %ld samples\n",
      stored.size(), be_points, zk_points, rt_points, all.max, worst_name.c_str(),
      all.samples ? all.sum / all.samples : 0.0, all.samples);
  fs::remove_all(dir);
}

}  // namespace
