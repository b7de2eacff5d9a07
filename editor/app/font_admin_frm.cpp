/*
 * Shows a font as a grid of 256 cells in which characters are selected, opened or created. A
 * layout file and the chosen code page fill m_nCellNumber, the character number of each cell,
 * where 0 stands for an empty cell; FontHasCharacter tells whether the font holds a number.
 * ApplyGrid sets the column and row counts on which cell rectangles, mouse hits and arrow keys
 * depend. After a change to the font file ReopenFont must run, since it drops the cached number
 * set and refreshes the document's index. The font view points back at this frame, and closing
 * clears that pointer.
 */
#include "editor/app/font_admin_frm.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "editor/app/batch_menu.h"
#include "editor/app/char_cell_wnd.h"
#include "editor/app/dlg_simple.h"
#include "editor/app/font_admin_tables.h"
#include "editor/app/glimret_doc.h"
#include "editor/app/main_frame.h"
#include "editor/app/window_protocol.h"
#include "fontfiles/cha_table.h"
#include "outside/zeprin/zeprin.h"
#include "platform/core/msgbox.h"
#include "platform/gui/clipboard.h"
#include "platform/gui/cmdui.h"
#include "platform/gui/filedlg.h"
#include "platform/gui/wincalls.h"

namespace glimret {

// The handlers sit in one static object returned by reference, so a caller can replace them. By
// default the confirmation runs dialog 154, while the merge question shows nothing and answers OK
// with mode 1.
AdminQuestions& Questions() {
  static AdminQuestions q{[](CWnd* parent, const std::string& text) {
                            CFontManagementDlg dlg(parent);
                            dlg.m_strMessage = text;
                            return static_cast<int>(dlg.DoModal());
                          },
                          [](CWnd*, int* mode) {
                            if (mode) *mode = 1;
                            return static_cast<int>(IDOK);
                          }};
  return q;
}

}  // namespace glimret

namespace {

constexpr UINT kCmdCopy = 57634, kCmdCut = 57635, kCmdPaste = 57637, kCmdClose = 57602;
constexpr int kCellWidth = 30, kCellHeight = 45, kCells = 256;
// The client is never narrower than the row of controls above the cells (the
// Unicode page's low digit ends at 460), in whole cells: a narrower window
// cut that combo box and the "Unicode Page" label at the right.
constexpr int kControlsRight = 460;
// Rounds 460 up to whole cells: (460 + 29) / 30 = 16 columns, which gives 480.
constexpr int kMinClientWidth = (kControlsRight + kCellWidth - 1) / kCellWidth * kCellWidth;

std::string ExeDirectory() {
  char exe[4096];
  // readlink adds no terminator, so the string is built from the returned length. A failure gives
  // the current directory.
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return ".";
  std::string p(exe, static_cast<std::size_t>(n));
  const auto slash = p.rfind('/');
  return slash == std::string::npos ? std::string(".") : p.substr(0, slash);
}

using Layout = glimret::admin::OwnedLayout;

}  // namespace

std::string FontAdminFrm::s_strProgramDir = ExeDirectory();

ORL_IMPLEMENT_DYNCREATE(FontAdminFrm, CMDIChildWnd, 0xFFFF)

