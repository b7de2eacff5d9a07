// The hidden-line step of a character whose contours neither cross nor
// touch: the proof that they do not, and the contours turned as their
// nesting asks.
#include "outlinedlls/sarvil/plain.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "fontfiles/char_record.h"

namespace orl::sarvil {

using outlinegeom::Box;
using outlinegeom::Cubic;
using outlinegeom::Pt;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Sorts the few values of a (at most four) in place.
void sort_few(double* a, int n) {
  for (int i = 1; i < n; ++i)
    for (int j = i; j > 0 && a[j] < a[j - 1]; --j) std::swap(a[j], a[j - 1]);
}

// The smallest angle holding the nonzero directions of dirs (n of them,
// atan2 values): 2 pi less the widest gap between neighbours.
double angle_span(double* dirs, int n) {
  sort_few(dirs, n);
  double gap = dirs[0] + 2 * kPi - dirs[n - 1];
  for (int k = 1; k < n; ++k) gap = std::max(gap, dirs[k] - dirs[k - 1]);
  return 2 * kPi - gap;
}

}  // namespace

bool apart_at_shared_end(const Cubic& a, const Cubic& b, Pt p) {
  constexpr double kMargin = 1e-6;
  // The angle of the directions from p to a curve's controls: its first
  // direction and its extent counter-clockwise; false when it reaches 180
  // degrees or every control is p.
  auto angle_of = [&](const Cubic& q, double& from, double& extent) {
    double dirs[4];
    int n = 0;
    for (const auto& c : {q.p0, q.p1, q.p2, q.p3})
      if (c.x != p.x || c.y != p.y) dirs[n++] = std::atan2(c.y - p.y, c.x - p.x);
    if (n == 0) return false;
    sort_few(dirs, n);
    // The smallest arc holding every direction leaves out the widest gap.
    double gap = dirs[0] + 2 * kPi - dirs[n - 1];
    from = dirs[0];
    for (int k = 1; k < n; ++k)
      if (dirs[k] - dirs[k - 1] > gap) gap = dirs[k] - dirs[k - 1], from = dirs[k];
    extent = 2 * kPi - gap;
    return extent < kPi - kMargin;
  };
  double fa, ea, fb, eb;
  if (!angle_of(a, fa, ea) || !angle_of(b, fb, eb)) return false;
  // b's arc starts after a's ends and ends before a's starts again.
  const double start = std::remainder(fb - fa, 2 * kPi) < 0 ? std::remainder(fb - fa, 2 * kPi) + 2 * kPi
                                                             : std::remainder(fb - fa, 2 * kPi);
  return start > ea + kMargin && start + eb < 2 * kPi - kMargin;
}

