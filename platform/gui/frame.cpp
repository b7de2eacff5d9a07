// Frame windows, the MDI frame and its children, static splitters (frame.h).
#include "platform/gui/frame.h"

#include <QMenu>
#include <QMenuBar>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>
#include <cmath>

#include "platform/gui/bars.h"
#include "platform/gui/wnd_internal.h"

namespace {

// The smallest int, used as a left coordinate that asks CMDIChildWnd::Create to choose the place
// and size itself.
constexpr int kUseDefault = static_cast<int>(0x80000000u);

// The MDI client: a window of the layer over the QMdiArea.
class MdiClient : public CWnd {
 public:
  // Attaches to a widget that already exists instead of creating a window, so the id and the
  // styles are entered by hand.
  void Bind(QWidget* w) {
    AttachWidget(w, true);
    orl::gui::InfoOf(w)->id = static_cast<int>(AFX_IDW_PANE_FIRST);
    orl::gui::InfoOf(w)->style = WS_CHILD | WS_VISIBLE;
  }
};

// Every view at or below `w` (not inside other frames), in creation order.
void CollectViews(CWnd* w, std::vector<CView*>& out) {
  for (CWnd* c : w->GetChildren()) {
    // A nested frame is skipped with everything below it; its views belong to that frame's own
    // update and destruction.
    if (c->IsKindOf(RUNTIME_CLASS(CFrameWnd))) continue;
    if (c->IsKindOf(RUNTIME_CLASS(CView))) out.push_back(static_cast<CView*>(c));
    // Goes on below views and other windows alike, so the panes of a splitter are found.
    CollectViews(c, out);
  }
}

// The window title of a frame resource: the first '\n' field of its string.
bool TitleFromResource(UINT id, CString& title) {
  CString strings;
  if (!strings.LoadString(id)) return false;
  std::string s = strings.GetString();
  // Without a '\n' find gives npos, and the whole string is the title.
  title = CString(s.substr(0, s.find('\n')).c_str());
  return true;
}

// A view of the class as child `id` of `parent`, attached to the context's
// document; null when the class is no window or the window fails.
CWnd* CreateViewObject(CRuntimeClass* cls, CWnd* parent, UINT id, const RECT& r, CCreateContext* context) {
  CObject* o = cls ? cls->CreateObject() : nullptr;
  // The class may be null, may fail to make an object, or may make something that is no window.
  // The object is still owned here, and deleting null does nothing.
  if (!o || !o->IsKindOf(RUNTIME_CLASS(CWnd))) {
    delete o;
    return nullptr;
  }
  auto* view = static_cast<CWnd*>(o);
  if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, r, parent, id, context)) {
    if (!view->m_hWnd) delete view;  // a window that existed deleted itself
    return nullptr;
  }
  return view;
}

// Looks at direct children only. The child with this id is the one RecalcLayout stretches over the
// space the bars leave; null when the frame has none.
CWnd* FindPane(CWnd* w) {
  for (CWnd* c : w->GetChildren())
    if (c->GetDlgCtrlID() == static_cast<int>(AFX_IDW_PANE_FIRST)) return c;
  return nullptr;
}

}  // namespace

// ------------------------------------------------------------ CFrameWnd
ORL_IMPLEMENT_DYNCREATE(CFrameWnd, CWnd, 0xFFFF)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
  ON_WM_INITMENUPOPUP()
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_CLOSE()
  ON_WM_SETFOCUS()
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd() = default;
CFrameWnd::~CFrameWnd() = default;

BOOL CFrameWnd::LoadFrame(UINT id, DWORD style, CWnd* parent, CCreateContext* context) {
  // Without a string resource the application's name serves as the title.
  if (!TitleFromResource(id, m_strTitle) && AfxGetAppName()) m_strTitle = AfxGetAppName();
  m_nIDHelp = id;
  m_pCreateContext = context;
  CRect r(0, 0, 640, 480);
  BOOL ok = CreateEx(0, nullptr, m_strTitle.GetString(), style & ~(FWS_ADDTOTITLE | FWS_PREFIXTITLE), r.left,
                     r.top, r.Width(), r.Height(), parent ? parent->m_hWnd : nullptr, nullptr, context);
  // After a failed creation the frame may already have deleted itself (PostNcDestroy), so the
  // member is touched only on success.
  if (ok) m_pCreateContext = nullptr;
  // A child frame ends here, without a menu or accelerators of its own. For the others a missing
  // menu resource is no failure.
  if (!ok || (style & WS_CHILD)) return ok;
  if (orl::res::FindMenu(id) && m_menu.LoadMenu(id)) {
    if (orl::gui::WidgetInfo* info = orl::gui::InfoOf(m_hWnd)) info->menu = &m_menu;
    DrawMenuBar();
  }
  m_hAccelTable = LoadAccelerators(nullptr, MAKEINTRESOURCE(id));
  return ok;
}

namespace {

// Fills a Qt menu from a menu's items as they are now; chosen items are
// sent to the frame as WM_COMMAND.
void FillQtMenu(QMenu* qm, CMenu* menu, HWND frame);

void ConnectPopup(QMenu* qm, CMenu* popup, UINT index, HWND frame, HMENU root) {
  // The order matters: the messages let the frame change the items and their states first, and the
  // Qt menu is then refilled from the result. The popup is captured as a plain pointer, so it has
  // to outlive the Qt menu.
  QObject::connect(qm, &QMenu::aboutToShow, qm, [qm, popup, index, frame, root]() {
    // Only popups placed directly on the menu bar carry a root; nested ones pass null and send no
    // WM_INITMENU.
    if (root) ::SendMessage(frame, WM_INITMENU, reinterpret_cast<WPARAM>(root), 0);
    ::SendMessage(frame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup->m_hMenu), MAKELPARAM(index, 0));
    FillQtMenu(qm, popup, frame);
  });
}

