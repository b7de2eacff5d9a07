// A headless editor with many windows: documents opened through templates
// into MDI children holding a scroll view or a form view, command routing,
// arranging, splitters, scrolling, and the files a document reads and saves.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/archive.h"
#include "platform/core/resources.h"
#include "platform/gui/bars.h"
#include "platform/gui/frame.h"
#include "platform/gui/harness.h"
#include "platform/gui/resources.h"
#include "platform/gui/wincalls.h"

namespace {

namespace fs = std::filesystem;

constexpr UINT kMainId = 9400, kDocId = 9401, kFormDocId = 9402, kFormTpl = 9403;
constexpr int kFormButton = 1201, kFormEdit = 1202;
// Commands handled at progressively fewer levels: each is taken by the
// first level of view, document, child frame, main frame, application.
constexpr UINT kCmdAll = 33001, kCmdDocUp = 33002, kCmdChildUp = 33003, kCmdMainUp = 33004,
               kCmdAppOnly = 33005, kCmdNoHandler = 33006, kPaneLine = 33007;
constexpr UINT kStripId = 9404, kBarTpl = 9405;

std::vector<std::string> g_log;

class TestDoc : public CDocument {
  ORL_DECLARE_DYNCREATE(TestDoc)
 public:
  int value = 0;
  CString name;
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) ar << value << name;
    else ar >> value >> name;
  }
  void OnAll() { g_log.push_back("doc"); }
  void OnDocUp() { g_log.push_back("doc"); }
  void OnButton() { g_log.push_back("doc button"); }
  void OnUpdateDocUp(CCmdUI* ui) {
    ui->Enable(FALSE);
    ui->SetText("Locked\tCtrl+L");
  }
  DECLARE_MESSAGE_MAP()
};
ORL_IMPLEMENT_DYNCREATE(TestDoc, CDocument, 1)
BEGIN_MESSAGE_MAP(TestDoc, CDocument)
  ON_COMMAND(kCmdAll, OnAll)
  ON_COMMAND(kCmdDocUp, OnDocUp)
  ON_BN_CLICKED(kFormButton, OnButton)
  ON_UPDATE_COMMAND_UI(kCmdDocUp, OnUpdateDocUp)
END_MESSAGE_MAP()

class TestScrollView : public CScrollView {
  ORL_DECLARE_DYNCREATE(TestScrollView)
 public:
  int draws = 0;
  void OnInitialUpdate() override {
    SetScrollSizes(MM_TEXT, CSize(1000, 800), CSize(100, 80), CSize(10, 8));
    CScrollView::OnInitialUpdate();
  }
  // A blue square at logical (20, 20)..(60, 60).
  void OnDraw(CDC* dc) override {
    ++draws;
    CBrush blue(RGB(0, 0, 255));
    dc->FillRect(CRect(20, 20, 60, 60), &blue);
  }
  void OnAll() { g_log.push_back("view"); }
  void OnUpdateAll(CCmdUI* ui) { ui->SetCheck(1); }
  DECLARE_MESSAGE_MAP()
};
ORL_IMPLEMENT_DYNCREATE(TestScrollView, CScrollView, 0xFFFF)
BEGIN_MESSAGE_MAP(TestScrollView, CScrollView)
  ON_COMMAND(kCmdAll, OnAll)
  ON_UPDATE_COMMAND_UI(kCmdAll, OnUpdateAll)
END_MESSAGE_MAP()

class TestFormView : public CFormView {
  ORL_DECLARE_DYNCREATE(TestFormView)
 public:
  TestFormView() : CFormView(kFormTpl) {}
};
ORL_IMPLEMENT_DYNCREATE(TestFormView, CFormView, 0xFFFF)

class TestChild : public CMDIChildWnd {
  ORL_DECLARE_DYNCREATE(TestChild)
 public:
  void OnAll() { g_log.push_back("child"); }
  DECLARE_MESSAGE_MAP()
};
ORL_IMPLEMENT_DYNCREATE(TestChild, CMDIChildWnd, 0xFFFF)
BEGIN_MESSAGE_MAP(TestChild, CMDIChildWnd)
  ON_COMMAND(kCmdAll, OnAll)
  ON_COMMAND(kCmdDocUp, OnAll)
  ON_COMMAND(kCmdChildUp, OnAll)
END_MESSAGE_MAP()

