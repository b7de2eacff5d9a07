// The metrics window of a font: MetricsFrmWnd, its MDI child frame, and
// MetricsInfoWnd, the info form in its bottom row.
//
// The frame is a static splitter of three rows made from runtime classes
// known by name, so that the frame builds before its two upper views:
//   row 0  s_pszInputClass ("MetricsInputWnd")  30 pixels
//   row 1  s_pszViewClass  ("MetricsWnd")      360 pixels
//   row 2  s_pszInfoClass  ("MetricsInfoWnd")  the rest
// A row whose class is not registered stays empty. The middle view hands
// the character it edits to the frame and the info form through
// glimret::MetricsCharacterView.
//
// Undo and redo of metric changes: a list of at most 50 character
// snapshots, oldest first, and a position (the snapshots Undo can still
// walk back). PushUndo stores a snapshot before a change; a push after
// undos first drops the snapshots from the position on, so Undo never
// brings back a state that was undone and then replaced. Undo exchanges
// the snapshot before the position with the character as the font holds
// it now and writes the older state into the font at once; Redo does the
// same forward. Each snapshot thus holds the state the other command
// restores.
//
// The info form (dialog 519) shows the edited character's name, number,
// LSB, RSB and total width; Enter commits what was typed:
//   total unchanged  the x origin becomes LSB and the right side bearing
//                    RSB, the side-bearing lines follow, and the total
//                    becomes LSB + width + RSB;
//   total changed    by d: half of d (toward zero) goes to each side, the
//                    odd unit to the right side;
// values are clamped to the record's 16-bit fields (LSB and RSB signed,
// total unsigned), then the character is written into the font and read
// back.
#pragma once

#include <cstdint>

#include "editor/app/glimret_view.h"
#include "fontfiles/zkchardata.h"
#include "platform/core/lists.h"
#include "platform/gui/docview.h"
#include "platform/gui/frame.h"

class CGlimretDoc;
class MetricsInfoWnd;

namespace glimret {

// What the frame and the info form need of the metrics view.
class MetricsCharacterView {
 public:
  virtual ~MetricsCharacterView();
  // The working character being edited (null when none is selected).
  virtual ZKCharData* MetricsCharacter() = 0;
};

// Command ids and dialog of the metrics window.
constexpr UINT kCmdEditUndo = 57643, kCmdEditRedo = 57644;
constexpr UINT kDlgMetricsInfo = 519;
constexpr int kIdcInfoName = 1077, kIdcInfoNumber = 1064, kIdcInfoLsb = 1126, kIdcInfoRsb = 1128,
              kIdcInfoTotal = 1127;

// Registers dialog 519 (once).
void RegisterMetricsResources();

// The new side bearings and total of an info-form commit (the rules above),
// applied to `ch`: the x origin, the right side bearing, the total width and
// both side-bearing lines. `oldTotal` is the total the form showed.
// Returns the values as stored.
struct MetricsValues {
  int lsb = 0, rsb = 0, total = 0;
};
MetricsValues ApplyMetricsEntry(ZKCharData& ch, int lsb, int rsb, int total, int oldTotal);

}  // namespace glimret

class MetricsFrmWnd : public CMDIChildWnd, public glimret::DocumentWindow {
  ORL_DECLARE_DYNCREATE(MetricsFrmWnd)
 public:
  MetricsFrmWnd();
  ~MetricsFrmWnd() override;

  static constexpr int kMaxUndo = 50;
  // The classes of the three rows (tests put stand-ins in).
  static const char* s_pszInputClass;
  static const char* s_pszViewClass;
  static const char* s_pszInfoClass;

  void SetDocumentWindow(CGlimretDoc* doc, CGlimretView* view) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override;

  // Stores a snapshot of `c` before a change.
  void PushUndo(const ZKCharData& c);
  BOOL CanUndo() const;
  BOOL CanRedo() const;
  // The metrics view's working character, or null.
  ZKCharData* WorkingCharacter() const;
  // Repaints the metrics view and the info form (erasing).
  void RepaintViews();

  int UndoCount() const { return static_cast<int>(m_undoList.GetCount()); }
  int UndoPosition() const { return m_nUndoPos; }
  const ZKCharData* UndoSnapshot(int i) const;

  CGlimretDoc* m_pDoc = nullptr;
  CView* m_pMetricsView = nullptr;
  MetricsInfoWnd* m_pInfoView = nullptr;
  CView* m_pInputView = nullptr;
  // Shared by the input form and the metrics view: the text line, the
  // Char Number switch and the GuideLines switch.
  CString m_strTextLine;
  int m_bCharNumber = 0;
  int m_bGuideLines = 1;
  CObList m_undoList;  // ZKCharData snapshots, oldest first
  int m_nUndoPos = 0;
  CSplitterWnd m_wndSplitter;

  afx_msg void OnClose();
  afx_msg void OnEditUndo();
  afx_msg void OnUpdateEditUndo(CCmdUI* ui);
  afx_msg void OnEditRedo();
  afx_msg void OnUpdateEditRedo(CCmdUI* ui);

 protected:
  // The step shared by Undo and Redo: the snapshot at `index` and the
  // font's present state of its character exchange places; the older
  // state goes into the font. False (nothing changed) when the font does
  // not give the character.
  bool ExchangeWithFont(int index);
  void FreeUndoList();
  DECLARE_MESSAGE_MAP()
};

class MetricsInfoWnd : public CFormView {
  ORL_DECLARE_DYNCREATE(MetricsInfoWnd)
 public:
  MetricsInfoWnd();
  ~MetricsInfoWnd() override;

  void DoDataExchange(CDataExchange* dx) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnInitialUpdate() override;

  // Fills the members from a character (the metrics view's call) and the
  // edits from the members.
  void ShowCharacter(const ZKCharData& ch, const char* name = "");
  // Enter's work: reads the edits and commits them into the font; FALSE
  // when there is no frame, document or character, or an edit does not
  // hold a number.
  BOOL CommitEntry();

  CString m_strCharName;
  int m_nCharNumber = 0;
  int m_nLsb = 0;
  int m_nRsb = 0;
  int m_nTotalWidth = 0;

 protected:
  MetricsFrmWnd* Frame() const;
  afx_msg void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()
};
