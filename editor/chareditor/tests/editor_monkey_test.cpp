// Random mouse and key input on real editors of lmr10 glyphs: every tool,
// random modifiers and held keys, with fixed seeds. After every event the
// working character must be well formed; an episode of at most 49 changes
// undone to the end gives back the points the editor loaded. Message boxes
// the tools ask are answered at random by the recorder, so nothing blocks.
#include <gtest/gtest.h>

#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "editor/app/glimret_app.h"
#include "editor/chareditor/editor_ids.h"
#include "editor/chareditor/tests/editor_driver.h"
#include "editor/chareditor/view_tools.h"
#include "memory/haspin/haspin.h"
#include "outside/molvar/molvar_edit.h"
#include "platform/core/msgbox.h"
#include "platform/core/winmem.h"
#include "platform/gui/harness.h"

namespace chared {
// Takes a zero-based palette index, not a tool id: the test passes tool - 600, so tool 606 becomes
// index 6.
void SetPaletteTool(int index);
}  // namespace chared

namespace {

using chared::test::EditorDriver;

// Why the character is not well formed, or "".
std::string Malformed(const ZKCharData& ch) {
  // The order of the checks matters: handles and block sizes are proved before the contour table
  // and the kinds are read. Of the coordinates, just the block sizes are checked, not the values.
  const unsigned n = ch.PointCount();
  const int contours = ch.m_nContours;
  if (contours < 0 || (contours > 0 && ch.m_hContours == nullptr)) return "contour count without a table";
  if (n > 0 && (!ch.m_hKind || !ch.m_hX || !ch.m_hY)) return "points without blocks";
  // A kind takes 2 bytes and each coordinate 4, so 10 points need at least 20, 40 and 40 bytes.
  // Larger blocks are accepted.
  if (n > 0 && (GlobalSize(ch.m_hKind) < n * 2 || GlobalSize(ch.m_hX) < n * 4 || GlobalSize(ch.m_hY) < n * 4))
    return "point blocks shorter than the point count";
  if (contours > 0 && GlobalSize(ch.m_hContours) < static_cast<std::size_t>(contours) * sizeof(ContourEntry))
    return "contour table shorter than the contour count";
  // Returns before any locking, because a character without points may have null handles.
  if (n == 0) return contours == 0 ? "" : "contours without points";
  HandleClass hc(ch.m_hContours, 1), hk(ch.m_hKind, 1);
  const auto* table = static_cast<const ContourEntry*>(hc.Lock());
  const auto* kind = static_cast<const std::int16_t*>(hk.Lock());
  if (!table || !kind) return "blocks cannot be locked";
  unsigned sum = 0;
  for (int c = 0; c < contours; ++c) {
    if (table[c].points == 0) return "empty contour " + std::to_string(c);
    // Guards the read of kind[sum] below. With 8 points and contours of 5, 3 and 2, sum is 0, 5,
    // then 8, and the third contour is reported here instead of being read past the end.
    if (sum >= n) return "contour table beyond the points";
    if (kind[sum] != 12) return "contour " + std::to_string(c) + " does not start with 12";
    sum += table[c].points;
  }
  // Catches a table that is too short as well: one contour of 5 for 8 points gives "holds 5 of 8
  // points".
  if (sum != n) return "contour table holds " + std::to_string(sum) + " of " + std::to_string(n) + " points";
  return "";
}

// Equality is exact, float by float, so an undo that brings a point back only nearly fails the
// test.
struct Snapshot {
  std::vector<float> x, y;
  std::vector<std::int16_t> k;
  bool operator==(const Snapshot&) const = default;
};

Snapshot Take(ViewCharEditor* ed) {
  Snapshot s;
  for (int i = 0; i < static_cast<int>(ed->m_workChar.PointCount()); ++i) {
    float x = 0, y = 0;
    std::int16_t k = 0;
    Molvar_GetZKPoint(&ed->m_workChar, &x, &y, &k, i);
    s.x.push_back(x), s.y.push_back(y), s.k.push_back(k);
  }
  return s;
}

// Ids 612 and 624 to 626 are not in the draw.
const int kTools[] = {600, 601, 602, 603, 604, 605, 606, 607, 608, 609, 610, 611, 613,
                      614, 615, 616, 617, 618, 619, 620, 621, 622, 623, 627};
const UINT kKeys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_DELETE, VK_TAB, VK_ESCAPE, VK_SPACE};
const UINT kHeld[] = {VK_SHIFT, VK_CONTROL, VK_MENU, VK_SPACE};

