// Glyph outline assembly: the path callbacks' points, closing contours, the
// character and contour headers, scaling, ZK conversion and the import's
// improvement passes (see bezk.h).
#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "fontfiles/be_to_zk.h"
#include "fontfiles/char_record.h"
#include "fontfiles/fortran_style.h"
#include "import/cff/bezk.h"
#include "import/impimp.h"
#include "outline/curve_prep.h"
#include "outline/refit_labelling.h"

namespace {

bool outline_ready(const BezkContext* c) { return c->end_of_glyph && c->open_contour_start < 0; }

bool arrays_present(const BezkContext* c) {
  return !c->x.empty() && c->char_header.size() > 16 && !c->contour_header.empty();
}

// The checks the header, scaling and conversion routines open with: the
// arrays present (else 999, "invalid input in <routine>()") and a finished
// glyph (else 10, "no valid <what>"). Returns the status they leave.
int check_outline(BezkContext* c, const char* routine, const char* what) {
  if (!arrays_present(c)) {
    bezk_message(c, std::string("[ERROR] invalid input in ") + routine + "()\n");
    return c->status = kBezkInvalid;
  }
  if (!outline_ready(c)) {
    bezk_message(c, std::string("[ERROR] no valid ") + what + "\n");
    return c->status = kBezkNoOutline;
  }
  return 0;
}

float through_fixed(float v) { return static_cast<float>(orl::ftn::nint(static_cast<double>(v) * 65536.0) / 65536.0); }

}  // namespace

int bezk_reset_outline(BezkContext* c) {
  if (!c) return kBezkInvalid;
  c->status = 0;
  c->point_count = 0;
  c->end_of_glyph = false;
  c->open_contour_start = -1;
  try {
    if (c->point_capacity != kBezkPointBlock || c->x.size() != kBezkPointBlock) {
      c->x.assign(kBezkPointBlock, 0.0f);
      c->y.assign(kBezkPointBlock, 0.0f);
      c->codes.assign(kBezkPointBlock, 0);
      c->x.shrink_to_fit();
      c->y.shrink_to_fit();
      c->codes.shrink_to_fit();
      c->point_capacity = kBezkPointBlock;
    } else {
      // Beyond the points used since the last reset the arrays are zero.
      const auto used = static_cast<long>(std::clamp(c->points_used, 0, kBezkPointBlock));
      std::fill(c->x.begin(), c->x.begin() + used, 0.0f);
      std::fill(c->y.begin(), c->y.begin() + used, 0.0f);
      std::fill(c->codes.begin(), c->codes.begin() + used, 0);
    }
    c->points_used = 0;
  } catch (const std::bad_alloc&) {
    bezk_message(c, "[ERROR] no memory for BE/ZK outline\n");
    c->x.clear();
    c->y.clear();
    c->codes.clear();
    c->point_capacity = 0;
    return c->status = kBezkNoMemory;
  }
  try {
    c->char_header.assign(kBezkCharHeaderWords, 0.0f);
  } catch (const std::bad_alloc&) {
    bezk_message(c, "[ERROR] no memory for BE/ZK character header\n");
    return c->status = kBezkNoMemory;
  }
  try {
    if (c->contour_header.size() == static_cast<std::size_t>(kBezkContourWords)) {
      // Beyond the words written since the last reset the header is zero.
      std::fill(c->contour_header.begin(),
                c->contour_header.begin() + std::clamp(c->contour_words_used, 0, kBezkContourWords), 0);
    } else {
      c->contour_header.assign(kBezkContourWords, 0);
      c->contour_header.shrink_to_fit();
    }
    c->contour_words_used = 0;
  } catch (const std::bad_alloc&) {
    bezk_message(c, "[ERROR] no memory for BE/ZK contour header\n");
    return c->status = kBezkNoMemory;
  }
  return 0;
}

int bezk_reserve_points(BezkContext* c, int n) {
  if (!c) return kBezkInvalid;
  if (c->status) return c->status;
  if (c->end_of_glyph) {
    bezk_message(c, "[ERROR] unexpected points after end of glyph\n");
    return c->status = kBezkNoGlyph;
  }
  if (n > kBezkPointBlock) {
    bezk_message(c, "[ERROR] refused to increase x/y arrays by more than 20000 entries\n");
    return c->status = kBezkInvalid;
  }
  c->points_used = std::max(c->points_used, c->point_count + n);
  if (c->point_count + n <= c->point_capacity) return 0;
  if (c->point_capacity > std::numeric_limits<int>::max() - kBezkPointBlock) {
    bezk_message(c, "[ERROR] too many outline points (integer overflow)\n");
    return c->status = kBezkTooManyPoints;
  }
  try {
    const std::size_t cap = static_cast<std::size_t>(c->point_capacity) + kBezkPointBlock;
    c->x.resize(cap, 0.0f);
    c->y.resize(cap, 0.0f);
    c->codes.resize(cap, 0);
    c->point_capacity = static_cast<int>(cap);
  } catch (const std::bad_alloc&) {
    bezk_message(c, "[ERROR] no memory for BE/ZK outline\n");
    return c->status = kBezkNoMemory;
  }
  return 0;
}

