// Contour identification: afident on synthetic outlines and on the
// composite glyphs of DejaVu Sans, atmfil's statuses and messages, and the
// measures and scoring rules it rests on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "outline/afident.h"
#include "outline/afident_measures.h"
#include "outline/tests/curves_support.h"

namespace {

using namespace orl::outline;
using namespace orl::outline::testing;

// Outline indexed from 0, as afident takes it.
struct Shape {
  std::vector<int16_t> codes;
  std::vector<float> x, y;
  int32_t n() const { return static_cast<int32_t>(codes.size()); }
  // A closed rectangle of 5 points (the last on the first).
  Shape& rect(float x0, float y0, float w, float h) {
    const float px[5] = {x0, x0 + w, x0 + w, x0, x0};
    const float py[5] = {y0, y0, y0 + h, y0 + h, y0};
    for (int i = 0; i < 5; ++i) {
      codes.push_back(i == 0 ? 12 : 13);
      x.push_back(px[i]);
      y.push_back(py[i]);
    }
    return *this;
  }
  // A closed polygon of `points` points on an ellipse (the last on the first).
  Shape& ellipse(float cx, float cy, float rx, float ry, int points) {
    for (int i = 0; i < points; ++i) {
      double a = 2 * M_PI * i / (points - 1);
      codes.push_back(i == 0 ? 12 : 14);
      x.push_back(i == points - 1 ? x[x.size() - i] : static_cast<float>(cx + rx * std::cos(a)));
      y.push_back(i == points - 1 ? y[y.size() - i] : static_cast<float>(cy + ry * std::sin(a)));
    }
    return *this;
  }
  Shape moved(float dx, float dy) const {
    Shape s = *this;
    for (auto& v : s.x) v += dx;
    for (auto& v : s.y) v += dy;
    return s;
  }
  Shape& append(const Shape& o) {
    codes.insert(codes.end(), o.codes.begin(), o.codes.end());
    x.insert(x.end(), o.x.begin(), o.x.end());
    y.insert(y.end(), o.y.begin(), o.y.end());
    return *this;
  }
};

struct Identified {
  int16_t status = -1;
  float dx = 1e9f, dy = 1e9f;
  std::vector<int32_t> map;
  uint32_t count = 0;
};

Identified identify(const Shape& s1, const Shape& s2) {
  Identified r;
  int32_t* map = nullptr;
  r.status = afident(s1.n(), s1.codes.data(), s1.x.data(), s1.y.data(), s2.n(), s2.codes.data(), s2.x.data(),
                     s2.y.data(), r.dx, r.dy, map, r.count);
  if (map && (r.status == 0 || r.status == 2 || r.status == 1)) r.map.assign(map, map + r.count);
  std::free(map);
  return r;
}

// Three contours of different sizes and proportions.
Shape three_contours() {
  Shape s;
  s.rect(0, 0, 100, 400).ellipse(300, 200, 80, 50, 24).rect(500, 0, 150, 150);
  return s;
}

TEST(Afident, TranslatedOutlineGivesTheTranslationAndTheIdentityMap) {
  Shape a = three_contours();
  Shape b = a.moved(37, -12);
  // Equal counts: the second outline is A, so the offset goes from b to a.
  Identified r = identify(a, b);
  ASSERT_EQ(r.status, 0);
  EXPECT_FLOAT_EQ(r.dx, -37.0f);
  EXPECT_FLOAT_EQ(r.dy, 12.0f);
  EXPECT_EQ(r.map, (std::vector<int32_t>{1, 2, 3}));
}

TEST(Afident, PartOfACompositeGivesItsPlacement) {
  Shape part;
  part.ellipse(0, 0, 60, 90, 20).rect(-20, -200, 40, 60);
  Shape composite;
  composite.rect(0, 0, 300, 500).append(part.moved(700, 250));
  // The composite has more contours, so it is A whatever the order.
  for (bool swap : {false, true}) {
    Identified r = swap ? identify(part, composite) : identify(composite, part);
    ASSERT_EQ(r.status, 0) << swap;
    EXPECT_FLOAT_EQ(r.dx, -700.0f);
    EXPECT_FLOAT_EQ(r.dy, -250.0f);
    EXPECT_EQ(r.map, (std::vector<int32_t>{0, 1, 2}));
  }
}

TEST(Afident, StatusTable) {
  // No contour pair within 5 % of area and 10 % of aspect: status 3.
  Shape a, b;
  a.rect(0, 0, 100, 100);
  b.rect(0, 0, 100, 300);
  EXPECT_EQ(identify(a, b).status, 3);
  // An outline without contours: status 3.
  Shape empty;
  EXPECT_EQ(identify(a, empty).status, 3);
  EXPECT_EQ(identify(empty, empty).status, 3);
  // One contour each whose boxes agree: identified at once, status 0.
  Shape c;
  c.rect(1000, 1000, 102, 100);
  Identified r = identify(a, c);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.map, (std::vector<int32_t>{1}));
  // Boxes of the identified contours differ by more than 5 %: status 1.
  Shape two1, two2;
  two1.rect(0, 0, 100, 100).rect(200, 0, 100, 100);
  two2.rect(0, 0, 100, 100).rect(220, 0, 100, 100);  // union 320 x 100 against 300 x 100
  r = identify(two1, two2);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.dx, 1e9f);  // offsets untouched
}

