// Arbitrary bytes as "RasterColor.Tab" and as "Raster.Tab": every count is
// checked against the length, no read goes past the bytes.
#include <cstddef>
#include <cstdint>

#include "editor/app/glimret_app.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  RasterColorTable colors{0, nullptr};
  if (glimret::ParseRasterColorTable(data, size, colors)) {
    unsigned sum = 0;
    for (int i = 0; i < colors.count; ++i) sum += colors.colors[i];
    (void)sum;
  }
  glimret::FreeRasterColorTable(colors);
  RasterTable table{0, nullptr, nullptr};
  if (glimret::ParseRasterTable(data, size, table)) {
    int sum = 0;
    for (int i = 0; i < kRasterEntryCount; ++i) sum += RasterTableIntensity(&table, i);
    for (int i = 0; i < table.extraCount; ++i) sum += table.extra[i].words[6];
    (void)sum;
  }
  glimret::FreeRasterTable(table);
  return 0;
}
