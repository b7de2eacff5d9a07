// Entry and driver of the stem recognition for one character.
//
// stem_recognition(...) takes a character as float points with point codes
// (12 contour start, 13 corner, 14 curve, 15 tangent), builds the work records
// for its n points, runs stem_core and copies the stems and serifs found into
// the caller's flat arrays. All arguments by reference:
//   mode        the mode word (see decode_stem_mode); the width check passes
//               1, or -1 when serifs are requested
//   n           point count; nesting, reserved: one word per contour (one
//               contour per point of code 12, in order; the caller provides at
//               least that many)
//   codes, x, y, guides (baseline, cap height, x-height, descender)
//   check       the caller's parameter block, passed through and not read
//   serif_flags non-zero requests serifs
//   outputs     stem count; eight coordinates per stem (x of A, x of B, y of
//               A, y of B, x of C, x of D, y of C, y of D); one value per
//               stem; kind per stem; four 0-based point indexes per stem
//               (A, B first edge; C, D second edge)
//   stem_capacity, serif_capacity: room in the caller's arrays
//   serifs      count, x, y, length, width
//   status      0; 1 to 4 memory; 5 the recognition failed; 6 more stems than
//               the stem capacity (nothing copied)
// Statuses 1 to 6 also print one of " error allocating memory ! ",
// " error during stem rcognition ! " and " stem rcognition overflow ! " on
// standard output. The total of all stem kinds is checked against the
// capacity, so the caller's arrays never receive more than stem_capacity
// stems; at most serif_capacity serifs are written.
//
// stem_core(mode, o, diagonals, candidates, pairs, results, params, pw,
// guides, check) runs the recognition passes over the contour runs of the
// outline and collects the results; 0, 1004 when memory runs out, or the
// status of the first failing pass. The outline's points are moved by the
// passes. The stem grid steps and stem_option_word are process-wide: one
// recognition at a time.
//
// The extra-stem states (mode -43, and mode -10 with params flag 2 or
// without flag 4) and the width-setting steps of mode -10 between the
// merging passes are not carried out: those runs go through the passes as in
// the plain state.
//
// stem_check_fill(...) builds the outline and parameters for the width check.
// copy_serif_results(o, capacity, count, x, y, length, width) pairs the serif
// start and end marks of every contour into serifs.
#pragma once

#include <cstdint>

#include "stems/stem_records.h"
#include "stems/work_records.h"

namespace orl::stems {

struct StemCheckParams;

// The mode word decoded: variant 1, 2, 3 select a mode variant (0 and 4..9
// none); run_mode is the negative mode (0 for a positive one).
struct StemMode {
  int16_t variant = 0;
  int16_t run_mode = 0;
  bool negative = false;        // saved coordinates, guide zones, serif collection
  bool extremum_list = false;   // mode + 10000
  bool keep_extremes = false;   // mode + 1000
  bool grid = false;            // run mode -10 or below
  int32_t ecd_submode = 0;      // modes -40, -41, -42
  bool ecd = false;             // run mode -40
  bool hide_single = false;     // -20, -30, -43: stem grid steps hidden from single passes
  bool steps_in_grid = false;   // -10
  bool extra_state = false;     // -43
};
StemMode decode_stem_mode(int16_t word);

void stem_recognition(int16_t& mode, const int32_t& n, const int32_t* nesting, const int32_t* reserved,
                      const int16_t* codes, const float* x, const float* y, const float* guides,
                      const StemCheckParams* check, const int32_t& serif_flags, int16_t& stem_count,
                      float* coords, float* values, int32_t* kinds, int32_t* points, const int16_t& stem_capacity,
                      const int32_t& serif_capacity, int32_t& serif_count, float* serif_x, float* serif_y,
                      float* serif_length, float* serif_width, int16_t& status);

int16_t stem_core(int16_t& mode, StemOutline& o, DiagonalStemSet& diagonals, StemCandidateSet& candidates,
                  StemPairSet& pairs, StemResultSet& results, StemParams& params, PointWork& pw,
                  const float* guides, const StemCheckParams* check);

void stem_check_fill(StemOutline& o, StemCandidateSet& candidates, DiagonalStemSet& diagonals, StemPairSet& pairs,
                     StemResultSet& results, StemParams& params, int32_t n, const int16_t* codes, const float* x,
                     const float* y, const int32_t* nesting, const int32_t* reserved);

void copy_serif_results(const StemOutline& o, int32_t capacity, int32_t& count, float* x, float* y, float* length,
                        float* width);

}  // namespace orl::stems
