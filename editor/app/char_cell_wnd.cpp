/*
 * Paints the cells of the font window and the preview of the active character, and handles clicks
 * on the cells. For a paint, OnPaint goes through GetFontView to the document, turns the cell's
 * position into a character number, reads that character and hands it to DrawCellFace. The font
 * view holds the pointer to the selected cell; Select moves it, and OnEraseBkgnd shows the
 * selection as the background colour. CellLabelHeight and DrawCellFace take the same cached label
 * font, so the band measured fits the number drawn.
 */
#include "editor/app/char_cell_wnd.h"

#include <algorithm>
#include <map>

#include "display/lumrik.h"
#include "display/lumrik_cells.h"
#include "editor/app/editor_host.h"
#include "editor/app/glimret_doc.h"
#include "editor/app/glimret_view.h"
#include "editor/app/window_protocol.h"
#include "platform/gui/frame.h"

BEGIN_MESSAGE_MAP(CCharCellWnd, CWnd)
  ON_WM_LBUTTONDBLCLK()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CCharPreviewWnd, CWnd)
  ON_WM_PAINT()
END_MESSAGE_MAP()

namespace glimret {

namespace {
constexpr int kSmallestLabel = 6;  // pixels
// The label font: red Arial of at most 7 points, smaller where the widest
// number (five digits) would not fit the cell's width; one per vertical
// resolution and cell width.
CFont* LabelFont(CDC* dc, int pixelsPerInch, int cellWidth) {
  // The fonts live as long as the program, and a std::map does not move its elements, so a
  // returned pointer stays valid as more fonts are added.
  static std::map<std::pair<int, int>, CFont> fonts;
  const auto key = std::make_pair(pixelsPerInch, cellWidth);
  auto it = fonts.find(key);
  if (it != fonts.end()) return &it->second;
  // Below 7 points the digits are drawn bold, which keeps them legible.
  const int full = MulDiv(7, pixelsPerInch, 72);
  int height = full;
  // At 96 pixels per inch full is 9, so 9, 8 and 7 are measured, the last two in bold; 6 is taken
  // unmeasured when none of them fits.
  for (; height > kSmallestLabel; --height) {
    CFont font;
    font.CreateFont(-height, 0, 0, 0, height < full ? 700 : 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    CFont* old = dc->SelectObject(&font);
    const int wide = dc->GetTextExtent("88888").cx;
    // The trial font is destroyed at the end of the pass and must not be selected then.
    dc->SelectObject(old);
    if (wide <= cellWidth - 4) break;
  }
  it = fonts.try_emplace(key).first;
  it->second.CreateFont(-height, 0, 0, 0, height < full ? 700 : 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  return &it->second;
}
}  // namespace

int CellLabelHeight(CDC* dc, int cellWidth) {
  CFont* old = dc->SelectObject(LabelFont(dc, dc->GetDeviceCaps(LOGPIXELSY), cellWidth));
  const int h = dc->GetTextExtent("0123456789").cy;
  dc->SelectObject(old);
  return h + 2;
}

void DrawCellFace(CDC* dc, const CRect& client, int cellWidth, int number, ZKCharData* ch, int em) {
  const int w = cellWidth;
  // The number has a line of its own at the bottom of the cell, under its
  // glyph and ruled off from it: no descender or accent reaches it, and
  // the widest number stays inside the cell.
  const int band = CellLabelHeight(dc, w);
  // A client bottom of 150 and a band of 12 put the rule at 137, which leaves rows 138 to 149 for
  // the number.
  const int rule = client.bottom - band - 1;
  dc->MoveTo(0, rule);
  dc->LineTo(w - 1, rule);
  if (number >= 0) {
    CFont* old = dc->SelectObject(LabelFont(dc, dc->GetDeviceCaps(LOGPIXELSY), w));
    const COLORREF oldColor = dc->SetTextColor(RGB(255, 0, 0));
    const std::string label = std::to_string(number);
    const CSize t = dc->GetTextExtent(label);
    dc->TextOut((w - 1 - t.cx) / 2, rule + 1 + (band - t.cy + 1) / 2, label);
    dc->SetTextColor(oldColor);
    dc->SelectObject(old);
  }
  if (ch == nullptr || em <= 0) return;
  // The glyph area above the line: the em from a quarter em below the
  // baseline to the em above it fits in, the drawing clipped to the area.
  const CRect area(client.left + 1, client.top + 1, client.right - 1, rule - 1);
  if (area.Width() <= 0 || area.Height() <= 0) return;
  // With an em of 1000, an area of 120 × 100 gives the scales 0.12 and 0.08. The smaller one makes
  // the em 80 pixels, with 20 below the baseline and 20 free on either side.
  const double scale = std::min(area.Width() / static_cast<double>(em), area.Height() / (1.25 * em));
  const int size = std::max(1, static_cast<int>(scale * em));
  const int saved = dc->SaveDC();
  // The clip is set while the caller's units, in which the area is measured, still apply. In
  // MM_ISOTROPIC the window extent has to be set before the viewport extent, because GDI adjusts
  // the latter to it.
  dc->IntersectClipRect(&area);
  dc->SetMapMode(MM_ISOTROPIC);
  dc->SetWindowExt(em, em);
  dc->SetViewportExt(size, -size);
  dc->SetViewportOrg(area.left + (area.Width() - size) / 2, area.bottom - static_cast<int>(0.25 * size));
  Lumrik_DisplayOrgBeChar(dc, ch, DisplayOutline, RGB(0, 0, 0), em);
  dc->RestoreDC(saved);
}

}  // namespace glimret

CCharCellWnd::CCharCellWnd() = default;
CCharCellWnd::~CCharCellWnd() {
  if (m_hWnd != nullptr) DestroyWindow();
}

CGlimretView* CCharCellWnd::GetFontView() const {
  // The cell's parent is the font window's sheet, or the font window itself.
  for (CWnd* w = GetParent(); w != nullptr; w = w->GetParent()) {
    if (w->IsKindOf(RUNTIME_CLASS(CGlimretView))) return static_cast<CGlimretView*>(w);
    // A frame ends the search, so a view outside the cell's own frame is not returned.
    if (w->IsKindOf(RUNTIME_CLASS(CFrameWnd))) break;
  }
  return nullptr;
}

void CCharCellWnd::Select() {
  CGlimretView* view = GetFontView();
  if (view != nullptr) {
    if (CCharCellWnd* old = view->m_pSelectedCell; old != nullptr && old != this) {
      old->m_bSelected = 0;
      old->Invalidate(TRUE);
    }
    view->m_pSelectedCell = this;
  }
  m_bSelected = 1;
  // The erase is requested too, because the selection shows only in the background.
  Invalidate(TRUE);
}

void CCharCellWnd::OnLButtonDown(UINT flags, CPoint p) {
  Select();
  CWnd::OnLButtonDown(flags, p);
}

BOOL CCharCellWnd::OnEraseBkgnd(CDC* dc) {
  CRect r;
  GetClientRect(&r);
  CBrush brush(m_bSelected ? RGB(192, 192, 192) : RGB(255, 255, 255));
  dc->FillRect(&r, &brush);
  return TRUE;
}

void CCharCellWnd::OnPaint() {
  // Constructed before the early return, since this validates the update region; otherwise Windows
  // would keep sending WM_PAINT.
  CPaintDC dc(this);
  ++m_nPaints;
  CGlimretView* view = GetFontView();
  CGlimretDoc* doc = view ? view->GetDocument() : nullptr;
  if (doc == nullptr) return;
  CRect client;
  GetClientRect(&client);
  const int number = glimret::IndexCharNumber(doc->m_hRecordIndex, m_nPosition);
  ZKCharData ch;
  // A character that cannot be read still gets its number, because only the glyph depends on this
  // flag.
  bool read = false;
  if (number >= 0 && doc->m_fileParam.m_pOpen != nullptr)
    read = glimret::ReadChar(doc->m_fileParam, number, ch) == 0;
  glimret::DrawCellFace(&dc, client, view->m_nCellWidth, number, read ? &ch : nullptr,
                        doc->m_fontHeader[glimret::kHeaderBodySize]);
}

void CCharCellWnd::OnLButtonDblClk(UINT flags, CPoint p) {
  CGlimretView* view = GetFontView();
  CGlimretDoc* doc = view ? view->GetDocument() : nullptr;
  if (view == nullptr || doc == nullptr) return;
  glimret::WindowRegistry& windows = glimret::Windows();
  windows.m_pActiveFontView = view;
  if (view->m_pMetricsFrame != nullptr) {
    CFrameWnd* metrics = view->m_pMetricsFrame;
    // Cleared before WM_CLOSE is sent: SendMessage returns only after the close has been handled,
    // and code run by it finds no frame here.
    view->m_pMetricsFrame = nullptr;
    if (metrics->GetSafeHwnd()) metrics->SendMessage(WM_CLOSE);
  }
  glimret::EditorHost& host = glimret::Host();
  for (const glimret::EditorInfo& e : host.Editors(doc)) {
    if (e.position == m_nPosition && e.frame != nullptr) {
      e.frame->ActivateFrame();
      return;
    }
  }
  CFrameWnd* frame = host.OpenEditor(doc, this, m_nPosition, windows.SelectionSensitivity());
  if (frame != nullptr) m_pEditorFrame = frame;
  CWnd::OnLButtonDblClk(flags, p);
}

CCharPreviewWnd::CCharPreviewWnd() = default;
CCharPreviewWnd::~CCharPreviewWnd() = default;

void CCharPreviewWnd::PostNcDestroy() {
  // The window is gone by now, so the object may go too, provided it was made with new. Nothing
  // may use it afterwards.
  if (m_bAutoDelete) delete this;
}

void CCharPreviewWnd::OnPaint() {
  CPaintDC dc(this);
  CRect r;
  GetClientRect(&r);
  glimret::WindowRegistry& windows = glimret::Windows();
  CBrush back(windows.PreviewBackground());
  dc.FillRect(&r, &back);
  int em = 0;
  ZKCharData* ch = glimret::Host().ActiveCharacter(&em);
  if (ch == nullptr || em <= 0) return;
  dc.SetMapMode(MM_ISOTROPIC);
  dc.SetWindowExt(em, em);
  // GDI shrinks one extent so that both axes keep the same scale: a 200 × 100 window shows the em
  // as 100 × 100, placed at the lower left by the origin below.
  dc.SetViewportExt(r.Width(), -r.Height());
  dc.SetViewportOrg(0, r.Height());
  CBrush black(RGB(0, 0, 0));
  CBrush* old = dc.SelectObject(&black);
  Lumrik_DisplayCharacter(&dc, ch, DisplayFill, windows.PreviewText());
  dc.SelectObject(old);
}
