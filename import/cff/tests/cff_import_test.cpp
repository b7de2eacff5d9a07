// The whole import on real fonts against fontTools and tx, and its failures.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fontfiles/record_font.h"
#include "import/cff/bezk.h"
#include "import/cff/import_otf.h"
#include "import/cff/tx_dump.h"
#include "import/impimp.h"
#include "platform/core/child_process.h"

namespace {

const std::string kCantarell = "/usr/share/fonts/opentype/cantarell/";
const std::string kLm = "/usr/share/texmf/fonts/opentype/public/lm/";
const std::string kOracle = std::string(ORL_TEST_DIR) + "/cff_oracle.py";

std::vector<std::string> g_messages;
void collect(int, const char* text) { g_messages.emplace_back(text ? text : ""); }
bool said(const std::string& part) {
  for (const auto& m : g_messages)
    if (m.find(part) != std::string::npos) return true;
  return false;
}

std::string oracle(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"/usr/bin/python3", kOracle};
  argv.insert(argv.end(), args.begin(), args.end());
  orl::ChildOptions o;
  o.time_limit_ms = 120000;
  auto r = orl::run_child(argv, o);
  EXPECT_TRUE(r.ok()) << r.error << r.err;
  return r.out;
}


std::string slurp(const std::string& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/cffimp_XXXXXX";
    path_ = ::mkdtemp(tmpl);
  }
  ~TempDir() { orl::run_child({"/bin/rm", "-rf", path_}); }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

struct OraclePoint {
  int code;
  double x, y;
};
struct OracleGlyph {
  std::string name;
  int width = 0, left = 0;
  std::vector<std::vector<OraclePoint>> contours;
  std::vector<int> signs;
};

std::vector<OracleGlyph> read_outline_oracle(const std::string& font) {
  std::istringstream in(oracle({"outline", font}));
  std::vector<OracleGlyph> glyphs;
  std::string tag;
  while (in >> tag) {
    if (tag == "G") {
      int gid, n;
      OracleGlyph g;
      in >> gid >> g.name >> g.width >> g.left >> n;
      glyphs.push_back(g);
    } else if (tag == "C") {
      int sign, n;
      in >> sign >> n;
      glyphs.back().signs.push_back(sign);
      glyphs.back().contours.emplace_back();
    } else {
      OraclePoint p{};
      in >> p.code >> p.x >> p.y;
      glyphs.back().contours.back().push_back(p);
    }
  }
  return glyphs;
}

// Signed area of a stored contour, its cubics sampled finely.
double sampled_area(const orl::rws::Character& c, int first, int last) {
  std::vector<std::pair<double, double>> poly;
  for (int k = first; k <= last;) {
    if (k + 2 <= last && c.codes[static_cast<std::size_t>(k)] == 14) {
      const auto P = [&](int i) { return std::pair<double, double>(c.x[static_cast<std::size_t>(i)], c.y[static_cast<std::size_t>(i)]); };
      auto p0 = poly.empty() ? P(first) : poly.back(), p1 = P(k), p2 = P(k + 1), p3 = P(k + 2);
      for (int s = 1; s <= 16; ++s) {
        double t = s / 16.0, u = 1 - t;
        poly.emplace_back(u * u * u * p0.first + 3 * u * u * t * p1.first + 3 * u * t * t * p2.first + t * t * t * p3.first,
                          u * u * u * p0.second + 3 * u * u * t * p1.second + 3 * u * t * t * p2.second + t * t * t * p3.second);
      }
      k += 3;
    } else {
      poly.emplace_back(c.x[static_cast<std::size_t>(k)], c.y[static_cast<std::size_t>(k)]);
      ++k;
    }
  }
  double a = 0;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const auto& p = poly[i];
    const auto& q = poly[(i + 1) % poly.size()];
    a += p.first * q.second - q.first * p.second;
  }
  return a / 2;
}

// The contours of a stored character by its code-12 starts.
std::vector<std::pair<int, int>> contour_ranges(const orl::rws::Character& c) {
  std::vector<std::pair<int, int>> r;
  for (int k = 0; k < c.size(); ++k) {
    if (c.codes[static_cast<std::size_t>(k)] == 12) r.push_back({k, k});
    if (!r.empty()) r.back().second = k;
  }
  return r;
}

