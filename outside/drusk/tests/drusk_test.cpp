// Drusk: SC fonts made by the BE to SC tool from the real test fonts read
// back as the flattened outlines of their glyphs; Pelmo's drawing of them,
// placed by each alignment rule, against FreeType; statuses of bad calls
// and damaged files.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "memory/haspin/haspin.h"
#include "outside/contourcheck/tests/real_fonts.h"
#include "outside/drusk/drusk.h"
#include "outside/pelmo/pelmo.h"
#include "platform/core/child_process.h"
#include "platform/gui/harness.h"

namespace {

using contourcheck::test::Glyph;

// The flattening used for every SC font converted here. The DejaVu test samples the source curves
// at 4 * kSteps = 32 places a section, so its sample 4 stands at t = 4/32 = 1/8, where the first
// flattened point is taken.
constexpr int kSteps = 8;

// An SC font open for reading on unit 18.
class SCReader {
 public:
  // The constructor can't report a failure, so a test must check `status` before it relies on the
  // font. It stays -1 when the buffer can't be allocated; otherwise it is what Drusk_OpenFont
  // returned.
  explicit SCReader(const std::string& path, int unit = 18) {
    acc.m_nFileKind = 3;
    std::strncpy(acc.m_szFilePath, path.c_str(), sizeof acc.m_szFilePath - 1);
    acc.m_nUnit = unit;
    acc.m_nFlag = 4;
    std::memcpy(acc.m_szMode, "read ", 5);
    if (!acc.AllocIOBuffer()) return;
    status = Drusk_OpenFont(&acc, header);
  }
  // Runs after a failed open as well, as for the damaged files below.
  ~SCReader() { Drusk_CloseFont(&acc); }
  // Character numbers in the order of the record index; empty when the index can't be had. The
  // index block belongs to the caller, so it is unlocked and freed here.
  std::vector<int> Numbers() {
    std::vector<int> out;
    HGLOBAL index = nullptr;
    if (Drusk_GetRecIndex(&acc, header, &index) != 0 || index == nullptr) return out;
    const auto* e = static_cast<const std::uint16_t*>(GlobalLock(index));
    std::uint16_t count;
    std::memcpy(&count, header + 116, 2);
    // An entry is three 16-bit words, the number first, hence 6 bytes and e[3 * k]. The block's
    // size bounds the loop too, because the count at header byte 116 may be damaged: 32767 there
    // must not read past a block of three entries.
    for (std::size_t k = 0; k < count && k < GlobalSize(index) / 6; ++k) out.push_back(e[3 * k]);
    GlobalUnlock(index);
    FreeHandle(&index);
    return out;
  }
  // Signed header word by word index, not byte position: word 58 is the count at byte 116 and word
  // 60, at byte 120, is the body size (2048 for DejaVuSans, 1000 for the small font).
  int Word(int w) const {
    std::int16_t v;
    std::memcpy(&v, header + 2 * w, 2);
    return v;
  }
  BrennoFileAccessParam acc;
  // Zeroed, so that after an open that filled nothing the count and every word read as 0.
  std::uint8_t header[drusk::kHeaderBytes] = {};
  int status = -1;
};

struct Contour {
  std::vector<double> x, y;
};

// The glyph's BE contours (fontTools' points: 12 start, 13/15 anchors, 14
// cubic controls, the start repeated at the end) sampled densely: `dense`
// samples a cubic section, so that every SC point (a rounded sample at a
// multiple of 1/kSteps) is within rounding of one of them.
std::vector<Contour> Dense(const Glyph& g, int dense) {
  std::vector<Contour> out;
  const auto& p = g.points;
  const std::size_t n = p.kinds.size();
  for (std::size_t b = 0; b < n;) {
    // A contour runs from one start point (kind 12) up to the next one or the end of the glyph; e
    // is one past its last point.
    std::size_t e = b + 1;
    while (e < n && p.kinds[e] != 12) ++e;
    Contour c;
    c.x.push_back(p.x[b]), c.y.push_back(p.y[b]);
    for (std::size_t i = b + 1; i < e; ++i) {
      // Both controls and the end anchor at i + 2 must lie before e. The section starts at point i
      // - 1, which is an anchor because the previous step ended on one.
      if (p.kinds[i] == 14 && i + 2 < e && p.kinds[i + 1] == 14) {
        const double x0 = p.x[i - 1], y0 = p.y[i - 1];
        // s starts at 1 since the start anchor is already in the contour; s = dense gives t = 1,
        // the end anchor itself.
        for (int s = 1; s <= dense; ++s) {
          const double t = double(s) / dense, u = 1 - t;
          c.x.push_back(u * u * u * x0 + 3 * u * u * t * p.x[i] + 3 * u * t * t * p.x[i + 1] + t * t * t * p.x[i + 2]);
          c.y.push_back(u * u * u * y0 + 3 * u * u * t * p.y[i] + 3 * u * t * t * p.y[i + 1] + t * t * t * p.y[i + 2]);
        }
        // Together with the loop's own ++i this passes the second control and the end anchor.
        i += 2;
        continue;
      }
      c.x.push_back(p.x[i]), c.y.push_back(p.y[i]);
    }
    // Contours of one distinct point are not written.
    bool distinct = false;
    // Compared after rounding, as the SC points are whole units: a contour running only between
    // 10.1 and 10.4 collapses to 10 and counts as one point.
    for (std::size_t i = 1; i < c.x.size(); ++i)
      distinct = distinct || std::lround(c.x[i]) != std::lround(c.x[0]) || std::lround(c.y[i]) != std::lround(c.y[0]);
    if (distinct) out.push_back(std::move(c));
    b = e;
  }
  return out;
}

struct SCPoints {
  std::vector<std::vector<std::pair<int, int>>> contours;
};

// Cuts the flat point list into contours. Each end is the index after the contour's last point, so
// ends of 4 and 7 give points 0 to 3 and 4 to 6. A character without blocks gives no contours.
SCPoints PointsOf(const SCCharData& sc) {
  SCPoints out;
  HandleClass ph(sc.m_hPoints, 1), eh(sc.m_hEnds, 1);
  const auto* p = static_cast<const std::int16_t*>(ph.Lock());
  const auto* e = static_cast<const std::int16_t*>(eh.Lock());
  if (p == nullptr || e == nullptr) return out;
  int first = 0;
  for (int c = 0; c < sc.Field(SCCharData::kContoursByte); ++c) {
    std::vector<std::pair<int, int>> poly;
    for (int i = first; i < e[c]; ++i) poly.push_back({p[2 * i], p[2 * i + 1]});
    first = e[c];
    out.contours.push_back(std::move(poly));
  }
  return out;
}

// Converts a real font by running the be_to_sc tool as a child process. The result is kept in the
// scratch directory, and a later call for the same font takes the file that is there. On failure
// it returns an empty path with the reason in *why.
std::string MakeSC(const char* font, std::string* why) {
  const std::string be = contourcheck::test::be_font(font, why);
  if (be.empty()) return "";
  const std::string sc = contourcheck::test::ScratchFonts::get().file(std::string(font) + ".sc");
  if (std::filesystem::exists(sc)) return sc;
  const orl::ChildRun r = orl::run_child({BE_TO_SC, be, sc, std::to_string(kSteps)});
  if (!r.ok()) {
    *why = "be_to_sc: " + r.err + r.error;
    return "";
  }
  return sc;
}

TEST(DruskFont, EveryDejaVuGlyphThroughTheToolReadsBackAsItsFlattenedOutline) {
  std::string why;
  const std::string path = MakeSC("DejaVuSans", &why);
  ASSERT_FALSE(path.empty()) << why;
  SCReader r(path);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.Word(60), 2048);
  const std::vector<int> numbers = r.Numbers();
  // The glyphs with their points as the BE font gives them back.
  int unread = 0;
  const std::vector<Glyph> glyphs = contourcheck::test::font_glyphs("DejaVuSans", false, &unread, &why);
  ASSERT_GT(glyphs.size(), 5000u) << why;
  // Glyphs that font_glyphs only counts in `unread` must have an index entry too, so they are
  // added before comparing.
  EXPECT_EQ(numbers.size(), glyphs.size() + unread);
  contourcheck::test::FontReader be(contourcheck::test::be_font("DejaVuSans"), false);
  ASSERT_TRUE(be.is_open());
  int checked = 0, bad = 0;
  std::string firstBad;
  for (const Glyph& g : glyphs) {
    SCCharData sc;
    ASSERT_EQ(Drusk_GetChar(&r.acc, g.number(), &sc), 0) << g.name;
    ZKCharData ch;
    ASSERT_EQ(be.read(g.number(), ch), 0);
    const SCPoints s = PointsOf(sc);
    const std::vector<Contour> want = Dense(g, 4 * kSteps);
    // Field gives a signed word, so the expected number is narrowed the same way: 40000 would read
    // as 40000 - 65536 = -25536 on both sides.
    bool ok = sc.Field(SCCharData::kNumberByte) == static_cast<std::int16_t>(g.number()) &&
              sc.Field(SCCharData::kLsbByte) == ch.SignedWord(ZKCharData::kLeftSideBearing) &&
              sc.Field(SCCharData::kRsbByte) == ch.SignedWord(ZKCharData::kRightSideBearing) &&
              s.contours.size() == want.size();
    // Start values beyond the 16-bit range, so the first point replaces both.
    int x0 = 1 << 20, x1 = -(1 << 20);
    for (std::size_t c = 0; ok && c < want.size(); ++c) {
      // In order along the contour: each SC point is a rounded sample a
      // little way on from the one before.
      std::size_t at = 0;
      for (auto [x, y] : s.contours[c]) {
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        bool found = false;
        // The search goes forward from the last match, which keeps the order, and looks at most 4
        // * 4 * 8 + 8 = 136 samples on, so a point missing from the outline isn't matched to a
        // distant part. It starts at `at` itself because neighbouring points may round onto the
        // same sample.
        for (std::size_t k = at; k < want[c].x.size() && k < at + 4 * 4 * kSteps + 8; ++k)
          if (std::fabs(want[c].x[k] - x) <= 0.5 + 1e-3 && std::fabs(want[c].y[k] - y) <= 0.5 + 1e-3) {
            found = true;
            at = k;
            break;
          }
        ok = ok && found;
      }
    }
    // Without contours x0 and x1 still hold their start values, so the extremes are checked only
    // for glyphs with an outline. The stored minimum is one more than the real one.
    if (!s.contours.empty())
      ok = ok && sc.Field(SCCharData::kXMinByte) == x0 + 1 && sc.Field(SCCharData::kXMaxByte) == x1;
    ++checked;
    // bad++ is evaluated only for a failing glyph, so firstBad keeps the first name while the
    // count goes on.
    if (!ok && bad++ == 0) firstBad = g.name;
  }
  EXPECT_EQ(bad, 0) << "first: " << firstBad << " of " << checked;
}

