/*
 * Registers three dialog templates and runs the dialogs built on them: choosing a background
 * character from a font file, choosing which backgrounds show, and choosing how one is aligned.
 * RunSelectBackground lends its buffers to the first dialog, which opens a font, lists its
 * character numbers, reads the selected one into those buffers and previews it; on OK the result
 * goes to the background set and the show dialog follows. m_nFormat decides which library handles
 * the open file, so a font must be closed before the format changes.
 */
#include "editor/chareditor/background_dialogs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/lumrik.h"
#include "outside/drusk/drusk.h"
#include "outside/krastel/krastel.h"
#include "outside/pelmo/pelmo.h"
#include "outside/vornic/vornic.h"
#include "outside/zeprin/zeprin.h"
#include "platform/core/msgbox.h"
#include "platform/core/winmem.h"
#include "platform/gui/filedlg.h"
#include "platform/gui/gdi.h"
#include "platform/gui/resources.h"

namespace chared {

void RegisterBackgroundDialogs() {
  using namespace orl::res;
  const DWORD popup = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  // The order of the combo box items is the format number: the selection index becomes m_nFormat,
  // which also indexes the kind table in OpenFont, while OnBrowse indexes its filters the same
  // way. A new or moved item needs matching entries there.
  AddDialog(DialogTemplate(kDlgBackground, 0, 0, 281, 207, "Background", popup, 9, "MS Sans Serif")
                .Add(DefPushButton("OK", IDOK, 224, 7, 50, 14))
                .Add(PushButton("Cancel", IDCANCEL, 224, 24, 50, 14))
                .Add(ComboBox(1000, 60, 7, 60, 60, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP)
                         .WithItems({"ZK", "ZI", "SC", "BE"}))
                .Add(LText("File Format", IDC_STATIC, 7, 9, 50, 8))
                .Add(LText("File Name", IDC_STATIC, 7, 28, 50, 8))
                .Add(EditText(1001, 60, 26, 140, 12, ES_AUTOHSCROLL))
                .Add(PushButton("...", 1002, 202, 26, 16, 12))
                .Add(ListBox(1003, 7, 56, 60, 140, LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP))
                .Add(LText("Char number", IDC_STATIC, 7, 45, 50, 8))
                .Add(Control("", 1037, kStatic, SS_BLACKFRAME, 80, 56, 131, 120))
                .Add(PushButton("Position", 1083, 224, 56, 50, 14)));
  AddDialog(DialogTemplate(kDlgShowBackground, 0, 0, 308, 90, "Show background", popup, 8, "MS Sans Serif")
                .Add(DefPushButton("OK", IDOK, 251, 7, 50, 14))
                .Add(PushButton("Cancel", IDCANCEL, 251, 24, 50, 14))
                .Add(AutoCheckBox("ZK/ZI background", 1108, 7, 10, 90, 10, WS_TABSTOP))
                .Add(AutoCheckBox("SC background", 1109, 7, 50, 90, 10, WS_TABSTOP))
                .Add(AutoCheckBox("BE background", 1110, 7, 30, 90, 10, WS_TABSTOP))
                .Add(AutoCheckBox("Show ZK/ZI Marks", 1111, 100, 10, 80, 10, WS_TABSTOP))
                .Add(AutoCheckBox("Show BE Marks", 1112, 100, 30, 80, 10, WS_TABSTOP))
                .Add(PushButton("Position ZK", 1115, 185, 8, 55, 14))
                .Add(PushButton("Position SC", 1116, 185, 48, 55, 14))
                .Add(PushButton("Position BE", 1117, 185, 28, 55, 14)));
  // WS_GROUP on 1041 alone makes the five buttons one group, and their order here fixes the index
  // DDX_Radio yields: 0 for "LSB / LSB" up to 4 for "XMax". Adding or moving a button changes what
  // a stored alignment means.
  AddDialog(DialogTemplate(kDlgBackgroundPosition, 0, 0, 160, 124, "Background Position", popup, 8, "MS Sans Serif")
                .Add(DefPushButton("OK", IDOK, 103, 7, 50, 14))
                .Add(PushButton("Cancel", IDCANCEL, 103, 24, 50, 14))
                .Add(GroupBox("Setting", IDC_STATIC, 7, 7, 88, 110))
                .Add(AutoRadioButton("LSB / LSB", 1041, 15, 22, 70, 10, WS_GROUP | WS_TABSTOP))
                .Add(AutoRadioButton("RSB / RSB", 1042, 15, 40, 70, 10))
                .Add(AutoRadioButton("Center", 1045, 15, 58, 70, 10))
                .Add(AutoRadioButton("XMin", 1129, 15, 76, 70, 10))
                .Add(AutoRadioButton("XMax", 1130, 15, 94, 70, 10)));
}

// ---------------------------------------------------------------- 166

CBackgroundPositionDlg::CBackgroundPositionDlg(CWnd* parent) : CDialog(kDlgBackgroundPosition, parent) {}

void CBackgroundPositionDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Radio(dx, 1041, m_nAlignment);
}

