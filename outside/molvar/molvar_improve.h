// Molvar's outline-improvement pass on a ZK outline, and the message
// callback slot the outline functions report through.
//
// imzk1xx_ takes the arguments of imbe1xx_ (outside/jastro/jastro_improve.h)
// with the point capacity after y: 21 pointers. The same contract holds:
// afterwards the arrays, the count and the directory describe one consistent
// outline within both capacities, codes 12..15.
//
// The pass is contourcheck::improve_imported_outline
// (outside/contourcheck/import_passes.h) with the point capacity given. The
// pass reports nothing: what it mends is the convention, not a fault.
//
// p_msg_procedure: the callback the outline functions use for their
// messages; impimp stores its callback argument here (also a null one).
#pragma once

#include <cstdint>

#include "outside/molvar/molvar.h"

extern "C" {

MOLVAR_API extern MsgProcedure p_msg_procedure;

MOLVAR_API int imzk1xx_(const int* key, int* count, std::int16_t* codes, float* x, float* y,
                        const int* point_capacity, std::int16_t* dir, const int* dir_capacity, std::int32_t* work,
                        const float* tol1, const float* tol2, const float* tol3, const float* tol4, float* opt1,
                        float* opt2, float* opt3, const int* zero1, const int* zero2, const int* mode1,
                        const int* mode2, const int* mode3);
}
