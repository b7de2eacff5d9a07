// Records of the stem and serif recognition.
//
// Every routine of the stem library works on these few records: the character
// as a StemOutline of double-precision points with a 32-bit flag word per
// point, the run parameters in StemParams, value and line lists, stem candidate
// lists (StemList of StemEntry), the counts of classified points, the six
// per-point work arrays (PointWork) and three process-wide values.
//
// The records are plain structures with owned arrays. Arrays are obtained and
// released through stem_memory.h; whoever allocates a record's arrays frees
// them with the record's release routine (work_records.h, stem_lists.h,
// job_setup.h). An absent array is nullptr. Indexes inside all records are
// 0-based point, contour and entry numbers; coordinates are in the units of the
// run (15000 units per em in the stem check, the job's em in the hinting
// programs). No code may rely on the order of the fields.
//
// Process-wide state: stem_option_word and the two width settings beside it.
// One user at a time; nothing here is thread-safe.
#pragma once

#include <cstdint>

namespace orl::stems {

// ---------------------------------------------------------------------------
// Status codes of the stem library (16-bit).
enum StemStatus : int16_t {
  kStemOk = 0,
  kStemNoMemory = 1004,
  kStemNoResult = 1007,
  kStemBadPointCode = 1012,
  kStemGroupsJoined = 2010,   // a grouping joined neighbouring value steps
  kStemSerifMarks = 2011,     // serif marks out of order
  kStemPointIndex = 2012,     // point index above 8191
  kStemTurnsLeft = 2021,      // start tangent counter-clockwise of the chord
  kStemTurnsRight = 2022,
  kStemTangentRotated = 2023,
  kStemTangentKept = 2024,
};

// ---------------------------------------------------------------------------
// StemPointFlags: one 32-bit word per point.
namespace pf {
constexpr uint32_t kVerticalLine = 0x1;
constexpr uint32_t kHorizontalLine = 0x2;
constexpr uint32_t kDiagonalLine = 0x4;
constexpr uint32_t kXMin = 0x8;
constexpr uint32_t kXMax = 0x10;
constexpr uint32_t kYMin = 0x20;
constexpr uint32_t kYMax = 0x40;
constexpr uint32_t kXExtremum = kXMin | kXMax;
constexpr uint32_t kYExtremum = kYMin | kYMax;
constexpr uint32_t kExtremum = kXExtremum | kYExtremum;
constexpr uint32_t kStart = 0x80;     // point code 12
constexpr uint32_t kCorner = 0x100;   // 13
constexpr uint32_t kCurve = 0x200;    // 14
constexpr uint32_t kTangent = 0x400;  // 15
constexpr uint32_t kKindBits = 0x780;
constexpr uint32_t kSerifStart = 0x800;
constexpr uint32_t kSerifEnd = 0x1000;
constexpr uint32_t kExcluded = 0x2000;
constexpr uint32_t kXPeak = 0x4000;
constexpr uint32_t kYPeak = 0x8000;
constexpr uint32_t kLinked = 0x10000;
constexpr uint32_t kNoHint = 0x20000;
constexpr uint32_t kMatchedX = 0x40000;
constexpr uint32_t kMatchedY = 0x80000;
constexpr uint32_t kZoneTied = 0x100000;
constexpr uint32_t kVerticalCounter = 0x200000;
constexpr uint32_t kConcave = 0x400000;
constexpr uint32_t kWeakPair = 0x1000000;
constexpr uint32_t kCounterPartner = 0x2000000;
constexpr uint32_t kInflection = 0x4000000;
constexpr uint32_t kConvex = 0x8000000;
constexpr uint32_t kInkMinusX = 0x10000000;
constexpr uint32_t kInkPlusX = 0x20000000;
constexpr uint32_t kInkAbove = 0x40000000;
constexpr uint32_t kInkBelow = 0x80000000;
constexpr uint32_t kInkBits = 0xF0000000;
}  // namespace pf

// The point code read back from a flag word: 12, 13, 14 or 15 in that order of
// precedence, 0 when none of the kind bits is set.
inline int16_t point_code_of(uint32_t flags) {
  if (flags & pf::kStart) return 12;
  if (flags & pf::kCorner) return 13;
  if (flags & pf::kCurve) return 14;
  if (flags & pf::kTangent) return 15;
  return 0;
}

// A zone reference as stored in a point's link: 0xFFFF minus the zone index.
constexpr int32_t zone_reference(int32_t zone) { return 0xFFFF - zone; }

// Contour flags.
namespace cf {
constexpr int16_t kHole = 1;
constexpr int16_t kFilled = 2;
constexpr int16_t kNegative = 4;  // orientation -1
constexpr int16_t kPositive = 8;  // orientation +1
constexpr int16_t kOpen = 0x10;   // orientation 0
}  // namespace cf

// ---------------------------------------------------------------------------
// The points of a StemOutline.
struct StemPointSet {
  int32_t count = 0;          // number of points in the arrays
  int32_t capacity = 0;       // entries the arrays hold (grows by 50 on insertion)
  uint32_t* flags = nullptr;  // StemPointFlags
  int32_t* linked = nullptr;  // linked point, or zone reference 0xFFFF - zone
  double* x = nullptr;
  double* y = nullptr;
  int32_t second_count = 0;   // entries of `second` (the point count)
  int32_t* second = nullptr;  // one further word a point (point link), zero when loaded
};

// The contours and contour groups of a StemOutline. The points of contour c run
// from contour_last[c-1] + 1 (0 for c = 0) to contour_last[c]; a closed contour
// repeats its first point as its last point. Groups are delimited the same way
// by group_last.
struct StemContourSet {
  int32_t group_count = 0;
  int32_t* group_last = nullptr;
  int32_t contour_count = 0;
  int32_t* contour_last = nullptr;
  int16_t* contour_flags = nullptr;  // cf:: bits
  int16_t* nesting = nullptr;        // contours that enclose it
  int16_t* reserved = nullptr;       // carried through to the contour directory
};

// A hint index list: per contour group one count item, then stem items (point
// index in the low 13 bits, 0x4000 first edge, 0x2000 second edge, 0x8000 when
// a reference item follows) and reference items.
struct HintIndexList {
  int32_t count = 0;
  int32_t capacity = 0;
  int16_t* items = nullptr;
};

// One character.
struct StemOutline {
  int32_t char_number = 0;
  int16_t header_word = 0;     // carried through from the character header
  int16_t scale_divisor = 0;   // carried through from the character header
  int32_t point_count = 0;     // negated by the recognition entry to request serifs
  double set_width = 0, left_side_bearing = 0, extent = 0, right_side_bearing = 0;
  double x_min = 0, x_max = 0, y_min = 0, y_max = 0;
  StemContourSet contours;
  StemPointSet points;
  int16_t empty_group_count = 0;
  HintIndexList vertical_hints;
  HintIndexList horizontal_hints;
};

// ---------------------------------------------------------------------------
// Parameters of one run.
struct StemZone {
  double value = 0;
  double grid = 0;  // value rounded to whole y grid steps
};

struct StemZoneTable {
  int32_t capacity = 0;
  int32_t count = 0;
  StemZone* zones = nullptr;
  int16_t* flags = nullptr;  // 1 top zone, 2 bottom zone
};

namespace zf {
constexpr int16_t kTop = 1;
constexpr int16_t kBottom = 2;
}  // namespace zf

struct StemReferencePair {
  double centre = 0;
  double half_range = 0;
};

// StemParams flag bits.
namespace sp {
constexpr int16_t kRecordWidths = 0x1;
constexpr int16_t kExtraStems = 0x2;
constexpr int16_t kKind11 = 0x4;
constexpr int16_t kKinds12And14 = 0x8;
constexpr int16_t kRounding = 0x10;
constexpr int16_t kKind21 = 0x20;
constexpr int16_t kKinds22And23 = 0x40;
constexpr int16_t kCurveNeighbours = 0x800;  // curve extrema need curve neighbours
constexpr int16_t kSerifsRequested = 0x100;
constexpr int16_t kKeepSideBearings = 0x200;
constexpr int16_t kOneGroup = 0x400;
constexpr int16_t kRecordSerifLengths = 0x1000;
constexpr int16_t kSerifHeights = 0x4000;
constexpr int16_t kKinds24To26 = static_cast<int16_t>(0x8000);
}  // namespace sp

struct StemParams {
  int16_t flags = 0;
  int32_t job_value = 0;          // smoothing width of the width statistics
  double straight_tolerance = 0;  // largest dx (dy) of a vertical (horizontal) segment
  double overlap_factor = 0;
  double zone_reach = 0;
  double x_half_extent = 0;
  double y_limit = 0;
  double value_a = 0;  // least length of a straight edge
  double value_b = 0;  // height limit of a serif foot above its zone
  double value_c = 0;  // zone matching tolerance
  double value_d = 0;  // round-dot tolerance
  double x_grid_step = 0;
  double y_grid_step = 0;
  double em = 0;
  double cos1 = 0;   // cos 1 degree
  double cos89 = 0;  // cos 89 degrees
  StemZoneTable x_zones;
  StemZoneTable y_zones;
  int32_t x_resolution = 0;
  int32_t y_resolution = 0;
  StemReferencePair straight_x, straight_y, curved_x, curved_y, serif, mixed_y, mixed_x;
};

// ---------------------------------------------------------------------------
// Lists.
struct StemValueList {
  int32_t capacity = 0;
  int32_t count = 0;
  double* values = nullptr;
  int32_t* indexes = nullptr;
};

// A line list; as a reference list an entry is a width (first), its half range
// (second) and a number of grid steps (third). A list loaded from a hint job
// holds one more first value, 0.0, behind the last entry.
struct StemLineList {
  int32_t capacity = 0;
  int32_t count = 0;
  double* first = nullptr;
  double* second = nullptr;
  int32_t* third = nullptr;
};

// Note the order: count before capacity.
struct StemShortList {
  int32_t count = 0;
  int32_t capacity = 0;
  int16_t* values = nullptr;
};

struct StemExtent {
  double from = 0;
  double to = 0;
};

// StemEntry flag bits.
namespace ef {
constexpr int16_t kInkMinusX = 0x1;
constexpr int16_t kInkPlusX = 0x2;
constexpr int16_t kInkAbove = 0x4;
constexpr int16_t kInkBelow = 0x8;
constexpr int16_t kSideBits = 0xF;
constexpr int16_t kLinked = 0x10;
constexpr int16_t kMaster = 0x20;
constexpr int16_t kHasPartners = 0x40;
constexpr int16_t kPaired = 0x80;
constexpr int16_t kDeleted = 0x100;
constexpr int16_t kSecondReference = 0x200;
constexpr int16_t kUnpaired = 0x400;
constexpr int16_t kSerifEdge = 0x800;
constexpr int16_t kMatched = 0x1000;
constexpr int16_t kWeakPair = 0x2000;
}  // namespace ef

constexpr int32_t kUnpairedMaster = -999999;

struct StemEntry {
  double position = 0;   // x of a vertical edge, y of a horizontal edge
  double fitted = 0;     // position on the grid
  int16_t partner_count = 0;
  int16_t partner_capacity = 0;  // 5 when allocated, grows by 5
  int32_t* partners = nullptr;
  int32_t master = 0;  // entry index of the master, or a zone reference
  int32_t value = 0;
  int32_t match = 0;   // entry of another list matched with this one
  int32_t first_point = 0;
  int32_t second_point = 0;
  StemExtent extent;   // range of the edge along the other axis
  int16_t flags = 0;   // ef:: bits
};

struct StemList {
  int32_t capacity = 0;
  int32_t count = 0;
  StemEntry* entries = nullptr;
};

struct StemLineCounts {
  int32_t vertical = 0;
  int32_t horizontal = 0;
  int32_t diagonal = 0;
  int32_t x_extrema = 0;
  int32_t y_extrema = 0;
  int32_t curve_runs = 0;
  int32_t y_peaks = 0;
  int32_t x_peaks = 0;
  int32_t serifs = 0;         // ninth count
  int32_t serifs_second = 0;  // tenth count
};

// Six per-point work arrays: the unit tangent, the spline work value (whose
// entries c-2 and c-1 hold the arriving tangent of a corner c that ends a run),
// and the unit chord direction and length of the span from the point to the
// next.
struct PointWork {
  double* tx = nullptr;
  double* ty = nullptr;
  double* spline = nullptr;
  double* chord_x = nullptr;
  double* chord_y = nullptr;
  double* chord_len = nullptr;
  int32_t capacity = 0;
};

// ---------------------------------------------------------------------------
// Process-wide values (one user at a time).
//
// stem_option_word bits: 0x1 inside the stem core; 0x2 mode -10 or function
// switch 1; 0x4, 0x8, 0x10 function switch 1 (limit modes); 0x20 set by the
// hinting programs; 0x40 function switch 2 (holes by nesting count); 0x80
// function switch 3.
extern int16_t stem_option_word;
// The two width settings beside the option word (the stem grid steps as the
// passes see them): a positive value is a factor on a measured width, a value
// between -15000 and 0 a fixed width, one below -15000 an offset of
// value + 30000; 0 means no grid in force.
extern float stem_x_width_setting;
extern float stem_y_width_setting;

}  // namespace orl::stems
