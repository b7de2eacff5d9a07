// Haspin: global-memory handles, temporary buffers and the shared work arrays
// for ZK character data. Orlisk, Glimret and the display library link it.
//
// Blocks are movable and zero-filled, addressed by handle at rest and locked
// only while in use (platform/core/winmem.h). The exported data are declared
// in memory/haspin/haspin_data.h, GetMemory, FreeHandle and FreeTempArray in
// memory/shared/work_data.h.
//
// Out-of-memory box of GetMemory: the text of string resource 167, looked up
// in the program's string table first and then in Haspin's own.
#pragma once

#include "memory/haspin/haspin_data.h"

class ZKCharData;

// The string resource of the out-of-memory message.
constexpr UINT kHaspinOutOfMemoryString = 167;

extern "C" {
// Allocates the six shared work arrays for the point count n of `ch` (header
// word 7; 0 for a null record): for (hc, pc), (hs, ps), (hg, pg), (hc0, pc0),
// (hs0, ps0), (hds, pds) in this order, GetMemory of n * 4 bytes, then lock
// and publish the address (null for a failed or empty block). The blocks stay
// locked until FreeTempArray. Arrays still held from an earlier call are
// released first, so a second call without FreeTempArray leaks nothing.
ORL_MEMORY_API void AllocTempArray(ZKCharData* ch);
}

// Locks a block that somebody else owns; never frees it on destruction.
class ORL_MEMORY_API HandleClass {
 public:
  HandleClass();                        // handle 0, flag 0
  HandleClass(HGLOBAL handle, int unlock);
  HandleClass(const HandleClass& other);
  ~HandleClass();                       // Unlock() once when the flag is nonzero
  HandleClass& operator=(const HandleClass& other);  // copies handle and flag

  void* Lock();     // the block's address; null for handle 0 or an empty block
  void Unlock();    // one unlock when the handle is nonzero
  void Free();      // Unlock(), free the block, handle = 0; nothing for handle 0

  HGLOBAL m_handle;
  int m_unlock;     // nonzero: the destructor unlocks once
};

// A scoped temporary block: allocated (zero-filled, through GetMemory) on
// construction, unlocked and freed on destruction. Lock() gives its address;
// after a failed allocation the handle is 0 and Lock() gives null. Owns its
// block, so it cannot be copied (two owners would free one block twice).
class ORL_MEMORY_API GetTempBuffer : public HandleClass {
 public:
  explicit GetTempBuffer(int bytes);
  ~GetTempBuffer();
  GetTempBuffer(const GetTempBuffer&) = delete;
  GetTempBuffer& operator=(const GetTempBuffer&) = delete;

  int m_size;       // bytes requested on construction
};

// The six per-point scratch arrays (4 bytes a point) of one character. The
// constructor allocates them for the character's point count and locks them;
// while locked their addresses are published in pc, ps, pg, pc0, ps0 and pds
// (c, s, g, c0, s0, ds in this order). The pointers keep their last values
// after destruction and are valid only while this object lives.
class ORL_MEMORY_API GetTempForZK {
 public:
  explicit GetTempForZK(ZKCharData* ch);
  ~GetTempForZK();   // UnlockAll, then frees the six blocks
  GetTempForZK(const GetTempForZK&) = delete;
  GetTempForZK& operator=(const GetTempForZK&) = delete;

  // Locks every block that has a handle, in the order s, c, c0, ds, g, s0,
  // and publishes its address (null for a failed or empty block).
  void LockAll();
  // Unlocks every block that has a handle once, in the same order.
  void UnlockAll();
  // Doubles the capacity (ExpandTemp()) or adds n points (ExpandTemp(n)):
  // unlocks, reallocates the six blocks keeping their contents and zeroing
  // the added part, locks and publishes again. Returns true when every block
  // now holds the new capacity; a block whose first allocation failed is
  // allocated afresh (zero-filled). On failure (no memory, n < 0 or a size
  // beyond int) the capacity stays as it was, the blocks that did grow keep
  // their larger size, and false is returned; the arrays are locked and
  // published in either case.
  bool ExpandTemp();
  bool ExpandTemp(int n);

  GetTempBuffer c, s, g, c0, s0, ds;
  int m_capacity;       // points each block holds
  ZKCharData* m_char;   // the character the arrays were made for (not owned)
};
