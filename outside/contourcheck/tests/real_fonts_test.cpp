// The checks on real outlines: DejaVu Sans (TrueType) and Latin Modern
// (Type 1), dumped with fontTools, written as BE record fonts and read back
// into ZKCharData records through Zeprin, as the drivers read a font.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "outside/contourcheck/chardata.h"
#include "outside/contourcheck/tests/fixture.h"
#include "outside/contourcheck/tests/freetype_oracle.h"
#include "outside/contourcheck/tests/real_fonts.h"
#include "outside/jastro/jastro.h"

namespace contourcheck::test {
namespace {

const char* const kFonts[] = {"DejaVuSans", "lmr10", "lmbx10", "lmri10"};

struct FontRun {
  std::map<std::string, int> per_check;  // findings by check name
  std::vector<std::string> samples;      // a few messages
  int glyphs = 0;
  int removed = 0;  // contours removed by a correction
};

std::string check_name(const std::string& message) {
  // "0:Character n, contour c, point p (x, y): <name>: ..."
  size_t a = message.find("): ");
  if (a == std::string::npos) return message;
  size_t b = message.find(':', a + 3);
  return message.substr(a + 3, b == std::string::npos ? std::string::npos : b - a - 3);
}

// The glyphs of a font as Zeprin reads them from its BE record font.
std::vector<Glyph> be_glyphs(const char* font) {
  std::string why;
  int unread = 0;
  auto glyphs = font_glyphs(font, false, &unread, &why);
  EXPECT_FALSE(glyphs.empty()) << font << ": " << why;
  EXPECT_EQ(unread, 0) << font;
  return glyphs;
}

// Checks the glyphs of the font as Zeprin reads them (or, given `inputs`,
// those outlines in their place).
FontRun run_font(const char* font, const BECheckOptions& opt, bool correct, int limit = 1 << 30,
                 std::vector<PointArrays>* results = nullptr, const std::vector<PointArrays>* inputs = nullptr) {
  FontRun fr;
  auto glyphs = be_glyphs(font);
  FontReader reader(be_font(font), false);
  BECheckTolerances tol = be_tol();
  for (size_t i = 0; i < glyphs.size() && static_cast<int>(i) < limit; ++i) {
    ZKCharData ch;
    if (inputs) {
      ch.m_header[ZKCharData::kCharNumber] = static_cast<std::uint16_t>(glyphs[i].number());
      if (!store_points(ch, Format::BE, (*inputs)[i])) continue;
    } else if (reader.read(glyphs[i].number(), ch) != 0) {
      ADD_FAILURE() << font << " " << glyphs[i].name << ": not read";
      continue;
    }
    Collected r;
    g_run = &r;
    Jastro_ImproveBEPoints1(&ch, &tol, &opt, r.mx.data(), r.my.data(), r.mc.data(), &r.count, correct ? 1 : 0,
                            collect);
    g_run = nullptr;
    for (const std::string& m : r.messages) {
      ++fr.per_check[check_name(m)];
      if (m.find("; corrected: contour removed") != std::string::npos) ++fr.removed;
      if (fr.samples.size() < 400) fr.samples.push_back(glyphs[i].name + ": " + m);
    }
    if (results) {
      PointArrays out;
      load_points(ch, out);
      results->push_back(out);
    }
    ++fr.glyphs;
  }
  return fr;
}

std::string summary(const FontRun& fr) {
  std::string s;
  for (auto& [k, v] : fr.per_check) s += "  " + k + ": " + std::to_string(v) + "\n";
  for (auto& m : fr.samples) s += "    " + m + "\n";
  return s;
}

BECheckOptions structural() {
  BECheckOptions o{};
  o.CheckOpenContours = o.CheckDoubleContours = o.CheckEmptyContours = o.CheckContourSequence = 1;
  o.CheckSenseOfRotation = o.CheckOverlappingContours = o.CheckSelfOverlContours = o.CheckDoublePoints = 1;
  o.CheckSingleStart = 1;
  return o;
}

BECheckOptions shape() {
  BECheckOptions o{};
  o.CheckInflectionPoints = o.CheckStraightSections = o.CheckExtremAdjust = o.CheckAlignedLines = 1;
  o.CheckShortBezier = o.CheckDoubleCntAnc = o.CheckTangentContinuity = o.CheckPeaks = o.CheckZigZags = 1;
  o.CheckSnails = 1;
  return o;
}

TEST(RealFonts, RecordFontKeepsEveryGlyph) {
  // What the checks see is the dump as the record font stores it: every
  // glyph, every point with its code, on the whole units of the file. The
  // file keeps x from the character's x minimum, rounded, and the x minimum
  // itself cut to a whole unit, so a point of a character whose x minimum
  // is fractional (the TrueType font's quadratic sections give cubic
  // handles at thirds) comes back within one and a half units, y within one.
  for (const char* font : kFonts) {
    auto dumped = load_dump(font_dump(font));
    auto read = be_glyphs(font);
    ASSERT_EQ(read.size(), dumped.size()) << font;
    int moved = 0;
    double worst = 0;
    for (size_t i = 0; i < read.size(); ++i) {
      const PointArrays &a = dumped[i].points, &b = read[i].points;
      ASSERT_EQ(a.kinds, b.kinds) << font << " " << dumped[i].name;
      for (size_t k = 0; k < a.kinds.size(); ++k) {
        ASSERT_LT(std::fabs(a.x[k] - b.x[k]), 1.5f) << font << " " << dumped[i].name << " point " << k + 1;
        ASSERT_LE(std::fabs(a.y[k] - b.y[k]), 1.0f) << font << " " << dumped[i].name << " point " << k + 1;
        moved += a.x[k] != b.x[k] || a.y[k] != b.y[k];
        worst = std::max({worst, std::fabs(double(a.x[k]) - b.x[k]), std::fabs(double(a.y[k]) - b.y[k])});
      }
    }
    std::printf("%s: %zu glyphs, %d points moved to whole units, by at most %.3f\n", font, read.size(), moved,
                worst);
  }
}

TEST(RealFonts, StructuralChecksMakeNoFalseFindings) {
  // Open, sequence and single start points: nothing at all. Double points,
  // double and empty contours and the sense of rotation: exactly the
  // glyphs in which the fontTools-based code of the dump sees the fault.
  // Crossings: only in glyphs that FreeType fills differently under the
  // non-zero and the even-odd rule, or whose contours turn the wrong way.
  // Double points are judged at half a unit (points that coincide on the
  // integer grid of these fonts); at the default 3 units they also list
  // the deliberate 1- and 2-unit sections of Latin Modern's joins.
  FreeTypeOracle ft;
  const std::set<std::string> judged = {"double point", "double contour", "empty contour", "sense of rotation"};
  for (const char* font : kFonts) {
    auto glyphs = be_glyphs(font);
    ASSERT_GT(glyphs.size(), 300u) << font;
    FontReader reader(be_font(font), false);
    BECheckTolerances tol = be_tol();
    tol.DoubleTol = 0.5f;
    BECheckOptions opt = structural();
    int crossing_glyphs = 0, freetype_glyphs = 0;
    for (const Glyph& g : glyphs) {
      Collected r = check_glyph(reader, g, tol, opt, Jastro_ImproveBEPoints1);
      std::set<std::string> ours;
      bool crossing = false;
      for (const std::string& m : r.messages) {
        std::string k = check_name(m);
        if (judged.count(k)) ours.insert(k);
        else if (k == "overlapping contours" || k == "self-overlapping contour") crossing = true;
        else ADD_FAILURE() << font << " " << g.name << ": " << m;
      }
      std::set<std::string> expected = g.faults;
      if (crossing) {
        // Contours that cross have no one nesting: their turn is not judged.
        ours.erase("sense of rotation");
        expected.erase("sense of rotation");
      }
      EXPECT_EQ(ours, expected) << font << " " << g.name << (r.messages.empty() ? "" : ": " + r.messages[0]);
      bool differ = ft.fills_differ(g.points);
      freetype_glyphs += differ;
      if (crossing) {
        ++crossing_glyphs;
        EXPECT_TRUE(differ || g.faults.count("sense of rotation")) << font << " " << g.name << ": crossing "
                                                                   << "that FreeType does not see";
      }
    }
    std::printf("%s: %zu glyphs, crossings found in %d, FreeType fills differ in %d\n", font, glyphs.size(),
                crossing_glyphs, freetype_glyphs);
  }
}

TEST(RealFonts, DISABLED_ShapeFindingsAreListed) {
  // Not a pass/fail figure: what the shape checks say about clean fonts,
  // for the record (run with --gtest_also_run_disabled_tests to see it).
  for (const char* font : kFonts) {
    FontRun fr = run_font(font, shape(), false);
    std::printf("%s (%d glyphs):\n%s", font, fr.glyphs, summary(fr).c_str());
  }
}

TEST(RealFonts, CorrectingEverythingIsFinal) {
  // Every switch on: after one correction nothing correctable is found, and
  // a second correction changes nothing.
  BECheckOptions all = structural();
  BECheckOptions s = shape();
  auto* a = reinterpret_cast<std::int32_t*>(&all);
  auto* b = reinterpret_cast<std::int32_t*>(&s);
  for (int i = 0; i < 20; ++i) a[i] |= b[i];
  for (const char* font : {"DejaVuSans", "lmr10"}) {
    std::vector<PointArrays> once, twice;
    FontRun first = run_font(font, all, true, 1200, &once);
    // No contour is lost that a check did not remove.
    auto glyphs = be_glyphs(font);
    size_t before = 0, after = 0;
    for (size_t i = 0; i < once.size(); ++i) {
      before += read_outline(Format::BE, glyphs[i].points).contours.size();
      after += read_outline(Format::BE, once[i]).contours.size();
    }
    EXPECT_EQ(before - first.removed, after) << font;
    FontRun again = run_font(font, all, false, 1200, nullptr, &once);
    // Reported but not correctable: crossings of large loops and peaks.
    again.per_check.erase("overlapping contours");
    again.per_check.erase("self-overlapping contour");
    again.per_check.erase("peak");
    EXPECT_TRUE(again.per_check.empty()) << font << ":\n" << summary(again);
    run_font(font, all, true, 1200, &twice, &once);
    ASSERT_EQ(once.size(), twice.size());
    int changed = 0;
    for (size_t i = 0; i < once.size(); ++i)
      if (!same(once[i], twice[i], 0)) ++changed;
    EXPECT_EQ(changed, 0) << font;
  }
}

TEST(RealFonts, MovingChecksStayWithinTheirRules) {
  // Corrections that only move points: levelling a line moves a point by
  // at most DoubleTol; making handles collinear turns them by at most 10
  // degrees (their ends move by at most 2 sin 5 degrees of their length);
  // neither that nor laying handles on the axis moves an anchor.
  BECheckTolerances tol = be_tol();
  struct Row {
    const char* rule;
    std::int32_t BECheckOptions::*check;
  } rows[] = {{"aligned lines", &BECheckOptions::CheckAlignedLines},
              {"tangent continuity", &BECheckOptions::CheckTangentContinuity},
              {"extreme adjust", &BECheckOptions::CheckExtremAdjust}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.rule);
    BECheckOptions opt{};
    opt.*row.check = 1;
    for (const char* font : {"DejaVuSans", "lmr10"}) {
      auto glyphs = be_glyphs(font);
      std::vector<PointArrays> out;
      run_font(font, opt, true, 2000, &out);
      for (size_t i = 0; i < out.size(); ++i) {
        const PointArrays& in = glyphs[i].points;
        if (in.kinds.size() != out[i].kinds.size()) continue;  // merged collinear lines
        for (size_t k = 0; k < in.kinds.size(); ++k) {
          double d = std::hypot(out[i].x[k] - in.x[k], out[i].y[k] - in.y[k]);
          if (row.check == &BECheckOptions::CheckAlignedLines) {
            ASSERT_LE(d, tol.DoubleTol + 1e-3) << font << " " << glyphs[i].name << " point " << k + 1;
          } else if (in.kinds[k] != 14) {
            ASSERT_EQ(d, 0) << font << " " << glyphs[i].name << " point " << k + 1;
          } else if (row.check == &BECheckOptions::CheckTangentContinuity) {
            // The handle's anchor is one of the two neighbours, so its
            // length is at most the longer distance to them.
            double len = 0;
            if (k > 0) len = std::max(len, std::hypot(double(in.x[k] - in.x[k - 1]), double(in.y[k] - in.y[k - 1])));
            if (k + 1 < in.kinds.size())
              len = std::max(len, std::hypot(double(in.x[k] - in.x[k + 1]), double(in.y[k] - in.y[k + 1])));
            ASSERT_LE(d, 2 * std::sin(5 * M_PI / 180) * len + 1e-3)
                << font << " " << glyphs[i].name << " point " << k + 1;
          }
        }
      }
    }
  }
}

TEST(RealFonts, EveryFindingNamesThePointAtItsCoordinates) {
  // A finding must be found again: the point number of the message is the
  // point at the coordinates it gives (checks that mark a crossing, an
  // inflection or a missing extreme name a place between points instead).
  const std::set<std::string> between = {"overlapping contours", "self-overlapping contour", "snail",
                                         "inflection point", "extreme point (insert)"};
  BECheckOptions all = structural();
  BECheckOptions s = shape();
  auto* a = reinterpret_cast<std::int32_t*>(&all);
  auto* b = reinterpret_cast<std::int32_t*>(&s);
  for (int i = 0; i < 20; ++i) a[i] |= b[i];
  BECheckTolerances tol = be_tol();
  for (const char* font : {"DejaVuSans", "lmr10"}) {
    auto glyphs = be_glyphs(font);
    FontReader reader(be_font(font), false);
    int checked = 0;
    for (size_t gi = 0; gi < glyphs.size() && gi < 1500; ++gi) {
      const Glyph& g = glyphs[gi];
      Collected r = check_glyph(reader, g, tol, all, Jastro_ImproveBEPoints1);
      for (const std::string& m : r.messages) {
        if (between.count(check_name(m))) continue;
        unsigned number;
        int contour, point;
        double x, y;
        ASSERT_EQ(std::sscanf(m.c_str(), "0:Character %u, contour %d, point %d (%lf, %lf)", &number, &contour, &point,
                              &x, &y),
                  5)
            << m;
        ASSERT_GE(point, 1) << m;
        ASSERT_LE(point, static_cast<int>(g.points.x.size())) << m;
        EXPECT_NEAR(g.points.x[point - 1], x, 0.006) << font << " " << g.name << ": " << m;
        EXPECT_NEAR(g.points.y[point - 1], y, 0.006) << font << " " << g.name << ": " << m;
        ++checked;
      }
    }
    EXPECT_GT(checked, 100) << font;
  }
}

}  // namespace
}  // namespace contourcheck::test
