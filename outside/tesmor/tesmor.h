// Tesmor: the dialog utilities of the suite's tool dialogs. This header
// holds the static path and file helpers of the class Tesmor; the settings
// archive is in wrx_archive.h, the dialog items in dialog_items.h.
//
// Paths use '/' as separator; '\' is accepted as one on input, since the
// tools build some paths with it. A directory returned here ends with '/'.
#pragma once

#include "outside/tesmor/wrx_archive.h"
#include "platform/core/cfile.h"
#include "platform/core/cstring.h"

class CWnd;

class TESMOR_API Tesmor {
 public:
  // The program's directory followed by `name` (empty or null: the directory
  // with its trailing '/').
  static CString GetExePath(const char* name);
  // The user's personal directory ($HOME) followed by `name`.
  static CString GetPersonalPath(const char* name);
  // Null or empty name: a fresh, empty file made atomically (mkstemp) in a
  // private folder of this process (mode 0700), which is removed with all
  // it holds when the process ends normally; otherwise that folder followed
  // by `name`. Empty on failure.
  static CString GetTempFilePath(const char* name = nullptr);
  // A new private directory (mkdtemp, mode 0700), with a trailing '/';
  // empty on failure. One its owner did not remove is removed at exit.
  static CString MakeTempDirectory();
  // Removes a directory that MakeTempDirectory made in this process, with
  // everything in it. Any other path is left alone (nonzero result). 0 on
  // success.
  static int RemoveTempDirectory(const char* path);
  // Splits a path into its directory (with its separator; empty when there
  // is none), its name and its extension (from the last '.', with the dot;
  // empty when there is none). A leading dot ("/x/.hidden") is part of the
  // name. The drive is always empty here.
  static void SplitPath(const char* path, CString& dir, CString& name, CString& ext);
  static void SplitPath(const char* path, CString& drive, CString& dir, CString& name, CString& ext);
  // dir + the name of `path` (without directory and extension) + ext; a '/'
  // is put between dir and the name when dir lacks a separator.
  static CString BuildOutputPath(const char* path, const char* dir, const char* ext);
  // Nonzero when `path` names an existing regular file.
  static BOOL DoesFileExist(const char* path);
  // directory 1: 0 when `path` is an existing directory that can be written
  // (must_exist is then implied). directory 0: 0 when `path` can name a file:
  // a non-empty name, not a directory, in an existing directory, and, when
  // must_exist is 1, an existing file. Otherwise 1.
  static int CheckPathName(const char* path, int directory, int must_exist);
  // 0 when the character layout file reads and has the column `key`; 1 when
  // it does not read, 2 when the column is missing.
  static int CheckChaFile(const char* layout_path, const char* key);
  // Opens `path` with the desktop's default program (xdg-open), the path
  // passed as one argument and no shell. 0 when the opener ran and reported
  // success; otherwise a message box (owner may be null) and nonzero.
  static int OpenDocument(CWnd* owner, const char* path);
  // The control `id` of the dialog (null when it has none), for enabling the
  // tools' own controls.
  static CWnd* GetWnd(CWnd* dlg, int id);
  // Reads one line of `file` without its line end into `line`; FALSE at the
  // end of the file.
  static BOOL ReadString(CStdioFile& file, CString& line);
};
