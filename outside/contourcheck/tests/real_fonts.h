// Glyph dumps of real fonts (made at build time by dump_glyphs.py with
// Debian's fontTools) read back as BE point arrays.
#pragma once

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "outside/contourcheck/outline.h"

namespace contourcheck::test {

struct Glyph {
  int index;
  std::string name;
  PointArrays points;
  std::set<std::string> faults;  // "F" lines: the faults fontTools-based code sees
};

inline std::vector<Glyph> load_dump(const std::string& path) {
  std::vector<Glyph> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (line[0] == 'G') {
      std::istringstream s(line.substr(2));
      Glyph g;
      int n = 0;
      s >> g.index >> g.name >> n;
      out.push_back(std::move(g));
      continue;
    }
    if (out.empty()) continue;
    if (line[0] == 'F') {
      out.back().faults.insert(line.substr(2));
      continue;
    }
    std::istringstream s(line);
    int k;
    double x, y;
    s >> k >> x >> y;
    out.back().points.kinds.push_back(static_cast<int16_t>(k));
    out.back().points.x.push_back(static_cast<float>(x));
    out.back().points.y.push_back(static_cast<float>(y));
  }
  return out;
}

inline std::string font_dump(const char* name) { return std::string(CHECK_FONT_DIR) + "/" + name + ".txt"; }

}  // namespace contourcheck::test
