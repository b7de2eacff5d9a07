// The OpenType-CFF import: an OpenType font whose outlines are CFF becomes
// a BE or ZK record font, numbered through a layout table, and a VTM file.
//
//   int st = import_otf_font("Cantarell-Regular.otf", "latin.cha", "cant.be", "cant.vtm", "be", 1000, cb);
//
// Steps: the VTM lines of the SFNT tables (otf_header_vtm.h); the font's
// CFF data through tx (bezk.h) -- read whole before the output font is
// opened, so a font tx cannot read writes nothing; the layout table (its
// BrennoNum column, and PSName for name-keyed or CID for CID-keyed fonts);
// every glyph loaded, numbered, improved (impimp) and written; the VTM file.
//
// Format: "be" or "zk" by the first two letters in any case; anything else
// warns and keeps "be". Body size <= 0 warns and uses 1000 (the warning is
// given by the conversion and by the VTM writer, so twice). An output font
// that exists is opened as it is (its header kept) and written into.
//
// Result: 0; the context's creation failure (1 memory, 3 no font file, 4 no
// 'CFF ' table or one beyond the file's end, 5 tx cannot be started, 6 no
// glyph count or FontName, 1000 tx failed or its output is not understood,
// with tx's messages as "[FATAL] ..." lines); 4 when the CFF data read but
// another table (or the directory) runs past the file's end, with a
// "[FATAL] cannot read ... whole: ..." line naming it (nothing is written);
// otherwise the first failure of
// the layout table (16, 17) or the output font (12..15), or 7 when no glyph
// was written. A failing glyph is reported and skipped; a VTM file that
// cannot be written is reported only. An empty VTM path writes none.
#pragma once

#include "import/cff/otf_header_vtm.h"
#include "outside/contourcheck/records.h"

struct BezkContext;

int import_otf_font(const char* font_path, const char* cha_path, const char* out_path, const char* vtm_path,
                    const char* format, int bodysize, MsgProcedure msg);

int bezk_convert_font(BezkContext* c, const char* cha_path, const char* out_path, const char* format, int bodysize);
int bezk_set_bodysize(BezkContext* c, int bodysize);
int bezk_set_format(BezkContext* c, const char* specifier);
// "be" or "zk" into dst (3 bytes); 1 when the specifier is invalid (dst "be").
int bezk_parse_format(char* dst, const char* specifier);
// Writes every glyph; the number of glyphs written into *written.
int bezk_write_glyphs(BezkContext* c, const char* cha_path, const char* out_path, int* written = nullptr);
int bezk_write_vtm(BezkContext* c, const char* vtm_path, int bodysize, const VtmHeaderLines* lines);

// Beside the import and called by nothing in the program: loads one glyph
// by index at bodysize 1000 as BE; and a MsgProcedure that prints a level-0
// text on standard output.
int bezk_load_single_glyph(BezkContext* c, int glyph);
void bezk_console_message(int level, const char* text);
