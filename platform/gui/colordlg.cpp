// The colour dialog and image lists (colordlg.h).
#include "platform/gui/colordlg.h"

#include <QColorDialog>
#include <QImage>

#include "platform/gui/gdi_internal.h"

namespace {
// Shows a colour dialog through Qt, or asks a replaceable answerer instead, and keeps lists of
// equally sized images for drawing. An image is a row-by-row array of m_cx * m_cy colours in which
// CLR_NONE marks a transparent pixel; both Add methods convert to this form, and Composed applies
// overlay and blend to a copy that DrawEx paints or ToImage exports. Create has to set the image
// size before images can be added. The ImageList_ functions forward to the list object and accept
// a null list.
orl::gui::ColorDialogAnswerer& Answerer() {
  static orl::gui::ColorDialogAnswerer a;
  return a;
}
}  // namespace

// Hands back the previous answerer so that the caller can restore it; installing an empty one
// brings the real dialog back.
orl::gui::ColorDialogAnswerer orl::gui::SetColorDialogAnswerer(ColorDialogAnswerer a) {
  ColorDialogAnswerer old = std::move(Answerer());
  Answerer() = std::move(a);
  return old;
}

CColorDialog::CColorDialog(COLORREF init, DWORD flags, CWnd* parent) : m_parent(parent) {
  m_cc.rgbResult = init;
  m_cc.Flags = flags;
  m_cc.lpCustColors = m_custom;
}

int CColorDialog::DoModal() {
  // The colour given to the constructor counts only with CC_RGBINIT; without that flag the dialog
  // starts at black.
  COLORREF initial = (m_cc.Flags & CC_RGBINIT) ? m_cc.rgbResult : 0;
  if (Answerer()) {
    std::optional<COLORREF> c = Answerer()(orl::gui::ColorDialogRequest{initial, m_cc.Flags});
    if (!c) return IDCANCEL;
    // Keeps just the 24 colour bits. On cancel, rgbResult stays as it was.
    m_cc.rgbResult = *c & 0xFFFFFF;
    return IDOK;
  }
  QColor start(GetRValue(initial), GetGValue(initial), GetBValue(initial));
  QColor c = QColorDialog::getColor(start, m_parent ? m_parent->GetWidget() : nullptr);
  if (!c.isValid()) return IDCANCEL;
  m_cc.rgbResult = RGB(c.red(), c.green(), c.blue());
  return IDOK;
}

// ------------------------------------------------------------ CImageList
BOOL CImageList::Create(int cx, int cy, UINT flags, int, int) {
  if (cx <= 0 || cy <= 0) return FALSE;
  m_cx = cx, m_cy = cy, m_flags = flags;
  m_images.clear();
  return TRUE;
}

// Cuts the bitmap into images from left to right and returns the index of the first one added, or
// -1 if none fits.
int CImageList::Add(CBitmap* bitmap, COLORREF mask) {
  QImage* img = bitmap ? bitmap->Image() : nullptr;
  if (!img || m_cx <= 0 || img->height() < m_cy) return -1;
  int first = GetImageCount();
  const bool masked = (m_flags & ILC_MASK) && mask != CLR_NONE;
  // Only whole images are taken: with m_cx 16, a bitmap 50 wide gives images at 0, 16 and 32, and
  // the last 2 columns are dropped. Rows below m_cy are ignored.
  for (int x0 = 0; x0 + m_cx <= img->width(); x0 += m_cx) {
    std::vector<COLORREF> px(static_cast<std::size_t>(m_cx * m_cy));
    for (int y = 0; y < m_cy; ++y)
      for (int x = 0; x < m_cx; ++x) {
        QRgb q = img->pixel(x0 + x, y);
        COLORREF c = RGB(qRed(q), qGreen(q), qBlue(q));
        px[static_cast<std::size_t>(y * m_cx + x)] = masked && c == (mask & 0xFFFFFF) ? CLR_NONE : c;
      }
    m_images.push_back(std::move(px));
  }
  return GetImageCount() > first ? first : -1;
}

int CImageList::Add(HICON icon) {
  if (icon == nullptr || icon->image.isNull() || m_cx <= 0 || m_cy <= 0) return -1;
  const QImage img = icon->image.scaled(m_cx, m_cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_ARGB32);
  std::vector<COLORREF> px(static_cast<std::size_t>(m_cx * m_cy));
  for (int y = 0; y < m_cy; ++y)
    for (int x = 0; x < m_cx; ++x) {
      const QRgb q = img.pixel(x, y);
      // Pixels are either opaque or transparent here, so the partial alpha left by smooth scaling
      // is split at 128.
      px[static_cast<std::size_t>(y * m_cx + x)] = qAlpha(q) < 128 ? CLR_NONE : RGB(qRed(q), qGreen(q), qBlue(q));
    }
  m_images.push_back(std::move(px));
  return GetImageCount() - 1;
}

