// Font statistics and control values, from a ZI typeface and a layout
// table written by the test.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "fontfiles/cha_table.h"
#include "fontfiles/tests/test_support.h"
#include "fontfiles/zi_file.h"
#include "truetype/hinting/control_values.h"
#include "truetype/hinting/tests/hint_fixture.h"

namespace orl::truetype {
namespace {

using testing::hint;
using testing::make_char;

// One character to store: a rectangle 500 wide from ymin to ymax, with points 0 and 1 at the
// bottom and 2 and 3 at the top. Hint values may be listed short; write pads them with zeros.
struct CharSpec {
  std::uint32_t number;
  float ymin, ymax;
  std::vector<std::pair<int, std::vector<std::int16_t>>> hints;  // kind, values
};

// A typeface with stems 100, 150, 200 and heights 1400, 1000, 0, -400.
class Typeface : public ::testing::Test {
 protected:
  // Call it before anything else in a test: it builds the typeface through f, writes the layout
  // table, then sets face_, table_ and work_ for the functions under test. An ASSERT here leaves
  // only this method, so the test body goes on after a failure.
  void write(const std::vector<CharSpec>& chars, const std::string& layout) {
    path_ = dir_.file("face.zi");
    ZiFile* f = nullptr;
    std::int32_t fn = 2, size = 0, st = -1;
    zi_file(fn, f, path_.c_str(), size, st);
    ASSERT_EQ(st, 0);
    std::int32_t index = 0;
    // Emptied first so that indexes start at 0: stem 1 in a hint then means 150, and heights 1400,
    // 1000, 0, -400 get kinds 0 to 3.
    f->pairs->fort.count = 0;
    for (std::int16_t w : {100, 150, 200}) ASSERT_EQ(zi_pairs_add(w, 5, f->pairs->fort, index), 0);
    f->pairs->fogl.count = 0;
    std::int16_t kind = 0;
    for (std::int16_t h : {1400, 1000, 0, -400}) ASSERT_EQ(zi_pairs_add(h, kind++, f->pairs->fogl, index), 0);
    for (const auto& spec : chars) {
      ZiChar c = make_char({{{0, spec.ymin}, {500, spec.ymin}, {500, spec.ymax}, {0, spec.ymax}}});
      c.pairs = f->pairs.get();
      for (const auto& [k, v] : spec.hints) {
        std::vector<std::int16_t> e(v);
        // zi_hint_append gets only a pointer, so the vector must hold a whole entry;
        // zi_hint_entry_size is in bytes, hence the halving.
        e.resize(static_cast<std::size_t>(zi_hint_entry_size(k) / 2), 0);
        ASSERT_EQ(zi_hint_append((*c.hints)[static_cast<std::size_t>(k - 1)], e.data()), 0);
      }
      std::uint32_t code = spec.number;
      ASSERT_EQ(zi_char_access(3, *f, c, code), 0);
      zi_char_free(c);
    }
    fn = 3;
    zi_file(fn, f, path_.c_str(), size, st);
    ASSERT_EQ(st, 0);
    fn = 6;
    zi_file(fn, f, path_.c_str(), size, st);
    // The temporary stream is closed at the end of this statement, so ChaRead below finds the
    // whole text in the file.
    std::ofstream(dir_.file("layout.cha")) << "Version 002.000\nStarttable\n" << layout << "Endtable\n";
    ChaInit(&table_);
    ASSERT_EQ(ChaRead(dir_.file("layout.cha").c_str(), &table_), 0);
    fn = 4;
    zi_file(fn, face_, path_.c_str(), size, st);
    ASSERT_EQ(st, 0);
    zi_char_init(work_);
  }
  void TearDown() override {
    if (face_) {
      std::int32_t fn = 6, size = 0, st = 0;
      zi_file(fn, face_, path_.c_str(), size, st);
    }
    ChaFree(&table_);
    zi_char_free(work_);
  }
  int column(const char* name) { return ChaGetKeyId(table_, name); }

