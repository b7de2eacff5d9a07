/*
 * Copies a character's points between its memory blocks and plain arrays. Reading checks the block
 * sizes against the header's counts before copying. Writing parses the points into contours, fills
 * new blocks and a contour table, and only then swaps the handles and updates the header words
 * derived from them. Positions and lengths are stored as pairs of block and word, with 2048 words
 * to a block.
 */
#include "outside/contourcheck/chardata.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "memory/haspin/haspin.h"

namespace contourcheck {

namespace {

// Words count from 1 within a block: n = 2048 gives block 0, word 2048, and n = 2049 gives block
// 1, word 1. Zero stays block 0, word 0.
void block_word(int n, std::uint16_t& block, std::uint16_t& word) {
  int b = n >= 1 ? (n - 1) / 2048 : 0;
  block = static_cast<std::uint16_t>(b);
  word = static_cast<std::uint16_t>(n - 2048 * b);
}

// Values are clamped before the cast, because converting a double outside the 16-bit range is
// undefined: 40000 becomes 32767. NaN and infinities give 0.
std::int16_t rounded(double v) {
  if (!std::isfinite(v)) return 0;
  double r = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);  // halves away from zero
  return static_cast<std::int16_t>(std::clamp(r, -32768.0, 32767.0));
}

}  // namespace

// The output is emptied first, so a failed read leaves no old points in it. Missing or short
// selection and contour blocks are no failure; sel or colours then just stays empty.
bool load_points(const ZKCharData& ch, PointArrays& out) {
  out = PointArrays{};
  unsigned n = ch.PointCount();
  if (n == 0) return true;
  HandleClass k(ch.m_hKind, 1), x(ch.m_hX, 1), y(ch.m_hY, 1), s(ch.m_hSelect, 1), c(ch.m_hContours, 1);
  auto* kk = static_cast<const std::int16_t*>(k.Lock());
  auto* xx = static_cast<const float*>(x.Lock());
  auto* yy = static_cast<const float*>(y.Lock());
  auto* ss = static_cast<const std::int32_t*>(s.Lock());
  auto* ce = static_cast<const ContourEntry*>(c.Lock());
  // A block shorter than the header says is not read past its end.
  if (!kk || !xx || !yy || GlobalSize(ch.m_hKind) < n * 2 || GlobalSize(ch.m_hX) < n * 4 ||
      GlobalSize(ch.m_hY) < n * 4)
    return false;
  out.kinds.assign(kk, kk + n);
  out.x.assign(xx, xx + n);
  out.y.assign(yy, yy + n);
  if (ss && GlobalSize(ch.m_hSelect) >= n * 4) out.sel.assign(ss, ss + n);
  if (ce && ch.m_nContours > 0 && GlobalSize(ch.m_hContours) >= static_cast<std::size_t>(ch.m_nContours) * 12)
    for (int i = 0; i < ch.m_nContours; ++i) out.colours.push_back(static_cast<std::int16_t>(ce[i].colorRaster));
  return true;
}

