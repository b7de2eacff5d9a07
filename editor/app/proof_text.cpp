// The proof text dialog and its conversions (proof_text.h).
#include "editor/app/proof_text.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/core/msgbox.h"
#include "platform/core/resources.h"
#include "platform/gui/filedlg.h"
#include "platform/gui/resources.h"

namespace glimret {

namespace {
// The fallback serves only a failed load; a resource that loads as an empty string is returned
// empty.
std::string Text(UINT id, const char* fallback) {
  std::string s;
  return orl::LoadResourceString(id, s) ? s : std::string(fallback);
}
constexpr UINT kStrOpenFailed = 61446;

// The template of dialog 152.
void RegisterProofTextDialog() {
  // The dialog's constructor calls this each time, so the flag keeps dialog 152 from being added
  // twice.
  static bool done = false;
  if (done) return;
  done = true;
  using namespace orl::res;
  // The order of the buttons matters: DDX_Radio counts from a WS_GROUP button on, so 1114 and 1115
  // stand for text modes 0 and 1, and 1046 and 1049 for text sources 0 and 1. Another radio button
  // between them would shift the stored values.
  AddDialog(DialogTemplate(kDlgProofText, 0, 0, 300, 216, "Text",
                           WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME)
                .Add(GroupBox("Text mode", 1044, 7, 7, 286, 36))
                .Add(AutoRadioButton("Proper text (\"ABC\")", 1114, 14, 19, 120, 10, WS_GROUP))
                .Add(AutoRadioButton("Brenno numbers (\"101,102,103\")", 1115, 140, 19, 146, 10))
                .Add(GroupBox("Text source", 1045, 7, 47, 286, 84))
                .Add(AutoRadioButton("Text File", 1046, 14, 59, 60, 10, WS_GROUP))
                .Add(EditText(1047, 78, 58, 150, 12, ES_AUTOHSCROLL))
                .Add(PushButton("Select File ...", 1048, 232, 57, 56, 14))
                .Add(AutoRadioButton("Edit text", 1049, 14, 76, 60, 10))
                .Add(EditText(1165, 78, 75, 210, 50, ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL))
                .Add(GroupBox("Proof Fonts", 1050, 7, 135, 286, 56))
                .Add(ListBox(1051, 14, 147, 200, 40, LBS_EXTENDEDSEL | LBS_WANTKEYBOARDINPUT | WS_VSCROLL))
                .Add(PushButton("Add Font...", 1052, 222, 147, 64, 14))
                .Add(PushButton("Remove Font", 1053, 222, 166, 64, 14))
                .Add(AutoCheckBox("Line mode", 1065, 7, 198, 60, 10))
                .Add(DefPushButton("OK", IDOK, 180, 195, 50, 14))
                .Add(PushButton("Cancel", IDCANCEL, 240, 195, 50, 14)));
}
}  // namespace

// ------------------------------------------------------------ layout table
std::string LayoutTable::s_overridePath;

std::string LayoutTable::Path() {
  if (!s_overridePath.empty()) return s_overridePath;
  char buf[4096];
  // readlink writes no terminating zero, so the length n marks the end of the path. When it fails,
  // the folder stays empty and the bare file name is looked up in the current directory.
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string dir;
  if (n > 0) {
    dir.assign(buf, static_cast<std::size_t>(n));
    // The slash is kept: "/opt/g/glimret" gives "/opt/g/", hence "/opt/g/glimret.cha".
    const std::size_t slash = dir.rfind('/');
    dir = slash == std::string::npos ? std::string() : dir.substr(0, slash + 1);
  }
  return dir + "glimret.cha";
}

LayoutTable::LayoutTable() : m_path(Path()) {
  // ChaInit comes before the read so that ChaFree in the destructor gets an initialised table
  // whatever the status. After a failed read the column ids stay -1, which Lookup and OnOK take as
  // missing.
  ChaInit(&m_table);
  m_status = ChaRead(m_path.c_str(), &m_table);
  if (m_status == 0) {
    m_textCol = ChaGetKeyId(m_table, "ANNumLat1");
    m_numCol = ChaGetKeyId(m_table, "BrennoNum");
  }
}

LayoutTable::~LayoutTable() { ChaFree(&m_table); }

// Passes the code in the width of its column: 65 goes in as a 16-bit value when the text column
// has type 1, else as a 32-bit one, and the result is fetched the same way. Every failure comes
// back as -1, which ConvertProofBytes drops.
int LayoutTable::Lookup(unsigned code) const {
  if (m_status != 0 || m_textCol < 0 || m_numCol < 0) return -1;
  const int srcType = ChaGetKeyType(m_table, m_textCol);
  const int dstType = ChaGetKeyType(m_table, m_numCol);
  if (srcType == 0 || dstType == 0) return -1;  // text columns carry no numbers
  std::int16_t count = 0;
  std::int16_t v16 = static_cast<std::int16_t>(code);
  std::int32_t v32 = static_cast<std::int32_t>(code);
  const void* value = srcType == 1 ? static_cast<const void*>(&v16) : static_cast<const void*>(&v32);
  std::int32_t r32 = -1;
  std::int16_t r16 = -1;
  void* result = dstType == 1 ? static_cast<void*>(&r16) : static_cast<void*>(&r32);
  ChaLookup(m_table, m_textCol, m_numCol, value, &count, result, 1);
  if (count < 1) return -1;
  return dstType == 1 ? r16 : r32;
}

std::string MissingTextColumnMessage(const std::string& path) {
  return "Cannot find column QDNumLat1/ANNumLat1 in character mapping file " + path + " ";
}
std::string MissingNumberColumnMessage(const std::string& path) {
  return "Cannot find column BrennoNum in character mapping file " + path + " ";
}

// ------------------------------------------------------------ conversions
ProofConversion ConvertProofNumbers(const char* text, std::size_t size, std::vector<int>& out) {
  // "101,,102\n7" stores 101, 102, -1, 7; the second comma finds no digits and adds nothing.
  // Entries stored before an illegal byte stay in `out`, so the caller must discard them on
  // kIllegal.
  const std::size_t end = std::min(size, kProofTextLimit);
  long token = 0;
  int digits = 0;
  auto flush = [&] {
    if (digits > 0) out.push_back(static_cast<int>(token));
    token = 0;
    digits = 0;
  };
  // The extra step at i == end supplies a zero byte, so a number that closes the text is flushed
  // without reading past it.
  for (std::size_t i = 0; i <= end; ++i) {
    const char c = i < end ? text[i] : '\0';
    if (c >= '0' && c <= '9') {
      // Digits are counted, not the value: "00012" passes, "000012" does not. The cap holds a
      // token to 99999, so the cast to int loses nothing.
      if (++digits > 5) return ProofConversion::kIllegal;
      token = token * 10 + (c - '0');
    } else if (c == ' ' || c == ',' || c == '\r') {
      flush();
    } else if (c == '\n') {
      // A line break ends the number before it, then marks the break.
      flush();
      out.push_back(-1);
    } else if (c == '\0') {
      flush();
      break;
    } else {
      return ProofConversion::kIllegal;
    }
  }
  return ProofConversion::kOk;
}

// An empty file also gives an empty text, but with true; only the result tells it from a file that
// cannot be opened, and OnOK has a message for each.
bool ReadProofTextFile(const std::string& path, std::string& text) {
  text.clear();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  std::vector<char> buf(kProofTextLimit);
  const std::size_t n = std::fread(buf.data(), 1, buf.size(), f);
  std::fclose(f);
  const void* zero = std::memchr(buf.data(), 0, n);
  const std::size_t len = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - buf.data()) : n;
  text.assign(buf.data(), len);
  return true;
}

}  // namespace glimret

