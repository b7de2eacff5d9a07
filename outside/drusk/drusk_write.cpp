// The SC writer and the BE to SC tool's conversion.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "fontfiles/char_access.h"
#include "fontfiles/char_record.h"
#include "fontfiles/font_header.h"
#include "fontfiles/fortran_style.h"
#include "fontfiles/record_file.h"
#include "fontfiles/rws_status.h"
#include "memory/haspin/haspin.h"
#include "outside/drusk/drusk.h"
#include "outside/zeprin/zeprin.h"

namespace drusk {

namespace {

// Runs one file operation: here 2 creates, 3 saves and 5 closes. The same buffer and mode must
// accompany the unit from create to close.
int File(int op, int unit, const std::string& path, std::vector<std::int16_t>& buffer, char& mode) {
  int st = 0, cap = static_cast<int>(buffer.size());
  rws_file(&op, &unit, path.c_str(), buffer.data(), &cap, &mode, &st, static_cast<int>(path.size()), 1);
  return st;
}

// The range is symmetric: -32768 is refused although 16 bits could hold it.
bool Fits(long v) { return v >= -32767 && v <= 32767; }

}  // namespace

// Creates the file, adds the glyphs one by one and saves at the end. A glyph that breaks a limit
// is left out and reported through the status, while the remaining ones are still written.
int WriteSCFont(const std::string& path, const std::string& name, int body, const std::vector<Glyph>& glyphs,
                int unit) {
  std::vector<std::int16_t> buffer(1 << 21, 0);
  char mode = ' ';
  int st = File(2, unit, path, buffer, mode);
  if (st != 0) return st;
  rws_init_header(buffer.data(), name.c_str(), "SC", static_cast<int>(name.size()), 2);
  buffer[60] = static_cast<std::int16_t>(body);
  int result = 0;
  for (const Glyph& g : glyphs) {
    long points = 0;
    long x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    bool ok = Fits(g.lsb) && Fits(g.rsb) && Fits(g.advance) && g.contours.size() <= SCCharData::kMaxContours;
    for (const auto& c : g.contours)
      for (auto [x, y] : c) {
        // The first point seeds the extrema; starting from 0 would pull the minimum of a glyph
        // lying wholly right of the origin down to 0. A glyph without points keeps zeros.
        if (points == 0) x0 = x1 = x, y0 = y1 = y;
        x0 = std::min<long>(x0, x), x1 = std::max<long>(x1, x), y0 = std::min<long>(y0, y), y1 = std::max<long>(y1, y);
        ok = ok && Fits(x) && Fits(y);
        ++points;
      }
    if (!ok || points > SCCharData::kMaxPoints) {
      result = 17;
      continue;
    }
    // Lengths in words, each including the two words that hold it: a rectangle and a triangle give
    // D = 2 + 12 = 14 and P = 2 + 14 = 16. Drusk_GetChar derives its counts back from these.
    const long D = 2 + 6 * static_cast<long>(g.contours.size()), P = 2 + 2 * points;
    std::vector<std::int16_t> dir(static_cast<std::size_t>(D), 0), area(static_cast<std::size_t>(P), 0);
    auto put = [](std::int16_t* w, long v) {
      const orl::ftn::BlockWord bw = orl::ftn::to_block_word(v);
      w[0] = static_cast<std::int16_t>(bw.block);
      w[1] = static_cast<std::int16_t>(bw.word);
    };
    put(dir.data(), D);
    put(area.data(), P);
    long at = 0;
    for (std::size_t c = 0; c < g.contours.size(); ++c) {
      std::int16_t* e = dir.data() + 2 + 6 * c;
      // With four points already stored, the next contour starts at position 2 * 5 + 1 = 11. Entry
      // words 3 and 4 stay zero from the vector's construction.
      put(e, 2 * (at + 1) + 1);  // data position 2f + 1 of its first point f (1-based)
      e[2] = 0;
      e[5] = static_cast<std::int16_t>(g.contours[c].size());
      for (auto [x, y] : g.contours[c]) {
        area[static_cast<std::size_t>(2 + 2 * at)] = static_cast<std::int16_t>(x);
        area[static_cast<std::size_t>(3 + 2 * at)] = static_cast<std::int16_t>(y);
        ++at;
      }
    }
    float h[orl::rws::kCharHeaderSlots] = {};
    // The record's total length covers header, directory and point area, and is split over the
    // first two slots.
    const long L = orl::rws::kCharHeaderSlots + D + P;
    const orl::ftn::BlockWord lw = orl::ftn::to_block_word(L);
    h[0] = static_cast<float>(lw.block);
    h[1] = static_cast<float>(lw.word);
    h[orl::rws::kSlotM] = 3;
    h[orl::rws::kSlotNumber] = static_cast<float>(g.number);
    h[orl::rws::kSlotPartB] = 12;
    h[orl::rws::kSlotPoints] = static_cast<float>(points);
    h[orl::rws::kSlotAdvance] = static_cast<float>(g.advance);
    h[orl::rws::kSlotLsb] = static_cast<float>(g.lsb);
    // Points from x = 10 to x = 200 give a black width of 190, whatever the bearings and advance
    // say.
    h[orl::rws::kSlotBlack] = static_cast<float>(x1 - x0);
    h[orl::rws::kSlotRsb] = static_cast<float>(g.rsb);
    h[orl::rws::kSlotXMin] = static_cast<float>(x0);
    h[orl::rws::kSlotXMax] = static_cast<float>(x1);
    h[orl::rws::kSlotYMin] = static_cast<float>(y0);
    h[orl::rws::kSlotYMax] = static_cast<float>(y1);
    h[orl::rws::kSlotScale] = 1;
    int n = g.number, dcap = static_cast<int>(D), pcap = static_cast<int>(P), cap = static_cast<int>(buffer.size());
    int s = 0;
    rws_char("NEW  ", &unit, &n, &mode, buffer.data(), &cap, h, dir.data(), &dcap, area.data(), &pcap, &s, 5, 1);
    if (s != 0) {
      result = s;
      // Status 19 costs only this glyph and the loop goes on.
      if (s != 19) break;  // a write error ends the font
    }
  }
  // After any other status nothing is saved, only closed, so an existing font at the path is not
  // replaced by a partial one.
  if (result == 0 || result == 17 || result == 19) {
    const int saved = File(3, unit, "", buffer, mode);
    if (saved != 0) result = saved;
  }
  // The close runs on both paths and its status is dropped, so that it cannot hide the earlier
  // result.
  File(5, unit, "", buffer, mode);
  return result;
}

int SCFromBE(const std::string& bePath, const std::string& scPath, int steps, int unit, int* count) {
  if (count) *count = 0;
  // At least one step, because the step count divides below; one step replaces a cubic by its
  // chord.
  steps = std::clamp(steps, 1, 64);
  BrennoFileAccessParam acc;
  acc.m_nFileKind = 2;
  std::strncpy(acc.m_szFilePath, bePath.c_str(), sizeof acc.m_szFilePath - 1);
  // The BE font gets the neighbouring unit, leaving `unit` itself to the writer.
  acc.m_nUnit = unit + 1;
  acc.m_nFlag = 4;
  std::memcpy(acc.m_szMode, "read ", 5);
  if (!acc.AllocIOBuffer()) return 17;
  std::uint16_t header[72] = {};
  if (int st = Zeprin_OpenFont(&acc, header); st != 0) return st;
  // Without its index the font's characters are unknown: that is a failure,
  // never an empty SC font reported as done.
  HGLOBAL index = nullptr;
  if (int st = Zeprin_GetRecIndex(&acc, header, &index); st != 0 || index == nullptr) {
    if (index != nullptr) FreeHandle(&index);
    Zeprin_CloseFont(&acc);
    return st != 0 ? st : orl::rws::kReadError;
  }
  std::vector<int> numbers;
  {
    const auto* e = static_cast<const std::uint16_t*>(GlobalLock(index));
    // Trusts neither figure alone: the header's count is limited by the six-byte entries the block
    // really holds.
    const std::size_t n = std::min<std::size_t>(header[58], GlobalSize(index) / 6);
    // The numbers are copied out so that the index can be freed before the characters are read.
    for (std::size_t k = 0; k < n; ++k) numbers.push_back(e[3 * k]);
    GlobalUnlock(index);
    FreeHandle(&index);
  }
  std::vector<Glyph> glyphs;
  int unread = 0;  // the first status of a character that could not be read
  for (int number : numbers) {
    ZKCharData ch;
    if (int st = Zeprin_GetCharKXY(&acc, number, &ch); st != 0) {
      if (unread == 0) unread = st;
      continue;
    }
    Glyph g;
    g.number = number;
    g.lsb = ch.SignedWord(ZKCharData::kLeftSideBearing);
    g.rsb = ch.SignedWord(ZKCharData::kRightSideBearing);
    g.advance = ch.SignedWord(ZKCharData::kAdvanceWidth);
    HandleClass kh(ch.m_hKind, 1), xh(ch.m_hX, 1), yh(ch.m_hY, 1), th(ch.m_hContours, 1);
    const auto* kinds = static_cast<const std::int16_t*>(kh.Lock());
    const auto* x = static_cast<const float*>(xh.Lock());
    const auto* y = static_cast<const float*>(yh.Lock());
    const auto* table = static_cast<const ContourEntry*>(th.Lock());
    const long n = ch.PointCount();
    // Without usable blocks the glyph is still passed on with its number and metrics, just without
    // contours.
    if (kinds != nullptr && x != nullptr && y != nullptr && table != nullptr) {
      long first = 0;
      for (int c = 0; c < ch.m_nContours; ++c) {
        const long cnt = table[c].points;
        // A table entry reaching past the character's points ends the outline here; the contours
        // already taken stay.
        if (first + cnt > n) break;
        std::vector<std::pair<int, int>> poly;
        auto add = [&](double px, double py) {
          const std::pair<int, int> q{static_cast<int>(std::lround(px)), static_cast<int>(std::lround(py))};
          // Short curve pieces often round to the same unit, so consecutive equal points are
          // stored once.
          if (poly.empty() || poly.back() != q) poly.push_back(q);
        };
        // BE sections: an anchor, then a line to the next anchor or a cubic
        // through two code-14 controls to the anchor after them. A contour
        // ends with a copy of its start point.
        for (long i = first; i < first + cnt; ++i) {
          // Needs an anchor before the controls, at i - 1, and the end anchor at i + 2 inside the
          // same contour; otherwise the point is added as a plain corner.
          if (i > first && kinds[i] == 14 && i + 2 < first + cnt && kinds[i + 1] == 14) {
            const double x0 = x[i - 1], y0 = y[i - 1];
            // Starts at 1 because the start anchor is already in the polygon; the last step has t
            // = 1 and lands on the end anchor. With x values 0, 0, 100, 100 and two steps the
            // points are 50 and 100.
            for (int s = 1; s <= steps; ++s) {
              const double t = double(s) / steps, u = 1 - t;
              add(u * u * u * x0 + 3 * u * u * t * x[i] + 3 * u * t * t * x[i + 1] + t * t * t * x[i + 2],
                  u * u * u * y0 + 3 * u * u * t * y[i] + 3 * u * t * t * y[i + 1] + t * t * t * y[i + 2]);
            }
            // Together with the loop's own increment this moves past the end anchor, which the
            // last step has added.
            i += 2;
            continue;
          }
          add(x[i], y[i]);
        }
        // The closing copy of the start is dropped; a contour that shrinks to one point is then
        // left out altogether.
        if (poly.size() > 1 && poly.front() == poly.back()) poly.pop_back();
        if (poly.size() >= 2) g.contours.push_back(std::move(poly));
        first += cnt;
      }
    }
    glyphs.push_back(std::move(g));
  }
  Zeprin_CloseFont(&acc);
  // Characters that could not be read leave nothing to write: the read's
  // status, and the SC font is not made.
  if (glyphs.empty() && unread != 0) return unread;
  const int st = WriteSCFont(scPath, "SC", header[60], glyphs, unit);
  if (count && (st == 0 || st == 17)) *count = static_cast<int>(glyphs.size());
  // A writer failure outranks an unreadable character, whose status is returned only when the
  // writing went well.
  return st != 0 ? st : unread;
}

}  // namespace drusk
