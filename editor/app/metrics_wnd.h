// The two upper rows of the metrics window: MetricsInputWnd (dialog 101: a
// text line, "Char Number", "GuideLines" and the point-size combo) and
// MetricsWnd, which draws the characters of the text line side by side at
// their advance widths with a marker under each side-bearing line and one
// under the outline.
//
// Text line: in text mode each byte is looked up in glimret.cha
// ("ANNumLat1" to "BrennoNum"); in number mode digits make a number that a
// following comma completes ("101,102" draws one character, "101,102," two).
// A layout file that cannot be opened switches number mode on; a missing
// column is reported once in the window's life.
//
// Mapping: logical units of 0.1 mm with y down the window; the display
// maps font units with zoom z (per mille), the pen position as its
// horizontal offset and the base line 1.1 × body − descender font units
// below the top of the line box of 1.2 body sizes (the descender line a
// tenth of a body above the box's bottom, the markers below it). ClientToFont is PosX/PosY of the logical
// point, the exact inverse of the drawing.
//
// Drags: a button-down on a marker of the selected character pushes one
// undo snapshot; the button-up changes LSB (kind 0), RSB (kind 1) or moves
// the outline between the two lines (kind 2) by the horizontal distance d:
//   kind 0: LSB -= d;  kind 1: RSB += d;  kind 2: LSB += d, RSB -= d,
// sets the total width to LSB + width + RSB, writes the character into the
// font and reads it back. The selected copy is read again from the font at
// every paint, so a drag after the frame's Undo starts from what is stored.
#pragma once

#include <functional>
#include <memory>

#include "display/lumrik.h"
#include "editor/app/big_scroll_view.h"
#include "editor/app/metrics_dlg.h"
#include "editor/app/metrics_frame.h"
#include "fontfiles/zkchardata.h"
#include "platform/gui/docview.h"

class CGlimretDoc;

namespace glimret {
inline constexpr UINT kDlgMetricsInput = 101;
inline constexpr int kIdcTextLine = 1075, kIdcCharNumber = 1082, kIdcGuideLines = 1085, kIdcPointSize = 1069;

// The display object of the metrics view (the outline display with its
// view transformation).
class MetricsDisplay : public Lumrik {
 public:
  MetricsDisplay() = default;
};

// One character of the text line as the walk finds it.
struct LineChar {
  int index;     // byte index (text mode) or index of the ending comma
  int number;    // character number
  long pen;      // pen position before the LSB
  ZKCharData* ch;
};
}  // namespace glimret

class MetricsWnd : public CBigScrollView, public glimret::MetricsCharacterView {
  ORL_DECLARE_DYNCREATE(MetricsWnd)
 public:
  MetricsWnd();
  ~MetricsWnd() override;

  void OnInitialUpdate() override;
  void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr) override;
  void OnDraw(CDC* dc) override;
  ZKCharData* MetricsCharacter() override { return m_nSelected >= 0 ? &m_selected : nullptr; }

  void SetZoom(int zoom);
  void FitToWindow();
  void ApplyPointSize();
  CPoint ClientToFont(int x, int y);
  // Client point to the view's logical coordinates (0.1 mm, y down).
  CPoint ClientToLogical(CPoint p);
  void DrawTextLine(CDC* dc, const CRect& client);
  void DrawMarker(CDC* dc, int x, int y, int kind, int store, int highlight);
  int HitTestMarker(int x, int y);
  CGlimretDoc* GetFontDocument() const;
  MetricsFrmWnd* Frame() const;

  // Walks the frame's text line with the pen from `pen`: every character
  // read from the font, in order. The walk stops when `visit` returns false.
  void WalkTextLine(long pen, const std::function<bool(const glimret::LineChar&)>& visit);

  int BodySize() const;
  int Distance() const;
  int CapHeight() const;
  // Font units from the top of the line box down to the base line.
  int BaseLineDepth() const;

  glimret::MetricsDisplay* Display() { return m_pDisplay.get(); }

  int m_nTotalWidth = 0;
  int m_nTotalHeight = 0;
  int m_bDragging = 0;
  int m_nBoxLeft = 0, m_nBoxRight = 0;
  POINT m_markers[3][3] = {};
  int m_bColumnMessageShown = 0;
  int m_nHitMarker = 0;
  std::unique_ptr<glimret::MetricsDisplay> m_pDisplay;
  CPoint m_ptCurrent{0, 0};
  CPoint m_ptPress{0, 0};
  ZKCharData m_selected;
  int m_nPointSize = -1;
  int m_nSelected = -1;

 protected:
  afx_msg void OnLButtonDown(UINT flags, CPoint p);
  afx_msg void OnMouseMove(UINT flags, CPoint p);
  afx_msg void OnLButtonUp(UINT flags, CPoint p);
  DECLARE_MESSAGE_MAP()

 private:
  // The mapping of the display for the current zoom and scroll position.
  void ApplyMapping(CDC* dc);
  void ShowInfo(int lsb, int rsb, int total, bool refreshName);
};

class MetricsInputWnd : public CFormView, public glimret::PointSizeReceiver {
  ORL_DECLARE_DYNCREATE(MetricsInputWnd)
 public:
  MetricsInputWnd();
  ~MetricsInputWnd() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnInitialUpdate() override;
  void OnCloseUpPointSize() override;

  CPointSizeCombo m_pointSize;
  CString m_strText;
  int m_bCharNumber = 0;
  int m_bGuideLines = 1;

  MetricsFrmWnd* Frame() const;
  MetricsWnd* View() const;

 protected:
  afx_msg void OnChangeText();
  afx_msg void OnSetFocusText();
  afx_msg void OnKillFocusText();
  afx_msg void OnCharNumber();
  afx_msg void OnGuideLines();
  afx_msg void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  HACCEL m_hSavedAccel = nullptr;
};
