// The Pen tool scripted at font coordinates: each row a sequence of
// presses, moves (held or hovering) and releases with the points it leaves
// and the undo snapshots it takes; a random monkey over lmr10 glyphs keeps
// the character well formed.
#include "editor/chareditor/pen_tool.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "outside/contourcheck/chardata.h"
#include "outside/contourcheck/tests/real_fonts.h"
#include "outside/molvar/molvar_edit.h"

namespace {

using chared::PenTool;

// kMove and kHover both become PenTool::Move in Play and differ only in the flag saying whether
// the button is down.
enum class Ev { kPress, kMove, kHover, kRelease };
struct Step {
  Ev ev;
  int x, y;
  bool shift = false;
};
struct Pt {
  float x, y;
  // The rows use 12 for the start of a contour, 13 for a corner, 14 for a control point (a handle)
  // and 15 for a smooth anchor.
  std::int16_t kind;
};

Step P(int x, int y, bool s = false) { return {Ev::kPress, x, y, s}; }
Step M(int x, int y, bool s = false) { return {Ev::kMove, x, y, s}; }
Step H(int x, int y) { return {Ev::kHover, x, y, false}; }
Step R(int x, int y, bool s = false) { return {Ev::kRelease, x, y, s}; }

// Sends the whole script to one pen and one character, so later steps build on what earlier ones
// left. Nothing checks the script itself: a kMove belongs between a press and its release, a
// kHover outside them.
void Play(PenTool& pen, ZKCharData& ch, const std::vector<Step>& steps) {
  for (const Step& s : steps) {
    const CPoint at(s.x, s.y);
    switch (s.ev) {
      case Ev::kPress: pen.Press(&ch, at, s.shift); break;
      case Ev::kMove: pen.Move(&ch, at, s.shift, true); break;
      case Ev::kHover: pen.Move(&ch, at, s.shift, false); break;
      case Ev::kRelease: pen.Release(&ch, at, s.shift); break;
    }
  }
}

std::vector<Pt> Points(ZKCharData& ch) {
  std::vector<Pt> out(ch.PointCount());
  for (size_t i = 0; i < out.size(); ++i)
    Molvar_GetZKPoint(&ch, &out[i].x, &out[i].y, &out[i].kind, static_cast<int>(i));
  return out;
}

// Contours start with 12 and the table counts what the header counts.
::testing::AssertionResult WellFormed(ZKCharData& ch) {
  const unsigned n = ch.PointCount();
  contourcheck::PointArrays a;
  if (!contourcheck::load_points(ch, a)) return ::testing::AssertionFailure() << "unreadable";
  // The per-contour loop reads kinds at indices below the header's count, so the two sizes must
  // agree before it runs.
  if (a.kinds.size() != n) return ::testing::AssertionFailure() << "blocks and header differ";
  // An empty character passes here, before its contour table is looked at.
  if (n == 0) return ::testing::AssertionSuccess();
  // Checked before the lock so that table[c] stays inside the block for every contour the header
  // claims.
  if (GlobalSize(ch.m_hContours) < static_cast<size_t>(ch.m_nContours) * sizeof(ContourEntry))
    return ::testing::AssertionFailure() << "short contour table";
  const auto* table = static_cast<const ContourEntry*>(GlobalLock(ch.m_hContours));
  // Index of the current contour's first point, the running sum of the counts before it. With
  // contours of 3 and 2 points it goes 0, 3, 5, and must end at n.
  unsigned first = 0;
  // Failures are collected in ok and why instead of returned at once, so that the table is
  // unlocked on every path out of the loop.
  bool ok = true;
  std::string why;
  for (int c = 0; c < ch.m_nContours && ok; ++c) {
    // The bound is tested first so that kinds is not read past its end. The comma keeps both
    // assignments under the one if.
    if (first >= n || a.kinds[first] != 12) ok = false, why = "contour " + std::to_string(c) + " without a start";
    // Also bounded by n, because a table entry may claim more points than exist. For the last
    // contour that excess is reported by the total after the loop.
    for (unsigned i = first + 1; ok && i < first + table[c].points && i < n; ++i)
      if (a.kinds[i] == 12) ok = false, why = "a start inside contour " + std::to_string(c);
    first += table[c].points;
  }
  GlobalUnlock(ch.m_hContours);
  if (ok && first != n) ok = false, why = "the table counts " + std::to_string(first) + " of " + std::to_string(n);
  return ok ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << why;
}

// One script with the points it must leave and the number of times the pen must ask for an undo
// snapshot.
struct Row {
  const char* what;
  std::vector<Step> steps;
  std::vector<Pt> want;
  int undos;
};

// Takes three snapshots: the start, its handle, and the second anchor together with both its
// controls. Rows that extend it count on from 3.
const std::vector<Step> kSmoothSetUp = {P(0, 0), M(50, 0), R(50, 0),                      // start with a handle
                                        P(200, 100), M(220, 100), M(250, 120), R(250, 120)};  // smooth anchor

// Takes the first list by value, so the shared set-up is copied and stays unchanged for the other
// rows.
std::vector<Step> Then(std::vector<Step> a, const std::vector<Step>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(PenTool, ScriptedSequences) {
  // The mirror control is the drag's end reflected through the anchor: (250, 120) about (200, 100)
  // gives (2 * 200 - 250, 2 * 100 - 120) = (150, 80).
  const std::vector<Pt> smooth = {{0, 0, 12}, {50, 0, 14}, {150, 80, 14}, {200, 100, 15}, {250, 120, 14}};
  // Closing repeats the start as a last point at its exact position, so four corners give five
  // points even though the closing click is at (1, 1). That click takes a snapshot too, hence 5. A
  // click away from a trailing handle drops the handle and turns its anchor from 15 to 13. Shift
  // keeps the coordinate that changed less: (3, 97) after (100, 100) becomes (3, 100).
  const std::vector<Row> rows = {
      {"a click leaves a one-point contour, open: the next click is its second point",
       {P(100, 100), R(100, 100), P(300, 300), R(300, 300)},
       {{100, 100, 12}, {300, 300, 13}},
       2},
      {"four corner clicks and a click on the start give four corners, closed",
       {H(0, 0), P(0, 0), R(0, 0), H(100, 0), P(100, 0), R(100, 0), H(100, 100), P(100, 100), R(100, 100),
        H(0, 100), P(0, 100), R(0, 100), H(1, 1), P(1, 1), R(1, 1)},
       {{0, 0, 12}, {100, 0, 13}, {100, 100, 13}, {0, 100, 13}, {0, 0, 13}},
       5},
      {"after a closed contour the next click begins another",
       {P(0, 0), R(0, 0), P(100, 0), R(100, 0), P(100, 100), R(100, 100), H(1, 1), P(1, 1), R(1, 1),
        H(300, 300), P(300, 300), R(300, 300), H(400, 300), P(400, 300), R(400, 300)},
       {{0, 0, 12}, {100, 0, 13}, {100, 100, 13}, {0, 0, 13}, {300, 300, 12}, {400, 300, 13}},
       6},
      {"a drag from a new start shorter than the tolerance adds no handle",
       {P(100, 100), M(102, 101), R(103, 101)},
       {{100, 100, 12}},
       1},
      {"a drag from the start pulls out its handle", {P(100, 100), M(130, 100), R(150, 110)},
       {{100, 100, 12}, {150, 110, 14}}, 2},
      {"with Shift the handle keeps to the axis", {P(100, 100, true), M(150, 110, true), R(160, 120, true)},
       {{100, 100, 12}, {150, 100, 14}}, 2},
      {"clicks append corners, Shift on the axis of the previous point, the start closes",
       {P(0, 0), M(0, 40), R(0, 40), P(100, 0), R(100, 0), P(100, 100), R(100, 100), P(3, 97, true),
        R(3, 97, true), H(2, 2), P(1, 1), R(1, 1)},
       {{0, 0, 12}, {100, 0, 13}, {100, 100, 13}, {3, 100, 13}, {0, 0, 13}},
       6},
      {"press and drag after a handle: mirror control, smooth anchor, control; symmetric", kSmoothSetUp, smooth, 3},
      {"a click away from a handle makes a straight segment to a corner",
       Then(kSmoothSetUp, {P(300, 0), R(300, 0)}),
       {{0, 0, 12}, {50, 0, 14}, {150, 80, 14}, {200, 100, 13}, {300, 0, 13}},
       4},
      {"a press on the smooth anchor takes its handle back", Then(kSmoothSetUp, {P(201, 101), R(201, 101)}),
       {{0, 0, 12}, {50, 0, 14}, {150, 80, 14}, {200, 100, 13}}, 3},
      {"a drag from the highlighted start closes with a smooth anchor",
       Then(kSmoothSetUp, {H(1, 1), P(0, 0), M(-30, 20), M(-40, 30), R(-40, 30)}),
       {{0, 0, 12}, {50, 0, 14}, {150, 80, 14}, {200, 100, 15}, {250, 120, 14}, {-40, 30, 14}, {0, 0, 15}},
       4},
      {"a drag from the last corner pulls a handle that follows the cursor",
       {P(0, 0), M(0, 40), R(0, 40), P(100, 0), R(100, 0), P(100, 0), M(130, 40), M(140, 50), R(140, 50)},
       {{0, 0, 12}, {100, 0, 13}, {140, 50, 14}},
       4},
      {"a drag away from a corner makes it smooth; its handle slides on the segment's continuation",
       {P(0, 0), M(0, 40), R(0, 40), P(100, 0), R(100, 0), P(200, 0), M(230, 10), M(240, 10), R(240, 10)},
       {{0, 0, 12}, {100, 0, 13}, {200, 0, 15}, {240, 0, 14}},
       5},
      {"the sliding handle stays on its anchor when the cursor is back along the segment",
       {P(0, 0), M(0, 40), R(0, 40), P(100, 0), R(100, 0), P(200, 0), M(230, 10), M(240, 10), M(150, 10),
        R(150, 10)},
       {{0, 0, 12}, {100, 0, 13}, {200, 0, 15}, {200, 0, 14}},
       5},
      // Only the anchor of the trailing handle is taken back: an earlier
      // smooth anchor stays smooth, and the press is an ordinary click.
      {"a press near a smooth anchor that is not the last-but-one leaves it",
       Then(kSmoothSetUp, {P(300, 0), M(320, 0), M(330, 10), R(330, 10), P(201, 101), R(201, 101)}),
       {{0, 0, 12}, {50, 0, 14}, {150, 80, 14}, {200, 100, 15}, {250, 120, 14}, {270, -10, 14}, {300, 0, 13},
        {201, 101, 13}},
       5},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    ZKCharData ch;
    // The tolerance is 5 units: the short drag from (100, 100) to (103, 101) covers about 3.2 and
    // pulls out no handle.
    PenTool pen(5.0f);
    int undos = 0;
    // Counts the request and then returns true, which lets the edit go on; the test below returns
    // false to refuse it.
    pen.pushUndo = [&] { return ++undos, true; };
    Play(pen, ch, r.steps);
    EXPECT_TRUE(WellFormed(ch));
    const std::vector<Pt> got = Points(ch);
    // Must be an ASSERT, because the loop below indexes both lists by the size of got.
    ASSERT_EQ(got.size(), r.want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].x, r.want[i].x, 1e-3) << "point " << i;
      EXPECT_NEAR(got[i].y, r.want[i].y, 1e-3) << "point " << i;
      EXPECT_EQ(got[i].kind, r.want[i].kind) << "point " << i;
    }
    EXPECT_EQ(undos, r.undos);
  }
}