void FillQtMenu(QMenu* qm, CMenu* menu, HWND frame) {
  // The menu is filled again each time it opens, so the old items have to go first.
  qm->clear();
  for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
    UINT state = menu->GetMenuState(static_cast<UINT>(i), MF_BYPOSITION);
    std::string text;
    menu->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
    if (CMenu* sub = menu->GetSubMenu(i)) {
      QMenu* child = qm->addMenu(QString::fromStdString(text));
      // A submenu gets only its title now. Its items are filled in when it is about to open, after
      // its own WM_INITMENUPOPUP.
      ConnectPopup(child, sub, static_cast<UINT>(i), frame, nullptr);
      continue;
    }
    if (state & MF_SEPARATOR) {
      qm->addSeparator();
      continue;
    }
    UINT id = menu->GetMenuItemID(i);
    QAction* a = qm->addAction(QString::fromStdString(orl::gui::MenuItemLabel(text)));
    a->setData(id);
    a->setEnabled(!(state & (MF_GRAYED | MF_DISABLED)));
    // An item is checkable only while it is checked. A click toggles Qt's own mark, but the next
    // fill takes the state from the CMenu again, so the program's state decides.
    a->setCheckable((state & MF_CHECKED) != 0);
    a->setChecked((state & MF_CHECKED) != 0);
    QObject::connect(a, &QAction::triggered, qm, [frame, id]() {
      ::SendMessage(frame, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    });
  }
}

}  // namespace

void CFrameWnd::SetMenuBar(CMenu* menu) {
  // The frame's own menu is stored as null, so passing it and passing null mean the same, and the
  // comparison below notices when nothing changes.
  if (menu == &m_menu) menu = nullptr;
  if (menu == m_barMenu) return;
  m_barMenu = menu;
  if (orl::gui::WidgetInfo* info = orl::gui::InfoOf(m_hWnd)) info->menu = GetMenuBar();
  DrawMenuBar();
}

void CFrameWnd::DrawMenuBar() {
  QWidget* w = GetWidget();
  CMenu& bar = *GetMenuBar();
  // Without a window or a loaded menu nothing is drawn, and a bar made earlier stays as it is.
  if (!w || !bar.m_hMenu) return;
  if (!m_menuBar) {
    m_menuBar = new QMenuBar(w);
    // Keeps the bar inside the window on platforms with a global menu bar; PaneRect reserves its
    // height there.
    m_menuBar->setNativeMenuBar(false);
  }
  m_menuBar->clear();
  for (int i = 0; i < bar.GetMenuItemCount(); ++i) {
    std::string text;
    bar.GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
    if (CMenu* sub = bar.GetSubMenu(i)) {
      QMenu* qm = m_menuBar->addMenu(QString::fromStdString(text));
      ConnectPopup(qm, sub, static_cast<UINT>(i), m_hWnd, bar.m_hMenu);
      // Filled at once as well, so the items exist before the popup is first opened.
      FillQtMenu(qm, sub, m_hWnd);
    } else {
      UINT id = bar.GetMenuItemID(i);
      HWND frame = m_hWnd;
      QObject::connect(m_menuBar->addAction(QString::fromStdString(text)), &QAction::triggered, m_menuBar,
                       [frame, id]() { ::SendMessage(frame, WM_COMMAND, MAKEWPARAM(id, 0), 0); });
    }
  }
  m_menuBar->show();
  // The bar may have just appeared or changed its height, so the bars and the pane below it have
  // to move.
  RecalcLayout();
}

void CFrameWnd::OnInitMenuPopup(CMenu* popup, UINT, BOOL sysMenu) {
  if (sysMenu || !popup) return;
  const int n = popup->GetMenuItemCount();
  for (int i = 0; i < n; ++i) {
    UINT state = popup->GetMenuState(static_cast<UINT>(i), MF_BYPOSITION);
    // Separators have no command, and a submenu is updated when it opens itself. The other items
    // are each offered to the command routing, starting at this frame.
    if ((state & MF_SEPARATOR) || popup->GetSubMenu(i)) continue;
    CCmdUI ui;
    ui.m_pMenu = popup;
    ui.m_nIndex = static_cast<UINT>(i);
    ui.m_nIndexMax = static_cast<UINT>(n);
    ui.m_nID = popup->GetMenuItemID(i);
    ui.DoUpdate(this, m_bAutoMenuEnable);
  }
}

BOOL CFrameWnd::LoadAccelTable(LPCTSTR name) {
  m_hAccelTable = LoadAccelerators(nullptr, name);
  return m_hAccelTable != nullptr;
}

BOOL CFrameWnd::PreTranslateMessage(MSG* msg) {
  // Accelerators come first: a key that matches one is used up and does not reach the base class.
  if (m_hAccelTable && TranslateAccelerator(m_hWnd, m_hAccelTable, msg)) return TRUE;
  return CWnd::PreTranslateMessage(msg);
}

int CFrameWnd::OnCreate(LPCREATESTRUCT cs) {
  // The context given to CreateEx as its last argument arrives here as the creation parameter.
  auto* context = static_cast<CCreateContext*>(cs->lpCreateParams);
  // Returning -1 makes the window's creation fail, so a frame whose view cannot be made is not
  // left open empty.
  if (!OnCreateClient(cs, context)) return -1;
  RecalcLayout();
  return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* context) {
  // Only a view that was asked for and could not be made counts as a failure; a frame without a
  // view class is valid.
  if (context && context->m_pNewViewClass) return CreateView(context, AFX_IDW_PANE_FIRST) != nullptr;
  return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id) {
  if (!context || !context->m_pNewViewClass) return nullptr;
  // The view starts with an empty rectangle; the RecalcLayout in OnCreate gives it its size.
  return CreateViewObject(context->m_pNewViewClass, this, id, CRect(0, 0, 0, 0), context);
}

