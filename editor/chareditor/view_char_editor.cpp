/*
 * Shows one character of a font document for editing, on a working copy held in m_workChar.
 * LoadCharacter reads the copy, OnUpdate and SetPageOrigins set the page extent and origins, and
 * SetZoom and CenterOnPagePoint choose scale and place. ApplyMapping copies these values into the
 * display object, so it has to run after a change and before drawing. OnDraw paints in layers:
 * guides, backgrounds, the character, then selection and marks. The cursor and box helpers draw in
 * XOR modes, where a second identical call removes the first. Undo snapshots hold the character
 * together with the selection box.
 */
#include "editor/chareditor/view_char_editor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "editor/app/char_cell_wnd.h"
#include "editor/app/editor_host.h"
#include "editor/app/glimret_app.h"
#include "editor/app/glimret_doc.h"
#include "editor/app/glimret_view.h"
#include "editor/app/main_frame.h"
#include "editor/app/window_protocol.h"
#include "editor/chareditor/char_info_bar.h"
#include "editor/chareditor/editor_ids.h"
#include "editor/chareditor/open_contour.h"
#include "editor/chareditor/palette_bar.h"
#include "editor/chareditor/view_char_frame.h"
#include "memory/haspin/haspin.h"
#include "outside/jastro/jastro_edit.h"
#include "outside/molvar/molvar_edit.h"
#include "outside/zeprin/zeprin.h"
#include "platform/gui/app.h"
#include "platform/gui/cmdui.h"

ORL_IMPLEMENT_DYNCREATE(ViewCharEditor, CBigScrollView, 0xFFFF)

BEGIN_MESSAGE_MAP(ViewCharEditor, CBigScrollView)
  ON_COMMAND(chared::kCmdResetView, OnResetView)
  ON_COMMAND(chared::kCmdSave, OnFileSave)
  ON_UPDATE_COMMAND_UI(chared::kCmdSave, OnUpdateFileSave)
  ON_COMMAND(chared::kCmdUndo, OnEditUndo)
  ON_COMMAND(chared::kCmdRedo, OnEditRedo)
  ON_UPDATE_COMMAND_UI(chared::kCmdUndo, OnUpdateEditUndo)
  ON_UPDATE_COMMAND_UI(chared::kCmdRedo, OnUpdateEditRedo)
  ON_COMMAND(chared::kCmdUndoCharEditing, OnUndoCharEditing)
  ON_COMMAND(chared::kCmdZoomIn, OnZoomIn)
  ON_COMMAND(chared::kCmdZoomOut, OnZoomOut)
  ON_COMMAND(glimret::kCmdCharInfo, OnCharInfo)
  ON_UPDATE_COMMAND_UI(glimret::kCmdCharInfo, OnUpdateCharInfo)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  // The mouse tool machine, keys, tool commands, display switches, focus and
  // cursor.
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_KEYDOWN()
  ON_WM_KEYUP()
  ON_WM_SETFOCUS()
  ON_WM_KILLFOCUS()
  ON_WM_SETCURSOR()
  ON_COMMAND_RANGE(chared::kToolArrow, chared::kToolChangeSense, OnToolCommand)
  ON_COMMAND(chared::kToolFitToGuide, OnToolFitToGuide)
  ON_UPDATE_COMMAND_UI_RANGE(chared::kToolArrow, chared::kToolChangeSense, OnUpdateTool)
  // 32781 Cross cursor (its update also on 32783), 32772 Grids, 32778 Fill
  // Color, 32799 Marks, 32784 Guide Lines, 32817 Settings, 32771 Select all.
  ON_COMMAND(32781, OnCrossCursor)
  ON_UPDATE_COMMAND_UI(32781, OnUpdateCrossCursor)
  ON_UPDATE_COMMAND_UI(32783, OnUpdateCrossCursor)
  ON_COMMAND(32772, OnGrids)
  ON_UPDATE_COMMAND_UI(32772, OnUpdateGrids)
  ON_COMMAND(32778, OnFillColor)
  ON_UPDATE_COMMAND_UI(32778, OnUpdateFillColor)
  ON_COMMAND(32799, OnMarks)
  ON_UPDATE_COMMAND_UI(32799, OnUpdateMarks)
  ON_COMMAND(32784, OnGuideLinesDialog)
  ON_COMMAND(32817, OnSettings)
  ON_COMMAND(32771, OnSelectAllPoints)
  ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)

  // The outline functions and the clipboard.
  ON_COMMAND(32818, OnMirrorX)
  ON_COMMAND(32814, OnMirrorY)
  ON_COMMAND(32823, OnItalic)
  ON_COMMAND(32820, OnNumericShift)
  ON_COMMAND(32822, OnScale)
  ON_COMMAND(32824, OnRotate)
  ON_COMMAND(32828, OnMergeCharacter)
  ON_COMMAND(32801, OnHiddenLine)
  ON_COMMAND(32802, OnContouring)
  ON_COMMAND(32804, OnImprovePoints)
  ON_COMMAND(32779, OnChangeCharHeader)
  ON_UPDATE_COMMAND_UI(32800, OnUpdateFindSelfOverlap)
  ON_COMMAND(57634, OnEditCopy)
  ON_COMMAND(57635, OnEditCut)
  ON_COMMAND(57637, OnEditPaste)
  ON_COMMAND(32786, OnPasteInPlace)
  ON_UPDATE_COMMAND_UI(57634, OnUpdateEditCopy)
  ON_UPDATE_COMMAND_UI(57635, OnUpdateEditCut)
  ON_UPDATE_COMMAND_UI(57637, OnUpdateEditPaste)

  // Moving between characters, saving and the font header.
  ON_COMMAND(ViewCharEditor::kCmdNextCharacter, OnNextCharacter)
  ON_COMMAND(ViewCharEditor::kCmdPreviousCharacter, OnPreviousCharacter)
  ON_COMMAND(ViewCharEditor::kCmdSaveCharacterAs, OnSaveCharacterAs)
  ON_COMMAND(ViewCharEditor::kCmdChangeFontHeader, OnChangeFontHeader)
  ON_COMMAND(ViewCharEditor::kCmdCloseAllWindows, OnCloseAllWindows)

  // Guide lines, toggles, double click and point lists.
  ON_COMMAND(32837, OnVHGuideLines)
  ON_COMMAND(32839, OnVertGuideLines)
  ON_UPDATE_COMMAND_UI(32839, OnUpdateVertGuideLines)
  ON_COMMAND(32840, OnHorzGuideLines)
  ON_UPDATE_COMMAND_UI(32840, OnUpdateHorzGuideLines)
  ON_COMMAND(126, OnEmSquare)
  ON_COMMAND(32790, OnSecondEmSquare)
  ON_UPDATE_COMMAND_UI(32790, OnUpdateSecondEmSquare)
  ON_COMMAND(32780, OnDigitizingNumber)
  ON_UPDATE_COMMAND_UI(32780, OnUpdateDigitizingNumber)
  ON_COMMAND(32852, OnEditCoordinates)
  ON_UPDATE_COMMAND_UI(32852, OnUpdateEditCoordinates)
  ON_UPDATE_COMMAND_UI(32804, OnUpdateImprovePoints)
  ON_COMMAND(32775, OnSetExtrema)
  ON_COMMAND(32853, OnToggle32853)
  ON_UPDATE_COMMAND_UI(32853, OnUpdateToggle32853)
  ON_COMMAND(32782, OnXYCoordinate)
  ON_WM_LBUTTONDBLCLK()

  // Backgrounds.
  ON_COMMAND(ViewCharEditor::kCmdSelectBackground, OnSelectBackground)
  ON_COMMAND(ViewCharEditor::kCmdBackgroundOnOff, OnBackgroundOnOff)
  ON_COMMAND(ViewCharEditor::kCmdToggleBackgrounds, OnToggleBackgrounds)
  ON_COMMAND(ViewCharEditor::kCmdCopyIntoBackground, OnCopyIntoBackground)
  ON_COMMAND(ViewCharEditor::kCmdReplaceByBackground, OnReplaceByBackground)
  ON_COMMAND(ViewCharEditor::kCmdPasteFromBackground, OnPasteFromBackground)
  ON_UPDATE_COMMAND_UI(ViewCharEditor::kCmdCopyIntoBackground, OnUpdateCopyIntoBackground)
  ON_UPDATE_COMMAND_UI(ViewCharEditor::kCmdReplaceByBackground, OnUpdateReplaceByBackground)
  ON_UPDATE_COMMAND_UI(ViewCharEditor::kCmdPasteFromBackground, OnUpdatePasteFromBackground)
  ON_COMMAND(ViewCharEditor::kCmdEpsImport, OnEpsImport)
  ON_COMMAND(ViewCharEditor::kCmdEpsExport, OnEpsExport)

  // Printing.
  ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
  ON_COMMAND(ID_FILE_PRINT_DIRECT, OnFilePrintDirect)
  ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnFilePrintPreview)
  ON_COMMAND(glimret::kCmdPrintOptions, OnPrintingOption)