BEGIN_MESSAGE_MAP(FontAdminFrm, CMDIChildWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_VSCROLL()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_KEYDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_SETFOCUS()
  ON_WM_KILLFOCUS()
  ON_WM_CLOSE()
  ON_COMMAND(kCmdClose, OnFileClose)
  ON_WM_DESTROY()
  ON_BN_CLICKED(glimret::kIdChaFileButton, OnChaFile)
  ON_CBN_SELCHANGE(glimret::kIdCodePageCombo, OnCodePageChange)
  ON_CBN_SELCHANGE(glimret::kIdNumberDisplayCombo, OnNumberDisplayChange)
  ON_CBN_SELCHANGE(glimret::kIdPageHighCombo, OnPageChange)
  ON_CBN_SELCHANGE(glimret::kIdPageLowCombo, OnPageChange)
  ON_COMMAND(glimret::kCmdSelectAll, OnSelectAll)
  ON_COMMAND(kCmdCopy, OnCopy)
  ON_COMMAND(kCmdCut, OnCut)
  ON_COMMAND(kCmdPaste, OnPaste)
  ON_COMMAND(glimret::kCmdMerge, OnMerge)
  ON_COMMAND(glimret::kCmdAdminDelete, OnDelete)
  ON_UPDATE_COMMAND_UI(kCmdCopy, OnUpdateCopy)
  ON_UPDATE_COMMAND_UI(kCmdCut, OnUpdateCopy)
  ON_UPDATE_COMMAND_UI(kCmdPaste, OnUpdatePaste)
  ON_UPDATE_COMMAND_UI(glimret::kCmdMerge, OnUpdatePaste)
  ON_COMMAND_RANGE(glimret::kCmdBatchScale, glimret::kCmdBatchScale, OnBatch)
  ON_COMMAND_RANGE(glimret::kCmdBatchContouring, glimret::kCmdBatchContouring, OnBatch)
  ON_COMMAND_RANGE(glimret::kCmdBatchHiddenLine, glimret::kCmdBatchHiddenLine, OnBatch)
  ON_COMMAND_RANGE(glimret::kCmdBatchItalic, glimret::kCmdBatchItalic, OnBatch)
  ON_COMMAND_RANGE(glimret::kCmdBatchRotate, glimret::kCmdBatchRotate, OnBatch)
  ON_COMMAND_RANGE(glimret::kCmdBatchMirrorX, glimret::kCmdBatchMirrorX, OnBatch)
  ON_COMMAND_RANGE(glimret::kCmdBatchMirrorY, glimret::kCmdBatchMirrorY, OnBatch)
  ON_COMMAND_RANGE(glimret::kCmdBatchMergeComposites, glimret::kCmdBatchMergeComposites, OnBatch)
  ON_COMMAND_RANGE(glimret::kCmdBatchEpsOutput, glimret::kCmdBatchEpsOutput, OnBatch)
  ON_COMMAND_RANGE(glimret::kCmdBatchMetrics, glimret::kCmdBatchMetrics, OnBatch)
END_MESSAGE_MAP()

FontAdminFrm::FontAdminFrm() { m_nClipboardFormat = RegisterClipboardFormat("REZazoZevar"); }

// Deletes the controls of a frame whose OnDestroy did not run; after OnDestroy the pointers are
// null and the deletes do nothing.
FontAdminFrm::~FontAdminFrm() {
  delete m_pChaFileButton;
  delete m_pCodePageCombo;
  delete m_pNumberDisplayCombo;
  delete m_pPageHighCombo;
  delete m_pPageLowCombo;
}

// Sizes the window for 16 columns and centres it in the main window's client area, or in 1024 by
// 800 when there is no main window.
BOOL FontAdminFrm::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CMDIChildWnd::PreCreateWindow(cs)) return FALSE;
  cs.style = WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | FWS_ADDTOTITLE;
  cs.cx = GetSystemMetrics(SM_CXVSCROLL) + GetSystemMetrics(SM_CXEDGE) + 16 * kCellWidth;
  cs.cy = 800;
  CRect client(0, 0, 1024, 800);
  if (CWnd* main = AfxGetMainWnd()) main->GetClientRect(&client);
  // In a lower main window the height is what remains under a small caption, rounded down to a
  // multiple of 16: 700 with a caption of 20 gives 672. The next line keeps at least the control
  // strip and one row of cells.
  if (client.Height() < 800) cs.cy = ((client.Height() - GetSystemMetrics(SM_CYSMCAPTION)) / 16) * 16;
  cs.cy = std::max(cs.cy, 2 * kCellHeight);
  cs.y = (client.Height() - cs.cy) / 2;
  cs.x = (client.Width() - GetSystemMetrics(SM_CXVSCROLL) - GetSystemMetrics(SM_CXEDGE) - cs.cx) / 2;
  return TRUE;
}

void FontAdminFrm::SetDocumentWindow(CGlimretDoc* doc, CGlimretView* view) {
  m_pDocument = doc;
  m_pFontView = view;
  // The token tells later whether the view still exists, which the bare pointer cannot; ForgetMe
  // depends on it.
  m_viewAlive = view ? view->LifeToken() : nullptr;
  // A count of -1 matches no real index, so the next FontHasCharacter rebuilds the number set for
  // the new document.
  m_heldIndex = nullptr;
  m_heldCount = -1;
  InvalidateAll(TRUE);
}

