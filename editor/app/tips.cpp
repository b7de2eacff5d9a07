/*
 * Runs the tip dialog from a text file whose reading position outlives the dialog. The constructor
 * opens the file, goes to the offset kept in the profile and fetches the first tip; the Next
 * button reads on through the same open file, and the destructor stores the offset reached. The
 * profile helpers go through the application object, or to glimret.ini when there is none.
 * Painting draws the white areas, the picture and the heading, while the tip text sits in a
 * control filled by data exchange.
 */
#include "editor/app/tips.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <ctime>

#include "editor/app/glimret_app.h"
#include "editor/app/glimret_resources.h"
#include "platform/core/msgbox.h"
#include "platform/core/profile.h"
#include "platform/gui/app.h"
#include "platform/gui/gdi.h"

namespace glimret {

// Leaves the file positioned just behind the line it returns, which is what lets the caller store
// the offset as the start of the next tip. On kTrouble `tip` is left untouched.
TipRead ReadNextTip(std::FILE* file, std::string& tip) {
  if (file == nullptr) return TipRead::kTrouble;
  char line[1000];
  bool wrapped = false;
  for (;;) {
    if (std::fgets(line, sizeof line, file) == nullptr) {
      // The end (or a read error): once back to the start, never twice.
      if (wrapped || std::fseek(file, 0, SEEK_SET) != 0) return TipRead::kTrouble;
      // clearerr drops a read error as well as the end mark, which fseek alone need not do, so the
      // second pass starts without either.
      std::clearerr(file);
      wrapped = true;
      continue;
    }
    const char c = line[0];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ';' || c == '\0') continue;
    tip = line;
    return TipRead::kTip;
  }
}

std::string FileTimeText(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  char buf[64];
  const std::time_t t = st.st_mtime;
  std::tm tm {};
  // %e pads the day to two places with a blank, as ctime does, so the stored stamp can be compared
  // as plain text.
  if (::localtime_r(&t, &tm) == nullptr || std::strftime(buf, sizeof buf, "%a %b %e %H:%M:%S %Y", &tm) == 0)
    return {};
  std::string s = buf;
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  return s;
}

}  // namespace glimret

namespace {

constexpr const char* kSection = "Tip";

int profile_int(const char* key, int def) {
  if (CWinApp* app = AfxGetApp()) return static_cast<int>(app->GetProfileInt(kSection, key, def));
  return static_cast<int>(GetPrivateProfileInt(kSection, key, def, "glimret.ini"));
}
std::string profile_string(const char* key) {
  if (CWinApp* app = AfxGetApp()) return app->GetProfileString(kSection, key, "").GetString();
  char buf[256];
  GetPrivateProfileString(kSection, key, "", buf, sizeof buf, "glimret.ini");
  return buf;
}
void write_int(const char* key, int v) {
  if (CWinApp* app = AfxGetApp()) app->WriteProfileInt(kSection, key, v);
  else WritePrivateProfileString(kSection, key, std::to_string(v).c_str(), "glimret.ini");
}
void write_string(const char* key, const std::string& v) {
  if (CWinApp* app = AfxGetApp()) app->WriteProfileString(kSection, key, v.c_str());
  else WritePrivateProfileString(kSection, key, v.c_str(), "glimret.ini");
}

}  // namespace

const char* const CTipOfTheDayDlg::kTipsFile = "tips.txt";

BEGIN_MESSAGE_MAP(CTipOfTheDayDlg, CDialog)
  ON_BN_CLICKED(1002, OnNextTip)
  ON_WM_CTLCOLOR()
  ON_WM_PAINT()
END_MESSAGE_MAP()

