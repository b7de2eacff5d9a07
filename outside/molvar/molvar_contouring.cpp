#include "outside/molvar/molvar_contouring.h"

#include <algorithm>
#include <cmath>

#include "outside/hiddenline/hiddenline.h"
#include "outside/outlinegeom/charedit.h"
#include "outside/outlinegeom/geom.h"

using contourcheck::Contour;
using contourcheck::Outline;
using contourcheck::Pt;

namespace {

constexpr double kFlat = 0.05, kFit = 0.25;

// Curves through each ring of the result.
void add_rings(const std::vector<hiddenline::Ring>& rings, Outline& out) {
  for (size_t r = 0; r < rings.size(); ++r) {
    std::vector<Pt> pts;
    for (const auto& v : rings[r]) pts.push_back(v.p);
    auto secs = outlinegeom::fit_ring(pts, kFit);
    if (secs.size() < 2) continue;
    Contour c;
    c.closed = true;
    for (const auto& s : secs) {
      contourcheck::Node n;
      n.p = s.q.p0;
      n.kind = contourcheck::kCorner;
      n.curve = !s.straight;
      n.c1 = s.q.p1;
      n.c2 = s.q.p2;
      c.nodes.push_back(n);
    }
    // Smooth joins between curves are tangent anchors.
    const int k = static_cast<int>(c.nodes.size());
    for (int i = 0; i < k; ++i) {
      const auto& prev = c.nodes[(i + k - 1) % k];
      auto& n = c.nodes[i];
      if (!prev.curve || !n.curve) continue;
      if (contourcheck::angle_between(n.p - prev.c2, n.c1 - n.p) < 2) n.kind = contourcheck::kTangent;
    }
    out.contours.push_back(std::move(c));
  }
}

}  // namespace

extern "C" int Jastro_Contouring(ZKCharData* ch, float* block, int keep_source, int mode) {
  if (!block) return 0;
  block[19] = 1.0f;
  const int corner = mode % 10, overlaps = mode / 10;
  if ((corner != 1 && corner != 2) || (overlaps != 1 && overlaps != 3)) return 0;
  for (int i = 0; i < 18; ++i)
    if (!std::isfinite(block[i])) return 0;
  const double body = block[16] > 0 ? block[16] : 1000;
  outlinegeom::Session s(ch);
  if (!s.valid() || s.format() != contourcheck::Format::BE) return 0;
  Outline src = s.outline();
  // The closed contours as polygons, and their nesting.
  std::vector<std::vector<Pt>> rings;
  std::vector<int> which;
  for (int c = 0; c < static_cast<int>(src.contours.size()); ++c) {
    const Contour& ct = src.contours[c];
    if (!ct.closed || ct.nodes.size() < 2) continue;
    std::vector<Pt> ring;
    for (int i = 0; i < ct.sections(); ++i) {
      ring.push_back(ct.nodes[i].p);
      if (!ct.is_curve(i)) continue;
      std::vector<Pt> part;
      outlinegeom::flatten_cubic(ct.cubic(i), kFlat, part);
      part.pop_back();
      ring.insert(ring.end(), part.begin(), part.end());
    }
    rings.push_back(std::move(ring));
    which.push_back(c);
  }
  // What each ring does is told by its nesting: at an even depth it fills,
  // at an odd one it cuts (a stray contour turning the wrong way still
  // fills, as the non-zero rule draws it). Each is turned to run the way
  // that says, filling rings clockwise.
  Outline closed_only;
  for (int c : which) closed_only.contours.push_back(src.contours[c]);
  contourcheck::Nesting nest = contourcheck::nesting(closed_only, rings);
  for (size_t r = 0; r < rings.size(); ++r) {
    bool fills = nest.depth[r] % 2 == 0;
    if (fills != (contourcheck::signed_area(rings[r]) < 0)) std::reverse(rings[r].begin(), rings[r].end());
  }

  Outline out;
  out.format = contourcheck::Format::BE;
  bool made = false;
  hiddenline::Polygon all;
  for (int k = 0; k < 6; ++k) {
    double dx = block[k] / 100.0 * body * block[12], dy = block[6 + k] / 100.0 * body * block[13];
    if (block[k] == 0 && block[6 + k] == 0) continue;
    made = true;
    hiddenline::Polygon polys;
    for (size_t r = 0; r < rings.size(); ++r) {
      const std::vector<Pt>& ring = rings[r];
      std::vector<int> from;
      std::vector<Pt> off = outlinegeom::offset_ring(ring, dx, dy, corner == 2, 4, &from);
      if (off.size() < 3) continue;
      if (block[17] != 0) {
        // Points on the base line stay on it.
        std::vector<Pt> clean;
        for (const Pt& p : ring)
          if (clean.empty() || contourcheck::dist(p, clean.back()) > 1e-9) clean.push_back(p);
        for (size_t i = 0; i < off.size(); ++i) {
          int f = from[i];
          if (f >= 0 && f < static_cast<int>(clean.size()) && std::fabs(clean[f].y) < 1e-6) off[i].y = 0;
        }
      }
      // Each offset ring cleaned of its loops by its own sense: what a
      // filling (clockwise) ring covers, or what a cutting ring cuts,
      // turned back to run counter-clockwise.
      const bool fills = contourcheck::signed_area(ring) < 0;
      hiddenline::Result cleaned =
          hiddenline::merge({off}, fills ? hiddenline::Fill::Clockwise : hiddenline::Fill::CounterClockwise);
      if (!cleaned.ok) return 0;
      std::vector<hiddenline::Ring> own;
      for (auto& g : cleaned.rings) {
        if (!fills) std::reverse(g.begin(), g.end());
        std::vector<Pt> pts;
        for (const auto& v : g) pts.push_back(v.p);
        polys.push_back(std::move(pts));
        own.push_back(std::move(g));
      }
      if (overlaps != 1) add_rings(own, out);
    }
    if (overlaps == 1) all.insert(all.end(), polys.begin(), polys.end());
  }
  if (!made) return 0;
  if (overlaps == 1) {
    hiddenline::Result r = hiddenline::merge(all, hiddenline::Fill::Clockwise);
    if (!r.ok) return 0;
    add_rings(r.rings, out);
  }
  if (out.contours.empty()) return 0;
  Outline result;
  result.format = src.format;
  if (keep_source) result.contours = src.contours;
  else
    for (const auto& c : src.contours)
      if (!c.closed || c.nodes.size() < 2) result.contours.push_back(c);
  for (auto& c : out.contours) result.contours.push_back(std::move(c));
  outlinegeom::Session w(ch, contourcheck::Format::BE);
  if (!w.valid() || !w.store(result)) return 0;
  block[19] = 0.0f;
  return 1;
}
