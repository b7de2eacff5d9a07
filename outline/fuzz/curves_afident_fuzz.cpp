// Arbitrary outlines through the curve conversions and the contour
// identification: any codes, coordinates and contour ends must give a status,
// never a crash or an access outside the caller's arrays.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "outline/afident.h"
#include "outline/curves_t1.h"
#include "outline/curves_tt.h"

namespace {

struct Reader {
  const uint8_t* p;
  size_t n;
  uint8_t byte() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
  int16_t word() { return static_cast<int16_t>(byte() | (byte() << 8)); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orl::outline;
  Reader r{data, size};
  const int32_t n = r.byte() + (r.byte() & 1) * 256;  // up to 511 points
  std::vector<int16_t> codes(n);
  std::vector<float> x(n), y(n);
  std::vector<int32_t> ends;
  for (int32_t i = 0; i < n; ++i) {
    uint8_t c = r.byte();
    codes[i] = static_cast<int16_t>(i == 0 ? 12 : 12 + c % 4);
    x[i] = static_cast<float>(r.word() % 2000);
    y[i] = static_cast<float>(r.word() % 2000);
    if (c & 0x80) x[i] = x[i > 0 ? i - 1 : 0];  // repeated points
    if (i > 0 && codes[i] == 12) ends.push_back(i - 1);
  }
  if (n > 0) ends.push_back(n - 1);
  if (r.byte() & 1) ends.push_back(n + 7);  // a contour end beyond the points
  const int32_t nc = static_cast<int32_t>(ends.size());
  const int32_t cap = 10 * (n > 0 ? n : 1);
  std::vector<float> w1(n + 1), w2(n + 1), w3(n + 1), w4(n + 1), w5(n + 1), w6(n + 1);
  std::vector<int16_t> oc(cap);
  std::vector<float> ox(cap), oy(cap);
  std::vector<int32_t> os(cap);
  int32_t count = 0;
  const int32_t mode = r.byte() % 3;
  int32_t zb_mode = mode;
  const float scale = 1.0f, tol = 0.5f + (r.byte() % 8);
  convert_curves_tt(codes.data(), x.data(), y.data(), n, nc, ends.data(), w1.data(), w2.data(), w3.data(),
                    w4.data(), w5.data(), w6.data(), scale, tol, oc.data(), ox.data(), oy.data(), os.data(), count,
                    cap, mode);
  convert_curves_t1(codes.data(), x.data(), y.data(), n, nc, ends.data(), w1.data(), w2.data(), w3.data(),
                    w4.data(), w5.data(), w6.data(), scale, tol, oc.data(), ox.data(), oy.data(), os.data(), count,
                    cap, mode);
  convert_curves_zbtt(codes.data(), x.data(), y.data(), n, nc, ends.data(), scale, tol, oc.data(), ox.data(),
                      oy.data(), os.data(), count, cap, zb_mode);
  // Identification of the first half against the whole outline.
  const int32_t half = n / 2;
  float dx = 0, dy = 0;
  int32_t* map = nullptr;
  uint32_t map_count = 0;
  afident(half, codes.data(), x.data(), y.data(), n, codes.data(), x.data(), y.data(), dx, dy, map, map_count);
  std::free(map);
  return 0;
}
