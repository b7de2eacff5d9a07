/*
 * Obtains and releases the global-memory blocks behind a BeWorkBuffers as one set, so a caller
 * sees either full capacities or nothing but nulls and zeros.
 */
#include "platform/core/be_work_buffers.h"

#include <cstddef>

#include "platform/core/winmem.h"

namespace {

template <typename T>
bool take_block(T** out, std::size_t elements) {
  HGLOBAL h = GlobalAlloc(GHND, elements * sizeof(T));
  if (h == nullptr) return false;
  void* p = GlobalLock(h);
  if (p == nullptr) {
    GlobalFree(h);
    return false;
  }
  *out = static_cast<T*>(p);
  return true;
}

}  // namespace

bool free_locked_block(const void* p) {
  HGLOBAL h = GlobalHandle(p);
  if (h == nullptr) return false;
  // A handle can be locked more than once, and GlobalUnlock stays true while locks remain, so the
  // loop runs the count down before the block is freed.
  while (GlobalUnlock(h)) {
  }
  GlobalFree(h);
  return true;
}

bool allocate_be_work_buffers(BeWorkBuffers* b) {
  using namespace orl::be_buffers;
  *b = BeWorkBuffers{};
  // The && chain stops at the first failure, and since *b was reset above, the pointers not
  // reached are still null and the release skips them.
  bool ok = take_block(&b->font, kFontWords) && take_block(&b->char_header, kHeaderSlots) &&
            take_block(&b->directory, kDirectoryWords) && take_block(&b->point_data, kPointDataWords) &&
            take_block(&b->kinds, kPoints) && take_block(&b->x, kPoints) && take_block(&b->y, kPoints);
  if (!ok) {
    release_be_work_buffers(b);
    return false;
  }
  b->font_capacity = kFontWords;
  b->char_header_capacity = kHeaderSlots;
  b->directory_capacity = kDirectoryWords;
  b->point_data_capacity = kPointDataWords;
  b->point_capacity = kPoints;
  return true;
}

void release_be_work_buffers(BeWorkBuffers* b) {
  auto drop = [](auto** p) {
    if (*p != nullptr) free_locked_block(*p);
    *p = nullptr;
  };
  drop(&b->font);
  drop(&b->char_header);
  drop(&b->directory);
  drop(&b->point_data);
  drop(&b->kinds);
  drop(&b->x);
  drop(&b->y);
  b->font_capacity = b->char_header_capacity = b->directory_capacity = b->point_data_capacity = 0;
  b->point_capacity = 0;
}
