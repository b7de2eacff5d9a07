// The Batch menu's outline commands on a copy of the lmr10 BE font
// (numbers = glyph index + 1): the loop over every character without a
// selection, Scale 100/100 as a no-op, the em-square centre, Italic's
// remembered angle, Contouring's block and mode, the mirrors, and Merge
// Composites from the dialog's lists and from a file (skipped lines listed
// once).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editor/app/batch_commands.h"
#include "editor/app/tests/app_fixture.h"
#include "editor/app/window_protocol.h"
#include "outside/contourcheck/chardata.h"
#include "outside/molvar/molvar_edit.h"
#include "outside/zeprin/zeprin.h"

namespace glimret::test {
namespace {

using contourcheck::PointArrays;

// Runs the batch operations straight on an open font record, without a window or menu, and judges
// them by reading the characters back through that record. SetUp gives each test its own copy of
// the font and opens it, and TearDown closes it. A test usually takes points or metric words
// first, passes Font() to a Run function, and compares what Points() or Char() then returns. The
// tests that merge composites also copy index and count back from the MetricsFont they passed,
// because the fixture keeps its own pair.
class BatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    const std::string source = contourcheck::test::be_font("lmr10", &why);
    ASSERT_FALSE(source.empty()) << why;
    // The counter outlives the fixture object, so each test in the process writes to a file of its
    // own: batch_1.be, batch_2.be and so on.
    static int n = 0;
    path = ScratchDir() + "/batch_" + std::to_string(++n) + ".be";
    fs::copy_file(source, path, fs::copy_options::overwrite_existing);
    rec.m_nFileKind = kFileKindBE;
    std::strncpy(rec.m_szFilePath, path.c_str(), sizeof rec.m_szFilePath - 1);
    rec.m_nUnit = 63;
    rec.m_nFlag = 1;
    ASSERT_EQ(OpenFont(rec, header, index, count), 0);
    // The tests address characters up to 777 as existing ones. With numbers being glyph index + 1,
    // a count above 800 ensures that they are there.
    ASSERT_GT(count, 800);
  }
  void TearDown() override { CloseFont(rec, index); }
  // The record is passed by pointer, so it has to outlive the result; index and count are the
  // values at the time of the call.
  MetricsFont Font() { return {&rec, header, index, count}; }
  // Searches the fixture's own index and count, so after a merge these must be refreshed from the
  // MetricsFont before asking.
  bool Holds(int number) {
    for (int i = 0; i < IndexWalkCount(index, count); ++i)
      if (IndexCharNumber(index, i) == number) return true;
    return false;
  }
  // A failed read is reported with the character's number but does not stop the test, since a
  // gtest ASSERT cannot be used in a function that returns a value.
  ZKCharData Char(int number) {
    ZKCharData ch;
    EXPECT_EQ(ReadChar(rec, number, ch), 0) << number;
    return ch;
  }
  PointArrays Points(int number) {
    PointArrays a;
    EXPECT_TRUE(contourcheck::load_points(Char(number), a));
    return a;
  }
  // The result follows the order of the index, so position i means the same character in two
  // snapshots only while no character is added in between.
  std::vector<PointArrays> AllPoints() {
    std::vector<PointArrays> out;
    for (int i = 0; i < count; ++i) out.push_back(Points(IndexCharNumber(index, i)));
    return out;
  }
  std::vector<std::pair<int, StoredChar>> Stored() {
    EXPECT_EQ(Zeprin_SaveFont(&rec), 0);
    return StoredChars(path);
  }

  std::string path;
  BrennoFileAccessParam rec;
  std::uint16_t header[72] = {};
  HGLOBAL index = nullptr;
  int count = 0;
};

