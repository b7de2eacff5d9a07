// The folder combo and file list selector (CPathSelDCFL in dialog_items.h).
#include "outside/tesmor/dialog_items.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string_view>

#include "fontfiles/cha_table.h"
#include "outside/tesmor/dialog_items_shared.h"
#include "platform/core/paths.h"
#include "platform/gui/app.h"
#include "platform/gui/dialog.h"
#include "platform/gui/filedlg.h"
#include "platform/gui/msgbox.h"

using namespace orl::tesmor::items;

// ---- CPathSelDCFL ---------------------------------------------------------------------

namespace {
// Keeps one current directory (m_dir) and the bare names picked in it (m_picked), and shows them
// in a folder combo and a file list. Handlers for the controls change this state; refresh() then
// checks the picks against the disk and rebuilds both controls from it. In the other direction,
// take_list_selection() reads the highlighted rows back into m_picked. Paths are formed by plain
// joining of m_dir and a name, so m_dir must end with a separator. remember_dir() records the
// directory in the recent list and under the current filter, so it runs after m_dir is set.
constexpr const char* kParentEntry = "[..]";
// Brackets mark the directory rows that refresh() adds. The size test wants at least one character
// between them: "[a]" passes, "[]" does not.
bool is_dir_entry(const std::string& s) { return s.size() > 2 && s.front() == '[' && s.back() == ']'; }
}  // namespace

CPathSelDCFL::CPathSelDCFL(CWnd* dlg, int dirComboId, int fileListId, int nameId, int mode, const char* dir,
                           CFileFilter* filter)
    : CPathSelector(dlg, mode, dir, filter), m_dirId(dirComboId), m_listId(fileListId), m_nameId(nameId) {
  if (!is_dir(m_dir.str())) m_dir = Tesmor::GetPersonalPath("");
  remember_dir();
  refresh();
}

void CPathSelDCFL::remember_dir() {
  const std::string d = m_dir.str();
  // Erasing the old entry before inserting at the front keeps the list free of duplicates, newest
  // first, so the cut to 16 drops the oldest.
  m_recent.erase(std::remove(m_recent.begin(), m_recent.end(), d), m_recent.end());
  m_recent.insert(m_recent.begin(), d);
  if (m_recent.size() > 16) m_recent.resize(16);
  if (m_pFilter) {
    const int i = m_pFilter->GetFltIndex();
    // Filter indexes count from 1, slots from 0. With index 3 and an empty table, the table grows
    // to three slots and slot 2 gets the directory; slots 0 and 1 stay empty, which GetFltPath()
    // takes as not set.
    if (i >= 1) {
      if (static_cast<int>(m_fltDirs.size()) < i) m_fltDirs.resize(static_cast<std::size_t>(i));
      m_fltDirs[static_cast<std::size_t>(i - 1)] = d;
    }
  }
}

CString CPathSelDCFL::GetFltPath(int index) const {
  if (index >= 1 && index <= static_cast<int>(m_fltDirs.size()) && !m_fltDirs[static_cast<std::size_t>(index - 1)].empty())
    return CString(m_fltDirs[static_cast<std::size_t>(index - 1)]);
  return m_dir;
}

void CPathSelDCFL::SetDirectory(const char* dir) {
  std::string d = with_sep(dir ? dir : "");
  // A null or missing directory changes nothing: null becomes an empty string, which is_dir()
  // refuses.
  if (!is_dir(d)) return;
  // Picks are names without a path, so under another directory they would point at different
  // files. Setting the same directory again keeps them.
  if (d != m_dir.str()) m_picked.clear();
  m_dir = d;
  remember_dir();
  refresh();
}

