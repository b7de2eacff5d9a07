// The dialog items in a headless dialog: selector modes and loops, the
// collections, the format filter, the layout selector and the listing.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QListWidget>
#include <QScrollBar>

#include "outside/tesmor/dialog_items.h"
#include "platform/gui/harness.h"
#include "platform/gui/resources.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using orl::gui::test::DialogDriver;

constexpr UINT kDlgId = 9301;
enum {
  kDir = 1000, kFiles = 1005, kName = 1006, kFlt = 1022, kColList = 1041, kColCombo = 1032, kColEdit = 1044,
  kLog = 1008, kCha = 1053, kKey = 1052
};

class Scratch {
 public:
  Scratch() {
    std::string t = (fs::temp_directory_path() / "orl_items_XXXXXX").string();
    dir_ = ::mkdtemp(t.data());
    dir_ += "/";
  }
  ~Scratch() { fs::remove_all(dir_); }
  std::string file(const std::string& name, const std::string& text = "x") const {
    std::ofstream(dir_ + name) << text;
    return dir_ + name;
  }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

// Runs a program with its argument vector; its exit code.
int run(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> walk(CPathSelector& s) {
  std::vector<std::string> out;
  for (s.LoopStart(); s.LoopRun(); s.LoopNext()) out.push_back(s.LoopGetPath().str());
  EXPECT_EQ(s.LoopCount(), static_cast<int>(out.size()));
  return out;
}

const CString kPatterns[] = {"*.be;BEFO", "*.zk;ZKFO"};
const CString kDescriptions[] = {"BE Format", "ZK Format"};

class ItemsDlg : public CDialog {
 public:
  explicit ItemsDlg(std::string dir, int mode = kSelMultiFile | kSelDirectories)
      : CDialog(kDlgId), dir_(std::move(dir)), mode_(mode) {}
  std::unique_ptr<CFileFltCombo> filter;
  std::unique_ptr<CPathSelDCFL> dcfl;
  std::unique_ptr<CPathColList> list;
  std::unique_ptr<CPathColCombo> combo;
  std::unique_ptr<CPathColEdit> edit;
  std::unique_ptr<CLogList> log;

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    filter = std::make_unique<CFileFltCombo>(this, kFlt, 0, 2, kPatterns, kDescriptions);
    dcfl = std::make_unique<CPathSelDCFL>(this, kDir, kFiles, kName, mode_, dir_.c_str(), filter.get());
    list = std::make_unique<CPathColList>(this, kColList, kSelMultiFile, dir_.c_str(), filter.get());
    combo = std::make_unique<CPathColCombo>(this, kColCombo, kSelMultiFile, dir_.c_str(), filter.get());
    edit = std::make_unique<CPathColEdit>(this, kColEdit, 0, dir_.c_str(), filter.get());
    log = std::make_unique<CLogList>(this, kLog, -1, -1, -1);
    return TRUE;
  }
  void OnClickFiles(NMHDR*, LRESULT* r) {
    dcfl->OnClickListFile();
    *r = 0;
  }
  void OnDblclkFiles(NMHDR*, LRESULT* r) {
    dcfl->OnDblclkListFile();
    *r = 0;
  }
  void OnClickCol(NMHDR*, LRESULT* r) {
    list->OnClickListFile();
    *r = 0;
  }
  void OnSelendokFlt() {
    filter->OnSelendokComboFlt();
    dcfl->OnSelendokComboFlt();
  }
  void OnSelendokDir() { dcfl->OnSelendokComboDir(); }
  DECLARE_MESSAGE_MAP()

 private:
  std::string dir_;
  int mode_;
};
BEGIN_MESSAGE_MAP(ItemsDlg, CDialog)
  ON_NOTIFY(NM_CLICK, kFiles, OnClickFiles)
  ON_NOTIFY(NM_DBLCLK, kFiles, OnDblclkFiles)
  ON_NOTIFY(NM_CLICK, kColList, OnClickCol)
  ON_CBN_SELENDOK(kFlt, OnSelendokFlt)
  ON_CBN_SELENDOK(kDir, OnSelendokDir)
END_MESSAGE_MAP()

// The items of the dialog in the settings, sections as the sample tool has them.
void serialize(CWRXArchive& ar, ItemsDlg& dlg, CLayoutSelector& layout) {
  ar.ChangeSection("FileFilter");
  dlg.filter->Serialize(ar);
  ar.ChangeSection("FileSelector1");
  dlg.dcfl->Serialize(ar);
  ar.ChangeSection("FileSelector3");
  dlg.list->Serialize(ar);
  ar.ChangeSection("LayoutSelector");
  layout.Serialize(ar);
}

class DialogItems : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    orl::gui::test::InitApplication();
    using namespace orl::res;
    constexpr DWORD kList = LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP;
    AddDialog(DialogTemplate(kDlgId, 0, 0, 400, 260, "Items", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 8,
                             "Tahoma")
                  .Add(ComboBox(kDir, 5, 5, 180, 80, CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL))
                  .Add(ListView(kFiles, 5, 22, 180, 90, kList))
                  .Add(EditText(kName, 5, 116, 180, 12, ES_AUTOHSCROLL))
                  .Add(ComboBox(kFlt, 5, 132, 180, 60, CBS_DROPDOWNLIST | WS_VSCROLL))
                  .Add(ListView(kColList, 200, 5, 190, 60, kList))
                  .Add(ComboBox(kColCombo, 200, 70, 190, 60, CBS_DROPDOWNLIST | WS_VSCROLL))
                  .Add(EditText(kColEdit, 200, 90, 190, 12, ES_AUTOHSCROLL))
                  .Add(ListBox(kLog, 200, 110, 190, 60, LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_HSCROLL))
                  .Add(ComboBox(kCha, 200, 180, 190, 60, CBS_DROPDOWNLIST | WS_VSCROLL))
                  .Add(ComboBox(kKey, 200, 196, 190, 60, CBS_DROPDOWNLIST | WS_VSCROLL))
                  .Add(PushButton("Close", IDCANCEL, 340, 240, 50, 14)));
  }
};

