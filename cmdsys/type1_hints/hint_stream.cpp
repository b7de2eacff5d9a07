/*
 * Turns a character's outline and hint lists into flat arrays, packs such arrays into a compact
 * byte stream and decodes a stream into point records. get_hint_arrays separates marks on single
 * points (flags and refs) from the point pairs that form stems. intbs2extbs writes offsets from
 * point to point, using extbs_flags to choose an entry's layout and extbs_put_point to store it.
 * unpack_outline_points runs a Decoder, which sums the offsets and puts an end record where the
 * writer left out a contour's closing point. Writer and reader have to agree on the width of
 * references, since the stream does not state it.
 */
#include "cmdsys/type1_hints/hint_stream.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "cmdsys/terminal.h"
#include "fontfiles/zi_char.h"
#include "stems/contour_order.h"
#include "stems/stem_utils.h"

namespace orl::type1 {

namespace {

// Prints one line on the terminal (standard output unless captured).
void print_line(const char* text) { orl::cmdsys::terminal_write(text); }

// The entries of one hint list, `words` values each, as far as they are stored.
struct ListView {
  const std::int16_t* data = nullptr;
  int count = 0, words = 0;
  const std::int16_t* entry(int k) const { return data + static_cast<std::size_t>(k) * words; }
};

ListView list_view(const ZiChar& c, int kind, int min_words) {
  ListView v;
  if (!c.hints || kind < 1 || kind > kZiHintKinds) return v;
  const ZiHintList& l = (*c.hints)[kind - 1];
  int words = l.entry_size / 2;
  if (words < min_words || l.count <= 0) return v;
  std::size_t stored = l.entries.size() / static_cast<std::size_t>(words);
  v.data = l.entries.data();
  v.words = words;
  v.count = static_cast<int>(std::min<std::size_t>(stored, static_cast<std::size_t>(l.count)));
  return v;
}

bool is_start(std::uint16_t flag) { return (flag & (kFlagOnCurve | kFlagCurve)) == 0; }

}  // namespace

// 0 is not among the codes, so callers take it to mean an unknown line.
std::uint16_t zone_code_of_line(int line) {
  static constexpr std::array<std::uint16_t, 4> codes{0xFFFE, 0xFFFD, 0xFFFF, 0xFFFC};
  return line >= 0 && line < 4 ? codes[line] : 0;
}

// Accepts both widths of a reference: a one-byte reference keeps the low byte of the code, so
// 0xFFFE turns up as 254.
bool is_zone_code(std::uint32_t ref) { return (ref >= 0xFFFC && ref <= 0xFFFF) || (ref >= 252 && ref <= 255); }

void get_hint_arrays(const ZiChar& c, HintArrays& out, std::int16_t with_stems, StemRefList& hstems,
                     StemRefList& vstems) {
  const int n = std::max<std::int32_t>(0, std::min<std::int32_t>(c.points.count, c.points.code.size()));
  out.codes.assign(n, 0);
  out.x.assign(n, 0.0f);
  out.y.assign(n, 0.0f);
  out.flags.assign(n, 0);
  out.refs.assign(n, -1);
  for (int i = 0; i < n; ++i) {
    out.codes[i] = c.points.code[i];
    out.x[i] = c.points.x[i];
    out.y[i] = c.points.y[i];
    if (out.codes[i] == 13 || out.codes[i] == 15) out.flags[i] = kFlagOnCurve;
    else if (out.codes[i] == 14) out.flags[i] = kFlagCurve;
  }
  // Cleared before the early return, so a character without hints gives empty lists and not those
  // of an earlier call.
  hstems.pairs.clear();
  vstems.pairs.clear();
  if (!c.hints || with_stems == 0) return;

  auto valid = [&](int p) { return p >= 0 && p < n; };
  char text[64];
  ListView fogl = list_view(c, RELLINEFOGL, 2);
  for (int k = 0; k < fogl.count; ++k) {
    int p = fogl.entry(k)[0], line = fogl.entry(k)[1];
    if (!valid(p) || out.codes[p] == 14) continue;
    std::uint16_t zone = zone_code_of_line(line);
    if (zone == 0) {
      std::snprintf(text, sizeof text, "UNKNOWN FOGL INDEX %d", line);
      print_line(text);
      continue;
    }
    hstems.pairs.push_back({static_cast<std::uint16_t>(p), zone});
  }
  ListView curv = list_view(c, RELCURVFOGL, 2);
  for (int k = 0; k < curv.count; ++k) {
    int p = curv.entry(k)[0], line = curv.entry(k)[1];
    if (!valid(p) || out.codes[p] == 14) continue;
    // With codes 12 13 14 14 13 12, a reference on point 0 moves to point 4; intbs2extbs later
    // merges the closing point's flags and reference into the start.
    if (out.codes[p] == 12) {
      int q = p + 1;
      while (q < n && out.codes[q] != 12) ++q;
      p = q - 1;  // the contour's last point, which repeats its start
    }
    std::uint16_t zone = zone_code_of_line(line);
    if (zone == 0) {
      std::snprintf(text, sizeof text, "UNKNOWN FOGL INDEX %d", line);
      print_line(text);
      continue;
    }
    out.flags[p] |= kFlagOnCurve | kHintZoneRef;
    out.refs[p] = zone;
  }
  auto pairs = [&](int kind, StemRefList& to) {
    ListView l = list_view(c, kind, 3);
    for (int k = 0; k < l.count; ++k) {
      int p0 = l.entry(k)[0], p1 = l.entry(k)[1];
      if (!valid(p0) || !valid(p1)) continue;
      to.pairs.push_back({static_cast<std::uint16_t>(p1), static_cast<std::uint16_t>(p0)});
    }
  };
  // The order of these calls fixes the order of the pairs: in hstems the zone lines come first,
  // then lines, curves and points.
  pairs(RELHORIZLINE, hstems);
  pairs(RELVERTLINE, vstems);
  pairs(RELHORCURVE, hstems);
  pairs(RELVERTCURVE, vstems);
  pairs(RELHORPOINT, hstems);
  pairs(RELVERTPOINT, vstems);
}

// Makes the offsets positive in place and records their sign and size in the flag. An on-curve
// point with dx -300 and dy 0 gives 0x10, 0x04 and 0x02, together 0x16, and dx becomes 300. Bits
// 0x01 and 0x10 cannot both be set, so the flag byte is never 255, which leaves that value free to
// announce a contour.
std::uint16_t extbs_flags(std::uint16_t flag_word, std::int32_t& dx, std::int32_t& dy) {
  std::uint16_t f = (flag_word & kFlagCurve) ? 0x80 : (flag_word & kFlagOnCurve) ? 0 : 0xFF00;
  if (dx == 0) f |= 0x01;
  // The sign has to go before the size test, or -300 would count as a one-byte offset.
  if (dx < 0) {
    dx = -dx;
    f |= 0x10;
  }
  if (dx > 255) f |= 0x04;
  if (dy == 0) f |= 0x02;
  if (dy < 0) {
    dy = -dy;
    f |= 0x20;
  }
  if (dy > 255) f |= 0x08;
  if ((flag_word & 0xFF) != 0) f |= 0x40;
  return f;
}

// Writes one entry: 255 for a start, the flag byte, the offsets that are not zero, then hint byte
// and reference. The longest takes 9 bytes (two lead bytes, two wide offsets, hint, wide
// reference), which the caller's buffer has to hold.
std::uint8_t* extbs_put_point(std::uint16_t flag, std::uint8_t hint, std::int32_t dx, std::int32_t dy,
                              std::int32_t ref, std::int16_t wide, std::uint8_t* pos, std::int16_t zone_limit,
                              int& status) {
  using orl::stems::put_short;
  if ((flag & 0xFF00) == 0xFF00) *pos++ = 255;
  *pos++ = static_cast<std::uint8_t>(flag & 0xFF);
  if (!(flag & 0x01)) {
    if (flag & 0x04) pos = put_short(static_cast<std::int16_t>(dx), pos);
    else *pos++ = static_cast<std::uint8_t>(dx);
  }
  if (!(flag & 0x02)) {
    if (flag & 0x08) pos = put_short(static_cast<std::int16_t>(dy), pos);
    else *pos++ = static_cast<std::uint8_t>(dy);
  }
  if (flag & 0x40) {
    *pos++ = hint;
    if (hint & 0x08) {
      std::uint16_t r = static_cast<std::uint16_t>(ref);
      if (r == 0) status = 15;
      // Point references count from 1 in memory and from 0 in the stream, so 5 is stored as 4, and
      // read_hint adds the 1 back. Values from zone_limit up are stored unchanged.
      if (r < static_cast<std::uint16_t>(zone_limit)) r = static_cast<std::uint16_t>(r - 1);
      if (wide != 0) pos = put_short(static_cast<std::int16_t>(r), pos);
      else *pos++ = static_cast<std::uint8_t>(r & 0xFF);
    }
  }
  return pos;
}

// Packs the points into stream and returns 0 or a status. It changes the caller's flags and refs
// in place through merge. xout and yout need room for n values, since they hold the rounded
// coordinates from which the offsets are taken.
int intbs2extbs(const float* x, const float* y, std::uint16_t* flags, std::int32_t* refs, std::int32_t n,
                std::uint8_t* stream, std::size_t capacity, std::int16_t zone_limit, std::int16_t wide,
                std::int16_t* xout, std::int16_t* yout) {
  int status = 0;
  std::size_t pos = 2;
  auto fail = [&](int st) {
    char text[64];
    std::snprintf(text, sizeof text, "intbs2extbs: returning bad status %d", st);
    print_line(text);
    return st;
  };
  if (capacity < 2) return fail(17);
  if (n > 0) {
    // Every contour's closing point hands its marks to the contour's start.
    int s = 0;
    auto merge = [&](int from) {
      flags[s] |= flags[from] & 0x3FFF;
      // A reference below 1 counts as none. When both ends of a contour carry references they have
      // to be equal, otherwise the status is 13.
      if (refs[s] < 1) refs[s] = refs[from];
      else if (refs[from] > 0 && refs[from] != refs[s]) status = 13;
    };
    for (int i = 1; i < n && status == 0; ++i) {
      if (flags[i] & kFlagReserved) {
        status = 11;
        break;
      }
      if (is_start(flags[i])) {
        merge(i - 1);
        s = i;
      }
    }
    if (status == 0) merge(n - 1);
    if (status != 0) return fail(status);

    std::int16_t m = 32765;
    for (int i = 0; i < n; ++i) {
      xout[i] = orl::stems::round_to_int(x[i]);
      yout[i] = orl::stems::round_to_int(y[i]);
      m = std::min(m, xout[i]);
    }
    // Shifts the outline so that its leftmost point is at 0: -20, 0, 130 become 0, 20, 150. y
    // stays as it is.
    for (int i = 0; i < n; ++i) xout[i] = static_cast<std::int16_t>(xout[i] - m);

    std::array<std::uint8_t, 12> entry{};
    auto put = [&](int j, std::int32_t dx, std::int32_t dy) {
      std::uint16_t f = extbs_flags(flags[j], dx, dy);
      std::uint8_t* end = extbs_put_point(f, static_cast<std::uint8_t>(flags[j] & 0xFF), dx, dy, refs[j], wide,
                                          entry.data(), zone_limit, status);
      std::size_t len = static_cast<std::size_t>(end - entry.data());
      if (pos + len > capacity) {
        status = 17;
        return;
      }
      std::memcpy(stream + pos, entry.data(), len);
      pos += len;
    };
    put(0, xout[0], yout[0]);
    for (int j = 1; j <= n - 2 && status == 0; ++j) {
      if (flags[j] & kFlagReserved) {
        status = 11;
        break;
      }
      // A point followed by a start closes its contour and is left out, as is point n - 1, because
      // the decoder makes an end record in its place.
      if (!is_start(flags[j + 1])) put(j, xout[j] - xout[j - 1], yout[j] - yout[j - 1]);
    }
    if (status != 0) return fail(status);
  }
  if (pos > 0xFFFF) return fail(17);
  // The stored length leaves out the padding: 37 bytes are stated as 37 and take 38.
  orl::stems::put_short(static_cast<std::int16_t>(pos), stream);
  if (pos & 1) {
    if (pos + 1 > capacity) return fail(17);
    stream[pos] = 0;
  }
  return 0;
}

namespace {

// Bytes an offset of a flag byte takes: 0 absent, 2 wide, else 1.
int offset_bytes(std::uint8_t f, std::uint8_t zero, std::uint8_t word) { return (f & zero) ? 0 : (f & word) ? 2 : 1; }

// Between entries st.cursor stands on the last byte read, so the next flag byte is at cursor + 1;
// contour_start and cubic expect the cursor on a flag byte instead. entry_bytes checks a whole
// entry against length before read_offsets and read_hint run, and read_hint has no check of its
// own.
struct Decoder {
  const std::uint8_t* s;
  HintPoint* out;
  UnpackState& st;
  std::int32_t n, length;
  bool wide;
  std::int32_t k = 0;  // next record
  bool done = false;

