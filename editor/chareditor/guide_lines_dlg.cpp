/*
 * Backs two dialogs, one for the guide lines' switches and colours and one for their positions.
 * The first walks a single table of member pointers for screen exchange, loading and storing
 * alike. The second keeps its positions as combo text: OnInitDialog fills the combos from the
 * caller's blocks, the focus and selection handlers note what the next edit or Enter concerns, and
 * OnOkButton parses the entries into new blocks before replacing the old ones. The caller sets the
 * handle and count pointers before the dialog opens and owns the blocks afterwards.
 */
#include "editor/chareditor/guide_lines_dlg.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "editor/app/glimret_app.h"
#include "memory/haspin/haspin.h"
#include "platform/gui/wincalls.h"

namespace glimret {
// Row order is the index into m_switches and m_buttons. A colour id of 0 must go with a null
// colour pointer, because DoDataExchange tests the id while LoadFrom and StoreTo test the pointer.
const std::array<GuideLineRow, kGuideLineRowCount> kGuideLineRows = {{
    {"XMinMax", 1010, &DisplaySettings::IsXMinMaxSet, 1019, &DisplaySettings::XMinMax},
    {"YMinMax", 1011, &DisplaySettings::IsYMinMaxSet, 1020, &DisplaySettings::YMinMax},
    {"Base Line", 1012, &DisplaySettings::IsBaseLineSet, 1021, &DisplaySettings::BaseLine},
    {"Frame 15000", 1005, &DisplaySettings::IsFrame15000Set, 1022, &DisplaySettings::Frame15000},
    {"LSB / RSB", 1013, &DisplaySettings::IsSideBearingSet, 1023, &DisplaySettings::SideBearing},
    {"Grids", 1015, &DisplaySettings::IsGridsSet, 1024, &DisplaySettings::Grids},
    {"Cross Cursor", 1016, &DisplaySettings::IsCrossCursorSet, 1026, &DisplaySettings::CrossCursor},
    {"Fill Color", 1018, &DisplaySettings::IsFillDisplaySet, 1017, &DisplaySettings::FillDisplay},
    {"Show Marks", 1027, &DisplaySettings::IsMarksSet, 0, nullptr},
}};
}  // namespace glimret

using glimret::kGuideLineRows;

// ---------------------------------------------------------------- dialog 135

BEGIN_MESSAGE_MAP(CGuideLinesDlg, CDialog)
  ON_BN_CLICKED(1025, OnSaveIt)
  ON_BN_CLICKED(1063, OnDefault)
END_MESSAGE_MAP()

CGuideLinesDlg::CGuideLinesDlg(CWnd* parent) : CDialog(glimret::kDlgGuideLines, parent) {}

void CGuideLinesDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  for (std::size_t i = 0; i < kGuideLineRows.size(); ++i) {
    const glimret::GuideLineRow& row = kGuideLineRows[i];
    DDX_Check(dx, row.checkId, m_switches[i]);
    if (row.colourId == 0) continue;
    DDX_Control(dx, row.colourId, m_buttons[i]);
    // When values go to the screen the button is repainted, since LoadFrom only changes m_color.
    // The handle test skips a button that has no window.
    if (!dx->m_bSaveAndValidate && m_buttons[i].GetSafeHwnd()) m_buttons[i].Invalidate();
  }
}

BOOL CGuideLinesDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The colour buttons have no message map entries, so their clicks are caught here, ahead of the
  // normal routing.
  if (glimret::RouteColorButtonClick(this, wParam, lParam)) return TRUE;
  return CDialog::OnCommand(wParam, lParam);
}

// Sets members only; with the dialog open, UpdateData(FALSE) must follow to show them, as in
// OnDefault.
void CGuideLinesDlg::LoadFrom(const DisplaySettings& d) {
  for (std::size_t i = 0; i < kGuideLineRows.size(); ++i) {
    m_switches[i] = d.*kGuideLineRows[i].on;
    if (kGuideLineRows[i].colour) m_buttons[i].m_color = d.*kGuideLineRows[i].colour;
  }
}

// Reads the members, not the controls, so with the dialog open UpdateData(TRUE) must come first,
// as in OnSaveIt.
void CGuideLinesDlg::StoreTo(DisplaySettings& d) const {
  for (std::size_t i = 0; i < kGuideLineRows.size(); ++i) {
    d.*kGuideLineRows[i].on = m_switches[i];
    if (kGuideLineRows[i].colour) d.*kGuideLineRows[i].colour = m_buttons[i].m_color;
  }
}

