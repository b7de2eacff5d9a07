// Shared set-up of the bar and dialog tests: the program's resources with
// the editor's templates over them, an application that is its own window
// registry, and a main frame made through an editor host whose active
// character the test sets.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/app/editor_host.h"
#include "editor/app/glimret_resources.h"
#include "editor/app/main_frame.h"
#include "editor/chareditor/editor_bars.h"
#include "fontfiles/zkchardata.h"
#include "platform/gui/harness.h"

namespace chared::test {

// The bars' host with an editor whose working character the test gives.
class BarsHost : public glimret::EditorBarsHost {
 public:
  ZKCharData* active = nullptr;
  ZKCharData* ActiveCharacter(int* body) override {
    if (body) *body = 1000;
    return active;
  }
};

// An editor view that stands for the active one (only its address counts).
class StandInView : public CView {
 public:
  void OnDraw(CDC*) override {}
};

// The application: its own window registry; it records the commands of
// the editor's range that reach it (the end of every command route).
class TestApp : public CWinApp, public glimret::WindowRegistry {
 public:
  TestApp() : CWinApp("GlimretBarsTest") { glimret::SetWindows(this); }
  ~TestApp() override { glimret::SetWindows(nullptr); }
  std::vector<UINT> commands;

 protected:
  afx_msg void OnEditorCommand(UINT id) { commands.push_back(id); }
  DECLARE_MESSAGE_MAP()
};
// (Its message map is in bars_test.cpp.)

// Where the pictures of the dialogs go (looked at by a person).
inline std::string ShotsDir() { return ORL_BINARY_DIR "/test-output"; }

class BarsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    orl::gui::test::InitApplication();
    glimret::RegisterGlimretResources();
    glimret::RegisterEditorBarResources();
  }
  void SetUp() override {
    app = new TestApp;
    glimret::SetEditorHost(&host);
    main = new CMainFrame;
    ASSERT_TRUE(main->LoadFrame(glimret::kMenuMain));
    app->m_pMainWnd = main;
    main->MoveWindow(0, 0, 900, 700);
    main->ShowWindow(SW_SHOW);
    orl::gui::test::Pump(20);
  }
  void TearDown() override {
    app->m_pMainWnd = nullptr;
    main->DestroyWindow();
    orl::gui::test::Pump(10);
    glimret::SetEditorHost(nullptr);
    delete app;
  }
  BarsHost host;
  TestApp* app = nullptr;
  CMainFrame* main = nullptr;
};

}  // namespace chared::test
