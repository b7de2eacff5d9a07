// The Type 1 charstring interpreter. See type1_charstring.h.
#include "import/type1/type1_charstring.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "fontfiles/fortran_style.h"

namespace {

// Bounds the saved-frame array. seac does not use a slot, because it keeps its return position in
// seac_saved.
constexpr int kMaxCalls = 20;
constexpr int kMaxCharstringLength = 5000;

// A place to resume: the bytes, the 1-based position of the next byte and the length. The run loop
// has already stepped past the operator when a frame is saved, so resuming continues with the byte
// after the call.
struct Frame {
  const std::uint8_t* data;
  int pos;
  int length;
};

// The process-wide state of the glyph being interpreted.
struct CharstringState {
  long long cx = 0, cy = 0;      // current point
  long long ax = 0, ay = 0;      // accent offset (seac)
  bool flex = false;
  // 0 outside flex, 1 after subroutine 1, then one more for each call of subroutine 2, up to 8.
  // Moveto reads it to decide what a move means.
  int flex_step = 0;
  int contour_start = 0;         // index of the open contour's start point
  int stored = 0;                // points stored for the glyph
  // Includes the start point and, once added, the closing copy, so it is the count that goes into
  // the contour table.
  int in_contour = 0;            // points of the open contour
  int contours = 0;              // closed contours
  bool closed = true;            // no contour open
  Frame calls[kMaxCalls] = {};
  int depth = 0;
  // Values handed over by callothersubr, last in first out, for pop to fetch. hsbw empties it.
  double others[kCsStackSize] = {};
  int others_depth = 0;
  bool pending = false;
  // How many of the values taken by the last callothersubr may still be popped.
  int pending_pops = 0;
  int seac = 0;                  // 0 idle, 1 base character, 2 accent
  Frame seac_saved = {};
  const std::uint8_t* accent_data = nullptr;
  int accent_length = 0;
  bool done = false;             // the glyph's counts are stored
};

CharstringState g_state;

// NaN becomes 0, and the clamp keeps the cast defined while leaving ample room to add the result
// to the current point in 64 bits.
inline long long rounded(double v) {
  if (!(v == v)) return 0;
  if (v > 1e15) return static_cast<long long>(1e15);
  if (v < -1e15) return static_cast<long long>(-1e15);
  return static_cast<long long>(std::round(v));
}
inline int truncated(double v) { return orl::ftn::trunc_i32(v); }

// Appends a point at (x, y), which becomes the current point.
int add_point(Type1Font& font, long long x, long long y, std::int16_t code) {
  CharstringState& s = g_state;
  if (s.stored >= font.point_capacity || font.points == nullptr) return kCsTooManyPoints;
  // Checked before the narrowing casts: 30000 + 5000 fails here instead of wrapping to -30536.
  // Both checks come before any change, so a refused point leaves the state as it was.
  if (x < INT16_MIN || x > INT16_MAX || y < INT16_MIN || y > INT16_MAX) return kCsTooManyPoints;
  font.points[s.stored++] = {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), code};
  ++s.in_contour;
  s.cx = x;
  s.cy = y;
  return 0;
}

// Starts a contour at the current point when a segment arrives while no
// contour is open (a drawing operator after closepath without a moveto).
int ensure_open(Type1Font& font) {
  CharstringState& s = g_state;
  if (!s.closed) return 0;
  s.in_contour = 0;
  // Must be read before add_point, which advances the stored count; the index then names the start
  // point itself.
  s.contour_start = s.stored;
  s.closed = false;
  return add_point(font, s.cx, s.cy, 12);
}

// Closes the open contour: a copy of the start unless the last point lies
// on it, then an entry in the contour table. Nothing when none is open.
int close_contour(ImportOutline& out, Type1Font& font) {
  CharstringState& s = g_state;
  if (s.closed) return 0;
  const ImportPoint start = font.points[s.contour_start];
  const ImportPoint last = font.points[s.stored - 1];
  if (last.x != start.x || last.y != start.y) {
    // With a start at (0, 0) and a last point at (0, 100), the copy goes to (0, 0) but a following
    // move of (50, 0) starts at (50, 100).
    long long cx = s.cx, cy = s.cy;
    if (int st = add_point(font, start.x, start.y, 13)) return st;
    s.cx = cx;  // closepath leaves the current point where it was
    s.cy = cy;
  }
  if (s.contours >= kImportMaxContours) return kCsTooManyPoints;
  // The count includes the closing copy: a start, two corners and the copy of the start give 4.
  out.contours[static_cast<std::size_t>(s.contours)] = {0, 0, 1, 0, 0, static_cast<std::int16_t>(s.in_contour)};
  ++s.contours;
  s.in_contour = 0;
  s.closed = true;
  return 0;
}

