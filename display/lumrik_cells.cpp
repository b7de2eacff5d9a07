/*
 * Turns a character's stored points into integer polygons and hands them to the device context in
 * one call. The font blocks are read first, under lock, into local vectors of points and contour
 * counts. The contour table then decides how many of those points are usable, and empty contours
 * are squeezed out before drawing. Block sizes, not just header counts, bound every loop over the
 * arrays.
 */
#include "display/lumrik_cells.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "memory/haspin/haspin.h"
#include "memory/haspin/haspin_data.h"
#include "outside/jastro/jastro_edit.h"

namespace {

constexpr short kCurve = 14;

// NaN becomes 0, and clamping to a billion either way keeps the result inside a 32-bit LONG, since
// converting an out-of-range double is undefined.
long Trunc(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<long>(std::trunc(std::clamp(v, -1.0e9, 1.0e9)));
}

}  // namespace

extern "C" void Lumrik_DisplayOrgBeChar(CDC* dc, ZKCharData* ch, int mode, COLORREF color, long boxWidth) {
  if (dc == nullptr || ch == nullptr) return;
  CPen pen(PS_SOLID, 0, color);
  CBrush brush(color);
  CPen* oldPen = dc->SelectObject(&pen);
  CBrush* oldBrush = dc->SelectObject(&brush);
  std::vector<POINT> points;
  std::vector<int> counts;
  {
    HandleClass kindH(ch->m_hKind, 1), xH(ch->m_hX, 1), yH(ch->m_hY, 1), conH(ch->m_hContours, 1);
    const auto* kinds = static_cast<short*>(kindH.Lock());
    auto* x = static_cast<float*>(xH.Lock());
    auto* y = static_cast<float*>(yH.Lock());
    const auto* table = static_cast<const ContourEntry*>(conH.Lock());
    if (kinds != nullptr && x != nullptr && y != nullptr) {
      pk = const_cast<short*>(kinds);
      pfx = x;
      pfy = y;
      const int n = static_cast<int>(std::min<std::size_t>(
          {ch->PointCount(), GlobalSize(ch->m_hKind) / 2, GlobalSize(ch->m_hX) / 4, GlobalSize(ch->m_hY) / 4}));
      const double extent = std::trunc((ch->SignedWord(ZKCharData::kXMax) - ch->SignedWord(ZKCharData::kXMin)) / 2.0);
      // With a box of 1000 and extremes 0 and 601, the extent is 300 and the shift 200.
      const long shift = Trunc(boxWidth / 2.0 - extent);
      points.resize(static_cast<std::size_t>(std::max(n, 0)));
      for (int i = 0; i < n; ++i) {
        float px = x[i], py = y[i];
        // For points 0 to 3 with controls 1 and 2, both controls get start 1, with t 1/3 and 2/3.
        // A control without a neighbouring control keeps its stored position.
        if (kinds[i] == kCurve) {
          float t = 0.0f;
          int start = -1;
          if (i + 1 < n && kinds[i + 1] == kCurve) {
            t = 0.33333334f;
            start = i;
          } else if (i > 0 && kinds[i - 1] == kCurve) {
            t = 0.6666667f;
            start = i - 1;
          }
          // The section's four points must lie in the arrays.
          if (start >= 1 && start + 2 < n) bezfun_(x, y, &start, &t, &px, &py);
        }
        points[static_cast<std::size_t>(i)] = POINT{static_cast<LONG>(Trunc(static_cast<double>(px) + shift)), static_cast<LONG>(Trunc(py))};
      }
      if (table != nullptr && ch->m_nContours > 0) {
        const std::size_t entries = std::min<std::size_t>(static_cast<std::size_t>(ch->m_nContours),
                                                          GlobalSize(ch->m_hContours) / sizeof(ContourEntry));
        int first = 0;
        for (std::size_t k = 0; k < entries; ++k) {
          const int c = static_cast<std::int16_t>(table[k].points);
          // Each contour begins where the previous one ended, so a bad count ends the walk: with
          // 10 points, counts 4 and 8 leave only the first contour.
          if (c < 0 || first + c > n) break;
          counts.push_back(c);
          first += c;
        }
        points.resize(static_cast<std::size_t>(first));
      } else {
        points.clear();
      }
    }
  }
  // Empty contours take no part in the drawing.
  std::vector<POINT> used;
  std::vector<int> usedCounts;
  std::size_t at = 0;
  for (int c : counts) {
    if (c > 0) {
      used.insert(used.end(), points.begin() + static_cast<long>(at), points.begin() + static_cast<long>(at + c));
      usedCounts.push_back(c);
    }
    at += static_cast<std::size_t>(c);
  }
  if (!usedCounts.empty()) {
    if (mode == DisplayFill) {
      dc->PolyPolygon(used.data(), usedCounts.data(), static_cast<int>(usedCounts.size()));
    } else if (mode == DisplayOutline) {
      std::vector<DWORD> d(usedCounts.begin(), usedCounts.end());
      dc->PolyPolyline(used.data(), d.data(), static_cast<int>(d.size()));
    }
  }
  // The old objects go back before the local pen and brush are destroyed, as GDI objects must not
  // be deleted while selected.
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
}
