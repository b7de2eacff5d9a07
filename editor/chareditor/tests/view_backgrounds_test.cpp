// The backgrounds of a real editor window: a ZK background of body 1000 in a
// document of body 15000 chosen through Select Background, scaled once,
// placed by each mode and drawn where FreeType puts the glyph; an SC
// background (made from lmr10 by the SC tool) drawn in a DejaVu Sans editor
// the same way; the next character reloads; unit 18 is free after every
// dialog path; the background commands with their update rules; the EPS
// commands with their dialogs.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "editor/app/glimret_app.h"
#include "editor/app/window_protocol.h"
#include "editor/chareditor/background_dialogs.h"
#include "editor/chareditor/editor_ids.h"
#include "editor/chareditor/tests/editor_driver.h"
#include "memory/haspin/haspin_data.h"
#include "outside/contourcheck/tests/freetype_oracle.h"
#include "outside/contourcheck/tests/real_fonts.h"
#include "outside/drusk/drusk.h"
#include "outside/molvar/molvar_edit.h"
#include "platform/core/msgbox.h"
#include "platform/gui/cmdui.h"
#include "platform/gui/harness.h"

namespace {

namespace T = orl::gui::test;
using chared::test::EditorDriver;
using contourcheck::PointArrays;

constexpr COLORREF kZKColour = RGB(0, 0, 255);
constexpr COLORREF kSCColour = RGB(0, 160, 0);

bool UnitFree() { return fp_rwsrwb[chared::kBackgroundUnit] == nullptr; }

// Every switch off: the paint draws the character, its selection and the
// backgrounds in their own colours.
void PlainSettings(EditorDisplaySettings& s) {
  s.display = DisplaySettings{};
  s.colours = DisplayColours{};
  s.display.IsFillDisplaySet = 1;
  s.display.FillDisplay = RGB(0, 0, 0);
  s.colours.BackgroundZK = kZKColour;
  s.colours.BackgroundSC = kSCColour;
}

// The number (glyph index + 1) of a named glyph of a test font's dump.
int NumberOf(const char* font, const std::string& name) {
  for (const contourcheck::test::Glyph& g : contourcheck::test::load_dump(contourcheck::test::font_dump(font)))
    if (g.name == name) return g.number();
  return -1;
}

// A glyph of a record font of the tests, as the editor reads it.
ZKCharData ReadGlyph(const std::string& be, int number) {
  ZKCharData ch;
  EXPECT_TRUE(chared::ReadOutlineBackground(be, chared::kFormatBE, number, &ch, nullptr)) << number;
  return ch;
}

PointArrays PointsOf(const ZKCharData& ch) {
  PointArrays a;
  const int n = static_cast<int>(ch.PointCount());
  auto* k = static_cast<const std::int16_t*>(GlobalLock(ch.m_hKind));
  auto* x = static_cast<const float*>(GlobalLock(ch.m_hX));
  auto* y = static_cast<const float*>(GlobalLock(ch.m_hY));
  for (int i = 0; i < n && k && x && y; ++i) {
    a.kinds.push_back(k[i]);
    a.x.push_back(x[i]);
    a.y.push_back(y[i]);
  }
  if (k) GlobalUnlock(ch.m_hKind);
  if (x) GlobalUnlock(ch.m_hX);
  if (y) GlobalUnlock(ch.m_hY);
  return a;
}

// lmr10's glyphs a, b and o at 15 times their size in a BE font of body
// 15000, and o once more under a number the lmr10 fonts do not hold.
constexpr int kMissingNumber = 9000;
std::string Lmr10AtFifteenThousand() {
  static std::string made;
  if (!made.empty()) return made;
  const std::string path = contourcheck::test::ScratchFonts::get().file("lmr10-15000.be");
  orl::rws::RecordFont f(contourcheck::test::kWriteUnit, 30000);
  if (f.create(path, "lmr10x15", "be") != 0) return "";
  f.header()[60] = 15000;
  if (f.save() != 0 || f.close() != 0 || f.open(path, false, true) != 0) return "";
  for (const contourcheck::test::Glyph& g : contourcheck::test::load_dump(contourcheck::test::font_dump("lmr10"))) {
    if (g.name != "a" && g.name != "b" && g.name != "o") continue;
    for (int number : {g.number(), g.name == "o" ? kMissingNumber : 0}) {
      if (number == 0) continue;
      orl::rws::Character c;
      c.header[orl::rws::kSlotNumber] = static_cast<float>(number);
      for (size_t k = 0; k < g.points.kinds.size(); ++k)
        c.add(g.points.kinds[k], g.points.x[k] * 15, g.points.y[k] * 15);
      int n = number;
      if (f.be("NEW  ", &n, c, true) != 0) return "";
    }
  }
  if (f.save() != 0 || f.close() != 0) return "";
  return made = path;
}

std::string ScFromLmr10() {
  static std::string made;
  if (!made.empty()) return made;
  const std::string path = contourcheck::test::ScratchFonts::get().file("lmr10-view.sc");
  int count = 0;
  if (drusk::SCFromBE(chared::test::Lmr10(), path, 8, 65, &count) != 0 || count == 0) return "";
  return made = path;
}

int PositionOf(CGlimretDoc* doc, int number) {
  for (int i = 0; i < doc->m_nCharacters; ++i)
    if (glimret::IndexCharNumber(doc->m_hRecordIndex, i) == number) return i;
  return -1;
}

// The working character without its points: what the placement reads
// (header and side-bearing lines) stays, nothing of it is drawn.
ZKCharData Silhouette(const ZKCharData& w) {
  ZKCharData s;
  std::memcpy(s.m_header, w.m_header, sizeof s.m_header);
  s.m_header[ZKCharData::kPointCount] = 0;
  s.m_leftLine = w.m_leftLine;
  s.m_rightLine = w.m_rightLine;
  return s;
}

// The horizontal shift that puts a background of scale `s` (points as in
// `bg`) on the working character W by `mode`, from the glyphs' own lines and
// extremes.
// An SC background's right side bearing counts from the unit after its x
// maximum: its right line lies `scRight` (1) unit beyond the glyph's.
double ExpectedShift(int mode, const ZKCharData& bg, double s, const ZKCharData& W, int scRight = 0) {
  auto xmin = [](const ZKCharData& c) { return c.SignedWord(ZKCharData::kXMin); };
  auto xmax = [](const ZKCharData& c) { return c.SignedWord(ZKCharData::kXMax); };
  switch (mode) {
    case 0: return W.m_leftLine - s * bg.m_leftLine;
    case 1: return W.m_rightLine - s * (bg.m_rightLine + scRight);
    case 2: return (xmin(W) + xmax(W)) / 2.0 - s * (xmin(bg) + xmax(bg)) / 2.0;
    case 3: return xmin(W) - s * xmin(bg);
    default: return xmax(W) - s * xmax(bg);
  }
}

// The view's mapping: pixel = font * scale + offset (y down).
struct PixelMap {
  double scale, x0, y0;
};

PixelMap MapOf(ViewCharEditor* ed) {
  CClientDC dc(ed);
  const double k = dc.GetDeviceCaps(LOGPIXELSX) / 254.0;
  const double z = ed->m_display->m_zoom / 1000.0;
  const CPoint scroll = ed->GetDeviceScrollPosition();
  return {z * k, (ed->m_originX * z - ed->m_display->m_deviceOffsetX) * k - scroll.x,
          ((ed->m_pageExtent - ed->m_originY) * z - ed->m_display->m_deviceOffsetY) * k - scroll.y};
}

// IoU of the pixels of `colour` in `img` with FreeType's raster of the
// outline a (font units) scaled by s and shifted by dx, at the view's
// mapping; a pixel of FreeType's counts when its coverage reaches `ink`
// (1: touched, as the pen on the outline inks it; 128: its centre inside,
// as a fill without outline).
double IoU(const QImage& img, COLORREF colour, PointArrays a, double s, double dx, const PixelMap& m, int ink,
           long* area = nullptr) {
  for (size_t i = 0; i < a.x.size(); ++i) {
    a.x[i] = static_cast<float>(a.x[i] * s + dx);
    a.y[i] = static_cast<float>(a.y[i] * s);
  }
  const int w = img.width(), h = img.height();
  contourcheck::test::FreeTypeOracle ft;
  contourcheck::test::FtOutline o(a, 64.0 * m.scale, 64.0 * (m.x0 + 0.5), 64.0 * (h - m.y0 - 0.5));
  std::vector<unsigned char> buf(static_cast<size_t>(w) * h);
  FT_Bitmap bm{};
  bm.rows = h, bm.width = w, bm.pitch = w, bm.buffer = buf.data();
  bm.num_grays = 256, bm.pixel_mode = FT_PIXEL_MODE_GRAY;
  FT_Outline_Get_Bitmap(ft.library(), &o.outline, &bm);
  const QRgb want = qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour));
  long both = 0, either = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool ours = img.pixel(x, y) == want;
      const bool theirs = buf[static_cast<size_t>(y) * w + x] >= ink;
      both += ours && theirs;
      either += ours || theirs;
    }
  if (area) *area = either;
  return either ? static_cast<double>(both) / either : 0.0;
}