std::vector<std::string> CPathSelDCFL::selection() const {
  std::vector<std::string> out;
  // In this mode the disk is read anew and m_picked is ignored. The paths come in the order
  // readdir gives, not sorted as in the list, and subdirectories are not entered.
  if (m_mode & kSelAllFiles) {
    if (DIR* d = ::opendir(m_dir.GetString())) {
      while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name, full = m_dir.str() + name;
        if (name != "." && name != ".." && is_file(full) && (!m_pFilter || m_pFilter->Matches(name.c_str())))
          out.push_back(full);
      }
      ::closedir(d);
    }
    return out;
  }
  // A picked file that went away since it was picked stays selected until
  // the list is shown anew, so that the batch names it as missing.
  for (const std::string& n : m_picked) out.push_back(m_dir.str() + n);
  return out;
}

// Tries the typed name first, then a single selected file outside multi-file mode, and otherwise
// returns the directory itself.
CString CPathSelDCFL::SaveGetPath() const {
  if (m_dir.IsEmpty()) return CString();
  std::string name;
  if (CWnd* e = Control(m_nameId)) e->GetWindowText(name);
  // For a name of blanks alone, the search returns npos and everything is erased; the next line
  // then gets npos + 1, which is 0, and erases nothing more.
  name.erase(0, name.find_first_not_of(' '));
  name.erase(name.find_last_not_of(' ') + 1);
  if (!name.empty() && name.find_first_of("/\\") == std::string::npos) {
    const std::string full = m_dir.str() + name;
    // With kSelNewName the file need not exist yet; otherwise a typed name counts if it names a
    // regular file.
    if ((m_mode & kSelNewName) || is_file(full)) return CString(full);
  }
  std::vector<std::string> s = SelectedPaths();
  if (s.size() == 1 && !(m_mode & kSelMultiFile)) return CString(s.front());
  return m_dir;
}

void CPathSelDCFL::refresh() {
  // Drop picks of files that went away, and of all but one without the
  // multi-file mode.
  std::vector<std::string> kept;
  for (const std::string& n : m_picked)
    if (is_file(m_dir.str() + n)) kept.push_back(n);
  if (!(m_mode & kSelMultiFile) && kept.size() > 1) kept.resize(1);
  m_picked = kept;

  if (auto* cb = static_cast<CComboBox*>(Control(m_dirId))) {
    cb->ResetContent();
    for (std::size_t i = 0; i < m_recent.size(); ++i) cb->InsertString(static_cast<int>(i), m_recent[i].c_str());
    cb->SetCurSel(cb->FindStringExact(-1, m_dir));
    if (cb->GetCurSel() < 0) cb->SetWindowText(m_dir);
  }
  auto* lv = static_cast<CListCtrl*>(Control(m_listId));
  if (!lv) return;
  lv->DeleteAllItems();
  // A width of zero or less is taken to mean that the column is not there yet, so repeated
  // refreshes do not add another.
  if (lv->GetColumnWidth(0) <= 0) lv->InsertColumn(0, "Name");
  std::vector<std::string> files, dirs;
  if (DIR* d = ::opendir(m_dir.GetString())) {
    while (dirent* e = ::readdir(d)) {
      std::string name = e->d_name, full = m_dir.str() + name;
      if (name == "." || name == "..") continue;
      if (is_dir(full)) {
        if ((m_mode & kSelDirectories) && name[0] != '.') dirs.push_back("[" + name + "]");
      } else if (is_file(full) && (!m_pFilter || m_pFilter->Matches(name.c_str()))) {
        files.push_back(name);
      }
    }
    ::closedir(d);
  }
  std::sort(files.begin(), files.end(), less_alpha);
  std::sort(dirs.begin(), dirs.end(), less_alpha);
  // Inserted after the sort so that it stays on top. The root has no parent to go to.
  if ((m_mode & kSelDirectories) && m_dir.str() != "/") dirs.insert(dirs.begin(), kParentEntry);
  int row = 0;
  for (const std::string& dname : dirs) lv->InsertItem(row++, dname.c_str());
  for (const std::string& f : files) {
    int r = lv->InsertItem(row++, f.c_str());
    const bool picked = (m_mode & kSelAllFiles) ||
                        std::find(m_picked.begin(), m_picked.end(), f) != m_picked.end();
    if (picked) lv->SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
  }
}

