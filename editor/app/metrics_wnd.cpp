// The metrics view and its input form (metrics_wnd.h).
#include "editor/app/metrics_wnd.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "editor/app/glimret_doc.h"
#include "editor/app/print_proof.h"
#include "editor/app/proof_text.h"
#include "editor/app/window_protocol.h"
#include "platform/core/msgbox.h"
#include "platform/gui/frame.h"
#include "platform/gui/wincalls.h"
#include "platform/gui/resources.h"

namespace glimret {
namespace {
// Shows a line of text set in the open font and lets the user drag the side bearings of a selected
// character. The frame holds what both views share: the text, the mode flags and pointers to the
// views. The input form writes there and invalidates the metrics view, whose drawing, hit testing
// and selection go through WalkTextLine, so they agree on where a character stands. A drag works
// on the copy in m_selected and reaches the font when the button is released. ApplyMapping must
// have set up the display before points are converted or anything is drawn.
constexpr const char* kPointSizes[] = {"10", "12", "14", "18", "20", "24", "48", "64", "72", "96", "128", "256"};
// Adds the form's template once, however many forms are created.
void RegisterMetricsInputDialog() {
  static bool done = false;
  if (done) return;
  done = true;
  using namespace orl::res;
  AddDialog(DialogTemplate(kDlgMetricsInput, 0, 0, 440, 20, "", WS_CHILD)
                .Add(EditText(kIdcTextLine, 4, 4, 180, 12, ES_AUTOHSCROLL))
                .Add(AutoCheckBox("Char Number", kIdcCharNumber, 190, 5, 70, 10))
                .Add(AutoCheckBox("GuideLines", kIdcGuideLines, 264, 5, 64, 10))
                .Add(LText("Point Size", IDC_STATIC, 332, 6, 46, 8))
                .Add(ComboBox(kIdcPointSize, 380, 4, 48, 120, CBS_DROPDOWN | WS_VSCROLL)
                         .WithItems(std::vector<std::string>(std::begin(kPointSizes), std::end(kPointSizes)))));
}
constexpr COLORREF kGrey = RGB(192, 192, 192);
// The height of the text line for a body size, cut to a whole number: 1000 gives 1200.
int LineBox(int body) { return static_cast<int>(1.2 * body); }
}  // namespace
}  // namespace glimret

// ------------------------------------------------------------ MetricsWnd
ORL_IMPLEMENT_DYNCREATE(MetricsWnd, CBigScrollView, 0xFFFF)

BEGIN_MESSAGE_MAP(MetricsWnd, CBigScrollView)
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

MetricsWnd::MetricsWnd() : m_pDisplay(std::make_unique<glimret::MetricsDisplay>()) {
  // Zoom counts in thousandths, so 1000 is the natural size. The upper limit of -1 means not yet
  // known; OnDraw takes it as the sign that the view has not been fitted to its window.
  m_pDisplay->m_zoom = 1000;
  m_pDisplay->m_zoomMin = 1;
  m_pDisplay->m_zoomMax = -1;
}

MetricsWnd::~MetricsWnd() {
  // The frame's pointer is cleared if it still names this view, since another view may have taken
  // its place.
  if (MetricsFrmWnd* f = Frame(); f && f->m_pMetricsView == this) f->m_pMetricsView = nullptr;
}

// Climbs the parents, because the view need not be a direct child of the frame. The result can be
// null, and the callers allow for that.
MetricsFrmWnd* MetricsWnd::Frame() const {
  for (CWnd* w = GetParent(); w != nullptr; w = w->GetParent())
    if (auto* f = dynamic_cast<MetricsFrmWnd*>(w)) return f;
  return nullptr;
}

CGlimretDoc* MetricsWnd::GetFontDocument() const {
  MetricsFrmWnd* f = Frame();
  return f ? f->m_pDoc : nullptr;
}

// Without a document a body of 1000 keeps the divisions and scroll sizes usable.
int MetricsWnd::BodySize() const {
  CGlimretDoc* d = GetFontDocument();
  return d ? glimret::SafeBodySize(d->m_fontHeader) : 1000;
}
// Read as a signed word. A positive value puts the lower guide line that far below the base line,
// since it is drawn at -Distance().
int MetricsWnd::Distance() const {
  CGlimretDoc* d = GetFontDocument();
  return d ? static_cast<std::int16_t>(d->m_fontHeader[62]) : 0;
}
int MetricsWnd::BaseLineDepth() const {
  // The line box of 1.2 body sizes: the descender line a tenth of a body
  // above its bottom, leaving room for the markers under it.
  const int body = BodySize();
  // For a body of 1000 and a distance of 200 this gives 1200 - 200 - 100 = 900: the base line lies
  // 900 below the top and the descender line at 1100, which leaves 100 for the markers.
  return glimret::LineBox(body) - Distance() - body / 10;
}
int MetricsWnd::CapHeight() const {
  CGlimretDoc* d = GetFontDocument();
  return d ? static_cast<std::int16_t>(d->m_fontHeader[59]) : 0;
}

