/*
 * Runs a pop-up window that shows 256 cells, each tied to a character number taken from one column
 * and page of a layout file. The cell number array is the shared key: the layout readers fill it,
 * painting labels and colours cells by it, and copy, paste and delete turn selected cells into
 * character numbers through it. Sizing sets the column count that drawing, hit testing and the
 * arrow keys rely on. Selection changes mark cells dirty, and the paint handler then redraws those
 * alone. Paste and delete work on the document's open font record and reopen the font at the end,
 * so the index matches the file again.
 */
#include "editor/app/font_admin_grid.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

#include "display/lumrik.h"
#include "editor/app/admin_clipboard.h"
#include "editor/app/char_cell_wnd.h"
#include "editor/app/font_admin_tables.h"
#include "editor/app/glimret_doc.h"
#include "editor/app/glimret_resources.h"
#include "editor/app/main_frame.h"
#include "editor/app/window_protocol.h"
#include "outside/zeprin/zeprin.h"
#include "platform/core/msgbox.h"
#include "platform/gui/app.h"
#include "platform/gui/clipboard.h"
#include "platform/gui/cmdui.h"
#include "platform/gui/docview.h"
#include "platform/gui/filedlg.h"
#include "platform/gui/wincalls.h"

namespace {

constexpr UINT kCmdCopy = 57634, kCmdCut = 57635, kCmdPaste = 57637, kCmdClose = 57602;
// The top 15 pixels of a cell hold the label, which leaves a 30 x 30 square for the glyph. The
// viewport extent of 30 in DrawCell depends on that remainder.
constexpr int kCellWidth = 30, kCellHeight = 45, kStrip = 15;
// Never narrower than the row of controls (the Unicode page's low digit ends
// at 460), in whole cells, so that no combo box or label is cut.
constexpr int kMinClientWidth = (460 + kCellWidth - 1) / kCellWidth * kCellWidth;
// Answers of the confirmation question. Paste and delete both end their loop on a value outside
// these four, such as IDCANCEL, and keep what was done up to then.
constexpr int kYes = 1, kAlways = 1059, kNo = 7, kNever = 8;

// Shows the resource text of the id, or the fallback when the resource is missing or empty, so
// that the user does not get a blank box.
void Show(UINT id, const char* fallback) {
  const char* text = glimret::Text(id);
  AfxMessageBox(text && *text ? text : fallback, MB_OK);
}

// The first open document of the application's templates whose path name
// is exactly `path`.
CGlimretDoc* FindDocument(const std::string& path) {
  // The match is an exact string comparison, so a path that differs in case or form is not found.
  // The result is null when no open document fits, and paste then does nothing.
  CWinApp* app = AfxGetApp();
  if (app == nullptr) return nullptr;
  for (POSITION t = app->GetFirstDocTemplatePosition(); t;) {
    CDocTemplate* tpl = app->GetNextDocTemplate(t);
    for (POSITION d = tpl->GetFirstDocPosition(); d;) {
      auto* doc = dynamic_cast<CGlimretDoc*>(tpl->GetNextDoc(d));
      if (doc && std::string(doc->GetPathName()) == path) return doc;
    }
  }
  return nullptr;
}

using Layout = glimret::admin::OwnedLayout;

}  // namespace

