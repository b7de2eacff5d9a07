/*
 * Holds the state behind dialog controls that choose file filters, character layouts and paths,
 * and keeps controls and state in step. User choices come in through the OnSelendok, OnClick and
 * OnButton handlers, which change member data; Update or refresh then writes that data back to the
 * control. The path classes share two parallel vectors, the paths and their selection marks, and
 * loops run over a sorted snapshot taken by LoopStart. Serialize stores the same state in an
 * archive and, on loading, passes it through checks before it is shown.
 */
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

// ---- CDialogItem -------------------------------------------------------------

CWnd* CDialogItem::Control(int id) const {
  // A negative id stands for a control the dialog does not have, and before the window exists
  // there is nothing to look up. Callers test for null and then work on their data alone.
  if (!m_pDlg || id < 0 || !m_pDlg->GetSafeHwnd()) return nullptr;
  return m_pDlg->GetDlgItem(id);
}

CWnd* Tesmor::GetWnd(CWnd* dlg, int id) {
  if (!dlg || id < 0 || !dlg->GetSafeHwnd()) return nullptr;
  return dlg->GetDlgItem(id);
}

// ---- CFileFilter ---------------------------------------------------------------

CFileFilter::CFileFilter(CWnd* dlg, int initialIndex, int count, const CString* patterns,
                         const CString* descriptions)
    : CDialogItem(dlg) {
  // With no descriptions the pattern doubles as its own description, so both vectors always have
  // the same length and one index serves both. A null pattern array leaves them empty.
  for (int i = 0; i < count && patterns; ++i) {
    m_patterns.push_back(patterns[i].str());
    m_descriptions.push_back(descriptions ? descriptions[i].str() : patterns[i].str());
  }
  // An index outside 0 to count - 1 falls back to the first filter.
  m_index = initialIndex >= 0 && initialIndex < count ? initialIndex : 0;
}

// The filter index is 1-based outside and 0-based in m_index: m_index 2 is reported as 3. A result
// of 0 means that there are no patterns at all.
int CFileFilter::GetFltIndex() const { return m_patterns.empty() ? 0 : m_index + 1; }

void CFileFilter::SetFltIndex(int index) {
  // An index out of range is ignored and the current filter stays, which also covers a stored
  // index that no longer fits the list of patterns.
  if (index >= 1 && index <= GetCount()) m_index = index - 1;
}

// Splits one pattern entry at the semicolons and trims blanks around each part. "*.ttf;
// *.otf;TEXT" gives "*.ttf" and "*.otf"; the last part is dropped as a file type.
std::vector<std::string> CFileFilter::GetMasks(int index) const {
  std::vector<std::string> out;
  if (index < 1 || index > GetCount()) return out;
  std::stringstream in(m_patterns[static_cast<std::size_t>(index - 1)]);
  for (std::string m; std::getline(in, m, ';');) {
    // For a part made only of blanks the first erase empties the string, and the second then
    // starts at npos + 1, which is 0, so the part ends up empty and is skipped below.
    m.erase(0, m.find_first_not_of(' '));
    m.erase(m.find_last_not_of(' ') + 1);
    // Four letters without a wildcard or dot: a Macintosh file type.
    const bool mac_type = m.size() == 4 && m.find_first_of("*?.") == std::string::npos;
    if (!m.empty() && !mac_type) out.push_back(m);
  }
  return out;
}

std::vector<std::string> CFileFilter::GetMasks() const {
  std::vector<std::string> m = GetMasks(GetFltIndex());
  // A filter without usable masks lets every file through instead of none, so callers always get
  // at least one mask.
  if (m.empty()) m.push_back("*");
  return m;
}

CString CFileFilter::GetDescription(int index) const {
  return index >= 1 && index <= GetCount() ? CString(m_descriptions[static_cast<std::size_t>(index - 1)]) : CString();
}

bool CFileFilter::Matches(const char* fileName) const {
  // "*.*" is accepted before the wildcard test so that names without a dot match too, as is usual
  // in Windows file dialogs.
  for (const std::string& m : GetMasks())
    if (m == "*.*" || wildcard(m.c_str(), fileName)) return true;
  return false;
}

void CFileFilter::Serialize(CWRXArchive& ar) {
  int index = GetFltIndex();
  if (ar.IsStoring()) {
    ar << "FltIndex" << index;
  } else {
    ar >> "FltIndex" >> index;
    SetFltIndex(index);
  }
}