END_MESSAGE_MAP()

namespace chared {
namespace {
// The tool while the main frame has no palette (headless use).
int g_paletteTool = 0;
// Null when the main window is no CMainFrame or has no palette bar yet, so both callers need their
// fallback.
CPaletteBar* Palette() {
  auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
  return main ? dynamic_cast<CPaletteBar*>(main->m_pPaletteBar) : nullptr;
}
}  // namespace
// The palette bar's own choice wins over g_paletteTool. The result is an index counted from 0 for
// command 600; GetCurrentTool adds the 600 back to compare with the kTool constants.
int PaletteTool() {
  if (CPaletteBar* p = Palette()) return p->GetCurrentTool();
  return g_paletteTool;
}
// The variable is written even when a bar exists, so the last tool set here is still known once
// the bar is gone.
void SetPaletteTool(int index) {
  g_paletteTool = index;
  if (CPaletteBar* p = Palette()) p->SetCurrentTool(index);
}
}  // namespace chared

// ---------------------------------------------------------------- improve marks

ImproveMarkList::ImproveMarkList() {
  // Four bytes an entry: OnDraw reads the first two blocks as float coordinates and the third as
  // 32-bit codes. A change of an element type has to change these sizes too.
  GetMemory(&m_hX, kCapacity * 4);
  GetMemory(&m_hY, kCapacity * 4);
  GetMemory(&m_hCode, kCapacity * 4);
}

ImproveMarkList::~ImproveMarkList() {
  FreeHandle(&m_hX);
  FreeHandle(&m_hY);
  FreeHandle(&m_hCode);
}

// Looks the code up in a table of 34 entries. Outside 0..33 it returns false and leaves both
// outputs untouched, so the caller must not use them then. The colours are COLORREF values with
// blue in the high byte: code 1 gives a filled mark in 0xFF0000, which is blue, and code 22 a
// filled one in 0x0000FF, which is red.
bool ImproveMarkStyle(int code, int* filled, COLORREF* colour) {
  // Codes 0..21 and 24..27 come in outline/filled pairs of one colour; the
  // rest are filled marks of their own colours, 32/33 a last pair.
  static const struct {
    int filled;
    COLORREF colour;
  } table[34] = {
      {0, 0xFF0000}, {1, 0xFF0000}, {0, 0x00FF00}, {1, 0x00FF00}, {0, 0x008080}, {1, 0x008080},
      {0, 0x004080}, {1, 0x004080}, {0, 0xFF80FF}, {1, 0xFF80FF}, {0, 0x408000}, {1, 0x408000},
      {0, 0xA00000}, {1, 0xA00000}, {0, 0x80FF00}, {1, 0x80FF00}, {0, 0x0000B4}, {1, 0x0000B4},
      {0, 0x828282}, {1, 0x828282}, {0, 0x0080FF}, {1, 0x0080FF}, {1, 0x0000FF}, {1, 0x800080},
      {0, 0x640080}, {1, 0x640080}, {0, 0xC0C0C0}, {1, 0xC0C0C0}, {1, 0x0080FF}, {1, 0x808000},
      {1, 0x00FFFF}, {1, 0x8080FF}, {0, 0x1E1EFF}, {1, 0x1E1EFF},
  };
  if (code < 0 || code > 33) return false;
  *filled = table[code].filled;
  *colour = table[code].colour;
  return true;
}

// ---------------------------------------------------------------- life

ViewCharEditor::ViewCharEditor() {
  // Zoom is counted in thousandths, so 1000 is one logical unit to one font unit. A maximum of -1
  // means that no page extent is known yet; the first OnUpdate looks for this value and replaces
  // it.
  m_display = new CCharDisplay;
  m_display->m_zoom = 1000;
  m_display->m_zoomScreen = 1000;
  m_display->m_zoomMin = 1;
  m_display->m_zoomMax = -1;
  const GlimretSettings& s = glimret::Settings();
  m_settings.display = s.m_currentDisplay;
  m_settings.colours = s.m_currentColours;
  m_displayMode = m_settings.display.IsFillDisplaySet ? 0 : 1;
  chared::ResetSelectionBox(m_selBox);
}

// Detach has normally run from OnDestroy already. It runs again here for a view whose window was
// never destroyed that way, and a second run finds nothing left to undo.
ViewCharEditor::~ViewCharEditor() {
  Detach();
  delete m_display;
  m_display = nullptr;
}

