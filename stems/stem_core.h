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
//   status      0; 1 to 4 memory; 5 the recognition failed; 6 overflow: one
//               of the sixteen result counts (stems of each kind, extrema,
//               peaks, diagonal segments) or the total of all stem kinds is
//               above the stem capacity (nothing copied)
// Statuses 1 to 6 also print one of " error allocating memory ! ",
// " error during stem rcognition ! " and " stem rcognition overflow ! " on
// standard output. Since the total is checked too, the caller's arrays never
// receive more than stem_capacity stems; at most serif_capacity serifs are
// written.
//
// stem_core(mode, o, diagonals, candidates, pairs, results, params, pw,
// guides, check) runs the recognition passes over the contour runs of the
// outline and collects the results; 0, 1004 when memory runs out, or the
// status of the first failing pass. The outline's points are moved by the
// passes. The stem grid steps and stem_option_word are process-wide: one
// recognition at a time.
//
// Extra-stem states: mode -43 (state 2) and mode -10 when params carry flag 2
// (state -1, the flag is cleared) or lack flag 4 (state 1). Before the runs
// the stems found so far (candidates of stem_candidates_all in the order of
// the first, third, second and fourth group, then the diagonal stems; state
// -1 takes the diagonal stems only) give two edge entries per end pair to an
// extra vertical and horizontal list (extra_stem_entries, after
// extra_pull_end_points has shortened the longer edge). In each run the
// vertical and horizontal lists are then appended to the extra lists
// (merge_into_extra) and the outline is moved by the extra lists; outside
// mode -43 the widths are scaled, rounded to the grid and the extremum
// entries at those edges set aside. In state -1 a run keeps only the entries
// of diagonal stems lying inside its box; when none is left the call goes on
// in the plain state.
//
// Mode -10 on a single-contour run without serifs (state below 1) also
// frees, before the merging, the first partner of a master with several that
// has an unlinked edge at its very position (release_duplicate_partners),
// and after it shifts each master and its partners by half the lost width
// of its longest partner, on whole units (even_partner_widths).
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

// The four points of a stem (edge one P1 to P2, edge two P3 to P4) and its
// value, as the extra-stem section works on them.
struct StemQuad {
  double x[4] = {}, y[4] = {};
  double w = 0;
};
// The end point whose edge reaches past the other edge is pulled toward the
// other end of its edge, by the ratio of the two edge lengths.
void extra_pull_end_points(StemQuad& s);
// Appends two entries per end pair (P1 with P3, P2 with P4) to `vertical`
// when the x stem grid step is not 0 and to `horizontal` when the y step is
// not 0. Fitted positions: spread about the pair's centre by the step, or
// with set_width by the width settings (factor or width); master field: the
// other edge's position, truncated. 0 or 1004.
int16_t extra_stem_entries(const StemQuad& s, bool set_width, StemList& vertical, StemList& horizontal);
// Appends every entry of `main` to `extra`: once per partner (master field
// the partner's position, truncated), a linked entry with its master's
// position, any other flagged 0x400 with master -999999. 0 or 1004.
int16_t merge_into_extra(StemList& extra, const StemList& main);
void release_duplicate_partners(StemList& l);
void even_partner_widths(StemList& l, double step);

void copy_serif_results(const StemOutline& o, int32_t capacity, int32_t& count, float* x, float* y, float* length,
                        float* width);

}  // namespace orl::stems
