// The font programs of the editable-source mode: a 'cvt ' in the fixed
// index layout of the control value source, and a constant 'prep' (516
// bytes) and 'fpgm' (1407 bytes) that this layout relies on.
//
//   make_source_cvt(cv, sfnt);     // heights 0..64, stems from 65 on (at least 92)
//   make_source_prep(store, sfnt); // stack 244, 2 zones, 16 twilight points, 47 storage
//   make_source_fpgm(store, sfnt); // 83 function definitions; the placeholder's
//                                  // instruction size becomes 1407
//
// The programs are written in mnemonics (assemble_tt) and each function's
// size is checked against its expected byte count.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "import/sfnt/sfnt_file.h"
#include "truetype/hinting/control_values.h"
#include "truetype/job/glyph_store.h"

namespace orl::truetype {

constexpr int kSourcePrepBytes = 516;
constexpr int kSourceFpgmBytes = 1407;
constexpr int kSourceStemSlots = 92;
constexpr int kSourceHeightSlots = 65;

// Assembles mnemonics separated by blanks or commas: opcodes with their
// flags in brackets ("MIRP[min, rnd, bl]"), "PUSHB a, b, ..." and "PUSHW
// a, b, ..." (one instruction for the listed values, bottom first),
// "NPUSHB"/"NPUSHW" likewise. False on an unknown word or a value out of
// range; `out` then holds what was assembled before it.
bool assemble_tt(std::string_view text, std::vector<std::uint8_t>& out);

std::vector<std::uint8_t> source_cvt_bytes(ControlValueLists& cv);
std::vector<std::uint8_t> source_prep_bytes();
std::vector<std::uint8_t> source_fpgm_bytes();

// The defined function numbers of the font program, ascending.
std::vector<int> source_function_numbers();

int make_source_cvt(ControlValueLists& cv, SfntFile* sfnt);
int make_source_prep(GlyphStore* store, SfntFile* sfnt);
int make_source_fpgm(GlyphStore* store, SfntFile* sfnt);

}  // namespace orl::truetype
