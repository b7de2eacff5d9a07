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
#include "import/tests/fb_fonts.h"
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
    // A glyph without points gets half its width on either side; else the
    // side bearing is where the points' minimum lies, rounded (the record
    // keeps whole units and places the points by their minimum).
    EXPECT_NEAR(c.header[orl::rws::kSlotLsb], flat.empty() ? e.width / 2.0 : std::round(xmin), flat.empty() ? 0.5 : 0)
        << e.name;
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

namespace {

bool exists(const std::string& p) {
  struct stat sb {};
  return ::stat(p.c_str(), &sb) == 0;
}

double dist_to_segment(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
  double t = l2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / l2 : 0;
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

// ZK at 15000 units: every glyph written, every point on the source outline
// (fontTools' drawing scaled by 15) within 2 units.
TEST(CffImport, ZkAt15000FollowsTheSourceOutline) {
  const std::string font = kCantarell + "Cantarell-Regular.otf";
  TempDir dir;
  const std::string cha = dir / "font.cha", zk = dir / "font.zk";
  std::ofstream(cha) << oracle({"cha", font});
  const auto expected = read_outline_oracle(font);
  g_messages.clear();
  ASSERT_EQ(import_otf_font(font.c_str(), cha.c_str(), zk.c_str(), "", "ZK", 15000, collect), 0);
  EXPECT_FALSE(said("VTM"));  // an empty VTM path: no file, no message
  orl::rws::RecordFont f(12);
  ASSERT_EQ(f.open(zk, true), 0);
  double worst = 0;
  std::string worst_glyph;
  for (std::size_t g = 0; g < expected.size(); ++g) {
    // The source sampled into a polyline, x from its leftmost point.
    std::vector<std::vector<std::pair<double, double>>> lines;
    double xmin = 1e9;
    for (const auto& cont : expected[g].contours) {
      std::vector<std::pair<double, double>> pl{{cont[0].x * 15, cont[0].y * 15}};
      for (std::size_t k = 1; k < cont.size();) {
        if (cont[k].code == 14) {
          const OraclePoint &p0 = cont[k - 1], &p1 = cont[k], &p2 = cont[k + 1], &p3 = cont[k + 2];
          for (int s = 1; s <= 64; ++s) {
            double t = s / 64.0, u = 1 - t;
            pl.emplace_back(15 * (u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x),
                            15 * (u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y));
          }
          k += 3;
        } else {
          pl.emplace_back(cont[k].x * 15, cont[k].y * 15);
          ++k;
        }
      }
      for (const auto& p : pl) xmin = std::min(xmin, p.first);
      lines.push_back(pl);
    }
    orl::rws::Character c;
    int num = static_cast<int>(g) + 1;
    ASSERT_EQ(f.zk("READ", &num, c), 0) << expected[g].name;  // no glyph skipped
    if (lines.empty()) continue;
    for (int k = 0; k < c.size(); ++k) {
      double best = 1e9;
      for (const auto& pl : lines)
        for (std::size_t i = 0; i + 1 < pl.size(); ++i)
          best = std::min(best, dist_to_segment(c.x[static_cast<std::size_t>(k)] + xmin, c.y[static_cast<std::size_t>(k)],
                                                pl[i].first, pl[i].second, pl[i + 1].first, pl[i + 1].second));
      if (best > worst) {
        worst = best;
        worst_glyph = expected[g].name;
      }
    }
  }
  EXPECT_LE(worst, 2.0) << worst_glyph;
}

// A CID-keyed font made here: mergefonts over lmr10.pfb, tx -cff, wrapped
// by fontTools as "OTTO" with an empty cmap (tx wants one).
class CidFont : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    const std::string info = *dir_ / "cidfontinfo", alias = *dir_ / "alias.txt";
    std::ofstream(info) << "FontName\t(LMRoman10-CID)\nFamilyName\t(LMRoman10)\nWeight\t(Regular)\nversion\t(1.000)\n"
                           "Registry\t(Adobe)\nOrdering\t(Identity)\nSupplement\t0\nAdobeCopyright\t(Copyright test)\n"
                           "Trademark\t()\nFSType\t0\n";
    std::ofstream(alias) << "mergefonts\n0\t.notdef\n34\tA\n35\tB\n200\tH\n201\tx\n202\tunderscore\n";
    auto r1 = orl::run_child({orl::afdko_tool("mergefonts"), "-cid", info, *dir_ / "cid.ps", alias,
                              "/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb"});
    auto r2 = orl::run_child({orl::afdko_tool("tx"), "-cff", *dir_ / "cid.ps", *dir_ / "cid.cff"});
    const std::string py =
        "import sys\nfrom fontTools.ttLib import TTFont, newTable\n"
        "from fontTools.ttLib.tables._c_m_a_p import cmap_format_4\n"
        "f=TTFont(sfntVersion='OTTO'); t=newTable('CFF '); t.decompile(open(sys.argv[1],'rb').read(), f); f['CFF ']=t\n"
        "c=newTable('cmap'); c.tableVersion=0; s=cmap_format_4(4); s.platformID=3; s.platEncID=1; s.language=0\n"
        "s.cmap={}; c.tables=[s]; f['cmap']=c; f.save(sys.argv[2])\n";
    auto r3 = orl::run_child({"/usr/bin/python3", "-c", py, *dir_ / "cid.cff", *dir_ / "cid.otf"});
    ok_ = r1.ok() && r2.ok() && r3.ok();
  }
  static void TearDownTestSuite() { delete dir_; }
  static TempDir* dir_;
  static bool ok_;
};
TempDir* CidFont::dir_ = nullptr;
bool CidFont::ok_ = false;

