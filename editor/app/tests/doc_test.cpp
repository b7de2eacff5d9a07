// The font document: the checked open, kinds by extension, the body size,
// Save Font As onto its own file, a new path and another existing file
// (also on a full disk), and File Close and the font window's close with
// changed editors.
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <set>

#include "editor/app/tests/app_fixture.h"
#include "outside/zeprin/zeprin.h"
#include "platform/core/safe_write.h"
#include "platform/gui/harness.h"

namespace glimret::test {
namespace {

using orl::gui::FileDialogAnswer;
using orl::gui::test::ScriptedFileDialogs;

class DocTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    ASSERT_TRUE(Start());
  }
  // Gives null when the program refuses the file, so the same helper serves the tests of good and
  // of bad files.
  CGlimretDoc* Open(const std::string& path) { return dynamic_cast<CGlimretDoc*>(app->OpenDocumentFile(path.c_str())); }
  // A font of `n` squares numbered from `first`, copied under `name`.
  std::string Font(const std::string& name, int n, int first = 1) {
    const std::string to = dir + "/" + name;
    // Each test works on a copy in its own folder, because many of them write to the font they
    // open.
    fs::copy_file(SyntheticFont(n, first), to, fs::copy_options::overwrite_existing);
    return to;
  }
  // A new font of `kind` written by Zeprin (a ZK font has format ZK).
  std::string ZeprinFont(const std::string& name, int kind, int body) {
    const std::string path = dir + "/" + name;
    BrennoFileAccessParam rec;
    // The kind is set before the open, because Zeprin writes the new file in the format of that
    // kind.
    rec.m_nFileKind = kind;
    std::snprintf(rec.m_szFilePath, sizeof rec.m_szFilePath, "%s", path.c_str());
    rec.m_nUnit = 61;
    rec.m_nFlag = 1;
    rec.AllocIOBuffer();
    std::uint16_t header[72] = {};
    EXPECT_EQ(Zeprin_OpenFont(&rec, header), 0);
    ZKCharData ch;
    MakeSquare(ch, 0);
    EXPECT_EQ(Zeprin_SaveCharKXY(&rec, 1, &ch), 0);
    // Word 60 of the header is the body size. It is changed after the character has been saved, so
    // the header must be copied into the record's buffer once more while the font is still open;
    // closing is the last step that can bring it to the file.
    header[60] = static_cast<std::uint16_t>(body);
    if (void* buf = GlobalLock(rec.m_hIOBuffer)) {
      Plindo_UpdateFontHeader(header, buf);
      GlobalUnlock(rec.m_hIOBuffer);
    }
    EXPECT_EQ(Zeprin_CloseFont(&rec), 0);
    return path;
  }
};

TEST_F(DocTest, DamagedForeignMissingAndEmptyFilesAreRefused) {
  WriteBytes(dir + "/garbage.be", std::string(5000, '\x5A'));
  WriteBytes(dir + "/empty.be", "");
  // A sound ZK font under a .be name: the extension says BE, the content does not, and the open
  // must notice the difference.
  const std::string zk = ZeprinFont("zkfont.be", kFileKindZK, 15000);
  // An empty `says` means that some message must appear, whatever its wording.
  const struct {
    std::string path;
    const char* says;
  } cases[] = {{dir + "/garbage.be", ""},
               {dir + "/empty.be", "not a BE font"},
               {zk, "not a BE font"},
               {dir + "/missing.be", "Cannot find this file"}};
  for (const auto& c : cases) {
    const std::string before = ReadBytes(c.path);
    orl::MessageBoxRecorder boxes;
    EXPECT_EQ(Open(c.path), nullptr) << c.path;
    EXPECT_FALSE(boxes.boxes().empty()) << c.path;
    if (*c.says) EXPECT_NE(Boxes(boxes).find(c.says), std::string::npos) << Boxes(boxes);
    EXPECT_TRUE(Docs().empty()) << c.path;
    // Units are given out from 99 downwards, so 99 being free means that none is held. One unit
    // kept by a refused open would make this 98.
    EXPECT_EQ(app->GetFileUnitPool()->GetFreeUnit(), 99) << "a refused open holds no unit";
    EXPECT_EQ(ReadBytes(c.path), before) << "a refused open leaves the file as it was: " << c.path;
  }
  // Looking for a missing font must not create it.
  EXPECT_FALSE(fs::exists(dir + "/missing.be"));
  EXPECT_EQ(app->m_nDocumentsOpened, 0);
}

