/*
 * Runs the checks on small fonts written to a scratch directory and compares the messages and the
 * resulting outlines with expected ones. Most outline cases go through run_cases(), which runs the
 * same source first without and then with correction, and reads the target back. The later tests
 * look at the run as a whole: which files appear, what status comes back, and whether the source
 * stays unchanged. Floats are masked in the table cases, so a separate test pins the printed
 * angle.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <sys/stat.h>

#include "fontfiles/tests/test_support.h"
#include "outlinedlls/wendro/tests/wendro_support.h"

namespace {

using kodrel::test::Points;
using orl::test::read_bytes;
using orl::test::ScratchDir;
using namespace wendro::test;

// Lets a case list its outline as code, x and y. In these outlines 12 starts a contour, 14 is a
// control point, and the last point repeats the start.
Points pts(std::initializer_list<std::tuple<int, float, float>> l) {
  Points p;
  for (auto [k, x, y] : l) p.add(k, x, y);
  return p;
}

// The texts with every printed float replaced by '#'.
std::vector<std::string> masked(const std::vector<std::string>& t) {
  // Matches just numbers with six decimals, the form %f prints. Dig and character numbers have no
  // decimals, so they are still compared: "dig 4 angle is 3.433630" becomes "dig 4 angle is #".
  static const std::regex f("-?[0-9]+\\.[0-9]{6}");
  std::vector<std::string> out;
  for (const auto& s : t) out.push_back(std::regex_replace(s, f, "#"));
  return out;
}

void print(const std::vector<std::string>& t) {
  for (const auto& s : t) std::printf("  \"%s\"\n", s.c_str());
}

struct Case {
  const char* what;
  Points points;
  std::vector<std::string> found;      // texts of a check-only run, after "Processing Character 65"
  std::vector<std::string> corrected;  // texts of a correcting run
  Points after;                        // the character in the target
};

// One character 65 per case, in a font of body 1000 and depth 250.
void run_cases(const std::vector<Case>& cases, const Options& o = {}) {
  // An ASSERT that fails leaves this function, so the cases after it don't run; an EXPECT lets
  // them go on. The trace names the case in the failure message.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    const std::string src = dir.file("s.be"), tgt = dir.file("t.be");
    ASSERT_EQ(write_font(src, {{65, c.points}}), 0);
    // Both runs read the same source file, so the correcting run starts from the untouched outline
    // and not from a result of the first.
    Result check = run_wendro(src, tgt, false, o);
    EXPECT_EQ(check.status, 0);
    std::vector<std::string> want = {"Processing Character 65"};
    want.insert(want.end(), c.found.begin(), c.found.end());
    EXPECT_EQ(masked(check.texts), want);
    Result fix = run_wendro(src, tgt, true, o);
    EXPECT_EQ(fix.status, 0);
    // The correcting run has its own list because a correction can add texts and can also make
    // later findings vanish.
    want = {"Processing Character 65"};
    want.insert(want.end(), c.corrected.begin(), c.corrected.end());
    EXPECT_EQ(masked(fix.texts), want);
    // The target is read back from disk, so this covers the corrected count and points as written
    // and not just the buffers.
    auto out = read_font(tgt);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].first, 65);
    EXPECT_EQ(out[0].second, c.after);
  }
}

// The first leg goes straight up and the last runs level into (100, 100), so the curve turns by 90
// degrees with both legs on an axis and draws no finding. It is also the expected result of the
// case whose start leg is adjusted.
const Points kQuarter = pts({{12, 0, 0}, {14, 0, 55}, {14, 45, 100}, {15, 100, 100}, {13, 100, 0}, {13, 0, 0}});

// The pairs of cases sit on either side of a tolerance. A start leg 2 off the vertical is moved
// onto it, one 20 off is kept. Control points 4 and 3 from the chord let the inflection go, 40 and
// 30 do not. Where a curve is removed, the expected outline has code 13 at its end although the
// source had 15; check_character() itself leaves that code alone.
TEST(WendroSections, CubicSectionFindingsAndCorrections) {
  // In the end leg case, dig 3 moves from y 102 to 100. The section after dig 4 is then flattened,
  // which takes away dig 6, so the narrow control point before dig 7 appears in the check-only
  // list alone.
  run_cases({
      {"a clean quarter turn", kQuarter, {}, {}, kQuarter},
      {"extreme point violation, start leg adjusted",
       pts({{12, 0, 0}, {14, -2, 55}, {14, 45, 100}, {15, 100, 100}, {13, 100, 0}, {13, 0, 0}}),
       {"char 65 extrem point violation at dig 1, dphi # [deg]"},
       {"char 65 extrem point violation at dig 1, dphi # [deg]", "    anchor point adjusted, dig 2"},
       kQuarter},
      {"extreme point violation beyond the tolerance",
       pts({{12, 0, 0}, {14, -20, 55}, {14, 45, 100}, {15, 100, 100}, {13, 100, 0}, {13, 0, 0}}),
       {"char 65 extrem point violation at dig 1, dphi # [deg]"},
       {"char 65 extrem point violation at dig 1, dphi # [deg]", "    could NOT be corrected automatically"},
       pts({{12, 0, 0}, {14, -20, 55}, {14, 45, 100}, {15, 100, 100}, {13, 100, 0}, {13, 0, 0}})},
      {"extreme point violation, end leg adjusted",
       pts({{12, 0, 0}, {14, 0, 55}, {14, 45, 102}, {15, 100, 100}, {14, 100, 50}, {14, 100, 0}, {15, 100, 0}, {13, 0, 0}}),
       {"char 65 extrem point violation at dig 1, dphi # [deg]", "char 65 straight section after dig 4, dphi # [deg]",
        "char 65 very narrow control point before dig 7"},
       {"char 65 extrem point violation at dig 1, dphi # [deg]", "    anchor point adjusted, dig 3",
        "char 65 straight section after dig 4, dphi # [deg]",
        "    straight section removed by deleting both control points, digs 5 and 6"},
       pts({{12, 0, 0}, {14, 0, 55}, {14, 45, 100}, {15, 100, 100}, {13, 100, 0}, {13, 0, 0}})},
      {"inflection removed",
       pts({{12, 0, 0}, {14, 20, 4}, {14, 80, -3}, {15, 100, 0}, {13, 100, -100}, {13, 0, -100}, {13, 0, 0}}),
       {"char 65 inflection after dig 1, dphi # [deg] dx 100 dy 0"},
       {"char 65 inflection after dig 1, dphi # [deg] dx 100 dy 0",
        "    inflection removed by deleting both control points, digs 2 and 3"},
       pts({{12, 0, 0}, {13, 100, 0}, {13, 100, -100}, {13, 0, -100}, {13, 0, 0}})},
      {"inflection kept",
       pts({{12, 0, 0}, {14, 20, 40}, {14, 80, -30}, {15, 100, 0}, {13, 100, -100}, {13, 0, -100}, {13, 0, 0}}),
       {"char 65 inflection after dig 1, dphi # [deg] dx 100 dy 0"},
       {"char 65 inflection after dig 1, dphi # [deg] dx 100 dy 0",
        "    inflection could NOT be removed automatically"},
       pts({{12, 0, 0}, {14, 20, 40}, {14, 80, -30}, {15, 100, 0}, {13, 100, -100}, {13, 0, -100}, {13, 0, 0}})},
      {"a straight section too far from its chord stays (a symmetric S has no inflection root)",
       pts({{12, 0, 0}, {14, 30, 40}, {14, 70, -40}, {15, 100, 0}, {13, 100, -100}, {13, 0, -100}, {13, 0, 0}}),
       {"char 65 straight section after dig 1, dphi # [deg]"},
       {"char 65 straight section after dig 1, dphi # [deg]", "    straight section could NOT be removed automatically"},
       pts({{12, 0, 0}, {14, 30, 40}, {14, 70, -40}, {15, 100, 0}, {13, 100, -100}, {13, 0, -100}, {13, 0, 0}})},
      {"loop",
       pts({{12, 0, 0}, {14, 200, 200}, {14, -200, 200}, {15, 10, 0}, {13, 10, -100}, {13, 0, -100}, {13, 0, 0}}),
       {"char 65 loop found at dig 1, dphi # [deg]"},
       {"char 65 loop found at dig 1, dphi # [deg]"},
       pts({{12, 0, 0}, {14, 200, 200}, {14, -200, 200}, {15, 10, 0}, {13, 10, -100}, {13, 0, -100}, {13, 0, 0}})},
  });
}

TEST(WendroSections, DegreesUseTheirOwnFactors) {
  ScratchDir dir;
  const std::string src = dir.file("s.be");
  // The first leg is (-2, 55) and the last (55, 0), a turn of about 1.6071 radians.
  ASSERT_EQ(write_font(src, {{65, pts({{12, 0, 0}, {14, -2, 55}, {14, 45, 100}, {15, 100, 100}, {13, 100, 0}, {13, 0, 0}})}}), 0);
  Result r = run_wendro(src, dir.file("t.be"), false);
  ASSERT_EQ(r.texts.size(), 2u);
  float deg = 0;
  ASSERT_EQ(std::sscanf(r.texts[1].c_str(), "char 65 extrem point violation at dig 1, dphi %f", &deg), 1);
  // The turning of that section (radians), printed with the factor 57.3248...
  const double radians = -(std::atan2(55.0, -2.0) - std::atan2(0.0, 55.0));
  // The factor gives about 92.13 where true degrees would give 92.08. The gap is only 0.047, so
  // the first limit alone would accept either value, and the second one is needed to rule out
  // plain degrees.
  EXPECT_NEAR(deg, radians * 57.324840764331206, 0.05);
  EXPECT_GT(std::fabs(deg - radians * 57.29578), 0.04);  // not plain degrees
}

// In the second case a check finds digs 1 and 2 as the starts of aligned pairs. The correcting run
// names dig 1 twice, because after dig 2 is gone the same start is held against the next point,
// and dig 3 goes too.
TEST(WendroSections, AlignedStraightLines) {
  run_cases({
      {"a middle point on a straight line goes",
       pts({{12, 0, 0}, {13, 50, 0}, {13, 100, 0}, {13, 100, 100}, {13, 0, 100}, {13, 0, 0}}),
       {"char 65 aligned straights lines at dig  1"},
       {"char 65 aligned straights lines at dig  1", "    aligned straight lines  removed by deleting  dig 2 "},
       pts({{12, 0, 0}, {13, 100, 0}, {13, 100, 100}, {13, 0, 100}, {13, 0, 0}})},
      {"two in a row go one after the other",
       pts({{12, 0, 0}, {13, 25, 0}, {13, 50, 0}, {13, 100, 0}, {13, 100, 100}, {13, 0, 100}, {13, 0, 0}}),
       {"char 65 aligned straights lines at dig  1", "char 65 aligned straights lines at dig  2"},
       {"char 65 aligned straights lines at dig  1", "    aligned straight lines  removed by deleting  dig 2 ",
        "char 65 aligned straights lines at dig  1", "    aligned straight lines  removed by deleting  dig 3 "},
       pts({{12, 0, 0}, {13, 100, 0}, {13, 100, 100}, {13, 0, 100}, {13, 0, 0}})},
  });
}

TEST(WendroSections, TheClosingPointOfAContourStays) {
  // The first contour starts in the middle of its lower edge: its closing
  // point lies on the line from the point before it to the second point.
  const Points two = pts({{12, 50, 0}, {13, 100, 0}, {13, 100, 100}, {13, 0, 100}, {13, 0, 0}, {13, 50, 0},
                          {12, 20, 20}, {13, 20, 80}, {13, 80, 80}, {13, 20, 20}});
  // From dig 5 at (0, 0) the line reaches the closing dig 6 at (50, 0). The next point starts the
  // second contour, so the comparison goes on to dig 2 at (100, 0) and finds one straight line.
  // Both text lists are equal because the finding is reported but nothing is deleted.
  run_cases({{"closing point", two, {"char 65 aligned straights lines at dig  5"},
              {"char 65 aligned straights lines at dig  5"}, two}});
}

// Starts in a corner, so no three points in a row are aligned. It serves as a clean outline and as
// the expected result of several corrections.
const Points kSquare = pts({{12, 0, 0}, {13, 100, 0}, {13, 100, 100}, {13, 0, 100}, {13, 0, 0}});

// The offsets of 0.5 and 1 lie within the narrow tolerance. In the run of double points a check
// pairs dig 2 with 3 and 3 with 4, while the correction holds dig 2 against both and removes them;
// the peak at dig 4 goes with them. At the end of a contour dig 5 is removed and not dig 6, which
// closes it.
TEST(WendroPoints, PointFindingsAndCorrections) {
  // The strange contour runs out to (50, 20) and back, which counts as aligned, so dig 7 is
  // deleted. Digs 6 and 8 then coincide, but as start and closing point both stay, and the text
  // still says 3 digs. In the tangent case the direction changes from (50, 0) to (50, 3) at dig 4,
  // about 3.4 degrees, inside the reported band of 1 to 15. The sharp peak leaves about 7.5
  // degrees open.
  run_cases({
      {"narrow control point after its anchor",
       pts({{12, 0, 0}, {14, 0.5, 0.5}, {14, 60, 100}, {15, 100, 100}, {13, 100, 0}, {13, 0, 0}}),
       {"char 65 very narrow control point after dig 1"},
       {"char 65 very narrow control point after dig 1",
        "    corrected by shifting the control point onto the anchor point"},
       pts({{12, 0, 0}, {14, 0, 0}, {14, 60, 100}, {15, 100, 100}, {13, 100, 0}, {13, 0, 0}})},
      {"narrow control point before its anchor",
       pts({{12, 0, 0}, {14, 0, 60}, {14, 99.5, 99.5}, {15, 100, 100}, {13, 100, 0}, {13, 0, 0}}),
       {"char 65 very narrow control point before dig 4"},
       {"char 65 very narrow control point before dig 4",
        "    corrected by shifting the control point onto the anchor point"},
       pts({{12, 0, 0}, {14, 0, 60}, {14, 100, 100}, {15, 100, 100}, {13, 100, 0}, {13, 0, 0}})},
      {"double points",
       pts({{12, 0, 0}, {13, 100, 0}, {13, 100.5, 0.5}, {13, 100, 100}, {13, 0, 100}, {13, 0, 0}}),
       {"char 65 double points after dig 2 "},
       {"char 65 double points after dig 2 ", "    corrected by deleting one anchor point"},
       kSquare},
      {"a run of double points goes whole",
       pts({{12, 0, 0}, {13, 100, 0}, {13, 101, 1}, {13, 101, 0}, {13, 100, 100}, {13, 0, 100}, {13, 0, 0}}),
       {"char 65 double points after dig 2 ", "char 65 double points after dig 3 ",
        "char 65 peak at dig 4 angle is # [degrees]- by intention ?"},
       {"char 65 double points after dig 2 ", "    corrected by deleting one anchor point",
        "char 65 double points after dig 2 ", "    corrected by deleting one anchor point"},
       kSquare},
      {"double points at the end keep the closing point",
       pts({{12, 0, 0}, {13, 100, 0}, {13, 100, 100}, {13, 0, 100}, {13, 0.5, 0.5}, {13, 0, 0}}),
       {"char 65 double points after dig 5 "},
       {"char 65 double points after dig 5 ", "    corrected by deleting one anchor point"},
       kSquare},
      {"two narrow anchors of one section",
       pts({{12, 0, 0}, {13, 100, 0}, {14, 130, 40}, {14, 70, 40}, {15, 100.5, 0.5}, {13, 100, 100}, {13, 0, 100},
            {13, 0, 0}}),
       {"char 65 loop found at dig 2, dphi # [deg]",
        "char 65 two narrow anchor points from one bezier section after dig 2 "},
       {"char 65 loop found at dig 2, dphi # [deg]",
        "char 65 two narrow anchor points from one bezier section after dig 2 ",
        "    corrected by deleting the bezier section"},
       kSquare},
      {"strange contour of three points, counted by point numbers",
       pts({{12, 0, 0}, {13, 100, 0}, {13, 100, 100}, {13, 0, 100}, {13, 0, 0}, {12, 20, 20}, {13, 50, 20},
            {13, 20, 20}}),
       {"char 65 aligned straights lines at dig  6",
        "char 65 strange contour with only 3 digs found, dig 6 thru dig 8"},
       {"char 65 aligned straights lines at dig  6", "    aligned straight lines  removed by deleting  dig 7 ",
        "char 65 double points after dig 6 ",
        "char 65 strange contour with only 3 digs found, dig 6 thru dig 8"},
       pts({{12, 0, 0}, {13, 100, 0}, {13, 100, 100}, {13, 0, 100}, {13, 0, 0}, {12, 20, 20}, {13, 20, 20}})},
      {"tangent continuity",
       pts({{12, 0, 0}, {14, 0, 50}, {14, 50, 100}, {15, 100, 100}, {14, 150, 103}, {14, 200, 150}, {15, 200, 200},
            {13, 200, 0}, {13, 0, 0}}),
       {"char 65 bad tangent continuity at dig 4 angle is # [degrees]- by intention ?",
        "char 65 peak at dig 7 angle is # [degrees]- by intention ?"},
       {"char 65 bad tangent continuity at dig 4 angle is # [degrees]- by intention ?",
        "char 65 peak at dig 7 angle is # [degrees]- by intention ?"},
       pts({{12, 0, 0}, {14, 0, 50}, {14, 50, 100}, {15, 100, 100}, {14, 150, 103}, {14, 200, 150}, {15, 200, 200},
            {13, 200, 0}, {13, 0, 0}})},
      {"a sharp peak",
       pts({{12, 0, 0}, {13, 100, 0}, {13, 50, 300}, {13, 60, 0}, {13, 100, -50}, {13, 0, -50}, {13, 0, 0}}),
       {"char 65 peak at dig 3 angle is # [degrees]- by intention ?"},
       {"char 65 peak at dig 3 angle is # [degrees]- by intention ?"},
       pts({{12, 0, 0}, {13, 100, 0}, {13, 50, 300}, {13, 60, 0}, {13, 100, -50}, {13, 0, -50}, {13, 0, 0}})},
  });
}

// The font has body 1000 and depth 250, so heights from -250 to 750 are inside. The second outline
// breaks the upper limit with 900. Its points reach x 1200 without a text about the right border,
// because the check takes the horizontal extent from the character header. The third is 1100 wide
// and goes down to -300, which breaks the right and lower limits and, with the bearing, the last
// one too.
TEST(WendroEmSquare, BordersAndTheRightSideBearing) {
  struct Case {
    Points points;
    std::vector<std::string> texts;
  } cases[] = {
      {kSquare, {}},
      {pts({{12, 900, 0}, {13, 900, 900}, {13, 1200, 900}, {13, 900, 0}}),
       {"Characters digs are outside of the em-square: 65", "Character exceeds upper border of the em-square: 65"}},
      {pts({{12, 0, -300}, {13, 0, 100}, {13, 1100, 100}, {13, 0, -300}}),
       {"Characters digs are outside of the em-square: 65", "Character exceeds right border of the em-square: 65",
        "Character exceeds lower border of the em-square: 65",
        "Characters RSB exceeds right border of the the em-square: 65"}},
      // Inside, but the right side bearing (50) reaches past the em.
      {pts({{12, 0, 0}, {13, 0, 100}, {13, 980, 100}, {13, 0, 0}}),
       {"Characters RSB exceeds right border of the the em-square: 65"}},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    const std::string src = dir.file("s.be");
    ASSERT_EQ(write_font(src, {{65, c.points}}), 0);
    Result r = run_wendro(src, dir.file("t.be"), false);
    std::vector<std::string> want = {"Processing Character 65"};
    want.insert(want.end(), c.texts.begin(), c.texts.end());
    // Compared without masking, since these texts hold whole numbers only.
    EXPECT_EQ(r.texts, want);
  }
}

TEST(WendroRun, CheckingOnlyLeavesNoTargetAndTheSourceAsItWas) {
  ScratchDir dir;
  const std::string src = dir.file("s.be"), tgt = dir.file("t.be");
  ASSERT_EQ(write_font(src, {{65, kQuarter}, {66, kSquare}}), 0);
  // Taken before the first run, so it can be compared after both the checking and the correcting
  // run.
  const auto before = read_bytes(src);
  Result r = run_wendro(src, tgt, false);
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(std::filesystem::exists(tgt));
  EXPECT_EQ(read_bytes(src), before);
  // The same call with correction on must create the target, even though neither character has
  // anything to correct.
  r = run_wendro(src, tgt, true);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_bytes(src), before);
  auto out = read_font(tgt);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].second, kQuarter);
  EXPECT_EQ(out[1].second, kSquare);
  kodrel::test::Font t(62);
  ASSERT_EQ(t.open(tgt), 0);
  // The cast makes the offset count bytes, and the length of 6 covers just the word "Target".
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(t.buf) + 6, 6), "Target");
  // Positions 60 and 62 are the ones em_square() reads as its limits, so a target with other
  // values here would be judged differently when checked again.
  EXPECT_EQ(t.buf[60], 1000);  // the source's font values
  EXPECT_EQ(t.buf[62], 250);
}

// Both modes are tried, and the source path is looked at as well: a failed open must not leave an
// empty file behind under either name.
TEST(WendroRun, AMissingSourceGives101AndNoFile) {
  ScratchDir dir;
  const std::string src = dir.file("none.be"), tgt = dir.file("t.be");
  for (bool w : {false, true}) {
    Result r = run_wendro(src, tgt, w);
    EXPECT_EQ(r.status, 101);
    EXPECT_FALSE(std::filesystem::exists(src));
    EXPECT_FALSE(std::filesystem::exists(tgt));
  }
}

TEST(WendroRun, ATruncatedSourceNamesTheLostCharactersAndFails) {
  ScratchDir dir;
  const std::string src = dir.file("s.be"), tgt = dir.file("t.be");
  // Characters of 2000 points: the font passes the buffer and opens in
  // record mode; the last records are cut away.
  std::vector<std::pair<int, Points>> chars;
  for (int c = 1; c <= 100; ++c) {
    Points p;
    p.add(12, 0, 0);
    // The integer division comes first, so the points fall into rows of 50 with x from 0 to 49 and
    // rows 10 apart. With the start and the closing point this makes 2000 points.
    for (int i = 1; i < 1999; ++i) p.add(13, static_cast<float>(i % 50), static_cast<float>(i / 50 * 10));
    p.add(13, 0, 0);
    chars.emplace_back(c, p);
  }
  ASSERT_EQ(write_font(src, chars), 0);
  auto bytes = read_bytes(src);
  // Cuts 20480 bytes off the end, so it is the characters stored last that can't be read.
  bytes.resize(bytes.size() - 5 * 4096);
  orl::test::write_bytes(src, bytes);
  Result r = run_wendro(src, tgt, true);
  EXPECT_EQ(r.status, 3);
  std::vector<std::string> lost;
  // The readable characters yield many findings of their own, so the error texts are picked out by
  // how they begin.
  for (const auto& t : r.texts)
    if (t.rfind("Error reading character", 0) == 0) lost.push_back(t);
  // Must hold before back() is called, which is undefined on an empty vector.
  ASSERT_FALSE(lost.empty());
  EXPECT_EQ(lost.back(), "Error reading character 100: 3");
  const auto out = read_font(tgt);
  // Each of the 100 characters is accounted for, either in the target or by an error text; one
  // that vanished silently would break the sum.
  EXPECT_EQ(out.size() + lost.size(), 100u);
}

TEST(WendroRun, AReadOnlySourceIsChecked) {
  // The superuser can write to a file of mode 0444, so the test would pass there without showing
  // anything.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  ScratchDir dir;
  const std::string src = dir.file("s.be"), tgt = dir.file("t.be");
  ASSERT_EQ(write_font(src, {{65, kSquare}}), 0);
  ::chmod(src.c_str(), 0444);
  // Runs with correction on, since that mode also writes a file: the source must need no more than
  // read permission while the target is created.
  Result r = run_wendro(src, tgt, true);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_font(tgt).size(), 1u);
}

}  // namespace
