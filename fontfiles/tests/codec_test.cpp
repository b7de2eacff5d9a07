// The record codecs and the ZK and BE character access.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <tuple>

#include "fontfiles/be_codec.h"
#include "fontfiles/record_font.h"
#include "fontfiles/rws_status.h"
#include "fontfiles/zk_codec.h"
#include "test_support.h"

using namespace orl::rws;
using orl::test::ScratchDir;

namespace {

// A random ZK character: contours of integer points, closed at their start.
Character random_zk(std::mt19937& rng, int number) {
  // Coordinates are whole numbers from 0 to 20000 in x and from -5000 to 15000 in y, which a float
  // holds exactly, so the round trip can compare with equality. A contour has 4 to 13 points: the
  // start, 2 to 11 random ones and the closing point.
  Character c;
  c.header[kSlotNumber] = static_cast<float>(number);
  std::uniform_int_distribution<int> coord(0, 20000), kind(13, 15), len(3, 12), nc(1, 4);
  float xmin = 1e9f, ymin = 1e9f, xmax = -1e9f, ymax = -1e9f;
  for (int k = nc(rng); k > 0; --k) {
    int n = len(rng);
    float x0 = static_cast<float>(coord(rng)), y0 = static_cast<float>(coord(rng)) - 5000;
    c.add(12, x0, y0);
    for (int i = 1; i < n; ++i) c.add(static_cast<std::int16_t>(kind(rng)), static_cast<float>(coord(rng)), static_cast<float>(coord(rng)) - 5000);
    c.add(13, x0, y0);
  }
  // The codec takes the minima from the header, so they must be the true bounds of the points; a
  // point below them would be clamped and would not come back equal.
  for (int i = 0; i < c.size(); ++i) {
    xmin = std::min(xmin, c.x[i]);
    xmax = std::max(xmax, c.x[i]);
    ymin = std::min(ymin, c.y[i]);
    ymax = std::max(ymax, c.y[i]);
  }
  // At most 20050, and the round trip expects such characters to be stored at scale 1. A larger
  // width can bring in a scale, which rounds the coordinates.
  c.header[kSlotAdvance] = xmax + 50;
  c.header[kSlotXMin] = xmin;
  c.header[kSlotXMax] = xmax;
  c.header[kSlotYMin] = ymin;
  c.header[kSlotYMax] = ymax;
  return c;
}

// A random BE character: straight segments (anchor 13) and cubics (14, 14,
// 15) from a start point 12, closed at the start.
Character random_be(std::mt19937& rng, int number) {
  Character c;
  c.header[kSlotNumber] = static_cast<float>(number);
  std::uniform_int_distribution<int> coord(-300, 1200), seg(0, 1), len(2, 6);
  // One to three contours, fixed by the number: 80 gives 1 + 80 % 3 = 3.
  for (int k = 1 + (number % 3); k > 0; --k) {
    float x0 = static_cast<float>(coord(rng)), y0 = static_cast<float>(coord(rng));
    c.add(12, x0, y0);
    int n = len(rng);
    for (int i = 0; i < n; ++i) {
      // The last segment, straight or cubic, ends at the start point, so no separate closing point
      // is added.
      bool last = i == n - 1;
      float ex = last ? x0 : static_cast<float>(coord(rng)), ey = last ? y0 : static_cast<float>(coord(rng));
      // A cubic adds three points and a straight segment one, so two to six segments make contours
      // of 3 to 19 points.
      if (seg(rng)) {
        c.add(14, static_cast<float>(coord(rng)), static_cast<float>(coord(rng)));
        c.add(14, static_cast<float>(coord(rng)), static_cast<float>(coord(rng)));
        c.add(15, ex, ey);
      } else {
        c.add(13, ex, ey);
      }
    }
  }
  // The bounds are not filled in here.
  c.header[kSlotAdvance] = 1000;
  return c;
}

}  // namespace

