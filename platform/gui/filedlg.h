// File dialogs: open (one or several files), save, choose a directory.
//
// Filters are in the original form "Fonts (*.be)|*.be|All files (*.*)|*.*||";
// several patterns of one entry are separated by ';'. Paths use '/'.
// The dialogs go through a replaceable answerer like message boxes: the
// programs' answerer shows a QFileDialog; without a display the request is
// cancelled (and written to stderr). Tests script the answers (harness.h).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/gui/controls.h"
#include "platform/gui/wnd.h"

constexpr DWORD OFN_READONLY = 0x1, OFN_OVERWRITEPROMPT = 0x2, OFN_HIDEREADONLY = 0x4,
                OFN_NOCHANGEDIR = 0x8, OFN_ALLOWMULTISELECT = 0x200, OFN_PATHMUSTEXIST = 0x800,
                OFN_FILEMUSTEXIST = 0x1000, OFN_CREATEPROMPT = 0x2000, OFN_EXPLORER = 0x80000;
constexpr int MAX_PATH = 260;

struct OPENFILENAME {
  DWORD Flags = 0;
  const char* lpstrInitialDir = nullptr;
  const char* lpstrTitle = nullptr;
  DWORD nFilterIndex = 1;  // 1-based
  const char* lpstrDefExt = nullptr;
};

namespace orl::gui {

struct FileDialogRequest {
  enum Kind { kOpen, kSave, kFolder } kind = kOpen;
  std::string title;
  std::string initialDir;
  std::string fileName;
  std::vector<std::pair<std::string, std::string>> filters;  // description, patterns
  int filterIndex = 1;
  DWORD flags = 0;
  bool multiple = false;
};

struct FileDialogAnswer {
  bool ok = false;
  std::vector<std::string> paths;  // one unless several were allowed
  int filterIndex = 1;
};

using FileDialogAnswerer = std::function<FileDialogAnswer(const FileDialogRequest&)>;
FileDialogAnswerer SetFileDialogAnswerer(FileDialogAnswerer answerer);
FileDialogAnswer AskFileDialog(const FileDialogRequest& request);
// Splits "a|b|c|d||" into (a, b), (c, d).
std::vector<std::pair<std::string, std::string>> ParseFilter(const char* filter);

}  // namespace orl::gui

class CFileDialog : public CObject {
 public:
  CFileDialog(BOOL openFileDialog, LPCTSTR defExt = nullptr, LPCTSTR fileName = nullptr,
              DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR filter = nullptr,
              CWnd* parent = nullptr);
  OPENFILENAME m_ofn;
  // IDOK or IDCANCEL.
  int DoModal();
  std::string GetPathName() const;   // the first chosen file
  std::string GetFileName() const;   // its name with extension
  std::string GetFileExt() const;    // its extension without the dot
  std::string GetFileTitle() const;  // its name without extension
  std::string GetFolderPath() const;
  POSITION GetStartPosition() const;
  std::string GetNextPathName(POSITION& pos) const;

 private:
  BOOL m_open;
  std::string m_defExt, m_fileName, m_filter;
  CWnd* m_parent;
  std::vector<std::string> m_paths;
};

// Directory choice.
struct ITEMIDLIST {
  std::string path;
};
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;
constexpr UINT BIF_RETURNONLYFSDIRS = 0x1;
struct BROWSEINFO {
  HWND hwndOwner = nullptr;
  LPCITEMIDLIST pidlRoot = nullptr;
  char* pszDisplayName = nullptr;  // MAX_PATH characters, may be null
  const char* lpszTitle = nullptr;
  UINT ulFlags = 0;
};
// Null when cancelled; free the result with CoTaskMemFree.
LPITEMIDLIST SHBrowseForFolder(BROWSEINFO* info);
BOOL SHGetPathFromIDList(LPCITEMIDLIST id, char* path);  // path: MAX_PATH characters
void CoTaskMemFree(void* p);
