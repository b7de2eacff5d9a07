// Characters whose contours neither cross nor touch: their visible outline
// is their own contours, each turned as its nesting asks, so the hidden-line
// step can keep the source curves instead of approximating them.
#pragma once

#include "outlinedlls/sarvil/engine.h"
#include "outside/outlinegeom/geom.h"

namespace orl::sarvil {

// Whether two cubics that share the end point p can meet nowhere else: the
// control points of each lie in an angle at p under 180 degrees, and the
// two angles are apart (by a margin of a millionth of a radian). Each
// curve lies in the hull of its controls, so their only common point is p.
bool apart_at_shared_end(const outlinegeom::Cubic& a, const outlinegeom::Cubic& b, outlinegeom::Pt p);

// The ordering and hidden-line steps of a character with no crossing:
// when every test below holds, tgt receives the source contours (scaled,
// as in src) in the order sort_contours gives them (order_by_nesting on the
// exact nesting the winding numbers below give), each from its own start,
// outer contours clockwise and holes counter-clockwise, anchors coded 13
// and controls 14, and true is returned; otherwise the character takes the
// whole way. src's points are the source's times `scale`; the tests run on
// them divided by it and rounded, the points the font receives. The tests,
// each proving what the whole step would otherwise have to find:
//  - every contour closed, of at least three sections, its codes those of
//    sections (lines, or two control points and an anchor), no section
//    shorter than 2 units of src (the visible outline's input merges
//    points within 1);
//  - no cubic crosses itself (its legs lie in an open half plane, so it
//    moves strictly forward along one direction);
//  - sections that follow each other meet only at their shared end (a
//    line through it with each one's controls strictly on its own side, or
//    the cone test of apart_at_shared_end), and no two other sections of the
//    character meet anywhere: their boxes, or a line and the other's
//    controls, are apart after halving the curves (in double precision
//    with a margin over its roundings); pairs left undecided (depth 40,
//    4000 halvings a pair, 2^18 a character) count as meeting;
//  - every contour's mean width (twice its area over its length) is at
//    least twice the needle width the step drops;
//  - the winding number next to each contour is 0 on exactly one side (so
//    the contour is a border of the filled outline under the non-zero
//    rule): the other contours' winding at a point of it, from their
//    flattenings and a bound on the flattening's error, counts only where
//    the point lies farther from them than that bound.
bool keep_plain_outline(const Source& src, float scale, Target& tgt);

}  // namespace orl::sarvil
