/*
 * Runs the edit controls that float over a list cell while its number is typed. Creation shows the
 * initial text fully selected, accepted characters go on to the stock edit and may widen it, and
 * Enter or Escape hands the focus to the parent. The kill-focus handlers do the rest: CCoordEdit
 * moves the selected points through the host, CListCellEdit notifies the list's parent, and both
 * then destroy the window. OnNcDestroy deletes the object, so no member may be touched once
 * DestroyWindow, or a SetFocus that takes the focus away, has returned.
 */
#include "editor/app/coord_edit.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

#include "editor/app/editor_host.h"
#include "fontfiles/zkchardata.h"
#include "memory/haspin/haspin.h"
#include "outside/molvar/molvar_edit.h"

namespace glimret {

bool ParseWholeNumber(const char* text, int* value) {
  if (text == nullptr || *text == '\0') return false;
  const char* p = text;
  if (*p == '-') ++p;
  if (*p == '\0') return false;
  // strtol would skip leading blanks and take a plus sign, so the characters are checked first. An
  // initial text padded with blanks, left as it was, fails here and commits nothing.
  for (const char* q = p; *q; ++q)
    if (*q < '0' || *q > '9') return false;
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  // Where long has 64 bits, 2147483648 converts without ERANGE and the int bounds refuse it; where
  // it has 32 bits, ERANGE does.
  if (errno == ERANGE || *end != '\0' || v < INT_MIN || v > INT_MAX) return false;
  *value = static_cast<int>(v);
  return true;
}

namespace {

bool Accepted(UINT ch) { return ch == 8 || ch == '-' || (ch >= '0' && ch <= '9'); }

// Return, Delete and Escape, and any key with Control held, go to the edit
// itself: dialog navigation and the frame's accelerators do not see them.
bool TakesKey(const MSG* msg) {
  if (msg->message != WM_KEYDOWN) return false;
  return msg->wParam == VK_RETURN || msg->wParam == VK_DELETE || msg->wParam == VK_ESCAPE ||
         (GetKeyState(VK_CONTROL) & 0x8000) != 0;
}

// Widens the edit to its text's width plus 5 pixels, from its left edge,
// never past the right edge of its parent's client area.
void Widen(CEdit& edit, CFont* measureFont) {
  const std::string text = edit.GetWindowText();
  CClientDC dc(&edit);
  CFont* old = measureFont ? dc.SelectObject(measureFont) : nullptr;
  const CSize size = dc.GetTextExtent(text);
  if (old) dc.SelectObject(old);
  CRect r;
  edit.GetWindowRect(&r);
  CWnd* parent = edit.GetParent();
  if (parent == nullptr) return;
  parent->ScreenToClient(&r);
  const int want = size.cx + 5;
  if (r.Width() >= want) return;
  CRect client;
  parent->GetClientRect(&client);
  // With left 100, a text 47 wide and a client edge at 140, want is 52 but the right side stops at
  // 140. The edit grows and does not shrink back when text is deleted.
  const int right = std::min(r.left + want, static_cast<int>(client.right));
  if (right <= r.right) return;
  edit.MoveWindow(r.left, r.top, right - r.left, r.Height());
}

}  // namespace
}  // namespace glimret

// ------------------------------------------------------------ CCoordEdit
BEGIN_MESSAGE_MAP(CCoordEdit, CEdit)
  ON_WM_CREATE()
  ON_WM_CHAR()
  ON_WM_KILLFOCUS()
  ON_WM_NCDESTROY()
END_MESSAGE_MAP()

CCoordEdit::CCoordEdit(const CString& text, int row, int editsX) : m_strInitial(text), m_nRow(row), m_bEditsX(editsX) {}

