// The heights and stems of hinted TrueType exports on the pixel grid: DejaVu
// Sans, Liberation Sans, Liberation Serif and Cantarell converted to BE
// (hinted by bezb, built by zbtt) and to ZK (zi1, then tt1) and exported as
// TrueType by the program, rendered by FreeType with the font's
// own instructions (interpreter 35, no auto-hinter) at 10-16 ppem:
//  - every top and bottom of H E I T x z o lies on a whole pixel;
//  - glyphs whose unhinted tops agree within 1 % of the em share one
//    hinted top (cap heights of H, E, I and T; x-heights of x, z and o);
//  - the vertical stems of I, l, H and n are within one pixel of each
//    other at each size.
// The same figures of ttfautohint's hinting of our export (its outlines)
// are written beside ours into test-output/wrxbase-export/grid-FONT.FORMAT.txt.
#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H
#include FT_BBOX_H
#include FT_DRIVER_H
#include FT_MODULE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "wrxbase/tests/export_runs.h"

namespace {

namespace fs = std::filesystem;
using namespace orl::wrxbase::test;

constexpr const char* kTops = "HEITxzo";
constexpr const char* kStems = "IlHn";

struct GridFigures {
  int on_grid = 0, edges = 0;        // tops and bottoms on a whole pixel
  int same_top = 0, pairs = 0;       // pairs of equal design height sharing a top
  int stems_close = 0, sizes = 0;    // sizes whose stems lie within a pixel
  std::string misses;                // what is off, size by size
  std::string table;                 // every top, bottom and stem width
};

// The x where the outline crosses the row y (26.6 pixels), left to right:
// every contour flattened (16 steps a curve).
std::vector<double> crossings(const FT_Outline& o, double y) {
  std::vector<double> xs;
  int start = 0;
  for (int c = 0; c < o.n_contours; ++c) {
    const int end = o.contours[c], n = end - start + 1;
    auto at = [&](int i) { return o.points[start + ((i % n) + n) % n]; };
    auto tag = [&](int i) { return FT_CURVE_TAG(o.tags[start + ((i % n) + n) % n]); };
    int first = 0;
    while (first < n && tag(first) != FT_CURVE_TAG_ON) ++first;
    if (first == n) {
      start = end + 1;
      continue;
    }
    std::vector<std::pair<double, double>> line{{double(at(first).x), double(at(first).y)}};
    for (int i = first + 1, k = 0; k < n;) {
      const double cx = line.back().first, cy = line.back().second;
      if (tag(i) == FT_CURVE_TAG_ON) {
        line.emplace_back(at(i).x, at(i).y);
        ++i, ++k;
      } else if (tag(i) == FT_CURVE_TAG_CONIC) {
        const double qx = at(i).x, qy = at(i).y;
        const bool implied = tag(i + 1) == FT_CURVE_TAG_CONIC;
        const double ex = implied ? (qx + at(i + 1).x) / 2 : at(i + 1).x;
        const double ey = implied ? (qy + at(i + 1).y) / 2 : at(i + 1).y;
        for (int s = 1; s <= 16; ++s) {
          const double t = s / 16.0, u = 1 - t;
          line.emplace_back(u * u * cx + 2 * t * u * qx + t * t * ex, u * u * cy + 2 * t * u * qy + t * t * ey);
        }
        i += implied ? 1 : 2, k += implied ? 1 : 2;
      } else {
        const FT_Vector a = at(i), b = at(i + 1), e = at(i + 2);
        for (int s = 1; s <= 16; ++s) {
          const double t = s / 16.0, u = 1 - t;
          line.emplace_back(u * u * u * cx + 3 * u * u * t * a.x + 3 * u * t * t * b.x + t * t * t * e.x,
                            u * u * u * cy + 3 * u * u * t * a.y + 3 * u * t * t * b.y + t * t * t * e.y);
        }
        i += 3, k += 3;
      }
    }
    for (std::size_t j = 1; j < line.size(); ++j) {
      const auto [ax, ay] = line[j - 1];
      const auto [bx, by] = line[j];
      if ((ay <= y) != (by <= y)) xs.push_back(ax + (y - ay) * (bx - ax) / (by - ay));
    }
    start = end + 1;
  }
  std::sort(xs.begin(), xs.end());
  return xs;
}

GridFigures measure(const std::string& path) {
  GridFigures g;
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&lib)) {
    g.misses = "no FreeType";
    return g;
  }
  FT_UInt v35 = 35;
  FT_Property_Set(lib, "truetype", "interpreter-version", &v35);
  if (FT_New_Face(lib, path.c_str(), 0, &face)) {
    FT_Done_FreeType(lib);
    g.misses = "cannot open " + path;
    return g;
  }
  // Design tops, and the rows where the stems are measured: half the height
  // of I and l, a quarter of H (below its bar), 0.4 of n (below its arch).
  std::vector<long> design(128, 0);
  std::vector<double> row(128, 0);
  for (const char* c = kTops; *c; ++c) {
    FT_BBox b{};
    if (FT_Load_Char(face, static_cast<FT_ULong>(*c), FT_LOAD_NO_SCALE) == 0)
      FT_Outline_Get_BBox(&face->glyph->outline, &b);
    design[static_cast<std::size_t>(*c)] = b.yMax;
  }
  for (const char* c = kStems; *c; ++c) {
    FT_BBox b{};
    if (FT_Load_Char(face, static_cast<FT_ULong>(*c), FT_LOAD_NO_SCALE) == 0)
      FT_Outline_Get_BBox(&face->glyph->outline, &b);
    row[static_cast<std::size_t>(*c)] = b.yMax * (*c == 'H' ? 0.25 : *c == 'n' ? 0.4 : 0.5);
  }
  std::ostringstream table, misses;
  char buf[64];
  for (int ppem = 10; ppem <= 16; ++ppem) {
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem));
    std::vector<long> top(128, 0);
    table << ppem << " ppem:";
    for (const char* c = kTops; *c; ++c) {
      FT_BBox b{};
      if (FT_Load_Char(face, static_cast<FT_ULong>(*c), FT_LOAD_NO_AUTOHINT) != 0) {
        misses << ppem << " ppem: " << *c << " does not load\n";
        g.edges += 2;
        continue;
      }
      FT_Outline_Get_BBox(&face->glyph->outline, &b);
      top[static_cast<std::size_t>(*c)] = b.yMax;
      g.edges += 2;
      g.on_grid += (b.yMax % 64 == 0) + (b.yMin % 64 == 0);
      std::snprintf(buf, sizeof buf, " %c %.2f/%.2f", *c, b.yMax / 64.0, b.yMin / 64.0);
      table << buf;
      if (b.yMax % 64 || b.yMin % 64) misses << ppem << " ppem: " << *c << " top/bottom" << buf + 2 << " px\n";
    }
    for (const char* a = kTops; *a; ++a)
      for (const char* b = a + 1; *b; ++b) {
        const std::size_t i = static_cast<std::size_t>(*a), j = static_cast<std::size_t>(*b);
        if (std::labs(design[i] - design[j]) * 100 > face->units_per_EM) continue;
        ++g.pairs;
        g.same_top += top[i] == top[j];
        if (top[i] != top[j])
          misses << ppem << " ppem: " << *a << " and " << *b << " tops " << top[i] / 64.0 << " and " << top[j] / 64.0
                 << " px\n";
      }
    double lo = 1e9, hi = -1e9;
    table << "  stems";
    for (const char* c = kStems; *c; ++c) {
      double w = -64;
      if (FT_Load_Char(face, static_cast<FT_ULong>(*c), FT_LOAD_NO_AUTOHINT) == 0) {
        const double y = row[static_cast<std::size_t>(*c)] * ppem * 64.0 / face->units_per_EM;
        const std::vector<double> xs = crossings(face->glyph->outline, std::floor(y) + 0.5);
        if (xs.size() >= 2) w = xs[1] - xs[0];
      }
      lo = std::min(lo, w), hi = std::max(hi, w);
      std::snprintf(buf, sizeof buf, " %c %.2f", *c, w / 64.0);
      table << buf;
    }
    table << "\n";
    ++g.sizes;
    g.stems_close += lo > 0 && hi - lo <= 64;
    if (!(lo > 0 && hi - lo <= 64)) misses << ppem << " ppem: stems from " << lo / 64 << " to " << hi / 64 << " px\n";
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  g.table = table.str();
  g.misses = misses.str();
  return g;
}

