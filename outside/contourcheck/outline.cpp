#include "outside/contourcheck/outline.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace contourcheck {

int Contour::sections() const {
  int n = static_cast<int>(nodes.size());
  if (n == 0) return 0;
  return closed ? n : n - 1;
}

int Contour::point_count(Format f) const {
  int n = static_cast<int>(nodes.size());
  int count = n + (closed && n > 0 ? 1 : 0);
  if (f == Format::BE)
    for (int i = 0; i < sections(); ++i)
      if (nodes[i].curve) count += 2;
  return count;
}

Cubic Contour::cubic(int i) const {
  const Node& a = nodes[i];
  Pt b = nodes[next(i)].p;
  if (a.curve) return {a.p, a.c1, a.c2, b};
  return {a.p, lerp(a.p, b, 1.0 / 3), lerp(a.p, b, 2.0 / 3), b};
}

int Outline::point_number(int c, int node, int sub) const {
  int base = 0;
  for (int k = 0; k < c; ++k) base += contours[k].point_count(format);
  const Contour& ct = contours[c];
  int pos = 1;
  for (int i = 0; i < node && i < static_cast<int>(ct.nodes.size()); ++i)
    pos += (format == Format::BE && ct.nodes[i].curve && i < ct.sections()) ? 3 : 1;
  return base + pos + sub;
}

int Outline::point_count() const {
  int n = 0;
  for (const Contour& c : contours) n += c.point_count(format);
  return n;
}

namespace {

// A closed contour repeats its first point as its last node: that copy is
// dropped and its code, which tells what the start really is, goes to the
// first node.
void finish_contour(Contour& c) {
  if (c.nodes.size() >= 2 && dist(c.nodes.front().p, c.nodes.back().p) <= kSamePlace) {
    const Node& last = c.nodes.back();
    int16_t real = last.kind == kStart ? kCorner : last.kind;
    int32_t sel = last.sel;
    c.nodes.pop_back();
    c.nodes.front().kind = real;
    c.nodes.front().sel |= sel;
    c.closed = true;
    return;
  }
  c.closed = false;
  if (!c.nodes.empty()) c.nodes.front().kind = kCorner;
}

}  // namespace

void read_outline_into(Outline& o, Format f, const int16_t* kinds, const float* x, const float* y, const int32_t* sel,
                       int n, const int16_t* colours, int ncolours) {
  o.format = f;
  // The contours already there are reused with their node storage.
  std::size_t used = 0;
  int i = 0;
  while (i < n) {
    int end = i + 1;
    while (end < n && kinds[end] != kStart) ++end;
    if (used == o.contours.size()) o.contours.emplace_back();
    Contour& c = o.contours[used];
    c.nodes.clear();
    c.closed = true;
    c.colour = 0;
    int idx = static_cast<int>(used);
    ++used;
    if (colours && idx < ncolours) c.colour = colours[idx];
    auto point = [&](int k) { return Pt{x[k], y[k]}; };
    auto selected = [&](int k) { return sel ? sel[k] : 0; };
    c.nodes.reserve(end - i);
    for (int k = i; k < end;) {
      Node& nd = c.nodes.emplace_back();
      nd.p = point(k);
      nd.kind = kinds[k];
      // A BE cubic: two controls and the anchor they lead to. Any other
      // point, a control point out of place among them, is read as an
      // anchor.
      bool cubic = f == Format::BE && k + 3 < end && kinds[k + 1] == kCurve && kinds[k + 2] == kCurve &&
                   kinds[k + 3] != kCurve;
      if (nd.kind == kStart || (f == Format::BE && nd.kind == kCurve)) nd.kind = kCorner;
      nd.sel = selected(k);
      if (cubic) {
        nd.curve = true;
        nd.c1 = point(k + 1);
        nd.c2 = point(k + 2);
        nd.sel1 = selected(k + 1);
        nd.sel2 = selected(k + 2);
      }
      k += cubic ? 3 : 1;
    }
    finish_contour(c);
    i = end;
  }
  o.contours.resize(used);
}

