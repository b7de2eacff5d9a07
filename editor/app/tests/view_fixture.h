// Shared set-up of the font window, cell and main frame tests: BE fonts
// (the DejaVu Sans record font of outside/contourcheck, or synthetic fonts
// of n squares), a test application that is its own window registry, a
// document that opens a font through the window protocol, an editor host
// whose editors are plain MDI child frames, and a main frame with an MDI
// template of that document and the font window.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "editor/app/char_cell_wnd.h"
#include "editor/app/editor_host.h"
#include "editor/app/glimret_doc.h"
#include "editor/app/glimret_view.h"
#include "editor/app/main_frame.h"
#include "editor/app/window_protocol.h"
#include "outside/contourcheck/chardata.h"
#include "outside/contourcheck/tests/real_fonts.h"
#include "outside/zeprin/zeprin.h"
#include "platform/core/msgbox.h"
#include "platform/gui/harness.h"

namespace glimret::test {

namespace fs = std::filesystem;

// The test process's scratch folder, removed when the process ends.
inline std::string ScratchDir() {
  struct Owned {
    Owned() {
      fs::path p = fs::temp_directory_path() / ("glimret_view_test_" + std::to_string(::getpid()));
      fs::create_directories(p);
      dir = p.string();
    }
    ~Owned() {
      std::error_code ec;
      fs::remove_all(dir, ec);
    }
    std::string dir;
  };
  static const Owned owned;
  return owned.dir;
}

// A square of side 400 at (100 + 10·k, 0): one contour, start and corners.
inline void MakeSquare(ZKCharData& ch, int k) {
  contourcheck::PointArrays a;
  const float x0 = 100.0f + 10.0f * static_cast<float>(k % 50);
  const float pts[5][2] = {{x0, 0}, {x0 + 400, 0}, {x0 + 400, 400}, {x0, 400}, {x0, 0}};
  for (int i = 0; i < 5; ++i) {
    a.kinds.push_back(i == 0 ? contourcheck::kStart : contourcheck::kCorner);
    a.x.push_back(pts[i][0]);
    a.y.push_back(pts[i][1]);
  }
  contourcheck::store_points(ch, contourcheck::Format::BE, a);
}

// A BE font of n squares numbered first, first + 1, ...; its path.
inline std::string SyntheticFont(int n, int first = 1) {
  const std::string path = ScratchDir() + "/squares_" + std::to_string(n) + "_" + std::to_string(first) + ".be";
  if (fs::exists(path)) return path;
  BrennoFileAccessParam rec;
  rec.m_nFileKind = kFileKindBE;
  std::strncpy(rec.m_szFilePath, path.c_str(), sizeof rec.m_szFilePath - 1);
  rec.m_nUnit = 60;
  rec.m_nFlag = 1;
  std::uint16_t header[72] = {};
  HGLOBAL index = nullptr;
  int count = 0;
  EXPECT_EQ(OpenFont(rec, header, index, count), 0);
  for (int i = 0; i < n; ++i) {
    ZKCharData ch;
    MakeSquare(ch, i);
    ch.m_header[ZKCharData::kCharNumber] = static_cast<std::uint16_t>(first + i);
    EXPECT_EQ(AddChar(rec, 1, first + i, ch), 0);
  }
  CloseFont(rec, index);
  return path;
}

// A private copy of a font file (tests change their fonts).
inline std::string CopyFont(const std::string& from, const std::string& name) {
  const std::string to = ScratchDir() + "/" + name;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  return to;
}

inline std::string DejaVuFont() {
  std::string why;
  const std::string path = contourcheck::test::be_font("DejaVuSans", &why);
  EXPECT_FALSE(path.empty()) << why;
  return path;
}

// The application: its own window registry.
class TestApp : public CWinApp, public WindowRegistry {
 public:
  TestApp() : CWinApp("GlimretTest") { SetWindows(this); }
  ~TestApp() override { SetWindows(nullptr); }
};

// A document that opens its font through the window protocol, and whose
// Close command closes its editors first (a cancelled question keeps it).
class TestFontDoc : public CGlimretDoc {
  ORL_DECLARE_DYNCREATE(TestFontDoc)
 public:
  ~TestFontDoc() override { glimret::CloseFont(m_fileParam, m_hRecordIndex); }
  BOOL OnOpenDocument(LPCTSTR path) override {
    static int unit = 90;
    m_fileParam.m_nFileKind = kFileKindBE;
    std::strncpy(m_fileParam.m_szFilePath, path, sizeof m_fileParam.m_szFilePath - 1);
    m_fileParam.m_nUnit = unit--;
    if (unit < 20) unit = 90;
    m_fileParam.m_nFlag = 1;
    if (glimret::OpenFont(m_fileParam, m_fontHeader, m_hRecordIndex, m_nCharacters) != 0) return FALSE;
    m_strFilePath = path;
    return TRUE;
  }
  void OnClose() {
    m_bCloseAllowed = 1;
    POSITION pos = GetFirstViewPosition();
    if (auto* view = pos ? dynamic_cast<CGlimretView*>(GetNextView(pos)) : nullptr) view->CloseCharEditors();
    if (m_bCloseAllowed == 0) return;
    OnCloseDocument();
  }
  DECLARE_MESSAGE_MAP()
};

// An editor: a plain MDI child frame with what the font window reads.
struct FakeEditor {
  CMDIChildWnd* frame = nullptr;
  HWND hwnd = nullptr;
  CGlimretDoc* doc = nullptr;
  CCharCellWnd* cell = nullptr;
  int position = -1;
  int number = 0;
  BOOL modified = FALSE;
  std::unique_ptr<ZKCharData> working;
};

class FakeEditorHost : public EditorHost {
 public:
  FakeEditorHost() { SetEditorHost(this); }
  ~FakeEditorHost() override {
    SetEditorHost(nullptr);
    for (auto& e : editors)
      if (e->frame && Alive(*e)) e->frame->DestroyWindow();
  }
  // Whether the editor's frame still exists (the main frame's closing
  // destroys its children too).
  static bool Alive(const FakeEditor& e) { return e.hwnd && CWnd::FromHandlePermanent(e.hwnd) == e.frame; }