// The kinds must agree in number and value, and each coordinate may differ by at most tol on its
// own axis; a difference of exactly tol still passes. The default of 0 asks for identical
// coordinates.
bool SamePoints(const PointArrays& a, const PointArrays& b, float tol = 0.0f, bool anchorsAlike = false) {
  if (a.x.size() != b.x.size() || a.kinds.size() != b.kinds.size()) return false;
  for (std::size_t i = 0; i < a.kinds.size(); ++i) {
    // With anchorsAlike, 15 and 13 both become 13 and compare equal, while a 15 against any other
    // kind still fails.
    auto k = [&](int v) { return anchorsAlike && v == 15 ? 13 : v; };
    if (k(a.kinds[i]) != k(b.kinds[i])) return false;
  }
  for (std::size_t i = 0; i < a.x.size(); ++i)
    if (std::fabs(a.x[i] - b.x[i]) > tol || std::fabs(a.y[i] - b.y[i]) > tol) return false;
  return true;
}

TEST_F(BatchTest, WithoutASelectionEveryCharacterIsProcessedAndTwoMirrorsRestoreIt) {
  const auto before = AllPoints();
  EXPECT_EQ(RunMirror(Font(), {}, true), count);
  int changed = 0;
  const auto once = AllPoints();
  for (std::size_t i = 0; i < before.size(); ++i) changed += SamePoints(before[i], once[i]) ? 0 : 1;
  // A character without points compares equal to its mirror image, so only more than half are
  // required to change.
  EXPECT_GT(changed, count / 2) << "a mirror moves the outlines";
  EXPECT_EQ(RunMirror(Font(), {}, true), count);
  const auto twice = AllPoints();
  // Positions and curve structure come back; Molvar's rebuild may mark a
  // smooth anchor (15) whose tangents are not in line as a corner (13).
  for (std::size_t i = 0; i < before.size(); ++i)
    EXPECT_TRUE(SamePoints(before[i], twice[i], 0.01f, true)) << "left-right, character at " << i;
  EXPECT_EQ(RunMirror(Font(), {}, false), count);
  EXPECT_EQ(RunMirror(Font(), {}, false), count);
  // Four mirrors have run by now, and the comparison is with the first snapshot, so whatever the
  // left-right pair left behind counts against the same 0.01 tolerance.
  const auto vertical = AllPoints();
  for (std::size_t i = 0; i < before.size(); ++i)
    EXPECT_TRUE(SamePoints(before[i], vertical[i], 0.01f, true)) << "top-bottom, character at " << i;
  // A selection limits the loop; unknown numbers are passed over.
  EXPECT_EQ(RunMirror(Font(), {5, 70000, -1, 6}, true), 2);
}

TEST_F(BatchTest, ScaleHundredPercentRewritesEveryCharacterUnchanged) {
  // Points, kinds and the metric words as the editor reads them.
  auto snapshot = [&] {
    std::vector<std::pair<PointArrays, std::vector<int>>> out;
    for (int i = 0; i < count; ++i) {
      const ZKCharData ch = Char(IndexCharNumber(index, i));
      PointArrays a;
      contourcheck::load_points(ch, a);
      std::vector<int> words;
      // Takes each header word in this range, both ends included, so the numbering of the
      // constants decides which metrics are compared.
      for (int w = ZKCharData::kAdvanceWidth; w <= ZKCharData::kYMax; ++w) words.push_back(ch.SignedWord(w));
      // The two side-bearing lines are members outside the header words, so the loop above does
      // not reach them.
      words.push_back(ch.m_leftLine);
      words.push_back(ch.m_rightLine);
      out.emplace_back(std::move(a), std::move(words));
    }
    return out;
  };
  // One pass through the file layer first: it fills the words the dump's
  // record font leaves empty (the black width), which is not the scale's doing.
  ASSERT_EQ(RunMirror(Font(), {}, true), count);
  // The second mirror turns the outlines back, and the snapshot comes after it, so both sides of
  // the comparison have been through the file layer.
  ASSERT_EQ(RunMirror(Font(), {}, true), count);
  const auto before = snapshot();
  // Only the origin is set here; the 100/100 comes from the defaults of ScaleParams.
  ScaleParams p;
  p.origin = 3;
  EXPECT_EQ(RunScale(Font(), {}, p), count);
  const auto after = snapshot();
  ASSERT_EQ(before.size(), after.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    // No tolerance and no anchorsAlike here: unlike the mirrors, this operation may neither shift
    // a point by rounding nor turn a 15 into a 13.
    EXPECT_TRUE(SamePoints(before[i].first, after[i].first)) << "character at " << i;
    EXPECT_EQ(before[i].second, after[i].second) << "character at " << i;
  }
}