// Creates the controls, fills them and builds the first cell map. The page combos must have their
// selection before the map is built, because BuildCellMap reads the page from them.
int FontAdminFrm::OnCreate(LPCREATESTRUCT cs) {
  if (CMDIChildWnd::OnCreate(cs) == -1) return -1;
  m_pChaFileButton = new CButton;
  m_pCodePageCombo = new CComboBox;
  m_pNumberDisplayCombo = new CComboBox;
  m_pPageHighCombo = new CComboBox;
  m_pPageLowCombo = new CComboBox;
  m_pChaFileButton->Create("BUTTON", "Cha File", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(15, 15, 85, 38), this,
                           glimret::kIdChaFileButton);
  const DWORD combo = WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST;
  // The rectangle of a drop-down combo box includes its opened list, which is why the bottom edge
  // lies at 950.
  m_pCodePageCombo->Create(combo, CRect(110, 15, 240, 950), this, glimret::kIdCodePageCombo);
  m_pNumberDisplayCombo->Create(combo, CRect(260, 15, 360, 950), this, glimret::kIdNumberDisplayCombo);
  m_pPageHighCombo->Create(combo, CRect(360, 15, 410, 950), this, glimret::kIdPageHighCombo);
  m_pPageLowCombo->Create(combo, CRect(410, 15, 460, 950), this, glimret::kIdPageLowCombo);
  m_strLayoutPath = s_strProgramDir + "/glimret.cha";
  for (const char* mode : glimret::admin::kNumberDisplayModes) m_pNumberDisplayCombo->AddString(mode);
  m_pNumberDisplayCombo->SetCurSel(m_pNumberDisplayCombo->FindStringExact(-1, "Brenno"));
  for (const char* digit : glimret::admin::kPageDigits) {
    m_pPageHighCombo->AddString(digit);
    m_pPageLowCombo->AddString(digit);
  }
  m_pPageHighCombo->SetCurSel(0);
  m_pPageLowCombo->SetCurSel(0);
  m_strEncodingKey = "BrennoNum";
  bool readable = false;
  {
    // The layout is held only inside this block, so it is released before the message box or
    // BuildCellMap, which opens the file again by its path.
    Layout layout(m_strLayoutPath);
    readable = layout.ok;
    if (readable) {
      bool b, m, p;
      FillCodePages(layout.t, &b, &m, &p);
      m_pCodePageCombo->SetCurSel(m_pCodePageCombo->FindStringExact(-1, "Brenno-Number"));
    }
  }
  if (!readable) {
    AfxMessageBox(("Sorry, cannot open " + m_strLayoutPath).c_str(), MB_OK);
    m_pCodePageCombo->AddString("Brenno-Number");
    m_pCodePageCombo->SetCurSel(0);
    // Without a layout file each cell stands for its own index, so cell 65 shows character 65 and
    // cell 0 counts as empty.
    for (int i = 0; i < kCells; ++i) m_nCellNumber[i] = i;
  } else {
    BuildCellMap(m_strLayoutPath, "BrennoNum");
    // SetCurSel sends no selection message, so the handler is called directly to bring the
    // encoding key and number display in line with the selected entry.
    OnCodePageChange();
  }
  // The scroll bar is left alone during creation; OnSize sets its range.
  ApplyGrid(std::max(kMinClientWidth, cs->cx / kCellWidth * kCellWidth), std::max(90, cs->cy / kCellHeight * kCellHeight), false);
  return 0;
}

// Refills the combo from the layout's columns and reports which of the three known code pages it
// offers. Columns for which MapColumnName gives no name are left out. Refilling drops the old
// selection, so the caller has to choose a new one.
void FontAdminFrm::FillCodePages(const ChaTable& table, bool* brenno, bool* mac, bool* pc) {
  *brenno = *mac = *pc = false;
  m_pCodePageCombo->ResetContent();
  for (int k = 0; k < table.sNoOfKeys; ++k) {
    const char* name = table.pChaColomn[k].name;
    const std::string shown = glimret::admin::MapColumnName(name ? name : "");
    if (shown.empty()) continue;
    m_pCodePageCombo->AddString(shown.c_str());
    *brenno |= shown == "Brenno-Number";
    *mac |= shown == "MAC-QDNumber";
    *pc |= shown == "PC-West";
  }
}

// Derives the grid from a client size and scrolls back to the top. The keyboard position becomes
// -1, -1, which is outside the cells.
void FontAdminFrm::ApplyGrid(int w, int h, bool scrollBar) {
  // At least one column is kept because the cell arithmetic divides by this value.
  m_nColumns = std::max(1, w / kCellWidth);
  // One row height is taken off for the strip of controls above the cells.
  m_nVisibleRows = std::max(0, h / kCellHeight - 1);
  // The row count is rounded up: 16 columns give 16 rows, 20 columns give 13 with the last one
  // partly filled.
  m_nTotalRows = 255 / m_nColumns + 1;
  m_nFirstRow = 0;
  m_nKeyColumn = m_nKeyRow = -1;
  if (!scrollBar) return;
  const int shown = std::min(kCells, m_nVisibleRows * m_nColumns);
  const int hidden = kCells - shown;
  // The range is the number of hidden rows, rounded up. With 16 columns and 9 visible rows, 144
  // cells are shown and 112 hidden, so the top row can go up to 111 / 16 + 1 = 7.
  SetScrollRange(GetSafeHwnd(), SB_VERT, 0, hidden > 0 ? (hidden - 1) / m_nColumns + 1 : 0, TRUE);
  SetScrollPos(GetSafeHwnd(), SB_VERT, 0, TRUE);
}

