// The outline-improvement passes of the imports (see import_passes.h).
#include "outside/contourcheck/import_passes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

#include "fontfiles/char_record.h"
#include "outside/contourcheck/checks.h"
#include "outside/contourcheck/checks_internal.h"
#include "outside/contourcheck/geometry.h"
#include "outside/contourcheck/outline.h"
#include "outside/contourcheck/report.h"

namespace contourcheck {

namespace {

// The passes of one format: `coincident` switches on that format's merging
// of coincident points (BE sections, ZK neighbours).
template <class Tol, class Opt, class Check, class Coincident>
void run_passes(Outline& o, Reporter& r, bool correct, float join, int mode1, int mode2, Check check,
                Coincident coincident) {
  Tol tol{};
  Opt opt{};
  if (mode1 == 1) {
    tol.DoubleTol = join;
    opt.CheckOpenContours = 1;
    check(o, tol, opt, correct, r);
    tol = {};
    opt = {};
    coincident(tol, opt);
    check(o, tol, opt, correct, r);
  } else if (mode1 == 3 && (mode2 == 1 || mode2 == 2)) {
    (mode2 == 2 ? opt.CheckContourSequence : opt.CheckSenseOfRotation) = 1;
    check(o, tol, opt, correct, r);
  }
}

// Whether two contours flatten alike: the same closed flag and nodes at
// the same places with the same sections.
bool same_shape(const Contour& a, const Contour& b) {
  if (a.closed != b.closed || a.nodes.size() != b.nodes.size()) return false;
  for (size_t k = 0; k < a.nodes.size(); ++k) {
    const Node& p = a.nodes[k];
    const Node& q = b.nodes[k];
    if (p.p.x != q.p.x || p.p.y != q.p.y || p.curve != q.curve) return false;
    if (p.curve && (p.c1.x != q.c1.x || p.c1.y != q.c1.y || p.c2.x != q.c2.x || p.c2.y != q.c2.y)) return false;
  }
  return true;
}

// The flattened rings, their areas and the nesting depths of the contours
// the order pass last looked at, in the order it left them: the rotation
// pass that follows on the same contours takes them over. A ring depends
// on its contour alone and a depth on the set of contours, not their
// order, so both stay right when the order pass reorders the contours.
struct Shapes {
  Format format = Format::BE;
  std::vector<Contour> contours;
  std::vector<std::vector<Pt>> rings;  // ring c only where flat[c]
  std::vector<char> flat;
  Nesting nest;  // after a reorder: depth, areas and enclosing
  bool valid = false;

