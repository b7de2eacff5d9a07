// Arbitrary bytes as a composite file of Merge Composites, and split at the
// first two line ends as the dialog's base list, composite list and accent:
// every composite taken has a composite, a base and at least one component
// in 1..65535, and every skipped line is named in a message line of bounded
// length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "editor/app/batch_changes.h"

namespace {
void Check(const glimret::batch::CompositeInput& in) {
  for (const auto& c : in.composites) {
    if (c.number < 1 || c.number > 65535 || c.base < 1 || c.base > 65535 || c.components.empty()) std::abort();
    for (int n : c.components)
      if (n < 1 || n > 65535) std::abort();
  }
  for (const std::string& s : in.skipped)
    if (s.size() > 300) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Check(glimret::batch::ParseCompositeFile(text));
  const std::size_t a = text.find('\n');
  const std::size_t b = a == std::string::npos ? std::string::npos : text.find('\n', a + 1);
  const std::string bases = text.substr(0, a);
  const std::string composites = a == std::string::npos ? std::string() : text.substr(a + 1, b - a - 1);
  const int accent = b == std::string::npos ? 776 : std::atoi(text.substr(b + 1, 6).c_str());
  Check(glimret::batch::ParseCompositeLists(bases, composites, accent));
  return 0;
}
