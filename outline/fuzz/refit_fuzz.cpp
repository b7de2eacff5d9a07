// Arbitrary BE characters through the conversion's BE to ZK labelling with
// its refit check (RefitLabelling): labelling, the ZK to BE fit of its
// result, the measuring both ways and the relabelling. Input bytes: per
// point a code byte and two 16-bit coordinates (little-endian); a code byte
// of 12 starts a contour, 14 is a control point.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fontfiles/char_record.h"
#include "outline/refit_labelling.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr int kCapacity = 3000;
  constexpr int kDirWords = 1000;
  static orl::outline::RefitLabelling labelling(kCapacity, kDirWords);
  std::vector<std::int16_t> codes, zc(kCapacity), dir(kDirWords);
  std::vector<float> x, y, zx(kCapacity), zy(kCapacity);
  for (std::size_t i = 0; i + 5 <= size && codes.size() < 400; i += 5) {
    std::int16_t code = static_cast<std::int16_t>(12 + data[i] % 4);
    if (codes.empty()) code = 12;
    codes.push_back(code);
    x.push_back(static_cast<float>(static_cast<std::int16_t>(data[i + 1] | data[i + 2] << 8)));
    y.push_back(static_cast<float>(static_cast<std::int16_t>(data[i + 3] | data[i + 4] << 8)));
  }
  if (codes.empty()) return 0;
  int n = static_cast<int>(codes.size()), dcap = kDirWords, st = 0;
  pack_contour_directory(codes.data(), x.data(), y.data(), &n, dir.data(), &dcap, &st);
  if (st != 0) return 0;
  int count = 0;
  labelling.label(dir.data(), codes.data(), x.data(), y.data(), 1.0f, zc.data(), zx.data(), zy.data(), kCapacity,
                  count);
  return 0;
}