// Picks rows of a list view as a user's control-clicks would.
void pick(DialogDriver& d, int id, std::initializer_list<int> rows) {
  auto* lv = static_cast<CListCtrl*>(d.Window().GetDlgItem(id));
  for (int i = 0; i < lv->GetItemCount(); ++i) lv->SetItemState(i, 0, LVIS_SELECTED);
  for (int r : rows) lv->SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
}

std::vector<std::string> rows_of(DialogDriver& d, int id) {
  auto* lv = static_cast<CListCtrl*>(d.Window().GetDlgItem(id));
  std::vector<std::string> out;
  for (int i = 0; i < lv->GetItemCount(); ++i) out.push_back(lv->GetItemText(i, 0));
  return out;
}

TEST_F(DialogItems, DirectoryListSelectsThroughFilterAndWalksAlphabetically) {
  Scratch s;
  s.file("b.be");
  s.file("A.be");
  s.file("c.zk");
  s.file("notes.txt");
  fs::create_directory(s.dir() + "sub");
  s.file("sub/inner.be");
  ItemsDlg dlg(s.dir());
  orl::gui::test::RunModal(dlg, [&](DialogDriver& d) {
    CPathSelDCFL& sel = *dlg.dcfl;
    // Directories first, then the files of the filter's first entry.
    EXPECT_EQ(rows_of(d, kFiles), (std::vector<std::string>{"[..]", "[sub]", "A.be", "b.be"}));
    EXPECT_EQ(sel.LoopCount(), 0);
    EXPECT_STREQ(sel.SaveGetPath(), s.dir().c_str()) << "no pick: the directory";
    EXPECT_STREQ(sel.OpenGetPath(), "");
    // A click picks one file; control-picks add more in the multi-file mode.
    d.Select(kFiles, 3);
    EXPECT_EQ(walk(sel), std::vector<std::string>{s.dir() + "b.be"});
    pick(d, kFiles, {3, 2});
    sel.OnClickListFile();
    EXPECT_EQ(walk(sel), (std::vector<std::string>{s.dir() + "A.be", s.dir() + "b.be"}));
    EXPECT_STREQ(sel.OpenGetPath(), (s.dir() + "A.be").c_str());
    // Without the multi-file mode only one pick counts.
    sel.RmvMode(kSelMultiFile, 1);
    EXPECT_EQ(sel.LoopCount(), 1);
    EXPECT_STREQ(sel.SaveGetPath(), (s.dir() + "A.be").c_str()) << "one pick is the target";
    sel.AddMode(kSelMultiFile, 1);
    // All files: every listed file, picked or not.
    sel.AddMode(kSelAllFiles, 1);
    EXPECT_EQ(walk(sel), (std::vector<std::string>{s.dir() + "A.be", s.dir() + "b.be"}));
    sel.RmvMode(kSelAllFiles, 1);
    // The filter's second entry lists the ZK fonts.
    d.Select(kFlt, 1);
    EXPECT_EQ(dlg.filter->GetFltIndex(), 2);
    EXPECT_EQ(rows_of(d, kFiles), (std::vector<std::string>{"[..]", "[sub]", "c.zk"}));
    d.Select(kFlt, 0);
    // A double click on a directory entry enters it; on "[..]" it goes up.
    d.DoubleClick(kFiles, 1);
    EXPECT_STREQ(sel.GetDirectory(), (s.dir() + "sub/").c_str());
    EXPECT_EQ(rows_of(d, kFiles), (std::vector<std::string>{"[..]", "inner.be"}));
    d.DoubleClick(kFiles, 0);
    EXPECT_STREQ(sel.GetDirectory(), s.dir().c_str());
    // The directory combo remembers both directories.
    auto* cb = static_cast<CComboBox*>(d.Window().GetDlgItem(kDir));
    EXPECT_EQ(cb->GetCount(), 2);
    // A name in the name field is the target when it exists, or with the
    // new-name mode.
    d.SetText(kName, "new.be");
    EXPECT_STREQ(sel.SaveGetPath(), s.dir().c_str());
    sel.AddMode(kSelNewName, 1);
    EXPECT_STREQ(sel.SaveGetPath(), (s.dir() + "new.be").c_str());
    d.SetText(kName, "");
    // Adding a file moves to its directory and picks it.
    sel.OnButtonAddFile((s.dir() + "sub/inner.be").c_str(), 1);
    EXPECT_EQ(walk(sel), std::vector<std::string>{s.dir() + "sub/inner.be"});
    sel.OnButtonRemove(1, nullptr, 1);
    EXPECT_EQ(sel.LoopCount(), 0);
    d.Click(IDCANCEL);
  });
}

