// Jastro's editing operations (see jastro_edit.h).
#include "outside/jastro/jastro_edit.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "outside/hiddenline/hiddenline.h"
#include "outside/outlinegeom/charedit.h"
#include "outside/outlinegeom/geom.h"

using contourcheck::Contour;
using contourcheck::Cubic;
using contourcheck::Format;
using contourcheck::Node;
using contourcheck::Outline;
using contourcheck::Pt;
using outlinegeom::Session;

namespace {

bool num(double v) { return std::isfinite(v); }

// Where each point of the arrays sits in the outline: contour, node and
// sub-point (0 anchor, 1 and 2 the controls of the section leaving it);
// a closing copy maps to its start.
struct Ref {
  int c = -1, node = -1, sub = 0;
};

// The order here has to match the point arrays, because callers index the result with a point
// number. A closed contour of two curved nodes gives 0 anchor, 1 and 2 controls, 3 anchor, 4 and 5
// controls, and 6 the closing copy, which maps back to node 0.
std::vector<Ref> refs(const Outline& o) {
  std::vector<Ref> r;
  for (int c = 0; c < static_cast<int>(o.contours.size()); ++c) {
    const Contour& ct = o.contours[c];
    for (int i = 0; i < static_cast<int>(ct.nodes.size()); ++i) {
      r.push_back({c, i, 0});
      if (ct.nodes[i].curve && i < ct.sections()) {
        r.push_back({c, i, 1});
        r.push_back({c, i, 2});
      }
    }
    if (ct.closed && !ct.nodes.empty()) r.push_back({c, 0, 0});
  }
  return r;
}

// Stores the outline back through the session; colours go with contours.
bool put(Session& s, const Outline& o) { return s.store(o); }

// Lets f change a copy of the outline and stores it when f returns true. When f returns false the
// copy is dropped, so an operation may give up halfway without touching the character. A result of
// 0 does not tell an unreadable character, a refusal and a failed store apart.
template <typename F>
int edit(ZKCharData* ch, F&& f) {
  Session s(ch, Format::BE);
  if (!s.valid()) return 0;
  Outline o = s.outline();
  if (!f(o)) return 0;
  return put(s, o) ? 1 : 0;
}

// The nearest section to p over all contours.
struct Hit {
  int c = -1, s = -1;
  double t = 0, d = 1e300;
};

// The comparison is strict, so on a tie the earlier section wins: if a point is equally far from
// sections 0 and 1 at their shared anchor, section 0 is returned with t at its end. Without any
// section c stays -1.
Hit nearest_section(const Outline& o, Pt p) {
  Hit h;
  for (int c = 0; c < static_cast<int>(o.contours.size()); ++c) {
    const Contour& ct = o.contours[c];
    for (int s = 0; s < ct.sections(); ++s) {
      double t, d;
      if (ct.is_curve(s))
        d = outlinegeom::nearest_on_cubic(ct.cubic(s), p, &t);
      else
        d = outlinegeom::nearest_on_segment(ct.nodes[s].p, ct.nodes[ct.next(s)].p, p, &t);
      if (d < h.d) h = {c, s, t, d};
    }
  }
  return h;
}

// Splits section s of the contour at t: a new node after s. Returns its index.
int split(Contour& ct, int s, double t, int16_t kind) {
  // The insert at the end makes this reference invalid, so the old node has to be updated before
  // it.
  Node& a = ct.nodes[s];
  Node nd;
  nd.kind = kind;
  if (a.curve) {
    Cubic q = ct.cubic(s), l, r;
    q.split(t, l, r);
    // The left half stays with the old node and the right half leaves from the new one; the far
    // anchor needs no change.
    a.c1 = l.p1;
    a.c2 = l.p2;
    nd.p = l.p3;
    nd.curve = true;
    nd.c1 = r.p1;
    nd.c2 = r.p2;
  } else {
    nd.p = contourcheck::lerp(a.p, ct.nodes[ct.next(s)].p, t);
    // On a straight section the new node is a corner, whatever kind the caller asked for.
    nd.kind = contourcheck::kCorner;
  }
  ct.nodes.insert(ct.nodes.begin() + s + 1, nd);
  return s + 1;
}

// One cubic in place of sections a (prev -> mid) and b (mid -> next).
Cubic join(const Cubic& qa, const Cubic& qb) {
  // Two halves of one cubic split at t: the controls scale back exactly.
  double la = contourcheck::dist(qa.p3, qa.p2), lb = contourcheck::dist(qb.p1, qb.p0);
  // These are the handle lengths on both sides of the anchor being removed. If a split made it,
  // they stand in the ratio t to 1 - t: lengths 10 and 30 give t = 0.25, so the first outer handle
  // grows by 1 / 0.25 = 4 and the last by 1 / 0.75 = 1.33.
  if (la + lb > 0) {
    double t = la / (la + lb);
    if (t > 1e-6 && t < 1 - 1e-6) {
      Cubic cand{qa.p0, qa.p0 + (qa.p1 - qa.p0) * (1 / t), qb.p3 + (qb.p2 - qb.p3) * (1 / (1 - t)), qb.p3};
      double err = 0;
      // Unrelated cubics give a ratio too, so the candidate is compared with both sections at
      // seven inner parameters each and accepted only if every sampled gap stays under 0.005
      // units.
      for (int k = 1; k < 8; ++k) {
        double u = k / 8.0;
        err = std::max(err, contourcheck::dist(cand.at(u * t), qa.at(u)));
        err = std::max(err, contourcheck::dist(cand.at(t + u * (1 - t)), qb.at(u)));
      }
      if (err < 0.005) return cand;
    }
  }
  // Otherwise both sections are flattened and one cubic is fitted to the points, with the outer
  // handle directions passed in so that the joins to the neighbouring sections can keep their
  // direction.
  std::vector<Pt> pts{qa.p0};
  outlinegeom::flatten_cubic(qa, 0.05, pts);
  outlinegeom::flatten_cubic(qb, 0.05, pts);
  Pt t0 = contourcheck::unit(qa.p1 - qa.p0), t1 = contourcheck::unit(qb.p2 - qb.p3);
  // A handle lying on its anchor has no direction, so the section's other control supplies it.
  if (contourcheck::length(t0) == 0) t0 = contourcheck::unit(qa.p2 - qa.p0);
  if (contourcheck::length(t1) == 0) t1 = contourcheck::unit(qb.p1 - qb.p3);
  return outlinegeom::fit_cubic(pts, t0, t1, nullptr);
}

// Selected flags of the outline's points, the closing copy's folded into
// its start (read_outline does that).
int anchors(const Contour& c) { return static_cast<int>(c.nodes.size()); }

// Moves a node (and its handles when `handles`).
void move_node(Contour& ct, int i, Pt d, bool handles) {
  Node& n = ct.nodes[i];
  n.p = n.p + d;
  if (!handles) return;
  if (n.curve && i < ct.sections()) n.c1 = n.c1 + d;
  // The handle arriving at a node is stored as c2 of the previous node. The test on i keeps the
  // first node of an open contour, which has no arriving section, from dragging another node's
  // handle.
  int p = ct.prev(i);
  if (ct.closed || i > 0)
    if (ct.nodes[p].curve && p < ct.sections()) ct.nodes[p].c2 = ct.nodes[p].c2 + d;
}

// The shift of the selection: moved[c][node][sub] flags; returns whether
// anything moved. A selected anchor takes its handles along.
struct Moved {
  // The last index is 0 for the anchor, 1 for c1 and 2 for c2 of the section leaving the node, so
  // the handle arriving at node i is flagged at [prev(i)][2].
  std::vector<std::vector<std::array<char, 3>>> m;
};

// Flags everything first and moves afterwards, so a handle that is both selected and attached to a
// moving anchor still moves once. An only_point of 0 or more replaces the selection; it must be a
// valid point number, which shift checks beforehand.
Moved shift_selection(Outline& o, Pt d, int only_point = -1) {
  Moved mv;
  std::vector<Ref> r = refs(o);
  for (auto& ct : o.contours) mv.m.emplace_back(ct.nodes.size(), std::array<char, 3>{0, 0, 0});
  // What is selected.
  for (int c = 0; c < static_cast<int>(o.contours.size()); ++c) {
    Contour& ct = o.contours[c];
    for (int i = 0; i < anchors(ct); ++i) {
      const Node& n = ct.nodes[i];
      auto& f = mv.m[c][i];
      f[0] = n.sel != 0;
      f[1] = n.sel1 != 0;
      f[2] = n.sel2 != 0;
    }
  }
  if (only_point >= 0) {
    for (auto& c : mv.m)
      for (auto& f : c) f = {0, 0, 0};
    const Ref& x = r[only_point];
    mv.m[x.c][x.node][x.sub] = 1;
  }
  // Handles of moving anchors move with them.
  for (int c = 0; c < static_cast<int>(o.contours.size()); ++c) {
    Contour& ct = o.contours[c];
    for (int i = 0; i < anchors(ct); ++i) {
      if (!mv.m[c][i][0]) continue;
      if (ct.nodes[i].curve && i < ct.sections()) mv.m[c][i][1] = 1;
      int p = ct.prev(i);
      if ((ct.closed || i > 0) && ct.nodes[p].curve && p < ct.sections()) mv.m[c][p][2] = 1;
    }
  }
  for (int c = 0; c < static_cast<int>(o.contours.size()); ++c) {
    Contour& ct = o.contours[c];
    for (int i = 0; i < anchors(ct); ++i) {
      Node& n = ct.nodes[i];
      if (mv.m[c][i][0]) n.p = n.p + d;
      if (mv.m[c][i][1]) n.c1 = n.c1 + d;
      if (mv.m[c][i][2]) n.c2 = n.c2 + d;
    }
  }
  return mv;
}

// Smooth anchors whose one handle moved while they did not: the other
// handle turns to stay in line, keeping its length.
void keep_smooth(Outline& o, const Moved& mv) {
  for (int c = 0; c < static_cast<int>(o.contours.size()); ++c) {
    Contour& ct = o.contours[c];
    for (int i = 0; i < anchors(ct); ++i) {
      Node& n = ct.nodes[i];
      // An anchor that moved took both handles along, so they kept their positions relative to it.
      if (n.kind != contourcheck::kTangent || mv.m[c][i][0]) continue;
      int p = ct.prev(i);
      bool has_in = (ct.closed || i > 0) && ct.nodes[p].curve && p < ct.sections();
      bool has_out = n.curve && i < ct.sections();
      if (!has_in || !has_out) continue;
      Pt& in = ct.nodes[p].c2;
      Pt& out = n.c1;
      bool in_moved = mv.m[c][p][2], out_moved = mv.m[c][i][1];
      // With both handles moved, each already has the place the shift gave it; with neither moved,
      // there is nothing to follow.
      if (in_moved == out_moved) continue;
      if (in_moved) {
        // With the anchor at (0, 0), the arriving handle moved to (-3, -4) and the other at (10,
        // 0), u is (0.6, 0.8) and the other handle turns to (6, 8), still 10 long. A handle moved
        // exactly onto its anchor gives no direction, and the other then stays put.
        Pt u = contourcheck::unit(n.p - in);
        if (contourcheck::length(u) > 0) out = n.p + u * contourcheck::dist(out, n.p);
      } else {
        Pt u = contourcheck::unit(n.p - out);
        if (contourcheck::length(u) > 0) in = n.p + u * contourcheck::dist(in, n.p);
      }
    }
  }
}

int shift(ZKCharData* ch, int dx, int dy, bool smooth, int only = -1) {
  return edit(ch, [&](Outline& o) {
    // The single-point form is refused here, before anything moves, if the number is out of range
    // or the point is not selected. A closing copy is judged by its start's flag.
    if (only >= 0) {
      std::vector<Ref> r = refs(o);
      if (only >= static_cast<int>(r.size())) return false;
      const Ref& x = r[only];
      const Node& n = o.contours[x.c].nodes[x.node];
      if (!(x.sub == 0 ? n.sel : x.sub == 1 ? n.sel1 : n.sel2)) return false;
    }
    Moved mv = shift_selection(o, {static_cast<double>(dx), static_cast<double>(dy)}, only);
    if (smooth) keep_smooth(o, mv);
    return true;
  });
}

// The tangent direction at node i of a contour.
Pt tangent_at(const Contour& ct, int i) {
  const Node& n = ct.nodes[i];
  int p = ct.prev(i);
  Pt in{}, out{};
  if ((ct.closed || i > 0) && p < ct.sections()) {
    const Node& pn = ct.nodes[p];
    in = contourcheck::unit(n.p - (pn.curve ? pn.c2 : pn.p));
  }
  if (i < ct.sections()) out = contourcheck::unit((n.curve ? n.c1 : ct.nodes[ct.next(i)].p) - n.p);
  // Averages the arriving and leaving directions: (1, 0) and (0, 1) give (0.707, 0.707). If they
  // cancel, as at a cusp, the leaving one is used, or the arriving one where nothing leaves.
  Pt t = contourcheck::unit(in + out);
  if (contourcheck::length(t) == 0) t = contourcheck::length(out) > 0 ? out : in;
  return t;
}

// Cuts closed contour ct at (s0, t0) and (s1, t1) into two closed contours
// along the chord, each reaching `overlap` over it into the other.
bool cut_contour(const Contour& ct, Hit a, Hit b, double overlap, Contour& first, Contour& second) {
  // The steps below rely on a coming before b along the contour, both for the node numbers and for
  // rescaling a's parameter.
  if (a.s > b.s || (a.s == b.s && a.t > b.t)) std::swap(a, b);
  Contour w = ct;
  // Split the later place first; the earlier split then moves it up.
  auto inner = [](double t) { return t > 1e-9 && t < 1 - 1e-9; };
  // A cut at the end of a section uses the next anchor and one at its start the section's own, so
  // no extra node is made on top of an existing anchor.
  int ib = b.t >= 1 - 1e-9 ? w.next(b.s) : b.s;
  if (inner(b.t)) ib = split(w, b.s, b.t, contourcheck::kCorner);
  double ta = a.t;
  // With cuts at 0.3 and 0.6 of one section, splitting at 0.6 leaves a first part that covers 0 to
  // 0.6, so the earlier cut now lies at 0.3 / 0.6 = 0.5 of it.
  if (a.s == b.s && inner(b.t)) ta = a.t / b.t;  // on the first part of the split section
  int ia = ta >= 1 - 1e-9 ? w.next(a.s) : a.s;
  if (inner(ta)) {
    ia = split(w, a.s, ta, contourcheck::kCorner);
    // The new node pushes later ones up by one. If b wrapped round to node 0, its number stays.
    if (ib >= ia) ++ib;
  }
  int n = static_cast<int>(w.nodes.size());
  // Two cuts at the same node leave no chord to divide the contour along.
  if (ia == ib || ia < 0 || ib < 0 || ia >= n || ib >= n) return false;
  w.nodes[ia].kind = contourcheck::kCorner;
  w.nodes[ib].kind = contourcheck::kCorner;
  Pt pa = w.nodes[ia].p, pb = w.nodes[ib].p;
  Pt u = contourcheck::unit(pb - pa);
  if (contourcheck::length(u) == 0) return false;
  auto piece = [&](int from, int to, Contour& out) {
    out = Contour{};
    out.closed = true;
    out.colour = ct.colour;
    // Walks with wrap-around and includes both ends, so both pieces get the two cut anchors. With
    // six nodes, ia = 1 and ib = 4, the first piece is 1, 2, 3, 4 and the second 4, 5, 0, 1. The
    // last copy still carries the curve that left it in the whole contour, hence the reset after
    // the loop.
    for (int i = from;; i = (i + 1) % n) {
      out.nodes.push_back(w.nodes[i]);
      if (i == to) break;
    }
    out.nodes.back().curve = false;  // the chord back
    // Which side of the chord the piece lies on: reach over to the other.
    double side = 0;
    // A positive sum means the piece lies mostly left of u. The normal also points left and is
    // then turned round: for a chord along +x with the piece above it, an overlap of 5 adds two
    // points 5 units below the chord.
    for (const Node& nd : out.nodes) side += contourcheck::cross(u, nd.p - pa);
    Pt nrm{-u.y, u.x};
    if (side > 0) nrm = nrm * -1;
    if (overlap > 0) {
      Pt o = nrm * overlap;
      Node e1, e2;
      // The point beside `to` comes first, because the walk ended there; the contour then runs
      // back along the shifted chord to `from`.
      e1.p = w.nodes[to].p + o;
      e2.p = w.nodes[from].p + o;
      out.nodes.push_back(e1);
      out.nodes.push_back(e2);
    }
  };
  piece(ia, ib, first);
  piece(ib, ia, second);
  return first.nodes.size() >= 2 && second.nodes.size() >= 2;
}

}  // namespace