void MetricsWnd::OnInitialUpdate() {
  CBigScrollView::OnInitialUpdate();
  m_pDisplay->m_zoom = 1000;
  // The input form and the frame reach this view through the pointer set here.
  if (MetricsFrmWnd* f = Frame()) f->m_pMetricsView = this;
  const int body = BodySize();
  // The line is taken as 20 bodies wide, whatever the text; a body of 1000 makes the area 20000 by
  // 1200 before zooming.
  m_nTotalWidth = 20 * body;
  m_nTotalHeight = glimret::LineBox(body);
  SetScrollSizes(MM_LOMETRIC, CSize(m_nTotalWidth, m_nTotalHeight));
}

// A value outside the limits is moved to the nearer one with a beep. The lower limit of 1 also
// protects the divisions by z below.
void MetricsWnd::SetZoom(int z) {
  if (z < m_pDisplay->m_zoomMin) {
    MessageBeep(MB_ICONWARNING);
    z = m_pDisplay->m_zoomMin;
  }
  if (m_pDisplay->m_zoomMax >= 0 && z > m_pDisplay->m_zoomMax) {
    MessageBeep(MB_ICONWARNING);
    z = m_pDisplay->m_zoomMax;
  }
  // An unchanged zoom returns early, so the scroll sizes are not set again.
  if (z == m_pDisplay->m_zoom) return;
  m_pDisplay->m_zoom = z;
  const int cx = std::max(1, MulDiv(m_nTotalWidth, z, 1000));
  const int cy = std::max(1, MulDiv(m_nTotalHeight, z, 1000));
  // Dividing by z takes the zoom out again, so the step stays about the same at different zooms:
  // 20000 at 1000 and 10000 at 500 both give 200.
  SetScrollSizes(MM_LOMETRIC, CSize(cx, cy), CSize(std::max(1, cx / z * 10), std::max(1, cy / z * 10)));
}

void MetricsWnd::FitToWindow() {
  const int body = BodySize();
  m_nTotalWidth = 20 * body;
  m_nTotalHeight = glimret::LineBox(body);
  // The largest zoom for which the total width times the zoom still fits in an int. For a width of
  // 20000 that is 107374. Setting it also ends the state in which OnDraw calls this method.
  if (m_pDisplay->m_zoomMax == -1) m_pDisplay->m_zoomMax = 2147483647 / m_nTotalWidth;
  ScaleToFitSize(m_nTotalWidth, m_nTotalHeight);
  CRect client;
  GetClientRect(&client);
  CClientDC dc(this);
  // Turns the client height from pixels into tenths of a millimetre: 96 pixels at 96 dpi are 254.
  const int h = MulDiv(client.Height(), 254, std::max(1, dc.GetDeviceCaps(LOGPIXELSY)));
  // Chosen so that the line box fills the height: h = 600 with a box of 1200 gives a zoom of 500.
  SetZoom(MulDiv(1000, h, glimret::LineBox(body)));
  ScrollToPosition(0, 0);
  // Here -1 stands for no size set so far. The fitted height then becomes the size, and it is
  // added to the form's list so that the box shows it.
  if (m_nPointSize == -1) {
    m_nPointSize = h;
    if (MetricsFrmWnd* f = Frame())
      if (auto* input = dynamic_cast<MetricsInputWnd*>(f->m_pInputView)) {
        CString s;
        s.Format("%d", h);
        const int i = input->m_pointSize.GetSafeHwnd() ? input->m_pointSize.AddString(s.GetString()) : -1;
        if (i >= 0) input->m_pointSize.SetCurSel(i);
      }
  }
}

void MetricsWnd::ApplyPointSize() {
  // The next line multiplies the current zoom, so it is first brought back to 1000; otherwise
  // successive sizes would build on each other. A size of 72 with a line box of 1200 then gives a
  // zoom of 60.
  SetZoom(1000);
  SetZoom(MulDiv(m_pDisplay->m_zoom, m_nPointSize, glimret::LineBox(BodySize())));
  ScrollToPosition(0, 0);
  Invalidate(TRUE);
}

