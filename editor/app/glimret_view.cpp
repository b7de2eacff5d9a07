/*
 * Shows a font as a scrolling grid of character cells and runs the commands that work on the whole
 * font. The document's record index decides how many cells there are; each cell is a child window
 * of a block window, and the blocks are moved to follow the scroll position. The order of
 * m_cellList is the order of the index, and RenumberCells derives positions, parents and
 * rectangles from it after an insertion, a removal or a change of columns. Commands act on the
 * document's record, header and index, and open the font administration and metrics windows by
 * class name. The shared window registry remembers which view had the focus last, which decides
 * what closing the editors means.
 */
#include "editor/app/glimret_view.h"

#include <QWidget>
#include <cstdio>

#include "editor/app/char_cell_wnd.h"
#include "editor/app/glimret_doc.h"
#include "editor/app/main_frame.h"
#include "editor/app/window_protocol.h"
#include "outside/zeprin/zeprin.h"
#include "platform/core/msgbox.h"
#include "platform/core/resources.h"
#include "platform/gui/frame.h"

ORL_IMPLEMENT_DYNCREATE(CGlimretView, CScrollView, 0xFFFF)

BEGIN_MESSAGE_MAP(CGlimretView, CScrollView)
  ON_COMMAND(ID_FILE_SAVE, OnFileSave)
  ON_COMMAND(glimret::kCmdSelectCharacter, OnSelectCharacter)
  ON_WM_KEYDOWN()
  ON_COMMAND(glimret::kCmdDeleteCharacter, OnDeleteCharacter)
  ON_WM_SETFOCUS()
  ON_COMMAND(glimret::kCmdFontHeader, OnChangeFontHeader)
  ON_COMMAND(glimret::kCmdFontAdmin, OnFontAdministration)
  ON_WM_CREATE()
  ON_COMMAND(glimret::kCmdMetricsEditor, OnMetricsEditor)
  ON_COMMAND(glimret::kCmdCloseAllWindows, OnCloseAllWindows)
  ON_COMMAND(glimret::kCmdMetricsTable, OnMetricsTable)
  ON_WM_DESTROY()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_WM_MOUSEWHEEL()
  ON_WM_SIZE()
  ON_COMMAND(glimret::kCmdPrintOptions, OnPrintingOption)
  ON_COMMAND(glimret::kCmdProof, OnProof)
  ON_UPDATE_COMMAND_UI(glimret::kCmdProof, OnUpdateProof)
END_MESSAGE_MAP()

namespace glimret {
DocumentWindow::~DocumentWindow() = default;

namespace {
// The font window's texts (string resources of the program).
std::string Text(UINT id, const char* fallback) {
  std::string s;
  // The fallback is used only when the resource cannot be loaded, so a question still has a text.
  return orl::LoadResourceString(id, s) ? s : std::string(fallback);
}
constexpr UINT kStrDeleteQuestion = 172, kStrSaveChanged = 32774;
// The value Win32 calls CW_USEDEFAULT: the window system chooses the place.
constexpr int kDefaultPlace = static_cast<int>(0x80000000u);
}  // namespace
}  // namespace glimret

// These names are looked up with CRuntimeClass::FromName, so this code needs no header of those
// windows. Each must match the registered class name exactly; with an unknown name the command
// opens nothing.
const char* CGlimretView::s_pszFontAdminClass = "FontAdminFrm";
const char* CGlimretView::s_pszMetricsFrameClass = "MetricsFrmWnd";
const char* CGlimretView::s_pszMetricsTableClass = "CMetricsTableDlg";

CGlimretView::CGlimretView() = default;

// OnDestroy has already emptied the cell list when the view had a window; the loop here covers a
// view destroyed without that.
CGlimretView::~CGlimretView() {
  ReleasePrintJob();
  for (POSITION pos = m_cellList.GetHeadPosition(); pos;) delete static_cast<CCharCellWnd*>(m_cellList.GetNext(pos));
  m_cellList.RemoveAll();
  glimret::WindowRegistry& w = glimret::Windows();
  // The registry outlives the view, and CloseCharEditors calls through m_pLastFocusView, so a
  // pointer to a dead view must not stay there.
  if (w.m_pActiveFontView == this) w.m_pActiveFontView = nullptr;
  if (w.m_pLastFocusView == this) w.m_pLastFocusView = nullptr;
}