TEST_F(BatchTest, ScaleAboutTheEmSquaresCentre) {
  const int number = 2;  // "A"
  const PointArrays before = Points(number);
  ScaleParams p;
  p.x = 50;
  p.y = 200;
  p.origin = 3;
  EXPECT_EQ(RunScale(Font(), {number}, p), 1);
  const PointArrays after = Points(number);
  ASSERT_EQ(after.x.size(), before.x.size());
  // The centre is (500, 500) for an em of 1000. A point at (700, 700) goes to x = 500 + 200 * 0.5
  // = 600 and y = 500 + 200 * 2 = 900.
  for (std::size_t i = 0; i < before.x.size(); ++i) {
    // The file keeps whole units: half a unit of rounding.
    EXPECT_NEAR(after.x[i], 500 + (before.x[i] - 500) * 0.5f, 0.51f) << i;
    EXPECT_NEAR(after.y[i], 500 + (before.y[i] - 500) * 2.0f, 0.51f) << i;
  }
  // RunScale itself stores the values in the shared BatchMemory; no dialog takes part in this
  // test.
  EXPECT_FLOAT_EQ(BatchMemory().scaleX, 50);
  EXPECT_EQ(BatchMemory().scaleOrigin, 3);
  // The character's own centre (origin 1) and (0, 0) (origin 2).
  ZKCharData ch = Char(3);
  int cx = -1, cy = -1;
  ScaleCentre(ch, 1, 1000, cx, cy);
  // The division is on integers and drops the fraction: a box from -11 to 716 has its centre at
  // 705 / 2 = 352.
  EXPECT_EQ(cx, (ch.SignedWord(ZKCharData::kXMin) + ch.SignedWord(ZKCharData::kXMax)) / 2);
  EXPECT_EQ(cy, (ch.SignedWord(ZKCharData::kYMin) + ch.SignedWord(ZKCharData::kYMax)) / 2);
  ScaleCentre(ch, 2, 1000, cx, cy);
  EXPECT_EQ(cx, 0);
  EXPECT_EQ(cy, 0);
}

TEST_F(BatchTest, ItalicSlantsByTheEnteredAngleAndRemembersItsWholePart) {
  // Both reference outlines are made in memory from character 2 before RunItalic rewrites it in
  // the font; made afterwards, they would be slanted twice.
  ZKCharData want = Char(2);
  Molvar_ItalicCharacter(&want, 12.5f);
  PointArrays expected;
  ASSERT_TRUE(contourcheck::load_points(want, expected));
  ZKCharData twelve = Char(2);
  Molvar_ItalicCharacter(&twelve, 12.0f);
  PointArrays slant12;
  ASSERT_TRUE(contourcheck::load_points(twelve, slant12));
  EXPECT_EQ(RunItalic(Font(), {2}, 12.5f), 1);
  // Whole units in the file: half a unit of rounding.
  EXPECT_TRUE(SamePoints(Points(2), expected, 0.51f)) << "slanted by 12.5";
  // Without this check an operation that used only the whole part of the angle could go unnoticed,
  // provided the two slants were close. It requires some point to differ from the 12 degree
  // outline by more than the rounding.
  EXPECT_FALSE(SamePoints(Points(2), slant12, 0.51f)) << "not by 12";
  EXPECT_EQ(BatchMemory().italicAngle, 12) << "the next dialog proposes 12";
  EXPECT_EQ(RunRotate(Font(), {3}, -7.9f), 1);
  // The fraction is cut towards zero, so -7.9 is remembered as -7; rounding down would give -8.
  EXPECT_EQ(BatchMemory().rotationAngle, -7);
}

