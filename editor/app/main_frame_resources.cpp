// The main frame's resources, made in code: menus 129 and 141, tool bar 128
// with its button images, accelerator table 128, the display-function and
// palette strips 26633 and 148, the templates of the Char Info and
// Measurement bars (118, 157) and of the Measurement window and Select
// Character dialog (134, 139), and the texts of the main frame and the
// font window. Templates and menus another part of the program registered
// already are kept.
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <functional>

#include "editor/app/glimret_view.h"
#include "editor/app/main_frame.h"
#include "platform/core/resources.h"
#include "platform/gui/resources.h"

namespace {

// One image cell. The same two numbers size the strips, the text box in Letter and the button
// images of tool bar 128, while the figures below are drawn with fixed coordinates for x 0 to 15
// and y 0 to 14, so a new size means redrawing them as well.
constexpr int kW = 16, kH = 15;
using Glyph = std::function<void(QPainter&)>;

// A strip of 16 × 15 images, one glyph each, on the button face colour.
QImage Strip(const std::vector<Glyph>& glyphs) {
  // The width grows with the list: the 9 glyphs of tool bar 128 make an image of 144 × 15. An
  // empty list would give width 0, which Qt treats as a null image, so callers pass at least one
  // glyph.
  QImage img(kW * static_cast<int>(glyphs.size()), kH, QImage::Format_RGB32);
  // A new QImage holds uninitialised pixels, so the fill has to come before any drawing. Whatever
  // a glyph leaves unpainted stays button grey.
  img.fill(QColor(192, 192, 192));
  QPainter p(&img);
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    // Each glyph gets a fresh painter state. The restore below undoes the shift and any pen, brush
    // or font the glyph set, so the offsets don't add up and a blue pen doesn't reach the next
    // image.
    p.save();
    // Glyphs draw as if their cell began at 0,0; glyph 3, for example, lands at x 48. Nothing
    // clips them, so a figure wider than 16 would run into its neighbour.
    p.translate(static_cast<int>(i) * kW, 0);
    // The defaults a glyph may rely on: a black line one pixel wide and no filling. Figures that
    // need a filled shape set their own brush; fillRect uses neither pen nor brush.
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    glyphs[i](p);
    p.restore();
  }
  return img;
}