TEST_F(CidFont, NumberedByCidWithAndWithoutCidColumn) {
  ASSERT_TRUE(ok_);
  const std::string font = *dir_ / "cid.otf";
  struct Case {
    const char* layout;
    std::map<int, int> numbers;  // character number -> glyph's CID (-1: .notdef)
  } cases[] = {
      // CID column: CID 34 -> 500, 200 -> 501; the others by their CID, CID 0 the first made-up number
      // (largest BrennoNum + 1 + 6 glyphs + 11)
      {"BrennoNum;CID\n500;34\n501;200\n", {{500, 34}, {501, 200}, {35, 35}, {201, 201}, {202, 202}, {519, 0}}},
      // no CID column: every glyph by its CID, CID 0 by the last CID + 1 (warned)
      {"BrennoNum;PSName\n500;A\n", {{34, 34}, {35, 35}, {200, 200}, {201, 201}, {202, 202}, {203, 0}}},
  };
  for (const Case& k : cases) {
    const std::string cha = *dir_ / "cid.cha", out = *dir_ / "cid.be";
    std::remove(out.c_str());
    std::ofstream(cha) << "Version 002.000\nStarttable\n" << k.layout << "Endtable\n";
    g_messages.clear();
    ASSERT_EQ(import_otf_font(font.c_str(), cha.c_str(), out.c_str(), "", "be", 1000, collect), 0) << k.layout;
    orl::rws::RecordFont f(12);
    ASSERT_EQ(f.open(out, true), 0);
    for (const auto& [number, cid] : k.numbers) {
      orl::rws::Character c;
      int n = number;
      EXPECT_EQ(f.be("READ", &n, c, true), 0) << k.layout << " number " << number << " (CID " << cid << ")";
    }
    EXPECT_EQ(said("\"CID\" key missing in CHA file"), std::string(k.layout).find(";CID") == std::string::npos);
    // A CID-keyed font gets no header words from glyphs.
    EXPECT_EQ(f.header()[59], 667);
  }
}

