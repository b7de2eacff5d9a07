// The paste loader over arbitrary bytes: a clipboard block from any
// program. It must accept or refuse without reading past the block, and a
// refused block must leave the character as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "editor/chareditor/contour_clipboard.h"
#include "outside/molvar/molvar_edit.h"
#include "platform/core/msgbox.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static orl::MessageBoxRecorder quiet;
  // The block in a buffer of its own size, so that a read past it is seen.
  auto* copy = static_cast<std::uint8_t*>(std::malloc(size ? size : 1));
  if (size) std::memcpy(copy, data, size);
  std::span<const std::uint8_t> block(copy, size);

  ZKCharData work;
  work.m_leftLine = 20;
  work.m_rightLine = 620;
  std::int16_t kinds[] = {12, 13, 13, 13, 13};
  float xs[] = {100, 150, 150, 100, 100};
  float ys[] = {0, 0, 50, 50, 0};
  Molvar_AddContour(&work, kinds, xs, ys, 5);
  const unsigned before = work.PointCount();

  chared::PasteState st;
  st.step = 20;
  CharUndoHistory undo;
  SelectionBox box{};
  const auto status = chared::PasteContours(block, work, st, (size & 1) != 0, undo, box);
  if (status != chared::PasteStatus::kOk && (work.PointCount() != before || undo.Count() != 0)) std::abort();
  if (status == chared::PasteStatus::kOk && undo.Count() != 1) std::abort();
  std::free(copy);
  return 0;
}
