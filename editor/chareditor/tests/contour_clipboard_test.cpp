#include "editor/chareditor/contour_clipboard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "outside/contourcheck/tests/real_fonts.h"
#include "outside/molvar/molvar_edit.h"
#include "platform/core/msgbox.h"

namespace {

using chared::PasteState;
using chared::PasteStatus;

constexpr float kEmptyBox = 3.4028235e38f;

SelectionBox empty_box() {
  SelectionBox b{};
  b[0] = kEmptyBox;
  return b;
}

struct Pt {
  float x, y;
  std::int16_t kind;
};

std::vector<Pt> points_of(const ZKCharData& ch) {
  std::vector<Pt> out;
  const unsigned n = ch.PointCount();
  if (n == 0) return out;
  const auto* k = static_cast<const std::int16_t*>(GlobalLock(ch.m_hKind));
  const auto* x = static_cast<const float*>(GlobalLock(ch.m_hX));
  const auto* y = static_cast<const float*>(GlobalLock(ch.m_hY));
  for (unsigned i = 0; i < n; ++i) out.push_back({x[i], y[i], k[i]});
  GlobalUnlock(ch.m_hKind);
  GlobalUnlock(ch.m_hX);
  GlobalUnlock(ch.m_hY);
  return out;
}

std::vector<int> selected_points(ZKCharData& ch) {
  std::vector<int> out;
  for (unsigned i = 0; i < ch.PointCount(); ++i)
    if (Molvar_IsPointSelected(&ch, static_cast<int>(i)) != 0) out.push_back(static_cast<int>(i));
  return out;
}

// Everything a refused paste must leave as it was.
std::string state_bytes(const ZKCharData& ch) {
  std::string s(reinterpret_cast<const char*>(ch.m_header), sizeof ch.m_header);
  s.append(reinterpret_cast<const char*>(&ch.m_nContours), 4);
  for (const Pt& p : points_of(ch)) {
    s.append(reinterpret_cast<const char*>(&p.x), 4);
    s.append(reinterpret_cast<const char*>(&p.y), 4);
    s.append(reinterpret_cast<const char*>(&p.kind), 2);
  }
  const unsigned n = ch.PointCount();
  if (n > 0) {
    const auto* sel = static_cast<const char*>(GlobalLock(ch.m_hSelect));
    s.append(sel, n * 4);
    GlobalUnlock(ch.m_hSelect);
  }
  return s;
}

// A closed square contour of side `side` at (x0, y0): start, three
// corners and the closing copy of the start.
void add_square(ZKCharData& ch, float x0, float y0, float side) {
  std::int16_t kinds[] = {12, 13, 13, 13, 13};
  float xs[] = {x0, x0 + side, x0 + side, x0, x0};
  float ys[] = {y0, y0, y0 + side, y0 + side, y0};
  ASSERT_NE(Molvar_AddContour(&ch, kinds, xs, ys, 5), 0);
}

// A character with side-bearing lines at `left` and `left + 600` and
// squares at x = 100, 300, 500 (LSB = 100 - left).
void make_char(ZKCharData& ch, int left) {
  ch.m_leftLine = left;
  ch.m_rightLine = left + 600;
  add_square(ch, 100, 0, 50);
  add_square(ch, 300, 200, 60);
  add_square(ch, 500, -100, 70);
  Molvar_DeSelectAllPoints(&ch);
}

void le32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void le_float(std::vector<std::uint8_t>& out, float f) {
  std::uint32_t v;
  std::memcpy(&v, &f, 4);
  le32(out, v);
}
void le16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// The stream of the selected contours, written field by field.
std::vector<std::uint8_t> expected_stream(const std::vector<std::vector<Pt>>& contours) {
  std::vector<std::uint8_t> out;
  le32(out, static_cast<std::uint32_t>(contours.size()));
  for (const auto& c : contours) {
    le32(out, static_cast<std::uint32_t>(c.size()));
    for (const Pt& p : c) {
      le_float(out, p.x);
      le_float(out, p.y);
      le16(out, static_cast<std::uint16_t>(p.kind));
    }
  }
  return out;
}

TEST(ContourClipboard, StreamHoldsTheSelectedContoursWithTheSideBearingAdded) {
  ZKCharData ch;
  make_char(ch, 50);
  ASSERT_EQ(ch.SignedWord(ZKCharData::kLeftSideBearing), 50);
  Molvar_SelectContour(&ch, 0);
  Molvar_SelectContour(&ch, 2);
  Molvar_SelectPoint(&ch, 6);  // one point of contour 1: not a whole contour
  EXPECT_EQ(chared::SelectedContourCount(ch), 2);
  const auto pts = points_of(ch);
  std::vector<Pt> c0(pts.begin(), pts.begin() + 5), c2(pts.begin() + 10, pts.begin() + 15);
  for (Pt& p : c0) p.x += 50;
  for (Pt& p : c2) p.x += 50;
  EXPECT_EQ(chared::SelectionBytes(ch), expected_stream({c0, c2}));
  EXPECT_EQ(chared::SelectionBytes(ch).size(), 4u + 2 * (4 + 5 * 10));

  Molvar_DeSelectAllPoints(&ch);
  EXPECT_EQ(chared::SelectionBytes(ch), expected_stream({}));
}

// Copy once, paste several times: offsets of 2, 4, 6 % of the body, each
// paste leaving only its own contours selected; Copy starts again at 2 %;
// Shift pastes in place and does not advance the counter.
TEST(ContourClipboard, PasteOffsetsGrowAndShiftPastesInPlace) {
  orl::MessageBoxRecorder boxes;
  ZKCharData ch;
  make_char(ch, 50);
  Molvar_SelectContour(&ch, 1);
  PasteState st;
  st.step = PasteState::StepFor(1000);
  ASSERT_FLOAT_EQ(st.step, 20.0f);
  CharUndoHistory undo;
  st.count = 0;  // Copy
  const auto block = chared::SelectionBytes(ch);
  const auto source = points_of(ch);
  const std::vector<Pt> square(source.begin() + 5, source.begin() + 10);

  struct Step {
    bool copyFirst, shift;
    float offset;
    int countAfter;
  };
  const Step steps[] = {{false, false, 20, 1}, {false, false, 40, 2}, {false, false, 60, 3},
                        {false, true, 0, 3},   {true, false, 20, 1},  {false, true, 0, 1}};
  int contours = 3;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.offset);
    if (s.copyFirst) st.count = 0;
    const int undoBefore = undo.Count();
    ASSERT_EQ(chared::PasteContours(block, ch, st, s.shift, undo, empty_box()), PasteStatus::kOk);
    ++contours;
    EXPECT_EQ(ch.m_nContours, contours);
    EXPECT_EQ(undo.Count(), undoBefore + 1);
    EXPECT_EQ(st.count, s.countAfter);
    EXPECT_FALSE(st.inPlace);
    const auto now = points_of(ch);
    ASSERT_EQ(now.size(), static_cast<std::size_t>(contours) * 5);
    std::vector<int> want;
    for (int i = 0; i < 5; ++i) {
      const Pt& p = now[now.size() - 5 + static_cast<std::size_t>(i)];
      EXPECT_FLOAT_EQ(p.x, square[static_cast<std::size_t>(i)].x + s.offset);
      EXPECT_FLOAT_EQ(p.y, square[static_cast<std::size_t>(i)].y + s.offset);
      EXPECT_EQ(p.kind, square[static_cast<std::size_t>(i)].kind);
      want.push_back(static_cast<int>(now.size()) - 5 + i);
    }
    EXPECT_EQ(selected_points(ch), want);
  }
  // The in-place flag (the paste without offset) works as Shift and is
  // cleared by the paste.
  st.inPlace = true;
  ASSERT_EQ(chared::PasteContours(block, ch, st, false, undo, empty_box()), PasteStatus::kOk);
  EXPECT_FALSE(st.inPlace);
  EXPECT_EQ(st.count, 1);
  EXPECT_FLOAT_EQ(points_of(ch).back().x, square.back().x);
  EXPECT_TRUE(boxes.boxes().empty());
}

