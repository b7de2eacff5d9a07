// Arbitrary bytes as a BMP file for CDibImage: a read either fails and
// leaves the image empty, or gives rows and a colour table that every pixel
// can be read from; a read image is written back into a file.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "editor/app/dib_image.h"
#include "platform/gui/app.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool app = [] {
    // No display is needed: images are drawn off screen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    orl::gui::EnsureApplication();
    return true;
  }();
  (void)app;
  CDibImage img;
  if (!img.ReadMemory(data, size)) {
    if (img.m_pInfo || img.m_pBits) __builtin_trap();
    return 0;
  }
  const int row = img.AlignedRowBytes();
  unsigned sum = 0;
  for (int y = 0; y < img.Height(); ++y) sum += img.m_pBits[static_cast<std::size_t>(y) * row + row - 1];
  for (int i = 0; i < img.ColorCount() && i < 256; ++i) sum += img.m_pInfo->bmiColors[i].rgbRed;
  (void)sum;
  static const std::string out = "/tmp/dib_read_fuzz_" + std::to_string(::getpid()) + ".bmp";
  img.SaveFile(out.c_str());
  CDibImage back;
  back.LoadFile(out.c_str());
  return 0;
}
