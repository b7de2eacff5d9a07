// AFM kerning to a 'kern' feature file.
#include "truetype/otf/afm_kern.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "otf_test_support.h"

namespace orl::truetype {
namespace {

using testing::read_file;
using testing::Scratch;
using testing::write_file;

std::string convert(const std::string& afm_text, int target) {
  Scratch s;
  write_file(s.file("in.afm"), afm_text);
  EXPECT_EQ(afm_kern_to_feature(s.file("in.afm").c_str(), s.file("kern.fea").c_str(), target), 0);
  return read_file(s.file("kern.fea"));
}

TEST(AfmKern, ScalesValuesToTheTargetUnitsRoundingHalvesAwayFromZero) {
  struct Case {
    const char* units_line;  // "" for none
    int target;
    int value;
    int expected;
    const char* rule;
  } cases[] = {
      {"Comment UnitsPerEm 1000", 2048, -80, -164, "-163.84 away from zero"},
      {"Comment UnitsPerEm 1000", 2048, 40, 82, "81.92"},
      {"Comment UnitsPerEm 1000", 0, -80, -80, "target 0 means 1000"},
      {"Comment UnitsPerEm 1000", -5, 37, 37, "negative target means 1000"},
      {"", 2048, -80, -80, "no UnitsPerEm: values unchanged"},
      {"Comment UnitsPerEm 2048", 1000, -5, -2, "-2.44"},
      {"Comment UnitsPerEm 2048", 1000, 3, 1, "1.46"},
      {"Comment UnitsPerEm 2048", 1000, -3, -1, "-1.46"},
      {"Comment UnitsPerEm 2000", 1000, -1, -1, "exactly -0.5 goes to -1"},
      {"Comment UnitsPerEm 2000", 1000, 1, 1, "exactly 0.5 goes to 1"},
      {"Comment UnitsPerEm 0", 2048, -80, -80, "0 units count as missing"},
  };
  for (const Case& c : cases) {
    std::string afm = "StartFontMetrics 2.0\n" + std::string(c.units_line) + "\nStartKernPairs 1\nKPX A V " +
                      std::to_string(c.value) + "\nEndKernPairs\n";
    EXPECT_EQ(convert(afm, c.target), "feature kern {\npos A V " + std::to_string(c.expected) + ";\n} kern;\n")
        << c.rule;
  }
}

TEST(AfmKern, EveryKerningLineFromTheFirstToTheEndBecomesARuleInFileOrder) {
  const std::string afm =
      "StartFontMetrics 2.0\n"
      "Comment UnitsPerEm 1000\n"
      "Comment UnitsPerEm 500\n"  // only the first one counts
      "StartKernPairs 3\n"
      "KPX T o -83\n"
      "EndKernPairs\n"
      "StartKernPairs 2\n"                 // a second block goes on
      "KPX\tseven.prop  six.prop -18.5\n"  // tabs and blanks; the fraction is not read
      "KPX A\n"                            // a malformed line is skipped
      "KPX A V x\n"
      "KPX Y a -12\r\n"  // CRLF
      "EndKernPairs\n"
      "EndFontMetrics\n";
  EXPECT_EQ(convert(afm, 2000), "feature kern {\npos T o -166;\npos seven.prop six.prop -36;\npos Y a -24;\n} kern;\n");
}

TEST(AfmKern, AnAfmWithoutKerningOrWithoutAPathGivesAnEmptyFile) {
  EXPECT_EQ(convert("StartFontMetrics 2.0\nC 65 ; WX 500 ; N A ;\nEndFontMetrics\n", 1000), "");
  Scratch s;
  write_file(s.file("kern.fea"), "old contents");
  EXPECT_EQ(afm_kern_to_feature(nullptr, s.file("kern.fea").c_str(), 1000), 0);
  EXPECT_EQ(read_file(s.file("kern.fea")), "");
}

TEST(AfmKern, FileFailuresGiveTheirResultsAndKeepWhatWasThere) {
  Scratch s;
  // A missing AFM: 1, nothing created.
  EXPECT_EQ(afm_kern_to_feature(s.file("none.afm").c_str(), s.file("kern.fea").c_str(), 1000), 1);
  EXPECT_FALSE(std::filesystem::exists(s.file("kern.fea")));
  // An output that cannot be created: 2; an existing file stays.
  write_file(s.file("in.afm"), "KPX A V -80\n");
  EXPECT_EQ(afm_kern_to_feature(s.file("in.afm").c_str(), s.file("no/such/dir/kern.fea").c_str(), 1000), 2);
  ::mkdir(s.file("ro").c_str(), 0555);
  write_file(s.file("ro/kern.fea"), "kept");
  if (::geteuid() != 0) {
    EXPECT_EQ(afm_kern_to_feature(s.file("in.afm").c_str(), s.file("ro/kern.fea").c_str(), 1000), 2);
    EXPECT_EQ(read_file(s.file("ro/kern.fea")), "kept");
  }
}

TEST(AfmKern, LongLinesAreReadIn255CharacterPieces) {
  // A 300-character comment line: its second piece starts with "KPX" and
  // counts as a kerning line of its own, as the piece-wise scan reads it.
  std::string filler(255, 'x');
  std::string afm = "Comment " + filler.substr(8) + "KPX B C -7\nKPX A V -80\n";
  EXPECT_EQ(convert(afm, 1000), "feature kern {\npos B C -7;\npos A V -80;\n} kern;\n");
  // A glyph name longer than 255 characters does not overrun anything.
  std::string name(400, 'g');
  EXPECT_NO_FATAL_FAILURE(convert("KPX " + name + " A -1\n", 1000));
}

TEST(AfmKern, LatinModernKerningSurvivesWithTheScannedValues) {
  if (!testing::have_file(testing::kLmr10Afm)) GTEST_SKIP() << "lmodern not installed";
  Scratch s;
  ASSERT_EQ(afm_kern_to_feature(testing::kLmr10Afm, s.file("kern.fea").c_str(), 1000), 0);
  const auto lines = testing::lines_of(read_file(s.file("kern.fea")));
  ASSERT_GT(lines.size(), 9000u);
  EXPECT_EQ(lines.front(), "feature kern {");
  EXPECT_EQ(lines[1], "pos seven.prop hyphen.prop -37;");
  EXPECT_EQ(lines[3], "pos seven.prop six.prop -18;");  // "-18.5" scans as -18
  EXPECT_EQ(lines.back(), "} kern;");
}

}  // namespace
}  // namespace orl::truetype
