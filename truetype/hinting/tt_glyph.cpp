/*
 * Turns a ZI character into a TrueType glyph record in two stages. prepare_tt_char or
 * prepare_tt_char_zb converts the curves into a destination character with whole-unit points, new
 * contour ends and renumbered hints. encode_tt_glyph then takes that character, builds its
 * instructions or hint text, fills the record and has write_simple_glyph produce the bytes. In
 * between, each contour still carries a closing point, which is written in place of the contour's
 * first point. The record's box and the glyph header both come from placement, so they agree.
 */
#include "truetype/hinting/tt_glyph.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "fontfiles/fortran_style.h"
#include "import/sfnt/sfnt_file.h"
#include "outline/curves_tt.h"
#include "truetype/hinting/glyph_program.h"
#include "truetype/hinting/hint_analysis.h"
#include "truetype/hinting/hint_text.h"
#include "truetype/hinting/remap_hint_lists.h"

namespace orl::truetype {

namespace {

// Also the value by which prepare recognises a failed allocation in remap_hint_lists, so the two
// must stay equal.
constexpr int kNoMemory = 17;
// Whole-unit coordinates stay within this range so that every delta fits
// the 16-bit fields of the glyph format.
constexpr float kCoordLimit = 16383.0f;

// The stated count is held to the shortest of the three arrays, so the converters stay within
// them: a count of 12 with 10 x values gives 10, and a negative count gives 0.
int source_points(const ZiChar& c) {
  const int n = c.points.count;
  const int cap = static_cast<int>(std::min({c.points.code.size(), c.points.x.size(), c.points.y.size()}));
  return n < 0 ? 0 : (n > cap ? cap : n);
}

// The source contour ends, cut to the points present.
std::vector<std::int32_t> source_ends(const ZiChar& c, int n) {
  std::vector<std::int32_t> ends;
  const int count = std::min<int>(c.contours.count, static_cast<int>(c.contours.last.size()));
  for (int k = 0; k < count; ++k) ends.push_back(c.contours.last[static_cast<std::size_t>(k)]);
  (void)n;
  return ends;
}

// The shared body of both prepare functions; they differ only in `convert`, which fills dst's
// point arrays, the source index of each new point and the count. The old hints of dst are
// released first, and a failure can leave dst partly changed. Returns 0, kNoMemory or the
// converter's own status.
template <class Convert>
int prepare(const ZiChar& src, float scale, ZiChar& dst, std::vector<std::uint32_t>& table, Convert convert) try {
  zi_hints_free(dst.hints);
  const int n = source_points(src);
  // Conversion can add points, so ten are allowed for each source point, and at least one so that
  // the arrays are not empty. The converter is told this capacity.
  const int cap = std::max(1, 10 * n);
  if (zi_points_grow(dst.points, static_cast<std::uint32_t>(cap)) != 0) return kNoMemory;
  std::vector<std::int32_t> source(static_cast<std::size_t>(cap), -1);
  // The table maps each new point to its source point; a -1 left in `source` becomes 0xFFFFFFFF
  // here, meaning no source point.
  table.assign(static_cast<std::size_t>(cap), 0xFFFFFFFFu);
  std::vector<std::int32_t> ends = source_ends(src, n);
  const std::int32_t contours = static_cast<std::int32_t>(ends.size());
  // Gives the converter a readable element when there are no contours; `contours` was taken before
  // this and stays 0.
  if (ends.empty()) ends.push_back(0);
  std::int32_t count = 0;
  const int st = convert(n, contours, ends.data(), source.data(), count, cap);
  // The count is forced into 0..cap before it is used as an index, and the table is filled before
  // the status is tested, so the caller gets it on a converter error too.
  if (count < 0) count = 0;
  if (count > cap) count = cap;
  for (int d = 0; d < count; ++d) table[static_cast<std::size_t>(d)] = static_cast<std::uint32_t>(source[static_cast<std::size_t>(d)]);
  table.resize(static_cast<std::size_t>(count));
  if (st != 0) return st;
  // Whole units; the box over the rounded points.
  float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  for (int d = 0; d < count; ++d) {
    const float x = static_cast<float>(ftn::nint(dst.points.x[static_cast<std::size_t>(d)]));
    const float y = static_cast<float>(ftn::nint(dst.points.y[static_cast<std::size_t>(d)]));
    dst.points.x[static_cast<std::size_t>(d)] = x;
    dst.points.y[static_cast<std::size_t>(d)] = y;
    // The first point seeds the box, so an outline that lies wholly above or left of the origin
    // does not get 0 pulled into its box.
    if (d == 0 || x < xmin) xmin = x;
    if (d == 0 || x > xmax) xmax = x;
    if (d == 0 || y < ymin) ymin = y;
    if (d == 0 || y > ymax) ymax = y;
  }
  // Contours split at code-12 points.
  if (zi_contours_grow(dst.contours, static_cast<std::uint32_t>(std::max(1, contours))) != 0) return kNoMemory;
  dst.contours.count = 0;
  auto end_contour = [&](int last) {
    if (static_cast<std::uint32_t>(dst.contours.count) >= dst.contours.capacity &&
        zi_contours_grow(dst.contours, dst.contours.capacity + 8) != 0)
      return false;
    dst.contours.last[static_cast<std::size_t>(dst.contours.count++)] = last;
    return true;
  };
  // A start at point d ends the previous contour at d - 1; point 0 has no predecessor, so the loop
  // begins at 1. Starts at 0, 5 and 9 with 12 points give the ends 4, 8 and 11.
  for (int d = 1; d < count; ++d)
    if (dst.points.code[static_cast<std::size_t>(d)] == 12 && !end_contour(d - 1)) return kNoMemory;
  // The last contour has no start after it and is closed here. A single point forms no contour,
  // matching the total >= 2 tests in the writers below.
  if (count >= 2 && !end_contour(count - 1)) return kNoMemory;
  // Hints refer to points by number, and conversion has changed the numbering, so the lists are
  // rebuilt through the table.
  if (src.hints) {
    const int r = remap_hint_lists(*src.hints, dst.hints, count, table.data());
    if (r == kNoMemory) return kNoMemory;
  }
  dst.code = src.code;
  dst.scale = 1;
  dst.points.count = count;
  dst.point_count = count;
  // The metrics absorb the source's own scale as well as the requested one, which goes with
  // dst.scale being set to 1.
  const float factor = static_cast<float>(src.scale) * scale;
  dst.advance = static_cast<float>(ftn::nint(factor * src.advance));
  dst.lsb = static_cast<float>(ftn::nint(factor * src.lsb));
  dst.extent = static_cast<float>(ftn::nint(xmax - xmin));
  // Taken from the rounded values so that the three parts add up exactly: advance 600, lsb 50 and
  // extent 480 leave 70.
  dst.rsb = dst.advance - dst.lsb - dst.extent;
  dst.xmin = xmin;
  dst.xmax = xmax;
  dst.ymin = ymin;
  dst.ymax = ymax;
  return 0;
} catch (const std::bad_alloc&) {
  return kNoMemory;
}

// Horizontal placement of a prepared outline: it moves by lsb - x0, x0
// being the smallest x of its on-curve points, so that the outline keeps
// the source's side bearing. The box of all points (control points
// included) then starts at `left`, which the glyph's header and its
// metrics take as xMin and left side bearing. Where no control point lies
// left of the on-curve points this is the plain shift of the box to the
// side bearing.
struct Placement {
  int shift = 0;  // added to every rounded x
  int left = 0;   // xMin after the shift
  int right = 0;  // xMax after the shift
};
// With lsb 50, smallest on-curve x 10 and a box from 4 to 500, the shift is 40 and the box becomes
// 44 to 540: the curve starts at 50 while a control point reaches 44.
Placement placement(const ZiChar& ch) {
  const int lsb = ftn::nint(ch.lsb), xmin = ftn::nint(ch.xmin), xmax = ftn::nint(ch.xmax);
  int on_min = xmin;
  bool any = false;
  for (int i = 0; i < ch.points.count && static_cast<std::size_t>(i) < ch.points.x.size(); ++i) {
    // The low four bits hold the point kind, and 14 is a control point. If there are no others,
    // on_min stays at the box's xmin.
    if ((ch.points.code[static_cast<std::size_t>(i)] & 15) == 14) continue;
    const int x = ftn::nint(ch.points.x[static_cast<std::size_t>(i)]);
    if (!any || x < on_min) on_min = x;
    any = true;
  }
  Placement p;
  p.shift = lsb - on_min;
  p.left = xmin + p.shift;
  p.right = xmax + p.shift;
  return p;
}

// Contours that hold at least one point besides their closing point; a
// contour of a closing point alone has no TrueType point and is left out
// of the record (the numbering of the other points does not change).
std::vector<int> written_contours(const ZiChar& ch) {
  std::vector<int> kept;
  for (int k = 0; k < ch.contours.count; ++k) {
    // A contour starts one past the previous end. With ends 4, 5 and 9 the middle contour is point
    // 5 alone, so contours 0 and 2 are kept.
    const int s = k == 0 ? 0 : ch.contours.last[static_cast<std::size_t>(k - 1)] + 1;
    if (ch.contours.last[static_cast<std::size_t>(k)] > s) kept.push_back(k);
  }
  return kept;
}

// Big-endian, as the glyph format requires; negative values go out in two's complement, -2 as FF
// FE.
void put16(std::vector<std::uint8_t>& o, int v) {
  const auto u = static_cast<std::uint16_t>(v);
  o.push_back(static_cast<std::uint8_t>(u >> 8));
  o.push_back(static_cast<std::uint8_t>(u));
}

}  // namespace

int prepare_tt_char(const ZiChar& source, float cto, float scale, ZiChar& dest, std::vector<std::uint32_t>& table) {
  const int n = source_points(source);
  // One block holds six work arrays of `stride` floats each, passed below as wp, wp + stride and
  // so on; a minimum of 1 keeps it from being empty.
  std::vector<float> w(static_cast<std::size_t>(6 * std::max(1, n)));
  float* wp = w.data();
  const std::size_t stride = static_cast<std::size_t>(std::max(1, n));
  // The lambda must fetch dest's data pointers when it is called, not before: prepare grows those
  // arrays first, which can move them.
  return prepare(source, scale, dest, table,
                 [&](std::int32_t count, std::int32_t contours, const std::int32_t* ends, std::int32_t* src_idx,
                     std::int32_t& out, std::int32_t cap) {
                   const std::int32_t mode = 2;
                   return outline::convert_curves_tt(source.points.code.data(), source.points.x.data(),
                                                     source.points.y.data(), count, contours, ends, wp,
                                                     wp + stride, wp + 2 * stride, wp + 3 * stride,
                                                     wp + 4 * stride, wp + 5 * stride, scale, cto,
                                                     dest.points.code.data(), dest.points.x.data(),
                                                     dest.points.y.data(), src_idx, out, cap, mode);
                 });
}

// Same steps as prepare_tt_char, but convert_curves_zbtt needs no work arrays.
int prepare_tt_char_zb(const ZiChar& source, float cto, float scale, ZiChar& dest,
                       std::vector<std::uint32_t>& table) {
  return prepare(source, scale, dest, table,
                 [&](std::int32_t count, std::int32_t contours, const std::int32_t* ends, std::int32_t* src_idx,
                     std::int32_t& out, std::int32_t cap) {
                   std::int32_t mode = 0;
                   return outline::convert_curves_zbtt(source.points.code.data(), source.points.x.data(),
                                                       source.points.y.data(), count, contours, ends, scale, cto,
                                                       dest.points.code.data(), dest.points.x.data(),
                                                       dest.points.y.data(), src_idx, out, cap, mode);
                 });
}

// Writes the header, contour ends, instructions, flags, x deltas and y deltas, in that order. A
// character without a contour to write returns 0 with `out` empty, and each failure also leaves it
// empty, since the value checks come before the first byte.
int write_simple_glyph(const ZiChar& ch, const std::vector<std::uint8_t>& instructions,
                       std::vector<std::uint8_t>& out) try {
  out.clear();
  const int total = ch.points.count;
  const int c = total >= 2 ? ch.contours.count : 0;
  if (c <= 0) return 0;
  // The point arithmetic below relies on the contours covering all points, so the last one has to
  // end at the last point.
  if (!tt_contours_valid(ch) || ch.contours.last[static_cast<std::size_t>(c - 1)] != total - 1) return kTtBadValue;
  const int p = total - c;
  const std::vector<int> kept = written_contours(ch);
  if (kept.empty()) return 0;
  const Placement place = placement(ch);
  const int ymin = ftn::nint(ch.ymin), ymax = ftn::nint(ch.ymax);
  for (int i = 0; i < total; ++i)
    if (std::fabs(ch.points.x[static_cast<std::size_t>(i)]) > kCoordLimit ||
        std::fabs(ch.points.y[static_cast<std::size_t>(i)]) > kCoordLimit)
      return kTtBadValue;
  // Coordinates are written shifted, so the moved box is tested as well. Within 16383 either way,
  // two points differ by at most 32766, which fits a signed 16-bit delta.
  if (std::abs(place.left) > kCoordLimit || std::abs(place.right) > kCoordLimit) return kTtBadValue;
  out.reserve(static_cast<std::size_t>(2 * c + 5 * p + static_cast<int>(instructions.size()) + 13));
  put16(out, static_cast<int>(kept.size()));
  put16(out, place.left);
  put16(out, ymin);
  put16(out, place.right);
  put16(out, ymax);
  // Each contour up to and including k gives up one point, hence - k - 1: ends 4 and 9 become 3
  // and 7. A contour that was left out loses its only point, so using its k in the count stays
  // right.
  for (int k : kept) put16(out, ch.contours.last[static_cast<std::size_t>(k)] - k - 1);
  put16(out, static_cast<int>(instructions.size()));
  out.insert(out.end(), instructions.begin(), instructions.end());
  // Points in glyph order: each contour's closing point, then s+1 .. e-1.
  std::vector<int> order;
  order.reserve(static_cast<std::size_t>(p));
  for (int k : kept) {
    const int s = k == 0 ? 0 : ch.contours.last[static_cast<std::size_t>(k - 1)] + 1;
    const int e = ch.contours.last[static_cast<std::size_t>(k)];
    order.push_back(e);
    for (int i = s + 1; i < e; ++i) order.push_back(i);
  }
  std::vector<int> dx, dy;
  std::vector<std::uint8_t> flags;
  // Starting from -shift puts the whole shift into the first delta; later ones are plain
  // differences in which it cancels out. With shift 40 and a first x of 10 the delta is 50.
  int px = -place.shift, py = 0;
  for (int i : order) {
    const int x = ftn::nint(ch.points.x[static_cast<std::size_t>(i)]);
    const int y = ftn::nint(ch.points.y[static_cast<std::size_t>(i)]);
    const int ddx = x - px, ddy = y - py;
    px = x;
    py = y;
    std::uint8_t f = (ch.points.code[static_cast<std::size_t>(i)] & 15) == 14 ? 0 : 0x01;
    // Bit 0x10 has two meanings. Without 0x02 it says x is unchanged and no byte follows; with
    // 0x02 it gives the sign of a one-byte delta. So -30 sets 0x02 and stores 30, while 300 sets
    // neither bit and takes two bytes. For y, 0x04 and 0x20 work the same way.
    if (ddx == 0) f |= 0x10;
    else if (ddx >= -255 && ddx <= 255) f |= static_cast<std::uint8_t>(0x02 | (ddx > 0 ? 0x10 : 0));
    if (ddy == 0) f |= 0x20;
    else if (ddy >= -255 && ddy <= 255) f |= static_cast<std::uint8_t>(0x04 | (ddy > 0 ? 0x20 : 0));
    dx.push_back(ddx);
    dy.push_back(ddy);
    flags.push_back(f);
  }
  for (std::size_t i = 0; i < flags.size();) {
    std::size_t repeats = 0;
    while (i + repeats + 1 < flags.size() && repeats < 255 && flags[i + repeats + 1] == flags[i]) ++repeats;
    // A repeated flag costs two bytes, flag and count, so it pays only from three equal flags on.
    // The count is one byte, which is why a run stops at 255 repeats.
    if (repeats >= 2) {
      out.push_back(static_cast<std::uint8_t>(flags[i] | 0x08));
      out.push_back(static_cast<std::uint8_t>(repeats));
    } else {
      for (std::size_t r = 0; r <= repeats; ++r) out.push_back(flags[i]);
    }
    i += repeats + 1;
  }
  // Reads the unpacked `flags`, one per point, so the run packing above has no effect on which
  // deltas are stored.
  auto coords = [&](const std::vector<int>& d, std::uint8_t short_bit, std::uint8_t same_bit) {
    for (std::size_t i = 0; i < d.size(); ++i) {
      if (flags[i] & short_bit) out.push_back(static_cast<std::uint8_t>(std::abs(d[i])));
      else if (!(flags[i] & same_bit)) put16(out, d[i]);
    }
  };
  coords(dx, 0x02, 0x10);
  coords(dy, 0x04, 0x20);
  // Pads the glyph to an even length; the padding byte is counted in the record's glyph_length.
  if (out.size() % 2) out.push_back(0);
  return 0;
} catch (const std::bad_alloc&) {
  out.clear();
  return kTtNoMemory;
}

// Frees the record's old glyph data first, so glyph_data must be null or come from malloc on
// entry. The hints are built before the bytes because the program is embedded in them; in the
// editable case `program` stays empty and the bytes carry no instructions.
int encode_tt_glyph(const ControlValueLists& cv, ZiChar& ch, bool editable, GlyphRecord& record) try {
  std::free(record.glyph_data);
  record.glyph_data = nullptr;
  record.glyph_length = 0;
  const int total = ch.points.count;
  int c = total >= 2 ? ch.contours.count : 0;
  if (c > 0 && (!tt_contours_valid(ch) || ch.contours.last[static_cast<std::size_t>(c - 1)] != total - 1))
    return kTtBadValue;
  const int all_contours = c;
  // From here c counts only the contours to be written; if none is left, the glyph is treated as
  // empty but still gets its advance width.
  if (c > 0) c = static_cast<int>(written_contours(ch).size());
  std::vector<std::uint8_t> program;
  if (c > 0) {
    const int st = editable ? build_glyph_hint_text(cv, ch, record) : build_glyph_program(cv, ch, program, record);
    if (st != 0) return st;
  } else {
    record.instruction_size = 0;
  }
  // Subtracts all contours, not just the written ones, since a left-out contour also loses its one
  // point: 10 points with ends 4, 5 and 9 give 7, which is 4 + 3.
  const int p = c > 0 ? total - all_contours : 0;
  record.source_char = ch.code;
  record.advance_width = static_cast<std::uint16_t>(ftn::nint(ch.advance));
  record.point_count = static_cast<std::uint16_t>(c > 0 ? p : 0);
  record.contour_count = static_cast<std::uint16_t>(c);
  record.component_count = 0;
  record.component_depth = 0;
  if (c <= 0) {
    // An empty glyph: no outline, no box.
    record.lsb = 0;
    record.x_min = record.y_min = record.x_max = record.y_max = 0;
    return 0;
  }
  const Placement place = placement(ch);
  record.lsb = static_cast<std::int16_t>(place.left);
  record.x_min = static_cast<std::int16_t>(place.left);
  record.y_min = static_cast<std::int16_t>(ftn::nint(ch.ymin));
  record.x_max = static_cast<std::int16_t>(place.right);
  record.y_max = static_cast<std::int16_t>(ftn::nint(ch.ymax));
  std::vector<std::uint8_t> bytes;
  // Without glyph bytes there is no program to run, so the sizes set by the builder are cleared.
  if (const int st = write_simple_glyph(ch, program, bytes)) {
    record.instruction_size = 0;
    record.stack_need = 0;
    return st;
  }
  // A kept contour guarantees that `bytes` is not empty here. The copy uses malloc to match the
  // std::free at the start of the next call, and the record owns it from then on.
  auto* buf = static_cast<std::uint8_t*>(std::malloc(bytes.size()));
  if (!buf) return kTtNoMemory;
  std::memcpy(buf, bytes.data(), bytes.size());
  record.glyph_data = buf;
  record.glyph_length = static_cast<std::int32_t>(bytes.size());
  return 0;
} catch (const std::bad_alloc&) {
  return kTtNoMemory;
}

}  // namespace orl::truetype
