// The engine of the hidden-line removal library: contour nesting and
// ordering, polygonisation, the back conversion of the visible outline to
// Bezier contours and the curve fitting of refitted stretches.
//
// Every routine works on 1-based point arrays (the pointers point at point
// 1): 16-bit point codes (12 contour start, 13 corner, 14 curve or control
// point, 15 tangent point) and float x and y, in single precision. Statuses:
// 0 success, 1 an ordering, open contour or inflection-split failure, 17 no
// room.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orl::sarvil {

// Element i (from 1) of an array, as the run's routines number their points
// and contours.
template <class T>
inline T& E(T* p, long i) {
  return p[i - 1];
}
template <class T>
inline const T& E(const T* p, long i) {
  return p[i - 1];
}

constexpr int kCapacity = 30000;       // polygon, target and work arrays
constexpr int kPolyDirWords = 6002;    // polygon directory
constexpr int kFitPoints = 512;        // fit input of one stretch
constexpr int kMaxFitPiece = 256;      // longest piece one cubic is fitted to
constexpr int kSortPoints = 10000;     // ordering work arrays
constexpr int kDensePoints = 100000;   // dense polygons of the nesting

// Whole number nearest to v, halves away from zero.
inline float round_half(float v) {
  return v >= 0.0f ? static_cast<float>(static_cast<long long>(v + 0.5f))
                   : static_cast<float>(static_cast<long long>(v - 0.5f));
}

// ---- contour nesting and ordering (source units) ----

// Number of contours of the directory and the last point of the last one.
void count_contours(const std::int16_t* dir, int& contours, int& last_point);
void coord_range(const float* values, int count, float& smallest, float& largest);
// pack_contour_directory, then the strict nesting on dense polygons.
void pack_bezier_directory(const std::int16_t* codes, const float* x, const float* y, int count, std::int16_t* dir,
                           int dir_capacity, int& status);
void refine_bezier_nesting(std::int16_t* dir, int dir_capacity, const std::int16_t* codes, const float* x,
                           const float* y, int& status);
// Each contour followed by the contours directly inside it; every contour
// is placed exactly once. Status 1 over 10000 points.
void sort_contours(std::int16_t* dir, int dir_capacity, std::int16_t* codes, float* x, float* y, int& status);
// One level of sort_contours' ordering of n contours (level -1 first, then
// 0, 1, ...): nest[c] is contour c's nesting, inside(c, d) whether contour
// d lies inside contour c. `order` receives the new order (the contours by
// their present number), first_count how many the level's first part
// placed, deeper whether contours two levels down remain.
void order_level(int n, int level, const int* nest, const std::function<bool(int, int)>& inside,
                 std::vector<int>& order, size_t& first_count, bool& deeper);
// The order sort_contours gives the contours of a nesting known once and
// for all (nest and inside by the contours' first numbers): element k is
// the contour that comes k-th.
std::vector<int> order_by_nesting(int n, const int* nest, const std::function<bool(int, int)>& inside);
// pack_bezier_directory of the count points, then sort_contours: the same
// directory and order, the nesting measured once.
void pack_and_sort_contours(std::int16_t* codes, float* x, float* y, int count, std::int16_t* dir, int dir_capacity,
                            int& status);
// 1 when contour B (bf..bl) lies inside contour A (af..al), else 0.
int contour_inside(int af, int al, int bf, int bl, const std::int16_t* codes, const float* x, const float* y);

// ---- polygonisation (15000-unit em) ----

void polygonize_contours(const std::int16_t* dir, const std::int16_t* codes, const float* x, const float* y,
                         std::int16_t* pcodes, float* px, float* py, int capacity, int& count, int& status);
void fix_polygon_codes(int first, int last, std::int16_t* codes);

// ---- back conversion ----

struct Work {
  float* tx;       // unit tangent x of the outline points
  float* ty;       // unit tangent y
  float* scratch;  // elimination scratch
  float* ux;       // unit chord direction x, per interval
  float* uy;       // unit chord direction y
  float* len;      // chord length
};

struct Source {
  const std::int16_t* dir;
  const std::int16_t* codes;
  const float* x;
  const float* y;
  int count;
};

struct Target {
  std::int16_t* codes;
  float* x;
  float* y;
  int capacity;
  int count;
};

void polygon_to_bezier(int count, const std::int16_t* odir, std::int16_t* ocodes, const float* ox, const float* oy,
                       const Source& src, Target& tgt, const Work& work, float tolerance, int& status);
void contour_to_bezier(int first, int last, std::int16_t* ocodes, const float* ox, const float* oy,
                       const Source& src, Target& tgt, const Work& work, float tolerance, int& status);
// De Casteljau at t: Q0, R0, S, R1, Q2.
void bezier_split(const float* cx, const float* cy, float t, float* ox, float* oy);
void curve_offset(const float* cx, const float* cy, float t, float qx, float qy, float& normal, float& tangential);
void curve_foot_point(const float* cx, const float* cy, float qx, float qy, float& t, float& normal,
                      float& tangential);
// Nearest point to Q on the source contour `contour`; status 1 when none.
void nearest_on_contour(int contour, const Source& src, float qx, float qy, float& t, int& segment, float& distance,
                        int& status);

// ---- curve fitting ----

void fit_run_tangents(int start, int end, int first, int last, const std::int16_t* codes, const float* x,
                      const float* y, const Work& work);
struct FitInput {
  float x[kFitPoints + 1], y[kFitPoints + 1], tx[kFitPoints + 1], ty[kFitPoints + 1], arc[kFitPoints + 1];
  int count = 0;
};
void fit_input_points(int a, int b, const float* x, const float* y, const Work& work, FitInput& in);
// Appends 3 points a curve after position 0 of codes/x/y (the start point);
// returns their number.
int fit_stretch(const FitInput& in, float scale, float tolerance, std::int16_t* codes, float* x, float* y,
                int room);
// One cubic through in[lo..hi] with the end tangents; the deviation
// (32768 on failure, the reason in *why).
float bezier_fit(const FitInput& in, int lo, int hi, float t0x, float t0y, float t3x, float t3y, float scale,
                 float tolerance, float* px, float* py, std::string* why = nullptr);
void bezier_two_points(float x0, float y0, float x3, float y3, float t0x, float t0y, float t3x, float t3y,
                       float arc, float* px, float* py);
// Splits the curves of the n new points after position 0 at their
// inflections; room is what the target can still take. Returns the new
// count; status 1 without room.
int split_at_inflections(int n, std::int16_t* codes, float* x, float* y, int room, float tolerance, int& status);

// ---- one character ----

// Contours of the visible outline narrower on average (twice the area over
// the perimeter) than kSliverWidth units (1/1500 em) go: needles that the
// chords of two polygons leave where they run side by side, no part of the
// filled outline. Returns the count.
constexpr double kSliverWidth = 10.0;
int drop_slivers(int count, std::int16_t* codes, float* x, float* y);

// The hidden-line step: source (ordered, scaled) to target. The polygon
// arrays are the run's. `polygon_points` receives what lghl_ returned.
struct PolygonArrays {
  std::int16_t* dir;
  std::int16_t* codes;
  float* x;
  float* y;
  float* work[6];
};
// The polygon the visible-outline routine takes (codes, x, y from element 0
// of poly's arrays): the character's 15-degree polygons with their codes
// fixed and near points merged. Returns its point count; status 17 without
// room.
int visible_outline_input(const Source& src, const PolygonArrays& poly, int& status);
void remove_hidden_lines(const Source& src, const PolygonArrays& poly, Target& tgt, int& status,
                         int* polygon_points = nullptr);

}  // namespace orl::sarvil
