/*
 * Moves contours between the working character and the system clipboard. Copy and Cut serialize
 * the selection into a global memory block and hand it to the clipboard, and Cut deletes the
 * contours only after that succeeded. Paste locks the clipboard's block and lets PasteContours
 * check and merge the bytes while the clipboard is still open. Pasting in place is the same path
 * with a flag set in the shared PasteState.
 */
#include "editor/chareditor/contour_clipboard_commands.h"

#include <span>

#include "outside/molvar/molvar_edit.h"
#include "platform/core/memfile.h"
#include "platform/core/msgbox.h"
#include "platform/core/resources.h"
#include "platform/core/winmem.h"
#include "platform/gui/clipboard.h"
#include "platform/gui/wnd.h"

namespace chared {

namespace {

// The editor's own clipboard texts (the program's table may override them).
const orl::StringTableRegistration kStrings("glimret_chareditor", orl::ModuleKind::Library,
                                            {{kStrClipboardOpenFailed, "Failed to open Clipboard!"},
                                             {kStrClipboardDataFailed, "Failed to get Clipboard data!"}});

// The selection as a movable shareable block; null when it cannot be made.
HGLOBAL SelectionBlock(ZKCharData& work) {
  // SetClipboardData requires movable memory.
  CSharedFile file(GMEM_MOVEABLE | GMEM_DDESHARE, 4096);
  try {
    CArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete, 4096);
    SerializeSelection(ar, work);
    // With bNoFlushOnDelete the destructor writes nothing, so the buffered bytes must be flushed
    // here.
    ar.Flush();
    ar.Close();
  } catch (const CArchiveException&) {
    return nullptr;
  }
  // Detaching passes the block to the caller; otherwise the file would free it on leaving.
  return file.Detach();
}

// Puts the block under the format; false (block freed) when the clipboard
// cannot be opened.
bool Place(HWND owner, HGLOBAL block) {
  if (block == nullptr) return false;
  if (!OpenClipboard(owner)) {
    // The clipboard never took the block, so it is still ours to free.
    GlobalFree(block);
    AfxMessageBox(kStrClipboardOpenFailed);
    return false;
  }
  // After success the system owns the block, and it must not be freed here.
  const bool ok = SetClipboardData(ContourClipboardFormat(), block) != nullptr;
  CloseClipboard();
  return ok;
}

}  // namespace

UINT ContourClipboardFormat() {
  static const UINT format = RegisterClipboardFormat(kContourClipboardFormat);
  return format;
}

bool CanCopyContours(ZKCharData& work) { return Molvar_HasContourSelected(&work) != 0; }

bool CanPasteContours() { return IsClipboardFormatAvailable(ContourClipboardFormat()) != 0; }

bool CopyContours(HWND owner, ZKCharData& work, PasteState& state) {
  state.count = 0;
  return Place(owner, SelectionBlock(work));
}

bool CutContours(HWND owner, ZKCharData& work, PasteState& state, CharUndoHistory& undo, const SelectionBox& box) {
  (void)state;  // Cut keeps the paste counter
  if (!Place(owner, SelectionBlock(work))) return false;
  return DeleteSelectedContours(work, undo, box);
}

bool PasteContoursFromClipboard(HWND owner, ZKCharData& work, PasteState& state, CharUndoHistory& undo,
                                const SelectionBox& box) {
  if (!OpenClipboard(owner)) {
    // PasteContours, which normally clears the flag, is not reached on this path.
    state.inPlace = false;
    AfxMessageBox(kStrClipboardOpenFailed);
    return false;
  }
  // Stays in force when the clipboard has no block of the format, so that case ends in the same
  // message.
  PasteStatus status = PasteStatus::kBadData;
  if (HGLOBAL h = GetClipboardData(ContourClipboardFormat())) {
    const auto* p = static_cast<const std::uint8_t*>(GlobalLock(h));
    // A failed lock gives an empty span, which the stream check rejects as too short.
    const std::size_t size = p != nullptr ? GlobalSize(h) : 0;
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    status = PasteContours(std::span<const std::uint8_t>(p, size), work, state, shift, undo, box);
    if (p != nullptr) GlobalUnlock(h);
  }
  state.inPlace = false;
  CloseClipboard();
  if (status != PasteStatus::kOk) {
    AfxMessageBox(kStrClipboardDataFailed);
    return false;
  }
  return true;
}

bool PasteContoursInPlace(HWND owner, ZKCharData& work, PasteState& state, CharUndoHistory& undo,
                          const SelectionBox& box) {
  state.inPlace = true;
  const bool ok = PasteContoursFromClipboard(owner, work, state, undo, box);
  state.inPlace = false;
  return ok;
}

}  // namespace chared
