/*
 * Joins the base tool dialog to the contour checking drivers. The format filter decides which of
 * the two option sets is shown, edited and used; the source selector supplies the fonts, and the
 * batch overrides add the option lines, check one font at a time and close its listing.
 * m_bCheckOnly separates the two run buttons and has to be set before a batch starts, while
 * m_nFileResult carries a font's outcome from ProcessFile to EndFile. Handlers let a selector take
 * up a change first and only then refresh the texts and button states derived from it.
 */
#include "checker/orlisk_dlg.h"

#include "checker/about_dlg.h"
#include "checker/drivers/option_texts.h"
#include "checker/option_dlgs.h"
#include "checker/samples/sample_folder.h"
#include "checker/splash_wnd.h"
#include "outside/tesmor/tesmor.h"
#include "platform/gui/resources.h"

using namespace orlisk;

namespace {
constexpr UINT kAboutCommand = 16;  // the system menu's About entry
constexpr int kSelectorMode = 0xD1;
}  // namespace

BEGIN_MESSAGE_MAP(COrliskDlg, CWRXBaseDlg)
ON_WM_CTLCOLOR()
ON_WM_SYSCOMMAND()
ON_BN_CLICKED(kIdAbout, OnAboutOrlisk)
ON_CBN_SELENDOK(IDC_SOURCE_DIR, OnSelendokComboSourceDir)
ON_NOTIFY(NM_CLICK, IDC_SOURCE_LIST, OnClickListSource)
ON_NOTIFY(NM_DBLCLK, IDC_SOURCE_LIST, OnDblclkListSource)
ON_CBN_SELENDOK(IDC_TARGET_DIR, OnSelendokComboTargetDir)
ON_NOTIFY(NM_CLICK, IDC_TARGET_LIST, OnClickListTarget)
ON_NOTIFY(NM_DBLCLK, IDC_TARGET_LIST, OnDblclkListTarget)
ON_BN_CLICKED(IDC_SOURCE_BROWSE, OnButtonBrowseSource)
ON_BN_CLICKED(IDC_TARGET_BROWSE, OnButtonBrowseTarget)
ON_BN_CLICKED(IDC_OPTIONS, OnButtonOptions)
ON_EN_CHANGE(IDC_OPTIONS_TEXT, OnChangeEditOptions)
ON_BN_CLICKED(IDC_CHECK, OnButtonCheck)
ON_EN_KILLFOCUS(IDC_TARGET_NAME, OnKillfocusEditTarget)
ON_CBN_SELENDOK(IDC_FORMAT, OnSelendokComboFormat)
END_MESSAGE_MAP()

COrliskDlg::COrliskDlg(CWnd* parent) : CWRXBaseDlg(IDD_ORLISK, parent) {
  // Registering in the constructor makes sure that the template exists before any DoModal. A
  // second dialog finds it already there and adds nothing.
  RegisterOrliskDialog();
  m_nAboutMenuTextId = IDS_ABOUT_ORLISK;
  SetSettingsFileName("Orlisk.prf");
  m_nOutputSelIds[0] = IDC_TARGET_DIR;
  m_nOutputSelIds[1] = IDC_TARGET_LIST;
  m_nOutputSelIds[2] = IDC_TARGET_NAME;
  m_nOutputFormatId = IDC_FORMAT;
}

COrliskDlg::~COrliskDlg() = default;

CheckFormat COrliskDlg::Format() const {
  // Until an output filter exists the format counts as BE, so callers can ask at any time without
  // a null test of their own.
  return m_pOutputFilter ? FormatOfFilterIndex(m_pOutputFilter->GetFltIndex()) : CheckFormat::BE;
}

// Both casts give null when the selector is missing or of another kind, so handlers that call
// through the result test it first.
CPathSelDCFL* COrliskDlg::SourceSelector() const { return dynamic_cast<CPathSelDCFL*>(m_pInputSelA.get()); }
CPathSelDCFL* COrliskDlg::TargetSelector() const { return dynamic_cast<CPathSelDCFL*>(m_pOutputSel.get()); }

