/*
 * Puts six path selectors, a layout selector and the listing side by side so that each can be
 * tried by hand. OnInitDialog builds the selectors on one shared filter and only then loads their
 * settings. Presses arrive at a small handler for one control or at OnCommandRange, which maps a
 * button number to a selector or to a range of them; the paths that come back are written to the
 * listing. Serialize visits the same objects in the order of kSections, which ties each to its own
 * part of the settings.
 */
#include "checker/sample_dlg.h"

#include "outside/tesmor/tesmor.h"
#include "platform/gui/resources.h"

namespace {
constexpr int kSampleMode = 0x70;
// These names pair by position with the items array in Serialize. Reordering or renaming an entry
// would part a selector from the settings saved for it earlier.
const char* const kSections[] = {"FileFilter",    "FileSelector0", "FileSelector1", "FileSelector2", "FileSelector3",
                                 "FileSelector4", "FileSelector5", "LayoutSelector"};
}  // namespace

// C linkage lets code written in C call or supply this function, and the callback is its only link
// to the listing. A null callback writes nothing.
extern "C" void SayHelloWorld(MsgProcedure cb) {
  if (cb) cb(0, "A c-module saying, \"Hello World!\"");
}

// The range 1015 to 1048 also spans controls that are not buttons, such as 1022, 1032, 1041 and
// 1044. Their notifications carry other codes than a click and so do not reach OnCommandRange, and
// a number without a case there is ignored.
BEGIN_MESSAGE_MAP(CWRXSampleDlg, CWRXBaseDlg)
ON_BN_CLICKED(1001, OnBrowse)
ON_CBN_SELENDOK(1000, OnSelendokDir)
ON_CBN_KILLFOCUS(1000, OnKillFocusDir)
ON_NOTIFY(NM_DBLCLK, 1005, OnDblclkFiles)
ON_NOTIFY(NM_CLICK, 1005, OnClickFiles)
ON_CBN_SELENDOK(1022, OnSelendokFilter)
ON_BN_CLICKED(1011, OnSayHello)
ON_BN_CLICKED(1012, OnHelloC)
ON_COMMAND_RANGE(1015, 1048, OnCommandRange)
ON_NOTIFY(NM_CLICK, 1041, OnClickList3)
ON_NOTIFY(NM_DBLCLK, 1041, OnDblclkList3)
ON_WM_DROPFILES()
ON_BN_CLICKED(1054, OnLayoutRemove)
ON_BN_CLICKED(1055, OnLayoutBrowse)
ON_CBN_SELENDOK(1053, OnSelendokLayout)
ON_CBN_SELENDOK(1052, OnSelendokKey)
ON_BN_CLICKED(1057, OnLayoutGet)
END_MESSAGE_MAP()

CWRXSampleDlg::CWRXSampleDlg(CWnd* parent) : CWRXBaseDlg(orlisk::IDD_WRX_SAMPLE, parent) {
  // The template has to exist before the dialog is opened, and the lookup inside makes repeated
  // constructions harmless.
  orlisk::RegisterSampleDialog();
}

CWRXSampleDlg::~CWRXSampleDlg() = default;

void CWRXSampleDlg::DoDataExchange(CDataExchange* dx) {
  CWRXBaseDlg::DoDataExchange(dx);
  DDX_Control(dx, 1053, m_Layout);
  DDX_Control(dx, 1052, m_Key);
  DDX_Control(dx, 1044, m_Edit4);
  DDX_Control(dx, 1041, m_List3);
  DDX_Control(dx, 1032, m_Combo2);
  DDX_Control(dx, 1006, m_Name1);
  DDX_Control(dx, 1022, m_Filter);
  DDX_Control(dx, 1005, m_Files1);
  DDX_Control(dx, 1000, m_Dir1);
}

