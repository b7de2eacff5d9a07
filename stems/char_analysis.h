// The stem analysis of one character for the hinting programs: contours
// oriented and grouped, the stem passes run over every run of contours, the
// stems written into the outline's two hint index lists, the optional second
// analysis with reference values taken from the character itself, and the
// metrics rounded to the grid.
//
// The caller clears both hint index lists, runs stem_group_contours (and
// stops below 2 points), the classifications, the contour-start move, the
// StemList allocation and the serif collection, sets the empty-group count 0,
// runs stem_analyse_group for every group (stopping at the first non-zero
// status), stem_analyse_character with job flag 0x08, and then
// stem_round_contour_starts and stem_fit_metrics when the job flags hold any
// of 0x08, 0x20, 0x40, 0x8000.
//
// Job flags (StemParams::flags) read here: 0x08 repeat the analysis (and
// orient the contours); 0x20, 0x40, 0x80, 0x8000 grid fitting; 0x40 or
// 0x8000 hint output; 0x200 side bearings kept against the box; 0x400 one
// group of all contours; 0x1000 set during the repeated analysis.
// stem_option_word bits switched around single passes (0x02 to 0x10) are
// always restored; 0x40 makes a group one run and selects the member merge;
// 0x80 the zone-mode series and the end links of groups of kind 0.
//
// Lists are numbered 1 to 7 as in the passes and are handed over as arrays
// of seven (index 0 is list 1): lists 1, 3, 5, 7 hold x values (vertical
// stems), 2, 4, 6 y values; list 5 serves the serifs.
//
// Hint index list: per group one count item (heads and members written),
// then stem items (first point index <= 8191 in the low 13 bits, 0x4000
// first edge, 0x2000 second edge, 0x8000 followed by a reference item) and
// reference items (a point index, or a zone reference 65535 - j).
//
// Statuses: 0, 1004 no memory, 2011 serif marks out of order, 2012 a point
// index above 8191 (the lists keep what was written), or any pass status.
#pragma once

#include <cstdint>

#include "stems/stem_records.h"

namespace orl::stems {

// Job flag groups.
constexpr int16_t kFitFlags = static_cast<int16_t>(0x20 | 0x40 | 0x80 | 0x8000);
constexpr int16_t kHintOutputFlags = static_cast<int16_t>(0x40 | 0x8000);
constexpr int16_t kRepeatAnalysis = 0x08;
constexpr int16_t kRepeating = 0x1000;
inline bool fitting_on(int16_t flags) { return (flags & kFitFlags) != 0; }
inline bool hint_output_on(int16_t flags) { return (flags & kHintOutputFlags) != 0; }

// The fitted coordinates of the points (same count as the outline).
struct StemSavedPoints {
  int32_t count = 0;
  double* x = nullptr;
  double* y = nullptr;
};
// Two arrays of n doubles; 1004 (nothing kept) when memory runs out.
int16_t stem_alloc_saved_points(StemSavedPoints& s, int32_t n);
void stem_free_saved_points(StemSavedPoints& s);

// The group kind lookup: the hinting program installs a function that gives
// the kind (1 the current character group is in the `cts` list, 2 in the
// `chr` list, 3 both, 0 neither) and the switch (1 when `uac` is 1). Without
// one both are 0.
using StemGroupKindLookup = void (*)(int16_t& kind, int16_t& sw);
void stem_install_group_kind_lookup(StemGroupKindLookup lookup);
void stem_lookup_group_kind(int16_t& kind, int16_t& sw);

void stem_group_contours(int16_t job_flags, StemOutline& o);

int16_t stem_analyse_group(StemOutline& o, StemParams& p, StemSavedPoints& saved, StemValueList* values,
                           StemLineList* lines, StemList& vertical, StemList& horizontal, StemList& v_curves,
                           StemList& h_curves, int32_t c0, int32_t c1);

// Hint index list growth: capacity + 50, items kept; 1004 (list unchanged).
int16_t hint_list_grow(HintIndexList& l);
void hint_list_free(HintIndexList& l);
// The reference threshold: parents and references at or above it are zone
// references.
int32_t stem_reference_threshold(const StemParams& p);
int16_t stem_write_hint_entry(HintIndexList& l, const StemList& s, int32_t head, int32_t& counter,
                              int32_t threshold);
int16_t stem_write_hint_list(HintIndexList& l, StemList& s, int32_t& counter, int32_t threshold);
int16_t stem_write_hint_lists(StemOutline& o, const StemParams& p, StemList& vertical, StemList& horizontal,
                              int32_t& horizontal_count, int32_t& vertical_count);

// The repeated analysis; start_counts[k] is the count value list k + 1 had
// before the character was analysed.
int16_t stem_analyse_character(StemLineCounts& counts, StemValueList* values, StemOutline& o, StemParams& p,
                               const int32_t* start_counts);

// Positions of a list fitted to the grid (step in x for dir 1, y for 0):
// entries not placed by a pairing (neither 0x80 nor 0x10) take the grid
// position.
void stem_fit_positions(StemOutline& o, StemList& l, const StemParams& p, double step, int16_t dir);

void stem_round_contour_starts(StemOutline& o, const StemParams& p);
void stem_fit_metrics(StemOutline& o, const StemParams& p);

}  // namespace orl::stems
