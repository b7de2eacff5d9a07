#include "cmdsys/hinting/height_lines.h"

#include <cmath>
#include <set>

#include "cmdsys/hint_builders.h"
#include "stems/point_routines.h"
#include "stems/stem_utils.h"

namespace orl::cmdsys {

namespace {

namespace pf = stems::pf;
namespace zf = stems::zf;

// The points of each y-direction entry kind, as word offsets in an entry.
struct YKind {
  int kind;
  int words[2];
  int n;
};
constexpr YKind kYKinds[] = {
    {ABSHORIZLINE, {0, 0}, 1}, {RELLINEFOGL, {0, 0}, 1}, {RELHORIZLINE, {0, 1}, 2}, {HORCURVEXTR, {0, 0}, 1},
    {RELCURVFOGL, {0, 0}, 1},  {RELHORCURVE, {0, 1}, 2},  {RELHORPOINT, {0, 1}, 2},  {HORPEAK, {0, 0}, 1},
    {HORIZSERIF, {0, 1}, 2},   {HORCOUNTER, {0, 1}, 2},
};

// The FOGL index of the flagged y zone whose grid value is y, or -1.
int height_index(double y, const stems::StemParams& p, const ZiValuePairs& fogl) {
  const stems::StemZoneTable& z = p.y_zones;
  for (int32_t j = 0; j < z.count; ++j) {
    if (!(z.flags[j] & (zf::kTop | zf::kBottom))) continue;
    const int16_t v = stems::round_to_int(z.zones[j].grid);
    // An outline scaled to the body from another em (an imported TrueType
    // or OpenType font) has its heights a fraction of a unit off the whole
    // number: the edge is on the height when it rounds to it.
    if (!(std::fabs(y - v) <= 0.5)) continue;
    int index = -1;
    if (j < 4) {
      index = fogl_index_of_zone(j);
    } else {
      for (int k = 4; k < fogl.count && index < 0; ++k)
        if (fogl.first[static_cast<size_t>(k)] == v) index = k;
    }
    if (index >= 0 && index < fogl.count && static_cast<size_t>(index) < fogl.first.size() &&
        fogl.first[static_cast<size_t>(index)] == v)
      return index;
  }
  return -1;
}

}  // namespace

int hints_from_height_lines(const stems::StemOutline& o, const stems::StemParams& p, const ZiValuePairs& fogl,
                            ZiHintBlock& lists) {
  const stems::StemPointSet& pts = o.points;
  if (pts.count <= 1 || !pts.flags || !pts.x || !pts.y || !o.contours.contour_last) return 0;
  // Heights already named by an entry of the character.
  std::set<double> named;
  for (const YKind& k : kYKinds) {
    const ZiHintList& l = lists[static_cast<size_t>(k.kind - 1)];
    const int w = l.entry_size / 2;
    for (int e = 0; e < l.count; ++e)
      for (int i = 0; i < k.n; ++i) {
        const size_t at = static_cast<size_t>(e * w + k.words[i]);
        if (w <= k.words[i] || at >= l.entries.size()) continue;
        const int pt = l.entries[at];
        if (pt >= 0 && pt < pts.count) named.insert(pts.y[pt]);
      }
  }
  auto usable = [&](int32_t k) {
    const uint32_t f = pts.flags[k];
    return (f & pf::kHorizontalLine) && !(f & pf::kExtremum) && (!(f & pf::kExcluded) || (f & pf::kSerifEnd));
  };
  for (int32_t c = 0; c < o.contours.contour_count; ++c) {
    int32_t first = 0, last = 0;
    stems::contour_point_range(o.contours.contour_last, c, first, last);
    if (first < 0 || last >= pts.count || last - first < 2) continue;
    for (int32_t j = first; j < last; ++j) {
      const int32_t k = j + 1;
      if (j > 32767 || !usable(j) || !usable(k) || pts.y[j] != pts.y[k]) continue;
      if (!(std::fabs(pts.x[k] - pts.x[j]) > p.value_a)) continue;
      if (named.count(pts.y[j])) continue;
      const int index = height_index(pts.y[j], p, fogl);
      if (index < 0) continue;
      const int16_t entry[2] = {static_cast<int16_t>(j), static_cast<int16_t>(index)};
      if (int s = zi_hint_append(lists[RELLINEFOGL - 1], entry); s != 0) return s;
      named.insert(pts.y[j]);
    }
  }
  return 0;
}

}  // namespace orl::cmdsys
