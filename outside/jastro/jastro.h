// Jastro: outline functions for BE characters. This header holds the
// contour checks that the contour checker and the character editor call;
// the editor's point and contour operations are in jastro_edit.h.
//
// BE characters: anchors labelled 12 (contour start), 13 and 15, control
// points 14; a cubic section is an anchor, two controls and an anchor; a
// closed contour ends with a copy of its first point.
//
// Marks: three arrays of at most 1000 entries (x, y as float, code as
// int32 0..33) and their count, in and out: new marks are appended after
// *count entries and *count grows; nothing is written beyond 1000 entries.
// Any of the four pointers may be null (no marks then). The mark codes are
// listed in outside/contourcheck/report.h.
//
// Messages go through `cb` at level 0, one per finding, naming the
// character number, contour, point and coordinates; a null callback keeps
// the checks silent.
//
// Status (no caller is obliged to read it): 0 done; 1 null character or
// unreadable point blocks; 2 out of memory while storing the corrected
// outline (the character is left as it was); 3 an unexpected failure (the
// character is left as it was); 4 a point whose coordinates are not finite
// numbers (reported through the callback; the character is not checked).
#pragma once

#include <cstdint>

#include "fontfiles/zkchardata.h"
#include "outside/contourcheck/records.h"

#define JASTRO_API __attribute__((visibility("default")))

extern "C" {

// Missing extreme points: reports every horizontal or vertical extreme
// inside a cubic section that passes both its ends by more than `extrem_tol`
// font units along its axis; when `correct` is nonzero an anchor is
// inserted there with its handles on the axis (the point count grows).
JASTRO_API int Jastro_SetExtrema(ZKCharData* ch, float extrem_tol, float* mark_x, float* mark_y,
                                 std::int32_t* mark_code, std::int32_t* count, std::int32_t correct,
                                 MsgProcedure cb);

// Runs every switched-on check of `opt` with the tolerances of `tol` (see
// outside/contourcheck/checks.h for what each finds and corrects); when
// `correct` is nonzero the character is corrected in place (its blocks are
// reallocated and its header and contour table updated when it changed).
// A null `tol` or `opt` runs nothing.
JASTRO_API int Jastro_ImproveBEPoints1(ZKCharData* ch, const BECheckTolerances* tol, const BECheckOptions* opt,
                                       float* mark_x, float* mark_y, std::int32_t* mark_code, std::int32_t* count,
                                       std::int32_t correct, MsgProcedure cb);
}
