/*
 * Holds the program's texts, draws its two pictures in code and hands both to the platform's
 * resource registry, along with the template of the tip dialog. One static table serves both ways
 * of reading a text: Text looks an id up in it directly, while RegisterGlimretResources passes
 * pointers into it to the registry. The same call then runs the registration functions of the main
 * frame and the other dialogs, so it has to come before any of these resources is loaded.
 */
#include "editor/app/glimret_resources.h"

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <map>
#include <string>

#include "editor/app/dlg_archive.h"
#include "editor/app/dlg_select_char.h"
#include "editor/app/dlg_simple.h"
#include "editor/app/main_frame.h"
#include "editor/app/metrics_frame.h"
#include "editor/app/settings_sheet.h"
#include "platform/core/resources.h"
#include "platform/gui/resources.h"

namespace glimret {
namespace {

const std::map<UINT, std::string>& Strings() {
  // Built on the first call and never changed afterwards, so pointers to its characters stay valid
  // while the program runs; Text and the registration both rely on this. Some entries are
  // printf-style formats: kStrCharChanged takes a number for %d and kStrFileNotFound a string for
  // %s, so an edited text must keep its placeholder. The fields of kStrDocTemplate are separated
  // by newlines and the first is empty, so their order counts.
  static const std::map<UINT, std::string> table = {
      {kStrMainTitle, "Glimret"},
      {kStrDocTemplate,
       "\nGlimret\nGlimret\nGlimret Files (*.be)\n.BE\nGlimret.Document\nGlimret Document\nBEFO\nBE File"},
      {kStrRasterMissing, "File with raster-definitions not found:"},
      {kStrReadOnly,
       "Please check the file type if it is a read only file?\nif yes, please change it to normal attribute."},
      {kStrCharChanged, "Character %d has been changed, do you want to save it?"},
      {kStrTipHeading, "Did you know..."},
      {kStrTipsMissing, "Tips file does not exist in the prescribed directory"},
      {kStrTipsTrouble, "Trouble reading the tips file"},
      {kStrSettings, "Settings"},
      {kStrReplaceFont, "There is already a font with this name. Do you want to replace it?"},
      {kStrNoFileSelected, "No file selected for open!"},
      {kStrNoArchive,
       "No archive defined yet! ==>Define via \"Assign...\" or enter archive definition to registry!"},
      {kStrOutOfMemory, "Not enough memory for this operation."},
      {kStrCharNotFound, "The Character has not been found in this font."},
      {kStrFileNotFound, "%s\nCannot find this file.\nPlease verify that the correct path and file name are given."},
      {kStrInvalidName, "%s\nThis is not the name of a BE font (*.be)."},
      {kStrOpenTitle, "Open"},
      {kStrSaveAsTitle, "Save As"},
      {kStrNotBeFont, "This file is not a BE font or it is damaged; it was not opened."},
      {kStrNoUnit, "Too many fonts are open: close one before opening another."},
      {kStrSaveFailed, "The font could not be written to\n%s\nThe font is unchanged."},
      {kStrReplaceOther, "%s\nalready exists. Do you want to replace it?"},
      {kStrSecondInstance, "The font was opened in the running program."},
  };
  return table;
}

// The pictures are drawn here.
QImage TipPicture() {
  // A light bulb on white, 40 × 53.
  QImage img(40, 53, QImage::Format_RGB32);
  // A new QImage has undefined pixels and the bulb covers only part of it, so the background is
  // filled first.
  img.fill(Qt::white);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(128, 128, 0), 1));
  p.setBrush(QColor(255, 255, 0));
  p.drawEllipse(QRectF(6, 4, 28, 28));
  p.setBrush(QColor(128, 128, 128));
  p.drawRect(QRectF(13, 32, 14, 12));
  p.setPen(QPen(QColor(0, 0, 0), 1));
  // Draws lines at y = 35, 38 and 41, inside the grey base that spans 32 to 44.
  for (int y = 35; y < 44; y += 3) p.drawLine(13, y, 27, y);
  return img;
}

QImage SplashPicture() {
  QImage img(400, 240, QImage::Format_RGB32);
  QPainter p(&img);
  QLinearGradient g(0, 0, 0, img.height());
  g.setColorAt(0, QColor(0, 40, 90));
  g.setColorAt(1, QColor(30, 110, 170));
  // The gradient covers every pixel, so this picture needs no separate fill.
  p.fillRect(img.rect(), g);
  p.setPen(Qt::white);
  QFont f("DejaVu Serif");
  f.setPixelSize(64);
  f.setBold(true);
  p.setFont(f);
  // The name is centred in the band from y = 30 to 150 and the line under it in the band from 150
  // to 210, so the two bands meet without overlapping.
  p.drawText(QRect(0, 30, img.width(), 120), Qt::AlignCenter, "Glimret");
  f.setPixelSize(16);
  f.setBold(false);
  p.setFont(f);
  p.drawText(QRect(0, 150, img.width(), 60), Qt::AlignCenter, "Outline editor for BE fonts");
  return img;
}

}  // namespace

const char* Text(UINT id) {
  auto it = Strings().find(id);
  // An unknown id gives an empty string rather than null. Otherwise the pointer belongs to the
  // static table and must not be freed.
  return it == Strings().end() ? "" : it->second.c_str();
}

void RegisterGlimretResources() {
  static bool done = false;
  if (done) return;
  // Set before the work starts, so a call made from within one of the registrations below would
  // also return at once.
  done = true;
  std::vector<orl::StringEntry> entries;
  // The entries carry bare pointers into the static table, not into this local vector.
  for (const auto& [id, text] : Strings()) entries.push_back({id, text.c_str()});
  orl::RegisterStringTable("glimret", orl::ModuleKind::Program, entries);
  RegisterMainFrameResources();
  using namespace orl::res;
  AddBitmap(kBmpTip, TipPicture(), 4);
  AddBitmap(kBmpSplash, SplashPicture(), 8);
  const DWORD popup = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  AddDialog(DialogTemplate(kDlgTip, 0, 0, 231, 164, "Tip of the Day", popup)
                // The white tip frame and the picture's area are painted by
                // the dialog itself (the controls only mark the places).
                .Add(Control("", 1005, kStatic, SS_WHITERECT, 12, 11, 207, 123).Without(WS_VISIBLE))
                .Add(Control("", 1000, kStatic, SS_BLACKFRAME, 12, 11, 207, 26).Without(WS_VISIBLE))
                .Add(LText("", 1004, 20, 44, 190, 84))
                .Add(AutoCheckBox("&Show Tips on StartUp", 1001, 13, 146, 85, 10))
                .Add(PushButton("&Next Tip", 1002, 109, 143, 50, 14))
                .Add(DefPushButton("&Close", IDOK, 168, 143, 50, 14)));
  RegisterSimpleDialogs();
  RegisterArchiveDialogs();
  RegisterSelectCharDialog();
  RegisterSettingsDialogs();
  RegisterMetricsResources();
}

}  // namespace glimret
