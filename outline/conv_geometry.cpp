/*
 * Bridges calls made with plain values to global routines that take their scalars by address: each
 * wrapper passes the address of its own copy, while arrays and reference results go straight
 * through.
 */
#include "outline/conv_geometry.h"

#include "fontfiles/char_record.h"
#include "fontfiles/fortran_style.h"
#include "fontfiles/geometry.h"

namespace orl::outline::geom {

// The leading :: is needed, because a plain call would find this wrapper, which hides the global
// routine.
void reverse_contour(int first, int last, std::int16_t* codes, float* x, float* y) {
  ::reverse_contour(&first, &last, codes, x, y);
}

void move_contour_start(int first, int last, std::int16_t* codes, float* x, float* y) {
  ::move_contour_start(&first, &last, codes, x, y);
}

void coord_min_max(const std::int16_t* codes, const float* values, int n, float& min,
                   float& max) {
  ::coord_min_max(codes, values, &n, &min, &max);
}

int contour_count(const std::int16_t* dir) {
  return static_cast<int>(orl::rws::directory_contours(dir));
}

void get_contour_entry(const std::int16_t* dir, int c, int& orientation, int& nesting,
                       int& first, int& last, int& status) {
  ::get_contour_entry(dir, &c, &orientation, &nesting, &first, &last, &status);
}

int nint(float v) { return orl::ftn::nint(v); }

}  // namespace orl::outline::geom
