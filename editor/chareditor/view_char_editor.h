// ViewCharEditor: the view in which one character of an open BE font is
// edited, one per ViewCharFrame.
//
//   // opening (the editor host does this for the font window's cells)
//   auto* frame = ViewCharFrame::Open(doc, cell, position, sensitivity);
//   ViewCharEditor* v = frame->m_editorView;
//   v->PushUndo();  Molvar_ShiftChar(&v->m_workChar, 10, 0);  v->Invalidate();
//   v->OnFileSave();                  // written and flushed, or shown refused
//
// The view owns the working character (m_workChar), read from the font
// through the document's access record, and writes it back on Save. Each
// editor works on its own copy of the display settings (EditorDisplaySettings),
// taken from the application's current ones when the view is made.
//
// Mapping. The page is m_pageExtent font units square; the page origins
// m_originX, m_originY (font units) say where font (0, 0) lies in it: the
// page covers font x from -m_originX to extent - m_originX and font y from
// -m_originY to extent - m_originY. The view's scroll sizes are those of
// MM_LOMETRIC (one logical unit 0.1 mm); it draws in the same scale with y
// pointing down the window, so the display object's xPos/yPos (font units
// to logical units, y down) place a font point and PosX/PosY give it back:
// drawing and ClientToFont are exact inverses at every zoom, scroll and
// origin. The scroll view's extra offset (a page larger than a scroll bar
// covers) is the display's device offset.
//
// Saving. Save writes the character under its number ("write" in the mode
// text for the call) and flushes the font to disk through Zeprin's safe
// save, once per command. A write the file layer refuses is shown and the
// editor stays modified; the file on disk is then unchanged.
//
// Undo. Every change of m_workChar is preceded by PushUndo(); a snapshot
// that cannot be allocated refuses its edit (PushUndo returns false and the
// caller changes nothing).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "editor/app/big_scroll_view.h"
#include "editor/app/profile.h"
#include "editor/chareditor/background_holders.h"
#include "editor/chareditor/char_display.h"
#include "editor/chareditor/data_tip.h"
#include "editor/chareditor/undo_history.h"
#include "editor/chareditor/view_geometry.h"
#include "platform/gui/cmdui.h"
#include "fontfiles/zkchardata.h"

class CGlimretDoc;
class CCharCellWnd;
class ViewCharFrame;
namespace chared {
class PenTool;
}

// The editor's own copy of the display switches and colours.
struct EditorDisplaySettings {
  DisplaySettings display;
  DisplayColours colours;
};

// Marks of the Improve Points command: x, y and mark code per mark.
struct ImproveMarkList {
  ImproveMarkList();
  ~ImproveMarkList();
  ImproveMarkList(const ImproveMarkList&) = delete;
  ImproveMarkList& operator=(const ImproveMarkList&) = delete;
  static constexpr int kCapacity = 1000;
  HGLOBAL m_hX = nullptr;     // float
  HGLOBAL m_hY = nullptr;     // float
  HGLOBAL m_hCode = nullptr;  // int32
  int m_nCount = 0;
  bool Allocated() const { return m_hX && m_hY && m_hCode; }
};

// The filled flag and colour of an improve mark code 0..33; false for codes
// outside the table (drawn as nothing).
bool ImproveMarkStyle(int code, int* filled, COLORREF* colour);

class ViewCharEditor : public CBigScrollView {
  ORL_DECLARE_DYNCREATE(ViewCharEditor)
 public:
  ViewCharEditor();
  ~ViewCharEditor() override;

  CGlimretDoc* GetDocument() const;
  ViewCharFrame* GetCharFrame() const;

