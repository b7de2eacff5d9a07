/*
 * Splits a logical scroll position into a base CScrollView position and an extra offset, so that
 * totals beyond 32767 can be reached. SetScrollSizes, ScrollToPosition and a resize end in
 * CenterOnPoint, which chooses the split, while bar commands go through ScrollEnds and then the
 * base handler. StoreCenter reads the visible centre after a move, and KeepCenter puts it back
 * scaled from the previous total to the new one. The centre therefore has to be stored before the
 * total changes. Map mode 0 means that no sizes have been set yet.
 */
#include "editor/app/big_scroll_view.h"

#include <algorithm>

#include "platform/gui/print.h"
#include "platform/gui/wincalls.h"

ORL_IMPLEMENT_DYNAMIC(CBigScrollView, CScrollView)

BEGIN_MESSAGE_MAP(CBigScrollView, CScrollView)
  ON_WM_SIZE()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
END_MESSAGE_MAP()

namespace {
constexpr int kLimit = 32767;
}

// With centring on, a page smaller than the client gets a negative device scroll position, which
// OnPrepareDC and DrawPageSurround read as its margin.
CBigScrollView::CBigScrollView() { m_bCenter = TRUE; }
CBigScrollView::~CBigScrollView() = default;

// Away from the edges scroll + offset equals x - c, which puts x in the middle. From 16384 on the
// bar is held and the offset takes the rest: x 20000, c 500, full 40000 gives 15884 + 3616 =
// 19500. Within 16384 of the end the offset stays at its maximum, full - 32768, and the bar moves
// again. Each test relies on the earlier ones having failed.
CBigScrollView::Placement CBigScrollView::PlaceOverflowing(int x, int c, int full) {
  if (x < c) return {0, 0};
  if (x < 16384) return {x - c, 0};
  if (x + c > full) return {32768 - 2 * c, full - 32768};
  if (full < x + 16384) return {32768 - c - full + x, full - 32768};
  return {16384 - c, x - 16384};
}

// Points are converted by scale alone: with the scroll origin from OnPrepareDC left in place,
// GetLogClientRect would count the scroll position twice.
void CBigScrollView::PrepareConversion(CDC& dc) {
  OnPrepareDC(&dc);
  dc.SelectClipRgn(nullptr);
  dc.SetViewportOrg(0, 0);
  dc.SetWindowOrg(0, 0);
}

CSize CBigScrollView::DeviceToLogical(CSize s) {
  if (m_nMapMode == MM_TEXT || m_nMapMode == 0) return s;
  CClientDC dc(this);
  OnPrepareDC(&dc);
  dc.DPtoLP(&s);
  return s;
}

CPoint CBigScrollView::DeviceToLogical(CPoint p) {
  if (m_nMapMode == MM_TEXT || m_nMapMode == 0) return p;
  CClientDC dc(this);
  PrepareConversion(dc);
  dc.DPtoLP(&p);
  return p;
}

CSize CBigScrollView::LogicalToDevice(CSize s) {
  if (m_nMapMode == MM_TEXT || m_nMapMode == 0) return s;
  CClientDC dc(this);
  OnPrepareDC(&dc);
  dc.LPtoDP(&s);
  return s;
}

void CBigScrollView::SetScrollSizes(int mapMode, SIZE total, const SIZE& page, const SIZE& line) {
  const CSize clamped(std::clamp(static_cast<int>(total.cx), -kLimit, kLimit),
                      std::clamp(static_cast<int>(total.cy), -kLimit, kLimit));
  m_bOverflowX = clamped.cx != total.cx;
  m_bOverflowY = clamped.cy != total.cy;
  // The first call has no centre to read, so it takes the middle of the clamped size, and equal
  // previous and full totals make KeepCenter scale by one. Later calls store the centre before the
  // base call replaces the mapping it is read with.
  if (m_nMapMode == 0) {
    m_ptCenter = CPoint(clamped.cx / 2, mapMode == MM_TEXT ? clamped.cy / 2 : -(clamped.cy / 2));
    m_sizeOffset = CSize((total.cx - clamped.cx) / 2, (total.cy - clamped.cy) / 2);
    m_sizePrevTotal = CSize(total.cx, total.cy);
  } else {
    StoreCenter();
  }
  m_nPixelSize = 0;
  const BOOL visible = m_hWnd != nullptr;
  if (visible) SendMessage(WM_SETREDRAW, 0);
  CScrollView::SetScrollSizes(mapMode, clamped, page, line);
  // The logical width of one device pixel, used by ScrollEnds as slack; it needs the mapping that
  // the base call has just set.
  if (mapMode != MM_TEXT) m_nPixelSize = DeviceToLogical(CPoint(1, 1)).x;
  m_sizeFullTotal = CSize(total.cx, total.cy);
  KeepCenter();
  if (visible) {
    SendMessage(WM_SETREDRAW, 1);
    Invalidate(TRUE);
  }
}