// Works directly on the holder, so an OK here stands even if the dialog it was opened from is
// cancelled later. Any other result leaves the holder as it was.
int RunBackgroundPosition(CBackgroundChar* holder, CWnd* parent) {
  if (holder == nullptr) return IDCANCEL;
  CBackgroundPositionDlg dlg(parent);
  // Modes from 10 up are shown as the same choice less 10: 12 selects button 2, "Center", and OK
  // then stores a plain 2.
  dlg.m_nAlignment = holder->m_nAlignMode >= 10 ? holder->m_nAlignMode - 10 : holder->m_nAlignMode;
  const int r = dlg.DoModal();
  if (r == IDOK) holder->m_nAlignMode = dlg.m_nAlignment;
  return r;
}

// ---------------------------------------------------------------- 162

BEGIN_MESSAGE_MAP(CShowBackgroundDlg, CDialog)
  ON_BN_CLICKED(1110, OnBEClicked)
  ON_BN_CLICKED(1108, OnZKClicked)
  ON_BN_CLICKED(1115, OnPositionZK)
  ON_BN_CLICKED(1116, OnPositionSC)
  ON_BN_CLICKED(1117, OnPositionBE)
END_MESSAGE_MAP()

CShowBackgroundDlg::CShowBackgroundDlg(CWnd* parent) : CDialog(kDlgShowBackground, parent) {}

void CShowBackgroundDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Check(dx, 1110, m_bBEShown);
  DDX_Check(dx, 1108, m_bZKShown);
  DDX_Check(dx, 1109, m_bSCShown);
  DDX_Check(dx, 1112, m_bBEMarks);
  DDX_Check(dx, 1111, m_bZKMarks);
}

BOOL CShowBackgroundDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  auto enable = [&](int id, bool on) {
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(on);
  };
  enable(1109, m_bSCDefined);
  enable(1108, m_bZKDefined), enable(1111, m_bZKDefined);
  enable(1110, m_bBEDefined), enable(1112, m_bBEDefined);
  if (!m_bSCDefined && !m_bZKDefined && !m_bBEDefined) {
    AfxMessageBox("Background character has not  been defined. Define the background char first.", MB_OK);
    // The dialog ends as cancelled, so RunBackgroundOnOff applies no values.
    EndDialog(IDCANCEL);
    return TRUE;
  }
  // BE and ZK/ZI are not shown together: BE wins at the start, and later the box just ticked wins.
  // The base class has already filled the controls, so the correction needs a second transfer. SC
  // is not part of this rule.
  if (m_bBEShown && m_bZKShown) {
    m_bZKShown = 0;
    UpdateData(FALSE);
  }
  return TRUE;
}

void CShowBackgroundDlg::OnBEClicked() {
  // The click has changed only the control; the members must be fetched before they can be
  // compared.
  UpdateData(TRUE);
  if (m_bBEShown && m_bZKShown) {
    m_bZKShown = 0;
    UpdateData(FALSE);
  }
}

void CShowBackgroundDlg::OnZKClicked() {
  UpdateData(TRUE);
  if (m_bBEShown && m_bZKShown) {
    m_bBEShown = 0;
    UpdateData(FALSE);
  }
}

