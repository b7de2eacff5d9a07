// File dialogs on one replaceable answerer (filedlg.h).
#include "platform/gui/filedlg.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <cstdio>
#include <cstring>

namespace orl::gui {

namespace {

// The answerer lives in a function-local static, made at first use. It starts as an empty
// function, which AskFileDialog takes as "nobody answers in place of Qt".
FileDialogAnswerer& Current() {
  static FileDialogAnswerer a;
  return a;
}

// A modal dialog needs a QApplication and a platform with a screen. The cast also gives null when
// there is no application object at all.
bool CanBlock() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  QString p = QGuiApplication::platformName();
  return p != QLatin1String("offscreen") && p != QLatin1String("minimal");
}

FileDialogAnswer AskQt(const FileDialogRequest& r) {
  FileDialogAnswer a;
  // Over the window that asks (the innermost modal one), not loose on the
  // screen.
  QFileDialog d(QApplication::activeModalWidget(), QString::fromStdString(r.title),
                QString::fromStdString(r.initialDir));
  if (r.kind == FileDialogRequest::kFolder) {
    d.setFileMode(QFileDialog::Directory);
    d.setOption(QFileDialog::ShowDirsOnly);
  } else {
    QStringList filters;
    for (auto& [desc, pat] : r.filters) {
      // Qt separates the patterns of one filter by spaces, so "*.a;*.b" becomes "*.a *.b". The
      // next line drops a bracketed tail from the description before adding the patterns, so
      // "Fonts (*.be)" does not show them twice.
      QString p = QString::fromStdString(pat).replace(';', ' ');
      filters << QString::fromStdString(desc).remove(QRegularExpression(" *\\(.*\\)$")) + " (" + p + ")";
    }
    d.setNameFilters(filters);
    if (r.filterIndex >= 1 && r.filterIndex <= filters.size()) d.selectNameFilter(filters[r.filterIndex - 1]);
    if (r.kind == FileDialogRequest::kSave) {
      d.setAcceptMode(QFileDialog::AcceptSave);
      if (!(r.flags & OFN_OVERWRITEPROMPT)) d.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
      d.setFileMode(r.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    if (!r.fileName.empty()) d.selectFile(QString::fromStdString(r.fileName));
  }
  if (d.exec() != QDialog::Accepted) return a;
  for (const QString& f : d.selectedFiles()) a.paths.push_back(f.toStdString());
  a.ok = !a.paths.empty();
  QStringList filters = d.nameFilters();
  // Back to the 1-based index: a filter that is not found gives -1 + 1 = 0, and the requested
  // index is kept instead.
  a.filterIndex = static_cast<int>(filters.indexOf(d.selectedNameFilter())) + 1;
  if (a.filterIndex < 1) a.filterIndex = r.filterIndex;
  return a;
}

}  // namespace

FileDialogAnswerer SetFileDialogAnswerer(FileDialogAnswerer answerer) {
  // The previous answerer is handed back so that the caller can put it back later.
  FileDialogAnswerer old = std::move(Current());
  Current() = std::move(answerer);
  return old;
}

FileDialogAnswer AskFileDialog(const FileDialogRequest& r) {
  // Calls a copy, so an answerer that replaces itself while it runs does not destroy the function
  // being executed.
  FileDialogAnswerer a = Current();
  if (a) return a(r);
  if (CanBlock()) return AskQt(r);
  std::fprintf(stderr, "[file dialog] %s: cancelled (no display)\n", r.title.c_str());
  return FileDialogAnswer{};
}

std::vector<std::pair<std::string, std::string>> ParseFilter(const char* filter) {
  std::vector<std::pair<std::string, std::string>> out;
  if (!filter) return out;
  std::vector<std::string> parts;
  std::string cur;
  for (const char* p = filter; *p; ++p) {
    if (*p == '|') {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += *p;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  // Takes the parts in twos: "a|b|c|d||" splits into a, b, c, d and an empty part, giving two
  // pairs. A description left without a pattern is dropped, and a pair of empty parts ends the
  // list.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].empty() && parts[i + 1].empty()) break;
    out.emplace_back(parts[i], parts[i + 1]);
  }
  return out;
}

}  // namespace orl::gui

CFileDialog::CFileDialog(BOOL open, LPCTSTR defExt, LPCTSTR fileName, DWORD flags, LPCTSTR filter, CWnd* parent)
    : m_open(open), m_defExt(defExt ? defExt : ""), m_fileName(fileName ? fileName : ""),
      m_filter(filter ? filter : ""), m_parent(parent) {
  m_ofn.Flags = flags;
  // Keeps the caller's pointer; DoModal appends the extension from the copy in m_defExt.
  m_ofn.lpstrDefExt = defExt;
}

int CFileDialog::DoModal() {
  orl::gui::FileDialogRequest r;
  r.kind = m_open ? orl::gui::FileDialogRequest::kOpen : orl::gui::FileDialogRequest::kSave;
  r.title = m_ofn.lpstrTitle ? m_ofn.lpstrTitle : (m_open ? "Open" : "Save As");
  r.initialDir = m_ofn.lpstrInitialDir ? m_ofn.lpstrInitialDir : "";
  r.fileName = m_fileName;
  r.filters = orl::gui::ParseFilter(m_filter.c_str());
  r.filterIndex = static_cast<int>(m_ofn.nFilterIndex);
  r.flags = m_ofn.Flags;
  r.multiple = m_open && (m_ofn.Flags & OFN_ALLOWMULTISELECT);
  orl::gui::FileDialogAnswer a = orl::gui::AskFileDialog(r);
  // Cleared before the result is tested, so a cancelled dialog does not leave the paths of an
  // earlier run.
  m_paths.clear();
  if (!a.ok || a.paths.empty()) return IDCANCEL;
  m_paths = r.multiple ? a.paths : std::vector<std::string>{a.paths.front()};
  if (!m_open && !m_defExt.empty()) {
    std::string& p = m_paths.front();
    // Only a name without an extension gets the default one: with "be", "font" becomes "font.be"
    // and "font.txt" stays.
    if (QFileInfo(QString::fromStdString(p)).suffix().isEmpty()) p += "." + m_defExt;
  }
  // The chosen filter is written back, so a second DoModal starts with it.
  m_ofn.nFilterIndex = static_cast<DWORD>(a.filterIndex);
  return IDOK;
}

std::string CFileDialog::GetPathName() const { return m_paths.empty() ? std::string() : m_paths.front(); }
std::string CFileDialog::GetFileName() const {
  return QFileInfo(QString::fromStdString(GetPathName())).fileName().toStdString();
}
std::string CFileDialog::GetFileExt() const {
  return QFileInfo(QString::fromStdString(GetPathName())).suffix().toStdString();
}
std::string CFileDialog::GetFileTitle() const {
  return QFileInfo(QString::fromStdString(GetPathName())).completeBaseName().toStdString();
}
std::string CFileDialog::GetFolderPath() const {
  return m_paths.empty() ? std::string() : QFileInfo(QString::fromStdString(m_paths.front())).path().toStdString();
}
// A POSITION here is the path's index plus one, because null has to mean the end.
POSITION CFileDialog::GetStartPosition() const {
  return m_paths.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<std::intptr_t>(1));
}
// With two paths the position runs 1, 2, null. A null or out-of-range position gives an empty
// string and becomes null.
std::string CFileDialog::GetNextPathName(POSITION& pos) const {
  auto i = static_cast<size_t>(reinterpret_cast<std::intptr_t>(pos));
  if (i == 0 || i > m_paths.size()) {
    pos = nullptr;
    return {};
  }
  pos = i < m_paths.size() ? reinterpret_cast<POSITION>(static_cast<std::intptr_t>(i + 1)) : nullptr;
  return m_paths[i - 1];
}

LPITEMIDLIST SHBrowseForFolder(BROWSEINFO* info) {
  orl::gui::FileDialogRequest r;
  r.kind = orl::gui::FileDialogRequest::kFolder;
  r.title = info && info->lpszTitle ? info->lpszTitle : "Choose a folder";
  if (info && info->pidlRoot) r.initialDir = info->pidlRoot->path;
  orl::gui::FileDialogAnswer a = orl::gui::AskFileDialog(r);
  if (!a.ok || a.paths.empty()) return nullptr;
  auto* id = new ITEMIDLIST{a.paths.front()};
  // The display name is the last element of the path, cut to MAX_PATH - 1 characters and a
  // terminator.
  if (info && info->pszDisplayName) {
    std::string name = QFileInfo(QString::fromStdString(id->path)).fileName().toStdString();
    std::snprintf(info->pszDisplayName, MAX_PATH, "%s", name.c_str());
  }
  return id;
}

BOOL SHGetPathFromIDList(LPCITEMIDLIST id, char* path) {
  if (!id || !path) return FALSE;
  // The terminator needs a place too, so the longest path accepted has 259 characters.
  if (id->path.size() >= static_cast<size_t>(MAX_PATH)) {
    path[0] = 0;
    return FALSE;
  }
  std::memcpy(path, id->path.c_str(), id->path.size() + 1);
  return TRUE;
}

// Deletes the pointer as an ITEMIDLIST, so it may be given only what SHBrowseForFolder returned,
// or null.
void CoTaskMemFree(void* p) { delete static_cast<ITEMIDLIST*>(p); }