CGlimretDoc* CGlimretView::GetDocument() const {
  CDocument* d = CView::GetDocument();
  return d && d->IsKindOf(RUNTIME_CLASS(CGlimretDoc)) ? static_cast<CGlimretDoc*>(d) : nullptr;
}

void CGlimretView::OnDraw(CDC*) {}

void CGlimretView::OnPrepareDC(CDC* dc, CPrintInfo* info) {
  CScrollView::OnPrepareDC(dc, info);
  // The print information is null for drawing on the screen, which then keeps the plain scroll
  // mapping.
  if (info != nullptr) PreparePrintDC(dc, info);
}

// The windows that hold the cells: blocks of kBlockRows rows of the grid,
// each moved as a whole when the view scrolls (the scroll view itself
// leaves child windows where they are). A scroll moves one window a block,
// and a cell's paint is clipped only against the cells of its own block.
class CCellSheet : public CWnd {
 protected:
  // Paints the part of a block that no cell covers, such as the rest of the last row. Returning
  // TRUE tells the window system that the background is done.
  afx_msg BOOL OnEraseBkgnd(CDC* dc) {
    CRect r;
    GetClientRect(&r);
    CBrush white(RGB(255, 255, 255));
    dc->FillRect(&r, &white);
    return TRUE;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CCellSheet, CWnd)
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace {
// An even number, so that the halving in CellRect is exact at the start of each block and rows lie
// at the same offsets in every block.
constexpr int kBlockRows = 32;
}

int CGlimretView::OnCreate(LPCREATESTRUCT cs) {
  if (CScrollView::OnCreate(cs) == -1) return -1;
  return 0;
}

// Depends on the current columns: 6 columns give 192 cells, so cell 192 opens block 1. When the
// columns change, cells can belong to another block and RenumberCells must run.
int CGlimretView::CellsPerBlock() const { return kBlockRows * m_nColumns; }

CPoint CGlimretView::BlockOrigin(int block) const { return CellRect(block * CellsPerBlock()).TopLeft(); }

// Creates every block up to the one asked for, because the index in m_blocks is the block number
// and may have no gaps. A block is stored only once its window exists, so after a failure (null) a
// later call tries again. The pointer stays owned by m_blocks.
CWnd* CGlimretView::Block(int block) {
  while (static_cast<int>(m_blocks.size()) <= block) {
    auto sheet = std::make_unique<CCellSheet>();
    const int b = static_cast<int>(m_blocks.size());
    const CPoint o = BlockOrigin(b);
    const CPoint scroll = GetDeviceScrollPosition();
    // Neighbouring cells share a border pixel, so a column adds one pixel less than the cell's
    // width and the last border adds one: 6 cells of 20 pixels take 6 * 19 + 1 = 115.
    const int width = m_nColumns * (m_nCellWidth - 1) + 1;
    // The step of 32 rows plus one cell height. With cells 20 wide that is 928 + 30 = 958; the
    // last row ends at 929 and would lose its lower border if the block stopped at 928.
    const int height = (3 * m_nCellWidth - 2) * kBlockRows / 2 + (3 * m_nCellWidth) / 2;
    if (!sheet->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(o.x - scroll.x, o.y - scroll.y, o.x - scroll.x + width, o.y - scroll.y + height), this, 0))
      return nullptr;
    m_blocks.push_back(std::move(sheet));
  }
  return m_blocks[static_cast<std::size_t>(block)].get();
}

// OnInitialUpdate and OnDestroy call DeleteCells first, since the cells' windows are children of
// the blocks.
void CGlimretView::DestroyBlocks() {
  for (auto& b : m_blocks)
    if (b->GetSafeHwnd()) b->DestroyWindow();
  m_blocks.clear();
}

