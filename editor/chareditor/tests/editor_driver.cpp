/*
 * Runs the application's own windows inside a test process and turns test calls into the input a
 * user would produce. Construction registers resources, then builds the application, the document
 * template and the main frame; OpenFont adds a document, and OpenEditor reaches a character editor
 * by double-clicking its cell. Input calls take the editor pointer that OpenEditor or EditorAt
 * returned, and they pump the event loop before returning, so a test can look at the result
 * directly. Modifier keys held down are kept in one process-wide variable that mouse and key
 * events both read. The free functions at the end flatten characters and files into byte strings
 * for comparison.
 */
#include "editor/chareditor/tests/editor_driver.h"

#include <unistd.h>

#include <QTest>
#include <QWidget>
#include <QWindow>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "editor/app/char_cell_wnd.h"
#include "editor/app/child_frame.h"
#include "editor/app/glimret_resources.h"
#include "editor/app/window_protocol.h"
#include "editor/chareditor/editor_host_with_bars.h"
#include "outside/contourcheck/tests/real_fonts.h"
#include "memory/haspin/haspin.h"
#include "platform/core/winmem.h"
#include "platform/gui/harness.h"

namespace fs = std::filesystem;

namespace chared::test {

// The process id in the folder name keeps test processes that run at the same time apart.
std::string ScratchDir() {
  struct Owned {
    Owned() {
      fs::path p = fs::temp_directory_path() / ("chared_driver_" + std::to_string(::getpid()));
      fs::create_directories(p);
      dir = p.string();
    }
    ~Owned() {
      // The error_code overload reports failure without throwing; an exception leaving this
      // destructor would end the process.
      std::error_code ec;
      fs::remove_all(dir, ec);
    }
    std::string dir;
  };
  // The folder is created on the first call and removed when statics are destroyed at process
  // exit, so paths inside it stay valid across tests.
  static const Owned owned;
  return owned.dir;
}

std::string Lmr10() { return contourcheck::test::be_font("lmr10"); }
std::string DejaVuSans() { return contourcheck::test::be_font("DejaVuSans"); }

// The application: its own window registry.
struct EditorDriver::App : public CWinApp, public glimret::WindowRegistry {
  // The registry pointer is global, so the destructor clears it again; otherwise it would point at
  // a dead object once the driver is gone.
  App() : CWinApp("GlimretEditorTest") { glimret::SetWindows(this); }
  ~App() override { glimret::SetWindows(nullptr); }
};

EditorDriver::EditorDriver() {
  orl::gui::test::InitApplication();
  // Registration has to come before LoadFrame below, which looks up kMenuMain among the resources.
  RegisterMainFrameResources();
  glimret::RegisterGlimretResources();
  app_ = std::make_unique<App>();
  InstallEditorHostWithBars();
  tpl_ = new CMultiDocTemplate(glimret::kMenuMain, RUNTIME_CLASS(CGlimretDoc), RUNTIME_CLASS(CChildFrame),
                               RUNTIME_CLASS(CGlimretView));
  app_->AddDocTemplate(tpl_);
  main_ = new CMainFrame;
  main_->LoadFrame(glimret::kMenuMain);
  app_->m_pMainWnd = main_;
  main_->MoveWindow(0, 0, 1200, 900);
  main_->ShowWindow(SW_SHOW);
  orl::gui::test::Pump();
}

EditorDriver::~EditorDriver() {
  // When the main window is already gone, the closing steps are skipped and just the host, the
  // queue and the application are taken down.
  if (app_->m_pMainWnd) {
    // Editors first (without questions), then the fonts and the window.
    for (POSITION p = tpl_->GetFirstDocPosition(); p;) {
      // GetNextDoc moves p on before the type test, so the continue below cannot loop on the same
      // document.
      auto* doc = dynamic_cast<CGlimretDoc*>(tpl_->GetNextDoc(p));
      if (doc == nullptr) continue;
      for (const glimret::EditorInfo& e : glimret::Host().Editors(doc)) {
        if (auto* v = dynamic_cast<ViewCharEditor*>(e.view)) v->SetModified(FALSE);
        glimret::Host().DestroyFrame(e.frame);
        glimret::Windows().RemoveEditorFrame(e.frame);
      }
    }
    tpl_->CloseAllDocuments(TRUE);
    app_->m_pMainWnd->DestroyWindow();
    app_->m_pMainWnd = nullptr;
  }
  // The pump after this handles events left over from the destroyed windows while the application
  // object still exists, which is why app_ is reset last.
  glimret::SetEditorHost(nullptr);
  orl::gui::test::Pump();
  app_.reset();
}

// Reusing a name overwrites the earlier copy, so a test that needs two separate files must pass
// two names. copy_file throws when the source is missing, which includes the empty path Lmr10
// gives when the font cannot be had.
std::string EditorDriver::CopyOf(const std::string& font, const std::string& name) {
  const std::string to = ScratchDir() + "/" + name;
  fs::copy_file(font, to, fs::copy_options::overwrite_existing);
  return to;
}

CGlimretDoc* EditorDriver::OpenFont(const std::string& path) {
  auto* doc = dynamic_cast<CGlimretDoc*>(tpl_->OpenDocumentFile(path.c_str()));
  orl::gui::test::Pump();
  return doc;
}

CGlimretView* EditorDriver::FontView(CGlimretDoc* doc) { return doc ? doc->GetFontView() : nullptr; }

// A cell knows its position in the record index, not its character number, so each position is
// translated through the index until one matches. A null document gives no view and therefore
// null.
CCharCellWnd* EditorDriver::Cell(CGlimretDoc* doc, int number) {
  CGlimretView* view = FontView(doc);
  if (view == nullptr) return nullptr;
  for (int i = 0; i < view->CellCount(); ++i) {
    CCharCellWnd* c = view->CellAt(i);
    if (c != nullptr && glimret::IndexCharNumber(doc->m_hRecordIndex, c->m_nPosition) == number) return c;
  }
  return nullptr;
}

// Takes a record position, not a character number; OpenEditor gets the position from the cell. A
// view of another class at that position also gives null.
ViewCharEditor* EditorDriver::EditorAt(CGlimretDoc* doc, int position) {
  for (const glimret::EditorInfo& e : glimret::Host().Editors(doc))
    if (e.position == position) return dynamic_cast<ViewCharEditor*>(e.view);
  return nullptr;
}

int EditorDriver::EditorCount(CGlimretDoc* doc) { return static_cast<int>(glimret::Host().Editors(doc).size()); }

ViewCharEditor* EditorDriver::OpenEditor(CGlimretDoc* doc, int number) {
  CCharCellWnd* cell = Cell(doc, number);
  if (cell == nullptr) return nullptr;
  // The click lands two pixels in from the cell's top left corner. It is sent to the cell itself,
  // so the cell need not be scrolled into sight.
  cell->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(2, 2));
  orl::gui::test::Pump();
  ViewCharEditor* ed = EditorAt(doc, cell->m_nPosition);
  if (ed != nullptr) {
    // Gives a new editor its first paint before the test sends any input.
    ed->UpdateWindow();
    orl::gui::test::Pump();
  }
  return ed;
}

