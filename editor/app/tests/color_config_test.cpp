// The Colors and Guidelines page (140) of the Settings sheet: "Back to
// Default" shows the defaults without storing them, "Save" stores every
// value but the LSB/RSB line, its colour, "2. Square" and the percentage
// and writes the profile, the percentage's range, and the measure cursor's
// inverted stored value.
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "editor/app/settings_sheet.h"
#include "editor/app/tests/app_fixture.h"
#include "platform/core/profile.h"
#include "platform/gui/propsheet.h"

namespace glimret::test {
namespace {

using orl::gui::test::DialogDriver;
using orl::gui::test::RunModal;

// Every setting the page carries, by where it lives in the settings.
// Display fields by offset: colours and switches are both 32-bit words.
struct DisplayField {
  const char* name;
  std::size_t offset;
};
// Returns the field itself, so SetUp can assign through it; the offset must name a 4-byte member,
// since the word is reached by a cast from the struct's start.
std::uint32_t& At(DisplaySettings& d, const DisplayField& f) {
  return *reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(&d) + f.offset);
}
// The read-only overload copies the four bytes out, which lets the checks compare a colour, a
// switch or the em size alike as plain words.
std::uint32_t At(const DisplaySettings& d, const DisplayField& f) {
  std::uint32_t v;
  std::memcpy(&v, reinterpret_cast<const char*>(&d) + f.offset, 4);
  return v;
}
struct ColourField {
  const char* name;
  COLORREF DisplayColours::*member;
};
// The words that "Save" must store. SetUp alters each of them and the tests compare them one by
// one, so a field left out here goes unchecked. GuideLineAngle is a float and is checked on its
// own.
const DisplayField kDisplayFields[] = {
    {"XMinMax", offsetof(DisplaySettings, XMinMax)},
    {"YMinMax", offsetof(DisplaySettings, YMinMax)},
    {"BaseLine", offsetof(DisplaySettings, BaseLine)},
    {"Frame15000", offsetof(DisplaySettings, Frame15000)},
    {"SideBearing", offsetof(DisplaySettings, SideBearing)},
    {"Grids", offsetof(DisplaySettings, Grids)},
    {"FillDisplay", offsetof(DisplaySettings, FillDisplay)},
    {"CrossCursor", offsetof(DisplaySettings, CrossCursor)},
    {"MeasureCursorColor", offsetof(DisplaySettings, MeasureCursorColor)},
    {"IsXMinMaxSet", offsetof(DisplaySettings, IsXMinMaxSet)},
    {"IsYMinMaxSet", offsetof(DisplaySettings, IsYMinMaxSet)},
    {"IsBaseLineSet", offsetof(DisplaySettings, IsBaseLineSet)},
    {"IsFrame15000Set", offsetof(DisplaySettings, IsFrame15000Set)},
    {"IsSideBearingSet", offsetof(DisplaySettings, IsSideBearingSet)},
    {"IsGridsSet", offsetof(DisplaySettings, IsGridsSet)},
    {"IsFillDisplaySet", offsetof(DisplaySettings, IsFillDisplaySet)},
    {"IsCrossCursorSet", offsetof(DisplaySettings, IsCrossCursorSet)},
    {"IsMarksSet", offsetof(DisplaySettings, IsMarksSet)},
    {"IsShiftVGuideLineSet", offsetof(DisplaySettings, IsShiftVGuideLineSet)},
    {"MeasureCursor", offsetof(DisplaySettings, MeasureCursor)},
    {"DisplayFrameSize", offsetof(DisplaySettings, DisplayFrameSize)},
};
// Carried by the page, but left to the sheet's creator by "Save".
const DisplayField kLineFields[] = {
    {"IsLSBRSBGuideLineSet", offsetof(DisplaySettings, IsLSBRSBGuideLineSet)},
    {"LSBRSBGuideLine", offsetof(DisplaySettings, LSBRSBGuideLine)},
};
const ColourField kColourFields[] = {
    {"PointSelCol", &DisplayColours::PointSelCol},   {"OutlineColor", &DisplayColours::OutlineColor},
    {"FitToGuideLine", &DisplayColours::FitToGuideLine}, {"BackgroundSC", &DisplayColours::BackgroundSC},
    {"BackgroundZK", &DisplayColours::BackgroundZK}, {"StartColor", &DisplayColours::StartColor},
    {"CornerColor", &DisplayColours::CornerColor},   {"TangentColor", &DisplayColours::TangentColor},
    {"CurveColor", &DisplayColours::CurveColor},     {"OverlapColor", &DisplayColours::OverlapColor},
    {"PreviewCharBKColor", &DisplayColours::PreviewCharBKColor},
    {"colPreviewCharTxt", &DisplayColours::colPreviewCharTxt},
};

// Each test starts from an application whose current settings differ from its defaults, so a value
// that was wrongly reset, stored or left alone shows up in a comparison.
class ColorConfigTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so no test works on an
    // application that did not start.
    ASSERT_TRUE(Start());
    // Current values unlike every default: colours 0x010203 + k, switches
    // the other way, an em size of 1234.
    DisplaySettings& d = app->m_currentDisplay;
    const DisplaySettings& def = app->m_defaultDisplay;
    int k = 0;
    // XOR with a nonzero word can never give the default back, whatever that default is. The
    // counter makes each mask different: 0x010204 for XMinMax, 0x010205 for YMinMax, up to
    // 0x010218 for the 21st entry.
    for (const auto& f : kDisplayFields) At(d, f) = At(def, f) ^ (0x010203 + ++k);
    // The loop above also scrambled the switches (IsXMinMaxSet, the tenth entry, was XORed with
    // 0x01020D), so this pass must come after it to leave a plain 0 or 1, the opposite of the
    // default. It also covers IsLSBRSBGuideLineSet, which is not in kDisplayFields.
    for (const auto& f : {&DisplaySettings::IsXMinMaxSet, &DisplaySettings::IsYMinMaxSet,
                          &DisplaySettings::IsBaseLineSet, &DisplaySettings::IsFrame15000Set,
                          &DisplaySettings::IsSideBearingSet, &DisplaySettings::IsGridsSet,
                          &DisplaySettings::IsFillDisplaySet, &DisplaySettings::IsCrossCursorSet,
                          &DisplaySettings::IsMarksSet, &DisplaySettings::IsShiftVGuideLineSet,
                          &DisplaySettings::IsLSBRSBGuideLineSet, &DisplaySettings::MeasureCursor})
      d.*f = def.*f ? 0 : 1;
    d.DisplayFrameSize = 1234;
    d.LSBRSBGuideLine = 0x0A0B0C;
    d.GuideLineAngle = 7.5f;
    // k runs on from 21, so the masks here go from 0x04051C to 0x040527 and are again never zero.
    for (const auto& f : kColourFields) app->m_currentColours.*f.member = app->m_defaultColours.*f.member ^ (0x040506 + ++k);
    app->SecondRectangle = 1;
    app->SecondRectPercent = 55.0f;
    // Taken last, so that the copies hold every altered value. Whole structs are copied, which
    // lets a test use memcmp to notice a change in any byte, listed field or not.
    std::memcpy(&before_, &app->m_currentDisplay, sizeof before_);
    std::memcpy(&beforeColours_, &app->m_currentColours, sizeof beforeColours_);
  }
  // Binary mode keeps the line ends as stored, so two readings are equal only if the bytes are. A
  // file that cannot be opened reads as empty text.
  std::string ProfileText() {
    std::ifstream in(app->m_strProfilePath, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Runs the sheet on the colour page, filled from the application.
  int Run(const std::function<void(DialogDriver& sheet, DialogDriver& page)>& script) {
    // Each run builds a new sheet and fills the page from the application before the modal loop
    // starts, so a second run shows what the first one stored. The page is made active before the
    // script gets its driver.
    CConfigPropertieSheet sheet(kStrSettings);
    sheet.m_colorPage.FromSettings();
    return RunModal(sheet, [&](DialogDriver& d) {
      sheet.SetActivePage(1);
      DialogDriver page(sheet.m_colorPage);
      script(d, page);
    });
  }
  DisplaySettings before_;
  DisplayColours beforeColours_;
};

TEST_F(ColorConfigTest, BackToDefaultThenCancelChangesNothing) {
  const std::string profile = ProfileText();
  orl::MessageBoxRecorder boxes;
  Run([&](DialogDriver& d, DialogDriver& page) {
    EXPECT_EQ(page.Text(1035), "1234");
    EXPECT_TRUE(page.Checked(1091));  // MeasureCursor 0: Arrow
    // "Back to Default" changes the controls alone; the checks up to Cancel read the page, and
    // those after the run read the application.
    page.Click(1063);
    EXPECT_EQ(page.Text(1035), "15000");
    EXPECT_TRUE(page.Checked(1090)) << "the default MeasureCursor 1 is Cross";
    EXPECT_TRUE(page.Checked(1016));   // Base Line on by default
    EXPECT_FALSE(page.Checked(1031));  // Filled Display off
    EXPECT_FLOAT_EQ(std::stof(page.Text(1104)), 7.5f) << "the angle is not reset";
    EXPECT_TRUE(page.Checked(1044)) << "2. Square is not reset";
    EXPECT_FLOAT_EQ(std::stof(page.Text(1045)), 55.0f);
    d.Click(IDCANCEL);
  });
  EXPECT_TRUE(boxes.boxes().empty()) << Boxes(boxes);
  EXPECT_EQ(std::memcmp(&before_, &app->m_currentDisplay, sizeof before_), 0);
  EXPECT_EQ(std::memcmp(&beforeColours_, &app->m_currentColours, sizeof beforeColours_), 0);
  EXPECT_EQ(ProfileText(), profile);
}

TEST_F(ColorConfigTest, BackToDefaultThenSaveStoresTheDefaultsButTheLsbRsbLineAndWritesTheProfile) {
  // With the old profile gone, finding the file after the run proves that "Save" wrote it.
  fs::remove(app->m_strProfilePath);
  Run([&](DialogDriver& d, DialogDriver& page) {
    page.Click(1063);
    d.Click(ID_APPLY_NOW);  // Save
    // "Save" leaves the sheet open, so the script still has to close it, or the modal run would
    // not end.
    EXPECT_TRUE(d.Window().IsWindowVisible());
    d.Click(IDCANCEL);      // what Save stored stays
  });
  const DisplaySettings& d = app->m_currentDisplay;
  const DisplaySettings& def = app->m_defaultDisplay;
  for (const auto& f : kDisplayFields) EXPECT_EQ(At(d, f), At(def, f)) << f.name;
  for (const auto& f : kColourFields)
    EXPECT_EQ(app->m_currentColours.*f.member, app->m_defaultColours.*f.member) << f.name;
  // Compared with the copy from SetUp: the switch there is the opposite of its default, so storing
  // the default would fail here.
  for (const auto& f : kLineFields) EXPECT_EQ(At(d, f), At(before_, f)) << f.name << " is left to the creator";
  EXPECT_FLOAT_EQ(d.GuideLineAngle, 7.5f);
  EXPECT_EQ(app->SecondRectangle, 1);
  EXPECT_FLOAT_EQ(app->SecondRectPercent, 55.0f);
  // The profile holds what the application now holds.
  ASSERT_TRUE(fs::exists(app->m_strProfilePath));
  struct Loaded : GlimretSettings {};
  Loaded back;
  // A separate settings object filled from the file, so these checks cover writing and reading
  // back and cannot pass on the application's memory alone.
  back.LoadProfileSettings(app->m_strProfilePath);
  for (const auto& f : kDisplayFields) EXPECT_EQ(At(back.m_currentDisplay, f), At(def, f)) << f.name;
  for (const auto& f : kColourFields)
    EXPECT_EQ(back.m_currentColours.*f.member, app->m_defaultColours.*f.member) << f.name;
  for (const auto& f : kLineFields) EXPECT_EQ(At(back.m_currentDisplay, f), At(before_, f)) << f.name;
}

TEST_F(ColorConfigTest, PercentageRangeAndArrowCursor) {
  struct Row {
    const char* percent;
    bool accepted;
  };
  const Row rows[] = {{"9.5", false}, {"150.5", false}, {"10", true}, {"150", true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.percent);
    orl::MessageBoxRecorder boxes;
    CConfigPropertieSheet sheet(kStrSettings);
    sheet.m_colorPage.FromSettings();
    const int result = RunModal(sheet, [&](DialogDriver& d) {
      sheet.SetActivePage(1);
      DialogDriver page(sheet.m_colorPage);
      page.SetText(1045, r.percent);
      d.Click(IDOK);
      // An accepted percentage closes the sheet on OK, and the script is done. A refused one, such
      // as 9.5, leaves the sheet up, and Cancel must end it; the result therefore tells the two
      // apart.
      if (!d.Window().IsWindowVisible()) return;
      d.Click(IDCANCEL);
    });
    EXPECT_EQ(result, r.accepted ? IDOK : IDCANCEL);
    if (r.accepted) {
      EXPECT_TRUE(boxes.boxes().empty()) << Boxes(boxes);
      // Read from the page's member, because the application's own percentage is not written by
      // the page.
      EXPECT_FLOAT_EQ(sheet.m_colorPage.m_fSecondPercent, std::stof(r.percent));
    } else {
      ASSERT_EQ(boxes.boxes().size(), 1u);
      // The row 9.5 is the telling one: for 150.5 a message that merely repeated the input would
      // contain "150" too.
      EXPECT_NE(boxes.boxes()[0].text.find("150"), std::string::npos) << Boxes(boxes);
    }
  }
  // Arrow is stored as MeasureCursor 0, Cross as 1.
  for (int radio : {1090, 1091}) {
    // SetUp leaves MeasureCursor at 0, so the first pass changes it to 1 and the second back to 0;
    // neither can pass without a store.
    Run([&](DialogDriver& d, DialogDriver& page) {
      // Taken before the click, so the picture shows the page with Cross still chosen from the
      // first pass.
      if (radio == 1091) d.SavePng(ORL_BINARY_DIR "/test-output/glim45_color_page.png");
      page.Click(radio);
      d.Click(ID_APPLY_NOW);
      d.Click(IDCANCEL);
    });
    EXPECT_EQ(app->m_currentDisplay.MeasureCursor, radio == 1090 ? 1 : 0);
    char buf[32];
    // Reads the key's raw text rather than going through LoadProfileSettings, so the stored form
    // itself is checked.
    GetPrivateProfileString("GuideLines", "MeasureCursor", "", buf, sizeof buf, app->m_strProfilePath.c_str());
    EXPECT_STREQ(buf, radio == 1090 ? "1" : "0");
  }
}

}  // namespace
}  // namespace glimret::test
