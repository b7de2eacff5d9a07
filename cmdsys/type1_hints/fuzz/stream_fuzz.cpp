// Arbitrary bytes as an external byte stream: the decoder must stay within
// the stream's length and the point count, whatever the bytes say.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "cmdsys/type1_hints/hint_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  // First two bytes: the point count; then the stream itself, whose own
  // length word is believed only as far as the bytes reach.
  const int n = (data[0] | (data[1] << 8)) % 600;
  const std::uint8_t* s = data + 2;
  const std::size_t len = size - 2;
  std::vector<std::uint8_t> stream(s, s + len);  // exactly the bytes: reads past them are caught
  std::int32_t length = static_cast<std::int32_t>(len);
  if (len >= 2) {
    std::int32_t stored = stream[0] | (stream[1] << 8);
    if (stored < length) length = stored;
  }
  std::vector<orl::type1::HintPoint> out(static_cast<std::size_t>(n));
  orl::type1::UnpackState st;
  orl::type1::unpack_outline_points(stream.data(), out.data(), st, n, 4, length);
  return 0;
}
