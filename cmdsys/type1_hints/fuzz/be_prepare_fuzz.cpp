// Random BE characters (codes, coordinates, contour directory, header and
// scale) through the BE preparation of the ZB program.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cmdsys/blocks.h"
#include "cmdsys/cmdtab.h"
#include "cmdsys/terminal.h"
#include "fontfiles/char_record.h"
#include "cmdsys/type1_hints/be_prepare.h"

// Builds one character out of the input bytes and hands it to prepare_be_character, with output
// buffers of limited capacity and sometimes an altered contour directory. The command tables are
// set up on the first call and kept for later ones, and terminal output goes to a static string
// during the call. Input that runs out reads as zeros, so even an empty input makes a full run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool ready = false;
  static std::string sink;
  if (!ready) {
    orl::cmdsys::init_units();
    orl::cmdsys::init_command_tables();
    orl::cmdsys::protst.state = -1;
    ready = true;
  }
  orl::cmdsys::terminal_capture(&sink);
  sink.clear();
  std::size_t pos = 0;
  auto byte = [&]() -> std::uint8_t { return pos < size ? data[pos++] : 0; };
  auto word = [&]() { return static_cast<std::int16_t>(byte() | (byte() << 8)); };
  const int n = byte() % 80;
  const int room = byte() % 40;
  const int cap = n + room;
  // The extra slot keeps the arrays non-empty when cap is 0.
  std::vector<std::int16_t> codes(cap + 1, 0), oc(cap + 1);
  std::vector<float> x(cap + 1, 0), y(cap + 1, 0), ox(cap + 1), oy(cap + 1);
  for (int i = 0; i < n; ++i) {
    std::uint8_t k = byte();
    // The first point is a start (12); after that a set top bit gives a control point (14), else
    // the low two bits choose 12 to 15.
    codes[i] = static_cast<std::int16_t>(i == 0 ? 12 : (k & 0x80) ? 14 : 12 + k % 4);
    x[i] = word() / 4.0f;
    y[i] = word() / 4.0f;
  }
  std::vector<std::int16_t> dir(2 + 6 * 100, 0);
  int dcap = static_cast<int>(dir.size()), st = 0, nn = n;
  pack_contour_directory(codes.data(), x.data(), y.data(), &nn, dir.data(), &dcap, &st);
  if (byte() & 1) {
    // A damaged directory: wild orientation, nesting and point counts.
    const int contours = static_cast<int>(orl::rws::directory_contours(dir.data()));
    for (int c = 1; c <= contours; ++c) {
      // The highest index touched for contour c is 6c + 1, which for contour 100 is 601, the last
      // of the 602 values.
      dir[6 * c - 2] = static_cast<std::int16_t>(byte() % 3 - 1);
      dir[6 * c - 1] = static_cast<std::int16_t>(byte() % 4);
      if (byte() & 1) dir[6 * c + 1] = static_cast<std::int16_t>(byte());
    }
  }
  float header[17] = {};
  header[2] = 3;
  // An odd byte states the true point count, an even one takes any value from 0 to 255.
  header[7] = static_cast<float>(byte() & 1 ? n : byte());
  for (int k = 8; k <= 15; ++k) header[k] = word();
  const float scales[] = {1.0f, 0.5f, 0.0666667f, 2.0f};
  float scale = scales[byte() % 4];
  orl::cmdsys::cmdpar.iex = byte() & 1;
  std::int32_t param = 0, status = 0;
  orl::type1::prepare_be_character(header, dir.data(), param, scale, codes.data(), x.data(), y.data(), oc.data(),
                                   ox.data(), oy.data(), cap, status);
  orl::cmdsys::terminal_reset();
  return 0;
}
