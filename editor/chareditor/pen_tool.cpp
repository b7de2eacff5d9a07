// The Pen tool's geometry (pen_tool.h).
#include "editor/chareditor/pen_tool.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "outside/contourcheck/chardata.h"
#include "outside/jastro/jastro_edit.h"
#include "outside/molvar/molvar_edit.h"

namespace chared {

namespace {

constexpr std::int16_t kStart = 12, kCorner = 13, kControl = 14, kSmooth = 15;

struct Pt {
  float x, y;
};

// The character's points, read once per event.
struct Points {
  contourcheck::PointArrays a;
  int n = 0;
  bool ok = false;
  explicit Points(ZKCharData* ch) {
    if (ch && contourcheck::load_points(*ch, a)) {
      ok = true;
      n = static_cast<int>(a.kinds.size());
    }
  }
  std::int16_t kind(int i) const { return i >= 0 && i < n ? a.kinds[static_cast<size_t>(i)] : 0; }
  Pt at(int i) const { return {a.x[static_cast<size_t>(i)], a.y[static_cast<size_t>(i)]}; }
  int start() const {
    for (int i = n - 1; i >= 0; --i)
      if (kind(i) == kStart) return i;
    return -1;
  }
  bool open() const {
    if (n == 0) return false;
    const int s = start();
    if (s < 0) return false;
    // A contour of its start point alone is open: the next click adds its
    // second point, so every click of a contour is one of its points.
    if (s == n - 1) return true;
    const Pt l = at(n - 1), st = at(s);
    const bool onStart = l.x == st.x && l.y == st.y;
    return !(onStart && kind(n - 2) != kStart);
  }
};

float Dist(float ax, float ay, float bx, float by) { return static_cast<float>(std::hypot(ax - bx, ay - by)); }
float Dist(CPoint p, Pt q) { return Dist(static_cast<float>(p.x), static_cast<float>(p.y), q.x, q.y); }

bool Append(ZKCharData* ch, std::int16_t kind, float x, float y) {
  const int n = static_cast<int>(ch->PointCount());
  return Molvar_InsertPoints(ch, &kind, &x, &y, n, 1) != 0;
}

bool SetPoint(ZKCharData* ch, int i, std::int16_t kind, float x, float y) {
  return Molvar_SetZKPoint(ch, &x, &y, &kind, i) != 0;
}
bool SetKind(ZKCharData* ch, int i, std::int16_t kind) {
  float x = 0, y = 0;
  std::int16_t k = 0;
  if (!Molvar_GetZKPoint(ch, &x, &y, &k, i)) return false;
  return SetPoint(ch, i, kind, x, y);
}
bool MovePoint(ZKCharData* ch, int i, float x, float y) {
  float ox = 0, oy = 0;
  std::int16_t k = 0;
  if (!Molvar_GetZKPoint(ch, &ox, &oy, &k, i)) return false;
  return SetPoint(ch, i, k, x, y);
}

// The last point dropped; the character's words rebuilt as after any edit.
bool DropLast(ZKCharData* ch, Points& p) {
  contourcheck::PointArrays a = p.a;
  a.kinds.pop_back();
  a.x.pop_back();
  a.y.pop_back();
  if (!a.sel.empty()) a.sel.pop_back();
  if (!contourcheck::store_points(*ch, contourcheck::Format::BE, a)) return false;
  if (a.kinds.empty()) return true;
  // Side bearings and the rest follow the points through a changing call.
  return MovePoint(ch, 0, a.x[0], a.y[0]);
}

// Shift puts q on the horizontal or the vertical through `through`:
// vertical when |dx| <= |dy|.
void Axis(float& qx, float& qy, Pt through) {
  if (std::fabs(qx - through.x) <= std::fabs(qy - through.y))
    qx = through.x;
  else
    qy = through.y;
}

}  // namespace

bool PenTool::HasOpenContour(ZKCharData* ch) { return Points(ch).open(); }

void PenTool::Press(ZKCharData* ch, CPoint at, bool shift) {
  m_pointPressed = false;
  m_penNewSegment = false;
  m_shiftAtPress = shift;
  m_pressPoint = at;
  Points p(ch);
  if (!p.ok) return;
  // 1. A press on the anchor of a trailing handle takes the handle back.
  if (p.n >= 2 && p.kind(p.n - 2) == kSmooth && p.kind(p.n - 1) == kControl &&
      Dist(at, p.at(p.n - 2)) < m_tolerance) {
    if (SetKind(ch, p.n - 2, kCorner)) {
      Points q(ch);
      DropLast(ch, q);
    }
    p = Points(ch);
    if (!p.ok) return;
  }
  if (!p.open()) {
    // 2. A new contour at the press.
    if (!Undo()) return;
    std::int16_t kind = kStart;
    float x = static_cast<float>(at.x), y = static_cast<float>(at.y);
    Molvar_AddContour(ch, &kind, &x, &y, 1);
    return;
  }
  const Pt last = p.at(p.n - 1);
  if (Dist(static_cast<float>(at.x), static_cast<float>(at.y), std::trunc(last.x), std::trunc(last.y)) <=
      m_tolerance) {
    m_pointPressed = true;  // 3.
    return;
  }
  // 4. Away from the last point.
  if (p.kind(p.n - 1) == kControl) {
    m_penNewSegment = true;
  } else if (!m_penOverStart) {
    float x = static_cast<float>(at.x), y = static_cast<float>(at.y);
    if (shift) Axis(x, y, last);
    if (Undo()) Append(ch, kCorner, x, y);
  }
}

void PenTool::Move(ZKCharData* ch, CPoint at, bool shift, bool buttonHeld) {
  Points p(ch);
  if (!p.ok || p.n == 0) return;
  const int n = p.n;
  const float cx = static_cast<float>(at.x), cy = static_cast<float>(at.y);
  if (!buttonHeld) {
    // Hover: the last corner first, then the first start point found.
    for (int i = n - 1; i >= 0; --i) {
      const bool near = Dist(at, p.at(i)) <= m_tolerance;
      if (p.kind(i) == kStart) {
        if (near && !m_penOverStart) {
          m_penOverStart = true;
          m_curPoint = i;
        } else if (!near && m_penOverStart) {
          m_penOverStart = false;
          m_curPoint = -1;
        }
        break;
      }
      if (i == n - 1 && p.kind(i) == kCorner) {
        if (near && !m_penOverLast) {
          m_penOverLast = true;
          m_curPoint = i;
        } else if (!near && m_penOverLast) {
          m_penOverLast = false;
          m_curPoint = -1;
        }
      }
    }
    return;
  }
  const float drag = Dist(cx, cy, static_cast<float>(m_pressPoint.x), static_cast<float>(m_pressPoint.y));
  switch (p.kind(n - 1)) {
    case kStart: {  // A. the start point's outgoing handle
      const Pt s = p.at(n - 1);
      float x = cx, y = cy;
      if (shift) {
        if (std::fabs(x - s.x) > std::fabs(y - s.y))
          y = s.y;
        else
          x = s.x;
      }
      m_pressPoint = CPoint(static_cast<int>(x), static_cast<int>(y));
      break;
    }
    case kCorner: {  // B.
      const Pt corner = p.at(n - 1);
      if (m_pointPressed) {
        if (!Undo()) return;
        if (!m_shiftAtPress) {
          float x = cx, y = cy;
          if (shift) {
            if (std::fabs(y - corner.y) >= std::fabs(x - corner.x))
              x = corner.x;
            else
              y = corner.y;
          }
          Append(ch, kControl, x, y);
        } else {
          SetKind(ch, n - 1, kSmooth);
          Append(ch, kControl, corner.x, corner.y);
          m_pointPressed = false;
        }
      } else if (drag > m_tolerance && !m_penOverStart) {
        if (!Undo()) return;
        SetKind(ch, n - 1, kSmooth);
        Append(ch, kControl, corner.x, corner.y);
      }
      break;
    }
    case kControl: {  // C.
      if (!m_penNewSegment) {
        const Pt anchor = p.at(n - 2);
        if (m_pointPressed && p.kind(n - 2) == kSmooth) {
          // 1. The handle end follows the cursor.
          const Pt old = p.at(n - 1);
          float x = cx, y = cy;
          if (shift) {
            if (std::fabs(x - anchor.x) > std::fabs(y - anchor.y))
              y = old.y;
            else
              x = old.x;
          }
          MovePoint(ch, n - 1, x, y);
        } else if (n >= 3 && p.kind(n - 3) == kControl && p.kind(n - 2) == kSmooth) {
          // 2. Symmetric handles about the smooth anchor.
          m_penSkipErase = false;
          float x = cx, y = cy;
          if (shift) Axis(x, y, anchor);
          MovePoint(ch, n - 3, 2 * anchor.x - x, 2 * anchor.y - y);
          MovePoint(ch, n - 1, x, y);
        } else if (!m_pointPressed) {
          // 3. The control slides on the continuation of the segment into
          // its anchor; a start point has no segment into it.
          if (p.kind(n - 2) == kStart || n < 3) break;
          const Pt from = p.at(n - 3);
          float dist = 0, param = 0, len = 0, fx = 0, fy = 0;
          int status = 0;
          abstax1_(&cx, &cy, &from.x, &from.y, &anchor.x, &anchor.y, &dist, &param, &len, &fx, &fy, &status);
          if (status == 2)
            MovePoint(ch, n - 1, fx, fy);
          else
            MovePoint(ch, n - 1, anchor.x, anchor.y);
        } else {
          // 4. The pressed control follows the cursor.
          float x = cx, y = cy;
          if (shift) Axis(x, y, anchor);
          MovePoint(ch, n - 1, x, y);
          m_penOverLast = false;
        }
      } else if (drag > m_tolerance) {
        if (!Undo()) return;
        if (m_penOverStart) {
          const Pt s = p.at(p.start());
          Append(ch, kControl, cx, cy);
          Append(ch, kSmooth, s.x, s.y);
        } else {
          float ax = static_cast<float>(m_pressPoint.x), ay = static_cast<float>(m_pressPoint.y);
          float x = cx, y = cy;
          const Pt prev = p.at(n - 2);
          if (m_shiftAtPress) {
            if (std::fabs(ay - prev.y) >= std::fabs(ax - prev.x))
              ax = x = prev.x;
            else
              ay = y = prev.y;
          } else if (shift) {
            if (std::fabs(x - ax) > std::fabs(y - ay))
              y = ay;
            else
              x = ax;
          }
          Append(ch, kControl, 2 * ax - x, 2 * ay - y);
          Append(ch, kSmooth, ax, ay);
          Append(ch, kControl, x, y);
        }
        m_penNewSegment = false;
        m_penSkipErase = true;
      }
      break;
    }
    case kSmooth:  // D. the control before the closing anchor
      if (m_penOverStart) {
        m_penSkipErase = false;
        float x = cx, y = cy;
        const float px = static_cast<float>(m_pressPoint.x), py = static_cast<float>(m_pressPoint.y);
        if (shift) {
          if (std::fabs(x - px) > std::fabs(y - py))
            y = py;
          else
            x = px;
        }
        if (n >= 2) MovePoint(ch, n - 2, x, y);
      }
      break;
    default: break;
  }
}

void PenTool::Release(ZKCharData* ch, CPoint at, bool shift) {
  Points p(ch);
  if (!p.ok || p.n == 0) return;
  const int n = p.n;
  const std::int16_t lastKind = p.kind(n - 1);
  if (lastKind == kStart) {
    // 1. The start point gets its outgoing handle.
    const CPoint end = shift ? m_pressPoint : at;
    if (Dist(end, p.at(n - 1)) > m_tolerance && Undo())
      Append(ch, kControl, static_cast<float>(end.x), static_cast<float>(end.y));
  } else if (!m_penNewSegment) {
    // 2. Closing with a corner on the start.
    if (m_penOverStart && !m_pointPressed && lastKind != kSmooth && p.open() && Undo()) {
      const Pt s = p.at(p.start());
      Append(ch, kCorner, s.x, s.y);
    }
  } else if (lastKind == kControl) {
    // 3. A click away from a trailing handle: a straight segment to a
    // corner, the handle's anchor a corner too (a start keeps its label).
    if (!Undo()) return;
    const Pt anchor = p.at(n - 2);
    if (p.kind(n - 2) == kSmooth) SetKind(ch, n - 2, kCorner);
    float x = static_cast<float>(at.x), y = static_cast<float>(at.y);
    if (m_penOverStart) {
      const Pt s = p.at(p.start());
      x = s.x;
      y = s.y;
    } else if (shift) {
      if (std::fabs(x - anchor.x) > std::fabs(y - anchor.y))
        y = anchor.y;
      else
        x = anchor.x;
    }
    SetPoint(ch, n - 1, kCorner, x, y);
  }
}

}  // namespace chared
