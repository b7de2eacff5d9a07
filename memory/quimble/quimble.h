// Quimble: the twin of Haspin for BE character data, used by other programs
// of the suite (nothing in this system loads it). It exports GetMemory,
// FreeHandle, FreeTempArray and the shared data of memory/shared/work_data.h,
// under the same names as Haspin but with its own symbol version, and
// AllocTempArray for a BE character record. It has no record-file table, no
// colour tables and no buffer classes.
//
// Differences from Haspin: the out-of-memory box shows "No Enough Memory";
// FreeHandle writes 0 into the handle variable even when it held 0.
#pragma once

#include "memory/shared/work_data.h"

extern "C" {
// Allocates the six shared work arrays (see Haspin's AllocTempArray) for the
// point count n read from the tenth unsigned 16-bit word (index 9) of the BE
// character record `beRecord`; 0 points for a null record.
ORL_MEMORY_API void AllocTempArray(const void* beRecord);
}