// Snaps the client area to whole cells: 500 by 700 becomes 480 by 675. A size of zero is ignored
// and the grid keeps its last shape.
void FontAdminFrm::OnSize(UINT type, int cx, int cy) {
  CMDIChildWnd::OnSize(type, cx, cy);
  if (cx <= 0 || cy <= 0) return;
  const int W = std::max(kMinClientWidth, cx / kCellWidth * kCellWidth), H = std::max(90, cy / kCellHeight * kCellHeight);
  if ((cx != W || cy != H) && !m_inSize) {
    CRect outer, client;
    GetWindowRect(&outer);
    GetClientRect(&client);
    // SetWindowPos delivers another WM_SIZE before it returns; the flag stops that nested call
    // from resizing the window again.
    m_inSize = true;
    // Outer minus client size is the space taken by the frame, which has to be added to reach the
    // wanted client size.
    SetWindowPos(&CWnd::wndTop, 0, 0, outer.Width() - client.Width() + W, outer.Height() - client.Height() + H,
                 SWP_NOMOVE | SWP_SHOWWINDOW);
    m_inSize = false;
    // The nested WM_SIZE sized the grid when the window took the size; the
    // grid follows what the client area really became.
    GetClientRect(&client);
    ApplyGrid(std::max(kMinClientWidth, client.Width() / kCellWidth * kCellWidth),
              std::max(90, client.Height() / kCellHeight * kCellHeight), true);
    return;
  }
  ApplyGrid(W, H, true);
}

CRect FontAdminFrm::GetCellRect(int i) const {
  const int column = i % m_nColumns, row = i / m_nColumns;
  // The added cell height leaves room for the controls. With 16 columns and no scrolling, cell 20
  // is at column 4, row 1, thus at left 120, top 90; scrolled by two rows its top is 0, behind the
  // controls.
  const int left = kCellWidth * column, top = kCellHeight * (row - m_nFirstRow) + kCellHeight;
  return CRect(left, top, left + kCellWidth, top + kCellHeight);
}

void FontAdminFrm::GetCellRowColumn(int i, int* row, int* column) const {
  // An index outside the grid gives -2, because -1 already has a meaning as a keyboard position.
  if (i < 0 || i >= kCells) {
    *row = *column = -2;
    return;
  }
  *row = i / m_nColumns;
  *column = i - m_nColumns * *row;
}

int FontAdminFrm::HitCell(CPoint p) const {
  for (int i = 0; i < kCells; ++i) {
    const CRect r = GetCellRect(i);
    // Both edges count as inside, so on a shared border the lower cell index wins. Rows scrolled
    // up have a top of 0 or less, and the test against 20 keeps them from taking clicks meant for
    // the control strip.
    if (r.left <= p.x && p.x <= r.right && r.top <= p.y && p.y <= r.top + kCellHeight && r.top > 20) return i;
  }
  return -1;
}

void FontAdminFrm::EnsureIndexSet() {
  if (m_pDocument == nullptr) {
    m_held.clear();
    return;
  }
  // The set is rebuilt only when the index handle or the character count differs. A change that
  // leaves both alike would go unnoticed, so ReopenFont and SetDocumentWindow reset the remembered
  // pair.
  if (m_heldIndex == m_pDocument->m_hRecordIndex && m_heldCount == m_pDocument->m_nCharacters) return;
  m_held.clear();
  const int n = glimret::IndexWalkCount(m_pDocument->m_hRecordIndex, m_pDocument->m_nCharacters);
  for (int k = 0; k < n; ++k) m_held.insert(glimret::IndexCharNumber(m_pDocument->m_hRecordIndex, k));
  m_heldIndex = m_pDocument->m_hRecordIndex;
  m_heldCount = m_pDocument->m_nCharacters;
}

BOOL FontAdminFrm::FontHasCharacter(int number) {
  EnsureIndexSet();
  return m_held.count(number) ? TRUE : FALSE;
}

void FontAdminFrm::MarkCellDirty(int i) {
  if (i < 0 || i >= kCells) return;
  // The mark is set even for a cell that is scrolled out of sight; only the repaint request is
  // limited to cells below the control strip.
  m_bDirty[i] = 1;
  const CRect r = GetCellRect(i);
  if (r.top > 20 && GetSafeHwnd()) InvalidateRect(&r, FALSE);
}

BOOL FontAdminFrm::AnySelected() const {
  return std::any_of(std::begin(m_bSelected), std::end(m_bSelected), [](int s) { return s != 0; });
}

void FontAdminFrm::InvalidateAll(BOOL erase) {
  if (GetSafeHwnd()) Invalidate(erase);
}

std::string FontAdminFrm::NumberDisplay() const {
  std::string text;
  if (m_pNumberDisplayCombo && m_pNumberDisplayCombo->GetCurSel() >= 0)
    m_pNumberDisplayCombo->GetLBText(m_pNumberDisplayCombo->GetCurSel(), text);
  return text;
}