void MetricsWnd::ApplyMapping(CDC* dc) {
  // 0.1 mm a logical unit, y down the window; the scroll position enters
  // the display's device offsets, so the context itself is not scrolled.
  const int dpiX = std::max(1, dc->GetDeviceCaps(LOGPIXELSX));
  const int dpiY = std::max(1, dc->GetDeviceCaps(LOGPIXELSY));
  dc->SetMapMode(MM_ANISOTROPIC);
  // 254 units to dpi pixels makes one inch 254 logical units on a screen of any resolution.
  dc->SetWindowExt(254, 254);
  dc->SetViewportExt(dpiX, dpiY);
  dc->SetWindowOrg(0, 0);
  dc->SetViewportOrg(0, 0);
  const CPoint scroll = GetDeviceScrollPosition();
  glimret::MetricsDisplay& d = *m_pDisplay;
  d.m_zoomScreen = d.m_zoom;
  d.m_xOrigin = 0;
  d.m_yOrigin = 0;
  // The scroll position comes in pixels and is turned into logical units, the unit the mapping
  // above has set up.
  d.m_deviceOffsetX = MulDiv(scroll.x, 254, dpiX) + ExtraOffset().cx;
  d.m_deviceOffsetY = MulDiv(scroll.y, 254, dpiY);
  d.m_yOffset = -BaseLineDepth();
  CRect client;
  GetClientRect(&client);
  // Must follow the mapping calls, since the conversion uses the mode and extents they set.
  dc->DPtoLP(&client);
  client.NormalizeRect();
  // One pixel in logical units, rounded up: 254 / 96 + 1 = 3. The clip grows by that much, so that
  // rounding does not cut off what touches the window's edge.
  const int pixel = std::max(1, 254 / dpiX + 1);
  client.InflateRect(pixel, pixel);
  d.m_clip = CClipRegion(client);
}

void MetricsWnd::OnPrepareDC(CDC* dc, CPrintInfo* info) {
  // The base class goes first, so that the mapping set afterwards is the one that stays.
  CBigScrollView::OnPrepareDC(dc, info);
  if (dc == nullptr) return;
  ApplyMapping(dc);
}

// Uses the same mapping as the drawing, so a mouse point can be compared directly with the marker
// positions stored by DrawMarker.
CPoint MetricsWnd::ClientToLogical(CPoint p) {
  CClientDC dc(this);
  ApplyMapping(&dc);
  dc.DPtoLP(&p);
  return p;
}

// Goes one step further than ClientToLogical and undoes zoom and offsets through the display.
// ApplyMapping, run by the call below, has just refreshed those values.
CPoint MetricsWnd::ClientToFont(int x, int y) {
  const CPoint l = ClientToLogical(CPoint(x, y));
  return CPoint(m_pDisplay->PosX(l.x), m_pDisplay->PosY(l.y));
}

// Calls visit for each character found in the text, with the pen before its LSB, and stops when
// visit returns false. The record passed along is a local of the loop, so a visitor that wants to
// keep it must copy it, as OnLButtonDown does.
void MetricsWnd::WalkTextLine(long pen, const std::function<bool(const glimret::LineChar&)>& visit) {
  MetricsFrmWnd* f = Frame();
  CGlimretDoc* doc = GetFontDocument();
  if (f == nullptr || doc == nullptr) return;
  glimret::LayoutTable table;
  if (table.status() == 1 && !f->m_bCharNumber) {
    // Without a layout file only numbers can name characters.
    f->m_bCharNumber = 1;
    // The form's check box has to follow, or its next data exchange would bring the old mode back.
    if (auto* input = dynamic_cast<MetricsInputWnd*>(f->m_pInputView)) {
      input->m_bCharNumber = 1;
      if (input->GetSafeHwnd()) input->UpdateData(FALSE);
    }
  }
  // The message appears once per view. The flag is set before the box opens, because a repaint
  // while the box is up would walk the line again and open another.
  if (table.status() == 0 && !m_bColumnMessageShown) {
    if (table.textColumn() < 0) {
      m_bColumnMessageShown = 1;
      AfxMessageBox(glimret::MissingTextColumnMessage(table.path()).c_str());
    } else if (table.numberColumn() < 0) {
      m_bColumnMessageShown = 1;
      AfxMessageBox(glimret::MissingNumberColumnMessage(table.path()).c_str());
    }
  }
  const std::string text = f->m_strTextLine.str();
  long n = 0;
  for (int i = 0; i < static_cast<int>(text.size()); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[static_cast<std::size_t>(i)]);
    int number = -1;
    // A number counts once a comma ends it: "65,66" shows 65 alone until the second comma is
    // typed. Other characters are passed over, and a comma without a number before it, or after 0,
    // does nothing.
    if (f->m_bCharNumber) {
      if (c >= '0' && c <= '9') {
        // The cap keeps a long run of digits from overflowing; a capped number is still looked up
        // like any other.
        n = std::min<long>(n * 10 + (c - '0'), 1000000);
      } else if (c == ',' && n > 0) {
        number = static_cast<int>(n);
        n = 0;
      }
    } else {
      number = table.Lookup(c);
    }
    if (number < 0) continue;
    ZKCharData ch;  // a number the font lacks reads as an empty record
    glimret::ReadChar(doc->m_fileParam, number, ch);
    // The index is the position in the text. For a number it is that of its comma, so "65,66,"
    // gives 2 and 5.
    const glimret::LineChar lc{i, number, pen, &ch};
    if (!visit(lc)) return;
    const long lsb = ch.SignedWord(ZKCharData::kLeftSideBearing);
    pen += lsb;
    // A character without points moves the pen by its LSB alone; the others add black width and
    // RSB as well.
    if (ch.PointCount() > 0)
      pen += static_cast<long>(ch.m_header[ZKCharData::kBlackWidth]) + ch.SignedWord(ZKCharData::kRightSideBearing);
  }
}

