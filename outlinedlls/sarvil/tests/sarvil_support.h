// Small outlines and Sarvil runs for the tests.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "fontfiles/char_record.h"
#include "outlinedlls/common/tests/be_fonts.h"
#include "outlinedlls/sarvil/sarvil.h"

namespace sarvil::test {

using kodrel::test::Points;

inline std::vector<std::string>& texts() {
  static std::vector<std::string> t;
  return t;
}
inline void collect(int, const char* text) { texts().emplace_back(text); }

struct RunResult {
  int status = -1;
  std::vector<std::string> texts;
};

inline RunResult run_sarvil(const std::string& source, const std::string& target, char** messages = nullptr) {
  texts().clear();
  RunResult r;
  Sarvilier(source.c_str(), target.c_str(), "Target", &r.status, messages, collect);
  r.texts = texts();
  return r;
}

// A closed contour through the corners (clockwise as given), closing point
// repeated.
inline void add_polygon(Points& p, const std::vector<std::pair<float, float>>& corners) {
  for (size_t i = 0; i < corners.size(); ++i) p.add(i == 0 ? 12 : 13, corners[i].first, corners[i].second);
  p.add(13, corners[0].first, corners[0].second);
}

inline void add_rect(Points& p, float x0, float y0, float x1, float y1) {
  add_polygon(p, {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}});  // clockwise (y up)
}

// A circle of four quarter arcs, clockwise, starting at the left.
inline void add_circle(Points& p, float cx, float cy, float r, int tangent_code = 15) {
  const float k = 0.5522847f * r;
  p.add(12, cx - r, cy);
  p.add(14, cx - r, cy + k), p.add(14, cx - k, cy + r), p.add(tangent_code, cx, cy + r);
  p.add(14, cx + k, cy + r), p.add(14, cx + r, cy + k), p.add(tangent_code, cx + r, cy);
  p.add(14, cx + r, cy - k), p.add(14, cx + k, cy - r), p.add(tangent_code, cx, cy - r);
  p.add(14, cx - k, cy - r), p.add(14, cx - r, cy - k), p.add(13, cx - r, cy);
}

// Number of contours (code-12 starts).
inline int contours(const Points& p) {
  int n = 0;
  for (auto k : p.kinds) n += k == 12;
  return n;
}

}  // namespace sarvil::test
