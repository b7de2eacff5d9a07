// Small fixtures for the fitting tests: ZK characters held in vectors, and
// the fitted form turned back into sampled cubics.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "outline/curve_prep.h"

namespace fit_test {

constexpr int kCapacity = 30000;
constexpr int kDirWords = 10000;

// One character with its work arrays, at the fixed capacities.
struct ZkChar {
  std::vector<std::int16_t> codes = std::vector<std::int16_t>(kCapacity);
  std::vector<float> x = std::vector<float>(kCapacity), y = std::vector<float>(kCapacity);
  std::vector<std::int16_t> dir = std::vector<std::int16_t>(kDirWords);
  std::vector<float> work[6];
  float header[17] = {};
  int n = 0;

  ZkChar() {
    for (auto& w : work) w.assign(kCapacity, 0.0f);
    dir[1] = 2;
    header[2] = 3;
    header[5] = 12;
  }
  orl::outline::RunWork run_work() {
    return {work[0].data(), work[1].data(), work[2].data(),
            work[3].data(), work[4].data(), work[5].data()};
  }
  void add(std::int16_t code, float px, float py) {
    codes[n] = code;
    x[n] = px;
    y[n] = py;
    ++n;
  }
  // Closes the current contour with a copy of its start under `code`.
  void close(std::int16_t code) {
    int s = n - 1;
    while (s > 0 && codes[s] != 12) --s;
    add(code, x[s], y[s]);
  }
  void finish() {
    orl::outline::rebuild_contour_directory(codes.data(), n, dir.data(), kDirWords);
    header[7] = static_cast<float>(n);
  }
};

// A circle of `k` curve points starting at angle a0, closed, counter-clockwise.
inline void add_circle(ZkChar& c, float cx, float cy, float r, int k, float a0) {
  for (int i = 0; i < k; ++i) {
    float a = a0 + 6.2831853f * static_cast<float>(i) / static_cast<float>(k);
    c.add(i == 0 ? 12 : 14, cx + r * std::cos(a), cy + r * std::sin(a));
  }
  c.close(14);
}

struct Pt {
  float x, y;
};

// Samples of the fitted form (codes 12/15 positions, 13 T / 14 ratio conics)
// as polylines, every contour separately.
inline std::vector<std::vector<Pt>> sample_fitted(const std::int16_t* codes, const float* x,
                                                  const float* y, int n, int per_segment) {
  std::vector<std::vector<Pt>> out;
  for (int k = 0; k < n; ++k) {
    if (codes[k] == 12) {
      out.emplace_back();
      out.back().push_back({x[k], y[k]});
      continue;
    }
    if (out.empty()) continue;
    Pt a = out.back().back();
    if (codes[k] == 13 && k + 2 < n) {
      Pt t{x[k], y[k]};
      float r = x[k + 1];
      Pt b{x[k + 2], y[k + 2]};
      float f = 4.0f / 3.0f * r;
      Pt p1{a.x + f * (t.x - a.x), a.y + f * (t.y - a.y)};
      Pt p2{b.x + f * (t.x - b.x), b.y + f * (t.y - b.y)};
      for (int i = 1; i <= per_segment; ++i) {
        float u = static_cast<float>(i) / static_cast<float>(per_segment), v = 1 - u;
        out.back().push_back({v * v * v * a.x + 3 * u * v * v * p1.x + 3 * u * u * v * p2.x +
                                  u * u * u * b.x,
                              v * v * v * a.y + 3 * u * v * v * p1.y + 3 * u * u * v * p2.y +
                                  u * u * u * b.y});
      }
      k += 2;
    } else {
      out.back().push_back({x[k], y[k]});
    }
  }
  return out;
}

}  // namespace fit_test
