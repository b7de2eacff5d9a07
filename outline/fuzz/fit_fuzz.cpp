// Arbitrary ZK characters through the ZK to BE path: merging, directory,
// curve preparation and fitting. Input bytes: per point a code byte and two
// 16-bit coordinates (little-endian); a code byte of 12 starts a contour.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "outline/bezier_fit.h"
#include "outline/curve_prep.h"

// Runs the same steps as fit_zk_character in one pass and keeps nothing between inputs. Input
// shorter than five bytes still goes through every call, with n = 0.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr int kCapacity = 3000;
  constexpr int kDirWords = 1000;
  std::vector<std::int16_t> codes(kCapacity), out_codes(kCapacity), dir(kDirWords);
  std::vector<float> x(kCapacity), y(kCapacity), out_x(kCapacity), out_y(kCapacity);
  std::vector<float> work[6];
  for (auto& w : work) w.assign(kCapacity, 0.0f);
  int n = 0;
  // A tail of fewer than five bytes is ignored. Stopping at 1000 points leaves room in the
  // 3000-element arrays for points the preparation inserts.
  for (std::size_t i = 0; i + 5 <= size && n < 1000; i += 5) {
    std::int16_t code = static_cast<std::int16_t>(12 + data[i] % 4);
    // The first point starts a contour whatever its byte says, so no point precedes the first
    // start.
    if (n == 0) code = 12;
    codes[n] = code;
    // Low byte first, then sign: 0x34 0x12 gives 4660, 0xFF 0xFF gives -1. Coordinates are
    // therefore always finite.
    x[n] = static_cast<float>(static_cast<std::int16_t>(data[i + 1] | data[i + 2] << 8));
    y[n] = static_cast<float>(static_cast<std::int16_t>(data[i + 3] | data[i + 4] << 8));
    ++n;
  }
  float header[17] = {};
  orl::outline::merge_near_points(n, codes.data(), x.data(), y.data(), 1.0f);
  orl::outline::rebuild_contour_directory(codes.data(), n, dir.data(), kDirWords);
  // Set only after merging, which can lower n.
  header[7] = static_cast<float>(n);
  orl::outline::RunWork w{work[0].data(), work[1].data(), work[2].data(),
                          work[3].data(), work[4].data(), work[5].data()};
  float band = 30.0f;
  orl::outline::prepare_curve_runs(x.data(), y.data(), codes.data(), w, header, dir.data(),
                                   kDirWords, kCapacity, 2, n, band);
  // The preparation can insert points, which outdates the contour starts and lengths recorded
  // before it.
  orl::outline::rebuild_contour_directory(codes.data(), n, dir.data(), kDirWords);
  int count = 0, status = 0;
  orl::outline::fit_character_contours(header, dir.data(), kDirWords, 1.0f, codes.data(),
                                       x.data(), y.data(), out_codes.data(), out_x.data(),
                                       out_y.data(), kCapacity, count, w, 15.0f,
                                       orl::outline::kFitKeepAll, status);
  return 0;
}
