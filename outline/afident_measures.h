// Contour measures, pair scoring and assignment of the contour
// identification (the routines atmfil runs, afident.h).
//
// Outline ZK1 is identified with outline ZK2 contour by contour:
//   afncont          delimits the contours (a code-12 point opens one)
//   afkcont          c (closed) or o (open): the last contour decides
//   af_normalize     both outlines into the box 0..15000 (mode 0)
//   af_measure_closed / af_measure_open
//                    fourteen measures per contour and six relation lists
//   afclass          scores every pair on six criteria, best partner each
//   afplaus          plausibility of neighbours (mode 0), double assignments
//
// Engine conventions: every argument by reference, points and contours
// numbered from 1 (an array argument points at element 0, which is unused),
// every routine returns 0 and reports errors through an error code (an
// AfError status, afident.h) and an error class (2 for all errors here).
// All state lives in one process-wide AfWorkArea (af_work_area()), so only
// one identification may run at a time.
//
// Measure columns (1..14) of a contour: 1 area (closed) or length (open);
// 2, 3 centroid; 4 orientation angle in 0..2pi; 5, 6 principal moments
// (closed) or the larger and smaller extent across the mean direction
// (open); 7 box shape (1 - w/h when h >= w, else h/w - 1); 8 share of
// column 1 in percent; 9, 10 box width and height; 11..14 running sums of the
// distances to the contours below, above, left and right.
// Relation lists of a contour: 1 below, 2 above, 3 left, 4 right, 5 same
// column, 6 same row.
#pragma once

#include <cstdint>
#include <vector>

namespace orl::outline {

constexpr int kAfMaxContours = 64;
constexpr int kAfMaxContourPoints = 400;
constexpr int kAfScratchPoints = 1000;
constexpr int kAfDirectoryWords = 1202;

// First and last point of a contour (1-based). Point numbers are held in 32
// bits so that outlines of any size are delimited without overflow.
struct AfContour {
  int32_t first = 0;
  int32_t last = 0;
};

struct AfMeasures {
  float col[15] = {};  // columns 1..14
};

struct AfRelations {
  int16_t list[7][kAfMaxContours + 1] = {};  // lists 1..6, slots 1..64
};

// Scores of one ZK1 contour with every ZK2 contour: s[b][1] the weighted
// total, s[b][2..7] the criteria.
struct AfScores {
  float s[kAfMaxContours + 1][8] = {};
};

// One outline's part of the work area.
struct AfOutline {
  // Point copies, sized to the outline on every run (element 0 unused).
  std::vector<float> x;
  std::vector<float> y;
  AfContour contours[kAfMaxContours + 2];
  int32_t count = 0;
  char kind = ' ';
  AfMeasures measures[kAfMaxContours + 2];
  AfRelations relations[kAfMaxContours + 2];
};

struct AfWorkArea {
  AfOutline zk[2];  // ZK1, ZK2
  // One-contour scratch, its centred copy and its contour directory.
  int16_t scratch_codes[kAfScratchPoints + 1];
  float scratch_x[kAfScratchPoints + 1];
  float scratch_y[kAfScratchPoints + 1];
  int16_t centred_codes[kAfScratchPoints + 1];
  float centred_x[kAfScratchPoints + 1];
  float centred_y[kAfScratchPoints + 1];
  int16_t directory[kAfDirectoryWords];
  AfScores scores[kAfMaxContours + 2];
  float diagonal1 = 0.0f;  // box diagonals of ZK1 and ZK2
  float diagonal2 = 0.0f;
  float weights[8] = {};   // criteria weights of the ZK1 contour being scored
  int16_t marks[kAfMaxContours + 2] = {};
  int32_t map_copy[kAfMaxContours + 2] = {};
  int32_t weight_set = 1;  // 1..4, chosen by atmfil
};

AfWorkArea& af_work_area();

int af_min_max(const float* values, const int32_t& n, float& minimum, float& maximum);
int af_distance(const float& x1, const float& y1, const float& x2, const float& y2, float& distance);
int af_direction(const float& x1, const float& y1, const float& x2, const float& y2, int16_t& angle);

int afncont(const int16_t* codes, const int32_t& point_count, AfContour* table, int32_t& count,
            int16_t& error_code, int16_t& error_class);
int afkcont(const float* x, const float* y, const int32_t& count, const AfContour* table, char& kind,
            int16_t& error_code);
int af_normalize(const int32_t& kind, const int32_t& point_count, float* x, float* y, const float& x_low,
                 const float& x_high, const float& y_low, const float& y_high);

int af_polygon_moments(const int32_t& m, const float* x, const float* y, float& area, float& cx, float& cy,
                       float& angle, float& moment1, float& moment2, int32_t& status);
int af_contour_moments(const int16_t* codes, const float* x, const float* y, const int16_t* directory,
                       const int32_t& m, const float& xmin, const float& xmax, const float& ymin,
                       const float& ymax, int16_t* centred_codes, float* centred_x, float* centred_y,
                       float& area, float& cx, float& cy, float& angle, float& moment1, float& moment2,
                       int32_t& status);

// Measures of outline `which` (0 ZK1, 1 ZK2) of the work area; codes are the
// outline's point codes (1-based).
int af_measure_closed(const int16_t* codes, AfOutline& outline, int16_t& error_code, int16_t& error_class);
int af_measure_open(const int16_t* codes, AfOutline& outline, const int32_t& point_count,
                    int16_t& error_code, int16_t& error_class);

// Scores every pair and sets map[a] (1-based ZK2 number or 0) for every ZK1
// contour a.
int afclass(const int32_t& mode, AfOutline& zk1, AfOutline& zk2, AfScores* scores, int32_t* map,
            int16_t& error_code);
// Plausibility (mode 0) and removal of double assignments; the map needs
// room for count + 1 entries.
int afplaus(const int32_t& mode, AfOutline& zk1, AfOutline& zk2, AfScores* scores, int32_t* map,
            int16_t& error_code, int16_t& error_class);

}  // namespace orl::outline
