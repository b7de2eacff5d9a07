// A hinted character as a TrueType glyph: the quadratic outline in whole
// units with its contours, metrics and renumbered hint lists, and the
// simple-glyph record ('glyf' entry) with its instructions.
//
//   ZiChar tt;  tt.pairs = &cv;                     // the job's control values
//   std::vector<std::uint32_t> table;
//   int st = prepare_tt_char(source, cto, scale, tt, table);   // 0, 17, or the conversion's status
//   st = encode_tt_glyph(cv, tt, editable, record);            // record.glyph_data / glyph_length
//
// prepare_tt_char converts the curves (tolerance `cto` in source units,
// mode 2), rounds every coordinate half away from zero, splits contours at
// code-12 points, remaps the hint lists through the point number table
// (entries without new points are dropped) and sets the metrics. The
// table (one entry per converted point: the source point it continues, -1
// for a made control point) is returned whenever it was allocated.
//
// encode_tt_glyph builds the glyph program (or, editable, the hint text)
// and writes the record: header, contour ends, instructions, run-length
// flags, x then y deltas (one byte up to 255, else a word), padded to even.
// The outline is shifted so that its on-curve points start at the left
// side bearing; xMin and the record's side bearing are the smallest x of
// all points after the shift (the same value unless a control point lies
// further left).
// A character with fewer than two points is an empty glyph (no data, lsb
// 0). Statuses: 0, those of the program or text builders (3000, 3010,
// 7002), 7002 no memory, 7006 a contour table that does not describe the
// points or coordinates beyond the glyph format's reach. A failed encode
// leaves the record with no data.
#pragma once

#include <cstdint>
#include <vector>

#include "fontfiles/zi_char.h"
#include "truetype/hinting/control_values.h"
#include "truetype/job/glyph_store.h"

namespace orl::truetype {

int prepare_tt_char(const ZiChar& source, float cto, float scale, ZiChar& dest, std::vector<std::uint32_t>& table);
int prepare_tt_char_zb(const ZiChar& source, float cto, float scale, ZiChar& dest,
                       std::vector<std::uint32_t>& table);

int encode_tt_glyph(const ControlValueLists& cv, ZiChar& ch, bool editable, GlyphRecord& record);

// The simple-glyph record of a prepared character with given instructions
// (no builder run); used by encode_tt_glyph.
int write_simple_glyph(const ZiChar& ch, const std::vector<std::uint8_t>& instructions, std::vector<std::uint8_t>& out);

}  // namespace orl::truetype
