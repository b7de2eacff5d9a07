// The glyph program of the plain hinting mode: the instructions of one
// TrueType character, built from its hint lists through the analysis of
// hint_analysis.h, calling the functions of the plain font program
// (plain_programs.h) and reading the plain control value table.
//
//   std::vector<std::uint8_t> program;
//   int st = build_glyph_program(cv, ch, program, record);
//   // 0: record.instruction_size / record.stack_need set (0 when no program)
//
// Layout: the ValueStore (every value the instructions consume, in
// consumption order) as push instructions, then the opcodes. x first (SMD
// when the x minimum distance is not 64), CALL 14 (twilight heights, SVTCA[y])
// or SVTCA[y], SMD for y when either distance is not 64, y, IUP[x] IUP[y].
// A program shorter than 4 bytes is dropped. Room: 20 values and 20 opcode
// bytes per point (closing points included); 3000 when the values do not
// fit, 3010 when the opcodes or the program do not, 7002 no memory. A
// failed build leaves no program. The character's marks are cleared
// afterwards; its stem lists stay sorted.
#pragma once

#include <cstdint>
#include <vector>

#include "fontfiles/zi_char.h"
#include "truetype/hinting/control_values.h"
#include "truetype/hinting/hint_analysis.h"
#include "truetype/job/glyph_store.h"

namespace orl::truetype {

// The two buffers of one glyph: values in consumption order and opcodes.
struct ProgramBuffers {
  std::vector<std::int32_t> values;
  std::vector<std::uint8_t> opcodes;
  int value_limit = 0;
  int opcode_limit = 0;
};

int build_glyph_program(const ControlValueLists& cv, ZiChar& ch, std::vector<std::uint8_t>& program,
                        GlyphRecord& record);

// The ten passes of one direction with its single width and cut-in.
int emit_direction(const ControlValueLists& cv, ZiChar& ch, int dir, int single_width, int cut_in,
                   ProgramBuffers& b);

// The emitters; each appends whole groups or, on 3000/3010, leaves the
// buffers as they were before the call.
int emit_zone_edges(const HintAnalysis& a, ProgramBuffers& b);
int emit_anchored_edges(const HintAnalysis& a, ProgramBuffers& b);
int emit_linked_edges(const HintAnalysis& a, int single_width, int cut_in, ProgramBuffers& b);
int emit_points_below(const HintAnalysis& a, const std::vector<RefPoint>& points, ProgramBuffers& b);
int emit_points_above(const HintAnalysis& a, const std::vector<RefPoint>& points, ProgramBuffers& b);
int emit_points_between(const HintAnalysis& a, ProgramBuffers& b);
int emit_serifs(const HintAnalysis& a, ProgramBuffers& b);
int emit_free_points(const HintAnalysis& a, ProgramBuffers& b);
int emit_curve_zone_points(const HintAnalysis& a, ProgramBuffers& b);
int emit_curve_stems(const HintAnalysis& a, int single_width, int cut_in, ProgramBuffers& b);

}  // namespace orl::truetype