// The code page box and both page digit boxes share one handler because each of them changes which
// numbers the cells stand for. Number Display has its own, as it alters the labels and not the
// numbers.
BEGIN_MESSAGE_MAP(CFontAdminGridWnd, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_WM_VSCROLL()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_MBUTTONDOWN()
  ON_WM_KEYDOWN()
  ON_WM_KEYUP()
  ON_WM_CLOSE()
  ON_WM_DESTROY()
  ON_COMMAND(kCmdCopy, OnCopy)
  ON_COMMAND(kCmdCut, OnCut)
  ON_COMMAND(kCmdPaste, OnPaste)
  ON_COMMAND(kCmdClose, OnHide)
  ON_COMMAND(glimret::kCmdSelectAll, OnSelectAll)
  ON_COMMAND(glimret::kCmdAdminDelete, OnDelete)
  ON_BN_CLICKED(glimret::kIdChaFileButton, OnChaFile)
  ON_CBN_SELCHANGE(glimret::kIdCodePageCombo, OnColumnChange)
  ON_CBN_SELCHANGE(glimret::kIdPageHighCombo, OnColumnChange)
  ON_CBN_SELCHANGE(glimret::kIdPageLowCombo, OnColumnChange)
  ON_CBN_SELCHANGE(glimret::kIdNumberDisplayCombo, OnDisplayChange)
END_MESSAGE_MAP()

CFontAdminGridWnd::CFontAdminGridWnd() { m_nClipboardFormat = RegisterClipboardFormat("ZKFontAdmin"); }

// Builds the window hidden, then the controls, then the cell map, and shows it last. When the
// window cannot be created the control pointers stay null, which is why the readers of the boxes
// test for null.
CFontAdminGridWnd::CFontAdminGridWnd(CGlimretView* fontView, const char* title) : CFontAdminGridWnd() {
  m_pFontView = fontView;
  // CS_DBLCLKS is needed for double-click messages to arrive at all. The two redraw styles
  // invalidate the whole client area on a resize, so OnSize needs no call of its own to repaint
  // the regrouped cells.
  LPCTSTR cls = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS | CS_OWNDC, nullptr,
                                    GetSysColorBrush(COLOR_BTNFACE), nullptr);
  if (!CreateEx(WS_EX_DLGMODALFRAME, cls, title ? title : "", WS_POPUP | WS_CAPTION | WS_VSCROLL | WS_THICKFRAME, 0, 0,
                504, 808, nullptr, nullptr))
    return;
  m_pChaFileButton = new CButton;
  m_pCodePageCombo = new CComboBox;
  m_pNumberDisplayCombo = new CComboBox;
  m_pPageHighCombo = new CComboBox;
  m_pPageLowCombo = new CComboBox;
  m_pChaFileButton->Create("BUTTON", "Cha File", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(15, 15, 85, 38), this,
                           glimret::kIdChaFileButton);
  // For a drop-down list the height of the rectangle takes in the opened list, so the bottom of
  // 950 gives room for the entries and does not make the closed box taller.
  const DWORD combo = WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST;
  m_pCodePageCombo->Create(combo, CRect(110, 15, 240, 950), this, glimret::kIdCodePageCombo);
  m_pNumberDisplayCombo->Create(combo, CRect(260, 15, 360, 950), this, glimret::kIdNumberDisplayCombo);
  m_pPageHighCombo->Create(combo, CRect(390, 15, 425, 950), this, glimret::kIdPageHighCombo);
  m_pPageLowCombo->Create(combo, CRect(425, 15, 460, 950), this, glimret::kIdPageLowCombo);
  for (int k = 0; k < 4; ++k) m_pNumberDisplayCombo->AddString(glimret::admin::kNumberDisplayModes[k]);
  m_pNumberDisplayCombo->SetCurSel(0);
  for (const char* d : glimret::admin::kPageDigits) {
    m_pPageHighCombo->AddString(d);
    m_pPageLowCombo->AddString(d);
  }
  // Both digits are selected before ReadLayout runs, since it builds the cell map for the page
  // that these boxes give.
  m_pPageHighCombo->SetCurSel(0);
  m_pPageLowCombo->SetCurSel(0);
  m_strLayoutPath = FontAdminFrm::s_strProgramDir + "/glimret.cha";
  ReadLayout();
  CenterWindow();
  SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  m_nScrollRow = 0;
  m_strColumn = "ANNumLat1";
}

// Destroying the window here leads to OnDestroy, which frees the controls. The second
// DeleteControls covers a window that was not created or is already gone, and is harmless after
// the first because the pointers are null by then.
CFontAdminGridWnd::~CFontAdminGridWnd() {
  if (GetSafeHwnd()) DestroyWindow();
  DeleteControls();
}

// The window owns its five controls. The pointers are cleared after the deletes so that this can
// run twice and so that NumberDisplay and Page fall back to their defaults.
void CFontAdminGridWnd::DeleteControls() {
  delete m_pChaFileButton;
  delete m_pCodePageCombo;
  delete m_pNumberDisplayCombo;
  delete m_pPageHighCombo;
  delete m_pPageLowCombo;
  m_pChaFileButton = nullptr;
  m_pCodePageCombo = m_pNumberDisplayCombo = m_pPageHighCombo = m_pPageLowCombo = nullptr;
}

void CFontAdminGridWnd::OnDestroy() {
  DeleteControls();
  CWnd::OnDestroy();
}

// Keeps a plain pointer and takes no ownership. With a null document the window paints nothing,
// and paste and delete return at once.
void CFontAdminGridWnd::SetDocument(CGlimretDoc* doc) {
  m_pDocument = doc;
  if (GetSafeHwnd()) Invalidate(TRUE);
}

