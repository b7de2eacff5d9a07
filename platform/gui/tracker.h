// Rectangle trackers: a rectangle with handles that the user moves and
// sizes with the mouse.
//
//   CRectTracker   m_rect (client coordinates of the window it is used in),
//                  m_nStyle (border and handle style), m_sizeMin, m_nHandleSize.
//     Draw         the border (solid, dotted or hatched) and the handles
//                  (inside or outside the rectangle).
//     HitTest      which handle (or the middle) a client point is on.
//     SetCursor    from a WM_SETCURSOR handler: the sizing cursor of the
//                  handle under the mouse (TRUE when it set one).
//     Track        from a button-down handler: when the press is on the
//                  rectangle, follows the mouse modally until the left
//                  button is released, moving the rectangle or the pressed
//                  handle's edges; the release (and every move meanwhile)
//                  is consumed, so the window never sees them. Escape or the
//                  right button cancels and restores the rectangle. TRUE when
//                  the tracking ended with the release and the rectangle
//                  differs from the one before.
//     TrackRubberBand  the same from an empty rectangle at the press point,
//                  dragging its bottom-right corner.
//   While tracking, the rectangle is shown as XOR feedback (DrawTrackerRect,
//   drawn and erased exactly); each change of the rectangle calls
//   OnChangedRect with the rectangle before it. Every move is taken from the
//   press position, so a slow drag does not drift.
//
//   CScrollTracker  a rubber band that draws nothing, minimum size 1 x 1: each
//                  change of the band's width and height goes to the owner's
//                  scroll function (device pixels, converted to logical units
//                  of the owner view's prepared device context when its
//                  mapping mode is not MM_TEXT).
#pragma once

#include <functional>

#include "platform/gui/gdi.h"
#include "platform/gui/wnd.h"

class CRectTracker {
 public:
  enum StyleFlags {
    solidLine = 1,
    dottedLine = 2,
    hatchedBorder = 4,
    resizeInside = 8,
    resizeOutside = 16,
    hatchInside = 32,
  };
  enum TrackerHit {
    hitNothing = -1,
    hitTopLeft = 0,
    hitTopRight = 1,
    hitBottomRight = 2,
    hitBottomLeft = 3,
    hitTop = 4,
    hitRight = 5,
    hitBottom = 6,
    hitLeft = 7,
    hitMiddle = 8,
  };

  CRectTracker();
  CRectTracker(LPCRECT rect, UINT style);
  virtual ~CRectTracker() = default;

  CRect m_rect;
  CSize m_sizeMin;
  int m_nHandleSize = 6;
  UINT m_nStyle = 0;

  void Draw(CDC* dc) const;
  // The rectangle normalised and grown by what is drawn outside it.
  void GetTrueRect(LPRECT rect) const;
  BOOL SetCursor(CWnd* wnd, UINT hitTest) const;
  int HitTest(CPoint point) const;
  // For an inverted rectangle, the handle as the user sees it.
  int NormalizeHit(int handle) const;
  BOOL Track(CWnd* wnd, CPoint point, BOOL allowInvert = FALSE, CWnd* clipTo = nullptr);
  BOOL TrackRubberBand(CWnd* wnd, CPoint point, BOOL allowInvert = TRUE);

  // Bits 0..7: the handles shown (hitTopLeft .. hitLeft); the edge handles
  // only when the rectangle leaves room for them.
  virtual UINT GetHandleMask() const;
  virtual void DrawTrackerRect(LPCRECT rect, CWnd* clipTo, CDC* dc, CWnd* wnd);
  // Keeps the size at least m_sizeMin along each edge the handle moves.
  virtual void AdjustRect(int handle, LPRECT rect);
  virtual void OnChangedRect(const CRect& oldRect);

  // The rectangle of a handle (client coordinates) of the current m_rect.
  CRect HandleRect(int handle) const;

 protected:
  BOOL TrackHandle(int handle, CWnd* wnd, CPoint point, CWnd* clipTo);
  BOOL m_bAllowInvert = FALSE;
  BOOL m_bErase = FALSE;       // DrawTrackerRect is erasing
  BOOL m_bFinalErase = FALSE;  // ... the last time, at the release
};

class CScrollTracker : public CRectTracker {
 public:
  using ScrollFunction = std::function<void(CSize)>;
  CScrollTracker(CWnd* owner, ScrollFunction scroll);
  void DrawTrackerRect(LPCRECT rect, CWnd* clipTo, CDC* dc, CWnd* wnd) override;
  void OnChangedRect(const CRect& oldRect) override;

 private:
  CWnd* m_owner;
  ScrollFunction m_scroll;
};
