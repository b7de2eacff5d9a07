// Jastro's check functions on a ZKCharData: what the checker's driver and
// the character editor pass and rely on.
#include <gtest/gtest.h>

#include "memory/haspin/haspin.h"
#include "outside/contourcheck/chardata.h"
#include "outside/contourcheck/tests/fixture.h"
#include "outside/jastro/jastro.h"
#include "platform/core/winmem.h"

namespace contourcheck::test {
namespace {

// Returns void because gtest's ASSERT macros need it; a failed store ends only this helper, not
// the calling test. The default number 65 is what the expected message shows as Character 65.
void fill(ZKCharData& ch, const PointArrays& a, unsigned number = 65) {
  ch.m_header[ZKCharData::kCharNumber] = static_cast<std::uint16_t>(number);
  ASSERT_TRUE(store_points(ch, Format::BE, a));
}

PointArrays points(const ZKCharData& ch) {
  PointArrays a;
  EXPECT_TRUE(load_points(ch, a));
  return a;
}

// Switches on the first 20 options by position, so it relies on the struct starting with 20
// consecutive 32-bit fields; a change to that layout must be matched here.
BECheckOptions all_checks() {
  BECheckOptions o{};
  auto* slot = reinterpret_cast<std::int32_t*>(&o);
  for (int i = 0; i < 20; ++i) slot[i] = 1;
  o.CheckExtremInsert = 0;  // the callers run Jastro_SetExtrema for it
  return o;
}

TEST(Jastro, ImproveChecksOnlyWithoutCorrectAndMarksEachFinding) {
  ZKCharData ch;
  // No closing copy of (0, 0) follows, so the contour ends at (100, 0), 100 units short of its
  // start.
  PointArrays open = arrays({{12, 0, 0}, {13, 0, 100}, {13, 100, 100}, {13, 100, 0}});
  fill(ch, open);
  Collected r;
  g_run = &r;
  BECheckTolerances tol = be_tol();
  BECheckOptions opt{};
  opt.CheckOpenContours = 1;
  EXPECT_EQ(Jastro_ImproveBEPoints1(&ch, &tol, &opt, r.mx.data(), r.my.data(), r.mc.data(), &r.count, 0, collect), 0);
  g_run = nullptr;
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0],
            "0:Character 65, contour 1, point 4 (100, 0): open contour: last point is 100 units from the first point "
            "(0, 0)");
  EXPECT_EQ(r.count, 1);
  // Code 0 marks the open contour as found but not corrected; the next test expects 1 for the
  // corrected case.
  EXPECT_EQ(r.mc[0], 0);
  EXPECT_TRUE(same(points(ch), open));
  EXPECT_EQ(ch.PointCount(), 4u);
}

TEST(Jastro, ImproveCorrectsInPlaceAndUpdatesHeaderAndContourTable) {
  ZKCharData ch;
  // An open square and a one-point contour.
  fill(ch, arrays({{12, 0, 0}, {13, 0, 100}, {13, 100, 100}, {13, 100, 0}, {12, 300, 300}}));
  BECheckTolerances tol = be_tol();
  BECheckOptions opt{};
  opt.CheckOpenContours = 1;
  opt.CheckSingleStart = 1;
  Collected r;
  EXPECT_EQ(Jastro_ImproveBEPoints1(&ch, &tol, &opt, r.mx.data(), r.my.data(), r.mc.data(), &r.count, 1, nullptr), 0);
  // The lone point is dropped and a closing (0, 0) is added, so the count is 5 before and after;
  // the coordinates, not the count, show the change.
  EXPECT_TRUE(same(points(ch), arrays({{12, 0, 0}, {13, 0, 100}, {13, 100, 100}, {13, 100, 0}, {13, 0, 0}})));
  EXPECT_EQ(ch.PointCount(), 5u);
  EXPECT_EQ(ch.m_nContours, 1);
  EXPECT_EQ(ch.m_header[ZKCharData::kDirectoryWord], 8);
  EXPECT_EQ(ch.SignedWord(ZKCharData::kXMax), 100);
  EXPECT_EQ(ch.SignedWord(ZKCharData::kYMin), 0);
  {
    HandleClass c(ch.m_hContours, 1);
    auto* ce = static_cast<ContourEntry*>(c.Lock());
    ASSERT_NE(ce, nullptr);
    EXPECT_EQ(ce[0].positionWord, 3);
    // Going (0, 0), (0, 100), (100, 100), (100, 0) is clockwise with y up, which the table stores
    // as -1.
    EXPECT_EQ(ce[0].orientation, -1);
    EXPECT_EQ(ce[0].points, 5);
  }
  EXPECT_EQ(r.count, 2);
  EXPECT_EQ(r.mc[0], 11);  // single start, corrected
  EXPECT_EQ(r.mc[1], 1);   // open, corrected
  // Every block at rest: none is left locked.
  EXPECT_EQ(GlobalFlags(ch.m_hX) & 0xFF, 0u);
}

