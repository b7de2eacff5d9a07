// The Printing Options dialog (print_options.h).
#include "editor/app/print_options.h"

#include "editor/app/proof_text.h"
#include "platform/core/msgbox.h"
#include "platform/core/resources.h"
#include "platform/gui/resources.h"

namespace glimret {
namespace {
// Adds the dialog's template to the program's resources once; the static flag makes calls from
// later instances return at once.
void RegisterPrintOptionsDialog() {
  static bool done = false;
  if (done) return;
  done = true;
  using namespace orl::res;
  // The ids bind the controls to DoDataExchange and the message map, so a change here must be made
  // there too. WS_GROUP on "All characters" and again on "Text Options ..." encloses the two radio
  // buttons in one group, which DDX_Radio needs to number them.
  AddDialog(DialogTemplate(kDlgPrintOptions, 0, 0, 262, 236, "Printing Options",
                           WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME)
                .Add(LText("Character Size", IDC_STATIC, 10, 10, 60, 8))
                .Add(EditText(1002, 80, 8, 40, 12, ES_AUTOHSCROLL))
                .Add(LText("mm", IDC_STATIC, 124, 10, 16, 8))
                .Add(AutoCheckBox("Print Bounding Box", 1087, 10, 26, 100, 10))
                .Add(AutoCheckBox("Print EM-Square", 1088, 130, 26, 100, 10))
                .Add(AutoCheckBox("Filled", 1085, 10, 40, 100, 10))
                .Add(AutoCheckBox("Print Baseline && Sidebearings", 1126, 130, 40, 116, 10))
                .Add(AutoCheckBox("Print Digitizing Marks", 1086, 10, 54, 100, 10))
                .Add(LText("Character Spacing value", IDC_STATIC, 10, 70, 90, 8))
                .Add(EditText(1090, 104, 68, 40, 12, ES_AUTOHSCROLL))
                .Add(LText("Line Spacing value", IDC_STATIC, 10, 86, 90, 8))
                .Add(EditText(1091, 104, 84, 40, 12, ES_AUTOHSCROLL))
                .Add(GroupBox("Character Number Display", IDC_STATIC, 150, 62, 106, 50))
                .Add(AutoCheckBox("Display Numbers", 1064, 156, 72, 84, 10))
                .Add(AutoCheckBox("Hexadecimal", 1105, 156, 84, 84, 10))
                .Add(EditText(1106, 156, 96, 28, 12, ES_AUTOHSCROLL))
                .Add(LText("mm below Baseline", IDC_STATIC, 186, 98, 68, 8))
                .Add(AutoCheckBox("Print 2. Square", 1093, 10, 116, 70, 10))
                .Add(EditText(1094, 84, 114, 30, 12, ES_AUTOHSCROLL))
                .Add(LText("% of EM-Square", IDC_STATIC, 118, 116, 60, 8))
                .Add(AutoCheckBox("Vertical Setting", 1092, 10, 140, 100, 10))
                .Add(GroupBox("Print Font Options", IDC_STATIC, 7, 156, 236, 50))
                .Add(AutoRadioButton("All characters", 1102, 14, 168, 80, 10, WS_GROUP))
                .Add(AutoRadioButton("Set Text", 1073, 14, 184, 80, 10))
                .Add(PushButton("Text Options ...", 1058, 150, 178, 80, 14, WS_GROUP))
                .Add(DefPushButton("OK", IDOK, 70, 214, 50, 14))
                .Add(PushButton("Cancel", IDCANCEL, 130, 214, 50, 14)));
}
// Falls back to the built-in wording when the string resource cannot be loaded, so the message is
// not left empty.
std::string Text(UINT id, const char* fallback) {
  std::string s;
  return orl::LoadResourceString(id, s) ? s : std::string(fallback);
}
}  // namespace
}  // namespace glimret

ORL_IMPLEMENT_DYNCREATE(CPrintOptionsDlg, CDialog, 0xFFFF)

BEGIN_MESSAGE_MAP(CPrintOptionsDlg, CDialog)
  ON_WM_SHOWWINDOW()
  ON_MESSAGE(kMsgCompact, OnCompact)
  ON_BN_CLICKED(1058, OnTextOptions)
END_MESSAGE_MAP()

CPrintOptionsDlg::CPrintOptionsDlg(CWnd* parent) : CDialog(glimret::kDlgPrintOptions, parent) {
  // Done by every constructor, so the template is there before any instance can be run.
  glimret::RegisterPrintOptionsDialog();
}

