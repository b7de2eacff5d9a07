// The checker's option members: defaults, settings file, check records and
// the texts that show them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "checker/drivers/check_options.h"
#include "checker/drivers/option_texts.h"
#include "outside/tesmor/wrx_archive.h"

namespace orlisk {
namespace {

namespace fs = std::filesystem;

// A file that can't be opened gives an empty string, so a later find on it returns npos.
std::string slurp(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Each test gets its own new directory, and the settings file in it doesn't exist until store is
// called. That is what lets a test play a first start by calling load first.
class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string t = (fs::temp_directory_path() / "orlisk_prf_XXXXXX").string();
    dir = ::mkdtemp(t.data());
    path = dir + "/Orlisk.prf";
  }
  void TearDown() override { fs::remove_all(dir); }
  // The sets come by value, so nothing done to them while storing reaches the test's own objects.
  // The archive is destroyed when store returns, before the test reads the file.
  void store(BEOptionSet be, ZKOptionSet zk) {
    CWRXArchive ar(CWRXArchive::store, path.c_str());
    SerializeCheckOptions(ar, be, zk);
  }
  // The sets are references because the test looks at what loading leaves in them, including
  // members that keep their earlier value.
  void load(BEOptionSet& be, ZKOptionSet& zk) {
    CWRXArchive ar(CWRXArchive::load, path.c_str());
    SerializeCheckOptions(ar, be, zk);
  }
  std::string dir, path;
};

TEST_F(Settings, OptionsSurviveARestartAndSnailsAlwaysLoadOff) {
  BEOptionSet be;
  ZKOptionSet zk;
  // The values differ from the defaults, for example 12.5 against 5.0 for PeakTol and 0 against 1
  // for CheckOpenContours. A load that did nothing would therefore fail below.
  be.PeakTol = 12.5f;
  be.CheckZigZags = 1;
  be.CheckSnails = 1;
  be.HVSerifLength = 1;
  zk.Channeltol = 0.1f;
  zk.CheckOpenContours = 0;
  zk.CheckSnails = 1;
  store(be, zk);
  EXPECT_NE(slurp(path).find("CheckSnails=1"), std::string::npos);  // stored as it is

  BEOptionSet be2;
  ZKOptionSet zk2;
  load(be2, zk2);
  EXPECT_FLOAT_EQ(be2.PeakTol, 12.5f);
  EXPECT_EQ(be2.CheckZigZags, 1);
  EXPECT_EQ(be2.HVSerifLength, 1);
  // 0.1 has no exact binary form, so this plain comparison fails if the text in the file carries
  // too few digits. EXPECT_FLOAT_EQ would let a small difference pass.
  EXPECT_EQ(zk2.Channeltol, 0.1f);  // floats read back exactly
  EXPECT_EQ(zk2.CheckOpenContours, 0);
  // The file holds 1 for this key, as checked above, so a 0 here shows that loading does not pass
  // the stored value on.
  EXPECT_EQ(be2.CheckSnails, 0);
  EXPECT_EQ(zk2.CheckSnails, 0);
}

TEST_F(Settings, AFirstStartKeepsTheDefaultsAndKeysKeepTheirOrder) {
  BEOptionSet be;
  ZKOptionSet zk;
  load(be, zk);  // no file yet
  EXPECT_FLOAT_EQ(be.PeakTol, 5.0f);
  EXPECT_FLOAT_EQ(zk.TinyTol, 3.0f);
  EXPECT_EQ(be.HVSerifWidth, 1);
  // With switches of 0 or 1, a sum of 3 means that all three are on; the sum of 0 on the next line
  // means that all three are off.
  EXPECT_EQ(be.CheckOpenContours + be.CheckAlignedLines + be.CheckSingleStart, 3);
  EXPECT_EQ(be.CheckDoubleContours + be.CheckStemWidth + be.CheckExtremInsert, 0);
  store(be, zk);
  std::string text = slurp(path);
  auto at = [&](const std::string& s, std::size_t from) { return text.find(s, from); };
  std::size_t b = at("[BezierOptions]", 0), z = at("[TormaneOptions]", 0);
  // A missing first section makes b npos, the largest value, and fails here. A missing second
  // section passes here but fails in the last loop, where a search from npos finds nothing.
  ASSERT_LT(b, z);
  std::size_t p = b;
  // Each search starts at the key found before, so a key out of order isn't found in its section.
  // Since DoubleTol and others occur in both sections, the bound z is needed: a key absent from
  // the first section would be found in the second, beyond z.
  for (const char* key : {"ExtremTol=", "CurveTol=", "DoubleTol=", "InflectTol=", "PeakTol=", "LoopTol="}) {
    std::size_t q = at(key, p);
    EXPECT_LT(q, z) << key;
    p = q;
  }
  p = z;
  // No section is looked for after this one, so the only way to fail is to find no further match.
  for (const char* key : {"ExtremTol=", "Channeltol=", "DoubleTol=", "PeakTol=", "TinyTol="}) {
    std::size_t q = at(key, p);
    EXPECT_NE(q, std::string::npos) << key;
    p = q;
  }
}

TEST(CheckRecords, EachMemberGoesToItsSlot) {
  // One member set at a time shows in exactly one slot of the record.
  struct BERow {
    // A pointer to member lets one loop switch on a different option for each row.
    std::int32_t BEOptionSet::*member;
    int slot;  // 1-based
  } be_rows[] = {{&BEOptionSet::CheckInflectionPoints, 1}, {&BEOptionSet::CheckStraightSections, 2},
                 {&BEOptionSet::CheckExtremAdjust, 3},     {&BEOptionSet::CheckDoublePoints, 6},
                 {&BEOptionSet::CheckContourSequence, 10}, {&BEOptionSet::CheckDoubleCntAnc, 14},
                 {&BEOptionSet::CheckSnails, 19},          {&BEOptionSet::CheckExtremInsert, 20}};
  for (const BERow& r : be_rows) {
    BEOptionSet o;
    // These three are on by default and would show up as extra ones in the record.
    o.CheckOpenContours = o.CheckAlignedLines = o.CheckSingleStart = 0;
    o.*r.member = 1;
    BECheckOptions rec = MakeBECheckOptions(o);
    // Reads the record as a plain array, which relies on its first 20 members being 32-bit
    // integers in a row.
    const auto* slot = reinterpret_cast<const std::int32_t*>(&rec);
    // Slots count from 1 and i from 0: for CheckDoublePoints in slot 6, only i = 5 may hold 1.
    // Checking all 20 also catches a member copied to a second slot.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(slot[i], i + 1 == r.slot ? 1 : 0) << "slot " << r.slot;
  }
  struct ZKRow {
    std::int32_t ZKOptionSet::*member;
    int slot;
  } zk_rows[] = {{&ZKOptionSet::CheckFlatCurves, 1}, {&ZKOptionSet::CheckTinyContours, 3},
                 {&ZKOptionSet::CheckCurvePoints, 10}, {&ZKOptionSet::CheckNarrowSameLabel, 16},
                 {&ZKOptionSet::CheckNarrowDiffLabel, 17}, {&ZKOptionSet::CheckSenseOfRotation, 20}};
  for (const ZKRow& r : zk_rows) {
    ZKOptionSet o;
    o.CheckOpenContours = o.CheckAlignedLines = o.CheckSingleStart = 0;
    o.*r.member = 1;
    ZKCheckOptions rec = MakeZKCheckOptions(o);
    const auto* slot = reinterpret_cast<const std::int32_t*>(&rec);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(slot[i], i + 1 == r.slot ? 1 : 0) << "slot " << r.slot;
  }
  BEOptionSet be;
  // Six different values make any swap visible. The numbers follow the record, where CurveTol
  // comes first and ExtremTol second.
  be.CurveTol = 1, be.ExtremTol = 2, be.DoubleTol = 3, be.InflectTol = 4, be.PeakTol = 5, be.LoopTol = 6;
  BECheckTolerances bt = MakeBECheckTolerances(be);
  EXPECT_EQ(std::vector<float>(&bt.CurveTol, &bt.CurveTol + 6), (std::vector<float>{1, 2, 3, 4, 5, 6}));
  ZKOptionSet zk;
  zk.ExtremTol = 2, zk.DoubleTol = 3, zk.Channeltol = 4, zk.PeakTol = 5, zk.TinyTol = 6;
  ZKCheckTolerances zt = MakeZKCheckTolerances(zk);
  // The ZK record starts with a float that no option fills and that must be 0, so ExtremTol is
  // again second, and Channeltol, set to 4, is fourth.
  EXPECT_EQ(std::vector<float>(&zt.Unused, &zt.Unused + 6), (std::vector<float>{0, 2, 3, 4, 5, 6}));
}

TEST(OptionTexts, DefaultsAndEmptyGroups) {
  BEOptionSet be;
  ZKOptionSet zk;
  // Items of a group are joined by commas on one line, and the last line has no line end. The stem
  // group has no item here, yet its heading stays.
  EXPECT_EQ(OptionsText(CheckFormat::BE, be, zk),
            "* BE contour parameters:\r\n"
            "Check open contours, Check aligned lines, Check single start points\r\n"
            "* BE stem and serif parameters [metrics in em-square units]:\r\n"
            "* BE tolerance values [metrics in em-square units]:\r\n"
            "Extrema: 3.00, Curves: 3.00, Double point: 3.00, Inflection: 3.00, Peaks: 5.00, Loops: 3.00");
  zk.CheckOpenContours = zk.CheckAlignedLines = zk.CheckSingleStart = 0;
  EXPECT_EQ(OptionsText(CheckFormat::ZK, be, zk),
            "* ZK contour parameters:\r\n"
            "* ZK stem and serif parameters [metrics in em-square units]:\r\n"
            "* ZK tolerance values [metrics in em-square units]:\r\n"
            "Extrema: 3.00, Channel: 3.00, Double point: 3.00, Peaks: 5.00, Tiny contours: 3.00");
  // The batch form reverses the order of the groups, puts each item on a line of its own and drops
  // the word Check. Empty groups keep their heading here too.
  EXPECT_EQ(BatchOptionLines(CheckFormat::ZK, be, zk),
            (std::vector<std::string>{"* ZK tolerance values [metrics in em-square units]:", "- Extrema: 3.00",
                                      "- Channel: 3.00", "- Double point: 3.00", "- Peaks: 5.00",
                                      "- Tiny contours: 3.00",
                                      "* ZK stem and serif parameters [metrics in em-square units]:",
                                      "* ZK contour parameters:"}));
}

TEST(OptionTexts, StemAndSerifDirectionsAndSwitchOrder) {
  BEOptionSet be;
  ZKOptionSet zk;
  be.CheckSerifWidth = 1;  // HVSerifWidth 1 (vertical, the default)
  be.SerifWidth = 12;
  be.CheckSerifLength = 1;  // HVSerifLength 0 (horizontal, the default)
  be.SerifLength = 40.5f;
  be.CheckStemWidth = 1;
  be.HVStemWidth = 1;
  be.StemWidth = 85;
  // Snails is switched on before double contours but must be listed after it: the order of the
  // lines is fixed and doesn't depend on the order of these assignments.
  be.CheckSnails = 1;
  be.CheckDoubleContours = 1;
  std::vector<std::string> lines = BatchOptionLines(CheckFormat::BE, be, zk);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "* BE tolerance values [metrics in em-square units]:", "- Extrema: 3.00", "- Curves: 3.00",
                       "- Double point: 3.00", "- Inflection: 3.00", "- Peaks: 5.00", "- Loops: 3.00",
                       "* BE stem and serif parameters [metrics in em-square units]:",
                       "- Vertical stem width: 85.00", "- Serif width: 12.00", "- Serif length: 40.50",
                       "* BE contour parameters:", "- Open contours", "- Double contours", "- Aligned lines",
                       "- Single start points", "- Snails"}));
  // This form names the direction of both serif measures, while the batch lines above leave it out
  // at the default directions.
  std::string text = OptionsText(CheckFormat::BE, be, zk);
  EXPECT_NE(text.find("Vertical stem width: 85.00, Vertical serif width: 12.00, Horizontal serif length: 40.50\r\n"),
            std::string::npos);
  // The other directions.
  be.HVSerifWidth = 0;
  be.HVSerifLength = 1;
  lines = BatchOptionLines(CheckFormat::BE, be, zk);
  // Away from the defaults, the batch lines name the serif direction as well.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "- Horizontal serif width: 12.00"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "- Vertical serif length: 40.50"), lines.end());
}

TEST(OptionTexts, PerFileLinesComeFromTheStringTable) {
  EXPECT_EQ(CheckerString(IDS_FILE_CHECKING), "+ checking font file \"%1\" without correcting");
  EXPECT_EQ(CheckerString(IDS_FILE_CORRECTING), "+ checking font file \"%1\"\n  and writing corrections to \"%2\"");
  EXPECT_EQ(CheckerString(IDS_FILE_FINISHED), "- checking/correcting of font file \"%1\" has been finished");
  EXPECT_EQ(FormatOfFilterIndex(2), CheckFormat::ZK);
  EXPECT_EQ(FormatOfFilterIndex(1), CheckFormat::BE);
  // Index 0 gives BE just as 1 does; of the three tried here, only 2 selects ZK.
  EXPECT_EQ(FormatOfFilterIndex(0), CheckFormat::BE);
}

}  // namespace
}  // namespace orlisk