// Starts from the client area, takes off the menu bar and then each visible docked bar, and
// returns what is left for the pane. It also moves the menu bar and the control bars on the way,
// so a call lays them out and is no mere query.
CRect CFrameWnd::PaneRect() {
  CRect r;
  GetClientRect(&r);
  if (m_menuBar) {
    int h = m_menuBar->sizeHint().height();
    m_menuBar->setGeometry(0, 0, r.Width(), h);
    r.top += h;
  }
  // Docked bars along the edges, in creation order. A bar docked beside a
  // top bar shares its row, right of that bar's own width, as long as the
  // row need not grow or is the last one placed.
  struct Row {
    CControlBar* bar;
    CRect rect;
  };
  std::vector<Row> topRows;
  // The bar placed last has nothing docked after it, so its row may still grow without covering
  // another bar.
  CControlBar* lastPlaced = nullptr;
  for (CControlBar* bar : m_listControlBars) {
    if (!bar->m_hWnd || bar->m_bFloating || !bar->IsWindowVisible()) continue;
    DWORD a = bar->m_dwStyle & CBRS_ALIGN_ANY;
    // A bar without alignment bits is treated as docked at the top.
    bool horz = (a & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0 || a == 0;
    CSize sz = bar->CalcFixedLayout(TRUE, horz);
    if (horz && !(a & CBRS_ALIGN_BOTTOM) && bar->m_pDockedBeside) {
      auto row = std::find_if(topRows.begin(), topRows.end(),
                              [&](const Row& k) { return k.bar == bar->m_pDockedBeside; });
      if (row != topRows.end()) {
        // Example: the neighbour's row is 640 wide and 28 high, the neighbour needs 200, and the
        // new bar is 30 high. Then own is 200 and grow is 2: the neighbour becomes 200 by 30, the
        // new bar gets x 200 to 640 at the same height, and the remaining area starts 2 pixels
        // lower.
        const int own = std::min(row->bar->CalcFixedLayout(TRUE, TRUE).cx, row->rect.Width());
        const int grow = std::max(0, static_cast<int>(sz.cy) - row->rect.Height());
        if (grow == 0 || lastPlaced == row->bar) {
          row->bar->MoveWindow(row->rect.left, row->rect.top, own, row->rect.Height() + grow);
          const CRect mine(row->rect.left + own, row->rect.top, row->rect.right, row->rect.bottom + grow);
          bar->MoveWindow(mine.left, mine.top, std::max(0, mine.Width()), mine.Height());
          r.top += grow;
          // A further bar beside this one goes on to its right.
          topRows.push_back({bar, mine});
          // push_back may have moved the rows in memory, which makes the old iterator invalid, so
          // the neighbour is looked up again before its rectangle is trimmed.
          row = std::find_if(topRows.begin(), topRows.end(),
                             [&](const Row& k) { return k.bar == bar->m_pDockedBeside; });
          row->rect.right = mine.left;
          row->rect.bottom = mine.bottom;
          lastPlaced = bar;
          continue;
        }
      }
    }
    // Bars that share no row get here, also when the neighbour they name is hidden, floating, not
    // at the top or not placed yet. Each takes a full strip off the remaining rectangle, so an
    // earlier bar reaches into the corners and a later one fits between.
    lastPlaced = bar;
    if (a & CBRS_ALIGN_BOTTOM) {
      bar->MoveWindow(r.left, r.bottom - sz.cy, r.Width(), sz.cy);
      r.bottom -= sz.cy;
    } else if (horz) {
      bar->MoveWindow(r.left, r.top, r.Width(), sz.cy);
      topRows.push_back({bar, CRect(r.left, r.top, r.right, r.top + sz.cy)});
      r.top += sz.cy;
    } else if (a & CBRS_ALIGN_LEFT) {
      bar->MoveWindow(r.left, r.top, sz.cx, r.Height());
      r.left += sz.cx;
    } else {
      bar->MoveWindow(r.right - sz.cx, r.top, sz.cx, r.Height());
      r.right -= sz.cx;
    }
  }
  // In a window too small for its bars the rectangle ends up empty instead of having a negative
  // size.
  if (r.bottom < r.top) r.bottom = r.top;
  if (r.right < r.left) r.right = r.left;
  return r;
}

void CFrameWnd::EnableDocking(DWORD style) { m_dwDockStyle = style & CBRS_ALIGN_ANY; }

CControlBar* CFrameWnd::GetControlBar(UINT id) const {
  for (CControlBar* b : m_listControlBars)
    if (b->m_hWnd && static_cast<UINT>(b->GetDlgCtrlID()) == id) return b;
  return nullptr;
}

void CFrameWnd::DockControlBar(CControlBar* bar, UINT dockBarId, LPCRECT rect) {
  if (!bar || !bar->m_hWnd) return;
  // A rectangle (screen coordinates) whose top left corner lies on another
  // docked bar puts the bar on that bar's row, right of it.
  bar->m_pDockedBeside = nullptr;
  if (rect != nullptr) {
    for (CControlBar* other : m_listControlBars) {
      if (other == bar || !other->m_hWnd || other->m_bFloating) continue;
      CRect at;
      other->GetWindowRect(&at);
      // The first bar that contains the corner wins. Bars with an empty rectangle cannot be hit.
      if (!at.IsRectEmpty() && at.PtInRect(CPoint(rect->left, rect->top))) {
        bar->m_pDockedBeside = other;
        break;
      }
    }
  }
  DWORD align = 0;
  switch (dockBarId) {
    case AFX_IDW_DOCKBAR_TOP: align = CBRS_ALIGN_TOP; break;
    case AFX_IDW_DOCKBAR_BOTTOM: align = CBRS_ALIGN_BOTTOM; break;
    case AFX_IDW_DOCKBAR_LEFT: align = CBRS_ALIGN_LEFT; break;
    case AFX_IDW_DOCKBAR_RIGHT: align = CBRS_ALIGN_RIGHT; break;
    default: {
      // The first edge both the bar and the frame allow (top, bottom, left, right).
      DWORD allowed = bar->m_dwDockStyle & m_dwDockStyle;
      for (DWORD a : {CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT})
        if (allowed & a) {
          align = a;
          break;
        }
      // With no edge allowed by both, the bar keeps the alignment it already has.
      if (!align) align = bar->m_dwStyle & CBRS_ALIGN_ANY;
    }
  }
  QWidget* w = bar->GetWidget();
  // A floating bar is a window of its own and has to become a plain child of the frame again. The
  // flag must be cleared before RecalcLayout, because PaneRect passes over floating bars.
  if (bar->m_bFloating) {
    w->setParent(GetWidget(), Qt::Widget);
    bar->m_bFloating = FALSE;
  }
  bar->m_dwStyle = (bar->m_dwStyle & ~(CBRS_ALIGN_ANY | CBRS_FLOATING)) | align;
  // Qt hides a widget when its parent is set, so a bar that was floating has to be shown again.
  w->show();
  RecalcLayout();
}

void CFrameWnd::FloatControlBar(CControlBar* bar, CPoint point, DWORD style) {
  if (!bar || !bar->m_hWnd) return;
  QWidget* w = bar->GetWidget();
  bar->m_dwStyle = (bar->m_dwStyle & ~CBRS_ALIGN_ANY) | (style & CBRS_ALIGN_ANY) | CBRS_FLOATING;
  // Without a left or right bit in the style the bar is measured lying flat.
  bool horz = (style & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)) == 0;
  CSize sz = bar->CalcFixedLayout(FALSE, horz);
  // Set before the layout below, so that PaneRect leaves the bar out and the pane gets its space.
  bar->m_bFloating = TRUE;
  w->setParent(GetWidget(), Qt::Tool | Qt::WindowStaysOnTopHint);
  w->setGeometry(point.x, point.y, sz.cx, sz.cy);
  w->show();
  RecalcLayout();
}

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL) {
  if (!bar || !bar->m_hWnd) return;
  bar->ShowWindow(show ? SW_SHOW : SW_HIDE);
  // PaneRect counts visible bars only, so showing or hiding one changes the room for the pane.
  RecalcLayout();
}

