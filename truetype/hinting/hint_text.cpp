/*
 * Turns a character's hint lists into lines of high-level hinting commands: y anchors, y stem
 * links, x anchors, x stem links, then the two side bearings. glyph_hint_text reads the lists
 * through Entries and the outline through Glyph, chooses CVT numbers by glyph class, and appends
 * to a Text. build_glyph_hint_text pads the result and hands it to the glyph record. Stem lists
 * are sorted in place before they are read, so the character itself changes.
 */
#include "truetype/hinting/hint_text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "import/sfnt/sfnt_file.h"
#include "truetype/hinting/hint_analysis.h"

namespace orl::truetype {

namespace {

struct Text {
  std::string s;
  template <class... A>
  void line(const char* fmt, A... a) {
    char buf[96];
    const int n = std::snprintf(buf, sizeof buf, fmt, a...);
    if (n > 0) s.append(buf, static_cast<std::size_t>(n < static_cast<int>(sizeof buf) ? n : sizeof buf - 1));
  }
};

struct Glyph {
  ZiChar& ch;
  const ControlValueLists& cv;
  int cls;
  // Clamps the stated count to the shortest point array, so an index that passes valid() fits
  // code, x and y alike; the accessors below make no check of their own.
  int points() const {
    const int n = ch.points.count;
    const int cap = static_cast<int>(std::min({ch.points.code.size(), ch.points.x.size(), ch.points.y.size()}));
    return n < 0 ? 0 : (n > cap ? cap : n);
  }
  bool valid(int p) const { return p >= 0 && p < points(); }
  float x(int p) const { return ch.points.x[static_cast<std::size_t>(p)]; }
  float y(int p) const { return ch.points.y[static_cast<std::size_t>(p)]; }
  float coord(int dir, int p) const { return dir == 1 ? y(p) : x(p); }
  bool on_curve(int p) const { return ch.points.code[static_cast<std::size_t>(p)] != 14; }
  int tt(int p) const { return tt_point_number(ch, p); }
};

// A view of one hint list as rows of 16-bit words. It points into the list's own storage, so a
// list must be sorted before its view is taken.
struct Entries {
  const std::int16_t* data = nullptr;
  int count = 0, words = 0;
  int at(int e, int w) const { return data[e * words + w]; }
};
Entries entries(const ZiChar& ch, int kind) {
  Entries v;
  const ZiHintList& l = (*ch.hints)[static_cast<std::size_t>(kind - 1)];
  v.words = zi_hint_entry_size(kind) / 2;
  // An entry size that doesn't fit the kind gives an empty view. The count is also held to what is
  // stored: 10 words at 3 words per entry yield at most 3 entries.
  if (l.entry_size / 2 != v.words || l.count <= 0) return v;
  const long avail = static_cast<long>(l.entries.size()) / v.words;
  v.count = l.count < avail ? l.count : static_cast<int>(avail);
  v.data = l.entries.data();
  return v;
}

int height(const ControlValueLists& cv, int i) { return cv_heights(cv).first[static_cast<std::size_t>(i)]; }
int height_partner(const ControlValueLists& cv, int i) { return cv_heights(cv).second[static_cast<std::size_t>(i)]; }
int heights(const ControlValueLists& cv) {
  const ZiValuePairs& h = cv_heights(cv);
  return std::min<int>(h.count, static_cast<int>(std::min(h.first.size(), h.second.size())));
}
int stems(const ControlValueLists& cv) {
  const ZiValuePairs& s = cv_stems(cv);
  return std::min<int>(s.count, static_cast<int>(std::min(s.first.size(), s.second.size())));
}

// CVT of a height line: ABSHORIZLINE (fogl false) or RELLINEFOGL.
int height_cvt(const Glyph& g, float yv, bool fogl) {
  auto on = [&](int i) { return i < heights(g.cv) && static_cast<float>(height(g.cv, i)) == yv; };
  int first = -1, second = -1;
  switch (g.cls) {
    case 2: first = 2; second = 8; break;
    case 3: first = 6; second = 10; break;
    case 4: first = 4; second = 12; break;
    default: break;
  }
  // ABSHORIZLINE tries one slot: 8 for class 2, 12 for class 4, otherwise 10. If that height isn't
  // exactly yv, the result is -1 and the anchor is written without a CVT.
  if (!fogl) {
    const int base = g.cls == 2 ? 8 : g.cls == 4 ? 12 : 10;
    return on(base) ? base : -1;
  }
  if (first >= 0 && on(first)) return first;
  if (second >= 0 && on(second)) return second;
  for (int i = 0; i < heights(g.cv); ++i)
    if (on(i)) return i;
  return -1;
}

// Finds the height whose partner is zone z and returns the index after it: class 2 with slot 8
// naming z gives 9. Classes 2 to 4 try two slots and then give up with -1; other classes search
// the whole list.
int curve_zone_cvt(const Glyph& g, int z) {
  if (z < 0 || z >= heights(g.cv)) return -1;
  auto partner_is = [&](int i) { return i < heights(g.cv) && height_partner(g.cv, i) == z; };
  int a = -1, b = -1;
  switch (g.cls) {
    case 2: a = 2; b = 8; break;
    case 3: a = 6; b = 10; break;
    case 4: a = 4; b = 12; break;
    default: break;
  }
  if (a >= 0) {
    if (partner_is(a)) return a + 1;
    if (partner_is(b)) return b + 1;
    return -1;
  }
  for (int i = 0; i < heights(g.cv); ++i)
    if (partner_is(i)) return i + 1;
  return -1;
}

// Finds a slot whose partner is stem s and returns slot + 65. A RELHORIZLINE of class 2 tries 72
// (slot 7), then 73 (slot 8), then slots from 92 up, which give 157 and higher. On -1 links()
// writes a distance instead.
int stem_cvt(const Glyph& g, int kind, int s) {
  if (s < 0 || s >= stems(g.cv)) return -1;
  int col = g.cls == 2 ? 0 : g.cls == 3 ? 1 : g.cls == 4 ? 2 : 3;
  static const int kPreferred[4][4] = {
      {72, 85, 101, 114},  // RELHORIZLINE
      {74, 87, 103, 116},  // RELHORCURVE
      {68, 81, 97, 110},   // RELVERTLINE
      {70, 83, 99, 112}};  // RELVERTCURVE
  const int row = kind == RELHORIZLINE ? 0 : kind == RELHORCURVE ? 1 : kind == RELVERTLINE ? 2 : 3;
  auto partner = [&](int slot) {
    return slot < stems(g.cv) ? static_cast<int>(cv_stems(g.cv).second[static_cast<std::size_t>(slot)]) : -2;
  };
  const int first = kPreferred[row][col] - 65;
  if (partner(first) == s) return first + 65;
  if (partner(first + 1) == s) return first + 66;
  for (int slot = 92; slot < stems(g.cv); ++slot)
    if (partner(slot) == s) return slot + 65;
  return -1;
}

// Starts of further straight segments on p's line in a direction.
std::vector<int> same_line(const Glyph& g, int dir, int p) {
  std::vector<int> out;
  const ZiChar& ch = g.ch;
  int k = 0;
  while (k < ch.contours.count - 1 && ch.contours.last[static_cast<std::size_t>(k)] < p) ++k;
  if (ch.contours.count <= 0) return out;
  const int s = k == 0 ? 0 : ch.contours.last[static_cast<std::size_t>(k - 1)] + 1;
  const int e = ch.contours.last[static_cast<std::size_t>(k)];
  const float c = g.coord(dir, p);
  // The closing point e repeats s, so for p == e the segment starting at s is p's own and the scan
  // begins one later. Segments that begin or end at index p are skipped because the caller writes
  // p itself.
  for (int q = p == e ? s + 1 : s; q < e; ++q) {
    if (q == p || q + 1 == p) continue;
    if (g.on_curve(q) && g.on_curve(q + 1) && g.coord(dir, q) == c && g.coord(dir, q + 1) == c) out.push_back(q);
  }
  return out;
}

void sort_list(ZiChar& ch, int kind) { sort_stem_list((*ch.hints)[static_cast<std::size_t>(kind - 1)]); }

}  // namespace

std::string glyph_hint_text(const ControlValueLists& cv, ZiChar& ch, int cls) {
  Text t;
  if (!ch.hints || ch.points.count <= 0 || !tt_contours_valid(ch)) return {};
  Glyph g{ch, cv, cls};
  // The last index is a closing point without a number of its own, so the point before it has the
  // highest TrueType number. A single contour 0..4 gives 3 there, hence N = 4 and M = 5.
  const int n_phantom = g.tt(g.points() - 2 < 0 ? 0 : g.points() - 2) + 1;
  const int m_phantom = n_phantom + 1;
  auto y_anchor = [&](int p, int cvt) {
    if (cvt >= 0) t.line("YAnchor(%d,%d)\r", g.tt(p), cvt);
    else t.line("YAnchor(%d)\r", g.tt(p));
  };
  // 1. y anchors.
  for (int kind : {ABSHORIZLINE, RELLINEFOGL}) {
    const Entries v = entries(ch, kind);
    for (int e = 0; e < v.count; ++e) {
      const int p = v.at(e, 0);
      if (!g.valid(p)) continue;
      const int cvt = height_cvt(g, g.y(p), kind == RELLINEFOGL);
      y_anchor(p, cvt);
      for (int q : same_line(g, 1, p)) y_anchor(q, cvt);
    }
  }
  {
    const Entries v = entries(ch, HORCURVEXTR);
    for (int e = 0; e < v.count; ++e)
      if (g.valid(v.at(e, 0))) y_anchor(v.at(e, 0), -1);
  }
  {
    const Entries v = entries(ch, RELCURVFOGL);
    for (int e = 0; e < v.count; ++e)
      if (g.valid(v.at(e, 0))) y_anchor(v.at(e, 0), curve_zone_cvt(g, v.at(e, 1)));
  }
  // Links and distances of a stem list, with or without same-line points.
  auto links = [&](int kind, int dir, bool with_same_line) {
    // Sorting puts the entry that moves a point ahead of those measured from it, so a parent is
    // written before its children.
    sort_list(ch, kind);
    const Entries v = entries(ch, kind);
    const char* link = dir == 1 ? "YLink(%d,%d,%d,>=)\r" : "XLink(%d,%d,%d,>=)\r";
    const char* dist = dir == 1 ? "YDist(%d,%d,>=)\r" : "XDist(%d,%d,>=)\r";
    for (int e = 0; e < v.count; ++e) {
      const int m = v.at(e, 0), r = v.at(e, 1);
      if (!g.valid(m) || !g.valid(r)) continue;
      const int cvt = stem_cvt(g, kind, v.at(e, 2));
      auto one = [&](int child) {
        if (cvt >= 0) t.line(link, g.tt(r), g.tt(child), cvt);
        else t.line(dist, g.tt(r), g.tt(child));
      };
      one(m);
      if (with_same_line)
        for (int q : same_line(g, dir, m)) one(q);
    }
  };
  // 2. y links.
  links(RELHORIZLINE, 1, true);
  links(RELHORCURVE, 1, false);
  // 3. x extremes of the vertical stems.
  int left = -1, right = -1;
  // These tell whether the extreme is the reference side of its stem. A first stem that moves x =
  // 50 from x = 120 gives left_ref false and right_ref true.
  bool left_ref = false, right_ref = false;
  for (int kind : {RELVERTLINE, RELVERTCURVE}) {
    sort_list(ch, kind);
    const Entries v = entries(ch, kind);
    for (int e = 0; e < v.count; ++e) {
      const int m = v.at(e, 0), r = v.at(e, 1);
      if (!g.valid(m) || !g.valid(r)) continue;
      if (left < 0) {
        if (g.x(m) < g.x(r)) { left = m; left_ref = false; right = r; right_ref = true; }
        else if (g.x(m) > g.x(r)) { left = r; left_ref = true; right = m; right_ref = false; }
        else { left = right = r; left_ref = right_ref = true; }
        continue;
      }
      for (int q : {m, r}) {
        if (g.x(q) < g.x(left)) { left = q; left_ref = q == r; }
        if (g.x(q) > g.x(right)) { right = q; right_ref = q == r; }
      }
    }
  }
  // With no usable stem, or one point serving as both extremes, the whole outline supplies them.
  // They then count as references, to be placed from the phantom points.
  if (left < 0 || left == right) {
    left = right = 0;
    for (int p = 1; p < g.points(); ++p) {
      if (g.x(p) < g.x(left)) left = p;
      if (g.x(p) > g.x(right)) right = p;
    }
    left_ref = right_ref = true;
  }
  // 4. x anchors.
  bool from_n = false, from_m = false;
  for (int kind : {ABSVERTLINE, VERTCURVEXTR}) {
    const Entries v = entries(ch, kind);
    for (int e = 0; e < v.count; ++e) {
      const int p = v.at(e, 0);
      if (!g.valid(p)) continue;
      // A point level with a reference extreme is placed from N or M, otherwise it gets a plain
      // anchor. Only the hinted point itself sets from_n or from_m; a neighbour on its line
      // doesn't suppress the side bearing in step 6.
      auto one = [&](int q, bool own) {
        if (left_ref && g.x(q) == g.x(left)) {
          t.line("XDist(%d,%d)\r", n_phantom, g.tt(q));
          if (own) from_n = true;
        } else if (right_ref && g.x(q) == g.x(right)) {
          t.line("XDist(%d,%d)\r", m_phantom, g.tt(q));
          if (own) from_m = true;
        } else {
          t.line("XAnchor(%d)\r", g.tt(q));
        }
      };
      one(p, true);
      if (kind == ABSVERTLINE)
        for (int q : same_line(g, 0, p)) one(q, false);
    }
  }
  // 5. x links.
  links(RELVERTLINE, 0, true);
  links(RELVERTCURVE, 0, false);
  // 6. Side bearings.
  if (!from_n) {
    if (left_ref) t.line("XDist(%d,%d)\r", n_phantom, g.tt(left));
    else t.line("XDist(%d,%d)\r", g.tt(left), n_phantom);
  }
  if (!from_m) {
    if (right_ref) t.line("XDist(%d,%d)\r", m_phantom, g.tt(right));
    else t.line("XDist(%d,%d)\r", g.tt(right), m_phantom);
  }
  if (!t.s.empty()) t.s += "Smooth()\r";
  return t.s;
}

int build_glyph_hint_text(const ControlValueLists& cv, ZiChar& ch, GlyphRecord& record) try {
  if (!ch.hints || ch.points.count <= 0) return 0;
  record.instruction_size = 0;
  record.stack_need = 0;
  // Built before the old text is freed, so if memory runs out here the record keeps its former
  // text, with both sizes already 0.
  std::string s = glyph_hint_text(cv, ch, record.char_class);
  std::free(record.talk);
  record.talk = nullptr;
  record.talk_length = 0;
  if (s.empty()) return 0;
  if (s.size() % 2) s += '\r';
  // Allocated with malloc to match the std::free above. No terminator is stored, so talk_length
  // alone bounds the text.
  char* buf = static_cast<char*>(std::malloc(s.size()));
  if (!buf) return kTtNoMemory;
  std::memcpy(buf, s.data(), s.size());
  record.talk = buf;
  record.talk_length = static_cast<std::int32_t>(s.size());
  return 0;
} catch (const std::bad_alloc&) {
  return kTtNoMemory;
}

}  // namespace orl::truetype