// Like the other figure functions, this draws nothing itself. It returns a function that Strip
// runs later with the painter already moved to the right cell.
Glyph Page() {
  return [](QPainter& p) {
    p.setBrush(Qt::white);
    // The sheet lacks its upper right corner, cut from (9,1) to (12,4); drawPolygon closes the
    // outline by itself. The two lines after it add the folded flap inside the cut.
    p.drawPolygon(QPolygon({QPoint(3, 1), QPoint(9, 1), QPoint(12, 4), QPoint(12, 13), QPoint(3, 13)}));
    p.drawLine(9, 1, 9, 4);
    p.drawLine(9, 4, 12, 4);
  };
}
Glyph Folder() {
  return [](QPainter& p) {
    p.setBrush(QColor(255, 255, 0));
    // The tab is the part from x 1 to 5 at y 4; the edge then steps down to y 5 for the rest of
    // the folder's top.
    p.drawPolygon(QPolygon({QPoint(1, 4), QPoint(5, 4), QPoint(6, 5), QPoint(13, 5), QPoint(13, 12), QPoint(1, 12)}));
  };
}
Glyph Disk() {
  return [](QPainter& p) {
    p.setBrush(QColor(0, 0, 128));
    // With a one pixel pen, drawRect covers one pixel more than its width and height, so this body
    // reaches from 2 to 13 both ways. The same holds for the other outlined figures.
    p.drawRect(2, 2, 11, 11);
    p.setBrush(Qt::white);
    p.drawRect(4, 2, 7, 4);
    // fillRect covers exactly the size given, here rows 9 to 12, so the body's bottom outline in
    // row 13 stays visible.
    p.fillRect(5, 9, 5, 4, QColor(192, 192, 192));
  };
}
Glyph Scissors() {
  return [](QPainter& p) {
    p.drawEllipse(2, 9, 4, 4);
    p.drawEllipse(9, 9, 4, 4);
    // The two blades mirror each other and cross halfway, at about x 7.5 and y 5, with each lower
    // end meeting a handle ring.
    p.drawLine(5, 9, 10, 1);
    p.drawLine(10, 9, 5, 1);
  };
}
Glyph Copy() {
  return [](QPainter& p) {
    p.setBrush(Qt::white);
    p.drawRect(1, 1, 7, 9);
    // Drawn second on purpose: its white filling hides the part of the first sheet that lies
    // beneath it. In the opposite order the sheets would swap places.
    p.drawRect(6, 4, 7, 9);
  };
}
Glyph Paste() {
  return [](QPainter& p) {
    p.setBrush(QColor(128, 64, 0));
    p.drawRect(2, 2, 9, 11);
    p.setBrush(Qt::white);
    // The sheet goes over the board and sticks out at the right and below. Its outline ends in row
    // 14, the last row of the cell, so it can't be moved further down.
    p.drawRect(6, 6, 7, 8);
  };
}
Glyph Printer() {
  return [](QPainter& p) {
    p.setBrush(Qt::white);
    p.drawRect(4, 1, 7, 5);
    p.setBrush(QColor(128, 128, 128));
    // The body covers the lower edge of the paper drawn before it, and the output sheet drawn
    // after it covers part of the body. The three rectangles depend on this order.
    p.drawRect(1, 6, 13, 5);
    p.setBrush(Qt::white);
    p.drawRect(4, 10, 7, 3);
  };
}
// A glyph made of centred bold text, for buttons without a drawn figure. Only the pointer is kept,
// not the characters, so the text must live until Strip has run; string literals do. Escaped bytes
// in a label are read as UTF-8, so several bytes can make one character.
Glyph Letter(const char* text, QColor color = Qt::black) {
  return [text, color](QPainter& p) {
    QFont f("DejaVu Sans");
    // A size in pixels rather than points keeps the text within the 15 rows whatever the
    // resolution of the paint device.
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(color);
    p.drawText(QRect(0, 0, kW, kH), Qt::AlignCenter, text);
  };
}
// Gives a lambda written in place the type Glyph, so that it can stand in a Strip list beside the
// named figures. It adds no drawing of its own.
Glyph Shape(std::function<void(QPainter&)> f) { return f; }