int FontAdminFrm::Page() const {
  const int hi = m_pPageHighCombo ? std::max(0, m_pPageHighCombo->GetCurSel()) : 0;
  const int lo = m_pPageLowCombo ? std::max(0, m_pPageLowCombo->GetCurSel()) : 0;
  // The two combos are the hexadecimal digits of the page: entries 2 and 5 give 16 * 2 + 5 = 37. A
  // combo without a selection counts as 0.
  return 16 * hi + lo;
}

// Reads the layout file anew each time, so nothing of it is kept between calls. If it cannot be
// read, the map is built from a null table.
void FontAdminFrm::BuildCellMap(const std::string& layoutPath, const std::string& key) {
  Layout layout(layoutPath);
  glimret::admin::BuildAdminCellMap(layout.ok ? &layout.t : nullptr, key, Page(), m_nCellNumber);
}

// ---- controls --------------------------------------------------------------

void FontAdminFrm::OnCodePageChange() {
  std::string text;
  if (m_pCodePageCombo->GetCurSel() >= 0) m_pCodePageCombo->GetLBText(m_pCodePageCombo->GetCurSel(), text);
  // Selects a number display that suits the code page. No message follows from SetCurSel; the
  // repaint at the end of the method covers this change too.
  auto show = [&](const char* mode) { m_pNumberDisplayCombo->SetCurSel(m_pNumberDisplayCombo->FindStringExact(-1, mode)); };
  if (text == "Unicode") show("HEX");
  else if (text.rfind("PC", 0) == 0) show("ANSI");
  else if (text.rfind("MAC", 0) == 0) show("QUICKDRAW");
  // MapColumnName turns the shown name back into the column key; a name it does not know serves as
  // the key itself.
  const std::string key = glimret::admin::MapColumnName(text);
  m_strEncodingKey = key.empty() ? text : key;
  BuildCellMap(m_strLayoutPath, m_strEncodingKey);
  InvalidateAll(TRUE);
}

void FontAdminFrm::OnNumberDisplayChange() { InvalidateAll(TRUE); }

// Rebuilds the map as OnCodePageChange does, but leaves the number display as the user set it.
void FontAdminFrm::OnPageChange() {
  std::string text;
  if (m_pCodePageCombo->GetCurSel() >= 0) m_pCodePageCombo->GetLBText(m_pCodePageCombo->GetCurSel(), text);
  const std::string key = glimret::admin::MapColumnName(text);
  m_strEncodingKey = key.empty() ? text : key;
  BuildCellMap(m_strLayoutPath, m_strEncodingKey);
  InvalidateAll(TRUE);
}

void FontAdminFrm::OnChaFile() {
  CFileDialog dlg(TRUE, "*.cha", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                  "Cha Files (*.cha)|*.cha|All Files (*.*)|*.*||", this);
  if (dlg.DoModal() != IDOK) return;
  m_strLayoutPath = dlg.GetPathName();
  bool readable = false, brenno = false, mac = false, pc = false;
  {
    Layout layout(m_strLayoutPath);
    readable = layout.ok;
    if (readable) FillCodePages(layout.t, &brenno, &mac, &pc);
  }
  if (readable) {
    // Does by hand what choosing an entry would do, since SetCurSel does not call
    // OnCodePageChange. The number display is not changed here.
    auto choose = [&](const char* shown, const char* key) {
      m_pCodePageCombo->SetCurSel(m_pCodePageCombo->FindStringExact(-1, shown));
      m_strEncodingKey = key;
      BuildCellMap(m_strLayoutPath, key);
    };
    // When the layout offers several known code pages, PC-West is preferred, then MAC-QDNumber,
    // then Brenno-Number.
    if (pc) choose("PC-West", "ANNumLat1");
    else if (mac) choose("MAC-QDNumber", "QDNum");
    else if (brenno) choose("Brenno-Number", "BrennoNum");
  }
  for (int i = 0; i < kCells; ++i) m_bDirty[i] = 1;
  InvalidateAll(TRUE);
}

// ---- scrolling and selection ------------------------------------------------

void FontAdminFrm::OnVScroll(UINT code, UINT pos, CWnd* bar) {
  int lo = 0, hi = 0;
  GetScrollRange(GetSafeHwnd(), SB_VERT, &lo, &hi);
  int row = m_nFirstRow;
  bool known = true;
  switch (code) {
    case SB_LINEUP: row -= 1; break;
    case SB_LINEDOWN: row += 1; break;
    case SB_PAGEUP: row -= 3; break;
    // A page step is three rows, whatever the height of the window.
    case SB_PAGEDOWN: row += 3; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: row = static_cast<int>(pos); break;
    // Other codes, such as the end of scrolling, leave the position alone and go only to the base
    // class.
    default: known = false; break;
  }
  if (known) {
    // The upper limit is the range ApplyGrid set: from row 6 with a limit of 7, a page down asks
    // for 9 and stops at 7.
    row = std::clamp(row, 0, std::max(0, hi));
    SetScrollPos(GetSafeHwnd(), SB_VERT, row, TRUE);
    m_nFirstRow = row;
    InvalidateAll(TRUE);
  }
  CMDIChildWnd::OnVScroll(code, pos, bar);
}