  bool has(std::int32_t pos) const { return pos < length; }

  // Bytes of the hint part that starts after `cursor` (hint bytes and the
  // reference), or -1 when they run past the length.
  int hint_bytes(std::int32_t cursor) const {
    if (!has(cursor + 1)) return -1;
    std::uint8_t h = s[cursor + 1];
    int len = 1;
    std::uint8_t r = h;
    // Bit 0x80 announces a second hint byte, which then decides about the reference. Two hint
    // bytes with a wide reference make 4.
    if (h & 0x80) {
      if (!has(cursor + 2)) return -1;
      r = s[cursor + 2];
      len = 2;
    }
    if (r & 0x08) len += wide ? 2 : 1;
    return has(cursor + len) ? len : -1;
  }

  // Size of the entry whose flag byte is at `fp` (offsets, and the hint
  // part when `with_hint`), or -1 when it runs past the length.
  int entry_bytes(std::int32_t fp, bool with_hint) const {
    std::uint8_t f = s[fp];
    int len = offset_bytes(f, 0x01, 0x04) + offset_bytes(f, 0x02, 0x08);
    if (!has(fp + len)) return -1;
    if (with_hint && (f & 0x40)) {
      int h = hint_bytes(fp + len);
      if (h < 0) return -1;
      len += h;
    }
    return len;
  }