CFileFltCombo::CFileFltCombo(CWnd* dlg, int comboId, int initialIndex, int count, const CString* patterns,
                             const CString* descriptions)
    : CFileFilter(dlg, initialIndex, count, patterns, descriptions), m_comboId(comboId) {
  // Must run after m_comboId is set, since Update finds the combo through it.
  Update(0);
}

CComboBox* CFileFltCombo::Combo() const { return static_cast<CComboBox*>(Control(m_comboId)); }

int CFileFltCombo::GetFltIndex() const { return CFileFilter::GetFltIndex(); }

void CFileFltCombo::SetFltIndex(int index) {
  CFileFilter::SetFltIndex(index);
  // Selects m_index and not the argument: if the base class refused the index, the combo goes back
  // to the filter still in force.
  if (CComboBox* cb = Combo(); cb && GetCount() > 0) cb->SetCurSel(m_index);
}

void CFileFltCombo::OnSelendokComboFlt() {
  if (CComboBox* cb = Combo()) {
    int sel = cb->GetCurSel();
    // The row number is taken as the filter index directly, which holds because Update inserts the
    // descriptions in their own order.
    if (sel >= 0 && sel < GetCount()) m_index = sel;
  }
}

void CFileFltCombo::Update(int) {
  CComboBox* cb = Combo();
  if (!cb) return;
  cb->ResetContent();
  // Entries in their own order, whatever the combo's sort style.
  for (std::size_t i = 0; i < m_descriptions.size(); ++i)
    cb->InsertString(static_cast<int>(i), m_descriptions[i].c_str());
  if (GetCount() > 0) cb->SetCurSel(m_index);
}

void CFileFltCombo::Serialize(CWRXArchive& ar) {
  CFileFilter::Serialize(ar);
  if (!ar.IsStoring()) Update(0);
}

// ---- CLayoutSelector ---------------------------------------------------------------

CLayoutSelector::CLayoutSelector(CWnd* dlg, int layoutComboId, int keyComboId, const char* defaultPath,
                                 const char* defaultKey)
    : CDialogItem(dlg), m_layoutId(layoutComboId), m_keyId(keyComboId) {
  // The path comes before the key, because SetChaPath drops a key that the layout lacks. The
  // default key is set afterwards and is not checked against the layout.
  if (defaultPath && *defaultPath && is_file(defaultPath)) SetChaPath(defaultPath);
  if (defaultKey && *defaultKey) SetEncodingKey(defaultKey);
  Update(0);
}

void CLayoutSelector::read_keys() {
  // Cleared first, so that an empty path or a file that cannot be read leaves no keys of the
  // previous layout behind.
  m_keys.clear();
  if (m_path.IsEmpty()) return;
  ChaTable t;
  ChaInit(&t);
  // ChaRead returns 0 on success. The names are copied into m_keys because the table is freed at
  // the end, on both the success and the failure path.
  if (ChaRead(m_path, &t) == 0) {
    for (int i = 0; i < t.sNoOfKeys && t.pChaColomn; ++i)
      if (const char* name = t.pChaColomn[i].name) m_keys.emplace_back(name);
  }
  ChaFree(&t);
}

// Makes a layout current: it joins the list of known files if it is new there, its keys are read,
// and a key it does not have is emptied. If no keys could be read, the old key is kept.
void CLayoutSelector::SetChaPath(const char* path) {
  m_path = path ? path : "";
  if (!m_path.IsEmpty() &&
      std::find(m_files.begin(), m_files.end(), m_path.str()) == m_files.end())
    m_files.push_back(m_path.str());
  read_keys();
  if (!m_keys.empty() && !m_key.IsEmpty() &&
      std::none_of(m_keys.begin(), m_keys.end(), [&](const std::string& k) { return k == m_key.str(); }))
    m_key.Empty();
}

void CLayoutSelector::SetEncodingKey(const char* key) { m_key = key ? key : ""; }

// Takes over the data but not the dialog or the control ids, so Update shows the copied state in
// this object's own combos. The keys are copied too, so the layout file is not read again.
void CLayoutSelector::Copy(const CLayoutSelector& other) {
  m_path = other.m_path;
  m_key = other.m_key;
  m_files = other.m_files;
  m_keys = other.m_keys;
  Update(0);
}