// Menu 141, the character editor's: its File, Edit, View, Tools, Function,
// Special and Background menus beside the font, window and help menus of
// the main menu. Items whose commands no handler takes stay greyed.
std::vector<orl::res::MenuItemTemplate> EditorMenu(const orl::res::MenuItemTemplate& fontMenu,
                                                   const orl::res::MenuItemTemplate& windowMenu,
                                                   const orl::res::MenuItemTemplate& helpMenu) {
  using namespace orl::res;
  using namespace glimret;
  // The part of a label after the tab is only shown; the key itself works through accelerator
  // table 128 below. When a shortcut changes, change the label in each menu that shows it and the
  // table entry together.
  const auto file = Popup(
      "&File", {MenuItem("&New\tCtrl+N", ID_FILE_NEW), MenuItem("&Open...\tCtrl+O", ID_FILE_OPEN),
                MenuItem("&Close", ID_FILE_CLOSE), MenuItem("&Save\tCtrl+S", ID_FILE_SAVE),
                MenuItem("Save Character &As...\tCtrl+Shift+S", 32836), MenuItem("Save &Font As...", ID_FILE_SAVE_AS),
                Separator(),
                Popup("Import", {MenuItem("EPS file", 32813)}), Popup("Export", {MenuItem("EPS File", 32855)}),
                Separator(), MenuItem("&Print...\tCtrl+P", ID_FILE_PRINT),
                MenuItem("Print Pre&view", ID_FILE_PRINT_PREVIEW),
                MenuItem("Printing Option\tCtrl+Alt+P", kCmdPrintOptions), Separator(), MenuItem("E&xit", 57665)});
  // Cut, Copy and Paste carry the same ids as in the main menu's Edit popup and on tool bar 128,
  // so one button and one key serve whichever window takes the command.
  const auto edit = Popup(
      "&Edit", {MenuItem("&Undo\tCtrl+Z", 57643), MenuItem("Redo\tCtrl+Y", 57644),
                MenuItem("Undo Char Editing", 32826), Separator(), MenuItem("Cu&t\tCtrl+X", 57635),
                MenuItem("&Copy\tCtrl+C", 57634), MenuItem("&Paste\tCtrl+V", 57637), Separator(),
                MenuItem("Select all &points\tCtrl+A", 32771), MenuItem("Change Character Header\tCtrl+I", 32779),
                Separator(), MenuItem("Next Character\tCtrl+Right", 32776),
                MenuItem("Previous Character\tCtrl+Left", 32777)});
  // The first six items use the ids of the bars themselves as commands, so a bar and its menu item
  // have to keep the same number. CharInfo is listed here but not in the View popup of menu 129.
  const auto view = Popup(
      "&View", {MenuItem("&Toolbar", kIdMainToolBar), MenuItem("&Status Bar", kIdStatusBar),
                MenuItem("&Display Functions", kIdDisplayBar), MenuItem("&Func Palette", kIdPalette),
                MenuItem("&Measurement", kIdMeasureBar), MenuItem("CharInfo", kIdCharInfoBar), Separator(),
                MenuItem("Reset\tCtrl+R", kCmdResetView), MenuItem("Grids\tCtrl+G", 32772),
                MenuItem("Fill Color\tCtrl+F", 32778), MenuItem("Marks\tCtrl+M", 32799),
                MenuItem("Cross cursor", 32781), Separator(), MenuItem("V/H Guide Lines\tCtrl+Shift+L", 32837),
                MenuItem("Vertical Guidelines\tShift+V", 32839), MenuItem("Horizontal Guidelines\tShift+H", 32840),
                MenuItem("EM Square on/off\tCtrl+D", 126), MenuItem("second EM Square On/Off\tCtrl+Shift+D", 32790),
                MenuItem("Digitizing Number\tAlt+D", 32780), MenuItem("Edit Coordinates\tCtrl+E", 32852),
                Separator(), MenuItem("Settings", 32817)});
  // The ids run without a gap from 600 to 623, one for each of the 24 images in palette strip 148.
  // Reordering or inserting a tool affects this list, that strip and the accelerator table.
  const auto tools = Popup(
      "&Tools", {MenuItem("Arrow\t<alt> + A", 600), MenuItem("Move screen\tW", 601), MenuItem("Zoom +,-\tE", 602),
                 MenuItem("Delete Point\t<shift>+1", 603), MenuItem("Insert Point\t<shift>+2", 604),
                 MenuItem("Change Label\t<shift>+3", 605), MenuItem("Measurement\tAlt+S", 606),
                 MenuItem("Shift Smooth\tAlt+X", 607), MenuItem("Shift Outline", 608),
                 MenuItem("Adjust Baseline", 609), MenuItem("Pen Tool\tAlt+Q", 610),
                 MenuItem("I Disconnection", 611), MenuItem("Reorder Contour", 612), MenuItem("Rotate\tAlt+Z", 613),
                 MenuItem("Scale\tAlt+W", 614), MenuItem("Circle", 615), MenuItem("Rectangle", 616),
                 MenuItem("Tri-Edge", 617), MenuItem("Polyline", 618), MenuItem("Star", 619),
                 MenuItem("Ellipsis", 620), MenuItem("Scale/Shift SC Backgroud", 621),
                 MenuItem("Scale/Shift BE Background", 622), MenuItem("Change Sense of Rotation", 623)});
  // Mirror, Italic, Scale and Rotate share their ids with the Batch popup of the main menu: 32818
  // is "Left <-> Right" here and "Mirror X" there. What the command works on depends on the window
  // that handles it.
  const auto function = Popup(
      "F&unction", {Popup("Mirror", {MenuItem("Left <-> Right", 32818), MenuItem("Top <-> Bottom", 32814)}),
                    Popup("Numeric", {MenuItem("Italic", 32823), MenuItem("Shift", 32820), MenuItem("Scale", 32822),
                                      MenuItem("Rotate", 32824)}),
                    MenuItem("Merge Character", 32828)});
  const auto special = Popup(
      "&Special", {MenuItem("Hidden Line\tCtrl+H", 32801), MenuItem("Contouring", 32802),
                   MenuItem("Improve Points\tI", 32804), MenuItem("Set Extrema Point", 32775), Separator(),
                   MenuItem("Channelizing", 32805), MenuItem("Find Self-Overlaped Contour", 32800)});
  // The two on/off items are separate commands with similar keys: Alt+B sends 32857, which also
  // has a text in the string table, and Ctrl+B sends 125.
  const auto background = Popup(
      "&Background", {MenuItem("Select Background\tCtrl+Shift+B", 32856),
                      MenuItem("Background on/off\tAlt+B", 32857), MenuItem("Background chars On/Off\tCtrl+B", 125),
                      Separator(), MenuItem("Copy into Background\tCtrl+Alt+C", 32794),
                      MenuItem("Replace by Background\tCtrl+Alt+R", 32795),
                      MenuItem("Paste from Background\tCtrl+Alt+V", 32796)});
  // The order from left to right on the menu bar. The last three popups are the caller's own, so a
  // change to the Font, Window or Help menu shows up in both 129 and 141.
  return {file, edit, view, tools, function, special, background, fontMenu, windowMenu, helpMenu};
}

}  // namespace

