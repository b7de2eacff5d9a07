// The serif ends zi1 places after the other builders: the thick end of a
// slanted serif top or foot, a barb's foot facing a bar serif's top; and the
// shapes that must stay as they were (a cupped foot's middle, a steep edge,
// an end the instructions would round apart, edges sharing their width).
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "cmdsys/hinting/serif_ends.h"

namespace orl::cmdsys {
namespace {

using namespace orl::stems;

// Contours of corners (a third value 1: a curve point), clockwise, each
// closed by its first point again; ysm widths 465 and 1335.
struct Outline {
  std::vector<uint32_t> flags;
  std::vector<int32_t> linked;
  std::vector<double> x, y;
  std::vector<int32_t> last;
  std::vector<int16_t> contour_flags;
  std::vector<double> widths{465, 1335, 0}, halves{100, 100, 0};
  std::vector<int32_t> steps{0, 0, 0};
  StemOutline o;
  StemParams p;
  StemLineList ysm;
  ZiValuePairs fort;
  ZiHintBlock lists;

  Outline() {
    auto h = zi_hints_new();
    if (h) lists = *h;
  }
  // Appends one contour to the shared point arrays. The first point is repeated at the end, so
  // four corners take five indices and the next contour starts at point 5; the hint entries in the
  // tests count points this way.
  void contour(std::vector<std::array<double, 3>> pts) {
    pts.push_back(pts.front());
    for (std::size_t k = 0; k < pts.size(); ++k) {
      flags.push_back(k == 0 ? pf::kStart : pts[k][2] != 0 ? pf::kCurve : pf::kCorner);
      linked.push_back(0);
      x.push_back(pts[k][0]);
      y.push_back(pts[k][1]);
    }
    last.push_back(static_cast<int32_t>(x.size()) - 1);
    contour_flags.push_back(cf::kFilled | cf::kNegative);
  }
  // kind counts from 1 while the lists count from 0. The words go on as a bare pointer without a
  // length, so the caller must give a whole entry of that kind: one word for ABSHORIZLINE, three
  // for RELHORIZLINE.
  void add(int kind, std::vector<int16_t> words) {
    ASSERT_EQ(zi_hint_append(lists[static_cast<size_t>(kind - 1)], words.data()), 0);
  }
  // Takes the vectors' addresses only here, because contour() can move their storage as it
  // appends. Add contours and hints first, then run; the results land in the same lists as the
  // hints the test put in.
  void run() {
    o.points.count = o.points.capacity = static_cast<int32_t>(x.size());
    o.points.flags = flags.data();
    o.points.linked = linked.data();
    o.points.x = x.data();
    o.points.y = y.data();
    o.contours.contour_count = static_cast<int32_t>(last.size());
    o.contours.contour_last = last.data();
    o.contours.contour_flags = contour_flags.data();
    p.value_a = 500;
    // Limits given as parts of an em follow from this value: 2/1000 em is 30 units and a quarter
    // em is 3750.
    p.em = 15000;
    ysm.count = 2;
    ysm.capacity = 3;
    ysm.first = widths.data();
    ysm.second = halves.data();
    ysm.third = steps.data();
    ASSERT_EQ(hints_from_serif_ends(o, p, nullptr, fort, ysm, lists), 0);
  }
  // The entry size is in bytes and a word is two bytes, so two RELHORIZLINE entries of 6 bytes
  // each come back as 6 words in one flat row.
  std::vector<int16_t> entries(int kind) const {
    const ZiHintList& l = lists[static_cast<size_t>(kind - 1)];
    return {l.entries.begin(), l.entries.begin() + l.count * l.entry_size / 2};
  }
};

// An ascender whose wedge top rises from its serif's end (0, top) to the
// stem's right side (2160, 10410); the serif's foot at 9780.
std::vector<std::array<double, 3>> wedge_top(double top, double right) {
  // Point 0 is the serif's foot, 1 the low end of the top, 2 its high end. With 10245 and 10410
  // the low end stands 465 above the foot, which is the first ysm width, and the high end 630; the
  // edge rises 165 over 2160, about 1 in 13.
  return {{0, 9780, 0}, {0, top, 0}, {2160, right, 0}, {2160, 0, 0}, {1160, 0, 0}, {1160, 9780, 0}};
}

TEST(SerifEnds, TheThickEndOfASlantedTopIsPlacedFromTheSerifsFoot) {
  {
    SCOPED_TRACE("the top's high end from the foot the low end is placed from, with the low end's width");
    Outline g;
    g.contour(wedge_top(10245, 10410));
    g.add(ABSHORIZLINE, {0});
    // Reads as point 1 placed from point 0 with 3 as its width word. The entry expected for the
    // high end, 2 0 3, repeats the reference and the width word and changes only the point.
    g.add(RELHORIZLINE, {1, 0, 3});
    g.run();
    EXPECT_EQ(g.entries(RELHORIZLINE), (std::vector<int16_t>{1, 0, 3, 2, 0, 3}));
    EXPECT_EQ(g.fort.count, 0) << "no width of its own";
  }
  {
    SCOPED_TRACE("both ends left edges: held alike, placed");
    Outline g;
    g.contour(wedge_top(10245, 10410));
    g.add(ABSHORIZLINE, {0});
    g.add(RELHORIZLINE, {1, 0, 3});
    g.add(LEFTSPOT, {1});
    g.add(LEFTSPOT, {2});
    g.run();
    EXPECT_EQ(g.entries(RELHORIZLINE), (std::vector<int16_t>{1, 0, 3, 2, 0, 3}));
  }
  {
    SCOPED_TRACE("the high end a left edge, the low end not: held a pixel off alone, it would step");
    Outline g;
    g.contour(wedge_top(10245, 10410));
    g.add(ABSHORIZLINE, {0});
    g.add(RELHORIZLINE, {1, 0, 3});
    // Only the high end is marked here. The case before marks both ends and still gets its second
    // entry, so it is the unequal marking that stops the placing.
    g.add(LEFTSPOT, {2});
    g.run();
    EXPECT_EQ(g.entries(RELHORIZLINE), (std::vector<int16_t>{1, 0, 3}));
  }
  {
    SCOPED_TRACE("the low end's stem of no measured width: the ends would round apart");
    Outline g;
    g.contour(wedge_top(10245, 10410));
    g.add(ABSHORIZLINE, {0});
    g.add(RELHORIZLINE, {1, 0, -1});
    g.run();
    EXPECT_EQ(g.entries(RELHORIZLINE), (std::vector<int16_t>{1, 0, -1}));
  }
  {
    SCOPED_TRACE("the high end is the one placed: the low end is nearer, no end to place");
    Outline g;
    g.contour(wedge_top(10245, 10410));
    g.add(ABSHORIZLINE, {0});
    // The end already placed is 630 from the foot and the other one 465, so no end is left that
    // lies farther out than the placed one.
    g.add(RELHORIZLINE, {2, 0, 3});
    g.run();
    EXPECT_EQ(g.entries(RELHORIZLINE), (std::vector<int16_t>{2, 0, 3}));
  }
  {
    SCOPED_TRACE("steeper than 1 in 5: a stroke, not a serif top");
    Outline g;
    // A rise of 500 over 2160 is about 0.23, past the limit of 0.2.
    g.contour(wedge_top(10245, 10245 + 500));
    g.add(ABSHORIZLINE, {0});
    g.add(RELHORIZLINE, {1, 0, 3});
    g.run();
    EXPECT_EQ(g.entries(RELHORIZLINE), (std::vector<int16_t>{1, 0, 3}));
  }
  {
    SCOPED_TRACE("ends within 2/1000 em of each other: the one stem stands for both");
    Outline g;
    // The ends differ by 25 units, under the limit of 30.
    g.contour(wedge_top(10245, 10270));
    g.add(ABSHORIZLINE, {0});
    g.add(RELHORIZLINE, {1, 0, 3});
    g.run();
    EXPECT_EQ(g.entries(RELHORIZLINE), (std::vector<int16_t>{1, 0, 3}));
  }
  {
    SCOPED_TRACE("a cupped foot's middle, nearer the serif's top than the foot's corners");
    Outline g;
    // Point 4, the middle, is 420 below the serif's top while the corners are 465 below. Its edges
    // are flat enough (45 over 1500) and its height differs by more than 30, so the distance is
    // what must rule it out.
    g.contour({{0, 0, 0}, {0, 465, 0}, {3000, 465, 0}, {3000, 0, 0}, {1500, 45, 0}});
    g.add(ABSHORIZLINE, {1});
    g.add(RELHORIZLINE, {3, 1, 0});
    g.run();
    EXPECT_EQ(g.entries(RELHORIZLINE), (std::vector<int16_t>{3, 1, 0}));
  }
  {
    SCOPED_TRACE("a slanted foot's low end, farther below the serif's top");
    Outline g;
    // Point 3 is 630 below the serif's top at point 1, farther than the 465 of point 0, and the
    // slope is 165 over 3000. This is the wedge top's case turned upside down.
    g.contour({{0, 0, 0}, {0, 465, 0}, {3000, 465, 0}, {3000, -165, 0}});
    g.add(ABSHORIZLINE, {1});
    g.add(RELHORIZLINE, {0, 1, 0});
    g.run();
    EXPECT_EQ(g.entries(RELHORIZLINE), (std::vector<int16_t>{0, 1, 0, 3, 1, 0}));
  }
}

// A barb hanging from an arm (its foot at 6825, ink above) and a bar serif
// standing up to 7290 (ink below), `apart` across from each other.
void barb_and_serif(Outline& g, double serif_right, double serif_top = 7290) {
  // The barb takes points 0 to 4 and the serif 5 to 9, closing points included. The foot is the
  // edge from 3 to 0, the serif's top the edge from 6 to 7.
  g.contour({{8000, 6825, 0}, {8000, 10200, 0}, {8400, 10200, 0}, {8400, 6825, 0}});
  g.contour({{serif_right - 400, 3300, 0},
             {serif_right - 400, serif_top, 0},
             {serif_right, serif_top, 0},
             {serif_right, 3300, 0}});
}

// The first case gives a pair that is joined; each later one changes a single condition and
// expects no relative hint. In the joined pair the heights differ by 7290 - 6825 = 465, the first
// ysm width, and the gap across is 8000 - 6200 = 1800.
TEST(SerifEnds, ABarbsFootAndABarSerifsTopAreOneStem) {
  {
    SCOPED_TRACE("the foot anchored, the serif's top placed from it");
    Outline g;
    barb_and_serif(g, 6200);
    g.run();
    EXPECT_EQ(g.entries(ABSHORIZLINE), (std::vector<int16_t>{3}));
    EXPECT_EQ(g.entries(RELHORIZLINE), (std::vector<int16_t>{6, 3, 0}));
  }
  {
    SCOPED_TRACE("edges sharing their width face across ink, not a stem");
    Outline g;
    // The serif now spans 7800 to 8200 and the barb 8000 to 8400, so they share 200 units across.
    barb_and_serif(g, 8200);
    g.run();
    EXPECT_TRUE(g.entries(RELHORIZLINE).empty());
  }
  {
    SCOPED_TRACE("apart by no measured stem width");
    Outline g;
    // The heights now differ by 675, which is neither 465 nor 1335. No anchor may be left behind
    // either, hence the check of both lists.
    barb_and_serif(g, 6200, 7500);
    g.run();
    EXPECT_TRUE(g.entries(RELHORIZLINE).empty());
    EXPECT_TRUE(g.entries(ABSHORIZLINE).empty());
  }
  {
    SCOPED_TRACE("more than a quarter em apart across");
    Outline g;
    // The gap is 8000 - 4000 = 4000 units, over the 3750 of a quarter em.
    barb_and_serif(g, 4000);
    g.run();
    EXPECT_TRUE(g.entries(RELHORIZLINE).empty());
  }
  {
    SCOPED_TRACE("the foot's height already hinted");
    Outline g;
    barb_and_serif(g, 6200);
    g.add(ABSHORIZLINE, {3});
    g.run();
    EXPECT_TRUE(g.entries(RELHORIZLINE).empty());
  }
}

// The contour has seven points, so 99, -3 and 77 name none of them. Both entries must stay in the
// list, six words in all, with nothing added, and the call must still return 0, which run()
// asserts.
TEST(SerifEnds, BadEntriesAndEmptyOutlinesAreNoTrouble) {
  Outline g;
  g.contour(wedge_top(10245, 10410));
  g.add(RELHORIZLINE, {99, -3, 0});
  g.add(RELHORIZLINE, {1, 77, 0});
  g.last[0] = 99;  // a contour past the points
  g.run();
  EXPECT_EQ(g.entries(RELHORIZLINE).size(), 6u);
  // With no contours the counts are 0, and the vectors' data pointers may be null.
  Outline empty;
  empty.run();
  EXPECT_TRUE(empty.entries(RELHORIZLINE).empty());
}

}  // namespace
}  // namespace orl::cmdsys