void CShowBackgroundDlg::OnPositionZK() { RunBackgroundPosition(m_pZK, this); }
void CShowBackgroundDlg::OnPositionSC() { RunBackgroundPosition(m_pSC, this); }
void CShowBackgroundDlg::OnPositionBE() { RunBackgroundPosition(m_pBE, this); }

// ---------------------------------------------------------------- 129

BEGIN_MESSAGE_MAP(CBackgroundDlg, CDialog)
  ON_BN_CLICKED(1002, OnBrowse)
  ON_LBN_SELCHANGE(1003, OnCharSelected)
  ON_CBN_CLOSEUP(1000, OnFormatCloseUp)
  ON_BN_CLICKED(1083, OnPosition)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CBackgroundDlg::CBackgroundDlg(CWnd* parent) : CDialog(kDlgBackground, parent) {}

CBackgroundDlg::~CBackgroundDlg() { CloseFont(); }

void CBackgroundDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, 1001, m_strFileName);
}

// Closes the file after OK and Cancel alike. The character, the headers, m_nFormat and
// m_strFileName keep their values for the caller.
int CBackgroundDlg::DoModal() {
  const int r = CDialog::DoModal();
  CloseFont();
  return r;
}

int CBackgroundDlg::SelectedFormat() {
  auto* combo = static_cast<CComboBox*>(GetDlgItem(1000));
  return combo != nullptr ? combo->GetCurSel() : -1;
}

BOOL CBackgroundDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (auto* combo = static_cast<CComboBox*>(GetDlgItem(1000))) {
    // 0 to 3 select their item, 4 leaves the box as it is, and other values show the first item.
    // m_nFormat itself is not changed, so outside 0 to 3 OpenFont opens nothing.
    if (m_nFormat >= 0 && m_nFormat <= 3) combo->SetCurSel(m_nFormat);
    else if (m_nFormat != 4) combo->SetCurSel(0);
  }
  if (m_pSettings != nullptr) {
    switch (m_nFormat) {
      case kFormatZK:
      case kFormatZI: m_strFileName = m_pSettings->zkFile; break;
      case kFormatSC: m_strFileName = m_pSettings->scFile; break;
      case kFormatBE:
        m_strFileName = m_pSettings->beFile.empty() ? m_pSettings->currentFontPath : m_pSettings->beFile;
        break;
    }
  }
  UpdateData(FALSE);
  OpenFont();
  return TRUE;
}