// A font in a folder of any depth opens, is saved and is saved under a new
// name there (the paths of a user's project folders are often long; a
// path of 260 characters or more was refused as "not a BE font").
TEST_F(DocTest, FontsInDeepFoldersOpenAndSave) {
  // Each round of the loop adds 37 characters and it stops at 600 or more, so the folder's path
  // ends between 600 and 636 characters, far beyond 260, while each folder name stays short.
  std::string deep = dir;
  while (deep.size() < 600) deep += "/a-folder-of-a-type-designers-project";
  fs::create_directories(deep);
  const std::string path = deep + "/deep.be";
  fs::copy_file(Font("deep.be", 3), path, fs::copy_options::overwrite_existing);
  CGlimretDoc* doc = Open(path);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->m_nCharacters, 3);
  // The path is kept in a character array of fixed size, so this also proves that it was not cut
  // short.
  EXPECT_EQ(std::string(doc->m_fileParam.m_szFilePath), path);
  // The two saves take different ways: onto the open file itself, and to a path that does not
  // exist yet.
  EXPECT_TRUE(doc->SaveFontTo(path.c_str(), FALSE));
  const std::string copy = deep + "/copy.be";
  EXPECT_TRUE(doc->SaveFontTo(copy.c_str(), FALSE));
  EXPECT_GT(fs::file_size(copy), 0u);
}

TEST_F(DocTest, KindComesFromTheLastTwoLettersInAnyCase) {
  // The fonts differ only in their names, so the kind can come from nothing but the extension.
  const struct {
    const char* name;
    int kind;
  } cases[] = {{"k1.zi", kFileKindZI}, {"k2.ZK", kFileKindZK}, {"k3.Be", kFileKindBE}, {"k4.bE", kFileKindBE}};
  for (const auto& c : cases) {
    CGlimretDoc* doc = Open(Font(c.name, 2));
    ASSERT_NE(doc, nullptr) << c.name;
    EXPECT_EQ(doc->m_fileParam.m_nFileKind, c.kind) << c.name;
    EXPECT_EQ(doc->m_nCharacters, 2);
    // Five characters are compared, the closing blank included, because the mode is padded with
    // blanks and not ended after the word.
    EXPECT_EQ(std::memcmp(doc->m_fileParam.m_szMode, "read ", 5), 0);
  }
  // Units 99, 98, 97, 96 in opening order.
  std::vector<int> units;
  for (CGlimretDoc* d : Docs()) units.push_back(d->GetUnit());
  // Each open document keeps a unit of its own; the next one takes the highest that is still free.
  EXPECT_EQ(units, (std::vector<int>{99, 98, 97, 96}));
  EXPECT_EQ(app->m_nDocumentsOpened, 4);
}