TEST_F(DialogItems, CollectionsAddRemoveAndDrop) {
  Scratch s;
  const std::string z = s.file("z.be"), a = s.file("a.be"), m = s.file("M.be"), q = s.file("q.be");
  orl::gui::test::ScriptedFileDialogs files({{true, {z, a, m}, 1}});
  ItemsDlg dlg(s.dir());
  orl::gui::test::RunModal(dlg, [&](DialogDriver& d) {
    CPathSelStandard standard(&d.Window(), kSelMultiFile, s.dir().c_str(), 0, 2, kPatterns, kDescriptions);
    CPathColList& col = *dlg.list;
    col.OnButtonAddFiles(&standard, 1);
    ASSERT_EQ(files.Asked().size(), 1u);
    EXPECT_TRUE(files.Asked()[0].multiple);
    EXPECT_EQ(files.Asked()[0].initialDir, s.dir());
    EXPECT_EQ(walk(col), (std::vector<std::string>{a, m, z}));
    EXPECT_EQ(rows_of(d, kColList), (std::vector<std::string>{a, m, z}));
    // Adding from another selector takes its selection; a repeat is no copy.
    dlg.combo->OnButtonAddFiles(&col, 1);
    dlg.combo->OnButtonAddFile(a.c_str(), 1);
    EXPECT_EQ(walk(*dlg.combo), (std::vector<std::string>{a, m, z}));
    // Remove: 1 the picked rows, -1 all others, 2 all.
    d.Select(kColList, 0);
    col.OnButtonRemove(1, nullptr, 1);
    EXPECT_EQ(walk(col), (std::vector<std::string>{m, z}));
    d.Select(kColList, 1);
    col.OnButtonRemove(-1, nullptr, 1);
    EXPECT_EQ(walk(col), std::vector<std::string>{z});
    col.OnButtonRemove(2, nullptr, 1);
    EXPECT_EQ(col.LoopCount(), 0);
    // Dropped files: existing files only.
    HDROP drop = orl::gui::MakeDropList({q, s.dir() + "missing.be", a}, {1, 1});
    col.OnDropAddFiles(drop, 1);
    DragFinish(drop);
    EXPECT_EQ(walk(col), (std::vector<std::string>{a, q}));
    // The tools' input collection (all-files mode only) takes every
    // dropped file and asks for several.
    CPathColMemory input(&d.Window(), kSelAllFiles, s.dir().c_str(), 0, 2, kPatterns, kDescriptions);
    HDROP two = orl::gui::MakeDropList({z, a}, {1, 1});
    input.OnDropAddFiles(two, 1);
    DragFinish(two);
    EXPECT_EQ(walk(input), (std::vector<std::string>{a, z}));
    files.Push({true, {m, q}, 1});
    input.OnButtonAddFiles(&standard, 1);
    EXPECT_TRUE(files.Asked().back().multiple);
    EXPECT_EQ(walk(input), (std::vector<std::string>{a, m, q, z}));
    // Without either mode a collection holds one path.
    dlg.edit->OnButtonAddFile(z.c_str(), 1);
    dlg.edit->OnButtonAddFile(a.c_str(), 1);
    EXPECT_EQ(walk(*dlg.edit), std::vector<std::string>{a});
    EXPECT_EQ(d.Text(kColEdit), a);
    d.Click(IDCANCEL);
  });
}

