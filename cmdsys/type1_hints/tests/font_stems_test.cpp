// lmr10 glyphs given hint lists at their own stem edges: the stems, ghosts
// and counter groups that come back, and the HORCOUNTER / VERTCOUNTER hints.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "cmdsys/type1_hints/tests/hint_support.h"

namespace orl::type1 {
namespace {

using test::DumpGlyph;

constexpr HintZones kLmZones{431, 683, -194, 1000};

using test::hinted;
using test::xmin_of;

const std::vector<DumpGlyph>& lmr10() {
  static std::vector<DumpGlyph> g = test::read_dump(std::string(T1_FONT_DIR) + "/lmr10.txt");
  return g;
}

TEST(FontStems, EveryHintedGlyphGivesItsOwnStemsAndRuleGhosts) {
  int checked = 0;
  for (const DumpGlyph& g : lmr10()) {
    if (g.size() == 0 || (g.h.empty() && g.v.empty())) continue;
    auto c = hinted(g);
    if (!c) continue;
    test::ChainResult r = test::run_chain(*c, kLmZones);
    ASSERT_EQ(r.status, 0) << g.name;
    GlyphBox box = test::box_of(r.points, g.size());
    const int height = box.ymax - box.ymin;
    for (StemHint s : g.h) {
      bool band = s.edge == 0 && (s.edge + s.width == 431 || s.edge + s.width == 683);
      bool want = s.width <= height && !band;
      bool got = std::find(r.h.stems.begin(), r.h.stems.end(), s) != r.h.stems.end();
      EXPECT_EQ(got, want) << g.name << " hstem " << s.edge << " " << s.width;
    }
    for (StemHint s : r.h.stems) {
      if (std::find(g.h.begin(), g.h.end(), s) != g.h.end()) continue;
      // Anything else is a ghost at a zone or at the character's top or bottom.
      EXPECT_EQ(s.width, 20) << g.name << " extra " << s.edge;
      int lo = s.edge, hi = s.edge + s.width;
      bool at = false;
      for (int h : {0, 431, 683, -194, static_cast<int>(box.ymin), static_cast<int>(box.ymax)}) at |= lo == h || hi == h;
      EXPECT_TRUE(at) << g.name << " extra " << s.edge;
    }
    std::vector<StemHint> v;
    for (StemHint s : g.v) v.push_back({static_cast<std::int16_t>(s.edge - xmin_of(g)), s.width});
    std::sort(v.begin(), v.end(), [](StemHint a, StemHint b) { return stem_key(a) < stem_key(b); });
    if (v.empty()) v.push_back({0, box.extent});
    EXPECT_EQ(r.v.stems, v) << g.name;
    // Every point numbered with a stem lies on one of its edges.
    for (const HintPoint& p : r.points) {
      if (p.hstem > 0) {
        StemHint s = r.h.stems[p.hstem - 1];
        EXPECT_TRUE(p.y == s.edge || p.y == s.edge + s.width) << g.name;
      }
    }
    ++checked;
  }
  EXPECT_GT(checked, 100);
}

// The chain on one glyph given its own stem hints.
struct GlyphRun {
  const DumpGlyph* glyph;
  std::unique_ptr<ZiChar> c;
  test::ChainResult r;
  int x0;
};
GlyphRun chain_of(const std::string& name) {
  GlyphRun g{test::find_glyph(lmr10(), name), nullptr, {}, 0};
  if (!g.glyph) return g;
  g.c = hinted(*g.glyph);
  if (g.c) g.r = test::run_chain(*g.c, kLmZones);
  g.x0 = xmin_of(*g.glyph);
  return g;
}

// The counter list of a group of three stems: e1, w1, g1, w2, g2 + w3, -w3.
std::vector<std::int16_t> group_of(std::vector<StemHint> s) {
  std::int16_t g1 = static_cast<std::int16_t>(s[1].edge - s[0].edge - s[0].width);
  std::int16_t g2 = static_cast<std::int16_t>(s[2].edge - s[1].edge - s[1].width);
  return {s[0].edge, s[0].width, g1, s[1].width, static_cast<std::int16_t>(g2 + s[2].width),
          static_cast<std::int16_t>(-s[2].width)};
}

std::vector<std::int16_t> list_of(const test::ChainResult& r) {
  return std::vector<std::int16_t>(r.groups.begin(), r.groups.begin() + r.group_length);
}

TEST(FontStems, CounterGroupsOfMAndE) {
  GlyphRun gm = chain_of("m");
  ASSERT_TRUE(gm.glyph && gm.c);
  const DumpGlyph* m = gm.glyph;
  auto& cm = gm.c;
  const test::ChainResult& rm = gm.r;
  const int x0 = gm.x0;
  std::vector<StemHint> mv;
  for (StemHint s : m->v) mv.push_back({static_cast<std::int16_t>(s.edge - x0), s.width});
  std::vector<std::int16_t> want{0, 1};
  for (std::int16_t x : group_of(mv)) want.push_back(x);
  EXPECT_EQ(list_of(rm), want);
  // Three VERTCOUNTER hints of group 1, from the left stem to the right one.
  const ZiHintList& vc = (*cm->hints)[VERTCOUNTER - 1];
  ASSERT_EQ(vc.count, 3);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(cm->points.x[vc.entries[3 * k]], mv[k].edge);
    EXPECT_EQ(cm->points.x[vc.entries[3 * k + 1]], mv[k].edge + mv[k].width);
    EXPECT_EQ(vc.entries[3 * k + 2], 1);
  }

  GlyphRun ge = chain_of("E");
  ASSERT_TRUE(ge.glyph && ge.c);
  auto& ce = ge.c;
  const test::ChainResult& re = ge.r;
  std::vector<std::int16_t> got = list_of(re);
  ASSERT_GE(got.size(), 8u);
  EXPECT_EQ(got[0], 1);  // one horizontal group
  std::vector<std::int16_t> arms(got.begin() + 1, got.begin() + 7);
  EXPECT_EQ(arms, group_of({{0, 31}, {338, 31}, {649, 31}}));
  EXPECT_EQ(got[7], 0);  // no vertical group
  EXPECT_EQ((*ce->hints)[HORCOUNTER - 1].count, 3);
}

TEST(FontStems, HStemsFaceEachOtherPastTheCrossbar) {
  // The crossbar's corners lie on the stems' edges, not between them, so the
  // two vertical stems of H enclose clean white space above and below the
  // crossbar: one vertical group of two stems, the gap the outline's.
  GlyphRun gh = chain_of("H");
  ASSERT_TRUE(gh.glyph && gh.c);
  const DumpGlyph* h = gh.glyph;
  auto& c = gh.c;
  const test::ChainResult& r = gh.r;
  const int x0 = gh.x0;
  StemHint left{static_cast<std::int16_t>(h->v[0].edge - x0), h->v[0].width};
  StemHint right{static_cast<std::int16_t>(h->v[1].edge - x0), h->v[1].width};
  const std::int16_t gap = static_cast<std::int16_t>(right.edge - left.edge - left.width);
  EXPECT_EQ(list_of(r), (std::vector<std::int16_t>{0, 1, left.edge, left.width,
                                                   static_cast<std::int16_t>(gap + right.width),
                                                   static_cast<std::int16_t>(-right.width)}));
  // No horizontal group: the crossbar's counters hold the stems' points.
  EXPECT_EQ((*c->hints)[HORCOUNTER - 1].count, 0);
  EXPECT_EQ((*c->hints)[VERTCOUNTER - 1].count, 2);
}

}  // namespace
}  // namespace orl::type1
