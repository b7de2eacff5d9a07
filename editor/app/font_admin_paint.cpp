// FontAdminFrm's painting: the header labels, and per cell its label, its
// box and the thumbnail of the character (Molvar's grey bitmap drawn as a
// device-independent bitmap with SRCAND, so palette colour 0 leaves the
// white box white).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "editor/app/dib_image.h"
#include "editor/app/font_admin_frm.h"
#include "editor/app/font_admin_tables.h"
#include "editor/app/glimret_doc.h"
#include "editor/app/window_protocol.h"
#include "memory/haspin/haspin.h"
#include "outside/molvar/molvar_thumbnail.h"
#include "outside/plindo/plindo.h"
#include "outside/zeprin/zeprin.h"

namespace {

// The side matches the 28 * 28 grey array RenderThumbnail fills, and it leaves a one-pixel frame
// above and below in the 30-pixel box.
constexpr int kThumbSide = 28;
constexpr int kThumbCapacity = 30000;
constexpr int kPaletteBytes = 256 * 4;
constexpr int kBitsOffset = 14 + 40 + kPaletteBytes;  // 1078

// A work table published in adrtab while it lives (the paint's block, or
// one of its own for a thumbnail rendered outside a paint).
class WorkTable {
 public:
  // An existing table is left alone and block_ stays empty, so inside a paint this object costs no
  // allocation. Only when adrtab is null does it allocate, publish its own block and then run
  // inifg_, which therefore comes after the assignment.
  WorkTable() {
    if (adrtab != nullptr) return;
    block_.assign(kThumbWorkBytes / sizeof(float), 0.0f);
    adrtab = block_.data();
    const float level = 0.0f;
    inifg_(&level);
  }
  ~WorkTable() {
    // Clears adrtab only if it still points to this object's block. A table published by OnPaint
    // must outlive this object, because the next cells draw with it.
    if (!block_.empty() && adrtab == block_.data()) adrtab = nullptr;
  }
  WorkTable(const WorkTable&) = delete;
  WorkTable& operator=(const WorkTable&) = delete;

 private:
  std::vector<float> block_;
};

}  // namespace

