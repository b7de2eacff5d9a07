// Real fonts hinted by zi1, as the conversion pipeline hints them: the
// glyph dump of a font (fontTools) written as a BE record font numbered for
// the pipeline's group files, converted to ZK at 15000 units, hinted by a
// zi1 run with the pipeline's command and group files; the ZI target read
// back into a RealFont (the ZI characters with their hint lists, the
// typeface's stem and height lists, the source outline flattened at 15000
// units). The ZI target is kept under the build folder, named by a key of
// the inputs (glyph dump, command files, test program), so the tests of one
// build share one zi1 run per font.
#pragma once

#include <string>

#include "truetype/hinting/tests/real_glyphs.h"

namespace orl::truetype::testing {

// `font` names a glyph dump of the test build ("DejaVuSans",
// "LiberationSans", "lmr10") made of the font file at `path` (its glyphs'
// characters are read from there); `body` is its units per em; the first
// `limit` glyphs of the dump are read (zi1 hints them all). False (the reason
// in why) when a step fails.
bool load_zi1_font(const std::string& font, const std::string& path, int body, RealFont& out, std::string& why,
                   unsigned limit = 0xFFFFFFFFu);

}  // namespace orl::truetype::testing