TEST(ZkCodec, RandomCharactersRoundTripInBothModes) {
  for (bool record_mode : {false, true}) {
    ScratchDir d;
    std::string p = d.file("rt.zk");
    // The fixed seed is set anew for each mode, so both modes store the same sixty characters.
    std::mt19937 rng(7);
    std::vector<Character> written;
    {
      RecordFont f(61);
      ASSERT_EQ(f.create(p, "RT", "zk"), 0);
      // Record mode works on a file that exists, so the new font is saved and closed, then opened
      // again with the third argument set.
      if (record_mode) {
        ASSERT_EQ(f.save(), 0);
        f.close();
        ASSERT_EQ(f.open(p, false, true), 0);
        ASSERT_EQ(f.mode(), 'b');
      }
      for (int i = 0; i < 60; ++i) {
        // Numbers 1, 4, 7 up to 178 leave gaps, so NEXT has to step over unused numbers.
        Character c = random_zk(rng, 3 * i + 1);
        int n = c.number();
        ASSERT_EQ(f.zk("WRITE", &n, c), 0);
        written.push_back(c);  // x now relative to the x minimum, as stored
      }
      ASSERT_EQ(f.save(), 0);
    }
    RecordFont f(62);
    ASSERT_EQ(f.open(p, true), 0);
    // Starting from -1, NEXT returns the lowest stored number first.
    int n = -1;
    std::size_t i = 0;
    Character c;
    while (f.zk("NEXT ", &n, c) == 0) {
      // Stops the test before the index runs past the written characters, should NEXT return too
      // many.
      ASSERT_LT(i, written.size());
      const Character& w = written[i++];
      EXPECT_EQ(n, w.number());
      ASSERT_EQ(c.size(), w.size());
      EXPECT_EQ(c.codes, w.codes);
      EXPECT_EQ(c.x, w.x);
      EXPECT_EQ(c.y, w.y);
      EXPECT_EQ(c.header[kSlotXMin], 0.0f);
      EXPECT_EQ(c.header[kSlotYMax], w.header[kSlotYMax]);
      EXPECT_EQ(c.header[kSlotScale], 1.0f);
      EXPECT_EQ(directory_contours(c.dir.data()), directory_contours(w.dir.data()));
    }
    // The loop ends at whatever status is not 0, so only this count shows that it reached the end
    // and did not stop at an error.
    EXPECT_EQ(i, written.size());
  }
}

TEST(ZkCodec, ShiftClampAndScale) {
  ScratchDir d;
  RecordFont f(63);
  ASSERT_EQ(f.create(d.file("s.zk"), "S", "zk"), 0);
  Character c;
  c.header[kSlotNumber] = 5;
  // The header's minimum rules the shift, not the points: the second point lies at 22, and 22 - 25
  // = -3 is what gets clamped.
  c.header[kSlotXMin] = 25;
  c.header[kSlotXMax] = 125;
  c.header[kSlotYMin] = 10;
  c.header[kSlotYMax] = 110;
  c.add(12, 25, 10);    // at the y minimum: Y = 1
  c.add(13, 22, 5);     // 3 units left of the x minimum, below the y minimum
  c.add(15, 125, 110);
  c.add(13, 25, 10);
  int n = 5;
  ASSERT_EQ(f.zk("WRITE", &n, c), 0);
  EXPECT_EQ(c.x, (std::vector<float>{0, 0, 100, 0}));  // shifted in the caller's arrays, clamped at 0
  EXPECT_EQ(c.header[kSlotXMin], 0.0f);
  Character r;
  n = 5;
  ASSERT_EQ(f.zk("READ ", &n, r), 0);
  // Y is stored as y - minimum + 1. The top point goes 110 - 10 + 1 = 101 and comes back as 101 -
  // 1 + 10 = 110; the point at 5 would be -4, is stored as 1 and comes back as 10.
  EXPECT_EQ(r.y, (std::vector<float>{10, 10, 110, 10}));  // below the minimum stored as Y = 1
  EXPECT_EQ(r.codes, (std::vector<std::int16_t>{12, 13, 15, 13}));
  // An advance width of 40000 halves the values and the coordinates.
  Character w;
  w.header[kSlotNumber] = 6;
  w.header[kSlotAdvance] = 40000;
  w.header[kSlotYMax] = 1000;
  w.add(12, 0, 0);
  w.add(13, 1001, 1000);
  w.add(13, 0, 0);
  n = 6;
  ASSERT_EQ(f.zk("WRITE", &n, w), 0);
  // The caller's header shows the scaled state after a write: scale 2 and half the width. A read
  // multiplies it back and reports scale 1, so the reader never has to apply the scale.
  EXPECT_EQ(w.header[kSlotScale], 2.0f);
  EXPECT_EQ(w.header[kSlotAdvance], 20000.0f);
  n = 6;
  ASSERT_EQ(f.zk("read ", &n, r), 0);
  EXPECT_EQ(r.header[kSlotAdvance], 40000.0f);
  EXPECT_EQ(r.header[kSlotScale], 1.0f);
  EXPECT_EQ(r.x[1], 1002.0f);  // nint(1001 / 2 + 1) = 502 -> (502 - 1) * 2
}