// Takes this view out of everything that points at it: the two window registry entries, the
// document's list of editors and the cell that opened it. Each step first checks that the entry is
// still this view's, so calling it twice does no harm and another editor's entries stay.
void ViewCharEditor::Detach() {
  glimret::WindowRegistry& windows = glimret::Windows();
  if (windows.m_pActiveEditorView == this) windows.m_pActiveEditorView = nullptr;
  if (windows.m_pLastFocusView == this) windows.m_pLastFocusView = nullptr;
  if (CGlimretDoc* doc = GetDocument()) {
    if (POSITION pos = doc->m_editorViews.Find(this)) doc->m_editorViews.RemoveAt(pos);
  }
  if (m_cellWnd != nullptr) {
    // The cell may have gone with its font window already (a font closed
    // with its editors open destroys the font window first): only a cell
    // that a font window of the document still lists is touched.
    CGlimretDoc* doc = GetDocument();
    CGlimretView* fontView = doc ? doc->GetFontView() : nullptr;
    const bool listed = fontView != nullptr && fontView->m_cellList.Find(m_cellWnd) != nullptr;
    // The order of the tests matters: m_cellWnd may point at a deleted object, so it may be
    // dereferenced only once the font window's list has confirmed it. The permanent handle map
    // then confirms that the window handle still belongs to this very object.
    if (listed && m_cellWnd->GetSafeHwnd() != nullptr &&
        CWnd::FromHandlePermanent(m_cellWnd->GetSafeHwnd()) == m_cellWnd) {
      // The cell may have been given another editor frame since, so its link is cleared only while
      // it still names the frame this view was opened in.
      if (m_cellWnd->m_pEditorFrame == m_frameAtOpen) m_cellWnd->m_pEditorFrame = nullptr;
      m_cellWnd->Invalidate();
    }
    m_cellWnd = nullptr;
  }
}

void ViewCharEditor::OnDestroy() {
  // The document and the frame are still there: the editor leaves their
  // lists before the view goes.
  Detach();
  m_dataTip.DestroyWindow();
  CBigScrollView::OnDestroy();
}

// Null when no document is attached or it is of another class; the methods here test for that and
// fall back or return.
CGlimretDoc* ViewCharEditor::GetDocument() const { return dynamic_cast<CGlimretDoc*>(CView::GetDocument()); }

ViewCharFrame* ViewCharEditor::GetCharFrame() const { return dynamic_cast<ViewCharFrame*>(GetParentFrame()); }

// Without a document a body of 1000 units is assumed, so the mapping code always has a size to
// work with.
int ViewCharEditor::BodySize() const {
  CGlimretDoc* doc = GetDocument();
  return doc ? doc->BodySize() : 1000;
}

int ViewCharEditor::CharNumber() const { return m_workChar.m_header[ZKCharData::kCharNumber]; }

int ViewCharEditor::GetCurrentTool() const { return chared::PaletteTool() + 600; }

// ---------------------------------------------------------------- loading

bool ViewCharEditor::LoadCharacter(int position) {
  // The argument is a position in the document's record index, not a character number; the index
  // turns one into the other and a negative number means there is no such record. The frame is
  // linked before any check, so it knows its view even when the load fails.
  CGlimretDoc* doc = GetDocument();
  if (ViewCharFrame* f = GetCharFrame()) {
    f->m_editorView = this;
    m_frameAtOpen = f;
  }
  if (doc == nullptr) return false;
  const int number = glimret::IndexCharNumber(doc->m_hRecordIndex, position);
  if (number < 0) return false;
  if (glimret::ReadChar(doc->m_fileParam, number, m_workChar) != 0) return false;
  // Comes after the read because the backgrounds are chosen by CharNumber, which is taken from the
  // header of the character just loaded.
  ReloadBackgrounds();
  return true;
}

// ---------------------------------------------------------------- mapping

void ViewCharEditor::SetPageOrigins(bool withSideBearing) {
  // Centres the body on the square page, in font units. With an extent of 10000, a body of 1000
  // and a header distance of 200, the y origin is 4500 + 200 = 4700 and the x origin 4500. With
  // the side bearing asked for, only x is set, to 4500 plus the bearing, and y keeps its value; a
  // call with false must therefore have come first.
  CGlimretDoc* doc = GetDocument();
  const double extent = m_pageExtent;
  const double body = BodySize();
  const double distance = doc ? doc->m_fontHeader[glimret::kHeaderDistance] : 0;
  if (!withSideBearing) m_originY = static_cast<int>(std::trunc((extent - body) / 2 + distance));
  const double lsb = withSideBearing ? m_workChar.SignedWord(ZKCharData::kLeftSideBearing) : 0;
  m_originX = static_cast<int>(std::trunc((extent - body) / 2 + lsb));
}

// Must follow every change of zoom, origin or scroll offset, since the display object keeps its
// own copies. With an extent of 10000 and a y origin of 4700 the y offset is -5300, so font y 5300
// lands on logical 0, the page's top edge. The offset's y is negated because m_sizeOffset counts
// it upwards.
void ViewCharEditor::ApplyMapping() {
  // y points down the window: the page's top edge (font y extent - originY)
  // is logical 0, its bottom edge logical extent x zoom.
  m_display->m_xOrigin = 0;
  m_display->m_yOrigin = 0;
  m_display->m_xOffset = m_originX;
  m_display->m_yOffset = m_originY - static_cast<int>(m_pageExtent);
  m_display->m_zoomScreen = m_display->m_zoom;
  m_display->m_deviceOffsetX = m_sizeOffset.cx;
  m_display->m_deviceOffsetY = -m_sizeOffset.cy;
}

void ViewCharEditor::OnUpdate(CView*, LPARAM hint, CObject*) {
  CGlimretDoc* doc = GetDocument();
  const CSize page = doc ? doc->m_sizeDocument : CSize(10 * BodySize(), 10 * BodySize());
  SetScrollSizes(MM_LOMETRIC, page);
  // Only the first update takes the page extent from the document and sets the y origin; later
  // ones keep both and move x by the side bearing. The zoom limit keeps extent x zoom within 32
  // bits: an extent of 10000 allows 214748, and the product 2147480000 is still below 2147483647.
  if (m_display->m_zoomMax == -1) {
    m_pageExtent = static_cast<float>(page.cx);
    SetPageOrigins(false);
    m_display->m_zoomMax = static_cast<int>(std::trunc(2147483648.0 / std::max(1.0f, m_pageExtent)));
  } else {
    SetPageOrigins(true);
  }
  m_display->m_zoom = 0;  // SetZoom sets the sizes even when 1000 was in force
  SetZoom(1000);
  // A hint other than 0 is read as a pointer to a rectangle in client coordinates, so no other
  // kind of value may be passed as a hint to this view.
  if (hint != 0) InvalidateRect(reinterpret_cast<const RECT*>(hint));
  else Invalidate();
}

