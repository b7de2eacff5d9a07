// The EPS converters: Rakvin's export rendered by Ghostscript against FreeType
// (the font's own glyph at the same scale) and against the
// file's own preview raster and checked by Ghostscript's bbox device and
// ImageMagick (TIFF preview); export then Uldren's import returning the
// points; fontforge's EPS of DejaVu glyphs imported onto the FreeType
// outline; the whole-font export; bad and huge EPS input, a full disk, a
// character over the point limit; loading both by their suite names.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "memory/haspin/haspin.h"
#include "outside/contourcheck/tests/real_fonts.h"
#include "outside/plindo/plindo.h"
#include "outside/rakvin/rakvin.h"
#include "outside/uldren/uldren.h"
#include "platform/core/child_process.h"
#include "platform/core/msgbox.h"
#include "platform/core/safe_write.h"
#include "platform/gui/dynlib.h"
#include "platform/gui/harness.h"

namespace {

using contourcheck::test::Glyph;
namespace fs = std::filesystem;

std::string Scratch(const std::string& name) { return contourcheck::test::ScratchFonts::get().file(name); }

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Spit(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A BE glyph of the test font as the export's outline, with its header.
struct Char {
  rakvin::Outline outline;
  ZKCharData ch;
};

bool ReadChar(contourcheck::test::FontReader& r, int number, Char& c) {
  if (r.read(number, c.ch) != 0 || c.ch.PointCount() < 3) return false;
  HandleClass kh(c.ch.m_hKind, 1), xh(c.ch.m_hX, 1), yh(c.ch.m_hY, 1), th(c.ch.m_hContours, 1);
  const auto* k = static_cast<const std::int16_t*>(kh.Lock());
  const auto* x = static_cast<const float*>(xh.Lock());
  const auto* y = static_cast<const float*>(yh.Lock());
  const auto* t = static_cast<const ContourEntry*>(th.Lock());
  const int n = static_cast<int>(c.ch.PointCount());
  c.outline.kinds.assign(k, k + n);
  c.outline.x.assign(x, x + n);
  c.outline.y.assign(y, y + n);
  for (int i = 0; i < c.ch.m_nContours; ++i) c.outline.counts.push_back(t[i].points);
  c.outline.leftLine = c.ch.m_leftLine;
  return true;
}

const char* kLmr = "/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb";

// The letters and digits of lmr10, by glyph name.
std::vector<Glyph> LettersAndDigits(const char* font) {
  static const std::vector<std::string> digits = {"zero", "one", "two",   "three", "four",
                                                  "five", "six", "seven", "eight", "nine"};
  std::vector<Glyph> out;
  for (Glyph& g : contourcheck::test::load_dump(contourcheck::test::font_dump(font)))
    if ((g.name.size() == 1 && std::isalpha(static_cast<unsigned char>(g.name[0]))) ||
        std::find(digits.begin(), digits.end(), g.name) != digits.end())
      out.push_back(std::move(g));
  return out;
}

orl::ChildRun Gs(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE"};
  argv.insert(argv.end(), args.begin(), args.end());
  orl::ChildOptions o;
  o.time_limit_ms = 60000;
  return orl::run_child(argv, o);
}

// The TIFF preview of a DOS-EPS file, decoded by ImageMagick.
QImage Preview(const std::string& eps, const std::string& stem, std::string* channels = nullptr) {
  const std::string bytes = Slurp(eps);
  if (bytes.size() < 30 || static_cast<unsigned char>(bytes[0]) != 0xC5) return {};
  auto le = [&](int at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
  };
  const std::uint32_t off = le(20), len = le(24);
  if (off + len > bytes.size()) return {};
  Spit(stem + ".tif", bytes.substr(off, len));
  if (channels != nullptr) {
    const orl::ChildRun id = orl::run_child({"identify", "-format", "%[channels]", stem + ".tif"});
    *channels = id.out;
  }
  const orl::ChildRun r = orl::run_child({"convert", stem + ".tif", "-background", "white", "-flatten", stem + "_tif.png"});
  if (!r.ok()) return {};
  return QImage(QString::fromStdString(stem + "_tif.png"));
}

bool Dark(QRgb p) { return qGray(p) < 128; }

TEST(RakvinExport, LettersAndDigitsRenderWithGhostscriptAsThePreviewAndFreeTypeShowThem) {
  orl::gui::test::InitApplication();
  std::string why;
  const std::string be = contourcheck::test::be_font("lmr10", &why);
  ASSERT_FALSE(be.empty()) << why;
  contourcheck::test::FontReader reader(be, false);
  ASSERT_TRUE(reader.is_open());
  FT_Library lib = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Face(lib, kLmr, 0, &face), 0);
  ASSERT_EQ(FT_Set_Pixel_Sizes(face, 750, 750), 0);
  double worstFt = 1;
  // An em 250 points wide, rendered at 216 dpi: three device pixels a point.
  // Ghostscript fills by pixel centres as the preview does (no fill adjust).
  EpsExportOptions o{250.0f * 25.4f / 72.0f, 200, 216, 0, 1, 0, 0};
  const rakvin::EmSquare em{1000, 250};
  int drawn = 0;
  double worst = 1;
  std::string worstName;
  for (const Glyph& g : LettersAndDigits("lmr10")) {
    SCOPED_TRACE(g.name);
    Char c;
    ASSERT_TRUE(ReadChar(reader, g.number(), c));
    o.compression = static_cast<float>(drawn % 2);  // PackBits every other glyph
    const std::string eps = Scratch("letter_" + g.name + ".eps");
    ASSERT_EQ(rakvin::WriteEps(eps, {c.outline}, em, o), rakvin::kOk);
    const std::string ps = Slurp(eps);
    EXPECT_NE(ps.find("%%BoundingBox: 0 0 250 250"), std::string::npos);
    EXPECT_NE(ps.find("%%HiResBoundingBox: 0 0 250 250"), std::string::npos);
    const orl::ChildRun r = Gs({"-dEPSCrop", "-sDEVICE=png16m", "-r216", "-dGraphicsAlphaBits=1", "-dTextAlphaBits=1",
                                "-sOutputFile=" + eps + ".png", "-c", "0 0 .setfilladjust2", "-f", eps});
    ASSERT_TRUE(r.ok()) << r.err;
    const QImage gs(QString::fromStdString(eps + ".png"));
    const QImage ours = Preview(eps, eps);
    ASSERT_FALSE(gs.isNull());
    ASSERT_FALSE(ours.isNull());
    ASSERT_EQ(gs.size(), ours.size());
    long both = 0, either = 0;
    for (int y = 0; y < gs.height(); ++y)
      for (int x = 0; x < gs.width(); ++x) {
        const bool a = Dark(gs.pixel(x, y)), b = Dark(ours.pixel(x, y));
        both += a && b, either += a || b;
      }
    ASSERT_GT(either, 0);
    const double iou = double(both) / either;
    if (iou < worst) worst = iou, worstName = g.name;
    EXPECT_GE(iou, 0.98);
    // FreeType's raster of the font's own glyph at that scale (750 pixels an
    // em), its origin where the export puts it: the left side-bearing line at
    // the box's left edge, the base line 250 units up.
    {
      FT_UInt index = FT_Get_Name_Index(face, const_cast<char*>(g.name.c_str()));
      ASSERT_EQ(FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);
      FT_Outline& ol = face->glyph->outline;
      FT_Outline_Translate(&ol, std::lround(-c.outline.leftLine * 0.75 * 64), std::lround(250 * 0.75 * 64));
      std::vector<unsigned char> cov(static_cast<std::size_t>(gs.width()) * gs.height(), 0);
      FT_Bitmap bm{};
      bm.rows = unsigned(gs.height()), bm.width = unsigned(gs.width()), bm.pitch = gs.width();
      bm.buffer = cov.data(), bm.num_grays = 256, bm.pixel_mode = FT_PIXEL_MODE_GRAY;
      ASSERT_EQ(FT_Outline_Get_Bitmap(lib, &ol, &bm), 0);
      long fb = 0, fe = 0;
      for (int y = 0; y < gs.height(); ++y)
        for (int x = 0; x < gs.width(); ++x) {
          const bool a = Dark(gs.pixel(x, y)), f = cov[static_cast<std::size_t>(y) * gs.width() + x] >= 128;
          fb += a && f, fe += a || f;
        }
      const double ft = fe > 0 ? double(fb) / fe : 0;
      worstFt = std::min(worstFt, ft);
      EXPECT_GE(ft, 0.98) << "against FreeType";
    }
    // The ink Ghostscript finds lies inside the declared box and spans the
    // glyph's anchors (font units to points: a quarter).
    const orl::ChildRun b = Gs({"-sDEVICE=bbox", eps});
    ASSERT_TRUE(b.ok());
    double box[4] = {0, 0, 0, 0};
    const std::size_t at = b.err.find("%%HiResBoundingBox:");
    ASSERT_NE(at, std::string::npos) << b.err;
    ASSERT_EQ(std::sscanf(b.err.c_str() + at + 19, "%lf %lf %lf %lf", &box[0], &box[1], &box[2], &box[3]), 4);
    double ax0 = 1e9, ax1 = -1e9, ay0 = 1e9, ay1 = -1e9, cx0 = 1e9, cx1 = -1e9, cy0 = 1e9, cy1 = -1e9;
    for (std::size_t i = 0; i < c.outline.x.size(); ++i) {
      const double px = (c.outline.x[i] - c.outline.leftLine) * 0.25, py = (c.outline.y[i] + 250) * 0.25;
      cx0 = std::min(cx0, px), cx1 = std::max(cx1, px), cy0 = std::min(cy0, py), cy1 = std::max(cy1, py);
      if (c.outline.kinds[i] == 14) continue;
      ax0 = std::min(ax0, px), ax1 = std::max(ax1, px), ay0 = std::min(ay0, py), ay1 = std::max(ay1, py);
    }
    EXPECT_GE(box[0], std::max(0.0, cx0) - 0.6);
    EXPECT_LE(box[0], ax0 + 0.6);
    EXPECT_LE(box[2], std::min(250.0, cx1) + 0.6);
    EXPECT_GE(box[2], ax1 - 0.6);
    EXPECT_GE(box[1], cy0 - 0.6);
    EXPECT_LE(box[1], ay0 + 0.6);
    EXPECT_LE(box[3], cy1 + 0.6);
    EXPECT_GE(box[3], ay1 - 0.6);
    ++drawn;
  }
  EXPECT_EQ(drawn, 62);
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  std::printf("lmr10 letters and digits: worst IoU %.4f (%s) against the preview, %.4f against FreeType\n", worst,
              worstName.c_str(), worstFt);
}

TEST(RakvinExport, SizeModesAndTheTransparentPreview) {
  Char c;
  c.outline = {{12, 13, 13, 13, 13}, {0, 800, 800, 0, 0}, {0, 0, 700, 700, 0}, {5}, 0};
  struct Case {
    EpsExportOptions o;
    const char* box;
  };
  const Case cases[] = {
      {{100, 50, 72, 0, 0, 0, 0}, "%%BoundingBox: 0 0 284 284"},  // em 100 mm wide
      {{100, 50, 72, 1, 0, 0, 0}, "%%BoundingBox: 0 0 142 142"},  // fitted into 100 x 50 mm
      {{20, 300, 72, 1, 0, 0, 0}, "%%BoundingBox: 0 0 57 57"},
  };
  for (const Case& k : cases) {
    const std::string path = Scratch("modes.eps");
    ASSERT_EQ(rakvin::WriteEps(path, {c.outline}, {1000, 200}, k.o), rakvin::kOk);
    EXPECT_NE(Slurp(path).find(k.box), std::string::npos) << k.box << "\n" << Slurp(path).substr(0, 200);
  }
  // The preview with transparency: grey and alpha, PackBits, readable.
  const std::string path = Scratch("transparent.eps");
  ASSERT_EQ(rakvin::WriteEps(path, {c.outline}, {1000, 200}, {50, 50, 100, 0, 1, 1, 1}), rakvin::kOk);
  std::string channels;
  const QImage img = Preview(path, path, &channels);
  ASSERT_FALSE(img.isNull());
  EXPECT_NE(channels.find("a"), std::string::npos) << channels;
  // 50 mm at 100 dpi: 197 pixels; the square covers x 0..0.8 em, y 0.2..0.9 em.
  EXPECT_EQ(img.width(), 197);
  EXPECT_TRUE(Dark(img.pixel(80, 100)));
  EXPECT_FALSE(Dark(img.pixel(180, 100)));
  EXPECT_FALSE(Dark(img.pixel(80, 190)));
}

// Export then import: the points come back, moved by the em square's
// corner (left side-bearing line, depth below the base line).
TEST(RakvinExport, ExportThenImportReturnsThePoints) {
  std::string why;
  contourcheck::test::FontReader reader(contourcheck::test::be_font("lmr10", &why), false);
  ASSERT_TRUE(reader.is_open()) << why;
  const rakvin::EmSquare em{1000, 250};
  for (float sizeMode : {0.0f, 1.0f}) {
    for (const Glyph& g : LettersAndDigits("lmr10")) {
      SCOPED_TRACE(g.name);
      Char c;
      ASSERT_TRUE(ReadChar(reader, g.number(), c));
      const std::string eps = Scratch("roundtrip.eps");
      ASSERT_EQ(rakvin::WriteEps(eps, {c.outline}, em, {123.4f, 77.7f, 300, sizeMode, 0, 0, 0}), rakvin::kOk);
      ZKCharData back;
      back.m_header[ZKCharData::kXMax] = 1000;  // the body size, as the editor presets it
      ASSERT_EQ(Uldren_EPSBE(eps.c_str(), &back), 0);
      rakvin::Outline o;
      Char b;
      {
        HandleClass kh(back.m_hKind, 1), xh(back.m_hX, 1), yh(back.m_hY, 1);
        const auto* k = static_cast<const std::int16_t*>(kh.Lock());
        const auto* x = static_cast<const float*>(xh.Lock());
        const auto* y = static_cast<const float*>(yh.Lock());
        ASSERT_EQ(back.PointCount(), c.outline.kinds.size());
        for (std::size_t i = 0; i < c.outline.kinds.size(); ++i) {
          EXPECT_EQ(k[i], c.outline.kinds[i]) << i;
          EXPECT_NEAR(x[i], c.outline.x[i] - c.outline.leftLine, 0.01) << i;
          EXPECT_NEAR(y[i], c.outline.y[i] + 250, 0.01) << i;
        }
      }
      EXPECT_EQ(back.m_nContours, static_cast<int>(c.outline.counts.size()));
    }
  }
}

// fontforge's EPS of DejaVu glyphs lands on FreeType's outline of them,
// mapped by the box rule (box corner to 0, larger side to the body).
TEST(UldrenImport, FontforgeEpsOfDejaVuGlyphsLandOnTheFreeTypeOutline) {
  const char* ttf = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  const std::string dir = Scratch("ff");
  fs::create_directories(dir);
  const std::string names = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  const std::string script = "import fontforge\nf = fontforge.open('" + std::string(ttf) +
                             "')\nfor n in '" + names + "':\n    g = f[ord(n)]\n    g.export('" + dir +
                             "/' + g.glyphname + '.eps')\n";
  Spit(dir + "/export.py", script);
  orl::ChildOptions opt;
  opt.time_limit_ms = 60000;
  const orl::ChildRun r = orl::run_child({"fontforge", "-lang=py", "-script", dir + "/export.py"}, opt);
  ASSERT_TRUE(r.ok()) << r.err << r.error;
  FT_Library lib = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Face(lib, ttf, 0, &face), 0);
  int checked = 0, outside = 0;
  for (char n : names) {
    SCOPED_TRACE(std::string(1, n));
    const FT_UInt gi = FT_Get_Char_Index(face, static_cast<FT_ULong>(n));
    char name[64] = {};
    FT_Get_Glyph_Name(face, gi, name, sizeof name);
    const std::string eps = dir + "/" + name + ".eps";
    ASSERT_TRUE(fs::exists(eps)) << eps;
    ASSERT_EQ(FT_Load_Glyph(face, gi, FT_LOAD_NO_SCALE), 0);
    const FT_Outline& o = face->glyph->outline;
    // fontforge's %%BoundingBox, the box rule's input.
    const std::string ps = Slurp(eps);
    double box[4];
    const std::size_t at = ps.find("%%BoundingBox:");
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(std::sscanf(ps.c_str() + at + 14, "%lf %lf %lf %lf", &box[0], &box[1], &box[2], &box[3]), 4);
    const double k = 2048.0 / std::max(box[2] - box[0], box[3] - box[1]);
    ZKCharData ch;
    ch.m_header[ZKCharData::kXMax] = 2048;
    ASSERT_EQ(Uldren_EPSBE(eps.c_str(), &ch), 0);
    HandleClass kh(ch.m_hKind, 1), xh(ch.m_hX, 1), yh(ch.m_hY, 1);
    const auto* kinds = static_cast<const std::int16_t*>(kh.Lock());
    const auto* x = static_cast<const float*>(xh.Lock());
    const auto* y = static_cast<const float*>(yh.Lock());
    const int count = static_cast<int>(ch.PointCount());
    ASSERT_GT(count, 0);
    // Every on-curve FreeType point is an anchor of the import, and every
    // anchor an on-curve point or the implied midpoint of two off-curve ones.
    std::vector<std::pair<double, double>> on;
    for (int c = 0, first = 0; c < o.n_contours; first = o.contours[c] + 1, ++c) {
      const int last = o.contours[c];
      for (int i = first; i <= last; ++i) {
        const int j = i == last ? first : i + 1;
        const auto map = [&](double px, double py) { return std::pair{(px - box[0]) * k, (py - box[1]) * k}; };
        if (FT_CURVE_TAG(o.tags[i]) == FT_CURVE_TAG_ON) on.push_back(map(o.points[i].x, o.points[i].y));
        if (FT_CURVE_TAG(o.tags[i]) != FT_CURVE_TAG_ON && FT_CURVE_TAG(o.tags[j]) != FT_CURVE_TAG_ON)
          on.push_back(map((o.points[i].x + o.points[j].x) / 2.0, (o.points[i].y + o.points[j].y) / 2.0));
      }
    }
    auto near = [](double ax, double ay, double bx, double by) { return std::fabs(ax - bx) <= 0.5 && std::fabs(ay - by) <= 0.5; };
    for (int i = 0; i < count; ++i) {
      if (kinds[i] == 14) continue;
      bool found = false;
      for (const auto& p : on) found = found || near(x[i], y[i], p.first, p.second);
      EXPECT_TRUE(found) << "anchor " << i << " (" << x[i] << ", " << y[i] << ")";
    }
    // The other way round: every on-curve point of FreeType's outline inside
    // fontforge's box (a contour outside it was not exported: DejaVu's "u"
    // has one) is an anchor of the import.
    for (int i = 0; i < o.n_points; ++i) {
      if (FT_CURVE_TAG(o.tags[i]) != FT_CURVE_TAG_ON) continue;
      if (o.points[i].x < box[0] - 1 || o.points[i].x > box[2] + 1 || o.points[i].y < box[1] - 1 ||
          o.points[i].y > box[3] + 1) {
        ++outside;
        continue;
      }
      const double px = (o.points[i].x - box[0]) * k, py = (o.points[i].y - box[1]) * k;
      bool found = false;
      for (int j = 0; j < count && !found; ++j) found = kinds[j] != 14 && near(x[j], y[j], px, py);
      EXPECT_TRUE(found) << "on-curve point " << i << " (" << px << ", " << py << ") font units " << o.points[i].x
                         << ", " << o.points[i].y << " box " << box[0] << " " << box[1] << " " << box[2] << " " << box[3];
    }
    ++checked;
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  EXPECT_EQ(checked, static_cast<int>(names.size()));
  EXPECT_LE(outside, 8);
}

// The path operators under the graphics state: translate and scale inside
// gsave/grestore, relative moves and curves, a procedure standing for an
// operator, concat, and the box rule (HiRes box first).
TEST(UldrenImport, PathOperatorsAndTransforms) {
  const std::string eps =
      "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 999 999\n%%HiResBoundingBox: 0 0 50 100\n"
      "/m { moveto } bind def\n"
      "gsave 10 20 translate 2 2 scale 0 0 moveto 5 0 rlineto 0 5 rlineto closepath grestore\n"
      "50 50 m 10 0 10 10 0 10 rcurveto closepath\n"
      "[0 1 -1 0 0 0] concat 10 10 moveto 20 10 lineto fill\n";
  const uldren::Outline o = uldren::ParseEps(eps, 200);  // larger side 100 -> 200: twice
  const std::vector<std::int16_t> kinds = {12, 13, 13, 13, 12, 14, 14, 15, 13, 12, 13, 13};
  const std::vector<double> x = {10, 20, 20, 10, 50, 60, 60, 50, 50, -10, -10, -10};
  const std::vector<double> y = {20, 20, 30, 20, 50, 50, 60, 60, 50, 10, 20, 10};
  ASSERT_EQ(o.kinds, kinds);
  EXPECT_EQ(o.counts, (std::vector<int>{4, 5, 3}));
  for (std::size_t i = 0; i < x.size(); ++i) {
    EXPECT_DOUBLE_EQ(o.x[i], 2 * x[i]) << i;
    EXPECT_DOUBLE_EQ(o.y[i], 2 * y[i]) << i;
  }
  EXPECT_FALSE(o.cut);
  EXPECT_DOUBLE_EQ(o.boxWidth, 100);
}

// Junk, unbalanced stacks, binary headers, runaway procedures and huge
// paths: a status, at most 30000 points of whole contours, no hang.
TEST(UldrenImport, BadAndHugeInputGivesAPartialOutlineAndAStatus) {
  std::string huge = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 1000 1000\n";
  for (int c = 0; c < 400; ++c) {
    huge += "10 10 moveto\n";
    for (int i = 0; i < 99; ++i) huge += std::to_string(i) + " " + std::to_string(c) + " lineto\n";
    huge += "closepath\n";
  }
  std::string dosBad = std::string("\xC5\xD0\xD3\xC6", 4) + std::string(26, '\xFF');
  std::string dosGood = "%!PS\n%%BoundingBox: 0 0 100 100\n0 0 moveto 100 0 lineto 100 100 lineto closepath fill\n";
  std::string dos = std::string("\xC5\xD0\xD3\xC6", 4);
  auto le = [&](std::uint32_t v) {
    for (int k = 0; k < 4; ++k) dos.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
  };
  le(30), le(static_cast<std::uint32_t>(dosGood.size())), le(0), le(0), le(0), le(0);
  dos += "\xFF\xFF";
  dos += dosGood;
  // Triangles of four points each fill the limit exactly; the move after
  // them finds no room and must leave the closed triangles alone.
  std::string full = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 1000 1000\n";
  for (int c = 0; c < 7501; ++c) full += "0 0 moveto 10 0 lineto 10 10 lineto closepath\n";
  std::string junk;
  for (int i = 0; i < 20000; ++i) junk.push_back(static_cast<char>((i * 7919) % 256));
  struct Case {
    const char* what;
    std::string bytes;
    int result;
    int points;  // -1: any up to the limit
  };
  const Case cases[] = {
      {"empty", "", 0, 0},
      {"junk", junk, -1, -1},
      {"unbalanced", "%%BoundingBox: 0 0 10 10\nmoveto lineto 5 lineto 1 2 3 curveto closepath ] ] } grestore", 0, 0},
      {"runaway procedure", "0 0 moveto 1 0 lineto 1 1 lineto /a { a a } def a 5 5 moveto 6 6 lineto", 1, 4},
      {"self-defining loop", "/b { /b { b } def b } def b", 0, 0},
      {"DOS header pointing past the end", dosBad, 0, 0},
      {"DOS header", dos, 0, 4},
      {"huge path", huge, 1, -1},
      {"a move after a full path", full, 1, 30000},
      {"absurd numbers", "%%BoundingBox: 0 0 1 1\n0 0 moveto 1e300 1e300 lineto 1 0 lineto closepath", 0, 0},
      {"deep gsave", std::string(200000, 'g'), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Scratch("bad.eps");
    Spit(path, c.bytes);
    ZKCharData ch;
    ch.m_header[ZKCharData::kXMax] = 15000;
    const int result = Uldren_EPSBE(path.c_str(), &ch);
    if (c.result >= 0) EXPECT_EQ(result, c.result);
    EXPECT_LE(ch.PointCount(), 30000u);
    if (c.points >= 0) EXPECT_EQ(static_cast<int>(ch.PointCount()), c.points);
    // Whole contours only: the counts add up and every contour ends on its start.
    long sum = 0;
    HandleClass th(ch.m_hContours, 1);
    const auto* t = static_cast<const ContourEntry*>(th.Lock());
    for (int k = 0; k < ch.m_nContours; ++k) sum += t[k].points;
    EXPECT_EQ(sum, static_cast<long>(ch.PointCount()));
  }
  ZKCharData ch;
  EXPECT_EQ(Uldren_EPSBE(Scratch("no-such.eps").c_str(), &ch), 2);
  EXPECT_EQ(ch.PointCount(), 0u);
  EXPECT_EQ(Uldren_EPSBE(nullptr, &ch), 2);
}

// A full disk leaves no EPS (and an older file as it was); a character over
// 30000 points is refused with a message and writes nothing.
TEST(RakvinExport, FullDiskAndTooManyPointsWriteNothing) {
  rakvin::Outline o{{12, 13, 13, 13}, {0, 100, 100, 0}, {0, 0, 100, 0}, {4}, 0};
  const EpsExportOptions opt{50, 50, 72, 0, 1, 1, 0};
  const std::string fresh = Scratch("full-disk.eps"), old = Scratch("old.eps");
  Spit(old, "old contents");
  orl::safe_write_fail_after(100);
  EXPECT_EQ(rakvin::WriteEps(fresh, {o}, {1000, 200}, opt), rakvin::kWriteFailed);
  EXPECT_EQ(rakvin::WriteEps(old, {o}, {1000, 200}, opt), rakvin::kWriteFailed);
  orl::safe_write_fail_after(-1);
  EXPECT_FALSE(fs::exists(fresh));
  EXPECT_EQ(Slurp(old), "old contents");
  for (const auto& e : fs::directory_iterator(fs::path(fresh).parent_path()))
    EXPECT_EQ(e.path().string().find("_REO"), std::string::npos) << e.path();

  // Through the editor's entry point: 30001 points.
  const int n = 30001;
  std::vector<float> x(n), y(n);
  std::vector<std::int16_t> k(n, 13);
  k[0] = 12;
  for (int i = 0; i < n; ++i) x[i] = float(i % 100), y[i] = float(i / 100);
  std::vector<std::uint8_t> head(400, 0), dir(16, 0);
  std::uint16_t count = n;
  std::memcpy(head.data() + 2 * ZKCharData::kPointCount, &count, 2);
  std::vector<std::string> messages;
  auto previous = orl::SetMessageBoxHook([&](const orl::MessageBoxRequest& r) {
    messages.push_back(r.text);
    return IDOK;
  });
  const std::string path = Scratch("too-many.eps");
  EpsExportOptions eo{50, 50, 72, 0, 0, 0, 0};
  Rakvin_Convert(x.data(), y.data(), k.data(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                 nullptr, nullptr, &eo, dir.data(), head.data(), path.c_str(), "", "", 1);
  orl::SetMessageBoxHook(previous);
  EXPECT_EQ(rakvin::LastConvertStatus(), rakvin::kTooManyPoints);
  EXPECT_FALSE(fs::exists(path));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("30000"), std::string::npos);
}

// The editor's entry point with the blocks Plindo's copies make.
TEST(RakvinExport, ConvertTakesTheEditorsBlocks) {
  std::string why;
  contourcheck::test::FontReader reader(contourcheck::test::be_font("lmr10", &why), false);
  ASSERT_TRUE(reader.is_open()) << why;
  Char c;
  ASSERT_TRUE(ReadChar(reader, LettersAndDigits("lmr10")[0].number(), c));
  std::vector<std::uint8_t> head(400), dir(c.ch.m_nContours * 12 + 4);
  ASSERT_GT(Plindo_CopyCharHeader(&c.ch, head.data()), 0);
  ASSERT_GT(Plindo_CopyContourHeader(&c.ch, dir.data()), 0);
  std::vector<float> x(30000), y(30000);
  std::vector<std::int16_t> k(30000);
  std::copy(c.outline.x.begin(), c.outline.x.end(), x.begin());
  std::copy(c.outline.y.begin(), c.outline.y.end(), y.begin());
  std::copy(c.outline.kinds.begin(), c.outline.kinds.end(), k.begin());
  EpsExportOptions eo{100, 50, 72, 0, 0, 0, 0};
  const std::string path = Scratch("convert.eps");
  Rakvin_Convert(x.data(), y.data(), k.data(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                 nullptr, nullptr, &eo, dir.data(), head.data(), path.c_str(), "Raster.Tab", "RasterColor.Tab", 1);
  EXPECT_EQ(rakvin::LastConvertStatus(), rakvin::kOk);
  // lmr10 reaches below 2000 units: an em of 1000, 100 mm wide.
  EXPECT_NE(Slurp(path).find("%%BoundingBox: 0 0 284 284"), std::string::npos);
  ZKCharData back;
  back.m_header[ZKCharData::kXMax] = 1000;
  ASSERT_EQ(Uldren_EPSBE(path.c_str(), &back), 0);
  EXPECT_EQ(back.PointCount(), c.ch.PointCount());
}

TEST(RakvinExport, WholeFontOneFileEachOrOneForAll) {
  std::string why;
  const std::string be = contourcheck::test::be_font("lmr10", &why);
  ASSERT_FALSE(be.empty()) << why;
  const std::vector<Glyph> letters = LettersAndDigits("lmr10");
  const int from = letters[0].number(), to = from + 2;
  const std::string base = Scratch("whole.");
  // One existing file is kept when overwriting is off.
  Spit(base + std::to_string(from + 1) + ".eps", "keep me");
  EpsExportOptions eo{100, 50, 72, 0, 0, 0, 0};
  int status = -1;
  zktoeps_interface(be.c_str(), 2, 0, from, to, 0, base.c_str(), &eo, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1, &status);
  EXPECT_EQ(status, rakvin::kExists);
  EXPECT_EQ(Slurp(base + std::to_string(from + 1) + ".eps"), "keep me");
  for (int n : {from, to}) {
    const std::string ps = Slurp(base + std::to_string(n) + ".eps");
    EXPECT_NE(ps.find("%%BoundingBox: 0 0 284 284"), std::string::npos) << n;
  }
  EXPECT_FALSE(fs::exists(base + std::to_string(to + 1) + ".eps"));
  zktoeps_interface(be.c_str(), 2, 1, from, to, 1, base.c_str(), &eo, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1, &status);
  EXPECT_EQ(status, 0);
  const std::string all = base + "eps";
  EXPECT_NE(Slurp(all).find("%%BoundingBox: 0 0 851 284"), std::string::npos);
  const orl::ChildRun b = Gs({"-sDEVICE=bbox", all});
  ASSERT_TRUE(b.ok());
  double box[4];
  const std::size_t at = b.err.find("%%HiResBoundingBox:");
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(std::sscanf(b.err.c_str() + at + 19, "%lf %lf %lf %lf", &box[0], &box[1], &box[2], &box[3]), 4);
  EXPECT_GT(box[2], 2 * 283.0);  // the third character stands in the third em
  // Single selection, a missing font.
  zktoeps_interface(be.c_str(), 1, 0, from, 0, 1, (base + "single.").c_str(), &eo, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                    1, &status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(fs::exists(base + "single." + std::to_string(from) + ".eps"));
  EXPECT_FALSE(fs::exists(base + "single." + std::to_string(from + 1) + ".eps"));
  zktoeps_interface(Scratch("none.be").c_str(), 0, 0, 0, 0, 1, base.c_str(), &eo, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                    1, &status);
  EXPECT_EQ(status, rakvin::kBadInput);
  EXPECT_FALSE(fs::exists(Scratch("none.be")));
}

// Both converters load by their suite names from beside the program; a
// missing library or symbol is reported as missing.
TEST(SuiteLibraries, LoadByNameAndResolveTheirEntries) {
  EXPECT_EQ(orl::gui::SharedLibraryFileName("Uldren.DLL"), "libUldren.so");
  EXPECT_EQ(orl::gui::SharedLibraryFileName("Rakvin.dll"), "libRakvin.so");
  EXPECT_EQ(orl::gui::SharedLibraryFileName("../../x/Evil.DLL"), "libEvil.so");
  EXPECT_EQ(orl::gui::SharedLibraryFileName(""), "");
  {
    orl::gui::SuiteLibrary u("Uldren.DLL");
    ASSERT_TRUE(u.loaded()) << u.error();
    EXPECT_NE(u.resolve("Uldren_EPSBE"), nullptr);
    EXPECT_EQ(u.resolve("Rakvin_Convert"), nullptr);
    orl::gui::SuiteLibrary r("Rakvin.DLL");
    ASSERT_TRUE(r.loaded()) << r.error();
    EXPECT_NE(r.resolve("Rakvin_Convert"), nullptr);
    EXPECT_NE(r.resolve("zktoeps_interface"), nullptr);
    EXPECT_EQ(r.resolve("Uldren_EPSBE"), nullptr);
  }
  orl::gui::SuiteLibrary none("Nowhere.DLL");
  EXPECT_FALSE(none.loaded());
  EXPECT_EQ(none.resolve("Uldren_EPSBE"), nullptr);
}

}  // namespace
