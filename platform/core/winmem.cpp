/*
 * Keeps every block of the process in one heap record: a set of live handles and an index from
 * data address to handle. Calls that take a handle check it against the set before touching the
 * block, so an unknown or freed handle gives a plain failure result. Whatever allocates, resizes
 * or frees must keep the set, the index and the block itself in step. Nothing here takes a lock,
 * so calls from several threads need outside ordering.
 */
#include "platform/core/winmem.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>
#include <unordered_set>

// The handle is the address of this record, not of the data, so the data can move on a resize
// while the handle stays the same.
struct OrlGlobalBlock {
  unsigned char* data = nullptr;
  std::size_t size = 0;
  unsigned locks = 0;
};

namespace {

struct Heap {
  std::unordered_set<HGLOBAL> live;
  std::unordered_map<const void*, HGLOBAL> by_address;  // blocks with data, by their address
  long fail_after = 0;
  long fail_count = 0;

  // True when this allocation is to fail (failure injection for tests).
  bool should_fail() {
    if (fail_count == 0) return false;
    // Successes are counted down before failures: after fail_allocations(1, 2) the first call
    // succeeds, the next two fail and the fourth succeeds again. A negative count is not reduced
    // and so fails without end.
    if (fail_after > 0) {
      --fail_after;
      return false;
    }
    if (fail_count > 0) --fail_count;
    return true;
  }
  // Compares the pointer value and does not follow it, so it can be asked about a handle whose
  // block is gone.
  bool known(HGLOBAL h) const { return h != nullptr && live.count(h) != 0; }
};

Heap& heap() {
  static Heap* h = new Heap;  // never destroyed: blocks may be freed at exit
  return *h;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT /*flags*/, std::size_t bytes) {
  Heap& hp = heap();
  if (hp.should_fail()) return nullptr;
  auto* b = new (std::nothrow) OrlGlobalBlock;
  if (b == nullptr) return nullptr;
  if (bytes > 0) {
    // calloc does the zero filling, which is why the flags need no look.
    b->data = static_cast<unsigned char*>(std::calloc(bytes, 1));
    if (b->data == nullptr) {
      delete b;
      return nullptr;
    }
  }
  b->size = bytes;
  hp.live.insert(b);
  // Empty blocks have no address and are left out of the index.
  if (b->data != nullptr) hp.by_address[b->data] = b;
  return b;
}

void* GlobalLock(HGLOBAL h) {
  if (!heap().known(h)) return nullptr;
  // An empty block is counted as locked too, although its address is null.
  ++h->locks;
  return h->data;
}

bool GlobalUnlock(HGLOBAL h) {
  if (!heap().known(h)) return false;
  if (h->locks > 0) --h->locks;
  return h->locks > 0;
}

HGLOBAL GlobalFree(HGLOBAL h) {
  Heap& hp = heap();
  // The handle comes back unchanged when there is nothing to free. The lock count is not looked
  // at: a locked block is freed as well.
  if (!hp.known(h)) return h;
  hp.live.erase(h);
  if (h->data != nullptr) hp.by_address.erase(h->data);
  std::free(h->data);
  delete h;
  return nullptr;
}

HGLOBAL GlobalReAlloc(HGLOBAL h, std::size_t bytes, UINT /*flags*/) {
  Heap& hp = heap();
  if (!hp.known(h)) return nullptr;
  // Comes before the check for an equal size, so even a resize that changes nothing uses up an
  // injected failure.
  if (hp.should_fail()) return nullptr;
  if (bytes == h->size) return h;
  // The data goes but the handle stays live, so the caller still has to free it.
  if (bytes == 0) {
    if (h->data != nullptr) hp.by_address.erase(h->data);
    std::free(h->data);
    h->data = nullptr;
    h->size = 0;
    return h;
  }
  // On failure realloc leaves the old data alone, and no field has been changed yet, so the block
  // stays as it was.
  auto* p = static_cast<unsigned char*>(std::realloc(h->data, bytes));
  if (p == nullptr) return nullptr;
  // realloc does not clear what it adds: growing from 4 to 8 bytes zeroes bytes 4 to 7.
  if (bytes > h->size) std::memset(p + h->size, 0, bytes - h->size);
  // The old entry must go before the new one is set. When the data did not move both have the same
  // key, and the other order would erase the new entry.
  if (h->data != nullptr) hp.by_address.erase(h->data);
  hp.by_address[p] = h;
  h->data = p;
  h->size = bytes;
  return h;
}

std::size_t GlobalSize(HGLOBAL h) { return heap().known(h) ? h->size : 0; }

UINT GlobalFlags(HGLOBAL h) { return heap().known(h) ? (h->locks & 0xFFu) : 0; }

HGLOBAL GlobalHandle(const void* p) {
  if (p == nullptr) return nullptr;
  const Heap& hp = heap();
  auto it = hp.by_address.find(p);
  return it == hp.by_address.end() ? nullptr : it->second;
}

bool GlobalAllocHandle(HGLOBAL* handle, int bytes) {
  if (handle == nullptr) return false;
  // A negative size is a corrupt count, never a request: no block for it.
  *handle = bytes < 0 ? nullptr
                      : GlobalAlloc(GMEM_ZEROINIT | GMEM_MOVEABLE,
                                    bytes == 0 ? 1u : static_cast<std::size_t>(bytes));
  return *handle != nullptr;
}

void GlobalFreeHandle(HGLOBAL* handle) {
  if (handle == nullptr || *handle == nullptr) return;
  // One unlock is enough whatever the count, since freeing ignores it.
  GlobalUnlock(*handle);
  GlobalFree(*handle);
  *handle = nullptr;
}

void* GlobalAllocLock(int bytes) {
  HGLOBAL h = nullptr;
  if (!GlobalAllocHandle(&h, bytes)) return nullptr;
  return GlobalLock(h);
}

// The caller's pointer is cleared only when a block was found, so a pointer that stays set tells
// that nothing was freed.
void GlobalFreeLocked(void** address) {
  if (address == nullptr || *address == nullptr) return;
  HGLOBAL h = GlobalHandle(*address);
  if (h == nullptr) return;
  GlobalFreeHandle(&h);
  *address = nullptr;
}

namespace orl::winmem {

long live_blocks() { return static_cast<long>(heap().live.size()); }

// Replaces both counters, so a new call drops whatever was left of the previous setting.
void fail_allocations(long after, long count) {
  heap().fail_after = after;
  heap().fail_count = count;
}

}  // namespace orl::winmem
