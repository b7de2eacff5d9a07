// The program's resource registry and the dialog-unit rule (resources.h).
#include "platform/gui/resources.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <string>

#include "platform/core/resources.h"
#include "platform/gui/gdi_internal.h"

namespace orl::res {

namespace {

// Holds a module's dialog templates, bitmaps, icons and cursors by id. The Add functions write to
// the current module's registry, while the Find functions search that one and then the program's.
// Images given as drawing functions before the GUI application exists wait in a shared list, which
// bitmap and icon lookups draw first. Icons and cursors are held by pointer because those pointers
// are the handles given out, so they are refilled in place and never erased. The font and
// dialog-unit functions at the end turn template measures into pixels.
struct Registry {
  std::map<UINT, DialogTemplate> dialogs;
  std::map<UINT, BitmapResource> bitmaps;
  std::map<UINT, std::unique_ptr<OrlIconData>> icons;
  std::map<UINT, std::unique_ptr<OrlIconData>> cursors;
  std::map<std::string, std::unique_ptr<OrlIconData>> namedCursors;
};

// One registry a module: "" is the program's, a library's by its name.
std::map<std::string, Registry>& Registries() {
  // Built on first use, so static initializers in other source files can register resources
  // whatever order they run in.
  static std::map<std::string, Registry> all;
  return all;
}

// Where resources are registered: the current module's registry.
Registry& Reg() { return Registries()[orl::CurrentResourceModule()]; }

// A drawn image that waits for the GUI application.
struct PendingImage {
  // Recorded at registration, because another module may be current when the image is finally
  // drawn.
  std::string module;
  UINT id;
  bool icon;
  int bitsPerPixel;
  std::function<QImage()> make;
};
std::vector<PendingImage>& Pending() {
  static std::vector<PendingImage> pending;
  return pending;
}
// False both without an application object and with a plain QCoreApplication, since the cast gives
// null in either case.
bool GuiReady() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }
// A resource registered again with an image no longer waits for its drawing.
void DropPending(UINT id, bool icon) {
  const std::string& module = orl::CurrentResourceModule();
  // All three must match: a bitmap and an icon may share an id, and so may two modules.
  std::erase_if(Pending(), [&](const PendingImage& p) { return p.id == id && p.icon == icon && p.module == module; });
}
void SetIconImage(std::unique_ptr<OrlIconData>& slot, const QImage& image) {
  if (!slot) slot = std::make_unique<OrlIconData>();
  // Handles stay valid: a replaced icon keeps its handle.
  slot->image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// A lookup: the current library's own resources, then the program's.
template <typename Map>
typename Map::value_type* Lookup(Map Registry::*table, const typename Map::key_type& key) {
  const std::string& cur = orl::CurrentResourceModule();
  // The null entry stands for the program's registry. If a library and the program both have id
  // 100, the library's is found while its module is current and the program's otherwise.
  const std::string* order[] = {&cur, nullptr};
  static const std::string program;
  for (const std::string* m : order) {
    if (m != nullptr && m->empty()) continue;  // outside every library scope
    auto r = Registries().find(m ? *m : program);
    // Uses find, not operator[], so looking something up doesn't create an empty registry for a
    // module that registered nothing.
    if (r == Registries().end()) continue;
    auto it = (r->second.*table).find(key);
    if (it != (r->second.*table).end()) return &*it;
  }
  return nullptr;
}

DialogItem Item(const char* cls, std::string text, int id, DWORD style, int x, int y, int cx,
                int cy, DWORD ex = 0) {
  DialogItem it;
  it.className = cls;
  it.text = std::move(text);
  it.id = id;
  it.style = style;
  it.exStyle = ex;
  it.x = x, it.y = y, it.cx = cx, it.cy = cy;
  return it;
}

}  // namespace

DialogTemplate::DialogTemplate(UINT id_, int x_, int y_, int cx_, int cy_, std::string caption_,
                               DWORD style_, int pointSize_, std::string face_, DWORD exStyle_)
    : id(id_), x(x_), y(y_), cx(cx_), cy(cy_), caption(std::move(caption_)), style(style_),
      exStyle(exStyle_), pointSize(pointSize_), faceName(std::move(face_)) {}

// Returns the template itself so that calls can be chained.
DialogTemplate& DialogTemplate::Add(DialogItem item) {
  items.push_back(std::move(item));
  return *this;
}

// Gives the first item with the id, or null. The pointer goes into the items vector, so a later
// Add may invalidate it.
const DialogItem* DialogTemplate::Find(int wanted) const {
  for (const DialogItem& it : items)
    if (it.id == wanted) return &it;
  return nullptr;
}

// The style is used exactly as given; the helpers below add their control's defaults instead. Item
// takes the class as a C string, so an owned class name is put in afterwards.
DialogItem Control(std::string text, int id, std::string className, DWORD style, int x, int y,
                   int cx, int cy, DWORD exStyle) {
  DialogItem it = Item("", std::move(text), id, style, x, y, cx, cy, exStyle);
  it.className = std::move(className);
  return it;
}
// The caller's style is ORed onto the defaults here and in the helpers that follow, so it can add
// bits but not take WS_TABSTOP away.
DialogItem DefPushButton(std::string t, int id, int x, int y, int cx, int cy, DWORD s) {
  return Item(kButton, std::move(t), id, BS_DEFPUSHBUTTON | WS_TABSTOP | s, x, y, cx, cy);
}
DialogItem PushButton(std::string t, int id, int x, int y, int cx, int cy, DWORD s) {
  return Item(kButton, std::move(t), id, BS_PUSHBUTTON | WS_TABSTOP | s, x, y, cx, cy);
}
DialogItem CheckBox(std::string t, int id, int x, int y, int cx, int cy, DWORD s) {
  return Item(kButton, std::move(t), id, BS_CHECKBOX | WS_TABSTOP | s, x, y, cx, cy);
}
DialogItem AutoCheckBox(std::string t, int id, int x, int y, int cx, int cy, DWORD s) {
  return Item(kButton, std::move(t), id, BS_AUTOCHECKBOX | WS_TABSTOP | s, x, y, cx, cy);
}
// No tab stop is added, unlike for push buttons and check boxes; the caller passes WS_TABSTOP or
// WS_GROUP where a radio group needs them.
DialogItem RadioButton(std::string t, int id, int x, int y, int cx, int cy, DWORD s) {
  return Item(kButton, std::move(t), id, BS_RADIOBUTTON | s, x, y, cx, cy);
}
DialogItem AutoRadioButton(std::string t, int id, int x, int y, int cx, int cy, DWORD s) {
  return Item(kButton, std::move(t), id, BS_AUTORADIOBUTTON | s, x, y, cx, cy);
}
DialogItem GroupBox(std::string t, int id, int x, int y, int cx, int cy, DWORD s) {
  return Item(kButton, std::move(t), id, BS_GROUPBOX | s, x, y, cx, cy);
}
// WS_GROUP makes a text start a new group, which ends a run of radio buttons before it.
DialogItem LText(std::string t, int id, int x, int y, int cx, int cy, DWORD s) {
  return Item(kStatic, std::move(t), id, SS_LEFT | WS_GROUP | s, x, y, cx, cy);
}
DialogItem RText(std::string t, int id, int x, int y, int cx, int cy, DWORD s) {
  return Item(kStatic, std::move(t), id, SS_RIGHT | WS_GROUP | s, x, y, cx, cy);
}
DialogItem CText(std::string t, int id, int x, int y, int cx, int cy, DWORD s) {
  return Item(kStatic, std::move(t), id, SS_CENTER | WS_GROUP | s, x, y, cx, cy);
}
// The resource id travels as decimal text, so icon 101 has the text "101".
DialogItem Icon(UINT iconId, int id, int x, int y, int cx, int cy, DWORD s) {
  return Item(kStatic, std::to_string(iconId), id, SS_ICON | s, x, y, cx, cy);
}
// The template carries no size for a bitmap; both extents are zero.
DialogItem Bitmap(UINT bitmapId, int id, int x, int y, DWORD s) {
  return Item(kStatic, std::to_string(bitmapId), id, SS_BITMAP | s, x, y, 0, 0);
}
DialogItem EditText(int id, int x, int y, int cx, int cy, DWORD s, DWORD ex) {
  return Item(kEdit, "", id, ES_LEFT | WS_BORDER | WS_TABSTOP | s, x, y, cx, cy, ex);
}
DialogItem ListBox(int id, int x, int y, int cx, int cy, DWORD s, DWORD ex) {
  return Item(kListBox, "", id, LBS_NOTIFY | WS_BORDER | s, x, y, cx, cy, ex);
}
DialogItem ComboBox(int id, int x, int y, int cx, int cy, DWORD s) {
  // The low two bits hold the combo box kind, so CBS_SIMPLE (1) is added only when the caller
  // chose none. Adding it to CBS_DROPDOWN (2) would give 3, which is CBS_DROPDOWNLIST.
  return Item(kComboBox, "", id, ((s & 0x3) ? 0 : CBS_SIMPLE) | WS_TABSTOP | s, x, y, cx, cy);
}
DialogItem ListView(int id, int x, int y, int cx, int cy, DWORD s, DWORD ex) {
  return Item(kListView, "", id, WS_TABSTOP | s, x, y, cx, cy, ex);
}

// An id registered twice keeps the later template. std::move is only a cast here, so tpl.id is
// still intact when it picks the entry.
void AddDialog(DialogTemplate tpl) { Reg().dialogs[tpl.id] = std::move(tpl); }

const DialogTemplate* FindDialog(UINT id) {
  auto* e = Lookup(&Registry::dialogs, id);
  return e ? &e->second : nullptr;
}

void AddBitmap(UINT id, QImage image, int bitsPerPixel) {
  // Otherwise a drawing still waiting under this id would later overwrite the new image.
  DropPending(id, false);
  Reg().bitmaps[id] = BitmapResource{std::move(image), bitsPerPixel};
}

void AddDrawnBitmap(UINT id, std::function<QImage()> make, int bitsPerPixel) {
  if (GuiReady()) {
    AddBitmap(id, make(), bitsPerPixel);
    return;
  }
  DropPending(id, false);
  // The entry exists at once with a null image, so a lookup before the GUI is ready finds the id
  // but no picture.
  Reg().bitmaps[id] = BitmapResource{QImage(), bitsPerPixel};
  Pending().push_back({orl::CurrentResourceModule(), id, false, bitsPerPixel, std::move(make)});
}

void AddDrawnIcon(UINT id, std::function<QImage()> make) {
  if (GuiReady()) {
    AddIcon(id, make());
    return;
  }
  DropPending(id, true);
  // The icon object is made now and only its image waits, so a handle fetched early stays good and
  // gets its picture later. An icon registered before keeps its old image until then.
  auto& slot = Reg().icons[id];
  if (!slot) slot = std::make_unique<OrlIconData>();
  Pending().push_back({orl::CurrentResourceModule(), id, true, 0, std::move(make)});
}

void DrawPendingImages() {
  if (Pending().empty() || !GuiReady()) return;
  // The list is taken over before any drawing function runs. Such a function may look up a bitmap
  // or icon, which calls back into here; it then finds the list empty and returns instead of
  // drawing again.
  std::vector<PendingImage> pending = std::move(Pending());
  Pending().clear();
  for (PendingImage& p : pending) {
    // Uses the module noted at registration, not the current one.
    Registry& reg = Registries()[p.module];
    if (p.icon) {
      SetIconImage(reg.icons[p.id], p.make());
    } else {
      reg.bitmaps[p.id] = BitmapResource{p.make(), p.bitsPerPixel};
    }
  }
}

bool AddBitmapFile(UINT id, const std::string& path, int bitsPerPixel) {
  QImage img(QString::fromStdString(path));
  // A file that can't be read as an image leaves an earlier bitmap under the id untouched.
  if (img.isNull()) return false;
  AddBitmap(id, std::move(img), bitsPerPixel);
  return true;
}

const BitmapResource* FindBitmap(UINT id) {
  // Draws whatever has waited since before the application object, so callers need no separate
  // step.
  DrawPendingImages();
  auto* e = Lookup(&Registry::bitmaps, id);
  return e ? &e->second : nullptr;
}

void AddIcon(UINT id, QImage image) {
  DropPending(id, true);
  SetIconImage(Reg().icons[id], image);
}

HICON FindIcon(UINT id) {
  DrawPendingImages();
  auto* e = Lookup(&Registry::icons, id);
  return e ? e->second.get() : nullptr;
}

namespace {
// Refills an existing cursor object rather than replacing it, so handles already given out show
// the new image and hotspot.
void FillCursor(std::unique_ptr<OrlIconData>& slot, QImage image, QPoint hotspot) {
  if (!slot) slot = std::make_unique<OrlIconData>();
  slot->image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  slot->cursor = true;
  slot->hotspot = hotspot;
}
}  // namespace

void AddCursor(UINT id, QImage image, QPoint hotspot) { FillCursor(Reg().cursors[id], std::move(image), hotspot); }
void AddCursor(const std::string& name, QImage image, QPoint hotspot) {
  FillCursor(Reg().namedCursors[name], std::move(image), hotspot);
}
HCURSOR FindCursor(UINT id) {
  auto* e = Lookup(&Registry::cursors, id);
  // A cursor emptied by ClearAll still has its object but counts as not found.
  return e == nullptr || e->second->image.isNull() ? nullptr : e->second.get();
}
HCURSOR FindCursor(const std::string& name) {
  // Resource names compare without regard to case; the current library's
  // first, then the program's.
  const std::string& cur = orl::CurrentResourceModule();
  for (const std::string& module : {cur, std::string()}) {
    auto r = Registries().find(module);
    if (r == Registries().end()) continue;
    // The map is ordered by exact spelling, so a match without regard to case needs a walk over
    // all names. Emptied cursors are passed over.
    for (auto& [n, c] : r->second.namedCursors)
      if (QString::fromStdString(n).compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0 && !c->image.isNull())
        return c.get();
  }
  return nullptr;
}

// Templates and bitmaps are erased, so pointers from FindDialog and FindBitmap become invalid.
// Icon and cursor objects stay and lose only their images, because handles to them may still be in
// use.
void ClearAll() {
  Pending().clear();
  for (auto& [module, reg] : Registries()) {
    reg.dialogs.clear();
    reg.bitmaps.clear();
    for (auto& [id, icon] : reg.icons) icon->image = QImage();
    for (auto& [id, c] : reg.cursors) c->image = QImage();
    for (auto& [n, c] : reg.namedCursors) c->image = QImage();
  }
}

}  // namespace orl::res

