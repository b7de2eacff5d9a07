// The conversion library's own charstring decoder: one glyph of a parsed
// Type 1 font (import/type1/type1_reader.h) into a list of points with the
// codes 12 (contour start), 13 (corner: line end or closing point), 14
// (curve control point) and 15 (curve end point), in charstring units.
//
//   NuvexGlyph g;
//   int err = nuvex_decode_glyph(font, i, g);   // 0, or one of the codes below
//
// Numbers are kept as doubles on a stack of six; "div" gives the real
// quotient. div, callsubr, callothersubr, pop and return keep the stack,
// every other command clears it. callothersubr moves its arguments to a
// second stack that pop takes them back from, so "N 1 3 callothersubr pop
// callsubr" calls subroutine N. Hints, dotsection, sbw and setcurrentpoint
// are ignored. Flex is drawn from its seven moves (the reference point adds
// no point; the fourth and seventh moves end curves). seac draws the base
// glyph, then the accent shifted by (adx + sbx - asb, ady). Every table is
// bounded: a seventh operand, subroutines nested past 10, a 1001st contour,
// a 30001st point or a number cut off by the end of the data end the glyph
// with an error.
#pragma once

#include <cstdint>
#include <vector>

#include "import/type1/type1_reader.h"

enum NuvexDecodeError : int {
  kNuvexSubrMissing = 1007,
  kNuvexSeacMissing = 1008,
  kNuvexBadCommand = 1009,
  kNuvexStackOverflow = 1010,
  kNuvexStackUnderflow = 1011,
  kNuvexTooDeep = 1012,
  kNuvexTooManyContours = 1013,
  kNuvexTruncated = 1014,
  kNuvexPointsFull = 3013,
};

constexpr int kNuvexMaxPoints = 30000;
constexpr int kNuvexMaxContours = 1000;
constexpr int kNuvexMaxDepth = 10;

struct NuvexPoint {
  double x;
  double y;
  std::int16_t code;
};

struct NuvexGlyph {
  std::vector<NuvexPoint> points;
  std::vector<int> contours;  // point count of each recorded contour
  double width = 0;           // the hsbw width
};

int nuvex_decode_glyph(const Type1Font& font, int glyph, NuvexGlyph& out);