namespace {

// Steps of the flattenings the winding numbers are counted on.
constexpr int kSteps = 16;

struct Section {
  Cubic q;
  bool line;
  int contour, index;  // contour (from 0) and place in it
  Box box;
};

struct Contour {
  int first, last;   // points, from 1
  int begin, end;    // sections
  double area = 0;   // signed, counter-clockwise positive
  Box box;
  // The flattening (closed, the first point repeated) in the shared
  // buffer, made when a winding number needs it (flat_end < 0 before), and
  // a bound on the distance of the curves from it.
  int flat_begin = 0, flat_end = -1;
  double flat_error = 0;
};

// Margin over the roundings of a box's halvings: far above the error of
// forty de Casteljau halvings in double, far below any distance the
// written units can give.
double margin_of(const Box& b) {
  return 1e-9 * (1.0 + std::max({std::fabs(b.x0), std::fabs(b.x1), std::fabs(b.y0), std::fabs(b.y1)}));
}

Box box_of(const Cubic& q) {
  Box b;
  for (const Pt& p : {q.p0, q.p1, q.p2, q.p3}) b.add(p);
  const double m = margin_of(b);
  b.x0 -= m, b.y0 -= m, b.x1 += m, b.y1 += m;
  return b;
}

// Whether the cubic moves strictly forward along some direction (its
// nonzero legs lie in an open half plane): then it meets itself nowhere.
bool forward_only(const Cubic& q) {
  // Most often the chord is such a direction (by a margin over the
  // products' roundings).
  const Pt chord = q.p3 - q.p0;
  bool along = true;
  int nonzero = 0;
  for (const Pt& l : {q.p1 - q.p0, q.p2 - q.p1, q.p3 - q.p2})
    if (l.x != 0 || l.y != 0)
      ++nonzero,
          along &= contourcheck::dot(chord, l) > 1e-9 * (std::fabs(chord.x * l.x) + std::fabs(chord.y * l.y));
  if (along && nonzero > 0) return true;
  double dirs[3];
  int n = 0;
  for (const Pt& l : {q.p1 - q.p0, q.p2 - q.p1, q.p3 - q.p2})
    if (l.x != 0 || l.y != 0) dirs[n++] = std::atan2(l.y, l.x);
  return n > 0 && angle_span(dirs, n) < kPi - 1e-6;
}

// Whether every control of q lies strictly on one side of the line of
// section l (a line section).
bool one_side(const Cubic& l, const Cubic& q) {
  const Pt d = l.p3 - l.p0;
  const double m = (margin_of(box_of(l)) + margin_of(box_of(q))) * contourcheck::length(d);
  int left = 0, right = 0;
  for (const Pt& p : {q.p0, q.p1, q.p2, q.p3}) {
    const double c = contourcheck::cross(d, p - l.p0);
    left += c > m, right += c < -m;
  }
  return left == 4 || right == 4;
}

// Whether two sections are proved apart, halving the larger until the
// boxes (or a line and the other's controls) separate; `budget` bounds the
// halvings of the pair, and an undecided pair is not apart.
bool apart(const Cubic& a, bool al, const Cubic& b, bool bl, int depth, int& budget) {
  if (--budget < 0) return false;
  const Box ba = box_of(a), bb = box_of(b);
  if (!ba.overlaps(bb)) return true;
  if ((al && one_side(a, b)) || (bl && one_side(b, a))) return true;
  if (depth == 0) return false;
  Cubic h0, h1;
  if (ba.extent() >= bb.extent()) {
    a.split(0.5, h0, h1);
    return apart(h0, al, b, bl, depth - 1, budget) && apart(h1, al, b, bl, depth - 1, budget);
  }
  b.split(0.5, h0, h1);
  return apart(a, al, h0, bl, depth - 1, budget) && apart(a, al, h1, bl, depth - 1, budget);
}

// Twice the signed area the cubic adds to its closed contour.
double area_of(const Cubic& q) {
  auto c = [](Pt a, Pt b) { return a.x * b.y - b.x * a.y; };
  return (6 * c(q.p0, q.p1) + 3 * c(q.p0, q.p2) + c(q.p0, q.p3) + 3 * c(q.p1, q.p2) + 3 * c(q.p1, q.p3) +
          6 * c(q.p2, q.p3)) /
         10.0;
}

// The flattening of contour k into flat (kSteps a cubic) and its error
// bound: an interpolating polyline of steps h lies within h^2 / 8 of the
// largest second derivative of the curve.
void flatten(Contour& k, const std::vector<Section>& sections, std::vector<Pt>& flat) {
  k.flat_begin = static_cast<int>(flat.size());
  flat.push_back(sections[k.begin].q.p0);
  for (int s = k.begin; s < k.end; ++s) {
    const Cubic& q = sections[s].q;
    if (sections[s].line) {
      flat.push_back(q.p3);
      continue;
    }
    for (int j = 1; j <= kSteps; ++j) flat.push_back(j == kSteps ? q.p3 : q.at(static_cast<double>(j) / kSteps));
    const double second =
        6 * std::max(contourcheck::length(q.p0 - q.p1 * 2 + q.p2), contourcheck::length(q.p1 - q.p2 * 2 + q.p3));
    k.flat_error = std::max(k.flat_error, second / (8.0 * kSteps * kSteps));
  }
  k.flat_end = static_cast<int>(flat.size());
}

// Winding number of the closed polyline around p (counter-clockwise
// positive).
int winding(const Pt* poly, int size, Pt p) {
  int w = 0;
  for (int k = 0; k + 1 < size; ++k) {
    const Pt a = poly[k], b = poly[k + 1];
    const double side = contourcheck::cross(b - a, p - a);
    if (a.y <= p.y) {
      if (b.y > p.y && side > 0) ++w;
    } else if (b.y <= p.y && side < 0) {
      --w;
    }
  }
  return w;
}

// Whether p lies farther than d from every edge of the polyline.
bool farther_than(const Pt* poly, int size, Pt p, double d) {
  const double d2 = d * d;
  for (int k = 0; k + 1 < size; ++k) {
    const Pt a = poly[k], b = poly[k + 1];
    if (p.x < std::min(a.x, b.x) - d || p.x > std::max(a.x, b.x) + d || p.y < std::min(a.y, b.y) - d ||
        p.y > std::max(a.y, b.y) + d)
      continue;
    const Pt ab = b - a, ap = p - a;
    const double len2 = contourcheck::dot(ab, ab);
    double t = len2 > 0 ? contourcheck::dot(ap, ab) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const Pt off = ap - ab * t;
    if (!(contourcheck::dot(off, off) > d2)) return false;
  }
  return true;
}

// A line through p with a's controls strictly on one side and b's on the
// other (other than p itself): then, each curve lying in the hull of its
// controls, they meet only at p. The line is taken across the directions
// of the controls next to p; a pair it does not separate is left to
// apart_at_shared_end.
bool split_by_line(const Cubic& a, const Cubic& b, Pt p) {
  auto next_dir = [&](std::initializer_list<Pt> pts) {
    for (const Pt& c : pts)
      if (c.x != p.x || c.y != p.y) return contourcheck::unit(c - p);
    return Pt{0, 0};
  };
  // a ends at p (a.p3) or starts there (a.p0); its controls from p outwards.
  const bool a_ends = a.p3.x == p.x && a.p3.y == p.y;
  const Pt da = a_ends ? next_dir({a.p2, a.p1, a.p0}) : next_dir({a.p1, a.p2, a.p3});
  const bool b_starts = b.p0.x == p.x && b.p0.y == p.y;
  const Pt db = b_starts ? next_dir({b.p1, b.p2, b.p3}) : next_dir({b.p2, b.p1, b.p0});
  const Pt n = db - da;
  const double nl = contourcheck::length(n);
  if (!(nl > 1e-6)) return false;
  auto side = [&](const Cubic& q, double sign) {
    for (const Pt& c : {q.p0, q.p1, q.p2, q.p3}) {
      if (c.x == p.x && c.y == p.y) continue;
      const Pt v = c - p;
      if (!(sign * contourcheck::dot(v, n) > 1e-9 * contourcheck::length(v) * nl)) return false;
    }
    return true;
  };
  return side(a, -1) && side(b, 1);
}

}  // namespace

