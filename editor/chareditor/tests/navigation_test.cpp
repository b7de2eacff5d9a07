// The editor's moves between characters (Next, Previous, GotoCharacter),
// Save Character As, Change Font Header, Close All windows and the editor's
// leaving when its window goes, on real editors of a copy of lmr10.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editor/app/char_cell_wnd.h"
#include "editor/app/glimret_resources.h"
#include "editor/app/window_protocol.h"
#include "editor/chareditor/editor_ids.h"
#include "editor/chareditor/tests/editor_driver.h"
#include "editor/chareditor/view_geometry.h"
#include "editor/chareditor/xy_edit_window.h"
#include "fontfiles/record_file.h"
#include "memory/haspin/haspin.h"
#include "outside/molvar/molvar_edit.h"
#include "platform/core/msgbox.h"
#include "platform/core/safe_write.h"
#include "platform/core/winmem.h"
#include "platform/gui/harness.h"

namespace {

using chared::test::EditorDriver;
using chared::test::FileBytes;
using chared::test::OutlineBytes;
using chared::test::ReadFresh;
using orl::gui::test::DialogDriver;
using orl::gui::test::ExpectModal;

constexpr int kMessageText = 1073;  // dialog 161's question
constexpr int kNumberEdit = 1123;   // dialog 145's number
constexpr int kNameEdit = 1218;     // dialog 194's font name

// Character `number` as a fresh open of the file finds it ("" when it has
// none).
std::string OutlineOnDisk(const std::string& path, int number) {
  ZKCharData ch;
  return ReadFresh(path, number, ch) ? OutlineBytes(ch) : "";
}

// The 72 header words of a record file, read through the record-file layer
// (empty when it cannot be opened).
std::vector<std::uint16_t> HeaderOnDisk(const std::string& path) {
  std::vector<std::int16_t> buffer(4096);
  const int op_open = 4, op_close = 5, unit = 72, capacity = static_cast<int>(buffer.size());
  char mode[1] = {'b'};
  int status = 0;
  rws_file(&op_open, &unit, path.c_str(), buffer.data(), &capacity, mode, &status, static_cast<int>(path.size()), 1);
  if (status != 0) return {};
  std::vector<std::uint16_t> words(buffer.begin(), buffer.begin() + 72);
  rws_file(&op_close, &unit, path.c_str(), buffer.data(), &capacity, mode, &status, static_cast<int>(path.size()), 1);
  return words;
}

// Records the modal dialogs that open (template and caption). With
// `cancelAll` it ends each at once with Cancel (for steps that must ask
// nothing); otherwise the harness's scripts drive them.
class DialogWatch {
 public:
  explicit DialogWatch(bool cancelAll = false) {
    previous_ = orl::gui::SetModalHook([this, cancelAll](CDialog& dlg) {
      std::string caption;
      dlg.GetWindowText(caption);
      seen_.push_back({dlg.m_nIDTemplate, caption});
      if (cancelAll) dlg.EndDialog(IDCANCEL);
      else if (previous_) previous_(dlg);
    });
  }
  ~DialogWatch() { orl::gui::SetModalHook(previous_); }
  DialogWatch(const DialogWatch&) = delete;
  DialogWatch& operator=(const DialogWatch&) = delete;
  struct Seen {
    UINT id;
    std::string caption;
  };
  const std::vector<Seen>& All() const { return seen_; }

 private:
  orl::gui::ModalHook previous_;
  std::vector<struct Seen> seen_;
};

class Navigation : public ::testing::Test {
 protected:
  void SetUp() override {
    drv = std::make_unique<EditorDriver>();
    font = drv->CopyOf(chared::test::Lmr10(), "nav_" + std::to_string(++n) + ".be");
    original = FileBytes(font);
    doc = drv->OpenFont(font);
    ASSERT_NE(doc, nullptr);
    ASSERT_GT(doc->m_nCharacters, 10);
  }
  void TearDown() override { drv.reset(); }

