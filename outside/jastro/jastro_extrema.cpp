/*
 * Adds the missing extreme anchors to one contour held inside shared point arrays and keeps the
 * contour directory in step. The directory entry selects a slice of the arrays, which is read into
 * an outline, edited there and flattened again. The caller's arrays are written only once the new
 * size has passed the capacity check.
 */
#include "outside/jastro/jastro_extrema.h"

#include <algorithm>
#include <vector>

#include "fontfiles/char_record.h"
#include "fontfiles/codec_common.h"
#include "fontfiles/fortran_style.h"
#include "outside/contourcheck/checks.h"

using namespace contourcheck;

extern "C" JASTRO_API void setbeextrema_(std::int32_t* n, std::int16_t* codes, float* x, float* y,
                                         const std::int32_t* cap, const std::int32_t* contour, std::int16_t* dir,
                                         const std::int32_t* param, const float* tol, std::int32_t* status) {
  *status = 0;
  try {
    int orientation = 0, nesting = 0, first = 0, last = 0, st = 0;
    const int c = *contour;
    get_contour_entry(dir, &c, &orientation, &nesting, &first, &last, &st);
    // first and last are 1-based and inclusive, so the array offsets below subtract 1.
    if (st != 0 || first < 1 || last > *n || last < first) {
      *status = 1;
      return;
    }
    const int count = last - first + 1;
    Outline o = read_outline(Format::BE, codes + first - 1, x + first - 1, y + first - 1, nullptr, count);
    Reporter r(nullptr, 0, MarkSink{});
    insert_extremes(o, *tol, true, r);
    if (r.corrections() == 0) return;
    PointArrays a = write_outline(o);
    const int added = static_cast<int>(a.kinds.size()) - count;
    if (added <= 0) return;
    if (*n + added > *cap) {
      *status = 17;
      return;
    }
    // Move the points after the contour up, then store the contour.
    for (int i = *n - 1; i >= last; --i) {
      // Copying from the top index down keeps the overlapping ranges intact; going upwards would
      // overwrite points not yet moved.
      codes[i + added] = codes[i];
      x[i + added] = x[i];
      y[i + added] = y[i];
    }
    for (std::size_t k = 0; k < a.kinds.size(); ++k) {
      codes[first - 1 + k] = a.kinds[k];
      x[first - 1 + k] = a.x[k];
      y[first - 1 + k] = a.y[k];
    }
    *n += added;
    dir[6 * c + 1] = orl::ftn::to_word(count + added);
    const long contours = orl::rws::directory_contours(dir);
    // Positions advance by two per point, so 12 added points raise each later contour's position
    // by 24.
    for (long k = c + 1; k <= contours; ++k) {
      std::int16_t* w = dir + 6 * k - 4;
      orl::rws::codec::put_block_word(w, orl::ftn::from_block_word(w[0], w[1]) + 2L * added);
    }
  } catch (...) {
    *status = 3;
  }
}