class ViewBackgrounds : public ::testing::Test {
 protected:
  void SetUp() override {
    drv = std::make_unique<EditorDriver>();
    GlimretSettings& app = glimret::Settings();
    saved = {app.CurrentFormat, app.ZKBackgroundCharNum, app.SCBackgroundCharNum, app.BEBackgroundCharNum};
  }
  void TearDown() override {
    GlimretSettings& app = glimret::Settings();
    app.CurrentFormat = saved[0], app.ZKBackgroundCharNum = saved[1];
    app.SCBackgroundCharNum = saved[2], app.BEBackgroundCharNum = saved[3];
    drv.reset();
  }
  ViewCharEditor* Open(const std::string& font, int number) {
    doc = drv->OpenFont(drv->CopyOf(font, "bg_" + std::to_string(++files) + ".be"));
    if (doc == nullptr) return nullptr;
    ViewCharEditor* ed = drv->OpenEditor(doc, number);
    if (ed != nullptr) {
      PlainSettings(ed->m_settings);
      ed->m_displayMode = 0;
    }
    return ed;
  }
  // Select Background (32856) with the stored file of `format`, choosing
  // character `number` in dialog 129; `onOff` answers dialog 162.
  void SelectBackground(ViewCharEditor* ed, int format, const std::string& file, int number, int onOff = IDOK) {
    GlimretSettings& app = glimret::Settings();
    app.CurrentFormat = format;
    char* name = format == chared::kFormatSC ? app.SCBackgroundFileName
                 : format == chared::kFormatBE ? app.BEBackgroundFileName
                                                : app.ZKBackgroundFileName;
    std::snprintf(name, 260, "%s", file.c_str());
    T::ExpectModal([number](T::DialogDriver& d) {
      d.SelectString(1003, std::to_string(number));
      T::Pump(20);
      d.Click(IDOK);
    });
    T::ExpectModal([onOff](T::DialogDriver& d) { d.Click(onOff); });
    drv->Command(ed, ViewCharEditor::kCmdSelectBackground);
  }
  // Centres the view on the middle of the em at `zoom` thousandths.
  void Frame(ViewCharEditor* ed, int zoom) {
    ed->SetZoom(zoom);
    const int z = ed->m_display->m_zoom;
    const CPoint page(MulDiv(ed->BodySize() / 2 + ed->m_originX, z, 1000),
                      MulDiv(static_cast<int>(ed->m_pageExtent) - ed->m_originY - ed->BodySize() / 3, z, 1000));
    ed->CenterOnPagePoint(page);
  }
  // Grabs the backgrounds alone: the working character's points are left
  // out for the grab (its header and lines, which the placement reads, stay).
  QImage GrabBackgrounds(ViewCharEditor* ed) {
    ZKCharData w = ed->m_workChar;
    ed->m_workChar = Silhouette(w);
    QImage img = drv->Grab(ed);
    ed->m_workChar = w;
    return img;
  }

