// Menus: CMenu and the system menu (wnd.h).
#include "platform/gui/wnd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDateTime>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <cctype>
#include <cstring>
#include <unordered_map>

#include "platform/gui/app.h"
#include "platform/gui/cmdui.h"
#include "platform/gui/wincalls.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/wnd_internal.h"

using orl::gui::InfoOf;
namespace orl::gui {
// WM_SETTEXT's default: the text shown and kept.
void SetTextNow(CWnd* c, LPCTSTR text);
}  // namespace orl::gui
using orl::gui::WidgetInfo;


// System menu ------------------------------------------------------------
CMenu* CWnd::GetSystemMenu(BOOL revert) const {
  WidgetInfo* info = InfoOf(m_hWnd);
  if (!info) return nullptr;
  // The menu is built on first request. With `revert` it is built anew, dropping the program's
  // changes, and any pointer handed out earlier becomes invalid.
  if (revert || !info->sysMenu) {
    info->sysMenu = std::make_unique<CMenu>();
    info->sysMenu->CreatePopupMenu();
    info->sysMenu->AppendMenu(MF_STRING, SC_MOVE, "&Move");
    info->sysMenu->AppendMenu(MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
    // A revert only resets, so the caller gets no menu and has to ask again without `revert`.
    if (revert) return nullptr;
  }
  return info->sysMenu.get();
}

CMenu* CWnd::GetMenu() const {
  WidgetInfo* info = InfoOf(m_hWnd);
  return info ? info->menu : nullptr;
}

int CWnd::MessageBox(LPCTSTR text, LPCTSTR caption, UINT type) {
  // A null caption is "Error", as on the original platform.
  return ::MessageBox(text, caption ? caption : "Error", type);
}

// The base has no data to exchange; derived classes override this.
void CWnd::DoDataExchange(CDataExchange*) {}

// ------------------------------------------------------------ CMenu
ORL_IMPLEMENT_DYNAMIC(CMenu, CObject)

CMenu::CMenu() = default;
// Deletes this menu's own data. Submenus are held as plain handles in the items and are not
// deleted with it.
CMenu::~CMenu() = default;

BOOL CMenu::CreateMenu() {
  m_data = std::make_unique<OrlMenuData>();
  m_data->owner = this;
  // The handle is the address of the data, so calling CreateMenu again or DestroyMenu makes every
  // copy of the old handle invalid.
  m_hMenu = m_data.get();
  return TRUE;
}
BOOL CMenu::CreatePopupMenu() {
  CreateMenu();
  m_data->popup = true;
  return TRUE;
}
BOOL CMenu::DestroyMenu() {
  // Menus that list this one as a popup are not told, so their item should be removed before.
  m_data.reset();
  m_hMenu = nullptr;
  return TRUE;
}

static OrlMenuData::Item MakeItem(UINT flags, std::uintptr_t idOrPopup, LPCTSTR text) {
  OrlMenuData::Item it;
  it.flags = flags;
  // The same argument carries either a submenu's handle or a command id, and only MF_POPUP tells
  // which.
  if (flags & MF_POPUP) it.popup = reinterpret_cast<HMENU>(idOrPopup);
  else it.id = static_cast<UINT>(idOrPopup);
  // A separator never keeps a text, and a null text leaves the item's text empty.
  if (text && !(flags & MF_SEPARATOR)) it.text = text;
  return it;
}

static int FindItem(const OrlMenuData* d, UINT item, UINT flags) {
  if (!d) return -1;
  // By position any item can be found; by command only plain items of this menu, not those of its
  // submenus, and the first wins among duplicates. With items Open (10), a separator and Save
  // (11), command 11 gives index 2, position 1 gives the separator and position 3 gives -1.
  if (flags & MF_BYPOSITION) return item < d->items.size() ? static_cast<int>(item) : -1;
  for (size_t i = 0; i < d->items.size(); ++i)
    if (!(d->items[i].flags & (MF_POPUP | MF_SEPARATOR)) && d->items[i].id == item) return static_cast<int>(i);
  return -1;
}

BOOL CMenu::AppendMenu(UINT flags, std::uintptr_t idOrPopup, LPCTSTR text) {
  if (!m_data) return FALSE;
  m_data->items.push_back(MakeItem(flags, idOrPopup, text));
  return TRUE;
}
BOOL CMenu::InsertMenu(UINT position, UINT flags, std::uintptr_t idOrPopup, LPCTSTR text) {
  if (!m_data) return FALSE;
  int at = FindItem(m_data.get(), position, flags);
  // MF_BYPOSITION says how to find the place and is no property of the item, so it is not stored.
  auto item = MakeItem(flags & ~MF_BYPOSITION, idOrPopup, text);
  // The new item goes before the one found; when none is found it is added at the end and the call
  // still succeeds.
  if (at < 0) m_data->items.push_back(item);
  else m_data->items.insert(m_data->items.begin() + at, item);
  return TRUE;
}
BOOL CMenu::ModifyMenu(UINT position, UINT flags, std::uintptr_t idOrPopup, LPCTSTR text) {
  // FindItem also returns -1 when there is no data, so this one test covers a menu not yet
  // created.
  int at = FindItem(m_data.get(), position, flags);
  if (at < 0) return FALSE;
  // The whole item is replaced, so a check mark or grayed state survives only if `flags` names it
  // again.
  m_data->items[static_cast<size_t>(at)] = MakeItem(flags & ~MF_BYPOSITION, idOrPopup, text);
  return TRUE;
}
BOOL CMenu::RemoveMenu(UINT position, UINT flags) {
  int at = FindItem(m_data.get(), position, flags);
  if (at < 0) return FALSE;
  // Later items move up by one position. A removed popup's menu is not destroyed.
  m_data->items.erase(m_data->items.begin() + at);
  return TRUE;
}
UINT CMenu::EnableMenuItem(UINT item, UINT flags) {
  int at = FindItem(m_data.get(), item, flags);
  if (at < 0) return 0xFFFFFFFFu;
  UINT& f = m_data->items[static_cast<size_t>(at)].flags;
  UINT old = f & (MF_GRAYED | MF_DISABLED);
  // Only the two state bits are exchanged: a grayed item given flags without them becomes enabled,
  // and MF_GRAYED is returned as its former state.
  f = (f & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return old;
}
UINT CMenu::CheckMenuItem(UINT item, UINT flags) {
  int at = FindItem(m_data.get(), item, flags);
  if (at < 0) return 0xFFFFFFFFu;
  UINT& f = m_data->items[static_cast<size_t>(at)].flags;
  // Returns the former check state, so a caller can put it back later.
  UINT old = f & MF_CHECKED;
  f = (f & ~MF_CHECKED) | (flags & MF_CHECKED);
  return old;
}
UINT CMenu::GetMenuState(UINT item, UINT flags) const {
  int at = FindItem(m_data.get(), item, flags);
  // These are the flags as stored, including MF_POPUP or MF_SEPARATOR; all bits set means not
  // found.
  return at < 0 ? 0xFFFFFFFFu : m_data->items[static_cast<size_t>(at)].flags;
}
int CMenu::GetMenuItemCount() const { return m_data ? static_cast<int>(m_data->items.size()) : -1; }
UINT CMenu::GetMenuItemID(int position) const {
  if (!m_data || position < 0 || position >= static_cast<int>(m_data->items.size())) return 0xFFFFFFFFu;
  const auto& it = m_data->items[static_cast<size_t>(position)];
  // A popup has no command id and answers like a bad position, while a separator answers 0.
  if (it.flags & MF_POPUP) return 0xFFFFFFFFu;
  return (it.flags & MF_SEPARATOR) ? 0 : it.id;
}
int CMenu::GetMenuString(UINT item, CString& text, UINT flags) const {
  std::string s;
  int n = GetMenuString(item, s, flags);
  text = CString(std::move(s));
  return n;
}
int CMenu::GetMenuString(UINT item, std::string& text, UINT flags) const {
  int at = FindItem(m_data.get(), item, flags);
  // An item not found and one without text both give an empty string and 0. The text comes back as
  // set, with '&' and tab: "&Close\tAlt+F4" has length 13.
  text = at < 0 ? std::string() : m_data->items[static_cast<size_t>(at)].text;
  return static_cast<int>(text.size());
}
CMenu* CMenu::GetSubMenu(int position) const {
  if (!m_data || position < 0 || position >= static_cast<int>(m_data->items.size())) return nullptr;
  // An item that opens no submenu has a null handle, which FromHandle turns into a null pointer.
  return FromHandle(m_data->items[static_cast<size_t>(position)].popup);
}
// Reads the owner from the data itself, so the handle must belong to a menu that still exists.
CMenu* CMenu::FromHandle(HMENU h) { return h ? h->owner : nullptr; }
