// Update handlers, menu resources and accelerators (cmdui.h).
#include "platform/gui/cmdui.h"

#include <QGuiApplication>
#include <QKeySequence>
#include <cctype>
#include <map>
#include <memory>

#include "platform/gui/app.h"
#include "platform/gui/wnd_internal.h"

// ------------------------------------------------------------ CCmdUI
void CCmdUI::Enable(BOOL on) {
  if (m_pMenu) {
    m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
  } else if (m_pOther) {
    m_pOther->EnableWindow(on);
  }
  // Tells DoUpdate that the state has been decided, so that it does not apply its own default.
  m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int check) {
  // Only menu items are handled here; for an item with m_pOther the call does nothing unless a
  // derived class overrides it.
  if (m_pMenu) m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
}

void CCmdUI::SetText(LPCTSTR text) {
  if (m_pMenu) {
    // ModifyMenu sets the flags anew along with the text, so the grey and check state is read
    // first and passed back in; otherwise a new text would reset them.
    UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
    m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | state, m_nID, text);
  } else if (m_pOther) {
    m_pOther->SetWindowText(text);
  }
}

// Asks the target's route for an update handler first, then the application. If neither has one,
// the item's state follows from whether a command handler can be found the same way. An id of 0,
// as separators have, is skipped.
BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler) {
  if (!target || m_nID == 0) return FALSE;
  m_bEnableChanged = FALSE;
  CCmdTarget* app = AfxGetThread();
  // When the target is itself the application object, this keeps it from being asked twice.
  if (app == target) app = nullptr;
  BOOL handled = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
  if (!handled && app) handled = app->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
  // System commands (0xF000 and up) are the window manager's; never greyed.
  if (!handled && disableIfNoHandler && !m_bEnableChanged && m_nID < 0xF000) {
    int probe = 0;
    BOOL exists = target->OnCmdMsg(m_nID, CN_COMMAND, nullptr, &probe);
    if (!exists && app) exists = app->OnCmdMsg(m_nID, CN_COMMAND, nullptr, &probe);
    // Works in both directions: an item greyed earlier is enabled again once a command handler is
    // found.
    Enable(exists);
  }
  return handled;
}

// ------------------------------------------------------------ menu resources
namespace orl::res {

namespace {
std::map<UINT, std::vector<MenuItemTemplate>>& Menus() {
  // A function-local static is built on first use, so menus can be registered from static
  // initialisers of other source files in any order.
  static std::map<UINT, std::vector<MenuItemTemplate>> m;
  return m;
}
}  // namespace

MenuItemTemplate MenuItem(std::string text, UINT id, UINT flags) {
  // MF_POPUP is masked out because BuildMenu tests that flag first and would turn a plain item
  // into an empty submenu.
  return MenuItemTemplate{std::move(text), id, flags & ~MF_POPUP, {}};
}
MenuItemTemplate Separator() { return MenuItemTemplate{"", 0, MF_SEPARATOR, {}}; }
MenuItemTemplate Popup(std::string text, std::vector<MenuItemTemplate> items) {
  return MenuItemTemplate{std::move(text), 0, MF_POPUP, std::move(items)};
}
// Registering an id again replaces its template. Pointers from FindMenu stay valid, since map
// nodes do not move, but then show the new items.
void AddMenu(UINT id, std::vector<MenuItemTemplate> bar) { Menus()[id] = std::move(bar); }
const std::vector<MenuItemTemplate>* FindMenu(UINT id) {
  auto it = Menus().find(id);
  return it == Menus().end() ? nullptr : &it->second;
}

}  // namespace orl::res

struct OrlAccelTable {
  std::vector<ACCEL> entries;
};

namespace orl::res {
namespace {
// The tables are held by pointer because their addresses serve as HACCEL handles.
std::map<UINT, std::unique_ptr<OrlAccelTable>>& Accels() {
  static std::map<UINT, std::unique_ptr<OrlAccelTable>> m;
  return m;
}
}  // namespace
void AddAccelerators(UINT id, std::vector<ACCEL> entries) {
  auto& slot = Accels()[id];
  if (!slot) slot = std::make_unique<OrlAccelTable>();
  slot->entries = std::move(entries);  // the handle stays valid
}
HACCEL FindAccelerators(UINT id) {
  auto it = Accels().find(id);
  return it == Accels().end() ? nullptr : it->second.get();
}
}  // namespace orl::res

namespace orl::gui {

namespace {
// Popups of loaded menus: they live as long as the program, as the menus
// of its windows do.
std::vector<std::unique_ptr<CMenu>>& LoadedPopups() {
  static std::vector<std::unique_ptr<CMenu>> popups;
  return popups;
}
}  // namespace

// Appends to whatever the menu already holds. Popups are built depth first, so a submenu is
// complete before its handle is attached to the parent.
void BuildMenu(CMenu& menu, const std::vector<orl::res::MenuItemTemplate>& items) {
  for (const auto& it : items) {
    if (it.flags & MF_POPUP) {
      auto sub = std::make_unique<CMenu>();
      sub->CreatePopupMenu();
      BuildMenu(*sub, it.items);
      menu.AppendMenu(MF_POPUP | (it.flags & ~MF_POPUP), reinterpret_cast<std::uintptr_t>(sub->m_hMenu),
                      it.text.c_str());
      // The parent is given only the handle, so the CMenu object is kept here to outlive this
      // call.
      LoadedPopups().push_back(std::move(sub));
    } else if (it.flags & MF_SEPARATOR) {
      menu.AppendMenu(MF_SEPARATOR);
    } else {
      menu.AppendMenu(MF_STRING | it.flags, it.id, it.text.c_str());
    }
  }
}

}  // namespace orl::gui

