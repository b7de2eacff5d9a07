#include "cmdsys/type1_hints/be_prepare.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <utility>

#include "cmdsys/blocks.h"
#include "cmdsys/messages.h"
#include "cmdsys/terminal.h"
#include "cmdsys/typeface.h"
#include "fontfiles/char_record.h"
#include "fontfiles/geometry.h"
#include "outside/jastro/jastro_extrema.h"
#include "stems/contour_order.h"
#include "stems/stem_utils.h"

namespace orl::type1 {

namespace {

constexpr float kExtremumTolerance = 3.0f;

void message(int n) {
  int answer = 0;
  int zero[1] = {0};
  orl::cmdsys::error_message(std::span<const int>(zero, 1), {}, {}, n, -2, orl::cmdsys::protocol_header, answer);
}

// One list-directed line: point number, code, x, y, sampled code, x, y.
void trace(int i, int code, float x, float y, int ocode, float ox, float oy) {
  char text[160];
  std::snprintf(text, sizeof text, " %11d %11d %15.7G %15.7G %11d %15.7G %15.7G", i, code, x, y, ocode, ox, oy);
  orl::cmdsys::terminal_write(text);
}

float round_value(float v) { return static_cast<float>(orl::stems::round_half_away(v)); }

// Stores the x and y range of the points (codes not negative) in the
// header's x min .. y max; returns the x range.
std::pair<float, float> store_box(float* h, std::int16_t* codes, float* x, float* y, std::int32_t n) {
  float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  coord_min_max(codes, x, &n, &xmin, &xmax);
  coord_min_max(codes, y, &n, &ymin, &ymax);
  h[9] = xmin;
  h[10] = xmax;
  h[11] = ymin;
  h[12] = ymax;
  return {xmin, xmax};
}

}  // namespace

int prepare_be_character(float* header, std::int16_t* dir, std::int32_t& param, float scale, std::int16_t* codes,
                         float* x, float* y, std::int16_t* out_codes, float* out_x, float* out_y,
                         std::int32_t capacity, std::int32_t& status) {
  status = 0;
  // The character part starts at m (3 in a stored record); its values run
  // to m + 12 of the 17 header slots.
  const float mf = header[2];
  if (!(mf >= 0 && mf <= 4)) {
    status = 19;
    message(181);
    return 0;
  }
  float* h = header + static_cast<int>(mf);  // h[4] point count ... h[12] y max
  const float nf = h[4];
  if (!(nf >= 0 && nf <= static_cast<float>(capacity))) {
    status = 17;
    orl::cmdsys::rwberr("          ", "  ", static_cast<std::int32_t>(header[3]), 17);
    return 0;
  }
  std::int32_t n = static_cast<std::int32_t>(nf);
  const int contours = static_cast<int>(orl::rws::directory_contours(dir));
  // A directory that describes more points than the character has, or an
  // empty contour, cannot be followed.
  long described = 0;
  bool empty = false;
  for (int c = 1; c <= contours; ++c) {
    described += static_cast<std::uint16_t>(dir[6 * c + 1]);
    empty |= dir[6 * c + 1] == 0;
  }
  if (contours < 0 || described > n || empty) {
    status = 19;
    message(181);
    return 0;
  }

  if (orl::cmdsys::cmdpar.iex == 0) {
    const float tol = kExtremumTolerance;
    for (std::int32_t c = 1; c <= contours; ++c) {
      setbeextrema_(&n, codes, x, y, &capacity, &c, dir, &param, &tol, &status);
      if (status != 0) {
        message(105);
        return 0;
      }
    }
    h[4] = static_cast<float>(n);
  }

  for (int c = 1; c <= contours; ++c) {
    int orientation = 0, nesting = 0, first = 0, last = 0, st = 0;
    get_contour_entry(dir, &c, &orientation, &nesting, &first, &last, &st);
    if (st != 0 || first < 1 || last > n || last < first) continue;
    const int s = nesting % 2 == 0 ? 1 : -1;
    if (s * orientation != -1) {
      reverse_contour(&first, &last, codes, x, y);
      dir[6 * c - 2] = static_cast<std::int16_t>(-orientation);
    }
  }

  float xmin = 0, xmax = 0;
  coord_min_max(codes, x, &n, &xmin, &xmax);
  for (int i = 0; i < n; ++i) x[i] -= xmin;
  auto [sxmin, sxmax] = store_box(h, codes, x, y, n);
  h[6] += xmin;
  h[7] = sxmax - sxmin;
  h[8] = h[5] - h[6] - h[7];

  std::int32_t out_n = 0, st = 0;
  orl::stems::sample_be_to_zk(dir, scale, codes, x, y, out_codes, out_x, out_y, capacity, out_n, st);
  if (st == 17) {
    status = 17;
    orl::cmdsys::rwberr("          ", "  ", static_cast<std::int32_t>(header[3]), 17);
    return 0;
  }
  if (st != 0) {
    status = 19;
    message(181);
    return 0;
  }

  if (out_n != n) {
    // A sampled outline that lost or gained points cannot be matched with
    // the character's points: the character is refused, its header left as
    // it is.
    for (int i = 0; i < n; ++i) {
      bool has_out = i < out_n;
      trace(i + 1, codes[i], x[i], y[i], has_out ? out_codes[i] : 0, has_out ? out_x[i] : 0.0f,
            has_out ? out_y[i] : 0.0f);
    }
    message(181);
    status = 19;
    return 0;
  }
  for (int i = 0; i < n; ++i) {
    if (codes[i] == 14) continue;
    if (out_x[i] != x[i] * scale || out_y[i] != y[i] * scale)
      trace(i + 1, codes[i], x[i], y[i], out_codes[i], out_x[i], out_y[i]);
  }
  h[6] = round_value(h[6] * scale);
  h[8] = round_value(h[8] * scale);
  auto [oxmin, oxmax] = store_box(h, out_codes, out_x, out_y, out_n);
  h[4] = static_cast<float>(out_n);
  h[7] = oxmax - oxmin;
  if (round_value(h[5] * scale) != h[6] + h[7] + h[8]) {
    float xmin0 = 0, xmax0 = 0;
    coord_min_max(codes, x, &n, &xmin0, &xmax0);
    h[6] = oxmin + h[6] - scale * xmin0;
    h[8] = scale * xmax0 + h[8] - oxmax;
  }
  h[5] = h[6] + h[7] + h[8];
  return 0;
}

}  // namespace orl::type1