class MainFrame : public CMDIFrameWnd {
 public:
  void OnMain() { g_log.push_back("main"); }
  void OnUpdatePane(CCmdUI* ui) { ui->SetText(line.c_str()); }
  std::string line = "Ln 12";
  CToolBar tool;
  CStatusBar status;
  CDialogBar dlgBar;
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(MainFrame, CMDIFrameWnd)
  ON_UPDATE_COMMAND_UI(kPaneLine, OnUpdatePane)
  ON_COMMAND(kCmdAll, OnMain)
  ON_COMMAND(kCmdDocUp, OnMain)
  ON_COMMAND(kCmdChildUp, OnMain)
  ON_COMMAND(kCmdMainUp, OnMain)
END_MESSAGE_MAP()

class MdiApp : public CWinApp {
 public:
  MdiApp() : CWinApp("MdiTest") {}
  void OnApp() { g_log.push_back("app"); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(MdiApp, CWinApp)
  ON_COMMAND(kCmdAll, OnApp)
  ON_COMMAND(kCmdDocUp, OnApp)
  ON_COMMAND(kCmdChildUp, OnApp)
  ON_COMMAND(kCmdMainUp, OnApp)
  ON_COMMAND(kCmdAppOnly, OnApp)
END_MESSAGE_MAP()

std::string WriteDocFile(const std::string& name, int value, const char* text) {
  fs::path dir = fs::temp_directory_path() / "orl_mdi_test";
  fs::create_directories(dir);
  std::string path = (dir / name).string();
  std::vector<std::uint8_t> bytes;
  {
    CArchive ar(bytes);
    ar << value << CString(text);
    ar.Close();
  }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  return path;
}

class MdiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    orl::gui::test::InitApplication();
    g_log.clear();
    orl::RegisterStringTable("mdi_test", orl::ModuleKind::Program,
                             {{kMainId, "Glyph Editor"}, {kDocId, "\nFont\nFont\n"}, {kFormDocId, "\nForm\n"},
                              {kPaneLine, "Ln 000"}, {kCmdAll, "Show the grid\nGrid"}});
    using namespace orl::res;
    AddMenu(kMainId, {Popup("&File", {MenuItem("&Close", ID_FILE_CLOSE)}),
                      Popup("&View", {MenuItem("&Grid", kCmdAll), MenuItem("&Lock", kCmdDocUp), Separator(),
                                      MenuItem("&Nothing", kCmdNoHandler), MenuItem("&App", kCmdAppOnly),
                                      MenuItem("&Status Bar", ID_VIEW_STATUS_BAR)})});
    AddAccelerators(kMainId, {{FVIRTKEY, VK_F1 + 4, static_cast<WORD>(kCmdAppOnly)},
                              {FVIRTKEY | FCONTROL, 'G', static_cast<WORD>(kCmdMainUp)}});
    AddDialog(DialogTemplate(kFormTpl, 0, 0, 120, 60, "", WS_CHILD, 8, "MS Sans Serif")
                  .Add(PushButton("Apply", kFormButton, 5, 5, 50, 14))
                  .Add(EditText(kFormEdit, 5, 25, 80, 12)));
    app = std::make_unique<MdiApp>();
    app->AddDocTemplate(tpl = new CMultiDocTemplate(kDocId, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestChild),
                                                    RUNTIME_CLASS(TestScrollView)));
    app->AddDocTemplate(formTpl = new CMultiDocTemplate(kFormDocId, RUNTIME_CLASS(TestDoc),
                                                        RUNTIME_CLASS(TestChild), RUNTIME_CLASS(TestFormView)));
    main = new MainFrame;
    ASSERT_TRUE(main->LoadFrame(kMainId));
    app->m_pMainWnd = main;
    main->MoveWindow(0, 0, 800, 600);
    main->ShowWindow(SW_SHOW);
    orl::gui::test::Pump();
  }
  void TearDown() override {
    if (app->m_pMainWnd) app->m_pMainWnd->DestroyWindow();
    app.reset();
    orl::gui::test::Pump();
    orl::UnregisterStringTable("mdi_test");
  }
  std::vector<std::string> Titles() const {
    std::vector<std::string> out;
    for (CMDIChildWnd* c : main->GetMDIChildren()) out.push_back(c->GetWindowText());
    return out;
  }
  std::unique_ptr<MdiApp> app;
  CMultiDocTemplate* tpl = nullptr;
  CMultiDocTemplate* formTpl = nullptr;
  MainFrame* main = nullptr;
};