// Expects an earlier font to be closed already, since the record and the index handle are reused
// without being freed. After the open it fills the list and reads the first character, so that the
// preview has something to draw.
void CBackgroundDlg::OpenFont() {
  if (m_nFormat < 0 || m_nFormat > 3 || m_strFileName.empty()) return;
  // The record's kind numbers swap the last two formats: format 2 gives kind 3 and format 3 gives
  // kind 2.
  static const int kKind[] = {0, 1, 3, 2};
  std::memset(m_acc.m_szFilePath, 0, sizeof m_acc.m_szFilePath);
  std::strncpy(m_acc.m_szFilePath, m_strFileName.c_str(), sizeof m_acc.m_szFilePath - 1);
  m_acc.m_nFlag = 4;
  m_acc.m_nUnit = kBackgroundUnit;
  m_acc.m_nFileKind = kKind[m_nFormat];
  if (m_acc.AllocIOBuffer() == 0) return;
  m_bDropped = false;
  std::uint16_t localHeader[kFontHeaderWords] = {};
  std::uint8_t localSC[kSCHeaderBytes] = {};
  // The caller's header is filled when there is one, because DrawPreview and the caller use it
  // after this call; the local array only serves the count below.
  std::uint16_t* header = m_pFontHeader != nullptr ? m_pFontHeader : localHeader;
  std::uint8_t* scHeader = m_pSCHeader != nullptr ? m_pSCHeader : localSC;
  int status;
  if (m_nFormat == kFormatSC) {
    status = Drusk_OpenFont(&m_acc, scHeader);
    if (status == 0) Drusk_GetRecIndex(&m_acc, scHeader, &m_hIndex);
  } else if (m_nFormat == kFormatBE) {
    status = Zeprin_OpenFont(&m_acc, header);
    if (status == 0) Zeprin_GetRecIndex(&m_acc, header, &m_hIndex);
  } else {
    status = Krastel_OpenFont(&m_acc, header);
    if (status == 0) Krastel_GetRecIndex(&m_acc, header, &m_hIndex);
  }
  std::memcpy(m_acc.m_szMode, "read ", 5);
  auto* list = static_cast<CListBox*>(GetDlgItem(1003));
  if (list == nullptr) return;
  list->ResetContent();
  std::uint16_t count = 0;
  // The SC header is a byte array, so word 58 is copied from byte 116 instead of being read
  // through a pointer that might be misaligned.
  if (m_nFormat == kFormatSC) std::memcpy(&count, scHeader + 2 * 58, 2);
  else count = header[58];
  if (m_hIndex != 0) {
    const std::size_t have = GlobalSize(m_hIndex) / 6;
    auto* e = static_cast<const std::uint16_t*>(GlobalLock(m_hIndex));
    // The header's count and the block's size both limit the loop: a count of 200 with a 600-byte
    // block lists 100 characters.
    for (std::size_t i = 0; e != nullptr && i < count && i < have; ++i) {
      char text[16];
      std::snprintf(text, sizeof text, "%d", e[3 * i]);
      list->AddString(text);
    }
    GlobalUnlock(m_hIndex);
  }
  if (list->GetCount() > 0) {
    // SetCurSel sends no selection message, so the first character is read by a direct call.
    list->SetCurSel(0);
    ReadSelected();
  }
}

// Takes the number from the list text, not from the position, so the index is not needed again.
// When the caller gave no target for the format, the read is skipped.
void CBackgroundDlg::ReadSelected() {
  auto* list = static_cast<CListBox*>(GetDlgItem(1003));
  if (list == nullptr || list->GetCurSel() < 0 || !FontOpen()) return;
  std::string text;
  list->GetText(list->GetCurSel(), text);
  const int number = std::atoi(text.c_str());
  switch (m_nFormat) {
    case kFormatZK:
    case kFormatZI:
      if (m_pChar) Krastel_GetCharKXY(&m_acc, number, m_pChar);
      break;
    case kFormatSC:
      if (m_pSCChar) Drusk_GetChar(&m_acc, number, m_pSCChar);
      break;
    case kFormatBE:
      if (m_pChar) Zeprin_GetCharKXY(&m_acc, number, m_pChar);
      break;
  }
}

// The I/O buffer handle tells whether there is anything to close, so a second call returns at
// once, as the destructor's does after DoModal. The library is picked by m_nFormat, so this has to
// run while that still names the format the file was opened with.
void CBackgroundDlg::CloseFont() {
  if (m_acc.m_hIOBuffer == 0) return;
  switch (m_nFormat) {
    case kFormatZK:
    case kFormatZI: Krastel_CloseFont(&m_acc); break;
    case kFormatSC: Drusk_CloseFont(&m_acc); break;
    case kFormatBE: Zeprin_CloseFont(&m_acc); break;
    default: AfxMessageBox("Unknown Font Format", MB_OK); break;
  }
  if (m_hIndex != 0) GlobalFreeHandle(&m_hIndex);
  m_hIndex = 0;
  GlobalFreeHandle(&m_acc.m_hIOBuffer);
  m_acc.m_hIOBuffer = 0;
  m_bDropped = false;
}

