// CColorDialog and CImageList.
//
//   CColorDialog dlg(RGB(255, 0, 0), CC_RGBINIT | CC_FULLOPEN);
//   if (dlg.DoModal() == IDOK) colour = dlg.GetColor();
//
// The dialog is Qt's colour dialog: it always shows the full editor, so
// CC_FULLOPEN and CC_PREVENTFULLOPEN change nothing; CC_RGBINIT starts it at
// m_cc.rgbResult (black otherwise). Tests script the answer with
// SetColorDialogAnswerer (cancel, or a colour) instead of showing it.
//
// CImageList keeps equal-sized images cut from bitmap strips; the mask
// colour given to Add is transparent (ILC_MASK). Draw with ILD_NORMAL or
// ILD_TRANSPARENT leaves transparent pixels untouched; ILD_BLEND50 mixes
// every drawn pixel half and half with the highlight colour (rounded down);
// INDEXTOOVERLAYMASK(n) in the style draws overlay image n (SetOverlayImage)
// over the image.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/gui/gdi.h"
#include "platform/gui/wnd.h"

constexpr DWORD CC_RGBINIT = 0x1, CC_FULLOPEN = 0x2, CC_PREVENTFULLOPEN = 0x4, CC_SHOWHELP = 0x8,
                CC_ANYCOLOR = 0x100, CC_SOLIDCOLOR = 0x80;

struct CHOOSECOLOR {
  DWORD lStructSize = sizeof(CHOOSECOLOR);
  HWND hwndOwner = nullptr;
  COLORREF rgbResult = 0;
  COLORREF* lpCustColors = nullptr;  // 16 entries
  DWORD Flags = 0;
};

class CColorDialog : public CObject {
 public:
  explicit CColorDialog(COLORREF init = 0, DWORD flags = 0, CWnd* parent = nullptr);
  int DoModal();
  COLORREF GetColor() const { return m_cc.rgbResult; }
  void SetCurrentColor(COLORREF c) { m_cc.rgbResult = c; }
  CHOOSECOLOR m_cc;

 private:
  CWnd* m_parent;
  COLORREF m_custom[16] = {};
};

namespace orl::gui {
// What a scripted colour dialog gets and answers (nullopt: cancelled).
struct ColorDialogRequest {
  COLORREF initial;
  DWORD flags;
};
using ColorDialogAnswerer = std::function<std::optional<COLORREF>(const ColorDialogRequest&)>;
ColorDialogAnswerer SetColorDialogAnswerer(ColorDialogAnswerer answerer);
}  // namespace orl::gui

constexpr UINT ILC_MASK = 0x1, ILC_COLOR = 0x0, ILC_COLOR4 = 0x4, ILC_COLOR8 = 0x8,
               ILC_COLOR24 = 0x18, ILC_COLOR32 = 0x20;
constexpr UINT ILD_NORMAL = 0x0, ILD_TRANSPARENT = 0x1, ILD_BLEND25 = 0x2, ILD_BLEND50 = 0x4,
               ILD_SELECTED = ILD_BLEND50, ILD_FOCUS = ILD_BLEND25, ILD_OVERLAYMASK = 0xF00;
constexpr UINT INDEXTOOVERLAYMASK(UINT i) { return i << 8; }
constexpr COLORREF CLR_NONE = 0xFFFFFFFF, CLR_DEFAULT = 0xFF000000;

class CImageList;
using HIMAGELIST = CImageList*;

class CImageList : public CObject {
 public:
  CImageList() = default;
  HIMAGELIST GetSafeHandle() { return m_cx > 0 ? this : nullptr; }
  operator HIMAGELIST() { return GetSafeHandle(); }
  static CImageList* FromHandle(HIMAGELIST h) { return h; }
  BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
  // Cuts the bitmap into images of the list's width; `mask` is transparent.
  int Add(CBitmap* bitmap, COLORREF mask);
  // An icon, scaled to the list's image size; transparent where the icon
  // is. The index of the new image, or -1 (no icon, no list size).
  int Add(HICON icon);
  int GetImageCount() const { return static_cast<int>(m_images.size()); }
  BOOL SetOverlayImage(int image, int overlay);
  BOOL Draw(CDC* dc, int image, POINT at, UINT style);
  // As Draw, blending (ILD_BLEND50) with `blend` (CLR_DEFAULT: the
  // highlight colour).
  BOOL DrawEx(CDC* dc, int image, POINT at, COLORREF blend, UINT style);
  // The image as drawn with the style, transparent where nothing is drawn
  // (for the layer's controls).
  QImage ToImage(int image, UINT style, COLORREF blend = CLR_DEFAULT) const;
  BOOL Remove(int image);
  BOOL DeleteImageList();
  // An image's pixels (0xFFFFFFFF where transparent), for tests.
  const std::vector<COLORREF>* Pixels(int image) const;
  SIZE ImageSize() const { return SIZE{m_cx, m_cy}; }

 private:
  int m_cx = 0, m_cy = 0;
  UINT m_flags = 0;
  std::vector<std::vector<COLORREF>> m_images;
  int m_overlay[5] = {-1, -1, -1, -1, -1};
  std::vector<COLORREF> Composed(int image, UINT style, COLORREF blend) const;
};

// The plain image-list calls on handles; ImageList_DrawEx ignores the
// size and background arguments (images are drawn at their size, masked).
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_DrawEx(HIMAGELIST list, int image, HDC dc, int x, int y, int dx, int dy, COLORREF bk,
                      COLORREF fg, UINT style);
