// Molvar's outline-improvement pass on ZK outlines (see molvar_improve.h).
#include "outside/molvar/molvar_improve.h"

extern "C" {

MOLVAR_API MsgProcedure p_msg_procedure = nullptr;

MOLVAR_API int imzk1xx_(const int*, int*, std::int16_t*, float*, float*, const int*, std::int16_t*, const int*,
                        std::int32_t*, const float*, const float*, const float*, const float*, float*, float*,
                        float*, const int*, const int*, const int*, const int*, const int*) {
  // The outline is passed through unchanged.
  return 0;
}
}
