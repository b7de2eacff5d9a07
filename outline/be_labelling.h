// Labelling of BE points as ZK points, for the BE to ZK conversion.
//
// Every BE anchor becomes one ZK point labelled 12 (contour start), 13
// (corner), 14 (curve point) or 15 (tangent point) by the angles at it; every
// cubic segment adds curve points (14) at parameters chosen by its tangent
// angle: about one per 30 degrees of turning, an extra one near an end that
// meets a corner or turns the other way, the inflection, and more wherever
// two neighbours lie more than 0.3 apart in the parameter. The ZK contours
// then get their starts moved (corner, tangent pair or extreme).
//
// Arguments: the BE ContourDirectory (only its point ranges are read), the
// scale factor applied to every ZK coordinate, the BE codes, x and y
// (1-based; changed in place: straightened control points, and a dropped
// zero-length first segment hands the start code to the next anchor), the
// ZK arrays with their capacity in points, the ZK count (out) and the
// status: 0, or 17 when the ZK arrays are full (labelling stops there, the
// contour starts of the points appended so far are still moved).
#pragma once

#include <cstdint>

namespace orl::outline {

void label_be_points_as_zk(const std::int16_t* dir, float scale, std::int16_t* be_codes,
                           float* be_x, float* be_y, std::int16_t* zk_codes, float* zk_x,
                           float* zk_y, int zk_capacity, int& zk_count, int& status);

}  // namespace orl::outline
