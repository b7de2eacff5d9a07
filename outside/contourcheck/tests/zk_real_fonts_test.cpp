// The ZK checks on real outlines: the BE record fonts of DejaVu Sans and
// Latin Modern converted to ZK fonts by convert_bezk_font (the labelling of
// the conversion pipeline), read back through Krastel and checked by
// Molvar.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include "outside/contourcheck/chardata.h"
#include "outside/contourcheck/tests/fixture.h"
#include "outside/contourcheck/tests/real_fonts.h"
#include "outside/molvar/molvar.h"

namespace contourcheck::test {
namespace {

// The glyphs of a font as Krastel reads them from the ZK font converted
// from its BE record font; glyphs the conversion leaves out (those without
// contours) are not there.
std::vector<Glyph> zk_glyphs(const char* font) {
  std::string why;
  auto glyphs = font_glyphs(font, true, nullptr, &why);
  EXPECT_FALSE(glyphs.empty()) << font << ": " << why;
  return glyphs;
}

ZKCheckOptions structural() {
  ZKCheckOptions o{};
  o.CheckOpenContours = o.CheckDoubleContours = o.CheckEmptyContours = o.CheckContourSequence = 1;
  o.CheckSenseOfRotation = o.CheckOverlappingContours = o.CheckSelfOverlContours = o.CheckSingleStart = 1;
  return o;
}

// Contours of a BE outline with two or more distinct anchors: those the
// conversion keeps (it leaves out a contour that is one place, like the
// one-point anchor contours of DejaVu Sans's accent bases).
int kept_contours(const PointArrays& be) {
  int n = 0;
  for (const Contour& c : read_outline(Format::BE, be).contours) {
    bool apart = false;
    for (const Node& nd : c.nodes) apart = apart || dist(nd.p, c.nodes[0].p) > kSamePlace;
    n += apart;
  }
  return n;
}

std::string check_name(const std::string& m) {
  size_t a = m.find("): ");
  size_t b = m.find(':', a + 3);
  return m.substr(a + 3, b - a - 3);
}

TEST(ZKRealFonts, StructuralChecksMatchTheFontsOwnFaults) {
  // The faults the dump sees in the BE outline (double contours, wrong
  // turns) and nothing else, except crossings in glyphs whose BE outline
  // has them too. The conversion leaves out the empty contours (one place):
  // every other contour of the BE font is in the ZK font, and every glyph
  // that has one.
  const std::set<std::string> judged = {"double contour", "empty contour", "sense of rotation"};
  for (const char* font : {"DejaVuSans", "lmr10"}) {
    auto glyphs = zk_glyphs(font);
    ASSERT_GT(glyphs.size(), 300u);
    std::map<int, PointArrays> be;
    for (Glyph& g : font_glyphs(font, false)) be[g.number()] = std::move(g.points);
    std::set<int> present;
    for (const Glyph& g : glyphs) present.insert(g.number());
    for (auto& [number, points] : be)
      if (!present.count(number)) {
        EXPECT_EQ(kept_contours(points), 0) << font << " character " << number << " lost";
      }
    FontReader reader(zk_font(font), true);
    ZKCheckTolerances tol = zk_tol();
    ZKCheckOptions opt = structural();
    for (const Glyph& g : glyphs) {
      Collected r = check_glyph(reader, g, tol, opt, Molvar_ImproveBEPoints1);
      std::set<std::string> ours;
      bool crossing = false;
      for (const std::string& m : r.messages) {
        std::string k = check_name(m);
        if (judged.count(k)) ours.insert(k);
        else if (k == "overlapping contours" || k == "self-overlapping contour") crossing = true;
        else ADD_FAILURE() << font << " " << g.name << ": " << m;
      }
      EXPECT_EQ(static_cast<int>(read_outline(Format::ZK, g.points).contours.size()), kept_contours(be[g.number()]))
          << font << " " << g.name;
      std::set<std::string> expected = g.faults;
      expected.erase("double point");
      expected.erase("empty contour");
      if (crossing) {
        ours.erase("sense of rotation");
        expected.erase("sense of rotation");
      }
      EXPECT_EQ(ours, expected) << font << " " << g.name << (r.messages.empty() ? "" : ": " + r.messages[0]);
    }
  }
}

TEST(ZKRealFonts, DISABLED_ShapeFindingsAreListed) {
  // Not a pass/fail figure: what the point and shape checks say about the
  // converted fonts, for the record (run with
  // --gtest_also_run_disabled_tests to see it).
  ZKCheckOptions opt{};
  opt.CheckFlatCurves = opt.CheckTinyContours = opt.CheckPeaks = opt.CheckZigZags = opt.CheckSnails = 1;
  opt.CheckCurvePoints = opt.CheckExtremPoints = opt.CheckAlignedLines = opt.CheckNarrowSameLabel = 1;
  opt.CheckNarrowDiffLabel = opt.CheckStartPoint = opt.CheckSingleTangent = 1;
  ZKCheckTolerances tol = zk_tol();
  for (const char* font : {"DejaVuSans", "lmr10", "lmbx10", "lmri10"}) {
    auto glyphs = zk_glyphs(font);
    FontReader reader(zk_font(font), true);
    std::map<std::string, int> per_check;
    std::vector<std::string> samples;
    for (const Glyph& g : glyphs) {
      Collected r = check_glyph(reader, g, tol, opt, Molvar_ImproveBEPoints1);
      for (const std::string& m : r.messages) {
        ++per_check[check_name(m)];
        if (samples.size() < 40) samples.push_back(g.name + ": " + m);
      }
    }
    std::printf("%s (%zu glyphs):\n", font, glyphs.size());
    for (auto& [k, v] : per_check) std::printf("  %s: %d\n", k.c_str(), v);
    for (auto& m : samples) std::printf("    %s\n", m.c_str());
  }
}

TEST(ZKRealFonts, CorrectingEverythingIsFinal) {
  ZKCheckOptions all;
  auto* slot = reinterpret_cast<std::int32_t*>(&all);
  for (int i = 0; i < 20; ++i) slot[i] = 1;
  ZKCheckTolerances tol = zk_tol();
  for (const char* font : {"DejaVuSans", "lmr10"}) {
    auto glyphs = zk_glyphs(font);
    FontReader reader(zk_font(font), true);
    int left = 0, changed = 0;
    std::string first;
    for (size_t i = 0; i < glyphs.size() && i < 1200; ++i) {
      ZKCharData ch;
      ASSERT_EQ(reader.read(glyphs[i].number(), ch), 0) << font << " " << glyphs[i].name;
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