TEST_F(DocTest, BodySizeSetsTheFrameSizeAndTheToleranceAndZeroCountsAsThousand) {
  CGlimretDoc* doc = Open(CopyFont(Lmr10Font(), "body1000.be"));
  ASSERT_NE(doc, nullptr);
  // The frame size belongs to the application and not to the document: it follows the font opened
  // last, so it is checked right after each open.
  EXPECT_EQ(app->m_currentDisplay.DisplayFrameSize, 1000);
  EXPECT_FLOAT_EQ(doc->ImproveParam(0), 10.0f);
  EXPECT_FLOAT_EQ(doc->m_fBodyPercent, 10.0f);
  EXPECT_EQ(doc->m_sizeDocument, CSize(10000, 10000));
  // The other parameters keep their start values.
  EXPECT_FLOAT_EQ(doc->ImproveParam(1), 15.0f);
  EXPECT_FLOAT_EQ(doc->ImproveParam(4), 5.0f);
  EXPECT_EQ(doc->m_improveParams[9], 1);
  EXPECT_FLOAT_EQ(doc->ContouringParam(6), 2.0f);
  EXPECT_FLOAT_EQ(doc->ContouringParam(16), 1.0f);
  CGlimretDoc* big = Open(ZeprinFont("body2048.be", kFileKindBE, 2048));
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(app->m_currentDisplay.DisplayFrameSize, 2048);
  CGlimretDoc* zero = Open(ZeprinFont("body0.be", kFileKindBE, 0));
  ASSERT_NE(zero, nullptr);
  // The stored 0 stays in the header; 1000 is used only for the values derived from it, the frame
  // size and the tolerance.
  EXPECT_EQ(zero->m_fontHeader[60], 0);
  EXPECT_EQ(app->m_currentDisplay.DisplayFrameSize, 1000);
  EXPECT_FLOAT_EQ(zero->ImproveParam(0), 10.0f);
}

TEST_F(DocTest, SaveAsOntoItsOwnFileKeepsEveryCharacter) {
  const std::string path = Font("own.be", 6, 20);
  // The characters are read before the save, since the save writes the very file they come from.
  const auto before = StoredChars(path);
  CGlimretDoc* doc = Open(path);
  ASSERT_NE(doc, nullptr);
  orl::MessageBoxRecorder boxes;
  ScriptedFileDialogs files({FileDialogAnswer{true, {path}}});
  doc->SaveFontAs();
  EXPECT_TRUE(boxes.boxes().empty()) << Boxes(boxes);
  ASSERT_EQ(files.Asked().size(), 1u);
  EXPECT_EQ(files.Asked()[0].title, "Save As");
  // The dialog proposes the document's present path, so accepting it unchanged means saving onto
  // the font's own file.
  EXPECT_EQ(files.Asked()[0].fileName, path);
  EXPECT_EQ(StoredChars(path), before);
  // No file with the ending .eo may stay behind in the folder after the save.
  EXPECT_FALSE(fs::exists(dir + "/own.eo"));
  EXPECT_EQ(std::string(doc->m_fileParam.m_szFilePath), path);
  EXPECT_NE(doc->m_fileParam.m_pOpen, nullptr);
  EXPECT_EQ(doc->m_nCharacters, 6);
  ZKCharData ch;
  // The font holds 20 to 25, so 22 lies in the middle. Reading it shows that the record works on
  // the new file; a square is stored as five points.
  EXPECT_EQ(Zeprin_GetCharKXY(&doc->m_fileParam, 22, &ch), 0);
  EXPECT_EQ(ch.PointCount(), 5u);
}

TEST_F(DocTest, SaveAsToANewPathSwitchesTheDocumentAndLeavesTheFirstFile) {
  const std::string path = Font("first.be", 4, 1);
  const std::string bytes = ReadBytes(path);
  CGlimretDoc* doc = Open(path);
  ASSERT_NE(doc, nullptr);
  const std::string target = dir + "/second.be";
  orl::MessageBoxRecorder boxes;
  ASSERT_TRUE(doc->SaveFontTo(target.c_str()));
  EXPECT_TRUE(boxes.boxes().empty()) << Boxes(boxes);
  EXPECT_EQ(ReadBytes(path), bytes);
  EXPECT_EQ(StoredChars(target), StoredChars(path));
  // The path, the title, the list of recent files and the file record must all move to the new
  // file together; a record left on the first file would send later saves there.
  EXPECT_EQ(std::string(doc->GetPathName().GetString()), target);
  EXPECT_EQ(std::string(doc->GetTitle().GetString()), "second.be");
  ASSERT_FALSE(app->DocManager()->RecentFiles().empty());
  EXPECT_EQ(app->DocManager()->RecentFiles()[0], target);
  EXPECT_EQ(std::string(doc->m_fileParam.m_szFilePath), target);
  EXPECT_FALSE(fs::exists(target + "_REO"));
}

