// A font program from lmr10's own outlines and stems (dumped with fontTools
// by the hint tests), encoded with the charstring encoder: t1utils, tx and
// FreeType read every glyph of the .t1 file and of its PFB.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fontfiles/tests/test_support.h"
#include "type1/files/font_program.h"
#include "type1/files/pfb.h"
#include "type1/files/tests/t1_test_font.h"

#ifdef ORL_HAVE_FREETYPE
#include <ft2build.h>
#include FT_FREETYPE_H
#endif

namespace {

using orl::test::run_capture;
using namespace t1test;

// One glyph of the dump, in font units. The code of a point tells encode what to draw: 12 starts a
// contour, 14 is the first of three points of a curve, and other codes are line ends. Coordinates
// are absolute. A stem is its kind ('H' or 'V'), edge and width.
struct DumpGlyph {
  std::string name;
  int width = 0;
  std::vector<std::pair<int, std::pair<int, int>>> points;  // code, (x, y)
  std::vector<std::tuple<char, int, int>> stems;
};

// The first word of a line picks its meaning. A G line appends a glyph and the lines after it fill
// out.back(), so G must come before them. A file that cannot be opened yields no lines, and the
// empty result makes the test skip.
std::vector<DumpGlyph> read_dump(const std::string& path) {
  std::vector<DumpGlyph> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string w;
    s >> w;
    if (w == "G") {
      out.emplace_back();
      s >> out.back().name;
    } else if (w == "W") {
      s >> out.back().width;
    } else if (w == "H" || w == "V") {
      int e, d;
      s >> e >> d;
      out.back().stems.emplace_back(w[0], e, d);
    } else if (!w.empty()) {
      double x, y;
      s >> x >> y;
      out.back().points.push_back({std::stoi(w), {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))}});
    }
  }
  return out;
}

// Turns absolute points into the relative moves of a charstring, with the stems ahead of the
// outline. The side bearing is given as 0, so the current point starts at (0, 0) and stem edges
// need no shift.
std::string encode(const DumpGlyph& g) {
  std::vector<int> items = {0, g.width, HSBW};
  for (const auto& [kind, edge, width] : g.stems) {
    items.insert(items.end(), {edge, width, kind == 'H' ? HSTEM : VSTEM});
  }
  int cx = 0, cy = 0;
  bool open = false;
  for (std::size_t i = 0; i < g.points.size(); ++i) {
    const auto [code, p] = g.points[i];
    if (code == 12) {
      // In Type 1, closepath leaves the current point where it is. cx and cy therefore keep the
      // last point drawn, and the next RMOVETO is measured from there.
      if (open) items.push_back(CLOSEPATH);
      items.insert(items.end(), {p.first - cx, p.second - cy, RMOVETO});
      open = true;
    } else if (code == 14 && i + 2 < g.points.size()) {
      // Each pair is relative to the point before it: from (0, 0), the points (10, 0), (20, 10),
      // (20, 30) become 10 0 10 10 0 20. The curve uses three entries, so i moves on by 2 here and
      // by 1 in the loop. Without two further entries the point is drawn as a line.
      const auto p2 = g.points[i + 1].second, p3 = g.points[i + 2].second;
      items.insert(items.end(), {p.first - cx, p.second - cy, p2.first - p.first, p2.second - p.second,
                                 p3.first - p2.first, p3.second - p2.second, RRCURVETO});
      cx = p3.first;
      cy = p3.second;
      i += 2;
      continue;
    } else {
      items.insert(items.end(), {p.first - cx, p.second - cy, RLINETO});
    }
    cx = p.first;
    cy = p.second;
  }
  if (open) items.push_back(CLOSEPATH);
  items.push_back(ENDCHAR);
  return charstring(items);
}

}  // namespace

