// The dialog items of the suite's tool dialogs: the result listing, the
// file-format filter, the character layout selector, and the path
// selectors and collectors.
//
// Every item is a CDialogItem bound to controls of its dialog by control id
// (-1, or an id the template lacks: the item works without that control).
// Serialize stores or loads the item's state in the archive's current
// section; Update(0) refreshes what its controls show. The dialog forwards
// the controls' notifications to the item's handler of the same kind
// (OnSelendokComboDir, OnClickListFile, ...). Items never throw and never
// end the program; failures are message boxes and return values.
//
// Paths use '/'; a directory ends with '/'.
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "outside/tesmor/tesmor.h"
#include "outside/tesmor/wrx_archive.h"
#include "platform/core/cstring.h"
#include "platform/gui/controls.h"
#include "platform/gui/wintypes.h"

class CDialog;

class TESMOR_API CDialogItem {
 public:
  explicit CDialogItem(CWnd* dlg) : m_pDlg(dlg) {}
  virtual ~CDialogItem() = default;
  CDialogItem(const CDialogItem&) = delete;
  CDialogItem& operator=(const CDialogItem&) = delete;
  virtual void Serialize(CWRXArchive& ar) = 0;
  virtual void Update(int how) {}

 protected:
  // The control of the dialog with that id, or null.
  CWnd* Control(int id) const;
  CWnd* m_pDlg;
};

// ---- result listing --------------------------------------------------------

// The result listing: one entry per Write; a text with line breaks is one
// entry, shown as one row a line. Level 0 marks the engines' messages (shown
// indented by two blanks), level 1 the tool's own lines. The latest listing
// is the target of the static mproc, the engines' message callback.
//
// While a listing is open (Begin to End), the list box takes the written
// lines at most every kFlushInterval and at End: the new rows at once,
// wrapped to its width and scrolled to the last; then the window system
// handles its pending work (repaints, and the input that the tool filters
// while busy). A line written outside a listing shows at once.
class TESMOR_API CLogList : public CDialogItem {
 public:
  CLogList(CWnd* dlg, int listId, int saveId, int printId, int viewId, const char* text = nullptr);
  ~CLogList() override;

  void Begin();  // a new, empty listing (also the mproc target)
  void End();    // the listing is complete (the list box shows all of it)
  // Shows the lines written since the last flush and, with
  // handle_events, lets the window system handle its pending work.
  void Flush(bool handle_events = true);
  static constexpr std::chrono::milliseconds kFlushInterval{100};
  void Write(const char* text, int level = 1);
  // Asks for a file (the save dialog) and writes the listing to it, one line
  // per entry line. TRUE when written.
  BOOL Save();
  // Writes the listing to `path` and makes its folder the next Save's.
  BOOL SaveTo(const char* path);
  // Asks for a printer (a PDF file is one) and prints the listing with page
  // numbers. TRUE when printed.
  BOOL Print();
  // Writes the listing to a temporary text file and opens it with the
  // desktop's viewer. TRUE when the viewer ran.
  BOOL View();
  void Serialize(CWRXArchive& ar) override;  // the folder of the last save
  void Update(int how) override;

  int GetCount() const { return static_cast<int>(m_entries.size()); }
  CString GetEntry(int i) const;  // the text as written ("" out of range)
  int GetLevel(int i) const;
  BOOL IsOpen() const { return m_open; }
  // The listing as text: one line per line of each entry, engine lines
  // indented by two blanks, "\n" after each.
  std::string Text() const;

  // The engines' message callback: writes into the latest listing (nothing
  // when there is none); a null text is ignored.
  static void mproc(int level, const char* text);
  static CLogList* Current();