int bezk_start_contour(BezkContext* c, std::int32_t x, std::int32_t y) {
  if (!c) return kBezkInvalid;
  bezk_close_contour(c);
  if (bezk_reserve_points(c, 1)) return c->status;
  const int k = c->point_count++;
  c->x[k] = static_cast<float>(x / 65536.0);
  c->y[k] = static_cast<float>(y / 65536.0);
  c->codes[k] = 12;
  c->open_contour_start = k;
  return 0;
}

int bezk_close_contour(BezkContext* c) {
  if (!c) return kBezkInvalid;
  const int s = c->open_contour_start;
  if (s < 0) return c->status;
  if (c->point_count - 2 > s) {
    const int last = c->point_count - 1;
    if (c->x[last] != c->x[s] || c->y[last] != c->y[s]) {
      const float sx = through_fixed(c->x[s]), sy = through_fixed(c->y[s]);
      c->open_contour_start = -1;  // the reservation must not close again
      if (bezk_reserve_points(c, 1) == 0) {
        const int k = c->point_count++;
        c->x[k] = sx;
        c->y[k] = sy;
        c->codes[k] = 13;
      }
    }
  } else {
    bezk_message(c, "[WARNING] removed contour with less than 2 points\n");
    c->point_count = s;
  }
  c->open_contour_start = -1;
  return c->status;
}

int update_character_header(BezkContext* c, float advance, float lsb) {
  if (!c) return kBezkInvalid;
  if (check_outline(c, "update_character_header", "BE/ZK outline to update character header")) return c->status;
  float* h = c->char_header.data();
  std::fill(h, h + 17, 0.0f);
  h[2] = 3;
  h[5] = 12;
  h[6] = 1;
  h[7] = static_cast<float>(c->point_count);
  h[8] = advance;
  h[9] = lsb;
  h[16] = 1;
  const int n = c->point_count;
  coord_min_max(c->codes.data(), c->x.data(), &n, &h[12], &h[13]);
  coord_min_max(c->codes.data(), c->y.data(), &n, &h[14], &h[15]);
  // The record places the points by their own minimum: the side bearing
  // is where that minimum lies (lsb being where x = 0 of the points lies),
  // and the points are moved so that it is their x = 0.
  h[9] = lsb + h[12];
  h[10] = h[13] - h[12];
  h[11] = h[8] - h[9] - h[10];
  if (n == 0) {
    h[9] = h[8] / 2;
    h[11] = h[9];
  }
  if (h[12] != 0.0f) {
    const float dx = h[12];
    for (int k = 0; k < n; ++k) c->x[k] -= dx;
    h[13] -= dx;
    h[12] = 0.0f;
  }
  return c->status = 0;
}

namespace {

// Notes how far the contour header has been written: the directory's own
// length after a complete build, the whole header after a failed one.
void note_contour_words(BezkContext* c, bool complete) {
  const long size = static_cast<long>(c->contour_header.size());
  long words = size;
  if (complete && size >= 2) words = std::clamp<long>(static_cast<long>(c->contour_header[0]) * 2048 + c->contour_header[1], 2, size);
  c->contour_words_used = static_cast<int>(std::max<long>(c->contour_words_used, words));
}

}  // namespace

int update_contour_header(BezkContext* c) {
  if (!c) return kBezkInvalid;
  if (check_outline(c, "update_contour_header", "BE/ZK outline to update contour header")) return c->status;
  int st = 0;
  while (true) {
    const int n = c->point_count;
    const int cap = static_cast<int>(c->contour_header.size());
    pack_contour_directory(c->codes.data(), c->x.data(), c->y.data(), &n, c->contour_header.data(), &cap, &st);
    if (st != 17) break;
    if (cap > std::numeric_limits<std::int16_t>::max() * 2048 - kBezkContourWords) break;  // beyond block/word
    try {
      c->contour_header.resize(c->contour_header.size() + kBezkContourWords, 0);
    } catch (const std::bad_alloc&) {
      note_contour_words(c, false);
      bezk_message(c, "[ERROR] no memory for BE/ZK contour header\n");
      return c->status = kBezkNoMemory;
    }
  }
  note_contour_words(c, st == 0);
  return c->status = st == 17 ? kBezkNoMemory : st;
}

