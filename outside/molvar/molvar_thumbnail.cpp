/*
 * Turns character outlines into small grey bitmaps in two stages: cubic sections become chords,
 * and the resulting closed polygons are rasterised by signed area. The stages meet only in the
 * caller's arrays and header blocks, where the first writes the new point counts that the second
 * checks before drawing. Rendering accumulates in the block behind adrtab, whose first float also
 * carries the background coverage between calls. So adrtab has to be set and inifg_ run before the
 * first render, and two renders cannot share the table at once.
 */
#include "outside/molvar/molvar_thumbnail.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "fontfiles/fortran_style.h"

void* adrtab = nullptr;

namespace {

constexpr int kPointLimit = 30000;
constexpr int kCodeStart = 12, kCodeAnchor = 13, kCodeControl = 14;
constexpr int kMaxSide = 128;
// Flatness: a sixteenth of a pixel of a 28-pixel box, in box units.
constexpr float kFlatness = kThumbBoxUnits / 28.0f / 16.0f;

// The counts may be used to index the point arrays only when ok is true; on a mismatch they are
// filled in but do not fit the points.
struct Contours {
  std::vector<int> counts;
  bool ok = false;
};

// The contour counts of a contour header block holding `entries` entries,
// checked against `points` (they must add up to it exactly).
Contours ReadContours(const std::uint16_t* block, long entries, long points) {
  Contours c;
  if (block == nullptr || entries < 0 || entries > kPointLimit) return c;
  long sum = 0;
  for (long k = 0; k < entries; ++k) {
    // Two leading words, then six per entry with the count in the last: entry 1 is read from word
    // 2 + 6 + 5 = 13. With at most 30000 entries of 16 bits, the sum stays below 2^31 and fits a
    // 32-bit long.
    const int n = block[2 + 6 * k + 5];
    c.counts.push_back(n);
    sum += n;
  }
  c.ok = sum == points;
  return c;
}

bool Finite(const float* v, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(v[i]) || std::fabs(v[i]) > 1e9f) return false;
  return true;
}

// Steps for one cubic so that the polyline stays within kFlatness.
int CubicSteps(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3) {
  // These second differences measure how far the control points are from even spacing on a
  // straight line. For dd = 1000 and kFlatness of about 26.79, the root of 28 is 5.29, giving 6
  // chords.
  const float ax = x0 - 2 * x1 + x2, ay = y0 - 2 * y1 + y2;
  const float bx = x1 - 2 * x2 + x3, by = y1 - 2 * y2 + y3;
  const float dd = std::max(std::hypot(ax, ay), std::hypot(bx, by));
  // The error of n chords is below (3/4) dd / n^2.
  const float n = std::ceil(std::sqrt(0.75f * dd / kFlatness));
  // Written as a negation so that NaN, as well as 0 from a straight, evenly spaced section, gives
  // one chord. The cap of 64 is applied before the cast, so a huge n cannot overflow the int;
  // beyond it the flatness bound no longer holds.
  if (!(n >= 1.0f)) return 1;
  return static_cast<int>(std::min(n, 64.0f));
}

// Flattens points first..last (one contour) into out.
template <typename Emit>
void FlattenContour(int first, int last, const std::int16_t* k, const float* x, const float* y, Emit emit) {
  // Needs first <= last; the caller skips empty contours.
  emit(x[first], y[first]);
  int i = first + 1;
  while (i <= last) {
    // A section must end inside the contour: controls that would close onto the first point are
    // not joined to it and go out as plain points. The point before the controls is the curve's
    // start, whatever its code.
    if (k[i] == kCodeControl && i + 2 <= last && k[i + 1] == kCodeControl && k[i + 2] != kCodeControl) {
      const float x0 = x[i - 1], y0 = y[i - 1], x1 = x[i], y1 = y[i];
      const float x2 = x[i + 1], y2 = y[i + 1], x3 = x[i + 2], y3 = y[i + 2];
      const int n = CubicSteps(x0, y0, x1, y1, x2, y2, x3, y3);
      // Starts at 1 because the section's start is already out. At s = n, u is 0 and d is 1, so
      // the end anchor comes out exactly and the next section joins without a gap.
      for (int s = 1; s <= n; ++s) {
        const float t = static_cast<float>(s) / static_cast<float>(n), u = 1.0f - t;
        const float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        emit(a * x0 + b * x1 + c * x2 + d * x3, a * y0 + b * y1 + c * y2 + d * y3);
      }
      i += 3;
      continue;
    }
    emit(x[i], y[i]);  // a corner, or a control point outside a whole section
    ++i;
  }
}

