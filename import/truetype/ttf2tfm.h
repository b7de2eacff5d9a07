// The TFM metrics file of an imported TrueType font: an AFM-like text with
// a header of font-wide values, one "C" line per encoded glyph and the
// "KPX" pairs of the font's 'kern' table, glyphs named through a layout
// table (PSName by UNINum) or as "UNI%04x" of their code.
//
//   int st = 0;
//   ttf2tfm(font, "dejavu.tfm", "latin.cha", cb, &st);   // st 1: not written
//
// All lengths are in font units: the header values too (the "Comment
// UnitsPerEm" line gives the units), so a kerning reader can take every
// number in one unit. Character lines are written only when the layout
// table supplies the names. The "_1" rule for an existing file and the
// reports are those of ttf2vtm; the text is LF-ended and replaces the
// target only when complete. Status 0, or 1 when the file cannot be
// written or the font has no format-4 character map.
//
// Settings (process-wide): the copyright comment (null, the default: the
// font's name ID 0 of platform 3, encoding 1, language 1033, its line
// breaks as blanks) and the clock of the creation date (null: time()).
#pragma once

#include <ctime>

#include "import/sfnt/sfnt_file.h"
#include "outside/contourcheck/records.h"

void ttf2tfm(const SfntFile* f, const char* path, const char* cha_path, MsgProcedure cb, int* status);

void ttf2tfm_set_copyright(const char* text);
void ttf2tfm_set_clock(std::time_t (*now)());
