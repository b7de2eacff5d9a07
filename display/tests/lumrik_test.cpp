// Lumrik: flattening, curve sections, character drawing, layers and the
// exported names.
#include <gtest/gtest.h>

#include <QImage>
#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "display/lumrik.h"
#include "memory/haspin/haspin.h"
#include "memory/haspin/haspin_data.h"
#include "memory/haspin/raster_tables.h"
#include "platform/core/msgbox.h"
#include "platform/gui/harness.h"
#include "display/tests/char_builder.h"

namespace {

using namespace lumrik_test;

// The counts block holds one 32-bit entry per polygon, so p.polygons sets how much is read. The
// values are copied out before GlobalUnlock, because the pointer only holds while the block is
// locked.
std::vector<int> Counts(DisplayParameter& p) {
  auto* c = static_cast<std::int32_t*>(GlobalLock(p.counts));
  std::vector<int> out(c, c + p.polygons);
  GlobalUnlock(p.counts);
  return out;
}

// Coordinates lie interleaved as x, y pairs of floats. p.used counts points and not floats, so
// point i sits at entries 2i and 2i + 1.
std::vector<std::array<float, 2>> Points(DisplayParameter& p) {
  auto* f = static_cast<float*>(GlobalLock(p.points));
  std::vector<std::array<float, 2>> out;
  for (int i = 0; i < p.used; ++i) out.push_back({f[2 * i], f[2 * i + 1]});
  GlobalUnlock(p.points);
  return out;
}

// A cubic section is flattened into 32 steps. ACCA gives its start plus 32 points, 33 in all,
// which the table writes as 4 pattern points + 29. ACCACCAA gives 1 + 32 + 32 + 1 = 66, or 8 + 2 *
// 29. A run of one or three control points is no cubic and adds only its end point.
TEST(LumrikFlatten, PointCountsOfRanges) {
  struct Case {
    const char* pattern;
    int expected;
  };
  const Case cases[] = {
      {"A", 1},                  // one point, one polygon of one point
      {"ACCA", 4 + 29},          // one cubic section
      {"ACCACCAA", 8 + 2 * 29},  // N + 29 m
      {"ACA", 2},                // one control point: a straight step
      {"ACCCA", 2},              // three control points: a straight step
      {"AACC", 3},               // ends on a control point: that point appended unchanged
      {"ACCS", 3},               // two controls then a start: the second control, then the start
  };
  for (const Case& c : cases) {
    auto ch = MakeChar({Pattern(c.pattern)});
    DisplayParameter p{};
    Lumrik_InitDisplayParameter(&p);
    p.scaleX = p.scaleY = 1.0f;
    // Ranges are inclusive, so the last index is the pattern's length less one: 3 for ACCA, whose
    // final x is then expected at 30.
    const int last = static_cast<int>(std::string(c.pattern).size()) - 1;
    Lumrik_CreateXYContourCoord(ch.get(), 0, last, 0, last, &p);
    EXPECT_EQ(p.polygons, 1) << c.pattern;
    EXPECT_EQ(p.used, c.expected) << c.pattern;
    EXPECT_EQ(Counts(p), std::vector<int>{c.expected}) << c.pattern;
    // The global counter must agree with p.used after a call that makes a single polygon.
    EXPECT_EQ(iCountOfPoints, c.expected) << c.pattern;
    auto pts = Points(p);
    EXPECT_EQ(pts.back()[0], 10.0f * last) << c.pattern;  // always ends on the range's last point
    Lumrik_FreeDisplayParameter(&p);
  }
}

// Runs one cubic through the export, which reads a character, and through the member, which takes
// bare arrays, and expects the same points from both.
TEST(LumrikFlatten, CubicEndsExactlyOnAnchorAndMembersMatchExports) {
  Contour c;
  c.pts = {{12, 0, 0}, {14, 0, 100}, {14, 100, 100}, {13, 100, 0}};
  auto ch = MakeChar({c});
  DisplayParameter a{}, b{};
  Lumrik_InitDisplayParameter(&a);
  a.scaleX = a.scaleY = 1.0f;
  Lumrik_CreateXYContourCoord(ch.get(), 0, 3, 0, 3, &a);
  Lumrik lum;
  lum.InitDisplayParameter(&b);
  b.scaleX = b.scaleY = 1.0f;
  // The member takes the range by pointer to long and the points as three parallel arrays. These
  // repeat contour c exactly: start 12, two controls 14, end 13.
  long f = 0, l = 3;
  short kinds[4] = {12, 14, 14, 13};
  float xs[4] = {0, 0, 100, 100}, ys[4] = {0, 100, 100, 0};
  EXPECT_EQ(lum.lgbbuc_(&f, &l, nullptr, nullptr, kinds, xs, ys, &b), 0);
  ASSERT_EQ(a.used, 33);
  // This compares floats without tolerance, so both routes have to do the same arithmetic in the
  // same order.
  EXPECT_EQ(Points(a), Points(b));
  // The last point must be the anchor itself and not a value rounded near it, otherwise the next
  // section would start off the curve's end.
  EXPECT_EQ(Points(a)[32], (std::array<float, 2>{100.0f, 0.0f}));
  // Index 16 of 32 steps is t = 1/2, where the weights are 1, 3, 3, 1 over 8: x = (3 * 100 + 100)
  // / 8 = 50 and y = (3 * 100 + 3 * 100) / 8 = 75.
  EXPECT_FLOAT_EQ(Points(a)[16][0], 50.0f);  // t = 1/2
  EXPECT_FLOAT_EQ(Points(a)[16][1], 75.0f);
  lum.FreeDisplayParameter(&b);
  Lumrik_FreeDisplayParameter(&a);
}

// first and last go in as the contour's ends and come back as the range of points touched by the
// given point. The result is 1 when that one range is enough and 2 when the closing section at the
// contour's end is touched as well. In ACCACCA point 3 belongs to 0..3 and 3..6, so the range
// stays 0..6.
TEST(LumrikSections, GetSectionIndexRows) {
  struct Case {
    const char* pattern;
    int point, first, last, result;
  };
  // Contours are single; first/last enter as the contour's ends.
  const Case cases[] = {
      {"ACCACCA", 3, 0, 6, 1},        // corner between two cubic sections
      {"ACCACCA", 1, 0, 3, 2},        // control right after the start: wrap section
      {"ACCACCA", 0, 0, 3, 1},        // the start point
      {"ACCACCA", 6, 3, 6, 1},        // the end point
      {"AAAA", 2, 1, 3, 1},           // plain corner
      {"ACCTCCA", 3, 0, 6, 1},        // tangent between two sections
      {"ATCCAAA", 1, 0, 4, 1},        // tangent after the start, no control before the end
      {"ATCCACAA", 1, 0, 4, 2},       // ... and with one: the closing section too
  };
  for (const Case& c : cases) {
    auto ch = MakeChar({Pattern(c.pattern)});
    Lumrik lum;
    // The call overwrites f and l, so each row starts again from the contour's full range.
    int f = 0, l = static_cast<int>(std::string(c.pattern).size()) - 1;
    EXPECT_EQ(lum.GetSectionIndex(ch.get(), &f, &l, c.point), c.result) << c.pattern << " " << c.point;
    EXPECT_EQ(f, c.first) << c.pattern << " " << c.point;
    EXPECT_EQ(l, c.last) << c.pattern << " " << c.point;
  }
}

// Draws on a 100 by 100 bitmap with a grey ground, so that black and white ink both stand out from
// untouched pixels. The previous bitmap is kept in old and selected back in TearDown, while dc and
// bmp both still exist.
class LumrikDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    orl::gui::test::InitApplication();
    ASSERT_TRUE(bmp.CreateCompatibleBitmap(nullptr, 100, 100));
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    old = dc.SelectObject(&bmp);
    Clear(RGB(128, 128, 128));
    // The zoom is in thousandths, so 1000 draws one font unit as one pixel. With the origin at
    // 100, font y upwards becomes device y = 100 - y.
    lum.m_zoomScreen = 1000;
    lum.m_yOrigin = 100;
  }
  void TearDown() override { dc.SelectObject(old); }
  void Clear(COLORREF c) {
    CRect all(0, 0, 100, 100);
    dc.FillSolidRect(&all, c);
  }
  COLORREF At(int x, int y) { return dc.GetPixel(x, y); }
  // Only exact colour matches are counted, so a blended or slightly different shade is left out.
  int Count(COLORREF c) {
    int n = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) n += At(x, y) == c;
    return n;
  }
  // Kind 12 starts the contour and 13 marks the straight corners; the fifth point repeats the
  // first to close it. Every square runs in the same direction, and the winding check in the fill
  // test depends on that.
  Contour Square(float x0, float y0, float x1, float y1, short level = 0, unsigned short cr = 0) {
    Contour c;
    c.pts = {{12, x0, y0}, {13, x1, y0}, {13, x1, y1}, {13, x0, y1}, {13, x0, y0}};
    c.level = level;
    c.colorRaster = cr;
    return c;
  }
  CBitmap bmp;
  CDC dc;
  CBitmap* old = nullptr;
  Lumrik lum;
};