// Gives the rectangle in grid coordinates, before scrolling. The row is multiplied before the
// halving, so rounding never adds up: with a width of 21 the rows start at 0, 30, 61 and 91. With
// a width of 20 and 6 columns, cell 8 starts at x = 2 * 19 = 38 and y = 58 / 2 = 29.
CRect CGlimretView::CellRect(int i) const {
  const int w = m_nCellWidth, c = m_nColumns;
  const int x = (i % c) * (w - 1);
  const int y = (3 * w - 2) * (i / c) / 2;  // trunc((1.5·W − 1)·row)
  return CRect(x, y, x + w, y + (3 * w) / 2);
}

// Walks the list from the start, so the cost grows with the index; an index past the end gives
// null.
CCharCellWnd* CGlimretView::CellAt(int i) const {
  POSITION pos = m_cellList.FindIndex(i);
  return pos ? static_cast<CCharCellWnd*>(m_cellList.GetAt(pos)) : nullptr;
}

void CGlimretView::UpdateScrollSizes(int count) {
  // The added row also covers a partly filled last one: with 6 columns, 12 and 13 characters both
  // give 3 rows. A negative count is taken as 0.
  const int rows = std::max(count, 0) / m_nColumns + 1;
  // As wide as the grid, which fits the window: no horizontal scrolling.
  SetScrollSizes(MM_TEXT, CSize(m_nColumns * (m_nCellWidth - 1) + 1, m_nCellWidth * rows * 3 / 2));
  // New scroll sizes can move the scroll position, so the blocks are set to it again.
  PlaceBlocks();
}

int CGlimretView::ColumnsForWidth(int width) const {
  // `width` is the window's whole width; the room of the vertical bar is
  // always kept, so that the bar coming or going never changes the columns.
  const int room = width - GetSystemMetrics(SM_CXVSCROLL) - 1;
  // The pixel taken off above is the grid's closing border. For example, 400 pixels with a bar of
  // 17 leave 382, and 382 / 19 gives 20 columns of 20-pixel cells. A very narrow window still gets
  // one column, which keeps the divisions by the column count valid.
  return std::max(1, room / (m_nCellWidth - 1));
}

void CGlimretView::Reflow() {
  // Changing the scroll sizes can show or hide a bar and so lead back here through OnSize; the
  // flag stops that inner call.
  if (GetSafeHwnd() == nullptr || m_bReflowing) return;
  CSize size, bars;
  GetTrueClientSize(size, bars);
  if (size.cx <= 0) return;
  const int columns = ColumnsForWidth(size.cx);
  if (columns == m_nColumns) return;
  m_bReflowing = true;
  // The first cell in view stays in the first row shown.
  const int rowStep = (3 * m_nCellWidth - 2) / 2;
  // Must be worked out with the old column count. At y = 290, with cells 20 wide and 6 columns,
  // the top row is 580 / 58 = 10 and the first cell is 60; with 8 columns that cell lies in row 7,
  // so the view scrolls to y = 203.
  const int first = rowStep > 0 ? GetDeviceScrollPosition().y * 2 / (3 * m_nCellWidth - 2) * m_nColumns : 0;
  m_nColumns = columns;
  CGlimretDoc* doc = GetDocument();
  UpdateScrollSizes(doc ? doc->m_nCharacters : CellCount());
  // Comes after the new scroll sizes, so that the target is measured against the new range.
  ScrollToPosition(CPoint(0, CellRect(first).top));
  // Has to run before surplus blocks are destroyed, because it moves the cells out of them into
  // their new parents.
  RenumberCells();
  // Blocks beyond the last cell hold nothing now.
  const std::size_t used = static_cast<std::size_t>(std::max(CellCount() - 1, 0) / CellsPerBlock() + 1);
  // More columns mean larger blocks and so fewer of them: 300 cells need 3 blocks at 128 cells
  // each but 2 at 192.
  while (m_blocks.size() > used) {
    if (m_blocks.back()->GetSafeHwnd()) m_blocks.back()->DestroyWindow();
    m_blocks.pop_back();
  }
  m_bReflowing = false;
}