  bool same(Format f, const Outline& o) const {
    if (!valid || f != format || o.contours.size() != contours.size()) return false;
    for (size_t c = 0; c < contours.size(); ++c)
      if (!same_shape(o.contours[c], contours[c])) return false;
    return true;
  }
  void keep(Format f, const Outline& o) {
    format = f;
    contours = o.contours;
    valid = true;
  }
};

thread_local Shapes t_shapes;

// Ring c of the outline, flattened when first asked for.
const std::vector<Pt>& ring_of(Shapes& s, const Outline& o, int c) {
  const auto k = static_cast<std::size_t>(c);
  if (!s.flat[k]) {
    flatten_into(o.contours[k], detail::kFlatTol, s.rings[k]);
    s.flat[k] = 1;
  }
  return s.rings[k];
}

// The nesting as nesting() makes it from every contour's ring, with the
// rings flattened only where a test needs them. Each closed contour's area
// is first bounded without its ring; the ring's own area is taken where
// the bound leaves open what the passes ask of it (below 0.01, its sign)
// or how it compares with a contour whose box meets its box (the only
// pairs the nesting compares). Every other comparison comes out as with
// the rings' areas, and the rings are read only where a contour may lie
// inside them.
void nest_lazily(Shapes& s, const Outline& o) {
  const int nc = static_cast<int>(o.contours.size());
  const auto n = static_cast<std::size_t>(nc);
  s.rings.resize(n);
  s.flat.assign(n, 0);
  thread_local std::vector<AreaBound> bounds;
  thread_local std::vector<double> areas;
  thread_local std::vector<std::size_t> sizes;
  thread_local std::vector<Box> boxes;
  bounds.resize(n);
  areas.resize(n);
  sizes.resize(n);
  boxes.resize(n);
  // The ring's area exactly, for contour c.
  auto exact = [&](int c) { areas[c] = signed_area(ring_of(s, o, c)); };
  for (int c = 0; c < nc; ++c) {
    const Contour& ct = o.contours[c];
    const AreaBound b = flat_area_bound(ct, detail::kFlatTol);
    sizes[c] = b.points;
    boxes[c] = nesting_box(ct);
    areas[c] = 0;
    if (!ct.closed) continue;
    bounds[c] = b;
    areas[c] = b.estimate;
    const double lo = b.estimate - b.error, hi = b.estimate + b.error;
    // Decided: below -0.01, above 0.01, or within both (so for NaN too).
    if (!(hi < -0.01 || lo > 0.01 || (lo >= -0.01 && hi <= 0.01))) exact(c);
  }
  // |area| of contour c lies in [lo, hi].
  auto abs_range = [&](int c, double& lo, double& hi) {
    if (s.flat[c]) {
      lo = hi = std::fabs(areas[c]);
      return;
    }
    const double a = bounds[c].estimate - bounds[c].error, b = bounds[c].estimate + bounds[c].error;
    if (a >= 0) {
      lo = a;
      hi = b;
    } else if (b <= 0) {
      lo = -b;
      hi = -a;
    } else {
      lo = 0;
      hi = std::max(-a, b);
    }
  };
  for (int i = 0; i < nc; ++i) {
    if (!o.contours[i].closed) continue;
    for (int j = i + 1; j < nc; ++j) {
      if (!o.contours[j].closed || !boxes[i].overlaps(boxes[j])) continue;
      double li, hi, lj, hj;
      abs_range(i, li, hi);
      abs_range(j, lj, hj);
      if (hi < lj || hj < li) continue;  // apart (not for NaN)
      if (!s.flat[i]) exact(i);
      if (!s.flat[j]) exact(j);
    }
  }
  // A contour that may lie inside another is tested section by section,
  // on the ring only near the sample.
  thread_local std::vector<std::unique_ptr<FlatLocator>> locators;
  locators.clear();
  locators.resize(n);
  s.nest = nesting(o, areas, sizes, &boxes, [&](int j, Pt p) {
    if (!locators[j]) locators[j] = std::make_unique<FlatLocator>(o.contours[j], detail::kFlatTol);
    return locators[j]->inside(p, [&]() -> const std::vector<Pt>& { return ring_of(s, o, j); });
  });
}

// The point arrays a pass last left untouched, with the outline read from
// them and the rings and nesting made for that outline (t_shapes): the
// order pass and the rotation pass after it read the same arrays, so the
// second takes the outline and the rings over without reading or comparing
// contours. Cleared by every pass that starts on other arrays or changes
// the outline.
struct Untouched {
  Format format = Format::BE;
  std::vector<std::int16_t> codes;
  std::vector<float> x, y;
  bool valid = false;

