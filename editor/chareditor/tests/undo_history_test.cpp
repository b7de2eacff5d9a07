/*
 * Checks the undo history of the character editor against a small reference model that works on
 * plain byte strings. An editor state is flattened into one string, so a single comparison covers
 * the character and its selection box together. The random tests drive the real history and the
 * model with the same operations and compare bytes, index and count as they go. The order within
 * an edit matters: the snapshot is pushed first, then the character changes, then the new bytes
 * are taken. The remaining tests walk fixed sequences whose results can be worked out by hand.
 */
#include "editor/chareditor/undo_history.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "outside/contourcheck/tests/real_fonts.h"
#include "outside/molvar/molvar_edit.h"
#include "platform/core/msgbox.h"

namespace {

using contourcheck::test::FontReader;

// The largest finite float. empty_box puts it in the first element and leaves the others zero.
constexpr float kEmpty = 3.4028235e38f;

// The separator is written before the null test, so a missing block still leaves its mark and the
// bytes of neighbouring blocks cannot run together unnoticed. A null handle and a count of zero
// give the same output.
void append(std::string& out, HGLOBAL h, long long bytes) {
  out += '|';
  if (h == nullptr || bytes <= 0) return;
  const auto* p = static_cast<const char*>(GlobalLock(h));
  // The count comes from the character, the size from the block. Taking the smaller keeps the read
  // inside a block shorter than the count asks for, and leaves out spare bytes at the end of a
  // longer one.
  const long long have = static_cast<long long>(GlobalSize(h));
  if (p != nullptr) out.append(p, static_cast<std::size_t>(bytes < have ? bytes : have));
  GlobalUnlock(h);
}

// Everything of an editor state an undo must bring back: header, lines,
// contour table, point blocks and the selection box.
std::string state_bytes(const ZKCharData& ch, const SelectionBox& box) {
  std::string s(reinterpret_cast<const char*>(ch.m_header), sizeof ch.m_header);
  s.append(reinterpret_cast<const char*>(&ch.m_leftLine), 4);
  s.append(reinterpret_cast<const char*>(&ch.m_rightLine), 4);
  s.append(reinterpret_cast<const char*>(&ch.m_nContours), 4);
  s.append(reinterpret_cast<const char*>(&ch.m_nPoints2), 4);
  // Lengths follow the point count, not the block sizes: 5 points give 10 bytes of kinds and 20
  // bytes each of x, y and selection.
  const long long n = ch.PointCount();
  append(s, ch.m_hContours, static_cast<long long>(ch.m_nContours) * 12);
  append(s, ch.m_hKind, n * 2);
  append(s, ch.m_hX, n * 4);
  append(s, ch.m_hY, n * 4);
  append(s, ch.m_hSelect, n * 4);
  // The second set of point blocks has a count of its own, which is already part of the string
  // above.
  append(s, ch.m_hKind2, ch.m_nPoints2 * 2LL);
  append(s, ch.m_hX2, ch.m_nPoints2 * 4LL);
  append(s, ch.m_hY2, ch.m_nPoints2 * 4LL);
  s.append(reinterpret_cast<const char*>(box.data()), sizeof box);
  return s;
}

// The braces zero the elements that are not set, so two empty boxes give equal bytes.
SelectionBox empty_box() {
  SelectionBox b{};
  b[0] = kEmpty;
  return b;
}

// The history as the rules state it, on state bytes: the reference the
// real history is held to after every step.
struct Model {
  std::vector<std::string> list;
  // Equal to list.size() while the state on screen is not stored in the list; after an undo or
  // redo it is the position of the entry on screen.
  int index = 0;
  // Appends at the end wherever index stands. Entries after index are not cut off, so undone
  // states stay reachable.
  void push(const std::string& s) {
    if (list.size() == 50) {
      list.erase(list.begin());
      --index;
    }
    list.push_back(s);
    index = static_cast<int>(list.size());
  }
  bool undo(std::string& screen) {
    if (index <= 0) return false;
    // The present state is stored first, or redo could not return to it. With S0, S1 stored, index
    // 2 and S2 on screen, the push makes three entries and index 3; the two decrements lead to 1,
    // and S1 is shown.
    if (index == static_cast<int>(list.size())) {
      push(screen);
      --index;
    }
    --index;
    screen = list[static_cast<std::size_t>(index)];
    return true;
  }
  bool redo(std::string& screen) {
    // The last test refuses both at the last entry and when the present state is not stored, where
    // index equals the size.
    if (list.empty() || index >= 50 || index + 1 >= static_cast<int>(list.size())) return false;
    ++index;
    screen = list[static_cast<std::size_t>(index)];
    return true;
  }
};

// An editor's working state: the character, its box and its history.
struct Editor {
  ZKCharData work;
  SelectionBox box = empty_box();
  CharUndoHistory history;
  std::string bytes() const { return state_bytes(work, box); }
};

// One random edit of the character through the outline functions, with a
// new selection box now and then.
void random_edit(Editor& e, std::mt19937& rng) {
  std::uniform_real_distribution<float> d(-40.f, 40.f);
  ZKCharData* ch = &e.work;
  // The counts guard the cases below: a remainder by zero is undefined, so an empty character
  // skips them.
  const int contours = ch->m_nContours;
  const int points = static_cast<int>(ch->PointCount());
  switch (rng() % 10) {
    case 0: Molvar_ShiftChar(ch, d(rng), d(rng)); break;
    case 1: Molvar_MirrorX(ch); break;
    case 2: Molvar_RotateChar(ch, d(rng)); break;
    // With d between -40 and 40 both factors stay between about 0.6 and 1.4, so the outline
    // neither collapses nor flips.
    case 3: Molvar_ScaleChar(ch, 1.0f + d(rng) / 100, 1.0f - d(rng) / 100, 0, 0); break;
    case 4:
      if (contours > 0) {
        Molvar_DeSelectAllPoints(ch);
        Molvar_SelectContour(ch, static_cast<int>(rng() % contours));
        Molvar_ShiftSelectedPoints(ch, d(rng), d(rng));
      }
      break;
    case 5:
      if (contours > 0) Molvar_ChangeSenseOfRotation(ch, static_cast<int>(rng() % contours));
      break;
    case 6:
      if (points > 0) Molvar_ToggolSelectPoint(ch, static_cast<int>(rng() % points));
      break;
    // A closed square of side 50: the fifth point repeats the first.
    case 7: {
      std::int16_t kinds[] = {12, 13, 13, 13, 13};
      const float x0 = d(rng) * 10, y0 = d(rng) * 10;
      float x[] = {x0, x0, x0 + 50, x0 + 50, x0};
      float y[] = {y0, y0 + 50, y0 + 50, y0, y0};
      Molvar_AddContour(ch, kinds, x, y, 5);
      break;
    }
    case 8: Molvar_ItalicCharacter(ch, d(rng) / 4); break;
    // Reached for the remainder 9. Just the box changes here, so a history that restored the
    // character without its box would be caught.
    default:
      e.box = {d(rng), d(rng), d(rng) + 100, d(rng), d(rng) + 100, d(rng) + 100, d(rng), d(rng) + 100};
      break;
  }
}

struct FontCase {
  const char* font;
  std::vector<int> glyphs;  // glyph indexes in the dump
};

// Glyphs that are absent, empty or unreadable are left out without an error as long as one loads.
// The EXPECT macros are used because the fatal ASSERT ones need a function returning void.
std::vector<std::unique_ptr<ZKCharData>> load_glyphs(const FontCase& c) {
  std::vector<std::unique_ptr<ZKCharData>> out;
  std::string why;
  const std::string path = contourcheck::test::be_font(c.font, &why);
  EXPECT_FALSE(path.empty()) << why;
  FontReader r(path, false);
  EXPECT_TRUE(r.is_open()) << path;
  const auto dump = contourcheck::test::load_dump(contourcheck::test::font_dump(c.font));
  for (int i : c.glyphs) {
    for (const auto& g : dump) {
      if (g.index != i || g.points.kinds.empty()) continue;
      auto ch = std::make_unique<ZKCharData>();
      if (r.read(g.number(), *ch) == 0 && ch->PointCount() > 0) out.push_back(std::move(ch));
    }
  }
  EXPECT_FALSE(out.empty()) << c.font;
  return out;
}

// Five and four glyphs: the nine that FailedSnapshotsChangeNothing counts at its end.
const FontCase kFonts[] = {{"lmr10", {30, 60, 75, 80, 100}}, {"DejaVuSans", {36, 68, 72, 82}}};

// Random edit, undo and redo sequences follow the stated rules step by
// step; undoing everything gives the loaded state (or the state 49 back),
// redoing everything the edited one.
TEST(CharUndo, RandomSequencesFollowTheRules) {
  orl::MessageBoxRecorder boxes;
  // A fixed seed, so that a failing sequence can be run again.
  std::mt19937 rng(4711);
  long changed = 0, total = 0;
  for (const FontCase& fc : kFonts) {
    for (const auto& glyph : load_glyphs(fc)) {
      for (int round = 0; round < 3; ++round) {
        Editor e;
        e.work = *glyph;
        Model m;
        std::string screen = e.bytes();
        std::vector<std::string> shown{screen};  // states after each edit, in order
        const int edits = 1 + static_cast<int>(rng() % 200);
        for (int k = 0; k < edits; ++k) {
          // At this point screen still holds the bytes from before the edit, so the model stores
          // the same state as the history.
          ASSERT_TRUE(e.history.PushUndo(e.work, e.box));
          m.push(screen);
          random_edit(e, rng);
          screen = e.bytes();
          // Compared before the new state is appended, so shown.back() is the state before this
          // edit.
          changed += screen != shown.back();
          ++total;
          shown.push_back(screen);
          ASSERT_TRUE(e.history.Modified());
        }
        const std::string edited = screen;
        int undos = 0;
        while (e.history.CanUndo()) {
          ASSERT_TRUE(e.history.Undo(e.work, e.box));
          ASSERT_TRUE(m.undo(screen));
          ASSERT_EQ(e.bytes(), screen) << fc.font << " undo " << undos;
          ++undos;
        }
        EXPECT_FALSE(e.history.Undo(e.work, e.box));
        EXPECT_LE(e.history.Count(), CharUndoHistory::kMaxEntries);
        // One of the 50 places goes to the present state. After 49 edits all 49 can be undone,
        // down to shown[0]; after 120 edits the walk ends at shown[71].
        const int back = edits <= 49 ? edits : 49;
        EXPECT_EQ(undos, back);
        EXPECT_EQ(e.bytes(), shown[static_cast<std::size_t>(edits - back)]) << fc.font << " after " << edits;
        while (e.history.CanRedo()) {
          ASSERT_TRUE(e.history.Redo(e.work, e.box));
          ASSERT_TRUE(m.redo(screen));
          ASSERT_EQ(e.bytes(), screen);
        }
        EXPECT_FALSE(e.history.Redo(e.work, e.box));
        // The first undo stored the edited state as the last entry, which is where redo ends.
        EXPECT_EQ(e.bytes(), edited);

        // Interleaved undos, redos and edits keep to the model.
        for (int k = 0; k < 60; ++k) {
          const unsigned op = rng() % 3;
          if (op == 0) {
            // The return values are compared too, so history and model must refuse at the same
            // moments.
            EXPECT_EQ(e.history.Undo(e.work, e.box), m.undo(screen));
          } else if (op == 1) {
            EXPECT_EQ(e.history.Redo(e.work, e.box), m.redo(screen));
          } else {
            ASSERT_TRUE(e.history.PushUndo(e.work, e.box));
            m.push(screen);
            random_edit(e, rng);
            screen = e.bytes();
          }
          ASSERT_EQ(e.bytes(), screen) << "step " << k;
          ASSERT_EQ(e.history.Index(), m.index);
          ASSERT_EQ(e.history.Count(), static_cast<int>(m.list.size()));
          ASSERT_EQ(e.history.CanUndo(), m.index >= 1);
        }
      }
    }
  }
  // Some edits can leave the bytes as they were, so a fifth of them is tolerated.
  EXPECT_GT(changed, total * 8 / 10);  // the edits really change the character
}

// With allocations failing at random, an edit goes ahead only when its
// snapshot was taken, and a refused undo or redo changes nothing.
TEST(CharUndo, FailedSnapshotsChangeNothing) {
  orl::MessageBoxRecorder boxes;
  std::mt19937 rng(99);
  long refused = 0, glyphs = 0;
  for (const FontCase& fc : kFonts) {
    for (const auto& glyph : load_glyphs(fc)) {
      ++glyphs;
      Editor e;
      e.work = *glyph;
      Model m;
      std::string screen = e.bytes();
      for (int k = 0; k < 200; ++k) {
        // Values 2 and 3 both push, so about half of the steps are edits.
        const unsigned op = rng() % 4;
        orl::winmem::fail_allocations(static_cast<long>(rng() % 12), 1);
        const std::string before = e.bytes();
        const int count = e.history.Count(), index = e.history.Index();
        bool done;
        if (op == 0) {
          done = e.history.Undo(e.work, e.box);
          if (done) m.undo(screen);
        } else if (op == 1) {
          done = e.history.Redo(e.work, e.box);
          if (done) m.redo(screen);
        } else {
          done = e.history.PushUndo(e.work, e.box);
          // Switched off before the edit, so that a failure not yet used up cannot strike the
          // outline functions instead of the snapshot.
          orl::winmem::fail_allocations(0, 0);
          if (done) {
            m.push(screen);
            random_edit(e, rng);
            screen = e.bytes();
          }
        }
        orl::winmem::fail_allocations(0, 0);
        if (!done) {
          // Undo at index 0 and Redo at the end refuse too; either way
          // nothing moved.
          ++refused;
          ASSERT_EQ(e.bytes(), before) << fc.font << " step " << k;
          ASSERT_EQ(e.history.Count(), count);
          ASSERT_EQ(e.history.Index(), index);
        }
        ASSERT_EQ(e.bytes(), screen) << fc.font << " step " << k;
        ASSERT_EQ(e.history.Count(), static_cast<int>(m.list.size()));
        ASSERT_EQ(e.history.Index(), m.index);
        // A snapshot that failed halfway must not remain in the list as a partial entry.
        for (int i = 0; i < e.history.Count(); ++i) ASSERT_TRUE(CharCopyComplete(e.history.Entry(i).Character()));
      }
    }
  }
  EXPECT_EQ(glyphs, 9);
  EXPECT_GT(refused, 50);
  EXPECT_FALSE(boxes.boxes().empty());  // the out-of-memory box was shown
}

// Four hand-made states S0..S3 walk the example of the rules exactly.
TEST(CharUndo, UndoneStatesStayInTheHistory) {
  Editor e;
  // The character stays the same throughout; a single box element carries the number of the state.
  auto state = [&](float x) {
    e.box = empty_box();
    e.box[1] = x;  // the box tells the states apart
    return e.bytes();
  };
  const std::string s0 = state(0);
  ASSERT_TRUE(e.history.PushUndo(e.work, e.box));
  const std::string s1 = state(1);
  ASSERT_TRUE(e.history.PushUndo(e.work, e.box));
  const std::string s2 = state(2);
  EXPECT_EQ(e.history.Count(), 2);
  EXPECT_EQ(e.history.Index(), 2);
  ASSERT_TRUE(e.history.Undo(e.work, e.box));
  EXPECT_EQ(e.bytes(), s1);
  // Three, because the undo stored S2 before it stepped back to S1.
  EXPECT_EQ(e.history.Count(), 3);
  EXPECT_EQ(e.history.Index(), 1);
  ASSERT_TRUE(e.history.PushUndo(e.work, e.box));
  const std::string s3 = state(3);
  // The push from the middle kept S2: the list is now S0, S1, S2, S1.
  EXPECT_EQ(e.history.Count(), 4);
  EXPECT_EQ(e.history.Index(), 4);
  std::vector<std::string> walk;
  while (e.history.Undo(e.work, e.box)) walk.push_back(e.bytes());
  // The first undo appends S3 as the fifth entry, then the index goes 3, 2, 1, 0.
  EXPECT_EQ(walk, (std::vector<std::string>{s1, s2, s1, s0}));
  // Redo comes back up to the state stored by the first of these undos.
  std::vector<std::string> up;
  while (e.history.Redo(e.work, e.box)) up.push_back(e.bytes());
  EXPECT_EQ(up, (std::vector<std::string>{s1, s2, s1, s3}));
  EXPECT_EQ(e.box[1], 3.0f);  // the box comes back with its state
}

TEST(CharUndo, UndoCharEditingAsksAndReloads) {
  Editor e;
  ASSERT_TRUE(e.history.PushUndo(e.work, e.box));
  e.work.m_leftLine = 7;
  int reads = 0;
  // Counts its calls, so the test can tell that nothing is read until the question is answered
  // with Yes.
  auto reload = [&](ZKCharData& ch) {
    ++reads;
    ch.m_leftLine = 42;
    std::uint16_t* h = ch.m_header;
    h[ZKCharData::kPointCount] = 0;
    return true;
  };
  {
    orl::MessageBoxRecorder no({IDNO});
    EXPECT_FALSE(e.history.UndoCharEditing(e.work, reload));
    ASSERT_EQ(no.boxes().size(), 1u);
    EXPECT_EQ(no.boxes()[0].text, "Do you want to reload the original data?");
    EXPECT_EQ(no.boxes()[0].type & MB_TYPEMASK, MB_YESNO);
  }
  EXPECT_EQ(reads, 0);
  EXPECT_TRUE(e.history.CanUndo());
  EXPECT_TRUE(e.history.Modified());
  EXPECT_EQ(e.work.m_leftLine, 7);
  {
    orl::MessageBoxRecorder yes({IDYES});
    auto failing = [&](ZKCharData&) { return false; };
    EXPECT_FALSE(e.history.UndoCharEditing(e.work, failing));  // a failed read keeps everything
    EXPECT_TRUE(e.history.CanUndo());
    EXPECT_EQ(e.work.m_leftLine, 7);
  }
  {
    orl::MessageBoxRecorder yes({IDYES});
    EXPECT_TRUE(e.history.UndoCharEditing(e.work, reload));
  }
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(e.work.m_leftLine, 42);
  // After a successful reload the history is empty, so the edits before it can no longer be
  // brought back.
  EXPECT_FALSE(e.history.CanUndo());
  EXPECT_FALSE(e.history.CanRedo());
  EXPECT_EQ(e.history.Count(), 0);
  EXPECT_FALSE(e.history.Modified());
}

// The fiftieth snapshot drops the oldest; the present state then takes
// the fiftieth place, so Undo reaches 49 steps back.
TEST(CharUndo, ListKeepsFiftyEntries) {
  Editor e;
  for (int k = 0; k < 60; ++k) {
    ASSERT_TRUE(e.history.PushUndo(e.work, e.box));
    e.work.m_leftLine = k + 1;
    EXPECT_LE(e.history.Count(), 50);
  }
  EXPECT_EQ(e.history.Count(), 50);
  // From the second push on, push k stores the value k. Sixty pushes end with 59, and the ten
  // oldest are gone, so the first entry holds 10.
  EXPECT_EQ(e.history.Entry(0).Character().m_leftLine, 10);
  ASSERT_TRUE(e.history.Undo(e.work, e.box));
  // This undo stores 60 as well and thereby drops 10; the list now runs from 11 to 60.
  EXPECT_EQ(e.work.m_leftLine, 59);
  ASSERT_TRUE(e.history.Redo(e.work, e.box));  // undo then redo: back where it was
  EXPECT_EQ(e.work.m_leftLine, 60);
  // The condition does the undoing; the loop ends at the first refusal.
  while (e.history.Undo(e.work, e.box)) {
  }
  EXPECT_EQ(e.work.m_leftLine, 11);  // 49 back from 60
  EXPECT_FALSE(e.history.Undo(e.work, e.box));
}

}  // namespace
