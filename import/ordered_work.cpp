// The thread count of the imports (see ordered_work.h).
#include "import/ordered_work.h"

#include <sched.h>

#include <atomic>

namespace orl::import {

namespace {
std::atomic<int> g_threads{0};  // 0: the default
}

int import_threads() {
  const int set = g_threads.load(std::memory_order_relaxed);
  if (set >= 1) return set;
  // The cores this process may run on (a run pinned to one core by taskset
  // or a container's CPU set gets no threads that only take turns), else
  // the machine's.
  int cores = static_cast<int>(std::thread::hardware_concurrency());
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) cores = CPU_COUNT(&allowed);
  // Beyond four threads an import gets no faster (the glyphs are used and
  // written on the calling thread, in order), while every thread more costs
  // processor time: its scratch, its allocator arena, the shared caches.
  return std::clamp(cores, 1, kMostImportThreads);
}

void set_import_threads(int n) { g_threads.store(n >= 1 ? n : 0, std::memory_order_relaxed); }

}  // namespace orl::import
