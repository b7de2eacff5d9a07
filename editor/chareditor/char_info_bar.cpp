/*
 * Shows the active editor's character as ten numbers in a dialog bar, beside a preview window the
 * bar owns. CharInfoValues computes the numbers, and UpdateCharInfo writes them into the controls
 * and invalidates the preview. The menu command and its check mark both find the bar through the
 * main frame and go by its visible style.
 */
#include "editor/chareditor/char_info_bar.h"

#include <cstdio>

#include "editor/app/char_cell_wnd.h"
#include "editor/app/editor_host.h"
#include "editor/app/main_frame.h"

ORL_IMPLEMENT_DYNAMIC(CCharInfoBar, CDialogBar)
ORL_IMPLEMENT_DYNAMIC(CEditorDialogBar, CDialogBar)

namespace glimret {

std::array<int, 10> CharInfoValues(const ZKCharData& ch) {
  const int xmin = ch.SignedWord(ZKCharData::kXMin), xmax = ch.SignedWord(ZKCharData::kXMax);
  // Block and word form one length, with 2048 words to a block. Block 0, word 14 gives (14 - 2) /
  // 6 = 2 contours, and block 1, word 2 gives 2048 / 6 = 341. An empty directory of 0 gives -2 /
  // 6, which truncates to 0.
  const int directory = ch.SignedWord(ZKCharData::kDirectoryBlock) * 2048 + ch.SignedWord(ZKCharData::kDirectoryWord);
  return {xmin - ch.m_leftLine,
          ch.SignedWord(ZKCharData::kBlackWidth),
          ch.m_rightLine - xmax,
          ch.SignedWord(ZKCharData::kAdvanceWidth),
          (directory - 2) / 6,
          static_cast<int>(ch.PointCount()),
          xmin,
          xmax,
          ch.SignedWord(ZKCharData::kYMin),
          ch.SignedWord(ZKCharData::kYMax)};
}

namespace {
CCharInfoBar* MainFrameCharInfoBar(CMainFrame** frameOut) {
  auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
  // Written before the null test, so the caller gets a defined value on failure too.
  if (frameOut) *frameOut = frame;
  if (frame == nullptr) return nullptr;
  return dynamic_cast<CCharInfoBar*>(frame->m_pCharInfoBar);
}
}  // namespace

void ToggleCharInfoBar() {
  CMainFrame* frame = nullptr;
  CCharInfoBar* bar = MainFrameCharInfoBar(&frame);
  if (bar == nullptr || bar->GetSafeHwnd() == nullptr) return;
  frame->ShowControlBar(bar, (bar->GetStyle() & WS_VISIBLE) == 0, FALSE);
  bar->UpdateCharInfo();
}

void UpdateCharInfoCheck(CCmdUI* ui) {
  CCharInfoBar* bar = MainFrameCharInfoBar(nullptr);
  ui->SetCheck(bar != nullptr && bar->GetSafeHwnd() != nullptr && (bar->GetStyle() & WS_VISIBLE) != 0);
}

}  // namespace glimret

CCharInfoBar::CCharInfoBar() = default;

CCharInfoBar::~CCharInfoBar() {
  // The window goes first, while its C++ object still exists to receive the closing messages.
  if (m_pPreview != nullptr && m_pPreview->GetSafeHwnd() != nullptr) m_pPreview->DestroyWindow();
  delete m_pPreview;
}

BOOL CCharInfoBar::CreatePreview() {
  if (m_pPreview != nullptr) return TRUE;
  if (GetSafeHwnd() == nullptr) return FALSE;
  CWnd* place = GetDlgItem(1001);
  if (place == nullptr) return FALSE;
  CRect r;
  place->GetWindowRect(&r);
  ScreenToClient(&r);
  auto* preview = new CCharPreviewWnd;
  if (!preview->Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_BORDER, r, this, 0)) {
    delete preview;
    return FALSE;
  }
  // Stored only after Create succeeded, so a failed attempt leaves the pointer null and a later
  // call can try again.
  m_pPreview = preview;
  return TRUE;
}

void CCharInfoBar::UpdateCharInfo() {
  if (GetSafeHwnd() == nullptr) return;
  glimret::WindowRegistry& windows = glimret::Windows();
  // No open frame means there is no character to describe, so old numbers are wiped.
  if (windows.m_editorFrames.IsEmpty()) {
    for (int id : glimret::kCharInfoControls) SetDlgItemText(id, "");
  } else {
    if (windows.m_pActiveEditorView == nullptr) return;
    int body = 0;
    const ZKCharData* ch = glimret::Host().ActiveCharacter(&body);
    if (ch == nullptr) return;
    const std::array<int, 10> values = glimret::CharInfoValues(*ch);
    // Values and control ids are matched by position alone, so both arrays must keep the same
    // order. Sixteen characters hold any 32-bit int with its sign.
    for (std::size_t i = 0; i < values.size(); ++i) {
      char text[16];
      std::snprintf(text, sizeof text, "%d", values[i]);
      SetDlgItemText(glimret::kCharInfoControls[i], text);
    }
  }
  if (m_pPreview != nullptr && m_pPreview->GetSafeHwnd() != nullptr) m_pPreview->Invalidate(TRUE);
}

CEditorDialogBar::CEditorDialogBar() = default;

int CEditorDialogBar::UpdateLayerList(CObList*) { return 0; }

int CEditorDialogBar::AddLayer(const std::string&, const std::string&, const std::string&) { return 0; }