  void read_offsets(std::int32_t& dx, std::int32_t& dy) {
    st.flag_pos = st.cursor;
    orl::stems::get_packed_delta(s, 0x01, 0x04, 0x10, st.flag_pos, st.cursor, dx);
    orl::stems::get_packed_delta(s, 0x02, 0x08, 0x20, st.flag_pos, st.cursor, dy);
  }

  void read_hint(HintPoint& p) {
    std::uint8_t h = s[++st.cursor];
    if (h & 0x20) p.mark = (h & 0x04) ? 2 : 1;
    std::uint8_t r = h;
    if (h & 0x80) r = s[++st.cursor];
    if (!(r & 0x08)) return;
    std::uint32_t v;
    if (wide) {
      v = static_cast<std::uint16_t>(s[st.cursor + 1] | (s[st.cursor + 2] << 8));
      st.cursor += 2;
    } else {
      v = s[++st.cursor];
    }
    // With 40 points a stored 4 becomes reference 5, while zone code 254 is not below 40 and
    // stays. Without bit 0x40 the bytes are consumed but no reference is kept.
    if (r & 0x40) p.ref = static_cast<std::uint16_t>(v < static_cast<std::uint32_t>(n) ? v + 1 : v);
  }

  HintPoint* record(std::int16_t code, std::int32_t dx, std::int32_t dy, std::int16_t x, std::int16_t y) {
    // A full output ends the decoding; callers have to expect a null pointer.
    if (k >= n) {
      done = true;
      return nullptr;
    }
    HintPoint& p = out[k++];
    p = HintPoint{};
    p.code = code;
    p.dx = static_cast<std::int16_t>(dx);
    p.dy = static_cast<std::int16_t>(dy);
    p.x = x;
    p.y = y;
    return &p;
  }

