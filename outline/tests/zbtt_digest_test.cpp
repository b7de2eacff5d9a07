// The quadratic fit of BE cubics for TrueType, pinned by a digest over every
// glyph of real fonts: the outlines at 15000 units fitted as the TrueType
// export of a BE font fits them (2048 units an em, tolerance 25), the
// digest taken over each glyph's status, codes, source indexes and the bits
// of every x and y written. Any change of a fitted point shows. The digests
// are in data/zbtt_digests.txt, one line a font: its file name, the number
// of glyphs and the digest. With ORL_WRITE_ZBTT_DIGESTS=path the test
// appends the lines of the fonts it ran to that file instead.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "conv_test_support.h"
#include "outline/curves_tt.h"

namespace {

namespace fs = std::filesystem;
using namespace conv_test;

class ZbttFit : public ::testing::TestWithParam<const char*> {};

TEST_P(ZbttFit, QuadraticsAsPinned) {
  const std::string font = GetParam();
  if (!fs::exists(font)) GTEST_SKIP() << font << " is not installed";
  const fs::path dir = fs::temp_directory_path() / ("zbtt_digest_" + std::to_string(getpid()) + "_" +
                                                    font_test_name(font));
  fs::create_directories(dir);
  int units = 1000;
  const std::vector<Glyph> glyphs = load_outlines(font, (dir / "outlines.txt").string(), {}, &units);
  fs::remove_all(dir);
  ASSERT_GT(glyphs.size(), 100u) << "fontTools read the font";
  const double f = 15000.0 / units;
  const float scale = 2048.0f / 15000.0f, tolerance = 25.0f;
  Digest d;
  for (const Glyph& g : glyphs) {
    std::vector<std::int16_t> codes;
    std::vector<float> x, y;
    std::vector<std::int32_t> ends;
    for (std::size_t k = 0; k < g.codes.size(); ++k) {
      if (g.codes[k] == 12 && k > 0) ends.push_back(static_cast<std::int32_t>(k) - 1);
      codes.push_back(g.codes[k]);
      x.push_back(static_cast<float>(g.x[k] * f));
      y.push_back(static_cast<float>(g.y[k] * f));
    }
    ends.push_back(static_cast<std::int32_t>(g.codes.size()) - 1);
    const std::int32_t n = static_cast<std::int32_t>(codes.size()), contours = static_cast<std::int32_t>(ends.size());
    const std::int32_t capacity = 64 * std::max<std::int32_t>(n, 1) + 64;
    std::vector<std::int16_t> oc(static_cast<std::size_t>(capacity));
    std::vector<float> ox(oc.size()), oy(oc.size());
    std::vector<std::int32_t> src(oc.size());
    std::int32_t count = 0, mode = 0;
    const std::int32_t status =
        orl::outline::convert_curves_zbtt(codes.data(), x.data(), y.data(), n, contours, ends.data(), scale, tolerance,
                                          oc.data(), ox.data(), oy.data(), src.data(), count, capacity, mode);
    d.add(status);
    d.add(mode);
    d.add(count);
    for (std::int32_t k = 0; k < std::clamp(count, 0, capacity); ++k) {
      d.add(oc[static_cast<std::size_t>(k)]);
      d.add(src[static_cast<std::size_t>(k)]);
      d.add(ox[static_cast<std::size_t>(k)]);
      d.add(oy[static_cast<std::size_t>(k)]);
    }
  }
  char digest[32];
  std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(d.h));
  const std::string name = fs::path(font).filename().string();
  const std::string got = std::to_string(glyphs.size()) + " " + digest;
  expect_pinned_digest("zbtt_digests.txt", "ORL_WRITE_ZBTT_DIGESTS", name, got, "the fitted quadratics changed");
}

INSTANTIATE_TEST_SUITE_P(Fonts, ZbttFit,
                         ::testing::Values("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                           "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                                           "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf",
                                           "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf",
                                           "/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb",
                                           "/usr/share/texmf/fonts/type1/public/lm/lmri10.pfb"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return font_test_name(info.param);
                         });

}  // namespace
