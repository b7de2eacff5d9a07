// The state of the character editor's tools other than Arrow and Shift
// Smooth (view_tool_handlers.cpp): the pen's hover and step flags, the two
// picks of Adjust Baseline and I Disconnection, the Rotate tool's contour
// list and grabs, the digitizer buffer, the Measurement tool's points and
// the background holders the two background trackers move.
//
//   ViewCharEditor::ToolState& t = view->Tools();   // made on first use
//   t.m_backgrounds = &set;                         // the editor's holders
//
// Measurement points at x = -1.0 (or y = -1.0) are "none"; kind -1 marks a
// point that is not a point of the character.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/chareditor/background_holders.h"
#include "editor/chareditor/view_char_editor.h"
#include "editor/chareditor/view_geometry.h"

struct ViewCharEditor::ToolState {
  // Pen (610); m_pointPressed, m_curPoint, m_pressPoint and m_shiftAtPress
  // are the view's own members.
  BOOL m_penOverStart = FALSE;
  BOOL m_penOverLast = FALSE;
  BOOL m_penNewSegment = FALSE;
  BOOL m_penSkipErase = FALSE;
  // Adjust Baseline (609) and I Disconnection (611).
  int m_pickFirst = -1;
  int m_pickSecond = -1;
  // Rotate (613): the contours taken (no fixed limit), the grabs of the press.
  std::vector<int> m_rotContours;
  BOOL m_dragCentre = FALSE;
  BOOL m_rotateDrag = FALSE;
  // The digitizer buffer of the Pen tool's command (capacity 100 points).
  struct DigitizedPoint {
    float x, y;
    std::int16_t kind;
  };
  bool m_hasDigitizer = false;
  std::vector<DigitizedPoint> m_digitizer;
  // Shapes: a rubber shape is on the screen for (m_pressDevice, m_lastDevice).
  bool m_rubberShown = false;
  // Shift Outline (608): the block of Jastro_LgbShiftContour.
  float m_outlineBlock[7] = {0, 0, 0, 0, 0, 0, 0};
  // I Disconnection (611): the rubber line from the press to m_lastDevice.
  bool m_cutLineShown = false;
  // Measurement (606).
  chared::MeasurePoint m_measureCurrent{-1.0f, -1.0f, -1};
  chared::MeasurePoint m_measurePrevious{-1.0f, -1.0f, -1};
  float m_measureEnd[2] = {-1.0f, -1.0f};
  BOOL m_measureOnCurve = FALSE;
  BOOL m_measureSnapped = FALSE;
  float m_measureSnapDistance = -1.0f;
  // The last text given to the measurement bar.
  std::string m_measureText = "Measurment";
  // The editor's background holders (null: the editor has none).
  chared::BackgroundSet* m_backgrounds = nullptr;
};