TEST(ZkCodec, RoMarkersAndSbSequences) {
  // RO: a marker point carries a raw number.
  std::vector<std::int16_t> codes{12, -5, 13, 13}, area(20), dir(20);
  std::vector<float> x{0, 0, 10, 0}, y{0, 17.6f, 10, 0};
  std::array<float, 17> h{};
  // The header's 17 slots are two words of total length, a part of 3 slots from slot 2 and a part
  // of 12 from slot 5: 2 + 3 + 12 = 17. Each part starts with its own length, and slot 7 holds the
  // number of points.
  h[2] = 3;
  h[5] = 12;
  h[7] = 4;
  h[15] = 10;
  int acap = 20, dcap = 20, pcap = 4, st;
  // The last argument is the length of the keyword, 5 for the padded forms and 4 for the bare
  // "read" below.
  rws_code_ro("WRITE", area.data(), &acap, h.data(), dir.data(), &dcap, codes.data(), x.data(), y.data(), &pcap, &st, 5);
  ASSERT_EQ(st, 0);
  // The point area starts with two length words and then holds one pair for each point, so the
  // marker at index 1 is in words 4 and 5. Its x word is 0 and its y is only rounded, 17.6 to 18.
  EXPECT_EQ(area[4], 0);
  EXPECT_EQ(area[5], 18);
  // Separate arrays for the read, so that nothing left over from the input can pass the checks.
  std::vector<std::int16_t> oc(4);
  std::vector<float> ox(4), oy(4);
  rws_code_ro("READ ", area.data(), &acap, h.data(), dir.data(), &dcap, oc.data(), ox.data(), oy.data(), &pcap, &st, 5);
  ASSERT_EQ(st, 0);
  // The code -5 itself is not stored; a marker reads back as -1.
  EXPECT_EQ(oc[1], -1);
  EXPECT_EQ(ox[1], 0.0f);
  EXPECT_EQ(oy[1], 18.0f);
  // SB: no directory; the header's point count rules the decoding.
  std::array<float, 17> hs{};
  hs[2] = 3;
  hs[5] = 12;
  hs[7] = 3;
  std::vector<std::int16_t> sc{14, 14, 14};
  std::vector<float> sx{1, 2, 3}, sy{4, 5, 6};
  pcap = 3;
  rws_code_sb("NEW  ", area.data(), &acap, hs.data(), dir.data(), &dcap, sc.data(), sx.data(), sy.data(), &pcap, &st, 5);
  ASSERT_EQ(st, 0);
  // An empty directory is just its own length, 2 words.
  EXPECT_EQ(dir[0], 0);
  EXPECT_EQ(dir[1], 2);
  // The total length is split in base 2048: 17 header slots, 2 directory words, and 2 + 3 * 2 = 8
  // words of points, together 27.
  EXPECT_EQ(hs[0] * 2048 + hs[1], 17 + 2 + 8);
  rws_code_sb("read", area.data(), &acap, hs.data(), dir.data(), &dcap, oc.data(), ox.data(), oy.data(), &pcap, &st, 4);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(hs[7], 3.0f);
  EXPECT_EQ(ox[2], 3.0f);
  EXPECT_EQ(oy[2], 6.0f);
}