// Signed-area coverage accumulation of one line, in pixel coordinates
// (y down), x already within 0..w. acc has rows of w + 2 floats.
void AccumulateLine(float* acc, int w, int h, float x0, float y0, float x1, float y1) {
  // A horizontal line changes no coverage, and leaving here also avoids the division by zero in
  // dxdy.
  if (y0 == y1) return;
  float dir = 1.0f;
  if (y0 > y1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
    dir = -1.0f;
  }
  // Clip to the rows of the bitmap.
  const float dxdy = (x1 - x0) / (y1 - y0);
  if (y1 <= 0.0f || y0 >= static_cast<float>(h)) return;
  if (y0 < 0.0f) {
    x0 += dxdy * (0.0f - y0);
    y0 = 0.0f;
  }
  if (y1 > static_cast<float>(h)) {
    x1 -= dxdy * (y1 - static_cast<float>(h));
    y1 = static_cast<float>(h);
  }
  const int stride = w + 2;
  float x = x0;
  const int yStart = static_cast<int>(std::floor(y0));
  const int yEnd = std::min(h, static_cast<int>(std::ceil(y1)));
  for (int row = yStart; row < yEnd; ++row) {
    const float dy = std::min(static_cast<float>(row + 1), y1) - std::max(static_cast<float>(row), y0);
    float xnext = x + dxdy * dy;
    // Rounding can carry the step slightly past an edge; the clamp keeps the columns derived from
    // xnext within the row.
    xnext = std::clamp(xnext, 0.0f, static_cast<float>(w));
    const float d = dy * dir;
    const float xa = std::min(x, xnext), xb = std::max(x, xnext);
    float* line = acc + static_cast<long>(row) * stride;
    const float xaFloor = std::floor(xa);
    const int xai = static_cast<int>(xaFloor);
    const float xbCeil = std::ceil(xb);
    const int xbi = static_cast<int>(xbCeil);
    if (xbi <= xai + 1) {
      // Each row receives differences, which the renderer sums from left to right. A full-height
      // line from x = 2.25 to 2.75 has xmf = 0.5 and adds 0.5 to columns 2 and 3: pixel 2 is half
      // covered, those after it fully. At x = w this writes column w + 1, hence rows of w + 2.
      const float xmf = 0.5f * (x + xnext) - xaFloor;
      line[xai] += d - d * xmf;
      line[xai + 1] += d * xmf;
    } else {
      // The line crosses several pixels, and the shares added still total d. From x = 0.5 to 3.5
      // with d = 1, columns 0 to 4 get about 0.042, 0.292, 0.333, 0.292 and 0.042.
      const float s = 1.0f / (xb - xa);
      const float xaf = xa - xaFloor;
      const float a0 = 0.5f * s * (1.0f - xaf) * (1.0f - xaf);
      const float xbf = xb - xbCeil + 1.0f;
      const float am = 0.5f * s * xbf * xbf;
      line[xai] += d * a0;
      if (xbi == xai + 2) {
        line[xai + 1] += d * (1.0f - a0 - am);
      } else {
        const float a1 = s * (1.5f - xaf);
        line[xai + 1] += d * (a1 - a0);
        for (int xi = xai + 2; xi < xbi - 1; ++xi) line[xi] += d * s;
        const float a2 = a1 + static_cast<float>(xbi - xai - 3) * s;
        line[xbi - 1] += d * (1.0f - a2 - am);
      }
      line[xbi] += d * am;
    }
    x = xnext;
  }
}

