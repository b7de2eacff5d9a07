// The edit session of the outline functions: a character's points read
// into plain arrays (and contourcheck's outline model), changed, and
// written back with everything the editor reads right after a change
// rebuilt: point count, extrema, black width, directory length, record
// length and contour table (contourcheck::store_points), and, when the
// side-bearing lines are set (either is nonzero), LSB = XMin - left line,
// RSB = right line - XMax and total width = right line - left line.
//
// A session is valid only when the character exists, its blocks hold the
// points its header counts and every coordinate is finite; a changing call
// on an invalid session changes nothing. Storing goes through new blocks
// that replace the old ones only when all were allocated.
#pragma once

#include <cstdint>

#include "fontfiles/zkchardata.h"
#include "outside/contourcheck/chardata.h"
#include "outside/contourcheck/outline.h"

namespace outlinegeom {

using contourcheck::Format;
using contourcheck::Outline;
using contourcheck::PointArrays;

// BE when every run of code-14 points is a pair standing between two
// anchors of its contour, ZK otherwise (a ZK outline without curve points
// reads the same either way).
Format guess_format(const PointArrays& a);

class Session {
 public:
  // Reads ch; `f` forces the format (Jastro: BE), otherwise it is guessed.
  explicit Session(ZKCharData* ch, const Format* f = nullptr);
  Session(ZKCharData* ch, Format f) : Session(ch, &f) {}

  bool valid() const { return valid_; }
  ZKCharData* character() const { return ch_; }
  Format format() const { return format_; }
  int count() const { return static_cast<int>(a.kinds.size()); }

  // The points, selection flags always present (one per point).
  PointArrays a;

  Outline outline() const { return contourcheck::read_outline(format_, a); }
  // Writes `a` (or an outline) back; false, with the character unchanged,
  // when the session is invalid, a coordinate is not finite or memory
  // runs out.
  bool store();
  bool store(const Outline& o);

 private:
  ZKCharData* ch_;
  Format format_ = Format::BE;
  bool valid_ = false;
};

// The side-bearing words from the lines and extrema, when a line is set.
void update_side_bearings(ZKCharData& ch);

// The contour of each point (0-based) and the first point of each contour,
// contours starting at code 12 (points before the first 12 form one).
struct ContourSpans {
  std::vector<int> first, end;  // [first, end) per contour
  int of(int point) const;     // contour of a point, -1 out of range
};
ContourSpans spans(const PointArrays& a);

// Whether the last point of [first, end) closes the contour (it repeats
// the first point within contourcheck::kSamePlace).
bool closes(const PointArrays& a, int first, int end);

}  // namespace outlinegeom
