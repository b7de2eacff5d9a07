// Whole jobs on typefaces the suite made itself (chain_fonts.h): DejaVu
// Sans and Liberation Sans, subset to Latin-1 and Latin Extended-A, through
// ttf2bezk, the ZK conversion and zi1 into tt1 in the three hinting modes;
// lmr10 through the Type 1 import and bezb into zbtt. Each font is judged
// against its source (source_judge.h); DejaVu's and Liberation's accented
// letters are named as composites of their parts where the parts have
// codes of their own.
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "cmdsys/hinting/tests/hint_run.h"
#include "truetype/job/generate/tests/chain_fonts.h"
#include "truetype/job/generate/tests/source_judge.h"

namespace orl::truetype::testing {
namespace {

namespace fs = std::filesystem;

// The character numbers the typeface holds.
std::set<std::uint32_t> typeface_numbers(const std::string& path) {
  cmdsys::testing::ZiReader z(path);
  std::set<std::uint32_t> out;
  if (!z.ok()) return out;
  for (std::uint32_t c : z.codes()) out.insert(c);
  return out;
}

struct ChainCase {
  const char* name;
  const char* path;
};

class ChainJob : public GeneratorTest, public ::testing::WithParamInterface<ChainCase> {};

constexpr const char* kLatin = "U+0020-007E,U+00A0-017F,U+02C6-02C7,U+02D8-02DD";

TEST_P(ChainJob, Tt1ThreeModesAgainstTheSource) {
  const ChainCase cc = GetParam();
  if (!fs::exists(cc.path)) GTEST_SKIP() << cc.path << " is not installed";
  ChainFont font;
  std::string why;
  ASSERT_TRUE(truetype_chain(cc.name, cc.path, kLatin, font, why)) << why;
  fs::copy_file(font.typeface, "face.zi");
  fs::copy_file(font.vtm, "face.vtm");
  const std::set<std::uint32_t> present = typeface_numbers("face.zi");
  ASSERT_GT(present.size(), 300u);
  int stems = 0;  // zi1's stem list
  {
    cmdsys::testing::ZiReader z("face.zi");
    ASSERT_TRUE(z.ok() && z.file().pairs);
    stems = z.file().pairs->fort.count;
  }
  SourceFace src(font.source);
  ASSERT_NE(src.face, nullptr);

  std::map<unsigned, std::uint32_t> number_of;  // source gid -> character number
  for (const ChainRow& r : font.rows)
    if (present.count(r.number)) number_of.emplace(r.gid, r.number);
  Expectations e;
  e.source = font.source;
  e.rasters = true;
  std::string rows = "BrennoNum;UNINum;PSName;BrennoComp;BrennoComp;BrennoComp\n";
  for (const ChainRow& r : font.rows) {
    if (!present.count(r.number)) continue;  // a code of a glyph numbered by its first code
    std::string comp;
    const auto parts = src.parts(r.gid);
    bool usable = parts.size() >= 2 && parts.size() <= 3;
    for (const auto& p : parts)
      if (!number_of.count(p.gid) || !src.parts(p.gid).empty()) usable = false;
    if (usable) {
      for (const auto& p : parts) comp += std::to_string(number_of[p.gid]) + ";";
      e.composites.push_back({r.code, parts});
    }
    while (std::count(comp.begin(), comp.end(), ';') < 3) comp += ";";
    comp.pop_back();
    rows += std::to_string(r.number) + ";" + std::to_string(r.code) + ";" + r.name + ";" + comp + "\n";
    e.codes.insert(r.code);
    if (number_of[r.gid] == r.number) e.source_gid[r.code] = r.gid;
  }
  e.n2g_least = static_cast<int>(present.size()) / 2;
  EXPECT_GE(e.composites.size(), 20u) << "accented letters of coded parts";
  layout(rows);
  const FontFacts source = font_facts(font.source);
  ASSERT_TRUE(source.ok);
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(std::string(cc.name) + " mode " + std::to_string(mode));
    fs::remove("face.ttf");
    const std::string out = run_job("arc 9999\ntyp face.zi\nsgr " + std::to_string(font.upem) + "\nfli " +
                                    std::to_string(mode) + "\nrun\nend\n");
    ASSERT_NE(out.find("successful completion."), std::string::npos)
        << out.substr(out.size() > 3000 ? out.size() - 3000 : 0);
    EXPECT_EQ(out.find("not converted"), std::string::npos);
    e.rasters = mode == 1;
    judge_font("face.ttf", e, std::string(cc.name) + " (ttf2bezk, zi1, tt1)");
    const FontFacts f = font_facts("face.ttf");
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.rows("upem").at(0).at(0), std::to_string(font.upem));
    // The import's VTM items (in typeface units) in hhea, OS/2, post and
    // name: the source's values, within a unit of rounding; the Windows
    // ascent and descent no less than the exported glyphs' extremes.
    for (const auto& [table, key] : std::vector<std::pair<std::string, std::string>>{
             {"hhea", "ascent"}, {"hhea", "descent"}, {"os2", "sTypoAscender"}, {"os2", "sTypoDescender"},
             {"post", "underlinePosition"}, {"post", "underlineThickness"}})
      EXPECT_NEAR(std::stoi(f.value(table, key)), std::stoi(source.value(table, key)), 1) << table << " " << key;
    const int top = std::stoi(f.value("head", "yMax")), bottom = -std::stoi(f.value("head", "yMin"));
    EXPECT_NEAR(std::stoi(f.value("os2", "usWinAscent")), std::max(top, std::stoi(source.value("os2", "usWinAscent"))), 1);
    EXPECT_NEAR(std::stoi(f.value("os2", "usWinDescent")),
                std::max(bottom, std::stoi(source.value("os2", "usWinDescent"))), 1);
    EXPECT_EQ(f.value("os2", "fsType"), source.value("os2", "fsType"));
    EXPECT_EQ(f.value("name", "1"), source.value("name", "1"));
    if (mode == 2) {
      EXPECT_EQ(f.value("len", "prep"), "516");
      EXPECT_EQ(f.value("len", "fpgm"), "1407");
      EXPECT_EQ(f.value("len", "cvt_"), std::to_string(2 * (65 + 92 + stems))) << stems << " stems";
      EXPECT_FALSE(f.rows("tsi3").empty()) << "zi1's hints give hint texts";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Chain, ChainJob,
                         ::testing::Values(ChainCase{"DejaVuSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
                                           ChainCase{"LiberationSans",
                                                     "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"}),
                         [](const auto& info) { return std::string(info.param.name); });

class ChainZbJob : public GeneratorTest {};

TEST_F(ChainZbJob, Lmr10ThroughTheType1ImportBezbAndZbtt) {
  constexpr const char* kLmr10 = "/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb";
  if (!fs::exists(kLmr10)) GTEST_SKIP() << "lmodern is not installed";
  ChainFont font;
  std::string why;
  ASSERT_TRUE(type1_chain("lmr10", kLmr10, font, why)) << why;
  fs::copy_file(font.typeface, "face.zb");
  vtm("face.vtm");
  const std::set<std::uint32_t> present = typeface_numbers("face.zb");
  ASSERT_GT(present.size(), 500u);
  Expectations e;
  e.source = font.source;
  e.rasters = true;
  std::string rows = "BrennoNum;UNINum;PSName\n";
  std::set<int> codes;
  for (const ChainRow& r : font.rows) {
    if (!present.count(r.number)) continue;
    const bool coded = r.code > 0 && r.code != 32 && codes.insert(r.code).second;
    rows += std::to_string(r.number) + ";" + (coded ? std::to_string(r.code) : "") + ";" + r.name + "\n";
    if (coded) e.codes.insert(r.code), e.source_gid[r.code] = r.gid;
  }
  ASSERT_GT(e.codes.size(), 150u);
  e.n2g_least = static_cast<int>(present.size()) / 2;
  // bezb's grid preparation and the 70-unit conversion tolerance cost the
  // small marks most (the quotes and the comma, about 0.89).
  e.least_iou = 0.85;
  layout(rows);
  for (int mode : {0, 1}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    fs::remove("face.ttf");
    const std::string out =
        run_job("arc 9999\ntyp face.zb\nsgr 1000\nfli " + std::to_string(mode) + "\nrun\nend\n", true);
    ASSERT_NE(out.find("successful completion."), std::string::npos)
        << out.substr(out.size() > 2000 ? out.size() - 2000 : 0);
    EXPECT_EQ(out.find("not converted"), std::string::npos);
    e.rasters = mode == 1;
    judge_font("face.ttf", e, "lmr10 (Type 1 import, bezb, zbtt)");
  }
}

}  // namespace
}  // namespace orl::truetype::testing
