// A picture of the main frame with its bars, the floating "Func" palette
// and a font window of cells, to be looked at (written beside the build);
// the test checks that the parts are where they belong in it.
#include <QImage>
#include <QPainter>

#include "editor/app/tests/view_fixture.h"
#include "platform/gui/time.h"

namespace glimret::test {
namespace {

class ScreenshotTest : public FontWindowTest {};

TEST_F(ScreenshotTest, FrameBarsPaletteAndCells) {
  const std::time_t t = CTime(2026, 12, 27, 14, 30, 0).GetTime();
  orl::gui::SetClockForTesting([t] { return t; });
  // A copy of the font stays in the build folder for running the program on it.
  const std::string kept = std::string(ORL_BINARY_DIR) + "/DejaVuSans.be";
  fs::copy_file(DejaVuFont(), kept, fs::copy_options::overwrite_existing);
  CGlimretView* view = nullptr;
  Open(DejaVuFont(), &view);
  ASSERT_NE(view, nullptr);
  main->ShowControlBar(&main->m_wndStatusBar, TRUE, FALSE);
  main->OnIdleUpdateCmdUI();
  orl::gui::test::Pump(50);
  view->CellAt(36)->Select();
  view->UpdateWindow();
  orl::gui::test::Pump(50);
  const QImage frame = orl::gui::test::GrabWindow(*main);
  const QImage palette = orl::gui::test::GrabWindow(*main->m_pPaletteBar);
  ASSERT_FALSE(frame.isNull());
  ASSERT_FALSE(palette.isNull());
  QImage shot(frame.width() + palette.width() + 10, std::max(frame.height(), palette.height()), QImage::Format_RGB32);
  shot.fill(Qt::darkGray);
  QPainter p(&shot);
  p.drawImage(0, 0, frame);
  p.drawImage(frame.width() + 10, 0, palette);
  p.end();
  EXPECT_TRUE(shot.save(QString::fromStdString(std::string(ORL_BINARY_DIR) + "/glimret_main_frame.png")));
  // The palette is two columns of 24 buttons: taller than wide.
  EXPECT_GT(palette.height(), palette.width());
  // The selected cell is light grey inside the frame's picture.
  CCharCellWnd* cell = view->CellAt(36);
  CRect r;
  cell->GetClientRect(&r);
  CPoint c(1, 1);
  cell->ClientToScreen(&c);
  CRect m;
  main->GetWindowRect(&m);
  CPoint origin(0, 0);
  main->ClientToScreen(&origin);
  const QPoint at(c.x - m.left, c.y - m.top);
  if (QRect(QPoint(0, 0), frame.size()).contains(at)) {
    EXPECT_EQ(frame.pixel(at), qRgb(192, 192, 192));
  }
  orl::gui::SetClockForTesting({});
}

}  // namespace
}  // namespace glimret::test
