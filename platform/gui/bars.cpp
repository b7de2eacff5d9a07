// Tool bars, the status bar and dialog bars (bars.h).
#include "platform/gui/bars.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QIcon>
#include <QPixmap>
#include <QToolButton>
#include <algorithm>
#include <map>

#include "platform/core/resources.h"
#include "platform/gui/resources.h"
#include "platform/gui/wnd_internal.h"

namespace {

// The frames whose bars are updated whenever the program goes idle.
struct IdleFrame {
  CFrameWnd* frame;
  // Shared with the frame, so it can still be read once the frame is gone; while it reads false,
  // the frame pointer must not be followed.
  std::shared_ptr<bool> alive;
};
// Built on first use. Entries are added by WatchIdle and dropped by RunIdleUpdates once their
// frame has died.
std::vector<IdleFrame>& IdleFrames() {
  static std::vector<IdleFrame> frames;
  return frames;
}

// Runs from the event dispatcher just before the event loop would block, so command states are
// refreshed after the pending messages have been handled.
void RunIdleUpdates() {
  static bool busy = false;
  // An update handler may run a nested event loop, for instance a message box, which goes idle in
  // its turn; the flag turns that inner call into a no-op.
  if (busy) return;
  busy = true;
  // Iterates over a copy, since a handler may create a bar in a new frame and so grow the real
  // list, which would invalidate the iterators. The copied tokens are tested just before each
  // call, so a frame destroyed by an earlier handler in the same pass is skipped.
  std::vector<IdleFrame> frames = IdleFrames();
  for (const IdleFrame& f : frames)
    if (*f.alive) f.frame->OnIdleUpdateCmdUI();
  auto& all = IdleFrames();
  all.erase(std::remove_if(all.begin(), all.end(), [](const IdleFrame& f) { return !*f.alive; }), all.end());
  busy = false;
}

// Registers a frame for idle updates. Calling it for each new bar is fine: a living frame is
// entered once, however many bars it has.
void WatchIdle(CFrameWnd* frame) {
  static bool connected = false;
  if (!connected) {
    // Without a dispatcher yet, connected stays false and the next bar created tries again.
    if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance()) {
      QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, d, &RunIdleUpdates);
      connected = true;
    }
  }
  // The address alone is not enough: a new frame may be allocated where a dead one was, and the
  // dead entry must not count for it.
  for (const IdleFrame& f : IdleFrames())
    if (f.frame == frame && *f.alive) return;
  IdleFrames().push_back({frame, frame->LifeToken()});
}

// The search begins with the parent itself, so passing the frame directly works as well as passing
// a window inside it. Null when no frame is in the chain.
CFrameWnd* FrameOf(CWnd* parent) {
  for (CWnd* w = parent; w; w = w->GetParent())
    if (w->IsKindOf(RUNTIME_CLASS(CFrameWnd))) return static_cast<CFrameWnd*>(w);
  return nullptr;
}

// The tip of a command: the text after '\n' in its string resource.
std::string TipOf(UINT id) {
  std::string s;
  if (!orl::LoadResourceString(id, s)) return {};
  // "Opens a file\nOpen" gives "Open"; a string without a newline gives an empty tip, not the
  // whole text.
  std::size_t nl = s.find('\n');
  return nl == std::string::npos ? std::string() : s.substr(nl + 1);
}

// A registered tool bar: the size of one image in its bitmap strip, and the command of each button
// from left to right, with ID_SEPARATOR for gaps.
struct ToolBarResource {
  int cx = 16, cy = 15;
  std::vector<UINT> ids;
};
// A function-local static, so AddToolBar may be called from static initialisers of other source
// files before this file's own globals are set up.
std::map<UINT, ToolBarResource>& ToolBars() {
  static std::map<UINT, ToolBarResource> m;
  return m;
}

}  // namespace

// Registering an id a second time replaces the earlier entry. Bars already loaded keep their
// buttons, as SetButtons copies the ids.
void orl::res::AddToolBar(UINT id, int w, int h, std::vector<UINT> ids) {
  ToolBars()[id] = ToolBarResource{w, h, std::move(ids)};
}

