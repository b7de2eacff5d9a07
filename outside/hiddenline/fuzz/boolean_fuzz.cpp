// Random rings (including degenerate, touching and non-finite ones) through
// the polygon and outline booleans: no crash, and a result that claims
// success has only finite vertices.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "outside/hiddenline/hiddenline.h"

// The first byte picks the operation; the rest is read as rings that go to the two operands in
// turn, at most eight in all.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int op = data[0] % 4;
  hiddenline::Polygon poly[2];
  contourcheck::Outline ol[2];
  std::size_t i = 1;
  int side = 0;
  while (i + 2 < size && poly[0].size() + poly[1].size() < 8) {
    int n = 1 + data[i++] % 12;
    bool curve = data[i++] & 1;
    std::vector<contourcheck::Pt> ring;
    contourcheck::Contour c;
    // A vertex takes two bytes, so the last ring may get fewer than n vertices, or none.
    for (int k = 0; k < n && i + 2 <= size; ++k, i += 2) {
      double x = static_cast<std::int8_t>(data[i]) * 3.0, y = static_cast<std::int8_t>(data[i + 1]) * 3.0;
      // Signed bytes times 3 give -384 to 381; byte 0x7f becomes NaN in x only.
      if (data[i] == 0x7f) x = NAN;
      ring.push_back({x, y});
      contourcheck::Node nd;
      nd.p = {x, y};
      nd.curve = curve && (k & 1);
      nd.c1 = {x + 10, y};
      nd.c2 = {x, y + 10};
      c.nodes.push_back(nd);
    }
    poly[side].push_back(ring);
    ol[side].contours.push_back(c);
    side ^= 1;
  }
  auto r = hiddenline::boolean(poly[0], poly[1], static_cast<hiddenline::Op>(op));
  // A refusal is a valid answer to NaN input, so vertices are checked only when ok is set.
  if (r.ok)
    for (const auto& g : r.rings)
      for (const auto& v : g)
        if (!std::isfinite(v.p.x) || !std::isfinite(v.p.y)) __builtin_trap();
  // The outline result isn't inspected; this call only has to return.
  contourcheck::Outline out;
  hiddenline::boolean(ol[0], ol[1], static_cast<hiddenline::Op>(op), out);
  return 0;
}