  bool same(Format f, int n, const std::int16_t* c, const float* px, const float* py) const {
    const std::size_t m = static_cast<std::size_t>(n);
    return valid && f == format && codes.size() == m && std::memcmp(codes.data(), c, m * sizeof *c) == 0 &&
           std::memcmp(x.data(), px, m * sizeof *px) == 0 && std::memcmp(y.data(), py, m * sizeof *py) == 0;
  }
  void keep(Format f, int n, const std::int16_t* c, const float* px, const float* py) {
    format = f;
    codes.assign(c, c + n);
    x.assign(px, px + n);
    y.assign(py, py + n);
    valid = true;
  }
};

thread_local Untouched t_untouched;

// Whether the closed rings of contours a and b cross: a side of one
// properly crosses a side of the other (touching corners and sides that
// lie on each other do not). Only the sides that reach into the common
// part of the two contours' boxes can (for a hole well inside its contour,
// few or none of the contour's); a section whose box lies outside it has
// none of them, and a ring none of whose sections reach in is not
// flattened; of the hole's sides, only those within the box of the
// contour's sides found there. When one ring has only a few such sides, each is tried
// against every side of the other whose box meets its own; otherwise the
// sides of each ring are sorted by their left ends, and a side meets only
// the other ring's sides whose left end lies within its x range (every
// pair whose x ranges overlap is one of those, one way round or the
// other). Sides of one ring are never paired with each other.
bool contours_cross(Shapes& s, const Outline& o, int a, int b) {
  const Contour& ca = o.contours[static_cast<std::size_t>(a)];
  const Contour& cb = o.contours[static_cast<std::size_t>(b)];
  const Box ba = nesting_box(ca), bb = nesting_box(cb);
  if (!ba.overlaps(bb)) return false;
  const Box common{std::max(ba.x0, bb.x0), std::max(ba.y0, bb.y0), std::min(ba.x1, bb.x1), std::min(ba.y1, bb.y1)};
  struct Side {
    Box box;
    Pt p, q;
  };
  // Kept per thread: the test runs for every hole of every glyph.
  thread_local std::vector<Side> sides_a, sides_b;
  auto sides_in_common = [&](int c, const Box& common, std::vector<Side>& out) {
    out.clear();
    const FlatLocator sections(o.contours[static_cast<std::size_t>(c)], detail::kFlatTol);
    const std::vector<Pt>* ring = nullptr;
    for (const FlatLocator::Section& sc : sections.sections()) {
      if (!sc.box.overlaps(common)) continue;
      if (!ring) ring = &ring_of(s, o, c);
      const std::vector<Pt>& r = *ring;
      for (int k = 0; k < sc.steps; ++k) {
        const std::size_t i = sc.first + static_cast<std::size_t>(k);
        if (i >= r.size()) break;
        const Pt p = r[i], q = r[(i + 1) % r.size()];
        Box sb;
        sb.add(p);
        sb.add(q);
        if (sb.overlaps(common)) out.push_back({sb, p, q});
      }
    }
  };
  // The contour around a hole (b, as the callers pass them) first: it
  // mostly has no side there, and then the hole's sides are never looked at.
  sides_in_common(b, common, sides_b);
  if (sides_b.empty()) return false;
  // A side of the hole can only cross one of these: within their box.
  Box reach;
  for (const Side& m : sides_b) {
    reach.add({m.box.x0, m.box.y0});
    reach.add({m.box.x1, m.box.y1});
  }
  sides_in_common(a, reach, sides_a);
  if (sides_a.empty()) return false;
  double su = 0, u = 0;
  constexpr std::size_t kFewSides = 8;
  if (std::min(sides_a.size(), sides_b.size()) <= kFewSides) {
    for (const Side& k : sides_a)
      for (const Side& m : sides_b)
        if (k.box.overlaps(m.box) && segments_cross(k.p, k.q, m.p, m.q, su, u)) return true;
    return false;
  }
  for (std::vector<Side>* sides : {&sides_a, &sides_b})
    std::sort(sides->begin(), sides->end(), [](const Side& l, const Side& r) { return l.box.x0 < r.box.x0; });
  // The sides of `first` against those of `second` whose left end lies
  // within their x range; the crossing is always tested with a's side first.
  auto meet = [&](const std::vector<Side>& first, const std::vector<Side>& second, bool first_of_a) {
    std::size_t from = 0;
    for (const Side& k : first) {
      while (from < second.size() && second[from].box.x0 < k.box.x0) ++from;
      for (std::size_t j = from; j < second.size() && second[j].box.x0 <= k.box.x1; ++j) {
        const Side& m = second[j];
        if (!k.box.overlaps(m.box)) continue;
        const Side &sa = first_of_a ? k : m, &sb = first_of_a ? m : k;
        if (segments_cross(sa.p, sa.q, sb.p, sb.q, su, u)) return true;
      }
    }
    return false;
  };
  return meet(sides_a, sides_b, true) || meet(sides_b, sides_a, false);
}

// The depth that sets a contour's direction counts only the contours that
// hold it wholly: a contour that crosses one of those around it (two
// strokes drawn across each other) is not a hole of it and keeps the
// direction that fills it, as the source's non-zero rule fills it.
int filling_depth(Shapes& s, const Outline& o, int c) {
  const Nesting& ns = s.nest;
  int depth = ns.depth[static_cast<std::size_t>(c)];
  if (static_cast<std::size_t>(c) >= ns.enclosing.size()) return depth;
  for (int e : ns.enclosing[static_cast<std::size_t>(c)])
    if (depth > 0 && contours_cross(s, o, c, e)) --depth;
  return depth;
}

// The order pass (order = true) or the rotation pass by the tests of the
// checker's sequence and rotation checks, on rings flattened at the
// checker's tolerance. Result: 0 the pass leaves the outline as it is; -1
// the checker is to mend it; k > 0 the pass, allowed to `mend`, mended it
// as the checker would (contours reordered, or k contours reversed).
// `untouched`: the outline and t_shapes' rings and nesting are those of
// the arrays the last pass left untouched.
int order_and_rotation(Format f, Outline& o, bool order, bool mend, bool untouched) {
  const int nc = static_cast<int>(o.contours.size());
  Shapes& s = t_shapes;
  if (order || !(untouched || s.same(f, o))) {
    s.valid = false;
    nest_lazily(s, o);
  }
  Nesting& ns = s.nest;
  if (order) {
    bool bad = false;
    for (int c = 0; c < nc && !bad; ++c)
      for (int e : ns.enclosing[c])
        if (e > c) bad = true;
    if (bad) {
      s.valid = false;
      if (!mend) return -1;
      // Each contour right after the contour around it: a depth-first walk
      // of the nesting tree, roots and children in their old order.
      std::vector<std::vector<int>> children(nc);
      std::vector<int> roots, order_of, stack;
      for (int c = 0; c < nc; ++c) (ns.parent[c] >= 0 ? children[ns.parent[c]] : roots).push_back(c);
      for (auto r = roots.rbegin(); r != roots.rend(); ++r) stack.push_back(*r);
      while (!stack.empty()) {
        const int c = stack.back();
        stack.pop_back();
        order_of.push_back(c);
        for (auto k = children[c].rbegin(); k != children[c].rend(); ++k) stack.push_back(*k);
      }
      std::vector<Contour> out;
      std::vector<std::vector<Pt>> rings;
      std::vector<char> flat;
      Nesting kept;
      out.reserve(order_of.size());
      std::vector<int> new_index(nc, -1);
      for (std::size_t k = 0; k < order_of.size(); ++k) new_index[order_of[k]] = static_cast<int>(k);
      for (int c : order_of) {
        out.push_back(std::move(o.contours[c]));
        rings.push_back(std::move(s.rings[c]));
        flat.push_back(s.flat[c]);
        kept.depth.push_back(ns.depth[c]);
        kept.areas.push_back(ns.areas[c]);
        kept.enclosing.emplace_back();
        for (int e : ns.enclosing[c])
          if (new_index[e] >= 0) kept.enclosing.back().push_back(new_index[e]);
      }
      o.contours = std::move(out);
      // Every contour is walked once unless the nesting has a cycle, which
      // a nesting by strictly larger areas cannot have; the rings are kept
      // only for a complete walk.
      if (static_cast<int>(order_of.size()) == nc) {
        s.rings = std::move(rings);
        s.flat = std::move(flat);
        s.nest = std::move(kept);
        s.keep(f, o);
      }
      return 1;
    }
    // The rotation pass that follows finds these rings through the arrays
    // left untouched (t_untouched).
    s.valid = false;
    return 0;
  }
  s.valid = false;
  // Each contour against its own ring and the nesting from before any
  // reversal, as the checker tests them.
  int reversed = 0;
  for (int c = 0; c < nc; ++c) {
    Contour& ct = o.contours[c];
    if (!ct.closed || ct.nodes.size() < 2) continue;
    const double area = ns.areas[c];
    if (std::fabs(area) <= 0.01) continue;
    if ((area < 0) == (ns.depth[c] % 2 == 0)) continue;
    // About to be reversed as a hole: not when it crosses the contour
    // taken to hold it.
    if (ns.depth[c] > 0 && (area < 0) == (filling_depth(s, o, c) % 2 == 0)) continue;
    if (!mend) return -1;
    detail::reverse_contour(o, ct);
    ++reversed;
  }
  return reversed;
}

}  // namespace

int improve_imported_outline(Format f, int* count, std::int16_t* codes, float* x, float* y, int point_capacity,
                             std::int16_t* dir, int dir_capacity, float join_tol, int mode1, int mode2, int mode3,
                             MsgProcedure cb) {
  const int n = *count;
  if (n <= 0) return 0;
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(x[i]) || !std::isfinite(y[i])) return 4;
  try {
    // Read into storage kept per thread: the passes run three times on
    // every character of an import.
    thread_local Outline t_outline;
    Outline& o = t_outline;
    Untouched& u = t_untouched;
    const bool untouched = u.same(f, n, codes, x, y);
    u.valid = false;
    if (!untouched) read_outline_into(o, f, codes, x, y, nullptr, n);
    // The order and rotation passes are tested here on one flattening and
    // nesting, made once for both, without the checker's crossing tables;
    // they mend the outline themselves when no findings are to be told. The checker runs for the other passes and what is left.
    int corrections = -1;
    if (mode1 == 3 && (mode2 == 1 || mode2 == 2)) {
      corrections = order_and_rotation(f, o, mode2 == 2, mode3 == 0 && cb == nullptr, untouched);
      // Neither the outline nor its rings changed: the next pass on these
      // arrays starts from them.
      if (corrections == 0) u.keep(f, n, codes, x, y);
    }
    if (corrections < 0) {
      Reporter r(cb, 0, {});
      const bool correct = mode3 == 0;
      const float join = join_tol > 0.0f ? join_tol : static_cast<float>(kSamePlace);
      const float same = static_cast<float>(kSamePlace);
      if (f == Format::BE)
        run_passes<BECheckTolerances, BECheckOptions>(
            o, r, correct, join, mode1, mode2, check_be, [&](BECheckTolerances& t, BECheckOptions& op) {
              t.DoubleTol = same;
              op.CheckDoublePoints = 1;
            });
      else
        run_passes<ZKCheckTolerances, ZKCheckOptions>(
            o, r, correct, join, mode1, mode2, check_zk, [&](ZKCheckTolerances& t, ZKCheckOptions& op) {
              t.DoubleTol = t.Channeltol = same;
              op.CheckNarrowSameLabel = op.CheckNarrowDiffLabel = 1;
            });
      corrections = r.corrections();
    }
    // Nothing mended: the arrays and the caller's directory stand as they are.
    if (corrections == 0) return 0;
    PointArrays a = write_outline(o);
    const int m = static_cast<int>(a.kinds.size());
    if (m > point_capacity) return 2;
    for (int i = 0; i < m; ++i) {
      codes[i] = a.kinds[i];
      x[i] = a.x[i];
      y[i] = a.y[i];
    }
    *count = m;
    int st = 0, cap = dir_capacity;
    pack_contour_directory(codes, x, y, count, dir, &cap, &st);
  } catch (const std::exception&) {
    return 3;
  }
  return 0;
}

}  // namespace contourcheck