// Bad input: a status and a message, and no output font.
TEST(CffImport, BadInputWritesNothing) {
  TempDir dir;
  const std::string good = kCantarell + "Cantarell-Regular.otf";
  // Cut after 40000 bytes: as it stands the 'CFF ' entry runs past the end
  // (found before tx runs); with the entry's length cut to what is left, tx
  // itself finds the damage.
  const std::string bytes = slurp(good);
  const std::string beyond = dir / "beyond.otf", trunc = dir / "trunc.otf";
  std::string cut = bytes.substr(0, 40000);
  std::ofstream(beyond, std::ios::binary) << cut;
  for (std::size_t e = 12; e + 16 <= 12 + 16 * 12; e += 16)
    if (cut.compare(e, 4, "CFF ") == 0) {
      const std::uint32_t off = static_cast<std::uint8_t>(cut[e + 8]) << 24 | static_cast<std::uint8_t>(cut[e + 9]) << 16 |
                                static_cast<std::uint8_t>(cut[e + 10]) << 8 | static_cast<std::uint8_t>(cut[e + 11]);
      const std::uint32_t len = 40000 - off;
      for (int k = 0; k < 4; ++k) cut[e + 12 + static_cast<std::size_t>(k)] = static_cast<char>(len >> (24 - 8 * k));
    }
  std::ofstream(trunc, std::ios::binary) << cut;
  auto fake_tx = [&](const char* name, const char* script) {
    const std::string d = dir / name;
    ::mkdir(d.c_str(), 0755);
    std::ofstream(d + "/tx") << "#!/bin/sh\n" << script << "\n";
    ::chmod((d + "/tx").c_str(), 0755);
    return d;
  };
  struct Case {
    const char* what;
    std::string font;
    std::string tx_dir;  // empty: the real one
    int status;
    const char* message;
  } cases[] = {
      {"truncated OTF: tx's own message", trunc, "", 1000, "[FATAL] (cfr) source stream error"},
      {"CFF table beyond the file's end", beyond, "", 4, "invalid CFF range"},
      {"TrueType font", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "", 4, "invalid CFF range"},
      {"missing font", dir / "none.otf", "", 3, "can't open OTF/CFF file"},
      {"tx missing", good, dir / "empty", 5, "unable to create a new CFF context"},
      {"tx crashes", good, fake_tx("crash", "kill -SEGV $$"), 1000, "tx ended by signal 11"},
      {"tx writes garbage", good, fake_tx("garbage", "echo '## Top Dict'; echo '\\x01garbage'"), 1000, "line 2"},
      {"tx hangs", good, fake_tx("hang", "exec sleep 30"), 1000, "did not finish"},
      {"tx without glyph count", good, fake_tx("nocount", "echo '## Top Dict'; echo 'sup.srcFontType CFF (name-keyed)'"), 6,
       "font info not available"},
  };
  ::mkdir((dir / "empty").c_str(), 0755);
  const char* old = getenv("ORL_AFDKO_DIR");
  const std::string saved = old ? old : "";
  orl::cff::set_tx_time_limit(1000);
  for (const Case& k : cases) {
    if (k.tx_dir.empty()) {
      unsetenv("ORL_AFDKO_DIR");
    } else {
      setenv("ORL_AFDKO_DIR", k.tx_dir.c_str(), 1);
    }
    const std::string out = dir / "out.be", vtm = dir / "out.vtm";
    std::remove(out.c_str());
    std::remove(vtm.c_str());
    g_messages.clear();
    EXPECT_EQ(import_otf_font(k.font.c_str(), "/nonexistent.cha", out.c_str(), vtm.c_str(), "be", 1000, collect),
              k.status)
        << k.what;
    EXPECT_TRUE(said(k.message)) << k.what;
    EXPECT_FALSE(exists(out)) << k.what;
    EXPECT_FALSE(exists(vtm)) << k.what;
  }
  orl::cff::set_tx_time_limit(60000);
  if (old) setenv("ORL_AFDKO_DIR", saved.c_str(), 1); else unsetenv("ORL_AFDKO_DIR");
}

