// The outline-improvement passes of the imports (see import_passes.h).
#include "outside/contourcheck/import_passes.h"

#include <cmath>
#include <exception>

#include "fontfiles/char_record.h"
#include "outside/contourcheck/checks.h"
#include "outside/contourcheck/report.h"

namespace contourcheck {

int improve_imported_outline(Format f, int* count, std::int16_t* codes, float* x, float* y, int point_capacity,
                             std::int16_t* dir, int dir_capacity, float join_tol, int mode1, int mode2, int mode3,
                             MsgProcedure cb) {
  const int n = *count;
  if (n <= 0) return 0;
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(x[i]) || !std::isfinite(y[i])) return 4;
  try {
    Outline o = read_outline(f, codes, x, y, nullptr, n);
    Reporter r(cb, 0, {});
    const bool correct = mode3 == 0;
    const float join = join_tol > 0.0f ? join_tol : static_cast<float>(kSamePlace);
    const float same = static_cast<float>(kSamePlace);
    if (f == Format::BE) {
      BECheckTolerances tol{};
      BECheckOptions opt{};
      if (mode1 == 1) {
        tol.DoubleTol = join;
        opt.CheckOpenContours = 1;
        check_be(o, tol, opt, correct, r);
        opt = {};
        tol.DoubleTol = same;
        opt.CheckDoublePoints = 1;
        check_be(o, tol, opt, correct, r);
      } else if (mode1 == 3 && (mode2 == 1 || mode2 == 2)) {
        (mode2 == 2 ? opt.CheckContourSequence : opt.CheckSenseOfRotation) = 1;
        check_be(o, tol, opt, correct, r);
      }
    } else {
      ZKCheckTolerances tol{};
      ZKCheckOptions opt{};
      if (mode1 == 1) {
        tol.DoubleTol = join;
        opt.CheckOpenContours = 1;
        check_zk(o, tol, opt, correct, r);
        opt = {};
        tol.DoubleTol = tol.Channeltol = same;
        opt.CheckNarrowSameLabel = opt.CheckNarrowDiffLabel = 1;
        check_zk(o, tol, opt, correct, r);
      } else if (mode1 == 3 && (mode2 == 1 || mode2 == 2)) {
        (mode2 == 2 ? opt.CheckContourSequence : opt.CheckSenseOfRotation) = 1;
        check_zk(o, tol, opt, correct, r);
      }
    }
    PointArrays a = write_outline(o);
    const int m = static_cast<int>(a.kinds.size());
    if (m > point_capacity) return 2;
    for (int i = 0; i < m; ++i) {
      codes[i] = a.kinds[i];
      x[i] = a.x[i];
      y[i] = a.y[i];
    }
    *count = m;
    int st = 0, cap = dir_capacity;
    pack_contour_directory(codes, x, y, count, dir, &cap, &st);
  } catch (const std::exception&) {
    return 3;
  }
  return 0;
}

}  // namespace contourcheck
