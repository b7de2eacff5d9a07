// Reads the glyph dumps of glyph_dump.py, ttf_glyphs.py and width_glyphs.py
// into the point form check_stem_serif_widths takes for ZK input: per contour
// a start point of code 12, the points, and the start repeated with its own
// kind; with each glyph its stem hints, and the font's standard widths.
#pragma once

#include <array>
#include <cstdint>
#include <fstream>
#include <istream>
#include <string>
#include <vector>

namespace orl::stems::test {

struct TextGlyph {
  std::string name;
  std::vector<int16_t> codes;
  std::vector<float> x, y;
  std::vector<std::pair<double, double>> vhints, hhints;  // (edge, edge)
};

struct TextFont {
  double std_v = 0, std_h = 0;  // 0 where the dump gives none
  std::vector<TextGlyph> glyphs;
};

inline TextFont read_glyph_font(std::istream& in) {
  TextFont font;
  std::vector<TextGlyph>& glyphs = font.glyphs;
  std::vector<std::array<double, 3>> contour;
  auto flush = [&] {
    if (glyphs.empty() || contour.empty()) return;
    TextGlyph& g = glyphs.back();
    for (size_t i = 0; i <= contour.size(); ++i) {
      const auto& p = contour[i % contour.size()];
      g.codes.push_back(i == 0 ? 12 : static_cast<int16_t>(p[0]));
      g.x.push_back(static_cast<float>(p[1]));
      g.y.push_back(static_cast<float>(p[2]));
    }
    contour.clear();
  };
  std::string w;
  while (in >> w) {
    if (w == "glyph") {
      flush();
      glyphs.emplace_back();
      in >> glyphs.back().name;
    } else if (w == "contour") {
      flush();
      int o, n;
      in >> o >> n;
    } else if (w == "p") {
      double c, px, py;
      in >> c >> px >> py;
      contour.push_back({c, px, py});
    } else if (w == "end") {
      flush();
    } else if (w == "std") {
      char d;
      double v;
      in >> d >> v;
      (d == 'v' ? font.std_v : font.std_h) = v;
    } else if (w == "hint" && !glyphs.empty()) {
      char d;
      double a, b;
      in >> d >> a >> b;
      (d == 'v' ? glyphs.back().vhints : glyphs.back().hhints).push_back({a, b});
    } else {
      std::getline(in, w);
    }
  }
  return font;
}

inline std::vector<TextGlyph> read_glyph_text(std::istream& in) { return read_glyph_font(in).glyphs; }

inline std::vector<TextGlyph> read_glyph_file(const std::string& path) {
  std::ifstream in(path);
  return read_glyph_text(in);
}

}  // namespace orl::stems::test

#include "stems/width_check.h"

namespace orl::stems::test {

// The lines the stem and serif width check reports for a glyph of DejaVu
// Sans (2048 units per em, its baseline, cap height, x-height and
// descender), stems of one direction (0 horizontal, 1 vertical) with the
// serif width and length checks on.
inline std::vector<std::string> dejavu_listing(const TextGlyph& g, int direction) {
  static thread_local std::vector<std::string>* sink = nullptr;
  std::vector<std::string> lines;
  sink = &lines;
  const float guides[4] = {0, 1493, 1120, -483};
  StemCheckParams p{4, direction, direction == 0 ? 168.0f : 184.0f, 0, 40.0f, 0, 60.0f,
                    [](int level, const char* text) { sink->push_back(std::to_string(level) + " " + text); }};
  check_stem_serif_widths(0, static_cast<int32_t>(g.codes.size()), g.codes.data(), g.x.data(), g.y.data(), 0,
                          nullptr, 2048.0f, guides, p);
  sink = nullptr;
  return lines;
}

}  // namespace orl::stems::test