// ---- Pelmo against FreeType ---------------------------------------------------

constexpr int kPixelsPerEm = 256;

// One real font for the drawing test. `step` takes every step-th glyph of the dump: 1 draws them
// all, 3 a third of them.
struct FontCase {
  const char* name;
  const char* path;
  int docBody;  // the edited font's body: the SC glyph is drawn docBody / SC body times
  int step;
};

class PelmoOracle : public ::testing::TestWithParam<FontCase> {};

class Drawer : public Pelmo {};

// Each glyph is rasterised twice into images of equal size and origin, by FreeType and by Pelmo,
// and the two black areas are compared as intersection over union. The edited character that the
// alignment rules refer to is not drawn; its measures are computed from the SC header.
TEST_P(PelmoOracle, SCGlyphsPlacedByEachRuleMatchFreeType) {
  orl::gui::test::InitApplication();
  const FontCase fc = GetParam();
  std::string why;
  const std::string path = MakeSC(fc.name, &why);
  ASSERT_FALSE(path.empty()) << why;
  SCReader r(path);
  ASSERT_EQ(r.status, 0);
  const int scBody = r.Word(60);
  const double ratio = double(fc.docBody) / scBody;
  // Pixels per thousand units: 256000 / 2000 = 128 for lmr10 and 256000 / 2048 = 125 for
  // DejaVuSans. The assertion after it makes sure the integer division left no remainder, which
  // would make Pelmo's glyph smaller than FreeType's.
  const int zoom = kPixelsPerEm * 1000 / fc.docBody;
  ASSERT_EQ(zoom * fc.docBody, kPixelsPerEm * 1000);
  // For a body of 2000 this is 125 units, and 125 * 128 / 1000 = 16 pixels; for 2048 it is 128
  // units, again 16 pixels.
  const int T = fc.docBody / 16;  // where the edited character stands: 16 pixels right
  FT_Library lib = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Face(lib, fc.path, 0, &face), 0);
  ASSERT_EQ(FT_Set_Pixel_Sizes(face, kPixelsPerEm, kPixelsPerEm), 0);
  const std::vector<Glyph> glyphs = contourcheck::test::load_dump(contourcheck::test::font_dump(fc.name));
  long long allBoth = 0, allEither = 0;
  double sum = 0, worst = 1;
  int drawn = 0;
  std::string worstName;
  for (std::size_t gi = 0; gi < glyphs.size(); gi += static_cast<std::size_t>(fc.step)) {
    const Glyph& g = glyphs[gi];
    SCCharData sc;
    // Fewer than three points enclose no area, so there is nothing to compare.
    if (Drusk_GetChar(&r.acc, g.number(), &sc) != 0 || sc.Field(SCCharData::kPointsByte) < 3) continue;
    FT_UInt index = FT_Get_Name_Index(face, const_cast<char*>(g.name.c_str()));
    // FreeType answers 0 for a name it doesn't find, which is also the proper index of .notdef.
    // For other names the glyph's index from the dump is used instead.
    if (index == 0 && g.name != ".notdef") index = static_cast<FT_UInt>(g.index);
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) continue;
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) continue;
    FT_Outline& o = face->glyph->outline;
    FT_BBox box;
    FT_Outline_Get_CBox(&o, &box);
    // The box is in 1/64 pixel. The extra 40 pixels leave a margin of about 20 on every side, so
    // that a misplaced glyph still lands in the image and counts as a difference.
    const int w = int((box.xMax - box.xMin) / 64) + 40, h = int((box.yMax - box.yMin) / 64) + 40;
    // Pixel position of the glyph's origin, y counted from the top. With xMin = -130, floor(-2.03)
    // = -3 gives ox = 23, and the left edge falls just right of pixel 20.
    const int ox = 20 - int(std::floor(box.xMin / 64.0)), oy = 20 + int(std::ceil(box.yMax / 64.0));
    // FreeType's y axis points up from the bottom row, so the baseline, oy rows below the top, is
    // h - oy here.
    FT_Outline_Translate(&o, FT_Pos(ox) * 64, FT_Pos(h - oy) * 64);
    std::vector<unsigned char> cov(static_cast<std::size_t>(w) * h, 0);
    FT_Bitmap bm{};
    bm.rows = unsigned(h), bm.width = unsigned(w), bm.pitch = w, bm.buffer = cov.data();
    bm.num_grays = 256, bm.pixel_mode = FT_PIXEL_MODE_GRAY;
    if (FT_Outline_Get_Bitmap(lib, &o, &bm) != 0) continue;
    // The edited character W: the SC glyph at the document's size, T units
    // to the right. Each alignment rule, computed from the SC header and W
    // as the editor does, must put the SC glyph onto W.
    const int mode = static_cast<int>(gi / fc.step) % 5;
    const double xmin = sc.Field(SCCharData::kXMinByte) - 1, xmax = sc.Field(SCCharData::kXMaxByte);
    const double lsb = sc.Field(SCCharData::kLsbByte), rsb = sc.Field(SCCharData::kRsbByte);
    const double wLeft = (xmin - lsb) * ratio + T, wRight = (xmax + rsb) * ratio + T;
    const double wXMin = xmin * ratio + T, wXMax = xmax * ratio + T;
    double d = 0;
    // W is the SC glyph scaled and moved by T, so each rule comes to d = -T. In rule 3, for
    // example, xmin * ratio - (xmin * ratio + T) = -T. A wrong header word read by a rule cancels
    // out here; what is tested is the drawing at that offset.
    switch (mode) {
      case 0: d = (xmin - lsb) * ratio - wLeft; break;
      case 1: d = (rsb + xmax) * ratio - wRight; break;
      case 2: d = ((xmin + xmax) / 2) * ratio - (wXMin + wXMax) / 2; break;
      case 3: d = xmin * ratio - wXMin; break;
      default: d = xmax * ratio - wXMax; break;
    }
    CBitmap bmp;
    bmp.CreateCompatibleBitmap(nullptr, w, h);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(&bmp);
    CRect all(0, 0, w, h);
    dc.FillSolidRect(&all, RGB(255, 255, 255));
    Drawer dr;
    dr.m_zoom = dr.m_zoomScreen = zoom;
    // Shifted 16 pixels left, because drawing with the offset -d = T moves the glyph 16 pixels
    // right again. Only then do both images share the origin ox.
    dr.m_xOrigin = ox - T * zoom / 1000;
    dr.m_yOrigin = oy;
    // Keeps the device context's own pen from stroking a border, which FreeType's filled coverage
    // doesn't have.
    dc.SelectStockObject(NULL_PEN);
    dr.DisplaySCCharacter(&dc, &sc, RGB(0, 0, 0), 0, 0, 1, 1, float(scBody), 0, float(fc.docBody), float(-d));
    long long both = 0, either = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // A pixel counts as FreeType's from half coverage on, 128 of 256 levels, to match an image
        // that is judged black or not black.
        const bool ft = cov[static_cast<std::size_t>(y) * w + x] >= 128;
        const bool our = (dc.GetPixel(x, y) & 0xFFFFFF) == 0;
        both += ft && our, either += ft || our;
      }
    // A bitmap must not be deleted while a device context holds it, so the old one goes back
    // before the `continue` below can leave the loop body.
    dc.SelectObject(old);
    // In tiny shapes the edge pixels decide the ratio: 8 differing pixels of 40 already give 0.80.
    if (either < 50) continue;
    const double iou = double(both) / either;
    ++drawn, sum += iou, allBoth += both, allEither += either;
    if (iou < worst) worst = iou, worstName = g.name;
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  // Guards the averages, which divide by `drawn`, and fails the test if the many `continue` paths
  // skipped nearly everything.
  ASSERT_GT(drawn, 50);
  std::printf("%s: %d glyphs, mean IoU %.4f, pooled %.4f, worst %.4f (%s)\n", fc.name, drawn, sum / drawn,
              double(allBoth) / allEither, worst, worstName.c_str());
  // The pooled ratio weighs glyphs by area and the mean weighs them equally; the worst one shows a
  // single misplaced glyph that both averages would hide.
  EXPECT_GE(double(allBoth) / allEither, 0.95);
  EXPECT_GE(sum / drawn, 0.95);
  EXPECT_GE(worst, 0.80) << worstName;
}