void ViewCharEditor::OnInitialUpdate() {
  CBigScrollView::OnInitialUpdate();
  // The zoom at which 1.2 ems fill the client area (the page fitted with
  // its aspect kept and a 1 % margin).
  CRect client;
  GetClientRect(&client);
  CClientDC dc(this);
  OnPrepareDC(&dc);
  CSize s(client.Width(), client.Height());
  dc.DPtoLP(&s);
  const int w = std::abs(static_cast<int>(s.cx)), h = std::abs(static_cast<int>(s.cy));
  // The shorter side decides, so the body fits both ways. If that side is 1010 logical units, fit
  // is 1000; with a body of 1000 the target is 1200 font units, and a zoom of 1000 becomes 1000 x
  // 1000 / 1200 = 833. The lower bounds of 1 keep a window without area from giving a zero size or
  // divisor.
  const int fit = std::max(1, std::min(w, h) * 100 / 101);
  const int body = BodySize();
  SetZoom(MulDiv(m_display->m_zoom, fit, std::max(1, static_cast<int>(1.2 * body))));
  m_pasteStep = static_cast<float>(body) * 0.02f;
  // The palette counts its tools from 0, so 600 is taken off the command number. Each run of this
  // method, ResetView included, thus goes back to the arrow tool.
  chared::SetPaletteTool(chared::kToolArrow - 600);
}

void ViewCharEditor::ResetView() {
  OnInitialUpdate();
  SetPageOrigins(true);
  // The middle of the page in logical units: half the extent times zoom / 1000, hence the divisor
  // 2000. An extent of 10000 at zoom 833 gives 4165. It has to be worked out after
  // OnInitialUpdate, which sets the zoom used here.
  const int half = MulDiv(static_cast<int>(m_pageExtent), m_display->m_zoom, 2000);
  CenterOnPagePoint(CPoint(half, half));
  ApplyMapping();
  Invalidate();
}

// Scrolls so that the given point, counted in logical units from the page's top left corner at the
// present zoom, comes to the middle of the window. The zoom must be set before the call, because
// both the point and the total size depend on it.
void ViewCharEditor::CenterOnPagePoint(CPoint logical) {
  CClientDC dc(this);
  OnPrepareDC(&dc);
  // OnPrepareDC has moved the viewport origin by the current scroll position. It goes back to zero
  // here, or the LPtoDP further down would count the old scroll position into the new one.
  dc.SetViewportOrg(0, 0);
  CRect client;
  GetClientRect(&client);
  CSize halfClient(client.Width() / 2, client.Height() / 2);
  dc.DPtoLP(&halfClient);
  const CSize full = GetTotalSize();
  CSize offset(0, 0);
  CPoint scroll(logical.x - halfClient.cx, logical.y - halfClient.cy);
  // On an axis that overflows, the position is split into a part the scroll bar takes and an
  // offset for the rest. The offset travels through m_sizeOffset and ApplyMapping into the display
  // object, and the zoom steps add it back to find the true page point.
  if (m_bOverflowX) {
    const Placement p = PlaceOverflowing(logical.x, halfClient.cx, full.cx);
    scroll.x = p.scroll;
    offset.cx = p.offset;
  }
  if (m_bOverflowY) {
    const Placement p = PlaceOverflowing(logical.y, halfClient.cy, std::abs(static_cast<int>(full.cy)));
    scroll.y = p.scroll;
    offset.cy = p.offset;
  }
  // The scroll view keeps its y offset counted upwards.
  m_sizeOffset = CSize(offset.cx, -offset.cy);
  dc.LPtoDP(&scroll);
  ScrollToDevicePosition(scroll);
  StoreCenter();
  ApplyMapping();
  Invalidate();
}

void ViewCharEditor::OnResetView() {
  {
    CClientDC dc(this);
    OnPrepareDC(&dc);
  }
  // Sets the y origin anew, which ResetView alone would not do, as it only asks for the placement
  // by side bearing.
  SetPageOrigins(false);
  ScrollToPosition(0, 0);
  ResetView();
  EraseCrossCursor();
}

// Clamps to the limits, and a maximum of 0 or less counts as none. An unchanged zoom returns at
// once without a repaint, which is why OnUpdate sets m_zoom to 0 first. The view is not centred
// here; callers who want a point kept call CenterOnPagePoint afterwards.
void ViewCharEditor::SetZoom(int zoom) {
  const int upper = m_display->m_zoomMax > 0 ? m_display->m_zoomMax : 2147483647;
  zoom = std::clamp(zoom, std::max(1, m_display->m_zoomMin), upper);
  if (zoom == m_display->m_zoom) return;
  m_display->m_zoom = zoom;
  const int total = MulDiv(static_cast<int>(m_pageExtent), zoom, 1000);
  // About a hundredth of the extent at each zoom: an extent of 10000 at zoom 2000 gives a total of
  // 20000, 20000 / 2000 = 10, and a step of 100. The zoom is at least 1 after the clamp, so the
  // division is sound.
  const int pageStep = std::max(1, (total / zoom) * 10);
  SetScrollSizes(MM_LOMETRIC, CSize(total, total), CSize(pageStep, pageStep));
  ApplyMapping();
  Invalidate();
}

void ViewCharEditor::OnPrepareDC(CDC* dc, CPrintInfo* info) {
  CBigScrollView::OnPrepareDC(dc, info);
  if (dc->IsPrinting()) {
    dc->SetMapMode(MM_ISOTROPIC);
    // The printed page is the clip rectangle.
    CRect r(0, 0, dc->GetDeviceCaps(HORZRES), dc->GetDeviceCaps(VERTRES));
    dc->DPtoLP(&r);
    r.NormalizeRect();
    m_display->m_clip = CClipRegion(r);
    // Printing leaves before ApplyMapping, so the display object's zoom and offsets are not
    // touched for a printer.
    return;
  }
  // The scale of MM_LOMETRIC with y down the window.
  const int dpiX = std::max(1, dc->GetDeviceCaps(LOGPIXELSX));
  const int dpiY = std::max(1, dc->GetDeviceCaps(LOGPIXELSY));
  dc->SetMapMode(MM_ANISOTROPIC);
  // 254 logical units of 0.1 mm make one inch, which is the device's dots per inch. At 96 dpi a
  // page of 10000 units is thus about 3780 pixels. Both extents are positive, so y grows
  // downwards.
  dc->SetWindowExt(254, 254);
  dc->SetViewportExt(dpiX, dpiY);
  dc->SetWindowOrg(0, 0);
  const CPoint scroll = GetDeviceScrollPosition();
  dc->SetViewportOrg(-scroll.x, -scroll.y);
  CRect client;
  GetClientRect(&client);
  dc->DPtoLP(&client);
  client.NormalizeRect();
  // The clip rectangle reaches 2 logical units beyond the window on each side. It is taken after
  // the origin is set, so it covers the part scrolled into view, and it has to be renewed whenever
  // the view scrolls or changes size.
  client.InflateRect(2, 2);
  m_display->m_clip = CClipRegion(client);
  ApplyMapping();
}

