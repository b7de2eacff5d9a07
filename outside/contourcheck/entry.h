// The common body of the exported check functions of Jastro and Molvar:
// read the character, run the checks, write the corrections back.
#pragma once

#include <functional>

#include "fontfiles/zkchardata.h"
#include "outside/contourcheck/checks.h"

namespace contourcheck {

// Status of the exported check functions (no caller is obliged to read it).
enum CheckStatus : int {
  kCheckOk = 0,
  kCheckNoCharacter = 1,  // null character or unreadable point blocks
  kCheckNoMemory = 2,     // the corrected outline could not be stored; the character is unchanged
  kCheckFailed = 3,       // an unexpected failure inside the checks; the character is unchanged
  kCheckBadPoints = 4,    // a point without finite coordinates; reported, not checked, unchanged
};

// Runs `body` on the character's outline with a reporter on the callback
// and the marks; stores the outline when correcting and it changed. No
// exception leaves this function.
int run_checks(ZKCharData* ch, Format f, float* mark_x, float* mark_y, std::int32_t* mark_code, std::int32_t* count,
               bool correct, MsgProcedure cb, const std::function<void(Outline&, Reporter&)>& body);

}  // namespace contourcheck
