// Allocation, emptying, copying and release of the value, line, short and stem
// lists. Statuses: 0, or 1004 when memory runs out.
//
//   value_list_init(l)     both arrays absent (capacity and count untouched).
//   value_list_alloc(l)    50 values and 50 indexes, capacity 50, count 0.
//   value_list_free(l)     releases both arrays; absent.
//   short_list_alloc(l)    50 values, count 0, capacity 50.
//   short_list_free(l)     releases the values; absent.
//   line_list_init(l)      capacity, count and arrays zero.
//   line_list_alloc(l)     count 0, 50 entries of each array (one more first
//                          value), capacity 50; on a failure the arrays
//                          obtained are released again.
//   line_list_free(l)      releases the three arrays; absent.
//   line_list_copy(dst, src)  dst takes src's count and entries (grown with
//                          line_list_grow when needed).
//   stem_list_alloc(l, n)  n zeroed entries with partner arrays of 5; on a
//                          failed partner array the capacity is n, so that
//                          stem_list_free finds the arrays made so far.
//   stem_list_free(l)      every entry's partner array, then the entries.
//   stem_list_reset_partner_counts(l)   partner count 0 for every entry.
#pragma once

#include <cstdint>

#include "stems/stem_records.h"

namespace orl::stems {

void value_list_init(StemValueList& l);
int16_t value_list_alloc(StemValueList& l);
void value_list_free(StemValueList& l);
int16_t short_list_alloc(StemShortList& l);
void short_list_free(StemShortList& l);
void line_list_init(StemLineList& l);
int16_t line_list_alloc(StemLineList& l);
void line_list_free(StemLineList& l);
int16_t line_list_copy(StemLineList& dst, const StemLineList& src);
int16_t stem_list_alloc(StemList& l, int32_t n);
void stem_list_free(StemList& l);
void stem_list_reset_partner_counts(StemList& l);

}  // namespace orl::stems
