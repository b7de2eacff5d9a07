// Command user interface: update handlers (ON_UPDATE_COMMAND_UI with
// CCmdUI), menus from resources and accelerator tables.
//
//   BEGIN_MESSAGE_MAP(CFontView, CScrollView)
//     ON_COMMAND(32771, OnShowGrid)
//     ON_UPDATE_COMMAND_UI(32771, OnUpdateShowGrid)   // void f(CCmdUI*)
//   END_MESSAGE_MAP()
//   void CFontView::OnUpdateShowGrid(CCmdUI* ui) { ui->SetCheck(m_grid); }
//
// An update handler is looked up along the same route as its command (view,
// document, template, frame, application; frame.h). It runs for a menu's
// items just before the menu opens (WM_INITMENUPOPUP of the frame) and for
// tool-bar buttons and status-bar panes when the program is idle (bars.h).
// An item without an update handler is greyed when no command handler
// exists for it either (CFrameWnd::m_bAutoMenuEnable).
//
// Menus are registered like dialogs:
//   using namespace orl::res;
//   AddMenu(128, {Popup("&File", {MenuItem("&Open...\tCtrl+O", ID_FILE_OPEN),
//                                 Separator(), MenuItem("E&xit", ID_APP_EXIT)})});
//   AddAccelerators(128, {{FVIRTKEY | FCONTROL, 'O', ID_FILE_OPEN}});
// A frame's LoadFrame(128) loads both; CMenu::LoadMenu(id) loads a menu.
#pragma once

#include <string>
#include <vector>

#include "platform/gui/wnd.h"

constexpr int CN_COMMAND = 0;
constexpr int CN_UPDATE_COMMAND_UI = -1;
constexpr UINT WM_INITMENU = 0x0116;
constexpr UINT WM_IDLEUPDATECMDUI = 0x0363;

class CCmdUI {
 public:
  UINT m_nID = 0;
  UINT m_nIndex = 0;        // position of the item in its menu or bar
  CMenu* m_pMenu = nullptr;  // set for menu items
  CWnd* m_pOther = nullptr;  // set for bar buttons and panes (the bar)
  UINT m_nIndexMax = 0;
  BOOL m_bEnableChanged = FALSE;
  BOOL m_bContinueRouting = FALSE;

  virtual ~CCmdUI() = default;
  virtual void Enable(BOOL on = TRUE);
  // 0 unchecked, 1 checked, 2 indeterminate (shown as checked in menus).
  virtual void SetCheck(int check = 1);
  virtual void SetRadio(BOOL on = TRUE) { SetCheck(on ? 1 : 0); }
  virtual void SetText(LPCTSTR text);
  void ContinueRouting() { m_bContinueRouting = TRUE; }

  // Runs the update handler found from `target` on (and the application's);
  // without one, disables the item when `disableIfNoHandler` and no command
  // handler exists. TRUE when an update handler ran.
  BOOL DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);
};

namespace orl::msg {
template <auto F>
LRESULT UpdateUI(CCmdTarget* t, const OrlMsgArgs& a) {
  (Self<F>(t)->*F)(reinterpret_cast<CCmdUI*>(a.lParam));
  return 0;
}
template <auto F>
LRESULT UpdateUIRange(CCmdTarget* t, const OrlMsgArgs& a) {
  (Self<F>(t)->*F)(reinterpret_cast<CCmdUI*>(a.lParam));
  return 0;
}
}  // namespace orl::msg

#define ON_UPDATE_COMMAND_UI(id, fn) ORL_MSG_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, id, id, UpdateUI, fn)
#define ON_UPDATE_COMMAND_UI_RANGE(first, last, fn) \
  ORL_MSG_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, first, last, UpdateUIRange, fn)
#define ON_WM_INITMENUPOPUP() ORL_MSG_ENTRY(WM_INITMENUPOPUP, 0, 0, 0, InitMenuPopup, OnInitMenuPopup)
namespace orl::msg {
template <auto F>
LRESULT InitMenuPopup(CCmdTarget* t, const OrlMsgArgs& a) {
  (Self<F>(t)->*F)(CMenu::FromHandle(reinterpret_cast<HMENU>(a.wParam)), LOWORD(a.lParam),
                   static_cast<BOOL>(HIWORD(a.lParam)));
  return 0;
}
}  // namespace orl::msg

// Accelerators.
struct OrlAccelTable;
using HACCEL = OrlAccelTable*;
constexpr BYTE FVIRTKEY = 0x01, FNOINVERT = 0x02, FSHIFT = 0x04, FCONTROL = 0x08, FALT = 0x10;
struct ACCEL {
  BYTE fVirt;  // FVIRTKEY: key is a virtual-key code; otherwise a character
  WORD key;
  WORD cmd;
};
// The table registered under the id; null when there is none.
HACCEL LoadAccelerators(HINSTANCE instance, LPCTSTR name);
// Lets a loaded table go (the registered resource stays, so a later
// LoadAccelerators gives it again); the caller forgets the handle.
BOOL DestroyAcceleratorTable(HACCEL table);
// A WM_KEYDOWN / WM_SYSKEYDOWN (virtual keys) or WM_CHAR (characters) that
// matches an entry, with exactly the entry's Shift, Ctrl and Alt state, is
// sent to `wnd` as WM_COMMAND (high word 1, the command id); TRUE then.
int TranslateAccelerator(HWND wnd, HACCEL table, MSG* msg);

namespace orl::gui {
// A menu item's text as the menus show it: the key after the tab is written
// as Qt writes shortcuts ("Arrow\t<alt> + A" shows "Arrow\tAlt+A",
// "\tctrl+KeyRight" shows "\tCtrl+Right"); a key Qt cannot read stays as
// written, and so does a text without a tab.
std::string MenuItemLabel(const std::string& text);
}  // namespace orl::gui

namespace orl::res {

struct MenuItemTemplate {
  std::string text;
  UINT id = 0;
  UINT flags = 0;  // MF_GRAYED, MF_CHECKED, MF_SEPARATOR, MF_POPUP
  std::vector<MenuItemTemplate> items;  // a popup's items
};
MenuItemTemplate MenuItem(std::string text, UINT id, UINT flags = 0);
MenuItemTemplate Separator();
MenuItemTemplate Popup(std::string text, std::vector<MenuItemTemplate> items);
// A menu bar (its items usually popups) under the id.
void AddMenu(UINT id, std::vector<MenuItemTemplate> bar);
const std::vector<MenuItemTemplate>* FindMenu(UINT id);
void AddAccelerators(UINT id, std::vector<ACCEL> entries);

}  // namespace orl::res

namespace orl::gui {
// Fills `menu` (made with CreateMenu) from a template; popups become menus
// that live as long as the program.
void BuildMenu(CMenu& menu, const std::vector<orl::res::MenuItemTemplate>& items);
}  // namespace orl::gui
