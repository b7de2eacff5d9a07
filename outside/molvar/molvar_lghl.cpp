#include "outside/molvar/molvar_lghl.h"

#include <cmath>
#include <map>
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

}  // namespace

extern "C" void lghl_(const int*, const int*, const int*, std::int16_t* codes, float* x, float* y, float*, float*,
                      float*, float* block, int* status) {
  if (status == nullptr) return;
  *status = 1;
  if (codes == nullptr || x == nullptr || y == nullptr || block == nullptr) return;
  const float nf = block[7];
  if (!std::isfinite(nf) || nf < 0.0f || nf > kMaxPoints) return;
  const int n = static_cast<int>(std::lround(nf));

  // The input contours and, per exact place, the code that wins there and
  // the order of the contour starts.
  hiddenline::Polygon poly;
  struct Info {
    int code;
    int start_order;  // -1 unless a contour starts here
    std::vector<std::pair<int, int>> at;  // (ring, vertex) of each input vertex here
  };
  std::map<std::pair<float, float>, Info> info;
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
