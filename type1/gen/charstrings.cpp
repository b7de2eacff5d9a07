/*
 * Turns a glyph's packed hint stream into an encrypted charstring appended to the CharStrings
 * text, with composite parts as shared Subrs. For each entry, build_entry unpacks records,
 * collects stems while the contours are still in stream order, then reorders the contours, drops
 * conflicting stems, groups the rest into hint sets and walks the records to write operators. That
 * order matters, because each step reads what the one before left in the records. A composite's
 * parts are built first and remembered with their start, end and shift, so that later glyphs can
 * call the same Subr. Encryption runs as bytes are written, so one charstring must be finished
 * before the next is started.
 */
#include "type1/gen/charstrings.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <optional>

#include "stems/stem_utils.h"
#include "type1/gen/t1gen.h"
#include "cmdsys/type1_hints/charstring.h"
#include "cmdsys/type1_hints/counter_groups.h"

namespace orl::type1 {

namespace {

// Charstring operators (Adobe Type 1 Font Format).
enum : std::uint8_t {
  kHstem = 1, kVstem = 3, kVmoveto = 4, kRlineto = 5, kHlineto = 6, kVlineto = 7, kRrcurveto = 8,
  kClosepath = 9, kCallsubr = 10, kReturn = 11, kEscape = 12, kHsbw = 13, kEndchar = 14, kRmoveto = 21,
  kHmoveto = 22, kVhcurveto = 30, kHvcurveto = 31,
  // These go out through esc(). Without the escape byte a 33 would be read as the number 33 - 139
  // = -106, not as an operator.
  kCallothersubr = 16, kPop = 17, kSetcurrentpoint = 33,  // after the escape byte
};

// Writes through a bare pointer into a buffer of fixed size with no bounds check, so the caller
// must work out enough room beforehand. The buffer must not be resized, and a Writer must not be
// copied, since p would still point into the old storage. Bytes must be written in their final
// order, as each one is encrypted on the spot.
struct Writer {
  std::vector<std::uint8_t> buf;
  std::uint8_t* p = nullptr;
  std::int16_t divisor = 1;
  explicit Writer(std::size_t room, std::int16_t div) : buf(room), p(buf.data()), divisor(div) {}
  void op(std::uint8_t b) { *p++ = cs_encrypt_byte(b); }
  void esc(std::uint8_t b) {
    op(kEscape);
    op(b);
  }
  // For counts, OtherSubr numbers and Subr numbers, which must not be divided; coordinates and
  // widths go through val(). Both narrow to 16 bits.
  void num(std::int32_t v) { cs_put_number(static_cast<std::int16_t>(v), p); }
  void val(std::int32_t v) { cs_put_scaled(static_cast<std::int16_t>(v), p, divisor); }
  std::size_t size() const { return static_cast<std::size_t>(p - buf.data()); }
  std::string_view bytes() const { return {reinterpret_cast<const char*>(buf.data()), size()}; }
};

// Must come before the first byte of each charstring: it restarts the encryption, then writes the
// len_iv lead bytes that an interpreter decrypts and throws away.
void start(Writer& w, std::int16_t len_iv) {
  cs_start_charstring();
  for (int k = 0; k < len_iv; ++k) w.op(0);
}

// The length counts the encrypted lead bytes too. Exactly one space follows RD, and then that many
// raw bytes; the string_view carries its length, so zero bytes among them survive.
void append_subr(std::string& subrs, std::int32_t number, const Writer& w) {
  subrs += "dup " + std::to_string(number) + " " + std::to_string(w.size()) + " RD ";
  subrs.append(w.bytes());
  subrs += "NP\n";
}

void append_charstring(std::string& chars, std::string_view name, const Writer& w) {
  chars += "/";
  chars.append(name);
  chars += " " + std::to_string(w.size()) + " RD ";
  chars.append(w.bytes());
  chars += "ND\n";
}

// A width may be negative, with the edge then on the upper side: edge 100 and width -20 run from
// 80 to 100.
int lower_of(StemHint s) { return s.width > 0 ? s.edge : s.edge + s.width; }
int upper_of(StemHint s) { return s.width > 0 ? s.edge + s.width : s.edge; }

// The contours of the records: [start, end] with end the end record (-1),
// or the last record before the next start when there is none.
struct Span {
  std::int32_t s, e;
  bool has_end;
};
// Records before a first start are skipped. Codes 12 13 13 -1 give {0, 3, true}; codes 12 13 12
// give {0, 1, false} and a one-record contour {2, 2, false}.
std::vector<Span> contours_of(const HintPoint* pts, std::int32_t n) {
  std::vector<Span> out;
  std::int32_t i = 0;
  while (i < n) {
    if (pts[i].code != 12) {
      ++i;
      continue;
    }
    std::int32_t j = i + 1;
    while (j < n && pts[j].code != 12 && pts[j].code != -1) ++j;
    if (j < n && pts[j].code == -1) {
      out.push_back({i, j, true});
      i = j + 1;
    } else {
      out.push_back({i, j - 1, false});
      i = j;
    }
  }
  return out;
}

}  // namespace

// The comparison is strict, so 0..20 and 20..40 do not overlap (20 < 20 fails). A stem of width 0
// overlaps nothing.
bool t1_stems_overlap(StemHint a, StemHint b) {
  return std::max(lower_of(a), lower_of(b)) < std::min(upper_of(a), upper_of(b));
}

int t1_standard_subrs(std::string& subrs, std::int16_t len_iv) {
  for (int k = 0; k <= 4; ++k) {
    // Divisor 1, as the operands here are plain numbers and not coordinates. Each Subr is a
    // charstring of its own and restarts the encryption.
    Writer w(64, 1);
    start(w, len_iv);
    switch (k) {
      case 0:
        w.num(3), w.num(0), w.esc(kCallothersubr), w.esc(kPop), w.esc(kPop), w.esc(kSetcurrentpoint);
        break;
      case 1: w.num(0), w.num(1), w.esc(kCallothersubr); break;
      case 2: w.num(0), w.num(2), w.esc(kCallothersubr); break;
      case 3: break;
      // The caller has already pushed the number of a Subr; it becomes the one argument of
      // OtherSubr 3, and callsubr runs whichever number pop brings back.
      case 4: w.num(3), w.num(1), w.num(3), w.esc(kCallothersubr), w.esc(kPop), w.op(kCallsubr); break;
    }
    w.op(kReturn);
    append_subr(subrs, k, w);
  }
  return 0;
}

void t1_prepare_contours(HintPoint* pts, std::int32_t n) {
  // The spans are taken once and stay valid, because the reversal and rotation below move records
  // only within their own contour.
  const std::vector<Span> spans = contours_of(pts, n);
  auto recompute = [&](const Span& c, std::size_t index) {
    // The first record from the origin or from the previous current point.
    HintPoint& first = pts[c.s];
    if (index == 0) {
      first.dx = first.x;
      first.dy = first.y;
    } else {
      const Span& prev = spans[index - 1];
      std::int32_t last = prev.has_end ? prev.e - 1 : prev.e;
      // A curve takes three records. When the last point is a control point (code 14), the end
      // record is the curve's third point, and the pen stands there.
      if (prev.has_end && last > prev.s && pts[last].code == 14) last = prev.e;
      if (last < prev.s) last = prev.s;
      first.dx = static_cast<std::int16_t>(first.x - pts[last].x);
      first.dy = static_cast<std::int16_t>(first.y - pts[last].y);
    }
    for (std::int32_t k = c.s + 1; k <= c.e; ++k) {
      pts[k].dx = static_cast<std::int16_t>(pts[k].x - pts[k - 1].x);
      pts[k].dy = static_cast<std::int16_t>(pts[k].y - pts[k - 1].y);
    }
  };
  // Contours go in order: the first offset of each is measured from the previous contour's last
  // point, which must already be in its final place.
  for (std::size_t index = 0; index < spans.size(); ++index) {
    const Span& c = spans[index];
    const std::int32_t last = c.has_end ? c.e - 1 : c.e;  // the contour's last point
    // 1. Reverse the points after the start.
    if (last > c.s + 1) std::reverse(pts + c.s + 1, pts + last + 1);
    recompute(c, index);
    // 3. A contour ending in a curve starts at its first line point after a
    // line (or after the start), when that is not its last point.
    if (last > c.s && pts[last].code != 13) {
      std::int32_t j = -1;
      for (std::int32_t k = c.s + 1; k <= last; ++k) {
        // The record before the new start becomes the contour's last, so it must be a line point
        // or the old start. A 13 straight after a 14 may be the third record of a curve, and
        // starting there would cut that curve apart.
        if (pts[k].code == 13 && (pts[k - 1].code == 13 || k - 1 == c.s)) {
          j = k;
          break;
        }
      }
      if (j > 0 && j != last) {
        // The old start becomes an ordinary point before it moves to the back. Codes 12 13 13 14
        // 14 -1 turn into 12 13 14 14 13 -1: the old start now ends the curve, and closepath draws
        // the line back to the new start.
        pts[c.s].code = 13;
        std::rotate(pts + c.s, pts + j, pts + last + 1);
        pts[c.s].code = 12;
        if (c.has_end) {
          pts[c.e].x = pts[c.s].x;
          pts[c.e].y = pts[c.s].y;
        }
        // The rotated records still carry offsets from their old neighbours.
        recompute(c, index);
      }
    }
    // 4. The end record takes the attributes of the start.
    if (c.has_end) {
      HintPoint& e = pts[c.e];
      const HintPoint& s = pts[c.s];
      e.hstem = s.hstem;
      e.vstem = s.vstem;
      e.ref = s.ref;
      e.mark = s.mark;
      e.hset = s.hset;
      e.vset = s.vset;
    }
  }
}

// Needs the dx and dy of t1_prepare_contours. Each stem is scored by the total length of flat
// segments on either of its edges, and a segment counts for every stem with an edge there.
void t1_resolve_stems(HintPoint* pts, std::int32_t n, const StemHintList& h, const StemHintList& v) {
  for (bool vertical : {false, true}) {
    const std::vector<StemHint>& stems = vertical ? v.stems : h.stems;
    const std::size_t m = stems.size();
    std::vector<std::int64_t> sum(m, 0);
    for (std::int32_t k = 0; k < n; ++k) {
      const HintPoint& r = pts[k];
      // The offset of a start record is a pen move, not a drawn segment.
      if (r.code == 12) continue;
      if ((vertical ? r.dx : r.dy) != 0) continue;
      const int at = vertical ? r.x : r.y;
      const int length = std::abs(vertical ? r.dy : r.dx);
      for (std::size_t i = 0; i < m; ++i)
        if (at == lower_of(stems[i]) || at == upper_of(stems[i])) sum[i] += length;
    }
    std::vector<bool> used(m, true);
    for (std::size_t i = 0; i < m; ++i)
      if (sum[i] == 0) used[i] = false;
    for (std::size_t i = 0; i < m; ++i) {
      if (!used[i]) continue;
      // Only the nearest earlier stem still in use is tested; if it overlaps, the earlier one
      // wins, as it has already beaten the stems after it that it overlaps in a row.
      for (std::size_t k = i; k-- > 0;) {
        if (!used[k]) continue;
        if (t1_stems_overlap(stems[i], stems[k])) used[i] = false;
        break;
      }
      if (!used[i]) continue;
      // Looks ahead until the first stem that does not overlap, so the order of the list matters.
      // With three stems all overlapping and scores 100, 300 and 200, the first falls to the
      // second here, the second stays, and the third falls to the second in the loop above. On a
      // tie the earlier stem stays.
      for (std::size_t j = i + 1; j < m && t1_stems_overlap(stems[i], stems[j]); ++j) {
        if (sum[j] > sum[i]) {
          used[i] = false;
          break;
        }
      }
    }
    for (std::int32_t k = 0; k < n; ++k) {
      std::int16_t& s = vertical ? pts[k].vstem : pts[k].hstem;
      // References count from 1, and 0 means no stem.
      if (s > 0 && static_cast<std::size_t>(s) <= m && !used[static_cast<std::size_t>(s - 1)]) s = 0;
    }
  }
}

// Goes through the points in record order and adds stems to the newest set only; older sets are
// not reopened. With stem 1 at 0..20, stem 2 at 10..30 and stem 3 at 40..60, points on 1, 3, 2, 1
// give the sets {1, 3}, {2}, {1} and the set numbers 1, 1, 2, 3.
int t1_hint_sets(HintPoint* pts, std::int32_t n, const StemHintList& h, const StemHintList& v, T1HintSets& hsets,
                 T1HintSets& vsets) {
  for (bool vertical : {false, true}) {
    const std::vector<StemHint>& stems = vertical ? v.stems : h.stems;
    T1HintSets& sets = vertical ? vsets : hsets;
    sets.clear();
    for (std::int32_t k = 0; k < n; ++k) {
      const std::int16_t s = vertical ? pts[k].vstem : pts[k].hstem;
      if (s <= 0 || static_cast<std::size_t>(s) > stems.size()) continue;
      bool join = false;
      if (!sets.empty()) {
        std::vector<std::int16_t>& cur = sets.back();
        join = std::find(cur.begin(), cur.end(), s) != cur.end();
        if (!join) {
          join = true;
          for (std::int16_t o : cur)
            if (t1_stems_overlap(stems[static_cast<std::size_t>(s - 1)], stems[static_cast<std::size_t>(o - 1)]))
              join = false;
        }
      }
      if (join) {
        std::vector<std::int16_t>& cur = sets.back();
        const auto at = std::lower_bound(cur.begin(), cur.end(), s);
        if (at == cur.end() || *at != s) cur.insert(at, s);
      } else {
        // Tested only when a new set is due, so exactly 100 sets still pass.
        if (sets.size() >= 100) {
          t1_message(4345, 0, "");
          return 4345;
        }
        sets.push_back({s});
      }
      (vertical ? pts[k].vset : pts[k].hset) = static_cast<std::int16_t>(sets.size());
    }
  }
  return 0;
}

namespace {

// Edge and width pair up by index. The callers use list() on a temporary inside a single
// expression, which keeps the arrays alive until the stems are written.
struct StemArrays {
  std::vector<std::int16_t> edge, width;
  CsStemList list() const { return CsStemList{edge, width}; }
};
// Holds the result at the 16-bit limits instead of wrapping: 32760 + 20 gives 32767.
std::int16_t shifted(std::int32_t v, std::int32_t shift) {
  return static_cast<std::int16_t>(std::clamp<std::int32_t>(v + shift, -32768, 32767));
}

// The stems of one hint set, their edges moved by `shift` (the part shift
// of a part Subr, 0 for a character of its own).
StemArrays set_stems(const std::vector<std::int16_t>& set, const StemHintList& stems, std::int32_t shift) {
  StemArrays a;
  for (std::int16_t s : set) {
    a.edge.push_back(shifted(stems.stems[static_cast<std::size_t>(s - 1)].edge, shift));
    a.width.push_back(stems.stems[static_cast<std::size_t>(s - 1)].width);
  }
  return a;
}

// Moves the counter groups of a part: the first edge of each group is a
// position (the later values are distances), horizontal groups (of the
// horizontal stems) by dy, vertical ones by dx.
void shift_counters(std::vector<std::int16_t>& values, std::int32_t dx, std::int32_t dy) {
  // Groups are edge, width, distance, width and so on, closed by a negative width. In {1, 100, 20,
  // 50, -20, 0} with dy 30, only 100 changes, to 130; the last 0 is the count of vertical groups.
  const std::size_t n = values.size();
  std::size_t k = 0;
  for (const std::int32_t shift : {dy, dx}) {
    if (k >= n) return;
    const int groups = values[k++];
    for (int g = 0; g < groups && k < n; ++g) {
      values[k] = shifted(values[k], shift);
      while (k + 1 < n && values[k + 1] >= 0) k += 2;
      k += 2;
    }
  }
}

// Writes the counter values for OtherSubrs 12 and 13 (at most 44). The
// group counts are written as they are, edges and widths scaled.
void put_counters(Writer& w, const std::vector<std::int16_t>& values) {
  const std::size_t n = values.size();
  // Two calls of 22 values are the most written here; a longer list is left out whole, not cut
  // short.
  if (n == 0 || n > 44) return;
  // Which values are group counts: the first, and the one after the
  // horizontal groups (each group ends with a negative width).
  std::vector<bool> is_count(n, false);
  is_count[0] = true;
  std::size_t k = 1;
  for (int g = 0; g < values[0] && k < n; ++g) {
    while (k + 1 < n && values[k + 1] >= 0) k += 2;
    k += 2;
  }
  if (k < n) is_count[k] = true;
  // No group in either direction: nothing to tell the interpreter.
  if (values[0] == 0 && (k >= n || values[k] == 0)) return;
  auto put = [&](std::size_t i) {
    if (is_count[i]) w.num(values[i]);
    else w.val(values[i]);
  };
  // Up to 22 values fit one call: with the count and the OtherSubr number they fill the 24 places
  // of the Type 1 operand stack.
  if (n < 23) {
    for (std::size_t i = 0; i < n; ++i) put(i);
    w.num(static_cast<std::int32_t>(n));
    w.num(13);
    w.esc(kCallothersubr);
    return;
  }
  // Longer lists send their last 22 values first. With 30 values, indexes 8 to 29 go to OtherSubr
  // 12, then 0 to 7 to OtherSubr 13, which comes last.
  for (std::size_t i = n - 22; i < n; ++i) put(i);
  w.num(22);
  w.num(12);
  w.esc(kCallothersubr);
  for (std::size_t i = 0; i < n - 22; ++i) put(i);
  w.num(static_cast<std::int32_t>(n - 22));
  w.num(13);
  w.esc(kCallothersubr);
}

// Uses the one-operand form where one offset is zero. A move of 0, 0 is still written, as rmoveto,
// so each contour opens with a move.
void put_move(Writer& w, std::int32_t dx, std::int32_t dy) {
  if (dx == 0 && dy != 0) {
    w.val(dy);
    w.op(kVmoveto);
  } else if (dy == 0 && dx != 0) {
    w.val(dx);
    w.op(kHmoveto);
  } else {
    w.val(dx);
    w.val(dy);
    w.op(kRmoveto);
  }
}

// Only the point count is clamped; the metrics are narrowed by a cast and must fit 16 bits.
GlyphBox box_of(const T1GlyphInput& in, std::int32_t n) {
  return GlyphBox{0,
                  static_cast<std::int16_t>(std::min<std::int32_t>(n, 32767)),
                  static_cast<std::int16_t>(in.metrics.advance),
                  static_cast<std::int16_t>(in.metrics.lsb),
                  static_cast<std::int16_t>(in.metrics.extent),
                  static_cast<std::int16_t>(in.metrics.ymin),
                  static_cast<std::int16_t>(in.metrics.ymax)};
}

// Where a part's outline begins and ends, in the part's own coordinates. An entry of one point or
// none leaves all four at 0.
struct Built {
  std::int32_t start_x = 0, start_y = 0, end_x = 0, end_y = 0;
};

// Builds one glyph or part: 0, or -1. A part's stems (and counter groups)
// are moved by (shift_x, shift_y).
int build_entry(const T1CharstringArgs& a, const T1GlyphInput& in, bool part, bool zi_variant,
                const std::vector<std::int16_t>& counter_in, std::int32_t subr_number, Built& built,
                std::int32_t shift_x = 0, std::int32_t shift_y = 0) {
  const std::int32_t n = std::max(in.metrics.points, 0);
  std::vector<HintPoint> pts;
  try {
    pts.assign(static_cast<std::size_t>(n) + 1, HintPoint{});
  } catch (const std::bad_alloc&) {
    return -1;
  }
  const bool hints = a.hint_mode != 0;
  StemHintList hs, vs;
  T1HintSets hsets, vsets;
  std::vector<std::int16_t> counters;
  // With one point or none there is no outline: a glyph becomes hsbw and endchar, a part a bare
  // return.
  if (n > 1) {
    if (in.stream == nullptr || in.stream_size < 3 || in.stream[2] != 255) {
      t1_message(4343, 700, std::to_string(in.number));
      return -1;
    }
    // The stream opens with its own length, which is held to the bytes really there.
    std::int32_t length = static_cast<std::uint16_t>(orl::stems::peek_short(in.stream));
    length = std::min<std::int32_t>(length, static_cast<std::int32_t>(in.stream_size));
    UnpackState st;
    unpack_outline_points(in.stream, pts.data(), st, n, 4, length);
    if (hints && in.href && in.vref) {
      const GlyphBox box = box_of(in, n);
      static const std::int16_t kNoAlign[13] = {};
      collect_stem_hints(pts.data(), box, a.zones, a.fixed_zones, *in.href, *in.vref,
                         a.align ? a.align : kNoAlign, hs, vs, a.use_references);
    }
    t1_prepare_contours(pts.data(), n);
    if (hints && a.use_references == 0) t1_resolve_stems(pts.data(), n, hs, vs);
    // The limit is 20 thousandths of the em in grid units, by whole division: 1000 units give 20,
    // 2500 give 2 * 20 = 40. Fixed zones make it 0. It runs after the stems are resolved and
    // before the hint sets are formed from them.
    if (hints && in.href && in.vref) hold_extents(pts.data(), box_of(in, n), a.fixed_zones == 0 ? (a.zones.units / 1000) * 20 : 0, hs, vs);
    if (hints) {
      if (zi_variant) {
        if (a.counter_mode != 0) {
          std::vector<std::int16_t> list(100);
          std::int32_t len = 0;
          find_counter_groups(pts.data(), n, hs, vs, list.data(), list.size(), len);
          counters.assign(list.begin(), list.begin() + std::clamp<std::int32_t>(len, 0, 100));
        }
      } else {
        counters = counter_in;
      }
      if (part) shift_counters(counters, shift_x, shift_y);
      if (t1_hint_sets(pts.data(), n, hs, vs, hsets, vsets) != 0) return -1;
    }
    if (part) {
      // The same rule as in t1_prepare_contours: after a closing curve the pen is at the end
      // record, otherwise at the point before it. A composite measures its second move from here.
      const std::int32_t k = n >= 2 && pts[n - 2].code != 14 ? n - 2 : n - 1;
      built.end_x = pts[k].x;
      built.end_y = pts[k].y;
    }
  }

  // Room: every record with its numbers and the stems of both current sets.
  std::size_t widest = 0;
  for (const auto& s : hsets) widest = std::max(widest, s.size());
  std::size_t widest_v = 0;
  for (const auto& s : vsets) widest_v = std::max(widest_v, s.size());
  // An upper bound, since Writer does not check. For 100 records, widest sets of 3 and 2 stems,
  // len_iv 4 and no counters it is 512 + 4 + 100 * (40 + 55) = 10016 bytes.
  const std::size_t room = 512 + static_cast<std::size_t>(a.len_iv) + counters.size() * 5 +
                           static_cast<std::size_t>(n) * (40 + 11 * (widest + widest_v));
  // 2000 units give 2; grids below 1000 would give 0 and are held at 1.
  const std::int16_t divisor = static_cast<std::int16_t>(std::max(a.zones.units / 1000, 1));
  std::optional<Writer> wo;
  try {
    // Built in place, so that p points into the buffer it lives with.
    wo.emplace(room, divisor);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  Writer& w = *wo;
  start(w, a.len_iv);
  // A part runs inside a charstring that has already given its hsbw.
  if (!part) {
    w.val(in.metrics.lsb);
    w.val(in.metrics.advance);
    w.op(kHsbw);
  }
  if (n > 1) {
    if (hints && !counters.empty()) put_counters(w, counters);
    const bool replace = hsets.size() > 1 || vsets.size() > 1;
    std::int16_t cur_h = 0, cur_v = 0;
    if (hints) {
      auto first_set = [&](bool vertical) -> std::int16_t {
        for (std::int32_t k = 0; k < n; ++k) {
          const std::int16_t s = vertical ? pts[k].vset : pts[k].hset;
          if (s != 0) return s;
        }
        return 0;
      };
      if (hsets.size() == 1) {
        cur_h = 1;
        cs_put_hstem_group(set_stems(hsets[0], hs, shift_y).list(), w.p, divisor);
      } else if (hsets.size() > 1) {
        // A set exists only because some point carries its number, so this finds a number of at
        // least 1 and the index below is valid.
        cur_h = first_set(false);
        cs_put_hstems(set_stems(hsets[static_cast<std::size_t>(cur_h - 1)], hs, shift_y).list(), w.p, divisor);
      }
      if (vsets.size() == 1) {
        cur_v = 1;
        cs_put_vstem_group(set_stems(vsets[0], vs, shift_x).list(), w.p, divisor);
      } else if (vsets.size() > 1) {
        cur_v = first_set(true);
        cs_put_vstems(set_stems(vsets[static_cast<std::size_t>(cur_v - 1)], vs, shift_x).list(), w.p, divisor);
      }
    }
    std::vector<HintSetPair> pairs(1, HintSetPair{cur_h, cur_v});
    std::int16_t pair_index = 1;
    // Must run before the operator it serves. If w.p has not moved, nothing was replaced and the
    // current stems stand. Otherwise the stems of both directions are declared again, even if only
    // one set changed, because a replacement discards them all.
    auto check = [&](std::int32_t k) {
      if (!replace) return;
      std::uint8_t* before = w.p;
      cs_hint_replacement(pts.data(), &pts[k], pairs, pair_index, cur_h, cur_v, n, w.p);
      if (w.p == before) return;
      if (cur_h > 0 && static_cast<std::size_t>(cur_h) <= hsets.size())
        cs_put_hstems(set_stems(hsets[static_cast<std::size_t>(cur_h - 1)], hs, shift_y).list(), w.p, divisor);
      if (cur_v > 0 && static_cast<std::size_t>(cur_v) <= vsets.size())
        cs_put_vstems(set_stems(vsets[static_cast<std::size_t>(cur_v - 1)], vs, shift_x).list(), w.p, divisor);
    };
    built.start_x = pts[0].x;
    built.start_y = pts[0].y;
    // A part leaves its opening move to the composite, which lets one Subr be drawn at different
    // places.
    if (!part) put_move(w, pts[0].dx, pts[0].dy);
    for (std::int32_t k = 1; k < n; ++k) {
      const HintPoint& r = pts[k];
      switch (r.code) {
        case 12: {
          w.op(kClosepath);
          if (replace) {
            // The start record may carry no set number, so the first record of this contour that
            // has one decides, and its hints are in force before the move. The search stops at the
            // end record or the next start, so it does not pick up another contour's hints.
            std::int32_t at = k;
            for (std::int32_t j = k; j < n; ++j) {
              at = j;
              if ((hsets.size() > 1 && pts[j].hset != 0) || (vsets.size() > 1 && pts[j].vset != 0)) break;
              if (pts[j].code == -1 || (j > k && pts[j].code == 12)) break;
            }
            check(at);
          }
          put_move(w, r.dx, r.dy);
          break;
        }
        case 13:
          check(k);
          // Comes after the check, so a point that draws nothing can still switch the hints.
          if (r.dx == 0 && r.dy == 0) break;
          if (r.dx == 0) {
            w.val(r.dy);
            w.op(kVlineto);
          } else if (r.dy == 0) {
            w.val(r.dx);
            w.op(kHlineto);
          } else {
            w.val(r.dx);
            w.val(r.dy);
            w.op(kRlineto);
          }
          break;
        case 14: {
          if (k + 2 > n - 1) break;  // a damaged stream: no whole curve left
          const HintPoint& b = pts[k + 1];
          const HintPoint& c = pts[k + 2];
          // The curve's last record decides the hints; the stem sets of its first two records are
          // not looked at.
          check(k + 2);
          // A curve that leaves vertically and arrives horizontally needs four numbers instead of
          // six; the next branch is the mirror case.
          if (r.dx == 0 && c.dy == 0) {
            w.val(r.dy), w.val(b.dx), w.val(b.dy), w.val(c.dx);
            w.op(kVhcurveto);
          } else if (r.dy == 0 && c.dx == 0) {
            w.val(r.dx), w.val(b.dx), w.val(b.dy), w.val(c.dy);
            w.op(kHvcurveto);
          } else {
            w.val(r.dx), w.val(r.dy), w.val(b.dx), w.val(b.dy), w.val(c.dx), w.val(c.dy);
            w.op(kRrcurveto);
          }
          k += 2;
          break;
        }
        default: break;
      }
    }
    // Each later start record closes the contour before it, so only the last one is still open
    // here. End records write nothing.
    w.op(kClosepath);
  }
  if (part) {
    w.op(kReturn);
    append_subr(*a.subrs, subr_number, w);
  } else {
    w.op(kEndchar);
    append_charstring(*a.charstrings, a.name, w);
  }
  return 0;
}

// The same character at shifts (0, 0) and (0, 120) is two different parts. The pointer holds only
// until the list next grows.
const T1PartRecord* find_part(const std::vector<T1PartRecord>& parts, std::int32_t number, std::int32_t shift_x,
                              std::int32_t shift_y) {
  for (const T1PartRecord& p : parts)
    if (p.number == number && p.shift_x == shift_x && p.shift_y == shift_y) return &p;
  return nullptr;
}

// With p2 null, p1 is drawn at its own place and the part offsets are ignored.
int composite_charstring(const T1CharstringArgs& a, const T1PartRecord& p1, const T1PartRecord* p2) {
  const std::int16_t divisor = static_cast<std::int16_t>(std::max(a.zones.units / 1000, 1));
  Writer w(256 + static_cast<std::size_t>(a.len_iv), divisor);
  start(w, a.len_iv);
  w.val(a.glyph.metrics.lsb);
  w.val(a.glyph.metrics.advance);
  w.op(kHsbw);
  const std::int32_t off1x = p2 ? a.part1_dx : 0, off1y = p2 ? a.part1_dy : 0;
  w.val(p1.start_x - off1x);
  w.val(p1.start_y - off1y);
  w.op(kRmoveto);
  w.num(p1.subr);
  w.op(kCallsubr);
  if (p2 != nullptr) {
    // The second move starts where the first part left the pen, in composite coordinates. If part
    // 1 ends at x 60 with offset 10, the pen is at 50; a part 2 starting at 100 with offset -200
    // belongs at 300, so the move is 250.
    w.val(p2->start_x - a.part2_dx - (p1.end_x - off1x));
    w.val(p2->start_y - a.part2_dy - (p1.end_y - off1y));
    w.op(kRmoveto);
    w.num(p2->subr);
    w.op(kCallsubr);
  }
  w.op(kEndchar);
  append_charstring(*a.charstrings, a.name, w);
  return 0;
}

int build(T1CharstringState& state, const T1CharstringArgs& a, bool zi_variant) {
  try {
    std::vector<T1PartRecord>& parts = zi_variant ? state.parts_zi : state.parts_zb;
    // 1. The first glyph of a job starts the Subrs.
    if (state.job_done) {
      state.job_done = false;
      state.subrs_counter = 0;
    }
    if (state.subrs_counter == 0) {
      parts.clear();
      t1_standard_subrs(*a.subrs, a.len_iv);
      // The counter holds the last number written, so the first part becomes Subr 5. Zero means
      // that the standard Subrs are still to be written.
      state.subrs_counter = 4;
    }
    // 2., 3. The entries to build.
    const std::vector<std::int16_t> no_counters;
    if (a.composite) {
      // A part point (x, y) lies at (x - dx, y - dy) in the composite, both
      // relative to their side-bearing points: its stems move as much.
      // Without hints every composite shares one Subr of a part.
      const bool hints = a.hint_mode != 0;
      const T1GlyphInput* entries[2] = {&a.part1, &a.part2};
      // The offsets are part minus composite, the stem shift is the reverse: a part2_dy of -120
      // raises the stems by 120.
      const std::int32_t shift_x[2] = {hints ? -a.part1_dx : 0, hints ? -a.part2_dx : 0};
      const std::int32_t shift_y[2] = {hints ? -a.part1_dy : 0, hints ? -a.part2_dy : 0};
      for (int k = 0; k < 2; ++k) {
        const T1GlyphInput* e = entries[k];
        // Also true on the second pass when both parts are the same character at the same shift;
        // one Subr then serves twice.
        if (find_part(parts, e->number, shift_x[k], shift_y[k]) != nullptr) continue;
        T1PartRecord rec;
        rec.number = e->number;
        rec.subr = state.subrs_counter + 1;
        rec.shift_x = shift_x[k];
        rec.shift_y = shift_y[k];
        Built b;
        if (build_entry(a, *e, true, zi_variant, no_counters, rec.subr, b, rec.shift_x, rec.shift_y) != 0) return -1;
        // Counted only after success, so a failed part uses up no number.
        ++state.subrs_counter;
        rec.start_x = b.start_x;
        rec.start_y = b.start_y;
        rec.end_x = b.end_x;
        rec.end_y = b.end_y;
        parts.push_back(rec);
      }
      // Looked up after the loop, because push_back may move the records.
      const T1PartRecord* p1 = find_part(parts, a.part1.number, shift_x[0], shift_y[0]);
      const T1PartRecord* p2 = find_part(parts, a.part2.number, shift_x[1], shift_y[1]);
      if (p1 == nullptr || p2 == nullptr) return -1;
      const T1PartRecord r1 = *p1, r2 = *p2;
      composite_charstring(a, r1, &r2);
    } else if (const T1PartRecord* self = find_part(parts, a.glyph.number, 0, 0)) {
      // 4. A glyph that an earlier composite took as a part at its own
      // place calls that Subr; one whose Subrs all have moved stems is
      // written as a character of its own.
      const T1PartRecord r = *self;
      composite_charstring(a, r, nullptr);
    } else {
      Built b;
      if (build_entry(a, a.glyph, false, zi_variant, a.counter_values, 0, b) != 0) return -1;
    }
    // 5.
    if (a.name == ".notdef") parts.clear();
    return 0;
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

}  // namespace

// The two variants keep separate part lists. This one finds the counter groups itself; the ZB one
// uses the values handed in for a glyph and gives composite parts none.
int t1_charstrings(T1CharstringState& state, const T1CharstringArgs& args) { return build(state, args, true); }

int t1_charstrings_zb(T1CharstringState& state, const T1CharstringArgs& args) { return build(state, args, false); }

}  // namespace orl::type1
