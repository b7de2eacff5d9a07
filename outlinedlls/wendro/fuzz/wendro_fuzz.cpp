// Fuzz target: the input is a BE font file; Wendro checks it, then checks
// and corrects it into a target font.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "outlinedlls/wendro/wendro.h"

namespace {
void ignore(int, const char*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string base = "/tmp/orl_wendro_fuzz_" + std::to_string(::getpid());
  const std::string source = base + "_s.be", target = base + "_t.be";
  std::FILE* f = std::fopen(source.c_str(), "wb");
  if (f == nullptr) return 0;
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
  int status = 0;
  char* messages[] = {const_cast<char*>("unused"), const_cast<char*>("write failed: %d")};
  for (int write : {0, 1})
    Wendroier(source.c_str(), target.c_str(), "Fuzz", 3, 1, 1, 5, 10, 0, write, &status, messages, ignore);
  std::remove(source.c_str());
  std::remove(target.c_str());
  return 0;
}