TEST_F(MdiTest, TwoDocumentsOpenInOrderWithTitlesAndRecentList) {
  std::string a = WriteDocFile("a.fnt", 7, "alpha"), b = WriteDocFile("b.fnt", 9, "beta");
  auto* da = static_cast<TestDoc*>(app->OpenDocumentFile(a.c_str()));
  auto* db = static_cast<TestDoc*>(app->OpenDocumentFile(b.c_str()));
  ASSERT_TRUE(da && db);
  EXPECT_EQ(da->value, 7);
  EXPECT_EQ(db->name, CString("beta"));
  // The template keeps its documents in opening order.
  POSITION p = tpl->GetFirstDocPosition();
  EXPECT_EQ(tpl->GetNextDoc(p), da);
  EXPECT_EQ(tpl->GetNextDoc(p), db);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"a.fnt", "b.fnt"}));
  EXPECT_EQ(main->GetWindowText(), "Glyph Editor - b.fnt");  // the active child's document
  // Opening an open path again activates it instead of a second copy.
  EXPECT_EQ(app->OpenDocumentFile(a.c_str()), da);
  EXPECT_EQ(main->GetMDIChildren().size(), 2u);
  EXPECT_EQ(main->GetWindowText(), "Glyph Editor - a.fnt");
  // Opened paths are the newest first; activating an open one adds nothing.
  EXPECT_EQ(app->m_pDocManager->RecentFiles(), (std::vector<std::string>{b, a}));
  // A new document is numbered from the template's document name.
  CDocument* fresh = tpl->OpenDocumentFile(nullptr);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->GetTitle(), CString("Font1"));
  // The recent list holds eight paths, the newest first, each once.
  for (int i = 0; i < 10; ++i) app->AddToRecentFileList(("/x/" + std::to_string(i)).c_str());
  app->AddToRecentFileList("/x/5");
  const auto& recent = app->m_pDocManager->RecentFiles();
  ASSERT_EQ(recent.size(), 8u);
  EXPECT_EQ(recent[0], "/x/5");
  EXPECT_EQ(recent[1], "/x/9");
  EXPECT_EQ(recent[7], "/x/2");
  app->m_pDocManager->LoadRecentFileList();  // written through to the profile
  EXPECT_EQ(app->m_pDocManager->RecentFiles()[0], "/x/5");
}

TEST_F(MdiTest, CommandsRouteViewDocumentFrameApplication) {
  ASSERT_TRUE(app->OpenDocumentFile(WriteDocFile("r.fnt", 1, "r").c_str()));
  const std::vector<std::pair<UINT, std::string>> cases = {
      {kCmdAll, "view"},        // the active view comes first
      {kCmdDocUp, "doc"},       // then its document
      {kCmdChildUp, "child"},   // then the child frame
      {kCmdMainUp, "main"},     // then the main frame
      {kCmdAppOnly, "app"},     // the application last
  };
  for (const auto& [id, who] : cases) {
    g_log.clear();
    main->SendMessage(WM_COMMAND, id, 0);
    EXPECT_EQ(g_log, std::vector<std::string>{who}) << id;
  }
  g_log.clear();
  main->SendMessage(WM_COMMAND, 33999, 0);  // nobody's command
  EXPECT_TRUE(g_log.empty());
}

// The Qt menu of a top-level popup, opened as a user would (aboutToShow).
QMenu* OpenPopup(CFrameWnd* f, int index) {
  QMenu* qm = f->GetMenuBarWidget()->actions()[index]->menu();
  Q_EMIT qm->aboutToShow();
  return qm;
}

