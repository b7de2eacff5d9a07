// The charstring decoder on fuzzed charstrings and Subrs: the input is
// split at 0xFF 0xFE 0xFD markers; the first piece is the glyph, the
// others Subrs 0, 1, 2, ... (and a second glyph for seac, standard code 65).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "t1conv/glyph_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::vector<std::uint8_t>> pieces(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (i + 2 < size && data[i] == 0xFF && data[i + 1] == 0xFE && data[i + 2] == 0xFD) {
      pieces.emplace_back();
      i += 2;
      continue;
    }
    pieces.back().push_back(data[i]);
  }
  Type1Font font;
  for (std::size_t k = 1; k < pieces.size(); ++k)
    font.subrs.push_back({pieces[k].data(), static_cast<std::int32_t>(k - 1),
                          static_cast<std::int32_t>(pieces[k].size())});
  for (int g = 0; g < 2; ++g) {
    Type1CharString cs{};
    std::vector<std::uint8_t>& p = pieces[g == 0 ? 0 : pieces.size() - 1];
    cs.data = p.data();
    cs.length = static_cast<std::int32_t>(p.size());
    std::snprintf(cs.name, sizeof cs.name, g == 0 ? "g" : "A");
    cs.std_code = static_cast<std::int16_t>(g == 0 ? -1 : 65);
    font.charstrings.push_back(cs);
  }
  NuvexGlyph out;
  nuvex_decode_glyph(font, 0, out);
  return 0;
}