TEST_F(DialogItems, SelectorsFilterAndLayoutRoundTripTheirSettings) {
  Scratch s;
  s.file("A.be");
  s.file("b.be");
  const std::string cha = s.file("lay.cha", "Version 002.000\nStarttable\nBrennoNum;PSName;ANNumLat1\n65;A;65\nEndtable\n");
  const std::string prf = s.dir() + "Items.prf";
  {
    ItemsDlg dlg(s.dir());
    orl::gui::test::RunModal(dlg, [&](DialogDriver& d) {
      d.Select(kFlt, 1);
      d.Select(kFlt, 0);
      pick(d, kFiles, {1, 2});  // below "[..]"
      dlg.dcfl->OnClickListFile();
      dlg.dcfl->AddMode(kSelKeepSelection, 1);
      dlg.list->OnButtonAddFile((s.dir() + "b.be").c_str(), 1);
      dlg.list->AddMode(kSelKeepSelection, 1);
      CLayoutSelector layout(&d.Window(), kCha, kKey, cha.c_str(), "ANNumLat1");
      EXPECT_EQ(layout.Keys(), (std::vector<std::string>{"BrennoNum", "PSName", "ANNumLat1"}));
      d.Select(kKey, 1);
      layout.OnSelendokComboKey();
      EXPECT_STREQ(layout.GetEncodingKey(), "PSName");
      CWRXArchive ar(0, prf.c_str());
      serialize(ar, dlg, layout);
      EXPECT_TRUE(ar.Close());
      d.Click(IDCANCEL);
    });
  }
  ItemsDlg dlg(fs::temp_directory_path().string());
  orl::gui::test::RunModal(dlg, [&](DialogDriver& d) {
    CLayoutSelector layout(&d.Window(), kCha, kKey, "", "");
    EXPECT_STREQ(layout.GetChaPath(), "");
    EXPECT_STREQ(layout.GetEncodingKey(), "");
    dlg.dcfl->AddMode(kSelKeepSelection, 0);
    dlg.list->AddMode(kSelKeepSelection, 0);
    CWRXArchive ar(1, prf.c_str());
    serialize(ar, dlg, layout);
    EXPECT_EQ(dlg.filter->GetFltIndex(), 1);
    EXPECT_STREQ(dlg.dcfl->GetDirectory(), s.dir().c_str());
    EXPECT_EQ(walk(*dlg.dcfl), (std::vector<std::string>{s.dir() + "A.be", s.dir() + "b.be"}));
    EXPECT_EQ(walk(*dlg.list), std::vector<std::string>{s.dir() + "b.be"});
    EXPECT_STREQ(layout.GetChaPath(), cha.c_str());
    EXPECT_STREQ(layout.GetEncodingKey(), "PSName");
    EXPECT_EQ(d.Text(kKey), "PSName");
    d.Click(IDCANCEL);
  });
}

