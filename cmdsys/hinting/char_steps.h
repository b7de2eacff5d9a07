// The steps one character takes through a hinting job: read from the source
// typeface by the group's selection, its outline prepared for the grid, the
// stem analysis run over it, its extrema adjusted, and (for an outline
// rewrite) written back into the target typeface.
//
//   int mode = 0; std::uint32_t code = 0;
//   next_zk_character(code, mode);               // 0 read, -1 no further one
//   stem_load_outline(o, job); grow_point_work(pw, o.points.count);
//   normalise_tangent_points(o);
//   insert_character_extrema(o, pw, params, 25.0);
//   analyse_character_stems(o, lines, values, params, counts);
//   adjust_character_extrema(o, pw, params, 25.0);
//
// The character lives in the job's arrays (hint_typefaces: header floats,
// contour directory, point codes, x, y); a BE source is read into be_work
// and prepared into the job's arrays. Read mode 999 on entry asks for the
// key character of the given code. A character is selected by the command
// system's selection (state 1 the listed codes, 4 ranges, otherwise every
// character through the selection filter); the loop position is
// hint_typefaces.loop_position, set to 0 for every group.
//
// Reference and statistics lists are handed over as seven in the order of
// the analysis: straight x, straight y, curved x, curved y, serif, mixed y,
// mixed x stems.
//
// Statuses: 0, 1004 no memory, or the first failing status of a step (1007
// from the extremum treatment of one run is no failure).
#pragma once

#include <cstdint>

#include "stems/stem_records.h"

namespace orl::cmdsys {

// The BE work arrays of the ZB program; a front end may set them with their
// capacity (in points), else they are made on first use (30000 points).
struct BeWork {
  std::int16_t* codes = nullptr;
  float* x = nullptr;
  float* y = nullptr;
  int capacity = 0;
};
extern BeWork be_work;
void ensure_be_work();

void next_zi_character(std::uint32_t& code, int& read_mode);
void next_zk_character(std::uint32_t& code, int& read_mode);
void next_be_character(std::uint32_t& code, float scale, int& read_mode);

// 0 when every contour of the loaded outline has points and (with more
// than one) starts with a contour start point; else 1012 (the record is damaged: the outline steps
// and the analysis are not run on it).
int check_character_outline(const stems::StemOutline& o);
void normalise_tangent_points(stems::StemOutline& o);
int insert_character_extrema(stems::StemOutline& o, stems::PointWork& pw, const stems::StemParams& p,
                             double tolerance);
int adjust_character_extrema(stems::StemOutline& o, stems::PointWork& pw, const stems::StemParams& p,
                             double tolerance);

// `be` runs the classification for every outline (no 1000-point limit) and
// keeps the contour starts.
int analyse_character_stems(stems::StemOutline& o, stems::StemLineList* lines, stems::StemValueList* values,
                            stems::StemParams& p, stems::StemLineCounts& counts, bool be = false);
inline int analyse_be_character_stems(stems::StemOutline& o, stems::StemLineList* lines,
                                      stems::StemValueList* values, stems::StemParams& p,
                                      stems::StemLineCounts& counts) {
  return analyse_character_stems(o, lines, values, p, counts, true);
}

// The job's character arrays written under `code`; 0 or -1 (reported).
int write_zi_character(std::uint32_t code, int& status);
int write_rws_character(std::uint32_t code, int& status);

// The seven reference lists as the job's tables number them (kind 1 ysm,
// 2 xsm, 3 ycm, 4 xcm, 5 slm, 6 ybm, 7 xbm) moved into the order of the
// analysis; `kind` is left empty, `analysis` owns the lists.
void reference_lists_in_analysis_order(stems::StemLineList (&kind)[7], stems::StemLineList (&analysis)[7]);

// Outlines of this many points or more are analysed by the ZI program
// without the classification passes.
constexpr std::int32_t kClassifyLimit = 1000;

}  // namespace orl::cmdsys
