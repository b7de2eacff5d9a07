// Fuzzes the Type 1 reader on arbitrary file contents: PFB unwrapping, the
// hex and binary eexec sections, the entry scan, /FontMatrix and the AFM
// header. Every stored entry must lie inside the buffer.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "import/type1/type1_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size < 20 || size > (1u << 20)) return 0;
  std::vector<std::uint8_t> data(bytes, bytes + size);
  const long length = static_cast<long>(size);
  if (unwrap_pfb(data.data(), length) != 0) return 0;
  data[size - 1] = 0;
  Type1Font font;
  if (read_type1_dictionaries(data.data(), length, &font) == 0) {
    const std::uint8_t* lo = data.data();
    const std::uint8_t* hi = lo + size;
    for (auto& s : font.subrs)
      if (s.data < lo || s.data + s.length > hi || s.length < 0) std::abort();
    for (auto& c : font.charstrings)
      if (c.data < lo || c.data + c.length > hi || c.length < 0 || c.name[31] != 0) std::abort();
  }
  double m[6];
  read_font_matrix(data.data(), length, &m[0], &m[1], &m[2], &m[3], &m[4], &m[5]);
  static const std::string afm = "/tmp/type1_reader_fuzz." + std::to_string(::getpid()) + ".afm";
  write_type1_afm(afm.c_str(), data.data(), length, 1000);
  return 0;
}