TEST_F(DialogItems, FilterEntriesAndMasks) {
  CFileFilter f(nullptr, 1, 2, kPatterns, kDescriptions);
  EXPECT_EQ(f.GetFltIndex(), 2) << "the initial index counts from 0";
  EXPECT_EQ(f.GetMasks(1), std::vector<std::string>{"*.be"}) << "Macintosh types are ignored";
  EXPECT_TRUE(f.Matches("FONT.ZK"));
  EXPECT_FALSE(f.Matches("font.be"));
  f.SetFltIndex(7);
  EXPECT_EQ(f.GetFltIndex(), 2) << "out of range: unchanged";
  CFileFilter none(nullptr, 0, 0, nullptr, nullptr);
  EXPECT_EQ(none.GetFltIndex(), 0);
  EXPECT_TRUE(none.Matches("anything.txt"));
}

TEST_F(DialogItems, ListingWritesSavesPrintsAndFeedsTheCallback) {
  Scratch s;
  ItemsDlg dlg(s.dir());
  orl::gui::test::RunModal(dlg, [&](DialogDriver& d) {
    CLogList& log = *dlg.log;
    log.Begin();
    log.Write("* em-square is 1000", 1);
    CLogList::mproc(0, "stem width 84");
    log.Write("two\nlines", 1);
    CLogList::mproc(0, nullptr);
    auto* lb = static_cast<CListBox*>(d.Window().GetDlgItem(kLog));
    EXPECT_EQ(log.GetCount(), 3) << "a text with line breaks is one entry";
    EXPECT_EQ(log.GetLevel(1), 0);
    log.End();
    // The list box shows one row a line once the listing is complete.
    ASSERT_EQ(lb->GetCount(), 4);
    CString row;
    lb->GetText(1, row);
    EXPECT_EQ(row.str(), "  stem width 84");
    lb->GetText(3, row);
    EXPECT_EQ(row.str(), "lines");
    EXPECT_EQ(log.Text(), "* em-square is 1000\n  stem width 84\ntwo\nlines\n");
    // Save through the save dialog.
    const std::string out = s.dir() + "listing.txt";
    orl::gui::test::ScriptedFileDialogs files({{true, {out}, 1}});
    EXPECT_TRUE(log.Save());
    std::ifstream in(out);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), log.Text());
    // Print into a PDF; poppler reads the text back.
    const std::string pdf = s.dir() + "listing.pdf";
    orl::tesmor::SetPrintAnswerer([&](const std::string&) { return orl::tesmor::PrintAnswer{true, "", pdf}; });
    for (int i = 0; i < 150; ++i) log.Write(("line " + std::to_string(i)).c_str(), 1);
    EXPECT_TRUE(log.Print());
    orl::tesmor::SetPrintAnswerer({});
    ASSERT_TRUE(fs::exists(pdf));
    const std::string txt = s.dir() + "listing-pdf.txt";
    ASSERT_EQ(run({"pdftotext", "-layout", pdf, txt}), 0);
    std::ifstream t(txt);
    std::string text(std::istreambuf_iterator<char>(t), {});
    EXPECT_NE(text.find("stem width 84"), std::string::npos);
    EXPECT_NE(text.find("line 149"), std::string::npos);
    EXPECT_NE(text.find("Page 2 of"), std::string::npos) << "a long listing runs over pages";
    // A cancelled print prints nothing.
    orl::tesmor::SetPrintAnswerer([](const std::string&) { return orl::tesmor::PrintAnswer{}; });
    EXPECT_FALSE(log.Print());
    orl::tesmor::SetPrintAnswerer({});
    d.Click(IDCANCEL);
  });
  // The callback writes nowhere once the listing is gone.
  dlg.log.reset();
  CLogList::mproc(0, "after");
  EXPECT_EQ(CLogList::Current(), nullptr);
}

