// head, hhea, vhea/vmtx, maxp and gasp.
#include "truetype/tables/header_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fontfiles/byte_cursor.h"
#include "truetype/tables/table_common.h"

namespace orl::truetype {

namespace {

// Calls f on the placeholder record, then on every record of the store.
template <class F>
void each_record(const GlyphStore* store, F f) {
  // The placeholder is glyph 0 of the font but not in the record array, so without this step the
  // extremes would miss it.
  if (store->placeholder != nullptr) f(*store->placeholder);
  for (int k = 0; k < store->record_count; ++k) f(store->records[k]);
}

std::uint32_t table_length(const SfntFile* f, const char (&tag)[5]) {
  SfntTable* t = nullptr;
  // An absent table counts as 0 bytes, which lets build_maxp_table work without hinting programs.
  return find_sfnt_table(f, sfnt_tag(tag), &t) ? t->length : 0;
}

void put_i16(ByteSink& s, std::int32_t v) { s.u16be(static_cast<std::uint16_t>(clamp_i16(v))); }

}  // namespace

// Converts the leading number of the text to 16.16 fixed point, cutting off the rest: "2.5 beta"
// gives 0x00028000 and "1.1" gives 0x00011999. Text that does not start with a number counts as
// 1.0.
std::int32_t font_revision(const char* text, std::size_t length) {
  std::string s(text, length);
  double v = 1.0;
  char* end = nullptr;
  const double r = std::strtod(s.c_str(), &end);
  if (end != s.c_str()) v = r;
  const double fixed = std::trunc(v * 65536.0);
  // strtod also accepts "nan", which is the one value unequal to itself; it becomes 1.0.
  if (!(fixed == fixed)) return 0x00010000;
  // Converting a double outside the 32-bit range to an integer is undefined, so both ends are
  // clamped first.
  if (fixed > 2147483647.0) return 2147483647;
  if (fixed < -2147483648.0) return -2147483647 - 1;
  return static_cast<std::int32_t>(fixed);
}

void caret_slope(std::int32_t slant, std::int16_t& rise, std::int16_t& run) {
  if (slant == 0) {
    rise = 1;
    run = 0;
    return;
  }
  // The slant is in tenths of a degree, cut to whole degrees. 120 gives -12 degrees, a rise of
  // 2003 and a run of 425; 5 gives 0 degrees, a rise of 2048 and a run of 0.
  const std::int32_t degrees = -(slant / 10);
  const float angle = static_cast<float>(degrees) * 0.017453292222222222f;
  const float c = std::cos(angle) * 2048.0f, s = std::sin(angle) * -2048.0f;
  rise = static_cast<std::int16_t>(std::trunc(c));
  run = static_cast<std::int16_t>(std::trunc(s));
}

TtStatus build_head_table(const ZiFile& typeface, std::uint16_t upem, const GlyphStore* store, SfntFile* file,
                          const char* language) {
  if (store == nullptr || file == nullptr || file->cache == nullptr) return kTtBadValue;
  SfntTable* loca = nullptr;
  // 'loca' must already be in the file, because its length decides the offset format written
  // below.
  if (!find_sfnt_table(file, sfnt_tag("loca"), &loca)) return kTtMissingTable;
  const FontInfoTable& info = typeface.info;
  std::int32_t revision = 0x00010000;
  std::string text;
  if (info_text(info, item::Version, text)) revision = font_revision(text.data(), text.size());
  // For Japanese the separate version item, when present, replaces the general one.
  if (language != nullptr && std::strcmp(language, "JPN") == 0 && info_text(info, item::JPNVersion, text))
    revision = font_revision(text.data(), text.size());
  // The limits start inverted so that the first record replaces them; with no record at all they
  // are set to 0 below.
  std::int32_t x_min = 32767, y_min = 32767, x_max = -32768, y_max = -32768;
  bool any = false;
  each_record(store, [&](const GlyphRecord& r) {
    any = true;
    x_min = std::min<std::int32_t>(x_min, r.x_min);
    y_min = std::min<std::int32_t>(y_min, r.y_min);
    x_max = std::max<std::int32_t>(x_max, r.x_max);
    y_max = std::max<std::int32_t>(y_max, r.y_max);
  });
  if (!any) x_min = y_min = x_max = y_max = 0;
  std::int32_t mac_style = 0, lowest = 6;
  info_number(info, item::MacStyle, mac_style);
  info_number(info, item::LowestRecPpem, lowest);
  const std::uint32_t n = file->cache->numGlyphs;
  ByteSink s;
  s.u32be(0x00010000);
  s.u32be(static_cast<std::uint32_t>(revision));
  // checkSumAdjustment depends on the whole finished font file, so it is written as 0 here.
  s.u32be(0);
  s.u32be(0x5F0F3CF5);
  s.u16be(15);
  s.u16be(upem);
  // Both dates are 64-bit fields: a zero high word, then the cached time, so created and modified
  // are equal.
  s.u32be(0);
  s.u32be(file->cache->modified);
  s.u32be(0);
  s.u32be(file->cache->modified);
  put_i16(s, x_min);
  put_i16(s, y_min);
  put_i16(s, x_max);
  put_i16(s, y_max);
  s.u16be(static_cast<std::uint16_t>(mac_style));
  s.u16be(static_cast<std::uint16_t>(lowest));
  s.u16be(2);
  // Long offsets take 4 * (n + 1) bytes: with 9 glyphs a 'loca' of 40 bytes means format 1, one of
  // 20 bytes format 0. numGlyphs must not change between the two builders.
  s.u16be(loca->length == 4 * (n + 1) ? 1 : 0);
  s.u16be(0);
  return add_table_bytes(file, sfnt_tag("head"), s.bytes());
}

TtStatus build_hhea_table(const ZiFile& typeface, float scale, const GlyphStore* store, SfntFile* file) {
  if (store == nullptr || file == nullptr || file->cache == nullptr) return kTtBadValue;
  const FontInfoTable& info = typeface.info;
  std::int32_t ascender = 0, descender = 0, line_gap = 0, v = 0;
  if (info_number(info, item::AscenderHHEA, v)) ascender = scaled_metric(v, scale);
  if (info_number(info, item::DescenderHHEA, v)) descender = scaled_metric(v, scale);
  if (info_number(info, item::LineGapHHEA, v)) line_gap = scaled_metric(v, scale);
  std::uint32_t adv_max = 0;
  std::int32_t min_lsb = 32767, min_rsb = 32767, x_extent = -32768;
  bool any = false;
  each_record(store, [&](const GlyphRecord& r) {
    any = true;
    adv_max = std::max<std::uint32_t>(adv_max, r.advance_width);
    min_lsb = std::min<std::int32_t>(min_lsb, r.lsb);
    // The extent runs from the origin to the right edge. With lsb 50, x from 50 to 560 and advance
    // 600 it is 560, which leaves a right bearing of 40.
    const std::int32_t extent = r.lsb + (r.x_max - r.x_min);
    min_rsb = std::min<std::int32_t>(min_rsb, r.advance_width - extent);
    x_extent = std::max(x_extent, extent);
  });
  if (!any) min_lsb = min_rsb = x_extent = 0;
  std::int16_t rise = 1, run = 0;
  caret_slope(typeface.fohd.value_a, rise, run);
  ByteSink s;
  s.u32be(0x00010000);
  put_i16(s, ascender);
  put_i16(s, descender);
  put_i16(s, line_gap);
  s.u16be(static_cast<std::uint16_t>(adv_max));
  put_i16(s, min_lsb);
  put_i16(s, min_rsb);
  put_i16(s, x_extent);
  s.u16be(static_cast<std::uint16_t>(rise));
  s.u16be(static_cast<std::uint16_t>(run));
  for (int i = 0; i < 6; ++i) s.u16be(0);  // caretOffset, reserved, metricDataFormat
  // make_glyph_tables sets this count, so it has to run before this builder.
  s.u16be(file->cache->numberOfHMetrics);
  return add_table_bytes(file, sfnt_tag("hhea"), s.bytes());
}

TtStatus build_vhea_table(const ZiFile& typeface, std::uint16_t upem, float scale, const GlyphStore* store,
                          SfntFile* file) {
  if (store == nullptr || file == nullptr || file->cache == nullptr || store->placeholder == nullptr)
    return kTtBadValue;
  const FontInfoTable& info = typeface.info;
  // Defaults when the info has no values: 2048 units per em give 1945 and 512, and so a vertical
  // advance of 2457.
  std::int32_t ascent = static_cast<std::int32_t>(upem * 0.95), descent = static_cast<std::int32_t>(upem * 0.25);
  std::int32_t line_gap = 0, v = 0;
  if (info_number(info, item::AscenderHHEA, v)) ascent = scaled_metric(v, scale);
  // The sign is turned so that the descent can be added to the ascent: a scaled -400 becomes 400.
  if (info_number(info, item::DescenderHHEA, v)) descent = -scaled_metric(v, scale);
  if (info_number(info, item::LineGapHHEA, v)) line_gap = scaled_metric(v, scale);

  const std::uint32_t n = file->cache->numGlyphs;
  if (n == 0) return kTtBadValue;
  struct VMetric {
    std::int32_t advance, tsb;
  };
  std::vector<VMetric> vm(n, VMetric{0, 0});
  const std::int32_t advance = ascent + descent;
  const GlyphRecord& ph = *store->placeholder;
  // The placeholder supplies the starting extremes, so no inverted limits are needed here.
  std::int32_t adv_max = advance, min_tsb = ascent - ph.y_max;
  std::int32_t extent0 = min_tsb + (ph.y_max - ph.y_min);
  std::int32_t min_bsb = advance - extent0, y_extent = extent0;
  vm[0] = {advance, ascent - ph.y_max};
  // Gaps follow the same rule as in make_glyph_tables: 0 for glyph 1, the special width for the
  // special glyph, the placeholder's advance otherwise.
  auto gap = [&](std::uint32_t g) -> VMetric {
    if (g == 1) return {0, 0};
    if (store->special_glyph >= 0 && g == static_cast<std::uint32_t>(store->special_glyph))
      return {store->special_advance, 0};
    return {vm[0].advance, 0};
  };
  std::uint32_t next = 1;
  for (int k = 0; k < store->record_count; ++k) {
    const GlyphRecord& r = store->records[k];
    // The walk matches the one in make_glyph_tables, so each entry belongs to the outline of the
    // same index. It needs the records sorted by glyph index.
    if (r.glyph_index < 0 || static_cast<std::uint32_t>(r.glyph_index) < next) continue;
    if (static_cast<std::uint32_t>(r.glyph_index) >= n) break;
    for (; next < static_cast<std::uint32_t>(r.glyph_index); ++next) vm[next] = gap(next);
    // With ascent 1945, advance 2457 and y from 0 to 1400 the top bearing is 545, the extent 1945
    // and the bottom bearing 512.
    const std::int32_t tsb = ascent - r.y_max, extent = tsb + (r.y_max - r.y_min);
    vm[next++] = {advance, tsb};
    adv_max = std::max(adv_max, advance);
    min_tsb = std::min(min_tsb, tsb);
    min_bsb = std::min(min_bsb, advance - extent);
    y_extent = std::max(y_extent, extent);
  }
  for (; next < n; ++next) vm[next] = gap(next);

  ByteSink s;
  s.u32be(0x00010000);
  put_i16(s, ascent);
  put_i16(s, descent);
  put_i16(s, line_gap);
  s.u16be(static_cast<std::uint16_t>(std::clamp(adv_max, 0, 65535)));
  put_i16(s, min_tsb);
  put_i16(s, min_bsb);
  put_i16(s, y_extent);
  // A rise of 0 with a run of 1 is the horizontal caret of vertical text.
  s.u16be(0);  // caretSlopeRise
  s.u16be(1);  // caretSlopeRun
  for (int i = 0; i < 6; ++i) s.u16be(0);
  // The horizontal count serves here too: make_glyph_tables sets it to numGlyphs, and 'vmtx' gets
  // one full metric per glyph.
  s.u16be(file->cache->numberOfHMetrics);
  ByteSink m;
  for (const VMetric& e : vm) {
    m.u16be(static_cast<std::uint16_t>(std::clamp(e.advance, 0, 65535)));
    put_i16(m, e.tsb);
  }
  if (TtStatus st = add_table_bytes(file, sfnt_tag("vhea"), s.bytes())) return st;
  return add_table_bytes(file, sfnt_tag("vmtx"), m.bytes());
}

TtStatus build_maxp_table(const GlyphStore* store, SfntFile* file) {
  if (store == nullptr || file == nullptr || file->cache == nullptr) return kTtBadValue;
  std::uint16_t max_points = 0, max_contours = 0, max_cpoints = 0, max_ccontours = 0;
  std::uint16_t max_instr = 0, max_components = 0, max_depth = 0;
  // The stack depth of 'prep' is the lower bound; glyphs raise it only when they have
  // instructions.
  std::uint32_t stack = static_cast<std::uint16_t>(store->prep_stack_depth);
  each_record(store, [&](const GlyphRecord& r) {
    // 'maxp' keeps separate maxima for simple and composite glyphs, so one record feeds just one
    // of the pairs.
    if (r.component_count == 0) {
      max_points = std::max(max_points, r.point_count);
      max_contours = std::max(max_contours, r.contour_count);
    } else {
      max_cpoints = std::max(max_cpoints, r.point_count);
      max_ccontours = std::max(max_ccontours, r.contour_count);
    }
    if (r.instruction_size != 0) {
      stack = std::max<std::uint32_t>(stack, r.stack_need);
      max_instr = std::max(max_instr, r.instruction_size);
    }
    max_components = std::max(max_components, r.component_count);
    max_depth = std::max(max_depth, r.component_depth);
  });
  // The byte lengths of the programs and of 'cvt ' are added to the stack need. They count only
  // when those tables are already in the file.
  const std::uint32_t need = stack + max_instr + table_length(file, "fpgm") + table_length(file, "prep") +
                             table_length(file, "cvt ");
  // Rounds up to a multiple of 2048: a need of 2048 stays, 2049 gives 4096. The loop ends at 63488
  // at the latest, which still fits the 16-bit field.
  std::uint32_t stack_elements = 2048;
  while (stack_elements < need && stack_elements <= 65535u - 2048u) stack_elements += 2048;
  ByteSink s;
  s.u32be(0x00010000);
  s.u16be(file->cache->numGlyphs);
  s.u16be(max_points);
  s.u16be(max_contours);
  s.u16be(max_cpoints);
  s.u16be(max_ccontours);
  // A store without a zone count is written as 1 zone.
  s.u16be(store->max_zones == 0 ? 1 : static_cast<std::uint16_t>(store->max_zones));
  s.u16be(static_cast<std::uint16_t>(store->max_twilight_points));
  s.u16be(static_cast<std::uint16_t>(store->max_storage));
  s.u16be(static_cast<std::uint16_t>(store->max_function_defs));
  s.u16be(static_cast<std::uint16_t>(store->max_instruction_defs));
  s.u16be(static_cast<std::uint16_t>(stack_elements));
  s.u16be(max_instr);
  s.u16be(max_components);
  s.u16be(max_depth);
  return add_table_bytes(file, sfnt_tag("maxp"), s.bytes());
}

TtStatus build_gasp_table(const ZiFile& typeface, SfntFile* file) {
  if (file == nullptr) return kTtBadValue;
  std::int32_t values[3] = {0, 0, 0};
  std::string text;
  if (info_text(typeface.info, item::GaspRange, text)) {
    const char* p = text.c_str();
    const char* end = p + text.size();
    // Reads up to three numbers separated by white space and stops at the first thing that is
    // none. "9 18" sets two limits and leaves the third at its default.
    for (int i = 0; i < 3; ++i) {
      char* stop = nullptr;
      const long v = std::strtol(p, &stop, 10);
      if (stop == p) break;
      values[i] = static_cast<std::int32_t>(v);
      if (stop >= end) break;
      p = stop;
    }
  }
  // A limit of 0 takes its default. The last one, 0xFFFF, is the end marker a 'gasp' table needs
  // to cover all larger sizes.
  const std::int32_t defaults[3] = {8, 16, 0xFFFF};
  // Bit 0 is grid-fitting and bit 1 smoothing: with the defaults, smoothing alone up to 8 ppem,
  // grid-fitting alone up to 16, both above.
  const std::uint16_t behaviour[3] = {2, 1, 3};
  ByteSink s;
  s.u16be(0);
  s.u16be(3);
  for (int i = 0; i < 3; ++i) {
    s.u16be(static_cast<std::uint16_t>(values[i] == 0 ? defaults[i] : values[i]));
    s.u16be(behaviour[i]);
  }
  return add_table_bytes(file, sfnt_tag("gasp"), s.bytes());
}

}  // namespace orl::truetype