  // Reads the character at `position` of the record index into m_workChar
  // and makes this view its frame's editor view. A position outside the
  // index leaves the character empty. False when nothing could be read.
  bool LoadCharacter(int position);
  void OnInitialUpdate() override;
  void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
  void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr) override;
  void OnDraw(CDC* dc) override;
  // The last step of opening: the initial update again, then the x origin
  // from the character's left side bearing.
  void ResetView();
  // Sets the zoom (thousandths) within the limits and the scroll sizes.
  void SetZoom(int zoom);
  int GetCurrentTool() const;

  // Takes the undo snapshot before a change; false (nothing changed) when
  // it cannot be allocated: the caller must then leave its edit out.
  bool PushUndo();
  bool CanUndo() const { return m_undo.CanUndo(); }
  bool CanRedo() const { return m_undo.CanRedo(); }
  const CharUndoHistory& UndoHistory() const { return m_undo; }
  BOOL IsModified() const { return m_undo.Modified(); }
  // After an undo or a redo: the character counts as unchanged again when
  // it is what the font holds.
  void ClearModifiedWhenStored();
  void SetModified(BOOL m) { m_undo.SetModified(m != FALSE); }

  // Writes the working character (the Save command and the save prompts):
  // "write" around the write, then the font flushed through the safe
  // save. False (shown to the user, the editor left modified) when the
  // file layer refused.
  bool WriteCharacter();
  // The font's body size (1000 when the header holds none).
  int BodySize() const;
  // The character number of the working character (unsigned).
  int CharNumber() const;

  // Device conversions: a client pixel to the logical point under it in
  // the view's drawing mapping, and on to the font point.
  CPoint ClientToLogical(CPoint client);
  CPoint ClientToFont(CPoint client);
  // The client pixel on which font point (x, y) is drawn.
  CPoint FontToClient(float x, float y);

  // Scrolls so that the page point (logical units of the drawing mapping,
  // y down, the extra offset included) is in the middle of the client area;
  // a page larger than the scroll bars carry puts the rest into the extra
  // offset.
  void CenterOnPagePoint(CPoint logical);

  // The title the paint gives the frame: "<doc>--65 (0x41)".
  std::string ComposeTitle() const;

  // Drawing routines (13.108's order is in OnDraw).
  void DrawGuides(CDC* dc);
  void DrawCrossCursor(CDC* dc, int x, int y, COLORREF colour);
  void EraseCrossCursor();
  void DrawDragRect(CDC* dc, const CRect& rect);
  void DrawRotatedBox();
  void DrawRotationCentre();
  // The two above on a given context (the paint's own).
  void DrawRotatedBox(CDC* dc);
  void DrawRotationCentre(CDC* dc);
  void PaintBackgrounds(CDC* dc);
  // The page rectangle in font units (top is the larger y).
  CRect PageRectFont() const;

  // Commands.
  afx_msg void OnResetView();
  afx_msg void OnFileSave();
  afx_msg void OnUpdateFileSave(CCmdUI* ui);
  afx_msg void OnEditUndo();
  afx_msg void OnEditRedo();
  afx_msg void OnUpdateEditUndo(CCmdUI* ui);
  afx_msg void OnUpdateEditRedo(CCmdUI* ui);
  afx_msg void OnUndoCharEditing();
  // The zoom by 1.25 (in) or 0.8 (out) about the middle of the window,
  // refused (false, nothing changed) when the page would grow beyond 32767
  // device units; m_zoomSteps counts the steps taken (no command sends it).
  bool ZoomStepAroundCentre(bool in);
  afx_msg void OnZoomIn();
  afx_msg void OnZoomOut();
  // CharInfo (59399): shows or hides the main frame's Char Info bar and
  // updates it; the menu item is checked while the bar is visible.
  afx_msg void OnCharInfo();
  afx_msg void OnUpdateCharInfo(CCmdUI* ui);

  // The point-information tip of a mouse move at client pixel `p`: with the
  // button, Ctrl and Shift up, a tool other than the Pen and the
  // application's "Coordinate Popup" on, the tip is set at the cursor to the
  // contour, number and position of the working character's point nearest
  // to it ("C=%3d P=%4d x=%6.1f,y=%6.1f", counted from 1) and switched on.
  void UpdatePointTip(UINT flags, CPoint p);

  // ------------------------------------------------ the mouse tool machine
  // (view_mouse.cpp, view_tool_commands.cpp): the three mouse handlers with
  // their prologues and epilogues, the Arrow and Shift Smooth tools, the keys,
  // the tool commands with their update rule, the display switches, focus
  // and cursor. The other tools run from the machine's switch through
  // ToolPress/ToolMove/ToolRelease below.
  CPoint m_pressDevice{0, 0};
  CPoint m_lastDevice{0, 0};
  CPoint m_pressPoint{0, 0};
  BOOL m_shiftAtPress = FALSE;
  BOOL m_firstPress = TRUE;
  BOOL m_altAtPress = FALSE;
  int m_selSensitivityPixels = 0;
  // The hit test of the press: contour and point (0-based, -1 none), the
  // point and its partner (x, y, kind).
  int m_hitContour = -1;
  int m_hitIndex = -1;
  float m_hitPoint[2] = {0, 0};
  std::int16_t m_hitPointKind = 0;
  float m_hitPartner[2] = {0, 0};
  std::int16_t m_hitPartnerKind = 0;
  BOOL m_pointPressed = FALSE;
  BOOL m_toggledAtPress = FALSE;
  BOOL m_dragUndoPushed = FALSE;
  BOOL m_curveDragActive = FALSE;
  BOOL m_outlineDragActive = FALSE;
  int m_sectionIndex = -1;
  float m_sectionProbe[7] = {0, 0, 0, 0, 0, 0, 0};
  BOOL m_ignoreNextUp = FALSE;
  BOOL m_xyListOpen = FALSE;
  // The point list window follows the character (when it is open).
  void RefreshPointList();
  // A rubber band is shown (m_dragRect holds it) since the press.
  BOOL m_bandShown = FALSE;
  // The Arrow and Shift Smooth tools (view_mouse.cpp).
  void ArrowPress(CDC* dc, UINT flags);
  void ArrowMove(CDC* dc, UINT flags, CPoint device, CPoint font, int tool);
  void ArrowRelease(CDC* dc, UINT flags);
  void DragPoints(CDC* dc, bool shift, CPoint font, bool smooth);
  void DragHandles(CDC* dc, CPoint font);
  void CurveKeyPick(CDC* dc, bool shift, float x, float y);
  void RangeSelect(CDC* dc, int point);
  int PickSection(float x, float y);
  void ReadHitPartner();
  void DeleteSelectedPoints();
  // Feedback, drawn in R2_NOTXORPEN so that drawing twice erases: the
  // selection marks of the character or of one point, and the selected
  // contours (with the marks of m_curPoint's contour when marks are on)
  // in the drag colour 0x5C5C5C.
  void DrawSelectionMarks(CDC* dc);
  void DrawSelectionMark(CDC* dc, int point);
  void DrawDraggedContours(CDC* dc, int whole, COLORREF colour = 0x5C5C5C);
  // The tool commands, their update rule, the display switches, Guide
  // Lines, Settings, Select all, focus and cursor (view_tool_commands.cpp).
  afx_msg void OnToolCommand(UINT id);
  afx_msg void OnToolFitToGuide();
  afx_msg void OnUpdateTool(CCmdUI* ui);
  afx_msg void OnCrossCursor();
  afx_msg void OnUpdateCrossCursor(CCmdUI* ui);
  afx_msg void OnGrids();
  afx_msg void OnUpdateGrids(CCmdUI* ui);
  afx_msg void OnFillColor();
  afx_msg void OnUpdateFillColor(CCmdUI* ui);
  afx_msg void OnMarks();
  afx_msg void OnUpdateMarks(CCmdUI* ui);
  afx_msg void OnGuideLinesDialog();
  afx_msg void OnSettings();
  afx_msg void OnSelectAllPoints();
  afx_msg void OnKillFocus(CWnd* next);
  afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM, LPARAM);
  // The tool update rule for every tool item, as the idle update runs it.
  void UpdateToolItems();
  // Erases the cross cursor, or the Measurement tool's cursor, where it
  // was last drawn (focus changes).
  void EraseFocusCursor();
  // The named editor cursor ("EMPTYCURSOR", "DIGITIZERCURSOR", "ZOOMIN",
  // "ZOOMOUT"; made on first use when the resources have none).
  static HCURSOR EditorCursor(const char* name);
  void SetEditorCursor(const char* name);
  // The Measurement window (dialog 134, which nothing shows): the last and
  // the current point with their kinds ("Start", "Anchor", "Control",
  // "S-Anchor"), their difference (current - last), distance and angle
  // (degrees of the difference), all "%6.1f"; and the line between two
  // points, solid, three pixels wide, 0x5C5C5C in R2_NOTXORPEN.
  void FillMeasureWindow(float lastX, float lastY, int lastKind, float curX, float curY, int curKind);
  void DrawMeasureLine(CDC* dc, float x1, float y1, float x2, float y2);

  // ------------------------------------------------ the other tools
  // (view_tool_handlers.cpp): the tools 601 to 627 but 600 and 607, called
  // from the machine's switch after the prologue on the prepared context
  // `dc` with the event's device and font points; PrepareTool is the set-up
  // of a tool command (after the palette changed), ResetMeasureTool the
  // Measurement tool's state reset of the update rule.
  void ToolPress(int tool, CDC* dc, UINT flags, CPoint device, CPoint font);
  void ToolMove(int tool, CDC* dc, UINT flags, CPoint device, CPoint font);
  void ToolRelease(int tool, CDC* dc, UINT flags, CPoint device, CPoint font);
  void PrepareTool(int tool);
  void ResetMeasureTool();
  // Saving, next and previous character and closing: a digitizer buffer
  // holding points is offered for saving (string 143, Yes/No/Cancel); Yes
  // closes its contour and adds it to the character. The answer, 0 when
  // nothing was asked.
  int SaveDigitizedPoints();
  // The tools' own state (view_tools.h), made on first use.
  struct ToolState;
  struct ToolStateDeleter {
    void operator()(ToolState* s) const;
  };
  ToolState& Tools();
  // The Pen tool object of one event, made from and written back to the
  // view's state.
  chared::PenTool LoadPen();
  void StorePen(const chared::PenTool& pen);
  // The Pen tool's highlight of the point under the cursor (the open
  // contour's start or its last corner), drawn by each paint while it stands.
  void DrawPenHighlight(CDC* dc);
  std::unique_ptr<ToolState, ToolStateDeleter> m_toolState;

  // ------------------------------------------------ editor commands
  // (view_outline_commands.cpp: the outline functions and the clipboard)
  // The outline functions of the Function, Special and Edit menus through
  // their dialogs, and the contour clipboard (Copy, Cut, Paste, paste in
  // place). Each change takes one undo snapshot just before it; a command
  // that changes nothing (Shift 0, 0; Rotate 0; Scale 100 %) takes none.
  // The last values entered, shared by every editor for the run of the
  // program (the whole-number ones truncated toward zero).
  struct OutlineLastValues {
    int shiftX = 0, shiftY = 0;
    int rotation = 0;
    int italic = 0;
    float scaleX = 100.0f, scaleY = 100.0f;  // per cent
    int scaleOrigin = 1;  // 0 centre of the box, 1 (0, 0), 2 centre of the em square
  };
  static OutlineLastValues& LastOutlineValues();
  afx_msg void OnMirrorX();
  afx_msg void OnMirrorY();
  afx_msg void OnItalic();
  afx_msg void OnNumericShift();
  afx_msg void OnScale();
  afx_msg void OnRotate();
  afx_msg void OnMergeCharacter();
  afx_msg void OnHiddenLine();
  afx_msg void OnContouring();
  afx_msg void OnImprovePoints();
  afx_msg void OnChangeCharHeader();
  // The self-overlap display has no bound command: its item stays grey,
  // checked while m_overlapShown.
  afx_msg void OnUpdateFindSelfOverlap(CCmdUI* ui);
  afx_msg void OnEditCopy();
  afx_msg void OnEditCut();
  afx_msg void OnEditPaste();
  afx_msg void OnPasteInPlace();
  afx_msg void OnUpdateEditCopy(CCmdUI* ui);
  afx_msg void OnUpdateEditCut(CCmdUI* ui);
  afx_msg void OnUpdateEditPaste(CCmdUI* ui);
  // Pastes since the last Copy and the in-place flag (the step is
  // m_pasteStep, set by the initial update).
  int m_pasteCount = 0;
  BOOL m_pasteInPlace = FALSE;
  BOOL m_overlapShown = FALSE;
  // The improver's marks are shown while m_improveMarks is set.
  bool ImproveMarksShown() const { return m_improveMarks != nullptr; }


  // (view_navigation.cpp: moving between characters, saving, the header)
  static constexpr UINT kCmdNextCharacter = 32776;      // Ctrl+Right
  static constexpr UINT kCmdPreviousCharacter = 32777;  // Ctrl+Left
  static constexpr UINT kCmdSaveCharacterAs = 32836;    // Ctrl+Shift+S
  static constexpr UINT kCmdChangeFontHeader = 194;     // Ctrl+Shift+F
  static constexpr UINT kCmdCloseAllWindows = 32792;
  // Next and Previous: the neighbouring record position (none past either
  // end: there the editor is only activated). An editor already open on it
  // is activated instead; a changed character is asked about first
  // (dialog 161: Cancel stays, Save writes, Don't Save drops the change);
  // then the history goes, the cell and the character follow.
  afx_msg void OnNextCharacter();
  afx_msg void OnPreviousCharacter();
  void StepCharacter(int step);
  // Moves the editor to `position` of the record index without a question:
  // m_cellWnd (set by the caller when the cell changes) becomes the
  // selected cell and the character there is loaded. The history and the
  // modified flag stay as they are.
  void GotoCharacter(int position);
  // Save Character As: dialog 145 asks for the number (1..65000). A new
  // number gets its record and its cell; an existing one is overwritten
  // after the dialog's question, an editor open on it closing first with
  // its own question (Cancel there stops the Save As). The editor then
  // edits the character under the new number, at its position and cell.
  afx_msg void OnSaveCharacterAs();
  // Change Font Header: dialog 194 on the font header; OK stores the eight
  // values (their low 16 bits) and the name (at most 77 characters, so the
  // words from 48 on stay as they are) and marks the font changed.
  afx_msg void OnChangeFontHeader();
  // Close All windows: the font window's close of every editor of the font,
  // each asking about its changed character (this editor included).
  afx_msg void OnCloseAllWindows();

  // (view_guides_commands.cpp: guide lines, toggles, double click, point
  // lists)
  afx_msg void OnVHGuideLines();
  afx_msg void OnVertGuideLines();
  afx_msg void OnUpdateVertGuideLines(CCmdUI* ui);
  afx_msg void OnHorzGuideLines();
  afx_msg void OnUpdateHorzGuideLines(CCmdUI* ui);
  afx_msg void OnEmSquare();
  afx_msg void OnSecondEmSquare();
  afx_msg void OnUpdateSecondEmSquare(CCmdUI* ui);
  afx_msg void OnDigitizingNumber();
  afx_msg void OnUpdateDigitizingNumber(CCmdUI* ui);
  // Shows or hides the point list (dialog 119) beside the editor.
  afx_msg void OnEditCoordinates();
  afx_msg void OnUpdateEditCoordinates(CCmdUI* ui);
  afx_msg void OnUpdateImprovePoints(CCmdUI* ui);
  afx_msg void OnSetExtrema();
  afx_msg void OnToggle32853();
  afx_msg void OnUpdateToggle32853(CCmdUI* ui);
  // The XY Coordinate table (dialog 133) on a copy of the character; after
  // OK one undo step and the copy becomes the working character.
  afx_msg void OnXYCoordinate();
  afx_msg void OnLButtonDblClk(UINT flags, CPoint p);
  // The point list dialog (xy_edit_window.h, declared here at namespace
  // scope by the elaborated name), created hidden on first use (null when
  // it could not be created); it goes with the view.
  class CEditXYListDlg* XYListDialog();
  struct XYListDlgDeleter {
    void operator()(CEditXYListDlg* dlg) const;
  };
  std::unique_ptr<CEditXYListDlg, XYListDlgDeleter> m_xyListDlg;
  BOOL m_flag32853 = FALSE;

  // ------------------------------------------------ backgrounds
  // (view_backgrounds.cpp)
  // The three background holders and the commands' state live in
  // m_backgrounds; the references give them the names the commands and the
  // Scale/Shift background tools (621, 622) use: those tools move the
  // holders' points or offsets directly and set the mode + 10.
  static constexpr UINT kCmdSelectBackground = 32856;    // Ctrl+Shift+B
  static constexpr UINT kCmdBackgroundOnOff = 32857;     // Alt+B
  static constexpr UINT kCmdToggleBackgrounds = 125;     // Ctrl+B
  static constexpr UINT kCmdCopyIntoBackground = 32794;  // Ctrl+Alt+C
  static constexpr UINT kCmdReplaceByBackground = 32795; // Ctrl+Alt+R
  static constexpr UINT kCmdPasteFromBackground = 32796; // Ctrl+Alt+V
  static constexpr UINT kCmdEpsImport = 32813;
  static constexpr UINT kCmdEpsExport = 32855;
  chared::BackgroundSet m_backgrounds;
  chared::CSCBackgroundChar& m_scBackground = m_backgrounds.m_scBackground;
  chared::CZKBackgroundChar& m_zkBackground = m_backgrounds.m_zkBackground;
  chared::CBEBackgroundChar& m_beBackground = m_backgrounds.m_beBackground;
  int& m_bgKind = m_backgrounds.m_bgKind;
  int& m_scWithOthers = m_backgrounds.m_scWithOthers;
  // The converters' libraries (tests name others).
  std::string m_epsImportLibrary = "Uldren.DLL";
  std::string m_epsExportLibrary = "Rakvin.DLL";
  // The shown backgrounds read again for the working character's number
  // (LoadCharacter runs it), their placements taken off.
  void ReloadBackgrounds();
  afx_msg void OnSelectBackground();
  afx_msg void OnBackgroundOnOff();
  afx_msg void OnToggleBackgrounds();
  afx_msg void OnCopyIntoBackground();
  afx_msg void OnReplaceByBackground();
  afx_msg void OnPasteFromBackground();
  afx_msg void OnUpdateCopyIntoBackground(CCmdUI* ui);
  afx_msg void OnUpdateReplaceByBackground(CCmdUI* ui);
  afx_msg void OnUpdatePasteFromBackground(CCmdUI* ui);
  afx_msg void OnEpsImport();
  afx_msg void OnEpsExport();

  // ------------------------------------------------ printing
  // (view_printing.cpp)
  // One page a print job, whatever range the print dialog asks for: the
  // frames, bands and metrics table (PrintPageHeader), then the character
  // at CharSize millimetres an em with what the print options ask for, and
  // the SC and ZK backgrounds when they are shown (never the BE one).
  BOOL OnPreparePrinting(CPrintInfo* info) override;
  void OnBeginPrinting(CDC* dc, CPrintInfo* info) override;
  void OnPrint(CDC* dc, CPrintInfo* info) override;
  void OnEndPrinting(CDC* dc, CPrintInfo* info) override;
  void PrintPageHeader(CDC* dc, CPrintInfo* info);
  // Printing Option (32849): the compact Printing Options dialog on the
  // application's print options.
  afx_msg void OnPrintingOption();
  // The background holders of the page, the view's own: the SC and the ZK
  // holder print while they are shown; the BE holder never prints.
  struct PrintedBackgrounds {
    chared::CSCBackgroundChar* sc = nullptr;
    chared::CZKBackgroundChar* zk = nullptr;
    chared::CBEBackgroundChar* be = nullptr;
  };
  PrintedBackgrounds PrintBackgrounds();


  // Working state (names as the editor's commands and tools read them).
  ZKCharData m_workChar;
  int m_recordPos = -1;
  CCharCellWnd* m_cellWnd = nullptr;
  CCharDisplay* m_display = nullptr;
  EditorDisplaySettings m_settings;
  int m_displayMode = 1;
  SelectionBox m_selBox;
  float m_rotCentre[2] = {0, 0};
  float m_rotAngle = 0;
  CRect m_trackerRect{0, 0, 0, 0};
  CRect m_dragRect{0, 0, 0, 0};
  CPoint m_crossPos{32000, 32000};
  float m_pageExtent = 0;
  int m_originX = 0;  // font units; see the mapping above
  int m_originY = 0;
  UINT m_keyDown = 0;
  int m_prevTool = 600;
  BOOL m_buttonDown = FALSE;
  float m_selSensitivity = 0;
  int m_starCorners = 5;
  int m_polygonCorners = 4;
  int m_fitPointH = -1;
  int m_fitPointV = -1;
  std::unique_ptr<ImproveMarkList> m_improveMarks;
  BOOL m_showDigitNumbers = FALSE;
  int m_curPoint = -1;
  CPoint m_mousePos{0, 0};
  UINT m_lastMouseFlags = 0;  // MK_ flags of the last mouse message
  float m_pasteStep = 0;
  int m_zoomSteps = 0;
  // The coordinate data tip, created with the view's window.
  TFXDataTip m_dataTip;
  // Paint passes, for tests of repainting.
  int m_nPaints = 0;

 protected:
  // Puts the page origins, the zoom and the scroll offset into the display.
  void ApplyMapping();
  // Step 2 of OnUpdate's first update: the origins of the page.
  void SetPageOrigins(bool withSideBearing);

  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnLButtonDown(UINT flags, CPoint p);
  afx_msg void OnLButtonUp(UINT flags, CPoint p);
  afx_msg void OnMouseMove(UINT flags, CPoint p);
  afx_msg void OnKeyDown(UINT ch, UINT repeat, UINT flags);
  afx_msg void OnKeyUp(UINT ch, UINT repeat, UINT flags);
  afx_msg void OnSetFocus(CWnd* old);
  afx_msg void OnDestroy();
  // Leaves the document's editor list, the registry and the cell.
  void Detach();
  DECLARE_MESSAGE_MAP()

  CharUndoHistory m_undo;
  CFrameWnd* m_frameAtOpen = nullptr;
};