void CBackgroundDlg::OnBrowse() {
  static const char* kFilter[] = {"ZK Files (*.zk)|*.ZK|All Files (*.*)|*.*||",
                                  "ZI Files (*.zi)|*.zi|All Files (*.*)|*.*||",
                                  "SC Files (*.sc)|*.sc|All Files (*.*)|*.*||",
                                  "BE Files (*.be)|*.BE|All Files (*.*)|*.*||"};
  static const char* kExt[] = {"*.zk", "*.zi", "*.sc", "*.be"};
  int sel = SelectedFormat();
  if (sel < 0 || sel > 3) sel = kFormatBE;
  CFileDialog fd(TRUE, kExt[sel], nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kFilter[sel], this);
  if (fd.DoModal() != IDOK || fd.GetPathName().empty()) return;
  m_strFileName = fd.GetPathName();
  UpdateData(FALSE);
  CloseFont();  // by the old format
  m_nFormat = sel;
  OpenFont();
  Invalidate();
}

void CBackgroundDlg::OnCharSelected() {
  if (m_nFormat < 0 || m_nFormat > 3) return;
  ReadSelected();
  auto* list = static_cast<CListBox*>(GetDlgItem(1003));
  // The choice goes into the settings at once, not at OK. The path is the one in the access
  // record, not the text now in the edit field.
  if (m_pSettings != nullptr && list != nullptr && list->GetCurSel() >= 0) {
    std::string text;
    list->GetText(list->GetCurSel(), text);
    const int number = std::atoi(text.c_str());
    switch (m_nFormat) {
      case kFormatZK:
      case kFormatZI: m_pSettings->zkFile = m_acc.m_szFilePath, m_pSettings->zkNumber = number; break;
      case kFormatSC: m_pSettings->scFile = m_acc.m_szFilePath, m_pSettings->scNumber = number; break;
      case kFormatBE: m_pSettings->beFile = m_acc.m_szFilePath, m_pSettings->beNumber = number; break;
    }
  }
  Invalidate();
}

// A new choice in the combo box does not change m_nFormat; OnBrowse does that once a file is
// chosen. Either answer empties the list, so no character of the old font can be picked from it.
void CBackgroundDlg::OnFormatCloseUp() {
  if (SelectedFormat() == m_nFormat || !FontOpen()) return;
  if (AfxMessageBox("Different Background Format?", MB_OKCANCEL) == IDOK) CloseFont();
  else m_bDropped = true;  // kept open until the next file choice
  if (auto* list = static_cast<CListBox*>(GetDlgItem(1003))) list->ResetContent();
  Invalidate();
}

void CBackgroundDlg::OnPosition() {
  switch (m_nFormat) {
    case kFormatZK:
    case kFormatZI: RunBackgroundPosition(m_pZKHolder, this); break;
    case kFormatSC: RunBackgroundPosition(m_pSCHolder, this); break;
    case kFormatBE: RunBackgroundPosition(m_pBEHolder, this); break;
  }
}

void CBackgroundDlg::OnPaint() {
  CPaintDC dc(this);
  DrawPreview(&dc);
}

// The preview is drawn on the dialog's surface over the frame's rectangle.
void CBackgroundDlg::DrawPreview(CDC* dc) {
  CWnd* frame = GetDlgItem(1037);
  if (frame == nullptr || dc == nullptr) return;
  CRect r;
  frame->GetWindowRect(&r);
  ScreenToClient(&r);
  r.DeflateRect(1, 1);
  dc->FillSolidRect(&r, RGB(255, 255, 255));  // a dropped font leaves the preview white
  if (!FontOpen()) return;
  CPen pen(PS_SOLID, 0, RGB(255, 0, 0));
  // Selected before SaveDC, so RestoreDC leaves this pen in place and the last line can then take
  // it out before it is destroyed.
  CPen* old = dc->SelectObject(&pen);
  int em = 0;
  if (m_nFormat == kFormatSC && m_pSCHeader != nullptr) {
    std::uint16_t w;
    std::memcpy(&w, m_pSCHeader + 120, 2);
    em = w;
  } else if (m_pFontHeader != nullptr) {
    em = m_pFontHeader[60];
  }
  if (em <= 0) em = 1000;
  const int saved = dc->SaveDC();
  // Clipping comes before the mapping is set, while logical units are still the pixels r is given
  // in.
  dc->IntersectClipRect(&r);
  if (m_nFormat == kFormatSC) {
    dc->SetMapMode(MM_ISOTROPIC);
    // MM_ISOTROPIC wants the window extent before the viewport extent and then shrinks the
    // viewport to equal scales: an em of 1000 in 200 by 180 pixels puts 1000 units on 180 pixels
    // both ways. The negative height makes y grow upwards from the bottom of the frame.
    dc->SetWindowExt(em, em);
    dc->SetViewportExt(r.Width(), -r.Height());
    dc->SetViewportOrg(r.left + 5, r.bottom);
  } else {
    // The whole character and its em box, whatever reaches past the em.
    const int depth = m_pFontHeader != nullptr ? static_cast<std::int16_t>(m_pFontHeader[62]) : 0;
    // The depth was read as a signed word: 65336 in the header arrives here as -200.
    Lumrik_PreviewMapping(dc, m_pChar, em, depth, r);
  }
  if (m_nFormat == kFormatSC) {
    if (m_pSCChar != nullptr && m_pSCChar->m_hPoints != 0)
      Pelmo_DisplayCharacter(dc, m_pSCChar, 255, 0, 0, 1.0f, 1.0f, float(em), 0, float(em));
  } else if (m_pChar != nullptr && m_pChar->PointCount() != 0) {
    if (m_nFormat == kFormatBE) Lumrik_DisplayCharacter(dc, m_pChar, 1, 255);
    else Vornic_DisplayCharacter(dc, m_pChar, 1, 255);
  }
  dc->RestoreDC(saved);
  dc->SelectObject(old);
}