BOOL CWRXSampleDlg::OnInitDialog() {
  CWRXBaseDlg::OnInitDialog();
  // No log has been begun yet, so only the Begin button (1018) starts enabled. OnCommandRange
  // swaps the two states on each press.
  if (CWnd* b = Tesmor::GetWnd(this, 1018)) b->EnableWindow(TRUE);
  if (CWnd* b = Tesmor::GetWnd(this, 1019)) b->EnableWindow(FALSE);
  // The filter is created first because every selector below receives a bare pointer to it.
  // Replacing it later would leave them with a pointer to a deleted object.
  m_pFilter = std::make_unique<CFileFltCombo>(this, 1022, m_nInputInitial, m_nInputCount, m_InputPatterns.data(),
                                              m_InputDescriptions.data());
  // This points into the string's own buffer, so m_strPersonalDir must not change while the
  // selectors are being created.
  const char* dir = m_strPersonalDir;
  m_pSel[0] = std::make_unique<CPathSelStandard>(this, kSampleMode, dir, m_pFilter.get());
  m_pSel[1] = std::make_unique<CPathSelDCFL>(this, 1000, 1005, 1006, kSampleMode, dir, m_pFilter.get());
  m_pSel[2] = std::make_unique<CPathColCombo>(this, 1032, kSampleMode, dir, m_pFilter.get());
  m_pSel[3] = std::make_unique<CPathColList>(this, 1041, kSampleMode, dir, m_pFilter.get());
  m_pSel[4] = std::make_unique<CPathColEdit>(this, 1044, kSampleMode, dir, m_pFilter.get());
  m_pSel[5] = std::make_unique<CPathColMemory>(this, kSampleMode, dir, m_pFilter.get());
  m_pLayout = std::make_unique<CLayoutSelector>(this, 1053, 1052, Tesmor::GetExePath("winuni.cha"), "PSName");
  // The settings come last because Serialize skips an item that does not exist yet, and its stored
  // state would then not be taken up. The file name has to be set before the load.
  SetSettingsFileName("WRXSample.prf");
  LoadSettings();
  return TRUE;
}

void CWRXSampleDlg::Serialize(CWRXArchive& ar) {
  CWRXBaseDlg::Serialize(ar);
  CDialogItem* items[] = {m_pFilter.get(), m_pSel[0].get(), m_pSel[1].get(), m_pSel[2].get(),
                          m_pSel[3].get(), m_pSel[4].get(), m_pSel[5].get(), m_pLayout.get()};
  // The bound must equal the length of both arrays. The filter takes index 0, so selector numbers
  // are shifted by one: i = 3 opens "FileSelector2" and serializes m_pSel[2].
  for (int i = 0; i < 8; ++i) {
    // The section changes even when the item is missing, so a gap cannot make the next item use
    // the wrong section.
    ar.ChangeSection(kSections[i]);
    if (items[i]) items[i]->Serialize(ar);
  }
}

void CWRXSampleDlg::ShowSavePath(CPathSelector* sel) {
  if (!sel) return;
  CString path = sel->SaveGetPath();
  // An empty path means that the selector offers no target; the listing then says so instead of
  // showing a blank line.
  WriteListing(path.IsEmpty() ? "No output path selected!" : path.GetString(), 1);
}

void CWRXSampleDlg::ShowLoopPaths(CPathSelector* sel) {
  if (!sel) return;
  int n = 0;
  // LoopRun is tested before each round, so LoopGetPath is asked only while there is a current
  // file. With nothing selected the body does not run, n stays 0 and the message below is written.
  for (sel->LoopStart(); sel->LoopRun(); sel->LoopNext(), ++n) WriteListing(sel->LoopGetPath(), 1);
  if (n == 0) WriteListing("No file selected to open!", 1);
}