const FontCase kFonts[] = {
    {"lmr10", "/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb", 2000, 1},
    {"DejaVuSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 2048, 3},
};
// GoogleTest allows only letters, digits and underscores in these names, so a new font's `name`
// must keep to them.
INSTANTIATE_TEST_SUITE_P(RealFonts, PelmoOracle, ::testing::ValuesIn(kFonts),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- bad calls and damaged files ------------------------------------------------

std::string WriteSmall(const std::string& name) {
  const std::string path = contourcheck::test::ScratchFonts::get().file(name);
  std::vector<drusk::Glyph> glyphs;
  for (int n : {65, 66, 40000}) {
    drusk::Glyph g;
    g.number = n, g.lsb = 10, g.rsb = 20, g.advance = 330;
    g.contours.push_back({{10, 0}, {300, 0}, {300, 700}, {10, 700}});
    g.contours.push_back({{100, 100}, {200, 100}, {150, 600}});
    glyphs.push_back(g);
  }
  EXPECT_EQ(drusk::WriteSCFont(path, "SMALL", 1000, glyphs, 61), 0);
  return path;
}

TEST(DruskFont, SmallFontReadsBackWithItsHeaderFields) {
  const std::string path = WriteSmall("small.sc");
  SCReader r(path);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.Word(58), 3);
  EXPECT_EQ(r.Word(60), 1000);
  const std::vector<int> numbers = r.Numbers();
  EXPECT_EQ(numbers, (std::vector<int>{65, 66, 40000}));
  SCCharData sc;
  ASSERT_EQ(Drusk_GetChar(&r.acc, 40000, &sc), 0);
  EXPECT_EQ(static_cast<std::uint16_t>(sc.Field(SCCharData::kNumberByte)), 40000);
  EXPECT_EQ(sc.Field(SCCharData::kLsbByte), 10);
  EXPECT_EQ(sc.Field(SCCharData::kRsbByte), 20);
  // Minima are stored plus one: x from 10 gives 11, and y from 0 gives 1 below. Maxima are stored
  // as they are.
  EXPECT_EQ(sc.Field(SCCharData::kXMinByte), 11);
  EXPECT_EQ(sc.Field(SCCharData::kXMaxByte), 300);
  EXPECT_EQ(sc.Field(SCCharData::kYMinByte), 1);
  EXPECT_EQ(sc.Field(SCCharData::kYMaxByte), 700);
  EXPECT_EQ(sc.Field(SCCharData::kPointsByte), 7);
  EXPECT_EQ(sc.Field(SCCharData::kContoursByte), 2);
  // The blocks have their full fixed size however small the character is; 7 points need only 28
  // bytes.
  EXPECT_EQ(GlobalSize(sc.m_hPoints), std::size_t(SCCharData::kPointBlockBytes));
  EXPECT_EQ(GlobalSize(sc.m_hEnds), std::size_t(SCCharData::kEndBlockBytes));
  const SCPoints s = PointsOf(sc);
  ASSERT_EQ(s.contours.size(), 2u);
  EXPECT_EQ(s.contours[1], (std::vector<std::pair<int, int>>{{100, 100}, {200, 100}, {150, 600}}));
}

TEST(DruskFont, BadCallsAndDamagedFilesGiveAStatusAndAnEmptyCharacter) {
  const std::string good = WriteSmall("good.sc");
  const std::string dir = contourcheck::test::ScratchFonts::get().file("");
  std::ifstream in(good, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Writes a damaged copy of the good font. Each call changes a fresh copy of the bytes, so
  // damages don't add up, and the file is closed before the caller gets its path.
  auto variant = [&](const std::string& name, auto change) {
    std::vector<char> b = bytes;
    change(b);
    std::ofstream out(dir + name, std::ios::binary);
    out.write(b.data(), std::streamsize(b.size()));
    return dir + name;
  };
  struct Case {
    std::string path;
    bool opens;
  };
  const Case cases[] = {
      {dir + "missing.sc", false},
      {variant("empty.sc", [](std::vector<char>& b) { b.clear(); }), false},
      {variant("half-header.sc", [](std::vector<char>& b) { b.resize(100); }), false},
      {variant("not-sc.sc", [](std::vector<char>& b) { b[98] = 'B', b[99] = 'E'; }), false},
      {variant("truncated.sc", [](std::vector<char>& b) { b.resize(4096 + 10); }), true},
      // The count word is not followed: the index has the entries the header holds.
      {variant("huge-count.sc", [](std::vector<char>& b) { b[116] = char(0xFF), b[117] = 0x7F; }), true},
      {variant("junk-records.sc",
               [](std::vector<char>& b) {
                 // The first 4096 bytes stay intact, so the font still opens and the junk (0, 37,
                 // 74 and so on) is met only when characters are read.
                 for (std::size_t i = 4096; i < b.size(); ++i) b[i] = char(i * 37);
               }),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    SCReader r(c.path);
    EXPECT_EQ(r.status == 0, c.opens) << r.status;
    EXPECT_LE(r.Numbers().size(), 3u);
    // 7 is in none of the files. Whether the others can be read depends on the damage, so only the
    // contract is checked: a failure leaves an empty character, and the returned status is also in
    // m_nStatus.
    for (int n : {65, 66, 40000, 7}) {
      SCCharData sc;
      const int st = Drusk_GetChar(&r.acc, n, &sc);
      if (st != 0) {
        EXPECT_EQ(sc.m_hPoints, nullptr);
        EXPECT_EQ(sc.Field(SCCharData::kPointsByte), 0);
      }
      EXPECT_EQ(st, r.acc.m_nStatus);
    }
  }
  // Calls without an open font, without a buffer, on a bad unit.
  BrennoFileAccessParam acc;
  std::strncpy(acc.m_szFilePath, good.c_str(), sizeof acc.m_szFilePath - 1);
  acc.m_nUnit = 18;
  SCCharData sc;
  EXPECT_EQ(Drusk_GetChar(&acc, 65, &sc), 6);
  // A non-null start value, so that the check below shows the failing call clears the handle.
  HGLOBAL index = reinterpret_cast<HGLOBAL>(1);
  EXPECT_EQ(Drusk_GetRecIndex(&acc, nullptr, &index), 6);
  EXPECT_EQ(index, nullptr);
  EXPECT_EQ(Drusk_OpenFont(&acc, nullptr), 7);
  ASSERT_TRUE(acc.AllocIOBuffer());
  // The buffer exists by now, so the bad unit alone accounts for the different status.
  acc.m_nUnit = 0;
  EXPECT_EQ(Drusk_OpenFont(&acc, nullptr), 5);
  acc.m_nUnit = 18;
  EXPECT_EQ(Drusk_OpenFont(&acc, nullptr), 0);
  // The font is open and sound here; 18 is the status for a number it doesn't contain.
  EXPECT_EQ(Drusk_GetChar(&acc, 1234, &sc), 18);
  EXPECT_EQ(Drusk_CloseFont(&acc), 0);
  // The unit is free again: another font opens on it.
  SCReader again(good, 18);
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(Drusk_GetChar(&again.acc, 65, &sc), 0);
  EXPECT_NE(sc.m_hPoints, nullptr);
}

TEST(DruskFont, WriterRefusesCoordinatesOutsideSixteenBits) {
  const std::string path = contourcheck::test::ScratchFonts::get().file("wide.sc");
  drusk::Glyph g;
  g.number = 65;
  // 40000 is above 32767, the largest signed 16-bit coordinate.
  g.contours.push_back({{0, 0}, {40000, 0}, {0, 10}});
  EXPECT_EQ(drusk::WriteSCFont(path, "WIDE", 1000, {g}, 62), 17);
  // The refusal still leaves a font that opens, only without the character.
  SCReader r(path);
  ASSERT_EQ(r.status, 0);
  SCCharData sc;
  EXPECT_EQ(Drusk_GetChar(&r.acc, 65, &sc), 18);
}

}  // namespace

namespace {

// The BE font is made and converted in this one process, the conversion
// straight after the font was written and closed: every character of the
// font reaches the SC font on the first run.
TEST(DruskFont, ConversionStraightAfterTheBEFontWasMadeWritesEveryCharacter) {
  std::string why;
  ASSERT_FALSE(contourcheck::test::zk_font("lmr10", &why).empty()) << why;
  const std::string be = contourcheck::test::be_font("lmr10", &why);
  ASSERT_FALSE(be.empty()) << why;
  // A name of its own, so the conversion really runs here and no file made by MakeSC is reused.
  const std::string sc = contourcheck::test::ScratchFonts::get().file("lmr10-first.sc");
  int count = -1;
  ASSERT_EQ(drusk::SCFromBE(be, sc, kSteps, 61, &count), 0);
  int unread = 0;
  const std::vector<Glyph> glyphs = contourcheck::test::font_glyphs("lmr10", false, &unread, &why);
  ASSERT_GT(glyphs.size(), 100u) << why;
  EXPECT_EQ(count, static_cast<int>(glyphs.size() + unread));
  SCReader r(sc);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.Numbers().size(), static_cast<std::size_t>(count));
}

// A BE font whose character records are damaged (overwritten after the
// first `keep` bytes, its header and index intact) is a failure with the
// read's status, never "done" with nothing or only part written.
TEST(DruskFont, ConversionOfABEFontWithUnreadableCharactersFails) {
  std::string why;
  const std::string be = contourcheck::test::be_font("lmr10", &why);
  ASSERT_FALSE(be.empty()) << why;
  const auto size = std::filesystem::file_size(be);
  // The junk length is the unsigned size - keep, so no value here may exceed the size of the BE
  // font.
  for (std::uintmax_t keep : {std::uintmax_t{4096}, std::uintmax_t{8192}, std::uintmax_t{12288}, size / 2}) {
    const std::string cut = contourcheck::test::ScratchFonts::get().file("lmr10-cut.be");
    std::filesystem::copy_file(be, cut, std::filesystem::copy_options::overwrite_existing);
    {
      // The records after `keep` overwritten: the header and index stay.
      std::fstream f(cut, std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(static_cast<std::streamoff>(keep));
      const std::string junk(static_cast<std::size_t>(size - keep), '\x7f');
      // The stream closes at the end of this block, which gets the junk into the file before the
      // conversion opens it.
      f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    const std::string sc = contourcheck::test::ScratchFonts::get().file("lmr10-cut.sc");
    // A file left by the previous round would otherwise be taken for output of this one.
    std::filesystem::remove(sc);
    int count = -1;
    const int st = drusk::SCFromBE(cut, sc, kSteps, 57, &count);
    EXPECT_NE(st, 0) << "kept " << keep << " bytes, " << count << " characters written";
    // A count of -1 (never set) or 0 means nothing was converted, and then no SC file may remain.
    if (count <= 0) EXPECT_FALSE(std::filesystem::exists(sc)) << keep;
  }
}

}  // namespace