Outline read_outline(Format f, const int16_t* kinds, const float* x, const float* y, const int32_t* sel, int n,
                     const int16_t* colours, int ncolours) {
  Outline o;
  read_outline_into(o, f, kinds, x, y, sel, n, colours, ncolours);
  return o;
}

PointArrays write_outline(const Outline& o) {
  PointArrays a;
  int n = o.point_count();
  a.kinds.reserve(n); a.x.reserve(n); a.y.reserve(n); a.sel.reserve(n);
  auto put = [&](int16_t k, Pt p, int32_t s) {
    a.kinds.push_back(k);
    a.x.push_back(static_cast<float>(p.x));
    a.y.push_back(static_cast<float>(p.y));
    a.sel.push_back(s);
  };
  for (const Contour& c : o.contours) {
    a.colours.push_back(c.colour);
    int sections = c.sections();
    for (size_t i = 0; i < c.nodes.size(); ++i) {
      const Node& nd = c.nodes[i];
      put(i == 0 ? kStart : nd.kind, nd.p, nd.sel);
      if (o.format == Format::BE && nd.curve && static_cast<int>(i) < sections) {
        put(kCurve, nd.c1, nd.sel1);
        put(kCurve, nd.c2, nd.sel2);
      }
    }
    if (c.closed && !c.nodes.empty()) put(c.nodes[0].kind, c.nodes[0].p, 0);
  }
  return a;
}

namespace {

// The Bernstein weights Cubic::at uses at t = s / steps, for every step
// count flatten uses (1 to 64): the same expressions, evaluated once.
struct StepWeights {
  double w[4];
};
const StepWeights& step_weights(int steps, int s) {
  static const std::vector<StepWeights> table = [] {
    std::vector<StepWeights> v(65 * 64);
    for (int n = 1; n <= 64; ++n)
      for (int k = 1; k < n; ++k) {
        const double t = static_cast<double>(k) / n;
        const double u = 1 - t;
        v[n * 64 + k] = {{u * u * u, 3 * t * u * u, 3 * t * t * u, t * t * t}};
      }
    return v;
  }();
  return table[steps * 64 + s];
}

// Steps that keep the chord within tol of a cubic: the flatness bound of a
// cubic from its second differences. Each chord of n steps lies within
// m / n^2 of its arc (the error of linear interpolation, h^2 / 8 times the
// largest second derivative, 6 times the longer difference).
struct FlatSteps {
  int steps;
  double m;  // 0.75 times the longer second difference
};
FlatSteps flat_steps(const Cubic& q, double tol) {
  Pt d1 = q.p0 - q.p1 * 2 + q.p2, d2 = q.p1 - q.p2 * 2 + q.p3;
  // The longer difference's length, from the squares (one root, and no
  // hypot: its care for overflow costs more than the flattening of a
  // section for coordinates that never come near it).
  double m = 0.75 * std::sqrt(std::max(dot(d1, d1), dot(d2, d2)));
  double want = std::ceil(std::sqrt(m / std::max(tol, 1e-6)));
  return {want >= 64 ? 64 : (want >= 1 ? static_cast<int>(want) : 1), m};  // also for NaN
}

}  // namespace

std::size_t flat_point_count(const Contour& c, double tol) {
  const int ns = c.sections();
  if (c.nodes.empty()) return 0;
  if (ns == 0) return 1;
  std::size_t total = c.closed ? 0 : 1;
  for (int i = 0; i < ns; ++i) total += c.nodes[i].curve ? static_cast<std::size_t>(flat_steps(c.cubic(i), tol).steps) : 1;
  return total;
}

