/*
 * Turns a typeface's stem and height lists into control values in the units of the target font, in
 * a plain or an editable-source layout. The standard stem widths are worked out first from the
 * hints of the characters named in a layout table, and the caller passes them on to either layout
 * builder. Hint entries name a stem by its index in the typeface's list, so both builders keep the
 * stems in that order. The work character is scratch space that the next character read
 * overwrites. Scaled values go through one rounding and clamping routine.
 */
#include "truetype/hinting/control_values.h"

#include <array>
#include <cstdio>
#include <new>
#include <vector>

#include "fontfiles/fortran_style.h"
#include "truetype/hinting/glyph_class.h"

namespace orl::truetype {

namespace {

// Also returned for a list too long for its 16-bit count, not only when an allocation fails.
constexpr int kNoMemory = 17;

// The number in `column` of layout row `row`; false when the row has none.
bool row_number(const ChaTable& t, int column, std::int32_t row, std::int32_t& out) {
  if (column < 0) return false;
  std::int16_t count = 0;
  // The buffer has to match the column's width: type 1 is read into 16 bits, the rest into 32.
  if (ChaGetKeyType(t, column) == 1) {
    std::int16_t v = 0;
    ChaLookup(t, 0, column, &row, &count, &v, 1);
    if (count < 1) return false;
    out = v;
    return true;
  }
  // Column 0 is read as 32 bits even when its type is not 2; another column of a different type
  // gives no number.
  if (ChaGetKeyType(t, column) != 2 && column != 0) return false;
  std::int32_t v = 0;
  ChaLookup(t, 0, column, &row, &count, &v, 1);
  if (count < 1) return false;
  out = v;
  return true;
}

// Reads the character of layout row `row` (its number in `key_column`)
// into `work`; false when the row has no number or the character cannot be
// read.
bool read_row_char(ZiFile& f, ZiChar& work, const ChaTable& t, int key_column, std::int32_t row) {
  std::int32_t number = 0;
  // Negative numbers are refused before the cast, which would turn them into huge codes.
  if (!row_number(t, key_column, row, number) || number < 0) return false;
  std::uint32_t code = static_cast<std::uint32_t>(number);
  return zi_char_access(1, f, work, code) == 0;
}

// Kinds count from 1, the lists from 0. Without hints the count is 0, so callers' loops never
// reach stem_field, which needs hints.
int list_count(const ZiChar& c, int kind) { return c.hints ? (*c.hints)[kind - 1].count : 0; }
// Third 16-bit field of entry e of a kind's list (its stem index).
int stem_field(const ZiChar& c, int kind, int e) {
  const ZiHintList& l = (*c.hints)[kind - 1];
  // entry_size is in bytes, the entries are 16-bit words. With a size of 6, entry 2 has its stem
  // index at 2 * 3 + 2 = 8. Short entries and positions past the end give -1, which callers skip.
  const int words = l.entry_size / 2;
  if (words < 3) return -1;
  const std::size_t at = static_cast<std::size_t>(e * words + 2);
  return at < l.entries.size() ? l.entries[at] : -1;
}

int grow(ZiValuePairs& l, int n) {
  if (n <= 0) return 0;
  // The lists keep their count in a signed 16-bit field.
  if (n > 32767) return kNoMemory;
  return zi_pairs_grow(l, static_cast<std::uint32_t>(n)) == 0 ? 0 : kNoMemory;
}

std::int16_t scaled(float scale, int value) { return control_value(static_cast<double>(scale * static_cast<float>(value))); }

}  // namespace

std::int16_t control_value(double v) {
  const int r = ftn::nint(v);
  // The test is made on the int, before narrowing could wrap it: 40000 becomes 32767, not -25536.
  if (r > 32767 || r < -32768) {
    const int c = r > 32767 ? 32767 : -32768;
    std::printf("Control value %d out of range, %d used.\n", r, c);
    return static_cast<std::int16_t>(c);
  }
  return static_cast<std::int16_t>(r);
}

PlainTrailer plain_trailer(const ControlValueLists& cv) {
  PlainTrailer t;
  const ZiValuePairs& s = cv_stems(cv);
  // The trailer starts right behind the counted stems: with 12 stems it is entries 12 to 15. Each
  // entry is checked against the storage, since the count does not cover it.
  const int n = s.count < 0 ? 0 : s.count;
  auto has = [&](int i) { return i < s.capacity && static_cast<std::size_t>(i) < s.first.size() && i < static_cast<int>(s.second.size()); };
  if (has(n)) { t.y_single_width = s.first[n]; t.y_cut_in = s.second[n]; }
  if (has(n + 1)) { t.x_single_width = s.first[n + 1]; t.x_cut_in = s.second[n + 1]; }
  if (has(n + 2)) t.y_min_distance = s.first[n + 2];
  if (has(n + 3)) t.x_min_distance = s.first[n + 3];
  return t;
}

int find_standard_stems(ZiFile& typeface, ZiChar& work, const ChaTable& layout, int index_key, int key_column,
                        int statclass_column, int& y_stem, int& x_stem) try {
  (void)index_key;  // rows are addressed by their index
  y_stem = 0;
  x_stem = 0;
  if (statclass_column <= 0 || !typeface.pairs) return 0;
  const ZiValuePairs& stems = typeface.pairs->fort;
  const int n = stems.count;
  if (n <= 0) return 0;
  std::vector<std::int32_t> wy(static_cast<std::size_t>(n), 0), wx(static_cast<std::size_t>(n), 0);
  const std::int32_t rows = ChaGetNoOfEntries(layout);
  for (std::int32_t row = 0; row < rows; ++row) {
    std::int32_t w = 0;
    if (!row_number(layout, statclass_column, row, w) || w <= 0) continue;
    if (!read_row_char(typeface, work, layout, key_column, row)) continue;
    if (!work.hints) continue;
    for (int e = 0; e < list_count(work, RELHORIZLINE); ++e) {
      const int s = stem_field(work, RELHORIZLINE, e);
      // The weight is added per hint entry, so a character with two entries on one stem adds it
      // twice.
      if (s >= 0 && s < n) wy[static_cast<std::size_t>(s)] += w;
    }
    for (int e = 0; e < list_count(work, RELVERTLINE); ++e) {
      const int s = stem_field(work, RELVERTLINE, e);
      if (s >= 0 && s < n) wx[static_cast<std::size_t>(s)] += w;
    }
  }
  auto winner = [&](const std::vector<std::int32_t>& w) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < w.size(); ++i)
      if (w[i] > w[best]) best = i;
    // Equal weights go to the lower index: 5, 9, 9 picks stem 1. If nothing was weighed, the width
    // is 0.
    return w[best] > 0 ? static_cast<int>(stems.first[best]) : 0;
  };
  y_stem = winner(wy);
  x_stem = winner(wx);
  return 0;
} catch (const std::bad_alloc&) {
  return kNoMemory;
}

