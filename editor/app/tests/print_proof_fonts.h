// Small BE fonts of real glyphs for the metrics and printing tests: the
// first glyphs of a contour-check dump (Debian's fonts through fontTools),
// written through the record-file layer as the check tests write their
// fonts (character number = glyph index + 1), at a chosen body size; and
// the bytes of a character as the font gives it back, for comparisons.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "editor/app/tests/view_fixture.h"
#include "editor/app/window_protocol.h"
#include "fontfiles/record_font.h"
#include "outside/contourcheck/tests/real_fonts.h"
#include "platform/core/winmem.h"

namespace glimret::test {

// A BE font of the glyphs [first, first + count) of the dump `dump` with
// body size `body` (the dump's own when 0); its path ("" on failure).
inline std::string DumpFont(const char* dump, int first, int count, int body, const std::string& name) {
  const std::string path = ScratchDir() + "/" + name;
  if (fs::exists(path)) return path;
  const std::vector<contourcheck::test::Glyph> glyphs =
      contourcheck::test::load_dump(contourcheck::test::font_dump(dump));
  if (glyphs.size() < static_cast<std::size_t>(first + count)) return "";
  orl::rws::RecordFont f(44, 30000);
  if (f.create(path, dump, "be") != 0) return "";
  f.header()[60] = static_cast<std::int16_t>(body > 0 ? body : contourcheck::test::body_size(dump));
  if (f.save() != 0 || f.close() != 0 || f.open(path, false, true) != 0) return "";
  for (int i = first; i < first + count; ++i) {
    const contourcheck::test::Glyph& g = glyphs[static_cast<std::size_t>(i)];
    orl::rws::Character c;
    c.header[orl::rws::kSlotNumber] = static_cast<float>(g.number());
    float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    bool any = false;
    for (std::size_t k = 0; k < g.points.kinds.size(); ++k) {
      c.add(g.points.kinds[k], g.points.x[k], g.points.y[k]);
      if (g.points.kinds[k] < 0) continue;
      x0 = any ? std::min(x0, g.points.x[k]) : g.points.x[k];
      x1 = any ? std::max(x1, g.points.x[k]) : g.points.x[k];
      y0 = any ? std::min(y0, g.points.y[k]) : g.points.y[k];
      y1 = any ? std::max(y1, g.points.y[k]) : g.points.y[k];
      any = true;
    }
    // Metrics as a font has them: the origin at x = 0, 100 units after the
    // outline.
    const long lsb = std::lround(x0), black = std::lround(x1) - lsb;
    c.header[orl::rws::kSlotXMin] = static_cast<float>(lsb);
    c.header[orl::rws::kSlotXMax] = static_cast<float>(std::lround(x1));
    c.header[orl::rws::kSlotYMin] = static_cast<float>(std::lround(y0));
    c.header[orl::rws::kSlotYMax] = static_cast<float>(std::lround(y1));
    c.header[orl::rws::kSlotLsb] = static_cast<float>(lsb);
    c.header[orl::rws::kSlotBlack] = static_cast<float>(black);
    c.header[orl::rws::kSlotRsb] = 100.0f;
    c.header[orl::rws::kSlotAdvance] = static_cast<float>(lsb + black + 100);
    int n = g.number();
    if (f.be("NEW  ", &n, c, true) != 0) return "";
  }
  if (f.save() != 0 || f.close() != 0) return "";
  return path;
}

// The first 100 glyphs of DejaVu Sans (em 2048).
inline std::string DejaVu100() { return DumpFont("DejaVuSans", 0, 100, 0, "dejavu100.be"); }

// Everything a character holds: header, lines, contour table, points.
inline std::string CharBytes(const ZKCharData& ch) {
  std::string s(reinterpret_cast<const char*>(ch.m_header), sizeof ch.m_header);
  s.append(reinterpret_cast<const char*>(&ch.m_leftLine), sizeof ch.m_leftLine);
  s.append(reinterpret_cast<const char*>(&ch.m_rightLine), sizeof ch.m_rightLine);
  auto block = [&](HGLOBAL h, std::size_t bytes) {
    if (!h || bytes == 0) return;
    const void* p = GlobalLock(h);
    if (p) s.append(static_cast<const char*>(p), std::min(bytes, GlobalSize(h)));
    GlobalUnlock(h);
  };
  const std::size_t n = ch.PointCount();
  block(ch.m_hContours, static_cast<std::size_t>(ch.m_nContours) * sizeof(ContourEntry));
  block(ch.m_hKind, n * 2);
  block(ch.m_hX, n * 4);
  block(ch.m_hY, n * 4);
  return s;
}

// The bytes of character `number` as the font gives it back.
inline std::string FontCharBytes(BrennoFileAccessParam& rec, int number) {
  ZKCharData ch;
  if (ReadChar(rec, number, ch) != 0) return "<unreadable>";
  return CharBytes(ch);
}

}  // namespace glimret::test
