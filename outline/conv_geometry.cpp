#include "outline/conv_geometry.h"

#include "fontfiles/char_record.h"
#include "fontfiles/fortran_style.h"
#include "fontfiles/geometry.h"

namespace orl::outline::geom {

void point_distance(float x1, float y1, float x2, float y2, float& d) {
  ::point_distance(&x1, &y1, &x2, &y2, &d);
}

void unit_direction(float x1, float y1, float x2, float y2, float& length, float& ux,
                    float& uy) {
  ::unit_direction(&x1, &y1, &x2, &y2, &length, &ux, &uy);
}

void test_between_directions(float ax, float ay, float bx, float by, float cx, float cy,
                             float& cross_ab, float& cross_ac, float& dot_ab,
                             float& dot_ac, int& result) {
  ::test_between_directions(&ax, &ay, &bx, &by, &cx, &cy, &cross_ab, &cross_ac, &dot_ab,
                            &dot_ac, &result);
}

float normalize_angle(float a) { return ::normalize_angle(&a); }

float angle_diff(float a, float b) { return ::angle_diff(&a, &b); }

void angle_delta(float a, float b, float& result) { ::angle_delta(&a, &b, &result); }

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
