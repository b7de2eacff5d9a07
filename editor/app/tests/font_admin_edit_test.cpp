// The font administration window's Edit commands: Delete with its
// questions, Copy and Cut into the clipboard font, Paste and Merge, and the
// clipboard data as outside data.
#include "editor/app/tests/app_fixture.h"
#include "editor/app/tests/font_admin_fixture.h"
#include "platform/gui/clipboard.h"

namespace glimret::test {
namespace {

constexpr int kYes = 1, kAlways = 1059, kNo = 7, kNever = 8, kCancel = 2;

class AdminEditTest : public FontAdminTest {
 protected:
  // A font window and its administration window on a private copy of a
  // font of n squares, the cells numbered by Brenno number (cell i shows i).
  FontAdminFrm* Admin(const std::string& name, int n, CGlimretView** viewOut = nullptr, int first = 1) {
    WriteLayout(LayoutPath(), SquareRows(200));
    CGlimretView* view = nullptr;
    Open(CopyFont(SyntheticFont(n, first), name), &view);
    if (viewOut) *viewOut = view;
    FontAdminFrm* w = OpenAdmin(view);
    EXPECT_NE(w, nullptr);
    return w;
  }
  static void Select(FontAdminFrm* w, std::vector<int> cells) {
    for (int& s : w->m_bSelected) s = 0;
    for (int c : cells) w->m_bSelected[c] = 1;
  }
  static std::vector<int> Numbers(const std::string& path) {
    std::vector<int> out;
    for (const auto& [n, c] : StoredChars(path)) out.push_back(n);
    std::sort(out.begin(), out.end());  // index order is the order of writing
    return out;
  }
  static std::string PathOf(FontAdminFrm* w) { return w->m_pDocument->GetPathName().GetString(); }
  static AdminClipData ClipboardNow(UINT format) {
    AdminClipData d;
    std::vector<std::uint8_t> bytes;
    if (GetClipboardBlock(format, &bytes, nullptr) == 0) LoadClipData(bytes, &d);
    return d;
  }
  // The x of the first point of character `number` (the squares differ in it).
  static float FirstX(const std::string& path, int number) {
    for (const auto& [n, c] : StoredChars(path))
      if (n == number && !c.x.empty()) return c.x[0];
    return -1;
  }
};

TEST_F(AdminEditTest, CopyWritesExactlyTheCopiedCharactersIntoTheClipboardFont) {
  orl::MessageBoxRecorder boxes;
  FontAdminFrm* w = Admin("copy.be", 10);
  ASSERT_NE(w, nullptr);
  Select(w, {0, 2, 5, 9, 20});  // 0 has no character, 20 is not in the font
  w->SendMessage(WM_COMMAND, 57634);
  const std::string clip = ClipboardFontPath();
  ASSERT_TRUE(fs::exists(clip)) << clip;
  EXPECT_FALSE(fs::exists(clip + ".new"));
  // One read message for each number the font cannot give (0 and 20).
  ASSERT_EQ(boxes.boxes().size(), 2u);
  EXPECT_EQ(boxes.boxes()[0].text, "Sorry, could not read a character for copying");
  std::string format;
  const auto copied = StoredChars(clip, nullptr, nullptr, &format);
  EXPECT_EQ(format, "be");
  std::map<int, StoredChar> source;
  for (auto& [n, c] : StoredChars(PathOf(w))) source[n] = c;
  ASSERT_EQ(copied.size(), 3u);
  std::vector<int> numbers;
  for (const auto& [n, c] : copied) {
    numbers.push_back(n);
    EXPECT_TRUE(c == source[n]) << "character " << n << " differs from the source";
  }
  EXPECT_EQ(numbers, (std::vector<int>{2, 5, 9}));
  const AdminClipData d = ClipboardNow(w->m_nClipboardFormat);
  EXPECT_EQ(d.numbers, (std::vector<std::int16_t>{0, 2, 5, 9, 20}));  // the empty cell's 0 too
  EXPECT_EQ(d.fontPath, PathOf(w));
  EXPECT_EQ(d.layoutPath, LayoutPath());
  // A second copy replaces the file whole; an empty selection leaves a
  // header and no character.
  Select(w, {7});
  w->SendMessage(WM_COMMAND, 57634);
  EXPECT_EQ(Numbers(clip), std::vector<int>{7});
  Select(w, {});
  w->SendMessage(WM_COMMAND, 57634);
  int count = -1;
  EXPECT_TRUE(StoredChars(clip, &count).empty());
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(ClipboardNow(w->m_nClipboardFormat).numbers.empty());
}

TEST_F(AdminEditTest, FailedReplacementLeavesOldFileAndClipboard) {
  orl::MessageBoxRecorder boxes;
  FontAdminFrm* w = Admin("failcopy.be", 10);
  ASSERT_NE(w, nullptr);
  Select(w, {1, 2});
  w->SendMessage(WM_COMMAND, 57634);
  const std::string clip = ClipboardFontPath();
  const std::string before = ReadBytes(clip);
  ASSERT_FALSE(before.empty());
  // The clipboard font open as a font: it cannot be replaced under it.
  TestFontDoc* open = Open(clip);
  ASSERT_NE(open, nullptr);
  boxes.clear();
  Select(w, {3});
  w->SendMessage(WM_COMMAND, 57634);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "Sorry, could not replace the clipboard file");
  EXPECT_EQ(ReadBytes(clip), before);
  EXPECT_EQ(ClipboardNow(w->m_nClipboardFormat).numbers, (std::vector<std::int16_t>{1, 2}));
  // Cut that cannot copy deletes nothing either.
  answers = {kAlways};
  w->SendMessage(WM_COMMAND, 57635);
  EXPECT_TRUE(w->FontHasCharacter(3));
  EXPECT_TRUE(asked.empty());
  open->OnCloseDocument();
  // A folder in the file's place: the rename fails, the folder stays.
  fs::remove(clip);
  fs::create_directories(clip + "/keep");
  w->SendMessage(WM_COMMAND, 57634);
  EXPECT_TRUE(fs::is_directory(clip + "/keep"));
  EXPECT_FALSE(fs::exists(clip + ".new"));
  EXPECT_EQ(ClipboardNow(w->m_nClipboardFormat).numbers, (std::vector<std::int16_t>{1, 2}));
}

TEST_F(AdminEditTest, DeleteAsksAndAlwaysOrNeverLastForTheCommand) {
  orl::MessageBoxRecorder boxes;
  CGlimretView* view = nullptr;
  FontAdminFrm* w = Admin("delete.be", 10, &view);
  ASSERT_NE(w, nullptr);
  const std::string path = PathOf(w);
  // Always at the first question deletes the rest without asking.
  Select(w, {3, 7, 15});  // 15 is not in the font: passed over, stays selected
  answers = {kAlways};
  w->SendMessage(WM_COMMAND, kCmdAdminDelete);
  EXPECT_EQ(asked, std::vector<std::string>{"Do you really want to delete character 3 ?"});
  EXPECT_EQ(Numbers(path), (std::vector<int>{1, 2, 4, 5, 6, 8, 9, 10}));
  EXPECT_EQ(view->CellCount(), 8);
  EXPECT_EQ(w->m_pDocument->m_nCharacters, 8);
  EXPECT_EQ(w->m_pDocument->m_fontHeader[kHeaderCount], 8);
  EXPECT_EQ(Selected(w), std::vector<int>{15});
  for (int i = 0; i < view->CellCount(); ++i)
    EXPECT_EQ(IndexCharNumber(w->m_pDocument->m_hRecordIndex, view->CellAt(i)->m_nPosition),
              (std::vector<int>{1, 2, 4, 5, 6, 8, 9, 10})[i]);
  // Yes, No, then Never: one deleted, the rest kept without more questions.
  asked.clear();
  Select(w, {1, 2, 4, 5, 6});
  answers = {kYes, kNo, kNever};
  w->SendMessage(WM_COMMAND, kCmdAdminDelete);
  EXPECT_EQ(asked.size(), 3u);
  EXPECT_EQ(Numbers(path), (std::vector<int>{2, 4, 5, 6, 8, 9, 10}));
  EXPECT_EQ(Selected(w), (std::vector<int>{2, 4, 5, 6}));
  // Cancel ends the loop; what went before stays deleted. Backspace runs it too.
  asked.clear();
  Select(w, {8, 9, 10});
  answers = {kYes, kCancel};
  w->SendMessage(WM_KEYDOWN, VK_BACK, 0);
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(Numbers(path), (std::vector<int>{2, 4, 5, 6, 9, 10}));
  EXPECT_EQ(view->CellCount(), 6);
}

TEST_F(AdminEditTest, PastePairsSelectedCellsWithSourceNumbersInOrder) {
  orl::MessageBoxRecorder boxes;
  CGlimretView* viewA = nullptr;
  FontAdminFrm* a = Admin("paste_a.be", 6, &viewA);
  ASSERT_NE(a, nullptr);
  const std::string pathA = PathOf(a);
  Select(a, {2, 4});
  a->SendMessage(WM_COMMAND, 57634);
  // A second font, numbers 101..103: paste between two open fonts.
  CGlimretView* viewB = nullptr;
  Open(CopyFont(SyntheticFont(3, 101), "paste_b.be"), &viewB);
  FontAdminFrm* b = OpenAdmin(viewB);
  ASSERT_NE(b, nullptr);
  const std::string pathB = PathOf(b);
  // Three selected cells from a list of two: the first two only.
  Select(b, {50, 51, 52});
  b->SendMessage(WM_COMMAND, 57637);
  EXPECT_EQ(Numbers(pathB), (std::vector<int>{50, 51, 101, 102, 103}));
  EXPECT_EQ(FirstX(pathB, 50), FirstX(pathA, 2));
  EXPECT_EQ(FirstX(pathB, 51), FirstX(pathA, 4));
  EXPECT_EQ(viewB->CellCount(), 5);  // the font window's cells rebuilt
  EXPECT_TRUE(b->FontHasCharacter(51));
  // A selected cell without a number uses up the first source number.
  Select(b, {0, 60});
  b->SendMessage(WM_COMMAND, 57637);
  EXPECT_EQ(FirstX(pathB, 60), FirstX(pathA, 4));
  // Onto existing characters: No keeps the first, the next is still asked, Yes writes it.
  answers = {kNo, kYes};
  Select(b, {101, 102});
  const float before = FirstX(pathB, 101);
  b->SendMessage(WM_COMMAND, 57637);
  EXPECT_EQ(asked, (std::vector<std::string>{
                       "character 101 exists already. Do you want to overwrite it with character 2 ?",
                       "character 102 exists already. Do you want to overwrite it with character 4 ?"}));
  EXPECT_EQ(FirstX(pathB, 101), before);
  EXPECT_EQ(FirstX(pathB, 102), FirstX(pathA, 2 + 2));
  // A source number the clipboard font lacks is passed over: the target keeps its character.
  Select(a, {1, 30});  // 30 is not in font A
  a->SendMessage(WM_COMMAND, 57634);
  answers = {kAlways};
  asked.clear();
  Select(b, {103, 101});
  const float kept = FirstX(pathB, 103);
  b->SendMessage(WM_COMMAND, 57637);
  EXPECT_EQ(FirstX(pathB, 101), FirstX(pathA, 1));
  EXPECT_EQ(FirstX(pathB, 103), kept);
  EXPECT_EQ(asked.size(), 1u);
  (void)viewA;
}

TEST_F(AdminEditTest, PasteOfOneCellTakesTheFirstSourceAndBadDataChangesNothing) {
  orl::MessageBoxRecorder boxes;
  FontAdminFrm* w = Admin("paste_one.be", 6);
  ASSERT_NE(w, nullptr);
  const std::string path = PathOf(w);
  Select(w, {3, 4, 5});
  w->SendMessage(WM_COMMAND, 57634);
  Select(w, {90});
  w->SendMessage(WM_COMMAND, 57637);
  EXPECT_EQ(Numbers(path), (std::vector<int>{1, 2, 3, 4, 5, 6, 90}));
  EXPECT_EQ(FirstX(path, 90), FirstX(path, 3));
  // Blocks of the format that are not such data: refused with the message.
  const std::vector<std::vector<std::uint8_t>> bad = {
      {},                                         // nothing
      {1, 1, 0, 0},                               // a count of 257
      {0xFF, 0xFF, 0xFF, 0xFF},                   // a negative count
      {2, 0, 0, 0, 200, 'a'},                     // a path longer than the block
      {2, 0, 0, 0, 0, 0, 5, 0},                   // one number of two
  };
  for (const auto& block : bad) {
    ASSERT_TRUE(PutClipboardBlock(w->m_nClipboardFormat, block, nullptr));
    boxes.clear();
    Select(w, {91});
    w->SendMessage(WM_COMMAND, 57637);
    w->SendMessage(WM_COMMAND, kCmdMerge);
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[0].text, "Failed to get Clipboard data!");
    EXPECT_EQ(Numbers(path), (std::vector<int>{1, 2, 3, 4, 5, 6, 90}));
  }
  // Another program's clipboard with no block of the format.
  if (OpenClipboard(nullptr)) {
    EmptyClipboard();
    CloseClipboard();
  }
  boxes.clear();
  w->SendMessage(WM_COMMAND, 57637);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "Failed to get Clipboard data!");
}

