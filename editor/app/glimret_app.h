// CGlimretApp: Glimret's application object.
//
// It starts the program (the document template of BE fonts, the main frame,
// the command line's file, the profile and the two raster tables of the
// filled display), routes File New, File Open, About and Tip of the Day,
// and holds what the windows share: the pool of record-file units the open
// fonts take, the registry of the editor and font windows
// (glimret::WindowRegistry), and the settings of the profile
// (GlimretSettings, profile.h).
//
// Start-up order: command line (splash switch), recent files (8), the
// template, the main frame (a failure ends the program), dropped files,
// the command line's shell command (open a file, or print and end), the
// main window maximised, then the profile and the raster tables. A font
// opened from the command line thus opens before the profile is read; its
// body size is put back into DisplayFrameSize afterwards, so that its
// editors show its em.
//
// On Linux a second start with a file hands the file to the program that
// runs already over a local socket in the user's runtime folder and ends;
// the file type is registered by the shipped .desktop and MIME files.
#pragma once

#include <cstdint>
#include <string>

#include "editor/app/dlg_select_char.h"
#include "editor/app/editor_host.h"
#include "editor/app/profile.h"
#include "memory/haspin/raster_tables.h"
#include "platform/gui/app.h"
#include "platform/gui/docview.h"

class QLocalServer;
class CGlimretDoc;

// Record-file unit numbers 0..99 handed to open fonts, highest first.
class FileUnitPool {
 public:
  FileUnitPool() { Clear(); }
  ~FileUnitPool() { Clear(); }
  void Clear();
  // The highest free unit, or -1 when every unit is taken.
  int GetFreeUnit() const;
  void TakeUnit(int unit);
  void ReleaseUnit(int unit);
  bool IsTaken(int unit) const { return unit >= 0 && unit < kUnits && m_units[unit] != 0; }
  static constexpr int kUnits = 100;

 private:
  int m_units[kUnits];
};

namespace glimret {

// The readers of the two raster tables (outside data, little-endian).
// "RasterColor.Tab": int32 count, then count COLORREF values; a count below
// 0 or beyond the file gives false and the table unchanged.
bool ReadRasterColorTable(const std::string& path, RasterColorTable& table);
bool ParseRasterColorTable(const unsigned char* data, std::size_t size, RasterColorTable& table);
// "Raster.Tab": int16 n, then 256 records of 12 bytes, then n records of 14
// bytes; n below 0 or records beyond the file give false and the table
// unchanged (its records stay null).
bool ReadRasterTable(const std::string& path, RasterTable& table);
bool ParseRasterTable(const unsigned char* data, std::size_t size, RasterTable& table);
void FreeRasterColorTable(RasterColorTable& table);
void FreeRasterTable(RasterTable& table);

// File New's path rule: no extension gets ".be"; an extension other than
// "be" (compared in lower case) is replaced by ".be".
std::string NewFontPath(const std::string& chosen);
// File Open's name rule: the last two characters, upper-cased, are "BE".
bool HasBeEnding(const std::string& path);
// The file kind by the path's last two letters: "ZI" 1, "ZK" 0, else 2.
int FileKindOfPath(const std::string& path);
// A path with '\' read as '/'.
std::string SlashPath(std::string path);

// The local socket of the running program: a path in the user's private
// runtime folder, one per user and display.
std::string InstanceSocketName();

}  // namespace glimret

class CGlimretApp : public CWinApp, public GlimretSettings, public glimret::WindowRegistry {
 public:
  CGlimretApp();
  ~CGlimretApp() override;

  BOOL InitInstance() override;
  int ExitInstance() override;
  CDocument* OpenDocumentFile(LPCTSTR path) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL RunShellCommand(CCommandLineInfo& info);

  afx_msg void OnFileNew();
  afx_msg void OnFileOpen();
  afx_msg void OnAppAbout();
  afx_msg void OnAppExit();
  afx_msg void ShowTipOfTheDay();
  void ShowTipAtStartup();
  // A new empty character `number` in the active font and an editor on it.
  void CreateNewCharacter(int number);
  // Writes a new BE font with one empty character `number` at `path`
  // (File New after its questions); TRUE on success.
  BOOL WriteNewFont(const std::string& path, int number);

  // Start-up steps 9 to 16 on their own (tests run them without a window):
  // the profile, the start directory, the raster tables, the default
  // blocks.
  void ReadSettingsAndTables();
  void LoadRasterTables();

  CString GetCharListPath();
  void SetCharListPath(LPCTSTR path);
  // The executable's folder with its trailing '/'; its length, 0 when the
  // program's path cannot be read.
  int GetProgramDirectory(char* buffer, int size);
  FileUnitPool* GetFileUnitPool() { return m_pUnitPool; }
  int UsesArchives() const { return m_bUseArchives; }
  // The INI file of the profile.
  std::string ProfileFilePath() const;

  // glimret::WindowRegistry's settings.
  int SelectionSensitivity() const override;
  COLORREF PreviewBackground() const override;
  COLORREF PreviewText() const override;

  FileUnitPool* m_pUnitPool = nullptr;
  // Printing state of the font windows.
  int m_nPrintRange = 0;
  int m_nProofLineMode = 1;
  int m_nProofTextMode = 0;
  CString m_strProofText;
  int m_nProofTextSource = 1;
  CObject* m_pProofFonts = nullptr;
  CString* m_pProofTextFile = nullptr;
  void* m_pProofReserved = nullptr;
  int* m_pProofNumbers = nullptr;

  CMultiDocTemplate* m_pDocTemplate = nullptr;
  CString m_strRasterColorPath;
  RasterColorTable m_rasterColors{0, nullptr};
  std::int16_t m_nRasterRecords = 0;
  CString m_strRasterPath;
  RasterTable m_raster{0, nullptr, nullptr};
  int m_bUseArchives = 0;
  CString m_strCharListPath;
  CString m_strStartDirectory;
  // The directory the raster tables (and, when the current folder has
  // none, tips.txt) are read from (the program's own when empty; tests set
  // it).
  std::string m_strTableDirectory;
  // The profile file (the program's INI in its settings folder when empty).
  std::string m_strProfilePath;
  // Set once the profile was read: only then does the exit write it (a
  // start that ends early, such as printing or a missing file, keeps the
  // user's settings as they are).
  bool m_bSettingsRead = false;
  // The exit status of a start that ran its shell command and ended (1:
  // "/p" could not open or print the font).
  int m_nShellStatus = 0;
  // Files handed over by a second start, opened when the event loop runs.
  QLocalServer* m_pInstanceServer = nullptr;
  // The editor host of the application (the Select Character dialog); the
  // character editor installs one derived from it.
  glimret::AppEditorHost m_editorHost;

 protected:
  void StartInstanceServer();
  DECLARE_MESSAGE_MAP()
};

// The application object when it is a CGlimretApp, else null.
CGlimretApp* GlimretApp();

namespace glimret {
// The unit pool of the application, or a process-wide one without it.
FileUnitPool& UnitPool();
// The settings of the application, or process-wide ones without it.
GlimretSettings& Settings();
// Hands `path` to a running Glimret; true when one took it.
bool HandToRunningInstance(const std::string& path);
}  // namespace glimret
