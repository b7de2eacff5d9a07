// Crossings that pass through a vertex, contours whose lobes cancel in the
// signed area, and the contour sequence with more than one enclosing
// contour: each row gives the outline, the check and every finding it must
// make (where, and in which contour), in both formats where they differ.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <cmath>
#include <random>
#include <vector>

#include "outside/contourcheck/tests/fixture.h"

namespace contourcheck::test {
namespace {

struct Expect {
  int contour;  // 1-based
  Pt at;
};

struct Row {
  const char* rule;
  PointArrays input;
  std::int32_t BECheckOptions::*be;  // the switch in each format
  std::int32_t ZKCheckOptions::*zk;
  CheckId check;
  std::vector<Expect> findings;  // all findings of the check, in order
  PointArrays fixed;             // corrected outline; empty: unchanged
};

struct Result {
  std::vector<Expect> found;  // of the row's check
  std::vector<std::string> messages;
  PointArrays out;
};

Result run(const Row& row, Format f, bool correct) {
  Result r;
  Collected c;
  g_run = &c;
  Reporter rep(collect, 1, c.sink());
  Outline o = read_outline(f, row.input);
  BECheckOptions bo{};
  ZKCheckOptions zo{};
  bo.*row.be = 1;
  zo.*row.zk = 1;
  if (f == Format::BE)
    check_be(o, be_tol(), bo, correct, rep);
  else
    check_zk(o, zk_tol(), zo, correct, rep);
  g_run = nullptr;
  r.messages = c.messages;
  for (const std::string& m : c.messages) {
    if (m.find(std::string("): ") + info(row.check).name + ":") == std::string::npos) continue;
    int contour = 0;
    double x = 0, y = 0;
    int point = 0;
    unsigned ch = 0;
    std::sscanf(m.c_str(), "0:Character %u, contour %d, point %d (%lf, %lf)", &ch, &contour, &point, &x, &y);
    r.found.push_back({contour, {x, y}});
  }
  r.out = write_outline(o);
  return r;
}

// Clockwise squares (y up) from (x0, y0) to (x1, y1), BE and ZK alike.
PointArrays square(double x0, double y0, double x1, double y1) {
  return arrays({{12, x0, y0}, {13, x0, y1}, {13, x1, y1}, {13, x1, y0}, {13, x0, y0}});
}

PointArrays join(std::initializer_list<PointArrays> parts) {
  PointArrays a;
  for (const PointArrays& p : parts) {
    a.kinds.insert(a.kinds.end(), p.kinds.begin(), p.kinds.end());
    a.x.insert(a.x.end(), p.x.begin(), p.x.end());
    a.y.insert(a.y.end(), p.y.begin(), p.y.end());
  }
  return a;
}

const auto kOverlap = &BECheckOptions::CheckOverlappingContours;
const auto kOverlapZK = &ZKCheckOptions::CheckOverlappingContours;
const auto kSelf = &BECheckOptions::CheckSelfOverlContours;
const auto kSelfZK = &ZKCheckOptions::CheckSelfOverlContours;

std::vector<Row> rows() {
  PointArrays sq = square(0, 0, 100, 100);
  return {
      // Crossings through a vertex.
      {"a diamond whose edge runs inside the square crosses it at its two vertices",
       join({sq, arrays({{12, 50, 100}, {13, 100, 150}, {13, 150, 100}, {13, 100, 50}, {13, 50, 100}})}), kOverlap,
       kOverlapZK, CheckId::Overlapping, {{1, {50, 100}}, {1, {100, 50}}}, {}},
      {"a square touching the square's corner from outside does not cross it",
       join({sq, square(100, 100, 200, 200)}), kOverlap, kOverlapZK, CheckId::Overlapping, {}, {}},
      {"a triangle whose vertex touches the square's edge from outside does not cross it",
       join({sq, arrays({{12, 100, 50}, {13, 150, 100}, {13, 150, 0}, {13, 100, 50}})}), kOverlap, kOverlapZK,
       CheckId::Overlapping, {}, {}},
      {"two squares sharing an edge only touch", join({sq, square(100, 0, 200, 100)}), kOverlap, kOverlapZK,
       CheckId::Overlapping, {}, {}},
      {"a rectangle along part of the square's edge, outside it, only touches",
       join({sq, arrays({{12, 150, 20}, {13, 100, 20}, {13, 100, 60}, {13, 150, 60}, {13, 150, 20}})}), kOverlap,
       kOverlapZK, CheckId::Overlapping, {}, {}},
      // Along the square the shared stretch runs down its right edge: the
      // crossing is where the stretch ends on the square's way.
      {"a contour that comes along the square's edge from outside and leaves it inwards crosses it",
       join({sq, arrays({{12, 150, 20}, {13, 100, 20}, {13, 100, 60}, {13, 50, 60}, {13, 50, 150}, {13, 150, 150},
                         {13, 150, 20}})}),
       kOverlap, kOverlapZK, CheckId::Overlapping, {{1, {50, 100}}, {1, {100, 20}}}, {}},
      {"a contour crossing itself at a vertex it passes twice",
       arrays({{12, 0, 100}, {13, 50, 50}, {13, 100, 0}, {13, 100, 100}, {13, 50, 50}, {13, 0, 0}, {13, 0, 100}}),
       kSelf, kSelfZK, CheckId::SelfOverlapping, {{1, {50, 50}}}, {}},
      {"a loop of one unit through a vertex passed twice is cut off there",
       arrays({{12, 0, 0}, {13, 0, 100}, {13, 100, 100}, {13, 101, 100}, {13, 101, 101}, {13, 100, 101},
               {13, 100, 100}, {13, 100, 0}, {13, 0, 0}}),
       kSelf, kSelfZK, CheckId::SelfOverlapping, {{1, {100, 100}}}, square(0, 0, 100, 100)},
      {"a contour touching itself at a vertex it passes twice does not cross",
       arrays({{12, 50, 50}, {13, 0, 0}, {13, 0, 100}, {13, 50, 50}, {13, 100, 100}, {13, 100, 0}, {13, 50, 50}}),
       kSelf, kSelfZK, CheckId::SelfOverlapping, {}, {}},
      // Lobes that cancel in the signed area.
      {"a bow tie whose lobes cancel covers 5000 units: not empty",
       arrays({{12, 0, 0}, {13, 0, 100}, {13, 100, 0}, {13, 100, 100}, {13, 0, 0}}),
       &BECheckOptions::CheckEmptyContours, &ZKCheckOptions::CheckEmptyContours, CheckId::Empty, {}, {}},
      {"the bow tie is a self-overlap", arrays({{12, 0, 0}, {13, 0, 100}, {13, 100, 0}, {13, 100, 100}, {13, 0, 0}}),
       kSelf, kSelfZK, CheckId::SelfOverlapping, {{1, {50, 50}}}, {}},
      {"a line drawn there and back covers nothing: still empty",
       join({sq, arrays({{12, 200, 200}, {13, 300, 300}, {13, 200, 200}})}), &BECheckOptions::CheckEmptyContours,
       &ZKCheckOptions::CheckEmptyContours, CheckId::Empty, {{2, {200, 200}}}, sq},
      // Sequence with two enclosing contours.
      {"inner ring, small square, outer square: both inner contours come before one around them",
       join({square(20, 20, 80, 80), square(40, 40, 60, 60), sq}), &BECheckOptions::CheckContourSequence,
       &ZKCheckOptions::CheckContourSequence, CheckId::Sequence, {{1, {20, 20}}, {2, {40, 40}}},
       join({sq, square(20, 20, 80, 80), square(40, 40, 60, 60)})},
  };
}

class CrossingTable : public ::testing::TestWithParam<size_t> {};

TEST_P(CrossingTable, FindsExactlyTheseAndCorrects) {
  const Row row = rows()[GetParam()];
  SCOPED_TRACE(row.rule);
  for (Format f : {Format::BE, Format::ZK}) {
    SCOPED_TRACE(f == Format::BE ? "BE" : "ZK");
    Result check = run(row, f, false);
    ASSERT_EQ(check.found.size(), row.findings.size()) << (check.messages.empty() ? "" : check.messages[0]);
    for (size_t i = 0; i < row.findings.size(); ++i) {
      EXPECT_EQ(check.found[i].contour, row.findings[i].contour) << check.messages[i];
      EXPECT_NEAR(check.found[i].at.x, row.findings[i].at.x, 0.01) << check.messages[i];
      EXPECT_NEAR(check.found[i].at.y, row.findings[i].at.y, 0.01) << check.messages[i];
    }
    Result fix = run(row, f, true);
    const PointArrays& want = row.fixed.kinds.empty() ? row.input : row.fixed;
    EXPECT_TRUE(same(fix.out, want)) << dump(fix.out);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, CrossingTable, ::testing::Range<size_t>(0, rows().size()));

TEST(SharedRings, RotationAfterReorderingSeesTheNewOrder) {
  // Sequence and rotation share the flattened contours: after the
  // sequence check moves the hole (listed first, turning clockwise) behind
  // its outer contour (counter-clockwise), the rotation check turns both
  // the right way in their new places, and a second run finds nothing.
  PointArrays in = join({square(20, 20, 80, 80),
                         arrays({{12, 0, 0}, {13, 100, 0}, {13, 100, 100}, {13, 0, 100}, {13, 0, 0}})});
  PointArrays want = join({square(0, 0, 100, 100),
                           arrays({{12, 20, 20}, {13, 80, 20}, {13, 80, 80}, {13, 20, 80}, {13, 20, 20}})});
  for (Format f : {Format::BE, Format::ZK}) {
    Outline o = read_outline(f, in);
    BECheckOptions bo{};
    ZKCheckOptions zo{};
    bo.CheckContourSequence = bo.CheckSenseOfRotation = bo.CheckOverlappingContours = 1;
    zo.CheckContourSequence = zo.CheckSenseOfRotation = zo.CheckOverlappingContours = 1;
    for (int pass = 0; pass < 2; ++pass) {
      Reporter rep(nullptr, 1, MarkSink{});
      if (f == Format::BE) check_be(o, be_tol(), bo, true, rep);
      else check_zk(o, zk_tol(), zo, true, rep);
      EXPECT_EQ(rep.findings(CheckId::Sequence), pass == 0 ? 1 : 0);
      EXPECT_EQ(rep.findings(CheckId::Rotation), pass == 0 ? 2 : 0);
      EXPECT_EQ(rep.findings(CheckId::Overlapping), 0);
    }
    EXPECT_TRUE(same(write_outline(o), want)) << dump(write_outline(o));
  }
}

// The locator answers exactly as the plain crossing-number test: on
// flattened curves, on a staircase whose vertices share the test lines'
// y, at the extremes, and with coordinates that are not numbers.
TEST(PolygonLocator, AnswersAsThePlainCrossingTest) {
  std::vector<std::vector<Pt>> polys;
  Contour blob;  // a closed cubic contour, flattened finely as the nesting does
  for (Pt p : {Pt{0, 0}, Pt{400, 30}, Pt{380, 500}, Pt{-20, 420}}) {
    Node n;
    n.p = p;
    n.curve = true;
    n.c1 = p + Pt{120, -60};
    n.c2 = p + Pt{-40, 200};
    blob.nodes.push_back(n);
  }
  polys.push_back(flatten(blob, 0.02));
  std::vector<Pt> stairs;  // horizontal edges at whole-unit heights
  for (int k = 0; k <= 40; ++k) stairs.push_back({k * 10.0, std::floor(k / 2.0) * 10.0});
  stairs.push_back({400, -50});
  stairs.push_back({0, -50});
  polys.push_back(stairs);
  polys.push_back({{0, 0}, {10, 0}, {10, 10}});  // fewer vertices than one run
  std::vector<Pt> with_nan = stairs;
  with_nan[17].y = std::nan("");
  polys.push_back(with_nan);
  polys.push_back({});
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(-60, 520);
  for (size_t k = 0; k < polys.size(); ++k) {
    const PolygonLocator loc(polys[k]);
    std::vector<Pt> probes;
    for (int i = 0; i < 3000; ++i) probes.push_back({u(rng), u(rng)});
    for (const Pt& v : polys[k]) {  // on the vertices' own lines
      probes.push_back({v.x - 0.5, v.y});
      probes.push_back({v.x + 0.5, v.y});
      probes.push_back(v);
    }
    probes.push_back({5, std::nan("")});
    probes.push_back({5, -std::numeric_limits<double>::infinity()});
    probes.push_back({5, std::numeric_limits<double>::infinity()});
    int inside = 0;
    for (const Pt& p : probes) {
      ASSERT_EQ(loc.inside(p), point_in_polygon(polys[k], p)) << "polygon " << k << " at " << p.x << ", " << p.y;
      inside += loc.inside(p);
    }
    if (k < 2) EXPECT_GT(inside, 100) << "polygon " << k;  // the probes reach inside too
  }
}

// The flattening's stand-ins, on random cubic contours from a tenth of a
// unit to 100,000 units across, with straight sections, cusps and
// degenerate cubics among them: the point count is the ring's, the ring's
// area lies within the bound, and the section-by-section locator answers
// as the crossing-number test on the ring (probes anywhere, on the ring's
// vertices and beside them, on the nodes' and controls' lines), asking
// for the ring only near the probe.
TEST(FlatLocator, AnswersAsTheRingAndTheAreaBoundHoldsTheRingsArea) {
  std::mt19937 rng(20261228);
  std::uniform_real_distribution<double> unit(0, 1);
  int asked = 0, probes_total = 0;
  for (double size : {0.1, 3.0, 50.0, 1000.0, 1e5}) {
    for (int round = 0; round < 40; ++round) {
      SCOPED_TRACE(testing::Message() << "size " << size << " round " << round);
      Contour ct;
      const int nodes = 1 + round % 9;
      for (int k = 0; k < nodes; ++k) {
        Node n;
        n.p = {unit(rng) * size, unit(rng) * size};
        n.curve = (k + round) % 4 != 0;
        n.c1 = (k + round) % 7 == 3 ? n.p : Pt{unit(rng) * size, unit(rng) * size};  // a cusp now and then
        n.c2 = {unit(rng) * size, unit(rng) * size};
        ct.nodes.push_back(n);
      }
      const std::vector<Pt> ring = flatten(ct, 0.02);
      EXPECT_EQ(flat_point_count(ct, 0.02), ring.size());
      const AreaBound b = flat_area_bound(ct, 0.02);
      EXPECT_EQ(b.points, ring.size());
      EXPECT_LE(std::fabs(signed_area(ring) - b.estimate), b.error);
      std::vector<Pt> probes;
      for (int i = 0; i < 300; ++i) probes.push_back({(unit(rng) * 1.4 - 0.2) * size, (unit(rng) * 1.4 - 0.2) * size});
      for (const Pt& v : ring) {
        probes.push_back(v);
        probes.push_back({v.x - 1e-3 * size, v.y});
        probes.push_back({v.x + 1e-3 * size, v.y});
      }
      for (const Node& n : ct.nodes)
        for (Pt q : {n.p, n.c1, n.c2}) {
          probes.push_back(q);
          probes.push_back({q.x + 1e-4 * size, q.y});
          probes.push_back({q.x - 0.3 * size, q.y});
        }
      const FlatLocator loc(ct, 0.02);
      for (std::size_t i = 0; i < probes.size(); ++i) {
        const Pt p = probes[i];
        bool got_ring = false;
        const bool in = loc.inside(p, [&]() -> const std::vector<Pt>& {
          got_ring = true;
          return ring;
        });
        ASSERT_EQ(in, point_in_polygon(ring, p)) << p.x << ", " << p.y;
        if (i < 300) asked += got_ring;  // of the probes anywhere
      }
      probes_total += 300;
    }
  }
  // Most probes anywhere are answered from the sections' boxes and nodes
  // alone.
  EXPECT_LT(asked, probes_total / 2);
  // On a letter's round (a circle of radius 500 from four quarter arcs) the
  // bound is far below the area it sets apart from others.
  Contour round;
  const double r = 500, k = 0.5523 * r;
  const Pt c[4][3] = {{{r, 0}, {r, k}, {k, r}}, {{0, r}, {-k, r}, {-r, k}}, {{-r, 0}, {-r, -k}, {-k, -r}},
                      {{0, -r}, {k, -r}, {r, -k}}};
  for (const auto& q : c) {
    Node n;
    n.p = q[0];
    n.curve = true;
    n.c1 = q[1];
    n.c2 = q[2];
    round.nodes.push_back(n);
  }
  const AreaBound b = flat_area_bound(round, 0.02);
  EXPECT_LE(std::fabs(signed_area(flatten(round, 0.02)) - b.estimate), b.error);
  EXPECT_LT(b.error, 1e-3 * b.estimate);
}

// The flattened points are exactly the cubics' points at s / steps, for
// cubics from a few hundredths of a unit to thousands of units across
// (every step count from 1 to the cap of 64).
TEST(Flatten, PointsAreTheCubicsPointsAtEvenSteps) {
  for (double size : {0.001, 0.05, 0.3, 1.0, 7.0, 40.0, 300.0, 2500.0, 1e5}) {
    Contour ct;
    for (Pt p : {Pt{0, 0}, Pt{size, size / 3}, Pt{size / 2, size}}) {
      Node n;
      n.p = p;
      n.curve = true;
      n.c1 = p + Pt{size / 5, -size / 7};
      n.c2 = p + Pt{-size / 9, size / 4};
      ct.nodes.push_back(n);
    }
    std::vector<FlatRef> where;
    const std::vector<Pt> ring = flatten(ct, 0.02, &where);
    ASSERT_EQ(ring.size(), where.size());
    for (size_t k = 0; k < ring.size(); ++k) {
      const Pt want = ct.cubic(where[k].section).at(where[k].t);
      ASSERT_EQ(ring[k].x, want.x) << size << " point " << k;
      ASSERT_EQ(ring[k].y, want.y) << size << " point " << k;
    }
  }
}

TEST(TinyContours, ZKJudgesTheAreaCovered) {
  // The tiny check (ZK) measures what a contour covers as the empty check
  // does: a bow tie of two 2500-unit lobes stays, one of two 0.5-unit lobes
  // (below TinyTol 3) goes.
  struct Case {
    const char* rule;
    double size;
    int findings;
  } cases[] = {{"big bow tie", 100, 0}, {"tiny bow tie", 1, 1}};
  for (const Case& c : cases) {
    double z = c.size;
    PointArrays in = join({square(0, 0, 200, 200),
                           arrays({{12, 50, 50}, {13, 50, 50 + z}, {13, 50 + z, 50}, {13, 50 + z, 50 + z}, {13, 50, 50}})});
    Outline o = read_outline(Format::ZK, in);
    Reporter rep(nullptr, 1, MarkSink{});
    ZKCheckOptions opt{};
    opt.CheckTinyContours = 1;
    check_zk(o, zk_tol(), opt, true, rep);
    EXPECT_EQ(rep.findings(CheckId::Tiny), c.findings) << c.rule;
    EXPECT_EQ(o.contours.size(), 2u - c.findings) << c.rule;
  }
}

TEST(CoveredArea, LobesAddUpWhereTheSignedAreaCancels) {
  // Against the signed area: equal for simple polygons of either turn, the
  // sum of the lobes for a bow tie, nothing for a line there and back, and
  // a doubly wound loop counted once.
  struct Case {
    const char* rule;
    std::vector<Pt> poly;
    double area;
  } cases[] = {
      {"clockwise square", {{0, 0}, {0, 100}, {100, 100}, {100, 0}}, 10000},
      {"counter-clockwise triangle", {{0, 0}, {100, 0}, {0, 100}}, 5000},
      {"bow tie", {{0, 0}, {0, 100}, {100, 0}, {100, 100}}, 5000},
      {"there and back", {{0, 0}, {100, 100}}, 0},
      {"square walked twice", {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}, {0, 10}, {10, 10}, {10, 0}}, 100},
  };
  for (const Case& c : cases) EXPECT_NEAR(covered_area(c.poly), c.area, 1e-9) << c.rule;
  // A long line there and back (the sweeps keep this from taking the
  // square of its length) and a long band of 10000 by 10 twisted once in
  // the middle (its crossing leaves out two triangles of 2.5).
  std::vector<Pt> line, tie;
  for (int i = 0; i <= 20000; ++i) line.push_back({i * 0.5, i * 0.25});
  for (int i = 19999; i > 0; --i) line.push_back({i * 0.5, i * 0.25});
  EXPECT_EQ(covered_area(line), 0);
  for (int i = 0; i <= 10000; ++i) tie.push_back({double(i), i <= 5000 ? 0.0 : 10.0});
  for (int i = 10000; i >= 0; --i) tie.push_back({double(i), i <= 5000 ? 10.0 : 0.0});
  EXPECT_NEAR(covered_area(tie), 99995, 1e-6);
}

// Every proper crossing of the flattened contours, pair by pair: what the
// checks must find, however they prune.
std::vector<Pt> all_crossings(const Outline& o, bool self) {
  std::vector<std::vector<Pt>> rings;
  for (const Contour& c : o.contours) rings.push_back(flatten(c, 0.02));
  std::vector<Pt> out;
  for (size_t a = 0; a < rings.size(); ++a)
    for (size_t b = a; b < rings.size(); ++b) {
      if ((a == b) != self) continue;
      size_t na = rings[a].size(), nb = rings[b].size();
      for (size_t i = 0; i < na; ++i)
        for (size_t j = a == b ? i + 2 : 0; j < nb; ++j) {
          if (a == b && i == 0 && j == na - 1) continue;  // neighbours across the start
          Pt p = rings[a][i], q = rings[a][(i + 1) % na], r = rings[b][j], t = rings[b][(j + 1) % nb];
          double s, u;
          if (segments_cross(p, q, r, t, s, u)) out.push_back(lerp(p, q, s));
        }
    }
  return out;
}

std::vector<Pt> found_at(const std::vector<std::string>& messages) {
  std::vector<Pt> out;
  for (const std::string& m : messages) {
    unsigned ch;
    int contour, point;
    double x, y;
    if (std::sscanf(m.c_str(), "0:Character %u, contour %d, point %d (%lf, %lf)", &ch, &contour, &point, &x, &y) == 5)
      out.push_back({x, y});
  }
  return out;
}

void expect_same_places(std::vector<Pt> want, std::vector<Pt> got, const std::string& what) {
  auto order = [](Pt a, Pt b) { return a.x != b.x ? a.x < b.x : a.y < b.y; };
  for (Pt& p : want) p = {std::round(p.x * 100) / 100, std::round(p.y * 100) / 100};
  std::sort(want.begin(), want.end(), order);
  std::sort(got.begin(), got.end(), order);
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 0.011) << what;
    EXPECT_NEAR(got[i].y, want[i].y, 0.011) << what;
  }
}

