/*
 * Test support that carries glyph outlines between font files, a labelled point form and polylines
 * that can be measured. A Python helper run as a child process does the font reading and building,
 * exchanging plain text files in a scratch directory, and its exit status tells whether a step
 * worked. Glyphs read this way are turned into coded points for the converters or flattened into
 * polylines. Built fonts come back through FreeType, whose callbacks produce polylines of the same
 * shape, so both sides can be compared by distance. A scratch directory has to exist before the
 * functions that write files and logs into it are called.
 */
#include "outline/tests/curves_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

// POSIX leaves the declaration of this variable to the program; it hands the child the environment
// of the test.
extern char** environ;

namespace orl::outline::testing {

namespace fs = std::filesystem;

// Runs a program to its end and returns its exit status, or -1 if it could not be started, could
// not be waited for or was ended by a signal. posix_spawn does not search PATH, so argv[0] must be
// a path to the program. The argument pointers borrow from argv, which outlives the call.
int run_program(const std::vector<std::string>& argv, const std::string& log) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard output must be opened on the log before it is duplicated to standard error; in the
  // other order error messages would miss the log.
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Empties the directory before creating it, so results of an earlier run cannot pass for new ones.
// Two callers with the same name would delete each other's files. Errors are not reported here.
std::string scratch_dir(const std::string& name) {
  fs::path p = fs::path(ORL_BINARY_DIR) / "outline_test_scratch" / name;
  std::error_code ec;
  fs::remove_all(p, ec);
  fs::create_directories(p, ec);
  return p.string();
}

std::string helper_script() { return std::string(ORL_TEST_DIR) + "/curves_fonts.py"; }

// Returns an empty vector if the helper fails. Each "glyph" line opens a glyph, "M" a contour, and
// L, Q and C add segments to the latest contour; other lines are ignored.
std::vector<SourceGlyph> read_font_glyphs(const std::string& font, const std::vector<std::string>& names,
                                          const std::string& dir) {
  std::vector<SourceGlyph> out;
  std::string txt = dir + "/dump.txt";
  std::vector<std::string> argv{"/usr/bin/python3", helper_script(), "dump", font, txt};
  argv.insert(argv.end(), names.begin(), names.end());
  if (run_program(argv, dir + "/dump.log") != 0) return out;
  std::ifstream in(txt);
  std::string line;
  SourceGlyph* g = nullptr;
  Pt cur;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string op;
    ls >> op;
    if (op == "glyph") {
      out.emplace_back();
      // Growing the vector may move its elements, so the pointer is taken anew after each
      // insertion.
      g = &out.back();
      ls >> g->name >> g->advance;
    } else if (op == "M" && g) {
      g->contours.emplace_back();
      ls >> cur.x >> cur.y;
      g->contours.back().start = cur;
    } else if ((op == "L" || op == "Q" || op == "C") && g && !g->contours.empty()) {
      Segment s;
      s.kind = op[0];
      // Points listed per segment, without its start: the end alone for a line, one control point
      // more for Q, two more for C.
      int n = op == "L" ? 1 : op == "Q" ? 2 : 3;
      for (int i = 0; i < n; ++i) {
        Pt p;
        ls >> p.x >> p.y;
        s.p.push_back(p);
      }
      cur = s.p.back();
      g->contours.back().segments.push_back(s);
    }
  }
  return out;
}

std::vector<CompositeInfo> read_composites(const std::string& font, const std::string& dir) {
  std::vector<CompositeInfo> out;
  std::string txt = dir + "/composites.txt";
  if (run_program({"/usr/bin/python3", helper_script(), "dump", font, txt, "*composites"},
                  dir + "/composites.log") != 0)
    return out;
  std::ifstream in(txt);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string op;
    ls >> op;
    if (op == "composite") {
      out.emplace_back();
      ls >> out.back().name;
    } else if (op == "component" && !out.empty()) {
      std::string n;
      int dx = 0, dy = 0, transformed = 0;
      ls >> n >> dx >> dy >> transformed;
      // One transformed component marks the whole composite; the names, dx and dy stay parallel by
      // index.
      if (transformed) out.back().transformed = true;
      out.back().components.push_back(n);
      out.back().dx.push_back(dx);
      out.back().dy.push_back(dy);
    }
  }
  return out;
}