  std::unique_ptr<EditorDriver> drv;
  CGlimretDoc* doc = nullptr;
  int files = 0;
  std::array<int, 4> saved{};
};

// A ZK background of body 1000 chosen in a document of body 15000: scaled by
// 15 on its first paint only, placed by each mode against the character and
// drawn where FreeType draws lmr10's glyph at that scale and place.
TEST_F(ViewBackgrounds, ZKBackgroundScaledOncePlacedByEachModeMatchesFreeType) {
  const std::string doc15 = Lmr10AtFifteenThousand(), zk = contourcheck::test::zk_font("lmr10");
  ASSERT_FALSE(doc15.empty());
  ASSERT_FALSE(zk.empty());
  const int a = NumberOf("lmr10", "a"), o = NumberOf("lmr10", "o");
  ViewCharEditor* ed = Open(doc15, a);
  ASSERT_NE(ed, nullptr);
  ASSERT_EQ(ed->BodySize(), 15000);
  ed->m_zkBackground.m_nAlignMode = 12;  // placed before: chosen anew, it is placed again
  SelectBackground(ed, chared::kFormatZK, zk, o);
  EXPECT_TRUE(UnitFree());
  ASSERT_EQ(ed->m_zkBackground.Number(), o);
  // Chosen with its mode below 10 and the scale pending; the first paint
  // (the command's repaint, or the grab) applies both.
  drv->Grab(ed);
  EXPECT_EQ(ed->m_zkBackground.m_nAlignMode, 12);
  EXPECT_FLOAT_EQ(ed->m_zkBackground.m_fXScale, 1.0f);
  EXPECT_EQ(ed->m_bgKind, chared::kKindZK);
  EXPECT_EQ(ed->m_backgrounds.m_bgLayers.size(), 1u);
  EXPECT_STREQ(glimret::Settings().ZKBackgroundFileName, zk.c_str());
  EXPECT_EQ(glimret::Settings().CurrentFormat, chared::kFormatZK);

  const ZKCharData ref = ReadGlyph(chared::test::Lmr10(), o);
  const int opening = ed->m_display->m_zoom;
  for (int mode : {2, 0, 1, 3, 4}) {
    if (mode != 2) ed->m_zkBackground.m_nAlignMode = mode;  // 2: as chosen and placed
    Frame(ed, opening);
    drv->Grab(ed);  // the placing paint
    EXPECT_EQ(ed->m_zkBackground.m_nAlignMode, mode + 10);
    EXPECT_FLOAT_EQ(ed->m_zkBackground.m_fXScale, 1.0f);
    const PointArrays placed = PointsOf(ed->m_zkBackground.m_char);
    const QImage img = GrabBackgrounds(ed);
    EXPECT_EQ(PointsOf(ed->m_zkBackground.m_char).x, placed.x) << "a repaint moved the background";
    long area = 0;
    const double iou =
        IoU(img, kZKColour, PointsOf(ref), 15, ExpectedShift(mode, ref, 15, ed->m_workChar), MapOf(ed), 1, &area);
    ASSERT_GT(area, 500) << "mode " << mode;
    EXPECT_GE(iou, 0.95) << "mode " << mode;
  }
  // The editor as a user sees it: the character over its placed background.
  std::filesystem::create_directories(ORL_BINARY_DIR "/test-output");
  EXPECT_TRUE(drv->SavePng(ed, ORL_BINARY_DIR "/test-output/editor_zk_background.png"));
  // Side bearings scaled with the points (truncated): within a source unit.
  EXPECT_NEAR(ed->m_zkBackground.m_char.SignedWord(ZKCharData::kLeftSideBearing),
              15.0 * ref.SignedWord(ZKCharData::kLeftSideBearing), 15.0);
}

long CountOf(const QImage& img, COLORREF c) {
  const QRgb want = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
  long n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) == want;
  return n;
}

// A BE background of body 1000 in a DejaVu Sans editor (body 2048): scaled
// by the ratio of the bodies once, placed by each mode, drawn where FreeType
// draws the glyph. Its marks take the mark colours; the corner marks of a
// ZK background take the background colour instead.
// Shown as an outline, a ZK background in its yellow is drawn with a stroke
// three pixels wide: the rows across the sides of lmr10's "o" cross runs of
// yellow at least three pixels long.
TEST_F(ViewBackgrounds, AnOutlinedBackgroundIsDrawnThreePixelsWide) {
  const std::string doc15 = Lmr10AtFifteenThousand(), zk = contourcheck::test::zk_font("lmr10");
  ASSERT_FALSE(doc15.empty());
  ASSERT_FALSE(zk.empty());
  ViewCharEditor* ed = Open(doc15, NumberOf("lmr10", "a"));
  ASSERT_NE(ed, nullptr);
  SelectBackground(ed, chared::kFormatZK, zk, NumberOf("lmr10", "o"));
  ed->m_displayMode = DisplayOutline;
  ed->m_settings.colours.BackgroundZK = 0x00FFFF;
  const QImage img = GrabBackgrounds(ed);
  std::filesystem::create_directories(ORL_BINARY_DIR "/test-output");
  img.save(ORL_BINARY_DIR "/test-output/editor_zk_background_outline.png");
  std::vector<int> runs;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0, run = 0; x <= img.width(); ++x) {
      const bool yellow = x < img.width() && img.pixel(x, y) == qRgb(255, 255, 0);
      if (yellow) ++run;
      else if (run > 0) runs.push_back(run), run = 0;
    }
  ASSERT_GT(runs.size(), 100u);
  std::sort(runs.begin(), runs.end());
  EXPECT_GE(runs[runs.size() / 4], 3);  // three quarters of the runs
  EXPECT_LE(runs[runs.size() / 2], 5);  // and no heavier than a stroke of three
}

