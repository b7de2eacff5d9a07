// Small hand-written TrueType characters and control value lists for the
// hinting tests, and a decoder of push instructions.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "fontfiles/zi_char.h"
#include "truetype/hinting/control_values.h"
#include "truetype/hinting/tt_asm.h"

namespace orl::truetype::testing {

struct P {
  float x, y;
  std::int16_t code = 13;  // 13 corner, 14 off-curve, 15 tangent; the first of a contour becomes 12
};

// A character: every contour gets its closing point (a copy of its first,
// with the first's kind), as ZK contours and the TrueType preparation have
// them; 26 empty hint lists.
inline ZiChar make_char(const std::vector<std::vector<P>>& contours) {
  ZiChar c;
  zi_char_init(c);
  std::size_t total = 0;
  for (const auto& k : contours) total += k.size() + 1;
  zi_points_grow(c.points, static_cast<std::uint32_t>(total + 1));
  zi_contours_grow(c.contours, static_cast<std::uint32_t>(contours.size() + 1));
  int i = 0;
  float xmin = 1e9f, xmax = -1e9f, ymin = 1e9f, ymax = -1e9f;
  for (const auto& k : contours) {
    for (std::size_t j = 0; j <= k.size(); ++j) {
      const P& p = k[j % k.size()];
      // The start is coded 12; the closing point keeps the start's own kind.
      c.points.code[static_cast<std::size_t>(i)] = j == 0 ? std::int16_t{12} : p.code;
      c.points.x[static_cast<std::size_t>(i)] = p.x;
      c.points.y[static_cast<std::size_t>(i)] = p.y;
      xmin = std::min(xmin, p.x); xmax = std::max(xmax, p.x);
      ymin = std::min(ymin, p.y); ymax = std::max(ymax, p.y);
      ++i;
    }
    c.contours.last[static_cast<std::size_t>(c.contours.count++)] = i - 1;
  }
  c.points.count = i;
  c.point_count = i;
  c.xmin = xmin; c.xmax = xmax; c.ymin = ymin; c.ymax = ymax;
  c.lsb = xmin;
  c.extent = xmax - xmin;
  c.advance = xmax + 50;
  c.scale = 1;
  c.hints = zi_hints_new();
  return c;
}

inline void hint(ZiChar& c, int kind, std::initializer_list<std::int16_t> values) {
  std::vector<std::int16_t> e(values);
  e.resize(static_cast<std::size_t>(zi_hint_entry_size(kind) / 2), 0);
  ASSERT_EQ(zi_hint_append((*c.hints)[static_cast<std::size_t>(kind - 1)], e.data()), 0);
}

struct Pair { std::int16_t value, second; };

// Plain-layout control values: heights, stems and the four trailing values.
inline ControlValueLists plain_cv(std::vector<Pair> heights, std::vector<Pair> stems, int y_sw = 0, int y_ci = 48,
                                  int x_sw = 0, int x_ci = 48, int y_md = 64, int x_md = 64) {
  ControlValueLists cv;
  ZiValuePairs& h = cv_heights(cv);
  ZiValuePairs& s = cv_stems(cv);
  zi_pairs_grow(h, static_cast<std::uint32_t>(heights.size() + 1));
  zi_pairs_grow(s, static_cast<std::uint32_t>(stems.size() + 4));
  for (const auto& p : heights) { h.first[static_cast<std::size_t>(h.count)] = p.value; h.second[static_cast<std::size_t>(h.count++)] = p.second; }
  for (const auto& p : stems) { s.first[static_cast<std::size_t>(s.count)] = p.value; s.second[static_cast<std::size_t>(s.count++)] = p.second; }
  const auto n = static_cast<std::size_t>(s.count);
  s.first[n] = static_cast<std::int16_t>(y_sw); s.second[n] = static_cast<std::int16_t>(y_ci);
  s.first[n + 1] = static_cast<std::int16_t>(x_sw); s.second[n + 1] = static_cast<std::int16_t>(x_ci);
  s.first[n + 2] = static_cast<std::int16_t>(y_md);
  s.first[n + 3] = static_cast<std::int16_t>(x_md);
  return cv;
}

// Decodes push instructions at the front of a program: the values in
// consumption order (top of the stack first) and the offset of the first
// byte that is not a push.
struct Decoded {
  std::vector<std::int32_t> values;
  std::size_t end = 0;
  bool ok = true;
};
inline Decoded decode_pushes(const std::vector<std::uint8_t>& b) {
  Decoded d;
  std::vector<std::int32_t> stack;
  std::size_t i = 0;
  while (i < b.size()) {
    const std::uint8_t op = b[i];
    std::size_t n = 0;
    bool word = false;
    if (op == 0x40 || op == 0x41) {
      if (i + 1 >= b.size()) { d.ok = false; break; }
      n = b[i + 1];
      word = op == 0x41;
      i += 2;
    } else if (op >= 0xB0 && op <= 0xBF) {
      n = static_cast<std::size_t>((op & 7) + 1);
      word = op >= 0xB8;
      i += 1;
    } else {
      break;
    }
    for (std::size_t k = 0; k < n; ++k) {
      if (i + (word ? 2 : 1) > b.size()) { d.ok = false; return d; }
      if (word) { stack.push_back(static_cast<std::int16_t>((b[i] << 8) | b[i + 1])); i += 2; }
      else stack.push_back(b[i++]);
    }
  }
  d.end = i;
  d.values.assign(stack.rbegin(), stack.rend());
  return d;
}

inline std::vector<std::uint8_t> ops(std::initializer_list<Op> list) {
  std::vector<std::uint8_t> v;
  for (Op o : list) v.push_back(byte(o));
  return v;
}

inline std::string hex(const std::vector<std::uint8_t>& b) {
  std::string s;
  char buf[4];
  for (auto x : b) { std::snprintf(buf, sizeof buf, "%02X ", x); s += buf; }
  if (!s.empty()) s.pop_back();
  return s;
}

}  // namespace orl::truetype::testing
