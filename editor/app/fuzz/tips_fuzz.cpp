// Arbitrary bytes as "tips.txt": the next-tip search ends on every input
// (also one without a single tip line) within one wrap.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "editor/app/tips.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> copy(data, data + size);
  std::FILE* f = fmemopen(copy.empty() ? nullptr : copy.data(), copy.size(), "r");
  if (f == nullptr) return 0;
  std::string tip;
  for (int i = 0; i < 8; ++i)
    if (glimret::ReadNextTip(f, tip) != glimret::TipRead::kTip) break;
  std::fclose(f);
  return 0;
}
