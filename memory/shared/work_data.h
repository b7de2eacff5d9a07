// Functions and process-wide data that Haspin (ZK character data) and
// Quimble (BE character data) both export, under the same names.
//
// A program includes the header of the one library it links against:
// memory/haspin/haspin.h or memory/quimble/quimble.h. Each library carries
// its own symbol version (HASPIN_1, QUIMBLE_1), so the two never interpose
// each other when one process loads both.
//
// All variables start as zero (null) when the library is loaded; within one
// process they are global, and they are written and read on the one GUI
// thread without locks.
#pragma once

#include <cstdint>

#include "platform/core/windef.h"
#include "platform/core/winmem.h"

#define ORL_MEMORY_API __attribute__((visibility("default")))

extern "C" {

// Allocates a movable, zero-filled block of `bytes` bytes (0 is allowed: its
// handle locks to null) and stores its handle into *handle. Returns 1; on
// failure (negative size or no memory) stores 0, shows the out-of-memory
// message box (OK button only) and returns 0. A null `handle` returns 0.
ORL_MEMORY_API int GetMemory(HGLOBAL* handle, int bytes);

// When *handle is nonzero: unlocks the block once, frees it and sets
// *handle to 0. Haspin leaves a 0 handle alone; Quimble writes 0 in either
// case. Returns `handle`.
ORL_MEMORY_API HGLOBAL* FreeHandle(HGLOBAL* handle);

// Releases the six shared work arrays: FreeHandle on hc, hs, hg, hc0, hs0
// and hds in this order; handles that are 0 are skipped. The six address
// variables pc ... pds keep their old values (no longer valid).
ORL_MEMORY_API void FreeTempArray();

// The six shared work arrays, 4 bytes a point, allocated by AllocTempArray.
ORL_MEMORY_API extern HGLOBAL hc, hs, hg, hc0, hs0, hds;
// Their locked addresses (AllocTempArray), or those of the six blocks of the
// GetTempForZK that was locked last. Null for a zero-length or failed block.
ORL_MEMORY_API extern std::int32_t *pc, *ps, *pg, *pc0, *ps0, *pds;

// The locked point arrays of the character being drawn or edited: x and y
// in font units, point kinds (12 contour start, 13 corner, 14 curve,
// 15 tangent; negative: takes no part in the geometry), selection flags
// (nonzero: selected). Set by the editor and the display library.
ORL_MEMORY_API extern float* pfx;
ORL_MEMORY_API extern float* pfy;
ORL_MEMORY_API extern std::int16_t* pk;
ORL_MEMORY_API extern std::int32_t* pbSelect;
// The nineteen-word character header of the character being drawn.
ORL_MEMORY_API extern std::uint16_t* pCharHeader;

// Colours of the point marks (red in the low byte), set by the display
// library before it draws marks.
ORL_MEMORY_API extern COLORREF colStartColor, colCornerColor, colCurveColor, colTangentColor;

// Number of coordinate pairs appended to the display library's flattened
// coordinate buffer since its current range began.
ORL_MEMORY_API extern int iCountOfPoints;
// A display setting (4 after the display initialisation); only stored here.
ORL_MEMORY_API extern int ixka;

}  // extern "C"