std::string summary(const GridFigures& g) {
  std::ostringstream s;
  s << g.on_grid << "/" << g.edges << " tops and bottoms on the grid, " << g.same_top << "/" << g.pairs
    << " equal heights sharing a top, stems within a pixel at " << g.stems_close << "/" << g.sizes << " sizes";
  return s.str();
}

struct Case {
  const char* font;
  const char* format;  // of the converted source: "be" or "zk"
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.font << "." << c.format; }

class HintingGrid : public ::testing::TestWithParam<Case> {};

TEST_P(HintingGrid, HeightsAndStemsOnWholePixels) {
  const Case& c = GetParam();
  const std::string name = std::string(c.font) + "." + c.format;
  if (converted(name).empty()) GTEST_SKIP() << c.font << " is not installed";
  const Export& tt = exported(name, 0);
  ASSERT_FALSE(tt.path.empty());
  const GridFigures ours = measure(tt.path);
  ASSERT_GT(ours.edges, 0) << ours.misses;
  std::ostringstream report;
  report << name << "\nours: " << summary(ours) << "\n" << ours.table;
  // ttfautohint on the same outlines, for the figures beside ours.
  if (fs::exists("/usr/bin/ttfautohint")) {
    const std::string theirs = kRoot + "grid-" + name + "-ttfautohint.ttf";
    const orl::ChildRun r = run({"/usr/bin/ttfautohint", tt.path, theirs});
    if (r.exit_code == 0) {
      const GridFigures t = measure(theirs);
      report << "ttfautohint: " << summary(t) << "\n" << t.table;
    }
  }
  std::ofstream(kRoot + "grid-" + name + ".txt") << report.str();
  std::cout << name << " ours: " << summary(ours) << "\n";
  EXPECT_EQ(ours.on_grid, ours.edges) << ours.misses;
  EXPECT_EQ(ours.same_top, ours.pairs) << ours.misses;
  EXPECT_GE(ours.pairs, 7 * 7) << "the cap heights of H, E, I and T and the x-heights of x and z agree";
  EXPECT_EQ(ours.stems_close, ours.sizes) << ours.misses;
}

INSTANTIATE_TEST_SUITE_P(Fonts, HintingGrid,
                         ::testing::Values(Case{"DejaVuSans", "be"}, Case{"DejaVuSans", "zk"},
                                           Case{"LiberationSans-Regular", "be"}, Case{"LiberationSans-Regular", "zk"},
                                           Case{"LiberationSerif-Regular", "be"}, Case{"LiberationSerif-Regular", "zk"},
                                           Case{"Cantarell-Regular", "be"}, Case{"Cantarell-Regular", "zk"}),
                         [](const ::testing::TestParamInfo<Case>& i) {
                           std::string n = std::string(i.param.font) + i.param.format;
                           n.erase(std::remove(n.begin(), n.end(), '-'), n.end());
                           return n;
                         });

}  // namespace