// Every glyph read back point for point, with fontTools' drawing of the
// charstrings, the tx metrics and the header words from H, x, underscore.
class RealFont : public ::testing::TestWithParam<std::string> {};

TEST_P(RealFont, BePointExactAgainstFontTools) {
  const std::string font = GetParam();
  TempDir dir;
  const std::string cha = dir / "font.cha", be = dir / "font.be", vtm = dir / "font.vtm";
  std::ofstream(cha) << oracle({"cha", font});
  const auto expected = read_outline_oracle(font);
  ASSERT_FALSE(expected.empty());
  impimp_set_identity(1);
  g_messages.clear();
  const int st = import_otf_font(font.c_str(), cha.c_str(), be.c_str(), vtm.c_str(), "be", 1000, collect);
  impimp_set_identity(0);
  ASSERT_EQ(st, 0);

  orl::rws::RecordFont f(12);
  ASSERT_EQ(f.open(be, true), 0);
  std::map<std::string, double> ymax, ymin;
  for (std::size_t g = 0; g < expected.size(); ++g) {
    const OracleGlyph& e = expected[g];
    orl::rws::Character c;
    int num = static_cast<int>(g) + 1;
    ASSERT_EQ(f.be("READ", &num, c, true), 0) << e.name;
    std::vector<OraclePoint> flat;
    for (const auto& cont : e.contours) flat.insert(flat.end(), cont.begin(), cont.end());
    ASSERT_EQ(c.size(), static_cast<int>(flat.size())) << e.name;
    double xmin = 0, ylo = 0, yhi = 0;
    for (std::size_t k = 0; k < flat.size(); ++k) {
      if (k == 0 || flat[k].x < xmin) xmin = flat[k].x;
      if (k == 0 || flat[k].y < ylo) ylo = flat[k].y;
      if (k == 0 || flat[k].y > yhi) yhi = flat[k].y;
    }
    for (std::size_t k = 0; k < flat.size(); ++k) {
      ASSERT_EQ(c.codes[k], flat[k].code) << e.name << " point " << k;
      ASSERT_NEAR(c.x[k], flat[k].x - xmin, 1e-3) << e.name << " point " << k;
      ASSERT_NEAR(c.y[k], flat[k].y, 1e-3) << e.name << " point " << k;
    }
    auto ranges = contour_ranges(c);
    ASSERT_EQ(ranges.size(), e.signs.size()) << e.name;
    for (std::size_t k = 0; k < ranges.size(); ++k) {
      const double a = sampled_area(c, ranges[k].first, ranges[k].second);
      EXPECT_EQ((a > 0) - (a < 0), e.signs[k]) << e.name << " contour " << k;
    }
    EXPECT_EQ(c.header[orl::rws::kSlotAdvance], e.width) << e.name;
    // A glyph without points gets half its width on either side.
    // (the record keeps whole units)
    EXPECT_NEAR(c.header[orl::rws::kSlotLsb], flat.empty() ? e.width / 2.0 : e.left, flat.empty() ? 0.5 : 0) << e.name;
    ymax[e.name] = yhi;
    ymin[e.name] = ylo;
  }
  std::int16_t* hw = f.header();
  EXPECT_EQ(hw[59], std::lround(ymax.at("H")));
  EXPECT_EQ(hw[61], std::lround(ymax.at("x")));
  EXPECT_EQ(hw[64], std::lround(ymax.at("underscore") - ymin.at("underscore")));
  EXPECT_EQ(hw[60], 1000);

  // The VTM file: the CFF top dict, then OS/2, hhea, post and name.
  EXPECT_EQ(slurp(vtm), oracle({"vtm", font, "1000"}));
}

INSTANTIATE_TEST_SUITE_P(Fonts, RealFont,
                         ::testing::Values(kLm + "lmroman10-regular.otf", kCantarell + "Cantarell-Regular.otf",
                                           kCantarell + "Cantarell-Bold.otf", kCantarell + "Cantarell-ExtraBold.otf",
                                           kCantarell + "Cantarell-Light.otf", kCantarell + "Cantarell-Thin.otf"));

}  // namespace
