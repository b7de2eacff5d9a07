// Movable global-memory blocks addressed by handle.
//
// All character data of the suite lives in such blocks: a block is allocated
// (zero-filled), addressed by its handle while at rest and locked only while
// it is read or written. One allocator serves the whole process, so a handle
// made by any library can be locked or freed by any other.
//
//   GlobalAlloc(flags, size)   handle of a new block, 0 on failure. Every block
//                              is zero-filled whatever the flags say. Size 0
//                              succeeds: its handle locks to nullptr.
//   GlobalLock(h)              address of the block, valid until the matching
//                              unlock; nullptr for h == 0, an unknown handle or
//                              an empty block. Locks nest (a lock count).
//   GlobalUnlock(h)            undoes one lock; false when the count is 0 after.
//   GlobalFree(h)              frees the block; returns 0 on success, h when h
//                              is not a live block.
//   GlobalReAlloc(h, n, f)     resizes the block keeping its contents, zeroing
//                              any added part; returns the handle that replaces
//                              h, or 0 on failure (then h stays valid, as it was).
//   GlobalSize(h)              size in bytes, 0 for an unknown handle.
//   GlobalFlags(h)             the lock count of the block (low byte).
//   GlobalHandle(p)            the handle of the live block whose address is p
//                              (as a lock returned it), 0 for any other address.
//
// Helpers over these blocks, shared by the font window and the editors:
//   GlobalAllocHandle(&h, n)   allocates a zero-filled movable block of n bytes
//                              (1 byte for n == 0) into h; h is nullptr on
//                              failure or for n < 0; returns whether h is set.
//   GlobalFreeHandle(&h)       unlocks and frees a non-null h, then h := nullptr.
//   GlobalAllocLock(n)         GlobalAllocHandle and the locked address, or
//                              nullptr when the block cannot be had.
//   GlobalFreeLocked(&p)       frees the block whose locked address is p and sets
//                              p := nullptr; an address of no block stays as it is.
//
// For tests: orl::winmem::live_blocks() counts blocks not yet freed, and
// orl::winmem::fail_allocations(after, count) makes allocations fail.
#pragma once

#include <cstddef>
#include <cstdint>

struct OrlGlobalBlock;
using HGLOBAL = OrlGlobalBlock*;
using UINT = unsigned int;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);
void* GlobalLock(HGLOBAL h);
bool GlobalUnlock(HGLOBAL h);
HGLOBAL GlobalFree(HGLOBAL h);
HGLOBAL GlobalReAlloc(HGLOBAL h, std::size_t bytes, UINT flags);
std::size_t GlobalSize(HGLOBAL h);
UINT GlobalFlags(HGLOBAL h);
HGLOBAL GlobalHandle(const void* p);

bool GlobalAllocHandle(HGLOBAL* handle, int bytes);
void GlobalFreeHandle(HGLOBAL* handle);
void* GlobalAllocLock(int bytes);
void GlobalFreeLocked(void** address);

namespace orl::winmem {

// Number of blocks allocated and not yet freed in this process.
long live_blocks();

// After `after` more successful allocations or reallocations, the next
// `count` ones fail (count < 0: all of them). fail_allocations(0, 0) ends it.
void fail_allocations(long after, long count);

}  // namespace orl::winmem