// ------------------------------------------------------------ CControlBar
ORL_IMPLEMENT_DYNAMIC(CControlBar, CWnd)

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
  ON_WM_SIZE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CControlBar::CControlBar() = default;
// Takes the bar off its frame's list, so that the frame's next layout doesn't reach a deleted
// object. After OnDestroy the dock site is null and nothing is left to do.
CControlBar::~CControlBar() {
  if (m_pDockSite) {
    auto& l = m_pDockSite->m_listControlBars;
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
  }
}

// Common creation for all bar kinds. The window becomes a child of the enclosing frame even when
// parent is a window further down. Fails when there is no frame or the bar already has a window.
BOOL CControlBar::CreateBar(CWnd* parent, DWORD style, UINT id) {
  CFrameWnd* frame = FrameOf(parent);
  if (!frame || m_hWnd) return FALSE;
  // One style argument carries two sets of flags: the low word holds the bar's own CBRS_ flags,
  // the high word the window styles passed to Create below.
  m_dwStyle = style & 0xFFFF;
  LPCTSTR cls = AfxRegisterWndClass(0, nullptr, GetSysColorBrush(COLOR_BTNFACE));
  DWORD ws = (style & 0xFFFF0000u) | WS_CHILD;
  // The rectangle is empty because the frame decides the place: RecalcLayout at the end sizes the
  // bar, which must be on the frame's list by then.
  if (!CWnd::Create(cls, nullptr, ws, CRect(0, 0, 0, 0), frame, id)) return FALSE;
  m_pDockSite = frame;
  frame->m_listControlBars.push_back(this);
  WatchIdle(frame);
  frame->RecalcLayout();
  return TRUE;
}

void CControlBar::SetBarStyle(DWORD style) {
  m_dwStyle = style;
  if (m_pDockSite) m_pDockSite->RecalcLayout();
}

int CControlBar::GetCount() const { return 0; }
// The base takes no room; each kind of bar overrides this to tell the frame what size it wants.
CSize CControlBar::CalcFixedLayout(BOOL, BOOL) { return CSize(0, 0); }

BOOL CControlBar::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Buttons and controls of a bar command its frame.
  if (m_pDockSite && m_pDockSite->m_hWnd) return static_cast<BOOL>(m_pDockSite->SendMessage(WM_COMMAND, wParam, lParam));
  return CWnd::OnCommand(wParam, lParam);
}

// LayoutItems is virtual: each size the frame gives the bar lays out the buttons or panes of the
// derived class again.
void CControlBar::OnSize(UINT, int, int) { LayoutItems(); }

void CControlBar::OnDestroy() {
  if (m_pDockSite) {
    auto& l = m_pDockSite->m_listControlBars;
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
    // Clearing the dock site makes the destructor skip its own removal and sends later commands to
    // the CWnd handling in OnCommand.
    m_pDockSite = nullptr;
  }
}

// ------------------------------------------------------------ CToolBar
ORL_IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

// The update interface of a button: greys, presses and (no text) nothing else.
class OrlToolCmdUI : public CCmdUI {
 public:
  CToolBar* bar = nullptr;
  void Enable(BOOL on) override {
    // Changes the style bits in place and applies them to the widget, without SetButtonStyle: that
    // would rebuild the bar and lay out the frame again in every idle pass.
    UINT& st = bar->m_buttons[m_nIndex].style;
    st = on ? (st & ~TBBS_DISABLED) : (st | TBBS_DISABLED);
    bar->ApplyState(bar->m_buttons[m_nIndex]);
    // Tells DoUpdate that a handler has decided the state, so the automatic greying for a missing
    // handler stays out of it.
    m_bEnableChanged = TRUE;
  }
  void SetCheck(int check) override {
    UINT& st = bar->m_buttons[m_nIndex].style;
    // 1 checks, 2 is indeterminate, and other values clear both. TBBS_CHECKBOX is added in each
    // case, so a button becomes checkable the first time a handler reports a check state for it.
    st = (st & ~(TBBS_CHECKED | TBBS_INDETERMINATE)) | (check == 1 ? TBBS_CHECKED : check == 2 ? TBBS_INDETERMINATE : 0) |
         TBBS_CHECKBOX;
    bar->ApplyState(bar->m_buttons[m_nIndex]);
  }
  void SetText(LPCTSTR) override {}
};

