// The program's resources: dialog templates, bitmaps and icons.
//
// Each program registers its resources once at start-up (before the first
// dialog opens), in code, with the same ids its dialogs and calls use:
//
//   using namespace orl::res;
//   AddDialog(DialogTemplate(100, 0, 0, 217, 52, "About WRXBase",
//                            DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
//                            8, "MS Sans Serif")
//                 .Add(Icon(128, IDC_STATIC, 11, 15))
//                 .Add(LText("TVX Orlisk 1.08.002", 1009, 40, 14, 170, 8))
//                 .Add(DefPushButton("OK", IDOK, 178, 31, 32, 14)));
//   AddBitmap(132, image, 8);
//   AddIcon(128, image32x32);
//
// Dialog templates are in dialog units. A dialog's pixel geometry follows
// the rule of the original platform: the dialog font (face mapped by
// MapFaceName, pixel height = -MulDiv(points, 96, 72)) gives the base units
//   cx = (advance of "A..Za..z" / 26 + 1) / 2,   cy = font height,
// and a position or size converts as x·cx/4 and y·cy/8 with MulDiv rounding.
// Registering a second resource with an id replaces the first.
//
// Resources belong to a module. Registration goes to the module whose
// resources are current (orl::CurrentResourceModule: the program's outside
// every library scope), so a library registers its own inside its module
// scope (AFX_MANAGE_STATE, app.h). A lookup inside a library's scope finds
// that library's resources first, then the program's; outside it only the
// program's: a library's dialog 129 never hides the program's dialog 129.
#pragma once

#include <QImage>
#include <QPoint>
#include <functional>
#include <string>
#include <vector>

#include "platform/gui/wintypes.h"

namespace orl::res {

// Window-class names of template controls.
inline constexpr const char* kButton = "BUTTON";
inline constexpr const char* kEdit = "EDIT";
inline constexpr const char* kStatic = "STATIC";
inline constexpr const char* kListBox = "LISTBOX";
inline constexpr const char* kComboBox = "COMBOBOX";
inline constexpr const char* kListView = "SysListView32";

struct DialogItem {
  std::string className;  // one of the names above
  std::string text;       // caption; for icons and bitmaps the resource id in decimal
  int id = IDC_STATIC;
  DWORD style = 0;        // WS_CHILD | WS_VISIBLE are implied
  DWORD exStyle = 0;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  DWORD removed = 0;      // styles taken away ("NOT WS_VISIBLE", "NOT WS_TABSTOP")
  // The list of a combo box or list box as the template gives it (the
  // resource's initial data): added in order when the control is made,
  // before OnInitDialog, sorted where the control sorts.
  std::vector<std::string> initItems;

  // Takes styles away, the statement's defaults and WS_VISIBLE included.
  DialogItem& WithItems(std::vector<std::string> items) {
    initItems = std::move(items);
    return *this;
  }
  DialogItem& Without(DWORD styles) {
    style &= ~styles;
    removed |= styles;
    return *this;
  }
};

struct DialogTemplate {
  UINT id = 0;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  std::string caption;
  DWORD style = 0, exStyle = 0;
  int pointSize = 8;
  std::string faceName = "MS Sans Serif";
  std::vector<DialogItem> items;