// Frees just what this dialog still owns. m_pTextFile and m_pProofFonts are not deleted here, as
// they may point at the creator's objects; TakePrintOptions clears the owning pointers it hands
// over.
CPrintOptionsDlg::~CPrintOptionsDlg() {
  delete m_pOwnTextFile;
  delete m_pOwnFonts;
}

// Moves values between controls and members in either direction. The proof text, its modes and the
// numbers have no control here; they change through OnTextOptions or PutPrintOptions.
void CPrintOptionsDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Check(dx, 1087, m_bPrintBoundingBox);
  DDX_Text(dx, 1002, m_fCharSize);
  DDX_Check(dx, 1088, m_bPrintEMSquare);
  DDX_Check(dx, 1085, m_bFilled);
  DDX_Check(dx, 1126, m_bPrintLSBRSB);
  DDX_Check(dx, 1086, m_bPrintMarks);
  DDX_Text(dx, 1090, m_fCharSpacing);
  DDX_Text(dx, 1091, m_fLineSpacing);
  DDX_Check(dx, 1092, m_bVertical);
  DDX_Check(dx, 1093, m_bSecondSquare);
  DDX_Text(dx, 1094, m_fSecondPercent);
  DDX_Check(dx, 1105, m_bHex);
  DDX_Text(dx, 1106, m_fTextHeight);
  // Names the first button of the group: 0 is "All characters", 1 is "Set Text". OnOK relies on
  // this numbering.
  DDX_Radio(dx, 1102, m_nPrintRange);
  DDX_Check(dx, 1064, m_bDisplayNumbers);
}

void CPrintOptionsDlg::OnShowWindow(BOOL show, UINT status) {
  CDialog::OnShowWindow(show, status);
  // The cut runs once the window is placed, after the showing completes.
  if (m_bCompact && show) PostMessage(kMsgCompact, 0, 0);
}

LRESULT CPrintOptionsDlg::OnCompact(WPARAM, LPARAM) {
  CWnd* square = GetDlgItem(1093);
  if (square == nullptr) return 0;
  CRect box, win, client;
  square->GetWindowRect(&box);
  GetWindowRect(&win);
  GetClientRect(&client);
  CPoint top(0, 0);
  // The check box's rectangle is in screen coordinates, so the client origin is converted as well.
  // With box.bottom 400 and top.y 250 the height passed on is 400 + 10 - 250 = 160.
  ClientToScreen(&top);
  // The window keeps its place; its client area ends 10 pixels below the
  // check box.
  MoveWindow(win.left, win.top, client.Width(), box.bottom + 10 - top.y, TRUE);
  return 0;
}

void CPrintOptionsDlg::OnTextOptions() {
  // Without a creator's buffer the dialog supplies its own, zeroed. The pointer is into m_buffer's
  // storage, so whatever resizes that vector must set m_pNumbers again, as PutPrintOptions does.
  if (m_pNumbers == nullptr) {
    m_buffer.assign(glimret::kProofBufferEntries, 0);
    m_pNumbers = m_buffer.data();
  }
  CProofTextDlg dlg(this);
  dlg.m_strEditText = m_strProofText;
  dlg.m_nTextMode = m_nTextMode;
  dlg.m_pNumbers = m_pNumbers;
  dlg.m_nTextSource = m_nTextSource;
  dlg.m_bLineMode = m_bLineMode ? 1 : 0;
  if (m_pTextFile != nullptr) dlg.m_strTextFile = *m_pTextFile;
  dlg.m_pProofFonts = m_pProofFonts;
  // On Cancel the members below keep their values, including the count that OnOK tests.
  if (dlg.DoModal() != IDOK) return;
  m_strProofText = dlg.m_strEditText;
  m_nTextMode = dlg.m_nTextMode;
  m_nTextSource = dlg.m_nTextSource;
  m_bLineMode = dlg.m_bLineMode ? 1 : 0;
  // Strings an earlier run made are replaced; the creator's own stay its own.
  delete m_pOwnTextFile;
  // A heap copy is needed because dlg, and its string with it, ends with this function.
  m_pOwnTextFile = new CString(dlg.m_strTextFile);
  m_pTextFile = m_pOwnTextFile;
  delete m_pOwnFonts;
  m_pOwnFonts = dlg.m_pProofFonts;
  m_pProofFonts = m_pOwnFonts;
  m_nCount = dlg.m_nCount;
  // Counts just the runs closed with OK, since Cancel has already returned.
  ++m_nTextDialogRuns;
}