TEST_F(ViewBackgrounds, BEBackgroundOfAnotherBodyAndTheMarksOfBoth) {
  const std::string zk = contourcheck::test::zk_font("lmr10");
  ASSERT_FALSE(zk.empty());
  const int H = NumberOf("lmr10", "H");
  ViewCharEditor* ed = Open(chared::test::DejaVuSans(), NumberOf("DejaVuSans", "a"));
  ASSERT_NE(ed, nullptr);
  SelectBackground(ed, chared::kFormatBE, chared::test::Lmr10(), H);
  EXPECT_TRUE(UnitFree());
  ASSERT_EQ(ed->m_beBackground.Number(), H);
  EXPECT_EQ(ed->m_bgKind, chared::kKindBE);
  const double r = 2048.0 / 1000.0;
  const ZKCharData ref = ReadGlyph(chared::test::Lmr10(), H);
  const int opening = ed->m_display->m_zoom;
  for (int mode : {0, 1, 2, 3, 4}) {
    ed->m_beBackground.m_nAlignMode = mode;
    Frame(ed, opening);
    drv->Grab(ed);
    EXPECT_EQ(ed->m_beBackground.m_nAlignMode, mode + 10);
    long area = 0;
    const double iou = IoU(GrabBackgrounds(ed), kZKColour, PointsOf(ref), r, ExpectedShift(mode, ref, r, ed->m_workChar),
                           MapOf(ed), 1, &area);
    ASSERT_GT(area, 500) << "mode " << mode;
    EXPECT_GE(iou, 0.95) << "mode " << mode;
  }
  DisplayColours& c = ed->m_settings.colours;
  c.StartColor = RGB(255, 0, 255), c.CornerColor = RGB(255, 0, 0);
  c.CurveColor = RGB(0, 200, 200), c.TangentColor = RGB(200, 200, 0);
  struct Case {
    bool zkBackground;
    bool cornersInTheirColour;
  } cases[] = {{false, true}, {true, false}};
  for (const Case& k : cases) {
    chared::COutlineBackgroundChar& bg =
        k.zkBackground ? static_cast<chared::COutlineBackgroundChar&>(ed->m_zkBackground) : ed->m_beBackground;
    ed->m_beBackground.m_bShown = !k.zkBackground;
    if (k.zkBackground) {
      ASSERT_TRUE(chared::ReadOutlineBackground(zk, chared::kFormatZK, H, &bg.m_char, nullptr));
      bg.m_nAlignMode = 0;
    }
    bg.m_bShown = bg.m_bMarksShown = 1;
    const QImage img = GrabBackgrounds(ed);
    EXPECT_GT(CountOf(img, kZKColour), 500) << k.zkBackground;
    EXPECT_GT(CountOf(img, c.CurveColor), 0) << k.zkBackground;
    EXPECT_EQ(CountOf(img, c.CornerColor) > 0, k.cornersInTheirColour) << k.zkBackground;
    bg.m_bMarksShown = 0;
    EXPECT_EQ(CountOf(GrabBackgrounds(ed), c.CurveColor), 0) << k.zkBackground;
  }
}

// The next character shows the background of its number from the same font,
// scaled and placed again; a number the background font lacks keeps the old
// background, placed against the new character.
TEST_F(ViewBackgrounds, NextCharacterReloadsAndAMissingNumberKeepsTheBackground) {
  const std::string doc15 = Lmr10AtFifteenThousand(), zk = contourcheck::test::zk_font("lmr10");
  ASSERT_FALSE(doc15.empty());
  ASSERT_FALSE(zk.empty());
  const int a = NumberOf("lmr10", "a"), b = NumberOf("lmr10", "b");
  ViewCharEditor* ed = Open(doc15, a);
  ASSERT_NE(ed, nullptr);
  SelectBackground(ed, chared::kFormatZK, zk, a);
  ASSERT_EQ(ed->m_zkBackground.Number(), a);
  ed->m_zkBackground.m_nAlignMode = 3;
  Frame(ed, ed->m_display->m_zoom);
  drv->Grab(ed);
  ASSERT_EQ(ed->m_zkBackground.m_nAlignMode, 13);

  struct Step {
    int number;      // of the working character
    int background;  // expected background number
  } steps[] = {{b, b}, {kMissingNumber, b}};
  for (const Step& s : steps) {
    ASSERT_TRUE(ed->LoadCharacter(PositionOf(doc, s.number))) << s.number;
    EXPECT_TRUE(UnitFree());
    EXPECT_EQ(ed->m_zkBackground.Number(), s.background);
    EXPECT_EQ(ed->m_zkBackground.m_nAlignMode, 3);
    const QImage first = drv->Grab(ed);
    const QImage img = GrabBackgrounds(ed);
    const ZKCharData ref = ReadGlyph(chared::test::Lmr10(), s.background);
    long area = 0;
    EXPECT_GE(IoU(img, kZKColour, PointsOf(ref), 15, ExpectedShift(3, ref, 15, ed->m_workChar), MapOf(ed), 1, &area),
              0.95)
        << "character " << s.number;
    EXPECT_GT(area, 500);
    EXPECT_NEAR(ed->m_zkBackground.m_char.SignedWord(ZKCharData::kXMin), ed->m_workChar.SignedWord(ZKCharData::kXMin),
                1.0);
  }
}

