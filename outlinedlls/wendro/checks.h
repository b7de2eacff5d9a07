// The checks and corrections Wendro makes on one character.
#pragma once

#include "outlinedlls/common/font_pass.h"

namespace orl::outlinedlls::wendro {

struct Tolerances {
  float extreme = 0;     // control point offsets moved onto the anchor's line
  float straight = 0;    // control points this near the chord: a straight section
  float narrow = 0;      // points this near in x and in y lie on each other
  float inflection = 0;  // control points this near the chord: the inflection goes
  float peak = 0;        // degrees: a corner turning by more than 180 - this is a peak
};

// Reports the findings of the character in the source buffers and, with
// `correct`, corrects them there (count and directory kept up to date).
void check_character(PassCharacter& c, const Tolerances& tol, bool correct);

}  // namespace orl::outlinedlls::wendro
