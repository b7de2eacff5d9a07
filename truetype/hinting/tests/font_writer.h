// Hinted TrueType fonts generated from the outlines of real fonts (see
// real_glyphs.h): every glyph prepared and encoded in the plain mode (or
// without hints), then written through the table builders with the plain
// cvt, prep and fpgm. Shared by the tests and the benchmark.
#pragma once

#include <string>
#include <vector>

#include "truetype/hinting/control_values.h"
#include "truetype/hinting/tests/real_glyphs.h"
#include "truetype/job/glyph_store.h"

namespace orl::truetype::testing {

constexpr int kUpem = 2048;
constexpr float kCto = 70.f;

// A stem named by a RELHORIZLINE or RELHORCURVE (dir 1), RELVERTLINE or
// RELVERTCURVE (dir 0) entry of a prepared glyph: its two TrueType points
// and its stem index.
struct NamedStem {
  int dir, moved, ref, stem;
};

struct GeneratedFont {
  RealFont font;
  std::vector<std::vector<NamedStem>> stems;  // per record
  ControlValueLists cv;
  std::vector<GlyphRecord> records;
  std::vector<unsigned> source;        // index into font.glyphs per record
  std::vector<std::string> failures;   // "name: status" of glyphs not converted
  ~GeneratedFont();
};

// Prepares and encodes every glyph of a loaded font (hinted: through the
// plain-mode control values; otherwise the hint lists are dropped).
void generate_glyphs(GeneratedFont& g, bool hinted);

// The font through the table builders; the records pass to the builders'
// store (their glyph data is then owned there). `by_gid` gets per glyph
// index the position of the record (-1 for glyphs the builders add).
// The first non-zero status of a builder or the writer, else 0.
int write_generated_font(GeneratedFont& g, const std::string& path, bool hinted, std::vector<int>& by_gid);

}  // namespace orl::truetype::testing
