// Internal to the memory libraries: the parts that Haspin and Quimble build
// from one source, and the points where the two differ. Not exported.
#pragma once

#include <string>

namespace orl::memory {

// Allocates and locks the six shared work arrays for n points (releasing
// those still held first).
void AllocWorkArrays(unsigned n);

// Defined by each library: the text of its out-of-memory box.
std::string OutOfMemoryText();
// Defined by each library: whether FreeHandle writes 0 into a 0 handle too.
extern const bool kFreeHandleAlwaysClears;

}  // namespace orl::memory
