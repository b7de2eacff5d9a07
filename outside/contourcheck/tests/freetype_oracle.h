// FreeType as the judge of fills. A glyph whose contours overlap (or cross
// themselves) fills differently under the non-zero and the even-odd rule:
// fills_differ renders the BE outline both ways at a quarter of a pixel per
// font unit and says whether any pixel differs. nonzero_area measures the
// area an outline fills under the non-zero rule, from the coverage of
// FreeType's anti-aliased spans, in font units squared.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <vector>

#include "outside/contourcheck/outline.h"

namespace contourcheck::test {

// The points of a BE outline as a FreeType outline: each font unit `scale`
// 26.6 units, shifted by (dx, dy) in 26.6 units; contours start at code 12,
// code 14 points are cubic controls, and a closing on-curve copy of the
// start is left out (FreeType closes each contour itself).
struct FtOutline {
  std::vector<FT_Vector> pts;
  std::vector<char> tags;
  std::vector<short> ends;
  FT_Outline outline{};

  FtOutline(const PointArrays& a, double scale, double dx = 0, double dy = 0) {
    const size_t n = a.kinds.size();
    for (size_t i = 0; i < n; ++i) {
      if (a.kinds[i] == 12 && i > 0 && !pts.empty()) ends.push_back(static_cast<short>(pts.size() - 1));
      bool closing = i + 1 == n || a.kinds[i + 1] == 12;
      if (closing && a.kinds[i] != 12 && a.kinds[i] != 14) continue;
      pts.push_back({static_cast<FT_Pos>(std::lround(a.x[i] * scale + dx)),
                     static_cast<FT_Pos>(std::lround(a.y[i] * scale + dy))});
      tags.push_back(a.kinds[i] == 14 ? FT_CURVE_TAG_CUBIC : FT_CURVE_TAG_ON);
    }
    if (!pts.empty()) ends.push_back(static_cast<short>(pts.size() - 1));
    outline.n_points = static_cast<short>(pts.size());
    outline.n_contours = static_cast<short>(ends.size());
    outline.points = pts.data();
    outline.tags = tags.data();
    outline.contours = ends.data();
    outline.flags = FT_OUTLINE_NONE;
  }
};

class FreeTypeOracle {
 public:
  FreeTypeOracle() { FT_Init_FreeType(&lib_); }
  ~FreeTypeOracle() { FT_Done_FreeType(lib_); }
  FT_Library library() const { return lib_; }

  bool fills_differ(const PointArrays& a) {
    size_t n = a.kinds.size();
    if (n < 3) return false;
    double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
    for (size_t i = 0; i < n; ++i) {
      x0 = std::min<double>(x0, a.x[i]); x1 = std::max<double>(x1, a.x[i]);
      y0 = std::min<double>(y0, a.y[i]); y1 = std::max<double>(y1, a.y[i]);
    }
    const double s = 16;  // 26.6 units per font unit: 1/4 pixel
    FtOutline ft(a, s, 128 - x0 * s, 128 - y0 * s);
    FT_Outline& o = ft.outline;
    int w = static_cast<int>((x1 - x0) / 4) + 8, h = static_cast<int>((y1 - y0) / 4) + 8;
    auto render = [&](int flags) {
      std::vector<unsigned char> buf(static_cast<size_t>(w) * h);
      FT_Bitmap bm{};
      bm.rows = h;
      bm.width = w;
      bm.pitch = w;
      bm.buffer = buf.data();
      bm.num_grays = 256;
      bm.pixel_mode = FT_PIXEL_MODE_GRAY;
      o.flags = flags;
      FT_Outline_Get_Bitmap(lib_, &o, &bm);
      return buf;
    };
    auto nonzero = render(FT_OUTLINE_NONE), evenodd = render(FT_OUTLINE_EVEN_ODD_FILL);
    for (size_t i = 0; i < nonzero.size(); ++i)
      if (std::abs(nonzero[i] - evenodd[i]) > 64) return true;
    return false;
  }

  // The area `o` fills under the non-zero rule, its points 26.6 units at
  // `scale` 26.6 units per font unit, in font units squared (-1 when
  // FreeType refuses the outline). Spans are summed as they come, so no
  // bitmap is needed; each span's coverage is exact to 1/255 of a pixel.
  double nonzero_area(FT_Outline& o, double scale) {
    o.flags &= ~FT_OUTLINE_EVEN_ODD_FILL;
    double covered = 0;  // pixels
    FT_Raster_Params p{};
    p.source = &o;
    p.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT;
    p.gray_spans = [](int, int count, const FT_Span* spans, void* user) {
      double& sum = *static_cast<double*>(user);
      for (int i = 0; i < count; ++i) sum += spans[i].len * (spans[i].coverage / 255.0);
    };
    p.user = &covered;
    if (o.n_points == 0) return 0;
    if (FT_Outline_Render(lib_, &o, &p) != 0) return -1;
    const double unit = scale / 64.0;  // pixels per font unit
    return covered / (unit * unit);
  }

 private:
  FT_Library lib_ = nullptr;
};

}  // namespace contourcheck::test