// The list is the source here: m_picked is rebuilt from the highlighted rows, leaving out
// directory rows.
void CPathSelDCFL::take_list_selection() {
  auto* lv = static_cast<CListCtrl*>(Control(m_listId));
  if (!lv) return;
  m_picked.clear();
  for (int i = 0; i < lv->GetItemCount(); ++i) {
    if (!(lv->GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED)) continue;
    std::string text = lv->GetItemText(i, 0);
    if (!is_dir_entry(text)) m_picked.push_back(text);
  }
  if (!(m_mode & kSelMultiFile) && m_picked.size() > 1) m_picked.resize(1);
  if ((m_mode & kSelNameFollows) && m_picked.size() == 1)
    if (CWnd* e = Control(m_nameId)) e->SetWindowText(m_picked.front().c_str());
}

void CPathSelDCFL::OnSelendokComboDir() {
  auto* cb = static_cast<CComboBox*>(Control(m_dirId));
  if (!cb) return;
  int sel = cb->GetCurSel();
  if (sel < 0) return;
  std::string text;
  cb->GetLBText(sel, text);
  SetDirectory(text.c_str());
}

void CPathSelDCFL::OnKillFocusComboDir() {
  CWnd* cb = Control(m_dirId);
  if (!cb) return;
  std::string text;
  cb->GetWindowText(text);
  // The separator is added before comparing, so "/home/a" typed over "/home/a/" counts as
  // unchanged.
  if (text.empty() || with_sep(text) == m_dir.str()) return;
  if (is_dir(text)) {
    SetDirectory(text.c_str());
  } else {
    std::string msg = "\"" + text + "\" is no directory.";
    AfxMessageBox(msg.c_str(), MB_OK | MB_ICONEXCLAMATION);
    // Puts the current directory back into the combo in place of the refused text.
    refresh();
  }
}

void CPathSelDCFL::OnClickListFile() { take_list_selection(); }

void CPathSelDCFL::OnDblclkListFile() {
  auto* lv = static_cast<CListCtrl*>(Control(m_listId));
  if (!lv) return;
  const int i = lv->GetNextItem(-1, LVNI_FOCUSED) >= 0 ? lv->GetNextItem(-1, LVNI_FOCUSED)
                                                       : lv->GetNextItem(-1, LVNI_SELECTED);
  std::string text = i >= 0 ? lv->GetItemText(i, 0) : std::string();
  if (is_dir_entry(text)) {
    std::string d = m_dir.str();
    if (text == kParentEntry) {
      // The trailing separator must go first, or dir_of() would return the same directory:
      // "/home/a/" becomes "/home/a", then "/home/".
      d.pop_back();
      d = dir_of(d);
    } else {
      d += text.substr(1, text.size() - 2);
    }
    if (!d.empty()) SetDirectory(d.c_str());
    return;
  }
  take_list_selection();
}

void CPathSelDCFL::OnSelendokComboFlt() {
  m_picked.clear();
  const int i = m_pFilter ? m_pFilter->GetFltIndex() : 0;
  // Goes back to the directory last used with this filter if it still exists; otherwise the
  // current one stays and is recorded for the filter.
  if (i >= 1 && i <= static_cast<int>(m_fltDirs.size()) && is_dir(m_fltDirs[static_cast<std::size_t>(i - 1)]))
    m_dir = m_fltDirs[static_cast<std::size_t>(i - 1)];
  remember_dir();
  refresh();
}

