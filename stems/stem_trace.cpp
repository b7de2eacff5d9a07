/*
 * Prints the records of the stem library as fixed-column text for a trace. Each dump routine reads
 * its record, writes to the stream it is handed and returns at once on a null stream, so callers
 * can call it with tracing off. The dumps keep no state between calls and can run in any order;
 * only close_trace_file changes a trace object. Numbering differs between them: contours, edges
 * and channels are printed from 1, points and distribution rows from 0.
 */
#include "stems/stem_trace.h"

#include "stems/point_routines.h"

namespace orl::stems {

// The dump routines do not read this shared object; the caller passes them a stream.
StemTrace stem_trace;

namespace {
// The real values of the header are printed as 16-bit integers.
int trunc16(double v) {
  // The test is negated so that NaN, which fails both comparisons, also gives 0. Converting a
  // value outside the 32-bit range to an integer would be undefined.
  if (!(v > -2147483648.0 && v < 2147483647.0)) return 0;
  // The fraction is cut off and the low 16 bits are kept, so 15000.9 prints as 15000 and 40000 as
  // -25536.
  return static_cast<int16_t>(static_cast<int32_t>(v));
}
}  // namespace

// Returns the result of fclose, or 0 when nothing is open. The pointer is cleared even if fclose
// reports an error, since the stream may not be used afterwards; a second call does nothing.
int close_trace_file(StemTrace& trace) {
  if (!trace.file) return 0;
  const int r = std::fclose(trace.file);
  trace.file = nullptr;
  return r;
}

// Packs several facts into one decimal number: the point code in the last two digits, the
// exclusion mark in the hundreds, the extremum in the thousands, and 10000 for a convex point. A
// convex corner at a y maximum, excluded with link 0xFFFE, gives 13 + 4000 + 10000 + 400 = 14413.
int32_t trace_point_kind(uint32_t flags, int32_t link) {
  int32_t k = point_code_of(flags);
  // Only the first extremum bit found counts, so a point that is both an x minimum and a y maximum
  // shows 1000.
  if (flags & pf::kXMin) k += 1000;
  else if (flags & pf::kXMax) k += 2000;
  else if (flags & pf::kYMin) k += 3000;
  else if (flags & pf::kYMax) k += 4000;
  if (flags & pf::kConvex) k += 10000;
  if (flags & pf::kExcluded) {
    // The low 16 bits are read as a signed number, which turns the zone references 0xFFFF, 0xFFFE,
    // 0xFFFD and 0xFFFC into -1 to -4. Zones 0, 1, 2 and 3 therefore add 200, 400, 300 and 100;
    // other links add nothing.
    switch (static_cast<int16_t>(link & 0xFFFF)) {
      case -4: k += 100; break;
      case -3: k += 300; break;
      case -2: k += 400; break;
      case -1: k += 200; break;
      default: break;
    }
  }
  return k;
}

void dump_point_codes(std::FILE* f, const StemOutline& o) {
  if (!f) return;
  std::fprintf(f, "ZKNum: %8d\n", o.char_number);
  std::fprintf(f, "ZKTot: %8d\n", o.points.count);
  for (int32_t k = 0; k < o.points.count; ++k) {
    const uint32_t fl = o.points.flags[k];
    // Without a link array the column shows 0, which looks the same as a link to point 0.
    const int32_t link = o.points.linked ? o.points.linked[k] : 0;
    std::fprintf(f, "I,KE,X,Y,IND, INFO: %8d  %8d  %8.2f  %8.2f  %8ld  %#lx\n", k, trace_point_kind(fl, link),
                 o.points.x[k], o.points.y[k], static_cast<long>(link), static_cast<unsigned long>(fl));
  }
}

void dump_contour_set(std::FILE* f, const StemContourSet& c) {
  if (!f) return;
  std::fprintf(f, "NumOfConts: %8d\n", c.contour_count);
  // The contour number is printed from 1, but its last point stays 0-based and so matches the
  // numbers in dump_point_codes.
  for (int32_t k = 0; k < c.contour_count; ++k)
    std::fprintf(f, "I,NK,NEST,DREH,CONT: %8d %8d %8d %8d %8d\n", k + 1, c.contour_last[k], c.nesting[k],
                 (c.contour_flags[k] & cf::kNegative) ? -1 : 1, c.reserved ? c.reserved[k] : 0);
  std::fprintf(f, "NumOfContGroups: %8d\n", c.group_count);
  for (int32_t g = 0; g < c.group_count; ++g) std::fprintf(f, "%8d%8d\n", g + 1, c.group_last[g]);
}

void dump_stem_params(std::FILE* f, const StemParams& p) {
  if (!f) return;
  // The cast to 16 unsigned bits comes first because 0x8000 is negative in an int16_t and would
  // otherwise print as 0xffff8000.
  std::fprintf(f, "ProgramFunct    : %#x\n", static_cast<unsigned>(static_cast<uint16_t>(p.flags)));
  // The resolutions are integers and are converted to double so that one format serves the whole
  // table.
  const struct {
    const char* label;
    double v;
  } rows[] = {{"AxeParLineTol   ", p.straight_tolerance}, {"StrLineOverlap  ", p.overlap_factor},
              {"GuideLineArea   ", p.zone_reach},         {"XBorder         ", p.x_half_extent},
              {"YBorder         ", p.y_limit},            {"MinStraightLineL", p.value_a},
              {"Serifheight     ", p.value_b},            {"MaxDistToGuideli", p.value_c},
              {"CircleTolerance ", p.value_d},            {"PixelSizeX      ", p.x_grid_step},
              {"PixelSizeY      ", p.y_grid_step},        {"CosPeakAngle1   ", p.cos1},
              {"CosPeakAngle2   ", p.cos89},              {"TargetEmX       ", double(p.x_resolution)},
              {"TargetEmY       ", double(p.y_resolution)}};
  for (const auto& r : rows) std::fprintf(f, "%s: %8f\n", r.label, r.v);
  std::fputs("Vertical Guidelines:\n", f);
  for (int32_t k = 0; k < p.x_zones.count; ++k)
    std::fprintf(f, "%8.2f   %8.2f\n", p.x_zones.zones[k].value, p.x_zones.zones[k].grid);
  std::fputs("Horizontal Guidelines:\n", f);
  for (int32_t k = 0; k < p.y_zones.count; ++k)
    std::fprintf(f, "%8.2f   %8.2f\n", p.y_zones.zones[k].value, p.y_zones.zones[k].grid);
  // The entries refer to the pairs inside p and are not copies. The pairs mixed_x and mixed_y are
  // not printed.
  const struct {
    const char* heading;
    const StemReferencePair& pair;
  } pairs[] = {{"vert straight average and tolerance:\n", p.straight_x},
               {"Hor straight average and tolerance:\n", p.straight_y},
               {"vert Curve average and tolerance:\n", p.curved_x},
               {"hor curve average and tolerance:\n", p.curved_y},
               {"serif length average and tolerance:\n", p.serif}};
  for (const auto& r : pairs) {
    std::fputs(r.heading, f);
    std::fprintf(f, "%8f   %8f\n", r.pair.centre, r.pair.half_range);
  }
}

void dump_straight_lines(std::FILE* f, const StemList& l, int16_t dir) {
  if (!f) return;
  std::fputs(dir == 1 ? "vert. straight lines:  coord  from  to  color info\n"
                      : "hor.  straight lines:  coord  from  to  color info\n",
             f);
  for (int32_t k = 0; k < l.count; ++k) {
    const StemEntry& e = l.entries[k];
    // Ink on the minus x side or above gives 1, ink on the plus x side or below gives -1, no side
    // bit gives 0. If bits of both groups are set, 1 wins.
    const int colour = (e.flags & 0x5) ? 1 : (e.flags & 0xA) ? -1 : 0;
    std::fprintf(f, "%4d  %8.2f  %8.2f  %5d  %5d  %5d  %#x\n", k + 1, e.position, e.fitted,
                 static_cast<int>(e.extent.from), static_cast<int>(e.extent.to), colour,
                 static_cast<unsigned>(static_cast<uint16_t>(e.flags)));
    std::fputs("Relationinds: ", f);
    // A linked entry shows its master and any other entry its partners, all counted from 1 like
    // the edge numbers. A master that is a zone reference is raised too: zone 2 is stored as 65533
    // and prints as 65534.
    if (e.flags & ef::kLinked) {
      std::fprintf(f, " %5d \n", e.master + 1);
    } else {
      for (int16_t m = 0; m < e.partner_count; ++m) std::fprintf(f, " %5d ", e.partners[m] + 1);
      std::fputs(" \n", f);
    }
  }
}

void dump_rounded_positions(std::FILE* f, const StemList& l, int16_t dir) {
  if (!f) return;
  std::fputs(dir == 1 ? "rounded positions of vertical straight lines\n"
                      : "rounded positions of horizontal straight lines\n",
             f);
  for (int32_t k = 0; k < l.count; ++k) std::fprintf(f, "%8d   %8.2f\n", k + 1, l.entries[k].fitted);
}

void dump_stem_distribution(std::FILE* f, const StemValueList& v, int16_t kind) {
  if (!f) return;
  static const char* const headings[5] = {
      "Vert. straights: distributions of stems\n", "Horiz. straights: distributions of stems\n",
      "Vert. curves: distributions of stems\n", "Horiz. curves: distributions of stems\n",
      "Serifs: distributions of stems\n"};
  // A kind outside 0 to 4 has no heading, but its count and values are still printed.
  if (kind >= 0 && kind < 5) std::fputs(headings[kind], f);
  std::fprintf(f, " NumOfStems: %8ld\n", static_cast<long>(v.count));
  for (int32_t k = 0; k < v.count; ++k) std::fprintf(f, "%8d%8d%8.2f\n", k, v.indexes[k], v.values[k]);
}

void dump_char_header(std::FILE* f, const StemOutline& o) {
  if (!f) return;
  std::fprintf(f, "ZKNum: %8d\n", o.char_number);
  // This is the count in the header, which may be negative as a request for serifs;
  // dump_point_codes prints the size of the point arrays under the same label.
  std::fprintf(f, "ZKTot: %8d\n", o.point_count);
  std::fprintf(f, "TotalWidth: %8d\n", trunc16(o.set_width));
  std::fprintf(f, "Width: %8d\n", trunc16(o.extent));
  std::fprintf(f, "Leftsidebearing: %8d\n", trunc16(o.left_side_bearing));
  std::fprintf(f, "Xmin: %8dXmax: %8dYmin: %8dYmax: %8d\n", trunc16(o.x_min), trunc16(o.x_max), trunc16(o.y_min),
               trunc16(o.y_max));
  std::fprintf(f, "unit: %8d\n", static_cast<int>(o.scale_divisor));
}

void dump_channels(std::FILE* f, const StemLineList& l) {
  if (!f) return;
  std::fputs("number:   channel    tolerance    pixel\n", f);
  // The loop ends at count, so the extra first value that a loaded list holds behind its last
  // entry is not shown.
  for (int32_t k = 0; k < l.count; ++k)
    std::fprintf(f, "%8ld%8.2f%8.2f%8ld\n", static_cast<long>(k + 1), l.first[k], l.second[k],
                 static_cast<long>(l.third[k]));
}

void dump_value_columns(std::FILE* f, const double* const c[6], int32_t first, int32_t last) {
  if (!f) return;
  std::fprintf(f, "%8ld%8ld\n", static_cast<long>(first + 1), static_cast<long>(last + 1));
  for (int32_t k = first; k <= last; ++k)
    std::fprintf(f, "%8ld%12.5f%12.5f%12.5f%12.5f%12.5f%12.5f\n", static_cast<long>(k + 1), c[0][k], c[1][k], c[2][k],
                 c[3][k], c[4][k], c[5][k]);
}

}  // namespace orl::stems