TEST(ZkCodec, TooSmallAreasAndDamagedRecords) {
  std::vector<std::int16_t> codes{12, 13, 13}, area(8), dir(20);
  std::vector<float> x{0, 5, 0}, y{0, 5, 0};
  std::array<float, 17> h{};
  h[2] = 3;
  h[5] = 12;
  h[7] = 3;
  int acap = 7, dcap = 20, pcap = 3, st;
  rws_code_zk("WRITE", area.data(), &acap, h.data(), dir.data(), &dcap, codes.data(), x.data(), y.data(), &pcap, &st, 5);
  // Three points take 2 + 3 * 2 = 8 words, one more than the room given; the same call with room
  // for 8 succeeds.
  EXPECT_EQ(st, 17);  // 8 words needed
  acap = 8;
  rws_code_zk("WRITE", area.data(), &acap, h.data(), dir.data(), &dcap, codes.data(), x.data(), y.data(), &pcap, &st, 5);
  ASSERT_EQ(st, 0);
  // The read takes its input from the area, header and directory that the successful write left,
  // so the write must come first.
  pcap = 2;
  rws_code_zk("READ ", area.data(), &acap, h.data(), dir.data(), &dcap, codes.data(), x.data(), y.data(), &pcap, &st, 5);
  EXPECT_EQ(st, 17);  // 3 points decoded into room for 2
  pcap = 3;
  // Word 7 is the low word of the first contour's point count: two length words, then an entry of
  // six words that ends with the count.
  dir[7] = 300;       // a contour count beyond the stored point area
  rws_code_zk("READ ", area.data(), &acap, h.data(), dir.data(), &dcap, codes.data(), x.data(), y.data(), &pcap, &st, 5);
  EXPECT_NE(st, 0);
  h[2] = 40;          // a part length that would address slots past the header
  rws_code_zk("READ ", area.data(), &acap, h.data(), dir.data(), &dcap, codes.data(), x.data(), y.data(), &pcap, &st, 5);
  EXPECT_EQ(st, 3);
}

TEST(BeCodec, ConicSegmentBecomesTheCubic) {
  ScratchDir d;
  RecordFont f(64);
  ASSERT_EQ(f.create(d.file("c.be"), "C", "be"), 0);
  Character c;
  c.header[kSlotNumber] = 1;
  c.add(12, 0, 0);
  c.add(13, 100, 0);    // tangent intersection
  c.add(14, 0.5f, 99);  // handle ratio in x; its y plays no part
  c.add(15, 100, 100);
  c.add(15, 0, 0);      // straight back: a 15 after an anchor is stored as 13
  int n = 1;
  // Without the fourth argument the write goes the way of rws_char_be, which takes a 13 followed
  // by a 14 and a 15 as a conic. The read back uses the plain way, rwbbe, to show what is stored.
  ASSERT_EQ(f.be("WRITE", &n, c), 0);
  Character r;
  n = 1;
  ASSERT_EQ(f.be("READ ", &n, r, true), 0);
  ASSERT_EQ(r.size(), 5);
  EXPECT_EQ(r.codes, (std::vector<std::int16_t>{12, 14, 14, 15, 13}));
  // Each handle lies two thirds of the way from its end point to the tangent point: 0 + 2/3 * 100
  // = 66.67 in x, and 100 - 2/3 * 100 = 33.33 in y. The record holds 67 and 33, hence the
  // tolerance of half a unit.
  EXPECT_NEAR(r.x[1], 66.67f, 0.5f);  // stored as whole units
  EXPECT_NEAR(r.y[1], 0.0f, 0.5f);
  EXPECT_NEAR(r.x[2], 100.0f, 0.5f);
  EXPECT_NEAR(r.y[2], 33.33f, 0.5f);
  EXPECT_NEAR(c.x[1], 66.666672f, 1e-4);  // the caller's arrays hold the cubic
  EXPECT_NEAR(c.y[2], 33.333328f, 1e-4);
}