TEST_F(LumrikDraw, LayersByLevelInOrder) {
  // Level 1 listed first: it must still be painted after level 0.
  auto ch = MakeChar({Square(20, 20, 80, 80, 1), Square(10, 10, 90, 90, 0), Square(40, 40, 60, 60, 2)});
  lum.DisplayBECharacter(&dc, ch.get(), DisplayLayers, RGB(0, 0, 0));
  // Each sample lies in a different number of nested squares: x = 15 in level 0 alone, x = 30 in
  // levels 0 and 1, x = 50 in all three. Painting in list order would let level 0 cover the white
  // at x = 30.
  EXPECT_EQ(At(15, 50), RGB(0, 0, 0));        // level 0 black (logical y = 100 - font y)
  EXPECT_EQ(At(30, 50), RGB(255, 255, 255));  // level 1 white
  EXPECT_EQ(At(50, 50), RGB(0, 0, 0));        // level 2 black
  EXPECT_EQ(At(5, 5), RGB(128, 128, 128));
}

// The high byte of the word picks a colour counted from 1, and the low byte picks a raster entry.
// 0x0201 is therefore colours[1] with raster[1], whose 255 leaves it unchanged, while 0x0102 is
// colours[0] turned white by raster[2]. A high byte of 0 keeps the level's black or white.
TEST_F(LumrikDraw, LayerColourTable) {
  COLORREF colours[] = {RGB(200, 100, 0), RGB(10, 20, 30)};
  RasterColorTable ct{2, colours};
  std::vector<RasterEntry> raster(kRasterEntryCount);
  raster[1].words[3] = 255;  // keeps the colour
  raster[2].words[3] = 0;    // white
  raster[3].words[3] = 128;
  RasterTable rt{0, raster.data(), nullptr};
  // These globals point at locals of this test. They must be set back to null at the end, or later
  // drawings would read memory that is gone.
  pColTable = &ct;
  pRasterFile = &rt;
  struct Case {
    unsigned short word;
    short level;
    COLORREF expected;
  };
  const Case cases[] = {
      {0x0000, 0, RGB(0, 0, 0)},
      {0x0000, 1, RGB(255, 255, 255)},
      {0x0100, 0, RGB(200, 100, 0)},
      {0x0201, 0, RGB(10, 20, 30)},
      {0x0102, 0, RGB(255, 255, 255)},
      // Haspin's lightening of grey 128
      {0x0103, 0, RasterLighten(RGB(200, 100, 0), 128)},
      {0x0300, 1, RGB(255, 255, 255)},  // index beyond the table keeps the level colour
  };
  for (const Case& c : cases) {
    // Without a fresh grey ground, a row that drew nothing could pass on the colour left by the
    // row before.
    Clear(RGB(128, 128, 128));
    auto ch = MakeChar({Square(10, 10, 90, 90, c.level, c.word)});
    if (c.level == 1) {
      // A level 1 row also gets a tiny level 0 square, so that the character has a base layer. It
      // lies in the corner, away from the sampled pixel.
      auto two = MakeChar({Square(10, 10, 90, 90, 1, c.word), Square(0, 0, 1, 1, 0)});
      lum.DisplayBECharacter(&dc, two.get(), DisplayLayers, RGB(0, 0, 0));
    } else {
      lum.DisplayBECharacter(&dc, ch.get(), DisplayLayers, RGB(0, 0, 0));
    }
    EXPECT_EQ(At(50, 50), c.expected) << std::hex << c.word;
  }
  pColTable = nullptr;
  pRasterFile = nullptr;
}

