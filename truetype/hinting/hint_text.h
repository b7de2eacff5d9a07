// The editable hint text of a glyph in the editable-source mode: one line
// of high-level hinting commands per hint (anchors, links and distances in
// y, then x, then the side bearings), each ended by a carriage return,
// closed by "Smooth()\r" and padded to an even length with one more CR.
//
//   int st = build_glyph_hint_text(cv, ch, record);   // record.talk, record.talk_length
//
// Point numbers are TrueType numbers; N and M are the left side bearing
// and advance width phantom points. CVT numbers follow the source layout
// of control_values.h (heights 0..27, stems from 65) and the glyph class
// in record.char_class. A character without hint lists or points gets no
// text and leaves the record untouched; otherwise the record's instruction
// size and stack need are set to 0 and its text (std::malloc, owned by the
// record) replaced. 0, or 7002 when memory runs out. The text grows as
// needed; the character's stem lists are left sorted.
#pragma once

#include <string>

#include "fontfiles/zi_char.h"
#include "truetype/hinting/control_values.h"
#include "truetype/job/glyph_store.h"

namespace orl::truetype {

int build_glyph_hint_text(const ControlValueLists& cv, ZiChar& ch, GlyphRecord& record);

// The text itself (unpadded, empty when none) for a glyph of class `cls`.
std::string glyph_hint_text(const ControlValueLists& cv, ZiChar& ch, int cls);

}  // namespace orl::truetype
