// The conversion library's charstring decoder. See glyph_decoder.h.
#include "t1conv/glyph_decoder.h"

#include <cstddef>

namespace {

// Turns one Type 1 charstring into absolute outline points with codes, a point count for each
// contour, and the glyph width. A single byte interpreter reads numbers onto a small operand stack
// and dispatches commands, calling itself for subroutines and for the two parts of an accented
// glyph. Drawing commands advance a shared current point and append to the output. Contour, flex
// and accent state outlives each nested call, so a decoder serves one glyph and is then dropped.
constexpr int kStack = 6;

// An operand used as a number (subroutine, othersubr, count, code):
// quotients of div may lie far outside the integers.
int as_int(double v) {
  // NaN fails to equal itself. The -1 it becomes is refused as an argument count by callothersubr.
  if (!(v == v)) return -1;
  // Clamping comes before the cast because converting a double outside the int range is undefined.
  // Within the range the cast drops the fraction, so 7.9 gives 7.
  if (v > 2147483647.0) return 2147483647;
  if (v < -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}

class Decoder {
 public:
  Decoder(const Type1Font& font, NuvexGlyph& out) : font_(font), out_(out) {}

  int glyph(int index) {
    out_.points.clear();
    out_.contours.clear();
    out_.width = 0;
    const Type1CharString& cs = font_.charstrings[static_cast<std::size_t>(index)];
    int st = run(cs.data, cs.length, 0);
    // Running out of bytes (0) and reaching endchar (kEnd) both count as success; other values
    // pass to the caller, with the points decoded so far still in the output.
    if (st == kEnd) st = 0;
    return st;
  }

 private:
  // Differs from 0, the result of a plain return, so that an endchar inside a subroutine also
  // stops every caller above it.
  static constexpr int kEnd = -1;  // endchar reached

  int push(double v) {
    if (sp_ >= kStack) return kNuvexStackOverflow;
    stack_[sp_++] = v;
    return 0;
  }

  // Codes as the callers use them: 12 starts a contour, 13 ends a line, 14 is a curve control
  // point, 15 ends a curve.
  int add(double x, double y, std::int16_t code) {
    if (static_cast<int>(out_.points.size()) >= kNuvexMaxPoints) return kNuvexPointsFull;
    out_.points.push_back({x, y, code});
    return 0;
  }

  int add_rel(double dx, double dy, std::int16_t code) {
    cx_ += dx;
    cy_ += dy;
    return add(cx_, cy_, code);
  }

  // Ends the open contour: a closing corner at the start when the last
  // point is elsewhere, then the contour is recorded.
  int close_contour() {
    if (!open_) return 0;
    open_ = false;
    const std::size_t n = out_.points.size();
    const NuvexPoint s = out_.points[start_];
    const NuvexPoint& last = out_.points[n - 1];
    // The recorded count includes the closing point. A square drawn with three lines gets its
    // start appended and counts 5; one drawn with four lines already ends at its start and also
    // counts 5. The current point is not moved, so the next move is relative to the last drawn
    // point.
    if (last.x != s.x || last.y != s.y) {
      const int st = add(s.x, s.y, 13);
      if (st != 0) return st;
    }
    if (static_cast<int>(out_.contours.size()) >= kNuvexMaxContours) return kNuvexTooManyContours;
    out_.contours.push_back(static_cast<int>(out_.points.size() - start_));
    return 0;
  }

  int move(double dx, double dy) {
    // In a flex sequence moves deliver curve points instead of starting contours. Move 1 only
    // shifts the current point to the reference point; moves 2 to 7 give codes 14, 14, 15, 14, 14,
    // 15, which are two curves.
    if (flex_) {
      cx_ += dx;
      cy_ += dy;
      const int step = flex_step_ + 1;  // moves are counted 1..7
      if (step == 1 || step > 7) return 0;
      return add(cx_, cy_, step == 4 || step == 7 ? 15 : 14);
    }
    if (open_) {
      if (out_.points.size() - start_ < 2) {
        // A contour of a lone start point is dropped.
        out_.points.resize(start_);
        open_ = false;
      } else {
        const int st = close_contour();
        if (st != 0) return st;
      }
    }
    start_ = out_.points.size();
    open_ = true;
    return add_rel(dx, dy, 12);
  }

  // Each pair is relative to the point before it, not to the start of the curve.
  int curve(double x1, double y1, double x2, double y2, double x3, double y3) {
    int st = add_rel(x1, y1, 14);
    if (st == 0) st = add_rel(x2, y2, 14);
    if (st == 0) st = add_rel(x3, y3, 15);
    return st;
  }

  const Type1Subr* find_subr(int number) const {
    // Entries usually stand at their own number; otherwise every stored
    // entry is searched (fonts with more than 1000 Subrs call beyond 999).
    if (number >= 0 && static_cast<std::size_t>(number) < font_.subrs.size() &&
        font_.subrs[static_cast<std::size_t>(number)].number == number)
      return &font_.subrs[static_cast<std::size_t>(number)];
    for (std::size_t i = 0; i < font_.subrs.size(); ++i)
      if (font_.subrs[i].number == number) return &font_.subrs[i];
    return nullptr;
  }

  const Type1CharString* find_standard(int code) const {
    for (const Type1CharString& cs : font_.charstrings)
      if (cs.std_code == code) return &cs;
    return nullptr;
  }

  int seac() {
    if (sp_ < 5) return kNuvexStackUnderflow;
    // The parts of an accented glyph may not be accented glyphs themselves, which bounds the
    // recursion, since each part starts again at depth 0.
    if (in_seac_) return kNuvexBadCommand;
    const double asb = stack_[0], adx = stack_[1], ady = stack_[2];
    const int bchar = as_int(stack_[3]), achar = as_int(stack_[4]);
    sp_ = 0;
    const Type1CharString* base = find_standard(bchar);
    const Type1CharString* accent = find_standard(achar);
    if (base == nullptr || accent == nullptr) return kNuvexSeacMissing;
    in_seac_ = true;
    // The accent's hsbw adds its own side bearing to this. With sbx_ 50, adx 120 and asb 30 the
    // shift is 140, and an accent with side bearing 30 starts at 170, that is sbx_ + adx.
    accent_dx_ = adx + sbx_ - asb;
    accent_dy_ = ady;
    int st = run(base->data, base->length, 0);
    if (st != kEnd) return st == 0 ? kEnd : st;
    // Records the base's last contour now, so that it is counted even if the accent draws nothing.
    if (open_) {
      st = close_contour();
      if (st != 0) return st;
    }
    in_accent_ = true;
    st = run(accent->data, accent->length, 0);
    return st == 0 ? kEnd : st;
  }

  // Returns 0 at a return command or the end of the bytes, kEnd after endchar, else an error code.
  // The read position is local, so a caller resumes just behind its callsubr.
  int run(const std::uint8_t* p, std::int32_t length, int depth) {
    if (depth > kNuvexMaxDepth) return kNuvexTooDeep;
    std::int32_t i = 0;
    while (i < length) {
      const int v = p[i++];
      if (v >= 32) {
        double num = 0;
        if (v <= 246) {
          num = v - 139;
        } else if (v <= 254) {
          if (i >= length) return kNuvexTruncated;
          const int w = p[i++];
          // Two-byte numbers continue where the one-byte range of -107 to 107 stops: 247 0 gives
          // 108, 250 255 gives 1131, 251 0 gives -108 and 254 255 gives -1131.
          num = v <= 250 ? (v - 247) * 256 + w + 108 : -(v - 251) * 256 - w - 108;
        } else {
          if (i + 4 > length) return kNuvexTruncated;
          // Big-endian, assembled unsigned so that a set top bit shifts without overflow; the cast
          // to signed then makes four 0xFF bytes -1.
          const std::uint32_t u = static_cast<std::uint32_t>(p[i]) << 24 | static_cast<std::uint32_t>(p[i + 1]) << 16 |
                                  static_cast<std::uint32_t>(p[i + 2]) << 8 | p[i + 3];
          i += 4;
          num = static_cast<std::int32_t>(u);
        }
        const int st = push(num);
        if (st != 0) return st;
        continue;
      }
      int cmd = v;
      if (v == 12) {
        if (i >= length) return kNuvexTruncated;
        // Single-byte commands lie below 32, so adding 32 keeps escaped ones apart in the same
        // switch: 12 12 (div) becomes 44.
        cmd = p[i++] + 32;
      }
      // Set by commands that leave operands for the next one; the others clear the stack
      // afterwards. Drawing commands therefore read their operands from the bottom, at stack_[0].
      bool keep = false;
      int st = 0;
      switch (cmd) {
        case 13:  // hsbw
          if (sp_ < 2) return kNuvexStackUnderflow;
          if (in_accent_) {
            cx_ = stack_[0] + accent_dx_;
            cy_ = accent_dy_;
          } else {
            // Width and side bearing come from the accented glyph itself; its base must not
            // overwrite them, as the accent shift and the result depend on them.
            if (!in_seac_) {
              out_.width = stack_[1];
              sbx_ = stack_[0];
            }
            cx_ = stack_[0];
            cy_ = 0;
            open_ = false;
          }
          break;
        case 21:
          if (sp_ < 2) return kNuvexStackUnderflow;
          st = move(stack_[0], stack_[1]);
          break;
        case 22:
          if (sp_ < 1) return kNuvexStackUnderflow;
          st = move(stack_[0], 0);
          break;
        case 4:
          if (sp_ < 1) return kNuvexStackUnderflow;
          st = move(0, stack_[0]);
          break;
        case 5:
          if (sp_ < 2) return kNuvexStackUnderflow;
          st = add_rel(stack_[0], stack_[1], 13);
          break;
        case 6:
          if (sp_ < 1) return kNuvexStackUnderflow;
          st = add_rel(stack_[0], 0, 13);
          break;
        case 7:
          if (sp_ < 1) return kNuvexStackUnderflow;
          st = add_rel(0, stack_[0], 13);
          break;
        case 8:
          if (sp_ < 6) return kNuvexStackUnderflow;
          st = curve(stack_[0], stack_[1], stack_[2], stack_[3], stack_[4], stack_[5]);
          break;
        case 30:
          if (sp_ < 4) return kNuvexStackUnderflow;
          // Starts vertical and ends horizontal, so the first dx and the last dy are not in the
          // charstring; command 31 is the mirror case.
          st = curve(0, stack_[0], stack_[1], stack_[2], stack_[3], 0);
          break;
        case 31:
          if (sp_ < 4) return kNuvexStackUnderflow;
          st = curve(stack_[0], 0, stack_[1], stack_[2], 0, stack_[3]);
          break;
        case 9:
          st = close_contour();
          break;
        case 10: {  // callsubr
          if (sp_ < 1) return kNuvexStackUnderflow;
          const int n = as_int(stack_[--sp_]);
          // Subr 1 opens a flex and each call of Subr 2 counts one move just made. After seven
          // counts the next call, whatever its number, closes it, so this test must come first.
          // The subroutine's own bytes still run below.
          if (flex_ && flex_step_ >= 7) {
            flex_ = false;
          } else if (!flex_ && n == 1) {
            flex_ = true;
            flex_step_ = 0;
          } else if (flex_ && n == 2) {
            ++flex_step_;
          }
          const Type1Subr* s = find_subr(n);
          if (s == nullptr) return kNuvexSubrMissing;
          st = run(s->data, s->length, depth + 1);
          if (st != 0) return st;
          keep = true;
          break;
        }
        case 11:  // return
          return 0;
        case 14:  // endchar
          return kEnd;
        case 38:
          return seac();
        case 44:  // div
          if (sp_ < 2) return kNuvexStackUnderflow;
          if (stack_[sp_ - 1] == 0) return kNuvexBadCommand;
          stack_[sp_ - 2] /= stack_[sp_ - 1];
          --sp_;
          keep = true;
          break;
        case 48: {  // callothersubr
          if (sp_ < 2) return kNuvexStackUnderflow;
          // No othersubr is executed: its arguments just move to the second stack for pop to
          // fetch. In "4 1 3 callothersubr pop callsubr" the 4 goes across, comes back and Subr 4
          // is called.
          sp_ -= 1;  // the othersubr number
          const int n = as_int(stack_[--sp_]);
          if (n < 0 || n > sp_) return kNuvexStackUnderflow;
          for (int k = 0; k < n; ++k) {
            if (ps_ >= kStack) return kNuvexStackOverflow;
            // Taken from the top down, so the first argument ends on top and is the first one
            // popped.
            ps_stack_[ps_++] = stack_[--sp_];
          }
          keep = true;
          break;
        }
        case 49:  // pop
          // With nothing left to fetch, a pop yields 0 rather than an error.
          st = push(ps_ > 0 ? ps_stack_[--ps_] : 0);
          keep = true;
          break;
        case 0: case 1: case 2: case 3: case 12: case 15: case 16: case 17: case 18: case 19: case 20:
        case 23: case 24: case 25: case 26: case 27: case 28: case 29: case 32: case 33: case 34: case 35:
        case 36: case 37: case 39: case 40: case 41: case 42: case 43: case 45: case 46: case 47: case 65:
          // Accepted without effect on the outline; their operands are dropped below. Values not
          // listed, such as 72 from 12 40, are errors.
          break;
        default:
          return kNuvexBadCommand;
      }
      if (st != 0) return st;
      if (!keep) sp_ = 0;
    }
    return 0;
  }

  const Type1Font& font_;
  NuvexGlyph& out_;
  double stack_[kStack] = {};
  int sp_ = 0;
  double ps_stack_[kStack] = {};
  int ps_ = 0;
  double cx_ = 0, cy_ = 0, sbx_ = 0;
  // Index in the output points of the current contour's first point; meaningful only while open_
  // is set.
  std::size_t start_ = 0;
  bool open_ = false;
  bool flex_ = false;
  // Moves already counted by Subr 2, so the move being handled is number flex_step_ + 1.
  int flex_step_ = 0;
  bool in_seac_ = false, in_accent_ = false;
  double accent_dx_ = 0, accent_dy_ = 0;
};

}  // namespace

int nuvex_decode_glyph(const Type1Font& font, int glyph, NuvexGlyph& out) {
  // A bad index is refused before the output is touched; otherwise its old points and contours are
  // cleared first.
  if (glyph < 0 || static_cast<std::size_t>(glyph) >= font.charstrings.size()) return kNuvexBadCommand;
  return Decoder(font, out).glyph(glyph);
}
