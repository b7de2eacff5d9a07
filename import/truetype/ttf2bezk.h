// The TrueType import: one TrueType font file becomes a BE or ZK record
// font, one character a glyph, numbered through a character layout table.
//
//   char format[3] = "be";
//   int r = ttf2bezk("DejaVuSans.ttf", "dejavu.be", "latin.cha", "dejavu.vtm", "dejavu.tfm",
//                    2048, format, cb);
//
// Result: 0 success; 1, 2, 3 the layout table cannot be read (ChaRead's
// status; 1 also for an empty path): every glyph is still converted, each
// numbered from its own character code; 2 'post', 3 'head', 4 'loca', 5
// 'maxp', 6 'hmtx', 7 'hhea', 8 'glyf', 9 'cmap' missing; 10 the target
// cannot be created or opened; 20 the layout table has no BrennoNum column;
// 50 no memory; a TtStatus (7000 range) of the font's open or of a table
// reader. Every failure is reported through the callback (level 0; may be
// null) with the texts of the table of results. The font's tables are all
// read before the target is touched: a damaged font creates no target and
// leaves an existing one as it was.
//
// Numbering: with a layout table, the BrennoNum of the row whose UNINum is
// the glyph's format-4 code, else whose QDNum is its format-0 code, else
// whose SJISNum is its format-2 code; a vertical form of a 'mort' pair takes
// the BrennoVNum of its base glyph's row; any other glyph the next number
// above the table's greatest BrennoNum. Without a table: the format-4 code
// (1..0xFFFE), else the format-0, else the format-2 code; a glyph with none
// takes, in glyph order, the next number no code uses, counting up from the
// highest code and wrapping to 1 after 65534. A glyph for which no number is
// left is refused with a message.
//
// units below 1 are taken as 15000; a format other than "zk" or "be" is
// replaced by "be" in the caller's buffer (at least 3 characters). A glyph
// whose outline cannot be read or converted, or whose write fails, is
// skipped with a message naming glyph and status; a last message counts
// the skipped glyphs.
//
// The glyphs are converted, improved and encoded by up to import_threads()
// threads (import/ordered_work.h) and stored in glyph order on the calling
// thread: the target and the messages are the same for any thread count.
//
// After a complete import (result 0) the TFM and then the VTM metrics
// files are written (ttf2tfm.h, ttf2vtm.h); an empty path asks for none.
#pragma once

#include "outside/contourcheck/records.h"

int ttf2bezk(const char* ttf_path, const char* target_path, const char* cha_path, const char* vtm_path,
             const char* tfm_path, int units, char* format, MsgProcedure cb);
