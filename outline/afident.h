// Contour identification of two characters: which contours of one outline
// are the contours of the other, possibly moved, and by how much.
//
// afident(n1, codes1, x1, y1, n2, codes2, x2, y2, offset_x, offset_y, map,
//         map_count) -> status (16 bit)
//   Outlines: point count, codes (12 contour start, 13, 14, 15), x, y, all
//   indexed from 0; a contour runs from a code-12 point to the point before
//   the next one (points before the first code-12 point take no part). The
//   outline with more contours is A (the second one when the counts are
//   equal), the other B; offsets and map go from A to B.
//   `map` must be null on entry; it receives an array of cA + 1 entries
//   (malloc'ed; the caller frees it with std::free whatever the status).
//     0  identified: offset = (smallest x / y of B's identified contours) -
//        (smallest x / y of A's); map[i] = 1-based B contour of A contour i
//        or 0; map_count = cA.
//     1  identified, but the boxes of the identified contours differ in area
//        by more than 5 %: offsets untouched; map and map_count those of
//        the identification step (kept contours only).
//     2  incomplete: map final (pre-matched A contours carry their B
//        contour, the others 0), map_count = cA; offsets untouched.
//     3  identification failed (no contour pair of similar boxes, or the
//        identification refused the outlines); 4 out of memory. Offsets
//        untouched, the map carries no result (null when its own allocation
//        failed).
//
// atmfil(mode, codes1, x1, y1, n1, codes2, x2, y2, n2, map, count1, state,
//        message, message_len) -> 0
//   The identification proper in the engine style: arrays 1-based (element
//   0 unused), ZK1 = outline 1, ZK2 = outline 2, mode 0, 1 or 2. map[1..count1]
//   receives the 1-based ZK2 contour of each ZK1 contour or 0 (room for
//   count1 + 1 entries). state: 0 complete, 1 incomplete, 2 contour counts do
//   not fit the mode, 3 processing error. message: a blank-padded field of
//   message_len characters for the report ("af-error NNNN: " and the text of
//   the AfError status). The point copies of the work area are sized to the
//   outlines, so outlines of any size are taken; more than 64 contours or a
//   contour of more than 400 points are refused with state 3.
//
// af_alloc(slot, size) -> 1 or 1002: releases the slot's block, then takes
//   `size` bytes (at least 1) from the heap; af_free(slot) -> 1.
#pragma once

#include <cstdint>

namespace orl::outline {

// AfError statuses.
enum AfError : int16_t {
  kAfFailed = 1001,          // identification failed / contour counts
  kAfNoMemory = 1002,        // afident: not enough memory
  kAfUnknownKind1 = 1002,    // atmfil: ZK1 neither closed nor open
  kAfUnknownKind2 = 1003,
  kAfTooManyContours = 1010,
  kAfTooManyPoints = 1021,
  kAfDirectoryTooSmall = 1022,
  kAfNotClosed = 1023,
  kAfDivisionByZero = 1024,
  kAfWrongPlacement = 1030,
  kAfPlausibilityFull = 1040,
  kAfUnknownType1 = 1099,
};

// The 37-character text of an AfError status of class 2 (empty for a code
// outside the table).
const char* af_error_text(int16_t code);

int16_t afident(const int32_t& n1, const int16_t* codes1, const float* x1, const float* y1, const int32_t& n2,
                const int16_t* codes2, const float* x2, const float* y2, float& offset_x, float& offset_y,
                int32_t*& map, uint32_t& map_count);

int atmfil(const int32_t& mode, const int16_t* codes1, const float* x1, const float* y1, const int32_t& n1,
           const int16_t* codes2, const float* x2, const float* y2, const int32_t& n2, int32_t* map,
           int32_t& count1, int32_t& state, char* message, const int32_t& message_len);

int af_alloc(void*& slot, const int64_t& size);
int af_free(void*& slot);

}  // namespace orl::outline