// A line split where it leaves the columns 0..w, the outside parts moved
// onto the nearest edge (which keeps the winding of the pixels inside).
void AddLine(float* acc, int w, int h, float x0, float y0, float x1, float y1) {
  const float W = static_cast<float>(w);
  // Room for both ends and at most two cuts. A line from x = -7 to 21 is cut at t = 0.25, and its
  // first quarter becomes a vertical on column 0, which still counts for every pixel to its right.
  float ts[4] = {0.0f, 1.0f, 1.0f, 1.0f};
  int n = 1;
  auto cut = [&](float edge) {
    if ((x0 - edge) * (x1 - edge) < 0.0f) ts[n++] = (edge - x0) / (x1 - x0);
  };
  cut(0.0f);
  cut(W);
  ts[n++] = 1.0f;
  std::sort(ts, ts + n);
  for (int i = 0; i + 1 < n; ++i) {
    const float ta = ts[i], tb = ts[i + 1];
    if (tb <= ta) continue;
    const float ax = std::clamp(x0 + (x1 - x0) * ta, 0.0f, W), ay = y0 + (y1 - y0) * ta;
    const float bx = std::clamp(x0 + (x1 - x0) * tb, 0.0f, W), by = y0 + (y1 - y0) * tb;
    AccumulateLine(acc, w, h, ax, ay, bx, by);
  }
}

}  // namespace