void CWRXSampleDlg::OnBrowse() {
  // This handler and those for the directory, file list and filter controls all work on Sel1 and
  // do nothing when it gives null.
  if (CPathSelDCFL* s = Sel1()) s->OnButtonBrowse();
}
void CWRXSampleDlg::OnSelendokDir() {
  if (CPathSelDCFL* s = Sel1()) s->OnSelendokComboDir();
}
void CWRXSampleDlg::OnKillFocusDir() {
  if (CPathSelDCFL* s = Sel1()) s->OnKillFocusComboDir();
}
void CWRXSampleDlg::OnDblclkFiles(NMHDR*, LRESULT* result) {
  if (CPathSelDCFL* s = Sel1()) s->OnDblclkListFile();
  if (result) *result = 0;
}
void CWRXSampleDlg::OnClickFiles(NMHDR*, LRESULT* result) {
  if (CPathSelDCFL* s = Sel1()) s->OnClickListFile();
  if (result) *result = 0;
}
void CWRXSampleDlg::OnSelendokFilter() {
  if (CPathSelDCFL* s = Sel1()) s->OnSelendokComboFlt();
}
void CWRXSampleDlg::OnSayHello() { WriteListing("Hello World!", 1); }
// Unlike OnSayHello, which writes its line directly, this one goes through a C function and a
// plain callback that carries no dialog pointer.
void CWRXSampleDlg::OnHelloC() { SayHelloWorld(CLogList::mproc); }

void CWRXSampleDlg::OnCommandRange(UINT id) {
  // Both ends of the range are included and missing selectors are skipped: each(0, 5, f) covers
  // all six, while each(2, 5, f) leaves out selectors 0 and 1.
  auto each = [this](int from, int to, auto&& f) {
    for (int i = from; i <= to; ++i)
      if (m_pSel[i]) f(*m_pSel[i]);
  };
  switch (id) {
    // Button numbers do not follow the selector order, so the pairs are spelled out: 1015 and 1017
    // serve selector 1, but 1020 and 1021 serve selector 0.
    case 1015: ShowSavePath(m_pSel[1].get()); break;
    case 1017: ShowLoopPaths(m_pSel[1].get()); break;
    case 1020: ShowSavePath(m_pSel[0].get()); break;
    case 1021:
      ShowLoopPaths(m_pSel[0].get());
      // Selectors 0 and 1 share one filter, so selector 1 is made to take up the filter's state
      // again after selector 0 has run its loop.
      if (CPathSelDCFL* s = Sel1()) s->OnSelendokComboFlt();
      break;
    case 1036: ShowSavePath(m_pSel[2].get()); break;
    case 1037: ShowLoopPaths(m_pSel[2].get()); break;
    case 1042: ShowSavePath(m_pSel[3].get()); break;
    case 1043: ShowLoopPaths(m_pSel[3].get()); break;
    case 1045: ShowSavePath(m_pSel[4].get()); break;
    case 1046: ShowLoopPaths(m_pSel[4].get()); break;
    case 1047: ShowSavePath(m_pSel[5].get()); break;
    case 1048: ShowLoopPaths(m_pSel[5].get()); break;
    case 1018:
      // Each press disables its own button and enables the other, so LogBegin and LogEnd can only
      // be called in turn from here.
      LogBegin();
      if (CWnd* b = GetDlgItem(1018)) b->EnableWindow(FALSE);
      if (CWnd* b = GetDlgItem(1019)) b->EnableWindow(TRUE);
      break;
    case 1019:
      LogEnd();
      if (CWnd* b = GetDlgItem(1018)) b->EnableWindow(TRUE);
      if (CWnd* b = GetDlgItem(1019)) b->EnableWindow(FALSE);
      break;
    case 1023: each(0, 5, [](CPathSelector& s) { s.OnButtonSelectAll(); }); break;
    case 1024: each(0, 5, [](CPathSelector& s) { s.OnButtonSelectNon(); }); break;
    case 1025: each(0, 5, [](CPathSelector& s) { s.AddMode(1, 1); }); break;
    case 1030: each(0, 5, [](CPathSelector& s) { s.AddMode(2, 1); }); break;
    // The value 3 is 1 | 2, so this one button takes away both modes that 1025 and 1030 add
    // separately.
    case 1029: each(0, 5, [](CPathSelector& s) { s.RmvMode(3, 1); }); break;
    // Selector 1 is the source of the added files, so the range starts at 2 and the source is
    // never added to itself.
    case 1033: each(2, 5, [this](CPathSelector& s) { s.OnButtonAddFiles(m_pSel[1].get(), 1); }); break;
    // The first argument tells the three buttons apart: 1 goes with "Remove", -1 with "Keep" and 2
    // with "Clear".
    case 1035: each(2, 5, [](CPathSelector& s) { s.OnButtonRemove(1, nullptr, 1); }); break;
    case 1039: each(2, 5, [](CPathSelector& s) { s.OnButtonRemove(-1, nullptr, 1); }); break;
    case 1034: each(2, 5, [](CPathSelector& s) { s.OnButtonRemove(2, nullptr, 1); }); break;
    default: break;
  }
}

