/*
 * Provides zero-filled heap blocks through the C allocator, with a process-wide failure switch in
 * front of both allocating calls.
 */
#include "stems/stem_memory.h"

#include <cstdlib>
#include <cstring>

namespace orl::stems {
namespace {

long g_allow = 0;   // allocations still to succeed before failures start
long g_fail = 0;    // failures still to come (negative: unlimited)

// After fail_allocations(2, 1) two requests succeed, the third fails and later ones succeed again,
// since g_fail is back at 0.
bool injected_failure() {
  if (g_fail == 0) return false;
  if (g_allow > 0) {
    --g_allow;
    return false;
  }
  if (g_fail > 0) --g_fail;
  return true;
}

}  // namespace

void* stem_alloc(std::size_t bytes) {
  if (injected_failure()) return nullptr;
  return std::calloc(bytes ? bytes : 1, 1);
}

void* stem_realloc(void* p, std::size_t old_bytes, std::size_t new_bytes) {
  if (injected_failure()) return nullptr;
  void* q = std::realloc(p, new_bytes ? new_bytes : 1);
  if (!q) return nullptr;
  // A null block has no old content, so the whole new block is zeroed whatever size was passed.
  if (!p) old_bytes = 0;
  if (new_bytes > old_bytes) std::memset(static_cast<char*>(q) + old_bytes, 0, new_bytes - old_bytes);
  return q;
}

void stem_free(void* p) { std::free(p); }

namespace testing {
void fail_allocations(long after, long count) {
  g_allow = after;
  g_fail = count;
}
}  // namespace testing

}  // namespace orl::stems
