// The editor driver: opens a BE font in a font window and character editors
// on it headless (QT_QPA_PLATFORM=offscreen), plays mouse and key input at
// font coordinates, sends commands and grabs the view as an image.
//
//   chared::test::EditorDriver drv;                 // main frame, template, host
//   CGlimretDoc* doc = drv.OpenFont(drv.CopyOf(chared::test::Lmr10(), "g.be"));
//   ViewCharEditor* ed = drv.OpenEditor(doc, 'g');   // the cell's double click
//   drv.Press(ed, 120.0f, 300.0f, MK_SHIFT);         // font units, y up
//   drv.Move(ed, 140.0f, 300.0f);
//   drv.Release(ed, 140.0f, 300.0f);
//   drv.HoldKey(ed, VK_SPACE); ...; drv.ReleaseKey(ed, VK_SPACE);
//   drv.Command(ed, 57643);                          // Undo
//   QImage img = drv.Grab(ed);                       // the client area, painted now
//
// Mouse input goes to the view as real Qt events (with the modifiers), and
// keys through the view's window as the window system's input, so
// GetKeyState and the message tables see what a user's input would give. A
// modifier key held with HoldKey (VK_SHIFT, VK_CONTROL, VK_MENU) stays down
// for the mouse events that follow until ReleaseKey.
// The application is a plain one with its own window registry; the
// process-wide settings (glimret::Settings()) are the editors' settings.
#pragma once

#include <QImage>
#include <memory>
#include <string>

#include "editor/app/editor_host.h"
#include "editor/app/glimret_doc.h"
#include "editor/app/glimret_view.h"
#include "editor/app/main_frame.h"
#include "editor/chareditor/view_char_editor.h"
#include "editor/chareditor/view_char_frame.h"
#include "platform/gui/app.h"
#include "platform/gui/docview.h"

namespace chared::test {

// Record fonts of the contour check tests: lmr10 (body 1000) and DejaVu
// Sans (body 2048); an empty path when they cannot be had.
std::string Lmr10();
std::string DejaVuSans();
// A scratch folder of the test process (removed at its end).
std::string ScratchDir();

class EditorDriver {
 public:
  EditorDriver();
  ~EditorDriver();
  EditorDriver(const EditorDriver&) = delete;
  EditorDriver& operator=(const EditorDriver&) = delete;

  // A private copy of a font file in the scratch folder.
  std::string CopyOf(const std::string& font, const std::string& name);
  // Opens a font in a font window; null when the document refuses it.
  CGlimretDoc* OpenFont(const std::string& path);
  CGlimretView* FontView(CGlimretDoc* doc);
  // Double-clicks the cell of character `number` (an editor opens or the
  // open one is activated); the editor on it, or null.
  ViewCharEditor* OpenEditor(CGlimretDoc* doc, int number);
  // The cell of character `number` in the font window, or null.
  CCharCellWnd* Cell(CGlimretDoc* doc, int number);
  // The editor open on the record position, or null.
  ViewCharEditor* EditorAt(CGlimretDoc* doc, int position);
  int EditorCount(CGlimretDoc* doc);

  // Mouse input at font coordinates; `modifiers` are MK_SHIFT/MK_CONTROL.
  void Press(ViewCharEditor* ed, float x, float y, UINT modifiers = 0);
  void Move(ViewCharEditor* ed, float x, float y, UINT modifiers = 0);
  void Release(ViewCharEditor* ed, float x, float y, UINT modifiers = 0);
  void DoubleClick(ViewCharEditor* ed, float x, float y, UINT modifiers = 0);
  // Keys: a held key stays down (WM_KEYDOWN) until released.
  void HoldKey(ViewCharEditor* ed, UINT vk);
  void ReleaseKey(ViewCharEditor* ed, UINT vk);
  void Key(ViewCharEditor* ed, UINT vk);
  // Runs a command through the view's tables (WM_COMMAND).
  void Command(ViewCharEditor* ed, UINT id);
  // The view's client area painted now.
  QImage Grab(ViewCharEditor* ed);
  bool SavePng(ViewCharEditor* ed, const std::string& path);

  CMainFrame* Main() const { return main_; }
  CMultiDocTemplate* Template() const { return tpl_; }

  // Mouse input at client pixels (the tools that work in device units);
  // `modifiers` are MK_SHIFT/MK_CONTROL.
  void PressAt(ViewCharEditor* ed, CPoint client, UINT modifiers = 0);
  void MoveAt(ViewCharEditor* ed, CPoint client, UINT modifiers = 0);
  void ReleaseAt(ViewCharEditor* ed, CPoint client, UINT modifiers = 0);
  // The client area as it stands on the screen now (nothing repainted:
  // feedback drawn since the last paint shows).
  QImage Shown(ViewCharEditor* ed);

 private:
  struct App;
  std::unique_ptr<App> app_;
  CMultiDocTemplate* tpl_ = nullptr;
  CMainFrame* main_ = nullptr;
};

// Byte views for comparing characters and files in tests: a file's bytes
// ("" when it cannot be read); the outline alone (point count, extrema,
// contour table and points); the whole character (header, lines, contour
// table, points). ReadFresh reads character `number` from a fresh open of
// the font file on a unit of its own, as another program would see it
// (false when the font has no such character).
std::string FileBytes(const std::string& path);
std::string OutlineBytes(const ZKCharData& ch);
std::string CharacterBytes(const ZKCharData& ch);
bool ReadFresh(const std::string& path, int number, ZKCharData& ch);

}  // namespace chared::test
