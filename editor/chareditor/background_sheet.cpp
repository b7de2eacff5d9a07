/*
 * Lets the user pick one character of a font file and previews it. One base class serves an SC
 * page and a BE page, which differ in control ids, reading library and the record they fill.
 * Activating a page or browsing closes the old font and opens the current one, which loads header
 * and index, fills the list and selects a number. Selecting or typing a listed number reads that
 * character into the caller's record and repaints. Open does not release what an earlier Open
 * left, so Close has to come first.
 */
#include "editor/chareditor/background_sheet.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "display/lumrik.h"
#include "outside/drusk/drusk.h"
#include "outside/pelmo/pelmo.h"
#include "outside/zeprin/zeprin.h"
#include "platform/core/msgbox.h"
#include "platform/core/winmem.h"
#include "platform/gui/controls.h"
#include "platform/gui/filedlg.h"
#include "platform/gui/gdi.h"
#include "platform/gui/resources.h"

namespace chared {

namespace {
constexpr BackgroundPageIds kSCIds{1033, 1036, 1034, 1038};
constexpr BackgroundPageIds kBEIds{1002, 1035, 1030, 1039};
constexpr int kBEPageUnit = 15;

// Takes the ending without checking for a dot: "font.zk" gives "ZK", and a one-character name
// comes back whole. The cast matters because toupper is undefined for negative char values.
std::string LastTwoUpper(const std::string& path) {
  std::string t = path.size() >= 2 ? path.substr(path.size() - 2) : path;
  for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return t;
}
}  // namespace

void RegisterBackgroundSheet() {
  using namespace orl::res;
  const DWORD child = WS_CHILD | WS_CAPTION | DS_CONTROL;
  auto page = [&](UINT id, int cx, int cy, const char* caption, const BackgroundPageIds& ids, const char* fileLabel,
                  const char* numberLabel) {
    AddDialog(DialogTemplate(id, 0, 0, cx, cy, caption, child, 8, "MS Sans Serif")
                  .Add(EditText(ids.fileEdit, 7, 18, 180, 12, ES_AUTOHSCROLL))
                  .Add(PushButton("...", ids.browse, 190, 18, 20, 12))
                  .Add(EditText(ids.numberEdit, 7, 46, 60, 12, ES_NUMBER))
                  .Add(ListBox(ids.list, 7, 62, 60, 120, LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP))
                  .Add(LText(fileLabel, IDC_STATIC, 7, 7, 80, 8))
                  .Add(LText(numberLabel, IDC_STATIC, 7, 36, 60, 8))
                  .Add(Control("", 1037, kStatic, SS_BLACKFRAME, 78, 46, 125, 117)));
  };
  page(kDlgSCBackgroundPage, 222, 198, "SC background", kSCIds, "SC File name", "SC Number");
  page(kDlgBEBackgroundPage, 220, 191, "BE background", kBEIds, "BE File name", "BE Number");
}

BEGIN_MESSAGE_MAP(CBackgroundPage, CPropertyPage)
  ON_WM_PAINT()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CBackgroundPage::CBackgroundPage(UINT templateId, BackgroundPageIds ids, bool sc)
    : CPropertyPage(templateId), m_ids(ids), m_bSC(sc) {}

// Close touches base members only, so it can still run here after the derived part is gone. After
// OnDestroy it finds both handles zero and does nothing.
CBackgroundPage::~CBackgroundPage() { Close(); }

void CBackgroundPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Text(dx, m_ids.fileEdit, m_strFileName);
  DDX_Text(dx, m_ids.numberEdit, m_nNumber);
}

// The control ids are data of each page, so these notifications are matched here instead of in the
// static message map.
BOOL CBackgroundPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == m_ids.browse && code == BN_CLICKED) return OnBrowse(), TRUE;
  if (id == m_ids.list && code == LBN_SELCHANGE) return OnSelect(), TRUE;
  if (id == m_ids.numberEdit && code == EN_CHANGE) return OnNumberTyped(), TRUE;
  return CPropertyPage::OnCommand(wParam, lParam);
}

BOOL CBackgroundPage::OnSetActive() {
  const BOOL r = CPropertyPage::OnSetActive();
  Close();
  Open();
  return r;
}

