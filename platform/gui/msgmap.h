// Message maps: tables that bind command ids, control notifications and
// window messages to member functions, chained to the base class's table.
//
//   class CMyDlg : public CDialog {
//     ...
//    protected:
//     void OnBrowse();                                  // BN_CLICKED
//     void OnDblclkList(NMHDR* hdr, LRESULT* result);    // NM_DBLCLK
//     void OnTimer(UINT id);                             // WM_TIMER
//     DECLARE_MESSAGE_MAP()
//   };
//   BEGIN_MESSAGE_MAP(CMyDlg, CDialog)
//     ON_BN_CLICKED(1003, OnBrowse)
//     ON_NOTIFY(NM_DBLCLK, 1171, OnDblclkList)
//     ON_WM_TIMER()
//   END_MESSAGE_MAP()
//
// Handlers are named without class or '&'. A message not found in a class's
// table is looked up in its base class's table, and so on; what no table
// handles gets the default processing (CWnd::DefWindowProc). A handler may
// call the base class's handler (CDialog::OnSysCommand(id, l)) or Default()
// to get the default processing of the message being handled.
//
// The handler signatures (the ON_WM_ macros bind the member of that name):
//   ON_COMMAND(id, f), ON_BN_CLICKED, ON_EN_CHANGE ..., ON_CONTROL: void f()
//   ON_COMMAND_RANGE(a, b, f), ON_CONTROL_RANGE(code, a, b, f): void f(UINT id)
//   ON_NOTIFY(code, id, f): void f(NMHDR*, LRESULT*)
//   ON_NOTIFY_RANGE(code, a, b, f): void f(UINT id, NMHDR*, LRESULT*)
//   ON_MESSAGE(msg, f): LRESULT f(WPARAM, LPARAM)
//   ON_WM_CREATE int OnCreate(LPCREATESTRUCT); ON_WM_DESTROY void OnDestroy();
//   ON_WM_CLOSE void OnClose(); ON_WM_PAINT void OnPaint();
//   ON_WM_ERASEBKGND BOOL OnEraseBkgnd(CDC*); ON_WM_TIMER void OnTimer(UINT);
//   ON_WM_SYSCOMMAND void OnSysCommand(UINT, LPARAM);
//   ON_WM_QUERYDRAGICON HCURSOR OnQueryDragIcon();
//   ON_WM_CTLCOLOR HBRUSH OnCtlColor(CDC*, CWnd*, UINT nCtlColor);
//   ON_WM_DROPFILES void OnDropFiles(HDROP); ON_WM_SIZE void OnSize(UINT, int, int);
//   ON_WM_MOVE void OnMove(int, int); ON_WM_SHOWWINDOW void OnShowWindow(BOOL, UINT);
//   ON_WM_SETFOCUS / ON_WM_KILLFOCUS void (CWnd*);
//   ON_WM_LBUTTONDOWN/UP/DBLCLK, ON_WM_RBUTTON..., ON_WM_MBUTTON...,
//   ON_WM_MOUSEMOVE void (UINT flags, CPoint);
//   ON_WM_MOUSEWHEEL BOOL OnMouseWheel(UINT flags, short delta, CPoint);
//   ON_WM_KEYDOWN/KEYUP/CHAR/SYSKEYDOWN void (UINT ch, UINT repeat, UINT flags);
//   ON_WM_CONTEXTMENU void OnContextMenu(CWnd*, CPoint);
//   ON_WM_SETCURSOR BOOL OnSetCursor(CWnd*, UINT hitTest, UINT message)
//   ON_WM_DRAWITEM void OnDrawItem(int controlId, LPDRAWITEMSTRUCT); the
//   default handling passes it to the control's OnChildNotify, so an
//   owner-drawn CButton subclass draws itself in DrawItem
#pragma once

#include <type_traits>

#include "platform/core/cobject.h"
#include "platform/gui/wintypes.h"

class CCmdTarget;
class CWnd;
class CDC;
class CListBox;