void COrliskDlg::DoDataExchange(CDataExchange* dx) {
  CWRXBaseDlg::DoDataExchange(dx);
  DDX_Control(dx, IDC_FORMAT, m_FormatCombo);
  DDX_Control(dx, IDC_SOURCE_NAME, m_SourceName);
  DDX_Control(dx, IDC_TARGET_NAME, m_TargetName);
  DDX_Control(dx, IDC_SOURCE_DIR, m_SourceDir);
  DDX_Control(dx, IDC_SOURCE_LIST, m_SourceList);
  DDX_Control(dx, IDC_TARGET_DIR, m_TargetDir);
  DDX_Control(dx, IDC_TARGET_LIST, m_TargetList);
  DDX_Text(dx, IDC_OPTIONS_TEXT, m_strOptions);
}

BOOL COrliskDlg::OnInitDialog() {
  CWRXBaseDlg::OnInitDialog();
  // The options text, target name and enabled states are derived from the loaded state and
  // therefore follow it. The splash comes last, when the dialog is already filled in.
  LoadSettings();
  UpdateOptionsText();
  UpdateData(FALSE);
  UpdateTargetName();
  EnableControls();
  CSplashWnd::ShowSplashScreen(this);
  return TRUE;
}

void COrliskDlg::Serialize(CWRXArchive& ar) {
  CWRXBaseDlg::Serialize(ar);
  // Both option sets are handed over whatever the current format is, so the set not in use is not
  // dropped from the settings.
  SerializeCheckOptions(ar, m_BE, m_ZK);
}

void COrliskDlg::CreateFileFilters() {
  SetFontFileFilters();
  // The limit is set after SetFontFileFilters, which therefore cannot overwrite it, and before the
  // base class creates the filters.
  m_nOutputCount = 2;  // "BE Format" and "ZK Format" only
  CWRXBaseDlg::CreateFileFilters();
}

void COrliskDlg::CreatePathSelectors() {
  // Until a source directory is stored in the settings, the sources start
  // in the sample fonts' folder (the personal folder when there is none).
  if (!m_pInputSelA)
    m_pInputSelA = std::make_unique<CPathSelDCFL>(this, IDC_SOURCE_DIR, IDC_SOURCE_LIST, IDC_SOURCE_NAME,
                                                  kSelectorMode, orlisk::SampleFontDir().c_str(),
                                                  m_pOutputFilter.get());
  // The source selector gets the output filter as a bare pointer, so the filters must be created
  // before the selectors; a filter made later would not reach it. The base class runs second and
  // finds m_pInputSelA already set.
  CWRXBaseDlg::CreatePathSelectors();
}

void COrliskDlg::InitToolName() {
  m_strToolName = kToolName;
  m_strVersion = CString(kToolName) + " " + kToolVersion;
  CWRXBaseDlg::InitToolName();
}

void COrliskDlg::EnableControls() {
  CWRXBaseDlg::EnableControls();
  // The run buttons need both an idle dialog and at least one source file. The other controls
  // depend on m_bBusy alone, so that files can still be chosen when none is selected.
  const bool idle = m_bBusy == 0;
  const bool files = m_pInputSelA && m_pInputSelA->LoopCount() > 0;
  EnableItem(IDOK, files && idle);
  EnableItem(IDC_CHECK, files && idle);
  for (int id : {IDC_SOURCE_DIR, IDC_SOURCE_BROWSE, IDC_SOURCE_LIST, IDC_SOURCE_NAME, IDC_TARGET_DIR,
                 IDC_TARGET_BROWSE, IDC_TARGET_LIST, IDC_TARGET_NAME, IDC_OPTIONS, IDC_OPTIONS_TEXT, IDC_FORMAT})
    EnableItem(id, idle);
}

void COrliskDlg::UpdateTargetName() {
  CString name;
  if (m_pInputSelA && m_pOutputSel) {
    const int n = m_pInputSelA->LoopCount();
    // One name cannot stand for several targets, so with two or more sources the selector goes
    // into multi-file mode and the name field is emptied. With no source the mode is removed and
    // the field is emptied as well.
    if (n > 1) {
      m_pOutputSel->AddMode(kSelMultiFile, 1);
    } else {
      m_pOutputSel->RmvMode(kSelMultiFile, 1);
      if (n == 1) {
        // This also replaces m_strSourceA as a side effect. A path split into the base "Demo" and
        // the extension ".be" puts "Demo.be" into the name field, without the directory.
        m_strSourceA = m_pInputSelA->OpenGetPath();
        CString dir, base, ext;
        Tesmor::SplitPath(m_strSourceA, dir, base, ext);
        name = base + ext;
      }
    }
  }
  if (CWnd* field = GetDlgItem(IDC_TARGET_NAME)) field->SetWindowText(name);
}