  void end_record() {
    // After a control point the end record stays at the current position; otherwise it goes back
    // to the contour's start.
    bool after_control = k > 0 && out[k - 1].code == 14;
    if (after_control) record(-1, 0, 0, st.cur_x, st.cur_y);
    else record(-1, 0, 0, st.start_x, st.start_y);
  }

  // A contour start whose flag byte is at the cursor; false when it does
  // not fit the stream.
  bool contour_start() {
    int len = entry_bytes(st.cursor, true);
    if (len < 0) return false;
    std::int32_t dx, dy;
    read_offsets(dx, dy);
    // Offsets of later contours count from the previous contour's start. If that was (100, 0), the
    // current point is (100, 500) and the offset is (50, 20), the new start is (150, 20) and the
    // recorded step (50, -480).
    if (st.first_contour == 0) {
      dx = st.start_x + dx - st.cur_x;
      dy = st.start_y + dy - st.cur_y;
    }
    std::int16_t sx = static_cast<std::int16_t>(st.cur_x + dx), sy = static_cast<std::int16_t>(st.cur_y + dy);
    HintPoint* p = record(12, dx, dy, sx, sy);
    if (!p) return false;
    if (s[st.flag_pos] & 0x40) read_hint(*p);
    st.first_contour = 0;
    st.start_x = st.cur_x = sx;
    st.start_y = st.cur_y = sy;
    return true;
  }

