// Characters as flat point arrays for the recognition entry and the width
// check: contours of (code, x, y) points, each closed by a repeat of its
// first point.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace orl::stems::test {

struct FlatCharacter {
  std::vector<int16_t> codes;
  std::vector<float> x, y;
  std::vector<int32_t> nesting;

  // Appends a closed contour; pts[i] = {code, x, y}; the first point is
  // written as a contour start, its own code goes to the closing point.
  void contour(const std::vector<std::array<float, 3>>& pts, int nest) {
    for (size_t i = 0; i <= pts.size(); ++i) {
      const auto& p = pts[i % pts.size()];
      codes.push_back(i == 0 ? 12 : static_cast<int16_t>(p[0]));
      x.push_back(p[1]);
      y.push_back(p[2]);
    }
    nesting.push_back(nest);
  }
  // A circle of k curve points, clockwise when cw.
  void circle(float cx, float cy, float r, int k, bool cw, int nest) {
    std::vector<std::array<float, 3>> pts;
    for (int i = 0; i < k; ++i) {
      double a = 2 * M_PI * i / k * (cw ? -1 : 1);
      pts.push_back({14.0f, static_cast<float>(cx + r * std::cos(a)), static_cast<float>(cy + r * std::sin(a))});
    }
    contour(pts, nest);
  }
  int32_t n() const { return static_cast<int32_t>(codes.size()); }
};

// Captures what a block writes to standard output.
class StdoutCapture {
 public:
  StdoutCapture() {
    std::fflush(stdout);
    saved_ = dup(1);
    file_ = std::tmpfile();
    dup2(fileno(file_), 1);
  }
  std::string text() {
    std::fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
    saved_ = -1;
    std::string s;
    std::rewind(file_);
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, file_)) > 0) s.append(buf, n);
    std::fclose(file_);
    return s;
  }
  ~StdoutCapture() {
    if (saved_ >= 0) text();
  }

 private:
  int saved_ = -1;
  std::FILE* file_ = nullptr;
};

}  // namespace orl::stems::test
