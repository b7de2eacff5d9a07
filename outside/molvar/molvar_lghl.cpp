#include "outside/molvar/molvar_lghl.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "outside/hiddenline/hiddenline.h"

namespace {

constexpr int kMaxPoints = 30000;

inline bool anchor(int code) { return code == 12 || code == 13 || code == 15; }

// Which input code a coincidence keeps: a start, then a corner, a tangent
// point, a curve point.
int rank(int code) { return code == 12 ? 4 : code == 13 ? 3 : code == 15 ? 2 : 1; }

double signed_area(const hiddenline::Ring& r) {
  double s = 0;
  for (size_t i = 0; i < r.size(); ++i) {
    const auto& a = r[i].p;
    const auto& b = r[(i + 1) % r.size()].p;
    s += a.x * b.y - b.x * a.y;
  }
  return s / 2;
}

// ---- polygons whose rings neither cross nor touch ----
//
// The union of such a polygon keeps, whole and with every vertex, each ring
// whose two sides differ between zero and non-zero winding; it only chooses
// the rings' direction and order. Those choices are made here without the
// sweep, exactly as the union makes them: its grid is 1/64 unit, outer
// rings run clockwise and holes counter-clockwise, and its rings come as a
// tree walked depth first, each ring followed by those it directly holds,
// the rings of one parent in the order the sweep (from the greatest y down)
// first reaches them, that is by their highest vertex. A polygon that does
// not plainly qualify (a place shared by two vertices on the grid, edges
// that meet other than neighbours at their vertex, a spike, a ring of
// fewer than three vertices or under a unit of area, two rings of one
// parent with the same highest grid line) is left to the union.

using GridInt = long long;
using Wide = __int128;

struct GridPt {
  GridInt x, y;
};

// llround(v * 64) (halves away from zero) for |v| <= 1e9: v * 64 is exact
// in double and has at most 24 significant bits, so adding a half is exact
// too (or, below 2^-30, cannot reach a whole number) and truncation rounds.
GridInt on_grid(float v) {
  const double d = static_cast<double>(v) * 64.0;
  return static_cast<GridInt>(d + (d < 0.0 ? -0.5 : 0.5));
}

// Twice the signed area of triangle a, b, c.
Wide orient(const GridPt& a, const GridPt& b, const GridPt& c) {
  return Wide(b.x - a.x) * (c.y - a.y) - Wide(b.y - a.y) * (c.x - a.x);
}

// Whether c, known to be collinear with a-b, lies on the closed segment.
bool on_segment(const GridPt& a, const GridPt& b, const GridPt& c) {
  return std::min(a.x, b.x) <= c.x && c.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= c.y &&
         c.y <= std::max(a.y, b.y);
}

// Whether closed segments a-b and c-d have a point in common.
bool segments_meet(const GridPt& a, const GridPt& b, const GridPt& c, const GridPt& d) {
  const Wide d1 = orient(c, d, a), d2 = orient(c, d, b), d3 = orient(a, b, c), d4 = orient(a, b, d);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
  return (d1 == 0 && on_segment(c, d, a)) || (d2 == 0 && on_segment(c, d, b)) || (d3 == 0 && on_segment(a, b, c)) ||
         (d4 == 0 && on_segment(a, b, d));
}

struct DisjointRing {
  int first = 0, size = 0;      // input index of its start, vertex count
  Wide area2 = 0;               // twice the signed grid area
  GridInt x0, x1, y0, y1;       // grid box
  int parent = -1;              // innermost kept ring holding it
  int depth = 0;
  bool kept = false;
};

// Writes the visible outline as lghl_ does and returns true, or returns
// false with the arrays untouched.
bool disjoint_outline(std::int16_t* codes, float* x, float* y, int n, float* block) {
  std::vector<DisjointRing> rings;
  std::vector<GridPt> g(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(x[i]) || !std::isfinite(y[i]) || std::fabs(x[i]) > 1e9f || std::fabs(y[i]) > 1e9f)
      return false;
    g[i] = {on_grid(x[i]), on_grid(y[i])};
  }
  for (int i = 0; i < n;) {
    int j = i + 1;
    while (j < n && codes[j] != 12) ++j;
    DisjointRing r;
    r.first = i;
    r.size = j - i;
    while (r.size > 1 && x[i + r.size - 1] == x[i] && y[i + r.size - 1] == y[i]) --r.size;
    if (r.size < 3) return false;
    r.x0 = r.x1 = g[i].x, r.y0 = r.y1 = g[i].y;
    for (int k = 0; k < r.size; ++k) {
      const GridPt& a = g[i + k];
      const GridPt& b = g[i + (k + 1) % r.size];
      r.area2 += Wide(a.x) * b.y - Wide(b.x) * a.y;
      r.x0 = std::min(r.x0, a.x), r.x1 = std::max(r.x1, a.x), r.y0 = std::min(r.y0, a.y), r.y1 = std::max(r.y1, a.y);
    }
    if ((r.area2 < 0 ? -r.area2 : r.area2) < Wide(2 * 64 * 64)) return false;
    rings.push_back(r);
    i = j;
  }
  // Every vertex its own grid place (the closing copies aside): each place
  // entered in an open-addressed table of at least twice as many slots.
  {
    size_t slots = 16;
    while (slots < 2 * static_cast<size_t>(n)) slots *= 2;
    thread_local std::vector<GridPt> table;
    thread_local std::vector<char> used;
    table.resize(slots), used.assign(slots, 0);
    for (const DisjointRing& r : rings)
      for (int k = 0; k < r.size; ++k) {
        const GridPt& p = g[r.first + k];
        const std::uint64_t h = (static_cast<std::uint64_t>(p.x) * 0x9E3779B97F4A7C15ull) ^
                                (static_cast<std::uint64_t>(p.y) * 0xC2B2AE3D27D4EB4Full);
        for (size_t s = static_cast<size_t>(h >> 20) & (slots - 1);; s = (s + 1) & (slots - 1)) {
          if (!used[s]) {
            used[s] = 1, table[s] = p;
            break;
          }
          if (table[s].x == p.x && table[s].y == p.y) return false;
        }
      }
  }
  // No two edges meet, neighbours apart at their shared vertex; no spike.
  struct Edge {
    int ring, k;
    GridPt a, b;
    GridInt x0, x1, y0, y1;
  };
  std::vector<Edge> edges;
  edges.reserve(static_cast<size_t>(n));
  for (int ri = 0; ri < static_cast<int>(rings.size()); ++ri) {
    const DisjointRing& r = rings[ri];
    for (int k = 0; k < r.size; ++k) {
      const GridPt& a = g[r.first + k];
      const GridPt& b = g[r.first + (k + 1) % r.size];
      const GridPt& c = g[r.first + (k + 2) % r.size];
      const Wide turn = orient(a, b, c);
      if (turn == 0 && Wide(b.x - a.x) * (c.x - b.x) + Wide(b.y - a.y) * (c.y - b.y) < 0) return false;
      edges.push_back({ri, k, a, b, std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y)});
    }
  }
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.x0 < b.x0; });
  for (size_t i = 0; i < edges.size(); ++i)
    for (size_t j = i + 1; j < edges.size() && edges[j].x0 <= edges[i].x1; ++j) {
      const Edge &e = edges[i], &f = edges[j];
      if (e.y1 < f.y0 || f.y1 < e.y0) continue;
      if (e.ring == f.ring) {
        const int m = rings[e.ring].size;
        if ((e.k + 1) % m == f.k || (f.k + 1) % m == e.k) continue;  // neighbours: checked for spikes above
      }
      if (segments_meet(e.a, e.b, f.a, f.b)) return false;
    }
  // Nesting: a ring holds another when the other's start lies inside it
  // (no edges meet, so any vertex tells).
  const int count = static_cast<int>(rings.size());
  std::vector<std::vector<int>> holders(static_cast<size_t>(count));
  std::vector<int> by_x(static_cast<size_t>(count));
  for (int k = 0; k < count; ++k) by_x[k] = k;
  std::sort(by_x.begin(), by_x.end(), [&](int a, int b) { return rings[a].x0 < rings[b].x0; });
  for (int ia = 0; ia < count; ++ia) {
    const int a = by_x[ia];
    int from = ia;
    while (from > 0 && rings[by_x[from - 1]].x0 == rings[a].x0) --from;
    for (int ib = from; ib < count && rings[by_x[ib]].x0 <= rings[a].x1; ++ib) {
      const int b = by_x[ib];
      const DisjointRing &A = rings[a], &B = rings[b];
      if (a == b || B.x0 < A.x0 || B.x1 > A.x1 || B.y0 < A.y0 || B.y1 > A.y1) continue;
      const GridPt& p = g[B.first];
      bool inside = false;
      for (int k = 0, l = A.size - 1; k < A.size; l = k++) {
        const GridPt& u = g[A.first + k];
        const GridPt& v = g[A.first + l];
        if ((u.y > p.y) != (v.y > p.y)) {
          // Sign of the crossing's x less p.x, exactly.
          const Wide lhs = Wide(p.x - u.x) * (v.y - u.y), rhs = Wide(v.x - u.x) * (p.y - u.y);
          if ((v.y > u.y) ? lhs < rhs : lhs > rhs) inside = !inside;
        }
      }
      if (inside) holders[b].push_back(a);
    }
  }
  // Non-zero winding: a ring stays where one of its sides has winding 0.
  for (int b = 0; b < count; ++b) {
    int outside = 0;
    for (int a : holders[b]) outside += rings[a].area2 > 0 ? 1 : -1;
    const int inside = outside + (rings[b].area2 > 0 ? 1 : -1);
    rings[b].kept = outside == 0 || inside == 0;
  }
  auto magnitude = [](Wide v) { return v < 0 ? -v : v; };
  std::vector<std::vector<int>> children(static_cast<size_t>(count) + 1);  // the last: the top level
  for (int b = 0; b < count; ++b) {
    if (!rings[b].kept) continue;
    for (int a : holders[b])
      if (rings[a].kept && (rings[b].parent < 0 || magnitude(rings[a].area2) < magnitude(rings[rings[b].parent].area2)))
        rings[b].parent = a;
    children[rings[b].parent < 0 ? count : rings[b].parent].push_back(b);
  }
  for (auto& list : children) {
    std::sort(list.begin(), list.end(), [&](int a, int b) { return rings[a].y1 > rings[b].y1; });
    for (size_t k = 1; k < list.size(); ++k)
      if (rings[list[k]].y1 == rings[list[k - 1]].y1) return false;
  }
  // Depth first, each ring started at its input start.
  thread_local std::vector<std::int16_t> oc;
  thread_local std::vector<float> ox, oy;
  oc.clear(), ox.clear(), oy.clear();
  std::vector<std::pair<int, int>> stack;  // (ring, depth)
  for (auto it = children[count].rbegin(); it != children[count].rend(); ++it) stack.push_back({*it, 0});
  while (!stack.empty()) {
    const auto [b, depth] = stack.back();
    stack.pop_back();
    const DisjointRing& r = rings[b];
    // Outer rings (even depth) clockwise: negative area.
    const bool reverse = (depth % 2 == 0) == (r.area2 > 0);
    for (int k = 0; k <= r.size; ++k) {
      const int v = r.first + (k == r.size ? 0 : reverse ? (r.size - k) % r.size : k);
      oc.push_back(static_cast<std::int16_t>(k == 0 ? 12 : k == r.size ? 13 : codes[v] == 12 ? 13 : codes[v]));
      ox.push_back(x[v]);
      oy.push_back(y[v]);
    }
    for (auto it = children[b].rbegin(); it != children[b].rend(); ++it) stack.push_back({*it, depth + 1});
  }
  if (oc.size() > static_cast<size_t>(kMaxPoints)) return false;
  for (size_t k = 0; k < oc.size(); ++k) codes[k] = oc[k], x[k] = ox[k], y[k] = oy[k];
  block[7] = static_cast<float>(oc.size());
  return true;
}

}  // namespace

