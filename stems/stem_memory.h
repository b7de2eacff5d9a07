// Memory layer of the stem library.
//
// Every array of the stem records (stem_records.h) is obtained and released
// here, so that a failed allocation is reported as a status (1004 or 1) and
// never as an exception. Blocks are plain heap memory owned by the record that
// holds the pointer; a record's release routine gives them back.
//
//   stem_alloc(bytes)           a new zero-filled block, nullptr when there is
//                               no memory; a request of 0 bytes still gives a
//                               (one-byte) block, so an empty array is present.
//   stem_realloc(p, old, new)   the block resized to `new` bytes, its first
//                               min(old, new) bytes kept and the rest zeroed;
//                               nullptr on failure, and then p stays valid.
//   stem_free(p)                releases a block (nullptr is allowed).
//
// Typed helpers: alloc_array(p, n) and grow_array(p, old_n, new_n) return false
// on failure and leave p untouched then; release_array(p) frees and sets
// nullptr.
//
// For tests: orl::stems::testing::fail_allocations(after, count) lets `after` more
// allocations succeed and makes the next `count` fail (count < 0: all);
// fail_allocations(0, 0) ends it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orl::stems {

void* stem_alloc(std::size_t bytes);
void* stem_realloc(void* p, std::size_t old_bytes, std::size_t new_bytes);
void stem_free(void* p);

template <class T>
bool alloc_array(T*& p, std::size_t n) {
  void* b = stem_alloc(n * sizeof(T));
  if (!b) return false;
  p = static_cast<T*>(b);
  return true;
}

template <class T>
bool grow_array(T*& p, std::size_t old_n, std::size_t new_n) {
  void* b = stem_realloc(p, old_n * sizeof(T), new_n * sizeof(T));
  if (!b) return false;
  p = static_cast<T*>(b);
  return true;
}

template <class T>
void release_array(T*& p) {
  stem_free(p);
  p = nullptr;
}

namespace testing {
void fail_allocations(long after, long count);
}

}  // namespace orl::stems