TEST(BeCodec, XMinimumAndAnchorCodes) {
  ScratchDir d;
  RecordFont f(65);
  ASSERT_EQ(f.create(d.file("x.be"), "X", "be"), 0);
  Character c;
  c.header[kSlotNumber] = 2;
  c.add(12, 40, 0);
  c.add(15, 140, 0);    // after a straight segment: stored as 13
  c.add(14, 160, 50);
  c.add(14, 160, 80);
  c.add(15, 140, 100);  // after a control point: keeps 15
  c.add(13, 40, 0);
  int n = 2;
  // Written plain, so x is not shifted on the way in. The two reads below decode the same record
  // and differ only in what they do with its x minimum.
  ASSERT_EQ(f.be("WRITE", &n, c, true), 0);
  Character plain, front;
  n = 2;
  ASSERT_EQ(f.be("READ ", &n, plain, true), 0);
  EXPECT_EQ(plain.x[0], 40.0f);  // rwbbe: as written
  // The smallest x is 40 and the header holds it negated. The write worked it out from the points,
  // as the test never sets the slot.
  EXPECT_EQ(plain.header[kSlotXMin], -40.0f);
  EXPECT_EQ(plain.codes, (std::vector<std::int16_t>{12, 13, 14, 14, 15, 13}));
  n = 2;
  ASSERT_EQ(f.be("READ ", &n, front), 0);
  // The header's value is added to x: 40 + (-40) = 0.
  EXPECT_EQ(front.x[0], 0.0f);  // rws_char_be: from the x minimum
  EXPECT_EQ(front.header[kSlotXMin], -40.0f);
  // Small extents: the eight values keep their fractions.
  Character frac;
  frac.header[kSlotNumber] = 3;
  frac.header[kSlotAdvance] = 512.25f;
  frac.add(12, 0, 0);
  frac.add(13, 10, 0);
  frac.add(13, 0, 0);
  std::array<float, 17> h = frac.header;
  n = 3;
  ASSERT_EQ(f.be("NEW  ", &n, frac, true), 0);
  // The check looks at the caller's header after the write, not at a record read back.
  EXPECT_EQ(frac.header[kSlotAdvance], 512.25f);
  (void)h;
}

TEST(BeCodec, RandomCharactersRoundTripThroughRwbbe) {
  ScratchDir d;
  std::string p = d.file("rt.be");
  std::mt19937 rng(11);
  std::vector<Character> written;
  {
    RecordFont f(66);
    ASSERT_EQ(f.create(p, "RT", "be"), 0);
    for (int i = 1; i <= 80; ++i) {
      Character c = random_be(rng, i);
      int n = i;
      ASSERT_EQ(f.be("NEW  ", &n, c, true), 0);
      // Kept after the write, so the comparison is with the arrays as the codec left them.
      written.push_back(c);
    }
    ASSERT_EQ(f.save(), 0);
  }
  RecordFont f(67);
  // Written in whole-file mode and read in record mode, so both must agree on the layout of the
  // file.
  ASSERT_EQ(f.open(p, false, true), 0);
  for (const Character& w : written) {
    Character r;
    int n = w.number();
    ASSERT_EQ(f.be("READ ", &n, r, true), 0);
    ASSERT_EQ(r.size(), w.size());
    // Equality holds because the coordinates are whole numbers and the plain way shifts x neither
    // on writing nor on reading.
    EXPECT_EQ(r.x, w.x) << n;
    EXPECT_EQ(r.y, w.y) << n;
    EXPECT_EQ(r.codes, w.codes) << n;
  }
}

