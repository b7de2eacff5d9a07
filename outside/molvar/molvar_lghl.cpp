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
      auto [it, fresh] = info.emplace(std::make_pair(x[k], y[k]), Info{code, -1});
      if (!fresh && rank(code) > rank(it->second.code)) it->second.code = code;
      if (k == i && it->second.start_order < 0) it->second.start_order = starts++;
    }
    // The closing copy of the start is not a vertex of its own.
    while (ring.size() > 1 && ring.back().x == ring.front().x && ring.back().y == ring.front().y) ring.pop_back();
    if (ring.size() >= 3) poly.push_back(std::move(ring));
    i = j;
  }
  hiddenline::Result r = hiddenline::merge(poly);
  if (!r.ok) return;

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