CToolBar::CToolBar() = default;
CToolBar::~CToolBar() = default;

BOOL CToolBar::Create(CWnd* parent, DWORD style, UINT id) { return CreateBar(parent, style, id); }
// The unnamed arguments have no effect; the result is the same as with Create.
BOOL CToolBar::CreateEx(CWnd* parent, DWORD, DWORD style, CRect, UINT id) { return CreateBar(parent, style, id); }

BOOL CToolBar::LoadBitmap(UINT bitmapId) {
  const orl::res::BitmapResource* b = orl::res::FindBitmap(bitmapId);
  if (!b) return FALSE;
  m_strip = b->image;
  Rebuild();
  return TRUE;
}

// One id names both the registered button list and the bitmap strip; both must exist.
BOOL CToolBar::LoadToolBar(UINT id) {
  auto it = ToolBars().find(id);
  if (it == ToolBars().end()) return FALSE;
  // The button is 7 pixels larger than its image each way: 16 x 15 images give 23 x 22 buttons.
  // Sizes come before the bitmap so that the strip is cut at the right width.
  SetSizes(CSize(it->second.cx + 7, it->second.cy + 7), CSize(it->second.cx, it->second.cy));
  if (!LoadBitmap(id)) return FALSE;
  return SetButtons(it->second.ids.data(), static_cast<int>(it->second.ids.size()));
}

void CToolBar::SetSizes(SIZE button, SIZE image) {
  m_sizeButton = button;
  m_sizeImage = image;
  Rebuild();
}

BOOL CToolBar::SetButtons(const UINT* ids, int count) {
  // The bar's list holds plain pointers, so the old widgets are deleted here before the entries
  // that point to them go.
  for (Button& b : m_buttons) delete b.widget;
  m_buttons.clear();
  int image = 0;
  for (int i = 0; ids && i < count; ++i) {
    Button b;
    b.id = ids[i];
    if (b.id == ID_SEPARATOR) b.style = TBBS_SEPARATOR;
    else b.image = image++;
    m_buttons.push_back(b);
  }
  Rebuild();
  return TRUE;
}