TEST(BeCodec, CnRatioPrecision) {
  // The directory comes in with a point count of 0; the write fills in the count it finds from the
  // codes.
  std::vector<std::int16_t> codes{12, 13, 14, 15, 13}, area(20), dir{0, 8, 0, 0, 1, 0, 0, 0};
  std::vector<float> x{0, 100, 0.5523f, 100, 0}, y{0, 0, 7, 100, 0};
  std::array<float, 17> h{};
  h[2] = 3;
  h[5] = 12;
  h[7] = 5;
  int acap = 20, dcap = 8, pcap = 5, st;
  // The precision is the factor a ratio is multiplied by before it is rounded to a whole word.
  float p = 1000;
  rws_code_cn("WRITE", &p, area.data(), &acap, h.data(), dir.data(), &dcap, codes.data(), x.data(), y.data(), &pcap, &st, 5);
  ASSERT_EQ(st, 0);
  // Point 2 is in words 6 and 7. Its ratio is stored negated, 0.5523 * 1000 rounded to 552, with
  // the negated precision beside it in place of y.
  EXPECT_EQ(area[6], -552);
  EXPECT_EQ(area[7], -1000);
  EXPECT_EQ(dir[7], 5);  // one contour of five points
  std::vector<std::int16_t> oc(5);
  // The 42 is there to show that the read leaves the y of a ratio point alone.
  std::vector<float> ox(5), oy(5, 42);
  rws_code_cn("READ ", &p, area.data(), &acap, h.data(), dir.data(), &dcap, oc.data(), ox.data(), oy.data(), &pcap, &st, 5);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(oc, codes);
  // 552 / 1000 = 0.552: the fourth decimal of 0.5523 is lost at this precision.
  EXPECT_FLOAT_EQ(ox[2], 0.552f);
  EXPECT_EQ(oy[2], 42.0f);  // y of a ratio point unchanged
  EXPECT_EQ(ox[1], 100.0f);
}

TEST(BeCodec, DeleteRunsNoCodecAndPrevDecodesAfterTheCore) {
  ScratchDir d;
  RecordFont f(68);
  ASSERT_EQ(f.create(d.file("d.be"), "D", "be"), 0);
  std::mt19937 rng(3);
  for (int i = 1; i <= 3; ++i) {
    Character c = random_be(rng, i);
    int n = i;
    ASSERT_EQ(f.be("NEW  ", &n, c, true), 0);
  }
  // Stale, oversized arrays would make a decode before the core fail with
  // 17; DEL and PREV must not look at them.
  for (bool plain : {false, true}) {
    Character junk;
    junk.header[kSlotM] = 3;
    // PREV steps down from the number given: 2 to 1 through rws_char_be, then 3 to 2 through
    // rwbbe.
    int n = plain ? 3 : 2;
    EXPECT_EQ(f.be("PREV ", &n, junk, plain), 0);
    EXPECT_EQ(n, plain ? 2 : 1);
    EXPECT_GT(junk.size(), 0);
  }
  Character junk;
  int n = 3;
  EXPECT_EQ(f.be("DEL  ", &n, junk), 0);
  n = 3;
  // Status 18 is the answer for a character that is not there, so the deletion took effect
  // although no points were decoded.
  EXPECT_EQ(f.be("READ ", &n, junk), 18);
}

