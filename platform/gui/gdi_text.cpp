// Text on a device context (contract in gdi.h).
#include "platform/gui/gdi.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPagedPaintDevice>
#include <QPainterPath>
#include <optional>
#include <QPolygon>
#include <cmath>
#include <cstring>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "platform/gui/gdi_internal.h"
#include "platform/gui/gdi_shared.h"
#include "platform/gui/resources.h"

using orl::gui::DcState;
using orl::gui::DeviceRect;
using orl::gui::ToDevice;
using orl::gui::WithPainter;

// Text ------------------------------------------------------------
namespace orl::gui {

// Measures and paints text for a device context with Qt, in device pixels, while callers pass and
// receive logical units. The font is made here from the context's LOGFONT, scaled by its extents,
// so the drawing and measuring methods work with the same font. Points and rectangles go through
// ToDevice or DeviceRect, sizes are measured with QFontMetrics, and results return through DPtoLP.
// Painting runs inside WithPainter, which applies the context's clip; it is called without the
// raster operation, so text ignores the ROP2 mode.
QFont DcFont(const CDC& dc) {
  const DcState& s = StateOf(dc);
  LOGFONT lf = s.font ? s.font->font : LOGFONT{};
  int h = lf.lfHeight;
  if (h != 0) {
    // Scales by the vertical extents alone: height -12 with vExt.cy 3 and wExt.cy 2 gives 18, and
    // the next line puts the minus sign back.
    int dh = std::abs(MulDiv(h, s.vExt.cy, s.wExt.cy));
    // The sign must survive, since a negative LOGFONT height means character height and a positive
    // one cell height. The minimum of 1 stops a tiny font from becoming 0, which stands for the
    // default height.
    h = h < 0 ? -std::max(1, dh) : std::max(1, dh);
  }
  return QtFontFor(lf, h);
}

}  // namespace orl::gui

const orl::gui::DcState& orl::gui::StateOf(const CDC& dc) { return *dc.m_state; }

std::string orl::gui::WithoutPrefixes(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&') {
      // A doubled && yields one & and skips its partner, while a single & is dropped, also at the
      // end: "&Save && E&xit" becomes "Save & Exit".
      if (i + 1 < s.size() && s[i + 1] == '&') out += '&', ++i;
      continue;
    }
    out += s[i];
  }
  return out;
}

BOOL CDC::TextOut(int x, int y, LPCTSTR text, int count) {
  if (!text) return FALSE;
  // A negative count takes the text up to its terminator. Any other count is taken as given, so
  // the buffer must hold that many bytes.
  return TextOut(x, y, std::string(text, count < 0 ? std::strlen(text) : static_cast<size_t>(count)));
}

BOOL CDC::TextOut(int x, int y, const std::string& text) {
  return ExtTextOut(x, y, 0, nullptr, text, nullptr);
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, LPCRECT rect, const std::string& text, const int*) {
  DcState& s = *m_state;
  bool update = (s.textAlign & TA_UPDATECP) != 0;
  POINT anchor = update ? s.cur : POINT{x, y};
  POINT d = ToDevice(s, anchor);
  QFont font = orl::gui::DcFont(*this);
  QFontMetrics fm(font);
  QString qs = QString::fromStdString(text);
  int width = fm.horizontalAdvance(qs);
  int left = d.x;
  // TA_CENTER contains the TA_RIGHT bit, so the masked value has to be compared as a whole. With
  // d.x 100 and width 40, left becomes 60 for right, 80 for centre and 100 otherwise.
  switch (s.textAlign & TA_CENTER) {
    case TA_RIGHT: left = d.x - width; break;
    case TA_CENTER: left = d.x - width / 2; break;
    default: break;
  }
  int baseline;
  // Qt draws from the baseline, so the other alignments are converted to it. With d.y 50, ascent
  // 12 and descent 4, the baseline is 50, 46 for TA_BOTTOM or 62 for top.
  switch (s.textAlign & TA_BASELINE) {
    case TA_BASELINE: baseline = d.y; break;
    case TA_BOTTOM: baseline = d.y - fm.descent(); break;
    default: baseline = d.y + fm.ascent(); break;
  }
  QRect cell(left, baseline - fm.ascent(), width, fm.ascent() + fm.descent());
  QRect optRect;
  if (rect) optRect = DeviceRect(s, rect->left, rect->top, rect->right, rect->bottom);
  bool ok = WithPainter(*this, s, *m_target, false, [&](QPainter& p) {
    if ((options & ETO_CLIPPED) && rect) p.setClipRect(optRect, Qt::IntersectClip);
    if ((options & ETO_OPAQUE) && rect) p.fillRect(optRect, orl::gui::ToQColor(s.bkColor));
    // The backgrounds must be painted before the text, or they would cover it.
    if (s.bkMode == OPAQUE) p.fillRect(cell, orl::gui::ToQColor(s.bkColor));
    p.setFont(font);
    p.setPen(orl::gui::ToQColor(s.textColor));
    p.drawText(QPoint(left, baseline), qs);
  });
  if (update) {
    SIZE adv{width, 0};
    DPtoLP(&adv);
    int sign = ((s.textAlign & TA_CENTER) == TA_RIGHT) ? -1 : 1;
    // When the horizontal extents differ in sign, logical x grows to the left on the device, so
    // the step changes direction.
    if ((s.vExt.cx < 0) != (s.wExt.cx < 0)) sign = -sign;
    s.cur.x += sign * adv.cx;
  }
  return ok;
}