namespace orl::gui {

static std::string Lower(std::string s) {
  // The unsigned char parameter matters: tolower is undefined for negative values, which bytes
  // above 127 would give where char is signed.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

static bool Installed(const char* family) {
  return QFontDatabase::families().contains(QString::fromLatin1(family), Qt::CaseInsensitive);
}

// Maps common Windows faces to a few fixed ones, so that a dialog's size, which follows from its
// font, depends less on the machine. Names compare without regard to case, and an unknown face is
// returned in its original spelling.
std::string MapFaceName(const std::string& face) {
  std::string f = Lower(face);
  if (f.empty() || f == "ms sans serif" || f == "ms shell dlg" || f == "ms shell dlg 2" ||
      f == "microsoft sans serif" || f == "tahoma" || f == "system" || f == "helv" ||
      f == "ms ui gothic" || f == "segoe ui")
    return "DejaVu Sans";
  // Liberation Sans has the same letter widths as Arial, so it is preferred where installed.
  if (f == "arial" || f == "helvetica") return Installed("Liberation Sans") ? "Liberation Sans" : "DejaVu Sans";
  if (f == "courier new" || f == "courier" || f == "fixedsys" || f == "terminal" || f == "lucida console")
    return "DejaVu Sans Mono";
  if (f == "times new roman" || f == "times" || f == "ms serif") return "DejaVu Serif";
  // The fixed-pitch Japanese dialog face: one fixed-pitch face everywhere, so
  // its dialogs have one size on every machine.
  if (face == "\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF") return "DejaVu Sans Mono";
  return face;
}

DialogBaseUnits BaseUnitsFor(const std::string& face, int pointSize) {
  LOGFONT lf;
  lf.lfWeight = FW_NORMAL;
  // Cuts a long name to fit the field and always ends it with a null.
  std::snprintf(lf.lfFaceName, LF_FACESIZE, "%s", face.c_str());
  // Points become pixels at 96 per inch: 8 points give 8*96/72 = 10.67, rounded to 11. The
  // negative sign is the LOGFONT way of asking for character height rather than cell height.
  QFont font = QtFontFor(lf, -MulDiv(pointSize, 96, 72));
  QFontMetrics fm(font);
  int w = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // Averages the 52 letters, rounding to nearest: a width of 338 gives 338/26 = 13 and (13 + 1)/2
  // = 7, where the exact average is 6.5.
  return DialogBaseUnits{(w / 26 + 1) / 2, fm.height()};
}

// A horizontal unit is a quarter of the base width, a vertical one an eighth of the base height.
RECT DluToPixels(const DialogBaseUnits& bu, int x, int y, int cx, int cy) {
  RECT r;
  r.left = MulDiv(x, bu.cx, 4);
  r.top = MulDiv(y, bu.cy, 8);
  // The extent is converted by itself and added to the corner, so equal controls keep equal sizes
  // wherever they stand. Converting the far edge instead would let rounding vary the width by a
  // pixel.
  r.right = r.left + MulDiv(cx, bu.cx, 4);
  r.bottom = r.top + MulDiv(cy, bu.cy, 8);
  return r;
}

}  // namespace orl::gui