void COrliskDlg::UpdateOptionsText() {
  m_strOptions = OptionsText(Format(), m_BE, m_ZK).c_str();
  UpdateData(FALSE);
}

CheckEnvironment COrliskDlg::Environment() {
  CheckEnvironment env;
  // The lambdas capture this, so an environment must not be used after the dialog is gone. The
  // callers here build a fresh one for each call instead of storing it.
  env.write = [this](const char* text, int level) { WriteListing(text, level); };
  env.callback = CLogList::mproc;
  env.guide_lines = [this](BrennoFileAccessParam* acc, const std::uint16_t* header, float* guides, int count,
                           int maximum) { return GetGuideLines(acc, header, guides, count, maximum); };
  return env;
}

// The job is taken by value and moved on, so large strings are not copied again. The orlisk::
// prefix is needed because inside the class the plain name would find this method instead of the
// driver function.
void COrliskDlg::CheckBEFont(FontCheckJob job) { orlisk::CheckBEFont(std::move(job), m_BE, Environment()); }
void COrliskDlg::CheckZKFont(FontCheckJob job) { orlisk::CheckZKFont(std::move(job), m_ZK, Environment()); }

int COrliskDlg::ProcessFile() {
  FontCheckJob job;
  job.source_path = m_strSourceA.GetString();
  job.temp_path = m_strTempFiles[0].GetString();
  job.target_path = m_strTargetPath.GetString();
  // Without a layout selector the job keeps its default layout path.
  if (m_pLayoutSelector) job.layout_path = m_pLayoutSelector->GetChaPath().GetString();
  job.correct = m_bCheckOnly ? 0 : 1;
  std::int32_t corrected = 0;
  // The driver reports its count through this pointer to a local variable. Moving the job moves
  // only the pointer, so the count still arrives here, but nothing may keep the job beyond this
  // method.
  job.corrected = &corrected;
  // The result is kept in the member as well as returned, because EndFile needs it to choose how
  // the font's listing closes.
  m_nFileResult = ProcessFontFile(Format(), std::move(job), m_BE, m_ZK, Environment());
  // A check that only lists corrects nothing: its summary counts no corrections.
  if (!m_bCheckOnly) m_nFileCorrections = corrected;
  return m_nFileResult;
}

int COrliskDlg::BeginBatch() {
  const int r = CWRXBaseDlg::BeginBatch();
  // A nonzero result from the base class is passed on at once, so the option lines are not written
  // for a batch that did not begin.
  if (r != 0) return r;
  for (const std::string& line : BatchOptionLines(Format(), m_BE, m_ZK)) WriteListing(line.c_str(), 1);
  return 0;
}

void COrliskDlg::EndFile(int beginFileResult) {
  // A font that failed ends with its error line: it is not reported as
  // finished.
  if (beginFileResult == 0 && m_nFileResult != 0 && m_bCancel == 0) {
    // The result is cleared on both paths, so one font's failure cannot affect the next. A nonzero
    // beginFileResult or a cancel skips this branch and takes the ordinary ending below.
    m_nFileResult = 0;
    const int end = m_nListingIds[kListFileEnd];
    // The id -1 stands for no line, as in SetListingStringIds. The base class thus still does its
    // closing work but has no finished text to write; the saved id is put back because the next
    // font may succeed.
    m_nListingIds[kListFileEnd] = -1;
    CWRXBaseDlg::EndFile(beginFileResult);
    m_nListingIds[kListFileEnd] = end;
    return;
  }
  m_nFileResult = 0;
  CWRXBaseDlg::EndFile(beginFileResult);
}

void COrliskDlg::SetListingStringIds() {
  CWRXBaseDlg::SetListingStringIds();
  // The opening line depends on m_bCheckOnly, so the button handler has to set the mode before the
  // ids are chosen.
  m_nListingIds[kListFileStart] = m_bCheckOnly ? IDS_FILE_CHECKING : IDS_FILE_CORRECTING;
  m_nListingIds[kListFileEnd] = IDS_FILE_FINISHED;
  m_nListingIds[kListLayoutFile] = -1;
  m_nListingIds[kListEncodingKey] = -1;
  m_nListingIds[kListEmSquare] = -1;
}

