// Bitmaps and icons drawn in a font: a program that never makes a GUI
// application (a command-line batch) never draws them, and they are there,
// under the handle taken before, once the program makes one.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include "platform/gui/app.h"
#include "platform/gui/gdi_internal.h"
#include "platform/gui/harness.h"
#include "platform/gui/resources.h"

namespace {

QImage filled(int w, int h, QRgb colour) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(colour);
  return img;
}

TEST(DrawnImages, DrawnOnlyOnceTheGuiApplicationExists) {
  ASSERT_EQ(QCoreApplication::instance(), nullptr) << "this case needs a process without an application";
  using namespace orl::res;
  int bitmapDrawn = 0, iconDrawn = 0, replacedDrawn = 0;
  AddDrawnBitmap(901, [&] { ++bitmapDrawn; return filled(12, 7, qRgb(0, 0, 128)); }, 8);
  AddDrawnIcon(902, [&] { ++iconDrawn; return filled(32, 32, qRgb(200, 0, 0)); });
  // An image registered again before it was drawn replaces the drawing.
  AddDrawnBitmap(903, [&] { ++replacedDrawn; return filled(1, 1, qRgb(1, 1, 1)); });
  AddBitmap(903, filled(3, 3, qRgb(9, 9, 9)), 24);

  // Without an application the resources exist, undrawn.
  const BitmapResource* bitmap = FindBitmap(901);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_TRUE(bitmap->image.isNull());
  EXPECT_EQ(bitmap->bitsPerPixel, 8);
  const HICON icon = FindIcon(902);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(bitmapDrawn + iconDrawn, 0);

  orl::gui::test::InitApplication();
  EXPECT_EQ(bitmapDrawn, 1);
  EXPECT_EQ(iconDrawn, 1);
  EXPECT_EQ(replacedDrawn, 0);
  EXPECT_EQ(FindBitmap(901)->image.size(), QSize(12, 7));
  EXPECT_EQ(FindBitmap(903)->image.size(), QSize(3, 3));
  // The handle taken before the drawing shows the drawn icon.
  EXPECT_EQ(FindIcon(902), icon);
  EXPECT_EQ(icon->image.pixel(5, 5), qRgb(200, 0, 0));

  // With the application, a drawn image is drawn at once.
  AddDrawnBitmap(904, [&] { return filled(2, 2, qRgb(0, 0, 0)); });
  EXPECT_FALSE(FindBitmap(904)->image.isNull());
  EXPECT_EQ(bitmapDrawn, 1);
}

}  // namespace