int scale_be(BezkContext* c, float factor) {
  if (!c) return kBezkInvalid;
  if (check_outline(c, "scale_be", "BE/ZK outline to scale")) return c->status;
  for (int k = 0; k < c->point_count; ++k) {
    c->x[k] *= factor;
    c->y[k] *= factor;
  }
  c->char_header[8] *= factor;
  c->char_header[9] *= factor;
  return update_character_header(c, c->char_header[8], c->char_header[9]);
}

int convert_be_to_zk(BezkContext* c) {
  if (!c) return kBezkInvalid;
  if (check_outline(c, "convert_be_to_zk", "BE outline to convert to ZK")) return c->status;
  if (c->point_count == 0) return c->status = 0;
  // The BE passes first (directions, order, joins, double points), so that
  // the ZK points are labelled, and their refit checked, in the directions
  // the ZK passes keep: a ZK contour reversed after its refit fits back
  // otherwise than the refit measured it (4 units on a brace at 1000 units).
  if (!impimp_identity()) {
    int n = c->point_count;
    if (impimp_passes(c->contour_header.data(), static_cast<int>(c->contour_header.size()), c->codes.data(),
                      c->x.data(), c->y.data(), &n, c->point_capacity, "be") == 0) {
      c->point_count = std::clamp(n, 0, c->point_capacity);
      c->points_used = std::max(c->points_used, c->point_count);
      note_contour_words(c, true);
    }
  }
  std::vector<float> zx, zy;
  std::vector<std::int16_t> zc;
  const int cap = std::max(3 * c->point_count, kBezkPointBlock);
  try {
    zx.assign(static_cast<std::size_t>(cap), 0.0f);
    zy.assign(static_cast<std::size_t>(cap), 0.0f);
    zc.assign(static_cast<std::size_t>(cap), 0);
  } catch (const std::bad_alloc&) {
    bezk_message(c, "[ERROR] no memory for BE to ZK conversion\n");
    return c->status = kBezkNoMemory;
  }
  // The conversion may change the BE points; keep them for a failure.
  std::vector<float> old_x(c->x.begin(), c->x.begin() + c->point_count),
      old_y(c->y.begin(), c->y.begin() + c->point_count);
  std::vector<std::int16_t> old_codes(c->codes.begin(), c->codes.begin() + c->point_count);
  const int old_count = c->point_count;
  // Labelled as the BE to ZK conversion labels, and refit the same way:
  // every cubic whose ZK points, stored in whole units of the body size,
  // fit back farther than the fitting tolerance gets more curve points.
  const float factor = static_cast<float>(c->bodysize > 0 ? c->bodysize : 15000) / 15000.0f;
  int zn = 0, st = 0;
  try {
    if (!c->refit) c->refit = std::make_unique<orl::outline::RefitLabelling>();
  } catch (const std::bad_alloc&) {
    bezk_message(c, "[ERROR] no memory for BE to ZK conversion\n");
    return c->status = kBezkNoMemory;
  }
  st = c->refit->label(c->contour_header.data(), c->codes.data(), c->x.data(), c->y.data(), factor, zc.data(),
                       zx.data(), zy.data(), cap, zn);
  if (st == 0) {
    orl::outline::merge_near_points(zn, zc.data(), zx.data(), zy.data(), 1.0f);
    std::swap(c->x, zx);
    std::swap(c->y, zy);
    std::swap(c->codes, zc);
    c->point_capacity = cap;
    c->point_count = zn;
    c->points_used = cap;  // the merge leaves points behind the count
    if (update_character_header(c, c->char_header[8], c->char_header[9]) == 0 && update_contour_header(c) == 0)
      return 0;
    st = c->status;
  }
  // Put the BE outline back.
  c->x.assign(static_cast<std::size_t>(std::max(kBezkPointBlock, old_count)), 0.0f);
  c->y.assign(c->x.size(), 0.0f);
  c->codes.assign(c->x.size(), 0);
  std::copy(old_x.begin(), old_x.end(), c->x.begin());
  std::copy(old_y.begin(), old_y.end(), c->y.begin());
  std::copy(old_codes.begin(), old_codes.end(), c->codes.begin());
  c->point_capacity = static_cast<int>(c->x.size());
  c->point_count = old_count;
  c->points_used = c->point_capacity;
  const float aw = c->char_header[8], lsb = c->char_header[9];
  update_character_header(c, aw, lsb);
  update_contour_header(c);
  return c->status = st == kBezkNoMemory ? st : kBezkZkFailed;
}