void CFrameWnd::OnBarCheck(UINT id) {
  if (CControlBar* bar = GetControlBar(id)) ShowControlBar(bar, !bar->IsWindowVisible(), FALSE);
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* ui) {
  CControlBar* bar = GetControlBar(ui->m_nID);
  if (!bar) {
    // The id belongs to no bar of this frame, so another handler may still answer the update.
    ui->ContinueRouting();
    return;
  }
  ui->Enable(TRUE);
  ui->SetCheck(bar->IsWindowVisible() ? 1 : 0);
}

void CFrameWnd::OnIdleUpdateCmdUI() {
  auto life = LifeToken();
  // Works on a copy, since an update handler may add or remove bars. The token tells whether a
  // handler deleted the frame itself, in which case its members must not be used again.
  std::vector<CControlBar*> bars = m_listControlBars;
  for (CControlBar* b : bars) {
    if (!*life) return;
    if (b->m_hWnd && b->IsWindowVisible()) b->OnUpdateCmdUI(this, m_bAutoMenuEnable);
  }
}

void CFrameWnd::RecalcLayout(BOOL) {
  // The bars are moved by PaneRect, which runs only when there is a pane, so a frame without one
  // does not place its bars here.
  if (CWnd* pane = FindPane(this)) pane->MoveWindow(PaneRect());
}

void CFrameWnd::OnSize(UINT type, int, int) {
  if (type != SIZE_MINIMIZED) RecalcLayout();
}

void CFrameWnd::SetActiveView(CView* view, BOOL notify) {
  CView* old = m_pViewActive;
  if (old == view) return;
  // Changed before the notifications, so a handler that asks for the active view gets the new one.
  // The old view is told first, then the new one; either may be null.
  m_pViewActive = view;
  if (notify) {
    if (old) old->OnActivateView(FALSE, view, old);
    if (view) view->OnActivateView(TRUE, view, old);
  }
}

CDocument* CFrameWnd::GetActiveDocument() {
  return m_pViewActive ? m_pViewActive->GetDocument() : nullptr;
}

void CFrameWnd::InitialUpdateFrame(CDocument*, BOOL visible) {
  std::vector<CView*> views;
  CollectViews(this, views);
  // An active view is chosen before the updates run, so commands sent from OnInitialUpdate already
  // have a target. The pane is preferred when it is itself a view; with a splitter as the pane the
  // first view found is taken. The views are not notified of this choice.
  if (!m_pViewActive && !views.empty()) {
    CWnd* pane = FindPane(this);
    CView* first = views.front();
    if (pane && pane->IsKindOf(RUNTIME_CLASS(CView))) first = static_cast<CView*>(pane);
    SetActiveView(first, FALSE);
  }
  auto life = LifeToken();
  for (CView* v : views) {
    v->OnInitialUpdate();
    // OnInitialUpdate may close the frame. The views go with it, so the loop must stop and nothing
    // below may run.
    if (!*life) return;
  }
  OnUpdateFrameTitle(TRUE);
  if (visible) ActivateFrame();
}

void CFrameWnd::ActivateFrame(int cmd) { ShowWindow(cmd == -1 ? SW_SHOW : cmd); }

// A null or empty document title leaves the frame's title alone. In the plain form "Editor" and
// "Font1" give "Editor - Font1".
void CFrameWnd::UpdateFrameTitleForDocument(LPCTSTR docTitle) {
  std::string t = m_strTitle.GetString();
  if (docTitle && *docTitle) {
    if (GetStyle() & FWS_PREFIXTITLE) t = std::string(docTitle) + (t.empty() ? "" : " - " + t);
    else t = t.empty() ? docTitle : t + " - " + docTitle;
  }
  SetWindowText(t.c_str());
}

