// The contour checks and corrections of BE and ZK characters.
//
// check_be and check_zk run every switched-on check of the record on the
// outline, in a fixed order (structure first: single start points, open,
// empty, tiny and double contours; then points; then shape; then loops and
// crossings; contour sequence and sense of rotation last, since removals
// change the nesting). Each finding goes to the reporter. With `correct`
// set the outline is repaired in place as each check goes; every
// correction removes what its check finds, so checking a corrected outline
// again finds nothing for a correctable check, and correcting it again
// changes nothing.
//
// What each check finds and does (tolerances in font units):
//   single start   a contour of one point; removed.
//   open           the last point is not at the first; a gap within the
//                  double-point tolerance is closed by moving the last point
//                  onto the first, a wider one by a straight closing line.
//   empty          fewer than two distinct points, or a closed contour that
//                  covers no area under the non-zero rule (a line drawn
//                  there and back; a bow tie whose lobes cancel in the
//                  signed area still covers both); removed.
//   tiny (ZK)      a closed contour whose covered area is below TinyTol;
//                  removed.
//   double         a contour that repeats an earlier one point for point
//                  (any start, either direction, within DoubleTol); removed.
//   short bezier   (BE) a cubic whose control polygon is shorter than twice
//                  CurveTol; made a straight line.
//   double points  (BE) a section shorter than DoubleTol; its end anchor is
//                  merged into its start.
//   control/anchor (BE) a control point closer to its anchor than DoubleTol
//                  and than an eighth of the chord (a retracted handle; a
//                  short section has short handles); both: the section is a
//                  line; one short: it is put on the tangent towards the
//                  other control point, at a third of that distance.
//   narrow points  (ZK) neighbours closer than DoubleTol with the same label
//                  are merged at their middle; closer than Channeltol with
//                  different labels, into the one with the stronger label
//                  (corner before tangent before curve point).
//   straight       (BE) a cubic whose control points lie within CurveTol of
//                  the chord, between its ends, with handles within 5
//                  degrees of its direction (a short round corner is no
//                  line); made a straight line.
//   flat curves    (ZK) a run of curve points between two other points that
//                  lies within DoubleTol of the straight line between them;
//                  relabelled as corners.
//   aligned lines  a straight line within DoubleTol and 10 degrees of the
//                  horizontal or vertical is made exactly so (one end moves,
//                  with its handle); a point between two straight lines that
//                  lies within half a unit of the line through its
//                  neighbours is removed (the lines are merged).
//   zigzags        two or more points in a row between straight lines, each
//                  within DoubleTol of the line through its neighbours and
//                  turning less than 10 degrees, alternately left and right;
//                  removed.
//   single tangent (ZK) a tangent point without a curve neighbour becomes a
//                  corner, one between two curve points a curve point.
//   tangent        (BE) a join of a curve that turns less than 10 degrees
//                  (meant smooth) but whose handles miss being collinear by
//                  two units or more (less is the rounding of whole-unit
//                  coordinates); the handles are turned onto one line (a
//                  straight side keeps its direction).
//   extreme adjust (BE) a curve whose horizontal or vertical extreme lies in
//                  the quarter of the section next to an anchor and passes
//                  it by no more than ExtremTol; the handle is laid on the
//                  axis (both handles of a smooth anchor), so the anchor is
//                  the extreme.
//   inflection     (BE) an inflection farther than InflectTol from both ends
//                  of a section that bends by InflectTol or more; an anchor
//                  is inserted there.
//   curve points   (ZK) a curve point between two curve points, where the
//                  curve turns by 45 degrees or less, whose distance to one
//                  neighbour is more than four times that to the other;
//                  moved along the arc through the three to its middle.
//   extreme points (ZK) a curve whose extreme (the vertex of the parabola
//                  through a curve point and its neighbours, between the
//                  neighbours) lies farther than ExtremTol from the point;
//                  a curve point is inserted there.
//   start point    (ZK) a closed contour that starts neither at a corner
//                  nor, when it has no corner, at an extreme; the start
//                  moves to the first corner or extreme.
//   snails         a loop of the contour over itself that takes in at most
//                  three points and is smaller than LoopTol (ZK: Channeltol);
//                  cut off at the crossing.
//   self-overlap   every crossing of a contour with itself is reported
//                  (loops below half a unit, within the rounding of the
//                  coordinates, are not); loops smaller than LoopTol (ZK:
//                  Channeltol) are cut off.
//   overlapping    every crossing of two contours is reported.
//                  For both, a crossing is where one boundary passes from
//                  one side of the other to the other side: inside two
//                  segments, through a vertex, or along a stretch the two
//                  share (then reported where the stretch ends along the
//                  earlier contour); where they only touch, nothing.
//   peaks          a corner sharper than PeakTol degrees is reported.
//   sequence       every contour that comes before a contour enclosing it
//                  (the innermost such contour is named); the contours are
//                  reordered so that each follows the contour around it,
//                  otherwise keeping their order.
//   rotation       closed outer contours turn clockwise (y up), the
//                  contours inside them counter-clockwise, and so on by
//                  nesting depth; a contour turning the wrong way is
//                  reversed (its start point stays).
#pragma once

#include "outside/contourcheck/outline.h"
#include "outside/contourcheck/records.h"
#include "outside/contourcheck/report.h"

namespace contourcheck {

void check_be(Outline& o, const BECheckTolerances& tol, const BECheckOptions& opt, bool correct, Reporter& r);
void check_zk(Outline& o, const ZKCheckTolerances& tol, const ZKCheckOptions& opt, bool correct, Reporter& r);

// Missing extreme points of the cubic sections of a BE outline: an extreme
// of x or y inside a section that passes both its ends by more than `tol`
// along its axis. With `correct` an anchor is inserted at each, its handles
// laid exactly on the axis.
void insert_extremes(Outline& o, double tol, bool correct, Reporter& r);

}  // namespace contourcheck