void COrliskDlg::OnOK() {
  // Correcting holds for this one press only: the flag returns to 1 even when the data exchange
  // fails and no batch runs. The inherited OnOK, which in CDialog closes the dialog, is not
  // called.
  m_bCheckOnly = 0;
  if (UpdateData(TRUE)) RunBatch();
  m_bCheckOnly = 1;
}

void COrliskDlg::OnButtonCheck() {
  m_bCheckOnly = 1;
  if (UpdateData(TRUE)) RunBatch();
}

void COrliskDlg::EditBEOptions(int em) {
  // A cancelled dialog leaves the set as it was, so the shown text still matches and needs no
  // refresh.
  if (EditCheckOptions(m_BE, em) == IDOK) UpdateOptionsText();
}

void COrliskDlg::EditZKOptions(int em) {
  if (EditCheckOptions(m_ZK, em) == IDOK) UpdateOptionsText();
}

void COrliskDlg::OnButtonOptions() {
  // EnableControls reads m_bBusy, so the flag has to change before each of the two calls. Leaving
  // it at 1 would keep the controls disabled after the options dialog closes.
  m_bBusy = 1;
  EnableControls();
  const int em = GetCommonBodySize(m_pInputSelA.get());
  if (Format() == CheckFormat::ZK)
    EditZKOptions(em);
  else
    EditBEOptions(em);
  m_bBusy = 0;
  EnableControls();
}

void COrliskDlg::OnChangeEditOptions() { UpdateOptionsText(); }

void COrliskDlg::OnSelendokComboSourceDir() {
  if (CPathSelDCFL* s = SourceSelector()) {
    s->OnSelendokComboDir();
    UpdateTargetName();
  }
}

void COrliskDlg::OnClickListSource(NMHDR*, LRESULT* result) {
  if (CPathSelDCFL* s = SourceSelector()) {
    // The selector must take in the click first, because the target name and the run buttons are
    // both worked out from its LoopCount.
    s->OnClickListFile();
    UpdateTargetName();
    EnableControls();
  }
  if (result) *result = 0;
}

void COrliskDlg::OnDblclkListSource(NMHDR*, LRESULT* result) {
  OpenSelectedFont(SourceSelector());
  if (result) *result = 0;
}

void COrliskDlg::OnSelendokComboTargetDir() {
  if (CPathSelDCFL* t = TargetSelector()) t->OnSelendokComboDir();
}

void COrliskDlg::OnClickListTarget(NMHDR*, LRESULT* result) {
  if (CPathSelDCFL* t = TargetSelector()) {
    t->OnClickListFile();
    EnableControls();
  }
  if (result) *result = 0;
}

void COrliskDlg::OnDblclkListTarget(NMHDR*, LRESULT* result) {
  OpenSelectedFont(TargetSelector());
  if (result) *result = 0;
}

void COrliskDlg::Browse(CPathSelDCFL* selector) {
  if (!selector) return;
  m_bBusy = 1;
  EnableControls();
  selector->OnButtonBrowse();
  m_bBusy = 0;
  EnableControls();
}

void COrliskDlg::OnButtonBrowseSource() {
  if (!SourceSelector()) return;
  Browse(SourceSelector());
  UpdateTargetName();
}

void COrliskDlg::OnButtonBrowseTarget() { Browse(TargetSelector()); }

void COrliskDlg::OnKillfocusEditTarget() { EnableControls(); }

void COrliskDlg::OnSelendokComboFormat() {
  if (m_pOutputFilter) m_pOutputFilter->OnSelendokComboFlt();  // the filter follows its combo
  // Format reads the filter, so the filter had to take the new choice before anything here. The
  // selectors follow, and the name, options text and button states come last because they depend
  // on the refreshed selection and format.
  if (CPathSelDCFL* t = TargetSelector()) t->OnSelendokComboFlt();
  if (CPathSelDCFL* s = SourceSelector()) s->OnSelendokComboFlt();
  UpdateTargetName();
  UpdateOptionsText();
  EnableControls();
}