TEST(Afident, UnmatchedContourBeforeMatchedOnesIsLeftOut) {
  // B's first contour has no partner in A; the kept B contours are renumbered
  // but the map names them by their place in the full outline.
  Shape b;
  b.rect(0, 0, 50, 500).ellipse(300, 200, 80, 50, 24).rect(500, 0, 150, 150);
  Shape a;
  a.rect(-1000, 0, 400, 40).ellipse(300, 200, 80, 50, 24).rect(500, 0, 150, 150).rect(900, 900, 10, 90);
  Identified r = identify(b, a);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.map, (std::vector<int32_t>{0, 2, 3, 0}));
  EXPECT_FLOAT_EQ(r.dx, 0.0f);
  EXPECT_FLOAT_EQ(r.dy, 0.0f);
}

TEST(Afident, LargeOutlinesAreTakenWithoutOverrun) {
  // 12 contours of 150 points: 1800 points, more than the 1000 points the
  // identification's fixed copies used to hold.
  Shape a;
  for (int k = 0; k < 12; ++k) a.ellipse(400.0f * k, 100.0f * (k % 3), 40.0f + 7 * k, 30.0f + 3 * k, 150);
  Shape b = a.moved(5, 5);
  Identified r = identify(a, b);
  ASSERT_EQ(r.status, 0);
  EXPECT_FLOAT_EQ(r.dx, -5.0f);
  ASSERT_EQ(r.map.size(), 12u);
  for (int k = 0; k < 12; ++k) EXPECT_EQ(r.map[k], k + 1);
}

// atmfil on 1-based copies of two outlines.
struct AtmfilRun {
  int32_t state = -1;
  int32_t count1 = 0;
  std::vector<int32_t> map;
  std::string message;
};

Shape scaled(const Shape& s, float fx, float fy) {
  Shape r = s;
  for (auto& v : r.x) v *= fx;
  for (auto& v : r.y) v *= fy;
  return r;
}

AtmfilRun run_atmfil(int32_t mode, const Shape& s1, const Shape& s2) {
  auto one_based = [](const Shape& s, std::vector<int16_t>& c, std::vector<float>& x, std::vector<float>& y) {
    c.assign(1, 0);
    x.assign(1, 0);
    y.assign(1, 0);
    c.insert(c.end(), s.codes.begin(), s.codes.end());
    x.insert(x.end(), s.x.begin(), s.x.end());
    y.insert(y.end(), s.y.begin(), s.y.end());
  };
  std::vector<int16_t> c1, c2;
  std::vector<float> x1, y1, x2, y2;
  one_based(s1, c1, x1, y1);
  one_based(s2, c2, x2, y2);
  AtmfilRun r;
  r.map.assign(kAfMaxContours + 3, -7);
  char msg[80];
  atmfil(mode, c1.data(), x1.data(), y1.data(), s1.n(), c2.data(), x2.data(), y2.data(), s2.n(), r.map.data(),
         r.count1, r.state, msg, 80);
  r.message.assign(msg, 80);
  while (!r.message.empty() && r.message.back() == ' ') r.message.pop_back();
  return r;
}