// Translates the main frame's accelerators against this window's handle, so that shortcuts such as
// Copy and Paste reach the message map above instead of the main frame's.
BOOL CFontAdminGridWnd::PreTranslateMessage(MSG* msg) {
  if (auto* main = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
    if (main->m_hAccelTable && TranslateAccelerator(GetSafeHwnd(), main->m_hAccelTable, msg)) return TRUE;
  return CWnd::PreTranslateMessage(msg);
}

// Refills the code page box and the cell map from the layout path. If the file cannot be opened,
// the box and the numbers stay as they were, unlike LoadNumbers, which clears the numbers first.
void CFontAdminGridWnd::ReadLayout() {
  Layout layout(m_strLayoutPath);
  if (!layout.ok) {
    AfxMessageBox(("Sorry, cannot open " + m_strLayoutPath).c_str(), MB_OK);
    return;
  }
  m_pCodePageCombo->ResetContent();
  for (int k = 0; k < layout.t.sNoOfKeys; ++k) {
    const char* name = layout.t.pChaColomn[k].name;
    const std::string shown = glimret::admin::MapColumnName(name ? name : "", true);
    // Columns for which the mapping gives an empty name are left out, so a position in the box
    // need not equal the column's position in the table. Later lookups therefore go by text.
    if (!shown.empty()) m_pCodePageCombo->AddString(shown.c_str());
  }
  // When the list has no such entry the search gives -1, and selecting -1 leaves the box without a
  // selection.
  m_pCodePageCombo->SetCurSel(m_pCodePageCombo->FindStringExact(-1, "PC-West"));
  m_strColumn = "ANNumLat1";
  glimret::admin::BuildGridCellMap(layout.t, m_strColumn, Page(), m_nCellNumber);
}

// Rebuilds the cell map for one column and the current page. The numbers are zeroed first, so
// after a failed read the cells paint as unassigned instead of showing numbers from the earlier
// layout.
void CFontAdminGridWnd::LoadNumbers(const std::string& column) {
  for (int& n : m_nCellNumber) n = 0;
  Layout layout(m_strLayoutPath);
  if (!layout.ok) {
    AfxMessageBox("Sorry, error while reading selected cha file", MB_OK);
    return;
  }
  glimret::admin::BuildGridCellMap(layout.t, column, Page(), m_nCellNumber);
}

std::string CFontAdminGridWnd::NumberDisplay() const {
  std::string text;
  if (m_pNumberDisplayCombo && m_pNumberDisplayCombo->GetCurSel() >= 0)
    m_pNumberDisplayCombo->GetLBText(m_pNumberDisplayCombo->GetCurSel(), text);
  return text;
}

// Joins the two digit boxes into one page number: list positions 2 and 1 give 16 * 2 + 1 = 33. A
// missing box or an empty selection counts as 0.
int CFontAdminGridWnd::Page() const {
  const int hi = m_pPageHighCombo ? std::max(0, m_pPageHighCombo->GetCurSel()) : 0;
  const int lo = m_pPageLowCombo ? std::max(0, m_pPageLowCombo->GetCurSel()) : 0;
  return 16 * hi + lo;
}

void CFontAdminGridWnd::OnChaFile() {
  CFileDialog dlg(TRUE, "*.cha", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                  "Cha Files (*.cha)|*.cha|All Files (*.*)|*.*||", this);
  if (dlg.DoModal() != IDOK) return;
  // The new path is kept before the file is tried. A file that does not open leaves the code page
  // list alone, and the message comes from LoadNumbers below.
  m_strLayoutPath = dlg.GetPathName();
  {
    Layout layout(m_strLayoutPath);
    if (layout.ok) {
      m_pCodePageCombo->ResetContent();
      for (int k = 0; k < layout.t.sNoOfKeys; ++k) {
        const char* name = layout.t.pChaColomn[k].name;
        const std::string shown = glimret::admin::MapColumnName(name ? name : "", true);
        if (!shown.empty()) m_pCodePageCombo->AddString(shown.c_str());
      }
      m_pCodePageCombo->SetCurSel(m_pCodePageCombo->FindStringExact(-1, "PC-West"));
      m_strColumn = "ANNumLat1";
    }
  }
  LoadNumbers("ANNumLat1");
  Invalidate(TRUE);
}

// Turns the text in the box back into a column key. Text without a mapping is used as the key
// itself. This also serves the page digits, where the column stays the same and the changed page
// makes the reload necessary.
void CFontAdminGridWnd::OnColumnChange() {
  std::string text;
  if (m_pCodePageCombo->GetCurSel() >= 0) m_pCodePageCombo->GetLBText(m_pCodePageCombo->GetCurSel(), text);
  const std::string key = glimret::admin::MapColumnName(text, true);
  m_strColumn = key.empty() ? text : key;
  LoadNumbers(m_strColumn);
  Invalidate(TRUE);
}

void CFontAdminGridWnd::OnDisplayChange() { Invalidate(TRUE); }

// ---- geometry ---------------------------------------------------------------

CRect CFontAdminGridWnd::GetCellRect(int i) const {
  // With 16 columns and scroll row 2, cell 35 is column 3, row 2, so its corner is x = 90, y = 45,
  // just under the controls. Rows scrolled away get a y of 0 or less. The column count must not be
  // zero.
  const int column = i % m_nColumns, row = i / m_nColumns;
  const int x = column * kCellWidth, y = (row - m_nScrollRow) * kCellHeight + kCellHeight;
  return CRect(x, y, x + kCellWidth, y + kCellHeight);
}

int CFontAdminGridWnd::HitCell(CPoint p) const {
  for (int i = 0; i < 256; ++i) {
    const CRect r = GetCellRect(i);
    // Cell tops are multiples of 45, so the test against 20 drops the rows scrolled up behind the
    // controls. Right and bottom edges are exclusive, which keeps a point on a shared border from
    // matching two cells.
    if (r.top > 20 && r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom) return i;
  }
  return -1;
}

// Snaps the client area to whole cells and derives the grid from the result. It also returns to
// the first row and forgets the keyboard position, since a new column count moves the cells.
void CFontAdminGridWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  // The SetWindowPos below can send WM_SIZE again while this call is still running, and the flag
  // stops that inner call here. An empty size leaves the grid unchanged.
  if (cx <= 0 || cy <= 0 || m_bInSize) return;
  // The client area is cut down to whole cells (at least 480 x 90): the
  // window is resized by the difference until it holds, a few tries at most
  // (a size the window system refuses ends the tries).
  m_bInSize = true;
  CRect client;
  GetClientRect(&client);
  // A client of 500 x 800 is cut to 480 x 765, that is 16 columns and 17 bands of 45 pixels.
  const int W0 = std::max(kMinClientWidth, client.Width() / kCellWidth * kCellWidth);
  const int H0 = std::max(90, client.Height() / kCellHeight * kCellHeight);
  CRect outer;
  GetWindowRect(&outer);
  int askX = outer.Width(), askY = outer.Height();
  for (int tries = 0; tries < 3 && (W0 != client.Width() || H0 != client.Height()); ++tries) {
    // Each try corrects the asked size by what the last one missed.
    askX += W0 - client.Width();
    askY += H0 - client.Height();
    SetWindowPos(nullptr, 0, 0, askX, askY, SWP_NOMOVE | SWP_NOZORDER);
    GetClientRect(&client);
  }
  m_bInSize = false;
  // Measured again because the window system may have refused the wanted size. The grid must
  // follow the size the window really has.
  const int W = std::max(kMinClientWidth, client.Width() / kCellWidth * kCellWidth);
  const int H = std::max(90, client.Height() / kCellHeight * kCellHeight);
  m_nColumns = W / kCellWidth;
  // One band of 45 pixels belongs to the controls: a height of 765 gives 17 - 1 = 16 rows of
  // cells.
  m_nVisibleRows = H / kCellHeight - 1;
  m_nGridRows = 255 / m_nColumns + 1;
  m_nScrollRow = 0;
  const int fit = m_nColumns * m_nVisibleRows;
  // The range is the number of rows that do not fit, rounded up. With 16 columns and 10 visible
  // rows, 160 cells fit and (256 - 160 - 1) / 16 + 1 = 6 rows remain. A range of 0 means that
  // everything fits.
  SetScrollRange(GetSafeHwnd(), SB_VERT, 0, fit < 256 ? (256 - fit - 1) / m_nColumns + 1 : 0, TRUE);
  SetScrollPos(GetSafeHwnd(), SB_VERT, 0, TRUE);
  m_nKeyColumn = m_nKeyRow = -1;
}