void CPathSelDCFL::OnButtonBrowse() {
  char name[MAX_PATH] = {};
  BROWSEINFO bi;
  bi.hwndOwner = m_pDlg ? m_pDlg->GetSafeHwnd() : nullptr;
  bi.pszDisplayName = name;
  bi.lpszTitle = "Choose a directory";
  bi.ulFlags = BIF_RETURNONLYFSDIRS;
  // The browse starts in the directory the combo shows.
  ITEMIDLIST start{m_dir.str()};
  bi.pidlRoot = &start;
  LPITEMIDLIST id = SHBrowseForFolder(&bi);
  if (!id) return;
  char path[MAX_PATH] = {};
  if (SHGetPathFromIDList(id, path)) SetDirectory(path);
  // The id list returned by the shell belongs to the caller, so it is freed even when no path
  // comes out of it.
  CoTaskMemFree(id);
}

void CPathSelDCFL::OnButtonAddFile(const char* path, int update) {
  if (!path || !is_file(path)) return;
  const std::string d = dir_of(path), n = name_of(path);
  // Picks share one directory, so a file from elsewhere moves the selector there and drops the
  // earlier picks.
  if (with_sep(d) != m_dir.str()) {
    m_dir = with_sep(d);
    m_picked.clear();
    remember_dir();
  }
  if (!(m_mode & kSelMultiFile)) m_picked.clear();
  if (std::find(m_picked.begin(), m_picked.end(), n) == m_picked.end()) m_picked.push_back(n);
  if (update) refresh();
}

void CPathSelDCFL::OnDropAddFiles(HDROP drop, int update) {
  // Passing 0 puts off the redraw until all files are added. Dropping "/a/1" and then "/b/2"
  // leaves just "2" picked, in "/b/".
  for (const std::string& p : drop_paths(drop)) OnButtonAddFile(p.c_str(), 0);
  if (update) refresh();
}

// Starts from the rows highlighted now. A `what` of -1 keeps these, 1 with a path takes out that
// file's name, and other values clear the picks.
void CPathSelDCFL::OnButtonRemove(int what, const char* path, int update) {
  take_list_selection();
  std::vector<std::string> keep;
  if (what == -1) keep = m_picked;  // the others are not picked anyway
  if (what == 1 && path) {
    keep = m_picked;
    keep.erase(std::remove(keep.begin(), keep.end(), name_of(path)), keep.end());
  }
  m_picked = keep;
  if (update) refresh();
}

void CPathSelDCFL::OnButtonSelectAll() {
  if (!(m_mode & kSelMultiFile)) return;
  auto* lv = static_cast<CListCtrl*>(Control(m_listId));
  m_picked.clear();
  if (lv) {
    // Picks come from the rows shown, so files hidden by the filter are not included.
    for (int i = 0; i < lv->GetItemCount(); ++i) {
      std::string text = lv->GetItemText(i, 0);
      if (!is_dir_entry(text)) m_picked.push_back(text);
    }
  }
  refresh();
}

void CPathSelDCFL::OnButtonSelectNon() {
  m_picked.clear();
  refresh();
}

void CPathSelDCFL::Serialize(CWRXArchive& ar) {
  if (ar.IsStoring()) {
    ar << "Directory" << m_dir;
    store_list(ar, "FltDirs", "FltDir_%d", m_fltDirs);
    // Without kSelKeepSelection an empty list is stored, so its count of 0 makes the next load
    // start without picks.
    store_list(ar, "Picked", "Picked_%d", (m_mode & kSelKeepSelection) ? m_picked : std::vector<std::string>{});
    return;
  }
  CString dir = m_dir;
  ar >> "Directory" >> dir;
  std::vector<std::string> flt = load_list(ar, "FltDirs", "FltDir_%d", 64);
  if (!flt.empty()) m_fltDirs = flt;
  if (is_dir(dir.str())) {
    m_dir = with_sep(dir.str());
    remember_dir();
  }
  // Read after the directory is settled, because refresh() checks the names against m_dir and
  // drops those no longer there.
  m_picked = load_list(ar, "Picked", "Picked_%d", 10000);
  refresh();
}