// Puts the given values into the info view without touching the font. During a drag refreshName is
// false, so the character's name stays and just the three numbers change.
void MetricsWnd::ShowInfo(int lsb, int rsb, int total, bool refreshName) {
  MetricsFrmWnd* f = Frame();
  if (f == nullptr || f->m_pInfoView == nullptr || !f->m_pInfoView->GetSafeHwnd()) return;
  MetricsInfoWnd* info = f->m_pInfoView;
  if (refreshName) {
    std::string name;
    // In number mode the text holds digits and commas, so no name is taken from it. The bounds
    // test covers a selection left from a longer text.
    if (!f->m_bCharNumber && m_nSelected >= 0 && m_nSelected < static_cast<int>(f->m_strTextLine.str().size()))
      name = f->m_strTextLine.str().substr(static_cast<std::size_t>(m_nSelected), 1);
    info->ShowCharacter(m_selected, name.c_str());
  }
  info->m_nLsb = lsb;
  info->m_nRsb = rsb;
  info->m_nTotalWidth = total;
  info->UpdateData(FALSE);
}

void MetricsWnd::DrawTextLine(CDC* dc, const CRect&) {
  glimret::MetricsDisplay& d = *m_pDisplay;
  MetricsFrmWnd* f = Frame();
  if (f == nullptr) return;
  // The display's offsets are moved for each character below and put back at the end, because
  // ClientToFont depends on them too.
  const int saveX = d.m_xOffset, saveY = d.m_yOffset;
  const int dist = Distance(), cap = CapHeight();
  WalkTextLine(saveX, [&](const glimret::LineChar& lc) {
    ZKCharData& ch = *lc.ch;
    const long lsb = ch.SignedWord(ZKCharData::kLeftSideBearing);
    const long rsb = ch.SignedWord(ZKCharData::kRightSideBearing);
    const long width = ch.m_header[ZKCharData::kBlackWidth];
    // Nothing to draw or mark, but the walk still moves the pen past it.
    if (ch.PointCount() == 0) return true;
    const bool selected = lc.index == m_nSelected;
    // The outline is drawn from the pen at its left side-bearing line.
    d.m_xOffset = static_cast<std::int32_t>(lc.pen + lsb - ch.SignedWord(ZKCharData::kXMin));
    long shift = 0;
    // While the middle marker is dragged, the outline alone follows the mouse; the offset is taken
    // back after drawing, so the marks stay in place.
    if (selected && m_bDragging && m_nHitMarker == 2) shift = m_ptCurrent.x - m_ptPress.x;
    d.m_xOffset += static_cast<std::int32_t>(shift);
    d.DisplayBECharacter(dc, &ch, DisplayFill, RGB(0, 0, 0));
    d.m_xOffset -= static_cast<std::int32_t>(shift);
    // Marks relative to the pen after the LSB (x = 0 at the outline's left).
    d.m_xOffset = static_cast<std::int32_t>(lc.pen + lsb);
    CPen grey(PS_SOLID, 1, glimret::kGrey);
    CPen* old = dc->SelectObject(&grey);
    // Left out during a drag, when OnMouseMove shows the moving values and m_selected must remain
    // the state from which the drag started.
    if (selected && !m_bDragging) {
      // The font's state, also after the frame's Undo or Redo.
      m_selected = ch;
      ShowInfo(static_cast<int>(lsb), static_cast<int>(rsb), ch.m_header[ZKCharData::kAdvanceWidth], true);
    }
    const int foot = static_cast<int>(d.yPos(static_cast<float>(-dist)));
    // Places the left marker at the pen, LSB to the left of the outline. Its position is stored
    // for the selected character, so that HitTestMarker tests the markers of that one.
    DrawMarker(dc, static_cast<int>(d.xPos(static_cast<float>(-lsb))), foot + 20, 0, selected, 0);
    if (f->m_bGuideLines)
      d.DrawClipLine(dc, static_cast<float>(width + rsb), static_cast<float>(-dist), static_cast<float>(width + rsb),
                     static_cast<float>(cap));
    // The right marker stands where the advance ends, and the middle one below, under the centre
    // of the black width. That one is set 20 units higher and is red on the selected character.
    DrawMarker(dc, static_cast<int>(d.xPos(static_cast<float>(width + rsb))), foot + 20, 1, selected, 0);
    DrawMarker(dc, static_cast<int>(d.xPos(static_cast<float>(width) / 2)), foot, 2, selected, selected);
    if (selected && m_bDragging && m_nHitMarker != 2) {
      // The side-bearing line being dragged, at its new place.
      const long dx = m_ptCurrent.x - m_ptPress.x;
      // Moving the left line right by dx makes the LSB smaller by dx, and moving the right line
      // adds dx to the RSB. OnLButtonUp applies the same signs.
      const float x = static_cast<float>((m_nHitMarker == 0 ? -lsb : width + rsb) + dx);
      CPen red(PS_DOT, 1, RGB(255, 0, 0));
      dc->SelectObject(&red);
      d.DrawClipLine(dc, x, static_cast<float>(-dist), x, static_cast<float>(cap));
    }
    dc->SelectObject(old);
    return true;
  });
  d.m_xOffset = saveX;
  d.m_yOffset = saveY;
}

