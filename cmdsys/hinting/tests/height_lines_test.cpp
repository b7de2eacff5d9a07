// Lone flat edges on the font's heights: one RELLINEFOGL entry per height a
// character touches, none where the height is already hinted, the edge too
// short, off the height, an extremum or an excluded corner, or the height
// unflagged; bad entries and short height lists are no trouble. The
// unpaired stems: flat pairs, pointed ends, bowl sides and bowl ends.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "cmdsys/hinting/height_lines.h"

namespace orl::cmdsys {
namespace {

using namespace orl::stems;

// Stems as rectangles (start at the foot, up, across the top, down, back),
// one contour each; y zones baseline, cap height, x-height, descender with
// FOGL order cap, x-height, baseline, descender.
struct Glyph {
  std::vector<uint32_t> flags;
  std::vector<int32_t> linked;
  std::vector<double> x, y;
  std::vector<int32_t> last;
  std::vector<int16_t> contour_flags;
  StemOutline o;
  StemParams p;
  std::vector<StemZone> zones{{0, 0}, {10935, 10935}, {8203, 8203}, {-3120, -3120}};
  std::vector<int16_t> zone_flags{zf::kBottom, zf::kTop, zf::kTop, zf::kBottom};
  ZiValuePairs fogl;
  ZiHintBlock lists;

