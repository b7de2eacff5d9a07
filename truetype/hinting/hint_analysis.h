// Analysis of a TrueType character's hint lists before its glyph program is
// built: marks on the outline points, and per direction (0 x, 1 y) the
// edges, the points that follow them, serifs, curve stems and zone points.
//
//   mark_hint_points(ch);
//   HintAnalysis a = analyse_direction(ch, 1, cv);   // the ten collectors in order
//   ... emit from a.zone_edges, a.anchored, a.linked, ...
//   clear_hint_marks(ch);
//
// The character is a quadratic TrueType ZiChar: contour k holds the point
// indexes s_k .. e_k (e_k = contours.last[k], a closing point repeating
// s_k). Hint lists hold point indexes; every list built here holds
// TrueType point numbers (closing points left out). Coordinates are
// compared exactly. Height (zone) indexes select the height list of the
// ControlValueLists (the edge search names only the first 126, which have
// twilight points), stem indexes its stem list; the CVT index of stem s is
// s + number of heights. Hint entries naming a point outside the outline,
// or a zone or stem outside the lists, are skipped. An edge reference to a
// zone is the complement (~z) of the zone index.
//
// The analysis reports nothing but a linked edge whose reference lies on no
// edge (">>> ERROR: absolute reference stem not found !" on standard
// error). sort_stem_list and collect_zone_edges change the character's own
// lists and marks, as the later passes expect.
#pragma once

#include <cstdint>
#include <vector>

#include "fontfiles/zi_char.h"
#include "truetype/hinting/control_values.h"

namespace orl::truetype {

enum PointMark : std::uint16_t {
  XExtremum = 0x0010,
  YExtremum = 0x0020,
  VertPeakPoint = 0x0040,
  HorPeakPoint = 0x0080,
  SerifSecond = 0x0100,
  SerifFirst = 0x0200,
  CurveStemPoint = 0x0400,
  CurveZonePoint = 0x0800,
  BeforeSmooth = 0x1000,
  AfterSmooth = 0x2000,
  Smooth = 0x4000,
  InSerif = 0x8000,
};

// True when the contour table describes the points: ends ascending, each
// contour at least one point, the last end inside the point arrays.
bool tt_contours_valid(const ZiChar& ch);

int tt_point_number(const ZiChar& ch, int index);
int zi_point_index(const ZiChar& ch, int tt_number);

void mark_hint_points(ZiChar& ch);
void clear_hint_marks(ZiChar& ch);
int is_edge_candidate(const ZiChar& ch, int dir, int index, float coord);

// 0 after a topological sort of a stem list (kinds 4, 5, 9, 10, 11, 12):
// every entry after the entry whose moved point is its reference point,
// the list order kept otherwise, a cycle broken at its first entry. 1 for
// any other kind (the list is untouched).
int sort_stem_list(ZiHintList& list);

// Heights that have twilight points (the plain font program's limit).
constexpr int kMaxTwilightZones = 126;

struct ZoneEdge { int point, edge, zone; };
struct AnchoredEdge { int point, edge; };
struct LinkedEdge { int point, round, edge, ref, cvt; };
struct RefPoint { int point, ref, cls; };
struct BetweenPoint { int point, lower, upper, cls; };
struct SerifPair { int moved, ref; };
struct FreePoint { int point, cls; };
struct ZonePoint { int point, zone; };
struct CurveStem { int moved, round, ref, cvt; };

struct HintAnalysis {
  std::vector<ZoneEdge> zone_edges;
  std::vector<AnchoredEdge> anchored;
  std::vector<LinkedEdge> linked;
  std::vector<RefPoint> below, above;
  std::vector<BetweenPoint> between;
  std::vector<SerifPair> serifs;
  std::vector<FreePoint> free_points;
  std::vector<ZonePoint> zone_points;
  std::vector<CurveStem> curve_stems;
  int next_edge = 0;  // the EdgeNumber counter of the direction
};

// One edge found by the edge search: a TrueType point, its coordinate and
// its reference (an EdgeNumber, or ~zone).
struct EdgeHit {
  bool found = false;
  int point = -1;
  float coord = 0;
  int ref = 0;
};

// The collectors, in the order the glyph program runs them. Each returns
// the length of its own list.
int collect_zone_edges(ZiChar& ch, int dir, const ControlValueLists& cv, HintAnalysis& a);
int collect_anchored_edges(ZiChar& ch, int dir, HintAnalysis& a);
int collect_linked_edges(ZiChar& ch, int dir, const ControlValueLists& cv, HintAnalysis& a);
int collect_points_below(const ZiChar& ch, int dir, const ControlValueLists& cv, HintAnalysis& a);
int collect_points_above(const ZiChar& ch, int dir, const ControlValueLists& cv, HintAnalysis& a);
int collect_points_between(const ZiChar& ch, int dir, const ControlValueLists& cv, HintAnalysis& a);
int collect_serifs(const ZiChar& ch, int dir, HintAnalysis& a);
int collect_free_points(const ZiChar& ch, int dir, const ControlValueLists& cv, HintAnalysis& a);
int collect_curve_zone_points(const ZiChar& ch, int dir, const ControlValueLists& cv, HintAnalysis& a);
int collect_curve_stems(ZiChar& ch, int dir, const ControlValueLists& cv, HintAnalysis& a);

EdgeHit find_lowest_edge(const ZiChar& ch, int dir, const ControlValueLists& cv, const HintAnalysis& a);
EdgeHit find_highest_edge(const ZiChar& ch, int dir, const ControlValueLists& cv, const HintAnalysis& a);
EdgeHit find_next_edge(const ZiChar& ch, int dir, const ControlValueLists& cv, const HintAnalysis& a, float coord);

// The control value index of stem index s: s + heights, or -1.
int stem_cvt_index(const ControlValueLists& cv, int s);

// Point class in a direction: 1 extremum, 2 peak, else 0.
int point_class(const ZiChar& ch, int dir, int index);
bool is_significant(const ZiChar& ch, int dir, int index);

}  // namespace orl::truetype