// The release still arrives after the refused press and must not add the point either.
TEST(PenTool, RefusedSnapshotLeavesTheStepOut) {
  ZKCharData ch;
  PenTool pen(5.0f);
  pen.pushUndo = [] { return false; };
  Play(pen, ch, {P(0, 0), R(0, 0)});
  EXPECT_EQ(ch.PointCount(), 0u);
}

TEST(PenTool, MonkeyKeepsTheCharacterWellFormed) {
  std::string why;
  const std::string path = contourcheck::test::be_font("lmr10", &why);
  ASSERT_FALSE(path.empty()) << why;
  contourcheck::test::FontReader reader(path, false);
  const auto dump = contourcheck::test::load_dump(contourcheck::test::font_dump("lmr10"));
  // The fixed seed makes runs repeatable with one toolchain. The distributions' results and the
  // order in which the CPoint arguments are evaluated may differ between others.
  std::mt19937 rng(49);
  int runs = 0;
  // The -1 stands for an empty character, where the pen has to begin the first contour itself; the
  // others are glyph indices in the dump.
  for (int index : {-1, 30, 60, 80}) {
    ZKCharData ch;
    if (index >= 0) {
      bool found = false;
      // Takes the first entry with this index that has points and that the reader loads with
      // result 0.
      for (const auto& g : dump)
        if (g.index == index && !g.points.kinds.empty() && reader.read(g.number(), ch) == 0) {
          found = true;
          break;
        }
      // A glyph that cannot be loaded is skipped, not failed; the check on runs at the end limits
      // how far that can go.
      if (!found) continue;
    }
    ++runs;
    // No pushUndo is set here, so these edits run without a snapshot callback.
    PenTool pen(8.0f);
    // kind serves as a ten-sided die: below 6 is a 60% chance of staying near the last position,
    // below 3 a 30% chance of Shift.
    std::uniform_int_distribution<int> coord(-50, 700), kind(0, 9), small(-12, 12);
    CPoint last(0, 0);
    // Keeps presses and releases alternating as with a real button, and gives Move its matching
    // flag.
    bool held = false;
    for (int i = 0; i < 1500; ++i) {
      // Near the last position often, so points are hit and handles dragged.
      CPoint at = kind(rng) < 6 ? CPoint(last.x + small(rng), last.y + small(rng)) : CPoint(coord(rng), coord(rng));
      const bool shift = kind(rng) < 3;
      // With the button up, 0 to 2 presses (30%); with it down, 0 and 1 release (20%), so a drag
      // lasts several moves on average. Anything else is a move.
      const int k = kind(rng);
      if (!held && k < 3) {
        pen.Press(&ch, at, shift);
        held = true;
      } else if (held && k < 2) {
        pen.Release(&ch, at, shift);
        held = false;
      } else {
        pen.Move(&ch, at, shift, held);
      }
      last = at;
      // Checked after every event, also in the middle of a drag, so a failure names the first
      // event that broke the character.
      ASSERT_TRUE(WellFormed(ch)) << "event " << i << " of glyph " << index;
    }
  }
  // The empty character always counts as one run, so more than one means that at least one real
  // glyph was loaded.
  EXPECT_GT(runs, 1);
}

}  // namespace
