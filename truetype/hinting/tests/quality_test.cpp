// Hinting quality against ttfautohint applied to the same outlines (hinted
// by the simple stem finder of real_glyphs.h, or by zi1): our plain-mode font and ttfautohint's version of our unhinted font, both
// rendered through FreeType at 9-20 ppem, measured on the hinted outlines:
//  - baseline points (y = 0 in the design) land on y = 0;
//  - the flat tops at the x-height (lower case) and the cap height
//    (capitals) lie on one whole-pixel row per size;
//  - the stems our hints name are whole pixels wide, and equal within a
//    size for one stem (y under interpreters 35 and 40, x under 35).
// Ours must be at least as consistent as ttfautohint's on every y measure;
// ttfautohint does not hint x, so our x stems are held to whole pixels. A
// sheet of both at 9-20 ppem is written as a PNG for a look.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "platform/core/child_process.h"
#include "truetype/hinting/tests/font_writer.h"
#include "truetype/hinting/tests/zi1_glyphs.h"

namespace orl::truetype {
namespace {

struct Ratio {
  long ok = 0, n = 0;
  double value() const { return n ? static_cast<double>(ok) / static_cast<double>(n) : 1.0; }
  void add(bool good) { ok += good; ++n; }
};

struct Measures {
  Ratio baseline, x_tops, cap_tops, y_whole, y_equal, x_whole, x_equal;
};

struct Subject {
  FT_UInt gid;
  int cls;  // 1 lower case, 2 capital, 4 figure
  std::vector<testing::NamedStem> stems;
};

struct Ft {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  ~Ft() {
    if (face) FT_Done_Face(face);
    if (lib) FT_Done_FreeType(lib);
  }
};

Measures measure(const std::string& path, const std::vector<Subject>& subjects, FT_UInt version, int x_height,
                 int cap_height) {
  Measures m;
  Ft ft;
  EXPECT_EQ(FT_Init_FreeType(&ft.lib), 0);
  FT_Property_Set(ft.lib, "truetype", "interpreter-version", &version);
  EXPECT_EQ(FT_New_Face(ft.lib, path.c_str(), 0, &ft.face), 0);
  if (!ft.face) return m;
  // Design coordinates of every subject.
  std::map<FT_UInt, std::vector<FT_Vector>> design;
  for (const Subject& s : subjects) {
    if (FT_Load_Glyph(ft.face, s.gid, FT_LOAD_NO_SCALE)) continue;
    const FT_Outline& o = ft.face->glyph->outline;
    design[s.gid].assign(o.points, o.points + o.n_points);
  }
  for (int ppem = 9; ppem <= 20; ++ppem) {
    FT_Set_Pixel_Sizes(ft.face, 0, static_cast<FT_UInt>(ppem));
    std::set<long> x_rows, cap_rows;
    std::map<std::pair<int, int>, std::set<long>> widths;  // (dir, stem) -> widths
    for (const Subject& s : subjects) {
      if (!design.count(s.gid) || FT_Load_Glyph(ft.face, s.gid, FT_LOAD_NO_AUTOHINT)) continue;
      const FT_Outline& o = ft.face->glyph->outline;
      const auto& d = design[s.gid];
      if (static_cast<std::size_t>(o.n_points) != d.size()) continue;
      for (int i = 0; i < o.n_points; ++i) {
        if (d[static_cast<std::size_t>(i)].y == 0) m.baseline.add(o.points[i].y == 0);
        if (s.cls == 1 && d[static_cast<std::size_t>(i)].y == x_height) x_rows.insert(o.points[i].y);
        if (s.cls == 2 && d[static_cast<std::size_t>(i)].y == cap_height) cap_rows.insert(o.points[i].y);
      }
      for (const auto& st : s.stems) {
        if (st.moved >= o.n_points || st.ref >= o.n_points) continue;
        const long w = st.dir == 1 ? std::labs(o.points[st.moved].y - o.points[st.ref].y)
                                   : std::labs(o.points[st.moved].x - o.points[st.ref].x);
        (st.dir == 1 ? m.y_whole : m.x_whole).add(w % 64 == 0);
        widths[{st.dir, st.stem}].insert(w);
      }
    }
    if (!x_rows.empty()) m.x_tops.add(x_rows.size() == 1 && *x_rows.begin() % 64 == 0);
    if (!cap_rows.empty()) m.cap_tops.add(cap_rows.size() == 1 && *cap_rows.begin() % 64 == 0);
    for (const auto& [key, set] : widths) (key.first == 1 ? m.y_equal : m.x_equal).add(set.size() == 1);
  }
  return m;
}

// A grey sheet: one row per size 9-20, our font on the left and
// ttfautohint's on the right, written as an uncompressed PNG.
void write_sheet(const std::string& ours, const std::string& theirs, const std::string& png, int zoom = 1) {
  const int width = 760, row = 30, height = row * 12 + 10;
  std::vector<std::uint8_t> img(static_cast<std::size_t>(width * height), 255);
  const char* text = "Hamburgefonstiv HOxo 0123";
  for (int side = 0; side < 2; ++side) {
    Ft ft;
    FT_Init_FreeType(&ft.lib);
    FT_UInt v = 35;
    FT_Property_Set(ft.lib, "truetype", "interpreter-version", &v);
    if (FT_New_Face(ft.lib, (side ? theirs : ours).c_str(), 0, &ft.face)) return;
    for (int ppem = 9; ppem <= 20; ++ppem) {
      FT_Set_Pixel_Sizes(ft.face, 0, static_cast<FT_UInt>(ppem));
      int pen = 5 + side * (width / 2), base = 5 + (ppem - 8) * row - 8;
      for (const char* c = text; *c; ++c) {
        const FT_UInt gid = FT_Get_Char_Index(ft.face, static_cast<unsigned char>(*c));
        if (FT_Load_Glyph(ft.face, gid, FT_LOAD_NO_AUTOHINT | FT_LOAD_RENDER)) continue;
        const FT_Bitmap& b = ft.face->glyph->bitmap;
        for (unsigned yy = 0; yy < b.rows; ++yy)
          for (unsigned xx = 0; xx < b.width; ++xx) {
            const int px = pen + ft.face->glyph->bitmap_left + static_cast<int>(xx);
            const int py = base - ft.face->glyph->bitmap_top + static_cast<int>(yy);
            if (px < 0 || py < 0 || px >= width || py >= height) continue;
            // Ink only darkens: a neighbour's blank box edge must not
            // wipe the stem it overlaps.
            std::uint8_t& at = img[static_cast<std::size_t>(py * width + px)];
            at = std::min(at, static_cast<std::uint8_t>(255 - b.buffer[yy * static_cast<unsigned>(b.pitch) + xx]));
          }
        pen += static_cast<int>(ft.face->glyph->advance.x >> 6);
      }
    }
  }
  if (zoom > 1) {
    // Nearest-neighbour enlargement of the sizes up to 14 ppem.
    const int h = row * 6 + 10;
    std::vector<std::uint8_t> big(static_cast<std::size_t>(width * zoom * h * zoom));
    for (int y = 0; y < h * zoom; ++y)
      for (int x = 0; x < width * zoom; ++x)
        big[static_cast<std::size_t>(y * width * zoom + x)] = img[static_cast<std::size_t>((y / zoom) * width + x / zoom)];
    img.swap(big);
  }
  const int out_w = width * zoom, out_h = zoom > 1 ? (row * 6 + 10) * zoom : height;
  // PNG: IHDR, one IDAT of stored deflate blocks, IEND.
  auto crc = [](const std::vector<std::uint8_t>& d) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::uint8_t b : d) {
      c ^= b;
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
  };
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
  auto be32 = [](std::vector<std::uint8_t>& v, std::uint32_t x) {
    for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<std::uint8_t>(x >> s));
  };
  auto chunk = [&](const char* type, const std::vector<std::uint8_t>& data) {
    be32(out, static_cast<std::uint32_t>(data.size()));
    std::vector<std::uint8_t> c(type, type + 4);
    c.insert(c.end(), data.begin(), data.end());
    out.insert(out.end(), c.begin(), c.end());
    be32(out, crc(c));
  };
  std::vector<std::uint8_t> ihdr;
  be32(ihdr, static_cast<std::uint32_t>(out_w));
  be32(ihdr, static_cast<std::uint32_t>(out_h));
  ihdr.insert(ihdr.end(), {8, 0, 0, 0, 0});
  chunk("IHDR", ihdr);
  std::vector<std::uint8_t> raw;
  for (int y = 0; y < out_h; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), img.begin() + y * out_w, img.begin() + (y + 1) * out_w);
  }
  std::vector<std::uint8_t> z = {0x78, 0x01};
  std::uint32_t a = 1, b2 = 0;
  for (std::uint8_t x : raw) { a = (a + x) % 65521; b2 = (b2 + a) % 65521; }
  for (std::size_t at = 0; at < raw.size(); at += 65535) {
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
    z.push_back(at + n == raw.size() ? 1 : 0);
    z.push_back(static_cast<std::uint8_t>(n));
    z.push_back(static_cast<std::uint8_t>(n >> 8));
    z.push_back(static_cast<std::uint8_t>(~n));
    z.push_back(static_cast<std::uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + n));
  }
  be32(z, (b2 << 16) | a);
  chunk("IDAT", z);
  chunk("IEND", {});
  std::ofstream(png, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), static_cast<long>(out.size()));
}

