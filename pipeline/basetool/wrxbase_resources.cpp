// The base tool dialog's resources: template 102, icon 128, logo bitmap
// 134 and the texts of the frame, the batch and the listing.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <mutex>

#include "pipeline/basetool/wrxbase_dlg.h"
#include "pipeline/dialogs/font_info_dialogs.h"
#include "platform/core/resources.h"
#include "platform/gui/resources.h"

namespace {

// Ids must stay unique within the table and agree with the numbers used by the dialog code; 101,
// for example, is the default of m_nAboutMenuTextId. %1 and %2 are filled in by number, not by
// position: text 105 lists the output (%2) before the input (%1), mirroring the start text 102.
// Text 114 differs in taking a number through %d. The table is filled during static
// initialization, so no global object of another source file should register it from its
// constructor.
const std::vector<orl::StringEntry> kBaseTexts = {
    {101, "&About this TVX Zandrel tool ..."},
    // Batch and listing.
    {255, "%1 : %2"},
    {103, "Batch processing is being started."},
    {106, "* character layout file is \"%1\""},
    {107, "* encoding key is \"%1\""},
    {114, "* em-square of output font files is %d"},
    {246, "* using character layout and code page standards"},
    {108, "* output directory is \"%1\""},
    {254, "* export format is \"%1\""},
    {102, "+ font file conversion is being started\n+ input: \"%1\"\n+ output: \"%2\""},
    {105, "- output: \"%2\"\n- input: \"%1\"\n- font file conversion has been finished"},
    {133, "+ export of font file \"%1\" is being started"},
    {134, "- export of font file \"%1\" has been finished"},
    {104, "End of batch processing."},
    {115, "*** note: batch processing canceled by user ***"},
    {129, "*** error : output directory not specified ***"},
    {112, "*** error: missing or invalid character layout file ***"},
    {222, "*** error: no file selected for this operation ***"},
    {210, "*** error: different number of source files A and B ***"},
    {152, "*** error : output file(s) not specified ***"},
    {212, "*** error: at least two source/target files are the same \"%1\" ***"},
    {245, "*** error: input files differ in font format ***"},
    {110, "*** note: user refused to overwrite existing file \"%1\" ***"},
    {228, "*** error: input file \"%1\" not found ***"},
    {241, "*** warning : messages received from conversion module ***"},
    {242, "*** end of messages ***"},
    // Message boxes.
    {109, "Sorry, no output directory is specified."},
    {130, "The character layout file \"%1\" is missing or invalid or does not contain the encoding keys \"%2\" or "
          "\"PSName\"."},
    {209, "Sorry, no file selected for this operation."},
    {221, "Sorry, there are different numbers of source files A and B selected. To process couples of files in "
          "alphabetical order ensure that both numbers are the same."},
    {211, "Sorry, at least two of the source and target files are actually the same file \"%1\". The requested "
          "operation can only be performed with different files."},
    {244, "Sorry, the requested operation can only be performed with input files of the same font format."},
    {111, "The output file \"%1\" is already existing. Do you want to overwrite this file and all files that may "
          "follow?"},
    // Delete.
    {205, "+ file \"%1\" has been successfully deleted"},
    {206, "*** error: an attempt to delete font file \"%1\" has failed ***"},
    {207, "You are about to delete all font files selected in the target directory, including suplementary files "
          "such as '.tfm', '.vtm', '.par'... Are you sure you want to do that?"},
    {208, "Delete font file \"%1\" and related files ('.vtm','.tfm','.par') ?"},
    // Inputs that exist but cannot be used, and the missing default operation.
    {290, "*** error: input file \"%1\" cannot be read ***"},
    {291, "*** error: input file \"%1\" is not a font file of a known format ***"},
    {292, "*** error: font file conversion is not available in this program ***"},
};

// White bold text centred on navy: the program icon.
QImage text_image(int width, int height, int pixelSize, const char* text, QImage::Format format) {
  // A new QImage has undefined pixels, so the fill must cover the whole area before the text is
  // drawn.
  QImage img(width, height, format);
  img.fill(QColor(0, 0, 128));
  QPainter p(&img);
  QFont f("DejaVu Sans");
  // A size in pixels ties the letter to the image's dimensions rather than to the screen
  // resolution: the icon puts 22-pixel text in a 32 by 32 image.
  f.setPixelSize(pixelSize);
  f.setBold(true);
  p.setFont(f);
  p.setPen(QColor(255, 255, 255));
  p.drawText(img.rect(), Qt::AlignCenter, text);
  return img;
}

}  // namespace

// Can be called for each dialog constructed: the texts are guarded by the once flag, the template
// and the icon by a lookup of their number.
void RegisterBaseToolResources() {
  static std::once_flag once;
  // The flag is shared by the whole process and call_once makes concurrent first calls wait until
  // the table is registered.
  std::call_once(once, [] {
    orl::RegisterStringTable("basetool", orl::ModuleKind::Library, kBaseTexts);
  });
  using namespace orl::res;
  // The lookup works on the template as a whole. When a program has its own template 102, none of
  // the controls below are merged into it.
  if (FindDialog(kBaseDialogTemplate) == nullptr) {
    // Apply Tool and Quit carry the ids 1 and 2, the standard IDOK and IDCANCEL, which is how
    // Enter and Escape lead to OnOK and OnCancel; renumbering them would cut that link.
    // WS_EX_ACCEPTFILES is needed for dropped files to reach OnDropFiles. LBS_NOINTEGRALHEIGHT
    // keeps the list at its given height instead of shrinking it to whole rows. The list has to
    // stay inside its group box: vertically it spans 215 to 266 within 205 to 272, horizontally 95
    // to 436 within 89 to 443, so move or resize both together.
    AddDialog(DialogTemplate(kBaseDialogTemplate, 0, 0, 450, 300, "WRXBase",
                             DS_MODALFRAME | WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU, 8, "Tahoma",
                             WS_EX_APPWINDOW | WS_EX_ACCEPTFILES)
                  .Add(DefPushButton("Apply Tool", kIdApplyTool, 7, 39, 75, 14))
                  .Add(PushButton("Delete ...", kIdDelete, 7, 57, 75, 14))
                  .Add(PushButton("Save Listing ...", kIdSaveListing, 7, 218, 75, 14))
                  .Add(PushButton("Print Listing ...", kIdPrintListing, 7, 236, 75, 14))
                  .Add(PushButton("View Listing ...", kIdViewListing, 7, 255, 75, 14))
                  .Add(ListBox(kIdResultList, 95, 215, 341, 51,
                               LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP))
                  .Add(PushButton("About ...", kIdAbout, 185, 279, 75, 14))
                  .Add(PushButton("Quit", kIdQuit, 272, 279, 75, 14))
                  .Add(GroupBox("Result Listing", kIdResultGroup, 89, 205, 354, 67))
                  .Add(Bitmap(134, kIdLogo, 7, 279)));
  }
  // The template refers to the logo only by its number, 134, so the bitmap can follow the template
  // here as long as it is registered before a dialog is shown.
  RegisterLogoBitmap();
  // Drawn in a font: only once a GUI application exists (a command-line
  // batch has none).
  if (FindIcon(128) == nullptr) AddDrawnIcon(128, [] { return text_image(32, 32, 22, "Z", QImage::Format_ARGB32); });
}
