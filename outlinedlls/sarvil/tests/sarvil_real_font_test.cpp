// Sarvilier on every glyph of real fonts (the contour checker's BE fonts),
// judged by FreeType renders and by GEOS (geos_oracle.py), and on real
// letters laid over each other.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "fontfiles/char_record.h"
#include "outlinedlls/sarvil/character.h"
#include "outlinedlls/sarvil/tests/sarvil_support.h"
#include "outside/contourcheck/tests/real_fonts.h"
#include "platform/core/child_process.h"

namespace {

using outlinedlls::test::read_chars;
using outlinedlls::test::ReadChar;
using sarvil::test::Points;

const char* const kFonts[] = {"lmr10", "DejaVuSans"};

// 1/1000 em and the chord error of a 15-degree piece of a curve of half an
// em's radius (0.86 % of the radius).
constexpr double kChordBound = 0.001 + 0.0043;

std::string scratch(const std::string& name) { return contourcheck::test::ScratchFonts::get().file(name); }

// Contours of BE points as polylines, cubics cut into `steps` pieces.
std::vector<std::vector<std::pair<double, double>>> flatten(const Points& p, int steps, double dx = 0) {
  std::vector<std::vector<std::pair<double, double>>> rings;
  for (int i = 0; i < p.size(); ++i) {
    if (p.kinds[i] == 12) rings.emplace_back();
    if (rings.empty()) continue;
    auto& r = rings.back();
    if (p.kinds[i] == 14 && i + 2 < p.size() && p.kinds[i + 1] == 14 && i > 0) {
      const double x0 = p.x[i - 1], y0 = p.y[i - 1], x1 = p.x[i], y1 = p.y[i], x2 = p.x[i + 1], y2 = p.y[i + 1],
                   x3 = p.x[i + 2], y3 = p.y[i + 2];
      for (int s = 1; s <= steps; ++s) {
        const double t = double(s) / steps, u = 1 - t;
        r.push_back({u * u * u * x0 + 3 * t * u * u * x1 + 3 * t * t * u * x2 + t * t * t * x3 + dx,
                     u * u * u * y0 + 3 * t * u * u * y1 + 3 * t * t * u * y2 + t * t * t * y3});
      }
      i += 2;
      continue;
    }
    r.push_back({p.x[i] + dx, p.y[i]});
  }
  return rings;
}

double outline_length(const Points& p) {
  double l = 0;
  for (const auto& r : flatten(p, 16))
    for (size_t k = 1; k < r.size(); ++k) l += std::hypot(r[k].first - r[k - 1].first, r[k].second - r[k - 1].second);
  return l;
}

// A grey raster at `ppem` of the character moved by dx, in a frame of
// w x h pixels whose lower left corner is (x0, y0) font units.
struct Frame {
  double x0, y0, scale;
  int w, h;
};
std::vector<unsigned char> render(FT_Library lib, const Points& p, const Frame& f, double dx, bool even_odd) {
  std::vector<unsigned char> px(static_cast<size_t>(f.w) * f.h, 0);
  if (p.size() == 0) return px;
  std::vector<FT_Vector> pts;
  std::vector<char> tags;
  std::vector<short> ends;
  for (int i = 0; i < p.size(); ++i) {
    if (p.kinds[i] == 12 && i > 0) ends.push_back(static_cast<short>(i - 1));
    pts.push_back({static_cast<FT_Pos>(std::lround((p.x[i] + dx - f.x0) * f.scale * 64)),
                   static_cast<FT_Pos>(std::lround((p.y[i] - f.y0) * f.scale * 64))});
    tags.push_back(p.kinds[i] == 14 ? FT_CURVE_TAG_CUBIC : FT_CURVE_TAG_ON);
  }
  ends.push_back(static_cast<short>(p.size() - 1));
  FT_Outline o{};
  o.n_points = static_cast<short>(pts.size());
  o.n_contours = static_cast<short>(ends.size());
  o.points = pts.data();
  o.tags = tags.data();
  o.contours = ends.data();
  o.flags = even_odd ? FT_OUTLINE_EVEN_ODD_FILL : 0;
  FT_Bitmap bm{};
  bm.rows = static_cast<unsigned>(f.h);
  bm.width = static_cast<unsigned>(f.w);
  bm.pitch = f.w;
  bm.buffer = px.data();
  bm.num_grays = 256;
  bm.pixel_mode = FT_PIXEL_MODE_GRAY;
  // FreeType gives up on some outlines at this size (raster overflow):
  // those are compared at a smaller size by the caller.
  if (FT_Outline_Get_Bitmap(lib, &o, &bm) != 0) px.clear();
  return px;
}

// Segments of a contour set, each in a canonical direction, as text.
std::multiset<std::string> segments(const Points& p, double dx) {
  std::multiset<std::string> out;
  auto key = [&](std::vector<std::pair<double, double>> v) {
    auto r = v;
    std::reverse(r.begin(), r.end());
    if (r < v) v = r;
    std::ostringstream s;
    for (auto& q : v) s << q.first << "," << q.second << " ";
    return s.str();
  };
  for (int i = 0; i + 1 < p.size(); ++i) {
    if (p.kinds[i + 1] == 12) continue;
    if (p.kinds[i + 1] == 14 && i + 3 < p.size()) {
      std::vector<std::pair<double, double>> v;
      for (int k = 0; k < 4; ++k) v.push_back({p.x[i + k] + dx, p.y[i + k]});
      out.insert(key(v));
      i += 2;
      continue;
    }
    if (p.x[i] == p.x[i + 1] && p.y[i] == p.y[i + 1]) continue;
    out.insert(key({{p.x[i] + dx, p.y[i]}, {p.x[i + 1] + dx, p.y[i + 1]}}));
  }
  return out;
}

float xmin_of(const Points& p) {
  float m = 0;
  for (int i = 0; i < p.size(); ++i) m = i == 0 ? p.x[i] : std::min(m, p.x[i]);
  return m;
}

// Runs the character steps in this process on one character (as
// Sarvilier does), for the polygon figures.
orl::sarvil::CharacterFigures figures_of(const ReadChar& c, int body, Points* result = nullptr) {
  static orl::sarvil::RunArrays arrays;
  std::vector<std::int16_t> kinds(30000), dir(6002);
  std::vector<float> x(30000), y(30000), hdr(c.header.begin(), c.header.end());
  hdr.resize(40);
  BeWorkBuffers b;
  b.kinds = kinds.data(), b.x = x.data(), b.y = y.data(), b.directory = dir.data();
  b.directory_capacity = 6002, b.char_header = hdr.data(), b.char_header_capacity = 40, b.point_capacity = 30000;
  int n = c.points.size(), cap = 6002, st = 0;
  for (int i = 0; i < n; ++i) kinds[i] = c.points.kinds[i], x[i] = c.points.x[i], y[i] = c.points.y[i];
  pack_contour_directory(kinds.data(), x.data(), y.data(), &n, dir.data(), &cap, &st);
  std::int16_t font_header[72] = {};
  font_header[60] = static_cast<std::int16_t>(body);
  orl::outlinedlls::PassCharacter pc{c.number, n, &b, font_header, nullptr};
  auto f = orl::sarvil::convert_character(pc, arrays);
  if (result) {
    *result = Points{};
    for (int i = 0; i < pc.count; ++i) result->add(kinds[i], x[i], y[i]);
  }
  return f;
}

// Crossings the contour checker finds in the outline: its overlap and
// self-overlap checks, nothing corrected.
int checker_crossings(const Points& p) {
  contourcheck::PointArrays a;
  for (int i = 0; i < p.size(); ++i) a.kinds.push_back(p.kinds[i]), a.x.push_back(p.x[i]), a.y.push_back(p.y[i]);
  contourcheck::Outline o = contourcheck::read_outline(contourcheck::Format::BE, a);
  BECheckOptions opt{};
  opt.CheckOverlappingContours = 1;
  opt.CheckSelfOverlContours = 1;
  BECheckTolerances tol = contourcheck::test::be_tol();
  tol.LoopTol = 0;  // report every loop, cut none
  contourcheck::test::Collected got;
  contourcheck::test::g_run = &got;
  contourcheck::Reporter r(contourcheck::test::collect, 0, got.sink());
  contourcheck::check_be(o, tol, opt, false, r);
  contourcheck::test::g_run = nullptr;
  return r.findings(contourcheck::CheckId::Overlapping) + r.findings(contourcheck::CheckId::SelfOverlapping);
}

std::string run_oracle(const std::string& file, int& checked, double& worst, std::string& worst_name) {
  orl::ChildRun r = orl::run_child({"/usr/bin/python3", std::string(ORL_TEST_DIR) + "/geos_oracle.py", file});
  checked = 0;
  worst = 0;
  if (!r.started || r.exit_code != 0) return "oracle failed: " + r.err;
  std::istringstream in(r.out);
  std::string line, bad;
  std::map<std::string, std::pair<double, std::string>> worst_at;
  while (std::getline(in, line)) {
    std::istringstream l(line);
    std::string tag, name;
    l >> tag;
    if (tag == "BAD") bad += line + "\n";
    if (tag == "SKIP") std::printf("%s\n", line.c_str());
    if (tag == "CHECKED") l >> checked;
    if (tag == "H") {
      double h = 0;
      l >> name >> h;
      if (h > worst) worst = h, worst_name = name;
      // The largest at each offset ("@<offset>" ends the case's name).
      if (const size_t at = name.rfind('@'); at != std::string::npos) {
        const std::string offset = name.substr(at + 1);
        if (h > worst_at[offset].first) worst_at[offset] = {h, name};
      }
      if (h > kChordBound) std::printf("beyond 1/1000 em and the chord error: %s %.5f em\n", name.c_str(), h);
    }
  }
  for (const auto& [offset, w] : worst_at)
    std::printf("offset %s: largest %.5f em (%s)\n", offset.c_str(), w.first, w.second.c_str());
  return bad;
}

void put_rings(std::ostream& o, const char* tag, const Points& p, int steps, double dx = 0) {
  for (const auto& r : flatten(p, steps, dx)) {
    o << tag;
    for (auto& q : r) o << " " << q.first << " " << q.second;
    o << "\n";
  }
}

// A font and the share of its glyphs that one test judges (the glyphs whose
// index modulo `shards` is `shard`): the judging of DejaVu Sans's glyphs
// at 1000 pixels an em is split in two to keep each test short under the
// sanitizers; every test converts the whole font.
struct Share {
  const char* font;
  int shard, shards;
};
void PrintTo(const Share& s, std::ostream* o) { *o << s.font << " share " << s.shard + 1 << " of " << s.shards; }
class SarvilRealFont : public testing::TestWithParam<Share> {};

TEST_P(SarvilRealFont, EveryGlyph) {
  const char* font = GetParam().font;
  const int shard = GetParam().shard, shards = GetParam().shards;
  const int body = contourcheck::test::body_size(font);
  std::string why;
  const std::string src = contourcheck::test::be_font(font, &why);
  ASSERT_FALSE(src.empty()) << why;
  const std::string tgt = scratch(std::string(font) + ".sarvil.be");
  auto run = sarvil::test::run_sarvil(src, tgt);
  ASSERT_EQ(run.status, 0);
  for (const auto& t : run.texts) EXPECT_EQ(t.rfind("Error", 0), std::string::npos) << t;
  const auto source = read_chars(src), target = read_chars(tgt);
  ASSERT_EQ(target.size(), source.size());
  std::map<int, std::string> names;
  for (const auto& g : contourcheck::test::load_dump(contourcheck::test::font_dump(font))) names[g.number()] = g.name;

  FT_Library lib;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  const double ppem = 1000, scale = ppem / body;
  const std::string file = scratch(std::string(font) + ".valid.txt");
  std::ofstream oracle(file);
  oracle.precision(10);
  int overlapping = 0, unchanged = 0, changed = 0, cases = 0, small_renders = 0;
  long src_points = 0, poly_points = 0, tgt_points = 0;
  double worst_ratio = 0;
  std::vector<std::string> changed_names;
  for (size_t i = 0; i < source.size(); ++i) {
    const ReadChar &s = source[i], &t = target[i];
    const std::string& name = names[s.number];
    ASSERT_EQ(t.number, s.number);
    if (static_cast<int>(i % shards) != shard) continue;
    EXPECT_EQ(t.header[8], s.header[8]) << name;
    EXPECT_EQ(t.header[9] + t.header[10] + t.header[11], t.header[8]) << name;
    if (s.points.size() == 0) continue;
    // The target lies where the source lay: shifted by the source's x
    // minimum less the target's (0).
    const double dx = xmin_of(s.points);
    float x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    for (int k = 0; k < s.points.size(); ++k)
      x0 = std::min(x0, s.points.x[k]), x1 = std::max(x1, s.points.x[k]), y0 = std::min(y0, s.points.y[k]),
      y1 = std::max(y1, s.points.y[k]);
    Frame f{x0 - 4 / scale, y0 - 4 / scale, scale, int((x1 - x0) * scale) + 8, int((y1 - y0) * scale) + 8};
    auto snz = render(lib, s.points, f, 0, false), seo = render(lib, s.points, f, 0, true);
    auto tnz = render(lib, t.points, f, dx, false), teo = render(lib, t.points, f, dx, true);
    double at = 1.0;
    if (snz.empty() || seo.empty() || tnz.empty() || teo.empty()) {
      at = 0.25;
      f = Frame{f.x0, f.y0, scale * at, int((x1 - x0) * scale * at) + 8, int((y1 - y0) * scale * at) + 8};
      snz = render(lib, s.points, f, 0, false), seo = render(lib, s.points, f, 0, true);
      tnz = render(lib, t.points, f, dx, false), teo = render(lib, t.points, f, dx, true);
      ++small_renders;
      ASSERT_FALSE(snz.empty() || seo.empty() || tnz.empty() || teo.empty()) << name;
    }
    const bool overlap = snz != seo;
    EXPECT_EQ(tnz, teo) << name << ": non-zero and even-odd fills differ";
    long differ = 0;
    for (size_t k = 0; k < snz.size(); ++k) differ += std::abs(int(snz[k]) - int(tnz[k])) > 127;
    const double length = outline_length(s.points) * scale * at;
    EXPECT_LE(differ, length) << name;
    worst_ratio = std::max(worst_ratio, differ / std::max(1.0, length));
    // Where nothing overlaps, the target keeps what crossings the source's
    // own curves make (a loop of a curve over itself); else it has none.
    if (!overlap) EXPECT_LE(checker_crossings(t.points), checker_crossings(s.points)) << name;
    if (overlap) {
      EXPECT_EQ(checker_crossings(t.points), 0) << name;
      ++overlapping;
      const auto fig = figures_of(s, body);
      src_points += s.points.size();
      poly_points += fig.polygon_points;
      tgt_points += t.points.size();
      EXPECT_LT(t.points.size(), fig.polygon_points) << name;
    } else if (segments(s.points, 0) == segments(t.points, dx)) {
      ++unchanged;
    } else {
      ++changed;
      changed_names.push_back(name);
    }
    if (t.points.size() > 0) {
      oracle << "C " << name << " " << body << "\n";
      put_rings(oracle, "T", t.points, 32, dx);
      put_rings(oracle, "P", s.points, 32);
      ++cases;
    }
  }
  FT_Done_FreeType(lib);
  oracle.close();
  int checked = 0;
  double worst = 0;
  std::string worst_name;
  EXPECT_EQ(run_oracle(file, checked, worst, worst_name), "");
  EXPECT_EQ(checked, cases);
  std::string list;
  for (const auto& n : changed_names) list += n + " ";
  std::printf("%s (share %d of %d): %zu characters, %d overlapping (points: source %ld, polygon %ld, target %ld), %d without "
              "overlap kept their segments, %d changed by the rules: %s\nworst pixel ratio %.3f, %d rendered at 250 "
              "pixels an em\n",
              font, shard + 1, shards, source.size(), overlapping, src_points, poly_points, tgt_points, unchanged, changed,
              list.c_str(), worst_ratio, small_renders);
  EXPECT_GT(unchanged, 10 * std::max(1, changed));
}

INSTANTIATE_TEST_SUITE_P(Fonts, SarvilRealFont,
                         testing::Values(Share{"lmr10", 0, 1}, Share{"DejaVuSans", 0, 2}, Share{"DejaVuSans", 1, 2}),
                         [](const testing::TestParamInfo<Share>& i) {
                           return std::string(i.param.font) + "_" + std::to_string(i.param.shard);
                         });

// Real letters laid over each other, at offsets that overlap them partly
// and at none (coincident edges): the visible outline lies within 1/1000
// em of GEOS' union of the finely flattened letters, plus, at a cut, the
// chord error of the 15-degree pieces the cut falls on.
TEST(SarvilLaidOver, HausdorffFromGeosUnion) {
  const char* pairs[][2] = {{"o", "e"}, {"A", "V"}, {"B", "O"}, {"g", "a"}, {"R", "S"}, {"H", "I"},
                            {"D", "C"}, {"Q", "C"}, {"G", "C"}, {"eight", "zero"}, {"w", "x"}, {"n", "u"}};
  const std::string file = scratch("laid_over.txt");
  std::ofstream oracle(file);
  oracle.precision(10);
  int cases = 0;
  for (const char* font : kFonts) {
    const int body = contourcheck::test::body_size(font);
    std::string why;
    const std::string src = contourcheck::test::be_font(font, &why);
    ASSERT_FALSE(src.empty()) << why;
    std::map<std::string, Points> by_name;
    {
      std::map<int, std::string> names;
      for (const auto& g : contourcheck::test::load_dump(contourcheck::test::font_dump(font)))
        names[g.number()] = g.name;
      for (auto& c : read_chars(src)) by_name[names[c.number]] = c.points;
    }
    std::vector<std::pair<int, Points>> chars;
    std::vector<std::string> labels;
    std::vector<std::pair<const Points*, Points>> operands;
    for (auto& pr : pairs) {
      if (!by_name.count(pr[0]) || !by_name.count(pr[1])) continue;
      const Points &a = by_name[pr[0]], &b = by_name[pr[1]];
      for (double off : {0.0, 0.07, 0.13, 0.3}) {
        const float dx = static_cast<float>(std::round(off * body)), dy = std::round(dx / 4);
        Points both = a, moved;
        for (int k = 0; k < b.size(); ++k) moved.add(b.kinds[k], b.x[k] + dx, b.y[k] + dy);
        for (int k = 0; k < moved.size(); ++k) both.add(moved.kinds[k], moved.x[k], moved.y[k]);
        chars.emplace_back(static_cast<int>(chars.size()) + 1, both);
        labels.push_back(std::string(font) + "/" + pr[0] + "+" + pr[1] + "@" + std::to_string(off));
        operands.emplace_back(&a, moved);
      }
    }
    const std::string in = scratch(std::string(font) + ".laid.be"), out = scratch(std::string(font) + ".laid.t.be");
    ASSERT_EQ(outlinedlls::test::write_font(in, chars, body), 0);
    auto run = sarvil::test::run_sarvil(in, out);
    ASSERT_EQ(run.status, 0);
    for (const auto& t : run.texts) EXPECT_EQ(t.rfind("Error", 0), std::string::npos) << t;
    const auto target = read_chars(out);
    const auto source = read_chars(in);
    ASSERT_EQ(target.size(), chars.size());
    for (size_t i = 0; i < target.size(); ++i) {
      oracle << "C " << labels[i] << " " << body << "\n";
      put_rings(oracle, "S", *operands[i].first, 64);
      oracle << "N\n";
      put_rings(oracle, "S", operands[i].second, 64);
      put_rings(oracle, "T", target[i].points, 64, xmin_of(source[i].points));
      ++cases;
    }
  }
  oracle.close();
  int checked = 0;
  double worst = 0;
  std::string worst_name;
  EXPECT_EQ(run_oracle(file, checked, worst, worst_name), "");
  EXPECT_EQ(checked, cases);
  std::printf("%d cases; largest Hausdorff distance %.5f em (%s)\n", cases, worst, worst_name.c_str());
  RecordProperty("worst_hausdorff_em", std::to_string(worst));
  // Where two curves cross at a shallow angle their chords would cross
  // again a long way off; the polygons cross at the curves' own crossing,
  // so no lens is left and the chord error bounds the rest.
  EXPECT_LE(worst, kChordBound);
}

}  // namespace
