/*
 * Checks a ZK character's contours: run_checks gets the character and the mark arrays, and calls
 * back with an outline and a reporter for check_zk.
 */
#include "outside/contourcheck/entry.h"
#include "outside/molvar/molvar.h"

using namespace contourcheck;

extern "C" MOLVAR_API int Molvar_ImproveBEPoints1(ZKCharData* ch, const ZKCheckTolerances* tol,
                                                  const ZKCheckOptions* opt, float* mark_x, float* mark_y,
                                                  std::int32_t* mark_code, std::int32_t* count,
                                                  std::int32_t correct, MsgProcedure cb) {
  // Returns before run_checks, so the marks and count stay untouched.
  if (!tol || !opt) return ch ? kCheckOk : kCheckNoCharacter;
  bool fix = correct != 0;
  return run_checks(ch, Format::ZK, mark_x, mark_y, mark_code, count, fix, cb,
                    [&](Outline& o, Reporter& r) { check_zk(o, *tol, *opt, fix, r); });
}