int make_plain_control_values(const ZiPairsBlock& typeface_lists, float scale, int y_stem, int x_stem, int y_cut_in,
                              int x_cut_in, int y_min_distance, int x_min_distance, ControlValueLists& out) {
  const ZiValuePairs& ss = typeface_lists.fort;
  const ZiValuePairs& sh = typeface_lists.fogl;
  const int ns = ss.count < 0 ? 0 : ss.count;
  const int nh = sh.count < 0 ? 0 : sh.count;
  ZiValuePairs& ds = cv_stems(out);
  ZiValuePairs& dh = cv_heights(out);
  // Four entries more than the count are reserved, for the trailer that plain_trailer reads.
  if (grow(ds, ns + 4) || grow(dh, nh)) return kNoMemory;
  ds.count = static_cast<std::int16_t>(ns);
  for (int i = 0; i < ns; ++i) {
    ds.first[i] = scaled(scale, ss.first[i]);
    ds.second[i] = ss.second[i];
  }
  ds.first[ns] = scaled(scale, y_stem);
  ds.second[ns] = ftn::to_word(y_cut_in);
  ds.first[ns + 1] = scaled(scale, x_stem);
  ds.second[ns + 1] = ftn::to_word(x_cut_in);
  // Minimum distances and cut-ins are stored unscaled, so the caller gives them in target units.
  ds.first[ns + 2] = ftn::to_word(y_min_distance);
  ds.second[ns + 2] = 0;
  ds.first[ns + 3] = ftn::to_word(x_min_distance);
  ds.second[ns + 3] = 0;
  dh.count = static_cast<std::int16_t>(nh);
  for (int i = 0; i < nh; ++i) {
    dh.first[i] = scaled(scale, sh.first[i]);
    dh.second[i] = sh.second[i];
  }
  return 0;
}