void FontAdminFrm::OnLButtonDown(UINT flags, CPoint p) {
  const int hit = HitCell(p);
  // With Ctrl only the clicked cell changes; the anchor and the keyboard position stay where they
  // were.
  if (flags & MK_CONTROL) {
    if (hit >= 0) {
      m_bSelected[hit] = !m_bSelected[hit];
      MarkCellDirty(hit);
    }
  } else {
    // A click beside the cells sets anchor and current cell to 255, the last cell, and leaves the
    // selection as it is.
    m_nAnchorCell = m_nCurrentCell = hit >= 0 ? hit : 255;
    if (hit >= 0) {
      GetCellRowColumn(hit, &m_nKeyRow, &m_nKeyColumn);
      if (!(flags & MK_SHIFT))
        for (int i = 0; i < kCells; ++i)
          if (m_bSelected[i]) {
            m_bSelected[i] = 0;
            MarkCellDirty(i);
          }
      // Without Shift everything was just cleared, so this selects the cell; with Shift it toggles
      // the cell and the others keep their state.
      m_bSelected[hit] = !m_bSelected[hit];
      MarkCellDirty(hit);
    }
  }
  CMDIChildWnd::OnLButtonDown(flags, p);
}

void FontAdminFrm::OnMouseMove(UINT flags, CPoint p) {
  if (flags & MK_LBUTTON) {
    const int hit = HitCell(p);
    const int E = hit >= 0 ? hit : 255;
    if (hit >= 0) {
      GetCellRowColumn(E, &m_nKeyRow, &m_nKeyColumn);
      const int A = m_nAnchorCell, C = m_nCurrentCell;
      // Changes and marks only cells whose state differs. Away from the anchor the range is
      // selected, towards it the cells left behind are cleared: with the anchor at 10, going from
      // 20 to 25 selects 20 to 25, and going from 20 to 15 clears 16 to 20.
      auto set = [&](int from, int to, int value) {
        for (int i = std::max(0, from); i <= std::min(255, to); ++i)
          if (m_bSelected[i] != value) {
            m_bSelected[i] = value;
            MarkCellDirty(i);
          }
      };
      if (flags & MK_SHIFT) {
        if (C != E && C >= 0)
          for (int i = std::min(C, E) + 1; i <= std::max(C, E); ++i) {
            m_bSelected[i] = !m_bSelected[i];
            MarkCellDirty(i);
          }
      } else if (A <= E && E < C) {
        set(E + 1, C, 0);
      } else if (A <= E && C < E) {
        set(C, E, 1);
      } else if (E <= A && C < E) {
        set(C, E - 1, 0);
      } else if (E <= A && E < C) {
        set(E, C, 1);
      }
    }
    m_nCurrentCell = E;
  }
  CMDIChildWnd::OnMouseMove(flags, p);
}

void FontAdminFrm::OnKeyDown(UINT ch, UINT repeat, UINT flags) {
  switch (ch) {
    case VK_BACK:
    case VK_DELETE: OnDelete(); break;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
      int col = m_nKeyColumn + (ch == VK_LEFT ? -1 : ch == VK_RIGHT ? 1 : 0);
      int row = m_nKeyRow + (ch == VK_UP ? -1 : ch == VK_DOWN ? 1 : 0);
      // Position -1 lies one step before the first column or row and stands for a whole row or
      // column. After a resize both are -1, so Right selects column 0 and then Down selects cell 0
      // alone.
      m_nKeyColumn = col = std::clamp(col, -1, m_nColumns - 1);
      m_nKeyRow = row = std::clamp(row, -1, m_nTotalRows - 1);
      // GetKeyState is negative while the key is down, so without Shift the old selection is
      // dropped and with it the new cells are added.
      if (GetKeyState(VK_SHIFT) >= 0)
        for (int i = 0; i < kCells; ++i)
          if (m_bSelected[i]) {
            m_bSelected[i] = 0;
            MarkCellDirty(i);
          }
      auto select = [&](int i) {
        // A partly filled last row makes this test necessary: 20 columns by 13 rows would reach
        // index 259.
        if (i < 0 || i >= kCells) return;
        m_bSelected[i] = 1;
        MarkCellDirty(i);
      };
      if (col == -1 && row == -1) {
        for (int i = 0; i < kCells; ++i) m_bDirty[i] = 0;
        InvalidateAll(TRUE);
      } else if (col == -1) {
        for (int c = 0; c < m_nColumns; ++c) select(row * m_nColumns + c);
      } else if (row == -1) {
        for (int r = 0; r < m_nTotalRows; ++r) select(r * m_nColumns + col);
      } else {
        select(row * m_nColumns + col);
      }
      break;
    }
    case 'O': {
      // The frame goes behind the other windows without changing the active one, before the
      // double-click messages go to the cells.
      SetWindowPos(&CWnd::wndBottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      for (int i = 0; i < kCells; ++i)
        if (m_bSelected[i] && m_nCellNumber[i] != 0 && FontHasCharacter(m_nCellNumber[i]))
          if (CCharCellWnd* cell = CellOfNumber(m_nCellNumber[i])) cell->SendMessage(WM_LBUTTONDBLCLK, 0, 0);
      break;
    }
    default: break;
  }
  CMDIChildWnd::OnKeyDown(ch, repeat, flags);
}