struct Font {
  const char* name;
  const char* path;
  int body;
  bool zi1;  // hinted by zi1 (else by the simple stem finder)
};
void PrintTo(const Font& f, std::ostream* os) { *os << f.name << (f.zi1 ? " zi1" : ""); }

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kLiberation = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
constexpr const char* kLmr10 = "/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb";

class Quality : public ::testing::TestWithParam<Font> {};

TEST_P(Quality, AtLeastAsConsistentAsTtfautohint) {
  const Font& f = GetParam();
  const std::string dir = std::string(ORL_BINARY_DIR) + "/tthint_scratch";
  std::filesystem::create_directories(dir);
  const std::string tag = std::string(f.name) + (f.zi1 ? "_zi1" : "");
  const std::string ours = dir + "/" + tag + "_q0.ttf", plain = dir + "/" + tag + "_q1.ttf",
                    theirs = dir + "/" + tag + "_auto.ttf";
  testing::GeneratedFont hinted, unhinted;
  std::string why;
  // The basic Latin letters and figures are among the first 400 glyphs of
  // the sans fonts; lmr10's dump comes in another order (all 816 are read).
  const unsigned limit = f.body == 1000 ? 100000u : 400u;
  for (testing::GeneratedFont* g : {&hinted, &unhinted})
    if (f.zi1)
      ASSERT_TRUE(testing::load_zi1_font(f.name, f.path, f.body, g->font, why, limit)) << why;
    else
      ASSERT_TRUE(testing::load_real_font(f.path, g->font, 400));
  testing::generate_glyphs(hinted, true);
  testing::generate_glyphs(unhinted, false);
  ASSERT_EQ(hinted.records.size(), unhinted.records.size());
  std::vector<int> by_gid, by_gid_plain;
  ASSERT_EQ(testing::write_generated_font(hinted, ours, true, by_gid), 0);
  ASSERT_EQ(testing::write_generated_font(unhinted, plain, false, by_gid_plain), 0);
  ASSERT_EQ(by_gid, by_gid_plain);
  const orl::ChildRun run = orl::run_child({"ttfautohint", plain, theirs});
  ASSERT_TRUE(run.started && run.exit_code == 0) << run.err;

  std::vector<Subject> subjects;
  long line_zones = 0, curve_zones = 0;  // height entries in the subjects' hint lists
  for (FT_UInt gid = 0; gid < by_gid.size(); ++gid) {
    if (by_gid[gid] < 0) continue;
    const std::size_t k = static_cast<std::size_t>(by_gid[gid]);
    const int u = hinted.font.glyphs[hinted.source[k]].unicode;
    const int cls = (u >= 'a' && u <= 'z') ? 1 : (u >= 'A' && u <= 'Z') ? 2 : (u >= '0' && u <= '9') ? 4 : 0;
    if (!cls) continue;
    subjects.push_back({gid, cls, hinted.stems[k]});
    const ZiChar& zk = hinted.font.glyphs[hinted.source[k]].zk;
    if (zk.hints) line_zones += (*zk.hints)[RELLINEFOGL - 1].count, curve_zones += (*zk.hints)[RELCURVFOGL - 1].count;
  }
  ASSERT_GE(subjects.size(), 62u);
  const int cap = cv_heights(hinted.cv).first[0], xh = cv_heights(hinted.cv).first[1];
  std::printf("%s: %ld line and %ld curve entries on heights in its letters and figures\n", tag.c_str(), line_zones,
              curve_zones);
  for (FT_UInt version : {35u, 40u}) {
    const Measures a = measure(ours, subjects, version, xh, cap);
    const Measures b = measure(theirs, subjects, version, xh, cap);
    std::printf("%s v%u      ours / ttfautohint\n", tag.c_str(), version);
    const struct { const char* what; const Ratio& ours; const Ratio& theirs; bool compared; } rows[] = {
        {"baseline points on 0", a.baseline, b.baseline, true},
        {"x-height tops one row", a.x_tops, b.x_tops, true},
        {"cap tops one row", a.cap_tops, b.cap_tops, true},
        {"y stems whole pixels", a.y_whole, b.y_whole, true},
        {"y stems equal per stem", a.y_equal, b.y_equal, true},
        {"x stems whole pixels", a.x_whole, b.x_whole, false},
        {"x stems equal per stem", a.x_equal, b.x_equal, false},
    };
    for (const auto& r : rows) {
      std::printf("  %-24s %6.3f (%ld/%ld)  %6.3f (%ld/%ld)\n", r.what, r.ours.value(), r.ours.ok, r.ours.n,
                  r.theirs.value(), r.theirs.ok, r.theirs.n);
      if (r.compared) EXPECT_GE(r.ours.value(), r.theirs.value()) << f.name << " v" << version << ": " << r.what;
    }
    if (version == 35) EXPECT_GE(a.x_whole.value(), 0.99) << f.name << ": x stems whole pixels under v35";
  }
  write_sheet(ours, theirs, dir + "/" + tag + "_sheet.png");
  write_sheet(ours, theirs, dir + "/" + tag + "_small.png", 2);
}

INSTANTIATE_TEST_SUITE_P(RealFonts, Quality,
                         ::testing::Values(Font{"DejaVuSans", kDejaVu, 2048, false}, Font{"LiberationSans", kLiberation, 2048, false},
                                           Font{"lmr10", kLmr10, 1000, false}, Font{"DejaVuSans", kDejaVu, 2048, true},
                                           Font{"LiberationSans", kLiberation, 2048, true},
                                           Font{"lmr10", kLmr10, 1000, true}),
                         [](const auto& info) { return std::string(info.param.name) + (info.param.zi1 ? "Zi1" : ""); });

}  // namespace
}  // namespace orl::truetype
