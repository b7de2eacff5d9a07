// Stem hint collection: pairs, zone references, ghosts, marked points,
// partner points, sorting and the numbering of the points.
#include "cmdsys/type1_hints/stem_hints.h"

#include <gtest/gtest.h>

#include <vector>

namespace orl::type1 {
namespace {

struct P {
  std::int16_t code, x, y;
  std::int16_t mark = 0;
  std::uint16_t ref = 0;
};

// Records of one contour: the points, then the end record at the start.
std::vector<HintPoint> records(const std::vector<P>& pts) {
  std::vector<HintPoint> r;
  for (const P& p : pts) {
    HintPoint h{};
    h.code = p.code;
    h.x = p.x;
    h.y = p.y;
    h.mark = p.mark;
    h.ref = p.ref;
    if (!r.empty()) {
      h.dx = static_cast<std::int16_t>(p.x - r.back().x);
      h.dy = static_cast<std::int16_t>(p.y - r.back().y);
    }
    r.push_back(h);
  }
  HintPoint end{};
  end.code = -1;
  end.x = pts.front().x;
  end.y = pts.front().y;
  r.push_back(end);
  return r;
}

GlyphBox box_of(const std::vector<HintPoint>& r) {
  GlyphBox b{0, static_cast<std::int16_t>(r.size()), 0, 0, 0, r[0].y, r[0].y};
  for (const HintPoint& p : r) {
    b.extent = std::max(b.extent, p.x);
    b.ymin = std::min(b.ymin, p.y);
    b.ymax = std::max(b.ymax, p.y);
  }
  return b;
}

StemRefList refs(std::initializer_list<StemRef> l) { return StemRefList{std::vector<StemRef>(l)}; }

struct Collected {
  StemHintList h, v;
};
Collected collect(std::vector<HintPoint>& r, const GlyphBox& box, HintZones z, std::int16_t no_ghosts,
            const StemRefList& href, const StemRefList& vref, std::int16_t use_refs, std::int16_t depth = 0) {
  std::int16_t align[13] = {};
  align[0] = depth;
  Collected out;
  EXPECT_EQ(collect_stem_hints(r.data(), box, z, no_ghosts, href, vref, align, out.h, out.v, use_refs), 0);
  return out;
}

using Stems = std::vector<StemHint>;
constexpr HintZones kZones{431, 683, -200, 1000};

TEST(StemHints, ZonePairWithoutPointsAddsNothing) {
  auto r = records({{12, 0, 0}, {13, 100, 0}, {13, 100, 500}, {13, 0, 500}});
  Collected s = collect(r, box_of(r), kZones, 1, refs({{0xFFFE, 0xFFFD}}), {}, 0);
  EXPECT_TRUE(s.h.stems.empty());
  EXPECT_EQ(s.v.stems, (Stems{{0, 100}}));  // no vertical information: the whole width
}

TEST(StemHints, BandFromTheBaselineToZone2SetsItsGhost) {
  // Point 2 lies on Z2 = 300, the other end names Z1 where no point is: the
  // end becomes the baseline, the band is no stem, but Z2 gets its ghost
  // although the top (500) is not Z2.
  auto r = records({{12, 0, 0}, {13, 100, 0}, {13, 100, 300}, {13, 100, 500}, {13, 0, 500}});
  HintZones z{431, 300, -200, 1000};
  Collected s = collect(r, box_of(r), z, 0, refs({{2, 0xFFFE}}), {}, 0);
  EXPECT_EQ(s.h.stems, (Stems{{0, 20}, {280, 20}}));
  // Point 2 and the records at 0 are numbered by height.
  EXPECT_EQ(r[2].hstem, 2);
  EXPECT_EQ(r[0].hstem, 1);
  EXPECT_EQ(r[3].hstem, 0);
}

TEST(StemHints, PairsWiderThanTheCharacterAreDropped) {
  auto r = records({{12, 0, 0}, {13, 100, 0}, {13, 100, 500}, {13, 0, 500}});
  GlyphBox b = box_of(r);
  b.ymax = 400;  // height 400 < 500
  b.extent = 80;  // extent 80 < 100
  Collected s = collect(r, b, kZones, 1, refs({{0, 2}}), refs({{0, 1}}), 0);
  EXPECT_TRUE(s.h.stems.empty());
  EXPECT_EQ(s.v.stems, (Stems{{0, 80}}));
  // Within the box both are taken; a vertical pair of equal ends gives width 0.
  b = box_of(r);
  s = collect(r, b, kZones, 1, refs({{0, 2}}), refs({{0, 1}, {1, 2}}), 0);
  EXPECT_EQ(s.h.stems, (Stems{{0, 500}}));
  EXPECT_EQ(s.v.stems, (Stems{{0, 100}, {100, 0}}));
}

TEST(StemHints, SortOrderOfEqualEdges) {
  auto r = records({{12, 0, -50}, {13, 100, -50}, {13, 100, -20}, {13, 100, 10}, {13, 100, 40}, {13, 100, 70},
                    {13, 0, 70}});
  Collected s = collect(r, box_of(r), kZones, 1, refs({{0, 2}, {0, 3}, {3, 4}, {3, 5}}), {}, 0);
  // Negative edge: the wider first; positive edge: the narrower first.
  EXPECT_EQ(s.h.stems, (Stems{{-50, 60}, {-50, 30}, {10, 30}, {10, 60}}));
  EXPECT_EQ(r[2].hstem, 2);  // (-50, 30)
  EXPECT_EQ(r[4].hstem, 3);  // (10, 30)
  EXPECT_EQ(r[5].hstem, 4);  // (10, 60), spread along the flat top
  EXPECT_EQ(r[6].hstem, 4);
}

TEST(StemHints, BaselineGhostWidthFollowsTheUnits) {
  auto r = records({{12, 0, 10}, {13, 100, 10}, {13, 100, 500}, {13, 0, 500}});
  for (auto [units, g] : {std::pair{1000, 20}, {1500, 20}, {2048, 40}}) {
    HintZones z{431, 683, -200, static_cast<std::int16_t>(units)};
    auto rr = r;
    Collected s = collect(rr, box_of(rr), z, 0, {}, {}, 0);
    // Nothing touches the baseline, so (B, G) is there; the partner pass
    // then finds nothing more.
    EXPECT_EQ(s.h.stems, (Stems{{0, static_cast<std::int16_t>(g)}})) << units;
  }
}

TEST(StemHints, OvershootGhostOnlyWithinTheOvershootDepth) {
  // Top above Z1 = 431: by 10 (within |D'| = 20) gets (Ymax - G, G); by 20 does not.
  for (auto [top, ghost] : {std::pair{441, true}, {451, false}}) {
    auto r = records({{12, 0, 0}, {13, 100, 0}, {13, 100, static_cast<std::int16_t>(top)},
                      {13, 0, static_cast<std::int16_t>(top)}});
    Collected s = collect(r, box_of(r), kZones, 0, {}, {}, 1, -15);
    Stems want{{0, 20}};
    if (ghost) want.push_back({static_cast<std::int16_t>(top - 20), 20});
    EXPECT_EQ(s.h.stems, want) << top;
    if (ghost) {
      EXPECT_EQ(r[2].hstem, 2);
    }
  }
}

TEST(StemHints, MarkedPointsOnSteepSegments) {
  struct Case {
    std::int16_t dx, dy;
    bool stem;
  } cases[] = {
      {0, 80, true},     // vertical
      {100, 51, true},   // 27.0 degrees
      {100, 50, false},  // 26.6 degrees: the next segment (horizontal) is tested
      {-40, -80, true},  // steep downwards
  };
  for (const Case& c : cases) {
    std::int16_t ax = 100 + c.dx, ay = static_cast<std::int16_t>(100 + c.dy);
    auto r = records({{12, 0, 100}, {13, 100, 100}, {13, ax, ay, 1}, {13, static_cast<std::int16_t>(ax + 300), ay},
                      {13, 0, 300}});
    Collected s = collect(r, box_of(r), kZones, 1, {}, {}, 0);
    bool found = false;
    for (StemHint st : s.h.stems) found |= st == StemHint{static_cast<std::int16_t>(std::min<int>(100, ay)),
                                                          static_cast<std::int16_t>(std::abs(c.dy))};
    EXPECT_EQ(found, c.stem) << c.dx << "," << c.dy;
  }
}

TEST(StemHints, PartnerPointsAtExtremaMakeStems) {
  // Point 2 is a y maximum (dy turns, dx keeps its sign) whose partner is
  // point 5 (1-based 6): the stem spans their heights.
  auto r = records({{12, 0, -10}, {13, 50, 0}, {13, 100, 200, 0, 6}, {13, 150, 0}, {13, 200, -10}, {13, 100, 150}});
  Collected s = collect(r, box_of(r), kZones, 1, {}, {}, 1);
  EXPECT_EQ(s.h.stems, (Stems{{150, 50}}));
  EXPECT_EQ(r[2].hstem, 1);
  EXPECT_EQ(r[5].hstem, 1);
}

TEST(StemHints, ZoneReferencesOfPointsGiveGhosts) {
  // Point 2 refers to Z1 (431) from 441: the ghost (441 - 20, 20) touches it
  // at its top and numbers it. Point 4 refers to the lower zone (-200) from
  // -190: the ghost (-200, 20) is added, but the point lies on neither of
  // its heights.
  auto r = records({{12, 0, 0}, {13, 100, 0}, {13, 100, 441, 0, 0xFFFE}, {13, 0, 441}, {13, 50, -190, 0, 252}});
  Collected s = collect(r, box_of(r), kZones, 0, {}, {}, 1);
  EXPECT_EQ(s.h.stems, (Stems{{-200, 20}, {0, 20}, {421, 20}}));
  EXPECT_EQ(r[2].hstem, 3);
  EXPECT_EQ(r[4].hstem, 0);
  // With the no-ghosts switch set nothing is added.
  auto q = records({{12, 0, 0}, {13, 100, 0}, {13, 100, 441, 0, 0xFFFE}, {13, 0, 441}});
  EXPECT_TRUE(collect(q, box_of(q), kZones, 1, {}, {}, 1).h.stems.empty());
}

TEST(StemHints, CompareStemKey) {
  EXPECT_EQ(compare_stem_key(stem_key({-50, 60}), stem_key({-50, 30})), -1);
  EXPECT_EQ(compare_stem_key(stem_key({10, 30}), stem_key({10, 30})), 0);
  EXPECT_EQ(compare_stem_key(stem_key({30000, 5}), stem_key({-30000, 5})), 1);  // no 32-bit overflow
}

// Extent stems: a direction without any stem is held by the character's
// extent; a contour without a horizontal stem beside hinted ones (an accent)
// by its own height; a direction that has stems gets nothing more.
TEST(StemHints, UnhintedDirectionsAreHeldByTheirExtent) {
  // A "V": two diagonals meeting at the foot, no stem either way.
  auto v = records({{12, 0, 700}, {13, 80, 700}, {13, 300, 80}, {13, 520, 700}, {13, 600, 700}, {13, 330, 0},
                    {13, 270, 0}});
  GlyphBox box = box_of(v);
  StemHintList h, w;
  hold_extents(v.data(), box, 20, h, w);
  EXPECT_EQ(w.stems, (Stems{{0, 600}}));
  EXPECT_EQ(h.stems, (Stems{{0, 700}}));
  EXPECT_EQ(v[0].vstem, 1);  // the leftmost point
  EXPECT_EQ(v[4].vstem, 1);  // the rightmost
  EXPECT_EQ(v[2].vstem, 0);
  EXPECT_EQ(v[5].hstem, 1);
  EXPECT_EQ(v[1].hstem, 1);

  // A bar (0..80, its stem numbered) and an accent above it (600..760).
  auto r = records({{12, 0, 0}, {13, 400, 0}, {13, 400, 80}, {13, 0, 80}});
  auto accent = records({{12, 150, 600}, {13, 250, 760}, {13, 300, 760}, {13, 200, 600}});
  r.insert(r.end(), accent.begin(), accent.end());
  for (int i : {0, 1, 2, 3, 4}) r[i].hstem = 2;
  r[0].vstem = r[3].vstem = 1;
  box = box_of(r);
  StemHintList hs{{{-10, 5}, {0, 80}, {900, 20}}}, vs{{{0, 400}}};
  hold_extents(r.data(), box, 20, hs, vs);
  EXPECT_EQ(hs.stems, (Stems{{-10, 5}, {0, 80}, {600, 160}, {900, 20}}));
  EXPECT_EQ(vs.stems, (Stems{{0, 400}}));
  EXPECT_EQ(r[0].hstem, 2);
  for (int i : {5, 6, 7, 8, 9}) EXPECT_EQ(r[i].hstem, 3) << i;
  EXPECT_EQ(r[6].vstem, 0);  // vertical stems exist: nothing added across

  // A quote hanging from a ghost at the cap height (700..720) is held by its
  // height instead; a letter with a ghost at its foot under an accent keeps
  // its ghost, the accent gets its own height.
  auto quote = records({{12, 40, 720}, {13, 120, 720}, {13, 100, 480}, {13, 60, 480}});
  StemHintList qh{{{700, 20}}}, qv{{{40, 80}}};
  quote[0].hstem = quote[1].hstem = quote[4].hstem = 1;
  quote[0].vstem = quote[1].vstem = 1;
  hold_extents(quote.data(), box_of(quote), 20, qh, qv);
  EXPECT_EQ(qh.stems, (Stems{{480, 240}, {700, 20}}));
  for (int i : {0, 1, 2, 3, 4}) EXPECT_EQ(quote[i].hstem, 1) << i;
  auto letter = records({{12, 0, 0}, {13, 100, 0}, {13, 100, 700}, {13, 0, 700}});
  auto mark = records({{12, 20, 760}, {13, 80, 760}, {13, 80, 800}, {13, 20, 800}});
  letter.insert(letter.end(), mark.begin(), mark.end());
  letter[0].hstem = letter[1].hstem = letter[4].hstem = 1;
  StemHintList lh{{{0, 20}}}, lv{{{0, 100}}};
  letter[0].vstem = 1;
  hold_extents(letter.data(), box_of(letter), 20, lh, lv);
  EXPECT_EQ(lh.stems, (Stems{{0, 20}, {760, 40}}));
  EXPECT_EQ(letter[0].hstem, 1);
  EXPECT_EQ(letter[5].hstem, 2);
  // Without ghosts (fixed zones) the quote's ghost-wide stem is a stem.
  auto q2 = records({{12, 40, 720}, {13, 120, 720}, {13, 100, 480}, {13, 60, 480}});
  StemHintList q2h{{{700, 20}}}, q2v{{{40, 80}}};
  q2[0].hstem = q2[1].hstem = 1;
  q2[0].vstem = 1;
  hold_extents(q2.data(), box_of(q2), 0, q2h, q2v);
  EXPECT_EQ(q2h.stems, (Stems{{700, 20}}));

  // Nothing is held when the extent is empty (a contour of one height).
  auto flat = records({{12, 0, 100}, {13, 300, 100}});
  StemHintList fh, fv;
  hold_extents(flat.data(), box_of(flat), 20, fh, fv);
  EXPECT_TRUE(fh.stems.empty());
  EXPECT_EQ(fv.stems, (Stems{{0, 300}}));
}

}  // namespace
}  // namespace orl::type1
