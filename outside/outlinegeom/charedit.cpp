/*
 * Gives the outline functions a common way to edit a ZKCharData. A Session loads the record into
 * point arrays, the caller changes them, for instance with apply, and store checks them and writes
 * them back with fresh bearings. The point helpers rely on spans for the contour limits and on
 * closes to recognise a last point that repeats the start.
 */
#include "outside/outlinegeom/charedit.h"

#include <algorithm>
#include <cmath>

namespace outlinegeom {

// BE needs every run of curve points to be exactly two, between anchors of one contour; any other
// run means ZK. An outline without curve points counts as BE.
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

// valid_ is set last, once the points are loaded and all finite; both stores refuse without it. A
// null f leaves the format to guess_format.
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
  // NaN would pass the size comparison, so finiteness is tested on its own. The test comes before
  // the record is written.
  for (size_t i = 0; i < a.kinds.size(); ++i)
    if (!std::isfinite(a.x[i]) || !std::isfinite(a.y[i]) || std::fabs(a.x[i]) > 1e7f || std::fabs(a.y[i]) > 1e7f)
      return false;
  a.sel.resize(a.kinds.size(), 0);
  // The contour table's colour words go with their contours; new ones get 0.
  a.colours.resize(spans(a).first.size(), 0);
  if (!contourcheck::store_points(*ch_, format_, a)) return false;
  // Reads the extremes from the header, so it must follow store_points.
  update_side_bearings(*ch_);
  return true;
}

bool Session::store(const Outline& o) {
  if (!valid_) return false;
  PointArrays b = contourcheck::write_outline(o);
  std::swap(a, b);
  if (store()) return true;
  // Puts the old arrays back, so a refused outline does not stay in the session.
  std::swap(a, b);
  return false;
}

void update_side_bearings(ZKCharData& ch) {
  if (ch.m_leftLine == 0 && ch.m_rightLine == 0) return;
  auto& h = ch.m_header;
  auto word = [](long v) { return static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp(v, -32768L, 32767L))); };
  long x0 = ch.SignedWord(ZKCharData::kXMin), x1 = ch.SignedWord(ZKCharData::kXMax);
  // An empty character gets bearings of 0 and keeps its width.
  if (ch.PointCount() == 0) x0 = ch.m_leftLine, x1 = ch.m_rightLine;
  h[ZKCharData::kLeftSideBearing] = word(x0 - ch.m_leftLine);
  h[ZKCharData::kRightSideBearing] = word(ch.m_rightLine - x1);
  h[ZKCharData::kAdvanceWidth] =
      static_cast<std::uint16_t>(std::clamp(static_cast<long>(ch.m_rightLine) - ch.m_leftLine, 0L, 65535L));
}

// Contour c covers first[c] up to but not including end[c]: two five-point contours give {0, 5}
// and {5, 10}. Point 0 opens a contour whatever its kind.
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
  // Finds the first start beyond the point and steps back one: with starts 0 and 5, point 7 gives
  // 2 - 1 = 1.
  auto it = std::upper_bound(first.begin(), first.end(), point);
  return static_cast<int>(it - first.begin()) - 1;
}

bool closes(const PointArrays& a, int first, int end) {
  // A lone point would be compared with itself and count as closed.
  if (end - first < 2) return false;
  return std::fabs(a.x[first] - a.x[end - 1]) <= contourcheck::kSamePlace &&
         std::fabs(a.y[first] - a.y[end - 1]) <= contourcheck::kSamePlace;
}

// A closed contour keeps node 0. A node holds the section leaving it, so curve data must come from
// another node than the position: with four nodes, new node 1 is old node 3 but takes old section
// 2, its handles exchanged.
void reverse(contourcheck::Contour& c) {
  const int k = static_cast<int>(c.nodes.size());
  if (k < 2) return;
  std::vector<contourcheck::Node> old = c.nodes, out(k);
  for (int i = 0; i < k; ++i) {
    int src = c.closed ? (k - i) % k : k - 1 - i;
    out[i] = old[src];
    out[i].curve = false;
    int sec = c.closed ? (k - i - 1 + k) % k : k - 2 - i;  // the old section now leaving node i
    if (sec < 0 || (!c.closed && i == k - 1)) continue;
    const contourcheck::Node& os = old[sec];
    out[i].curve = os.curve;
    out[i].c1 = os.c2;
    out[i].c2 = os.c1;
    out[i].sel1 = os.sel2;
    out[i].sel2 = os.sel1;
  }
  if (!c.closed) {
    // The open contour's ends exchange places; the first keeps code 13.
    out[0].kind = contourcheck::kCorner;
  }
  c.nodes = std::move(out);
}

// The last two terms keep (cx, cy) fixed. Positive angles turn counter-clockwise with y up.
Affine Affine::rotate(double degrees, double cx, double cy) {
  double r = degrees * M_PI / 180, cs = std::cos(r), sn = std::sin(r);
  return {cs, -sn, sn, cs, cx - cs * cx + sn * cy, cy - sn * cx - cs * cy};
}

Affine Affine::slant(double degrees) { return {1, std::tan(degrees * M_PI / 180), 0, 1, 0, 0}; }

void apply(PointArrays& a, const Affine& m, std::vector<char> moves) {
  const int n = static_cast<int>(a.kinds.size());
  if (moves.empty()) moves.assign(n, 1);
  ContourSpans sp = spans(a);
  for (size_t c = 0; c < sp.first.size(); ++c)
    if (closes(a, sp.first[c], sp.end[c])) {
      // If either the start or its closing copy is marked, both move; otherwise the contour would
      // come open.
      char& f = moves[sp.first[c]];
      char& l = moves[sp.end[c] - 1];
      f = l = f || l;
    }
  for (int i = 0; i < n; ++i) {
    if (!moves[i]) continue;
    // Both old values are read first, since the new y also depends on the old x.
    double x = a.x[i], y = a.y[i];
    a.x[i] = static_cast<float>(m.a * x + m.b * y + m.e);
    a.y[i] = static_cast<float>(m.c * x + m.d * y + m.f);
  }
  // The closing copy repeats its start exactly.
  for (size_t c = 0; c < sp.first.size(); ++c)
    if (moves[sp.first[c]] && sp.end[c] - sp.first[c] >= 2 && moves[sp.end[c] - 1] &&
        std::fabs(a.x[sp.end[c] - 1] - a.x[sp.first[c]]) <= 1e-3f + 1e-6f * std::fabs(a.x[sp.first[c]]) &&
        std::fabs(a.y[sp.end[c] - 1] - a.y[sp.first[c]]) <= 1e-3f + 1e-6f * std::fabs(a.y[sp.first[c]])) {
      a.x[sp.end[c] - 1] = a.x[sp.first[c]];
      a.y[sp.end[c] - 1] = a.y[sp.first[c]];
    }
}

}  // namespace outlinegeom
