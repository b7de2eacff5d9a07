// CWRXBaseDlg: the base class of the suite's tool dialogs.
//
// A tool is a modal dialog that selects font files, runs one operation on
// each of them in a batch and keeps a result listing. The base owns the
// Tesmor dialog items (outside/tesmor/dialog_items.h): input selector A (and
// B, which only tools create), the output selector, the standard file-dialog
// selector, the layout selector, the input and output format filters and the
// result listing. It creates them through virtual operations that a tool
// overrides, keeps their state and its own settings in the tool's settings
// file, and offers the frame's buttons: "Apply Tool", "Delete ...", the
// listing's Save, Print and View, "About ..." and "Quit".
//
// The batch (RunBatch): BeginBatch, then for every selected file BeginFile,
// ProcessFile when BeginFile gave 0, EndFile with BeginFile's result, and
// EndBatch with BeginBatch's result; the cancel flag stops the loop after
// the current file. The listing's last batch line sums it up: "= N files
// done, M failed" and the failed files by name; a tool whose ProcessFile
// counts its corrections (m_nFileCorrections) adds how many files it
// corrected: "= N files done, K corrected, M failed: ...". While it runs the window repaints with the listing
// (CLogList's flushes), input to the dialog is dropped, and Escape sets the
// cancel flag. Every listing line of the tool is written at level 1;
// a line whose string id is 0 or less, or whose text is empty, is not
// written. Questions and errors are message boxes; a Cancel reply sets the
// cancel flag.
//
// ProcessFile's default is the conversion pipeline, which a separate
// library installs with SetDefaultFileOperation; while none is installed the
// default lists "*** error: font file conversion is not available in this
// program ***" and returns 1.
//
// Settings: the file "WRXBase.prf" (SetSettingsFileName changes the name) in
// the program's per-user settings folder (orl::UserConfigDir of the
// program's name, sub-folder "settings"); loaded by LoadSettings, which a tool calls at the end of
// its OnInitDialog, and stored when the user quits.
//
// Paths use '/'; a directory ends with '/'. Source and target paths are
// compared exactly (case-sensitive).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "outside/tesmor/dialog_items.h"
#include "outside/tesmor/tesmor.h"
#include "outside/tesmor/wrx_archive.h"
#include "platform/core/cstring.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"

class BrennoFileAccessParam;
class FontInfoRecord;

// Font format codes of GetInputFormat.
enum WrxFontFormat : int {
  kFormatNone = 0,
  kFormatBE = 1,
  kFormatZK = 2,
  kFormatZI = 3,
  kFormatT1 = 4,          // Type 1 in the ".t1" form
  kFormatPFB = 5,
  kFormatMacType1 = 6,    // never produced here
  kFormatTrueType = 7,    // TrueType outlines (no 'CFF ' table)
  kFormatMacSfnt = 8,     // never produced here
  kFormatOpenTypeCFF = 9,
};
constexpr int kUnsupportedConversion = 14;
constexpr int kUnsupportedExport = 8;

// Roles of the ten listing string ids (SetListingStringIds).
enum WrxListingRole : int {
  kListTimeStamp = 0,
  kListBatchStart,
  kListLayoutFile,
  kListEncodingKey,
  kListEmSquare,
  kListOutputDir,
  kListExportFormat,
  kListFileStart,
  kListFileEnd,
  kListBatchEnd,
  kListRoleCount
};

// Control ids of the frame, shared by every tool template.
enum WrxBaseControl : int {
  kIdApplyTool = 1,
  kIdQuit = 2,
  kIdResultGroup = 1007,
  kIdResultList = 1008,
  kIdSaveListing = 1009,
  kIdPrintListing = 1010,
  kIdAbout = 1049,
  kIdLogo = 1050,
  kIdDelete = 1082,
  kIdViewListing = 1171,
};
constexpr UINT kBaseDialogTemplate = 102;

// Registers the base tool's resources once: dialog template 102, the
// program icon 128, the logo bitmap 134 and the base's string table (as a
// library table, so that a program's own texts win). Resources that the
// program registered first are kept. The constructor calls it.
void RegisterBaseToolResources();

class CWRXBaseDlg : public CDialog {
 public:
  explicit CWRXBaseDlg(UINT templateId = kBaseDialogTemplate, CWnd* parent = nullptr);
  ~CWRXBaseDlg() override;

