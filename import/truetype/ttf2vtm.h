// The VTM metrics file of an imported TrueType font: the font-wide values
// of head, OS/2, hhea, name and post, glyph 0's advance (NotdefWidth) and
// the heights of 'H', '5', 'x' and '_' (CapHeight and XHeight are the OS/2
// table's where one of version 2 on states them), scaled to the body size,
// as 62 keyword lines from "StartFontMetrics" to "EndFontMetrics".
//
//   int st = 0;
//   ttf2vtm(font, "dejavu.vtm", 15000, cb, &st);   // st 1: cannot be written
//
// Scaled values are rounded half away from zero from the integer font
// value times f = body / unitsPerEm (body below 1: 15000; a font without
// 'head', or with unitsPerEm 0, counts 2048 units). Names are the records
// of platform 3, encoding 1, language 1033 only, bytes of 0x80 or above
// written as blanks. A missing table leaves its lines out (with a warning);
// a table its reader rejects ends the file after "StartFontMetrics" with
// ">>> ERROR: during processing ! (<status>)".
//
// An existing file at `path` is kept: the file written is "<path>_1" (the
// report names both, and says so when that one is overwritten). The text
// ends its lines with LF and replaces the target only when complete.
// Reports go through the callback at level 0 (may be null).
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "import/sfnt/sfnt_file.h"
#include "import/sfnt/tt_tables.h"
#include "outside/contourcheck/records.h"

void ttf2vtm(const SfntFile* f, const char* path, int body, MsgProcedure cb, int* status);

// One line "<key> <text>" for every selected record with this name ID, in
// table order, appended to `out`.
void write_name_entry(const NameTable* t, int name_id, const char* key, std::string& out);
// copy_name_entry, the text of one record, is in import/sfnt/tt_tables.h.