TEST_F(MdiTest, UpdateHandlersGreyCheckAndRenameMenuItems) {
  ASSERT_NE(main->GetMenu(), nullptr);
  ASSERT_TRUE(app->OpenDocumentFile(WriteDocFile("m.fnt", 1, "m").c_str()));
  QMenu* view = OpenPopup(main, 1);
  QList<QAction*> items = view->actions();
  ASSERT_EQ(items.size(), 6);
  EXPECT_TRUE(items[0]->isEnabled());   // the view's update handler checks it
  EXPECT_TRUE(items[0]->isChecked());
  EXPECT_FALSE(items[1]->isEnabled());  // the document's greys and renames it
  EXPECT_EQ(items[1]->text().toStdString(), "Locked\tCtrl+L");
  EXPECT_TRUE(items[2]->isSeparator());
  EXPECT_FALSE(items[3]->isEnabled());  // no handler at all: greyed
  EXPECT_TRUE(items[4]->isEnabled());   // the application's command
  EXPECT_EQ(main->GetMenu()->GetSubMenu(1)->GetMenuState(kCmdDocUp, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
  g_log.clear();
  items[0]->trigger();  // choosing an item sends its command through the frame
  EXPECT_EQ(g_log, std::vector<std::string>{"view"});

  // With every document closed the view's and document's handlers are gone.
  main->SendMessage(WM_COMMAND, ID_FILE_CLOSE, 0);
  items = OpenPopup(main, 1)->actions();
  EXPECT_TRUE(items[0]->isEnabled());  // the main frame still handles it
  EXPECT_TRUE(items[1]->isEnabled());

  // A popup appended at run time shows after DrawMenuBar.
  CMenu extra;
  extra.CreatePopupMenu();
  extra.AppendMenu(MF_STRING, kCmdAppOnly, "&Run");
  main->m_menu.AppendMenu(MF_POPUP, reinterpret_cast<std::uintptr_t>(extra.m_hMenu), "&Tools");
  main->DrawMenuBar();
  ASSERT_EQ(main->GetMenuBarWidget()->actions().size(), 3);
  EXPECT_EQ(OpenPopup(main, 2)->actions()[0]->text().toStdString(), "&Run");
}

// A strip of three 16 x 15 images: red, green, blue.
QImage Strip() {
  QImage img(48, 15, QImage::Format_RGB32);
  for (int i = 0; i < 3; ++i)
    for (int y = 0; y < 15; ++y)
      for (int x = 0; x < 16; ++x) img.setPixel(i * 16 + x, y, i == 0 ? 0xFF0000 : i == 1 ? 0x00FF00 : 0x0000FF);
  return img;
}

TEST_F(MdiTest, BarsDockUpdateWhenIdleAndToggle) {
  orl::res::AddBitmap(kStripId, Strip());
  using namespace orl::res;
  AddDialog(DialogTemplate(kBarTpl, 0, 0, 200, 20, "", WS_CHILD, 8, "MS Sans Serif")
                .Add(PushButton("Main", kCmdMainUp, 4, 3, 40, 14))
                .Add(PushButton("None", kCmdNoHandler, 50, 3, 40, 14)));
  static const UINT buttons[] = {kCmdAll, ID_SEPARATOR, kCmdDocUp, kCmdNoHandler};
  static const UINT panes[] = {ID_SEPARATOR, kPaneLine};
  ASSERT_TRUE(main->tool.Create(main, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS));
  ASSERT_TRUE(main->tool.LoadBitmap(kStripId));
  ASSERT_TRUE(main->tool.SetButtons(buttons, 4));
  ASSERT_TRUE(main->dlgBar.Create(main, kBarTpl, CBRS_TOP, AFX_IDW_DIALOGBAR));
  ASSERT_TRUE(main->status.Create(main));
  ASSERT_TRUE(main->status.SetIndicators(panes, 2));
  ASSERT_TRUE(app->OpenDocumentFile(WriteDocFile("t.fnt", 1, "t").c_str()));
  main->OnIdleUpdateCmdUI();
  QToolButton* grid = main->tool.GetButtonWidget(0);
  EXPECT_TRUE(grid->isEnabled());  // the view's handler checks it
  EXPECT_TRUE(grid->isChecked());
  EXPECT_EQ(grid->toolTip().toStdString(), "Grid");
  EXPECT_FALSE(main->tool.GetButtonWidget(2)->isEnabled());  // the document greys it
  EXPECT_FALSE(main->tool.GetButtonWidget(3)->isEnabled());  // no handler
  EXPECT_EQ(main->status.GetPaneText(1), CString("Ln 12"));
  EXPECT_TRUE(main->dlgBar.GetDlgItem(kCmdMainUp)->IsWindowEnabled());
  EXPECT_FALSE(main->dlgBar.GetDlgItem(kCmdNoHandler)->IsWindowEnabled());
  // Idle time runs the handlers again by itself.
  main->line = "Ln 13";
  {
    QEventLoop loop;  // a loop that waits for events goes idle
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
  }
  EXPECT_EQ(main->status.GetPaneText(1), CString("Ln 13"));

  // A button and a dialog-bar control command through the frame's route.
  g_log.clear();
  grid->click();
  orl::gui::test::DialogDriver(main->dlgBar).Click(kCmdMainUp);
  EXPECT_EQ(g_log, (std::vector<std::string>{"view", "main"}));

  // Layout: tool bar, dialog bar, the MDI client, the status bar.
  auto rectOf = [](CWnd& w) {
    QRect g = w.GetWidget()->geometry();
    return CRect(g.left(), g.top(), g.right() + 1, g.bottom() + 1);
  };
  CRect client;
  main->GetClientRect(&client);
  int menuH = main->GetMenuBarWidget()->height();
  CRect tb = rectOf(main->tool), db = rectOf(main->dlgBar), sb = rectOf(main->status);
  QRect mdi = main->GetMdiArea()->geometry();
  EXPECT_EQ(tb.top, menuH);
  EXPECT_EQ(db.top, tb.bottom);
  EXPECT_EQ(mdi.top(), db.bottom);
  EXPECT_EQ(mdi.bottom() + 1, sb.top);
  EXPECT_EQ(sb.bottom, client.bottom);
  CRect pane;
  main->status.GetItemRect(1, &pane);
  EXPECT_EQ(pane.right + 2, sb.Width());  // the last pane ends at the right edge
  ASSERT_TRUE(orl::gui::test::SavePng(*main, ::testing::TempDir() + "mdi_bars.png"));

  // ID_VIEW_STATUS_BAR hides and shows the bar; its item is checked while shown.
  QMenu* view = OpenPopup(main, 1);
  EXPECT_TRUE(view->actions()[5]->isChecked());
  main->SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR, 0);
  EXPECT_FALSE(main->status.IsWindowVisible());
  EXPECT_EQ(main->GetMdiArea()->geometry().bottom() + 1, client.bottom);
  EXPECT_FALSE(OpenPopup(main, 1)->actions()[5]->isChecked());
  main->SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR, 0);
  EXPECT_TRUE(main->status.IsWindowVisible());

  // Floating makes the tool bar a window of its own; docking brings it back.
  main->EnableDocking(CBRS_ALIGN_ANY);
  main->tool.EnableDocking(CBRS_ALIGN_ANY);
  main->FloatControlBar(&main->tool, CPoint(50, 60));
  EXPECT_TRUE(main->tool.IsFloating());
  EXPECT_TRUE(main->tool.GetWidget()->isWindow());
  EXPECT_EQ(rectOf(main->dlgBar).top, menuH);  // the space is given back
  main->DockControlBar(&main->tool, AFX_IDW_DOCKBAR_LEFT);
  EXPECT_FALSE(main->tool.IsFloating());
  EXPECT_EQ(rectOf(main->tool).left, 0);
  EXPECT_EQ(main->GetMdiArea()->geometry().left(), rectOf(main->tool).right);
}