// Brings the widgets in line with m_buttons: makes missing ones, removes those of separators, and
// refreshes icon, tip and state. Existing widgets are reused. Before the bar has a window only the
// data is kept, and widgets appear with the first Rebuild after that.
void CToolBar::Rebuild() {
  QWidget* w = GetWidget();
  if (!w) return;
  HWND frame = m_pDockSite ? m_pDockSite->m_hWnd : nullptr;
  for (Button& b : m_buttons) {
    if (b.style & TBBS_SEPARATOR) {
      delete b.widget;
      b.widget = nullptr;
      continue;
    }
    if (!b.widget) {
      b.widget = new QToolButton(w);
      b.widget->setAutoRaise(true);
      UINT id = b.id;
      HWND bar = m_hWnd;
      // A click goes to the bar as WM_COMMAND, and CControlBar::OnCommand passes it on to the
      // frame. The lambda holds the window handle and id by value, not a reference to the Button,
      // whose address changes when the vector grows.
      QObject::connect(b.widget, &QToolButton::clicked, b.widget, [bar, id]() {
        ::SendMessage(bar, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
      });
    }
    // An image that doesn't lie wholly inside the strip is left out: with 16-pixel images a
    // 48-pixel strip serves indexes 0 to 2, while index 3 would need 64 pixels.
    if (!m_strip.isNull() && b.image >= 0 && (b.image + 1) * m_sizeImage.cx <= m_strip.width()) {
      QImage img = m_strip.copy(b.image * m_sizeImage.cx, 0, m_sizeImage.cx, m_sizeImage.cy);
      b.widget->setIcon(QIcon(QPixmap::fromImage(img)));
      b.widget->setIconSize(QSize(m_sizeImage.cx, m_sizeImage.cy));
    }
    if (m_dwStyle & CBRS_TOOLTIPS) b.widget->setToolTip(QString::fromStdString(TipOf(b.id)));
    ApplyState(b);
    b.widget->show();
  }
  (void)frame;
  LayoutItems();
  if (m_pDockSite) m_pDockSite->RecalcLayout();
}

// Moves the style bits to the widget, touching it only where they differ, as idle updates repeat
// the same values. Qt toggles a checkable button itself on a click; the comparison with isChecked
// puts back the state the command reports.
void CToolBar::ApplyState(Button& b) {
  if (!b.widget) return;
  bool enabled = !(b.style & TBBS_DISABLED);
  if (b.widget->isEnabled() != enabled) b.widget->setEnabled(enabled);
  bool checkable = (b.style & TBBS_CHECKBOX) != 0;
  // Must come before setChecked, which Qt ignores on a button that is not checkable.
  if (b.widget->isCheckable() != checkable) b.widget->setCheckable(checkable);
  bool checked = (b.style & (TBBS_CHECKED | TBBS_INDETERMINATE)) != 0;
  if (checkable && b.widget->isChecked() != checked) b.widget->setChecked(checked);
}

void CToolBar::SetColumns(int columns) {
  // Every columns-th button ends a row.
  int n = 0;
  for (Button& b : m_buttons) {
    b.style &= ~TBBS_WRAPPED;
    if (b.style & TBBS_SEPARATOR) continue;
    // Separators are not counted: with 3 columns the third and sixth real buttons wrap. Zero or
    // less removes all wraps and leaves one row.
    if (columns > 0 && ++n % columns == 0) b.style |= TBBS_WRAPPED;
  }
  LayoutItems();
  if (m_pDockSite) m_pDockSite->RecalcLayout();
}

void CToolBar::LayoutItems() {
  // Buttons from the top left; a separator is 8 pixels wide; a wrapped
  // button ends its row. Vertical bars stack buttons.
  bool vertical = (m_dwStyle & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)) && !(m_dwStyle & CBRS_FLOATING);
  int x = 2, y = 2;
  for (Button& b : m_buttons) {
    if (b.style & TBBS_SEPARATOR) {
      (vertical ? y : x) += 8;
    } else if (b.widget) {
      b.widget->setGeometry(x, y, m_sizeButton.cx, m_sizeButton.cy);
      (vertical ? y : x) += vertical ? m_sizeButton.cy : m_sizeButton.cx;
    }
    if (b.style & TBBS_WRAPPED) {
      if (vertical) y = 2, x += m_sizeButton.cx;
      else x = 2, y += m_sizeButton.cy;
    }
  }
}

// Must agree with LayoutItems, which starts 2 pixels in; the 4 added here is that margin on both
// sides. Four 23 x 22 buttons in two columns, horizontally: each row is 4 + 2 * 23 = 50 wide, and
// two rows are 2 * 22 + 4 = 48 high.
CSize CToolBar::CalcFixedLayout(BOOL, BOOL horz) {
  int rows = 1, cols = 0, width = 4, widest = 4;
  for (const Button& b : m_buttons) {
    width += (b.style & TBBS_SEPARATOR) ? 8 : m_sizeButton.cx;
    if (!(b.style & TBBS_SEPARATOR)) ++cols;
    if (b.style & TBBS_WRAPPED) {
      widest = std::max(widest, width);
      width = 4;
      ++rows;
    }
  }
  widest = std::max(widest, width);
  // A wrap on the last button opened a row that holds nothing, so it is taken back.
  if (!m_buttons.empty() && (m_buttons.back().style & TBBS_WRAPPED)) --rows;
  if (horz) return CSize(widest, rows * m_sizeButton.cy + 4);
  (void)cols;
  return CSize(rows * m_sizeButton.cx + 4, widest);
}