// Moves by one row, by three for a page step, or to the thumb position. The row is held between 0
// and the range set in OnSize, so the last cells cannot be scrolled past.
void CFontAdminGridWnd::OnVScroll(UINT code, UINT pos, CWnd* bar) {
  int lo = 0, hi = 0;
  GetScrollRange(GetSafeHwnd(), SB_VERT, &lo, &hi);
  int row = m_nScrollRow;
  switch (code) {
    case SB_LINEUP: row -= 1; break;
    case SB_LINEDOWN: row += 1; break;
    case SB_PAGEUP: row -= 3; break;
    case SB_PAGEDOWN: row += 3; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: row = static_cast<int>(pos); break;
    default: CWnd::OnVScroll(code, pos, bar); return;
  }
  m_nScrollRow = std::clamp(row, 0, std::max(0, hi));
  SetScrollPos(GetSafeHwnd(), SB_VERT, m_nScrollRow, TRUE);
  Invalidate(TRUE);
}

// ---- painting ----------------------------------------------------------------

bool CFontAdminGridWnd::HasCharacter(int number) const {
  // Number 0 marks a cell without a character. The lookup reports a missing character by a
  // position at or beyond the character count, hence the comparison.
  if (m_pDocument == nullptr || number == 0) return false;
  return m_pDocument->FindCharPosition(number) < m_pDocument->m_nCharacters;
}