TEST(Atmfil, StatesAndMessages) {
  Shape one, two, twins;
  one.rect(0, 0, 100, 100);
  two.rect(0, 0, 100, 100).rect(300, 0, 50, 200);
  twins.rect(0, 0, 100, 100).rect(0, 0, 100, 100);
  struct Row {
    int32_t mode;
    Shape s1, s2;
    int32_t state;
    const char* message;
  } rows[] = {
      // Mode 0 needs equal counts.
      {0, one, two, 2, "number of contours ZK1/ZK2 are not equal"},
      // Modes 1 and 2 take ZK2 with no more contours than ZK1.
      {1, one, two, 2, "number of contours ZK2 greater than ZK1"},
      // Both ZK1 contours want ZK2 contour 1; the later loses it, so one ZK2
      // contour stays without partner.
      {2, twins, two, 1, " identification not completely possible !"},
      // One ZK1 contour: identified at once.
      {1, one, one, 0, ""},
      {0, two, two.moved(10, 10), 0, ""},
      // Mode 0 brings both outlines into one box first: a scaled copy fits.
      {0, two, scaled(two, 2.0f, 0.5f), 0, ""},
  };
  for (const Row& row : rows) {
    AtmfilRun r = run_atmfil(row.mode, row.s1, row.s2);
    EXPECT_EQ(r.state, row.state) << row.message;
    EXPECT_EQ(r.message, row.message);
  }
  AtmfilRun r = run_atmfil(0, two, scaled(two, 2.0f, 0.5f));
  EXPECT_EQ(r.map[1], 1);
  EXPECT_EQ(r.map[2], 2);
  r = run_atmfil(1, two, two.moved(3, 4));
  EXPECT_EQ(r.state, 0);
  EXPECT_EQ(r.count1, 2);
  EXPECT_EQ(r.map[1], 1);
  EXPECT_EQ(r.map[2], 2);
}

TEST(Atmfil, WorkAreaLimits) {
  // 64 contours pass the count but the plausibility step needs one more
  // entry: 1040. 65 contours: 1010.
  Shape s64, s65;
  for (int k = 0; k < 64; ++k) s64.rect(200.0f * k, 0, 100.0f + k, 100);
  s65 = s64;
  s65.rect(20000, 0, 10, 10);
  AtmfilRun r = run_atmfil(1, s64, s64);
  EXPECT_EQ(r.state, 3);
  EXPECT_EQ(r.message, "af-error 1040: buffer for contour-data too small ---");
  r = run_atmfil(1, s65, s64);
  EXPECT_EQ(r.state, 3);
  EXPECT_EQ(r.message, "af-error 1010: buffer for contour-data too small ---");
  // A contour of 400 points is measured; one of 401 gives 1021.
  Shape p400, p401;
  p400.ellipse(0, 0, 100, 50, 400).rect(500, 0, 30, 30);
  p401.ellipse(0, 0, 100, 50, 401).rect(500, 0, 30, 30);
  r = run_atmfil(1, p400, p400);
  EXPECT_EQ(r.state, 0);
  r = run_atmfil(1, p401, p401);
  EXPECT_EQ(r.state, 3);
  EXPECT_EQ(r.message, "af-error 1021: too many digits in ZK-contour -------");
  // The 1023 text has 38 characters; the message takes 37 of them.
  EXPECT_EQ(std::strlen(af_error_text(1023)), 38u);
  EXPECT_EQ(std::string(af_error_text(4711)), "");
}

TEST(AfMeasures, DirectionInWholeDegrees) {
  struct Row {
    float x2, y2;
    int16_t angle;
  } rows[] = {
      {10, -0.08f, 0},   // rounds to 0, not 360
      {10, -10, 315},
      {-10, 10, 135},
      {-10, -10, 225},
      {10, 10, 45},
      {0, 5, 90},
      {0, 0, 270},       // equal points
      {0, -5, 270},
  };
  for (const Row& row : rows) {
    int16_t a = -1;
    af_direction(0.0f, 0.0f, row.x2, row.y2, a);
    EXPECT_EQ(a, row.angle) << row.x2 << ", " << row.y2;
  }
  float d = 0;
  af_distance(0.0f, 0.0f, 3.0f, 4.0f, d);
  EXPECT_FLOAT_EQ(d, std::sqrt(25.5f));
}

