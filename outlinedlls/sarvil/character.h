// One character of a Sarvil run: the steps from the read character to the
// one to be written, in Kodrel's source buffers.
#pragma once

#include <vector>

#include "outlinedlls/common/font_pass.h"
#include "outlinedlls/sarvil/engine.h"

namespace orl::sarvil {

// The run's arrays: the polygon with its directory, the six work arrays
// and the target points.
class RunArrays {
 public:
  RunArrays();
  PolygonArrays polygon();
  Target target();

 private:
  std::vector<std::int16_t> dir_, codes_, tcodes_;
  std::vector<float> x_, y_, tx_, ty_;
  std::vector<std::vector<float>> work_;
};

// Figures of one character, for tests and benchmarks.
struct CharacterFigures {
  int status = 0;          // of the sorting or hidden-line step
  int polygon_points = 0;  // what lghl_ returned
  bool plain = false;      // kept its contours (keep_plain_outline)
};

// Runs the steps on the character in c.buffers (source header in
// c.source_header) and leaves the result there, its directory packed and
// its header slots recomputed. A character whose sorting or hidden-line
// step fails is left as it was read. A character whose contours neither
// cross nor touch keeps them (keep_plain_outline) unless keep_plain is
// false, which the tests use to compare with the whole step.
CharacterFigures convert_character(outlinedlls::PassCharacter& c, RunArrays& arrays, bool keep_plain = true);

}  // namespace orl::sarvil