void CGlimretView::PlaceBlocks() {
  const CPoint scroll = GetDeviceScrollPosition();
  // Remembered so that PlaceCellsForScroll can tell whether the blocks already match the scroll
  // position.
  m_ptCellsPlaced = scroll;
  const int width = m_nColumns * (m_nCellWidth - 1) + 1;
  // Must stay the same formula as in Block, which sizes a block when it is created.
  const int height = (3 * m_nCellWidth - 2) * kBlockRows / 2 + (3 * m_nCellWidth) / 2;
  for (std::size_t b = 0; b < m_blocks.size(); ++b) {
    const CPoint o = BlockOrigin(static_cast<int>(b));
    m_blocks[b]->MoveWindow(o.x - scroll.x, o.y - scroll.y, width, height, TRUE);
  }
}

// Creates the cell's window but does not put the cell in m_cellList; the caller does that and so
// takes ownership. Null means that the block or the cell window could not be created, and nothing
// is left behind.
CCharCellWnd* CGlimretView::MakeCell(int position) {
  auto* cell = new CCharCellWnd;
  cell->m_nPosition = position;
  const int block = std::max(position, 0) / CellsPerBlock();
  CWnd* parent = Block(block);
  CRect r = CellRect(position);
  if (parent == nullptr) {
    delete cell;
    return nullptr;
  }
  const CPoint o = BlockOrigin(block);
  // The cell's parent is the block, so its rectangle must be relative to the block's origin. With
  // 20-pixel cells in 6 columns, cell 200 has its top at 957 in the grid and at 957 - 928 = 29 in
  // block 1.
  r.OffsetRect(-o.x, -o.y);
  // The cells' class takes double clicks: a double click opens the editor.
  static const LPCTSTR cellClass = AfxRegisterWndClass(CS_DBLCLKS);
  if (!cell->Create(cellClass, "", WS_CHILD | WS_VISIBLE | WS_BORDER, r, parent, 0)) {
    delete cell;
    return nullptr;
  }
  return cell;
}

// Takes the list order as the truth and rewrites each cell's position, parent and rectangle from
// it. Call it after any change to the list or to the column count.
void CGlimretView::RenumberCells() {
  PlaceBlocks();
  int i = 0;
  for (POSITION pos = m_cellList.GetHeadPosition(); pos; ++i) {
    auto* cell = static_cast<CCharCellWnd*>(m_cellList.GetNext(pos));
    cell->m_nPosition = i;
    const int block = i / CellsPerBlock();
    CWnd* sheet = Block(block);
    // A cell that moved into another block changes its holder.
    if (sheet && cell->GetWidget() && sheet->GetWidget() && cell->GetWidget()->parentWidget() != sheet->GetWidget()) {
      cell->GetWidget()->setParent(sheet->GetWidget());
      // Qt hides a widget when its parent changes, so it has to be shown again.
      cell->GetWidget()->show();
    }
    CRect r = CellRect(i);
    const CPoint o = BlockOrigin(block);
    r.OffsetRect(-o.x, -o.y);
    cell->MoveWindow(&r, TRUE);
    cell->Invalidate(TRUE);
  }
}

void CGlimretView::PlaceCellsForScroll() {
  // Skips moving the blocks when a message left the scroll position as it was.
  if (GetDeviceScrollPosition() == m_ptCellsPlaced) return;
  PlaceBlocks();
}