bool keep_plain_outline(const Source& src, float scale, Target& tgt) {
  const double unit = scale;  // written units to src's
  int count = 0, lp = 0;
  count_contours(src.dir, count, lp);
  if (count <= 0) return false;
  // The written points, as the font receives them.
  auto at = [&](int i) {
    return Pt{round_half(E(src.x, i) / scale), round_half(E(src.y, i) / scale)};
  };
  // Kept from character to character, so that they allocate once.
  thread_local std::vector<Contour> contours;
  thread_local std::vector<Section> sections;
  thread_local std::vector<Pt> flat;
  thread_local std::vector<int> order;
  contours.clear(), sections.clear(), flat.clear();
  for (int c = 1; c <= count; ++c) {
    int o, ne, first, last, st;
    get_contour_entry(src.dir, &c, &o, &ne, &first, &last, &st);
    if (st != 0 || first < 1 || last > src.count || last - first < 3 || E(src.codes, first) != 12) return false;
    if (E(src.x, first) != E(src.x, last) || E(src.y, first) != E(src.y, last)) return false;
    Contour k;
    k.first = first, k.last = last, k.begin = static_cast<int>(sections.size());
    for (int i = first; i < last;) {
      Section s;
      s.contour = static_cast<int>(contours.size()), s.index = static_cast<int>(sections.size()) - k.begin;
      const std::int16_t next = E(src.codes, i + 1);
      if (next == 14) {
        if (i + 3 > last || E(src.codes, i + 2) != 14 || (E(src.codes, i + 3) != 13 && E(src.codes, i + 3) != 15))
          return false;
        s.q = {at(i), at(i + 1), at(i + 2), at(i + 3)}, s.line = false;
        i += 3;
      } else if (next == 13 || next == 15) {
        s.q = {at(i), at(i), at(i + 1), at(i + 1)}, s.line = true;
        i += 1;
      } else {
        return false;
      }
      if (contourcheck::dist(s.q.p0, s.q.p3) * unit < 2.0 || !forward_only(s.q)) return false;
      s.box = box_of(s.q);
      k.area += area_of(s.q);
      k.box.x0 = std::min(k.box.x0, s.box.x0), k.box.y0 = std::min(k.box.y0, s.box.y0);
      k.box.x1 = std::max(k.box.x1, s.box.x1), k.box.y1 = std::max(k.box.y1, s.box.y1);
      sections.push_back(s);
    }
    k.end = static_cast<int>(sections.size());
    if (k.end - k.begin < 3) return false;
    k.area /= 2;
    // Needles and contours without area go the whole way (the step drops
    // them). The length is the control polygons', at least the curves'.
    double length = 0;
    for (int s = k.begin; s < k.end; ++s) length += sections[s].q.polygon_length();
    if (!(length > 0) || 2 * std::fabs(k.area) / length * unit < 2 * kSliverWidth) return false;
    contours.push_back(k);
  }
  // Sections meet only where they follow each other, there only at their end.
  const int n = static_cast<int>(sections.size());
  order.resize(n);
  for (int i = 0; i < n; ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](int a, int b) { return sections[a].box.x0 < sections[b].box.x0; });
  // Halvings of the whole character, so that a character of many close
  // sections costs a bounded time before it takes the whole step.
  int halvings = 1 << 18;
  for (int oi = 0; oi < n; ++oi) {
    const Section& a = sections[order[oi]];
    for (int oj = oi + 1; oj < n && sections[order[oj]].box.x0 <= a.box.x1; ++oj) {
      const Section& b = sections[order[oj]];
      if (!a.box.overlaps(b.box)) continue;
      if (a.contour == b.contour) {
        const int m = contours[a.contour].end - contours[a.contour].begin;
        const int d = std::abs(a.index - b.index);
        if (d == 1 || d == m - 1) {
          // The one that comes first ends where the other starts.
          const bool a_first = (a.index + 1) % m == b.index;
          const Pt p = a_first ? a.q.p3 : b.q.p3;
          if (!split_by_line(a_first ? a.q : b.q, a_first ? b.q : a.q, p) && !apart_at_shared_end(a.q, b.q, p))
            return false;
          continue;
        }
      }
      int budget = std::min(4000, halvings);
      const int given = budget;
      if (!apart(a.q, a.line, b.q, b.line, 40, budget)) return false;
      halvings -= given - budget;
    }
  }
  // The winding on each side of each contour, and whether it turns the
  // wrong way.
  thread_local std::vector<char> reverse;
  reverse.assign(contours.size(), 0);
  // around[c * count + j]: whether contour c lies inside contour j (its
  // winding number there is not 0); nest[c]: inside how many.
  const int nc = static_cast<int>(contours.size());
  thread_local std::vector<char> around;
  thread_local std::vector<int> nest;
  around.assign(static_cast<size_t>(nc) * nc, 0), nest.assign(nc, 0);
  for (size_t c = 0; c < contours.size(); ++c) {
    const Contour& k = contours[c];
    bool found = false;
    int outside = 0;
    for (int s = k.begin; s < k.end && !found; ++s) {
      const Pt p = sections[s].q.p0;
      found = true, outside = 0;
      std::fill(around.begin() + static_cast<long>(c) * nc, around.begin() + static_cast<long>(c + 1) * nc, 0);
      for (size_t j = 0; j < contours.size() && found; ++j) {
        Contour& o = contours[j];
        if (j == c || p.x < o.box.x0 || p.x > o.box.x1 || p.y < o.box.y0 || p.y > o.box.y1) continue;
        if (o.flat_end < 0) flatten(o, sections, flat);
        const Pt* poly = flat.data() + o.flat_begin;
        const int size = o.flat_end - o.flat_begin;
        if (!farther_than(poly, size, p, 1.01 * o.flat_error + margin_of(o.box))) {
          found = false;
        } else {
          const int w = winding(poly, size, p);
          outside += w;
          around[c * nc + j] = w != 0;
        }
      }
    }
    if (!found) return false;
    for (int j = 0; j < nc; ++j) nest[c] += around[c * nc + j];
    const int inside = outside + (k.area > 0 ? 1 : -1);
    if ((outside == 0) == (inside == 0)) return false;  // no border of the filled outline
    // Outer contours clockwise, holes counter-clockwise.
    reverse[c] = outside == 0 ? k.area > 0 : k.area < 0;
  }
  // The contours in the ordering's order, each from its own start.
  int total = 0;
  for (const Contour& k : contours) total += k.last - k.first + 1;
  if (total > tgt.capacity) return false;
  const std::vector<int> placed =
      order_by_nesting(nc, nest.data(), [&](int a, int b) { return around[static_cast<size_t>(b) * nc + a] != 0; });
  tgt.count = 0;
  for (int c : placed) {
    const Contour& k = contours[c];
    for (int j = 0; j <= k.last - k.first; ++j) {
      const int i = j == 0 || j == k.last - k.first || !reverse[c] ? k.first + j : k.last - j;
      const std::int16_t code = E(src.codes, i);
      tgt.codes[tgt.count] = j == 0 ? 12 : code == 14 ? 14 : 13;
      tgt.x[tgt.count] = E(src.x, i), tgt.y[tgt.count] = E(src.y, i);
      ++tgt.count;
    }
  }
  return true;
}

}  // namespace orl::sarvil