TEST_F(MdiTest, AcceleratorsFireCommands) {
  ASSERT_TRUE(app->OpenDocumentFile(WriteDocFile("k.fnt", 1, "k").c_str()));
  CView* view = main->MDIGetActive()->GetActiveView();
  ASSERT_NE(view, nullptr);
  g_log.clear();
  QTest::keyClick(view->GetWidget(), Qt::Key_F5);
  EXPECT_EQ(g_log, std::vector<std::string>{"app"});
  g_log.clear();
  QTest::keyClick(view->GetWidget(), Qt::Key_G);  // without Ctrl: no accelerator
  EXPECT_TRUE(g_log.empty());
  QTest::keyClick(view->GetWidget(), Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(g_log, std::vector<std::string>{"main"});
  MSG m{};
  m.hwnd = view->m_hWnd, m.message = WM_KEYDOWN, m.wParam = 'Q';
  EXPECT_FALSE(TranslateAccelerator(main->m_hWnd, main->m_hAccelTable, &m));  // no such key
  EXPECT_EQ(LoadAccelerators(nullptr, MAKEINTRESOURCE(12345)), nullptr);
  // Dropped while a text field has the focus, loaded again afterwards.
  ASSERT_TRUE(DestroyAcceleratorTable(main->m_hAccelTable));
  main->m_hAccelTable = nullptr;
  g_log.clear();
  QTest::keyClick(view->GetWidget(), Qt::Key_G, Qt::ControlModifier);
  EXPECT_TRUE(g_log.empty());
  ASSERT_TRUE(main->LoadAccelTable(MAKEINTRESOURCE(kMainId)));
  QTest::keyClick(view->GetWidget(), Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(g_log, std::vector<std::string>{"main"});
}

TEST_F(MdiTest, CascadeAndTilePlaceEnabledChildren) {
  for (const char* n : {"c1.fnt", "c2.fnt", "c3.fnt", "c4.fnt"})
    ASSERT_TRUE(app->OpenDocumentFile(WriteDocFile(n, 0, n).c_str()));
  orl::gui::test::Pump();
  std::vector<CMDIChildWnd*> kids = main->GetMDIChildren();
  ASSERT_EQ(kids.size(), 4u);
  QSize area = main->GetMdiArea()->viewport()->size();
  const int W = area.width(), H = area.height();
  kids[1]->EnableWindow(FALSE);  // a disabled child is left where it is
  CRect kept = kids[1]->GetMDIChildRect();
  main->SendMessage(WM_COMMAND, ID_WINDOW_CASCADE, 0);
  std::vector<CMDIChildWnd*> order = main->GetMDIChildren();
  std::vector<CMDIChildWnd*> enabled;
  for (CMDIChildWnd* c : order)
    if (c != kids[1]) enabled.push_back(c);
  const int d = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  for (int k = 0; k < 3; ++k) {
    CRect r = enabled[static_cast<std::size_t>(k)]->GetMDIChildRect();
    EXPECT_EQ(r, CRect(k * d, k * d, k * d + W - 2 * d, k * d + H - 2 * d)) << k;
  }
  EXPECT_EQ(kids[1]->GetMDIChildRect(), kept);

  main->SendMessage(WM_COMMAND, ID_WINDOW_TILE_VERT, 0);
  // Three windows: two columns, two rows, filled column by column.
  enabled.clear();
  for (CMDIChildWnd* c : main->GetMDIChildren())
    if (c != kids[1]) enabled.push_back(c);
  EXPECT_EQ(enabled[0]->GetMDIChildRect(), CRect(0, 0, W / 2, H / 2));
  EXPECT_EQ(enabled[1]->GetMDIChildRect(), CRect(0, H / 2, W / 2, H));
  EXPECT_EQ(enabled[2]->GetMDIChildRect(), CRect(W / 2, 0, W, H / 2));
  EXPECT_EQ(kids[1]->GetMDIChildRect(), kept);

  kids[1]->EnableWindow(TRUE);
  main->MDITile(MDITILE_HORIZONTAL);  // four windows: 2 × 2, row by row
  order = main->GetMDIChildren();
  EXPECT_EQ(order[0]->GetMDIChildRect(), CRect(0, 0, W / 2, H / 2));
  EXPECT_EQ(order[1]->GetMDIChildRect(), CRect(W / 2, 0, W, H / 2));
  EXPECT_EQ(order[3]->GetMDIChildRect(), CRect(W / 2, H / 2, W, H));
  ASSERT_TRUE(orl::gui::test::SavePng(*main, ::testing::TempDir() + "mdi_tiled.png"));
}

TEST_F(MdiTest, ClosingTheLastWindowClosesTheDocument) {
  std::string a = WriteDocFile("close.fnt", 3, "x");
  CDocument* doc = app->OpenDocumentFile(a.c_str());
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(main->GetMDIChildren().size(), 1u);
  main->GetMDIChildren()[0]->SendMessage(WM_CLOSE);
  EXPECT_TRUE(main->GetMDIChildren().empty());
  EXPECT_EQ(tpl->GetFirstDocPosition(), nullptr);
  EXPECT_EQ(main->GetWindowText(), "Glyph Editor");
  // ID_FILE_CLOSE through the frame closes the active document.
  ASSERT_NE(app->OpenDocumentFile(a.c_str()), nullptr);
  main->SendMessage(WM_COMMAND, ID_FILE_CLOSE, 0);
  EXPECT_EQ(tpl->GetFirstDocPosition(), nullptr);
  orl::gui::test::Pump();
}

TEST_F(MdiTest, ModifiedDocumentAsksBeforeClosingAndSavesSafely) {
  std::string a = WriteDocFile("save.fnt", 3, "old");
  auto* doc = static_cast<TestDoc*>(app->OpenDocumentFile(a.c_str()));
  ASSERT_NE(doc, nullptr);
  doc->value = 42;
  doc->SetModifiedFlag();
  {
    orl::MessageBoxRecorder boxes({IDCANCEL});  // cancel keeps it open
    main->GetMDIChildren()[0]->SendMessage(WM_CLOSE);
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(main->GetMDIChildren().size(), 1u);
  }
  {
    orl::MessageBoxRecorder boxes({IDYES});  // yes saves, then closes
    main->GetMDIChildren()[0]->SendMessage(WM_CLOSE);
    EXPECT_TRUE(main->GetMDIChildren().empty());
  }
  CFile f;
  ASSERT_TRUE(f.Open(a.c_str(), CFile::modeRead));
  CArchive ar(&f, CArchive::load);
  int v = 0;
  CString s;
  ar >> v >> s;
  EXPECT_EQ(v, 42);
  EXPECT_EQ(s, CString("old"));
}

TEST_F(MdiTest, UnreadableFilesLeaveNothingOpen) {
  orl::MessageBoxRecorder boxes;
  std::string full = WriteDocFile("trunc.fnt", 5, "a long enough name");
  fs::resize_file(full, 6);  // the string is cut short
  EXPECT_EQ(app->OpenDocumentFile(full.c_str()), nullptr);
  EXPECT_EQ(app->OpenDocumentFile("/nonexistent/dir/x.fnt"), nullptr);
  EXPECT_TRUE(main->GetMDIChildren().empty());
  EXPECT_EQ(tpl->GetFirstDocPosition(), nullptr);
  EXPECT_EQ(boxes.boxes().size(), 2u);
  EXPECT_TRUE(app->m_pDocManager->RecentFiles().empty());
  orl::gui::test::Pump();
}

TEST_F(MdiTest, ScrollViewPositionsAndCentring) {
  auto* doc = app->OpenDocumentFile(WriteDocFile("s.fnt", 0, "s").c_str());
  ASSERT_NE(doc, nullptr);
  POSITION p = doc->GetFirstViewPosition();
  auto* view = static_cast<TestScrollView*>(doc->GetNextView(p));
  CMDIChildWnd* child = main->GetMDIChildren()[0];
  child->GetSubWindow()->setGeometry(0, 0, 400, 300);
  orl::gui::test::Pump();
  CRect client;
  view->GetClientRect(&client);
  ASSERT_GT(client.Width(), 100);
  // Line, page, thumb and end codes move the device position, clamped.
  view->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(view->GetScrollPosition(), CPoint(0, 8));
  view->SendMessage(WM_HSCROLL, SB_PAGERIGHT, 0);
  EXPECT_EQ(view->GetScrollPosition(), CPoint(100, 8));
  view->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 250), 0);
  EXPECT_EQ(view->GetScrollPosition().x, 250);
  view->SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(view->GetScrollPosition().y, 800 - client.Height());
  view->ScrollToPosition(CPoint(-50, 5000));
  EXPECT_EQ(view->GetScrollPosition(), CPoint(0, 800 - client.Height()));
  EXPECT_TRUE(view->GetStyle() & WS_VSCROLL);
  // The drawing follows the scroll position.
  view->ScrollToPosition(CPoint(10, 10));
  view->UpdateWindow();
  QImage img = orl::gui::test::GrabWindow(*view);
  EXPECT_EQ(img.pixelColor(15, 15), QColor(0, 0, 255));  // logical (25, 25)
  EXPECT_EQ(img.pixelColor(55, 55), QColor(255, 255, 255));

  // A total smaller than the client is centred: the device position is
  // negative by the margin and the drawing moves by it.
  view->m_bCenter = TRUE;
  view->SetScrollSizes(MM_TEXT, CSize(100, 60));
  // Without bars the client area is the whole window.
  view->GetClientRect(&client);
  EXPECT_EQ(client, CRect(0, 0, view->GetWidget()->width(), view->GetWidget()->height()));
  CPoint dev = view->GetDeviceScrollPosition();
  EXPECT_EQ(dev, CPoint(-((client.Width() - 100) / 2), -((client.Height() - 60) / 2)));
  EXPECT_FALSE(view->GetStyle() & WS_VSCROLL);
  view->UpdateWindow();
  img = orl::gui::test::GrabWindow(*view);
  EXPECT_EQ(img.pixelColor(20 - dev.x, 20 - dev.y), QColor(0, 0, 255));
  EXPECT_EQ(img.pixelColor(19 - dev.x, 20 - dev.y), QColor(255, 255, 255));

  // Metric modes: device sizes at 96 pixels an inch, y upwards.
  view->m_bCenter = FALSE;
  view->SetScrollSizes(MM_LOMETRIC, CSize(2540, 2540));  // 10 inches
  EXPECT_EQ(view->m_totalDev, CSize(960, 960));
  view->ScrollToPosition(CPoint(254, -254));
  EXPECT_EQ(view->GetDeviceScrollPosition(), CPoint(96, 96));
  EXPECT_EQ(view->GetScrollPosition(), CPoint(254, -254));
  view->SetScrollSizes(MM_ISOTROPIC, CSize(2540, 1270));  // starts as 0.1 mm a unit
  EXPECT_EQ(view->m_totalDev, CSize(960, 480));
  CSize size, bars;
  EXPECT_TRUE(view->GetTrueClientSize(size, bars));
  // Both bars show; the true size is the window's, theirs given back.
  EXPECT_TRUE((view->GetStyle() & (WS_HSCROLL | WS_VSCROLL)) == (WS_HSCROLL | WS_VSCROLL));
  EXPECT_EQ(size, CSize(view->GetWidget()->width(), view->GetWidget()->height()));
  EXPECT_EQ(bars.cx, GetSystemMetrics(SM_CXVSCROLL));
}

