// Flat lines on the font's heights: the hint entries that tie a character's
// lone horizontal edges to the height they lie on.
//
// The stem analysis binds a horizontal edge to a height only when the edge
// belongs to a stem (a pair of edges, or a serif tied to its zone). A lone
// flat edge - the foot and the top of a sans-serif stem (H, I, N, n, i, u),
// a flat terminal at the x-height - then has no hint at all, and at small
// sizes the outline's interpolation moves it off the baseline and off the
// height rows. This step gives each height that a character touches with
// such an edge one RELLINEFOGL entry (a point of the edge and the height's
// FOGL index), which the generators turn into an edge of every point at
// that height.
//
//   hints_from_height_lines(o, params, fogl, lists)   after the other builders
//
// An edge qualifies as the analysis collects horizontal edges: both ends
// flagged as a horizontal line, level, longer than the job's least line
// length, no excluded corner unless a serif end, neither end an extremum. Its
// y must lie within half a unit of the grid-rounded value of a y zone with
// the top or bottom flag (the FOGL value): an outline scaled from another em
// has its heights a fraction of a unit off the whole number. A height is passed over when a point at that
// y is already named by a y-direction entry of the character (line, curve,
// peak, serif or counter entries), so no point gets two edges. Point numbers
// and the FOGL list are range-checked; result 0, or the append status when
// a list cannot grow.
#pragma once

#include <set>

#include "fontfiles/zi_char.h"
#include "fontfiles/zi_file.h"
#include "stems/stem_records.h"