void CBigScrollView::ScaleToFitSize(int w, int h) {
  if (w == 0 || h == 0) return;
  CSize s, bars;
  GetTrueClientSize(s, bars);
  s = DeviceToLogical(s);
  const int mode = m_nMapMode == 0 ? MM_TEXT : m_nMapMode;
  // If the full client width would make the area too tall, the height governs. An area of 1000 ×
  // 1000 in a client of 600 × 400 would need a height of 600, so the total becomes 396 × 400.
  if (MulDiv(h, s.cx, w) > s.cy) {
    SetScrollSizes(mode, CSize(MulDiv(w, s.cy, MulDiv(h, 101, 100)), s.cy));
  } else {
    const int w2 = MulDiv(w, 101, 100);
    SetScrollSizes(mode, CSize(s.cx, MulDiv(h, s.cx, w2)));
  }
}

// Half the visible extent turns the top-left corner into a centre. Height() is negative where y
// grows upwards, so the sum still moves down the page.
void CBigScrollView::ScrollToPosition(int x, int y) {
  const CRect r = GetLogClientRect();
  CenterOnPoint(x + r.Width() / 2, y + r.Height() / 2);
}

void CBigScrollView::CenterOnPoint(int x, int y) {
  const CPoint oldScroll = CScrollView::GetScrollPosition();
  const CSize oldOffset = m_sizeOffset;
  CRect client;
  GetClientRect(&client);
  CPoint c(client.Width() / 2, client.Height() / 2);
  const bool text = m_nMapMode == MM_TEXT || m_nMapMode == 0;
  // PlaceOverflowing expects y to grow downwards from 0, so the other modes are mirrored here and
  // mirrored back below.
  if (!text) {
    c = DeviceToLogical(c);
    y = -y;
    c.y = -c.y;
  }
  CPoint scroll(x - c.x, y - c.y);
  CSize offset(0, 0);
  if (m_bOverflowX) {
    const Placement p = PlaceOverflowing(x, c.x, m_sizeFullTotal.cx);
    scroll.x = p.scroll;
    offset.cx = p.offset;
  }
  if (m_bOverflowY) {
    const int full = text ? m_sizeFullTotal.cy : std::abs(m_sizeFullTotal.cy);
    const Placement p = PlaceOverflowing(y, c.y, full);
    scroll.y = p.scroll;
    offset.cy = p.offset;
  }
  if (!text) {
    scroll.y = -scroll.y;
    offset.cy = -offset.cy;
  }
  if (scroll != oldScroll) CScrollView::ScrollToPosition(scroll);
  if (offset != oldOffset) {
    m_sizeOffset = offset;
    CSize d = oldOffset - offset;
    if (!text) d = LogicalToDevice(d);
    if (m_hWnd) ScrollWindow(m_hWnd, d.cx, -d.cy);
  }
  // Stores the centre reached, not the one asked for: with x overflowing in MM_TEXT, a request for
  // x = 0 stops at scroll 0 and stores half the client width.
  StoreCenter();
}

CRect CBigScrollView::GetLogClientRect() {
  CRect r;
  GetClientRect(&r);
  if (m_nMapMode != 0) {
    const CPoint dev = GetDeviceScrollPosition();
    r.OffsetRect(dev.x, dev.y);
    if (m_nMapMode != MM_TEXT) {
      CClientDC dc(this);
      PrepareConversion(dc);
      dc.DPtoLP(&r);
    }
  }
  r.OffsetRect(m_sizeOffset.cx, m_sizeOffset.cy);
  return r;
}

