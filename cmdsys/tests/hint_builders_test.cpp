// Hint entries from the hint index lists and point marks of an analysed
// outline, and the FORT and FOGL pairs they refer to.
#include <gtest/gtest.h>

#include <vector>

#include "cmdsys/hint_builders.h"
#include "stems/char_analysis.h"
#include "stems/stem_lists.h"
#include "stems/work_records.h"

namespace orl::cmdsys {
namespace {

using namespace orl::stems;

// An outline of n loose points in one contour, flags and links set by the test.
struct Points {
  // Neighbouring points lie 100 apart in x and 50 in y, so expected widths follow from the
  // indices: points 5 and 7 are 200 apart. EXPECT is used because ASSERT returns from the
  // function, which a constructor does not allow.
  explicit Points(int n) {
    EXPECT_EQ(alloc_stem_outline_arrays(o, n), 0);
    o.point_count = o.points.count = o.points.capacity = o.points.second_count = n;
    o.contours.contour_count = 1;
    o.contours.contour_last[0] = n - 1;
    o.contours.group_count = 1;
    o.contours.group_last[0] = 0;
    for (int k = 0; k < n; ++k) o.points.x[k] = 100.0 * k, o.points.y[k] = 50.0 * k;
  }
  // The two hint lists are freed on their own, before the outline that contains them is released.
  ~Points() {
    hint_list_free(o.vertical_hints);
    hint_list_free(o.horizontal_hints);
    release_stem_outline(o);
  }
  // The cast keeps the bit pattern, so an item with the 0x8000 mark is stored as a negative
  // number.
  void items(HintIndexList& l, std::vector<int> v) {
    for (int i : v) {
      if (l.count >= l.capacity) hint_list_grow(l);
      l.items[l.count++] = static_cast<int16_t>(i);
    }
  }
  StemOutline o;
};

struct Ref {
  // A reference list of widths and tolerances. The ceiling is written one place behind the last
  // entry and is not counted, so the list needs room for one more than its entries.
  Ref(std::vector<std::pair<double, double>> e, double ceiling = 0) {
    line_list_init(l);
    line_list_alloc(l);
    for (auto [w, t] : e) l.first[l.count] = w, l.second[l.count] = t, l.third[l.count++] = 1;
    l.first[l.count] = ceiling;
  }
  ~Ref() { line_list_free(l); }
  StemLineList l;
};

struct Job {
  // The parameters point at the zone and flag arrays inside this same object, so a Job must not be
  // copied or moved.
  Job() {
    p.em = 15000;
    p.y_zones.count = p.y_zones.capacity = 6;
    p.y_zones.zones = zones;
    p.y_zones.flags = flags;
    hints = zi_hints_new();
  }
  StemParams p;
  StemZone zones[6] = {{0, 0}, {10500, 10500.4}, {6450, 6449.5}, {-3000, -3000}, {11000, 11010}, {11000, 11010}};
  int16_t flags[6] = {2, 1, 1, 2, 1, 1};
  ZiValuePairs fort, fogl;
  std::unique_ptr<ZiHintBlock> hints;
  // Kinds are numbered from 1, the blocks from 0.
  const ZiHintList& list(int kind) const { return (*hints)[kind - 1]; }
  // entry_size is in bytes, so half of it is the number of 16-bit words in an entry.
  std::vector<int16_t> entry(int kind, int i) const {
    const ZiHintList& l = list(kind);
    const int w = l.entry_size / 2;
    return {l.entries.begin() + i * w, l.entries.begin() + (i + 1) * w};
  }
  int total() const {
    int n = 0;
    for (const auto& l : *hints) n += l.count;
    return n;
  }
};

TEST(Fogl, FirstFourAreTheStandardHeightsThenNewValues) {
  Job j;
  ASSERT_EQ(fogl_fill(j.fogl, j.p), 0);
  ASSERT_EQ(j.fogl.count, 5) << "zone 5 repeats zone 4";
  // The expected values agree with the second number of each zone, rounded: 10500.4 gives 10500,
  // 6449.5 gives 6450, and zone 4 gives 11010, not 11000.
  const int16_t want[5] = {10500, 6450, 0, -3000, 11010};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(j.fogl.first[k], want[k]) << k;
  EXPECT_GE(j.fogl.capacity, 6) << "grown to the zone count";
  // Zones 0, 1 and 2 change places because the list begins with 10500, 6450 and 0. Zones 3 and 7
  // keep their number.
  EXPECT_EQ(fogl_index_of_zone(0), 2);
  EXPECT_EQ(fogl_index_of_zone(1), 0);
  EXPECT_EQ(fogl_index_of_zone(2), 1);
  EXPECT_EQ(fogl_index_of_zone(3), 3);
  EXPECT_EQ(fogl_index_of_zone(7), 7);
}

TEST(Fort, SharedPairsAndTheEmFactor) {
  Job j;
  int32_t a = -1, b = -1, c = -1;
  // A pair is shared when both the width and the tolerance agree; tolerance 61 in place of 60
  // already makes a new pair.
  ASSERT_EQ(fort_add_pair(j.fort, 1200, 60, a, j.p), 0);
  ASSERT_EQ(fort_add_pair(j.fort, 1200, 60, b, j.p), 0);
  ASSERT_EQ(fort_add_pair(j.fort, 1200, 61, c, j.p), 0);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(c, 1);
  EXPECT_EQ(j.fort.first[0], 1200) << "at 15000 units the width itself";
  // Doubling the em to 30000 doubles the stored width, 1200 to 2400, so this call makes a pair of
  // its own.
  j.p.em = 30000;
  ASSERT_EQ(fort_add_pair(j.fort, 1200, 60, a, j.p), 0);
  EXPECT_EQ(j.fort.first[a], 2400);
  // Twenty more widths force the list to grow beyond its first block.
  for (int k = 0; k < 20; ++k) ASSERT_EQ(fort_add_pair(j.fort, k, 1, a, j.p), 0);
  EXPECT_EQ(j.fort.capacity % 8, 0) << "grows by 8 pairs";
}

// Status 18 means no match: the width stays as given and the tolerance becomes 0. In limit mode
// 1230 misses the entry 1200 with tolerance 30 because the distance is exactly 30, which does not
// count as within.
TEST(WidthMatch, Table) {
  struct Case {
    int16_t option;
    double ceiling, d;
    int status;
    double width, tol;
  } cases[] = {
      {0, 0, 1210, 0, 1200, 30},       // first entry within its tolerance
      {0, 0, 1300, 18, 1300, 0},       // none
      {0, 1500, 1300, 0, 1500, 1500},  // the ceiling behind the list
      {0x02, 1500, 1210, 0, 1200, 30},  // limit mode: no ceiling; 1200 lies below d
      {0x02, 0, 1230, 18, 1230, 0},    // 1250 would match but is not below d
      {0x03, 1500, 1300, 0, 1500, 1500},  // 0x01 leaves the limit mode
  };
  Ref ref({{1200, 30}, {1250, 40}});
  for (const auto& c : cases) {
    ref.l.first[ref.l.count] = c.ceiling;
    stem_option_word = c.option;
    double d = c.d, tol = 0;
    EXPECT_EQ(hint_match_width(ref.l, d, tol), c.status) << c.d;
    EXPECT_EQ(d, c.width) << c.d;
    EXPECT_EQ(tol, c.tol) << c.d;
  }
  // The option word is global, so it is put back for the tests that follow.
  stem_option_word = 0;
}

TEST(IndexLists, EntriesOfStemItems) {
  Points pt(8);
  Job j;
  ASSERT_EQ(fogl_fill(j.fogl, j.p), 0);
  pt.o.points.flags[3] = pf::kXMin;  // an extremum
  pt.o.points.x[5] = 500, pt.o.points.x[6] = 620;
  // vertical: plain item 1 (second edge), extremum item 3 without
  // reference, item 6 relative to point 5 (width 120).
  pt.items(pt.o.vertical_hints, {3, 1 | 0x2000, 3, 6 | 0x8000 | 0x4000, 5});
  // horizontal: item 2 on zone 0, plain item 4 (first edge).
  pt.items(pt.o.horizontal_hints, {2, 2 | 0x8000, 0xFFFF, 4 | 0x4000});
  Ref xsm({{120, 10}}), none({});
  ASSERT_EQ(hints_from_index_lists(pt.o, j.fort, j.fogl, *j.hints, j.p, none.l, xsm.l, none.l, none.l), 0);
  ASSERT_EQ(j.list(ABSVERTLINE).count, 1);
  EXPECT_EQ(j.entry(ABSVERTLINE, 0), (std::vector<int16_t>{1}));
  ASSERT_EQ(j.list(RELVERTLINE).count, 1);
  // The entry holds the point, its reference point and the FORT index. Width 620 - 500 = 120
  // matches the x-stem list and becomes pair 0.
  EXPECT_EQ(j.entry(RELVERTLINE, 0), (std::vector<int16_t>{6, 5, 0}));
  EXPECT_EQ(j.fort.first[0], 120);
  ASSERT_EQ(j.list(RELLINEFOGL).count, 1);
  EXPECT_EQ(j.entry(RELLINEFOGL, 0), (std::vector<int16_t>{2, 2})) << "zone 0 is FOGL 2";
  EXPECT_EQ(j.list(ABSHORIZLINE).count, 1);
  EXPECT_EQ(j.list(RIGHTSPOT).count, 1);
  EXPECT_EQ(j.list(LEFTSPOT).count, 2) << "items 6 and 4 (item 2 sits on a zone: LEFTSPOT needs 0x4000)";
  EXPECT_EQ(pt.o.vertical_hints.count, 5) << "the lists are read, not consumed";
}

TEST(IndexLists, UnmatchedWidthKeepsItsEntryWithoutPair) {
  Points pt(4);
  Job j;
  // Points 2 and 0 are 200 apart and the reference lists are empty, so the entry gets -1 as its
  // index and no FORT pair is made.
  pt.items(pt.o.vertical_hints, {1, 2 | 0x8000, 0});
  pt.items(pt.o.horizontal_hints, {0});
  Ref none({});
  ASSERT_EQ(hints_from_index_lists(pt.o, j.fort, j.fogl, *j.hints, j.p, none.l, none.l, none.l, none.l), 0);
  ASSERT_EQ(j.list(RELVERTLINE).count, 1);
  EXPECT_EQ(j.entry(RELVERTLINE, 0), (std::vector<int16_t>{2, 0, -1}));
  EXPECT_EQ(j.fort.count, 0);
}

TEST(PointFlags, EntriesOfMarks) {
  Points pt(12);
  Job j;
  uint32_t* f = pt.o.points.flags;
  int32_t* r = pt.o.points.linked;
  f[1] = 0x10000000 | 0x20000000;  // both spots: left only
  // 0xFFFF - 1 ties the point to zone 1, whose FOGL index is 0. In the same way 0xFFFF - 2 on
  // point 8 is zone 2, FOGL index 1.
  f[2] = pf::kYPeak | pf::kZoneTied, r[2] = 0xFFFF - 1;
  f[3] = pf::kXPeak;
  f[4] = pf::kSerifStart, r[4] = 4;  // partner itself: nothing
  f[5] = pf::kSerifStart, r[5] = 7;
  f[7] = pf::kSerifEnd | pf::kZoneTied;
  r[7] = 0xFFFF;
  f[8] = pf::kYMax | pf::kZoneTied, r[8] = 0xFFFF - 2;
  // The no-hint mark wins over the extremum, so no VERTCURVEXTR entry appears.
  f[9] = pf::kXMin | pf::kNoHint;
  f[10] = pf::kCounterPartner | pf::kVerticalCounter, pt.o.points.second[10] = 3;
  // The one width on offer, 200, is the distance between the serif points 5 and 7. The counter
  // from 10 to 3 finds no width and ends in -1.
  Ref none({}), slm({{200, 20}});
  ASSERT_EQ(hints_from_point_flags(pt.o, *j.hints, j.fort, j.fogl, j.p, none.l, none.l, slm.l), 0);
  EXPECT_EQ(j.list(LEFTSPOT).count, 1);
  EXPECT_EQ(j.list(RIGHTSPOT).count, 0);
  EXPECT_EQ(j.entry(VERTPEAK, 0), (std::vector<int16_t>{2, 0}));
  EXPECT_EQ(j.list(HORPEAK).count, 1);
  ASSERT_EQ(j.list(HORIZSERIF).count, 1);
  // partner first, start, width 200 (x 500..700), baseline FOGL 2
  EXPECT_EQ(j.entry(HORIZSERIF, 0), (std::vector<int16_t>{7, 5, 0, 2}));
  EXPECT_EQ(j.entry(RELCURVFOGL, 0), (std::vector<int16_t>{8, 1}));
  EXPECT_EQ(j.list(VERTCURVEXTR).count, 0);
  EXPECT_EQ(j.entry(VERTCOUNTER, 0), (std::vector<int16_t>{10, 3, -1}));
}

TEST(PointFlags, NoMarksNoEntriesAndClosingPointCleaned) {
  Points pt(6);
  Job j;
  pt.o.points.flags[5] = pf::kYMax | pf::kLinked;  // the closing point repeats the first
  Ref none({});
  ASSERT_EQ(hints_from_point_flags(pt.o, *j.hints, j.fort, j.fogl, j.p, none.l, none.l, none.l), 0);
  EXPECT_EQ(j.total(), 0);
  // The marks on the closing point are wiped in the outline itself, so the call changes its input.
  EXPECT_EQ(pt.o.points.flags[5], 0u);
  ASSERT_EQ(hints_from_index_lists(pt.o, j.fort, j.fogl, *j.hints, j.p, none.l, none.l, none.l, none.l), 0);
  EXPECT_EQ(j.total(), 0);
}

TEST(CharCopy, HeaderContoursPointsAndBePoints) {
  Points pt(5);
  pt.o.char_number = 72;
  pt.o.set_width = 800;
  pt.o.contours.contour_flags[0] = cf::kNegative;
  pt.o.contours.nesting[0] = 1;
  pt.o.points.flags[0] = pf::kStart;
  pt.o.points.flags[1] = pf::kCorner;
  pt.o.points.flags[2] = pf::kCurve;
  // Start, corner, curve and tangent become codes 12 to 15. The last point gets no mark here and
  // comes out as 12, like the start it closes on.
  pt.o.points.flags[3] = pf::kTangent;
  auto c = zi_char_new(1, 5);
  ASSERT_TRUE(c);
  ASSERT_EQ(hint_char_header(*c, pt.o), 0);
  ASSERT_EQ(hint_char_contours(*c, pt.o), 0);
  ASSERT_EQ(hint_char_points(*c, pt.o), 0);
  EXPECT_EQ(c->code, 72u);
  EXPECT_EQ(c->advance, 800);
  EXPECT_EQ(c->contours.orientation[0], -1);
  EXPECT_EQ(c->contours.nesting[0], 1);
  EXPECT_EQ((std::vector<int16_t>(c->points.code.begin(), c->points.code.begin() + 5)),
            (std::vector<int16_t>{12, 13, 14, 15, 12}));
  // A cubic section 0..3 stretched onto the analysed end points.
  const int16_t codes[5] = {12, 14, 14, 13, 12};
  const float bx[5] = {0, 10, 20, 30, 0}, by[5] = {0, 0, 0, 0, 0};
  // The section runs from 0 to 30 in the given points and from 0 to 60 in the outline, so the
  // control points are stretched by 2: 10 becomes 20 and 20 becomes 40.
  pt.o.points.x[0] = 0, pt.o.points.x[3] = 60;
  ASSERT_EQ(hint_char_be_points(*c, pt.o, codes, bx, by), 0);
  EXPECT_EQ(c->points.x[1], 20);
  EXPECT_EQ(c->points.x[2], 40);
  EXPECT_EQ(c->points.code[1], 14);
  // 400 is the x of outline point 4, 100 times 4, and not a value from bx.
  EXPECT_EQ(c->xmax, 400);
  zi_char_free(*c);
}

}  // namespace
}  // namespace orl::cmdsys
