// Shared by the VTM and TFM writers of the TrueType import: the "_1" rule
// for an existing target, formatted appending to the text, and names with
// their high bytes blanked.
#pragma once

#include <string>

#include "outside/contourcheck/records.h"

namespace orl::ttimport {

// The file a metrics writer creates for `path`: the path itself, or
// "<path>_1" when a file exists there (reported as "<who>: <path> exists
// already, trying to create <path>_1", and "<who>: overwriting <path>_1"
// when that one exists too).
std::string metrics_target(const std::string& path, const char* who, MsgProcedure cb);

// printf-style append.
void appendf(std::string& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// The text with every byte of 0x80 or above as a blank.
std::string blanked(const char* s);

// Rounding half away from zero.
int nearest(double v);

}  // namespace orl::ttimport