TEST_F(AdminEditTest, MergeUsesTheFirstSelectedCellAndCreatesAMissingCharacter) {
  orl::MessageBoxRecorder boxes;
  FontAdminFrm* w = Admin("merge.be", 6);
  ASSERT_NE(w, nullptr);
  const std::string path = PathOf(w);
  Select(w, {2, 3});
  w->SendMessage(WM_COMMAND, 57634);
  // Into a missing character: made from the first clipboard character, with
  // the second merged in; only the first selected cell counts.
  Select(w, {40, 41});
  mergeMode = 3;
  w->SendMessage(WM_COMMAND, kCmdMerge);
  EXPECT_EQ(mergeAsked, 1);
  EXPECT_EQ(Numbers(path), (std::vector<int>{1, 2, 3, 4, 5, 6, 40}));
  StoredChar merged, two, three;
  for (auto& [n, c] : StoredChars(path)) {
    if (n == 40) merged = c;
    if (n == 2) two = c;
    if (n == 3) three = c;
  }
  EXPECT_EQ(merged.codes.size(), two.codes.size() + three.codes.size());  // two contours
  // Into an existing character: overwritten without a question.
  Select(w, {5});
  w->SendMessage(WM_COMMAND, kCmdMerge);
  EXPECT_TRUE(asked.empty());
  for (auto& [n, c] : StoredChars(path))
    if (n == 5) EXPECT_EQ(c.codes.size(), 3 * two.codes.size());
  // Cancel in the Merge dialog writes nothing.
  mergeAnswer = IDCANCEL;
  Select(w, {50});
  w->SendMessage(WM_COMMAND, kCmdMerge);
  EXPECT_EQ(Numbers(path), (std::vector<int>{1, 2, 3, 4, 5, 6, 40}));
  // No cell selected: nothing written.
  mergeAnswer = IDOK;
  Select(w, {});
  w->SendMessage(WM_COMMAND, kCmdMerge);
  EXPECT_EQ(Numbers(path), (std::vector<int>{1, 2, 3, 4, 5, 6, 40}));
  // The source font named by the clipboard is not open: said, nothing changes.
  AdminClipData d;
  d.fontPath = ScratchDir() + "/not_open.be";
  d.numbers = {1};
  ASSERT_TRUE(PutClipboardBlock(w->m_nClipboardFormat, StoreClipData(d), nullptr));
  boxes.clear();
  Select(w, {60});
  w->SendMessage(WM_COMMAND, kCmdMerge);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_NE(boxes.boxes()[0].text.find("not open"), std::string::npos);
  EXPECT_EQ(Numbers(path), (std::vector<int>{1, 2, 3, 4, 5, 6, 40}));
}