void CFrameWnd::OnUpdateFrameTitle(BOOL addToTitle) {
  CDocument* doc = GetActiveDocument();
  UpdateFrameTitleForDocument(addToTitle && doc ? doc->GetTitle().GetString() : nullptr);
}

BOOL CFrameWnd::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  auto life = LifeToken();
  // The command of a bar of this frame (ID_VIEW_TOOLBAR ...) toggles it.
  if (id >= AFX_IDW_CONTROLBAR_FIRST && id <= AFX_IDW_CONTROLBAR_LAST && GetControlBar(id)) {
    // Only a plain command toggles the bar. With handlerInfo or extra set nothing is changed, yet
    // the command is still reported as handled below.
    if (code == CN_COMMAND && !handlerInfo && !extra) OnBarCheck(id);
    else if (code == CN_UPDATE_COMMAND_UI && extra) OnUpdateControlBarMenu(static_cast<CCmdUI*>(extra));
    if (code == CN_COMMAND || code == CN_UPDATE_COMMAND_UI) return TRUE;
  }
  // The active view comes before the frame and passes the command on to its document, so both can
  // override a handler of the frame.
  if (CView* v = m_pViewActive; v && v->OnCmdMsg(id, code, extra, handlerInfo)) return TRUE;
  // A handler may have destroyed the frame without claiming the command. TRUE ends the routing
  // before the base class would use the deleted object.
  if (!*life) return TRUE;
  return CWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

void CFrameWnd::OnSetFocus(CWnd* old) {
  // The frame hands the keyboard focus on to its active view, so keys reach the view when the
  // frame is activated.
  if (m_pViewActive != nullptr && m_pViewActive->GetSafeHwnd() != nullptr) m_pViewActive->SetFocus();
  else CWnd::OnSetFocus(old);
}

void CFrameWnd::OnClose() {
  CWinApp* app = AfxGetApp();
  if (app && app->m_pMainWnd == this) {
    if (app->m_pDocManager) {
      // All modified documents are asked about before the first one is closed, so a refusal leaves
      // everything open.
      if (!app->m_pDocManager->SaveAllModified()) return;
      app->m_pDocManager->CloseAllDocuments(FALSE);
    }
    DestroyWindow();
    return;
  }
  // Any other frame asks only its own document, which can refuse.
  if (CDocument* doc = GetActiveDocument(); doc && !doc->CanCloseFrame(this)) return;
  DestroyWindow();
}

BOOL CFrameWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  // The views go first (each leaves its document, which closes with its
  // last view), then the frame.
  std::vector<CView*> views;
  CollectViews(this, views);
  for (CView* v : views)
    if (v->m_hWnd) v->DestroyWindow();
  // The views are destroyed by now, so commands and focus must not be sent to the old active view
  // any more.
  m_pViewActive = nullptr;
  return m_hWnd ? CWnd::DestroyWindow() : TRUE;
}

void CFrameWnd::PostNcDestroy() {
  CWinApp* app = AfxGetApp();
  if (app && app->m_pMainWnd == this) app->m_pMainWnd = nullptr;
  // The frame deletes itself with its window, so it must be made with new. The application's
  // pointer is cleared first so that it does not point at a deleted frame.
  delete this;
}

// ------------------------------------------------------------ CMDIFrameWnd
ORL_IMPLEMENT_DYNAMIC(CMDIFrameWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIFrameWnd, CFrameWnd)
  ON_COMMAND(ID_WINDOW_CASCADE, OnWindowCascade)
  ON_COMMAND(ID_WINDOW_TILE_HORZ, OnWindowTileHorz)
  ON_COMMAND(ID_WINDOW_TILE_VERT, OnWindowTileVert)
  ON_COMMAND(ID_WINDOW_ARRANGE, OnWindowArrange)
END_MESSAGE_MAP()

CMDIFrameWnd::CMDIFrameWnd() = default;
// The client object belongs to the frame and is deleted with it.
CMDIFrameWnd::~CMDIFrameWnd() { delete m_client; }

// The context is not used: the main frame holds the MDI area instead of a view, and the views sit
// in the child frames.
BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext*) {
  m_area = new QMdiArea(GetWidget());
  m_area->setActivationOrder(QMdiArea::StackingOrder);
  auto* client = new MdiClient;
  client->Bind(m_area);
  m_client = client;
  // Child frames are created with this handle as their parent.
  m_hWndMDIClient = client->m_hWnd;
  m_area->show();
  auto life = LifeToken();
  // Activating another child changes the active document and with it the main title. The signal
  // can still arrive while the frame is going away, hence the token and the window check.
  QObject::connect(m_area, &QMdiArea::subWindowActivated, m_area, [this, life](QMdiSubWindow*) {
    if (*life && m_hWnd) OnUpdateFrameTitle(TRUE);
  });
  return TRUE;
}

void CMDIFrameWnd::RecalcLayout(BOOL) {
  if (m_client && m_client->m_hWnd) m_client->MoveWindow(PaneRect());
}

std::vector<CMDIChildWnd*> CMDIFrameWnd::GetMDIChildren() const {
  std::vector<CMDIChildWnd*> out;
  if (!m_area) return out;
  // Qt lists the stack from the bottom up, so the topmost child comes last.
  for (QMdiSubWindow* s : m_area->subWindowList(QMdiArea::StackingOrder)) {
    CWnd* w = CWnd::FromHandlePermanent(CWnd::HandleOf(s->widget()));
    if (w && w->IsKindOf(RUNTIME_CLASS(CMDIChildWnd))) out.push_back(static_cast<CMDIChildWnd*>(w));
  }
  return out;
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* maximized) const {
  if (maximized) *maximized = FALSE;
  QMdiSubWindow* s = m_area ? m_area->currentSubWindow() : nullptr;
  if (!s) return nullptr;
  if (maximized) *maximized = s->isMaximized();
  CWnd* w = CWnd::FromHandlePermanent(CWnd::HandleOf(s->widget()));
  return w && w->IsKindOf(RUNTIME_CLASS(CMDIChildWnd)) ? static_cast<CMDIChildWnd*>(w) : nullptr;
}