void CGuideLinesDlg::OnSaveIt() {
  if (!UpdateData(TRUE)) return;
  StoreTo(glimret::Settings().m_currentDisplay);
}

void CGuideLinesDlg::OnDefault() {
  GlimretSettings& s = glimret::Settings();
  s.RestoreDefaultSettings();
  LoadFrom(s.m_currentDisplay);
  UpdateData(FALSE);
}

// ---------------------------------------------------------------- dialog 147

BEGIN_MESSAGE_MAP(CVHGuideLinesDlg, CDialog)
  ON_BN_CLICKED(1062, OnOkButton)
  ON_CBN_SETFOCUS(1060, OnVertFocus)
  ON_CBN_SETFOCUS(1053, OnHorzFocus)
  ON_CBN_SELCHANGE(1060, OnVertSelChange)
  ON_CBN_SELCHANGE(1053, OnHorzSelChange)
  ON_CBN_EDITCHANGE(1060, OnVertEditChange)
  ON_CBN_EDITCHANGE(1053, OnHorzEditChange)
END_MESSAGE_MAP()

namespace {

// The positions of a list, read only as far as its block goes.
std::vector<std::int32_t> ReadList(HGLOBAL handle, std::int32_t count) {
  std::vector<std::int32_t> out;
  // A negative count stops here, before the cast to size_t would turn it into a huge one.
  if (handle == nullptr || count <= 0) return out;
  const auto* p = static_cast<const std::int32_t*>(GlobalLock(handle));
  if (p == nullptr) return out;
  // The smaller of count and block size wins: a count of 10 with a block of 24 bytes gives 6
  // positions.
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), GlobalSize(handle) / 4);
  out.assign(p, p + n);
  GlobalUnlock(handle);
  return out;
}

// An entry's text as a position ("%d"): leading blanks, a sign, digits;
// values beyond int32 are held at its limits. Text without digits gives
// no position.
bool ParsePosition(const std::string& text, std::int32_t& value) {
  // Text after the number is ignored, so "12-3" gives 12, while "-" alone gives no position. The
  // value is written only on success.
  const char* s = text.c_str();
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(s, &end, 10);
  if (end == s) return false;
  // For example, 3000000000 becomes 2147483647.
  value = static_cast<std::int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
  return true;
}

// The entries of a combo as positions, in combo order.
std::vector<std::int32_t> ComboPositions(CComboBox& combo) {
  // Entries without a number are dropped, so the result can be shorter than the combo; the stored
  // count must come from this vector.
  std::vector<std::int32_t> out;
  const int n = combo.GetCount();
  for (int i = 0; i < n; ++i) {
    std::string text;
    combo.GetLBText(i, text);
    std::int32_t v = 0;
    if (ParsePosition(text, v)) out.push_back(v);
  }
  return out;
}

// A new block for the positions (null for none); false when it cannot be
// had (GetMemory has shown the memory message).
bool MakeBlock(const std::vector<std::int32_t>& values, HGLOBAL& block) {
  // True with a null block means an empty list. The caller owns a block it is given.
  block = nullptr;
  if (values.empty()) return true;
  if (!GetMemory(&block, static_cast<int>(values.size() * 4)) || block == nullptr) return false;
  auto* p = static_cast<std::int32_t*>(GlobalLock(block));
  if (p == nullptr) {
    // Freed here, because OnOkButton releases nothing for a list whose MakeBlock failed.
    FreeHandle(&block);
    return false;
  }
  std::copy(values.begin(), values.end(), p);
  GlobalUnlock(block);
  return true;
}

}  // namespace

CVHGuideLinesDlg::CVHGuideLinesDlg(CWnd* parent) : CDialog(glimret::kDlgVHGuideLines, parent) {}

// Each combo is exchanged twice, once to attach its object and once for its edit text, so any
// UpdateData call moves both texts.
void CVHGuideLinesDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kVertCombo, m_vertCombo);
  DDX_Control(dx, kHorzCombo, m_horzCombo);
  DDX_Text(dx, kVertCombo, m_strVert);
  DDX_Text(dx, kHorzCombo, m_strHorz);
}

BOOL CVHGuideLinesDlg::OnInitDialog() {
  // The base call runs the first exchange, which attaches the combos; they cannot take entries
  // before it.
  CDialog::OnInitDialog();
  // The longest position, "-2147483648", needs 12 bytes with its terminator.
  char text[16];
  if (m_phVert != nullptr && m_pnVert != nullptr)
    for (std::int32_t x : ReadList(*m_phVert, *m_pnVert)) {
      std::snprintf(text, sizeof text, "%d", x);
      m_vertCombo.AddString(text);
    }
  if (m_phHorz != nullptr && m_pnHorz != nullptr)
    for (std::int32_t y : ReadList(*m_phHorz, *m_pnHorz)) {
      std::snprintf(text, sizeof text, "%d", y);
      m_horzCombo.AddString(text);
    }
  return TRUE;
}

