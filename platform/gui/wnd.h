// Windows: CWnd over QWidget, menus, timers and dropped files.
//
// A CWnd stands for one window (one QWidget, its HWND). Windows made with
// Create/CreateEx are drawn by the program: each has a client surface that
// keeps what was drawn on it (as on the original platform a window's pixels
// stay until they are invalidated); WM_PAINT comes when part of it is
// invalid, through CPaintDC; UpdateWindow paints at once (synchronously).
// Dialogs and their controls are Qt widgets made from templates (dialog.h).
//
// Messages: SendMessage runs WindowProc at once; PostMessage, timers and
// dropped files are queued and go through the application's message filter
// (CWinApp::PreTranslateMessage) first, as key and mouse presses do.
// WindowProc dispatches WM_COMMAND (OnCommand: the control's notification
// to the parent, menu and accelerator commands, then the application's
// table), WM_NOTIFY (OnNotify) and window messages through the message
// maps (msgmap.h); what no table handles goes to DefWindowProc.
//
// The mouse, key, size, focus and paint messages reach the tables of the
// program's own windows and dialogs; controls send notifications to their
// parent, and their colours come from the parent's WM_CTLCOLOR handler.
//
// System menu: Linux window managers own the real one, so each window keeps
// an equivalent (GetSystemMenu) that Alt+Space pops up; choosing an item
// sends WM_SYSCOMMAND with its id. The default WM_SYSCOMMAND handling closes,
// minimises, maximises or restores the window for SC_CLOSE ... SC_RESTORE.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/cstring.h"
#include "platform/gui/gdi.h"
#include "platform/gui/msgmap.h"

class QWidget;
class CDataExchange;
class CMenu;
class CFont;
class CWnd;

namespace orl::gui {
struct WidgetInfo;
}

// Menus: items with ids and texts, popups; the system-menu equivalent.
class CMenu : public CObject {
  ORL_DECLARE_DYNAMIC(CMenu)
 public:
  CMenu();
  ~CMenu() override;
  HMENU m_hMenu = nullptr;
  operator HMENU() const { return m_hMenu; }
  BOOL CreateMenu();
  BOOL CreatePopupMenu();
  BOOL DestroyMenu();
  // Fills the menu from the menu resource of the id (cmdui.h).
  BOOL LoadMenu(UINT id);
  BOOL AppendMenu(UINT flags, std::uintptr_t idOrPopup = 0, LPCTSTR text = nullptr);
  BOOL InsertMenu(UINT position, UINT flags, std::uintptr_t idOrPopup = 0, LPCTSTR text = nullptr);
  BOOL ModifyMenu(UINT position, UINT flags, std::uintptr_t idOrPopup = 0, LPCTSTR text = nullptr);
  BOOL RemoveMenu(UINT position, UINT flags);
  BOOL DeleteMenu(UINT position, UINT flags) { return RemoveMenu(position, flags); }
  UINT EnableMenuItem(UINT item, UINT flags);
  UINT CheckMenuItem(UINT item, UINT flags);
  UINT GetMenuState(UINT item, UINT flags) const;
  int GetMenuItemCount() const;
  UINT GetMenuItemID(int position) const;
  int GetMenuString(UINT item, std::string& text, UINT flags) const;
  int GetMenuString(UINT item, CString& text, UINT flags) const;
  CMenu* GetSubMenu(int position) const;
  static CMenu* FromHandle(HMENU h);

 private:
  std::unique_ptr<OrlMenuData> m_data;
};