CTipOfTheDayDlg::CTipOfTheDayDlg(CWnd* parent) : CDialog(glimret::kDlgTip, parent) {
  // The member is the inverse of the profile entry: a missing entry reads as 0 and gives a ticked
  // box.
  m_bStartup = profile_int("StartUp", 0) != 0 ? 0 : 1;
  long pos = profile_int("FilePos", 0);
  // "tips.txt" of the current folder; else the one installed beside the
  // program, with its raster tables (a program started from the desktop
  // runs in the home folder).
  std::string path = kTipsFile;
  m_pFile = std::fopen(path.c_str(), "r");
  if (CGlimretApp* app = GlimretApp(); m_pFile == nullptr && app != nullptr) {
    std::string folder = app->m_strTableDirectory;
    char dir[4096];
    if (folder.empty() && app->GetProgramDirectory(dir, sizeof dir) > 0) folder = dir;
    if (!folder.empty()) {
      if (folder.back() != '/') folder += '/';
      path = folder + kTipsFile;
      m_pFile = std::fopen(path.c_str(), "r");
    }
  }
  if (m_pFile == nullptr) {
    m_strTip = glimret::Text(glimret::kStrTipsMissing);
    return;
  }
  const std::string stamp = glimret::FileTimeText(path);
  // An unchanged file keeps the stored offset; in a changed one that offset could fall in the
  // middle of a line, so reading starts over.
  if (stamp != profile_string("TimeStamp")) {
    pos = 0;
    write_string("TimeStamp", stamp);
  }
  if (pos < 0 || std::fseek(m_pFile, pos, SEEK_SET) != 0) {
    AfxMessageBox(glimret::Text(glimret::kStrTipsTrouble), MB_OK);
    return;
  }
  GetNextTipString();
}

CTipOfTheDayDlg::~CTipOfTheDayDlg() {
  if (m_pFile != nullptr) {
    // For a file of ";x", "Tip one" and "Tip two", each with a one-byte line end, the first tip
    // ends at byte 3 + 8 = 11. That 11 is stored, so the next dialog starts with "Tip two".
    const long pos = std::ftell(m_pFile);
    if (pos >= 0 && pos <= 0x7FFFFFFF) write_int("FilePos", static_cast<int>(pos));
    std::fclose(m_pFile);
    m_pFile = nullptr;
  }
}

void CTipOfTheDayDlg::GetNextTipString() {
  std::string tip;
  if (glimret::ReadNextTip(m_pFile, tip) == glimret::TipRead::kTip) {
    m_strTip = tip.c_str();
  } else {
    m_strTip.Empty();
    AfxMessageBox(glimret::Text(glimret::kStrTipsTrouble), MB_OK);
  }
}

BOOL CTipOfTheDayDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_pFile == nullptr)
    if (CWnd* next = GetDlgItem(1002)) next->EnableWindow(FALSE);
  return TRUE;
}

void CTipOfTheDayDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Check(dx, 1001, m_bStartup);
  DDX_Text(dx, 1004, m_strTip);
}

void CTipOfTheDayDlg::OnNextTip() {
  GetNextTipString();
  UpdateData(FALSE);
}

HBRUSH CTipOfTheDayDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  if (wnd != nullptr && wnd->GetDlgCtrlID() == 1004) return static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  return CDialog::OnCtlColor(dc, wnd, ctlColor);
}

void CTipOfTheDayDlg::OnOK() {
  // The base class reads the controls into the members, so it has to run before m_bStartup is
  // saved. Cancel skips this, though the destructor still stores the offset.
  CDialog::OnOK();
  write_int("StartUp", m_bStartup ? 0 : 1);
}

void CTipOfTheDayDlg::OnPaint() {
  CPaintDC dc(this);
  if (CWnd* frame = GetDlgItem(1005)) {
    CRect f;
    frame->GetWindowRect(&f);
    ScreenToClient(&f);
    dc.FillSolidRect(&f, RGB(255, 255, 255));
  }
  CWnd* area = GetDlgItem(1000);
  if (area == nullptr) return;
  CRect r;
  area->GetWindowRect(&r);
  ScreenToClient(&r);
  dc.FillSolidRect(&r, RGB(255, 255, 255));
  CBitmap bmp;
  int bw = 0;
  if (bmp.LoadBitmap(glimret::kBmpTip)) {
    BITMAP info {};
    bmp.GetBitmap(&info);
    bw = info.bmWidth;
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    CBitmap* old = mem.SelectObject(&bmp);
    // The picture's own size at most: beyond it the memory context holds
    // nothing to copy.
    dc.BitBlt(r.left, r.top, std::min<int>(r.Width(), info.bmWidth), std::min<int>(r.Height(), info.bmHeight), &mem,
              0, 0, SRCCOPY);
    // The bitmap has to leave the memory context before the two are destroyed.
    mem.SelectObject(old);
  }
  // Without the bitmap bw stays 0 and the heading starts at the left edge of the area.
  CRect text = r;
  text.left += bw;
  dc.SetBkMode(TRANSPARENT);
  dc.DrawText(glimret::Text(glimret::kStrTipHeading), &text, DT_VCENTER | DT_SINGLELINE);
}
