// Random hinted characters (wild point indices, FOGL lines and zone codes
// in the hint lists) through the whole chain of the ZB program's white-stem
// step: hint arrays, byte stream, decoder, stems, counter groups, counter
// hints.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "cmdsys/terminal.h"
#include "cmdsys/type1_hints/tests/hint_support.h"
#include "cmdsys/fuzz/fuzz_support.h"

namespace {

using Input = orl::cmdsys::fuzz::ByteInput;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orl::type1;
  static std::string sink;
  orl::cmdsys::terminal_capture(&sink);
  sink.clear();
  Input in{data, size};
  const int n = in.byte() % 64 + (in.byte() & 1 ? 250 : 0);  // also past the one-byte references
  std::vector<std::int16_t> codes(n);
  std::vector<float> x(n), y(n);
  for (int i = 0; i < n; ++i) {
    std::uint8_t k = in.byte();
    codes[i] = static_cast<std::int16_t>(i == 0 ? 12 : 12 + k % 4);
    x[i] = static_cast<float>(in.word()) / ((k & 0x80) ? 3.0f : 1.0f);
    y[i] = static_cast<float>(in.word());
  }
  auto c = orl::type1::test::make_char(codes, x, y);
  static const int kinds[] = {RELLINEFOGL, RELCURVFOGL, RELHORIZLINE, RELVERTLINE, RELHORCURVE,
                              RELVERTCURVE, RELHORPOINT, RELVERTPOINT, HORCOUNTER};
  const int entries = in.byte() % 40;
  for (int e = 0; e < entries; ++e) {
    int kind = kinds[in.byte() % (sizeof kinds / sizeof kinds[0])];
    std::int16_t v[3] = {in.word(), in.word(), in.word()};
    if (in.byte() & 1) v[0] = static_cast<std::int16_t>(static_cast<std::uint16_t>(v[0]) % (n + 1));
    if (in.byte() & 1) v[1] = static_cast<std::int16_t>(kind == RELLINEFOGL || kind == RELCURVFOGL ? v[1] % 5 : v[1]);
    zi_hint_append((*c->hints)[kind - 1], v);
  }
  HintZones zones{in.word(), in.word(), in.word(), static_cast<std::int16_t>(in.byte() ? 1000 : 2048)};
  std::size_t room = in.byte() & 1 ? 100000 : in.byte();
  orl::type1::test::run_chain(*c, zones, room, static_cast<std::int16_t>(in.byte() & 1));
  orl::cmdsys::terminal_reset();
  return 0;
}