class CWnd : public CCmdTarget {
  ORL_DECLARE_DYNCREATE(CWnd)
 public:
  CWnd();
  ~CWnd() override;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  HWND m_hWnd = nullptr;
  HWND GetSafeHwnd() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }
  // The CWnd of a window; a temporary one for a window without its own
  // (valid while the window exists); null for a null handle.
  static CWnd* FromHandle(HWND h);
  // The program's own CWnd of a window, or null.
  static CWnd* FromHandlePermanent(HWND h);
  // The window's widget, for the layer and for tests.
  QWidget* GetWidget() const;
  static HWND HandleOf(QWidget* w);

  // Makes this object the window's CWnd (its messages reach this object's
  // tables); the window must exist and the object must have none.
  BOOL SubclassWindow(HWND h);
  BOOL SubclassDlgItem(UINT id, CWnd* parent);
  HWND UnsubclassWindow();
  BOOL Attach(HWND h);
  HWND Detach();

  // Creation. Class names come from AfxRegisterWndClass (null: the default
  // class), or name a control class ("EDIT", "BUTTON", "STATIC", "LISTBOX",
  // "COMBOBOX", WC_LISTVIEW): a child control as a template would make it,
  // whose messages reach this object's tables (Default() does what the
  // control does). Without WS_CHILD the window is a top-level window owned by the
  // parent. WM_CREATE (OnCreate) runs before Create returns; -1 from it
  // destroys the window and Create returns FALSE.
  virtual BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
                      CWnd* parent, UINT id, void* context = nullptr);
  BOOL CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, int x, int y,
                int width, int height, HWND parent, HMENU idOrMenu, void* param = nullptr);
  BOOL CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style,
                const RECT& rect, CWnd* parent, UINT id, void* param = nullptr);
  virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
  // Sends WM_DESTROY, destroys the window and its children, then WM_NCDESTROY,
  // whose default handling detaches this object and calls PostNcDestroy.
  virtual BOOL DestroyWindow();
  virtual void PostNcDestroy();
  virtual void PreSubclassWindow();

  // Messages.
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual BOOL PreTranslateMessage(MSG* msg);
  // Offers the message to PreTranslateMessage of its window and each parent
  // up to stop; TRUE when one took it.
  static BOOL WalkPreTranslateTree(HWND stop, MSG* msg);
  // The default processing of the message being handled.
  LRESULT Default();
  const MSG* GetCurrentMessage() const;

  // Data exchange with the controls (dialog.h).
  virtual void DoDataExchange(CDataExchange* dx);
  BOOL UpdateData(BOOL saveAndValidate = TRUE);

  // State.
  DWORD GetStyle() const;
  DWORD GetExStyle() const;
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
  BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
  int GetDlgCtrlID() const;
  int SetDlgCtrlID(int id);
  CWnd* GetParent() const;
  CWnd* GetOwner() const { return GetParent(); }
  CWnd* GetTopLevelParent() const;
  BOOL IsChild(const CWnd* wnd) const;
  BOOL ShowWindow(int cmd);
  BOOL IsWindowVisible() const;
  BOOL EnableWindow(BOOL enable = TRUE);
  BOOL IsWindowEnabled() const;
  BOOL IsIconic() const;
  BOOL IsZoomed() const;
  BOOL IsWindow() const { return m_hWnd != nullptr; }
  CWnd* SetFocus();
  static CWnd* GetFocus();
  static CWnd* GetActiveWindow();
  static CWnd* GetForegroundWindow() { return GetActiveWindow(); }
  CWnd* SetActiveWindow();
  BOOL SetForegroundWindow();
  void BringWindowToTop();

  // Texts. Multi-line edits give their lines joined with "\r\n".
  void SetWindowText(LPCTSTR text);
  void SetWindowText(const std::string& text) { SetWindowText(text.c_str()); }
  void SetWindowText(const CString& text) { SetWindowText(text.GetString()); }
  int GetWindowText(LPTSTR buffer, int max) const;
  void GetWindowText(std::string& text) const;
  void GetWindowText(CString& text) const;
  std::string GetWindowText() const;
  int GetWindowTextLength() const;
  void SetFont(CFont* font, BOOL redraw = TRUE);
  CFont* GetFont() const;
  HICON SetIcon(HICON icon, BOOL big);
  HICON GetIcon(BOOL big) const;

  // Geometry (screen coordinates for window rectangles).
  void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
  void MoveWindow(LPCRECT r, BOOL repaint = TRUE);
  // `after`: a window to stack under, or &wndTop / &wndBottom (top or bottom
  // of its siblings; a top-level window among the program's windows), or
  // &wndTopMost / &wndNoTopMost (turns WS_EX_TOPMOST on or off and raises).
  // SWP_NOMOVE, SWP_NOSIZE, SWP_NOZORDER keep those; SWP_NOACTIVATE shows or
  // raises a window without activating it.
  BOOL SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags);
  static const CWnd& wndTop;
  static const CWnd& wndBottom;
  static const CWnd& wndTopMost;
  static const CWnd& wndNoTopMost;
  void GetWindowRect(LPRECT r) const;
  void GetClientRect(LPRECT r) const;
  void ClientToScreen(LPPOINT p) const;
  void ClientToScreen(LPRECT r) const;
  void ScreenToClient(LPPOINT p) const;
  void ScreenToClient(LPRECT r) const;
  // Centres the window over `over` (null: its parent, or the screen).
  void CenterWindow(CWnd* over = nullptr);

  // Painting.
  void Invalidate(BOOL erase = TRUE);
  void InvalidateRect(LPCRECT r, BOOL erase = TRUE);
  void ValidateRect(LPCRECT r);
  void UpdateWindow();
  BOOL RedrawWindow(LPCRECT r = nullptr, CRgn* region = nullptr, UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
  BOOL GetUpdateRect(LPRECT r, BOOL erase = FALSE);
  CDC* GetDC();
  int ReleaseDC(CDC* dc);
  void SetRedraw(BOOL redraw = TRUE);

  // Children of dialogs.
  CWnd* GetDlgItem(int id) const;  // null when there is no such control
  void SetDlgItemText(int id, LPCTSTR text);
  void SetDlgItemText(int id, const std::string& text) { SetDlgItemText(id, text.c_str()); }
  void SetDlgItemText(int id, const CString& text) { SetDlgItemText(id, text.GetString()); }
  int GetDlgItemText(int id, LPTSTR buffer, int max) const;
  int GetDlgItemText(int id, std::string& text) const;
  int GetDlgItemText(int id, CString& text) const;
  void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
  UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
  void CheckDlgButton(int id, UINT check);
  UINT IsDlgButtonChecked(int id) const;
  void CheckRadioButton(int first, int last, int check);
  int GetCheckedRadioButton(int first, int last) const;
  CWnd* GetNextDlgGroupItem(CWnd* control, BOOL previous = FALSE) const;
  // The child windows in creation (template) order.
  std::vector<CWnd*> GetChildren() const;

  // Timers: WM_TIMER with the id every `elapse` milliseconds until KillTimer
  // or the window's destruction; a second SetTimer with an id restarts it.
  UINT SetTimer(UINT id, UINT elapse, void (*proc)(HWND, UINT, UINT, DWORD) = nullptr);
  BOOL KillTimer(UINT id);

  // Dropped files (WM_DROPFILES) and the system-menu equivalent.
  void DragAcceptFiles(BOOL accept = TRUE);
  CMenu* GetSystemMenu(BOOL revert) const;
  CMenu* GetMenu() const;

  int MessageBox(LPCTSTR text, LPCTSTR caption = nullptr, UINT type = MB_OK);

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnNcDestroy();
  afx_msg void OnClose();
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnTimer(UINT id);
  afx_msg void OnSysCommand(UINT id, LPARAM lParam);
  afx_msg HCURSOR OnQueryDragIcon();
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
  afx_msg void OnDropFiles(HDROP drop);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnMove(int x, int y);
  afx_msg void OnShowWindow(BOOL show, UINT status);
  afx_msg void OnSetFocus(CWnd* old);
  afx_msg void OnKillFocus(CWnd* next);
  afx_msg void OnLButtonDown(UINT flags, CPoint p);
  afx_msg void OnLButtonUp(UINT flags, CPoint p);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint p);
  afx_msg void OnRButtonDown(UINT flags, CPoint p);
  afx_msg void OnRButtonUp(UINT flags, CPoint p);
  afx_msg void OnRButtonDblClk(UINT flags, CPoint p);
  afx_msg void OnMButtonDown(UINT flags, CPoint p);
  afx_msg void OnMButtonUp(UINT flags, CPoint p);
  afx_msg void OnMouseMove(UINT flags, CPoint p);
  afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint p);
  afx_msg void OnKeyDown(UINT ch, UINT repeat, UINT flags);
  afx_msg void OnKeyUp(UINT ch, UINT repeat, UINT flags);
  afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
  afx_msg void OnSysKeyDown(UINT ch, UINT repeat, UINT flags);
  afx_msg void OnContextMenu(CWnd* wnd, CPoint p);
  afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT dis);
  afx_msg void OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis);
  afx_msg int OnVKeyToItem(UINT key, CListBox* list, UINT index);
  afx_msg void OnHScroll(UINT code, UINT pos, CWnd* bar);
  afx_msg void OnVScroll(UINT code, UINT pos, CWnd* bar);

 public:
  // A message the parent passes back to its control (WM_DRAWITEM); TRUE
  // when the control handled it.
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

 protected:

  DECLARE_MESSAGE_MAP()

  friend struct orl::gui::WidgetInfo;
  friend class CPaintDC;
  friend class CClientDC;
  friend class CDialog;
  // Binds this object to a widget the layer made (dialogs, controls).
  void AttachWidget(QWidget* w, bool owns);
  static bool IsControlClass(LPCTSTR cls);
  BOOL CreateControlWindow(CREATESTRUCT& cs);
  std::vector<MSG> m_msgStack;  // messages being handled, innermost last
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);  // false once destroyed

 public:
  // For the layer: a token that turns false when this object is destroyed.
  std::shared_ptr<bool> LifeToken() const { return m_alive; }
};

