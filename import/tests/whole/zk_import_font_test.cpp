// Every test font of each import format imported straight to ZK, at
// 15000 units an em and at the 1000 of the batch conversion, measured
// against the same font imported to BE at 15000 (zk_import_measure.h):
// every character, converted back to BE, within 2 units of the BE import
// both ways at 1000 units an em, no contour lost. TrueType: DejaVu Sans and
// every Liberation font; OpenType CFF: every Cantarell font and a few Latin
// Modern ones; Type 1: a few Latin Modern ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fontfiles/tests/test_support.h"
#include "import/cff/import_otf.h"
#include "import/impimp.h"
#include "import/tests/zk_import_measure.h"
#include "import/truetype/ttf2bezk.h"
#include "import/type1/type1_import.h"

namespace {

namespace fs = std::filesystem;

std::string standard_layout() { return std::string(ORL_SOURCE_DIR) + "/pipeline/data/brennootf.cha"; }

// The import of `font` by its extension, into `out`.
bool import_font(const std::string& font, const std::string& out, const char* format, int units) {
  char f[3] = {format[0], format[1], 0};
  const std::string ext = fs::path(font).extension().string();
  if (ext == ".ttf") return ttf2bezk(font.c_str(), out.c_str(), "", "", "", units, f, nullptr) == 1;
  const std::string layout = standard_layout();
  if (ext == ".otf") return import_otf_font(font.c_str(), layout.c_str(), out.c_str(), "", f, units, nullptr) == 0;
  return convert_type1_to_bezk(font.c_str(), out.c_str(), layout.c_str(), "", units, f, nullptr) == 0;
}

std::vector<std::string> fonts() {
  std::vector<std::string> out;
  for (const std::string& f : conv_test::round_trip_fonts()) {
    const std::string ext = fs::path(f).extension().string();
    if (ext == ".ttf" || ext == ".otf") out.push_back(f);
  }
  const std::string lm_otf = "/usr/share/texmf/fonts/opentype/public/lm/";
  for (const char* name : {"lmroman10-regular", "lmroman10-italic", "lmsans10-bold", "lmmono10-regular"})
    if (fs::exists(lm_otf + name + ".otf")) out.push_back(lm_otf + name + ".otf");
  const std::string lm_pfb = "/usr/share/texmf/fonts/type1/public/lm/";
  for (const char* name : {"lmr10", "lmbx10", "lmri10", "lmtt10", "lmssbo10"})
    if (fs::exists(lm_pfb + name + ".pfb")) out.push_back(lm_pfb + name + ".pfb");
  return out;
}

class ZkImportFont : public ::testing::TestWithParam<std::string> {};

TEST_P(ZkImportFont, EveryCharacterWithinTwoUnitsNoContourLost) {
  impimp_set_identity(0);
  orl::test::ScratchDir dir;
  const std::string font = GetParam();
  const std::vector<zk_import::FontResult> r = zk_import::measure(
      [&](const std::string& out, const char* format, int units) { return import_font(font, out, format, units); },
      dir, {zk_import::kUnits, 1000});
  const std::string name = fs::path(font).filename().string();
  for (std::size_t k = 0; k < r.size(); ++k) {
    EXPECT_GT(r[k].characters, 100);
    zk_import::expect_within(r[k], name + (k == 0 ? ", ZK at 15000" : ", ZK at 1000"));
  }
}

INSTANTIATE_TEST_SUITE_P(Fonts, ZkImportFont, ::testing::ValuesIn(fonts()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return conv_test::font_test_name(info.param);
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ZkImportFont);

}  // namespace
