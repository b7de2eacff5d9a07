// The BE to ZK conversion of whole real fonts, pinned by a digest of the
// ZK records it writes (header slots, codes and the bits of every x and y),
// made with the conversion as it is meant to stay: the labelling with its
// refit check, the rounding to the target body size and the metrics. Any
// change of a record shows. The digests are in data/conv_digests.txt, one
// line a case: the font's file name, the target body size, the number of
// characters and the digest. With ORL_WRITE_CONV_DIGESTS=path the test
// appends the lines of the cases it ran to that file instead. (The refit
// fitting the ZK points with x counted from their minimum, as the ZK to BE
// conversion reads them, changed DejaVu Sans at 2048 units, 3 characters
// with two curve points more or one fewer, and lmsy10 at 1000 units, one
// character with one more; their round trips kept their distances.)
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "conv_test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace conv_test;

struct Case {
  const char* font;
  int target;
};

class FontConversion : public ::testing::TestWithParam<Case> {};

TEST_P(FontConversion, ZkRecordsAsPinned) {
  const Case c = GetParam();
  if (!fs::exists(c.font)) GTEST_SKIP() << c.font << " is not installed";
  const std::string name = fs::path(c.font).filename().string();
  fs::path dir = fs::temp_directory_path() /
                 ("conv_digest_" + std::to_string(getpid()) + "_" + font_test_name(c.font) + "_" +
                  std::to_string(c.target));
  fs::create_directories(dir);
  int units = 1000;
  std::vector<Glyph> glyphs = load_outlines(c.font, (dir / "outlines.txt").string(), {}, &units);
  ASSERT_GT(glyphs.size(), 100u) << "fontTools read the font";
  std::vector<Character> chars;
  for (std::size_t i = 0; i < glyphs.size(); ++i) chars.push_back(be_character(glyphs[i], static_cast<int>(i) + 1));
  const std::string be = (dir / "font.be").string(), zk = (dir / "font.zk").string();
  ASSERT_EQ(write_font(be, "be", units, chars), 0);
  std::int32_t status = -1;
  orl::outline::BezkConvertArgs to_zk{be.c_str(), zk.c_str(), "be", "zk", c.target, 1, &status, nullptr};
  ASSERT_EQ(orl::outline::convert_bezk_font(to_zk), 0);
  int st = 0;
  std::vector<Character> out = read_font(zk, &st);
  fs::remove_all(dir);
  ASSERT_EQ(st, 0);
  Digest d;
  for (const Character& ch : out) {
    for (float v : ch.header) d.add(v);
    d.add(ch.size());
    for (int k = 0; k < ch.size(); ++k) {
      d.add(ch.codes[k]);
      d.add(ch.x[k]);
      d.add(ch.y[k]);
    }
  }
  char digest[32];
  std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(d.h));
  const std::string key = name + " " + std::to_string(c.target);
  const std::string got = std::to_string(out.size()) + " " + digest;
  expect_pinned_digest("conv_digests.txt", "ORL_WRITE_CONV_DIGESTS", key, got, "the converted records changed", 2);
}

INSTANTIATE_TEST_SUITE_P(Fonts, FontConversion,
                         ::testing::Values(Case{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 15000},
                                           Case{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 2048},
                                           Case{"/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb", 15000},
                                           Case{"/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb", 1000},
                                           Case{"/usr/share/texmf/fonts/type1/public/lm/lmri10.pfb", 15000},
                                           Case{"/usr/share/texmf/fonts/type1/public/lm/lmsy10.pfb", 1000}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return font_test_name(info.param.font) + "_" + std::to_string(info.param.target);
                         });

}  // namespace