void CBackgroundPage::Open() {
  if (m_strFileName.empty()) return;
  const std::string tail = LastTwoUpper(m_strFileName);
  if (m_bSC && tail != "SC") {
    AfxMessageBox("Invalidate Format file", MB_OK);
    return;
  }
  std::memset(m_acc.m_szFilePath, 0, sizeof m_acc.m_szFilePath);
  // Copying one byte less than the zeroed field holds keeps the path null-terminated; a longer
  // path is cut.
  std::strncpy(m_acc.m_szFilePath, m_strFileName.c_str(), sizeof m_acc.m_szFilePath - 1);
  m_acc.m_nFlag = 4;
  m_acc.m_nUnit = m_bSC ? kBackgroundUnit : kBEPageUnit;
  if (m_bSC) m_acc.m_nFileKind = 3;
  else if (tail == "ZI") m_acc.m_nFileKind = 1;
  else if (tail == "ZK") m_acc.m_nFileKind = 0;
  if (m_acc.AllocIOBuffer() == 0) return;
  std::memcpy(m_acc.m_szMode, "read ", 5);
  std::uint16_t count = 0;
  if (m_bSC) {
    auto* self = static_cast<CSCBackground*>(this);
    std::uint8_t* h = self->m_pSCHeader ? self->m_pSCHeader : m_ownSCHeader;
    if (Drusk_OpenFont(&m_acc, h) == 0) Drusk_GetRecIndex(&m_acc, h, &m_hIndex);
    // The count is 16-bit word 58 of the header, so byte 116 here; memcpy avoids assuming that the
    // byte buffer is aligned. The BE branch reads the same word by index.
    std::memcpy(&count, h + 2 * 58, 2);
  } else {
    if (Zeprin_OpenFont(&m_acc, m_ownHeader) == 0) Zeprin_GetRecIndex(&m_acc, m_ownHeader, &m_hIndex);
    count = m_ownHeader[58];
  }
  auto* list = static_cast<CListBox*>(GetDlgItem(m_ids.list));
  if (list == nullptr) return;
  list->ResetContent();
  int pick = 0;
  if (m_hIndex != 0) {
    // An index entry is three 16-bit words, the number first. The size of the block limits the
    // header's count: a count of 12 with a 60-byte block lists 10 entries.
    const std::size_t have = GlobalSize(m_hIndex) / 6;
    auto* e = static_cast<const std::uint16_t*>(GlobalLock(m_hIndex));
    for (std::size_t i = 0; e != nullptr && i < count && i < have; ++i) {
      char text[16];
      std::snprintf(text, sizeof text, "%d", e[3 * i]);
      // The list box has no LBS_SORT, so strings stay in index order and i is also the list
      // position. Without a match pick stays 0, the first entry.
      if (e[3 * i] == m_nNumber) pick = static_cast<int>(i);
      list->AddString(text);
    }
    GlobalUnlock(m_hIndex);
  }
  if (list->GetCount() > 0) {
    list->SetCurSel(pick);
    // SetCurSel sends no LBN_SELCHANGE, so the first read and preview have to be started by hand.
    OnSelect();
  }
}

// Closes the font while m_acc still has its I/O buffer, then frees index and buffer. Zeroing both
// handles makes a repeated call harmless and turns FontOpen false.
void CBackgroundPage::Close() {
  if (m_hIndex != 0) {
    if (m_bSC) Drusk_CloseFont(&m_acc);
    else Zeprin_CloseFont(&m_acc);
    GlobalFreeHandle(&m_hIndex);
  }
  m_hIndex = 0;
  if (m_acc.m_hIOBuffer != 0) GlobalFreeHandle(&m_acc.m_hIOBuffer);
  m_acc.m_hIOBuffer = 0;
}

void CBackgroundPage::Read(int number) {
  if (!FontOpen()) return;
  if (m_bSC) {
    if (auto* sc = static_cast<CSCBackground*>(this)->m_pSCChar) Drusk_GetChar(&m_acc, number, sc);
  } else if (auto* ch = static_cast<CZKBackground*>(this)->m_pChar) {
    Zeprin_GetCharKXY(&m_acc, number, ch);
  }
}

void CBackgroundPage::OnSelect() {
  auto* list = static_cast<CListBox*>(GetDlgItem(m_ids.list));
  if (list == nullptr || list->GetCurSel() < 0) return;
  std::string text;
  list->GetText(list->GetCurSel(), text);
  m_nNumber = std::atoi(text.c_str());
  // Setting the edit's text sends EN_CHANGE during the call, which leads to OnNumberTyped. The
  // flag makes that return at once; otherwise the character would be read twice.
  m_bShowingNumber = true;
  SetDlgItemText(m_ids.numberEdit, std::to_string(m_nNumber));
  m_bShowingNumber = false;
  Read(m_nNumber);
  Invalidate();
}

