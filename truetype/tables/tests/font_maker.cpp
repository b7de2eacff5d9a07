/*
 * Turns a glyph store into a complete set of font tables by running the builders one after another
 * and stopping at the first status that is not 0.
 */
#include "truetype/tables/tests/font_maker.h"

#include "truetype/tables/name_table.h"
#include "truetype/tables/os2_table.h"

namespace orl::truetype::testing {

TtStatus build_font(GlyphStore* store, SfntFile* f, const ZiFile& zi, const FontOptions& o) {
  int st = 0;
  // The placeholder's height is 0.7 of the em, 700 for 1000 units.
  const int n = update_glyph_data(store, o.largest_glyind, o.mac_flags, o.units_per_em,
                                  static_cast<std::int32_t>(o.units_per_em * 0.7), o.unhinted, st);
  if (st) return static_cast<TtStatus>(st);
  f->cache->numGlyphs = static_cast<std::uint16_t>(n);
  // The character map comes before the glyph tables because it may append empty glyphs and raise
  // numGlyphs; the name table later needs its platform and encoding pairs.
  if (TtStatus s = make_cmap_table(store, f, o.language, o.second_key)) return s;
  if (TtStatus s = make_glyph_tables(store, f)) return s;
  if (TtStatus s = make_post_table(zi, o.scale, store, f)) return s;
  if (TtStatus s = build_head_table(zi, o.units_per_em, store, f, o.language)) return s;
  if (o.names) {
    if (TtStatus s = build_name_table(zi, f, o.language)) return s;
    if (TtStatus s = build_os2_table(zi, o.scale, store, f, o.language, o.os2_version)) return s;
  }
  if (TtStatus s = build_hhea_table(zi, o.scale, store, f)) return s;
  if (o.vertical)
    if (TtStatus s = build_vhea_table(zi, o.units_per_em, o.scale, store, f)) return s;
  if (TtStatus s = build_maxp_table(store, f)) return s;
  return build_gasp_table(zi, f);
}

}  // namespace orl::truetype::testing