namespace {

Pt sub(Pt a, Pt b) { return {a.x - b.x, a.y - b.y}; }
double len(Pt a) { return std::sqrt(a.x * a.x + a.y * a.y); }
bool same(Pt a, Pt b) { return a.x == b.x && a.y == b.y; }

// A segment does not store its start, so callers pass the end of the previous one as p0. For Q
// from (0,0) by (10,20) to (20,0), t = 0.5 gives (10,10).
Pt eval(const Segment& s, Pt p0, double t) {
  double u = 1.0 - t;
  if (s.kind == 'L') return {p0.x + (s.p[0].x - p0.x) * t, p0.y + (s.p[0].y - p0.y) * t};
  if (s.kind == 'Q')
    return {u * u * p0.x + 2 * u * t * s.p[0].x + t * t * s.p[1].x,
            u * u * p0.y + 2 * u * t * s.p[0].y + t * t * s.p[1].y};
  return {u * u * u * p0.x + 3 * u * u * t * s.p[0].x + 3 * u * t * t * s.p[1].x + t * t * t * s.p[2].x,
          u * u * u * p0.y + 3 * u * u * t * s.p[0].y + 3 * u * t * t * s.p[1].y + t * t * t * s.p[2].y};
}

// A control point lying on the start gives no direction, so the first point that differs is used.
// The fallback, reached only for degenerate segments, has nonzero length so that it can be divided
// by.
Pt start_tangent(const Segment& s, Pt p0) {
  for (const Pt& q : s.p)
    if (!same(q, p0)) return sub(q, p0);
  return {1, 0};
}

Pt end_tangent(const Segment& s, Pt p0) {
  Pt e = s.p.back();
  // Walks back from the last point before the end; index -1 stands for the start point.
  for (int i = static_cast<int>(s.p.size()) - 2; i >= -1; --i) {
    Pt q = i >= 0 ? s.p[i] : p0;
    if (!same(q, e)) return sub(e, q);
  }
  return {1, 0};
}

bool degenerate(const Segment& s, Pt p0) {
  for (const Pt& q : s.p)
    if (!same(q, p0)) return false;
  return true;
}

}  // namespace

// Codes written here: 12 opens a contour, 14 is a smooth curve point, 15 a smooth join of line and
// curve, 13 any other join. The opening point is repeated at the end with its real join code.
ZkOutline label_zk(const SourceGlyph& g, double spacing) {
  ZkOutline z;
  for (const SourceContour& c : g.contours) {
    // Segments with their start points, degenerate ones dropped.
    std::vector<Segment> segs;
    std::vector<Pt> starts;
    Pt cur = c.start;
    for (const Segment& s : c.segments) {
      if (degenerate(s, cur)) continue;
      segs.push_back(s);
      starts.push_back(cur);
      cur = s.p.back();
    }
    const int n = static_cast<int>(segs.size());
    // A contour with fewer than two usable segments adds neither points nor an entry in ends.
    if (n < 2) continue;
    // Kind of the join at the start of each segment.
    std::vector<int16_t> kind(n);
    for (int j = 0; j < n; ++j) {
      // The index wraps, so the join at segment 0 is measured against the last segment.
      int pj = (j + n - 1) % n;
      Pt a = end_tangent(segs[pj], starts[pj]);
      Pt b = start_tangent(segs[j], starts[j]);
      double cosang = (a.x * b.x + a.y * b.y) / (len(a) * len(b));
      // Smooth means that the direction turns by less than 3 degrees. Two lines get 13 whatever
      // their angle.
      bool smooth = cosang > std::cos(3.0 * M_PI / 180.0);
      bool la = segs[pj].kind == 'L', lb = segs[j].kind == 'L';
      if (la && lb)
        kind[j] = 13;
      else if (smooth)
        kind[j] = (la || lb) ? 15 : 14;
      else
        kind[j] = 13;
    }
    // Choose the starting join: a corner first, then a line-curve join, preferably one where a
    // line leaves. If none is found, every join is 14 and segment 0 serves.
    int s = -1;
    for (int j = 0; j < n && s < 0; ++j)
      if (kind[j] == 13) s = j;
    for (int j = 0; j < n && s < 0; ++j)
      if (kind[j] == 15 && segs[j].kind == 'L') s = j;
    for (int j = 0; j < n && s < 0; ++j)
      if (kind[j] == 15) s = j;
    if (s < 0) s = 0;
    auto push = [&](int16_t code, Pt p) {
      z.codes.push_back(code);
      z.x.push_back(static_cast<float>(p.x));
      z.y.push_back(static_cast<float>(p.y));
    };
    push(12, starts[s]);
    for (int k = 0; k < n; ++k) {
      int j = (s + k) % n;
      int per_curve = 0;
      if (segs[j].kind != 'L') {
        double arc = 0.0;
        Pt prev = starts[j];
        for (int i = 1; i <= 16; ++i) {
          Pt q = eval(segs[j], starts[j], i / 16.0);
          arc += len(sub(q, prev));
          prev = q;
        }
        // The length is estimated with 16 chords. At spacing 20, a length of 50 gives ceil(2.5) -
        // 1 = 2 inner points, at t = 1/3 and 2/3; a length of 15 still gets one, at t = 0.5.
        per_curve = std::max(1, static_cast<int>(std::ceil(arc / spacing)) - 1);
      }
      for (int i = 1; i <= per_curve; ++i)
          push(14, eval(segs[j], starts[j], static_cast<double>(i) / (per_curve + 1)));
      int next = (j + 1) % n;
      // In the last round next equals s, and the coordinates are taken from starts[s], so the
      // contour closes exactly on its first point.
      push(kind[next], k == n - 1 ? starts[s] : segs[j].p.back());
    }
    // Index of the contour's last point, inclusive, counted over the whole glyph.
    z.ends.push_back(static_cast<int32_t>(z.codes.size()) - 1);
  }
  return z;
}