namespace {
// Modifier keys the driver holds down (HoldKey), added to every event.
Qt::KeyboardModifiers g_held = Qt::NoModifier;

// Flags add to the held keys and never remove one: with Alt held, MK_CONTROL gives Alt+Control,
// and passing 0 still gives Alt.
Qt::KeyboardModifiers Modifiers(UINT flags) {
  Qt::KeyboardModifiers m = g_held;
  if (flags & MK_SHIFT) m |= Qt::ShiftModifier;
  if (flags & MK_CONTROL) m |= Qt::ControlModifier;
  return m;
}

// Converts with the view's mapping at the moment of the call, so the same font point can land on
// another pixel after a zoom.
QPoint At(ViewCharEditor* ed, float x, float y) {
  const CPoint p = ed->FontToClient(x, y);
  return QPoint(p.x, p.y);
}

// Virtual key codes of letters and digits equal their ASCII codes, so 'C' becomes Key_A + 2, which
// is Key_C. Key_unknown tells SendKey to fall back to a plain message.
Qt::Key QtKey(UINT vk) {
  if (vk >= 'A' && vk <= 'Z') return static_cast<Qt::Key>(Qt::Key_A + (vk - 'A'));
  if (vk >= '0' && vk <= '9') return static_cast<Qt::Key>(Qt::Key_0 + (vk - '0'));
  switch (vk) {
    case VK_SPACE: return Qt::Key_Space;
    case VK_SHIFT: return Qt::Key_Shift;
    case VK_CONTROL: return Qt::Key_Control;
    case VK_MENU: return Qt::Key_Alt;
    case VK_LEFT: return Qt::Key_Left;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_UP: return Qt::Key_Up;
    case VK_DOWN: return Qt::Key_Down;
    case VK_DELETE: return Qt::Key_Delete;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_RETURN: return Qt::Key_Return;
    case VK_TAB: return Qt::Key_Tab;
    default: return Qt::Key_unknown;
  }
}
}  // namespace