void CWRXSampleDlg::OnClickList3(NMHDR*, LRESULT* result) {
  // The array holds general selectors, while the click method is reached through CPathColControl.
  // The cast also gives null for an empty slot, so no separate test is needed.
  if (auto* s = dynamic_cast<CPathColControl*>(m_pSel[3].get())) s->OnClickListFile();
  if (result) *result = 0;
}
void CWRXSampleDlg::OnDblclkList3(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
}

void CWRXSampleDlg::OnDropFiles(HDROP drop) {
  // The dropped paths go to every selector; no batch runs.
  for (auto& s : m_pSel)
    if (s) s->OnDropAddFiles(drop, 1);
  // The handle is released once, after the last selector has read it. Releasing it inside the loop
  // would leave the remaining selectors with a dead handle.
  DragFinish(drop);
}

void CWRXSampleDlg::OnLayoutRemove() {
  if (m_pLayout) m_pLayout->OnButtonRemove(1);
}
void CWRXSampleDlg::OnLayoutBrowse() {
  if (m_pLayout) m_pLayout->OnButtonBrowse();
}
void CWRXSampleDlg::OnSelendokLayout() {
  if (m_pLayout) m_pLayout->OnSelendokComboCha();
}
void CWRXSampleDlg::OnSelendokKey() {
  if (m_pLayout) m_pLayout->OnSelendokComboKey();
}
void CWRXSampleDlg::OnLayoutGet() {
  // Without a layout selector the path is empty, which leads to the same two messages as a
  // selector that has no file.
  CString file = m_pLayout ? m_pLayout->GetChaPath() : CString();
  // A key names a column of the layout file: without a file there is none.
  CString key = m_pLayout && !file.IsEmpty() ? m_pLayout->GetEncodingKey() : CString();
  // The joined text is a temporary that lives until the end of this statement, long enough for the
  // call but not for a pointer kept afterwards.
  WriteListing(file.IsEmpty() ? "no character layout file available" : (CString("File: ") + file).GetString(), 1);
  WriteListing(key.IsEmpty() ? "no encoding key available" : (CString("Key: ") + key).GetString(), 1);
}

