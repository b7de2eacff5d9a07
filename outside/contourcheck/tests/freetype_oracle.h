// FreeType as the judge of overlaps: a glyph whose contours overlap (or
// cross themselves) fills differently under the non-zero and the even-odd
// rule. Renders the BE outline both ways at a quarter of a pixel per font
// unit and says whether any pixel differs.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <vector>

#include "outside/contourcheck/outline.h"

namespace contourcheck::test {

class FreeTypeOracle {
 public:
  FreeTypeOracle() { FT_Init_FreeType(&lib_); }
  ~FreeTypeOracle() { FT_Done_FreeType(lib_); }

  bool fills_differ(const PointArrays& a) {
    size_t n = a.kinds.size();
    if (n < 3) return false;
    std::vector<FT_Vector> pts;
    std::vector<char> tags;
    std::vector<short> ends;
    double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
    for (size_t i = 0; i < n; ++i) {
      x0 = std::min<double>(x0, a.x[i]); x1 = std::max<double>(x1, a.x[i]);
      y0 = std::min<double>(y0, a.y[i]); y1 = std::max<double>(y1, a.y[i]);
    }
    const double s = 16;  // 26.6 units per font unit: 1/4 pixel
    for (size_t i = 0; i < n; ++i) {
      if (a.kinds[i] == 12 && i > 0) ends.push_back(static_cast<short>(pts.size() - 1));
      bool closing = i + 1 == n || a.kinds[i + 1] == 12;
      if (closing && !pts.empty() && a.kinds[i] != 14) continue;  // FreeType closes the contour itself
      pts.push_back({static_cast<FT_Pos>(std::lround((a.x[i] - x0) * s)) + 128,
                     static_cast<FT_Pos>(std::lround((a.y[i] - y0) * s)) + 128});
      tags.push_back(a.kinds[i] == 14 ? FT_CURVE_TAG_CUBIC : FT_CURVE_TAG_ON);
    }
    ends.push_back(static_cast<short>(pts.size() - 1));
    FT_Outline o{};
    o.n_points = static_cast<short>(pts.size());
    o.n_contours = static_cast<short>(ends.size());
    o.points = pts.data();
    o.tags = tags.data();
    o.contours = ends.data();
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

 private:
  FT_Library lib_ = nullptr;
};

}  // namespace contourcheck::test