void CMDIFrameWnd::MDIActivate(CWnd* child) {
  if (child && child->IsKindOf(RUNTIME_CLASS(CMDIChildWnd))) static_cast<CMDIChildWnd*>(child)->MDIActivate();
}

void CMDIFrameWnd::MDINext() {
  if (m_area) m_area->activateNextSubWindow();
}

CFrameWnd* CMDIFrameWnd::GetActiveFrame() {
  CMDIChildWnd* c = MDIGetActive();
  // With no active child the main frame stands for itself.
  return c ? static_cast<CFrameWnd*>(c) : this;
}

CDocument* CMDIFrameWnd::GetActiveDocument() {
  CMDIChildWnd* c = MDIGetActive();
  // The main frame has no document of its own; the title and other callers get the active child's.
  return c ? c->GetActiveDocument() : nullptr;
}

void CMDIFrameWnd::OnUpdateFrameTitle(BOOL addToTitle) {
  CDocument* doc = GetActiveDocument();
  UpdateFrameTitleForDocument(addToTitle && doc ? doc->GetTitle().GetString() : nullptr);
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  auto life = LifeToken();
  // The active child with its view and document comes first, then this frame. The check after it
  // ends the routing if a handler destroyed the main frame.
  if (CMDIChildWnd* c = MDIGetActive(); c && c->OnCmdMsg(id, code, extra, handlerInfo)) return TRUE;
  if (!*life) return TRUE;
  return CFrameWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

void CMDIFrameWnd::Arrange(std::vector<CMDIChildWnd*> all, bool cascade, int flags) {
  if (!m_area) return;
  std::vector<CMDIChildWnd*> kids;
  // Disabled and minimized children keep their place and are not counted in the layout.
  for (CMDIChildWnd* c : all)
    if (c->IsWindowEnabled() && c->GetSubWindow() && !c->GetSubWindow()->isMinimized()) kids.push_back(c);
  const int n = static_cast<int>(kids.size());
  if (n == 0) return;
  QSize area = m_area->viewport()->size();
  const int W = area.width(), H = area.height();
  // A maximized child has to go back to its normal state before it can take a place in the layout.
  for (CMDIChildWnd* c : kids)
    if (c->GetSubWindow()->isMaximized()) c->GetSubWindow()->showNormal();
  if (cascade) {
    const int d = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    // Each window lies one step d further right and down, and the size is reduced so that the last
    // one still fits. With W = 1000, d = 30 and three windows the width is 940; with many windows
    // it does not fall below a quarter of the area.
    const int w = std::max(W - (n - 1) * d, W / 4), h = std::max(H - (n - 1) * d, H / 4);
    for (int k = 0; k < n; ++k) {
      kids[static_cast<std::size_t>(k)]->GetSubWindow()->setGeometry(k * d, k * d, w, h);
      // Raising them in turn puts each window above the one before, so all captions stay visible.
      kids[static_cast<std::size_t>(k)]->GetSubWindow()->raise();
    }
    return;
  }
  const bool horizontal = (flags & MDITILE_HORIZONTAL) != 0;
  // The grid is as near to square as the count allows: five windows give major 3 and minor 2.
  // Horizontal tiling then uses 2 columns and 3 rows, filled row by row; otherwise it is 3 columns
  // and 2 rows, filled column by column. The sixth cell stays empty.
  const int major = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
  const int minor = (n + major - 1) / major;
  const int cols = horizontal ? minor : major, rows = horizontal ? major : minor;
  for (int k = 0; k < n; ++k) {
    int i = horizontal ? k % cols : k / rows;  // column
    int j = horizontal ? k / cols : k % rows;  // row
    // Both edges come from the same formula, so neighbours share an edge in spite of rounding:
    // 1000 pixels in 3 columns give edges at 0, 333, 666 and 1000.
    int x0 = i * W / cols, x1 = (i + 1) * W / cols, y0 = j * H / rows, y1 = (j + 1) * H / rows;
    kids[static_cast<std::size_t>(k)]->GetSubWindow()->setGeometry(x0, y0, x1 - x0, y1 - y0);
  }
}

void CMDIFrameWnd::MDICascade(int flags) { Arrange(GetMDIChildren(), true, flags); }
void CMDIFrameWnd::MDITile(int flags) { Arrange(GetMDIChildren(), false, flags); }
void CMDIFrameWnd::MDIIconArrange() {
  if (m_area) m_area->tileSubWindows();
}
void CMDIFrameWnd::OnWindowCascade() { MDICascade(); }
void CMDIFrameWnd::OnWindowTileHorz() { MDITile(MDITILE_HORIZONTAL); }
void CMDIFrameWnd::OnWindowTileVert() { MDITile(MDITILE_VERTICAL); }
void CMDIFrameWnd::OnWindowArrange() { MDIIconArrange(); }

// ------------------------------------------------------------ CMDIChildWnd
ORL_IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd, 0xFFFF)

CMDIChildWnd::CMDIChildWnd() = default;
CMDIChildWnd::~CMDIChildWnd() = default;

BOOL CMDIChildWnd::LoadFrame(UINT id, DWORD style, CWnd* parent, CCreateContext* context) {
  TitleFromResource(id, m_strTitle);
  m_nIDHelp = id;
  CMDIFrameWnd* frame = nullptr;
  // A parent that is no MDI frame is dropped, and Create then falls back to the application's main
  // window.
  if (parent && parent->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd))) frame = static_cast<CMDIFrameWnd*>(parent);
  return Create(nullptr, m_strTitle.GetString(), style, CRect(kUseDefault, kUseDefault, 0, 0), frame, context);
}