TEST_F(DialogItems, ViewOpensTheListingWithTheDesktopViewer) {
  Scratch s;
  const std::string bin = s.dir() + "bin", log = s.dir() + "opened.txt";
  fs::create_directory(bin);
  {
    std::ofstream sh(bin + "/xdg-open");
    sh << "#!/bin/sh\ncat \"$1\" > '" << log << "'\n";
  }
  ::chmod((bin + "/xdg-open").c_str(), 0755);
  const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (bin + ":" + saved).c_str(), 1);
  CLogList listing(nullptr, -1, -1, -1, -1);
  listing.Begin();
  listing.Write("Processing Character 65 (A)", 1);
  CLogList::mproc(0, "contour 1 is open");
  EXPECT_TRUE(listing.View());
  ::setenv("PATH", saved.c_str(), 1);
  std::ifstream in(log);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "Processing Character 65 (A)\n  contour 1 is open\n");
}

}  // namespace

namespace {

std::string test_output_dir() {
  const std::string dir = std::string(ORL_BINARY_DIR) + "/test-output";
  fs::create_directories(dir);
  return dir;
}

// Words w000 ... that make one line far wider than the list box and the page.
std::string long_line(int first, int count) {
  std::string line = "*** error: ";
  for (int i = first; i < first + count; ++i) {
    char w[8];
    std::snprintf(w, sizeof w, "w%03d ", i);
    line += w;
  }
  return line + "***";
}

// On screen a long line is never cut short with "...": it is wrapped to the
// list box's width. On paper long lines are wrapped inside margins of at
// least a centimetre. Every word arrives on both.
TEST_F(DialogItems, LongListingLinesKeepEveryWordOnScreenAndOnPaper) {
  Scratch s;
  ItemsDlg dlg(s.dir());
  const std::string pdf = test_output_dir() + "/listing_print.pdf";
  std::string page_png;
  orl::gui::test::RunModal(dlg, [&](DialogDriver& d) {
    CLogList& log = *dlg.log;
    log.Begin();
    log.Write("Batch processing is being started.", 1);
    log.Write(("+ checking font file \"" + s.dir() + "one.be\"\n  and writing corrections to \"" + s.dir() +
               "target/one.be\"")
                  .c_str(),
              1);
    for (int k = 0; k < 3; ++k) CLogList::mproc(0, long_line(40 * k, 40).c_str());
    log.End();
    auto* lb = static_cast<CListBox*>(d.Window().GetDlgItem(kLog));
    auto* lw = qobject_cast<QListWidget*>(lb->GetWidget());
    ASSERT_NE(lw, nullptr);
    EXPECT_EQ(lw->textElideMode(), Qt::ElideNone);
    // Every word is on a row of its own line's rows, and no row is wider
    // than the list box: nothing has to be scrolled to.
    std::string shown;
    for (int i = 0; i < lb->GetCount(); ++i) {
      CString row;
      lb->GetText(i, row);
      shown += row.str() + "\n";
      EXPECT_LE(lb->GetTextExtent(row), lb->GetRowWidth()) << row.str();
    }
    EXPECT_GT(lb->GetCount(), 6) << "long lines take several rows";
    EXPECT_NE(shown.find("  and writing corrections to"), std::string::npos) << "the second line of an entry";
    for (int i = 0; i < 120; ++i) {
      char w[8];
      std::snprintf(w, sizeof w, "w%03d", i);
      EXPECT_NE(shown.find(w), std::string::npos) << w << " is missing on screen\n" << shown;
    }
    EXPECT_EQ(lw->horizontalScrollBar()->maximum(), 0) << "no sideways scrolling needed";
    d.SavePng(test_output_dir() + "/listing_wrapped.png");

    orl::tesmor::SetPrintAnswerer([&](const std::string&) { return orl::tesmor::PrintAnswer{true, "", pdf}; });
    EXPECT_TRUE(log.Print());
    orl::tesmor::SetPrintAnswerer({});
    d.Click(IDCANCEL);
  });
  ASSERT_TRUE(fs::exists(pdf));
  // Every word is on the paper.
  const std::string txt = s.dir() + "listing.txt";
  ASSERT_EQ(run({"pdftotext", pdf, txt}), 0);
  std::ifstream t(txt);
  const std::string text(std::istreambuf_iterator<char>(t), {});
  for (int i = 0; i < 120; ++i) {
    char w[8];
    std::snprintf(w, sizeof w, "w%03d", i);
    EXPECT_NE(text.find(w), std::string::npos) << w << " is missing on paper";
  }
  EXPECT_NE(text.find("target/one.be"), std::string::npos);
  // The first page, rendered: nothing is printed within 10 mm of the left
  // or right edge.
  const std::string prefix = test_output_dir() + "/listing_page";
  ASSERT_EQ(run({"pdftoppm", "-r", "72", "-png", "-f", "1", "-l", "1", "-singlefile", pdf, prefix}), 0);
  QImage page(QString::fromStdString(prefix + ".png"));
  ASSERT_FALSE(page.isNull());
  const int margin = static_cast<int>(10.0 / 25.4 * 72);
  auto ink_in = [&](int x0, int x1) {
    for (int y = 0; y < page.height(); ++y)
      for (int x = x0; x < x1; ++x)
        if (qGray(page.pixel(x, y)) < 200) return true;
    return false;
  };
  EXPECT_TRUE(ink_in(margin, page.width() - margin)) << "the page has text";
  EXPECT_FALSE(ink_in(0, margin)) << "left margin";
  EXPECT_FALSE(ink_in(page.width() - margin, page.width())) << "right margin";
}

// Rows of plain text are wrapped without laying each one out: whatever the
// mix of narrow and wide letters, kerning pairs and blanks, and whatever the
// length around the list box's width, no row is wider than the list box, a
// line that fits with an eighth to spare stays one row, and the rows of a line give back its
// words in order. Text beyond ASCII is measured as before.
TEST_F(DialogItems, ListingRowsFitTheListBoxAtAnyLength) {
  Scratch s;
  ItemsDlg dlg(s.dir());
  orl::gui::test::RunModal(dlg, [&](DialogDriver& d) {
    CLogList& log = *dlg.log;
    auto* lb = static_cast<CListBox*>(d.Window().GetDlgItem(kLog));
    const int width = lb->GetRowWidth();
    const std::vector<std::string> alphabets = {
        "Processing Character 1234 (uni1234) ",  // what a batch writes most
        "WWMMW@ ",                              // the widest letters
        "iiljt.,' ",                            // the narrowest
        "AVAWATToVaYoLT ",                      // kerning pairs
        "word ",                                // many blanks
        "(512, -1493): peak; ",                 // figures and signs
        "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW",  // one long word
        "Gr\xc3\xb6\xc3\x9f" "e \xce\xa9 ",  // beyond ASCII
    };
    std::vector<std::string> lines;
    for (const std::string& a : alphabets)
      for (int len = 4; len < 260; len += 3) {
        std::string line;
        while (line.size() < static_cast<std::size_t>(len)) line += a;
        line.resize(static_cast<std::size_t>(len));
        // Never a character cut in two.
        while (!line.empty() && (static_cast<unsigned char>(line.back()) & 0xC0) == 0x80) line.pop_back();
        if (!line.empty() && static_cast<unsigned char>(line.back()) >= 0xC0) line.pop_back();
        lines.push_back(line);
      }
    log.Begin();
    for (const std::string& l : lines) log.Write(l.c_str(), 1);
    log.End();
    int row = 0;
    for (const std::string& line : lines) {
      ASSERT_LT(row, lb->GetCount());
      // The rows of this line: the first, then its indented continuations.
      std::vector<std::string> pieces;
      CString r;
      lb->GetText(row++, r);
      pieces.push_back(r.str());
      while (row < lb->GetCount()) {
        lb->GetText(row, r);
        if (r.str().rfind("  ", 0) != 0) break;
        pieces.push_back(r.str());
        ++row;
      }
      for (const std::string& p : pieces) EXPECT_LE(lb->GetTextExtent(p.c_str()), width) << p;
      if (lb->GetTextExtent(line.c_str()) + width / 8 <= width)
        EXPECT_EQ(pieces.size(), 1u) << "a line that fits is not wrapped: " << line;
      std::string joined, words;
      for (const std::string& p : pieces) joined += p.substr(p.find_first_not_of(' ') == std::string::npos ? p.size() : p.find_first_not_of(' '));
      for (char c : line)
        if (c != ' ') words += c;
      std::string joined_words;
      for (char c : joined)
        if (c != ' ') joined_words += c;
      EXPECT_EQ(joined_words, words) << "every character of the line is shown once, in order: " << line;
    }
    EXPECT_EQ(row, lb->GetCount());
    d.Click(IDCANCEL);
  });
}

// View writes the listing into the program's private folder; the folder of
// the next Save stays the one the user saved into.
TEST_F(DialogItems, ViewDoesNotChangeWhereSaveOpens) {
  Scratch s;
  const std::string bin = s.dir() + "bin";
  fs::create_directory(bin);
  {
    std::ofstream sh(bin + "/xdg-open");
    sh << "#!/bin/sh\nexit 0\n";
  }
  ::chmod((bin + "/xdg-open").c_str(), 0755);
  const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (bin + ":" + saved).c_str(), 1);
  fs::create_directory(s.dir() + "mine");
  CLogList listing(nullptr, -1, -1, -1, -1);
  listing.Begin();
  listing.Write("Processing Character 65 (A)", 1);
  listing.End();
  ASSERT_TRUE(listing.SaveTo((s.dir() + "mine/first.txt").c_str()));
  EXPECT_TRUE(listing.View());
  ::setenv("PATH", saved.c_str(), 1);
  orl::gui::test::ScriptedFileDialogs files;
  EXPECT_FALSE(listing.Save());
  ASSERT_EQ(files.Asked().size(), 1u);
  EXPECT_EQ(files.Asked()[0].initialDir, s.dir() + "mine/");
  // And the settings keep the user's folder.
  const std::string prf = s.dir() + "t.prf";
  {
    CWRXArchive ar(CWRXArchive::store, prf.c_str());
    ar.ChangeSection("LogList");
    listing.Serialize(ar);
  }
  CLogList again(nullptr, -1, -1, -1, -1);
  {
    CWRXArchive ar(CWRXArchive::load, prf.c_str());
    ar.ChangeSection("LogList");
    again.Serialize(ar);
  }
  orl::gui::test::ScriptedFileDialogs files2;
  again.Save();
  ASSERT_EQ(files2.Asked().size(), 1u);
  EXPECT_EQ(files2.Asked()[0].initialDir, s.dir() + "mine/");
}

