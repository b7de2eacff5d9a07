// The ZK checks on real outlines: the BE glyphs of DejaVu Sans and Latin
// Modern sampled into ZK points (every anchor, and two curve points a
// cubic at a third and two thirds; an anchor whose tangent turns by more
// than 10 degrees is a corner, a smooth one between a line and a curve a
// tangent point, one between two curves a curve point), then checked by
// Molvar.
#include <gtest/gtest.h>

#include <set>

#include "outside/contourcheck/chardata.h"
#include "outside/contourcheck/tests/fixture.h"
#include "outside/contourcheck/tests/real_fonts.h"
#include "outside/molvar/molvar.h"

namespace contourcheck::test {
namespace {

PointArrays sample_to_zk(const PointArrays& be) {
  Outline in = read_outline(Format::BE, be);
  Outline out;
  out.format = Format::ZK;
  for (const Contour& c : in.contours) {
    Contour z;
    z.closed = c.closed;
    int n = static_cast<int>(c.nodes.size());
    for (int i = 0; i < n; ++i) {
      const Node& nd = c.nodes[i];
      Node p;
      p.p = nd.p;
      bool both = c.closed || (i > 0 && i < n - 1);
      bool cin = both && c.nodes[c.prev(i)].curve, cout = i < c.sections() && nd.curve;
      double turn = 180;
      if (both) {
        Pt a = cin ? nd.p - c.nodes[c.prev(i)].c2 : nd.p - c.nodes[c.prev(i)].p;
        Pt b = cout ? nd.c1 - nd.p : c.nodes[c.next(i)].p - nd.p;
        turn = angle_between(a, b);
      }
      p.kind = turn > 10 || (!cin && !cout) ? kCorner : (cin && cout ? kCurve : kTangent);
      z.nodes.push_back(p);
      if (cout) {
        Cubic q = c.cubic(i);
        for (double t : {1.0 / 3, 2.0 / 3}) {
          Node s;
          s.p = q.at(t);
          s.kind = kCurve;
          z.nodes.push_back(s);
        }
      }
    }
    out.contours.push_back(z);
  }
  return write_outline(out);
}

ZKCheckOptions structural() {
  ZKCheckOptions o{};
  o.CheckOpenContours = o.CheckDoubleContours = o.CheckEmptyContours = o.CheckContourSequence = 1;
  o.CheckSenseOfRotation = o.CheckOverlappingContours = o.CheckSelfOverlContours = o.CheckSingleStart = 1;
  return o;
}

std::string check_name(const std::string& m) {
  size_t a = m.find("): ");
  size_t b = m.find(':', a + 3);
  return m.substr(a + 3, b - a - 3);
}

TEST(ZKRealFonts, StructuralChecksMatchTheFontsOwnFaults) {
  // The faults the dump sees in the BE outline (double and empty contours,
  // wrong turns) and nothing else, except crossings in glyphs whose BE
  // outline has them too.
  const std::set<std::string> judged = {"double contour", "empty contour", "sense of rotation"};
  for (const char* font : {"DejaVuSans", "lmr10"}) {
    auto glyphs = load_dump(font_dump(font));
    ASSERT_GT(glyphs.size(), 300u);
    ZKCheckTolerances tol = zk_tol();
    ZKCheckOptions opt = structural();
    for (const Glyph& g : glyphs) {
      ZKCharData ch;
      ASSERT_TRUE(store_points(ch, Format::ZK, sample_to_zk(g.points)));
      Collected r;
      g_run = &r;
      Molvar_ImproveBEPoints1(&ch, &tol, &opt, nullptr, nullptr, nullptr, nullptr, 0, collect);
      g_run = nullptr;
      std::set<std::string> ours;
      bool crossing = false;
      for (const std::string& m : r.messages) {
        std::string k = check_name(m);
        if (judged.count(k)) ours.insert(k);
        else if (k == "overlapping contours" || k == "self-overlapping contour") crossing = true;
        else ADD_FAILURE() << font << " " << g.name << ": " << m;
      }
      std::set<std::string> expected = g.faults;
      expected.erase("double point");
      if (crossing) {
        ours.erase("sense of rotation");
        expected.erase("sense of rotation");
      }
      EXPECT_EQ(ours, expected) << font << " " << g.name << (r.messages.empty() ? "" : ": " + r.messages[0]);
    }
  }
}

TEST(ZKRealFonts, CorrectingEverythingIsFinal) {
  ZKCheckOptions all;
  auto* slot = reinterpret_cast<std::int32_t*>(&all);
  for (int i = 0; i < 20; ++i) slot[i] = 1;
  ZKCheckTolerances tol = zk_tol();
  for (const char* font : {"DejaVuSans", "lmr10"}) {
    auto glyphs = load_dump(font_dump(font));
    int left = 0, changed = 0;
    std::string first;
    for (size_t i = 0; i < glyphs.size() && i < 1200; ++i) {
      ZKCharData ch;
      ASSERT_TRUE(store_points(ch, Format::ZK, sample_to_zk(glyphs[i].points)));
      Molvar_ImproveBEPoints1(&ch, &tol, &all, nullptr, nullptr, nullptr, nullptr, 1, nullptr);
      PointArrays once;
      load_points(ch, once);
      Collected r;
      g_run = &r;
      Molvar_ImproveBEPoints1(&ch, &tol, &all, nullptr, nullptr, nullptr, nullptr, 0, collect);
      g_run = nullptr;
      for (const std::string& m : r.messages) {
        std::string k = check_name(m);
        if (k == "overlapping contours" || k == "self-overlapping contour" || k == "peak") continue;
        ++left;
        if (first.empty()) first = glyphs[i].name + ": " + m;
      }
      Molvar_ImproveBEPoints1(&ch, &tol, &all, nullptr, nullptr, nullptr, nullptr, 1, nullptr);
      PointArrays twice;
      load_points(ch, twice);
      if (!same(once, twice, 0)) ++changed;
    }
    EXPECT_EQ(left, 0) << font << ": " << first;
    EXPECT_EQ(changed, 0) << font;
  }
}

}  // namespace
}  // namespace contourcheck::test
