// The outline functions on every glyph of real fonts, judged by fontTools
// pens, GEOS (shapely) and Clipper's own offsetting (pen_oracle.py and
// ClipperOffset), tools independent of the code under test.
#include <gtest/gtest.h>
#include <polyclipping/clipper.hpp>

#include <cmath>
#include <fstream>
#include <sstream>

#include "outside/contourcheck/tests/real_fonts.h"
#include "outside/jastro/jastro_edit.h"
#include "outside/molvar/molvar_contouring.h"
#include "outside/molvar/molvar_edit.h"
#include "outside/outlinegeom/geom.h"
#include "platform/core/child_process.h"

namespace {

using contourcheck::PointArrays;
using contourcheck::test::font_glyphs;
using contourcheck::test::Glyph;

const char* const kFonts[] = {"lmr10", "DejaVuSans"};

std::unique_ptr<ZKCharData> make(const PointArrays& a, int left = 0, int right = 0) {
  auto ch = std::make_unique<ZKCharData>();
  ch->m_leftLine = left;
  ch->m_rightLine = right;
  contourcheck::store_points(*ch, contourcheck::Format::BE, a);
  return ch;
}

PointArrays points(const ZKCharData& ch) {
  PointArrays a;
  contourcheck::load_points(ch, a);
  return a;
}

void put(std::ostream& o, const char* key, const PointArrays& a) {
  o << key << "\n";
  for (size_t i = 0; i < a.kinds.size(); ++i) o << a.kinds[i] << " " << a.x[i] << " " << a.y[i] << "\n";
}

std::vector<Glyph> glyphs(const char* font) {
  std::string why;
  auto g = font_glyphs(font, false, nullptr, &why);
  EXPECT_FALSE(g.empty()) << why;
  std::vector<Glyph> out;
  for (auto& x : g)
    if (!x.points.kinds.empty()) out.push_back(std::move(x));
  return out;
}

// Runs the oracle on the file; its BAD lines, or the failure to run it.
std::string oracle(const std::string& file, int& checked) {
  orl::ChildRun r = orl::run_child({"/usr/bin/python3", std::string(ORACLE_SCRIPT), file});
  checked = 0;
  if (!r.started || r.exit_code != 0) return "oracle failed: " + r.err;
  std::istringstream in(r.out);
  std::string line, bad;
  while (std::getline(in, line)) {
    if (line.rfind("checked ", 0) == 0) checked = std::stoi(line.substr(8));
    if (line.rfind("BAD", 0) == 0 && bad.size() < 4000) bad += line + "\n";
    if (line.rfind("largest ", 0) == 0) std::printf("%s\n", line.c_str());
  }
  return bad;
}

std::string scratch(const std::string& name) { return contourcheck::test::ScratchFonts::get().file(name); }

TEST(RealGlyphs, TransformsAndMirrorsAgreeWithFontToolsPens) {
  const std::string file = scratch("transforms.txt");
  std::ofstream out(file);
  out.precision(9);
  int cases = 0;
  for (const char* font : kFonts)
    for (const Glyph& g : glyphs(font)) {
      const auto& a = g.points;
      double x0 = *std::min_element(a.x.begin(), a.x.end()), x1 = *std::max_element(a.x.begin(), a.x.end());
      double y0 = *std::min_element(a.y.begin(), a.y.end()), y1 = *std::max_element(a.y.begin(), a.y.end());
      double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
      const double r = 25 * M_PI / 180, t = std::tan(11 * M_PI / 180);
      const int left = static_cast<int>(x0) - 40, right = static_cast<int>(x1) + 60;
      const double mid = (left + right) / 2.0;
      struct Op {
        const char* name;
        std::function<int(ZKCharData*)> call;
        double m[6];
        bool reversed;
      } ops[] = {
          {"shift", [](ZKCharData* c) { return Molvar_ShiftChar(c, 13.25f, -40); }, {1, 0, 0, 1, 13.25, -40}, false},
          {"scale", [](ZKCharData* c) { return Molvar_ScaleChar(c, 1.5f, 0.75f, 100, 50); },
           {1.5, 0, 0, 0.75, 100 - 150, 50 - 37.5}, false},
          {"italic", [](ZKCharData* c) { return Molvar_ItalicCharacter(c, 11); }, {1, 0, t, 1, 0, 0}, false},
          {"rotate", [](ZKCharData* c) { return Molvar_RotateChar(c, 25); },
           {std::cos(r), std::sin(r), -std::sin(r), std::cos(r), cx - std::cos(r) * cx + std::sin(r) * cy,
            cy - std::sin(r) * cx - std::cos(r) * cy},
           false},
          {"mirrorx", [](ZKCharData* c) { return Molvar_MirrorX(c); }, {-1, 0, 0, 1, 2 * mid, 0}, true},
          {"mirrory", [](ZKCharData* c) { return Molvar_MirrorY(c); }, {1, 0, 0, -1, 0, y0 + y1}, true},
      };
      for (const Op& op : ops) {
        auto ch = make(a, left, right);
        ASSERT_TRUE(op.call(ch.get())) << g.name << " " << op.name;
        out << "T " << font << "/" << g.name << "/" << op.name;
        for (double v : op.m) out << " " << v;
        out << " " << (op.reversed ? 1 : 0) << "\n";
        put(out, "S", a);
        put(out, "R", points(*ch));
        ++cases;
        if (std::string(op.name) == "mirrorx") {
          // LSB and RSB swap.
          EXPECT_EQ(ch->SignedWord(ZKCharData::kLeftSideBearing), 60) << g.name;
          EXPECT_EQ(ch->SignedWord(ZKCharData::kRightSideBearing), 40) << g.name;
        }
      }
    }
  out.close();
  int checked = 0;
  std::string bad = oracle(file, checked);
  EXPECT_EQ(bad, "");
  EXPECT_EQ(checked, cases);
}

TEST(RealGlyphs, InsertThenDeleteOnEveryCurveSectionRestoresIt) {
  int sections = 0;
  for (const Glyph& g : glyphs("lmr10")) {
    auto base = make(g.points);
    auto o = contourcheck::read_outline(contourcheck::Format::BE, g.points);
    for (int c = 0; c < static_cast<int>(o.contours.size()); ++c)
      for (int s = 0; s < o.contours[c].sections(); ++s) {
        if (!o.contours[c].is_curve(s)) continue;
        contourcheck::Pt mid = o.contours[c].cubic(s).at(0.5);
        ZKCharData ch = *base;
        float x = static_cast<float>(mid.x), y = static_cast<float>(mid.y);
        ASSERT_TRUE(Jastro_InsertPoints(&ch, &x, &y)) << g.name;
        // The new anchor follows the section's two controls.
        int at = o.point_number(c, s) - 1 + 3;
        // The nearest section may be another one passing the same place;
        // find the inserted anchor by its position.
        PointArrays now = points(ch);
        if (std::hypot(now.x[at] - x, now.y[at] - y) > 0.5) continue;
        Molvar_SelectPoint(&ch, at);
        int flag = 0;
        ASSERT_TRUE(Jastro_DeletePoints(&ch, &flag));
        ASSERT_TRUE(contourcheck::test::same(points(ch), g.points, 0.01))
            << g.name << " contour " << c << " section " << s;
        ++sections;
      }
  }
  EXPECT_GT(sections, 5000);
}

// Two letters over each other: the first as it is, the second moved.
PointArrays laid_over(const PointArrays& a, const PointArrays& b, double dx, double dy) {
  PointArrays r = a;
  r.sel.clear();
  r.colours.clear();
  for (size_t i = 0; i < b.kinds.size(); ++i) {
    r.kinds.push_back(b.kinds[i]);
    r.x.push_back(static_cast<float>(b.x[i] + dx));
    r.y.push_back(static_cast<float>(b.y[i] + dy));
  }
  return r;
}

// The four hidden-line modes on pairs of letters laid over each other at
// the given offsets (fractions of the em, y a quarter of x), judged by GEOS.
void hidden_lines_against_geos(const std::vector<double>& offsets, const char* file_name) {
  const std::string file = scratch(file_name);
  std::ofstream out(file);
  out.precision(9);
  int cases = 0;
  const char* pairs[][2] = {{"o", "e"}, {"A", "V"}, {"B", "O"}, {"g", "a"}, {"R", "S"}, {"eight", "zero"},
                            {"H", "I"}, {"w", "x"}, {"D", "C"}, {"ampersand", "at"}, {"Q", "C"}, {"G", "C"}};
  for (const char* font : kFonts) {
    auto gs = glyphs(font);
    auto find = [&](const char* n) -> const Glyph* {
      for (const Glyph& g : gs)
        if (g.name == n) return &g;
      return nullptr;
    };
    const double em = contourcheck::test::body_size(font);
    for (auto& p : pairs) {
      const Glyph *a = find(p[0]), *b = find(p[1]);
      if (!a || !b) continue;
      for (double f : offsets) {
        const double dx = f * em;
        PointArrays both = laid_over(a->points, b->points, dx, dx / 4);
        for (int mode : {3, 0, 1, 2}) {
          auto ch = make(both);
          for (size_t i = 0; i < a->points.kinds.size(); ++i) Molvar_SelectPoint(ch.get(), static_cast<int>(i));
          ASSERT_TRUE(Jastro_HiddenLine(ch.get(), mode, nullptr)) << a->name << b->name << mode;
          // Needles narrower than 1/2000 em left out of the distance where
          // the letters touch at tangents (pen_oracle.py says why).
          out << "H " << font << "/" << a->name << "+" << b->name << "@" << dx << " " << mode << " " << em << " "
              << (dx == 0 ? em / 2000 : 0.0) << "\n";
          put(out, "A", a->points);
          PointArrays bb = laid_over(PointArrays{}, b->points, dx, dx / 4);
          put(out, "B", bb);
          put(out, "R", points(*ch));
          ++cases;
        }
      }
    }
  }
  out.close();
  ASSERT_GT(cases, 90 * static_cast<int>(offsets.size()));
  int checked = 0;
  std::string bad = oracle(file, checked);
  EXPECT_EQ(bad, "");
  EXPECT_EQ(checked, cases);
}

// Offsets that lay the letters partly over each other.
TEST(RealGlyphs, HiddenLinesAgreeWithGeos) { hidden_lines_against_geos({0.07, 0.13, 0.3}, "hidden.txt"); }

// No offset: the letters' shared heights, stems and serifs meet along equal
// edges, and their curves cross at shallow angles and touch at tangents.
TEST(RealGlyphs, HiddenLinesOfLettersLaidExactlyOverEachOtherAgreeWithGeos) {
  hidden_lines_against_geos({0.0}, "hidden_exact.txt");
}

// Hausdorff distance between two sets of rings (vertices against edges).
double hausdorff(const std::vector<std::vector<contourcheck::Pt>>& a,
                 const std::vector<std::vector<contourcheck::Pt>>& b) {
  auto one_way = [](const auto& from, const auto& to) {
    double worst = 0;
    for (const auto& r : from)
      for (const auto& p : r) {
        double best = 1e300;
        for (const auto& s : to)
          for (size_t i = 0; i < s.size(); ++i)
            best = std::min(best, outlinegeom::nearest_on_segment(s[i], s[(i + 1) % s.size()], p, nullptr));
        worst = std::max(worst, best);
      }
    return worst;
  };
  return std::max(one_way(a, b), one_way(b, a));
}

TEST(RealGlyphs, ContouringAgreesWithClipperOffset) {
  int checked = 0;
  for (const char* font : kFonts) {
    const double em = contourcheck::test::body_size(font);
    auto gs = glyphs(font);
    for (size_t k = 0; k < gs.size(); k += std::max<size_t>(1, gs.size() / 60)) {
      const Glyph& g = gs[k];
      // Clipper's offsetting reads the contours' senses, ours their
      // nesting: they agree on glyphs whose senses fit their nesting.
      if (g.faults.count("sense of rotation")) continue;
      auto ch = make(g.points);
      float block[20] = {};
      block[0] = block[6] = 2;  // 2 % of the body
      block[12] = block[13] = 1;
      block[16] = static_cast<float>(em);
      if (!Jastro_Contouring(ch.get(), block, 0, 11)) continue;  // a glyph thinned away or open
      // The oracle: Clipper's mitred offset of the same flattened contours.
      ClipperLib::ClipperOffset off(4.0);
      auto src = contourcheck::read_outline(contourcheck::Format::BE, g.points);
      for (const auto& c : src.contours) {
        if (!c.closed) continue;
        ClipperLib::Path path;
        for (const auto& p : contourcheck::flatten(c, 0.02))
          path.emplace_back(std::llround(p.x * 64), std::llround(p.y * 64));
        off.AddPath(path, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
      }
      ClipperLib::Paths sol;
      off.Execute(sol, 0.02 * em * 64);
      std::vector<std::vector<contourcheck::Pt>> want, got;
      for (const auto& path : sol) {
        want.emplace_back();
        for (const auto& ip : path) want.back().push_back({ip.X / 64.0, ip.Y / 64.0});
      }
      for (const auto& c : contourcheck::read_outline(contourcheck::Format::BE, points(*ch)).contours)
        got.push_back(contourcheck::flatten(c, 0.05));
      EXPECT_LE(hausdorff(want, got), em / 500) << font << " " << g.name;
      ++checked;
    }
  }
  EXPECT_GT(checked, 80);
}

}  // namespace