TEST(CrossingSearch, FindsEveryCrossingOfScribblesAndCurves) {
  // Contours with many crossings, against every pair of segments: random
  // walks (steps of 5 units or more, so no loop is below the rounding
  // limit) for the self-crossings, random cubic outlines for crossings
  // between contours.
  std::mt19937 rng(20261226);
  std::uniform_real_distribution<double> coord(0, 1000), step(-60, 60);
  size_t total[2] = {0, 0};
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    PointArrays walk;
    Pt p{coord(rng), coord(rng)};
    for (int i = 0; i < 80; ++i) {
      Pt d{step(rng), step(rng)};
      if (length(d) < 5) d = d * (5 / std::max(length(d), 1e-3));
      walk.kinds.push_back(i == 0 ? 12 : 13);
      walk.x.push_back(static_cast<float>(p.x));
      walk.y.push_back(static_cast<float>(p.y));
      p = p + d;
    }
    walk.kinds.push_back(13);
    walk.x.push_back(walk.x[0]);
    walk.y.push_back(walk.y[0]);
    PointArrays curves;
    for (int c = 0; c < 3; ++c) {
      float x0 = static_cast<float>(coord(rng)), y0 = static_cast<float>(coord(rng));
      curves.kinds.push_back(12);
      curves.x.push_back(x0);
      curves.y.push_back(y0);
      for (int k = 0; k < 6; ++k) {
        for (int q = 0; q < 2; ++q) {
          curves.kinds.push_back(14);
          curves.x.push_back(static_cast<float>(coord(rng)));
          curves.y.push_back(static_cast<float>(coord(rng)));
        }
        curves.kinds.push_back(15);
        curves.x.push_back(k == 5 ? x0 : static_cast<float>(coord(rng)));
        curves.y.push_back(k == 5 ? y0 : static_cast<float>(coord(rng)));
      }
    }
    for (int which = 0; which < 2; ++which) {
      const PointArrays& in = which == 0 ? walk : curves;
      Outline o = read_outline(Format::BE, in);
      Collected c;
      g_run = &c;
      Reporter rep(collect, 1, c.sink());
      BECheckOptions opt{};
      (which == 0 ? opt.CheckSelfOverlContours : opt.CheckOverlappingContours) = 1;
      check_be(o, be_tol(), opt, false, rep);
      g_run = nullptr;
      auto want = all_crossings(read_outline(Format::BE, in), which == 0);
      if (which == 0) EXPECT_GT(want.size(), 5u);
      total[which] += want.size();
      expect_same_places(want, found_at(c.messages), which == 0 ? "self-crossings" : "crossings between contours");
    }
  }
  std::printf("%zu self-crossings and %zu crossings between contours, as every pair of segments finds them\n",
              total[0], total[1]);
}

}  // namespace
}  // namespace contourcheck::test