// An open contour of fewer than three points is dropped, a longer one
// closed.
int end_open_contour(ImportOutline& out, Type1Font& font) {
  CharstringState& s = g_state;
  if (s.closed) return 0;
  // Stepping the stored count back lets the next contour reuse the slots. The current point is
  // kept, so a following relative move is still measured from the dropped point. The closepath
  // operator calls close_contour directly, so this limit does not apply there.
  if (s.in_contour < 3) {
    s.stored -= s.in_contour;
    s.in_contour = 0;
    s.closed = true;
    return 0;
  }
  return close_contour(out, font);
}

int moveto(ImportOutline& out, Type1Font& font, long long dx, long long dy) {
  CharstringState& s = g_state;
  // Inside flex a move must not end the contour; it supplies a point of two joined curves. The
  // first move only shifts the current point to the reference point, from which the second is
  // measured. Steps 2, 3, 4 then give control, control, end, and steps 5, 6, 7 the same for the
  // second curve.
  if (s.flex_step != 0) {
    s.cx += dx;
    s.cy += dy;
    switch (s.flex_step) {
      case 2: case 3: case 5: case 6: return add_point(font, s.cx, s.cy, 14);
      case 4: case 7: return add_point(font, s.cx, s.cy, 15);
      default: return 0;  // 1 the reference point, 8 none
    }
  }
  // The old contour is finished first, since closing it may store one more point and so shift the
  // index where the new one starts.
  if (int st = end_open_contour(out, font)) return st;
  s.in_contour = 0;
  s.contour_start = s.stored;
  if (int st = add_point(font, s.cx + dx, s.cy + dy, 12)) return st;
  s.closed = false;
  return 0;
}

int line(Type1Font& font, long long dx, long long dy) {
  // A line of no length stores nothing and does not open a contour either.
  if (dx == 0 && dy == 0) return 0;
  if (int st = ensure_open(font)) return st;
  return add_point(font, g_state.cx + dx, g_state.cy + dy, 13);
}

int curve(Type1Font& font, long long dx1, long long dy1, long long dx2, long long dy2, long long dx3,
          long long dy3) {
  if (dx1 == 0 && dy1 == 0 && dx2 == 0 && dy2 == 0 && dx3 == 0 && dy3 == 0) return 0;
  if (int st = ensure_open(font)) return st;
  CharstringState& s = g_state;
  // Each add_point moves the current point, so every pair of offsets is relative to the point
  // before it. From (100, 0), the offsets 0 50, 50 50, 50 0 give (100, 50), (150, 100) and (200,
  // 100).
  if (int st = add_point(font, s.cx + dx1, s.cy + dy1, 14)) return st;
  if (int st = add_point(font, s.cx + dx2, s.cy + dy2, 14)) return st;
  return add_point(font, s.cx + dx3, s.cy + dy3, 15);
}

std::int16_t width_word(long long w) {
  return static_cast<std::int16_t>(w < INT16_MIN ? INT16_MIN : w > INT16_MAX ? INT16_MAX : w);
}

// Reached only from the final endchar. Until then the font's counts keep their earlier values, so
// they are valid only after status 0.
void store_counts(ImportOutline& out, Type1Font& font) {
  font.point_count = static_cast<std::int16_t>(g_state.stored);
  font.contour_count = static_cast<std::int16_t>(g_state.contours);
  g_state.closed = true;
  g_state.done = true;
}

// Operators that may occur within a flex sequence: the moves, subroutine call and return, the
// othersubr traffic, div and setcurrentpoint. Any other operator ends flex, so later moves start
// contours again.
bool flex_keeps(int op) {
  switch (op) {
    case 4: case 21: case 22: case 10: case 11: case 48: case 49: case 44: case 65: case kCsReset: return true;
    default: return false;
  }
}

}  // namespace

// The interpreter writes only words 8 and 11 and does not call this itself, so the caller resets
// the header before each glyph.
void reset_import_char_header(ImportOutline& outline) {
  outline.header.fill(0);
  outline.header[2] = 3;
  outline.header[5] = 12;
  outline.header[16] = 1;
}