// What a table entry's thunk receives: the message as sent, and for the
// layer's own packing the id of a range entry.
struct OrlMsgArgs {
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  UINT id = 0;
};
using OrlMsgThunk = LRESULT (*)(CCmdTarget* target, const OrlMsgArgs& args);

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;    // WM_COMMAND, WM_NOTIFY or the window message
  UINT nCode;       // notification code for WM_COMMAND and WM_NOTIFY
  UINT nID;         // first id
  UINT nLastID;     // last id (== nID unless a range)
  OrlMsgThunk pfn;  // null ends the table
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

class CCmdTarget : public CObject {
  ORL_DECLARE_DYNAMIC(CCmdTarget)
 public:
  CCmdTarget() = default;

  // Routes a command (WM_COMMAND code and id) through this object's tables;
  // TRUE when a handler ran.
  virtual BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo);

  // The first entry of this object's tables that handles (message, code, id).
  const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT message, UINT code, UINT id) const;

  virtual const AFX_MSGMAP* GetMessageMap() const;

  // The wait cursor (wnd.h, CWaitCursor): begin, end, show again.
  void BeginWaitCursor();
  void EndWaitCursor();
  void RestoreWaitCursor();

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
};

namespace orl::msg {

template <class T>
struct MemberClass;
template <class C, class R, class... A>
struct MemberClass<R (C::*)(A...)> {
  using type = C;
};
template <class C, class R, class... A>
struct MemberClass<R (C::*)(A...) const> {
  using type = C;
};

template <auto F>
auto* Self(CCmdTarget* t) {
  return static_cast<typename MemberClass<decltype(F)>::type*>(t);
}

// One thunk per handler signature; each unpacks the message the way the
// original platform packs it.
template <auto F>
LRESULT Void(CCmdTarget* t, const OrlMsgArgs&) {
  (Self<F>(t)->*F)();
  return 0;
}
template <auto F>
LRESULT Range(CCmdTarget* t, const OrlMsgArgs& a) {
  (Self<F>(t)->*F)(a.id);
  return 0;
}
template <auto F>
LRESULT Notify(CCmdTarget* t, const OrlMsgArgs& a) {
  (Self<F>(t)->*F)(reinterpret_cast<NMHDR*>(a.lParam), reinterpret_cast<LRESULT*>(a.wParam));
  return 0;
}
template <auto F>
LRESULT NotifyReflect(CCmdTarget* t, const OrlMsgArgs& a) {
  (Self<F>(t)->*F)(reinterpret_cast<NMHDR*>(a.lParam), reinterpret_cast<LRESULT*>(a.wParam));
  return 1;
}
template <auto F>
LRESULT NotifyReflectEx(CCmdTarget* t, const OrlMsgArgs& a) {
  return (Self<F>(t)->*F)(reinterpret_cast<NMHDR*>(a.lParam), reinterpret_cast<LRESULT*>(a.wParam));
}
template <auto F>
LRESULT MeasureItem(CCmdTarget* t, const OrlMsgArgs& a) {
  (Self<F>(t)->*F)(static_cast<int>(a.wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(a.lParam));
  return TRUE;
}
template <auto F>
LRESULT NotifyRange(CCmdTarget* t, const OrlMsgArgs& a) {
  (Self<F>(t)->*F)(a.id, reinterpret_cast<NMHDR*>(a.lParam), reinterpret_cast<LRESULT*>(a.wParam));
  return 0;
}
template <auto F>
LRESULT Message(CCmdTarget* t, const OrlMsgArgs& a) {
  return (Self<F>(t)->*F)(a.wParam, a.lParam);
}
template <auto F>
LRESULT Create(CCmdTarget* t, const OrlMsgArgs& a) {
  return (Self<F>(t)->*F)(reinterpret_cast<LPCREATESTRUCT>(a.lParam));
}
template <auto F>
LRESULT Timer(CCmdTarget* t, const OrlMsgArgs& a) {
  (Self<F>(t)->*F)(static_cast<UINT>(a.wParam));
  return 0;
}
template <auto F>
LRESULT SysCommand(CCmdTarget* t, const OrlMsgArgs& a) {
  (Self<F>(t)->*F)(static_cast<UINT>(a.wParam), a.lParam);
  return 0;
}
template <auto F>
LRESULT Handle(CCmdTarget* t, const OrlMsgArgs&) {
  return reinterpret_cast<LRESULT>((Self<F>(t)->*F)());
}
LRESULT CallCtlColor(CCmdTarget* t, const OrlMsgArgs& a,
                     HBRUSH (*call)(CCmdTarget*, CDC*, CWnd*, UINT));
template <auto F>
LRESULT CtlColor(CCmdTarget* t, const OrlMsgArgs& a) {
  return CallCtlColor(t, a, [](CCmdTarget* x, CDC* dc, CWnd* w, UINT k) { return (Self<F>(x)->*F)(dc, w, k); });
}
template <auto F>
LRESULT DropFiles(CCmdTarget* t, const OrlMsgArgs& a) {
  (Self<F>(t)->*F)(reinterpret_cast<HDROP>(a.wParam));
  return 0;
}
template <auto F>
LRESULT Size(CCmdTarget* t, const OrlMsgArgs& a) {
  (Self<F>(t)->*F)(static_cast<UINT>(a.wParam), static_cast<short>(LOWORD(a.lParam)), static_cast<short>(HIWORD(a.lParam)));
  return 0;
}
template <auto F>
LRESULT Move(CCmdTarget* t, const OrlMsgArgs& a) {
  (Self<F>(t)->*F)(static_cast<short>(LOWORD(a.lParam)), static_cast<short>(HIWORD(a.lParam)));
  return 0;
}
template <auto F>
LRESULT ShowWindow(CCmdTarget* t, const OrlMsgArgs& a) {
  (Self<F>(t)->*F)(static_cast<BOOL>(a.wParam), static_cast<UINT>(a.lParam));
  return 0;
}
CWnd* WndFromWParam(WPARAM w);
// The CWnd* of a WM_HSCROLL / WM_VSCROLL lParam (null for a window's own bar).
CWnd* ScrollBarOf(LPARAM l);
// The CListBox* of a WM_VKEYTOITEM lParam.
CListBox* ListBoxOf(LPARAM l);
CDC* DcFromWParam(WPARAM w);
template <auto F>
LRESULT Focus(CCmdTarget* t, const OrlMsgArgs& a) {
  (Self<F>(t)->*F)(WndFromWParam(a.wParam));
  return 0;
}
template <auto F>
LRESULT EraseBkgnd(CCmdTarget* t, const OrlMsgArgs& a) {
  return (Self<F>(t)->*F)(DcFromWParam(a.wParam));
}
template <auto F>
LRESULT Mouse(CCmdTarget* t, const OrlMsgArgs& a) {
  (Self<F>(t)->*F)(static_cast<UINT>(a.wParam), CPoint(a.lParam));
  return 0;
}
template <auto F>
LRESULT Wheel(CCmdTarget* t, const OrlMsgArgs& a) {
  return (Self<F>(t)->*F)(LOWORD(a.wParam), static_cast<short>(HIWORD(a.wParam)), CPoint(a.lParam));
}
template <auto F>
LRESULT Key(CCmdTarget* t, const OrlMsgArgs& a) {
  (Self<F>(t)->*F)(static_cast<UINT>(a.wParam), LOWORD(a.lParam), HIWORD(a.lParam));
  return 0;
}
template <auto F>
LRESULT ContextMenu(CCmdTarget* t, const OrlMsgArgs& a) {
  (Self<F>(t)->*F)(WndFromWParam(a.wParam), CPoint(a.lParam));
  return 0;
}
template <auto F>
LRESULT DrawItem(CCmdTarget* t, const OrlMsgArgs& a) {
  (Self<F>(t)->*F)(static_cast<int>(a.wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(a.lParam));
  return TRUE;
}
template <auto F>
LRESULT Scroll(CCmdTarget* t, const OrlMsgArgs& a) {
  (Self<F>(t)->*F)(LOWORD(a.wParam), HIWORD(a.wParam), ScrollBarOf(a.lParam));
  return 0;
}
template <auto F>
LRESULT VKeyToItem(CCmdTarget* t, const OrlMsgArgs& a) {
  return (Self<F>(t)->*F)(LOWORD(a.wParam), ListBoxOf(a.lParam), HIWORD(a.wParam));
}
template <auto F>
LRESULT SetCursor(CCmdTarget* t, const OrlMsgArgs& a) {
  return (Self<F>(t)->*F)(WndFromWParam(a.wParam), LOWORD(a.lParam), HIWORD(a.lParam));
}

}  // namespace orl::msg

#define DECLARE_MESSAGE_MAP()                     \
 protected:                                       \
  static const AFX_MSGMAP* GetThisMessageMap();   \
  const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                         \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }    \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                    \
    using ThisClass [[maybe_unused]] = theClass;                                                      \
    using TheBaseClass [[maybe_unused]] = baseClass;                                                   \
    static const AFX_MSGMAP_ENTRY orl_entries[] = {
#define END_MESSAGE_MAP()                                                              \
  {0, 0, 0, 0, nullptr}};                                                              \
  static const AFX_MSGMAP orl_map = {&TheBaseClass::GetThisMessageMap, &orl_entries[0]}; \
  return &orl_map;                                                                     \
  }