// OnOK picks its combo by this id; until one of them has had the focus it is 0 and Enter adds
// nothing.
void CVHGuideLinesDlg::OnVertFocus() { m_nFocused = kVertCombo; }
void CVHGuideLinesDlg::OnHorzFocus() { m_nFocused = kHorzCombo; }

// Clearing the fresh flag and noting the index lets EditChanged take an emptied text as the
// removal of that entry.
void CVHGuideLinesDlg::OnVertSelChange() {
  m_bVertFresh = 0;
  m_nVertSel = m_vertCombo.GetCurSel();
}
void CVHGuideLinesDlg::OnHorzSelChange() {
  m_bHorzFresh = 0;
  m_nHorzSel = m_horzCombo.GetCurSel();
}

void CVHGuideLinesDlg::OnVertEditChange() { EditChanged(m_vertCombo, m_strVert, m_bVertFresh, m_nVertSel); }
void CVHGuideLinesDlg::OnHorzEditChange() { EditChanged(m_horzCombo, m_strHorz, m_bHorzFresh, m_nHorzSel); }

void CVHGuideLinesDlg::EditChanged(CComboBox& combo, std::string& text, int& fresh, int selected) {
  UpdateData(TRUE);
  // Any edit that leaves text sets fresh, so an entry goes only when a single edit empties it
  // right after its selection. Picking 120 and erasing it whole deletes it; going through 12 and 1
  // does not.
  if (!text.empty() || fresh) {
    fresh = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      if (std::isdigit(c) || c == '-') continue;
      MessageBeep(0xFFFFFFFF);
      // One refused character is taken out and the loop ends: "12x4" becomes "124".
      text.erase(i, 1);
      UpdateData(FALSE);
      break;
    }
  } else {
    // An entry was selected and its text erased: the entry goes.
    if (selected >= 0 && selected < combo.GetCount()) combo.DeleteString(static_cast<UINT>(selected));
    // Keeps another edit with empty text from deleting the entry that has moved up to the same
    // index.
    fresh = 1;
  }
}

void CVHGuideLinesDlg::OnOK() {
  UpdateData(TRUE);
  CComboBox* combo = nullptr;
  std::string* text = nullptr;
  if (m_nFocused == kVertCombo) combo = &m_vertCombo, text = &m_strVert;
  else if (m_nFocused == kHorzCombo) combo = &m_horzCombo, text = &m_strHorz;
  if (combo == nullptr || text->empty()) return;
  // Copied because text points to the member that is cleared next; the cleared member then empties
  // the edit field.
  const std::string entry = *text;
  text->clear();
  UpdateData(FALSE);
  // InsertString at -1 appends, where AddString would sort the entry in. Duplicates are compared
  // as text, so "5" and "05" can both stand.
  if (combo->FindStringExact(-1, entry.c_str()) == CB_ERR) combo->InsertString(-1, entry.c_str());
}

void CVHGuideLinesDlg::OnOkButton() {
  UpdateData(FALSE);
  // Both new blocks first: a list is replaced only when its successor exists.
  HGLOBAL horz = nullptr, vert = nullptr;
  // Only list entries are read; text typed but not yet added with Enter is not stored.
  const std::vector<std::int32_t> ys = ComboPositions(m_horzCombo), xs = ComboPositions(m_vertCombo);
  if (!MakeBlock(ys, horz)) return;
  if (!MakeBlock(xs, vert)) {
    // The horizontal block has not been handed over yet, so it is released before leaving.
    FreeHandle(&horz);
    return;
  }
  if (m_phHorz != nullptr && m_pnHorz != nullptr) {
    // The old block goes first, then handle and count change together; the new block now belongs
    // to the caller.
    FreeHandle(m_phHorz);
    *m_phHorz = horz;
    *m_pnHorz = static_cast<std::int32_t>(ys.size());
  } else {
    // Without both pointers nobody takes the block over, so it is released here.
    FreeHandle(&horz);
  }
  if (m_phVert != nullptr && m_pnVert != nullptr) {
    FreeHandle(m_phVert);
    *m_phVert = vert;
    *m_pnVert = static_cast<std::int32_t>(xs.size());
  } else {
    FreeHandle(&vert);
  }
  // Called directly, because OnOK here is the Enter handler and does not close the dialog.
  EndDialog(IDOK);
}