namespace {

int improve(BezkContext* c, bool store_callback) {
  if (!c) return kBezkInvalid;
  if (!arrays_present(c)) {
    bezk_message(c, "[ERROR] invalid input in improve_for_font_import()\n");
    return c->status = kBezkInvalid;
  }
  int n = c->point_count;
  if (store_callback) {
    c->status = impimp(c->contour_header.data(), static_cast<int>(c->contour_header.size()), c->codes.data(),
                       c->x.data(), c->y.data(), &n, c->point_capacity, c->format, c->msg);
  } else {
    c->status = impimp_passes(c->contour_header.data(), static_cast<int>(c->contour_header.size()), c->codes.data(),
                              c->x.data(), c->y.data(), &n, c->point_capacity, c->format);
    if (const char* text = impimp_message(c->status); text && c->msg) c->msg(0, text);
  }
  if (c->status) return c->status;
  c->point_count = std::clamp(n, 0, c->point_capacity);
  // The passes write only the points of the outline they return, and a
  // mended outline's directory (no more contours than came in).
  c->points_used = std::max(c->points_used, c->point_count);
  note_contour_words(c, true);
  if (update_character_header(c, c->char_header[8], c->char_header[9]) == 0) update_contour_header(c);
  return c->status;
}

}  // namespace

int improve_for_font_import(BezkContext* c) { return improve(c, true); }
int improve_for_font_import_passes(BezkContext* c) { return improve(c, false); }

const BezkGlyphInfo* bezk_load_glyph(BezkContext* c, int glyph) {
  if (!c) return nullptr;
  c->status = 0;
  c->has_glyph_info = false;
  if (!c->has_font_info && bezk_font_info(c)) return nullptr;
  int u = c->reader->info.units_per_em;
  if (u == 0) {
    bezk_message(c, "[WARNING] invalid bodysize of 0 changed to 1000\n");
    u = 1000;
  }
  if (bezk_reset_outline(c)) return nullptr;
  const auto& glyphs = c->reader->glyphs;
  if (glyph < 0 || glyph >= static_cast<int>(glyphs.size()) || !glyphs[static_cast<std::size_t>(glyph)].has_path ||
      !glyphs[static_cast<std::size_t>(glyph)].has_metrics) {
    bezk_message(c, "[ERROR] glyph info not available for glyph ID " + std::to_string(glyph) + "\n");
    c->status = kBezkNoGlyph;
    return nullptr;
  }
  const orl::cff::TxGlyph& g = glyphs[static_cast<std::size_t>(glyph)];
  cb_newpath(c);
  for (const orl::cff::TxPathOp& p : g.ops) {
    switch (p.op) {
      case 'm': cb_moveto(c, p.v[0], p.v[1]); break;
      case 'l': cb_lineto(c, p.v[0], p.v[1]); break;
      case 'c': cb_curveto(c, 0, p.v[0], p.v[1], p.v[2], p.v[3], p.v[4], p.v[5]); break;
      default: cb_endchar(c); break;
    }
    if (c->status) return nullptr;
  }
  if (c->open_contour_start >= 0) {
    bezk_close_contour(c);
    bezk_message(c, "[WARNING] closed last contour of glyph ID " + std::to_string(glyph) + " left open\n");
  }
  if (!c->end_of_glyph) {
    cb_endchar(c);
    bezk_message(c, "[WARNING] missing endchar fixed\n");
  }
  if (c->status) return nullptr;
  const bool header_later = c->contour_header_after_passes && std::string_view(c->format) == "be";
  if (!header_later && update_contour_header(c)) return nullptr;
  // The path's points are where the glyph puts them: x = 0 is the origin.
  c->char_header[8] = static_cast<float>(g.width);
  c->char_header[9] = 0.0f;
  if (std::string_view(c->format) == "zk") {
    if (u != 15000) {
      if (scale_be(c, 15000.0f / static_cast<float>(u))) return nullptr;
      u = 15000;
    }
    if (convert_be_to_zk(c)) return nullptr;
  }
  if (c->bodysize != u) {
    if (scale_be(c, static_cast<float>(c->bodysize) / static_cast<float>(u))) return nullptr;
  } else if (std::string_view(c->format) == "be") {
    if (update_character_header(c, c->char_header[8], c->char_header[9])) return nullptr;
  }
  c->current_glyph = glyph;
  c->glyph_info = {g.id, g.width, g.left};
  c->has_glyph_info = true;
  return &c->glyph_info;
}

int bezk_reload_glyph(BezkContext* c) {
  if (!c) return kBezkInvalid;
  if (c->has_glyph_info) bezk_load_glyph(c, c->current_glyph);
  return c->status;
}