  // ---- the tool's virtual operations, in their order ----
  virtual void AddInputFile(const char* path);  // adds to selector A; pending count = its LoopCount
  virtual void RunPending();                    // a batch over the pending files, then empties A
  virtual void Serialize(CWRXArchive& ar);      // the sections of the settings file
  virtual void CreateFileFilters();
  virtual void CreatePathSelectors();
  virtual void CreateLayoutSelector();
  virtual void InitToolName();                  // fills empty tool name and version texts
  virtual int MakeOutputPaths();                // 0 = paths made
  virtual void EnableControls();
  virtual int MakeExportPaths(const char* exportDir, int exportFormat);
  virtual int CheckTargetPath();                // 0 usable, 1 not usable
  virtual void UpdateTargetName();              // nothing in the base
  virtual void RunBatch();
  virtual int ProcessFile();                    // result not examined by the loop
  virtual int BeginBatch();                     // 0 run; 1 no target, 2 layout, 3 no file, 4 A/B counts
  virtual int BeginFile();                      // 0 process; 1 refused, 2 cancelled, 3 same file,
                                                // 4 missing or unreadable, 5 formats differ,
                                                // 6 no output path
  virtual void EndFile(int beginFileResult);
  virtual void EndBatch(int beginBatchResult);
  virtual void SetListingStringIds();

  // Makes the dialog items and the tool's name as OnInitDialog does, for a
  // batch run without the dialog's window (a command line): no window, no
  // control, the listing kept as text only (m_pLogList->Text()). RunBatch
  // then needs no GUI application; its questions go to the message-box
  // hook (platform/core/msgbox.h).
  void InitWithoutWindow();

  // ---- settings ----
  void LoadSettings();
  void SetSettingsFileName(const char* name);
  // The settings file in the per-user settings folder of the program.
  static CString SettingsPathFor(const char* name);

  // ---- listing ----
  void WriteListing(const char* text, int level);
  void WriteListingString(UINT id);
  // The text of string `id` with %1 (and %2) filled, written at level 1
  // unless the id is 0 or less or the text comes out empty.
  void WriteListingText(int id, const char* arg1, const char* arg2 = nullptr);
  void LogBegin();
  void LogEnd();
  void ListModuleMessages(const char* path);
  void DeleteTempFiles();
  void SaveListing();
  void PrintListing();
  void ViewListing();

  // ---- formats, kinds and paths ----
  int GetInputFormat(const char* path) const;
  int GetConversionKind() const;
  int GetExportKind(int exportFormat) const;
  static int GetCodePageKind(const FontInfoRecord& record, const char* encodingKey);
  static void GetStandardLayout(CString& layoutPath, CString& encodingKey, int useStandard, int exportFlag,
                                int kind);
  void SetFontFileFilters();
  // Baseline, cap height, x-height and descender of an open font (header:
  // its 72 words) into guides[0..count-1]; 1 when the characters 'H', 'x'
  // and 'p' (108, 324, 316) were all found.
  int GetGuideLines(BrennoFileAccessParam* access, const std::uint16_t* header, float* guides, int& count,
                    int maximum);
  static int mac_type1_to_pc_type1(const char* source, const char* intermediate);
  static int mac_sfnt_to_ttf(const char* source, const char* intermediate);
  static int set_mac_file_type(const char* path, const char* type, const char* creator);

  // ---- body sizes ----
  // The body size of one record-file font, or -1 when it is missing or
  // cannot be opened.
  int GetFontBodySize(const char* path);
  // The common body size of the selected files: -1 without files or for an
  // unreadable one, 0 when they differ.
  int GetCommonBodySize(CPathSelector* selector);
  // A double click in a file list: opens a BE or ZK font for the user.
  void OpenSelectedFont(CPathSelDCFL* selector);

  // The default per-file operation (the conversion pipeline): installed for
  // the whole program; an empty function removes it.
  using FileOperation = std::function<int(CWRXBaseDlg&)>;
  static void SetDefaultFileOperation(FileOperation operation);

