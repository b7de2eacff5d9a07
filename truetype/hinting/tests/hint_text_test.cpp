// Editable hint texts: the commands of each hint kind, the CVT choices by
// glyph class, the side bearings and the padding.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>

#include "truetype/hinting/hint_text.h"
#include "truetype/hinting/tests/hint_fixture.h"

namespace orl::truetype {
namespace {

using testing::hint;
using testing::make_char;

// Source-layout control values: 28 heights and 92 + stems slots, with the
// given (value, partner) pairs filled in.
ControlValueLists source_cv(std::map<int, testing::Pair> heights, std::map<int, testing::Pair> slots, int stems = 4) {
  // cv_heights and cv_stems return references into cv, so what is written through h and s below
  // ends up in the lists returned.
  ControlValueLists cv;
  ZiValuePairs& h = cv_heights(cv);
  ZiValuePairs& s = cv_stems(cv);
  zi_pairs_grow(h, 28);
  zi_pairs_grow(s, static_cast<std::uint32_t>(92 + stems));
  // The counts are set by hand after the arrays are grown, and the loops below run over them. With
  // the default of 4 stems s.count is 96, so 95 is the last slot a test can fill. The map keys
  // index the arrays directly and must stay below 28 and 92 + stems.
  h.count = 28;
  s.count = static_cast<std::int16_t>(92 + stems);
  // Value 0 with partner -1 is the default, and the maps then overwrite single entries. A height
  // left unnamed therefore still has the value 0, the same as the baseline, but has no partner.
  for (int i = 0; i < 28; ++i) { h.first[static_cast<std::size_t>(i)] = 0; h.second[static_cast<std::size_t>(i)] = -1; }
  for (int i = 0; i < s.count; ++i) { s.first[static_cast<std::size_t>(i)] = 0; s.second[static_cast<std::size_t>(i)] = -1; }
  for (auto [i, p] : heights) { h.first[static_cast<std::size_t>(i)] = p.value; h.second[static_cast<std::size_t>(i)] = p.second; }
  for (auto [i, p] : slots) { s.first[static_cast<std::size_t>(i)] = p.value; s.second[static_cast<std::size_t>(i)] = p.second; }
  return cv;
}

// Bar 0..500 x 0..100: points 0..3, N = 4, M = 5.
ZiChar bar() { return make_char({{{0, 0}, {500, 0}, {500, 100}, {0, 100}}}); }
// A bottom with a second straight piece on y = 0 (points 4-5).
ZiChar notched() {
  // Eight points, 0..7, so the side bearing points are N = 8 and M = 9, as in the expected
  // XDist(8,0) and XDist(9,5).
  return make_char({{{0, 0}, {100, 0}, {100, 50}, {300, 50}, {300, 0}, {400, 0}, {400, 100}, {0, 100}}});
}

// The glyph comes from a factory, so a case may alter its own copy, coordinates included, without
// touching the next one. cls becomes the record's char_class and text is the expected output
// before padding.
struct Case {
  const char* rule;
  std::function<ZiChar()> glyph;
  std::function<void(ZiChar&)> hints;
  int cls;
  const char* text;
};

TEST(HintText, CommandsByHintKind) {
  // The second number of a slot is the stem it serves. In the expected texts a slot appears as CVT
  // 65 + slot: stem 1 in slot 3 gives 68, stem 0 in slot 4 gives 69, and stem 3 in slot 95 gives
  // 160. Stem 0 also sits in slot 92, yet for a class 2 x link slot 4 is chosen.
  const auto cv = source_cv({{2, {700, 0}}, {8, {0, 2}}, {10, {0, 2}}, {6, {500, 1}}, {12, {0, 2}}, {4, {700, -1}}},
                            {{3, {90, 1}}, {4, {80, 0}}, {7, {60, 2}}, {95, {70, 3}}, {92, {50, 0}}});
  const Case cases[] = {
      {"no hints: side bearings to the extreme points, odd length padded", bar, [](ZiChar&) {}, 1,
       "XDist(4,0)\rXDist(5,1)\rSmooth()\r"},
      {"a capital's baseline anchor on height 8", bar, [](ZiChar& c) { hint(c, ABSHORIZLINE, {0}); }, 2,
       "YAnchor(0,8)\rXDist(4,0)\rXDist(5,1)\rSmooth()\r"},
      {"an anchor off every height has no CVT", bar, [](ZiChar& c) { hint(c, ABSHORIZLINE, {2}); }, 2,
       "YAnchor(2)\rXDist(4,0)\rXDist(5,1)\rSmooth()\r"},
      {"same-line points repeat the anchor", notched, [](ZiChar& c) { hint(c, ABSHORIZLINE, {0}); }, 3,
       "YAnchor(0,10)\rYAnchor(4,10)\rXDist(8,0)\rXDist(9,5)\rSmooth()\r"},
      {"a zone line prefers the class's own height", bar, [](ZiChar& c) { hint(c, RELLINEFOGL, {0, 2}); }, 4,
       "YAnchor(0,12)\rXDist(4,0)\rXDist(5,1)\rSmooth()\r"},
      {"a curve zone entry takes the overshoot after its height", bar,
       [](ZiChar& c) { hint(c, RELCURVFOGL, {1, 0}); hint(c, HORCURVEXTR, {2}); }, 2,
       "YAnchor(2)\rYAnchor(1,3)\rXDist(4,0)\rXDist(5,1)\rSmooth()\r"},
      {"a y link with the class slot, then a distance without CVT", bar,
       [](ZiChar& c) { hint(c, RELHORIZLINE, {3, 0, 2}); hint(c, RELHORCURVE, {2, 1, 3}); }, 1,
       "YDist(0,3,>=)\rYLink(1,2,160,>=)\rXDist(4,0)\rXDist(5,1)\rSmooth()\r"},
      {"a moved point on the left: the side bearing runs from it", bar,
       [](ZiChar& c) { hint(c, RELVERTLINE, {0, 1, 1}); }, 2,
       "XLink(1,0,68,>=)\rXLink(1,3,68,>=)\rXDist(0,4)\rXDist(5,1)\rSmooth()\r"},
      {"a reference on the left: the side bearing runs to it", bar,
       [](ZiChar& c) { hint(c, RELVERTLINE, {1, 0, 0}); }, 2,
       "XLink(0,1,69,>=)\rXDist(4,0)\rXDist(1,5)\rSmooth()\r"},
      {"slot 95 when the class slots do not hold the stem", bar,
       [](ZiChar& c) { hint(c, RELVERTLINE, {1, 0, 3}); }, 2,
       "XLink(0,1,160,>=)\rXDist(4,0)\rXDist(1,5)\rSmooth()\r"},
      {"an x anchor on the left reference replaces the side bearing line", bar,
       [](ZiChar& c) { hint(c, RELVERTLINE, {1, 0, 0}); hint(c, ABSVERTLINE, {3}); }, 2,
       "XDist(4,3)\rXLink(0,1,69,>=)\rXDist(1,5)\rSmooth()\r"},
      {"an x anchor away from the extremes", bar,
       [](ZiChar& c) { hint(c, VERTCURVEXTR, {1}); hint(c, RELVERTLINE, {2, 0, 0}); c.points.x[2] = 400; }, 2,
       "XAnchor(1)\rXLink(0,2,69,>=)\rXDist(4,0)\rXDist(2,5)\rSmooth()\r"},
  };
  for (const auto& c : cases) {
    ZiChar ch = c.glyph();
    c.hints(ch);
    GlyphRecord r{};
    r.char_class = static_cast<std::int16_t>(c.cls);
    // A nonzero start value, so the check below shows that writing a text resets the instruction
    // size to 0.
    r.instruction_size = 9;
    ASSERT_EQ(build_glyph_hint_text(cv, ch, r), 0) << c.rule;
    std::string want = c.text;
    // The table keeps the plain text. The first case is 11 + 11 + 9 = 31 characters, so it gains
    // one more carriage return and is compared as 32.
    if (want.size() % 2) want += '\r';  // padded to even
    // The string is built from talk_length, not from a terminator, and a null talk compares as an
    // empty text and does not crash.
    EXPECT_EQ(std::string(r.talk ? r.talk : "", static_cast<std::size_t>(r.talk_length)), want) << c.rule;
    EXPECT_EQ(r.talk_length % 2, 0) << c.rule;
    EXPECT_EQ(r.instruction_size, 0) << c.rule;
    // The record's text belongs to the caller and is released with std::free, separately from the
    // glyph.
    std::free(r.talk);
    zi_char_free(ch);
  }
}

TEST(HintText, SortedLinksAndNoText) {
  const auto cv = source_cv({}, {});
  ZiChar c = bar();
  // The entry moving 3 from 2 needs 2 to be placed first.
  hint(c, RELHORIZLINE, {3, 2, -1});
  // Point 2 is moved from point 0, which no entry moves, so this line has to come out before the
  // one above although it was added later.
  hint(c, RELHORIZLINE, {2, 0, -1});
  hint(c, RELHORIZLINE, {9, 0, -1});   // a point past the outline: no line
  std::string s = glyph_hint_text(cv, c, 1);
  // One such line is 13 characters and a carriage return, so 28 characters cover exactly the two
  // links. The side bearing lines come after them.
  EXPECT_EQ(s.substr(0, 28), "YDist(0,2,>=)\rYDist(2,3,>=)\r");
  zi_char_free(c);
  // An odd-length text ends with two carriage returns.
  ZiChar plain = bar();
  GlyphRecord odd{};
  ASSERT_EQ(build_glyph_hint_text(cv, plain, odd), 0);
  // The unpadded text has 31 characters. The assertion also makes sure that the three bytes read
  // from offset 29 exist: the closing bracket of Smooth(), its carriage return and the padding.
  ASSERT_EQ(odd.talk_length, 32);
  EXPECT_EQ(std::string(odd.talk + 29, 3), ")\r\r");
  std::free(odd.talk);
  zi_char_free(plain);
  // Without hint lists: no text and the record untouched.
  ZiChar bare = bar();
  zi_hints_free(bare.hints);
  GlyphRecord r{};
  // A marker value: a missing hint block counts as success with status 0, but the instruction size
  // must survive, unlike in the cases above where a text is written.
  r.instruction_size = 7;
  ASSERT_EQ(build_glyph_hint_text(cv, bare, r), 0);
  EXPECT_EQ(r.talk, nullptr);
  EXPECT_EQ(r.instruction_size, 7);
  zi_char_free(bare);
}

TEST(HintText, LongTextsGrow) {
  // Far more lines than 25 bytes a point would hold.
  const auto cv = source_cv({}, {});
  ZiChar c = bar();
  // Point 2 lies at y = 100, off the all-zero heights, so a line is "YAnchor(2)" and a carriage
  // return, 11 characters. Forty of them make 440.
  for (int i = 0; i < 40; ++i) hint(c, HORCURVEXTR, {2});
  GlyphRecord r{};
  ASSERT_EQ(build_glyph_hint_text(cv, c, r), 0);
  EXPECT_GT(r.talk_length, 25 * 5);
  // The twelfth character is the start of a second anchor line, which shows that repeated hints
  // are written again and not merged.
  EXPECT_EQ(std::string(r.talk, 12), "YAnchor(2)\rY");
  std::free(r.talk);
  zi_char_free(c);
}

}  // namespace
}  // namespace orl::truetype