// The bars a scroll view keeps show at its edges while a direction needs
// scrolling: range, page and position as the view has them, and a user's
// page click on the bar scrolls the view.
TEST_F(MdiTest, ScrollViewShowsBarsThatFollowAndMoveThePosition) {
  auto* doc = app->OpenDocumentFile(WriteDocFile("b.fnt", 0, "b").c_str());
  ASSERT_NE(doc, nullptr);
  POSITION p = doc->GetFirstViewPosition();
  auto* view = static_cast<TestScrollView*>(doc->GetNextView(p));
  main->GetMDIChildren()[0]->GetSubWindow()->setGeometry(0, 0, 400, 300);
  orl::gui::test::Pump();
  CRect client;
  view->GetClientRect(&client);
  auto barOf = [&](Qt::Orientation o) -> QScrollBar* {
    for (QScrollBar* b : view->GetWidget()->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly))
      if (b->orientation() == o) return b;
    return nullptr;
  };
  QScrollBar* v = barOf(Qt::Vertical);
  QScrollBar* h = barOf(Qt::Horizontal);
  ASSERT_NE(v, nullptr) << "no vertical bar";
  ASSERT_NE(h, nullptr) << "no horizontal bar";
  EXPECT_TRUE(v->isVisible());
  // Outside the client area, which is what the bars leave of the window.
  const QWidget* w = view->GetWidget();
  EXPECT_EQ(v->geometry(), QRect(client.right, 0, GetSystemMetrics(SM_CXVSCROLL), client.Height()));
  EXPECT_EQ(h->geometry(), QRect(0, client.bottom, client.Width(), GetSystemMetrics(SM_CYHSCROLL)));
  EXPECT_EQ(client.Width(), w->width() - v->width());
  EXPECT_EQ(client.Height(), w->height() - h->height());
  EXPECT_EQ(v->maximum(), 800 - client.Height());
  EXPECT_EQ(v->pageStep(), client.Height());
  view->SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(v->value(), 80);
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(view->GetSafeHwnd(), SB_VERT, &si));
  EXPECT_EQ(si.nMax, 799);
  EXPECT_EQ(static_cast<int>(si.nPage), client.Height());
  EXPECT_EQ(si.nPos, 80);
  // A click on the bar below its slider: one page of the view (80).
  v->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(view->GetScrollPosition().y, 160);
  EXPECT_EQ(v->value(), 160);
  // Once everything fits, the bars go.
  view->SetScrollSizes(MM_TEXT, CSize(100, 60));
  EXPECT_TRUE(v->isHidden());
  EXPECT_TRUE(h->isHidden());
}

