// Molvar's ZK check function on a ZKCharData.
#include <gtest/gtest.h>

#include "outside/contourcheck/chardata.h"
#include "outside/contourcheck/tests/fixture.h"
#include "outside/molvar/molvar.h"

namespace contourcheck::test {
namespace {

// Runs the check twice on one character: first with corrections, which remove the tiny contour and
// reverse the outer one, then again to show that nothing is left to report.
TEST(Molvar, ImproveChecksAndCorrectsZKCharacters) {
  ZKCharData ch;
  ch.m_header[ZKCharData::kCharNumber] = 300;
  // A counter-clockwise outer contour and a tiny one.
  ASSERT_TRUE(store_points(ch, Format::ZK,
                           arrays({{12, 0, 0}, {13, 100, 0}, {14, 100, 100}, {13, 0, 100}, {13, 0, 0}, {12, 50, 50},
                                   {13, 50, 51}, {13, 51, 50}, {13, 50, 50}})));
  ZKCheckTolerances tol = zk_tol();
  ZKCheckOptions opt{};
  opt.CheckSenseOfRotation = 1;
  opt.CheckTinyContours = 1;
  Collected r;
  // The collector is reached through this global, so it is set before the call that passes collect
  // and cleared after it.
  g_run = &r;
  EXPECT_EQ(Molvar_ImproveBEPoints1(&ch, &tol, &opt, r.mx.data(), r.my.data(), r.mc.data(), &r.count, 1, collect), 0);
  g_run = nullptr;
  ASSERT_EQ(r.messages.size(), 2u);
  // Finding the text at position 0 makes this a prefix test. The message counts from 1: point 6 is
  // index 5, the second contour's start.
  EXPECT_EQ(r.messages[0].rfind("0:Character 300, contour 2, point 6 (50, 50): tiny contour", 0), 0u);
  EXPECT_EQ(r.mc[0], 19);
  EXPECT_EQ(r.mc[1], 9);
  PointArrays a;
  ASSERT_TRUE(load_points(ch, a));
  // The start (0, 0) stays first; the other points follow in reverse order.
  EXPECT_TRUE(same(a, arrays({{12, 0, 0}, {13, 0, 100}, {14, 100, 100}, {13, 100, 0}, {13, 0, 0}}))) << dump(a);
  EXPECT_EQ(ch.m_nContours, 1);
  // Corrected: checking again is silent.
  Collected again;
  EXPECT_EQ(Molvar_ImproveBEPoints1(&ch, &tol, &opt, again.mx.data(), again.my.data(), again.mc.data(), &again.count,
                                    0, nullptr),
            0);
  EXPECT_EQ(again.count, 0);
}

}  // namespace
}  // namespace contourcheck::test