void MetricsWnd::OnDraw(CDC* dc) {
  // Fits the view on the first draw, when the window has its size. It must come before the context
  // is prepared, because it changes the zoom and the scroll position.
  if (m_pDisplay->m_zoomMax == -1) FitToWindow();
  OnPrepareDC(dc, nullptr);
  CRect client;
  GetClientRect(&client);
  // The client's left and right edges in font units, so the guide lines span the window at any
  // zoom or scroll position.
  const int x1 = ClientToFont(client.left, 0).x, x2 = ClientToFont(client.right, 0).x;
  DrawTextLine(dc, client);
  MetricsFrmWnd* f = Frame();
  if (f && f->m_bGuideLines) {
    CPen grey(PS_SOLID, 1, glimret::kGrey);
    CPen* old = dc->SelectObject(&grey);
    glimret::MetricsDisplay& d = *m_pDisplay;
    const int saveX = d.m_xOffset;
    d.m_xOffset = 0;
    const float a = static_cast<float>(x1), b = static_cast<float>(x2);
    d.DrawClipLine(dc, a, 0.0f, b, 0.0f);
    // At 0 this line, like the cap height line after it, would fall on the base line, so it is
    // left out.
    if (Distance() != 0) d.DrawClipLine(dc, a, static_cast<float>(-Distance()), b, static_cast<float>(-Distance()));
    if (CapHeight() != 0) d.DrawClipLine(dc, a, static_cast<float>(CapHeight()), b, static_cast<float>(CapHeight()));
    d.m_xOffset = saveX;
    dc->SelectObject(old);
  }
}

// Draws a small triangle in logical units, so its size does not change with the zoom. With store
// set, the corners are kept under the marker's kind for later hit tests.
void MetricsWnd::DrawMarker(CDC* dc, int x, int y, int kind, int store, int highlight) {
  const COLORREF c = highlight ? RGB(255, 0, 0) : RGB(0, 0, 255);
  CPen pen(PS_SOLID, 1, c);
  CBrush brush(c);
  CPen* oldPen = dc->SelectObject(&pen);
  CBrush* oldBrush = dc->SelectObject(&brush);
  // The sine of 45 degrees gives s = 14.14. An apex at (100, 200) then has its base corners at
  // (114, 214) and (85, 214) after truncation.
  const double s = 20.0 * std::sin(0.785398175);
  // Apex at the line's foot, the base below it (y grows downwards).
  POINT p[3] = {{x, y},
                {static_cast<LONG>(std::trunc(x + s)), static_cast<LONG>(std::trunc(y + s))},
                {static_cast<LONG>(std::trunc(x - s)), static_cast<LONG>(std::trunc(y + s))}};
  dc->Polygon(p, 3);
  // The old pen and brush go back in before the local ones are destroyed at the end of the method.
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
  if (store && kind >= 0 && kind < 3)
    for (int i = 0; i < 3; ++i) m_markers[kind][i] = p[i];
}