// Layout failures are returned (the import goes on where it can): no layout
// file 16, a name-keyed font without PSName 17; no glyph written 7.
TEST(CffImport, LayoutFailuresAreReturned) {
  TempDir dir;
  const std::string font = kLm + "lmmono10-italic.otf", out = dir / "o.be", vtm = dir / "o.vtm";
  const std::string no_ps = dir / "nops.cha", empty = dir / "empty.cha";
  std::ofstream(no_ps) << "Version 002.000\nStarttable\nBrennoNum;UNINum\n1;65\nEndtable\n";
  g_messages.clear();
  EXPECT_EQ(import_otf_font(font.c_str(), (dir / "none.cha").c_str(), out.c_str(), vtm.c_str(), "be", 1000, collect), 16);
  EXPECT_TRUE(said("[ERROR] can't open character layout file"));
  EXPECT_FALSE(exists(out));
  EXPECT_TRUE(exists(vtm));  // the VTM file does not depend on the layout
  g_messages.clear();
  EXPECT_EQ(import_otf_font(font.c_str(), no_ps.c_str(), out.c_str(), "", "be", 1000, collect), 17);
  EXPECT_TRUE(said("[ERROR] \"PSName\" key missing in CHA file"));
  EXPECT_FALSE(exists(out));
  // The monospaced italic: IsFixedPitch true and Slant -140.
  const std::string text = slurp(vtm);
  EXPECT_NE(text.find("\nIsFixedPitch true\n"), std::string::npos);
  EXPECT_NE(text.find("\nSlant -140\n"), std::string::npos);
}

}  // namespace