TEST_F(BatchTest, ContouringBlockAndMode) {
  ContouringParams p;
  p.x[0] = 5;
  p.y[0] = 6;
  p.x[5] = 1.5f;
  p.fx = 2;
  p.fy = 3;
  p.keepBaseLine = true;
  float block[20];
  ContouringBlock(p, 1000, block);
  // Slots 0 to 5 hold x, 6 to 11 hold y, 12 and 13 hold fx and fy, 16 the 1000 passed in and 17
  // the base line flag. So x[5] = 1.5 lands in slot 5 and y[0] = 6 in slot 6.
  const float want[20] = {5, 0, 0, 0, 0, 1.5f, 6, 0, 0, 0, 0, 0, 2, 3, 0, 0, 1000, 1, 0, 0};
  for (int i = 0; i < 20; ++i) EXPECT_FLOAT_EQ(block[i], want[i]) << i;
  struct Row {
    bool cut, remove;
    int mode;
  };
  // Removing overlaps selects the pair 11/12 instead of 31/32, and cutting corners adds one: 31 +
  // 1 = 32, 11 + 1 = 12.
  for (const Row r : {Row{false, false, 31}, Row{true, false, 32}, Row{false, true, 11}, Row{true, true, 12}}) {
    p.cutCorners = r.cut;
    p.removeOverlaps = r.remove;
    EXPECT_EQ(ContouringMode(p), r.mode);
  }
  // The document's array matches the block up to slot 13 but not after it: 14 is cutCorners, 15
  // withOriginal and 16 removeOverlaps, where the block has the 1000. y[5] comes from slot 6 + 5 =
  // 11, which holds 12.
  const float doc[18] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1.5f, 2.5f, 1, 0, 1, 0};
  const ContouringParams d = ContouringFromDocument(doc);
  EXPECT_FLOAT_EQ(d.y[5], 12);
  EXPECT_FLOAT_EQ(d.fy, 2.5f);
  EXPECT_TRUE(d.cutCorners);
  EXPECT_FALSE(d.withOriginal);
  EXPECT_TRUE(d.removeOverlaps);
  // The contour of "o" grows: a wider box.
  const int o = 80;
  const ZKCharData before = Char(o);
  ContouringParams grow;
  grow.x[0] = grow.y[0] = 2;  // per cent of the em: 20 units
  grow.removeOverlaps = true;
  EXPECT_EQ(RunContouring(Font(), {o}, grow), 1);
  const ZKCharData after = Char(o);
  EXPECT_GT(after.SignedWord(ZKCharData::kXMax) - after.SignedWord(ZKCharData::kXMin),
            before.SignedWord(ZKCharData::kXMax) - before.SignedWord(ZKCharData::kXMin));
  EXPECT_EQ(HiddenLineMode(kHiddenUnion), 3);
  EXPECT_EQ(HiddenLineMode(kHiddenIntersection), 0);
  EXPECT_EQ(HiddenLineMode(kHiddenFirstMinusSecond), 1);
  EXPECT_EQ(HiddenLineMode(kHiddenSecondMinusFirst), 2);
}

TEST_F(BatchTest, CompositesFromTheDialogsLists) {
  // What the merges should give, made on copies.
  auto expect = [&](int base, std::vector<int> parts) {
    // The merge happens on copies in memory, so the font still holds its old 196 and 203 when the
    // command runs.
    ZKCharData b = Char(base);
    for (int c : parts) {
      ZKCharData part = Char(c);
      Molvar_MergeChar(&b, &part, 0, 0, 0, 1, 0);
    }
    PointArrays a;
    EXPECT_TRUE(contourcheck::load_points(b, a));
    return a;
  };
  const PointArrays want196 = expect(65, {776}), want203 = expect(69, {776});
  MergeParams p;
  // The lists are paired by position: 65 with 196 and 69 with 203, each base receiving the same
  // accent.
  p.bases = "65,69";
  p.composites = "196,203";
  p.accent = 776;
  MetricsFont f = Font();
  std::vector<int> asked;
  orl::MessageBoxRecorder boxes;
  EXPECT_EQ(RunMergeComposites(f, p, [&](int n) {
              asked.push_back(n);
              return kOverwriteYes;
            }),
            2);
  // The command works on f, so its index and count are taken back here; otherwise TearDown would
  // close the font with the fixture's earlier handle.
  index = f.index;
  count = f.count;
  EXPECT_EQ(asked, (std::vector<int>{196, 203})) << "both exist in this font: asked";
  EXPECT_TRUE(boxes.boxes().empty()) << Boxes(boxes);
  EXPECT_TRUE(SamePoints(Points(196), want196, 0.01f));
  EXPECT_TRUE(SamePoints(Points(203), want203, 0.01f));
  EXPECT_GT(Points(196).x.size(), Points(65).x.size());
}