// Texts, tool bar, bitmaps and accelerators are registered without a check, while each menu and
// dialog template is added only if its id is still free; a replacement for one of those must
// therefore be registered before this call. The strips draw text, for which Qt needs its GUI
// application object to exist already. In the command texts, the part before the line break is the
// long description and the part after it the short name.
void RegisterMainFrameResources() {
  using namespace orl::res;
  using namespace glimret;
  // Texts (the program's own table overrides them).
  orl::RegisterStringTable(
      "glimret_windows", orl::ModuleKind::Library,
      {{kMenuMain, "Glimret\n\nGlimret\n\n\n"},
       {105, "Ti&p of the Day..."},
       {109, "&Help"},
       {172, "Do you really want to delete this glyph ?"},
       {32774, "Character %d has been changed, do you want to save it?"},
       {ID_INDICATOR_CAPS, "CAP"},
       {ID_INDICATOR_NUM, "NUM"},
       {ID_INDICATOR_SCRL, "SCRL"},
       {kPaneDate, "Wednesday, September 30, 2000 "},
       {kPaneTime, "00:00 00 AM "},
       {ID_FILE_NEW, "Create a new font\nNew"},
       {ID_FILE_OPEN, "Open an existing font\nOpen"},
       {ID_FILE_SAVE, "Save the font\nSave"},
       {57635, "Cut the selection\nCut"},
       {57634, "Copy the selection\nCopy"},
       {57637, "Insert the clipboard\nPaste"},
       {ID_FILE_PRINT, "Print the font\nPrint"},
       {57664, "Program information\nAbout"},
       {57670, "Help on the clicked item\nHelp"},
       {32773, "Reset the view\nReset View"},
       {32799, "Show the point marks\nMarks"},
       {32778, "Fill the character\nFill"},
       {32781, "Cross cursor\nCross cursor"},
       {32772, "Show the grids\nGrids"},
       {32839, "Vertical guide lines\nVertical guidelines"},
       {32840, "Horizontal guide lines\nHorizontal guidelines"},
       {32857, "Background on or off\nBackground on/off"}});

  // Tool bar 128.
  AddToolBar(kToolBarMain, kW, kH,
             {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_SEPARATOR, 57635, 57634, 57637, ID_SEPARATOR,
              ID_FILE_PRINT, 57664, 57670});
  // Images match buttons by position, and separators take none: the list above has 11 entries but
  // 9 buttons, hence 9 glyphs. Print, the seventh button, uses the cell at x 96. A button added
  // above needs its glyph at the same place here.
  AddBitmap(kToolBarMain, Strip({Page(), Folder(), Disk(), Scissors(), Copy(), Paste(), Printer(),
                                 Letter("?", QColor(0, 0, 128)), Letter("?\xE2\x86\x96", Qt::black)}));
  // 26633: Reset View, Marks, Fill, Cross cursor, Grids, vertical and
  // horizontal guide lines, Background.
  AddBitmap(kBitmapDisplayBar,
            Strip({Shape([](QPainter& p) {
                     // The frame spans rows 3 to 11, so the line at row 7 passes through its
                     // middle and sticks out on both sides.
                     p.drawRect(3, 3, 9, 8);
                     p.drawLine(1, 7, 14, 7);
                   }),
                   Shape([](QPainter& p) {
                     // Four 3 × 3 squares near the corners. The colours go straight to fillRect,
                     // so the default black pen plays no part.
                     p.fillRect(2, 2, 3, 3, Qt::red);
                     p.fillRect(11, 2, 3, 3, Qt::green);
                     p.fillRect(2, 10, 3, 3, Qt::blue);
                     p.fillRect(11, 10, 3, 3, Qt::black);
                   }),
                   Shape([](QPainter& p) { p.fillRect(3, 2, 10, 11, Qt::black); }),
                   Shape([](QPainter& p) {
                     // The lines meet at (7,7), the middle row of the 15, and stop one pixel short
                     // of the cell's edges.
                     p.drawLine(7, 1, 7, 13);
                     p.drawLine(1, 7, 14, 7);
                   }),
                   Shape([](QPainter& p) {
                     // k takes the values 2, 6 and 10 and serves as column and row alike, which
                     // gives three lines each way. The next value, 14, is past the limit.
                     for (int k = 2; k <= 13; k += 4) {
                       p.drawLine(k, 1, k, 13);
                       p.drawLine(1, k, 14, k);
                     }
                   }),
                   Shape([](QPainter& p) {
                     // The blue pen lasts for this image only, since Strip restores the painter
                     // after each glyph.
                     p.setPen(Qt::blue);
                     p.drawLine(4, 1, 4, 13);
                     p.drawLine(11, 1, 11, 13);
                   }),
                   Shape([](QPainter& p) {
                     p.setPen(Qt::blue);
                     p.drawLine(1, 4, 14, 4);
                     p.drawLine(1, 11, 14, 11);
                   }),
                   Shape([](QPainter& p) {
                     // The grey block must come first or it would cover the letter. The letter is
                     // drawn in the painter's default font, not the bold one of Letter.
                     p.fillRect(2, 2, 12, 11, QColor(128, 128, 128));
                     p.drawText(QRect(0, 0, kW, kH), Qt::AlignCenter, "B");
                   })}));
  // 148: the 24 editor tools (600 ... 623), drawn as small figures.
  std::vector<Glyph> tools;
  // The place in the list decides the cell: entry i starts at x 16 × i, and the whole strip is 384
  // wide. More than 24 entries won't compile, but a shorter list would leave null pointers at the
  // end, so keep the count and the entries in step.
  const char* labels[24] = {"\xE2\x86\x96", "+", "-", "\xE2\x97\x8B", "\xE2\x96\xA1", "/", "~", "\xE2\x80\xA2",
                            "S",            "R", "M", "X",            "Y",            "Z", "L", "C",
                            "T",            "H", "K", "D",            "E",            "P", "G", "A"};
  // Each glyph keeps the pointer to its literal, not to the array, and the strip is drawn right
  // after this loop.
  for (const char* l : labels) tools.push_back(Letter(l));
  AddBitmap(kBitmapPalette, Strip(tools));

  // Menus: 129 the main menu; 141 the editor's, which the editor completes.
  // Ctrl+Shift+S (32836) saves the font under a new name while no
  // character editor takes it.
  const auto fileMenu = Popup("&File", {MenuItem("&New\tCtrl+N", ID_FILE_NEW), MenuItem("&Open...\tCtrl+O", ID_FILE_OPEN),
                                        MenuItem("&Close", ID_FILE_CLOSE), MenuItem("&Save\tCtrl+S", ID_FILE_SAVE),
                                        MenuItem("Save Font &As...\tCtrl+Shift+S", ID_FILE_SAVE_AS), Separator(),
                                        MenuItem("&Print...\tCtrl+P", ID_FILE_PRINT),
                                        MenuItem("Print Pre&view", ID_FILE_PRINT_PREVIEW), Separator(),
                                        MenuItem("Delete Character\tDelete", kCmdDeleteCharacter), Separator(),
                                        MenuItem("E&xit", 57665)});
  // The font administration's Edit and Batch commands (the window answers
  // them while it is the active child; elsewhere they stay disabled).
  const auto editMenu = Popup("&Edit", {MenuItem("Cu&t\tCtrl+X", 57635), MenuItem("&Copy\tCtrl+C", 57634),
                                        MenuItem("&Paste\tCtrl+V", 57637), MenuItem("&Merge\tCtrl+M", 32799)});
  // This popup goes into menu 129 only. Merge Composites, Replace Composites, Metrics and EPS
  // Output have ids that menu 141 doesn't use; the other items share theirs with the editor's
  // Function and Special popups.
  const auto batchMenu =
      Popup("&Batch", {MenuItem("Scale...", 32822), MenuItem("Contouring...", 32802),
                       MenuItem("Hidden Line...\tCtrl+H", 32801), MenuItem("Italic...", 32823),
                       MenuItem("Rotate...", 32824), MenuItem("Mirror X", 32818), MenuItem("Mirror Y", 32814),
                       Separator(), MenuItem("Merge Composites...", 520), MenuItem("Replace Composites", 32803),
                       Separator(), MenuItem("Metrics...", 32798), MenuItem("EPS Output...", 32864)});
  // Built once and used in both menus. Delete Character also stands in the main menu's File popup
  // under the same id, and the Delete key sends it too.
  const auto fontMenu =
      Popup("F&ont", {MenuItem("Select Character", kCmdSelectCharacter),
                      MenuItem("Delete Character\tDelete", kCmdDeleteCharacter),
                      MenuItem("Change Font Header\tCtrl+Shift+F", kCmdFontHeader), Separator(),
                      MenuItem("Printing Option\tCtrl+Alt+P", kCmdPrintOptions),
                      MenuItem("Font Administration\tCtrl+U", kCmdFontAdmin),
                      MenuItem("Metrics Editor", kCmdMetricsEditor), MenuItem("Metrics Table", kCmdMetricsTable),
                      Separator(), MenuItem("Close All windows", kCmdCloseAllWindows)});
  // A shorter list than the editor's View popup: only the bars, without the Char Info bar and
  // without the display switches for a character.
  const auto viewMenu = Popup("&View", {MenuItem("&Toolbar", kIdMainToolBar), MenuItem("&Status Bar", kIdStatusBar),
                                        MenuItem("&Display Functions", kIdDisplayBar),
                                        MenuItem("&Func Palette", kIdPalette), MenuItem("&Measurement", kIdMeasureBar)});
  // There is a single Tile command, which uses the id for horizontal tiling; the accelerator table
  // ties Ctrl+J to the same id.
  const auto windowMenu = Popup("&Window", {MenuItem("&Cascade", ID_WINDOW_CASCADE),
                                            MenuItem("&Tile\tCtrl+J", ID_WINDOW_TILE_HORZ),
                                            MenuItem("&Arrange Icons", ID_WINDOW_ARRANGE)});
  const auto helpMenu = Popup("&Help", {MenuItem("&About Glimret...", 57664)});
  // A menu 129 registered earlier stays as it is, and the popups built above are not merged into
  // it. The two menus are tested separately, so one can be replaced without the other.
  if (FindMenu(kMenuMain) == nullptr) AddMenu(kMenuMain, {fileMenu, editMenu, fontMenu, batchMenu, viewMenu, windowMenu, helpMenu});
  // EditorMenu runs only when 141 is missing. It still takes the Font, Window and Help popups
  // built here, even if menu 129 came from elsewhere.
  if (FindMenu(kMenuEditor) == nullptr) AddMenu(kMenuEditor, EditorMenu(fontMenu, windowMenu, helpMenu));
  // With FVIRTKEY the letter is a virtual key code, so it must be upper case: 's' has the value of
  // F4. The modifiers must match exactly, which lets one key carry several commands: V pastes with
  // Ctrl or Ctrl+Shift, sends 32839 with Shift and 32796 with Ctrl+Alt. Entries with FVIRTKEY
  // alone, such as W, E, S and I, answer the plain key. Several entries may send the same command,
  // as the four for 57637 and 57634 with Insert show.
  AddAccelerators(kAccelMain, {{FVIRTKEY | FCONTROL, 'N', static_cast<WORD>(ID_FILE_NEW)},
                               {FVIRTKEY | FCONTROL, 'O', static_cast<WORD>(ID_FILE_OPEN)},
                               {FVIRTKEY | FCONTROL, 'S', static_cast<WORD>(ID_FILE_SAVE)},
                               {FVIRTKEY | FCONTROL, 'P', static_cast<WORD>(ID_FILE_PRINT)},
                               {FVIRTKEY | FCONTROL | FSHIFT, 'F', static_cast<WORD>(kCmdFontHeader)},
                               {FVIRTKEY | FCONTROL | FALT, 'P', static_cast<WORD>(kCmdPrintOptions)},
                               {FVIRTKEY | FCONTROL, 'U', static_cast<WORD>(kCmdFontAdmin)},
                               {FVIRTKEY | FCONTROL, 'J', static_cast<WORD>(ID_WINDOW_TILE_HORZ)},
                               {FVIRTKEY, VK_DELETE, static_cast<WORD>(kCmdDeleteCharacter)},
                               // The character editor's tools and commands; the font administration
                               // shares the Edit and Batch keys (Ctrl+A, C, X, V, M, H).
                               {FVIRTKEY | FALT, 'A', 600},
                               {FVIRTKEY, 'W', 601},
                               {FVIRTKEY, 'E', 602},
                               {FVIRTKEY | FSHIFT, '1', 603},
                               {FVIRTKEY | FSHIFT, '2', 604},
                               {FVIRTKEY | FSHIFT, '3', 605},
                               {FVIRTKEY, 'S', 606},
                               {FVIRTKEY | FALT, 'X', 607},
                               {FVIRTKEY | FALT, 'Q', 610},
                               {FVIRTKEY | FALT, 'Z', 613},
                               {FVIRTKEY | FALT, 'W', 614},
                               {FVIRTKEY | FCONTROL, 'A', 32771},
                               {FVIRTKEY | FCONTROL, 'G', 32772},
                               {FVIRTKEY | FCONTROL, 'R', 32773},
                               {FVIRTKEY | FCONTROL, 'F', 32778},
                               {FVIRTKEY | FCONTROL, 'I', 32779},
                               {FVIRTKEY | FALT, 'D', 32780},
                               {FVIRTKEY | FCONTROL, 'M', 32799},
                               {FVIRTKEY | FCONTROL, 'H', 32801},
                               {FVIRTKEY, 'I', 32804},
                               {FVIRTKEY | FCONTROL, 'Z', 57643},
                               {FVIRTKEY | FCONTROL, 'Y', 57644},
                               {FVIRTKEY | FCONTROL, 'C', 57634},
                               {FVIRTKEY | FCONTROL, VK_INSERT, 57634},
                               {FVIRTKEY | FCONTROL, 'X', 57635},
                               {FVIRTKEY | FCONTROL, 'V', 57637},
                               {FVIRTKEY | FCONTROL | FSHIFT, 'V', 57637},
                               {FVIRTKEY | FSHIFT, VK_INSERT, 57637},
                               {FVIRTKEY | FCONTROL, VK_RIGHT, 32776},
                               {FVIRTKEY | FCONTROL, VK_LEFT, 32777},
                               {FVIRTKEY | FCONTROL | FSHIFT, 'S', 32836},
                               {FVIRTKEY | FCONTROL | FSHIFT, 'L', 32837},
                               {FVIRTKEY | FSHIFT, 'V', 32839},
                               {FVIRTKEY | FSHIFT, 'H', 32840},
                               {FVIRTKEY | FCONTROL, 'D', 126},
                               {FVIRTKEY | FCONTROL | FSHIFT, 'D', 32790},
                               {FVIRTKEY | FCONTROL, 'E', 32852},
                               {FVIRTKEY | FCONTROL | FSHIFT, 'B', 32856},
                               {FVIRTKEY | FALT, 'B', 32857},
                               {FVIRTKEY | FCONTROL, 'B', 125},
                               {FVIRTKEY | FCONTROL | FALT, 'C', 32794},
                               {FVIRTKEY | FCONTROL | FALT, 'R', 32795},
                               {FVIRTKEY | FCONTROL | FALT, 'V', 32796}});

  // Templates of the bars and modeless windows; the editor registers its own.
  if (FindDialog(kTemplateCharInfo) == nullptr)
    AddDialog(DialogTemplate(kTemplateCharInfo, 0, 0, 80, 160, "", WS_CHILD, 8, "MS Sans Serif")
                  .Add(LText("Character:", IDC_STATIC, 4, 4, 40, 8))
                  .Add(LText("", 1002, 46, 4, 30, 8))
                  .Add(LText("Width:", IDC_STATIC, 4, 14, 40, 8))
                  .Add(LText("", 1003, 46, 14, 30, 8))
                  .Add(Control("", 1001, kStatic, 0x7 /* SS_BLACKFRAME */, 4, 28, 72, 72)));
  // Each caption is followed by an empty text with its own id (1010 to 1012) to hold the value,
  // while the captions share IDC_STATIC. The row fills the template closely: the last field ends
  // at 164 + 50 = 214 of 220 units and the texts at 13 of 14, so a wider caption means moving
  // everything to its right.
  if (FindDialog(kTemplateMeasureBar) == nullptr)
    AddDialog(DialogTemplate(kTemplateMeasureBar, 0, 0, 220, 14, "", WS_CHILD, 8, "MS Sans Serif")
                  // Labels as wide and as tall as their bold text (descenders
                  // included) in the fonts that stand in for MS Sans Serif.
                  .Add(LText("dx:", IDC_STATIC, 2, 1, 18, 12))
                  .Add(LText("", 1010, 22, 1, 30, 12))
                  .Add(LText("dy:", IDC_STATIC, 56, 1, 18, 12))
                  .Add(LText("", 1011, 76, 1, 30, 12))
                  .Add(LText("Distance:", IDC_STATIC, 110, 1, 52, 12))
                  .Add(LText("", 1012, 164, 1, 50, 12)));
  // Ids 1010 and 1011 appear in the Measurement bar too; that is no clash, because a control id
  // only has to be unique within its own window. The template has no button, so the system menu's
  // close box is its only visible way out.
  if (FindDialog(kDialogMeasureTool) == nullptr)
    AddDialog(DialogTemplate(kDialogMeasureTool, 0, 0, 120, 40, "Measurement",
                             WS_POPUP | WS_CAPTION | WS_SYSMENU, 8, "MS Sans Serif")
                  .Add(LText("", 1010, 4, 4, 110, 8))
                  .Add(LText("", 1011, 4, 16, 110, 8)));
  // The list ends at 4 + 130 = 134 and the buttons start at 140, both within the height of 160.
  // Cancel ends at 116, level with the right edge of the list. OK is the default button, so Enter
  // chooses it.
  if (FindDialog(kDialogSelectChar) == nullptr)
    AddDialog(DialogTemplate(kDialogSelectChar, 0, 0, 120, 160, "Select Character",
                             WS_POPUP | WS_CAPTION | WS_SYSMENU, 8, "MS Sans Serif")
                  .Add(ListBox(1000, 4, 4, 112, 130))
                  .Add(DefPushButton("OK", IDOK, 4, 140, 50, 14))
                  .Add(PushButton("Cancel", IDCANCEL, 66, 140, 50, 14)));
}