// The first match wins, so ID_SEPARATOR finds the first separator; -1 when the id is absent.
int CToolBar::CommandToIndex(UINT id) const {
  for (std::size_t i = 0; i < m_buttons.size(); ++i)
    if (m_buttons[i].id == id) return static_cast<int>(i);
  return -1;
}
UINT CToolBar::GetItemID(int i) const {
  return i >= 0 && i < static_cast<int>(m_buttons.size()) ? m_buttons[static_cast<std::size_t>(i)].id : 0;
}
void CToolBar::GetItemRect(int i, LPRECT r) const {
  *r = CRect();
  if (i < 0 || i >= static_cast<int>(m_buttons.size())) return;
  if (QToolButton* w = m_buttons[static_cast<std::size_t>(i)].widget) {
    // The far edges are computed from width and height because QRect's right() and bottom() lie
    // one pixel inside the exclusive edges a RECT has. Separators have no widget and keep the
    // empty rectangle.
    QRect g = w->geometry();
    *r = CRect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
  }
}
UINT CToolBar::GetButtonStyle(int i) const {
  return i >= 0 && i < static_cast<int>(m_buttons.size()) ? m_buttons[static_cast<std::size_t>(i)].style : 0;
}
void CToolBar::SetButtonStyle(int i, UINT style) {
  if (i < 0 || i >= static_cast<int>(m_buttons.size())) return;
  m_buttons[static_cast<std::size_t>(i)].style = style;
  // A full rebuild, not just ApplyState, since the new style may turn a button into a separator or
  // back, which removes or creates its widget.
  Rebuild();
}
void CToolBar::SetButtonInfo(int i, UINT id, UINT style, int image) {
  if (i < 0 || i >= static_cast<int>(m_buttons.size())) return;
  Button& b = m_buttons[static_cast<std::size_t>(i)];
  b.id = id, b.style = style, b.image = image;
  Rebuild();
}
void CToolBar::GetButtonInfo(int i, UINT& id, UINT& style, int& image) const {
  id = style = 0, image = -1;
  if (i < 0 || i >= static_cast<int>(m_buttons.size())) return;
  const Button& b = m_buttons[static_cast<std::size_t>(i)];
  id = b.id, style = b.style, image = b.image;
}
QToolButton* CToolBar::GetButtonWidget(int i) const {
  return i >= 0 && i < static_cast<int>(m_buttons.size()) ? m_buttons[static_cast<std::size_t>(i)].widget : nullptr;
}

// Called in the idle pass: asks the target about each button's command through DoUpdate, and the
// answers come back through OrlToolCmdUI, which finds the button by m_nIndex.
void CToolBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
  OrlToolCmdUI ui;
  ui.bar = this;
  ui.m_pOther = this;
  ui.m_nIndexMax = static_cast<UINT>(m_buttons.size());
  for (std::size_t i = 0; i < m_buttons.size(); ++i) {
    if (m_buttons[i].style & TBBS_SEPARATOR) continue;
    ui.m_nIndex = static_cast<UINT>(i);
    ui.m_nID = m_buttons[i].id;
    ui.DoUpdate(target, disableIfNoHandler);
  }
}

// ------------------------------------------------------------ CStatusBar
ORL_IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
  ON_WM_PAINT()
END_MESSAGE_MAP()

// The update interface of a pane: Enable(FALSE) blanks it, SetText sets it.
class OrlPaneCmdUI : public CCmdUI {
 public:
  CStatusBar* bar = nullptr;
  void Enable(BOOL on) override {
    UINT st = bar->GetPaneStyle(static_cast<int>(m_nIndex));
    bar->SetPaneStyle(static_cast<int>(m_nIndex), on ? (st & ~SBPS_DISABLED) : (st | SBPS_DISABLED));
    m_bEnableChanged = TRUE;
  }
  void SetCheck(int check) override {
    UINT st = bar->GetPaneStyle(static_cast<int>(m_nIndex));
    bar->SetPaneStyle(static_cast<int>(m_nIndex), check ? (st | SBPS_POPOUT) : (st & ~SBPS_POPOUT));
  }
  // SetPaneText drops unchanged text, so handlers may set it on every idle pass without causing
  // repaints.
  void SetText(LPCTSTR text) override { bar->SetPaneText(static_cast<int>(m_nIndex), text); }
};

CStatusBar::CStatusBar() = default;
CStatusBar::~CStatusBar() = default;

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id) { return CreateBar(parent, style, id); }

BOOL CStatusBar::SetIndicators(const UINT* ids, int count) {
  m_panes.clear();
  CClientDC dc(this);
  CFont* old = dc.SelectObject(CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))));
  for (int i = 0; ids && i < count; ++i) {
    Pane p;
    p.id = ids[i];
    if (p.id != ID_SEPARATOR) {
      std::string s;
      if (!orl::LoadResourceString(p.id, s)) return FALSE;
      p.text = s;
      // The width is fixed from the indicator's resource string, measured in the same font OnPaint
      // uses; later SetPaneText calls don't widen the pane.
      p.width = dc.GetTextExtent(s).cx;
    }
    // The first pane takes the spare width, which pushes the others to the right edge.
    if (i == 0) p.style |= SBPS_STRETCH;
    m_panes.push_back(p);
  }
  if (old) dc.SelectObject(old);
  LayoutItems();
  Invalidate();
  return TRUE;
}

