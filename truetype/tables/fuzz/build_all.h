// Every builder over one glyph store and typeface, each table then read
// back through the container's readers: the common body of the fuzz
// targets of the table builders.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "import/sfnt/cmap_table.h"
#include "import/sfnt/mort_table.h"
#include "import/sfnt/tt_tables.h"
#include "truetype/tables/cmap_build.h"
#include "truetype/tables/glyph_tables.h"
#include "truetype/tables/header_tables.h"
#include "truetype/tables/kern_build.h"
#include "truetype/tables/name_table.h"
#include "truetype/tables/os2_table.h"
#include "truetype/tables/post_table.h"
#include "truetype/tables/table_common.h"
#include "truetype/tables/vert_tables.h"

namespace orl::truetype::fuzz {

// Builds the tables of a font in memory from a glyph store and font info, then parses many of them
// again, so that one fuzz input runs through both the writers and the readers. build_all makes the
// container, has the glyphs numbered, puts the count into the container's cache and calls the
// builders, which hand results on through the container's tables and cache. read_back then looks
// tables up by tag, parses each one found and frees the record; an absent table is skipped. Parse
// results are not compared with the input.
inline void read_back(SfntFile* f) {
  SfntTable* t = nullptr;
  auto table = [&](const char (&tag)[5]) { return find_sfnt_table(f, sfnt_tag(tag), &t) ? t : nullptr; };
  if (table("cmap")) {
    CmapTable* c = nullptr;
    parse_cmap_table(t->data, t->length, &c);
    // Steps of 97 sample 676 codes from 0 to 65475, and each code goes to the lookups of all three
    // subtable formats, whichever of them the table holds.
    for (std::uint32_t code = 0; code < 0x10000; code += 97) {
      cmap4_glyph_index(c, static_cast<std::uint16_t>(code));
      cmap2_glyph_index(c, static_cast<std::uint16_t>(code));
      cmap0_glyph_index(c, static_cast<std::uint16_t>(code));
    }
    free_cmap_table(&c);
  }
  if (table("head")) { HeadRecord* h = nullptr; parse_head_table(t->data, t->length, &h); free_head_table(&h); }
  if (table("hhea")) { HheaRecord* h = nullptr; parse_hhea_table(t->data, t->length, &h); free_hhea_table(&h); }
  if (table("maxp")) { MaxpRecord* h = nullptr; parse_maxp_table(t->data, t->length, &h); free_maxp_table(&h); }
  if (table("post")) { PostRecord* h = nullptr; parse_post_table(t->data, t->length, &h); free_post_table(&h); }
  if (table("OS/2")) { Os2Record* h = nullptr; parse_os2_table(t->data, t->length, &h); free_os2_table(&h); }
  if (table("name")) { NameTable* h = nullptr; parse_name_table(t->data, t->length, &h); free_name_table(&h); }
  if (table("kern")) { KernTable* h = nullptr; parse_kern_table(t->data, t->length, &h); free_kern_table(&h); }
  if (table("mort")) {
    MortTable* m = nullptr;
    parse_mort_table(t->data, t->length, &m);
    std::int32_t *b = nullptr, *v = nullptr, n = 0;
    collect_vertical_pairs(m, &b, &v, &n);
    std::free(b);
    std::free(v);
    free_mort_table(&m);
  }
  // The side bearings after the long metrics number numGlyphs - numberOfHMetrics, so the parser is
  // called only when that difference is not negative.
  if (table("hmtx") && f->cache->numberOfHMetrics <= f->cache->numGlyphs) {
    HmtxEntry* h = nullptr;
    parse_hmtx_table(t->data, t->length, f->cache->numGlyphs, f->cache->numberOfHMetrics, &h);
    free_hmtx_table(&h);
  }
}

// Runs the table driver's builders in order; stops at the first failure
// (as the driver does) and reads back what was built.
inline void build_all(GlyphStore* store, const ZiFile& zi, const char* language, int second_key,
                      std::uint16_t mac_flags, std::int32_t largest, int os2_version) {
  SfntFile* f = nullptr;
  if (new_sfnt_file(&f, "fuzz.ttf", [] { return std::int64_t(0); }) != 0) return;
  int st = 0;
  const int n = update_glyph_data(store, largest, mac_flags, 1000, 700, 0, st);
  // When the glyph update fails no builder runs, but the container is still read back and freed
  // below.
  if (st == 0) {
    f->cache->numGlyphs = static_cast<std::uint16_t>(n);
    // The order matters: the cmap builder may raise numGlyphs, which make_glyph_tables lays out,
    // and build_head_table needs the 'loca' table made there.
    bool ok = make_cmap_table(store, f, language, second_key) == 0;
    ok = ok && make_glyph_tables(store, f) == 0;
    ok = ok && make_post_table(zi, 1.5f, store, f) == 0;
    ok = ok && build_head_table(zi, 1000, store, f, language) == 0;
    ok = ok && build_name_table(zi, f, language) == 0;
    // From here on the return values are not looked at; these builders all run once the chain
    // above has succeeded.
    if (ok) build_os2_table(zi, 1.5f, store, f, language, os2_version);
    if (ok) build_hhea_table(zi, 1.5f, store, f);
    if (ok) build_vhea_table(zi, 1000, 1.5f, store, f);
    if (ok) build_maxp_table(store, f);
    if (ok) build_gasp_table(zi, f);
    if (ok) build_vert_mort_table(store->record_count, store, f);
    if (ok) build_vert_gsub_table(store->record_count, store, f);
    SpacingKernTables sp;
    sp.index = {0, 8, 0, 1, 0, 3, 1, 1};
    sp.pairs = {1, -40, 2, 60};
    sp.reserve = 4;
    if (ok) build_kern_from_spacing(0, 1.0f, sp, store, f);
  }
  read_back(f);
  free_sfnt_file(&f);
}

}  // namespace orl::truetype::fuzz