CPoint CBigScrollView::GetScrollPosition() {
  CPoint p(0, 0);
  if (m_nMapMode != 0) p = DeviceToLogical(GetDeviceScrollPosition());
  return p + m_sizeOffset;
}

CPoint CBigScrollView::GetBaseScrollPositionWithOffset() const {
  return CScrollView::GetScrollPosition() + m_sizeOffset;
}

CPoint CBigScrollView::GetClientCenter() { return GetLogClientRect().CenterPoint(); }

void CBigScrollView::StoreCenter() {
  m_ptCenter = GetClientCenter();
  m_sizePrevTotal = m_sizeFullTotal;
}

// A centre of 400 in a total of 800 moves to 800 when the total becomes 1600.
void CBigScrollView::KeepCenter() {
  // A previous total of 0 has no proportion: the centre stays.
  if (m_sizePrevTotal.cx != 0) m_ptCenter.x = MulDiv(m_ptCenter.x, m_sizeFullTotal.cx, m_sizePrevTotal.cx);
  if (m_sizePrevTotal.cy != 0) m_ptCenter.y = MulDiv(m_ptCenter.y, m_sizeFullTotal.cy, m_sizePrevTotal.cy);
  CenterOnPoint(m_ptCenter);
}

void CBigScrollView::OnSize(UINT type, int cx, int cy) {
  CScrollView::OnSize(type, cx, cy);
  // A minimised window is left out, because re-centring it would store a new centre taken from its
  // reduced client area.
  if (m_nMapMode != 0 && (type == SIZE_RESTORED || type == SIZE_MAXIMIZED) && IsWindowVisible()) KeepCenter();
}

void CBigScrollView::ScrollEnds(bool vertical, UINT code) {
  const bool text = m_nMapMode == MM_TEXT;
  const bool overflow = vertical ? m_bOverflowY : m_bOverflowX;
  if (!overflow || code == SB_ENDSCROLL) return;
  const CPoint base = CScrollView::GetScrollPosition();
  const CRect r = GetLogClientRect();
  int p = vertical ? base.y : base.x;
  int w = vertical ? r.Height() : r.Width();
  int offset = vertical ? m_sizeOffset.cy : m_sizeOffset.cx;
  if (vertical && !text) {
    p = -p;
    w = -w;
    offset = -offset;
  }
  int step = 0;
  if (code == SB_LINEUP || code == SB_LINEDOWN) step = vertical ? m_lineDev.cy : m_lineDev.cx;
  if (code == SB_PAGEUP || code == SB_PAGEDOWN) step = vertical ? m_pageDev.cy : m_pageDev.cx;
  // The line and page steps are device sizes, while the offset is logical. Thumb codes leave the
  // step at 0 and so do not move the offset.
  if (step != 0) {
    CSize s = DeviceToLogical(CSize(step, step));
    step = std::abs(vertical ? s.cy : s.cx);
  }
  const int full = std::abs(vertical ? m_sizeFullTotal.cy : m_sizeFullTotal.cx);
  bool changed = false;
  if (p == 0) {
    offset -= step;
    if (offset < 0) {
      MessageBeep(MB_ICONEXCLAMATION);
      offset = 0;
    }
    // With a client 1000 wide in MM_TEXT the far end is reached at 31767. In other modes one
    // device pixel of slack absorbs the rounding of the position.
    changed = true;
  } else if (p >= kLimit - w - m_nPixelSize) {
    offset += step;
    // A total of 40000 allows an offset of up to 7233.
    if (offset > full - kLimit) {
      MessageBeep(MB_ICONEXCLAMATION);
      offset = full - kLimit;
    }
    changed = true;
  }
  if (vertical && !text) offset = -offset;
  (vertical ? m_sizeOffset.cy : m_sizeOffset.cx) = offset;
  if (changed) Invalidate(TRUE);
}