// A block takes eight entries, two for each of the four counter tables, so class 3 fills 16 to 23.
int source_class_block(int glyph_class) {
  switch (glyph_class) {
    case 2: return 3;
    case 3: return 16;
    case 4: return 32;
    case 1: return 45;
    default: return -1;
  }
}

int make_source_control_values(ZiFile& typeface, ZiChar& work, float scale, int y_stem, int x_stem,
                               const ChaTable& layout, int index_key, int unicode_column, int key_column,
                               ControlValueLists& out) try {
  (void)index_key;
  static const ZiValuePairs kEmpty;
  const ZiValuePairs& ts = typeface.pairs ? typeface.pairs->fort : kEmpty;
  const ZiValuePairs& th = typeface.pairs ? typeface.pairs->fogl : kEmpty;
  const int n = ts.count < 0 ? 0 : ts.count;
  ZiValuePairs& ds = cv_stems(out);
  ZiValuePairs& dh = cv_heights(out);
  if (grow(ds, n + 92) || grow(dh, 28)) return kNoMemory;
  // Slots not filled below keep value 0 and stem index -1.
  for (int i = 0; i < n + 92; ++i) { ds.first[i] = 0; ds.second[i] = -1; }
  for (int i = 0; i < 28; ++i) { dh.first[i] = 0; dh.second[i] = -1; }

  // Counters per table (X straight, X round, Y straight, Y round), class
  // 0..4 and typeface stem.
  enum { kXStraight, kXRound, kYStraight, kYRound };
  std::array<std::vector<std::int32_t>, 4> counts;
  for (auto& c : counts) c.assign(static_cast<std::size_t>(5 * (n > 0 ? n : 1)), 0);
  auto counter = [&](int table, int cls, int stem) -> std::int32_t& {
    return counts[static_cast<std::size_t>(table)][static_cast<std::size_t>(cls * n + stem)];
  };
  const std::int32_t rows = ChaGetNoOfEntries(layout);
  for (std::int32_t row = 0; row < rows && n > 0; ++row) {
    std::int32_t uni = 0;
    if (!row_number(layout, unicode_column, row, uni) || uni <= 0) continue;
    if (!read_row_char(typeface, work, layout, key_column, row) || !work.hints) continue;
    const int cls = glyph_class(static_cast<std::uint32_t>(uni));
    // Vertical kinds feed the X tables and horizontal ones the Y tables; curves and counters share
    // the round table.
    const struct { int kind, table; } sources[] = {
        {RELVERTLINE, kXStraight}, {RELVERTCURVE, kXRound}, {VERTCOUNTER, kXRound},
        {RELHORIZLINE, kYStraight}, {RELHORCURVE, kYRound}, {HORCOUNTER, kYRound}};
    for (const auto& src : sources)
      for (int e = 0; e < list_count(work, src.kind); ++e) {
        const int s = stem_field(work, src.kind, e);
        if (s >= 0 && s < n) ++counter(src.table, cls, s);
      }
  }
  for (int cls = 1; cls <= 4 && n > 0; ++cls) {
    const int block = source_class_block(cls);
    for (int table = 0; table < 4; ++table) {
      int m = 0, a = 0;
      for (int s = 0; s < n; ++s) {
        // The strict comparison leaves a tie with the lower stem index.
        if (counter(table, cls, s) > counter(table, cls, m)) {
          if (counter(table, cls, m) >= counter(table, cls, a)) a = m;
          m = s;
        }
      }
      // Class 3 in the Y straight table (2) gives 16 + 2 * 2 = 20, with the alternate at 21.
      const int pos = block + 2 * table;
      if (counter(table, cls, m) > 0) {
        ds.first[pos] = scaled(scale, ts.first[m]);
        ds.second[pos] = static_cast<std::int16_t>(m);
      }
      if (a != m && counter(table, cls, a) > 0) {
        ds.first[pos + 1] = scaled(scale, ts.first[a]);
        ds.second[pos + 1] = static_cast<std::int16_t>(a);
      }
    }
  }
  ds.first[1] = scaled(scale, x_stem);
  ds.first[2] = scaled(scale, y_stem);
  // Slot 0 takes the smaller standard stem, so slots 1 and 2 must be set first.
  ds.first[0] = ds.first[1] < ds.first[2] ? ds.first[1] : ds.first[2];
  for (int i = 0; i < n; ++i) {
    ds.first[92 + i] = scaled(scale, ts.first[i]);
    ds.second[92 + i] = static_cast<std::int16_t>(i);
  }
  // Here the count covers all slots; typeface stem i sits at 92 + i.
  ds.count = static_cast<std::int16_t>(n + 92);

  // Heights: the typeface's four heights and the extremes of the key
  // characters.
  auto height = [&](int i) { return i < th.count ? static_cast<int>(th.first[i]) : 0; };
  struct Extremes { bool ok = false; float ymin = 0, ymax = 0; };
  auto key_char = [&](std::uint32_t number) {
    Extremes e;
    std::uint32_t code = number;
    // The extremes are copied out because the next key character overwrites work.
    if (zi_char_access(1, typeface, work, code) == 0) { e.ok = true; e.ymin = work.ymin; e.ymax = work.ymax; }
    return e;
  };
  auto round_product = [&](float v) { return control_value(static_cast<double>(v * scale)); };
  const Extremes c115 = key_char(115), c505 = key_char(505), c510 = key_char(510), c315 = key_char(315),
                 c307 = key_char(307);
  // Clamped again, since the difference of two 16-bit values can leave the range.
  auto set = [&](int i, int v, int kind) { dh.first[i] = control_value(v); dh.second[i] = static_cast<std::int16_t>(kind); };
  set(2, scaled(scale, height(0)), 0);
  // Overshoots are stored relative to the slot before them, which must be set first: a height of
  // 1400 and a top of 1420 give 20.
  if (c115.ok) set(3, round_product(c115.ymax) - dh.first[2], -1);
  if (c505.ok) set(4, round_product(c505.ymax), -1);
  if (c510.ok) set(5, round_product(c510.ymax) - dh.first[4], -1);
  set(6, scaled(scale, height(1)), 1);
  if (c315.ok) set(7, round_product(c315.ymax) - dh.first[6], -1);
  set(8, scaled(scale, height(2)), 2);
  if (c115.ok) set(9, round_product(c115.ymin) - dh.first[8], -1);
  set(10, dh.first[8], 2);
  if (c315.ok) set(11, round_product(c315.ymin) - dh.first[10], -1);
  set(12, dh.first[8], 2);
  if (c510.ok) set(13, round_product(c510.ymin) - dh.first[12], -1);
  set(14, scaled(scale, height(3)), 3);
  if (c307.ok) {
    // Only an overshoot below the descender height counts: -410 against -400 gives -10, while -395
    // gives 0.
    const int d = round_product(c307.ymin) - dh.first[14];
    set(15, d < 0 ? d : 0, -1);
  }
  // The count is fixed; slots that were not set stay at 0 and -1.
  dh.count = 28;
  return 0;
} catch (const std::bad_alloc&) {
  return kNoMemory;
}

}  // namespace orl::truetype
