// Where Orlisk's sample fonts live: the "samples" folder in Orlisk's per-user
// data folder (platform/core/paths.h). orlisk-samples fills it; Orlisk's
// first start shows it as the source directory.
#pragma once

#include <string>

#include "platform/core/paths.h"

namespace orlisk {

// The program name Orlisk's per-user folders are named after.
inline constexpr const char* kOrliskProgramName = "TVX Orlisk";

// <data folder of Orlisk>/samples (no trailing '/'; not created).
inline std::string SampleFontDir() { return orl::UserDataDir(kOrliskProgramName) + "/samples"; }

}  // namespace orlisk