void CGlimretView::OnInitialUpdate() {
  CScrollView::OnInitialUpdate();
  CWaitCursor wait;
  // Cells go before their parent blocks, and both before the cell size may change, so no window of
  // an older layout survives a repeated initial update.
  DeleteCells();
  DestroyBlocks();
  CGlimretDoc* doc = GetDocument();
  const int count = doc ? doc->m_nCharacters : 0;
  // A font whose rows of 45 pixels in 4 columns would pass the scroll
  // range takes smaller cells, once.
  if ((count / 4 + 1) * m_nCellHeight >= 32768) {
    // With rows of 45 pixels this starts at 2912 characters: (2912 / 4 + 1) * 45 = 32805, while
    // 2911 characters give 32760.
    m_nCellWidth = 20;
    m_nCellHeight = 30;
    m_nColumns = 6;
  }
  // Then as many columns as the window's width holds.
  CSize size, bars;
  GetTrueClientSize(size, bars);
  // Replaces the preset columns as soon as the window has a width; until then the preset stays.
  if (size.cx > 0) m_nColumns = ColumnsForWidth(size.cx);
  UpdateScrollSizes(count);
  ScrollToPosition(CPoint(0, 0));
  PlaceBlocks();
  // The index is outside data: only the entries it really holds get cells.
  const int cells = doc ? glimret::IndexWalkCount(doc->m_hRecordIndex, count) : 0;
  for (int i = 0; i < cells; ++i)
    if (CCharCellWnd* cell = MakeCell(i)) m_cellList.AddTail(cell);
}

void CGlimretView::DeleteCells() {
  for (POSITION pos = m_cellList.GetHeadPosition(); pos;) delete static_cast<CCharCellWnd*>(m_cellList.GetNext(pos));
  m_cellList.RemoveAll();
  // The selection points at one of the deleted cells, so it must not outlive them.
  m_pSelectedCell = nullptr;
}

// Adds the cell of a character that is already in the index at this position. It raises
// m_nCharacters itself, so the document's ReloadIndex must be called with takeCount false, or the
// character is counted twice.
CCharCellWnd* CGlimretView::InsertCharCell(int position) {
  // Calls the base class on purpose: this class's own version would delete and rebuild all cells.
  CScrollView::OnInitialUpdate();
  CGlimretDoc* doc = GetDocument();
  if (doc) ++doc->m_nCharacters;
  UpdateScrollSizes(doc ? doc->m_nCharacters : CellCount() + 1);
  ScrollToPosition(CPoint(0, 0));
  PlaceBlocks();
  CCharCellWnd* cell = MakeCell(position);
  if (cell == nullptr) return nullptr;
  POSITION at = nullptr;
  // Finds the first cell at or after the new position. Inserting at 3 puts the new cell before the
  // old cell 3, which RenumberCells then makes 4.
  for (POSITION pos = m_cellList.GetHeadPosition(); pos;) {
    POSITION here = pos;
    if (static_cast<CCharCellWnd*>(m_cellList.GetNext(pos))->m_nPosition >= position) {
      at = here;
      break;
    }
  }
  if (at) m_cellList.InsertBefore(at, cell);
  else m_cellList.AddTail(cell);
  RenumberCells();
  return cell;
}

// Counterpart of InsertCharCell: lowers the document's count, drops the cell and closes the gap in
// the positions. It changes only the window, so the character must already be gone from the index.
void CGlimretView::RemoveCharCell(int position) {
  CScrollView::OnInitialUpdate();
  CGlimretDoc* doc = GetDocument();
  if (doc && doc->m_nCharacters > 0) --doc->m_nCharacters;
  UpdateScrollSizes(doc ? doc->m_nCharacters : CellCount() - 1);
  ScrollToPosition(CPoint(0, 0));
  PlaceBlocks();
  for (POSITION pos = m_cellList.GetHeadPosition(); pos;) {
    POSITION here = pos;
    auto* cell = static_cast<CCharCellWnd*>(m_cellList.GetNext(pos));
    if (cell->m_nPosition != position) continue;
    // The cell leaves the list, and its frame pointer is cleared, before WM_CLOSE is sent, so code
    // that runs during the close no longer finds either through the list.
    m_cellList.RemoveAt(here);
    if (cell->m_pEditorFrame != nullptr) {
      CFrameWnd* frame = cell->m_pEditorFrame;
      cell->m_pEditorFrame = nullptr;
      if (frame->GetSafeHwnd()) frame->SendMessage(WM_CLOSE);
      cell->m_bSelected = 0;
    }
    delete cell;
    break;
  }
  // The selected cell may be the one just deleted, so the selection is dropped and no remaining
  // cell stays marked.
  m_pSelectedCell = nullptr;
  for (POSITION pos = m_cellList.GetHeadPosition(); pos;) {
    auto* cell = static_cast<CCharCellWnd*>(m_cellList.GetNext(pos));
    cell->m_bSelected = 0;
  }
  RenumberCells();
}