BOOL CMDIChildWnd::Create(LPCTSTR cls, LPCTSTR name, DWORD style, const RECT& r, CMDIFrameWnd* parent,
                          CCreateContext* context) {
  if (!parent) {
    CWnd* main = AfxGetMainWnd();
    if (main && main->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd))) parent = static_cast<CMDIFrameWnd*>(main);
  }
  // Fails without an MDI area to live in, and also when this object already has a window.
  if (!parent || !parent->GetMdiArea() || m_hWnd) return FALSE;
  m_pMDIFrame = parent;
  QMdiArea* area = parent->GetMdiArea();
  QSize client = area->viewport()->size();
  int x = r.left, y = r.top, cx = r.right - r.left, cy = r.bottom - r.top;
  // A default place is the top left corner with two thirds of the area: 1200 by 900 gives 800 by
  // 600.
  if (r.left == kUseDefault) x = 0, y = 0, cx = client.width() * 2 / 3, cy = client.height() * 2 / 3;
  DWORD s = (style | WS_CHILD) & ~(FWS_ADDTOTITLE | FWS_PREFIXTITLE);
  bool visible = (style & WS_VISIBLE) != 0;
  // Created hidden even when WS_VISIBLE is asked for; it is shown only after it sits in its
  // sub-window with its final geometry.
  if (!CreateEx(0, cls, name, s & ~WS_VISIBLE, x, y, cx, cy, parent->m_hWndMDIClient, nullptr, context))
    return FALSE;
  QWidget* w = GetWidget();
  QRect g = w->geometry();
  if (g.width() <= 0 || g.height() <= 0) g.setSize(QSize(client.width() * 2 / 3, client.height() * 2 / 3));
  m_sub = area->addSubWindow(w);
  // Closing must not make Qt delete the sub-window with the frame's widget inside; DestroyWindow
  // takes care of removing it.
  m_sub->setAttribute(Qt::WA_DeleteOnClose, false);
  m_sub->setWindowTitle(QString::fromStdString(GetWindowText()));
  m_sub->setGeometry(g);
  // Shows the widget inside its sub-window. Without WS_VISIBLE the sub-window itself waits for
  // ActivateFrame or MDIActivate.
  w->show();
  if (visible) {
    m_sub->show();
    MDIActivate();
  }
  return TRUE;
}

void CMDIChildWnd::MDIActivate() {
  if (!m_sub || !m_pMDIFrame || !m_pMDIFrame->GetMdiArea()) return;
  if (m_sub->isHidden()) m_sub->show();
  m_pMDIFrame->GetMdiArea()->setActiveSubWindow(m_sub);
  m_pMDIFrame->OnUpdateFrameTitle(TRUE);
}

// The sub-window is shown or hidden in place of the frame's own widget. Except for hiding, the
// child also becomes the active one.
void CMDIChildWnd::ActivateFrame(int cmd) {
  if (!m_sub) return;
  if (cmd == SW_SHOWMAXIMIZED) m_sub->showMaximized();
  else if (cmd == SW_HIDE) m_sub->hide();
  else m_sub->show();
  if (cmd != SW_HIDE) MDIActivate();
}

void CMDIChildWnd::MDIMaximize() {
  if (m_sub) m_sub->showMaximized();
}
void CMDIChildWnd::MDIRestore() {
  if (m_sub) m_sub->showNormal();
}

CRect CMDIChildWnd::GetMDIChildRect() const {
  if (!m_sub) return CRect();
  QRect g = m_sub->geometry();
  // QRect::right() is left + width - 1, while a CRect's right edge lies just past the last pixel.
  // So left 10 and width 100 have to give 110.
  return CRect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
}

void CMDIChildWnd::OnUpdateFrameTitle(BOOL addToTitle) {
  CDocument* doc = GetActiveDocument();
  std::string t = m_strTitle.GetString();
  if (addToTitle && doc) {
    t = doc->GetTitle().GetString();
    // A document with several windows numbers them in view order.
    int frames = 0, mine = 0;
    std::vector<CFrameWnd*> seen;
    for (POSITION p = doc->GetFirstViewPosition(); p;) {
      CFrameWnd* f = doc->GetNextView(p)->GetParentFrame();
      // Two views in one splitter frame count as one window. With two frames on "Font1" the
      // captions are "Font1:1" and "Font1:2"; a single frame gets no number.
      if (!f || std::find(seen.begin(), seen.end(), f) != seen.end()) continue;
      seen.push_back(f);
      ++frames;
      if (f == this) mine = frames;
    }
    if (frames > 1) t += ":" + std::to_string(mine);
  }
  SetWindowText(t.c_str());
  // What the window took (its WM_SETTEXT may keep a text of its own).
  if (m_sub) m_sub->setWindowTitle(QString::fromStdString(GetWindowText()));
  if (m_pMDIFrame && m_pMDIFrame->m_hWnd) m_pMDIFrame->OnUpdateFrameTitle(TRUE);
}

BOOL CMDIChildWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  // Copied to locals, because the members are gone if the call below deletes this object.
  QMdiSubWindow* sub = m_sub;
  CMDIFrameWnd* frame = m_pMDIFrame;
  auto life = LifeToken();
  BOOL ok = CFrameWnd::DestroyWindow();  // may delete this
  if (sub) {
    // The area is used only while the main frame still has its window. The sub-window is deleted
    // later, as this may run inside one of its own events.
    if (frame && frame->m_hWnd && frame->GetMdiArea()) frame->GetMdiArea()->removeSubWindow(sub);
    sub->hide();
    sub->deleteLater();
  }
  // Reached with the token still true only when the object survived, and only then may the member
  // be written.
  if (*life) m_sub = nullptr;
  if (frame && frame->m_hWnd) frame->OnUpdateFrameTitle(TRUE);
  return ok;
}