TEST(Jastro, SetExtremaAppendsMarksAndGrowsThePointCount) {
  ZKCharData ch;
  // At t = 0.5 the cubic peaks at x = 100 * 3/8 + 100 * 1/8 = 50 and y = 2 * 70 * 3/8 = 52.5.
  // Splitting there adds one anchor and two controls, taking 5 points to 8.
  fill(ch, arrays({{12, 0, 0}, {14, 0, 70}, {14, 100, 70}, {15, 100, 0}, {13, 0, 0}}));
  Collected r;
  // The count is read as well as written: the new mark lands at index 3.
  r.count = 3;  // marks already there stay
  EXPECT_EQ(Jastro_SetExtrema(&ch, 3.0f, r.mx.data(), r.my.data(), r.mc.data(), &r.count, 1, nullptr), 0);
  EXPECT_EQ(ch.PointCount(), 8u);
  EXPECT_EQ(r.count, 4);
  EXPECT_EQ(r.mc[3], 21);
  EXPECT_FLOAT_EQ(r.mx[3], 50);
  EXPECT_FLOAT_EQ(r.my[3], 52.5f);
  // Inserted once: a second call finds nothing.
  EXPECT_EQ(Jastro_SetExtrema(&ch, 3.0f, r.mx.data(), r.my.data(), r.mc.data(), &r.count, 1, nullptr), 0);
  EXPECT_EQ(r.count, 4);
  EXPECT_EQ(ch.PointCount(), 8u);
}

TEST(Jastro, TheEditorsMarksStayWithinCodesAndCapacity) {
  // 1500 one-point contours give 1500 findings: the marks stop at 1000 and
  // every code lies in 0..33.
  PointArrays a;
  for (int i = 0; i < 1500; ++i) {
    a.kinds.push_back(12);
    a.x.push_back(static_cast<float>(i));
    a.y.push_back(0);
  }
  ZKCharData ch;
  fill(ch, a);
  BECheckTolerances tol = be_tol();
  BECheckOptions opt = all_checks();
  Collected r;
  // One slot more than the 1000 marks expected, filled with -7, which lies outside 0..33, so a
  // write past the end shows in slot 1000.
  std::vector<float> mx(1001, -7), my(1001, -7);
  std::vector<std::int32_t> mc(1001, -7);
  EXPECT_EQ(Jastro_ImproveBEPoints1(&ch, &tol, &opt, mx.data(), my.data(), mc.data(), &r.count, 0, nullptr), 0);
  EXPECT_EQ(r.count, 1000);
  EXPECT_EQ(mc[1000], -7);  // nothing written past the capacity
  for (int i = 0; i < 1000; ++i) {
    EXPECT_GE(mc[i], 0);
    EXPECT_LE(mc[i], 33);
  }
}

TEST(Jastro, NullArgumentsAndFailedAllocationLeaveTheCharacterAlone) {
  BECheckTolerances tol = be_tol();
  BECheckOptions opt = all_checks();
  EXPECT_EQ(Jastro_ImproveBEPoints1(nullptr, &tol, &opt, nullptr, nullptr, nullptr, nullptr, 1, nullptr), 1);
  EXPECT_EQ(Jastro_SetExtrema(nullptr, 3, nullptr, nullptr, nullptr, nullptr, 1, nullptr), 1);
  ZKCharData ch;
  PointArrays open = arrays({{12, 0, 0}, {13, 0, 100}, {13, 100, 100}, {13, 100, 0}});
  fill(ch, open);
  // A null tolerance block gives 0 and leaves the contour open although correction is requested,
  // whereas a null character gives 1.
  EXPECT_EQ(Jastro_ImproveBEPoints1(&ch, nullptr, &opt, nullptr, nullptr, nullptr, nullptr, 1, nullptr), 0);
  EXPECT_TRUE(same(points(ch), open));
  // Without marks the checks still run and correct.
  orl::winmem::fail_allocations(0, -1);
  int status = Jastro_ImproveBEPoints1(&ch, &tol, &opt, nullptr, nullptr, nullptr, nullptr, 1, nullptr);
  // Reset before the expectations, since the setting would otherwise outlast the call and reach
  // later allocations.
  orl::winmem::fail_allocations(0, 0);
  EXPECT_EQ(status, 2);
  EXPECT_TRUE(same(points(ch), open));
  EXPECT_EQ(ch.PointCount(), 4u);
}

// The character is used as constructed, without fill, so this covers a character that has never
// had points stored.
TEST(Jastro, EmptyCharacterIsNoFinding) {
  ZKCharData ch;
  BECheckTolerances tol = be_tol();
  BECheckOptions opt = all_checks();
  Collected r;
  EXPECT_EQ(Jastro_ImproveBEPoints1(&ch, &tol, &opt, r.mx.data(), r.my.data(), r.mc.data(), &r.count, 1, nullptr), 0);
  EXPECT_EQ(r.count, 0);
  EXPECT_EQ(ch.PointCount(), 0u);
}

}  // namespace
}  // namespace contourcheck::test
