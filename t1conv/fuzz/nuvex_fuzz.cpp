// Whole conversions of arbitrary font files: the bytes are written as the
// Type 1 file and converted into a scratch BE font with a metrics file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "t1conv/nuvex.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string base = "/tmp/nuvex_fuzz_" + std::to_string(::getpid());
  const std::string font = base + ".pfb", be = base + ".be", metrics = base + ".txt";
  std::FILE* f = std::fopen(font.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  char layout[] = "/nonexistent/nuvex_layout.cha";
  int status = 0;
  nuvex(be.c_str(), font.c_str(), metrics.c_str(), layout, 1000, &status);
  std::remove(be.c_str());
  std::remove(metrics.c_str());
  return 0;
}