void EditorDriver::Press(ViewCharEditor* ed, float x, float y, UINT modifiers) {
  QTest::mousePress(ed->GetWidget(), Qt::LeftButton, Modifiers(modifiers), At(ed, x, y));
  orl::gui::test::Pump();
}

void EditorDriver::Move(ViewCharEditor* ed, float x, float y, UINT modifiers) {
  QWidget* w = ed->GetWidget();
  const QPoint p = At(ed, x, y);
  // The editor's own button state decides between drag and hover: after a Press the move carries
  // the left button, and once the editor has dropped m_buttonDown it does not.
  const Qt::MouseButtons buttons = ed->m_buttonDown ? Qt::LeftButton : Qt::NoButton;
  // The cursor stands where the mouse moved (the data tip tests it).
  CPoint screen(p.x(), p.y());
  ed->ClientToScreen(&screen);
  SetCursorPos(screen.x, screen.y);
  // The event is built by hand because QTest::mouseMove takes no modifiers. A move has no button
  // of its own, hence NoButton, while the held buttons go in the argument after it.
  QMouseEvent e(QEvent::MouseMove, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::NoButton, buttons,
                Modifiers(modifiers));
  QApplication::sendEvent(w, &e);
  orl::gui::test::Pump();
}

void EditorDriver::Release(ViewCharEditor* ed, float x, float y, UINT modifiers) {
  QTest::mouseRelease(ed->GetWidget(), Qt::LeftButton, Modifiers(modifiers), At(ed, x, y));
  orl::gui::test::Pump();
}

void EditorDriver::DoubleClick(ViewCharEditor* ed, float x, float y, UINT modifiers) {
  QTest::mouseDClick(ed->GetWidget(), Qt::LeftButton, Modifiers(modifiers), At(ed, x, y));
  orl::gui::test::Pump();
}

namespace {
// Other keys map to NoModifier, so holding VK_SPACE leaves g_held as it was.
Qt::KeyboardModifier ModifierOf(UINT vk) {
  switch (vk) {
    case VK_SHIFT: return Qt::ShiftModifier;
    case VK_CONTROL: return Qt::ControlModifier;
    case VK_MENU: return Qt::AltModifier;
    default: return Qt::NoModifier;
  }
}

// Keys go through the view's window as the window system's input, so the
// application's keyboard state (GetKeyState) follows them.
void SendKey(ViewCharEditor* ed, UINT vk, bool down) {
  const Qt::Key k = QtKey(vk);
  QWidget* w = ed->GetWidget();
  QWindow* window = w ? w->window()->windowHandle() : nullptr;
  // Without a Qt key or a native window the message goes straight to the view, and g_held is not
  // touched on this path.
  if (k == Qt::Key_unknown || window == nullptr) {
    ed->SendMessage(down ? WM_KEYDOWN : WM_KEYUP, vk, 1);
    return;
  }
  // The state changes before the event is sent, so a Shift press already carries ShiftModifier and
  // a Shift release no longer does.
  if (down) g_held |= ModifierOf(vk);
  else g_held &= ~Qt::KeyboardModifiers(ModifierOf(vk));
  // Keys sent to a window go to its focus widget, so without this they could reach another view.
  w->setFocus();
  if (down) QTest::keyPress(window, k, g_held);
  else QTest::keyRelease(window, k, g_held);
}
}  // namespace

void EditorDriver::HoldKey(ViewCharEditor* ed, UINT vk) {
  SendKey(ed, vk, true);
  orl::gui::test::Pump();
}

void EditorDriver::ReleaseKey(ViewCharEditor* ed, UINT vk) {
  SendKey(ed, vk, false);
  orl::gui::test::Pump();
}

// Ends with the key up: calling this with a modifier that HoldKey holds also ends the hold.
void EditorDriver::Key(ViewCharEditor* ed, UINT vk) {
  HoldKey(ed, vk);
  ReleaseKey(ed, vk);
}

void EditorDriver::Command(ViewCharEditor* ed, UINT id) {
  ed->SendMessage(WM_COMMAND, id, 0);
  orl::gui::test::Pump();
}

QImage EditorDriver::Grab(ViewCharEditor* ed) {
  ed->Invalidate();
  ed->UpdateWindow();
  orl::gui::test::Pump();
  QImage img = orl::gui::test::GrabWindow(*ed);
  CRect client;
  ed->GetClientRect(&client);
  // Cropping to the client size and fixing the pixel format lets two grabs be compared directly.
  return img.copy(0, 0, client.Width(), client.Height()).convertToFormat(QImage::Format_RGB32);
}

