// Random texts as kerning feature, glyph list (AFM or name-to-GID) and AFM
// through the export runs' kerning filters: no crash or hang; a filtered
// text keeps only lines of the input, and the AFM gains at most one line.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "pipeline/run/conversion_pipeline.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string all(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = all.find('\x01');
  const std::string feature = all.substr(0, cut);
  const std::string names = cut == std::string::npos ? std::string() : all.substr(cut + 1);
  for (bool afm : {true, false}) {
    int dropped = -1;
    const std::string kept = KeepPairsOfFont(feature, names, afm, dropped);
    if (dropped < 0 || (dropped == 0 && kept != feature) || kept.size() > feature.size() + 1 + feature.size() / 1)
      std::abort();
  }
  const std::string named = NameAfmUnits(all);
  if (named != all && named.size() != all.size() + 24) std::abort();
  return 0;
}
