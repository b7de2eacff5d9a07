// A generated font judged against the font its typeface was made of:
// ots-sanitize without a warning, FreeType loading every glyph at 8..72
// ppem under both interpreters, the source's BMP codes in the cmap, its
// advances within one unit, the name-to-GID file against fontTools' glyph
// order, composites with the source's offsets, and (when asked) the
// unhinted 64-ppem rasters of the coded glyphs against the source's.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "truetype/job/generate/tests/generator_fixture.h"

namespace orl::truetype::testing {

struct SourceFace {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  explicit SourceFace(const std::string& path) {
    if (FT_Init_FreeType(&lib) == 0 && FT_New_Face(lib, path.c_str(), 0, &face) != 0) face = nullptr;
  }
  ~SourceFace() {
    if (face) FT_Done_Face(face);
    if (lib) FT_Done_FreeType(lib);
  }
  SourceFace(const SourceFace&) = delete;
  SourceFace& operator=(const SourceFace&) = delete;
  int advance(unsigned gid) const {
    FT_Fixed a = 0;
    FT_Get_Advance(face, gid, FT_LOAD_NO_SCALE, &a);
    return static_cast<int>(a);
  }
  struct Part {
    unsigned gid;
    int dx, dy;
  };
  // The parts of a composite of plain offsets only (none when it has none).
  std::vector<Part> parts(unsigned gid) const {
    std::vector<Part> out;
    if (FT_Load_Glyph(face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_RECURSE)) return out;
    if (face->glyph->format != FT_GLYPH_FORMAT_COMPOSITE) return out;
    for (FT_UInt k = 0; k < face->glyph->num_subglyphs; ++k) {
      FT_Int index = 0, a1 = 0, a2 = 0;
      FT_UInt flags = 0;
      FT_Matrix m;
      FT_Get_SubGlyph_Info(face->glyph, k, &index, &flags, &a1, &a2, &m);
      if (!(flags & FT_SUBGLYPH_FLAG_ARGS_ARE_XY_VALUES) ||
          (flags & (FT_SUBGLYPH_FLAG_SCALE | FT_SUBGLYPH_FLAG_XY_SCALE | FT_SUBGLYPH_FLAG_2X2)))
        return {};
      out.push_back({static_cast<unsigned>(index), a1, a2});
    }
    return out;
  }
};

// Coverage of a glyph at 64 ppem without hinting, as a set of pixels.
inline std::set<std::pair<int, int>> raster64(FT_Face face, unsigned gid) {
  std::set<std::pair<int, int>> px;
  FT_Set_Pixel_Sizes(face, 0, 64);
  if (FT_Load_Glyph(face, gid, FT_LOAD_NO_HINTING | FT_LOAD_RENDER)) return px;
  const FT_Bitmap& b = face->glyph->bitmap;
  for (unsigned r = 0; r < b.rows; ++r)
    for (unsigned c = 0; c < b.width; ++c)
      if (b.buffer[r * static_cast<unsigned>(std::abs(b.pitch)) + c] >= 128)
        px.insert({face->glyph->bitmap_left + static_cast<int>(c), face->glyph->bitmap_top - static_cast<int>(r)});
  return px;
}

inline double iou(const std::set<std::pair<int, int>>& a, const std::set<std::pair<int, int>>& b) {
  if (a.empty() && b.empty()) return 1;
  std::size_t both = 0;
  for (const auto& p : a) both += b.count(p);
  return static_cast<double>(both) / static_cast<double>(a.size() + b.size() - both);
}

struct SourceComposite {
  int unicode;
  std::vector<SourceFace::Part> parts;
};

struct Expectations {
  std::string source;                   // the source font file
  double scale = 1;                     // font units of ours per source unit
  std::set<int> codes;                  // the BMP codes the cmap holds
  std::map<int, unsigned> source_gid;   // the source's glyph of a code (advances, rasters)
  std::vector<SourceComposite> composites;
  int n2g_least = 0;                    // lines the name-to-GID file lists at least
  bool rasters = false;                 // compare the 64-ppem rasters
  double mean_iou = 0.97, least_iou = 0.9;
};

// The judgement of `font` (and "face.n2g" beside it); `label` names the
// font in the printed raster figures.
inline void judge_font(const std::string& font, const Expectations& e, const std::string& label) {
  EXPECT_EQ(ots_verdict(font), "");
  EXPECT_EQ(freetype_verdict(font), "");
  const FontFacts f = font_facts(font);
  ASSERT_TRUE(f.ok);
  std::map<int, int> cmap, adv;
  for (const auto& r : f.rows("cmap")) cmap[std::stoi(r[0])] = std::stoi(r[1]);
  for (const auto& r : f.rows("adv")) adv[std::stoi(r[0])] = std::stoi(r[1]);
  std::set<int> got;
  for (const auto& [code, gid] : cmap) got.insert(code);
  // The builders add the space and the no-break space when the layout
  // lacks them.
  for (int added : {32, 160})
    if (!e.codes.count(added)) got.erase(added);
  std::string diff;
  for (int c : got)
    if (!e.codes.count(c)) diff += " +" + std::to_string(c);
  for (int c : e.codes)
    if (!got.count(c)) diff += " -" + std::to_string(c);
  EXPECT_EQ(diff, "") << "the source's BMP codes";

  SourceFace src(e.source);
  ASSERT_NE(src.face, nullptr);
  int off = 0;
  for (const auto& [code, sg] : e.source_gid) {
    if (!cmap.count(code)) continue;
    const int want = static_cast<int>(std::lround(src.advance(sg) * e.scale));
    if (std::abs(adv[cmap[code]] - want) > 1) {
      ++off;
      ADD_FAILURE() << "U+" << std::hex << code << std::dec << ": advance " << adv[cmap[code]] << ", source " << want;
    }
  }
  EXPECT_EQ(off, 0) << "advances off the source's by more than one unit";

  // The name-to-GID file against fontTools' glyph order.
  std::ifstream n2g("face.n2g");
  int listed = 0, wrong = 0;
  for (std::string l; std::getline(n2g, l);) {
    const auto semi = l.find("; ");
    if (semi == std::string::npos || !std::isdigit(static_cast<unsigned char>(l[0])) || l.size() == semi + 2) continue;
    ++listed;
    if (f.value("order", l.substr(0, semi)) != l.substr(semi + 2))
      ++wrong, ADD_FAILURE() << l << " vs " << f.value("order", l.substr(0, semi));
  }
  EXPECT_GE(listed, e.n2g_least);
  EXPECT_EQ(wrong, 0);

  // Composites keep the source's offsets.
  int mismatched = 0;
  for (const SourceComposite& c : e.composites) {
    if (!cmap.count(c.unicode)) {
      ++mismatched;
      ADD_FAILURE() << "U+" << std::hex << c.unicode << " is not in the cmap";
      continue;
    }
    const int gid = cmap[c.unicode];
    std::vector<std::pair<int, int>> ours, theirs;
    for (const auto& r : f.rows("comp"))
      if (std::stoi(r[0]) == gid) ours.push_back({std::stoi(r[2]), std::stoi(r[3])});
    for (const auto& p : c.parts)
      theirs.push_back({static_cast<int>(std::lround(p.dx * e.scale)), static_cast<int>(std::lround(p.dy * e.scale))});
    if (ours.empty()) {
      ++mismatched;
      ADD_FAILURE() << "U+" << std::hex << c.unicode << " is a plain glyph";
      continue;
    }
    std::sort(ours.begin(), ours.end());
    std::sort(theirs.begin(), theirs.end());
    bool same = ours.size() == theirs.size();
    for (std::size_t k = 0; same && k < ours.size(); ++k)
      same = std::abs(ours[k].first - theirs[k].first) <= 1 && std::abs(ours[k].second - theirs[k].second) <= 1;
    if (!same) {
      ++mismatched;
      ADD_FAILURE() << "U+" << std::hex << c.unicode << std::dec << ": " << ours.size() << " components";
    }
  }
  EXPECT_EQ(mismatched, 0);

  if (!e.rasters) return;
  SourceFace ours(font);
  ASSERT_NE(ours.face, nullptr);
  double worst = 1, sum = 0;
  int count = 0, worst_code = 0;
  for (const auto& [code, sg] : e.source_gid) {
    if (!cmap.count(code)) continue;
    const double v = iou(raster64(src.face, sg), raster64(ours.face, static_cast<unsigned>(cmap[code])));
    sum += v, ++count;
    if (v < worst) worst = v, worst_code = code;
    if (v < std::min(0.95, e.least_iou + 0.03)) std::printf("  U+%04X: IoU %.3f\n", code, v);
  }
  ASSERT_GT(count, 0);
  std::printf("%s: 64 ppem IoU mean %.4f, least %.4f (U+%04X) over %d glyphs\n", label.c_str(), sum / count, worst,
              worst_code, count);
  EXPECT_GE(sum / count, e.mean_iou);
  EXPECT_GE(worst, e.least_iou) << "U+" << std::hex << worst_code;
}

}  // namespace orl::truetype::testing