TEST(AfMeasures, ClosedAndOpenOutlines) {
  AfWorkArea& w = af_work_area();
  Shape sq;
  sq.rect(0, 0, 100, 100).rect(300, 0, 100, 100);
  // Square: box shape 0, equal moments, so no orientation weight.
  AtmfilRun r = run_atmfil(1, sq, sq);
  EXPECT_EQ(r.state, 0);
  EXPECT_EQ(w.zk[0].kind, 'c');
  EXPECT_FLOAT_EQ(w.zk[0].measures[1].col[7], 0.0f);
  EXPECT_NEAR(w.zk[0].measures[1].col[5], w.zk[0].measures[1].col[6], 1.0f);
  EXPECT_FLOAT_EQ(w.zk[0].measures[1].col[1], 10000.0f);
  EXPECT_FLOAT_EQ(w.zk[0].measures[1].col[8], 50.0f);
  EXPECT_NEAR(w.weights[5], 0.0f, 1e-4);
  // Clockwise contours are measured with a positive area as well.
  Shape cw;
  cw.codes = {12, 13, 13, 13, 13, 12, 13, 13, 13, 13};
  cw.x = {0, 0, 80, 80, 0, 300, 300, 350, 350, 300};
  cw.y = {0, 200, 200, 0, 0, 0, 20, 20, 0, 0};
  r = run_atmfil(1, cw, cw);
  EXPECT_FLOAT_EQ(w.zk[0].measures[1].col[1], 16000.0f);
  EXPECT_FLOAT_EQ(w.zk[0].measures[1].col[2], 40.0f);
  EXPECT_FLOAT_EQ(w.zk[0].measures[1].col[3], 100.0f);
  // The last contour decides the kind: an open last contour makes it open.
  Shape open = sq;
  open.x.back() += 1;
  r = run_atmfil(1, open, open);
  EXPECT_EQ(w.zk[0].kind, 'o');
  EXPECT_NEAR(w.zk[0].measures[1].col[1], 4 * std::sqrt(100.0f * 100.0f + 0.5f), 0.01);
}

TEST(AfMeasures, EqualTotalsGoToTheFirstPartnerAndTheLaterContourLoses) {
  Shape s1, s2;
  s1.rect(0, 0, 100, 100).rect(300, 0, 40, 200);
  s2.rect(0, 0, 100, 100).rect(0, 0, 100, 100).rect(300, 0, 40, 200);
  AtmfilRun r = run_atmfil(2, s2, s1);
  // ZK1 = s2 here: its contours 1 and 2 both find ZK2 contour 1 first;
  // the later one loses it (equal totals).
  EXPECT_EQ(r.map[1], 1);
  EXPECT_EQ(r.map[2], 0);
  EXPECT_EQ(r.map[3], 2);
}

// DejaVu Sans composites: the decomposed composite against one of its
// components finds that component's offset as the glyf table stores it.
TEST(Afident, DejaVuCompositesGiveTheComponentOffsets) {
  const std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::string dir = scratch_dir("afident_dejavu");
  std::vector<CompositeInfo> all = read_composites(font, dir);
  ASSERT_GT(all.size(), 100u);
  const std::vector<std::string> wanted{"Aacute", "Ccedilla", "Eacute", "Ntilde", "Odieresis", "Uacute",
                                        "aacute", "ccedilla", "egrave", "ntilde", "odieresis", "Aring",
                                        "Scaron", "zcaron", "Ydieresis", "Lslash"};
  std::vector<CompositeInfo> cases;
  std::vector<std::string> names;
  for (const CompositeInfo& c : all)
    for (const std::string& w : wanted)
      if (c.name == w && !c.transformed) {
        cases.push_back(c);
        names.push_back(c.name);
        for (const std::string& n : c.components) names.push_back(n);
      }
  ASSERT_GE(cases.size(), 10u);
  std::map<std::string, SourceGlyph> glyphs;
  for (const SourceGlyph& g : read_font_glyphs(font, names, dir)) glyphs[g.name] = g;
  auto to_shape = [](const SourceGlyph& g) {
    ZkOutline z = label_zk(g, 1.0e9);  // one curve point a curve
    Shape s;
    s.codes = z.codes;
    s.x = z.x;
    s.y = z.y;
    return s;
  };
  int checked = 0;
  for (const CompositeInfo& c : cases) {
    Shape whole = to_shape(glyphs[c.name]);
    for (size_t k = 0; k < c.components.size(); ++k) {
      Shape part = to_shape(glyphs[c.components[k]]);
      if (part.n() == 0) continue;
      Identified r = identify(whole, part);
      // A component with as many contours as the composite (a lone base
      // glyph) becomes A; the offsets then go the other way.
      int cw = 0, cp = 0;
      for (int16_t code : whole.codes) cw += code == 12;
      for (int16_t code : part.codes) cp += code == 12;
      float sign = cp >= cw ? 1.0f : -1.0f;
      EXPECT_EQ(r.status, 0) << c.name << " / " << c.components[k];
      if (r.status != 0) continue;
      EXPECT_NEAR(r.dx, sign * c.dx[k], 1e-3) << c.name << " / " << c.components[k];
      EXPECT_NEAR(r.dy, sign * c.dy[k], 1e-3) << c.name << " / " << c.components[k];
      ++checked;
    }
  }
  std::printf("DejaVu Sans: %d composite/component pairs identified with the glyf offsets\n", checked);
  EXPECT_GE(checked, 20);
}

}  // namespace