namespace orl::cmdsys {

// The horizontal stems the analysis leaves unpaired: a nearly level run of
// points (its y within 1/250 em, at least a quarter of the least line length
// wide, holding a level line or a hinted point) that no y entry names, and
// the nearest run on its ink side sharing some of its width, when that run
// faces the other way (ink between the two) and lies no farther than the
// widest measured straight y stem (ysm, width and tolerance): the thickness
// of a serif above a cupped or flat foot, a bar serif, a bar whose other
// edge alone was hinted. The edge gets a RELHORIZLINE entry to the other run
// (its outermost point, the corner of a cupped or pointed foot rather than
// its hinted middle; unhinted, that point gets a RELLINEFOGL entry when it
// lies on a height, else an ABSHORIZLINE entry), its width matched against
// ysm. A RELHORIZLINE entry of the analysis wider than the widest stem (a
// bar's edge paired with the character's foot) takes the run that faces the
// moved edge instead. A foot whose corners lie on a height below a level
// line (a cup the ZK outline flattened) gets the corners tied to the height
// (RELLINEFOGL), and the anchored serif top facing it (its ABSHORIZLINE
// entry taken out) is linked to them, also where the analysis had linked
// the level line to the serif top. One entry a height of y. Run after
// hints_from_height_lines; result 0 or the append status.
int hints_from_flat_pairs(const stems::StemOutline& o, const stems::StemParams& p, const ZiValuePairs* fogl,
                          ZiValuePairs& fort, const stems::StemLineList& ysm, ZiHintBlock& lists);

// The curve stems of round letters the analysis leaves unpaired: the sides
// of e's bowls, c's and the bowls of ae and oe, whose inner edge is a
// corner of the bar rather than an extremum, and the ends of a tilde. A
// side is an x extremum hinted alone (VERTCURVEXTR), an anchored vertical
// line (ABSVERTLINE), a corner where a contour turns in x leaving upright
// (within 1 in 4) that no x entry names, or a vertical line no x entry
// names: one that runs on into a curve, or a
// serif's outer side, which pairs only with an edge running beside it over
// a third of its length (the thin vertical serifs of E, F, T, C, S). Its
// partner is the nearest point in x on its ink side whose own ink faces it
// (an extremum, a corner, a tangent point, with an upright edge beside it),
// within the widest measured x stem (xsm, xcm) across and in height, the
// line between the two through the ink alone. The partner, when no x entry
// holds it, is placed from the side; else the side, a lone extremum (whose
// VERTCURVEXTR entry gives way) or an unnamed line, is placed from the
// partner. A reference no x entry holds is anchored (ABSVERTLINE). The
// entry is a RELVERTLINE one when the moved point is no extremum and the
// reference is anchored, else a RELVERTCURVE one; a point a line stem of
// either direction takes as reference is never a curve stem's moved point
// (the TrueType instructions take a line's reference only as an anchored
// edge or an extremum moving alone). One stem a pair of points, none within
// 2/1000 em of a stem there is at both edges. The ZB program runs it (Type
// 1 stems and the TrueType instructions made from ZB); result 0 or the
// append status.
int hints_from_bowl_sides(const stems::StemOutline& o, const stems::StemParams& p, ZiValuePairs& fort,
                          const stems::StemLineList& xsm, const stems::StemLineList& xcm, ZiHintBlock& lists);

// The pointed ends at a height: a flat edge tied to a height alone (a
// RELLINEFOGL entry) whose ink ends in a vertex across it within the widest
// measured y stem (ysm) - the apex of A, the feet of v,
// w, V, W - gets a RELHORIZLINE entry from that vertex (a point whose two
// neighbours lie beyond it, its ink facing the edge, joined to an end of
// the edge through the ink alone, held by no y entry). With overshoots
// (the ZB program), the level top or foot of a contour that overshoots a
// height by at most 1/50 em and that no y entry names (a pointed A's apex)
// is such an edge too, anchored (ABSHORIZLINE) when it pairs. Result 0 or
// the append status.
int hints_from_pointed_ends(const stems::StemOutline& o, const stems::StemParams& p, ZiValuePairs& fort,
                            const stems::StemLineList& ysm, ZiHintBlock& lists, bool overshoots = false);

// The horizontal curve stems the analysis leaves unpaired: a y extremum
// hinted alone (HORCURVEXTR: the inner edge of a tail, of a bowl's top or
// foot) and the nearest y extremum on its ink side whose own ink faces it,
// within the widest measured y stem (ysm, ycm) across and aside, the line
// between the two through the ink alone. A partner held by a y entry of
// its own (a zone-tied overshoot) places the lone extremum, whose
// HORCURVEXTR entry gives way to a RELHORCURVE entry; an unheld partner is
// placed from it. A point a line stem of either direction takes as
// reference is never the moved point.
// One stem a pair of points; result 0 or the append status.
int hints_from_bowl_ends(const stems::StemOutline& o, const stems::StemParams& p, ZiValuePairs& fort,
                         const stems::StemLineList& ysm, const stems::StemLineList& ycm, ZiHintBlock& lists);

// The end cuts at a height (the ZB program): a level edge on a height
// that a RELLINEFOGL entry holds, whose end turns into a short upright cut
// (within the widest measured y stem, ysm, and at most half the edge's
// length) across ink - a wedge serif's square end at the x-height, n's and
// m's top left serif - gets the cut as a stem: its far corner, named by no
// y entry, placed from the edge's corner (RELHORIZLINE), unless a y stem
// there is has both edges within 2/1000 em of it. One stem a height.
// Result 0 or the append status.
int hints_from_end_cuts(const stems::StemOutline& o, const stems::StemParams& p, ZiValuePairs& fort,
                        const stems::StemLineList& ysm, ZiHintBlock& lists);

// The square ends of thin vertical serifs (the ZB program, before
// hints_from_bowl_sides): an upright line that no x entry names whose end
// turns into a short level cut, within the widest measured x stem (xsm)
// and at most half the line's length, across ink (the serif at the end of
// E's middle arm), gets the cut as a stem: the line's corner anchored
// (ABSVERTLINE) and the cut's far corner placed from it (RELVERTLINE).
// Result 0 or the append status.
int hints_from_serif_cuts(const stems::StemOutline& o, const stems::StemParams& p, ZiValuePairs& fort,
                          const stems::StemLineList& xsm, ZiHintBlock& lists);

// The joins of a nearly level stroke into an upright line that the
// analysis leaves unpaired (the ZB program): two corners on one upright x
// (the bowl's top of Cantarell's a meeting its stem, outside and inside),
// each between a line running straight up or down and a stroke leaving it
// within 1 in 5 of level, facing each other across ink in y within the
// widest measured y stem (ysm, ycm), named by no y entry, joined through
// the ink alone (also on one contour: a brace's middle, a cedilla's hook).
// The first corner is anchored (ABSHORIZLINE) and the other placed from it
// (RELHORIZLINE). Result 0 or the append status.
int hints_from_stroke_joins(const stems::StemOutline& o, const stems::StemParams& p, ZiValuePairs& fort,
                            const stems::StemLineList& ysm, const stems::StemLineList& ycm, ZiHintBlock& lists);

// The apexes on a height the height step passes over (the ZB program): a
// level edge on a flagged height (as hints_from_height_lines finds it)
// whose points no y entry names, at least 1/100 em long, because another
// edge holds the height or it is short - the middle apex of W and w,
// beside their tied outer tops - whose ink ends in a vertex
// across it within the widest measured y stem (ysm) and within the edge's
// span, joined to an end of the edge through the ink alone: the edge is
// tied to its height (RELLINEFOGL) and the vertex placed from it
// (RELHORIZLINE). Result 0 or the append status.
int hints_from_level_apexes(const stems::StemOutline& o, const stems::StemParams& p, const ZiValuePairs& fogl,
                            ZiValuePairs& fort, const stems::StemLineList& ysm, ZiHintBlock& lists);

// The ends of an accent (the ZB program): on a contour lying wholly above
// the x-height (the lowest top zone) whose points no y entry names (an x
// peak apart), the apex of a circumflex or a caron, a level top or foot
// whose ink ends in the notch between the two arms across it (a vertex
// past a level run of at most 1/100 em, within the widest measured y stem,
// joined to the edge through the ink alone), and else the tip of an acute
// or a grave, the contour's top ending in an upright cut of at most 1/40
// em and half the top's length, whose corners are the stem. The edge is
// anchored (ABSHORIZLINE) and the other point placed from it
// (RELHORIZLINE); an apex's accent keeps its whole height as a second stem
// from the edge to the contour's far end. Result 0 or the append status.
int hints_from_accent_ends(const stems::StemOutline& o, const stems::StemParams& p, ZiValuePairs& fort,
                           const stems::StemLineList& ysm, ZiHintBlock& lists);

int hints_from_height_lines(const stems::StemOutline& o, const stems::StemParams& p, const ZiValuePairs& fogl,
                            ZiHintBlock& lists);

}  // namespace orl::cmdsys

