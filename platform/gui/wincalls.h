// Window calls of an editor's own windows: scrolling the kept pixels,
// scroll-bar state, mouse capture.
//
//   ScrollWindow(h, dx, dy)  moves the window's kept pixels by (dx, dy) and
//                            invalidates the strips uncovered (WM_PAINT
//                            draws them; they are not erased first); with
//                            a rectangle, only pixels inside it move.
//   SetScrollRange / SetScrollPos / GetScrollPos / SetScrollInfo / GetScrollInfo
//                            the state of a window's scroll bar (SB_HORZ,
//                            SB_VERT): the position is kept inside
//                            min .. max - (page ? page - 1 : 0).
//   SetCapture / ReleaseCapture / GetCapture
//                            every mouse message goes to the capturing window.
//   WM_SETREDRAW             (the default handling) turns drawing off and on.
//   orl::gui::BeepLog()      every MessageBeep type so far, for tests.
#pragma once

#include <vector>

#include "platform/gui/docview.h"

constexpr UINT SIF_RANGE = 0x1, SIF_PAGE = 0x2, SIF_POS = 0x4, SIF_DISABLENOSCROLL = 0x8,
               SIF_TRACKPOS = 0x10, SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

struct SCROLLINFO {
  UINT cbSize = sizeof(SCROLLINFO);
  UINT fMask = 0;
  int nMin = 0, nMax = 0;
  UINT nPage = 0;
  int nPos = 0, nTrackPos = 0;
};

BOOL ScrollWindow(HWND wnd, int dx, int dy, LPCRECT scroll = nullptr, LPCRECT clip = nullptr);
int SetScrollPos(HWND wnd, int bar, int pos, BOOL redraw = TRUE);
int GetScrollPos(HWND wnd, int bar);
BOOL SetScrollRange(HWND wnd, int bar, int minPos, int maxPos, BOOL redraw = TRUE);
BOOL GetScrollRange(HWND wnd, int bar, int* minPos, int* maxPos);
int SetScrollInfo(HWND wnd, int bar, const SCROLLINFO* info, BOOL redraw = TRUE);
BOOL GetScrollInfo(HWND wnd, int bar, SCROLLINFO* info);
HWND SetCapture(HWND wnd);
BOOL ReleaseCapture();
HWND GetCapture();

namespace orl::gui {
std::vector<UINT>& BeepLog();
}  // namespace orl::gui
