/*
 * Moves one character between the job record and the stem library's own structures. Parameters are
 * set first, because the zones need the flags and grid steps; the zones in turn give the room for
 * the horizontal stem list. The outline is copied from the job's float and 16-bit arrays into
 * owned arrays, worked on there, and written back by the three store routines. Reference tables
 * are copied too, each with a centre and a half range derived from it.
 */
#include "stems/job_setup.h"

#include <algorithm>
#include <cmath>

#include "stems/array_batch.h"
#include "stems/point_routines.h"
#include "stems/stem_lists.h"
#include "stems/stem_utils.h"

namespace orl::stems {
namespace {

// A job field that was never filled reads as zero, so each caller gets the behaviour of a zero
// parameter and needs no null test.
template <class T>
T val(const T* p) {
  return p ? *p : T{};
}

void empty_zone_table(StemZoneTable& t) {
  release_array(t.zones);
  release_array(t.flags);
  t.count = 0;
  t.capacity = 0;
}

double grid_value(double v, double step) { return round_half_away(v / step) * step; }

// Borrowed addresses into the job's parameter storage; nothing here is released.
struct ReferenceTable {
  const float* first;
  const float* second;
  const int32_t* third;
  const int32_t* count;
};

bool reference_table(const HintJob& j, int32_t kind, ReferenceTable& t) {
  switch (kind) {
    case 1: t = {j.ysm, j.tys, j.yss, j.n_ysm}; return true;
    case 2: t = {j.xsm, j.txs, j.xss, j.n_xsm}; return true;
    case 3: t = {j.ycm, j.tyc, j.ycs, j.n_ycm}; return true;
    case 4: t = {j.xcm, j.txc, j.xcs, j.n_xcm}; return true;
    case 5: t = {j.slm, j.pts, j.sls, j.n_slm}; return true;
    case 6: t = {j.ybm, j.tyb, j.ybs, j.n_ybm}; return true;
    case 7: t = {j.xbm, j.txb, j.xbs, j.n_xbm}; return true;
    default: return false;
  }
}

}  // namespace

// Drops the pointers without releasing them, so it is for a record that owns no tables yet. It
// must come before the first stem_build_zones, which releases whatever the pointers hold.
void stem_clear_params(StemParams& p) {
  for (StemZoneTable* t : {&p.x_zones, &p.y_zones}) {
    t->count = 0;
    t->capacity = 0;
    t->zones = nullptr;
    t->flags = nullptr;
  }
}

int16_t stem_set_param_flags(const HintJob& job) {
  int32_t kind = val(job.ppa), fli = val(job.fli);
  int32_t f = 0;
  // Several flags can come from one kind: 14 gives kRecordWidths, kKinds12And14 and kSerifHeights,
  // while 11 gives kRecordWidths and kKind11.
  if (kind >= 11 && kind <= 14) {
    f |= sp::kRecordWidths;
    if (kind == 12 || kind == 14) f |= sp::kKinds12And14;
    if (kind == 11) f |= sp::kKind11;
    if (kind == 13 || kind == 14) f |= sp::kSerifHeights;
  } else if (kind == 21) {
    f |= sp::kKind21;
  } else if (kind == 22 || kind == 23) {
    f |= sp::kKinds22And23;
    if (kind == 23) f |= sp::kSerifHeights;
  } else if (kind >= 24 && kind <= 26) {
    // This is the sign bit once the word is cast to 16 bits. The flags value turns negative, but a
    // test with & 0x8000 still finds the bit.
    f |= 0x8000;
    if (kind >= 25) f |= sp::kSerifHeights;
  }
  if (val(job.psa) == 3) f |= sp::kSerifsRequested;
  // The value 11 asks for both rounding and kept side bearings; 10 gives the first alone and 1 the
  // second alone.
  if (fli == 10 || fli == 11) f |= sp::kRounding;
  if (fli == 11 || fli == 1) f |= sp::kKeepSideBearings;
  if (val(job.cgr) == 1) f |= sp::kOneGroup;
  return static_cast<int16_t>(f);
}

int16_t stem_set_params(StemParams& p, const HintJob& job) {
  p.flags = stem_set_param_flags(job);
  p.job_value = job.sgr ? job.sgr[0] : 0;
  p.straight_tolerance = val(job.pto);
  p.overlap_factor = 10.0;
  // The angles are in radians: 1 degree here and 89 degrees on the next line.
  p.cos1 = std::cos(0.01745329252);
  p.cos89 = std::cos(1.55334303428);
  // Zero turns off the size averaging in fit_round_dot, whose test is a strict less-than.
  p.value_d = val(job.uto) == 1.0f ? 0.0 : 100.0;
  p.value_a = val(job.pbm);
  p.value_b = val(job.psh);
  p.value_c = p.value_b / 5.0;
  p.x_resolution = val(job.grid_x);
  p.y_resolution = val(job.grid_y);
  p.em = val(job.body_size);
  p.y_limit = 0.22 * p.em;
  // Kind 26 works in plain units: with an em of 1000 the resolution becomes 1000 and the step 1.
  // This must stand after em is set and before the steps are derived.
  if (val(job.ppa) == 26) p.x_resolution = p.y_resolution = static_cast<int32_t>(p.em);
  // A resolution that is not positive has no grid: one unit a step.
  p.x_grid_step = p.x_resolution > 0 ? stem_round(p.em / p.x_resolution) : 1.0;
  p.y_grid_step = p.y_resolution > 0 ? stem_round(p.em / p.y_resolution) : 1.0;
  p.zone_reach = 300.0;
  return kStemOk;
}

// Fills the y zones in a fixed order: four from the typeface header, the extra ones from the
// typeface buffer, then the bottom and top heights. The flags and y_grid_step of p must already be
// set. Earlier tables are released first, so it can be called again.
int16_t stem_build_zones(StemParams& p, const HintJob& job, const uint8_t* typeface) {
  empty_zone_table(p.x_zones);
  StemZoneTable& t = p.y_zones;
  empty_zone_table(t);
  int32_t extra = 0;
  if ((p.flags & sp::kKinds22And23) && typeface) extra = std::max<int32_t>(0, peek_short(typeface + 148));
  int32_t tops = std::max<int32_t>(0, val(job.n_top_heights));
  int32_t bottoms = std::max<int32_t>(0, val(job.n_bottom_heights));
  if (!job.top_heights) tops = 0;
  if (!job.bottom_heights) bottoms = 0;
  // Each source adds at most its own number of zones, so the appends below cannot pass the end.
  int32_t cap = tops + bottoms + extra + 4;
  if (!ArrayBatch(cap)(t.zones, t.flags).ok()) return kStemNoMemory;
  t.capacity = cap;
  const int16_t* h = job.typeface_header;
  double descender = h ? h[62] : 0;
  // The descender zone lies below the baseline whichever sign the header uses.
  if (descender > 0) descender = -descender;
  const double header_zones[4] = {0.0, h ? double(h[59]) : 0.0, h ? double(h[61]) : 0.0, descender};
  const bool neutral = val(job.fhl) != 0;
  for (int k = 0; k < 4; ++k) t.zones[k].value = header_zones[k];
  t.flags[0] = zf::kBottom;
  // The neutral switch leaves zones 1 to 3 without a side of their own; a listed height that falls
  // on the same grid line can still add one.
  if (!neutral) {
    t.flags[1] = t.flags[2] = zf::kTop;
    t.flags[3] = zf::kBottom;
  }
  t.count = 4;
  for (int32_t k = 0; k < extra; ++k) t.zones[t.count++].value = peek_short(typeface + 150 + 2 * k);
  // The grid values must be ready before the heights are added, since heights are matched by them.
  for (int32_t k = 0; k < t.count; ++k) t.zones[k].grid = grid_value(t.zones[k].value, p.y_grid_step);
  auto add_heights = [&](const float* heights, int32_t n, int16_t flag) {
    // The bound is taken once, so heights of one list are not compared with each other, but the
    // top heights do see the zones added by the bottom heights.
    const int32_t before = t.count;
    for (int32_t i = 0; i < n; ++i) {
      double g = grid_value(heights[i], p.y_grid_step);
      int32_t z = 0;
      while (z < before && t.zones[z].grid != g) ++z;
      // A height on a known grid line only adds its side. With step 10 and a zone at 700, a top
      // height of 703 rounds to 700: the zone gains kTop and keeps the value 700. Comparing with
      // == works because both sides come from grid_value with the same step.
      if (z < before) {
        t.flags[z] |= flag;
      } else {
        t.zones[t.count] = {heights[i], g};
        t.flags[t.count++] = flag;
      }
    }
  };
  add_heights(job.bottom_heights, bottoms, zf::kBottom);
  add_heights(job.top_heights, tops, zf::kTop);
  return kStemOk;
}

int16_t stem_alloc_value_lists(StemValueList lists[7]) {
  for (int k = 0; k < 7; ++k)
    if (int16_t s = value_list_alloc(lists[k]); s != kStemOk) return s;
  return kStemOk;
}

int16_t stem_load_reference_list(StemLineList& l, const HintJob& job, int32_t kind) {
  ReferenceTable r;
  // An unknown kind is no error; the list is left as it was.
  if (!reference_table(job, kind, r)) return kStemOk;
  line_list_free(l);
  int32_t count = std::max<int32_t>(0, val(r.count));
  int32_t table_cap = std::max<int32_t>(0, val(job.list_capacity));
  int32_t cap = std::max(table_cap, count);
  l.count = count;
  // The first column has one entry more, so that the closing zero at index count fits even when
  // count equals the capacity.
  if (!alloc_array(l.first, cap + 1) || !alloc_array(l.second, cap) || !alloc_array(l.third, cap))
    return kStemNoMemory;
  l.capacity = cap;
  // The job's tables hold the common capacity of entries; a count beyond it
  // leaves the remaining entries zero.
  for (int32_t k = 0; k < table_cap; ++k) {
    if (r.first) l.first[k] = r.first[k];
    if (r.second) l.second[k] = r.second[k];
    if (r.third) l.third[k] = r.third[k];
  }
  // The loop copies the whole capacity, not just count entries. With capacity 20 and count 5, this
  // zero replaces the sixth width while the other columns keep their sixth value.
  l.first[count] = 0.0;
  return kStemOk;
}

int16_t stem_load_reference_lists(StemLineList lists[7], const HintJob& job) {
  for (int k = 0; k < 7; ++k)
    if (int16_t s = stem_load_reference_list(lists[k], job, k + 1); s != kStemOk) return s;
  return kStemOk;
}

// Sums a table up as one range. If the widths centre on 90 with half range 10 and the second
// column on 6 with half range 1, the pair is 90 and 17, reaching from 73 to 107.
void stem_reference_pair(StemReferencePair& pair, StemLineList& l, int16_t flags) {
  double c1, h1, c2, h2;
  centre_and_half_range(l.first, l.count, c1, h1);
  centre_and_half_range(l.second, l.count, c2, h2);
  pair.centre = c1;
  pair.half_range = h1 + c2 + h2;
  // For these kinds every entry takes the wide range, so width_in_grid_steps accepts more widths,
  // and the order of the entries decides which one wins.
  if (flags & (sp::kKind11 | sp::kKinds12And14))
    for (int32_t k = 0; k < l.count; ++k) l.second[k] = pair.half_range;
}

int16_t stem_build_reference_lists(StemParams& p, StemLineList lists[7], const HintJob& job) {
  if (int16_t s = stem_load_reference_lists(lists, job); s != kStemOk) return s;
  // The order must follow the kinds 1 to 7 of reference_table, because list k is loaded as kind k
  // + 1.
  StemReferencePair* pairs[7] = {&p.straight_y, &p.straight_x, &p.curved_y, &p.curved_x,
                                 &p.serif,      &p.mixed_y,    &p.mixed_x};
  for (int k = 0; k < 7; ++k) stem_reference_pair(*pairs[k], lists[k], p.flags);
  return kStemOk;
}

void stem_free_params(StemParams& p) {
  release_arrays(p.x_zones.zones, p.x_zones.flags, p.y_zones.zones, p.y_zones.flags);
}

namespace {

int16_t load_contours(StemOutline& o, const HintJob& job) {
  StemContourSet& c = o.contours;
  const int16_t* d = job.contour_directory;
  // The directory length is split over two words and counts 2 leading words plus 6 for each
  // contour: 0 and 20 give (20 - 2) / 6 = 3 contours. A null directory gives none.
  int32_t words = d ? d[0] * 2048 + d[1] : 0;
  int32_t n = std::max<int32_t>(0, (words - 2) / 6);
  c.contour_count = n;
  c.group_count = 0;
  if (!ArrayBatch(n)(c.group_last, c.contour_last, c.contour_flags, c.nesting, c.reserved).ok())
    return kStemNoMemory;
  int32_t last = -1;
  const bool by_count = (stem_option_word & 0x40) != 0;
  for (int32_t k = 0; k < n; ++k) {
    const int16_t* e = d + 6 * (k + 1);  // entry k + 1 at words 6c - 4 .. 6c + 1
    // Point counts become running last indexes: counts 12 and 8 give 11 and 19.
    last += e[1];
    c.contour_last[k] = last;
    c.reserved[k] = e[0];
    c.nesting[k] = e[-1];
    int16_t f;
    // With the option bit only nesting 0 is filled; without it odd nesting is a hole. A contour at
    // nesting 2 is therefore a hole in the first mode and filled in the second.
    if (by_count)
      f = e[-1] == 0 ? cf::kFilled : cf::kHole;
    else
      f = (e[-1] % 2 != 0) ? cf::kHole : cf::kFilled;
    int16_t orient = e[-2];
    f |= orient == 0 ? cf::kOpen : (orient < 0 ? cf::kNegative : cf::kPositive);
    c.contour_flags[k] = f;
  }
  return kStemOk;
}

// The slot h[2] holds an offset for the fields after it. With 3 there, the point count is read
// from h[7] and the set width from h[8], the same slots that stem_store_header writes.
void load_header(StemOutline& o, const float* h) {
  int32_t m = static_cast<int32_t>(h[2]);
  o.char_number = static_cast<int32_t>(h[3]);
  o.header_word = static_cast<int16_t>(h[m + 3]);
  o.scale_divisor = static_cast<int16_t>(h[m + 13]);
  o.point_count = static_cast<int32_t>(h[m + 4]);
  double* d[8] = {&o.set_width, &o.left_side_bearing, &o.extent, &o.right_side_bearing,
                  &o.x_min,     &o.x_max,             &o.y_min,  &o.y_max};
  for (int k = 0; k < 8; ++k) *d[k] = h[m + 5 + k];
}

}  // namespace

// The header must be read before the points, as it gives their number. A failure part way returns
// at once and leaves the arrays allocated so far in the outline.
int16_t stem_load_outline(StemOutline& o, const HintJob& job) {
  if (int16_t s = load_contours(o, job); s != kStemOk) return s;
  if (!job.char_header) return kStemBadPointCode;
  load_header(o, job.char_header);
  StemPointSet& p = o.points;
  const int32_t n = std::max<int32_t>(0, o.point_count);
  p.count = n;
  p.second_count = n;
  if (!ArrayBatch(n)(p.x, p.y).ok()) return kStemNoMemory;
  for (int32_t k = 0; k < n; ++k) {
    p.x[k] = job.x[k];
    p.y[k] = job.y[k];
  }
  if (!ArrayBatch(n)(p.flags, p.linked, p.second).ok()) return kStemNoMemory;
  p.capacity = n;
  for (int32_t k = 0; k < n; ++k) {
    switch (job.point_codes[k]) {
      case 12: p.flags[k] = pf::kStart; break;
      case 13: p.flags[k] = pf::kCorner; break;
      case 14: p.flags[k] = pf::kCurve; break;
      case 15: p.flags[k] = pf::kTangent; break;
      default: return kStemBadPointCode;
    }
  }
  // A directory whose contours run past the points would send every pass out
  // of the arrays: it is refused like a bad point code.
  const StemContourSet& c = o.contours;
  for (int32_t k = 0; k < c.contour_count; ++k) {
    int32_t first = k == 0 ? 0 : c.contour_last[k - 1] + 1;
    // An empty contour passes, its last index being first - 1; a negative count does not. With 20
    // points, last indexes 11 and 19 are accepted and 11 and 20 refused.
    if (c.contour_last[k] < first - 1 || c.contour_last[k] >= n) return kStemBadPointCode;
  }
  return kStemOk;
}

int16_t stem_alloc_stem_lists(const StemLineCounts& counts, StemList& vertical, StemList& horizontal,
                              StemList& x_extrema, StemList& y_extrema, const StemParams& p) {
  if (int16_t s = stem_list_alloc(vertical, counts.vertical); s != kStemOk) return s;
  // Horizontal stems get one more place for each y zone, so the zones must be built before this
  // call.
  if (int16_t s = stem_list_alloc(horizontal, counts.horizontal + p.y_zones.count); s != kStemOk) return s;
  if (int16_t s = stem_list_alloc(x_extrema, counts.x_extrema); s != kStemOk) return s;
  return stem_list_alloc(y_extrema, counts.y_extrema);
}

void stem_store_header(const StemOutline& o, const HintJob& job) {
  float* h = job.char_header;
  h[3] = static_cast<float>(o.char_number);
  h[6] = o.header_word;
  h[7] = static_cast<float>(o.point_count);
  const double d[8] = {o.set_width, o.left_side_bearing, o.extent, o.right_side_bearing,
                       o.x_min,     o.x_max,             o.y_min,  o.y_max};
  for (int k = 0; k < 8; ++k) h[8 + k] = static_cast<float>(d[k]);
  h[16] = o.scale_divisor;
}

// Turns last indexes back into counts: 11 and 21 give 12 and 10. The length words at the front are
// not written, so the number of contours must still be the one loaded.
void stem_store_contours(const StemOutline& o, const HintJob& job) {
  const StemContourSet& c = o.contours;
  int16_t* d = job.contour_directory;
  int32_t prev = -1;
  for (int32_t k = 0; k < c.contour_count; ++k) {
    int16_t* e = d + 6 * (k + 1);
    e[1] = static_cast<int16_t>(c.contour_last[k] - prev);
    e[0] = c.reserved[k];
    e[-1] = c.nesting[k];
    // Anything not marked negative is written as 1, open contours included.
    e[-2] = (c.contour_flags[k] & cf::kNegative) ? -1 : 1;
    prev = c.contour_last[k];
  }
}

// The job's arrays need room for p.count points, which may exceed the number loaded if points were
// inserted.
void stem_store_points(const StemOutline& o, const HintJob& job) {
  const StemPointSet& p = o.points;
  for (int32_t k = 0; k < p.count; ++k) {
    // Flags that give code 0 leave the old code in the slot; the coordinates are written either
    // way.
    if (int16_t code = point_code_of(p.flags[k])) job.point_codes[k] = code;
    job.x[k] = static_cast<float>(p.x[k]);
    job.y[k] = static_cast<float>(p.y[k]);
  }
}

void stem_free_outline(StemOutline& o) {
  StemPointSet& p = o.points;
  release_arrays(p.x, p.y, p.flags, p.linked, p.second);
  p.second_count = 0;
  StemContourSet& c = o.contours;
  release_arrays(c.contour_last, c.contour_flags, c.nesting, c.reserved, c.group_last);
}

}  // namespace orl::stems
