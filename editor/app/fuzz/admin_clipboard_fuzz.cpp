// Arbitrary bytes as a clipboard block of the font administration windows
// ("REZazoZevar" and "ZKFontAdmin" carry the same data): the reader never
// reads past the block, refuses absurd counts, and what it accepts stores
// back to the same data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "editor/app/admin_clipboard.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> copy(data, data + size);
  glimret::AdminClipData d;
  if (!glimret::LoadClipData(std::span<const std::uint8_t>(copy.data(), copy.size()), &d)) return 0;
  if (d.numbers.size() > 256) std::abort();
  const std::vector<std::uint8_t> again = glimret::StoreClipData(d);
  glimret::AdminClipData e;
  if (!glimret::LoadClipData(again, &e) || e.numbers != d.numbers || e.fontPath != d.fontPath ||
      e.layoutPath != d.layoutPath)
    std::abort();
  return 0;
}