// An SC background (lmr10 through the SC tool) in a DejaVu Sans editor: at
// every paint placed anew by its mode at the ratio of the bodies, drawn where
// FreeType fills lmr10's glyph; its data never changes; the next character
// reads the SC character of its number.
TEST_F(ViewBackgrounds, SCBackgroundPlacedAtEveryPaintMatchesFreeType) {
  const std::string sc = ScFromLmr10();
  ASSERT_FALSE(sc.empty());
  const int a = NumberOf("DejaVuSans", "a"), g = NumberOf("lmr10", "g");
  ViewCharEditor* ed = Open(chared::test::DejaVuSans(), a);
  ASSERT_NE(ed, nullptr);
  SelectBackground(ed, chared::kFormatSC, sc, g);
  EXPECT_TRUE(UnitFree());
  ASSERT_TRUE(ed->m_scBackground.Defined());
  ASSERT_EQ(ed->m_scBackground.Number(), g);
  EXPECT_EQ(ed->m_bgKind, chared::kKindNone);
  EXPECT_EQ(ed->m_scBackground.m_bShown, 1);
  const double r = 2048.0 / 1000.0;
  const ZKCharData ref = ReadGlyph(chared::test::Lmr10(), g);
  const std::uint8_t* before = static_cast<const std::uint8_t*>(GlobalLock(ed->m_scBackground.m_char.m_hPoints));
  const std::vector<std::uint8_t> data(before, before + GlobalSize(ed->m_scBackground.m_char.m_hPoints));
  GlobalUnlock(ed->m_scBackground.m_char.m_hPoints);
  const int opening = ed->m_display->m_zoom;
  for (int zoom : {opening, opening * 2}) {
    for (int mode = 0; mode <= 4; ++mode) {
      ed->m_scBackground.m_nAlignMode = mode;
      Frame(ed, zoom);
      const QImage img = GrabBackgrounds(ed);
      long area = 0;
      const double iou =
          IoU(img, kSCColour, PointsOf(ref), r, ExpectedShift(mode, ref, r, ed->m_workChar, 1), MapOf(ed), 128, &area);
      ASSERT_GT(area, 500) << "mode " << mode;
      EXPECT_GE(iou, 0.95) << "mode " << mode << " zoom " << zoom;
      EXPECT_EQ(ed->m_scBackground.m_nAlignMode, mode);  // an SC mode stays as chosen
    }
  }
  std::filesystem::create_directories(ORL_BINARY_DIR "/test-output");
  Frame(ed, opening);
  EXPECT_TRUE(drv->SavePng(ed, ORL_BINARY_DIR "/test-output/editor_sc_background.png"));
  const std::uint8_t* after = static_cast<const std::uint8_t*>(GlobalLock(ed->m_scBackground.m_char.m_hPoints));
  EXPECT_TRUE(std::equal(data.begin(), data.end(), after));
  GlobalUnlock(ed->m_scBackground.m_char.m_hPoints);
  // The next character: the SC character of its number.
  const int b = NumberOf("DejaVuSans", "b");
  SCCharData probe;
  const bool held = chared::ReadSCBackground(sc, b, &probe, nullptr);
  ASSERT_TRUE(ed->LoadCharacter(PositionOf(doc, b)));
  EXPECT_TRUE(UnitFree());
  EXPECT_EQ(ed->m_scBackground.Number(), held ? b : g);
}

// The Scale/Shift SC tool frames the SC character where it is drawn: its
// tracker box holds every SC pixel of the paint and no more than the edge
// pixels beyond, also after the background was scaled and moved.
TEST_F(ViewBackgrounds, SCTrackerBoxFramesTheDrawnBackground) {
  const std::string sc = ScFromLmr10();
  ASSERT_FALSE(sc.empty());
  const int a = NumberOf("DejaVuSans", "a"), g = NumberOf("lmr10", "g");
  ViewCharEditor* ed = Open(chared::test::DejaVuSans(), a);
  ASSERT_NE(ed, nullptr);
  SelectBackground(ed, chared::kFormatSC, sc, g);
  ASSERT_TRUE(ed->m_scBackground.Defined());
  for (const auto& [xs, dx] : {std::pair{1.0f, 0.0f}, std::pair{1.5f, 120.0f}}) {
    SCOPED_TRACE(xs);
    ed->m_scBackground.m_fXScale = xs;
    ed->m_scBackground.m_fXOffset = dx;
    Frame(ed, ed->m_display->m_zoom);
    const QImage img = GrabBackgrounds(ed);
    QRect ink;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if ((img.pixel(x, y) & 0xFFFFFF) == ((GetRValue(kSCColour) << 16) | (GetGValue(kSCColour) << 8) | GetBValue(kSCColour)))
          ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty());
    drv->Command(ed, chared::kToolArrow);
    drv->Command(ed, chared::kToolScaleShiftSC);
    const CRect box = ed->m_trackerRect;
    ASSERT_FALSE(box.IsRectEmpty());
    EXPECT_LE(std::abs(box.left - ink.left()), 2);
    EXPECT_LE(std::abs(box.right - (ink.right() + 1)), 2);
    EXPECT_LE(std::abs(box.top - ink.top()), 2);
    EXPECT_LE(std::abs(box.bottom - (ink.bottom() + 1)), 2);
  }
  // Shift under the tool turns the SC background by the Rotation dialog's
  // angle; Cancel keeps it.
  T::ExpectModal([](T::DialogDriver& d) { d.SetText(1033, "30"), d.Click(IDOK); });
  ed->SendMessage(WM_KEYDOWN, VK_SHIFT, 0);
  EXPECT_FLOAT_EQ(ed->m_scBackground.m_fAngle, 30.0f);
  T::ExpectModal([](T::DialogDriver& d) { d.SetText(1033, "45"), d.Click(IDCANCEL); });
  ed->SendMessage(WM_KEYDOWN, VK_SHIFT, 0);
  EXPECT_FLOAT_EQ(ed->m_scBackground.m_fAngle, 30.0f);
  drv->Command(ed, chared::kToolArrow);
}

