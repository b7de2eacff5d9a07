// Diagonal stem width change ("ecd").
//
// After a recognition run, ecd_diagonal_stems widens or narrows the diagonal
// stems of the results (kind 5, and kind 11: a curve against a diagonal
// segment): each stem is two edge lines (result points 1-2 and 3-4); both
// lines move apart or together along their normals, the ends of a moved line
// slide along the neighbouring straight segments or drag the neighbouring
// curve run with them (by a weight falling linearly from 1 at the line to 0
// at the run end, separately in x and y), and the moved contours are written
// back into the StemOutline. Points move only in the module's own point
// buffer; the outline changes only in the final write-back, so a failure
// leaves it as it was. A line shared by two stems moves once.
//
// Mode (two low bits) and factor:
//   0  factor on the width: each line moves w * (factor - 1) / 2
//   1  absolute width: (factor - w) / 2
//   2  signed width change: factor / 2
//   3  accepted, the stems are left unchanged
// Statuses of the steps: 1 success, 10 nothing to do, 999, 1000 (failure
// already reported), 1001-1012 (texts in ecd_message_text). Failures are
// printed on standard output, one line each: the text padded with blanks to
// 78 characters (79 when printed by ecd_finish), then a newline.
//
//   ecd_diagonal_stems(mode, factor, o, results, result)   result 0 done or
//       nothing to do, 2 an error was reported, 3 releasing failed after an
//       error (or status 999).
//   ecd_check_params(mode, factor)   1, 10 or 1008.
//   ecd_report(status)   prints the text of a status other than 1, 999 and
//       1000; returns those three unchanged, else 1000.
//   ecd_finish(status)   0 for 1; else releases the buffers: 3 for 999, 2
//       for 1000 and (printed) any other status; 3 when the release fails.
//   ecd_message_text(index)   text of status 1000 + index (0..12); text 0
//       carries a placeholder for the status.
//
// Limits: point indexes of the buffers are 16-bit, so an outline of more than
// 65511 points is refused with 1011. One user at a time: the buffers and the
// module state are static.
#pragma once

#include <cstdint>

#include "stems/stem_records.h"
#include "stems/work_records.h"

namespace orl::stems {

void ecd_diagonal_stems(const int32_t& mode, const float& factor, StemOutline& o, const StemResultSet& results,
                        int32_t& result);
int16_t ecd_check_params(int32_t mode, float factor);
int16_t ecd_report(int16_t status);
int16_t ecd_finish(int16_t status);
const char* ecd_message_text(int index);

}  // namespace orl::stems