// Copied from a character with LSB 50, pasted in place into one with LSB
// 80: 30 units further left; y and kinds unchanged.
TEST(ContourClipboard, SideBearingDifferenceMovesThePastedContours) {
  ZKCharData from, into;
  make_char(from, 50);
  make_char(into, 20);
  ASSERT_EQ(into.SignedWord(ZKCharData::kLeftSideBearing), 80);
  Molvar_SelectContour(&from, 0);
  const auto block = chared::SelectionBytes(from);
  PasteState st;
  st.step = 20;
  CharUndoHistory undo;
  ASSERT_EQ(chared::PasteContours(block, into, st, true, undo, empty_box()), PasteStatus::kOk);
  const auto src = points_of(from), dst = points_of(into);
  ASSERT_EQ(dst.size(), 20u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(dst[15 + static_cast<std::size_t>(i)].x, src[static_cast<std::size_t>(i)].x - 30);
    EXPECT_FLOAT_EQ(dst[15 + static_cast<std::size_t>(i)].y, src[static_cast<std::size_t>(i)].y);
  }
  // The undo step brings back the character before the paste.
  SelectionBox box = empty_box();
  ASSERT_TRUE(undo.Undo(into, box));
  EXPECT_EQ(into.m_nContours, 3);
}

// Every glyph of the real fonts survives a copy of all its contours and an
// in-place paste into an empty character with the same left line: the
// same points, kinds and contour sizes.
TEST(ContourClipboard, RealGlyphsRoundTrip) {
  orl::MessageBoxRecorder boxes;
  for (const char* font : {"lmr10", "DejaVuSans"}) {
    std::string why;
    const std::string path = contourcheck::test::be_font(font, &why);
    ASSERT_FALSE(path.empty()) << why;
    contourcheck::test::FontReader r(path, false);
    ASSERT_TRUE(r.is_open()) << path;
    int tried = 0;
    for (const auto& g : contourcheck::test::load_dump(contourcheck::test::font_dump(font))) {
      if (g.points.kinds.empty() || tried >= 40) continue;
      ZKCharData ch;
      if (r.read(g.number(), ch) != 0 || ch.PointCount() == 0) continue;
      ++tried;
      SCOPED_TRACE(std::string(font) + " " + std::to_string(g.number()));
      Molvar_SelectAllPoints(&ch);
      const auto block = chared::SelectionBytes(ch);
      ZKCharData empty;
      empty.m_header[ZKCharData::kLeftSideBearing] = ch.m_header[ZKCharData::kLeftSideBearing];
      PasteState st;
      CharUndoHistory undo;
      ASSERT_EQ(chared::PasteContours(block, empty, st, true, undo, empty_box()), PasteStatus::kOk);
      ASSERT_EQ(empty.m_nContours, ch.m_nContours);
      const auto a = points_of(ch), b = points_of(empty);
      ASSERT_EQ(a.size(), b.size());
      for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].x, b[i].x);
        EXPECT_EQ(a[i].y, b[i].y);
        EXPECT_EQ(a[i].kind, b[i].kind);
      }
    }
    EXPECT_GT(tried, 10) << font;
  }
}