void CBigScrollView::OnHScroll(UINT code, UINT pos, CWnd* bar) {
  ScrollEnds(false, code);
  CScrollView::OnHScroll(code, pos, bar);
  StoreCenter();
}

void CBigScrollView::OnVScroll(UINT code, UINT pos, CWnd* bar) {
  ScrollEnds(true, code);
  CScrollView::OnVScroll(code, pos, bar);
  StoreCenter();
}

void CBigScrollView::OnPrepareDC(CDC* dc, CPrintInfo* info) {
  CScrollView::OnPrepareDC(dc, info);
  if (info != nullptr || dc == nullptr || dc->IsPrinting()) return;
  // A negative device position is the margin beside a centred page: a 400-pixel page in a
  // 600-pixel client gives -100, hence 100. Only a direction with a margin is clipped to the page;
  // the other keeps the current clip box.
  CPoint m = GetDeviceScrollPosition();
  m.x = std::abs(std::min(0, static_cast<int>(m.x)));
  m.y = std::abs(std::min(0, static_cast<int>(m.y)));
  if (m.x == 0 && m.y == 0) return;
  CRect clip;
  dc->GetClipBox(&clip);
  if (m.x != 0) {
    clip.left = 0;
    clip.right = m_totalLog.cx;
  }
  if (m.y != 0) {
    // The page runs from 0 down to the total height: below 0 where y grows
    // upwards, above it in MM_TEXT.
    if (m_nMapMode == MM_TEXT) {
      clip.top = 0;
      clip.bottom = m_totalLog.cy;
    } else {
      clip.top = -m_totalLog.cy;
      clip.bottom = 0;
    }
  }
  clip.NormalizeRect();
  dc->IntersectClipRect(&clip);
}

void CBigScrollView::DrawPageSurround(CDC* dc) {
  if (dc == nullptr) return;
  const int saved = dc->SaveDC();
  dc->SetMapMode(MM_TEXT);
  dc->SetViewportOrg(0, 0);
  dc->SetWindowOrg(0, 0);
  CRect client;
  GetClientRect(&client);
  CPoint m = GetDeviceScrollPosition();
  m.x = std::abs(std::min(0, static_cast<int>(m.x)));
  m.y = std::abs(std::min(0, static_cast<int>(m.y)));
  CBrush page(m_colPage);
  if (m.x == 0 && m.y == 0) {
    dc->FillRect(&client, &page);
  } else {
    const CRect pg(m, m_totalDev);
    dc->FillRect(&pg, &page);
    CBrush grey(RGB(192, 192, 192));
    // The top and bottom strips span the client and the side strips only the page's height, so
    // they do not overlap. Where there is no margin a strip comes out empty and is skipped.
    const CRect strips[4] = {CRect(client.left, client.top, client.right, pg.top),
                             CRect(client.left, pg.bottom, client.right, client.bottom),
                             CRect(client.left, pg.top, pg.left, pg.bottom),
                             CRect(pg.right, pg.top, client.right, pg.bottom)};
    for (const CRect& s : strips)
      if (!s.IsRectEmpty()) dc->FillRect(&s, &grey);
    CRect g = pg;
    g.left -= 1;
    g.top -= 1;
    g.right += 2;
    g.bottom += 2;
    CPen frame(PS_SOLID, 2, GetSysColor(COLOR_WINDOWFRAME));
    CPen* oldPen = dc->SelectObject(&frame);
    auto* oldBrush = dc->SelectObject(GetStockObject(NULL_BRUSH));
    dc->Rectangle(&g);
    CPen shadow(PS_SOLID, 3, GetSysColor(COLOR_BTNSHADOW));
    dc->SelectObject(&shadow);
    dc->MoveTo(g.right + 1, g.top + 2);
    dc->LineTo(g.right + 1, g.bottom + 1);
    dc->MoveTo(g.left + 2, g.bottom + 1);
    dc->LineTo(g.right + 1, g.bottom + 1);
    // The frame and shadow pens are destroyed at the end of this block, before RestoreDC, so they
    // have to be deselected by hand first.
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
  }
  dc->RestoreDC(saved);
}
