// Jastro's outline-improvement pass on a BE outline, as the font imports
// call it through impimp (import/impimp.h).
//
// Every argument is passed by pointer: (key 101, point count, codes, x, y,
// contour directory, directory capacity in words, work array of one 32-bit
// value a point, four tolerances, three optional arrays (may be null),
// two ints 0, mode 1, mode 2, mode 3). Arrays are the record layer's
// (fontfiles/char_record.h): codes 12..15, float font units, the contour
// directory of the points.
//
// The pass is contourcheck::improve_imported_outline
// (outside/contourcheck/import_passes.h), which states what the modes do;
// the first tolerance is its join tolerance, the other three and the
// optional arrays are not read. No point capacity is passed, so the pass
// never makes the outline longer than it came. The pass reports nothing.
//
// Contract: afterwards the arrays, the count and the directory describe one
// consistent outline within the point and directory capacities, with codes
// 12..15. The result is a status that callers do not read (0 done).
#pragma once

#include <cstdint>

#include "outside/jastro/jastro.h"

extern "C" {

JASTRO_API int imbe1xx_(const int* key, int* count, std::int16_t* codes, float* x, float* y, std::int16_t* dir,
                        const int* dir_capacity, std::int32_t* work, const float* tol1, const float* tol2,
                        const float* tol3, const float* tol4, float* opt1, float* opt2, float* opt3,
                        const int* zero1, const int* zero2, const int* mode1, const int* mode2, const int* mode3);
}