// Takes logical coordinates, the ones DrawMarker stored. The kinds are tried in the order left,
// right, middle, and the first hit is left in m_nHitMarker, which the drag and the drawing then
// follow. Without a selection the stored corners mean nothing, hence the early return.
int MetricsWnd::HitTestMarker(int x, int y) {
  if (m_nSelected < 0) return 0;
  for (int kind = 0; kind < 3; ++kind) {
    const POINT* t = m_markers[kind];
    // The base of the triangle and the column above it.
    POINT q[4] = {t[1], t[2], {t[1].x, t[1].y - 10000}, {t[2].x, t[2].y - 10000}};
    CRgn rgn;
    if (!rgn.CreatePolygonRgn(q, 4, ALTERNATE)) continue;
    if (rgn.PtInRegion(x, y)) {
      m_nHitMarker = kind;
      return 1;
    }
  }
  return 0;
}

void MetricsWnd::OnLButtonDown(UINT flags, CPoint p) {
  const CPoint fp = ClientToFont(p.x, p.y);
  const CPoint lp = ClientToLogical(p);
  MetricsFrmWnd* f = Frame();
  // Markers are tried before characters, so a press on a marker starts a drag even where it also
  // lies within a character's advance.
  if (HitTestMarker(lp.x, lp.y)) {
    m_bDragging = 1;
    m_ptCurrent = m_ptPress = fp;
    // The record is put on the undo list before the drag can change it.
    if (f) f->PushUndo(m_selected);
    ::SetCapture(m_hWnd);
  } else {
    WalkTextLine(0, [&](const glimret::LineChar& lc) {
      const ZKCharData& ch = *lc.ch;
      if (ch.PointCount() == 0) return true;
      const long end = lc.pen + ch.SignedWord(ZKCharData::kLeftSideBearing) +
                       static_cast<long>(ch.m_header[ZKCharData::kBlackWidth]) +
                       ch.SignedWord(ZKCharData::kRightSideBearing);
      // The span runs from the pen to the end of the advance, with both ends excluded. The first
      // match from the left ends the walk; a press outside the characters keeps the old selection.
      if (lc.pen < fp.x && fp.x < end) {
        if (lc.index != m_nSelected) {
          m_nSelected = lc.index;
          m_nBoxLeft = static_cast<int>(lc.pen);
          m_nBoxRight = static_cast<int>(end);
          // Copied, because the walk's record is gone after this call.
          m_selected = ch;
          Invalidate(TRUE);
        }
        return false;
      }
      return true;
    });
  }
  CBigScrollView::OnLButtonDown(flags, p);
}

void MetricsWnd::OnMouseMove(UINT flags, CPoint p) {
  if (m_bDragging) {
    m_ptCurrent = ClientToFont(p.x, p.y);
    // Measured from the press point and not from the last move, so the steps cannot add up
    // rounding errors.
    const int d = m_ptCurrent.x - m_ptPress.x;
    const int lsb = m_selected.SignedWord(ZKCharData::kLeftSideBearing);
    const int rsb = m_selected.SignedWord(ZKCharData::kRightSideBearing);
    const int total = m_selected.m_header[ZKCharData::kAdvanceWidth];
    // With d = 10 the middle marker gives LSB + 10 and RSB - 10 at an unchanged total, the left
    // one LSB - 10 and total - 10, the right one RSB + 10 and total + 10. The font itself is not
    // changed until the button is released.
    if (m_nHitMarker == 2)
      ShowInfo(lsb + d, rsb - d, total, false);
    else if (m_nHitMarker == 0)
      ShowInfo(lsb - d, rsb, total - d, false);
    else
      ShowInfo(lsb, rsb + d, total + d, false);
    Invalidate(FALSE);
  }
  CBigScrollView::OnMouseMove(flags, p);
}