  CFrameWnd* OpenEditor(CGlimretDoc* doc, CCharCellWnd* cell, int position, int sensitivity) override {
    ++opened;
    lastSensitivity = sensitivity;
    return Add(doc, cell, position);
  }
  CMDIChildWnd* Add(CGlimretDoc* doc, CCharCellWnd* cell, int position, BOOL modified = FALSE) {
    auto e = std::make_unique<FakeEditor>();
    e->frame = new CMDIChildWnd;
    const CRect place(static_cast<int>(0x80000000u), 0, 0, 0);
    if (!e->frame->Create(nullptr, "avoid two be ext filename", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, place))
      return nullptr;
    e->hwnd = e->frame->GetSafeHwnd();
    e->doc = doc;
    e->cell = cell;
    e->position = position;
    e->number = IndexCharNumber(doc->m_hRecordIndex, position);
    e->modified = modified;
    e->working = std::make_unique<ZKCharData>();
    ReadChar(doc->m_fileParam, e->number, *e->working);
    if (cell) cell->m_pEditorFrame = e->frame;
    Windows().m_editorFrames.AddTail(e->frame);
    Windows().m_pActiveEditorFrame = e->frame;
    editors.push_back(std::move(e));
    return editors.back()->frame;
  }
  std::vector<EditorInfo> Editors(CGlimretDoc* doc) override {
    std::vector<EditorInfo> out;
    for (auto& e : editors)
      if (e->doc == doc && e->frame)
        out.push_back({nullptr, e->frame, e->position, e->number, e->modified, e->working.get(), e->cell});
    return out;
  }
  void SettlePendingPoints(CView*) override { ++settled; }
  void DestroyFrame(CFrameWnd* frame) override {
    for (auto& e : editors)
      if (e->frame == frame) {
        if (e->cell && e->cell->m_pEditorFrame == frame) e->cell->m_pEditorFrame = nullptr;
        e->frame = nullptr;
      }
    destroyed.push_back(frame);
    if (frame && frame->GetSafeHwnd()) frame->DestroyWindow();
  }
  bool IsEditorView(const CWnd* w) override { return w != nullptr && editorFocus.count(w) > 0; }
  void FillCharList(CDialog* dlg, HGLOBAL index, const std::uint16_t* header, BrennoFileAccessParam* rec,
                    CGlimretView* view) override {
    filled.push_back({dlg, index, header, rec, view});
  }
  struct Fill {
    CDialog* dlg;
    HGLOBAL index;
    const std::uint16_t* header;
    BrennoFileAccessParam* rec;
    CGlimretView* view;
  };
  std::vector<Fill> filled;
  int RunFontHeaderDialog(FontHeaderFields& f) override {
    if (!headerScript) return IDCANCEL;
    return headerScript(f);
  }
  FakeEditor* Find(CFrameWnd* frame) {
    for (auto& e : editors)
      if (e->frame == frame) return e.get();
    return nullptr;
  }