TEST_F(AdminEditTest, CutCopiesThenDeletes) {
  orl::MessageBoxRecorder boxes;
  FontAdminFrm* w = Admin("cut.be", 6);
  ASSERT_NE(w, nullptr);
  const std::string path = PathOf(w);
  const float x4 = FirstX(path, 4);
  Select(w, {4, 5});
  answers = {kAlways};
  w->SendMessage(WM_COMMAND, 57635);
  EXPECT_EQ(Numbers(path), (std::vector<int>{1, 2, 3, 6}));
  EXPECT_EQ(Numbers(ClipboardFontPath()), (std::vector<int>{4, 5}));
  EXPECT_EQ(ClipboardNow(w->m_nClipboardFormat).numbers, (std::vector<std::int16_t>{4, 5}));
  Select(w, {4});
  w->SendMessage(WM_COMMAND, 57637);
  EXPECT_EQ(FirstX(path, 4), x4);
}

TEST_F(AdminEditTest, ClipboardFontStatuses) {
  orl::MessageBoxRecorder boxes;
  FontAdminFrm* w = Admin("statuses.be", 3);
  ASSERT_NE(w, nullptr);
  const std::int32_t numbers[] = {1, 2};
  int status = -1;
  // A folder that does not exist: the file cannot be made.
  WriteClipboardFont(&w->m_pDocument->m_fileParam, numbers, 2, &status, programDir + "/no/such/clipboard.be");
  EXPECT_EQ(status, kClipNotCreated);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "Sorry, could open new clipboard file");
  // A source without an I/O buffer gives nothing to read: every number is
  // reported, and the file holds none.
  boxes.clear();
  BrennoFileAccessParam closed;
  const std::string path = programDir + "/empty_clip.be";
  WriteClipboardFont(&closed, numbers, 2, &status, path);
  EXPECT_EQ(status, kClipWritten);
  EXPECT_EQ(boxes.boxes().size(), 2u);
  EXPECT_TRUE(StoredChars(path).empty());
  WriteClipboardFont(nullptr, numbers, 2, &status, path);
  EXPECT_EQ(status, kClipNotReplaced);
}