  DialogTemplate() = default;
  DialogTemplate(UINT id, int x, int y, int cx, int cy, std::string caption, DWORD style,
                 int pointSize = 8, std::string face = "MS Sans Serif", DWORD exStyle = 0);
  DialogTemplate& Add(DialogItem item);
  const DialogItem* Find(int id) const;
};

// Builders in the order of the resource script statements; the default
// styles are those of the statements (tab stops, borders, groups).
DialogItem Control(std::string text, int id, std::string className, DWORD style, int x, int y,
                   int cx, int cy, DWORD exStyle = 0);
DialogItem DefPushButton(std::string text, int id, int x, int y, int cx, int cy, DWORD style = 0);
DialogItem PushButton(std::string text, int id, int x, int y, int cx, int cy, DWORD style = 0);
DialogItem CheckBox(std::string text, int id, int x, int y, int cx, int cy, DWORD style = 0);
DialogItem AutoCheckBox(std::string text, int id, int x, int y, int cx, int cy, DWORD style = 0);
DialogItem RadioButton(std::string text, int id, int x, int y, int cx, int cy, DWORD style = 0);
DialogItem AutoRadioButton(std::string text, int id, int x, int y, int cx, int cy, DWORD style = 0);
DialogItem GroupBox(std::string text, int id, int x, int y, int cx, int cy, DWORD style = 0);
DialogItem LText(std::string text, int id, int x, int y, int cx, int cy, DWORD style = 0);
DialogItem RText(std::string text, int id, int x, int y, int cx, int cy, DWORD style = 0);
DialogItem CText(std::string text, int id, int x, int y, int cx, int cy, DWORD style = 0);
// An icon control: the size comes from the icon (32 × 32 pixels).
DialogItem Icon(UINT iconId, int id, int x, int y, int cx = 0, int cy = 0, DWORD style = 0);
// A bitmap control: the size comes from the bitmap.
DialogItem Bitmap(UINT bitmapId, int id, int x, int y, DWORD style = 0);
DialogItem EditText(int id, int x, int y, int cx, int cy, DWORD style = 0, DWORD exStyle = WS_EX_CLIENTEDGE);
DialogItem ListBox(int id, int x, int y, int cx, int cy, DWORD style = 0, DWORD exStyle = WS_EX_CLIENTEDGE);
DialogItem ComboBox(int id, int x, int y, int cx, int cy, DWORD style = 0);
DialogItem ListView(int id, int x, int y, int cx, int cy, DWORD style = 0, DWORD exStyle = WS_EX_CLIENTEDGE);

struct BitmapResource {
  QImage image;
  int bitsPerPixel = 24;  // what GetBitmap reports
};

void AddDialog(DialogTemplate tpl);
const DialogTemplate* FindDialog(UINT id);
void AddBitmap(UINT id, QImage image, int bitsPerPixel = 24);
// A bitmap read from an image file; false when it cannot be read.
bool AddBitmapFile(UINT id, const std::string& path, int bitsPerPixel = 24);
const BitmapResource* FindBitmap(UINT id);
void AddIcon(UINT id, QImage image);
HICON FindIcon(UINT id);
// A bitmap or icon drawn by `make` (a text drawn in a font needs the
// window system's font database): drawn at once when a GUI application
// exists, else when the program makes one (AfxWinMain) or at the first
// lookup after that. The resource and its handle exist from now on, so a
// program that runs without windows never draws it.
void AddDrawnBitmap(UINT id, std::function<QImage()> make, int bitsPerPixel = 24);
void AddDrawnIcon(UINT id, std::function<QImage()> make);
// Draws the images that wait for the GUI application (none without one).
void DrawPendingImages();
// Cursor resources, by number or by name ("ZOOMIN"), with the hot spot in
// the image; handles stay valid when a cursor is replaced. Null when there
// is none.
void AddCursor(UINT id, QImage image, QPoint hotspot);
void AddCursor(const std::string& name, QImage image, QPoint hotspot);
HCURSOR FindCursor(UINT id);
HCURSOR FindCursor(const std::string& name);
// Drops every resource (tests).
void ClearAll();

}  // namespace orl::res

namespace orl::gui {

// The installed face that stands for a face name of the original platform:
// "MS Sans Serif", "MS Shell Dlg", "Microsoft Sans Serif", "Tahoma", "System"
// and "Arial" become "DejaVu Sans" (or Liberation Sans for Arial when it is
// installed), "Courier New" and "Courier" become "DejaVu Sans Mono", and
// "Times New Roman" becomes "DejaVu Serif"; the fixed-pitch Japanese face
// "ＭＳ ゴシック" becomes "DejaVu Sans Mono" (the texts keep their characters;
// the machine's fonts fill in the glyphs). Other installed faces stay.
std::string MapFaceName(const std::string& face);

struct DialogBaseUnits {
  int cx = 0, cy = 0;
};
// The base units of a dialog font (points at 96 dots an inch).
DialogBaseUnits BaseUnitsFor(const std::string& face, int pointSize);
// Converts a rectangle from dialog units to pixels with the base units.
RECT DluToPixels(const DialogBaseUnits& bu, int x, int y, int cx, int cy);

}  // namespace orl::gui
