// The glyph outline reader: a glyph found through 'loca' and decoded from
// 'glyf' (simple glyphs and composites) into three parallel point arrays in
// font units, every contour closed by a copy of its first point.
//
//   std::uint32_t start, end;
//   read_loca_entry(f, gid, num_glyphs, head->indexToLocFormat, &start, &end);
//   int last;
//   TtStatus st = read_glyph_outline(glyf, start, end, loca, head->indexToLocFormat,
//                                    kGlyphPointCapacity, &last, codes, x, y);
//   // points 0..last: codes 12 first point of a contour, 13 on, 14 off the curve
//
// The closing copy keeps the on/off code of its contour's first point; the
// first point itself reads 12. Composites are flattened: components are
// read recursively (at most kMaxComponentDepth levels), each one's 2.14
// transform applied, x' = xscale x + scale10 y, y' = scale01 x + yscale y,
// then its offset added; a component placed by point numbers is moved so
// that its point (second argument) lands on the point of the glyph so far
// (first argument), both numbered as in the font (no closing points).
// A component whose data are empty adds nothing.
//
// Statuses (the caller reports the glyph and skips it): 0; kGlyphDamaged
// (7006) data outside 'glyf' or 'loca', counts that do not fit, a point
// number out of range; kGlyphTooManyPoints when the glyph with its closing
// points exceeds the capacity; kGlyphTooDeep for components nested deeper.
#pragma once

#include <cstdint>
#include <span>

#include "import/sfnt/sfnt_file.h"

constexpr int kGlyphPointCapacity = 20000;
constexpr int kMaxComponentDepth = 16;
constexpr TtStatus kGlyphDamaged = kTtBadValue;
constexpr TtStatus kGlyphTooManyPoints = 7016;
constexpr TtStatus kGlyphTooDeep = 7017;

// The glyph's offsets in 'glyf' (long entries with indexToLocFormat 1,
// else twice the short entries). Returns the glyph index, or 4 when the
// font has no 'loca' (both offsets 0). An entry beyond the table, or offsets
// that run backwards, give both offsets 0 (an empty glyph).
int read_loca_entry(const SfntFile* f, std::uint16_t glyph, std::uint16_t numGlyphs, std::int16_t indexToLocFormat,
                    std::uint32_t* start, std::uint32_t* end);

// Decodes the glyph whose data are glyf[start..end). *last receives the
// index of its last point (-1 for an empty glyph, start == end).
TtStatus read_glyph_outline(std::span<const std::uint8_t> glyf, std::uint32_t start, std::uint32_t end,
                            std::span<const std::uint8_t> loca, std::int16_t indexToLocFormat, int capacity,
                            int* last, std::int16_t* codes, float* x, float* y);

// A simple glyph's data (header included): its points into the arrays,
// contours closed; *last as above. A composite's header gives *last 0.
TtStatus read_simple_glyph(std::span<const std::uint8_t> glyph, int capacity, int* last, std::int16_t* codes,
                           float* x, float* y);

// The box of the glyph that `code` reaches through cmap4_glyph_index (glyph
// 0 when none). *failed 0 when a box was found, 1 otherwise; the four
// values are 0 on failure and for an empty glyph. Missing tables and reader
// failures are reported on standard output.
void get_char_glyph_box(const SfntFile* f, std::uint16_t code, std::int16_t* xMin, std::int16_t* xMax,
                        std::int16_t* yMin, std::int16_t* yMax, int* failed);

// The advance width of glyph 0 (.notdef), the first entry of 'hmtx', in
// font units; false when the font has no 'hmtx' entry.
bool glyph0_advance(const SfntFile* f, std::uint16_t* advance);

// 1 when bit `bit` (0..15) of `flag` is set; a bit outside 0..15 writes
// "btest : Bad bitnumber : <bit>" to the error stream and gives 0.
int btest(int flag, long bit);
