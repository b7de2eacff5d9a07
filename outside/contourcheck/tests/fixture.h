// Small outlines for the check tests: points as (code, x, y) rows.
#pragma once

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "outside/contourcheck/checks.h"

namespace contourcheck::test {

// Turns short literal rows into the parallel kinds, x and y arrays that the checks work on, and
// prints or compares such arrays. A check run reports through a plain callback with no context
// argument, so the callback finds its Collected through a thread-local pointer. Set that pointer
// before the run and clear it afterwards, while the Collected still exists.
struct P {
  int kind;
  double x, y;
};

inline PointArrays arrays(std::initializer_list<P> pts) {
  PointArrays a;
  for (const P& p : pts) {
    a.kinds.push_back(static_cast<int16_t>(p.kind));
    a.x.push_back(static_cast<float>(p.x));
    a.y.push_back(static_cast<float>(p.y));
  }
  return a;
}

inline std::string dump(const PointArrays& a) {
  std::string s;
  for (size_t i = 0; i < a.kinds.size(); ++i)
    s += std::to_string(a.kinds[i]) + "(" + format_coord(a.x[i]) + "," + format_coord(a.y[i]) + ") ";
  return s;
}

// Equal codes and coordinates within 0.01.
inline bool same(const PointArrays& a, const PointArrays& b, double eps = 0.01) {
  // Equal kinds also means equal length, which keeps the loop below in range for both outlines.
  if (a.kinds != b.kinds) return false;
  for (size_t i = 0; i < a.kinds.size(); ++i)
    if (std::fabs(a.x[i] - b.x[i]) > eps || std::fabs(a.y[i] - b.y[i]) > eps) return false;
  return true;
}

// Collects what a check run reports.
struct Collected {
  std::vector<std::string> messages;
  std::vector<float> mx = std::vector<float>(kMarkCapacity), my = std::vector<float>(kMarkCapacity);
  std::vector<int32_t> mc = std::vector<int32_t>(kMarkCapacity);
  int32_t count = 0;
  // These raw pointers stay valid only while this object lives and its vectors keep their size.
  MarkSink sink() { return {mx.data(), my.data(), mc.data(), &count}; }
};

inline thread_local Collected* g_run = nullptr;
inline void collect(int level, const char* text) {
  // Level 0 with text "abc" is stored as "0:abc"; without a current run the message is dropped.
  if (g_run) g_run->messages.push_back(std::to_string(level) + ":" + text);
}

inline BECheckTolerances be_tol() { return {3, 3, 3, 3, 5, 3}; }
inline ZKCheckTolerances zk_tol() { return {0, 3, 3, 3, 5, 3}; }

}  // namespace contourcheck::test
