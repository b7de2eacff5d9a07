#include "editor/app/char_cell_wnd.h"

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
// The label font: red Arial of 7 points, one per vertical resolution.
CFont* LabelFont(int pixelsPerInch) {
  static std::map<int, CFont> fonts;
  auto it = fonts.find(pixelsPerInch);
  if (it == fonts.end()) {
    it = fonts.try_emplace(pixelsPerInch).first;
    it->second.CreateFont(-MulDiv(7, pixelsPerInch, 72), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  }
  return &it->second;
}
}  // namespace

void DrawCellFace(CDC* dc, const CRect& client, int cellWidth, int number, ZKCharData* ch, int em) {
  const int w = cellWidth;
  const int band = w / 2;  // trunc(0.5·W): the label band
  dc->MoveTo(0, client.bottom - band);
  dc->LineTo(w - 1, client.bottom - band);
  if (number >= 0) {
    CFont* old = dc->SelectObject(LabelFont(dc->GetDeviceCaps(LOGPIXELSY)));
    const COLORREF oldColor = dc->SetTextColor(RGB(255, 0, 0));
    const std::string label = std::to_string(number);
    const CSize t = dc->GetTextExtent(label);
    dc->TextOut((w - 1 - t.cx) / 2, (w - 1) + (band - t.cy + 1) / 2, label);
    dc->SetTextColor(oldColor);
    dc->SelectObject(old);
  }
  if (ch == nullptr || em <= 0) return;
  const int saved = dc->SaveDC();
  dc->SetMapMode(MM_ISOTROPIC);
  dc->SetWindowExt(em, em);
  dc->SetViewportExt(client.Width(), -client.Height());
  dc->SetViewportOrg(0, client.bottom - band);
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
  CPaintDC dc(this);
  ++m_nPaints;
  CGlimretView* view = GetFontView();
  CGlimretDoc* doc = view ? view->GetDocument() : nullptr;
  if (doc == nullptr) return;
  CRect client;
  GetClientRect(&client);
  const int number = glimret::IndexCharNumber(doc->m_hRecordIndex, m_nPosition);
  ZKCharData ch;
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
  dc.SetViewportExt(r.Width(), -r.Height());
  dc.SetViewportOrg(0, r.Height());
  CBrush black(RGB(0, 0, 0));
  CBrush* old = dc.SelectObject(&black);
  Lumrik_DisplayCharacter(&dc, ch, DisplayFill, windows.PreviewText());
  dc.SelectObject(old);
}
