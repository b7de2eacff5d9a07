// Molvar's outline-improvement pass on ZK outlines (see molvar_improve.h).
#include "outside/molvar/molvar_improve.h"

#include "outside/contourcheck/import_passes.h"

extern "C" {

// Runs the improvement pass by handing the caller's arrays to improve_imported_outline with the
// format fixed to ZK, and holds the message callback slot, which starts null.
MOLVAR_API MsgProcedure p_msg_procedure = nullptr;

// The unnamed arguments have no effect. Both capacities, tol1 and the three modes are read through
// their pointers, so these must not be null.
MOLVAR_API int imzk1xx_(const int*, int* count, std::int16_t* codes, float* x, float* y, const int* point_capacity,
                        std::int16_t* dir, const int* dir_capacity, std::int32_t*, const float* tol1, const float*,
                        const float*, const float*, float*, float*, float*, const int*, const int*, const int* mode1,
                        const int* mode2, const int* mode3) {
  return contourcheck::improve_imported_outline(contourcheck::Format::ZK, count, codes, x, y, *point_capacity, dir,
                                                *dir_capacity, *tol1, *mode1, *mode2, *mode3, nullptr);
}
}
