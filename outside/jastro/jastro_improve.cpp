// Jastro's outline-improvement pass on BE outlines (see jastro_improve.h).
#include "outside/jastro/jastro_improve.h"

#include "outside/contourcheck/import_passes.h"

extern "C" JASTRO_API int imbe1xx_(const int*, int* count, std::int16_t* codes, float* x, float* y,
                                   std::int16_t* dir, const int* dir_capacity, std::int32_t*, const float* tol1,
                                   const float*, const float*, const float*, float*, float*, float*, const int*,
                                   const int*, const int* mode1, const int* mode2, const int* mode3) {
  // No point capacity is passed: the pass may not make the outline longer
  // than it came.
  return contourcheck::improve_imported_outline(contourcheck::Format::BE, count, codes, x, y, *count, dir,
                                                *dir_capacity, *tol1, *mode1, *mode2, *mode3, nullptr);
}
