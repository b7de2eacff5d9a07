// Vornic over arbitrary characters: the bytes fill a ZK character's header
// words, contour table and point blocks (sizes as the bytes say, so that
// counts and blocks disagree), which is drawn in both modes with its marks
// through the class and the exports. Nothing may crash or read outside a
// block.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "memory/haspin/haspin.h"
#include "outside/vornic/vornic.h"
#include "platform/gui/harness.h"

namespace {

HGLOBAL Block(const std::uint8_t*& p, const std::uint8_t* end, std::size_t bytes) {
  HGLOBAL h = nullptr;
  if (bytes == 0) return nullptr;
  GetMemory(&h, static_cast<int>(bytes));
  auto* d = static_cast<std::uint8_t*>(GlobalLock(h));
  const std::size_t have = std::min<std::size_t>(bytes, static_cast<std::size_t>(end - p));
  if (d != nullptr) std::memcpy(d, p, have);
  GlobalUnlock(h);
  p += have;
  return h;
}

class Drawer : public Vornic {
 public:
  Drawer() {
    m_zoom = m_zoomScreen = 100;
    m_xOrigin = 20;
    m_yOrigin = 100;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool init = [] {
    orl::gui::test::InitApplication();
    return true;
  }();
  (void)init;
  if (size < 8) return 0;
  const std::uint8_t* p = data;
  const std::uint8_t* end = data + size;
  const unsigned points = p[0] | (p[1] << 8);
  const unsigned contours = p[2] % 64;
  const unsigned blockPoints = (p[3] | (p[4] << 8)) % 3000;
  p += 5;
  ZKCharData ch;
  ch.m_header[ZKCharData::kPointCount] = static_cast<std::uint16_t>(points);
  ch.m_nContours = static_cast<std::int32_t>(contours);
  ch.m_hContours = Block(p, end, contours * sizeof(ContourEntry));
  ch.m_hKind = Block(p, end, blockPoints * 2);
  ch.m_hX = Block(p, end, blockPoints * 4);
  ch.m_hY = Block(p, end, blockPoints * 4);
  ch.m_leftLine = 0;
  ch.m_rightLine = 500;
  CBitmap bmp;
  bmp.CreateCompatibleBitmap(nullptr, 120, 120);
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap* old = dc.SelectObject(&bmp);
  Drawer d;
  d.DisplayZKCharacter(&dc, &ch, 0, RGB(0, 0, 0));
  d.DisplayZKCharacter(&dc, &ch, 1, RGB(0, 0, 0));
  d.ShowZKCharMarks(&dc, &ch, 1, 2, 3, 4, 10, 1.0f);
  Vornic_DisplayCharacter(&dc, &ch, 0, RGB(0, 0, 0));
  Vornic_DisplayBoundingBox(&dc, &ch, 0);
  Vornic_DisplayLSBRSB(&dc, &ch, 0, 1.0f);
  dc.SelectObject(old);
  return 0;
}