// Unit 18 is free after every path through the selection dialogs, and each
// path leaves the holder as the commands promise.
TEST_F(ViewBackgrounds, UnitEighteenIsFreeAfterEveryDialogPath) {
  const std::string be = chared::test::Lmr10(), zk = contourcheck::test::zk_font("lmr10");
  ASSERT_FALSE(be.empty());
  ASSERT_FALSE(zk.empty());
  const int a = NumberOf("lmr10", "a");
  auto closeUp = [](T::DialogDriver& d, int format) {
    d.Select(1000, format);
    d.Window().SendMessage(WM_COMMAND, MAKEWPARAM(1000, CBN_CLOSEUP), 0);
  };
  struct Case {
    const char* what;
    std::function<void(T::DialogDriver&)> dlg129;
    int dlg162;       // 0: not expected
    int box;          // answer to "Different Background Format?", 0: none
    bool loaded;      // the ZK holder holds the character afterwards
    int shown, kind;  // afterwards
  } cases[] = {
      {"OK, then OK", [](T::DialogDriver& d) { d.SelectString(1003, "5"), d.Click(IDOK); }, IDOK, 0, true, 1,
       chared::kKindZK},
      {"OK, then Cancel", [](T::DialogDriver& d) { d.SelectString(1003, "5"), d.Click(IDOK); }, IDCANCEL, 0, true, 1,
       chared::kKindNone},
      {"Cancel", [](T::DialogDriver& d) { d.SelectString(1003, "5"), d.Click(IDCANCEL); }, 0, 0, false, 0,
       chared::kKindNone},
      {"format change kept, Cancel",
       [&](T::DialogDriver& d) { closeUp(d, chared::kFormatBE), d.Click(IDCANCEL); }, 0, IDCANCEL, false, 0,
       chared::kKindNone},
      {"format change taken, Cancel",
       [&](T::DialogDriver& d) { closeUp(d, chared::kFormatBE), d.Click(IDCANCEL); }, 0, IDOK, false, 0,
       chared::kKindNone},
      {"other file, OK",
       [](T::DialogDriver& d) {
         d.Click(1002);
         d.SelectString(1003, "7");
         d.Click(IDOK);
       },
       IDOK, 0, true, 1, chared::kKindZK},
  };
  for (const Case& c : cases) {
    ViewCharEditor* ed = Open(be, a);
    ASSERT_NE(ed, nullptr) << c.what;
    GlimretSettings& app = glimret::Settings();
    app.CurrentFormat = chared::kFormatZK;
    std::snprintf(app.ZKBackgroundFileName, 260, "%s", zk.c_str());
    T::ScriptedFileDialogs files({orl::gui::FileDialogAnswer{true, {zk}, 1}});
    orl::MessageBoxRecorder boxes({c.box ? c.box : IDOK});
    bool openWhileRunning = false;
    T::ExpectModal([&](T::DialogDriver& d) {
      openWhileRunning = !UnitFree();
      c.dlg129(d);
    });
    if (c.dlg162) T::ExpectModal([&](T::DialogDriver& d) { d.Click(c.dlg162); });
    drv->Command(ed, ViewCharEditor::kCmdSelectBackground);
    EXPECT_TRUE(openWhileRunning) << c.what;
    EXPECT_TRUE(UnitFree()) << c.what;
    EXPECT_EQ(boxes.boxes().size(), c.box ? 1u : 0u) << c.what;
    EXPECT_EQ(ed->m_zkBackground.Defined(), c.loaded) << c.what;
    EXPECT_EQ(ed->m_zkBackground.m_bShown, c.shown) << c.what;
    EXPECT_EQ(ed->m_bgKind, c.kind) << c.what;
    // Background on/off, cancelled: nothing changes, the unit stays free;
    // with no background defined it refuses with its message instead.
    orl::MessageBoxRecorder onOffBoxes;
    if (c.loaded) T::ExpectModal([](T::DialogDriver& d) { d.Click(IDCANCEL); });
    drv->Command(ed, ViewCharEditor::kCmdBackgroundOnOff);
    EXPECT_EQ(onOffBoxes.boxes().size(), c.loaded ? 0u : 1u) << c.what;
    EXPECT_TRUE(UnitFree()) << c.what;
    EXPECT_EQ(ed->m_zkBackground.m_bShown, c.shown) << c.what;
    ed->GetCharFrame()->DestroyWindow();
  }
}

