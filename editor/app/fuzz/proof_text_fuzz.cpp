// Arbitrary bytes as a proof text in both text modes: the first byte picks
// the mode; the numbers stored never exceed one entry a byte, every number
// fits five digits, and text mode stores only table numbers and -1.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "editor/app/proof_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool numbers = (data[0] & 1) != 0;
  const char* text = reinterpret_cast<const char*>(data + 1);
  const std::size_t n = size - 1;
  std::vector<int> out;
  if (numbers) {
    if (glimret::ConvertProofNumbers(text, n, out) == glimret::ProofConversion::kOk)
      for (int v : out)
        if (v < -1 || v > 99999) std::abort();
  } else {
    // A table of the capital letters: A = 101, B = 102, ...
    glimret::ConvertProofBytes(text, n, [](unsigned c) { return c >= 'A' && c <= 'Z' ? 101 + int(c - 'A') : -1; },
                               out);
    for (int v : out)
      if (v != -1 && (v < 101 || v > 126)) std::abort();
  }
  if (out.size() > glimret::kProofTextLimit + 1) std::abort();
  return 0;
}