TEST(Lmr10Program, EveryGlyphReadsBack) {
#ifndef T1_FONT_DIR
  GTEST_SKIP() << "no outline dump";
#else
  const auto glyphs = read_dump(std::string(T1_FONT_DIR) + "/lmr10.txt");
  if (glyphs.empty()) GTEST_SKIP() << "lmodern not installed";
  std::string chars;
  for (const auto& g : glyphs) {
    const std::string cs = encode(g);
    // The charstring is binary and may hold any byte, so the reader relies on the length before
    // RD, which counts the four lead bytes too.
    chars += "/" + g.name + " " + std::to_string(cs.size()) + " RD " + cs + " ND\n";
  }
  orl::test::ScratchDir dir;
  Font font(dir.file("LMRoman10-Regular.t1"));
  font.charstrings = chars;
  font.in.charstrings = font.charstrings;
  font.in.glyph_count = static_cast<int32_t>(glyphs.size());
  font.in.font_name = "LMRoman10-Regular";
  font.in.bbox = {-430, -290, 1417, 1127};
  font.in.align = {-22, 705, 0, 442, 0, 0, 0, 0, 40, -100, 431, 683, 0};
  font.in.snap_h = {31, 40, 22};
  font.in.snap_v = {40, 69, 83};
  ASSERT_EQ(t1_write_font_program(font.in), 0);
  std::vector<unsigned char> image;
  ASSERT_EQ(load_file(font.in.path, image), 0);
  const std::string pfb = dir.file("LMRoman10-Regular.pfb");
  ASSERT_EQ(write_pfb(pfb, image.data(), image.size()), 0);

  // t1disasm and t1asm agree; tx parses it and gives lmr10's widths.
  std::string d, d2, ignored;
  ASSERT_TRUE(run_capture({"/usr/bin/t1disasm", pfb}, &d));
  std::ofstream(dir.file("d.txt"), std::ios::binary) << d;
  ASSERT_TRUE(run_capture({"/usr/bin/t1asm", "-b", dir.file("d.txt"), dir.file("re.pfb")}, &ignored));
  ASSERT_TRUE(run_capture({"/usr/bin/t1disasm", dir.file("re.pfb")}, &d2));
  EXPECT_EQ(d, d2);
  if (std::ifstream("/usr/libexec/afdko/tx")) {
    std::string mtx;
    ASSERT_TRUE(run_capture({"/usr/libexec/afdko/tx", "-mtx", pfb}, &mtx));
    std::map<std::string, int> widths;
    std::istringstream s(mtx);
    std::string line;
    while (std::getline(s, line)) {
      // From a line such as "glyph[1] {A,65,750," the name is the text between the brace and the
      // first comma, and the width is the number after the second comma.
      if (line.rfind("glyph[", 0) != 0) continue;
      const auto a = line.find('{') + 1, b = line.find(',', a);
      const auto c = line.find(',', b + 1);
      widths[line.substr(a, b - a)] = std::stoi(line.substr(c + 1));
    }
    // Compared before the loop below, because widths[g.name] would add an entry of 0 for a missing
    // name.
    ASSERT_EQ(widths.size(), glyphs.size());
    for (const auto& g : glyphs) EXPECT_EQ(widths[g.name], g.width) << g.name;
  }
#ifdef ORL_HAVE_FREETYPE
  FT_Library lib;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  for (const std::string& file : {font.in.path, pfb}) {
    FT_Face face;
    ASSERT_EQ(FT_New_Face(lib, file.c_str(), 0, &face), 0) << file;
    EXPECT_EQ(face->num_glyphs, static_cast<FT_Long>(glyphs.size()));
    // FreeType takes sizes in 64ths of a point, so this is 10 points at 300 dpi; a width of 0
    // means the same as the height.
    ASSERT_EQ(FT_Set_Char_Size(face, 0, 10 * 64, 300, 300), 0);
    int failures = 0;
    for (FT_Long g = 0; g < face->num_glyphs; ++g) {
      failures += FT_Load_Glyph(face, static_cast<FT_UInt>(g), FT_LOAD_DEFAULT) != 0;
      failures += FT_Load_Glyph(face, static_cast<FT_UInt>(g), FT_LOAD_NO_HINTING) != 0;
    }
    EXPECT_EQ(failures, 0) << file;
    FT_Done_Face(face);
  }
  FT_Done_FreeType(lib);
#endif
#endif
}
