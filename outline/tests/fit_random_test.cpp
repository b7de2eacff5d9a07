// Random ZK characters through the whole ZK to BE path (merge, directory,
// preparation, fitting): no crash, no read outside the arrays (under the
// sanitizers), finite output within the capacity, contours that start with
// a contour start.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "fit_test_support.h"
#include "outline/bezier_fit.h"
#include "outline/curve_prep.h"

namespace {

using namespace orl::outline;

// The fixed seed makes the draws repeat from run to run with the same standard library, so the
// round number in a failure message leads back to its character.
TEST(FitRandom, RandomCharactersFitSafely) {
  std::mt19937 rng(20261221);
  std::uniform_int_distribution<int> code(12, 15), len(1, 40), contours(1, 6);
  std::uniform_real_distribution<float> coord(-2000.0f, 17000.0f), jitter(-3.0f, 3.0f);
  std::bernoulli_distribution closed(0.8), near(0.2);
  for (int round = 0; round < 400; ++round) {
    fit_test::ZkChar c;
    const int nc = contours(rng);
    for (int k = 0; k < nc; ++k) {
      // A length of 1 leaves a contour with nothing but its start. The largest character has 6 *
      // (40 + 1) = 246 points, far below kCapacity.
      const int m = len(rng);
      c.add(12, coord(rng), coord(rng));
      for (int i = 1; i < m; ++i) {
        // Some points close to their predecessor, to exercise the merging.
        float px = near(rng) ? c.x[c.n - 1] + jitter(rng) : coord(rng);
        // x and y are drawn near independently, so about 1 point in 25 is close in both; the
        // others share at most one coordinate.
        float py = near(rng) ? c.y[c.n - 1] + jitter(rng) : coord(rng);
        std::int16_t cd = static_cast<std::int16_t>(code(rng));
        // A 12 here would open another contour, so it becomes a curve point.
        if (cd == 12) cd = 14;
        c.add(cd, px, py);
      }
      if (closed(rng)) c.close(static_cast<std::int16_t>(code(rng) == 13 ? 13 : 14));
    }
    int n = c.n;
    merge_near_points(n, c.codes.data(), c.x.data(), c.y.data(), 1.0f);
    c.n = n;
    // Must follow the merge: the directory and header[7] are derived from the merged codes and
    // c.n.
    c.finish();
    float band = 30.0f;
    prepare_curve_runs(c.x.data(), c.y.data(), c.codes.data(), c.run_work(), c.header,
                       c.dir.data(), fit_test::kDirWords, fit_test::kCapacity, 2, c.n, band);
    ASSERT_LT(c.n, fit_test::kCapacity);
    // Preparation can insert points, which moves later contour starts.
    rebuild_contour_directory(c.codes.data(), c.n, c.dir.data(), fit_test::kDirWords);
    std::vector<std::int16_t> oc(fit_test::kCapacity);
    std::vector<float> ox(fit_test::kCapacity), oy(fit_test::kCapacity);
    // Starting at -1 makes a status that is never set fail the check below.
    int count = 0, status = -1;
    fit_character_contours(c.header, c.dir.data(), fit_test::kDirWords, 1.0f, c.codes.data(),
                           c.x.data(), c.y.data(), oc.data(), ox.data(), oy.data(),
                           fit_test::kCapacity, count, c.run_work(), 15.0f, kFitKeepAll, status);
    ASSERT_TRUE(status == 0 || status == 17) << "round " << round;
    ASSERT_LE(count, fit_test::kCapacity);
    if (count > 0) EXPECT_EQ(oc[0], 12) << "round " << round;
    for (int i = 0; i < count; ++i) {
      ASSERT_TRUE(std::isfinite(ox[i]) && std::isfinite(oy[i])) << "round " << round;
      ASSERT_TRUE(oc[i] >= 12 && oc[i] <= 15);
      // A conic takes three entries: 13 with T, 14 with the ratio, 15 with the end point. With
      // count 10, the last place for a 13 is index 7.
      if (oc[i] == 13) {
        ASSERT_LT(i + 2, count);
        EXPECT_EQ(oc[i + 1], 14);
        EXPECT_EQ(oc[i + 2], 15);
      }
    }
  }
}

}  // namespace