AreaBound flat_area_bound(const Contour& c, double tol) {
  // The exact area of the sections: a straight one adds its chord's term, a
  // cubic the integral of its cross product. The ring departs from a cubic
  // by at most d = m / n^2, the parameter running alike on both, so the
  // areas differ by at most d times the two lengths' mean, which the
  // control polygon's length bounds. The rounding of the ring's points and
  // sum is far below the margin added for it.
  // The lengths from their squares' roots (a bound needs no hypot's care).
  AreaBound b{0, 0, 0};
  const int ns = c.sections();
  if (!c.closed || ns == 0) {
    b.points = flat_point_count(c, tol);
    return b;
  }
  double sum = 0, err = 0, scale = 0;
  std::size_t points = 0;
  auto len = [](Pt a, Pt b) { return std::sqrt(dot(a - b, a - b)); };
  for (int i = 0; i < ns; ++i) {
    const Node& nd = c.nodes[i];
    const Pt p = nd.p, q = c.nodes[c.next(i)].p;
    scale = std::max({scale, std::fabs(p.x), std::fabs(p.y)});
    if (!nd.curve) {
      sum += cross(p, q) / 2;
      ++points;
      continue;
    }
    const Cubic k{p, nd.c1, nd.c2, q};
    sum += 0.3 * cross(k.p0, k.p1) + 0.15 * cross(k.p0, k.p2) + 0.05 * cross(k.p0, k.p3) +
           0.15 * cross(k.p1, k.p2) + 0.15 * cross(k.p1, k.p3) + 0.3 * cross(k.p2, k.p3);
    const FlatSteps f = flat_steps(k, tol);
    points += static_cast<std::size_t>(f.steps);
    err += f.m / (static_cast<double>(f.steps) * f.steps) * (len(k.p0, k.p1) + len(k.p1, k.p2) + len(k.p2, k.p3));
    scale = std::max({scale, std::fabs(k.p1.x), std::fabs(k.p1.y), std::fabs(k.p2.x), std::fabs(k.p2.y)});
  }
  b.estimate = sum;
  b.error = err * (1 + 1e-6) + 1e-9 * (1 + scale * scale) * (1 + static_cast<double>(points));
  b.points = points;
  return b;
}

FlatLocator::FlatLocator(const Contour& c, double tol) {
  const int ns = c.sections();
  if (!c.closed || ns == 0) return;
  sections_.reserve(static_cast<std::size_t>(ns));
  for (int i = 0; i < ns; ++i) {
    const Node& nd = c.nodes[i];
    Section sc{{}, nd.p, c.nodes[c.next(i)].p, points_, 1};
    sc.box.add(sc.from);
    sc.box.add(sc.to);
    if (nd.curve) {
      sc.box.add(nd.c1);
      sc.box.add(nd.c2);
      sc.steps = flat_steps(c.cubic(i), tol).steps;
    }
    // Widened far beyond the rounding of the ring's points and of a side's
    // crossing with the line.
    const Box& b = sc.box;
    const double m = 1e-9 * (1 + std::max({std::fabs(b.x0), std::fabs(b.x1), std::fabs(b.y0), std::fabs(b.y1)}));
    sc.box = {b.x0 - m, b.y0 - m, b.x1 + m, b.y1 + m};
    points_ += static_cast<std::size_t>(sc.steps);
    sections_.push_back(sc);
  }
}

bool FlatLocator::inside(Pt p, const std::function<const std::vector<Pt>&()>& ring) const {
  bool in = false;
  // The sides a -> b as point_in_polygon takes them (a the later vertex).
  auto side = [&](const Pt& a, const Pt& b) {
    if ((a.y > p.y) != (b.y > p.y)) {
      double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (p.x < x) in = !in;
    }
  };
  for (const Section& sc : sections_) {
    if (sc.box.y1 <= p.y || sc.box.y0 > p.y || sc.box.x1 <= p.x) continue;
    if (sc.box.x0 > p.x) {
      if ((sc.from.y > p.y) != (sc.to.y > p.y)) in = !in;
      continue;
    }
    if (sc.steps == 1) {
      side(sc.to, sc.from);
      continue;
    }
    const std::vector<Pt>& r = ring();
    for (int k = 0; k < sc.steps; ++k) {
      const std::size_t at = sc.first + static_cast<std::size_t>(k);
      side(r[(at + 1) % points_], r[at]);
    }
  }
  return in;
}

