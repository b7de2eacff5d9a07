// The font programs of the plain hinting mode: 'cvt ' (heights, then stem
// widths), 'prep' (dropout control and the control value cut-in) and 'fpgm'
// (the 15 functions the glyph programs call).
//
//   make_plain_cvt(cv, sfnt);
//   make_plain_prep(cv, 36, 0, store, sfnt);    // sets store.prep_stack_depth
//   make_plain_fpgm(cv, store, sfnt);           // sets the maxp values of the store
//
// Each builder adds its table through add_sfnt_table (0, 7002 no memory,
// or the container's status; the table buffer is then freed and the store
// unchanged). The *_bytes forms give the program without a container.
//
// fpgm: NPUSHB 15 with 14..0, then functions 0 to 14 (FDEF ... ENDF):
//   0 SLOOP MDAP[rnd] ALIGNRP        1 MDAP[rnd] ALIGNRP
//   2 SRP1 SRP2 IP                   3 SRP1 SRP2 SLOOP IP
//   4-7 SRP0 SLOOP MIRP/MDRP ALIGNRP  (rp0 min rnd black / rp0 rnd grey)
//   8-11 SRP0 MIRP/MDRP              12 MDRP[rnd,grey]  13 MDRP[grey]
//   14 SVTCA[y], then twilight point i at the rounded height value i
//      (MIAP[rnd] in zone 0) for every height, and back to the glyph zone.
// The table is 86 bytes without heights, else 91 + 3h (+1 when h > 3).
// Function 14 addresses heights with byte pushes, so at most 126 heights
// get twilight points; more are reported and left out.
#pragma once

#include <cstdint>
#include <vector>

#include "import/sfnt/sfnt_file.h"
#include "truetype/hinting/control_values.h"
#include "truetype/hinting/hint_analysis.h"
#include "truetype/job/glyph_store.h"
#include "truetype/tables/table_common.h"

namespace orl::truetype {

constexpr int kMaxTwilightHeights = kMaxTwilightZones;

// Control values as big-endian FWORDs: the height list's `count` values,
// then the stem list's (the plain layout's trailing four are not part of it).
std::vector<std::uint8_t> plain_cvt_bytes(const ControlValueLists& cv);
// The pre-program and the number of values it pushes.
std::vector<std::uint8_t> plain_prep_bytes(const ControlValueLists& cv, int threshold, int rule, int& pushed);
// The font program for `heights` heights (capped at 126).
std::vector<std::uint8_t> plain_fpgm_bytes(int heights);

int make_plain_cvt(const ControlValueLists& cv, SfntFile* sfnt);
int make_plain_prep(const ControlValueLists& cv, int threshold, int rule, GlyphStore* store, SfntFile* sfnt);
int make_plain_fpgm(const ControlValueLists& cv, GlyphStore* store, SfntFile* sfnt);

}  // namespace orl::truetype
