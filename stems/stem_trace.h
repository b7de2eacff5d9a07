// The trace record of the stem analysis and its text dumps.
//
// The hinting programs may open a trace file (open_trace_file in cmdsys) and
// set trace bits; the group analysis then dumps its stem lists after its
// passes when bit 0x08 is set. The programs clear the switch at the start of
// a run, so normally no file exists and nothing is written. Every dump takes
// the trace file first and writes nothing when it is null.
//
//   close_trace_file(file)                 closes it; the result of closing,
//                                          0 when there is none.
//   dump_point_codes(f, o)                 character number, point count and
//                                          one line per point (index, kind
//                                          code, x, y, link word, flags).
//   dump_contour_set(f, contours)          contours and groups.
//   dump_stem_params(f, p)                 the values, zones and reference
//                                          pairs of a StemParams.
//   dump_straight_lines(f, l, dir)         a stem list (1 vertical, 0
//                                          horizontal) with its relations.
//   dump_rounded_positions(f, l, dir)      the fitted positions of a list.
//   dump_stem_distribution(f, values, kind)  a value list (kinds 0..4).
//   dump_char_header(f, o)                 the header values as 16-bit ints.
//   dump_channels(f, lines)                the channels of a statistics list.
//   dump_value_columns(f, columns, first, last)  six columns of reals.
//
// Kind code of dump_point_codes: 12 (flag 0x80), else 13, 14, 15 (0x100,
// 0x200, 0x400), else 0; plus 1000, 2000, 3000, 4000 for the first of the
// flags 0x8, 0x10, 0x20, 0x40; plus 10000 with 0x08000000; plus 100, 300,
// 400 or 200 with 0x2000 and a link word whose low 16 bits read -4, -3, -2
// or -1.
#pragma once

#include <cstdint>
#include <cstdio>

#include "stems/stem_records.h"

namespace orl::stems {

struct StemTrace {
  int32_t switch_word = 0;  // 0x08: dumps of the group analysis
  std::FILE* file = nullptr;
};
extern StemTrace stem_trace;

int close_trace_file(StemTrace& trace);
int32_t trace_point_kind(uint32_t flags, int32_t link);
void dump_point_codes(std::FILE* f, const StemOutline& o);
void dump_contour_set(std::FILE* f, const StemContourSet& c);
void dump_stem_params(std::FILE* f, const StemParams& p);
void dump_straight_lines(std::FILE* f, const StemList& l, int16_t dir);
void dump_rounded_positions(std::FILE* f, const StemList& l, int16_t dir);
void dump_stem_distribution(std::FILE* f, const StemValueList& v, int16_t kind);
void dump_char_header(std::FILE* f, const StemOutline& o);
void dump_channels(std::FILE* f, const StemLineList& l);
void dump_value_columns(std::FILE* f, const double* const columns[6], int32_t first, int32_t last);

}  // namespace orl::stems
