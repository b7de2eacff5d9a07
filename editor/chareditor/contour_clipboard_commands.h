// The contour clipboard commands of the character editor on the window
// platform's clipboard: Copy (57634), Cut (57635) and Paste (57637) of whole
// selected contours under the registered format "ZKCharacter" (a MIME type
// of its own, so the data crosses processes). The stream and its checks are
// in contour_clipboard.h; the view calls these from its handlers and
// refreshes its painting and the Char Info bar after a true return.
//
// Messages: string 113 "Failed to open Clipboard!" when the clipboard
// cannot be opened (Copy, Cut, Paste); string 114 "Failed to get Clipboard
// data!" when Paste finds no block of the format or the block fails the
// checks (then nothing has changed, no undo step was taken).
//
// Cut places the data on the clipboard first and deletes the selected
// contours only after that worked, in one undo step; when the clipboard
// cannot be opened the character keeps them.
#pragma once

#include "editor/chareditor/contour_clipboard.h"
#include "platform/gui/wintypes.h"

namespace chared {

// The registered format (the same id for every editor of the process).
UINT ContourClipboardFormat();

// Enabling: Copy and Cut when a whole contour is selected; Paste when the
// clipboard offers the format.
bool CanCopyContours(ZKCharData& work);
bool CanPasteContours();

// Copy: the paste counter back to 0, the selected contours on the
// clipboard (added to what it holds, without emptying it). True when the
// data was placed.
bool CopyContours(HWND owner, ZKCharData& work, PasteState& state);
// Cut: as Copy without touching the counter, then the selection deleted
// (one undo step). True when the contours were placed and deleted.
bool CutContours(HWND owner, ZKCharData& work, PasteState& state, CharUndoHistory& undo, const SelectionBox& box);
// Paste: the block of the format checked and added (Shift held, read from
// the keyboard state, pastes in place). True when the contours were added.
bool PasteContoursFromClipboard(HWND owner, ZKCharData& work, PasteState& state, CharUndoHistory& undo,
                                const SelectionBox& box);
// Command 32786: a paste without offset (the in-place flag set for it).
bool PasteContoursInPlace(HWND owner, ZKCharData& work, PasteState& state, CharUndoHistory& undo,
                          const SelectionBox& box);

}  // namespace chared
