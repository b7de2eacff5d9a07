// What Glimret's font windows and main frame need of the character editor
// and of the application's window registry, behind small interfaces, so
// that the font windows build and run without the editor.
//
//   class MyEditorHost : public glimret::EditorHost { ... };
//   glimret::SetEditorHost(&host);        // the editor installs its own
//   glimret::Windows().m_pActiveFontView  // the application's registry
//
// EditorHost: open or activate an editor on a position, the editors open on
// a document, settling pending points, destroying a frame, the active
// editor's character; and the factories of the bars and modeless windows
// of the main frame, which start as their base classes (a CDialogBar for
// the Char Info bar, a CToolBar for the palette, CDialog for the Select
// Character and Measurement windows) until the editor replaces them. With
// no host installed, a default one stands in: no editor is ever open, the
// factories make the base classes, the Font Header dialog is cancelled.
//
// WindowRegistry: the application's record of its windows (the names are
// the application's): the open editor frames and the current one, the
// current font view, the last focused view, the selection sensitivity and
// the preview colours. The application installs its own (SetWindows); a
// process-wide one stands in otherwise.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "outside/plindo/plindo.h"
#include "platform/core/lists.h"
#include "platform/gui/bars.h"
#include "platform/gui/dialog.h"

class CGlimretDoc;
class CGlimretView;
class CCharCellWnd;

namespace glimret {

// One character editor open on a document, as the font window reads it.
struct EditorInfo {
  CView* view = nullptr;         // the editor view
  CFrameWnd* frame = nullptr;    // its frame
  int position = -1;             // record-index position of its character
  int charNumber = 0;            // the character number
  BOOL modified = FALSE;         // the working character was changed
  ZKCharData* working = nullptr; // the working character
  CCharCellWnd* cell = nullptr;  // the cell it was opened from
};

// The fields of the Font Header dialog (dialog 194), filled from the header
// and written back after OK.
struct FontHeaderFields {
  std::string name;  // control 1218
  int bodySize = 0;  // 1015, word 60
  int capHeight = 0; // 1016, word 59
  int xHeight = 0;   // 1017, word 61
  int distance = 0;  // 1018, word 62
  int textDistance = 0;  // 1019, word 63
  int angle = 0;     // 1055, word 65 (tenths of a degree)
  int averageWidth = 0;  // 1056, word 67
  int stem = 0;      // 1057, word 64
};

class EditorHost {
 public:
  virtual ~EditorHost();

  // Creates a new editor frame on `doc` for the cell's position (the view
  // appended to the document's editor views, given the cell, the position
  // and the sensitivity, its character loaded and its view reset); the
  // frame, or null.
  virtual CFrameWnd* OpenEditor(CGlimretDoc* doc, CCharCellWnd* cell, int position, int sensitivity);
  // The editors open on `doc`, in the document's view-list order.
  virtual std::vector<EditorInfo> Editors(CGlimretDoc* doc);
  // Settles the pen tool's pending points of an editor (may ask first).
  virtual void SettlePendingPoints(CView* editor);
  // Destroys an editor frame (its view goes with it).
  virtual void DestroyFrame(CFrameWnd* frame);
  // Whether the window is a character editor view.
  virtual bool IsEditorView(const CWnd* wnd);
  // The active editor's working character and its document's body size,
  // or null when no editor is active.
  virtual ZKCharData* ActiveCharacter(int* bodySize);

  // Bars and windows of the main frame (created by the frame, which owns
  // them and deletes them when it goes).
  virtual CDialogBar* NewCharInfoBar();    // dialog bar 118
  // Creates the preview window over control 1001 of the Char Info bar.
  virtual void CreatePreview(CDialogBar* bar);
  virtual void UpdateCharInfo(CDialogBar* bar);
  virtual CToolBar* NewPaletteBar();       // the "Func" palette
  virtual CDialog* NewSelectCharDlg();     // dialog 139, modeless
  // Fills the Select Character dialog with the font's character numbers.
  virtual void FillCharList(CDialog* dlg, HGLOBAL index, const std::uint16_t* header,
                            BrennoFileAccessParam* rec, CGlimretView* view);
  virtual CDialog* NewMeasureToolWnd();    // dialog 134, modeless
  // Runs the Font Header dialog (194) on the fields; IDOK or IDCANCEL.
  virtual int RunFontHeaderDialog(FontHeaderFields& fields);

  // The character editor's coordinate list (XYEditWindow), for the in-place
  // coordinate edit: whether a window is one; the working character of its
  // editor (null: none); a snapshot pushed on that editor's undo list; the
  // list refilled from the character and the editor repainted.
  virtual bool IsCoordinateList(const CWnd* wnd);
  virtual ZKCharData* CoordinateListCharacter(CWnd* list);
  virtual void PushCoordinateUndo(CWnd* list);
  virtual void RefreshCoordinateList(CWnd* list);
};

// The installed host (never null: the default stands in).
EditorHost& Host();
// Installs a host (null: the default again); the caller keeps ownership.
void SetEditorHost(EditorHost* host);

class WindowRegistry {
 public:
  virtual ~WindowRegistry();
  CObList m_editorFrames;                    // open editor frames, in opening order
  CFrameWnd* m_pActiveEditorFrame = nullptr; // the current editor frame
  CGlimretView* m_pActiveFontView = nullptr; // the current font window
  CView* m_pLastFocusView = nullptr;         // the last font view or editor that got the focus
  CView* m_pActiveEditorView = nullptr;
  int m_nDocumentsOpened = 0;

  virtual int SelectionSensitivity() const { return 3; }
  virtual COLORREF PreviewBackground() const { return RGB(255, 255, 255); }
  virtual COLORREF PreviewText() const { return RGB(0, 0, 0); }

  // Takes a frame off the editor-frame list; the current editor frame
  // becomes the list's last one, or null.
  void RemoveEditorFrame(CFrameWnd* frame);
};

WindowRegistry& Windows();
void SetWindows(WindowRegistry* registry);

}  // namespace glimret
