// Fixtures for the font conversion tests: Type 1 outlines dumped by
// fontTools, BE and ZK record-file fonts written and read through the
// record-file layer, and outline sampling for distance measures.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fontfiles/record_font.h"
#include "outline/bezk_convert.h"
#include "outline/curves_tt.h"

namespace conv_test {

using orl::rws::Character;
using orl::rws::RecordFont;

struct Pt {
  double x, y;
};

// One glyph of a dump: its width and contours of BE points (12 start, 13
// anchor after a line, 14 control point, 15 anchor after a cubic), each
// contour closed with a point at its start; contours of a single point are
// left out.
struct Glyph {
  std::string name;
  double width = 0;
  std::vector<std::int16_t> codes;
  std::vector<double> x, y;
};

// Runs a program with an argument vector (no shell); true when it exits 0.
inline bool run_program(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Outlines of a Type 1 or TrueType font read by fontTools (through the dump
// script; quadratic segments come as their cubics). *units receives the
// font's units per em when given.
inline std::vector<Glyph> load_outlines(const std::string& font, const std::string& dump,
                                        const std::vector<std::string>& names = {},
                                        int* units = nullptr) {
  std::vector<std::string> argv = {"/usr/bin/python3",
                                   std::string(ORL_TEST_DIR) + "/dump_outlines.py", font, dump};
  argv.insert(argv.end(), names.begin(), names.end());
  std::vector<Glyph> glyphs;
  if (!run_program(argv)) return glyphs;
  std::ifstream in(dump);
  std::string line;
  Glyph g;
  int start = -1;
  auto close_contour = [&] {
    if (start < 0) return;
    if (g.codes.size() == static_cast<std::size_t>(start) + 1) {
      // A contour of one point (a TrueType glyph's anchor) draws nothing;
      // the labelling leaves it out like every flat contour.
      g.codes.pop_back();
      g.x.pop_back();
      g.y.pop_back();
      start = -1;
      return;
    }
    double sx = g.x[start], sy = g.y[start];
    if (g.x.back() != sx || g.y.back() != sy) {
      g.codes.push_back(13);
      g.x.push_back(sx);
      g.y.push_back(sy);
    }
    start = -1;
  };
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string op;
    ls >> op;
    if (op == "units") {
      int u = 0;
      ls >> u;
      if (units) *units = u;
    } else if (op == "glyph") {
      g = Glyph();
      ls >> g.name >> g.width;
    } else if (op == "m") {
      close_contour();
      double px, py;
      ls >> px >> py;
      start = static_cast<int>(g.codes.size());
      g.codes.push_back(12);
      g.x.push_back(px);
      g.y.push_back(py);
    } else if (op == "l") {
      double px, py;
      ls >> px >> py;
      g.codes.push_back(13);
      g.x.push_back(px);
      g.y.push_back(py);
    } else if (op == "c") {
      double v[6];
      for (double& d : v) ls >> d;
      for (int k = 0; k < 3; ++k) {
        g.codes.push_back(k < 2 ? 14 : 15);
        g.x.push_back(v[2 * k]);
        g.y.push_back(v[2 * k + 1]);
      }
    } else if (op == "z") {
      close_contour();
    } else if (op == "end") {
      close_contour();
      glyphs.push_back(g);
    }
  }
  return glyphs;
}

// The BE character of a glyph: side bearings from its extents.
inline Character be_character(const Glyph& g, int number) {
  Character c;
  double xmin = 1e9, xmax = -1e9, ymin = 1e9, ymax = -1e9;
  for (std::size_t k = 0; k < g.codes.size(); ++k) {
    c.add(g.codes[k], static_cast<float>(g.x[k]), static_cast<float>(g.y[k]));
    xmin = std::fmin(xmin, g.x[k]);
    xmax = std::fmax(xmax, g.x[k]);
    ymin = std::fmin(ymin, g.y[k]);
    ymax = std::fmax(ymax, g.y[k]);
  }
  if (g.codes.empty()) xmin = xmax = ymin = ymax = 0;
  // Whole metric values whose sum is the advance width, as a BE font keeps
  // them (fractional Type 1 widths are rounded).
  auto& h = c.header;
  const double w = std::round(g.width), l = std::round(xmin), b = std::round(xmax - xmin);
  h[orl::rws::kSlotNumber] = static_cast<float>(number);
  h[orl::rws::kSlotAdvance] = static_cast<float>(w);
  h[orl::rws::kSlotLsb] = static_cast<float>(l);
  h[orl::rws::kSlotBlack] = static_cast<float>(b);
  h[orl::rws::kSlotRsb] = static_cast<float>(w - l - b);
  h[orl::rws::kSlotXMin] = static_cast<float>(xmin);
  h[orl::rws::kSlotXMax] = static_cast<float>(xmax);
  h[orl::rws::kSlotYMin] = static_cast<float>(ymin);
  h[orl::rws::kSlotYMax] = static_cast<float>(ymax);
  return c;
}

// Writes characters into a new record-file font of the given format and
// body size; returns the first failing status, 0 when all went well.
inline int write_font(const std::string& path, const std::string& format, int body,
                      std::vector<Character>& chars) {
  RecordFont f(20);
  int st = f.create(path, "TEST", format);
  if (st != 0) return st;
  f.header()[f.header()[1] + 5] = static_cast<std::int16_t>(body);
  for (auto& c : chars) {
    int n = c.number();
    st = format == "zk" ? f.zk("new  ", &n, c) : f.be("new  ", &n, c, true);
    if (st != 0) return st;
  }
  st = f.save();
  if (st != 0) return st;
  return f.close();
}

// Every character of a font, in number order (BE through rwbbe: points at
// the x they were written at).
inline std::vector<Character> read_font(const std::string& path, int* status = nullptr) {
  std::vector<Character> out;
  RecordFont f(21);
  int st = f.open(path, true);
  if (status) *status = st;
  if (st != 0) return out;
  const bool zk = f.format() == "zk" || f.format() == "ZK";
  int n = -1;
  for (;;) {
    Character c;
    st = zk ? f.zk("next ", &n, c) : f.be("next ", &n, c, true);
    if (st != 0) break;
    out.push_back(c);
  }
  if (status) *status = st == 18 ? 0 : st;
  f.close();
  return out;
}

// Body size of a record-file font (header word (word 1) + 5).
inline int body_size(const std::string& path) {
  RecordFont f(22);
  if (f.open(path, true) != 0) return -1;
  int b = f.header()[f.header()[1] + 5];
  f.close();
  return b;
}

// Converts the BE font `be` (body size `units`) to the ZK font `zk` at 15000
// units and that back to the BE font `back` at `units`; returns the first
// status that is not 0.
inline int round_trip(const std::string& be, const std::string& zk, const std::string& back, int units,
                      MsgProcedure message) {
  std::int32_t status = -1;
  orl::outline::BezkConvertArgs to_zk{be.c_str(), zk.c_str(), "be", "zk", 15000, 1, &status, message};
  if (int st = orl::outline::convert_bezk_font(to_zk)) return st;
  orl::outline::BezkConvertArgs to_be{zk.c_str(), back.c_str(), "zk", "be", units, 1, &status, message};
  return orl::outline::convert_bezk_font(to_be);
}

// Contours of BE points (codes 12, 13, 14, 15) as polylines, shifted so that
// the character's x minimum lies at its left side bearing, at least
// `per_curve` points a cubic and one for every 3 units of its control
// polygon (so that a chord leaves its arc by a small fraction of a unit),
// `per_line` a straight segment.
inline std::vector<std::vector<Pt>> be_polylines(const Character& c, double scale,
                                                 int per_curve, int per_line) {
  std::vector<std::vector<Pt>> out;
  if (c.codes.empty()) return out;
  double xmin = 1e30;
  for (int k = 0; k < c.size(); ++k) xmin = std::fmin(xmin, c.x[k]);
  const double dx = c.header[orl::rws::kSlotLsb] - xmin;
  auto P = [&](int k) { return Pt{(c.x[k] + dx) * scale, c.y[k] * scale}; };
  for (int k = 0; k < c.size(); ++k) {
    if (c.codes[k] == 12 || out.empty()) {
      out.emplace_back();
      out.back().push_back(P(k));
      continue;
    }
    Pt a = out.back().back();
    if (c.codes[k] == 14 && k + 2 < c.size()) {
      Pt p1 = P(k), p2 = P(k + 1), b = P(k + 2);
      const double reach = std::hypot(p1.x - a.x, p1.y - a.y) + std::hypot(p2.x - p1.x, p2.y - p1.y) +
                           std::hypot(b.x - p2.x, b.y - p2.y);
      const int pieces = std::max(per_curve, static_cast<int>(std::ceil(reach / 3.0)));
      for (int i = 1; i <= pieces; ++i) {
        double t = static_cast<double>(i) / pieces, s = 1 - t;
        out.back().push_back({s * s * s * a.x + 3 * t * s * s * p1.x + 3 * t * t * s * p2.x +
                                  t * t * t * b.x,
                              s * s * s * a.y + 3 * t * s * s * p1.y + 3 * t * t * s * p2.y +
                                  t * t * t * b.y});
      }
      k += 2;
    } else {
      Pt b = P(k);
      for (int i = 1; i <= per_line; ++i) {
        double t = static_cast<double>(i) / per_line;
        out.back().push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
      }
    }
  }
  return out;
}

// The TrueType conversions of a character at `scale` (output units per
// source unit), rounded to whole output units as the glyph records keep
// them: codes 12 (start), 15 (on the curve), 14 (off-curve point of a
// quadratic). `cubic` takes the points as cubic outlines (codes 12, 14 for
// the two controls, any other an anchor) through convert_curves_zbtt, the
// generator's conversion of BE outlines; otherwise as ZK points through
// convert_curves_tt, its conversion of ZK outlines. The contours end
// before every code 12. Status 0 when the conversion went well.
struct TrueTypeOutline {
  std::vector<std::int16_t> codes;
  std::vector<float> x, y;
  int status = 0;
};
inline TrueTypeOutline truetype_outline(const Character& c, bool cubic, float scale, float tolerance) {
  TrueTypeOutline o;
  const std::int32_t n = c.size();
  std::vector<std::int32_t> ends;
  for (std::int32_t k = 1; k <= n; ++k)
    if (k == n || c.codes[k] == 12) ends.push_back(k - 1);
  if (ends.empty()) ends.push_back(0);
  const std::int32_t contours = static_cast<std::int32_t>(ends.size());
  const std::int32_t cap = 10 * std::max<std::int32_t>(n, 1);
  std::vector<std::int16_t> oc(cap);
  std::vector<float> ox(cap), oy(cap);
  std::vector<std::int32_t> src(cap);
  std::int32_t count = 0;
  if (cubic) {
    std::int32_t mode = 0;
    o.status = orl::outline::convert_curves_zbtt(c.codes.data(), c.x.data(), c.y.data(), n, contours, ends.data(),
                                                 scale, tolerance, oc.data(), ox.data(), oy.data(), src.data(),
                                                 count, cap, mode);
  } else {
    std::vector<float> w(6 * static_cast<std::size_t>(std::max<std::int32_t>(n, 1)));
    float* wp = w.data();
    const std::size_t m = static_cast<std::size_t>(std::max<std::int32_t>(n, 1));
    const std::int32_t mode = 2;
    o.status = orl::outline::convert_curves_tt(c.codes.data(), c.x.data(), c.y.data(), n, contours, ends.data(), wp,
                                               wp + m, wp + 2 * m, wp + 3 * m, wp + 4 * m, wp + 5 * m, scale,
                                               tolerance, oc.data(), ox.data(), oy.data(), src.data(), count, cap,
                                               mode);
  }
  count = std::clamp<std::int32_t>(count, 0, cap);
  o.codes.assign(oc.begin(), oc.begin() + count);
  for (std::int32_t k = 0; k < count; ++k) {
    o.x.push_back(std::round(ox[k]));
    o.y.push_back(std::round(oy[k]));
  }
  return o;
}

// Contours of a TrueType outline (truetype_outline's codes; two off-curve
// points in a row meet at the on-curve point midway) as closed polylines
// at `scale`, `per_curve` pieces a quadratic.
inline std::vector<std::vector<Pt>> tt_polylines(const TrueTypeOutline& o, double scale, int per_curve) {
  std::vector<std::vector<Pt>> out;
  const int n = static_cast<int>(o.codes.size());
  for (int b = 0; b < n;) {
    int e = b + 1;
    while (e < n && o.codes[e] != 12) ++e;
    std::vector<Pt> poly;
    auto P = [&](int k) { return Pt{o.x[k] * scale, o.y[k] * scale}; };
    Pt cur = P(b);
    poly.push_back(cur);
    auto quad = [&](Pt c, Pt to) {
      for (int i = 1; i <= per_curve; ++i) {
        const double t = static_cast<double>(i) / per_curve, s = 1 - t;
        poly.push_back({s * s * cur.x + 2 * s * t * c.x + t * t * to.x, s * s * cur.y + 2 * s * t * c.y + t * t * to.y});
      }
      cur = to;
    };
    for (int k = b + 1; k <= e; ++k) {
      const Pt to = k < e ? P(k) : P(b);  // the contour closes at its start
      const bool off = k < e && o.codes[k] == 14;
      if (!off) {
        const bool after_off = k - 1 > b && o.codes[k - 1] == 14;
        if (!after_off) {
          for (int i = 1; i <= 4; ++i) {
            const double t = i / 4.0;
            poly.push_back({cur.x + t * (to.x - cur.x), cur.y + t * (to.y - cur.y)});
          }
          cur = to;
        }
        continue;
      }
      // An off-curve point: its quadratic ends at the next on-curve point,
      // or midway to the next off-curve point.
      const bool next_off = k + 1 < e && o.codes[k + 1] == 14;
      const Pt next = k + 1 < e ? P(k + 1) : P(b);
      quad(to, next_off ? Pt{(to.x + next.x) / 2, (to.y + next.y) / 2} : next);
    }
    if (poly.back().x != poly.front().x || poly.back().y != poly.front().y) poly.push_back(poly.front());
    out.push_back(std::move(poly));
    b = e;
  }
  return out;
}

// The contours that enclose an area: a contour drawn out and back along
// itself (a flat loop) paints nothing, is left out by the labelling and
// is not counted.
inline std::vector<std::vector<Pt>> drawn(std::vector<std::vector<Pt>> polys) {
  std::vector<std::vector<Pt>> out;
  for (auto& p : polys) {
    double area = 0, length = 0;
    for (std::size_t i = 1; i < p.size(); ++i) {
      area += p[i - 1].x * p[i].y - p[i].x * p[i - 1].y;
      length += std::hypot(p[i].x - p[i - 1].x, p[i].y - p[i - 1].y);
    }
    if (p.size() > 1 && std::fabs(area) / 2 <= 1e-3 * length) continue;
    out.push_back(std::move(p));
  }
  return out;
}

inline double segment_distance(Pt p, Pt a, Pt b) {
  double vx = b.x - a.x, vy = b.y - a.y;
  double l2 = vx * vx + vy * vy;
  double t = l2 > 0 ? ((p.x - a.x) * vx + (p.y - a.y) * vy) / l2 : 0;
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  const double dx = p.x - a.x - t * vx, dy = p.y - a.y - t * vy;
  return std::sqrt(dx * dx + dy * dy);
}

struct Deviation {
  double max = 0, sum = 0;
  long samples = 0;
  Pt worst{0, 0};  // the sample farthest from the other outline
};

// Distances of the sample points of `from` to the polylines of `to`, added
// into d. Segments are bucketed in a grid of 16-unit cells; a point whose
// nearest segment is farther than a cell is measured against all of them.
inline void one_way(const std::vector<std::vector<Pt>>& from,
                    const std::vector<std::vector<Pt>>& to, Deviation& d) {
  const double cell = 16.0;
  struct Seg {
    Pt a, b;
  };
  std::vector<Seg> segs;
  for (const auto& q : to)
    for (std::size_t i = 1; i < q.size(); ++i) segs.push_back({q[i - 1], q[i]});
  if (segs.empty()) return;
  auto key = [&](double v) { return static_cast<long>(std::floor(v / cell)); };
  auto cell_key = [](long gx, long gy) {
    return (static_cast<std::int64_t>(gx) << 32) ^ static_cast<std::uint32_t>(gy);
  };
  std::vector<std::pair<std::int64_t, int>> grid;
  for (int i = 0; i < static_cast<int>(segs.size()); ++i) {
    const Seg& s = segs[i];
    for (long gx = key(std::fmin(s.a.x, s.b.x)); gx <= key(std::fmax(s.a.x, s.b.x)); ++gx)
      for (long gy = key(std::fmin(s.a.y, s.b.y)); gy <= key(std::fmax(s.a.y, s.b.y)); ++gy)
        grid.push_back({cell_key(gx, gy), i});
  }
  std::sort(grid.begin(), grid.end());
  for (const auto& poly : from)
    for (const Pt& p : poly) {
      double best = 1e30;
      long kx = key(p.x), ky = key(p.y);
      for (long gx = kx - 1; gx <= kx + 1; ++gx)
        for (long gy = ky - 1; gy <= ky + 1; ++gy) {
          const std::int64_t k = cell_key(gx, gy);
          for (auto it = std::lower_bound(grid.begin(), grid.end(), std::make_pair(k, 0));
               it != grid.end() && it->first == k; ++it)
            best = std::fmin(best, segment_distance(p, segs[it->second].a, segs[it->second].b));
        }
      if (best > cell)
        for (const Seg& s : segs) best = std::fmin(best, segment_distance(p, s.a, s.b));
      if (best > d.max) {
        d.max = best;
        d.worst = p;
      }
      d.sum += best;
      ++d.samples;
    }
}

// The real fonts of the conversion tests: DejaVu Sans, Liberation Sans and
// Serif in their four styles (TrueType, their quadratics as cubics, at their
// own 2048 units), Cantarell in its five weights (CFF) and every Latin
// Modern Type 1 font.
inline std::vector<std::string> round_trip_fonts() {
  std::vector<std::string> fonts;
  if (std::filesystem::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"))
    fonts.push_back("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  for (const char* family : {"Sans", "Serif"})
    for (const char* style : {"Regular", "Bold", "Italic", "BoldItalic"}) {
      const std::string f = std::string("/usr/share/fonts/truetype/liberation2/Liberation") + family + "-" +
                            style + ".ttf";
      if (std::filesystem::exists(f)) fonts.push_back(f);
    }
  for (const char* style : {"Thin", "Light", "Regular", "Bold", "ExtraBold"}) {
    const std::string f = std::string("/usr/share/fonts/opentype/cantarell/Cantarell-") + style + ".otf";
    if (std::filesystem::exists(f)) fonts.push_back(f);
  }
  for (const char* dir : {"/usr/share/texmf/fonts/type1/public/lm", "/usr/share/fonts/X11/Type1"}) {
    if (!std::filesystem::is_directory(dir)) continue;
    std::vector<std::string> lm;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
      const std::string name = e.path().filename().string();
      if (name.rfind("lm", 0) == 0 && e.path().extension() == ".pfb") lm.push_back(e.path().string());
    }
    std::sort(lm.begin(), lm.end());
    fonts.insert(fonts.end(), lm.begin(), lm.end());
    if (!lm.empty()) break;
  }
  return fonts;
}

// Test name of a font: its file name without the extension, letters and
// digits only.
inline std::string font_test_name(const std::string& path) {
  std::string n = std::filesystem::path(path).stem().string();
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
}

// FNV-1a (digests of outputs pinned by the tests) over the bytes of the values given.
struct Digest {
  std::uint64_t h = 1469598103934665603ull;
  template <class T>
  void add(const T& v) {
    unsigned char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    for (unsigned char c : b) h = (h ^ c) * 1099511628211ull;
  }
};

// A pinned digest file of the tests' data folder: lines of a key (its
// first `key_words` words) and "count digest".
inline std::map<std::string, std::string> pinned_digests(const std::string& file, int key_words = 1) {
  std::map<std::string, std::string> m;
  std::ifstream in(std::string(ORL_TEST_DIR) + "/data/" + file);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string key, word, count, digest;
    for (int i = 0; i < key_words && ls >> word; ++i) key += (i ? " " : "") + word;
    if (ls >> count >> digest) m[key] = count + " " + digest;
  }
  return m;
}

// Checks `got` ("count digest") against the digest pinned for `key` in
// `file`; with the environment variable `write_env` set, appends the line
// to the file it names instead (how the pins are made).
inline void expect_pinned_digest(const std::string& file, const char* write_env, const std::string& key,
                                 const std::string& got, const char* what, int key_words = 1) {
  if (const char* path = std::getenv(write_env)) {
    std::ofstream(path, std::ios::app) << key << " " << got << "\n";
    return;
  }
  const auto want = pinned_digests(file, key_words);
  auto it = want.find(key);
  ASSERT_NE(it, want.end()) << key << " has no pinned digest";
  EXPECT_EQ(got, it->second) << key << ": " << what;
}

}  // namespace conv_test
