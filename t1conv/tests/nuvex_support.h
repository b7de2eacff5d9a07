// Helpers of the conversion tests: running the library, reading the BE font
// back through the record layer, and fontTools' drawing of the same font.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fontfiles/record_font.h"
#include "import/type1/tests/type1_test_support.h"
#include "t1conv/nuvex.h"

namespace orl::nvtest {

using orl::t1test::kLmDir;
using orl::t1test::kPython;

struct Pt {
  int code, x, y;
  bool operator==(const Pt&) const = default;
};
inline std::ostream& operator<<(std::ostream& o, const Pt& p) {
  return o << "(" << p.code << " " << p.x << "," << p.y << ")";
}

struct Glyph {
  std::string name;
  int advance = 0;
  std::vector<Pt> points;
};

struct Drawing {
  std::map<int, Glyph> glyphs;  // by character number
  std::map<std::string, std::string> info;
};

// Every Latin Modern Type 1 font of the lmodern package, by name, sorted.
inline std::vector<std::string> latin_modern_fonts() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(kLmDir))
    if (e.path().extension() == ".pfb") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

inline int run_nuvex(const std::string& be, const std::string& font, const std::string& metrics,
                     const std::string& layout, int body) {
  std::string l = layout;
  int st = -1;
  nuvex(be.c_str(), font.c_str(), metrics.c_str(), l.data(), body, &st);
  return st;
}

// fontTools' drawing (tests/t1_draw.py); also writes the layout table.
inline bool draw(const std::string& font, int body, const std::string& out, const std::string& layout,
                 const std::string& afm, Drawing& d) {
  std::vector<std::string> args = {kPython, NUVEX_ORACLE, font, std::to_string(body), out, layout};
  if (!afm.empty()) args.push_back(afm);
  std::string ignored;
  if (!orl::test::run_capture(args, &ignored)) return false;
  std::ifstream in(out);
  std::string line;
  Glyph* g = nullptr;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string tag;
    s >> tag;
    if (tag == "G") {
      int n = 0;
      Glyph ng;
      s >> n >> ng.name >> ng.advance;
      g = &(d.glyphs[n] = ng);
    } else if (tag == "P" && g != nullptr) {
      Pt p{};
      s >> p.code >> p.x >> p.y;
      g->points.push_back(p);
    } else if (tag == "I") {
      std::string key, value;
      s >> key;
      std::getline(s, value);
      if (!value.empty() && value[0] == ' ') value.erase(0, 1);
      d.info[key] = value;
    }
  }
  return !d.glyphs.empty();
}

// A contour that starts where the previous point lies joins the previous
// contour in a BE record (its start point is dropped).
inline std::vector<Pt> as_stored(std::vector<Pt> pts) {
  std::vector<Pt> out;
  for (const Pt& p : pts) {
    if (p.code == 12 && !out.empty() && out.back().x == p.x && out.back().y == p.y) continue;
    out.push_back(p);
  }
  return out;
}

struct ReadBack {
  orl::rws::Character c;
  std::vector<Pt> points;  // x back at the font's origin
  int status = 0;
};

inline ReadBack read_char(orl::rws::RecordFont& f, int number) {
  ReadBack r;
  int n = number;
  r.status = f.be("READ", &n, r.c, true);
  const float lsb = r.c.header[orl::rws::kSlotLsb];
  for (int i = 0; i < r.c.size(); ++i)
    r.points.push_back({r.c.codes[i], static_cast<int>(std::lround(r.c.x[i] + lsb)),
                        static_cast<int>(std::lround(r.c.y[i]))});
  return r;
}

}  // namespace orl::nvtest
