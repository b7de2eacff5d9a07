// A whole real font through the record files: the outlines of Latin Modern
// Roman (Type 1, read by fontTools) written as a BE font in record mode,
// read back exactly, labelled as ZK and written and read as a ZK font.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <sstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fontfiles/be_to_zk.h"
#include "fontfiles/geometry.h"
#include "fontfiles/record_font.h"
#include "test_support.h"

using namespace orl::rws;

namespace {

const char* kFont = "/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb";
const char* kPython = "/usr/bin/python3";


std::vector<Character> read_glyphs(const std::string& text) {
  std::vector<Character> glyphs;
  std::istringstream in(text);
  std::string op;
  float sx = 0, sy = 0;
  while (in >> op) {
    if (op == "G") {
      int number, advance;
      in >> number >> advance;
      glyphs.emplace_back();
      glyphs.back().header[kSlotNumber] = static_cast<float>(number);
      glyphs.back().header[kSlotAdvance] = static_cast<float>(advance);
    } else if (op == "M") {
      in >> sx >> sy;
      glyphs.back().add(12, sx, sy);
    } else if (op == "L") {
      float x, y;
      in >> x >> y;
      glyphs.back().add(13, x, y);
    } else if (op == "C") {
      float p[6];
      for (float& v : p) in >> v;
      glyphs.back().add(14, p[0], p[1]);
      glyphs.back().add(14, p[2], p[3]);
      glyphs.back().add(15, p[4], p[5]);
    } else if (op == "Z") {
      Character& g = glyphs.back();
      if (g.x.back() != sx || g.y.back() != sy) g.add(13, sx, sy);  // the closing line
    }
  }
  return glyphs;
}

// The BE outline as a polyline: straight segments as they are, cubics in
// 32 pieces.
struct Polyline {
  std::vector<float> x, y;   // piece ends
  std::vector<char> joins;   // 1: piece k runs from point k - 1 to point k
  explicit Polyline(const Character& be) {
    for (int k = 0; k < be.size(); ++k) {
      bool cubic = k + 2 < be.size() && be.codes[k] == 14 && be.codes[k + 1] == 14;
      if (cubic && k >= 1) {
        int i = k;  // segment at the anchor before (1-based index k)
        for (int s = 1; s <= 32; ++s) {
          float t = s / 32.0f, px, py;
          bezier_point(be.x.data(), be.y.data(), &i, &t, &px, &py);
          x.push_back(px);
          y.push_back(py);
          joins.push_back(1);
        }
        k += 2;
        continue;
      }
      x.push_back(be.x[k]);
      y.push_back(be.y[k]);
      joins.push_back(be.codes[k] == 12 ? 0 : 1);
    }
  }
  float distance(float px, float py) const {
    float best = 1e30f;
    for (std::size_t k = 0; k < x.size(); ++k) {
      if (!joins[k] || k == 0) {
        best = std::min(best, std::hypot(px - x[k], py - y[k]));
        continue;
      }
      float ax = x[k - 1], ay = y[k - 1], dx = x[k] - ax, dy = y[k] - ay;
      float len2 = dx * dx + dy * dy;
      float t = len2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0f, 1.0f) : 0.0f;
      best = std::min(best, std::hypot(px - (ax + t * dx), py - (ay + t * dy)));
    }
    return best;
  }
};

}  // namespace

TEST(RealFont, LatinModernThroughBeAndZkFonts) {
  if (::access(kFont, R_OK) != 0 || ::access(kPython, X_OK) != 0) GTEST_SKIP() << "lmodern or python3 missing";
  std::string text;
  ASSERT_TRUE(orl::test::run_capture({kPython, std::string(ORL_TEST_DIR) + "/lm_outlines.py", kFont}, &text));
  const std::vector<Character> glyphs = read_glyphs(text);
  ASSERT_GT(glyphs.size(), 800u);  // enough to make the header move the records

  orl::test::ScratchDir d;
  const std::string be_path = d.file("lmr10.be"), zk_path = d.file("lmr10.zk");
  {
    RecordFont f(80, 30000);
    ASSERT_EQ(f.create(be_path, "LMR10", "be"), 0);
    ASSERT_EQ(f.save(), 0);
    ASSERT_EQ(f.close(), 0);
    ASSERT_EQ(f.open(be_path, false, true), 0);
    for (const Character& g : glyphs) {
      Character c = g;
      int n = c.number();
      ASSERT_EQ(f.be("NEW  ", &n, c, true), 0) << n;
    }
    ASSERT_EQ(f.save(), 0);
  }
  RecordFont be(81, 30000), zk(82);
  ASSERT_EQ(be.open(be_path, true), 0);
  EXPECT_EQ(be.mode(), 'b');  // the font is larger than the buffer
  ASSERT_EQ(zk.create(zk_path, "LMR10", "zk"), 0);
  int n = -1;
  std::size_t seen = 0;
  std::vector<Character> labelled;
  Character c;
  while (be.be("NEXT ", &n, c, true) == 0) {
    ASSERT_LT(seen, glyphs.size());
    const Character& g = glyphs[seen++];
    ASSERT_EQ(n, g.number());
    ASSERT_EQ(c.codes, g.codes) << n;
    ASSERT_EQ(c.x, g.x) << n;
    ASSERT_EQ(c.y, g.y) << n;
    EXPECT_EQ(c.header[kSlotAdvance], g.header[kSlotAdvance]);
    if (c.size() == 0) continue;
    // Label as ZK: every ZK point lies on the BE outline, every contour
    // starts with 12.
    Character z;
    z.header = c.header;
    z.header[kSlotXMin] = 0;
    std::vector<std::int16_t> zc(3 * c.size() + 100);
    std::vector<float> zx(zc.size()), zy(zc.size());
    int cap = static_cast<int>(zc.size()), count = 0, st = 0;
    float f1 = 1.0f;
    Character before = c;
    be_points_to_zk(c.dir.data(), &f1, c.codes.data(), c.x.data(), c.y.data(), zc.data(), zx.data(), zy.data(), &cap,
                    &count, &st);
    ASSERT_EQ(st, 0) << n;
    ASSERT_GT(count, 0);
    EXPECT_EQ(zc[0], 12);
    const Polyline outline(before);
    for (int k = 0; k < count; ++k) {
      EXPECT_LT(outline.distance(zx[k], zy[k]), 1.5f) << "glyph " << n << " point " << k << " at " << zx[k] << "," << zy[k] << " code " << zc[k];
      z.add(zc[k], zx[k], zy[k]);
    }
    int num = n;
    ASSERT_EQ(zk.zk("NEW  ", &num, z), 0) << n;
    labelled.push_back(z);
  }
  EXPECT_EQ(seen, glyphs.size());
  ASSERT_EQ(zk.save(), 0);
  ASSERT_EQ(zk.close(), 0);
  RecordFont back(83);
  ASSERT_EQ(back.open(zk_path, true), 0);
  n = -1;
  std::size_t k = 0;
  while (back.zk("NEXT ", &n, c) == 0) {
    ASSERT_LT(k, labelled.size());
    const Character& z = labelled[k++];
    ASSERT_EQ(c.codes, z.codes) << n;
    for (int p = 0; p < c.size(); ++p) {
      ASSERT_NEAR(c.x[p], z.x[p], 0.5f) << n;  // whole units on file
      ASSERT_NEAR(c.y[p], z.y[p], 0.5f) << n;
    }
  }
  EXPECT_EQ(k, labelled.size());
}