namespace {

// A font path that begins with '-' reaches tx as a file, not as an option;
// string bytes read straight from the CFF table.
TEST(CffImport, DashPathAndRawStrings) {
  TempDir dir;
  const std::string font = kCantarell + "Cantarell-Regular.otf";
  const std::string dashed = dir / "-h.otf";
  std::ofstream(dashed, std::ios::binary) << slurp(font);
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(::chdir((dir / "").c_str()), 0);
  int st = -1;
  BezkContext* c = bezk_context_new("-h.otf", &st, collect, nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(st, 0);
  EXPECT_STREQ(bezk_cff_string(c, c->reader->info.font_name), "Cantarell-Regular");
  // The CFF header: major version 1, minor 0, header size 4.
  EXPECT_STREQ(bezk_read_cff_string(c, 1, 0), "\x01");
  EXPECT_EQ(std::string(bezk_read_cff_string(c, 5000, 0)).size(), 1u);  // stops at the first zero byte
  c->status = 0;
  EXPECT_STREQ(bezk_read_cff_string(c, 4, c->cff_length), "");  // beyond the table
  EXPECT_EQ(c->status, kBezkStringUnreadable);
  bezk_context_free(c);
  ASSERT_EQ(::chdir(cwd), 0);
}

// A glyph whose curve's control points lie left of its extremum (x = 40
// against 55) stands where its source puts it: the stored side bearing is
// where the stored points' minimum lies. The header's descender is the
// font's own (290 of 1000), not a quarter of the body.
TEST(CffImport, PlacedByItsPointsAndTheFontsDescender) {
  orl::test::ScratchDir dir;
  const std::string font = orl::test::build_fb_font(dir, "cff_controls", "c.otf");
  ASSERT_FALSE(font.empty());
  const std::string cha = dir.file("c.cha");
  std::ofstream(cha) << oracle({"cha", font});
  struct Case {
    const char* format;
    int body;
  };
  for (const Case& k : {Case{"be", 1000}, Case{"be", 15000}, Case{"zk", 15000}}) {
    const std::string out = dir.file(std::string("c") + std::to_string(k.body) + "." + k.format);
    g_messages.clear();
    ASSERT_EQ(import_otf_font(font.c_str(), cha.c_str(), out.c_str(), "", k.format, k.body, collect), 0) << k.format;
    orl::rws::RecordFont f(12);
    ASSERT_EQ(f.open(out, true), 0);
    const double s = k.body / 1000.0;
    EXPECT_EQ(f.header()[62], std::lround(290 * s)) << k.format << k.body;
    orl::rws::Character c;
    int num = 2;  // 'O'
    ASSERT_EQ(std::string(k.format) == "zk" ? f.zk("READ", &num, c) : f.be("READ", &num, c, true), 0);
    double lo = 1e9, hi = -1e9;
    for (int i = 0; i < c.size(); ++i) lo = std::min<double>(lo, c.x[i]), hi = std::max<double>(hi, c.x[i]);
    const double lsb = c.header[orl::rws::kSlotLsb];
    EXPECT_EQ(c.header[orl::rws::kSlotAdvance], std::lround(600 * s));
    // The right stem's edge at 500 and the points' minimum (the control
    // points at 40; ZK points lie on the curve, whose leftmost is 55).
    EXPECT_NEAR(lsb + hi, 500 * s, 1.0) << k.format << k.body;
    EXPECT_NEAR(lsb + lo, (std::string(k.format) == "zk" ? 55 : 40) * s, std::string(k.format) == "zk" ? 0.02 * s + 1 : 1.0)
        << k.format << k.body;
  }
}

// Cantarell cut so that only its last table runs past the end (its 'CFF '
// table and every other one whole): refused with 4, the table named, no
// font and no VTM written.
TEST(CffImport, FontWhoseLastTableIsCutShortIsRefused) {
  TempDir dir;
  const std::string bytes = slurp(kCantarell + "Cantarell-Regular.otf");
  // The table that ends last, and where it starts.
  const auto be32 = [&](std::size_t k) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[k])) << 24 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[k + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[k + 2])) << 8 |
           static_cast<std::uint8_t>(bytes[k + 3]);
  };
  const int n = static_cast<std::uint8_t>(bytes[4]) << 8 | static_cast<std::uint8_t>(bytes[5]);
  std::uint32_t last_start = 0, last_end = 0;
  std::string last_tag;
  for (int i = 0; i < n; ++i) {
    const std::size_t e = 12 + 16 * static_cast<std::size_t>(i);
    if (be32(e + 8) + be32(e + 12) > last_end)
      last_end = be32(e + 8) + be32(e + 12), last_start = be32(e + 8), last_tag = bytes.substr(e, 4);
  }
  ASSERT_NE(last_tag, "CFF ");
  const std::string cut = dir / "cut.otf", be = dir / "cut.be", vtm = dir / "cut.vtm", cha = dir / "c.cha";
  std::ofstream(cut, std::ios::binary) << bytes.substr(0, last_start + (last_end - last_start) / 2);
  std::ofstream(cha) << oracle({"cha", kCantarell + "Cantarell-Regular.otf"});
  g_messages.clear();
  EXPECT_EQ(import_otf_font(cut.c_str(), cha.c_str(), be.c_str(), vtm.c_str(), "be", 1000, collect), 4);
  EXPECT_TRUE(said("table '" + last_tag + "'")) << (g_messages.empty() ? "" : g_messages.back());
  EXPECT_TRUE(said("runs past the end"));
  EXPECT_FALSE(exists(be));
  EXPECT_FALSE(exists(vtm));
}