// ------------------------------------------------------------ CProofTextDlg
BEGIN_MESSAGE_MAP(CProofTextDlg, CDialog)
  ON_BN_CLICKED(1048, OnSelectFile)
  ON_BN_CLICKED(1052, OnAddFont)
  ON_BN_CLICKED(1053, OnRemoveFont)
  ON_BN_CLICKED(1114, OnRadio)
  ON_BN_CLICKED(1115, OnRadio)
  ON_BN_CLICKED(1046, OnRadio)
  ON_BN_CLICKED(1049, OnRadio)
  ON_WM_VKEYTOITEM()
END_MESSAGE_MAP()

CProofTextDlg::CProofTextDlg(CWnd* parent) : CDialog(glimret::kDlgProofText, parent) {
  glimret::RegisterProofTextDialog();
}

void CProofTextDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, 1051, m_fontList);
  // Text mode 2 (all characters) has no button of its own: it stays while
  // neither button is chosen.
  int mode = m_nTextMode;
  // Works on a copy, because on saving with no button chosen DDX_Radio yields -1, which must not
  // replace mode 2.
  DDX_Radio(dx, 1114, mode);
  if (!(dx->m_bSaveAndValidate && mode == -1 && m_nTextMode == 2)) m_nTextMode = mode;
  DDX_Text(dx, 1165, m_strEditText);
  DDX_Text(dx, 1047, m_strTextFile);
  DDX_Radio(dx, 1046, m_nTextSource);
  DDX_Check(dx, 1065, m_bLineMode);
}

