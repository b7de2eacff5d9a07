// The BE to ZK labelling of every glyph of the real fonts, pinned by a
// digest of its output made with the labelling as it is meant to stay:
// any change of a label, a count or a coordinate bit shows. The estimate of
// a cubic's turning the labelling decides by keeps within its bound on
// every cubic of these fonts. The digests
// are in data/labelling_digests.txt, one line a font: its file name, the
// number of glyphs and the digest. With ORL_WRITE_LABEL_DIGESTS=path the
// test writes the lines of the fonts it ran into that file instead.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "conv_test_support.h"
#include "fontfiles/be_to_zk.h"
#include "fontfiles/char_record.h"
#include "fontfiles/geometry.h"

namespace {

namespace fs = std::filesystem;
using namespace conv_test;

class FontLabelling : public ::testing::TestWithParam<std::string> {};

// Each glyph as the conversion labels it: BE points at 15000 units per
// body, factor 1, the directory from the code-12 starts. The digest takes
// the status, the ZK points (codes and the bits of x and y) and the BE
// points as the labelling left them.
TEST_P(FontLabelling, LabelsAsPinned) {
  const std::string font = GetParam();
  fs::path dir = fs::temp_directory_path() /
                 ("labelling_" + std::to_string(getpid()) + "_" + font_test_name(font));
  fs::create_directories(dir);
  int units = 1000;
  std::vector<Glyph> glyphs = load_outlines(font, (dir / "outlines.txt").string(), {}, &units);
  fs::remove_all(dir);
  ASSERT_GT(glyphs.size(), 100u) << "fontTools read the font";
  const float norm = 15000.0f / static_cast<float>(units);
  Digest d;
  std::vector<std::int16_t> zc(30000), dirw(10000);
  std::vector<float> zx(30000), zy(30000);
  for (const Glyph& g : glyphs) {
    Character c = be_character(g, 1);
    for (int k = 0; k < c.size(); ++k) {
      c.x[k] *= norm;
      c.y[k] *= norm;
    }
    int n = c.size(), dcap = static_cast<int>(dirw.size()), st = 0;
    pack_contour_directory(c.codes.data(), c.x.data(), c.y.data(), &n, dirw.data(), &dcap, &st);
    const float one = 1.0f;
    const int cap = static_cast<int>(zc.size());
    int count = 0;
    be_points_to_zk(dirw.data(), &one, c.codes.data(), c.x.data(), c.y.data(), zc.data(), zx.data(),
                    zy.data(), &cap, &count, &st);
    d.add(st);
    d.add(count);
    for (int k = 0; k < count; ++k) {
      d.add(zc[k]);
      d.add(zx[k]);
      d.add(zy[k]);
    }
    for (int k = 0; k < c.size(); ++k) {
      d.add(c.codes[k]);
      d.add(c.x[k]);
      d.add(c.y[k]);
    }
  }
  // The labelling decides by the cheap turning estimate where it can: it
  // must hold its bound on every cubic of the font.
  int cubics = 0, within = 0;
  double worst_ratio = 0;
  for (const Glyph& g : glyphs) {
    std::vector<float> x(g.x.begin(), g.x.end()), y(g.y.begin(), g.y.end());
    for (float& v : x) v *= norm;
    for (float& v : y) v *= norm;
    for (std::size_t k = 0; k + 3 < g.codes.size(); ++k) {
      if (g.codes[k + 1] != 14 || g.codes[k + 2] != 14) continue;
      const int i = static_cast<int>(k) + 1;
      const orl::geom::TurnEstimate e = orl::geom::turning_estimate(x.data(), y.data(), i);
      if (e.slack < 0) continue;
      const float exact = orl::geom::turning(x.data(), y.data(), i);
      ++cubics;
      const double off = std::fabs(static_cast<double>(exact) - e.value);
      if (off <= e.slack) ++within;
      if (e.slack > 0) worst_ratio = std::fmax(worst_ratio, off / e.slack);
      if (e.slack == 0) {
        EXPECT_EQ(exact, e.value) << g.name;
      }
    }
  }
  EXPECT_EQ(within, cubics) << "turning estimates outside their slack; worst at " << worst_ratio << " of it";
  char digest[32];
  std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(d.h));
  const std::string name = fs::path(font).filename().string();
  const std::string got = std::to_string(glyphs.size()) + " " + digest;
  expect_pinned_digest("labelling_digests.txt", "ORL_WRITE_LABEL_DIGESTS", name, got, "the labelling changed");
}

INSTANTIATE_TEST_SUITE_P(Fonts, FontLabelling, ::testing::ValuesIn(round_trip_fonts()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return font_test_name(info.param);
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FontLabelling);

}  // namespace