// Preparing the context also renews the display object's clip rectangle and offsets, so a
// conversion leaves them matching the current scroll position.
CPoint ViewCharEditor::ClientToLogical(CPoint client) {
  CClientDC dc(this);
  OnPrepareDC(&dc);
  dc.DPtoLP(&client);
  return client;
}

CPoint ViewCharEditor::ClientToFont(CPoint client) { return chared::DeviceToFont(*m_display, ClientToLogical(client)); }

CPoint ViewCharEditor::FontToClient(float x, float y) {
  CClientDC dc(this);
  OnPrepareDC(&dc);
  CPoint p(static_cast<int>(m_display->xPos(x)), static_cast<int>(m_display->yPos(y)));
  dc.LPtoDP(&p);
  return p;
}

CRect ViewCharEditor::PageRectFont() const {
  const int e = static_cast<int>(m_pageExtent);
  // In font units with y upwards, so top is greater than bottom. An extent of 10000 with origins
  // 4500 and 4700 gives left -4500, top 5300, right 5500 and bottom -4700. It must not be
  // normalized: DrawGuides passes bottom as the lower and top as the upper end.
  return CRect(-m_originX, e - m_originY, e - m_originX, -m_originY);
}

// ---------------------------------------------------------------- title and paint

std::string ViewCharEditor::ComposeTitle() const {
  CGlimretDoc* doc = GetDocument();
  std::string t = doc ? doc->GetTitle().GetString() : std::string();
  // The number is shown unsigned: a header word that reads as -1 appears as 65535 (0xFFFF).
  const unsigned n = static_cast<std::uint16_t>(m_workChar.m_header[ZKCharData::kCharNumber]);
  char num[40];
  std::snprintf(num, sizeof num, "%u (0x%X)", n, n);
  // A changed character is marked as a changed document is.
  return t + "--" + num + (IsModified() ? " *" : "");
}

void ViewCharEditor::OnDraw(CDC* dc) {
  ++m_nPaints;
  // 1. The title.
  if (ViewCharFrame* frame = GetCharFrame()) {
    const std::string title = ComposeTitle();
    std::string shown;
    frame->GetWindowText(shown);
    frame->m_title = title;
    // The frame's title update sends WM_SETTEXT; the frame keeps m_title.
    if (shown != title) frame->OnUpdateFrameTitle(TRUE);
  }
  // 2. A cross cursor drawn before goes.
  if (m_crossPos.x != 32000) {
    // The old cross is drawn once more to remove it, through a client context of its own: the
    // paint's context is clipped to the region to be repainted, and the parts of the cross outside
    // it would stay. An x of 32000 means that no cross is on the screen.
    if (m_settings.display.IsCrossCursorSet) {
      CClientDC cdc(this);
      DrawCrossCursor(&cdc, m_crossPos.x, m_crossPos.y, m_settings.display.CrossCursor);
    } else if (m_settings.display.MeasureCursor && GetCurrentTool() == chared::kToolMeasurement && !m_buttonDown) {
      CClientDC cdc(this);
      DrawCrossCursor(&cdc, m_crossPos.x, m_crossPos.y, m_settings.display.MeasureCursorColor);
    }
    m_crossPos = CPoint(32000, 32000);
  }
  // 3. Printing has its own path.
  if (dc->IsPrinting()) return;
  // 4. The mapping.
  OnPrepareDC(dc);
  const DisplaySettings& s = m_settings.display;
  const DisplayColours& c = m_settings.colours;
  // 5.-6.
  DrawGuides(dc);
  PaintBackgrounds(dc);
  // 7. The working character.
  Jastro_Fill_Contour_Header(&m_workChar);
  m_display->DisplayBECharacter(dc, &m_workChar, static_cast<DisplayMode>(m_displayMode), s.FillDisplay);
  // 8.-10.
  if (s.IsMarksSet)
    m_display->ShowBeCharMarks(dc, &m_workChar, c.StartColor, c.CornerColor, c.CurveColor, c.TangentColor, 10, 1.0f);
  m_display->DrawSelectedChar(dc, &m_workChar, c.PointSelCol);
  DrawDragRect(dc, m_dragRect);
  // 11. The selection box and the centre of rotation.
  if (chared::SelectionBoxSet(m_selBox)) {
    DrawRotatedBox(dc);
    DrawRotationCentre(dc);
  }
  // 12. The box of the Scale tool.
  const int tool = GetCurrentTool();
  // Key 32 is the space bar. While it is held to move the screen, the tool in use before counts
  // for the box, so the box of the Scale tool stays visible during the move.
  const int boxTool = (tool == chared::kToolMoveScreen && m_keyDown == 32) ? m_prevTool : tool;
  if (!m_trackerRect.IsRectEmpty() && boxTool == chared::kToolScale) {
    float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    if (Molvar_HasSelectedPoint(&m_workChar)) {
      Molvar_FindSelectionXYMinMax(&m_workChar, &x0, &x1, &y0, &y1);
    } else {
      // With nothing selected, this paint changes the selection of the working character itself,
      // and the box takes the extremes stored in the header.
      Molvar_SelectAllPoints(&m_workChar);
      m_display->DrawSelectedChar(dc, &m_workChar, c.PointSelCol);
      x0 = static_cast<float>(m_workChar.SignedWord(ZKCharData::kXMin));
      x1 = static_cast<float>(m_workChar.SignedWord(ZKCharData::kXMax));
      y0 = static_cast<float>(m_workChar.SignedWord(ZKCharData::kYMin));
      y1 = static_cast<float>(m_workChar.SignedWord(ZKCharData::kYMax));
    }
    CRect r(static_cast<int>(m_display->xPos(x0)), static_cast<int>(m_display->yPos(y1)),
            static_cast<int>(m_display->xPos(x1)), static_cast<int>(m_display->yPos(y0)));
    dc->LPtoDP(&r);
    r.NormalizeRect();
    // The tracker rectangle is kept in window pixels and so goes stale with each zoom or scroll;
    // every paint with the Scale tool computes it anew. An empty rectangle switches the box off.
    m_trackerRect = r;
    const int saved = dc->SaveDC();
    // The rectangle is already in pixels, so the mapping is dropped while it is drawn. RestoreDC
    // brings it back, and the marks drawn after this depend on it.
    dc->SetMapMode(MM_TEXT);
    dc->SetViewportOrg(0, 0);
    dc->SetWindowOrg(0, 0);
    CPen pen(PS_DOT, 1, RGB(0, 0, 0));
    CPen* oldPen = dc->SelectObject(&pen);
    auto* oldBrush = dc->SelectObject(GetStockObject(NULL_BRUSH));
    dc->Rectangle(&r);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
    dc->RestoreDC(saved);
  }
  // 13. Marks of an open last contour.
  const chared::LastContour lastContour = chared::FindLastContour(m_workChar);
  if (lastContour.first >= 0 && lastContour.open) {
    HandleClass hk(m_workChar.m_hKind, 1), hx(m_workChar.m_hX, 1), hy(m_workChar.m_hY, 1);
    auto* k = static_cast<std::int16_t*>(hk.Lock());
    auto* x = static_cast<float*>(hx.Lock());
    auto* y = static_cast<float*>(hy.Lock());
    // With marks switched on, the points have been drawn further up and are not drawn twice. The
    // other branch then only adds the start mark when the last contour ends at index 0, that is,
    // when it is a single first point.
    if (k && x && y && !s.IsMarksSet) {
      for (int i = lastContour.first; i <= lastContour.last; ++i) {
        if (!std::isfinite(x[i]) || !std::isfinite(y[i])) continue;
        switch (k[i]) {
          case 12: m_display->DrawBEStartDigitizerMark(dc, x[i], y[i]); break;
          case 13: m_display->DrawBECorner(dc, x[i], y[i]); break;
          case 14: m_display->DrawBECurve(dc, x[i], y[i]); break;
          case 15: m_display->DrawBETangent(dc, x[i], y[i]); break;
          default: break;
        }
      }
    } else if (k && x && y && lastContour.last == 0 && std::isfinite(x[0]) && std::isfinite(y[0])) {
      m_display->DrawBEStartDigitizerMark(dc, x[0], y[0]);
    }
  }
  DrawPenHighlight(dc);
  // 14. The Char Info bar.
  if (auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd()); main && main->m_pCharInfoBar)
    glimret::Host().UpdateCharInfo(main->m_pCharInfoBar);
  // 15. Point numbers.
  if (m_showDigitNumbers) m_display->DisplayDigitizingNumber(dc, &m_workChar);
  // 16. The improver's marks.
  if (m_improveMarks && m_improveMarks->Allocated()) {
    HandleClass hx(m_improveMarks->m_hX, 1), hy(m_improveMarks->m_hY, 1), hc(m_improveMarks->m_hCode, 1);
    auto* mx = static_cast<float*>(hx.Lock());
    auto* my = static_cast<float*>(hy.Lock());
    auto* mc = static_cast<std::int32_t*>(hc.Lock());
    const float size = m_display->GetScreenPixelToLog(dc, 6);
    // The count is held to the capacity of the three blocks, so a wrong count cannot read past
    // them.
    const int count = std::clamp(m_improveMarks->m_nCount, 0, ImproveMarkList::kCapacity);
    for (int i = 0; i < count && mx && my && mc; ++i) {
      int filled = 0;
      COLORREF colour = 0;
      if (!ImproveMarkStyle(mc[i], &filled, &colour)) continue;
      m_display->ImproverMarks(dc, mx[i], my[i], filled, 0, size, colour);
    }
  }
}

