// Fuzz target: arbitrary point arrays (codes, x, y from the input bytes)
// through the BE and ZK checks with every switch on, checking and
// correcting; the corrected outline must read back point for point.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "outside/contourcheck/checks.h"

using namespace contourcheck;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  PointArrays a;
  bool zk = data[0] & 1;
  std::uint8_t mode = data[1];
  for (std::size_t i = 2; i + 5 <= size && a.kinds.size() < 400; i += 5) {
    a.kinds.push_back(static_cast<std::int16_t>(12 + data[i] % 4));
    std::int16_t x, y;
    std::memcpy(&x, data + i + 1, 2);
    std::memcpy(&y, data + i + 3, 2);
    // Small coordinates make coincidences, crossings and loops likely.
    float scale = (mode & 2) ? 1.0f : 1.0f / 256;
    a.x.push_back(x * scale);
    a.y.push_back(y * scale);
  }
  Outline o = read_outline(zk ? Format::ZK : Format::BE, a);
  Reporter r(nullptr, 1, MarkSink{});
  if (zk) {
    ZKCheckOptions opt;
    std::memset(&opt, 1, sizeof opt);
    ZKCheckTolerances tol{0, 3, 3, 3, 5, 3};
    check_zk(o, tol, opt, mode & 1, r);
  } else {
    BECheckOptions opt;
    std::memset(&opt, 1, sizeof opt);
    BECheckTolerances tol{3, 3, 3, 3, 5, 3};
    check_be(o, tol, opt, mode & 1, r);
  }
  PointArrays out = write_outline(o);
  Outline back = read_outline(o.format, out);
  if (back.point_count() != static_cast<int>(out.kinds.size())) __builtin_trap();
  return 0;
}