  orl::test::ScratchDir dir_;
  std::string path_;
  ChaTable table_{};
  ZiFile* face_ = nullptr;
  ZiChar work_;
};

std::pair<int, std::vector<std::int16_t>> h(int kind, std::vector<std::int16_t> v) { return {kind, v}; }

TEST_F(Typeface, StandardStemsByWeightedCounts) {
  write({{1, 0, 100, {h(RELHORIZLINE, {3, 0, 1}), h(RELVERTLINE, {1, 0, 2})}},
         {2, 0, 100, {h(RELHORIZLINE, {3, 0, 0}), h(RELHORIZLINE, {2, 1, 0}), h(RELHORIZLINE, {2, 1, 7})}},
         {3, 0, 100, {h(RELVERTLINE, {1, 0, 0}), h(RELVERTLINE, {1, 0, 0})}},
         {4, 0, 100, {h(RELVERTLINE, {1, 0, 1})}}},
        "BrennoNum;StatClass\n1;3\n2;1\n3;0\n4;\n99;5\n");
  int y = -1, x = -1;
  // Weights: y stem 1 = 3 against stem 0 = 1 + 1 (stem 7 does not exist);
  // x stem 2 = 3; character 3 (StatClass 0) and 4 (none) do not count, 99
  // is missing.
  ASSERT_EQ(find_standard_stems(*face_, work_, table_, 0, column("BrennoNum"), column("StatClass"), y, x), 0);
  // The results are stem widths, not indexes: stem 1 is 150 and stem 2 is 200.
  EXPECT_EQ(y, 150);
  EXPECT_EQ(x, 200);
  // Without a StatClass column both are 0.
  ASSERT_EQ(find_standard_stems(*face_, work_, table_, 0, column("BrennoNum"), -1, y, x), 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(x, 0);
}

TEST_F(Typeface, StandardStemTiesKeepTheLowerIndex) {
  // Stems 2 and 1 both weigh 2, and although 2 is listed first, the lower index 1 wins with its
  // width of 150.
  write({{1, 0, 100, {h(RELHORIZLINE, {3, 0, 2}), h(RELHORIZLINE, {3, 0, 1})}}}, "BrennoNum;StatClass\n1;2\n");
  int y = -1, x = -1;
  ASSERT_EQ(find_standard_stems(*face_, work_, table_, 0, column("BrennoNum"), column("StatClass"), y, x), 0);
  EXPECT_EQ(y, 150);
  EXPECT_EQ(x, 0) << "no positive x weight";
}

TEST(PlainControlValues, ScaledListsAndTrailer) {
  ZiPairsBlock face;
  zi_pairs_grow(face.fort, 2);
  zi_pairs_grow(face.fogl, 4);
  face.fort.count = 2;
  face.fort.first = {100, 151};
  face.fort.second = {3, 4};
  face.fogl.count = 4;
  face.fogl.first = {700, 500, 0, -251};
  face.fogl.second = {0, 1, 2, 3};
  ControlValueLists cv;
  // Half of 151 is 75.5 and becomes 76, and half of -251 is -125.5 and becomes -126, so halves
  // round away from zero.
  ASSERT_EQ(make_plain_control_values(face, 0.5f, 151, 100, 40, 50, 32, 64, cv), 0);
  const ZiValuePairs& s = cv_stems(cv);
  // count covers the two stems only; the trailer's four values follow them in the same arrays, so
  // the comparison reads six.
  ASSERT_EQ(s.count, 2);
  EXPECT_EQ(std::vector<std::int16_t>(s.first.begin(), s.first.begin() + 6), (std::vector<std::int16_t>{50, 76, 76, 50, 32, 64}));
  EXPECT_EQ(std::vector<std::int16_t>(s.second.begin(), s.second.begin() + 6), (std::vector<std::int16_t>{3, 4, 40, 50, 0, 0}));
  const ZiValuePairs& hl = cv_heights(cv);
  ASSERT_EQ(hl.count, 4);
  EXPECT_EQ(std::vector<std::int16_t>(hl.first.begin(), hl.first.begin() + 4), (std::vector<std::int16_t>{350, 250, 0, -126}));
  EXPECT_EQ(std::vector<std::int16_t>(hl.second.begin(), hl.second.begin() + 4), (std::vector<std::int16_t>{0, 1, 2, 3}));
  const PlainTrailer t = plain_trailer(cv);
  EXPECT_EQ(t.y_single_width, 76);
  EXPECT_EQ(t.x_cut_in, 50);
  EXPECT_EQ(t.y_min_distance, 32);
  // A value past 16 bits is clamped with a message.
  ::testing::internal::CaptureStdout();
  ControlValueLists big;
  // 700 * 300 = 210000 and -251 * 300 = -75300 both leave the 16-bit range, one at each end.
  ASSERT_EQ(make_plain_control_values(face, 300.f, 0, 0, 48, 48, 64, 64, big), 0);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(cv_heights(big).first[0], 32767);
  EXPECT_EQ(cv_heights(big).first[3], -32768);
  EXPECT_NE(out.find("210000"), std::string::npos) << out;
}

TEST_F(Typeface, SourceLayout) {
  // UNINum 65, 97 and 49 are the Unicode values of A, a and 1, which sort characters 11, 12 and 13
  // into capitals, lower case and figures.
  write({// Key characters (no 505).
         {115, -10, 1410, {}},
         {315, -12, 1010, {}},
         {510, -15, 1420, {}},
         {307, -300, 900, {}},
         // A capital: X straight counters 1, 2, 3 for stems 0, 1, 2.
         {11, 0, 100, {h(RELVERTLINE, {1, 0, 2}), h(RELVERTLINE, {1, 0, 2}), h(RELVERTLINE, {1, 0, 2}),
                       h(RELVERTLINE, {1, 0, 1}), h(RELVERTLINE, {1, 0, 1}), h(RELVERTLINE, {1, 0, 0})}},
         // A lower-case letter: Y straight counters 5, 3, 4: no alternate.
         {12, 0, 100, {h(RELHORIZLINE, {3, 0, 0}), h(RELHORIZLINE, {3, 0, 0}), h(RELHORIZLINE, {3, 0, 0}),
                       h(RELHORIZLINE, {3, 0, 0}), h(RELHORIZLINE, {3, 0, 0}), h(RELHORIZLINE, {3, 0, 1}),
                       h(RELHORIZLINE, {3, 0, 1}), h(RELHORIZLINE, {3, 0, 1}), h(RELHORIZLINE, {3, 0, 2}),
                       h(RELHORIZLINE, {3, 0, 2}), h(RELHORIZLINE, {3, 0, 2}), h(RELHORIZLINE, {3, 0, 2})}},
         // A figure: X round from a curve stem and a counter; a counter of -1 names no stem.
         {13, 0, 100, {h(RELVERTCURVE, {1, 0, 1}), h(VERTCOUNTER, {1, 0, 1}), h(HORCOUNTER, {1, 0, -1})}}},
        "BrennoNum;UNINum\n115;;\n315;;\n510;;\n307;;\n11;65\n12;97\n13;49\n");
  ControlValueLists cv;
  ASSERT_EQ(make_source_control_values(*face_, work_, 0.5f, 150, 200, table_, 0, column("UNINum"),
                                       column("BrennoNum"), cv), 0);
  const ZiValuePairs& hl = cv_heights(cv);
  ASSERT_EQ(hl.count, 28);
  // At scale 0.5, height 3 is the overshoot (1410 - 1400) / 2 = 5, height 5 is 1420 / 2 = 710, and
  // height 13 is -15 / 2 = -7.5, rounded to -8. The second number names the typeface height used,
  // 0 to 3, or is -1 where the value is no such height.
  const std::map<int, std::pair<int, int>> heights = {
      {2, {700, 0}}, {3, {5, -1}}, {4, {0, -1}}, {5, {710, -1}}, {6, {500, 1}}, {7, {5, -1}},
      {8, {0, 2}}, {9, {-5, -1}}, {10, {0, 2}}, {11, {-6, -1}}, {12, {0, 2}}, {13, {-8, -1}},
      {14, {-200, 3}}, {15, {0, -1}}};
  // Entries absent from the map must be 0 and -1, so unused places are checked too.
  for (int i = 0; i < 28; ++i) {
    const auto it = heights.find(i);
    const std::pair<int, int> want = it == heights.end() ? std::pair{0, -1} : it->second;
    EXPECT_EQ(hl.first[static_cast<std::size_t>(i)], want.first) << "height " << i;
    EXPECT_EQ(hl.second[static_cast<std::size_t>(i)], want.second) << "height " << i;
  }
  const ZiValuePairs& s = cv_stems(cv);
  ASSERT_EQ(s.count, 95);
  // Slot 0 is 150 / 2 and slot 1 is 200 / 2, from the two standard stems passed in; slots 92 to 94
  // are the typeface's three stems halved. In the capitals, stem 2 with three uses wins and stem 1
  // with two is the alternate.
  const std::map<int, std::pair<int, int>> slots = {
      {0, {75, -1}}, {1, {100, -1}}, {2, {75, -1}},
      {3, {100, 2}}, {4, {75, 1}},        // capitals: X straight 2, alternate 1
      {20, {50, 0}},                      // lower case: Y straight 0, no alternate
      {34, {75, 1}},                      // figures: X round 1
      {92, {50, 0}}, {93, {75, 1}}, {94, {100, 2}}};
  for (int i = 0; i < 95; ++i) {
    const auto it = slots.find(i);
    const std::pair<int, int> want = it == slots.end() ? std::pair{0, -1} : it->second;
    EXPECT_EQ(s.first[static_cast<std::size_t>(i)], want.first) << "slot " << i;
    EXPECT_EQ(s.second[static_cast<std::size_t>(i)], want.second) << "slot " << i;
  }
}

TEST_F(Typeface, SourceLayoutWithoutStatistics) {
  write({{11, 0, 100, {h(RELVERTLINE, {1, 0, 0})}}}, "BrennoNum;UNINum\n11;65\n");
  ControlValueLists cv;
  ASSERT_EQ(make_source_control_values(*face_, work_, 1.f, 0, 0, table_, 0, column("UNINum"), column("BrennoNum"),
                                       cv), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(cv_stems(cv).first[static_cast<std::size_t>(i)], 0) << "control value " << 65 + i;
  // Slot 3 comes from counting the hints of capital 11, so it is filled though both standard stems
  // passed in are 0; scale 1 leaves stem 0 at 100.
  EXPECT_EQ(cv_stems(cv).first[3], 100);
  EXPECT_EQ(cv_heights(cv).first[5], 0) << "no key characters";
  EXPECT_EQ(cv_heights(cv).second[5], -1);
}

}  // namespace
}  // namespace orl::truetype