CCharCellWnd* glimret::admin::CellOfNumber(CGlimretDoc* doc, CGlimretView* view, int number) {
  if (view == nullptr || doc == nullptr) return nullptr;
  for (POSITION pos = view->m_cellList.GetHeadPosition(); pos;) {
    auto* cell = static_cast<CCharCellWnd*>(view->m_cellList.GetNext(pos));
    // A cell knows only its position in the record index, so its number is looked up there; the
    // document's index and the view's cells must belong together.
    if (glimret::IndexCharNumber(doc->m_hRecordIndex, cell->m_nPosition) == number) return cell;
  }
  return nullptr;
}

CCharCellWnd* FontAdminFrm::CellOfNumber(int number) const {
  return glimret::admin::CellOfNumber(m_pDocument, m_pFontView, number);
}

void FontAdminFrm::OnLButtonDblClk(UINT flags, CPoint p) {
  SetFocus();
  const int hit = HitCell(p);
  // The cell must already be selected, which the first click of a plain double click does.
  if (hit >= 0 && m_nCellNumber[hit] != 0 && m_bSelected[hit] && m_pDocument != nullptr) {
    const int number = m_nCellNumber[hit];
    if (FontHasCharacter(number)) {
      if (m_pFontView) m_pFontView->SetFocus();
      if (CCharCellWnd* cell = CellOfNumber(number)) cell->SendMessage(WM_LBUTTONDBLCLK, 0, 0);
    } else {
      if (m_pFontView) m_pFontView->SetFocus();
      // A number missing from the font is created as a new character whose advance width, black
      // width and right line all start at the font's body size.
      const int em = m_pDocument->m_fontHeader[glimret::kHeaderBodySize];
      ZKCharData ch;
      ch.m_header[2] = 3;
      ch.m_header[ZKCharData::kCharNumber] = static_cast<std::uint16_t>(number);
      ch.m_header[5] = 12;
      ch.m_header[6] = 1;
      ch.m_header[ZKCharData::kAdvanceWidth] = static_cast<std::uint16_t>(em);
      ch.m_header[ZKCharData::kBlackWidth] = static_cast<std::uint16_t>(em);
      ch.m_header[ZKCharData::kRightSideBearing] = static_cast<std::uint16_t>(em);
      ch.m_header[16] = 1;
      ch.m_header[18] = 2;
      ch.m_rightLine = em;
      std::int32_t o1 = 0, o2 = 0;
      // The 1 keeps an existing character from being replaced.
      Zeprin_SaveCharKXY_New(1, &m_pDocument->m_fileParam, number, &ch, &o1, &o2);
      // The cells must be rebuilt before CellOfNumber can find the new character. If the save
      // failed, the test that follows finds no number and nothing is opened.
      ReopenFont(true);
      if (FontHasCharacter(number))
        if (CCharCellWnd* cell = CellOfNumber(number)) cell->SendMessage(WM_LBUTTONDBLCLK, 0, 0);
    }
  } else if (hit < 0 || m_nCellNumber[hit] == 0) {
    for (int i = 0; i < kCells; ++i) m_bDirty[i] = 1;
    InvalidateAll(FALSE);
  }
  CMDIChildWnd::OnLButtonDblClk(flags, p);
}

void FontAdminFrm::OnSelectAll() {
  for (int i = 0; i < kCells; ++i) {
    m_bDirty[i] = 0;
    // Empty cells and numbers the font lacks stay unselected, so the commands get existing
    // characters only.
    m_bSelected[i] = m_nCellNumber[i] != 0 && FontHasCharacter(m_nCellNumber[i]);
  }
  InvalidateAll(TRUE);
}

