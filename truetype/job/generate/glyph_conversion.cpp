// One layout row into the glyph store: the character and its components,
// duplicates, plain glyphs and composite descriptions.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "fontfiles/fortran_style.h"
#include "import/sfnt/sfnt_file.h"
#include "outline/afident.h"
#include "truetype/hinting/glyph_class.h"
#include "truetype/hinting/tt_glyph.h"
#include "truetype/job/generate/tt_generator.h"
#include "truetype/tables/table_common.h"

namespace orl::truetype {

namespace {

// The buffers come from malloc and belong to the record, so they are freed before the fields are
// zeroed, and a second call then frees nulls. The entry must already be zeroed or hold a valid
// record.
void empty_record(GlyphRecord& r) {
  std::free(r.ps_name);
  std::free(r.glyph_data);
  std::free(r.talk);
  std::memset(&r, 0, sizeof r);
}

// A missing name counts as an empty one. Source character and component selector are left to the
// caller, which matches them first.
bool same_values(const GlyphRecord& a, const GlyphRecord& b) {
  return a.mac_code == b.mac_code && a.unicode == b.unicode && a.glyph_index == b.glyph_index &&
         a.second_code == b.second_code && a.variant == b.variant && a.font_number == b.font_number &&
         std::strcmp(a.ps_name ? a.ps_name : "", b.ps_name ? b.ps_name : "") == 0;
}

bool without_layout_values(const GlyphRecord& r) {
  return r.mac_code == -1 && r.unicode == -1 && r.second_code == -1 && r.glyph_index == -1 && r.variant == 0 &&
         (r.ps_name == nullptr || r.ps_name[0] == '\0');
}

// Null becomes an empty string, so a null result means no memory. The copy is made with malloc
// because empty_record releases it with free.
char* copy_text(const char* s) {
  const std::size_t n = s ? std::strlen(s) : 0;
  char* c = static_cast<char*>(std::malloc(n + 1));
  if (c == nullptr) return nullptr;
  if (n) std::memcpy(c, s, n);
  c[n] = '\0';
  return c;
}

// The smallest x of a character's points (0 without points).
float min_x(const ZiChar& c) {
  float m = 0;
  for (int i = 0; i < c.points.count && i < static_cast<int>(c.points.x.size()); ++i)
    if (i == 0 || c.points.x[static_cast<std::size_t>(i)] < m) m = c.points.x[static_cast<std::size_t>(i)];
  return m;
}

// A ZB character's side bearing is measured to the box of all its points,
// the cubics' control points included, while the glyph description puts the
// leftmost on-curve point of the converted outline at the side bearing it
// is given. Where a control point lies left of every anchor (the rounded
// stroke ends of a Type 1 font) that would move the glyph left by the
// difference: the side bearing handed on is the one of the on-curve
// points, so that the outline keeps the source's position.
void zb_side_bearing(const ZiChar& source, float scale, ZiChar& work) {
  const int n = std::min<int>(work.points.count, static_cast<int>(std::min(work.points.x.size(), work.points.code.size())));
  if (n <= 0 || source.points.count <= 0) return;
  int on_min = 0;
  bool any = false;
  for (int i = 0; i < n; ++i) {
    if ((work.points.code[static_cast<std::size_t>(i)] & 15) == 14) continue;
    const int x = ftn::nint(work.points.x[static_cast<std::size_t>(i)]);
    if (!any || x < on_min) on_min = x;
    any = true;
  }
  if (!any) return;
  const float factor = static_cast<float>(source.scale) * scale;
  // Where the source's box minimum goes: its side bearing, as for a ZK
  // character; the converted points keep their places relative to it.
  const int shift = ftn::nint(factor * source.lsb) - ftn::nint(scale * min_x(source));
  // With both scales 1, a source box starting at 50, a side bearing of 50 and the leftmost
  // on-curve point at 60, shift is 0 and lsb becomes 60, so encode_tt_glyph leaves that point
  // where it was.
  work.lsb = static_cast<float>(shift + on_min);
  work.rsb = work.advance - work.lsb - work.extent;
}

// A plain character into `record`: the outline for the grid, then its
// glyph description.
int convert_plain(const ZiChar& source, float cto, float scale, ZiChar& work, ControlValueLists& cv, bool editable,
                  bool zb, GlyphRecord& record) {
  std::vector<std::uint32_t> table;
  int st = zb ? prepare_tt_char_zb(source, cto, scale, work, table) : prepare_tt_char(source, cto, scale, work, table);
  if (st != 0) return st;
  // Has to come between the two steps: it reads the converted points and sets the lsb to which
  // encode_tt_glyph shifts the outline.
  if (zb) zb_side_bearing(source, scale, work);
  return encode_tt_glyph(cv, work, editable, record);
}

void put16(std::uint8_t* p, std::int32_t v) {
  p[0] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
  p[1] = static_cast<std::uint8_t>(v & 0xFF);
}

// Fills the record at record_counter and, for a composite, appends records for components not
// stored yet. The counter moves on only at the end, so a failure or a dropped duplicate leaves the
// store's count as it was. chars[0] is the character, chars[1] to chars[n] its components; n = 0
// converts the outline as a plain glyph.
int convert_glyph(ComponentArrays& a, int n, float cto, float scale, ZiChar& work, ControlValueLists& cv,
                  const GlyphCodes& codes, bool editable, bool zb, GlyphStore* store) {
  const int k = store->record_counter;
  if (k < 0 || k >= store->record_count) return kTtNoMemory;
  GlyphRecord* recs = store->records;
  GlyphRecord& r = recs[k];
  empty_record(r);
  r.source_char = a.chars[0].code;
  r.variant = codes.variant;
  r.mac_code = codes.mac_code;
  r.unicode = codes.unicode;
  r.glyph_index = codes.glyph_index;
  r.second_code = codes.second_code;
  r.ps_name = copy_text(codes.ps_name);
  if (r.ps_name == nullptr) return kTtNoMemory;
  r.component_selector = a.selectors[0];
  r.record_number = k;
  r.font_number = codes.font_number;
  r.char_class = editable ? static_cast<std::int16_t>(glyph_class(codes.unicode)) : 1;

  // The index maps a source character to its record positions, which spares a scan of the store
  // for each lookup. It is rebuilt when the store differs or record_counter is not where the last
  // call left it; in a run of calls on one store it carries over.
  if (a.indexed_store != store || a.indexed != k) {
    a.records_of.clear();
    for (int j = 0; j < k; ++j) a.records_of[recs[j].source_char].push_back(j);
    a.indexed_store = store;
    a.indexed = k;
  }
  auto positions = [&](std::uint32_t ch) -> const std::vector<int>* {
    auto it = a.records_of.find(ch);
    return it == a.records_of.end() ? nullptr : &it->second;
  };
  const bool fresh = without_layout_values(r);
  if (const auto* same = positions(r.source_char))
    for (int j : *same) {
      const GlyphRecord& o = recs[j];
      // A row without layout values is satisfied by any record of the same character and selector;
      // one with values needs an equal record. A character stored for code 65 thus gets a second
      // record when it comes again for code 66.
      if (j < k && o.component_selector == r.component_selector && (fresh || same_values(o, r))) {
        empty_record(r);
        return 0;
      }
    }

  const bool to_placeholder = codes.glyph_index == 0;
  int next = k + 1;  // the entry after the last one in use
  int st = 0;
  if (n <= 0) {
    st = convert_plain(a.chars[0], cto, scale, work, cv, editable, zb, r);
  } else {
    // Ten header bytes plus at most eight a component: four for flags and glyph number, four for
    // two word offsets. Three components give 34.
    const std::size_t room = static_cast<std::size_t>(8 * n + 10);
    auto* data = static_cast<std::uint8_t*>(std::calloc(room, 1));
    if (data == nullptr) st = kTtNoMemory;
    const ZiChar& c0 = a.chars[0];
    const float field = c0.scale != 0 ? static_cast<float>(c0.scale) : 1.0f;
    r.glyph_data = data;
    r.source_char = c0.code;
    r.advance_width = static_cast<std::uint16_t>(nearest(static_cast<double>(field) * c0.advance * scale));
    r.lsb = clamp_i16(nearest(static_cast<double>(field) * c0.lsb * scale));
    r.point_count = r.contour_count = r.stack_need = r.instruction_size = 0;
    r.component_count = static_cast<std::uint16_t>(n);
    r.component_depth = 0;
    std::size_t pos = 10;
    for (int i = 1; i <= n && st == 0; ++i) {
      const ZiChar& ci = a.chars[i];
      // The lowest matching position is taken, whatever the order in the index. Records appended
      // by this call count too, so a component used twice in one character is converted once.
      int found = -1;
      if (const auto* same = positions(ci.code))
        for (int j : *same)
          if (j != k && j < next && recs[j].component_selector == a.selectors[i] && (found < 0 || j < found)) found = j;
      if (found < 0) {
        if (next >= store->record_count) {
          st = kTtNoMemory;
          break;
        }
        GlyphRecord& cr = recs[next];
        empty_record(cr);
        // Codes of -1 and an empty name mark a record made for a component alone. A later row for
        // the same character with layout values does not equal it and gets its own record.
        cr.mac_code = cr.unicode = cr.glyph_index = cr.second_code = -1;
        cr.ps_name = copy_text("");
        if (cr.ps_name == nullptr) {
          st = kTtNoMemory;
          break;
        }
        cr.variant = 0;
        cr.component_selector = a.selectors[i];
        cr.font_number = codes.font_number;
        cr.char_class = 1;
        // For the placeholder the appended entries move down one place at the end, so with k = 5
        // the component made at 6 is numbered 5 from the start. The description below stores this
        // number before the move.
        cr.record_number = to_placeholder ? next - 1 : next;
        st = convert_plain(ci, cto, scale, work, cv, editable, zb, cr);
        cr.source_char = ci.code;
        // Indexed and counted in `next` before the status is tested, so that the cleanup after a
        // failure covers this record too.
        a.records_of[ci.code].push_back(next);
        found = next++;
        if (st != 0) break;
      }
      const GlyphRecord& comp = recs[found];
      const double xo = static_cast<double>(a.x_offsets[i]) * scale;
      const double yo = static_cast<double>(a.y_offsets[i]) * scale;
      // The records' outlines start at their side bearings: the component
      // moves by the displacement of its contours, corrected by how far
      // each outline's left edge lies from its side bearing.
      const double edge = (static_cast<double>(min_x(ci)) - min_x(c0)) * scale;
      // At scale 1, take a character with left edge and lsb 100, and a component with left edge 0,
      // lsb 20 and offset 1300. The edge term is -100, so dx = 1200 - 20 + 100 = 1280: the
      // component's record already starts 20 to the right, and its contour lands at 1300. Heights
      // are not shifted by the encoder, so dy needs no such correction.
      const std::int32_t dx = nearest(xo + edge) - comp.lsb + r.lsb;
      const std::int32_t dy = nearest(yo);
      const std::int32_t bx0 = comp.x_min + dx, by0 = comp.y_min + dy, bx1 = comp.x_max + dx, by1 = comp.y_max + dy;
      if (i == 1) {
        // The first component sets the box outright; merging it with the zeroed fields would pull
        // 0 into the box.
        r.x_min = clamp_i16(bx0), r.y_min = clamp_i16(by0), r.x_max = clamp_i16(bx1), r.y_max = clamp_i16(by1);
      } else {
        r.x_min = std::min<std::int16_t>(r.x_min, clamp_i16(bx0));
        r.y_min = std::min<std::int16_t>(r.y_min, clamp_i16(by0));
        r.x_max = std::max<std::int16_t>(r.x_max, clamp_i16(bx1));
        r.y_max = std::max<std::int16_t>(r.y_max, clamp_i16(by1));
      }
      r.point_count = static_cast<std::uint16_t>(r.point_count + comp.point_count);
      r.contour_count = static_cast<std::uint16_t>(r.contour_count + comp.contour_count);
      r.stack_need = static_cast<std::uint16_t>(r.stack_need + comp.stack_need);
      r.instruction_size = static_cast<std::uint16_t>(r.instruction_size + comp.instruction_size);
      r.component_depth = std::max(r.component_depth, comp.component_depth);
      // One size serves both offsets: 127 and 0 fit bytes, while 128 and 0 make both words.
      const bool words = dx < -128 || dx > 127 || dy < -128 || dy > 127;
      // 0x0006 says that the arguments are x and y offsets, rounded to the grid; 0x0001 makes them
      // words. 0x0020 announces a further component and so must be missing on the last.
      std::int32_t flags = 0x0006;
      if (words) flags |= 0x0001;
      if (i < n) flags |= 0x0020;
      put16(data + pos, flags);
      put16(data + pos + 2, comp.record_number);
      pos += 4;
      if (words) {
        put16(data + pos, clamp_i16(dx));
        put16(data + pos + 2, clamp_i16(dy));
        pos += 4;
      } else {
        data[pos] = static_cast<std::uint8_t>(static_cast<std::int8_t>(dx));
        data[pos + 1] = static_cast<std::uint8_t>(static_cast<std::int8_t>(dy));
        pos += 2;
      }
    }
    if (st == 0) {
      r.component_depth = static_cast<std::uint16_t>(r.component_depth + 1);
      if (pos % 2) data[pos++] = 0;
      r.glyph_length = static_cast<std::int32_t>(pos);
      // The header waits until the box covers the last component. A contour count of -1 marks a
      // composite description.
      put16(data, -1);
      put16(data + 2, r.x_min);
      put16(data + 4, r.y_min);
      put16(data + 6, r.x_max);
      put16(data + 8, r.y_max);
    }
  }

  // Drops the index entries of records k and behind (made by this call).
  auto unindex_from = [&](int first) {
    // The entries are found through the records' source_char, so this has to run before
    // empty_record zeroes them.
    for (int j = first; j < next; ++j) {
      auto it = a.records_of.find(recs[j].source_char);
      if (it == a.records_of.end()) continue;
      auto& v = it->second;
      v.erase(std::remove_if(v.begin(), v.end(), [&](int x) { return x >= first; }), v.end());
    }
  };
  if (st != 0) {
    unindex_from(k);
    for (int j = k; j < next; ++j) empty_record(recs[j]);
    a.indexed = k;
    return st;
  }
  if (to_placeholder) {
    auto* p = static_cast<GlyphRecord*>(std::malloc(sizeof(GlyphRecord)));
    if (p == nullptr) {
      unindex_from(k);
      for (int j = k; j < next; ++j) empty_record(recs[j]);
      a.indexed = k;
      return kTtNoMemory;
    }
    if (store->placeholder != nullptr) {
      empty_record(*store->placeholder);
      std::free(store->placeholder);
    }
    // The copy takes over the buffers of record k. That entry is then overwritten by the move or
    // zeroed without being freed, so that no buffer ends up with two owners.
    std::memcpy(p, &r, sizeof r);
    store->placeholder = p;
    // The components made for it move one place forward.
    for (int j = k + 1; j < next; ++j)
      for (int& x : a.records_of[recs[j].source_char])
        if (x == j) x = j - 1;
    std::memmove(&recs[k], &recs[k + 1], sizeof(GlyphRecord) * static_cast<std::size_t>(next - k - 1));
    // After the move the last entry still holds the pointers of the one before it, so it is zeroed
    // rather than emptied.
    std::memset(&recs[next - 1], 0, sizeof(GlyphRecord));
    --next;
  }
  store->record_counter = next;
  // The placeholder is no numbered record and stays out of the index. Record k enters it after its
  // components are done, so a character is not found as its own component.
  if (!to_placeholder) a.records_of[r.source_char].push_back(k);
  a.indexed = next;
  return 0;
}

}  // namespace

// Frees the arrays that read_char_with_components allocates and forgets the record index. The
// nulls let a later read allocate afresh.
void free_component_arrays(ComponentArrays& a) {
  if (a.chars != nullptr)
    for (int i = 0; i < kComponentCapacity; ++i) zi_char_free(a.chars[i]);
  delete[] a.chars;
  delete[] a.x_offsets;
  delete[] a.y_offsets;
  delete[] a.selectors;
  a.chars = nullptr;
  a.x_offsets = a.y_offsets = nullptr;
  a.selectors = nullptr;
  a.records_of.clear();
  a.indexed_store = nullptr;
  a.indexed = 0;
}

// Reads the character into slot 0 and its components into slots 1 to n, which caps n at one less
// than the capacity, then finds where each component lies in the character. `count` goes in as the
// number wanted and comes out as n, or 0 when the character is to be converted as a plain glyph. A
// component that cannot be read gives 0 too; only a failure on the character itself, or lack of
// memory, is returned.
int read_char_with_components(ZiFile& typeface, std::uint32_t character, const std::int32_t* components,
                              std::int16_t& count, ComponentArrays& a) {
  if (a.chars == nullptr) {
    a.chars = new (std::nothrow) ZiChar[kComponentCapacity];
    if (a.chars == nullptr) return 17;
    for (int i = 0; i < kComponentCapacity; ++i) zi_char_init(a.chars[i]);
  }
  if (a.x_offsets == nullptr && (a.x_offsets = new (std::nothrow) float[kComponentCapacity]()) == nullptr) return 17;
  if (a.y_offsets == nullptr && (a.y_offsets = new (std::nothrow) float[kComponentCapacity]()) == nullptr) return 17;
  if (a.selectors == nullptr && (a.selectors = new (std::nothrow) std::int16_t[kComponentCapacity]()) == nullptr)
    return 17;
  int n = count;
  if (n < 0 || components == nullptr) n = 0;
  if (n > kComponentCapacity - 1) n = kComponentCapacity - 1;
  for (int i = 0; i <= n; ++i) {
    a.selectors[i] = 0;
    std::uint32_t number = i == 0 ? character : static_cast<std::uint32_t>(components[i - 1]);
    int st = (i > 0 && components[i - 1] <= 0) || number == 0 ? zi_status::char_not_found
                                                              : zi_char_access(1, typeface, a.chars[i], number);
    if (st != 0) {
      if (i == 0) return st;
      count = 0;
      return 0;
    }
  }
  bool plain = false;
  if (n > 0) {
    const ZiChar& c0 = a.chars[0];
    // The components must use up the character's contours exactly: three contours and two
    // components of one contour each leave 1, and the character becomes plain.
    std::int32_t left = c0.contours.count;
    // Contours of the character (from each code-12 point); each is taken by
    // at most one component, so that two equal components find two places.
    std::vector<std::pair<std::int32_t, std::int32_t>> ranges;
    const std::int32_t n0 = std::min<std::int32_t>(c0.points.count, static_cast<std::int32_t>(c0.points.code.size()));
    for (std::int32_t p = 0; p < n0; ++p)
      if (c0.points.code[static_cast<std::size_t>(p)] == 12) {
        if (!ranges.empty()) ranges.back().second = p;
        ranges.push_back({p, n0});
      }
    std::vector<bool> used(ranges.size(), false);
    std::vector<std::int16_t> codes;
    std::vector<float> xs, ys;
    std::vector<std::size_t> origin;
    for (int i = 1; i <= n && !plain; ++i) {
      const ZiChar& ci = a.chars[i];
      left -= ci.contours.count;
      codes.clear(), xs.clear(), ys.clear(), origin.clear();
      // Gathers the contours not yet taken into one outline for afident; `origin` leads from a
      // place in it back to `ranges`. With contour 0 of three taken, origin is {1, 2}, so the
      // second gathered contour is number 2.
      for (std::size_t k = 0; k < ranges.size(); ++k) {
        if (used[k]) continue;
        origin.push_back(k);
        for (std::int32_t p = ranges[k].first; p < ranges[k].second; ++p) {
          codes.push_back(c0.points.code[static_cast<std::size_t>(p)]);
          xs.push_back(c0.points.x[static_cast<std::size_t>(p)]);
          ys.push_back(c0.points.y[static_cast<std::size_t>(p)]);
        }
      }
      const std::int32_t nr = static_cast<std::int32_t>(codes.size());
      const std::int32_t ni = ci.points.count;
      std::int32_t comp_contours = 0;
      for (std::int32_t p = 0; p < ni && p < static_cast<std::int32_t>(ci.points.code.size()); ++p)
        if (ci.points.code[static_cast<std::size_t>(p)] == 12) ++comp_contours;
      float ox = 0, oy = 0;
      std::int32_t* map = nullptr;
      std::uint32_t map_count = 0;
      const std::int16_t s = outline::afident(nr, codes.data(), xs.data(), ys.data(), ni, ci.points.code.data(),
                                              ci.points.x.data(), ci.points.y.data(), ox, oy, map, map_count);
      // afident measures from the outline with more contours to the other
      // (from the component when both have as many): the component's
      // displacement within the character is the negated offset, or the
      // offset itself when the component has as many contours as are left.
      const bool from_component = comp_contours >= static_cast<std::int32_t>(origin.size());
      // The map is read from the side the offset is measured from. From the component, entry k is
      // the 1-based number of the gathered contour that it matches; otherwise there is one entry
      // per gathered contour, and nonzero means taken.
      if (s == 0 && map != nullptr) {
        if (from_component) {
          for (std::int32_t k = 0; k < comp_contours; ++k)
            if (map[k] > 0 && static_cast<std::size_t>(map[k]) <= origin.size())
              used[origin[static_cast<std::size_t>(map[k] - 1)]] = true;
        } else {
          for (std::size_t k = 0; k < origin.size(); ++k)
            if (map[k] != 0) used[origin[k]] = true;
        }
      }
      std::free(map);
      if (s != 0) {
        plain = true;
        break;
      }
      // For a component drawn at 0 whose copy stands at 1300 among more contours, afident gives
      // -1300 and 1300 is kept.
      a.x_offsets[i] = from_component ? ox : -ox;
      a.y_offsets[i] = from_component ? oy : -oy;
    }
    // One unmatched component or a leftover contour gives up the whole composite, and the offsets
    // already found are cleared with it.
    if (plain || left != 0) {
      n = 0;
      for (int i = 0; i < kComponentCapacity; ++i) a.x_offsets[i] = a.y_offsets[i] = 0;
    }
  }
  count = static_cast<std::int16_t>(n);
  return 0;
}

int convert_glyph_tt(ComponentArrays& arrays, int count, float cto, float scale, ZiChar& work, ControlValueLists& cv,
                     const GlyphCodes& codes, bool editable, GlyphStore* store) {
  return convert_glyph(arrays, count, cto, scale, work, cv, codes, editable, false, store);
}

// The same path as convert_glyph_tt, but outlines go through prepare_tt_char_zb and get the side
// bearing of their on-curve points.
int convert_glyph_zbtt(ComponentArrays& arrays, int count, float cto, float scale, ZiChar& work,
                       ControlValueLists& cv, const GlyphCodes& codes, bool editable, GlyphStore* store) {
  return convert_glyph(arrays, count, cto, scale, work, cv, codes, editable, true, store);
}

}  // namespace orl::truetype
