// The Type 1 charstring interpreter: one glyph of a Type1Font to BE points.
//
//   ImportOutline out;                       // header, contour table, ZK list
//   font.points = buffer; font.point_capacity = 20000;
//   reset_import_char_header(out);
//   int st = run_type1_charstring(i, out, font, 1);   // 1: flex recognition
//   // font.points[0 .. font.point_count): x, y in charstring units, codes
//   // 12 start, 13 corner, 14 control, 15 end of a curve; out.contours[0 ..
//   // font.contour_count) the closed contours with their point counts;
//   // out.header[8] and [11] the rounded hsbw width.
//
// Hints are read and dropped. Subroutines, the conventional flex
// subroutines (1 starts, 2 follows each of the seven moves, 0 ends), the
// othersubr calls with pop, div and seac accented characters are carried
// out; callsubr and seac search every stored entry. Every coordinate
// argument is rounded to an integer, halves away from
// zero, before it is used. A closed contour ends in a copy of its start
// (code 13) unless its last point lies on the start already; a contour
// left open at endchar is closed the same way (fewer than three points
// are dropped, as before a moveto). Contours are
// kept in their drawing direction (outer contours counter-clockwise).
//
// The interpreter state is process-wide and reset at the start of every
// glyph, so a failure never carries over; one interpreter runs at a time.
//
// Status (0 or):
//   1007 callsubr to a subroutine that is not stored
//   1008 seac with a base or accent that is not stored (also a glyph index
//        outside the stored entries)
//   1009 an escape operator from 12 18 on other than 12 33
//   2003 a charstring or subroutine longer than 5000 bytes
//   3013 more than the point buffer's capacity, more than 1000 contours, or
//        a point outside the 16-bit range
//   4000 callsubr with 20 calls open; 4001 return without a call
//   4002 too few arguments; 4003 operand stack full (256)
//   4004 pop without an othersubr value; pending arguments missing
//   4005 othersubr stack full (256); 4007 division by zero
//   4009 the charstring ends without endchar (a truncated number or
//        escape included)
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "import/type1/type1_reader.h"

constexpr int kImportMaxContours = 1000;
constexpr int kImportGlyphPoints = 20000;
constexpr int kImportZkPoints = 60000;

enum Type1CharstringStatus : int {
  kCsMissingSubr = 1007,
  kCsMissingSeacChar = 1008,
  kCsUnknownEscape = 1009,
  kCsTooLong = 2003,
  kCsTooManyPoints = 3013,
  kCsCallDepth = 4000,
  kCsReturnWithoutCall = 4001,
  kCsStackUnderflow = 4002,
  kCsStackOverflow = 4003,
  kCsPop = 4004,
  kCsOtherSubrOverflow = 4005,
  kCsDivideByZero = 4007,
  kCsNoEndchar = 4009,
};

struct ImportContour {
  std::int16_t position_block;
  std::int16_t position_word;
  std::int16_t orientation;
  std::int16_t nesting;
  std::int16_t flag;
  std::int16_t count;
};

// The interpreted outline of one glyph: a character header of 19 words in
// the layout of a ZK character record header, the contour table, the
// point-area length (block, word) and the ZK point list of the sampler.
struct ImportOutline {
  std::array<std::int16_t, 19> header{};
  std::vector<ImportContour> contours = std::vector<ImportContour>(kImportMaxContours);
  std::array<std::int16_t, 2> area_length{};
  std::vector<ImportPoint> zk = std::vector<ImportPoint>(kImportZkPoints);
};

// Decoding position of the interpreter: the charstring being run, the
// operator just read (byte 0..31, 32 + b for the escape 12 b, 9999 the
// reset), the 1-based position of the next byte and the length.
struct CharstringCursor {
  const std::uint8_t* data;
  int op;
  int pos;
  int length;
};

constexpr int kCsStackSize = 256;
constexpr int kCsReset = 9999;

// Word 2 = 3, word 5 = 12, word 16 = 1, all others 0.
void reset_import_char_header(ImportOutline& outline);

int run_type1_charstring(int glyph, ImportOutline& outline, Type1Font& font, int flex);

int type1_operator(double* stack, int* count, CharstringCursor* cursor, ImportOutline& outline, Type1Font& font,
                   int flex);