BOOL CImageList::SetOverlayImage(int image, int overlay) {
  // Slots run from 1 to 4; 0 in the style bits means no overlay.
  if (image < 0 || image >= GetImageCount() || overlay < 1 || overlay > 4) return FALSE;
  m_overlay[overlay] = image;
  return TRUE;
}

// Does not check the image index, so callers must do that first, as DrawEx and ToImage do.
std::vector<COLORREF> CImageList::Composed(int image, UINT style, COLORREF blend) const {
  std::vector<COLORREF> out(m_images[static_cast<std::size_t>(image)]);
  // The slot number sits in the style from bit 8 up, so 0x0200 selects slot 2.
  UINT overlay = (style & ILD_OVERLAYMASK) >> 8;
  if (overlay >= 1 && overlay <= 4 && m_overlay[overlay] >= 0) {
    const auto& over = m_images[static_cast<std::size_t>(m_overlay[overlay])];
    for (std::size_t i = 0; i < out.size(); ++i)
      if (over[i] != CLR_NONE) out[i] = over[i];
  }
  // Runs after the overlay, so overlay pixels are tinted too. Each channel is averaged with the
  // blend colour, 200 and 100 giving 150; transparent pixels stay transparent.
  if (style & ILD_BLEND50) {
    COLORREF hi = blend == CLR_DEFAULT || blend == CLR_NONE ? GetSysColor(COLOR_HIGHLIGHT) : blend;
    for (COLORREF& c : out)
      if (c != CLR_NONE)
        c = RGB((GetRValue(c) + GetRValue(hi)) / 2, (GetGValue(c) + GetGValue(hi)) / 2,
                (GetBValue(c) + GetBValue(hi)) / 2);
  }
  return out;
}

BOOL CImageList::DrawEx(CDC* dc, int image, POINT at, COLORREF blend, UINT style) {
  if (!dc || image < 0 || image >= GetImageCount()) return FALSE;
  const std::vector<COLORREF> px = Composed(image, style, blend);
  for (int y = 0; y < m_cy; ++y)
    for (int x = 0; x < m_cx; ++x) {
      COLORREF c = px[static_cast<std::size_t>(y * m_cx + x)];
      // Transparent pixels are not drawn, which leaves the background visible.
      if (c != CLR_NONE) dc->SetPixel(at.x + x, at.y + y, c);
    }
  return TRUE;
}

BOOL CImageList::Draw(CDC* dc, int image, POINT at, UINT style) { return DrawEx(dc, image, at, CLR_DEFAULT, style); }

QImage CImageList::ToImage(int image, UINT style, COLORREF blend) const {
  if (image < 0 || image >= GetImageCount()) return QImage();
  const std::vector<COLORREF> px = Composed(image, style, blend);
  QImage img(m_cx, m_cy, QImage::Format_ARGB32);
  for (int y = 0; y < m_cy; ++y)
    for (int x = 0; x < m_cx; ++x) {
      COLORREF c = px[static_cast<std::size_t>(y * m_cx + x)];
      // The value 0 has zero alpha, while qRgb sets full alpha.
      img.setPixel(x, y, c == CLR_NONE ? 0u : qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
    }
  return img;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
  if (!list) return FALSE;
  SIZE s = list->ImageSize();
  if (cx) *cx = s.cx;
  if (cy) *cy = s.cy;
  return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST list) { return list ? list->GetImageCount() : 0; }

BOOL ImageList_DrawEx(HIMAGELIST list, int image, HDC dc, int x, int y, int, int, COLORREF, COLORREF fg,
                      UINT style) {
  // The width, height and background arguments are ignored: the image is drawn whole, with fg as
  // the blend colour.
  return list ? list->DrawEx(CDC::FromHandle(dc), image, POINT{x, y}, fg, style) : FALSE;
}

BOOL CImageList::Remove(int image) {
  // -1 removes all images but keeps the image size, so Add still works afterwards.
  if (image == -1) {
    m_images.clear();
    return TRUE;
  }
  if (image < 0 || image >= GetImageCount()) return FALSE;
  // Images behind the removed one move down by one index.
  m_images.erase(m_images.begin() + image);
  return TRUE;
}

BOOL CImageList::DeleteImageList() {
  m_images.clear();
  // With a size of 0 both Add methods return -1 until Create is called again.
  m_cx = m_cy = 0;
  return TRUE;
}

// The pointer leads into the list's own storage, so it must not be kept across calls that add or
// remove images.
const std::vector<COLORREF>* CImageList::Pixels(int image) const {
  return image >= 0 && image < GetImageCount() ? &m_images[static_cast<std::size_t>(image)] : nullptr;
}
