// Fuzzes the charstring interpreter and the ZK sampler: the input holds a
// few subroutines and the charstring of glyph "A" of a minimal font (with an
// accent "acute" for seac). A glyph that interprets is mapped at body size
// 15000 and converted to ZK points as the import does.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "import/type1/type1_charstring.h"
#include "import/type1/type1_import.h"
#include "import/type1/type1_zk.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size < 2) return 0;
  static std::vector<ImportPoint> points(kImportGlyphPoints);
  static ImportOutline outline;
  // Byte 0: number of subroutines (0..7); then per subroutine a length
  // byte and its bytes; the rest is the glyph.
  std::vector<std::vector<std::uint8_t>> chunks;
  std::size_t p = 1;
  const int nsubrs = bytes[0] & 7;
  for (int k = 0; k < nsubrs && p < size; ++k) {
    std::size_t len = bytes[p++];
    if (len > size - p) len = size - p;
    chunks.emplace_back(bytes + p, bytes + p + len);
    p += len;
  }
  std::vector<std::uint8_t> glyph(bytes + p, bytes + size);
  static const std::uint8_t accent[] = {139, 139 + 100, 13, 139, 139, 21, 139 + 50, 6, 139 + 50, 7, 9, 14};
  std::vector<std::uint8_t> accent_copy(accent, accent + sizeof accent);

  Type1Font font;
  for (int k = 0; k < static_cast<int>(chunks.size()); ++k)
    font.subrs.push_back({chunks[static_cast<std::size_t>(k)].data(), k, static_cast<std::int32_t>(chunks[static_cast<std::size_t>(k)].size())});
  Type1CharString a{glyph.data(), "A", static_cast<std::int32_t>(glyph.size()), 1, 65};
  Type1CharString acute{accent_copy.data(), "acute", static_cast<std::int32_t>(accent_copy.size()), 1, 194};
  font.charstrings = {a, acute};
  font.entry_count = 2;
  font.points = points.data();
  font.point_capacity = kImportGlyphPoints;

  reset_import_char_header(outline);
  if (run_type1_charstring(0, outline, font, 1) != 0) return 0;
  if (font.point_count < 0 || font.point_count > kImportGlyphPoints || font.contour_count < 0 ||
      font.contour_count > kImportMaxContours)
    std::abort();
  if (apply_font_matrix(points.data(), 15, 0, 0, 15, 0, 0, font.point_count) != 0) return 0;
  int count = 0, first = 0;
  for (int c = 0; c < font.contour_count; ++c) {
    const int n = outline.contours[static_cast<std::size_t>(c)].count;
    if (n < 1 || first + n > font.point_count) std::abort();
    if (be_contour_to_zk(points.data(), first, first + n - 1, outline.zk.data(), kImportZkPoints, count) != 0)
      return 0;
    first += n;
  }
  if (count > kImportZkPoints) std::abort();
  finish_zk_outline(outline, count, font.contour_count, 65, 15000);
  // The ZK import's labelling of the same points, through the refit.
  count = 0;
  if (label_zk_outline(points.data(), first, 15000, outline.zk.data(), kImportZkPoints, count) != 0) return 0;
  if (count > kImportZkPoints) std::abort();
  finish_zk_outline(outline, count, font.contour_count, 65, 15000, false);
  return 0;
}