void MetricsWnd::OnLButtonUp(UINT flags, CPoint p) {
  if (m_bDragging) {
    ::ReleaseCapture();
    // The release point decides, even if no move was reported for it.
    m_ptCurrent = ClientToFont(p.x, p.y);
    const long d = m_ptCurrent.x - m_ptPress.x;
    long lsb = m_selected.SignedWord(ZKCharData::kLeftSideBearing);
    long rsb = m_selected.SignedWord(ZKCharData::kRightSideBearing);
    switch (m_nHitMarker) {
      case 0:
        lsb -= d;
        // The left line is XMin - LSB, so it moves by d while the LSB shrinks by d.
        m_selected.m_leftLine += static_cast<std::int32_t>(d);
        break;
      case 1:
        rsb += d;
        m_selected.m_rightLine += static_cast<std::int32_t>(d);
        break;
      default:
        lsb += d;
        rsb -= d;
        m_selected.m_leftLine -= static_cast<std::int32_t>(d);
        m_selected.m_rightLine -= static_cast<std::int32_t>(d);
        break;
    }
    lsb = std::clamp<long>(lsb, -32768, 32767);
    rsb = std::clamp<long>(rsb, -32768, 32767);
    m_selected.m_header[ZKCharData::kLeftSideBearing] = static_cast<std::uint16_t>(static_cast<std::int16_t>(lsb));
    m_selected.m_header[ZKCharData::kRightSideBearing] = static_cast<std::uint16_t>(static_cast<std::int16_t>(rsb));
    // The total follows the side bearings, as in the metrics table.
    const long total = std::clamp<long>(lsb + static_cast<long>(m_selected.m_header[ZKCharData::kBlackWidth]) + rsb, 0, 65535);
    m_selected.m_header[ZKCharData::kAdvanceWidth] = static_cast<std::uint16_t>(total);
    // Cleared before the repaint, so that DrawTextLine reads the selected record from the font
    // again.
    m_bDragging = 0;
    if (CGlimretDoc* doc = GetFontDocument()) {
      const int number = m_selected.m_header[ZKCharData::kCharNumber];
      // Reading back after the write leaves m_selected with what the font now holds.
      glimret::WriteChar(doc->m_fileParam, number, m_selected);
      glimret::ReadChar(doc->m_fileParam, number, m_selected);
    }
    // The new widths can move the character's end, so its box is measured again from the stored
    // record.
    WalkTextLine(0, [&](const glimret::LineChar& lc) {
      if (lc.index != m_nSelected) return true;
      const ZKCharData& ch = *lc.ch;
      m_nBoxLeft = static_cast<int>(lc.pen);
      m_nBoxRight = static_cast<int>(lc.pen + ch.SignedWord(ZKCharData::kLeftSideBearing) +
                                     ch.m_header[ZKCharData::kBlackWidth] +
                                     ch.SignedWord(ZKCharData::kRightSideBearing));
      return false;
    });
    Invalidate(TRUE);
  }
  CBigScrollView::OnLButtonUp(flags, p);
}

// ------------------------------------------------------------ MetricsInputWnd
ORL_IMPLEMENT_DYNCREATE(MetricsInputWnd, CFormView, 0xFFFF)

BEGIN_MESSAGE_MAP(MetricsInputWnd, CFormView)
  ON_EN_CHANGE(glimret::kIdcTextLine, OnChangeText)
  ON_EN_SETFOCUS(glimret::kIdcTextLine, OnSetFocusText)
  ON_EN_KILLFOCUS(glimret::kIdcTextLine, OnKillFocusText)
  ON_BN_CLICKED(glimret::kIdcCharNumber, OnCharNumber)
  ON_BN_CLICKED(glimret::kIdcGuideLines, OnGuideLines)
  ON_CBN_CLOSEUP(glimret::kIdcPointSize, OnCloseUpPointSize)
  ON_WM_SIZE()
END_MESSAGE_MAP()

MetricsInputWnd::MetricsInputWnd() : CFormView(glimret::kDlgMetricsInput) { glimret::RegisterMetricsInputDialog(); }

MetricsInputWnd::~MetricsInputWnd() {
  // As in the metrics view, the pointer is cleared if it still belongs to this form.
  if (MetricsFrmWnd* f = Frame(); f && f->m_pInputView == this) f->m_pInputView = nullptr;
}

MetricsFrmWnd* MetricsInputWnd::Frame() const {
  for (CWnd* w = GetParent(); w != nullptr; w = w->GetParent())
    if (auto* f = dynamic_cast<MetricsFrmWnd*>(w)) return f;
  return nullptr;
}

// The frame's view pointer is checked for its type, so the callers get null when there is no
// metrics view.
MetricsWnd* MetricsInputWnd::View() const {
  MetricsFrmWnd* f = Frame();
  return f ? dynamic_cast<MetricsWnd*>(f->m_pMetricsView) : nullptr;
}