namespace orlisk {

void RegisterSampleDialog() {
  using namespace orl::res;
  // A template found here is taken as complete, which is why the new one is registered only at the
  // very end.
  if (FindDialog(IDD_WRX_SAMPLE)) return;
  const DWORD combo = CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP;
  const DWORD list = LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SORTASCENDING | LVS_SHOWSELALWAYS | WS_TABSTOP;
  // WS_EX_ACCEPTFILES makes Windows accept files dragged onto the window; without it OnDropFiles
  // would not be called for them. The control numbers used below must agree with the message map,
  // the data exchange and the selectors made in OnInitDialog.
  DialogTemplate t(IDD_WRX_SAMPLE, 0, 0, 556, 314, "WRXSample", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 8,
                   "Tahoma", WS_EX_APPWINDOW | WS_EX_ACCEPTFILES);
  // Selector 1 (directory, files, name) and the format filter.
  t.Add(GroupBox("CPathSelDCFL", IDC_STATIC, 7, 7, 180, 170))
      .Add(ComboBox(1000, 14, 19, 140, 100, combo))
      .Add(PushButton("Browse ...", 1001, 14, 36, 60, 14))
      .Add(ListView(1005, 14, 53, 166, 70, list))
      .Add(EditText(1006, 14, 127, 166, 13, ES_AUTOHSCROLL))
      .Add(ComboBox(1022, 14, 144, 166, 80, combo))
      .Add(PushButton("Save Path", 1015, 14, 160, 60, 13))
      .Add(PushButton("Loop Paths", 1017, 80, 160, 60, 13));
  // Selectors 0, 2, 3, 4, 5 and their buttons.
  t.Add(GroupBox("Collectors", IDC_STATIC, 193, 7, 356, 170))
      .Add(LText("Standard", IDC_STATIC, 200, 20, 60, 8))
      .Add(PushButton("Save Path", 1020, 270, 18, 60, 13))
      .Add(PushButton("Loop Paths", 1021, 336, 18, 60, 13))
      .Add(ComboBox(1032, 200, 38, 130, 80, CBS_DROPDOWN | WS_VSCROLL))
      .Add(PushButton("Save Path", 1036, 336, 37, 60, 13))
      .Add(PushButton("Loop Paths", 1037, 402, 37, 60, 13))
      .Add(ListView(1041, 200, 56, 130, 60, list))
      .Add(PushButton("Save Path", 1042, 336, 56, 60, 13))
      .Add(PushButton("Loop Paths", 1043, 402, 56, 60, 13))
      .Add(EditText(1044, 200, 121, 130, 13, ES_AUTOHSCROLL))
      .Add(PushButton("Save Path", 1045, 336, 121, 60, 13))
      .Add(PushButton("Loop Paths", 1046, 402, 121, 60, 13))
      .Add(LText("Memory", IDC_STATIC, 200, 142, 60, 8))
      .Add(PushButton("Save Path", 1047, 336, 140, 60, 13))
      .Add(PushButton("Loop Paths", 1048, 402, 140, 60, 13))
      .Add(PushButton("Add ...", 1033, 470, 37, 70, 13))
      .Add(PushButton("Remove", 1035, 470, 56, 70, 13))
      .Add(PushButton("Keep", 1039, 470, 75, 70, 13))
      .Add(PushButton("Clear", 1034, 470, 94, 70, 13))
      .Add(PushButton("Select All", 1023, 470, 121, 70, 13))
      .Add(PushButton("Clear Selection", 1024, 470, 140, 70, 13))
      .Add(PushButton("multi_file +", 1025, 200, 158, 70, 13))
      .Add(PushButton("all_file +", 1030, 276, 158, 70, 13))
      .Add(PushButton("multi/all -", 1029, 352, 158, 70, 13));
  // Layout selector, listing controls and the frame's buttons.
  t.Add(GroupBox("CLayoutSelector", IDC_STATIC, 7, 181, 180, 58))
      .Add(ComboBox(1053, 14, 193, 130, 80, combo))
      .Add(PushButton("-", 1054, 148, 193, 14, 13))
      .Add(PushButton("+", 1055, 165, 193, 14, 13))
      .Add(ComboBox(1052, 14, 210, 130, 80, combo))
      .Add(PushButton("Get...", 1057, 148, 210, 32, 13))
      .Add(PushButton("Say Hello", 1011, 7, 245, 70, 14))
      .Add(PushButton("Hello C", 1012, 83, 245, 70, 14))
      .Add(PushButton("CLogList::Begin()", 1018, 7, 263, 70, 14))
      .Add(PushButton("CLogList::End()", 1019, 83, 263, 70, 14))
      .Add(GroupBox("Result Listing", kIdResultGroup, 193, 181, 356, 100))
      .Add(ListBox(kIdResultList, 200, 193, 342, 82, LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_HSCROLL))
      .Add(PushButton("Save Listing ...", kIdSaveListing, 7, 287, 70, 14))
      .Add(PushButton("Print Listing ...", kIdPrintListing, 83, 287, 70, 14))
      .Add(PushButton("View Listing ...", kIdViewListing, 159, 287, 70, 14))
      .Add(PushButton("About ...", kIdAbout, 235, 287, 70, 14))
      .Add(PushButton("Delete", kIdDelete, 311, 287, 70, 14))
      .Add(DefPushButton("Apply Tool", IDOK, 400, 287, 70, 14))
      .Add(PushButton("Quit", IDCANCEL, 479, 287, 70, 14));
  // The template is built in a local object and handed over once, after the last control has been
  // added.
  AddDialog(t);
}

}  // namespace orlisk
