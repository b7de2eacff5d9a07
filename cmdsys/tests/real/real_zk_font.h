// A test font as the hinting programs get it: the glyph dump of a real font
// written as a BE record font (the contour check fixtures) and converted to
// a ZK font at 15000 units by the outline conversion.
#pragma once

#include <string>

#include "outline/bezk_convert.h"
#include "outside/contourcheck/tests/real_fonts.h"

namespace orl::cmdsys {

// The path of the ZK font, made once per process; "" when it cannot be made
// (the reason in *why).
inline std::string zk_font_15000(const char* font, std::string* why) {
  namespace ct = contourcheck::test;
  ct::ScratchFonts& s = ct::ScratchFonts::get();
  const std::string key = std::string(font) + "-15000.zk";
  if (auto it = s.made.find(key); it != s.made.end()) return it->second;
  const std::string be = ct::be_font(font, why);
  if (be.empty()) return "";
  const std::string path = s.file(key);
  std::int32_t status = 0;
  orl::outline::BezkConvertArgs a{be.c_str(), path.c_str(), "be", "zk", 15000, 1, &status, nullptr};
  orl::outline::convert_bezk_font(a);
  if (status != 0) {
    if (why) *why = "conversion status " + std::to_string(status);
    return "";
  }
  s.made[key] = path;
  return path;
}

}  // namespace orl::cmdsys