 private:
  struct Entry {
    std::string text;
    int level;
  };
  CListBox* List() const;
  // Writes the listing to `path` (a box when that fails).
  BOOL WriteFile(const char* path) const;
  // Appends the rows of the entries from `from` on to the list box.
  void show_rows(CListBox* lb, std::size_t from);
  // Appends `row` to `rows`, wrapped to `width`.
  void add_row(CListBox* lb, std::string row, int width, std::vector<std::string>& rows);
  // An upper bound of the extent an ASCII `row` needs in the list box, from
  // the advances of its characters.
  int row_bound(CListBox* lb, std::string_view row);
  // The advance of an ASCII character in sixteenths of a pixel, measured
  // once per listing.
  int ascii_advance(CListBox* lb, unsigned char c);
  static bool is_ascii(const std::string& text);
  std::vector<Entry> m_entries;
  std::size_t m_shown = 0;  // entries the list box shows
  int m_extent = 0;         // the widest row's extent
  int m_blank = -1;         // an empty row's extent (-1: not measured yet)
  std::array<int, 128> m_advance{};  // see ascii_advance (-1: not measured yet)
  std::chrono::steady_clock::time_point m_lastFlush{};
  int m_listId, m_saveId, m_printId, m_viewId;
  bool m_open = false;
  CString m_saveDir;
};

// Where a listing is printed: the answer to a print request. The programs'
// answerer shows the platform's print dialog; without a display the request
// is cancelled. Tests script it.
namespace orl::tesmor {
struct PrintAnswer {
  bool ok = false;
  std::string printer;      // a printer name (empty: the default printer)
  std::string output_file;  // a PDF file to print into (takes precedence)
};
using PrintAnswerer = std::function<PrintAnswer(const std::string& title)>;
TESMOR_API PrintAnswerer SetPrintAnswerer(PrintAnswerer answerer);
}  // namespace orl::tesmor

// ---- file-format filter ----------------------------------------------------

// The entries of a file-format filter: a description and a pattern each. A
// pattern lists ';'-separated masks ("*.be") and four-letter Macintosh file
// types ("BEFO"), which are ignored here.
class TESMOR_API CFileFilter : public CDialogItem {
 public:
  CFileFilter(CWnd* dlg, int initialIndex, int count, const CString* patterns, const CString* descriptions);
  // The chosen entry, 1 for the first; 0 when there are none.
  virtual int GetFltIndex() const;
  virtual void SetFltIndex(int index);  // 1-based; out of range: ignored
  int GetCount() const { return static_cast<int>(m_patterns.size()); }
  // The masks of the chosen entry (all files when there is none), or of
  // entry `index` (1-based).
  std::vector<std::string> GetMasks() const;
  std::vector<std::string> GetMasks(int index) const;
  CString GetDescription(int index) const;  // 1-based
  // True when the file name matches a mask of the chosen entry (without
  // regard to case).
  bool Matches(const char* fileName) const;
  void Serialize(CWRXArchive& ar) override;  // key "FltIndex"

 protected:
  std::vector<std::string> m_patterns, m_descriptions;
  int m_index = 0;  // 0-based
};

// The filter shown in a drop-down combo box: its entries are the
// descriptions; choosing one (OnSelendokComboFlt) changes the index.
class TESMOR_API CFileFltCombo : public CFileFilter {
 public:
  CFileFltCombo(CWnd* dlg, int comboId, int initialIndex, int count, const CString* patterns,
                const CString* descriptions);
  int GetFltIndex() const override;
  void SetFltIndex(int index) override;
  void OnSelendokComboFlt();
  void Update(int how) override;
  void Serialize(CWRXArchive& ar) override;

 private:
  CComboBox* Combo() const;
  int m_comboId;
};

// ---- character layout selector --------------------------------------------

// The character layout (".cha") file and its encoding key (a column of the
// file), chosen in two combos: the layout combo lists the files chosen so
// far, the key combo the columns of the current file.
class TESMOR_API CLayoutSelector : public CDialogItem {
 public:
  CLayoutSelector(CWnd* dlg, int layoutComboId, int keyComboId, const char* defaultPath, const char* defaultKey);
  CString GetChaPath() const { return m_path; }     // empty when none
  CString GetEncodingKey() const { return m_key; }  // empty when none
  void SetChaPath(const char* path);  // reads the file's columns; keeps the key when it is one
  void SetEncodingKey(const char* key);
  void Copy(const CLayoutSelector& other);
  void OnSelendokComboCha();
  void OnSelendokComboKey();
  void OnButtonBrowse();       // asks for a layout file
  void OnButtonRemove(int what);  // 1: forgets the current file
  void Serialize(CWRXArchive& ar) override;  // keys "ChaPath", "EncodingKey", "Files", "File_%d"
  void Update(int how) override;
  std::vector<std::string> Keys() const { return m_keys; }