// A command item that records what its update handler says.
struct Probe : CCmdUI {
  BOOL enabled = -1;
  void Enable(BOOL on) override { enabled = on; }
};

TEST_F(AdminEditTest, CopyWantsASelectionAndPasteTheClipboardFormat) {
  orl::MessageBoxRecorder boxes;
  FontAdminFrm* w = Admin("update.be", 4);
  ASSERT_NE(w, nullptr);
  auto enabled = [&](UINT id) {
    Probe p;
    p.m_nID = id;
    p.DoUpdate(w, FALSE);
    return p.enabled;
  };
  if (OpenClipboard(nullptr)) {
    EmptyClipboard();
    CloseClipboard();
  }
  Select(w, {});
  EXPECT_EQ(enabled(57634), FALSE);
  EXPECT_EQ(enabled(57635), FALSE);
  EXPECT_EQ(enabled(57637), FALSE);
  EXPECT_EQ(enabled(kCmdMerge), FALSE);
  Select(w, {2});
  EXPECT_EQ(enabled(57634), TRUE);
  EXPECT_EQ(enabled(57635), TRUE);
  w->SendMessage(WM_COMMAND, 57634);
  EXPECT_EQ(enabled(57637), TRUE);
  EXPECT_EQ(enabled(kCmdMerge), TRUE);
}

}  // namespace
}  // namespace glimret::test
