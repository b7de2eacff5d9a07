#include "outside/outlinegeom/charedit.h"

#include <algorithm>
#include <cmath>

namespace outlinegeom {

Format guess_format(const PointArrays& a) {
  const int n = static_cast<int>(a.kinds.size());
  for (int i = 0; i < n;) {
    if (a.kinds[i] != contourcheck::kCurve) {
      ++i;
      continue;
    }
    int j = i;
    while (j < n && a.kinds[j] == contourcheck::kCurve) ++j;
    bool pair = j - i == 2 && i > 0 && a.kinds[i - 1] != contourcheck::kCurve && j < n &&
                a.kinds[j] != contourcheck::kStart;
    if (!pair) return Format::ZK;
    i = j;
  }
  return Format::BE;
}

Session::Session(ZKCharData* ch, const Format* f) : ch_(ch) {
  if (!ch || !contourcheck::load_points(*ch, a)) return;
  a.sel.resize(a.kinds.size(), 0);
  for (size_t i = 0; i < a.kinds.size(); ++i)
    if (!std::isfinite(a.x[i]) || !std::isfinite(a.y[i])) return;
  format_ = f ? *f : guess_format(a);
  valid_ = true;
}

bool Session::store() {
  if (!valid_) return false;
  for (size_t i = 0; i < a.kinds.size(); ++i)
    if (!std::isfinite(a.x[i]) || !std::isfinite(a.y[i]) || std::fabs(a.x[i]) > 1e7f || std::fabs(a.y[i]) > 1e7f)
      return false;
  a.sel.resize(a.kinds.size(), 0);
  // The contour table's colour words go with their contours; new ones get 0.
  a.colours.resize(spans(a).first.size(), 0);
  if (!contourcheck::store_points(*ch_, format_, a)) return false;
  update_side_bearings(*ch_);
  return true;
}

bool Session::store(const Outline& o) {
  if (!valid_) return false;
  PointArrays b = contourcheck::write_outline(o);
  std::swap(a, b);
  if (store()) return true;
  std::swap(a, b);
  return false;
}

void update_side_bearings(ZKCharData& ch) {
  if (ch.m_leftLine == 0 && ch.m_rightLine == 0) return;
  auto& h = ch.m_header;
  auto word = [](long v) { return static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp(v, -32768L, 32767L))); };
  long x0 = ch.SignedWord(ZKCharData::kXMin), x1 = ch.SignedWord(ZKCharData::kXMax);
  if (ch.PointCount() == 0) x0 = ch.m_leftLine, x1 = ch.m_rightLine;
  h[ZKCharData::kLeftSideBearing] = word(x0 - ch.m_leftLine);
  h[ZKCharData::kRightSideBearing] = word(ch.m_rightLine - x1);
  h[ZKCharData::kAdvanceWidth] =
      static_cast<std::uint16_t>(std::clamp(static_cast<long>(ch.m_rightLine) - ch.m_leftLine, 0L, 65535L));
}

ContourSpans spans(const PointArrays& a) {
  ContourSpans s;
  const int n = static_cast<int>(a.kinds.size());
  for (int i = 0; i < n; ++i)
    if (i == 0 || a.kinds[i] == contourcheck::kStart) {
      if (!s.first.empty()) s.end.push_back(i);
      s.first.push_back(i);
    }
  if (!s.first.empty()) s.end.push_back(n);
  return s;
}

int ContourSpans::of(int point) const {
  if (first.empty() || point < 0 || point >= end.back()) return -1;
  auto it = std::upper_bound(first.begin(), first.end(), point);
  return static_cast<int>(it - first.begin()) - 1;
}

bool closes(const PointArrays& a, int first, int end) {
  if (end - first < 2) return false;
  return std::fabs(a.x[first] - a.x[end - 1]) <= contourcheck::kSamePlace &&
         std::fabs(a.y[first] - a.y[end - 1]) <= contourcheck::kSamePlace;
}

}  // namespace outlinegeom
