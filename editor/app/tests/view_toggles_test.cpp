// The font window's toggles of the font administration and the metrics
// window, and the metrics table, with stand-ins made by runtime class name.
#include "editor/app/tests/view_fixture.h"
#include "platform/gui/harness.h"

namespace glimret::test {

std::vector<std::string> g_events;

// A frame on the document that closes itself on WM_CLOSE and clears the
// font window's pointer, as the real frames do.
class StandInFrame : public CMDIChildWnd, public DocumentWindow {
 public:
  // The caption is read at the moment of the call, so the expected "given FontAdmin" also proves
  // that the font window set the title before it handed over the document.
  void SetDocumentWindow(CGlimretDoc* d, CGlimretView* v) override {
    doc = d;
    view = v;
    g_events.push_back(std::string("given ") + GetWindowText());
  }
  // The event is logged while the window still exists and can give its caption. Each pointer is
  // compared with this frame first, so closing one frame leaves the other's pointer alone.
  // DestroyWindow comes last because an MFC frame window deletes itself when destroyed, and no
  // member may be touched after that.
  afx_msg void OnClose() {
    g_events.push_back("closed " + GetWindowText());
    if (view && view->m_pFontAdminFrame == this) view->m_pFontAdminFrame = nullptr;
    if (view && view->m_pMetricsFrame == this) view->m_pMetricsFrame = nullptr;
    DestroyWindow();
  }
  CGlimretDoc* doc = nullptr;
  CGlimretView* view = nullptr;
  DECLARE_MESSAGE_MAP()
};
// The two derived frames declare no map of their own, so both inherit this one and with it
// OnClose.
BEGIN_MESSAGE_MAP(StandInFrame, CMDIChildWnd)
  ON_WM_CLOSE()
END_MESSAGE_MAP()

class TestFontAdminFrame : public StandInFrame {
  ORL_DECLARE_DYNCREATE(TestFontAdminFrame)
};
// The base named here is CMDIChildWnd because StandInFrame has no runtime class. The class name
// must match the string that SetUp assigns, since the font window finds the class by that name.
ORL_IMPLEMENT_DYNCREATE(TestFontAdminFrame, CMDIChildWnd, 0xFFFF)
class TestMetricsFrame : public StandInFrame {
  ORL_DECLARE_DYNCREATE(TestMetricsFrame)
};
ORL_IMPLEMENT_DYNCREATE(TestMetricsFrame, CMDIChildWnd, 0xFFFF)

class TestMetricsTable : public CDialog, public DocumentWindow {
  ORL_DECLARE_DYNCREATE(TestMetricsTable)
 public:
  TestMetricsTable() : CDialog(150) {}
  void SetDocumentWindow(CGlimretDoc* d, CGlimretView*) override { doc = d; }
  // Returns at once without running a dialog, so the command that opens the table does not block
  // the test. The text tells whether the document was given before DoModal.
  int DoModal() override {
    g_events.push_back(doc ? "table on document" : "table without document");
    return IDOK;
  }
  CGlimretDoc* doc = nullptr;
};
ORL_IMPLEMENT_DYNCREATE(TestMetricsTable, CDialog, 0xFFFF)

namespace {

class TogglesTest : public FontWindowTest {
 protected:
  // The class names are static members of the font window, so they are replaced for each test
  // after the base fixture is up.
  void SetUp() override {
    FontWindowTest::SetUp();
    CGlimretView::s_pszFontAdminClass = "TestFontAdminFrame";
    CGlimretView::s_pszMetricsFrameClass = "TestMetricsFrame";
    CGlimretView::s_pszMetricsTableClass = "TestMetricsTable";
    g_events.clear();
  }
  void TearDown() override {
    FontWindowTest::TearDown();
    CGlimretView::s_pszFontAdminClass = "FontAdminFrm";
    CGlimretView::s_pszMetricsFrameClass = "MetricsFrmWnd";
    CGlimretView::s_pszMetricsTableClass = "CMetricsTableDlg";
  }
};

TEST_F(TogglesTest, FontAdministrationAndMetricsWindowToggleAndExcludeEachOther) {
  CGlimretView* view = nullptr;
  TestFontDoc* doc = Open(SyntheticFont(4), &view);
  ASSERT_NE(view, nullptr);
  FakeEditorHost& h = Host();
  // An unchanged editor on cell 0, which the command must close without asking before the
  // administration opens.
  h.Add(doc, view->CellAt(0), 0);
  view->SendMessage(WM_COMMAND, kCmdFontAdmin);
  auto* admin = dynamic_cast<TestFontAdminFrame*>(view->m_pFontAdminFrame);
  ASSERT_NE(admin, nullptr);
  EXPECT_EQ(admin->GetWindowText(), "FontAdmin");
  EXPECT_EQ(admin->doc, doc);
  EXPECT_EQ(admin->view, view);
  EXPECT_TRUE(admin->IsWindowVisible());
  EXPECT_EQ(h.destroyed.size(), 1u);  // the editors closed first
  // Metrics Editor closes the administration and opens the metrics window.
  view->SendMessage(WM_COMMAND, kCmdMetricsEditor);
  EXPECT_EQ(view->m_pFontAdminFrame, nullptr);
  auto* metrics = dynamic_cast<TestMetricsFrame*>(view->m_pMetricsFrame);
  ASSERT_NE(metrics, nullptr);
  EXPECT_EQ(metrics->GetWindowText(), "Metrics Window");
  // Again: the toggle closes it.
  view->SendMessage(WM_COMMAND, kCmdMetricsEditor);
  EXPECT_EQ(view->m_pMetricsFrame, nullptr);
  // The order matters here: "closed FontAdmin" stands before "given Metrics Window", so the two
  // windows are never open together.
  EXPECT_EQ(g_events, (std::vector<std::string>{"given FontAdmin", "closed FontAdmin", "given Metrics Window",
                                                "closed Metrics Window"}));
  // A double click on a cell closes an open metrics window.
  view->SendMessage(WM_COMMAND, kCmdMetricsEditor);
  ASSERT_NE(view->m_pMetricsFrame, nullptr);
  view->CellAt(1)->SendMessage(WM_LBUTTONDBLCLK);
  EXPECT_EQ(view->m_pMetricsFrame, nullptr);
  EXPECT_EQ(g_events.back(), "closed Metrics Window");
}

TEST_F(TogglesTest, CancelledEditorQuestionDoesNotStopTheCommands) {
  CGlimretView* view = nullptr;
  TestFontDoc* doc = Open(SyntheticFont(4), &view);
  ASSERT_NE(view, nullptr);
  FakeEditorHost& h = Host();
  // TRUE marks the editor as changed, which is what brings up the save question.
  h.Add(doc, view->CellAt(2), 2, TRUE);
  // The save questions are dialog 161, both cancelled.
  int asked = 0;
  // One answer is queued for each of the two commands below: the editor survives the first Cancel,
  // so the second command asks about it again.
  for (int i = 0; i < 2; ++i)
    orl::gui::test::ExpectModal([&asked](orl::gui::test::DialogDriver& d) {
      ++asked;
      d.Click(IDCANCEL);
    });
  view->SendMessage(WM_COMMAND, kCmdMetricsTable);
  // Cancel leaves the flag at 0, and the table is opened all the same.
  EXPECT_EQ(doc->m_bCloseAllowed, 0);
  EXPECT_EQ(g_events, std::vector<std::string>{"table on document"});
  view->SendMessage(WM_COMMAND, kCmdFontAdmin);
  EXPECT_NE(view->m_pFontAdminFrame, nullptr);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(app->m_editorFrames.GetCount(), 1);  // the changed editor stayed
}

TEST_F(TogglesTest, MissingClassesOpenNothing) {
  CGlimretView::s_pszFontAdminClass = "NoSuchFrame";
  CGlimretView::s_pszMetricsTableClass = "NoSuchDialog";
  CGlimretView* view = nullptr;
  Open(SyntheticFont(2), &view);
  ASSERT_NE(view, nullptr);
  view->SendMessage(WM_COMMAND, kCmdFontAdmin);
  EXPECT_EQ(view->m_pFontAdminFrame, nullptr);
  view->SendMessage(WM_COMMAND, kCmdMetricsTable);
  EXPECT_TRUE(g_events.empty());
}

}  // namespace
}  // namespace glimret::test