int CCoordEdit::OnCreate(LPCREATESTRUCT cs) {
  if (CEdit::OnCreate(cs) == -1) return -1;
  {
    CClientDC dc(this);
    const CSize window = dc.GetWindowExt(), viewport = dc.GetViewportExt();
    const double ratio = viewport.cx != 0 ? static_cast<double>(window.cx) / viewport.cx : 1.0;
    // A negative height asks for the character height without internal leading. At 96 dpi with a
    // ratio of 1 this is -MulDiv(8, 96, 72) = -11.
    const int height = -MulDiv(static_cast<int>(ratio * 8), dc.GetDeviceCaps(LOGPIXELSY), 72);
    m_font.CreateFont(height, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  }
  SetFont(&m_font);
  SetWindowText(m_strInitial);
  SetFocus();
  SetSel(0, -1);
  return 0;
}

BOOL CCoordEdit::PreTranslateMessage(MSG* msg) {
  if (glimret::TakesKey(msg)) {
    // TranslateMessage turns the Return or Escape key press into the character 13 or 27 that
    // OnChar waits for.
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
  }
  return CEdit::PreTranslateMessage(msg);
}

void CCoordEdit::OnChar(UINT ch, UINT repeat, UINT flags) {
  if (glimret::Accepted(ch)) {
    CEdit::OnChar(ch, repeat, flags);
    glimret::Widen(*this, nullptr);
    return;
  }
  // The flag must be set before SetFocus: that call runs OnKillFocus, which reads it and ends with
  // the object deleted.
  if (ch == 27) m_bCancelled = 1;
  if (ch == 13 || ch == 27) {
    if (CWnd* parent = GetParent()) parent->SetFocus();
  }
}

void CCoordEdit::OnKillFocus(CWnd* next) {
  CEdit::OnKillFocus(next);
  const std::string text = GetWindowText();
  int typed = 0;
  glimret::EditorHost& host = glimret::Host();
  CWnd* list = next;
  if (!m_bCancelled && glimret::ParseWholeNumber(text.c_str(), &typed) && list != nullptr &&
      host.IsCoordinateList(list)) {
    if (ZKCharData* ch = host.CoordinateListCharacter(list)) {
      const unsigned n = ch->PointCount();
      HandleClass hx(ch->m_hX, 1), hy(ch->m_hY, 1);
      const float* x = static_cast<const float*>(hx.Lock());
      const float* y = static_cast<const float*>(hy.Lock());
      if (m_nRow >= 0 && static_cast<unsigned>(m_nRow) < n && x != nullptr && y != nullptr) {
        const double old = m_bEditsX ? x[m_nRow] : y[m_nRow];
        // Typing 103 over 100.6 gives 2.4, hence a shift of 2; typing 100 gives -0.6, hence 0 and
        // no undo step.
        const double d = std::trunc(static_cast<double>(typed) - old);
        // A NaN or a difference beyond int must not reach the cast, whose result would be
        // undefined; it counts as no shift.
        const int shift = std::isfinite(d) && std::fabs(d) < 2147483647.0 ? static_cast<int>(d) : 0;
        if (shift != 0) {
          host.PushCoordinateUndo(list);
          Molvar_ShiftSelectedPoints(ch, m_bEditsX ? static_cast<float>(shift) : 0.0f,
                                     m_bEditsX ? 0.0f : static_cast<float>(shift));
        }
      }
      host.RefreshCoordinateList(list);
    }
  }
  DestroyWindow();
}

void CCoordEdit::OnNcDestroy() {
  CEdit::OnNcDestroy();
  delete this;
}

// ------------------------------------------------------------ CListCellEdit
BEGIN_MESSAGE_MAP(CListCellEdit, CEdit)
  ON_WM_CREATE()
  ON_WM_CHAR()
  ON_WM_KILLFOCUS()
  ON_WM_NCDESTROY()
END_MESSAGE_MAP()

CListCellEdit::CListCellEdit(int item, int subItem, const CString& text)
    : m_nItem(item), m_nSubItem(subItem), m_strInitial(text) {}

int CListCellEdit::OnCreate(LPCREATESTRUCT cs) {
  if (CEdit::OnCreate(cs) == -1) return -1;
  // The list's font is also what OnChar hands to Widen, so the measured width fits the text shown.
  if (CWnd* parent = GetParent()) SetFont(parent->GetFont());
  SetWindowText(m_strInitial);
  SetFocus();
  SetSel(0, -1);
  return 0;
}

BOOL CListCellEdit::PreTranslateMessage(MSG* msg) {
  if (glimret::TakesKey(msg)) {
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
  }
  return CEdit::PreTranslateMessage(msg);
}

void CListCellEdit::OnChar(UINT ch, UINT repeat, UINT flags) {
  if (glimret::Accepted(ch)) {
    CEdit::OnChar(ch, repeat, flags);
    CWnd* parent = GetParent();
    glimret::Widen(*this, parent ? parent->GetFont() : nullptr);
    return;
  }
  if (ch == 27) m_bCancelled = 1;
  if (ch == 13 || ch == 27) {
    if (CWnd* parent = GetParent()) parent->SetFocus();
  }
}

void CListCellEdit::OnKillFocus(CWnd* next) {
  CEdit::OnKillFocus(next);
  std::string text = GetWindowText();
  CWnd* list = GetParent();
  if (list != nullptr && list->GetParent() != nullptr) {
    NMLVDISPINFO di{};
    di.hdr.hwndFrom = list->m_hWnd;
    di.hdr.idFrom = static_cast<std::uintptr_t>(GetDlgCtrlID());
    di.hdr.code = LVN_ENDLABELEDIT;
    di.item.mask = LVIF_TEXT;
    di.item.iItem = m_nItem;
    di.item.iSubItem = m_nSubItem;
    // The pointer refers to the local string, which lives through the call because SendMessage
    // returns after the owner has handled it. A receiver that keeps the text must copy it.
    di.item.pszText = m_bCancelled ? nullptr : text.data();
    di.item.cchTextMax = static_cast<int>(text.size());
    list->GetParent()->SendMessage(WM_NOTIFY, static_cast<WPARAM>(list->GetDlgCtrlID()), reinterpret_cast<LPARAM>(&di));
  }
  DestroyWindow();
}

void CListCellEdit::OnNcDestroy() {
  CEdit::OnNcDestroy();
  delete this;
}
