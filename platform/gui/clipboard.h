// The clipboard on QClipboard, with registered formats.
//
//   UINT fmt = RegisterClipboardFormat("ZKFontAdmin");
//   if (OpenClipboard(wnd)) {
//     EmptyClipboard();
//     SetClipboardData(fmt, sharedFile.Detach());   // the clipboard owns the block
//     CloseClipboard();                             // published here
//   }
//   ...
//   if (IsClipboardFormatAvailable(fmt) && OpenClipboard(wnd)) {
//     HGLOBAL h = GetClipboardData(fmt);            // owned by the clipboard
//     CSharedFile f; f.SetHandle(h, FALSE); ... f.Detach();
//     CloseClipboard();
//   }
//
// A registered format is the MIME type "application/x-orl-clipboard-<name>"
// (the name as given), so data placed by one process is found by another
// that registers the same name (under xcb the X selection carries it). The
// same name always gives the same id (0xC000 and up); CF_TEXT is text/plain.
//
// Only one window holds the clipboard open at a time: OpenClipboard fails
// while it is open. Data set between EmptyClipboard and CloseClipboard
// replaces the clipboard's contents on CloseClipboard (set without
// EmptyClipboard, it is added to what is there). Blocks given to
// SetClipboardData belong to the clipboard from then on; blocks from
// GetClipboardData stay valid until the clipboard is next opened or emptied
// and must not be freed by the caller.
#pragma once

#include <string>

#include "platform/core/winmem.h"
#include "platform/gui/wintypes.h"

constexpr UINT CF_TEXT = 1;

UINT RegisterClipboardFormat(LPCTSTR name);
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
HGLOBAL SetClipboardData(UINT format, HGLOBAL block);
HGLOBAL GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);

namespace orl::gui {
// The MIME type of a clipboard format ("" for an unknown one).
std::string ClipboardMimeType(UINT format);
}  // namespace orl::gui
