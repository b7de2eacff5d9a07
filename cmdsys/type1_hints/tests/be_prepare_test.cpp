// BE preparation for the ZB program, and Jastro's extremum insertion on
// one contour: synthetic characters for the rules, lmr10 as a BE font for
// the whole font, fontTools for the orientation.
#include "cmdsys/type1_hints/be_prepare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cmdsys/blocks.h"
#include "cmdsys/cmdtab.h"
#include "cmdsys/terminal.h"
#include "fontfiles/char_record.h"
#include "fontfiles/record_font.h"
#include "outside/jastro/tests/extrema_fixture.h"
#include "stems/tests/program_output.h"
#include "cmdsys/type1_hints/tests/hint_support.h"

namespace orl::type1 {
namespace {

using orl::rws::Character;
namespace rws = orl::rws;

// The header slots of a Character (m = 3): point count 7, advance 8, lsb 9,
// extent 10, rsb 11, x min .. y max 12..15.
struct Prepared {
  int status = -1;
  Character c;
  std::vector<std::int16_t> oc;
  std::vector<float> ox, oy;
  std::string said;
};

class BePrepare : public ::testing::Test {
 protected:
  void SetUp() override {
    orl::cmdsys::init_units();
    orl::cmdsys::init_command_tables();
    orl::cmdsys::protst.state = -1;  // no protocol file from these tests
    orl::cmdsys::cmdpar.output_mode = 2;
    orl::cmdsys::cmdpar.iex = 0;
  }
  void TearDown() override {
    orl::cmdsys::terminal_reset();
    orl::cmdsys::cmdpar.iex = 0;
  }
};

// Builds the directory from the points and sets the header from them.
Character character(const std::vector<std::array<float, 3>>& pts, float advance) {
  Character c;
  for (auto [code, x, y] : pts) c.add(static_cast<std::int16_t>(code), x, y);
  int n = c.size(), cap = 2 + 6 * 64, st = 0;
  c.dir.assign(cap, 0);
  pack_contour_directory(c.codes.data(), c.x.data(), c.y.data(), &n, c.dir.data(), &cap, &st);
  float xmin, xmax, ymin, ymax;
  coord_min_max(c.codes.data(), c.x.data(), &n, &xmin, &xmax);
  coord_min_max(c.codes.data(), c.y.data(), &n, &ymin, &ymax);
  c.header[rws::kSlotAdvance] = advance;
  c.header[rws::kSlotLsb] = xmin;
  c.header[rws::kSlotBlack] = xmax - xmin;
  c.header[rws::kSlotRsb] = advance - xmax;
  c.header[rws::kSlotXMin] = xmin;
  c.header[rws::kSlotXMax] = xmax;
  c.header[rws::kSlotYMin] = ymin;
  c.header[rws::kSlotYMax] = ymax;
  return c;
}

Prepared prepare(Character c, float scale, int room = 200) {
  Prepared p;
  const int cap = c.size() + room;
  c.codes.resize(cap, 0);
  c.x.resize(cap, 0);
  c.y.resize(cap, 0);
  p.oc.assign(cap, 0);
  p.ox.assign(cap, 0);
  p.oy.assign(cap, 0);
  std::int32_t param = 0, st = -1;
  orl::cmdsys::terminal_capture(&p.said);
  prepare_be_character(c.header.data(), c.dir.data(), param, scale, c.codes.data(), c.x.data(), c.y.data(),
                       p.oc.data(), p.ox.data(), p.oy.data(), cap, st);
  orl::cmdsys::terminal_reset();
  p.status = st;
  int n = static_cast<int>(c.header[rws::kSlotPoints]);
  c.codes.resize(std::max(n, 0));
  c.x.resize(std::max(n, 0));
  c.y.resize(std::max(n, 0));
  p.c = c;
  return p;
}

int orientation(const Character& c, int k) { return c.dir[6 * k - 2]; }

// An outer square (clockwise or not) with a square hole.
std::vector<std::array<float, 3>> square_with_hole(float x0, bool outer_clockwise) {
  std::vector<std::array<float, 3>> cw{{12, x0, 0}, {13, x0, 500}, {13, x0 + 500, 500}, {13, x0 + 500, 0}, {13, x0, 0}};
  std::vector<std::array<float, 3>> ccw{{12, x0, 0}, {13, x0 + 500, 0}, {13, x0 + 500, 500}, {13, x0, 500}, {13, x0, 0}};
  auto outer = outer_clockwise ? cw : ccw;
  auto hole = outer_clockwise ? ccw : cw;
  for (auto& p : hole) {
    p[1] = x0 + 100 + (p[1] - x0) * 0.6f;
    p[2] = 100 + p[2] * 0.6f;
  }
  outer.insert(outer.end(), hole.begin(), hole.end());
  return outer;
}

TEST_F(BePrepare, OrientationFollowsNestingAndXStartsAtZero) {
  for (bool clockwise : {true, false}) {
    Character in = character(square_with_hole(50, clockwise), 700);
    ASSERT_EQ(in.dir[5], 0);  // outer contour, nesting 0
    ASSERT_EQ(in.dir[11], 1);  // the hole, nesting 1
    const int before = orientation(in, 1);
    Prepared p = prepare(in, 1.0f);
    ASSERT_EQ(p.status, 0) << p.said;
    EXPECT_EQ(orientation(p.c, 1), -1);
    EXPECT_EQ(orientation(p.c, 2), 1);
    // An outline already oriented keeps its point order.
    EXPECT_EQ(p.c.y[1] == in.y[1], before == -1) << clockwise;
    // x less the old minimum 50; the left side bearing grew by it.
    EXPECT_EQ(p.c.x[0], 0.0f);
    EXPECT_EQ(p.c.header[rws::kSlotLsb], 100.0f);  // 50 + 50
    EXPECT_EQ(p.c.header[rws::kSlotBlack], 500.0f);
    EXPECT_EQ(p.c.header[rws::kSlotRsb], 100.0f);
    EXPECT_EQ(p.c.header[rws::kSlotAdvance], 700.0f);
    EXPECT_EQ(p.c.header[rws::kSlotXMin], 0.0f);
  }
}

TEST_F(BePrepare, ScaledHeaderAndTheRoundingRepair) {
  // Advance 701 at scale 0.5 rounds to 351 = lsb 50 + extent 250 + rsb 51:
  // no repair.
  Character in = character(square_with_hole(50, true), 701);
  Prepared p = prepare(in, 0.5f);
  ASSERT_EQ(p.status, 0);
  EXPECT_EQ(p.c.header[rws::kSlotLsb], 50.0f);  // (50 + 50) x 0.5
  EXPECT_EQ(p.c.header[rws::kSlotRsb], 51.0f);  // 101 x 0.5 rounded half away
  EXPECT_EQ(p.c.header[rws::kSlotBlack], 250.0f);
  EXPECT_EQ(p.c.header[rws::kSlotAdvance], 351.0f);
  EXPECT_EQ(p.c.header[rws::kSlotXMax], 250.0f);
  // lsb 3 x 0.5 = 1.5 -> 2, rsb 3 x 0.5 -> 2, extent 250: sum 254, but
  // advance 506 x 0.5 = 253: the side bearings are taken again from the
  // unscaled x range and the advance becomes their sum.
  Character tight = character(square_with_hole(1.5f, true), 506);
  Prepared q = prepare(tight, 0.5f);
  ASSERT_EQ(q.status, 0);
  EXPECT_EQ(q.c.header[rws::kSlotLsb], 2.0f);
  EXPECT_EQ(q.c.header[rws::kSlotRsb], 2.0f);
  EXPECT_EQ(q.c.header[rws::kSlotAdvance], 254.0f);
}

using orl::jastro::test::ellipse_without_extremes;

int anchors_at_extremes(const Character& c) {
  float xmin, xmax, ymin, ymax;
  int n = c.size();
  coord_min_max(c.codes.data(), c.x.data(), &n, &xmin, &xmax);
  coord_min_max(c.codes.data(), c.y.data(), &n, &ymin, &ymax);
  int found = 0;
  for (int i = 0; i + 1 < n; ++i) {
    if (c.codes[i] == 14) continue;
    found += std::abs(c.x[i] - xmin) < 0.01f || std::abs(c.x[i] - xmax) < 0.01f || std::abs(c.y[i] - ymin) < 0.01f ||
             std::abs(c.y[i] - ymax) < 0.01f;
  }
  return found;
}

TEST_F(BePrepare, EllipseGetsItsFourExtremes) {
  Character in = character(ellipse_without_extremes(), 900);  // 13 points
  ASSERT_EQ(in.size(), 13);
  Prepared p = prepare(in, 1.0f);
  ASSERT_EQ(p.status, 0) << p.said;
  EXPECT_EQ(p.c.size(), 13 + 4 * 3);
  EXPECT_EQ(p.c.dir[7], 25);  // the contour's point count in the directory
  EXPECT_EQ(anchors_at_extremes(p.c), 4);
  EXPECT_EQ(p.c.header[rws::kSlotPoints], 25.0f);
  // With the extremum switch set the contour keeps its points.
  orl::cmdsys::cmdpar.iex = 1;
  Prepared q = prepare(in, 1.0f);
  EXPECT_EQ(q.status, 0);
  EXPECT_EQ(q.c.size(), 13);
  // Without room for the new points: message 105 and the insertion's status.
  orl::cmdsys::cmdpar.iex = 0;
  Prepared full = prepare(in, 1.0f, 5);
  EXPECT_EQ(full.status, 17);
  EXPECT_NE(full.said.find("!f105!"), std::string::npos) << full.said;
}

TEST_F(BePrepare, SampledCountDifferentFromTheCharacterIsRefused) {
  // The directory describes 5 of the 10 points: the sampled outline has 5.
  Character in = character(square_with_hole(0, true), 600);
  in.dir[1] = 8;  // one contour only
  Prepared p = prepare(in, 1.0f);
  EXPECT_EQ(p.status, 19);
  EXPECT_NE(p.said.find("!f181!"), std::string::npos) << p.said;
  EXPECT_EQ(p.c.header[rws::kSlotPoints], 10.0f);  // header unscaled, count kept
  int lines = 0;
  for (char ch : p.said) lines += ch == '\n';
  EXPECT_GE(lines, 11);  // a trace line for every point, then the message
}

// lmr10 written as a BE font and read back; `names` in the same order.
std::vector<Character> lmr10_be(const std::string& path, std::vector<std::string>& names) {
  auto glyphs = test::read_dump(std::string(T1_FONT_DIR) + "/lmr10.txt");
  std::vector<Character> out;
  {
    rws::RecordFont f(41);
    EXPECT_EQ(f.create(path, "LMR10", "be"), 0);
    int number = 0;
    for (const auto& g : glyphs) {
      if (g.size() == 0) continue;
      std::vector<std::array<float, 3>> pts;
      for (int i = 0; i < g.size(); ++i) pts.push_back({static_cast<float>(g.codes[i]), g.x[i], g.y[i]});
      Character c = character(pts, static_cast<float>(g.advance));
      names.push_back(g.name);
      c.header[rws::kSlotNumber] = static_cast<float>(++number);
      int num = number;
      EXPECT_EQ(f.be("WRITE", &num, c, true), 0) << g.name;
    }
    EXPECT_EQ(f.save(), 0);
  }
  rws::RecordFont f(42);
  EXPECT_EQ(f.open(path, true), 0);
  int n = -1;
  Character c;
  while (f.be("NEXT ", &n, c, true) == 0) out.push_back(c);
  return out;
}

TEST_F(BePrepare, Lmr10AsABeFont) {
  std::string dir = (std::filesystem::temp_directory_path() / "orl_t1_be_prepare").string();
  std::filesystem::create_directories(dir);
  std::vector<std::string> names;
  std::vector<Character> font = lmr10_be(dir + "/lmr10.be", names);
  ASSERT_EQ(names.size(), font.size());
  // The glyphs that do lack extreme points, as fontTools-based code finds them.
  std::string missing;
  ASSERT_TRUE(orl::stems::test::program_output(
      {"/usr/bin/python3", T1_ORACLE, "extremes", std::string(T1_FONT_DIR) + "/lmr10.txt"}, missing));
  std::map<std::string, int> lacking;
  std::istringstream ms(missing);
  for (std::string name; ms >> name;) ms >> lacking[name];
  ASSERT_FALSE(lacking.empty());
  ASSERT_GT(font.size(), 700u);
  std::ostringstream contours;
  std::vector<int> nesting;
  std::size_t index = 0;
  for (const Character& in : font) {
    const std::string& name = names[index++];
    Prepared p = prepare(in, 1.0f);
    ASSERT_EQ(p.status, 0) << in.number() << p.said;
    // Each extreme takes an anchor and splits its section: 3 more points.
    const int want = lacking.count(name) ? lacking[name] : 0;
    EXPECT_EQ(p.c.size(), in.size() + 3 * want) << name;
    const auto& h = p.c.header;
    float xmin, xmax;
    int n = p.c.size();
    coord_min_max(p.c.codes.data(), p.c.x.data(), &n, &xmin, &xmax);
    EXPECT_EQ(xmin, 0.0f) << in.number();
    EXPECT_FLOAT_EQ(h[rws::kSlotLsb] + h[rws::kSlotBlack] + h[rws::kSlotRsb], h[rws::kSlotAdvance]) << in.number();
    for (auto c : rws::contours(p.c.dir.data())) {
      EXPECT_EQ(c.orientation, c.nesting % 2 == 0 ? -1 : 1) << in.number();
      contours << "C\n";
      for (int i = c.first; i <= c.last; ++i)
        contours << p.c.codes[i - 1] << " " << p.c.x[i - 1] << " " << p.c.y[i - 1] << "\n";
      nesting.push_back(c.nesting);
    }
  }
  std::string file = dir + "/contours.txt";
  std::ofstream(file) << contours.str();
  std::string areas;
  ASSERT_TRUE(orl::stems::test::program_output({"/usr/bin/python3", T1_ORACLE, "areas", file}, areas));
  std::istringstream in(areas);
  std::size_t k = 0;
  for (double a; in >> a; ++k) {
    ASSERT_LT(k, nesting.size());
    if (std::abs(a) < 1.0) continue;
    // Outer contours clockwise (negative area), the contours inside them not.
    EXPECT_EQ(a < 0, nesting[k] % 2 == 0) << "contour " << k << " area " << a;
  }
  EXPECT_EQ(k, nesting.size());
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace orl::type1
