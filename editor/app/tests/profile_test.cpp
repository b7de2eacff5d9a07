// The profile: start values, the file written at exit as configparser reads
// it, "Back to Default", guide lines and angles, bad values.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "editor/app/profile.h"
#include "platform/core/child_process.h"
#include "platform/core/profile.h"

namespace {

namespace fs = std::filesystem;

// The process id keeps test programs that run at the same time apart, and the counter keeps the
// calls within one program apart. The directory is emptied first because an earlier process may
// have had the same id; nothing removes it after the test.
std::string temp_dir() {
  static int n = 0;
  fs::path p = fs::temp_directory_path() / ("glimret_profile_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
  fs::remove_all(p);
  fs::create_directories(p);
  return p.string();
}

// Binary mode keeps line ends as given. The unnamed stream is closed at the end of the statement,
// so the text is on disk before the caller loads it.
void write_text(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Gives an empty string for a file that can't be opened, so a comparison with the expected text
// also fails when the file has gone.
std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct Settings : GlimretSettings {};

// The path lies in a newly made directory and the file doesn't exist, so each value below is the
// fallback used when its key is missing.
TEST(ProfileTest, MissingProfileGivesTheStartValues) {
  Settings s;
  s.LoadProfileSettings(temp_dir() + "/none.ini");
  const DisplaySettings& d = s.m_currentDisplay;
  // The em frame and the side bearings show, no grid.
  EXPECT_EQ(d.IsFrame15000Set, 1);
  EXPECT_EQ(d.Frame15000, 0xFF0000u);
  EXPECT_EQ(d.IsSideBearingSet, 1);
  EXPECT_EQ(d.SideBearing, 0x0000FFu);
  EXPECT_EQ(d.IsGridsSet, 0);
  EXPECT_EQ(d.Grids, 0xC0C0C0u);
  EXPECT_EQ(d.IsBaseLineSet, 0);
  EXPECT_EQ(d.GridSteps, 300);
  EXPECT_EQ(d.DisplayFrameSize, 15000);
  EXPECT_EQ(d.IsShiftVGuideLineSet, 1);
  EXPECT_EQ(d.ShiftStep, 15);
  EXPECT_EQ(d.iDisconnectorOverlap, 10);
  EXPECT_EQ(d.MeasureCursor, 0);
  EXPECT_EQ(d.MeasureCursorColor, 0x0000FFu);
  EXPECT_FLOAT_EQ(d.fZoomFactor, 2.0f);
  EXPECT_FLOAT_EQ(d.iSensitiveOfSelection, 10.0f);
  EXPECT_EQ(d.PolygonConer, 4);
  EXPECT_EQ(d.StarCorners, 5);
  // Words without keys.
  EXPECT_EQ(d.Word17, 0xFF0000);
  EXPECT_EQ(d.Word19, 0xFF0000);
  EXPECT_EQ(d.ShowVertGuideLines, 0);
  EXPECT_EQ(d.CoordinatePopup, 0);
  EXPECT_EQ(s.m_currentColours.FitToGuideLine, 0x0000FFu);
  EXPECT_EQ(s.m_currentColours.BackgroundZK, 0x00FFFFu);
  EXPECT_EQ(s.m_currentColours.CornerColor, 0x00FF00u);
  EXPECT_EQ(s.m_currentColours.CurveColor, 0xFF0000u);
  EXPECT_EQ(s.m_currentColours.PreviewCharBKColor, 0xFFFFFFu);
  EXPECT_FLOAT_EQ(s.CharSize, 150.0f);
  EXPECT_FLOAT_EQ(s.SeveralCharSize, 30.0f);
  EXPECT_FLOAT_EQ(s.LineSpacing, 3.0f);
  EXPECT_FLOAT_EQ(s.SecondRectPercent, 90.0f);
  EXPECT_EQ(s.PrintLSBRSB, 1);
  EXPECT_EQ(s.CurrentFormat, 3);
  // Without guide lines the count is zero and the pointer is null; the two are checked together
  // because they must agree.
  EXPECT_EQ(s.m_nHorzGuideLines, 0);
  EXPECT_EQ(s.m_hHorzGuideLines, nullptr);
}

// Every key written at exit, read by Debian's configparser, with the value
// the table gives.
TEST(ProfileTest, ExitWritesEveryKeyAsConfigparserReadsIt) {
  const std::string dir = temp_dir();
  const std::string ini = dir + "/glimret.ini";
  const std::string bg = dir + "/back.be";
  // A real file stands behind the background name, since loading clears a name whose file is gone,
  // as the bad values test shows.
  write_text(bg, "x");
  // Something of the program's own stays in the file.
  write_text(ini, "[Recent File List]\nFile1=/a/b.be\n[GuideLines]\nHorzGuideLine7=55\n");
  Settings s;
  s.LoadProfileSettings(ini);
  // This leaves the current values as they were: the table below still has start values such as
  // LineSpacing 3, not the 15 that RestoreDefaultSettings brings.
  s.SetDefaultSettings();
  // The fraction is there to be lost: the file holds whole degrees, so the table expects "-30".
  s.m_currentDisplay.GuideLineAngle = -30.5f;
  s.m_currentDisplay.DisplayFrameSize = 1000;
  s.TextHeight = 2.5f;
  // Three lines take keys 0 to 2. HorzGuideLine7 was already in the file and lies beyond them, so
  // it must come through the save unchanged, as must the list of recent files.
  s.SetHorzGuideLines({10, -20, 30});
  std::snprintf(s.BEBackgroundFileName, sizeof s.BEBackgroundFileName, "%s", bg.c_str());
  s.BEBackgroundCharNum = 65;
  // Stops here on failure, because the script would otherwise read the old file and report a long
  // list of false differences.
  ASSERT_TRUE(s.SaveProfileSettings(ini));

  // Turning interpolation off keeps a percent sign in a value as plain text, and optionxform=str
  // keeps the case of the keys, which configparser would otherwise make lower. The parser is
  // strict by default, so a section or key written twice ends the script with an error.
  const std::string script =
      "import configparser,sys\n"
      "c=configparser.ConfigParser(interpolation=None)\n"
      "c.optionxform=str\n"
      "c.read(sys.argv[1])\n"
      "for s in c.sections():\n"
      "  for k,v in c.items(s):\n"
      "    print(s+'|'+k+'|'+v)\n";
  orl::ChildRun r = orl::run_child({"/usr/bin/python3", "-c", script, ini});
  ASSERT_TRUE(r.ok()) << r.err << r.error;
  std::map<std::string, std::string> got;
  std::istringstream lines(r.out);
  for (std::string l; std::getline(lines, l);) {
    // Splits at the second bar, so "COLOR|Grids|12632256" gives the key "COLOR|Grids" and the
    // value "12632256". Further bars would stay in the value.
    const auto a = l.find('|'), b = l.find('|', a + 1);
    got[l.substr(0, b)] = l.substr(b + 1);
  }
  // Colours are stored in decimal, so 0xFF0000 is "16711680" and 0xC0C0C0 is "12632256". Floats
  // have six decimals, so 2.5 is "2.500000".
  const std::map<std::string, std::string> want = {
      {"COLOR|XMinMax", "0"},          {"COLOR|Frame15000", "16711680"},
      {"COLOR|SideBearing", "255"},     {"COLOR|Grids", "12632256"},
      {"COLOR|Fit To Guide Line", "255"}, {"COLOR|BackgroundZK", "65535"},
      {"COLOR|PreviewCharBKColor", "16777215"}, {"COLOR|colPreviewCharTxt", "0"},
      {"COLOR|MeasureCursorColor", "255"}, {"COLOR|LSBRSBGuideLine", "12632256"},
      {"COLOR|YMinMax", "0"},          {"COLOR|BaseLine", "0"},
      {"COLOR|CrossCursor", "0"},      {"COLOR|FillDisplay", "0"},
      {"COLOR|PointSelCol", "12632256"}, {"COLOR|OutlineColor", "0"},
      {"COLOR|BackgroundSC", "255"},   {"COLOR|StartColor", "255"},
      {"COLOR|CornerColor", "65280"},  {"COLOR|CurveColor", "16711680"},
      {"COLOR|TangentColor", "255"},   {"COLOR|OverlapColor", "12632256"},
      {"GuideLines|IsLSBRSBGuideLineSet", "0"}, {"GuideLines|IsXMinMaxSet", "0"},
      {"GuideLines|IsYMinMaxSet", "0"}, {"GuideLines|IsBaseLineSet", "0"},
      {"GuideLines|IsCrossCursorSet", "0"}, {"GuideLines|IsFrame15000Set", "1"},
      {"GuideLines|IsSideBearingSet", "1"}, {"GuideLines|IsGridsSet", "0"},
      {"GuideLines|IsFillDisplaySet", "0"}, {"GuideLines|IsMarksSet", "0"},
      {"GuideLines|IsShiftVGuideLineSet", "1"}, {"GuideLines|GridSteps", "300"},
      {"GuideLines|DisplayFrameSize", "1000"}, {"GuideLines|ShiftStep", "15"},
      {"GuideLines|iDisconnectorOverlap", "10"}, {"GuideLines|GuideLineAngle", "-30"},
      {"GuideLines|MeasureCursor", "0"}, {"GuideLines|TotalHorzGuideLine", "3"},
      {"GuideLines|HorzGuideLine0", "10"}, {"GuideLines|HorzGuideLine1", "-20"},
      {"GuideLines|HorzGuideLine2", "30"}, {"GuideLines|HorzGuideLine7", "55"},
      {"GuideLines|TotalVertGuideLine", "0"},
      {"GuideLines|iSensitiveOfSelection", "10.000000"}, {"GuideLines|fZoomFactor", "2.000000"},
      {"Settings|PolygonConer", "4"},  {"Settings|StarCorners", "5"},
      {"PrintOptions|TextHeight", "2.500000"}, {"PrintOptions|PrintCharNumber", "0"},
      {"PrintOptions|PrintInHex", "0"}, {"PrintOptions|PrintFillMode", "0"},
      {"PrintOptions|PrintMarks", "0"}, {"PrintOptions|PrintBoundingBox", "0"},
      {"PrintOptions|PrintEMSquare", "0"}, {"PrintOptions|PrintLSBRSB", "1"},
      {"PrintOptions|UseVerticalSetting", "0"}, {"PrintOptions|SecondRectangle", "0"},
      {"PrintOptions|CharSize", "150.000000"}, {"PrintOptions|SeveralCharSize", "30.000000"},
      {"PrintOptions|LineSpacing", "3.000000"}, {"PrintOptions|CharSpacing", "0.000000"},
      {"PrintOptions|SecondRectPercent", "90.000000"},
      {"Backgrounds|BEBackgroundFileName", bg}, {"Backgrounds|BEBackgroundCharNum", "65"},
      {"Backgrounds|CurrentFormat", "3"},
      {"Recent File List|File1", "/a/b.be"},
  };
  // Comparing the whole maps makes an extra key fail as well as a missing or wrong one. A new key
  // in the profile therefore needs a row in the table.
  EXPECT_EQ(got, want);
}

TEST(ProfileTest, WrittenValuesComeBackAtTheNextStart) {
  const std::string ini = temp_dir() + "/glimret.ini";
  Settings a;
  a.LoadProfileSettings(ini);
  // Each value set here differs from its start value, so a key that is not saved or not read back
  // shows up as a failure. 3.25 and 7.5 are exact in binary and fit in six decimals, so the text
  // form loses nothing.
  a.m_currentDisplay.IsGridsSet = 1;
  a.m_currentDisplay.Grids = 0x123456;
  a.m_currentDisplay.fZoomFactor = 3.25f;
  a.m_currentColours.OverlapColor = 0xABCDEF;
  a.LineSpacing = 7.5f;
  a.CurrentFormat = 1;
  ASSERT_TRUE(a.SaveProfileSettings(ini));
  // A second object is used so that the values can only have come through the file.
  Settings b;
  b.LoadProfileSettings(ini);
  EXPECT_EQ(b.m_currentDisplay.IsGridsSet, 1);
  EXPECT_EQ(b.m_currentDisplay.Grids, 0x123456u);
  EXPECT_FLOAT_EQ(b.m_currentDisplay.fZoomFactor, 3.25f);
  EXPECT_EQ(b.m_currentColours.OverlapColor, 0xABCDEFu);
  EXPECT_FLOAT_EQ(b.LineSpacing, 7.5f);
  EXPECT_EQ(b.CurrentFormat, 1);
}

// The values brought back are a set of their own, not the start values: IsBaseLineSet goes from 0
// to 1, iDisconnectorOverlap from 10 to 100 and LineSpacing from 3 to 15.
TEST(ProfileTest, BackToDefaultSetsTheBackValuesAndLeavesTheRest) {
  const std::string dir = temp_dir();
  const std::string bg = dir + "/zk.zk";
  write_text(bg, "x");
  Settings s;
  s.LoadProfileSettings(dir + "/none.ini");
  s.SetDefaultSettings();
  s.PrintCharNumber = 1;
  s.SetHorzGuideLines({1, 2});
  std::snprintf(s.ZKBackgroundFileName, sizeof s.ZKBackgroundFileName, "%s", bg.c_str());
  // GridSteps is 300 both at the start and after going back, so it has to be changed first for the
  // check to show that it was reset.
  s.m_currentDisplay.GridSteps = 7;
  s.RestoreDefaultSettings();
  const DisplaySettings& d = s.m_currentDisplay;
  EXPECT_EQ(d.IsBaseLineSet, 1);
  EXPECT_EQ(d.IsLSBRSBGuideLineSet, 1);
  EXPECT_EQ(d.IsSideBearingSet, 0);
  EXPECT_EQ(d.iDisconnectorOverlap, 100);
  EXPECT_EQ(d.MeasureCursor, 1);
  EXPECT_EQ(d.GridSteps, 300);
  EXPECT_EQ(d.Word17, 0);  // the default block has no start-up words
  EXPECT_EQ(s.m_currentColours.FitToGuideLine, 0xC0C0C0u);
  EXPECT_FLOAT_EQ(s.LineSpacing, 15.0f);
  EXPECT_FLOAT_EQ(s.CharSize, 150.0f);
  // From here on the values must survive: the print option, the guide lines and the background
  // file name keep what was set before the call.
  EXPECT_EQ(s.PrintCharNumber, 1);
  EXPECT_EQ(s.HorzGuideLines(), (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(std::string(s.ZKBackgroundFileName), bg);
}

TEST(ProfileTest, GuideLinesKeepTheirOrderAndStaleKeysAreIgnored) {
  const std::string ini = temp_dir() + "/glimret.ini";
  std::vector<std::int32_t> ten;
  // The values fall from 1000 to 667 in steps of 37, so a list that was sorted on the way would
  // not compare equal.
  for (int i = 0; i < 10; ++i) ten.push_back(1000 - i * 37);
  {
    Settings s;
    s.LoadProfileSettings(ini);
    s.SetHorzGuideLines(ten);
    s.SetVertGuideLines({-5, 5});
    ASSERT_TRUE(s.SaveProfileSettings(ini));
  }
  {
    Settings s;
    s.LoadProfileSettings(ini);
    EXPECT_EQ(s.HorzGuideLines(), ten);
    EXPECT_EQ(s.VertGuideLines(), (std::vector<std::int32_t>{-5, 5}));
    // Saving a shorter list lowers the stored total to three but leaves the keys HorzGuideLine3 to
    // HorzGuideLine9 in the file.
    s.SetHorzGuideLines({ten[0], ten[1], ten[2]});
    ASSERT_TRUE(s.SaveProfileSettings(ini));
  }
  Settings s;
  s.LoadProfileSettings(ini);
  EXPECT_EQ(s.HorzGuideLines(), (std::vector<std::int32_t>{ten[0], ten[1], ten[2]}));
  char buf[64];
  // Reads the key past the settings class to show that the old value, 667, is still there. Only
  // the total decides how many keys are loaded, so it must be written along with the lines.
  GetPrivateProfileString("GuideLines", "HorzGuideLine9", "", buf, sizeof buf, ini.c_str());
  EXPECT_STREQ(buf, std::to_string(ten[9]).c_str());
}

// The fraction is cut towards zero, neither rounded nor floored: 12.7 gives 12, -0.9 gives 0
// rather than -1, and 359.99 gives 359 rather than 360.
TEST(ProfileTest, GuideLineAngleIsStoredInWholeDegrees) {
  const struct {
    float angle;
    const char* text;
    // What a second load gives. It differs from the angle set wherever there was a fraction, so a
    // save and a load don't restore such an angle.
    float back;
  } cases[] = {{-30.0f, "-30", -30.0f}, {12.7f, "12", 12.0f}, {-0.9f, "0", 0.0f}, {359.99f, "359", 359.0f}};
  for (const auto& c : cases) {
    const std::string ini = temp_dir() + "/glimret.ini";
    Settings s;
    s.LoadProfileSettings(ini);
    s.m_currentDisplay.GuideLineAngle = c.angle;
    ASSERT_TRUE(s.SaveProfileSettings(ini));
    char buf[32];
    GetPrivateProfileString("GuideLines", "GuideLineAngle", "", buf, sizeof buf, ini.c_str());
    EXPECT_STREQ(buf, c.text) << c.angle;
    Settings t;
    t.LoadProfileSettings(ini);
    EXPECT_FLOAT_EQ(t.m_currentDisplay.GuideLineAngle, c.back) << c.angle;
  }
}

TEST(ProfileTest, BadValuesReadAsTheRulesSay) {
  const std::string dir = temp_dir();
  const std::string ini = dir + "/glimret.ini";
  // Each line breaks a different rule: a total too large for 32 bits, digits followed by letters,
  // a hexadecimal number, a negative total, a word or nothing where a float belongs, a quoted
  // number, a float beyond the range of double, and a background file that doesn't exist.
  write_text(ini,
             "[GuideLines]\n"
             "TotalHorzGuideLine=99999999999\n"
             "HorzGuideLine0=12abc\n"
             "HorzGuideLine1=0x10\n"
             "TotalVertGuideLine=-4\n"
             "fZoomFactor=fast\n"
             "iSensitiveOfSelection=\n"
             "GridSteps=\"250\"\n"
             "[PrintOptions]\n"
             "CharSize=1e400\n"
             "[Backgrounds]\n"
             "BEBackgroundFileName=" + dir + "/gone.be\n"
             "BEBackgroundCharNum=77\n");
  Settings s;
  s.LoadProfileSettings(ini);
  // A total that is too large is cut to the limit instead of being refused, so a damaged file
  // can't ask for an unbounded list.
  EXPECT_EQ(s.m_nHorzGuideLines, GlimretSettings::kMaxGuideLines);
  const auto h = s.HorzGuideLines();
  ASSERT_EQ(h.size(), static_cast<std::size_t>(GlimretSettings::kMaxGuideLines));
  // Reading stops at the first character that isn't a digit, so "12abc" is 12, while "0x10" is
  // taken as hexadecimal, 16. Lines within the total that have no key, such as the third, are 0.
  EXPECT_EQ(h[0], 12);
  EXPECT_EQ(h[1], 16);
  EXPECT_EQ(h[2], 0);
  // A negative total counts as no lines, with the same null pointer as in an empty profile.
  EXPECT_EQ(s.m_nVertGuideLines, 0);
  EXPECT_EQ(s.m_hVertGuideLines, nullptr);
  EXPECT_FLOAT_EQ(s.m_currentDisplay.fZoomFactor, 0.0f);  // atof of text
  // A key with an empty value is not a missing key: it reads as 0, while a missing one gives the
  // start value 10.
  EXPECT_FLOAT_EQ(s.m_currentDisplay.iSensitiveOfSelection, 0.0f);
  // The quotes around the value are removed before the number is read.
  EXPECT_EQ(s.m_currentDisplay.GridSteps, 250);
  EXPECT_EQ(s.BEBackgroundFileName[0], '\0');  // the file is gone
  // Only the name is cleared when the file is gone; the character number beside it is kept.
  EXPECT_EQ(s.BEBackgroundCharNum, 77);
  // A huge float is stored as a finite text.
  EXPECT_TRUE(s.SaveProfileSettings(ini));
  // The cut total is written back, so a second load finds the limit again and not the first
  // number.
  Settings t;
  t.LoadProfileSettings(ini);
  EXPECT_EQ(t.m_nHorzGuideLines, GlimretSettings::kMaxGuideLines);
}

TEST(ProfileTest, UnwritableProfileReportsFailureAndKeepsTheFile) {
  const std::string dir = temp_dir();
  const std::string ini = dir + "/glimret.ini";
  write_text(ini, "[COLOR]\nGrids=5\n");
  // Without write permission on the directory no file can be created, renamed or removed in it.
  // The profile itself stays writable, so the failure expected below depends on the save needing
  // the directory.
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  Settings s;
  s.LoadProfileSettings(ini);
  // Permission bits don't stop root, so the save may succeed there and both checks are skipped.
  const bool root = ::geteuid() == 0;
  if (!root) EXPECT_FALSE(s.SaveProfileSettings(ini));
  // Gives the permission back so that the directory can be cleared later.
  fs::permissions(dir, fs::perms::owner_all);
  if (!root) EXPECT_EQ(read_text(ini), "[COLOR]\nGrids=5\n");
}

TEST(ProfileFileTest, LoadsSectionsAndWritesThemBack) {
  const std::string dir = temp_dir();
  write_text(dir + "/tool.ini", "[Main]\nWidth=12\nName=a=b\nOn=1\n[Other]\nX=1\n");
  {
    CProfileFile p(dir + "\\", "tool");  // a backslash reads as a separator
    EXPECT_EQ(p.Path(), dir + "/tool.ini");
    EXPECT_EQ(p.CurrentSection(), -1);
    // The file has Width=12, but without a chosen section the fallback is returned.
    EXPECT_EQ(p.GetInt("Width", 3), 3);  // no section chosen yet
    // Section names are matched without regard to case: "main" finds [Main].
    p.SelectSection("main");
    EXPECT_EQ(p.GetInt("Width", 0), 12);
    // The line is split at the first equals sign, so the value may contain more of them.
    EXPECT_EQ(p.GetString("Name"), "a=b");
    EXPECT_TRUE(p.GetBool("On", false));
    EXPECT_EQ(p.GetString("Missing", "d"), "d");
    // No save call follows, so the changes must have reached the file by the time p is destroyed
    // at the end of this block. The reads below rely on that.
    p.SetInt("Width", -4);
    p.SetBool("Flag", true);
    // The file has no such section; it is created for the key set next.
    p.SelectSection("New");
    p.SetString("Key", "v");
  }
  char buf[32];
  const std::string f = dir + "/tool.ini";
  // The function returns an unsigned number, so the stored -4 comes back wrapped round and the
  // expected value needs the same cast.
  EXPECT_EQ(GetPrivateProfileInt("Main", "Width", 0, f.c_str()), static_cast<UINT>(-4));
  GetPrivateProfileString("Main", "Flag", "", buf, sizeof buf, f.c_str());
  EXPECT_STREQ(buf, "1");
  GetPrivateProfileString("New", "Key", "", buf, sizeof buf, f.c_str());
  EXPECT_STREQ(buf, "v");
  // A section that was never selected must still be there after the file is rewritten.
  GetPrivateProfileString("Other", "X", "", buf, sizeof buf, f.c_str());
  EXPECT_STREQ(buf, "1");
}

}  // namespace