// Reads the character, fits its points into a square box, converts the outline with specbezk_ and
// rasterises it with OutlineToGreyBitmap. The output arrays hold a usable picture only when the
// result is true; on false the caller leaves the cell's box empty.
bool FontAdminFrm::RenderThumbnail(int number, std::uint8_t grey[28 * 28], std::uint8_t red[16],
                                   std::uint8_t green[16], std::uint8_t blue[16]) {
  if (m_pDocument == nullptr) return false;
  ZKCharData ch;
  if (Zeprin_GetCharKXY(&m_pDocument->m_fileParam, number, &ch) != 0) return false;
  int em = m_pDocument->m_fontHeader[glimret::kHeaderBodySize];
  // A missing or negative body size falls back to 1000, which keeps the box, and the divisor made
  // from it, above zero.
  if (em <= 0) em = 1000;
  // The cast reads the header word as a signed 16-bit value, so a distance can be negative.
  const int d = static_cast<std::int16_t>(m_pDocument->m_fontHeader[glimret::kHeaderDistance]);
  const int n = static_cast<int>(ch.PointCount());
  // Each memory block must hold at least n elements before anything is copied, since the point
  // count and the block sizes are separate values that could disagree.
  if (n > 0 && (!ch.m_hKind || !ch.m_hX || !ch.m_hY || GlobalSize(ch.m_hKind) < n * sizeof(std::int16_t) ||
                GlobalSize(ch.m_hX) < n * sizeof(float) || GlobalSize(ch.m_hY) < n * sizeof(float)))
    return false;
  std::vector<std::int16_t> kinds(static_cast<std::size_t>(n));
  std::vector<float> x(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(n));
  if (n > 0) {
    // The points are copied out because the scaling below changes them in place. The character's
    // own blocks keep their font units.
    HandleClass hk(ch.m_hKind, 1), hx(ch.m_hX, 1), hy(ch.m_hY, 1);
    const auto* pk = static_cast<const std::int16_t*>(hk.Lock());
    const auto* px = static_cast<const float*>(hx.Lock());
    const auto* py = static_cast<const float*>(hy.Lock());
    if (!pk || !px || !py) return false;
    std::copy(pk, pk + n, kinds.begin());
    std::copy(px, px + n, x.begin());
    std::copy(py, py + n, y.begin());
  }
  // The box shows 1.2 em a side from the origin's left and d below the
  // baseline; a glyph that reaches past it (accents, deep descenders, wide
  // signs) widens the box to its points' extent, so the whole glyph stays
  // inside. The points then go into the box's units.
  const float nominal = 1.2f * static_cast<float>(em);
  // With em 1000 and d 200 the starting box runs from 0 to 1200 across and from -200 to 1000
  // upwards. The loop only ever widens it.
  float left = 0.0f, right = nominal, bottom = -static_cast<float>(d), top = bottom + nominal;
  for (int i = 0; i < n; ++i) {
    // A NaN or infinity would spoil the extent and with it every scaled point, so one such
    // coordinate gives up the thumbnail.
    if (!std::isfinite(x[i]) || !std::isfinite(y[i])) return false;
    left = std::min(left, x[i]);
    right = std::max(right, x[i]);
    bottom = std::min(bottom, y[i]);
    top = std::max(top, y[i]);
  }
  // The longer side serves both directions, so the glyph keeps its proportions. For em 1000 and d
  // 200, a point at y 1300 makes the height 1500 and the whole glyph shrinks by 1200/1500. The
  // span is never below 1.2 em, so the division is defined.
  const float span = std::max(right - left, top - bottom);
  const float k = kThumbBoxUnits / span;
  for (int i = 0; i < n; ++i) {
    x[i] = (x[i] - left) * k;
    y[i] = (y[i] - bottom) * k;
  }
  const int contours = std::max(0, static_cast<int>(ch.m_nContours));
  // Six 16-bit words per contour and two more, the same size that contourBytes states in bytes:
  // three contours give 20 words, or 40 bytes.
  std::vector<std::uint16_t> contourBlock(static_cast<std::size_t>(6 * contours + 2));
  std::vector<std::uint16_t> headerBlock(kCharHeaderBlockBytes / 2);
  if (Plindo_CopyContourHeader(&ch, contourBlock.data()) < 0 || Plindo_CopyCharHeader(&ch, headerBlock.data()) < 0)
    return false;
  // The converted outline: at most kThumbCapacity points; more gives no
  // thumbnail (the box stays white).
  std::vector<std::int16_t> outKinds(kThumbCapacity);
  std::vector<float> outX(kThumbCapacity), outY(kThumbCapacity);
  const int contourBytes = 12 * contours + 4;
  const float factor = 1.0f;
  const int capacity = kThumbCapacity;
  int status = 0;
  specbezk_(headerBlock.data(), contourBlock.data(), &contourBytes, &factor, kinds.data(), x.data(), y.data(),
            outKinds.data(), outX.data(), outY.data(), &capacity, &status);
  if (status != 0) return false;
  // The count is taken from the header block after specbezk_ has run, not from n, because the
  // arrays passed on are the converted ones.
  const int converted = headerBlock[ZKCharData::kPointCount];
  WorkTable work;
  const int side = kThumbSide, bytes = side * side;
  // Height of the baseline above the box's bottom, in quarter pixels, so the full side counts 112.
  // With em 1000 and d 200 it is 200 * 112 / 1200, cut to 18. A box that starts above the baseline
  // would give a negative value, which is clamped to 0.
  const int baseline = std::clamp(static_cast<int>(-bottom * 4 * side / span), 0, 4 * side);
  OutlineToGreyBitmap(headerBlock.data(), contourBlock.data(), &converted, outKinds.data(), outX.data(), outY.data(),
                      &capacity, &side, &side, grey, &bytes, red, green, blue, &baseline, &status);
  return status == 0;
}