  void stem(double x0, double width, double top) {
    const double xs[5] = {x0, x0, x0 + width, x0 + width, x0}, ys[5] = {0, top, top, 0, 0};
    for (int k = 0; k < 5; ++k) {
      flags.push_back((k == 0 ? pf::kStart : pf::kCorner) | pf::kVerticalLine | pf::kHorizontalLine);
      linked.push_back(0);
      x.push_back(xs[k]);
      y.push_back(ys[k]);
    }
    last.push_back(static_cast<int32_t>(x.size()) - 1);
    contour_flags.push_back(cf::kFilled | cf::kNegative);
  }
  // The outline over the arrays (taken after every change of them).
  void bind() {
    o.points.count = o.points.capacity = static_cast<int32_t>(x.size());
    o.points.flags = flags.data();
    o.points.linked = linked.data();
    o.points.x = x.data();
    o.points.y = y.data();
    o.contours.contour_count = static_cast<int32_t>(last.size());
    o.contours.contour_last = last.data();
    o.contours.contour_flags = contour_flags.data();
    p.value_a = 500;
    p.y_zones.count = p.y_zones.capacity = static_cast<int32_t>(zones.size());
    p.y_zones.zones = zones.data();
    p.y_zones.flags = zone_flags.data();
    if (fogl.count == 0) {
      fogl.first = {10935, 8203, 0, -3120};
      fogl.second = {0, 0, 0, 0};
      fogl.count = fogl.capacity = 4;
    }
  }
  void add(int kind, std::vector<int16_t> words) {
    ZiHintList& l = lists[static_cast<size_t>(kind - 1)];
    ASSERT_EQ(zi_hint_append(l, words.data()), 0);
  }
  std::vector<int16_t> height_entries() const {
    const ZiHintList& l = lists[RELLINEFOGL - 1];
    return {l.entries.begin(), l.entries.begin() + l.count * 2};
  }
};

void init_lists(ZiHintBlock& lists) {
  auto h = zi_hints_new();
  ASSERT_TRUE(h);
  lists = *h;
}

TEST(HeightLines, OneEntryPerHeightTheEdgesTouch) {
  struct Case {
    const char* what;
    void (*change)(Glyph&);
    std::vector<int16_t> expected;  // point, FOGL index pairs
  } cases[] = {
      {"a stem: top on the cap height, foot on the baseline", [](Glyph&) {}, {1, 0, 3, 2}},
      {"two stems: still one entry a height", [](Glyph& g) { g.stem(3000, 1472, 10935); }, {1, 0, 3, 2}},
      {"a lower-case stem", [](Glyph& g) { g.y[1] = g.y[2] = 8203; }, {1, 1, 3, 2}},
      {"edges no longer than the least line length", [](Glyph& g) { g.x[2] = g.x[3] = 500; }, {}},
      {"the top off the height", [](Glyph& g) { g.y[1] = g.y[2] = 10930; }, {3, 2}},
      {"heights scaled from a 2048 em: a fraction off the whole unit",
       [](Glyph& g) {
         g.y[1] = g.y[2] = 1493 * 15000.0 / 2048;  // 10935.06
         g.zones[1] = {10935, 1493 * 15000.0 / 2048};
       },
       {1, 0, 3, 2}},
      {"an x-height a fraction below its whole unit",
       [](Glyph& g) {
         g.y[1] = g.y[2] = 8202.6;
         g.zones[2] = {8203, 8202.6};
       },
       {1, 1, 3, 2}},
      {"the top more than half a unit off the height", [](Glyph& g) { g.y[1] = g.y[2] = 10935.6; }, {3, 2}},
      {"the top not level", [](Glyph& g) { g.y[2] = 10934; }, {3, 2}},
      {"the top's end is an extremum", [](Glyph& g) { g.flags[2] |= pf::kYMax; }, {3, 2}},
      {"the foot's corner excluded", [](Glyph& g) { g.flags[3] |= pf::kExcluded; }, {1, 0}},
      {"an excluded corner that ends a serif",
       [](Glyph& g) { g.flags[3] |= pf::kExcluded | pf::kSerifEnd; }, {1, 0, 3, 2}},
      {"the cap height already has a line entry", [](Glyph& g) { g.add(ABSHORIZLINE, {2}); }, {3, 2}},
      {"the baseline is a serif's zone", [](Glyph& g) { g.add(HORIZSERIF, {4, 3, -1, 2}); }, {1, 0}},
      {"a stem entry names the foot", [](Glyph& g) { g.add(RELHORIZLINE, {2, 3, 0}); }, {}},
      {"entries naming points past the outline", [](Glyph& g) { g.add(ABSHORIZLINE, {500}); g.add(RELHORCURVE, {-3, 9000, 0}); },
       {1, 0, 3, 2}},
      {"heights without flags (baselines ignored)",
       [](Glyph& g) { g.zone_flags = {zf::kBottom, 0, 0, 0}; }, {3, 2}},
      {"a height list shorter than the zones", [](Glyph& g) {
         g.fogl.first = {10935, 8203};
         g.fogl.second = {0, 0};
         g.fogl.count = g.fogl.capacity = 2;
       }, {1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Glyph g;
    init_lists(g.lists);
    g.stem(0, 1472, 10935);
    c.change(g);
    g.bind();
    ASSERT_EQ(hints_from_height_lines(g.o, g.p, g.fogl, g.lists), 0);
    EXPECT_EQ(g.height_entries(), c.expected);
  }
}

TEST(HeightLines, OutlinesWithoutEdgesAreLeftAlone) {
  Glyph g;
  init_lists(g.lists);
  g.bind();  // no points
  EXPECT_EQ(hints_from_height_lines(g.o, g.p, g.fogl, g.lists), 0);
  g.stem(0, 1472, 10935);
  g.last[0] = 99;  // a contour past the points
  g.bind();
  EXPECT_EQ(hints_from_height_lines(g.o, g.p, g.fogl, g.lists), 0);
  EXPECT_TRUE(g.height_entries().empty());
}

// Unpaired horizontal stems: a serif's thickness over its foot, the foot
// cupped or flat, a bar whose edge the analysis paired with the foot.
struct Pairs : Glyph {
  std::vector<double> widths{465, 1335, 0}, halves{100, 100, 0};
  std::vector<int32_t> steps{0, 0, 0};
  StemLineList ysm;
  ZiValuePairs fort;
  // Points of one contour, clockwise; codes 13 (14 for off-curve points).
  void contour(std::vector<std::array<double, 3>> pts) {
    pts.push_back(pts.front());
    for (std::size_t k = 0; k < pts.size(); ++k) {
      const bool curve = pts[k][2] != 0;
      flags.push_back((k == 0 ? pf::kStart : curve ? pf::kCurve : pf::kCorner) | pf::kVerticalLine |
                      pf::kHorizontalLine);
      linked.push_back(0);
      x.push_back(pts[k][0]);
      y.push_back(pts[k][1]);
    }
    last.push_back(static_cast<int32_t>(x.size()) - 1);
    contour_flags.push_back(cf::kFilled | cf::kNegative);
  }
  // The outline bound and the measured widths set, no step run.
  void setup() {
    bind();
    p.em = 15000;
    ysm.count = 2;
    ysm.capacity = 3;
    ysm.first = widths.data();
    ysm.second = halves.data();
    ysm.third = steps.data();
  }
  void run() {
    setup();
    ASSERT_EQ(hints_from_height_lines(o, p, fogl, lists), 0);
    ASSERT_EQ(hints_from_flat_pairs(o, p, &fogl, fort, ysm, lists), 0);
  }
  std::vector<int16_t> entries(int kind) const {
    const ZiHintList& l = lists[static_cast<size_t>(kind - 1)];
    return {l.entries.begin(), l.entries.begin() + l.count * l.entry_size / 2};
  }
};

// An I with bottom serifs: the serif tops (400 units long, shorter than a
// line the height step takes) at 465 over the foot.
std::vector<std::array<double, 3>> serif_i(double cup) {
  std::vector<std::array<double, 3>> c = {{0, 0, 0},       {0, 465, 0},     {400, 465, 0}, {400, 10935, 0},
                                          {1400, 10935, 0}, {1400, 465, 0}, {1800, 465, 0}, {1800, 0, 0}};
  if (cup > 0) c.push_back({900, cup, 0});
  return c;
}

TEST(FlatPairs, SerifThicknessesBarsAndFeet) {
  {
    SCOPED_TRACE("a flat foot: the serif top linked to the foot's height line");
    Pairs g;
    init_lists(g.lists);
    g.contour(serif_i(0));
    g.run();
    EXPECT_EQ(g.entries(RELLINEFOGL), (std::vector<int16_t>{3, 0, 7, 2}));
    EXPECT_EQ(g.entries(RELHORIZLINE), (std::vector<int16_t>{1, 7, 0})) << "one entry for both serifs at 465";
    ASSERT_EQ(g.fort.count, 1);
    EXPECT_EQ(g.fort.first[0], 465);
  }
  {
    SCOPED_TRACE("a cupped foot: the stem runs to the cup's corner, tied to the baseline");
    Pairs g;
    init_lists(g.lists);
    g.contour(serif_i(44));
    g.add(RELCURVFOGL, {8, 2});  // the cup's middle, on the baseline zone
    g.run();
    EXPECT_EQ(g.entries(RELLINEFOGL), (std::vector<int16_t>{3, 0, 7, 2}));
    EXPECT_EQ(g.entries(RELHORIZLINE), (std::vector<int16_t>{1, 7, 0}));
  }
  {
    SCOPED_TRACE("a cup flattened into a level line, paired by the analysis with the anchored serif top");
    Pairs g;
    init_lists(g.lists);
    auto c = serif_i(0);
    c.push_back({1500, 44, 0});
    c.push_back({300, 44, 0});
    g.contour(c);
    g.add(ABSHORIZLINE, {1});
    g.add(RELHORIZLINE, {8, 1, -1});
    g.run();
    EXPECT_TRUE(g.entries(ABSHORIZLINE).empty());
    EXPECT_EQ(g.entries(RELLINEFOGL), (std::vector<int16_t>{3, 0, 7, 2}));
    EXPECT_EQ(g.entries(RELHORIZLINE), (std::vector<int16_t>{1, 7, 0}));
  }
  {
    SCOPED_TRACE("a cup flattened into a level line below the anchored serif top: the corners take the baseline");
    Pairs g;
    init_lists(g.lists);
    auto c = serif_i(0);
    c.push_back({1500, 44, 0});
    c.push_back({300, 44, 0});
    g.contour(c);
    g.add(ABSHORIZLINE, {1});
    g.run();
    EXPECT_TRUE(g.entries(ABSHORIZLINE).empty());
    EXPECT_EQ(g.entries(RELLINEFOGL), (std::vector<int16_t>{3, 0, 7, 2}));
    EXPECT_EQ(g.entries(RELHORIZLINE), (std::vector<int16_t>{1, 7, 0}));
  }
  {
    SCOPED_TRACE("a serif thicker than the widest measured stem");
    Pairs g;
    init_lists(g.lists);
    g.widths = {200, 300, 0};
    g.contour(serif_i(0));
    g.run();
    EXPECT_TRUE(g.entries(RELHORIZLINE).empty());
  }
  {
    SCOPED_TRACE("the serif top already hinted");
    Pairs g;
    init_lists(g.lists);
    g.contour(serif_i(0));
    g.add(ABSHORIZLINE, {5});
    g.run();
    EXPECT_TRUE(g.entries(RELHORIZLINE).empty());
  }
  {
    SCOPED_TRACE("a T whose bar top the analysis linked to the foot takes the bar's bottom");
    Pairs g;
    init_lists(g.lists);
    g.contour({{0, 9600, 0}, {0, 10935, 0}, {3000, 10935, 0}, {3000, 9600, 0}, {1800, 9600, 0}, {1800, 0, 0},
               {1200, 0, 0}, {1200, 9600, 0}});
    g.add(RELHORIZLINE, {1, 5, -1});
    g.run();
    EXPECT_EQ(g.entries(ABSHORIZLINE), (std::vector<int16_t>{3}));
    EXPECT_EQ(g.entries(RELHORIZLINE), (std::vector<int16_t>{1, 3, 0}));
    ASSERT_EQ(g.fort.count, 1);
    EXPECT_EQ(g.fort.first[0], 1335);
  }
  {
    SCOPED_TRACE("no widths measured: nothing");
    Pairs g;
    init_lists(g.lists);
    g.contour(serif_i(0));
    g.ysm.count = 0;
    g.bind();
    EXPECT_EQ(hints_from_flat_pairs(g.o, g.p, &g.fogl, g.fort, g.ysm, g.lists), 0);
    EXPECT_TRUE(g.entries(RELHORIZLINE).empty());
  }
}

// The TrueType instructions place a line stem only from an anchored edge,
// and take as an edge neither a point the outline runs smoothly through
// (unless it is a y extremum) nor one that a serif's second point or a curve
// stem moves: the flat-pair stems refer to such edges only. A bar (top 6000
// at points 1-2, foot 5000 at 3 and the closing point) beside a sliver that
// no run comes from (points 5-9).
TEST(FlatPairs, StemsReferToEdgesTheInstructionsAnchor) {
  struct Case {
    const char* what;
    bool smooth_foot;          // the foot a curve through a tangent point (the spine of an S)
    int kind;                  // an entry naming the foot's edge first (0: none)
    std::vector<int16_t> words;
    std::vector<int16_t> stem;  // the RELHORIZLINE entry made (moved, reference)
    std::vector<int16_t> anchors, extrema;
  };
  const Case cases[] = {
      {"a level foot: anchored as before", false, 0, {}, {1, 3}, {3}, {}},
      {"a foot through a tangent point: anchored as a y extremum", true, 0, {}, {1, 5}, {5}, {5}},
      {"a foot only a peak entry names: anchored", false, HORPEAK, {3}, {1, 3}, {3}, {}},
      {"a foot that is a serif's second point: the stem runs from the top", false, HORIZSERIF, {6, 3, 0, 0}, {3, 1},
       {1}, {}},
      {"a foot a curve stem moves: the stem runs from the top", false, RELHORCURVE, {3, 6, -1}, {3, 1}, {1}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pairs g;
    init_lists(g.lists);
    if (c.smooth_foot) {
      g.contour({{0, 5000, 0}, {0, 6000, 0}, {3000, 6000, 0}, {3000, 5000, 0}, {2200, 4970, 1}, {1500, 4960, 0},
                 {800, 4970, 1}});
      g.flags[5] = (g.flags[5] & ~pf::kCorner) | pf::kTangent;
    } else {
      g.contour({{0, 5000, 0}, {0, 6000, 0}, {3000, 6000, 0}, {3000, 5000, 0}});
    }
    const int16_t sliver = static_cast<int16_t>(g.x.size());
    g.contour({{10000, 100, 0}, {10000, 9000, 0}, {10080, 9000, 0}, {10080, 100, 0}});
    std::vector<int16_t> words = c.words;
    for (int16_t& w : words)
      if (w == 6) w = sliver;
    if (c.kind) g.add(c.kind, words);
    g.run();
    const std::vector<int16_t> stems = g.entries(RELHORIZLINE);
    ASSERT_EQ(stems.size(), 3u);
    EXPECT_EQ(std::vector<int16_t>(stems.begin(), stems.begin() + 2), c.stem);
    EXPECT_EQ(g.entries(ABSHORIZLINE), c.anchors);
    EXPECT_EQ(g.entries(HORCURVEXTR), c.extrema);
  }
}

// Stems the analysis leaves unpaired across a bowl or at a pointed end: a
// V's foot and its crotch, a bowl side whose inner edge is a corner, a
// cup's inner foot over its zone-tied overshoot.
TEST(UnpairedCurveStems, PointedEndsBowlSidesAndBowlEnds) {
  {
    SCOPED_TRACE("a V's flat foot on the baseline pairs with the crotch above it");
    Pairs g;
    init_lists(g.lists);
    g.contour({{600, 0, 0}, {0, 7000, 0}, {1000, 7000, 0}, {1500, 1335, 0}, {2000, 7000, 0}, {3000, 7000, 0},
               {2400, 0, 0}});
    g.run();
    ASSERT_EQ(hints_from_pointed_ends(g.o, g.p, g.fort, g.ysm, g.lists), 0);
    EXPECT_EQ(g.entries(RELLINEFOGL), (std::vector<int16_t>{6, 2}));
    EXPECT_EQ(g.entries(RELHORIZLINE), (std::vector<int16_t>{3, 6, 0}));
  }
  {
    SCOPED_TRACE("a crotch beyond the widest stem, and a rectangle's foot, stay alone");
    Pairs g;
    init_lists(g.lists);
    g.contour({{600, 0, 0}, {0, 7000, 0}, {1000, 7000, 0}, {1500, 3000, 0}, {2000, 7000, 0}, {3000, 7000, 0},
               {2400, 0, 0}});
    g.stem(4000, 1400, 10935);
    g.run();
    ASSERT_EQ(hints_from_pointed_ends(g.o, g.p, g.fort, g.ysm, g.lists), 0);
    EXPECT_TRUE(g.entries(RELHORIZLINE).empty());
  }
  {
    SCOPED_TRACE("a bowl's outer extremum pairs with the corner of its inner edge");
    Pairs g;
    init_lists(g.lists);
    g.contour({{3000, 0, 0}, {0, 3000, 1}, {3000, 6000, 0}, {3000, 3600, 0}, {1335, 3600, 0}, {1335, 2400, 0},
               {3000, 2400, 0}});
    g.flags[1] = pf::kCurve | pf::kXMin;
    g.add(VERTCURVEXTR, {1});
    g.run();
    ASSERT_EQ(hints_from_bowl_sides(g.o, g.p, g.fort, g.ysm, g.ysm, g.lists), 0);
    EXPECT_EQ(g.entries(RELVERTCURVE), (std::vector<int16_t>{4, 1, 0}))
        << "the corner placed from the extremum, a curve stem: its reference is no line edge";
    EXPECT_TRUE(g.entries(RELVERTLINE).empty());
    EXPECT_EQ(g.entries(VERTCURVEXTR), (std::vector<int16_t>{1}));
    Pairs h;
    init_lists(h.lists);
    h.widths = {465, 600, 0};
    h.contour({{3000, 0, 0}, {0, 3000, 1}, {3000, 6000, 0}, {3000, 3600, 0}, {1335, 3600, 0}, {1335, 2400, 0},
               {3000, 2400, 0}});
    h.flags[1] = pf::kCurve | pf::kXMin;
    h.add(VERTCURVEXTR, {1});
    h.run();
    ASSERT_EQ(hints_from_bowl_sides(h.o, h.p, h.fort, h.ysm, h.ysm, h.lists), 0);
    EXPECT_TRUE(h.entries(RELVERTCURVE).empty()) << "wider than the widest stem";
  }
  {
    SCOPED_TRACE("a stroke's end, turning in x at a corner and leaving upright, pairs with the facing corner");
    Pairs g;
    init_lists(g.lists);
    g.contour({{0, 0, 0}, {60, 1500, 1}, {1500, 3000, 0}, {4000, 3000, 0}, {4000, 1500, 0}, {1400, 1500, 0},
               {1335, 0, 0}});
    g.flags[1] = pf::kCurve;
    g.run();
    ASSERT_EQ(hints_from_bowl_sides(g.o, g.p, g.fort, g.ysm, g.ysm, g.lists), 0);
    EXPECT_EQ(g.entries(ABSVERTLINE), (std::vector<int16_t>{0})) << "the unheld reference anchored";
    EXPECT_EQ(g.entries(RELVERTLINE), (std::vector<int16_t>{6, 0, 0}));
  }
  {
    SCOPED_TRACE("a wedge's top (a quote mark): both sides run smoothly into its round top, so both become x extrema");
    Pairs g;
    init_lists(g.lists);
    g.contour({{1050, 10000, 0}, {720, 6300, 0}, {330, 6300, 0}, {0, 10000, 0}, {60, 10300, 1}, {525, 10600, 1},
               {990, 10300, 1}});
    g.flags[3] = (g.flags[3] & ~pf::kCorner) | pf::kTangent;
    g.run();
    ASSERT_EQ(hints_from_bowl_sides(g.o, g.p, g.fort, g.ysm, g.ysm, g.lists), 0);
    EXPECT_EQ(g.entries(ABSVERTLINE), (std::vector<int16_t>{0}));
    const std::vector<int16_t> stems = g.entries(RELVERTLINE);
    ASSERT_EQ(stems.size(), 3u);
    EXPECT_EQ(std::vector<int16_t>(stems.begin(), stems.begin() + 2), (std::vector<int16_t>{3, 0}));
    EXPECT_EQ(g.entries(VERTCURVEXTR), (std::vector<int16_t>{0, 3}))
        << "the TrueType instructions take a smooth point as a line's edge only as an x extremum";
  }
  {
    SCOPED_TRACE("a cup's inner foot, hinted alone, is placed from its zone-tied overshoot");
    Pairs g;
    init_lists(g.lists);
    g.contour({{0, 6000, 0}, {1000, 6000, 0}, {1000, 1500, 0}, {1500, 1245, 1}, {2000, 1500, 0}, {2000, 6000, 0},
               {3000, 6000, 0}, {3000, 1000, 0}, {1500, -90, 1}, {0, 1000, 0}});
    g.flags[3] = pf::kCurve | pf::kYMin;
    g.flags[8] = pf::kCurve | pf::kYMin;
    g.add(HORCURVEXTR, {3});
    g.add(RELCURVFOGL, {8, 2});
    g.run();
    ASSERT_EQ(hints_from_bowl_ends(g.o, g.p, g.fort, g.ysm, g.ysm, g.lists), 0);
    EXPECT_EQ(g.entries(RELHORCURVE), (std::vector<int16_t>{3, 8, 0}));
    EXPECT_TRUE(g.entries(HORCURVEXTR).empty()) << "the lone entry gives way to the stem";
  }
}

// The ends of accents no y entry names, above the x-height (8203): a
// circumflex's apex over its notch and its whole height, a caron's foot
// under its notch, an acute's tip cut upright; none below the x-height, on
// a named contour or past the widest stem.
TEST(AccentEnds, ApexesTipsAndWhatStaysAlone) {
  // A circumflex (em 15000): arms' feet at 8800, level top 1500 wide at
  // 10900, its notch a 15-unit level run at 10000.
  const std::vector<std::array<double, 3>> circumflex = {
      {0, 8800, 0},     {800, 8800, 0},   {2400, 10000, 0}, {2415, 10000, 0}, {4000, 8800, 0},
      {4800, 8800, 0},  {3150, 10900, 0}, {1650, 10900, 0}};
  {
    SCOPED_TRACE("a circumflex: the apex over its notch, and its whole height");
    Pairs g;
    init_lists(g.lists);
    g.contour(circumflex);
    g.run();
    ASSERT_EQ(hints_from_accent_ends(g.o, g.p, g.fort, g.ysm, g.lists), 0);
    EXPECT_EQ(g.entries(ABSHORIZLINE), (std::vector<int16_t>{6}));
    EXPECT_EQ(g.entries(RELHORIZLINE), (std::vector<int16_t>{2, 6, -1, 0, 7, -1}))
        << "the notch placed from the top (900, within the widest stem), the feet from the top's other point";
  }
  {
    SCOPED_TRACE("a caron: its level foot and the notch above it");
    Pairs g;
    init_lists(g.lists);
    std::vector<std::array<double, 3>> caron;
    for (auto it = circumflex.rbegin(); it != circumflex.rend(); ++it)
      caron.push_back({(*it)[0], 8800 + 10900 - (*it)[1], 0});
    g.contour(caron);
    g.run();
    ASSERT_EQ(hints_from_accent_ends(g.o, g.p, g.fort, g.ysm, g.lists), 0);
    const std::vector<int16_t> stems = g.entries(RELHORIZLINE);
    ASSERT_EQ(stems.size(), 6u);
    EXPECT_EQ(g.y[static_cast<size_t>(stems[0])], 9700) << "the notch";
    EXPECT_EQ(g.y[static_cast<size_t>(stems[1])], 8800) << "from the foot";
    EXPECT_EQ(g.y[static_cast<size_t>(stems[3])], 10900) << "the whole height";
  }
  {
    SCOPED_TRACE("an acute: the corners of its tip's upright cut, no whole height");
    Pairs g;
    init_lists(g.lists);
    g.contour({{500, 8800, 0}, {1200, 8800, 0}, {3600, 10830, 0}, {3600, 11040, 0}, {2100, 11040, 0},
               {500, 8950, 0}});
    g.run();
    ASSERT_EQ(hints_from_accent_ends(g.o, g.p, g.fort, g.ysm, g.lists), 0);
    EXPECT_EQ(g.entries(ABSHORIZLINE), (std::vector<int16_t>{3}));
    EXPECT_EQ(g.entries(RELHORIZLINE), (std::vector<int16_t>{2, 3, -1}));
  }
  {
    SCOPED_TRACE("the same shapes below the x-height, on a named contour, or a notch past the widest stem");
    Pairs g;
    init_lists(g.lists);
    std::vector<std::array<double, 3>> low;
    for (const auto& q : circumflex) low.push_back({q[0], q[1] - 6000, 0});
    g.contour(low);
    g.run();
    ASSERT_EQ(hints_from_accent_ends(g.o, g.p, g.fort, g.ysm, g.lists), 0);
    EXPECT_TRUE(g.entries(RELHORIZLINE).empty()) << "below the x-height (a guillemet, a dollar's end)";
    Pairs h;
    init_lists(h.lists);
    h.contour(circumflex);
    h.add(HORCURVEXTR, {0});
    h.run();
    ASSERT_EQ(hints_from_accent_ends(h.o, h.p, h.fort, h.ysm, h.lists), 0);
    EXPECT_TRUE(h.entries(RELHORIZLINE).empty()) << "a y entry names a point of the contour";
    Pairs w;
    init_lists(w.lists);
    w.widths = {465, 600, 0};
    w.contour(circumflex);
    w.run();
    ASSERT_EQ(hints_from_accent_ends(w.o, w.p, w.fort, w.ysm, w.lists), 0);
    EXPECT_TRUE(w.entries(RELHORIZLINE).empty()) << "the notch 900 below the top, past the widest stem";
  }
}

// Square cuts and stroke joins the analysis leaves unpaired: a wedge
// serif's upright end under a flat edge tied to the x-height (8203), a thin
// vertical serif's level end, and a bowl's top stroke meeting its stem
// outside and inside; none where the cut is long beside its edge, the line
// already held, or the corners on one contour.
TEST(CutsAndJoins, SerifEndsAndStrokeJoins) {
  // A wedge serif at the x-height: the top 2000 long, cut upright 330 down
  // at its left end, the wedge's underside steeper than 1 in 5.
  const std::vector<std::array<double, 3>> wedge = {{0, 7873, 0}, {0, 8203, 0},    {2000, 8203, 0},
                                                    {2000, 0, 0}, {1200, 0, 0},     {1200, 7000, 0}};
  {
    SCOPED_TRACE("a wedge serif's upright end under the tied x-height");
    Pairs g;
    init_lists(g.lists);
    g.contour(wedge);
    g.run();
    ASSERT_EQ(g.entries(RELLINEFOGL).size(), 4u) << "the top and the foot tied to their heights";
    ASSERT_EQ(hints_from_end_cuts(g.o, g.p, g.fort, g.ysm, g.lists), 0);
    EXPECT_EQ(g.entries(RELHORIZLINE), (std::vector<int16_t>{0, 1, -1}));
  }
  {
    SCOPED_TRACE("a cut longer than half its edge (a quote's top), and an untied edge, stay alone");
    Pairs g;
    init_lists(g.lists);
    g.contour({{0, 7873, 0}, {0, 8203, 0}, {600, 8203, 0}, {600, 0, 0}, {300, 0, 0}, {300, 7000, 0}});
    g.run();
    ASSERT_EQ(hints_from_end_cuts(g.o, g.p, g.fort, g.ysm, g.lists), 0);
    EXPECT_TRUE(g.entries(RELHORIZLINE).empty());
    Pairs h;
    init_lists(h.lists);
    std::vector<std::array<double, 3>> low;
    for (const auto& q : wedge) low.push_back({q[0], q[1] == 0 ? 0 : q[1] - 1000, 0});
    h.contour(low);
    h.run();
    ASSERT_EQ(hints_from_end_cuts(h.o, h.p, h.fort, h.ysm, h.lists), 0);
    EXPECT_TRUE(h.entries(RELHORIZLINE).empty()) << "the top on no height";
  }
  // A thin vertical serif: its outer line at 6450, cut level 465 at its
  // foot and head, the inner sides slanting to the arm.
  const std::vector<std::array<double, 3>> serif = {{5760, 4680, 0}, {5985, 3480, 0}, {6450, 3480, 0},
                                                    {6450, 6495, 0}, {5985, 6495, 0}, {5760, 5325, 0}};
  {
    SCOPED_TRACE("a thin vertical serif's level end: one stem from the anchored outer line");
    Pairs g;
    init_lists(g.lists);
    g.contour(serif);
    g.setup();
    ASSERT_EQ(hints_from_serif_cuts(g.o, g.p, g.fort, g.ysm, g.lists), 0);
    EXPECT_EQ(g.entries(ABSVERTLINE), (std::vector<int16_t>{2}));
    EXPECT_EQ(g.entries(RELVERTLINE), (std::vector<int16_t>{1, 2, 0})) << "465 wide, the first measured width";
  }
  {
    SCOPED_TRACE("the outer line already held in x");
    Pairs g;
    init_lists(g.lists);
    g.contour(serif);
    g.add(ABSVERTLINE, {3});
    g.setup();
    ASSERT_EQ(hints_from_serif_cuts(g.o, g.p, g.fort, g.ysm, g.lists), 0);
    EXPECT_TRUE(g.entries(RELVERTLINE).empty());
  }
  // A bowl's top stroke meeting the stem at 5340: the outer corner at 4215,
  // the counter's at 3390, each between the stem's line and a stroke
  // leaving nearly level.
  auto join = [](Pairs& g, bool one_contour) {
    g.contour({{0, 0, 0}, {0, 4000, 0}, {2100, 4185, 1}, {5340, 4215, 0}, {5340, 4695, 0}, {6555, 4695, 0},
               {6555, 0, 0}});
    if (!one_contour) g.contour({{1500, 1500, 0}, {5340, 1500, 0}, {5340, 3390, 0}, {2895, 3375, 1}, {1500, 3000, 1}});
    g.setup();
  };
  {
    SCOPED_TRACE("a bowl's top stroke at its stem: the counter's corner placed from the outer one");
    Pairs g;
    init_lists(g.lists);
    join(g, false);
    ASSERT_EQ(hints_from_stroke_joins(g.o, g.p, g.fort, g.ysm, g.ysm, g.lists), 0);
    EXPECT_EQ(g.entries(ABSHORIZLINE), (std::vector<int16_t>{3}));
    EXPECT_EQ(g.entries(RELHORIZLINE), (std::vector<int16_t>{10, 3, -1}));
  }
  {
    SCOPED_TRACE("no facing corner, or the corner already held in y");
    Pairs g;
    init_lists(g.lists);
    join(g, true);
    ASSERT_EQ(hints_from_stroke_joins(g.o, g.p, g.fort, g.ysm, g.ysm, g.lists), 0);
    EXPECT_TRUE(g.entries(RELHORIZLINE).empty());
    Pairs h;
    init_lists(h.lists);
    h.add(HORCURVEXTR, {10});
    join(h, false);
    ASSERT_EQ(hints_from_stroke_joins(h.o, h.p, h.fort, h.ysm, h.ysm, h.lists), 0);
    EXPECT_TRUE(h.entries(RELHORIZLINE).empty());
  }
}

// A W's middle apex at the cap height (10935), passed over by the height
// step because the outer tops hold the height: tied and paired with the
// crotch under it; not past the widest stem.
TEST(LevelApexes, MiddleApexBesideTiedTops) {
  auto w = [](Pairs& g, double crotch) {
    // Clockwise: up the left arm's outer side, across its top, down and up
    // again to the middle apex, and so on.
    g.contour({{3240, 0, 0},     {495, 10935, 0},  {1995, 10935, 0}, {4290, 1695, 0},  {6585, 10935, 0},
               {8250, 10935, 0}, {10545, 1695, 0}, {12840, 10935, 0}, {14340, 10935, 0}, {11595, 0, 0},
               {9735, 0, 0},     {7425, crotch, 0}, {5100, 0, 0}});
    g.run();
  };
  {
    Pairs g;
    init_lists(g.lists);
    w(g, 9600);
    const std::vector<int16_t> tied = g.entries(RELLINEFOGL);
    ASSERT_EQ(tied.size(), 4u) << "one entry a height: the first outer top and the feet";
    ASSERT_EQ(hints_from_pointed_ends(g.o, g.p, g.fort, g.ysm, g.lists, true), 0);
    const size_t before = g.entries(RELHORIZLINE).size();
    ASSERT_EQ(hints_from_level_apexes(g.o, g.p, g.fogl, g.fort, g.ysm, g.lists), 0);
    const std::vector<int16_t> stems = g.entries(RELHORIZLINE);
    ASSERT_EQ(stems.size(), before + 3);
    EXPECT_EQ(std::vector<int16_t>(stems.end() - 3, stems.end()), (std::vector<int16_t>{11, 4, 0}))
        << "the crotch placed from the middle apex, 1335 below it (the second width)";
    const std::vector<int16_t> now = g.entries(RELLINEFOGL);
    EXPECT_EQ(std::vector<int16_t>(now.end() - 2, now.end()), (std::vector<int16_t>{4, 0}))
        << "the middle apex tied to the cap height";
  }
  {
    Pairs g;
    init_lists(g.lists);
    w(g, 8000);
    ASSERT_EQ(hints_from_level_apexes(g.o, g.p, g.fogl, g.fort, g.ysm, g.lists), 0);
    for (size_t i = 0; i + 2 < g.entries(RELHORIZLINE).size(); i += 3)
      EXPECT_NE(g.entries(RELHORIZLINE)[i], 11) << "the crotch 2935 below, past the widest stem";
  }
}

}  // namespace
}  // namespace orl::cmdsys