int CDC::DrawText(const std::string& text, LPRECT rect, UINT format) {
  if (!rect) return 0;
  DcState& s = *m_state;
  QRect d = DeviceRect(s, rect->left, rect->top, rect->right, rect->bottom);
  QFont font = orl::gui::DcFont(*this);
  QFontMetrics fm(font);
  QString qs = QString::fromStdString((format & DT_NOPREFIX) ? text : orl::gui::WithoutPrefixes(text));
  int flags = 0;
  flags |= (format & DT_CENTER) ? Qt::AlignHCenter : (format & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
  if (format & DT_SINGLELINE) {
    flags |= (format & DT_VCENTER) ? Qt::AlignVCenter : (format & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
    flags |= Qt::TextSingleLine;
  } else {
    flags |= Qt::AlignTop;
    if (format & DT_WORDBREAK) flags |= Qt::TextWordWrap;
  }
  if (format & DT_EXPANDTABS) flags |= Qt::TextExpandTabs;
  if (format & DT_NOCLIP) flags |= Qt::TextDontClip;  // a text wider than its rectangle runs past it
  if (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS)) {
    qs = fm.elidedText(qs, (format & DT_PATH_ELLIPSIS) ? Qt::ElideMiddle : Qt::ElideRight, d.width());
  }
  // When only calculating with an empty rectangle, a huge one takes its place, so that its width
  // does not force line breaks.
  QRect bound = fm.boundingRect(d.isEmpty() && (format & DT_CALCRECT) ? QRect(d.left(), d.top(), 1 << 20, 1 << 20) : d,
                                flags, qs);
  if (format & DT_CALCRECT) {
    // Only the size of the measured text is used, set against the rectangle's own corner; the
    // caller's left and top stay as they were.
    CRect out(d.left(), d.top(), d.left() + bound.width(), d.top() + bound.height());
    DPtoLP(&out);
    rect->right = out.right;
    rect->bottom = out.bottom;
    SIZE hs{0, bound.height()};
    DPtoLP(&hs);
    return hs.cy;
  }
  WithPainter(*this, s, *m_target, false, [&](QPainter& p) {
    if (!(format & DT_NOCLIP)) p.setClipRect(d, Qt::IntersectClip);
    if (s.bkMode == OPAQUE) p.fillRect(bound.intersected(d), orl::gui::ToQColor(s.bkColor));
    p.setFont(font);
    p.setPen(orl::gui::ToQColor(s.textColor));
    p.drawText(d, flags, qs);
  });
  SIZE hs{0, bound.height()};
  DPtoLP(&hs);
  return hs.cy;
}

CSize CDC::GetTextExtent(const std::string& text) const {
  QFontMetrics fm(orl::gui::DcFont(*this));
  SIZE sz{fm.horizontalAdvance(QString::fromStdString(text)), fm.height()};
  DPtoLP(&sz);
  return CSize(sz);
}
CSize CDC::GetTextExtent(LPCTSTR text, int count) const {
  if (!text) return CSize();
  return GetTextExtent(std::string(text, count < 0 ? std::strlen(text) : static_cast<size_t>(count)));
}

BOOL CDC::GetTextMetrics(TEXTMETRIC* tm) const {
  if (!tm) return FALSE;
  QFont f = orl::gui::DcFont(*this);
  QFontMetrics fm(f);
  auto lg = [&](int v) {
    SIZE sz{0, v};
    DPtoLP(&sz);
    return static_cast<LONG>(sz.cy);
  };
  auto lgx = [&](int v) {
    SIZE sz{v, 0};
    DPtoLP(&sz);
    return static_cast<LONG>(sz.cx);
  };
  *tm = TEXTMETRIC();
  tm->tmAscent = lg(fm.ascent());
  tm->tmDescent = lg(fm.descent());
  // Adds the converted parts instead of converting the sum, so rounding cannot make the height
  // differ from ascent plus descent.
  tm->tmHeight = tm->tmAscent + tm->tmDescent;
  tm->tmInternalLeading = std::max<LONG>(0, tm->tmHeight - lg(f.pixelSize()));
  tm->tmExternalLeading = lg(std::max(0, fm.leading()));
  int w52 = fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // Rounded average over 52 letters: w52 / 26 is twice the average, and adding 1 before halving
  // rounds it. A w52 of 400 gives 15, then 16 / 2 = 8.
  tm->tmAveCharWidth = lgx((w52 / 26 + 1) / 2);
  tm->tmMaxCharWidth = lgx(fm.maxWidth());
  tm->tmWeight = f.weight();
  tm->tmItalic = f.italic();
  tm->tmUnderlined = f.underline();
  tm->tmStruckOut = f.strikeOut();
  return TRUE;
}

int CDC::GetTextFace(int count, LPTSTR face) const {
  std::string name = m_state->font ? m_state->font->font.lfFaceName : "";
  if (face && count > 0) {
    // Copies at most count - 1 bytes; strncpy adds no terminator to a cut name, so the next line
    // writes it. The return value is the full length: "Arial" with count 5 stores "Aria" and
    // returns 5.
    std::strncpy(face, name.c_str(), static_cast<size_t>(count - 1));
    face[count - 1] = 0;
  }
  return static_cast<int>(name.size());
}
