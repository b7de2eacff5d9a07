// Typefaces made by the suite's own chain, as the conversion pipeline makes
// them before a TrueType export: a TrueType font subset by fontTools to a
// range of characters, imported by ttf2bezk into a BE font at 15000 units
// (with its VTM, in the same units), converted to ZK and hinted by zi1 into
// a ZI typeface; a
// Type 1 font imported into a BE font at 15000 units and hinted by bezb
// into a ZB typeface. Both runs use the pipeline's group and command files
// (cmdsys/hinting/tests/hint_run.h): letters numbered A-Z from 101, a-z
// from 301, every other glyph from 2001 in code order.
//
// The outputs are kept under the build folder, named by a key of the inputs
// (source font, character range, command file, test program), so the
// tests of one build share one run per font.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orl::truetype::testing {

struct ChainRow {
  std::uint32_t number;  // the character number of the import's layout table
  int code;              // its Unicode value (0 for none)
  std::string name;      // the source's glyph name
  unsigned gid;          // the source's glyph
};

struct ChainFont {
  std::string typeface;  // the ZI or ZB typeface
  std::string vtm;       // the import's VTM ("" for a Type 1 source)
  std::string source;    // the font the typeface was made of (the subset)
  int upem = 0;          // its units per em
  std::vector<ChainRow> rows;  // the import's layout rows (codes of the BMP)
};

// ttf2bezk, BE to ZK, zi1. `unicodes` as fontTools' subsetter takes it
// ("U+0020-017E,U+02C6"). False, the reason in why, when a step fails.
bool truetype_chain(const std::string& name, const std::string& ttf, const std::string& unicodes, ChainFont& out,
                    std::string& why);

// The Type 1 import into BE at 15000 units, bezb.
bool type1_chain(const std::string& name, const std::string& pfb, ChainFont& out, std::string& why);

}  // namespace orl::truetype::testing