TEST_F(DocTest, SaveAsOverAnotherFontAsksAndLeavesNoOldCharacter) {
  const std::string path = Font("source.be", 3, 1);
  // The two fonts share no number, 1 to 3 against 100 to 105, so a character left over from the
  // replaced font shows by its number as well as by the count.
  const std::string other = Font("other.be", 6, 100);
  const std::string otherBytes = ReadBytes(other);
  CGlimretDoc* doc = Open(path);
  ASSERT_NE(doc, nullptr);
  {
    // No must stop the save before anything is touched: the other file keeps its bytes and the
    // document its path.
    orl::MessageBoxRecorder boxes({IDNO});
    EXPECT_FALSE(doc->SaveFontTo(other.c_str()));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find("already exists"), std::string::npos);
    EXPECT_EQ(ReadBytes(other), otherBytes);
    EXPECT_EQ(std::string(doc->GetPathName().GetString()), path);
  }
  orl::MessageBoxRecorder boxes({IDYES});
  ASSERT_TRUE(doc->SaveFontTo(other.c_str()));
  int count = 0;
  const auto got = StoredChars(other, &count);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(got, StoredChars(path));
  for (const auto& [number, ch] : got) EXPECT_LT(number, 100);
}

TEST_F(DocTest, FullDiskDuringSaveAsLeavesTheFontAsItWasAndOpen) {
  // Each target is tried with a failure at the very first write and with one late in the save,
  // when most of the font has already been written.
  const struct {
    const char* what;
    bool own;
    long failAfter;
  } cases[] = {{"own file, at once", true, 0},
               {"own file, at the end", true, 6000},
               {"new path, at once", false, 0},
               {"new path, at the end", false, 6000}};
  for (const auto& c : cases) {
    const std::string path = Font(std::string("full_") + (c.own ? "own" : "new") + std::to_string(c.failAfter) + ".be", 8);
    const std::string bytes = ReadBytes(path);
    CGlimretDoc* doc = Open(path);
    ASSERT_NE(doc, nullptr) << c.what;
    const std::string target = c.own ? path : dir + "/full_target.be";
    orl::MessageBoxRecorder boxes;
    // The failure is switched on for the save alone. It has to be off again before anything else
    // writes, the closing of the document included.
    orl::safe_write_fail_after(c.failAfter);
    const BOOL ok = doc->SaveFontTo(target.c_str());
    orl::safe_write_fail_after(-1);
    EXPECT_FALSE(ok) << c.what;
    EXPECT_FALSE(boxes.boxes().empty()) << c.what;
    EXPECT_EQ(ReadBytes(path), bytes) << c.what;
    if (!c.own) EXPECT_FALSE(fs::exists(target)) << c.what;
    // The folder is searched whole for names with _REO or .eo, so a work file left by any of the
    // cases is found.
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string n = e.path().filename().string();
      EXPECT_TRUE(n.find("_REO") == std::string::npos && n.find(".eo") == std::string::npos) << c.what << ": " << n;
    }
    // Still open on its own file and readable.
    EXPECT_EQ(std::string(doc->m_fileParam.m_szFilePath), path) << c.what;
    EXPECT_EQ(std::string(doc->GetPathName().GetString()), path) << c.what;
    ZKCharData ch;
    EXPECT_EQ(Zeprin_GetCharKXY(&doc->m_fileParam, 3, &ch), 0) << c.what;
    EXPECT_EQ(ch.PointCount(), 5u) << c.what;
    // Closing must not write either: a document left half switched by the failed save could still
    // spoil its file here.
    app->m_pDocTemplate->CloseAllDocuments(TRUE);
    EXPECT_EQ(ReadBytes(path), bytes) << c.what;
  }
}

