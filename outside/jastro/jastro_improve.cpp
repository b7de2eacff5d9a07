// Jastro's outline-improvement pass on BE outlines (see jastro_improve.h).
#include "outside/jastro/jastro_improve.h"

extern "C" JASTRO_API int imbe1xx_(const int*, int*, std::int16_t*, float*, float*, std::int16_t*, const int*,
                                   std::int32_t*, const float*, const float*, const float*, const float*, float*,
                                   float*, float*, const int*, const int*, const int*, const int*, const int*) {
  // The outline is passed through unchanged: an outline that reaches this
  // pass is already one consistent outline.
  return 0;
}