// Blocks another program may have put there: each is refused whole, with
// the character, its selection, the history and the counter unchanged.
TEST(ContourClipboard, BadBlocksChangeNothing) {
  ZKCharData good;
  make_char(good, 50);
  Molvar_SelectContour(&good, 0);
  Molvar_SelectContour(&good, 1);
  const auto valid = chared::SelectionBytes(good);  // n = 2, k = 5, 5

  auto with = [&](const std::function<void(std::vector<std::uint8_t>&)>& f) {
    auto b = valid;
    f(b);
    return b;
  };
  auto put32 = [](std::vector<std::uint8_t>& b, std::size_t at, std::int32_t v) {
    std::memcpy(b.data() + at, &v, 4);
  };
  auto put_float = [](std::vector<std::uint8_t>& b, std::size_t at, float v) { std::memcpy(b.data() + at, &v, 4); };
  auto put16 = [](std::vector<std::uint8_t>& b, std::size_t at, std::int16_t v) { std::memcpy(b.data() + at, &v, 2); };
  // Offsets in the valid stream: n at 0, k0 at 4, points of contour 0 from
  // 8 (10 bytes each), k1 at 58, points of contour 1 from 62.
  auto huge = [](std::int32_t n, std::int32_t k) {
    std::vector<std::uint8_t> b;
    le32(b, static_cast<std::uint32_t>(n));
    for (int c = 0; c < n; ++c) {
      le32(b, static_cast<std::uint32_t>(k));
      for (int i = 0; i < k; ++i) {
        le_float(b, 1.0f);
        le_float(b, 2.0f);
        le16(b, i == 0 ? 12 : 13);
      }
    }
    return b;
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> block;
  };
  const Case cases[] = {
      {"empty block", {}},
      {"three bytes", {1, 0, 0}},
      {"negative contour count", with([&](auto& b) { put32(b, 0, -1); })},
      {"contour count beyond the bytes", with([&](auto& b) { put32(b, 0, 3); })},
      {"absurd contour count", with([&](auto& b) { put32(b, 0, 0x7fffffff); })},
      {"point count 0", with([&](auto& b) { put32(b, 4, 0); })},
      {"negative point count", with([&](auto& b) { put32(b, 4, -5); })},
      {"point count one beyond the bytes", with([&](auto& b) { put32(b, 58, 6); })},
      {"absurd point count", with([&](auto& b) { put32(b, 58, 0x40000000); })},
      {"cut inside a point", with([&](auto& b) { b.resize(b.size() - 3); })},
      {"cut before the second contour", with([&](auto& b) { b.resize(58); })},
      {"kind 11", with([&](auto& b) { put16(b, 8 + 8, 11); })},
      {"kind 16", with([&](auto& b) { put16(b, 62 + 4 * 10 + 8, 16); })},
      {"kind -12", with([&](auto& b) { put16(b, 8 + 8, -12); })},
      {"NaN x", with([&](auto& b) { put_float(b, 8 + 10, std::numeric_limits<float>::quiet_NaN()); })},
      {"infinite y", with([&](auto& b) { put_float(b, 62 + 4, -std::numeric_limits<float>::infinity()); })},
      {"30001 points in all", huge(2, 15001)},
  };
  orl::MessageBoxRecorder boxes;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZKCharData work;
    make_char(work, 20);
    Molvar_SelectContour(&work, 2);
    const std::string before = state_bytes(work);
    PasteState st;
    st.step = 20;
    st.count = 2;
    CharUndoHistory undo;
    std::vector<chared::ClipContour> parsed;
    EXPECT_EQ(chared::ReadClipboardContours(c.block, parsed), PasteStatus::kBadData);
    EXPECT_TRUE(parsed.empty());
    EXPECT_EQ(chared::PasteContours(c.block, work, st, false, undo, empty_box()), PasteStatus::kBadData);
    EXPECT_EQ(state_bytes(work), before);
    EXPECT_EQ(undo.Count(), 0);
    EXPECT_FALSE(undo.Modified());
    EXPECT_EQ(st.count, 2);
  }
  // Every cut of the valid stream short of its end is refused.
  for (std::size_t len = 0; len < valid.size(); ++len) {
    std::vector<chared::ClipContour> part;
    EXPECT_EQ(chared::ReadClipboardContours(std::span(valid.data(), len), part), PasteStatus::kBadData) << len;
  }
  // The limits themselves are accepted: 30000 points in all, and bytes
  // after the stream (a block rounded up).
  std::vector<chared::ClipContour> parsed;
  EXPECT_EQ(chared::ReadClipboardContours(huge(2, 15000), parsed), PasteStatus::kOk);
  EXPECT_EQ(parsed.size(), 2u);
  auto padded = valid;
  padded.resize(padded.size() + 13, 0xEE);
  EXPECT_EQ(chared::ReadClipboardContours(padded, parsed), PasteStatus::kOk);
  EXPECT_EQ(parsed.size(), 2u);
  EXPECT_TRUE(boxes.boxes().empty());
}