// Sets the flag that OnPaint looks for and invalidates the cell without erasing, as DrawCell fills
// the whole cell itself. Indexes outside 0..255 are ignored.
void CFontAdminGridWnd::MarkDirty(int i) {
  if (i < 0 || i > 255) return;
  m_bDirty[i] = 1;
  const CRect r = GetCellRect(i);
  if (GetSafeHwnd()) InvalidateRect(&r, FALSE);
}

// Draws the label strip, the coloured box and, when the font holds the number, the outline. A cell
// scrolled up behind the controls is skipped, since it would be painted over them.
void CFontAdminGridWnd::DrawCell(CDC* dc, int i) {
  const CRect cell = GetCellRect(i);
  if (cell.top <= 20) return;
  CFont font;
  // A 7 point font in device pixels: at 96 dots per inch 7 * 96 / 72 gives 9. The negative sign
  // asks for character height instead of cell height.
  font.CreateFont(-(7 * dc->GetDeviceCaps(LOGPIXELSY) / 72), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  CFont* oldFont = dc->SelectObject(&font);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  CBrush white(RGB(255, 255, 255));
  CBrush* oldBrush = dc->SelectObject(&white);
  CRect strip(cell.left, cell.top, cell.right, cell.top + kStrip);
  dc->Rectangle(&strip);
  const std::string text =
      glimret::admin::CellLabel(NumberDisplay(), i, m_nCellNumber[i], m_strColumn, Page(), true);
  dc->DrawText(text, &strip, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  const CRect glyph(cell.left, cell.top + kStrip, cell.right, cell.bottom);
  const int number = m_nCellNumber[i];
  const bool held = HasCharacter(number);
  // The first matching case wins: no number is dark grey, selected is light red (a COLORREF keeps
  // red in its low byte), held by the font is white, and the rest stay light grey.
  COLORREF fill = 0xCCCCCC;
  if (number == 0) {
    fill = 0x666666;
    // Painting also drops the selection of a cell without a number, so such a cell cannot be shown
    // as selected.
    m_bSelected[i] = 0;
  } else if (m_bSelected[i]) {
    fill = 0x9999FF;
  } else if (held) {
    fill = 0xFFFFFF;
  }
  CBrush area(fill);
  dc->SelectObject(&area);
  dc->Rectangle(&glyph);
  dc->SelectObject(oldBrush);
  if (held) {
    ZKCharData ch;
    if (Zeprin_GetCharKXY(&m_pDocument->m_fileParam, number, &ch) == 0) {
      // The body size is a divisor below, so it is kept at 1 or more. The distance is read as
      // signed because the header field may hold a negative value.
      const int body = std::max(1, static_cast<int>(m_pDocument->m_fontHeader[glimret::kHeaderBodySize]));
      const int distance = static_cast<std::int16_t>(m_pDocument->m_fontHeader[glimret::kHeaderDistance]);
      const int saved = dc->SaveDC();
      CRgn clip;
      clip.CreateRectRgnIndirect(&glyph);
      // Clipping to the box keeps an outline that reaches beyond its body from running into the
      // neighbouring cells or the label.
      dc->SelectClipRgn(&clip);
      dc->SetMapMode(MM_ISOTROPIC);
      // With a body of 1000, 1200 units span the 30 pixels, so the body takes 25 pixels and leaves
      // some margin. In isotropic mode the window extent must be set before the viewport extent.
      const int ext = static_cast<int>(1.2 * body);
      dc->SetWindowExt(ext, ext);
      // The negative height turns the y axis upwards, as the outline expects. The origin is then
      // raised from the cell's bottom by the distance: 200 units at a body of 1000 make 6 pixels.
      dc->SetViewportExt(30, -30);
      dc->SetViewportOrg(cell.left, cell.bottom - 30 * distance / body);
      Lumrik_DisplayOrgBeChar(dc, &ch, 0, RGB(0, 0, 0), body);
      dc->RestoreDC(saved);
    }
  }
  // The window class has its own device context, which keeps its state between paints, so mode and
  // font are put back. The font must also be deselected before the local object is destroyed.
  dc->SetBkMode(oldMode);
  dc->SelectObject(oldFont);
}

void CFontAdminGridWnd::OnPaint() {
  // Made before the test for a document, because it validates the update region. Without it an
  // empty window would receive WM_PAINT again and again.
  CPaintDC dc(this);
  if (m_pDocument == nullptr) return;
  const std::string path = m_pDocument->GetPathName().GetString();
  if (GetWindowText() != path) SetWindowText(path);
  const bool anyDirty = std::any_of(std::begin(m_bDirty), std::end(m_bDirty), [](int v) { return v != 0; });
  CRect client;
  GetClientRect(&client);
  const CRect update = dc.m_ps.rcPaint;
  const bool whole = update.left <= 0 && update.top <= 0 && update.right >= client.right &&
                     update.bottom >= client.bottom;
  // Everything is drawn when no cell is marked, as after being uncovered, or when the whole client
  // area is invalid, as after scrolling. Otherwise the marked cells alone are drawn, which keeps
  // selecting cheap.
  if (!anyDirty || whole) {
    CFont font;
    font.CreateFont(-(8 * dc.GetDeviceCaps(LOGPIXELSY) / 72), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    CFont* old = dc.SelectObject(&font);
    const int mode = dc.SetBkMode(TRANSPARENT);
    struct {
      const char* text;
      CRect r;
    } labels[] = {{"Select layout file", CRect(15, 2, 100, 12)},
                  {"Codepage", CRect(110, 2, 240, 12)},
                  {"Number Display", CRect(260, 2, 360, 12)},
                  {"Unicode Page", CRect(390, 2, 500, 12)}};
    for (auto& l : labels) dc.DrawText(l.text, &l.r, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    dc.SetBkMode(mode);
    dc.SelectObject(old);
    for (int i = 0; i < 256; ++i) {
      DrawCell(&dc, i);
      m_bDirty[i] = 0;
    }
    return;
  }
  for (int i = 0; i < 256; ++i)
    if (m_bDirty[i]) {
      DrawCell(&dc, i);
      m_bDirty[i] = 0;
    }
}

BOOL CFontAdminGridWnd::OnEraseBkgnd(CDC* dc) {
  CRect r;
  GetClientRect(&r);
  CBrush face(GetSysColor(COLOR_BTNFACE));
  dc->FillRect(&r, &face);
  return TRUE;
}

// ---- selection -----------------------------------------------------------------

void CFontAdminGridWnd::OnLButtonDown(UINT flags, CPoint p) {
  // A plain click leaves the hit cell as the single selected one, and Shift toggles it without
  // touching the others. The hit also becomes the starting point for the arrow keys. Cells that
  // keep their state are not marked, so they are not redrawn.
  const int hit = HitCell(p);
  if (hit >= 0) {
    m_nKeyRow = hit / m_nColumns;
    m_nKeyColumn = hit % m_nColumns;
    if (flags & MK_SHIFT) {
      m_bSelected[hit] = !m_bSelected[hit];
      MarkDirty(hit);
    } else {
      for (int i = 0; i < 256; ++i)
        if (m_bSelected[i] != (i == hit ? 1 : 0)) {
          m_bSelected[i] = i == hit;
          MarkDirty(i);
        }
    }
  }
  CWnd::OnLButtonDown(flags, p);
}

// Dragging with the left button moves a single selection along with the pointer, and with Shift
// held it adds the cells passed over. A cell that is already selected is left alone, so small
// movements inside it cause no repainting.
void CFontAdminGridWnd::OnMouseMove(UINT flags, CPoint p) {
  const int hit = (flags & MK_LBUTTON) ? HitCell(p) : -1;
  if (hit >= 0) {
    m_nKeyRow = hit / m_nColumns;
    m_nKeyColumn = hit % m_nColumns;
    if (!m_bSelected[hit]) {
      if (!(flags & MK_SHIFT))
        for (int i = 0; i < 256; ++i)
          if (m_bSelected[i]) {
            m_bSelected[i] = 0;
            MarkDirty(i);
          }
      m_bSelected[hit] = 1;
      MarkDirty(hit);
    }
  }
  CWnd::OnMouseMove(flags, p);
}

// Passes the request on as a double-click to the font window's own cell for this number, so the
// same handler serves both windows. Nothing happens when no such cell exists.
void CFontAdminGridWnd::OpenEditor(int number) {
  if (CCharCellWnd* cell = glimret::admin::CellOfNumber(m_pDocument, m_pFontView, number))
    cell->SendMessage(WM_LBUTTONDBLCLK, 0, 0);
}

void CFontAdminGridWnd::OnLButtonDblClk(UINT flags, CPoint p) {
  const int hit = HitCell(p);
  if (hit >= 0 && m_bSelected[hit] && HasCharacter(m_nCellNumber[hit])) OpenEditor(m_nCellNumber[hit]);
  CWnd::OnLButtonDblClk(flags, p);
}

void CFontAdminGridWnd::OnMButtonDown(UINT flags, CPoint p) { CWnd::OnMButtonDown(flags, p); }

void CFontAdminGridWnd::OnKeyDown(UINT ch, UINT repeat, UINT flags) {
  switch (ch) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: {
      // Row and column may go down to -1, which stands for the edge outside the grid and selects a
      // whole line. From row 0, column 3 of 16 columns, Up gives row -1 and selects cells 3, 19,
      // and so on to 243. In the same way column -1 selects a row, and with both at -1 nothing is
      // selected.
      m_nKeyColumn = std::clamp(m_nKeyColumn + (ch == VK_LEFT ? -1 : ch == VK_RIGHT ? 1 : 0), -1, m_nColumns - 1);
      m_nKeyRow = std::clamp(m_nKeyRow + (ch == VK_UP ? -1 : ch == VK_DOWN ? 1 : 0), -1, m_nGridRows - 1);
      // GetKeyState is negative while the key is down, so the old selection is cleared when Shift
      // is not held.
      if (GetKeyState(VK_SHIFT) >= 0)
        for (int i = 0; i < 256; ++i)
          if (m_bSelected[i]) {
            m_bSelected[i] = 0;
            MarkDirty(i);
          }
      auto select = [&](int i) {
        // The last row can be incomplete: 20 columns need 13 rows, which makes 260 places for 256
        // cells.
        if (i < 0 || i > 255) return;
        m_bSelected[i] = 1;
        MarkDirty(i);
      };
      if (m_nKeyColumn >= 0 && m_nKeyRow >= 0) select(m_nKeyRow * m_nColumns + m_nKeyColumn);
      else if (m_nKeyRow >= 0)
        for (int c = 0; c < m_nColumns; ++c) select(m_nKeyRow * m_nColumns + c);
      else if (m_nKeyColumn >= 0)
        for (int r = 0; r < m_nGridRows; ++r) select(r * m_nColumns + m_nKeyColumn);
      else
        for (int i = 0; i < 256; ++i) MarkDirty(i);
      break;
    }
    case VK_BACK:
    case VK_DELETE: OnDelete(); break;
    case 'O':
      // The window goes behind the others first, so that it does not cover what the selected
      // characters open.
      SetWindowPos(&CWnd::wndBottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      for (int i = 0; i < 256; ++i)
        if (m_bSelected[i] && HasCharacter(m_nCellNumber[i])) OpenEditor(m_nCellNumber[i]);
      break;
    default: break;
  }
  CWnd::OnKeyDown(ch, repeat, flags);
}

void CFontAdminGridWnd::OnKeyUp(UINT, UINT, UINT) {}

// Selects the cells whose character the font holds and deselects the rest. The dirty flags can be
// cleared because the full invalidation redraws all cells anyway.
void CFontAdminGridWnd::OnSelectAll() {
  for (int i = 0; i < 256; ++i) {
    m_bSelected[i] = HasCharacter(m_nCellNumber[i]);
    m_bDirty[i] = 0;
  }
  Invalidate(TRUE);
}

// Closing hides the window and keeps the object, so layout, page and selection are still there
// when it is shown again.
void CFontAdminGridWnd::OnClose() { ShowWindow(SW_HIDE); }
void CFontAdminGridWnd::OnHide() { ShowWindow(SW_HIDE); }

// ---- clipboard and delete --------------------------------------------------------

void CFontAdminGridWnd::OnCopy() {
  // The clipboard block carries the font path, the layout path and the character numbers, but no
  // outlines. Paste fetches those from the source font, which must still be open as a document.
  glimret::AdminClipData data;
  data.fontPath = m_pDocument ? std::string(m_pDocument->GetPathName()) : std::string();
  data.layoutPath = m_strLayoutPath;
  for (int i = 0; i < 256; ++i)
    if (m_bSelected[i]) data.numbers.push_back(static_cast<std::int16_t>(m_nCellNumber[i]));
  if (!glimret::PutClipboardBlock(m_nClipboardFormat, glimret::StoreClipData(data), GetSafeHwnd()))
    Show(113, "Failed to open Clipboard!");
}

void CFontAdminGridWnd::OnCut() {
  OnCopy();
  OnDelete();
  if (auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
    if (main->m_pCharInfoBar) glimret::Host().UpdateCharInfo(main->m_pCharInfoBar);
}

void CFontAdminGridWnd::OnPaste() {
  if (m_pDocument == nullptr) return;
  std::vector<std::uint8_t> bytes;
  // Status 113 and 114 each have their message. Other failures end the command silently.
  const int st = glimret::GetClipboardBlock(m_nClipboardFormat, &bytes, GetSafeHwnd());
  if (st == 113) Show(113, "Failed to open Clipboard!");
  if (st != 0) {
    if (st == 114) Show(114, "Failed to get Clipboard data!");
    return;
  }
  glimret::AdminClipData data;
  if (!glimret::LoadClipData(bytes, &data)) {
    Show(114, "Failed to get Clipboard data!");
    return;
  }
  CGlimretDoc* source = FindDocument(data.fontPath);
  if (source == nullptr || data.numbers.empty()) return;
  auto& q = glimret::Questions();
  bool always = false;
  std::size_t k = 0;
  // Pairs the selected cells, in cell order, with the copied numbers and stops when either runs
  // out: 65, 66, 67 pasted on two cells stores the first two. A cell without a number, or a source
  // character that cannot be read, still uses up its copied number.
  for (int i = 0; i < 256; ++i) {
    if (!m_bSelected[i]) continue;
    const int target = m_nCellNumber[i];
    if (target != 0) {
      // The number was stored as a signed 16-bit value. Going through uint16 restores numbers
      // above 32767: 40000 is stored as -25536 and read back as 40000.
      const int from = static_cast<std::uint16_t>(data.numbers[k]);
      ZKCharData ch;
      if (Zeprin_GetCharKXY(&source->m_fileParam, from, &ch) == 0) {
        // The outline still carries its source number, so the header is changed to the target
        // number before saving.
        ch.m_header[ZKCharData::kCharNumber] = static_cast<std::uint16_t>(target);
        std::int32_t o1 = 0, o2 = 0;
        // The first attempt asks the library to report an existing character, which comes back as
        // 19 in o1. After a Yes the save is repeated with 0 to overwrite, and after Always later
        // cells start with 0 and ask no more.
        Zeprin_SaveCharKXY_New(always ? 0 : 1, &m_pDocument->m_fileParam, target, &ch, &o1, &o2);
        if (o1 == 19) {
          char text[160];
          std::snprintf(text, sizeof text,
                        "character %d exists already. Do you want to overwrite it with character %d ?", target, from);
          const int answer = q.confirm ? q.confirm(this, text) : IDCANCEL;
          if (answer == kYes || answer == kAlways) {
            if (answer == kAlways) always = true;
            Zeprin_SaveCharKXY_New(0, &m_pDocument->m_fileParam, target, &ch, &o1, &o2);
          } else if (answer != kNo && answer != kNever) {
            break;
          }
        }
      }
    }
    if (++k >= data.numbers.size()) break;
  }
  glimret::admin::ReopenDocumentFont(m_pDocument, m_pFontView, true);
  Invalidate(TRUE);
  if (auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
    if (main->m_pCharInfoBar) glimret::Host().UpdateCharInfo(main->m_pCharInfoBar);
}

void CFontAdminGridWnd::OnDelete() {
  if (m_pDocument == nullptr) return;
  BrennoFileAccessParam& rec = m_pDocument->m_fileParam;
  char mode[5];
  std::memcpy(mode, rec.m_szMode, 5);
  // The record's mode is switched to deletion while the library calls run. Exactly five bytes are
  // exchanged, without a terminating zero, and the saved ones are put back before the font is
  // reopened.
  std::memcpy(rec.m_szMode, "del  ", 5);
  auto& q = glimret::Questions();
  bool always = false;
  std::vector<int> deleted;
  for (int i = 0; i < 256; ++i) {
    const int number = m_nCellNumber[i];
    if (!m_bSelected[i] || !HasCharacter(number)) continue;
    if (!always) {
      char text[80];
      std::snprintf(text, sizeof text, "Do you really want to delete character %d ?", number);
      const int answer = q.confirm ? q.confirm(this, text) : IDCANCEL;
      if (answer == kNo || answer == kNever) continue;
      if (answer == kAlways) always = true;
      else if (answer != kYes) break;
    }
    ZKCharData scratch;
    // A character that could not be deleted keeps its selection and is left out of the list, so
    // its cell in the font window stays too.
    if (Zeprin_DeleteChar(&rec, number, &scratch) != 0) continue;
    m_bSelected[i] = 0;
    deleted.push_back(number);
  }
  // Turns the deleted numbers into positions in the index, since the font window removes its cells
  // by position.
  const std::set<int> gone(deleted.begin(), deleted.end());
  std::vector<int> positions;
  const int walk = glimret::IndexWalkCount(m_pDocument->m_hRecordIndex, m_pDocument->m_nCharacters);
  for (int p = 0; p < walk; ++p)
    if (gone.count(glimret::IndexCharNumber(m_pDocument->m_hRecordIndex, p))) positions.push_back(p);
  // Sorting the reversed range gives descending order. Removing position 5 before position 2 keeps
  // the smaller position valid.
  std::sort(positions.rbegin(), positions.rend());
  const int newCount = std::max(0, m_pDocument->m_nCharacters - static_cast<int>(positions.size()));
  if (m_pFontView)
    for (std::size_t k = 0; k < positions.size() && k < deleted.size(); ++k) m_pFontView->RemoveCharCell(positions[k]);
  m_pDocument->m_fontHeader[glimret::kHeaderCount] = static_cast<std::uint16_t>(newCount);
  std::memcpy(rec.m_szMode, mode, 5);
  // No rebuilding of the font window's cells is asked for here, as the deleted ones were already
  // taken out one by one above.
  glimret::admin::ReopenDocumentFont(m_pDocument, m_pFontView, false);
  if (m_pFontView) {
    m_pFontView->ScrollToPosition(CPoint(0, 0));
    m_pFontView->Invalidate(TRUE);
  }
  Invalidate(TRUE);
}