// A background font without characters: dialog 129 lists nothing and reads
// nothing; its OK leaves no background defined, so Background on/off
// refuses with its message; the paint draws no background and the unit is
// free.
TEST_F(ViewBackgrounds, FontWithoutCharactersGivesNoBackground) {
  const std::string empty = contourcheck::test::ScratchFonts::get().file("empty-bg.be");
  {
    orl::rws::RecordFont f(contourcheck::test::kWriteUnit, 30000);
    ASSERT_EQ(f.create(empty, "empty", "be"), 0);
    f.header()[60] = 1000;
    ASSERT_EQ(f.save(), 0);
    ASSERT_EQ(f.close(), 0);
  }
  ViewCharEditor* ed = Open(chared::test::Lmr10(), NumberOf("lmr10", "a"));
  ASSERT_NE(ed, nullptr);
  GlimretSettings& app = glimret::Settings();
  app.CurrentFormat = chared::kFormatBE;
  std::snprintf(app.BEBackgroundFileName, 260, "%s", empty.c_str());
  int items = -1;
  T::ExpectModal([&](T::DialogDriver& d) {
    items = static_cast<CListBox*>(d.Window().GetDlgItem(1003))->GetCount();
    d.Click(IDOK);
  });
  orl::MessageBoxRecorder boxes;
  drv->Command(ed, ViewCharEditor::kCmdSelectBackground);
  EXPECT_EQ(items, 0);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "Background character has not  been defined. Define the background char first.");
  EXPECT_FALSE(ed->m_beBackground.Defined());
  EXPECT_TRUE(UnitFree());
  const QImage img = drv->Grab(ed);
  long coloured = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) coloured += img.pixel(x, y) == qRgb(0, 0, 255);
  EXPECT_EQ(coloured, 0);
}

// The enabled state an update handler gives.
struct UpdateProbe : CCmdUI {
  bool enabled = true;
  void Enable(BOOL on) override { enabled = on != FALSE; }
};

// Copy, Replace and Paste with their update rules, one undo step each;
// Ctrl+B hides the ZK and SC backgrounds together and shows the SC one again
// only when it was shown with the others; the menu's keys reach the commands.
TEST_F(ViewBackgrounds, BackgroundCommandsAndTheirUpdateRules) {
  const int a = NumberOf("lmr10", "a");
  ViewCharEditor* ed = Open(chared::test::Lmr10(), a);
  ASSERT_NE(ed, nullptr);
  auto enabled = [&](void (ViewCharEditor::*handler)(CCmdUI*)) {
    UpdateProbe p;
    (ed->*handler)(&p);
    return p.enabled;
  };
  // Never loaded: Replace and Paste are disabled and do nothing.
  EXPECT_FALSE(enabled(&ViewCharEditor::OnUpdateReplaceByBackground));
  EXPECT_FALSE(enabled(&ViewCharEditor::OnUpdatePasteFromBackground));
  EXPECT_TRUE(enabled(&ViewCharEditor::OnUpdateCopyIntoBackground));
  const PointArrays original = PointsOf(ed->m_workChar);
  drv->Command(ed, ViewCharEditor::kCmdReplaceByBackground);
  drv->Command(ed, ViewCharEditor::kCmdPasteFromBackground);
  EXPECT_FALSE(ed->CanUndo());
  EXPECT_EQ(PointsOf(ed->m_workChar).x, original.x);

  drv->Command(ed, ViewCharEditor::kCmdCopyIntoBackground);
  EXPECT_EQ(ed->m_bgKind, chared::kKindBE);
  EXPECT_EQ(ed->m_beBackground.m_bShown, 1);
  EXPECT_EQ(ed->m_beBackground.m_strFontFile, std::string(doc->m_strFilePath.GetString()));
  EXPECT_TRUE(enabled(&ViewCharEditor::OnUpdateReplaceByBackground));
  ASSERT_TRUE(ed->PushUndo());
  Molvar_ShiftChar(&ed->m_workChar, 40.0f, 0.0f);
  drv->Command(ed, ViewCharEditor::kCmdReplaceByBackground);
  EXPECT_EQ(PointsOf(ed->m_workChar).x, original.x);
  drv->Command(ed, chared::kCmdUndo);
  EXPECT_NE(PointsOf(ed->m_workChar).x, original.x);  // one step back: the shifted character
  drv->Command(ed, chared::kCmdUndo);
  EXPECT_EQ(PointsOf(ed->m_workChar).x, original.x);
  drv->Command(ed, ViewCharEditor::kCmdPasteFromBackground);
  EXPECT_EQ(ed->m_workChar.PointCount(), 2 * original.x.size());
  drv->Command(ed, chared::kCmdUndo);
  EXPECT_EQ(ed->m_workChar.PointCount(), original.x.size());
  // An empty character cannot be copied.
  ed->m_workChar = Silhouette(ed->m_workChar);
  EXPECT_FALSE(enabled(&ViewCharEditor::OnUpdateCopyIntoBackground));

  // Ctrl+B with ZK and SC shown and the kind ZK.
  const std::string sc = ScFromLmr10();
  ASSERT_FALSE(sc.empty());
  ASSERT_TRUE(chared::ReadSCBackground(sc, a, &ed->m_scBackground.m_char, ed->m_scBackground.m_scHeader));
  ed->m_zkBackground.m_char = ReadGlyph(chared::test::Lmr10(), a);
  struct Case {
    int withOthers;
    int scShownAfterSecond;
  } cases[] = {{1, 1}, {0, 0}};
  for (const Case& c : cases) {
    ed->m_bgKind = chared::kKindZK;
    ed->m_zkBackground.m_bShown = ed->m_scBackground.m_bShown = 1;
    ed->m_scWithOthers = c.withOthers;
    drv->Command(ed, ViewCharEditor::kCmdToggleBackgrounds);
    EXPECT_EQ(ed->m_zkBackground.m_bShown, 0);
    EXPECT_EQ(ed->m_scBackground.m_bShown, 0);
    drv->Command(ed, ViewCharEditor::kCmdToggleBackgrounds);
    EXPECT_EQ(ed->m_zkBackground.m_bShown, 1);
    EXPECT_EQ(ed->m_scBackground.m_bShown, c.scShownAfterSecond) << c.withOthers;
  }
  // The keys of the menu: Ctrl+B hides the ZK background again.
  ASSERT_TRUE(drv->Main()->LoadAccelTable(MAKEINTRESOURCE(glimret::kAccelMain)));
  drv->HoldKey(ed, VK_CONTROL);
  drv->Key(ed, 'B');
  drv->ReleaseKey(ed, VK_CONTROL);
  EXPECT_EQ(ed->m_zkBackground.m_bShown, 0);
  // Ctrl+Alt+V pastes the BE background into the (now empty) character.
  drv->HoldKey(ed, VK_CONTROL);
  drv->HoldKey(ed, VK_MENU);
  drv->Key(ed, 'V');
  drv->ReleaseKey(ed, VK_MENU);
  drv->ReleaseKey(ed, VK_CONTROL);
  EXPECT_EQ(ed->m_workChar.PointCount(), original.x.size());
  EXPECT_TRUE(UnitFree());
}