// A stream of no contours adds nothing but is one undo step; a paste the
// character cannot hold (over 30000 points with what it has) is refused
// with nothing changed.
TEST(ContourClipboard, EmptyStreamAndFullCharacter) {
  ZKCharData work;
  make_char(work, 50);
  const std::string before = state_bytes(work);
  PasteState st;
  st.step = 20;
  CharUndoHistory undo;
  ASSERT_EQ(chared::PasteContours(expected_stream({}), work, st, false, undo, empty_box()), PasteStatus::kOk);
  EXPECT_EQ(work.m_nContours, 3);
  EXPECT_EQ(undo.Count(), 1);

  std::vector<Pt> big(29990, Pt{1, 2, 13});
  big[0].kind = 12;
  const auto block = expected_stream({big});  // 15 + 29990 points > 30000
  const std::string full = state_bytes(work);
  const int count = st.count;
  EXPECT_EQ(chared::PasteContours(block, work, st, false, undo, empty_box()), PasteStatus::kEditFailed);
  EXPECT_EQ(state_bytes(work), full);
  EXPECT_EQ(undo.Count(), 1);
  EXPECT_EQ(st.count, count);
  (void)before;
}

// Cut's deletion: the selected contours go in one undo step, nothing stays
// selected, and Undo brings them back.
TEST(ContourClipboard, DeleteSelectedContoursIsOneUndoStep) {
  orl::MessageBoxRecorder boxes;
  ZKCharData work;
  make_char(work, 50);
  const auto all = points_of(work);
  CharUndoHistory undo;
  EXPECT_FALSE(chared::DeleteSelectedContours(work, undo, empty_box()));  // nothing selected
  EXPECT_EQ(undo.Count(), 0);
  Molvar_SelectContour(&work, 0);
  Molvar_SelectContour(&work, 2);
  ASSERT_TRUE(chared::DeleteSelectedContours(work, undo, empty_box()));
  EXPECT_EQ(undo.Count(), 1);
  ASSERT_EQ(work.m_nContours, 1);
  const auto left = points_of(work);
  ASSERT_EQ(left.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(left[i].x, all[5 + i].x);
  EXPECT_TRUE(selected_points(work).empty());
  SelectionBox box = empty_box();
  ASSERT_TRUE(undo.Undo(work, box));
  EXPECT_EQ(points_of(work).size(), all.size());
}

}  // namespace