// "..." of a directory selector starts in the directory its combo shows; a
// picked file that went away stays selected, so a batch can name it.
TEST_F(DialogItems, BrowseStartsInTheShownDirectoryAndAMissingPickStaysSelected) {
  Scratch s;
  fs::create_directory(s.dir() + "fonts");
  const std::string font = s.dir() + "fonts/a.be";
  std::ofstream(font) << "x";
  ItemsDlg dlg(s.dir(), kSelMultiFile | kSelDirectories);
  orl::gui::test::RunModal(dlg, [&](DialogDriver& d) {
    dlg.dcfl->OnButtonAddFile(font.c_str(), 1);
    orl::gui::test::ScriptedFileDialogs folders;
    dlg.dcfl->OnButtonBrowse();
    ASSERT_EQ(folders.Asked().size(), 1u);
    EXPECT_EQ(folders.Asked()[0].initialDir, s.dir() + "fonts/");
    fs::remove(font);
    EXPECT_EQ(dlg.dcfl->LoopCount(), 1);
    EXPECT_EQ(walk(*dlg.dcfl), std::vector<std::string>{font});
    dlg.dcfl->Update(0);  // the list shown anew: the file is gone from it
    EXPECT_EQ(dlg.dcfl->LoopCount(), 0);
    d.Click(IDCANCEL);
  });
}

}  // namespace
