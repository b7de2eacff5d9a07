// Outline improvement on import: every import (TrueType, OpenType CFF,
// Type 1) passes each converted character through impimp before writing it.
//
//   int n = count;
//   impimp(dir, dir_capacity, codes, x, y, &n, point_capacity, "be", cb);
//   // codes/x/y[0..n-1] and dir now describe the improved outline
//
// Arrays are the record layer's (fontfiles/char_record.h): contour
// directory words, point codes 12..15, float x and y, `*count` points,
// within `point_capacity` points and `dir_capacity` directory words. Only
// the points of the outline returned (0 .. new *count - 1) are written.
// Format "be" runs Jastro's imbe1xx_, "zk" Molvar's imzk1xx_ (exact, lower
// case), three passes with the modes (1,2,0), (3,2,0), (3,1,0). The callback
// (may be null) is stored in Molvar's p_msg_procedure first.
//
// Result: 0 done; 1 unknown format code ("*** impimp error : unknown outline
// format ***" to the callback at level 0); 2 out of memory ("*** impimp
// error : out of memory ***"). On 1 and 2 the outline is unchanged. The
// passes' own results are not read.
//
// impimp_set_identity(1) leaves every outline exactly as it came (the
// passes are not run; the format is still checked): point-exact tests of
// the imports use it. Process-wide, 0 at start.
#pragma once

#include <cstdint>

#include "outside/contourcheck/records.h"

int impimp(std::int16_t* dir, int dir_capacity, std::int16_t* codes, float* x, float* y, int* count,
           int point_capacity, const char* format, MsgProcedure cb);

// The same passes for callers that run them on several threads at once:
// Molvar's p_msg_procedure is left as it is and nothing is told; the result
// is impimp's, and impimp_message gives the text impimp would have told
// (null for 0). The caller stores its callback in p_msg_procedure itself.
int impimp_passes(std::int16_t* dir, int dir_capacity, std::int16_t* codes, float* x, float* y, int* count,
                  int point_capacity, const char* format);
const char* impimp_message(int result);

// The passes read no contour directory: they write one, from the mended
// points, only where they mend an outline. A caller that would build the
// directory just to have it replaced marks it unbuilt instead, runs the
// passes, and builds it from the points only where they left it unbuilt
// (the points are then the ones it came with), so that no directory is
// measured twice:
//   impimp_mark_unbuilt(dir);
//   impimp_passes(dir, ...);
//   if (!impimp_directory_built(dir)) build the directory from the points;
// BE outlines (the passes never add a contour there, so the directory they
// write always fits where the caller's would have).
void impimp_mark_unbuilt(std::int16_t* dir);
bool impimp_directory_built(const std::int16_t* dir);

void impimp_set_identity(int on);
int impimp_identity();

// The characters whose points (their number, kinds or places) the passes
// of impimp and impimp_passes changed since impimp_reset_changed_count():
// process-wide, summed over every thread. An import step resets it before
// it runs and reads it after, as the number of characters it corrected.
void impimp_reset_changed_count();
long impimp_changed_count();
