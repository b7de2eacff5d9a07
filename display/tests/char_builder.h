// Small BE characters for the drawing tests: contours of (kind, x, y,
// selection flag) points, written into the blocks of a ZKCharData.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fontfiles/zkchardata.h"
#include "memory/haspin/haspin.h"

namespace lumrik_test {

struct Pt {
  short kind;
  float x, y;
  int sel = 0;
};

struct Contour {
  std::vector<Pt> pts;
  short level = 0;
  unsigned short colorRaster = 0;
};

template <typename T>
inline HGLOBAL Block(const std::vector<T>& v) {
  HGLOBAL h = nullptr;
  GetMemory(&h, static_cast<int>(v.size() * sizeof(T)));
  if (!v.empty()) {
    std::memcpy(GlobalLock(h), v.data(), v.size() * sizeof(T));
    GlobalUnlock(h);
  }
  return h;
}

inline std::unique_ptr<ZKCharData> MakeChar(const std::vector<Contour>& contours) {
  auto ch = std::make_unique<ZKCharData>();
  std::vector<short> k;
  std::vector<float> x, y;
  std::vector<int> s;
  std::vector<ContourEntry> table;
  for (const Contour& c : contours) {
    table.push_back({0, 0, 0, c.level, c.colorRaster, static_cast<std::uint16_t>(c.pts.size())});
    for (const Pt& p : c.pts) k.push_back(p.kind), x.push_back(p.x), y.push_back(p.y), s.push_back(p.sel);
  }
  ch->m_header[ZKCharData::kPointCount] = static_cast<std::uint16_t>(k.size());
  ch->m_hKind = Block(k);
  ch->m_hX = Block(x);
  ch->m_hY = Block(y);
  ch->m_hSelect = Block(s);
  ch->m_hContours = Block(table);
  ch->m_nContours = static_cast<int>(contours.size());
  return ch;
}

// A contour with anchors and runs of control points: "A" anchor, "C" control.
inline Contour Pattern(const std::string& pattern) {
  Contour c;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    short kind = pattern[i] == 'C' ? 14 : (pattern[i] == 'T' ? 15 : 13);
    if (i == 0) kind = 12;
    if (pattern[i] == 'S') kind = 12;
    c.pts.push_back({kind, float(10 * i), float(5 * i)});
  }
  return c;
}

}  // namespace lumrik_test