  // ---- members (see the settings and the batch above) ----
  int m_nPending = 0;
  CListBox m_ResultList;
  UINT m_nBodySize = 1000;
  int m_bUseStandardLayout = 1;
  HICON m_hIcon = nullptr;
  CString m_strVersion;
  CString m_strToolName;
  CString m_strSettingsFile;
  int m_nAboutDlgId = 100;
  int m_nAboutMenuTextId = 101;
  int m_nOutputSelIds[3] = {-1, -1, -1};  // directory combo, file list, name field
  int m_nLayoutSelIds[2] = {-1, -1};      // layout file combo, encoding key combo
  int m_nInputFormatId = -1;
  int m_nOutputFormatId = -1;
  int m_nListingIds[kListRoleCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  std::vector<CString> m_InputPatterns, m_InputDescriptions;
  std::vector<CString> m_OutputPatterns, m_OutputDescriptions;
  int m_nInputCount = 0;
  int m_nOutputCount = 0;
  int m_nInputInitial = 0;
  int m_nOutputInitial = 0;
  std::unique_ptr<CLayoutSelector> m_pLayoutSelector;
  std::unique_ptr<CPathSelector> m_pInputSelA;
  std::unique_ptr<CPathSelector> m_pInputSelB;
  std::unique_ptr<CPathSelector> m_pOutputSel;
  std::unique_ptr<CPathSelector> m_pStandardSel;
  CString m_strSourceA, m_strSourceB;
  CString m_strTargetDir, m_strTargetName, m_strTargetPath;
  CString m_strVtmPath, m_strTfmPath, m_strParPath;
  CString m_strLayoutPath, m_strEncodingKey;
  int m_nEmSquare = 1000;
  int m_nFilesA = 0, m_nFilesB = 0, m_nFilesALeft = 0, m_nFilesBLeft = 0;
  CString m_strExportDir;
  int m_nExportFormat = 0;  // 0 TrueType, 1 Type 1, 2 OpenType CFF, 3 OpenType TrueType
  std::vector<CString> m_ExportPaths;
  int m_nExportPathCount = 0;
  int m_bOverwriteAll = 0;
  int m_bCancel = 0;
  // The characters the current file's operation corrected, set by a tool's
  // ProcessFile; -1 (the batch's setting before each file) when it counts
  // none.
  int m_nFileCorrections = -1;
  int m_bCheckOnly = 0;
  int m_bBusy = 0;
  int m_bExportMode = 0;
  int m_bInBatch = 0;  // RunBatch is running (a second one is refused)
  int m_bListingClosedOnce = 0;
  int m_bSkipExportDialog = 0;
  CString m_strProgramDir;
  CString m_strLayoutDir;
  CString m_strPersonalDir;
  std::unique_ptr<CLogList> m_pLogList;
  std::unique_ptr<CFileFltCombo> m_pInputFilter;
  std::unique_ptr<CFileFltCombo> m_pOutputFilter;
  CString m_strTempFiles[5];
  CString m_strTempDir;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  // While a batch runs, the user's key presses and clicks on this dialog
  // are taken away before they act, so none of them is carried out when
  // the batch ends; Escape asks to cancel the batch (it stops after the
  // current file). Message boxes and other dialogs get their input.
  BOOL PreTranslateMessage(MSG* msg) override;

  afx_msg void OnSysCommand(UINT id, LPARAM lParam);
  afx_msg void OnPaint();
  afx_msg HCURSOR OnQueryDragIcon();
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
  afx_msg void OnSaveListing();
  afx_msg void OnPrintListing();
  afx_msg void OnViewListing();
  afx_msg void OnDropFiles(HDROP drop);
  afx_msg void OnAbout();
  afx_msg void OnDelete();
  DECLARE_MESSAGE_MAP()

  // The text of string `id` ("" for an id of 0 or less).
  static CString LoadText(int id);
  // Asks a question (text of string `id` with %1 filled) and updates the
  // window once it is answered.
  int Ask(UINT id, UINT type, const char* arg1 = nullptr);
  // Enables a control when the template has it.
  void EnableItem(int id, bool enable);
  // The filters, the selectors and the tool's name (OnInitDialog and
  // InitWithoutWindow).
  void CreateItems();
  // Empties input selector A.
  void EmptySelectorA();
  // The batch-start and batch-end time stamp line.
  void WriteTimeStamp();
  // The per-file start or end line for the current file.
  void WriteFileLine(int id);
};