namespace orl::cmdsys {

// The TrueType instructions place a line stem only from an anchored edge
// (an ABSHORIZLINE or height point, the points level with one, a line stem's
// moved point, a y extremum a line stem refers to), and take as an edge no
// point that a serif's second point, a vertical peak or a curve stem's moved
// point is, nor a point the outline runs smoothly through (on a curve, or
// between neighbours in line within 1/1000 em) unless it is a y extremum.
// smooth_outline_point: point k lies on a smooth run of its contour;
// y_unanchorable_point: a serif, peak or curve stem entry moves k;
// y_edge_point: the instructions take k as a y edge; y_anchored_edge: and as
// an anchored one; anchor_y_edge: makes k an anchored y edge (a HORCURVEXTR
// entry where smooth, an ABSHORIZLINE or, on a height, a RELLINEFOGL entry
// where it is not yet anchored; nothing for an unanchorable point).
bool smooth_outline_point(const stems::StemOutline& o, const stems::StemParams& p, int32_t k);
bool y_unanchorable_point(const stems::StemOutline& o, const ZiHintBlock& lists, int32_t k);
bool y_edge_point(const stems::StemOutline& o, const stems::StemParams& p, const ZiHintBlock& lists, int32_t k);
bool y_anchored_edge(const stems::StemOutline& o, const stems::StemParams& p, const ZiHintBlock& lists, int32_t k);
int anchor_y_edge(const stems::StemOutline& o, const stems::StemParams& p, const ZiValuePairs* fogl,
                  ZiHintBlock& lists, int32_t k);

// Whether a character's outline has the points, flags and contours the
// builders walk (more than one point), and a measured stem list its pairs.
inline bool outline_usable(const stems::StemOutline& o) {
  const stems::StemPointSet& pts = o.points;
  return pts.count > 1 && pts.flags && pts.x && pts.y && o.contours.contour_last;
}
inline bool lines_usable(const stems::StemLineList& l) { return l.first && l.second; }

// The points named by the y-direction entries of a character (line, curve,
// peak, serif and counter entries), for the builders that run after these.
std::set<int32_t> y_named_points(const stems::StemPointSet& pts, const ZiHintBlock& lists);
// The FOGL index of the flagged y zone whose grid value y rounds to, or -1.
int y_height_index(double y, const stems::StemParams& p, const ZiValuePairs& fogl);
// The widest stem of a measured stem list (width and tolerance; 0 when empty).
double widest_measured_stem(const stems::StemLineList& l);

}  // namespace orl::cmdsys