void CStatusBar::LayoutItems() {
  // Panes from the right edge leftwards, 2 pixels apart and 4 wider than
  // their widths; stretching panes share what is left.
  CRect client;
  GetClientRect(&client);
  m_rects.assign(m_panes.size(), CRect());
  int fixed = 0, stretch = 0;
  for (const Pane& p : m_panes) {
    // Must match the step of the loop below: width + 4 for the pane and 2 for the gap.
    fixed += p.width + 4 + 2;
    if (p.style & SBPS_STRETCH) ++stretch;
  }
  // Client width 300, a stretching pane of width 0 and a fixed one of 30: fixed is 6 + 36 = 42 and
  // extra 256, so the panes span 2 to 262 and 264 to 298. In a window too narrow, extra is 0 and
  // the last panes run past the edge.
  int extra = std::max(0, client.Width() - 2 - fixed);
  int x = 2;
  for (std::size_t i = 0; i < m_panes.size(); ++i) {
    int w = m_panes[i].width + 4;
    if ((m_panes[i].style & SBPS_STRETCH) && stretch > 0) w += extra / stretch;
    m_rects[i] = CRect(x, 2, x + w, std::max(2, client.Height() - 1));
    x += w + 2;
  }
}

CSize CStatusBar::CalcFixedLayout(BOOL, BOOL) {
  CClientDC dc(this);
  dc.SelectObject(CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))));
  // 32767 stands for as wide as the frame allows. The 7 covers the space round the text: with
  // 13-pixel text the bar is 20 high and LayoutItems makes panes from 2 to 19.
  return CSize(32767, dc.GetTextExtent(std::string("Ag")).cy + 7);
}