TEST_F(MdiTest, FormViewControlsNotifyViewThenDocument) {
  CDocument* doc = formTpl->OpenDocumentFile(nullptr);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetTitle(), CString("Form1"));
  POSITION p = doc->GetFirstViewPosition();
  CView* view = doc->GetNextView(p);
  ASSERT_TRUE(view->IsKindOf(RUNTIME_CLASS(CFormView)));
  ASSERT_NE(view->GetDlgItem(kFormEdit), nullptr);
  orl::gui::test::Pump();
  orl::gui::test::DialogDriver d(*view);
  d.Click(kFormButton);
  EXPECT_EQ(g_log, std::vector<std::string>{"doc button"});
  d.SetText(kFormEdit, "Regular");
  EXPECT_EQ(d.Text(kFormEdit), "Regular");
}

// A frame with a three-row static splitter; views on the frame's document.
class SplitChild : public CMDIChildWnd {
  ORL_DECLARE_DYNCREATE(SplitChild)
 public:
  CSplitterWnd split;
  BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* ctx) override {
    if (!split.CreateStatic(this, 3, 1)) return FALSE;
    return split.CreateView(0, 0, RUNTIME_CLASS(TestScrollView), CSize(100, 50), ctx) &&
           split.CreateView(1, 0, RUNTIME_CLASS(TestFormView), CSize(100, 120), ctx) &&
           split.CreateView(2, 0, RUNTIME_CLASS(TestScrollView), CSize(100, 10), ctx);
  }
};
ORL_IMPLEMENT_DYNCREATE(SplitChild, CMDIChildWnd, 0xFFFF)