  std::vector<std::unique_ptr<FakeEditor>> editors;
  std::vector<CFrameWnd*> destroyed;
  std::set<const CWnd*> editorFocus;
  std::function<int(FontHeaderFields&)> headerScript;
  int opened = 0, settled = 0, lastSensitivity = -1;
};

// The main frame with the font template; fonts opened into font windows.
class FontWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    orl::gui::test::InitApplication();
    RegisterMainFrameResources();
  }
  void SetUp() override {
    app = std::make_unique<TestApp>();
    app->AddDocTemplate(tpl = new CMultiDocTemplate(kMenuMain, RUNTIME_CLASS(TestFontDoc),
                                                    RUNTIME_CLASS(CMDIChildWnd), RUNTIME_CLASS(CGlimretView)));
    main = new CMainFrame;
    ASSERT_TRUE(main->LoadFrame(kMenuMain));
    app->m_pMainWnd = main;
    main->MoveWindow(0, 0, 1000, 760);
    main->ShowWindow(SW_SHOW);
    orl::gui::test::Pump();
  }
  void TearDown() override {
    host.reset();
    if (app->m_pMainWnd) {
      tpl->CloseAllDocuments(TRUE);
      app->m_pMainWnd->DestroyWindow();
    }
    app.reset();
    orl::gui::test::Pump();
  }
  // Opens a font; its document and font window.
  TestFontDoc* Open(const std::string& path, CGlimretView** view = nullptr) {
    auto* doc = dynamic_cast<TestFontDoc*>(tpl->OpenDocumentFile(path.c_str()));
    EXPECT_NE(doc, nullptr) << path;
    if (doc && view) {
      POSITION pos = doc->GetFirstViewPosition();
      *view = dynamic_cast<CGlimretView*>(doc->GetNextView(pos));
    }
    return doc;
  }
  FakeEditorHost& Host() {
    if (!host) host = std::make_unique<FakeEditorHost>();
    return *host;
  }

  std::unique_ptr<TestApp> app;
  CMultiDocTemplate* tpl = nullptr;
  CMainFrame* main = nullptr;
  std::unique_ptr<FakeEditorHost> host;
};

}  // namespace glimret::test

// Readable rectangles, points and sizes in failure messages.
inline void PrintTo(const CRect& r, std::ostream* os) {
  *os << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}
inline void PrintTo(const CPoint& p, std::ostream* os) { *os << "(" << p.x << "," << p.y << ")"; }
inline void PrintTo(const CSize& s, std::ostream* os) { *os << s.cx << "x" << s.cy; }
