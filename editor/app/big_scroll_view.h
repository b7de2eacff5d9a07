// CBigScrollView: a scroll view whose logical size may exceed the 32767
// units a scroll bar can cover in one direction.
//
//   class CMyView : public CBigScrollView { void OnDraw(CDC*) override; };
//   view.SetScrollSizes(MM_TEXT, CSize(40000, 800));   // x overflows
//   view.CenterOnPoint(30000, 400);                      // scroll 22268 + offset 7232
//   CPoint p = view.GetScrollPosition();                 // includes the offset
//
// The part of a size beyond ±32767 is carried as an extra logical offset
// that the view adds to every position it reports; at either end of the
// bar, line and page commands move the offset while the bar stands still
// (with a beep where the offset cannot go further). The view also keeps
// one logical point in the middle of the window when the window is resized
// or the total size changes (proportionally then). Sizes within ±32767
// behave exactly like CScrollView: the offset stays (0, 0).
//
// All arithmetic is 32-bit with integer division toward zero, the window
// positions 16384 and 32768 as the two halves of the bar.
#pragma once

#include "platform/gui/docview.h"

class CBigScrollView : public CScrollView {
  ORL_DECLARE_DYNAMIC(CBigScrollView)
 public:
  CBigScrollView();
  ~CBigScrollView() override;

  void SetScrollSizes(int mapMode, SIZE total, const SIZE& page = sizeDefault,
                      const SIZE& line = sizeDefault);
  // Sizes the view so that a logical area of w × h fills the client area
  // with a 1 % margin.
  void ScaleToFitSize(int w, int h);
  // The full (unclamped) total size last requested.
  CSize GetTotalSize() const { return m_sizeFullTotal; }
  // Makes (x, y) the top-left of the visible area.
  void ScrollToPosition(int x, int y);
  void CenterOnPoint(int x, int y);
  void CenterOnPoint(CPoint p) { CenterOnPoint(p.x, p.y); }
  CRect GetLogClientRect();
  // Logical scroll position plus the extra offset.
  CPoint GetScrollPosition();
  CPoint GetClientCenter();
  // The base's logical scroll position plus the extra offset (nothing in
  // the program calls it).
  CPoint GetBaseScrollPositionWithOffset() const;
  // Fills the client area around the page (nothing in the program calls it).
  void DrawPageSurround(CDC* dc);

  void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr) override;

  // The centring rule of one overflowing direction: for the requested
  // point `x`, half the client extent `c` and the full total `full`, the
  // bar's scroll position and the extra offset.
  struct Placement {
    int scroll;
    int offset;
  };
  static Placement PlaceOverflowing(int x, int c, int full);

  CSize ExtraOffset() const { return m_sizeOffset; }
  BOOL OverflowX() const { return m_bOverflowX; }
  BOOL OverflowY() const { return m_bOverflowY; }
  CPoint StoredCenter() const { return m_ptCenter; }

  COLORREF m_colPage = RGB(255, 255, 255);

 protected:
  void StoreCenter();
  void KeepCenter();
  // Device to logical (and back) with a client device context in the view's
  // mapping mode; unchanged in MM_TEXT.
  // The view's mapping on a screen context with both origins at 0.
  void PrepareConversion(CDC& dc);
  CSize DeviceToLogical(CSize s);
  CPoint DeviceToLogical(CPoint p);
  CSize LogicalToDevice(CSize s);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnHScroll(UINT code, UINT pos, CWnd* bar);
  afx_msg void OnVScroll(UINT code, UINT pos, CWnd* bar);
  DECLARE_MESSAGE_MAP()

  CSize m_sizeFullTotal{0, 0};
  BOOL m_bOverflowX = FALSE;
  BOOL m_bOverflowY = FALSE;
  int m_nPixelSize = 0;
  CSize m_sizeOffset{0, 0};
  CPoint m_ptCenter{0, 0};
  CSize m_sizePrevTotal{1, 1};

 private:
  // The offset steps of one bar at its ends (step 6 of the rule).
  void ScrollEnds(bool vertical, UINT code);
};
