// Glyph programs: the values and opcodes of every emitter, and whole
// programs of small characters.
#include <gtest/gtest.h>

#include "truetype/hinting/glyph_program.h"
#include "truetype/hinting/tests/hint_fixture.h"

namespace orl::truetype {
namespace {

using testing::decode_pushes;
using testing::hint;
using testing::make_char;
using testing::ops;
using testing::plain_cv;
using V = std::vector<std::int32_t>;

ProgramBuffers room(int limit = 1000) {
  ProgramBuffers b;
  b.value_limit = limit;
  b.opcode_limit = limit;
  return b;
}

struct Emitted {
  V values;
  std::vector<std::uint8_t> opcodes;
};

template <class F>
Emitted run(F emit) {
  ProgramBuffers b = room();
  EXPECT_EQ(emit(b), 0);
  return {b.values, b.opcodes};
}

TEST(Emitters, ZoneEdges) {
  HintAnalysis a;
  a.zone_edges = {{4, 0, 1}, {5, 0, 1}, {6, 0, 1},                 // three points on height 1
                  {1, 1, 0}, {2, 1, 0}, {7, 1, 0}, {9, 1, 0},      // four points on height 0
                  {3, 2, -1}, {8, 2, -1}};                         // no height
  const Emitted e = run([&](ProgramBuffers& b) { return emit_zone_edges(a, b); });
  EXPECT_EQ(e.values, (V{1, 4, 5, 6, 3, 0, 1, 2, 7, 9, 3, 8}));
  EXPECT_EQ(e.opcodes, ops({Op::MIAP_rnd, Op::ALIGNRP, Op::ALIGNRP,
                            Op::SLOOP, Op::MIAP_rnd, Op::ALIGNRP,
                            Op::MDAP_rnd, Op::ALIGNRP}));
}

TEST(Emitters, AnchoredEdgesOneCallOrLoop) {
  HintAnalysis one;
  one.anchored = {{0, 0}, {1, 0}};
  Emitted e = run([&](ProgramBuffers& b) { return emit_anchored_edges(one, b); });
  EXPECT_EQ(e.values, (V{0, 1, 0, 1}));
  EXPECT_EQ(e.opcodes, ops({Op::CALL}));
  HintAnalysis two;
  two.anchored = {{3, 0}, {8, 1}, {4, 0}};
  e = run([&](ProgramBuffers& b) { return emit_anchored_edges(two, b); });
  EXPECT_EQ(e.values, (V{0, 2, 1, 3, 4, 0, 8})) << "edges in the order of their first point";
  EXPECT_EQ(e.opcodes, ops({Op::LOOPCALL}));
}

TEST(Emitters, LinkedEdgesShareLoopcalls) {
  HintAnalysis a;
  a.anchored = {{0, 0}};
  a.linked = {{2, 0, 1, 0, 7}, {3, 0, 1, 0, 7},   // edge 1: two points, CVT 7, grey: function 5
              {5, 0, 2, 1, 8}, {6, 0, 2, 1, 8},   // edge 2: the same function
              {9, 1, 3, 2, -1}};                  // edge 3: one point, no CVT, black: function 10
  Emitted e = run([&](ProgramBuffers& b) { return emit_linked_edges(a, 0, 0, b); });
  EXPECT_EQ(e.values, (V{5, 2, 0, 1, 7, 2, 3, 2, 1, 8, 5, 6, 10, 1, 5, 9}));
  EXPECT_EQ(e.opcodes, ops({Op::LOOPCALL, Op::LOOPCALL}));
  // A single width frames the calls; without anchored or zone edges nothing.
  e = run([&](ProgramBuffers& b) { return emit_linked_edges(a, 90, 48, b); });
  EXPECT_EQ(V(e.values.begin(), e.values.begin() + 2), (V{90, 48}));
  EXPECT_EQ(V(e.values.end() - 2, e.values.end()), (V{0, 0}));
  EXPECT_EQ(e.opcodes, ops({Op::SSW, Op::SSWCI, Op::LOOPCALL, Op::LOOPCALL, Op::SSW, Op::SSWCI}));
  HintAnalysis none;
  none.linked = a.linked;
  e = run([&](ProgramBuffers& b) { return emit_linked_edges(none, 90, 48, b); });
  EXPECT_TRUE(e.values.empty() && e.opcodes.empty());
}

TEST(Emitters, LinkedFunctionTable) {
  struct Row { int points, cvt, round, function; } rows[] = {
      {2, 4, 1, 4}, {2, 4, 0, 5}, {2, 4, 2, 5}, {2, -1, 1, 6}, {2, -1, 0, 7},
      {1, 4, 1, 8}, {1, 4, 2, 9}, {1, -1, 1, 10}, {1, -1, 0, 11}};
  for (const auto& r : rows) {
    HintAnalysis a;
    a.anchored = {{0, 0}};
    for (int i = 0; i < r.points; ++i) a.linked.push_back({1 + i, r.round, 1, 0, r.cvt});
    const Emitted e = run([&](ProgramBuffers& b) { return emit_linked_edges(a, 0, 0, b); });
    ASSERT_FALSE(e.values.empty());
    EXPECT_EQ(e.values[0], r.function) << r.points << " points, cvt " << r.cvt << ", mode " << r.round;
  }
}

TEST(Emitters, PointsBelowAndAbove) {
  HintAnalysis a;
  a.anchored = {{4, 0}};
  // Below a height: one extremum and three other points.
  std::vector<RefPoint> below = {{1, ~2, 0}, {2, ~2, 1}, {3, ~2, 0}, {5, ~2, 2}};
  Emitted e = run([&](ProgramBuffers& b) { return emit_points_below(a, below, b); });
  EXPECT_EQ(e.values, (V{0, 2, 2, 13, 3, 1, 3, 5, 1}));
  EXPECT_EQ(e.opcodes, ops({Op::SZP0, Op::SRP0, Op::MDRP_rnd_grey, Op::LOOPCALL, Op::SZP0}));
  // Above an edge: exactly two non-extremum points give two MDRP[], three
  // extrema a loop of function 12.
  std::vector<RefPoint> above = {{6, 0, 0}, {7, 0, 1}, {8, 0, 0}, {9, 0, 1}, {10, 0, 1}};
  e = run([&](ProgramBuffers& b) { return emit_points_above(a, above, b); });
  EXPECT_EQ(e.values, (V{4, 12, 3, 7, 9, 10, 6, 8}));
  EXPECT_EQ(e.opcodes, ops({Op::SRP0, Op::LOOPCALL, Op::MDRP, Op::MDRP}));
  // A reference that cannot be found drops the group.
  std::vector<RefPoint> lost = {{6, 5, 0}};
  e = run([&](ProgramBuffers& b) { return emit_points_above(a, lost, b); });
  EXPECT_TRUE(e.values.empty() && e.opcodes.empty());
}

TEST(Emitters, PointsBetweenWithHeights) {
  HintAnalysis a;
  a.anchored = {{4, 0}};
  a.linked = {{7, 0, 1, 0, -1}};
  a.between = {{1, ~1, 0, 0}, {2, ~1, 0, 1},   // lower a height, upper edge 0: two points
               {5, 0, 1, 0}};                  // between edges 0 and 1: one point
  const Emitted e = run([&](ProgramBuffers& b) { return emit_points_between(a, b); });
  EXPECT_EQ(e.values, (V{0, 3, 1, 4, 2, 1, 2, 1, 2, 2, 4, 7, 5}));
  EXPECT_EQ(e.opcodes, ops({Op::SZP0, Op::CALL, Op::SZP0, Op::MDAP_rnd, Op::CALL}));
}

TEST(Emitters, SerifsFreePointsZonePointsCurveStems) {
  HintAnalysis a;
  a.serifs = {{3, 2}, {6, 5}};
  a.free_points = {{1, 1}, {2, 0}, {3, 2}};
  a.zone_points = {{8, 1}};
  a.curve_stems = {{9, 0, 1, -1}, {10, 1, 1, -1}, {11, 2, 1, -1}, {12, 0, 1, 30}, {13, 1, 1, 31}, {14, 2, 1, 32}};
  Emitted e = run([&](ProgramBuffers& b) { return emit_serifs(a, b); });
  EXPECT_EQ(e.values, (V{2, 3, 5, 6}));
  EXPECT_EQ(e.opcodes, ops({Op::SRP0, Op::MDRP, Op::SRP0, Op::MDRP}));
  e = run([&](ProgramBuffers& b) { return emit_free_points(a, b); });
  EXPECT_EQ(e.values, (V{1, 2, 3}));
  EXPECT_EQ(e.opcodes, ops({Op::MDAP_rnd, Op::MDAP, Op::MDAP}));
  e = run([&](ProgramBuffers& b) { return emit_curve_zone_points(a, b); });
  EXPECT_EQ(e.values, (V{1, 8}));
  EXPECT_EQ(e.opcodes, ops({Op::MIAP_rnd}));
  e = run([&](ProgramBuffers& b) { return emit_curve_stems(a, 0, 0, b); });
  EXPECT_EQ(e.values, (V{1, 9, 1, 10, 1, 11, 1, 30, 12, 1, 31, 13, 1, 32, 14}));
  EXPECT_EQ(e.opcodes, ops({Op::SRP0, Op::MDRP_rnd_grey, Op::SRP0, Op::MDRP_min_rnd_black, Op::SRP0,
                            Op::MDRP_rnd_white, Op::SRP0, Op::MIRP_rnd_grey, Op::SRP0, Op::MIRP_min_rnd_black,
                            Op::SRP0, Op::MIRP_rnd_white}));
}

TEST(Emitters, FullBuffersLeaveFillLevels) {
  HintAnalysis a;
  a.serifs = {{3, 2}, {6, 5}};
  ProgramBuffers b = room();
  b.values = {7, 7};
  b.opcodes = {1};
  b.value_limit = 5;
  EXPECT_EQ(emit_serifs(a, b), kValueStoreFull);
  EXPECT_EQ(b.values.size(), 2u);
  EXPECT_EQ(b.opcodes.size(), 1u);
  b.value_limit = 100;
  b.opcode_limit = 4;
  EXPECT_EQ(emit_serifs(a, b), kOpcodeBufferFull);
  EXPECT_EQ(b.values.size(), 2u);
  EXPECT_EQ(b.opcodes.size(), 1u);
}

struct Program {
  int status;
  V values;
  std::vector<std::uint8_t> opcodes;
  std::vector<std::uint8_t> bytes;
  GlyphRecord record{};
};

Program build(const ControlValueLists& cv, ZiChar& c) {
  Program p;
  p.status = build_glyph_program(cv, c, p.bytes, p.record);
  const auto d = decode_pushes(p.bytes);
  p.values = d.values;
  p.opcodes.assign(p.bytes.begin() + static_cast<long>(d.end), p.bytes.end());
  return p;
}

TEST(GlyphProgram, BarWithAnchorAndLink) {
  ZiChar c = make_char({{{0, 0}, {500, 0}, {500, 100}, {0, 100}}});
  hint(c, ABSHORIZLINE, {0});
  hint(c, RELHORIZLINE, {3, 0, 0});
  auto cv = plain_cv({{1400, 0}, {1000, 1}, {0, 2}, {-400, 3}}, {{100, 0}});
  Program p = build(cv, c);
  ASSERT_EQ(p.status, 0);
  // x: no edge, the four corners touched; CALL 14; y: the bottom anchored
  // through function 0, the top linked at CVT 4 through function 5.
  EXPECT_EQ(p.values, (V{0, 1, 2, 3, 14, 0, 1, 0, 1, 5, 1, 0, 1, 4, 2, 3}));
  EXPECT_EQ(p.opcodes, ops({Op::MDAP, Op::MDAP, Op::MDAP, Op::MDAP, Op::CALL, Op::CALL, Op::LOOPCALL, Op::IUP_x,
                            Op::IUP_y}));
  EXPECT_EQ(p.record.instruction_size, p.bytes.size());
  EXPECT_EQ(p.record.stack_need, 16);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(c.points.code[static_cast<std::size_t>(i)] & 0xFFF0, 0) << "marks cleared";
  zi_char_free(c);
}

TEST(GlyphProgram, StemPairSharesOneLoopcall) {
  // Two bars side by side: the left edge anchored, the right edge of the
  // first bar and the left edge of the second linked in turn (the same
  // function, one LOOPCALL of two), the far right edge above the highest
  // edge; no y hints, so y touches every corner.
  ZiChar c = make_char({{{0, 0}, {100, 0}, {100, 500}, {0, 500}}, {{300, 0}, {400, 0}, {400, 500}, {300, 500}}});
  hint(c, ABSVERTLINE, {0});
  hint(c, RELVERTLINE, {5, 1, 1});  // listed before the entry that moves its reference
  hint(c, RELVERTLINE, {1, 0, 0});
  auto cv = plain_cv({}, {{100, 0}, {200, 1}});
  Program p = build(cv, c);
  ASSERT_EQ(p.status, 0);
  EXPECT_EQ(p.values, (V{0, 1, 0, 3,                          // function 0: edge x = 0
                         5, 2, 0, 1, 0, 1, 2, 1, 1, 1, 4, 7,  // function 5 twice: from 0 at CVT 0, from 1 at CVT 1
                         4, 5, 6,                             // above the edge of point 4
                         0, 1, 2, 3, 4, 5, 6, 7}));           // y: free points
  EXPECT_EQ(p.opcodes, ops({Op::CALL, Op::LOOPCALL, Op::SRP0, Op::MDRP, Op::MDRP, Op::SVTCA_y, Op::MDAP, Op::MDAP,
                            Op::MDAP, Op::MDAP, Op::MDAP, Op::MDAP, Op::MDAP, Op::MDAP, Op::IUP_x, Op::IUP_y}));
  zi_char_free(c);
}

TEST(GlyphProgram, SingleWidthAndMinimumDistances) {
  ZiChar c = make_char({{{0, 0}, {500, 0}, {500, 100}, {0, 100}}});
  hint(c, ABSHORIZLINE, {0});
  hint(c, RELHORIZLINE, {3, 0, 0});
  // y single width 100 with cut-in 40, minimum distances y 32, x 64.
  auto cv = plain_cv({}, {{100, 0}}, 100, 40, 0, 48, 32, 64);
  Program p = build(cv, c);
  ASSERT_EQ(p.status, 0);
  EXPECT_EQ(p.values, (V{0, 1, 2, 3, 32, 0, 1, 0, 1, 100, 40, 5, 1, 0, 1, 0, 2, 3, 0, 0}));
  EXPECT_EQ(p.opcodes, ops({Op::MDAP, Op::MDAP, Op::MDAP, Op::MDAP, Op::SVTCA_y, Op::SMD, Op::CALL, Op::SSW,
                            Op::SSWCI, Op::LOOPCALL, Op::SSW, Op::SSWCI, Op::IUP_x, Op::IUP_y}));
  // An x distance other than 64 gives an SMD in each direction.
  auto cv2 = plain_cv({}, {{100, 0}}, 0, 48, 0, 48, 64, 96);
  ZiChar c2 = make_char({{{0, 0}, {500, 0}, {500, 100}, {0, 100}}});
  Program q = build(cv2, c2);
  ASSERT_EQ(q.status, 0);
  EXPECT_EQ(q.values.front(), 96);
  EXPECT_EQ(q.opcodes.front(), byte(Op::SMD));
  int smd = 0;
  for (auto o : q.opcodes) smd += o == byte(Op::SMD);
  EXPECT_EQ(smd, 2);
  zi_char_free(c);
  zi_char_free(c2);
}

TEST(GlyphProgram, NothingToHintLeavesNoProgramOrTheHeightCall) {
  // Every point smooth (a round shape of off-curve points): nothing to touch.
  // The start lies on the chord of its neighbours.
  ZiChar c = make_char({{{0, 0}, {0, 100, 14}, {200, 100, 14}, {200, -100, 14}, {0, -100, 14}}});
  Program p = build(plain_cv({}, {}), c);
  ASSERT_EQ(p.status, 0);
  EXPECT_TRUE(p.bytes.empty()) << testing::hex(p.bytes);
  EXPECT_EQ(p.record.instruction_size, 0);
  Program q = build(plain_cv({{0, 2}}, {}), c);
  EXPECT_EQ(testing::hex(q.bytes), "B0 0E 2B 31 30") << "CALL 14 and IUP stay with heights";
  // No hint lists at all: no program.
  zi_hints_free(c.hints);
  Program r = build(plain_cv({{0, 2}}, {}), c);
  EXPECT_TRUE(r.bytes.empty());
  zi_char_free(c);
}

TEST(GlyphProgram, SmallBuffersGiveTheirStatus) {
  // Two points of a contour give room for 60 values and opcodes (3 points
  // with the closing point); a glyph with many edges overflows.
  ZiChar c = make_char({{{0, 0}, {10, 0}}});
  for (int i = 0; i < 30; ++i) hint(c, HORIZSERIF, {0, 1, 0, 0});
  Program p = build(plain_cv({}, {}), c);
  EXPECT_EQ(p.status, kValueStoreFull);
  EXPECT_TRUE(p.bytes.empty());
  EXPECT_EQ(p.record.instruction_size, 0);
  zi_char_free(c);
}

}  // namespace
}  // namespace orl::truetype