void ViewCharEditor::DrawGuides(CDC* dc) {
  const DisplaySettings& s = m_settings.display;
  const DisplayColours& c = m_settings.colours;
  const CRect page = PageRectFont();
  CGlimretDoc* doc = GetDocument();
  const long depth = doc ? doc->m_fontHeader[glimret::kHeaderDistance] : 0;
  if (s.IsXMinMaxSet) m_display->DisplayXMinMax(dc, &m_workChar, s.XMinMax, page);
  if (s.IsYMinMaxSet) m_display->DisplayYMinMax(dc, &m_workChar, s.YMinMax, page);
  if (s.IsGridsSet) m_display->DisplayGrids(dc, &m_workChar, s.Grids, page, s.GridSteps);
  if (s.IsBaseLineSet) m_display->DisplayBaseLine(dc, s.BaseLine, page);
  if (s.IsSideBearingSet) m_display->DisplayLSBRSB(dc, &m_workChar, s.SideBearing, 1.0f);
  if (s.IsLSBRSBGuideLineSet) {
    // Lower end first, then the upper one, as top is the greater value in font units.
    long range[2] = {page.bottom, page.top};
    m_display->DisplayLRSBLine(dc, s.GuideLineAngle, &m_workChar, s.LSBRSBGuideLine, 0, range);
  }
  if (s.IsFrame15000Set) {
    long size = s.DisplayFrameSize;
    m_display->DisplayFrame(dc, &m_workChar, s.Frame15000, depth, &size, 1.0f);
  }
  const GlimretSettings& app = glimret::Settings();
  if (app.SecondRectangle && app.SecondRectPercent != 0) {
    // The size is passed by address, so each frame gets a fresh copy and the setting stays as it
    // is. The second frame is scaled by the percentage: 80 gives a factor of 0.8.
    long size = s.DisplayFrameSize;
    m_display->DisplayFrame(dc, &m_workChar, s.YMinMax, depth, &size, app.SecondRectPercent / 100.0f);
  }
  if (s.ShowVertGuideLines && app.m_nVertGuideLines > 0 && app.m_hVertGuideLines)
    m_display->VertGuideLines(dc, app.m_hVertGuideLines, app.m_nVertGuideLines, c.FitToGuideLine, page,
                              s.IsShiftVGuideLineSet, &m_workChar);
  if (s.ShowHorzGuideLines && app.m_nHorzGuideLines > 0 && app.m_hHorzGuideLines)
    m_display->HorzGuideLines(dc, app.m_hHorzGuideLines, app.m_nHorzGuideLines, c.FitToGuideLine, page);
  if (GetCurrentTool() == chared::kToolFitToGuide) {
    // One line runs level through the point m_fitPointH and one upright through m_fitPointV; -1
    // means no such point is chosen, and a point that cannot be read is passed over.
    const int oldRop = dc->SetROP2(R2_NOTXORPEN);
    CPen pen(PS_SOLID, 1, c.FitToGuideLine);
    CPen* old = dc->SelectObject(&pen);
    float x = 0, y = 0;
    std::int16_t kind = 0;
    if (m_fitPointH != -1 && Molvar_GetZKPoint(&m_workChar, &x, &y, &kind, m_fitPointH) == 0)
      m_display->DrawClipLine(dc, static_cast<float>(page.left), y, static_cast<float>(page.right), y);
    if (m_fitPointV != -1 && Molvar_GetZKPoint(&m_workChar, &x, &y, &kind, m_fitPointV) == 0)
      m_display->DrawClipLine(dc, x, static_cast<float>(page.bottom), x, static_cast<float>(page.top));
    dc->SelectObject(old);
    dc->SetROP2(oldRop);
  }
}


