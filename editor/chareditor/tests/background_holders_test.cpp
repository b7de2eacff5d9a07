// Background holders: scale once, placement by mode, reload on the next
// character, the background commands' state, and unit 18 free afterwards.
#include "editor/chareditor/background_holders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "memory/haspin/haspin_data.h"
#include "outside/contourcheck/tests/real_fonts.h"
#include "outside/drusk/drusk.h"
#include "outside/molvar/molvar_edit.h"
#include "outside/outlinegeom/charedit.h"
#include "platform/core/winmem.h"

namespace {

using namespace chared;

// A character with given header words and lines (no points needed for the
// shift rules).
ZKCharData Header(int xmin, int xmax, int lsb, int rsb, int left, int right) {
  ZKCharData c;
  // The words are unsigned, so a negative value wraps: -30 is stored as 65506 and comes out as -30
  // again only when it is read as a signed word.
  c.m_header[ZKCharData::kXMin] = static_cast<std::uint16_t>(xmin);
  c.m_header[ZKCharData::kXMax] = static_cast<std::uint16_t>(xmax);
  c.m_header[ZKCharData::kLeftSideBearing] = static_cast<std::uint16_t>(lsb);
  c.m_header[ZKCharData::kRightSideBearing] = static_cast<std::uint16_t>(rsb);
  c.m_leftLine = left, c.m_rightLine = right;
  return c;
}

// A null slot means no file is held on the background unit. The tests ask this after reads that
// succeed and after reads that fail, since an entry left behind would keep the unit occupied for
// the next read.
bool UnitFree() { return fp_rwsrwb[kBackgroundUnit] == nullptr; }

TEST(BackgroundPlacement, ShiftOfEachModeFromTheHeaders) {
  // The lines agree with the header words: the left line is x minimum less left bearing (-30 - 20
  // = -50) and the right line is x maximum plus right bearing (501 + 7 = 508). W follows the same
  // rule with 60 and 360.
  const ZKCharData B = Header(-30, 501, 20, 7, -50, 508);
  const ZKCharData W = Header(100, 300, 40, 60, 60, 360);
  // Each shift is the background's reference position less the working character's, so subtracting
  // it from the background lines the two up. Mode 0 gives -50 - 60 = -110 and mode 1 gives 508 -
  // 360 = 148. Modes from 10 up mark a background already placed and give 0.
  struct Case { int mode; double d; } cases[] = {
      {0, (-30 - 20) - (100 - 40)}, {1, (7 + 501) - (60 + 300)},
      {2, (-30 + 501) / 2.0 - 200.0},  // 235.5 - 200: a half unit kept
      {3, -30 - 100}, {4, 501 - 300},
      {10, 0}, {12, 0}, {14, 0}, {15, 0}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(OutlinePlacementShift(c.mode, B, W), c.d) << "mode " << c.mode;
}

TEST(BackgroundPlacement, BodyScaleCountsABodyOfZeroAsAThousand) {
  // The scale is document body over background body, so 1000 over 2000 gives 0.5. A body of 0 is
  // replaced by 1000 before the division, which gives 15000 / 1000 = 15.
  struct Case { int doc, bg; float s; } cases[] = {{15000, 1000, 15.0f}, {15000, 0, 15.0f}, {1000, 2000, 0.5f},
                                                   {1000, 1000, 1.0f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(BodyScale(c.doc, c.bg), c.s) << c.doc << "/" << c.bg;
}

TEST(BackgroundPlacement, SCShiftOfEachModeAtTheDocumentBody) {
  CSCBackgroundChar sc;
  const std::uint16_t body = 1000;
  // The body is a two-byte word at byte 120, which is word 60, the same place the outline fonts'
  // headers keep theirs.
  std::memcpy(sc.m_scHeader + 120, &body, 2);
  // The x minimum byte field holds one more than the coordinate, while the x maximum is used as
  // stored. Mode 2 therefore takes the middle (10 + 410) / 2 = 210.
  sc.m_char.SetField(SCCharData::kXMinByte, 11);  // x minimum 10
  sc.m_char.SetField(SCCharData::kXMaxByte, 410);
  sc.m_char.SetField(SCCharData::kLsbByte, 10);
  sc.m_char.SetField(SCCharData::kRsbByte, 30);
  const ZKCharData W = Header(1000, 4000, 500, 600, 500, 4600);
  // SC values are in background units and are multiplied by 15000 / 1000 = 15 before W's are
  // subtracted. Mode 1 gives 441 * 15 - 4600 = 2015, and mode 4 gives 6150 - 4000 = 2150. A mode
  // outside the list, here 7, shifts nothing.
  struct Case { int mode; double d; } cases[] = {
      {0, (10 - 10) * 15.0 - 500}, {1, (30 + 410 + 1) * 15.0 - 4600}, {2, 210 * 15.0 - 2500},
      {3, 10 * 15.0 - 1000}, {4, 410 * 15.0 - 4000}, {7, 0}};
  for (const Case& c : cases) {
    sc.m_nAlignMode = c.mode;
    EXPECT_DOUBLE_EQ(SCPlacementShift(sc, W, 15000), c.d) << "mode " << c.mode;
  }
  std::memset(sc.m_scHeader + 120, 0, 2);  // body 0 counts as 1000
  sc.m_nAlignMode = 3;
  EXPECT_DOUBLE_EQ(SCPlacementShift(sc, W, 15000), 10 * 15.0 - 1000);
}

// The lmr10 fonts of the contour-check tests.
struct Fonts {
  // An empty path means that the font could not be had; the tests assert on this before they use
  // one.
  std::string zk, be, sc;
  Fonts() {
    std::string why;
    zk = contourcheck::test::zk_font("lmr10", &why);
    be = contourcheck::test::be_font("lmr10", &why);
    if (!be.empty()) {
      sc = contourcheck::test::ScratchFonts::get().file("lmr10-bg.sc");
      int count = 0;
      // A conversion that reports an error or writes no characters counts as no font, so the path
      // is cleared. The SC font is made from the BE font, so it stays empty when that one is
      // missing.
      if (drusk::SCFromBE(be, sc, 8, 61, &count) != 0 || count == 0) sc.clear();
    }
  }
  static const Fonts& get() {
    // Built at the first call and then shared, so the fonts are prepared once for all tests of the
    // run.
    static Fonts f;
    return f;
  }
};

// Copies the coordinates out of the locked memory blocks, so a snapshot stays valid while the
// character is scaled, shifted or replaced. If either block can't be locked, the result is empty.
std::vector<std::pair<float, float>> Points(const ZKCharData& c) {
  std::vector<std::pair<float, float>> p;
  const int n = static_cast<int>(c.PointCount());
  auto* x = static_cast<const float*>(GlobalLock(c.m_hX));
  auto* y = static_cast<const float*>(GlobalLock(c.m_hY));
  for (int i = 0; x && y && i < n; ++i) p.emplace_back(x[i], y[i]);
  GlobalUnlock(c.m_hX), GlobalUnlock(c.m_hY);
  return p;
}

// A ZK background of body 1000 in a 15000 document: scaled by 15 once, then
// placed by its mode; a repaint moves nothing.
TEST(BackgroundPlacement, ZKBackgroundIsScaledOnceAndPlacedByEachMode) {
  const Fonts& f = Fonts::get();
  ASSERT_FALSE(f.zk.empty());
  ZKCharData original;
  std::uint16_t header[kFontHeaderWords];
  ASSERT_TRUE(ReadOutlineBackground(f.zk, kFormatZK, 'A', &original, header));
  EXPECT_TRUE(UnitFree());
  ASSERT_GT(original.PointCount(), 3u);
  const int bgBody = header[60] == 0 ? 1000 : header[60];
  // Chosen from the font's own body so that the scale is exactly 15, whatever that body is.
  const int docBody = 15 * bgBody;
  ZKCharData W;
  ASSERT_TRUE(ReadOutlineBackground(f.zk, kFormatZK, 'H', &W, nullptr));
  Molvar_ScaleChar(&W, 15, 15, 0, 0);
  // The lines take the same factor as the points, and the side bearings are worked out after both;
  // otherwise the references of modes 0 and 1 would belong to a different size than the outline.
  W.m_leftLine *= 15, W.m_rightLine *= 15;
  outlinegeom::update_side_bearings(W);
  for (int mode = 0; mode <= 4; ++mode) {
    CZKBackgroundChar bg;
    // Each mode starts from the unscaled character. The comparison below reads `original` again,
    // so placing the copy must leave its points alone.
    bg.m_char = original;
    bg.m_fXScale = bg.m_fYScale = BodyScale(docBody, header[60]);
    bg.m_nAlignMode = mode;
    const double d = PlaceOutlineBackground(bg, W);
    // Adding 10 records that the background is placed while keeping the chosen mode, and the scale
    // returns to 1 because the points themselves now carry it.
    EXPECT_EQ(bg.m_nAlignMode, mode + 10);
    EXPECT_EQ(bg.m_fXScale, 1.0f);
    const auto before = Points(original), after = Points(bg.m_char);
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
      // The returned shift is subtracted after scaling, and from x only. The tolerance grows with
      // the unscaled coordinate: for x = 100 it is 2 + 0.5 = 2.5 units around 1500 - d.
      EXPECT_NEAR(after[i].first, before[i].first * 15 - d, 0.02 * std::fabs(before[i].first) + 0.5) << i;
      EXPECT_NEAR(after[i].second, before[i].second * 15, 0.02 * std::fabs(before[i].second) + 0.5) << i;
    }
    const ZKCharData& B = bg.m_char;
    // The side bearings follow the scaled lines within a unit.
    EXPECT_NEAR(B.SignedWord(ZKCharData::kLeftSideBearing), original.SignedWord(ZKCharData::kLeftSideBearing) * 15, 15);
    auto mid = [](const ZKCharData& c) { return (c.SignedWord(ZKCharData::kXMin) + c.SignedWord(ZKCharData::kXMax)) / 2.0; };
    switch (mode) {
      case 0: EXPECT_NEAR(B.m_leftLine, W.m_leftLine, 1.0); break;
      case 1: EXPECT_NEAR(B.m_rightLine, W.m_rightLine, 1.0); break;
      case 2: EXPECT_NEAR(mid(B), mid(W), 1.0); break;
      case 3: EXPECT_NEAR(B.SignedWord(ZKCharData::kXMin), W.SignedWord(ZKCharData::kXMin), 1.0); break;
      case 4: EXPECT_NEAR(B.SignedWord(ZKCharData::kXMax), W.SignedWord(ZKCharData::kXMax), 1.0); break;
    }
    const auto placed = Points(bg.m_char);
    EXPECT_EQ(PlaceOutlineBackground(bg, W), 0.0);  // mode >= 10: placed once
    EXPECT_EQ(Points(bg.m_char), placed);
    // After a save the mode drops below 10: placing again moves (almost) nothing.
    bg.m_nAlignMode -= 10;
    // The scale is now 1 and the references already coincide, so the newly computed shift is only
    // what rounding left over.
    EXPECT_NEAR(PlaceOutlineBackground(bg, W), 0.0, 1.0);
  }
}

TEST(BackgroundReload, NextCharacterReloadsAndAMissingNumberKeepsTheOld) {
  const Fonts& f = Fonts::get();
  ASSERT_FALSE(f.zk.empty());
  ASSERT_FALSE(f.be.empty());
  ASSERT_FALSE(f.sc.empty());
  BackgroundSet set;
  // The headers are kept because the expected scales after the reload are worked out from the
  // bodies in word 60.
  std::uint16_t zkHeader[kFontHeaderWords], beHeader[kFontHeaderWords];
  ASSERT_TRUE(ReadOutlineBackground(f.zk, kFormatZK, 'A', &set.m_zkBackground.m_char, zkHeader));
  ASSERT_TRUE(ReadOutlineBackground(f.be, kFormatBE, 'A', &set.m_beBackground.m_char, beHeader));
  ASSERT_TRUE(ReadSCBackground(f.sc, 'A', &set.m_scBackground.m_char, set.m_scBackground.m_scHeader));
  // A reload reads the new character from the file named here, so each holder needs its path as
  // well as its shown flag.
  set.m_zkBackground.m_strFontFile = f.zk, set.m_beBackground.m_strFontFile = f.be;
  set.m_scBackground.m_strFontFile = f.sc;
  set.m_zkBackground.m_bShown = set.m_beBackground.m_bShown = set.m_scBackground.m_bShown = 1;
  // One outline background already placed (12) and one still waiting (3), to show that a reload
  // takes off the 10 only where it was added.
  set.m_zkBackground.m_nAlignMode = 12, set.m_beBackground.m_nAlignMode = 3, set.m_scBackground.m_nAlignMode = 1;
  const int docBody = 15000;

  set.ReloadBackgrounds('B', docBody);
  EXPECT_TRUE(UnitFree());
  EXPECT_EQ(set.m_zkBackground.Number(), 'B');
  EXPECT_EQ(set.m_beBackground.Number(), 'B');
  EXPECT_EQ(set.m_scBackground.Number(), 'B');
  EXPECT_EQ(set.m_zkBackground.m_nAlignMode, 2);  // placed again at the next paint
  EXPECT_EQ(set.m_beBackground.m_nAlignMode, 3);
  EXPECT_EQ(set.m_scBackground.m_nAlignMode, 1);  // SC: mode and scales untouched
  EXPECT_FLOAT_EQ(set.m_zkBackground.m_fXScale, BodyScale(docBody, zkHeader[60]));
  EXPECT_FLOAT_EQ(set.m_beBackground.m_fYScale, BodyScale(docBody, beHeader[60]));
  // Every point of a reloaded background is selected.
  EXPECT_TRUE(Molvar_IsPointSelected(&set.m_zkBackground.m_char, 0));

  // A number the fonts lack, a font that is gone: the old characters stay.
  const auto kept = Points(set.m_zkBackground.m_char);
  set.ReloadBackgrounds(9999, docBody);
  EXPECT_EQ(set.m_zkBackground.Number(), 'B');
  EXPECT_EQ(set.m_scBackground.Number(), 'B');
  EXPECT_EQ(Points(set.m_zkBackground.m_char), kept);
  set.m_zkBackground.m_strFontFile = "/nonexistent/x.zk";
  set.m_scBackground.m_strFontFile = "/nonexistent/x.sc";
  set.ReloadBackgrounds('C', docBody);
  EXPECT_EQ(set.m_zkBackground.Number(), 'B');
  EXPECT_EQ(set.m_scBackground.Number(), 'B');
  // The three holders reload independently: BE still has a good path and moves on to 'C' while the
  // other two keep 'B'.
  EXPECT_EQ(set.m_beBackground.Number(), 'C');
  EXPECT_TRUE(UnitFree());

  // A hidden background is not reloaded.
  set.m_beBackground.m_bShown = 0;
  set.ReloadBackgrounds('D', docBody);
  EXPECT_EQ(set.m_beBackground.Number(), 'C');
}

TEST(BackgroundCommands, SelectionResetsThePlacementAndAppendsALayer) {
  BackgroundSet set;
  std::string zkFile, scFile, beFile;
  int format = 0;
  // The settings are reached through pointers, so a selection writes straight into these local
  // variables.
  BackgroundSettingsRef settings{&zkFile, &scFile, &beFile, &format};
  ZKCharData ch = Header(0, 100, 0, 0, 0, 0);
  ch.m_header[ZKCharData::kCharNumber] = 65;
  std::uint16_t header[kFontHeaderWords] = {};
  header[60] = 1000;
  SCCharData sc;
  std::uint8_t scHeader[kSCHeaderBytes] = {};
  set.m_zkBackground.m_nAlignMode = 12;
  set.ApplySelection(kFormatZI, ch, header, sc, scHeader, "/f/a.ZI", 15000, settings);
  // The new character has not been placed, so 12 goes back to 2 and the next placement scales and
  // shifts it.
  EXPECT_EQ(set.m_zkBackground.m_nAlignMode, 2);
  EXPECT_FLOAT_EQ(set.m_zkBackground.m_fXScale, 15.0f);
  EXPECT_EQ(set.m_zkBackground.m_bShown, 1);
  EXPECT_EQ(zkFile, "/f/a.ZI");
  EXPECT_EQ(format, kFormatZI);
  ASSERT_EQ(set.m_bgLayers.size(), 1u);
  // Layers are held through a common base, and the cast shows that a ZI selection is stored as a
  // ZK background, in the holder and in the layer alike.
  auto* layer = dynamic_cast<CZKBackgroundChar*>(set.m_bgLayers[0].get());
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->Number(), 65);
  EXPECT_EQ(layer->m_strFontFile, "/f/a.ZI");
  header[60] = 0;  // body 0 counts as 1000
  set.ApplySelection(kFormatBE, ch, header, sc, scHeader, "/f/b.be", 15000, settings);
  EXPECT_FLOAT_EQ(set.m_beBackground.m_fXScale, 15.0f);
  EXPECT_EQ(beFile, "/f/b.be");
  set.ApplySelection(kFormatSC, ch, header, sc, scHeader, "/f/c.sc", 15000, settings);
  EXPECT_EQ(scFile, "/f/c.sc");
  EXPECT_EQ(format, kFormatSC);
  EXPECT_EQ(set.m_bgLayers.size(), 3u);
  set.ApplySelection(7, ch, header, sc, scHeader, "/f/d", 15000, settings);  // unknown format: nothing
  EXPECT_EQ(set.m_bgLayers.size(), 3u);
  EXPECT_EQ(format, kFormatSC);
}

TEST(BackgroundCommands, ShowValuesAndCtrlBToggle) {
  BackgroundSet set;
  // Toggling needs a character number other than 0, so both backgrounds get one although neither
  // has any points.
  set.m_zkBackground.m_char.m_header[ZKCharData::kCharNumber] = 65;
  set.m_scBackground.m_char.SetField(SCCharData::kNumberByte, 65);
  // The dialog's OK: ZK and SC shown together.
  set.ApplyShowValues({0, 1, 1, 0, 1});
  EXPECT_EQ(set.m_bgKind, kKindZK);
  EXPECT_EQ(set.m_scWithOthers, 1);
  EXPECT_EQ(set.m_zkBackground.m_bMarksShown, 1);
  set.ToggleBackgrounds();  // hides both
  EXPECT_EQ(set.m_zkBackground.m_bShown, 0);
  EXPECT_EQ(set.m_scBackground.m_bShown, 0);
  set.ToggleBackgrounds();  // both again: SC went with ZK in the dialog
  EXPECT_EQ(set.m_zkBackground.m_bShown, 1);
  EXPECT_EQ(set.m_scBackground.m_bShown, 1);
  // With the third value 0, SC no longer goes along with ZK, so the two toggles below bring back
  // ZK alone.
  set.ApplyShowValues({0, 1, 0, 0, 0});
  set.ToggleBackgrounds();
  set.ToggleBackgrounds();
  EXPECT_EQ(set.m_zkBackground.m_bShown, 1);
  EXPECT_EQ(set.m_scBackground.m_bShown, 0);
  // Neither ZK nor BE: only SC toggles, and only with a number.
  set.ApplyShowValues({0, 0, 0, 0, 0});
  EXPECT_EQ(set.m_bgKind, kKindNone);
  set.ToggleBackgrounds();
  EXPECT_EQ(set.m_scBackground.m_bShown, 1);
  set.ToggleBackgrounds();
  EXPECT_EQ(set.m_scBackground.m_bShown, 0);
  // Number 0 stands for no character, so the toggle leaves SC hidden.
  set.m_scBackground.m_char.SetField(SCCharData::kNumberByte, 0);
  set.ToggleBackgrounds();
  EXPECT_EQ(set.m_scBackground.m_bShown, 0);
  // BE wins over ZK in the kind.
  set.ApplyShowValues({1, 1, 0, 0, 0});
  EXPECT_EQ(set.m_bgKind, kKindBE);
  // Initial checks only for defined backgrounds.
  set.m_zkBackground.m_bShown = 1;
  EXPECT_EQ(set.CurrentShowValues().zkShown, 0);  // no points: not defined
}

TEST(BackgroundCommands, CopyIntoThenReplaceRestoresWithOneUndoStep) {
  const Fonts& f = Fonts::get();
  ASSERT_FALSE(f.be.empty());
  BackgroundSet set;
  ZKCharData W;
  ASSERT_TRUE(ReadOutlineBackground(f.be, kFormatBE, 'A', &W, nullptr));
  int undos = 0;
  // Counts undo steps. The calls must push one only when they go ahead, so a refused paste or
  // replace leaves the count at 0.
  auto push = [&] { ++undos; };
  EXPECT_FALSE(set.CanReplaceOrPaste());
  EXPECT_FALSE(set.PasteFromBackground(W, push));  // never loaded: refused
  EXPECT_FALSE(set.ReplaceByBackground(W, push));
  EXPECT_EQ(undos, 0);
  EXPECT_TRUE(BackgroundSet::CanCopyInto(W));
  std::uint16_t docHeader[kFontHeaderWords] = {};
  docHeader[60] = 1000;
  const auto copied = Points(W);
  // Values unlike the defaults, so that a copy which reset the mode or scale would show.
  set.m_beBackground.m_nAlignMode = 3, set.m_beBackground.m_fXScale = 2.0f;
  set.CopyIntoBackground(W, docHeader, "/doc.be");
  EXPECT_EQ(set.m_bgKind, kKindBE);
  EXPECT_EQ(set.m_beBackground.m_bShown, 1);
  EXPECT_EQ(set.m_beBackground.m_nAlignMode, 3);  // mode and scales kept
  EXPECT_EQ(set.m_beBackground.m_fXScale, 2.0f);
  // Moves W away from the copy, so the equality below can hold only if the replace really brought
  // the points back.
  Molvar_ShiftChar(&W, 100, 50);
  ASSERT_TRUE(set.ReplaceByBackground(W, push));
  EXPECT_EQ(undos, 1);
  EXPECT_EQ(Points(W), copied);
  ASSERT_TRUE(set.PasteFromBackground(W, push));
  EXPECT_EQ(undos, 2);
  // Pasting adds the background's points to those W already has: after the replace both hold n
  // points, which makes 2n.
  EXPECT_EQ(W.PointCount(), 2 * copied.size());
}

}  // namespace
