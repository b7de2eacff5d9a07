/*
 * Sets up and releases the growable lists of the stem records. The alloc routines for short, line
 * and stem lists overwrite the array pointers without freeing them, so a list that still owns
 * arrays must be released first. The free routines null the pointers but leave count and capacity
 * as they were.
 */
#include "stems/stem_lists.h"

#include "stems/array_batch.h"
#include "stems/stem_utils.h"

namespace orl::stems {

void value_list_init(StemValueList& l) {
  l.values = nullptr;
  l.indexes = nullptr;
}

int16_t value_list_alloc(StemValueList& l) {
  if (!ArrayBatch(50)(l.values, l.indexes).ok()) return kStemNoMemory;
  l.capacity = 50;
  l.count = 0;
  return kStemOk;
}

void value_list_free(StemValueList& l) { release_arrays(l.indexes, l.values); }

int16_t short_list_alloc(StemShortList& l) {
  l.values = nullptr;
  if (!alloc_array(l.values, 50)) return kStemNoMemory;
  l.count = 0;
  l.capacity = 50;
  return kStemOk;
}

void short_list_free(StemShortList& l) { release_array(l.values); }

void line_list_init(StemLineList& l) { l = StemLineList{}; }

int16_t line_list_alloc(StemLineList& l) {
  l.count = 0;
  l.first = l.second = nullptr;
  l.third = nullptr;
  if (!alloc_array(l.first, 51) || !alloc_array(l.second, 50) || !alloc_array(l.third, 50)) {
    release_arrays(l.first, l.second, l.third);
    return kStemNoMemory;
  }
  l.capacity = 50;
  return kStemOk;
}

void line_list_free(StemLineList& l) { release_arrays(l.first, l.second, l.third); }

int16_t line_list_copy(StemLineList& dst, const StemLineList& src) {
  // When growing fails, the count and entries of dst have not been overwritten yet.
  while (dst.capacity < src.count)
    if (line_list_grow(dst) != kStemOk) return kStemNoMemory;
  dst.count = src.count;
  for (int32_t k = 0; k < src.count; ++k) {
    dst.first[k] = src.first[k];
    dst.second[k] = src.second[k];
    dst.third[k] = src.third[k];
  }
  return kStemOk;
}

int16_t stem_list_alloc(StemList& l, int32_t n) {
  l.entries = nullptr;
  l.capacity = 0;
  l.count = 0;
  if (n <= 0) return kStemOk;
  if (!alloc_array(l.entries, n)) return kStemNoMemory;
  l.capacity = n;  // the release finds every partner array made
  for (int32_t k = 0; k < n; ++k) {
    // If the fourth of eight partner arrays fails, entries 0 to 2 own one and the rest hold null
    // from the zeroed block, which stem_free accepts.
    if (!alloc_array(l.entries[k].partners, 5)) return kStemNoMemory;
    l.entries[k].partner_capacity = 5;
  }
  return kStemOk;
}

void stem_list_free(StemList& l) {
  if (l.entries) {
    // Runs to the capacity, not the count, because entries dropped from a list are parked behind
    // the count with their partner arrays.
    for (int32_t k = 0; k < l.capacity; ++k) {
      l.entries[k].partner_capacity = 0;
      release_array(l.entries[k].partners);
    }
  }
  release_array(l.entries);
}

void stem_list_reset_partner_counts(StemList& l) {
  // Needs the entries present: after stem_list_free the capacity is still set while the pointer is
  // null.
  for (int32_t k = 0; k < l.capacity; ++k) l.entries[k].partner_count = 0;
}

}  // namespace orl::stems