extern "C" {

void inifg_(const float* level) {
  if (adrtab == nullptr) return;
  const float v = level ? std::clamp(*level, 0.0f, 1.0f) : 0.0f;
  float* t = static_cast<float*>(adrtab);
  // Clears the full kThumbWorkBytes whatever bitmap size follows, so the block must be at least
  // that long.
  std::memset(adrtab, 0, kThumbWorkBytes);
  // The first float keeps the background coverage for the renderer.
  t[0] = v;
}

void specbezk_(std::uint16_t* charHeader, std::uint16_t* contourHeader, const int* contourBytes, const float* factor,
               const std::int16_t* kinds, const float* x, const float* y, std::int16_t* outKinds, float* outX,
               float* outY, const int* capacity, int* status) {
  if (status == nullptr) return;
  *status = 3;
  if (!charHeader || !contourHeader || !contourBytes || !factor || !kinds || !x || !y || !outKinds || !outX ||
      !outY || !capacity)
    return;
  const int points = charHeader[7];
  if (*contourBytes < 4 || (*contourBytes - 4) % 12 != 0 || points > kPointLimit || !std::isfinite(*factor)) return;
  const long entries = (*contourBytes - 4) / 12;
  Contours c = ReadContours(contourHeader, entries, points);
  if (!c.ok || !Finite(x, points) || !Finite(y, points)) return;
  const int cap = std::max(0, *capacity);
  std::vector<int> newCounts;
  int total = 0;
  bool overflow = false;
  int first = 0;
  for (int count : c.counts) {
    if (count <= 0) {
      // An empty contour keeps its entry, so newCounts stays in step with the header's entries.
      newCounts.push_back(0);
      continue;
    }
    int made = 0;
    FlattenContour(first, first + count - 1, kinds, x, y, [&](float px, float py) {
      if (total >= cap) {
        overflow = true;
        return;
      }
      // One input section can yield up to 64 points, so the output arrays must not overlap the
      // inputs still being read.
      outKinds[total] = static_cast<std::int16_t>(made == 0 ? kCodeStart : kCodeAnchor);
      outX[total] = px * *factor;
      outY[total] = py * *factor;
      ++total;
      ++made;
    });
    newCounts.push_back(made);
    first += count;
  }
  if (overflow) {
    *status = 17;
    return;
  }
  // The headers are written only once everything has fitted; on overflow the output arrays already
  // hold points up to the capacity.
  for (long k = 0; k < entries; ++k) contourHeader[2 + 6 * k + 5] = static_cast<std::uint16_t>(newCounts[k]);
  charHeader[7] = static_cast<std::uint16_t>(total);
  *status = 0;
}

void OutlineToGreyBitmap(const std::uint16_t* charHeader, const std::uint16_t* contourHeader, const int* pointCount,
                         const std::int16_t* kinds, const float* x, const float* y, const int* capacity,
                         const int* width, const int* height, std::uint8_t* grey, const int* greyBytes,
                         std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue, const int* baseline,
                         int* status) {
  if (status == nullptr) return;
  (void)charHeader;
  *status = 2;
  if (!width || !height || !grey || !greyBytes || !red || !green || !blue) return;
  const int w = *width, h = *height;
  if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide || *greyBytes < w * h) return;
  for (int j = 0; j < kThumbLevels; ++j) {
    // Steps of 17: entry 0 is 255, entry 1 is 238, entry 15 is 0. The palette is filled before the
    // later checks, so it is also set when status 1 or 3 is returned.
    const int v = 255 - j * 255 / (kThumbLevels - 1);
    red[j] = green[j] = blue[j] = static_cast<std::uint8_t>(v);
  }
  *status = 1;
  const std::size_t need = static_cast<std::size_t>(w + 2) * static_cast<std::size_t>(h + 1) * sizeof(float);
  if (adrtab == nullptr || need > kThumbWorkBytes) return;
  *status = 3;
  if (!contourHeader || !pointCount || !kinds || !x || !y || !capacity) return;
  const int n = *pointCount;
  if (n < 0 || n > *capacity || n > kPointLimit) return;
  if (baseline && (*baseline < 0 || *baseline > 4 * h)) return;
  const long entries = orl::ftn::from_block_word(contourHeader[0], contourHeader[1]) - 2;
  if (entries < 0 || entries % 6 != 0) return;
  Contours c = ReadContours(contourHeader, entries / 6, n);
  if (!c.ok || !Finite(x, n) || !Finite(y, n)) return;

  auto* acc = static_cast<float*>(adrtab);
  // Read before the clearing, since this float is also the first accumulation cell. It is put back
  // after rendering, so further characters can be drawn without another inifg_.
  const float background = acc[0];
  std::memset(acc, 0, need);
  const float sx = static_cast<float>(w) / kThumbBoxUnits, sy = static_cast<float>(h) / kThumbBoxUnits;
  auto px = [&](int i) { return x[i] * sx; };
  // Flips the axis: y = 0 maps to h, the bottom edge, and y = kThumbBoxUnits to row 0.
  auto py = [&](int i) { return static_cast<float>(h) - y[i] * sy; };
  int first = 0;
  for (int count : c.counts) {
    for (int i = 0; i < count; ++i) {
      // The modulo joins the last point to the first. If the last already repeats the first, the
      // extra line has no height and is dropped.
      const int a = first + i, b = first + (i + 1) % count;
      AddLine(acc, w, h, px(a), py(a), px(b), py(b));
    }
    first += count;
  }
  for (int row = 0; row < h; ++row) {
    float sum = 0.0f;
    const float* line = acc + static_cast<long>(row) * (w + 2);
    for (int col = 0; col < w; ++col) {
      sum += line[col];
      // The absolute value makes a contour's direction irrelevant, and the minimum caps places
      // wound more than once. A cover of 0.5 gives 7.5, rounded to index 8.
      const float cover = std::min(1.0f, std::fabs(sum) + background);
      grey[row * w + col] = static_cast<std::uint8_t>(std::lround(cover * (kThumbLevels - 1)));
    }
  }
  acc[0] = background;
  *status = 0;
}

}  // extern "C"