  void run() {
    if (n <= 0 || !has(st.cursor)) return;
    if (!contour_start()) return;
    while (!done) {
      std::int32_t next = st.cursor + 1;
      if (!has(next)) {
        end_record();
        return;
      }
      if (s[next] == 255) {
        end_record();
        st.cursor = next + 1;
        if (done || !has(st.cursor) || !contour_start()) return;
        continue;
      }
      st.cursor = next;
      std::uint8_t f = s[st.cursor];
      if (f & 0x80) {
        cubic();
      } else {
        int len = entry_bytes(st.cursor, true);
        if (len < 0) {
          end_record();
          return;
        }
        std::int32_t dx, dy;
        read_offsets(dx, dy);
        move(dx, dy);
        HintPoint* p = record(13, dx, dy, st.cur_x, st.cur_y);
        if (p && (f & 0x40)) read_hint(*p);
      }
    }
  }

  void move(std::int32_t dx, std::int32_t dy) {
    st.cur_x = static_cast<std::int16_t>(st.cur_x + dx);
    st.cur_y = static_cast<std::int16_t>(st.cur_y + dy);
  }

  // A cubic section of three entries, the first flag byte at the cursor.
  void cubic() {
    for (int e = 0; e < 3 && !done; ++e) {
      bool at_start = false;
      // The first flag byte is already under the cursor; the two later entries must step to
      // theirs.
      if (e > 0) {
        std::int32_t next = st.cursor + 1;
        if (!has(next) || s[next] == 255) at_start = true;
        else st.cursor = next;
      }
      if (at_start) {
        if (e == 2) {
          // The contour's closing point was left out: the section ends at
          // the start and that record is the contour's end record.
          record(-1, 0, 0, st.start_x, st.start_y);
          std::int32_t next = st.cursor + 1;
          if (!has(next)) {
            done = true;
            return;
          }
          st.cursor = next + 1;
          if (!has(st.cursor) || !contour_start()) done = true;
          return;
        }
        // A missing second control point lands on the contour's start. The cursor does not move,
        // so the next pass meets the same end and closes the contour.
        std::int32_t dx = st.start_x - st.cur_x, dy = st.start_y - st.cur_y;
        move(dx, dy);
        record(14, dx, dy, st.cur_x, st.cur_y);
        continue;
      }
      int len = entry_bytes(st.cursor, e == 2);
      if (len < 0) {
        end_record();
        done = true;
        return;
      }
      std::uint8_t f = s[st.cursor];
      std::int32_t dx, dy;
      read_offsets(dx, dy);
      move(dx, dy);
      HintPoint* p = record(e == 2 ? 13 : 14, dx, dy, st.cur_x, st.cur_y);
      if (p && e == 2 && (f & 0x40)) read_hint(*p);
    }
  }
};

}  // namespace

int unpack_outline_points(const std::uint8_t* stream, HintPoint* out, UnpackState& state, std::int32_t n,
                          std::int32_t reserved, std::int32_t length) {
  // One-byte references must leave the reserved values free: with 4 reserved, 251 points give 255
  // and fit one byte, while 252 give 256 and need two. The writer's wide argument has to follow
  // the same rule.
  Decoder d{stream, out, state, n, length, n + reserved >= 256};
  d.run();
  return 0;
}

}  // namespace orl::type1