extern "C" {

int Jastro_GetTotalSelectedPoints(ZKCharData* ch, int* point) {
  // Set before the character is read, so an unusable one also reports -1.
  if (point) *point = -1;
  Session s(ch, Format::BE);
  if (!s.valid()) return 0;
  outlinegeom::ContourSpans sp = outlinegeom::spans(s.a);
  int count = 0;
  for (size_t c = 0; c < sp.first.size(); ++c) {
    bool closed = outlinegeom::closes(s.a, sp.first[c], sp.end[c]);
    for (int i = sp.first[c]; i < sp.end[c]; ++i) {
      bool sel = s.a.sel[i] != 0;
      // A selected closing copy counts only when its start is not selected, so the pair adds one
      // at most, and the start's number is reported for it.
      if (closed && i == sp.end[c] - 1) {
        if (sel && !s.a.sel[sp.first[c]]) {
          ++count;
          if (point && *point < 0) *point = sp.first[c];
        }
        continue;
      }
      if (!sel) continue;
      ++count;
      if (point && *point < 0) *point = i;
    }
  }
  return count;
}

int Jastro_DeletePoints(ZKCharData* ch, int* flag) {
  // A null flag means the same as 0, a fitted curve.
  const bool straight = flag && *flag == 1;
  return edit(ch, [&](Outline& o) {
    bool any = false;
    for (auto& ct : o.contours) {
      // Selected controls straighten their sections.
      for (int i = 0; i < ct.sections(); ++i)
        if (ct.nodes[i].curve && (ct.nodes[i].sel1 || ct.nodes[i].sel2) && !ct.nodes[i].sel) {
          // A section whose own start anchor is selected is not straightened here; its curve still
          // feeds the join in the pass below.
          ct.nodes[i].curve = false;
          any = true;
        }
      // Selected anchors: the sections on both sides become one.
      for (int i = 0; i < static_cast<int>(ct.nodes.size());) {
        // The index advances only past kept anchors, because an erase brings the next node to i. A
        // run of selected anchors is thus merged one by one into the section before it.
        if (!ct.nodes[i].sel) {
          ++i;
          continue;
        }
        any = true;
        int n = static_cast<int>(ct.nodes.size());
        // An end of an open contour has a section on one side only, and with two nodes or fewer no
        // separate neighbours remain to join, so these anchors are simply erased.
        bool interior = ct.closed || (i > 0 && i < n - 1);
        if (!interior || n <= 2) {
          ct.nodes.erase(ct.nodes.begin() + i);
          continue;
        }
        int p = ct.prev(i);
        Node& pn = ct.nodes[p];
        if (!straight && (pn.curve || ct.nodes[i].curve)) {
          Cubic q = join(ct.cubic(p), ct.cubic(i));
          pn.curve = true;
          pn.c1 = q.p1;
          pn.c2 = q.p2;
          pn.sel1 = pn.sel2 = 0;
        } else {
          pn.curve = false;
        }
        ct.nodes.erase(ct.nodes.begin() + i);
        if (i == 0 && ct.closed) {
          // The start went: the next anchor starts the contour.
        }
      }
    }
    // Contours under two anchors go.
    o.contours.erase(std::remove_if(o.contours.begin(), o.contours.end(),
                                    [](const Contour& c) { return c.nodes.size() < 2; }),
                     o.contours.end());
    // The remaining points have new neighbours and numbers, so no part of the old selection is
    // carried over.
    for (auto& ct : o.contours)
      for (auto& n : ct.nodes) n.sel = n.sel1 = n.sel2 = 0;
    return any;
  });
}

int Jastro_ShiftSelectedPoints(ZKCharData* ch, int dx, int dy) { return shift(ch, dx, dy, false); }
int Jastro_ShiftSelectedPointsSmooth(ZKCharData* ch, int dx, int dy) { return shift(ch, dx, dy, true); }
int Jastro_ShiftSelectedSmooth(ZKCharData* ch, int dx, int dy, int point) {
  // Shift reads a negative number as "move the whole selection", so it must be stopped here.
  if (point < 0) return 0;
  return shift(ch, dx, dy, true, point);
}

int Jastro_ShiftPointsTangential(ZKCharData* ch, int dx, int dy) {
  return edit(ch, [&](Outline& o) {
    for (auto& ct : o.contours)
      for (int i = 0; i < anchors(ct); ++i)
        if (ct.nodes[i].sel) {
          Pt t = tangent_at(ct, i);
          // Projects the shift on the tangent: for t = (0.6, 0.8) and a shift of (10, 0), along is
          // 6 and the anchor moves by (3.6, 4.8). A node without any tangent direction gives 0 and
          // stays in place.
          double along = contourcheck::dot(t, {static_cast<double>(dx), static_cast<double>(dy)});
          move_node(ct, i, t * along, true);
          return true;
        }
    return false;
  });
}

int Jastro_CheckBESel(ZKCharData* ch) {
  return edit(ch, [&](Outline& o) {
    for (auto& ct : o.contours)
      for (int i = 0; i < anchors(ct); ++i) {
        if (!ct.nodes[i].sel) continue;
        if (ct.nodes[i].curve && i < ct.sections()) ct.nodes[i].sel1 = 1;
        int p = ct.prev(i);
        if ((ct.closed || i > 0) && ct.nodes[p].curve && p < ct.sections()) ct.nodes[p].sel2 = 1;
      }
    // True even when nothing was selected, so the result tells whether the character could be read
    // and stored, not whether the selection grew.
    return true;
  });
}

int Jastro_Fill_Contour_Header(ZKCharData* ch) {
  Session s(ch, Format::BE);
  return s.valid() && s.store() ? 1 : 0;
}

int Jastro_FindIndex(ZKCharData* ch, float* io) {
  if (!io) return 0;
  Session s(ch, Format::BE);
  // The cursor is copied out first because the same two floats carry the result and are
  // overwritten next.
  Pt p{io[0], io[1]};
  io[0] = -1;
  io[1] = 0;
  if (!s.valid() || !outlinegeom::finite(p)) return 0;
  Outline o = s.outline();
  Hit h = nearest_section(o, p);
  if (h.c < 0) return 0;
  // point_number counts from 1 while callers use numbers from 0.
  io[0] = static_cast<float>(o.point_number(h.c, h.s) - 1);
  io[1] = static_cast<float>(h.t);
  return 1;
}

int Jastro_FindStartEndIndex(ZKCharData* ch, int point, int* start, int* end) {
  Session s(ch, Format::BE);
  if (!s.valid()) return 0;
  outlinegeom::ContourSpans sp = outlinegeom::spans(s.a);
  int c = sp.of(point);
  if (c < 0) return 0;
  if (start) *start = sp.first[c];
  // The span's end is one past its last point; for a closed contour that last point is the closing
  // copy.
  if (end) *end = sp.end[c] - 1;
  return 1;
}

int Jastro_InsertPoints(ZKCharData* ch, float* x, float* y) {
  if (!x || !y || !num(*x) || !num(*y)) return 0;
  return edit(ch, [&](Outline& o) {
    Hit h = nearest_section(o, {*x, *y});
    if (h.c < 0) return false;
    Contour& ct = o.contours[h.c];
    // Splitting at an end would put a second anchor on the first, with a section of no length
    // between them.
    if (h.t <= 1e-9 || h.t >= 1 - 1e-9) return false;  // on an anchor already
    split(ct, h.s, h.t, contourcheck::kTangent);
    return true;
  });
}

int Jastro_ToggolPoint(ZKCharData* ch, float* x, float* y) {
  if (!x || !y || !num(*x) || !num(*y)) return 0;
  return edit(ch, [&](Outline& o) {
    Hit h = nearest_section(o, {*x, *y});
    if (h.c < 0) return false;
    Contour& ct = o.contours[h.c];
    Node& n = ct.nodes[h.s];
    // A line from (0, 0) to (30, 0) gets controls at (10, 0) and (20, 0), so its shape does not
    // change until a handle is moved. The other way drops the controls, so switching a curve twice
    // does not bring it back.
    if (n.curve) {
      n.curve = false;
    } else {
      Pt b = ct.nodes[ct.next(h.s)].p;
      n.curve = true;
      n.c1 = contourcheck::lerp(n.p, b, 1.0 / 3);
      n.c2 = contourcheck::lerp(n.p, b, 2.0 / 3);
    }
    return true;
  });
}

int Jastro_ToggleAnchorPointLabel(ZKCharData* ch, int point, int) {
  return edit(ch, [&](Outline& o) {
    std::vector<Ref> r = refs(o);
    // Control points are refused; the number of a closing copy is accepted and acts on the start.
    if (point < 0 || point >= static_cast<int>(r.size()) || r[point].sub != 0) return false;
    Contour& ct = o.contours[r[point].c];
    int i = r[point].node;
    Node& n = ct.nodes[i];
    if (n.kind == contourcheck::kTangent) {
      n.kind = contourcheck::kCorner;
      return true;
    }
    n.kind = contourcheck::kTangent;
    int p = ct.prev(i);
    bool has_in = (ct.closed || i > 0) && ct.nodes[p].curve && p < ct.sections();
    bool has_out = n.curve && i < ct.sections();
    if (has_in && has_out) {
      Pt& in = ct.nodes[p].c2;
      Pt& out = n.c1;
      // The common line is the average of the two travel directions. With the anchor at (0, 0), a
      // handle in at (-10, 0) and one out at (0, 5), u is (0.707, 0.707) and the handles go to
      // (-7.07, -7.07) and (3.54, 3.54).
      Pt u = contourcheck::unit(contourcheck::unit(n.p - in) + contourcheck::unit(out - n.p));
      if (contourcheck::length(u) > 0) {
        // Both lengths are measured before either handle is written, since in and out refer to the
        // stored points.
        double li = contourcheck::dist(in, n.p), lo = contourcheck::dist(out, n.p);
        in = n.p - u * li;
        out = n.p + u * lo;
      }
    }
    return true;
  });
}

int Jastro_LgbShiftContour(ZKCharData* ch, float* block, int* section) {
  if (!block || !section) return 0;
  for (int k = 0; k < 6; ++k)
    if (!num(block[k])) return 0;
  return edit(ch, [&](Outline& o) {
    std::vector<Ref> r = refs(o);
    if (*section < 0 || *section >= static_cast<int>(r.size()) || r[*section].sub != 0) return false;
    Contour& ct = o.contours[r[*section].c];
    int s = r[*section].node;
    if (s >= ct.sections() || !ct.nodes[s].curve) return false;
    Cubic q = ct.cubic(s);
    Pt cur{block[0], block[1]};
    Pt u1 = contourcheck::unit({block[2], block[3]}), u2 = contourcheck::unit({block[4], block[5]});
    if (contourcheck::length(u1) == 0) u1 = contourcheck::unit(q.p1 - q.p0);
    if (contourcheck::length(u2) == 0) u2 = contourcheck::unit(q.p2 - q.p3);
    if (contourcheck::length(u1) == 0 || contourcheck::length(u2) == 0) return false;
    double t;
    outlinegeom::nearest_on_cubic(q, cur, &t);
    // Towards an end the weight of the far handle vanishes (b2 is about 0.007 at t = 0.05), and
    // the solution would need enormous handles.
    t = std::clamp(t, 0.05, 0.95);
    double w = 1 - t, b0 = w * w * w, b1 = 3 * t * w * w, b2 = 3 * t * t * w, b3 = t * t * t;
    // Takes away what the anchors contribute, leaving the part the handles must supply. For
    // anchors (0, 0) and (100, 0), cursor (50, 60) and t = 0.5, rhs is (0, 60); directions (0.6,
    // 0.8) and (-0.6, 0.8) then give a = b = 100.
    Pt rhs = cur - (q.p0 * (b0 + b1) + q.p3 * (b2 + b3));
    // b1 * a * u1 + b2 * b * u2 = rhs
    Pt c1 = u1 * b1, c2 = u2 * b2;
    double det = contourcheck::cross(c1, c2);
    // Parallel handle directions have no single solution, so the section is left alone.
    if (std::fabs(det) < 1e-12) return false;
    double a = contourcheck::cross(rhs, c2) / det, b = contourcheck::cross(c1, rhs) / det;
    if (!num(a) || !num(b)) return false;
    ct.nodes[s].c1 = q.p0 + u1 * a;
    ct.nodes[s].c2 = q.p3 + u2 * b;
    return true;
  });
}

int Jastro_IDisconnector(ZKCharData* ch, int* mode, float* x1, float* y1, float* x2, float* y2, int* overlap) {
  if (!mode || !x1 || !y1 || !x2 || !y2) return 0;
  Pt a{*x1, *y1}, b{*x2, *y2};
  if (!outlinegeom::finite(a) || !outlinegeom::finite(b)) return 0;
  // A null or negative overlap counts as 0: the pieces then meet exactly along the chord.
  double ov = overlap ? std::max(0, *overlap) : 0;
  return edit(ch, [&](Outline& o) {
    if (*mode == 3) {
      // The closed contour nearest both points.
      int best = -1;
      Hit ha, hb;
      double bd = 1e300;
      for (int c = 0; c < static_cast<int>(o.contours.size()); ++c) {
        if (!o.contours[c].closed || o.contours[c].nodes.size() < 2) continue;
        // A one-contour outline lets nearest_section serve for a single contour. The hits then
        // carry contour 0, which does not matter because cut_contour reads only their section and
        // parameter.
        Outline one;
        one.contours.push_back(o.contours[c]);
        Hit p = nearest_section(one, a), q = nearest_section(one, b);
        if (p.d + q.d < bd) bd = p.d + q.d, best = c, ha = p, hb = q;
      }
      if (best < 0) return false;
      Contour f, s;
      if (!cut_contour(o.contours[best], ha, hb, ov, f, s)) return false;
      o.contours[best] = f;
      o.contours.insert(o.contours.begin() + best + 1, s);
      return true;
    }
    if (*mode != 1) return false;
    bool any = false;
    for (int c = 0; c < static_cast<int>(o.contours.size()); ++c) {
      const Contour& ct = o.contours[c];
      if (!ct.closed || ct.nodes.size() < 2) continue;
      std::vector<contourcheck::FlatRef> where;
      std::vector<Pt> ring = contourcheck::flatten(ct, 0.01, &where);
      std::vector<Hit> cross;
      for (size_t i = 0; i < ring.size(); ++i) {
        size_t j = (i + 1) % ring.size();
        double sp, u;
        if (!contourcheck::segments_cross(a, b, ring[i], ring[j], sp, u)) continue;
        // The section and its parameter at the crossing.
        int sec = where[i].section;
        // If the edge ends in the next section, its end parameter belongs there, so 1 is used
        // instead: an edge starting at 0.8 and crossed halfway gives 0.9.
        double t0 = where[i].t, t1 = where[j].section == sec ? where[j].t : 1.0;
        Hit h{c, sec, t0 + (t1 - t0) * u, 0};
        if (ct.is_curve(sec)) {
          Pt at = contourcheck::lerp(ring[i], ring[j], u);
          // On a curve the parameter does not run evenly along a flat edge, so it is looked up
          // again from the crossing point.
          outlinegeom::nearest_on_cubic(ct.cubic(sec), at, &h.t);
        }
        cross.push_back(h);
      }
      // One chord needs exactly two ends, so contours crossed any other number of times stay
      // whole.
      if (cross.size() != 2) continue;
      Contour f, s;
      if (!cut_contour(ct, cross[0], cross[1], ov, f, s)) continue;
      o.contours[c] = f;
      o.contours.insert(o.contours.begin() + c + 1, s);
      // Steps over the second piece so that the same segment is not tried on it. The reference ct
      // is no longer usable after the insert.
      ++c;
      any = true;
    }
    return any;
  });
}

int Jastro_Vector(ZKCharData*, float* block) {
  if (!block) return 0;
  Pt a{block[0], block[1]}, b{block[2], block[3]};
  if (!outlinegeom::finite(a) || !outlinegeom::finite(b)) return 0;
  double l = contourcheck::dist(a, b);
  Pt u = l > 0 ? (b - a) * (1 / l) : Pt{1, 0};
  // The block must have room for seven floats; the first four are left as given.
  block[4] = static_cast<float>(l);
  block[5] = static_cast<float>(u.x);
  block[6] = static_cast<float>(u.y);
  return 1;
}

int Jastro_HiddenLine(ZKCharData* ch, int mode, void*) {
  if (mode < 0 || mode > 3) return 0;
  return edit(ch, [&](Outline& o) {
    Outline first, second, open;
    first.format = second.format = open.format = Format::BE;
    bool any_sel = false;
    for (const auto& ct : o.contours)
      for (const auto& n : ct.nodes) any_sel |= n.sel || n.sel1 || n.sel2;
    bool first_taken = false;
    for (const auto& ct : o.contours) {
      if (!ct.closed || ct.nodes.size() < 2) {
        open.contours.push_back(ct);
        continue;
      }
      bool sel = false;
      for (const auto& n : ct.nodes) sel |= n.sel || n.sel1 || n.sel2;
      // Without a selection the first closed contour alone becomes operand 1. Mode 3 ignores this
      // choice and puts all closed contours in `first`, leaving `second` empty.
      bool in_first = any_sel ? sel : !first_taken;
      first_taken = true;
      (in_first || mode == 3 ? first : second).contours.push_back(ct);
    }
    hiddenline::Op op = mode == 3   ? hiddenline::Op::Union
                        : mode == 0 ? hiddenline::Op::Intersection
                                    : hiddenline::Op::Difference;
    Outline out;
    // The order of the operands matters for a difference, so mode 2 swaps them.
    bool ok = mode == 2 ? hiddenline::boolean(second, first, op, out) : hiddenline::boolean(first, second, op, out);
    if (!ok) return false;
    // Open contours are put back after the result, so contour and point numbers from before the
    // call may no longer fit.
    out.contours.insert(out.contours.end(), open.contours.begin(), open.contours.end());
    for (auto& ct : out.contours)
      for (auto& n : ct.nodes) n.sel = n.sel1 = n.sel2 = 0;
    o = std::move(out);
    return true;
  });
}

void bezfun_(const float* x, const float* y, const int* start, const float* t, float* out_x, float* out_y) {
  if (!x || !y || !start || !t || !out_x || !out_y || *start < 1) return;
  // Start counts from 1: a start of 1 takes elements 0 to 3, and 4 takes 3 to 6, the next section
  // when neighbours share an anchor.
  int k = *start - 1;
  Cubic q{{x[k], y[k]}, {x[k + 1], y[k + 1]}, {x[k + 2], y[k + 2]}, {x[k + 3], y[k + 3]}};
  Pt p = q.at(*t);
  *out_x = static_cast<float>(p.x);
  *out_y = static_cast<float>(p.y);
}

void abstax1_(const float* px, const float* py, const float* ax, const float* ay, const float* bx, const float* by,
              float* dist, float* param, float* len, float* fx, float* fy, int* status) {
  if (!px || !py || !ax || !ay || !bx || !by || !dist || !param || !len || !fx || !fy || !status) return;
  Pt p{*px, *py}, a{*ax, *ay}, b{*bx, *by};
  Pt d = b - a;
  double l = contourcheck::length(d);
  *len = static_cast<float>(l);
  // Handled apart because the parameter below divides by the squared length.
  if (l == 0 || !num(l)) {
    *param = 0;
    *fx = *ax;
    *fy = *ay;
    *dist = static_cast<float>(contourcheck::dist(p, a));
    *status = 3;
    return;
  }
  // The foot is not limited to the segment: for (12, 5) against (0, 0)-(10, 0), s is 120 / 100 =
  // 1.2, the foot (12, 0), the distance 5 and the status 2.
  double s = contourcheck::dot(p - a, d) / (l * l);
  Pt f = a + d * s;
  *param = static_cast<float>(s);
  *fx = static_cast<float>(f.x);
  *fy = static_cast<float>(f.y);
  *dist = static_cast<float>(contourcheck::dist(p, f));
  *status = s < 0 ? 1 : s > 1 ? 2 : 0;
}

}  // extern "C"