std::string Slurp(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The EPS commands with their dialogs: Export (dialog 521, then the file
// choice) writes the file; Import merges it as one undo step with the points
// of the exported character; cancelled dialogs and missing converters change
// nothing, each as the failure table says.
TEST_F(ViewBackgrounds, EpsCommandsThroughTheirDialogs) {
  const int g = NumberOf("lmr10", "g");
  ViewCharEditor* ed = Open(chared::test::Lmr10(), g);
  ASSERT_NE(ed, nullptr);
  const PointArrays original = PointsOf(ed->m_workChar);
  const std::string eps = contourcheck::test::ScratchFonts::get().file("view-g.eps");
  std::filesystem::remove(eps);
  auto exportAs = [&](const std::string& library, bool dialogOk, bool fileOk) {
    ed->m_epsExportLibrary = library;
    T::ExpectModal([dialogOk](T::DialogDriver& d) {
      d.SetText(1008, "100");
      d.Click(dialogOk ? IDOK : IDCANCEL);
    });
    T::ScriptedFileDialogs files;
    if (fileOk) files.Push(orl::gui::FileDialogAnswer{true, {eps}, 1});
    else files.Push(orl::gui::FileDialogAnswer{false, {}, 1});
    drv->Command(ed, ViewCharEditor::kCmdEpsExport);
    return files.Asked().size();
  };
  struct ExportCase {
    const char* library;
    bool dialogOk, fileOk;
    size_t asked;
    const char* message;  // nullptr: none
    bool written;
  } exports[] = {
      {"Rakvin.DLL", false, true, 0, nullptr, false},
      {"Rakvin.DLL", true, false, 1, nullptr, false},
      {"NoSuchConverter.DLL", true, true, 1, "EPS Export DLL not available!", false},
      {"Uldren.DLL", true, true, 1, "Error during conversion into EPS !", false},  // lacks Rakvin_Convert
      {"Rakvin.DLL", true, true, 1, nullptr, true},
  };
  for (const ExportCase& c : exports) {
    orl::MessageBoxRecorder boxes;
    EXPECT_EQ(exportAs(c.library, c.dialogOk, c.fileOk), c.asked) << c.library;
    ASSERT_EQ(boxes.boxes().size(), c.message ? 1u : 0u) << c.library;
    if (c.message) EXPECT_EQ(boxes.boxes()[0].text, c.message);
    EXPECT_EQ(std::filesystem::exists(eps), c.written) << c.library << " " << c.dialogOk << c.fileOk;
  }
  ASSERT_NE(Slurp(eps).find("%%BoundingBox"), std::string::npos);
  EXPECT_FALSE(ed->CanUndo());
  EXPECT_EQ(ed->m_improveMarks, nullptr);

  struct ImportCase {
    const char* library;
    bool fileOk;
    const char* message;
    bool merged;
  } imports[] = {
      {"Uldren.DLL", false, nullptr, false},
      {"NoSuchConverter.DLL", true, nullptr, false},
      {"Rakvin.DLL", true, "No Function", false},  // lacks Uldren_EPSBE
      {"Uldren.DLL", true, nullptr, true},
  };
  for (const ImportCase& c : imports) {
    ed->m_epsImportLibrary = c.library;
    orl::MessageBoxRecorder boxes;
    T::ScriptedFileDialogs files({orl::gui::FileDialogAnswer{c.fileOk, c.fileOk ? std::vector<std::string>{eps}
                                                                                : std::vector<std::string>{},
                                                             1}});
    drv->Command(ed, ViewCharEditor::kCmdEpsImport);
    ASSERT_EQ(files.Asked().size(), 1u);
    EXPECT_EQ(files.Asked()[0].kind, orl::gui::FileDialogRequest::kOpen);
    ASSERT_EQ(boxes.boxes().size(), c.message ? 1u : 0u) << c.library;
    if (c.message) EXPECT_EQ(boxes.boxes()[0].text, c.message);
    EXPECT_EQ(ed->m_workChar.PointCount(), (c.merged ? 2 : 1) * original.x.size()) << c.library;
    EXPECT_EQ(ed->CanUndo(), c.merged) << c.library;
  }
  // The imported contours follow the existing ones: the exported points, up
  // to one shift, within 0.01 units.
  const PointArrays both = PointsOf(ed->m_workChar);
  const size_t n = original.x.size();
  const float dx = both.x[n] - original.x[0], dy = both.y[n] - original.y[0];
  for (size_t i = 0; i < n; ++i) {
    EXPECT_NEAR(both.x[n + i] - dx, original.x[i], 0.01) << i;
    EXPECT_NEAR(both.y[n + i] - dy, original.y[i], 0.01) << i;
  }
  drv->Command(ed, chared::kCmdUndo);
  EXPECT_EQ(PointsOf(ed->m_workChar).x, original.x);
  EXPECT_FALSE(ed->CanUndo());
}

}  // namespace
