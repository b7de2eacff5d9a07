// BE fonts for the tests of the whole-font libraries, written and read
// through Kodrel.
#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "befile/tests/kodrel_support.h"

namespace outlinedlls::test {

using kodrel::test::Points;

// Writes characters with side bearings from their outline (left side
// bearing = smallest x, advance = largest x + 50).
inline int write_font(const std::string& path, const std::vector<std::pair<int, Points>>& chars, int body = 1000,
                      int unit = 60) {
  kodrel::test::Font f(unit);
  if (int st = f.open(path)) return st;
  f.buf[60] = static_cast<std::int16_t>(body);
  f.buf[62] = static_cast<std::int16_t>(body / 4);
  for (const auto& [n, p] : chars) {
    float xmin = 0, xmax = 0;
    if (p.size() > 0) {
      xmin = *std::min_element(p.x.begin(), p.x.end());
      xmax = *std::max_element(p.x.begin(), p.x.end());
    }
    for (int i = 0; i < p.size(); ++i) {
      f.kinds[i] = p.kinds[i];
      f.x[i] = p.x[i];
      f.y[i] = p.y[i];
    }
    int count = p.size(), st = 0, cap = f.dir_cap;
    pack_contour_directory(f.kinds, f.x, f.y, &count, f.dir, &cap, &st);
    for (int s = 0; s < 17; ++s) f.hdr[s] = 0;
    f.hdr[8] = xmax + 50;
    f.hdr[9] = xmin;
    f.hdr[10] = xmax - xmin;
    f.hdr[11] = 50;
    int num = n;
    WriteBEChar(&num, &count, f.kinds, f.x, f.y, &f.mode, &f.unit, &st, f.buf, f.buf_cap, f.hdr, f.dir, f.dir_cap,
                f.pts, f.pts_cap);
    if (st) return st;
  }
  return f.update();
}

struct ReadChar {
  int number = 0;
  Points points;
  std::array<float, 17> header{};
};

// Every character of the font in ascending number, with its header slots.
inline std::vector<ReadChar> read_chars(const std::string& path, int unit = 61) {
  kodrel::test::Font f(unit);
  std::vector<ReadChar> out;
  if (f.open(path) != 0) return out;
  int n = -1;
  ReadChar c;
  while (f.read(&n, &c.points, true) == 0) {
    c.number = n;
    for (int s = 0; s < 17; ++s) c.header[s] = f.hdr[s];
    out.push_back(c);
  }
  return out;
}

inline std::vector<std::pair<int, Points>> read_font(const std::string& path, int unit = 61) {
  std::vector<std::pair<int, Points>> out;
  for (auto& c : read_chars(path, unit)) out.emplace_back(c.number, std::move(c.points));
  return out;
}

}  // namespace outlinedlls::test
