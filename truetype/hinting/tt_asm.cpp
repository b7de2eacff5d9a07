/*
 * Encodes numbers as TrueType push instructions and copies ready-made bytes, both into a caller's
 * buffer with a limit. TtAsm::push runs emit_push on a temporary buffer and appends the result to
 * its program.
 */
#include "truetype/hinting/tt_asm.h"

#include <cstring>

namespace orl::truetype {

namespace {
bool is_word(std::int32_t v) { return v < 0 || v > 255; }
}  // namespace

int emit_push(const std::int32_t* values, int count, std::uint8_t* buffer, int limit, int& length) {
  if (count <= 0) return 0;
  if (length >= limit) return kOpcodeBufferFull;
  int i = count - 1;
  // {1, 2, 300} is read from the back: 300 gives B8 01 2C, then 2 and 1 share B1 02 01, leaving 1
  // on top.
  while (i >= 0) {
    // One run: values of the same kind, going towards the front.
    const bool word = is_word(values[i]);
    int n = 0;
    while (i - n >= 0 && n < 255 && is_word(values[i - n]) == word) ++n;
    // This counts values, not bytes. A byte run of up to 8 that does not fit fails here, while
    // longer or word runs can pass and fail the size test.
    if (length + n >= limit) return kValueStoreFull;
    const int header = n <= 8 ? 1 : 2;
    const int size = header + n * (word ? 2 : 1);
    if (length + size > limit) return kOpcodeBufferFull;
    std::uint8_t* p = buffer + length;
    if (n <= 8) {
      *p++ = static_cast<std::uint8_t>((word ? byte(Op::PUSHW) : byte(Op::PUSHB)) + n - 1);
    } else {
      *p++ = word ? byte(Op::NPUSHW) : byte(Op::NPUSHB);
      *p++ = static_cast<std::uint8_t>(n);
    }
    for (int k = 0; k < n; ++k) {
      const std::int32_t v = values[i - k];
      if (word) {
        const auto u = static_cast<std::uint16_t>(v);
        *p++ = static_cast<std::uint8_t>(u >> 8);
        *p++ = static_cast<std::uint8_t>(u);
      } else {
        *p++ = static_cast<std::uint8_t>(v);
      }
    }
    length += size;
    i -= n;
  }
  return 0;
}

int emit_bytes(const std::uint8_t* bytes, int count, std::uint8_t* buffer, int limit, int& length) {
  if (count <= 0) return 0;
  if (length + count > limit) return kOpcodeBufferFull;
  std::memcpy(buffer + length, bytes, static_cast<std::size_t>(count));
  length += count;
  return 0;
}

TtAsm& TtAsm::push(std::span<const std::int32_t> values) {
  // Room for the worst case: every value a word with a header byte.
  std::vector<std::uint8_t> tmp(values.size() * 3 + 4);
  int len = 0;
  // The result can be ignored: a lone word takes 3 bytes, the worst case per value, and the 4
  // spare bytes keep both limits out of reach.
  emit_push(values.data(), static_cast<int>(values.size()), tmp.data(), static_cast<int>(tmp.size()), len);
  code_.insert(code_.end(), tmp.begin(), tmp.begin() + len);
  return *this;
}

}  // namespace orl::truetype