bool store_points(ZKCharData& ch, Format f, const PointArrays& a) {
  std::size_t n = a.kinds.size();
  // The header keeps the point count in one unsigned 16-bit word.
  if (n > 65535) return false;
  Outline o = read_outline(f, a);
  int nc = static_cast<int>(o.contours.size());
  HGLOBAL hk = nullptr, hx = nullptr, hy = nullptr, hs = nullptr, hc = nullptr;
  int ni = static_cast<int>(n);
  // The chain stops at the first failed allocation, with the later handles still null. The
  // character has not been touched up to here.
  bool ok = GetMemory(&hk, ni * 2) && GetMemory(&hx, ni * 4) && GetMemory(&hy, ni * 4) &&
            GetMemory(&hs, ni * 4) && GetMemory(&hc, nc * 12);
  if (!ok) {
    FreeHandle(&hk); FreeHandle(&hx); FreeHandle(&hy); FreeHandle(&hs); FreeHandle(&hc);
    return false;
  }
  {
    // This scope ends the wrappers' lifetime before the handles pass to the character.
    HandleClass k(hk, 1), x(hx, 1), y(hy, 1), s(hs, 1), c(hc, 1);
    if (n) {
      std::memcpy(k.Lock(), a.kinds.data(), n * 2);
      std::memcpy(x.Lock(), a.x.data(), n * 4);
      std::memcpy(y.Lock(), a.y.data(), n * 4);
      if (a.sel.size() == n) std::memcpy(s.Lock(), a.sel.data(), n * 4);
    }
    if (nc) {
      auto* ce = static_cast<ContourEntry*>(c.Lock());
      std::vector<std::vector<Pt>> rings;
      // The same flattened rings serve for the nesting and for the area, so level and orientation
      // describe the same shape.
      for (const Contour& ct : o.contours) rings.push_back(flatten(ct, 0.05));
      Nesting ns = nesting(o, rings);
      int first = 1;
      for (int i = 0; i < nc; ++i) {
        const Contour& ct = o.contours[i];
        ContourEntry e{};
        // Each point takes two words, and first is the 1-based number of the contour's first
        // point. A first contour of 5 points starts at word 3, the next one at 2 * 6 + 1 = 13.
        block_word(2 * first + 1, e.positionBlock, e.positionWord);
        double area = ct.closed ? signed_area(rings[i]) : 0;
        // Open contours and those with fewer than two nodes get orientation 0; otherwise the sign
        // of the area decides, with zero area counted as positive.
        e.orientation = static_cast<std::int16_t>(!ct.closed || ct.nodes.size() < 2 ? 0 : (area >= 0 ? 1 : -1));
        e.level = static_cast<std::int16_t>(ct.closed ? ns.depth[i] : 0);
        // Colours go by contour index; contours beyond the given list get 0.
        e.colorRaster = static_cast<std::uint16_t>(i < static_cast<int>(a.colours.size()) ? a.colours[i] : 0);
        int count = ct.point_count(f);
        e.points = static_cast<std::uint16_t>(count);
        ce[i] = e;
        first += count;
      }
    }
  }
  // Haspin's FreeHandle releases a block as the record's own release does
  // (one unlock, then free); the handles are replaced right after.
  FreeHandle(&ch.m_hKind);
  FreeHandle(&ch.m_hX);
  FreeHandle(&ch.m_hY);
  FreeHandle(&ch.m_hSelect);
  FreeHandle(&ch.m_hContours);
  ch.m_hKind = hk;
  ch.m_hX = hx;
  ch.m_hY = hy;
  ch.m_hSelect = hs;
  ch.m_hContours = hc;
  ch.m_nContours = nc;
  auto& h = ch.m_header;
  h[ZKCharData::kPointCount] = static_cast<std::uint16_t>(n);
  // minmax_element returns the end iterator for an empty range, which must not be dereferenced.
  if (n) {
    auto [x0, x1] = std::minmax_element(a.x.begin(), a.x.end());
    auto [y0, y1] = std::minmax_element(a.y.begin(), a.y.end());
    h[ZKCharData::kXMin] = static_cast<std::uint16_t>(rounded(*x0));
    h[ZKCharData::kXMax] = static_cast<std::uint16_t>(rounded(*x1));
    h[ZKCharData::kYMin] = static_cast<std::uint16_t>(rounded(*y0));
    h[ZKCharData::kYMax] = static_cast<std::uint16_t>(rounded(*y1));
    // Taken from the rounded extrema so that it agrees with the stored words: 0.4 and 10.5 give 11
    // - 0 = 11, although the exact width rounds to 10.
    h[ZKCharData::kBlackWidth] = static_cast<std::uint16_t>(rounded(*x1) - rounded(*x0));
  }
  // An entry of 12 bytes is 6 words, after 2 leading words. Two contours with 10 points in all
  // give 14 here and a record length of 17 + 14 + 20 + 2 = 53.
  int dir = 2 + 6 * nc;
  block_word(dir, h[ZKCharData::kDirectoryBlock], h[ZKCharData::kDirectoryWord]);
  // Header words (3 + 12 + 2), the directory and the point area (2n + 2).
  block_word(17 + dir + 2 * static_cast<int>(n) + 2, h[ZKCharData::kTotalLengthBlock], h[ZKCharData::kTotalLengthWord]);
  return true;
}

}  // namespace contourcheck