// The name table's copyright of three lines (the second beginning with
// "Version", the third with "FontName"), longer than 255 bytes, reaches the
// VTM file as one line, whole; the font's own Version and FontName lines
// stay the only ones.
TEST(CffImport, NameTextsWithLineBreaksAreOneWholeVtmLine) {
  orl::test::ScratchDir dir;
  const std::string font = orl::test::build_fb_font(dir, "cff_name_lines", "n.otf");
  ASSERT_FALSE(font.empty());
  const std::string cha = dir.file("n.cha"), be = dir.file("n.be"), vtm = dir.file("n.vtm");
  std::ofstream(cha) << oracle({"cha", font});
  g_messages.clear();
  testing::internal::CaptureStdout();
  const int st = import_otf_font(font.c_str(), cha.c_str(), be.c_str(), vtm.c_str(), "be", 1000, collect);
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(st, 0);
  std::vector<std::string> version, fontname, copyright;
  std::istringstream in(slurp(vtm));
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("Version ", 0) == 0) version.push_back(l);
    if (l.rfind("FontName ", 0) == 0) fontname.push_back(l);
    if (l.rfind("Copyright ", 0) == 0) copyright.push_back(l);
  }
  EXPECT_EQ(version.size(), 1u);
  EXPECT_EQ(fontname, std::vector<std::string>{"FontName ProbeCFF-Regular"});
  ASSERT_EQ(copyright.size(), 1u);
  EXPECT_EQ(copyright[0].rfind("Copyright Copyright first line Version 9.99 is not the version FontName NotTheName ", 0),
            0u)
      << copyright[0];
  EXPECT_GT(copyright[0].size(), 255u);
  EXPECT_EQ(copyright[0].substr(copyright[0].size() - 8), " word059");
}

// With the standard layout a glyph is found by its code point in the cmap
// first, then by its name, then by the code point of a uniXXXX name: the
// ligatures named uniFB01 (in the cmap) and uniFB02 (not in it) are fi and
// fl, MICRO SIGN and INCREMENT are the glyphs the cmap gives them, not the
// Greek mu and Delta that bear the layout's names.
TEST(CffImport, CharactersFoundByCodePointThenByAnyName) {
  orl::test::ScratchDir dir;
  const std::string font = orl::test::build_fb_font(dir, "cff_names", "n.otf");
  ASSERT_FALSE(font.empty());
  const std::string layout = std::string(ORL_SOURCE_DIR) + "/pipeline/data/brennootf.cha", be = dir.file("n.be");
  g_messages.clear();
  ASSERT_EQ(import_otf_font(font.c_str(), layout.c_str(), be.c_str(), "", "be", 1000, collect), 0);
  orl::rws::RecordFont f(12);
  ASSERT_EQ(f.open(be, true), 0);
  const std::map<int, int> expected = {{337, 601}, {338, 602}, {10181, 603}, {18710, 604}};
  for (const auto& [number, width] : expected) {
    orl::rws::Character c;
    int n = number;
    ASSERT_EQ(f.be("READ", &n, c, true), 0) << number;
    EXPECT_EQ(c.header[orl::rws::kSlotAdvance], width) << number;
  }
}

// Glyphs outside the cmap whose names are the glyph list's other names for
// a code point (nonbreakingspace, softhyphen, mu1, increment) are found by
// that code point's row of the standard layout, not given made-up numbers.
TEST(CffImport, GlyphListNamesFindTheRowsOfTheirCodePoints) {
  orl::test::ScratchDir dir;
  const std::string font = orl::test::build_fb_font(dir, "cff_list_names", "l.otf");
  ASSERT_FALSE(font.empty());
  const std::string layout = std::string(ORL_SOURCE_DIR) + "/pipeline/data/brennootf.cha", be = dir.file("l.be");
  g_messages.clear();
  ASSERT_EQ(import_otf_font(font.c_str(), layout.c_str(), be.c_str(), "", "be", 1000, collect), 0);
  orl::rws::RecordFont f(13);
  ASSERT_EQ(f.open(be, true), 0);
  const std::map<int, int> expected = {{10160, 611}, {10173, 612}, {10181, 613}, {18710, 614}};
  for (const auto& [number, width] : expected) {
    orl::rws::Character c;
    int n = number;
    ASSERT_EQ(f.be("READ", &n, c, true), 0) << number;
    EXPECT_EQ(c.header[orl::rws::kSlotAdvance], width) << number;
  }
}

}  // namespace
