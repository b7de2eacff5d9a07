// Stem data from a hint job: the StemParams of a job, its zone table and
// reference lists, and the load and store of one character between the job's
// arrays and a StemOutline. Statuses are 0, or 1004 when memory runs out; the
// arrays obtained before a failure stay for the release routines.
//
// Fields of the HintJob read here (numbers as in hint_job.h): 1-6 the
// character arrays and header words, 7 rounding value, 9 output kind, 10 job
// value, 17 em, 19 value A, 20 mode value, 21 value B, the reference tables
// 22-31, 36-41, 52-64, 34/35 resolutions, 69 straight tolerance, 70-73 the
// top and bottom zone heights, 75 grouping switch, 76 neutral-zone switch, 79
// value-D switch. Fields 1-3, 5 and 6 are written by the store routines.
//
//   stem_clear_params(p)          both zone tables empty, no arrays.
//   stem_set_params(p, job)       flags and values from the job; always 0.
//   stem_set_param_flags(job)     the flag word alone.
//   stem_build_zones(p, job, typeface)   the y zone table: baseline, cap height,
//       x-height, descender (header words 59, 61, 62), with flag 0x40 the extra
//       heights of the typeface data block (count at byte 148, then 16-bit
//       heights; `typeface` may be null, then there are none), then the job's
//       bottom and top heights; 1004.
//   stem_alloc_value_lists(lists)      value_list_alloc on each of seven.
//   stem_load_reference_list(l, job, kind)   reference table 1..7 into l (count
//       entries at most the table capacity are copied; one extra first value
//       0.0); other kinds: nothing, 0.
//   stem_load_reference_lists(lists, job)    tables 1..7 in turn.
//   stem_build_reference_lists(p, lists, job)  loads them and stores each
//       list's reference pair into p.
//   stem_reference_pair(pair, l, flags)  centre and half range of the first
//       values plus the largest second value; with flag 4 or 8 every second
//       value becomes the pair's half range.
//   stem_free_params(p)           releases the zone arrays of both tables.
//   stem_load_outline(o, job)     the current character into o; 1004, 1012 for
//       a point code other than 12 to 15.
//   stem_alloc_stem_lists(counts, vertical, horizontal, x_ext, y_ext, p)
//   stem_store_header/contours/points(o, job)   write o back.
//   stem_free_outline(o)          releases the point and contour arrays.
#pragma once

#include <cstdint>

#include "stems/hint_job.h"
#include "stems/stem_records.h"

namespace orl::stems {

void stem_clear_params(StemParams& p);
int16_t stem_set_param_flags(const HintJob& job);
int16_t stem_set_params(StemParams& p, const HintJob& job);
int16_t stem_build_zones(StemParams& p, const HintJob& job, const uint8_t* typeface);
int16_t stem_alloc_value_lists(StemValueList lists[7]);
int16_t stem_load_reference_list(StemLineList& l, const HintJob& job, int32_t kind);
int16_t stem_load_reference_lists(StemLineList lists[7], const HintJob& job);
int16_t stem_build_reference_lists(StemParams& p, StemLineList lists[7], const HintJob& job);
void stem_reference_pair(StemReferencePair& pair, StemLineList& l, int16_t flags);
void stem_free_params(StemParams& p);

int16_t stem_load_outline(StemOutline& o, const HintJob& job);
int16_t stem_alloc_stem_lists(const StemLineCounts& counts, StemList& vertical, StemList& horizontal,
                              StemList& x_extrema, StemList& y_extrema, const StemParams& p);
void stem_store_header(const StemOutline& o, const HintJob& job);
void stem_store_contours(const StemOutline& o, const HintJob& job);
void stem_store_points(const StemOutline& o, const HintJob& job);
void stem_free_outline(StemOutline& o);

}  // namespace orl::stems
