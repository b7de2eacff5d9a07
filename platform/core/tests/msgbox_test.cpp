/*
 * Checks how a message box gets its answer and its text. Without a hook the box's text goes to
 * stderr and the default button is the answer; while a recorder lives, boxes are kept as records
 * and answered from its script. The later tests cover the string tables that boxes named by id
 * read from. Hooks, the program's name, tables and resource scopes outlive a single call, so the
 * tests undo them, mostly by letting a C++ scope end.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <stdexcept>

#include "platform/core/msgbox.h"
#include "platform/core/resources.h"

namespace {

// The default position picks a button within the set: MB_YESNO with MB_DEFBUTTON2 means the second
// button, so the answer is IDNO. A position the set does not have falls back to its first button.
TEST(MessageBox, DefaultAnswerIsTheDefaultButton) {
  struct Case {
    UINT type;
    int answer;
  };
  const Case cases[] = {
      {MB_OK, IDOK},
      {MB_OKCANCEL, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
      {MB_RETRYCANCEL, IDRETRY},
      {MB_OK | MB_DEFBUTTON3, IDOK},  // a set without a third button
      {0x000E, IDOK},                 // unknown set: OK
  };
  for (const Case& c : cases) EXPECT_EQ(orl::DefaultMessageBoxAnswer(c.type), c.answer) << c.type;
}

TEST(MessageBox, WithoutHookWritesToStderrAndReturnsAtOnce) {
  testing::internal::CaptureStderr();
  // The answer is IDNO, not IDYES, so the default position is honoured on this path too.
  EXPECT_EQ(MessageBox("Overwrite?", "Orlisk", MB_YESNO | MB_DEFBUTTON2), IDNO);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Orlisk] Overwrite?\n");
}

TEST(MessageBox, RecorderRecordsAndAnswersFromItsScript) {
  orl::SetAppName("Glimret");
  {
    orl::MessageBoxRecorder outer;
    {
      // Two scripted answers serve three boxes: the first two calls take IDNO and IDCANCEL in
      // order, the third finds the script empty. While this recorder lives, the outer one sees
      // nothing, which is why it holds just one box at the end.
      orl::MessageBoxRecorder boxes({IDNO, IDCANCEL});
      EXPECT_EQ(AfxMessageBox("Save changes?", MB_YESNOCANCEL), IDNO);
      EXPECT_EQ(MessageBox("Quit?", "Title", MB_OKCANCEL), IDCANCEL);
      EXPECT_EQ(AfxMessageBox("Done"), IDOK);  // script used up: default answer
      ASSERT_EQ(boxes.boxes().size(), 3u);
      EXPECT_EQ(boxes.boxes()[0].caption, "Glimret");  // the program's name
      EXPECT_EQ(boxes.boxes()[0].type, MB_YESNOCANCEL);
      EXPECT_EQ(boxes.boxes()[1].caption, "Title");
      EXPECT_EQ(boxes.boxes()[2].text, "Done");
    }
    AfxMessageBox("after");  // the outer recorder is back in place
    ASSERT_EQ(outer.boxes().size(), 1u);
    EXPECT_EQ(outer.boxes()[0].text, "after");
  }
  // The name outlives both recorders, so it is set again here; otherwise later boxes would still
  // carry this test's caption.
  orl::SetAppName("");
}

TEST(MessageBox, ThrowingHookGivesTheDefaultAnswer) {
  // Setting a hook returns the one it replaces, which is kept so that the test can restore it.
  auto previous = orl::SetMessageBoxHook([](const orl::MessageBoxRequest&) -> int {
    throw std::runtime_error("dialog failed");
  });
  // The exception must not reach the caller: MB_YESNO without a default position answers with its
  // first button, IDYES.
  EXPECT_EQ(MessageBox("x", "y", MB_YESNO), IDYES);
  // Without this the throwing hook would stay installed for the tests that follow.
  orl::SetMessageBoxHook(previous);
}

TEST(StringTables, ProgramFirstThenLibraries) {
  // A table is registered for as long as its object lives, so the order and scope of these objects
  // decide what each lookup below can find.
  orl::StringTableRegistration lib("SomeLib", orl::ModuleKind::Library, {{10, "lib ten"}, {11, "lib eleven"}});
  orl::StringTableRegistration other("OtherLib", orl::ModuleKind::Library, {{12, "other twelve"}});
  std::string s;
  EXPECT_TRUE(orl::LoadResourceString(10, s));
  EXPECT_EQ(s, "lib ten");
  {
    orl::StringTableRegistration program("Prog", orl::ModuleKind::Program, {{10, "prog ten"}});
    EXPECT_TRUE(orl::LoadResourceString(10, s, "SomeLib"));
    EXPECT_EQ(s, "prog ten");  // the program's text wins
    EXPECT_TRUE(orl::LoadResourceString(11, s, "SomeLib"));
    EXPECT_EQ(s, "lib eleven");
    // Id 12 exists, but in OtherLib. Naming SomeLib limits the search to the program and that
    // library, and a failed lookup also clears the text left by the previous one.
    EXPECT_FALSE(orl::LoadResourceString(12, s, "SomeLib"));  // only the named library
    EXPECT_EQ(s, "");
    EXPECT_TRUE(orl::LoadResourceString(12, s));  // any library
    EXPECT_EQ(s, "other twelve");
  }
  EXPECT_TRUE(orl::LoadResourceString(10, s));
  EXPECT_EQ(s, "lib ten");  // the program's table is gone again
  EXPECT_FALSE(orl::LoadResourceString(999, s));

  orl::MessageBoxRecorder boxes;
  // Boxes given by id take their text from the same tables; 11 is still found because the
  // library's registration lasts to the end of the test.
  AfxMessageBox(11u);
  AfxMessageBox(999u);  // no text: an empty box, as the platform shows it
  ASSERT_EQ(boxes.boxes().size(), 2u);
  EXPECT_EQ(boxes.boxes()[0].text, "lib eleven");
  EXPECT_EQ(boxes.boxes()[1].text, "");
}

}  // namespace

// Inside a library's resource scope its own texts come before the program's;
// outside it (and after it) the program's win again. Scopes nest.
TEST(StringTables, LibraryScopeMakesItsTextsCurrent) {
  // Id 20 is in all three tables, so it shows which one comes first; 21 and 22 are each in one
  // table only and show the fallback.
  orl::StringTableRegistration program("ScopeProg", orl::ModuleKind::Program, {{20, "prog twenty"}, {21, "prog 21"}});
  orl::StringTableRegistration lib("ScopeLib", orl::ModuleKind::Library, {{20, "lib twenty"}, {22, "lib 22"}});
  orl::StringTableRegistration other("ScopeOther", orl::ModuleKind::Library, {{20, "other twenty"}});
  struct Case {
    const char* scope;  // null: no scope
    UINT id;
    const char* want;
  };
  // In ScopeOther, id 22 is in neither the scope's table nor the program's, so the search goes on
  // to the remaining libraries and ends at "lib 22".
  const Case cases[] = {
      {nullptr, 20, "prog twenty"}, {"ScopeLib", 20, "lib twenty"},  {"ScopeLib", 21, "prog 21"},
      {"ScopeLib", 22, "lib 22"},   {"ScopeOther", 20, "other twenty"}, {"ScopeOther", 22, "lib 22"},
      {"", 20, "prog twenty"},
  };
  for (const Case& c : cases) {
    // The optional lets a case run with no scope at all, and it ends the scope with each round so
    // that no case affects the next.
    std::optional<orl::ResourceModuleScope> scope;
    if (c.scope) scope.emplace(c.scope);
    std::string s;
    EXPECT_TRUE(orl::LoadResourceString(c.id, s)) << (c.scope ? c.scope : "-") << " " << c.id;
    EXPECT_EQ(s, c.want) << (c.scope ? c.scope : "-") << " " << c.id;
  }
  {
    // A lookup that names a library searches the program, then that one.
    orl::ResourceModuleScope scope("ScopeLib");
    std::string s;
    // The named library is not the current one here, so the program's text wins; naming the
    // current library, as below, puts its own text first.
    EXPECT_TRUE(orl::LoadResourceString(20, s, "ScopeOther"));
    EXPECT_EQ(s, "prog twenty");
    EXPECT_TRUE(orl::LoadResourceString(20, s, "ScopeLib"));
    EXPECT_EQ(s, "lib twenty");
  }
  EXPECT_EQ(orl::CurrentResourceModule(), "");
  {
    orl::ResourceModuleScope outer("ScopeLib");
    {
      orl::ResourceModuleScope inner("");
      EXPECT_EQ(orl::CurrentResourceModule(), "");
    }
    // The end of the inner scope brings back the outer module rather than clearing it.
    EXPECT_EQ(orl::CurrentResourceModule(), "ScopeLib");
  }
  EXPECT_EQ(orl::CurrentResourceModule(), "");
}