// ------------------------------------------------------------ CSplitterWnd
ORL_IMPLEMENT_DYNCREATE(CSplitterWnd, CWnd, 0xFFFF)

BEGIN_MESSAGE_MAP(CSplitterWnd, CWnd)
  ON_WM_SIZE()
END_MESSAGE_MAP()

CSplitterWnd::CSplitterWnd() = default;
CSplitterWnd::~CSplitterWnd() = default;
void CSplitterWnd::PostNcDestroy() {}  // usually a member of its frame

BOOL CSplitterWnd::CreateStatic(CWnd* parent, int rows, int cols, DWORD style, UINT id) {
  if (!parent || rows < 1 || cols < 1 || rows > 16 || cols > 16) return FALSE;
  // The tables are filled before Create, since a size message during creation may already lead to
  // RecalcLayout, which reads them.
  m_nRows = rows, m_nCols = cols;
  m_rows.assign(static_cast<std::size_t>(rows), Info{});
  m_cols.assign(static_cast<std::size_t>(cols), Info{});
  CRect r;
  parent->GetClientRect(&r);
  // The bars between the panes show the splitter's own button-face colour.
  LPCTSTR cls = AfxRegisterWndClass(0, nullptr, GetSysColorBrush(COLOR_BTNFACE));
  return Create(cls, nullptr, style | WS_CHILD, r, parent, id);
}

BOOL CSplitterWnd::CreateView(int row, int col, CRuntimeClass* viewClass, SIZE size, CCreateContext* context) {
  // A cell that already has a pane is refused. The requested size becomes the ideal of the whole
  // row and column, so a later pane in the same row replaces the height set before.
  if (row < 0 || row >= m_nRows || col < 0 || col >= m_nCols || !viewClass || GetPane(row, col)) return FALSE;
  m_rows[static_cast<std::size_t>(row)].ideal = size.cy;
  m_cols[static_cast<std::size_t>(col)].ideal = size.cx;
  // The view class is set in a copy, so the caller's context can be used again for the next pane.
  CCreateContext ctx;
  if (context) ctx = *context;
  ctx.m_pNewViewClass = viewClass;
  if (!CreateViewObject(viewClass, this, static_cast<UINT>(IdFromRowCol(row, col)), CRect(0, 0, size.cx, size.cy), &ctx))
    return FALSE;
  RecalcLayout();
  return TRUE;
}

CWnd* CSplitterWnd::GetPane(int row, int col) const {
  for (CWnd* c : GetChildren())
    if (c->GetDlgCtrlID() == IdFromRowCol(row, col)) return c;
  return nullptr;
}

void CSplitterWnd::SetRowInfo(int row, int ideal, int minimum) {
  if (row < 0 || row >= m_nRows) return;
  // Only stored here; the panes move at the next RecalcLayout.
  m_rows[static_cast<std::size_t>(row)].ideal = ideal;
  m_rows[static_cast<std::size_t>(row)].minimum = minimum;
}
void CSplitterWnd::SetColumnInfo(int col, int ideal, int minimum) {
  if (col < 0 || col >= m_nCols) return;
  m_cols[static_cast<std::size_t>(col)].ideal = ideal;
  m_cols[static_cast<std::size_t>(col)].minimum = minimum;
}
void CSplitterWnd::GetRowInfo(int row, int& current, int& minimum) const {
  // An index out of range gives zeros instead of leaving the caller's variables unset.
  current = minimum = 0;
  if (row < 0 || row >= m_nRows) return;
  current = m_rows[static_cast<std::size_t>(row)].current;
  minimum = m_rows[static_cast<std::size_t>(row)].minimum;
}
void CSplitterWnd::GetColumnInfo(int col, int& current, int& minimum) const {
  current = minimum = 0;
  if (col < 0 || col >= m_nCols) return;
  current = m_cols[static_cast<std::size_t>(col)].current;
  minimum = m_cols[static_cast<std::size_t>(col)].minimum;
}

void CSplitterWnd::Distribute(std::vector<Info>& parts, int total, int gap) {
  // From the first part on, each gets its ideal size while room is left;
  // the last takes what remains (none below 0).
  int left = total;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    bool last = i + 1 == parts.size();
    // With total 500, gap 6 and ideals 200, 400 and 100, the first part gets 200, the second the
    // 294 that are left, and the last 0. With only two parts the last takes all 294, whatever its
    // ideal is.
    int want = last ? left : std::min(std::max(parts[i].ideal, 0), std::max(left, 0));
    parts[i].current = std::max(want, 0);
    left -= parts[i].current + (last ? 0 : gap);
  }
}

void CSplitterWnd::RecalcLayout() {
  if (!m_hWnd) return;
  CRect r;
  GetClientRect(&r);
  // Rows share the height and columns the width; the gaps between them are not covered by panes,
  // so the splitter's own background shows there.
  Distribute(m_rows, r.Height(), m_cySplitterGap);
  Distribute(m_cols, r.Width(), m_cxSplitterGap);
  int y = 0;
  for (int row = 0; row < m_nRows; ++row) {
    int x = 0;
    const Info& ri = m_rows[static_cast<std::size_t>(row)];
    for (int col = 0; col < m_nCols; ++col) {
      const Info& ci = m_cols[static_cast<std::size_t>(col)];
      // A cell without a pane still takes its room, so the panes after it keep their places.
      if (CWnd* pane = GetPane(row, col)) pane->MoveWindow(x, y, ci.current, ri.current);
      x += ci.current + m_cxSplitterGap;
    }
    y += ri.current + m_cySplitterGap;
  }
}

void CSplitterWnd::OnSize(UINT, int, int) { RecalcLayout(); }
