// Pins every record the TrueType import writes for DejaVu Sans, into BE at
// 2048 units and into ZK at 15000, with the improvement passes on: a digest
// over each stored character (header words but the dates, directory, codes
// and coordinates) read back in number order. A change of speed must leave
// these digests as they are; a deliberate change of the import's results
// updates them (the metrics rounded to the nearest unit, a glyph placed by
// its hmtx side bearing and crossing contours no longer taken as holes did;
// the ZK labelling refit as the BE to ZK conversion refits its own gave
// 1,054 characters more curve points, 2,772 in all: the largest gap between
// a character's ZK curve and its quadratics fell from 13.6 units at 1000 an
// em to 1.04, and none grew).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fontfiles/char_record.h"
#include "fontfiles/record_font.h"
#include "fontfiles/tests/test_support.h"
#include "import/impimp.h"
#include "import/truetype/ttf2bezk.h"

namespace {

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Fnv {
  std::uint64_t h = 1469598103934665603ull;
  void bytes(const void* p, std::size_t n) {
    auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  template <class T>
  void value(T v) {
    bytes(&v, sizeof v);
  }
};

struct Digest {
  int characters = 0;
  std::uint64_t hash = 0;
};

Digest digest_of(const std::string& path, bool zk) {
  orl::rws::RecordFont font(13);
  EXPECT_EQ(font.open(path, true), 0);
  Fnv f;
  Digest d;
  orl::rws::Character c;
  int number = -1;
  while ((zk ? font.zk("NEXT", &number, c) : font.be("NEXT", &number, c, true)) == 0) {
    ++d.characters;
    f.value(number);
    for (int i = 0; i < orl::rws::kCharHeaderSlots; ++i)
      if (i != orl::rws::kSlotDate1 && i != orl::rws::kSlotDate2) f.value(c.header[i]);
    f.value(c.dir.size());
    f.bytes(c.dir.data(), c.dir.size() * sizeof c.dir[0]);
    f.value(c.codes.size());
    f.bytes(c.codes.data(), c.codes.size() * sizeof c.codes[0]);
    f.bytes(c.x.data(), c.x.size() * sizeof c.x[0]);
    f.bytes(c.y.data(), c.y.size() * sizeof c.y[0]);
  }
  d.hash = f.h;
  return d;
}

// Imports DejaVu Sans into `fmt` at `units` with the passes on; the digest
// of what was stored, as 16 hex digits.
std::string imported_digest(int units, const char* fmt) {
  impimp_set_identity(0);
  orl::test::ScratchDir dir;
  const std::string target = dir.file(std::string("d.") + fmt);
  char format[3] = {fmt[0], fmt[1], 0};
  EXPECT_EQ(ttf2bezk(kDejaVu.c_str(), target.c_str(), "", "", "", units, format, nullptr), 1);
  Digest d = digest_of(target, fmt[0] == 'z');
  EXPECT_EQ(d.characters, 6253);
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(d.hash));
  return hex;
}

TEST(Ttf2bezkDigest, DejaVuIntoBeWithThePassesOn) { EXPECT_EQ(imported_digest(2048, "be"), "c29e88c0d6f9a836"); }

TEST(Ttf2bezkDigest, DejaVuIntoZkWithThePassesOn) { EXPECT_EQ(imported_digest(15000, "zk"), "5adf012569f152ae"); }

}  // namespace

#include <vector>

#include "import/truetype/contour_directory.h"
#include "import/truetype/tests/tt_test_font.h"
#include "outside/contourcheck/import_passes.h"

namespace {

void ignore(int, const char*) {}

// The order and rotation passes mend an outline themselves when no findings
// are to be told, and leave it to the contour checker otherwise: with a
// message procedure (the checker's way) and without it, every DejaVu glyph
// comes out of impimp's three passes the same.
TEST(Ttf2bezkDigest, PassesWithAndWithoutMessagesMendDejaVuAlike) {
  TtTestFont tf(kDejaVu);
  ASSERT_TRUE(tf.f);
  const int cap = kGlyphPointCapacity, dcap = 15700;
  struct Glyph {
    std::vector<std::int16_t> codes, dir;
    std::vector<float> x, y;
    int n = 0;
  };
  static constexpr int kModes[3][3] = {{1, 2, 0}, {3, 2, 0}, {3, 1, 0}};
  std::vector<float> header(600);
  int differing = 0, mended = 0;
  for (int g = 0; g < tf.glyphs(); ++g) {
    if (tf.empty(g)) continue;
    Glyph a{std::vector<std::int16_t>(cap), std::vector<std::int16_t>(dcap), std::vector<float>(cap),
            std::vector<float>(cap)};
    a.n = tf.be_points(g, g, 2048, a.codes.data(), a.x.data(), a.y.data(), header.data(), a.dir.data());
    ASSERT_GT(a.n, 0) << "glyph " << g;
    int st = 0, dc = dcap;
    be_contour_directory(a.codes.data(), a.x.data(), a.y.data(), &a.n, a.dir.data(), &dc, &st);
    Glyph b = a;
    const Glyph before = a;
    for (const auto& m : kModes) {
      ASSERT_EQ(contourcheck::improve_imported_outline(contourcheck::Format::BE, &a.n, a.codes.data(), a.x.data(),
                                                       a.y.data(), cap, a.dir.data(), dcap, 3.0f, m[0], m[1], m[2],
                                                       nullptr),
                0);
      ASSERT_EQ(contourcheck::improve_imported_outline(contourcheck::Format::BE, &b.n, b.codes.data(), b.x.data(),
                                                       b.y.data(), cap, b.dir.data(), dcap, 3.0f, m[0], m[1], m[2],
                                                       ignore),
                0);
    }
    const bool same = a.n == b.n && a.codes == b.codes && a.x == b.x && a.y == b.y && a.dir == b.dir;
    differing += !same;
    EXPECT_TRUE(same) << "glyph " << g;
    mended += a.n != before.n || a.codes != before.codes || a.x != before.x || a.y != before.y;
  }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(mended, 100);  // holes before their outer contours, among others
}

}  // namespace
