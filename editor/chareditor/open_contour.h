// The last contour of a working character as the editor's paint reads it to
// mark an open contour: its start (the last point of kind 12) and its last
// point, read only as far as the point blocks go (a point count larger than
// the blocks, as a damaged font gives, counts the points they hold).
#pragma once

#include "fontfiles/zkchardata.h"

namespace chared {

struct LastContour {
  int first = -1;     // index of its start point; -1: no start point
  int last = -1;      // index of the last point the blocks hold
  bool open = false;  // the last point differs from the start in x or y, or is a start itself
};

LastContour FindLastContour(const ZKCharData& ch);

}  // namespace chared
