// Small characters for the drawing tests: contours of (kind, x, y) points
// written into the blocks of a ZKCharData, with the header's point count
// and extrema.
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "fontfiles/zkchardata.h"
#include "memory/haspin/haspin.h"

namespace zk_test {

struct Pt {
  short kind;
  float x, y;
};
using Contour = std::vector<Pt>;

// Copies the vector's raw bytes into a new block, so T must be trivially copyable.
template <typename T>
inline HGLOBAL Block(const std::vector<T>& v) {
  HGLOBAL h = nullptr;
  // An empty vector still asks for one element, 4 bytes for float, so the request is never for
  // zero bytes.
  GetMemory(&h, static_cast<int>(std::max<std::size_t>(1, v.size()) * sizeof(T)));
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
  float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  for (const Contour& c : contours) {
    // Only the point count is filled in; ReadPoints finds each contour by summing the counts
    // before it, so sizes 4 and 3 start at 0 and 4.
    table.push_back({0, 0, 0, 0, 0, static_cast<std::uint16_t>(c.size())});
    for (const Pt& p : c) {
      // Seeds the extrema from the very first point; otherwise the initial 0 would stretch a box
      // spanning 100 to 300. Must run before k grows.
      if (k.empty()) x0 = x1 = p.x, y0 = y1 = p.y;
      x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
      k.push_back(p.kind), x.push_back(p.x), y.push_back(p.y), s.push_back(0);
    }
  }
  ch->m_header[ZKCharData::kPointCount] = static_cast<std::uint16_t>(k.size());
  // Going through short truncates toward zero and keeps the sign bits: -20.7 becomes -20, stored
  // as 65516. Values must fit a short.
  ch->m_header[ZKCharData::kXMin] = static_cast<std::uint16_t>(static_cast<short>(x0));
  ch->m_header[ZKCharData::kXMax] = static_cast<std::uint16_t>(static_cast<short>(x1));
  ch->m_header[ZKCharData::kYMin] = static_cast<std::uint16_t>(static_cast<short>(y0));
  ch->m_header[ZKCharData::kYMax] = static_cast<std::uint16_t>(static_cast<short>(y1));
  ch->m_hKind = Block(k);
  ch->m_hX = Block(x);
  ch->m_hY = Block(y);
  ch->m_hSelect = Block(s);
  ch->m_hContours = Block(table);
  ch->m_nContours = static_cast<int>(contours.size());
  return ch;
}

}  // namespace zk_test