 private:
  void read_keys();
  int m_layoutId, m_keyId;
  CString m_path, m_key;
  std::vector<std::string> m_files, m_keys;
};

// ---- path selectors ----------------------------------------------------------

// Mode bits of the selectors.
enum : int {
  kSelMultiFile = 0x01,  // several files may be selected
  kSelAllFiles = 0x02,   // every file listed counts as selected
  kSelDirectories = 0x10,  // the file list shows sub-directories ("[name]", "[..]")
  kSelNameFollows = 0x20,  // a click puts the file's name into the name field
  kSelNewName = 0x40,    // the name field may name a file that does not exist (a target)
  kSelKeepSelection = 0x80,  // the selection is kept in the settings
};

// The common part: a mode word, a directory, a filter, and the selected
// paths, walked in alphabetical order (without regard to case) by the Loop
// operations:
//   for (s.LoopStart(); s.LoopRun(); s.LoopNext()) use(s.LoopGetPath());
class TESMOR_API CPathSelector : public CDialogItem {
 public:
  CPathSelector(CWnd* dlg, int mode, const char* dir, CFileFilter* filter);
  ~CPathSelector() override;

  void AddMode(int bits, int update = 1);
  void RmvMode(int bits, int update = 1);
  int GetMode() const { return m_mode; }

  int LoopCount() const;
  void LoopStart();
  BOOL LoopRun() const;
  CString LoopGetPath() const;
  void LoopNext();

  // The target: see each selector; empty when none.
  virtual CString SaveGetPath() const;
  // The selected file (the first in alphabetical order); empty when none.
  virtual CString OpenGetPath() const;
  CString GetDirectory() const { return m_dir; }
  virtual void SetDirectory(const char* dir);

  virtual void OnButtonAddFile(const char* path, int update = 1);
  // Adds the files the source selector gives: a CPathSelStandard asks the
  // user, any other gives its selection.
  virtual void OnButtonAddFiles(CPathSelector* source, int update = 1);
  virtual void OnDropAddFiles(HDROP drop, int update = 1);
  // what 1: the selected entries, -1: all others, 2: all.
  virtual void OnButtonRemove(int what, const char* path = nullptr, int update = 1);
  virtual void OnButtonSelectAll();
  virtual void OnButtonSelectNon();

  void Serialize(CWRXArchive& ar) override;  // "Directory", "Mode", "Paths", "Path_%d"
  void Update(int how) override;

  // The paths the loops walk, in loop order.
  std::vector<std::string> SelectedPaths() const;

 protected:
  // The selection as this kind keeps it (paths in any order).
  virtual std::vector<std::string> selection() const;
  virtual void refresh() {}
  void add_path(const std::string& path);
  // A collection holds several paths with the multi-file or the all-files
  // mode (the tools' input collection has only the latter).
  bool collects_several() const { return (m_mode & (kSelMultiFile | kSelAllFiles)) != 0; }

  int m_mode;
  CString m_dir;
  CFileFilter* m_pFilter;
  std::vector<std::string> m_paths;   // the collection
  std::vector<bool> m_selected;       // per path: picked in the control
  std::vector<std::string> m_loop;
  std::size_t m_loopPos = 0;
};

// The standard file dialog: OnButtonAddFiles of another selector with this
// one as its source asks the user for files (several with the multi-file
// mode); the files chosen last are its selection.
class TESMOR_API CPathSelStandard : public CPathSelector {
 public:
  CPathSelStandard(CWnd* dlg, int mode, const char* dir, CFileFilter* filter);
  CPathSelStandard(CWnd* dlg, int mode, const char* dir, int initialIndex, int count, const CString* patterns,
                   const CString* descriptions);
  ~CPathSelStandard() override;
  // Asks for files; the chosen paths (empty when cancelled).
  std::vector<std::string> AskFiles(bool several);
  // Asks for one file to open in `dir` with the given filter entries.
  CString OpenGetPath(const char* dir, int count = 0, const CString* patterns = nullptr,
                      const CString* descriptions = nullptr);
  CString OpenGetPath() const override { return CPathSelector::OpenGetPath(); }
  void OnButtonBrowse();  // asks for files and makes them the selection