  // An editor on record position `position` (its cell's double click).
  ViewCharEditor* EditorOnPosition(int position) {
    return drv->OpenEditor(doc, doc->CharNumberAt(position));
  }
  // A change that takes an undo step.
  static void Change(ViewCharEditor* ed, float dx = 7.0f) {
    ASSERT_TRUE(ed->PushUndo());
    ASSERT_NE(Molvar_ShiftChar(&ed->m_workChar, dx, 0.0f), 0);
  }
  CCharCellWnd* CellAt(int position) {
    CGlimretView* v = drv->FontView(doc);
    for (int i = 0; v && i < v->CellCount(); ++i)
      if (v->CellAt(i)->m_nPosition == position) return v->CellAt(i);
    return nullptr;
  }
  std::string Title(ViewCharEditor* ed) {
    std::string t;
    ed->GetCharFrame()->GetWindowText(t);
    return t;
  }
  std::unique_ptr<EditorDriver> drv;
  std::string font, original;
  CGlimretDoc* doc = nullptr;
  static inline int n = 0;
};

// Next and Previous walk the record order: the character, the title, the
// cell (selected, naming the editor's frame; the cell left forgets it) and
// an empty history follow; an unchanged character asks nothing.
TEST_F(Navigation, NextAndPreviousFollowTheRecordOrder) {
  ViewCharEditor* ed = EditorOnPosition(5);
  ASSERT_NE(ed, nullptr);
  CFrameWnd* frame = ed->GetCharFrame();
  Change(ed);
  ed->SetModified(FALSE);  // a history, but nothing to ask about
  DialogWatch none(true);
  struct Step {
    UINT command;
    int position;
  } steps[] = {{ViewCharEditor::kCmdNextCharacter, 6},
               {ViewCharEditor::kCmdNextCharacter, 7},
               {ViewCharEditor::kCmdPreviousCharacter, 6},
               {ViewCharEditor::kCmdPreviousCharacter, 5},
               {ViewCharEditor::kCmdPreviousCharacter, 4}};
  int from = 5;
  for (const Step& s : steps) {
    // A selection box of the character left is not carried over.
    ed->m_selBox = {0, 0, 100, 0, 100, 100, 0, 100};
    drv->Command(ed, s.command);
    orl::gui::test::Pump();
    ed->UpdateWindow();
    EXPECT_EQ(ed->m_recordPos, s.position);
    const int number = doc->CharNumberAt(s.position);
    EXPECT_EQ(ed->CharNumber(), number);
    EXPECT_EQ(OutlineBytes(ed->m_workChar), OutlineOnDisk(font, number)) << s.position;
    char expect[64];
    std::snprintf(expect, sizeof expect, "--%d (0x%X)", number, number);
    EXPECT_NE(Title(ed).find(expect), std::string::npos) << Title(ed);
    EXPECT_EQ(ed->m_cellWnd, CellAt(s.position));
    ASSERT_NE(ed->m_cellWnd, nullptr);
    EXPECT_EQ(ed->m_cellWnd->m_bSelected, 1);
    EXPECT_EQ(ed->m_cellWnd->m_pEditorFrame, frame);
    EXPECT_EQ(CellAt(from)->m_pEditorFrame, nullptr);
    EXPECT_EQ(CellAt(from)->m_bSelected, 0);
    EXPECT_FALSE(ed->CanUndo());
    EXPECT_FALSE(ed->IsModified());
    EXPECT_FALSE(chared::SelectionBoxSet(ed->m_selBox));
    from = s.position;
  }
  EXPECT_TRUE(none.All().empty());
  EXPECT_EQ(drv->EditorCount(doc), 1);
  EXPECT_EQ(FileBytes(font), original);
}

// An open point list (Edit Coordinates) follows Next, Previous and
// GotoCharacter: its caption names the new character.
TEST_F(Navigation, PointListFollowsTheCharacter) {
  ViewCharEditor* ed = EditorOnPosition(5);
  ASSERT_NE(ed, nullptr);
  drv->Command(ed, 32852);  // Edit Coordinates
  ASSERT_TRUE(ed->m_xyListOpen);
  ASSERT_NE(ed->XYListDialog(), nullptr);
  struct Step {
    UINT command;  // 0: GotoCharacter
    int position;
  } steps[] = {{ViewCharEditor::kCmdNextCharacter, 6}, {ViewCharEditor::kCmdPreviousCharacter, 5}, {0, 9}};
  for (const Step& s : steps) {
    if (s.command != 0) {
      drv->Command(ed, s.command);
    } else {
      ed->m_cellWnd = CellAt(s.position);
      ed->GotoCharacter(s.position);
    }
    orl::gui::test::Pump();
    ASSERT_EQ(ed->m_recordPos, s.position);
    std::string caption;
    ed->XYListDialog()->GetWindowText(caption);
    EXPECT_EQ(caption, "Edit XY List " + std::to_string(doc->CharNumberAt(s.position)));
  }
  drv->Command(ed, 32852);
}

// At the first and the last character, and when another editor shows the
// target, the command only activates an editor: nothing is asked, saved or
// reloaded, even with a changed character.
TEST_F(Navigation, EndsAndOpenNeighboursOnlyActivate) {
  const int last = doc->m_nCharacters - 1;
  struct Case {
    const char* what;
    int position;
    UINT command;
    int neighbour;  // position of a second editor, -1 none
  } cases[] = {{"previous on the first", 0, ViewCharEditor::kCmdPreviousCharacter, -1},
               {"next on the last", last, ViewCharEditor::kCmdNextCharacter, -1},
               {"next onto an open editor", 3, ViewCharEditor::kCmdNextCharacter, 4},
               {"previous onto an open editor", 3, ViewCharEditor::kCmdPreviousCharacter, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ViewCharEditor* other = c.neighbour >= 0 ? EditorOnPosition(c.neighbour) : nullptr;
    ViewCharEditor* ed = EditorOnPosition(c.position);
    ASSERT_NE(ed, nullptr);
    Change(ed);
    const std::string edited = OutlineBytes(ed->m_workChar);
    const int paintsOfOther = other ? other->m_nPaints : 0;
    {
      DialogWatch none(true);
      drv->Command(ed, c.command);
      orl::gui::test::Pump();
      EXPECT_TRUE(none.All().empty());
    }
    EXPECT_EQ(ed->m_recordPos, c.position);
    EXPECT_EQ(OutlineBytes(ed->m_workChar), edited);
    EXPECT_TRUE(ed->IsModified());
    EXPECT_TRUE(ed->CanUndo());
    EXPECT_EQ(ed->m_cellWnd, CellAt(c.position));
    if (other != nullptr) {
      EXPECT_EQ(other->m_recordPos, c.neighbour);
      EXPECT_EQ(drv->Main()->MDIGetActive(), other->GetCharFrame());
      EXPECT_GE(other->m_nPaints, paintsOfOther);
    }
    EXPECT_EQ(FileBytes(font), original);
    for (const glimret::EditorInfo& e : glimret::Host().Editors(doc)) {
      if (auto* v = dynamic_cast<ViewCharEditor*>(e.view)) v->SetModified(FALSE);
      e.frame->SendMessage(WM_CLOSE);
    }
    orl::gui::test::Pump();
    ASSERT_EQ(drv->EditorCount(doc), 0);
  }
}

// A changed character is asked about with dialog 161 and its number:
// Cancel stays with the change and its history, Don't Save moves without
// writing, Save writes the change (the font on disk has it) and moves.
TEST_F(Navigation, ChangedCharacterIsAskedAbout) {
  struct Case {
    int button;
    bool moves;
    bool written;
  } cases[] = {{IDCANCEL, false, false}, {7, true, false}, {6, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    ViewCharEditor* ed = EditorOnPosition(8);
    ASSERT_NE(ed, nullptr);
    const int number = ed->CharNumber();
    const std::string stored = OutlineOnDisk(font, number);
    Change(ed, 11.0f + c.button);
    const std::string edited = OutlineBytes(ed->m_workChar);
    std::string asked;
    DialogWatch watch;
    ExpectModal([&](DialogDriver& d) {
      asked = d.Text(kMessageText);
      d.Click(c.button);
    });
    drv->Command(ed, ViewCharEditor::kCmdNextCharacter);
    orl::gui::test::Pump();
    ASSERT_EQ(watch.All().size(), 1u);
    EXPECT_EQ(watch.All()[0].id, 161u);
    EXPECT_EQ(asked, "Character " + std::to_string(number) + " has been changed, do you want to save it?");
    EXPECT_EQ(ed->m_recordPos, c.moves ? 9 : 8);
    if (!c.moves) {
      EXPECT_EQ(OutlineBytes(ed->m_workChar), edited);
      EXPECT_TRUE(ed->IsModified());
      EXPECT_TRUE(ed->CanUndo());
    } else {
      EXPECT_FALSE(ed->IsModified());
      EXPECT_FALSE(ed->CanUndo());
    }
    EXPECT_EQ(OutlineOnDisk(font, number), c.written ? edited : stored);
    ed->SetModified(FALSE);
    ed->GetCharFrame()->SendMessage(WM_CLOSE);
    orl::gui::test::Pump();
  }
}

// A Save the disk refuses is shown and leaves the editor where it was,
// with its change; the file is byte for byte as it was.
TEST_F(Navigation, RefusedSaveStaysOnTheCharacter) {
  ViewCharEditor* ed = EditorOnPosition(8);
  ASSERT_NE(ed, nullptr);
  Change(ed);
  const std::string edited = OutlineBytes(ed->m_workChar);
  orl::MessageBoxRecorder boxes({IDOK, IDOK, IDOK});
  ExpectModal([](DialogDriver& d) { d.Click(6); });
  orl::safe_write_fail_after(0);
  drv->Command(ed, ViewCharEditor::kCmdNextCharacter);
  orl::safe_write_fail_after(-1);
  orl::gui::test::Pump();
  EXPECT_FALSE(boxes.boxes().empty());
  EXPECT_EQ(ed->m_recordPos, 8);
  EXPECT_EQ(OutlineBytes(ed->m_workChar), edited);
  EXPECT_TRUE(ed->IsModified());
  EXPECT_TRUE(ed->CanUndo());
  EXPECT_EQ(FileBytes(font), original);
}

// A position the index does not hold (its count says more than it has)
// leaves the editor on its character instead of showing one character
// under the place of another.
TEST_F(Navigation, UnreadableTargetKeepsTheEditor) {
  const int last = doc->m_nCharacters - 1;
  ViewCharEditor* ed = EditorOnPosition(last);
  ASSERT_NE(ed, nullptr);
  const int number = ed->CharNumber();
  ++doc->m_nCharacters;
  DialogWatch none(true);
  drv->Command(ed, ViewCharEditor::kCmdNextCharacter);
  orl::gui::test::Pump();
  --doc->m_nCharacters;
  EXPECT_EQ(ed->m_recordPos, last);
  EXPECT_EQ(ed->CharNumber(), number);
  EXPECT_TRUE(none.All().empty());
}

// GotoCharacter moves without a question and keeps the history and the
// modified flag; the cell the caller set is selected.
TEST_F(Navigation, GotoCharacterKeepsHistoryAndFlag) {
  ViewCharEditor* ed = EditorOnPosition(2);
  ASSERT_NE(ed, nullptr);
  Change(ed);
  ed->m_cellWnd = CellAt(6);
  {
    DialogWatch none(true);
    ed->GotoCharacter(6);
    orl::gui::test::Pump();
    EXPECT_TRUE(none.All().empty());
  }
  EXPECT_EQ(ed->m_recordPos, 6);
  EXPECT_EQ(OutlineBytes(ed->m_workChar), OutlineOnDisk(font, doc->CharNumberAt(6)));
  EXPECT_TRUE(ed->CanUndo());
  EXPECT_TRUE(ed->IsModified());
  EXPECT_EQ(CellAt(6)->m_bSelected, 1);
  EXPECT_EQ(CellAt(2)->m_bSelected, 0);
  ed->SetModified(FALSE);
}

// Save (57603) is enabled exactly while the character is changed.
TEST_F(Navigation, SaveIsEnabledWhileChanged) {
  ViewCharEditor* ed = EditorOnPosition(1);
  ASSERT_NE(ed, nullptr);
  struct Probe : CCmdUI {
    int enabled = -1;
    void Enable(BOOL on) override { enabled = on ? 1 : 0; }
  };
  for (bool changed : {false, true, false}) {
    ed->SetModified(changed ? TRUE : FALSE);
    Probe p;
    p.m_nID = chared::kCmdSave;
    EXPECT_TRUE(p.DoUpdate(ed, TRUE));
    EXPECT_EQ(p.enabled, changed ? 1 : 0);
  }
}

// Save Character As under a new number: the character is written under it
// (the old one stays as it was on disk), the font counts one more, a cell
// for it appears, and the editor moves to its position and cell, edits the
// new number and counts as saved.
TEST_F(Navigation, SaveAsNewNumberCreatesItsCell) {
  ViewCharEditor* ed = drv->OpenEditor(doc, 'A');
  ASSERT_NE(ed, nullptr);
  CFrameWnd* frame = ed->GetCharFrame();
  CCharCellWnd* oldCell = ed->m_cellWnd;
  const int oldPosition = ed->m_recordPos;
  // Another editor keeps its character and place.
  ViewCharEditor* z = drv->OpenEditor(doc, 'z');
  ASSERT_NE(z, nullptr);
  const std::string zOutline = OutlineBytes(z->m_workChar);
  ASSERT_TRUE(OutlineOnDisk(font, 1000).empty());
  const std::string storedA = OutlineOnDisk(font, 'A');
  Change(ed, 13.0f);
  const std::string edited = OutlineBytes(ed->m_workChar);
  const int count = doc->m_nCharacters;
  const int cells = drv->FontView(doc)->CellCount();
  std::string caption;
  orl::MessageBoxRecorder boxes;
  ExpectModal([&](DialogDriver& d) {
    d.Window().GetWindowText(caption);
    EXPECT_EQ(d.Text(kNumberEdit), "1");
    d.SetText(kNumberEdit, "1000");
    d.Click(IDOK);
  });
  drv->Command(ed, ViewCharEditor::kCmdSaveCharacterAs);
  orl::gui::test::Pump();
  EXPECT_EQ(caption, "Character Save as Confirm");
  EXPECT_TRUE(boxes.boxes().empty());  // no overwrite question
  EXPECT_EQ(OutlineOnDisk(font, 1000), edited);
  EXPECT_EQ(OutlineOnDisk(font, 'A'), storedA);
  EXPECT_EQ(doc->m_nCharacters, count + 1);
  EXPECT_EQ(doc->m_fontHeader[glimret::kHeaderCount], count + 1);
  EXPECT_EQ(drv->FontView(doc)->CellCount(), cells + 1);
  const int position = doc->FindCharPosition(1000);
  ASSERT_LT(position, doc->m_nCharacters);
  EXPECT_EQ(ed->m_recordPos, position);
  EXPECT_EQ(ed->CharNumber(), 1000);
  EXPECT_EQ(OutlineBytes(ed->m_workChar), edited);
  EXPECT_FALSE(ed->IsModified());
  ed->UpdateWindow();
  EXPECT_NE(Title(ed).find("--1000 (0x3E8)"), std::string::npos) << Title(ed);
  ASSERT_NE(ed->m_cellWnd, nullptr);
  EXPECT_EQ(ed->m_cellWnd, drv->Cell(doc, 1000));
  EXPECT_EQ(ed->m_cellWnd->m_bSelected, 1);
  EXPECT_EQ(ed->m_cellWnd->m_pEditorFrame, frame);
  EXPECT_EQ(oldCell->m_pEditorFrame, nullptr);
  // Character A is no longer open: its cell opens a new editor.
  EXPECT_EQ(drv->EditorAt(doc, doc->FindCharPosition('A')), nullptr);
  EXPECT_EQ(doc->FindCharPosition('A'), oldPosition);
  EXPECT_EQ(doc->CharNumberAt(z->m_recordPos), 'z');
  EXPECT_EQ(OutlineBytes(z->m_workChar), zOutline);
  // Its history was of character A.
  EXPECT_FALSE(ed->CanUndo());
  // Next from the new character goes on in the record order.
  if (position + 1 < doc->m_nCharacters) {
    drv->Command(ed, ViewCharEditor::kCmdNextCharacter);
    EXPECT_EQ(ed->CharNumber(), doc->CharNumberAt(position + 1));
  }
}

// A completed Save or Save Character As lets the ZK and BE backgrounds be
// placed again against the saved character at the next paint.
TEST_F(Navigation, SavesReleaseTheBackgroundPlacements) {
  ViewCharEditor* ed = drv->OpenEditor(doc, 'A');
  ASSERT_NE(ed, nullptr);
  for (UINT command : {chared::kCmdSave, ViewCharEditor::kCmdSaveCharacterAs}) {
    SCOPED_TRACE(command);
    Change(ed);
    ed->m_zkBackground.m_nAlignMode = 12;  // placed, mode 2
    ed->m_beBackground.m_nAlignMode = 15;  // placed, mode 5
    if (command == ViewCharEditor::kCmdSaveCharacterAs)
      ExpectModal([](DialogDriver& d) {
        d.SetText(kNumberEdit, "2000");
        d.Click(IDOK);
      });
    drv->Command(ed, command);
    orl::gui::test::Pump();
    EXPECT_FALSE(ed->IsModified());
    EXPECT_EQ(ed->m_zkBackground.m_nAlignMode, 2);
    EXPECT_EQ(ed->m_beBackground.m_nAlignMode, 5);
  }
  EXPECT_EQ(ed->CharNumber(), 2000);
}

// Save Character As whose write the disk refuses: shown, and nothing
// changes: the file, the count the dialog had raised, the cells, and the
// editor with its change, number and history.
TEST_F(Navigation, SaveAsRefusedWriteChangesNothing) {
  ViewCharEditor* ed = drv->OpenEditor(doc, 'A');
  ASSERT_NE(ed, nullptr);
  const int position = ed->m_recordPos;
  Change(ed);
  const std::string edited = OutlineBytes(ed->m_workChar);
  const int count = doc->m_nCharacters;
  const std::uint16_t word58 = doc->m_fontHeader[glimret::kHeaderCount];
  const int cells = drv->FontView(doc)->CellCount();
  orl::MessageBoxRecorder boxes({IDOK, IDOK, IDOK});
  ExpectModal([](DialogDriver& d) {
    d.SetText(kNumberEdit, "1000");
    d.Click(IDOK);
  });
  orl::safe_write_fail_after(0);
  drv->Command(ed, ViewCharEditor::kCmdSaveCharacterAs);
  orl::safe_write_fail_after(-1);
  orl::gui::test::Pump();
  EXPECT_FALSE(boxes.boxes().empty());
  EXPECT_EQ(FileBytes(font), original);
  EXPECT_EQ(doc->m_nCharacters, count);
  EXPECT_EQ(doc->m_fontHeader[glimret::kHeaderCount], word58);
  EXPECT_EQ(drv->FontView(doc)->CellCount(), cells);
  EXPECT_EQ(ed->m_recordPos, position);
  EXPECT_EQ(ed->CharNumber(), 'A');
  EXPECT_EQ(OutlineBytes(ed->m_workChar), edited);
  EXPECT_TRUE(ed->IsModified());
  EXPECT_TRUE(ed->CanUndo());
  ed->SetModified(FALSE);
}

// Save Character As under an existing number: the dialog asks whether to
// overwrite (No: nothing happens). Yes writes the character over it and the
// editor moves to that character's position and cell; an editor open on it
// closes first with its own question, whose Cancel stops the Save As, so no
// character is ever open in two editors.
TEST_F(Navigation, SaveAsExistingNumberMovesOntoIt) {
  struct Case {
    const char* what;
    int overwrite;      // answer to the overwrite question
    bool otherOpen;     // an editor is open on the target
    bool otherChanged;  // ... with a changed character
    int otherAnswer;    // its question's answer (0: none expected)
    bool done;          // the Save As went through
  } cases[] = {
      {"no", IDNO, false, false, 0, false},
      {"yes", IDYES, false, false, 0, true},
      {"yes, target open unchanged", IDYES, true, false, 0, true},
      {"yes, target open changed, don't save", IDYES, true, true, 7, true},
      {"yes, target open changed, cancel", IDYES, true, true, IDCANCEL, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ViewCharEditor* other = c.otherOpen ? drv->OpenEditor(doc, 'B') : nullptr;
    if (other) {
      if (c.otherChanged) Change(other, 21.0f);
    }
    ViewCharEditor* ed = drv->OpenEditor(doc, 'A');
    ASSERT_NE(ed, nullptr);
    CFrameWnd* frame = ed->GetCharFrame();
    const int positionA = ed->m_recordPos;
    const int positionB = doc->FindCharPosition('B');
    const std::string diskA = OutlineOnDisk(font, 'A');
    const std::string diskB = OutlineOnDisk(font, 'B');
    const int count = doc->m_nCharacters;
    const std::uint16_t word58 = doc->m_fontHeader[glimret::kHeaderCount];
    Change(ed, 17.0f);
    const std::string edited = OutlineBytes(ed->m_workChar);
    orl::MessageBoxRecorder boxes({c.overwrite});
    DialogWatch watch;
    ExpectModal([](DialogDriver& d) {
      d.SetText(kNumberEdit, "66");
      d.Click(IDOK);
    });
    if (c.otherAnswer != 0) ExpectModal([&](DialogDriver& d) { d.Click(c.otherAnswer); });
    drv->Command(ed, ViewCharEditor::kCmdSaveCharacterAs);
    orl::gui::test::Pump();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Character exist already (Overwrite?)");
    // Dialog 145, then the other editor's question when it had a change.
    ASSERT_EQ(watch.All().size(), c.otherAnswer != 0 ? 2u : 1u);
    EXPECT_EQ(watch.All()[0].id, 145u);
    if (c.otherAnswer != 0) EXPECT_EQ(watch.All()[1].id, 161u);
    EXPECT_EQ(doc->m_nCharacters, count);
    EXPECT_EQ(doc->m_fontHeader[glimret::kHeaderCount], word58);
    EXPECT_EQ(OutlineOnDisk(font, 'A'), diskA);
    if (c.done) {
      EXPECT_EQ(OutlineOnDisk(font, 'B'), edited);
      EXPECT_EQ(ed->m_recordPos, positionB);
      EXPECT_EQ(ed->CharNumber(), 'B');
      EXPECT_EQ(ed->m_cellWnd, drv->Cell(doc, 'B'));
      EXPECT_EQ(drv->Cell(doc, 'B')->m_pEditorFrame, frame);
      EXPECT_EQ(drv->Cell(doc, 'A')->m_pEditorFrame, nullptr);
      EXPECT_FALSE(ed->IsModified());
      EXPECT_EQ(drv->EditorCount(doc), 1);
    } else {
      EXPECT_EQ(OutlineOnDisk(font, 'B'), diskB);
      EXPECT_EQ(ed->m_recordPos, positionA);
      EXPECT_EQ(ed->CharNumber(), 'A');
      EXPECT_EQ(OutlineBytes(ed->m_workChar), edited);
      EXPECT_TRUE(ed->IsModified());
      EXPECT_TRUE(ed->CanUndo());
      EXPECT_EQ(drv->EditorCount(doc), c.otherOpen ? 2 : 1);
    }
    // Never two editors on one character.
    std::vector<int> numbers;
    for (const glimret::EditorInfo& e : glimret::Host().Editors(doc)) {
      for (int seen : numbers) EXPECT_NE(seen, e.charNumber);
      numbers.push_back(e.charNumber);
    }
    for (const glimret::EditorInfo& e : glimret::Host().Editors(doc)) {
      if (auto* v = dynamic_cast<ViewCharEditor*>(e.view)) v->SetModified(FALSE);
      e.frame->SendMessage(WM_CLOSE);
    }
    orl::gui::test::Pump();
    ASSERT_EQ(drv->EditorCount(doc), 0);
  }
}

// Change Font Header: the dialog shows the header's values; OK stores the
// low 16 bits of each number, and a 100-character name is cut to 77, so
// that header words 48 onwards read back through the record-file layer
// are byte for byte those of the same change with a short name. Cancel
// changes nothing.
TEST_F(Navigation, FontHeaderKeepsTheWordsAfterTheName) {
  const std::vector<std::uint16_t> before = HeaderOnDisk(font);
  ASSERT_EQ(before.size(), 72u);
  const std::string longName(100, 'N');
  const std::string shortName = "Short";
  const std::string second = drv->CopyOf(font, "nav_header_short.be");
  struct Run {
    std::string path;
    std::string name;
  } runs[] = {{font, longName}, {second, shortName}};
  std::vector<std::vector<std::uint16_t>> after;
  for (const Run& r : runs) {
    CGlimretDoc* d = r.path == font ? doc : drv->OpenFont(r.path);
    ASSERT_NE(d, nullptr);
    ViewCharEditor* ed = drv->OpenEditor(d, 'A');
    ASSERT_NE(ed, nullptr);
    std::string shownBody;
    ExpectModal([&](DialogDriver& dd) {
      shownBody = dd.Text(1015);
      dd.SetText(kNameEdit, r.name);
      if (r.name == longName) {
        std::filesystem::create_directories(ORL_BINARY_DIR "/test-output");
        EXPECT_TRUE(dd.SavePng(ORL_BINARY_DIR "/test-output/nav_font_header_194.png"));
      }
      dd.Click(IDOK);
    });
    drv->Command(ed, ViewCharEditor::kCmdChangeFontHeader);
    orl::gui::test::Pump();
    EXPECT_EQ(shownBody, std::to_string(before[glimret::kHeaderBodySize]));
    EXPECT_TRUE(d->IsModified());
    EXPECT_EQ(glimret::FontName(d->m_fontHeader), r.name.substr(0, 77));
    // The font reaches the disk when it closes.
    d->OnCloseDocument();
    orl::gui::test::Pump();
    after.push_back(HeaderOnDisk(r.path));
    ASSERT_EQ(after.back().size(), 72u);
  }
  const auto* bytes = reinterpret_cast<const char*>(after[0].data());
  EXPECT_EQ(std::string(bytes + 18, 77), longName.substr(0, 77));
  EXPECT_EQ(bytes[95], '\0');
  EXPECT_EQ(std::memcmp(after[0].data() + 48, after[1].data() + 48, (72 - 48) * 2), 0);
  // The values the dialog showed went back unchanged; the format code and
  // the count are the file's own.
  for (int w = 58; w <= 67; ++w) EXPECT_EQ(after[0][w], before[w]) << "word " << w;
  EXPECT_EQ(after[0][48], before[48]);
  EXPECT_EQ(after[0][49], before[49]);
}

// Values above 65535 keep their low 16 bits; the angle shows as a signed
// value; Cancel leaves header and font untouched.
TEST_F(Navigation, FontHeaderStoresLow16Bits) {
  ViewCharEditor* ed = drv->OpenEditor(doc, 'A');
  ASSERT_NE(ed, nullptr);
  doc->m_fontHeader[glimret::kHeaderAngle] = static_cast<std::uint16_t>(-120);
  std::uint16_t saved[72];
  std::memcpy(saved, doc->m_fontHeader, sizeof saved);
  std::string angle;
  ExpectModal([&](DialogDriver& d) {
    angle = d.Text(1055);
    d.SetText(1015, "70000");
    d.Click(IDCANCEL);
  });
  drv->Command(ed, ViewCharEditor::kCmdChangeFontHeader);
  orl::gui::test::Pump();
  EXPECT_EQ(angle, "-120");
  EXPECT_EQ(std::memcmp(saved, doc->m_fontHeader, sizeof saved), 0);
  EXPECT_FALSE(doc->IsModified());
  struct Field {
    int control;
    int word;
    const char* typed;
    std::uint16_t stored;
  } fields[] = {{1015, 60, "70000", 4464},  {1016, 59, "65536", 0},    {1017, 61, "65537", 1},
                {1018, 62, "131072", 0},    {1019, 63, "65535", 65535}, {1055, 65, "-1", 65535},
                {1056, 67, "66036", 500},   {1057, 64, "99", 99}};
  ExpectModal([&](DialogDriver& d) {
    for (const Field& f : fields) d.SetText(f.control, f.typed);
    d.Click(IDOK);
  });
  drv->Command(ed, ViewCharEditor::kCmdChangeFontHeader);
  orl::gui::test::Pump();
  for (const Field& f : fields) EXPECT_EQ(doc->m_fontHeader[f.word], f.stored) << f.control;
  EXPECT_TRUE(doc->IsModified());
}

// Close All windows from an editor closes every editor of the font through
// the document's question for each changed character, in view order;
// Cancel keeps that editor and those after it. The font window stays.
TEST_F(Navigation, CloseAllAsksEveryChangedEditor) {
  struct Case {
    const char* what;
    int from;                  // the editor (0..2) the command comes from
    std::vector<int> answers;  // for A, then C (B is unchanged)
    int left;                  // editors open afterwards
    bool aWritten, cWritten;
  } cases[] = {
      {"save both", 1, {6, 6}, 0, true, true},
      {"don't save, then cancel", 2, {7, IDCANCEL}, 1, false, false},
      {"cancel at the first", 0, {IDCANCEL}, 3, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ViewCharEditor* eds[3] = {drv->OpenEditor(doc, 'A'), drv->OpenEditor(doc, 'B'), drv->OpenEditor(doc, 'C')};
    for (ViewCharEditor* e : eds) ASSERT_NE(e, nullptr);
    const std::string diskA = OutlineOnDisk(font, 'A'), diskC = OutlineOnDisk(font, 'C');
    Change(eds[0], 3.0f);
    Change(eds[2], 4.0f);
    const std::string editedA = OutlineBytes(eds[0]->m_workChar), editedC = OutlineBytes(eds[2]->m_workChar);
    std::vector<std::string> asked;
    DialogWatch watch;
    for (int a : c.answers)
      ExpectModal([&asked, a](DialogDriver& d) {
        asked.push_back(d.Text(kMessageText));
        d.Click(a);
      });
    drv->Command(eds[c.from], ViewCharEditor::kCmdCloseAllWindows);
    orl::gui::test::Pump();
    ASSERT_EQ(asked.size(), c.answers.size());
    EXPECT_NE(asked[0].find("Character 65 "), std::string::npos);
    if (asked.size() > 1) EXPECT_NE(asked[1].find("Character 67 "), std::string::npos);
    EXPECT_EQ(drv->EditorCount(doc), c.left);
    EXPECT_EQ(OutlineOnDisk(font, 'A'), c.aWritten ? editedA : diskA);
    EXPECT_EQ(OutlineOnDisk(font, 'C'), c.cWritten ? editedC : diskC);
    EXPECT_NE(drv->FontView(doc), nullptr);
    EXPECT_EQ(glimret::Windows().m_editorFrames.GetCount(), c.left);
    for (const glimret::EditorInfo& e : glimret::Host().Editors(doc)) {
      if (auto* v = dynamic_cast<ViewCharEditor*>(e.view)) v->SetModified(FALSE);
      e.frame->SendMessage(WM_CLOSE);
    }
    orl::gui::test::Pump();
    ASSERT_EQ(drv->EditorCount(doc), 0);
  }
}

// An editor whose window goes leaves the document's list and the cell it
// is on at that time (after a move, not the one it was opened from): that
// cell opens a new editor again.
TEST_F(Navigation, DestroyedEditorLeavesListAndCell) {
  ViewCharEditor* ed = EditorOnPosition(3);
  ASSERT_NE(ed, nullptr);
  drv->Command(ed, ViewCharEditor::kCmdNextCharacter);
  ASSERT_EQ(ed->m_recordPos, 4);
  ed->GetCharFrame()->SendMessage(WM_CLOSE);  // unchanged: closes at once
  orl::gui::test::Pump();
  EXPECT_EQ(drv->EditorCount(doc), 0);
  EXPECT_TRUE(doc->m_editorViews.IsEmpty());
  EXPECT_EQ(CellAt(4)->m_pEditorFrame, nullptr);
  EXPECT_EQ(CellAt(3)->m_pEditorFrame, nullptr);
  EXPECT_EQ(glimret::Windows().m_pActiveEditorView, nullptr);
  ViewCharEditor* again = EditorOnPosition(4);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->m_recordPos, 4);
  EXPECT_EQ(drv->EditorCount(doc), 1);
}

}  // namespace