TEST(ZkCodec, BigEndianFontReadsLikeItsLittleEndianTwin) {
  // The seed fonts: the same three characters little- and big-endian.
  const std::string dir = std::string(ORL_TEST_DIR) + "/fuzz_seeds/";
  RecordFont le(69), be(70);
  ASSERT_EQ(le.open(dir + "three.zk", true), 0);
  ASSERT_EQ(be.open(dir + "three_swapped.zk", true), 0);
  EXPECT_EQ(le.mode(), 's');
  // The capital letter marks a whole-file font whose bytes are swapped; the format is still
  // recognised as zk.
  EXPECT_EQ(be.mode(), 'S');
  EXPECT_EQ(be.format(), "zk");
  // Each font has its own running number, so the comparison inside the loop also checks that both
  // are walked in the same order.
  int a = -1, b = -1, count = 0;
  Character ca, cb;
  while (le.zk("NEXT ", &a, ca) == 0) {
    ASSERT_EQ(be.zk("NEXT ", &b, cb), 0);
    EXPECT_EQ(a, b);
    EXPECT_EQ(ca.codes, cb.codes);
    EXPECT_EQ(ca.x, cb.x);
    EXPECT_EQ(ca.y, cb.y);
    ++count;
  }
  // Without this count the test would pass if the first NEXT failed and the loop never ran.
  EXPECT_EQ(count, 3);
}

namespace {

// The loop (one cubic back to its start) and square of a BE character whose
// caller's directory may disagree with its points.
Character loop_and_square() {
  // Nine points in two contours: four for the loop and five for the square. The tests below rely
  // on these counts and on the square starting at index 4.
  Character c;
  c.header[kSlotNumber] = 7;
  for (auto [k, px, py] : std::vector<std::tuple<std::int16_t, float, float>>{
           {12, 350, 98}, {14, 349, 103}, {14, 354, 98}, {15, 350, 98},
           {12, 100, 0}, {13, 100, 400}, {13, 300, 400}, {13, 300, 0}, {13, 100, 0}})
    c.add(k, px, py);
  return c;
}

}  // namespace

TEST(BeCodec, DirectoryAlwaysCountsThePointsWritten) {
  struct Row {
    const char* rule;
    // The first two words are the total length, 2 + 6 for each contour. An entry holds the start
    // of its points in two words, orientation, nesting, and the point count in two words. In the
    // matching row the second contour starts at 3 + 4 * 2 = 11.
    std::vector<std::int16_t> dir;  // what the caller hands in
  };
  const Row rows[] = {
      {"one contour of one point", {0, 8, 0, 3, 1, 0, 0, 1}},
      {"three contours", {0, 20, 0, 3, 1, 0, 0, 4, 0, 9, 1, 0, 0, 5, 0, 19, -1, 1, 0, 3}},
      {"empty", {0, 2}},
      {"matching, orientation and nesting kept", {0, 14, 0, 3, -1, 1, 0, 4, 0, 11, 1, 0, 0, 5}},
  };
  for (const Row& r : rows) {
    for (bool plain : {true, false}) {
      SCOPED_TRACE(std::string(r.rule) + (plain ? ", rwbbe" : ", rws_char_be"));
      ScratchDir d;
      RecordFont f(67);
      ASSERT_EQ(f.create(d.file("d.be"), "D", "be"), 0);
      // Built anew for each pass, because a write may change the caller's points and codes.
      Character c = loop_and_square();
      // rws_char_be takes a 13 for a conic's tangent point: its straight
      // segments end in 15 (stored as 13 all the same)
      if (!plain)
        for (auto& k : c.codes)
          if (k == 13) k = 15;
      c.dir = r.dir;
      int n = 7;
      ASSERT_EQ(f.be("WRITE", &n, c, plain), 0);
      Character back;
      n = 7;
      // Read back the plain way in both passes, so that only the writer differs.
      ASSERT_EQ(f.be("READ ", &n, back, true), 0);
      ASSERT_EQ(back.size(), 9) << "every point read back";
      ASSERT_EQ(directory_contours(back.dir.data()), 2);
      std::vector<int> counts;
      // The range includes both ends, hence the + 1.
      for (auto cr : contours(back.dir.data())) counts.push_back(cr.last - cr.first + 1);
      EXPECT_EQ(counts, (std::vector<int>{4, 5}));
      EXPECT_EQ(back.codes[4], 12);
      // Index 6 is the corner (300, 400) and index 8 the closing point (100, 0). The difference of
      // 200 holds whether or not x was shifted.
      EXPECT_EQ(back.x[6] - back.x[8], 200.0f);  // the square closed at its start
      EXPECT_EQ(back.y[6], 400.0f);
      // Only the matching row has 14 words; its orientation and nesting can be kept because its
      // contours agree with the points.
      if (r.dir.size() == 14) {
        EXPECT_EQ(back.dir[4], -1);  // the caller's orientation and nesting
        EXPECT_EQ(back.dir[5], 1);
      }
    }
  }
}