void CGlimretView::DeleteSelectedCharacter() { RunDelete(); }

// The result tells OnKeyDown whether to pass the key on. It is false only when a message has
// stopped the command: nothing selected, or the character open in an editor. Declining the
// question or a refused delete returns true.
bool CGlimretView::RunDelete() {
  CGlimretDoc* doc = GetDocument();
  if (m_pSelectedCell == nullptr || doc == nullptr) {
    AfxMessageBox("Please select one character first!", MB_OK);
    return false;
  }
  const int position = m_pSelectedCell->m_nPosition;
  bool open = false;
  // An open editor may be known through the cell's frame or through the editor host's list, so
  // both are checked.
  for (POSITION pos = m_cellList.GetHeadPosition(); pos;) {
    auto* cell = static_cast<CCharCellWnd*>(m_cellList.GetNext(pos));
    if (cell->m_nPosition == position && cell->m_pEditorFrame != nullptr) open = true;
  }
  for (const glimret::EditorInfo& e : glimret::Host().Editors(doc))
    if (e.position == position) open = true;
  if (open) {
    AfxMessageBox("Close the character first!", MB_OK);
    return false;
  }
  const std::string question =
      glimret::Text(glimret::kStrDeleteQuestion, "Do you really want to delete this glyph ?");
  if (AfxMessageBox(question.c_str(), MB_YESNO) != IDYES) return true;
  // A position in the grid is not a character number; the delete works by number, so the index
  // translates it.
  const int number = glimret::IndexCharNumber(doc->m_hRecordIndex, position);
  if (number < 0) return true;
  // A delete the font refuses leaves the cells as the index still is.
  if (glimret::DeleteChar(doc->m_fileParam, doc->m_fontHeader, doc->m_hRecordIndex, number) != 0) return true;
  // Reached only after the font has dropped the character, which keeps cells and index in step.
  RemoveCharCell(position);
  Invalidate(TRUE);
  return true;
}

void CGlimretView::OnKeyDown(UINT ch, UINT repeat, UINT flags) {
  if (ch == VK_DELETE || ch == VK_BACK) {
    if (!RunDelete()) return;
  }
  CScrollView::OnKeyDown(ch, repeat, flags);
}

// Sends the menu command down the same path as the Delete key, with the same checks and question.
void CGlimretView::OnDeleteCharacter() { OnKeyDown(VK_DELETE, 1, 0); }

void CGlimretView::OnSetFocus(CWnd* old) {
  CScrollView::OnSetFocus(old);
  glimret::WindowRegistry& w = glimret::Windows();
  w.m_pActiveFontView = this;
  // CloseCharEditors reads this: with a font view here it closes all editors of the font, with an
  // editor view only that editor's frame.
  w.m_pLastFocusView = this;
  // The font window works with the main menu (an editor shows its own).
  if (auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd())) main->SetMenuBar(nullptr);
}

void CGlimretView::OnFileSave() {
  if (CGlimretDoc* doc = GetDocument()) Zeprin_SaveFont(&doc->m_fileParam);
}

void CGlimretView::OnSelectCharacter() {
  CGlimretDoc* doc = GetDocument();
  auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
  if (doc == nullptr || main == nullptr || main->m_pSelectCharDlg == nullptr) return;
  CDialog* dlg = main->m_pSelectCharDlg;
  if (dlg->GetSafeHwnd()) dlg->ShowWindow(SW_SHOWNORMAL);
  // The dialog belongs to the main frame and serves whichever font window asks, so it is filled
  // anew with this font's index each time.
  glimret::Host().FillCharList(dlg, doc->m_hRecordIndex, doc->m_fontHeader, &doc->m_fileParam, this);
}

