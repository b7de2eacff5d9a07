/*
 * Builds the tables of a TrueType font in a fixed order and stops at the first one that fails.
 * Vertical measures are settled first, then the glyph data, whose final count goes into the
 * container's cache for the table builders that follow. After the character map, glyph and 'post'
 * tables come the control values and programs, either for editable source or in the plain form,
 * then the header tables. The source text tables close the run in editable mode. The store, the
 * container and the control value lists are shared by the steps, so a change made by one is seen
 * by the next.
 */
#include "truetype/tables/driver/tt_tables_driver.h"

#include <cmath>
#include <cstdio>

#include "truetype/hinting/plain_programs.h"
#include "truetype/tables/cmap_build.h"
#include "truetype/tables/glyph_tables.h"
#include "truetype/tables/header_tables.h"
#include "truetype/tables/name_table.h"
#include "truetype/tables/os2_table.h"
#include "truetype/tables/post_table.h"
#include "truetype/tables/driver/source_programs.h"
#include "truetype/tables/table_common.h"
#include "truetype/tables/driver/tsi_tables.h"

namespace orl::truetype {

namespace {

// Half away from zero on the extended-precision product.
std::int32_t scaled_round(std::int32_t value, float scale) {
  return nearest(static_cast<long double>(value) * static_cast<long double>(scale));
}

// The format must take exactly one int, the status. The caller may pass no message buffer; the
// status is returned either way, which lets a failing step report and leave in one statement.
int fail(char* message, const char* format, int status) {
  if (message != nullptr) std::snprintf(message, kDriverMessageSize, format, status);
  return status;
}

}  // namespace

int build_tt_tables(ZiFile& typeface, ControlValueLists& cv, int dropout_threshold, int dropout_rule,
                    std::int16_t& units_per_em, int second_key, const char* language, int unhinted,
                    int editable_source, int os2_option, std::int32_t largest_glyind, std::uint16_t mac_flags,
                    float& scale, GlyphStore* store, SfntFile* file, char* message) {
  // Changed in the caller's typeface itself, so the later builders that receive it see a positive
  // descent as well.
  if (typeface.fohd.descent < 0) typeface.fohd.descent = -typeface.fohd.descent;
  std::int32_t cap = typeface.fohd.ascent;
  // Relies on the descent being positive by now: 1000 units with a descent of 200 give 800, while
  // -200 would give 1200.
  if (cap == 0) cap = typeface.fohd.unit_size - typeface.fohd.descent;
  const std::int32_t em = scaled_round(typeface.fohd.unit_size, scale);
  const std::int32_t cap_scaled = scaled_round(cap, scale);

  int st = 0;
  // Glyph 0 as wide as the source's .notdef where the record knows it (a
  // layout row of glyph index 0 has made it already); else as the space.
  std::int32_t notdef = 0;
  // The call is reached only if the store exists and a positive width was found; otherwise st
  // stays 0 and no placeholder is made here.
  if (store != nullptr && info_number(typeface.info, item::NotdefWidth, notdef) && notdef > 0 &&
      (st = make_placeholder_glyph(store, scaled_metric(notdef, scale), cap_scaled, unhinted)) != 0)
    return fail(message, "Error %d during update of glyf data.\n", st);
  const int count = update_glyph_data(store, largest_glyind, mac_flags, em, cap_scaled, unhinted, st);
  // Stored even before the status is looked at. The source table builders size their indexes by
  // this number.
  file->cache->numGlyphs = static_cast<std::uint16_t>(count);
  if (st != 0) return fail(message, "Error %d during update of glyf data.\n", st);
  if ((st = make_cmap_table(store, file, language, second_key)) != 0)
    return fail(message, "Error %d when generating CMAP table.\n", st);
  if ((st = make_glyph_tables(store, file)) != 0)
    return fail(message, "Error %d when generating HMTX, LOCA and GLYF tables.\n", st);
  if ((st = make_post_table(typeface, scale, store, file)) != 0)
    return fail(message, "Error %d when generating POST table.\n", st);
  if (editable_source) {
    // May shorten the height list in cv to 28 entries. The same lists are read again for the
    // 'TSI1' text further down.
    if ((st = make_source_cvt(cv, file)) != 0) return fail(message, "Error %d when generating CVT table.\n", st);
    if ((st = make_source_prep(store, file)) != 0) return fail(message, "Error %d when generating PREP table.\n", st);
    if ((st = make_source_fpgm(store, file)) != 0) return fail(message, "Error %d when generating FPGM table.\n", st);
  } else {
    // For an unhinted font the short circuit leaves st at 0 and skips 'cvt ' and 'fpgm', but
    // 'prep' is made in both cases.
    if (!unhinted && (st = make_plain_cvt(cv, file)) != 0)
      return fail(message, "Error %d when generating CVT table.\n", st);
    if ((st = make_plain_prep(cv, dropout_threshold, dropout_rule, store, file)) != 0)
      return fail(message, "Error %d when generating PREP table.\n", st);
    if (!unhinted && (st = make_plain_fpgm(cv, store, file)) != 0)
      return fail(message, "Error %d when generating FPGM table.\n", st);
  }
  const std::uint16_t upem = static_cast<std::uint16_t>(units_per_em);
  if ((st = build_head_table(typeface, upem, store, file, language)) != 0)
    return fail(message, "Error %d when generating HEAD table.\n", st);
  if ((st = build_name_table(typeface, file, language)) != 0)
    return fail(message, "Error %d when generating NAME table.\n", st);
  if ((st = build_os2_table(typeface, scale, store, file, language, os2_option)) != 0)
    return fail(message, "Error %d when generating OS/2 table.\n", st);
  if ((st = build_hhea_table(typeface, scale, store, file)) != 0)
    return fail(message, "Error %d when generating HHEA table.\n", st);
  if ((st = build_vhea_table(typeface, upem, scale, store, file)) != 0)
    return fail(message, "Error %d when generating VHEA table.\n", st);
  // Follows the program builders, which have worked on the same store before it is read here.
  if ((st = build_maxp_table(store, file)) != 0) return fail(message, "Error %d when generating MAXP table.\n", st);
  if ((st = build_gasp_table(typeface, file)) != 0) return fail(message, "Error %d when generating GASP table.\n", st);
  // 'TSI5' and the two index and text pairs exist only in editable mode, and they come after all
  // other tables.
  if (editable_source) {
    if ((st = build_tsi0_tsi1_tables(cv, store, file)) != 0)
      return fail(message, "Error %d when generating TSI0 and TSI1 table.\n", st);
    if ((st = build_tsi2_tsi3_tables(store, file)) != 0)
      return fail(message, "Error %d when generating TSI2 and TSI3 table.\n", st);
    if ((st = build_tsi5_table(store, file)) != 0) return fail(message, "Error %d when generating TSI5 table.\n", st);
  }
  // On success the message buffer has not been written to, so callers have to go by the returned
  // status.
  return 0;
}

}  // namespace orl::truetype