namespace {

// A hash of an exact place that agrees with float equality (0 and -0 are
// one place), for a look-up table of places.
struct PlaceHash {
  std::size_t operator()(const std::pair<float, float>& p) const {
    auto bits = [](float v) {
      if (v == 0.0f) v = 0.0f;
      std::uint32_t u;
      std::memcpy(&u, &v, sizeof u);
      return static_cast<std::uint64_t>(u);
    };
    return static_cast<std::size_t>(((bits(p.first) << 32) | bits(p.second)) * 0x9E3779B97F4A7C15ull >> 17);
  }
};

void union_outline(std::int16_t* codes, float* x, float* y, float* block, int* status) {
  const int n = static_cast<int>(std::lround(block[7]));

  // The input contours and, per exact place, the code that wins there and
  // the order of the contour starts.
  hiddenline::Polygon poly;
  struct Info {
    int code;
    int start_order;  // -1 unless a contour starts here
    std::vector<std::pair<int, int>> at;  // (ring, vertex) of each input vertex here
  };
  std::unordered_map<std::pair<float, float>, Info, PlaceHash> info;
  info.reserve(static_cast<std::size_t>(n));
  int starts = 0;
  for (int i = 0; i < n;) {
    int j = i + 1;
    while (j < n && codes[j] != 12) ++j;
    std::vector<contourcheck::Pt> ring;
    for (int k = i; k < j; ++k) {
      if (!std::isfinite(x[k]) || !std::isfinite(y[k]) || std::fabs(x[k]) > 1e9f || std::fabs(y[k]) > 1e9f) return;
      ring.push_back({x[k], y[k]});
      const int code = k == i ? 12 : codes[k];
      auto [it, fresh] = info.emplace(std::make_pair(x[k], y[k]), Info{code, -1, {}});
      if (!fresh && rank(code) > rank(it->second.code)) it->second.code = code;
      it->second.at.push_back({static_cast<int>(poly.size()), static_cast<int>(ring.size()) - 1});
      if (k == i && it->second.start_order < 0) it->second.start_order = starts++;
    }
    // The closing copy of the start is not a vertex of its own.
    while (ring.size() > 1 && ring.back().x == ring.front().x && ring.back().y == ring.front().y) ring.pop_back();
    if (ring.size() >= 3) {
      poly.push_back(std::move(ring));
    } else {
      // Too short to take part: its vertices stand on no ring.
      for (int k = i; k < j; ++k) {
        auto it = info.find({x[k], y[k]});
        if (it != info.end() && !it->second.at.empty() && it->second.at.back().first == static_cast<int>(poly.size()))
          it->second.at.pop_back();
      }
    }
    i = j;
  }
  hiddenline::Result r = hiddenline::merge(poly);
  if (!r.ok) return;

  // Whether output vertex q lies on an input edge next to input vertex
  // (ring, k): at a neighbouring vertex, or on one of its two edges.
  auto beside = [&](const std::pair<int, int>& rk, const contourcheck::Pt& q) {
    const auto& rg = poly[rk.first];
    const int m = static_cast<int>(rg.size());
    const contourcheck::Pt& v = rg[rk.second];
    for (int side : {-1, 1}) {
      const contourcheck::Pt& w = rg[(rk.second + side + m) % m];
      const double ex = w.x - v.x, ey = w.y - v.y, l2 = ex * ex + ey * ey;
      if (l2 <= 0) continue;
      const double t = ((q.x - v.x) * ex + (q.y - v.y) * ey) / l2;
      if (t < -1e-9 || t > 1 + 1e-9) continue;
      const double px = v.x + t * ex - q.x, py = v.y + t * ey - q.y;
      if (px * px + py * py <= (2.0 / 64) * (2.0 / 64)) return true;
    }
    return false;
  };

  std::vector<std::int16_t> oc;
  std::vector<float> ox, oy;
  for (const hiddenline::Ring& ring : r.rings) {
    if (ring.size() < 3 || std::fabs(signed_area(ring)) < 1.0 / (64.0 * 64.0)) continue;
    const int m = static_cast<int>(ring.size());
    std::vector<int> vc(m);
    int best = -1, best_order = 1 << 30;
    for (int v = 0; v < m; ++v) {
      vc[v] = 13;
      if (!ring[v].cut) {
        auto it = info.find({static_cast<float>(ring[v].p.x), static_cast<float>(ring[v].p.y)});
        if (it != info.end()) {
          vc[v] = it->second.code;
          // A curve point where the outline passes from one input edge to
          // another that is not its neighbour is a cut: a corner.
          if (vc[v] == 14 || vc[v] == 15) {
            const auto& prev = ring[(v + m - 1) % m].p;
            const auto& next = ring[(v + 1) % m].p;
            bool through = false;
            for (const auto& rk : it->second.at) through |= beside(rk, prev) && beside(rk, next);
            if (!through) vc[v] = 13;
          }
          if (it->second.start_order >= 0 && it->second.start_order < best_order)
            best = v, best_order = it->second.start_order;
        }
      }
    }
    if (best < 0)
      for (int v = 0; v < m && best < 0; ++v)
        if (anchor(vc[v])) best = v;
    if (best < 0) best = 0;
    for (int k = 0; k <= m; ++k) {
      const int v = (best + k) % m;
      oc.push_back(static_cast<std::int16_t>(k == 0 ? 12 : k == m ? 13 : (vc[v] == 12 ? 13 : vc[v])));
      ox.push_back(static_cast<float>(ring[v].p.x));
      oy.push_back(static_cast<float>(ring[v].p.y));
    }
  }
  if (oc.size() > static_cast<size_t>(kMaxPoints)) {
    *status = 17;
    return;
  }
  for (size_t k = 0; k < oc.size(); ++k) codes[k] = oc[k], x[k] = ox[k], y[k] = oy[k];
  block[7] = static_cast<float>(oc.size());
  *status = 0;
}

// Status 1 and nothing else unless the arguments and the count are usable.
bool usable(std::int16_t* codes, float* x, float* y, float* block, int* status) {
  if (status == nullptr) return false;
  *status = 1;
  if (codes == nullptr || x == nullptr || y == nullptr || block == nullptr) return false;
  const float nf = block[7];
  return std::isfinite(nf) && nf >= 0.0f && nf <= kMaxPoints;
}

}  // namespace

extern "C" void lghl_(const int*, const int*, const int*, std::int16_t* codes, float* x, float* y, float*, float*,
                      float*, float* block, int* status) {
  if (!usable(codes, x, y, block, status)) return;
  // Most characters of a text font have no crossing at all: their outline
  // is their rings, turned and ordered as the union would.
  if (disjoint_outline(codes, x, y, static_cast<int>(std::lround(block[7])), block)) {
    *status = 0;
    return;
  }
  union_outline(codes, x, y, block, status);
}

extern "C" void lghl_union_(const int*, const int*, const int*, std::int16_t* codes, float* x, float* y, float*,
                            float*, float*, float* block, int* status) {
  if (!usable(codes, x, y, block, status)) return;
  union_outline(codes, x, y, block, status);
}
