#include "editor/app/editor_host.h"

#include "editor/app/char_cell_wnd.h"
#include "editor/app/main_frame.h"

namespace glimret {

EditorHost::~EditorHost() = default;

CFrameWnd* EditorHost::OpenEditor(CGlimretDoc*, CCharCellWnd*, int, int) { return nullptr; }
std::vector<EditorInfo> EditorHost::Editors(CGlimretDoc*) { return {}; }
void EditorHost::SettlePendingPoints(CView*) {}
void EditorHost::DestroyFrame(CFrameWnd* frame) {
  if (frame != nullptr && frame->GetSafeHwnd() != nullptr) frame->DestroyWindow();
}
bool EditorHost::IsEditorView(const CWnd*) { return false; }
ZKCharData* EditorHost::ActiveCharacter(int*) { return nullptr; }

CDialogBar* EditorHost::NewCharInfoBar() { return new CDialogBar; }

void EditorHost::CreatePreview(CDialogBar* bar) {
  if (bar == nullptr || bar->GetSafeHwnd() == nullptr) return;
  CWnd* place = bar->GetDlgItem(1001);
  if (place == nullptr) return;
  CRect r;
  place->GetWindowRect(&r);
  // GetWindowRect gives screen coordinates, but a child window is placed in its parent's client
  // coordinates, hence the conversion before Create.
  bar->ScreenToClient(&r);
  auto* preview = new CCharPreviewWnd;
  // No pointer to the preview is kept here, so its deletion is left to the window itself. Its id
  // is 2001, apart from the placeholder's 1001.
  preview->m_bAutoDelete = TRUE;
  preview->Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_BORDER, r, bar, 1001 + 1000);
}

void EditorHost::UpdateCharInfo(CDialogBar*) {}
CToolBar* EditorHost::NewPaletteBar() { return new CToolBar; }
CDialog* EditorHost::NewSelectCharDlg() { return new CDialog(139); }
void EditorHost::FillCharList(CDialog*, HGLOBAL, const std::uint16_t*, BrennoFileAccessParam*, CGlimretView*) {}
CDialog* EditorHost::NewMeasureToolWnd() { return new CDialog(134); }
int EditorHost::RunFontHeaderDialog(FontHeaderFields&) { return IDCANCEL; }
bool EditorHost::IsCoordinateList(const CWnd*) { return false; }
ZKCharData* EditorHost::CoordinateListCharacter(CWnd*) { return nullptr; }
void EditorHost::PushCoordinateUndo(CWnd*) {}
void EditorHost::RefreshCoordinateList(CWnd*) {}

namespace {
EditorHost g_defaultHost;
EditorHost* g_host = nullptr;
WindowRegistry g_defaultWindows;
WindowRegistry* g_windows = nullptr;
}  // namespace

EditorHost& Host() { return g_host ? *g_host : g_defaultHost; }
void SetEditorHost(EditorHost* host) { g_host = host; }

WindowRegistry::~WindowRegistry() = default;

void WindowRegistry::RemoveEditorFrame(CFrameWnd* frame) {
  if (POSITION pos = m_editorFrames.Find(frame)) m_editorFrames.RemoveAt(pos);
  // This runs whichever frame went: with A, B and C open and A current, removing B makes C
  // current.
  m_pActiveEditorFrame =
      m_editorFrames.IsEmpty() ? nullptr : static_cast<CFrameWnd*>(m_editorFrames.GetTail());
  // Without an editor the main window shows the font windows' menu again
  // (the editor's Tools, Function, Special and Background menus go).
  if (m_editorFrames.IsEmpty())
    if (auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd()); main && main->GetSafeHwnd()) main->SetMenuBar(nullptr);
}

WindowRegistry& Windows() { return g_windows ? *g_windows : g_defaultWindows; }
// Only the pointer is stored, so the registry must outlive its installation; null brings the
// default back.
void SetWindows(WindowRegistry* registry) { g_windows = registry; }

}  // namespace glimret
