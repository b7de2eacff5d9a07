#include "outlinedlls/sarvil/character.h"

#include <algorithm>
#include <cmath>

#include "fontfiles/char_record.h"
#include "outlinedlls/common/font_pass.h"
#include "outlinedlls/sarvil/plain.h"

namespace orl::sarvil {

RunArrays::RunArrays()
    : dir_(kPolyDirWords), codes_(kCapacity), tcodes_(kCapacity), x_(kCapacity), y_(kCapacity), tx_(kCapacity),
      ty_(kCapacity), work_(6, std::vector<float>(kCapacity)) {}

PolygonArrays RunArrays::polygon() {
  PolygonArrays p{dir_.data(), codes_.data(), x_.data(), y_.data(), {}};
  for (int k = 0; k < 6; ++k) p.work[k] = work_[k].data();
  return p;
}

Target RunArrays::target() { return Target{tcodes_.data(), tx_.data(), ty_.data(), kCapacity, 0}; }

CharacterFigures convert_character(outlinedlls::PassCharacter& c, RunArrays& arrays, bool keep_plain) {
  CharacterFigures fig;
  BeWorkBuffers& b = *c.buffers;
  outlinedlls::report(c.progress, "Converting Character %d", c.number);
  float* hdr = b.char_header;
  // The left line: x minimum less the left side bearing (slot 12 holds
  // the negated x minimum of the stored outline).
  const float d0 = -hdr[12] - hdr[9];

  // What was read, for a character whose steps fail.
  // (Arrays kept from character to character, so that a character
  // allocates nothing once they have grown to its size.)
  const int read_count = std::clamp(c.count, 0, b.point_capacity);
  thread_local std::vector<std::int16_t> kinds0, dir0;
  thread_local std::vector<float> x0, y0;
  kinds0.assign(b.kinds, b.kinds + read_count);
  x0.assign(b.x, b.x + read_count), y0.assign(b.y, b.y + read_count);
  dir0.assign(b.directory, b.directory + b.directory_capacity);
  auto restore = [&] {
    std::copy(kinds0.begin(), kinds0.end(), b.kinds);
    std::copy(x0.begin(), x0.end(), b.x);
    std::copy(y0.begin(), y0.end(), b.y);
    std::copy(dir0.begin(), dir0.end(), b.directory);
    c.count = read_count;
  };

  int contours = 0, points = 0, st = 0;
  count_contours(b.directory, contours, points);
  points = std::clamp(points, 0, read_count);
  const std::int16_t body = c.source_header != nullptr ? c.source_header[60] : 0;
  const float s = body > 0 ? 15000.0f / static_cast<float>(body) : 1.0f;
  Target tgt = arrays.target();
  // A character whose contours neither cross nor touch keeps them, in the
  // order the ordering step gives (taken from their exact nesting), and
  // takes neither the ordering's nesting on dense polygons nor the
  // hidden-line step. It is tested on its points scaled as below and a
  // directory packed from them; one the ordering cannot take (too many
  // points) goes the whole way and fails there.
  if (keep_plain && points <= kSortPoints) {
    thread_local std::vector<float> sx, sy;
    thread_local std::vector<std::int16_t> pdir;
    sx.resize(points), sy.resize(points), pdir.resize(b.directory_capacity);
    for (int i = 0; i < points; ++i) sx[i] = round_half(b.x[i] * s), sy[i] = round_half(b.y[i] * s);
    int count = points, cap = b.directory_capacity, pst = 0;
    pack_contour_directory(b.kinds, sx.data(), sy.data(), &count, pdir.data(), &cap, &pst);
    fig.plain = pst == 0 && keep_plain_outline(Source{pdir.data(), b.kinds, sx.data(), sy.data(), points}, s, tgt);
  }
  if (!fig.plain) {
    pack_and_sort_contours(b.kinds, b.x, b.y, points, b.directory, b.directory_capacity, st);
    if (st != 0) {
      outlinedlls::report(c.progress, "Error in sorting contours: %d", st);
      fig.status = st;
      restore();
      return fig;
    }
    for (int i = 0; i < read_count; ++i) {
      b.x[i] = round_half(b.x[i] * s);
      b.y[i] = round_half(b.y[i] * s);
    }
    Source src{b.directory, b.kinds, b.x, b.y, points};
    remove_hidden_lines(src, arrays.polygon(), tgt, st, &fig.polygon_points);
  }
  if (st != 0) {
    outlinedlls::report(c.progress, "Error during calculation of hidden lines: %d", st);
    fig.status = st;
    restore();
    return fig;
  }
  const int n = std::min(tgt.count, b.point_capacity);
  for (int i = 0; i < n; ++i) {
    b.kinds[i] = tgt.codes[i] == 15 ? 13 : tgt.codes[i];
    b.x[i] = round_half(tgt.x[i] / s);
    b.y[i] = round_half(tgt.y[i] / s);
  }
  int cap = b.directory_capacity, count = n;
  pack_contour_directory(b.kinds, b.x, b.y, &count, b.directory, &cap, &st);
  float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  if (n > 0) {
    xmin = *std::min_element(b.x, b.x + n), xmax = *std::max_element(b.x, b.x + n);
    ymin = *std::min_element(b.y, b.y + n), ymax = *std::max_element(b.y, b.y + n);
  }
  for (int i = 0; i < n; ++i) b.x[i] -= xmin;
  hdr[7] = static_cast<float>(n);
  hdr[12] = 0;
  hdr[13] = xmax - xmin;
  hdr[14] = ymin;
  hdr[15] = ymax;
  hdr[10] = hdr[13] - hdr[12];
  hdr[9] = xmin - d0;
  hdr[11] = hdr[8] - hdr[10] - hdr[9];
  c.count = n;
  return fig;
}

}  // namespace orl::sarvil
