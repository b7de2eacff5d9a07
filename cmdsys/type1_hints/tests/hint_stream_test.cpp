// Hint arrays, the external byte stream and its decoder.
#include "cmdsys/type1_hints/hint_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmdsys/terminal.h"
#include "cmdsys/type1_hints/tests/hint_support.h"

namespace orl::type1 {
namespace {

using test::make_char;

struct Pt {
  std::int16_t code;
  float x, y;
};

std::unique_ptr<ZiChar> char_of(const std::vector<Pt>& pts) {
  std::vector<std::int16_t> c;
  std::vector<float> x, y;
  for (const Pt& p : pts) {
    c.push_back(p.code);
    x.push_back(p.x);
    y.push_back(p.y);
  }
  return make_char(c, x, y);
}

struct Packed {
  int status;
  std::vector<std::uint8_t> bytes;  // the stream, pad byte included
  std::vector<HintPoint> records;
};

Packed pack(ZiChar& c, std::size_t capacity = 4096) {
  HintArrays a;
  StemRefList h, v;
  get_hint_arrays(c, a, 1, h, v);
  const int n = static_cast<int>(a.codes.size());
  std::vector<std::uint8_t> s(capacity, 0xEE);
  std::vector<std::int16_t> xo(n), yo(n);
  Packed r;
  r.status = intbs2extbs(a.x.data(), a.y.data(), a.flags.data(), a.refs.data(), n, s.data(), s.size(), -4,
                         n > 251 ? 2 : 0, xo.data(), yo.data());
  if (r.status != 0) return r;
  int len = static_cast<std::uint16_t>(orl::stems::peek_short(s.data()));
  r.bytes.assign(s.begin(), s.begin() + len + (len & 1));
  r.records.assign(n, HintPoint{});
  UnpackState st;
  unpack_outline_points(s.data(), r.records.data(), st, n, 4, len);
  return r;
}

// A closed square contour starting at (x, y), side d, points 12 13 13 13 13.
std::vector<Pt> square(float x, float y, float d) {
  return {{12, x, y}, {13, x + d, y}, {13, x + d, y + d}, {13, x, y + d}, {13, x, y}};
}

TEST(HintStream, EmptyAndOnePointCharacters) {
  auto empty = char_of({});
  Packed e = pack(*empty);
  EXPECT_EQ(e.status, 0);
  EXPECT_EQ(e.bytes, (std::vector<std::uint8_t>{2, 0}));  // only the length

  auto one = char_of({{12, 10, 20}});
  Packed o = pack(*one);
  EXPECT_EQ(o.status, 0);
  // 255, flag "dx absent", dy 20; the odd length 5 is followed by a pad byte.
  EXPECT_EQ(o.bytes, (std::vector<std::uint8_t>{5, 0, 255, 0x01, 20, 0}));
  ASSERT_EQ(o.records.size(), 1u);
  EXPECT_EQ(o.records[0].code, 12);
  EXPECT_EQ(o.records[0].y, 20);
}

TEST(HintStream, OffsetsBeyondOneByteAndNegativeOffsetsRoundTrip) {
  auto c = char_of({{12, 100, -300}, {13, 400.4f, -300}, {13, 400.5f, 700}, {13, 100, 700}, {13, 100, -300}});
  Packed p = pack(*c);
  ASSERT_EQ(p.status, 0);
  // First entry: dx 0 (x less the smallest x), dy -300 (two bytes, negative).
  EXPECT_EQ(p.bytes[2], 255);
  EXPECT_EQ(p.bytes[3], 0x01 | 0x08 | 0x20);
  const std::int16_t want[][3] = {{12, 0, -300}, {13, 300, -300}, {13, 301, 700}, {13, 0, 700}, {-1, 0, -300}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(p.records[i].code, want[i][0]) << i;
    EXPECT_EQ(p.records[i].x, want[i][1]) << i;  // 400.5 rounds half away to 401
    EXPECT_EQ(p.records[i].y, want[i][2]) << i;
  }
  EXPECT_EQ(p.records[2].dy, 1000);
  EXPECT_EQ(p.records[3].dx, -301);
  EXPECT_EQ(p.records[4].dx, 0);  // end records keep 0
}

TEST(HintStream, ContourEndingInACubicIsClosedAtItsStart) {
  // Second contour: start, line, cubic back to the start.
  std::vector<Pt> pts = square(0, 0, 100);
  std::vector<Pt> second = {{12, 200, 0}, {13, 300, 0}, {14, 300, 50}, {14, 250, 100}, {15, 200, 0}};
  pts.insert(pts.end(), second.begin(), second.end());
  auto c = char_of(pts);
  Packed p = pack(*c);
  ASSERT_EQ(p.status, 0);
  // Stream: the two control points are the last entries (flag 0x80).
  std::size_t len = static_cast<std::uint16_t>(orl::stems::peek_short(p.bytes.data()));
  EXPECT_TRUE(p.bytes[len - 3] & 0x80 || p.bytes[len - 2] & 0x80);
  const std::int16_t codes[] = {12, 13, 13, 13, -1, 12, 13, 14, 14, -1};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(p.records[i].code, codes[i]) << i;
  EXPECT_EQ(p.records[9].x, 200);
  EXPECT_EQ(p.records[9].y, 0);
  EXPECT_EQ(p.records[5].x, 200);  // the start is placed relative to the start before it
  EXPECT_EQ(p.records[8].x, 250);
}

TEST(HintStream, ZoneMarkOnAStartTravelsThroughTheClosingPoint) {
  auto c = char_of(square(0, 0, 100));
  test::add_hint(*c, RELCURVFOGL, {0, 2});  // the start, baseline
  HintArrays a;
  StemRefList h, v;
  get_hint_arrays(*c, a, 1, h, v);
  EXPECT_EQ(a.flags[4], kFlagOnCurve | kHintZoneRef);  // moved to the contour's last point
  EXPECT_EQ(a.refs[4], 0xFFFF);
  Packed p = pack(*c);
  ASSERT_EQ(p.status, 0);
  // The start's entry: 255, flag with 0x40, no offsets, hint byte 0x48, zone byte 255.
  EXPECT_EQ(p.bytes[3], 0x01 | 0x02 | 0x40);
  EXPECT_EQ(p.bytes[4], 0x48);
  EXPECT_EQ(p.bytes[5], 255);
  EXPECT_EQ(p.records[0].ref, 255);
  EXPECT_EQ(p.records[4].ref, 0);
}

TEST(HintStream, ReferenceWidthFollowsThePointCount) {
  // A contour of n points (a zigzag), a zone mark on point 3.
  for (int n : {251, 252}) {
    std::vector<Pt> pts;
    for (int i = 0; i < n - 1; ++i) pts.push_back({static_cast<std::int16_t>(i == 0 ? 12 : 13), i * 3.0f, (i % 2) * 40.0f});
    pts.push_back({13, 0, 0});
    auto c = char_of(pts);
    test::add_hint(*c, RELCURVFOGL, {3, 0});
    Packed p = pack(*c);
    ASSERT_EQ(p.status, 0) << n;
    EXPECT_EQ(p.records[3].ref, n <= 251 ? 254 : 0xFFFE) << n;
    // Every later point still decodes in place (the reference took its width).
    EXPECT_EQ(p.records[n - 2].x, (n - 2) * 3) << n;
    EXPECT_EQ(p.records[n - 1].code, -1) << n;
  }
}

TEST(HintStream, HintListEntriesBecomeStemReferences) {
  auto c = char_of(square(0, 0, 100));
  test::add_hint(*c, RELLINEFOGL, {1, 3});   // lower zone
  test::add_hint(*c, RELLINEFOGL, {2, 7});   // unknown line: printed, not taken
  test::add_hint(*c, RELHORIZLINE, {0, 3, 0});
  test::add_hint(*c, RELVERTLINE, {0, 1, 0});
  test::add_hint(*c, RELHORPOINT, {1, 500, 0});  // a point outside the character: skipped
  std::string said;
  orl::cmdsys::terminal_capture(&said);
  HintArrays a;
  StemRefList h, v;
  get_hint_arrays(*c, a, 1, h, v);
  orl::cmdsys::terminal_reset();
  EXPECT_EQ(said, "UNKNOWN FOGL INDEX 7\n");
  ASSERT_EQ(h.count(), 2u);
  EXPECT_EQ(h.pairs[0].first, 1);
  EXPECT_EQ(h.pairs[0].second, 0xFFFC);
  EXPECT_EQ(h.pairs[1].first, 3);  // (p0, p1) becomes (p1, p0)
  EXPECT_EQ(h.pairs[1].second, 0);
  ASSERT_EQ(v.count(), 1u);
  EXPECT_EQ(v.pairs[0].first, 1);
  // Without stems only the arrays are filled.
  get_hint_arrays(*c, a, 0, h, v);
  EXPECT_EQ(h.count(), 0u);
  EXPECT_EQ(a.flags[1], kFlagOnCurve);
  EXPECT_EQ(a.flags[0], 0);
}

TEST(HintStream, BadFlagsReferencesAndRoomAreRefused) {
  std::vector<float> x{0, 10, 10, 0}, y{0, 0, 10, 0};
  std::vector<std::uint8_t> s(64);
  std::vector<std::int16_t> xo(4), yo(4);
  std::string said;
  orl::cmdsys::terminal_capture(&said);
  struct Case {
    std::vector<std::uint16_t> flags;
    std::vector<std::int32_t> refs;
    std::size_t room;
    int status;
  } cases[] = {
      {{0, 0x4000 | 0x0100, 0x4000, 0x4000}, {-1, -1, -1, -1}, 64, 11},       // reserved bits
      {{0x48, 0x4000, 0x4000, 0x4048}, {0xFFFE, -1, -1, 0xFFFF}, 64, 13},     // two zones on one start
      {{0, 0x4048, 0x4000, 0x4000}, {-1, 0x10000, -1, -1}, 64, 15},           // a reference of 0
      {{0, 0x4000, 0x4000, 0x4000}, {-1, -1, -1, -1}, 5, 17},                 // no room
      {{0, 0x4000, 0x4000, 0x4000}, {-1, -1, -1, -1}, 64, 0},
  };
  for (Case& c : cases) {
    int st = intbs2extbs(x.data(), y.data(), c.flags.data(), c.refs.data(), 4, s.data(), c.room, -4, 0, xo.data(),
                         yo.data());
    EXPECT_EQ(st, c.status);
  }
  orl::cmdsys::terminal_reset();
  EXPECT_NE(said.find("intbs2extbs: returning bad status 13"), std::string::npos);
  EXPECT_NE(said.find("intbs2extbs: returning bad status 17"), std::string::npos);
}

TEST(HintStream, DecoderNeverReadsPastTheLength) {
  auto c = char_of(square(0, 0, 300));
  Packed p = pack(*c);
  ASSERT_EQ(p.status, 0);
  int len = static_cast<std::uint16_t>(orl::stems::peek_short(p.bytes.data()));
  // Cut inside the last entry: that point is dropped and its slot closes the contour.
  for (int cut = 3; cut < len; ++cut) {
    std::vector<std::uint8_t> part(p.bytes.begin(), p.bytes.begin() + cut);
    std::vector<HintPoint> rec(5, HintPoint{});
    UnpackState st;
    unpack_outline_points(part.data(), rec.data(), st, 5, 4, cut);
    for (const HintPoint& r : rec) EXPECT_TRUE(r.code == 0 || r.code == 12 || r.code == 13 || r.code == -1);
  }
}

}  // namespace
}  // namespace orl::type1
