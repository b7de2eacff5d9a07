#include "checker/orlisk_resources.h"

#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>

#include "checker/about_dlg.h"
#include "checker/option_dlgs.h"
#include "platform/gui/resources.h"

namespace orlisk {
namespace {

using namespace orl::res;

// The largest bold pixel size up to `px` at which every line of `text` fits
// `w` by `h` with a pixel to spare on each side.
int fitting_size(const QString& text, int w, int h, int px) {
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (; px > 4; --px) {
    QFont f("DejaVu Sans");
    f.setPixelSize(px);
    f.setBold(true);
    const QFontMetrics fm(f);
    bool fits = fm.height() * lines.size() <= h;
    for (const QString& l : lines) fits = fits && fm.horizontalAdvance(l) <= w - 2;
    if (fits) return px;
  }
  return px;
}

// The pictures are drawn here: a dark blue field with the tool's name.
QImage picture(int w, int h, int text_px, bool version, const QString& name = kToolName) {
  QImage img(w, h, QImage::Format_RGB32);
  QPainter p(&img);
  QLinearGradient g(0, 0, 0, h);
  g.setColorAt(0, QColor(0, 0, 96));
  g.setColorAt(1, QColor(40, 70, 160));
  p.fillRect(img.rect(), g);
  p.setPen(Qt::white);
  const QRect name_box(0, 0, w, version ? h * 2 / 3 : h);
  QFont f("DejaVu Sans");
  f.setPixelSize(fitting_size(name, name_box.width(), name_box.height(), text_px));
  f.setBold(true);
  p.setFont(f);
  p.drawText(name_box, Qt::AlignCenter, name);
  if (version) {
    f.setPixelSize(text_px / 3);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(0, h / 2, w, h / 3), Qt::AlignCenter,
               QString("Contour checker for BE and ZK fonts\nVersion %1").arg(kToolVersion));
  }
  return img;
}

}  // namespace

void RegisterOrliskResources() {
  static bool done = false;
  if (done) return;
  done = true;
  AddBitmap(132, picture(381, 319, 48, true), 8);
  AddBitmap(134, picture(114, 25, 14, false), 8);
  // The icon is too small for the name on one line.
  AddIcon(128, picture(32, 32, 12, false, "TVX\nOrlisk"));
  AddDialog(DialogTemplate(100, 0, 0, 217, 52, "About WRXBase", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                           8, "MS Sans Serif")
                .Add(Icon(128, IDC_STATIC, 11, 15))
                .Add(LText("", 1009, 40, 14, 170, 8))
                .Add(LText("", 1011, 40, 29, 119, 8))
                .Add(DefPushButton("OK", IDOK, 178, 31, 32, 14)));
  RegisterOptionDialogs();
}

}  // namespace orlisk