HBRUSH COrliskDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  // The base class goes first so that the text colours set below are not overwritten; its brush is
  // returned unchanged. A null window gives id 0, which matches none of the groups.
  HBRUSH brush = CWRXBaseDlg::OnCtlColor(dc, wnd, ctlColor);
  const int id = wnd ? wnd->GetDlgCtrlID() : 0;
  if (id == IDC_SOURCE_GROUP || id == IDC_TARGET_GROUP) dc->SetTextColor(RGB(0, 0, 128));
  if (id == IDC_OPTIONS_GROUP) dc->SetTextColor(RGB(255, 0, 0));
  return brush;
}

void COrliskDlg::OnAboutOrlisk() {
  CAboutDlg about(static_cast<UINT>(m_nAboutDlgId), this);
  about.DoModal();
}

void COrliskDlg::OnSysCommand(UINT id, LPARAM lParam) {
  // Windows uses the low four bits of a system command itself, so they are masked off before the
  // comparison: 0x0013 becomes 0x0010, which is 16 and opens the About box. An entry number with
  // any of those bits set could never match.
  if ((id & 0xFFF0) == kAboutCommand)
    OnAboutOrlisk();
  else
    CWRXBaseDlg::OnSysCommand(id, lParam);
}

namespace orlisk {

void RegisterOrliskDialog() {
  using namespace orl::res;
  if (FindDialog(IDD_ORLISK)) return;
  const DWORD combo = CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP;
  const DWORD list = LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SORTASCENDING | LVS_SHOWSELALWAYS | WS_TABSTOP;
  // Positions and sizes are dialog units, which scale with the font named here, so changing the
  // font resizes the whole layout. The default button is IDOK, so Enter normally starts the
  // correcting run.
  AddDialog(DialogTemplate(IDD_ORLISK, 0, 0, 450, 300, kToolName, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                           8, "Tahoma")
                .Add(ComboBox(IDC_SOURCE_DIR, 96, 17, 136, 122, combo))
                .Add(PushButton("...", IDC_SOURCE_BROWSE, 237, 17, 18, 14))
                .Add(ListView(IDC_SOURCE_LIST, 96, 34, 159, 75, list))
                .Add(EditText(IDC_SOURCE_NAME, 95, 113, 159, 14, ES_AUTOHSCROLL))
                .Add(ComboBox(IDC_TARGET_DIR, 279, 17, 136, 122, combo))
                .Add(PushButton("...", IDC_TARGET_BROWSE, 420, 17, 18, 14))
                .Add(ListView(IDC_TARGET_LIST, 279, 34, 159, 75, list))
                .Add(EditText(IDC_TARGET_NAME, 278, 113, 115, 14, ES_AUTOHSCROLL))
                .Add(PushButton("Delete", kIdDelete, 398, 113, 40, 14))
                .Add(PushButton("Check", IDC_CHECK, 7, 20, 75, 14))
                .Add(DefPushButton("Check and Correct", IDOK, 7, 39, 75, 14))
                .Add(ComboBox(IDC_FORMAT, 14, 131, 62, 73, combo))
                .Add(PushButton("Options ...", IDC_OPTIONS, 7, 178, 75, 14))
                .Add(PushButton("Save Listing ...", kIdSaveListing, 7, 218, 75, 14))
                .Add(PushButton("Print Listing ...", kIdPrintListing, 7, 236, 75, 14))
                .Add(PushButton("View Listing ...", kIdViewListing, 7, 254, 75, 14))
                .Add(PushButton("About ...", kIdAbout, 185, 279, 75, 14))
                .Add(PushButton("Quit", IDCANCEL, 272, 279, 75, 14))
                .Add(GroupBox("Source Directory", IDC_SOURCE_GROUP, 89, 7, 171, 126))
                .Add(GroupBox("Result Listing", kIdResultGroup, 89, 205, 354, 67))
                .Add(ListBox(kIdResultList, 96, 214, 341, 53, LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_HSCROLL))
                .Add(Bitmap(134, kIdLogo, 7, 279))
                .Add(GroupBox("Target Directory", IDC_TARGET_GROUP, 272, 7, 171, 126))
                .Add(GroupBox("Selected Options", IDC_OPTIONS_GROUP, 89, 135, 354, 68))
                .Add(EditText(IDC_OPTIONS_TEXT, 96, 144, 341, 54, ES_MULTILINE | ES_READONLY | WS_VSCROLL))
                .Add(GroupBox("Basic Format", IDC_STATIC, 7, 120, 75, 31)));
}

}  // namespace orlisk