Box nesting_box(const Contour& c) {
  const Box b = contour_box(c);
  const double m = 1e-9 * (1 + std::max({std::fabs(b.x0), std::fabs(b.x1), std::fabs(b.y0), std::fabs(b.y1)}));
  return {b.x0 - m, b.y0 - m, b.x1 + m, b.y1 + m};
}

void flatten_into(const Contour& c, double tol, std::vector<Pt>& poly, std::vector<FlatRef>* where) {
  poly.clear();
  if (where) where->clear();
  int ns = c.sections();
  if (c.nodes.empty()) return;
  if (ns == 0) {
    poly.push_back(c.nodes[0].p);
    if (where) where->push_back({0, 0});
    return;
  }
  // Counted first, so that the polygon is sized once.
  thread_local std::vector<int> section_steps;
  section_steps.assign(ns, 1);
  std::size_t total = c.closed ? 0 : 1;
  for (int i = 0; i < ns; ++i) {
    if (c.nodes[i].curve) section_steps[i] = flat_steps(c.cubic(i), tol).steps;
    total += static_cast<std::size_t>(section_steps[i]);
  }
  poly.resize(total);
  if (where) where->resize(total);
  Pt* out = poly.data();
  FlatRef* ref = where ? where->data() : nullptr;
  for (int i = 0; i < ns; ++i) {
    const Node& nd = c.nodes[i];
    *out++ = nd.p;
    if (ref) *ref++ = {i, 0};
    if (!nd.curve) continue;
    const Cubic q = c.cubic(i);
    const int steps = section_steps[i];
    for (int s = 1; s < steps; ++s) {
      // q.at(s / steps), its weights from the table.
      const double* w = step_weights(steps, s).w;
      *out++ = q.p0 * w[0] + q.p1 * w[1] + q.p2 * w[2] + q.p3 * w[3];
      if (ref) *ref++ = {i, static_cast<double>(s) / steps};
    }
  }
  if (!c.closed) {
    *out = c.nodes.back().p;
    if (ref) *ref = {ns, 0};
  }
}

std::vector<Pt> flatten(const Contour& c, double tol, std::vector<FlatRef>* where) {
  std::vector<Pt> poly;
  flatten_into(c, tol, poly, where);
  return poly;
}

Box contour_box(const Contour& c) {
  Box b;
  for (int i = 0; i < static_cast<int>(c.nodes.size()); ++i) {
    b.add(c.nodes[i].p);
    if (c.nodes[i].curve && i < c.sections()) {
      b.add(c.nodes[i].c1);
      b.add(c.nodes[i].c2);
    }
  }
  return b;
}

double contour_area(const Contour& c) {
  if (!c.closed) return 0;
  return signed_area(flatten(c, 0.05));
}

double covered_area(const Contour& c, double limit) {
  if (!c.closed) return 0;
  auto ring = flatten(c, 0.05);
  double area = std::fabs(signed_area(ring));
  // Lobes turning opposite ways cancel in the signed area, never in what
  // they cover, which is never less: the sweep runs only where the signed
  // area is below the limit, and for a simple contour both agree.
  if (area >= limit) return area;
  double covered = covered_area(ring);
  return covered > area + 1e-6 * std::max(1.0, area) ? covered : area;
}

Nesting nesting(const Outline& o, const std::vector<std::vector<Pt>>& rings) {
  std::vector<const std::vector<Pt>*> refs;
  for (const auto& r : rings) refs.push_back(&r);
  return nesting(o, refs);
}