TEST_F(LumrikDraw, FillOutlineAndModesThatDrawNothing) {
  auto ch = MakeChar({Square(10, 10, 90, 90), Square(30, 30, 70, 70)});
  Lumrik_DisplayCharacter(&dc, ch.get(), DisplayFill, RGB(0, 0, 0));
  EXPECT_EQ(At(20, 50), RGB(0, 0, 0));
  EXPECT_EQ(At(50, 50), RGB(0, 0, 0));  // winding: the inner square (same direction) is filled
  // Kept as the yardstick for the member's fill below. The export draws without the member's y
  // flip, but squares from 10 to 90 are symmetric about 50, so both cover the same pixels.
  const int filled = Count(RGB(0, 0, 0));
  for (int mode : {2, 3, -1}) {
    Clear(RGB(128, 128, 128));
    Lumrik_DisplayCharacter(&dc, ch.get(), mode, RGB(0, 0, 0));
    lum.DisplayBEContour(&dc, ch.get(), 0, static_cast<DisplayMode>(mode), RGB(0, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(Count(RGB(0, 0, 0)), 0) << mode;
  }
  Clear(RGB(128, 128, 128));
  lum.DisplayBECharacter(&dc, ch.get(), DisplayFill, RGB(0, 0, 0));
  EXPECT_EQ(Count(RGB(0, 0, 0)), filled);  // twins agree at one to one
  Clear(RGB(128, 128, 128));
  // The character has contours 0 and 1, so 2 is just past the end and -1 just before the start.
  // Both must be ignored.
  lum.DisplayBEContour(&dc, ch.get(), 2, DisplayFill, RGB(0, 0, 0), RGB(0, 0, 0));
  Lumrik_DisplayContour(&dc, ch.get(), -1, DisplayFill, RGB(0, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(Count(RGB(0, 0, 0)), 0);
  // Outline: the edge only.
  Lumrik_DisplayCharacter(&dc, ch.get(), DisplayOutline, RGB(0, 0, 0));
  // x = 10 is the outer square's left edge. x = 20 is inside it but outside the inner square, so
  // it stays grey unless something was filled.
  EXPECT_EQ(At(10, 50), RGB(0, 0, 0));
  EXPECT_EQ(At(20, 50), RGB(128, 128, 128));
}

// Each shape is drawn twice, and the second drawing must undo the first. The shapes overlap and
// the two rounds are interleaved, so this works only if the raster operation cancels itself
// whatever was drawn in between, as XOR does.
TEST_F(LumrikDraw, RopDrawingsRestoreTheBitmap) {
  auto ch = MakeChar({Square(10, 10, 90, 90)});
  const QImage before = bmp.Image()->copy();
  float xs[4] = {5, 5, 95, 95}, ys[4] = {5, 95, 95, 5};
  for (int i = 0; i < 2; ++i) {
    lum.DisplayCharacterROP(&dc, ch.get(), DisplayOutline, RGB(0, 0, 255));
    Lumrik_DisplayCharacterROP(&dc, ch.get(), DisplayFill, RGB(255, 0, 0));
    lum.DrawBezierCurve(&dc, xs, ys, 4);
  }
  EXPECT_EQ(bmp.Image()->copy(), before);
  // The drawing mode has to be put back too, or the next ordinary drawing on this context would
  // still be combined with the ground.
  EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
}

TEST_F(LumrikDraw, BezierWithWrongCountShowsErrorAndDrawsNothing) {
  // The recorder must exist before the calls, since it collects the message boxes that the test
  // counts afterwards.
  orl::MessageBoxRecorder rec;
  float xs[6] = {}, ys[6] = {};
  lum.DrawBezierCurve(&dc, xs, ys, 3);
  lum.DrawBezierCurve(&dc, xs, ys, 6);
  EXPECT_EQ(Count(RGB(128, 128, 128)), 100 * 100);
  // An ASSERT and not an EXPECT, because the next line indexes the first box.
  ASSERT_EQ(rec.boxes().size(), 2u);
  EXPECT_EQ(rec.boxes()[0].text, "error");
}

TEST_F(LumrikDraw, SelectedCornerDrawsItsTwoSections) {
  Contour c = Pattern("ACCACCACCA");
  // The anchors are points 0, 3, 6 and 9, so selecting point 6 touches the ranges 3..6 and 6..9.
  // Flattened together they give 1 + 32 + 32 = 65 points.
  c.pts[6].sel = 1;  // corner between sections 2 and 3
  auto ch = MakeChar({c});
  DisplayParameter probe{};
  // The drawing's polygon: the two sections around point 6, 65 points.
  Lumrik_InitDisplayParameter(&probe);
  probe.scaleX = probe.scaleY = 1.0f;
  Lumrik_CreateXYContourCoord(ch.get(), 3, 9, 3, 9, &probe);
  EXPECT_EQ(probe.used, 65);
  Lumrik_FreeDisplayParameter(&probe);
  // With a last argument of 0 only the sections around the selection are drawn, with 1 the whole
  // contour. The test compares the two pixel counts, so it needs no fixed number of pixels.
  lum.DisplayBESelContour(&dc, ch.get(), DisplayOutline, RGB(0, 0, 0), 0);
  const int partial = Count(RGB(0, 0, 0));
  Clear(RGB(128, 128, 128));
  lum.DisplayBESelContour(&dc, ch.get(), DisplayOutline, RGB(0, 0, 0), 1);
  const int whole = Count(RGB(0, 0, 0));
  EXPECT_GT(partial, 0);
  EXPECT_LT(partial, whole);
}

// The contours hold a NaN, coordinates of 1e30 and an unknown kind 99. Apart from the one result
// at the end there is nothing to compare: the test passes when every call returns.
TEST(LumrikBadInput, InconsistentCharactersDrawSafely) {
  orl::gui::test::InitApplication();
  CBitmap bmp;
  CDC dc;
  bmp.CreateCompatibleBitmap(nullptr, 32, 32);
  dc.CreateCompatibleDC(nullptr);
  CBitmap* old = dc.SelectObject(&bmp);
  Contour a;
  a.pts = {{12, 0, 0}, {14, std::numeric_limits<float>::quiet_NaN(), 1e30f}, {14, -1e30f, 5}, {99, 3, 3}};
  auto ch = MakeChar({a, a});
  // Claim more points than the arrays hold, and a contour count beyond the table.
  ch->m_header[ZKCharData::kPointCount] = 60000;
  ch->m_nContours = 500;
  Lumrik lum;
  // The range takes in a mode below and one above the valid values, so the mode checks run on the
  // damaged character as well.
  for (int mode = -1; mode <= 3; ++mode) {
    Lumrik_DisplayCharacter(&dc, ch.get(), mode, 0);
    Lumrik_DisplaySelContour(&dc, ch.get(), mode, 0);
    Lumrik_DisplayContour(&dc, ch.get(), 7, mode, 0, 0);
    lum.DisplayBECharacter(&dc, ch.get(), static_cast<DisplayMode>(mode), 0);
    lum.DisplayBESelContour(&dc, ch.get(), static_cast<DisplayMode>(mode), 0, 0);
  }
  int f = 0, l = 100000;
  EXPECT_EQ(lum.GetSectionIndex(ch.get(), &f, &l, 5), 1);
  dc.SelectObject(old);
}

// A claimed contour count of two billion and levels up to 32767 cost no
// more than the contours the character holds; a magnifying mapping with the
// default clip region (the whole logical range) draws without overflow.
TEST(LumrikBadInput, ClaimedCountsAndFarClipsCostNothing) {
  orl::gui::test::InitApplication();
  CBitmap bmp;
  CDC dc;
  bmp.CreateCompatibleBitmap(nullptr, 32, 32);
  dc.CreateCompatibleDC(nullptr);
  CBitmap* old = dc.SelectObject(&bmp);
  // 32767 is the largest level a short can hold. A painter that stepped through every level number
  // would make thousands of empty passes for these two contours.
  Contour a = Pattern("AAAA"), b = Pattern("ACCA");
  a.level = 32767;
  b.level = 2;
  auto ch = MakeChar({a, b});
  ch->m_nContours = 2;
  Lumrik lum;
  lum.m_zoomScreen = 1000;
  // The honest count runs first, then the largest int, where adding one to the count or looping up
  // to and including it would overflow.
  for (int n : {2, 0x7FFFFFFF}) {
    ch->m_nContours = n;
    lum.DisplayBECharacter(&dc, ch.get(), DisplayLayers, 0);
    lum.DisplayBECharacter(&dc, ch.get(), DisplayFill, 0);
    Lumrik_DisplayCharacter(&dc, ch.get(), DisplayOutline, 0);
  }
  // The mapping mode comes first, because GDI ignores extents in the fixed modes. One logical unit
  // then covers 64 pixels, so a coordinate of 1e7 lands 640 million pixels out, far beyond the 32
  // pixel bitmap.
  dc.SetMapMode(MM_ANISOTROPIC);
  dc.SetWindowExt(1, 1);
  dc.SetViewportExt(64, 64);
  lum.ImproverMarks(&dc, 1e7f, 1e7f, 1, 1, 1e7f, RGB(255, 0, 0));
  lum.DrawBECorner(&dc, 3, 3);
  dc.SelectObject(old);
}

// Reads the built library's dynamic symbol table with nm, so the library must exist and nm must be
// on the path.
TEST(LumrikLibrary, ExportsByName) {
  const std::string lib = std::string(ORL_BINARY_DIR) + "/bin/libLumrik.so";
  std::string cmd = "nm -D --defined-only " + lib;
  FILE* f = popen(cmd.c_str(), "r");
  ASSERT_NE(f, nullptr);
  std::string out;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, f)) out += buf;
  pclose(f);
  // The leading " T " asks for a defined function, and the newline after the name stops a longer
  // one from matching: Lumrik_DisplayCharacterROP must not stand in for Lumrik_DisplayCharacter.
  for (const char* name :
       {"Lumrik_InitDisplayParameter", "Lumrik_FreeDisplayParameter", "Lumrik_CreateXYContourCoord",
        "Lumrik_DisplayCharacter", "Lumrik_DisplayOrgBeChar", "Lumrik_DisplayCharacterROP", "Lumrik_DisplayContour",
        "Lumrik_DisplaySelContour", "Lumrik_DisplayOrgBeCharSelectContourOnly", "Lumrik_ShowBeCharMarks",
        "Lumrik_ShowBeContourMarks", "Lumrik_ImproverMarks", "Lumrik_DrawSelectedPoint", "Lumrik_DrawSelectedContour",
        "Lumrik_DrawSelectedChar", "Lumrik_DrawSelectedPoints", "Lumrik_DrawPointsSelected",
        "Lumrik_DisplayOverlapPoints", "Lumrik_DisplayXMinMax", "Lumrik_DisplayYMinMax", "Lumrik_DisplayBaseLine",
        "Lumrik_DisplayLSBRSB", "Lumrik_DisplayGrids", "Lumrik_VertGuideLines", "Lumrik_HorzGuideLines",
        "Lumrik_DisplayFrame15000", "Lumrik_DisplayLRSBLine"})
    EXPECT_NE(out.find(std::string(" T ") + name + "\n"), std::string::npos) << name;
  // This helper has to stay internal to the library.
  EXPECT_EQ(out.find(" T AppendDisplayPoint"), std::string::npos);
  // The class members, by their demangled names.
  std::string members;
  // Demangled names carry their parameter lists, so the entries below stop at the opening bracket
  // and hold for whatever parameters follow.
  FILE* g = popen(("nm -DC --defined-only " + lib).c_str(), "r");
  ASSERT_NE(g, nullptr);
  while (std::fgets(buf, sizeof buf, g)) members += buf;
  pclose(g);
  for (const char* name :
       {"Lumrik::Lumrik()", "Lumrik::~Lumrik()", "Lumrik::lgbbuc_(", "Lumrik::GetSectionIndex(",
        "Lumrik::DisplayBECharacter(", "Lumrik::DisplayBEContour(", "Lumrik::DisplayBESelContour(",
        "Lumrik::DrawBezierCurve(", "Lumrik::DisplayCharacterROP(", "Lumrik::DisplayOrgBeChar(",
        "Lumrik::DisplayOrgBeCharSelectContourOnly(", "Lumrik::ShowBeContourMarks(", "Lumrik::ShowBeCharMarks(",
        "Lumrik::DrawBEStartDigitizerMark(", "Lumrik::DrawCurSelPoint(", "Lumrik::DrawBECorner(",
        "Lumrik::DrawBETangent(", "Lumrik::DrawBECurve(", "Lumrik::DrawCurrentDigPoint(",
        "Lumrik::DrawMarksOnDevice("})
    EXPECT_NE(members.find(name), std::string::npos) << name;
}

}  // namespace
