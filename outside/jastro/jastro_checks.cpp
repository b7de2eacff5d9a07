/*
 * Exposes two contour checks through a C interface: each turns `correct` into a bool and gives
 * run_checks a lambda that applies its own check to the outline with the reporter it is handed.
 */
#include "outside/contourcheck/entry.h"
#include "outside/jastro/jastro.h"

using namespace contourcheck;

extern "C" JASTRO_API int Jastro_SetExtrema(ZKCharData* ch, float extrem_tol, float* mark_x, float* mark_y,
                                            std::int32_t* mark_code, std::int32_t* count, std::int32_t correct,
                                            MsgProcedure cb) {
  bool fix = correct != 0;
  return run_checks(ch, Format::BE, mark_x, mark_y, mark_code, count, fix, cb,
                    [&](Outline& o, Reporter& r) { insert_extremes(o, extrem_tol, fix, r); });
}

extern "C" JASTRO_API int Jastro_ImproveBEPoints1(ZKCharData* ch, const BECheckTolerances* tol,
                                                  const BECheckOptions* opt, float* mark_x, float* mark_y,
                                                  std::int32_t* mark_code, std::int32_t* count,
                                                  std::int32_t correct, MsgProcedure cb) {
  // Returns before run_checks, so the point blocks are not looked at here: a non-null character
  // gives kCheckOk even if its blocks could not be read.
  if (!tol || !opt) return ch ? kCheckOk : kCheckNoCharacter;
  bool fix = correct != 0;
  return run_checks(ch, Format::BE, mark_x, mark_y, mark_code, count, fix, cb,
                    [&](Outline& o, Reporter& r) { check_be(o, *tol, *opt, fix, r); });
}