#define ORL_MSG_ENTRY(orl_message, orl_code, orl_id, orl_last, orl_thunk, orl_fn)                       \
  {static_cast<UINT>(orl_message), static_cast<UINT>(orl_code), static_cast<UINT>(orl_id),           \
   static_cast<UINT>(orl_last), &orl::msg::orl_thunk<&ThisClass::orl_fn>},

#define ON_COMMAND(id, fn) ORL_MSG_ENTRY(WM_COMMAND, 0, id, id, Void, fn)
#define ON_COMMAND_RANGE(first, last, fn) ORL_MSG_ENTRY(WM_COMMAND, 0, first, last, Range, fn)
#define ON_CONTROL(code, id, fn) ORL_MSG_ENTRY(WM_COMMAND, code, id, id, Void, fn)
#define ON_CONTROL_RANGE(code, first, last, fn) ORL_MSG_ENTRY(WM_COMMAND, code, first, last, Range, fn)
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_BN_DOUBLECLICKED(id, fn) ON_CONTROL(BN_DOUBLECLICKED, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
#define ON_EN_UPDATE(id, fn) ON_CONTROL(EN_UPDATE, id, fn)
#define ON_EN_SETFOCUS(id, fn) ON_CONTROL(EN_SETFOCUS, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(EN_KILLFOCUS, id, fn)
#define ON_LBN_SELCHANGE(id, fn) ON_CONTROL(LBN_SELCHANGE, id, fn)
#define ON_LBN_DBLCLK(id, fn) ON_CONTROL(LBN_DBLCLK, id, fn)
#define ON_LBN_SETFOCUS(id, fn) ON_CONTROL(LBN_SETFOCUS, id, fn)
#define ON_LBN_KILLFOCUS(id, fn) ON_CONTROL(LBN_KILLFOCUS, id, fn)
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(CBN_SELCHANGE, id, fn)
#define ON_CBN_SELENDOK(id, fn) ON_CONTROL(CBN_SELENDOK, id, fn)
#define ON_CBN_SELENDCANCEL(id, fn) ON_CONTROL(CBN_SELENDCANCEL, id, fn)
#define ON_CBN_DBLCLK(id, fn) ON_CONTROL(CBN_DBLCLK, id, fn)
#define ON_CBN_EDITCHANGE(id, fn) ON_CONTROL(CBN_EDITCHANGE, id, fn)
#define ON_CBN_DROPDOWN(id, fn) ON_CONTROL(CBN_DROPDOWN, id, fn)
#define ON_CBN_CLOSEUP(id, fn) ON_CONTROL(CBN_CLOSEUP, id, fn)
#define ON_CBN_SETFOCUS(id, fn) ON_CONTROL(CBN_SETFOCUS, id, fn)
#define ON_CBN_KILLFOCUS(id, fn) ON_CONTROL(CBN_KILLFOCUS, id, fn)
#define ON_STN_CLICKED(id, fn) ON_CONTROL(STN_CLICKED, id, fn)
#define ON_NOTIFY(code, id, fn) ORL_MSG_ENTRY(WM_NOTIFY, code, id, id, Notify, fn)
// A notification the control itself handles: the parent's default
// WM_NOTIFY handling hands it back to the sending control first. With _EX
// the handler returns FALSE to let the parent's table have it too.
#define ON_NOTIFY_REFLECT(code, fn) ORL_MSG_ENTRY(OCM_NOTIFY, code, 0, 0, NotifyReflect, fn)
#define ON_NOTIFY_REFLECT_EX(code, fn) ORL_MSG_ENTRY(OCM_NOTIFY, code, 0, 0, NotifyReflectEx, fn)
#define ON_NOTIFY_RANGE(code, first, last, fn) ORL_MSG_ENTRY(WM_NOTIFY, code, first, last, NotifyRange, fn)
#define ON_MESSAGE(msg, fn) ORL_MSG_ENTRY(msg, 0, 0, 0, Message, fn)

#define ON_WM_CREATE() ORL_MSG_ENTRY(WM_CREATE, 0, 0, 0, Create, OnCreate)
// void OnNcDestroy(): the last message; the base's handler detaches the
// object and calls PostNcDestroy, so a handler may delete the object after it.
#define ON_WM_NCDESTROY() ORL_MSG_ENTRY(WM_NCDESTROY, 0, 0, 0, Void, OnNcDestroy)
#define ON_WM_DESTROY() ORL_MSG_ENTRY(WM_DESTROY, 0, 0, 0, Void, OnDestroy)
#define ON_WM_CLOSE() ORL_MSG_ENTRY(WM_CLOSE, 0, 0, 0, Void, OnClose)
#define ON_WM_PAINT() ORL_MSG_ENTRY(WM_PAINT, 0, 0, 0, Void, OnPaint)
#define ON_WM_ERASEBKGND() ORL_MSG_ENTRY(WM_ERASEBKGND, 0, 0, 0, EraseBkgnd, OnEraseBkgnd)
#define ON_WM_TIMER() ORL_MSG_ENTRY(WM_TIMER, 0, 0, 0, Timer, OnTimer)
#define ON_WM_SYSCOMMAND() ORL_MSG_ENTRY(WM_SYSCOMMAND, 0, 0, 0, SysCommand, OnSysCommand)
#define ON_WM_QUERYDRAGICON() ORL_MSG_ENTRY(WM_QUERYDRAGICON, 0, 0, 0, Handle, OnQueryDragIcon)
#define ON_WM_CTLCOLOR() ORL_MSG_ENTRY(WM_CTLCOLOR, 0, 0, 0, CtlColor, OnCtlColor)
#define ON_WM_DROPFILES() ORL_MSG_ENTRY(WM_DROPFILES, 0, 0, 0, DropFiles, OnDropFiles)
#define ON_WM_SIZE() ORL_MSG_ENTRY(WM_SIZE, 0, 0, 0, Size, OnSize)
#define ON_WM_MOVE() ORL_MSG_ENTRY(WM_MOVE, 0, 0, 0, Move, OnMove)
#define ON_WM_SHOWWINDOW() ORL_MSG_ENTRY(WM_SHOWWINDOW, 0, 0, 0, ShowWindow, OnShowWindow)
#define ON_WM_SETFOCUS() ORL_MSG_ENTRY(WM_SETFOCUS, 0, 0, 0, Focus, OnSetFocus)
#define ON_WM_KILLFOCUS() ORL_MSG_ENTRY(WM_KILLFOCUS, 0, 0, 0, Focus, OnKillFocus)
#define ON_WM_LBUTTONDOWN() ORL_MSG_ENTRY(WM_LBUTTONDOWN, 0, 0, 0, Mouse, OnLButtonDown)
#define ON_WM_LBUTTONUP() ORL_MSG_ENTRY(WM_LBUTTONUP, 0, 0, 0, Mouse, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() ORL_MSG_ENTRY(WM_LBUTTONDBLCLK, 0, 0, 0, Mouse, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() ORL_MSG_ENTRY(WM_RBUTTONDOWN, 0, 0, 0, Mouse, OnRButtonDown)
#define ON_WM_RBUTTONUP() ORL_MSG_ENTRY(WM_RBUTTONUP, 0, 0, 0, Mouse, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() ORL_MSG_ENTRY(WM_RBUTTONDBLCLK, 0, 0, 0, Mouse, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() ORL_MSG_ENTRY(WM_MBUTTONDOWN, 0, 0, 0, Mouse, OnMButtonDown)
#define ON_WM_MBUTTONUP() ORL_MSG_ENTRY(WM_MBUTTONUP, 0, 0, 0, Mouse, OnMButtonUp)
#define ON_WM_MOUSEMOVE() ORL_MSG_ENTRY(WM_MOUSEMOVE, 0, 0, 0, Mouse, OnMouseMove)
#define ON_WM_MOUSEWHEEL() ORL_MSG_ENTRY(WM_MOUSEWHEEL, 0, 0, 0, Wheel, OnMouseWheel)
#define ON_WM_KEYDOWN() ORL_MSG_ENTRY(WM_KEYDOWN, 0, 0, 0, Key, OnKeyDown)
#define ON_WM_KEYUP() ORL_MSG_ENTRY(WM_KEYUP, 0, 0, 0, Key, OnKeyUp)
#define ON_WM_CHAR() ORL_MSG_ENTRY(WM_CHAR, 0, 0, 0, Key, OnChar)
#define ON_WM_SYSKEYDOWN() ORL_MSG_ENTRY(WM_SYSKEYDOWN, 0, 0, 0, Key, OnSysKeyDown)
#define ON_WM_CONTEXTMENU() ORL_MSG_ENTRY(WM_CONTEXTMENU, 0, 0, 0, ContextMenu, OnContextMenu)
#define ON_WM_DRAWITEM() ORL_MSG_ENTRY(WM_DRAWITEM, 0, 0, 0, DrawItem, OnDrawItem)
// int OnVKeyToItem(UINT key, CListBox* list, UINT caretIndex): a key in a
// list box with LBS_WANTKEYBOARDINPUT; -2 handled, -1 the list's own
// handling, 0 or more the row to move to.
#define ON_WM_VKEYTOITEM() ORL_MSG_ENTRY(WM_VKEYTOITEM, 0, 0, 0, VKeyToItem, OnVKeyToItem)
#define ON_WM_MEASUREITEM() ORL_MSG_ENTRY(WM_MEASUREITEM, 0, 0, 0, MeasureItem, OnMeasureItem)
// Scroll messages: void OnHScroll / OnVScroll(UINT code, UINT pos, CWnd* bar).
#define ON_WM_HSCROLL() ORL_MSG_ENTRY(WM_HSCROLL, 0, 0, 0, Scroll, OnHScroll)
#define ON_WM_VSCROLL() ORL_MSG_ENTRY(WM_VSCROLL, 0, 0, 0, Scroll, OnVScroll)
#define ON_WM_SETCURSOR() ORL_MSG_ENTRY(WM_SETCURSOR, 0, 0, 0, SetCursor, OnSetCursor)

#define afx_msg
