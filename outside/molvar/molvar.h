// Molvar: outline functions on ZKCharData. This header holds the contour
// checks of ZK characters that the contour checker calls; the editor's
// point, contour and character operations are in molvar_edit.h, its
// contouring in molvar_contouring.h.
//
// ZK characters: points labelled 12 (contour start), 13 corner, 14 curve
// point, 15 tangent point; a closed contour ends with a copy of its first
// point, whose label tells what the start point is.
//
// Marks, messages and status as for Jastro_ImproveBEPoints1
// (outside/jastro/jastro.h).
#pragma once

#include <cstdint>

#include "fontfiles/zkchardata.h"
#include "outside/contourcheck/records.h"

#define MOLVAR_API __attribute__((visibility("default")))

extern "C" {

// Runs every switched-on check of `opt` with the tolerances of `tol` (see
// outside/contourcheck/checks.h); when `correct` is nonzero the character
// is corrected in place. A null `tol` or `opt` runs nothing.
MOLVAR_API int Molvar_ImproveBEPoints1(ZKCharData* ch, const ZKCheckTolerances* tol, const ZKCheckOptions* opt,
                                       float* mark_x, float* mark_y, std::int32_t* mark_code, std::int32_t* count,
                                       std::int32_t correct, MsgProcedure cb);
}
