// The scripted colour dialog and image-list drawing.
#include <gtest/gtest.h>

#include <QImage>

#include "platform/gui/colordlg.h"
#include "platform/gui/harness.h"

namespace {

TEST(ColorDialog, ScriptedAnswerIsReturned) {
  orl::gui::test::InitApplication();
  std::vector<orl::gui::ColorDialogRequest> asked;
  std::optional<COLORREF> answer = RGB(12, 34, 56);
  // The lambda holds `asked` and `answer` by reference, so resetting `answer` later changes what
  // the second dialog gets. The previous answerer is kept and put back at the end, since this one
  // must not outlive those locals.
  auto old = orl::gui::SetColorDialogAnswerer([&](const orl::gui::ColorDialogRequest& r) {
    asked.push_back(r);
    return answer;
  });
  CColorDialog dlg(RGB(200, 0, 0), CC_RGBINIT | CC_FULLOPEN);
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.GetColor(), RGB(12, 34, 56));
  // An assertion that stops the test here, because the next lines index `asked[0]`.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].initial, RGB(200, 0, 0));  // CC_RGBINIT starts at the colour
  EXPECT_EQ(asked[0].flags, CC_RGBINIT | CC_FULLOPEN);
  CColorDialog plain(RGB(200, 0, 0), CC_PREVENTFULLOPEN);
  answer.reset();  // cancelled: the colour stays
  EXPECT_EQ(plain.DoModal(), IDCANCEL);
  EXPECT_EQ(plain.GetColor(), RGB(200, 0, 0));
  EXPECT_EQ(asked[1].initial, RGB(0, 0, 0));  // without CC_RGBINIT: black
  orl::gui::SetColorDialogAnswerer(old);
}

TEST(ImageList, BlendedTransparentAndOverlaidDraws) {
  orl::gui::test::InitApplication();
  // Two 4 x 4 images: red with a magenta (transparent) corner; magenta
  // with one blue pixel at (1, 1) (the overlay).
  QImage strip(8, 4, QImage::Format_RGB32);
  strip.fill(QColor(255, 0, 0));
  // Columns 4 to 7 are the second image, so strip pixel (5, 1) is its pixel (1, 1).
  for (int x = 4; x < 8; ++x)
    for (int y = 0; y < 4; ++y) strip.setPixel(x, y, qRgb(255, 0, 255));
  strip.setPixel(0, 0, qRgb(255, 0, 255));
  strip.setPixel(5, 1, qRgb(0, 0, 255));
  CBitmap src;
  ASSERT_TRUE(src.CreateBitmap(8, 4, 1, 32, nullptr));
  *src.Image() = strip.convertToFormat(src.Image()->format());
  CImageList list;
  ASSERT_TRUE(list.Create(4, 4, ILC_COLOR24 | ILC_MASK, 2, 1));
  // The 8-pixel strip is cut at the list's width of 4: one call adds images 0 and 1 and returns
  // the first index.
  EXPECT_EQ(list.Add(&src, RGB(255, 0, 255)), 0);
  EXPECT_EQ(list.GetImageCount(), 2);
  ASSERT_TRUE(list.SetOverlayImage(1, 1));

  CBitmap target;
  ASSERT_TRUE(target.CreateBitmap(16, 8, 1, 32, nullptr));
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  dc.SelectObject(&target);
  CBrush white(RGB(255, 255, 255));
  // A known background: the three cases that expect white rely on it.
  dc.FillRect(CRect(0, 0, 16, 8), &white);
  list.Draw(&dc, 0, CPoint(0, 0), ILD_TRANSPARENT);
  // Drawn at x = 8, so image pixel (1, 1), where the overlay is blue, lands on (9, 1).
  list.Draw(&dc, 0, CPoint(8, 0), ILD_BLEND50 | INDEXTOOVERLAYMASK(1));
  COLORREF hi = GetSysColor(COLOR_HIGHLIGHT);
  // Each channel is the integer mean of image and highlight. With a highlight of (0, 0, 128), red
  // gives (127, 0, 64).
  const COLORREF blended = RGB((255 + GetRValue(hi)) / 2, GetGValue(hi) / 2, GetBValue(hi) / 2);
  const COLORREF blendedBlue = RGB(GetRValue(hi) / 2, GetGValue(hi) / 2, (255 + GetBValue(hi)) / 2);
  struct Case {
    int x, y;
    COLORREF want;
    const char* rule;
  } cases[] = {
      {0, 0, RGB(255, 255, 255), "the mask colour leaves the target"},
      {1, 0, RGB(255, 0, 0), "opaque pixels are copied"},
      {8, 0, RGB(255, 255, 255), "blending keeps transparency"},
      {9, 0, blended, "50 % with the highlight colour"},
      {9, 1, blendedBlue, "the overlay is drawn over, blended too"},
      {12, 0, RGB(255, 255, 255), "nothing past the image"},
  };
  for (const Case& c : cases) EXPECT_EQ(dc.GetPixel(c.x, c.y), c.want) << c.rule;
}

}  // namespace