// Draws one cell in one of four states: dark grey for a code without a character number, pink for
// a selected cell, white with a thumbnail for a character the font holds, light grey for one it
// lacks. The caller clears the dirty flag.
void FontAdminFrm::DrawCell(CDC* dc, int i) {
  if (i < 0 || i > 255) return;
  CFont font;
  // Seven points in device pixels; at 96 dpi this is 7 * 96 / 72 = 9. The minus sign asks for
  // character height rather than cell height.
  font.CreateFont(-(7 * dc->GetDeviceCaps(LOGPIXELSY) / 72), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  CFont* oldFont = dc->SelectObject(&font);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const CRect cell = GetCellRect(i);
  // A cell scrolled above this limit is skipped whole, which keeps it off the header labels at y 2
  // to 12.
  if (cell.top >= 21) {
    // Label and box overlap by one pixel row: Rectangle leaves out the bottom edge, so the box's
    // lower frame and the label's upper frame both fall on cell.top + 29.
    const CRect label(cell.left, cell.top + 29, cell.right, cell.top + 45);
    const CRect box(cell.left, cell.top, cell.right, cell.top + 30);
    CBrush white(RGB(255, 255, 255));
    CBrush* oldBrush = dc->SelectObject(&white);
    dc->Rectangle(&label);
    const std::string text =
        glimret::admin::CellLabel(NumberDisplay(), i, m_nCellNumber[i], m_strEncodingKey, Page());
    CRect textRect = label;
    dc->DrawText(text, &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    const int number = m_nCellNumber[i];
    const bool held = number != 0 && FontHasCharacter(number);
    if (number == 0) {
      CBrush dark(RGB(102, 102, 102));
      dc->SelectObject(&dark);
      dc->Rectangle(&box);
      dc->SelectObject(&white);
      // Painting also changes state here: a cell without a character cannot stay selected.
      m_bSelected[i] = 0;
    } else if (m_bSelected[i] || held) {
      CBrush fill(m_bSelected[i] ? RGB(255, 153, 153) : RGB(255, 255, 255));
      dc->SelectObject(&fill);
      dc->Rectangle(&box);
      // The label is filled again so that it takes the selection colour too. This covers the text,
      // which is why it is drawn a second time.
      dc->Rectangle(&label);
      textRect = label;
      dc->DrawText(text, &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      // The fill brush is destroyed at the end of this block, and a GDI object must not be
      // selected in a device context when it is deleted. The other branches switch back to white
      // for the same reason.
      dc->SelectObject(&white);
      std::uint8_t grey[kThumbSide * kThumbSide], red[16], green[16], blue[16];
      if (held && RenderThumbnail(number, grey, red, green, blue)) {
        // Rows padded to four bytes, bottom row first.
        const int stride = (kThumbSide + 3) / 4 * 4;
        std::vector<std::uint8_t> bits(static_cast<std::size_t>(stride * kThumbSide), 0);
        // A positive biHeight means a bottom-up bitmap, so row 0 of the grey picture goes last, at
        // offset 27 * 28 = 756.
        for (int row = 0; row < kThumbSide; ++row)
          std::memcpy(&bits[static_cast<std::size_t>((kThumbSide - 1 - row) * stride)], grey + row * kThumbSide,
                      kThumbSide);
        BITMAPFILEHEADER fh;
        fh.bfSize = kBitsOffset + kThumbSide * kThumbSide;
        fh.bfOffBits = kBitsOffset;
        BITMAPINFOHEADER ih;
        ih.biWidth = kThumbSide;
        ih.biHeight = kThumbSide;
        ih.biPlanes = 1;
        ih.biBitCount = 8;
        ih.biCompression = 0;
        ih.biSizeImage = 0;
        ih.biXPelsPerMeter = ih.biYPelsPerMeter = 23;
        ih.biClrUsed = 256;
        ih.biClrImportant = 0;
        RGBQUAD palette[256];
        for (int j = 0; j < 16; ++j) {
          palette[j].rgbRed = red[j];
          palette[j].rgbGreen = green[j];
          palette[j].rgbBlue = blue[j];
        }
        CDibImage dib;
        if (dib.CreateFromMemory(&fh, &ih, palette, bits.data(), bits.size())) {
          // The clip keeps the bitmap inside the box. It is lifted straight after drawing, or the
          // following cells would be cut off.
          CRgn clip;
          clip.CreateRectRgnIndirect(&box);
          dc->SelectClipRgn(&clip);
          dib.DrawAt(dc, box.left + 1, box.top + 1);
          dc->SelectClipRgn(nullptr);
        }
      }
    } else {
      CBrush light(RGB(204, 204, 204));
      dc->SelectObject(&light);
      dc->Rectangle(&box);
      dc->SelectObject(&white);
    }
    dc->SelectObject(oldBrush);
  }
  dc->SetBkMode(oldMode);
  dc->SelectObject(oldFont);
}

// Draws either the header labels and all cells, or just the cells marked dirty, with one work
// table shared by all thumbnails of the paint.
void FontAdminFrm::OnPaint() {
  // Constructed before the document test because it validates the update region; returning without
  // it would make Windows send WM_PAINT again and again.
  CPaintDC dc(this);
  if (m_pDocument == nullptr) return;
  const std::string path = m_pDocument->GetPathName().GetString();
  // The title is set only when it differs, which spares a caption redraw on each paint.
  if (GetWindowText() != path) SetWindowText(path);
  CFont font;
  font.CreateFont(-(8 * dc.GetDeviceCaps(LOGPIXELSY) / 72), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  CFont* oldFont = dc.SelectObject(&font);
  const int oldMode = dc.SetBkMode(TRANSPARENT);
  CRect client;
  GetClientRect(&client);
  const bool anyDirty = std::any_of(std::begin(m_bDirty), std::end(m_bDirty), [](int v) { return v != 0; });
  // A paint of the whole client area (an erased window) draws everything,
  // whatever cells wait: their old pixels are gone.
  const CRect update = dc.m_ps.rcPaint;
  const bool whole = update.left <= 0 && update.top <= 0 && update.right >= client.right &&
                     update.bottom >= client.bottom;
  GetTempBuffer block(kThumbWorkBytes);
  // While adrtab is set, the WorkTable in RenderThumbnail uses this block instead of allocating
  // and initialising its own for each cell.
  adrtab = block.Lock();
  const float level = 0.0f;
  inifg_(&level);
  // The short way needs both a dirty cell and an update area smaller than the client area. A paint
  // with no dirty cell, such as after another window has moved away, takes the full way.
  if (!anyDirty || whole) {
    struct {
      const char* text;
      CRect r;
    } labels[] = {{"Select layout file", CRect(15, 2, 100, 12)},
                  {"Codepage", CRect(110, 2, 240, 12)},
                  {"Number Display", CRect(260, 2, 360, 12)},
                  {"Unicode Page", CRect(390, 2, 500, 12)}};
    for (auto& l : labels) dc.DrawText(l.text, &l.r, DT_SINGLELINE | DT_VCENTER);
    for (int i = 0; i < 256; ++i) {
      DrawCell(&dc, i);
      m_bDirty[i] = 0;
    }
  } else {
    for (int i = 0; i < 256; ++i)
      if (m_bDirty[i]) {
        DrawCell(&dc, i);
        // The flag is cleared even if DrawCell skipped the cell for its position, so scrolling it
        // back into view needs a new mark or a full paint.
        m_bDirty[i] = 0;
      }
  }
  // Must be cleared before block goes out of scope; a later WorkTable would otherwise find a
  // non-null pointer and work in released memory.
  adrtab = nullptr;
  dc.SetBkMode(oldMode);
  dc.SelectObject(oldFont);
}
