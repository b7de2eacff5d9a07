/*
 * Fills the width arrays of both directions by one of two routes: parsing a text file, or counting
 * how often the hint entries of the listed characters point at each entry of the font's width
 * table. Both routes first collect a list of widths in falling frequency, and fill_array then lays
 * that list out in the 16 slots. The two routes share no state, so either can run without the
 * other.
 */
#include "type1/gen/statistics.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <new>
#include <sstream>

#include "cmdsys/terminal.h"
#include "fontfiles/zi_file.h"

namespace orl::type1 {

namespace {

constexpr int kMaxWidths = 12;

std::int16_t round_half_away(double v) {
  return static_cast<std::int16_t>(v > 0 ? std::trunc(v + 0.5) : std::trunc(v - 0.5));
}

// Entries 1..count ascending, 13 the standard width, 14 and 15 the first two
// widths in frequency order (smaller first; 14 is 0 with one width).
void fill_array(const std::vector<std::int16_t>& by_frequency, std::int16_t standard, T1SnapArray& a) {
  std::vector<std::int16_t> w;
  // Zeros are skipped without using up one of the 12 places, so fields that take_widths could not
  // read drop out here.
  for (std::int16_t x : by_frequency)
    if (x != 0 && static_cast<int>(w.size()) < kMaxWidths) w.push_back(x);
  for (int k = 1; k <= 15; ++k) a[static_cast<std::size_t>(k)] = 0;
  a[0] = static_cast<std::int16_t>(w.size());
  if (!w.empty()) {
    // The list 84, 88, 80 gives a[0] = 3, a[1..3] = 80, 84, 88, a[14] = 84 and a[15] = 88; 84
    // alone gives a[14] = 0 and a[15] = 84.
    const std::int16_t first = w[0], second = w.size() > 1 ? w[1] : 0;
    a[14] = std::min(first, second);
    a[15] = std::max(first, second);
  }
  std::vector<std::int16_t> sorted = w;
  std::sort(sorted.begin(), sorted.end());
  for (std::size_t k = 0; k < sorted.size(); ++k) a[k + 1] = sorted[k];
  a[13] = standard;
}

// The widths of a line after its label: numbers each ended by a comma.
void take_widths(const std::string& rest, std::vector<std::int16_t>& out) {
  // Just the first 80 characters after the label count, and a number without a closing comma is
  // not taken: "84, 88" yields 84 alone.
  const std::string part = rest.substr(0, 80);
  std::size_t start = 0;
  for (std::size_t k = 0; k < part.size(); ++k) {
    if (part[k] != ',') continue;
    std::string field = part.substr(start, k - start);
    start = k + 1;
    std::istringstream s(field);
    long v = 0;
    if (s >> v) out.push_back(static_cast<std::int16_t>(std::clamp<long>(v, -32768, 32767)));
    else out.push_back(0);
  }
}

}  // namespace

int t1_read_statistics(const std::string& path, T1SnapArray& h, T1SnapArray& v) {
  try {
    std::ifstream in(path, std::ios::binary);
    if (!in) return 4380;
    for (int k = 1; k <= 13; ++k) h[static_cast<std::size_t>(k)] = v[static_cast<std::size_t>(k)] = 0;
    std::string label;
    long std_h = 0, std_v = 0;
    std::string line;
    // The two label lines.
    for (long* target : {&std_h, &std_v}) {
      if (!std::getline(in, line)) break;
      std::istringstream s(line);
      s >> label >> *target;
    }
    std::vector<std::int16_t> hw, vw;
    while (std::getline(in, line)) {
      std::istringstream s(line);
      std::string word;
      if (!(s >> word)) continue;
      const std::size_t at = line.find(word) + word.size();
      // The first five letters decide, so "hstem:" matches too, and further lines of the same
      // direction add to the same list.
      if (word.compare(0, 5, "hstem") == 0) take_widths(line.substr(at), hw);
      else if (word.compare(0, 5, "vstem") == 0) take_widths(line.substr(at), vw);
    }
    fill_array(hw, static_cast<std::int16_t>(std_h), h);
    fill_array(vw, static_cast<std::int16_t>(std_v), v);
    return 0;
  } catch (const std::bad_alloc&) {
    return 4332;
  }
}

void t1_stem_statistics(ZiFile& zi, const std::vector<std::int32_t>& numbers, float scale, T1SnapArray& h,
                        T1SnapArray& v) {
  const ZiValuePairs* widths = zi.pairs ? &zi.pairs->fort : nullptr;
  const int nw = widths ? std::max<int>(widths->count, 0) : 0;
  std::vector<int> hcount(static_cast<std::size_t>(nw)), vcount(static_cast<std::size_t>(nw));
  auto c = zi_char_new(1000, 10000);
  if (!c) return;
  for (std::int32_t number : numbers) {
    std::uint32_t code = static_cast<std::uint32_t>(number);
    if (number <= 0 || zi_char_access(1, zi, *c, code) != 0) continue;
    cmdsys::terminal_write("doing statistical evaluations on char " + std::to_string(number) + " ");
    if (!c->hints) continue;
    for (int kind : {RELHORIZLINE, RELHORCURVE, RELVERTLINE, RELVERTCURVE}) {
      const ZiHintList& l = (*c->hints)[static_cast<std::size_t>(kind - 1)];
      const std::size_t words = 3;
      // The stored count is held to the entries really present. Three words make an entry, and the
      // third is the index into the width table.
      const int count = std::clamp<int>(l.count, 0, static_cast<int>(l.entries.size() / words));
      auto& counts = (kind == RELHORIZLINE || kind == RELHORCURVE) ? hcount : vcount;
      for (int e = 0; e < count; ++e) {
        const int index = l.entries[static_cast<std::size_t>(e) * words + 2];
        if (index >= 0 && index < nw) ++counts[static_cast<std::size_t>(index)];
      }
    }
  }
  zi_char_free(*c);
  auto pick = [&](std::vector<int>& counts, T1SnapArray& a) {
    std::vector<std::int16_t> picks;
    while (static_cast<int>(picks.size()) < kMaxWidths) {
      // The largest remaining count wins and is then set to 0, which also brings the loop to its
      // end. Counts 4, 9, 9 give the order 1, 2, 0, because the strict comparison keeps the lower
      // index on a tie.
      int best = -1;
      for (int k = 0; k < nw; ++k)
        if (counts[static_cast<std::size_t>(k)] > 0 &&
            (best < 0 || counts[static_cast<std::size_t>(k)] > counts[static_cast<std::size_t>(best)]))
          best = k;
      if (best < 0) break;
      counts[static_cast<std::size_t>(best)] = 0;
      // A width of 1260 at scale 1000/15000 becomes 84. A width rejected below takes no place, so
      // the search goes on with the next count.
      const std::int16_t w = round_half_away(static_cast<double>(widths->first[best]) * scale);
      if (w >= 1000 || w == 0) continue;
      picks.push_back(w);
    }
    fill_array(picks, picks.empty() ? 0 : picks[0], a);
  };
  pick(hcount, h);
  pick(vcount, v);
}

}  // namespace orl::type1