// ---------------------------------------------------------------- commands

int RunBackgroundOnOff(BackgroundSet& set, CWnd* parent) {
  CShowBackgroundDlg dlg(parent);
  dlg.m_pSC = &set.m_scBackground, dlg.m_pZK = &set.m_zkBackground, dlg.m_pBE = &set.m_beBackground;
  dlg.m_bSCDefined = set.m_scBackground.Defined();
  dlg.m_bZKDefined = set.m_zkBackground.Defined();
  dlg.m_bBEDefined = set.m_beBackground.Defined();
  const ShowBackgroundValues v = set.CurrentShowValues();
  dlg.m_bBEShown = v.beShown, dlg.m_bZKShown = v.zkShown, dlg.m_bSCShown = v.scShown;
  dlg.m_bBEMarks = v.beMarks, dlg.m_bZKMarks = v.zkMarks;
  const int r = dlg.DoModal();
  if (r == IDOK)
    set.ApplyShowValues({dlg.m_bBEShown, dlg.m_bZKShown, dlg.m_bSCShown, dlg.m_bBEMarks, dlg.m_bZKMarks});
  return r;
}

int RunSelectBackground(BackgroundSet& set, int documentBody, BackgroundDialogSettings& settings, int* currentFormat,
                        CWnd* parent) {
  // Declared before dlg, so they outlive it: the dialog holds bare pointers to them, and its
  // destructor still calls CloseFont.
  SCCharData sc;
  ZKCharData ch;
  std::uint16_t header[kFontHeaderWords] = {};
  std::uint8_t scHeader[kSCHeaderBytes] = {};
  CBackgroundDlg dlg(parent);
  dlg.m_pSCHolder = &set.m_scBackground, dlg.m_pZKHolder = &set.m_zkBackground, dlg.m_pBEHolder = &set.m_beBackground;
  dlg.m_pSCChar = &sc, dlg.m_pChar = &ch, dlg.m_pFontHeader = header, dlg.m_pSCHeader = scHeader;
  dlg.m_pSettings = &settings;
  dlg.m_nFormat = currentFormat != nullptr ? *currentFormat : kFormatBE;
  const int r = dlg.DoModal();
  if (r != IDOK) return r;
  BackgroundSettingsRef ref{&settings.zkFile, &settings.scFile, &settings.beFile, currentFormat};
  set.ApplySelection(dlg.m_nFormat, ch, header, sc, scHeader, dlg.m_strFileName, documentBody, ref);
  // The result of the show dialog is not passed on: the selection stands even if that dialog is
  // cancelled.
  RunBackgroundOnOff(set, parent);
  return r;
}

}  // namespace chared