// ---------------------------------------------------------------- XOR feedback

void ViewCharEditor::DrawCrossCursor(CDC* dc, int x, int y, COLORREF colour) {
  // Position and client rectangle are in pixels, so the mapping is switched off meanwhile. In this
  // mode a line over white shows in its own colour, and drawing it again restores the picture,
  // provided position and colour are the same as the first time.
  const int saved = dc->SaveDC();
  dc->SetMapMode(MM_TEXT);
  dc->SetViewportOrg(0, 0);
  dc->SetWindowOrg(0, 0);
  CRect client;
  GetClientRect(&client);
  CPen pen(PS_SOLID, 1, colour);
  CPen* old = dc->SelectObject(&pen);
  const int oldRop = dc->SetROP2(R2_NOTXORPEN);
  dc->MoveTo(client.left, y);
  dc->LineTo(client.right, y);
  dc->MoveTo(x, client.top);
  dc->LineTo(x, client.bottom);
  dc->SetROP2(oldRop);
  dc->SelectObject(old);
  dc->RestoreDC(saved);
}

void ViewCharEditor::EraseCrossCursor() {
  if (m_crossPos.x == 32000) return;
  if (m_settings.display.IsCrossCursorSet) {
    CClientDC dc(this);
    DrawCrossCursor(&dc, m_crossPos.x, m_crossPos.y, m_settings.display.CrossCursor);
  }
  m_crossPos = CPoint(32000, 32000);
}

void ViewCharEditor::DrawDragRect(CDC* dc, const CRect& rect) {
  // A dotted line XORed over the picture: the dots invert what lies under
  // them (a black pen XORed would leave no trace), and drawing the same
  // rectangle again restores it.
  const int oldRop = dc->SetROP2(R2_XORPEN);
  auto* oldBrush = dc->SelectObject(GetStockObject(NULL_BRUSH));
  CPen pen(PS_DOT, 1, RGB(255, 255, 255));
  CPen* oldPen = dc->SelectObject(&pen);
  m_display->DrawClipRect(dc, static_cast<float>(rect.left), static_cast<float>(rect.top),
                         static_cast<float>(rect.right), static_cast<float>(rect.bottom));
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
  dc->SetROP2(oldRop);
  dc->SetROP2(R2_COPYPEN);
}

// For drawing outside a paint. The context must be prepared first, so that the lines fall on the
// same pixels as those drawn by OnDraw and can cancel them.
void ViewCharEditor::DrawRotatedBox() {
  CClientDC dc(this);
  OnPrepareDC(&dc);
  DrawRotatedBox(&dc);
}

void ViewCharEditor::DrawRotationCentre() {
  CClientDC dc(this);
  OnPrepareDC(&dc);
  DrawRotationCentre(&dc);
}

void ViewCharEditor::DrawRotatedBox(CDC* dc) {
  // Turns the stored corners by m_rotAngle degrees about the centre, a positive angle clockwise in
  // font units: about (0, 0), 90 degrees take (100, 0) to (0, -100). The turned corners are stored
  // and the angle is set to 0 at the end, so another call without a new angle draws the same box
  // and removes it from the screen.
  const double a = -static_cast<double>(m_rotAngle) * 3.14159265358979323846 / 180.0;
  const double sn = std::sin(a), cs = std::cos(a);
  const double cx = m_rotCentre[0], cy = m_rotCentre[1];
  for (int i = 0; i < 4; ++i) {
    const double x = m_selBox[2 * i], y = m_selBox[2 * i + 1];
    m_selBox[2 * i] = static_cast<float>(cx + (x - cx) * cs - (y - cy) * sn);
    m_selBox[2 * i + 1] = static_cast<float>(cy + (x - cx) * sn + (y - cy) * cs);
  }
  CPen pen(PS_DOT, 1, RGB(0x5C, 0x5C, 0x5C));
  CPen* old = dc->SelectObject(&pen);
  const int oldRop = dc->SetROP2(R2_NOTXORPEN);
  static const int order[5] = {0, 3, 2, 1, 0};
  for (int i = 0; i < 4; ++i) {
    const int p = order[i], q = order[i + 1];
    m_display->DrawClipLine(dc, m_selBox[2 * p], m_selBox[2 * p + 1], m_selBox[2 * q], m_selBox[2 * q + 1]);
  }
  dc->SetROP2(oldRop);
  dc->SelectObject(old);
  m_rotAngle = 0;
}

void ViewCharEditor::DrawRotationCentre(CDC* dc) {
  const float r = m_display->GetScreenPixelToLog(dc, 10);
  const float cx = m_rotCentre[0], cy = m_rotCentre[1];
  CBrush brush(0xFAAAC8);
  CPen pen(PS_SOLID, 1, dc->GetBkColor());
  CBrush* oldBrush = dc->SelectObject(&brush);
  CPen* oldPen = dc->SelectObject(&pen);
  const int oldRop = dc->SetROP2(R2_NOTXORPEN);
  m_display->DrawClipEllipse(dc, cx - r, cy + r, cx + r, cy - r);
  // From here the context's own pen draws the cross, in the same XOR mode, so a second call takes
  // away circle and cross together.
  dc->SelectObject(oldPen);
  m_display->DrawClipLine(dc, cx - r, cy, cx + r, cy);
  m_display->DrawClipLine(dc, cx, cy - r, cx, cy + r);
  dc->SelectObject(oldBrush);
  dc->SetROP2(oldRop);
}

// ---------------------------------------------------------------- saving

bool ViewCharEditor::WriteCharacter() {
  CGlimretDoc* doc = GetDocument();
  if (doc == nullptr) return false;
  // Once per command the font reaches the disk through the safe save; a
  // refused write leaves the file as it was (the file layer has shown why).
  return doc->WriteCharacterFlushed(CharNumber(), m_workChar);
}

void ViewCharEditor::OnFileSave() {
  CGlimretDoc* doc = GetDocument();
  if (doc == nullptr) return;
  // Comes before the write, so that whatever it settles in the character is still saved.
  glimret::Host().SettlePendingPoints(this);
  // After a refused write the changed mark and the working character stay as they were, and the
  // user can try again.
  if (!WriteCharacter()) return;
  const int number = CharNumber();
  ZKCharData stored;
  // The record is read back and replaces the working character, so editing goes on from what was
  // really stored. If the read fails, the working character is kept.
  if (glimret::ReadChar(doc->m_fileParam, number, stored) == 0) SwapCharData(m_workChar, stored);
  // The next paint places the backgrounds against the saved character.
  m_backgrounds.ReleasePlacements();
  m_undo.SetModified(false);
  Invalidate();
  if (m_cellWnd != nullptr && m_cellWnd->GetSafeHwnd()) {
    m_cellWnd->ShowWindow(SW_HIDE);
    m_cellWnd->ShowWindow(SW_SHOW);
    m_cellWnd->Invalidate();
  }
}

