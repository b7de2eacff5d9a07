// BE to ZK point labelling.
//
//   be_points_to_zk(dir, factor, be_codes, be_x, be_y, zk_codes, zk_x, zk_y,
//                   zk_cap, zk_count, status)
//
// Turns a BE character (cubic contours of anchors and control points, read
// through the point ranges of its ContourDirectory) into ZK points: every
// anchor becomes one labelled point (12 start, 13 corner, 14 curve, 15
// tangent) by the angles at it, and every cubic adds curve points (14) at
// parameters chosen by its tangent angle: about one per 30 degrees of
// turning, extra points near corners and turn-backs, the inflection, and
// more wherever neighbours lie further apart than the minimum spacing (at
// half the turning between them, or halfway in parameter where all of it
// lies at one of them, as at a cusp). ZK
// coordinates are factor times the BE coordinates. Afterwards the start of
// every ZK contour is moved to a better point (move_contour_start).
//
// The BE arrays are changed in place: straighten_bezier may move control
// points (one within a unit of its anchor onto it). A cubic of no length,
// its end and both control points on its start, is dropped; at a contour
// start it gives code 12 to the following anchor. A cubic that ends where
// it starts with a control point away from it is a loop enclosing an area
// and is labelled like any other. A contour left with no segment (all of
// its points on its start) is left out whole; its points never join
// another contour. Flat closed contours of up to five
// points (a single point among them) are left out. BE codes are read as 14 (control), 12 (start),
// anything else an anchor. Malformed sequences (a control point without its
// segment) are read as straight segments. One segment gets at most 100
// curve parameters.
// zk_count is set to the number of points appended; status 0, or 17 when
// the ZK arrays (zk_cap points) are full: labelling stops there, the start
// moves still run over the points appended.
#pragma once

#include <cstdint>
#include <vector>

extern "C" void be_points_to_zk(const std::int16_t* dir, const float* factor, std::int16_t* be_codes, float* be_x,
                                float* be_y, std::int16_t* zk_codes, float* zk_x, float* zk_y, const int* zk_cap,
                                int* zk_count, int* status);

namespace orl::rws {

// Curve parameters of the cubic segments of one labelling, indexed by the
// BE point index (1-based) of each segment's first anchor.
//   extra  in: parameters in 0..1 to sample besides the labelling's own
//          (a segment without an entry, or beyond the vector, gets none);
//          a parameter within 1e-4 of one already there is not added again
//   used   out: the parameters each labelled cubic was sampled at, in the
//          order of its curve points (resized to the BE point count + 1;
//          dropped and straight segments keep an empty entry)
struct ZkCurveParams {
  std::vector<std::vector<float>> extra;
  std::vector<std::vector<float>> used;
};

// be_points_to_zk with extra curve parameters; params may be null (then it
// is be_points_to_zk itself).
void be_points_to_zk_sampled(const std::int16_t* dir, float factor, std::int16_t* be_codes, float* be_x,
                             float* be_y, std::int16_t* zk_codes, float* zk_x, float* zk_y, int zk_cap,
                             int* zk_count, int* status, ZkCurveParams* params);

}  // namespace orl::rws