bool EditorDriver::SavePng(ViewCharEditor* ed, const std::string& path) {
  const QImage img = Grab(ed);
  return !img.isNull() && img.save(QString::fromStdString(path), "PNG");
}

void EditorDriver::PressAt(ViewCharEditor* ed, CPoint c, UINT modifiers) {
  QTest::mousePress(ed->GetWidget(), Qt::LeftButton, Modifiers(modifiers), QPoint(c.x, c.y));
  orl::gui::test::Pump();
}

// Unlike Move, this leaves the system cursor where it was, so code that asks for the cursor
// position does not see this point.
void EditorDriver::MoveAt(ViewCharEditor* ed, CPoint c, UINT modifiers) {
  QWidget* w = ed->GetWidget();
  const QPoint p(c.x, c.y);
  const Qt::MouseButtons buttons = ed->m_buttonDown ? Qt::LeftButton : Qt::NoButton;
  QMouseEvent e(QEvent::MouseMove, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::NoButton, buttons,
                Modifiers(modifiers));
  QApplication::sendEvent(w, &e);
  orl::gui::test::Pump();
}

void EditorDriver::ReleaseAt(ViewCharEditor* ed, CPoint c, UINT modifiers) {
  QTest::mouseRelease(ed->GetWidget(), Qt::LeftButton, Modifiers(modifiers), QPoint(c.x, c.y));
  orl::gui::test::Pump();
}

// Grab without Invalidate and UpdateWindow; the pump may still carry out paints that were already
// queued.
QImage EditorDriver::Shown(ViewCharEditor* ed) {
  orl::gui::test::Pump();
  QImage img = orl::gui::test::GrabWindow(*ed);
  CRect client;
  ed->GetClientRect(&client);
  return img.copy(0, 0, client.Width(), client.Height()).convertToFormat(QImage::Format_RGB32);
}

// A missing file and an empty one both give "", so equal results alone do not prove that the files
// exist.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

namespace {

// Each block is added at its full allocated size, not cut to the point count, so spare bytes at
// the end of a block count in a comparison. A null handle adds nothing.
void AppendBlocks(const ZKCharData& ch, std::string& out) {
  for (HGLOBAL h : {ch.m_hContours, ch.m_hKind, ch.m_hX, ch.m_hY}) {
    if (h == nullptr) continue;
    HandleClass lock(h, 1);
    const auto* p = static_cast<const char*>(lock.Lock());
    if (p) out.append(p, GlobalSize(h));
  }
}

}  // namespace

// The side lines and the remaining header words are left out, so changing just those keeps the
// result equal.
std::string OutlineBytes(const ZKCharData& ch) {
  std::string out;
  for (int w : {ZKCharData::kPointCount, ZKCharData::kXMin, ZKCharData::kXMax, ZKCharData::kYMin, ZKCharData::kYMax})
    out.append(reinterpret_cast<const char*>(&ch.m_header[w]), 2);
  out.append(reinterpret_cast<const char*>(&ch.m_nContours), 4);
  AppendBlocks(ch, out);
  return out;
}

// Members are added one by one because the structure also holds memory handles, whose values
// differ between two copies of the same character.
std::string CharacterBytes(const ZKCharData& ch) {
  std::string out(reinterpret_cast<const char*>(ch.m_header), sizeof ch.m_header);
  out.append(reinterpret_cast<const char*>(&ch.m_leftLine), 4);
  out.append(reinterpret_cast<const char*>(&ch.m_rightLine), 4);
  out.append(reinterpret_cast<const char*>(&ch.m_nContours), 4);
  AppendBlocks(ch, out);
  return out;
}

bool ReadFresh(const std::string& path, int number, ZKCharData& ch) {
  BrennoFileAccessParam rec;
  rec.m_nFileKind = kFileKindBE;
  std::strncpy(rec.m_szFilePath, path.c_str(), sizeof rec.m_szFilePath - 1);
  rec.m_nUnit = 71;
  rec.m_nFlag = 4;
  std::uint16_t header[72] = {};
  HGLOBAL index = nullptr;
  int count = 0;
  // A non-zero result means the open failed, and nothing is closed on that path.
  if (glimret::OpenFont(rec, header, index, count) != 0) return false;
  bool found = false;
  for (int i = 0; i < glimret::IndexWalkCount(index, count); ++i)
    if (glimret::IndexCharNumber(index, i) == number) found = true;
  // ReadChar runs just for a number found in the index. The 18 merely has to be non-zero, as the
  // result is compared with 0 after the font is closed.
  const int st = found ? glimret::ReadChar(rec, number, ch) : 18;
  glimret::CloseFont(rec, index);
  return st == 0;
}

}  // namespace chared::test