// For these tools the rest of the gesture must be queued before the press, because the press may
// run its own event loop until the button is released.
bool Modal(int tool) { return tool == 601 || tool == 614 || tool == 621 || tool == 622; }

class EditorMonkey : public ::testing::TestWithParam<unsigned> {};

TEST_P(EditorMonkey, RandomInputKeepsTheCharacterWellFormed) {
  const unsigned seed = GetParam();
  std::mt19937 rng(seed);
  // Returns 0 to n - 1, and n must not be 0. The generator's sequence is fixed by the C++
  // standard, so a seed can be replayed; adding or removing one call shifts the choices after it.
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  EditorDriver drv;
  const std::string font = drv.CopyOf(chared::test::Lmr10(), "monkey_" + std::to_string(seed) + ".be");
  CGlimretDoc* doc = drv.OpenFont(font);
  ASSERT_NE(doc, nullptr);
  // These settings are process-wide, so they are set here instead of relying on what an earlier
  // test left.
  glimret::Settings().m_currentDisplay.iSensitiveOfSelection = 5;
  glimret::Settings().m_currentDisplay.fZoomFactor = 2.0f;
  glimret::Settings().m_currentDisplay.iDisconnectorOverlap = 5;
  orl::MessageBoxRecorder boxes;
  const char glyphs[] = {'a', 'g', 'R', '&', 'o', 'x', 'B', 'e'};
  int events = 0, restored = 0, changes = 0;
  for (int episode = 0; episode < 10; ++episode) {
    ViewCharEditor* ed = drv.OpenEditor(doc, glyphs[pick(8)]);
    ASSERT_NE(ed, nullptr);
    // Each episode starts from the character as the font holds it.
    if (ed->CanUndo() || ed->IsModified()) {
      orl::MessageBoxRecorder yes({IDYES});
      ed->OnUndoCharEditing();
    }
    chared::SetPaletteTool(0);
    const int zoom0 = ed->m_display->m_zoom;
    // Taken after the reset above, so this is the state that undoing the whole episode must reach.
    const Snapshot loaded = Take(ed);
    ASSERT_EQ(Malformed(ed->m_workChar), "");
    std::vector<UINT> held;
    // 60 to 99 steps, so ten complete episodes give at least 600 events, above the 500 demanded at
    // the end.
    const int steps = 60 + pick(40);
    for (int step = 0; step < steps; ++step) {
      // A step can raise more than one question, so several answers are queued ahead of it.
      for (int i = 0; i < 3; ++i) boxes.push_answer(pick(2) ? IDYES : IDNO);
      // 0 picks a tool, 1 taps a key, 2 toggles a held key, and 3 to 9 make a gesture, so about
      // seven steps in ten are mouse input.
      int what = pick(10);
      // Keys with Alt held are the window system's (Alt+Space opens the
      // system menu): with Alt down only the mouse and Alt itself.
      const bool altHeld = std::find(held.begin(), held.end(), UINT(VK_MENU)) != held.end();
      if (altHeld && what == 1) what = 3;
      std::ostringstream where;
      if (what == 0) {
        const int tool = kTools[pick(static_cast<int>(std::size(kTools)))];
        // The palette and the editor are both told about the tool, so that they agree on which one
        // is current.
        chared::SetPaletteTool(tool - 600);
        ed->PrepareTool(tool);
        if (tool != 606) ed->ResetMeasureTool();
        where << "tool " << tool;
      } else if (what == 1) {
        const UINT k = kKeys[pick(static_cast<int>(std::size(kKeys)))];
        drv.Key(ed, k);
        where << "key " << k;
      } else if (what == 2) {
        // With Alt down the choice is Alt itself, which is in the held list, so this step releases
        // it.
        const UINT k = altHeld ? UINT(VK_MENU) : kHeld[pick(static_cast<int>(std::size(kHeld)))];
        if (std::find(held.begin(), held.end(), k) == held.end()) {
          drv.HoldKey(ed, k);
          held.push_back(k);
        } else {
          drv.ReleaseKey(ed, k);
          held.erase(std::find(held.begin(), held.end(), k));
        }
        where << "hold " << k;
      } else {
        // A gesture: press, a few moves, release; at a point of the
        // character or anywhere around the glyph.
        auto position = [&]() -> std::pair<float, float> {
          // The count is read anew on each call because gestures add and delete points. Half the
          // draws fall within 3 units of an existing point; the others span -150 to 749 in x and
          // -250 to 749 in y.
          const int n = static_cast<int>(ed->m_workChar.PointCount());
          if (n > 0 && pick(2) == 0) {
            float x = 0, y = 0;
            std::int16_t k = 0;
            Molvar_GetZKPoint(&ed->m_workChar, &x, &y, &k, pick(n));
            return {x + static_cast<float>(pick(7) - 3), y + static_cast<float>(pick(7) - 3)};
          }
          return {static_cast<float>(pick(900) - 150), static_cast<float>(pick(1000) - 250)};
        };
        const UINT mods = (pick(4) == 0 ? MK_SHIFT : 0) | (pick(5) == 0 ? MK_CONTROL : 0);
        const auto [px, py] = position();
        const int moves = pick(5);
        std::vector<std::pair<float, float>> path;
        // The whole path is drawn before the press, so its points refer to the outline as it was
        // before this gesture changed it.
        for (int m = 0; m < moves; ++m) path.push_back(position());
        // With moves, two gestures in three end where the last move went; the others jump to a new
        // point for the release.
        const auto end = moves > 0 && pick(3) ? path.back() : position();
        where << "gesture tool " << ed->GetCurrentTool() << " at " << px << "," << py << " mods " << mods;
        if (Modal(ed->GetCurrentTool())) {
          // The timer fires as soon as an event loop runs, whether inside the press or in the pump
          // after it. Path, end and modifiers are copied into the lambda. An ASSERT in there would
          // leave just the lambda, so the character is checked after the step instead.
          QTimer::singleShot(0, [&drv, ed, path, end, mods] {
            for (const auto& p : path) drv.Move(ed, p.first, p.second, mods);
            drv.Release(ed, end.first, end.second, mods);
          });
          drv.Press(ed, px, py, mods);
          orl::gui::test::Pump();
        } else {
          drv.Press(ed, px, py, mods);
          for (const auto& p : path) {
            drv.Move(ed, p.first, p.second, mods);
            ASSERT_EQ(Malformed(ed->m_workChar), "") << "seed " << seed << " " << where.str() << " (move)";
          }
          drv.Release(ed, end.first, end.second, mods);
        }
        // A hover now and then (pen highlights, measurement snaps).
        if (pick(2)) {
          const auto [hx, hy] = position();
          // No flags are passed, but keys still held are added by the driver.
          drv.Move(ed, hx, hy);
        }
      }
      ++events;
      ASSERT_EQ(Malformed(ed->m_workChar), "") << "seed " << seed << " episode " << episode << " " << where.str();
      // Keep the view near its first zoom, so the gestures stay on the glyph.
      if (ed->m_display->m_zoom > zoom0 * 16 || ed->m_display->m_zoom < zoom0 / 16) ed->SetZoom(zoom0);
    }
    // The driver's held keys outlive the episode and even the driver, so a key left down would
    // leak into the next test.
    for (UINT k : held) drv.ReleaseKey(ed, k);
    chared::SetPaletteTool(0);
    changes += ed->UndoHistory().Count();
    if (ed->UndoHistory().Count() <= 49) {
      // The limit of 60 lies above the 49 changes allowed here, so it stops just a CanUndo that
      // never turns false, which the check after the loop then reports.
      for (int guard = 0; ed->CanUndo() && guard < 60; ++guard) {
        ed->OnEditUndo();
        ASSERT_EQ(Malformed(ed->m_workChar), "") << "seed " << seed << " undo";
      }
      EXPECT_FALSE(ed->CanUndo());
      EXPECT_TRUE(Take(ed) == loaded) << "seed " << seed << " episode " << episode << ": undo did not restore";
      ++restored;
    }
  }
  std::printf("seed %u: %d events, %d undo snapshots, %d episodes undone\n", seed, events, changes, restored);
  // The input reached the tools: it changed characters and was undone.
  EXPECT_GT(events, 500);
  // Low bounds that catch a run in which events were sent but the tools did nothing, when the
  // other checks would pass without testing much.
  EXPECT_GT(changes, 20);
  EXPECT_GT(restored, 0);
}

// Each seed runs as a test of its own, with a new driver and a font copy named after the seed.
INSTANTIATE_TEST_SUITE_P(Seeds, EditorMonkey, ::testing::Values(1u, 7u, 49u));

}  // namespace