void CLayoutSelector::OnSelendokComboCha() {
  if (auto* cb = static_cast<CComboBox*>(Control(m_layoutId))) {
    int sel = cb->GetCurSel();
    if (sel >= 0) {
      std::string text;
      // The text is fetched into a local string first, as Update empties the combo and fills it
      // again.
      cb->GetLBText(sel, text);
      SetChaPath(text.c_str());
      Update(0);
    }
  }
}

void CLayoutSelector::OnSelendokComboKey() {
  if (auto* cb = static_cast<CComboBox*>(Control(m_keyId))) {
    int sel = cb->GetCurSel();
    if (sel >= 0) {
      std::string text;
      cb->GetLBText(sel, text);
      m_key = text;
    }
  }
}

void CLayoutSelector::OnButtonBrowse() {
  CFileDialog dlg(TRUE, "cha", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                  "Character layouts (*.cha)|*.cha|All files (*.*)|*||", m_pDlg);
  // The dialog structure holds only a pointer to the directory, so the string has to live until
  // DoModal returns.
  std::string dir = m_path.IsEmpty() ? Tesmor::GetExePath("").str() : dir_of(m_path.str());
  dlg.m_ofn.lpstrInitialDir = dir.c_str();
  if (dlg.DoModal() != IDOK) return;
  // A result of 1 rejects the file; the message is shown and the current layout stays as it was.
  if (Tesmor::CheckChaFile(dlg.GetPathName().c_str(), "") == 1) {
    std::string msg = "\"" + dlg.GetPathName() + "\" is no character layout file.";
    AfxMessageBox(msg.c_str(), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  SetChaPath(dlg.GetPathName().c_str());
  Update(0);
}

void CLayoutSelector::OnButtonRemove(int what) {
  // Only the value 1 removes anything, and only from the list; the file on disk is not touched.
  // With files a and b and a current, b becomes current; after the last one the path is empty.
  if (what != 1 || m_path.IsEmpty()) return;
  m_files.erase(std::remove(m_files.begin(), m_files.end(), m_path.str()), m_files.end());
  m_path = m_files.empty() ? CString() : CString(m_files.front());
  read_keys();
  Update(0);
}

void CLayoutSelector::Serialize(CWRXArchive& ar) {
  if (ar.IsStoring()) {
    ar << "ChaPath" << m_path << "EncodingKey" << m_key;
    store_list(ar, "Files", "File_%d", m_files);
    return;
  }
  // The locals start with the current values and are applied only after the file list has been
  // loaded.
  CString path = m_path, key = m_key;
  ar >> "ChaPath" >> path >> "EncodingKey" >> key;
  std::vector<std::string> files = load_list(ar, "Files", "File_%d", 100);
  // An empty stored list keeps the files already known.
  if (!files.empty()) m_files = files;
  // The key has to be set before SetChaPath, which then empties it if the loaded layout does not
  // offer it. In the other order an unknown key would stay.
  m_key = key;
  SetChaPath(path);
  Update(0);
}

void CLayoutSelector::Update(int) {
  if (auto* cb = static_cast<CComboBox*>(Control(m_layoutId))) {
    cb->ResetContent();
    for (std::size_t i = 0; i < m_files.size(); ++i) cb->InsertString(static_cast<int>(i), m_files[i].c_str());
    // The search covers the whole list from the top. If the text is not found the result is -1,
    // which as a selection means no row.
    cb->SetCurSel(cb->FindStringExact(-1, m_path));
  }
  if (auto* cb = static_cast<CComboBox*>(Control(m_keyId))) {
    cb->ResetContent();
    for (std::size_t i = 0; i < m_keys.size(); ++i) cb->InsertString(static_cast<int>(i), m_keys[i].c_str());
    cb->SetCurSel(cb->FindStringExact(-1, m_key));
  }
}

// ---- CPathSelector ----------------------------------------------------------------

CPathSelector::CPathSelector(CWnd* dlg, int mode, const char* dir, CFileFilter* filter)
    : CDialogItem(dlg), m_mode(mode), m_dir(with_sep(dir ? dir : "")), m_pFilter(filter) {}

CPathSelector::~CPathSelector() = default;

void CPathSelector::AddMode(int bits, int update) {
  m_mode |= bits;
  if (update) refresh();
}

void CPathSelector::RmvMode(int bits, int update) {
  m_mode &= ~bits;
  if (update) refresh();
}

std::vector<std::string> CPathSelector::selection() const { return m_paths; }

// Gives the paths in the order that loops and list rows use. Sorting first brings equal paths
// together, which std::unique needs to drop repeats.
std::vector<std::string> CPathSelector::SelectedPaths() const {
  std::vector<std::string> s = selection();
  std::sort(s.begin(), s.end(), less_alpha);
  s.erase(std::unique(s.begin(), s.end()), s.end());
  return s;
}

int CPathSelector::LoopCount() const { return static_cast<int>(SelectedPaths().size()); }

// Takes a copy, so paths added or removed while the loop runs do not shift it. Call order:
// LoopStart, then LoopGetPath and LoopNext while LoopRun is true.
void CPathSelector::LoopStart() {
  m_loop = SelectedPaths();
  m_loopPos = 0;
}

BOOL CPathSelector::LoopRun() const { return m_loopPos < m_loop.size(); }

CString CPathSelector::LoopGetPath() const { return LoopRun() ? CString(m_loop[m_loopPos]) : CString(); }

void CPathSelector::LoopNext() {
  if (m_loopPos < m_loop.size()) ++m_loopPos;
}

CString CPathSelector::SaveGetPath() const {
  std::vector<std::string> s = SelectedPaths();
  // A single path is offered as the target only when the selector is not in multi-file mode; with
  // several paths or none the directory is returned.
  if (s.size() == 1 && !(m_mode & kSelMultiFile)) return CString(s.front());
  return m_dir;
}

CString CPathSelector::OpenGetPath() const {
  std::vector<std::string> s = SelectedPaths();
  return s.empty() ? CString() : CString(s.front());
}

void CPathSelector::SetDirectory(const char* dir) {
  m_dir = with_sep(dir ? dir : "");
  refresh();
}

void CPathSelector::add_path(const std::string& path) {
  if (path.empty()) return;
  for (const std::string& p : m_paths)
    if (p == path) return;
  // A selector that holds one file replaces its path instead of adding to it. Marks are cleared
  // and pushed together with the paths, since m_selected[i] must belong to m_paths[i].
  if (!collects_several()) {
    m_paths.clear();
    m_selected.clear();
  }
  m_paths.push_back(path);
  m_selected.push_back(false);
}

void CPathSelector::OnButtonAddFile(const char* path, int update) {
  if (path) add_path(path);
  if (update) refresh();
}

void CPathSelector::OnButtonAddFiles(CPathSelector* source, int update) {
  if (!source) return;
  std::vector<std::string> got;
  // A standard selector has no list to copy from, so its file dialog is opened here, with multiple
  // choice only if this selector can hold several. Any other source hands over its current paths.
  if (auto* standard = dynamic_cast<CPathSelStandard*>(source))
    got = standard->AskFiles(collects_several());
  else
    got = source->SelectedPaths();
  for (const std::string& p : got) add_path(p);
  if (update) refresh();
}

void CPathSelector::OnDropAddFiles(HDROP drop, int update) {
  // Dropped directories and names that are no files are passed over.
  for (const std::string& p : drop_paths(drop))
    if (is_file(p)) add_path(p);
  if (update) refresh();
}

void CPathSelector::OnButtonRemove(int what, const char* path, int update) {
  std::vector<std::string> keep;
  std::vector<bool> keep_sel;
  for (std::size_t i = 0; i < m_paths.size(); ++i) {
    const bool picked = path ? m_paths[i] == path : m_selected[i];
    // With 1 the picked paths go, with -1 only the picked ones stay, and any other value empties
    // the list. For a, b, c with b picked: 1 leaves a and c, -1 leaves b, 0 leaves nothing. Picked
    // means equal to the given path or, without one, marked.
    const bool stays = what == 1 ? !picked : what == -1 ? picked : false;
    if (stays) {
      keep.push_back(m_paths[i]);
      keep_sel.push_back(false);
    }
  }
  m_paths = keep;
  m_selected = keep_sel;
  if (update) refresh();
}

void CPathSelector::OnButtonSelectAll() { std::fill(m_selected.begin(), m_selected.end(), true); }
void CPathSelector::OnButtonSelectNon() { std::fill(m_selected.begin(), m_selected.end(), false); }

void CPathSelector::Serialize(CWRXArchive& ar) {
  if (ar.IsStoring()) {
    ar << "Directory" << m_dir;
    // Without kSelKeepSelection an empty list is written, so the archive has the same entries in
    // either mode.
    store_list(ar, "Paths", "Path_%d", (m_mode & kSelKeepSelection) ? m_paths : std::vector<std::string>{});
    return;
  }
  CString dir = m_dir;
  ar >> "Directory" >> dir;
  // A directory that no longer exists is ignored and the current one kept; likewise, stored paths
  // are added only if the file is still there.
  if (is_dir(dir.str())) m_dir = with_sep(dir.str());
  for (const std::string& p : load_list(ar, "Paths", "Path_%d", 10000))
    if (is_file(p)) add_path(p);
  refresh();
}

void CPathSelector::Update(int) { refresh(); }

// ---- CPathSelStandard -----------------------------------------------------------------

CPathSelStandard::CPathSelStandard(CWnd* dlg, int mode, const char* dir, CFileFilter* filter)
    : CPathSelector(dlg, mode, dir, filter) {}

CPathSelStandard::CPathSelStandard(CWnd* dlg, int mode, const char* dir, int initialIndex, int count,
                                   const CString* patterns, const CString* descriptions)
    : CPathSelector(dlg, mode, dir, nullptr),
      m_pOwnFilter(new CFileFilter(dlg, initialIndex, count, patterns, descriptions)) {
  // The base class was given a null filter because the selector's own one is created only after
  // the base is constructed. This object owns it and deletes it in the destructor.
  m_pFilter = m_pOwnFilter;
}

CPathSelStandard::~CPathSelStandard() { delete m_pOwnFilter; }

// Runs the open dialog and makes its result the new selection, with the directory following the
// first chosen file so that the next dialog opens there. Cancelling returns an empty list and
// leaves directory and paths unchanged.
std::vector<std::string> CPathSelStandard::AskFiles(bool several) {
  std::string filter = filter_text(m_pFilter);
  DWORD flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | (several ? OFN_ALLOWMULTISELECT : 0);
  CFileDialog dlg(TRUE, nullptr, nullptr, flags, filter.c_str(), m_pDlg);
  std::string dir = m_dir.str();
  dlg.m_ofn.lpstrInitialDir = dir.c_str();
  // The dialog counts filters from 1, as GetFltIndex does; 1 is used when there is no filter or it
  // has no patterns.
  dlg.m_ofn.nFilterIndex = m_pFilter && m_pFilter->GetFltIndex() > 0 ? m_pFilter->GetFltIndex() : 1;
  std::vector<std::string> out;
  if (dlg.DoModal() != IDOK) return out;
  for (POSITION pos = dlg.GetStartPosition(); pos;) out.push_back(dlg.GetNextPathName(pos));
  if (!out.empty()) {
    m_dir = with_sep(dir_of(out.front()));
    m_paths = out;
    m_selected.assign(out.size(), false);
  }
  return out;
}

CString CPathSelStandard::OpenGetPath(const char* dir, int count, const CString* patterns,
                                      const CString* descriptions) {
  CFileFilter f(m_pDlg, 0, count, patterns, descriptions);
  CFileFilter* old = m_pFilter;
  // The temporary filter lives on the stack, so the old pointer must be put back before returning.
  // The directory and the chosen path, in contrast, stay changed after the call.
  if (count > 0) m_pFilter = &f;
  if (dir && *dir) m_dir = with_sep(dir);
  std::vector<std::string> got = AskFiles(false);
  m_pFilter = old;
  return got.empty() ? CString() : CString(got.front());
}

void CPathSelStandard::OnButtonBrowse() { AskFiles((m_mode & kSelMultiFile) != 0); }

// ---- collections ---------------------------------------------------------------------

CPathColMemory::CPathColMemory(CWnd* dlg, int mode, const char* dir, CFileFilter* filter)
    : CPathSelector(dlg, mode, dir, filter) {}

CPathColMemory::CPathColMemory(CWnd* dlg, int mode, const char* dir, int initialIndex, int count,
                               const CString* patterns, const CString* descriptions)
    : CPathSelector(dlg, mode, dir, nullptr),
      m_pOwnFilter(new CFileFilter(dlg, initialIndex, count, patterns, descriptions)) {
  m_pFilter = m_pOwnFilter;
}

CPathColMemory::~CPathColMemory() { delete m_pOwnFilter; }

// A collection's loops walk every collected path.
std::vector<std::string> CPathColMemory::selection() const { return m_paths; }

CPathColControl::CPathColControl(CWnd* dlg, Kind kind, int controlId, int mode, const char* dir,
                                 CFileFilter* filter)
    : CPathColMemory(dlg, mode, dir, filter), m_kind(kind), m_controlId(controlId) {
  // Inside a constructor this runs the refresh of this class, so m_kind and m_controlId must
  // already be set.
  refresh();
}

std::vector<std::string> CPathColControl::selection() const { return m_paths; }

void CPathColControl::refresh() {
  // The control shows the collection in loop order; m_paths follows it so
  // that row i is path i.
  std::vector<std::string> sorted = SelectedPaths();
  // Marks are carried over by path, not by position. Paths b, a with b marked become a, b with
  // marks false, true; keeping the old marks would select a instead.
  std::vector<bool> sel(sorted.size(), false);
  for (std::size_t i = 0; i < sorted.size(); ++i)
    for (std::size_t k = 0; k < m_paths.size(); ++k)
      if (m_paths[k] == sorted[i]) sel[i] = m_selected[k];
  m_paths = sorted;
  m_selected = sel;
  CWnd* w = Control(m_controlId);
  // Sorting is done even without a control, so the data keeps the same order either way.
  if (!w) return;
  switch (m_kind) {
    case kCombo: {
      auto* cb = static_cast<CComboBox*>(w);
      cb->ResetContent();
      for (std::size_t i = 0; i < m_paths.size(); ++i) cb->InsertString(static_cast<int>(i), m_paths[i].c_str());
      if (!m_paths.empty()) cb->SetCurSel(0);
      break;
    }
    case kList: {
      auto* lv = static_cast<CListCtrl*>(w);
      lv->DeleteAllItems();
      // The column is created only on the first fill; deleting the items leaves it in place.
      if (lv->GetColumnWidth(0) <= 0) lv->InsertColumn(0, "Path");
      for (std::size_t i = 0; i < m_paths.size(); ++i) {
        int row = lv->InsertItem(static_cast<int>(i), m_paths[i].c_str());
        if (m_selected[i]) lv->SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
      }
      break;
    }
    case kEdit: {
      std::string text;
      for (const std::string& p : m_paths) text += (text.empty() ? "" : "; ") + p;
      w->SetWindowText(text.c_str());
      break;
    }
  }
}

// Copies the user's selection from the control into m_selected, matching by text so that it does
// not depend on row numbers. An edit control has no rows, and its marks stay as they are.
void CPathColControl::take_control_selection() {
  CWnd* w = Control(m_controlId);
  if (!w) return;
  if (m_kind == kList) {
    auto* lv = static_cast<CListCtrl*>(w);
    for (int i = 0; i < lv->GetItemCount(); ++i) {
      std::string text = lv->GetItemText(i, 0);
      for (std::size_t k = 0; k < m_paths.size(); ++k)
        if (m_paths[k] == text) m_selected[k] = (lv->GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED) != 0;
    }
  } else if (m_kind == kCombo) {
    auto* cb = static_cast<CComboBox*>(w);
    int sel = cb->GetCurSel();
    std::string text;
    if (sel >= 0) cb->GetLBText(sel, text);
    // With no row selected the text is empty and equals no collected path, so every mark is
    // cleared.
    for (std::size_t k = 0; k < m_paths.size(); ++k) m_selected[k] = m_paths[k] == text;
  }
}

void CPathColControl::OnClickListFile() { take_control_selection(); }
void CPathColControl::OnDblclkListFile() { take_control_selection(); }

void CPathColControl::OnButtonRemove(int what, const char* path, int update) {
  // The marks are read from the control first, so that the removal acts on what is selected on
  // screen now. Doing it after the removal would be too late, as the refresh rebuilds the rows.
  take_control_selection();
  CPathColMemory::OnButtonRemove(what, path, update);
}
void CPathColControl::OnSelendokCombo() { take_control_selection(); }

void CPathColControl::OnButtonSelectAll() {
  CPathSelector::OnButtonSelectAll();
  // The base class only sets the marks; the refresh carries them to the rows of a list control.
  refresh();
}
void CPathColControl::OnButtonSelectNon() {
  CPathSelector::OnButtonSelectNon();
  refresh();
}
