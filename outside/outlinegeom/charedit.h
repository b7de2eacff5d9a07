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
#include <vector>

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

// Reverses the contour's sense of rotation, keeping its start node; each
// section's controls and selection flags go with it.
void reverse(contourcheck::Contour& c);

// Affine change of the points for which `moves` is set (all when empty),
// a closed contour's start and closing copy moving together when either
// does: x' = a x + b y + e, y' = c x + d y + f.
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  static Affine shift(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }
  static Affine scale(double sx, double sy, double cx, double cy) { return {sx, 0, 0, sy, cx - sx * cx, cy - sy * cy}; }
  static Affine rotate(double degrees, double cx, double cy);  // counter-clockwise for positive
  static Affine slant(double degrees);                          // right for positive, about y = 0
};
void apply(PointArrays& a, const Affine& m, std::vector<char> moves = {});

}  // namespace outlinegeom