TEST(BeCodec, RecordWhoseCountsDisagreeIsNotReadInPart) {
  // A record of nine points, decoded with directories that do not add up.
  Character c = loop_and_square();
  std::vector<std::int16_t> area(64), dir{0, 14, 0, 3, 1, 0, 0, 4, 0, 11, 1, 0, 0, 5};
  // The vector is enlarged after its values are set, so that it really has the room that dcap
  // promises.
  dir.resize(64);
  std::array<float, 17> h = c.header;
  int acap = 64, dcap = 64, pcap = 64, st = -1;
  // The codec is called directly, without a font, so the encoded area stays at hand and can be
  // decoded with other directories.
  rwbbe_code("WRITE", area.data(), &acap, h.data(), dir.data(), &dcap, c.codes.data(), c.x.data(), c.y.data(),
             &pcap, &st, 5);
  ASSERT_EQ(st, 0);
  struct Row {
    const char* rule;
    std::vector<std::int16_t> dir;
    int point_cap, status;
  };
  // The record has 4 + 5 = 9 points. In the third row the counts add up to 13, in the fourth the
  // length 15 is not 2 plus a multiple of 6, and in the last the counts agree but there is room
  // for only 8.
  const Row rows[] = {
      {"counts as written", {0, 14, 0, 3, 1, 0, 0, 4, 0, 11, 1, 0, 0, 5}, 64, 0},
      {"one contour of one point: five points unread", {0, 8, 0, 3, 1, 0, 0, 1}, 64, kReadError},
      {"counts beyond the point area", {0, 14, 0, 3, 1, 0, 0, 4, 0, 11, 1, 0, 0, 9}, 64, kReadError},
      {"length not of whole entries", {0, 15, 0, 3, 1, 0, 0, 4, 0, 11, 1, 0, 0, 5}, 64, kReadError},
      {"more points than the caller's arrays hold", {0, 14, 0, 3, 1, 0, 0, 4, 0, 11, 1, 0, 0, 5}, 8, kNoRoom},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.rule);
    std::vector<std::int16_t> d = r.dir;
    d.resize(64);
    // A fresh header for each row, since the decoder may write to the one it gets.
    std::array<float, 17> hr = h;
    // -7 is not a code of the record, so finding it still in place shows that the decoder wrote
    // nothing there.
    std::vector<std::int16_t> codes(64, -7);
    std::vector<float> x(64), y(64);
    int cap = r.point_cap;
    // Both decoders share one signature and must give the same status, so the checks are made
    // before points are written.
    for (auto code : {rwbbe_code, rws_code_be}) {
      st = -1;
      code("READ ", area.data(), &acap, hr.data(), d.data(), &dcap, codes.data(), x.data(), y.data(), &cap, &st, 5);
      EXPECT_EQ(st, r.status);
      if (r.status != 0) EXPECT_EQ(codes[0], -7) << "nothing decoded";
    }
  }
}
