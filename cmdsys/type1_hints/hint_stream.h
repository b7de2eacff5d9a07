// The compact per-character form of the Type 1 hint routines: hint arrays
// flattened from a hinted character, the external byte stream packed from
// them, and the HintPoint records decoded from the stream.
//
//   HintArrays a;  StemRefList h, v;
//   get_hint_arrays(ch, a, 1, h, v);                      // ZiChar -> arrays
//   std::vector<uint8_t> s(100000);  std::vector<int16_t> xo(n), yo(n);
//   int st = intbs2extbs(a.x.data(), a.y.data(), a.flags.data(), a.refs.data(), n,
//                        s.data(), s.size(), -4, n > 251 ? 2 : 0, xo.data(), yo.data());
//   std::vector<HintPoint> pts(n);  UnpackState u;  // starts at 3, 3, 1, 0 ...
//   unpack_outline_points(s.data(), pts.data(), u, n, 4, peek_short(s.data()));
//
// Point codes: 12 contour start, 13 corner, 14 curve control point, 15
// tangent point; HintPoint records carry 12, 13, 14 and -1 (contour end).
// Zone codes 0xFFFC..0xFFFF (one-byte forms 252..255) name the four FOGL
// alignment lines: line 0 0xFFFE, 1 0xFFFD, 2 0xFFFF, 3 0xFFFC.
//
// Stream layout (16-bit values little-endian): u16 length L (pad byte not
// counted), then one entry a point: 255 before a contour start, a flag byte
// (0x01 dx absent, 0x02 dy absent, 0x04 dx two bytes, 0x08 dy two bytes,
// 0x10 dx negative, 0x20 dy negative, 0x40 hint byte follows, 0x80 curve
// control point), dx, dy, the hint byte, and when the hint byte has 0x08 a
// reference (a point number - 1 or a zone code; two bytes when wide). The
// first entry holds the absolute position (x less the smallest x); every
// other entry the offset from the previous point in array order. Each
// contour's last point (the repeat of its start) is not written. One 0 pad
// byte follows an odd L.
//
// intbs2extbs statuses: 0; 11 a flag word has bits in 0x1F00; 13 a
// contour's start and its closing point carry two different references;
// 15 a reference written is 0; 17 the stream does not fit the buffer (or
// its 16-bit length). After a non-zero status the stream is incomplete and
// has no length; the status is printed on the terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct ZiChar;

namespace orl::type1 {

// Flag word bits of the internal hint arrays.
constexpr std::uint16_t kFlagCurve = 0x8000;   // curve control point (code 14)
constexpr std::uint16_t kFlagOnCurve = 0x4000;  // codes 13 and 15
constexpr std::uint16_t kFlagReserved = 0x1F00;  // must be clear
constexpr std::uint16_t kHintZoneRef = 0x48;     // hint byte: a stored reference follows

// The zone code of FOGL line 0..3; 0 for any other line.
std::uint16_t zone_code_of_line(int line);
// True for 0xFFFC..0xFFFF and their one-byte forms 252..255.
bool is_zone_code(std::uint32_t ref);

// One point of the working form (22 bytes, as stored by the decoder).
struct HintPoint {
  std::int16_t dx, dy;    // offset from the previous record (end records: 0)
  std::int16_t x, y;      // position
  std::int16_t code;      // 12 start, 13 on-curve, 14 control, -1 contour end
  std::int16_t hstem;     // 1-based horizontal stem number, 0 none
  std::int16_t vstem;     // 1-based vertical stem number, 0 none
  std::uint16_t ref;      // 1-based partner point, zone code, 0 none
  std::int16_t mark;      // special mark 0, 1 or 2
  std::int16_t hset, vset;  // hint-replacement set numbers
};
static_assert(sizeof(HintPoint) == 22, "HintPoint is a 22-byte record");

// Stem reference pairs of one direction: a reference below the point count
// is a 0-based point index, a larger one a zone code. Grows as needed.
struct StemRef {
  std::uint16_t first, second;
};
struct StemRefList {
  std::vector<StemRef> pairs;
  std::size_t count() const { return pairs.size(); }
};

// The internal hint arrays of one character (n entries each).
struct HintArrays {
  std::vector<std::int16_t> codes;
  std::vector<float> x, y;
  std::vector<std::uint16_t> flags;
  std::vector<std::int32_t> refs;  // -1 none, zone code, or a 1-based point number
};

// Flattens a hinted character into its arrays (sized to its point count)
// and, when with_stems is non-zero and it has hint lists, its two stem
// reference lists (zone pairs of RELLINEFOGL first, then RELHORIZLINE,
// RELHORCURVE, RELHORPOINT; vertical: RELVERTLINE, RELVERTCURVE,
// RELVERTPOINT, each entry (p0, p1, v) as the pair (p1, p0)). RELCURVFOGL
// marks the point (a contour start: its contour's last point) with 0x4048
// and the zone code. Entries naming points outside the character are
// skipped; an unknown FOGL line prints "UNKNOWN FOGL INDEX %d".
void get_hint_arrays(const ZiChar& c, HintArrays& out, std::int16_t with_stems, StemRefList& hstems,
                     StemRefList& vstems);

// The flag value of one point: 0x80 control, 0 on-curve, 0xFF00 contour
// start, with the dx/dy bits; dx and dy become magnitudes.
std::uint16_t extbs_flags(std::uint16_t flag_word, std::int32_t& dx, std::int32_t& dy);
// Writes one point entry at `pos` (no room check) and returns the position
// after it; status 15 when a reference written is 0 (the bytes are written).
std::uint8_t* extbs_put_point(std::uint16_t flag, std::uint8_t hint, std::int32_t dx, std::int32_t dy,
                              std::int32_t ref, std::int16_t wide, std::uint8_t* pos, std::int16_t zone_limit,
                              int& status);

// Packs n points into `stream` (capacity bytes). flags and refs are changed
// by the merge of every contour's last point into its start; xout/yout get
// the rounded coordinates (x shifted to start at 0).
int intbs2extbs(const float* x, const float* y, std::uint16_t* flags, std::int32_t* refs, std::int32_t n,
                std::uint8_t* stream, std::size_t capacity, std::int16_t zone_limit, std::int16_t wide,
                std::int16_t* xout, std::int16_t* yout);

// Decoder state, in and out: start with UnpackState{} (flag byte and cursor
// at 3, first contour 1, coordinates 0).
struct UnpackState {
  std::int32_t flag_pos = 3, cursor = 3;
  std::int16_t first_contour = 1;
  std::int16_t start_x = 0, start_y = 0, cur_x = 0, cur_y = 0;
};

// Decodes a whole stream of `length` bytes into at most n records of
// `out` (which has room for n). References are one byte while n + reserved
// is below 256. Bytes past `length` are never read; an entry that runs past
// it is dropped and its slot becomes the end record. Returns 0.
int unpack_outline_points(const std::uint8_t* stream, HintPoint* out, UnpackState& state, std::int32_t n,
                          std::int32_t reserved, std::int32_t length);

}  // namespace orl::type1
