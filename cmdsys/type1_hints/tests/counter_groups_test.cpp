// Counter groups on stacks of bars: clean counters, alternative starts,
// points in counters, ghosts, fixed room; the list's unpacking and the
// counter hints of a hinted character.
#include "cmdsys/type1_hints/counter_groups.h"

#include <gtest/gtest.h>

#include <vector>

#include "cmdsys/type1_hints/tests/hint_support.h"

namespace orl::type1 {
namespace {

// A bar: a stem from `edge` to `edge + width` across, from `from` to `to` along.
struct Bar {
  std::int16_t edge, width, from, to;
};

struct Bars {
  std::vector<HintPoint> points;
  StemHintList h, v;
};

// Every bar a rectangular contour; horizontal bars lie along x, vertical
// ones along y. Stem numbers are the bars' positions.
Bars make_bars(const std::vector<Bar>& bars, bool vertical, std::vector<std::pair<int, int>> dot = {}) {
  Bars b;
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const Bar& r = bars[i];
    const std::int16_t lo = r.edge, hi = static_cast<std::int16_t>(r.edge + r.width);
    // (along, across) corners, then the end record at the start.
    const std::int16_t c[5][2] = {{r.from, lo}, {r.to, lo}, {r.to, hi}, {r.from, hi}, {r.from, lo}};
    for (int k = 0; k < 5; ++k) {
      HintPoint p{};
      p.code = k == 0 ? 12 : k == 4 ? -1 : 13;
      p.x = vertical ? c[k][1] : c[k][0];
      p.y = vertical ? c[k][0] : c[k][1];
      if (k > 0 && k < 4) {
        p.dx = static_cast<std::int16_t>(p.x - b.points.back().x);
        p.dy = static_cast<std::int16_t>(p.y - b.points.back().y);
      }
      (vertical ? p.vstem : p.hstem) = static_cast<std::int16_t>(i + 1);
      b.points.push_back(p);
    }
    (vertical ? b.v : b.h).stems.push_back({r.edge, r.width});
  }
  // A contour of its own through the (along, across) points of `dot`.
  for (std::size_t k = 0; k <= dot.size() && !dot.empty(); ++k) {
    auto [a, c] = dot[k % dot.size()];
    HintPoint p{};
    p.code = k == 0 ? 12 : k == dot.size() ? -1 : 13;
    p.x = static_cast<std::int16_t>(vertical ? c : a);
    p.y = static_cast<std::int16_t>(vertical ? a : c);
    if (k > 0 && k < dot.size()) {
      p.dx = static_cast<std::int16_t>(p.x - b.points.back().x);
      p.dy = static_cast<std::int16_t>(p.y - b.points.back().y);
    }
    b.points.push_back(p);
  }
  return b;
}

std::vector<std::int16_t> groups(const Bars& b, std::size_t capacity = 100) {
  std::vector<std::int16_t> list(capacity, 0);
  std::int32_t len = -1;
  EXPECT_EQ(find_counter_groups(b.points.data(), static_cast<std::int32_t>(b.points.size()), b.h, b.v, list.data(),
                                list.size(), len),
            0);
  return std::vector<std::int16_t>(list.begin(), list.begin() + len);
}

using L = std::vector<std::int16_t>;

TEST(CounterGroups, StacksOfBars) {
  struct Case {
    const char* rule;
    std::vector<Bar> bars;
    L horizontal;
    std::vector<std::pair<int, int>> dot = {};  // the list for horizontal bars; the same bars turned give the vertical list
  } cases[] = {
      {"three clean counters: e1, w1, g1, w2, g2 + w3, -w3",
       {{0, 30, 0, 300}, {200, 30, 0, 300}, {400, 30, 0, 300}},
       {1, 0, 30, 170, 30, 200, -30, 0}},
      {"a single stem gives no group", {{0, 30, 0, 300}}, {}},
      {"a stem with flat edges under 50 never joins",
       {{0, 30, 0, 300}, {200, 30, 1000, 1040}, {400, 30, 0, 300}},
       {1, 0, 30, 400, -30, 0}},
      {"an overlap under 6 starts the second group",
       {{0, 30, 0, 300}, {200, 30, 297, 600}, {400, 30, 0, 250}, {600, 30, 320, 600}},
       {2, 0, 30, 400, -30, 200, 30, 400, -30, 0}},
      {"a point in the counter takes over as the lower stem before the first counter",
       {{0, 30, 0, 300}, {200, 30, 0, 300}, {400, 30, 0, 300}},
       {1, 200, 30, 200, -30, 0},
       {{140, 100}, {160, 100}, {150, 120}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(groups(make_bars(c.bars, false, c.dot)), c.horizontal) << c.rule;
    L vertical = c.horizontal;
    if (!vertical.empty()) {
      vertical.insert(vertical.begin(), 0);  // no horizontal group, then the same group vertically
      vertical.pop_back();
    }
    EXPECT_EQ(groups(make_bars(c.bars, true, c.dot)), vertical) << c.rule << " (vertical)";
  }
}

TEST(CounterGroups, GhostWidthOnlyKeepsHorizontalStemsOut) {
  const std::vector<Bar> bars{{0, 30, 0, 300}, {200, 20, 0, 300}, {400, 30, 0, 300}};
  // Horizontally the width-20 stem is passed over (its corners lie on the
  // ends of the counter, not inside it); vertically it joins.
  EXPECT_EQ(groups(make_bars(bars, false)), (L{1, 0, 30, 400, -30, 0}));
  EXPECT_EQ(groups(make_bars(bars, true)), (L{0, 1, 0, 30, 170, 20, 210, -30}));
}

TEST(CounterGroups, StemsBelowTheBaselineKeepTheirCoveredLength) {
  const std::vector<Bar> bars{{0, 40, -200, 100}, {300, 40, -200, 100}};
  Bars b = make_bars(bars, true);
  std::vector<std::int16_t> l = groups(b);
  EXPECT_EQ(l, (L{0, 1, 0, 40, 300, -40}));
  // The covered length of each edge is its full 300 units.
  std::vector<std::int16_t> one = groups(make_bars({{0, 40, -200, -150}, {300, 40, -200, -150}}, true));
  EXPECT_EQ(one, (L{0, 1, 0, 40, 300, -40}));  // 50 units still qualify
  std::vector<std::int16_t> none = groups(make_bars({{0, 40, -200, -151}, {300, 40, -200, -151}}, true));
  EXPECT_EQ(none, L{});  // 49 units do not
}

TEST(CounterGroups, AGroupThatDoesNotFitIsLeftOutWhole) {
  const std::vector<Bar> bars{{0, 30, 0, 300}, {200, 30, 0, 300}, {400, 30, 0, 300}};
  EXPECT_EQ(groups(make_bars(bars, false), 8), (L{1, 0, 30, 170, 30, 200, -30, 0}));
  EXPECT_EQ(groups(make_bars(bars, false), 7), L{});
  // Many stems: the list grows past 250 stems of working room.
  std::vector<Bar> many;
  for (int i = 0; i < 300; ++i) many.push_back({static_cast<std::int16_t>(i * 100), 30, 0, 300});
  L big = groups(make_bars(many, false), 1000);
  ASSERT_EQ(big.size(), 1u + 2 * 300 + 1);
  EXPECT_EQ(big[0], 1);
  EXPECT_EQ(big[big.size() - 2], -30);
  EXPECT_EQ(groups(make_bars(many, false), 100), L{});  // 602 values do not fit 100
}

TEST(CounterGroups, UnpackGivesOneEntryAStem) {
  // Two horizontal groups (E-like and two stems), one vertical group.
  const L list{2, 0, 30, 170, 30, 200, -30, 500, 20, 80, -20, 1, 50, 60, 340, -60};
  CounterEntries e;
  std::int32_t count = 0, gr = 0;
  unpack_counter_groups(list.data(), static_cast<std::int32_t>(list.size()), count, gr, e, 100);
  ASSERT_EQ(count, 7);
  EXPECT_EQ(gr, 3);
  const std::int32_t want[7][4] = {{1, 1, 0, 30},    {1, 1, 200, 230}, {1, 1, 400, 430}, {1, 2, 500, 520},
                                   {1, 2, 580, 600}, {2, 3, 50, 110},  {2, 3, 390, 450}};
  for (int k = 0; k < 7; ++k) {
    EXPECT_EQ(e.kind[k], want[k][0]) << k;
    EXPECT_EQ(e.group[k], want[k][1]) << k;
    EXPECT_EQ(e.low[k], want[k][2]) << k;
    EXPECT_EQ(e.high[k], want[k][3]) << k;
  }
  // Room for 4 entries: the first group (3) fits, the second (2) is left out
  // whole, the vertical one (2) does not fit either.
  unpack_counter_groups(list.data(), static_cast<std::int32_t>(list.size()), count, gr, e, 4);
  EXPECT_EQ(count, 3);
  // A list cut inside a group yields the groups before it only.
  unpack_counter_groups(list.data(), 9, count, gr, e, 100);
  EXPECT_EQ(count, 3);
}

TEST(CounterGroups, CounterHintsNameTheStemsEndPoints) {
  // Points 0..3 of a bar at y 0..30, points 4..7 of one at y 200.5..230.5.
  std::vector<std::int16_t> codes{12, 13, 13, 13, 12, 13, 13, 13};
  std::vector<float> x{0, 300, 300, 0, 0, 300, 300, 0}, y{0, 0, 30, 30, 200.5f, 200.5f, 230.5f, 230.5f};
  auto c = test::make_char(codes, x, y);
  test::add_hint(*c, RELHORIZLINE, {2, 1, 0});   // high point first: still matched, low point first
  test::add_hint(*c, RELHORPOINT, {4, 6, 0});    // edges between integers
  test::add_hint(*c, RELHORCURVE, {9, 99, 0});   // points outside the character: skipped
  test::add_hint(*c, RELVERTLINE, {0, 1, 0});
  CounterEntries e;
  e.kind = {1, 1, 2};
  e.group = {1, 1, 2};
  e.low = {0, 200, 0};
  e.high = {30, 230, 300};
  ASSERT_EQ(add_counter_hints(*c, 3, 2, e), 0);
  const ZiHintList& hc = (*c->hints)[HORCOUNTER - 1];
  ASSERT_EQ(hc.count, 2);  // y 200.5 truncates to 200, 230.5 to 230
  EXPECT_EQ((std::vector<std::int16_t>(hc.entries.begin(), hc.entries.begin() + 6)), (L{1, 2, 1, 4, 6, 1}));
  const ZiHintList& vc = (*c->hints)[VERTCOUNTER - 1];
  ASSERT_EQ(vc.count, 1);
  EXPECT_EQ((std::vector<std::int16_t>(vc.entries.begin(), vc.entries.begin() + 3)), (L{0, 1, 2}));
  // A second call replaces the lists; a character without hint lists is left alone.
  ASSERT_EQ(add_counter_hints(*c, 1, 1, e), 0);
  EXPECT_EQ((*c->hints)[HORCOUNTER - 1].count, 1);
  EXPECT_EQ((*c->hints)[VERTCOUNTER - 1].count, 0);
  c->hints.reset();
  EXPECT_EQ(add_counter_hints(*c, 3, 2, e), 0);
}

}  // namespace
}  // namespace orl::type1