TEST_F(BatchTest, CompositeFileSkipsCommentsAndListsBadLinesOnce) {
  ZKCharData b = Char(65);
  for (int c : {776, 777}) {
    ZKCharData part = Char(c);
    Molvar_MergeChar(&b, &part, 0, 0, 0, 1, 0);
  }
  PointArrays want;
  ASSERT_TRUE(contourcheck::load_points(b, want));
  // 197 already exists in this font, so the bad line naming it must leave the old outline in
  // place, which is checked later without tolerance.
  const PointArrays kept197 = Points(197);
  const std::string file = ScratchDir() + "/composites.txt";
  // Only the 196;65 and 900 lines can be carried out, hence the result 2. The others are a
  // comment, an empty line, a component that is no number, one the font lacks and a line without
  // components. Both kinds of line ending occur.
  std::ofstream(file, std::ios::binary) << "/196;66;776\r\n"
                                           "196;65;776;777\r\n"
                                           "\r\n"
                                           "197;65;x\n"
                                           "198;65;9999\n"
                                           "199;65\n"
                                           "900;65;776\n";
  MergeParams p;
  p.fromFile = true;
  p.filePath = file;
  MetricsFont f = Font();
  orl::MessageBoxRecorder boxes;
  EXPECT_EQ(RunMergeComposites(f, p, [](int) { return kOverwriteAlways; }), 2);
  index = f.index;
  count = f.count;
  EXPECT_TRUE(SamePoints(Points(196), want, 0.01f)) << "two components merged into 65";
  EXPECT_TRUE(SamePoints(Points(197), kept197));
  EXPECT_TRUE(Holds(900)) << "a new composite is added";
  ASSERT_EQ(boxes.boxes().size(), 1u) << "one message at the end";
  const std::string& text = boxes.boxes()[0].text;
  EXPECT_NE(text.find("197;65;x"), std::string::npos) << text;
  EXPECT_NE(text.find("198;65;9999 (missing 9999)"), std::string::npos) << text;
  EXPECT_NE(text.find("199;65"), std::string::npos) << text;
  EXPECT_EQ(text.find("/196"), std::string::npos) << text;
  // A file that cannot be read says so.
  orl::MessageBoxRecorder again;
  p.filePath = ScratchDir() + "/none.txt";
  // A file that cannot be read yields 0 composites, which keeps it apart from the -1 returned for
  // Cancel.
  EXPECT_EQ(RunMergeComposites(f, p), 0);
  ASSERT_EQ(again.boxes().size(), 1u);
  EXPECT_NE(again.boxes()[0].text.find("cannot be read"), std::string::npos);
}

TEST_F(BatchTest, OverwriteAnswersNeverAndCancel) {
  const PointArrays kept196 = Points(196), kept203 = Points(203);
  MergeParams p;
  p.bases = "65,69,70";
  p.composites = "196,203,950";
  p.accent = 776;
  MetricsFont f = Font();
  int asked = 0;
  // Never: no existing composite is replaced, new ones are still made.
  EXPECT_EQ(RunMergeComposites(f, p, [&](int) {
              ++asked;
              return kOverwriteNever;
            }),
            1);
  index = f.index;
  count = f.count;
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(SamePoints(Points(196), kept196));
  EXPECT_TRUE(SamePoints(Points(203), kept203));
  // Cancel ends the command at once.
  EXPECT_EQ(RunMergeComposites(f, p, [](int) { return kOverwriteCancel; }), -1);
  index = f.index;
  count = f.count;
  EXPECT_TRUE(SamePoints(Points(196), kept196));
}

}  // namespace
}  // namespace glimret::test
