/*
 * Walks back from the final point to the nearest start point and compares the two; each early
 * return hands back the defaults, -1, -1 and not open.
 */
#include "editor/chareditor/open_contour.h"

#include <algorithm>
#include <cstdint>

#include "platform/core/winmem.h"

namespace chared {

LastContour FindLastContour(const ZKCharData& ch) {
  LastContour r;
  if (ch.m_hKind == nullptr || ch.m_hX == nullptr || ch.m_hY == nullptr) return r;
  // Kinds take 2 bytes and coordinates 4, so blocks of 20, 36 and 40 bytes limit n to min(10, 9,
  // 10) = 9.
  const long n = std::min({static_cast<long>(ch.PointCount()), static_cast<long>(GlobalSize(ch.m_hKind) / 2),
                           static_cast<long>(GlobalSize(ch.m_hX) / 4), static_cast<long>(GlobalSize(ch.m_hY) / 4)});
  if (n <= 0) return r;
  const auto* k = static_cast<const std::int16_t*>(GlobalLock(ch.m_hKind));
  const auto* x = static_cast<const float*>(GlobalLock(ch.m_hX));
  const auto* y = static_cast<const float*>(GlobalLock(ch.m_hY));
  if (k && x && y) {
    r.last = static_cast<int>(n - 1);
    for (long i = n - 1; i >= 0; --i)
      if (k[i] == 12) {
        r.first = static_cast<int>(i);
        break;
      }
    if (r.first >= 0) r.open = x[r.last] != x[r.first] || y[r.last] != y[r.first] || k[r.last] == 12;
  }
  GlobalUnlock(ch.m_hY);
  GlobalUnlock(ch.m_hX);
  GlobalUnlock(ch.m_hKind);
  return r;
}

}  // namespace chared
