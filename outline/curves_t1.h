// Curve conversion of ZK-labelled outlines into cubic Bézier outlines for
// Type 1 charstrings.
//
// Arguments, units, output arrays and statuses are those of
// convert_curves_tt (curves_tt.h): the contour walk, tangents, pieces and
// biarc sampling are shared; each piece becomes cubic curves derived from a
// conic fit and tested on the integer output grid (a cubic that is straight
// once its points are rounded is output as a line). In the output two
// consecutive code-14 points are the two control points of one cubic ending
// at the following code-15 point.
//
// `mode`: 0 the tangent conic fit, 1 the free conic fit with the tangent fit
// as fallback, 2 (used by the Type 1 generation) the tangent fit for pieces
// that start or end at an extremum, else as 1. A tolerance of exactly 555.0
// selects mode 0 whatever is passed. Returns 0 or 17.
#pragma once

#include <cstdint>

namespace orl::outline {

int32_t convert_curves_t1(const int16_t* codes, const float* x, const float* y,
                          const int32_t& point_count, const int32_t& contour_count,
                          const int32_t* contour_ends, float* w1, float* w2, float* w3, float* w4,
                          float* w5, float* w6, const float& scale, const float& tolerance,
                          int16_t* out_codes, float* out_x, float* out_y, int32_t* out_source,
                          int32_t& out_count, const int32_t& capacity, const int32_t& mode);

}  // namespace orl::outline