Nesting nesting(const Outline& o, const std::vector<const std::vector<Pt>*>& ring_refs) {
  const std::size_t n = o.contours.size();
  std::vector<double> areas(n, 0);
  std::vector<std::size_t> sizes(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    if (o.contours[i].closed) areas[i] = signed_area(*ring_refs[i]);
    sizes[i] = ring_refs[i]->size();
  }
  return nesting(o, ring_refs, areas, sizes);
}

Nesting nesting(const Outline& o, const std::vector<const std::vector<Pt>*>& ring_refs,
                const std::vector<double>& signed_areas, const std::vector<std::size_t>& ring_sizes,
                const std::vector<Box>* nesting_boxes) {
  // Each ring that may enclose another gets its locator when first asked.
  std::vector<std::unique_ptr<PolygonLocator>> locators(o.contours.size());
  return nesting(o, signed_areas, ring_sizes, nesting_boxes, [&](int j, Pt p) {
    if (!locators[j]) locators[j] = std::make_unique<PolygonLocator>(*ring_refs[j]);
    return locators[j]->inside(p);
  });
}

Nesting nesting(const Outline& o, const std::vector<double>& signed_areas, const std::vector<std::size_t>& ring_sizes,
                const std::vector<Box>* nesting_boxes, const std::function<bool(int, Pt)>& inside_ring) {
  int n = static_cast<int>(o.contours.size());
  Nesting r;
  r.depth.assign(n, 0);
  r.parent.assign(n, -1);
  r.enclosing.assign(n, {});
  r.areas.assign(n, 0);
  // A node of contour i can only lie inside ring j within ring j's box: a
  // pair whose boxes are apart is never counted, and the box test only
  // spares the containment tests. The boxes of the nodes and controls hold
  // the rings (a ring's vertices lie on its cubics), widened by far more
  // than the rounding of a cubic's points, so they pass every pair the
  // rings' own boxes would, without a walk over the rings.
  std::vector<Box> own_boxes;
  if (!nesting_boxes) {
    own_boxes.resize(n);
    for (int i = 0; i < n; ++i) own_boxes[i] = nesting_box(o.contours[i]);
  }
  const std::vector<Box>& boxes = nesting_boxes ? *nesting_boxes : own_boxes;
  std::vector<double> areas(n, 0);
  for (int i = 0; i < n; ++i)
    if (o.contours[i].closed) {
      r.areas[i] = signed_areas[i];
      areas[i] = std::fabs(r.areas[i]);
    }
  for (int i = 0; i < n; ++i) {
    const Contour& ci = o.contours[i];
    if (!ci.closed || ci.nodes.empty()) continue;
    // Up to five nodes of contour i decide by majority, as the record layer
    // counts enclosing contours.
    int nn = static_cast<int>(ci.nodes.size());
    int samples = std::min(nn, 5);
    for (int j = 0; j < n; ++j) {
      if (j == i || !o.contours[j].closed || ring_sizes[j] < 3) continue;
      if (!boxes[j].overlaps(boxes[i])) continue;
      if (areas[j] <= areas[i]) continue;  // a ring no larger cannot enclose
      // The count stops once the majority is decided either way.
      int inside = 0;
      for (int s = 0; s < samples; ++s) {
        if (inside > samples / 2 || inside + (samples - s) <= samples / 2) break;
        int k = (s * nn) / samples;
        if (inside_ring(j, ci.nodes[k].p)) ++inside;
      }
      if (inside > samples / 2) {
        ++r.depth[i];
        if (r.parent[i] < 0 || areas[j] < areas[r.parent[i]]) r.parent[i] = j;
        r.enclosing[i].push_back(j);
      }
    }
    std::stable_sort(r.enclosing[i].begin(), r.enclosing[i].end(), [&](int p, int q) { return areas[p] < areas[q]; });
  }
  return r;
}

}  // namespace contourcheck
