// Uldren over arbitrary bytes: parsed as an EPS file (plain and behind a
// DOS-EPS header) and put into a character. Nothing may crash or hang, and
// no outline may pass the point limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "outside/uldren/uldren.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  uldren::Outline o = uldren::ParseEps(bytes, 15000);
  if (o.kinds.size() > static_cast<std::size_t>(uldren::kMaxPoints)) std::abort();
  long sum = 0;
  for (int c : o.counts) sum += c;
  if (sum != static_cast<long>(o.kinds.size())) std::abort();
  ZKCharData ch;
  uldren::FillCharacter(o, &ch);
  return 0;
}
