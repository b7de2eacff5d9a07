// Runs Wendro on fonts made through Kodrel and collects its texts.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "befile/tests/kodrel_support.h"
#include "outlinedlls/wendro/wendro.h"

namespace wendro::test {

using kodrel::test::Points;

inline std::vector<std::string>& texts() {
  static std::vector<std::string> t;
  return t;
}
inline void collect(int, const char* text) { texts().emplace_back(text); }

struct Options {
  float extreme = 3, straight = 1, narrow = 1, inflection = 5, peak = 10;
};

struct Result {
  int status = -1;
  std::vector<std::string> texts;
};

inline Result run_wendro(const std::string& source, const std::string& target, bool write, const Options& o = {},
                  char** messages = nullptr) {
  texts().clear();
  Result r;
  Wendroier(source.c_str(), target.c_str(), "Target", o.extreme, o.straight, o.narrow, o.inflection, o.peak, 0,
            write ? 1 : 0, &r.status, messages, collect);
  r.texts = texts();
  return r;
}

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

inline std::vector<std::pair<int, Points>> read_font(const std::string& path, int unit = 61) {
  kodrel::test::Font f(unit);
  std::vector<std::pair<int, Points>> out;
  if (f.open(path) != 0) return out;
  int n = -1;
  Points p;
  while (f.read(&n, &p, true) == 0) out.emplace_back(n, p);
  return out;
}

}  // namespace wendro::test
