// Fuzzed outlines (degenerate, coincident, collinear, touching, huge)
// through the per-character steps and lghl_: a status, never a crash or a
// hang.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fontfiles/char_record.h"
#include "outlinedlls/sarvil/character.h"
#include "outside/molvar/molvar_lghl.h"

using namespace orl::sarvil;

namespace {

// Points from bytes: a code byte and two 16-bit coordinates a point, read
// on a coarse grid so that coincidences and collinear runs are frequent;
// the first byte picks a scale up to huge values.
void points_of(const std::uint8_t* data, size_t size, std::vector<std::int16_t>& k, std::vector<float>& x,
               std::vector<float>& y) {
  if (size == 0) return;
  const float scales[] = {1.0f, 10.0f, 1000.0f, 1e6f, 1e12f, 0.001f};
  const float scale = scales[data[0] % 6];
  for (size_t i = 1; i + 4 < size && k.size() < 12000; i += 5) {
    const int code = 12 + data[i] % 4;
    const std::int16_t vx = static_cast<std::int16_t>(data[i + 1] | data[i + 2] << 8);
    const std::int16_t vy = static_cast<std::int16_t>(data[i + 3] | data[i + 4] << 8);
    k.push_back(static_cast<std::int16_t>(k.empty() ? 12 : code));
    x.push_back(static_cast<float>(vx % 64) * scale);
    y.push_back(static_cast<float>(vy % 64) * scale);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  std::vector<std::int16_t> k;
  std::vector<float> x, y;
  points_of(data, size, k, x, y);
  {
    // lghl_ straight on the points, closed as contours.
    std::vector<std::int16_t> pk(30000);
    std::vector<float> px(30000), py(30000), w(30000);
    int n = 0;
    for (size_t i = 0; i < k.size() && n < 29999; ++i) {
      pk[n] = k[i], px[n] = x[i], py[n] = y[i], ++n;
    }
    float block[17] = {0, 0, 3, 1, 0, 12, 1, static_cast<float>(n), 0, 0, 0, 0, 0, 0, 0, 0, 1};
    int a1 = 1, a2 = 0, a3 = 3, st = 0;
    lghl_(&a1, &a2, &a3, pk.data(), px.data(), py.data(), w.data(), w.data(), w.data(), block, &st);
  }
  // The character steps on the same points as a BE character.
  BeWorkBuffers b;
  std::vector<std::int16_t> kinds(30000), dir(6002), pts(10);
  std::vector<float> bx(30000), by(30000), hdr(40);
  b.kinds = kinds.data();
  b.x = bx.data();
  b.y = by.data();
  b.directory = dir.data();
  b.directory_capacity = 6002;
  b.char_header = hdr.data();
  b.char_header_capacity = 40;
  b.point_capacity = 30000;
  int n = static_cast<int>(k.size());
  for (int i = 0; i < n; ++i) kinds[i] = k[i], bx[i] = x[i], by[i] = y[i];
  int cap = 6002, st = 0;
  pack_contour_directory(kinds.data(), bx.data(), by.data(), &n, dir.data(), &cap, &st);
  if (st != 0) return 0;
  std::int16_t font_header[72] = {};
  font_header[60] = static_cast<std::int16_t>(size > 1 ? (data[1] % 3) * 1000 : 1000);
  orl::outlinedlls::PassCharacter c{1, n, &b, font_header, nullptr};
  static RunArrays arrays;
  convert_character(c, arrays);
  return 0;
}