// Carries out one operator. Arguments come from the top of the stack and count is lowered by as
// many as were used; deeper values stay. callsubr, return, seac and endchar work by redirecting
// the cursor, so the caller's loop simply goes on reading from wherever it points.
int type1_operator(double* st, int* count, CharstringCursor* cur, ImportOutline& out, Type1Font& font, int flex) {
  CharstringState& s = g_state;
  const int op = cur->op;
  if (op == kCsReset) {
    s = CharstringState{};
    return 0;
  }
  if (s.flex && !flex_keeps(op)) {
    s.flex = false;
    s.flex_step = 0;
  }
  // The first operator other than pop ends the exchange and drops the values not fetched. With
  // three values taken and one popped, the other two are removed here.
  if (s.pending && op != 49) {
    s.pending = false;
    if (s.others_depth < s.pending_pops) return kCsPop;
    s.others_depth -= s.pending_pops;
    s.pending_pops = 0;
  }
  int& n = *count;
  // Argument i (from 0) of the k topmost values; take(k) removes them.
  auto arg = [&](int k, int i) { return st[n - k + i]; };
  // Both lambdas see n by reference, so arguments must be read before n is lowered: with five
  // values, arg(2, 0) is st[3], but after n -= 2 it would be st[1].
  auto r = [&](int k, int i) { return rounded(arg(k, i)); };
  int status = 0;
  switch (op) {
    case 1: case 3:  // hstem, vstem
      if (n < 2) return kCsStackUnderflow;
      n -= 2;
      return 0;
    case 33: case 34:  // vstem3, hstem3
      if (n < 6) return kCsStackUnderflow;
      n -= 6;
      return 0;
    case 39:  // sbw: neither side bearing nor width
      if (n < 4) return kCsStackUnderflow;
      n -= 4;
      return 0;
    case 32:  // dotsection
      return 0;
    case 4:  // vmoveto
      if (n < 1) return kCsStackUnderflow;
      status = moveto(out, font, 0, r(1, 0));
      n -= 1;
      return status;
    case 22:  // hmoveto
      if (n < 1) return kCsStackUnderflow;
      status = moveto(out, font, r(1, 0), 0);
      n -= 1;
      return status;
    case 21:  // rmoveto
      if (n < 2) return kCsStackUnderflow;
      status = moveto(out, font, r(2, 0), r(2, 1));
      n -= 2;
      return status;
    case 5:  // rlineto
      if (n < 2) return kCsStackUnderflow;
      status = line(font, r(2, 0), r(2, 1));
      n -= 2;
      return status;
    case 6:  // hlineto
      if (n < 1) return kCsStackUnderflow;
      status = line(font, r(1, 0), 0);
      n -= 1;
      return status;
    case 7:  // vlineto
      if (n < 1) return kCsStackUnderflow;
      status = line(font, 0, r(1, 0));
      n -= 1;
      return status;
    case 8:  // rrcurveto
      if (n < 6) return kCsStackUnderflow;
      status = curve(font, r(6, 0), r(6, 1), r(6, 2), r(6, 3), r(6, 4), r(6, 5));
      n -= 6;
      return status;
    case 30:  // vhcurveto
      if (n < 4) return kCsStackUnderflow;
      status = curve(font, 0, r(4, 0), r(4, 1), r(4, 2), r(4, 3), 0);
      n -= 4;
      return status;
    case 31:  // hvcurveto
      if (n < 4) return kCsStackUnderflow;
      // The first control point moves only in x and the end only in y. From (0, 0), the values 50
      // 20 30 40 give (50, 0), (70, 30) and (70, 70). vhcurveto mirrors this.
      status = curve(font, r(4, 0), 0, r(4, 1), r(4, 2), 0, r(4, 3));
      n -= 4;
      return status;
    case 9:  // closepath
      return close_contour(out, font);
    case 10: {  // callsubr
      if (n < 1) return kCsStackUnderflow;
      const int number = truncated(arg(1, 0));
      n -= 1;
      // This only tracks the sequence; the subroutine itself still runs below. With flex 0 the
      // step stays 0 and every move starts a contour of its own.
      if (flex) {
        if (number == 1) {
          if (!s.flex && s.flex_step == 0) {
            s.flex = true;
            s.flex_step = 1;
          } else {
            s.flex = false;
            s.flex_step = 0;
          }
        } else if (number == 2 && s.flex) {
          if (s.flex_step >= 1 && s.flex_step <= 7) {
            ++s.flex_step;
          } else {
            s.flex = false;
            s.flex_step = 0;
          }
        } else if (number == 0) {
          s.flex = false;
          s.flex_step = 0;
        }
      }
      if (s.depth >= kMaxCalls) return kCsCallDepth;
      // Every stored subroutine is searched (fonts with more than 1000, such
      // as the oblique Latin Modern ones, call numbers beyond 1000).
      for (std::size_t k = 0; k < font.subrs.size(); ++k)
        if (font.subrs[k].number == number) {
          s.calls[s.depth++] = {cur->data, cur->pos, cur->length};
          cur->data = font.subrs[k].data;
          cur->pos = 1;
          cur->length = font.subrs[k].length;
          return 0;
        }
      return kCsMissingSubr;
    }
    case 11:  // return
      if (s.depth == 0) return kCsReturnWithoutCall;
      --s.depth;
      cur->data = s.calls[s.depth].data;
      cur->pos = s.calls[s.depth].pos;
      cur->length = s.calls[s.depth].length;
      return 0;
    case 13: {  // hsbw
      if (n < 2) return kCsStackUnderflow;
      const long long sbx = r(2, 0), wx = r(2, 1);
      n -= 2;
      s.others_depth = 0;
      // An accent starts at the offset computed by seac; its own side bearing and width are
      // ignored. A base character keeps the current point of the accented glyph, but its width
      // replaces the one stored before.
      if (s.seac == 2) {
        s.cx = s.ax;
        s.cy = s.ay;
      } else {
        if (s.seac == 0) {
          s.cx = sbx;
          s.cy = 0;
        }
        out.header[8] = width_word(wx);
        out.header[11] = width_word(wx);
      }
      return 0;
    }
    case 14:  // endchar
      // End of the base character: reading goes on with the accent. Point and contour counts are
      // not reset, so both parts end up in one outline.
      if (s.seac == 1 && s.accent_data != nullptr) {
        if (int e = end_open_contour(out, font)) return e;
        s.seac = 2;
        cur->data = s.accent_data;
        cur->pos = 1;
        cur->length = s.accent_length;
        return 0;
      }
      if (int e = end_open_contour(out, font)) return e;
      if (s.seac == 2) {
        cur->data = s.seac_saved.data;
        cur->pos = s.seac_saved.pos;
        cur->length = s.seac_saved.length;
        s.ax = s.ay = 0;
        s.seac = 0;
        s.seac_saved = {};
        s.accent_data = nullptr;
        s.accent_length = 0;
      }
      store_counts(out, font);
      return 0;
    case 38: {  // seac asb adx ady bchar achar
      if (n < 5) return kCsStackUnderflow;
      const long long adx = r(5, 1), ady = r(5, 2);
      const int bchar = truncated(arg(5, 3)), achar = truncated(arg(5, 4));
      n -= 5;
      if (s.seac != 0) return kCsMissingSeacChar;  // an accented base character
      const Type1CharString* base = nullptr;
      const Type1CharString* accent = nullptr;
      for (std::size_t k = 0; k < font.charstrings.size(); ++k) {
        const Type1CharString& c = font.charstrings[k];
        if (base == nullptr && c.std_code == bchar) base = &c;
        if (accent == nullptr && c.std_code == achar) accent = &c;
      }
      if (base == nullptr || accent == nullptr) return kCsMissingSeacChar;
      s.seac_saved = {cur->data, cur->pos, cur->length};
      s.accent_data = accent->data;
      s.accent_length = accent->length;
      // Taken now, before the base character moves the current point. With the point at (50, 0),
      // adx 120 and ady 200, the accent starts from (170, 200). The first argument, asb, is not
      // used.
      s.ax = s.cx + adx;
      s.ay = s.cy + ady;
      s.seac = 1;
      cur->data = base->data;
      cur->pos = 1;
      cur->length = base->length;
      return 0;
    }
    case 44: {  // div
      if (n < 2) return kCsStackUnderflow;
      const double a = arg(2, 0), b = arg(2, 1);
      n -= 2;
      if (b == 0) {
        st[n++] = a;
        return kCsDivideByZero;
      }
      // The quotient stays a fraction until an operator rounds it: 7 2 div followed by hmoveto
      // moves by 4.
      st[n++] = a / b;
      return 0;
    }
    case 48: {  // callothersubr
      if (n < 2) return kCsStackUnderflow;
      const int other = truncated(arg(2, 1));
      int k = truncated(arg(2, 0));
      n -= 2;
      if (k < 0) k = 0;
      s.pending = true;
      s.pending_pops = k;
      for (int i = 0; i < k; ++i) {
        if (n == 0) return kCsStackUnderflow;
        if (s.others_depth >= kCsStackSize) return kCsOtherSubrOverflow;
        // Taking the values from the top reverses them, and popping reverses them again: a b c is
        // stored as c, b, a and comes back as a b c.
        s.others[s.others_depth++] = st[--n];
      }
      // Othersubr 0 ends a flex. The current point goes on top with x last, so two pops leave x
      // then y on the operand stack, the order setcurrentpoint expects.
      if (other == 0) {
        if (s.others_depth > kCsStackSize - 2) return kCsOtherSubrOverflow;
        s.others[s.others_depth++] = static_cast<double>(s.cy);
        s.others[s.others_depth++] = static_cast<double>(s.cx);
      }
      return 0;
    }
    case 49:  // pop
      if (s.pending) {
        if (s.pending_pops == 0) return kCsPop;
        --s.pending_pops;
      }
      if (s.others_depth == 0) return kCsPop;
      if (n >= kCsStackSize) return kCsStackOverflow;
      st[n++] = s.others[--s.others_depth];
      return 0;
    case 65:  // setcurrentpoint
      if (n < 2) return kCsStackUnderflow;
      s.cx = r(2, 0);
      s.cy = r(2, 1);
      n -= 2;
      return 0;
    default:
      // Escapes 12 18 and up fail here; other unhandled operators are ignored and leave their
      // arguments on the stack.
      if (op >= 50) return kCsUnknownEscape;
      return 0;  // reserved operators
  }
}

