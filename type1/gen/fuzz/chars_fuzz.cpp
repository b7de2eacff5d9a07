// Random hinted characters (wild point indices and counter entries in the
// hint lists) through the Type 1 character preparation: plain and curve
// scaling, part matching of a character against itself and its first half,
// the counter values, and the charstring builder of both variants as plain
// glyphs and as a composite of two parts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cmdsys/terminal.h"
#include "type1/gen/charstrings.h"
#include "type1/gen/prepare.h"
#include "cmdsys/type1_hints/tests/hint_support.h"
#include "cmdsys/fuzz/fuzz_support.h"

namespace {

using Input = orl::cmdsys::fuzz::ByteInput;

// Flat arrays and packed stream of a scaled character, as the generator
// makes them.
struct Packed {
  // Everything a T1GlyphInput points at lives here, so a Packed must outlive the inputs made from
  // it.
  orl::type1::HintArrays a;
  orl::type1::StemRefList h, v;
  std::vector<std::uint8_t> stream = std::vector<std::uint8_t>(100000);
  std::vector<std::int16_t> xo, yo;
  bool ok = false;
};
Packed pack(ZiChar& c) {
  using namespace orl::type1;
  Packed p;
  get_hint_arrays(c, p.a, 1, p.h, p.v);
  const int n = static_cast<int>(p.a.codes.size());
  p.xo.assign(n, 0);
  p.yo.assign(n, 0);
  // Above 251 points another argument value is passed. The input's point count of 0..79 or
  // 240..319 reaches both cases, and any result but 0 leaves ok false.
  p.ok = intbs2extbs(p.a.x.data(), p.a.y.data(), p.a.flags.data(), p.a.refs.data(), n, p.stream.data(),
                     p.stream.size(), -4, n > 251 ? 2 : 0, p.xo.data(), p.yo.data()) == 0;
  return p;
}

// Copies the metrics but only borrows the stream and stem lists of p.
orl::type1::T1GlyphInput input(Packed& p, const ZiChar& c, int number) {
  orl::type1::T1GlyphInput in;
  in.stream = p.stream.data();
  in.stream_size = p.stream.size();
  in.metrics.points = static_cast<std::int32_t>(p.a.codes.size());
  in.metrics.advance = static_cast<std::int32_t>(c.advance);
  in.metrics.lsb = static_cast<std::int32_t>(c.lsb);
  in.metrics.extent = static_cast<std::int32_t>(c.extent);
  in.metrics.ymin = static_cast<std::int32_t>(c.ymin);
  in.metrics.ymax = static_cast<std::int32_t>(c.ymax);
  in.href = &p.h;
  in.vref = &p.v;
  in.number = number;
  return in;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orl::type1;
  // Static, so the address handed to the capture stays valid between runs; clearing it keeps
  // messages from piling up.
  static std::string sink;
  orl::cmdsys::terminal_capture(&sink);
  sink.clear();
  Input in{data, size};
  const int n = in.byte() % 80 + (in.byte() & 1 ? 240 : 0);
  std::vector<std::int16_t> codes(n);
  std::vector<float> x(n), y(n);
  for (int i = 0; i < n; ++i) {
    const std::uint8_t k = in.byte();
    // The first point must start a contour, hence 12; later ones get 12 to 15, so new contours
    // begin at random.
    codes[i] = static_cast<std::int16_t>(i == 0 ? 12 : 12 + k % 4);
    x[i] = static_cast<float>(in.word() % 16000);
    y[i] = static_cast<float>(in.word() % 16000);
  }
  auto c = orl::type1::test::make_char(codes, x, y);
  c->advance = static_cast<float>(in.word());
  c->lsb = static_cast<float>(in.word() % 2000);
  static const int kinds[] = {RELLINEFOGL, RELCURVFOGL, RELHORIZLINE, RELVERTLINE, RELHORCURVE,
                              RELVERTCURVE, RELHORPOINT, RELVERTPOINT, HORCOUNTER, VERTCOUNTER};
  const int entries = in.byte() % 40;
  for (int e = 0; e < entries; ++e) {
    const int kind = kinds[in.byte() % (sizeof kinds / sizeof kinds[0])];
    std::int16_t v[3] = {in.word(), in.word(), in.word()};
    // Half of the indices are brought into 0..n, where n itself is one past the last 0-based
    // point. The unsigned cast keeps the remainder from being negative: with n = 10, -1 becomes
    // 65535 and gives 8. Dividing by n + 1 also works for n = 0.
    if (in.byte() & 1) v[0] = static_cast<std::int16_t>(static_cast<std::uint16_t>(v[0]) % (n + 1));
    if (in.byte() & 1) v[1] = static_cast<std::int16_t>(static_cast<std::uint16_t>(v[1]) % (n + 1));
    orl::type1::test::add_hint(*c, kind, {v[0], v[1], v[2]});
  }
  const float scale = 1000.0f / (in.byte() & 1 ? 15000.0f : 2048.0f);
  // The targets start small, while the scaling asks for room for ten points per source point, so
  // the growing paths run too.
  auto zb = zi_char_new(4, 4), zi = zi_char_new(4, 4);
  std::vector<std::uint32_t> map;
  const int s1 = t1_scale_char(*c, scale, *zb, map);
  // 70 is the default tolerance of T1JobValues and 555 the one t1_job_params sets for "fli" 2.
  const int s2 = t1_scale_char_curves(*c, scale, in.byte() & 1 ? 70.0f : 555.0f, *zi, map);
  std::vector<std::int16_t> counters;
  // Taken from the plain scaling only and used for both variants; the list stays empty when that
  // scaling failed.
  if (s1 == 0) t1_counter_values(*zb, counters);

  T1CharstringState state;
  std::string subrs, chars;
  const std::int16_t align[13] = {-11, 705, 0, 448, -22, 666, 0, 0, 40, -100, 431, 683, 0};
  for (ZiChar* t : {zb.get(), zi.get()}) {
    if ((t == zb.get() ? s1 : s2) != 0) continue;
    Packed p = pack(*t);
    if (!p.ok) continue;
    std::int16_t dx = 0, dy = 0;
    const std::vector<float> fx(p.xo.begin(), p.xo.end()), fy(p.yo.begin(), p.yo.end());
    // A character must match itself without offset: once contour k has matched, the search goes on
    // at k + 1, so each contour meets its own copy first.
    if (t1_match_part(fx, fy, p.a.codes, fx, fy, p.a.codes, dx, dy) != 0 || dx != 0 || dy != 0) __builtin_trap();
    const std::size_t half = fx.size() / 2;
    // The cut may fall inside a contour, so a match and a failure are both valid and the result is
    // not looked at.
    t1_match_part(std::span(fx).first(half), std::span(fy).first(half), std::span(p.a.codes).first(half), fx, fy,
                  p.a.codes, dx, dy);
    T1CharstringArgs a;
    a.subrs = &subrs;
    a.charstrings = &chars;
    a.zones = HintZones{683, 431, -194, 1000};
    a.align = align;
    // One byte per switch, each 0 or 1, so both variants can run under different settings.
    a.hint_mode = static_cast<std::int16_t>(in.byte() % 2);
    a.use_references = static_cast<std::int16_t>(in.byte() % 2);
    a.fixed_zones = static_cast<std::int16_t>(in.byte() % 2);
    a.counter_mode = static_cast<std::int16_t>(in.byte() % 2);
    a.counter_values = counters;
    a.name = "g";
    // The glyph points into p, which lives until both builder calls of this pass are done.
    a.glyph = input(p, *t, 7);
    if (t == zb.get()) t1_charstrings_zb(state, a);
    else t1_charstrings(state, a);
    // The same character as a composite of itself and itself moved.
    a.composite = true;
    a.name = "comp";
    a.glyph.number = 9;
    // Both parts borrow the same arrays as the whole glyph; only the number and the offset of the
    // second part, at most 499 either way, differ.
    a.part1 = input(p, *t, 10);
    a.part2 = input(p, *t, 11);
    a.part2_dx = static_cast<std::int16_t>(in.word() % 500);
    a.part2_dy = static_cast<std::int16_t>(in.word() % 500);
    if (t == zb.get()) t1_charstrings_zb(state, a);
    else t1_charstrings(state, a);
  }
  zi_char_free(*zb);
  zi_char_free(*zi);
  zi_char_free(*c);
  return 0;
}
