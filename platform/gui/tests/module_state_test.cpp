// Module state of shared libraries: inside a library's scope its resources,
// strings and module object are current; outside it the program's stay.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/resources.h"
#include "platform/gui/app.h"
#include "platform/gui/dialog.h"
#include "platform/gui/harness.h"
#include "platform/gui/resources.h"

namespace {

using namespace orl::res;

// Registered twice in SetUp, under different captions, so the caption found tells which module's
// template was used.
constexpr UINT kShared = 129;  // both the program and the library have it
constexpr UINT kProgramOnly = 4130;
constexpr UINT kLibraryOnly = 4131;

// The caption marks where a template came from. The OK button is what ModalCaption clicks to end
// the dialog.
DialogTemplate Template(UINT id, const char* caption) {
  return DialogTemplate(id, 0, 0, 120, 60, caption, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU)
      .Add(DefPushButton("OK", IDOK, 10, 40, 50, 14));
}

class ScopeLibApp : public CWinApp {
 public:
  ScopeLibApp() : CWinApp("ScopeLib", orl::gui::kLibraryModule) {}
};

// Each test starts with two templates in the program and two in the library, with the program's
// state current.
class ModuleStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    orl::gui::test::InitApplication();
    AddDialog(Template(kShared, "Program 129"));
    AddDialog(Template(kProgramOnly, "Program only"));
    lib_ = std::make_unique<ScopeLibApp>();
    // The state holds until the end of SetUp, so the two templates above it go to the program and
    // the two below it to the library.
    AFX_MANAGE_STATE(&state_);  // the library registers its own
    AddDialog(Template(kShared, "Library 129"));
    AddDialog(Template(kLibraryOnly, "Library only"));
  }
  void TearDown() override { lib_.reset(); }

  // The name ties the state to the module object and the strings registered under "ScopeLib"; a
  // state with another name does not find lib_.
  AFX_MODULE_STATE state_{"ScopeLib"};
  std::unique_ptr<ScopeLibApp> lib_;
};

// Looks the id up in whatever state the caller has current; an id that is not found gives "(none)"
// rather than a null pointer.
std::string Caption(UINT id) {
  const DialogTemplate* t = FindDialog(id);
  return t ? t->caption : "(none)";
}

// Reads the caption from the running dialog's window, so it checks the template that was really
// used. It sets no state of its own: the caller's scope decides.
std::string ModalCaption(UINT id) {
  CDialog dlg(id);
  std::string caption;
  orl::gui::test::RunModal(dlg, [&](orl::gui::test::DialogDriver& d) {
    CString s;
    d.Window().GetWindowText(s);
    caption = s.GetString();
    d.Click(IDOK);
  });
  return caption;
}

TEST_F(ModuleStateTest, ResourcesFollowTheScope) {
  struct Case {
    bool inScope;
    UINT id;
    const char* caption;
  };
  // The fallback goes one way: inside the scope 4130 still finds "Program only", but outside it
  // 4131 finds nothing.
  const Case cases[] = {
      {false, kShared, "Program 129"},      {false, kProgramOnly, "Program only"},
      {false, kLibraryOnly, "(none)"},      {true, kShared, "Library 129"},
      {true, kLibraryOnly, "Library only"}, {true, kProgramOnly, "Program only"},
  };
  for (const Case& c : cases) {
    if (c.inScope) {
      // The state lasts until the enclosing brace, so the check has to be inside this block too.
      AFX_MANAGE_STATE(&state_);
      EXPECT_EQ(Caption(c.id), c.caption) << c.id;
    } else {
      EXPECT_EQ(Caption(c.id), c.caption) << c.id;
    }
  }
  // A dialog made from template 129 takes the template of the scope.
  EXPECT_EQ(ModalCaption(kShared), "Program 129");
  {
    AFX_MANAGE_STATE(&state_);
    EXPECT_EQ(ModalCaption(kShared), "Library 129");
    {
      AFX_MANAGE_STATE(nullptr);  // back to the program's inside a library call
      EXPECT_EQ(ModalCaption(kShared), "Program 129");
    }
    // Scopes nest: the end of the inner block brings back the library's state, not the program's.
    EXPECT_EQ(Caption(kShared), "Library 129");
  }
  EXPECT_EQ(Caption(kShared), "Program 129");
}

TEST_F(ModuleStateTest, ApplicationObjectAndStringsFollowTheScope) {
  CWinApp program("ScopeProgram");
  // Both tables hold text 7100, so the text loaded shows which module was asked.
  orl::StringTableRegistration programTexts("ScopeProgram", orl::ModuleKind::Program, {{7100, "program text"}});
  orl::StringTableRegistration libTexts("ScopeLib", orl::ModuleKind::Library, {{7100, "library text"}});
  CString s;
  ASSERT_EQ(AfxGetApp(), &program);
  EXPECT_EQ(AfxGetInstanceHandle(), nullptr);
  EXPECT_TRUE(s.LoadString(7100));
  EXPECT_EQ(s, "program text");
  {
    AFX_MANAGE_STATE(&state_);
    EXPECT_EQ(orl::gui::CurrentModuleState(), &state_);
    EXPECT_EQ(AfxGetApp(), lib_.get());
    EXPECT_EQ(AfxGetThread(), lib_.get());
    EXPECT_STREQ(AfxGetAppName(), "ScopeLib");
    EXPECT_EQ(AfxGetInstanceHandle(), lib_->m_hInstance);
    EXPECT_EQ(AfxGetResourceHandle(), lib_->m_hInstance);
    EXPECT_EQ(orl::gui::ModuleOfInstance(AfxGetInstanceHandle()), lib_.get());
    EXPECT_TRUE(s.LoadString(7100));
    EXPECT_EQ(s, "library text");
  }
  EXPECT_EQ(orl::gui::CurrentModuleState(), nullptr);
  EXPECT_EQ(AfxGetApp(), &program);  // the library's object never stays
  EXPECT_TRUE(s.LoadString(7100));
  EXPECT_EQ(s, "program text");
  // A state whose library has no module object keeps the program's.
  AFX_MODULE_STATE bare("NoObjectLib");
  // No module object is named "NoObjectLib", so AfxGetApp falls back to the program's.
  AFX_MANAGE_STATE(&bare);
  EXPECT_EQ(AfxGetApp(), &program);
}

TEST_F(ModuleStateTest, MainWindowFallsBackToTheProgramsWhileTheLibraryHasNone) {
  CWinApp program("ScopeProgram2");
  CWnd main;
  program.m_pMainWnd = &main;
  {
    AFX_MANAGE_STATE(&state_);
    EXPECT_EQ(AfxGetMainWnd(), &main);
    CWnd own;
    lib_->m_pMainWnd = &own;
    EXPECT_EQ(AfxGetMainWnd(), &own);
    // Cleared before own is destroyed at the end of the block, so lib_ keeps no dangling pointer.
    lib_->m_pMainWnd = nullptr;
  }
  EXPECT_EQ(AfxGetMainWnd(), &main);
  // main is destroyed before program, being declared after it, so the pointer is cleared first.
  program.m_pMainWnd = nullptr;
}

}  // namespace