 private:
  CFileFilter* m_pOwnFilter = nullptr;
};

// A path collection held in memory (no control).
class TESMOR_API CPathColMemory : public CPathSelector {
 public:
  CPathColMemory(CWnd* dlg, int mode, const char* dir, CFileFilter* filter);
  CPathColMemory(CWnd* dlg, int mode, const char* dir, int initialIndex, int count, const CString* patterns,
                 const CString* descriptions);
  ~CPathColMemory() override;

 protected:
  std::vector<std::string> selection() const override;

 private:
  CFileFilter* m_pOwnFilter = nullptr;
};

// A collection shown in a control: a combo box, a list view or an edit.
class TESMOR_API CPathColControl : public CPathColMemory {
 public:
  enum Kind { kCombo, kList, kEdit };
  CPathColControl(CWnd* dlg, Kind kind, int controlId, int mode, const char* dir, CFileFilter* filter);
  void OnClickListFile();
  void OnDblclkListFile();
  void OnSelendokCombo();
  void OnButtonRemove(int what, const char* path = nullptr, int update = 1) override;
  void OnButtonSelectAll() override;
  void OnButtonSelectNon() override;

 protected:
  std::vector<std::string> selection() const override;
  void refresh() override;
  void take_control_selection();

 private:
  Kind m_kind;
  int m_controlId;
};

class TESMOR_API CPathColCombo : public CPathColControl {
 public:
  CPathColCombo(CWnd* dlg, int comboId, int mode, const char* dir, CFileFilter* filter)
      : CPathColControl(dlg, kCombo, comboId, mode, dir, filter) {}
};
class TESMOR_API CPathColList : public CPathColControl {
 public:
  CPathColList(CWnd* dlg, int listId, int mode, const char* dir, CFileFilter* filter)
      : CPathColControl(dlg, kList, listId, mode, dir, filter) {}
};
class TESMOR_API CPathColEdit : public CPathColControl {
 public:
  CPathColEdit(CWnd* dlg, int editId, int mode, const char* dir, CFileFilter* filter)
      : CPathColControl(dlg, kEdit, editId, mode, dir, filter) {}
};

// A directory combo (the directories used so far), the file list of the
// current directory through the filter, and a name field. Selection:
//   LoopCount / Loop*: the files picked in the list (every listed file with
//   the all-files mode); SaveGetPath: the directory + the name field when
//   it holds a name (an existing file, or any name with the new-name mode),
//   else the one picked file when the multi-file mode is off, else the
//   directory; empty without a directory.
class TESMOR_API CPathSelDCFL : public CPathSelector {
 public:
  CPathSelDCFL(CWnd* dlg, int dirComboId, int fileListId, int nameId, int mode, const char* dir,
               CFileFilter* filter);
  CString SaveGetPath() const override;
  void SetDirectory(const char* dir) override;
  // Remembered directory of filter entry i (1-based), or the current one.
  CString GetFltPath(int index) const;

  void OnSelendokComboDir();
  void OnKillFocusComboDir();
  void OnClickListFile();
  void OnDblclkListFile();
  void OnSelendokComboFlt();
  void OnButtonBrowse();
  void OnButtonAddFile(const char* path, int update = 1) override;
  void OnDropAddFiles(HDROP drop, int update = 1) override;
  void OnButtonRemove(int what, const char* path = nullptr, int update = 1) override;
  void OnButtonSelectAll() override;
  void OnButtonSelectNon() override;
  void Serialize(CWRXArchive& ar) override;

 protected:
  std::vector<std::string> selection() const override;
  void refresh() override;

 private:
  void take_list_selection();
  void remember_dir();
  int m_dirId, m_listId, m_nameId;
  std::vector<std::string> m_recent;             // the directory combo's entries
  std::vector<std::string> m_fltDirs;            // per filter entry
  std::vector<std::string> m_picked;             // picked file names
};
