// Glyph descriptions: the preparation of a hinted character (curves,
// rounding, contours, metrics, remapped hints) and the simple-glyph record
// (flags, deltas, the side bearing shift, empty glyphs).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "import/sfnt/sfnt_file.h"
#include "truetype/hinting/tests/hint_fixture.h"
#include "truetype/hinting/tt_glyph.h"

namespace orl::truetype {
namespace {

using testing::hint;
using testing::make_char;
using testing::plain_cv;

// A decoded glyph record. The flags field has one entry per point with repeats expanded, while
// raw_flags keeps the bytes as stored, so that tests can check the packing itself. The coordinates
// are absolute, summed from the deltas.
struct Parsed {
  int contours = 0, xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  std::vector<int> ends;
  std::vector<std::uint8_t> instructions, raw_flags, flags;
  std::vector<int> x, y;
  bool ok = false;
};

// Glyph data is big-endian. The cast restores the sign: FF F6 is 65526 and becomes -10.
int s16(const std::uint8_t* p) { return static_cast<std::int16_t>((p[0] << 8) | p[1]); }

// Reads a simple glyph back as the glyph format defines it.
Parsed parse(const std::uint8_t* b, std::size_t n) {
  Parsed g;
  if (n < 10) return g;
  g.contours = s16(b);
  g.xmin = s16(b + 2); g.ymin = s16(b + 4); g.xmax = s16(b + 6); g.ymax = s16(b + 8);
  std::size_t i = 10;
  // End points and the instruction length are unsigned, so the sign added by s16 is taken off
  // again.
  for (int k = 0; k < g.contours; ++k, i += 2) g.ends.push_back(static_cast<std::uint16_t>(s16(b + i)));
  // End points are indices into one common point list, so the last one plus 1 is the number of
  // points.
  const int points = g.ends.empty() ? 0 : g.ends.back() + 1;
  const int il = static_cast<std::uint16_t>(s16(b + i));
  i += 2;
  g.instructions.assign(b + i, b + i + il);
  i += static_cast<std::size_t>(il);
  const std::size_t flags_at = i;
  while (static_cast<int>(g.flags.size()) < points) {
    const std::uint8_t f = b[i++];
    g.flags.push_back(f);
    // Bit 8 means that the next byte counts further copies of this flag: 0x3B followed by 42
    // stands for 43 points.
    if (f & 8) for (int r = b[i++]; r > 0; --r) g.flags.push_back(f);
  }
  g.raw_flags.assign(b + flags_at, b + i);
  int v = 0;
  for (int p = 0; p < points; ++p) {
    const std::uint8_t f = g.flags[static_cast<std::size_t>(p)];
    // With bit 2 the delta is one byte and 0x10 gives its sign, set for positive. Without bit 2, a
    // set 0x10 means no change and no bytes, and a clear one means a signed word.
    if (f & 2) v += (f & 0x10) ? b[i] : -b[i], ++i;
    else if (!(f & 0x10)) v += s16(b + i), i += 2;
    g.x.push_back(v);
  }
  // All x deltas come before the first y delta, so the sum restarts here while the read position
  // carries on.
  v = 0;
  for (int p = 0; p < points; ++p) {
    const std::uint8_t f = g.flags[static_cast<std::size_t>(p)];
    // The same scheme as for x, with bit 4 for the short form and 0x20 for sign or no change.
    if (f & 4) v += (f & 0x20) ? b[i] : -b[i], ++i;
    else if (!(f & 0x20)) v += s16(b + i), i += 2;
    g.y.push_back(v);
  }
  // The record must be even in length with at most one padding byte after the last delta, so stray
  // or missing bytes make the parse fail.
  g.ok = i <= n && n % 2 == 0 && n - i <= 1;
  return g;
}

// Encodes in instruction mode, with empty control value lists unless others are given, and parses
// the result. The caller frees the glyph data held by the record.
Parsed encode(ZiChar& c, GlyphRecord& r, const ControlValueLists& cv = plain_cv({}, {})) {
  EXPECT_EQ(encode_tt_glyph(cv, c, false, r), 0);
  return parse(r.glyph_data, static_cast<std::size_t>(r.glyph_length));
}

TEST(GlyphRecordBytes, PointsShiftedToTheSideBearing) {
  // Two contours; the outline starts at x = 100, its side bearing is 30.
  ZiChar c = make_char({{{100, 0}, {400, 0}, {400, 300, 14}, {100, 300}}, {{200, 100}, {300, 100}, {250, 200}}});
  c.lsb = 30;
  zi_hints_free(c.hints);
  GlyphRecord r{};
  Parsed g = encode(c, r);
  ASSERT_TRUE(g.ok);
  EXPECT_EQ(g.contours, 2);
  // The closing points of the character are not written: 4 and 3 points remain, ending at 3 and 6.
  EXPECT_EQ(g.ends, (std::vector<int>{3, 6}));
  EXPECT_EQ(g.xmin, 30);
  EXPECT_EQ(g.xmax, 330);
  EXPECT_EQ(g.ymin, 0);
  EXPECT_EQ(g.ymax, 300);
  // Every x moves by 30 - 100 = -70, so 400 becomes 330. The y values stay as they are.
  EXPECT_EQ(g.x, (std::vector<int>{30, 330, 330, 30, 130, 230, 180}));
  EXPECT_EQ(g.y, (std::vector<int>{0, 0, 300, 300, 100, 100, 200}));
  EXPECT_EQ(g.flags[2] & 1, 0) << "an off-curve point";
  EXPECT_EQ(g.flags[1] & 1, 1);
  EXPECT_EQ(r.contour_count, 2);
  EXPECT_EQ(r.point_count, 7);
  EXPECT_EQ(r.lsb, 30);
  EXPECT_EQ(r.x_min, 30);
  EXPECT_EQ(r.x_max, 330);
  EXPECT_EQ(r.glyph_length % 2, 0);
  std::free(r.glyph_data);
  zi_char_free(c);
}

TEST(GlyphRecordBytes, ControlPointsLeftOfTheOutlineKeepItsPlace) {
  // A left bowl whose control point lies 40 units left of the on-curve
  // points: the on-curve points stay at the side bearing (30), the box and
  // the record's side bearing start at the control point.
  ZiChar c = make_char({{{100, 0}, {60, 100, 14}, {100, 200}, {300, 200}, {300, 0}}});
  c.lsb = 30;
  zi_hints_free(c.hints);
  GlyphRecord r{};
  Parsed g = encode(c, r);
  ASSERT_TRUE(g.ok);
  // The shift is 30 - 100 = -70, measured from the leftmost on-curve point, which takes the
  // control point from 60 to -10. Measured from the control point it would be -30 and would put
  // the on-curve points at 70.
  EXPECT_EQ(g.x, (std::vector<int>{30, -10, 30, 230, 230}));
  EXPECT_EQ(g.xmin, -10);
  EXPECT_EQ(g.xmax, 230);
  EXPECT_EQ(r.lsb, -10);
  EXPECT_EQ(r.x_min, -10);
  std::free(r.glyph_data);
  zi_char_free(c);
}

TEST(GlyphRecordBytes, FlagRunsAndShortDeltas) {
  struct Case { const char* rule; int step; int count; std::size_t flag_bytes; int dx_bytes; } cases[] = {
      {"eleven equal flags: one byte with 0x08 and the count 10", 10, 11, 2, 1},
      {"two equal flags stay two bytes", 10, 2, 2, 1},
      {"255 is a short delta", 255, 3, 2, 1},
      {"256 takes a word", 256, 3, 2, 2},
  };
  for (const auto& k : cases) {
    // A zig-zag contour: x rises by `step`, y stays 0, so all deltas but the
    // first share one flag. The first point sits at the side bearing.
    std::vector<testing::P> pts;
    for (int i = 0; i < k.count; ++i) pts.push_back({static_cast<float>(i * k.step), 0});
    ZiChar c = make_char({pts});
    zi_hints_free(c.hints);
    c.lsb = 0;
    GlyphRecord r{};
    Parsed g = encode(c, r);
    ASSERT_TRUE(g.ok) << k.rule;
    // Point 0: dx 0, dy 0 (flag 0x31); then count-1 points of dx = step.
    const std::uint8_t first = 0x31;
    // Both flags are on-curve with y unchanged. 0x33 adds a short positive x, whereas 0x21 has
    // neither x bit, so the delta is a word. The limit is 255, the largest value that fits one
    // byte.
    const std::uint8_t rest = k.step <= 255 ? 0x33 : 0x21;
    std::vector<std::uint8_t> want = {first};
    const int repeats = k.count - 1;
    // A run is packed only from three equal flags on; for two, flag and count would take as many
    // bytes as the plain flags. With 11 points, ten flags of 0x33 follow the first, written as
    // 0x3B and 9.
    if (repeats >= 3) { want.push_back(rest | 0x08); want.push_back(static_cast<std::uint8_t>(repeats - 1)); }
    else for (int i = 0; i < repeats; ++i) want.push_back(rest);
    EXPECT_EQ(g.raw_flags, want) << k.rule;
    for (int i = 0; i < k.count; ++i) EXPECT_EQ(g.x[static_cast<std::size_t>(i)], i * k.step) << k.rule;
    std::free(r.glyph_data);
    zi_char_free(c);
  }
  // Negative deltas of -255 and -256.
  ZiChar c = make_char({{{600, 0}, {345, 0}, {89, 0}}});
  zi_hints_free(c.hints);
  // The side bearing equals the smallest x, so nothing is shifted and the deltas are 345 - 600 =
  // -255 and 89 - 345 = -256.
  c.lsb = 89;
  GlyphRecord r{};
  Parsed g = encode(c, r);
  EXPECT_EQ(g.x, (std::vector<int>{600, 345, 89}));
  EXPECT_EQ(g.flags[1], 0x23) << "-255: short, negative";
  EXPECT_EQ(g.flags[2], 0x21) << "-256: a word";
  std::free(r.glyph_data);
  zi_char_free(c);
}

TEST(GlyphRecordBytes, RunsAreCutAt255Repeats) {
  std::vector<testing::P> pts;
  for (int i = 0; i < 300; ++i) pts.push_back({static_cast<float>(i * 2), 0});
  ZiChar c = make_char({pts});
  zi_hints_free(c.hints);
  c.lsb = 0;
  GlyphRecord r{};
  Parsed g = encode(c, r);
  ASSERT_TRUE(g.ok);
  // After the first point 299 equal flags follow. One count byte covers at most 1 + 255 = 256 of
  // them, and the remaining 43 are written as 0x3B and 42.
  EXPECT_EQ(g.raw_flags, (std::vector<std::uint8_t>{0x31, 0x3B, 255, 0x3B, 42}));
  EXPECT_EQ(g.x.back(), 598);
  std::free(r.glyph_data);
  zi_char_free(c);
}

TEST(GlyphRecordBytes, EmptyAndOnePointCharacters) {
  ZiChar none;
  zi_char_init(none);
  GlyphRecord r{};
  // A value other than 0 shows that the encoder resets the side bearing of an empty glyph instead
  // of leaving it alone.
  r.lsb = 5;
  EXPECT_EQ(encode_tt_glyph(plain_cv({}, {}), none, false, r), 0);
  EXPECT_EQ(r.glyph_data, nullptr);
  EXPECT_EQ(r.glyph_length, 0);
  EXPECT_EQ(r.lsb, 0);
  EXPECT_EQ(r.contour_count, 0);
  // One converted point: no contour, an empty glyph.
  ZiChar src = make_char({{{120, 40}}});
  // Cuts the character down to a single point by hand, with a contour that both starts and ends at
  // point 0.
  src.points.count = 1;
  src.contours.count = 1;
  src.contours.last[0] = 0;
  ZiChar tt;
  zi_char_init(tt);
  std::vector<std::uint32_t> table;
  ASSERT_EQ(prepare_tt_char(src, 70.f, 2.f, tt, table), 0);
  EXPECT_EQ(tt.points.count, 1);
  EXPECT_EQ(tt.contours.count, 0) << "one point makes no contour";
  // The point itself survives, scaled by 2 from 120 to 240; only the contour is dropped.
  EXPECT_FLOAT_EQ(tt.points.x[0], 240.f);
  GlyphRecord one{};
  EXPECT_EQ(encode_tt_glyph(plain_cv({}, {}), tt, false, one), 0);
  EXPECT_EQ(one.glyph_length, 0);
  EXPECT_EQ(one.lsb, 0);
  zi_char_free(src);
  zi_char_free(tt);
}

TEST(GlyphRecordBytes, ContourOfAClosingPointAloneIsLeftOut) {
  // Contour 0 is points 0..3 (closing 3), contour 1 a lone point 4,
  // contour 2 points 5..8 (closing 8): the record has two contours.
  ZiChar c = make_char({{{0, 0}, {100, 0}, {50, 80}}, {{200, 0}, {300, 0}, {250, 80}}});
  zi_hints_free(c.hints);
  // Insert the lone contour by hand between the two.
  c.points.code.insert(c.points.code.begin() + 4, 12);
  // The three point arrays run in parallel, so each one needs the insertion at the same position,
  // and the count and capacity have to follow.
  c.points.x.insert(c.points.x.begin() + 4, 500.f);
  c.points.y.insert(c.points.y.begin() + 4, 500.f);
  c.points.count = 9;
  c.points.capacity = static_cast<std::uint32_t>(c.points.code.size());
  c.contours.count = 3;
  // These are the closing points after the insertion: the second triangle moved from 4..7 to 5..8.
  c.contours.last[0] = 3;
  c.contours.last[1] = 4;
  c.contours.last[2] = 8;
  GlyphRecord r{};
  Parsed g = encode(c, r);
  ASSERT_TRUE(g.ok);
  EXPECT_EQ(g.contours, 2);
  // Each triangle keeps three points without its closing one. The lone point is gone as well, so
  // the numbering continues at 3 with no gap.
  EXPECT_EQ(g.ends, (std::vector<int>{2, 5}));
  EXPECT_EQ(r.contour_count, 2);
  EXPECT_EQ(r.point_count, 6);
  EXPECT_EQ(g.x.back(), 250);
  std::free(r.glyph_data);
  zi_char_free(c);
}

TEST(GlyphRecordBytes, DamagedContourTablesAreRefused) {
  ZiChar c = make_char({{{0, 0}, {100, 0}, {100, 100}}});
  // The character has only points 0 to 3, the last being the closing point.
  c.contours.last[0] = 9;   // past the points
  GlyphRecord r{};
  EXPECT_EQ(encode_tt_glyph(plain_cv({}, {}), c, false, r), kTtBadValue);
  EXPECT_EQ(r.glyph_data, nullptr);
  // The contour table is repaired first, so that the second refusal can only come from the
  // coordinate.
  c.contours.last[0] = 3;
  c.points.x[1] = 40000;    // beyond the 16-bit deltas
  EXPECT_EQ(encode_tt_glyph(plain_cv({}, {}), c, false, r), kTtBadValue);
  EXPECT_EQ(r.glyph_length, 0);
  zi_char_free(c);
}

// A ZK square of 15000-unit design with one hint of each shape, scaled to
// 2048 units.
ZiChar zk_square() {
  ZiChar c = make_char({{{1000, 0}, {9000, 0}, {9000, 7000}, {1000, 7000}}});
  c.advance = 10000;
  c.lsb = 1000;
  c.scale = 1;
  hint(c, ABSHORIZLINE, {0});
  // Point 3, at the top left, is placed from point 0 with stem 0. The vertical hint below does the
  // same for point 1, at the bottom right.
  hint(c, RELHORIZLINE, {3, 0, 0});
  hint(c, ABSVERTLINE, {0});
  hint(c, RELVERTLINE, {1, 0, 0});
  return c;
}

TEST(Preparation, QuadraticOutlineMetricsAndHints) {
  ZiChar src = zk_square();
  ZiChar tt;
  zi_char_init(tt);
  std::vector<std::uint32_t> table;
  const float scale = 2048.f / 15000.f;
  ASSERT_EQ(prepare_tt_char(src, 70.f, scale, tt, table), 0);
  ASSERT_EQ(tt.contours.count, 1);
  const int n = tt.points.count;
  EXPECT_EQ(tt.contours.last[0], n - 1);
  EXPECT_EQ(tt.points.code[0], 12);
  EXPECT_EQ(tt.points.x[static_cast<std::size_t>(n - 1)], tt.points.x[0]) << "closing point repeats the first";
  for (int i = 0; i < n; ++i) {
    // Every x must already be a whole number, since the metrics below are checked against rounded
    // coordinates.
    EXPECT_EQ(tt.points.x[static_cast<std::size_t>(i)], std::round(tt.points.x[static_cast<std::size_t>(i)]));
  }
  EXPECT_EQ(tt.xmin, 137.f);   // round(1000 * 0.13653)
  EXPECT_EQ(tt.xmax, 1229.f);
  EXPECT_EQ(tt.ymax, 956.f);
  EXPECT_EQ(tt.advance, 1365.f);
  EXPECT_EQ(tt.lsb, 137.f);
  // The extent is the difference of the rounded edges, 1229 - 137.
  EXPECT_EQ(tt.extent, 1092.f);
  // Derived from the rounded values, 1365 - 137 - 1092 = 136. Scaling the source bearing of 1000
  // directly would give 136.53 and round to 137, and the parts would no longer add up to the
  // advance.
  EXPECT_EQ(tt.rsb, 136.f);
  EXPECT_EQ(tt.scale, 1);
  ASSERT_TRUE(tt.hints);
  const ZiHintList& rel = (*tt.hints)[RELHORIZLINE - 1];
  ASSERT_EQ(rel.count, 1);
  // The hint points follow their source points.
  EXPECT_EQ(tt.points.y[static_cast<std::size_t>(rel.entries[0])], 956.f);
  EXPECT_EQ(tt.points.y[static_cast<std::size_t>(rel.entries[1])], 0.f);
  EXPECT_EQ(rel.entries[2], 0) << "the stem index is copied";
  // The table has one entry for each point of the converted character.
  ASSERT_EQ(table.size(), static_cast<std::size_t>(n));
  // A glyph record comes out of it, with a program.
  auto cv = plain_cv({{956, 0}, {0, 2}}, {{137, 0}});
  GlyphRecord r{};
  Parsed g = encode(tt, r, cv);
  ASSERT_TRUE(g.ok);
  EXPECT_GT(g.instructions.size(), 4u);
  EXPECT_EQ(r.instruction_size, g.instructions.size());
  std::free(r.glyph_data);
  zi_char_free(src);
  zi_char_free(tt);
}

TEST(Preparation, EditableModeWritesTextNotInstructions) {
  ZiChar src = zk_square();
  ZiChar tt;
  zi_char_init(tt);
  std::vector<std::uint32_t> table;
  ASSERT_EQ(prepare_tt_char(src, 70.f, 0.1f, tt, table), 0);
  ControlValueLists cv;
  zi_pairs_grow(cv_heights(cv), 28);
  // Growing a list makes room but the number of entries in use is set separately, so both steps
  // are needed before the encoder sees them.
  cv_heights(cv).count = 28;
  zi_pairs_grow(cv_stems(cv), 93);
  cv_stems(cv).count = 93;
  GlyphRecord r{};
  // The true argument selects editable mode: the hints come back as text in talk and the glyph
  // record carries no instructions.
  ASSERT_EQ(encode_tt_glyph(cv, tt, true, r), 0);
  Parsed g = parse(r.glyph_data, static_cast<std::size_t>(r.glyph_length));
  ASSERT_TRUE(g.ok);
  EXPECT_TRUE(g.instructions.empty());
  ASSERT_NE(r.talk, nullptr);
  // The string is built from pointer and length, so the search doesn't rely on a terminating zero.
  EXPECT_NE(std::string(r.talk, static_cast<std::size_t>(r.talk_length)).find("YAnchor("), std::string::npos);
  std::free(r.glyph_data);
  // The text is a second buffer beside the glyph data, and the caller has to free both.
  std::free(r.talk);
  zi_char_free(src);
  zi_char_free(tt);
}

}  // namespace
}  // namespace orl::truetype