void CStatusBar::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillRect(client, CBrush::FromHandle(GetSysColorBrush(COLOR_BTNFACE)));
  dc.SelectObject(CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))));
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
  // Bounded by both lists, since panes may have been added with no layout since then.
  for (std::size_t i = 0; i < m_panes.size() && i < m_rects.size(); ++i) {
    const CRect& r = m_rects[i];
    // Shadow on the top and left, highlight on the bottom and right: the pane looks sunken.
    if (!(m_panes[i].style & SBPS_NOBORDERS)) dc.Draw3dRect(r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    // A disabled pane keeps its border and its stored text; only the drawing of the text is left
    // out.
    if (m_panes[i].style & SBPS_DISABLED) continue;
    CRect t(r.left + 2, r.top, r.right - 2, r.bottom);
    dc.DrawText(m_panes[i].text, &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
}

int CStatusBar::CommandToIndex(UINT id) const {
  for (std::size_t i = 0; i < m_panes.size(); ++i)
    if (m_panes[i].id == id) return static_cast<int>(i);
  return -1;
}
UINT CStatusBar::GetItemID(int i) const {
  return i >= 0 && i < static_cast<int>(m_panes.size()) ? m_panes[static_cast<std::size_t>(i)].id : 0;
}
void CStatusBar::GetItemRect(int i, LPRECT r) const {
  *r = i >= 0 && i < static_cast<int>(m_rects.size()) ? m_rects[static_cast<std::size_t>(i)] : CRect();
}
void CStatusBar::GetPaneInfo(int i, UINT& id, UINT& style, int& width) const {
  id = style = 0, width = 0;
  if (i < 0 || i >= static_cast<int>(m_panes.size())) return;
  const Pane& p = m_panes[static_cast<std::size_t>(i)];
  id = p.id, style = p.style, width = p.width;
}
void CStatusBar::SetPaneInfo(int i, UINT id, UINT style, int width) {
  if (i < 0 || i >= static_cast<int>(m_panes.size())) return;
  Pane& p = m_panes[static_cast<std::size_t>(i)];
  // The idle updates set the same values again and again: only a change
  // repaints (a repaint would wake the idle loop at once).
  if (p.id == id && p.style == style && p.width == std::max(0, width)) return;
  p.id = id, p.style = style, p.width = std::max(0, width);
  LayoutItems();
  Invalidate();
}
UINT CStatusBar::GetPaneStyle(int i) const {
  return i >= 0 && i < static_cast<int>(m_panes.size()) ? m_panes[static_cast<std::size_t>(i)].style : 0;
}
void CStatusBar::SetPaneStyle(int i, UINT style) {
  if (i < 0 || i >= static_cast<int>(m_panes.size())) return;
  if (m_panes[static_cast<std::size_t>(i)].style == style) return;
  m_panes[static_cast<std::size_t>(i)].style = style;
  // The style can switch SBPS_STRETCH, which changes the share of every stretching pane.
  LayoutItems();
  Invalidate();
}
BOOL CStatusBar::SetPaneText(int i, LPCTSTR text, BOOL update) {
  if (i < 0 || i >= static_cast<int>(m_panes.size())) return FALSE;
  std::string t = text ? text : "";
  if (m_panes[static_cast<std::size_t>(i)].text == t) return TRUE;
  m_panes[static_cast<std::size_t>(i)].text = t;
  if (update) Invalidate();
  return TRUE;
}
CString CStatusBar::GetPaneText(int i) const {
  return i >= 0 && i < static_cast<int>(m_panes.size()) ? CString(m_panes[static_cast<std::size_t>(i)].text.c_str())
                                                       : CString();
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* target, BOOL) {
  // Panes are never greyed for want of a handler.
  OrlPaneCmdUI ui;
  ui.bar = this;
  ui.m_pOther = this;
  ui.m_nIndexMax = static_cast<UINT>(m_panes.size());
  for (std::size_t i = 0; i < m_panes.size(); ++i) {
    // Separator panes have no command to ask about; their text changes only by direct SetPaneText
    // calls.
    if (m_panes[i].id == ID_SEPARATOR) continue;
    ui.m_nIndex = static_cast<UINT>(i);
    ui.m_nID = m_panes[i].id;
    ui.DoUpdate(target, FALSE);
  }
}

// ------------------------------------------------------------ CDialogBar
ORL_IMPLEMENT_DYNAMIC(CDialogBar, CControlBar)

CDialogBar::CDialogBar() = default;
CDialogBar::~CDialogBar() = default;

BOOL CDialogBar::Create(CWnd* parent, UINT templateId, UINT style, UINT id) {
  const orl::res::DialogTemplate* tpl = orl::res::FindDialog(templateId);
  // Checked before the window is made, so an unknown template leaves the bar uncreated.
  if (!tpl) return FALSE;
  if (!CreateBar(parent, WS_CHILD | WS_VISIBLE | style, id)) return FALSE;
  m_sizeDefault = orl::gui::AddTemplateControls(this, *tpl);
  // CreateBar has already laid out the frame, but before the template's size was known; this
  // second pass gives the bar its real depth.
  if (m_pDockSite) m_pDockSite->RecalcLayout();
  return TRUE;
}

CSize CDialogBar::CalcFixedLayout(BOOL, BOOL horz) {
  // Docked along an edge the bar spans it; its depth is the template's.
  if (m_bFloating) return m_sizeDefault;
  return horz ? CSize(32767, m_sizeDefault.cy) : CSize(m_sizeDefault.cx, 32767);
}

void CDialogBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
  // Each control with an id is an item: Enable greys it.
  CCmdUI ui;
  std::vector<CWnd*> controls = GetChildren();
  ui.m_nIndexMax = static_cast<UINT>(controls.size());
  for (std::size_t i = 0; i < controls.size(); ++i) {
    int id = controls[i]->GetDlgCtrlID();
    // Static labels and controls without a positive id have no command of their own, so they are
    // never greyed.
    if (id <= 0 || id == IDC_STATIC) continue;
    // DoUpdate acts on this control, so it must be set anew for each item before the call.
    ui.m_pOther = controls[i];
    ui.m_nIndex = static_cast<UINT>(i);
    ui.m_nID = static_cast<UINT>(id);
    ui.DoUpdate(target, disableIfNoHandler);
  }
}