TEST_F(DocTest, FontWindowIsOneCellColumnWideAndJoinsTheMainFramesList) {
  CGlimretDoc* doc = Open(Font("frame.be", 3));
  ASSERT_NE(doc, nullptr);
  auto* frame = dynamic_cast<CChildFrame*>(ViewOf(doc)->GetParentFrame());
  ASSERT_NE(frame, nullptr);
  const CRect r = frame->GetMDIChildRect();
  // The width is one cell of 130 plus the scroll bar and one edge. With a bar of 17 and an edge of
  // 2 that would be 149.
  EXPECT_EQ(r.Width(), GetSystemMetrics(SM_CXVSCROLL) + GetSystemMetrics(SM_CXEDGE) + 130);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_GT(r.Height(), 60);
  ASSERT_EQ(Main()->m_fontFrames.GetCount(), 1);
  EXPECT_EQ(Main()->m_fontFrames.GetHead(), frame);
}

// Answers the next save questions (dialog 161) with `buttons` in turn; the
// texts asked are gathered in the list returned.
std::shared_ptr<std::vector<std::string>> AnswerSaveQuestions(std::initializer_list<int> buttons) {
  // The list is shared because the scripts run later, when the dialogs come up, long after this
  // function has returned.
  auto asked = std::make_shared<std::vector<std::string>>();
  // Each button is queued for one dialog. If fewer questions come than expected, the list is
  // shorter, and the size check in the test shows it.
  for (int button : buttons)
    orl::gui::test::ExpectModal([asked, button](orl::gui::test::DialogDriver& d) {
      asked->push_back(d.Text(1073));
      d.Click(button);
    });
  return asked;
}

// Two changed editors on the font; the font window had the focus last.
class DocCloseTest : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    host = std::make_unique<FakeEditorHost>();
    doc = Open(Font("close.be", 4));
    ASSERT_NE(doc, nullptr);
    view = ViewOf(doc);
    ASSERT_NE(view, nullptr);
    for (int i = 0; i < 2; ++i) {
      CMDIChildWnd* f = host->Add(doc, view->CellAt(i), i, modified[i]);
      ASSERT_NE(f, nullptr);
      // The editors' working copies get squares 30 and 31, unlike those stored in the font. The
      // first x is 100 + 10 times the index, so a saved first editor gives 400 where the font held
      // 100.
      MakeSquare(*host->Find(f)->working, 30 + i);
    }
    // File Close looks at which window had the focus. Both the last focus and the active child are
    // set to the font window, so the whole font is closed and not a single editor.
    app->m_pLastFocusView = view;
    static_cast<CMDIChildWnd*>(view->GetParentFrame())->MDIActivate();
  }
  void TearDown() override {
    // The host goes first, while the application and the font its editors belong to still exist.
    host.reset();
    DocTest::TearDown();
  }
  // Reads from the document's open file and not from an editor, so it shows what a save really
  // wrote. -1 stands for a character without coordinates.
  float StoredX(int number) {
    ZKCharData ch;
    Zeprin_GetCharKXY(&doc->m_fileParam, number, &ch);
    auto* x = static_cast<float*>(GlobalLock(ch.m_hX));
    const float v = x ? x[0] : -1;
    if (x) GlobalUnlock(ch.m_hX);
    return v;
  }
  bool modified[2] = {TRUE, TRUE};
  std::unique_ptr<FakeEditorHost> host;
  CGlimretDoc* doc = nullptr;
  CGlimretView* view = nullptr;
};