TEST_F(MdiTest, StaticSplitterRowsHaveTheirHeights) {
  auto* splitTpl = new CMultiDocTemplate(kDocId, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(SplitChild),
                                         RUNTIME_CLASS(TestScrollView));
  app->AddDocTemplate(splitTpl);
  CDocument* doc = splitTpl->OpenDocumentFile(nullptr);
  ASSERT_NE(doc, nullptr);
  auto* child = static_cast<SplitChild*>(main->GetMDIChildren()[0]);
  child->GetSubWindow()->setGeometry(10, 10, 300, 400);
  orl::gui::test::Pump();
  CRect client;
  child->split.GetClientRect(&client);
  const int gap = child->split.m_cySplitterGap;
  CRect r0, r1, r2;
  child->split.GetPane(0, 0)->GetWindowRect(&r0);
  child->split.GetPane(1, 0)->GetWindowRect(&r1);
  child->split.GetPane(2, 0)->GetWindowRect(&r2);
  child->split.ScreenToClient(&r0);
  child->split.ScreenToClient(&r1);
  child->split.ScreenToClient(&r2);
  EXPECT_EQ(r0, CRect(0, 0, client.Width(), 50));
  EXPECT_EQ(r1, CRect(0, 50 + gap, client.Width(), 170 + gap));
  EXPECT_EQ(r2, CRect(0, 170 + 2 * gap, client.Width(), client.Height()));  // the rest
  // Three views on one document; each finds its frame through the splitter.
  int views = 0;
  for (POSITION p = doc->GetFirstViewPosition(); p; ++views) EXPECT_EQ(doc->GetNextView(p)->GetParentFrame(), child);
  EXPECT_EQ(views, 3);
  ASSERT_TRUE(orl::gui::test::SavePng(*main, ::testing::TempDir() + "mdi_splitter.png"));
}

}  // namespace
