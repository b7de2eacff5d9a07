// Working characters as damaged fonts give them (point counts beyond the
// blocks, blocks of any size, any kinds and coordinates) through the
// paint's reading of the last contour: no input may crash or read outside a
// block, and the indices given lie inside the blocks.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "editor/chareditor/open_contour.h"
#include "platform/core/winmem.h"

namespace {

HGLOBAL Block(const std::uint8_t*& data, std::size_t& size, std::size_t bytes) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  const std::size_t n = std::min(bytes, size);
  if (n > 0 && h != nullptr) {
    std::memcpy(GlobalLock(h), data, n);
    GlobalUnlock(h);
  }
  data += n, size -= n;
  return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  ZKCharData ch;
  ch.m_header[ZKCharData::kPointCount] = static_cast<std::uint16_t>(data[0] | data[1] << 8);
  const std::size_t kinds = data[2] % 64, xs = data[3] % 64, ys = data[4] % 64;
  const bool dropOne = data[5] & 1;
  data += 6, size -= 6;
  ch.m_hKind = Block(data, size, kinds * 2);
  ch.m_hX = Block(data, size, xs * 4);
  ch.m_hY = dropOne ? nullptr : Block(data, size, ys * 4);
  const chared::LastContour r = chared::FindLastContour(ch);
  if (r.last >= 0 && (static_cast<std::size_t>(r.last) >= kinds || static_cast<std::size_t>(r.last) >= xs)) std::abort();
  if (r.first > r.last) std::abort();
  return 0;
}
