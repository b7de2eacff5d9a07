// Uldren: reads the outline of an EPS file into a BE character. Loaded by
// name ("Uldren.DLL") when the import runs.
//
// The PostScript path operators are followed: moveto, rmoveto, lineto,
// rlineto, curveto, rcurveto, closepath, newpath, under gsave, grestore,
// translate, scale, rotate and concat ([a b c d e f] concat); procedures
// defined with def (as EPS files abbreviate the operators) are run; every
// other operator is skipped. A DOS-EPS file's PostScript section is read.
// Every subpath becomes a BE contour: 12 its start, 13 a line end, 14 the
// two cubic controls, 15 a cubic end, closed by a copy of its start.
//
// The points are mapped by the bounding box (%%HiResBoundingBox when
// present, else %%BoundingBox, else the extent of the path): its lower left
// corner goes to (0, 0) and its larger side to the body size, which the
// caller presets in the target's header word 13 (x maximum; 0 or less
// counts as 1000). At most kMaxPoints points are taken: a path beyond them
// is cut after its last whole contour.
//
// Results: 0; 1 the outline was cut at the point limit or at the work limit
// (runaway procedures; the target holds the part read); 2 the file could not
// be read (the target is left empty). Bad data
// (junk, unbalanced stacks, absurd numbers) never hangs: work is bounded.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "fontfiles/zkchardata.h"

#define ULDREN_API __attribute__((visibility("default")))

namespace uldren {

constexpr int kMaxPoints = 30000;
constexpr std::size_t kMaxFileBytes = 64u << 20;  // read at most this much of a file

struct Outline {
  std::vector<std::int16_t> kinds;
  std::vector<double> x, y;
  std::vector<int> counts;
  double boxWidth = 0;  // width of the mapped bounding box, output units
  bool cut = false;
};

// The outline of the EPS bytes mapped to `body` units.
ULDREN_API Outline ParseEps(std::string_view bytes, double body);

// Fills the character with the outline (its blocks replaced): contour
// table, kinds, x, y, selection flags 0; header point count, extrema, black
// width, side bearings against the lines 0 and the box width.
ULDREN_API bool FillCharacter(const Outline& o, ZKCharData* target);

}  // namespace uldren

extern "C" ULDREN_API int Uldren_EPSBE(const char* path, ZKCharData* target);
