// The paint's reading of the last contour, as a table: empty characters,
// closed and open last contours, a last point that starts a contour, and
// point counts beyond the blocks.
#include "editor/chareditor/open_contour.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Copies the bytes into a movable global block, the form in which the character's point arrays are
// held. With zero bytes the copy is skipped, since an empty vector's data pointer may be null.
HGLOBAL BlockOf(const void* data, std::size_t bytes) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  if (h && bytes) {
    std::memcpy(GlobalLock(h), data, bytes);
    GlobalUnlock(h);
  }
  return h;
}

TEST(LastContour, FoundAsFarAsTheBlocksGo) {
  struct Case {
    const char* name;
    std::vector<std::int16_t> kinds;
    std::vector<float> x, y;
    int count;  // header point count
    // Point indices, -1 where there is none: without a kind 12 no contour starts, yet last still
    // names the final point.
    int first, last;
    // True when the last point lies elsewhere than the contour's start, or is itself the start;
    // false without a start.
    bool open;
  } cases[] = {
      {"no points", {}, {}, {}, 0, -1, -1, false},
      {"closed", {12, 13, 13, 13}, {0, 10, 10, 0}, {0, 0, 10, 0}, 4, 0, 3, false},
      {"open", {12, 13, 13}, {0, 10, 10}, {0, 0, 10}, 3, 0, 2, true},
      {"second contour open", {12, 13, 13, 12, 13}, {0, 9, 0, 5, 6}, {0, 9, 0, 5, 5}, 5, 3, 4, true},
      {"second contour closed", {12, 13, 13, 12, 13, 13}, {0, 9, 0, 5, 6, 5}, {0, 9, 0, 5, 5, 5}, 6, 3, 5, false},
      {"last point starts a contour", {12, 13, 12}, {0, 10, 0}, {0, 0, 0}, 3, 2, 2, true},
      {"one point", {12}, {4}, {4}, 1, 0, 0, true},
      {"no start point", {13, 13}, {0, 1}, {0, 1}, 2, -1, 1, false},
      {"count beyond the blocks", {12, 13, 13}, {0, 10, 10}, {0, 0, 10}, 60000, 0, 2, true},
      {"count below the blocks", {12, 13, 13, 12}, {0, 10, 10, 3}, {0, 0, 10, 3}, 3, 0, 2, true},
  };
  for (const Case& c : cases) {
    ZKCharData ch;
    // The word is unsigned, so 60000 stays 60000; read as signed 16-bit it would be -5536.
    ch.m_header[ZKCharData::kPointCount] = static_cast<std::uint16_t>(c.count);
    ch.m_hKind = BlockOf(c.kinds.data(), c.kinds.size() * 2);
    ch.m_hX = BlockOf(c.x.data(), c.x.size() * 4);
    ch.m_hY = BlockOf(c.y.data(), c.y.size() * 4);
    const chared::LastContour r = chared::FindLastContour(ch);
    EXPECT_EQ(r.first, c.first) << c.name;
    EXPECT_EQ(r.last, c.last) << c.name;
    EXPECT_EQ(r.open, c.open) << c.name;
  }
  // No handles are assigned here, whereas the "no points" row passes through zero-byte
  // allocations.
  ZKCharData none;
  EXPECT_EQ(chared::FindLastContour(none).last, -1);
}

}  // namespace
