// The TrueType import: result codes, header words, numbering with and
// without a layout table, and whole real fonts read back through the
// record layer.
#include "import/truetype/ttf2bezk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fontfiles/record_font.h"
#include "fontfiles/tests/test_support.h"
#include "import/impimp.h"
#include "import/sfnt/cmap_table.h"
#include "import/sfnt/glyph_outline.h"
#include "import/sfnt/sfnt_file.h"
#include "import/sfnt/tt_tables.h"
#include "import/truetype/contour_directory.h"
#include "import/truetype/quadratic.h"
#include "import/tests/fb_fonts.h"
#include "import/truetype/tests/tt_test_font.h"
#include "outside/contourcheck/tests/freetype_oracle.h"

namespace {

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kSeed = std::string(ORL_SOURCE_DIR) + "/import/sfnt/fuzz/corpus/formats_0_4_12_kern0.ttf";

std::vector<std::string> g_messages;
std::uint32_t tag_of(const char* t) {
  return (std::uint32_t(std::uint8_t(t[0])) << 24) | (std::uint32_t(std::uint8_t(t[1])) << 16) |
         (std::uint32_t(std::uint8_t(t[2])) << 8) | std::uint8_t(t[3]);
}
void collect(int, const char* text) { g_messages.emplace_back(text); }

int run(const std::string& ttf, const std::string& target, const std::string& cha, int units, std::string fmt) {
  g_messages.clear();
  char format[8] = {0};
  std::snprintf(format, sizeof format, "%s", fmt.c_str());
  return ttf2bezk(ttf.c_str(), target.c_str(), cha.c_str(), "", "", units, format, collect);
}

int skipped_messages() {
  int n = 0;
  for (auto& m : g_messages) n += m.find("skipped") != std::string::npos;
  return n;
}

// A layout table from the font's own format-4 map: one row a code, the
// glyph's BrennoNum its index + 1.
std::string write_cha(const orl::test::ScratchDir& dir, const std::string& font, const char* name = "t.cha",
                      bool with_brenno = true) {
  SfntFile* f = nullptr;
  EXPECT_EQ(open_sfnt_file(&f, font.c_str()), 0);
  SfntTable* t = nullptr;
  find_sfnt_table(f, sfnt_tag("cmap"), &t);
  CmapTable* cmap = nullptr;
  parse_cmap_table(t->data, t->length, &cmap);
  std::ostringstream s;
  s << "Version 002.000\nStarttable\n" << (with_brenno ? "BrennoNum;UNINum\n" : "PSNum;UNINum\n");
  for (std::uint32_t c = 1; c < 0xFFFF; ++c)
    if (std::uint16_t g = cmap4_glyph_index(cmap, static_cast<std::uint16_t>(c))) s << g + 1 << ";" << c << "\n";
  s << "Endtable\n";
  free_cmap_table(&cmap);
  free_sfnt_file(&f);
  std::string path = dir.file(name);
  std::ofstream(path) << s.str();
  return path;
}

// DejaVu Sans and every Liberation font, at 2048 and 15000 units.
struct ImportCase {
  std::string font;
  int units;
};
std::vector<ImportCase> import_cases() {
  std::vector<std::string> fonts{kDejaVu};
  for (auto& e : std::filesystem::directory_iterator("/usr/share/fonts/truetype/liberation2"))
    if (e.path().extension() == ".ttf") fonts.push_back(e.path().string());
  std::sort(fonts.begin() + 1, fonts.end());
  std::vector<ImportCase> v;
  for (auto& f : fonts)
    for (int u : {2048, 15000}) v.push_back({f, u});
  return v;
}

class BeImport : public ::testing::TestWithParam<ImportCase> {};

TEST_P(BeImport, EveryGlyphStoredAsConvertedAndNumberedByTheLayoutTable) {
  const std::string font_path = GetParam().font;
  const int units = GetParam().units;
  orl::test::ScratchDir dir;
  std::string cha = write_cha(dir, font_path);
  impimp_set_identity(1);
  testing::internal::CaptureStdout();
  ASSERT_EQ(run(font_path, dir.file("d.be"), cha, units, "be"), 0);
  testing::internal::GetCapturedStdout();
  impimp_set_identity(0);
  EXPECT_EQ(skipped_messages(), 0);
  // Every glyph again through the reader and the conversion: the stored
  // characters hold the same points, numbered GID + 1 where a code reaches
  // the glyph and above the table's numbers otherwise.
  TtTestFont tf(font_path);
  SfntFile* f = tf.f;
  ASSERT_TRUE(f);
  SfntTable* t = nullptr;
  find_sfnt_table(f, sfnt_tag("cmap"), &t);
  CmapTable* cmap = nullptr;
  parse_cmap_table(t->data, t->length, &cmap);
  orl::rws::RecordFont font(12);
  ASSERT_EQ(font.open(dir.file("d.be"), true), 0);
  EXPECT_EQ(font.header()[58], f->cache->numGlyphs);
  EXPECT_EQ(font.header()[60], units);
  std::vector<std::int16_t> codes(kGlyphPointCapacity), dirw(15700);
  std::vector<float> x(kGlyphPointCapacity), y(kGlyphPointCapacity), header(600);
  int next_made_up = 0, max_brenno = 0;
  // A glyph is in the table when its reverse code is one of the table's
  // rows (glyph 0's 0xFFFF, from the final segment, is not).
  auto in_table = [&](int g) {
    std::uint16_t code = cmap4_char_code(cmap, static_cast<std::uint16_t>(g));
    return code != 0 && code != 0xFFFF;
  };
  for (int g = 0; g < f->cache->numGlyphs; ++g)
    if (in_table(g)) max_brenno = std::max(max_brenno, g + 1);
  next_made_up = max_brenno;
  int compared = 0;
  for (int g = 0; g < f->cache->numGlyphs; ++g) {
    int number = in_table(g) ? g + 1 : ++next_made_up;
    int n = tf.be_points(g, number, units, codes.data(), x.data(), y.data(), header.data(), dirw.data()), st = 0;
    ASSERT_GT(n, 0) << "glyph " << g;
    int cap = 15700;
    be_contour_directory(codes.data(), x.data(), y.data(), &n, dirw.data(), &cap, &st);
    orl::rws::Character c;
    int num = number;
    ASSERT_EQ(font.be("READ", &num, c, true), 0) << "glyph " << g << " number " << number;
    ASSERT_EQ(c.size(), n) << "glyph " << g;
    for (int k = 0; k < n; ++k) {
      ASSERT_EQ(c.codes[k], codes[k]) << "glyph " << g << " point " << k;
      // The record stores whole units relative to the rounded extremes.
      ASSERT_NEAR(c.x[k], x[k], 1.0) << "glyph " << g << " point " << k;
      ASSERT_NEAR(c.y[k], y[k], 1.0) << "glyph " << g << " point " << k;
    }
    ++compared;
  }
  EXPECT_EQ(compared, f->cache->numGlyphs);
  free_cmap_table(&cmap);
}

INSTANTIATE_TEST_SUITE_P(Fonts, BeImport, ::testing::ValuesIn(import_cases()), [](const auto& info) {
  std::string n = std::filesystem::path(info.param.font).stem().string() + std::to_string(info.param.units);
  std::erase_if(n, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
  return n;
});

// With the improvement passes on, every character the import stores fills
// the area its source glyph fills, both measured by FreeType under the
// non-zero rule (the source glyph as FreeType itself loads it from the
// font, composites included). Mending the sense of rotation or the order
// of contours must not change what is black.
// Imports the font with the passes on and compares the area each
// character fills with its glyph's; *compared the glyphs compared.
void compare_filled_areas(const std::string& font_path, int* compared);

class FilledArea : public ::testing::TestWithParam<std::string> {};

TEST_P(FilledArea, ImprovedCharactersFillWhatTheirGlyphsFill) {
  int compared = 0;
  compare_filled_areas(GetParam(), &compared);
  EXPECT_GT(compared, 2000);
}

// A stroke drawn across a bar, most of its corners inside the bar, is no
// hole of it: with the passes on the character fills the union of both
// (under the non-zero rule), while a counter wholly inside its bowl stays
// a hole.
TEST(FilledArea, CrossingStrokesStayFilledAndAHoleStaysAHole) {
  orl::test::ScratchDir dir;
  const std::string font = orl::test::build_fb_font(dir, "tt_overlap", "o.ttf");
  ASSERT_FALSE(font.empty());
  int compared = 0;
  compare_filled_areas(font, &compared);
  EXPECT_EQ(compared, 2);
}

void compare_filled_areas(const std::string& font_path, int* compared_out) {
  contourcheck::test::FreeTypeOracle ft;
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Face(ft.library(), font_path.c_str(), 0, &face), 0);
  const int upem = face->units_per_EM;
  orl::test::ScratchDir dir;
  ASSERT_EQ(impimp_identity(), 0);
  testing::internal::CaptureStdout();
  // At units = units per em the import does not scale.
  ASSERT_EQ(run(font_path, dir.file("p.be"), write_cha(dir, font_path), upem, "be"), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(skipped_messages(), 0);
  orl::rws::RecordFont font(12);
  ASSERT_EQ(font.open(dir.file("p.be"), true), 0);
  TtTestFont tf(font_path);
  SfntTable* t = nullptr;
  ASSERT_TRUE(find_sfnt_table(tf.f, sfnt_tag("cmap"), &t));
  CmapTable* cmap = nullptr;
  parse_cmap_table(t->data, t->length, &cmap);
  auto in_table = [&](int g) {
    std::uint16_t code = cmap4_char_code(cmap, static_cast<std::uint16_t>(g));
    return code != 0 && code != 0xFFFF;
  };
  int next_made_up = 0;
  for (int g = 0; g < face->num_glyphs; ++g)
    if (in_table(g)) next_made_up = std::max(next_made_up, g + 1);
  const double s = 16;  // 26.6 units per font unit: a quarter of a pixel
  const FT_Matrix to_26_6{16 << 16, 0, 0, 16 << 16};
  int compared = 0, holes = 0;
  double worst = 0;
  for (int g = 0; g < face->num_glyphs; ++g) {
    int number = in_table(g) ? g + 1 : ++next_made_up;
    ASSERT_EQ(FT_Load_Glyph(face, static_cast<FT_UInt>(g), FT_LOAD_NO_SCALE), 0) << "glyph " << g;
    FT_Outline& src = face->glyph->outline;
    if (src.n_points == 0) continue;
    FT_Outline_Transform(&src, &to_26_6);
    const double want = ft.nonzero_area(src, s);
    orl::rws::Character c;
    ASSERT_EQ(font.be("READ", &number, c, true), 0) << "glyph " << g;
    contourcheck::PointArrays a{c.codes, c.x, c.y, {}, {}};
    contourcheck::test::FtOutline ours(a, s);
    const double got = ft.nonzero_area(ours.outline, s);
    // The record stores whole units: each point moves by up to half a unit
    // in x and in y, which moves the boundary by at most 0.71 units along
    // the control polygon. On top, FreeType's coverage is exact to 1/255 of
    // a pixel (16 square units) along the boundary.
    double polygon = 0;
    for (std::size_t k = 1; k < a.kinds.size(); ++k)
      if (a.kinds[k] != 12) polygon += std::hypot(a.x[k] - a.x[k - 1], a.y[k] - a.y[k - 1]);
    const double tol = 0.71 * polygon + 1.0;
    EXPECT_NEAR(got, want, tol) << "glyph " << g << " number " << number;
    worst = std::max(worst, std::fabs(got - want) / std::max(1.0, polygon));
    holes += src.n_contours > 1;
    ++compared;
  }
  std::printf("%s: %d glyphs, %d with more than one contour; worst |area difference| / control polygon %.4f\n",
              face->family_name, compared, holes, worst);
  free_cmap_table(&cmap);
  FT_Done_Face(face);
  *compared_out = compared;
}

INSTANTIATE_TEST_SUITE_P(Fonts, FilledArea,
                         ::testing::Values(kDejaVu, "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"),
                         [](const auto& info) {
                           std::string n = std::filesystem::path(info.param).stem().string();
                           std::erase_if(n, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
                           return n;
                         });

TEST(Ttf2bezk, DejaVuIntoZkSkipsNoGlyph) {
  orl::test::ScratchDir dir;
  // No layout table: result 1, every glyph numbered from its code or a
  // made-up number above the codes (DejaVu: codes up to 0xFFFD, 883 glyphs
  // without one), so all 6253 characters are there.
  EXPECT_EQ(run(kDejaVu, dir.file("d.zk"), "", 15000, "zk"), 1);
  EXPECT_EQ(skipped_messages(), 0) << (g_messages.empty() ? "" : g_messages.back());
  orl::rws::RecordFont font(12);
  ASSERT_EQ(font.open(dir.file("d.zk"), true), 0);
  EXPECT_EQ(font.header()[58], 6253);
  EXPECT_EQ(font.format(), "zk");
  // Header words: cap height 'H' 1493 and x-height 'x' 1120 at 2048 units, scaled.
  EXPECT_EQ(font.header()[59], std::lround(1493 * 15000.0 / 2048));
  EXPECT_EQ(font.header()[61], std::lround(1120 * 15000.0 / 2048));
  EXPECT_EQ(font.header()[62], 3750);
  EXPECT_EQ(font.header()[63], 15000);
  EXPECT_EQ(font.header()[65], 0);  // upright
  EXPECT_EQ(font.header()[66], 12);
  // Every character as stored equals the ZK points of its glyph within the
  // record's whole units, and (every fifth glyph) every point lies within 1
  // unit of the glyph's quadratic outline.
  TtTestFont tf(kDejaVu);
  SfntTable* t = nullptr;
  find_sfnt_table(tf.f, sfnt_tag("cmap"), &t);
  CmapTable* cmap = nullptr;
  parse_cmap_table(t->data, t->length, &cmap);
  const double scale = 15000.0 / 2048;
  std::vector<std::int16_t> codes(kGlyphPointCapacity), src_codes(kGlyphPointCapacity), dirw(15700);
  std::vector<float> x(kGlyphPointCapacity), y(kGlyphPointCapacity), sx(kGlyphPointCapacity), sy(kGlyphPointCapacity),
      header(600);
  double worst = 0;
  int checked = 0;
  for (int g = 0; g < tf.glyphs(); ++g) {
    std::uint16_t code = cmap4_char_code(cmap, static_cast<std::uint16_t>(g));
    if (code == 0 || code == 0xFFFF || tf.empty(g)) continue;
    int sn = tf.outline(g, src_codes.data(), sx.data(), sy.data());
    std::copy(src_codes.begin(), src_codes.begin() + sn, codes.begin());
    std::copy(sx.begin(), sx.begin() + sn, x.begin());
    std::copy(sy.begin(), sy.begin() + sn, y.begin());
    int n = sn, st = 0;
    ASSERT_EQ(convert_quadratic_outline(codes.data(), x.data(), y.data(), &n, kGlyphPointCapacity, code, 0,
                                        header.data(), dirw.data(), 15700, "zk", 15000, 2048, &st),
              0);
    // Then, as the import does, the directory and the improvement passes.
    int dcap = 15700;
    pack_contour_directory(codes.data(), x.data(), y.data(), &n, dirw.data(), &dcap, &st);
    impimp(dirw.data(), 15700, codes.data(), x.data(), y.data(), &n, kGlyphPointCapacity, "zk", nullptr);
    orl::rws::Character c;
    int num = code;
    ASSERT_EQ(font.zk("READ", &num, c), 0) << "glyph " << g;
    ASSERT_EQ(c.size(), n) << "glyph " << g;
    for (int k = 0; k < n; ++k) {
      ASSERT_NEAR(c.x[k], x[k], 1.0) << "glyph " << g << " point " << k;
      ASSERT_NEAR(c.y[k], y[k], 1.0) << "glyph " << g << " point " << k;
    }
    if (g % 5) continue;
    // The source outline flattened finely, in target units, moved as the
    // conversion moved the points (x from the left side bearing).
    std::vector<std::vector<std::pair<double, double>>> polys;
    auto at = [&](int k) { return std::pair<double, double>(sx[k] * scale - header[9], sy[k] * scale); };
    auto mid = [](std::pair<double, double> a, std::pair<double, double> b) {
      return std::pair<double, double>((a.first + b.first) / 2, (a.second + b.second) / 2);
    };
    for (int first = 0; first < sn;) {
      int last = first + 1;
      while (last < sn && src_codes[last] != 12) ++last;
      // The ring without its closing copy; the start's on/off from the copy.
      std::vector<int> ring;
      for (int k = first; k < last - 1; ++k) ring.push_back(k);
      const int m = static_cast<int>(ring.size());
      auto off = [&](int i) { return i == 0 ? src_codes[last - 1] == 14 : src_codes[ring[i]] == 14; };
      auto pt = [&](int i) { return at(ring[((i % m) + m) % m]); };
      std::vector<std::pair<double, double>> poly;
      for (int i = 0; i < m; ++i) {
        if (!off(i)) {
          poly.push_back(pt(i));
          continue;
        }
        auto p0 = off((i + m - 1) % m) ? mid(pt(i - 1), pt(i)) : pt(i - 1);
        auto p2 = off((i + 1) % m) ? mid(pt(i), pt(i + 1)) : pt(i + 1);
        for (int s2 = 0; s2 <= 64; ++s2) {
          double tt = s2 / 64.0, u = 1 - tt;
          poly.push_back({u * u * p0.first + 2 * u * tt * pt(i).first + tt * tt * p2.first,
                          u * u * p0.second + 2 * u * tt * pt(i).second + tt * tt * p2.second});
        }
      }
      if (!poly.empty()) poly.push_back(poly.front());  // closed
      polys.push_back(std::move(poly));
      first = last;
    }
    for (int k = 0; k < n; ++k) {
      double best = 1e18;
      for (const auto& poly : polys) {
        for (std::size_t m = 0; m + 1 < poly.size(); ++m) {
          double ax = poly[m].first, ay = poly[m].second, bx = poly[m + 1].first, by = poly[m + 1].second;
          double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
          double s3 = len2 > 0 ? std::clamp(((x[k] - ax) * dx + (y[k] - ay) * dy) / len2, 0.0, 1.0) : 0.0;
          best = std::min(best, std::hypot(x[k] - (ax + s3 * dx), y[k] - (ay + s3 * dy)));
        }
      }
      worst = std::max(worst, best);
    }
    ++checked;
  }
  EXPECT_GT(checked, 500);
  EXPECT_LT(worst, 1.0);
  free_cmap_table(&cmap);
}

TEST(Ttf2bezk, ResultCodesAndTheirMessages) {
  orl::test::ScratchDir dir;
  struct Case {
    const char* drop;
    int result;
    const char* message;
  } cases[] = {{"post", 2, "*** error : 'post' table missing ***"}, {"head", 3, "*** error reading TrueType font file ***"},
               {"loca", 4, "*** error : 'loca' table missing ***"}, {"hmtx", 6, "*** error : 'hmtx' table missing ***"},
               {"glyf", 8, "*** error : 'glyf' table missing ***"}, {"cmap", 9, "*** error : 'cmap' table missing ***"}};
  for (auto& c : cases) {
    SfntFile* f = nullptr;
    ASSERT_EQ(open_sfnt_file(&f, kSeed.c_str()), 0);
    auto& tables = f->directory->tables;
    for (std::size_t i = 0; i < tables.size(); ++i)
      if (tables[i].tag == tag_of(c.drop)) {
        tt_free(tables[i].data);
        tables.erase(tables.begin() + static_cast<long>(i));
        break;
      }
    f->directory->numTables = static_cast<std::uint16_t>(tables.size());
    std::string font = dir.file(std::string(c.drop) + ".ttf");
    // A font without head cannot be written: write its bytes by hand then.
    if (write_sfnt_file(f, font.c_str()) != 0) {
      free_sfnt_file(&f);
      auto b = orl::test::read_bytes(kSeed);
      // Rename the tag in the directory so that the table is not found.
      for (std::size_t at = 12; at + 16 <= b.size() && at < 12 + 16 * 16; at += 16)
        if (std::memcmp(&b[at], c.drop, 4) == 0) b[at] = 'g';  // 'gead' keeps the order
      orl::test::write_bytes(font, b);
    } else {
      free_sfnt_file(&f);
    }
    std::string target = dir.file(std::string(c.drop) + ".be");
    int expected = c.result == 3 ? kTtNoHead : c.result;
    EXPECT_EQ(run(font, target, "", 1000, "be"), expected) << c.drop;
    ASSERT_FALSE(g_messages.empty()) << c.drop;
    EXPECT_EQ(g_messages[0], c.message) << c.drop;
    EXPECT_FALSE(std::filesystem::exists(target)) << c.drop;  // no empty new font
  }
  // A target that cannot be created, or an existing file that is no font.
  testing::internal::CaptureStdout();
  EXPECT_EQ(run(kSeed, dir.file("no/such/dir.be"), "", 1000, "be"), 10);
  EXPECT_EQ(g_messages.back(), "*** error creating new BE font file ***");
  orl::test::write_bytes(dir.file("junk.be"), std::vector<unsigned char>(100, 7));
  EXPECT_EQ(run(kSeed, dir.file("junk.be"), "", 1000, "be"), 10);
  EXPECT_EQ(g_messages.back(), "*** error opening existing BE font file ***");
  EXPECT_EQ(orl::test::read_bytes(dir.file("junk.be")).size(), 100u);  // left as it was
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(run("/nonexistent.ttf", dir.file("x.be"), "", 1000, "be"), kTtCannotOpen);
  EXPECT_EQ(g_messages.at(0), "*** error reading TrueType font file ***");
}

TEST(Ttf2bezk, LayoutTableAndTargetRules) {
  orl::test::ScratchDir dir;
  // A missing table: every glyph still converted, result 1.
  EXPECT_EQ(run(kSeed, dir.file("a.be"), dir.file("none.cha"), 1000, "be"), 1);
  // A table without BrennoNum: 20 with its message.
  std::string no_brenno = write_cha(dir, kSeed, "nb.cha", false);
  EXPECT_EQ(run(kSeed, dir.file("b.be"), no_brenno, 1000, "be"), 20);
  EXPECT_EQ(g_messages.back(), "*** error : BrennoNum key missing in .cha file ***");
  // Upper-case or empty format: "be"; units 0: 15000.
  char format[8] = "ZK";
  EXPECT_EQ(ttf2bezk(kSeed.c_str(), dir.file("c.be").c_str(), write_cha(dir, kSeed).c_str(), "", "", 0, format, nullptr), 0);
  EXPECT_STREQ(format, "be");
  orl::rws::RecordFont font(12);
  ASSERT_EQ(font.open(dir.file("c.be"), false), 0);
  EXPECT_EQ(font.header()[60], 15000);
  EXPECT_EQ(font.format(), "be");
  // The seed font has no 'x': the code reaches glyph 0, whose box counts
  // (yMax 540 at 1000 units).
  EXPECT_EQ(font.header()[61], 8100);
  font.header()[66] = 7;
  font.header()[59] = 1;
  ASSERT_EQ(font.save(), 0);
  font.close();
  // An existing target is extended: word 66 stays, words 59..65 are replaced.
  EXPECT_EQ(run(kSeed, dir.file("c.be"), write_cha(dir, kSeed), 0, "be"), 0);
  ASSERT_EQ(font.open(dir.file("c.be"), true), 0);
  EXPECT_EQ(font.header()[66], 7);
  EXPECT_NE(font.header()[59], 1);
  EXPECT_EQ(font.header()[58], 6);  // same numbers again: no new characters
}

}  // namespace

namespace {

// The improvement passes on every DejaVu Sans glyph as the BE import hands
// it over: afterwards every outer contour is clockwise and every hole
// counter-clockwise by nesting, and the contours' areas are those of
// before (nothing but direction and order changed).
TEST(Ttf2bezk, ImprovementPassesBringDejaVuToTheConvention) {
  TtTestFont tf(kDejaVu);
  ASSERT_TRUE(tf.f);
  const int cap = kGlyphPointCapacity;
  std::vector<std::int16_t> codes(cap), dir(15700);
  std::vector<float> x(cap), y(cap), header(600);
  auto areas = [&](int n) {
    std::vector<double> a;
    for (auto c : orl::rws::contours(dir.data())) {
      double s = 0;
      for (int k = c.first; k < c.last; ++k) s += double(x[k - 1]) * y[k] - double(x[k]) * y[k - 1];
      a.push_back(std::fabs(s / 2));
    }
    (void)n;
    std::sort(a.begin(), a.end());
    return a;
  };
  int mended = 0;
  for (int g = 0; g < tf.glyphs(); ++g) {
    if (tf.empty(g)) continue;
    int n = tf.be_points(g, g, 2048, codes.data(), x.data(), y.data(), header.data(), dir.data()), st = 0;
    ASSERT_GT(n, 0) << "glyph " << g;
    int dcap = 15700;
    be_contour_directory(codes.data(), x.data(), y.data(), &n, dir.data(), &dcap, &st);
    auto before = areas(n);
    auto before_codes = std::vector<std::int16_t>(codes.begin(), codes.begin() + n);
    ASSERT_EQ(impimp(dir.data(), 15700, codes.data(), x.data(), y.data(), &n, cap, "be", nullptr), 0);
    auto after = areas(n);
    ASSERT_EQ(before.size(), after.size()) << "glyph " << g;
    for (std::size_t k = 0; k < before.size(); ++k) EXPECT_NEAR(before[k], after[k], 1e-6 * before[k] + 1e-3) << g;
    // A contour without area (DejaVu's 'u' carries a stray single point)
    // has no sense of rotation.
    for (auto c : orl::rws::contours(dir.data())) {
      double s2 = 0;
      for (int k = c.first; k < c.last; ++k) s2 += double(x[k - 1]) * y[k] - double(x[k]) * y[k - 1];
      if (std::fabs(s2) > 0.02 && c.orientation != 0) {
        EXPECT_EQ(c.orientation, c.nesting % 2 ? 1 : -1) << "glyph " << g << " contour " << c.index;
      }
    }
    bool changed = std::vector<std::int16_t>(codes.begin(), codes.begin() + n) != before_codes;
    if (g == 6) {
      EXPECT_TRUE(changed);  // '#': its hole comes before the outer contour in the font
    }
    // Nesting order: a contour inside another comes after one of the depth above.
    int seen_depth = -1;
    for (auto c : orl::rws::contours(dir.data())) {
      EXPECT_LE(c.nesting, seen_depth + 1) << "glyph " << g << " contour " << c.index;
      seen_depth = std::max(seen_depth, c.nesting);
    }
    mended += changed;
  }
  // DejaVu Sans puts many holes before their outer contours.
  EXPECT_GT(mended, 0);
  std::printf("DejaVu Sans: %d glyphs mended by the improvement passes\n", mended);
}

}  // namespace

namespace {

const std::string kSeeds = std::string(ORL_SOURCE_DIR) + "/import/sfnt/fuzz/corpus/";

// The character numbers stored in a BE font (read through the index).
std::set<int> numbers_in(const std::string& path, const std::set<int>& candidates) {
  orl::rws::RecordFont font(13);
  EXPECT_EQ(font.open(path, true), 0);
  std::set<int> found;
  for (int n : candidates) {
    orl::rws::Character c;
    int k = n;
    if (font.be("READ", &k, c, true) == 0) found.insert(n);
  }
  return found;
}

TEST(Ttf2bezk, NumberingColumnsOfTheLayoutTable) {
  orl::test::ScratchDir dir;
  struct Case {
    const char* rule;
    std::string font, cha;
    std::set<int> expected;  // numbers the six glyphs get
  } cases[] = {
      // QDNum through the format-0 code when there is no UNINum column;
      // the other five glyphs above the table's greatest number.
      {"QDNum", kSeeds + "formats_0_4_12_kern0.ttf", "BrennoNum;QDNum\n33;65\n", {33, 34, 35, 36, 37, 38}},
      // SJISNum through the format-2 code 0x8140 ("b", glyph 2).
      {"SJISNum", kSeeds + "formats_2_6_kern1_mort.ttf", "BrennoNum;SJISNum\n40;33088\n", {40, 41, 42, 43, 44, 45}},
      // "b" is the vertical form of "a" (mort): without a row of its own it
      // takes the BrennoVNum of the row of "a"; the rest count on from 65.
      {"BrennoVNum", kSeeds + "vertical_mort.ttf", "BrennoNum;UNINum;BrennoVNum\n65;65;1065\n",
       {65, 66, 67, 68, 69, 1065}},
  };
  for (auto& c : cases) {
    std::string cha = dir.file(std::string(c.rule) + ".cha");
    std::ofstream(cha) << "Version 002.000\nStarttable\n" << c.cha << "Endtable\n";
    std::string target = dir.file(std::string(c.rule) + ".be");
    testing::internal::CaptureStdout();
    EXPECT_EQ(run(c.font, target, cha, 1000, "be"), 0) << c.rule;
    testing::internal::GetCapturedStdout();
    std::set<int> probe(c.expected);
    for (int n : {1, 2, 65, 66, 0x41, 0x42, 32, 39, 46, 64, 1064, 1070}) probe.insert(n);
    EXPECT_EQ(numbers_in(target, probe), c.expected) << c.rule;
  }
}

TEST(Ttf2bezk, DamagedGlyphIsSkippedAndCounted) {
  orl::test::ScratchDir dir;
  SfntFile* f = nullptr;
  ASSERT_EQ(open_sfnt_file(&f, (kSeeds + "formats_0_4_12_kern0.ttf").c_str()), 0);
  SfntTable *head = nullptr, *loca = nullptr;
  ASSERT_TRUE(find_sfnt_table(f, sfnt_tag("head"), &head));
  ASSERT_TRUE(find_sfnt_table(f, sfnt_tag("loca"), &loca));
  ASSERT_EQ(head->data[51], 0);  // short offsets
  loca->data[4] = loca->data[5] = 0xFF;  // glyph 1 ends far beyond 'glyf'
  std::string font = dir.file("bad.ttf");
  ASSERT_EQ(write_sfnt_file(f, font.c_str()), 0);
  free_sfnt_file(&f);
  testing::internal::CaptureStdout();
  EXPECT_EQ(run(font, dir.file("bad.be"), "", 1000, "be"), 1);
  testing::internal::GetCapturedStdout();
  EXPECT_NE(std::find(g_messages.begin(), g_messages.end(), "*** warning : glyph 1 skipped (status 7006) ***"),
            g_messages.end());
  // The three composites built on glyph 1 fail with it.
  EXPECT_EQ(g_messages.back(), "*** warning : 4 glyphs skipped ***");
}

// A 2048-unit font read at 1000 units: the advance 1185 is 578.6 there and
// the side bearing 30 is 14.6; the stored character carries 579 and 15, and
// its left edge sits at 15 (not 14, which a truncated bearing gives).
TEST(Ttf2bezk, AdvanceAndSideBearingRoundedToTheNearestUnit) {
  orl::test::ScratchDir dir;
  const std::string font_path = orl::test::build_fb_font(dir, "tt_metrics", "m.ttf");
  ASSERT_FALSE(font_path.empty());
  for (const char* fmt : {"be", "zk"}) {
    const int units = std::string(fmt) == "be" ? 1000 : 15000;
    testing::internal::CaptureStdout();
    const int rc = run(font_path, dir.file(std::string("m.") + fmt), write_cha(dir, font_path), units, fmt);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(rc, 0) << fmt;
    orl::rws::RecordFont font(12);
    ASSERT_EQ(font.open(dir.file(std::string("m.") + fmt), true), 0);
    orl::rws::Character c;
    int number = 2;  // glyph 1, 'A'
    ASSERT_EQ(std::string(fmt) == "be" ? font.be("READ", &number, c, true) : font.zk("READ", &number, c), 0) << fmt;
    const double scale = units / 2048.0;
    EXPECT_EQ(c.header[orl::rws::kSlotAdvance], std::lround(1185 * scale)) << fmt;
    EXPECT_EQ(c.header[orl::rws::kSlotLsb], std::lround(30 * scale)) << fmt;
    float xmin = 1e9f, xmax = -1e9f;
    for (int k = 0; k < c.size(); ++k) xmin = std::min(xmin, c.x[k]), xmax = std::max(xmax, c.x[k]);
    EXPECT_NEAR(c.header[orl::rws::kSlotLsb] + xmin, 30 * scale, 0.5 + 1e-3) << fmt;
    EXPECT_NEAR(c.header[orl::rws::kSlotLsb] + xmax, 1100 * scale, 1.0) << fmt;
  }
}

}  // namespace