TEST_F(DocCloseTest, FileCloseAsksOncePerChangedEditorAndCancelStops) {
  auto asked = AnswerSaveQuestions({IDYES, IDCANCEL});
  doc->OnFileClose();
  ASSERT_EQ(asked->size(), 2u);
  EXPECT_EQ((*asked)[0], "Character 1 has been changed, do you want to save it?");
  EXPECT_EQ((*asked)[1], "Character 2 has been changed, do you want to save it?");
  // Both editors were asked, but only the one answered with Yes was destroyed; Cancel keeps the
  // second.
  EXPECT_EQ(host->settled, 2);
  EXPECT_EQ(host->destroyed.size(), 1u);
  // Cancel must take back both flags, or the next close would go on from a state that the user has
  // given up.
  EXPECT_EQ(doc->m_bCloseAllowed, 0);
  EXPECT_EQ(doc->m_bCloseRequested, 0);
  EXPECT_EQ(Docs().size(), 1u);  // the font window stays
  EXPECT_EQ(app->m_editorFrames.GetCount(), 1);
  EXPECT_EQ(app->m_pActiveEditorFrame, app->m_editorFrames.GetTail());
  // Yes wrote the first editor's character.
  EXPECT_FLOAT_EQ(StoredX(1), 100.0f + 10.0f * 30);
  // The second editor's change was not written: 110 is 100 + 10 * 1, the stored square, where its
  // working copy would give 410.
  EXPECT_FLOAT_EQ(StoredX(2), 110.0f);
  // Closing again asks for the second only; No discards and the font goes.
  auto again = AnswerSaveQuestions({IDNO});
  doc->OnFileClose();
  ASSERT_EQ(again->size(), 1u);
  // The font window finishes closing through messages, so they are pumped before the documents are
  // counted.
  orl::gui::test::Pump();
  EXPECT_TRUE(Docs().empty());
  EXPECT_EQ(app->m_pActiveEditorFrame, nullptr);
}

TEST_F(DocCloseTest, FontWindowCloseAsksForTheChangedEditorOnly) {
  host->editors[0]->modified = FALSE;
  CFrameWnd* fontFrame = view->GetParentFrame();
  {
    auto asked = AnswerSaveQuestions({IDCANCEL});
    // The window's own close takes another way in than File Close but must ask the same questions.
    // SendMessage returns only after the close has been handled, so the list can be read at once.
    fontFrame->SendMessage(WM_CLOSE);
    ASSERT_EQ(asked->size(), 1u);
    EXPECT_EQ((*asked)[0], "Character 2 has been changed, do you want to save it?");
    EXPECT_EQ(host->destroyed.size(), 1u);  // the unchanged one closed at once
    EXPECT_EQ(Docs().size(), 1u);
    EXPECT_EQ(Main()->m_fontFrames.GetCount(), 1);
  }
  auto again = AnswerSaveQuestions({IDNO});
  fontFrame->SendMessage(WM_CLOSE);
  EXPECT_EQ(again->size(), 1u);
  orl::gui::test::Pump();
  EXPECT_TRUE(Docs().empty());
  EXPECT_EQ(Main()->m_fontFrames.GetCount(), 0);
  // No keeps the stored character.
  const auto chars = StoredChars(dir + "/close.be");
  ASSERT_EQ(chars.size(), 4u);
  // Index 1 is character 2. It still has 110 and not the 410 of the discarded working copy.
  EXPECT_FLOAT_EQ(chars[1].second.x[0], 110.0f);
}

TEST_F(DocCloseTest, UnchangedEditorsCloseWithoutAQuestionAndThenTheFont) {
  host->editors[0]->modified = FALSE;
  host->editors[1]->modified = FALSE;
  orl::MessageBoxRecorder boxes;
  doc->OnFileClose();
  EXPECT_TRUE(boxes.boxes().empty());
  // Both editors must be gone before the document closes, since they work on its characters.
  EXPECT_EQ(host->destroyed.size(), 2u);
  EXPECT_TRUE(Docs().empty());
}

// A stand-in of an editor frame with its view: closing it takes it off the
// application's list and gives the focus to the editor opened before it
// (or the font window), as the editor's own frame does.
class FocusView : public CView {
 public:
  void OnDraw(CDC*) override {}
};

class StandInEditorFrame : public CMDIChildWnd {
 public:
  FocusView* view = nullptr;
  CView* fontView = nullptr;
  std::vector<StandInEditorFrame*>* all = nullptr;
  std::set<const CWnd*>* editorViews = nullptr;

