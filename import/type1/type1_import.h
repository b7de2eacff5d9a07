// The Type 1 import: one Type 1 font file (PFA or PFB) into a BE or ZK
// record font, numbered through a character layout table, with an AFM
// header file beside it.
//
//   char format[3] = "zk";
//   int r = import_type1_font("lmr10.pfb", "lmr10.zk", "latin.cha", "lmr10.afm",
//                             15000, format, listing);
//   // r: 0 done (glyphs that failed are only reported), else the table below
//
// Every stored CharStrings entry becomes one character: its number is the
// BrennoNum of the layout row whose PSName is the glyph name; else, with a
// UNINum column, that of the row of the name's code point (a uniXXXX or
// uXXXX name, or any name the glyph list gives one code point, as
// nonbreakingspace or mu1) unless a glyph of the font has that row by its
// name or an earlier glyph took it; else the next number after the table's
// largest BrennoNum (in glyph order). The output
// font is record-file unit 67; it is opened for update or created (header
// words 59..64 = 2/3, 1, 4/9, 1/4, 1 and 1/10 of the body size, 66 = 12).
// BE characters are stored with "new  ": an existing character of the same
// number stays as it is (counted as success); ZK characters replace it.
// Writing characters 108, 324 and 1154 sets header words 59 (their maximum
// y), 61 (maximum y) and 64 (y extent). Coordinates are mapped through
// /FontMatrix × body size, rounding halves upward; a glyph that then leaves
// the 16-bit range is reported and skipped.
//
// Results:
//   0 done; 1 out of memory, or a BE glyph of more than 20000 points;
//   3 the output font cannot be opened or created; 4 the font file cannot
//   be read (or is shorter than 20 bytes, or its PFB segments are broken);
//   5 a character cannot be written or the font cannot be saved; 6 no glyph,
//   more than 2000, bad Subrs or CharStrings entries, /lenIV below -1,
//   no or a malformed /FontMatrix; 7 the layout lacks its markers or the
//   columns BrennoNum and PSName; 8 the layout cannot be opened; 9 the AFM
//   file cannot be written; 3012 a ZK glyph of more than 60000 points.
//
// Messages go to the callback with level 0: "Converting <name> ...", one per
// glyph, "*** error: conversion failed ***" for a glyph the interpreter
// rejects, texts naming what a failing read stopped at, and "Converting
// Finished!". One import runs at a time (the kept callback, the
// interpreter state and unit 67 are process-wide).
#pragma once

#include "import/type1/type1_charstring.h"
#include "outside/contourcheck/records.h"

// Progress callback: kind 0 data -> int glyph count; kind 1 data -> text for
// the listing; kind 2 data -> int 0-based index of the glyph converted.
typedef int (*Type1Progress)(int kind, void* data);

int import_type1_font(const char* font_path, const char* output_path, const char* layout_path,
                      const char* afm_path, int body_size, char* format, MsgProcedure message);
int convert_type1_to_bezk(const char* font_path, const char* output_path, const char* layout_path,
                          const char* afm_path, int body_size, char* format, Type1Progress progress);
int type1_progress_adapter(int kind, void* data);

// Copies the interpreter's points into the writer's arrays; status 1 (and
// nothing copied) when the recorded count exceeds the capacity. *width is
// the hsbw width, not yet scaled.
void copy_import_points(const ImportPoint* points, const Type1Font& font, const ImportOutline& outline,
                        int capacity, int* count, std::int16_t* codes, float* x, float* y, float* width,
                        int* status);

// x' = round_half_up(x·a + y·c + e), y' = round_half_up(y·d + x·b + f) for
// each point. Returns 0, or 1 when a mapped coordinate leaves the 16-bit
// range (the points are then not all mapped).
int apply_font_matrix(ImportPoint* points, double a, double b, double c, double d, double e, double f, int count);

// The integer nearest to v, halves upward (2.5 gives 3, -2.5 gives -2);
// saturating.
int round_half_up(double v);

// Writes one BE character on unit 67 with "new  " (status 19, the character
// exists, counts as success and leaves it unchanged); flag 0 applies the
// reference-character rule. Status 0 or the writer's status.
void write_imported_be_character(int number, int count, std::int16_t* codes, float* x, float* y, char* mode,
                                 float width, int flag, int* status, std::int16_t* header, int header_capacity,
                                 float* char_header, std::int16_t* dir, int dir_capacity, std::int16_t* area,
                                 int area_capacity);