void ViewCharEditor::OnUpdateFileSave(CCmdUI* ui) { ui->Enable(IsModified()); }

// ---------------------------------------------------------------- undo

bool ViewCharEditor::PushUndo() { return m_undo.PushUndo(m_workChar, m_selBox); }

void ViewCharEditor::OnEditUndo() {
  // A snapshot brings back the selection box along with the character, so the two never belong to
  // different states.
  if (m_undo.Undo(m_workChar, m_selBox)) {
    ClearModifiedWhenStored();
    Invalidate();
  }
  if (auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd()); main && main->m_pCharInfoBar)
    glimret::Host().UpdateCharInfo(main->m_pCharInfoBar);
}

void ViewCharEditor::OnEditRedo() {
  if (m_undo.Redo(m_workChar, m_selBox)) {
    ClearModifiedWhenStored();
    Invalidate();
  }
}

// After undo or redo the character may equal the stored record again. Then the changed mark goes,
// and with it the star in the title and the Save command. If the record cannot be read, the mark
// stays. The record is read only while the character counts as changed.
void ViewCharEditor::ClearModifiedWhenStored() {
  CGlimretDoc* doc = GetDocument();
  if (doc == nullptr || !m_undo.Modified()) return;
  ZKCharData stored;
  if (glimret::ReadChar(doc->m_fileParam, CharNumber(), stored) == 0 &&
      glimret::SameCharacterContent(stored, m_workChar))
    m_undo.SetModified(false);
}

void ViewCharEditor::OnUpdateEditUndo(CCmdUI* ui) { ui->Enable(m_undo.CanUndo()); }
void ViewCharEditor::OnUpdateEditRedo(CCmdUI* ui) { ui->Enable(m_undo.CanRedo()); }

void ViewCharEditor::OnUndoCharEditing() {
  CGlimretDoc* doc = GetDocument();
  if (doc == nullptr) return;
  const int position = m_recordPos;
  // The loader looks the number up by record position at the moment it runs, and reports failure
  // for an unknown position or an unreadable record. The view is repainted only after a reported
  // reload.
  const bool reloaded = m_undo.UndoCharEditing(m_workChar, [doc, position](ZKCharData& fresh) {
    const int number = glimret::IndexCharNumber(doc->m_hRecordIndex, position);
    return number >= 0 && glimret::ReadChar(doc->m_fileParam, number, fresh) == 0;
  });
  if (reloaded) Invalidate();
}

// ---------------------------------------------------------------- zoom step

namespace {
void ZoomStep(ViewCharEditor& v, bool in) {
  const float factor = glimret::Settings().m_currentDisplay.fZoomFactor;
  // The first test also catches a factor that is not a number, since every comparison with one is
  // false; the second catches infinity.
  if (!(factor > 0.0f) || !std::isfinite(factor)) return;
  const int old = v.m_display->m_zoom;
  // The page point under the mouse, in logical units of the page at zoom 1000.
  CPoint p = v.ClientToLogical(v.m_mousePos);
  // The scroll offset is added to get the true page point, and this must happen before SetZoom
  // changes the mapping. A point at 3000 with zoom 2000 becomes 1500 at zoom 1000, and at a new
  // zoom of 3000 it is 4500. That point then moves to the middle of the window.
  p.x += v.m_display->m_deviceOffsetX;
  p.y += v.m_display->m_deviceOffsetY;
  p.x = MulDiv(p.x, 1000, old);
  p.y = MulDiv(p.y, 1000, old);
  const double next = in ? static_cast<double>(old) * factor : static_cast<double>(old) / factor;
  // The clamp comes before the cast, because a value beyond the range of int has no defined
  // conversion.
  v.SetZoom(static_cast<int>(std::clamp(std::trunc(next), 1.0, 2147483647.0)));
  if (v.m_display->m_zoom == old) return;
  p.x = MulDiv(p.x, v.m_display->m_zoom, 1000);
  p.y = MulDiv(p.y, v.m_display->m_zoom, 1000);
  v.CenterOnPagePoint(p);
}
}  // namespace

// A fixed step about the middle of the window, unlike ZoomStep, which uses the mouse and the
// factor from the settings. The two factors undo each other: 1000 goes to 1250 and back to 1000.
// Cutting to whole numbers ends the steps at the bottom: zoom 1 gives 1 or 0, and both are
// refused.
bool ViewCharEditor::ZoomStepAroundCentre(bool in) {
  const int old = m_display->m_zoom;
  const int next = static_cast<int>(std::trunc(old * (in ? 1.25 : 0.8)));
  if (next == old || next < 1) return false;
  CClientDC dc(this);
  // The width of the whole page in pixels after the step. With an extent of 10000 at 96 dpi, a
  // zoom of 8669 gives about 32765 and passes, while 8670 gives about 32769 and is refused.
  const double device = static_cast<double>(m_pageExtent) * next / 1000.0 * dc.GetDeviceCaps(LOGPIXELSX) / 254.0;
  if (device > 32767.0) return false;
  CRect client;
  GetClientRect(&client);
  CPoint p = ClientToLogical(CPoint(client.Width() / 2, client.Height() / 2));
  p.x += m_display->m_deviceOffsetX;
  p.y += m_display->m_deviceOffsetY;
  SetZoom(next);
  if (m_display->m_zoom == old) return false;
  // Scaled by the zoom really in force, which SetZoom may have clamped below the one asked for.
  p.x = MulDiv(p.x, m_display->m_zoom, old);
  p.y = MulDiv(p.y, m_display->m_zoom, old);
  CenterOnPagePoint(p);
  // Counts steps in minus steps out, and only those carried out, as each refusal has returned
  // before.
  m_zoomSteps += in ? 1 : -1;
  return true;
}

void ViewCharEditor::OnZoomIn() { ZoomStep(*this, true); }
void ViewCharEditor::OnZoomOut() { ZoomStep(*this, false); }

int ViewCharEditor::OnCreate(LPCREATESTRUCT cs) {
  // The base class goes first, because the tip window needs this window as its parent. A result of
  // -1 stops the creation of the view.
  if (CBigScrollView::OnCreate(cs) == -1) return -1;
  m_dataTip.Create(this);
  return 0;
}

void ViewCharEditor::OnCharInfo() { glimret::ToggleCharInfoBar(); }

void ViewCharEditor::OnUpdateCharInfo(CCmdUI* ui) { glimret::UpdateCharInfoCheck(ui); }