BOOL CProofTextDlg::OnInitDialog() {
  // The base call runs the first data exchange, which attaches m_fontList to its control; strings
  // can be added only after that.
  CDialog::OnInitDialog();
  if (m_pProofFonts != nullptr)
    for (int i = 0; i < m_pProofFonts->GetSize(); ++i) m_fontList.AddString(m_pProofFonts->GetAt(i).GetString());
  UpdateEnabling();
  return TRUE;
}

// The exchange comes first because the choices below read the members, not the buttons.
void CProofTextDlg::UpdateEnabling() {
  UpdateData(TRUE);
  auto enable = [this](int id, BOOL on) {
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(on);
  };
  // The two mode buttons are not in this list, so choosing one still brings the other controls
  // back through OnRadio.
  if (m_nTextMode == 2) {
    for (int id : {1046, 1049, 1047, 1048, 1165, 1052, 1053, 1051}) enable(id, FALSE);
    return;
  }
  for (int id : {1046, 1049, 1053, 1051}) enable(id, TRUE);
  // With four fonts the button is still usable, with five it is greyed. The limit lies in the
  // button alone: a longer list handed in by the creator is shown in full.
  enable(1052, m_fontList.GetCount() < 5);
  const BOOL file = m_nTextSource == 0;
  const BOOL edit = m_nTextSource == 1;
  enable(1047, file);
  enable(1048, file);
  enable(1165, edit);
}

void CProofTextDlg::OnRadio() { UpdateEnabling(); }

void CProofTextDlg::OnSelectFile() {
  CFileDialog dlg(TRUE, "*.txt", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                  "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||", this);
  if (dlg.DoModal() != IDOK) return;
  // Fetches what was typed since the last exchange; otherwise UpdateData(FALSE) below would
  // overwrite it with old member values.
  UpdateData(TRUE);
  m_strTextFile = dlg.GetPathName();
  UpdateData(FALSE);
}

void CProofTextDlg::OnAddFont() {
  CFileDialog dlg(TRUE, "*.be", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                  "BE Files (*.be)|*.be|All Files (*.*)|*.*||", this);
  if (dlg.DoModal() == IDOK) m_fontList.AddString(dlg.GetPathName().c_str());
  UpdateEnabling();
}

void CProofTextDlg::OnRemoveFont() {
  // Deletes one row a pass and searches again from the top, since a deletion moves the later rows
  // up. With rows 1 and 2 selected, row 1 goes and the old row 2 is then found at 1.
  for (;;) {
    int sel = -1;
    for (int i = 0; i < m_fontList.GetCount(); ++i)
      if (m_fontList.GetSel(i) > 0) {
        sel = i;
        break;
      }
    if (sel < 0) break;
    m_fontList.DeleteString(sel);
  }
  UpdateEnabling();
}