void MetricsInputWnd::DoDataExchange(CDataExchange* dx) {
  CFormView::DoDataExchange(dx);
  DDX_Control(dx, glimret::kIdcPointSize, m_pointSize);
  DDX_Text(dx, glimret::kIdcTextLine, m_strText);
  DDX_Check(dx, glimret::kIdcCharNumber, m_bCharNumber);
  DDX_Check(dx, glimret::kIdcGuideLines, m_bGuideLines);
}

void MetricsInputWnd::OnInitialUpdate() {
  CFormView::OnInitialUpdate();
  // Filled if the list is still empty, so sizes that came with the dialog template do not appear
  // twice.
  if (m_pointSize.GetSafeHwnd() != nullptr && m_pointSize.GetCount() == 0)
    for (const char* s : glimret::kPointSizes) m_pointSize.AddString(s);
  if (MetricsFrmWnd* f = Frame()) {
    f->m_pInputView = this;
    // The frame's values win over the form's defaults, so a new form shows the text and mode
    // already in use.
    m_strText = f->m_strTextLine;
    m_bCharNumber = f->m_bCharNumber;
    m_bGuideLines = f->m_bGuideLines;
    UpdateData(FALSE);
  }
}

void MetricsInputWnd::OnSize(UINT type, int cx, int cy) {
  CFormView::OnSize(type, cx, cy);
  if (MetricsFrmWnd* f = Frame()) f->m_pInputView = this;
}

void MetricsInputWnd::OnChangeText() {
  UpdateData(TRUE);
  MetricsFrmWnd* f = Frame();
  if (f == nullptr) return;
  // The old text is kept before it is replaced, because the selection test below compares the two.
  const std::string old = f->m_strTextLine.str();
  f->m_strTextLine = m_strText;
  MetricsWnd* v = View();
  if (v == nullptr) return;
  if (!f->m_bCharNumber && v->m_nSelected >= 0) {
    const std::size_t k = static_cast<std::size_t>(v->m_nSelected);
    const std::string now = m_strText.str();
    // Only a change before the selected byte moves the selection away.
    if (old.compare(0, k, now, 0, k) != 0 || now.size() < k) v->m_nSelected = -1;
  }
  v->Invalidate(TRUE);
}

void MetricsInputWnd::OnSetFocusText() {
  // Plain letter keys go to the text line, not to the main frame's
  // accelerators.
  if (auto* main = dynamic_cast<CFrameWnd*>(AfxGetMainWnd())) {
    // A table that is already gone is not saved, so a second focus message cannot replace the kept
    // one with null.
    if (main->m_hAccelTable != nullptr) m_hSavedAccel = main->m_hAccelTable;
    main->m_hAccelTable = nullptr;
  }
}

void MetricsInputWnd::OnKillFocusText() {
  if (auto* main = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
    if (m_hSavedAccel != nullptr && main->m_hAccelTable == nullptr) main->m_hAccelTable = m_hSavedAccel;
  m_hSavedAccel = nullptr;
}

void MetricsInputWnd::OnCharNumber() {
  // The new check state must be read before the form is written back, or the click would be
  // undone.
  UpdateData(TRUE);
  MetricsFrmWnd* f = Frame();
  m_strText = "";
  UpdateData(FALSE);
  if (f == nullptr) return;
  // The same text means bytes in one mode and a list of numbers in the other, so it is emptied in
  // the form and in the frame. The selection goes with it, because its index pointed into that
  // text.
  f->m_strTextLine = "";
  f->m_bCharNumber = m_bCharNumber;
  if (MetricsWnd* v = View()) {
    v->m_nSelected = -1;
    v->Invalidate(TRUE);
  }
}

void MetricsInputWnd::OnGuideLines() {
  UpdateData(TRUE);
  MetricsFrmWnd* f = Frame();
  if (f == nullptr) return;
  // The frame holds the flag that the drawing reads, so the new state has to be copied there
  // before the repaint.
  f->m_bGuideLines = m_bGuideLines;
  if (MetricsWnd* v = View()) v->Invalidate(TRUE);
}

void MetricsInputWnd::OnCloseUpPointSize() {
  MetricsWnd* v = View();
  if (v == nullptr || m_pointSize.GetSafeHwnd() == nullptr) return;
  std::string text;
  const int sel = m_pointSize.GetCurSel();
  // Without a chosen entry the text typed into the box counts.
  if (sel >= 0)
    m_pointSize.GetLBText(sel, text);
  else
    m_pointSize.GetWindowText(text);
  v->m_nPointSize = std::atoi(text.c_str());  // not a number: 0, raised to the least zoom
  v->ApplyPointSize();
}