int run_type1_charstring(int glyph, ImportOutline& outline, Type1Font& font, int flex) {
  double stack[kCsStackSize];
  int n = 0;
  CharstringCursor cur{nullptr, kCsReset, 1, 0};
  // The reset comes before the index check, so even a bad glyph number clears the state of the
  // previous glyph.
  type1_operator(stack, &n, &cur, outline, font, flex);
  if (glyph < 0 || static_cast<std::size_t>(glyph) >= font.charstrings.size()) return kCsMissingSeacChar;
  cur.data = font.charstrings[static_cast<std::size_t>(glyph)].data;
  cur.length = font.charstrings[static_cast<std::size_t>(glyph)].length;
  cur.pos = 1;
  while (cur.pos <= cur.length) {
    // Tested inside the loop because callsubr and seac switch the cursor to other charstrings,
    // each with its own length.
    if (cur.length > kMaxCharstringLength) return kCsTooLong;
    const int v = cur.data[cur.pos - 1];
    ++cur.pos;
    if (v < 32) {
      cur.op = v;
      if (v == 12) {
        if (cur.pos > cur.length) return kCsNoEndchar;
        cur.op = 32 + cur.data[cur.pos - 1];
        ++cur.pos;
      }
      if (int st = type1_operator(stack, &n, &cur, outline, font, flex)) return st;
      if (g_state.done) return 0;
      continue;
    }
    double value = 0;
    if (v <= 246) {
      // Bytes 32 to 246 give -107 to 107.
      value = v - 139;
    } else if (v <= 254) {
      if (cur.pos > cur.length) return kCsNoEndchar;
      const int w = cur.data[cur.pos - 1];
      ++cur.pos;
      // Two-byte numbers continue that range: 247 0 is 108, 250 255 is 1131, 251 0 is -108 and 254
      // 255 is -1131.
      value = v <= 250 ? (v - 247) * 256 + w + 108 : -(v - 251) * 256 - w - 108;
    } else {
      if (cur.pos + 3 > cur.length) return kCsNoEndchar;
      const std::uint8_t* p = cur.data + cur.pos - 1;
      // Assembled high byte first as unsigned, so the top bit can be shifted safely, then read as
      // signed: four bytes of 255 give -1.
      const std::uint32_t u = static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
                              static_cast<std::uint32_t>(p[2]) << 8 | p[3];
      value = static_cast<std::int32_t>(u);
      cur.pos += 4;
    }
    if (n >= kCsStackSize) return kCsStackOverflow;
    stack[n++] = value;
  }
  // Also reached when a subroutine runs out of bytes without a return; the loop does not go back
  // to the caller by itself.
  return kCsNoEndchar;
}
