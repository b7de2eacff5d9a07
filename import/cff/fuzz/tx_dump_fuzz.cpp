// Any text through the three parsers of tx's output: the font information
// first (it sizes the glyph table), then the same bytes as a path dump and
// as a metrics dump. The first byte picks name-keyed or CID-keyed glyphs and
// a glyph count, so that glyph records get past the range check.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "import/cff/tx_dump.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  orl::cff::TxFont font;
  orl::cff::parse_tx_info(text, font.info);
  font.info.cid_keyed = (data[0] & 0x80) != 0;
  font.info.n_glyphs = data[0] & 0x7F;
  orl::cff::parse_tx_paths(text, font);
  orl::cff::TxFont metrics;
  metrics.info = font.info;
  orl::cff::parse_tx_metrics(text, metrics);
  return 0;
}