// Lines stay single chords and curves become the given number of chords, evenly spaced in t.
// Polylines are closed by repeating the first point.
std::vector<std::vector<Pt>> flatten(const SourceGlyph& g, int steps) {
  std::vector<std::vector<Pt>> out;
  for (const SourceContour& c : g.contours) {
    std::vector<Pt> poly{c.start};
    Pt cur = c.start;
    bool has_extent = false;
    for (const Segment& s : c.segments) {
      if (!degenerate(s, cur)) has_extent = true;
      int n = s.kind == 'L' ? 1 : steps;
      for (int i = 1; i <= n; ++i) poly.push_back(eval(s, cur, static_cast<double>(i) / n));
      cur = s.p.back();
    }
    // A contour of one point (an anchor mark in some fonts) has no outline.
    if (!has_extent) continue;
    if (!same(poly.back(), poly.front())) poly.push_back(poly.front());
    out.push_back(poly);
  }
  return out;
}

struct LoadedFont {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
};

// The caller owns the result and must release it with close_face. On failure, fields still null
// tell close_face what was never opened.
LoadedFont* open_face(const std::string& path) {
  auto* f = new LoadedFont;
  if (FT_Init_FreeType(&f->lib) != 0 || FT_New_Face(f->lib, path.c_str(), 0, &f->face) != 0) {
    close_face(f);
    return nullptr;
  }
  return f;
}

void close_face(LoadedFont* f) {
  if (!f) return;
  // The face goes first, because closing the library also destroys its faces.
  if (f->face) FT_Done_Face(f->face);
  if (f->lib) FT_Done_FreeType(f->lib);
  delete f;
}

int glyph_count(LoadedFont* f) { return static_cast<int>(f->face->num_glyphs); }

namespace {

// State handed through FreeType's user pointer. The callbacks do not pass a curve's start point,
// so cur keeps the pen position.
struct Decomposer {
  std::vector<std::vector<Pt>>* out;
  int steps;
  Pt cur;
};

Pt ftp(const FT_Vector* v) { return {static_cast<double>(v->x), static_cast<double>(v->y)}; }

// FreeType signals no end of contour, so each move closes the polyline before it;
// load_glyph_polyline closes the last one. Returning 0 lets the decomposition go on.
int on_move(const FT_Vector* to, void* user) {
  auto* d = static_cast<Decomposer*>(user);
  if (!d->out->empty() && !same(d->out->back().back(), d->out->back().front()))
    d->out->back().push_back(d->out->back().front());
  d->cur = ftp(to);
  d->out->push_back({d->cur});
  return 0;
}

int on_line(const FT_Vector* to, void* user) {
  auto* d = static_cast<Decomposer*>(user);
  d->cur = ftp(to);
  d->out->back().push_back(d->cur);
  return 0;
}

int on_conic(const FT_Vector* c, const FT_Vector* to, void* user) {
  auto* d = static_cast<Decomposer*>(user);
  Segment s{'Q', {ftp(c), ftp(to)}};
  for (int i = 1; i <= d->steps; ++i) d->out->back().push_back(eval(s, d->cur, double(i) / d->steps));
  d->cur = ftp(to);
  return 0;
}

int on_cubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* d = static_cast<Decomposer*>(user);
  Segment s{'C', {ftp(c1), ftp(c2), ftp(to)}};
  for (int i = 1; i <= d->steps; ++i) d->out->back().push_back(eval(s, d->cur, double(i) / d->steps));
  d->cur = ftp(to);
  return 0;
}

}  // namespace