void CPrintOptionsDlg::OnOK() {
  // A field that fails its exchange keeps the dialog open, and the checks below then never see
  // half-read values.
  if (!UpdateData(TRUE)) return;
  // Printing all characters needs no proof text; "Set Text" needs a count other than zero.
  if (m_nPrintRange == 0 || m_nCount != 0) {
    EndDialog(IDOK);
    return;
  }
  AfxMessageBox(glimret::Text(glimret::kStrNoTextForProof, "No text for proof").c_str());
  // The dialog stays open after this, even when text was entered, so OK has to be pressed again.
  OnTextOptions();
}

// Fills the members, not the controls; a data exchange has to follow before the values show. The
// text file and font list are borrowed: the owning pointers are left alone, so the destructor does
// not free the creator's objects.
void CPrintOptionsDlg::PutPrintOptions(const glimret::PrintOptionValues& v) {
  m_fCharSize = v.charSize, m_fCharSpacing = v.charSpacing, m_fLineSpacing = v.lineSpacing;
  m_bFilled = v.filled, m_bPrintMarks = v.marks, m_bPrintBoundingBox = v.boundingBox;
  m_bPrintEMSquare = v.emSquare, m_bPrintLSBRSB = v.lsbRsb, m_bVertical = v.vertical;
  m_bSecondSquare = v.secondSquare, m_fSecondPercent = v.secondPercent;
  m_bDisplayNumbers = v.displayNumbers, m_bHex = v.hex, m_fTextHeight = v.textHeight;
  m_nPrintRange = v.printRange, m_bLineMode = v.lineMode, m_strProofText = v.proofText;
  m_nTextMode = v.textMode, m_nTextSource = v.textSource, m_pTextFile = v.textFile;
  m_pProofFonts = v.proofFonts;
  m_buffer.assign(glimret::kProofBufferEntries, 0);
  // Numbers beyond the buffer are dropped and the count follows: 40000 numbers in a buffer of
  // 32000 entries give m_nCount 32000, while 5 numbers give 5 with zeros after them.
  const std::size_t n = std::min(v.numbers.size(), m_buffer.size());
  std::copy(v.numbers.begin(), v.numbers.begin() + static_cast<std::ptrdiff_t>(n), m_buffer.begin());
  m_pNumbers = m_buffer.data();
  m_nCount = static_cast<int>(n);
}

// Reads the members, so it gives the edited values only after OnOK's UpdateData has stored them.
void CPrintOptionsDlg::TakePrintOptions(glimret::PrintOptionValues& v) {
  v.charSize = m_fCharSize, v.charSpacing = m_fCharSpacing, v.lineSpacing = m_fLineSpacing;
  v.filled = m_bFilled, v.marks = m_bPrintMarks, v.boundingBox = m_bPrintBoundingBox;
  v.emSquare = m_bPrintEMSquare, v.lsbRsb = m_bPrintLSBRSB, v.vertical = m_bVertical;
  v.secondSquare = m_bSecondSquare, v.secondPercent = m_fSecondPercent;
  v.displayNumbers = m_bDisplayNumbers, v.hex = m_bHex, v.textHeight = m_fTextHeight;
  v.printRange = m_nPrintRange, v.lineMode = m_bLineMode, v.proofText = m_strProofText;
  v.textMode = m_nTextMode, v.textSource = m_nTextSource;
  // The text file and font list pass to the creator, which frees the ones
  // they replace.
  v.textFile = m_pTextFile;
  // Giving up ownership here keeps the destructor from deleting a string the creator now holds. If
  // the text dialog was never confirmed, the creator simply gets its own pointer back.
  if (m_pTextFile == m_pOwnTextFile) m_pOwnTextFile = nullptr;
  v.proofFonts = m_pProofFonts;
  if (m_pProofFonts == m_pOwnFonts) m_pOwnFonts = nullptr;
  // Copies as many entries as were counted, not the whole buffer. A negative count is taken as 0,
  // and a count of 0 gives an empty list even when no buffer was ever set.
  v.numbers.assign(m_pNumbers, m_pNumbers + std::max(0, m_nCount));
}