inline LPCTSTR const WC_LISTVIEW = "SysListView32";

// Named window classes: the class's style, cursor, background brush and
// icon under its name for CreateEx (the window procedure is the program
// object's tables, so lpfnWndProc is not used). RegisterClass fails (0)
// for a name already registered; AfxRegisterClass succeeds then too.
using ATOM = WORD;
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
struct WNDCLASS {
  UINT style = 0;
  WNDPROC lpfnWndProc = nullptr;
  int cbClsExtra = 0, cbWndExtra = 0;
  HINSTANCE hInstance = nullptr;
  HICON hIcon = nullptr;
  HCURSOR hCursor = nullptr;
  HBRUSH hbrBackground = nullptr;
  LPCTSTR lpszMenuName = nullptr;
  LPCTSTR lpszClassName = nullptr;
};
ATOM RegisterClass(const WNDCLASS* wc);
BOOL GetClassInfo(HINSTANCE inst, LPCTSTR className, WNDCLASS* wc);
BOOL AfxRegisterClass(WNDCLASS* wc);

// Window classes: a name for CreateEx; the cursor, background brush (used
// for WM_ERASEBKGND) and icon of windows made with it.
LPCTSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                            HICON icon = nullptr);
constexpr UINT CS_VREDRAW = 0x1, CS_HREDRAW = 0x2, CS_DBLCLKS = 0x8, CS_OWNDC = 0x20, CS_CLASSDC = 0x40,
               CS_PARENTDC = 0x80, CS_NOCLOSE = 0x200, CS_SAVEBITS = 0x800;

