// Nuvex: a Type 1 font (PFB or PFA) into a BE font, one character a glyph,
// with the font's identification entries in a metrics text file beside it.
// libNuvex.so exports this one function; it runs on the calling thread and
// reports through `status` only. Calls must not overlap.
//
//   int st;
//   nuvex("out.be", "lmr10.pfb", "lmr10.txt", layout_or_list, 1000, &st);
//
// Numbering: a character layout table with the columns BrennoNum and PSName
// (a glyph without a row takes the highest BrennoNum + 1, + 2, ...), else a
// glyph-name list at the same path ("number n2 n3 code name" a line, at most
// 500; kept per path for later calls); an unreadable list numbers the glyphs
// 1, 2, 3, ... Points are mapped by body × FontMatrix (0: body 1000),
// rounding halves upward; the advance is the hsbw width × body / 1000,
// rounded likewise, and LSB + width + RSB = advance.
//
// Status: 0 done; 1 the font file cannot be read or its PFB segments are
// damaged; 2 the eexec part, Subrs or CharStrings cannot be parsed; 3 no
// glyph or more than 2000; 4 no memory; 5 no /FontMatrix of six numbers;
// 6 a glyph of more than 30000 points; 7 a character cannot be written;
// 8 the metrics file cannot be written; 9 the BE font cannot be created;
// 10 a glyph's charstring cannot be decoded; 11 the BE font cannot be
// saved; 12 the font file is cut short (its encrypted part ends before
// "closefile": entries are missing, and no font is written). 6, 7 and 10 concern one glyph (the next glyph follows; the last
// failure is reported). An existing BE font is replaced only by a
// successful save; the metrics file only when written whole.
#pragma once

extern "C" {
void nuvex(const char* be_path, const char* type1_path, const char* metrics_path, char* layout_path,
           int body_size, int* status);
}
