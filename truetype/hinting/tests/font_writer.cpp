/*
 * Turns loaded outlines into encoded TrueType glyph records, then builds a font file from them.
 * generate_glyphs makes the control values first, because preparing and encoding each glyph reads
 * them, and it fills records, source and stems in step. write_generated_font needs that result: it
 * moves the glyph buffers into a store, runs the table builders over the store and maps glyph
 * indices back to records.
 */
#include "truetype/hinting/tests/font_writer.h"

#include <cstdlib>
#include <cstring>

#include "truetype/hinting/hint_analysis.h"
#include "truetype/hinting/plain_programs.h"
#include "truetype/hinting/tt_glyph.h"
#include "truetype/tables/cmap_build.h"
#include "truetype/tables/glyph_tables.h"
#include "truetype/tables/header_tables.h"
#include "truetype/tables/post_table.h"

namespace orl::truetype::testing {

// Records already moved to a store hold null pointers here, which free ignores.
GeneratedFont::~GeneratedFont() {
  for (auto& r : records) {
    std::free(r.glyph_data);
    std::free(r.talk);
  }
}

void generate_glyphs(GeneratedFont& g, bool hinted) {
  const float scale = static_cast<float>(kUpem) / kBody;
  make_plain_control_values(g.font.lists, scale, g.font.y_stem, g.font.x_stem, 48, 48, 64, 64, g.cv);
  g.records.reserve(g.font.glyphs.size());
  for (unsigned i = 0; i < g.font.glyphs.size(); ++i) {
    ZiChar tt;
    zi_char_init(tt);
    tt.pairs = &g.cv;
    std::vector<std::uint32_t> table;
    GlyphRecord r{};
    r.char_class = 1;
    int st = prepare_tt_char(g.font.glyphs[i].zk, kCto, scale, tt, table);
    // Dropping the lists also skips the stem loop below, so an unhinted glyph gets an empty stem
    // list.
    if (st == 0 && !hinted) zi_hints_free(tt.hints);
    if (st == 0) st = encode_tt_glyph(g.cv, tt, false, r);
    std::vector<NamedStem> named;
    if (st == 0 && tt.hints)
      for (int kind : {RELVERTLINE, RELHORIZLINE, RELVERTCURVE, RELHORCURVE}) {
        const int dir = kind == RELHORIZLINE || kind == RELHORCURVE ? 1 : 0;
        // Kinds count from 1, the lists from 0.
        const ZiHintList& l = (*tt.hints)[static_cast<std::size_t>(kind - 1)];
        for (int e = 0; e < l.count; ++e) {
          // Entries are flat triples of moved point, reference point and stem index: entry 2
          // starts at element 6.
          const std::int16_t* v = &l.entries[static_cast<std::size_t>(e * 3)];
          if (v[0] >= 0 && v[0] < tt.points.count && v[1] >= 0 && v[1] < tt.points.count)
            named.push_back({dir, tt_point_number(tt, v[0]), tt_point_number(tt, v[1]), v[2]});
        }
      }
    // The stems are numbered before this, since tt_point_number reads the character.
    zi_char_free(tt);
    if (st != 0) {
      g.failures.push_back(g.font.glyphs[i].name + ": " + std::to_string(st));
      continue;
    }
    g.records.push_back(r);
    // A failed glyph leaves no record, so positions shift: if glyph 1 fails, record 1 has source
    // 2.
    g.source.push_back(i);
    g.stems.push_back(std::move(named));
  }
}

int write_generated_font(GeneratedFont& g, const std::string& path, bool hinted, std::vector<int>& by_gid) {
  GlyphStore* store = nullptr;
  if (int st = new_glyph_store(store, static_cast<int>(g.records.size()))) return st;
  for (std::size_t k = 0; k < g.records.size(); ++k) {
    GlyphRecord& r = store->records[store->record_counter];
    r = g.records[k];
    // The store now owns both buffers; clearing them here prevents a double free, and means g can
    // be written only once.
    g.records[k].glyph_data = nullptr;
    g.records[k].talk = nullptr;
    r.record_number = store->record_counter++;
    r.mac_code = -1;
    r.second_code = -1;
    r.glyph_index = -1;
    r.unicode = g.font.glyphs[g.source[k]].unicode;
    const std::string& name = g.font.glyphs[g.source[k]].name;
    r.ps_name = static_cast<char*>(std::malloc(name.size() + 1));
    std::memcpy(r.ps_name, name.c_str(), name.size() + 1);
  }
  SfntFile* f = nullptr;
  int result = new_sfnt_file(&f, path.c_str(), [] { return std::int64_t{1700000000}; });
  ZiFile zi;
  // Keeps the first non-zero status; later steps still run.
  auto step = [&](int st) { if (result == 0) result = st; };
  if (result == 0) {
    int st = 0;
    const int n = update_glyph_data(store, 0, 0, kUpem, kUpem * 7 / 10, hinted ? 0 : 1, st);
    step(st);
    f->cache->numGlyphs = static_cast<std::uint16_t>(n);
    if (hinted) {
      step(make_plain_cvt(g.cv, f));
      step(make_plain_prep(g.cv, 255, 0, store, f));
      step(make_plain_fpgm(g.cv, store, f));
    }
    step(make_cmap_table(store, f, "ENG", -1));
    step(make_glyph_tables(store, f));
    step(make_post_table(zi, 1.f, store, f));
    step(build_head_table(zi, kUpem, store, f, "ENG"));
    step(build_hhea_table(zi, 1.f, store, f));
    step(build_maxp_table(store, f));
    step(build_gasp_table(zi, f));
    step(write_sfnt_file(f, path.c_str()));
    by_gid.assign(static_cast<std::size_t>(f->cache->numGlyphs), -1);
    for (int k = 0; k < store->record_count; ++k) {
      const GlyphRecord& r = store->records[k];
      if (r.glyph_index >= 0 && r.glyph_index < static_cast<int>(by_gid.size()))
        by_gid[static_cast<std::size_t>(r.glyph_index)] = r.record_number;
      // Store order need not match g.records, so record_number leads back to the right entry.
      g.records[static_cast<std::size_t>(r.record_number)].instruction_size = r.instruction_size;
    }
  }
  free_sfnt_file(&f);
  free_glyph_store(store);
  return result;
}

}  // namespace orl::truetype::testing