 protected:
  // The frame takes itself off every list before it picks the next focus, so the back of `all` is
  // then the editor opened before it. With none left the font view gets the focus.
  afx_msg void OnDestroy() {
    if (view) editorViews->erase(view);
    Windows().RemoveEditorFrame(this);
    all->erase(std::find(all->begin(), all->end(), this));
    Windows().m_pLastFocusView = all->empty() ? fontView : static_cast<CView*>(all->back()->view);
    CMDIChildWnd::OnDestroy();
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(StandInEditorFrame, CMDIChildWnd)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

class DocEditorFocusTest : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    host = std::make_unique<FakeEditorHost>();
    doc = Open(Font("focus.be", 4));
    ASSERT_NE(doc, nullptr);
    view = ViewOf(doc);
    for (int i = 0; i < 3; ++i) {
      auto* f = new StandInEditorFrame;
      // 0x80000000 is the value of CW_USEDEFAULT in Win32: the place and size are left to the
      // framework.
      const CRect place(static_cast<int>(0x80000000u), 0, 0, 0);
      ASSERT_TRUE(f->Create(nullptr, "editor", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, place));
      f->view = new FocusView;
      ASSERT_TRUE(f->view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 20, 20), f, AFX_IDW_PANE_FIRST));
      f->fontView = view;
      f->all = &frames;
      f->editorViews = &host->editorFocus;
      // The host's set holds the views that count as editors; without this entry the view would
      // not be known as one when File Close looks at the focus.
      host->editorFocus.insert(f->view);
      frames.push_back(f);
      app->m_editorFrames.AddTail(f);
      app->m_pActiveEditorFrame = f;
    }
    app->m_pLastFocusView = frames.back()->view;
  }
  // Destroying a frame removes it from `frames` in its OnDestroy, which is what ends the loop.
  // That handler also uses the host's set of views, so the host may go only after the last frame.
  void TearDown() override {
    while (!frames.empty()) frames.back()->DestroyWindow();
    host.reset();
    DocTest::TearDown();
  }
  std::unique_ptr<FakeEditorHost> host;
  std::vector<StandInEditorFrame*> frames;
  CGlimretDoc* doc = nullptr;
  CGlimretView* view = nullptr;
};

TEST_F(DocEditorFocusTest, CloseInAnEditorClosesThatEditorOnly) {
  // The active child and the last focus, set in SetUp, both point to the newest editor, so the
  // close concerns it alone and the two others and the font stay.
  frames.back()->MDIActivate();
  doc->OnFileClose();
  EXPECT_EQ(frames.size(), 2u);
  EXPECT_EQ(app->m_editorFrames.GetCount(), 2);
  EXPECT_EQ(Docs().size(), 1u);
}

TEST_F(DocEditorFocusTest, CloseFromTheFontWindowClosesTheEditorsOneAfterAnotherThenTheFont) {
  static_cast<CMDIChildWnd*>(view->GetParentFrame())->MDIActivate();
  // The font window is the active child while an editor's view had the
  // focus last (the activated frame hands the focus to the font view,
  // which would make it the last one).
  orl::gui::test::Pump();
  app->m_pLastFocusView = frames.back()->view;
  doc->OnFileClose();
  // One call closes all three: each destroyed frame hands the focus to the editor before it, and
  // the close goes on from there until none is left.
  EXPECT_TRUE(frames.empty());
  EXPECT_EQ(app->m_pActiveEditorFrame, nullptr);
  EXPECT_EQ(Docs().size(), 1u) << "the font window stays for a further Close";
  EXPECT_EQ(doc->m_bCloseRequested, 0);
  // The last editor gave the focus back to the font view, so the next File Close starts from the
  // font window and closes the document.
  EXPECT_EQ(app->m_pLastFocusView, view);
  doc->OnFileClose();
  EXPECT_TRUE(Docs().empty());
}

}  // namespace
}  // namespace glimret::test