BOOL CMenu::LoadMenu(UINT id) {
  const auto* tpl = orl::res::FindMenu(id);
  if (!tpl) return FALSE;
  // Done only after the template was found, so an unknown id leaves the present menu untouched.
  if (m_hMenu) DestroyMenu();
  CreateMenu();
  orl::gui::BuildMenu(*this, *tpl);
  return TRUE;
}

// ------------------------------------------------------------ accelerators
HACCEL LoadAccelerators(HINSTANCE, LPCTSTR name) {
  // The name must be an integer id cast to a pointer; a real string gives null.
  if (!IS_INTRESOURCE(name)) return nullptr;
  return orl::res::FindAccelerators(static_cast<UINT>(reinterpret_cast<std::uintptr_t>(name)));
}

// Frees nothing: the registry owns the table, and other callers may hold the same handle.
BOOL DestroyAcceleratorTable(HACCEL table) { return table != nullptr; }

int TranslateAccelerator(HWND wnd, HACCEL table, MSG* msg) {
  if (!table || !msg || !wnd) return 0;
  bool key = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
  bool chr = msg->message == WM_CHAR;
  if (!key && !chr) return 0;
  // Joins the modifiers Qt recorded from its events with those held down at this moment; a key
  // reported by either counts as pressed.
  Qt::KeyboardModifiers m = QGuiApplication::keyboardModifiers() | QGuiApplication::queryKeyboardModifiers();
  BYTE state = static_cast<BYTE>(((m & Qt::ShiftModifier) ? FSHIFT : 0) | ((m & Qt::ControlModifier) ? FCONTROL : 0) |
                                 ((m & Qt::AltModifier) ? FALT : 0));
  for (const ACCEL& a : table->entries) {
    bool virt = (a.fVirt & FVIRTKEY) != 0;
    // Key messages match only virtual-key entries and WM_CHAR only character entries. The first
    // entry that fits wins.
    if (virt != key || a.key != msg->wParam) continue;
    // The state must be equal, not just contained: an entry with FVIRTKEY | FCONTROL masks to
    // 0x08, which Ctrl+O meets, while Ctrl+Shift+O gives 0x0C and is passed over. Character
    // entries skip this test.
    if (virt && (a.fVirt & (FSHIFT | FCONTROL | FALT)) != state) continue;
    ::SendMessage(wnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
    return 1;
  }
  return 0;
}

// ------------------------------------------------------------ item labels
std::string orl::gui::MenuItemLabel(const std::string& text) {
  const std::size_t tab = text.rfind('\t');
  // No tab, or nothing after it, means there is no key to rewrite.
  if (tab == std::string::npos || tab + 1 >= text.size()) return text;
  const std::string keys = text.substr(tab + 1);
  // The parts between '+' signs, blanks and angle brackets dropped; a
  // trailing "++" is the key "+".
  std::string k;
  for (char c : keys)
    if (c != ' ' && c != '<' && c != '>') k += c;
  // Has to be cut off before splitting, as '+' is also the separator: "Ctrl++" becomes "Ctrl", and
  // the key "+" is added back as the last part.
  bool plusKey = k.size() >= 2 && k.compare(k.size() - 2, 2, "++") == 0;
  if (plusKey) k.resize(k.size() - 2);
  std::vector<std::string> parts;
  // The bound includes k.size() so that a trailing '+' yields an empty part: "Ctrl+" gives "Ctrl"
  // and "", and the text is then returned as written.
  for (std::size_t at = 0; at <= k.size();) {
    const std::size_t next = k.find('+', at);
    parts.push_back(k.substr(at, next == std::string::npos ? std::string::npos : next - at));
    if (next == std::string::npos) break;
    at = next + 1;
  }
  if (plusKey) parts.push_back("+");
  for (const std::string& p : parts)
    if (p.empty()) return text;
  if (parts.empty()) return text;
  std::string portable;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string p = parts[i];
    std::string lower;
    for (char c : p) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool last = i + 1 == parts.size();
    if (!last) {
      if (lower == "ctrl" || lower == "control") p = "Ctrl";
      else if (lower == "alt") p = "Alt";
      else if (lower == "shift") p = "Shift";
      else return text;  // not a modifier: not a shortcut
      portable += p + "+";
      continue;
    }
    // "KeyRight" is the key "Right".
    if (p.size() > 3 && lower.compare(0, 3, "key") == 0) p = p.substr(3);
    portable += p;
  }
  // Parsing the portable spelling and printing the native one gives the platform's own form.
  // Anything that is not exactly one known key combination leaves the text unchanged.
  const QKeySequence seq = QKeySequence::fromString(QString::fromStdString(portable), QKeySequence::PortableText);
  if (seq.count() != 1 || seq[0].key() == Qt::Key_unknown) return text;
  return text.substr(0, tab + 1) + seq.toString(QKeySequence::NativeText).toStdString();
}