void CBackgroundPage::OnNumberTyped() {
  auto* list = static_cast<CListBox*>(GetDlgItem(m_ids.list));
  if (m_bShowingNumber || list == nullptr || !FontOpen()) return;
  BOOL ok = FALSE;
  const int typed = static_cast<int>(GetDlgItemInt(m_ids.numberEdit, &ok, FALSE));
  // Converting to a number and back drops leading zeros, so "007" finds the entry "7". The match
  // is exact, so 12 does not select 123, and an empty edit counts as not found.
  const int found = ok ? list->FindStringExact(-1, std::to_string(typed).c_str()) : -1;
  list->SetCurSel(found);
  if (found >= 0) {
    m_nNumber = typed;
    Read(typed);
  } else if (m_bSC) {
    // A number the font lacks shows an empty preview, not the character
    // chosen before.
    if (auto* sc = static_cast<CSCBackground*>(this)->m_pSCChar) sc->Clear();
  } else if (auto* ch = static_cast<CZKBackground*>(this)->m_pChar) {
    ch->ReleaseAll();
  }
  Invalidate();
}

void CBackgroundPage::OnBrowse() {
  CFileDialog fd(TRUE, m_bSC ? "*.SC" : "*.BE", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                 m_bSC ? "SC Files (*.sc)|*.sc|All Files (*.*)|*.*||" : "BE Files|*.be|ZI Files|*.zi|All Files|*.*||",
                 this);
  if (fd.DoModal() != IDOK || fd.GetPathName().empty()) return;
  if (m_bSC && fd.GetPathName() == m_strFileName) return;
  m_strFileName = fd.GetPathName();
  SetDlgItemText(m_ids.fileEdit, m_strFileName.c_str());
  Close();
  Open();
}

void CBackgroundPage::OnDestroy() {
  Close();
  CPropertyPage::OnDestroy();
}

void CBackgroundPage::OnPaint() {
  // Must exist before the early return below: its construction and destruction validate the update
  // region, without which WM_PAINT would keep coming.
  CPaintDC dc(this);
  CWnd* frame = GetDlgItem(1037);
  if (frame == nullptr || !FontOpen()) return;
  CRect r;
  frame->GetWindowRect(&r);
  ScreenToClient(&r);
  r.DeflateRect(1, 1);
  dc.FillSolidRect(&r, RGB(255, 255, 255));
  int em = 0;
  if (m_bSC) {
    auto* self = static_cast<CSCBackground*>(this);
    std::uint16_t w;
    std::memcpy(&w, (self->m_pSCHeader ? self->m_pSCHeader : m_ownSCHeader) + 120, 2);
    em = w;
  } else {
    em = m_ownHeader[60];
  }
  if (em <= 0) em = 1000;
  CPen pen(PS_SOLID, 0, RGB(255, 0, 0));
  CPen* old = dc.SelectObject(&pen);
  // Saved after the pen is selected, so RestoreDC undoes only clipping and mapping. The old pen
  // then goes back in before the local pen is destroyed.
  const int saved = dc.SaveDC();
  dc.IntersectClipRect(&r);
  if (m_bSC) {
    dc.SetMapMode(MM_ISOTROPIC);
    dc.SetWindowExt(em, em);
    // The negative height makes y grow upwards from the bottom left corner. MM_ISOTROPIC shrinks
    // the longer side to keep the scales equal, and needs the window extent set first: with em
    // 1000 in a 200 by 180 area, one em covers 180 pixels both ways.
    dc.SetViewportExt(r.Width(), -r.Height());
    dc.SetViewportOrg(r.left, r.bottom);
  } else {
    // The whole character and its em box, whatever reaches past the em.
    Lumrik_PreviewMapping(&dc, static_cast<CZKBackground*>(this)->m_pChar, em,
                          static_cast<std::int16_t>(m_ownHeader[62]), r);
  }
  DrawCharacter(&dc, em);
  dc.RestoreDC(saved);
  dc.SelectObject(old);
}

CSCBackground::CSCBackground() : CBackgroundPage(kDlgSCBackgroundPage, kSCIds, true) {}

void CSCBackground::DrawCharacter(CDC* dc, int em) {
  if (m_pSCChar != nullptr && m_pSCChar->m_hPoints != 0)
    Pelmo_DisplayCharacter(dc, m_pSCChar, 255, 0, 0, 1.0f, 1.0f, float(em), 0, float(em));
}

CZKBackground::CZKBackground() : CBackgroundPage(kDlgBEBackgroundPage, kBEIds, false) {}

// The em goes unused because OnPaint has already set the mapping from the character and the
// header.
void CZKBackground::DrawCharacter(CDC* dc, int) {
  if (m_pChar != nullptr && m_pChar->PointCount() != 0) Lumrik_DisplayCharacter(dc, m_pChar, 1, 255);
}

CBackgroundSheet::CBackgroundSheet(CWnd* parent) : CPropertySheet("Set background Character", parent) {
  AddPage(&m_scPage);
  AddPage(&m_bePage);
}

CBackgroundSheet::~CBackgroundSheet() {
  RemovePage(&m_scPage);
  RemovePage(&m_bePage);
}

}  // namespace chared