// Dropped files: the files of one WM_DROPFILES.
//   DragQueryFile(h, 0xFFFFFFFF, nullptr, 0)  the number of files
//   DragQueryFile(h, i, nullptr, 0)           the length of name i
//   DragQueryFile(h, i, buf, size)            copies name i (terminated,
//                                             cut to size - 1), returns its length
// DragFinish frees the list; a handler that does not call it leaks nothing:
// the layer frees unfinished lists when the next list arrives.
UINT DragQueryFile(HDROP drop, UINT index, LPTSTR buffer, UINT size);
BOOL DragQueryPoint(HDROP drop, LPPOINT point);
void DragFinish(HDROP drop);
namespace orl::gui {
// A list of dropped files at a client point, as a drop delivers it.
HDROP MakeDropList(const std::vector<std::string>& files, POINT at);
}  // namespace orl::gui

// Plain window functions on handles.
LRESULT SendMessage(HWND h, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND h, UINT message, WPARAM wParam, LPARAM lParam);
UINT SetTimer(HWND h, UINT id, UINT elapse, void (*proc)(HWND, UINT, UINT, DWORD));
BOOL KillTimer(HWND h, UINT id);
HMENU GetSystemMenu(HWND h, BOOL revert);
BOOL AppendMenu(HMENU menu, UINT flags, std::uintptr_t id, LPCTSTR text);
BOOL IsWindow(HWND h);
BOOL IsIconic(HWND h);
HWND GetParent(HWND h);
BOOL EnableWindow(HWND h, BOOL enable);
BOOL InvalidateRect(HWND h, LPCRECT r, BOOL erase);
BOOL UpdateWindow(HWND h);
BOOL MessageBeep(UINT type);
// Cursors. SetCursor shows the cursor over the window the mouse is over
// (the capturing window while one captures) until it is set again; a null
// cursor hides it. Before each mouse move or press over one of its windows
// the program gets WM_SETCURSOR (hit test HTCLIENT, the mouse message in
// the high word); the default handling offers it to the parent first (a
// TRUE answer ends it), then shows the window class's cursor when it has
// one. No WM_SETCURSOR comes while a window has the mouse captured.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
BOOL GetCursorPos(LPPOINT p);
BOOL SetCursorPos(int x, int y);
// The display count: the cursor is hidden while it is below 0.
int ShowCursor(BOOL show);

// The wait cursor for the object's lifetime (nested ones count).
class CWaitCursor {
 public:
  CWaitCursor();
  ~CWaitCursor();
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;
  // Shows the wait cursor again after something replaced it.
  void Restore();
};
namespace orl::gui {
// 1 begins a wait cursor, -1 ends one, 0 shows it again.
void WaitCursor(int code);
int WaitCursorDepth();
}  // namespace orl::gui
// A key-down's character as a posted WM_CHAR (TRUE when it has one);
// DispatchMessage sends the message to its window.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
// Shift, Ctrl and Alt from the keyboard's modifier state; other keys as
// the key input of the program's windows left them (down from a key press
// to its release).
short GetKeyState(int virtualKey);
// Every key's state: 0x80 while down.
BOOL GetKeyboardState(BYTE* state);
short GetAsyncKeyState(int virtualKey);
DWORD GetTickCount();