int CProofTextDlg::OnVKeyToItem(UINT key, CListBox* list, UINT index) {
  if (key == VK_DELETE || key == VK_BACK) OnRemoveFont();
  return CDialog::OnVKeyToItem(key, list, index);
}

// Nothing is handed to the creator before the text has been converted: each early return leaves
// the dialog open, with m_nCount, the number buffer and m_pProofFonts as they were. Mode 2 skips
// the text and ends with a count of 0.
void CProofTextDlg::OnOK() {
  using namespace glimret;
  UpdateData(TRUE);
  std::vector<int> numbers;
  numbers.reserve(64);
  if (m_nTextMode != 2) {
    std::string text;
    if (m_nTextSource == 1) {
      text = m_strEditText.GetString();
      // The same cuts as in ReadProofTextFile, so typed and read texts convert alike.
      if (text.size() > kProofTextLimit) text.resize(kProofTextLimit);
      const std::size_t zero = text.find('\0');
      if (zero != std::string::npos) text.resize(zero);
    } else if (!ReadProofTextFile(m_strTextFile.GetString(), text)) {
      std::string msg = Text(kStrOpenFailed, "Failed to open document.");
      const std::string quoted = "\"" + std::string(m_strTextFile.GetString()) + "\"";
      // The name takes the place of the first %s; a message without one, such as the fallback,
      // gets it appended.
      const std::size_t pct = msg.find("%s");
      if (pct != std::string::npos)
        msg.replace(pct, 2, quoted);
      else
        msg += " " + quoted;
      AfxMessageBox(msg.c_str());
      return;
    }
    if (text.empty()) {
      AfxMessageBox(Text(kStrNoTextForProof, "No text for proof").c_str());
      return;
    }
    if (m_nTextMode == 1) {
      if (ConvertProofNumbers(text.data(), text.size(), numbers) != ProofConversion::kOk) {
        AfxMessageBox(Text(kStrIllegalText, "Illegal text inputed").c_str());
        return;
      }
    } else {
      LayoutTable table;
      // Only a table that cannot be opened stops here. With a column missing, the messages below
      // appear and the conversion still runs, but Lookup answers -1 for every byte, so line breaks
      // alone are stored.
      if (table.status() == 1) {
        char msg[4400];
        std::snprintf(msg, sizeof msg, "Character mapping file %s can not be found ", table.path().c_str());
        AfxMessageBox(msg);
        return;
      }
      if (table.textColumn() < 0) AfxMessageBox(MissingTextColumnMessage(table.path()).c_str());
      if (table.numberColumn() < 0) AfxMessageBox(MissingNumberColumnMessage(table.path()).c_str());
      ConvertProofBytes(text.data(), text.size(), [&](unsigned c) { return table.Lookup(c); }, numbers);
    }
  }
  // The buffer holds one entry a byte at most; a smaller creator buffer is
  // never overrun.
  if (numbers.size() > static_cast<std::size_t>(kProofBufferEntries)) numbers.resize(kProofBufferEntries);
  // Without a buffer from the creator the count stays 0.
  m_nCount = 0;
  if (m_pNumbers != nullptr) {
    std::copy(numbers.begin(), numbers.end(), m_pNumbers);
    m_nCount = static_cast<int>(numbers.size());
  }
  // The array that came in is neither changed nor freed; the pointer is replaced by a new one
  // filled from the list as it now stands.
  auto* fonts = new CStringArray;
  for (int i = 0; i < m_fontList.GetCount(); ++i) {
    std::string s;
    m_fontList.GetText(i, s);
    fonts->Add(CString(s.c_str()));
  }
  m_pProofFonts = fonts;
  EndDialog(IDOK);
}