// The dialog edits a copy of the header fields, so anything but OK leaves the header as it was.
// After OK the fields go back into the document's header, which is then written through the font's
// record.
void CGlimretView::OnChangeFontHeader() {
  CGlimretDoc* doc = GetDocument();
  if (doc == nullptr) return;
  std::uint16_t* h = doc->m_fontHeader;
  glimret::FontHeaderFields f;
  f.name = glimret::FontName(h);
  f.bodySize = h[glimret::kHeaderBodySize];
  f.capHeight = h[glimret::kHeaderCapHeight];
  f.xHeight = h[glimret::kHeaderXHeight];
  f.distance = h[glimret::kHeaderDistance];
  f.textDistance = h[glimret::kHeaderTextDistance];
  f.stem = h[glimret::kHeaderStem];
  // The header word is unsigned but the angle can be negative: 65531 reads as -5, and the cast on
  // the way back restores 65531.
  f.angle = static_cast<std::int16_t>(h[glimret::kHeaderAngle]);
  f.averageWidth = h[glimret::kHeaderAverageWidth];
  if (glimret::Host().RunFontHeaderDialog(f) != IDOK) return;
  glimret::SetFontName(h, f.name);
  h[glimret::kHeaderBodySize] = static_cast<std::uint16_t>(f.bodySize);
  h[glimret::kHeaderCapHeight] = static_cast<std::uint16_t>(f.capHeight);
  h[glimret::kHeaderXHeight] = static_cast<std::uint16_t>(f.xHeight);
  h[glimret::kHeaderDistance] = static_cast<std::uint16_t>(f.distance);
  h[glimret::kHeaderTextDistance] = static_cast<std::uint16_t>(f.textDistance);
  h[glimret::kHeaderStem] = static_cast<std::uint16_t>(f.stem);
  h[glimret::kHeaderAngle] = static_cast<std::uint16_t>(f.angle);
  h[glimret::kHeaderAverageWidth] = static_cast<std::uint16_t>(f.averageWidth);
  glimret::UpdateHeader(doc->m_fileParam, h);
  doc->SetModifiedFlag();
}

void CGlimretView::CloseFrame(CFrameWnd*& frame) {
  CFrameWnd* f = frame;
  // Cleared before the message goes out, so code that runs during the close already sees the
  // window as gone and does not close it twice.
  frame = nullptr;
  if (f != nullptr && f->GetSafeHwnd()) f->SendMessage(WM_CLOSE);
}

// Creates a frame from its registered class name and ties it to this document and view. Returns
// null when there is no document, the class is unknown or cannot be created, the object is not a
// frame, or its window fails; the caller stores the result as is.
CFrameWnd* CGlimretView::OpenDocumentFrame(const char* className, const char* windowName) {
  CGlimretDoc* doc = GetDocument();
  const CRuntimeClass* cls = CRuntimeClass::FromName(className);
  if (doc == nullptr || cls == nullptr || cls->m_pfnCreateObject == nullptr) return nullptr;
  CObject* obj = cls->CreateObject();
  auto* frame = dynamic_cast<CFrameWnd*>(obj);
  if (frame == nullptr) {
    delete obj;
    return nullptr;
  }
  CCreateContext ctx;
  ctx.m_pCurrentDoc = doc;
  frame->m_strTitle = windowName;  // the frame's title stays the window name
  BOOL made = FALSE;
  const CRect place(glimret::kDefaultPlace, glimret::kDefaultPlace, 0, 0);
  if (auto* child = dynamic_cast<CMDIChildWnd*>(frame))
    made = child->Create(nullptr, windowName, WS_CHILD | WS_OVERLAPPEDWINDOW, place, nullptr, &ctx);
  else
    made = frame->Create(nullptr, windowName, WS_OVERLAPPEDWINDOW, CRect(0, 0, 640, 480), nullptr, 0, &ctx);
  if (!made) {
    if (frame->GetSafeHwnd() == nullptr) delete frame;
    return nullptr;
  }
  frame->InitialUpdateFrame(doc, TRUE);
  // Only a frame that implements DocumentWindow is given the document and this view, and only
  // after its initial update.
  if (auto* part = dynamic_cast<glimret::DocumentWindow*>(frame)) part->SetDocumentWindow(doc, this);
  return frame;
}