int glimret::admin::ReopenDocumentFont(CGlimretDoc* doc, CGlimretView* view, bool rebuildCells) {
  if (doc == nullptr) return -1;
  const int st = glimret::ReopenFont(doc->m_fileParam, doc->m_fontHeader, doc->m_hRecordIndex, doc->m_nCharacters);
  if (rebuildCells && view != nullptr) {
    // GetNext moves on before the cell is deleted. The list is emptied and the selected cell reset
    // straight afterwards, as both would otherwise keep pointers to deleted cells.
    for (POSITION pos = view->m_cellList.GetHeadPosition(); pos;)
      delete static_cast<CCharCellWnd*>(view->m_cellList.GetNext(pos));
    view->m_cellList.RemoveAll();
    view->m_pSelectedCell = nullptr;
    view->ScrollToPosition(CPoint(0, 0));
    // Runs the view's first-time setup again on the refreshed document. This happens even if
    // reopening failed; the caller learns of that from the status.
    view->OnInitialUpdate();
  }
  return st;
}

int FontAdminFrm::ReopenFont(bool rebuildCells) {
  // The reopened font may come back with the same handle and count although its characters
  // changed, so the cached set is dropped by force.
  m_heldIndex = nullptr;
  m_heldCount = -1;
  return glimret::admin::ReopenDocumentFont(m_pDocument, m_pFontView, rebuildCells);
}

// ---- focus and closing -----------------------------------------------------

void FontAdminFrm::OnSetFocus(CWnd* old) {
  // Makes this font the current one even though the focus is on the admin window and not on its
  // font view.
  if (m_pFontView) glimret::Windows().m_pActiveFontView = m_pFontView;
  if (old != this) {
    CMDIChildWnd::OnSetFocus(old);
    for (int i = 0; i < kCells; ++i) m_bDirty[i] = 1;
    InvalidateAll(TRUE);
  }
}

void FontAdminFrm::OnKillFocus(CWnd* next) {
  CMDIChildWnd::OnKillFocus(next);
  if (m_pDocument) SetWindowText(m_pDocument->GetPathName());
}

void FontAdminFrm::OnClose() {
  if (m_pDocument) {
    // Every font view of the document is checked, as any of them may point at this frame; a
    // pointer to another frame is left alone.
    for (POSITION pos = m_pDocument->GetFirstViewPosition(); pos;)
      if (auto* view = dynamic_cast<CGlimretView*>(m_pDocument->GetNextView(pos)))
        if (view->m_pFontAdminFrame == this) view->m_pFontAdminFrame = nullptr;
  } else if (m_pFontView && m_pFontView->m_pFontAdminFrame == this) {
    m_pFontView->m_pFontAdminFrame = nullptr;
  }
  DestroyWindow();
}

void FontAdminFrm::ForgetMe() {
  // The order of the tests matters: the token has to confirm that the view still lives before its
  // member is read. After OnClose the pointer is already null and this does nothing.
  if (m_pFontView && m_viewAlive && *m_viewAlive && m_pFontView->m_pFontAdminFrame == this)
    m_pFontView->m_pFontAdminFrame = nullptr;
}

void FontAdminFrm::OnFileClose() { OnClose(); }

void FontAdminFrm::OnDestroy() {
  ForgetMe();  // however the window goes, no font window keeps pointing at it
  // The controls go with the window; their objects are deleted here.
  delete m_pChaFileButton;
  delete m_pCodePageCombo;
  delete m_pNumberDisplayCombo;
  delete m_pPageHighCombo;
  delete m_pPageLowCombo;
  // The pointers are set to null so that the destructor does not delete the controls a second
  // time.
  m_pChaFileButton = nullptr;
  m_pCodePageCombo = m_pNumberDisplayCombo = m_pPageHighCombo = m_pPageLowCombo = nullptr;
  CMDIChildWnd::OnDestroy();
}

BOOL FontAdminFrm::OnEraseBkgnd(CDC* dc) {
  CRect r;
  GetClientRect(&r);
  CBrush face(GetSysColor(COLOR_BTNFACE));
  dc->FillRect(&r, &face);
  // TRUE reports the background as drawn, so no further erasing follows.
  return TRUE;
}

void FontAdminFrm::OnUpdateCopy(CCmdUI* ui) { ui->Enable(AnySelected()); }

// Also serves Merge, which needs the same clipboard format.
void FontAdminFrm::OnUpdatePaste(CCmdUI* ui) { ui->Enable(IsClipboardFormatAvailable(m_nClipboardFormat)); }

void FontAdminFrm::RefreshCharInfo() {
  // Nothing happens when the main window is of another class or has no Char Info bar.
  if (auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
    if (main->m_pCharInfoBar) glimret::Host().UpdateCharInfo(main->m_pCharInfoBar);
}