// Coordinates are in unscaled font units. On failure points is left unchanged, while out has been
// cleared and may be partly filled. Both point counts and curves come from the same loaded
// outline, so steps = 1 suffices when only the count matters.
bool load_glyph_polyline(LoadedFont* f, const std::string& name, int steps,
                         std::vector<std::vector<Pt>>& out, int& points) {
  out.clear();
  FT_UInt gi = FT_Get_Name_Index(f->face, name.c_str());
  // Index 0 is the missing glyph, so an unknown name fails instead of yielding its outline.
  if (gi == 0) return false;
  if (FT_Load_Glyph(f->face, gi, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return false;
  if (f->face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
  FT_Outline_Funcs funcs{};
  funcs.move_to = on_move;
  funcs.line_to = on_line;
  funcs.conic_to = on_conic;
  funcs.cubic_to = on_cubic;
  Decomposer d{&out, steps, {}};
  if (FT_Outline_Decompose(&f->face->glyph->outline, &funcs, &d) != 0) return false;
  if (!out.empty() && !same(out.back().back(), out.back().front())) out.back().push_back(out.back().front());
  points = f->face->glyph->outline.n_points;
  return true;
}

namespace {

double point_segment(Pt p, Pt a, Pt b) {
  Pt ab = sub(b, a), ap = sub(p, a);
  double l2 = ab.x * ab.x + ab.y * ab.y;
  double t = l2 > 0 ? (ap.x * ab.x + ap.y * ab.y) / l2 : 0.0;
  // Clamping keeps the nearest point on the segment: for p (13,4) and a segment from (0,0) to
  // (10,0), t = 1.3 becomes 1 and the distance is 5.
  t = std::fmax(0.0, std::fmin(1.0, t));
  Pt q{a.x + ab.x * t - p.x, a.y + ab.y * t - p.y};
  return len(q);
}

// Largest distance from a vertex of a to the nearest segment of b. Only vertices of a are tested,
// so its curves need fine steps. An empty a gives 0; if b has no segments, the result is infinite.
double one_way(const std::vector<std::vector<Pt>>& a, const std::vector<std::vector<Pt>>& b, Pt* where) {
  double worst = 0.0;
  for (const auto& poly : a)
    for (const Pt& p : poly) {
      double best = std::numeric_limits<double>::infinity();
      for (const auto& q : b)
        for (size_t i = 0; i + 1 < q.size(); ++i) {
          // Cheap rejection by the box of the segment.
          double lo_x = std::fmin(q[i].x, q[i + 1].x) - best, hi_x = std::fmax(q[i].x, q[i + 1].x) + best;
          if (p.x < lo_x || p.x > hi_x) continue;
          double lo_y = std::fmin(q[i].y, q[i + 1].y) - best, hi_y = std::fmax(q[i].y, q[i + 1].y) + best;
          if (p.y < lo_y || p.y > hi_y) continue;
          best = std::fmin(best, point_segment(p, q[i], q[i + 1]));
        }
      if (best > worst) {
        worst = best;
        if (where) *where = p;
      }
    }
  return worst;
}

}  // namespace

double distance_to(Pt p, const std::vector<std::vector<Pt>>& polylines) {
  return one_way({{p}}, polylines, nullptr);
}

// Both directions are needed: if b equals a plus an extra contour, the distance from a to b is 0
// and only the reverse shows it.
double max_deviation(const std::vector<std::vector<Pt>>& a, const std::vector<std::vector<Pt>>& b, Pt* where) {
  Pt wa, wb;
  double da = one_way(a, b, &wa), db = one_way(b, a, &wb);
  if (where) *where = da >= db ? wa : wb;
  return std::fmax(da, db);
}

bool build_font(const std::string& kind, int upem, const std::vector<ConvertedGlyph>& glyphs,
                const std::string& out_path, const std::string& dir) {
  std::string txt = dir + "/points_" + kind + ".txt";
  {
    // The enclosing block closes the stream, so the file is complete before the helper reads it.
    std::ofstream o(txt);
    // Nine significant digits bring a 32-bit float back unchanged.
    o.precision(9);
    for (const ConvertedGlyph& g : glyphs) {
      o << "glyph " << g.name << " " << g.advance << "\n";
      for (size_t i = 0; i < g.codes.size(); ++i) {
        if (g.codes[i] == 12) o << "contour\n";
        o << "P " << g.codes[i] << " " << g.x[i] << " " << g.y[i] << "\n";
      }
      o << "end\n";
    }
  }
  return run_program({"/usr/bin/python3", helper_script(), "build", kind, std::to_string(upem), txt, out_path},
                     dir + "/build_" + kind + ".log") == 0;
}

bool ots_accepts(const std::string& font, const std::string& dir) {
  return run_program({"/usr/bin/ots-sanitize", font, dir + "/sanitized.bin"}, dir + "/ots.log") == 0;
}

}  // namespace orl::outline::testing