void CGlimretView::OnFontAdministration() {
  // The command is a toggle: a second call closes the window. Opening it closes the metrics
  // window, so the two are not kept open together; OnMetricsEditor does the same the other way
  // round.
  if (m_pFontAdminFrame != nullptr) {
    CloseFrame(m_pFontAdminFrame);
    return;
  }
  CloseCharEditors();
  CloseFrame(m_pMetricsFrame);
  m_pFontAdminFrame = OpenDocumentFrame(s_pszFontAdminClass, "FontAdmin");
}

void CGlimretView::OnMetricsEditor() {
  if (m_pMetricsFrame != nullptr) {
    CloseFrame(m_pMetricsFrame);
    return;
  }
  CloseCharEditors();
  CloseFrame(m_pFontAdminFrame);
  m_pMetricsFrame = OpenDocumentFrame(s_pszMetricsFrameClass, "Metrics Window");
}

void CGlimretView::OnCloseAllWindows() { CloseCharEditors(); }

void CGlimretView::OnMetricsTable() {
  CloseCharEditors();
  CGlimretDoc* doc = GetDocument();
  const CRuntimeClass* cls = CRuntimeClass::FromName(s_pszMetricsTableClass);
  if (doc == nullptr || cls == nullptr || cls->m_pfnCreateObject == nullptr) return;
  CObject* obj = cls->CreateObject();
  auto* dlg = dynamic_cast<CDialog*>(obj);
  if (dlg != nullptr) {
    if (auto* part = dynamic_cast<glimret::DocumentWindow*>(dlg)) part->SetDocumentWindow(doc, this);
    dlg->DoModal();
  }
  // DoModal returns only when the dialog is closed, so the object can go now. This also frees an
  // object that turned out not to be a dialog.
  delete obj;
}

void CGlimretView::CloseCharEditors() {
  CGlimretDoc* doc = GetDocument();
  if (doc == nullptr) return;
  // CloseEditor clears this flag on Cancel or a refused write, so each new attempt starts with it
  // set.
  doc->m_bCloseAllowed = 1;
  glimret::WindowRegistry& windows = glimret::Windows();
  CView* active = windows.m_pLastFocusView;
  // When an editor had the focus last, only its frame is asked to close, and the font's other
  // editors stay open.
  if (active != nullptr && !active->IsKindOf(RUNTIME_CLASS(CGlimretView))) {
    if (CFrameWnd* frame = active->GetParentFrame()) frame->SendMessage(WM_CLOSE);
    return;
  }
  glimret::EditorHost& host = glimret::Host();
  // Each editor asks through the document's close (dialog 161, the write
  // flushed); Cancel or a refused write keeps it and the rest.
  for (const glimret::EditorInfo& e : host.Editors(doc))
    if (!doc->CloseEditor(e)) return;
}

void CGlimretView::OnDestroy() {
  // The two frames were given this view, so they close while it, its cells and its blocks still
  // exist.
  CloseFrame(m_pMetricsFrame);
  CloseFrame(m_pFontAdminFrame);
  DeleteCells();
  DestroyBlocks();
  CScrollView::OnDestroy();
}

void CGlimretView::OnHScroll(UINT code, UINT pos, CWnd* bar) {
  // The base class updates the scroll position first; the blocks are then moved to match it. The
  // vertical bar and the wheel follow the same order.
  CScrollView::OnHScroll(code, pos, bar);
  PlaceCellsForScroll();
}

void CGlimretView::OnVScroll(UINT code, UINT pos, CWnd* bar) {
  CScrollView::OnVScroll(code, pos, bar);
  PlaceCellsForScroll();
}

BOOL CGlimretView::OnMouseWheel(UINT flags, short delta, CPoint p) {
  const BOOL r = CScrollView::OnMouseWheel(flags, delta, p);
  PlaceCellsForScroll();
  return r;
}

void CGlimretView::OnSize(UINT type, int cx, int cy) {
  CScrollView::OnSize(type, cx, cy);
  Reflow();
  // Needed even when the columns stay the same and Reflow returns early, since resizing alone can
  // shift the scroll position.
  PlaceCellsForScroll();
}
