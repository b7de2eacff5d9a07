// Random character records, consistent or not, through every drawing of
// Lumrik onto a small memory bitmap: no input may crash, hang or read
// outside a block.
#include <sanitizer/lsan_interface.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "display/lumrik.h"
#include "memory/haspin/haspin.h"
#include "platform/core/msgbox.h"
#include "platform/gui/harness.h"

namespace {

// Cuts the next bytes off the input into a new memory block and moves data and size past them. The
// block is requested at full size even when the input runs short: with 12 bytes asked and 10 left,
// 10 are copied and size becomes 0.
HGLOBAL Block(const std::uint8_t*& data, std::size_t& size, std::size_t bytes) {
  HGLOBAL h = nullptr;
  GetMemory(&h, static_cast<int>(bytes));
  const std::size_t n = std::min(bytes, size);
  if (n > 0 && h != nullptr) {
    std::memcpy(GlobalLock(h), data, n);
    GlobalUnlock(h);
  }
  data += n, size -= n;
  return h;
}

}  // namespace

// The application, and the system's font set, which the first text drawn
// (point numbers) loads once and which keeps blocks the leak checker cannot
// reach: made here, before the inputs, with those blocks left out of the
// leak checks.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The final 0 keeps a platform already set in the environment. This has to come before the
  // application is created, which reads it.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  __lsan_disable();
  orl::gui::test::InitApplication();
  {
    CBitmap b;
    CDC d;
    b.CreateCompatibleBitmap(nullptr, 8, 8);
    d.CreateCompatibleDC(nullptr);
    CBitmap* o = d.SelectObject(&b);
    d.TextOut(0, 0, std::string("0"));
    // The first bitmap goes back into the context before b and d are destroyed, so b is not
    // deleted while selected.
    d.SelectObject(o);
  }
  __lsan_enable();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static orl::MessageBoxRecorder boxes;
  // The recorder lives for the whole run, so it is emptied for each input.
  boxes.clear();
  // The first eight bytes hold the parameters, so anything shorter cannot be read.
  if (size < 8) return 0;
  // Low byte first: 0x10, 0x02 gives 528.
  const unsigned points = data[0] | (data[1] << 8);
  const int contours = static_cast<int>(data[2] | (data[3] << 8)) - 4;  // may be negative
  // Gives -1 to 3.
  const int mode = data[4] % 5 - 1;
  // Runs from 1 to 24736 and is never 0, since it also serves as a window extent below.
  const int zoom = 1 + data[5] * 97;
  const int pick = data[6];
  data += 8, size -= 8;
  // With 600 points claimed, 512 to 515 are stored; with 10 claimed and pick 2, 12 are stored.
  const unsigned stored = std::min(points, 512u) + (pick & 3);  // arrays may be shorter or longer
  ZKCharData ch;
  ch.m_header[ZKCharData::kPointCount] = static_cast<std::uint16_t>(points);
  ch.m_nContours = contours;
  // Twelve bytes per contour entry. A negative count asks for an empty block, and a count of 300
  // still gets just 256 entries, so the table can disagree with m_nContours.
  ch.m_hContours = Block(data, size, 12u * static_cast<unsigned>(std::max(0, std::min(contours, 256))));
  ch.m_hKind = Block(data, size, 2u * stored);
  ch.m_hX = Block(data, size, 4u * stored);
  ch.m_hY = Block(data, size, 4u * stored);
  ch.m_hSelect = Block(data, size, 4u * stored);
  // Whatever input is left goes into the header words; once it runs out, the remaining words keep
  // their values.
  for (std::uint16_t& w : ch.m_header) {
    if (size < 2) break;
    std::memcpy(&w, data, 2);
    data += 2, size -= 2;
  }
  // The loop above may have overwritten the count, so it is set again to the value the blocks were
  // sized from.
  ch.m_header[ZKCharData::kPointCount] = static_cast<std::uint16_t>(points);

  CBitmap bmp;
  CDC dc;
  bmp.CreateCompatibleBitmap(nullptr, 24, 24);
  dc.CreateCompatibleDC(nullptr);
  CBitmap* old = dc.SelectObject(&bmp);
  Lumrik lum;
  lum.m_zoomScreen = zoom;
  lum.m_yOrigin = 24;
  const DisplayMode m = static_cast<DisplayMode>(mode);
  Lumrik_DisplayCharacter(&dc, &ch, mode, RGB(0, 0, 0));
  Lumrik_DisplayCharacterROP(&dc, &ch, mode, RGB(0, 0, 0));
  // The contour number runs from -1 to 6, so it can lie outside the table.
  Lumrik_DisplayContour(&dc, &ch, pick % 8 - 1, mode, 0, 0);
  Lumrik_DisplaySelContour(&dc, &ch, mode, 0);
  lum.DisplayBECharacter(&dc, &ch, m, 0);
  lum.DisplayCharacterROP(&dc, &ch, m, 0);
  lum.DisplayBEContour(&dc, &ch, pick % 8 - 1, m, 0, 0);
  lum.DisplayBESelContour(&dc, &ch, m, 0, pick & 1);
  // With no points, l is -1 and the range is empty.
  int f = 0, l = static_cast<int>(points) - 1;
  lum.GetSectionIndex(&ch, &f, &l, pick);
  DisplayParameter p{};
  Lumrik_InitDisplayParameter(&p);
  p.scaleX = p.scaleY = 1.0f;
  // The range may start at 0 to 15 and span up to 15 more points, without regard to contour
  // borders.
  Lumrik_CreateXYContourCoord(&ch, pick % 16, pick % 16 + (pick >> 4), 0, 0, &p);
  Lumrik_FreeDisplayParameter(&p);
  float xs[4] = {}, ys[4] = {};
  lum.DrawBezierCurve(&dc, xs, ys, 4);

  // Cell drawing, marks, guides, frames and grids.
  const int contour = pick % 8 - 1, point = pick % 32 - 1, other = (pick >> 3) - 2;
  const COLORREF c = RGB(pick, 0, 255 - pick);
  // Top is larger than bottom, as in a mapping whose y axis points up.
  const CRect page(-pick, 24 + pick, 24 + pick, -pick);
  const int step = pick % 7 - 1;  // 0 and below included
  // Inputs with this bit draw the rest under a scaled mapping; the negative viewport height turns
  // the y axis upwards.
  if (pick & 8) {
    dc.SetMapMode(MM_ISOTROPIC);
    dc.SetWindowExt(zoom, zoom);
    dc.SetViewportExt(24, -24);
    dc.SetViewportOrg(0, 24);
  }
  Lumrik_DisplayOrgBeChar(&dc, &ch, mode, c, pick * 40);
  Lumrik_DisplayOrgBeCharSelectContourOnly(&dc, &ch, mode, c);
  lum.DisplayOrgBeChar(&dc, &ch, m, c, pick * 40);
  lum.DisplayOrgBeCharSelectContourOnly(&dc, &ch, m, c);
  Lumrik_ShowBeCharMarks(&dc, &ch, 1, 2, 3, 4, 10, 1.0f);
  Lumrik_ShowBeContourMarks(&dc, &ch, contour, 1, 2, 3, 4, 10, 1.0f);
  lum.ShowBeCharMarks(&dc, &ch, 1, 2, 3, 4, 10, 1.0f);
  lum.ShowBeContourMarks(&dc, &ch, contour, 1, 2, 3, 4, 10, 1.0f, pick & 1);
  lum.DrawMarksOnDevice(&dc, &ch, 1, 2, 3, 4, point, other, 1.0f);
  Lumrik_ImproverMarks(&dc, float(point), float(other), pick % 3, pick & 1, pick % 9, c);
  lum.ImproverMarks(&dc, float(point), float(other), pick % 3, pick & 1, float(pick % 9), c);
  Lumrik_DrawSelectedPoint(&dc, &ch, point, c);
  Lumrik_DrawSelectedContour(&dc, &ch, contour, c);
  Lumrik_DrawSelectedChar(&dc, &ch, c);
  Lumrik_DrawPointsSelected(&dc, &ch, c);
  Lumrik_DrawSelectedPoints(&dc, &ch, point, other, c);
  lum.DrawSelectedPoint(&dc, &ch, point, c);
  lum.DrawSelectedContour(&dc, &ch, contour, c);
  lum.DrawSelectedChar(&dc, &ch, c);
  Lumrik_DisplayOverlapPoints(&dc, &ch, ch.m_hX, ch.m_hY, static_cast<int>(points), c);
  // The second value leaves the range of a 32-bit int for many inputs: other = 3 gives 3e9, above
  // 2147483647.
  for (float at : {float(point), float(other) * 1e9f}) {
    lum.DrawBEStartDigitizerMark(&dc, at, at);
    lum.DrawCurSelPoint(&dc, at, at);
    lum.DrawCurrentDigPoint(&dc, at, at);
    lum.DrawBECorner(&dc, at, at);
    lum.DrawBETangent(&dc, at, at);
    lum.DrawBECurve(&dc, at, at);
  }
  Lumrik_DisplayXMinMax(&dc, &ch, c, page);
  Lumrik_DisplayYMinMax(&dc, &ch, c, page);
  Lumrik_VertGuideLines(&dc, ch.m_hSelect, static_cast<int>(points), c, page, pick & 1, &ch);
  Lumrik_HorzGuideLines(&dc, ch.m_hSelect, static_cast<int>(points), c, page);
  Lumrik_DisplayBaseLine(&dc, c, page);
  Lumrik_DisplayFrame15000(&dc, &ch, c, pick * 100);
  Lumrik_DisplayLRSBLine(&dc, &ch, c, 0, nullptr);
  Lumrik_DisplayLSBRSB(&dc, &ch, c);
  Lumrik_DisplayGrids(&dc, &ch, c, page, step);
  long range[2] = {-pick, pick * 3}, frame = pick * 50;
  lum.DisplayXMinMax(&dc, &ch, c, page);
  lum.DisplayYMinMax(&dc, &ch, c, page);
  lum.VertGuideLines(&dc, ch.m_hSelect, static_cast<int>(points), c, page, pick & 1, &ch);
  lum.HorzGuideLines(&dc, ch.m_hSelect, static_cast<int>(points), c, page);
  lum.DisplayBaseLine(&dc, c, page);
  // Single bits of pick switch the optional pointers between null and a real value, so both
  // branches are reached.
  lum.DisplayFrame(&dc, &ch, c, pick * 100, (pick & 2) ? &frame : nullptr, 1.0f);
  lum.DisplayLRSBLine(&dc, float(pick % 90), &ch, c, 0, (pick & 4) ? range : nullptr);
  lum.DisplayLSBRSB(&dc, &ch, c, 1.0f);
  lum.DisplayGrids(&dc, &ch, c, page, step);
  lum.DisplayDigitizingNumber(&dc, &ch);
  // Deselects bmp before the context and the bitmap are destroyed.
  dc.SelectObject(old);
  return 0;
}
